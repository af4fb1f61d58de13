// A reference-counted bitmap resource of the plug-in module, drawn plainly, transparently or blended.
#pragma once

#include "PaintContext.h"
#include "RefCounted.h"

// The resource type bitmaps are stored under (PNG data, numbered by their ids).
inline constexpr const char* kBitmapResourceType = "BITMAP";

class GuiBitmap : public RefCounted {
public:
    // Loads the module's bitmap resource of the number (low 16 bits); 0 x 0 when there is none.
    explicit GuiBitmap(int32_t resourceId);
    GuiBitmap(const GuiBitmap&) = delete;
    GuiBitmap& operator=(const GuiBitmap&) = delete;

    // Each copies destRect's size from sourcePoint to destRect (shifted by the context's offset).
    void draw(PaintContext& context, const GuiRect& destRect, const GuiPoint& sourcePoint);
    // Pixels of the transparent colour leave the target as it was; the mask is made at the first call.
    void drawTransparent(PaintContext& context, const GuiRect& destRect, const GuiPoint& sourcePoint);
    // Without the system's blending the bitmap is drawn plainly.
    void drawBlended(PaintContext& context, const GuiRect& destRect, const GuiPoint& sourcePoint, uint8_t alpha);

    void setTransparentColor(const GuiColor& color) { transparentColor_ = color; }
    const GuiColor& transparentColor() const { return transparentColor_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t resourceId() const { return resourceId_; }
    bool hasMask() const { return mask_ != nullptr; }

    // The blending function frames look up when they are made (null when the system has none).
    static void setAlphaBlend(ws::AlphaBlendFn blend);

private:
    ~GuiBitmap() override;
    // Runs the copy with the bitmap selected in a temporary memory context.
    template <class Copy>
    void withSource(PaintContext& context, Copy&& copy);

    int32_t resourceId_;
    int32_t width_ = 0, height_ = 0;
    GuiColor transparentColor_ = kDefaultTransparentColor;
    ws::Gdi handle_ = nullptr;
    ws::Gdi mask_ = nullptr;
};
