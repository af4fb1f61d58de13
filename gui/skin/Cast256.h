// The CAST-256 block transform of the skin cipher: key schedule, round functions, decryption.
#pragma once

#include <cstdint>

#include "cast256_sboxes.h"

// Per quad-round: 4 rotation words (5 bits used), then 4 masking words; 12 quad-rounds.
constexpr int kCast256QuadRounds = 12;
constexpr int kCast256ScheduleWords = kCast256QuadRounds * 8;
using Cast256Schedule = uint32_t[kCast256ScheduleWords];

constexpr int kCast256BlockBytes = 16;
constexpr int kCast256MaxKeyBits = 256;

// keyBits: 0 to 256 in steps of 32; the key bytes are read as big-endian words, the rest is zero.
void Cast256KeySchedule(const uint8_t* key, int keyBits, Cast256Schedule schedule);
// One 16-byte block; in and out may be the same bytes.
void Cast256DecryptBlock(const uint8_t* in, uint8_t* out, const Cast256Schedule schedule);

namespace cast256 {

inline uint32_t rotl(uint32_t v, uint32_t r) {
    r &= 31;
    return r ? (v << r) | (v >> (32 - r)) : v;
}

inline uint32_t box(int n, uint32_t i, int shift) {
    return kCast256Sbox[n][(i >> shift) & 0xFF];
}

inline uint32_t f1(uint32_t d, uint32_t km, uint32_t kr) {
    uint32_t i = rotl(km + d, kr);
    return ((box(0, i, 24) ^ box(1, i, 16)) - box(2, i, 8)) + box(3, i, 0);
}

inline uint32_t f2(uint32_t d, uint32_t km, uint32_t kr) {
    uint32_t i = rotl(km ^ d, kr);
    return ((box(0, i, 24) - box(1, i, 16)) + box(2, i, 8)) ^ box(3, i, 0);
}

inline uint32_t f3(uint32_t d, uint32_t km, uint32_t kr) {
    uint32_t i = rotl(km - d, kr);
    return ((box(0, i, 24) + box(1, i, 16)) ^ box(2, i, 8)) - box(3, i, 0);
}

inline uint32_t readWord(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void writeWord(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// The block as four words A, B, C, D; the quad-rounds of quad-round q's keys.
struct Block {
    uint32_t a, b, c, d;

    void forward(const uint32_t* s, int q) {
        const uint32_t* kr = s + 8 * q;
        const uint32_t* km = kr + 4;
        c ^= f1(d, km[0], kr[0]);
        b ^= f2(c, km[1], kr[1]);
        a ^= f3(b, km[2], kr[2]);
        d ^= f1(a, km[3], kr[3]);
    }

    void reverse(const uint32_t* s, int q) {
        const uint32_t* kr = s + 8 * q;
        const uint32_t* km = kr + 4;
        d ^= f1(a, km[3], kr[3]);
        a ^= f3(b, km[2], kr[2]);
        b ^= f2(c, km[1], kr[1]);
        c ^= f1(d, km[0], kr[0]);
    }

    static Block read(const uint8_t* p) { return {readWord(p), readWord(p + 4), readWord(p + 8), readWord(p + 12)}; }

    void write(uint8_t* p) const {
        writeWord(p, a);
        writeWord(p + 4, b);
        writeWord(p + 8, c);
        writeWord(p + 12, d);
    }
};

}  // namespace cast256
