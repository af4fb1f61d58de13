// The X11 window a host shows and its message loop, shared by the hosts with a window.
#pragma once

#include <cstdint>
#include <functional>

#include "WindowSystem.h"

namespace hostconsole {

// A host window of width x height with its top left corner at origin on the X display.
ws::Window createWindowAt(const char* title, ws::Point origin, int32_t width, int32_t height);

// Runs the window's messages until it is closed or stop() is true; idle(), when given, after each
// round. stop() is asked while a popup menu is open too: true closes the menu as Escape does, and
// the loop ends once the menu is gone.
void runWindow(ws::Window window, const std::function<bool()>& stop, const std::function<void()>& idle = {});

}  // namespace hostconsole
