// The TrueColor visual of the X11 backend: its choice, its colormap and the conversion of the
// store's pixels (0x00RRGGBB in 32 bits) to the visual's masks and pixel size.
#include "ws_x11_visual.h"

#include <bit>
#include <cstdlib>

#include "ws_internal.h"

namespace ws::x11 {

namespace {

// Picks one TrueColor visual when the display is connected and then turns store pixels into
// whatever that visual needs. choose ranks the server's visuals and pick records the winner's
// channels, colormap and graphics context, on which window creation and drawing depend. put sends
// the surface's memory directly when its layout matches the server's, and otherwise goes through
// putConverted and pixelOf, pixel by pixel. release has to run while the display is still open.
constexpr unsigned long kStoreRed = 0xFF0000, kStoreGreen = 0xFF00, kStoreBlue = 0xFF;

bool storeMasks(const XVisualInfo& v) {
    return v.red_mask == kStoreRed && v.green_mask == kStoreGreen && v.blue_mask == kStoreBlue;
}

// Higher is better: the store's own layout, then the default visual, then any other.
int preference(const XVisualInfo& v, const Visual* defaultVisual) {
    if (v.depth == 24 && storeMasks(v))
        return 2;
    return v.visual == defaultVisual ? 1 : 0;
}

// Depth counts the meaningful bits, not the storage: a depth 24 pixel may take 32 bits or be
// packed in 24. Gives 0 when the server lists no format for the depth.
int bitsPerPixel(Display* d, int depth) {
    int count = 0, bits = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(d, &count);
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth)
            bits = formats[i].bits_per_pixel;
    if (formats)
        XFree(formats);
    return bits;
}

}  // namespace

bool TrueColorVisual::choose(Display* display) {
    // pick reads display_, so it is set before the search.
    display_ = display;
    XVisualInfo wanted{};
    wanted.screen = DefaultScreen(display);
    wanted.c_class = TrueColor;
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display, VisualScreenMask | VisualClassMask, &wanted, &count);
    const Visual* defaultVisual = DefaultVisual(display, wanted.screen);
    const XVisualInfo* best = nullptr;
    for (int i = 0; i < count; ++i) {
        const XVisualInfo& v = found[i];
        // Depth decides only between equal preferences: a default visual of depth 16 beats another
        // of depth 32. On a full tie the earlier one stays.
        if (!best || preference(v, defaultVisual) > preference(*best, defaultVisual) ||
            (preference(v, defaultVisual) == preference(*best, defaultVisual) && v.depth > best->depth))
            best = &v;
    }
    // best points into the found array, so pick must copy what it needs before that is freed. The
    // Visual pointer it keeps belongs to the display and stays valid.
    bool ok = best && pick(*best);
    if (found)
        XFree(found);
    return ok;
}

bool TrueColorVisual::pick(const XVisualInfo& info) {
    visual_ = info.visual;
    depth_ = info.depth;
    const unsigned long masks[3] = {info.red_mask, info.green_mask, info.blue_mask};
    for (int i = 0; i < 3; ++i) {
        // A zero mask has no shift and would later divide by zero in rgbOf. Nothing has been
        // created on the server at this point.
        if (!masks[i])
            return false;
        // A red mask of 0xF800 gives shift 11 and max 31.
        channels_[i].shift = std::countr_zero(masks[i]);
        channels_[i].max = masks[i] >> channels_[i].shift;
    }
    const int hostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    // Cairo's RGB24 pixels are 32-bit words in host byte order, so matching masks are not enough:
    // the pixel size and the server's byte order must agree too.
    storeLayout_ = depth_ == 24 && storeMasks(info) && bitsPerPixel(display_, depth_) == 32 &&
                   ImageByteOrder(display_) == hostOrder;
    ::Window root = RootWindow(display_, info.screen);
    colormap_ = XCreateColormap(display_, root, visual_, AllocNone);
    // A graphics context works with drawables of the depth and root it was made for. The root
    // window may have another depth, so a throwaway pixmap supplies the right one; the context
    // does not need it afterwards.
    Pixmap scratch = XCreatePixmap(display_, root, 1, 1, unsigned(depth_));
    gc_ = XCreateGC(display_, scratch, 0, nullptr);
    XFreePixmap(display_, scratch);
    return true;
}

