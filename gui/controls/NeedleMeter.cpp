// The needle meter's geometry, ballistics and drawing.
#include "NeedleMeter.h"

#include <algorithm>
#include <cmath>

#include "ControlInteger.h"
#include "GuiBitmap.h"
#include "OffscreenPaintContext.h"

NeedleMeter::NeedleMeter(const GuiRect& bounds, GuiBitmap* face, int32_t word1, int32_t word2)
    : GuiControl(bounds, nullptr, 0, nullptr), face_(Counted<GuiBitmap>::retain(face)), words_{word1, word2} {
    computeGeometry();
}

NeedleMeter::~NeedleMeter() = default;

// The arc through (0, d) and (a, 0) has its centre at (a - 1, R) below the top middle.
void NeedleMeter::computeGeometry() {
    int32_t a = bounds_.width() / 2, d = bounds_.height() / 2;
    if (d < 1 || a < 1)
        return;
    // A 100 by 50 meter has a = 50 and d = 25, so the diameter is 125, the radius 62.5, the pivot
    // (49, 62) and the sweep about 1.8 radians.
    int32_t diameter = a * a / d + d;
    radius_ = diameter / 2.0f;
    pivotX_ = a - 1;
    pivotY_ = static_cast<int32_t>(radius_);
    sweep_ = 2.0f * std::asin(std::min(1.0f, (a - 1) / radius_));
    scale_.setRanges(minimum_, maximum_, 0, 1);
    needleLength_ = 0.85f * radius_;
    needle_[0] = needle_[1] = {pivotX_, pivotY_};
    hasGeometry_ = true;
}

void NeedleMeter::setValue(float value) {
    if (!hasGeometry_)
        return;
    value_ = std::clamp(value, 0.0f, 1.0f);
    changed_ = true;
    needsRedraw_ = true;  // the frame's idle update comes even when the value is the one last drawn
}

void NeedleMeter::redrawIfNeeded(PaintContext& context) {
    if (!changed_)
        return;
    changed_ = false;
    draw(context);
}

void NeedleMeter::draw(PaintContext& context) {
    if (!hasGeometry_)
        return;
    const int32_t width = bounds_.width(), height = bounds_.height();
    OffscreenPaintContext offscreen(frame_, width, height, kBlackColor);
    float target = scale_.map(value_);
    shown_ = shown_ < target ? std::min(shown_ + riseStep_, target) : std::max(shown_ - fallStep_, target);
    if (face_)
        face_->draw(offscreen, {0, 0, width, height}, {0, 0});
    float phi = sweep_ / 2 - shown_ * sweep_;
    needle_[0] = {pivotX_ - controlInteger(std::sin(phi) * needleLength_),
                  pivotY_ - controlInteger(std::cos(phi) * needleLength_)};
    needle_[1] = {pivotX_, pivotY_};
    offscreen.setFrameColor(needleColor_);
    offscreen.drawPolyline(needle_, 2);
    offscreen.copyTo(context, bounds_, {0, 0});
    setNeedsRedraw(false);
}
