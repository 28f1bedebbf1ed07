// Writing a node list as XML text.
#include <climits>
#include <cstdlib>
#include <new>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <xeport/utf.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "classlib/xml/Xe_XmlDOMPrivate.h"
#include "classlib/xml/Xe_XmlOut.h"
#include "classlib/xml/Xe_XmlScan.h"

namespace {

// UTF-8 appended straight into one growing buffer, encoding as the layer's
// converter encodes the whole text: a surrogate pair cut between two pieces is
// joined again, so writing piece by piece gives the bytes of one conversion.
class Utf8Out {
public:
    Utf8Out() = default;
    Utf8Out(const Utf8Out&) = delete;
    Utf8Out& operator=(const Utf8Out&) = delete;
    ~Utf8Out() { std::free(m_data); }

    void Put(const WCHAR* p, int n) {
        if (m_held) {
            const WCHAR held = m_held;
            m_held = 0;
            if (p[0] >= 0xDC00 && p[0] < 0xE000) {
                const WCHAR pair[2] = {held, p[0]};
                Encode(pair, 2);
                ++p, --n;
                if (n == 0) return;
            } else {
                Encode(&held, 1);
            }
        }
        const WCHAR last = p[n - 1];
        if (last >= 0xD800 && last < 0xDC00) {
            m_held = last;
            --n;
        }
        Encode(p, n);
    }
    void PutAscii(const char16_t* literal, size_t n) {
        Flush();
        char* d = Room(n);
        for (size_t i = 0; i < n; ++i) d[i] = (char)literal[i];
        m_size += n;
    }
    void PutAscii(char c, size_t repeat) {
        Flush();
        std::memset(Room(repeat), c, repeat);
        m_size += repeat;
    }
    // Writes a surrogate left waiting for its pair.
    void Flush() {
        if (!m_held) return;
        const WCHAR held = m_held;
        m_held = 0;
        Encode(&held, 1);
    }
    const char* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    char* Room(size_t n) {
        if (m_cap - m_size < n) {
            size_t cap = m_cap ? m_cap * 2 : 64 * 1024;
            while (cap - m_size < n) cap *= 2;
            char* grown = static_cast<char*>(std::realloc(m_data, cap));
            if (!grown) throw std::bad_alloc();
            m_data = grown;
            m_cap = cap;
        }
        return m_data + m_size;
    }
    void Encode(const WCHAR* p, int n) {
        // Three bytes hold the UTF-8 of any unit.
        char* d = Room((size_t)n * 3);
        int i = 0;
        for (;;) {
#if defined(__SSE2__)
            const __m128i high = _mm_set1_epi16((short)0xFF80);
            for (; i + 8 <= n; i += 8, d += 8) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                if (_mm_movemask_epi8(
                        _mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())) != 0xFFFF)
                    break;
                _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v, v));
            }
#endif
            while (i < n && p[i] < 0x80) *d++ = (char)p[i++];
            if (i == n) break;
            int j = i + 1;
            while (j < n && p[j] >= 0x80) ++j;
            d += xeport::Utf16ToUtf8(std::u16string_view(p + i, (size_t)(j - i)), d,
                                     (size_t)(j - i) * 3, false, nullptr);
            i = j;
        }
        m_size = (size_t)(d - m_data);
    }

    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_cap = 0;
    WCHAR m_held = 0; // a high surrogate at the end of the last piece
};

class Writer {
    friend struct ::Xe_XmlOut::Impl;
    friend class ::Xe_XmlOut;

public:
    Writer(int encode, int pretty, WCHAR separator)
        : m_encode(encode != 0), m_breaks(encode != 0 && pretty != 0), m_separator(separator) {}