void TrueColorVisual::release() {
    if (gc_)
        XFreeGC(display_, gc_);
    if (colormap_)
        XFreeColormap(display_, colormap_);
    *this = TrueColorVisual();
}

::Window TrueColorVisual::createWindow(const Rect& screen, XSetWindowAttributes attributes, unsigned long mask) const {
    // A window whose visual or depth differs from its parent's cannot inherit the colormap or
    // border; without both values the server answers BadMatch.
    attributes.colormap = colormap_;
    attributes.border_pixel = 0;
    return XCreateWindow(display_, RootWindow(display_, DefaultScreen(display_)), screen.left, screen.top,
                         unsigned(screen.width()), unsigned(screen.height()), 0, depth_, InputOutput, visual_,
                         mask | CWColormap | CWBorderPixel, &attributes);
}

void TrueColorVisual::put(Drawable target, cairo_surface_t* surface, const Rect& area) const {
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    // Keeps the reads inside the surface; putConverted relies on this and does no clipping itself.
    const Rect part = intersection(area, {0, 0, width, height});
    if (part.empty())
        return;
    if (!storeLayout_)
        return putConverted(target, surface, part);
    // Wraps the surface's own memory without copying, with cairo's stride as the row length.
    XImage* image =
        XCreateImage(display_, visual_, 24, ZPixmap, 0, reinterpret_cast<char*>(cairo_image_surface_get_data(surface)),
                     unsigned(width), unsigned(height), 32, cairo_image_surface_get_stride(surface));
    if (!image)
        return;
    XPutImage(display_, target, gc_, image, part.left, part.top, part.left, part.top, unsigned(part.width()),
              unsigned(part.height()));
    image->data = nullptr;  // the store owns the pixels
    XDestroyImage(image);
}

void TrueColorVisual::putConverted(Drawable target, cairo_surface_t* surface, const Rect& area) const {
    const unsigned width = unsigned(area.width()), height = unsigned(area.height());
    XImage* image = XCreateImage(display_, visual_, unsigned(depth_), ZPixmap, 0, nullptr, width, height, 32, 0);
    if (!image)
        return;
    // Xlib works out bytes_per_line when given 0, so the buffer can be sized only after the image
    // exists. It must come from malloc because XDestroyImage frees it. If the allocation fails,
    // nothing is drawn.
    image->data = static_cast<char*>(std::malloc(size_t(image->bytes_per_line) * height));
    if (image->data) {
        const unsigned char* pixels = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (unsigned y = 0; y < height; ++y) {
            // The image covers just the area, so the source is offset by its top and left while
            // the target pixels start at 0.
            auto* row = reinterpret_cast<const uint32_t*>(pixels + size_t(area.top + int(y)) * size_t(stride));
            for (unsigned x = 0; x < width; ++x)
                XPutPixel(image, int(x), int(y), pixelOf(row[size_t(area.left) + x]));
        }
        XPutImage(display_, target, gc_, image, 0, 0, area.left, area.top, width, height);
    }
    XDestroyImage(image);  // frees the pixels too
}

unsigned long TrueColorVisual::pixelOf(uint32_t rgb) const {
    const uint32_t parts[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    unsigned long pixel = 0;
    for (int i = 0; i < 3; ++i)
        pixel |= ((parts[i] * channels_[i].max + 127) / 255) << channels_[i].shift;
    return pixel;
}

// Needs a successful choose, since max is 0 before it. The way back is rounded as well, so narrow
// channels lose detail: the 16 of 31 made from 128 returns as (16 * 255 + 15) / 31 = 132, while 0
// and 255 survive exactly.
uint32_t TrueColorVisual::rgbOf(unsigned long pixel) const {
    uint32_t rgb = 0;
    for (const Channel& c : channels_) {
        const unsigned long value = (pixel >> c.shift) & c.max;
        rgb = rgb << 8 | uint32_t((value * 255 + c.max / 2) / c.max);
    }
    return rgb;
}

}  // namespace ws::x11
