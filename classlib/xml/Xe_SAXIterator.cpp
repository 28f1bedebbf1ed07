#include "XeClassLib/Xe_SAXIterator.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "classlib/xml/Xe_XmlScan.h"

using xe_xml::IsXmlSpace;

Xe_SAXCtxHandler::~Xe_SAXCtxHandler() = default;

namespace {

template <class C> [[gnu::always_inline]] inline bool IsNameUnit(C ch) {
    // Bytes from 0x80 up belong to characters from U+0080 up in the code pages
    // tokenised as bytes, so both forms see the same names.
    const unsigned c = (unsigned)(std::make_unsigned_t<C>)ch;
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '.' || c == '-' || c >= 0x80;
}

// Case-blind comparison of n units against an ASCII upper-case pattern.
template <class C>
[[gnu::always_inline]] inline bool SameAsciiNoCase(const C* p, const char* upper, int n) {
    for (int i = 0; i < n; ++i) {
        C c = p[i];
        if (c >= 'a' && c <= 'z') c = (C)(c - 32);
        if (c != (C)upper[i]) return false;
    }
    return true;
}

inline int FindUnit(const WCHAR* p, int n, WCHAR c) {
    return xe_xml::FindUnit(p, n, c);
}
inline int FindUnit(const char* p, int n, char c) {
    const void* hit = n > 0 ? std::memchr(p, c, (size_t)n) : nullptr;
    return hit ? (int)(static_cast<const char*>(hit) - p) : n;
}

inline int FindLtOrNul(const WCHAR* p, int n) {
    return xe_xml::FindLtOrNul(p, n);
}
inline int FindLtOrNul(const char* p, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, zero));
        const unsigned m = (unsigned)_mm_movemask_epi8(hit);
        if (m) return i + __builtin_ctz(m);
    }
#endif
    for (; i < n; ++i)
        if (p[i] == '<' || p[i] == 0) return i;
    return n;
}

