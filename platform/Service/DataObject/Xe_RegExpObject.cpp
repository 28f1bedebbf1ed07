// The regular-expression object and its match results over PCRE2's 16-bit API.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "XeScriptLib/Xe_ExprTables.h"
#include "XePlatformLib/Xe_RegExp.h"
#include "XeScriptLib/Xe_Script.h"

namespace {

// Runs regular expressions for scripts on top of PCRE2. Compile turns pattern and option letters
// into m_pCode and m_pMatch; Test, Exec, Split and Replace then go through Match, and the last
// three read the bounds it leaves in m_pMatch. That block is shared and overwritten by the next
// Match, so bounds must be used or copied before searching again. Exec with the global option also
// keeps a position between calls, counted in UTF-8 bytes, while PCRE2 and the result objects count
// 16-bit units. ReleaseCode has to come before a second Compile.
const WCHAR kEmpty[] = u"";

// A null text has length 0 whatever length is passed. A negative length means the text ends at its
// first zero unit; a given length is taken as it is, so zeros may lie inside.
int LengthOf(const WCHAR* text, int length) {
    if (!text) return 0;
    if (length >= 0) return length;
    int n = 0;
    while (text[n]) ++n;
    return n;
}

inline bool IsHigh(WCHAR c) {
    return c >= 0xD800 && c < 0xDC00;
}
inline bool IsLow(WCHAR c) {
    return c >= 0xDC00 && c < 0xE000;
}

// The UTF-8 bytes of the character at s[i] (i < n); *units gets the code units it
// takes. A lone surrogate is written as U+FFFD, three bytes.
inline int Utf8Width(const WCHAR* s, int n, int i, int* units) {
    // Examples: U+0041 takes 1 byte, U+00E9 takes 2, U+4E2D takes 3, and the pair D83D DE00 takes
    // 4 bytes and sets *units to 2.
    const WCHAR c = s[i];
    *units = 1;
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (IsHigh(c) && i + 1 < n && IsLow(s[i + 1])) {
        *units = 2;
        return 4;
    }
    return 3;
}

// No lone surrogate: PCRE2 may take the text unchecked.
bool IsValidUtf16(const WCHAR* s, int n) {
    // Most texts hold no surrogate at all: four units at a time, a unit being one
    // when its top five bits read 11011 (a zero lane after masking and flipping).
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t w;
        std::memcpy(&w, s + i, sizeof w);
        // A surrogate such as D83D masks to D800 and flips to 0, while 4E2D becomes 9000.
        // Subtracting 1 from a lane sets its top bit from a clear one only when a zero lane is
        // present, so the test tells whether any of the four is a surrogate, though not which.
        const uint64_t t = (w & 0xF800F800F800F800ull) ^ 0xD800D800D800D800ull;
        if ((t - 0x0001000100010001ull) & ~t & 0x8000800080008000ull) break;
    }
    // Up to three units are left over and are tested singly. Finding a surrogate here or above
    // proves nothing yet, as it may belong to a proper pair.
    if (i + 4 > n) {
        for (; i < n; ++i)
            if ((s[i] & 0xF800) == 0xD800) break;
        if (i >= n) return true;
    }
    // The slow pass starts again from 0 and wants a low unit right behind each high one: D83D DE00
    // passes, D83D 0041 or a leading DE00 fails.
    for (i = 0; i < n; ++i) {
        if (s[i] < 0xD800 || s[i] >= 0xE000) continue;
        if (!IsHigh(s[i]) || i + 1 >= n || !IsLow(s[i + 1])) return false;
        ++i;
    }
    return true;
}

// UTF-8 bytes of s[from, to).
LONG Utf8Bytes(const WCHAR* s, int n, int from, int to) {
    LONG bytes = 0;
    int units;
    // n is the length of the whole text, not of the range, so that a pair can be recognized by
    // looking one unit ahead. from should be the start of a character; a low half met alone would
    // count three bytes.
    for (int i = from; i < to; i += units) bytes += Utf8Width(s, n, i, &units);
    return bytes;
}

// Where the scan goes on after an empty match at i: past the whole character
// there, or one past the end.
inline int StepOver(const WCHAR* s, int n, int i) {
    // One past the end is a start that Match refuses with -1, which is what ends the loops in
    // Split and Replace after an empty match at the end of the text.
    if (i >= n) return i + 1;
    return i + (IsHigh(s[i]) && i + 1 < n && IsLow(s[i + 1]) ? 2 : 1);
}

