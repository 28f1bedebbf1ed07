// The codecs of both string widths: XML entities, URL percent-encoding, Base64
// into a byte buffer, quoting, the fill-in mask and the three text tests.
//
// Decoders read only the characters they are given: an entity or a "%" escape
// that would run past them stays as text. They decode into a buffer of their own,
// so the source may be the string's own text.
#include <cstring>
#include <type_traits>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_Buffer.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "baselib/Xe_NumText.h"
#include "baselib/Xe_StrCore.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_WString.h"

namespace {

// One set of templates serves both string classes, and the string members further down pass it
// their character type, marker and options. Encoding and quoting measure the result in a first
// pass, ask for a buffer of that size and fill it in a second, so both passes must classify each
// character alike. DecodeXml and DecodeUrl first look for their marker character; without it the
// text is taken as it is, otherwise it is decoded into a fresh buffer that Adopt installs last.
// The wide URL members convert to locale code page bytes, run the 8-bit code and widen the result.
template <class C> constexpr bool kNarrow = std::is_same_v<C, char>;

// A lead byte of the locale code page, whose trail byte is never looked at alone.
template <class C> bool IsLead(C c) {
    if constexpr (kNarrow<C>)
        return XeIsLeadByte((BYTE)c) != 0;
    else
        return false;
}

template <class C> bool Holds(const C* text, int n, C c) {
    for (int i = 0; i < n; ++i)
        if (text[i] == c) return true;
    return false;
}

template <class C> void PutAscii(C*& d, const char* s) {
    while (*s) *d++ = (C)*s++;
}

// Hands a decoded text of m characters, written into fresh, over to p.
template <class C> void Adopt(C*& p, C* fresh, int m) {
    using Core = xe_base::Xe_StrCore<C>;
    // The caller must have allocated room for m characters and a terminator, so fresh may not be
    // null here.
    fresh[m] = 0;
    // The buffer still has the length it was allocated with; -1 cuts it to the first zero
    // character. A decoded zero, as from "%00", therefore ends the text there even when more was
    // written behind it.
    Core::FreeExtra(fresh, -1);
    // The old buffer goes only now, after decoding has finished, because the source text may have
    // been lying in it.
    Core::Release(p);
    p = fresh;
}

// ---------------------------------------------------------------------------------
// XML

template <class C> const char* XmlEntity(C c) {
    // Tab, line feed, carriage return and space are encoded too, so a text with blanks in it never
    // comes out of EncodeXml unchanged.
    switch (c) {
    case 9:
        return "&#9;";
    case 10:
        return "&#10;";
    case 13:
        return "&#13;";
    case 32:
        return "&#32;";
    case '"':
        return "&quot;";
    case '&':
        return "&amp;";
    case '\'':
        return "&apos;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    default:
        return nullptr;
    }
}

template <class S, class C> S EncodeXml(const S& s) {
    const C* p = s;
    const int n = s.GetLength();
    // Growth over the source length: for "a<b" the entity "&lt;" adds 4 - 1 = 3, which gives 3 + 3
    // = 6 characters.
    int extra = 0;
    for (int i = 0; i < n; ++i)
        if (const char* e = XmlEntity(p[i])) extra += (int)std::strlen(e) - 1;
    if (extra == 0) return s;
    S r;
    C* d = r.GetSafeBuffer(n + extra);
    if (!d) return r;
    for (int i = 0; i < n; ++i) {
        if (const char* e = XmlEntity(p[i]))
            PutAscii(d, e);
        else
            *d++ = p[i];
    }
    return r;
}

template <class C> bool Matches(const C* text, int left, const char* word) {
    const int n = (int)std::strlen(word);
    // Comparing the lengths first keeps the loop from reading behind the characters the decoder
    // was given.
    if (left < n) return false;
    for (int i = 0; i < n; ++i)
        if (text[i] != (C)word[i]) return false;
    return true;
}

template <class C> int HexValue(C c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The 16-bit value of a numeric reference's characters between "&#" and ";".
template <class C> unsigned NumericReference(const C* p, const C* end) {
    // Stays 0 when no digit is found, so "&#;" yields a zero character, which then ends the
    // decoded text in Adopt.
    unsigned v = 0;
    if (p < end && (*p == 'x' || *p == 'X')) {
        // Masking at each step keeps the low 16 bits and avoids overflow however many digits there
        // are: "x1F600" runs through 1, 1F, 1F6 and 1F60 to F600. The first character that is no
        // hexadecimal digit ends the number.
        for (++p; p < end && HexValue(*p) >= 0; ++p) v = (v * 16 + (unsigned)HexValue(*p)) & 0xFFFF;
    } else if constexpr (kNarrow<C>) {
        // atoi rules: leading blanks and a sign; the ";" ends the digits.
        v = (unsigned)xe_base::XeParseInt(p) & 0xFFFF;
    } else {
        for (; p < end; ++p) {
            // Blanks are skipped between digits as well, so "6 5" reads as 65. A sign is not
            // accepted here: "-1" stops at once and gives 0.
            if (*p == 9 || *p == 10 || *p == 13 || *p == 32) continue;
            if (*p < '0' || *p > '9') break;
            // Same 16-bit wrap as in the hexadecimal branch: "65601" becomes 65601 - 65536 = 65,
            // the letter A.
            v = (v * 10 + (unsigned)(*p - '0')) & 0xFFFF;
        }
    }
    return v;
}

// Writes a referenced character: one code unit, or its bytes in the locale code page.
template <class C> void PutCharacter(C* d, int& m, int room, unsigned v) {
    if constexpr (kNarrow<C>) {
        // Zero is stored directly as one byte, without going through the code page conversion.
        if (v == 0) {
            if (m < room) d[m++] = 0;
            return;
        }
        const WCHAR w = (WCHAR)v;
        char bytes[16];
        const int k = XeToAscii(bytes, (int)sizeof bytes - 1, &w, 1, 0);
        // A character whose conversion yields nothing, or whose bytes no longer fit, is left out
        // of the result altogether.
        if (k > 0 && m + k <= room) {
            std::memcpy(d + m, bytes, (size_t)k);
            m += k;
        }
    } else {
        (void)room;
        // No room test is needed: the shortest reference, "&#;", takes three characters and gives
        // one, so the write position stays behind the read position.
        d[m++] = (C)v;
    }
}

template <class C> void DecodeXmlInto(C*& p, const C* text, int n, Xe_SlabArena* arena = nullptr) {
    // Room: a reference never gives more than it takes, but the bytes of one
    // character in a stateful code page may.
    const int room = kNarrow<C> ? n + 16 : n;
    C* d;
    // If no buffer can be had, p keeps its former text.
    if (!xe_base::Xe_StrCore<C>::AllocIn(d, room, arena)) return;
    int m = 0;
    for (int i = 0; i < n;) {
        const C c = text[i];
        const int left = n - i - 1;
        const C* next = text + i + 1;
        if (c != '&') {
            d[m++] = c;
            ++i;
            continue;
        }
        static const struct {
            const char* name;
            char c;
        } kNamed[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
        bool done = false;
        // The names include their ";" and are matched case-sensitively, so "&lt" and "&LT;" stay
        // as text. Output is not scanned again: "&amp;lt;" gives "&" and then copies "lt;", ending
        // as "&lt;".
        for (const auto& e : kNamed)
            if (Matches(next, left, e.name)) {
                d[m++] = (C)e.c;
                i += 1 + (int)std::strlen(e.name);
                done = true;
                break;
            }
        if (done) continue;
        if (left > 0 && *next == '#') {
            const C* semi = nullptr;
            // The search for ";" runs to the end of the text, not just over digits. Everything up
            // to it belongs to the reference: "&#65 and more;" becomes a single "A".
            for (int j = i + 2; j < n; ++j)
                if (text[j] == ';') {
                    semi = text + j;
                    break;
                }
            if (semi) {
                PutCharacter(d, m, room, NumericReference(text + i + 2, semi));
                i = (int)(semi - text) + 1;
                continue;
            }
        }
        // Neither a known name nor a closed numeric reference: only the "&" is copied, and
        // scanning resumes right behind it.
        d[m++] = c;
        ++i;
    }
    Adopt(p, d, m);
}

// ---------------------------------------------------------------------------------
// URL

bool UrlKeeps(BYTE c) {
    // The test for 0 is needed because strchr also finds the terminator of its set. A space, "-"
    // and "%" are not in the set and get escaped.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c != 0 && std::strchr("!$'()*._", c) != nullptr);
}

Xe_AString EncodeUrlBytes(const Xe_AString& s) {
    const char* p = s;
    const int n = s.GetLength();
    // An escaped byte takes three characters instead of one: "a b" needs 3 + 2 = 5, for "a%20b".
    int extra = 0;
    for (int i = 0; i < n; ++i)
        if (!UrlKeeps((BYTE)p[i])) extra += 2;
    if (extra == 0) return s;
    Xe_AString r;
    char* d = r.GetSafeBuffer(n + extra);
    if (!d) return r;
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < n; ++i) {
        // The unsigned type keeps c >> 4 within 0 to 15 for bytes from 0x80 up; a signed char
        // could index before kHex.
        const BYTE c = (BYTE)p[i];
        if (UrlKeeps(c)) {
            *d++ = (char)c;
        } else {
            *d++ = '%';
            *d++ = kHex[c >> 4];
            *d++ = kHex[c & 15];
        }
    }
    return r;
}

void DecodeUrlInto(char*& p, const char* text, int n) {
    char* d;
    // The result is never longer than the source, so n characters are enough. n must be above 0,
    // since an empty request succeeds with a null buffer, which Adopt would write to.
    if (!xe_base::Xe_StrCore<char>::Alloc(d, n)) return;
    int m = 0;
    for (int i = 0; i < n;) {
        // A "%" without two hexadecimal digits behind it stays.
        if (text[i] == '%' && i + 2 < n && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            // The first digit gives the high four bits: "%41" is 4 << 4 | 1 = 65, the letter A. A
            // "+" has no special meaning and is copied.
            d[m++] = (char)(HexValue(text[i + 1]) << 4 | HexValue(text[i + 2]));
            i += 3;
            continue;
        }
        d[m++] = text[i++];
    }
    Adopt(p, d, m);
}

// ---------------------------------------------------------------------------------
// Quoting

template <class C> C QuoteOf(C quote) {
    // Any character other than the apostrophe selects the double quote.
    return quote == '\'' ? (C)'\'' : (C)'"';
}

// doubled: the quote is escaped by a second quote (and backslashes stay),
// else by a backslash, as are backslashes.
template <class S, class C> S Quote(const S& s, C quote, bool doubled) {
    const C q = QuoteOf(quote);
    const C* p = s;
    const int n = s.GetLength();
    // An empty text stays empty; it does not become a pair of quotes.
    if (n == 0) return S();
    auto escaped = [&](C c) { return c == q || (!doubled && c == '\\'); };
    int count = 0;
    for (int i = 0; i < n; ++i) {
        // A trail byte can have the value of a backslash. Skipping the pair keeps it from being
        // counted as a character to escape; the writing loop skips in the same way, or the count
        // would not fit.
        if (IsLead(p[i]) && i + 1 < n) {
            ++i;
            continue;
        }
        if (escaped(p[i])) ++count;
    }
    S r;
    // Two more for the enclosing quotes: a"b with one escape needs 3 + 1 + 2 = 6 characters.
    C* d = r.GetSafeBuffer(n + count + 2);
    if (!d) return r;
    *d++ = q;
    for (int i = 0; i < n; ++i) {
        if (IsLead(p[i]) && i + 1 < n) {
            *d++ = p[i++];
            *d++ = p[i];
            continue;
        }
        if (escaped(p[i])) *d++ = doubled ? q : (C)'\\';
        *d++ = p[i];
    }
    *d = q;
    return r;
}

template <class S, class C> S UnQuote(const S& s) {
    const C* p = s;
    const int n = s.GetLength();
    if (n == 0) return S();
    const C q = p[0];
    // Text that does not begin with a quote is returned as it is, backslashes included.
    if (q != '"' && q != '\'') return s;
    S r;
    C* d = r.GetSafeBuffer(n);
    if (!d) return r;
    int m = 0;
    for (int i = 1; i < n;) {
        C c = p[i];
        // Only a matching quote in the last position closes the text. Earlier ones are content, so
        // "a"b" gives a"b, and doubled quotes stay two.
        if (c == q && i == n - 1) break;
        if (c == '\\') {
            // The escaped character is taken whatever it is, a double-byte one whole.
            if (++i >= n) break;
            c = p[i];
        }
        d[m++] = c;
        ++i;
        // The trail byte is copied unseen, so one that looks like a backslash or a quote is not
        // interpreted.
        if (IsLead(c) && i < n) d[m++] = p[i++];
    }
    d[m] = 0;
    // The buffer was requested at the full source length, but at least the opening quote has been
    // dropped.
    r.FreeExtra(-1);
    return r;
}

// ---------------------------------------------------------------------------------
// Mask and tests

template <class S, class C> int Mask(S& target, const S& value, const S& mask) {
    // The target takes on the mask first and is then filled in place, so value must not depend on
    // the target's former text.
    target.Set(mask);
    const int n = target.GetLength();
    if (n == 0) return 0;
    C* d = target.GetSafeBuffer(-1);
    if (!d) return target.GetLength();
    const C* v = value;
    const int vn = value.GetLength();
    for (int i = 0, k = 0; i < n; ++i)
        if (d[i] == '@') {
            // Each "@" takes the next character of value, or a space once value is used up: "12"
            // in "@@-@" gives "12- ". Characters of value left over are ignored.
            d[i] = k < vn ? v[k] : (C)' ';
            ++k;
        }
    return n;
}

template <class C> int IsNumberText(const C* p, int n) {
    if (n == 0) return 0;
    for (int i = 0; i < n; ++i) {
        const C c = p[i];
        if (c == 0) break;
        if (i == 0 && (c == '+' || c == '-')) continue;
        // This tests characters, not the form of a number: "1.2.3" passes, while an exponent or a
        // blank does not.
        if (!((c >= '0' && c <= '9') || c == '.')) return 0;
    }
    return 1;
}

template <class C> int IsNameText(const C* p, int n) {
    if (n == 0 || (p[0] >= '0' && p[0] <= '9')) return 0;
    for (int i = 0; i < n; ++i) {
        const C c = p[i];
        if (c == 0) break;
        using U = std::make_unsigned_t<C>;
        // Compared as unsigned, because a plain char of 0x80 or more may be negative. Characters
        // from there up are accepted without looking at what they are.
        if ((U)c >= 0x80) {
            // A double-byte character passes whole, whatever its trail byte.
            if (IsLead(c) && i + 1 < n && p[i + 1]) ++i;
            continue;
        }
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return 0;
    }
    return 1;
}

template <class C, class Find> int IsStringText(const C* p, int n, Find find) {
    if (n == 0 || (p[0] != '"' && p[0] != '\'')) return 0;
    const int close = find(p, 0);
    // A closing position in front of the last character means more text follows the string, giving
    // 0. A negative result from find, no position at all, counts as a string too.
    return close < 0 || close == n - 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------------
// The three forms of DecodeXml and DecodeUrl; decode is the member doing the
// decoding itself, and mark the character without which there is nothing to decode.

template <class S, class C, class Decode> S Decoded(const S& s, C mark, Decode decode) {
    const C* p = s;
    if (!Holds(p, s.GetLength(), mark)) return s;
    // The result starts out empty and stays so if the decoder gets no buffer.
    S r;
    (r.*decode)(p, s.GetLength());
    return r;
}

template <class S, class C, class Decode>
S& DecodeFrom(S& target, const S& s, C mark, Decode decode) {
    // s may be the target itself: the decoders finish reading the source before the target's
    // buffer is replaced.
    const C* p = s;
    if (s.GetLength() == 0)
        target.Empty();
    else if (!Holds(p, s.GetLength(), mark))
        target.Set(s);
    else
        (target.*decode)(p, s.GetLength());
    return target;
}

template <class S, class C, class Decode>
S& DecodeText(S& target, const C* text, int n, C mark, Decode decode) {
    // A negative n asks for the length up to the terminator. TermLength gives 0 for null, so
    // measuring before the null test does no harm.
    if (n < 0) n = xe_base::Xe_StrCore<C>::TermLength(text);
    if (!text || n == 0)
        target.Empty();
    else if (!Holds(text, n, mark))
        target.Set(text, n);
    else
        (target.*decode)(text, n);
    return target;
}

} // namespace

// ---------------------------------------------------------------------------------
// Xe_WString

Xe_WString Xe_WString::EncodeXml() const {
    return ::EncodeXml<Xe_WString, WCHAR>(*this);
}

Xe_WString Xe_WString::DecodeXml() const {
    return Decoded(*this, (WCHAR)'&', &Xe_WString::_DecodeXml);
}

Xe_WString& Xe_WString::DecodeXml(const Xe_WString& s) {
    return DecodeFrom(*this, s, (WCHAR)'&', &Xe_WString::_DecodeXml);
}

Xe_WString& Xe_WString::DecodeXml(const WCHAR* text, int n) {
    return DecodeText(*this, text, n, (WCHAR)'&', &Xe_WString::_DecodeXml);
}

// Repeats the cases of DecodeText, since the decoder called through a member pointer there has no
// arena parameter. Decoding falls back to the pool when the arena gives no buffer.
Xe_WString& Xe_WString::DecodeXmlIn(const WCHAR* text, int n, Xe_SlabArena* arena) {
    if (n < 0) n = xe_base::Xe_StrCore<WCHAR>::TermLength(text);
    if (!text || n == 0)
        Empty();
    else if (!Holds(text, n, (WCHAR)'&'))
        SetIn(text, n, arena);
    else
        DecodeXmlInto(m_pchData, text, n, arena);
    return *this;
}

void Xe_WString::_DecodeXml(const WCHAR* text, int n) {
    // Needed for direct calls: with n of 0 the allocation would succeed with a null buffer, and
    // Adopt would write through it.
    if (!text || n <= 0) {
        Empty();
        return;
    }
    DecodeXmlInto(m_pchData, text, n);
}

Xe_WString Xe_WString::EncodeUrl() const {
    // Escapes stand for bytes, so the text is converted first; a character of two bytes in the
    // code page can become "%XX%XX".
    const Xe_AString bytes(m_pchData, GetLength(), 0);
    const Xe_AString encoded = EncodeUrlBytes(bytes);
    // The encoded text is ASCII.
    Xe_WString r;
    const int n = encoded.GetLength();
    // For an empty text no buffer comes back and the result stays empty.
    if (WCHAR* d = r.GetSafeBuffer(n))
        for (int i = 0; i < n; ++i) d[i] = (WCHAR)(BYTE)encoded[i];
    return r;
}

Xe_WString Xe_WString::DecodeUrl() const {
    return Decoded(*this, (WCHAR)'%', &Xe_WString::_DecodeUrl);
}

Xe_WString& Xe_WString::DecodeUrl(const Xe_WString& s) {
    return DecodeFrom(*this, s, (WCHAR)'%', &Xe_WString::_DecodeUrl);
}

Xe_WString& Xe_WString::DecodeUrl(const WCHAR* text, int n) {
    return DecodeText(*this, text, n, (WCHAR)'%', &Xe_WString::_DecodeUrl);
}

void Xe_WString::_DecodeUrl(const WCHAR* text, int n) {
    const Xe_AString bytes(text, n > 0 ? n : 0, 0);
    // All escapes are decoded before converting back, because several in a row may together form
    // one character.
    const Xe_AString decoded = bytes.DecodeUrl();
    Set(static_cast<const char*>(decoded), decoded.GetLength(), 0);
}

Xe_Buffer Xe_WString::DecodeBase64(unsigned int codePage) const {
    if (GetLength() == 0) return Xe_Buffer();
    // codePage decides only how the characters become bytes; the Base64 decoding is that of the
    // 8-bit string.
    return Xe_AString(m_pchData, GetLength(), codePage).DecodeBase64();
}

Xe_WString Xe_WString::QuoteStr(WCHAR quote) const {
    return Quote<Xe_WString, WCHAR>(*this, quote, false);
}

// For the text it's with an apostrophe as quote this gives 'it''s', where QuoteStr gives 'it\'s'.
Xe_WString Xe_WString::SingleQuoteStr(WCHAR quote) const {
    return Quote<Xe_WString, WCHAR>(*this, quote, true);
}

Xe_WString Xe_WString::UnQuoteStr() const {
    return UnQuote<Xe_WString, WCHAR>(*this);
}

// Taking both by value lets a caller pass this very string as value or mask; the copies outlast
// the overwriting of the target.
int Xe_WString::MaskStr(Xe_WString value, Xe_WString mask) {
    return Mask<Xe_WString, WCHAR>(*this, value, mask);
}

int Xe_WString::IsNumber() const {
    return IsNumberText(m_pchData, GetLength());
}

int Xe_WString::IsString() const {
    return IsStringText(m_pchData, GetLength(), xe_findbraceW);
}

int Xe_WString::IsName() const {
    return IsNameText(m_pchData, GetLength());
}

// ---------------------------------------------------------------------------------
// Xe_AString

Xe_AString Xe_AString::EncodeXml() const {
    return ::EncodeXml<Xe_AString, char>(*this);
}

Xe_AString Xe_AString::DecodeXml() const {
    return Decoded(*this, '&', &Xe_AString::_DecodeXml);
}

Xe_AString& Xe_AString::DecodeXml(const Xe_AString& s) {
    return DecodeFrom(*this, s, '&', &Xe_AString::_DecodeXml);
}

Xe_AString& Xe_AString::DecodeXml(const char* text, int n) {
    return DecodeText(*this, text, n, '&', &Xe_AString::_DecodeXml);
}

void Xe_AString::_DecodeXml(const char* text, int n) {
    if (!text || n <= 0) {
        Empty();
        return;
    }
    DecodeXmlInto(m_pchData, text, n);
}

Xe_AString Xe_AString::EncodeUrl() const {
    // The bytes are escaped as they are stored, with no code page conversion before.
    return EncodeUrlBytes(*this);
}

Xe_AString Xe_AString::DecodeUrl() const {
    return Decoded(*this, '%', &Xe_AString::_DecodeUrl);
}

Xe_AString& Xe_AString::DecodeUrl(const Xe_AString& s) {
    return DecodeFrom(*this, s, '%', &Xe_AString::_DecodeUrl);
}

Xe_AString& Xe_AString::DecodeUrl(const char* text, int n) {
    return DecodeText(*this, text, n, '%', &Xe_AString::_DecodeUrl);
}

void Xe_AString::_DecodeUrl(const char* text, int n) {
    // DecodeUrlInto relies on this test, as it must not be given an empty text.
    if (!text || n <= 0) {
        Empty();
        return;
    }
    DecodeUrlInto(m_pchData, text, n);
}

Xe_Buffer Xe_AString::DecodeBase64() const {
    Xe_Buffer r;
    if (GetLength() > 0) r.DecodeBase64(m_pchData, GetLength());
    return r;
}

Xe_AString Xe_AString::QuoteStr(char quote) const {
    return Quote<Xe_AString, char>(*this, quote, false);
}

Xe_AString Xe_AString::SingleQuoteStr(char quote) const {
    return Quote<Xe_AString, char>(*this, quote, true);
}

Xe_AString Xe_AString::UnQuoteStr() const {
    return UnQuote<Xe_AString, char>(*this);
}

// By value for the same reason as the wide form. Here each "@" takes one byte, not one character,
// of a double-byte text.
int Xe_AString::MaskStr(Xe_AString value, Xe_AString mask) {
    return Mask<Xe_AString, char>(*this, value, mask);
}

int Xe_AString::IsNumber() const {
    return IsNumberText(m_pchData, GetLength());
}

int Xe_AString::IsString() const {
    return IsStringText(m_pchData, GetLength(), xe_findbraceA);
}

int Xe_AString::IsName() const {
    return IsNameText(m_pchData, GetLength());
}
