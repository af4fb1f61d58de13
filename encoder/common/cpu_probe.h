// Processor feature probe: does the processor, and the operating system with it, support SSE (and SSE2, AVX2).
#pragma once

// CPUID function 1, EDX bit 25; false on processors without CPUID (and on non-x86 processors).
bool CpuHasSSE();
// Whether the operating system saves SSE state, so that SSE instructions run.
bool OsSupportsSSE();
// CPUID function 1, EDX bit 26.
bool CpuHasSSE2();
// CPUID function 7 EBX bit 5, with the operating system saving the AVX register state (XGETBV).
bool CpuHasAVX2();
