// Code-page conversions over ICU converters, with Windows' results and errors.
// ICU converters carry state and are not thread-safe, so each thread keeps its
// own, one per code page, closed when the thread ends. UTF-8 goes through the
// layer's own converter instead: it is the hot path and its error rules are exact
// and short.
#include <xeport/codepage.h>
#include <xeport/lasterror.h>
#include <xeport/utf.h>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// ---- The code pages we know -----------------------------------------------

enum class Kind { Sbcs, Dbcs, Mbcs, Stateful, Utf7, Utf8 };

// One row of the table. The icu name is what ucnv_open gets; it is null for UTF-8, which must be
// branched off by kind before any converter is asked for.
struct CodePage {
    UINT cp;
    const char* icu;
    Kind kind;
};

// Sorted by code page.
const CodePage kCodePages[] = {
    {437, "ibm-437_P100-1995", Kind::Sbcs},
    {708, "ibm-1089_P100-1995", Kind::Sbcs},
    {720, "ibm-720_P100-1997", Kind::Sbcs},
    {737, "ibm-737_P100-1997", Kind::Sbcs},
    {775, "ibm-775_P100-1996", Kind::Sbcs},
    {850, "ibm-850_P100-1995", Kind::Sbcs},
    {852, "ibm-852_P100-1995", Kind::Sbcs},
    {855, "ibm-855_P100-1995", Kind::Sbcs},
    {857, "ibm-857_P100-1995", Kind::Sbcs},
    {858, "ibm-858_P100-1997", Kind::Sbcs},
    {860, "ibm-860_P100-1995", Kind::Sbcs},
    {861, "ibm-861_P100-1995", Kind::Sbcs},
    {862, "ibm-862_P100-1995", Kind::Sbcs},
    {863, "ibm-863_P100-1995", Kind::Sbcs},
    {864, "ibm-864_X110-1999", Kind::Sbcs},
    {865, "ibm-865_P100-1995", Kind::Sbcs},
    {866, "ibm-866_P100-1995", Kind::Sbcs},
    {869, "ibm-869_P100-1995", Kind::Sbcs},
    {874, "windows-874-2000", Kind::Sbcs},
    {932, "ibm-943_P15A-2003", Kind::Dbcs},
    {936, "windows-936-2000", Kind::Dbcs},
    {949, "windows-949-2000", Kind::Dbcs},
    {950, "windows-950-2000", Kind::Dbcs},
    {1250, "ibm-5346_P100-1998", Kind::Sbcs},
    {1251, "ibm-5347_P100-1998", Kind::Sbcs},
    {1252, "ibm-5348_P100-1997", Kind::Sbcs},
    {1253, "ibm-5349_P100-1998", Kind::Sbcs},
    {1254, "ibm-5350_P100-1998", Kind::Sbcs},
    {1255, "ibm-9447_P100-2002", Kind::Sbcs},
    {1256, "ibm-9448_X100-2005", Kind::Sbcs},
    {1257, "ibm-9449_P100-2002", Kind::Sbcs},
    {1258, "ibm-5354_P100-1998", Kind::Sbcs},
    {10000, "macos-0_2-10.2", Kind::Sbcs},
    {20127, "US-ASCII", Kind::Sbcs},
    {20866, "ibm-878_P100-1996", Kind::Sbcs},
    {21866, "ibm-1168_P100-2002", Kind::Sbcs},
    {28591, "ISO-8859-1", Kind::Sbcs},
    {28592, "ibm-912_P100-1995", Kind::Sbcs},
    {28593, "ibm-913_P100-2000", Kind::Sbcs},
    {28594, "ibm-914_P100-1995", Kind::Sbcs},
    {28595, "ibm-915_P100-1995", Kind::Sbcs},
    {28596, "ibm-1089_P100-1995", Kind::Sbcs},
    {28597, "ibm-9005_X110-2007", Kind::Sbcs},
    {28598, "ibm-5012_P100-1999", Kind::Sbcs},
    {28599, "ibm-920_P100-1995", Kind::Sbcs},
    {28603, "ibm-921_P100-1995", Kind::Sbcs},
    {28605, "ibm-923_P100-1998", Kind::Sbcs},
    {38598, "ibm-5012_P100-1999", Kind::Sbcs},
    {50220, "ISO_2022,locale=ja,version=0", Kind::Stateful},
    {50221, "ISO_2022,locale=ja,version=0", Kind::Stateful},
    {50222, "ISO_2022,locale=ja,version=0", Kind::Stateful},
    {50225, "ISO_2022,locale=ko,version=0", Kind::Stateful},
    {50227, "ISO_2022,locale=zh,version=0", Kind::Stateful},
    {51932, "euc-jp-2007", Kind::Mbcs},
    {51936, "ibm-1383_P110-1999", Kind::Mbcs},
    {51949, "ibm-970_P110_P110-2006_U2", Kind::Mbcs},
    {52936, "HZ", Kind::Stateful},
    {54936, "gb18030", Kind::Mbcs},
    {65000, "UTF-7", Kind::Utf7},
    {65001, nullptr, Kind::Utf8},
};

