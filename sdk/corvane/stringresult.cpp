// StringResult: a plain count (one host thread at a time), counted among the live objects.
#include "stringresult.h"

#include "interfaceids.h"
#include "objectcounter.h"

namespace Corvane {

// Ties a text object's life to its reference count: construction enters it in the count of live
// objects, and the release() that brings its own count to zero deletes it, which takes it out
// again.
StringResult::StringResult() {
    ObjectCounter::increment();
}

StringResult::~StringResult() {
    ObjectCounter::decrement();
}

tresult StringResult::queryInterface(const uint8 iid[16], void** out) {
    if (out == nullptr) {
        return kInvalidArgument;
    }
    if (isSameTUID(iid, kFUnknownIID) || isSameTUID(iid, kStringResultIID)) {
        addRef();
        *out = static_cast<IStringResult*>(this);
        return kResultOk;
    }
    *out = nullptr;
    return kNoInterface;
}

uint32 StringResult::addRef() {
    return static_cast<uint32>(++refCount);
}

uint32 StringResult::release() {
    // Zero is returned as a literal because refCount no longer exists after the delete.
    if (--refCount == 0) {
        delete this;
        return 0;
    }
    return static_cast<uint32>(refCount);
}

void StringResult::setText(const char* text) {
    value.assign(text);
}

}  // namespace Corvane
