// Test support: SHA-256 of a byte sequence, as a lower-case hex string (for golden-output tables).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace enctest {

class Sha256 {
public:
    Sha256();
    void Update(const void* data, size_t bytes);
    // The digest of everything updated so far; the object is spent afterwards.
    std::string HexDigest();

private:
    void Block(const uint8_t* p);

    uint32_t h[8];
    uint8_t buf[64];
    size_t fill = 0;
    uint64_t total = 0;
};

}  // namespace enctest