    void WriteList(const Xe_DOMElemList* top, int depth);
    std::u16string& Text() { return m_out; }
    // Writes UTF-8 into bytes instead of the text, throwing TooLong as soon as the
    // text would pass limit units; Units counts the text's units.
    struct TooLong {};
    void IntoUtf8(Utf8Out* bytes, uint64_t limit) {
        m_bytes = bytes;
        m_limit = limit;
        m_checkAt = limit / 16;
    }
    uint64_t Units() const { return m_count; }
    // Written piece by piece without a tree: the limit is checked as the text grows.
    void Direct() {
        m_direct = true;
        if (m_bytes) m_checkAt = m_limit;
    }
    // Counts the characters instead of writing them.
    void MeasureOnly() { m_measure = true; }
    uint64_t Measured() const { return m_count; }

private:
    void Put(const WCHAR* p, int n) {
        if (!p || n <= 0) return;
        if (m_measure) {
            m_count += (uint64_t)n;
        } else if (m_bytes) {
            Count((uint64_t)n);
            m_bytes->Put(p, n);
        } else {
            m_out.append(p, (size_t)n);
        }
    }
    void Put(const Xe_WString& s) { Put(s, s.GetLength()); }
    // Markup: ASCII only.
    void Put(const char16_t* literal) {
        const size_t n = std::char_traits<char16_t>::length(literal);
        if (m_bytes && !m_measure) {
            Count(n);
            m_bytes->PutAscii(literal, n);
        } else {
            Put(literal, (int)n);
        }
    }
    void Put(WCHAR c) { Put(&c, 1); }
    void LineBreak(int depth) {
        if (!m_breaks) return;
        const size_t tabs = (size_t)(depth > 0 ? depth : 0);
        if (m_measure) {
            m_count += 2 + (uint64_t)tabs;
            return;
        }
        if (m_bytes) {
            Count(2 + (uint64_t)tabs);
            m_bytes->PutAscii(u"\r\n", 2);
            m_bytes->PutAscii('\t', tabs);
            return;
        }
        m_out.append(u"\r\n");
        m_out.append(tabs, u'\t');
    }
    void Count(uint64_t n) {
        m_count += n;
        if (m_count > m_checkAt) CheckSize();
    }
    // Once the text grows large, the whole size is measured before more is written,
    // so that a tree whose text could never be held costs no memory to find out.
    void CheckSize();
    // As Xe_WString::EncodeXml, straight into the output.
    void PutEncoded(const Xe_WString& s);
    void PutAttributes(const Xe_DOMElement& e);
    void PutAttribute(const WCHAR* id, int idLength, const Xe_WString& value);
    void PutDeclarationAttributes(const Xe_DOMElement& e);
    // The node up to its content; gives whether an end tag follows the content.
    bool Open(const Xe_DOMElement& e, int depth);
    void Close(const Xe_DOMElement& e, int depth);

    bool m_encode;
    bool m_breaks;
    bool m_measure = false;
    bool m_direct = false;
    uint64_t m_count = 0;
    WCHAR m_separator;
    std::u16string m_out;
    Utf8Out* m_bytes = nullptr;
    uint64_t m_limit = UINT64_MAX;
    uint64_t m_checkAt = UINT64_MAX;
    const Xe_DOMElemList* m_top = nullptr; // what WriteList writes
    int m_depth = 0;
};

// The longest text the strings hold, in characters.
constexpr uint64_t kMaxText = (INT_MAX - 64) / 4;

// An upper bound of the indentation pretty output gives the list: two line breaks
// at the depth of each node, nested lists one deeper.
uint64_t IndentBound(const Xe_DOMElemList* top, int depth) {
    uint64_t total = 0;
    std::vector<std::pair<const Xe_DOMElemList*, int>> stack{{top, depth > 0 ? depth : 0}};
    while (!stack.empty()) {
        const auto [list, d] = stack.back();
        stack.pop_back();
        for (int i = 0, n = list->Count(); i < n; ++i) {
            const Xe_DOMElement* e = list->GetItem(i);
            if (!e) continue;
            total += 2 * (uint64_t)(d + 2);
            if (const Xe_DOMElemList* children = e->GetChildList())
                if (children->Count() > 0) stack.push_back({children, d + 1});
        }
    }
    return total;
}

