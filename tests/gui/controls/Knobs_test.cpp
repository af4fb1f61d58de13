// Tests of knobs and sliders: knob geometry and its dead zone, circular and linear drags on the
// scripted mouse, keys and the wheel, the logarithmic and film-strip knobs, slider drawing and drags.
#include <gtest/gtest.h>

#include <cmath>

#include "ControlFixture.h"
#include "GuiBitmap.h"
#include "Knob.h"
#include "LogKnob.h"
#include "Slider.h"

namespace {

// Puts a control on the fixture's frame, plays mouse, key or wheel input at it through the
// window-system stage, then checks the value, the drawn pixels and what reached the recorder and
// the host. Drags and clicks take frame coordinates, while the wheel takes screen coordinates,
// which add the window's place at 200, 100. A control's own points count from its corner, so a
// knob at 10, 10 is hit at its point plus 10. Calls to setValue are not reported, so what the
// recorder holds comes from the input.
constexpr int32_t kPattern = 1001, kRed = 1005;

class Knobs : public ControlFixture {
protected:
    void TearDown() override {
        // A test may leave linear mode set, so the mode goes back to 0 before the base fixture's
        // teardown runs.
        editor->setKnobDragMode(0);
        ControlFixture::TearDown();
    }
    // A default knob of 40 x 40 at 10, 10 without bitmaps.
    Knob* addKnob() { return add(new Knob({10, 10, 50, 50}, &recorder, 4, nullptr, nullptr, {0, 0})); }
    // Presses at the knob's point for start, moves by (dx, dy) in steps, lets go.
    void dragBy(int32_t x, int32_t y, int32_t dx, int32_t dy, uint32_t buttons = ws::stage::kLeft) {
        // The halfway step makes the drag arrive as two movements. The last step repeats the end
        // point without buttons, so letting go adds no travel.
        drag({{0, x, y, buttons},
              {100, x + dx / 2, y + dy / 2, buttons},
              {200, x + dx, y + dy, buttons},
              {300, x + dx, y + dy, 0}});
    }
};

TEST_F(Knobs, ADefaultKnobMapsValuesToAnglesAndPointsBack) {
    Knob* knob = addKnob();
    // Points are local to the 40 x 40 knob, whose centre is 20, 20. The handle circles at radius
    // 17: straight up is 20, 3, and the two ends lie 45 degrees off straight down, 17 x 0.707 = 12
    // px each way, hence 8, 32 and 32, 32.
    struct Case {
        float value;
        GuiPoint point;
    } cases[] = {{0.0f, {8, 32}}, {0.5f, {20, 3}}, {1.0f, {32, 32}}};
    for (const Case& c : cases) {
        knob->setValue(c.value);
        GuiPoint p;
        knob->valueToPoint(p);
        EXPECT_EQ(p, c.point) << c.value;
        // Whole pixels round the angle, so the way back is held to 0.02 and not to equality.
        EXPECT_NEAR(knob->pointToValue(c.point), c.value, 0.02) << c.value;
    }
    // The quarter below the two ends belongs to no value. A point there takes the nearer end, so 5
    // px to the right of the middle gives 1 and 5 px to the left gives 0. The exact middle goes to
    // 0 with the default range.
    struct Dead {
        GuiPoint point;
        float value;
    } dead[] = {{{20, 35}, 0.0f}, {{25, 38}, 1.0f}, {{15, 38}, 0.0f}};
    for (const Dead& d : dead)
        EXPECT_EQ(knob->pointToValue(d.point), d.value) << d.point.x << "," << d.point.y << " in the dead zone";
    // A range of 1.5 pi from -pi/4 turns the travel round: it starts at the lower right and the
    // value grows towards the lower left. The dead zone stays where it was, so the same middle
    // point shows how the tie depends on the range's sign.
    knob->setRangeAngle(4.71239f);
    knob->setStartAngle(-0.785398f);
    EXPECT_EQ(knob->pointToValue({20, 35}), 1.0f) << "the middle of the dead zone: maximum for a positive range";
    // A range of 0 would leave no span to turn an angle into a value, so the last range is kept.
    knob->setRangeAngle(0);
    EXPECT_EQ(knob->rangeAngle(), 4.71239f) << "a range of 0 is refused";
    Knob flat({0, 0, 40, 40}, nullptr, 0, nullptr, nullptr, {0, 0});
    // With minimum and maximum both 0 the value is no fraction of anything, and the handle falls
    // back to the point of value 0. This knob is in no frame and has no listener, as the geometry
    // needs neither.
    flat.setMax(0);
    flat.setValue(0);
    GuiPoint p;
    flat.valueToPoint(p);
    EXPECT_EQ(p, (GuiPoint{8, 32})) << "equal ends of the value range put the handle at the start";
}

TEST_F(Knobs, ACircularDragDoesNotJumpAcrossTheDeadZone) {
    Knob* knob = addKnob();
    knob->setValue(0.9f);
    GuiPoint from, end;
    knob->valueToPoint(from);
    knob->setValue(1.0f);
    knob->valueToPoint(end);
    knob->setValue(0.9f);
    auto at = [](const GuiPoint& p) { return GuiPoint{10 + p.x, 10 + p.y}; };
    // Finds the frame point of a value by setting it and asking for the handle. The old value is
    // put back so that the drag still starts from 0.9.
    auto point = [&](float v) {
        GuiPoint p;
        float old = knob->value();
        knob->setValue(v);
        knob->valueToPoint(p);
        knob->setValue(old);
        return at(p);
    };
    GuiPoint low = point(0.2f), back = point(0.6f);
    uint32_t L = ws::stage::kLeft;
    // Goes from 0.9 to the end at 1, then to local 15, 38, which pointToValue alone would read as
    // 0, and on to the point of 0.2. The drag has to hold near the maximum through both and follow
    // the mouse again at 0.6.
    drag({{0, at(from).x, at(from).y, L},
          {100, at(end).x, at(end).y, L},
          {200, 10 + 15, 10 + 38, L},
          {300, low.x, low.y, L},
          {400, back.x, back.y, L},
          {500, back.x, back.y, 0}});
    std::vector<float> changes = recorder.changes();
    // Without changes the loop below would pass with nothing checked, and back() would have no
    // element.
    ASSERT_GE(changes.size(), 2u);
    for (float v : changes)
        EXPECT_GT(v, 0.55f) << "the minimum side never showed";
    EXPECT_NEAR(changes.back(), 0.6f, 0.03f);
    EXPECT_EQ(frame->focusView(), knob) << "the knob keeps the keys after a drag";
    EXPECT_EQ(sent(HostOpcode::BeginEdit), 1u);
    EXPECT_EQ(sent(HostOpcode::EndEdit), 1u);
}

// Each drag starts at value 0; right and up raise the value.
TEST_F(Knobs, LinearDragsCover200PixelsOr300WithShift) {
    Knob* knob = addKnob();
    uint32_t L = ws::stage::kLeft;
    // Linear travel is distance over 200 px, or over 300 with Shift: 100 / 200 = 0.5 and 150 / 300
    // = 0.5. Alt swaps the mode for the drag. In the circular case the press at local 20, 35 is in
    // the dead zone at 0, and the points to its right stand for nearly 0.9, a jump the knob
    // refuses, so 0 remains where a linear drag would give 0.5.
    struct Case {
        const char* name;
        int32_t mode;
        uint32_t buttons;
        int32_t dx, dy;
        float value;
    } cases[] = {
        {"mode 2: 100 px right", 2, L, 100, 0, 0.5f},
        {"mode 2: 50 px up", 2, L, 0, -50, 0.25f},
        {"mode 2: 300 px, clamped", 2, L, 300, 0, 1.0f},
        {"mode 0 with Alt", 0, L | ws::stage::kAlt, 100, 0, 0.5f},
        {"Shift: 150 of 300 px", 2, L | ws::stage::kShift, 150, 0, 0.5f},
        {"mode 2 with Alt: circular", 2, L | ws::stage::kAlt, 100, 0, 0.0f},
    };
    for (const Case& c : cases) {
        editor->setKnobDragMode(c.mode);
        knob->setValue(0);
        dragBy(30, 45, c.dx, c.dy, c.buttons);
        EXPECT_NEAR(knob->value(), c.value, 1e-4) << c.name;
    }
    editor->setKnobDragMode(2);
    knob->setValue(0);
    uint32_t LS = L | ws::stage::kShift;
    // The move to 80 gives 50 px at the 200 rate. Shift goes down without movement, and the next
    // pixel, to 81, still counts at the old rate: 51 / 200 = 0.255. The remaining 74 px count 74 /
    // 300 = 0.247, about 0.502 in total.
    drag({{0, 30, 45, L},
          {100, 80, 45, L},
          {200, 80, 45, LS},
          {300, 81, 45, LS},
          {400, 155, 45, LS},
          {500, 155, 45, 0}});
    EXPECT_NEAR(knob->value(), 51.0f / 200.0f + 74.0f / 300.0f, 1e-4)
        << "Shift mid-drag changes the rate from the next movement on, the value does not jump";
}

TEST_F(Knobs, ControlClickKeysAndTheWheelStepTheValue) {
    Knob* knob = addKnob();
    knob->setValue(0.2f);
    click(30, 30, ws::stage::kLeft | ws::stage::kControl);
    EXPECT_EQ(knob->value(), 0.5f) << "Control: the default value";
    EXPECT_EQ(recorder.values.size(), 1u);
    EXPECT_EQ(sent(HostOpcode::BeginEdit), 0u) << "no drag";
    // Codes 12 and 13 raise the value and 11 and 14 lower it, by 0.1, or by 0.01 with modifier 1.
    // The rows build on one another from 0.5. Code 65 is not used by the knob, so the answer is -1
    // and the value stays.
    struct Key {
        uint8_t virtualKey, modifiers;
        int32_t answer;
        float value;
    } keys[] = {{12, 0, 1, 0.6f}, {13, 1, 1, 0.61f}, {11, 0, 1, 0.51f}, {14, 1, 1, 0.5f}, {65, 0, -1, 0.5f}};
    for (const Key& k : keys) {
        EXPECT_EQ(frame->keyDown({0, k.virtualKey, k.modifiers}), k.answer) << int(k.virtualKey);
        EXPECT_NEAR(knob->value(), k.value, 1e-5) << int(k.virtualKey);
    }
    // Screen coordinates: the window's 200, 100 plus frame point 30, 30. A turn of 2 adds 0.2,
    // from 0.5 to 0.7.
    ws::stage::setInput({200 + 30, 100 + 30}, 0);
    EXPECT_TRUE(ws::stage::wheel({200 + 30, 100 + 30}, 2.0f)) << "the wheel through the window system";
    EXPECT_NEAR(knob->value(), 0.7f, 1e-5);
    // The wheel call carries no modifiers, so Shift has to be down in the stage's input before the
    // turn.
    ws::stage::setInput({200 + 30, 100 + 30}, ws::stage::kShift);
    ws::stage::wheel({200 + 30, 100 + 30}, -1.0f);
    EXPECT_NEAR(knob->value(), 0.69f, 1e-5) << "a tenth with Shift";
    knob->setValue(1.0f);
    size_t reports = recorder.values.size();
    frame->keyDown({0, 12, 0});
    EXPECT_EQ(recorder.values.size(), reports) << "clamped at the maximum: no change, no report";
    knob->setAcceptsMouse(false);
    EXPECT_FALSE(knob->wheel(nullptr, {0, 0}, 1.0f));
}

// The press being handled counts, also when the button is up again before the handler runs.
TEST_F(Knobs, ATapTurnsTheKnobToItsPointAndWithControlResetsIt) {
    Knob* knob = addKnob();
    knob->setValue(0.2f);
    // Frame 30, 13 is local 20, 3, straight up.
    tap(30, 13);
    EXPECT_NEAR(knob->value(), 0.5f, 0.02) << "circular: the value of the tapped angle";
    EXPECT_EQ(recorder.changes().size(), 1u);
    knob->setValue(0.2f);
    // Local 8, 32 is the start of the travel and stands for 0, so 0.5 can come only from the
    // default.
    tap(18, 42, ws::stage::kControl);
    EXPECT_EQ(knob->value(), 0.5f) << "Control: the default value, not the tapped angle";
    // The value is still 0.5 from the reset and the tapped point stands for 0, so a circular
    // reading would show at once.
    editor->setKnobDragMode(2);
    tap(18, 42);
    EXPECT_EQ(knob->value(), 0.5f) << "linear: a tap does not move it";
}

TEST_F(Knobs, ALogKnobKeepsTravelPositionsLogarithmicInItsValue) {
    auto* knob = add(new LogKnob({10, 10, 50, 50}, &recorder, 1, nullptr, nullptr, {0, 0}, 10.0f));
    // With base 10 the travel position of v is log10(1 + 9v): 0.5 gives log10(5.5) = 0.7404. The
    // way back is (10^p - 1) / 9: 0.5 gives 2.1623 / 9 = 0.2403. Both keep 0 and 1 in place.
    EXPECT_NEAR(knob->toInternal(0.5f), 0.7404f, 1e-3);
    EXPECT_NEAR(knob->toExternal(0.5f), 0.2403f, 1e-3);
    EXPECT_NEAR(knob->toInternal(0.0f), 0.0f, 1e-6);
    EXPECT_NEAR(knob->toInternal(1.0f), 1.0f, 1e-6);
    knob->setValue(0.5f);
    EXPECT_NEAR(knob->value(), 0.5f, 1e-5);
    editor->setKnobDragMode(2);
    knob->setValue(0);
    // 100 of 200 px moves the travel to 0.5, and value() gives toExternal(0.5). The handle follows
    // the travel and not the value, so it points straight up at 0.2403.
    dragBy(30, 45, 100, 0);
    EXPECT_NEAR(knob->value(), 0.2403f, 1e-3) << "half the travel";
    GuiPoint p;
    knob->valueToPoint(p);
    EXPECT_EQ(p, (GuiPoint{20, 3})) << "shown straight up";
    EXPECT_EQ(frame->focusView(), nullptr) << "a log knob does not take the focus";
    // The default is given on the same scale as setValue, so 0.1 comes back as 0.1 and not as
    // toExternal(0.1).
    knob->setDefaultValue(0.1f);
    click(30, 30, ws::stage::kLeft | ws::stage::kControl);
    EXPECT_NEAR(knob->value(), 0.1f, 1e-5);
    // Base 1 has logarithm 0 and would divide by zero. These bases are replaced by 2 in the
    // constructor and in setBase. Setting 10 in between shows that the last good base is not kept,
    // unlike the range angle, which is.
    for (float base : {1.0f, 0.5f, -3.0f}) {
        LogKnob other({0, 0, 40, 40}, nullptr, 0, nullptr, nullptr, {0, 0}, base);
        EXPECT_EQ(other.base(), 2.0f) << base;
        other.setBase(10.0f);
        other.setBase(base);
        EXPECT_EQ(other.base(), 2.0f) << base;
    }
    knob->setMax(0.0f);
    knob->setValue(0.3f);
    EXPECT_EQ(knob->value(), 0.0f) << "equal ends: every value is the minimum, nothing divides by zero";
}

// A film strip of 20-row bands: frame k of 40 rows starts with band 2k.
TEST_F(Knobs, FilmStripKnobsShowTheFrameOfTheirValue) {
    GuiBitmap* strip = new GuiBitmap(kBandStrip);
    ASSERT_EQ(strip->height(), 1280);
    // 31 frames of 40 rows use 1240 of the strip's 1280 rows. They number 0 to 30, so value 1
    // shows frame 30, which starts with band 60.
    auto* knob = add(new AnimKnob({10, 10, 14, 50}, &recorder, 1, 31, 40, strip, {0, 0}));
    auto* logKnob = add(new AnimatedLogKnob({60, 10, 64, 50}, &recorder, 2, 31, 40, strip, {0, 0}, 10.0f));
    auto* flat = add(new AnimKnob({80, 10, 84, 50}, &recorder, 3, 31, 0, strip, {0, 0}));
    // Drops the test's own reference; the three knobs go on drawing from the strip and keep it
    // alive.
    strip->release();
    // 0.5 is frame 15, bands 30 and 31. 0.51 lies between frames 15 and 16 and still shows 15 from
    // its first row. Row 30 of the view is read too, to catch a strip scrolled part of a frame.
    struct Case {
        float value;
        int bandAtTop, bandAtRow30;
    } cases[] = {{0.0f, 0, 1}, {0.5f, 30, 31}, {0.51f, 30, 31}, {1.0f, 60, 61}, {3.0f, 60, 61}, {-1.0f, 0, 1}};
    for (const Case& c : cases) {
        knob->setValue(c.value);
        frame->drawViewNow(nullptr);
        EXPECT_EQ(bandOf(pixelAt(host, 10, 10)), c.bandAtTop) << c.value;
        EXPECT_EQ(bandOf(pixelAt(host, 10, 40)), c.bandAtRow30) << c.value << ": whole frames only";
    }
    // Puts the travel at 0.5, which is frame 15. The value itself, about 0.24, would pick frame 7
    // and show band 14.
    logKnob->setValue(logKnob->toExternal(0.5f));
    flat->setValue(0.7f);
    frame->drawViewNow(nullptr);
    EXPECT_EQ(bandOf(pixelAt(host, 60, 10)), 30) << "the log knob's travel position picks the frame";
    EXPECT_EQ(bandOf(pixelAt(host, 80, 10)), 0) << "frames of height 0: the first rows, no division";
}

class Sliders : public ControlFixture {
protected:
    // A horizontal slider over 10..110 x 40..60 with a 3 x 2 red handle travelling 80 px from x 10.
    SliderBase* addSlider(int32_t style) {
        // The slider keeps the handle alive after the release below, which gives up the reference
        // from new.
        GuiBitmap* handle = new GuiBitmap(kRed);
        auto* slider =
            add(new HorizontalSlider({10, 40, 110, 60}, &recorder, 9, 10, 90, handle, nullptr, {0, 0}, style));
        handle->release();
        return slider;
    }
    // Returns the handle's left edge on row y, or -1 if the row has no red. The first red column
    // wins, so one red handle at most may be on that row.
    int redColumn(int y) {
        frame->drawViewNow(nullptr);
        for (int x = 0; x < kHostWidth; ++x)
            if (pixelAt(host, x, y) == 0xFF0000u)
                return x;
        return -1;
    }
};

TEST_F(Sliders, TheHandleIsDrawnAtTheEndTheStyleNames) {
    // The left edge is 10 + 80 x value with the minimum left, so 0.5 gives 50. With the minimum
    // right it is 90 - 80 x value, so 1 gives 10.
    struct Case {
        int32_t style;
        float value;
        int column;
    } cases[] = {{kSliderMinLeft, 0.0f, 10},
                 {kSliderMinLeft, 0.5f, 50},
                 {kSliderMinRight, 0.0f, 90},
                 {kSliderMinRight, 1.0f, 10}};
    for (const Case& c : cases) {
        SliderBase* slider = addSlider(c.style);
        EXPECT_EQ(slider->style() & kSliderHorizontal, kSliderHorizontal);
        slider->setValue(c.value);
        EXPECT_EQ(redColumn(40), c.column) << "style " << c.style << " value " << c.value;
        // The slider goes before the next case, or redColumn could find the old handle instead of
        // the new one.
        frame->removeChild(slider, true);
    }
}

TEST_F(Sliders, DragsJumpToTheClickOrKeepTheirGripAndShiftIsTenTimesFiner) {
    SliderBase* slider = addSlider(kSliderMinLeft);
    uint32_t L = ws::stage::kLeft, S = ws::stage::kShift;
    // x 50 is 40 px into the 80 px of travel, so the press alone gives 0.5.
    drag({{0, 50, 41, L}, {100, 50, 41, 0}});
    EXPECT_NEAR(slider->value(), 0.5f, 1e-5) << "jump to click: the handle's middle under the mouse";
    // The move to 60 gives 50 / 80 = 0.625. Shift goes down there without movement, and the next
    // 40 px, half the travel, count a tenth: 0.05 more, 0.675 in total.
    drag({{0, 50, 41, L}, {100, 60, 41, L}, {200, 60, 41, L | S}, {300, 100, 41, L | S}, {400, 100, 41, 0}});
    EXPECT_NEAR(slider->value(), 0.625f + 0.5f / 10, 1e-5) << "from where Shift went down, a tenth of the movement";
    EXPECT_EQ(frame->focusView(), slider);

    slider->setJumpToClick(false);
    slider->setValue(0.25f);  // handle at 30..33
    // The drags above have already sent edits, so the check compares with the count so far and not
    // with 0.
    size_t begins = sent(HostOpcode::BeginEdit);
    drag({{0, 70, 41, L}, {100, 90, 41, L}, {200, 90, 41, 0}});
    EXPECT_EQ(slider->value(), 0.25f) << "a click beside the handle does nothing";
    EXPECT_EQ(sent(HostOpcode::BeginEdit), begins);
    drag({{0, 31, 41, L}, {100, 71, 41, L}, {200, 71, 41, 0}});
    EXPECT_NEAR(slider->value(), 0.75f, 1e-5) << "grabbed at the handle: 40 px is half the travel";
    // The handle now stands at 10 + 0.75 x 80 = 70, so x 31 is beside it. Control resets even
    // where a plain click is ignored.
    click(31, 41, L | ws::stage::kControl);
    EXPECT_EQ(slider->value(), 0.5f) << "Control: the default";

    GuiBitmap* handle = new GuiBitmap(kRed);
    // Both ends of the travel are 0, so a mouse position cannot be turned into a fraction of it.
    auto* vertical =
        add(new VerticalSlider({0, 0, 5, 80}, &recorder, 2, 0, 0, handle, nullptr, {0, 0}, kSliderMinBottom));
    handle->release();
    drag({{0, 2, 40, L}, {100, 2, 10, L}, {200, 2, 10, 0}});
    EXPECT_EQ(vertical->value(), 1.0f) << "no travel: every position is the end, nothing divides by zero";
}

TEST_F(Sliders, ATapJumpsTheHandleToIt) {
    SliderBase* slider = addSlider(kSliderMinLeft);
    // x 70 is 60 of the 80 px, so 0.75. The tap makes one report inside one pair of edit messages,
    // though no movement follows the press.
    tap(70, 41);
    EXPECT_NEAR(slider->value(), 0.75f, 1e-5) << "jump to click: the handle's middle under the tap";
    EXPECT_EQ(recorder.changes(), (std::vector<float>{slider->value()}));
    EXPECT_EQ(sent(HostOpcode::BeginEdit), 1u);
    EXPECT_EQ(sent(HostOpcode::EndEdit), 1u);
}

}  // namespace
