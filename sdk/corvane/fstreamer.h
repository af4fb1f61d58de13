// Typed writing and reading of values over raw byte operations, in either byte order.
#pragma once

#include <concepts>

#include "corvanetypes.h"

namespace Corvane {

template <typename T>
concept StreamValue = std::same_as<T, int8> || std::same_as<T, uint8> || std::same_as<T, int16> ||
    std::same_as<T, uint16> || std::same_as<T, int32> || std::same_as<T, uint32> || std::same_as<T, int64> ||
    std::same_as<T, uint64> || std::same_as<T, float> || std::same_as<T, double>;

inline constexpr int16 kLittleEndian = 0;
inline constexpr int16 kBigEndian = 1;

class FStreamer {
public:
    explicit FStreamer(int16 order = kLittleEndian) : byteOrder(order) {}
    FStreamer(const FStreamer&) = delete;
    FStreamer& operator=(const FStreamer&) = delete;
    virtual ~FStreamer() = default;

    virtual int64 readRaw(void* buffer, int32 size) = 0;
    virtual int64 writeRaw(const void* buffer, int32 size) = 0;
    virtual int64 seekRaw(int64 position, int32 mode) = 0;
    virtual int64 tellRaw() = 0;

    int16 getByteOrder() const { return byteOrder; }
    void setByteOrder(int16 order) { byteOrder = order; }

    // True only when every byte was written.
    template <StreamValue T>
    bool write(T value);
    // A short read sets the value to 0 and answers false.
    template <StreamValue T>
    bool read(T& value);
    // Both stop at the first failure.
    template <StreamValue T>
    bool writeArray(const T* values, int32 count);
    template <StreamValue T>
    bool readArray(T* values, int32 count);

    bool readBool(bool& value);
    bool writeChar16(char c);

private:
    void orderBytes(void* bytes, int32 size) const;

    int16 byteOrder;
};

// Remembers where a size field sits in a chunked format and fills it in when the chunk ends.
class SizeEntry {
public:
    explicit SizeEntry(FStreamer& streamer) : stream(streamer) {}
    SizeEntry(const SizeEntry&) = delete;
    SizeEntry& operator=(const SizeEntry&) = delete;
    ~SizeEntry();

    bool beginSize();
    bool endSize();
    bool readSize(int32& size);

private:
    FStreamer& stream;
    int64 start = -1;
    int64 end = -1;
};

}  // namespace Corvane