struct SystemLocale {
    UINT acp;
    LCID lcid;
};

std::mutex g_systemLock;
std::atomic<bool> g_systemLoaded{false};
SystemLocale g_system{1252, 1033};

// Reads LANG on the first call only; later calls see the flag and skip the mutex. The second test
// under the mutex keeps two threads that arrive together from both loading.
const SystemLocale& System() {
    if (!g_systemLoaded.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(g_systemLock);
        if (!g_systemLoaded.load(std::memory_order_relaxed)) {
            xeport::SystemLocaleFromLang(std::getenv("LANG"), &g_system.acp, &g_system.lcid);
            g_systemLoaded.store(true, std::memory_order_release);
        }
    }
    return g_system;
}

// Turns the symbolic code pages into real numbers. Any other number passes through unchecked, and
// Find turns away those that are not in the table.
UINT Resolve(UINT cp) {
    switch (cp) {
    case CP_ACP:
    case CP_THREAD_ACP:
        return System().acp;
    case CP_OEMCP:
        return GetOEMCP();
    case CP_MACCP:
        return 10000;
    default:
        return cp;
    }
}

// Binary search over the half-open range lo to hi. It relies on the table's ascending order: a row
// added out of place could be missed, or hide others.
const CodePage* Find(UINT cp) {
    size_t lo = 0, hi = sizeof(kCodePages) / sizeof(kCodePages[0]);
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (kCodePages[mid].cp == cp)
            return &kCodePages[mid];
        if (kCodePages[mid].cp < cp)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

// ---- Per-thread converters -------------------------------------------------

class ConverterCache {
public:
    ~ConverterCache() {
        for (auto& e : m_map)
            if (e.second)
                ucnv_close(e.second);
    }
    // Null when ICU cannot open it (the code page then counts as unknown).
    UConverter* Get(const CodePage& cp) {
        auto it = m_map.find(cp.cp);
        if (it != m_map.end())
            return it->second;
        UErrorCode st = U_ZERO_ERROR;
        UConverter* cv = ucnv_open(cp.icu, &st);
        if (U_FAILURE(st)) {
            if (cv)
                ucnv_close(cv);
            cv = nullptr;
        }
        // A failed open is stored as null too, so each thread tries a converter that ICU lacks
        // only once.
        m_map.emplace(cp.cp, cv);
        return cv;
    }

private:
    std::unordered_map<UINT, UConverter*> m_map;
};

UConverter* Converter(const CodePage& cp) {
    thread_local ConverterCache cache;
    return cache.Get(cp);
}

// ---- Callbacks ---------------------------------------------------------------

struct ToUContext {
    bool strict;
    // Set by the callback in strict mode, so that the conversion fails even if ICU's status alone
    // would not show it.
    bool invalid;
};

void ToUCallback(const void* context, UConverterToUnicodeArgs* args, const char*, int32_t,
                 UConverterCallbackReason reason, UErrorCode* err) {
    // This must come before the context is touched. The converter keeps the context pointer after
    // the conversion that set it has returned, and the reset that opens the next conversion and
    // the final close both call in here with it.
    if (reason > UCNV_IRREGULAR)
        return; // reset, close, clone
    auto* ctx = static_cast<ToUContext*>(const_cast<void*>(context));
    if (ctx->strict) {
        ctx->invalid = true;
        return; // keeps the error: conversion stops
    }
    static const UChar kReplacement = 0xFFFD;
    *err = U_ZERO_ERROR;
    // Clearing the error makes ICU carry on after the bad bytes. If the target is full, ICU keeps
    // the replacement and reports an overflow, which the loop in IcuToUtf16 answers with more
    // room.
    ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, err);
}

