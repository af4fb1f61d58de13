// A drawing context on a memory bitmap, copied to a window context when it is complete.
#pragma once

#include "PaintContext.h"

class GuiFrame;

class OffscreenPaintContext : public PaintContext {
public:
    // A bitmap of width x height, compatible with the frame's window, painted in the clear colour.
    OffscreenPaintContext(GuiFrame* frame, int32_t width, int32_t height, const GuiColor& clearColor);
    ~OffscreenPaintContext() override;

    // Copies rect's size from the source point to rect in the target (shifted by its offset).
    void copyTo(PaintContext& target, const GuiRect& rect, const GuiPoint& source);
    // The other way: rect of the source (shifted by its offset) to the point here.
    void copyFrom(PaintContext& source, const GuiRect& rect, const GuiPoint& to);

    // False when the memory bitmap could not be made (nothing drawn into it shows).
    bool isValid() const { return bitmap_ != nullptr; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    ws::Gdi bitmap_ = nullptr;
    ws::Gdi previousBitmap_ = nullptr;
    int32_t width_, height_;
    GuiColor clearColor_;
};
