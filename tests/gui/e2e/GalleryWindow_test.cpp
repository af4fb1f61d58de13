// The control gallery in a real X11 window under its own Xvfb: a knob and a slider dragged and a
// value typed into a text edit through XTest, as a person does it; a knob tapped without a pause;
// the values that reach the listener are read from what the gallery prints; a text typed and ended
// by a click elsewhere; under a reparenting window manager (twm), after it framed and zoomed the
// window, the window keeps its one size and a slider tap and a popup land where the pointer is.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "HostProcess.h"
#include "TestEnv.h"
#include "TwmManager.h"
#include "XvfbDisplay.h"

namespace {

constexpr int kGalleryX = 40, kGalleryY = 30;  // where gui_gallery puts its window
constexpr const char* kGalleryTitle = "Tavelo control gallery";

// The value printed last for a control ("gallery: <name> = <value>"); NAN when none was.
double lastValue(const std::string& output, const std::string& name) {
    std::string key = "gallery: " + name + " = ";
    size_t at = output.rfind(key);
    return at == std::string::npos ? NAN : std::atof(output.c_str() + at + key.size());
}

// A drag through the points (editor coordinates), the button held, a pause at each so that the
// control's loop sees it.
void dragThrough(const std::vector<ws::Point>& points) {
    ws::stage::x11FakeMotion({kGalleryX + points[0].x, kGalleryY + points[0].y});
    usleep(60000);
    ws::stage::x11FakeButton(1, true);
    usleep(100000);
    for (const ws::Point& p : points) {
        ws::stage::x11FakeMotion({kGalleryX + p.x, kGalleryY + p.y});
        usleep(40000);
    }
    usleep(100000);
    ws::stage::x11FakeButton(1, false);
    usleep(150000);
}

void typeKeys(const std::vector<uint32_t>& keysyms) {
    for (uint32_t sym : keysyms) {
        ws::stage::x11FakeKey(sym, true);
        ws::stage::x11FakeKey(sym, false);
        usleep(30000);
    }
}

TEST(GalleryWindow, DragsAndTypingThroughXTestReachTheListener) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    XvfbDisplay server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const std::string shot = std::string(GUI_SHOT_DIR) + "/gallery-x11.png";
    Child gallery({GUI_GALLERY_PATH, "--x11", "--shot", shot}, server.display());
    ASSERT_TRUE(gallery.waitFor("gui_gallery: open at 40,30")) << gallery.output();
    ASSERT_TRUE(ws::stage::connectX11(server.display().c_str()));
    usleep(300000);

    // The knob (48 x 48 at 20, 46) from its top, round to its right side: a quarter of the way on from
    // straight up is 5/6 of the range.
    std::vector<ws::Point> arc;
    for (int i = 0; i <= 8; ++i) {
        double a = M_PI / 2 - i * (M_PI / 2) / 8;
        arc.push_back({int(20 + 24 + std::cos(a) * 18), int(46 + 24 - std::sin(a) * 18)});
    }
    dragThrough(arc);
    ASSERT_TRUE(gallery.waitFor("gallery: knob = ")) << gallery.output();
    const double dragged = lastValue(gallery.output(), "knob");
    EXPECT_NEAR(dragged, 5.0 / 6.0, 0.03) << gallery.output();
    ws::stage::x11FakeButton(5, true);  // one notch down over the knob: a wheel step of 0.1
    ws::stage::x11FakeButton(5, false);
    for (int i = 0; i < 40 && lastValue(gallery.output(), "knob") == dragged; ++i)
        gallery.waitFor("(more output)", 50);
    EXPECT_NEAR(lastValue(gallery.output(), "knob"), dragged - 0.1, 1e-3) << gallery.output();

    // A tap without a pause on the film knob's top (48 x 48 at 84, 46) turns it from 0.7 to 0.5.
    ws::stage::x11FakeMotion({kGalleryX + 108, kGalleryY + 56});
    usleep(60000);
    ws::stage::x11FakeButton(1, true);
    ws::stage::x11FakeButton(1, false);
    ASSERT_TRUE(gallery.waitFor("gallery: film knob = ")) << gallery.output();
    EXPECT_NEAR(lastValue(gallery.output(), "film knob"), 0.5, 0.02) << gallery.output();

