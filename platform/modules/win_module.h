// Module handles and module file names, as a loaded Windows module sees them.
#pragma once

#include <cstdint>

namespace win {

struct ModuleRecord;
using HMODULE = const ModuleRecord*;

// The module that holds the given code or data address; its real path is resolved once, here,
// so that later renames or working-directory changes do not matter. Null when the loader
// knows no module at that address.
HMODULE moduleFromAddress(const void* address);

// Copies the module's path into buffer (at most size - 1 characters, always terminated when
// size > 0) and answers the number of characters copied; 0 for a null module or buffer.
// A path that does not fit is cut, and the answer is then size, as Windows answers.
uint32_t GetModuleFileNameA(HMODULE module, char* buffer, uint32_t size);

}  // namespace win
