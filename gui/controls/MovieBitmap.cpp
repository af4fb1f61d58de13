// The movie bitmap's frame choice and the animation's running, stepping and wrapping.
#include "MovieBitmap.h"

#include <algorithm>

#include "ControlInteger.h"
#include "GuiBitmap.h"

// Both controls cut one frame out of a tall film strip by moving the source point down before the
// bitmap is drawn. One works out the frame from its value at each draw. The other keeps a pixel
// offset as its value, which stepping moves by one frame and drawing adds unchanged. A click
// resets that offset and toggles the running flag, without which nothing is painted.
MovieBitmap::MovieBitmap(const GuiRect& bounds, ControlListener* listener, int32_t tag, int32_t frameCount,
                         int32_t frameHeight, GuiBitmap* filmStrip, const GuiPoint& source)
    : GuiControl(bounds, listener, tag, filmStrip), source_(source), frameCount_(frameCount),
      frameHeight_(frameHeight) {}

void MovieBitmap::draw(PaintContext& context) {
    if (value_ > 1.0f)
        value_ = 1.0f;
    GuiPoint source = source_;
    // Rounds to the nearest frame: 5 frames at 0.6 give 4 * 0.6 + 0.5 = 2.9, so frame 2. Negative
    // values stay on frame 0.
    if (value_ > 0.0f && frameCount_ > 1)
        source.y += frameHeight_ * static_cast<int32_t>((frameCount_ - 1) * value_ + 0.5f);
    if (background_)
        drawBitmap(*background_, context, bounds_, source);
    setNeedsRedraw(false);
}

Animation::Animation(const GuiRect& bounds, ControlListener* listener, int32_t tag, int32_t frameCount,
                     int32_t frameStep, GuiBitmap* filmStrip, const GuiPoint& source)
    : GuiControl(bounds, listener, tag, filmStrip), source_(source), frameCount_(frameCount), frameStep_(frameStep),
      stripHeight_(frameCount > 0 && frameStep > 0 ? frameCount * frameStep : 0) {}

void Animation::draw(PaintContext& context) {
    if (!running_)
        return;
    if (background_)
        drawBitmap(*background_, context, bounds_,
                   {source_.x, source_.y + std::clamp(controlInteger(value_), 0, stripHeight_)});
    setNeedsRedraw(false);
}

void Animation::mouseDown(PaintContext& context, const GuiPoint&) {
    if (!takesLeftClick(pressButtons()))
        return;
    value_ = 0.0f;
    if (running_) {
        draw(context);
        stop();
    } else {
        start();
        setNeedsRedraw(true);
        tellListener(&context);
    }
}

void Animation::next() {
    if (stripHeight_ == 0)
        return;
    // With 4 frames 20 rows apart the strip is 80 high, so 60 + 20 wraps to 0, and previous()
    // takes 0 to 60.
    value_ += float(frameStep_);
    if (value_ >= float(stripHeight_) || value_ < 0.0f)
        value_ = 0.0f;
}

void Animation::previous() {
    if (stripHeight_ == 0)
        return;
    value_ -= float(frameStep_);
    if (value_ < 0.0f || value_ >= float(stripHeight_))
        value_ = float(stripHeight_ - frameStep_);
}
