// Module handles built from the dynamic loader's view of an address (dladdr + realpath).
#include "win_module.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <string>

namespace win {

// Turns an address into a module handle and a handle into a file name. A handle is the address of
// a record held in one process-wide list. moduleFromAddress asks the dynamic loader for the
// module's base address and reuses the record with that base, so equal handles mean the same
// module. Only the first lookup resolves the path; GetModuleFileNameA later copies that stored
// text.
struct ModuleRecord {
    void* base;
    std::string path;
};

namespace {

// Every module of the process looks itself up here, from any thread (effects are made on the
// host's export threads): the list grows under its lock, and a record never changes or moves once
// it is in, so the handle stays valid without it.
std::mutex gRecordsLock;

std::list<ModuleRecord>& moduleRecords() {
    static std::list<ModuleRecord> records;
    return records;
}

std::string resolvedPath(const char* name) {
    char resolved[PATH_MAX];
    if (name != nullptr && realpath(name, resolved) != nullptr) {
        return resolved;
    }
    return name != nullptr ? name : "";
}

}  // namespace

HMODULE moduleFromAddress(const void* address) {
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fbase == nullptr) {
        return nullptr;
    }
    const std::lock_guard<std::mutex> lock(gRecordsLock);
    for (const ModuleRecord& record : moduleRecords()) {
        if (record.base == info.dli_fbase) {
            return &record;
        }
    }
    moduleRecords().push_back({info.dli_fbase, resolvedPath(info.dli_fname)});
    return &moduleRecords().back();
}

uint32_t GetModuleFileNameA(HMODULE module, char* buffer, uint32_t size) {
    if (module == nullptr || buffer == nullptr || size == 0) {
        return 0;
    }
    const std::string& path = module->path;
    // The terminating zero needs room too: an 8-character path with size 8 is cut to 7 characters
    // and answers 8.
    if (path.size() >= size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<uint32_t>(path.size());
}

}  // namespace win
