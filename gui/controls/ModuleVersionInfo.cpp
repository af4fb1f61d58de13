// The module's version block: fetched once, the translation word turned, values copied bounded.
#include "ModuleVersionInfo.h"

#include <cstdio>
#include <cstring>

#include "win_version.h"

namespace {

const int kAnchor = 0;
constexpr size_t kKeySize = 128;

}  // namespace

ModuleVersionInfo::ModuleVersionInfo() : ModuleVersionInfo(win::moduleFromAddress(&kAnchor)) {}

ModuleVersionInfo::ModuleVersionInfo(win::HMODULE module) {
    uint32_t handle = 0;
    uint32_t size = win::GetFileVersionInfoSizeA(module, &handle);
    if (size == 0)
        return;
    block_.resize(size);
    void* value = nullptr;
    uint32_t length = 0;
    if (!win::GetFileVersionInfoA(module, handle, size, block_.data()) ||
        !win::VerQueryValueA(block_.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4) {
        block_.clear();
        return;
    }
    uint32_t word = 0;
    std::memcpy(&word, value, sizeof word);
    translation_ = word << 16 | word >> 16;
}

bool ModuleVersionInfo::stringKey(char* out, size_t size, const char* name) const {
    return win::formatStringFileInfoKey(out, size, translation_, name);
}

void ModuleVersionInfo::copyValue(const char* name, char* out, size_t size) const {
    if (!out || size == 0)
        return;
    out[0] = '\0';
    char key[kKeySize];
    void* value = nullptr;
    uint32_t length = 0;
    if (!hasData() || !stringKey(key, sizeof key, name) || !win::VerQueryValueA(block_.data(), key, &value, &length))
        return;
    std::snprintf(out, size, "%.*s", static_cast<int>(length), static_cast<const char*>(value));
}

void ModuleVersionInfo::getFileVersion(char* out, size_t size) const {
    copyValue("FileVersion", out, size);
}
void ModuleVersionInfo::getLegalNotice(char* out, size_t size) const {
    copyValue("LegalCopyright", out, size);
}
