// The two-bitmap switch and kick button.
#include "TwoBitmapButton.h"

#include "ControlInteger.h"
#include "GuiBitmap.h"

TwoBitmapButton::TwoBitmapButton(const GuiRect& bounds, ControlListener* listener, int32_t tag, GuiBitmap* offBitmap,
                                 GuiBitmap* onBitmap, const GuiPoint& source)
    : GuiControl(bounds, listener, tag, offBitmap), source_(source), onBitmap_(Counted<GuiBitmap>::retain(onBitmap)) {}

TwoBitmapButton::~TwoBitmapButton() = default;

void TwoBitmapButton::draw(PaintContext& context) {
    if (background_ && onBitmap_) {
        if (value_ == 0.0f)
            drawBitmap(*background_, context, bounds_, source_);
        else
            drawBitmap(*onBitmap_, context, bounds_, {0, 0});
    }
    setNeedsRedraw(false);
}

void TwoBitmapButton::mouseDown(PaintContext& context, const GuiPoint&) {
    if (!takesLeftClick(pressButtons()))
        return;
    value_ = controlInteger(value_) != 0 ? 0.0f : 1.0f;
    draw(context);
    tellListener(&context);
}

void TwoBitmapKickButton::mouseDown(PaintContext& context, const GuiPoint&) {
    if (!takesLeftClick(pressButtons()))
        return;
    float old = value_;
    holdMomentarily(context, old, [] { return PaintContext::mouseButtons() != 0; });
    value_ = 0.0f;
    tellListener(&context);
}
