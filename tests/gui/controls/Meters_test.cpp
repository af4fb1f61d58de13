// Tests of the movie bitmap, the animation, the LED and needle meters and the value scale.
#include <gtest/gtest.h>

#include <cmath>

#include "ControlFixture.h"
#include "GuiBitmap.h"
#include "MeterLED.h"
#include "MovieBitmap.h"
#include "NeedleMeter.h"
#include "ValueScale.h"

namespace {

// Sets values on controls that show a picture or a level, draws the frame and reads pixels back
// from the host, using bitmaps whose parts can be told apart. shownAt draws before it reads, while
// pixelAt reads what is already there, so a pixelAt check depends on the draw before it. Filling
// the host with a colour first shows where nothing was drawn. The LED and needle meters keep a
// shown level that can lag behind the value and moves as they are drawn, so the number and order
// of draws matter. The value scales need no window.
constexpr int32_t kPattern = 1001, kStripes = 1003;

using Meters = ControlFixture;

TEST_F(Meters, AMovieBitmapShowsTheFrameItsValuePicks) {
    HeldBitmap strip(kBandStrip);
    auto* movie = add(new MovieBitmap({10, 10, 14, 30}, &recorder, 1, 11, 20, strip, {0, 0}));
    auto* shifted = add(new MovieBitmap({20, 10, 24, 30}, &recorder, 1, 11, 20, strip, {0, 20}));
    // Eleven frames number 0 to 10, so 0.5 picks frame 5, and 0.04, which is 0.4 of a frame, stays
    // at 0. The stored value is clamped at the top, 3 becoming 1, but -2 is kept as it is and
    // still shows frame 0.
    struct Case {
        float value, stored;
        int band;  // 20-row frames: frame n is band n
    } cases[] = {{0.0f, 0.0f, 0},  {0.5f, 0.5f, 5},   {1.0f, 1.0f, 10},
                 {3.0f, 1.0f, 10}, {-2.0f, -2.0f, 0}, {0.04f, 0.04f, 0}};
    for (const Case& c : cases) {
        movie->setValue(c.value);
        shifted->setValue(c.value);
        EXPECT_EQ(bandOf(shownAt(10, 10)), c.band) << c.value;
        // Reads the draw that shownAt has just made. The source offset of 20 rows moves the
        // picture one band on.
        EXPECT_EQ(bandOf(pixelAt(host, 20, 10)), std::min(c.band + 1, 63)) << c.value << " from the source offset";
        EXPECT_EQ(movie->value(), c.stored) << c.value;
    }
}

// Four frames, 20 rows apart.
TEST_F(Meters, AnAnimationRunsAfterAClickAndItsStepsWrapWithinTheStrip) {
    HeldBitmap strip(kBandStrip);
    auto* animation = add(new Animation({10, 10, 14, 30}, &recorder, 1, 4, 20, strip, {0, 0}));
    fillHost(kBlueColor);
    EXPECT_EQ(shownAt(10, 10), 0x0000FFu) << "stopped: nothing drawn";
    click(11, 11);
    EXPECT_TRUE(animation->isRunning());
    EXPECT_EQ(recorder.values, (std::vector<float>{0.0f}));
    // The value is the strip row where the frame starts and not a fraction: 0, 20, 40 or 60. A
    // step on from 60 wraps to 0, and a step back from 0 wraps to 60.
    struct Move {
        bool forward;
        float value;
    } moves[] = {{true, 20}, {true, 40}, {true, 60}, {true, 0}, {false, 60}, {false, 40}};
    for (const Move& s : moves) {
        s.forward ? animation->next() : animation->previous();
        EXPECT_EQ(animation->value(), s.value);
        EXPECT_EQ(bandOf(shownAt(10, 10)), int(s.value) / 20);
    }
    // Stops at value 40. The click has to draw by itself, as pixelAt does not, and band 0 shows
    // that the first frame came back.
    click(11, 11);
    EXPECT_FALSE(animation->isRunning());
    EXPECT_EQ(bandOf(pixelAt(host, 10, 10)), 0) << "stopped at its first frame";
    EXPECT_EQ(recorder.values.size(), 1u) << "stopping is not reported";
    // With 0 frames there is no last frame to wrap to, so both steps have to leave the value
    // alone.
    Animation empty({0, 0, 4, 4}, nullptr, 0, 0, 20, nullptr, {0, 0});
    empty.next();
    empty.previous();
    EXPECT_EQ(empty.value(), 0.0f) << "a strip without frames stays at 0";
}

TEST_F(Meters, AnLedMeterFallsByItsDecayPerDrawAndLightsWholeSegments) {
    HeldBitmap lit(kStripes);  // 10 pixels wide
    auto* meter = add(new MeterLED({10, 10, 20, 18}, lit, nullptr, 10, kMeterHorizontal));
    EXPECT_EQ(meter->listener(), nullptr);
    EXPECT_EQ(meter->tag(), 0);
    frame->drawViewNow(nullptr);
    EXPECT_NEAR(meter->shownLevel(), 0.9f, 1e-6) << "a new meter falls from 1";
    meter->setValue(0.34f);
    // Starts the level at the value instead of letting it fall there, so the next draw shows 0.34:
    // 10 x 0.34 = 3.4, cut to 3 whole segments of 1 px.
    meter->setPreviousValue(0.34f);
    fillHost(kRedColor);
    frame->drawViewNow(nullptr);
    EXPECT_EQ(pixelAt(host, 12, 12), 0x0000FFu) << "3 of 10 segments lit: columns 10 to 12 (stripes)";
    EXPECT_EQ(pixelAt(host, 13, 12), 0xFF0000u) << "no dim bitmap: nothing beyond";
    meter->setValue(0.0f);
    // A draw takes 0.1 off the level, and the last step from 0.04 stops at the value 0 instead of
    // going below it. The meter has to ask for another redraw after a draw as long as the level is
    // above the value, or the fall would stop half way.
    for (float expected : {0.24f, 0.14f, 0.04f, 0.0f}) {
        ASSERT_TRUE(frame->anyNeedsRedraw()) << "idle updates go on while the level falls";
        frame->updateNow();
        EXPECT_NEAR(meter->shownLevel(), expected, 1e-5);
    }
    EXPECT_FALSE(meter->needsRedraw()) << "at its value the meter rests";
    meter->setValue(0.8f);
    frame->drawViewNow(nullptr);
    EXPECT_NEAR(meter->shownLevel(), 0.8f, 1e-6) << "it rises at once";

    HeldBitmap dim(kPattern);
    // Top 50 and bottom 42 come in reverse order and are swapped. Four segments over 8 rows are 2
    // rows each, so 0.5 lights two of them, rows 46 to 49, and the dim bitmap fills rows 42 to 45.
    auto* vertical = add(new MeterLED({40, 50, 46, 42}, lit, dim, 4, 0));
    vertical->setValue(0.5f);
    vertical->setPreviousValue(0.5f);
    fillHost(kRedColor);
    frame->drawViewNow(nullptr);
    EXPECT_EQ(pixelAt(host, 40, 42), 0x000064u) << "the upper half dim (pattern), the bounds normalised";
    EXPECT_EQ(pixelAt(host, 40, 45), 0x00B464u) << "pattern row 3";
    EXPECT_EQ(pixelAt(host, 40, 46), 0x0000FFu) << "the lower half lit, from the lit bitmap's lower half";
    auto* unlit = add(new MeterLED({60, 10, 70, 18}, nullptr, dim, 0, kMeterHorizontal));
    unlit->setValue(0.5f);
    fillHost(kRedColor);
    EXPECT_EQ(shownAt(60, 10), 0xFF0000u) << "no segments, no lit bitmap: nothing drawn, not even the dim one";
    EXPECT_EQ(unlit->shownLevel(), 1.0f) << "and nothing falls";
}

TEST_F(Meters, ANeedleMeterHasItsPivotBelowTheFaceAndLimitedSpeeds) {
    HeldBitmap face(kPattern);
    auto* meter = add(new NeedleMeter({10, 10, 110, 70}, face, 7, 8));
    EXPECT_EQ(face.bitmap->refCount(), 2) << "the meter holds its face";
    // The geometry is in the view's own coordinates. The needle is 0.85 of the radius, 56.5 x 0.85
    // = 48.025. Half the sweep is the angle with sine 49 / 56.5, about 60 degrees to either side
    // of straight up.
    EXPECT_FLOAT_EQ(meter->radius(), 56.5f);
    EXPECT_EQ(meter->pivot(), (GuiPoint{49, 56}));
    EXPECT_NEAR(meter->needleLength(), 48.025f, 1e-4);
    EXPECT_NEAR(meter->sweep(), 2 * std::asin(49 / 56.5f), 1e-6);
    struct Case {
        float value;
        bool left;
    } cases[] = {{0.0f, true}, {1.0f, false}};
    for (const Case& c : cases) {
        // The needle takes one limited step for a value set and drawn, so it needs several rounds:
        // from 0 to 1 it is five steps of 0.2.
        for (int i = 0; i < 10; ++i) {
            meter->setValue(c.value);
            frame->updateNow();
        }
        EXPECT_EQ(meter->tip().x < 49, c.left) << c.value;
        EXPECT_LT(meter->tip().y, 56 - 20) << c.value << ": upwards";
    }
    // Falling goes by 0.05 a step, so the way from 1 to 0 takes 20 rounds, and 30 leave the needle
    // at rest on 0.
    for (int i = 0; i < 30; ++i) {
        meter->setValue(0);
        frame->updateNow();
    }
    std::vector<float> levels;
    for (float target : {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f}) {
        meter->setValue(target);
        frame->updateNow();
        frame->updateNow();  // no value set: no step
        levels.push_back(meter->shownLevel());
    }
    // Five steps of 0.2 reach 1, the sixth stays there, then two steps of 0.05 go down. If the
    // second updateNow in the loop made a step too, the levels would change twice as fast.
    std::vector<float> expected{0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f, 0.95f, 0.9f};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(levels[i], expected[i], 1e-5) << "draw " << i + 1;
    // From 0.9 down to 0.5 is 8 steps of 0.05, so ten rounds bring the needle to the middle.
    for (int i = 0; i < 10; ++i) {
        meter->setValue(0.5f);
        frame->updateNow();
    }
    meter->setNeedleColor(kRedColor);
    meter->setValue(0.5f);
    frame->updateNow();
    // Row 30 is 26 px above the pivot at row 56, well within the needle's 48 px.
    EXPECT_EQ(pixelAt(host, 10 + 49, 10 + 30), 0xFF0000u) << "straight up from the pivot";
    meter->setValue(7.0f);
    EXPECT_EQ(meter->value(), 1.0f);

    // Without geometry the meter takes no value, so the 1 set below is dropped.
    NeedleMeter flat({0, 0, 100, 1}, face, 0, 0);
    EXPECT_FALSE(flat.hasGeometry()) << "under 2 px high";
    flat.setValue(1);
    EXPECT_EQ(flat.value(), 0.0f);
}

TEST(ValueScales, MapLinearlyOrLogarithmicallyAndRefuseWhatHasNoLogarithm) {
    ValueScale log(true);
    log.setRanges(0, 1, 10, 1000);
    // In powers of ten the target runs from 1 to 3, so half way is 2, which is 100.
    EXPECT_NEAR(log.map(0.5f), 100.0f, 1e-3);
    EXPECT_NEAR(log.map(1.0f), 1000.0f, 1e-2);
    EXPECT_NEAR(log.inverse(100.0f), 0.5f, 1e-6);
    EXPECT_EQ(log.inverse(0.0f), 0.0f) << "no logarithm of 0: the source minimum";
    // The whole call is refused, its upper bound included: 1 still maps to the earlier 1000 and
    // not to 100.
    log.setRanges(0, 1, 0, 100);
    EXPECT_NEAR(log.map(1.0f), 1000.0f, 1e-2) << "a target bound of 0 is refused";
    log.setRanges(2, 2, 10, 100);
    EXPECT_EQ(log.scale(), 1.0f);
    ValueScale linear(false);
    EXPECT_EQ(linear.map(0.25f), 0.25f);
    linear.setRanges(0, 0, 5, 9);
    EXPECT_EQ(linear.scale(), 1.0f) << "a source range of 0";
    // With both target bounds at 3 the slope is 0. The way back would divide by it, so it gives
    // the source minimum instead.
    linear.setRanges(0, 10, 3, 3);
    EXPECT_EQ(linear.map(4), 3.0f);
    EXPECT_EQ(linear.inverse(3), 0.0f) << "equal target bounds: no division";
    EXPECT_EQ(linear.sourceMax(), 10.0f);
}

}  // namespace
