// A dataset linked to a node list of an XML document: linking, columns from the
// first node, cells read by name or by MapValue path, row counts and types, row
// changes that reach the document, regrouping of the node index, and the rows
// the stream writers write. The document is reached through the MSXML COM
// interfaces only; every failing call ends the member with its failure value.
#include "XeClassLib/Xe_Dataset.h"

#include <cmath>

#include <xeport/comptr.h>
#include <xeport/msxml.h>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_DateTime.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

// An index entry keeps its level in the top 8 bits and a node number or position in the low 24, so
// 0x02000005 is a level 2 subtotal whose group starts at position 5. Level 0 marks a detail row.
constexpr int kLowBits = 0xFFFFFF;

// The shift is done unsigned so that a set top bit cannot give a negative level.
int LevelOf(int entry) { return (int)((unsigned)entry >> 24); }

template <class T> using Com = xeport::ComPtr<T>;

// Owns one BSTR and frees it on destruction. Copying is disabled because two owners would free the
// same string twice.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const Xe_WString& s) : b_(SysAllocStringLen((const WCHAR*)s, (UINT)s.GetLength())) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(b_); }
    // The held string is freed before its address is handed out, because a COM out parameter
    // overwrites the pointer without releasing the old value.
    BSTR* Out() {
        SysFreeString(b_);
        b_ = nullptr;
        return &b_;
    }
    operator BSTR() const { return b_; }
    // A null BSTR is a valid empty string in COM and becomes an empty text here.
    Xe_WString Str() const { return Xe_WString(b_ ? b_ : u"", (int)SysStringLen(b_)); }

private:
    BSTR b_ = nullptr;
};

// The qualified name, prefix included. A failed call gives an empty text, the same as a node
// without a name.
Xe_WString NameOf(IXMLDOMNode* n) {
    Bstr b;
    if (FAILED(n->get_nodeName(b.Out()))) return Xe_WString();
    return b.Str();
}

// The name without its prefix, which is what namespace matching compares together with the URI.
Xe_WString BaseNameOf(IXMLDOMNode* n) {
    Bstr b;
    if (FAILED(n->get_baseName(b.Out()))) return Xe_WString();
    return b.Str();
}

Xe_WString UriOf(IXMLDOMNode* n) {
    Bstr b;
    if (FAILED(n->get_namespaceURI(b.Out()))) return Xe_WString();
    return b.Str();
}

Xe_WString TextOf(IXMLDOMNode* n) {
    Bstr b;
    if (FAILED(n->get_text(b.Out()))) return Xe_WString();
    return b.Str();
}

// VARIANT_TRUE (-1) means yes.
bool HasChildren(IXMLDOMNode* n) {
    VARIANT_BOOL has = VARIANT_FALSE;
    return SUCCEEDED(n->hasChildNodes(&has)) && has == VARIANT_TRUE;
}

// The children in order (null items skipped).
bool Children(IXMLDOMNode* n, IXMLDOMNodeList** out) {
    *out = nullptr;
    // A call can succeed and still hand back no list, so both are checked before a caller uses the
    // pointer.
    return SUCCEEDED(n->get_childNodes(out)) && *out;
}

// A failed length reads as 0, so the loops over a list simply do nothing.
LONG LengthOf(IXMLDOMNodeList* l) {
    LONG n = 0;
    return SUCCEEDED(l->get_length(&n)) ? n : 0;
}

LONG LengthOf(IXMLDOMNamedNodeMap* m) {
    LONG n = 0;
    return SUCCEEDED(m->get_length(&n)) ? n : 0;
}

// An attribute's value as text; false when there is no value.
bool ValueText(IXMLDOMNode* attr, Xe_WString& out) {
    VARIANT v;
    VariantInit(&v);
    if (FAILED(attr->get_nodeValue(&v))) return false;
    VARIANT s;
    VariantInit(&s);
    // The value arrives as a variant of whatever type the node has. One that cannot be turned into
    // text, such as a null value, makes the read fail; both variants are cleared on either path.
    const bool ok = SUCCEEDED(VariantChangeType(&s, &v, 0, VT_BSTR));
    if (ok) out = Xe_WString(s.bstrVal ? s.bstrVal : u"", (int)SysStringLen(s.bstrVal));
    VariantClear(&s);
    VariantClear(&v);
    return ok;
}

// The attribute of that exact name (getNamedItem).
bool NamedAttribute(IXMLDOMNode* n, const WCHAR* name, Xe_WString& out) {
    Com<IXMLDOMNamedNodeMap> attrs;
    // Compared with S_OK rather than tested for success, because MSXML answers S_FALSE for nodes
    // that carry no attributes and for names it does not find.
    if (n->get_attributes(attrs.Out()) != S_OK || !attrs) return false;
    Com<IXMLDOMNode> a;
    BSTR b = SysAllocString(name);
    const HRESULT hr = attrs->getNamedItem(b, a.Out());
    SysFreeString(b);
    return hr == S_OK && a && ValueText(a.get(), out);
}

// A node's text, or, when it is empty, its attribute "value", else "text".
Xe_WString TextOrValue(IXMLDOMNode* n) {
    Xe_WString t = TextOf(n);
    if (!t.IsEmpty()) return t;
    Xe_WString v;
    if (NamedAttribute(n, u"value", v)) return v;
    if (NamedAttribute(n, u"text", v)) return v;
    return t;
}

// A step "name[n]": the name trimmed and the index (-1 without brackets).
void SplitIndex(const Xe_WString& step, Xe_WString& name, int& index) {
    // "line[2]" gives the name "line" and index 2, counted from 0. Without a closing bracket the
    // rest of the step is taken as the index.
    index = -1;
    const int open = step.Find(u'[');
    if (open < 0) {
        name = step;
        return;
    }
    name = step.Left(open);
    name.Trim();
    const int close = step.Find(u']', open + 1);
    Xe_WString digits = close > open ? step.Mid(open + 1, close - open - 1) : step.Mid(open + 1);
    digits.Trim();
    index = digits.ToInteger();
    // A negative index is raised to 0, since -1 is kept for a step without brackets, which selects
    // differently.
    if (index < 0) index = 0;
}

// The cell value a MapValue read gives, by the column type.
void Convert(short columnType, const Xe_WString& text, Xe_Variant& out) {
    switch (columnType) {
    case XE_COL_INT: out.SetInteger(text); break;
    case XE_COL_DECIMAL: out.SetDouble(text); break;
    case XE_COL_CURRENCY: out.SetCurrency((const WCHAR*)text); break;
    case XE_COL_DATE: {
        Xe_Variant s(text);
        // Text that cannot be converted to a date is kept as text instead of being lost.
        if (out.ChangeType(XE_VAR_DATE, &s) != 0) out = text;
        break;
    }
    case XE_COL_BLOB: out.SetBinary(text.DecodeBase64(65001)); break;
    default: out = text;
    }
}

