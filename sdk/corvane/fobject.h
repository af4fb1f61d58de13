// Reference-counted base class of the SDK's objects.
#pragma once

#include "atomiccount.h"
#include "funknown.h"

namespace Corvane {

inline constexpr TUID kFObjectClassId = makeTUID(0x9F04CBE5, 0xDE414A69, 0x93BA084F, 0x0155B116);

// Born with one reference (the creator's); the last release deletes the object. Every identifier
// queryInterface answers (the class's, FUnknown's and those of derived classes) adds one reference
// for the caller. Classes that implement further interfaces inherit them after FObject, test their
// identifiers in their own queryInterface and fall back to this one.
class FObject : public FUnknown {
public:
    FObject() = default;
    FObject(const FObject&) = delete;
    FObject& operator=(const FObject&) = delete;
    virtual ~FObject() = default;

    tresult queryInterface(const uint8 iid[16], void** out) override;
    uint32 addRef() override;
    uint32 release() override;

    // For derived classes: answers the interface pointer with one reference added.
    tresult answerInterface(void* iface, void** out);

private:
    AtomicCount refCount{1};
};

}  // namespace Corvane
