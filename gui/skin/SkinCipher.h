// Deciphers a skin description: CAST-256 block by block, each 16-byte block on its own.
#pragma once

#include <cstdint>
#include <iosfwd>

class SkinCipher {
public:
    static constexpr int kKeyBytes = 16;

    // key null: the built-in default key.
    explicit SkinCipher(const uint8_t* key = nullptr) { setKey(key); }
    void setKey(const uint8_t* key);

    // Until the input is exhausted: a final partial block is filled with zero bytes and written
    // whole, so the output has 16 bytes for every started 16 of the input.
    void decrypt(std::istream& input, std::ostream& output) const;

private:
    uint8_t key_[kKeyBytes];
};
