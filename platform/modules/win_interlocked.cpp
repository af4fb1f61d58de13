// Interlocked operations through std::atomic (sequentially consistent, as the Windows ones are).
#include "win_interlocked.h"

namespace win {

int32_t InterlockedExchangeAdd(std::atomic<int32_t>& target, int32_t value) {
    return target.fetch_add(value);
}

int32_t InterlockedCompareExchange(std::atomic<int32_t>& target, int32_t exchange, int32_t comparand) {
    int32_t expected = comparand;
    target.compare_exchange_strong(expected, exchange);
    return expected;
}

}  // namespace win
