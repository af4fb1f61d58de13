// The --png of the hosts with a window.
#include "editorpng.h"

#include <cstdio>

namespace hostconsole {

// Opens an editor in a host window and saves its picture, closing the editor and destroying the
// window whether or not that worked.
int writeEditorPng(const PngEditor& editor, const char* path) {
    ws::Window host = ws::createHostWindow(editor.program, {0, 0, editor.width, editor.height});
    const ws::Window drawn = editor.open(host);
    ws::processMessages();
    if (editor.settle) {
        editor.settle();
    }
    // A null window counts as a failure; the result is kept because teardown comes before the
    // report.
    const bool written = drawn != nullptr && ws::stage::snapshotPng(drawn, path);
    editor.close();
    ws::destroyWindow(host);
    if (!written) {
        std::fprintf(stderr, "%s: %s %s\n", editor.program, editor.cannot, path);
        return 1;
    }
    std::printf("%s: wrote %s (%d x %d)\n", editor.program, path, editor.width, editor.height);
    return 0;
}

}  // namespace hostconsole