// Writes the list into text, unless it would pass room characters; false then, and
// when memory runs out. Deep trees indent by their depth on every line, so their
// size is checked before anything is written.
bool WriteText(const Xe_DOMElemList* list, int encode, int pretty, WCHAR separator, int depth,
               uint64_t room, std::u16string& text) {
    try {
        if (encode && pretty && IndentBound(list, depth) > room / 2) {
            Writer measure(encode, pretty, separator);
            measure.MeasureOnly();
            measure.WriteList(list, depth);
            if (measure.Measured() > room) return false;
        }
        Writer writer(encode, pretty, separator);
        writer.WriteList(list, depth);
        if (writer.Text().size() > room) return false;
        text.swap(writer.Text());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool HasEndTag(int kind) {
    switch (kind) {
    case XE_DOM_ELEMENT:
    case XE_DOM_TEXTELEM:
    case XE_DOM_CDATAELEM:
    case 64: // raw-text HTML elements
    case 80: // HTML elements whose end tag may be left out
    case 96: // HTML table, row and cell
    case 97:
    case 98:
        return true;
    default:
        return false;
    }
}

bool IsDeclaration(const Xe_DOMElement& e) {
    return xe_stricmp2W(e.GetTag(), u"xml") == 0;
}

void Writer::CheckSize() {
    if (m_direct) {
        if (m_count > m_limit) throw TooLong();
        return;
    }
    m_checkAt = UINT64_MAX;
    Writer measure(m_encode, m_breaks, m_separator);
    measure.MeasureOnly();
    measure.WriteList(m_top, m_depth);
    if (measure.Measured() > m_limit) throw TooLong();
}

void Writer::PutEncoded(const Xe_WString& s) {
    const WCHAR* p = s;
    const int n = s.GetLength();
    int from = 0;
    for (int i = 0; i < n; ++i) {
#if defined(__SSE2__)
        // Every unit encoded lies at or below ">": blocks above it are passed over.
        const __m128i top = _mm_set1_epi16((short)u'>');
        while (i + 8 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const unsigned m = (unsigned)_mm_movemask_epi8(
                _mm_cmpeq_epi16(_mm_subs_epu16(v, top), _mm_setzero_si128()));
            if (m) {
                i += __builtin_ctz(m) >> 1;
                break;
            }
            i += 8;
        }
        if (i >= n) break;
#endif
        if (p[i] > u'>') continue;
        const char16_t* entity;
        switch (p[i]) {
        case 9:
            entity = u"&#9;";
            break;
        case 10:
            entity = u"&#10;";
            break;
        case 13:
            entity = u"&#13;";
            break;
        case 32:
            entity = u"&#32;";
            break;
        case u'"':
            entity = u"&quot;";
            break;
        case u'&':
            entity = u"&amp;";
            break;
        case u'\'':
            entity = u"&apos;";
            break;
        case u'<':
            entity = u"&lt;";
            break;
        case u'>':
            entity = u"&gt;";
            break;
        default:
            continue;
        }
        Put(p + from, i - from);
        Put(entity);
        from = i + 1;
    }
    Put(p + from, n - from);
}

void Writer::PutDeclarationAttributes(const Xe_DOMElement& e) {
    const Xe_WString& version = e.GetAttrStr(u"version");
    const Xe_WString& encoding = e.GetAttrStr(u"encoding");
    Put(m_separator);
    Put(u"version=\"");
    if (version.IsEmpty())
        Put(u"1.0");
    else
        Put(version);
    Put(u'"');
    Put(m_separator);
    Put(u"encoding=\"");
    if (encoding.IsEmpty())
        Put(Xe_WString(xe_findcharset(XeGetLocaleCP()), -1, XeGetLocaleCP()));
    else
        Put(encoding);
    Put(u'"');
}

void Writer::PutAttributes(const Xe_DOMElement& e) {
    const Xe_NamedStrList* list = e.GetAttrList();
    const int n = list->Count();
    for (int i = 0; i < n; ++i) {
        const Xe_NamedStr* pair = list->GetItem(i);
        // Empty values are written too, so that nothing read is lost.
        if (pair) PutAttribute(pair->Id(), pair->Id().GetLength(), pair->Str());
    }
}

void Writer::PutAttribute(const WCHAR* id, int idLength, const Xe_WString& text) {
    // A value holding '"' (ahead of any null unit) is quoted with apostrophes.
    const WCHAR* value = text;
    const int length = text.GetLength();
    const int dq = xe_xml::FindUnit(value, length, u'"');
    const WCHAR quote = dq < length && xe_xml::FindUnit(value, dq, 0) == dq ? u'\'' : u'"';
    Put(m_separator);
    Put(id, idLength);
    Put(u'=');
    Put(quote);
    PutEncoded(text);
    Put(quote);
}

bool Writer::Open(const Xe_DOMElement& e, int depth) {
    const int kind = e.GetKind();
    switch (kind) {
    case XE_DOM_TEXT:
    case XE_DOM_SPACE:
        if (m_encode)
            PutEncoded(e.GetText());
        else
            Put(e.GetText());
        return false;
    case XE_DOM_COMMENT:
        LineBreak(depth);
        Put(u"<!--");
        Put(e.GetText());
        Put(u"-->");
        return false;
    case XE_DOM_CDATA:
        Put(u"<![CDATA[");
        Put(e.GetText());
        Put(u"]]>");
        return false;
    default:
        break;
    }
    const bool hasAttributes = e.GetAttrCount() > 0;
    if (kind == XE_DOM_DECL) {
        Put(u"<?");
        Put(e.GetTag());
        if (IsDeclaration(e)) {
            if (hasAttributes) PutDeclarationAttributes(e);
        } else if (!e.GetText().IsEmpty()) {
            // Another instruction: its own text, as it was read.
            Put(m_separator);
            Put(e.GetText());
            Put(u"?>");
            return false;
        } else if (hasAttributes) {
            PutAttributes(e);
        }
        Put(u"?>");
    } else {
        if (kind == XE_DOM_DOCTYPE) {
            Put(u"\r\n<!");
        } else {
            LineBreak(depth);
            Put(u'<');
        }
        Put(e.GetTag());
        if (hasAttributes) PutAttributes(e);
        Put(kind == XE_DOM_EMPTY ? u"/>" : u">");
    }
    // Content: the element's own text, then its children (mixed content keeps both).
    if (kind == XE_DOM_CDATAELEM) {
        Put(u"<![CDATA[");
        Put(e.GetText());
        Put(u"]]>");
    } else if (!e.GetText().IsEmpty()) {
        PutEncoded(e.GetText());
    }
    return HasEndTag(kind);
}

void Writer::Close(const Xe_DOMElement& e, int depth) {
    const int children = e.GetChildCount();
    const Xe_DOMElement* first = children == 1 ? e.GetChildItem(0) : nullptr;
    if (children > 1 || (children == 1 && (!first || first->GetKind() != XE_DOM_TEXT)))
        LineBreak(depth);
    Put(u"</");
    Put(e.GetTag());
    Put(u'>');
}

// Iterative, so that a deep tree cannot exhaust the stack.
void Writer::WriteList(const Xe_DOMElemList* top, int depth) {
    if (!m_direct) {
        m_top = top;
        m_depth = depth;
    }
    struct Frame {
        const Xe_DOMElemList* list;
        int index;
        int depth;
        const Xe_DOMElement* owner; // closed when the list is done
    };
    std::vector<Frame> stack;
    stack.push_back({top, 0, depth, nullptr});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.index >= f.list->Count()) {
            const Xe_DOMElement* owner = f.owner;
            const int ownerDepth = f.depth - 1;
            stack.pop_back();
            if (owner) Close(*owner, ownerDepth);
            continue;
        }
        const Xe_DOMElement* e = f.list->GetItem(f.index++);
        if (!e) continue;
        const int d = f.depth;
        const bool endTag = Open(*e, d);
        const Xe_DOMElemList* children = e->GetChildList();
        const bool written =
            e->GetKind() == XE_DOM_DECL && !IsDeclaration(*e) && !e->GetText().IsEmpty();
        if (!written && e->GetKind() != XE_DOM_TEXT && e->GetKind() != XE_DOM_SPACE &&
            e->GetKind() != XE_DOM_COMMENT && e->GetKind() != XE_DOM_CDATA && children &&
            children->Count() > 0) {
            stack.push_back({children, 0, d + 1, endTag ? e : nullptr});
            continue;
        }
        if (endTag) Close(*e, d);
    }
}