struct FromUContext {
    const char* defaultChar; // null: '?'
    bool stateful;
    bool used;
};

void FromUCallback(const void* context, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                   UChar32, UConverterCallbackReason reason, UErrorCode* err) {
    // As in ToUCallback, reset and close may arrive with the context of a finished call, so they
    // leave before it is read.
    if (reason > UCNV_IRREGULAR)
        return;
    auto* ctx = static_cast<FromUContext*>(const_cast<void*>(context));
    // Runs for each character the code page cannot hold; one is enough to report that the default
    // character was used.
    ctx->used = true;
    *err = U_ZERO_ERROR;
    if (ctx->defaultChar) {
        // A default character is two bytes when neither of its first two bytes is zero, else one:
        // "?" followed by its terminator writes a single byte.
        int n = ctx->defaultChar[0] && ctx->defaultChar[1] ? 2 : 1;
        ucnv_cbFromUWriteBytes(args, ctx->defaultChar, n, 0, err);
    } else if (ctx->stateful) {
        static const UChar kQuestion = u'?';
        const UChar* src = &kQuestion;
        // Goes in as a character, not a byte, so that the converter can emit the escape sequence
        // it needs first. A raw '?' in the middle of a double-byte run would be read as half of a
        // character.
        ucnv_cbFromUWriteUChars(args, &src, &kQuestion + 1, 0, err);
    } else {
        ucnv_cbFromUWriteBytes(args, "?", 1, 0, err);
    }
}

// ---- output ------------------------------------------------------------------

// Where a conversion writes: the caller's buffer while it has room, after that only
// the count, so that a size query or a short buffer builds no text of its own.
template <class T> class Units {
public:
    // A null buffer has no room whatever size came with it, so the object only counts.
    Units(T* p, size_t room) : p_(p), room_(p ? room : 0) {}
    void Put(T c) {
        if (n_ < room_)
            p_[n_] = c;
        ++n_;
    }
    // The room left in the caller's buffer, to write into directly.
    T* Next() const { return p_ + n_; }
    // The count may run past the room, and the unsigned subtraction would then wrap; hence the
    // test. Callers ask for Room before they write through Next.
    size_t Room() const { return n_ < room_ ? room_ - n_ : 0; }
    void Advance(size_t k) { n_ += k; }
    size_t Count() const { return n_; }

private:
    T* p_;
    size_t room_;
    size_t n_ = 0;
};

// ---- ICU paths -----------------------------------------------------------------

