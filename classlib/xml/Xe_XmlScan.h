// Unit searches shared by the XML tokenizer and the document classes.
#pragma once

#include <cstring>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_BaseDefs.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xe_xml {

inline bool IsXmlSpace(WCHAR c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

#if defined(__SSE2__)
inline int FirstBit(unsigned mask) {
    return __builtin_ctz(mask) >> 1; // two mask bits per unit
}
#endif

// Index of the first unit c in [0, n); n when there is none.
inline int FindUnit(const WCHAR* p, int n, WCHAR c) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi16((short)c);
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned m = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi16(v, want));
        if (m) return i + FirstBit(m);
    }
#endif
    for (; i < n; ++i)
        if (p[i] == c) return i;
    return n;
}

// Index of the first "<" or null unit in [0, n); n when there is none.
inline int FindLtOrNul(const WCHAR* p, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi16((short)u'<');
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(v, lt), _mm_cmpeq_epi16(v, zero));
        const unsigned m = (unsigned)_mm_movemask_epi8(hit);
        if (m) return i + FirstBit(m);
    }
#endif
    for (; i < n; ++i)
        if (p[i] == u'<' || p[i] == 0) return i;
    return n;
}

// The encoding named by the first XML declaration that has one: behind "<?xml"
// (tag) up to the closing sequence (close) less the unit just ahead of it, the
// first "encoding" starts the value; "=" and white space are skipped, the first
// quote opens the value and the next one closes it. Gives 1 and the name, else 0.
int ReadDeclaredCharSet(const char* text, int length, Xe_AString& name, const Xe_AString& tag,
                        const Xe_AString& close);

} // namespace xe_xml
