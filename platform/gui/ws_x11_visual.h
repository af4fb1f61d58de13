// The TrueColor visual the X11 backend draws on, chosen from those the server offers, with its own
// colormap, and the backing store's pixels converted to the visual's masks.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include "WindowSystem.h"

namespace ws::x11 {

class TrueColorVisual {
public:
    // Picks a visual of the default screen: depth 24 in the store's own layout first (its pixels go
    // out as they are), else the default visual when it is TrueColor, else the deepest TrueColor one.
    // False when the screen has none.
    bool choose(Display* display);
    void release();
    int depth() const { return depth_; }
    // A top-level window of the visual; the attributes gain its colormap and border.
    ::Window createWindow(const Rect& screen, XSetWindowAttributes attributes, unsigned long mask) const;
    // Shows the area of an RGB24 surface at the same place of the drawable.
    void put(Drawable target, cairo_surface_t* surface, const Rect& area) const;
    // A pixel of the visual from 0x00RRGGBB, and back.
    unsigned long pixelOf(uint32_t rgb) const;
    uint32_t rgbOf(unsigned long pixel) const;

private:
    struct Channel {
        int shift = 0;
        unsigned long max = 0;
    };
    bool pick(const XVisualInfo& info);
    void putConverted(Drawable target, cairo_surface_t* surface, const Rect& area) const;

    Display* display_ = nullptr;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    Colormap colormap_ = 0;
    GC gc_ = nullptr;
    Channel channels_[3]{};  // red, green, blue
    bool storeLayout_ = false;
};

// The visual of the connected display (chosen when it was connected).
const TrueColorVisual& trueColor();

}  // namespace ws::x11