// Names are short: a loop beats a call to memcmp.
[[gnu::always_inline]] inline bool SameUnits(const WCHAR* a, const WCHAR* b, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Index of the first "a b c" triple lying wholly within [0, count); -1 when none.
template <class C> int FindTriple(const C* p, int count, C a, C b, C c) {
    for (int q = 0; q + 2 < count;) {
        const int k = FindUnit(p + q, count - 2 - q, a);
        q += k;
        if (q + 2 >= count) return -1;
        if (p[q + 1] == b && p[q + 2] == c) return q;
        ++q;
    }
    return -1;
}

template <class C> [[gnu::always_inline]] inline bool IsSpaceUnit(C c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

template <class C> [[gnu::always_inline]] inline int NameLength(const C* p, int count) {
    if (!p || count <= 0) return 0;
    if (p[0] >= '0' && p[0] <= '9') return 0;
    if (count >= 3 && p[0] == '!' && p[1] == '-' && p[2] == '-') return 3;
    if (count >= 8 && SameAsciiNoCase(p, "![CDATA[", 8)) return 8;
    // Any unit that is not a name unit ends the name (white space, ">", "\\", "/"
    // among them); as the first unit it makes no name.
    for (int i = 0; i < count; ++i) {
        const C c = p[i];
        if (IsNameUnit(c) || (i == 0 && (c == '?' || c == '!'))) continue;
        return i;
    }
    return 0;
}

template <class C>
[[gnu::always_inline]] inline int MarkupEnd(const C* text, int count, int& kind, int& end) {
    if (!text || count <= 0) return -1;
    if (kind == XE_SAX_COMMENT || kind == XE_SAX_CDATA) {
        const int q = kind == XE_SAX_COMMENT ? FindTriple<C>(text, count, '-', '-', '>')
                                             : FindTriple<C>(text, count, ']', ']', '>');
        if (q < 0) return -1;
        end = q + 3;
        return q;
    }
    bool sawOpen = false, sawClose = false; // "[" and "]" of a document type
    C quote = 0;                            // open quoted attribute value
    C lastMark = 0;                         // last unit outside white space
    for (int q = 0; q < count; ++q) {
        const C c = text[q];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        switch (c) {
        case '<':
            if (q + 3 < count && text[q + 1] == '!' && text[q + 2] == '-' && text[q + 3] == '-') {
                const int e = FindTriple<C>(text + q + 4, count - q - 4, '-', '-', '>');
                if (e < 0) return -1;
                q += 4 + e + 2;
                lastMark = '>';
                continue;
            }
            break;
        case '/':
            if (q + 1 < count && text[q + 1] == '>') {
                kind = XE_SAX_EMPTY;
                end = q + 2;
                return q;
            }
            break;
        case '?':
            if (kind == XE_SAX_PI && q + 1 < count && text[q + 1] == '>') {
                end = q + 2;
                return q;
            }
            break;
        case '[':
            sawOpen = true;
            break;
        case ']':
            sawClose = true;
            break;
        case '>':
            if (kind == XE_SAX_DOCTYPE) {
                // With an internal subset only a ">" after its "]" ends it; without
                // one the first ">" does.
                if (sawClose) {
                    end = q + 1;
                    return q - 1;
                }
                if (!sawOpen) {
                    end = q + 1;
                    return q;
                }
                break;
            }
            end = q + 1;
            return q;
        case '"':
        case '\'':
            // A quote opens a value only right behind "=" (blanks allowed), so a
            // stray apostrophe in an unquoted value stays ordinary.
            if (kind == XE_SAX_START && lastMark == '=') quote = c;
            break;
        default:
            break;
        }
        if (!IsSpaceUnit(c)) lastMark = c;
    }
    return -1;
}

// ASCII bytes widened into out; false at the first byte from 0x80 up.
bool WidenAscii(const char* p, int n, WCHAR* out) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (_mm_movemask_epi8(v)) return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    for (; i < n; ++i) {
        const unsigned char c = (unsigned char)p[i];
        if (c >= 0x80) return false;
        out[i] = c;
    }
    return true;
}

// The code page conversions run through: 0 is the locale's, the Unicode family
// is UTF-8.
unsigned int ConversionCodePage(unsigned int codePage) {
    if (!codePage) codePage = XeGetLocaleCP();
    return xe_activecodepage(codePage) == 65001 ? 65001u : codePage;
}

// Whether text in the code page can be tokenised as bytes: UTF-8, or a code page
// of one byte per character that keeps ASCII as it is and maps every other byte
// above ASCII, so that markup bytes are the markup characters and cutting the
// text at them converts each piece as the whole would be converted.
bool TokenisedAsBytes(unsigned int codePage) {
    if (codePage == 65001) return true;
    static std::mutex s_lock;
    static std::map<unsigned int, bool> s_known;
    std::lock_guard<std::mutex> lock(s_lock);
    const auto found = s_known.find(codePage);
    if (found != s_known.end()) return found->second;
    bool ok = true;
    char all[255];
    for (int b = 1; b < 256; ++b) all[b - 1] = (char)b;
    WCHAR units[256];
    if (XeToUnicode(units, 255, all, 255, codePage) != 255) ok = false;
    for (int b = 1; ok && b < 256; ++b) {
        WCHAR one[2];
        ok = XeToUnicode(one, 1, all + b - 1, 1, codePage) == 1 && one[0] == units[b - 1] &&
             (b < 0x80 ? units[b - 1] == (WCHAR)b : units[b - 1] >= 0x80);
    }
    s_known[codePage] = ok;
    return ok;
}

} // namespace

// ---------------------------------------------------------------- life

Xe_SAXIterator::Xe_SAXIterator(Xe_SAXCtxHandler* handler)
    : m_pHandler(handler), m_nDepth(0), m_nMode(0), m_nModeDepth(0) {}

Xe_SAXIterator::Xe_SAXIterator(const Xe_SAXIterator& other)
    : m_pHandler(other.m_pHandler), m_nDepth(other.m_nDepth), m_openNames(other.m_openNames),
      m_openEnds(other.m_openEnds), m_nMode(other.m_nMode), m_nModeDepth(other.m_nModeDepth),
      m_strCollected(other.m_strCollected) {}

Xe_SAXIterator& Xe_SAXIterator::operator=(const Xe_SAXIterator& other) {
    if (this == &other) return *this;
    m_pHandler = other.m_pHandler;
    m_nDepth = other.m_nDepth;
    m_openNames = other.m_openNames;
    m_openEnds = other.m_openEnds;
    m_nMode = other.m_nMode;
    m_nModeDepth = other.m_nModeDepth;
    m_strCollected = other.m_strCollected;
    return *this;
}

Xe_SAXIterator::~Xe_SAXIterator() = default;

// ---------------------------------------------------------------- scanning

int Xe_SAXIterator::GetTagName(const WCHAR* p, int count) {
    return NameLength(p, count);
}