// Second-layout length: a u16 below 0x8000, else a u32 with the top bit set.
void AppendLength(Xe_Buffer& out, unsigned length) {
    // High byte first: 300 is written as 01 2C, while 40000 is too large for the short form and
    // becomes 80 00 9C 40. The top bit of the first byte tells a reader which form follows.
    if (length < 0x8000) {
        const BYTE b[2] = {(BYTE)(length >> 8), (BYTE)length};
        out.Append(b, 2);
    } else {
        const unsigned v = length | 0x80000000u;
        const BYTE b[4] = {(BYTE)(v >> 24), (BYTE)(v >> 16), (BYTE)(v >> 8), (BYTE)v};
        out.Append(b, 4);
    }
}

// Written high byte first; only the low 16 bits of the value are kept.
void AppendU16(Xe_Buffer& out, unsigned v) {
    const BYTE b[2] = {(BYTE)(v >> 8), (BYTE)v};
    out.Append(b, 2);
}

} // namespace

// ---------------------------------------------------------------- linking

LONG Xe_Dataset::SetXMLDomNodList(IDispatch* nodeList) {
    if (!nodeList) return 0;
    // The new interface is obtained before the old link is released, so a failed query leaves the
    // dataset linked as it was. The reference the query returns is kept in m_pNodeList.
    IXMLDOMNodeList* list = nullptr;
    const HRESULT hr = nodeList->QueryInterface(IID_IXMLDOMNodeList, reinterpret_cast<void**>(&list));
    if (FAILED(hr) || !list) return FAILED(hr) ? hr : E_NOINTERFACE;
    ReleaseXMLDomNodeList();
    m_pNodeList = list;
    SetXMLDSFlag(1);
    int made = 0;
    // Columns are derived from the first node only when the dataset has none; columns defined
    // beforehand, with their MapValue paths, are kept.
    if (GetNormalCount() == 0) {
        MakeColumns();
        made = 1;
    }
    // With m_nEditable at 1 the nodes are copied into ordinary records. Otherwise the rows stay
    // nodes, and their cells are read from the document at each access.
    if (m_nEditable == 1) {
        const Xe_ColInfo* first = m_colList.GetItem(0);
        // A set m_nReserved marks a column made from a node name, so the rows are then filled by
        // name; otherwise they are filled by MapValue path.
        MakeRecords(made || (first && first->m_nReserved != 0));
    } else {
        MakeDomNodeList();
    }
    return 0;
}

// Drops only the list reference; the node rows and the node index have to be cleared separately
// where that is wanted.
void Xe_Dataset::ReleaseXMLDomNodeList() {
    if (m_pNodeList) m_pNodeList->Release();
    m_pNodeList = nullptr;
}

// Without this a copy of a live-linked dataset (a dataset list's item, a
// transaction's input) would be linked to nothing and lose every row.
void Xe_Dataset::CopyLinkFrom(const Xe_Dataset* source) {
    if (!source || source == this) return;
    ReleaseXMLDomNodeList();
    m_domNodes.Clear();
    m_nodeIndex.Clear();
    // A source that is not live-linked leaves this dataset with no link and no node rows, as the
    // old ones are already cleared.
    if (!source->IsLinkedLive()) return;
    m_pNodeList = source->m_pNodeList;
    if (m_pNodeList) m_pNodeList->AddRef();
    m_domNodes.Assign(source->m_domNodes);
    // The index, its active flag and the group keys are taken over together: entries are node
    // numbers and positions that mean something only with the same node rows and keys.
    m_nodeIndex = source->m_nodeIndex;
    m_bRowIndex = source->m_bRowIndex;
    m_nsList = source->m_nsList;
    m_groupKeys = source->m_groupKeys;
}

// Reads "xmlns:a=u1;b=u2" as prefix a for u1 and prefix b for u2. Anything before a colon on the
// left side is dropped. Entries are added to the present list, which is not cleared here.
void Xe_Dataset::MakeNameSpaceList(const Xe_WString& text) {
    Xe_WString rest = text;
    while (!rest.IsEmpty()) {
        const int semi = rest.Find(u';');
        Xe_WString part = semi < 0 ? rest : rest.Left(semi);
        rest = semi < 0 ? Xe_WString() : rest.Mid(semi + 1);
        const int eq = part.Find(u'=');
        if (eq < 0 || part.Find(u'=', eq + 1) >= 0) continue; // exactly two parts
        Xe_WString first = part.Left(eq), uri = part.Mid(eq + 1);
        const int colon = first.Find(u':');
        Xe_WString prefix = colon >= 0 ? first.Mid(colon + 1) : first;
        m_nsList.AddStr(prefix, uri, 1);
    }
}

// Rebuilds the columns from the first node: its attributes first, then its child nodes. Records,
// constants and the row index are cleared beforehand because they refer to the old columns. The
// result is the number of child nodes, text nodes included, and not the number of columns; a first
// node without children gives -1 even though its attributes have become columns.
int Xe_Dataset::MakeColumns() {
    if (!m_pNodeList) return -1;
    m_orgList.Clear();
    m_recList.Clear();
    RowIdx().Clear();
    m_bRowIndex = 0;
    m_constList.Clear();
    m_colList.Clear();
    Com<IXMLDOMNode> first;
    if (FAILED(m_pNodeList->get_item(0, first.Out())) || !first) return -1;
    Com<IXMLDOMNamedNodeMap> attrs;
    if (first->get_attributes(attrs.Out()) == S_OK && attrs) {
        const LONG n = LengthOf(attrs.get());
        for (LONG i = 0; i < n; ++i) {
            Com<IXMLDOMNode> a;
            if (attrs->get_item(i, a.Out()) != S_OK || !a) continue;
            const Xe_WString name = NameOf(a.get());
            AddColumn(name, XE_COL_STRING, 0, 0);
            // The mark makes GetColumnByNoMapValue read this column by its name; without it that
            // method gives nothing.
            if (Xe_ColInfo* c = GetSafeColInfo(GetColIndex(name))) c->m_nReserved = 1;
        }
    }
    if (!HasChildren(first.get())) return -1;
    Com<IXMLDOMNodeList> kids;
    if (!Children(first.get(), kids.Out())) return -1;
    const LONG n = LengthOf(kids.get());
    for (LONG i = 0; i < n; ++i) {
        Com<IXMLDOMNode> k;
        if (kids->get_item(i, k.Out()) != S_OK || !k) continue;
        const Xe_WString name = NameOf(k.get());
        // Text between the child elements, such as line breaks kept by the parser, is no column.
        if (name.CompareNoCase(u"#text") == 0) continue;
        AddColumn(name, XE_COL_STRING, 256, 0);
        if (Xe_ColInfo* c = GetSafeColInfo(GetColIndex(name))) c->m_nReserved = 1;
    }
    return (int)n;
}

