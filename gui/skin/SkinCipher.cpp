// The skin cipher: a key schedule per stream, then every block deciphered on its own.
#include "SkinCipher.h"

#include <cstring>
#include <istream>
#include <ostream>

#include "Cast256.h"
#include "SkinKeys.h"

// Keeps its own copy of the 16-byte key and derives a fresh schedule from it on each decrypt call,
// so a new key takes effect with the next stream.
void SkinCipher::setKey(const uint8_t* key) {
    std::memcpy(key_, key ? key : kSkinDefaultKey, kKeyBytes);
}

void SkinCipher::decrypt(std::istream& input, std::ostream& output) const {
    Cast256Schedule schedule;
    Cast256KeySchedule(key_, kKeyBytes * 8, schedule);
    for (;;) {
        uint8_t block[kCast256BlockBytes] = {};
        input.read(reinterpret_cast<char*>(block), kCast256BlockBytes);
        std::streamsize n = input.gcount();
        // Ends an input whose length is a multiple of 16: 32 bytes give two blocks and no third.
        if (n == 0)
            return;
        Cast256DecryptBlock(block, block, schedule);
        output.write(reinterpret_cast<const char*>(block), kCast256BlockBytes);
        if (n < kCast256BlockBytes)
            return;
    }
}
