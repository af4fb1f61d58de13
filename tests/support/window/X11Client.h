// Test support: another X client beside the program under test, as a desktop's other programs are:
// it finds top-level windows, asks one to close as a window manager does, and drops files on one as
// a file manager does (XDND, text/uri-list).
#pragma once

#include <string>

class X11Client {
public:
    X11Client() = default;
    X11Client(const X11Client&) = delete;
    X11Client& operator=(const X11Client&) = delete;
    ~X11Client();

    bool open(const std::string& display);
    // The top-level window (a child of the root) at the screen point; 0 for none.
    unsigned long topLevelAt(int x, int y);
    // WM_DELETE_WINDOW, as a window manager's close button sends it.
    bool askToClose(unsigned long window);
    // Drags the uri list to the screen point and drops it on the drop site there, answering its
    // requests for the data; true when the site says it took the drop. why: what went otherwise.
    bool dropUris(int x, int y, const std::string& uriList, std::string* why);

private:
    struct Drag;
    void* display_ = nullptr;
    unsigned long source_ = 0;
};

// The file:// URI of an absolute path, with the bytes a URI may not hold percent-encoded.
std::string fileUri(const std::string& path);
