// The root interface of every object exchanged with the host.
#pragma once

#include "corvanetypes.h"

namespace Corvane {

// The COM IUnknown value.
inline constexpr TUID kFUnknownIID = makeTUID(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

// Interfaces are tables of operations called by position: no data, and no virtual destructor
// (it would take table slots); objects are destroyed through release only.
class FUnknown {
public:
    virtual tresult queryInterface(const uint8 iid[16], void** out) = 0;  // 0
    virtual uint32 addRef() = 0;                                          // 1
    virtual uint32 release() = 0;                                         // 2

protected:
    FUnknown() = default;
    FUnknown(const FUnknown&) = default;
    FUnknown& operator=(const FUnknown&) = default;
    ~FUnknown() = default;
};

}  // namespace Corvane
