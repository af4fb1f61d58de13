// The X11 backend's drop site: files dragged from other programs (XDND, text/uri-list) handed to
// the drop target registered for the window under the pointer.
#pragma once

#include <X11/Xlib.h>

#include "ws_internal.h"

namespace ws::xdnd {

// Marks the X window as a drop site.
void advertise(Display* display, ::Window window);
// Takes the events of a drag over the top-level window; false for every other event.
bool handleEvent(Display* display, WindowRec* top, const XEvent& event);
// Forgets what belongs to the connection that ends: its atoms, and a drag in progress (its target
// told that it left).
void forget();

}  // namespace ws::xdnd