int Xe_SAXIterator::FindBeginTagPos(const WCHAR*, const WCHAR* text, int count, int& kind,
                                    int& end) {
    return MarkupEnd(text, count, kind, end);
}

int Xe_SAXIterator::FindTag_A(const char* tag, const char* text, int length) {
    if (!tag || !text || length < 1) return -2;
    const int n = (int)std::strlen(tag);
    if (n == 0) return -1;
    for (int p = 0; p + n <= length;) {
        const void* hit = std::memchr(text + p, tag[0], (size_t)(length - n - p + 1));
        if (!hit) return -1;
        const int at = (int)(static_cast<const char*>(hit) - text);
        if (std::memcmp(text + at, tag, (size_t)n) == 0) {
            if (at > 0 && text[at - 1] == '<') return at - 1;
            p = at + n;
        } else {
            p = at + 1;
        }
    }
    return -1;
}

int Xe_SAXIterator::GetCharSet_A(const char* text, int length, Xe_AString& name) {
    static const Xe_AString s_tag("?xml"), s_close("?>");
    return xe_xml::ReadDeclaredCharSet(text, length, name, s_tag, s_close);
}

// ---------------------------------------------------------------- delivery

const Xe_WString& Xe_SAXIterator::NameOf(const WCHAR* p, int n) {
    unsigned h = (unsigned)n * 31u;
    if (n > 0) h += (unsigned)p[0] * 7u + (unsigned)p[n - 1] * 13u + (unsigned)p[n >> 1];
    CachedName& slot = m_names[h % NAME_CACHE];
    if (slot.length != n || !SameUnits((const WCHAR*)slot.name, p, n)) {
        slot.name.Set(p, n);
        slot.length = slot.name.GetLength();
    }
    return slot.name;
}

void Xe_SAXIterator::PushOpen(const Xe_WString& name) {
    m_openNames.append(reinterpret_cast<const char16_t*>((const WCHAR*)name), (size_t)name.GetLength());
    m_openEnds.push_back((int)m_openNames.size());
    m_nDepth = (int)m_openEnds.size();
}

void Xe_SAXIterator::Collect(const WCHAR* text, int n) {
    while (n > 0 && IsXmlSpace(text[0])) ++text, --n;
    while (n > 0 && IsXmlSpace(text[n - 1])) --n;
    if (n <= 0) return;
    const int old = m_strCollected.GetLength();
    WCHAR* buffer = m_strCollected.GetSafeBuffer(old + n);
    if (buffer) std::memcpy(buffer + old, text, (size_t)n * sizeof(WCHAR));
}

void Xe_SAXIterator::DeliverRun(const WCHAR* text, int n) {
    int lead = 0;
    while (lead < n && IsXmlSpace(text[lead])) ++lead;
    if (lead == n) {
        m_pHandler->OnSpace(text, n);
        return;
    }
    int trail = 0;
    while (IsXmlSpace(text[n - 1 - trail])) ++trail;
    if (lead) m_pHandler->OnSpace(text, lead);
    m_pHandler->OnText(text + lead, n - lead - trail);
    if (trail) m_pHandler->OnSpace(text + n - trail, trail);
}

// ---------------------------------------------------------------- units

const WCHAR* Xe_SAXIterator::Units(const WCHAR* p, int n, int& m) {
    m = n;
    return p;
}

const WCHAR* Xe_SAXIterator::Units(const char* p, int n, int& m) {
    m = 0;
    // An empty comment or CDATA body still points at its (empty) contents, as it
    // does in UTF-16 text; only a missing attribute text is null.
    static const WCHAR s_none[1] = {0};
    if (n <= 0) return s_none;
    if ((int)m_units.size() < n + 1) m_units.resize((size_t)n + 1 + (size_t)n / 2);
    WCHAR* out = m_units.data();
    if (WidenAscii(p, n, out)) {
        m = n;
        return out;
    }
    // Neither UTF-8 nor the one-byte code pages make more units than bytes.
    m = XeToUnicode(out, n, p, n, m_nUnitsCodePage);
    return m > 0 ? out : nullptr;
}

// ---------------------------------------------------------------- the main loop

