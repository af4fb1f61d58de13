// Test support: a left click at a screen point with the button held while the window handles it
// (controls read the button state when the message comes), then let go.
#pragma once

#include "WindowSystem.h"

inline void heldClick(ws::Point screen) {
    ws::stage::click(screen, ws::stage::kLeft, false);
    ws::stage::setInput(screen, 0);
}
