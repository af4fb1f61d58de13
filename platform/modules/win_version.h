// Version information of a module file, read as the about box reads it on Windows.
#pragma once

#include <cstdint>

namespace win {

// A module's version information is its resource of type "VERSION" and number 1: a text of
// lines "Key Value"; the line "Translation LLLL CCCC" gives the language and code page (hex).
inline constexpr const char* kVersionResourceType = "VERSION";
inline constexpr int kVersionResourceId = 1;

// The size of the version block of the named module file; 0 when it has none (only this module's
// own file is known here).
uint32_t GetFileVersionInfoSizeA(const char* fileName);
// Copies the block into data; false when the file has none or size is smaller than the block.
bool GetFileVersionInfoA(const char* fileName, uint32_t size, void* data);
// A value of a block: "\\VarFileInfo\\Translation" gives one 32-bit word (language in the low 16
// bits, code page in the high 16); "\\StringFileInfo\\<language><code page as 8 hex digits>\\<key>"
// a terminated text. False when the block holds no such value.
bool VerQueryValueA(const void* block, const char* subBlock, void** value, uint32_t* length);

}  // namespace win
