// The fake effect library's control block, found by the library through the dynamic symbol table.
#include "FakeEffectControl.h"

__attribute__((visibility("default"))) FakeEffectControl gFakeEffectControl{};
