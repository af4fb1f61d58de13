// Processor feature probe through the compiler's CPUID support; no probe can fault here.
#include "cpu_probe.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>

bool CpuHasSSE()
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
        return false;  // no CPUID function 1
    return (edx & bit_SSE) != 0;
}

// Linux enables SSE state saving on every processor that has SSE (and x86-64 always has it),
// so an SSE instruction cannot fault once the processor reports the feature.
bool OsSupportsSSE()
{
    return CpuHasSSE();
}

#else

bool CpuHasSSE()
{
    return false;
}

bool OsSupportsSSE()
{
    return false;
}

#endif