// The integer at the start of a template's "${...}", as atol reads it.
LONG ReadNumber(const WCHAR* s, int n) {
    int i = 0;
    while (i < n && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long v = 0;
    // Digits are taken in only while v is within INT_MAX, so one more step still fits a long long;
    // longer numbers are then cut to INT_MAX. "12ab" reads as 12, and text without leading digits
    // as 0, which names the whole match.
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i)
        if (v <= INT_MAX) v = v * 10 + (s[i] - '0');
    if (v > INT_MAX) v = INT_MAX;
    return (LONG)(negative ? -v : v);
}

// Callers check ArgCount first; the index is not tested here.
void ArgText(const Xe_VariantList* args, int i, Xe_WString& out) {
    args->GetItemNN(i)->ToString(out);
}

int ArgCount(const Xe_VariantList* args) {
    return args ? args->Count() : 0;
}

// The member tables of both classes, sorted on first use.
#define XE_RE_GETTER(cls, fn) static_cast<Xe_Object::Xe_PropGetter>(&cls::fn)
// The cast stores a member of the derived class under the base's pointer type, so an entry may be
// called only on an object of the class it was taken from.
#define XE_RE_METHOD(fn) static_cast<Xe_Object::Xe_MethodFunc>(&Xe_RegExp_Object::fn)

_EXPR_OBJPROP_INFO g_regexpProps[] = {
    {u"pattern", XE_RE_GETTER(Xe_RegExp_Object, get_pattern), nullptr, -1, 0, 0, 1, u"", u"", 0,
     u"Pattern", 0},
    {u"global", XE_RE_GETTER(Xe_RegExp_Object, get_global), nullptr, -1, 0, 0, 2, u"", u"FALSE", 0,
     u"Global", 0},
    {u"ignoreCase", XE_RE_GETTER(Xe_RegExp_Object, get_ignoreCase), nullptr, -1, 0, 0, 2, u"",
     u"FALSE", 0, u"Ignore Case", 0},
    {u"multiLine", XE_RE_GETTER(Xe_RegExp_Object, get_multiLine), nullptr, -1, 0, 0, 2, u"",
     u"FALSE", 0, u"Multiple Line", 0},
    {u"dotAll", XE_RE_GETTER(Xe_RegExp_Object, get_dotAll), nullptr, -1, 0, 0, 2, u"", u"FALSE", 0,
     u"Dot All", 0},
    {u"captures", XE_RE_GETTER(Xe_RegExp_Object, get_captures), nullptr, -1, 0, 0, 1, u"", u"0", 0,
     u"Captures", 0},
    {u"error", XE_RE_GETTER(Xe_RegExp_Object, get_error), nullptr, -1, 0, 0, 1, u"", u"", 0,
     u"Error", 0},
};
// Taken from the array itself, so a new entry needs no second edit.
constexpr int kRegexpPropCount = sizeof g_regexpProps / sizeof g_regexpProps[0];

_EXPR_OBJMETHOD_INFO g_regexpMethods[] = {
    {u"Compile", XE_RE_METHOD(method_Compile), -1, 2, 1, u"Compile(src,opt)"},
    {u"Exec", XE_RE_METHOD(method_Exec), -1, 1, 1, u"Exec(src)"},
    {u"Split", XE_RE_METHOD(method_Split), -1, 1, 1, u"Split(src)"},
    {u"Test", XE_RE_METHOD(method_Test), -1, 1, 1, u"Test(src)"},
    {u"Replace", XE_RE_METHOD(method_Replace), -1, 2, 1, u"Replace(src,state)"},
};
constexpr int kRegexpMethodCount = sizeof g_regexpMethods / sizeof g_regexpMethods[0];

_EXPR_OBJPROP_INFO g_resultProps[] = {
    {u"index", XE_RE_GETTER(Xe_RegExp_Result, get_index), nullptr, -1, 0, 0, 1, u"", u"0", 0,
     u"Index", 0},
    {u"length", XE_RE_GETTER(Xe_RegExp_Result, get_length), nullptr, -1, 0, 0, 1, u"", u"0", 0,
     u"Length", 0},
    {u"lastIndex", XE_RE_GETTER(Xe_RegExp_Result, get_lastIndex), nullptr, -1, 0, 0, 1, u"", u"0",
     0, u"Last Index", 0},
    {u"group", XE_RE_GETTER(Xe_RegExp_Result, get_group), nullptr, -1, 1, 0, 1, u"",
     u"group(index)", 0, u"Group", 0},
};
constexpr int kResultPropCount = sizeof g_resultProps / sizeof g_resultProps[0];

