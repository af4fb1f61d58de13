// Version information of a module, kept as a resource of the module and read through its handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "win_module.h"
#include "win_resource.h"

namespace win {

// The resource that holds a module's version block.
inline constexpr char kVersionResourceType[] = "VERSION";
inline constexpr char kVersionResourceName[] = "1";

struct VersionString {
    const char* name;  // e.g. "FileVersion", "LegalCopyright"
    const char* value;
};

// A module's version block: one translation (language, code page) and its string values. A
// static instance builds the block and adds it to the module's resources at load.
class VersionRegistration {
public:
    VersionRegistration(uint16_t language, uint16_t codePage, std::initializer_list<VersionString> strings);
    VersionRegistration(const VersionRegistration&) = delete;
    VersionRegistration& operator=(const VersionRegistration&) = delete;

private:
    std::vector<unsigned char> block;
    ResourceRegistration resource;
};

// Writes the key of a string value, "\StringFileInfo\<language and code page as 8 hex digits>\<name>",
// with the language in the high 16 bits of languageCodePage. False (and an empty text when
// size > 0) when out is null or too small.
bool formatStringFileInfoKey(char* out, std::size_t size, uint32_t languageCodePage, const char* name);

// Size in bytes of the module's version block; 0 when it has none. handle is set to 0 when given.
uint32_t GetFileVersionInfoSizeA(HMODULE module, uint32_t* handle);

// Copies the module's version block into data; false without a block, a buffer or room for the
// whole block (a cut block would not be readable).
bool GetFileVersionInfoA(HMODULE module, uint32_t handle, uint32_t size, void* data);

// Finds a value in a version block: "\VarFileInfo\Translation" (a 32-bit word: language in the
// low 16 bits, code page in the high 16 bits) or a string key made by formatStringFileInfoKey.
// Keys compare without regard to case. On success buffer points into the block and length is
// the value's size in bytes (strings: characters including the terminating zero). False when
// the key is missing, an argument is null or the block is not a version block.
bool VerQueryValueA(const void* block, const char* subBlock, void** buffer, uint32_t* length);

}  // namespace win
