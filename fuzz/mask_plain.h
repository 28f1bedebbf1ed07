// The plain form a number engine keeps its value in, as the mask targets check it.
#pragma once

#include <string>

#include "components/mask/Xe_MaskText.h"

// "-", the integer digits without leading zeros, "." and fraction digits; no
// negative zero.
inline bool IsPlainNumber(const std::u16string& v) {
    if (v.empty()) return true;
    size_t i = v[0] == u'-' ? 1 : 0;
    const size_t whole = i;
    while (i < v.size() && xemask::IsDigit(v[i])) ++i;
    if (i == whole || (i - whole > 1 && v[whole] == u'0')) return false;
    if (i < v.size()) {
        if (v[i++] != u'.') return false;
        const size_t fraction = i;
        while (i < v.size() && xemask::IsDigit(v[i])) ++i;
        if (i == fraction || i != v.size()) return false;
    }
    if (v[0] == u'-' && v.find_first_of(u"123456789") == std::u16string::npos) return false;
    return true;
}
