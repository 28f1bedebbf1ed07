// Fuzz input bytes as UTF-16 text: each byte a code unit, except that a byte from 0xF0
// takes the next two as a whole unit and one from 0xC0 the next one as a low part, so
// that every unit (Hangul, surrogates, noncharacters) is reached from short inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline std::u16string Units(const uint8_t* p, size_t n) {
    std::u16string text;
    for (size_t i = 0; i < n; ++i) {
        char16_t c = p[i];
        if (c >= 0xF0 && i + 2 < n) {
            c = (char16_t)((p[i + 1] << 8) | p[i + 2]);
            i += 2;
        } else if (c >= 0xC0 && i + 1 < n) {
            c = (char16_t)(((c & 0x3F) << 8) | p[++i]);
        }
        text.push_back(c);
    }
    return text;
}
