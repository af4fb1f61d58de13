// Tests of a module's version information: the block of this program's VERSION resource and its queries.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "win_module.h"
#include "win_version.h"

namespace {

// Reads version information out of the running program itself: the address of a static leads to
// the module, the module to its file name, and the name to a block whose size is asked for first
// and whose bytes are filled by a second call. The tests query that block by backslash paths, then
// try a shell, a null name, a buffer one byte short, foreign bytes and a block with a lowered size
// field.
std::string ownPath() {
    static const int anchor = 0;
    char path[PATH_MAX];
    uint32_t n = win::GetModuleFileNameA(win::moduleFromAddress(&anchor), path, sizeof path);
    return std::string(path, n);
}

std::vector<char> ownBlock() {
    uint32_t size = win::GetFileVersionInfoSizeA(ownPath().c_str());
    std::vector<char> block(size);
    EXPECT_TRUE(win::GetFileVersionInfoA(ownPath().c_str(), size, block.data()));
    return block;
}

TEST(VersionInfo, QueriesFindTheTranslationAndTheTextsUnderIt) {
    std::vector<char> block = ownBlock();
    ASSERT_FALSE(block.empty());
    void* value = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(win::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    uint32_t translation = 0;
    // Copied out byte by byte because a void pointer into a block of chars promises no alignment
    // for a 32-bit read.
    std::memcpy(&translation, value, 4);
    // The low word 0x0407 and the high word 0x04E4 appear in the paths below in the opposite
    // order, as 040704e4.
    EXPECT_EQ(translation, 0x04E40407u) << "language low, code page high";
    const struct {
        const char* path;
        const char* text;
    } cases[] = {
        {"\\StringFileInfo\\040704e4\\FileVersion", "1.2.3.4"},
        {"\\StringFileInfo\\040704E4\\LegalCopyright", "Copyright 2026 Tavelo"},
        {"\\StringFileInfo\\040904e4\\FileVersion", nullptr},  // another language
        {"\\StringFileInfo\\040704e4\\ProductName", nullptr},
        {"\\StringFileInfo\\040704e4\\", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        value = nullptr;
        bool found = win::VerQueryValueA(block.data(), c.path, &value, &length);
        ASSERT_EQ(found, c.text != nullptr);
        if (found) {
            EXPECT_STREQ(static_cast<const char*>(value), c.text);
            EXPECT_EQ(length, std::strlen(c.text) + 1);
        }
    }
}

TEST(VersionInfo, OtherFilesAndForeignBlocksHaveNone) {
    EXPECT_EQ(win::GetFileVersionInfoSizeA("/bin/sh"), 0u);
    EXPECT_EQ(win::GetFileVersionInfoSizeA(nullptr), 0u);
    std::vector<char> block = ownBlock();
    // Needs a block that is not empty: with size 0 the subtraction would wrap to a huge count.
    std::vector<char> tooSmall(block.size() - 1);
    EXPECT_FALSE(win::GetFileVersionInfoA(ownPath().c_str(), uint32_t(tooSmall.size()), tooSmall.data()));
    void* value = nullptr;
    const char foreign[] = "not a version block at all";
    EXPECT_FALSE(win::VerQueryValueA(foreign, "\\VarFileInfo\\Translation", &value, nullptr));
    // A block whose size field claims less than its texts need: nothing is read past it.
    std::vector<char> cut = block;
    // Only the copy is changed, so the path that is found in the full block must fail here because
    // of the size field alone.
    uint32_t shorter = 14;
    std::memcpy(cut.data() + 4, &shorter, 4);
    EXPECT_FALSE(win::VerQueryValueA(cut.data(), "\\StringFileInfo\\040704e4\\FileVersion", &value, nullptr));
}

}  // namespace
