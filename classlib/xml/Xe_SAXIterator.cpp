#include "Xe_SAXIterator.h"

#include <cstring>

#include "Xe_CodePage.h"
#include "Xe_StrFunc.h"
#include "Xe_XmlScan.h"

using xe_xml::IsXmlSpace;

Xe_SAXCtxHandler::~Xe_SAXCtxHandler() = default;

namespace {

bool IsNameUnit(WCHAR c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u':' || c == u'.' || c == u'-' || c >= 0x80;
}

// Case-blind comparison of n units against an ASCII upper-case pattern.
bool SameAsciiNoCase(const WCHAR* p, const char* upper, int n) {
    for (int i = 0; i < n; ++i) {
        WCHAR c = p[i];
        if (c >= u'a' && c <= u'z') c = (WCHAR)(c - 32);
        if (c != (WCHAR)(unsigned char)upper[i]) return false;
    }
    return true;
}

// Index of the first "a b c" triple lying wholly within [0, count); -1 when none.
int FindTriple(const WCHAR* p, int count, WCHAR a, WCHAR b, WCHAR c) {
    for (int q = 0; q + 2 < count;) {
        const int k = xe_xml::FindUnit(p + q, count - 2 - q, a);
        q += k;
        if (q + 2 >= count) return -1;
        if (p[q + 1] == b && p[q + 2] == c) return q;
        ++q;
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------- life

Xe_SAXIterator::Xe_SAXIterator(Xe_SAXCtxHandler* handler)
    : m_pHandler(handler), m_nDepth(0), m_nMode(0), m_nModeDepth(0) {}

Xe_SAXIterator::Xe_SAXIterator(const Xe_SAXIterator& other)
    : m_pHandler(other.m_pHandler), m_nDepth(other.m_nDepth), m_lstElements(other.m_lstElements),
      m_nMode(other.m_nMode), m_nModeDepth(other.m_nModeDepth),
      m_strCollected(other.m_strCollected) {}

Xe_SAXIterator& Xe_SAXIterator::operator=(const Xe_SAXIterator& other) {
    if (this == &other) return *this;
    m_pHandler = other.m_pHandler;
    m_nDepth = other.m_nDepth;
    m_lstElements = other.m_lstElements;
    m_nMode = other.m_nMode;
    m_nModeDepth = other.m_nModeDepth;
    m_strCollected = other.m_strCollected;
    return *this;
}

Xe_SAXIterator::~Xe_SAXIterator() = default;

// ---------------------------------------------------------------- scanning

int Xe_SAXIterator::GetTagName(const WCHAR* p, int count) {
    if (!p || count <= 0) return 0;
    if (p[0] >= u'0' && p[0] <= u'9') return 0;
    if (count >= 3 && p[0] == u'!' && p[1] == u'-' && p[2] == u'-') return 3;
    if (count >= 8 && SameAsciiNoCase(p, "![CDATA[", 8)) return 8;
    // Any unit that is not a name unit ends the name (white space, ">", "\", "/"
    // among them); as the first unit it makes no name.
    for (int i = 0; i < count; ++i) {
        const WCHAR c = p[i];
        if (IsNameUnit(c) || (i == 0 && (c == u'?' || c == u'!'))) continue;
        return i;
    }
    return 0;
}

int Xe_SAXIterator::FindBeginTagPos(const WCHAR*, const WCHAR* text, int count, int& kind,
                                    int& end) {
    if (!text || count <= 0) return -1;
    if (kind == XE_SAX_COMMENT || kind == XE_SAX_CDATA) {
        const int q = kind == XE_SAX_COMMENT ? FindTriple(text, count, u'-', u'-', u'>')
                                             : FindTriple(text, count, u']', u']', u'>');
        if (q < 0) return -1;
        end = q + 3;
        return q;
    }
    bool sawOpen = false, sawClose = false; // "[" and "]" of a document type
    WCHAR quote = 0;                        // open quoted attribute value
    WCHAR lastMark = 0;                     // last unit outside white space
    for (int q = 0; q < count; ++q) {
        const WCHAR c = text[q];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        switch (c) {
        case u'<':
            if (q + 3 < count && text[q + 1] == u'!' && text[q + 2] == u'-' && text[q + 3] == u'-') {
                const int e = FindTriple(text + q + 4, count - q - 4, u'-', u'-', u'>');
                if (e < 0) return -1;
                q += 4 + e + 2;
                lastMark = u'>';
                continue;
            }
            break;
        case u'/':
            if (q + 1 < count && text[q + 1] == u'>') {
                kind = XE_SAX_EMPTY;
                end = q + 2;
                return q;
            }
            break;
        case u'?':
            if (kind == XE_SAX_PI && q + 1 < count && text[q + 1] == u'>') {
                end = q + 2;
                return q;
            }
            break;
        case u'[':
            sawOpen = true;
            break;
        case u']':
            sawClose = true;
            break;
        case u'>':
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
        case u'"':
        case u'\'':
            // A quote opens a value only right behind "=" (blanks allowed), so a
            // stray apostrophe in an unquoted value stays ordinary.
            if (kind == XE_SAX_START && lastMark == u'=') quote = c;
            break;
        default:
            break;
        }
        if (!IsXmlSpace(c)) lastMark = c;
    }
    return -1;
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
    Xe_WString& slot = m_names[h % NAME_CACHE];
    const WCHAR* s = slot;
    if (!(s && slot.GetLength() == n && std::memcmp(s, p, (size_t)n * sizeof(WCHAR)) == 0))
        slot.Set(p, n);
    return slot;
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

// ---------------------------------------------------------------- the main loop

int Xe_SAXIterator::Parse(const WCHAR* text, int count) {
    if (!text || count <= 0) return 0;
    if (!m_pHandler) return -1;

    int consumed = 0;
    int i = 0;
    // A text run ahead of markup: delivered by mode, and consumed moves over its
    // leading white space.
    auto runBefore = [&](int upTo) {
        const int n = upTo - consumed;
        if (n <= 0) return;
        const WCHAR* run = text + consumed;
        if (m_nMode == XE_SAX_MODE_NORMAL)
            DeliverRun(run, n);
        else if (m_nMode == XE_SAX_MODE_RAW)
            Collect(run, n);
        int lead = 0;
        while (lead < n && IsXmlSpace(run[lead])) ++lead;
        consumed += lead;
    };

    while (i < count) {
        i += xe_xml::FindLtOrNul(text + i, count - i);
        if (i >= count || text[i] == 0) break;

        if (i + 1 < count && text[i + 1] == u'/') {
            // ---- end tag
            const int n = GetTagName(text + i + 2, count - i - 2);
            if (n == 0) {
                ++i;
                continue;
            }
            const int open = m_lstElements.Count();
            if (open == 0) return -1;
            const Xe_WString& inner = *m_lstElements.GetItemNN(open - 1);
            const WCHAR* innerText = inner;
            if (inner.GetLength() < n) return -1;
            if (std::memcmp(innerText, text + i + 2, (size_t)n * sizeof(WCHAR)) != 0 &&
                xe_strnicmpW(text + i + 2, innerText, n) != 0)
                return -1;

            if (m_nMode != XE_SAX_MODE_SKIP) runBefore(i);
            int stop = 0;
            if (m_nMode == XE_SAX_MODE_NORMAL) {
                m_pHandler->OnEndElement(inner, stop);
            } else if (m_nModeDepth == m_nDepth) {
                const int mode = m_nMode;
                m_nMode = XE_SAX_MODE_NORMAL;
                if (mode == XE_SAX_MODE_RAW)
                    m_pHandler->OnText(m_strCollected, m_strCollected.GetLength());
                m_pHandler->OnEndElement(inner, stop);
                m_strCollected.Empty();
            }
            m_lstElements.Delete(open - 1, 1);
            m_nDepth = m_lstElements.Count();

            const int behind = i + 2 + n;
            int last = behind - 1; // without ">" the tag ends behind its name
            const int gt = xe_xml::FindUnit(text + behind, count - behind, u'>');
            if (behind + gt < count) last = behind + gt;
            if (m_nMode == XE_SAX_MODE_RAW) Collect(text + i, last - i + 1);
            i = last + 1;
            consumed = i;
            if (stop) return consumed;
            continue;
        }

        // ---- other markup
        const WCHAR* nameAt = text + i + 1;
        const int n = GetTagName(nameAt, count - i - 1);
        if (n == 0) {
            ++i;
            continue;
        }
        int kind = XE_SAX_START;
        const WCHAR* name = nameAt;
        int nameLength = n;
        if (nameAt[0] == u'!') {
            if (n == 3 && nameAt[1] == u'-' && nameAt[2] == u'-') {
                kind = XE_SAX_COMMENT;
            } else if (n == 8 && SameAsciiNoCase(nameAt, "!DOCTYPE", 8)) {
                kind = XE_SAX_DOCTYPE;
                ++name, --nameLength;
            } else if (n == 8 && nameAt[1] == u'[') {
                kind = XE_SAX_CDATA;
            } else {
                kind = XE_SAX_DECL;
                ++name, --nameLength;
            }
        } else if (nameAt[0] == u'?') {
            kind = XE_SAX_PI;
            ++name, --nameLength;
        }

        const int collected = m_strCollected.GetLength();
        runBefore(i);
        const WCHAR* behind = nameAt + n;
        const int rest = count - (i + 1 + n);
        int end = 0;
        const int close = FindBeginTagPos(nullptr, behind, rest, kind, end);
        if (close < 0) {
            // The run comes again with the next call; collected once is enough.
            if (m_strCollected.GetLength() != collected)
                m_strCollected = m_strCollected.Left(collected);
            return consumed;
        }

        const WCHAR* attr = close >= 2 ? behind + 1 : nullptr;
        const int attrLength = close >= 2 ? close - 1 : 0;
        const int markupEnd = (int)(behind - text) + end; // behind the closing sequence
        switch (kind) {
        case XE_SAX_COMMENT:
            if (m_nMode == XE_SAX_MODE_NORMAL) m_pHandler->OnComment(behind, close);
            break;
        case XE_SAX_DOCTYPE: {
            // The body runs from behind the separator up to the closing ">".
            const int body = end - 2;
            m_pHandler->OnDocType(NameOf(name, nameLength), body > 0 ? behind + 1 : nullptr,
                                  body > 0 ? body : 0);
            break;
        }
        case XE_SAX_DECL:
            break;
        case XE_SAX_CDATA:
            if (m_nMode == XE_SAX_MODE_NORMAL)
                m_pHandler->OnCData(behind, close);
            else if (m_nMode == XE_SAX_MODE_RAW)
                Collect(text + i, markupEnd - i);
            break;
        case XE_SAX_PI:
            m_pHandler->OnXmlElement(NameOf(name, nameLength), attr, attrLength);
            break;
        case XE_SAX_EMPTY:
            if (m_nMode == XE_SAX_MODE_NORMAL)
                m_pHandler->OnSingleElement(NameOf(name, nameLength), attr, attrLength);
            else if (m_nMode == XE_SAX_MODE_RAW)
                Collect(text + i, markupEnd - i);
            break;
        default: { // start tag
            const Xe_WString& tag = NameOf(name, nameLength);
            if (m_nMode == XE_SAX_MODE_NORMAL) {
                const int mode = m_pHandler->OnBeginElement(tag, attr, attrLength);
                if (mode == XE_SAX_MODE_RAW || mode == XE_SAX_MODE_SKIP) {
                    m_nMode = mode;
                    m_nModeDepth = m_nDepth + 1;
                }
            } else if (m_nMode == XE_SAX_MODE_RAW) {
                Collect(text + i, markupEnd - i);
            }
            m_lstElements.Add(tag);
            m_nDepth = m_lstElements.Count();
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
        const WCHAR* run = text + consumed;
        const int n = i - consumed;
        if (m_nMode == XE_SAX_MODE_NORMAL) DeliverRun(run, n);
        int lead = 0;
        while (lead < n && IsXmlSpace(run[lead])) ++lead;
        consumed += lead;
    }
    return consumed;
}

int Xe_SAXIterator::Parse(const char* text, int length, unsigned int codePage) {
    if (!m_pHandler) return -1;
    if (!text || length <= 0) return 0;
    Xe_AString charset;
    if (GetCharSet_A(text, length, charset)) {
        codePage = xe_findcodepageA(charset);
        m_pHandler->OnGetCodePage(codePage);
    } else if (codePage == 0) {
        codePage = XeGetLocaleCP();
    }
    Xe_WString wide;
    wide.Set(text, length, codePage);
    return Parse((const WCHAR*)wide, wide.GetLength());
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