    // The slider (292 to 452, handle 12 px): pressed on its handle at 0.6, dragged to 0.75.
    dragThrough({{386, 62}, {395, 62}, {408, 62}});
    ASSERT_TRUE(gallery.waitFor("gallery: horizontal slider = ")) << gallery.output();
    EXPECT_NEAR(lastValue(gallery.output(), "horizontal slider"), 0.75, 0.01) << gallery.output();

    // The value edit (-60 to 12 dB): a click opens its field, "-12,5" and Return end it.
    clickAt(kGalleryX + 416, kGalleryY + 175);
    typeKeys({XK_BackSpace, XK_minus, XK_1, XK_2, XK_comma, XK_5, XK_Return});
    ASSERT_TRUE(gallery.waitFor("gallery: value edit = ")) << gallery.output();
    EXPECT_DOUBLE_EQ(lastValue(gallery.output(), "value edit"), -12.5) << gallery.output();

    // The text edit: its whole text is selected when the field opens; a click elsewhere ends editing.
    clickAt(kGalleryX + 336, kGalleryY + 175);
    typeKeys({XK_d, XK_r, XK_u, XK_m, XK_s});
    clickAt(kGalleryX + 300, kGalleryY + 312);
    EXPECT_TRUE(gallery.waitFor("gallery: text edit = \"drums\"")) << gallery.output();

    gallery.send("\n");
    EXPECT_EQ(gallery.wait(), 0) << gallery.output();
    EXPECT_EQ(ws::stage::x11ErrorCount(), 0);
    ws::stage::disconnectX11();
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = loadPng(shot, w, h);
    EXPECT_EQ(w, 520);
    EXPECT_EQ(h, 330);
}

TEST(GalleryWindowManager, AfterTwmFramesAndZoomsTheWindowInputLandsWhereThePointerIs) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    ENCTEST_REQUIRE_TOOL("twm");
    XvfbDisplay server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    TwmManager manager(server.display(), GUI_SHOT_DIR);
    const std::string shot = std::string(GUI_SHOT_DIR) + "/gallery-twm.png";
    std::remove(shot.c_str());
    Child gallery({GUI_GALLERY_PATH, "--x11", "--shot", shot}, server.display());
    ASSERT_TRUE(gallery.waitFor("gui_gallery: open at 40,30")) << gallery.output();
    ASSERT_TRUE(ws::stage::connectX11(server.display().c_str()));
    ws::Rect framed{}, zoomed{};
    ASSERT_TRUE(waitForWindowMove(kGalleryTitle, {kGalleryX, kGalleryY}, &framed))
        << "twm framed no window: " << manager.output();

    ws::stage::x11FakeMotion({framed.left + 200, framed.top + 300});
    usleep(100000);
    ws::stage::x11FakeKey(XK_F9, true);
    ws::stage::x11FakeKey(XK_F9, false);
    ASSERT_TRUE(waitForWindowMove(kGalleryTitle, {framed.left, framed.top}, &zoomed)) << "the zoom moved nothing";
    EXPECT_EQ(zoomed.width(), 520);
    EXPECT_EQ(zoomed.height(), 330) << "the window has one size";
    usleep(300000);

    // The slider (292 to 452, handle 12 px) tapped at its left end.
    clickAt(zoomed.left + 296, zoomed.top + 62);
    ASSERT_TRUE(gallery.waitFor("gallery: horizontal slider = ")) << gallery.output();
    EXPECT_LT(lastValue(gallery.output(), "horizontal slider"), 0.05) << gallery.output();

    // The menu (452, 166 to 506, 184) opens its popup below itself: "Fast" is its second entry.
    clickAt(zoomed.left + 470, zoomed.top + 175);
    clickAt(zoomed.left + 470, zoomed.top + 184 + kBorder + kItemHeight + kItemHeight / 2);
    EXPECT_TRUE(gallery.waitFor("gallery: menu = 1.0000")) << gallery.output();

    gallery.send("\n");
    EXPECT_EQ(gallery.wait(), 0) << gallery.output();
    ws::stage::disconnectX11();
    int w = 0, h = 0;
    loadPng(shot, w, h);
    EXPECT_EQ(w, 520);
    EXPECT_EQ(h, 330);
}

}  // namespace
