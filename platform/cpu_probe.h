// Processor feature probe: does the processor, and the operating system with it, support SSE.
#pragma once

// CPUID function 1, EDX bit 25; false on processors without CPUID (and on non-x86 processors).
bool CpuHasSSE();
// Whether the operating system saves SSE state, so that SSE instructions run.
bool OsSupportsSSE();
