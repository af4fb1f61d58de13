// Version blocks: built from the module's VERSION resource, searched by the queries' paths.
#include "win_version.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "win_module.h"
#include "win_resource.h"

namespace win {

namespace {

// Block layout: "QVER", total size, translation word, then "key\0value\0" pairs, then "\0".
constexpr char kMagic[4] = {'Q', 'V', 'E', 'R'};
constexpr uint32_t kHeaderSize = 12;

bool isOwnFile(const char* fileName) {
    static const int anchor = 0;
    char own[4096];
    uint32_t n = GetModuleFileNameA(moduleFromAddress(&anchor), own, sizeof own);
    return fileName != nullptr && n > 0 && n < sizeof own && std::strcmp(fileName, own) == 0;
}

std::string buildBlock() {
    ResourceData text = FindModuleResource(moduleFromAddress(&kMagic), kVersionResourceType, kVersionResourceId);
    if (text.data == nullptr) return {};
    std::istringstream lines(std::string(static_cast<const char*>(text.data), text.size));
    uint32_t translation = 0;
    std::string pairs, line;
    while (std::getline(lines, line)) {
        size_t space = line.find(' ');
        if (space == std::string::npos || space == 0) continue;
        std::string key = line.substr(0, space), value = line.substr(line.find_first_not_of(' ', space));
        unsigned language = 0, codePage = 0;
        if (key == "Translation" && std::sscanf(value.c_str(), "%x %x", &language, &codePage) == 2)
            translation = (language & 0xFFFF) | (codePage & 0xFFFF) << 16;
        else
            pairs += key + '\0' + value + '\0';
    }
    pairs += '\0';
    uint32_t size = kHeaderSize + static_cast<uint32_t>(pairs.size());
    std::string block(kMagic, sizeof kMagic);
    block.append(reinterpret_cast<const char*>(&size), 4);
    block.append(reinterpret_cast<const char*>(&translation), 4);
    return block + pairs;
}

// The block's size when it is one of ours, else 0.
uint32_t blockSize(const void* block) {
    uint32_t size = 0;
    if (block == nullptr || std::memcmp(block, kMagic, sizeof kMagic) != 0) return 0;
    std::memcpy(&size, static_cast<const char*>(block) + 4, 4);
    return size >= kHeaderSize + 1 ? size : 0;
}

}  // namespace

uint32_t GetFileVersionInfoSizeA(const char* fileName) {
    return isOwnFile(fileName) ? static_cast<uint32_t>(buildBlock().size()) : 0;
}

bool GetFileVersionInfoA(const char* fileName, uint32_t size, void* data) {
    if (!isOwnFile(fileName) || data == nullptr) return false;
    std::string block = buildBlock();
    if (block.empty() || size < block.size()) return false;
    std::memcpy(data, block.data(), block.size());
    return true;
}

bool VerQueryValueA(const void* block, const char* subBlock, void** value, uint32_t* length) {
    uint32_t size = blockSize(block);
    if (size == 0 || subBlock == nullptr || value == nullptr) return false;
    char* bytes = static_cast<char*>(const_cast<void*>(block));
    uint32_t translation = 0;
    std::memcpy(&translation, bytes + 8, 4);
    if (strcasecmp(subBlock, "\\VarFileInfo\\Translation") == 0) {
        *value = bytes + 8;
        if (length) *length = 4;
        return true;
    }
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04x%04x\\", translation & 0xFFFF, translation >> 16);
    if (strncasecmp(subBlock, prefix, std::strlen(prefix)) != 0) return false;
    const char* key = subBlock + std::strlen(prefix);
    for (uint32_t at = kHeaderSize; at < size && bytes[at] != '\0';) {
        const char* entryKey = bytes + at;
        size_t keyLength = strnlen(entryKey, size - at);
        uint32_t valueAt = at + static_cast<uint32_t>(keyLength) + 1;
        if (valueAt >= size) return false;
        size_t valueLength = strnlen(bytes + valueAt, size - valueAt);
        if (valueAt + valueLength >= size) return false;
        if (strcasecmp(entryKey, key) == 0) {
            *value = bytes + valueAt;
            if (length) *length = static_cast<uint32_t>(valueLength + 1);
            return true;
        }
        at = valueAt + static_cast<uint32_t>(valueLength) + 1;
    }
    return false;
}

}  // namespace win
