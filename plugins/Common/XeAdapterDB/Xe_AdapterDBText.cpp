// Small text helpers of the adapter base.
#include "plugins/Common/XeAdapterDB/Xe_AdapterDBText.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "XeClassLib/Xe_Variant.h"

namespace xe_adapterdb {

namespace {

inline bool IsWordChar(WCHAR c) {
    // Setting bit 32 folds ASCII capitals onto small letters: "A" (0x41) becomes "a" (0x61), so
    // one range test covers both cases.
    return (c >= u'0' && c <= u'9') || ((c | 32) >= u'a' && (c | 32) <= u'z') || c == u'_' ||
           c == u'$' || c == u'#' || c >= 0x80;
}

} // namespace

bool AsciiNoCaseAt(const WCHAR* text, int n, const char* word) {
    const int len = (int)std::strlen(word);
    // Checked before the loop so that it never reads beyond the n characters; text needs no
    // terminator.
    if (n < len) return false;
    for (int k = 0; k < len; ++k) {
        WCHAR c = text[k];
        if (c >= u'A' && c <= u'Z') c = (WCHAR)(c + 32);
        // Only text is folded, so a capital in word can never match.
        if (c != (WCHAR)word[k]) return false;
    }
    return true;
}

bool IsWordAt(const WCHAR* text, int n, int i, const char* word) {
    const int len = (int)std::strlen(word);
    if (!AsciiNoCaseAt(text + i, n - i, word)) return false;
    if (i > 0 && IsWordChar(text[i - 1])) return false;
    // The end of text counts as a boundary. For "select" in "selection" at 0, text[6] is "i", so
    // the match is refused.
    if (i + len < n && IsWordChar(text[i + len])) return false;
    return true;
}

// No terminator is written, so the caller must use the returned length; after 0, out may hold
// partial text.
int NumberLiteral(const Xe_Variant& value, char* out, int size) {
    std::to_chars_result r{};
    switch (value.vt) {
    case XE_VAR_INTEGER:
        r = std::to_chars(out, out + size, (int)value.ToInteger());
        break;
    case XE_VAR_DECIMAL: {
        const double x = value.ToDouble();
        // to_chars would write "inf" or "nan" here, which are not numeric literals.
        if (!std::isfinite(x)) return 0;
        r = std::to_chars(out, out + size, x);
        break;
    }
    case XE_VAR_CURRENCY: {
        // The amount's own text: digits, "." and up to four decimals.
        if (value.GetConstCurrency()->IsOverflow()) return 0;
        const Xe_WString text = value.GetConstCurrency()->ToString();
        const int n = text.GetLength();
        if (n <= 0 || n >= size) return 0;
        for (int k = 0; k < n; ++k) {
            const WCHAR c = text[k];
            // A comma refuses the whole amount: "12,5" returns 0 after two characters were copied.
            if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-')) return 0;
            out[k] = (char)c;
        }
        return n;
    }
    default:
        return 0;
    }
    if (r.ec != std::errc()) return 0;
    return (int)(r.ptr - out);
}

} // namespace xe_adapterdb
