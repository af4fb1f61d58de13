// The knob: geometry of angles and values with its dead zone, handle drawing, circular and linear
// drags; the film-strip knob's frames.
#include "Knob.h"

#include <cmath>

#include "ControlInteger.h"
#include "GuiBitmap.h"
#include "GuiFrame.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr int32_t kPixelsPerRange = 200;

float wrapAngle(float angle) {
    // fmod keeps the sign of its first argument, so a negative remainder needs a full turn added:
    // -1 becomes about 5.283.
    angle = std::fmod(angle, kTwoPi);
    return angle < 0 ? angle + kTwoPi : angle;
}

}  // namespace

Knob::Knob(const GuiRect& bounds, ControlListener* listener, int32_t tag, GuiBitmap* background, GuiBitmap* handle,
           const GuiPoint& backgroundOffset)
    : GuiControl(bounds, listener, tag, background), backgroundOffset_(backgroundOffset),
      radius_(bounds.width() * 0.5f) {
    // Sets inset_ as well. radius_, taken from the width alone, is the centre on both axes in
    // valueToPoint and pointToValue, so that geometry fits square bounds.
    setHandleBitmap(handle);
    computeCoefficients();
}

Knob::~Knob() = default;

void Knob::computeCoefficients() {
    valuePerRadian_ = (maximum_ - minimum_) / rangeAngle_;
    valueOffset_ = minimum_ - valuePerRadian_ * startAngle_;
    // Half of the arc the knob does not travel. The default range of -4.71239 leaves 1.5708 of the
    // full turn, so 0.7854 here; pointToValue uses it to choose the nearer end.
    halfDeadZone_ = (kTwoPi - std::fabs(rangeAngle_)) * 0.5f;
    // A new angle moves the handle while value_ stays the same, so the comparison of values alone
    // would miss the change.
    setNeedsRedraw(true);
}

void Knob::setStartAngle(float angle) {
    startAngle_ = angle;
    computeCoefficients();
}

void Knob::setRangeAngle(float angle) {
    // The range angle is a divisor in computeCoefficients and in pointToValue, so zero, NaN and
    // infinity must not get in.
    if (angle == 0.0f || !std::isfinite(angle))
        return;
    rangeAngle_ = angle;
    computeCoefficients();
}

void Knob::setShadowColor(const GuiColor& color) {
    shadowColor_ = color;
    setNeedsRedraw(true);
}

void Knob::setHandleColor(const GuiColor& color) {
    handleColor_ = color;
    setNeedsRedraw(true);
}

void Knob::setHandleBitmap(GuiBitmap* bitmap) {
    handleBitmap_ = Counted<GuiBitmap>::retain(bitmap);
    // Half the width plus a margin keeps the handle within the knob's edge: a width of 10 gives
    // 7.5, cut to 7. This replaces any inset set before, so setInset has to come after.
    inset_ = bitmap ? static_cast<int32_t>(bitmap->width() * 0.5 + 2.5) : 3;
}

// A range of equal ends puts every value at the start.
void Knob::valueToPoint(GuiPoint& out) const {
    float span = maximum_ - minimum_;
    float angle = startAngle_ + (span != 0.0f ? (value_ - minimum_) / span * rangeAngle_ : 0.0f);
    float r = radius_ - inset_;
    // Sine is subtracted because screen y grows downward, and 0.5 is added because controlInteger
    // truncates. With the default angles, a width of 40 and an inset of 3, the middle value has
    // the angle 1.5708 and lands at (20, 3), straight above the centre.
    out = {controlInteger(radius_ + std::cos(angle) * r + 0.5f), controlInteger(radius_ - std::sin(angle) * r + 0.5f)};
}

