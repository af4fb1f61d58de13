// The test support's child processes: one that ignores the request to end still ends with its Child,
// and one that has ended takes no input.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "HostProcess.h"

namespace {

TEST(HostProcess, AChildThatIgnoresTheRequestToEndIsEndedAllTheSame) {
    auto* child = new Child({"sh", "-c", "trap '' TERM; echo ready; exec sleep 60"}, "");
    ASSERT_TRUE(child->waitFor("ready"));
    // The end runs beside the test, so that a child left running fails the test instead of hanging it
    // (the thread is then left behind).
    std::promise<void> gone;
    std::future<void> ended = gone.get_future();
    std::thread([child, &gone] {
        delete child;
        gone.set_value();
    }).detach();
    EXPECT_EQ(ended.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

TEST(HostProcess, WhatIsSentToAnEndedChildIsLost) {
    Child child({"true"}, "");
    EXPECT_EQ(child.wait(), 0);
    child.send("\n");
    SUCCEED() << "the test goes on";
}

}  // namespace