// ICU writes into the caller's buffer while it has room and into a scratch piece,
// only counted, after that.
bool IcuToUtf16(UConverter* cv, const char* in, size_t n, bool strict, Units<char16_t>& out) {
    ToUContext ctx{strict, false};
    UErrorCode st = U_ZERO_ERROR;
    UConverterToUCallback oldCb;
    const void* oldCtx;
    // The converter is shared by all conversions of this thread and code page, so any shift state
    // or half-read character left over is dropped first.
    ucnv_reset(cv);
    ucnv_setToUCallBack(cv, ToUCallback, &ctx, &oldCb, &oldCtx, &st);
    const char* src = in;
    const char* end = in + n;
    UChar buf[512];
    do {
        // ICU calls return at once when handed a failed status, so the overflow of the last round
        // has to be cleared. With no buffer, 1200 units take three rounds: 512, 512 and 176.
        st = U_ZERO_ERROR;
        const size_t room = out.Room();
        UChar* base = room ? reinterpret_cast<UChar*>(out.Next()) : buf;
        // ICU refuses a target of more than 0x3FFFFFFF UTF-16 units; anything beyond the cap would
        // be left to the next round.
        UChar* limit = room ? base + std::min<size_t>(room, 0x3FFFFFFF) : buf + 512;
        UChar* dst = base;
        // The flush argument is TRUE because the whole input is given: a character cut off at the
        // end goes to the callback as an error instead of waiting for more bytes.
        ucnv_toUnicode(cv, &dst, limit, &src, end, nullptr, TRUE, &st);
        out.Advance((size_t)(dst - base));
    } while (st == U_BUFFER_OVERFLOW_ERROR);
    ucnv_reset(cv);
    return U_SUCCESS(st) && !ctx.invalid;
}

bool IcuFromUtf16(UConverter* cv, bool stateful, const char16_t* in, size_t n,
                  const char* defaultChar, bool* usedDefault, Units<char>& out) {
    FromUContext ctx{defaultChar, stateful, false};
    UErrorCode st = U_ZERO_ERROR;
    UConverterFromUCallback oldCb;
    const void* oldCtx;
    ucnv_reset(cv);
    ucnv_setFromUCallBack(cv, FromUCallback, &ctx, &oldCb, &oldCtx, &st);
    const UChar* src = reinterpret_cast<const UChar*>(in);
    const UChar* end = src + n;
    char buf[1024];
    do {
        st = U_ZERO_ERROR;
        const size_t room = out.Room();
        char* base = room ? out.Next() : buf;
        char* limit = room ? base + std::min<size_t>(room, 0x7FFFFFFF) : buf + sizeof(buf);
        char* dst = base;
        // src moves on with each round, so a round resumes where the last one stopped. Flushing
        // also makes a stateful converter write its closing escape sequence, which is counted like
        // other output.
        ucnv_fromUnicode(cv, &dst, limit, &src, end, nullptr, TRUE, &st);
        out.Advance((size_t)(dst - base));
    } while (st == U_BUFFER_OVERFLOW_ERROR);
    ucnv_reset(cv);
    if (usedDefault)
        *usedDefault = ctx.used;
    return U_SUCCESS(st);
}

// Returns 0, the failure result of both conversion functions, so that they can set the error and
// leave in one statement.
int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

} // namespace

// ---- System locale -------------------------------------------------------------

