// The checker of names and keywords written into statement text.
#include "XeAdapterDB/Xe_SqlCheck.h"

#include <xeport/crtlocale.h>

#include "XeBaseLib/Xe_StrFunc.h"

namespace {

inline bool IsAsciiLetter(WCHAR c) {
    return (c | 32) >= u'a' && (c | 32) <= u'z';
}
inline bool IsAsciiDigit(WCHAR c) {
    return c >= u'0' && c <= u'9';
}
inline bool IsHigh(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
inline bool IsLow(WCHAR c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// A letter or digit of any script at text[i]; its length in code units (a pair
// of surrogates counts as one character, taken as a letter), or 0.
int LetterOrDigit(const WCHAR* text, int i, bool& digit) {
    const WCHAR c = text[i];
    digit = false;
    if (c < 0x80) {
        if (IsAsciiDigit(c)) {
            digit = true;
            return 1;
        }
        return IsAsciiLetter(c) ? 1 : 0;
    }
    if (IsHigh(c)) return IsLow(text[i + 1]) ? 2 : 0;
    if (IsLow(c)) return 0;
    if (xeport::CrtIsDigitW(c)) {
        digit = true;
        return 1;
    }
    return xeport::CrtIsAlnumW(c) ? 1 : 0;
}

// One part of a name at text[i]; the index after it, or -1.
int NamePart(const WCHAR* text, int i) {
    const WCHAR open = text[i];
    WCHAR close = 0;
    if (open == u'"')
        close = u'"';
    else if (open == u'[')
        close = u']';
    else if (open == u'`')
        close = u'`';
    if (close) {
        // No other quote mark either: a database that encloses names otherwise
        // must not find a quote opened or closed inside.
        int j = i + 1;
        while (text[j] && text[j] != close) {
            const WCHAR c = text[j];
            if (c < 0x20 || c == 0x7F || c == u'"' || c == u'\'' || c == u'`' || c == u'[' ||
                c == u']')
                return -1;
            ++j;
        }
        if (text[j] != close || j == i + 1) return -1;
        return j + 1;
    }
    int j = i;
    while (text[j]) {
        const WCHAR c = text[j];
        if (c == u'_' || c == u'$' || c == u'#') {
            ++j;
            continue;
        }
        bool digit = false;
        const int n = LetterOrDigit(text, j, digit);
        if (n == 0) break;
        if (digit && j == i) return -1;
        j += n;
    }
    return j > i ? j : -1;
}

// The text of a value, or null when it is empty or holds a zero character
// (which would end what a check reads, not what is written).
const WCHAR* Whole(const Xe_WString& value) {
    const WCHAR* text = value;
    const int n = value.GetLength();
    if (!text || n == 0 || xe_strlenW(text) != n) return nullptr;
    return text;
}

} // namespace

bool Xe_SqlCheck::IsIdentifier(const Xe_WString& value) {
    const WCHAR* text = Whole(value);
    if (!text) return false;
    int i = 0;
    for (int part = 0; part < 3; ++part) {
        i = NamePart(text, i);
        if (i < 0) return false;
        if (text[i] == 0) return true;
        if (text[i] != u'.') return false;
        ++i;
    }
    return false;
}

bool Xe_SqlCheck::IsColumnId(const Xe_WString& value) {
    const WCHAR* text = Whole(value);
    if (!text) return false;
    for (; *text; ++text)
        if (!IsAsciiLetter(*text) && !IsAsciiDigit(*text) && *text != u'_') return false;
    return true;
}

bool Xe_SqlCheck::IsTypeName(const Xe_WString& value) {
    const WCHAR* text = Whole(value);
    if (!text) return false;
    int i = 0;
    while (text[i] == u' ') ++i;
    bool digit = false;
    if (!text[i] || LetterOrDigit(text, i, digit) == 0 || digit) return false;
    bool opened = false, closed = false;
    while (text[i]) {
        const WCHAR c = text[i];
        if (c == u'(') {
            if (opened) return false;
            opened = true;
            ++i;
            continue;
        }
        if (c == u')') {
            if (!opened || closed) return false;
            closed = true;
            ++i;
            continue;
        }
        const bool inside = opened && !closed;
        if (c == u' ' || (c == u'_' && !inside) || (c == u',' && inside)) {
            ++i;
            continue;
        }
        const int n = LetterOrDigit(text, i, digit);
        if (n == 0) return false;
        i += n;
    }
    return opened == closed;
}

bool Xe_SqlCheck::IsLength(const Xe_WString& value) {
    const WCHAR* text = Whole(value);
    if (!text) return false;
    for (int i = 0; text[i];) {
        if (text[i] == u',' || text[i] == u' ') {
            ++i;
            continue;
        }
        bool digit = false;
        const int n = LetterOrDigit(text, i, digit);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

bool Xe_SqlCheck::IsDropType(const Xe_WString& value) {
    const WCHAR* text = Whole(value);
    if (!text) return false;
    bool letter = false;
    for (; *text; ++text) {
        if (IsAsciiLetter(*text))
            letter = true;
        else if (*text != u'_' && *text != u' ')
            return false;
    }
    return letter;
}

bool Xe_SqlCheck::IsNumber(const Xe_WString& value) {
    return Whole(value) && value.IsNumber();
}
