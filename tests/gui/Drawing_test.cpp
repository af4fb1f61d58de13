// Tests of the drawing context: fonts, text, outlines and fills, lines, offsets, buttons, offscreen.
#include <gtest/gtest.h>

#include "GuiFixture.h"
#include "GuiFrame.h"
#include "OffscreenPaintContext.h"
#include "PaintContext.h"

namespace {

class Drawing : public GuiFixture {
protected:
    // Runs the drawing on a context of the host window's device context, white first.
    template <class F>
    void paint(F&& draw) {
        paintHost(kWhiteColor, draw);
    }
    // The log keeps growing over several paints, so the newest entry is the one wanted. An empty
    // log gives a default entry, and a test then fails on its comparisons instead of reading past
    // the log.
    static ws::stage::TextDraw lastText() {
        auto log = ws::stage::textLog();
        return log.empty() ? ws::stage::TextDraw{} : log.back();
    }
};

// A size of 0 takes the size that belongs to the id, and any other size replaces it: id 3 is 12
// high, but 20 when 20 is asked for. Style adds to the font, as with style 2, which makes id 7
// italic.
TEST_F(Drawing, FontIdsPickFaceSizeWeightAndFamily) {
    struct Case {
        int32_t id, size, style;
        const char* face;
        int32_t height, weight;
        uint8_t family;
        bool italic, underline;
    };
    const Case cases[] = {
        {0, 0, 0, "Arial", -12, 700, 0x22, false, false},  // id 0 is always bold
        {1, 0, 0, "Arial", -18, 400, 0x22, false, false},
        {2, 0, 0, "Arial", -14, 400, 0x22, false, false},
        {3, 0, 0, "Arial", -12, 400, 0x22, false, false},
        {4, 0, 0, "Arial", -11, 400, 0x22, false, false},
        {5, 0, 0, "Arial", -10, 400, 0x22, false, false},
        {6, 0, 0, "Arial", -9, 400, 0x22, false, false},
        {7, 0, 0, "Symbol", -13, 400, 0x50, false, false},
        {9, 0, 0, "Arial", -12, 700, 0x22, false, false},  // unknown ids are id 0
        {-1, 0, 0, "Arial", -12, 700, 0x22, false, false},
        {3, 20, 1 | 2 | 4, "Arial", -20, 700, 0x22, true, true},
        {7, 8, 2, "Symbol", -8, 400, 0x50, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "font id " << c.id << " size " << c.size << " style " << c.style);
        paint([&](PaintContext& context) {
            context.setFont(c.id, c.size, c.style);
            EXPECT_EQ(context.fontId(), c.id < 0 || c.id > 7 ? 0 : c.id);
            // The size is reported as a positive number, while the font made from it has the same
            // number as a negative height.
            EXPECT_EQ(context.fontSize(), -c.height);
            context.drawText("x", {0, 0, 50, 20}, false, kAlignCenter);
        });
        ws::FontDesc font = lastText().font;
        EXPECT_EQ(font.face, c.face);
        EXPECT_EQ(font.height, c.height);
        EXPECT_EQ(font.weight, c.weight);
        EXPECT_EQ(font.pitchFamily, c.family);
        EXPECT_EQ(font.italic, c.italic);
        EXPECT_EQ(font.underline, c.underline);
        EXPECT_EQ(font.outPrecision, 1);
        EXPECT_EQ(font.clipPrecision, 2);
    }
}

// The offset (5, 2) moves the rectangle from 5, 3, 60 to left 10, top 5, right 65. Left-aligned
// text starts one pixel further in, at 11, and the right edge stays. An alignment that is not
// known, 5 here, is treated as left.
TEST_F(Drawing, TextAlignmentOffsetColourAndBackground) {
    struct Case {
        TextAlign align;
        bool opaque;
        int32_t left;  // the rectangle's left edge as drawn
        uint32_t horizontal;
    };
    const Case cases[] = {
        {kAlignLeft, false, 11, ws::kTextLeft},
        {kAlignCenter, true, 10, ws::kTextCenter},
        {kAlignRight, false, 10, ws::kTextRight},
        {static_cast<TextAlign>(5), false, 11, ws::kTextLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "align " << c.align);
        paint([&](PaintContext& context) {
            context.setOffset(5, 2);
            context.setFontColor(kRedColor);
            context.setFont(2, 0, 0);
            context.drawText("Data Rate", {5, 3, 60, 18}, c.opaque, c.align);
            // Must hold after the opaque row too: drawText switches the mode for its own text
            // only.
            EXPECT_EQ(ws::backgroundMode(context.dc()), ws::kBackgroundTransparent) << "back to transparent";
        });
        ws::stage::TextDraw text = lastText();
        EXPECT_EQ(text.text, "Data Rate");
        EXPECT_EQ(text.rect.left, c.left);
        EXPECT_EQ(text.rect.top, 5);
        EXPECT_EQ(text.rect.right, 65);
        EXPECT_EQ(text.color, ws::rgb(255, 0, 0));
        EXPECT_EQ(text.opaque, c.opaque);
        EXPECT_EQ(text.format & 3, c.horizontal);
        EXPECT_TRUE(text.format & ws::kTextSingleLine);
        EXPECT_TRUE(text.format & ws::kTextVCenter);
    }
}

// The mode is set to opaque first because a normal draw ends by making it transparent. That it is
// still opaque shows that null text returns before the mode is touched.
TEST_F(Drawing, NullTextDrawsNothingAndLeavesTheBackgroundMode) {
    paint([&](PaintContext& context) {
        size_t before = ws::stage::textLog().size();
        ws::setBackgroundMode(context.dc(), ws::kBackgroundOpaque);
        context.drawText(nullptr, {0, 0, 10, 10}, true, kAlignLeft);
        EXPECT_EQ(ws::stage::textLog().size(), before);
        EXPECT_EQ(ws::backgroundMode(context.dc()), ws::kBackgroundOpaque);
    });
}

// The frame covers its right and bottom edges, x = 20 and y = 16. The fill covers only x 11 to 19
// and y 11 to 15. It is drawn second, so any overlap would turn the red edge blue. The loops go
// one pixel further out to catch drawing outside.
TEST_F(Drawing, OutlineAndFillOfOneRectangleTouchDisjointPixels) {
    paint([&](PaintContext& context) {
        context.setFrameColor(kRedColor);
        context.drawFrameRect({10, 10, 20, 16});
        context.setFillColor(kBlueColor);
        context.fillRect({10, 10, 20, 16});
    });
    for (int y = 9; y <= 17; ++y) {
        for (int x = 9; x <= 21; ++x) {
            bool edge = (x == 10 || x == 20) && y >= 10 && y <= 16 ? true : (y == 10 || y == 16) && x >= 10 && x <= 20;
            bool inside = x > 10 && x < 20 && y > 10 && y < 16;
            uint32_t expected = edge ? 0xFF0000u : inside ? 0x0000FFu : 0xFFFFFFu;
            ASSERT_EQ(pixelAt(host, x, y), expected) << "at " << x << "," << y;
        }
    }
}

// The end point of a line is not drawn: (0, 0) to (3, 0) with the offset covers x 30 to 32, and 33
// stays white. The polyline has 40 points, and point 38 lands on (68, 30), which shows that points
// late in the list are drawn too. The fill from (30, 40) to (32, 42) reaches only the one inner
// pixel, (31, 41).
TEST_F(Drawing, OffsetMovesLinesPolylinesAndFills) {
    paint([&](PaintContext& context) {
        context.setOffset(30, 20);
        context.setFrameColor(kGreenColor);
        context.moveTo({0, 0});
        context.lineTo({3, 0});
        std::vector<GuiPoint> zigzag;
        for (int i = 0; i < 40; ++i)
            zigzag.push_back({i, 10 + (i % 2)});  // more than the fixed buffer holds
        context.drawPolyline(zigzag.data(), int32_t(zigzag.size()));
        context.setFillColor(kBlueColor);
        context.fillRect({0, 20, 2, 22});
    });
    EXPECT_EQ(pixelAt(host, 30, 20), 0x00FF00u);
    EXPECT_EQ(pixelAt(host, 32, 20), 0x00FF00u);
    EXPECT_EQ(pixelAt(host, 33, 20), 0xFFFFFFu);
    EXPECT_EQ(pixelAt(host, 30, 30), 0x00FF00u);
    EXPECT_EQ(pixelAt(host, 68, 30), 0x00FF00u);
    EXPECT_EQ(pixelAt(host, 31, 41), 0x0000FFu);
    EXPECT_EQ(pixelAt(host, 30, 40), 0xFFFFFFu);
}

// The pattern starts with a drawn pixel at the line's first point, so even x values are black and
// odd ones keep the white ground.
TEST_F(Drawing, DottedLinesSkipEveryOtherPixel) {
    paint([&](PaintContext& context) {
        context.setFrameColor(kBlackColor);
        context.setLineStyle(kLineDotted);
        context.moveTo({0, 5});
        context.lineTo({6, 5});
        EXPECT_EQ(context.lineStyle(), kLineDotted);
    });
    EXPECT_EQ(pixelAt(host, 0, 5), 0u);
    EXPECT_EQ(pixelAt(host, 1, 5), 0xFFFFFFu);
    EXPECT_EQ(pixelAt(host, 2, 5), 0u);
}

// The inner block ends the context while its device context is still held; releasing the device
// context first would leave the context with a dead handle.
TEST_F(Drawing, DefaultsOfANewContext) {
    ws::DC dc = ws::getDC(host);
    {
        PaintContext context(nullptr, dc, host);
        EXPECT_EQ(context.fontColor(), kWhiteColor);
        EXPECT_EQ(context.frameColor(), kWhiteColor);
        EXPECT_EQ(context.fillColor(), kBlackColor);
        EXPECT_EQ(context.lineWidth(), 1);
        EXPECT_EQ(context.clipRect(), (GuiRect{0, 0, 1000, 1000}));
        EXPECT_EQ(ws::backgroundMode(dc), ws::kBackgroundTransparent);
    }
    ws::releaseDC(host, dc);
    // With no device context, fills and font changes must do nothing. The total of 0 also shows
    // that the first context left no drawing objects behind.
    PaintContext detached(nullptr, nullptr, nullptr);
    detached.fillRect({0, 0, 10, 10});  // no device context: nothing drawn, nothing made
    detached.setFont(1, 0, 0);
    EXPECT_EQ(ws::stage::objectCounts().total(), 0);
}

// Swapping exchanges left and right, so a physical left press reads as the right button. The
// middle button and the keys are tried without swapping only.
TEST_F(Drawing, MouseButtonsHonourSwappedButtonsAndLocationIsWindowRelative) {
    struct Case {
        bool swapped;
        uint32_t physical;
        int32_t expected;
    };
    const Case cases[] = {
        {false, ws::stage::kLeft, kLeftButton},
        {true, ws::stage::kLeft, kRightButton},
        {true, ws::stage::kRight, kLeftButton},
        {false, ws::stage::kMiddle | ws::stage::kShift, kMiddleButton | kShiftKey},
        {false, ws::stage::kControl | ws::stage::kAlt, kControlKey | kAltKey},
    };
    for (const Case& c : cases) {
        PaintContext::setSwappedButtons(c.swapped);
        ws::stage::setInput({205, 107}, c.physical);
        EXPECT_EQ(PaintContext::mouseButtons(), c.expected);
    }
    // The setting belongs to the class and would carry over into later tests, so it is put back.
    // The pointer is still at (205, 107) from the loop, and the answer (5, 7) means that the host
    // window starts at (200, 100).
    PaintContext::setSwappedButtons(false);
    PaintContext context(nullptr, nullptr, host);
    GuiPoint where;
    context.mouseLocation(where);
    EXPECT_EQ(where, (GuiPoint{5, 7}));
}

// A negative width is accepted and gives a clip rectangle with its edges in order, from -10 to 0.
TEST_F(Drawing, OffscreenContextsClearTheirBitmapAndCopyToTheTarget) {
    {
        OffscreenPaintContext negative(nullptr, -10, 5, kBlackColor);
        EXPECT_EQ(negative.clipRect(), (GuiRect{-10, 0, 0, 5}));
    }
    paint([&](PaintContext& target) {
        OffscreenPaintContext offscreen(nullptr, 8, 6, kYellowColor);
        EXPECT_EQ(offscreen.clipRect(), (GuiRect{0, 0, 8, 6}));
        offscreen.setFillColor(kRedColor);
        // Fills the single pixel (4, 4), as a fill leaves out its border. The first copy puts it
        // at (14, 14). The second starts reading at (4, 4), so red lands on (30, 10) and the
        // yellow of (5, 5) on (31, 11).
        offscreen.fillRect({3, 3, 5, 5});
        // Set on the target only, so it moves where the copies land and not what they read from
        // the offscreen bitmap.
        target.setOffset(10, 10);
        offscreen.copyTo(target, {0, 0, 8, 6}, {0, 0});
        offscreen.copyTo(target, {20, 0, 22, 2}, {4, 4});
    });
    EXPECT_EQ(pixelAt(host, 10, 10), 0xFFFF00u);
    EXPECT_EQ(pixelAt(host, 17, 15), 0xFFFF00u) << "the clear colour reaches the last pixel";
    EXPECT_EQ(pixelAt(host, 14, 14), 0xFF0000u);
    EXPECT_EQ(pixelAt(host, 18, 10), 0xFFFFFFu);
    EXPECT_EQ(pixelAt(host, 30, 10), 0xFF0000u);
    EXPECT_EQ(pixelAt(host, 31, 11), 0xFFFF00u);
}

}  // namespace