namespace xeport {

// Derives the ANSI code page and locale id from a LANG value. "ko_KR.UTF-8" is cut to "ko_KR",
// language "ko", and gives 949 and 1042. A null or empty value, "C" and "POSIX" keep 1252 and
// 1033.
void SystemLocaleFromLang(const char* lang, UINT* acp, LCID* lcid) {
    UINT cp = 1252;
    LCID id = 1033;
    std::string name = lang ? lang : "";
    // Drops the encoding and the modifier: the code page follows from the language alone, even
    // when LANG names UTF-8.
    size_t cut = name.find_first_of(".@");
    if (cut != std::string::npos)
        name.resize(cut);
    std::string language = name.substr(0, name.find('_'));
    std::string territory = name.find('_') == std::string::npos ? "" : name.substr(name.find('_') + 1);
    if (language == "ko") {
        cp = 949;
        id = 1042;
    } else if (language == "ja") {
        cp = 932;
        id = 1041;
    } else if (language == "zh" && (territory == "TW" || territory == "HK")) {
        cp = 950;
        id = 1028;
    } else if (language == "zh") {
        cp = 936;
        id = 2052;
    } else if (!language.empty() && language != "C" && language != "POSIX") {
        // Other languages change only the locale id; the code page stays 1252. The full name is
        // tried first, then the bare language, and if ICU knows neither the id stays 1033.
        uint32_t found = uloc_getLCID(name.c_str());
        if (!found)
            found = uloc_getLCID(language.c_str());
        if (found)
            id = found;
    }
    if (acp)
        *acp = cp;
    if (lcid)
        *lcid = id;
}

namespace {
std::atomic<LCID> g_applicationLocale{0};
}

void SetApplicationLocale(LCID lcid) { g_applicationLocale.store(lcid, std::memory_order_relaxed); }

LCID ApplicationLocale() {
    const LCID lcid = g_applicationLocale.load(std::memory_order_relaxed);
    // Zero means that no application locale is set, so storing 0 goes back to the user default.
    return lcid ? lcid : GetUserDefaultLCID();
}

// Only marks the values as stale; LANG is read again by the next call that needs them.
void ReloadSystemLocale() {
    std::lock_guard<std::mutex> lock(g_systemLock);
    g_systemLoaded.store(false, std::memory_order_release);
}

} // namespace xeport

UINT GetACP() { return System().acp; }

// The four East Asian code pages serve as both ANSI and OEM code page; any other ANSI code page is
// paired with 437.
UINT GetOEMCP() {
    UINT acp = System().acp;
    switch (acp) {
    case 932:
    case 936:
    case 949:
    case 950:
        return acp;
    default:
        return 437;
    }
}

LCID GetUserDefaultLCID() { return System().lcid; }
LCID GetSystemDefaultLCID() { return System().lcid; }
WORD GetUserDefaultUILanguage() { return (WORD)(System().lcid & 0xFFFF); }

// ---- Lead bytes -------------------------------------------------------------------

namespace {

struct LeadRanges {
    UINT cp;
    BYTE ranges[4]; // low, high, low, high (0 0: none)
};

const LeadRanges kLeadRanges[] = {
    {932, {0x81, 0x9F, 0xE0, 0xFC}},
    {936, {0x81, 0xFE, 0, 0}},
    {949, {0x81, 0xFE, 0, 0}},
    {950, {0x81, 0xFE, 0, 0}},
};

const LeadRanges* FindLeadRanges(UINT cp) {
    for (const auto& r : kLeadRanges)
        if (r.cp == cp)
            return &r;
    return nullptr;
}

} // namespace

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE c) {
    const LeadRanges* r = FindLeadRanges(Resolve(codePage));
    if (!r)
        return FALSE;
    // The second pair counts only if its low end is set; without that test byte 0 would match the
    // range 0 to 0. For 932, 0x83 and 0xE0 are lead bytes, while 0xB1 falls between the ranges.
    return (c >= r->ranges[0] && c <= r->ranges[1]) ||
           (r->ranges[2] && c >= r->ranges[2] && c <= r->ranges[3]);
}

BOOL IsDBCSLeadByte(BYTE c) { return IsDBCSLeadByteEx(CP_ACP, c); }

// Takes the number as it is: CP_ACP and the other symbolic values are not resolved and give FALSE.
// Except for UTF-8, the answer also depends on ICU being able to open the converter.
BOOL IsValidCodePage(UINT codePage) {
    const CodePage* cp = Find(codePage);
    return cp && (cp->kind == Kind::Utf8 || Converter(*cp)) ? TRUE : FALSE;
}

