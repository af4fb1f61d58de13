// gui_demo: opens the demo editor in a host window, drawn headless into a PNG file or shown in an
// X11 window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DemoEditor.h"
#include "GuiFrame.h"
#include "WindowSystem.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: gui_demo --png FILE          draw the demo editor and write it as a PNG file\n"
                 "       gui_demo --x11 [--seconds N] show it in a window on $DISPLAY (until closed, or N s)\n");
    return 2;
}

int writePng(const char* path) {
    DemoEffect effect;
    ws::Window host = ws::createHostWindow("gui_demo", {0, 0, DemoEditor::kWidth, DemoEditor::kHeight});
    effect.editor->open(host);
    ws::processMessages();
    bool written = ws::stage::snapshotPng(effect.editor->frame()->window(), path);
    effect.editor->close();
    ws::destroyWindow(host);
    if (!written) {
        std::fprintf(stderr, "gui_demo: cannot write %s\n", path);
        return 1;
    }
    std::printf("gui_demo: wrote %s (%d x %d)\n", path, DemoEditor::kWidth, DemoEditor::kHeight);
    return 0;
}

int showWindow(double seconds) {
    if (!ws::stage::connectX11(nullptr)) {
        std::fprintf(stderr, "gui_demo: %s\n", ws::stage::x11ConnectError().c_str());
        return 1;
    }
    DemoEffect effect;
    ws::Window host = ws::createHostWindow(
        "Tavelo GUI demo", {60, 60, 60 + DemoEditor::kWidth, 60 + DemoEditor::kHeight}, ws::Backend::X11);
    effect.editor->open(host);
    uint32_t start = ws::tickCount();
    while (ws::isWindow(host) && (seconds <= 0 || ws::tickCount() - start < uint32_t(seconds * 1000))) {
        ws::stage::pumpX11(20);
        ws::processMessages();
        effect.editor->idle();
    }
    effect.editor->close();
    if (ws::isWindow(host))
        ws::destroyWindow(host);
    ws::stage::disconnectX11();
    std::printf("gui_demo: %d click(s) on the light\n", effect.editor->toggleClicks());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--png") == 0)
        return writePng(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "--x11") == 0) {
        if (argc == 2)
            return showWindow(0);
        if (argc == 4 && std::strcmp(argv[2], "--seconds") == 0)
            return showWindow(std::atof(argv[3]));
    }
    return usage();
}
