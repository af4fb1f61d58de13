// Controls with four images (off, off under the mouse, on, on under the mouse) drawn plainly,
// transparently or blended, and the button that shows the under-mouse images while it is hovered.
#pragma once

#include "GuiControl.h"

enum BitmapDrawMode : int32_t { kDrawPlain = 0, kDrawTransparent = 1, kDrawBlended = 2 };

class BitmapModeControl : public GuiControl {
public:
    // Each bitmap gets a reference of the control's own (null allowed); off is the background.
    BitmapModeControl(const GuiRect& bounds, ControlListener* listener, int32_t tag, GuiBitmap* off, GuiBitmap* offOver,
                      GuiBitmap* on, GuiBitmap* onOver, BitmapDrawMode mode, uint8_t alpha);
    ~BitmapModeControl() override;

    virtual void setMouseOver(bool over);
    virtual void setDrawMode(BitmapDrawMode mode);
    virtual void setAlpha(uint8_t alpha);

    bool mouseOver() const { return mouseOver_; }

protected:
    GuiPoint sourceOffset_{};
    Counted<GuiBitmap> offOver_;
    Counted<GuiBitmap> on_;
    Counted<GuiBitmap> onOver_;
    BitmapDrawMode drawMode_;
    uint8_t alpha_;
    bool mouseOver_ = false;
};

// Reports only a release inside its bounds; a release outside restores the old value silently.
class RollOverButton : public BitmapModeControl {
public:
    using BitmapModeControl::BitmapModeControl;

    void draw(PaintContext& context) override;
    void mouseDown(PaintContext& context, const GuiPoint& point) override;
    // Clears rect in the button face colour, then draws the bitmap in the control's mode.
    virtual void drawBitmap(GuiBitmap* bitmap, PaintContext& context, const GuiRect& rect, const GuiPoint& source);

    bool isPressed() const { return pressed_; }

private:
    GuiPoint source_{};
    bool pressed_ = false;
};
