// Drawing of the window system: contexts, bitmaps, pens, brushes, lines, fills, blits, masks, blending.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "ws_internal.h"

namespace ws {

namespace {

// Colours keep red in the low byte, while the surface wants it in bits 16 to 23, so the outer
// bytes swap and green stays: 0xCC6633 becomes 0x3366CC. The top byte comes out zero.
uint32_t toPixel(Color c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

bool liveContext(DC dc) {
    return dc && state().contexts.contains(dc);
}

// Made once, by whichever thread asks first.
Object* stockObjects() {
    static Object* const objects = [] {
        static Object made[4];
        made[kStockPen].kind = ObjectKind::Pen;
        made[kStockBrush].kind = ObjectKind::Brush;
        made[kStockBrush].color = rgb(255, 255, 255);
        made[kStockFont].kind = ObjectKind::Font;
        made[kStockBitmap].kind = ObjectKind::Bitmap;
        made[kStockBitmap].mono = true;
        made[kStockBitmap].width = made[kStockBitmap].height = 1;
        made[kStockBitmap].mask = {0};
        return made;
    }();
    return objects;
}
bool isStock(Gdi o) {
    return o >= stockObjects() && o < stockObjects() + 4;
}
bool liveObject(Gdi o) {
    return o && (isStock(o) || state().objects.contains(o));
}

DC newContext(bool memory) {
    DC dc = new Context;
    dc->memory = memory;
    dc->pen = stockObject(kStockPen);
    dc->brush = stockObject(kStockBrush);
    dc->font = stockObject(kStockFont);
    dc->bitmap = memory ? stockObject(kStockBitmap) : nullptr;
    state().contexts.add(dc);
    return dc;
}

Gdi newObject(ObjectKind kind) {
    Gdi o = new Object;
    o->kind = kind;
    state().objects.add(o);
    return o;
}

Gdi newBitmap(int32_t width, int32_t height) {
    Gdi o = newObject(ObjectKind::Bitmap);
    o->width = std::max(width, 0);
    o->height = std::max(height, 0);
    // The surface is at least 1 x 1 even when the recorded size is 0. Clipping uses the recorded
    // size, so the spare pixel is not drawn to.
    o->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(o->width, 1), std::max(o->height, 1));
    return o;
}

// Runs the pixel operation on the context's target with the surface flushed before and marked after.
template <class F>
void withTarget(DC dc, F&& operation) {
    if (!liveContext(dc))
        return;
    Target t = targetOf(dc);
    if (!t.surface || t.clip.empty())
        return;
    // Lines wider than one pixel go through cairo and the rest writes memory directly. The flush
    // finishes cairo's pending work before the operation touches the pixels, and the mark
    // afterwards makes cairo drop what it had cached of them.
    cairo_surface_flush(t.surface);
    operation(t);
    cairo_surface_mark_dirty(t.surface);
}

// Takes context coordinates, moves them to surface coordinates, and drops the pixel if it falls
// outside the clip.
void plot(const Target& t, int32_t x, int32_t y, uint32_t pixel) {
    x += t.ox, y += t.oy;
    if (t.inside(x, y))
        t.row(y)[x] = pixel;
}

// A cosmetic line that leaves out its last point; dotted pens draw every other pixel.
void thinLine(const Target& t, Point from, Point to, uint32_t pixel, bool dotted) {
    // Bresenham's method, with dy kept negative so that one error term serves both axes. From
    // (0,0) to (3,1), err starts at 2 and the pixels are (0,0), (1,0) and (2,1); the loop stops on
    // reaching (3,1). Equal end points draw nothing.
    int32_t dx = std::abs(to.x - from.x), dy = -std::abs(to.y - from.y);
    int32_t sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1, err = dx + dy;
    Point p = from;
    for (int32_t n = 0; p.x != to.x || p.y != to.y; ++n) {
        if (!dotted || n % 2 == 0)
            plot(t, p.x, p.y, pixel);
        // Both tests must use the error from before this step. That lets x and y move together on
        // a diagonal.
        int32_t e2 = 2 * err;
        if (e2 >= dy)
            err += dy, p.x += sx;
        if (e2 <= dx)
            err += dx, p.y += sy;
    }
}

// Cairo knows nothing of the target's clip, so it is set here by hand. The pen's style is not
// read: a dotted pen wider than one pixel draws solid.
void wideLine(const Target& t, Point from, Point to, const Object& pen) {
    cairo_t* cr = cairo_create(t.surface);
    cairo_rectangle(cr, t.clip.left, t.clip.top, t.clip.width(), t.clip.height());
    cairo_clip(cr);
    // Without antialiasing only the pure pen colour lands in the surface, with no mixed edge
    // pixels for a later createMask to miss.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, pen.penWidth);
    cairo_set_source_rgb(cr, (pen.color & 0xFF) / 255.0, ((pen.color >> 8) & 0xFF) / 255.0,
                         ((pen.color >> 16) & 0xFF) / 255.0);
    // Cairo's whole coordinates lie on pixel corners, so the half moves the line onto pixel
    // centres.
    cairo_move_to(cr, from.x + t.ox + 0.5, from.y + t.oy + 0.5);
    cairo_line_to(cr, to.x + t.ox + 0.5, to.y + t.oy + 0.5);
    cairo_stroke(cr);
    cairo_destroy(cr);
}

// Reads the context without checking it, so callers must have passed liveContext first, as lineTo
// and polyline do.
void drawLine(DC dc, Point from, Point to) {
    Object* pen = dc->pen;
    if (!pen)
        return;
    if (pen->penWidth > 1) {
        withTarget(dc, [&](const Target& t) { wideLine(t, from, to, *pen); });
        return;
    }
    withTarget(dc, [&](const Target& t) { thinLine(t, from, to, toPixel(pen->color), pen->penStyle == kPenDot); });
}

// The part of a w x h copy from source point s that lies inside the source (bounds sw x sh); the
// destination point moves with the cut.
struct Span {
    int32_t x, y, w, h, sx, sy;
};
// A negative source start shifts the target and shortens the copy. With x 10, w 8, sx -3 and a
// source 4 wide, x becomes 13, w 5 and sx 0, then w is cut to 4. The far edge is cut last because
// it depends on the corrected sx. False means nothing is left to copy.
bool clipSource(Span& s, int32_t sw, int32_t sh) {
    if (s.sx < 0)
        s.x -= s.sx, s.w += s.sx, s.sx = 0;
    if (s.sy < 0)
        s.y -= s.sy, s.h += s.sy, s.sy = 0;
    s.w = std::min(s.w, sw - s.sx);
    s.h = std::min(s.h, sh - s.sy);
    return s.w > 0 && s.h > 0;
}

// Source pixels of a context: its bitmap (memory) or its window's part of the store.
struct Source {
    Target target;
    int32_t width = 0, height = 0;
};
// Fails for a context without a surface, such as a memory context holding a mask or the stock
// bitmap.
bool sourceOf(DC dc, Source* out) {
    if (!liveContext(dc))
        return false;
    out->target = targetOf(dc);
    if (!out->target.surface)
        return false;
    if (dc->memory) {
        out->width = dc->bitmap->width, out->height = dc->bitmap->height;
    } else {
        // The lookup needs no null test, since targetOf returns a surface for a window context
        // only after finding this same window. The size is the full window, including parts
        // outside its visible area.
        WindowRec* w = findWindow(dc->window);
        out->width = w->rect.width(), out->height = w->rect.height();
    }
    cairo_surface_flush(out->target.surface);
    return true;
}

// Copies pixel by pixel through the pick function (target pixel, source pixel, x, y in the source).
template <class Pick>
bool copyPixels(DC target, int32_t x, int32_t y, int32_t w, int32_t h, DC source, int32_t sx, int32_t sy, Pick&& pick) {
    // True means that both contexts were live and the source had pixels, not that something was
    // drawn. A copy wholly outside the source or the target's clip also returns true.
    Source src;
    if (!liveContext(target) || !sourceOf(source, &src))
        return false;
    Span span{x, y, w, h, sx, sy};
    if (!clipSource(span, src.width, src.height))
        return true;
    // Copy the source rows first: source and target may be one surface.
    std::vector<uint32_t> rows(size_t(span.w) * span.h);
    // Rows are packed without gaps, span.w pixels each. The source offset is added because a
    // window's pixels start at its origin inside the shared store.
    for (int32_t r = 0; r < span.h; ++r)
        std::memcpy(&rows[size_t(r) * span.w], src.target.row(span.sy + r + src.target.oy) + span.sx + src.target.ox,
                    size_t(span.w) * 4);
    withTarget(target, [&](const Target& t) {
        for (int32_t r = 0; r < span.h; ++r)
            for (int32_t c = 0; c < span.w; ++c) {
                // The span was cut to the source only, so each target pixel is still tested
                // against the clip here.
                int32_t tx = span.x + c + t.ox, ty = span.y + r + t.oy;
                if (t.inside(tx, ty))
                    t.row(ty)[tx] = pick(t.row(ty)[tx], rows[size_t(r) * span.w + c], span.sx + c, span.sy + r);
            }
    });
    return true;
}

// Mixes each 8-bit channel by itself, with 127 added for rounding. Alpha 128 with 200 over 100
// gives (25600 + 12700 + 127) / 255 = 150. Alpha 255 yields the source exactly and alpha 0 the
// target.
bool blend(DC target, int32_t x, int32_t y, int32_t w, int32_t h, DC source, int32_t sx, int32_t sy, uint8_t alpha) {
    auto mix = [alpha](uint32_t under, uint32_t over, int32_t, int32_t) {
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            uint32_t a = (over >> shift) & 0xFF, b = (under >> shift) & 0xFF;
            out |= ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
        }
        return out;
    };
    return copyPixels(target, x, y, w, h, source, sx, sy, mix);
}

// Cairo calls this repeatedly while decoding, and the cursor carries the position between calls.
// Asking for more than remains is an error, so truncated data fails the load and the buffer is not
// read past its end.
cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* cursor = static_cast<std::pair<const uint8_t*, size_t>*>(closure);
    if (cursor->second < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, cursor->first, length);
    cursor->first += length;
    cursor->second -= length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Gdi stockObject(StockObject which) {
    return which >= kStockPen && which <= kStockBitmap ? &stockObjects()[which] : nullptr;
}

// A target without a surface means "cannot draw", and callers test for that. Windows have no
// pixels of their own: they draw into the top-level window's store, shifted by their origin and
// clipped to their visible area.
Target targetOf(const Context* dc) {
    Target t;
    if (dc->memory) {
        if (!dc->bitmap || dc->bitmap->mono)
            return t;
        t.surface = dc->bitmap->surface;
        t.clip = {0, 0, dc->bitmap->width, dc->bitmap->height};
        return t;
    }
    WindowRec* w = findWindow(dc->window);
    WindowRec* top = topLevelOf(w);
    if (!w || !top || !top->store)
        return t;
    t.surface = top->store;
    Point o = storeOrigin(w);
    t.ox = o.x, t.oy = o.y;
    t.clip = visibleArea(w);
    // The limit is in window coordinates and the clip in store coordinates. With the origin at
    // (40,30), a limit of {0,0,10,10} becomes {40,30,50,40}. An empty limit means no extra
    // clipping.
    if (!dc->clipLimit.empty())
        t.clip = intersection(t.clip, {o.x + dc->clipLimit.left, o.y + dc->clipLimit.top, o.x + dc->clipLimit.right,
                                       o.y + dc->clipLimit.bottom});
    return t;
}

DC getDC(Window window) {
    WindowRec* w = findWindow(window);
    if (!w)
        return nullptr;
    DC dc = newContext(false);
    // The id is kept, not the record. If the window goes away first, the lookup in targetOf fails
    // and drawing stops having an effect.
    dc->window = w->id;
    return dc;
}

void releaseDC(Window window, DC dc) {
    if (!liveContext(dc) || dc->memory)
        return;
    if (WindowRec* w = findWindow(dc->window))
        presentWindow(topLevelOf(w));
    for (Gdi o : {dc->bitmap, dc->pen, dc->brush, dc->font})
        if (liveObject(o) && !isStock(o))
            --o->selected;
    state().contexts.remove(dc);
    delete dc;
}

void presentWindow(WindowRec* top) {
    if (top && top->backend == Backend::X11 && top->store)
        x11::present(top, {0, 0, top->rect.width(), top->rect.height()});
}

// The new context holds the stock bitmap, so a real bitmap must be selected before drawing shows.
DC createCompatibleDC(DC) {
    return newContext(true);
}

bool deleteDC(DC dc) {
    if (!liveContext(dc))
        return false;
    if (!dc->memory) {
        releaseDC(nullptr, dc);
        return true;
    }
    for (Gdi o : {dc->bitmap, dc->pen, dc->brush, dc->font})
        if (liveObject(o) && !isStock(o))
            --o->selected;
    state().contexts.remove(dc);
    delete dc;
    return true;
}

Gdi createCompatibleBitmap(DC, int32_t width, int32_t height) {
    // A zero side gives null, while a negative side counts by its absolute value.
    if (width == 0 || height == 0)
        return nullptr;
    return newBitmap(std::abs(width), std::abs(height));
}

Gdi createBitmapFromPng(const void* data, size_t size) {
    // A PNG signature alone takes 8 bytes, so anything shorter cannot be one.
    if (!data || size < 8)
        return nullptr;
    std::pair<const uint8_t*, size_t> cursor{static_cast<const uint8_t*>(data), size};
    cairo_surface_t* png = cairo_image_surface_create_from_png_stream(readBytes, &cursor);
    // Cairo reports failure through the surface's status, not a null pointer, so the status must
    // be checked before the size is read.
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(png);
        return nullptr;
    }
    Gdi bitmap = newBitmap(cairo_image_surface_get_width(png), cairo_image_surface_get_height(png));
    cairo_t* cr = cairo_create(bitmap->surface);
    // Replaces the pixels of the new bitmap outright instead of blending them over what it holds.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(png);
    // An ARGB source leaves premultiplied colours; opaque art (all this system uses) comes out exact.
    return bitmap;
}

