// Texts in test failures as readable UTF-8.
#pragma once

#include <ostream>

#include "XeBaseLib/Xe_WString.h"

inline void PrintTo(const Xe_WString& s, std::ostream* os) {
    *os << '"';
    for (int i = 0; i < s.GetLength(); ++i) {
        const char16_t c = s[i];
        if (c < 0x80)
            *os << (char)c;
        else
            *os << "\\u" << std::hex << (int)c << std::dec;
    }
    *os << '"';
}
