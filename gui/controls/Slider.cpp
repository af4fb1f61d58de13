// The slider: handle limits, drawing through its offscreen bitmap, the drag with its fine mode.
#include "Slider.h"

#include <new>

#include "ControlInteger.h"
#include "GuiBitmap.h"
#include "GuiFrame.h"
#include "OffscreenPaintContext.h"

// Turns a value from 0 to 1 into a handle position, and a mouse position back into a value. Handle
// size, offset and travel give limits in control coordinates, and handleRect() places the handle
// within them for both drawing and hit testing. A press fixes an origin, the mouse position at the
// start of the travel, and drag() measures from it until the left button is up. Drawing needs the
// offscreen bitmap, which is made in onAttached() and dropped in onRemoved().
SliderBase::SliderBase(const GuiRect& bounds, ControlListener* listener, int32_t tag, int32_t minPosition,
                       int32_t maxPosition, GuiBitmap* handle, GuiBitmap* background, const GuiPoint& backgroundOffset,
                       int32_t style)
    : GuiControl(bounds, listener, tag, background), backgroundOffset_(backgroundOffset), minPosition_(minPosition),
      travel_(maxPosition - minPosition), style_(style), width_(bounds.width()), height_(bounds.height()) {
    // Comes after the initialisers because it computes the limits from the travel, style and
    // bounds they set.
    setHandleBitmap(handle);
}

SliderBase::~SliderBase() = default;

void SliderBase::computeLimits() {
    if (horizontal())
        lowestLimit_ = handleOffset_.x + (minPosition_ - bounds_.left);
    else
        lowestLimit_ = handleOffset_.y + (minPosition_ - bounds_.top);
    // This limit is for the handle's far edge, hence the added handle size. With bounds and
    // minPosition at 100, maxPosition 180, offset 5 and a 20 pixel handle, the limits are 5 and
    // 105.
    highestLimit_ = lowestLimit_ + travel_ + (horizontal() ? handleWidth_ : handleHeight_);
}

void SliderBase::setHandleOffset(const GuiPoint& offset) {
    handleOffset_ = offset;
    computeLimits();
}

void SliderBase::setHandleBitmap(GuiBitmap* bitmap) {
    handle_ = Counted<GuiBitmap>::retain(bitmap);
    // Without a bitmap the handle counts as one pixel, so the limits and the hit test still have a
    // size to work with.
    handleWidth_ = bitmap ? bitmap->width() : 1;
    handleHeight_ = bitmap ? bitmap->height() : 1;
    computeLimits();
}

bool SliderBase::onAttached(GuiView*) {
    offscreen_.reset();  // the old bitmap goes before the new one is made
    offscreen_.reset(new (std::nothrow) OffscreenPaintContext(frame_, width_, height_, kBlackColor));
    // A failed bitmap leaves offscreen_ empty: draw() then paints nothing, yet attaching still
    // succeeds.
    if (offscreen_ && !offscreen_->isValid())
        offscreen_.reset();
    return true;
}

bool SliderBase::onRemoved(GuiView*) {
    offscreen_.reset();
    return true;
}

GuiRect SliderBase::handleRect() const {
    // With the minimum at the right or bottom the handle runs backwards: over a travel of 80,
    // value 0.25 lies at 60 instead of 20.
    float v = (style_ & (kSliderMinLeft | kSliderMinTop)) ? value_ : 1.0f - value_;
    // The travel is truncated before the offset is added; no step may leave the int32 range.
    const double offset = horizontal() ? handleOffset_.x : handleOffset_.y;
    int32_t along = controlInteger(controlInteger(travel_ * v) + offset);
    if (along < lowestLimit_)
        along = lowestLimit_;
    int32_t size = horizontal() ? handleWidth_ : handleHeight_;
    int32_t end = controlInteger(double(along) + size);
    // The end is cut at the limit, not moved, so a handle reaching past it gets a smaller
    // rectangle.
    if (end > highestLimit_)
        end = highestLimit_;
    if (horizontal())
        return {along, handleOffset_.y, end, handleOffset_.y + handleHeight_};
    return {handleOffset_.x, along, handleOffset_.x + handleWidth_, end};
}

