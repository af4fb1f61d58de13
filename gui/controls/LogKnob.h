// Knobs whose travel is logarithmic in their value: the handle knob and its film-strip form. Value,
// previous value and default are kept as positions of the travel (between minimum and maximum).
#pragma once

#include "Knob.h"

class LogKnob : public Knob {
public:
    // A base of 1 or less works as 2.
    LogKnob(const GuiRect& bounds, ControlListener* listener, int32_t tag, GuiBitmap* background, GuiBitmap* handle,
            const GuiPoint& backgroundOffset, float base);

    void mouseDown(PaintContext& context, const GuiPoint& point) override;
    // Outside values (clamped to minimum and maximum) in, outside values out.
    void setValue(float value) override { value_ = toInternal(value); }
    float value() const override { return toExternal(value_); }
    void setMin(float minimum) override;
    void setMax(float maximum) override;
    void setPreviousValue(float value) override { previousValue_ = toInternal(value); }
    float previousValue() const override { return toExternal(previousValue_); }
    void setDefaultValue(float value) override { defaultValue_ = toInternal(value); }
    float defaultValue() const override { return toExternal(defaultValue_); }

    virtual void setBase(float base);
    // The travel position of an outside value, and back.
    virtual float toInternal(float value) const;
    virtual float toExternal(float position) const;

    float base() const { return base_; }

private:
    void computeScale();

    float base_ = 2;
    float inverseLogBase_ = 0;
    float scale_ = 1, inverseScale_ = 1;
    float baseToMinimum_ = 1;
};

class AnimatedLogKnob : public LogKnob {
public:
    AnimatedLogKnob(const GuiRect& bounds, ControlListener* listener, int32_t tag, int32_t frameCount,
                    int32_t frameHeight, GuiBitmap* filmStrip, const GuiPoint& backgroundOffset, float base);

    void draw(PaintContext& context) override;

protected:
    int32_t frameCount_;
    int32_t frameHeight_;
};
