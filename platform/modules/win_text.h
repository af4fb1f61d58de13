// Conversion between wide texts (4-byte wchar_t code points) and the 8-bit code page, which is
// UTF-8 here.
#pragma once

#include <string>
#include <string_view>

namespace win {

// Invalid code points (surrogates, values above U+10FFFF) become U+FFFD.
std::string wideToUtf8(std::wstring_view text);

// Invalid or truncated UTF-8 sequences become U+FFFD.
std::wstring utf8ToWide(std::string_view text);

}  // namespace win