Xe_ExprTables g_regexpTables(g_regexpProps, kRegexpPropCount, g_regexpMethods, kRegexpMethodCount);
// Only properties are given: a match result has no methods of its own.
Xe_ExprTables g_resultTables(g_resultProps, kResultPropCount);

} // namespace

// ---------------------------------------------------------------- the result

Xe_RegExp_Result::Xe_RegExp_Result(Xe_ExprObject* parent)
    : Xe_ExprObject(parent), m_nIndex(0), m_nLength(0), m_nLastIndex(0) {}

Xe_RegExp_Result::~Xe_RegExp_Result() {}

// Deletes itself, so the object must come from new, as Exec creates it.
void Xe_RegExp_Result::DestroyObject() {
    delete this;
}

XE_EXPR_PROP_LOOKUP(Xe_RegExp_Result, g_resultTables)
XE_EXPR_OBJECT_ACCESS(Xe_RegExp_Result, g_resultTables)

int Xe_RegExp_Result::ConvToString(Xe_WString& text) const {
    // Used as text, a result stands for the whole match.
    text = m_strMatch;
    return 1;
}

LONG Xe_RegExp_Result::get_index(const Xe_VariantList*, Xe_Variant& result) {
    result = m_nIndex;
    return 0;
}
LONG Xe_RegExp_Result::get_length(const Xe_VariantList*, Xe_Variant& result) {
    result = m_nLength;
    return 0;
}
// The end of the match, that is index plus length, in 16-bit units. A match of "b+" in "abbc" has
// index 1, length 2 and lastIndex 3.
LONG Xe_RegExp_Result::get_lastIndex(const Xe_VariantList*, Xe_Variant& result) {
    result = m_nLastIndex;
    return 0;
}
// With an argument this gives one group, without one the whole list. Numbering starts at 0 for the
// first parenthesis: "(\d+)-(\d+)" on "10-20" has group(0) "10" and group(1) "20".
LONG Xe_RegExp_Result::get_group(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) > 0) {
        const LONG n = args->GetItemNN(0)->ToInteger();
        // Past the groups (or before the first) the result stays as it was.
        if (n >= 0 && n < m_groups.Count()) result = *m_groups.GetItemNN(n);
        return 0;
    }
    result = m_groups;
    return 0;
}

// ---------------------------------------------------------------- the expression object

Xe_RegExp_Object::Xe_RegExp_Object(const Xe_WString& pattern, const Xe_WString& options)
    : m_nStartOffset(0), m_bGlobal(0), m_bIgnoreCase(0), m_bMultiLine(0), m_bDotAll(0),
      m_strPattern(pattern), m_pCode(nullptr), m_pCodeInvalid(nullptr), m_nCaptures(0),
      m_nErrorCode(0), m_nErrorOffset(0), m_pMatch(nullptr), m_bLastValid(true), m_nLastUnit(0),
      m_nLastBytes(0) {
    // Every member is already set, which matters because Compile leaves at once for an empty
    // pattern and would not set them itself.
    Compile(options);
}

// Both byte strings are converted with code page 0 and passed to the other constructor, which does
// the compiling.
Xe_RegExp_Object::Xe_RegExp_Object(const char* pattern, const char* options)
    : Xe_RegExp_Object(Xe_WString(pattern, -1, 0), Xe_WString(options, -1, 0)) {}

Xe_RegExp_Object::~Xe_RegExp_Object() {
    ReleaseCode();
}

void Xe_RegExp_Object::DestroyObject() {
    delete this;
}

// Frees what Compile and Match have built. The pointers go back to null because Compile refuses to
// run while m_pCode is set, and Match takes a null m_pCode for an object that matches nothing.
void Xe_RegExp_Object::ReleaseCode() {
    if (m_pMatch) pcre2_match_data_free(m_pMatch);
    if (m_pCode) pcre2_code_free(m_pCode);
    if (m_pCodeInvalid) pcre2_code_free(m_pCodeInvalid);
    m_pMatch = nullptr;
    m_pCode = nullptr;
    m_pCodeInvalid = nullptr;
    m_nCaptures = 0;
}

