// The plug-in's version resource: built from the project's version, fetched by module, read by key.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "win_module.h"
#include "win_version.h"

namespace {

constexpr char kNotice[] = "Copyright (C) 2026 Tavelo DTS encoder developers";

// The version block of the module this test is linked into, fetched as the about box fetches it.
std::vector<unsigned char> fetchBlock() {
    static const int anchor = 0;
    const win::HMODULE module = win::moduleFromAddress(&anchor);
    uint32_t handle = 7;
    const uint32_t size = win::GetFileVersionInfoSizeA(module, &handle);
    EXPECT_EQ(handle, 0u);
    std::vector<unsigned char> block(size);
    EXPECT_TRUE(size > 0 && win::GetFileVersionInfoA(module, handle, size, block.data()));
    return block;
}

// The string value of a key, or "not found".
std::string query(const std::vector<unsigned char>& block, const char* key) {
    void* value = nullptr;
    uint32_t length = 0;
    if (!win::VerQueryValueA(block.data(), key, &value, &length)) {
        return "not found";
    }
    const char* text = static_cast<const char*>(value);
    EXPECT_EQ(length, std::strlen(text) + 1);
    return text;
}

uint32_t turnedTranslation(const std::vector<unsigned char>& block) {
    void* value = nullptr;
    uint32_t length = 0;
    EXPECT_TRUE(win::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    EXPECT_EQ(length, 4u);
    uint32_t word = 0;
    std::memcpy(&word, value, sizeof word);
    EXPECT_EQ(word, 0x04E40409u);  // US English in the low half, code page 1252 in the high half
    return word << 16 | word >> 16;
}

}  // namespace

TEST(VersionResource, AnswersTheProjectVersionAndNoticeUnderItsTranslation) {
    const std::vector<unsigned char> block = fetchBlock();
    ASSERT_FALSE(block.empty());
    char key[64];
    ASSERT_TRUE(win::formatStringFileInfoKey(key, sizeof key, turnedTranslation(block), "FileVersion"));
    EXPECT_STREQ(key, "\\StringFileInfo\\040904e4\\FileVersion");

    const struct {
        const char* key;
        std::string expected;
    } cases[] = {
        {"\\StringFileInfo\\040904e4\\FileVersion", DTS_PROJECT_VERSION},
        {"\\StringFileInfo\\040904e4\\ProductVersion", DTS_PROJECT_VERSION},
        {"\\StringFileInfo\\040904e4\\LegalCopyright", kNotice},
        {"\\stringfileinfo\\040904E4\\fileversion", DTS_PROJECT_VERSION},  // keys ignore case
        {"\\StringFileInfo\\040904e4\\Comments", "not found"},
        {"\\StringFileInfo\\040704e4\\FileVersion", "not found"},  // another translation
        {"\\StringFileInfo\\040904e4", "not found"},
        {"", "not found"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(query(block, c.key), c.expected) << c.key;
    }
}

TEST(VersionResource, FetchNeedsRoomForTheWholeBlock) {
    static const int anchor = 0;
    const win::HMODULE module = win::moduleFromAddress(&anchor);
    const uint32_t size = win::GetFileVersionInfoSizeA(module, nullptr);
    ASSERT_GT(size, 0u);
    std::vector<unsigned char> buffer(size + 8, 0xAB);
    EXPECT_FALSE(win::GetFileVersionInfoA(module, 0, size - 1, buffer.data()));
    EXPECT_EQ(buffer[0], 0xAB);  // nothing written
    EXPECT_FALSE(win::GetFileVersionInfoA(module, 0, size, nullptr));
    EXPECT_TRUE(win::GetFileVersionInfoA(module, 0, size + 8, buffer.data()));
    EXPECT_EQ(buffer[size], 0xAB);  // nothing written past the block
}

TEST(VersionResource, QueriesRefuseNullArgumentsAndForeignOrDamagedBlocks) {
    std::vector<unsigned char> block = fetchBlock();
    ASSERT_GE(block.size(), 20u);
    void* value = nullptr;
    uint32_t length = 0;
    const char* key = "\\StringFileInfo\\040904e4\\FileVersion";
    EXPECT_FALSE(win::VerQueryValueA(nullptr, key, &value, &length));
    EXPECT_FALSE(win::VerQueryValueA(block.data(), nullptr, &value, &length));
    EXPECT_FALSE(win::VerQueryValueA(block.data(), key, nullptr, &length));
    EXPECT_FALSE(win::VerQueryValueA(block.data(), key, &value, nullptr));

    const std::vector<unsigned char> foreign(64, 0);
    EXPECT_EQ(query(foreign, key), "not found");

    // A block whose stated size ends inside its first entry, and one whose first key claims to
    // run past the block: neither is read beyond its end.
    std::vector<unsigned char> shortened = block;
    const uint32_t stated = 16;
    std::memcpy(shortened.data() + 4, &stated, sizeof stated);
    EXPECT_EQ(query(shortened, key), "not found");
    std::vector<unsigned char> overlong = block;
    const uint32_t keySize = 0x7FFFFFF0;
    std::memcpy(overlong.data() + 12, &keySize, sizeof keySize);
    EXPECT_EQ(query(overlong, key), "not found");
}

TEST(VersionResource, KeysPrintTheTurnedWordAsEightHexDigits) {
    const struct {
        uint32_t word;
        const char* expected;
    } cases[] = {
        {0x040704E4, "\\StringFileInfo\\040704e4\\FileVersion"},
        {0xFFFF0000, "\\StringFileInfo\\ffff0000\\FileVersion"},
        {0x00000001, "\\StringFileInfo\\00000001\\FileVersion"},
    };
    char key[64];
    for (const auto& c : cases) {
        EXPECT_TRUE(win::formatStringFileInfoKey(key, sizeof key, c.word, "FileVersion"));
        EXPECT_STREQ(key, c.expected);
    }
    char tiny[12] = "x";
    EXPECT_FALSE(win::formatStringFileInfoKey(tiny, sizeof tiny, 0x040904E4, "FileVersion"));
    EXPECT_STREQ(tiny, "");
    EXPECT_FALSE(win::formatStringFileInfoKey(key, sizeof key, 0x040904E4, nullptr));
}

// The registration is an object of the plug-in itself, not one a static archive could drop.
TEST(VersionResource, ThePluginCarriesTheBlock) {
    std::ifstream file(TAVELO_DTS_ENCODER_PATH, std::ios::binary);
    ASSERT_TRUE(file) << TAVELO_DTS_ENCODER_PATH;
    const std::string image{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_NE(image.find(kNotice), std::string::npos);
    EXPECT_NE(image.find("\\VarFileInfo\\Translation"), std::string::npos);
}
