// Processor feature probe through the compiler's CPUID support; no probe can fault here.
#include "cpu_probe.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>

bool CpuHasSSE() {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
        return false;  // no CPUID function 1
    return (edx & bit_SSE) != 0;
}

// Linux enables SSE state saving on every processor that has SSE (and x86-64 always has it),
// so an SSE instruction cannot fault once the processor reports the feature.
bool OsSupportsSSE() {
    return CpuHasSSE();
}

bool CpuHasSSE2() {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
        return false;
    return (edx & bit_SSE2) != 0;
}

bool CpuHasAVX2() {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0)
        return false;
    unsigned int xcr0 = 0, xcr0High = 0;
    __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
    if ((xcr0 & 0x6) != 0x6)
        return false;  // the operating system does not save the SSE and AVX registers
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0)
        return false;
    return (ebx & bit_AVX2) != 0;
}

#else

bool CpuHasSSE() {
    return false;
}

bool OsSupportsSSE() {
    return false;
}

bool CpuHasSSE2() {
    return false;
}

bool CpuHasAVX2() {
    return false;
}

#endif
