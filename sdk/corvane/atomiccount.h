// Atomic operations on the SDK's 32-bit counts.
#pragma once

#include <atomic>

#include "corvanetypes.h"

namespace Corvane {

using AtomicCount = std::atomic<int32>;

// Each answers the count as it was before the operation.
int32 atomicIncrement(AtomicCount& count);
int32 atomicDecrement(AtomicCount& count);
int32 atomicAdd(AtomicCount& count, int32 amount);

// True when the count equalled expected (and now holds desired).
bool atomicCompareExchange(AtomicCount& count, int32 expected, int32 desired);

}  // namespace Corvane
