// The --shot of the hosts with a window: the server's picture while the X window is there, else
// the window's backing store (the same pixels), taken once.
#include "windowshot.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace hostconsole {

namespace {

// Saves one picture of a host window, from finish or, when the window is destroyed first, from the
// procedure watch installs. That procedure is static and finds its object through this pointer, so
// the latest watch holds it.
WindowShot* watching = nullptr;

}  // namespace

WindowShot::WindowShot(const char* programName, std::string shotPath)
    : program(programName), path(std::move(shotPath)) {}

WindowShot::~WindowShot() {
    // A later shot may have taken the pointer over, and its watch must stay.
    if (watching == this) {
        watching = nullptr;
    }
    if (host != nullptr && ws::isWindow(host)) {
        ws::setWindowProc(host, previous);
    }
}

void WindowShot::watch(ws::Window window) {
    if (path.empty() || window == nullptr) {
        return;
    }
    host = window;
    watching = this;
    previous = ws::setWindowProc(host, watchingProc);
}

intptr_t WindowShot::watchingProc(ws::Window window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    WindowShot* shot = watching;
    if (shot == nullptr || shot->host != window) {
        return ws::defaultWindowProc(window, message, wParam, lParam);
    }
    // Taken before the message is passed on, while the window can still be read.
    if (message == ws::kMsgDestroy) {
        shot->take();
    }
    return ws::callWindowProc(shot->previous, window, message, wParam, lParam);
}

void WindowShot::take() {
    if (taken) {
        return;
    }
    // Set before the attempt, so destroying the window after finish does not write the picture
    // again, even if the first try failed.
    taken = true;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels = ws::stage::x11Screenshot(host, &width, &height);
    if (pixels.empty()) {
        pixels = ws::stage::pixels(host, &width, &height);
    }
    written = !pixels.empty() && ws::stage::writePng(path.c_str(), pixels, width, height);
}

bool WindowShot::finish() {
    if (path.empty()) {
        return true;
    }
    if (host != nullptr && ws::isWindow(host)) {
        take();
    }
    // Also reached when watch was never given a window: a requested shot then counts as failed.
    if (!written) {
        std::fprintf(stderr, "%s: cannot write the screenshot %s\n", program, path.c_str());
    }
    return written;
}

}  // namespace hostconsole
