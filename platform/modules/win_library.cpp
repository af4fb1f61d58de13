// LoadLibraryA, GetProcAddress and FreeLibrary on the dynamic loader (dlopen, dlsym, dlclose).
#include "win_library.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace win {

namespace {

// Carries the Windows loader calls over to the system's dynamic loader, passing its handle through
// as an HINSTANCE that is never looked into.
constexpr const char* kLibraryExtension = ".so";

// A dot counts only after the last slash: "/opt/v1.2/codec" has no extension.
bool hasExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

}  // namespace

HINSTANCE LoadLibraryA(const char* path) {
    if (path == nullptr || path[0] != '/') {
        return nullptr;
    }
    std::string file(path);
    if (!hasExtension(file)) {
        file += kLibraryExtension;
    }
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call.
    return static_cast<HINSTANCE>(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL));
}

FARPROC GetProcAddress(HINSTANCE library, const char* name) {
    if (library == nullptr || name == nullptr) {
        return nullptr;
    }
    void* symbol = dlsym(static_cast<void*>(library), name);
    FARPROC entry = nullptr;
    static_assert(sizeof entry == sizeof symbol);
    // Copies the bits because C++ does not guarantee a cast from an object pointer to a function
    // pointer.
    std::memcpy(&entry, &symbol, sizeof entry);
    return entry;
}

bool FreeLibrary(HINSTANCE library) {
    return library != nullptr && dlclose(static_cast<void*>(library)) == 0;
}

}  // namespace win
