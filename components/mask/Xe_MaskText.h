// Text helpers of the mask engines: ASCII classes only, so that no locale decides
// what a digit or a blank is, and the passage between the engines' working strings
// and Xe_WString.
#pragma once

#include <string>
#include <string_view>

#include "XeBaseLib/Xe_WString.h"

namespace xemask {

inline bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Tab, line feed, carriage return and space.
inline bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

inline std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Every code unit of the string, zeros included.
inline std::u16string ToText(const Xe_WString& s) {
    const int n = s.GetLength();
    return n > 0 ? std::u16string(static_cast<const WCHAR*>(s), (size_t)n) : std::u16string();
}

// The string's own code units, valid while it is neither changed nor released.
inline std::u16string_view View(const Xe_WString& s) {
    const int n = s.GetLength();
    return n > 0 ? std::u16string_view(static_cast<const WCHAR*>(s), (size_t)n)
                 : std::u16string_view();
}

inline Xe_WString ToXe(std::u16string_view s) {
    return Xe_WString(s.data(), (int)s.size());
}

inline int Clamp(int v, int low, int high) {
    return v < low ? low : v > high ? high : v;
}

} // namespace xemask