void SliderBase::draw(PaintContext& context) {
    if (offscreen_) {
        if (background_)
            drawBitmap(*background_, *offscreen_, {0, 0, width_, height_}, backgroundOffset_);
        if (handle_) {
            if (handleTransparent_)
                handle_->drawTransparent(*offscreen_, handleRect(), {0, 0});
            else
                handle_->draw(*offscreen_, handleRect(), {0, 0});
        }
        // Background and handle are put together offscreen and copied in one step, so the
        // half-drawn state never reaches the target context.
        offscreen_->copyTo(context, bounds_, {0, 0});
    }
    setNeedsRedraw(false);
}

// A travel of 0 pixels maps every position to 0.
float SliderBase::positionToValue(int32_t position, int32_t origin) const {
    // The result is not clamped: with origin 100 and travel 80, position 140 gives 0.5 and 200
    // gives 1.25. drag() clamps it afterwards.
    float v = travel_ != 0 ? float(position - origin) / float(travel_) : 0.0f;
    return (style_ & (kSliderMinRight | kSliderMinBottom)) ? 1.0f - v : v;
}

bool SliderBase::dragOrigin(const GuiPoint& click, int32_t& origin) const {
    origin = horizontal() ? bounds_.left + handleOffset_.x : bounds_.top + handleOffset_.y;
    if (jumpToClick_) {
        // Puts about the middle of the handle under the mouse: a 20 pixel handle moves the origin
        // by 9.
        origin += (horizontal() ? handleWidth_ : handleHeight_) / 2 - 1;
        return true;
    }
    GuiRect h = handleRect();
    // handleRect() is relative to the control, while the click is in the same coordinates as
    // bounds_.
    h = {h.left + bounds_.left, h.top + bounds_.top, h.right + bounds_.left, h.bottom + bounds_.top};
    if (click.x < h.left || click.x > h.right || click.y < h.top || click.y > h.bottom)
        return false;
    // Keeps the grabbed point under the mouse, so the press itself does not move the handle. With
    // travel 80 and the handle's left edge at 140, a click at 146 moves origin 100 to 106, and
    // (146 - 106) / 80 is still 0.5.
    origin += horizontal() ? click.x - h.left : click.y - h.top;
    return true;
}

void SliderBase::mouseDown(PaintContext& context, const GuiPoint& point) {
    int32_t buttons = pressButtons();
    if (!takesLeftClick(buttons))
        return;
    // An exact match: Control together with Shift starts a drag instead of restoring the default.
    if (buttons == (kLeftButton | kControlKey)) {
        setValueAndReport(&context, defaultValue_);
        return;
    }
    int32_t origin = 0;
    // A miss leaves before beginEdit(), so each beginEdit() here has its endEdit().
    if (!dragOrigin(point, origin))
        return;
    if (frame_) {
        frame_->beginEdit(tag_);
        frame_->setFocusView(this);
    }
    drag(context, origin, buttons);
    if (frame_)
        frame_->endEdit(tag_);
}

// With Shift the value moves zoom factor times slower, from where it was when Shift went down.
// The first pass takes the press's buttons, so that a tap counts; later passes read the live state.
void SliderBase::drag(PaintContext& context, int32_t origin, int32_t buttons) {
    float fineBase = value_;
    int32_t shiftButtons = 0;
    GuiPoint where;
    context.mouseLocation(where);
    do {
        bool shift = buttons & kShiftKey;
        if ((shift && buttons != shiftButtons) || !shift)
            fineBase = value_;
        if (shift)
            shiftButtons = buttons;
        float v = positionToValue(horizontal() ? where.x : where.y, origin);
        // Only a fraction of the distance from the base counts: base 0.5, mouse at 0.8 and factor
        // 10 give 0.53.
        if (shift)
            v = (v - fineBase) / zoomFactor_ + fineBase;
        value_ = v;
        clampValue();
        if (needsRedraw())
            tellListener(&context);
        context.mouseLocation(where);
        idle();
    } while ((buttons = PaintContext::mouseButtons()) & kLeftButton);
}
