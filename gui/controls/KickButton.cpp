// The kick button: its drag loop between begin and end of an edit, the modifier click, the final 0.
#include "KickButton.h"

#include "GuiBitmap.h"

KickButton::KickButton(const GuiRect& bounds, ControlListener* listener, int32_t tag, int32_t stateHeight,
                       GuiBitmap* bitmap, const GuiPoint& source)
    : GuiControl(bounds, listener, tag, bitmap), source_(source), stateHeight_(stateHeight) {}

void KickButton::draw(PaintContext& context) {
    clampValue();
    if (background_) {
        GuiPoint source{source_.x, source_.y + (value_ != 0.0f ? stateHeight_ : 0)};
        drawBitmap(*background_, context, bounds_, source);
    }
    setNeedsRedraw(false);
}

// One reading of the buttons serves the check and the choice of the plain click, so that a tap (the
// button up again before the press is handled) is a plain click too.
void KickButton::mouseDown(PaintContext& context, const GuiPoint&) {
    const int32_t buttons = pressButtons();
    if (!takesLeftClick(buttons))
        return;
    float old = value_;
    if (buttons == kLeftButton) {
        holdMomentarily(context, old, [] { return PaintContext::mouseButtons() == kLeftButton; });
    } else {
        value_ = value_ == 0.0f ? 1.0f : 0.0f;
        tellListener(&context);
    }
    value_ = 0.0f;
    tellListener(&context);
}
