// Width mapping of LCMapStringW: an exact table of the half-width and full-width
// pairs, since callers compare the texts it makes.
#include <xeport/lasterror.h>
#include <xeport/locale.h>

#include <cstring>
#include <string>

#include <unicode/uchar.h>

namespace {

// Half-width katakana U+FF61 to U+FF9F and what they are at full width.
const char16_t kKana[63] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};

// Single pairs outside the runs: half width, full width.
const char16_t kPairs[][2] = {
    {0x0020, 0x3000}, {0x00A2, 0xFFE0}, {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2}, {0x00AF, 0xFFE3},
    {0x00A6, 0xFFE4}, {0x00A5, 0xFFE5}, {0x20A9, 0xFFE6}, {0xFFE8, 0x2502}, {0xFFE9, 0x2190},
    {0xFFEA, 0x2191}, {0xFFEB, 0x2192}, {0xFFEC, 0x2193}, {0xFFED, 0x25A0}, {0xFFEE, 0x25CB},
    {0xFFA0, 0x3164}};

// Half-width Hangul letters in runs: first half-width, last, first full-width.
const char16_t kHangul[][3] = {
    {0xFFA1, 0xFFBE, 0x3131}, {0xFFC2, 0xFFC7, 0x314F}, {0xFFCA, 0xFFCF, 0x3155},
    {0xFFD2, 0xFFD7, 0x315B}, {0xFFDA, 0xFFDC, 0x3161}};

// These two marks are also the last two entries of kKana, so one that joins no letter maps to
// U+309B or U+309C.
const char16_t kVoiced = 0xFF9E, kSemiVoiced = 0xFF9F;

// Tries the two ranges first, then the pairs, then the Hangul runs; a unit found in none comes
// back unchanged. 'A' (0x41) becomes 0x41 - 0x21 + 0xFF01 = 0xFF21, while the space lies just
// below that range and gets U+3000 from kPairs.
char16_t ToFull(char16_t c) {
    if (c >= 0x21 && c <= 0x7E) return (char16_t)(c - 0x21 + 0xFF01);
    if (c >= 0xFF61 && c <= 0xFF9F) return kKana[c - 0xFF61];
    for (const auto& p : kPairs)
        if (p[0] == c) return p[1];
    for (const auto& r : kHangul)
        if (c >= r[0] && c <= r[1]) return (char16_t)(c - r[0] + r[2]);
    return c;
}

// Inverse of ToFull over the same tables, so a changed entry affects both directions. Composed
// letters such as U+30AC are not in kKana; MapHalf splits them before it calls this.
char16_t ToHalf(char16_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E) return (char16_t)(c - 0xFF01 + 0x21);
    for (int i = 0; i < 63; ++i)
        if (kKana[i] == c) return (char16_t)(0xFF61 + i);
    for (const auto& p : kPairs)
        if (p[1] == c) return p[0];
    for (const auto& r : kHangul)
        if (c >= r[2] && c <= r[2] + (r[1] - r[0])) return (char16_t)(c - r[2] + r[0]);
    return c;
}

// Full-width katakana that take a voiced mark (the voiced letter follows each,
// u's is U+30F4); the last five also take the semi-voiced one (two after).
const char16_t kVoicedBase[21] = {0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7,
                                  0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6,
                                  0x30C8, 0x30A6, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB};

char16_t VoicedOf(char16_t base) { return base == 0x30A6 ? (char16_t)0x30F4 : (char16_t)(base + 1); }

bool TakesVoiced(char16_t full) {
    for (char16_t b : kVoicedBase)
        if (b == full) return true;
    return false;
}
bool TakesSemiVoiced(char16_t full) {
    // Relies on the order of kVoicedBase: indexes 16 to 20 must stay the five letters that take
    // both marks, here and in MapHalf.
    for (int i = 16; i < 21; ++i)
        if (kVoicedBase[i] == full) return true;
    return false;
}

