// String operations; every change of length reallocates the text, so the buffer is never larger
// than the text.
#include "fstring.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "win_text.h"

namespace Corvane {

namespace {

// Each string owns one terminated heap text, or a null pointer when it is empty, and measures the
// text on demand instead of storing a length. Inserting, removing and replacing all end in splice,
// which builds a new buffer before it frees the old one. Searches and comparisons go through a
// shared case rule, which falls back to this process-wide flag when the caller names no mode.
// Conversions from wide text first build a temporary string and then hand it to assign.
bool gCaseSensitive = true;

bool insensitive(int32 mode) {
    // An explicit mode wins over the flag; a value that is neither of the two explicit modes
    // counts as the default.
    return mode == kCaseInsensitive || (mode != kCaseSensitive && !gCaseSensitive);
}

int32 sign(int value) {
    // The C comparison functions promise only the sign of their result, so it is reduced to -1, 0
    // or 1 here.
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Length of text bounded by n (n < 0: the whole text); 0 for null.
int32 boundedLength(const char* text, int32 n) {
    if (text == nullptr) {
        return 0;
    }
    // With a bound, strnlen looks at no more than n bytes, so the text needs no terminator within
    // them.
    const std::size_t whole = n < 0 ? std::strlen(text) : strnlen(text, static_cast<std::size_t>(n));
    return static_cast<int32>(std::min<std::size_t>(whole, INT32_MAX));
}

int compareBytes(const char* a, const char* b, std::size_t n, int32 mode) {
    return insensitive(mode) ? strncasecmp(a, b, n) : std::strncmp(a, b, n);
}

bool matchesAt(const char* text, const char* what, int32 n, int32 mode) {
    return compareBytes(text, what, static_cast<std::size_t>(n), mode) == 0;
}

}  // namespace

int32 StringView::compare(const char* text, int32 mode) const {
    const char* other = text != nullptr ? text : "";
    const std::size_t otherLength = strnlen(other, static_cast<std::size_t>(length));
    // This is a prefix test, not a test for equality: a view of "abc" against "abcd" gives 0,
    // because only three bytes count. Against "ab" the common part matches and the longer view
    // wins with 1.
    if (otherLength < static_cast<std::size_t>(length)) {
        const int head = compareBytes(ptr, other, otherLength, mode);
        return head != 0 ? sign(head) : 1;
    }
    return sign(compareBytes(ptr, other, static_cast<std::size_t>(length), mode));
}

int32 StringView::compare(const String& text, int32 mode) const {
    return compare(text.text(), mode);
}

int32 StringView::copyToBuffer(char* buffer, int32 capacity) const {
    if (buffer == nullptr || capacity <= 0) {
        return 0;
    }
    const int32 n = std::min(length, capacity - 1);
    std::memcpy(buffer, ptr, static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return n;
}

String::String(const char* text, int32 length) {
    // assign measures and frees data, so this relies on the member's null initializer having run.
    // If the allocation fails, the string is simply empty.
    assign(text, length);
}

String::String(const String& other, int32 length) {
    assign(other, length);
}

String::String(const String& other) {
    assign(other);
}

// Taking the pointer and clearing the source leaves a single owner, so the text is freed once.
String::String(String&& other) noexcept : data(other.data) {
    other.data = nullptr;
}

String::String(char c, int32 count) {
    assignChars(c, count);
}

String& String::operator=(const String& other) {
    assign(other);
    return *this;
}

String& String::operator=(String&& other) noexcept {
    // Without this check, a self-move would free the text it is about to keep.
    if (this != &other) {
        std::free(data);
        data = other.data;
        other.data = nullptr;
    }
    return *this;
}

String& String::operator=(const char* text) {
    assign(text);
    return *this;
}

String::~String() {
    std::free(data);
}

void String::setCaseSensitiveDefault(bool sensitive) {
    gCaseSensitive = sensitive;
}

bool String::caseSensitiveDefault() {
    return gCaseSensitive;
}

int32 String::length() const {
    return boundedLength(data, -1);
}

// The core edit. Callers must have checked that position and count lie inside the current text,
// because the copies below use them unchecked. On failure the old text is still in place.
bool String::splice(int32 position, int32 count, const char* source, int32 n) {
    const int32 oldLength = length();
    // The sum is formed in 64 bits, so a large n cannot wrap before the limit is tested; the limit
    // leaves room for the terminator.
    const int64 newLength = int64{oldLength} - count + n;
    if (newLength > INT32_MAX - 1) {
        return false;
    }
    // Empty text is held as a null pointer, for which text() supplies "".
    if (newLength == 0) {
        std::free(data);
        data = nullptr;
        return true;
    }
    char* fresh = static_cast<char*>(std::malloc(static_cast<std::size_t>(newLength) + 1));
    if (fresh == nullptr) {
        return false;
    }
    std::memcpy(fresh, text(), static_cast<std::size_t>(position));
    // source may be null when nothing is inserted, and memcpy must not be given a null pointer.
    if (n > 0) {
        std::memcpy(fresh + position, source, static_cast<std::size_t>(n));
    }
    // Append what followed the replaced span. For "hello" with position 1, count 3 and source
    // "XY", the parts are "h", "XY" and "o", so newLength is 5 - 3 + 2 = 4.
    std::memcpy(fresh + position + n, text() + position + count,
                static_cast<std::size_t>(oldLength - position - count));
    fresh[newLength] = '\0';
    std::free(data);  // after the copy: source may lie in the old text
    data = fresh;
    return true;
}

bool String::spliceChars(int32 position, int32 count, char c, int32 n) {
    // A count of 0 or less becomes a pure removal; converted to size_t, a negative one would turn
    // into a huge length below.
    if (n <= 0) {
        return splice(position, count, nullptr, 0);
    }
    const std::string run(static_cast<std::size_t>(n), c);
    return splice(position, count, run.data(), n);
}

// Sets the buffer size rather than the text length: "abc" resized to 10 gets 11 bytes but still
// has length 3, while resized to 2 it becomes "ab".
bool String::resize(int32 n) {
    if (n <= 0) {
        std::free(data);
        data = nullptr;
        return true;
    }
    // Measure before realloc, since shrinking may cut off the old terminator.
    const int32 keep = std::min(length(), n);
    char* grown = static_cast<char*>(std::realloc(data, static_cast<std::size_t>(n) + 1));
    // A failed realloc leaves the old block valid, so data is kept until success is known.
    if (grown == nullptr) {
        return false;
    }
    grown[keep] = '\0';
    data = grown;
    return true;
}

bool String::assign(const char* text, int32 n) {
    // Assigning a string its own text can only shorten it: "abcdef" with n = 3 removes from
    // position 3, and a bound that covers the whole text changes nothing.
    if (text != nullptr && text == data) {
        const int32 keep = boundedLength(text, n);
        return keep == length() || remove(keep);
    }
    return splice(0, length(), text, boundedLength(text, n));
}

bool String::assign(const String& text, int32 n) {
    if (&text == this) {
        return true;
    }
    return assign(text.text(), n);
}

bool String::assignChars(char c, int32 n) {
    return spliceChars(0, length(), c, n);
}

bool String::append(const char* text, int32 n) {
    return splice(length(), 0, text, boundedLength(text, n));
}

bool String::append(const String& text, int32 n) {
    return append(text.text(), n);
}

bool String::appendChars(char c, int32 n) {
    return spliceChars(length(), 0, c, n);
}

bool String::insert(int32 position, const char* text, int32 n) {
    // position may equal the length, which makes the insertion an append.
    if (position < 0 || position > length()) {
        return false;
    }
    return splice(position, 0, text, boundedLength(text, n));
}

bool String::insertChars(int32 position, char c, int32 n) {
    if (position < 0 || position > length()) {
        return false;
    }
    return spliceChars(position, 0, c, n);
}

bool String::replace(int32 position, int32 count, const char* text, int32 n) {
    const int32 len = length();
    if (position < 0 || position > len) {
        return false;
    }
    // A negative or overlong count means the rest of the text: in "abcdef", position 4 with count
    // 10 replaces 2 bytes. remove treats an overlong count differently.
    const int32 span = (count < 0 || count > len - position) ? len - position : count;
    return splice(position, span, text, boundedLength(text, n));
}

bool String::replaceChars(int32 position, int32 count, char c, int32 n) {
    const int32 len = length();
    if (position < 0 || position > len) {
        return false;
    }
    const int32 span = (count < 0 || count > len - position) ? len - position : count;
    return spliceChars(position, span, c, n);
}

bool String::remove(int32 position, int32 count) {
    const int32 len = length();
    if (position < 0 || position > len) {
        return false;
    }
    const int32 span = count < 0 ? len - position : count;
    // Unlike replace, a count that runs past the end is refused and the text stays unchanged.
    if (span > len - position) {
        return false;
    }
    return splice(position, span, nullptr, 0);
}

int32 String::find(const char* what, int32 n, int32 mode) const {
    const int32 whatLength = boundedLength(what, n);
    const int32 len = length();
    // A null or empty pattern is never found. The test on len also keeps a null data out of the
    // loop.
    if (whatLength == 0 || len == 0) {
        return -1;
    }
    // The last start tried is len - whatLength, so for "lo" in "hello" i runs up to 3, where it
    // matches.
    for (int32 i = 0; i + whatLength <= len; ++i) {
        if (matchesAt(data + i, what, whatLength, mode)) {
            return i;
        }
    }
    return -1;
}

int32 String::findChar(char c, int32 mode) const {
    const char pattern[2] = {c, '\0'};
    return c == '\0' ? -1 : find(pattern, 1, mode);
}

int32 String::findLast(const char* what, int32 n, int32 mode) const {
    const int32 whatLength = boundedLength(what, n);
    const int32 len = length();
    if (whatLength == 0 || len == 0) {
        return -1;
    }
    // A pattern longer than the text makes the starting index negative, so the loop does not run.
    for (int32 i = len - whatLength; i >= 0; --i) {
        if (matchesAt(data + i, what, whatLength, mode)) {
            return i;
        }
    }
    return -1;
}

int32 String::findLastChar(char c, int32 mode) const {
    const char pattern[2] = {c, '\0'};
    return c == '\0' ? -1 : findLast(pattern, 1, mode);
}

int32 String::replaceAll(const char* what, const char* with, bool all) {
    const int32 whatLength = boundedLength(what, -1);
    // A null replacement has length 0, so the matches are deleted.
    const int32 withLength = boundedLength(with, -1);
    int32 position = find(what, whatLength);
    if (position < 0) {
        return 0;
    }
    int32 replaced = 0;
    while (position >= 0 && splice(position, whatLength, with, withLength)) {
        ++replaced;
        if (!all) {
            break;
        }
        // Search on after the inserted text, so a replacement that holds the pattern ends.
        const int32 next = position + withLength;
        // find has no start offset, so it searches a copy of the remainder and next is added back.
        // Replacing "b" by "xy" in "abab" first gives "axyab" with next 3; "b" is at 1 in "ab", so
        // position becomes 4.
        const int32 found = String(text() + next).find(what, whatLength);
        position = found < 0 ? -1 : next + found;
    }
    return (all && replaced > 1) ? 2 : 1;
}

int32 String::compare(const char* other, int32 mode) const {
    const char* right = other != nullptr ? other : "";
    return sign(insensitive(mode) ? strcasecmp(text(), right) : std::strcmp(text(), right));
}

int32 String::compareAt(const char* other, int32 n, int32 mode) const {
    const char* right = other != nullptr ? other : "";
    // A negative n compares only as many bytes as other has, which tests for a prefix: "hello"
    // against "he" gives 0. With n = 5 the same pair gives 1.
    const std::size_t count = n < 0 ? std::strlen(right) : static_cast<std::size_t>(n);
    return sign(compareBytes(text(), right, count, mode));
}

String String::substring(int32 position, int32 count) const {
    const int32 len = length();
    // A position at the end or outside the text gives an empty string instead of an error.
    if (position < 0 || position >= len || count == 0) {
        return {};
    }
    const int32 span = (count < 0 || count > len - position) ? len - position : count;
    return String(data + position, span);
}

StringView String::textView(int32 position, int32 count) const {
    const int32 len = length();
    // Out-of-range positions are moved to the nearest end: in "hello", position 3 with count 10
    // views 2 bytes. A negative count gives an empty view, whereas in substring it means the rest.
    const int32 start = std::clamp(position, 0, len);
    const int32 span = count < 0 ? 0 : std::min(count, len - start);
    return {text() + start, span, this};
}

char String::charToLower(char c) {
    // Only ASCII letters change, so the bytes of multi-byte UTF-8 characters pass through intact,
    // whatever the locale.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char String::charToUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void String::toLower() {
    // The length does not change, so the edit is done in place; for empty text the loop never
    // touches the null data.
    for (int32 i = 0, n = length(); i < n; ++i) {
        data[i] = charToLower(data[i]);
    }
}

void String::toUpper() {
    for (int32 i = 0, n = length(); i < n; ++i) {
        data[i] = charToUpper(data[i]);
    }
}

void String::trimLeading() {
    int32 start = 0;
    const int32 len = length();
    // isspace is undefined for negative values other than EOF, which a plain char above 0x7F may
    // yield, hence the cast.
    while (start < len && std::isspace(static_cast<unsigned char>(data[start]))) {
        ++start;
    }
    remove(0, start);
}

void String::trimTrailing() {
    int32 end = length();
    while (end > 0 && std::isspace(static_cast<unsigned char>(data[end - 1]))) {
        --end;
    }
    remove(end);
}

void String::trim() {
    trimTrailing();
    trimLeading();
}

void String::trimToAlpha(bool lettersOnly) {
    // Only the two ends are trimmed; what lies between kept characters stays. "--a1--" becomes
    // "a1", or "a" when only letters count.
    auto keep = [lettersOnly](char c) {
        const auto u = static_cast<unsigned char>(c);
        return lettersOnly ? std::isalpha(u) != 0 : std::isalnum(u) != 0;
    };
    int32 end = length();
    while (end > 0 && !keep(data[end - 1])) {
        --end;
    }
    remove(end);
    int32 start = 0;
    // After the cut above, end is the new length. If nothing was kept it is 0, and this loop does
    // not read data.
    while (start < end && !keep(data[start])) {
        ++start;
    }
    remove(0, start);
}

void String::replaceChar(char from, char to) {
    for (int32 i = 0, n = length(); i < n; ++i) {
        if (data[i] == from) {
            data[i] = to;
        }
    }
}

void String::removeChar(char c) {
    std::string kept;
    for (int32 i = 0, n = length(); i < n; ++i) {
        if (data[i] != c) {
            kept += data[i];
        }
    }
    // The text is reallocated once, after the filtering, rather than for each removed character.
    assign(kept.c_str());
}

int64 String::toInt64() const {
    // strtoll skips leading white space, stops at the first character that is not part of the
    // number, gives 0 when there is none and saturates at the 64-bit limits.
    return std::strtoll(text(), nullptr, 10);
}

bool String::scanFirstNumber(int32* out) const {
    const char* p = text();
    // Everything before the first digit is skipped, a minus sign included: "ab-12x7" gives 12.
    while (*p != '\0' && !std::isdigit(static_cast<unsigned char>(*p))) {
        ++p;
    }
    if (*p == '\0') {
        return false;
    }
    int64 value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        // Clamping after each digit keeps the next product within 64 bits, however long the run of
        // digits is.
        value = std::min<int64>(value * 10 + (*p - '0'), INT32_MAX);
    }
    // A null out turns the call into a mere test for a digit.
    if (out != nullptr) {
        *out = static_cast<int32>(value);
    }
    return true;
}

int32 String::copyTo(char* out, int32 position, int32 count) const {
    const int32 len = length();
    if (out == nullptr || position < 0 || position > len) {
        return 0;
    }
    // A negative count copies the rest. out must have room for n + 1 bytes; a refused request
    // leaves it untouched.
    const int32 n = count < 0 ? len - position : count;
    if (n > len - position) {
        return 0;
    }
    std::memcpy(out, text() + position, static_cast<std::size_t>(n));
    out[n] = '\0';
    return n;
}

bool String::printf(const char* format, ...) {
    // Formatting goes to a separate buffer, so an argument may be this string's own text. Output
    // beyond 4095 bytes is cut, and the call still counts as a success because vsnprintf answers
    // the full length.
    char buffer[4096];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return written >= 0 && assign(buffer);
}

void String::swap(String& other) noexcept {
    std::swap(data, other.data);
}

void String::adopt(char* heapText) {
    // Ownership passes to the string, so heapText must come from malloc or its relatives. Adopting
    // the current pointer changes nothing, where freeing it would leave data dangling.
    if (heapText != data) {
        std::free(data);
        data = heapText;
    }
}

char* String::takeText() {
    // The caller now owns the block and releases it with std::free; for an empty string the result
    // may be null.
    char* taken = data;
    data = nullptr;
    return taken;
}

bool String::setFromWide(const wchar_t* wide, int32 count) {
    if (wide == nullptr) {
        return assign(nullptr);
    }
    // count is an upper bound; a terminator before it ends the text earlier.
    const std::size_t n = count < 0 ? std::wcslen(wide) : wcsnlen(wide, static_cast<std::size_t>(count));
    return assign(win::wideToUtf8(std::wstring_view(wide, n)).c_str());
}

int32 String::copyToWide(wchar_t* out, int32 count) const {
    if (out == nullptr) {
        return 0;
    }
    const std::wstring wide = win::utf8ToWide(text());
    // count includes the terminator, so 4 holds three characters of "hello". A negative count
    // means out has room for the whole text.
    const std::size_t capacity = count < 0 ? wide.size() + 1 : static_cast<std::size_t>(count);
    if (capacity == 0) {
        return 0;
    }
    const std::size_t n = std::min(wide.size(), capacity - 1);
    std::wmemcpy(out, wide.data(), n);
    out[n] = L'\0';
    return static_cast<int32>(n);
}

bool String::setFromWideLowBytes(const int16* wide, int32 length) {
    std::string bytes;
    for (int32 i = 0; wide != nullptr && (length < 0 || i < length) && wide[i] != 0; ++i) {
        // Only the low byte of each unit is kept, so 0x0141 becomes 0x41.
        bytes += static_cast<char>(wide[i] & 0xFF);
    }
    return assign(bytes.c_str());
}

int32 String::copyToWideZeroExtended(int16* out, int32 capacity) const {
    // A negative capacity means out can hold the whole text and its terminator.
    const int32 n = capacity < 0 ? length() + 1 : capacity;
    if (out == nullptr || n <= 0) {
        return 0;
    }
    const int32 copied = std::min(length(), n - 1);
    for (int32 i = 0; i < copied; ++i) {
        // Going through unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9, not
        // 0xFFE9.
        out[i] = static_cast<int16>(static_cast<unsigned char>(data[i]));
    }
    out[copied] = 0;
    return copied;
}

bool String::setFromUtf8(const char* utf8) {
    if (utf8 == nullptr) {
        return assign(nullptr);
    }
    return assign(win::wideToUtf8(win::utf8ToWide(utf8)).c_str());
}

String operator+(const String& a, const String& b) {
    // The result starts as a copy, so neither operand changes; a failed append would leave just
    // that copy.
    String result(a);
    result.append(b);
    return result;
}

String operator+(const String& a, const char* b) {
    String result(a);
    result.append(b);
    return result;
}

String operator+(const char* a, const String& b) {
    String result(a);
    result.append(b);
    return result;
}

String operator+(const String& a, char b) {
    String result(a);
    result.appendChars(b, 1);
    return result;
}

String operator+(char a, const String& b) {
    String result(a, 1);
    result.append(b);
    return result;
}

}  // namespace Corvane
