// gui_gallery: one of each control of the GUI library, drawn headless into a PNG file or shown in an
// X11 window, where each report of a control is printed.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "consoleinput.h"
#include "GalleryEditor.h"
#include "GuiFrame.h"
#include "WindowSystem.h"
#include "windowshot.h"

namespace {

constexpr ws::Point kOrigin{40, 30};

int usage() {
    std::fprintf(stderr,
                 "usage: gui_gallery --png FILE               draw the gallery and write it as a PNG file\n"
                 "       gui_gallery --x11 [--shot FILE]      show it in a window on $DISPLAY until it is closed\n"
                 "                                            or Enter is pressed here; --shot: the window's picture\n"
                 "                                            at the end\n");
    return 2;
}

int writePng(const char* path) {
    GalleryEffect effect(nullptr);
    ws::Window host = ws::createHostWindow("gui_gallery", {0, 0, GalleryEditor::kWidth, GalleryEditor::kHeight});
    effect.editor->open(host);
    ws::processMessages();
    effect.editor->settle();
    bool written = ws::stage::snapshotPng(effect.editor->frame()->window(), path);
    effect.editor->close();
    ws::destroyWindow(host);
    if (!written) {
        std::fprintf(stderr, "gui_gallery: cannot write %s\n", path);
        return 1;
    }
    std::printf("gui_gallery: wrote %s (%d x %d)\n", path, GalleryEditor::kWidth, GalleryEditor::kHeight);
    return 0;
}

int showWindow(const std::string& shot) {
    hostconsole::WindowShot picture("gui_gallery", shot);
    if (!ws::stage::connectX11(nullptr)) {
        std::fprintf(stderr, "gui_gallery: %s; try --png FILE\n", ws::stage::x11ConnectError().c_str());
        return 1;
    }
    GalleryEffect effect(stdout);
    ws::Window host = ws::createHostWindow(
        "Tavelo control gallery",
        {kOrigin.x, kOrigin.y, kOrigin.x + GalleryEditor::kWidth, kOrigin.y + GalleryEditor::kHeight},
        ws::Backend::X11);
    effect.editor->open(host);
    picture.watch(host);
    std::printf("gui_gallery: open at %d,%d (%d x %d); close the window or press Enter here to quit\n", kOrigin.x,
                kOrigin.y, GalleryEditor::kWidth, GalleryEditor::kHeight);
    std::fflush(stdout);
    bool stdinOpen = true;
    while (ws::isWindow(host) && !hostconsole::enterPressed(stdinOpen)) {
        ws::stage::pumpX11(20);
        ws::processMessages();
        effect.editor->idle();
    }
    int status = picture.finish() ? 0 : 1;
    effect.editor->close();
    if (ws::isWindow(host))
        ws::destroyWindow(host);
    ws::stage::disconnectX11();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--png") == 0)
        return writePng(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--x11") == 0)
        return showWindow("");
    if (argc == 4 && std::strcmp(argv[1], "--x11") == 0 && std::strcmp(argv[2], "--shot") == 0)
        return showWindow(argv[3]);
    return usage();
}