Gdi createPen(int32_t style, int32_t width, Color color) {
    Gdi pen = newObject(ObjectKind::Pen);
    // Styles other than dotted become solid, and widths below 1 become 1, which drawLine sends to
    // the thin path.
    pen->penStyle = style == kPenDot ? kPenDot : kPenSolid;
    pen->penWidth = std::max(width, 1);
    pen->color = color;
    return pen;
}

Gdi createSolidBrush(Color color) {
    Gdi brush = newObject(ObjectKind::Brush);
    brush->color = color;
    return brush;
}

Gdi createFont(const FontDesc& desc) {
    Gdi font = newObject(ObjectKind::Font);
    font->font = desc;
    return font;
}

// Returns the object it replaces so that the caller can put it back. Null means that nothing
// changed: a dead handle, or a bitmap offered to a window context.
Gdi selectObject(DC dc, Gdi object) {
    if (!liveContext(dc) || !liveObject(object))
        return nullptr;
    Gdi* slot = nullptr;
    switch (object->kind) {
    case ObjectKind::Bitmap:
        if (!dc->memory)
            return nullptr;
        slot = &dc->bitmap;
        break;
    case ObjectKind::Pen: slot = &dc->pen; break;
    case ObjectKind::Brush: slot = &dc->brush; break;
    case ObjectKind::Font: slot = &dc->font; break;
    }
    Gdi previous = *slot;
    // The selected field counts the contexts holding an object. Selecting the same object again
    // goes down and up by one, leaving the count as it was.
    if (liveObject(previous) && !isStock(previous))
        --previous->selected;
    *slot = object;
    if (!isStock(object))
        ++object->selected;
    return previous;
}

