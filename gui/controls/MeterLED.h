// A segmented level meter: lit segments up to the shown level, which rises at once and falls by the
// decay per draw.
#pragma once

#include "GuiControl.h"

enum MeterStyle : int32_t { kMeterHorizontal = 1 };

class MeterLED : public GuiControl {
public:
    // No listener, tag 0. Both bitmaps get references of the meter's own (the dim one may be null);
    // fewer than one segment count as one.
    MeterLED(const GuiRect& bounds, GuiBitmap* lit, GuiBitmap* dim, int32_t segmentCount, int32_t style);
    ~MeterLED() override;

    void draw(PaintContext& context) override;
    // The shown level (the previous value) is left as it is.
    void setNeedsRedraw(bool needed) override { needsRedraw_ = needed; }
    virtual void setDecay(float decay) { decay_ = decay; }

    float shownLevel() const { return previousValue_; }

protected:
    Counted<GuiBitmap> lit_;
    Counted<GuiBitmap> dim_;
    int32_t segmentCount_;
    int32_t style_;
    float decay_ = 0.1f;
    GuiRect litRect_, dimRect_;
};
