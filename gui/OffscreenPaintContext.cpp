// The memory-bitmap drawing context of containers and sliders.
#include "OffscreenPaintContext.h"

#include "GuiFrame.h"
#include "ScopeGuard.h"

// Gives the base class a memory device context with a bitmap selected into it, so inherited
// drawing calls land in that bitmap, and copies rectangles between it and other contexts. The base
// starts without a device context; attach supplies the memory one later and sets up its pen and
// brush.
OffscreenPaintContext::OffscreenPaintContext(GuiFrame* frame, int32_t width, int32_t height, const GuiColor& clearColor)
    : PaintContext(frame, nullptr, nullptr), width_(width), height_(height), clearColor_(clearColor) {
    // Orders the edges for negative sizes too: width -5 gives left -5 and right 0.
    clipRect_ = {width > 0 ? 0 : width, height > 0 ? 0 : height, width > 0 ? width : 0, height > 0 ? height : 0};
    ws::Window window = frame ? frame->window() : nullptr;
    ws::DC memory = nullptr;
    {
        ws::DC windowDc = ws::getDC(window);
        ScopeGuard released([&] { ws::releaseDC(window, windowDc); });
        memory = ws::createCompatibleDC(windowDc);
        bitmap_ = ws::createCompatibleBitmap(windowDc, width, height);
        // The object replaced here is kept so the destructor can select it back; GDI does not
        // delete a bitmap that is still selected.
        if (bitmap_)
            previousBitmap_ = ws::selectObject(memory, bitmap_);
    }
    attach(memory);
    ownsDc_ = true;
    setFillColor(clearColor);
    setFrameColor(clearColor);
    // fillRect leaves out column 0 and row 0; the outline in the same colour covers them.
    fillRect({0, 0, width, height});
    drawFrameRect({0, 0, width, height});
}

// The memory context itself goes with the base, once it has its first objects back.
OffscreenPaintContext::~OffscreenPaintContext() {
    if (previousBitmap_)
        ws::selectObject(dc_, previousBitmap_);
    if (bitmap_)
        ws::deleteObject(bitmap_);
}

void OffscreenPaintContext::copyTo(PaintContext& target, const GuiRect& rect, const GuiPoint& source) {
    GuiPoint shift = target.offset();
    ws::blit(target.dc(), rect.left + shift.x, rect.top + shift.y, rect.width(), rect.height(), dc_, source.x,
             source.y);
}

void OffscreenPaintContext::copyFrom(PaintContext& source, const GuiRect& rect, const GuiPoint& to) {
    GuiPoint shift = source.offset();
    ws::blit(dc_, to.x, to.y, rect.width(), rect.height(), source.dc(), rect.left + shift.x, rect.top + shift.y);
}