bool deleteObject(Gdi object) {
    if (!liveObject(object))
        return false;
    if (isStock(object))
        return true;
    if (object->selected > 0) {
        ++state().selectedDeletes;
        return false;
    }
    if (object->surface)
        cairo_surface_destroy(object->surface);
    state().objects.remove(object);
    delete object;
    return true;
}

bool bitmapSize(Gdi bitmap, int32_t* width, int32_t* height) {
    if (!liveObject(bitmap) || bitmap->kind != ObjectKind::Bitmap)
        return false;
    if (width)
        *width = bitmap->width;
    if (height)
        *height = bitmap->height;
    return true;
}

Color setTextColor(DC dc, Color color) {
    if (!liveContext(dc))
        return 0;
    // The old colour is returned so that callers can restore it.
    return std::exchange(dc->textColor, color);
}

Color setBackgroundColor(DC dc, Color color) {
    if (!liveContext(dc))
        return 0;
    return std::exchange(dc->backColor, color);
}

int32_t setBackgroundMode(DC dc, int32_t mode) {
    if (!liveContext(dc))
        return 0;
    return std::exchange(dc->backMode, mode);
}

int32_t backgroundMode(DC dc) {
    return liveContext(dc) ? dc->backMode : 0;
}

void moveTo(DC dc, int32_t x, int32_t y) {
    if (liveContext(dc))
        dc->position = {x, y};
}

