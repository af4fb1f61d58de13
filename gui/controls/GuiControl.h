// The base of every control: a view with a value and range, a tag, a listener and a background.
#pragma once

#include "ControlListener.h"
#include "Counted.h"
#include "GuiView.h"

class GuiBitmap;

class GuiControl : public GuiView {
public:
    // The background gets a reference of the control's own (null allowed).
    GuiControl(const GuiRect& bounds, ControlListener* listener, int32_t tag, GuiBitmap* background);
    ~GuiControl() override;

    void draw(PaintContext& context) override = 0;
    // A value that differs from the one last drawn counts as a change.
    bool needsRedraw() const override;
    // true: counts as changed at once; false: the value now shown is the current one.
    void setNeedsRedraw(bool needed) override;

    // The editor's idle pump, for loops that hold the mouse.
    virtual void idle();
    virtual void setValue(float value) { value_ = value; }
    virtual float value() const { return value_; }
    virtual void setMin(float minimum) { minimum_ = minimum; }
    virtual float min() const { return minimum_; }
    virtual void setMax(float maximum) { maximum_ = maximum; }
    virtual float max() const { return maximum_; }
    virtual void setPreviousValue(float value) { previousValue_ = value; }
    virtual float previousValue() const { return previousValue_; }
    virtual void setDefaultValue(float value) { defaultValue_ = value; }
    virtual float defaultValue() const { return defaultValue_; }
    virtual void setTag(int32_t tag) { tag_ = tag; }
    virtual int32_t tag() const { return tag_; }
    virtual void setBackground(GuiBitmap* bitmap);
    virtual GuiBitmap* background() const { return background_.get(); }
    virtual void setWheelStep(float step) { wheelStep_ = step; }
    virtual float wheelStep() const { return wheelStep_; }
    virtual void clampValue();

    ControlListener* listener() const { return listener_; }

protected:
    // The buttons and modifiers of the press a mouse-down handles. During a button-down message the
    // first reading of the buttons has the pressed button down even when it is up again (a tap), every
    // later reading the live state; so a mouse-down reads the press here, once, at its start, takes
    // every decision from this reading, and only a loop that follows the held button reads
    // PaintContext::mouseButtons() after it.
    static int32_t pressButtons();
    // A mouse-down goes on only for an accepting control whose press holds the left button.
    bool takesLeftClick(int32_t buttons) const;
    void tellListener(PaintContext* context);
    // The current mouse location of the context lies within the bounds, edges inclusive.
    bool mouseInside(PaintContext& context) const;
    // A momentary press between begin and end of an edit: the inverse of old while the mouse is
    // inside, old outside, each change reported, until held() turns false.
    void holdMomentarily(PaintContext& context, float old, bool (*held)());
    // Arrow keys (virtual keys 11 and 14 down, 12 and 13 up) step the value by the wheel step, a tenth
    // of it with modifier bit 1; 1 when handled, -1 for other keys.
    int32_t stepByKey(const KeyRecord& key);
    // distance wheel steps (a tenth of a step each with Shift); false for a control that takes no mouse.
    bool stepByWheel(PaintContext* context, float distance);
    // Sets the value and reports it when it changed.
    void setValueAndReport(PaintContext* context, float value);
    // Draws the bitmap to the bounds from the point, transparently for a transparent control.
    void drawBitmap(GuiBitmap& bitmap, PaintContext& context, const GuiRect& rect, const GuiPoint& source);

    ControlListener* listener_;
    int32_t tag_;
    float previousValue_ = 1.0f;
    float defaultValue_ = 0.5f;
    float value_ = 0.0f;
    float minimum_ = 0.0f;
    float maximum_ = 1.0f;
    float wheelStep_ = 0.1f;
    Counted<GuiBitmap> background_;
};
