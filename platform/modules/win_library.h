// Loading a library at run time and finding its entries, as a Windows module does.
#pragma once

namespace win {

struct LibraryRecord;
using HINSTANCE = LibraryRecord*;
using FARPROC = void (*)();

// Loads the library at an absolute path; a file name without an extension gets the system's
// library extension (".so" here, where Windows adds ".dll"). Null for a relative path, a missing
// file or one the loader refuses.
HINSTANCE LoadLibraryA(const char* path);
// The address of an exported entry, or null.
FARPROC GetProcAddress(HINSTANCE library, const char* name);
// Drops one load of the library; false for a null handle.
bool FreeLibrary(HINSTANCE library);

}  // namespace win
