// Version-4 identifiers from getrandom.
#include "win_guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace win {

// Fills a local buffer from getrandom, looping because a call can be interrupted or return fewer
// bytes than asked, then sets the version and variant bits. The caller's bytes are written only
// after everything has succeeded.
bool CoCreateGuid(uint8_t guid[16]) {
    if (guid == nullptr) {
        return false;
    }
    uint8_t bytes[16];
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    // For example, 0xAB becomes 0x4B.
    bytes[7] = static_cast<uint8_t>((bytes[7] & 0x0F) | 0x40);  // version 4 (high half of word 2, stored little-endian)
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    std::memcpy(guid, bytes, sizeof bytes);
    return true;
}

}  // namespace win
