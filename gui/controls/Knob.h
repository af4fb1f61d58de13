// Rotary controls: the knob (a handle line or bitmap over a background, dragged circularly or
// linearly) and the film-strip knob that shows one frame per value.
#pragma once

#include "GuiControl.h"

class Knob : public GuiControl {
public:
    // The handle bitmap (null: handle lines) and the background get references of the knob's own.
    Knob(const GuiRect& bounds, ControlListener* listener, int32_t tag, GuiBitmap* background, GuiBitmap* handle,
         const GuiPoint& backgroundOffset);
    ~Knob() override;

    void draw(PaintContext& context) override;
    void mouseDown(PaintContext& context, const GuiPoint& point) override;
    int32_t keyDown(const KeyRecord& key) override { return stepByKey(key); }
    bool wheel(PaintContext* context, const GuiPoint&, float distance) override {
        return stepByWheel(context, distance);
    }

    virtual void drawHandle(PaintContext& context);
    // Radians, counter-clockwise from the positive x axis with y up.
    virtual void setStartAngle(float angle);
    virtual float startAngle() const { return startAngle_; }
    // Negative: clockwise. A range of 0 is refused (the knob keeps its range).
    virtual void setRangeAngle(float angle);
    virtual float rangeAngle() const { return rangeAngle_; }
    // The handle point of the current value, in control coordinates.
    virtual void valueToPoint(GuiPoint& out) const;
    // The value under a point in control coordinates; the dead zone between the ends gives the
    // nearer end.
    virtual float pointToValue(const GuiPoint& point) const;
    virtual void setInset(int32_t inset) { inset_ = inset; }
    virtual void setShadowColor(const GuiColor& color);
    virtual void setHandleColor(const GuiColor& color);
    virtual void setHandleBitmap(GuiBitmap* bitmap);
    virtual void setZoomFactor(float factor) { zoomFactor_ = factor; }
    virtual float zoomFactor() const { return zoomFactor_; }

    int32_t inset() const { return inset_; }

protected:
    void computeCoefficients();
    // The drag of the mouse-down handler; takeFocus: the knob becomes the frame's focus view.
    void dragValue(PaintContext& context, const GuiPoint& point, bool takeFocus);
    // The frame of a vertical strip of frameCount frames for value (0 to 1; above 1 the last frame).
    void drawFilmFrame(PaintContext& context, float value, int32_t frameCount, int32_t frameHeight);

    GuiPoint backgroundOffset_;
    GuiColor handleColor_ = kWhiteColor;
    GuiColor shadowColor_ = kGreyColor;
    Counted<GuiBitmap> handleBitmap_;
    int32_t inset_ = 3;
    float startAngle_ = 3.92699f;
    float rangeAngle_ = -4.71239f;
    float halfDeadZone_ = 0;
    float valuePerRadian_ = 0;
    float valueOffset_ = 0;
    float radius_;
    float zoomFactor_ = 1.5f;

private:
    void dragLinear(PaintContext& context, const GuiPoint& first, int32_t buttons);
    void dragCircular(PaintContext& context, const GuiPoint& first);
};

class AnimKnob : public Knob {
public:
    AnimKnob(const GuiRect& bounds, ControlListener* listener, int32_t tag, int32_t frameCount, int32_t frameHeight,
             GuiBitmap* filmStrip, const GuiPoint& backgroundOffset);

    void draw(PaintContext& context) override;

protected:
    int32_t frameCount_;
    int32_t frameHeight_;
};
