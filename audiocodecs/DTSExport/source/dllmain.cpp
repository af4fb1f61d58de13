// Module attach: stores the handler's module handle when the loader maps the library.
#include "modulestate.h"

namespace {

constexpr int kProcessAttach = 1;

bool DllMain(win::HMODULE module, int reason) {
    if (reason == kProcessAttach) {
        gModuleHandle = module;
    }
    return true;
}

// Any address inside the library names its module.
const char gModuleAnchor = 0;

// The loader runs this with the library's other static initialisers.
const bool gAttached = DllMain(win::moduleFromAddress(&gModuleAnchor), kProcessAttach);

}  // namespace
