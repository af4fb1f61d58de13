// Module-wide count of live objects: atomic, since a host may make and drop views and string
// results on any of its threads while another exports.
#include "objectcounter.h"

#include <atomic>

namespace Corvane {

namespace {
std::atomic<int32> gObjectCount = 0;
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
