// Counting allocator of zeroed, 128-byte aligned float blocks, and the aligned block functions under it.
#include "CMyMemory.h"

#include <cstdlib>
#include <cstring>

#include "EncoderFault.h"

namespace {
constexpr std::size_t kOffsetBytes = 4;  // the offset to the raw block sits just before the block
constexpr std::size_t kFloatAlign = 128;
}  // namespace

// Over-allocates, then picks an aligned address inside the raw block and records its distance from
// the start for AlignedFree.
void* AlignedAlloc(std::size_t bytes, std::size_t alignment)
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    // Keeps the malloc size below from wrapping around to a small number.
    if (bytes > SIZE_MAX - alignment - kOffsetBytes)
        return nullptr;
    auto* raw = static_cast<unsigned char*>(std::malloc(bytes + alignment + kOffsetBytes));
    if (raw == nullptr)
        return nullptr;
    const auto rawAddr = reinterpret_cast<std::uintptr_t>(raw);
    // The result lies more than 4 and at most alignment + 4 bytes past raw, so both the offset and
    // the block fit. A raw address of 0x1010 with alignment 128 gives 0x1080, an offset of 112.
    const std::uintptr_t aligned = ((rawAddr + kOffsetBytes) & ~(alignment - 1)) + alignment;
    unsigned char* p = raw + (aligned - rawAddr);
    const auto offset = static_cast<uint32_t>(aligned - rawAddr);
    const unsigned char le[kOffsetBytes] = {
        static_cast<unsigned char>(offset), static_cast<unsigned char>(offset >> 8),
        static_cast<unsigned char>(offset >> 16), static_cast<unsigned char>(offset >> 24)};
    std::memcpy(p - kOffsetBytes, le, kOffsetBytes);
    return p;
}

void AlignedFree(void* p)
{
    if (p == nullptr)
        return;
    auto* block = static_cast<unsigned char*>(p);
    // Valid only for AlignedAlloc blocks, as it reads the 4 bytes before them.
    const unsigned char* le = block - kOffsetBytes;
    const uint32_t offset = le[0] | (le[1] << 8) | (le[2] << 16) | (static_cast<uint32_t>(le[3]) << 24);
    std::free(block - offset);
}

float* CMyMemory::AssignMem(int32_t n)
{
    // A negative count fails like exhausted memory; zero still yields a counted block.
    if (n < 0 || static_cast<std::size_t>(n) > (SIZE_MAX - kFloatAlign - kOffsetBytes) / sizeof(float))
        EncoderFail(nullptr, kOutOfMemoryTag);
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(float);
    void* p = AlignedAlloc(bytes, kFloatAlign);
    if (p == nullptr)
        EncoderFail(nullptr, kOutOfMemoryTag);
    std::memset(p, 0, bytes);
    ++nLiveBlocks;
    return static_cast<float*>(p);
}

void CMyMemory::FreeMem(float* p)
{
    // Returning before the decrement keeps the count right when ReleaseBuffers passes null
    // pointers.
    if (p == nullptr)
        return;
    AlignedFree(p);
    --nLiveBlocks;
}