// Returns TRUE only when both the code and its match data exist. An empty pattern or code still
// held returns FALSE before anything is changed; otherwise options, search position and remembered
// text start afresh.
BOOL Xe_RegExp_Object::Compile(const Xe_WString& options) {
    if (m_strPattern.IsEmpty() || m_pCode) return FALSE;
    m_nStartOffset = 0;
    m_bGlobal = m_bIgnoreCase = m_bMultiLine = m_bDotAll = 0;
    m_nCaptures = 0;
    m_strLastText.Empty();
    m_bLastValid = true;
    m_nLastUnit = 0;
    m_nLastBytes = 0;
    // Letters are looked for anywhere, so "Global" turns on g and a.
    const WCHAR* o = options;
    for (int i = 0, n = options.GetLength(); i < n; ++i) {
        // Setting bit 0x20 folds the case: 'G' is 0x47 and becomes 0x67, 'g'. Letters without a
        // case below are ignored.
        switch (o[i] | 0x20) {
        case 'g':
            m_bGlobal = 1;
            break;
        case 'i':
            m_bIgnoreCase = 1;
            break;
        case 'm':
            m_bMultiLine = 1;
            break;
        case 'a':
            m_bDotAll = 1;
            break;
        default:
            break;
        }
    }
    // PCRE2_UTF makes a surrogate pair one character, so a dot takes both halves, and has PCRE2
    // check the pattern itself for lone surrogates.
    uint32_t flags = PCRE2_UTF;
    if (m_bIgnoreCase) flags |= PCRE2_CASELESS;
    if (m_bMultiLine) flags |= PCRE2_MULTILINE;
    if (m_bDotAll) flags |= PCRE2_DOTALL;
    int code = 0;
    PCRE2_SIZE offset = 0;
    const WCHAR* p = m_strPattern;
    const int n = m_strPattern.GetLength();
    m_pCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p), (PCRE2_SIZE)n, flags, &code, &offset,
                            nullptr);
    if (!m_pCode) {
        m_nErrorCode = code;
        // PCRE2 gives the offset in 16-bit units, but the error position is kept in UTF-8 bytes.
        // For the pattern "é(" the offset 2 at the end becomes 2 + 1 = 3.
        m_nErrorOffset = Utf8Bytes(p, n, 0, offset < (PCRE2_SIZE)n ? (int)offset : n);
        return FALSE;
    }
    uint32_t captures = 0;
    pcre2_pattern_info(m_pCode, PCRE2_INFO_CAPTURECOUNT, &captures);
    // Sized from the pattern, the block has a pair of bounds for the whole match and for each
    // capture, so every index up to 2 * m_nCaptures + 1 can be read.
    m_pMatch = pcre2_match_data_create_from_pattern(m_pCode, nullptr);
    if (!m_pMatch) {
        // Out of memory: an object that matches nothing.
        pcre2_code_free(m_pCode);
        m_pCode = nullptr;
        m_nErrorCode = PCRE2_ERROR_NOMEMORY;
        m_nErrorOffset = 0;
        return FALSE;
    }
    m_nCaptures = (LONG)captures;
    m_nErrorCode = 0;
    m_nErrorOffset = 0;
    return TRUE;
}

Xe_WString Xe_RegExp_Object::GetErrorText() const {
    Xe_WString text;
    if (!m_nErrorCode) return text;
    PCRE2_UCHAR message[256];
    // A negative return leaves no usable message; the text is then blanked and the position alone
    // is shown. Error code 0 has already returned an empty string.
    if (pcre2_get_error_message(m_nErrorCode, message, sizeof message / sizeof message[0]) < 0)
        message[0] = 0;
    Xe_WString m(reinterpret_cast<const WCHAR*>(message));
    text.Format(u"%s [pos: %d]", (const WCHAR*)m, (int)m_nErrorOffset);
    return text;
}