// The end of a save into bytes: the UTF-8 written, up to its first null character.
int AppendUtf8(const Writer& writer, Utf8Out& bytes, Xe_Buffer& out) {
    bytes.Flush();
    if (writer.Units() > kMaxText) return 0;
    if (bytes.Size() == 0) return writer.Units() == 0 ? 1 : 0;
    // The converted text has always ended at its first null character.
    const void* nul = std::memchr(bytes.Data(), 0, bytes.Size());
    const size_t size = nul ? (size_t)(static_cast<const char*>(nul) - bytes.Data()) : bytes.Size();
    const LONG old = out.GetLength();
    out.Append(reinterpret_cast<const BYTE*>(bytes.Data()), (LONG)size);
    return out.GetLength() > old ? 1 : 0;
}

// The end of a save into bytes of another code page.
int AppendText(const std::u16string& text, Xe_Buffer& out, unsigned int codePage) {
    if (text.empty()) return 1;
    const LONG old = out.GetLength();
    out.AppendStr(text.data(), (LONG)text.size(), codePage);
    return out.GetLength() > old ? 1 : 0;
}

} // namespace

int Xe_DOMElemList::Save(Xe_WString& out, int encode, int pretty, WCHAR separator,
                         int depth) const {
    const int old = out.GetLength();
    std::u16string text;
    if (!WriteText(this, encode, pretty, separator, depth, kMaxText - (uint64_t)old, text))
        return 0;
    if (text.empty()) return 1;
    const int n = (int)text.size();
    WCHAR* buffer = out.GetSafeBuffer(old + n);
    if (!buffer) return 0;
    std::memcpy(buffer + old, text.data(), (size_t)n * sizeof(WCHAR));
    return 1;
}

