// The X11 window a host shows and its message loop.
#include "windowloop.h"

namespace hostconsole {

ws::Window createWindowAt(const char* title, ws::Point origin, int32_t width, int32_t height) {
    return ws::createHostWindow(title, {origin.x, origin.y, origin.x + width, origin.y + height}, ws::Backend::X11);
}

void runWindow(ws::Window window, const std::function<bool()>& stop, const std::function<void()>& idle) {
    while (ws::isWindow(window) && !stop()) {
        ws::stage::pumpX11(20);
        ws::processMessages();
        if (idle) {
            idle();
        }
    }
}

}  // namespace hostconsole
