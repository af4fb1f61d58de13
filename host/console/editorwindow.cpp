// An editor's window in the hosts that show one on the X display.
#include "editorwindow.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "consoleinput.h"
#include "windowloop.h"

namespace hostconsole {

// Carries an editor's host window through connect, create, announce, run and close, in that order.
// create keeps the window and its place for the later steps, and announce hands the window to the
// shot. close and the destructor share release, so an early exit still lets go of window and
// display.
EditorWindow::EditorWindow(const char* programName, std::string shotPath)
    : program(programName), shot(programName, std::move(shotPath)) {}

EditorWindow::~EditorWindow() {
    release();
}

bool EditorWindow::connect(const char* hint) {
    connected = ws::stage::connectX11(nullptr);
    if (!connected) {
        std::fprintf(stderr, "%s: %s%s\n", program, ws::stage::x11ConnectError().c_str(), hint);
    }
    ws::stage::setDisplayLostReport(program);
    return connected;
}

ws::Window EditorWindow::create(const char* title, ws::Point at, int32_t windowWidth, int32_t windowHeight) {
    origin = at;
    width = windowWidth;
    height = windowHeight;
    host = createWindowAt(title, origin, width, height);
    return host;
}

void EditorWindow::announce(const char* opened) {
    shot.watch(host);
    std::printf("%s: %s at %d,%d (%d x %d); close the window or press Enter here to quit\n", program, opened, origin.x,
                origin.y, width, height);
    std::fflush(stdout);
}

void EditorWindow::run(const std::function<void()>& idle, double seconds) {
    // Rounded up: 0.0004 seconds gives a limit of 1, not 0, which would stop the loop at once.
    const uint32_t limit = static_cast<uint32_t>(std::ceil(seconds * 1000));
    const uint32_t start = ws::tickCount();
    const auto stop = [&] { return (seconds != 0 && ws::tickCount() - start >= limit) || enterPressed(stdinOpen); };
    runWindow(host, stop, idle);
}

int EditorWindow::close(const std::function<void()>& closeEditor) {
    // The picture is taken while the editor is still open in the window.
    const int status = shot.finish() ? 0 : 1;
    closeEditor();
    release();
    return status;
}

// Clearing host and connected lets the destructor repeat this after close without effect.
void EditorWindow::release() {
    if (host != nullptr && ws::isWindow(host)) {
        ws::destroyWindow(host);
    }
    host = nullptr;
    if (connected) {
        ws::stage::disconnectX11();
        connected = false;
    }
}

}  // namespace hostconsole
