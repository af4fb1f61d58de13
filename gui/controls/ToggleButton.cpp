// The switch: any value but 0 shows the lower half; a click flips the truncated value.
#include "ToggleButton.h"

#include "ControlInteger.h"
#include "GuiBitmap.h"

ToggleButton::ToggleButton(const GuiRect& bounds, ControlListener* listener, int32_t tag, GuiBitmap* bitmap)
    : GuiControl(bounds, listener, tag, bitmap) {}

void ToggleButton::draw(PaintContext& context) {
    if (background_) {
        GuiPoint source{0, value_ != 0.0f ? background_->height() / 2 : 0};
        drawBitmap(*background_, context, bounds_, source);
    }
    setNeedsRedraw(false);
}

void ToggleButton::mouseDown(PaintContext& context, const GuiPoint&) {
    if (!takesLeftClick(pressButtons()))
        return;
    value_ = controlInteger(value_) != 0 ? 0.0f : 1.0f;
    idle();
    tellListener(&context);
}
