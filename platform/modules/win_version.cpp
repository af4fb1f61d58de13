// Version blocks: built from a module's registration, fetched by module, searched by key.
#include "win_version.h"

#include <strings.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace win {

namespace {

// Block layout: magic, total size, entry count, then per entry its key size (with the zero),
// value size, key, value, padded to 4 bytes. Words are in the machine's byte order.
constexpr unsigned char kMagic[4] = {'V', 'B', 'L', 'K'};
// Three 4-byte words: magic at offset 0, total size at 4, entry count at 8.
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kEntryHeaderSize = 8;
constexpr char kTranslationKey[] = "\\VarFileInfo\\Translation";

void appendWord(std::vector<unsigned char>& block, uint32_t word) {
    unsigned char bytes[4];
    std::memcpy(bytes, &word, sizeof bytes);
    block.insert(block.end(), bytes, bytes + sizeof bytes);
}

void storeWord(std::vector<unsigned char>& block, std::size_t at, uint32_t word) {
    std::memcpy(block.data() + at, &word, sizeof word);
}

// Copying the bytes lets a word be read at any address, aligned or not.
uint32_t loadWord(const unsigned char* at) {
    uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Expects the block to end on a 4-byte boundary and leaves it so. The translation entry starts at
// 12 and takes 8 + 25 + 4 bytes, ending at 49; padding brings the block to 52.
void appendEntry(std::vector<unsigned char>& block, const char* key, const void* value, std::size_t valueSize) {
    const std::size_t keySize = std::strlen(key) + 1;
    appendWord(block, static_cast<uint32_t>(keySize));
    appendWord(block, static_cast<uint32_t>(valueSize));
    block.insert(block.end(), key, key + keySize);
    const auto* valueBytes = static_cast<const unsigned char*>(value);
    block.insert(block.end(), valueBytes, valueBytes + valueSize);
    block.resize((block.size() + 3) & ~std::size_t{3}, 0);
}

std::vector<unsigned char> buildBlock(uint16_t language, uint16_t codePage,
                                      std::initializer_list<VersionString> strings) {
    std::vector<unsigned char> block(kMagic, kMagic + sizeof kMagic);
    // Leaves zeroed room for total size and entry count, which are stored once the entries are in
    // place.
    block.resize(kHeaderSize, 0);
    // The two words hold the halves in opposite order. Language 0x0409 with code page 0x04E4 gives
    // 0x04E40409 here, but 0x040904E4 for the string keys below.
    const uint32_t translation = uint32_t{language} | uint32_t{codePage} << 16;
    appendEntry(block, kTranslationKey, &translation, sizeof translation);
    const uint32_t languageCodePage = uint32_t{language} << 16 | codePage;
    for (const VersionString& string : strings) {
        // The sizeof counts the pattern's terminating zero, so the key fits exactly: "FileVersion"
        // needs 11 + 26 = 37 bytes.
        std::vector<char> key(std::strlen(string.name) + sizeof "\\StringFileInfo\\01234567\\");
        formatStringFileInfoKey(key.data(), key.size(), languageCodePage, string.name);
        appendEntry(block, key.data(), string.value, std::strlen(string.value) + 1);
    }
    storeWord(block, 4, static_cast<uint32_t>(block.size()));
    // The extra one is the translation entry.
    storeWord(block, 8, static_cast<uint32_t>(strings.size() + 1));
    return block;
}

}  // namespace

// The resource keeps a pointer into the block's storage. The block must therefore be declared
// before the resource, so that it is built first, and must not be resized afterwards.
VersionRegistration::VersionRegistration(uint16_t language, uint16_t codePage,
                                         std::initializer_list<VersionString> strings)
    : block(buildBlock(language, codePage, strings)),
      resource(kVersionResourceType, kVersionResourceName, block.data(), block.size()) {}

bool formatStringFileInfoKey(char* out, std::size_t size, uint32_t languageCodePage, const char* name) {
    if (out == nullptr || size == 0) {
        return false;
    }
    const int written =
        name == nullptr ? -1 : std::snprintf(out, size, "\\StringFileInfo\\%08" PRIx32 "\\%s", languageCodePage, name);
    // snprintf answers the length the whole key needs, without the zero, so a result equal to size
    // already means a cut key. A null name shares this path through -1.
    if (written < 0 || static_cast<std::size_t>(written) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// Uses the same lookup as GetFileVersionInfoA, so a buffer of the size answered here is large
// enough for the copy.
uint32_t GetFileVersionInfoSizeA(HMODULE module, uint32_t* handle) {
    if (handle != nullptr) {
        *handle = 0;
    }
    return static_cast<uint32_t>(FindModuleResource(module, kVersionResourceType, kVersionResourceName).size);
}

bool GetFileVersionInfoA(HMODULE module, uint32_t /*handle*/, uint32_t size, void* data) {
    const ResourceData resource = FindModuleResource(module, kVersionResourceType, kVersionResourceName);
    if (resource.data == nullptr || data == nullptr || size < resource.size) {
        return false;
    }
    std::memcpy(data, resource.data, resource.size);
    return true;
}

// Walks the entries in stored order and answers the first matching key. The block must be readable
// for at least its 12-byte header; from there the stored total size bounds the walk.
bool VerQueryValueA(const void* block, const char* subBlock, void** buffer, uint32_t* length) {
    if (block == nullptr || subBlock == nullptr || buffer == nullptr || length == nullptr) {
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(block);
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
        return false;
    }
    const std::size_t total = loadWord(bytes + 4);
    const uint32_t count = loadWord(bytes + 8);
    std::size_t at = kHeaderSize;
    for (uint32_t entry = 0; entry < count && total >= at + kEntryHeaderSize; ++entry) {
        const std::size_t keySize = loadWord(bytes + at);
        const std::size_t valueSize = loadWord(bytes + at + 4);
        const std::size_t keyAt = at + kEntryHeaderSize;
        // The order of the tests matters. The loop condition ensures total >= keyAt, and the key
        // size is checked before it is subtracted, so neither difference wraps. A zero key size
        // must fail before the terminator is read at keySize - 1. The terminator keeps strcasecmp
        // inside the key.
        if (keySize == 0 || total - keyAt < keySize || total - keyAt - keySize < valueSize ||
            bytes[keyAt + keySize - 1] != '\0') {
            return false;
        }
        if (strcasecmp(reinterpret_cast<const char*>(bytes + keyAt), subBlock) == 0) {
            *buffer = const_cast<unsigned char*>(bytes + keyAt + keySize);
            *length = static_cast<uint32_t>(valueSize);
            return true;
        }
        // Repeats the rounding of appendEntry: with at = 12, a 25-byte key and a 4-byte value end
        // at 49, and the next entry starts at 52.
        at = (keyAt + keySize + valueSize + 3) & ~std::size_t{3};
    }
    return false;
}

}  // namespace win
