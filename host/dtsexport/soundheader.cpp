// readSoundHeader: walks the chunks of a RIFF/RF64/WAVE or FORM/AIFF header, every size checked.
#include "soundheader.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

constexpr uint32_t kUnsaid = 0xFFFFFFFFu;
// Streaming writers put a size at or past this where they cannot know it (sox 0x7FFFF000 and
// 0x7F000000, others 0xFFFFFFFF); a 32-bit size this large is no promise.
constexpr uint64_t kPlaceholderBytes = 0x7F000000u;

uint32_t read32(const uint8_t* p, bool littleEndian) {
    return littleEndian ? p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24
                        : static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

uint16_t read16(const uint8_t* p, bool littleEndian) {
    return static_cast<uint16_t>(littleEndian ? p[0] | p[1] << 8 : p[0] << 8 | p[1]);
}

uint64_t little64(const uint8_t* p) {
    return read32(p, true) | static_cast<uint64_t>(read32(p + 4, true)) << 32;
}

// AIFF's rate: an 80-bit IEEE extended number, big-endian.
double extended80(const uint8_t* p) {
    const int exponent = (p[0] & 0x7F) << 8 | p[1];
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i) {
        mantissa = mantissa << 8 | p[2 + i];
    }
    const double magnitude = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    return (p[0] & 0x80) != 0 ? -magnitude : magnitude;
}

bool tagIs(const uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

bool said32(uint64_t bytes) {
    return bytes != 0 && bytes < kPlaceholderBytes;
}

// Each chunk after the 12-byte file header, in order, as long as its tag and size lie in the bytes
// read and visit answers true.
template <typename Visit>
void forEachChunk(const std::vector<uint8_t>& bytes, bool littleEndian, Visit visit) {
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = read32(&bytes[at + 4], littleEndian);
        const uint8_t* tag = &bytes[at];
        const std::size_t body = at + 8;
        if (!visit(tag, body, size)) {
            return;
        }
        at = body + size + (size & 1u);  // chunks are padded to even sizes
        if (at < body) {
            return;
        }
    }
}

// RIFF and RIFX differ in byte order; RF64 gives the data size in its ds64 chunk when the data
// chunk's own says 0xFFFFFFFF.
SoundHeader waveHeader(const std::vector<uint8_t>& bytes) {
    const bool littleEndian = !tagIs(&bytes[0], "RIFX");
    SoundHeader header{"WAVE"};
    uint32_t blockAlign = 0;
    uint64_t longSize = 0;
    forEachChunk(bytes, littleEndian, [&](const uint8_t* tag, std::size_t body, uint32_t size) {
        if (tagIs(tag, "ds64") && size >= 16 && body + 16 <= bytes.size()) {
            longSize = little64(&bytes[body + 8]);
        }
        if (tagIs(tag, "fmt ") && size >= 14 && body + 14 <= bytes.size()) {
            header.rate = read32(&bytes[body + 4], littleEndian);
            blockAlign = read16(&bytes[body + 12], littleEndian);
        }
        if (tagIs(tag, "data")) {
            header.dataOffset = static_cast<long long>(body);
            const bool viaDs64 = size == kUnsaid && longSize != 0 && longSize < (uint64_t{1} << 62);
            if (viaDs64 || said32(size)) {
                header.dataBytes = static_cast<long long>(viaDs64 ? longSize : size);
            }
            return false;
        }
        return true;
    });
    if (blockAlign > 0 && header.dataBytes >= 0) {
        header.frames = header.dataBytes / blockAlign;
    }
    return header;
}

SoundHeader aiffHeader(const std::vector<uint8_t>& bytes) {
    SoundHeader header{"AIFF"};
    uint32_t frames = 0;
    uint64_t frameBytes = 0;
    bool sizeSaid = true;
    forEachChunk(bytes, false, [&](const uint8_t* tag, std::size_t body, uint32_t size) {
        if (tagIs(tag, "COMM") && size >= 8 && body + 8 <= bytes.size()) {
            frames = read32(&bytes[body + 2], false);
            frameBytes = uint64_t{read16(&bytes[body], false)} * ((read16(&bytes[body + 6], false) + 7u) / 8u);
        }
        if (tagIs(tag, "COMM") && size >= 18 && body + 18 <= bytes.size()) {
            header.rate = extended80(&bytes[body + 8]);
        }
        if (tagIs(tag, "SSND") && size >= 8 && body + 8 <= bytes.size()) {
            const uint32_t offset = read32(&bytes[body], false);
            header.dataOffset = static_cast<long long>(body) + 8 + offset;
            sizeSaid = said32(size) && size - 8 >= offset;
            header.dataBytes = sizeSaid ? static_cast<long long>(size - 8 - offset) : -1;
            return false;
        }
        return true;
    });
    if (sizeSaid && frames != 0 && frames != kUnsaid && (frameBytes == 0 || said32(uint64_t{frames} * frameBytes))) {
        header.frames = frames;
    }
    return header;
}

}  // namespace

SoundHeader readSoundHeader(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 12) {
        return {};
    }
    const bool riff = tagIs(&bytes[0], "RIFF") || tagIs(&bytes[0], "RIFX") || tagIs(&bytes[0], "RF64");
    if (riff && tagIs(&bytes[8], "WAVE")) {
        return waveHeader(bytes);
    }
    if (tagIs(&bytes[0], "FORM") && (tagIs(&bytes[8], "AIFF") || tagIs(&bytes[8], "AIFC"))) {
        return aiffHeader(bytes);
    }
    if (tagIs(&bytes[0], "fLaC")) {
        return {"FLAC"};
    }
    if (tagIs(&bytes[0], "caff")) {
        return {"CAF"};
    }
    return {};
}

SoundHeader soundHeaderOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(kSoundHeaderBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return readSoundHeader(bytes);
}
