// The version texts of the plug-in module, read from the module's own version block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "win_module.h"

class ModuleVersionInfo {
public:
    // Reads the block of the module this library is linked into, or of the one given.
    ModuleVersionInfo();
    explicit ModuleVersionInfo(win::HMODULE module);
    virtual ~ModuleVersionInfo() = default;

    // Each copies its value, cut to size - 1 characters and terminated; empty when there is none.
    void getFileVersion(char* out, size_t size) const;
    void getLegalNotice(char* out, size_t size) const;

    bool hasData() const { return !block_.empty(); }
    // The first translation with the language in the high 16 bits, the code page in the low ones.
    uint32_t translation() const { return translation_; }
    // The key under which a string value is looked up.
    bool stringKey(char* out, size_t size, const char* name) const;

private:
    void copyValue(const char* name, char* out, size_t size) const;

    std::vector<unsigned char> block_;
    uint32_t translation_ = 0;
};