void Xe_Dataset::MakeDomNodeList() {
    m_domNodes.Clear();
    // The node index is rebuilt with the rows it indexes.
    m_nodeIndex.Clear();
    if (!m_pNodeList) return;
    const LONG n = LengthOf(m_pNodeList);
    for (LONG i = 0; i < n; ++i) {
        Com<IXMLDOMNode> node;
        if (m_pNodeList->get_item(i, node.Out()) != S_OK || !node) continue;
        const int index = m_domNodes.Add(new Xe_DomNode(node.get()));
        // With the row index active each row also needs an entry, and the entries start in
        // document order without subtotals.
        if (m_bRowIndex) m_nodeIndex.Add(index);
    }
}

// Only a value of exactly 1 selects filling by name.
int Xe_Dataset::MakeRecords(int byName) {
    if (!m_pNodeList) return -1;
    return byName == 1 ? MakeRowByNoMapValue() : MakeRowByMapValue();
}

int Xe_Dataset::MakeRowByNoMapValue() {
    const LONG n = LengthOf(m_pNodeList);
    int rows = 0;
    for (LONG i = 0; i < n; ++i) {
        Com<IXMLDOMNode> node;
        if (m_pNodeList->get_item(i, node.Out()) != S_OK || !node) continue;
        int row = -1;
        // The row is appended at the first attribute or named child, so a node with neither gives
        // no row. A name without a column still makes the row but stores nothing, and a repeated
        // name overwrites the earlier cell.
        auto put = [&](const Xe_WString& name, const Xe_WString& text) {
            if (row < 0) {
                row = AppendRow(0);
                ++rows;
            }
            const int c = GetColIndex(name);
            if (c >= 0 && row >= 0) {
                const Xe_Variant v(text);
                SetColumn(row, c, &v);
            }
        };
        Com<IXMLDOMNamedNodeMap> attrs;
        if (node->get_attributes(attrs.Out()) == S_OK && attrs) {
            const LONG na = LengthOf(attrs.get());
            for (LONG k = 0; k < na; ++k) {
                Com<IXMLDOMNode> a;
                Xe_WString text;
                if (attrs->get_item(k, a.Out()) != S_OK || !a) continue;
                ValueText(a.get(), text);
                put(NameOf(a.get()), text);
            }
        }
        Com<IXMLDOMNodeList> kids;
        if (HasChildren(node.get()) && Children(node.get(), kids.Out())) {
            const LONG nk = LengthOf(kids.get());
            for (LONG k = 0; k < nk; ++k) {
                Com<IXMLDOMNode> c;
                if (kids->get_item(k, c.Out()) != S_OK || !c) continue;
                const Xe_WString name = NameOf(c.get());
                if (name.CompareNoCase(u"#text") == 0) continue;
                put(name, TextOrValue(c.get()));
            }
        }
    }
    return rows;
}

int Xe_Dataset::MakeRowByMapValue() {
    const LONG n = LengthOf(m_pNodeList);
    int rows = 0;
    for (LONG i = 0; i < n; ++i) {
        Com<IXMLDOMNode> node;
        if (m_pNodeList->get_item(i, node.Out()) != S_OK || !node) continue;
        if (!HasChildren(node.get())) continue;
        int row = -1;
        for (int c = 0; c < m_colList.Count(); ++c) {
            const Xe_ColInfo* info = m_colList.GetItem(c);
            if (!info || info->m_strMapValue.IsEmpty()) continue;
            Xe_Variant v;
            // A path that cannot be read is skipped, so a node for which every path fails gives no
            // row. A successful read that found nothing still appends the row and leaves the cell
            // null.
            if (GetColumnByMapValue(node.get(), c, v) != 0) continue;
            if (row < 0) {
                row = AppendRow(0);
                ++rows;
            }
            if (row >= 0 && v.vt != XE_VAR_NULL) SetColumn(row, c, &v);
        }
    }
    return rows;
}

// ---------------------------------------------------------------- names and paths

LONG Xe_Dataset::GetAttributeNamedItem(IDispatch* node, const Xe_WString& name, Xe_Variant& out) const {
    if (!node) return -1;
    Com<IXMLDOMNode> n;
    if (FAILED(node->QueryInterface(IID_IXMLDOMNode, n.OutVoid())) || !n) return -1;
    Com<IXMLDOMNamedNodeMap> attrs;
    if (n->get_attributes(attrs.Out()) != S_OK || !attrs) return -1;
    Xe_WString local = name, uri;
    bool withNs = false;
    const int colon = name.Find(u':');
    // With a namespace list the prefix is looked up there and the URIs are compared, so the
    // document may use another prefix for the same namespace. Without one only the base name
    // counts, and "id" also finds "x:id".
    if (m_nsList.Count() > 0 && colon >= 0) {
        withNs = true;
        uri = m_nsList.Str((const WCHAR*)name.Left(colon));
        local = name.Mid(colon + 1);
    }
    const LONG count = LengthOf(attrs.get());
    for (LONG i = 0; i < count; ++i) {
        Com<IXMLDOMNode> a;
        if (attrs->get_item(i, a.Out()) != S_OK || !a) continue;
        if (xe_strcmp2W(BaseNameOf(a.get()), local) != 0) continue;
        if (withNs && xe_strcmp2W(UriOf(a.get()), uri) != 0) continue;
        Xe_WString text;
        // An attribute whose value cannot be read does not end the search; the first readable
        // match does.
        if (!ValueText(a.get(), text)) continue;
        out = text;
        return 0;
    }
    return -1;
}