void lineTo(DC dc, int32_t x, int32_t y) {
    if (!liveContext(dc))
        return;
    // A thin line omits its end point, but the next lineTo starts there and draws it, so joined
    // segments have no gap.
    drawLine(dc, dc->position, {x, y});
    dc->position = {x, y};
}

// Leaves the context's current position alone. With a thin pen the very last point stays undrawn.
bool polyline(DC dc, const Point* points, int32_t count) {
    if (!liveContext(dc) || !points || count < 2)
        return false;
    for (int32_t i = 1; i < count; ++i)
        drawLine(dc, points[i - 1], points[i]);
    return true;
}

void fillRect(DC dc, const Rect& rect, Gdi brush) {
    if (!liveContext(dc) || !liveObject(brush) || brush->kind != ObjectKind::Brush)
        return;
    uint32_t pixel = toPixel(brush->color);
    withTarget(dc, [&](const Target& t) {
        // The right and bottom edges are exclusive. Cutting to the clip first keeps the row writes
        // inside the surface.
        Rect r = intersection({rect.left + t.ox, rect.top + t.oy, rect.right + t.ox, rect.bottom + t.oy}, t.clip);
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::fill(t.row(y) + r.left, t.row(y) + r.right, pixel);
    });
}

bool blit(DC target, int32_t x, int32_t y, int32_t w, int32_t h, DC source, int32_t sx, int32_t sy) {
    return copyPixels(target, x, y, w, h, source, sx, sy, [](uint32_t, uint32_t src, int32_t, int32_t) { return src; });
}