template <class C> int Xe_SAXIterator::Tokenize(const C* text, int count) {
    if (!text || count <= 0) return 0;
    if (!m_pHandler) return -1;

    int consumed = 0;
    int i = 0;
    // A text run ahead of markup: delivered by mode, and consumed moves over its
    // leading white space.
    auto runBefore = [&](int upTo) {
        const int n = upTo - consumed;
        if (n <= 0) return;
        const C* run = text + consumed;
        if (m_nMode == XE_SAX_MODE_NORMAL || m_nMode == XE_SAX_MODE_RAW) {
            int m;
            const WCHAR* units = Units(run, n, m);
            if (m_nMode == XE_SAX_MODE_NORMAL)
                DeliverRun(units, m);
            else
                Collect(units, m);
        }
        int lead = 0;
        while (lead < n && IsSpaceUnit(run[lead])) ++lead;
        consumed += lead;
    };
    auto collect = [&](const C* from, int n) {
        int m;
        const WCHAR* units = Units(from, n, m);
        Collect(units, m);
    };
    auto nameOf = [&](const C* from, int n) -> const Xe_WString& {
        int m;
        const WCHAR* units = Units(from, n, m);
        return NameOf(units, m);
    };

    while (i < count) {
        i += FindLtOrNul(text + i, count - i);
        if (i >= count || text[i] == 0) break;

        if (i + 1 < count && text[i + 1] == '/') {
            // ---- end tag
            const int nb = NameLength(text + i + 2, count - i - 2);
            if (nb == 0) {
                ++i;
                continue;
            }
            const int open = (int)m_openEnds.size();
            if (open == 0) return -1;
            const int innerStart = open > 1 ? m_openEnds[(size_t)open - 2] : 0;
            const int innerLength = m_openEnds[(size_t)open - 1] - innerStart;
            const WCHAR* innerText = reinterpret_cast<const WCHAR*>(m_openNames.data()) + innerStart;
            int n;
            const WCHAR* endName = Units(text + i + 2, nb, n);
            if (innerLength < n || !endName) return -1;
            if (!SameUnits(innerText, endName, n) &&
                xe_strnicmpW(endName, innerText, n) != 0)
                return -1;

            if (m_nMode != XE_SAX_MODE_SKIP) runBefore(i);
            int stop = 0;
            if (m_nMode == XE_SAX_MODE_NORMAL) {
                m_pHandler->OnEndElement(NameOf(innerText, innerLength), stop);
            } else if (m_nModeDepth == m_nDepth) {
                const int mode = m_nMode;
                m_nMode = XE_SAX_MODE_NORMAL;
                if (mode == XE_SAX_MODE_RAW)
                    m_pHandler->OnText(m_strCollected, m_strCollected.GetLength());
                m_pHandler->OnEndElement(NameOf(innerText, innerLength), stop);
                m_strCollected.Empty();
            }
            m_openNames.resize((size_t)innerStart);
            m_openEnds.pop_back();
            m_nDepth = (int)m_openEnds.size();

            const int behind = i + 2 + nb;
            int last = behind - 1; // without ">" the tag ends behind its name
            const int gt = FindUnit(text + behind, count - behind, (C)'>');
            if (behind + gt < count) last = behind + gt;
            if (m_nMode == XE_SAX_MODE_RAW) collect(text + i, last - i + 1);
            i = last + 1;
            consumed = i;
            if (stop) return consumed;
            continue;
        }

        // ---- other markup
        const C* nameAt = text + i + 1;
        const int n = NameLength(nameAt, count - i - 1);
        if (n == 0) {
            ++i;
            continue;
        }
        int kind = XE_SAX_START;
        const C* name = nameAt;
        int nameLength = n;
        if (nameAt[0] == '!') {
            if (n == 3 && nameAt[1] == '-' && nameAt[2] == '-') {
                kind = XE_SAX_COMMENT;
            } else if (n == 8 && SameAsciiNoCase(nameAt, "!DOCTYPE", 8)) {
                kind = XE_SAX_DOCTYPE;
                ++name, --nameLength;
            } else if (n == 8 && nameAt[1] == '[') {
                kind = XE_SAX_CDATA;
            } else {
                kind = XE_SAX_DECL;
                ++name, --nameLength;
            }
        } else if (nameAt[0] == '?') {
            kind = XE_SAX_PI;
            ++name, --nameLength;
        }

        const int collected = m_strCollected.GetLength();
        runBefore(i);
        const C* behind = nameAt + n;
        const int rest = count - (i + 1 + n);
        int end = 0;
        const int close = MarkupEnd(behind, rest, kind, end);
        if (close < 0) {
            // The run comes again with the next call; collected once is enough.
            if (m_strCollected.GetLength() != collected)
                m_strCollected = m_strCollected.Left(collected);
            return consumed;
        }

        const C* attr = close >= 2 ? behind + 1 : nullptr;
        const int attrLength = close >= 2 ? close - 1 : 0;
        const int markupEnd = (int)(behind - text) + end; // behind the closing sequence
        // Markup text as the handler gets it (null with 0 for none).
        auto units = [&](const C* from, int k, int& m) -> const WCHAR* {
            if (!from) {
                m = 0;
                return nullptr;
            }
            return Units(from, k, m);
        };
        int m = 0;
        switch (kind) {
        case XE_SAX_COMMENT:
            if (m_nMode == XE_SAX_MODE_NORMAL) {
                const WCHAR* body = units(behind, close, m);
                m_pHandler->OnComment(body, m);
            }
            break;
        case XE_SAX_DOCTYPE: {
            // The body runs from behind the separator up to the closing ">".
            const int body = end - 2;
            const Xe_WString& tag = nameOf(name, nameLength);
            const WCHAR* bodyText = body > 0 ? units(behind + 1, body, m) : nullptr;
            m_pHandler->OnDocType(tag, bodyText, body > 0 ? m : 0);
            break;
        }
        case XE_SAX_DECL:
            break;
        case XE_SAX_CDATA:
            if (m_nMode == XE_SAX_MODE_NORMAL) {
                const WCHAR* body = units(behind, close, m);
                m_pHandler->OnCData(body, m);
            } else if (m_nMode == XE_SAX_MODE_RAW) {
                collect(text + i, markupEnd - i);
            }
            break;
        case XE_SAX_PI: {
            const Xe_WString& tag = nameOf(name, nameLength);
            const WCHAR* body = units(attr, attrLength, m);
            m_pHandler->OnXmlElement(tag, body, m);
            break;
        }
        case XE_SAX_EMPTY:
            if (m_nMode == XE_SAX_MODE_NORMAL) {
                const Xe_WString& tag = nameOf(name, nameLength);
                const WCHAR* body = units(attr, attrLength, m);
                m_pHandler->OnSingleElement(tag, body, m);
            } else if (m_nMode == XE_SAX_MODE_RAW) {
                collect(text + i, markupEnd - i);
            }
            break;
        default: { // start tag
            const Xe_WString& tag = nameOf(name, nameLength);
            if (m_nMode == XE_SAX_MODE_NORMAL) {
                const WCHAR* body = units(attr, attrLength, m);
                const int mode = m_pHandler->OnBeginElement(tag, body, m);
                if (mode == XE_SAX_MODE_RAW || mode == XE_SAX_MODE_SKIP) {
                    m_nMode = mode;
                    m_nModeDepth = m_nDepth + 1;
                }
            } else if (m_nMode == XE_SAX_MODE_RAW) {
                collect(text + i, markupEnd - i);
            }
            PushOpen(tag);
            break;
        }
        }
        i = markupEnd;
        consumed = i;
    }

    // Text behind the last token: delivered, but only its leading white space is
    // counted, so an incremental caller passes the rest again. Inside a raw or
    // skipped element it is left for the next call, which collects or drops it.
    if (consumed < i) {
        const C* run = text + consumed;
        const int n = i - consumed;
        if (m_nMode == XE_SAX_MODE_NORMAL) {
            int k;
            const WCHAR* all = Units(run, n, k);
            DeliverRun(all, k);
        }
        int lead = 0;
        while (lead < n && IsSpaceUnit(run[lead])) ++lead;
        consumed += lead;
    }
    return consumed;
}

