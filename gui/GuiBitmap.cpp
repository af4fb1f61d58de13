// Bitmaps: loaded from the module's PNG resources, drawn through a temporary memory context.
#include "GuiBitmap.h"

#include "ScopeGuard.h"
#include "win_module.h"
#include "win_resource.h"

namespace {

// Shared by all bitmaps: each GuiFrame constructor stores the function it looked up through
// setAlphaBlend, and drawBlended reads it at each call. While it is null, blending falls back to a
// plain draw.
ws::AlphaBlendFn gAlphaBlend = nullptr;

}  // namespace

GuiBitmap::GuiBitmap(int32_t resourceId) : resourceId_(resourceId) {
    // The address of a static object lies inside the image of this module, so the lookup searches
    // the plug-in's own resources and not those of the host program.
    static const int anchor = 0;
    win::ResourceData png = win::FindModuleResource(win::moduleFromAddress(&anchor), kBitmapResourceType, resourceId);
    handle_ = ws::createBitmapFromPng(png.data, png.size);
    if (handle_)
        ws::bitmapSize(handle_, &width_, &height_);
}

GuiBitmap::~GuiBitmap() {
    if (handle_)
        ws::deleteObject(handle_);
    if (mask_)
        ws::deleteObject(mask_);
}

void GuiBitmap::setAlphaBlend(ws::AlphaBlendFn blend) {
    gAlphaBlend = blend;
}

// Does nothing without a bitmap or a target context. The guards run in reverse order: the previous
// object is selected back first, then the context is deleted, which leaves handle_ free for the
// next draw or the destructor.
template <class Copy>
void GuiBitmap::withSource(PaintContext& context, Copy&& copy) {
    if (!handle_ || !context.dc())
        return;
    ws::DC source = ws::createCompatibleDC(context.dc());
    ScopeGuard deleted([&] { ws::deleteDC(source); });
    ws::Gdi previous = ws::selectObject(source, handle_);
    ScopeGuard restored([&] { ws::selectObject(source, previous); });
    copy(source);
}

void GuiBitmap::draw(PaintContext& context, const GuiRect& d, const GuiPoint& s) {
    GuiPoint o = context.offset();
    withSource(context, [&](ws::DC source) {
        ws::blit(context.dc(), d.left + o.x, d.top + o.y, d.width(), d.height(), source, s.x, s.y);
    });
}

void GuiBitmap::drawTransparent(PaintContext& context, const GuiRect& d, const GuiPoint& s) {
    GuiPoint o = context.offset();
    withSource(context, [&](ws::DC source) {
        // Made once and then kept, so the transparent colour has to be set before the first call.
        if (!mask_)
            mask_ = ws::createMask(source, transparentColor_.systemColor());
        ws::maskedBlit(context.dc(), d.left + o.x, d.top + o.y, d.width(), d.height(), source, s.x, s.y, mask_);
    });
}

void GuiBitmap::drawBlended(PaintContext& context, const GuiRect& d, const GuiPoint& s, uint8_t alpha) {
    if (!gAlphaBlend) {
        draw(context, d, s);
        return;
    }
    GuiPoint o = context.offset();
    withSource(context, [&](ws::DC source) {
        gAlphaBlend(context.dc(), d.left + o.x, d.top + o.y, d.width(), d.height(), source, s.x, s.y, alpha);
    });
}
