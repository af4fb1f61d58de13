// Module-wide pointers: plain data, used from one host thread at a time.
#include "modulestate.h"

win::HMODULE gModuleHandle = nullptr;
Corvane::IHostContext* gHostContext = nullptr;