namespace {

// How a step name is matched against nodes: by qualified name, or, with a
// namespace list and a prefixed name, by local name and namespace URI.
struct StepMatch {
    Xe_WString name;
    Xe_WString local;
    Xe_WString uri;
    bool withNs = false;
    bool Matches(IXMLDOMNode* n) const {
        if (!withNs) return xe_strcmp2W(NameOf(n), name) == 0;
        return xe_strcmp2W(BaseNameOf(n), local) == 0 && xe_strcmp2W(UriOf(n), uri) == 0;
    }
};

// With a namespace list, "p:item" is matched as local name "item" plus the URI listed for "p".
// With an empty list, or a name without a colon, the whole qualified name is compared.
StepMatch MakeMatch(const Xe_WString& name, const Xe_NamedStrList& ns) {
    StepMatch m;
    m.name = name;
    const int colon = name.Find(u':');
    if (ns.Count() > 0 && colon >= 0) {
        m.withNs = true;
        m.uri = ns.Str((const WCHAR*)name.Left(colon));
        m.local = name.Mid(colon + 1);
    }
    return m;
}

// The index-th child that matches (every match in turn without an index: the last
// wins); null when none.
IXMLDOMNode* SelectChild(IXMLDOMNode* node, const StepMatch& m, int index) {
    Com<IXMLDOMNodeList> kids;
    if (!Children(node, kids.Out())) return nullptr;
    Com<IXMLDOMNode> chosen;
    int seen = 0;
    const LONG n = LengthOf(kids.get());
    for (LONG i = 0; i < n; ++i) {
        IXMLDOMNode* k = nullptr;
        if (kids->get_item(i, &k) != S_OK || !k) continue;
        Com<IXMLDOMNode> hold(k);
        if (!m.Matches(k)) continue;
        // The index counts matching children only: for children a, b, a the step "a[1]" picks the
        // third child. Without an index each match replaces the one before.
        if (index < 0 || seen == index) *chosen.Out() = hold.Detach();
        if (index >= 0 && seen == index) break;
        ++seen;
    }
    // The caller receives a reference it must release.
    return chosen.Detach();
}

} // namespace

// Moves one path step, which may go down to a child as well as up to the parent. The caller's
// reference is exchanged: the old node is released only once the new one is held, and when nothing
// fits the node stays where it is.
void Xe_Dataset::GetParentNode(IXMLDOMNode*& node, const Xe_WString& step) const {
    if (!node) return;
    Xe_WString name;
    int index;
    SplitIndex(step, name, index);
    if (name.CompareNoCase(u"<parent>") == 0) {
        IXMLDOMNode* p = nullptr;
        if (node->get_parentNode(&p) == S_OK && p) {
            node->Release();
            node = p;
        }
        return;
    }
    if (name.CompareNoCase(u"<this>") == 0) return;
    const StepMatch m = MakeMatch(name, m_nsList);
    // A step naming the current node stays there, so a path may begin with the row element's own
    // name. An index in the step plays no part in that case.
    if (m.Matches(node)) return;
    if (IXMLDOMNode* c = SelectChild(node, m, index)) {
        node->Release();
        node = c;
    }
}

// Reads the last step of a path from the node itself or from its matching children. A result of 0
// with the output untouched means that no child matched, which GetColumnByMapValue takes as a null
// cell and not as an error.
LONG Xe_Dataset::GetNodeValue(IDispatch* node, const Xe_WString& step, const Xe_WString& attribute,
                              Xe_Variant& out) const {
    if (!node) return -1;
    Com<IXMLDOMNode> n;
    if (FAILED(node->QueryInterface(IID_IXMLDOMNode, n.OutVoid())) || !n) return -1;
    Xe_WString name;
    int index;
    SplitIndex(step, name, index);
    const StepMatch m = MakeMatch(name, m_nsList);
    if (m.Matches(n.get()) || name.CompareNoCase(u"<this>") == 0) {
        // On the node itself a missing attribute is a failure. On a child, further down, it falls
        // back to the child's text.
        if (!attribute.IsEmpty()) return GetAttributeNamedItem(n.get(), attribute, out);
        out = TextOrValue(n.get());
        return 0;
    }
    Com<IXMLDOMNodeList> kids;
    if (!Children(n.get(), kids.Out())) return 0;
    int seen = 0;
    const LONG count = LengthOf(kids.get());
    for (LONG i = 0; i < count; ++i) {
        Com<IXMLDOMNode> k;
        if (kids->get_item(i, k.Out()) != S_OK || !k || !m.Matches(k.get())) continue;
        // With no index every match is read in turn and the last one remains.
        const bool selected = index < 0 || seen == index;
        ++seen;
        if (!selected) continue;
        if (attribute.IsEmpty() || GetAttributeNamedItem(k.get(), attribute, out) != 0)
            out = TextOrValue(k.get());
        if (index >= 0) break;
    }
    return 0;
}

int Xe_Dataset::GetColumnByMapValue(IXMLDOMNode* node, int column, Xe_Variant& out) const {
    const Xe_ColInfo* info = m_colList.GetItem(column);
    if (!node || !info || !HasChildren(node)) return -1;
    // Steps at ".", each "name[@attribute]"; the last "@" seen names the attribute.
    Xe_WString path = info->m_strMapValue, attribute;
    Xe_WString steps[64];
    int count = 0;
    // "order.line[1]@qty" gives the steps "order" and "line[1]" and the attribute "qty". At most
    // 64 steps are taken; whatever follows them is ignored.
    while (count < 64) {
        const int dot = path.Find(u'.');
        Xe_WString s = dot < 0 ? path : path.Left(dot);
        const int at = s.Find(u'@');
        if (at >= 0) {
            attribute = s.Mid(at + 1);
            s = s.Left(at);
        }
        steps[count++] = s;
        if (dot < 0) break;
        path = path.Mid(dot + 1);
    }
    IXMLDOMNode* cur = node;
    // GetParentNode releases the node it leaves, so the walk needs a reference of its own; without
    // it the caller's node would be released.
    cur->AddRef();
    // All steps but the last only move. The last is left to GetNodeValue, which reads the value
    // there.
    for (int i = 0; i + 1 < count; ++i) GetParentNode(cur, steps[i]);
    Xe_Variant value;
    const LONG r = GetNodeValue(cur, steps[count - 1], attribute, value);
    cur->Release();
    if (r != 0) return -1;
    // Without a value the output keeps what it held, so callers pass a null variant to get a null
    // cell.
    if (value.vt != XE_VAR_NULL) Convert(info->GetType(), value.ToString(), out);
    return 0;
}

