// Test support: twm, a reparenting window manager, on a test's X display, set up with fonts every X
// server has, windows placed without asking, and F9 zooming the window under the pointer to the
// screen's height; and the wait for a window the manager moves.
#pragma once

#include <unistd.h>

#include <fstream>
#include <string>

#include "HostProcess.h"
#include "WindowSystem.h"

class TwmManager {
public:
    // Writes the configuration into the folder, under a name of the display's own (tests run side
    // by side), and starts twm on the display.
    TwmManager(const std::string& display, const std::string& folder)
        : twm_({"twm", "-f", writeConfiguration(folder, display)}, display) {
        usleep(300000);  // twm takes the root window's redirection before the test maps windows
    }
    const std::string& output() { return twm_.output(); }

private:
    static std::string writeConfiguration(const std::string& folder, const std::string& display) {
        const std::string path = folder + "/twmrc-" + display.substr(display.find(':') + 1);
        std::ofstream out(path);
        out << "NoGrabServer\nRandomPlacement\n";
        for (const char* font : {"TitleFont", "ResizeFont", "MenuFont", "IconFont", "IconManagerFont"})
            out << font << " \"fixed\"\n";
        out << "\"F9\" = : window : f.zoom\n";
        return path;
    }
    Child twm_;
};

// Waits (at most 5 s, the process's own X events handled meanwhile) until the window of the title
// has a root position other than from; where is its place then.
inline bool waitForWindowMove(const char* title, ws::Point from, ws::Rect* where) {
    for (int i = 0; i < 100; ++i) {
        ws::stage::pumpX11(10);
        ws::processMessages();
        if (ws::stage::x11FindWindow(title, where) && (where->left != from.x || where->top != from.y))
            return true;
        usleep(40000);
    }
    return false;
}
