// Test-only: enciphers skins under a key, so that tests can make skins the editor reads.
#pragma once

#include <cstdint>
#include <string>

#include "Cast256.h"

namespace skintest {

// Each 16-byte block on its own; a final partial block is padded with zero bytes.
inline std::string encipher(const std::string& plain, const uint8_t* key, int keyBits = 128) {
    Cast256Schedule s;
    Cast256KeySchedule(key, keyBits, s);
    std::string out;
    for (size_t at = 0; at < plain.size(); at += kCast256BlockBytes) {
        uint8_t block[kCast256BlockBytes] = {};
        plain.copy(reinterpret_cast<char*>(block), kCast256BlockBytes, at);
        cast256::Block x = cast256::Block::read(block);
        for (int q = 0; q < 6; ++q)
            x.forward(s, q);
        for (int q = 6; q < 12; ++q)
            x.reverse(s, q);
        x.write(block);
        out.append(reinterpret_cast<const char*>(block), kCast256BlockBytes);
    }
    return out;
}

}  // namespace skintest
