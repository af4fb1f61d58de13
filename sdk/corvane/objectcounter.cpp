// Plain module-wide count: these objects are made and dropped on one host thread at a time.
#include "objectcounter.h"

namespace Corvane {

namespace {
int32 gObjectCount = 0;
}

void ObjectCounter::increment() {
    ++gObjectCount;
}

void ObjectCounter::decrement() {
    --gObjectCount;
}

int32 ObjectCounter::count() {
    return gObjectCount;
}

}  // namespace Corvane
