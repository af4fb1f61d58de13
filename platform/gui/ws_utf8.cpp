// UTF-8, the window system's text encoding: characters read and written, and bytes that are no
// UTF-8 read as Latin-1 characters, so that every text draws.
#include "ws_internal.h"

namespace ws {

namespace {

bool continuation(uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the sequence a lead byte starts and the bits it carries; 0 for no lead byte.
size_t sequenceLength(uint8_t lead) {
    return lead < 0x80                 ? 1
         : lead >= 0xC2 && lead < 0xE0 ? 2
         : lead >= 0xE0 && lead < 0xF0 ? 3
         : lead >= 0xF0 && lead < 0xF5 ? 4
                                       : 0;
}

}  // namespace

uint32_t utf8Next(const std::string& text, size_t* at) {
    const auto lead = static_cast<uint8_t>(text[*at]);
    const size_t length = sequenceLength(lead);
    if (length <= 1 || *at + length > text.size()) {
        ++*at;
        return lead;
    }
    uint32_t c = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<uint8_t>(text[*at + i]);
        if (!continuation(byte)) {
            ++*at;
            return lead;
        }
        c = c << 6 | (byte & 0x3F);
    }
    static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
        ++*at;
        return lead;
    }
    *at += length;
    return c;
}

void utf8Append(std::string& text, uint32_t c) {
    if (c < 0x80) {
        text += char(c);
        return;
    }
    if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
        c = 0xFFFD;
    const size_t length = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    static const uint8_t kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    text += char(kLead[length] | (c >> (6 * (length - 1))));
    for (size_t i = length - 1; i > 0; --i)
        text += char(0x80 | ((c >> (6 * (i - 1))) & 0x3F));
}

std::string utf8Valid(const std::string& text) {
    std::string valid;
    valid.reserve(text.size());
    for (size_t at = 0; at < text.size();)
        utf8Append(valid, utf8Next(text, &at));
    return valid;
}

size_t utf8Previous(const std::string& text, size_t at) {
    if (at == 0)
        return 0;
    size_t back = at - 1;
    while (back > 0 && at - back < 4 && continuation(static_cast<uint8_t>(text[back])))
        --back;
    size_t next = back;
    utf8Next(text, &next);
    return next == at ? back : at - 1;
}

size_t utf8After(const std::string& text, size_t at) {
    if (at >= text.size())
        return text.size();
    utf8Next(text, &at);
    return at;
}

}  // namespace ws