float Knob::pointToValue(const GuiPoint& point) const {
    float c = radius_;
    // A point exactly on the centre gives atan2(0, 0), which is 0, and so counts as lying to the
    // right.
    float alpha = wrapAngle(std::atan2(c - point.y, point.x - c));
    float range = std::fabs(rangeAngle_);
    // The way from the start angle in the knob's own direction of travel. Straight up with the
    // default angles is 3.92699 - 1.5708 = 2.3562, half of the range, and so the middle value.
    float along = wrapAngle(rangeAngle_ < 0 ? startAngle_ - alpha : alpha - startAngle_);
    if (along <= range)
        return minimum_ + along / range * (maximum_ - minimum_);
    float intoDeadZone = along - range;
    // At the very middle of the dead zone rounding would pick the end, so the direction decides:
    // straight down gives the minimum on a clockwise knob, the maximum on the other kind.
    if (std::fabs(intoDeadZone - halfDeadZone_) < 1e-5f)
        return rangeAngle_ > 0 ? maximum_ : minimum_;
    return intoDeadZone < halfDeadZone_ ? maximum_ : minimum_;
}

void Knob::draw(PaintContext& context) {
    if (background_)
        drawBitmap(*background_, context, bounds_, backgroundOffset_);
    drawHandle(context);
    setNeedsRedraw(false);
}

void Knob::drawHandle(PaintContext& context) {
    GuiPoint p;
    valueToPoint(p);
    if (handleBitmap_) {
        int32_t w = handleBitmap_->width(), h = handleBitmap_->height();
        // valueToPoint gives control coordinates, hence the added bounds; half the bitmap's size
        // is taken off to centre it on the point.
        GuiRect r{bounds_.left + p.x - w / 2, bounds_.top + p.y - h / 2, 0, 0};
        r.right = r.left + w, r.bottom = r.top + h;
        handleBitmap_->drawTransparent(context, r, {0, 0});
        return;
    }
    GuiPoint centre{bounds_.left + bounds_.width() / 2, bounds_.top + bounds_.height() / 2};
    // The shadow line goes first, one pixel to the left, so that the handle line, one pixel up,
    // covers it where they meet.
    context.setFrameColor(shadowColor_);
    context.moveTo({bounds_.left + p.x - 1, bounds_.top + p.y});
    context.lineTo({centre.x - 1, centre.y});
    context.setFrameColor(handleColor_);
    context.moveTo({bounds_.left + p.x, bounds_.top + p.y - 1});
    context.lineTo({centre.x, centre.y - 1});
}

void Knob::mouseDown(PaintContext& context, const GuiPoint& point) {
    dragValue(context, point, true);
}

// One reading of the buttons serves the checks and the drag's first pass: the press being handled
// counts even when the button is up again (a tap), later passes read the live state.
void Knob::dragValue(PaintContext& context, const GuiPoint& point, bool takeFocus) {
    int32_t buttons = pressButtons();
    if (!takesLeftClick(buttons))
        return;
    // An exact comparison: Control together with a further modifier goes on to the drag.
    if (buttons == (kLeftButton | kControlKey)) {
        setValueAndReport(&context, defaultValue_);
        return;
    }
    bool alt = buttons & kAltKey;
    // Alt swaps the drag style: in mode 2 it turns linear into circular, in other modes circular
    // into linear.
    bool linear = GuiFrame::knobDragMode() == 2 ? !alt : alt;
    if (frame_) {
        frame_->beginEdit(tag_);
        if (takeFocus)
            frame_->setFocusView(this);
    }
    if (linear)
        dragLinear(context, point, buttons);
    else
        dragCircular(context, point);
    if (frame_)
        frame_->endEdit(tag_);
}