Gdi createMask(DC source, Color transparent) {
    Source src;
    // sourceOf must run first, since it proves the context live before its memory flag is read.
    if (!sourceOf(source, &src) || !source->memory)
        return nullptr;
    Gdi mask = newObject(ObjectKind::Bitmap);
    mask->mono = true;
    mask->width = src.width, mask->height = src.height;
    mask->mask.resize(size_t(src.width) * src.height);
    uint32_t key = toPixel(transparent);
    // Marks 1 where the pixel equals the transparent colour. The top byte of an RGB24 pixel is
    // unused, so it is masked off before comparing.
    for (int32_t y = 0; y < src.height; ++y)
        for (int32_t x = 0; x < src.width; ++x)
            mask->mask[size_t(y) * src.width + x] = (src.target.row(y)[x] & 0xFFFFFF) == key ? 1 : 0;
    return mask;
}

bool maskedBlit(DC target, int32_t x, int32_t y, int32_t w, int32_t h, DC source, int32_t sx, int32_t sy, Gdi mask) {
    if (!liveObject(mask) || !mask->mono)
        return false;
    // The mask is read at source coordinates, and 1 keeps the target pixel. Source pixels beyond
    // the mask's edge are copied as opaque. Negative coordinates cannot arrive, as clipSource has
    // removed them.
    auto pick = [mask](uint32_t under, uint32_t over, int32_t mx, int32_t my) {
        bool inside = mx < mask->width && my < mask->height;
        return inside && mask->mask[size_t(my) * mask->width + mx] ? under : over;
    };
    return copyPixels(target, x, y, w, h, source, sx, sy, pick);
}

// Null while blending is switched off, so callers must test the result before calling it.
AlphaBlendFn loadAlphaBlend() {
    return state().alphaBlend ? blend : nullptr;
}

void stage::setAlphaBlendAvailable(bool available) {
    state().alphaBlend = available;
}

stage::ObjectCounts stage::objectCounts() {
    ObjectCounts counts{0, 0, 0, 0, 0, state().selectedDeletes};
    state().contexts.forEach([&](const Context&) { ++counts.contexts; });
    state().objects.forEach([&](const Object& o) {
        switch (o.kind) {
        case ObjectKind::Bitmap: ++counts.bitmaps; break;
        case ObjectKind::Pen: ++counts.pens; break;
        case ObjectKind::Brush: ++counts.brushes; break;
        case ObjectKind::Font: ++counts.fonts; break;
        }
    });
    return counts;
}

// Both size pointers are required. The result covers the visible area only, row by row from its
// top left corner, and is empty with size 0 x 0 when there is no window or store.
std::vector<uint32_t> stage::pixels(Window window, int32_t* width, int32_t* height) {
    WindowRec* w = findWindow(window);
    WindowRec* top = topLevelOf(w);
    *width = *height = 0;
    if (!w || !top || !top->store)
        return {};
    Rect area = visibleArea(w);
    *width = area.width(), *height = area.height();
    cairo_surface_flush(top->store);
    Target t{top->store};
    std::vector<uint32_t> out;
    out.reserve(size_t(area.width()) * area.height());
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x)
            out.push_back(t.row(y)[x] & 0xFFFFFF);
    return out;
}

bool stage::writePng(const char* path, const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
    if (!path || width <= 0 || height <= 0 || pixels.size() != size_t(width) * height)
        return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    Target t{s};
    cairo_surface_flush(s);
    // Copied by rows because the surface's row length in bytes may exceed width * 4.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(t.row(y), &pixels[size_t(y) * width], size_t(width) * 4);
    cairo_surface_mark_dirty(s);
    bool ok = cairo_surface_write_to_png(s, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

bool stage::snapshotPng(Window window, const char* path) {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> px = pixels(window, &w, &h);
    // An unknown window gives size 0 x 0, which writePng refuses, so no file is written.
    return writePng(path, px, w, h);
}

}  // namespace ws