// Searches from start, in 16-bit units, and returns a positive count, the highest group that took
// part plus one, or a negative value for no match and for errors alike. valid must be what
// IsValidUtf16 says of this very text: with it PCRE2 skips its own check, and its behavior on
// malformed text is then undefined.
int Xe_RegExp_Object::Match(const WCHAR* text, int length, int start, bool valid) const {
    if (!m_pCode || start < 0 || start > length) return -1;
    const pcre2_code* code = m_pCode;
    uint32_t options = PCRE2_NO_UTF_CHECK;
    if (!valid) {
        // Text with lone surrogates needs code compiled for it. It is built from the same pattern
        // and options when first needed and kept until ReleaseCode, so m_strPattern must not
        // change while m_pCode lives. The capture count is the same, which lets m_pMatch serve
        // both.
        if (!m_pCodeInvalid) {
            uint32_t flags = 0;
            pcre2_pattern_info(m_pCode, PCRE2_INFO_ARGOPTIONS, &flags);
            int error = 0;
            PCRE2_SIZE offset = 0;
            m_pCodeInvalid =
                pcre2_compile(reinterpret_cast<PCRE2_SPTR>((const WCHAR*)m_strPattern),
                              (PCRE2_SIZE)m_strPattern.GetLength(), flags | PCRE2_MATCH_INVALID_UTF,
                              &error, &offset, nullptr);
            if (!m_pCodeInvalid) return -1;
        }
        code = m_pCodeInvalid;
        options = 0;
    } else if (start > 0 && start < length && IsLow(text[start]) && IsHigh(text[start - 1])) {
        // Inside a pair (after a match that \C ended there): checked, PCRE2 refuses it.
        options = 0;
    }
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text ? text : kEmpty),
                               (PCRE2_SIZE)length, (PCRE2_SIZE)start, options, m_pMatch, nullptr);
    // Zero would mean too little room for the bounds; it becomes -1, so callers need only test for
    // a positive value.
    if (rc <= 0) return rc ? rc : -1;
    // Bounds out of order (never for patterns PCRE2 accepts today) count as none.
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(m_pMatch);
    // \K can move the start of a match. Refusing a start before the requested one keeps first -
    // previous from going negative in Split and Replace.
    if (ov[0] > ov[1] || ov[1] > (PCRE2_SIZE)length || ov[0] < (PCRE2_SIZE)start) return -1;
    return rc;
}

BOOL Xe_RegExp_Object::Test(const WCHAR* text, int length) const {
    const int n = LengthOf(text, length);
    // Always searches from 0 and leaves the position of a global Exec alone.
    return Match(text, n, 0, IsValidUtf16(text, n)) > 0;
}

BOOL Xe_RegExp_Object::Test(const char* utf8, int length) const {
    if (!m_pCode) return FALSE;
    if (!utf8) length = 0;
    const Xe_WString text(utf8, length, 65001);
    return Test(text, text.GetLength());
}

void Xe_RegExp_Object::Remember(const Xe_WString& text) {
    // Compares buffer addresses, not characters. An equal text in another buffer is only checked
    // again and its cursor set back to 0; m_nStartOffset is not reset, so a global search carries
    // its position over to a new text.
    if ((const WCHAR*)m_strLastText == (const WCHAR*)text) return;
    m_strLastText = text;
    m_bLastValid = IsValidUtf16(text, text.GetLength());
    m_nLastUnit = 0;
    m_nLastBytes = 0;
}

// Turns a byte offset into a unit index, walking on from the last known place when that is not
// beyond the offset, so repeated Exec calls need not recount from the start. In "é中a" characters
// begin at bytes 0, 2 and 5: offset 5 gives unit 2, while 3 overshoots to 5 and gives -1.
int Xe_RegExp_Object::UnitOfByte(LONG bytes) {
    const WCHAR* s = m_strLastText;
    const int n = m_strLastText.GetLength();
    int unit = 0;
    LONG at = 0;
    if (m_nLastBytes <= bytes) {
        unit = m_nLastUnit;
        at = m_nLastBytes;
    }
    int units;
    while (at < bytes && unit < n) {
        at += Utf8Width(s, n, unit, &units);
        unit += units;
    }
    // Reached also when the offset lies past the end of the text. The cursor then stays where it
    // was.
    if (at != bytes) return -1;
    m_nLastUnit = unit;
    m_nLastBytes = at;
    return unit;
}

// The reverse of UnitOfByte, sharing its cursor. It leaves the cursor at unit, from where the next
// Exec goes on.
LONG Xe_RegExp_Object::ByteOfUnit(int unit) {
    const WCHAR* s = m_strLastText;
    const int n = m_strLastText.GetLength();
    int from = 0;
    LONG bytes = 0;
    if (m_nLastUnit <= unit) {
        from = m_nLastUnit;
        bytes = m_nLastBytes;
    }
    bytes += Utf8Bytes(s, n, from, unit);
    m_nLastUnit = unit;
    m_nLastBytes = bytes;
    return bytes;
}

