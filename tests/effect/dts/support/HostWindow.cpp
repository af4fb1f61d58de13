// Test support for hosts written in C: a headless window of the window system for an editor to open in.
#include "HostWindow.h"

#include "WindowSystem.h"

void* hostWindowOpen(void) {
    return ws::createHostWindow("editor host", {400, 300, 400 + 311, 300 + 274});
}

void hostWindowPump(void) {
    ws::processMessages();
}

void hostWindowClose(void* window) {
    ws::destroyWindow(static_cast<ws::Window>(window));
}