int Xe_SAXIterator::Parse(const WCHAR* text, int count) {
    return Tokenize(text, count);
}

namespace {

// UTF-16 text handed to the 8-bit entry: a byte-order mark, or a first character
// with a zero byte, which no 8-bit encoding of XML starts with. 1 little-endian,
// 2 big-endian, 0 not UTF-16.
int Utf16Order(const char* text, int length) {
    if (length < 2) return 0;
    const auto a = (unsigned char)text[0], b = (unsigned char)text[1];
    if ((a == 0xFF && b == 0xFE) || (a != 0 && b == 0)) return 1;
    if ((a == 0xFE && b == 0xFF) || (a == 0 && b != 0)) return 2;
    return 0;
}

// The whole units of UTF-16 bytes; a byte-order mark stays as its unit, as a UTF-8
// one does.
std::u16string Utf16Units(const char* text, int length, int order) {
    std::u16string out((size_t)(length / 2), u'\0');
    for (size_t i = 0; i < out.size(); ++i) {
        const auto lo = (unsigned char)text[2 * i + (order == 1 ? 0 : 1)];
        const auto hi = (unsigned char)text[2 * i + (order == 1 ? 1 : 0)];
        out[i] = (char16_t)(lo | (hi << 8));
    }
    return out;
}

} // namespace

