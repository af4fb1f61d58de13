// The demo editor in a real X11 window under Xvfb: it shows the pixels the headless backend draws,
// and a click made through XTest reaches the view's mouse handler.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DemoEditor.h"
#include "GuiFrame.h"
#include "TestEnv.h"
#include "WindowSystem.h"
#include "XvfbDisplay.h"

namespace {

// Holds one picture as rows laid end to end without padding. The headless pixels, the X11
// screenshot and the backing store all go into this form, so they can be compared coordinate by
// coordinate.
struct Image {
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    // The row is widened to size_t before the multiplication. In an image 100 wide, (2, 1) is
    // element 102. Nothing checks the bounds, so callers must keep x and y inside the image.
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Pumps X events and messages until done() holds or 5 s have passed.
bool pumpUntil(const std::function<bool()>& done) {
    // Ticks are unsigned, so the difference below stays right even if the counter wraps during the
    // wait.
    uint32_t start = ws::tickCount();
    while (!done()) {
        if (ws::tickCount() - start > 5000)
            return false;
        ws::stage::pumpX11(20);
        ws::processMessages();
    }
    return true;
}

// Counts differing pixels in a half-open area: right and bottom are left out, so {24, 56, 216,
// 104} covers 192 x 48 = 9216 pixels. Both images must contain the area.
size_t mismatches(const Image& a, const Image& b, const GuiRect& area) {
    size_t n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            n += a.at(x, y) != b.at(x, y);
    return n;
}

std::string shot(const char* name) {
    return std::string(GUI_SHOT_DIR) + "/" + name;
}

Image headlessReference() {
    DemoEffect effect;
    ws::Window host = ws::createHostWindow("reference", {0, 0, DemoEditor::kWidth, DemoEditor::kHeight});
    effect.editor->open(host);
    // Messages are processed before the pixels are read, so that painting still pending after the
    // open can take place.
    ws::processMessages();
    Image image;
    image.pixels = ws::stage::pixels(effect.editor->frame()->window(), &image.width, &image.height);
    ws::stage::writePng(shot("headless.png").c_str(), image.pixels, image.width, image.height);
    // The pixels were copied out above, while the frame still had its window. The editor closes
    // before its host window goes.
    effect.editor->close();
    ws::destroyWindow(host);
    return image;
}

TEST(DemoWindow, ShowsTheHeadlessPixelsAndTakesAnXTestClick) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    XvfbDisplay server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    ws::stage::reset();
    // The reference is taken before the X connection exists, so both drawings come from one
    // process but from different backends.
    Image reference = headlessReference();
    ASSERT_EQ(reference.width, DemoEditor::kWidth);

    ASSERT_TRUE(ws::stage::connectX11(server.display().c_str()));
    {
        // The block ends the effect's life before the second scenario starts and before the X
        // errors are counted.
        DemoEffect effect;
        // An origin away from 0,0 makes screen and window coordinates differ, so the click below
        // has to add it.
        const ws::Point origin{40, 30};
        ws::Window host = ws::createHostWindow(
            "demo", {origin.x, origin.y, origin.x + DemoEditor::kWidth, origin.y + DemoEditor::kHeight},
            ws::Backend::X11);
        ASSERT_EQ(effect.editor->open(host), 1);
        GuiFrame* frame = effect.editor->frame();
        ASSERT_TRUE(pumpUntil([&] { return !frame->neverPainted(); })) << "no paint came";
        Image shown;
        shown.pixels = ws::stage::x11Screenshot(host, &shown.width, &shown.height);
        ws::stage::writePng(shot("x11-before-click.png").c_str(), shown.pixels, shown.width, shown.height);
        // The sizes are asserted first because mismatches() would otherwise read past the smaller
        // image.
        ASSERT_EQ(shown.width, reference.width);
        ASSERT_EQ(shown.height, reference.height);
        const GuiRect whole{0, 0, shown.width, shown.height};
        // Both areas also lie inside the whole window; checking them separately shows which part
        // of the drawing went wrong.
        const GuiRect knobs{24, 56, 216, 104}, panel{0, 130, 320, 160};
        EXPECT_EQ(mismatches(shown, reference, knobs), 0u) << "bitmap area of the knobs";
        EXPECT_EQ(mismatches(shown, reference, panel), 0u) << "bitmap area of the panel";
        EXPECT_EQ(mismatches(shown, reference, whole), 0u) << "the whole window";

        const GuiRect& toggle = DemoEditor::kToggleRect;
        ws::Point center{origin.x + (toggle.left + toggle.right) / 2, origin.y + (toggle.top + toggle.bottom) / 2};
        // An XTest button event acts where the pointer is, so the motion has to come first.
        ASSERT_TRUE(ws::stage::x11FakeMotion(center));
        ASSERT_TRUE(ws::stage::x11FakeButton(1, true));
        ASSERT_TRUE(ws::stage::x11FakeButton(1, false));
        EXPECT_TRUE(pumpUntil([&] { return effect.editor->toggleClicks() > 0; })) << "the click never arrived";
        // The wait ends at the first click; this also requires that press and release together
        // counted once.
        EXPECT_EQ(effect.editor->toggleClicks(), 1);
        EXPECT_TRUE(effect.editor->toggleOn());
        // The click only changes state here; idle() is called on each round until no view still
        // needs a redraw, so the screenshot shows the finished result.
        ASSERT_TRUE(pumpUntil([&] {
            effect.editor->idle();
            return !frame->anyNeedsRedraw();
        }));
        Image after;
        after.pixels = ws::stage::x11Screenshot(host, &after.width, &after.height);
        ws::stage::writePng(shot("x11-after-click.png").c_str(), after.pixels, after.width, after.height);
        Image store;
        store.pixels = ws::stage::pixels(host, &store.width, &store.height);
        EXPECT_EQ(mismatches(after, store, whole), 0u) << "the window shows the backing store";
        EXPECT_GT(mismatches(after, reference, {toggle.left, toggle.top, toggle.right, toggle.bottom}), 0u)
            << "the light is on";
        EXPECT_EQ(mismatches(after, reference, knobs), 0u);
        effect.editor->close();
        ws::destroyWindow(host);
    }
    {
        // A host may destroy its window before it closes the editor: the frame's window is gone with it.
        DemoEffect effect;
        ws::Window host =
            ws::createHostWindow("demo", {0, 0, DemoEditor::kWidth, DemoEditor::kHeight}, ws::Backend::X11);
        ASSERT_EQ(effect.editor->open(host), 1);
        ASSERT_TRUE(pumpUntil([&] { return !effect.editor->frame()->neverPainted(); }));
        // The reverse of the order above. The editor still hands out its frame afterwards, with
        // drawing disabled, and idle() and close() must cope with that.
        ws::destroyWindow(host);
        EXPECT_FALSE(effect.editor->frame()->isDrawingEnabled());
        effect.editor->idle();
        effect.editor->close();
        // X reports errors asynchronously, so events are pumped once more before the error count
        // is read.
        ws::stage::pumpX11(50);
    }
    EXPECT_EQ(ws::stage::x11ErrorCount(), 0);
    ws::stage::disconnectX11();
}

}  // namespace
