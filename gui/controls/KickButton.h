// A momentary button: on only while it is held inside its bounds; every press ends with a report of 0.
#pragma once

#include "GuiControl.h"

class KickButton : public GuiControl {
public:
    // The off image lies at source, the on image stateHeight below it.
    KickButton(const GuiRect& bounds, ControlListener* listener, int32_t tag, int32_t stateHeight, GuiBitmap* bitmap,
               const GuiPoint& source);

    void draw(PaintContext& context) override;
    void mouseDown(PaintContext& context, const GuiPoint& point) override;

protected:
    GuiPoint source_;
    int32_t stateHeight_;
};