int Xe_DOMElemList::Save(Xe_WString& out, int encode, int pretty, int depth) const {
    return Save(out, encode, pretty, u' ', depth);
}

int Xe_DOMElemList::Save(Xe_Buffer& out, unsigned int codePage, int, int, int) const {
    unsigned int cp = codePage ? codePage : XeGetLocaleCP();
    if (xe_activecodepage(cp) == 65001) {
        // UTF-8 goes straight into one buffer; the text's limit is kept in units.
        try {
            // Only a text that grows large is measured (see CheckSize), so the
            // common case walks the tree once.
            Utf8Out bytes;
            Writer writer(1, 1, u' ');
            writer.IntoUtf8(&bytes, kMaxText);
            writer.WriteList(this, 0);
            return AppendUtf8(writer, bytes, out);
        } catch (const Writer::TooLong&) {
            return 0;
        } catch (const std::exception&) {
            return 0;
        }
    }
    std::u16string text;
    if (!WriteText(this, 1, 1, u' ', 0, kMaxText, text)) return 0;
    return AppendText(text, out, codePage);
}

// ---------------------------------------------------------------- written without a tree

struct Xe_XmlOut::Impl {
    explicit Impl(unsigned int codePage)
        : cp(codePage ? codePage : XeGetLocaleCP()), utf8(xe_activecodepage(cp) == 65001),
          writer(1, 1, u' ') {
        if (utf8) {
            writer.IntoUtf8(&bytes, kMaxText);
            writer.Direct();
        } else {
            writer.Direct();
        }
    }
    // Runs one step; after a failure nothing more is written.
    template <class F> void Step(F&& f) {
        if (failed) return;
        try {
            f(writer);
        } catch (const Writer::TooLong&) {
            failed = true;
        } catch (const std::exception&) {
            failed = true;
        }
    }

    unsigned int cp;
    bool utf8;
    bool failed = false;
    Utf8Out bytes;
    Writer writer;
};

Xe_XmlOut::Xe_XmlOut(unsigned int codePage) : m(std::make_unique<Impl>(codePage)) {}

Xe_XmlOut::~Xe_XmlOut() = default;

void Xe_XmlOut::Start(const Xe_WString& tag, int depth) {
    m->Step([&](Writer& w) {
        w.LineBreak(depth);
        w.Put(u'<');
        w.Put(tag);
    });
}

void Xe_XmlOut::Attr(const WCHAR* name, const Xe_WString& value) {
    m->Step([&](Writer& w) {
        w.PutAttribute(name, (int)std::char_traits<char16_t>::length(name), value);
    });
}

void Xe_XmlOut::EndStart(bool empty) {
    m->Step([&](Writer& w) { w.Put(empty ? u"/>" : u">"); });
}

void Xe_XmlOut::Text(const Xe_WString& text) {
    m->Step([&](Writer& w) { w.PutEncoded(text); });
}

void Xe_XmlOut::End(const Xe_WString& tag, int depth, bool children) {
    m->Step([&](Writer& w) {
        if (children) w.LineBreak(depth);
        w.Put(u"</");
        w.Put(tag);
        w.Put(u'>');
    });
}

void Xe_XmlOut::List(const Xe_DOMElemList* list, int depth) {
    if (list) m->Step([&](Writer& w) { w.WriteList(list, depth); });
}

int Xe_XmlOut::Finish(Xe_Buffer& out) {
    if (m->failed) return 0;
    try {
        if (m->utf8) return AppendUtf8(m->writer, m->bytes, out);
        if (m->writer.Text().size() > kMaxText) return 0;
        return AppendText(m->writer.Text(), out, m->cp);
    } catch (const std::exception&) {
        return 0;
    }
}