Xe_RegExp_Result* Xe_RegExp_Object::Exec(const Xe_WString& text) {
    if (!m_pCode) return nullptr;
    Remember(text);
    // Remember has to come first, as the offset is measured in m_strLastText. A position past the
    // end gives -1, which is how a global search finishes.
    const int start = UnitOfByte(m_nStartOffset);
    if (start < 0) return nullptr;
    const WCHAR* s = text ? (const WCHAR*)text : kEmpty;
    const int n = text.GetLength();
    const int rc = Match(s, n, start, m_bLastValid);
    if (rc <= 0) return nullptr;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(m_pMatch);
    const int first = (int)ov[0], last = (int)ov[1];

    auto* r = new Xe_RegExp_Result(GetParentCtx());
    r->m_nIndex = first;
    r->m_nLastIndex = last;
    r->m_nLength = last - first;
    r->m_strMatch.Set(s + first, last - first);
    // Each capture gets an entry, an empty one when it took no part, so that positions in the list
    // stay fixed: "(a)|(b)" on "a" gives "a" and "".
    for (int g = 1; g <= m_nCaptures; ++g) {
        const PCRE2_SIZE a = ov[2 * g], b = ov[2 * g + 1];
        if (g < rc && a != PCRE2_UNSET && a <= b)
            r->m_groups.Add(Xe_Variant(s + a, (int)(b - a)));
        else
            r->m_groups.Add(Xe_Variant(kEmpty, 0));
    }
    if (m_bGlobal) {
        LONG next = ByteOfUnit(last);
        // An empty match would be found again at the same place, so the position moves on by a
        // character. "x*" on "中a" leaves 3, then 4, and at the end 4 + 1 = 5; the next call finds
        // no unit for 5 and returns null.
        if (first == last) {
            int units = 1;
            next += last < n ? Utf8Width(s, n, last, &units) : 1;
        }
        m_nStartOffset = next;
    }
    return r;
}

BOOL Xe_RegExp_Object::Split(const WCHAR* text, int length, int limit,
                             Xe_VariantList& pieces) const {
    // Adds to pieces the text between matches, without emptying the list first; captures are not
    // added. "," on "a,b," gives "a", "b" and "", and a text without a match comes back as a
    // single piece.
    const WCHAR* s = text ? text : kEmpty;
    const int n = LengthOf(text, length);
    const bool valid = IsValidUtf16(s, n);
    int previous = 0, count = 0;
    int rc = Match(s, n, 0, valid);
    while (rc > 0) {
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(m_pMatch);
        const int first = (int)ov[0], last = (int)ov[1];
        pieces.Add(Xe_Variant(s + previous, first - previous));
        previous = last;
        ++count;
        // limit counts cuts, not pieces: 2 gives up to three pieces, and 0 or less means no limit.
        if (limit > 0 && count >= limit) break;
        // Stepping over an empty match keeps the loop moving: "x*" on "ab" cuts at 0, 1 and 2 and
        // gives "", "a", "b", "".
        rc = Match(s, n, first == last ? StepOver(s, n, last) : last, valid);
    }
    pieces.Add(Xe_Variant(s + previous, n - previous));
    return TRUE;
}

