// Interlocked operations on 32-bit counts.
#pragma once

#include <atomic>
#include <cstdint>

namespace win {

// Adds value and answers the count as it was before the addition.
int32_t InterlockedExchangeAdd(std::atomic<int32_t>& target, int32_t value);

// Stores exchange when the count equals comparand; answers the count as it was before.
int32_t InterlockedCompareExchange(std::atomic<int32_t>& target, int32_t exchange, int32_t comparand);

}  // namespace win
