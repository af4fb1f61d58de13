// Safe conversions of values and texts that come from a host.
#include "HostInput.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace HostInput {

// Forces numbers into the int32 range and copies texts into fixed buffers with a terminator.
int32_t truncateToInt32(float value) {
    if (!std::isfinite(value))
        return 0;
    // 2147483520 is the largest float below 2^31.
    if (value >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    // Both limits are tested before the cast, because converting a float outside the int32 range
    // is undefined behaviour.
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t narrowToInt32(intptr_t value) {
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

void copyText(char* destination, size_t capacity, const char* source) {
    if (!destination || capacity == 0)
        return;
    // The source is read no further than can be stored: with capacity 9 a text of 20 characters
    // gives length 8, and the terminator goes to index 8.
    size_t length = source ? strnlen(source, capacity - 1) : 0;
    std::memcpy(destination, source ? source : "", length);
    destination[length] = '\0';
}

}  // namespace HostInput
