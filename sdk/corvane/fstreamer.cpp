// FStreamer: values are reversed byte for byte when the order is not the machine's (little-endian).
#include "fstreamer.h"

#include <algorithm>
#include <cstring>

#include "ihostservices.h"

namespace Corvane {

// Typed values travel through two raw virtual calls, and orderBytes reverses their bytes in place
// when the stream's order is not little-endian. The array calls repeat the single-value calls, so
// a failure leaves the earlier elements already transferred. SizeEntry handles length-prefixed
// chunks on the same stream. When writing, beginSize reserves the field and endSize goes back to
// fill it; when reading, readSize notes where the chunk stops and the destructor moves there.
void FStreamer::orderBytes(void* bytes, int32 size) const {
    if (byteOrder != kLittleEndian) {
        auto* b = static_cast<uint8*>(bytes);
        std::reverse(b, b + size);
    }
}

template <StreamValue T>
bool FStreamer::write(T value) {
    // value is the function's own copy, so reversing it leaves the caller's variable as it was.
    orderBytes(&value, sizeof value);
    return writeRaw(&value, sizeof value) == static_cast<int64>(sizeof value);
}

template <StreamValue T>
bool FStreamer::read(T& value) {
    if (readRaw(&value, sizeof value) != static_cast<int64>(sizeof value)) {
        value = 0;
        return false;
    }
    orderBytes(&value, sizeof value);
    return true;
}

template <StreamValue T>
bool FStreamer::writeArray(const T* values, int32 count) {
    for (int32 i = 0; i < count; ++i) {
        if (!write(values[i])) {
            return false;
        }
    }
    return true;
}

template <StreamValue T>
bool FStreamer::readArray(T* values, int32 count) {
    for (int32 i = 0; i < count; ++i) {
        if (!read(values[i])) {
            return false;
        }
    }
    return true;
}

// The template bodies live in this source file, so each type StreamValue admits must be
// instantiated here, or callers in other files fail to link.
#define CORVANE_STREAM_TYPE(T)                               \
    template bool FStreamer::write<T>(T);                    \
    template bool FStreamer::read<T>(T&);                    \
    template bool FStreamer::writeArray<T>(const T*, int32); \
    template bool FStreamer::readArray<T>(T*, int32);
CORVANE_STREAM_TYPE(int8)
CORVANE_STREAM_TYPE(uint8)
CORVANE_STREAM_TYPE(int16)
CORVANE_STREAM_TYPE(uint16)
CORVANE_STREAM_TYPE(int32)
CORVANE_STREAM_TYPE(uint32)
CORVANE_STREAM_TYPE(int64)
CORVANE_STREAM_TYPE(uint64)
CORVANE_STREAM_TYPE(float)
CORVANE_STREAM_TYPE(double)
#undef CORVANE_STREAM_TYPE

bool FStreamer::readBool(bool& value) {
    int16 raw = 0;
    const bool ok = read(raw);
    // A failed read leaves raw at 0, so value becomes false.
    value = raw != 0;
    return ok;
}

bool FStreamer::writeChar16(char c) {
    // The character fills the low byte of a 16-bit unit: 'A' is written as 41 00 in little-endian
    // order and as 00 41 otherwise.
    const uint8 unit[2] = {byteOrder == kLittleEndian ? static_cast<uint8>(c) : uint8{0},
                           byteOrder == kLittleEndian ? uint8{0} : static_cast<uint8>(c)};
    return writeRaw(unit, 2) == 2;
}

SizeEntry::~SizeEntry() {
    // end stays -1 unless readSize ran, so an entry used for writing does not move the stream
    // here.
    if (end >= 0) {
        stream.seekRaw(end, kSeekSet);
    }
}

bool SizeEntry::beginSize() {
    start = stream.tellRaw();
    return stream.write(int32{0});
}

bool SizeEntry::endSize() {
    if (start < 0) {
        return false;
    }
    const int64 here = stream.tellRaw();
    // The four bytes of the field itself are not counted: start 100 and here 120 store 16.
    const int64 size = here - start - 4;
    if (size < 0 || size > INT32_MAX || stream.seekRaw(start, kSeekSet) != start) {
        return false;
    }
    const bool written = stream.write(static_cast<int32>(size));
    // Return to the chunk's end even if the field was not written, so that later output does not
    // land inside the chunk.
    return stream.seekRaw(here, kSeekSet) == here && written;
}

bool SizeEntry::readSize(int32& size) {
    start = stream.tellRaw();
    const bool ok = stream.read(size);
    // A field at 100 holding 16 gives end 120; a failed read or a size of 0 or less gives 104,
    // just past the field.
    end = start + 4 + (ok && size > 0 ? size : 0);
    return ok;
}

}  // namespace Corvane