BOOL GetCPInfo(UINT codePage, LPCPINFO info) {
    UINT resolved = Resolve(codePage);
    if (!info || !IsValidCodePage(resolved)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The zeroes left after the copied ranges end the LeadByte list, and a code page without lead
    // bytes keeps it all zero.
    std::memset(info, 0, sizeof(*info));
    info->DefaultChar[0] = '?';
    // Cannot be null here, since IsValidCodePage has just found the same number.
    const CodePage* cp = Find(resolved);
    switch (cp->kind) {
    case Kind::Sbcs:
        info->MaxCharSize = 1;
        break;
    case Kind::Dbcs:
    case Kind::Mbcs:
        info->MaxCharSize = 2;
        break;
    case Kind::Utf8:
        info->MaxCharSize = 4;
        break;
    default:
        info->MaxCharSize = 5;
        break;
    }
    if (const LeadRanges* r = FindLeadRanges(resolved))
        std::memcpy(info->LeadByte, r->ranges, sizeof(r->ranges));
    return TRUE;
}

// ---- Conversions ----------------------------------------------------------------

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR in, int inBytes, LPWSTR out,
                        int outChars) {
    // A length of -1 means zero-terminated; 0 and anything lower are refused. outChars may be 0,
    // which asks for the size, but input and output must not be the same buffer.
    if (!in || inBytes == 0 || inBytes < -1 || outChars < 0 || (outChars > 0 && !out) ||
        (out && (const void*)out == (const void*)in))
        return Fail(ERROR_INVALID_PARAMETER);
    const CodePage* cp = Find(Resolve(codePage));
    if (!cp)
        return Fail(ERROR_INVALID_PARAMETER);
    const DWORD known = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
    if ((flags & ~known) || ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE)))
        return Fail(ERROR_INVALID_FLAGS);
    // These code pages take no flag but the error check (UTF-8, GB18030) or none.
    if ((cp->kind == Kind::Utf8 || cp->cp == 54936) ? (flags & ~MB_ERR_INVALID_CHARS) != 0
        : (cp->kind == Kind::Stateful || cp->kind == Kind::Utf7) ? flags != 0
                                                                   : false)
        return Fail(ERROR_INVALID_FLAGS);
    const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    // With -1 the terminator is converted and counted as well: "abc" gives 4. An explicit length
    // adds no terminator.
    size_t n = inBytes < 0 ? std::strlen(in) + 1 : (size_t)inBytes;

    Units<char16_t> wide(reinterpret_cast<char16_t*>(out), (size_t)outChars);
    bool ok;
    if (cp->kind == Kind::Utf8) {
        wide.Advance(xeport::Utf8ToUtf16(std::string_view(in, n), wide.Next(), wide.Room(), strict,
                                         &ok));
    } else {
        UConverter* cv = Converter(*cp);
        if (!cv)
            return Fail(ERROR_INVALID_PARAMETER);
        ok = IcuToUtf16(cv, in, n, strict, wide);
    }
    if (!ok)
        return Fail(ERROR_NO_UNICODE_TRANSLATION);
    if (wide.Count() > 0x7FFFFFFF)
        return Fail(ERROR_INVALID_PARAMETER);
    // By now the buffer already holds what fitted. Four characters for a buffer of two fail here
    // with 0, while a size query (outChars 0) skips the test and returns 4.
    if (outChars > 0 && wide.Count() > (size_t)outChars)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    return (int)wide.Count();
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR in, int inChars, LPSTR out,
                        int outBytes, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    if (!in || inChars == 0 || inChars < -1 || outBytes < 0 || (outBytes > 0 && !out) ||
        (out && (const void*)out == (const void*)in))
        return Fail(ERROR_INVALID_PARAMETER);
    const CodePage* cp = Find(Resolve(codePage));
    if (!cp)
        return Fail(ERROR_INVALID_PARAMETER);
    const DWORD known = WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_ERR_INVALID_CHARS |
                        WC_COMPOSITECHECK | WC_NO_BEST_FIT_CHARS;
    if (flags & ~known)
        return Fail(ERROR_INVALID_FLAGS);
    const bool unicode = cp->kind == Kind::Utf8 || cp->kind == Kind::Utf7;
    // UTF-8 and UTF-7 can hold every character, so asking for a default character, or whether one
    // was used, is an error here.
    if (unicode && (defaultChar || usedDefaultChar))
        return Fail(ERROR_INVALID_PARAMETER);
    // UTF-8 and GB18030 take only the error check, stateful code pages and UTF-7 take no flag, and
    // the rest take the known flags except the error check.
    if ((cp->kind == Kind::Utf8 || cp->cp == 54936) ? (flags & ~WC_ERR_INVALID_CHARS) != 0
        : (cp->kind == Kind::Stateful || cp->kind == Kind::Utf7) ? flags != 0
                                                                   : (flags & WC_ERR_INVALID_CHARS) != 0)
        return Fail(ERROR_INVALID_FLAGS);
    if (cp->kind == Kind::Stateful && defaultChar)
        return Fail(ERROR_INVALID_PARAMETER);
    size_t n = 0;
    if (inChars < 0) {
        while (in[n])
            ++n;
        ++n;
    } else {
        n = (size_t)inChars;
    }

    Units<char> bytes(out, (size_t)outBytes);
    bool used = false;
    if (cp->kind == Kind::Utf8) {
        bool ok;
        bytes.Advance(xeport::Utf16ToUtf8(std::u16string_view(in, n), bytes.Next(), bytes.Room(),
                                          (flags & WC_ERR_INVALID_CHARS) != 0, &ok));
        if (!ok)
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
    } else {
        UConverter* cv = Converter(*cp);
        if (!cv)
            return Fail(ERROR_INVALID_PARAMETER);
        // A default character that starts with a zero byte counts as not given, so FromUCallback
        // falls back to '?'.
        if (defaultChar && !defaultChar[0])
            defaultChar = nullptr;
        if (!IcuFromUtf16(cv, cp->kind == Kind::Stateful || cp->kind == Kind::Utf7, in, n,
                          defaultChar, &used, bytes))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
    }
    if (bytes.Count() > 0x7FFFFFFF)
        return Fail(ERROR_INVALID_PARAMETER);
    if (outBytes > 0 && bytes.Count() > (size_t)outBytes)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    // Written only on success; after a failure the caller's variable keeps its old value.
    if (usedDefaultChar)
        *usedDefaultChar = used ? TRUE : FALSE;
    return (int)bytes.Count();
}

