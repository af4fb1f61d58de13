// gui_gallery: one of each control of the GUI library, drawn headless into a PNG file or shown in an
// X11 window, where each report of a control is printed.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editorpng.h"
#include "editorwindow.h"
#include "GalleryEditor.h"
#include "GuiFrame.h"
#include "WindowSystem.h"

namespace {

// Runs the control gallery in one of two modes, chosen in main() by the exact argument count and
// flags. Both modes create the effect, open its editor in a host window, and close the editor
// before destroying that window. The X11 mode also connects to the display first, pumps events in
// a loop and disconnects at the end. The exit status is 0 on success, 1 when the display or an
// output file fails, and 2 for wrong usage.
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
    GalleryEditor& editor = *effect.editor;
    return hostconsole::writeEditorPng({"gui_gallery", "cannot write", GalleryEditor::kWidth, GalleryEditor::kHeight,
                                        [&](ws::Window host) {
                                            editor.open(host);
                                            return editor.frame()->window();
                                        },
                                        [&] { editor.settle(); }, [&] { editor.close(); }},
                                       path);
}

int showWindow(const std::string& shot) {
    hostconsole::EditorWindow window("gui_gallery", shot);
    if (!window.connect("; try --png FILE"))
        return 1;
    GalleryEffect effect(stdout);
    effect.editor->open(
        window.create("Tavelo control gallery", kOrigin, GalleryEditor::kWidth, GalleryEditor::kHeight));
    window.announce("open");
    window.run([&] { effect.editor->idle(); });
    return window.close([&] { effect.editor->close(); });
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
