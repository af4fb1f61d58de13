// The window system's state that effects on several threads share: the object registry and the OLE count.
#include <gtest/gtest.h>

#include <thread>

#include "WindowSystem.h"

namespace {

using namespace ws;

// Two threads run the same lambda, and the shared total is then compared with a snapshot taken
// before they started. A round undoes whatever it made, so an update lost between the threads
// shows up as a difference once both have been joined.
constexpr int kRounds = 2000;

// Runs the same work on two threads at once.
template <class Work>
void onTwoThreads(Work work) {
    std::thread first(work);
    std::thread second(work);
    first.join();
    second.join();
}

TEST(WindowSystemThreads, ObjectsMadeAndDeletedOnTwoThreadsAtOnceAreAllAccountedFor) {
    const int32_t before = stage::objectCounts().total();
    onTwoThreads([] {
        for (int i = 0; i < kRounds; ++i) {
            DC dc = createCompatibleDC(nullptr);
            Gdi bitmap = createCompatibleBitmap(dc, 4, 4);
            Gdi brush = createSolidBrush(rgb(10, 20, 30));
            Gdi previous = selectObject(dc, bitmap);
            ASSERT_NE(previous, nullptr);
            // The bitmap has to leave the context before it is deleted: deleteObject refuses an
            // object that is still selected and counts the attempt in selectedDeletes, which must
            // stay 0.
            selectObject(dc, previous);
            ASSERT_TRUE(deleteObject(bitmap));
            ASSERT_TRUE(deleteObject(brush));
            ASSERT_TRUE(deleteDC(dc));
        }
    });
    EXPECT_EQ(stage::objectCounts().total(), before);
    EXPECT_EQ(stage::objectCounts().selectedDeletes, 0);
}

TEST(WindowSystemThreads, OleCountsOfEditorsOnTwoThreadsBalance) {
    const int32_t before = stage::oleInitCount();
    onTwoThreads([] {
        for (int i = 0; i < kRounds; ++i) {
            oleInitialize();
            oleUninitialize();
        }
    });
    EXPECT_EQ(stage::oleInitCount(), before);
}

}  // namespace
