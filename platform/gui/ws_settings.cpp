// System settings of the window system that controls read: colours, the double-click time, and the
// stage's wheel.
#include <cmath>

#include "ws_internal.h"

namespace ws {

Color systemColor(int32_t index) {
    return index == kColorButtonFace ? rgb(212, 208, 200) : rgb(255, 255, 255);
}

namespace stage {

void setDoubleClickTime(uint32_t milliseconds) {
    state().doubleClickTime = milliseconds;
}

bool wheel(Point screen, float distance) {
    Window window = windowAt(screen);
    if (!window)
        return false;
    state().script.clear();
    state().cursor = screen;
    Rect r = screenRect(window);
    auto delta = static_cast<int16_t>(std::lround(distance * 120.0f));
    sendMessage(window, kMsgMouseWheel, uintptr_t(uint16_t(delta)) << 16,
                pointParam(screen.x - r.left, screen.y - r.top));
    return true;
}

}  // namespace stage
}  // namespace ws
