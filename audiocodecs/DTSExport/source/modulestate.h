// State shared by every object of the handler module.
#pragma once

#include "win_module.h"

namespace Corvane {
class IHostContext;
}

// The handler's own module, stored at load (finds its folder and its resources).
extern win::HMODULE gModuleHandle;

// The context of the last connectHost, kept without a reference; null while disconnected.
extern Corvane::IHostContext* gHostContext;
