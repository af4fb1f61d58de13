// Safe conversions of values and texts that come from a host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace HostInput {

inline constexpr size_t NameLength = 64;    // names, labels, vendor string
inline constexpr size_t DisplayLength = 9;  // formatter texts: 8 characters and the terminator

// Truncates toward zero after clamping to the int32 range; not-finite values give 0.
int32_t truncateToInt32(float value);

// Narrows a pointer-sized request value to int32, clamping to its range.
int32_t narrowToInt32(intptr_t value);

// Bounded copy: at most capacity - 1 characters, always terminated; null destination does nothing.
void copyText(char* destination, size_t capacity, const char* source);

}  // namespace HostInput
