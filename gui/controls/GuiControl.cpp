// The control base: change detection against the value last drawn, the background reference.
#include "GuiControl.h"

#include "GuiBitmap.h"
#include "GuiFrame.h"

GuiControl::GuiControl(const GuiRect& bounds, ControlListener* listener, int32_t tag, GuiBitmap* background)
    : GuiView(bounds), listener_(listener), tag_(tag) {
    setBackground(background);
}

GuiControl::~GuiControl() = default;

bool GuiControl::needsRedraw() const {
    return value_ != previousValue_ || needsRedraw_;
}

void GuiControl::setNeedsRedraw(bool needed) {
    needsRedraw_ = needed;
    // Besides the flag, previousValue_ gets a number that differs from value_: -1 as a rule, 0
    // when the value is itself -1. A value of 0.5 is then compared with -1 and counts as changed.
    if (needed)
        previousValue_ = value_ == -1.0f ? 0.0f : -1.0f;
    else
        previousValue_ = value_;
}

void GuiControl::idle() {
    if (frame_)
        frame_->idle();
}

void GuiControl::setBackground(GuiBitmap* bitmap) {
    background_ = Counted<GuiBitmap>::retain(bitmap);
}

void GuiControl::clampValue() {
    if (value_ > maximum_)
        value_ = maximum_;
    else if (value_ < minimum_)
        value_ = minimum_;
}

int32_t GuiControl::pressButtons() {
    return PaintContext::mouseButtons();
}

bool GuiControl::takesLeftClick(int32_t buttons) const {
    return acceptsMouse() && (buttons & kLeftButton);
}

void GuiControl::tellListener(PaintContext* context) {
    if (listener_)
        listener_->onControlChange(context, this);
}

void GuiControl::drawBitmap(GuiBitmap& bitmap, PaintContext& context, const GuiRect& rect, const GuiPoint& source) {
    if (isTransparent())
        bitmap.drawTransparent(context, rect, source);
    else
        bitmap.draw(context, rect, source);
}

bool GuiControl::mouseInside(PaintContext& context) const {
    GuiPoint where;
    context.mouseLocation(where);
    // The qualified call tests the plain bounds, so a subclass's own contains has no say here.
    return GuiView::contains(where);
}

void GuiControl::holdMomentarily(PaintContext& context, float old, bool (*held)()) {
    if (frame_)
        frame_->beginEdit(tag_);
    // The body runs before held() is asked, so even a tap sets the pressed value. With old at 0
    // the value is 1 inside and 0 outside. The report repeats on each pass until a draw has
    // brought previousValue_ level with the value.
    do {
        value_ = mouseInside(context) ? (old == 0.0f ? 1.0f : 0.0f) : old;
        if (needsRedraw())
            tellListener(&context);
        idle();
    } while (held());
    if (frame_)
        frame_->endEdit(tag_);
}

void GuiControl::setValueAndReport(PaintContext* context, float value) {
    float old = value_;
    value_ = value;
    clampValue();
    // Compared after clamping: a step up from a maximum of 1 is cut back to 1 and reports nothing.
    if (value_ != old)
        tellListener(context);
}

int32_t GuiControl::stepByKey(const KeyRecord& key) {
    float step = (key.modifiers & 1) ? wheelStep_ * 0.1f : wheelStep_;
    switch (key.virtualKey) {
    case 11:
    case 14: setValueAndReport(nullptr, value_ - step); return 1;
    case 12:
    case 13: setValueAndReport(nullptr, value_ + step); return 1;
    default: return -1;
    }
}

bool GuiControl::stepByWheel(PaintContext* context, float distance) {
    if (!acceptsMouse())
        return false;
    float step = (PaintContext::mouseButtons() & kShiftKey) ? wheelStep_ * 0.1f : wheelStep_;
    // The sign of distance gives the direction: -2 with a step of 0.1 lowers the value by 0.2. The
    // event counts as handled even when the value already stands at its end.
    setValueAndReport(context, value_ + distance * step);
    return true;
}
