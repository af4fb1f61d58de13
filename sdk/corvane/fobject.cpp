// Reference counting on atomic counts; answers come from the value the atomic operation gave,
// never from a second read, so concurrent references cannot make two releases both see zero.
#include "fobject.h"

namespace Corvane {

tresult FObject::queryInterface(const uint8 iid[16], void** out) {
    if (out == nullptr) {
        return kInvalidArgument;
    }
    // Every interface handed out carries a reference the caller gives back, the class's too: a
    // creator that drops its own reference after the query (the factory) keeps the object alive.
    if (isSameTUID(iid, kFObjectClassId)) {
        return answerInterface(this, out);
    }
    if (isSameTUID(iid, kFUnknownIID)) {
        return answerInterface(static_cast<FUnknown*>(this), out);
    }
    *out = nullptr;
    return kNoInterface;
}

uint32 FObject::addRef() {
    return static_cast<uint32>(atomicIncrement(refCount) + 1);
}

uint32 FObject::release() {
    const int32 before = atomicDecrement(refCount);
    if (before == 1) {
        delete this;
        return 0;
    }
    return static_cast<uint32>(before - 1);
}

tresult FObject::answerInterface(void* iface, void** out) {
    addRef();
    *out = iface;
    return kResultOk;
}

}  // namespace Corvane
