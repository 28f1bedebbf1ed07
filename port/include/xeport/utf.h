// UTF-8 and UTF-16, one rule everywhere: what cannot be read becomes U+FFFD. A
// lone surrogate (high or low) is one U+FFFD; in UTF-8, each maximal ill-formed
// subpart (a stray continuation byte, a truncated sequence, an overlong form, an
// encoded surrogate, a value above U+10FFFF) is one U+FFFD, as Unicode recommends.
// The strict forms refuse such input instead (MB_ERR_INVALID_CHARS,
// WC_ERR_INVALID_CHARS).
#pragma once

#include <string>
#include <string_view>

#include "xeport/export.h"

namespace xeport {

// Appends one code point as UTF-8; a surrogate or a value above U+10FFFF is
// written as U+FFFD.
inline void AppendUtf8(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
        out += (char)c;
    } else if (c < 0x800) {
        out += (char)(0xC0 | (c >> 6));
        out += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += (char)(0xE0 | (c >> 12));
        out += (char)(0x80 | ((c >> 6) & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    } else {
        out += (char)(0xF0 | (c >> 18));
        out += (char)(0x80 | ((c >> 12) & 0x3F));
        out += (char)(0x80 | ((c >> 6) & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    }
}

// The code point at s[*i], a surrogate pair or a single unit (a lone surrogate
// reads as U+FFFD); *i moves past it.
inline char32_t NextCodePoint(std::u16string_view s, size_t* i) {
    const char32_t c = s[(*i)++];
    if (c < 0xD800 || c >= 0xE000) return c;
    if (c < 0xDC00 && *i < s.size() && s[*i] >= 0xDC00 && s[*i] < 0xE000)
        return 0x10000 + ((c - 0xD800) << 10) + (s[(*i)++] - 0xDC00);
    return 0xFFFD;
}

XE_PORT_KERNEL_API std::string Utf16ToUtf8(std::u16string_view s);
XE_PORT_KERNEL_API std::u16string Utf8ToUtf16(std::string_view s);

// Append to out; strict answers false at the first thing that cannot be read (out
// then holds what came before it).
XE_PORT_KERNEL_API bool Utf16ToUtf8(std::u16string_view s, std::string& out, bool strict);
XE_PORT_KERNEL_API bool Utf8ToUtf16(std::string_view s, std::u16string& out, bool strict);

// Into the caller's buffer: at most room units are written, and the answer is the
// number the whole text takes (so a null buffer asks only the size). *ok (when
// given) is false when strict met something that cannot be read.
XE_PORT_KERNEL_API size_t Utf8ToUtf16(std::string_view s, char16_t* out, size_t room, bool strict,
                                      bool* ok);
XE_PORT_KERNEL_API size_t Utf16ToUtf8(std::u16string_view s, char* out, size_t room, bool strict,
                                      bool* ok);

} // namespace xeport
