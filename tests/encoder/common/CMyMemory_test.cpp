// CMyMemory and the aligned block functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "CMyMemory.h"

namespace {

// Assembles the four bytes just below p, lowest byte first. The top byte is widened to unsigned
// before its shift because 0x80 << 24 does not fit in an int.
uint32_t StoredOffset(const void* p) {
    const auto* b = static_cast<const unsigned char*>(p) - 4;
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

TEST(AlignedAlloc, AlignsAndRecordsTheOffsetBeforeTheBlock) {
    for (std::size_t align : {4u, 16u, 128u, 4096u}) {
        for (std::size_t bytes : {0u, 1u, 100u, 4096u}) {
            void* p = AlignedAlloc(bytes, align);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
            const uint32_t offset = StoredOffset(p);
            // The record takes 4 bytes and at least 1 more is skipped, so at align 16 the offset
            // has to lie in 5 to 20.
            EXPECT_GE(offset, 5u);
            EXPECT_LE(offset, align + 4);
            std::memset(p, 0xff, bytes);  // the whole block is usable (checked under ASan)
            AlignedFree(p);
        }
    }
    AlignedFree(nullptr);
}

TEST(AlignedAlloc, RefusesAnAlignmentThatIsNoPowerOfTwo) {
    EXPECT_EQ(AlignedAlloc(16, 24), nullptr);
    EXPECT_EQ(AlignedAlloc(16, 0), nullptr);
    // With 128 added, SIZE_MAX - 8 would wrap round to 119, so the request must fail and not yield
    // a tiny block.
    EXPECT_EQ(AlignedAlloc(SIZE_MAX - 8, 128), nullptr);
}

TEST(CMyMemory, CountsZeroedAlignedBlocks) {
    CMyMemory mem;
    EXPECT_EQ(mem.nLiveBlocks, 0);
    // A request for zero floats still yields a real block, which counts as live until it is freed.
    float* empty = mem.AssignMem(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(empty) % 128, 0u);
    EXPECT_EQ(mem.nLiveBlocks, 1);
    float* block = mem.AssignMem(1000);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 128, 0u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(block[i], 0.0f);
    EXPECT_EQ(mem.nLiveBlocks, 2);
    mem.FreeMem(block);
    EXPECT_EQ(mem.nLiveBlocks, 1);
    mem.FreeMem(nullptr);
    EXPECT_EQ(mem.nLiveBlocks, 1);
    mem.FreeMem(empty);
    EXPECT_EQ(mem.nLiveBlocks, 0);
}

TEST(CMyMemory, RefusalThrowsTheTagAndCountsNothing) {
    CMyMemory mem;
    try {
        // The handler takes char*, so a thrown string literal, which decays to const char*, would
        // not be caught there.
        mem.AssignMem(-1);
        FAIL() << "no throw";
    } catch (char* tag) {
        EXPECT_EQ(std::string(tag), "CMyMemory::AssignMem failed");
    }
    EXPECT_EQ(mem.nLiveBlocks, 0);
}

}  // namespace