// Appends fewer units than it reads where a half-width letter and its mark join: 0xFF76 0xFF9E
// becomes the one unit U+30AC, and 0xFF8A 0xFF9F becomes U+30D1.
void MapFull(const char16_t* s, int n, std::u16string& out) {
    for (int i = 0; i < n; ++i) {
        char16_t f = ToFull(s[i]);
        // Looks ahead only within the n units, and only behind a half-width unit that is not
        // itself a mark. A full-width letter followed by a half-width mark stays two units.
        if (i + 1 < n && s[i] >= 0xFF61 && s[i] <= 0xFF9D) {
            if (s[i + 1] == kVoiced && TakesVoiced(f)) {
                out += VoicedOf(f);
                ++i;
                continue;
            }
            if (s[i + 1] == kSemiVoiced && TakesSemiVoiced(f)) {
                out += (char16_t)(f + 2);
                ++i;
                continue;
            }
        }
        out += f;
    }
}

// Takes composed letters apart, so the result can be up to twice as long as the source: U+30AC
// becomes 0xFF76 0xFF9E. A base of 0 after the search means the unit is not composed and goes
// through ToHalf alone.
void MapHalf(const char16_t* s, int n, std::u16string& out) {
    for (int i = 0; i < n; ++i) {
        const char16_t c = s[i];
        char16_t base = 0, mark = 0;
        for (int k = 0; k < 21 && !base; ++k) {
            if (VoicedOf(kVoicedBase[k]) == c) {
                base = kVoicedBase[k];
                mark = kVoiced;
            } else if (k >= 16 && kVoicedBase[k] + 2 == c) {
                base = kVoicedBase[k];
                mark = kSemiVoiced;
            }
        }
        if (base) {
            out += ToHalf(base);
            out += mark;
        } else {
            out += ToHalf(c);
        }
    }
}

} // namespace

int LCMapStringW(LCID lcid, DWORD flags, LPCWSTR src, int srcChars, LPWSTR dest, int destChars) {
    (void)lcid;
    const DWORD width = flags & (LCMAP_FULLWIDTH | LCMAP_HALFWIDTH);
    // Exactly one of the two width flags must be set, with no other flag beside it.
    if (width == 0 || width == (LCMAP_FULLWIDTH | LCMAP_HALFWIDTH) || (flags & ~width)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (!src || srcChars == 0 || srcChars < -1 || destChars < 0 || (destChars > 0 && !dest) ||
        (dest && dest == src)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int n = srcChars;
    // With -1 the terminator belongs to the text: it maps to itself and is counted in the result.
    // With an explicit count no terminator is added.
    if (n == -1) n = (int)std::char_traits<char16_t>::length(src) + 1;
    std::u16string out;
    if (width == LCMAP_FULLWIDTH) MapFull(src, n, out);
    else MapHalf(src, n, out);
    if (destChars == 0) return (int)out.size();
    // The whole text is built before this check, so a buffer that is too small is left untouched.
    if ((int)out.size() > destChars) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dest, out.data(), sizeof(char16_t) * out.size());
    return (int)out.size();
}

namespace {

// Changes the text in place and never its length, so a mapping is stored only where it needs as
// many units as the original.
template <class F> DWORD MapCase(LPWSTR text, DWORD chars, F map) {
    if (!text) return 0;
    for (DWORD i = 0; i < chars; ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < chars && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            const UChar32 cp = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            const UChar32 m = map(cp);
            // A result below 0x10000 would need one unit instead of two, so the pair then stays as
            // it was. U+10428 (D801 DC28) uppercases to U+10400 and is stored as D801 DC00.
            if (m >= 0x10000) {
                text[i] = (char16_t)(0xD800 + ((m - 0x10000) >> 10));
                text[i + 1] = (char16_t)(0xDC00 + ((m - 0x10000) & 0x3FF));
            }
            ++i;
            continue;
        }
        const UChar32 m = map((UChar32)c);
        if (m < 0x10000) text[i] = (char16_t)m;
    }
    return chars;
}

} // namespace

DWORD CharUpperBuffW(LPWSTR text, DWORD chars) {
    // ICU's u_toupper maps one code point to one code point, so letters whose uppercase is a
    // longer string are not expanded.
    return MapCase(text, chars, [](UChar32 c) { return u_toupper(c); });
}

DWORD CharLowerBuffW(LPWSTR text, DWORD chars) {
    return MapCase(text, chars, [](UChar32 c) { return u_tolower(c); });
}
