// The X11 window a host shows and its message loop.
#include "windowloop.h"

namespace hostconsole {

ws::Window createWindowAt(const char* title, ws::Point origin, int32_t width, int32_t height) {
    return ws::createHostWindow(title, {origin.x, origin.y, origin.x + width, origin.y + height}, ws::Backend::X11);
}

namespace {

// A stop that comes while a popup menu is open closes the menu as Escape does, and holds until the
// loop sees it once the menu is gone.
class PopupStop {
public:
    explicit PopupStop(const std::function<bool()>& stop) : asked(stop) {
        ws::setPopupCancel([this] { return stopped(); });
    }
    ~PopupStop() { ws::setPopupCancel(nullptr); }
    PopupStop(const PopupStop&) = delete;
    PopupStop& operator=(const PopupStop&) = delete;

    bool stopped() {
        held = held || asked();
        return held;
    }

private:
    const std::function<bool()>& asked;
    bool held = false;
};

}  // namespace

void runWindow(ws::Window window, const std::function<bool()>& stop, const std::function<void()>& idle) {
    PopupStop popupStop(stop);
    while (ws::isWindow(window) && !popupStop.stopped()) {
        ws::stage::pumpX11(20);
        ws::processMessages();
        if (idle) {
            idle();
        }
    }
}

}  // namespace hostconsole
