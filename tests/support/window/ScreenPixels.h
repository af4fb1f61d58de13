// Test support: the pixels of a screen rectangle as the X server shows them, read by a client of its own.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>
#include <vector>

// Row by row, 0x00RRGGBB; empty when the display cannot be opened or the rectangle is off the screen.
inline std::vector<uint32_t> screenPixels(const std::string& display, int left, int top, int width, int height) {
    std::vector<uint32_t> out;
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return out;
    if (XImage* image =
            XGetImage(d, DefaultRootWindow(d), left, top, unsigned(width), unsigned(height), AllPlanes, ZPixmap)) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return out;
}
