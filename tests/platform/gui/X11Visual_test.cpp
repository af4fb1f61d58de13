// The X11 backend's visual under Xvfb: on a display whose default visual is DirectColor, the host
// window is made on the depth-24 TrueColor visual in the store's own layout, not on a deeper one.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

#include "CloseRequests.h"
#include "TestEnv.h"
#include "WindowSystem.h"
#include "XvfbDisplay.h"

namespace {

constexpr const char* kTitle = "visual";

TEST(X11Visual, OnADirectColorDisplayTheWindowIsOnTheDepth24TrueColorVisual) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    XvfbDisplay server;
    std::string error;
    ASSERT_TRUE(server.start(&error, {}, {"-cc", "5"})) << error;
    Display* other = XOpenDisplay(server.display().c_str());
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(DefaultVisual(other, DefaultScreen(other))->c_class, DirectColor) << "the server's default visual";
    XVisualInfo wanted{};
    wanted.depth = 32;
    int deeper = 0;
    XFree(XGetVisualInfo(other, VisualDepthMask, &wanted, &deeper));
    EXPECT_GT(deeper, 0) << "the server also offers a TrueColor visual deeper than 24";

    ASSERT_TRUE(ws::stage::connectX11(server.display().c_str())) << ws::stage::x11ConnectError();
    ws::Window host = ws::createHostWindow(kTitle, {40, 30, 240, 150}, ws::Backend::X11);
    ws::stage::pumpX11(50);
    ::Window shown = closerequests::findByName(other, kTitle);
    ASSERT_NE(shown, 0u);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(other, shown, &attributes));
    EXPECT_EQ(attributes.depth, 24);
    EXPECT_EQ(attributes.visual->c_class, TrueColor);
    EXPECT_EQ(attributes.visual->red_mask, 0xFF0000u);
    EXPECT_EQ(attributes.visual->green_mask, 0xFF00u);
    EXPECT_EQ(attributes.visual->blue_mask, 0xFFu);
    ws::destroyWindow(host);
    ws::stage::disconnectX11();
    XCloseDisplay(other);
}

}  // namespace
