// The SDK's 8-bit text (UTF-8 here) on the C heap, with views into it.
#pragma once

#include <cstddef>

#include "corvanetypes.h"

namespace Corvane {

class String;

// Comparison and search modes.
inline constexpr int32 kCaseDefault = 0;
inline constexpr int32 kCaseSensitive = 1;
inline constexpr int32 kCaseInsensitive = 2;

// A reference into a String's text: it stays valid while the string is not changed.
struct StringView {
    const char* ptr;
    int32 length;
    const String* owner;

    // Compares the view's bytes with the first bytes of text (null counts as empty).
    int32 compare(const char* text, int32 mode = kCaseDefault) const;
    int32 compare(const String& text, int32 mode = kCaseDefault) const;
    // Copies at most capacity - 1 bytes and terminates; answers the bytes copied.
    int32 copyToBuffer(char* buffer, int32 capacity) const;
};

class String {
public:
    String() = default;
    String(const char* text, int32 length = -1);  // NOLINT: texts convert implicitly
    String(const String& other, int32 length);
    String(const String& other);
    String(String&& other) noexcept;
    String(char c, int32 count);
    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char* text);
    ~String();

    // Conversions to and from wide texts and UTF-8.
    virtual bool setFromWide(const wchar_t* text, int32 count);
    virtual int32 copyToWide(wchar_t* out, int32 count) const;
    virtual bool setFromWideLowBytes(const int16* text, int32 length);
    virtual int32 copyToWideZeroExtended(int16* out, int32 length) const;
    virtual bool setFromUtf8(const char* text);

    static void setCaseSensitiveDefault(bool sensitive);
    static bool caseSensitiveDefault();

    const char* text() const { return data != nullptr ? data : ""; }
    int32 length() const;
    bool isEmpty() const { return length() == 0; }

    bool resize(int32 n);
    bool assign(const char* text, int32 n = -1);
    bool assign(const String& text, int32 n = -1);
    bool assignChars(char c, int32 n);
    bool append(const char* text, int32 n = -1);
    bool append(const String& text, int32 n = -1);
    bool appendChars(char c, int32 n);
    bool insert(int32 position, const char* text, int32 n = -1);
    bool insertChars(int32 position, char c, int32 n);
    bool replace(int32 position, int32 count, const char* text, int32 n = -1);
    bool replaceChars(int32 position, int32 count, char c, int32 n);
    bool remove(int32 position, int32 count = -1);

    int32 find(const char* text, int32 n = -1, int32 mode = kCaseDefault) const;
    int32 findChar(char c, int32 mode = kCaseDefault) const;
    int32 findLast(const char* text, int32 n = -1, int32 mode = kCaseDefault) const;
    int32 findLastChar(char c, int32 mode = kCaseDefault) const;
    // 0 nothing found, 1 replaced, 2 replaced more than one occurrence (with all set).
    int32 replaceAll(const char* what, const char* with, bool all);

    int32 compare(const char* text, int32 mode = kCaseDefault) const;
    int32 compareAt(const char* text, int32 n, int32 mode = kCaseDefault) const;
    bool operator==(const char* text) const { return compare(text) == 0; }

    String substring(int32 position, int32 count = -1) const;
    StringView textView(int32 position, int32 count) const;

    void toLower();
    void toUpper();
    static char charToLower(char c);
    static char charToUpper(char c);
    void trimLeading();
    void trimTrailing();
    void trim();
    void trimToAlpha(bool lettersOnly);
    void replaceChar(char from, char to);
    void removeChar(char c);

    int64 toInt64() const;
    bool scanFirstNumber(int32* out) const;
    int32 copyTo(char* out, int32 position, int32 count) const;
    bool printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    void swap(String& other) noexcept;
    void adopt(char* heapText);
    char* takeText();

private:
    // Replaces count bytes at position by n bytes of source (which may lie in this string).
    bool splice(int32 position, int32 count, const char* source, int32 n);
    bool spliceChars(int32 position, int32 count, char c, int32 n);

    char* data = nullptr;
};

String operator+(const String& a, const String& b);
String operator+(const String& a, const char* b);
String operator+(const char* a, const String& b);
String operator+(const String& a, char b);
String operator+(char a, const String& b);

}  // namespace Corvane
