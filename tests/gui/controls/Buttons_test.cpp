// Tests of the kick, two-bitmap and roll-over buttons: their drag loops on the scripted mouse, what
// reaches the listener and the host, and the images they show.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "GuiBitmap.h"
#include "KickButton.h"
#include "RollOverButton.h"
#include "TwoBitmapButton.h"

namespace {

// Resources of this program: 1001 the 6 x 4 pattern (pixel (x, y) is (40x, 60y, 100), white at
// (1,1) and (4,2), magenta at (2,2)), 1003 stripes 10 x 8, 1005 red 3 x 2.
constexpr int32_t kPattern = 1001, kStripes = 1003, kRed = 1005;
// Gives the formula only, so it does not hold at the white and magenta pixels named above. The
// tests compare with it at other points, such as (0, 0), (0, 2) and (3, 1).
uint32_t patternAt(int x, int y) {
    return uint32_t(x * 40) << 16 | uint32_t(y * 60) << 8 | 100u;
}
constexpr uint32_t kFace = 0xD4D0C8;  // the system's button face

using Buttons = ControlFixture;

TEST_F(Buttons, AKickButtonIsOnOnlyWhileHeldInsideAndAlwaysEndsAtZero) {
    HeldBitmap strip(kPattern);
    // The state height of 2 splits the 6 x 4 strip into an off image in rows 0 and 1 and an on
    // image in rows 2 and 3.
    auto* kick = add(new KickButton({10, 10, 16, 12}, &recorder, 7, 2, strip, {0, 0}));
    EXPECT_EQ(shownAt(10, 10), patternAt(0, 0)) << "off image at the source offset";
    // Each step is a time in ms, a position and the buttons held: press inside, leave, come back,
    // release. The way back ends on 16,12, the right and bottom edge of the bounds, and still
    // counts as inside, which gives the second 1.
    drag({{0, 12, 11, 0},
          {0, 12, 11, ws::stage::kLeft},
          {120, 40, 40, ws::stage::kLeft},
          {240, 16, 12, ws::stage::kLeft},
          {360, 16, 12, 0}});
    EXPECT_EQ(recorder.changes(), (std::vector<float>{1, 0, 1, 0})) << "out reports the old value, back in 1 again";
    EXPECT_EQ(sent(HostOpcode::BeginEdit), 1u);
    EXPECT_EQ(sent(HostOpcode::EndEdit), 1u);
    // The host is told the control's tag, 7, as the index of the edited parameter.
    EXPECT_EQ(FakeHost::sent(HostOpcode::BeginEdit)[0].index, 7);
    EXPECT_EQ(kick->value(), 0.0f);

    recorder.values.clear();
    click(12, 11, ws::stage::kLeft | ws::stage::kShift);
    EXPECT_EQ(recorder.values, (std::vector<float>{1, 0})) << "with Shift: the inverse at once, then 0, no loop";
    // The count is still the one from the drag above, so the click with Shift opened no edit.
    EXPECT_EQ(sent(HostOpcode::BeginEdit), 1u);

    recorder.values.clear();
    frame->drawViewNow(nullptr);
    tap(12, 11);
    EXPECT_EQ(recorder.values, (std::vector<float>{1, 0})) << "a tap kicks as a held click does";
    EXPECT_EQ(sent(HostOpcode::BeginEdit), 2u) << "inside an edit, not as a modifier click";
    EXPECT_EQ(sent(HostOpcode::EndEdit), 2u);
    kick->setValue(0.5f);
    EXPECT_EQ(shownAt(10, 10), patternAt(0, 2)) << "any value but 0 shows the image a state height lower";
}

// The left button goes up after 100 ms, Shift stays down until 300 ms.
TEST_F(Buttons, ATwoBitmapKickButtonHoldsOnWhileAModifierIsDown) {
    HeldBitmap off(kPattern), on(kRed);
    auto* kick = add(new KickButton({10, 10, 16, 12}, &recorder, 1, 2, off, {0, 0}));
    auto* twoKick = add(new TwoBitmapKickButton({30, 10, 33, 12}, &recorder, 2, off, on, {0, 0}));
    // The script drops the left button at 100 ms but keeps Shift down until 300 ms. The plain kick
    // button stops when the left button is up, and the two-bitmap one waits until nothing is held.
    struct Case {
        GuiControl* control;
        int32_t x;
        uint32_t returnsAfter;
    } cases[] = {{kick, 12, 100}, {twoKick, 31, 300}};
    for (const Case& c : cases) {
        uint32_t start = ws::tickCount();
        drag({{0, c.x, 11, ws::stage::kLeft}, {100, c.x, 11, ws::stage::kShift}, {300, c.x, 11, 0}});
        uint32_t took = ws::tickCount() - start;
        EXPECT_GE(took, c.returnsAfter) << "tag " << c.control->tag();
        // The 20 ms leave room for the loop's steps between two looks at the mouse, and are narrow
        // enough to tell an end at 100 ms from one at 300 ms.
        EXPECT_LT(took, c.returnsAfter + 20) << "tag " << c.control->tag();
        EXPECT_EQ(c.control->value(), 0.0f);
        EXPECT_EQ(recorder.values.back(), 0.0f);
    }
}

TEST_F(Buttons, ATwoBitmapButtonShowsItsOffOrOnBitmapAndFlips) {
    HeldBitmap off(kPattern), on(kRed);
    // The source offset 2,1 is the bitmap pixel shown at the button's corner, so host pixel 11,10,
    // one to the right, shows (3, 1).
    auto* button = add(new TwoBitmapButton({10, 10, 13, 12}, &recorder, 3, off, on, {2, 1}));
    auto* half = add(new TwoBitmapButton({40, 10, 43, 12}, &recorder, 4, off, nullptr, {0, 0}));
    // One reference belongs to the holder and one to each of the two buttons.
    EXPECT_EQ(off.bitmap->refCount(), 3);
    fillHost(kBlueColor);
    EXPECT_EQ(shownAt(11, 10), patternAt(3, 1)) << "the off bitmap from its source offset";
    // This button is off and does have its off bitmap, yet the blue stays: drawing needs both
    // bitmaps, whichever one is due.
    EXPECT_EQ(pixelAt(host, 41, 11), 0x0000FFu) << "without the on bitmap nothing is drawn";
    click(11, 11);
    EXPECT_EQ(button->value(), 1.0f);
    // Read straight from the host after the click with no draw asked for in between, so the click
    // itself must have drawn the new state.
    EXPECT_EQ(pixelAt(host, 11, 10), 0xFF0000u) << "drawn at once with the on bitmap";
    button->setValue(0.5f);
    click(11, 11);
    EXPECT_EQ(recorder.values, (std::vector<float>{1.0f, 1.0f})) << "0.5 truncates to 0: the click switches on";
    half->setValue(1);
    fillHost(kBlueColor);
    EXPECT_EQ(shownAt(41, 11), 0x0000FFu) << "switched on without the on bitmap: still nothing drawn";
}

TEST_F(Buttons, ARollOverButtonReportsOnlyAReleaseInside) {
    HeldBitmap off(kPattern), offOver(kStripes), on(kRed), onOver(kStripes);
    auto* button = add(new RollOverButton({10, 10, 13, 12}, &recorder, 5, off, offOver, on, onOver, kDrawPlain, 255));
    struct Case {
        // x 60 is outside the bounds of 10 to 13 and x 11 inside. Both cases leave the button on
        // the way, so it is the place of the release that decides.
        const char* name;
        int32_t releaseX;
        std::vector<float> reports;
        float value;
        uint32_t shown;
    } cases[] = {
        {"released outside", 60, {}, 0.0f, patternAt(0, 0)},
        {"dragged out and back in", 11, {1.0f}, 1.0f, 0xFF0000},
    };
    for (const Case& c : cases) {
        recorder.values.clear();
        // Each case starts switched off, whatever the one before left behind.
        button->setValue(0);
        drag({{0, 11, 11, ws::stage::kLeft},
              {100, 60, 60, ws::stage::kLeft},
              {200, c.releaseX, 11, ws::stage::kLeft},
              {300, c.releaseX, 11, 0}});
        EXPECT_EQ(recorder.values, c.reports) << c.name;
        EXPECT_EQ(button->value(), c.value) << c.name;
        EXPECT_FALSE(button->isPressed()) << c.name;
        // After the release the plain image is shown and not the stripes, even where the mouse
        // ends over the button.
        EXPECT_EQ(shownAt(10, 10), c.shown) << c.name;
    }
    // Each press is wrapped in one edit, also the one released outside that reports no value, so
    // two cases make two of each.
    EXPECT_EQ(sent(HostOpcode::BeginEdit), 2u);
    EXPECT_EQ(sent(HostOpcode::EndEdit), 2u);
}

// The pattern's white pixel (1,1) over the cleared button face, by draw mode.
TEST_F(Buttons, FourImageControlsDrawPlainlyTransparentlyOrBlended) {
    HeldBitmap off(kPattern), offOver(kStripes), on(kRed), onOver(kStripes);
    auto* button = add(new RollOverButton({10, 10, 16, 14}, &recorder, 5, off, offOver, on, onOver, kDrawPlain, 255));
    // White counts as see-through in transparent mode, so the cleared face shows there. Blending
    // gives the white pixel at alpha 255 and the face at alpha 0. A mode outside the known ones
    // leaves just the cleared face.
    struct Case {
        BitmapDrawMode mode;
        uint8_t alpha;
        uint32_t atWhite;
    } cases[] = {{kDrawPlain, 255, 0xFFFFFF},
                 {kDrawTransparent, 255, kFace},
                 {kDrawBlended, 255, 0xFFFFFF},
                 {kDrawBlended, 0, kFace},
                 {BitmapDrawMode(7), 255, kFace}};
    for (const Case& c : cases) {
        button->setDrawMode(c.mode);
        button->setAlpha(c.alpha);
        EXPECT_TRUE(button->needsRedraw());
        EXPECT_EQ(shownAt(11, 11), c.atWhite) << "mode " << c.mode << " alpha " << int(c.alpha);
    }
    button->setDrawMode(kDrawPlain);
    button->setMouseOver(true);
    EXPECT_NE(shownAt(10, 10), patternAt(0, 0)) << "under the mouse: the other off image";
    // The image missing here is the off image for the mouse over the button, which is not even due
    // now. The control still draws nothing, not even the button face, because it wants its four
    // images together.
    auto* incomplete =
        add(new RollOverButton({40, 10, 46, 14}, &recorder, 6, off, nullptr, on, onOver, kDrawPlain, 255));
    fillHost(kBlueColor);
    EXPECT_EQ(shownAt(41, 11), 0x0000FFu) << "a missing image: nothing drawn";
    incomplete->setAcceptsMouse(false);
    click(41, 11);
    EXPECT_TRUE(recorder.values.empty());
}

}  // namespace
