// The layer's one UTF-8 / UTF-16 converter (xeport/utf.h).
#include <xeport/utf.h>

#include <cstdint>

namespace xeport {

bool Utf8ToUtf16(std::string_view text, std::u16string& out, bool strict) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const uint32_t c = s[i];
        if (c < 0x80) {
            out += (char16_t)c;
            ++i;
            continue;
        }
        int need;
        uint32_t cp;
        // The first continuation byte's range rules out overlong forms, surrogates
        // and values above U+10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            cp = c & 0x0F;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            cp = c & 0x07;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            if (strict) return false;
            out += u'\xFFFD';
            ++i;
            continue;
        }
        size_t j = i + 1;
        int got = 0;
        while (got < need && j < n) {
            const unsigned char b = s[j];
            if (b < lo || b > hi) break;
            lo = 0x80;
            hi = 0xBF;
            cp = (cp << 6) | (b & 0x3F);
            ++j;
            ++got;
        }
        if (got < need) {
            if (strict) return false;
            out += u'\xFFFD';
            i = j;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += (char16_t)(0xD800 + (cp >> 10));
            out += (char16_t)(0xDC00 + (cp & 0x3FF));
        } else {
            out += (char16_t)cp;
        }
        i = j;
    }
    return true;
}

bool Utf16ToUtf8(std::u16string_view s, std::string& out, bool strict) {
    for (size_t i = 0; i < s.size();) {
        const char16_t unit = s[i];
        const char32_t c = NextCodePoint(s, &i);
        if (strict && c == 0xFFFD && unit != 0xFFFD) return false;
        AppendUtf8(out, c);
    }
    return true;
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    Utf8ToUtf16(s, out, false);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    Utf16ToUtf8(s, out, false);
    return out;
}

} // namespace xeport
