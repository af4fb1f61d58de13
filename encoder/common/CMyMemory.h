// Counting allocator of zeroed, 128-byte aligned float blocks, and the aligned block functions under it.
#pragma once

#include <cstddef>
#include <cstdint>

// A block of `bytes` aligned to `alignment` (a power of two); null when the heap refuses.
void* AlignedAlloc(std::size_t bytes, std::size_t alignment);
// Frees a block of AlignedAlloc; null is accepted.
void AlignedFree(void* p);

class CMyMemory {
public:
    CMyMemory() = default;
    virtual ~CMyMemory() = default;  // releases nothing: owners free their blocks one by one
    CMyMemory(const CMyMemory&) = delete;
    CMyMemory& operator=(const CMyMemory&) = delete;

    // n zeroed floats aligned to 128 bytes; throws "CMyMemory::AssignMem failed" when out of memory.
    float* AssignMem(int32_t n);
    // Frees a block of AssignMem; null is accepted.
    void FreeMem(float* p);

    int32_t nLiveBlocks = 0;  // blocks handed out and not yet freed
};
