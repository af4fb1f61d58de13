// Byte forms of the state chunk: big-endian float32 values and word-reversed data blocks.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace EffectChunk {

inline constexpr int32_t NameLength = 64;

// Writes the float's bits most significant byte first, the same on every host.
inline void storeFloat(uint8_t* out, float value) {
    auto bits = std::bit_cast<uint32_t>(value);
    out[0] = static_cast<uint8_t>(bits >> 24);
    out[1] = static_cast<uint8_t>(bits >> 16);
    out[2] = static_cast<uint8_t>(bits >> 8);
    out[3] = static_cast<uint8_t>(bits);
}

inline float loadFloat(const uint8_t* in) {
    uint32_t bits = (static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
                    (static_cast<uint32_t>(in[2]) << 8) | static_cast<uint32_t>(in[3]);
    return std::bit_cast<float>(bits);
}

inline void swapWord(uint8_t* word) {
    uint8_t b0 = word[0], b1 = word[1];
    word[0] = word[3];
    word[1] = word[2];
    word[2] = b1;
    word[3] = b0;
}

// Reverses every 4-byte word; a size that is not a multiple of 4 leaves the bytes alone.
inline void swapWords(uint8_t* bytes, size_t size) {
    if (size % 4 != 0)
        return;
    for (size_t i = 0; i < size; i += 4)
        swapWord(bytes + i);
}

}  // namespace EffectChunk
