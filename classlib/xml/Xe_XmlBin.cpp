// The binary form of a document: a name table and node records, big-endian.
//
//   header   FF 21, version 3100 (0C 1C), u32 code page, u16 name count, names
//   name     u16 byte length, the bytes in the code page
//   list     u32 entry count, then the entries; an empty slot is the word FFFF alone
//   node     u16 kind, u16 tag index (FFFF: no tag), u32 text length, text,
//            u16 attribute count, per attribute u16 name index, u16 value length,
//            value; then the node's child list
//
// Readers are iterative so that nesting depth costs no stack; writers refuse what
// the form cannot hold (a name or value above 32767 bytes, more than 65535 names)
// rather than write a document that reads back differently. A buffer that ends
// inside the form, or a negative 16-bit length, is damaged: the readers give
// XE_XMLBIN_DAMAGED and the document is left empty.
#include <xeport/byteorder.h>

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_XmlBin.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

constexpr uint16_t kMagic = 0xFF21;
constexpr uint16_t kVersion = 3100;
constexpr uint16_t kNoName = 0xFFFF;
constexpr int kMaxShort = 32767;
constexpr int kMaxNames = 65535;

using NameView = std::u16string_view;

NameView ViewOf(const Xe_WString& s) {
    return NameView(s.IsEmpty() ? u"" : (const WCHAR*)s, (size_t)s.GetLength());
}

unsigned ResolveCodePage(unsigned codePage) {
    return codePage ? codePage : XeGetLocaleCP();
}

// Pre-order walk over a list and every nested list, without recursion.
template <class F> void WalkList(const Xe_DOMElemList* list, F&& visit) {
    struct Frame {
        const Xe_DOMElemList* list;
        int next;
    };
    std::vector<Frame> stack;
    if (list) stack.push_back({list, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.list->Count()) {
            stack.pop_back();
            continue;
        }
        const Xe_DOMElement* element = top.list->GetItem(top.next++);
        if (!element) continue;
        visit(*element);
        if (const Xe_DOMElemList* children = element->GetChildList())
            if (children->Count() > 0) stack.push_back({children, 0});
    }
}

// Adds the element's non-empty tag and attribute names to names (each once).
class NameCollector {
public:
    explicit NameCollector(Xe_WStrList& names) : m_names(names) {
        for (int i = 0; i < names.Count(); ++i) m_seen.insert(ViewOf(names[i]));
    }
    void operator()(const Xe_DOMElement& element) {
        Take(element.GetTag());
        if (const Xe_NamedStrList* attrs = element.GetAttrList())
            for (int i = 0; i < attrs->Count(); ++i) Take(attrs->Id(i));
    }

private:
    void Take(const Xe_WString& name) {
        if (name.IsEmpty()) return;
        // Views stay valid: the tree is not changed while the names are collected.
        if (m_seen.insert(ViewOf(name)).second) m_names.Add(name);
    }
    Xe_WStrList& m_names;
    std::unordered_set<NameView> m_seen;
};

class BinWriter {
public:
    BinWriter(const Xe_WStrList& names, unsigned codePage) : m_codePage(codePage) {
        for (int i = 0; i < names.Count(); ++i) {
            const Xe_WString& name = names[i];
            if (!name.IsEmpty()) m_index.emplace(ViewOf(name), i);
        }
    }

    void U16(uint16_t v) {
        BYTE b[2];
        xeport::StoreBig16(b, v);
        m_out.insert(m_out.end(), b, b + 2);
    }
    void U32(uint32_t v) {
        BYTE b[4];
        xeport::StoreBig32(b, v);
        m_out.insert(m_out.end(), b, b + 4);
    }
    void Bytes(const char* p, int n) {
        if (n > 0) m_out.insert(m_out.end(), (const BYTE*)p, (const BYTE*)p + n);
    }
    // A 16-bit length and the bytes; refused above 32767 bytes.
    void Short(const Xe_WString& text) {
        if (text.IsEmpty()) {
            U16(0);
            return;
        }
        const Xe_AString bytes(text, text.GetLength(), m_codePage);
        if (bytes.GetLength() > kMaxShort) m_ok = false;
        U16((uint16_t)bytes.GetLength());
        Bytes(bytes, bytes.GetLength());
    }
    void Long(const Xe_WString& text) {
        if (text.IsEmpty()) {
            U32(0);
            return;
        }
        const Xe_AString bytes(text, text.GetLength(), m_codePage);
        U32((uint32_t)bytes.GetLength());
        Bytes(bytes, bytes.GetLength());
    }
    uint16_t IndexOf(const Xe_WString& name) const {
        if (name.IsEmpty()) return kNoName;
        const auto it = m_index.find(ViewOf(name));
        return it == m_index.end() ? kNoName : (uint16_t)it->second;
    }

