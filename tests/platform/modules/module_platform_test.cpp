// The module stand-ins: module file name, resources, interlocked counts, GUIDs and wide text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "modulestate.h"
#include "win_guid.h"
#include "win_interlocked.h"
#include "win_module.h"
#include "win_resource.h"
#include "win_text.h"

namespace {

std::string executablePath() {
    char path[PATH_MAX];
    return realpath("/proc/self/exe", path) != nullptr ? path : "";
}

}  // namespace

TEST(WinModule, ModuleOfAnAddressIsItsResolvedFile) {
    static const int anchor = 0;
    win::HMODULE module = win::moduleFromAddress(&anchor);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module, gModuleHandle);  // the handler's objects are linked into this program
    EXPECT_EQ(win::moduleFromAddress(&anchor), module);
    char name[2048];
    const uint32_t length = win::GetModuleFileNameA(module, name, sizeof name);
    EXPECT_EQ(std::string(name), executablePath());
    EXPECT_EQ(length, executablePath().size());

    char tiny[5];
    // The answer is the full buffer size although only four characters and a terminator fit, which
    // lets a caller tell a cut name from a complete one.
    EXPECT_EQ(win::GetModuleFileNameA(module, tiny, sizeof tiny), 5u);  // cut, as Windows does
    EXPECT_EQ(std::string(tiny), executablePath().substr(0, 4));
    EXPECT_EQ(win::GetModuleFileNameA(nullptr, name, sizeof name), 0u);
    EXPECT_EQ(win::moduleFromAddress(nullptr), nullptr);
}

TEST(WinResource, SkinDescriptionIsFoundByEitherCase) {
    const win::ResourceData upper = win::FindModuleResource(gModuleHandle, "RCDATA", "SKIN.XML");
    const win::ResourceData lower = win::FindModuleResource(gModuleHandle, "rcdata", "skin.xml");
    ASSERT_NE(upper.data, nullptr);
    EXPECT_EQ(upper.data, lower.data);
    // Built from pointer and size, so the resource needs no terminator.
    const std::string text(static_cast<const char*>(upper.data), upper.size);
    EXPECT_NE(text.find("<template name=\"AudioCodecSettings\">"), std::string::npos);
    EXPECT_NE(text.find("name=\"EncoderView\""), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(win::FindModuleResource(gModuleHandle, "BINARY", "SKIN.XML").data, nullptr);
    EXPECT_EQ(win::FindModuleResource(gModuleHandle, nullptr, "SKIN.XML").size, 0u);
}

TEST(WinInterlocked, AnswersTheValueBefore) {
    std::atomic<int32_t> count{5};
    EXPECT_EQ(win::InterlockedExchangeAdd(count, 3), 5);
    EXPECT_EQ(win::InterlockedCompareExchange(count, 1, 7), 8);
    EXPECT_EQ(count.load(), 8);
    // The exchange happens only when the last argument matches the current value: 7 against 8
    // above left the count alone, while 8 against 8 stores 1. Both calls answer 8, so the load
    // afterwards is what tells them apart.
    EXPECT_EQ(win::InterlockedCompareExchange(count, 1, 8), 8);
    EXPECT_EQ(count.load(), 1);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&count] {
            for (int i = 0; i < 10000; ++i) {
                win::InterlockedExchangeAdd(count, 1);
            }
        });
    }
    // The threads hold a reference to the local count, so all must end before it is read or goes
    // out of scope.
    for (auto& thread : threads) {
        thread.join();
    }
    // The count starts at 1 here, and four threads add 10000 each; a lost update would leave it
    // lower.
    EXPECT_EQ(count.load(), 40001);
}

TEST(WinGuid, RandomVersion4Identifiers) {
    uint8_t a[16] = {};
    uint8_t b[16] = {};
    ASSERT_TRUE(win::CoCreateGuid(a));
    ASSERT_TRUE(win::CoCreateGuid(b));
    EXPECT_NE(std::memcmp(a, b, 16), 0);
    // The version digit is in byte 7, not 6, because the third GUID field is stored with its low
    // byte first.
    EXPECT_EQ(a[7] >> 4, 4);
    EXPECT_EQ(a[8] & 0xC0, 0x80);
    EXPECT_FALSE(win::CoCreateGuid(nullptr));
}

TEST(WinText, WideAndUtf8RoundTripAndReplaceInvalidUnits) {
    const std::wstring wide = L"L\u00e4nge \U0001F3B5";
    const std::string utf8 = win::wideToUtf8(wide);
    EXPECT_EQ(utf8, "L\xc3\xa4nge \xf0\x9f\x8e\xb5");
    EXPECT_EQ(win::utf8ToWide(utf8), wide);
    // A lone surrogate and a value above 0x10FFFF are not characters, so each turns into the three
    // bytes of U+FFFD. The array has no terminator, hence the explicit length of 3 in the view.
    const wchar_t invalid[] = {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), L'x'};
    EXPECT_EQ(win::wideToUtf8(std::wstring_view(invalid, 3)), "\xef\xbf\xbd\xef\xbf\xbdx");
    // Overlong, truncated and stray continuation bytes.
    EXPECT_EQ(win::utf8ToWide("\xc0\xaf"
                              "a\x80\xe2\x82"),
              L"\uFFFDa\uFFFD\uFFFD");
}
