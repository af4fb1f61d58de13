// Heap use of the library: nothing is allocated while blocks are encoded; an open stream holds under 4 MiB.
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>
#include <streambuf>

#include "DTSEncLib.h"
#include "E2eHarness.h"
#include "StreamConfig.h"

namespace {

// Counts heap calls of the whole process while armed.
std::atomic<bool> g_armed{false};
// Counts blocks obtained while armed. Disarming does not clear it, so each test sets it to zero
// itself before it arms.
std::atomic<long> g_allocations{0};
// Bytes obtained minus bytes given back while armed. It drops below zero if blocks obtained before
// arming are freed during the armed stretch.
std::atomic<long> g_netBytes{0};

void OnAllocate(size_t bytes) {
    if (g_armed.load(std::memory_order_relaxed)) {
        ++g_allocations;
        g_netBytes += static_cast<long>(bytes);
    }
}

void OnRelease(size_t bytes) {
    if (g_armed.load(std::memory_order_relaxed))
        g_netBytes -= static_cast<long>(bytes);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator hooks (declared here: its headers are not always installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void*);

namespace {
void MallocHook(const volatile void* p, size_t bytes) {
    if (p != nullptr)
        OnAllocate(bytes);
}
void FreeHook(const volatile void* p) {
    if (p != nullptr && g_armed.load(std::memory_order_relaxed))
        OnRelease(__sanitizer_get_allocated_size(p));
}
// Initialising this constant is what runs the install call, so the hooks are in place before the
// first test starts.
const int kHooksInstalled = __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook);
}  // namespace
#else
// glibc lets a program replace malloc; these forward to glibc's own allocator and count.
extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

// Counts the usable size of the block, not the requested n, because free can only ask for the
// usable size. Both sides then add and subtract the same number and a freed block nets to zero.
void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    if (p != nullptr)
        OnAllocate(malloc_usable_size(p));
    return p;
}
// The size must be read before the block goes back to glibc; afterwards the pointer may no longer
// be queried.
void free(void* p) {
    if (p != nullptr)
        OnRelease(malloc_usable_size(p));
    __libc_free(p);
}
void* calloc(size_t n, size_t size) {
    void* p = __libc_calloc(n, size);
    if (p != nullptr)
        OnAllocate(malloc_usable_size(p));
    return p;
}
void* realloc(void* old, size_t n) {
    // Read before the call, since the old block may be gone when it returns.
    const size_t oldSize = old != nullptr ? malloc_usable_size(old) : 0;
    void* p = __libc_realloc(old, n);
    // A null result with n above 0 is a failure that leaves the old block alive, so nothing is
    // subtracted. A null result with n equal to 0 means the old block was freed. A successful
    // resize counts as one allocation even if the block stays in place.
    if (p != nullptr || n == 0)
        OnRelease(oldSize);
    if (p != nullptr)
        OnAllocate(malloc_usable_size(p));
    return p;
}
void* memalign(size_t alignment, size_t n) {
    void* p = __libc_memalign(alignment, n);
    if (p != nullptr)
        OnAllocate(malloc_usable_size(p));
    return p;
}
void* aligned_alloc(size_t alignment, size_t n) {
    // Counted inside memalign above, so it must not be counted again here.
    return memalign(alignment, n);
}
// Reports failure through the return value and leaves *out untouched, as POSIX callers expect.
int posix_memalign(void** out, size_t alignment, size_t n) {
    void* p = memalign(alignment, n);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}
}
#endif

namespace {

// A message stream that discards everything without touching the heap.
class DiscardBuf : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    // Claiming all n characters as written keeps the ostream from setting badbit.
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct Config {
    const char* name;
    int32_t rate, amode, lfe, bitRate;
};
const Config kConfigs[] = {
    {"48 kHz 5.1", 48000, 9, 2, 1509750},
    {"48 kHz 5.1 half rate (joint coding)", 48000, 9, 2, 754500},
    {"44.1 kHz stereo", 44100, 2, 0, 1234800},
    {"96 kHz 5.1", 96000, 9, 2, 1509750},
};

// The monitor is switched on so that its buffer and its work are part of what the tests measure.
DTSEncConfig MakeRecord(const Config& c, std::ostream* msg) {
    DTSEncConfig cfg{};
    enctest::FillMode2Record(cfg, msg, c.rate, c.bitRate, c.amode, c.lfe);
    cfg.nMonitor = 1;
    return cfg;
}

// Rows start nInStride apart, which can be more than nBlockSamples, so only the block's own
// samples are written. The deviation of 1e6 leaves the 24-bit limit of 8388608 more than eight
// deviations away.
void FillNoise(DTSEncConfig& cfg, std::mt19937& rng) {
    std::normal_distribution<float> noise(0.0f, 1.0e6f);
    for (int r = 0; r < cfg.nInputCh; ++r)
        for (int i = 0; i < cfg.nBlockSamples; ++i)
            cfg.pInBuf[r * cfg.nInStride + i] = noise(rng);
}

// The counter sees the process's heap calls at all (else the tests below would pass for nothing).
TEST(HeapUsage, CounterSeesAllocations) {
    g_allocations = 0;
    g_armed = true;
    // The volatile pointer keeps the compiler from dropping the malloc and free pair, which would
    // leave the count at 0.
    void* volatile p = std::malloc(100);
    g_armed = false;
    std::free(p);
    EXPECT_EQ(g_allocations.load(), 1);
}

TEST(HeapUsage, NoAllocationWhileBlocksAreEncoded) {
    e2e::TempDir dir;
    DiscardBuf buf;
    std::ostream msg(&buf);
    for (const Config& c : kConfigs) {
        SCOPED_TRACE(c.name);
        DTSEncConfig cfg = MakeRecord(c, &msg);
        DTSEncInit(&cfg);
        std::mt19937 rng(3);
        FillNoise(cfg, rng);
        // The first block goes out uncounted, so the test speaks only of blocks after the first.
        DTSEncEncodeBlock(&cfg);
        g_allocations = 0;
        for (int b = 0; b < 4; ++b) {
            FillNoise(cfg, rng);
            // Armed around the encode call alone, so that noise generation and gtest's own heap
            // use stay out. The count adds up over all four blocks.
            g_armed = true;
            DTSEncEncodeBlock(&cfg);
            g_armed = false;
        }
        EXPECT_EQ(g_allocations.load(), 0);
        DTSEncClose(&cfg);
    }
}

TEST(HeapUsage, OpenStreamHoldsLessThanFourMebibytes) {
    e2e::TempDir dir;
    DiscardBuf buf;
    std::ostream msg(&buf);
    for (const Config& c : kConfigs) {
        SCOPED_TRACE(c.name);
        DTSEncConfig cfg = MakeRecord(c, &msg);
        g_netBytes = 0;
        g_armed = true;
        DTSEncInit(&cfg);
        g_armed = false;
        // Temporary blocks that were both obtained and freed during the open cancel out; what
        // remains is what the stream keeps.
        const long held = g_netBytes.load();
        std::cout << "[heap] " << c.name << ": " << held << " bytes held by the open stream\n";
        EXPECT_LT(held, 4L * 1024 * 1024);
        // A count of zero or less would mean the counter missed the open, and the upper limit
        // would then pass for nothing.
        EXPECT_GT(held, 0);
        DTSEncClose(&cfg);
    }
}

}  // namespace
