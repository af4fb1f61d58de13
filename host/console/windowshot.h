// The --shot of the hosts with a window: what the window shows, written as a PNG file when the host
// quits, or just before the window goes when it is closed first.
#pragma once

#include <string>

#include "WindowSystem.h"

namespace hostconsole {

class WindowShot {
public:
    // programName: the name messages start with; an empty path asks for no shot.
    WindowShot(const char* programName, std::string shotPath);
    ~WindowShot();
    WindowShot(const WindowShot&) = delete;
    WindowShot& operator=(const WindowShot&) = delete;

    // The host window whose picture is taken; one window at a time.
    void watch(ws::Window host);
    // Takes the picture unless the closing window gave it; false, with a message, when none was written.
    bool finish();

private:
    static intptr_t watchingProc(ws::Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    void take();

    const char* program;
    std::string path;
    ws::Window host = nullptr;
    ws::WindowProc previous = nullptr;
    bool taken = false;
    bool written = false;
};

}  // namespace hostconsole