void Xe_Dataset::GetColumnByNoMapValue(IXMLDOMNode* node, int column, Xe_Variant& out) const {
    const Xe_ColInfo* info = m_colList.GetItem(column);
    if (!node || !info || info->m_nReserved == 0) return;
    Xe_WString text;
    // An attribute goes before a child element of the same name. The attribute name has to match
    // exactly, while child names are compared without regard to case.
    if (NamedAttribute(node, info->GetId(), text)) {
        out = text;
        return;
    }
    Com<IXMLDOMNodeList> kids;
    if (!HasChildren(node) || !Children(node, kids.Out())) return;
    const LONG n = LengthOf(kids.get());
    for (LONG i = 0; i < n; ++i) {
        Com<IXMLDOMNode> k;
        if (kids->get_item(i, k.Out()) != S_OK || !k) continue;
        if (NameOf(k.get()).CompareNoCase(info->GetId()) != 0) continue;
        out = TextOrValue(k.get());
        return;
    }
}

// ---------------------------------------------------------------- reading

void Xe_Dataset::ReadNodeCell(int node, int column, Xe_Variant& out) const {
    // The output is left as it was when the node, the link or the column is missing, so a caller's
    // fresh variant stays null.
    const Xe_DomNode* d = m_domNodes.GetItem(node);
    if (!d || !d->m_pNode || !m_pNodeList) return;
    const Xe_ColInfo* info = m_colList.GetItem(column);
    if (!info) return;
    if (!info->m_strMapValue.IsEmpty())
        GetColumnByMapValue(d->m_pNode, column, out);
    else
        GetColumnByNoMapValue(d->m_pNode, column, out);
}

// The row is a position in the view: with the index active it is translated to a node or a
// subtotal, otherwise it is the node number itself. Columns past the column list are constants, so
// with 5 columns, column 6 is constant 1.
void Xe_Dataset::GetColumnByLink(int row, int column, Xe_Variant& out) const {
    if (!m_pNodeList || column < 0) return;
    const int n = m_colList.Count();
    if (row < 0 || column >= n) {
        if (const Xe_Variant* v = ConstCell(column - n)) out = *v;
        return;
    }
    if (!m_bRowIndex) {
        ReadNodeCell(row, column, out);
        return;
    }
    if (row >= m_nodeIndex.Count()) return;
    const int e = m_nodeIndex.Items(row);
    if (LevelOf(e) > 0)
        ReadSubtotalCell(row, e, column, out);
    else
        ReadNodeCell(e & kLowBits, column, out);
}

// Takes a node number and passes by the index, so it never meets a subtotal.
void Xe_Dataset::GetColumnNFByLink(int node, int column, Xe_Variant& out) const {
    if (!m_pNodeList || column < 0) return;
    const int n = m_colList.Count();
    if (node < 0 || column >= n) {
        if (const Xe_Variant* v = ConstCell(column - n)) out = *v;
        return;
    }
    ReadNodeCell(node, column, out);
}

// A subtotal entry of level L at position s holds the first position v of its
// group, which runs from v to s - 1 (subtotals of linked rows follow their group).
void Xe_Dataset::ReadSubtotalCell(int position, int entry, int column, Xe_Variant& out) const {
    const int level = LevelOf(entry);
    const int first = entry & kLowBits;
    // Subtotals of finer levels lie inside the range too and are not counted as rows.
    int details = 0;
    for (int p = first; p < position; ++p)
        if (LevelOf(m_nodeIndex.Items(p)) == 0) ++details;
    // A group starts at a detail entry, so the entry at the first position gives the node whose
    // cells stand for the group.
    const int named = first < m_nodeIndex.Count() ? (m_nodeIndex.Items(first) & kLowBits) : -1;
    auto namedCell = [&] { ReadNodeCell(named, column, out); };
    int keyLevel = 0;
    for (int i = 0; i < m_groupKeys.Count(); ++i) {
        const int k = m_groupKeys.Items(i);
        if ((k & kLowBits) == column) {
            keyLevel = LevelOf(k);
            break;
        }
    }
    const Xe_ColInfo* info = m_colList.GetItem(column);
    if (!info) return;
    // A change in a key of this level or a coarser one closes the group, so its first row is read
    // for that column.
    if (keyLevel >= level) {
        namedCell();
        return;
    }
    if (keyLevel > 0) {
        // A finer key: only when the group has one row or one value.
        bool single = details == 1;
        if (!single) {
            single = true;
            Xe_Variant firstValue;
            bool have = false;
            for (int p = first; p < position && single; ++p) {
                const int e = m_nodeIndex.Items(p);
                // The finer key is compared once per subgroup, through that subgroup's subtotal
                // entries and not through every row.
                if (LevelOf(e) != keyLevel) continue;
                Xe_Variant v;
                // Two lookups are needed: the subtotal's low bits are the position of its first
                // row, and the entry at that position holds the node number.
                ReadNodeCell(m_nodeIndex.Items(e & kLowBits) & kLowBits, column, v);
                if (!have) {
                    firstValue = v;
                    have = true;
                } else if (v.Compare(firstValue) != 0) {
                    single = false;
                }
            }
        }
        if (single) namedCell();
        return;
    }
    // Summaries over the group's detail rows.
    auto each = [&](auto&& visit) {
        for (int p = first; p < position; ++p) {
            const int e = m_nodeIndex.Items(p);
            if (LevelOf(e) > 0) continue;
            Xe_Variant v;
            ReadNodeCell(e & kLowBits, column, v);
            visit(v);
        }
    };
    auto sum = [&](Xe_Variant& acc) {
        bool integral = info->GetType() == XE_COL_INT;
        LONG isum = 0;
        double dsum = 0;
        each([&](const Xe_Variant& v) {
            // Added as unsigned values, so a sum beyond the 32-bit range wraps round instead of
            // being an undefined signed overflow.
            if (integral)
                isum = (LONG)((uint32_t)isum + (uint32_t)v.ToInteger());
            else
                dsum += v.ToDouble();
        });
        if (integral)
            acc = isum;
        else
            acc = dsum;
    };
    switch (info->GetSummKind()) {
    case XE_SUMM_COUNT: out = (LONG)details; return;
    case XE_SUMM_SUM: sum(out); return;
    case XE_SUMM_MAX:
    case XE_SUMM_MIN: {
        const bool max = info->GetSummKind() == XE_SUMM_MAX;
        bool have = false;
        Xe_Variant best;
        each([&](const Xe_Variant& v) {
            if (v.vt == XE_VAR_NULL) return;
            // Numeric columns are compared as numbers, since cells read by name are text and "9"
            // would otherwise come after "10". The result of an integer column is therefore a
            // decimal value.
            Xe_Variant c(v);
            if (info->GetType() == XE_COL_INT || info->GetType() == XE_COL_DECIMAL ||
                info->GetType() == XE_COL_CURRENCY)
                c = v.ToDouble();
            if (!have || (max ? c.Compare(best) > 0 : c.Compare(best) < 0)) {
                best = c;
                have = true;
            }
        });
        // A group holding only null cells leaves the output as it was.
        if (have) out = best;
        return;
    }
    case XE_SUMM_AVG: {
        double total = 0;
        each([&](const Xe_Variant& v) { total += v.ToDouble(); });
        // The divisor is the number of detail rows, rows with a null cell included; a group
        // without rows gives 0.
        out = details ? total / details : 0.0;
        return;
    }
    case XE_SUMM_TEXT: out = info->m_strSumText; return;
    default:
        // With no summary kind handled above, a group of one row shows that row's cell, larger
        // groups are summed in numeric columns, and other columns show their fixed text.
        if (details == 1) {
            namedCell();
        } else if (info->GetType() == XE_COL_INT || info->GetType() == XE_COL_DECIMAL ||
                   info->GetType() == XE_COL_CURRENCY) {
            sum(out);
        } else {
            out = info->m_strSumText;
        }
    }
}