std::u16string xeport::AnsiToUtf16(const char* text, int n) {
    std::u16string out;
    if (!text) return out;
    if (n < 0) n = (int)std::strlen(text);
    if (n == 0) return out;
    // First call for the size, second for the text. An n of 0 has returned before this, as the
    // conversion would refuse it, and a negative n was replaced by the length without the
    // terminator.
    const int cch = MultiByteToWideChar(CP_ACP, 0, text, n, nullptr, 0);
    if (cch <= 0) return out;
    out.resize((size_t)cch);
    MultiByteToWideChar(CP_ACP, 0, text, n, out.data(), cch);
    return out;
}

std::string xeport::Utf16ToAnsi(const char16_t* text, size_t n, bool* lossy) {
    std::string out;
    if (lossy) *lossy = false;
    // The conversion takes its length as an int, so a longer text gives an empty result with lossy
    // false.
    if (!text || n == 0 || n > 0x7FFFFFFF) return out;
    BOOL used = FALSE;
    // The size query runs the whole conversion, so it already tells whether a character was
    // replaced, and the second call need not ask. Passing &used is allowed because
    // SystemLocaleFromLang never yields UTF-8 or UTF-7 as the ANSI code page.
    const int cb = WideCharToMultiByte(CP_ACP, 0, text, (int)n, nullptr, 0, nullptr, &used);
    if (cb <= 0) return out;
    out.resize((size_t)cb);
    WideCharToMultiByte(CP_ACP, 0, text, (int)n, out.data(), cb, nullptr, nullptr);
    if (lossy) *lossy = used != FALSE;
    return out;
}
