// Basic types of the Corvane SDK: fixed-width integers, result codes and 16-byte identifiers.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace Corvane {

using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;
using tresult = int32_t;

// Result codes: the Windows values.
inline constexpr tresult kResultOk = 0;                                        // S_OK
inline constexpr tresult kResultFalse = 1;                                     // S_FALSE
inline constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057);  // E_INVALIDARG
inline constexpr tresult kResultFailed = static_cast<tresult>(0x80004005);     // E_FAIL
inline constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001);   // E_NOTIMPL
inline constexpr tresult kNoInterface = static_cast<tresult>(0x80004002);      // E_NOINTERFACE
inline constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000E);      // E_OUTOFMEMORY

// An identifier as 16 bytes in the byte order of a Windows GUID.
using TUID = std::array<uint8, 16>;

// Lays out the four-word form (w1, w2, w3, w4): w1 little-endian, the halves of w2 each
// little-endian, w3 and w4 big-endian.
constexpr TUID makeTUID(uint32 w1, uint32 w2, uint32 w3, uint32 w4) {
    return {static_cast<uint8>(w1),       static_cast<uint8>(w1 >> 8),  static_cast<uint8>(w1 >> 16),
            static_cast<uint8>(w1 >> 24), static_cast<uint8>(w2 >> 16), static_cast<uint8>(w2 >> 24),
            static_cast<uint8>(w2),       static_cast<uint8>(w2 >> 8),  static_cast<uint8>(w3 >> 24),
            static_cast<uint8>(w3 >> 16), static_cast<uint8>(w3 >> 8),  static_cast<uint8>(w3),
            static_cast<uint8>(w4 >> 24), static_cast<uint8>(w4 >> 16), static_cast<uint8>(w4 >> 8),
            static_cast<uint8>(w4)};
}

// Plain 16-byte comparison; a null identifier matches nothing.
inline bool isSameTUID(const uint8* a, const TUID& b) {
    return a != nullptr && std::memcmp(a, b.data(), b.size()) == 0;
}

}  // namespace Corvane