// The count for the view, subtotals included when the index is active; GetRowCountNFByLink counts
// the nodes alone.
int Xe_Dataset::GetRowCountByLink() const {
    return m_bRowIndex ? m_nodeIndex.Count() : m_domNodes.Count();
}

int Xe_Dataset::GetRowCountNFByLink() const { return m_domNodes.Count(); }

int Xe_Dataset::GetRowTypeByLink(int position) const {
    int node = position;
    if (m_bRowIndex) {
        if (position < 0 || position >= m_nodeIndex.Count()) return 0;
        const int e = m_nodeIndex.Items(position);
        // A subtotal has no node of its own, so its type comes from the entry's level.
        if (LevelOf(e) > 0) return XE_ROW_SUBSUM;
        node = e & kLowBits;
    }
    const Xe_DomNode* d = m_domNodes.GetItem(node);
    return d ? d->GetType() : 0;
}

int Xe_Dataset::GetRowTypeNFByLink(int node) const {
    const Xe_DomNode* d = m_domNodes.GetItem(node);
    return d ? d->GetType() : 0;
}

int Xe_Dataset::GetRowIdxByLink(int n) const { return m_domNodes.GetRowIdx(n); }

// The result is the place among the first node's children, text nodes counted, and not a number in
// the column list. It is the kind of number SetColumnByLink expects for its child.
int Xe_Dataset::GetColIndexByLink(const WCHAR* name) const {
    const Xe_DomNode* first = m_domNodes.GetItem(0);
    if (!first || !first->m_pNode || !name) return -1;
    Com<IXMLDOMNodeList> kids;
    if (!Children(first->m_pNode, kids.Out())) return -1;
    // Names are compared as the locale code page would show them.
    const Xe_AString wanted = Xe_Variant(Xe_WString(name)).ToAString(0);
    const LONG n = LengthOf(kids.get());
    for (LONG i = 0; i < n; ++i) {
        Com<IXMLDOMNode> k;
        if (kids->get_item(i, k.Out()) != S_OK || !k) continue;
        const Xe_AString have = Xe_Variant(NameOf(k.get())).ToAString(0);
        if (Xe_WString((const char*)have, -1, 0).CompareNoCase(Xe_WString((const char*)wanted, -1, 0)) == 0)
            return (int)i;
    }
    return -1;
}

// ---------------------------------------------------------------- changing rows

int Xe_Dataset::SetColumnByLink(int node, int child, const Xe_Variant* value) {
    const Xe_DomNode* d = m_domNodes.GetItem(node);
    if (!d || !d->m_pNode) return 0;
    if (!HasChildren(d->m_pNode)) return 1;
    Com<IXMLDOMNodeList> kids;
    if (!Children(d->m_pNode, kids.Out())) return 0;
    Com<IXMLDOMNode> k;
    if (kids->get_item(child, k.Out()) != S_OK || !k) return 0;
    // A null pointer writes an empty text. Setting the text replaces the whole content of the
    // child element.
    Bstr text(value ? value->ToString() : Xe_WString());
    return SUCCEEDED(k->put_text(text)) ? 1 : 0;
}

// Takes a node number and removes the node from the document only; the node rows and the index are
// not changed here.
LONG Xe_Dataset::DeleteRowByLink(int position) {
    if (!m_pNodeList) return -1;
    const Xe_DomNode* d = m_domNodes.GetItem(position);
    if (!d || !d->m_pNode) return -1;
    Com<IXMLDOMNode> parent;
    if (d->m_pNode->get_parentNode(parent.Out()) != S_OK || !parent) return -1;
    if (!HasChildren(parent.get())) return -1;
    Com<IXMLDOMNode> removed;
    return SUCCEEDED(parent->removeChild(d->m_pNode, removed.Out())) ? 0 : -1;
}

// Builds an empty element of the model's shape: the same name and namespace and one empty element
// for each child element, with no attributes, texts or deeper levels. It is not yet in the
// document, and the caller owns the returned reference.
IXMLDOMNode* Xe_Dataset::NewRowElement(IXMLDOMNode* model) const {
    Com<IXMLDOMDocument> doc;
    if (model->get_ownerDocument(doc.Out()) != S_OK || !doc) return nullptr;
    auto make = [&](IXMLDOMNode* like, IXMLDOMNode** out) {
        VARIANT type;
        VariantInit(&type);
        type.vt = VT_I4;
        type.lVal = NODE_ELEMENT;
        // The base name and URI are passed, so the new element belongs to the model's namespace
        // but does not take over its prefix.
        Bstr name(BaseNameOf(like)), uri(UriOf(like));
        return SUCCEEDED(doc->createNode(type, name, uri, out)) && *out;
    };
    Com<IXMLDOMNode> row;
    if (!make(model, row.Out())) return nullptr;
    Com<IXMLDOMNodeList> kids;
    if (HasChildren(model) && Children(model, kids.Out())) {
        const LONG n = LengthOf(kids.get());
        for (LONG i = 0; i < n; ++i) {
            Com<IXMLDOMNode> k, e, added;
            if (kids->get_item(i, k.Out()) != S_OK || !k) continue;
            DOMNodeType t = NODE_INVALID;
            k->get_nodeType(&t);
            if (t != NODE_ELEMENT) continue;
            // One failing child abandons the whole row, so that no incomplete element reaches the
            // document.
            if (!make(k.get(), e.Out()) || FAILED(row->appendChild(e.get(), added.Out()))) return nullptr;
        }
    }
    return row.Detach();
}

