// framesInHeader: walks the chunks of a RIFF/WAVE or FORM/AIFF header, every size checked.
#include "soundheader.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr std::size_t kHeaderBytes = 64 * 1024;  // where the format and data chunks begin
constexpr uint32_t kUnsaid = 0xFFFFFFFFu;

uint32_t little32(const uint8_t* p) {
    // The top byte is cast before its shift, since as an int a value of 0x80 or more would reach
    // the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint32_t big32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

bool tagIs(const uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

// Each chunk after the 12-byte file header, in order, as long as its tag and size lie in the bytes
// read and visit answers true.
template <typename Visit>
void forEachChunk(const std::vector<uint8_t>& bytes, bool littleEndian, Visit visit) {
    std::size_t at = 12;
    // Only the tag and size are known to lie in the bytes read; a visitor must check the body
    // itself before reading from it.
    while (at + 8 <= bytes.size()) {
        const uint32_t size = littleEndian ? little32(&bytes[at + 4]) : big32(&bytes[at + 4]);
        const uint8_t* tag = &bytes[at];
        const std::size_t body = at + 8;
        if (!visit(tag, body, size)) {
            return;
        }
        // A body at 20 with size 5 puts the next chunk at 26, one pad byte included.
        at = body + size + (size & 1u);  // chunks are padded to even sizes
        // Where size_t has 32 bits a large size can wrap the sum round; stopping here keeps the
        // walk from going backwards for ever.
        if (at < body) {
            return;
        }
    }
}

long long waveFrames(const std::vector<uint8_t>& bytes) {
    uint32_t blockAlign = 0;
    long long frames = -1;
    forEachChunk(bytes, true, [&](const uint8_t* tag, std::size_t body, uint32_t size) {
        // The block size sits at bytes 12 and 13 of the body, hence the 14 bytes asked for.
        if (tagIs(tag, "fmt ") && size >= 14 && body + 14 <= bytes.size()) {
            blockAlign = static_cast<uint32_t>(bytes[body + 12] | bytes[body + 13] << 8);
        }
        if (tagIs(tag, "data")) {
            // A data chunk met before a usable fmt chunk finds blockAlign still 0 and leaves the
            // answer at -1. Otherwise 176400 bytes at 4 per frame give 44100 frames, a partial
            // last frame being dropped.
            if (blockAlign > 0 && size != 0 && size != kUnsaid) {
                frames = size / blockAlign;
            }
            // The walk ends at the first data chunk, whether or not its size could be used.
            return false;
        }
        return true;
    });
    return frames;
}

long long aiffFrames(const std::vector<uint8_t>& bytes) {
    long long frames = -1;
    forEachChunk(bytes, false, [&](const uint8_t* tag, std::size_t body, uint32_t size) {
        // The frame count follows the two-byte channel count, so it takes bytes 2 to 5 of the
        // body.
        if (tagIs(tag, "COMM") && size >= 6 && body + 6 <= bytes.size()) {
            const uint32_t count = big32(&bytes[body + 2]);
            frames = count != kUnsaid ? static_cast<long long>(count) : -1;
            return false;
        }
        return true;
    });
    return frames;
}

}  // namespace

long long framesInHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(kHeaderBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Cut to what was really read, so later bounds checks hold for short files; a file that did
    // not open leaves 0 bytes and gives -1 below.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() < 12) {
        return -1;
    }
    if (tagIs(&bytes[0], "RIFF") && tagIs(&bytes[8], "WAVE")) {
        return waveFrames(bytes);
    }
    // Both kinds begin their COMM chunk with the same fields, so one reader serves them.
    if (tagIs(&bytes[0], "FORM") && (tagIs(&bytes[8], "AIFF") || tagIs(&bytes[8], "AIFC"))) {
        return aiffFrames(bytes);
    }
    return -1;
}
