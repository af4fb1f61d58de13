// Identifier forms: GUID byte order, 32-digit plain text and 38-character braced text.
#include "fuid.h"

#include <cstdio>

#include "win_guid.h"

namespace Corvane {

namespace {

// An identifier is held as 16 raw bytes, from which the four words and both text forms are
// computed on demand. The first eight bytes hold one 32-bit and two 16-bit little-endian fields,
// while the last eight are taken in plain sequence, so the two halves need different readers.
// Parsing goes the other way: fields are collected in locals, fromFields packs them, and the
// stored bytes are replaced only once every digit has been accepted.
uint32 littleEndian32(const uint8* p) {
    return uint32{p[0]} | (uint32{p[1]} << 8) | (uint32{p[2]} << 16) | (uint32{p[3]} << 24);
}

uint32 bigEndian32(const uint8* p) {
    return (uint32{p[0]} << 24) | (uint32{p[1]} << 16) | (uint32{p[2]} << 8) | uint32{p[3]};
}

void hexBytes(const uint8* bytes, int count, char* out) {
    for (int i = 0; i < count; ++i) {
        // The size 3 covers two digits and a terminator, which the next pair overwrites. out
        // therefore needs 2 * count + 1 bytes, 17 for eight input bytes.
        std::snprintf(out + 2 * i, 3, "%02X", bytes[i]);
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Parses count hex digits at text into value; false on a non-hex character.
bool parseHex(const char* text, int count, uint32& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0) {
            return false;
        }
        // Each digit moves the earlier ones up by four bits: "1F" gives 1, then 0x1F. More than
        // eight digits would push the first ones out of the 32 bits.
        value = (value << 4) | static_cast<uint32>(digit);
    }
    return true;
}

bool parseHexBytes(const char* text, int count, uint8* bytes) {
    for (int i = 0; i < count; ++i) {
        uint32 value = 0;
        if (!parseHex(text + 2 * i, 2, value)) {
            return false;
        }
        // Bytes before a bad digit are already stored when the parse fails, so callers pass a
        // local buffer rather than the identifier.
        bytes[i] = static_cast<uint8>(value);
    }
    return true;
}

// Builds the identifier from the three leading fields and bytes 8-15.
TUID fromFields(uint32 w1, uint32 high, uint32 low, const uint8* tail) {
    // high 0x1234 and low 0x5678 join as 0x12345678. The last two words are fillers that the copy
    // below overwrites.
    TUID id = makeTUID(w1, (high << 16) | low, 0, 0);
    std::memcpy(id.data() + 8, tail, 8);
    return id;
}

}  // namespace

FUID::FUID(const uint8* bytes) {
    // A null pointer leaves the all-zero value from the member initializer.
    if (bytes != nullptr) {
        std::memcpy(data.data(), bytes, data.size());
    }
}

FUID::FUID(const TUID& bytes) : data(bytes) {}

FUID::FUID(uint32 w1, uint32 w2, uint32 w3, uint32 w4) : data(makeTUID(w1, w2, w3, w4)) {}

FUID& FUID::operator=(const uint8* bytes) {
    if (bytes != nullptr) {
        std::memcpy(data.data(), bytes, data.size());
    } else {
        data.fill(0);
    }
    return *this;
}

bool FUID::generate() {
    return win::CoCreateGuid(data.data());
}

bool FUID::isValid() const {
    // Valid only means that some byte is not zero; the content is not examined further.
    for (uint8 b : data) {
        if (b != 0) {
            return true;
        }
    }
    return false;
}

uint32 FUID::getWord1() const {
    return littleEndian32(data.data());
}

uint32 FUID::getWord2() const {
    // The two 16-bit fields are decoded separately, then joined: bytes 34 12 78 56 give 0x1234 and
    // 0x5678, hence 0x12345678. Reading all four as one little-endian number would swap the
    // halves.
    const uint32 high = uint32{data[4]} | (uint32{data[5]} << 8);
    const uint32 low = uint32{data[6]} | (uint32{data[7]} << 8);
    return (high << 16) | low;
}

uint32 FUID::getWord3() const {
    return bigEndian32(data.data() + 8);
}

uint32 FUID::getWord4() const {
    return bigEndian32(data.data() + 12);
}

void FUID::copyTo(uint8 out[16]) const {
    if (out != nullptr) {
        std::memcpy(out, data.data(), data.size());
    }
}

void FUID::toPlainText(char* out) const {
    if (out == nullptr) {
        return;
    }
    char tail[17];
    hexBytes(data.data() + 8, 8, tail);
    // The digits add up to 8 + 4 + 4 + 16 = 32, plus the terminator.
    std::snprintf(out, 33, "%08X%04X%04X%s", getWord1(), getWord2() >> 16, getWord2() & 0xFFFF, tail);
}

bool FUID::fromPlainText(const char* text) {
    if (text == nullptr || std::strlen(text) != 32) {
        return false;
    }
    uint32 w1 = 0, high = 0, low = 0;
    uint8 tail[8];
    // The fields must be read with the same widths toPlainText writes; a failure returns before
    // data is touched.
    if (!parseHex(text, 8, w1) || !parseHex(text + 8, 4, high) || !parseHex(text + 12, 4, low) ||
        !parseHexBytes(text + 16, 8, tail)) {
        return false;
    }
    data = fromFields(w1, high, low, tail);
    return true;
}

void FUID::toBracedText(char* out) const {
    if (out == nullptr) {
        return;
    }
    char clock[5];
    char node[13];
    hexBytes(data.data() + 8, 2, clock);
    hexBytes(data.data() + 10, 6, node);
    // Braces and hyphens add 6 characters to the 32 digits, so 38 plus the terminator fill the 39
    // bytes.
    std::snprintf(out, 39, "{%08X-%04X-%04X-%s-%s}", getWord1(), getWord2() >> 16, getWord2() & 0xFFFF, clock, node);
}

bool FUID::fromBracedText(const char* text) {
    if (text == nullptr || std::strlen(text) != 38) {
        return false;
    }
    uint32 w1 = 0, high = 0, low = 0;
    uint8 tail[8];
    // The offsets step over the opening brace at 0 and the hyphens at 9, 14, 19 and 24. The last
    // eight bytes come in two pieces, two from offset 20 and six from 25.
    if (!parseHex(text + 1, 8, w1) || !parseHex(text + 10, 4, high) || !parseHex(text + 15, 4, low) ||
        !parseHexBytes(text + 20, 2, tail) || !parseHexBytes(text + 25, 6, tail + 2)) {
        return false;
    }
    data = fromFields(w1, high, low, tail);
    return true;
}

void FUID::printDeclaration(char* out, int32 style) const {
    static constexpr const char* kFormats[] = {
        "INLINE_UID (0x%08X, 0x%08X, 0x%08X, 0x%08X)",
        "DECLARE_UID (0x%08X, 0x%08X, 0x%08X, 0x%08X)",
        "FUID (0x%08X, 0x%08X, 0x%08X, 0x%08X)",
        "DECLARE_CLASS_IID (Interface, 0x%08X, 0x%08X, 0x%08X, 0x%08X)",
    };
    const char* format = kFormats[(style >= 0 && style <= 2) ? style : 3];
    // The longest form takes 77 characters, so 128 bytes hold each of the formats.
    char buffer[128];
    char* target = out != nullptr ? out : buffer;
    std::snprintf(target, 128, format, getWord1(), getWord2(), getWord3(), getWord4());
    if (out == nullptr) {
        std::fprintf(stderr, "%s\n", buffer);
    }
}

}  // namespace Corvane
