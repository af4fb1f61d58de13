// The --png of the hosts with a window: an editor drawn once, in a host window no display shows,
// into a PNG file.
#pragma once

#include <cstdint>
#include <functional>

#include "WindowSystem.h"

namespace hostconsole {

struct PngEditor {
    const char* program;  // the name messages start with
    const char* cannot;   // what the failure message says before the path
    int32_t width;
    int32_t height;
    // Opens the editor in the host window; the window to draw, nullptr when none opened.
    std::function<ws::Window(ws::Window host)> open;
    // When given: after the first messages, before the picture is taken.
    std::function<void()> settle;
    std::function<void()> close;
};

// Says "<program>: wrote PATH (W x H)" and returns 0, or "<program>: <cannot> PATH" and returns 1.
int writeEditorPng(const PngEditor& editor, const char* path);

}  // namespace hostconsole
