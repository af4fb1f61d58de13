// Stream open when memory runs out: every failing object allocation ends DTSEncInit with a tag, no stream.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>

#include "DTSEncLib.h"
#include "StreamConfig.h"
#include "TestEnv.h"

namespace {

// While armed, the n-th object allocation of the process fails; live blocks are counted.
std::atomic<bool> g_armed{false};
// Set to n, it reaches 0 at the n-th allocation and goes negative after that, so exactly one
// allocation fails per attempt and later ones succeed.
std::atomic<long> g_untilFailure{0};
// Blocks obtained minus blocks released while armed; 0 after a failed open means that everything
// it took was given back.
std::atomic<long> g_live{0};

void* Allocate(std::size_t n) {
    if (g_armed.load(std::memory_order_relaxed)) {
        // The failing request leaves before the live count goes up, since no block will be
        // released for it.
        if (--g_untilFailure == 0)
            return nullptr;
        ++g_live;
    }
    // malloc(0) may return null, which the operators below would take for a failed allocation, so
    // at least one byte is requested.
    return std::malloc(n == 0 ? 1 : n);
}

void Release(void* p) {
    if (p != nullptr && g_armed.load(std::memory_order_relaxed))
        --g_live;
    std::free(p);
}

}  // namespace

// The plain, array, nothrow and sized forms are replaced together, so that a block from malloc is
// always handed to free and the live count balances.
void* operator new(std::size_t n) {
    if (void* p = Allocate(n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    // Goes through the plain form, so an array steps the countdown once, not twice.
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    // Reports failure as a null pointer; this form must not throw.
    return Allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return Allocate(n);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
// The size is ignored because free finds it by itself.
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Release(p);
}

namespace {

// A message stream that takes everything without allocating.
class DiscardBuf : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct Layout {
    const char* name;
    int32_t rate, amode, lfe, bitRate, xch;
};

// Fails the 1st, 2nd, ... allocation of one DTSEncInit until an open needs no more than were allowed.
TEST(DTSEncInitOutOfMemory, EveryFailedAllocationOpensNoStreamAndLeaksNothing) {
    enctest::WorkDir dir;
    DiscardBuf buf;
    std::ostream msg(&buf);
    const Layout layouts[] = {{"48 kHz 5.1 + XCh", 48000, 9, 2, 1509750, 1}, {"96 kHz stereo", 96000, 2, 0, 754500, 0}};
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        bool opened = false;
        long failAt = 1;
        for (; !opened && failAt < 100000; ++failAt) {
            DTSEncConfig cfg{};
            enctest::FillMode2Record(cfg, &msg, l.rate, l.bitRate, l.amode, l.lfe);
            cfg.nXCh = l.xch;
            // The extra channel needs an input row of its own.
            cfg.nInputCh += l.xch;
            cfg.nMonitor = 1;
            const char* tag = "";
            g_live = 0;
            g_untilFailure = failAt;
            // The record is filled before arming and gtest's checks come after disarming, so the
            // countdown sees only what DTSEncInit allocates.
            g_armed = true;
            try {
                DTSEncInit(&cfg);
                opened = true;
            } catch (char* t) {
                // The counter is still armed here, so only the pointer is kept; building a
                // std::string could allocate and disturb the counts.
                tag = t;
            } catch (...) {
                tag = "(an exception that is no text tag)";
            }
            g_armed = false;
            if (opened) {
                // Runs disarmed, so its releases do not touch the live count.
                DTSEncClose(&cfg);
                // Leaving by break skips the increment, so failAt stays at the first attempt that
                // succeeded. If that is 101, the open made 100 allocations.
                break;
            }
            ASSERT_EQ(std::string(tag), "CMyMemory::AssignMem failed") << "allocation " << failAt;
            ASSERT_EQ(g_live.load(), 0) << "blocks left behind when allocation " << failAt << " failed";
            ASSERT_EQ(cfg.pInBuf, nullptr) << "allocation " << failAt;
            DTSEncEncodeBlock(&cfg);  // no stream: nothing happens
        }
        // Catches the case where the loop ran up to its limit of 100000 without a successful open.
        EXPECT_TRUE(opened);
        EXPECT_GT(failAt, 100) << "the open allocates its channels and tables as objects";
    }
}

}  // namespace
