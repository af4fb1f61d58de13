// Module-wide pointers: the module handle is set at load; the host context is atomic.
#include "modulestate.h"

win::HMODULE gModuleHandle = nullptr;
std::atomic<Corvane::IHostContext*> gHostContext = nullptr;