// The new element goes into the document beside the rows it joins (before the node
// at the position, after the last node), and a node row for it into the rows, so
// the position or count handed back names a row that exists.
int Xe_Dataset::InsertRowByLink(int position, int) {
    if (!m_pNodeList || position < 0) return -1;
    int node = position;
    if (m_bRowIndex) {
        if (position >= m_nodeIndex.Count()) return -1;
        const int e = m_nodeIndex.Items(position);
        // A subtotal position names no node to insert before, so it is refused.
        if (LevelOf(e) > 0) return -1;
        node = e & kLowBits;
    }
    const Xe_DomNode* d = m_domNodes.GetItem(node);
    if (!d || !d->m_pNode) return -1;
    Com<IXMLDOMNode> parent;
    if (d->m_pNode->get_parentNode(parent.Out()) != S_OK || !parent) return -1;
    Com<IXMLDOMNode> row(NewRowElement(d->m_pNode));
    if (!row) return -1;
    VARIANT before;
    VariantInit(&before);
    before.vt = VT_DISPATCH;
    // The variant only borrows the pointer, without a reference added, and for that reason is
    // never cleared: clearing it would release a node it does not own.
    before.pdispVal = d->m_pNode;
    Com<IXMLDOMNode> added;
    if (FAILED(parent->insertBefore(row.get(), before, added.Out()))) return -1;
    m_domNodes.Insert(node, new Xe_DomNode(row.get()));
    if (m_bRowIndex) {
        // Detail entries that name this node or a later one move up by one before the new entry
        // goes in. Inserting at position 1 turns 0, 1, 2 into 0, 2, 3 and then into 0, 1, 2, 3.
        for (int i = 0; i < m_nodeIndex.Count(); ++i) {
            const int e = m_nodeIndex.Items(i);
            if (LevelOf(e) == 0 && (e & kLowBits) >= node) m_nodeIndex.Set(i, e + 1);
        }
        m_nodeIndex.Insert(position, node);
    }
    return position;
}

int Xe_Dataset::AppendRowByLink(int) {
    if (!m_pNodeList) return -1;
    const Xe_DomNode* model = m_domNodes.GetItem(0);
    const Xe_DomNode* last = m_domNodes.GetItem(m_domNodes.Count() - 1);
    // The first node is the model for the new element and the last one gives its place, so a list
    // without nodes cannot be appended to.
    if (!model || !model->m_pNode || !last || !last->m_pNode) return -1;
    Com<IXMLDOMNode> parent, next;
    if (last->m_pNode->get_parentNode(parent.Out()) != S_OK || !parent) return -1;
    Com<IXMLDOMNode> row(NewRowElement(model->m_pNode));
    if (!row) return -1;
    VARIANT before;
    VariantInit(&before);
    // The rows need not be the parent's last children, so the new row goes before whatever follows
    // the last one. With no next sibling the variant stays empty and the row is added at the
    // parent's end.
    if (last->m_pNode->get_nextSibling(next.Out()) == S_OK && next) {
        before.vt = VT_DISPATCH;
        before.pdispVal = next.get();
    }
    Com<IXMLDOMNode> added;
    if (FAILED(parent->insertBefore(row.get(), before, added.Out()))) return -1;
    const int index = m_domNodes.Add(new Xe_DomNode(row.get()));
    if (m_bRowIndex) m_nodeIndex.Add(index);
    return index;
}

int Xe_Dataset::ExChangeRowByLink(int a, int b) {
    if (m_domNodes.Count() == 0 || a == b) return 1;
    if (a < 0 || b < 0) return 0;
    int na = a, nb = b;
    if (m_bRowIndex) {
        if (a >= m_nodeIndex.Count() || b >= m_nodeIndex.Count()) return 0;
        const int ea = m_nodeIndex.Items(a), eb = m_nodeIndex.Items(b);
        if (LevelOf(ea) > 0 || LevelOf(eb) > 0) return 0;
        na = ea & kLowBits;
        nb = eb & kLowBits;
    }
    // The nodes change places in the row list while the index entries stay, so the two positions
    // show each other's rows. The order in the document is not changed.
    if (m_domNodes.Exchange(na, nb) < 0) return 0;
    // Changed neighbours can open or close groups, so the subtotals are built again.
    if (m_groupKeys.Count() > 0) RecalcGroupByLink();
    return 1;
}

int Xe_Dataset::MoveRowByLink(int from, int to) {
    if (m_domNodes.Count() == 0 || from == to) return 1;
    if (from < 0 || to < 0) return 0;
    if (!m_bRowIndex) return m_domNodes.Move(from, to) < 0 ? 0 : 1;
    if (from >= m_nodeIndex.Count() || to >= m_nodeIndex.Count()) return 0;
    const int ef = m_nodeIndex.Items(from), et = m_nodeIndex.Items(to);
    if (LevelOf(ef) > 0 || LevelOf(et) > 0) return 0;
    const bool grouped = m_groupKeys.Count() > 0;
    if (grouped) {
        // Positions are those of the detail entries once the subtotals are gone.
        auto detailPos = [&](int p) {
            // In the entries 0, 1, subtotal, 2 the position 3 becomes 2, the number of detail
            // entries before it.
            int d = 0;
            for (int i = 0; i < p; ++i)
                if (LevelOf(m_nodeIndex.Items(i)) == 0) ++d;
            return d;
        };
        from = detailPos(from);
        to = detailPos(to);
        ClearGroupByLink();
    }
    // Both node numbers are read before anything moves. For entries 0, 2, 5, moving position 2 to
    // 0 shifts nodes 0 and 2 to 1 and 3, and the loop gives 0, 1, 3. It runs from the old place
    // towards the new one, so each neighbour is read before it is overwritten.
    const int nf = m_nodeIndex.Items(from) & kLowBits, nt = m_nodeIndex.Items(to) & kLowBits;
    if (m_domNodes.Move(nf, nt) < 0) return 0;
    // Each entry between takes its neighbour's number, one up or down.
    if (to < from)
        for (int p = from; p > to; --p) m_nodeIndex.Set(p, m_nodeIndex.Items(p - 1) + 1);
    else
        for (int p = from; p < to; ++p) m_nodeIndex.Set(p, m_nodeIndex.Items(p + 1) - 1);
    if (grouped) RecalcGroupByLink();
    return 1;
}

int Xe_Dataset::ClearGroupByLink() {
    int removed = 0;
    // Goes backwards, so a deletion does not shift the entries still to be looked at.
    for (int i = m_nodeIndex.Count() - 1; i >= 0; --i)
        if (LevelOf(m_nodeIndex.Items(i)) > 0) {
            m_nodeIndex.Delete(i, 1);
            removed = 1;
        }
    return removed;
}

