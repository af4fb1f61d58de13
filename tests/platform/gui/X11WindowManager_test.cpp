// A host window of the X11 backend under a reparenting window manager (twm) in its own Xvfb: the
// window system knows the window's root position after the manager framed it and after the manager
// resized it at the window's own request.
#include <gtest/gtest.h>

#include "TestEnv.h"
#include "TwmManager.h"
#include "WindowSystem.h"
#include "XvfbDisplay.h"

namespace {

constexpr const char* kTitle = "managed host";

// The size the window has on the display once the manager has applied it (at most 5 s).
bool waitForSize(int width, int height, ws::Rect* where) {
    for (int i = 0; i < 100; ++i) {
        ws::stage::pumpX11(10);
        ws::processMessages();
        if (ws::stage::x11FindWindow(kTitle, where) && where->width() == width && where->height() == height)
            return true;
        usleep(40000);
    }
    return false;
}

void expectSamePlace(ws::Window host, const ws::Rect& shown, const char* when) {
    const ws::Rect known = ws::screenRect(host);
    EXPECT_EQ(known.left, shown.left) << when;
    EXPECT_EQ(known.top, shown.top) << when;
}

TEST(X11WindowManager, TheWindowsRootPositionHoldsAfterTheManagerFramesAndResizesIt) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    ENCTEST_REQUIRE_TOOL("twm");
    XvfbDisplay server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    enctest::ScratchDir scratch;
    TwmManager manager(server.display(), scratch.path);
    ASSERT_TRUE(ws::stage::connectX11(server.display().c_str()));
    ws::Window host = ws::createHostWindow(kTitle, {40, 30, 240, 150}, ws::Backend::X11);
    ws::Rect shown{};
    ASSERT_TRUE(waitForWindowMove(kTitle, {40, 30}, &shown)) << "twm framed no window: " << manager.output();
    waitForSize(200, 120, &shown);
    expectSamePlace(host, shown, "framed");

    ASSERT_TRUE(ws::setWindowSize(host, 260, 150));
    ASSERT_TRUE(waitForSize(260, 150, &shown)) << "the manager kept the old size";
    for (int i = 0; i < 15; ++i)  // the events that follow the resize
        ws::stage::pumpX11(20);
    ws::processMessages();
    expectSamePlace(host, shown, "resized");
    EXPECT_EQ(ws::stage::x11ErrorCount(), 0);
    ws::destroyWindow(host);
    ws::stage::disconnectX11();
}

}  // namespace