BOOL Xe_RegExp_Object::Replace(const WCHAR* subject, int length, const WCHAR* templ,
                               int templLength, int limit, Xe_WString& result) const {
    const WCHAR* s = subject ? subject : kEmpty;
    const int n = LengthOf(subject, length);
    const WCHAR* t = templ ? templ : kEmpty;
    const int tn = LengthOf(templ, templLength);
    Xe_PtrList* parts = new Xe_PtrList;
    // The template is read before any search, so a malformed one gives FALSE and an empty result
    // even when nothing would match. The parts belong to this call, and each way out frees them.
    if (!ParseReplaceTemplate(t, tn, parts)) {
        FreeReplaceParts(parts);
        result.Empty();
        return FALSE;
    }
    const bool valid = IsValidUtf16(s, n);
    int rc = Match(s, n, 0, valid);
    if (rc <= 0) {
        FreeReplaceParts(parts);
        result.Set(s, n);
        return TRUE;
    }
    std::u16string out;
    out.reserve((size_t)n);
    const int partCount = parts->Count();
    int previous = 0, count = 0;
    while (rc > 0) {
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(m_pMatch);
        const int first = (int)ov[0], last = (int)ov[1];
        out.append(s + previous, (size_t)(first - previous));
        for (int i = 0; i < partCount; ++i) {
            const auto* part = static_cast<const XE_REPLACEPART*>(parts->Items(i));
            switch (part->kind) {
            case XE_REPLACE_LITERAL:
                // A literal is kept as a range of the template, value to position, not as a copy,
                // so t must stay in place until the loop is done.
                out.append(t + part->value, (size_t)(part->position - part->value));
                break;
            case XE_REPLACE_MATCH:
                out.append(s + first, (size_t)(last - first));
                break;
            case XE_REPLACE_GROUP: {
                const LONG g = part->value;
                // A number outside the pattern's groups, or a group that took no part, adds
                // nothing. With "(\d+)-(\d+)", "$2/$1" turns "10-20" into "20/10", while "$7"
                // vanishes.
                if (g < 0 || g > m_nCaptures || g >= rc) break;
                const PCRE2_SIZE a = ov[2 * g], b = ov[2 * g + 1];
                if (a != PCRE2_UNSET && a <= b) out.append(s + a, (size_t)(b - a));
                break;
            }
            case XE_REPLACE_SUBJECT:
                out.append(s, (size_t)n);
                break;
            case XE_REPLACE_DOLLAR:
                out += u'$';
                break;
            default:
                break;
            }
        }
        previous = last;
        ++count;
        if (limit > 0 && count >= limit) break;
        rc = Match(s, n, first == last ? StepOver(s, n, last) : last, valid);
    }
    out.append(s + previous, (size_t)(n - previous));
    FreeReplaceParts(parts);
    result.Set(out.data(), (int)out.size());
    return TRUE;
}

// ---------------------------------------------------------------- templates

XE_REPLACEPART* Xe_RegExp_Object::AddReplacePart(Xe_PtrList* parts, LONG kind, LONG value,
                                                 LONG position) {
    if (!parts) return nullptr;
    // The list receives a bare pointer; ClearReplaceParts has to delete it through its real type.
    auto* part = new XE_REPLACEPART{kind, value, position};
    parts->Add(part);
    return part;
}

void Xe_RegExp_Object::ClearReplaceParts(Xe_PtrList* parts) {
    if (!parts) return;
    for (int i = 0, n = parts->Count(); i < n; ++i)
        delete static_cast<XE_REPLACEPART*>(parts->Items(i));
    parts->Clear();
}

void Xe_RegExp_Object::FreeReplaceParts(Xe_PtrList* parts) {
    ClearReplaceParts(parts);
    delete parts;
}

// Cuts the template into parts in the order Replace writes them. On FALSE the parts added so far
// stay in the list, and the caller still has to free them.
BOOL Xe_RegExp_Object::ParseReplaceTemplate(const WCHAR* templ, int length, Xe_PtrList* parts) {
    const WCHAR* t = templ ? templ : kEmpty;
    const int n = LengthOf(templ, length);
    int pending = 0; // where the literal not yet added starts
    // Adds the literal from pending up to end, or nothing when that is empty. It does not move
    // pending; each branch sets it past the sequence it has read.
    auto flush = [&](int end) {
        if (end > pending) AddReplacePart(parts, XE_REPLACE_LITERAL, pending, end);
    };
    int i = 0;
    while (i < n) {
        const WCHAR c = t[i];
        const WCHAR d = i + 1 < n ? t[i + 1] : 0;
        if (c == '\\' && d == '$') {
            flush(i);
            AddReplacePart(parts, XE_REPLACE_DOLLAR, 0, i + 1);
            pending = i += 2;
            continue;
        }
        if (c != '$') {
            ++i;
            continue;
        }
        if (d == '$') {
            // The first dollar sign goes with the literal; the second is dropped.
            flush(i + 1);
            pending = i += 2;
        } else if (d == '{') {
            int close = i + 2;
            while (close < n && t[close] != '}') ++close;
            // A "${" without its closing brace is the one thing that makes a template invalid.
            if (close >= n) return FALSE;
            flush(i);
            AddReplacePart(parts, XE_REPLACE_GROUP, ReadNumber(t + i + 2, close - i - 2), 0);
            pending = i = close + 1;
        } else if (d == '_' || d == '&') {
            flush(i);
            AddReplacePart(parts, d == '_' ? XE_REPLACE_SUBJECT : XE_REPLACE_MATCH, 0, 0);
            pending = i += 2;
        } else if (d >= '1' && d <= '9') {
            flush(i);
            // One digit only: "$12" is group 1 followed by the text "2", and group 12 has to be
            // written "${12}".
            AddReplacePart(parts, XE_REPLACE_GROUP, d - '0', 0);
            pending = i += 2;
        } else {
            // Covers "$0", a dollar sign before other characters and one at the end, where d is 0.
            ++i; // stays in the literal
        }
    }
    flush(n);
    return TRUE;
}

