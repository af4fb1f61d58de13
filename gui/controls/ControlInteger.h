// The integer a control makes of a value: values come from hosts and chunks, so any float may arrive.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// Truncates toward zero after clamping to the int32 range; NaN gives 0.
inline int32_t controlInteger(double value) {
    if (std::isnan(value))
        return 0;
    constexpr double low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(value, low, high));
}
