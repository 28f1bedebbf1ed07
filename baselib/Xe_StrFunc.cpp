// Terminated-string functions in both widths. Each algorithm is written once as a
// template over the character type and a lead-byte rule: none for UTF-16, the
// lead-byte selection of the locale code page (DBCS) or the run-time locale's
// multibyte code page (multibyte searches) for 8-bit text.
#include "XeBaseLib/Xe_StrFunc.h"

#include <xeport/crtlocale.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "XeBaseLib/Xe_BaseUtil.h"
#include "XeBaseLib/Xe_CodePage.h"

namespace {

// ---- Lead-byte rules --------------------------------------------------------------

struct NoLead {
    template <typename Ch>
    static bool Lead(Ch) {
        // Wide text is thus walked one code unit at a time, and a surrogate pair counts as two
        // characters.
        return false;
    }
};

struct DbcsLead {
    // The cast keeps bytes from 0x80 up from reaching the table lookup as negative values where
    // char is signed.
    static bool Lead(char c) { return XeIsLeadByte((unsigned char)c) != 0; }
};

struct MbcsLead {
    static bool Lead(char c) { return xe_ismbblead((unsigned char)c) != 0; }
};

// Length of the character at p: 2 for a lead byte with a trail byte, else 1.
template <typename Rule, typename Ch>
inline int CharLen(const Ch* p) {
    // A lead byte standing right before the terminator counts as one byte, so stepping by this
    // length cannot jump over the end of the text.
    return Rule::Lead(*p) && p[1] ? 2 : 1;
}

template <typename Ch>
inline bool IsWhite(Ch c) {
    // Zero is not white space, so loops built on this test stop at the terminator by themselves.
    // Vertical tab and form feed are not in the set and survive trimming.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

template <typename Ch>
inline unsigned Unit(Ch c) {
    // Going through the unsigned type of the same width turns byte 0xE9 into 0xE9 rather than
    // 0xFFFFFFE9, so high bytes order after ASCII in comparisons.
    return (unsigned)(std::make_unsigned_t<Ch>)c;
}

// Brings collation results to the same -1, 0 or 1 that the unit comparisons return.
inline int Sign(int d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

template <typename Ch>
const Ch* Empty() {
    // Static storage keeps the pointer valid after the return, so it can stand in for a null
    // argument.
    static const Ch empty[1] = {0};
    return empty;
}

template <typename Ch>
int Length(const Ch* s) {
    if (!s)
        return 0;
    const Ch* p = s;
    while (*p)
        ++p;
    // The result counts code units, not characters, and is narrowed to int, so a text has to stay
    // below INT_MAX units.
    return (int)(p - s);
}

// Length bounded by n (n < 0: none).
template <typename Ch>
int LengthUpTo(const Ch* s, int n) {
    if (!s)
        return 0;
    int k = 0;
    // The bound is tested before s[k] is read, so text without a terminator inside the first n
    // units is not read past them.
    while ((n < 0 || k < n) && s[k])
        ++k;
    return k;
}

// ---- Copies -----------------------------------------------------------------------------

template <typename Ch>
Ch* NCopy(Ch* out, const Ch* text, int n) {
    if (!out)
        return nullptr;
    // The limit n leaves out the terminator, so out needs room for n + 1 units: "abcdef" with n =
    // 3 writes "abc" and a zero. A shorter text is not padded, and a null text gives an empty
    // string.
    int k = 0;
    if (text)
        for (; (n < 0 || k < n) && text[k]; ++k)
            out[k] = text[k];
    out[k] = 0;
    return out;
}

template <typename Ch>
Ch* Copy(Ch* out, const Ch* text) {
    if (!out)
        return nullptr;
    // The length is taken before the move, because with overlapping buffers the move may overwrite
    // the old terminator. It is 0 for a null text, which leaves out empty.
    int n = Length(text);
    if (n)
        std::memmove(out, text, (size_t)n * sizeof(Ch));
    out[n] = 0;
    return out;
}

template <typename Ch>
Ch* NCat(Ch* out, const Ch* text, int n) {
    // Unlike in NCopy, a negative n does not mean "no limit" here; it appends nothing.
    if (!out || !text || n <= 0)
        return out;
    // The buffer must hold both strings and a terminator. The text must not be out itself, since
    // the first unit copied replaces the zero at which the copy would stop.
    NCopy(out + Length(out), text, n);
    return out;
}

template <typename Ch>
Ch* Dup(const Ch* text) {
    int n = Length(text);
    // An empty text gives null just as a null one does, so a null result does not by itself mean
    // that memory ran out.
    if (!n)
        return nullptr;
    // The allocator takes its size as an int, so the limit applies to bytes: with two-byte units
    // at most 1073741823 units fit, terminator included.
    if ((size_t)n + 1 > (size_t)INT_MAX / sizeof(Ch))
        return nullptr;
    // The block passes to the caller, who has to release it through the matching xe_free.
    Ch* p = (Ch*)_xe_malloc((int)(((size_t)n + 1) * sizeof(Ch)));
    if (p)
        std::memcpy(p, text, ((size_t)n + 1) * sizeof(Ch));
    return p;
}

// ---- Comparisons ------------------------------------------------------------------------

// Code units (or unsigned bytes), optionally through a case map, at most n (n < 0:
// all); a null string is empty.
template <typename Ch, typename Map>
int CompareUnits(const Ch* a, const Ch* b, int n, Map map) {
    if (!a)
        a = Empty<Ch>();
    if (!b)
        b = Empty<Ch>();
    for (int i = 0; n < 0 || i < n; ++i) {
        // The map must give zero for zero and for nothing else, because the end of the strings is
        // recognised on the mapped value.
        unsigned x = map(Unit(a[i])), y = map(Unit(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
        // Both units are equal at this point, so a zero in x means that both strings end here.
        if (!x)
            break;
    }
    return 0;
}

inline unsigned Same(unsigned c) { return c; }
// Moves only A to Z, 65 to 90, up by 32 and returns the rest unchanged, zero included, as
// CompareUnits needs.
inline unsigned AsciiLower(unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
// ASCII folds the same in every locale; the call into the layer is for the rest.
inline unsigned CrtLowerW(unsigned c) {
    return c < 0x80 ? AsciiLower(c) : xeport::CrtToLowerW((WCHAR)c);
}

// 8-bit, case-insensitive through the run-time lower-casing; bytes of a double-byte
// character are compared as they are.
int CompareNoCaseA(const char* a, const char* b, int n) {
    // This also covers two null pointers.
    if (a == b)
        return 0;
    if (!a)
        a = "";
    if (!b)
        b = "";
    // True while position i holds the second byte of a double-byte character.
    bool trail = false;
    for (int i = 0; n < 0 || i < n; ++i) {
        unsigned x = (unsigned char)a[i], y = (unsigned char)b[i];
        // Trail bytes can have the values of ASCII letters. Where 0x81 is a lead byte, 0x81 0x41
        // and 0x81 0x61 are different characters, and folding the second byte would make them
        // equal.
        if (!trail) {
            x = (unsigned)xeport::CrtToLowerA((int)x);
            y = (unsigned)xeport::CrtToLowerA((int)y);
        }
        if (x != y)
            return x < y ? -1 : 1;
        if (!x)
            break;
        // Following a alone is enough, as both strings have matched up to here. A trail byte whose
        // value also lies in the lead range does not start another character, hence the test of
        // the old state.
        trail = !trail && XeIsLeadByte(a[i]);
    }
    return 0;
}

// A wide string against bytes taken as signed characters (ASCII text).
int CompareWA(const WCHAR* a, const char* b, int n, bool fold) {
    if (!a)
        a = u"";
    if (!b)
        b = "";
    for (int i = 0; n < 0 || i < n; ++i) {
        int x = a[i];
        // A byte from 0x80 up becomes negative and equals no wide unit: 0xE9 turns into -23 while
        // U+00E9 is 233, so the wide string compares as greater.
        int y = (signed char)b[i];
        if (fold) {
            // Folding covers A to Z on both sides; other letters have to match exactly.
            x = (int)AsciiLower((unsigned)x);
            y = y >= 'A' && y <= 'Z' ? y + 32 : y;
        }
        if (x != y)
            return x < y ? -1 : 1;
        if (!x)
            break;
    }
    return 0;
}

// ---- Searches ------------------------------------------------------------------------------

// Character at p as the multibyte functions see it, and its length.
template <typename Rule, typename Ch>
inline unsigned CharAt(const Ch* p, int* len) {
    *len = CharLen<Rule>(p);
    // A pair becomes one value with the lead byte on top: 0x81 followed by 0x40 gives 0x8140, the
    // form in which Chr expects a double-byte character.
    return *len == 2 ? (Unit(p[0]) << 8) | Unit(p[1]) : Unit(p[0]);
}

template <typename Rule, typename Ch>
const Ch* Chr(const Ch* text, int ch, bool last) {
    if (!text)
        return nullptr;
    // A byte has to be passed as its unsigned value. Sign-extended, 0xE9 arrives as -23 and is
    // masked to 0xFFE9, which no single byte equals.
    const unsigned want = (unsigned)ch & 0xFFFFu;
    const Ch* found = nullptr;
    for (const Ch* p = text;;) {
        int len;
        unsigned c = CharAt<Rule>(p, &len);
        // The comparison comes before the end test, so searching for 0 finds the terminator, as
        // strchr does.
        if (c == want) {
            found = p;
            if (!last)
                return p;
        }
        // Here found is null, or the last match when last is set.
        if (!*p)
            return found;
        // Stepping by whole characters keeps a trail byte with the value of ch from being reported
        // as a match.
        p += len;
    }
}

template <typename Ch>
inline bool MatchAt(const Ch* p, const Ch* pattern, int n) {
    // The first n units of the pattern hold no zero, so a text that ends early differs at its
    // terminator and is not read further.
    for (int i = 0; i < n; ++i)
        if (p[i] != pattern[i])
            return false;
    return true;
}

// First match of pattern at a character boundary; null when none.
template <typename Rule, typename Ch>
const Ch* Str(const Ch* text, const Ch* pattern, int patternLen) {
    // Where 0x81 is a lead byte, a search for 0x5C does not match inside the pair 0x81 0x5C.
    // Callers deal with an empty pattern themselves, as it would match at the first character.
    for (const Ch* p = text; *p; p += CharLen<Rule>(p))
        if (MatchAt(p, pattern, patternLen))
            return p;
    return nullptr;
}

template <typename Rule, typename Ch>
int Count(const Ch* text, const Ch* pattern) {
    int n = Length(pattern);
    // An empty pattern would match without moving p forward, and the loop below would not end.
    if (!text || !n)
        return 0;
    int count = 0;
    // Each search resumes behind the previous match, so overlapping matches are not counted: "aa"
    // occurs twice in "aaaa" and once in "aaa".
    for (const Ch* p = Str<Rule>(text, pattern, n); p; p = Str<Rule>(p + n, pattern, n))
        ++count;
    return count;
}

template <typename Ch>
bool InSet(Ch c, const Ch* set) {
    // There is no lead-byte rule here: in 8-bit text each byte of a double-byte character in the
    // set is a member of its own.
    for (; *set; ++set)
        if (*set == c)
            return true;
    return false;
}

template <typename Ch>
const Ch* Pbrk(const Ch* text, const Ch* set) {
    // Without a set the result is the start of the text, not null. An empty set, in contrast,
    // matches nothing and gives null.
    if (!text || !set)
        return text;
    for (; *text; ++text)
        if (InSet(*text, set))
            return text;
    return nullptr;
}

template <typename Ch>
int Spn(const Ch* text, const Ch* set) {
    // The value -1 tells a missing argument from a text whose first unit is not in the set, which
    // gives 0.
    if (!text || !set)
        return -1;
    int n = 0;
    while (text[n] && InSet(text[n], set))
        ++n;
    return n;
}

// ---- Braces ----------------------------------------------------------------------------------

template <typename Rule, typename Ch>
int FindBrace(const Ch* text, int position) {
    // The position must point at the opening mark itself, so the end of the text and anything
    // behind it are refused.
    if (!text || position < 0 || position >= Length(text))
        return -1;
    const Ch open = text[position];
    Ch closer;
    switch (open) {
    case '"':
    case '\'':
        closer = open;
        break;
    case '(':
        closer = ')';
        break;
    case '[':
        closer = ']';
        break;
    case '{':
        closer = '}';
        break;
    default:
        return -1;
    }
    // False for quotation marks, where opener and closer are the same. Those sections do not nest,
    // and a backslash has its meaning in them.
    const bool bracket = closer != open;
    // Counts further openers of the same kind only. In "(a(b)c)" the mark at 4 brings the depth
    // back to 0 and 6 is returned; in "(a[)" the square bracket is ignored and the result is 3.
    int depth = 0;
    // Holds the quotation mark opened inside a bracket section. Closers are ignored until it ends,
    // so (a ")" b) gives 8 and not 4.
    Ch nested = 0;
    for (int i = position + 1; text[i]; ++i) {
        const Ch c = text[i];
        if (Rule::Lead(c)) {
            // A double-byte character is never a mark; step over its trail byte.
            if (!text[i + 1])
                return -1;
            ++i;
            continue;
        }
        // Directly inside brackets a backslash is an ordinary character. Within quotation marks,
        // whether the section itself or a nested one, it falls through to the escape branch below.
        if (!nested && (bracket || c != '\\')) {
            if (!bracket && c == closer)
                return i;
            if (bracket && c == open)
                ++depth;
            else if (depth > 0 && c == closer)
                --depth;
            else if (c == closer)
                return i;
            else if (bracket && (c == '"' || c == '\''))
                nested = c;
        } else if (c == '\\') {
            // A backslash with nothing behind it leaves the section unclosed.
            if (!text[i + 1])
                return -1;
            // Steps over the escaped character, so in "a\"b" the mark at 3 does not close the
            // section and the one at 5 does.
            ++i;
        } else if (c == nested) {
            nested = 0;
        }
    }
    return -1;
}

// TrimBrace calls this before its definition. For pointers to built-in character types the name
// has to be visible where the calling template is defined.
template <typename Ch>
int Trim(Ch* text);

template <typename Rule, typename Ch>
int TrimBrace(Ch* text, int unescape) {
    if (!text)
        return 0;
    // Trimming first makes text[0] the first character that counts, and len the length the bracket
    // branch works with.
    int len = Trim(text);
    if (!len)
        return 0;
    const Ch first = text[0];
    if (first == '"' || first == '\'') {
        // The result is built in place. Reading starts at 1 and writing at 0, so j stays behind i
        // and no unread character is overwritten.
        int j = 0;
        for (int i = 1; text[i] && text[i] != first;) {
            if (Rule::Lead(text[i])) {
                text[j++] = text[i++];
                // A lead byte can stand last. Leaving here keeps i from moving past the
                // terminator.
                if (!text[i])
                    break;
                text[j++] = text[i++];
            } else if (unescape && text[i] == '\\' && text[i + 1]) {
                Ch c = text[i + 1];
                // Apart from n, r and t an escaped character stands for itself, which covers
                // quotation marks and the backslash.
                text[j++] = c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
                i += 2;
            } else {
                // A backslash standing last is kept as it is.
                text[j++] = text[i++];
            }
        }
        text[j] = 0;
        return j;
    }
    if (first == '(' || first == '[' || first == '{') {
        int close = FindBrace<Rule>(text, 0);
        // Without a closer only the opening bracket goes: "(abc" has end 4 and "(abc) x" has its
        // closer at 4, so both give "abc" and 3. White space inside the brackets is not trimmed
        // again.
        int end = close < 0 ? len : close;
        std::memmove(text, text + 1, (size_t)(end - 1) * sizeof(Ch));
        text[end - 1] = 0;
        return end - 1;
    }
    return len;
}

// ---- Case --------------------------------------------------------------------------------------

template <typename Rule, typename Ch, typename Fn>
Ch* EachChar(Ch* text, Fn fn) {
    if (!text)
        return text;
    for (Ch* p = text; *p;) {
        // Double-byte characters are passed over whole, as their trail bytes may look like ASCII
        // letters. A lead byte without a trail byte goes to fn like a single character.
        if (Rule::Lead(*p) && p[1]) {
            p += 2;
            continue;
        }
        *p = fn(*p);
        ++p;
    }
    return text;
}

template <typename Ch>
Ch LowerAscii(Ch c) {
    // The range test leaves accented letters and other bytes outside A to Z unchanged, whatever
    // the run-time locale would do with them.
    return c >= 'A' && c <= 'Z' ? (Ch)xeport::CrtToLowerA(c) : c;
}

template <typename Ch>
Ch UpperAscii(Ch c) {
    return c >= 'a' && c <= 'z' ? (Ch)xeport::CrtToUpperA(c) : c;
}

template <typename Ch>
Ch SwapAscii(Ch c) {
    // Upper and lower case ASCII letters lie 32 apart: 'A' is 65 and 'a' is 97.
    if (c >= 'A' && c <= 'Z')
        return (Ch)(c + 32);
    if (c >= 'a' && c <= 'z')
        return (Ch)(c - 32);
    return c;
}

// ---- White space ---------------------------------------------------------------------------------

template <typename Ch>
const Ch* SkipSpace(const Ch* text, int n) {
    if (!text)
        return nullptr;
    int i = 0;
    // A negative n means no limit; the scan then ends at the terminator, which is not white space.
    while ((n < 0 || i < n) && IsWhite(text[i]))
        ++i;
    return text + i;
}

template <typename Ch>
int FindSkip(const Ch* text, int n) {
    return text ? (int)(SkipSpace(text, n) - text) : 0;
}

template <typename Ch>
int FindRSkip(const Ch* text, int n) {
    // A negative n gives 0 here, while FindSkip reads it as "no limit".
    if (!text || n <= 0)
        return 0;
    // Looks at the first n units only: "ab  cd" with n = 4 ends at 4 and gives 2 for the two
    // spaces before that point.
    int end = LengthUpTo(text, n);
    int i = end;
    while (i > 0 && IsWhite(text[i - 1]))
        --i;
    return end - i;
}

template <typename Ch>
int LTrim(Ch* text) {
    if (!text)
        return 0;
    int skip = FindSkip(text, -1);
    // The extra unit carries the terminator along; memmove is needed because source and target
    // overlap.
    if (skip)
        std::memmove(text, text + skip, ((size_t)Length(text + skip) + 1) * sizeof(Ch));
    // The result is the number of removed units made negative, so "  ab" gives -2. RTrim and Trim
    // return the new length instead.
    return -skip;
}

template <typename Ch>
int RTrim(Ch* text) {
    if (!text)
        return 0;
    int n = Length(text);
    while (n > 0 && IsWhite(text[n - 1]))
        --n;
    text[n] = 0;
    return n;
}

template <typename Ch>
int Trim(Ch* text) {
    if (!text)
        return 0;
    // The count from LTrim is not used; the caller gets the length that remains after both ends
    // are trimmed.
    LTrim(text);
    return RTrim(text);
}

template <typename Ch>
int Pad(Ch* text, Ch fill, int width, bool left) {
    if (!text)
        return 0;
    int n = Length(text);
    // A text already as wide as asked is left as it is and never cut. Otherwise the buffer must
    // hold width + 1 units.
    if (n >= width)
        return n;
    if (left) {
        // The text moves before the fill is written, or the fill would overwrite it. "7" padded
        // with '0' to 3 moves two places together with its terminator and becomes "007".
        std::memmove(text + (width - n), text, ((size_t)n + 1) * sizeof(Ch));
        for (int i = 0; i < width - n; ++i)
            text[i] = fill;
    } else {
        for (int i = n; i < width; ++i)
            text[i] = fill;
        text[width] = 0;
    }
    return width;
}

template <typename Rule, typename Ch>
int Pack(Ch* text, const Ch* set) {
    if (!text)
        return 0;
    int j = 0;
    for (int i = 0; text[i];) {
        // Pairs are copied without a look at the set, so a trail byte that equals one of its
        // members stays.
        if (Rule::Lead(text[i]) && text[i + 1]) {
            text[j++] = text[i++];
            text[j++] = text[i++];
            continue;
        }
        Ch c = text[i++];
        // White space goes even without a set: "a b-c" gives "abc" with the set "-" and "ab-c"
        // with none.
        if (!IsWhite(c) && !(set && InSet(c, set)))
            text[j++] = c;
    }
    text[j] = 0;
    return j;
}

// ---- Substrings and replacement --------------------------------------------------------------------

template <typename Ch>
Ch* Substr(const Ch* text, int start, int count, Ch* out) {
    if (!out)
        return nullptr;
    int n = Length(text);
    if (start < 0 || start >= n || count <= 0) {
        out[0] = 0;
        return out;
    }
    // Comparing count with n - start avoids the sum start + count, which could overflow when a
    // caller passes INT_MAX for "the rest".
    int take = count < n - start ? count : n - start;
    // With memmove, out may be the same buffer as text.
    std::memmove(out, text + start, (size_t)take * sizeof(Ch));
    out[take] = 0;
    return out;
}

template <typename Ch>
Ch* Right(const Ch* text, int count, Ch* out) {
    if (!out)
        return nullptr;
    int n = Length(text);
    if (count <= 0) {
        out[0] = 0;
        return out;
    }
    int take = count < n ? count : n;
    // A null text has length 0, so this test also keeps a null pointer out of the move.
    if (take)
        std::memmove(out, text + (n - take), (size_t)take * sizeof(Ch));
    out[take] = 0;
    return out;
}

template <typename Rule, typename Ch>
Ch* Replace(Ch* text, const Ch* find, const Ch* replacement) {
    // The text must be a block of the _xe_malloc family, because it may be reallocated below. The
    // caller goes on with the returned pointer, and a null result means that no replacement was
    // made.
    if (!text || (!find && !replacement))
        return text;
    if (!*text)
        return nullptr;
    const int fl = Length(find);
    if (!fl)
        return text;
    const int tl = Length(text);
    // A null replacement has length 0, so matches are simply removed.
    const int rl = Length(replacement);
    if (!replacement)
        replacement = Empty<Ch>();
    // An upper bound: at most tl / fl matches fit, each adding at most rl units. With tl 10, fl 2
    // and rl 3 this gives 35, while five matches need 16 with the terminator.
    int64_t units = (int64_t)(rl + 1) * (tl / fl + 1) + tl + 1;
    // This second bound is sufficient as well, since there cannot be more than tl matches, and it
    // is the smaller one when find is a single unit.
    if (units * (int64_t)sizeof(Ch) > INT_MAX)
        units = (int64_t)tl * (rl + 1) + 1;
    if (units * (int64_t)sizeof(Ch) > INT_MAX)
        return nullptr;
    Ch* work = (Ch*)_xe_malloc((int)(units * (int64_t)sizeof(Ch)));
    if (!work)
        return nullptr;
    int w = 0;
    const Ch* from = text;
    bool any = false;
    // The search runs over the original text and resumes behind each match, so inserted text is
    // not searched again and replacing "a" by "aa" comes to an end.
    for (const Ch* hit = Str<Rule>(from, find, fl); hit; hit = Str<Rule>(from, find, fl)) {
        any = true;
        std::memcpy(work + w, from, (size_t)(hit - from) * sizeof(Ch));
        w += (int)(hit - from);
        std::memcpy(work + w, replacement, (size_t)rl * sizeof(Ch));
        w += rl;
        from = hit + fl;
    }
    if (!any) {
        xe_free(work);
        return text;
    }
    int rest = Length(from);
    std::memcpy(work + w, from, (size_t)rest * sizeof(Ch));
    w += rest;
    work[w] = 0;
    // A shorter result fits into the space the old text takes, so the block is resized only from
    // the old length up.
    if (w >= tl) {
        Ch* grown = (Ch*)_xe_realloc(text, (int)(((size_t)w + 1) * sizeof(Ch)));
        if (!grown) {
            xe_free(work);
            return nullptr;
        }
        text = grown;
    }
    std::memcpy(text, work, ((size_t)w + 1) * sizeof(Ch));
    xe_free(work);
    return text;
}

// Case-insensitive search: a match starts on a character boundary and the bytes of
// a double-byte character are compared as they are.
template <typename Rule, typename Ch, typename Lower>
const Ch* StrNoCase(const Ch* text, const Ch* pattern, Lower lower) {
    const int n = Length(pattern);
    for (const Ch* p = text; *p; p += CharLen<Rule>(p)) {
        // Every candidate starts on a character boundary, so the trail state begins anew for each
        // one.
        bool trail = false;
        int i = 0;
        for (; i < n; ++i) {
            Ch x = p[i], y = pattern[i];
            if (!trail) {
                x = lower(x);
                y = lower(y);
            }
            if (x != y)
                break;
            // The lead test uses the byte as it stands in the text, not its lower-cased value in
            // x.
            trail = !trail && Rule::Lead(p[i]);
        }
        if (i == n)
            return p;
    }
    return nullptr;
}

} // namespace

// ---- Conversion, length, copy, concatenation -------------------------------------------------------

WCHAR* xe_ascii2wide(WCHAR* out, const char* text, int n) {
    if (!out)
        return nullptr;
    // Each byte is widened by value without a code page, so 0xE9 becomes U+00E9 under any locale.
    int k = 0;
    if (text)
        for (; (n < 0 || k < n) && text[k]; ++k)
            out[k] = (WCHAR)(unsigned char)text[k];
    out[k] = 0;
    return out;
}

char* xe_wide2ascii(char* out, const WCHAR* text, int n) {
    if (!out)
        return nullptr;
    // Keeps the low byte of each unit and discards the rest: U+20AC becomes 0xAC. Only text up to
    // U+00FF comes through unchanged.
    int k = 0;
    if (text)
        for (; (n < 0 || k < n) && text[k]; ++k)
            out[k] = (char)(text[k] & 0xFF);
    out[k] = 0;
    return out;
}

int xe_strlenW(const WCHAR* text) { return Length(text); }
int xe_strlenA(const char* text) { return Length(text); }
WCHAR* xe_strcpyW(WCHAR* out, const WCHAR* text) { return Copy(out, text); }
char* xe_strcpyA(char* out, const char* text) { return Copy(out, text); }
// NCopy reads a negative n as unlimited, so it is turned into 0 here and leaves out as an empty
// string.
WCHAR* xe_strncpyW(WCHAR* out, const WCHAR* text, int n) { return NCopy(out, text, n < 0 ? 0 : n); }
char* xe_strncpyA(char* out, const char* text, int n) { return NCopy(out, text, n < 0 ? 0 : n); }
// NCat appends nothing for n <= 0, so "no limit" is expressed as INT_MAX.
WCHAR* xe_strcatW(WCHAR* out, const WCHAR* text) { return NCat(out, text, INT_MAX); }
char* xe_strcatA(char* out, const char* text) { return NCat(out, text, INT_MAX); }
WCHAR* xe_strncatW(WCHAR* out, const WCHAR* text, int n) { return NCat(out, text, n); }
char* xe_strncatA(char* out, const char* text, int n) { return NCat(out, text, n); }
WCHAR* _xe_strdupW(const WCHAR* text) { return Dup(text); }
char* _xe_strdupA(const char* text) { return Dup(text); }

void xe_memmove(void* out, const void* in, int n) {
    // The count n is in bytes for either character width.
    if (out && in && out != in && n > 0)
        std::memmove(out, in, (size_t)n);
}

// ---- Comparisons -----------------------------------------------------------------------------------

int xe_strcmpA(const char* a, const char* b) { return CompareUnits(a, b, -1, Same); }
// Orders by the run-time collation, whereas xe_strcmp2W orders by plain code unit value.
int xe_strcmpW(const WCHAR* a, const WCHAR* b) { return Sign(xeport::CrtCollate(a, -1, b, -1)); }
int xe_strcmp2W(const WCHAR* a, const WCHAR* b) { return CompareUnits(a, b, -1, Same); }
int xe_strcmpWA(const WCHAR* a, const char* b) { return CompareWA(a, b, -1, false); }
int xe_stricmpA(const char* a, const char* b) { return CompareNoCaseA(a, b, -1); }
int xe_stricmpW(const WCHAR* a, const WCHAR* b) {
    return Sign(xeport::CrtCollateNoCase(a, -1, b, -1));
}
int xe_stricmp2W(const WCHAR* a, const WCHAR* b) { return CompareUnits(a, b, -1, CrtLowerW); }
int xe_stricmpWA(const WCHAR* a, const char* b) { return CompareWA(a, b, -1, true); }

int xe_strncmpA(const char* a, const char* b, int n) {
    // The test for n <= 0 is needed in this group because the compare helpers take a negative n as
    // "no limit".
    return n <= 0 ? 0 : CompareUnits(a, b, n, Same);
}
int xe_strncmpW(const WCHAR* a, const WCHAR* b, int n) {
    return n <= 0 ? 0 : Sign(xeport::CrtCollate(a, n, b, n));
}
int xe_strncmp2W(const WCHAR* a, const WCHAR* b, int n) {
    return n <= 0 ? 0 : CompareUnits(a, b, n, Same);
}
int xe_strncmpWA(const WCHAR* a, const char* b, int n) {
    return n <= 0 ? 0 : CompareWA(a, b, n, false);
}
int xe_strnicmpA(const char* a, const char* b, int n) {
    return n <= 0 ? 0 : CompareNoCaseA(a, b, n);
}
int xe_strnicmpW(const WCHAR* a, const WCHAR* b, int n) {
    return n <= 0 ? 0 : Sign(xeport::CrtCollateNoCase(a, n, b, n));
}
int xe_strnicmp2W(const WCHAR* a, const WCHAR* b, int n) {
    return n <= 0 ? 0 : CompareUnits(a, b, n, CrtLowerW);
}
int xe_strnicmpWA(const WCHAR* a, const char* b, int n) {
    return n <= 0 ? 0 : CompareWA(a, b, n, true);
}

// ---- Search ------------------------------------------------------------------------------------------

const WCHAR* xe_strchrW(const WCHAR* text, int ch) { return Chr<NoLead>(text, ch, false); }
const char* xe_strchrA(const char* text, int ch) { return Chr<MbcsLead>(text, ch, false); }
const char* xe_strrchrA(const char* text, int ch) { return Chr<MbcsLead>(text, ch, true); }
const WCHAR* xe_strrchrW(const WCHAR* text, int ch) { return Chr<NoLead>(text, ch, true); }

const WCHAR* xe_strstrW(const WCHAR* text, const WCHAR* pattern) {
    if (!text)
        return nullptr;
    int n = Length(pattern);
    // An empty or null pattern is found at the start of the text, as with strstr.
    return n ? Str<NoLead>(text, pattern, n) : text;
}

const char* xe_strstrA(const char* text, const char* pattern) {
    if (!text)
        return nullptr;
    int n = Length(pattern);
    return n ? Str<MbcsLead>(text, pattern, n) : text;
}

const char* xe_stristrA(const char* text, const char* pattern) {
    if (!text || !Length(pattern))
        return text;
    // This search steps by the DBCS rule and xe_strstrA by the multibyte one, so their character
    // boundaries can differ when the two code pages do.
    return StrNoCase<DbcsLead>(text, pattern,
                               [](char c) { return (char)xeport::CrtToLowerA((unsigned char)c); });
}

const WCHAR* xe_stristrW(const WCHAR* text, const WCHAR* pattern) {
    if (!text || !Length(pattern))
        return text;
    return StrNoCase<NoLead>(text, pattern, [](WCHAR c) { return xeport::CrtToLowerW(c); });
}

const char* xe_strpbrkA(const char* text, const char* set) { return Pbrk(text, set); }
const WCHAR* xe_strpbrkW(const WCHAR* text, const WCHAR* set) { return Pbrk(text, set); }
int xe_strspnA(const char* text, const char* set) { return Spn(text, set); }
int xe_strspnW(const WCHAR* text, const WCHAR* set) { return Spn(text, set); }
int xe_countstrA(const char* text, const char* pattern) { return Count<MbcsLead>(text, pattern); }
int xe_countstrW(const WCHAR* text, const WCHAR* pattern) { return Count<NoLead>(text, pattern); }
int xe_findbraceA(const char* text, int position) { return FindBrace<DbcsLead>(text, position); }
int xe_findbraceW(const WCHAR* text, int position) { return FindBrace<NoLead>(text, position); }

// ---- Case ------------------------------------------------------------------------------------------------

char* xe_strlwrA(char* text) { return EachChar<DbcsLead>(text, LowerAscii<char>); }
char* xe_struprA(char* text) { return EachChar<DbcsLead>(text, UpperAscii<char>); }
// The wide forms pass every unit to the run-time mapping, while the 8-bit forms change only ASCII
// letters.
WCHAR* xe_strlwrW(WCHAR* text) { return EachChar<NoLead>(text, xeport::CrtToLowerW); }
WCHAR* xe_struprW(WCHAR* text) { return EachChar<NoLead>(text, xeport::CrtToUpperW); }
// Exchanges upper and lower case and leaves the order alone: "aBc" becomes "AbC".
char* xe_strrevA(char* text) { return EachChar<DbcsLead>(text, SwapAscii<char>); }
WCHAR* xe_strrevW(WCHAR* text) { return EachChar<NoLead>(text, SwapAscii<WCHAR>); }

// ---- White space, trimming, padding ---------------------------------------------------------------------

const char* xe_skipspaceA(const char* text, int n) { return SkipSpace(text, n); }
const WCHAR* xe_skipspaceW(const WCHAR* text, int n) { return SkipSpace(text, n); }
int xe_findskipA(const char* text, int n) { return FindSkip(text, n); }
int xe_findskipW(const WCHAR* text, int n) { return FindSkip(text, n); }
int xe_findrskipA(const char* text, int n) { return FindRSkip(text, n); }
int xe_findrskipW(const WCHAR* text, int n) { return FindRSkip(text, n); }
int xe_ltrimA(char* text) { return LTrim(text); }
int xe_ltrimW(WCHAR* text) { return LTrim(text); }
int xe_rtrimA(char* text) { return RTrim(text); }
int xe_rtrimW(WCHAR* text) { return RTrim(text); }
int xe_trimA(char* text) { return Trim(text); }
int xe_trimW(WCHAR* text) { return Trim(text); }
int xe_lpadA(char* text, char fill, int width) { return Pad(text, fill, width, true); }
int xe_lpadW(WCHAR* text, WCHAR fill, int width) { return Pad(text, fill, width, true); }
int xe_rpadA(char* text, char fill, int width) { return Pad(text, fill, width, false); }
int xe_rpadW(WCHAR* text, WCHAR fill, int width) { return Pad(text, fill, width, false); }
int xe_packstrA(char* text, const char* set) { return Pack<DbcsLead>(text, set); }
int xe_packstrW(WCHAR* text, const WCHAR* set) { return Pack<NoLead>(text, set); }

// ---- Substrings and replacement -------------------------------------------------------------------------

char* xe_substrA(const char* text, int start, int count, char* out) {
    return Substr(text, start, count, out);
}
WCHAR* xe_substrW(const WCHAR* text, int start, int count, WCHAR* out) {
    return Substr(text, start, count, out);
}
char* xe_rightA(const char* text, int count, char* out) { return Right(text, count, out); }
WCHAR* xe_rightW(const WCHAR* text, int count, WCHAR* out) { return Right(text, count, out); }
char* xe_replaceA(char* text, const char* find, const char* replacement) {
    return Replace<MbcsLead>(text, find, replacement);
}
WCHAR* xe_replaceW(WCHAR* text, const WCHAR* find, const WCHAR* replacement) {
    return Replace<NoLead>(text, find, replacement);
}
int xe_trimbraceA(char* text, int unescape) { return TrimBrace<DbcsLead>(text, unescape); }
int xe_trimbraceW(WCHAR* text, int unescape) { return TrimBrace<NoLead>(text, unescape); }

// ---- Run-time character functions --------------------------------------------------------------------------

int xe_tolowerA(int c) { return xeport::CrtToLowerA(c); }
int xe_toupperA(int c) { return xeport::CrtToUpperA(c); }
// Takes one UTF-16 unit, so a character above U+FFFF, held as two units, cannot be mapped as a
// whole.
WCHAR xe_tolowerW(WCHAR c) { return xeport::CrtToLowerW(c); }
WCHAR xe_toupperW(WCHAR c) { return xeport::CrtToUpperW(c); }
