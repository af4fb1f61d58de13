// The CAST-256 key schedule and block decryption.
#include "Cast256.h"

namespace {

using namespace cast256;

// The eight key words a..h and one octave of the schedule.
struct KeyWords {
    uint32_t w[8];  // a b c d e f g h

    void octave(const uint32_t* tm, const uint32_t* tr) {
        uint32_t &a = w[0], &b = w[1], &c = w[2], &d = w[3], &e = w[4], &f = w[5], &g = w[6], &h = w[7];
        g ^= f1(h, tm[0], tr[0]);
        f ^= f2(g, tm[1], tr[1]);
        e ^= f3(f, tm[2], tr[2]);
        d ^= f1(e, tm[3], tr[3]);
        c ^= f2(d, tm[4], tr[4]);
        b ^= f3(c, tm[5], tr[5]);
        a ^= f1(b, tm[6], tr[6]);
        h ^= f2(a, tm[7], tr[7]);
    }
};

}  // namespace

void Cast256KeySchedule(const uint8_t* key, int keyBits, Cast256Schedule schedule) {
    KeyWords k{};
    int words = keyBits < 0 ? 0 : (keyBits > kCast256MaxKeyBits ? kCast256MaxKeyBits : keyBits) / 32;
    for (int i = 0; i < words; ++i)
        k.w[i] = readWord(key + 4 * i);
    uint32_t cm = 0x5A827999u, cr = 19;
    const uint32_t mm = 0x6ED9EBA1u, mr = 17;
    for (int i = 0; i < 2 * kCast256QuadRounds; ++i) {
        uint32_t tm[8], tr[8];
        for (int j = 0; j < 8; ++j) {
            tm[j] = cm;
            cm += mm;
            tr[j] = cr;
            cr = (cr + mr) & 31;
        }
        k.octave(tm, tr);
        if (i % 2 == 0)
            continue;
        uint32_t* out = schedule + 8 * (i / 2);
        const uint32_t* w = k.w;
        const uint32_t quad[8] = {w[0] & 31, w[2] & 31, w[4] & 31, w[6] & 31, w[7], w[5], w[3], w[1]};
        for (int j = 0; j < 8; ++j)
            out[j] = quad[j];
    }
}

// Written out by quad-round: the schedule read backwards, six forward then six reverse.
void Cast256DecryptBlock(const uint8_t* in, uint8_t* out, const Cast256Schedule schedule) {
    Block x = Block::read(in);
    x.forward(schedule, 11);
    x.forward(schedule, 10);
    x.forward(schedule, 9);
    x.forward(schedule, 8);
    x.forward(schedule, 7);
    x.forward(schedule, 6);
    x.reverse(schedule, 5);
    x.reverse(schedule, 4);
    x.reverse(schedule, 3);
    x.reverse(schedule, 2);
    x.reverse(schedule, 1);
    x.reverse(schedule, 0);
    x.write(out);
}
