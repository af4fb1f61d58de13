// Test support: another X client ends a program's window as a window manager or a user does, by
// asking it to close (WM_DELETE_WINDOW) or by destroying it.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <string>

namespace closerequests {

// The top-level window named title (its WM_NAME), 0 when there is none.
inline ::Window findByName(Display* d, const char* title) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    ::Window found = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            if (std::strcmp(name, title) == 0)
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

enum class How { CloseRequest, Destroy };

// False when the display cannot be opened or no such window is there.
inline bool endWindow(const std::string& display, const char* title, How how) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    ::Window w = findByName(d, title);
    if (w && how == How::Destroy) {
        XDestroyWindow(d, w);
    } else if (w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
    }
    XSync(d, False);
    XCloseDisplay(d);
    return w != 0;
}

}  // namespace closerequests
