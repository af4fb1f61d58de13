// Sliders: a handle bitmap moving over a background, drawn through an offscreen bitmap, dragged with
// the mouse (ten times finer with Shift), stepped by keys and the wheel.
#pragma once

#include <memory>

#include "GuiControl.h"

class OffscreenPaintContext;

enum SliderStyle : int32_t {
    kSliderHorizontal = 1,
    kSliderVertical = 2,
    kSliderMinLeft = 8,
    kSliderMinRight = 16,
    kSliderMinTop = 32,
    kSliderMinBottom = 64,
};

class SliderBase : public GuiControl {
public:
    // minPosition and maxPosition: the ends of the handle's travel in the parent's coordinates (x for
    // horizontal, y for vertical). Both bitmaps get references of the slider's own.
    SliderBase(const GuiRect& bounds, ControlListener* listener, int32_t tag, int32_t minPosition, int32_t maxPosition,
               GuiBitmap* handle, GuiBitmap* background, const GuiPoint& backgroundOffset, int32_t style);
    ~SliderBase() override;

    void draw(PaintContext& context) override;
    void mouseDown(PaintContext& context, const GuiPoint& point) override;
    bool onRemoved(GuiView* parent) override;
    bool onAttached(GuiView* parent) override;
    int32_t keyDown(const KeyRecord& key) override { return stepByKey(key); }
    bool wheel(PaintContext* context, const GuiPoint&, float distance) override {
        return stepByWheel(context, distance);
    }

    virtual void setHandleTransparent(bool transparent) { handleTransparent_ = transparent; }
    virtual void setJumpToClick(bool jump) { jumpToClick_ = jump; }
    virtual bool jumpToClick() const { return jumpToClick_; }
    virtual void setHandleOffset(const GuiPoint& offset);
    virtual void setHandleBitmap(GuiBitmap* bitmap);
    virtual GuiBitmap* handleBitmap() const { return handle_.get(); }
    virtual void setZoomFactor(float factor) { zoomFactor_ = factor; }
    virtual float zoomFactor() const { return zoomFactor_; }

    int32_t style() const { return style_; }
    // The handle's rectangle for the current value, in control coordinates.
    GuiRect handleRect() const;

protected:
    bool horizontal() const { return style_ & kSliderHorizontal; }
    void computeLimits();
    // The value of a mouse position along the travel (0 to 1 before clamping).
    float positionToValue(int32_t position, int32_t origin) const;

    GuiPoint backgroundOffset_;
    GuiPoint handleOffset_{};
    Counted<GuiBitmap> handle_;
    int32_t handleWidth_ = 1, handleHeight_ = 1;
    std::unique_ptr<OffscreenPaintContext> offscreen_;
    int32_t minPosition_;
    int32_t travel_;
    int32_t style_;
    int32_t lowestLimit_ = 0, highestLimit_ = 0;
    int32_t width_, height_;
    float zoomFactor_ = 10.0f;
    bool handleTransparent_ = true;
    bool jumpToClick_ = true;

private:
    // Where the mouse position maps to value 0: the origin of the drag; false when the click misses
    // the handle of a slider that does not jump to the click.
    bool dragOrigin(const GuiPoint& click, int32_t& origin) const;
    void drag(PaintContext& context, int32_t origin, int32_t buttons);
};

class VerticalSlider : public SliderBase {
public:
    VerticalSlider(const GuiRect& bounds, ControlListener* listener, int32_t tag, int32_t minPosition,
                   int32_t maxPosition, GuiBitmap* handle, GuiBitmap* background, const GuiPoint& backgroundOffset,
                   int32_t style)
        : SliderBase(bounds, listener, tag, minPosition, maxPosition, handle, background, backgroundOffset,
                     style | kSliderVertical) {}
};

class HorizontalSlider : public SliderBase {
public:
    HorizontalSlider(const GuiRect& bounds, ControlListener* listener, int32_t tag, int32_t minPosition,
                     int32_t maxPosition, GuiBitmap* handle, GuiBitmap* background, const GuiPoint& backgroundOffset,
                     int32_t style)
        : SliderBase(bounds, listener, tag, minPosition, maxPosition, handle, background, backgroundOffset,
                     style | kSliderHorizontal) {}
};