// ---------------------------------------------------------------- script interface

XE_EXPR_PROP_LOOKUP(Xe_RegExp_Object, g_regexpTables)
XE_EXPR_METHOD_LOOKUP(Xe_RegExp_Object, g_regexpTables)
// Methods are called by name through GetProperty too.
XE_EXPR_OBJECT_ACCESS(Xe_RegExp_Object, g_regexpTables)

int Xe_RegExp_Object::ConvToString(Xe_WString& text) const {
    // Gives the form "/abc/gi", with the letters Compile reads, in a fixed order however they were
    // passed.
    text = u"/";
    text += m_strPattern;
    text += u'/';
    if (m_bGlobal) text += u'g';
    if (m_bIgnoreCase) text += u'i';
    if (m_bMultiLine) text += u'm';
    if (m_bDotAll) text += u'a';
    return 1;
}

LONG Xe_RegExp_Object::get_pattern(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strPattern;
    return 0;
}
LONG Xe_RegExp_Object::get_global(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_bGlobal;
    return 0;
}
LONG Xe_RegExp_Object::get_ignoreCase(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_bIgnoreCase;
    return 0;
}
LONG Xe_RegExp_Object::get_multiLine(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_bMultiLine;
    return 0;
}
LONG Xe_RegExp_Object::get_dotAll(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_bDotAll;
    return 0;
}
// Stays 0 until a pattern has been compiled successfully.
LONG Xe_RegExp_Object::get_captures(const Xe_VariantList*, Xe_Variant& result) {
    result = m_nCaptures;
    return 0;
}
LONG Xe_RegExp_Object::get_error(const Xe_VariantList*, Xe_Variant& result) {
    result = GetErrorText();
    return 0;
}

LONG Xe_RegExp_Object::method_Compile(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1) return XE_ERR_SCRIPT_ARGUMENT;
    // The old code goes before the pattern is replaced: Compile would refuse to run while it is
    // held, and Match may still build from m_strPattern.
    ReleaseCode();
    ArgText(args, 0, m_strPattern);
    Xe_WString options;
    if (args->Count() > 1) ArgText(args, 1, options);
    if (m_strPattern.IsEmpty())
        result.Clear();
    else
        Compile(options);
    // A pattern that does not compile returns 0 as well; a script learns of it from the error
    // property.
    return 0;
}

LONG Xe_RegExp_Object::method_Exec(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1) return 0;
    Xe_WString text;
    ArgText(args, 0, text);
    result.Clear();
    // An empty text is not searched, so even a pattern that can match nothing yields no result
    // object, and the global position stays as it is.
    if (text.IsEmpty()) return 0;
    if (Xe_RegExp_Result* r = Exec(text)) {
        Xe_Object* container = GetContainer();
        result.SetObject(container, container, r);
        r->Release(); // the value holds it now
    }
    return 0;
}

LONG Xe_RegExp_Object::method_Split(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1) return 0;
    Xe_WString text;
    ArgText(args, 0, text);
    result.Clear();
    if (text.IsEmpty()) return 0;
    Xe_VariantList pieces;
    // The limit 0 cuts at every match.
    Split(text, text.GetLength(), 0, pieces);
    result = pieces;
    return 0;
}

LONG Xe_RegExp_Object::method_Test(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1) return XE_ERR_SCRIPT_ARGUMENT;
    Xe_WString text;
    ArgText(args, 0, text);
    result.Clear();
    if (text.IsEmpty()) return 0;
    // The answer is the number 1 or 0; for an empty text the result is left cleared instead.
    result = (LONG)(Test(text, text.GetLength()) ? 1 : 0);
    return 0;
}

LONG Xe_RegExp_Object::method_Replace(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 2) return XE_ERR_SCRIPT_ARGUMENT;
    Xe_WString subject, templ;
    ArgText(args, 0, subject);
    ArgText(args, 1, templ);
    result.Clear();
    if (subject.IsEmpty()) return 0;
    Xe_WString replaced;
    // Every match is replaced, with or without the global option. The return value is not looked
    // at: a malformed template shows up as an empty string.
    Replace(subject, subject.GetLength(), templ, templ.GetLength(), 0, replaced);
    result = replaced;
    return 0;
}