int Xe_SAXIterator::ParseBytes(const char* text, int length, unsigned int codePage, bool& bytes) {
    bytes = false;
    if (!m_pHandler) return -1;
    if (!text || length <= 0) return 0;
    if (const int order = Utf16Order(text, length)) {
        const std::u16string wide = Utf16Units(text, length, order);
        return Tokenize(wide.data(), (int)wide.size());
    }
    const unsigned int cp = ConversionCodePage(codePage);
    if (!TokenisedAsBytes(cp)) {
        const Xe_WString wide(text, length, codePage);
        return Tokenize((const WCHAR*)wide, wide.GetLength());
    }
    bytes = true;
    m_nUnitsCodePage = cp;
    return Tokenize(text, length);
}

int Xe_SAXIterator::Parse(const char* text, int length, unsigned int codePage) {
    if (!m_pHandler) return -1;
    if (!text || length <= 0) return 0;
    Xe_AString charset;
    if (const int order = Utf16Order(text, length)) {
        // The declaration of UTF-16 text is read from its units.
        const std::u16string wide = Utf16Units(text, length, order);
        std::string narrow(wide.size(), '?');
        for (size_t i = 0; i < wide.size(); ++i)
            if (wide[i] && wide[i] < 0x80) narrow[i] = (char)wide[i];
        if (GetCharSet_A(narrow.data(), (int)narrow.size(), charset))
            m_pHandler->OnGetCodePage(xe_findcodepageA(charset));
        return Tokenize(wide.data(), (int)wide.size());
    }
    if (GetCharSet_A(text, length, charset)) {
        codePage = xe_findcodepageA(charset);
        m_pHandler->OnGetCodePage(codePage);
    } else if (codePage == 0) {
        codePage = XeGetLocaleCP();
    }
    bool bytes;
    const int r = ParseBytes(text, length, codePage, bytes);
    // The result counts units of the converted text.
    if (!bytes || r <= 0) return r;
    return XeToUnicode(nullptr, 0, text, r, m_nUnitsCodePage);
}

// ---------------------------------------------------------------- declared encoding

namespace {

// First occurrence of the n bytes of pattern in [from, length); -1 when none.
int FindBytes(const char* text, int from, int length, const char* pattern, int n) {
    for (int p = from; p + n <= length;) {
        const void* hit = std::memchr(text + p, pattern[0], (size_t)(length - n - p + 1));
        if (!hit) return -1;
        const int at = (int)(static_cast<const char*>(hit) - text);
        if (std::memcmp(text + at, pattern, (size_t)n) == 0) return at;
        p = at + 1;
    }
    return -1;
}

} // namespace

int xe_xml::ReadDeclaredCharSet(const char* text, int length, Xe_AString& name,
                                const Xe_AString& tag, const Xe_AString& close) {
    name.Empty();
    if (!text || length < 1) return 0;
    const int tagLength = tag.GetLength();
    const int closeLength = close.GetLength();
    static const char kEncoding[] = "encoding";
    const int encodingLength = (int)sizeof(kEncoding) - 1;
    for (int from = 0; from < length;) {
        int at = Xe_SAXIterator::FindTag_A(tag, text + from, length - from);
        if (at < 0) return 0;
        at += from;
        const int body = at + 1 + tagLength;
        const int q = FindBytes(text, body, length, close, closeLength);
        if (q < 0) return 0;
        const int bodyEnd = q - 1; // the unit just ahead of the closing sequence is left out
        if (bodyEnd <= body) return 0;
        const int e = FindBytes(text, body, bodyEnd, kEncoding, encodingLength);
        if (e >= 0) {
            int p = e + encodingLength;
            while (p < bodyEnd && (text[p] == '=' || IsXmlSpace((WCHAR)(unsigned char)text[p])))
                ++p;
            Xe_AString value;
            bool open = false;
            for (; p < bodyEnd; ++p) {
                const char c = text[p];
                if (c == '"' || c == '\'') {
                    if (open) break;
                    open = true;
                    continue;
                }
                value += c;
            }
            name = value;
            return 1;
        }
        from = q + closeLength;
    }
    return 0;
}