// Right and up raise the value; Shift spreads the range over zoom factor times the pixels, and
// changing it mid-drag moves the base so that the value does not jump.
void Knob::dragLinear(PaintContext& context, const GuiPoint& first, int32_t buttons) {
    auto scaleFor = [this](int32_t held) {
        // For a range of 0 to 1 a pixel is worth 0.005, and with Shift at the default zoom of 1.5
        // it is 1/300.
        float pixels = (held & kShiftKey) ? zoomFactor_ * kPixelsPerRange : float(kPixelsPerRange);
        return (maximum_ - minimum_) / pixels;
    };
    float base = value_, scale = scaleFor(buttons);
    int32_t usedButtons = buttons;
    GuiPoint where = first, seen{};
    bool any = false;
    do {
        if (!any || !(where == seen)) {
            float delta = float((where.x - first.x) - (where.y - first.y));
            if (buttons != usedButtons) {
                float newScale = scaleFor(buttons);
                // From a base of 0.2 and a delta of 60 the value is 0.5. Pressing Shift raises the
                // base by (0.005 - 0.00333) * 60 = 0.1, and 0.3 + 60 / 300 is 0.5 again.
                base += (scale - newScale) * delta;
                scale = newScale;
                usedButtons = buttons;
            }
            value_ = base + delta * scale;
            // Only the value is clamped, not the base or delta. A drag from 0.9 that goes 60
            // pixels up must come back 40 before the value leaves 1.
            clampValue();
            if (needsRedraw())
                tellListener(&context);
            seen = where, any = true;
        }
        context.mouseLocation(where);
        idle();
    } while ((buttons = PaintContext::mouseButtons()) & kLeftButton);
}

// A jump of more than half the range between two readings means the mouse crossed the dead zone:
// the value stays at the end it came from until the mouse comes back.
void Knob::dragCircular(PaintContext& context, const GuiPoint& first) {
    auto local = [this](const GuiPoint& p) { return GuiPoint{p.x - bounds_.left, p.y - bounds_.top}; };
    // Starting from the pressed point rather than from value_ makes the first pass accept that
    // point, so the handle jumps to the mouse at once.
    float last = pointToValue(local(first));
    float half = (maximum_ - minimum_) / 2;
    GuiPoint where = first, seen{};
    bool any = false;
    do {
        if (!any || !(where == seen)) {
            float v = pointToValue(local(where));
            if (last - v > half) {
                // last is left alone here. With last at 0.95 a reading of 0.1 gives the maximum of
                // 1, and the value stays there until a reading comes within half the range of
                // 0.95.
                value_ = maximum_;
            } else if (v - last > half) {
                value_ = minimum_;
            } else {
                value_ = v;
                last = v;
            }
            if (needsRedraw())
                tellListener(&context);
            seen = where, any = true;
        }
        context.mouseLocation(where);
        idle();
    } while (PaintContext::mouseButtons() & kLeftButton);
}

void Knob::drawFilmFrame(PaintContext& context, float value, int32_t frameCount, int32_t frameHeight) {
    int32_t y = 0;
    if (value >= 0 && frameHeight > 0 && frameCount > 1) {
        int32_t total = (frameCount - 1) * frameHeight;
        y = value >= 1.0f ? total : static_cast<int32_t>(value * total);
        // Rounds down to the top of a frame: five frames of 40 make a total of 160, and 0.6 gives
        // 96, cut to 80, the third frame. Negative values and NaN fail the check above and show
        // the first.
        y -= y % frameHeight;
    }
    if (background_)
        drawBitmap(*background_, context, bounds_, {0, y});
    setNeedsRedraw(false);
}

AnimKnob::AnimKnob(const GuiRect& bounds, ControlListener* listener, int32_t tag, int32_t frameCount,
                   int32_t frameHeight, GuiBitmap* filmStrip, const GuiPoint& backgroundOffset)
    : Knob(bounds, listener, tag, filmStrip, nullptr, backgroundOffset), frameCount_(frameCount),
      frameHeight_(frameHeight) {
    // The base constructor has set 3 for the null handle. With 0, valueToPoint works on the full
    // radius.
    inset_ = 0;
}

void AnimKnob::draw(PaintContext& context) {
    drawFilmFrame(context, value_, frameCount_, frameHeight_);
}
