// The emulated run-time locale. Each locale object is built once, kept in a
// process-wide cache that is never torn down (readers on other threads may still
// hold it), and published through one atomic pointer.
#include <xeport/crtlocale.h>

#include <unicode/ucol.h>
#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/unum.h>

#include <atomic>
#include <charconv>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace {

struct Locale {
    bool isC = true;
    LCID lcid = 0;
    UINT codePage = 1252;
    std::string name = "C";
    UCollator* collator = nullptr;       // tertiary: case counts
    UCollator* collatorNoCase = nullptr; // secondary: case does not
    WCHAR decimal = u'.';
    unsigned char lower[256];
    unsigned char upper[256];
    bool lead[256];
};

using Key = std::tuple<bool, LCID, UINT, std::string>;

std::mutex g_lock;
std::map<Key, Locale*>* g_cache = new std::map<Key, Locale*>; // never freed: see above
std::atomic<const Locale*> g_current{nullptr};

void FillAsciiCase(Locale& l) {
    for (int c = 0; c < 256; ++c) {
        l.lower[c] = (unsigned char)(c >= 'A' && c <= 'Z' ? c + 32 : c);
        l.upper[c] = (unsigned char)(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
}

// Single bytes of a one-byte code page follow the locale's case mapping where the
// other case is a single byte of the same code page too.
void FillCodePageCase(Locale& l) {
    FillAsciiCase(l);
    CPINFO info;
    if (!GetCPInfo(l.codePage, &info) || info.MaxCharSize != 1)
        return;
    for (int c = 0x80; c < 256; ++c) {
        char in = (char)c;
        WCHAR w;
        if (MultiByteToWideChar(l.codePage, MB_ERR_INVALID_CHARS, &in, 1, &w, 1) != 1)
            continue;
        WCHAR cases[2] = {(WCHAR)u_tolower(w), (WCHAR)u_toupper(w)};
        unsigned char* tables[2] = {l.lower, l.upper};
        for (int k = 0; k < 2; ++k) {
            if (cases[k] == w)
                continue;
            char out[4];
            BOOL used = FALSE;
            if (WideCharToMultiByte(l.codePage, 0, &cases[k], 1, out, 4, nullptr, &used) == 1 &&
                !used)
                tables[k][c] = (unsigned char)out[0];
        }
    }
}

void FillLead(Locale& l) {
    for (int c = 0; c < 256; ++c)
        l.lead[c] = IsDBCSLeadByteEx(l.codePage, (BYTE)c) != FALSE;
}

// Caller holds g_lock.
const Locale* CLocale(UINT acp) {
    Key key{true, 0, acp, "C"};
    auto it = g_cache->find(key);
    if (it != g_cache->end())
        return it->second;
    Locale* l = new Locale;
    l->codePage = acp;
    FillAsciiCase(*l);
    FillLead(*l);
    g_cache->emplace(key, l);
    return l;
}

const Locale* Current() {
    const Locale* l = g_current.load(std::memory_order_acquire);
    if (l)
        return l;
    std::lock_guard<std::mutex> lock(g_lock);
    l = g_current.load(std::memory_order_relaxed);
    if (!l) {
        l = CLocale(GetACP());
        g_current.store(l, std::memory_order_release);
    }
    return l;
}

UCollator* OpenCollator(const char* icu, UColAttributeValue strength) {
    UErrorCode st = U_ZERO_ERROR;
    UCollator* c = ucol_open(icu, &st);
    if (U_FAILURE(st)) {
        if (c)
            ucol_close(c);
        return nullptr;
    }
    ucol_setStrength(c, strength);
    return c;
}

WCHAR DecimalOf(const char* icu) {
    UErrorCode st = U_ZERO_ERROR;
    UNumberFormat* f = unum_open(UNUM_DECIMAL, nullptr, 0, icu, nullptr, &st);
    WCHAR dec = u'.';
    if (U_SUCCESS(st)) {
        UChar buf[8];
        int32_t n = unum_getSymbol(f, UNUM_DECIMAL_SEPARATOR_SYMBOL, buf, 8, &st);
        if (U_SUCCESS(st) && n == 1)
            dec = buf[0];
    }
    if (f)
        unum_close(f);
    return dec;
}

size_t Length(const WCHAR* s, int n) {
    if (!s)
        return 0;
    if (n >= 0) {
        size_t k = 0;
        while (k < (size_t)n && s[k])
            ++k;
        return k;
    }
    size_t k = 0;
    while (s[k])
        ++k;
    return k;
}

WCHAR FoldUnit(WCHAR x, bool fold) {
    return fold && x >= u'A' && x <= u'Z' ? (WCHAR)(x + 32) : x;
}

int CodeUnitCompare(const WCHAR* a, size_t na, const WCHAR* b, size_t nb, bool fold) {
    size_t n = na < nb ? na : nb;
    for (size_t i = 0; i < n; ++i) {
        const WCHAR x = FoldUnit(a[i], fold), y = FoldUnit(b[i], fold);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

bool WordSortIgnored(WCHAR c) { return c == u'-' || c == u'\''; }

bool HasIgnored(const WCHAR* s, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (WordSortIgnored(s[i]))
            return true;
    return false;
}

std::u16string WithoutIgnored(const WCHAR* s, size_t n) {
    std::u16string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (!WordSortIgnored(s[i]))
            out += s[i];
    return out;
}

int Sign(UCollationResult r) { return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0; }

int Coll(const UCollator* c, const WCHAR* a, size_t na, const WCHAR* b, size_t nb) {
    return Sign(ucol_strcoll(c, reinterpret_cast<const UChar*>(a), (int32_t)na,
                             reinterpret_cast<const UChar*>(b), (int32_t)nb));
}

// Windows' word sort: hyphen and apostrophe are left out; only texts equal
// without them are then told apart with them.
// Two terminated texts by code unit: the same order as CodeUnitCompare over their
// lengths, without a pass to measure them first (sorts compare texts this way).
int TerminatedCompare(const WCHAR* a, const WCHAR* b, bool fold) {
    for (;; ++a, ++b) {
        const WCHAR x = FoldUnit(*a, fold), y = FoldUnit(*b, fold);
        if (x != y)
            return x < y ? -1 : 1;
        if (!x)
            return 0;
    }
}

int Collate(const WCHAR* a, int na, const WCHAR* b, int nb, bool noCase) {
    const Locale* l = Current();
    UCollator* c = noCase ? l->collatorNoCase : l->collator;
    if ((l->isC || !c) && na < 0 && nb < 0)
        return TerminatedCompare(a ? a : u"", b ? b : u"", noCase);
    size_t la = Length(a, na), lb = Length(b, nb);
    if (!a)
        a = u"";
    if (!b)
        b = u"";
    if (l->isC || !c)
        return CodeUnitCompare(a, la, b, lb, noCase);
    if (!HasIgnored(a, la) && !HasIgnored(b, lb))
        return Coll(c, a, la, b, lb);
    std::u16string sa = WithoutIgnored(a, la), sb = WithoutIgnored(b, lb);
    int r = Coll(c, sa.data(), sa.size(), sb.data(), sb.size());
    return r != 0 ? r : Coll(c, a, la, b, lb);
}

template <typename Ch>
double Strtod(const Ch* text, const Ch** end) {
    if (end)
        *end = text;
    if (!text)
        return 0;
    const Ch dec = (Ch)Current()->decimal;
    const Ch* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    // Gather the number's characters in the C locale's form.
    std::string s;
    const Ch* q = p;
    if (*q == '+' || *q == '-')
        s += (char)*q++;
    bool digits = false;
    while (*q >= '0' && *q <= '9') {
        s += (char)*q++;
        digits = true;
    }
    if (*q == dec) {
        const Ch* r = q + 1;
        std::string frac;
        while (*r >= '0' && *r <= '9')
            frac += (char)*r++;
        if (digits || !frac.empty()) {
            s += '.';
            s += frac;
            q = r;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (*q == 'e' || *q == 'E') {
        const Ch* r = q + 1;
        std::string exp = "e";
        if (*r == '+' || *r == '-')
            exp += (char)*r++;
        if (*r >= '0' && *r <= '9') {
            while (*r >= '0' && *r <= '9')
                exp += (char)*r++;
            s += exp;
            q = r;
        }
    }
    double value = 0;
    const char* first = s.data();
    if (*first == '+')
        ++first;
    auto res = std::from_chars(first, s.data() + s.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars leaves value alone; strtod gives HUGE_VAL or 0.
        bool negative = s[0] == '-';
        bool tiny = s.find("e-") != std::string::npos;
        value = tiny ? 0.0 : __builtin_huge_val();
        if (negative)
            value = -value;
    }
    if (end)
        *end = q;
    return value;
}

} // namespace

namespace xeport {

void CrtSetLocaleC() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_current.store(CLocale(GetACP()), std::memory_order_release);
}

bool CrtSetLocale(LCID lcid, UINT codePage, const char* name) {
    if (!lcid)
        lcid = GetUserDefaultLCID();
    if (!codePage)
        codePage = GetACP();
    char icu[ULOC_FULLNAME_CAPACITY];
    UErrorCode st = U_ZERO_ERROR;
    int32_t n = uloc_getLocaleForLCID(lcid, icu, sizeof(icu), &st);
    if (U_FAILURE(st) || n <= 0)
        return false;
    std::string label = name ? name : std::string(icu) + "." + std::to_string(codePage);
    std::lock_guard<std::mutex> lock(g_lock);
    Key key{false, lcid, codePage, label};
    auto it = g_cache->find(key);
    if (it == g_cache->end()) {
        Locale* l = new Locale;
        l->isC = false;
        l->lcid = lcid;
        l->codePage = codePage;
        l->name = label;
        l->collator = OpenCollator(icu, UCOL_TERTIARY);
        l->collatorNoCase = OpenCollator(icu, UCOL_SECONDARY);
        l->decimal = DecimalOf(icu);
        FillCodePageCase(*l);
        FillLead(*l);
        it = g_cache->emplace(key, l).first;
    }
    g_current.store(it->second, std::memory_order_release);
    return true;
}

bool CrtIsCLocale() { return Current()->isC; }
const char* CrtLocaleName() { return Current()->name.c_str(); }
LCID CrtLocaleLCID() { return Current()->lcid; }
UINT CrtMultiByteCodePage() { return Current()->codePage; }
bool CrtIsLeadByte(int c) { return c >= 0 && c < 256 && Current()->lead[c]; }
WCHAR CrtDecimalPoint() { return Current()->decimal; }

int CrtCollate(const WCHAR* a, int na, const WCHAR* b, int nb) {
    return Collate(a, na, b, nb, false);
}

int CrtCollateNoCase(const WCHAR* a, int na, const WCHAR* b, int nb) {
    return Collate(a, na, b, nb, true);
}

namespace {

// ICU's key of the text, its terminating zero included.
void AppendCollationKey(const UCollator* c, const WCHAR* s, size_t n, std::vector<unsigned char>& out) {
    const size_t at = out.size();
    out.resize(at + 4 * n + 16);
    const auto* text = reinterpret_cast<const UChar*>(s);
    int32_t need = ucol_getSortKey(c, text, (int32_t)n, out.data() + at, (int32_t)(out.size() - at));
    if (need > (int32_t)(out.size() - at)) {
        out.resize(at + (size_t)need);
        need = ucol_getSortKey(c, text, (int32_t)n, out.data() + at, need);
    }
    out.resize(at + (size_t)(need > 0 ? need : 0));
}

} // namespace

void CrtSortKey(const WCHAR* text, int n, std::vector<unsigned char>& out) {
    const size_t length = Length(text, n);
    if (!text)
        text = u"";
    const Locale* l = Current();
    if (l->isC || !l->collator) {
        // Code units big-endian, then a zero unit: no unit of the text is zero.
        for (size_t i = 0; i < length; ++i) {
            out.push_back((unsigned char)(text[i] >> 8));
            out.push_back((unsigned char)(text[i] & 0xFF));
        }
        out.push_back(0);
        out.push_back(0);
        return;
    }
    // Collate's two steps: the texts without the ignored units, then the whole
    // texts. A key holds no zero but its last byte, so the second key only counts
    // where the first keys are equal.
    if (HasIgnored(text, length)) {
        const std::u16string without = WithoutIgnored(text, length);
        AppendCollationKey(l->collator, without.data(), without.size(), out);
    } else {
        AppendCollationKey(l->collator, text, length, out);
    }
    AppendCollationKey(l->collator, text, length, out);
}

WCHAR CrtToLowerW(WCHAR c) {
    // ASCII folds the same in every locale; names and ids are mostly ASCII.
    if (c < 0x80 || Current()->isC)
        return c >= u'A' && c <= u'Z' ? (WCHAR)(c + 32) : c;
    UChar32 r = u_tolower(c);
    return r <= 0xFFFF ? (WCHAR)r : c;
}

WCHAR CrtToUpperW(WCHAR c) {
    if (c < 0x80 || Current()->isC)
        return c >= u'a' && c <= u'z' ? (WCHAR)(c - 32) : c;
    UChar32 r = u_toupper(c);
    return r <= 0xFFFF ? (WCHAR)r : c;
}

// The run-time's wide classes are Unicode's in every locale (its Latin-1 table
// also counts the superscript digits as digits).
bool CrtIsDigitW(WCHAR c) {
    if (c < 0x80) return c >= u'0' && c <= u'9';
    return c == 0xB2 || c == 0xB3 || c == 0xB9 || u_isdigit(c);
}

bool CrtIsAlnumW(WCHAR c) {
    if (c < 0x80)
        return (c >= u'0' && c <= u'9') || ((c | 32) >= u'a' && (c | 32) <= u'z');
    return CrtIsDigitW(c) || u_isalpha(c);
}

// Printable: everything but the controls, the surrogate halves, private use and
// unassigned code points; the blanks count.
bool CrtIsPrintW(WCHAR c) {
    if (c < 0x80) return c >= 0x20 && c < 0x7F;
    return u_isprint(c) != 0;
}

int _mbsbtype(const unsigned char* text, size_t count) {
    if (!text) return _MBC_ILLEGAL;
    int type = _MBC_SINGLE;
    for (size_t i = 0; i <= count; ++i) {
        if (!text[i]) return _MBC_ILLEGAL;
        if (type == _MBC_LEAD)
            type = _MBC_TRAIL;
        else
            type = CrtIsLeadByte(text[i]) ? _MBC_LEAD : _MBC_SINGLE;
    }
    return type;
}

int CrtToLowerA(int c) { return c >= 0 && c < 256 ? Current()->lower[c] : c; }
int CrtToUpperA(int c) { return c >= 0 && c < 256 ? Current()->upper[c] : c; }

double CrtStrtod(const char* text, const char** end) { return Strtod(text, end); }
double CrtWcstod(const WCHAR* text, const WCHAR** end) { return Strtod(text, end); }

} // namespace xeport
