// State shared by every object of the handler module.
#pragma once

#include <atomic>

#include "win_module.h"

namespace Corvane {
class IHostContext;
}

// The handler's own module, stored at load (finds its folder and its resources): written once,
// before any host thread can call the module, and only read after.
extern win::HMODULE gModuleHandle;

// The context of the last connectHost, kept without a reference; null while disconnected. Every
// handler shares it and a host may connect them on threads of its own: the pointer is atomic.
extern std::atomic<Corvane::IHostContext*> gHostContext;
