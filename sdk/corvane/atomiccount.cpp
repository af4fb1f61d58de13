// Atomic counts on the platform's interlocked operations.
#include "atomiccount.h"

#include "win_interlocked.h"

namespace Corvane {

// Maps the SDK's count operations onto the platform's interlocked calls, with a decrement done as
// an addition of -1.
int32 atomicIncrement(AtomicCount& count) {
    return win::InterlockedExchangeAdd(count, 1);
}

int32 atomicDecrement(AtomicCount& count) {
    return win::InterlockedExchangeAdd(count, -1);
}

int32 atomicAdd(AtomicCount& count, int32 amount) {
    return win::InterlockedExchangeAdd(count, amount);
}

// The interlocked call takes desired before expected; finding the expected value means the
// exchange happened.
bool atomicCompareExchange(AtomicCount& count, int32 expected, int32 desired) {
    return win::InterlockedCompareExchange(count, desired, expected) == expected;
}

}  // namespace Corvane
