// An editor's window in the hosts that show one on the X display: connected, placed and announced,
// run until it is closed or Enter is pressed here, and let go with its --shot taken.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "WindowSystem.h"
#include "windowshot.h"

namespace hostconsole {

class EditorWindow {
public:
    // programName: the name messages start with; an empty shotPath asks for no --shot.
    EditorWindow(const char* programName, std::string shotPath);
    // A window still there goes, and the display is let go.
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // False, with "<program>: <why><hint>" on standard error, when there is no display to show on.
    // A display lost later ends the program with "<program>: lost the connection to the display ..."
    // and status 1.
    bool connect(const char* hint);
    // The host window the editor opens in.
    ws::Window create(const char* title, ws::Point origin, int32_t width, int32_t height);
    // Once the editor is open: watches the window for the shot and says where it is open
    // ("<program>: <opened> at X,Y (W x H); ...").
    void announce(const char* opened);
    // Until the window is closed, Enter is pressed here or, for seconds above 0, the time is up;
    // idle() after each round.
    void run(const std::function<void()>& idle, double seconds = 0);
    // The exit status (1 when the shot was asked for and not written); closeEditor runs before the
    // window goes.
    int close(const std::function<void()>& closeEditor);

private:
    void release();

    const char* program;
    WindowShot shot;
    ws::Window host = nullptr;
    ws::Point origin{0, 0};
    int32_t width = 0;
    int32_t height = 0;
    bool connected = false;
    bool stdinOpen = true;
};

}  // namespace hostconsole