// Inserts a subtotal behind each group in place, then closes the last groups. With one level 1 key
// and the values A, A, B the entries 0, 1, 2 become 0, 1, subtotal from 0, 2, subtotal from 3. The
// result is 1 when subtotals were added or old ones removed.
int Xe_Dataset::RecalcGroupByLink() {
    int result = 0;
    if (!m_bRowIndex) {
        m_nodeIndex.Reset(m_domNodes.Count());
        m_bRowIndex = 1;
    } else {
        result = ClearGroupByLink();
    }
    const int keys = m_groupKeys.Count();
    if (keys == 0) return result;
    int maxLevel = 0;
    for (int i = 0; i < keys; ++i)
        if (LevelOf(m_groupKeys.Items(i)) > maxLevel) maxLevel = LevelOf(m_groupKeys.Items(i));
    // The arrays indexed by level have 32 slots, so keys above level 31 take no part.
    if (maxLevel > 31) maxLevel = 31;
    // Per level, the position of the first entry of the group now open; it becomes the low bits of
    // that group's subtotal.
    int start[32] = {0};
    auto keyCell = [&](int entry, int column) {
        Xe_Variant v;
        ReadNodeCell(entry & kLowBits, column, v);
        return v;
    };
    int grouped = 0;
    int pos = 1;
    while (pos < m_nodeIndex.Count()) {
        // The loop steps past each row it has handled, so the entry before the current position is
        // a detail row even after subtotals were inserted.
        const int cur = m_nodeIndex.Items(pos), prev = m_nodeIndex.Items(pos - 1);
        int changedFrom = 0; // the coarsest changed level's finer ones all count
        bool inserted[32] = {false};
        int insertedCount = 0, firstChanged = 0;
        for (int i = keys - 1; i >= 0; --i) {
            const int k = m_groupKeys.Items(i);
            const int level = LevelOf(k);
            if (level <= 0 || level > 31) continue;
            // Keys are taken from the end of the list. Once one has changed, levels below it close
            // as well without their cells being compared.
            bool changed = changedFrom > 0 && level <= changedFrom;
            if (!changed) {
                const Xe_Variant a = keyCell(prev, k & kLowBits), b = keyCell(cur, k & kLowBits);
                // A null cell on either side is no change, so a row with a null key stays in the
                // open group.
                changed = a.vt != XE_VAR_NULL && b.vt != XE_VAR_NULL && a.Compare(b) != 0;
                if (changed) changedFrom = level;
            }
            // Several key columns may share a level; that level still gets one subtotal at a
            // position.
            if (!changed || inserted[level]) continue;
            inserted[level] = true;
            // Finer levels come first: each new entry goes in front of this step's.
            m_nodeIndex.Insert(pos, start[level] | (level << 24));
            ++insertedCount;
            if (level > firstChanged) firstChanged = level;
            grouped = 1;
        }
        // Steps over the new subtotals back to the current row, which opens the next group of the
        // closed levels.
        pos += insertedCount;
        for (int l = 1; l <= firstChanged; ++l) start[l] = pos;
        ++pos;
    }
    // No later change closes the groups still open at the end, so each level that has a key gets
    // its subtotal here, finest first as in the loop.
    if (m_domNodes.Count() > 0 && m_nodeIndex.Count() > 0) {
        for (int l = 1; l <= maxLevel; ++l) {
            bool has = false;
            for (int i = 0; i < keys; ++i)
                if (LevelOf(m_groupKeys.Items(i)) == l) has = true;
            if (!has) continue;
            m_nodeIndex.Add(start[l] | (l << 24));
            grouped = 1;
        }
    }
    return grouped ? 1 : result;
}

// ---------------------------------------------------------------- stream rows

int Xe_Dataset::SaveXmlDataByLink(Xe_DOMElement& dataset, int) const {
    // Writes one record per node, in node order, so the index and its subtotals do not reach the
    // stream.
    const int rows = m_domNodes.Count();
    for (int r = 0; r < rows; ++r) {
        Xe_DOMElement record;
        record.SetTag(u"record");
        const Xe_DomNode* d = m_domNodes.GetItem(r);
        if (!d || !d->m_pNode) {
            record.SetKind(49);
            dataset.AddChildElement(record);
            continue;
        }
        record.SetKind(48);
        for (int c = 0; c < m_colList.Count(); ++c) {
            const Xe_ColInfo* info = m_colList.GetItem(c);
            Xe_DOMElement value;
            value.SetTag(info->GetId());
            Xe_Variant v;
            GetColumnNFByLink(r, c, v);
            Xe_WString text;
            if (v.vt == XE_VAR_NULL) {
                value.SetKind(49);
            } else if (info->GetType() == XE_COL_BLOB && v.vt == XE_VAR_BLOB) {
                const Xe_AString b64 = v.GetConstBinary()->EncodeBase64();
                text = Xe_WString((const char*)b64, -1, 0);
            } else if (v.vt == XE_VAR_DATE) {
                text = v.GetConstDateTime()->ToString();
            } else if (v.vt == XE_VAR_DECIMAL) {
                // An infinite value is written as an empty text.
                if (!std::isinf(v.ToDouble())) text = v.ToString();
            } else {
                text = v.ToString();
            }
            if (v.vt != XE_VAR_NULL) {
                // The kind keeps a null cell (49) apart from an empty text (48) and from one with
                // content (51).
                value.SetKind(text.IsEmpty() ? 48 : 51);
                value.SetText(text);
            }
            record.AddChildElement(value);
        }
        dataset.AddChildElement(record);
    }
    return rows;
}

// Each row is a length followed by its body, which holds the row type, the column count and the
// cells. The result is the length of the whole buffer, including anything it held before the call.
int Xe_Dataset::SaveData2ByLink(Xe_Buffer& out, int) const {
    const int rows = m_domNodes.Count();
    const int cols = m_colList.Count();
    for (int r = 0; r < rows; ++r) {
        // The row is built in its own buffer because its length has to be written before it.
        Xe_Buffer body;
        AppendU16(body, XE_ROW_NORMAL);
        AppendU16(body, (unsigned)cols);
        for (int c = 0; c < cols; ++c) {
            Xe_Variant v;
            GetColumnNFByLink(r, c, v);
            v.Save2(body);
        }
        AppendLength(out, (unsigned)body.GetLength());
        out.Append((const BYTE*)body, body.GetLength());
    }
    // Four zero bytes end the rows. They cannot be taken for a row, since a body holds at least
    // the 4 bytes of type and column count and its length is never 0.
    const BYTE end[4] = {0, 0, 0, 0};
    out.Append(end, 4);
    return (int)out.GetLength();
}
