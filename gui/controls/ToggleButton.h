// An on/off switch: one bitmap with the off image above the on image.
#pragma once

#include "GuiControl.h"

class ToggleButton : public GuiControl {
public:
    ToggleButton(const GuiRect& bounds, ControlListener* listener, int32_t tag, GuiBitmap* bitmap);

    void draw(PaintContext& context) override;
    void mouseDown(PaintContext& context, const GuiPoint& point) override;
};