    // The node's own fields, without its child list.
    void NodeHead(const Xe_DOMElement& element) {
        U16((uint16_t)element.GetKind());
        U16(IndexOf(element.GetTag()));
        Long(element.GetText());
        const Xe_NamedStrList* attrs = element.GetAttrList();
        const int n = attrs ? attrs->Count() : 0;
        if (n > 0xFFFF) m_ok = false;
        U16((uint16_t)n);
        for (int i = 0; i < n; ++i) {
            U16(IndexOf(attrs->Id(i)));
            Short(attrs->Str(i));
        }
    }

    void Node(const Xe_DOMElement& element) {
        NodeHead(element);
        List(element.GetChildList());
    }

    // A list and every nested list, depth first, without recursion.
    void List(const Xe_DOMElemList* list) {
        struct Frame {
            const Xe_DOMElemList* list;
            int next;
        };
        std::vector<Frame> stack;
        const int count = list ? list->Count() : 0;
        U32((uint32_t)count);
        if (count > 0) stack.push_back({list, 0});
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next >= top.list->Count()) {
                stack.pop_back();
                continue;
            }
            const Xe_DOMElement* element = top.list->GetItem(top.next++);
            if (!element) {
                U16(kNoName);
                continue;
            }
            NodeHead(*element);
            const Xe_DOMElemList* children = element->GetChildList();
            const int n = children ? children->Count() : 0;
            U32((uint32_t)n);
            if (n > 0) stack.push_back({children, 0});
        }
    }

    bool Ok() const { return m_ok; }
    std::vector<BYTE>& Out() { return m_out; }

    // Appends what was written to out; the end position, or -1 (out unchanged) when
    // something could not be written.
    int AppendTo(Xe_Buffer& out) {
        if (!m_ok) return -1;
        if (!m_out.empty()) out.Append(m_out.data(), (LONG)m_out.size());
        return out.GetLength();
    }

private:
    unsigned m_codePage;
    std::unordered_map<NameView, int> m_index;
    std::vector<BYTE> m_out;
    bool m_ok = true;
};

class BinReader {
public:
    BinReader(const Xe_Buffer& in, const Xe_WStrList& names, unsigned codePage)
        : m_p(in.GetPtr(0)), m_size(in.IsEmpty() ? 0 : in.GetLength()), m_names(names),
          m_codePage(codePage) {}

    bool Has(int64_t n) const { return m_pos >= 0 && (int64_t)m_pos + n <= m_size; }
    bool U16(uint16_t& v) {
        if (!Has(2)) return false;
        v = xeport::LoadBig16(m_p + m_pos);
        m_pos += 2;
        return true;
    }
    bool U32(uint32_t& v) {
        if (!Has(4)) return false;
        v = xeport::LoadBig32(m_p + m_pos);
        m_pos += 4;
        return true;
    }
    bool Text(Xe_WString& out, int64_t n) {
        if (n < 0 || !Has(n)) return false;
        if (n > 0) out.Set((const char*)m_p + m_pos, (int)n, m_codePage);
        m_pos += (int)n;
        return true;
    }
    // A 16-bit length (negative ones are damage) and its text.
    bool Short(Xe_WString& out) {
        uint16_t n;
        return U16(n) && (int16_t)n >= 0 && Text(out, n);
    }
    const Xe_WString& Name(uint16_t index) const { return m_names[index]; }

    // The node's fields behind its kind word, without the child list.
    bool NodeBody(uint16_t kind, Xe_DOMElement& element) {
        uint16_t tag, attrs;
        uint32_t length;
        if (!U16(tag) || !U32(length)) return false;
        element.SetKind(kind);
        if (tag != kNoName) element.SetTag(Name(tag));
        Xe_WString text;
        if (!Text(text, length)) return false;
        element.SetText(text);
        if (!U16(attrs)) return false;
        for (int i = 0; i < attrs; ++i) {
            uint16_t name;
            Xe_WString value;
            if (!U16(name) || !Short(value)) return false;
            element.AddAttrItem(Xe_NamedStr(Name(name), value), 0);
        }
        return true;
    }

    // Reads a node list into list (emptied first) and every nested list.
    bool List(Xe_DOMElemList& list) {
        list.Clear();
        uint32_t count;
        return U32(count) && Entries(list, count);
    }

    // count entries into list and every nested list, depth first.
    bool Entries(Xe_DOMElemList& list, uint32_t count) {
        struct Frame {
            Xe_DOMElemList* list;
            uint32_t left;
        };
        std::vector<Frame> stack;
        if (!Fits(count)) return false;
        if (count > 0) stack.push_back({&list, count});
        while (!stack.empty()) {
            if (stack.back().left == 0) {
                stack.pop_back();
                continue;
            }
            --stack.back().left;
            Xe_DOMElemList* into = stack.back().list;
            uint16_t kind;
            if (!U16(kind)) return false;
            if (kind == kNoName) continue; // an empty slot
            Xe_DOMElement element;
            uint32_t n;
            if (!NodeBody(kind, element) || !U32(n)) return false;
            if (!Fits(n)) return false;
            const int index = into->Add(element);
            if (n == 0) continue;
            Xe_DOMElement* stored = index < 0 ? nullptr : into->GetSafeItem(index);
            Xe_DOMElemList* children = stored ? stored->AllocChildList() : nullptr;
            if (!children) return false;
            stack.push_back({children, n});
        }
        return true;
    }

