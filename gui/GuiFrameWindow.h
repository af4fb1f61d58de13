// The frame's window class: registered per module while frames use it, unregistered at unload.
#pragma once

#include "WindowSystem.h"

namespace GuiFrameWindow {

// "Plugin" and the module's full handle: unique per loaded module.
const char* className();
// Counts one more window of the class, registering it at the first; false when it cannot be had.
bool acquire();
void releaseClass();

}  // namespace GuiFrameWindow
