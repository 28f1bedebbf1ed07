// Number texts that the stream readers convert without going through a string.
#pragma once

#include "XeClassLib/Xe_Variant.h"

namespace xe_dataset {

// A plain decimal integer as the integer conversion reads it: an optional minus and
// up to nine digits, nothing else (so it cannot saturate); false for any other text.
inline bool PlainInteger(const WCHAR* s, int length, LONG& out) {
    const int i = length > 0 && s[0] == u'-' ? 1 : 0;
    if (length - i < 1 || length - i > 9) return false;
    LONG v = 0;
    for (int k = i; k < length; ++k) {
        if (s[k] < u'0' || s[k] > u'9') return false;
        v = v * 10 + (s[k] - u'0');
    }
    out = i ? -v : v;
    return true;
}

} // namespace xe_dataset