    // Whether count entries can lie in what is left (each takes two bytes or more).
    bool Fits(uint32_t count) const { return (int64_t)count * 2 <= (int64_t)m_size - m_pos; }

    int Pos() const { return m_pos; }
    void Seek(int position) { m_pos = position; }
    void SetCodePage(unsigned codePage) { m_codePage = codePage; }

private:
    const BYTE* m_p;
    int m_size;
    int m_pos = 0;
    const Xe_WStrList& m_names;
    unsigned m_codePage;
};

} // namespace

// ---- names

int Xe_DOMElement::MakeBinHeader(Xe_WStrList& names) const {
    NameCollector collect(names);
    collect(*this);
    WalkList(GetChildList(), collect);
    return names.Count();
}

int Xe_DOMElemList::MakeBinHeader(Xe_WStrList& names) const {
    NameCollector collect(names);
    WalkList(this, collect);
    return names.Count();
}

// ---- writing

int Xe_DOMElement::SaveBin(Xe_Buffer& out, Xe_WStrList& names, unsigned int codePage) const {
    BinWriter writer(names, ResolveCodePage(codePage));
    writer.Node(*this);
    return writer.AppendTo(out);
}

int Xe_DOMElemList::SaveBin(Xe_Buffer& out, Xe_WStrList& names, unsigned int codePage) const {
    BinWriter writer(names, ResolveCodePage(codePage));
    writer.List(this);
    return writer.AppendTo(out);
}

int Xe_XmlDOM::SaveBin(Xe_Buffer& out, unsigned int codePage) const {
    out.Empty();
    const unsigned cp = ResolveCodePage(codePage);
    Xe_WStrList names(1);
    MakeBinHeader(names);
    const int n = names.Count();
    if (n > kMaxNames) return -1;

    BinWriter writer(names, cp);
    writer.U16(kMagic);
    writer.U16(kVersion);
    writer.U32(cp);
    writer.U16((uint16_t)n);
    for (int i = 0; i < n; ++i) writer.Short(names[i]);
    writer.List(this);
    if (!writer.Ok()) return -1;
    out.Set(writer.Out().data(), (LONG)writer.Out().size());
    return out.GetLength();
}

// ---- reading

int Xe_DOMElement::LoadBin(const Xe_Buffer& in, Xe_WStrList& names, int position,
                           unsigned int codePage) {
    Clear();
    BinReader reader(in, names, ResolveCodePage(codePage));
    reader.Seek(position);
    uint16_t kind;
    uint32_t n;
    bool ok = reader.U16(kind) && reader.NodeBody(kind, *this) && reader.U32(n) && reader.Fits(n);
    if (ok && n > 0) {
        Xe_DOMElemList* children = AllocChildList();
        ok = children && reader.Entries(*children, n);
    }
    if (!ok) {
        Clear();
        return XE_XMLBIN_DAMAGED;
    }
    return reader.Pos();
}

int Xe_DOMElemList::LoadBin(const Xe_Buffer& in, Xe_WStrList& names, int position,
                            unsigned int codePage) {
    BinReader reader(in, names, ResolveCodePage(codePage));
    reader.Seek(position);
    if (!reader.List(*this)) {
        Clear();
        return XE_XMLBIN_DAMAGED;
    }
    return reader.Pos();
}

int Xe_XmlDOM::IsBin(const Xe_Buffer& in) {
    return !in.IsEmpty() && in.GetLength() >= 3 && xeport::LoadBig16(in.GetPtr(0)) == kMagic ? 1 : 0;
}

int Xe_XmlDOM::LoadBin(const Xe_Buffer& in) {
    Clear();
    const LONG size = in.IsEmpty() ? 0 : in.GetLength();
    if (size < 2 || xeport::LoadBig16(in.GetPtr(0)) != kMagic) return XE_XMLBIN_NOT_BINARY;

    Xe_WStrList names;
    BinReader reader(in, names, 0);
    reader.Seek(4); // any version is read
    uint32_t codePage;
    uint16_t count;
    if (!reader.U32(codePage) || !reader.U16(count)) return XE_XMLBIN_DAMAGED;
    reader.SetCodePage(ResolveCodePage(codePage));
    for (int i = 0; i < count; ++i) {
        Xe_WString name;
        if (!reader.Short(name)) return XE_XMLBIN_DAMAGED;
        names.Add(name);
    }
    if (!reader.List(*this)) {
        Clear();
        return XE_XMLBIN_DAMAGED;
    }
    m_nCodePage = codePage;
    return reader.Pos();
}
