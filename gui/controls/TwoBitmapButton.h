// Buttons with separate off and on bitmaps: the switch, and its momentary form.
#pragma once

#include "GuiControl.h"

class TwoBitmapButton : public GuiControl {
public:
    // source: where the off image starts in the off bitmap; the on bitmap is drawn from 0, 0.
    TwoBitmapButton(const GuiRect& bounds, ControlListener* listener, int32_t tag, GuiBitmap* offBitmap,
                    GuiBitmap* onBitmap, const GuiPoint& source);
    ~TwoBitmapButton() override;

    void draw(PaintContext& context) override;
    void mouseDown(PaintContext& context, const GuiPoint& point) override;

protected:
    GuiPoint source_;
    Counted<GuiBitmap> onBitmap_;
};

// Held with any button or modifier still down, it stays in its loop; it always ends at 0.
class TwoBitmapKickButton : public TwoBitmapButton {
public:
    using TwoBitmapButton::TwoBitmapButton;

    void mouseDown(PaintContext& context, const GuiPoint& point) override;
};
