// The XML stream: a "root" holding "params" and one "dataset" element per dataset
// ("column", "colinfo", "record" with "org_record"), read whole through the
// document tree or as it arrives through Xe_DataSAXCtxHandler. Both readers give
// the same dataset for the same text.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <xeport/crtlocale.h>

#include "XeBaseLib/Xe_BaseUtil.h"

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_NamedStr.h"
#include "classlib/dataset/Xe_PlainNumber.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "classlib/xml/Xe_XmlDOMPrivate.h"
#include "classlib/xml/Xe_XmlOut.h"

namespace {

const WCHAR* SummAttr(int kind) {
    switch (kind) {
    case 0x00: return u"default";
    case XE_SUMM_COUNT: return u"count";
    case XE_SUMM_SUM: return u"sum";
    case XE_SUMM_MAX: return u"max";
    case XE_SUMM_MIN: return u"min";
    case XE_SUMM_AVG: return u"avg";
    case XE_SUMM_COUNTNN: return u"countnn";
    default: return nullptr;
    }
}

// Column flags from "summ".
WORD SummFlags(const Xe_WString& s) {
    if (xe_strnicmp2W(s, u"text", 4) == 0) return 0x61;
    const struct {
        const WCHAR* name;
        WORD flags;
    } names[] = {{u"count", 0x11}, {u"countnn", 0x81}, {u"default", 0x01}, {u"sum", 0x21},
                 {u"max", 0x31},   {u"min", 0x41},     {u"avg", 0x51}};
    for (const auto& n : names)
        if (xe_stricmp2W(s, n.name) == 0) return n.flags;
    return 0x01;
}

// A group dataset's summary kind from "summ".
short GroupSumm(const Xe_WString& s) {
    if (xe_strnicmp2W(s, u"text", 4) == 0) return 0x60;
    const struct {
        const WCHAR* name;
        short kind;
    } names[] = {{u"count", 0x10}, {u"countnn", 0x80}, {u"max", 0x30}, {u"min", 0x40}, {u"avg", 0x50}};
    for (const auto& n : names)
        if (xe_stricmp2W(s, n.name) == 0) return n.kind;
    return 0;
}

Xe_WString SubtotalLabel() {
    switch (XeGetLCID() & 0x3FF) {
    case 4:
    case 17: return Xe_WString(u"小計");
    case 18: return Xe_WString(u"소계");
    default: return Xe_WString(u"subtotal");
    }
}

// A column description from the attributes of a "colinfo" element.
bool ColumnFrom(const Xe_NamedStrList& a, bool group, Xe_ColInfo& c) {
    c.m_strId = a.Str(u"id");
    if (c.m_strId.IsEmpty()) return false;
    c.m_nType = (short)Xe_ColList::GetTypeNo(a.Str(u"type"));
    c.m_nSize = a.FindId(u"size") >= 0 ? (short)a.Str(u"size").ToInteger() : (short)255;
    const Xe_WString& summ = a.Str(u"summ");
    c.m_nFlags = SummFlags(summ);
    if ((c.m_nFlags & XE_SUMM_MASK) == XE_SUMM_TEXT)
        c.m_strSumText = summ.GetLength() > 5 ? summ.Mid(5) : Xe_WString();
    else
        c.m_strSumText = SubtotalLabel();
    if (group) {
        c.m_nGroupSumm = GroupSumm(summ);
        c.m_strBindColId = a.Str(u"bindcol");
    } else {
        c.m_strMapValue = a.Str(u"MapValue");
    }
    return true;
}

// Whether a column's cells hold their value texts as they are.
bool KeptAsText(int columnType) {
    switch (columnType) {
    case XE_COL_INT:
    case XE_COL_DECIMAL:
    case XE_COL_CURRENCY:
    case XE_COL_DATE:
    case XE_COL_BLOB: return false;
    default: return true;
    }
}

bool KeepsEmptyText(int columnType) {
    switch (columnType) {
    case 1: case 3: case 6: case 7: case 10: case 11: case 12: return true;
    default: return false;
    }
}

// Where a value read from a text goes: a variant, or a record's cell set by kind.
struct IntoVariant {
    Xe_Variant& v;
    void Integer(LONG n) { v.Set(n); }
    void Decimal(double x) { v.Set(x); }
    void Currency(const Xe_Currency& c) { v.Set(c); }
    void Date(const Xe_DateTime& d) { v.Set(d); }
    void Binary(const Xe_Buffer& b) { v.SetBinary(b); }
    void Text(const Xe_WString& t) { v.Set(t); }
};

// The cells of a record being read are fresh values, never references, so setting
// one by kind is what assigning it as a variant gives. copy: texts are copied into
// that arena (the rows') rather than shared, for texts of a document tree, whose
// pieces would otherwise keep the tree's memory for as long as the cells live.
struct IntoCell {
    Xe_Record& r;
    int col;
    Xe_SlabArena* copy = nullptr;
    void Integer(LONG n) { r.SetInteger(col, n); }
    void Decimal(double x) { r.SetDecimal(col, x); }
    void Currency(const Xe_Currency& c) { r.SetCurrency(col, c); }
    void Date(const Xe_DateTime& d) { r.SetDate(col, d); }
    void Binary(const Xe_Buffer& b) { r.SetBinary(col, b); }
    void Text(const Xe_WString& t) {
        if (!copy) {
            r.SetStr(col, t);
            return;
        }
        Xe_WString own;
        own.SetIn(t, t.GetLength(), copy);
        r.SetStr(col, static_cast<Xe_WString&&>(own));
    }
};

// A cell's value from its text by the column type.
template <class Into> void CellFrom(const Xe_WString& text, int columnType, int lcid, Into out) {
    switch (columnType) {
    case XE_COL_INT: out.Integer((LONG)text.ToInteger()); break;
    case XE_COL_DECIMAL: out.Decimal(ToDoubleForLang(text, lcid)); break;
    case XE_COL_CURRENCY: out.Currency(Xe_Currency((const WCHAR*)text)); break;
    case XE_COL_DATE: {
        Xe_DateTime d;
        d.SetDateTime((const WCHAR*)text);
        out.Date(d);
        break;
    }
    case XE_COL_BLOB: {
        const Xe_AString b64(text, -1, 0);
        Xe_Buffer bytes;
        bytes.DecodeBase64(b64, b64.GetLength());
        out.Binary(bytes);
        break;
    }
    default: out.Text(text); break;
    }
}

void CellFrom(const Xe_WString& text, int columnType, int lcid, Xe_Variant& out) {
    out.Clear();
    CellFrom(text, columnType, lcid, IntoVariant{out});
}

// A constant column's value by its variant type; an empty text gives null.
void ConstFrom(const Xe_WString& text, int variantType, int lcid, Xe_Variant& out) {
    out.Clear();
    if (text.IsEmpty()) return;
    switch (variantType) {
    case XE_VAR_INTEGER: CellFrom(text, XE_COL_INT, lcid, out); break;
    case XE_VAR_DECIMAL: CellFrom(text, XE_COL_DECIMAL, lcid, out); break;
    case XE_VAR_CURRENCY: CellFrom(text, XE_COL_CURRENCY, lcid, out); break;
    case XE_VAR_DATE: CellFrom(text, XE_COL_DATE, lcid, out); break;
    case XE_VAR_BLOB: CellFrom(text, XE_COL_BLOB, lcid, out); break;
    default: out.Set(text); break;
    }
}

// The text of a value element in the tree.
Xe_WString ValueText(const Xe_DOMElement& e) {
    if (e.GetKind() == XE_DOM_TEXTELEM || e.GetKind() == XE_DOM_CDATAELEM) return e.GetText();
    if (e.GetChildCount() > 0) {
        const Xe_DOMElement* first = e.GetChildItem(0);
        if (first && (first->GetKind() == XE_DOM_TEXT || first->GetKind() == XE_DOM_CDATA) &&
            !first->GetText().IsEmpty())
            return first->GetText();
    }
    return e.GetText();
}

// A cell from its value element's text and kind: an empty text keeps an empty
// string in the text columns only for an element without content.
void ValueFrom(const Xe_WString& text, int kind, int columnType, int lcid, Xe_Record& row, int col,
               Xe_SlabArena* copy = nullptr) {
    if (!text.IsEmpty())
        CellFrom(text, columnType, lcid, IntoCell{row, col, copy});
    else if (kind == XE_DOM_ELEMENT && KeepsEmptyText(columnType))
        row.SetStr(col, Xe_WString(u""));
    else
        row.Set(col, nullptr, 1);
}

// A "column" element: a constant column with its text read by the type named.
void ConstColumnFrom(Xe_Dataset& d, const Xe_WString& id, const Xe_WString& type, const Xe_WString& text,
                     int lcid) {
    Xe_Variant value;
    ConstFrom(text, Xe_Variant::GetTypeNo(type), lcid, value);
    if (!id.IsEmpty()) d.AddConstColumn(id, value);
}

bool Is(const Xe_WString& tag, const WCHAR* name) {
    return xe_stricmp2W(tag, name) == 0;
}

void AddAttr(Xe_DOMElement& e, const WCHAR* name, const Xe_WString& value) {
    e.AddAttrStr(Xe_WString(name), value, 1);
}

// The text a cell is written with.
Xe_WString CellText(const Xe_Variant& v, int columnType, bool forLang, int lcid) {
    Xe_WString text;
    if (columnType == XE_COL_BLOB && v.vt == XE_VAR_BLOB) {
        const Xe_AString b64 = v.GetConstBinary()->EncodeBase64();
        text = Xe_WString((const char*)b64);
    } else if (v.vt == XE_VAR_DECIMAL) {
        if (!xe_isinf(v.ToDouble())) text = forLang ? ToStringForLang(v, lcid) : v.ToString();
    } else {
        text = v.ToString();
    }
    return text;
}

void ValueElement(Xe_DOMElement& parent, const Xe_WString& tag, const Xe_Variant& v, int columnType,
                  bool forLang, int lcid) {
    Xe_DOMElement e;
    e.SetTag(tag);
    if (v.vt == XE_VAR_NULL) {
        e.SetKind(XE_DOM_EMPTY);
        parent.AddChildElement(e);
        return;
    }
    const Xe_WString text = CellText(v, columnType, forLang, lcid);
    if (text.IsEmpty()) {
        e.SetKind(XE_DOM_ELEMENT); // without content: an empty text
    } else {
        e.SetKind(XE_DOM_TEXTELEM);
        e.SetText(text);
    }
    parent.AddChildElement(e);
}

void MakeDeclaration(Xe_DOMElement& decl, const Xe_WString& encoding) {
    decl.SetKind(XE_DOM_DECL);
    decl.SetTag(u"xml");
    AddAttr(decl, u"version", Xe_WString(u"1.0"));
    AddAttr(decl, u"encoding", encoding);
}

Xe_WString CharsetName(unsigned codePage) {
    const char* name = xe_findcharset(codePage);
    return Xe_WString(name ? name : "");
}

// A value element written straight out: null as an empty node, an empty text as
// an element without content.
void WriteValue(Xe_XmlOut& out, const Xe_WString& tag, const Xe_Variant& v, int columnType, bool forLang,
                int lcid, int depth) {
    out.Start(tag, depth);
    if (v.vt == XE_VAR_NULL) {
        out.EndStart(true);
        return;
    }
    out.EndStart(false);
    const Xe_WString text = CellText(v, columnType, forLang, lcid);
    if (!text.IsEmpty()) out.Text(text);
    out.End(tag, depth, false);
}

// The columns in the order they were added.
std::vector<const Xe_ColInfo*> ColumnsInOrder(const Xe_ColList& list) {
    std::vector<const Xe_ColInfo*> cols;
    for (int i = 0; i < list.Count(); ++i) cols.push_back(list.GetItem(i));
    std::stable_sort(cols.begin(), cols.end(),
                     [](const Xe_ColInfo* a, const Xe_ColInfo* b) { return a->m_nOrgIdx < b->m_nOrgIdx; });
    return cols;
}

// The attributes of a constant column's "column" element, given to attr in order;
// gives the element's text.
template <class F> Xe_WString ConstAttributes(const Xe_Variable& v, F&& attr) {
    attr(u"id", v.m_strId);
    attr(u"type", Xe_WString(v.m_varValue.GetTypeString()));
    Xe_WString text;
    if (v.m_varValue.vt == XE_VAR_BLOB) {
        attr(u"encrypt", Xe_WString(u"base64"));
        text = Xe_WString((const char*)v.m_varValue.GetConstBinary()->EncodeBase64());
    } else if (v.m_varValue.vt != XE_VAR_NULL) {
        text = v.m_varValue.ToString();
    }
    return text;
}

// The attributes of a "colinfo" element, given to attr in order.
template <class F> void ColInfoAttributes(const Xe_ColInfo& c, bool group, F&& attr) {
    attr(u"id", c.m_strId);
    Xe_WString size;
    size += (int)c.m_nSize;
    attr(u"size", size);
    attr(u"type", Xe_WString(Xe_ColList::GetTypeStr(c.m_nType)));
    if (!c.m_strMapValue.IsEmpty()) attr(u"MapValue", c.m_strMapValue);
    if (c.m_nType == XE_COL_BLOB) attr(u"encrypt", Xe_WString(u"base64"));
    const int kind = group ? c.m_nGroupSumm : c.GetSummKind();
    if (kind == XE_SUMM_TEXT) {
        Xe_WString s(u"text:");
        s += c.m_strSumText;
        attr(u"summ", s);
    } else if (const WCHAR* name = SummAttr(kind)) {
        attr(u"summ", Xe_WString(name));
    }
    if (group) attr(u"bindcol", c.m_strBindColId);
}

// An element's attributes, written in the order the tree keeps them: sorted by
// name without regard to case.
class SortedAttrs {
public:
    void Add(const WCHAR* name, const Xe_WString& value) {
        if (m_count == kMax) return;
        int i = m_count++;
        for (; i > 0 && xe_stricmp2W(m_names[i - 1], name) > 0; --i) {
            m_names[i] = m_names[i - 1];
            m_values[i] = m_values[i - 1];
        }
        m_names[i] = name;
        m_values[i] = value;
    }
    void Write(Xe_XmlOut& out) const {
        for (int i = 0; i < m_count; ++i) out.Attr(m_names[i], m_values[i]);
    }

private:
    static constexpr int kMax = 8; // more than any element of the stream has
    const WCHAR* m_names[kMax] = {};
    Xe_WString m_values[kMax];
    int m_count = 0;
};

const Xe_WString kDatasetTag(u"dataset");
const Xe_WString kColumnTag(u"column");
const Xe_WString kColInfoTag(u"colinfo");
const Xe_WString kRecordTag(u"record");
const Xe_WString kOrgRecordTag(u"org_record");
const Xe_WString kRootTag(u"root");

} // namespace

// ---------------------------------------------------------------- decimal texts

Xe_WString ToStringForLang(const Xe_Variant& value, int lcid) {
    Xe_WString text = value.ToString();
    if (value.vt == XE_VAR_DECIMAL && lcid > 0 && XeChkLCID((unsigned)lcid)) text.Replace(u'.', u',');
    return text;
}

double ToDoubleForLang(const Xe_WString& text, int lcid) {
    Xe_WString t = text;
    const bool processComma = XeChkLCID(XeGetLCID()) != 0;
    const bool comma = lcid > 0 && XeChkLCID((unsigned)lcid);
    if (processComma) {
        if (lcid <= 0 || comma) {
            t.Replace(u'.', u',');
        } else {
            t.Replace(u',', u'\x01');
            t.Replace(u'.', u',');
            t.Replace(u'\x01', u'.');
        }
    } else if (comma) {
        t.Replace(u',', u'.');
    }
    return t.ToDouble();
}

// ---------------------------------------------------------------- writers

int Xe_Dataset::GetXmlTypeValue(const Xe_NamedStrList* attributes) {
    if (!attributes) return XE_ROW_NORMAL;
    const Xe_WString& t = attributes->Str(u"type");
    switch (t.IsEmpty() ? 0 : ((const WCHAR*)t)[0]) {
    case u'I': case u'i': return XE_ROW_INSERT;
    case u'U': case u'u': return XE_ROW_UPDATE;
    case u'D': case u'd': return XE_ROW_DELETE;
    default: return XE_ROW_NORMAL;
    }
}

int Xe_Dataset::SaveDataXml2(Xe_DOMElement& target, int withDeclaration, int mode, int lcid) const {
    if (!IsPhysical()) return -1;
    if (withDeclaration == 1) {
        Xe_DOMElement decl;
        MakeDeclaration(decl, CharsetName(m_nCodePage));
        target.AddChildElement(decl);
    }
    Xe_DOMElement ds;
    ds.SetTag(u"dataset");
    ds.SetKind(XE_DOM_ELEMENT);
    if (!m_strId.IsEmpty()) AddAttr(ds, u"id", m_strId);
    for (int k = 0; k < m_constList.Count(); ++k) {
        const Xe_Variable* v = m_constList.GetItem(k);
        if (!v) continue;
        Xe_DOMElement c;
        c.SetTag(u"column");
        const Xe_WString text =
            ConstAttributes(*v, [&](const WCHAR* name, const Xe_WString& value) { AddAttr(c, name, value); });
        c.SetKind(text.IsEmpty() ? XE_DOM_EMPTY : XE_DOM_TEXTELEM);
        c.SetText(text);
        ds.AddChildElement(c);
    }
    for (const Xe_ColInfo* c : ColumnsInOrder(m_colList)) {
        Xe_DOMElement e;
        e.SetTag(u"colinfo");
        e.SetKind(XE_DOM_EMPTY);
        ColInfoAttributes(*c, IsGroup() != 0,
                          [&](const WCHAR* name, const Xe_WString& value) { AddAttr(e, name, value); });
        ds.AddChildElement(e);
    }
    // A dataset linked live writes its rows from the nodes, and no deleted rows.
    if (IsLinkedLive()) {
        SaveXmlDataByLink(ds, mode);
        if (ds.GetChildCount() == 0) ds.SetKind(XE_DOM_EMPTY);
        target.AddChildElement(ds);
        return 1;
    }
    Xe_Variant cell;
    for (int i = 0; i < m_recList.Count(); ++i) {
        const Xe_Record& r = *m_recList.GetItemNN(i);
        const int t = r.GetType();
        if (mode != 0 && t == XE_ROW_DELETE) continue;
        if (mode == 2 && t != XE_ROW_INSERT && t != XE_ROW_UPDATE) continue;
        Xe_DOMElement rec;
        rec.SetTag(u"record");
        rec.SetKind(XE_DOM_ELEMENT);
        if (mode != 0 && t == XE_ROW_INSERT) AddAttr(rec, u"type", Xe_WString(u"insert"));
        if (mode != 0 && t == XE_ROW_UPDATE) AddAttr(rec, u"type", Xe_WString(u"update"));
        for (int k = 0; k < m_colList.Count(); ++k)
            ValueElement(rec, m_colList[k].m_strId, r.Read(k, cell), m_colList[k].m_nType,
                         true, lcid);
        const Xe_Record* org = mode != 0 && t == XE_ROW_UPDATE ? m_orgList.GetItem(r.GetOrgIdx()) : nullptr;
        if (org) {
            Xe_DOMElement o;
            o.SetTag(u"org_record");
            o.SetKind(XE_DOM_ELEMENT);
            for (int k = 0; k < m_colList.Count(); ++k)
                ValueElement(o, m_colList[k].m_strId, org->Read(k, cell),
                             m_colList[k].m_nType, false, lcid);
            rec.AddChildElement(o);
        }
        ds.AddChildElement(rec);
    }
    if (mode == 1 || mode == 2) {
        Xe_PtrList deleted;
        CollectDeleted(deleted);
        for (int i = 0; i < deleted.Count(); ++i) {
            const Xe_Record& r = *static_cast<const Xe_Record*>(deleted.Items(i));
            Xe_DOMElement rec;
            rec.SetTag(u"record");
            rec.SetKind(XE_DOM_ELEMENT);
            AddAttr(rec, u"type", Xe_WString(u"delete"));
            for (int k = 0; k < m_colList.Count(); ++k)
                ValueElement(rec, m_colList[k].m_strId, r.Read(k, cell),
                             m_colList[k].m_nType, false, lcid);
            ds.AddChildElement(rec);
        }
    }
    if (ds.GetChildCount() == 0) ds.SetKind(XE_DOM_EMPTY);
    target.AddChildElement(ds);
    return 1;
}

int Xe_Dataset::SaveDataXml2(Xe_Buffer& out, int pretty, int withDeclaration, int mode,
                             unsigned int codePage, int lcid) const {
    Xe_DOMElement holder;
    const int r = SaveDataXml2(holder, withDeclaration, mode, lcid);
    if (r < 0) return r;
    if (codePage == 0) codePage = XeGetLocaleCP();
    Xe_WString text;
    if (holder.GetChildList()) holder.GetChildList()->Save(text, 1, pretty, 0);
    out.AppendStr((const WCHAR*)text, text.GetLength(), codePage);
    return out.GetLength();
}

int Xe_Dataset::SaveDataXmlTo(Xe_XmlOut& out, int mode, int lcid) const {
    if (!IsPhysical()) return -1;
    if (IsLinkedLive()) {
        // Rows linked live come from the nodes; they keep the tree.
        Xe_DOMElement holder;
        SaveDataXml2(holder, 0, mode, lcid);
        out.List(holder.GetChildList(), 1);
        return 1;
    }
    out.Start(kDatasetTag, 1);
    if (!m_strId.IsEmpty()) out.Attr(u"id", m_strId);
    // The start tag is closed by the first child, or as an empty node without any.
    bool open = false;
    const auto child = [&]() {
        if (!open) out.EndStart(false);
        open = true;
    };
    for (int k = 0; k < m_constList.Count(); ++k) {
        const Xe_Variable* v = m_constList.GetItem(k);
        if (!v) continue;
        child();
        out.Start(kColumnTag, 2);
        SortedAttrs attrs;
        const Xe_WString text =
            ConstAttributes(*v, [&](const WCHAR* name, const Xe_WString& value) { attrs.Add(name, value); });
        attrs.Write(out);
        if (text.IsEmpty()) {
            out.EndStart(true);
            continue;
        }
        out.EndStart(false);
        out.Text(text);
        out.End(kColumnTag, 2, false);
    }
    const bool group = IsGroup() != 0;
    for (const Xe_ColInfo* c : ColumnsInOrder(m_colList)) {
        child();
        out.Start(kColInfoTag, 2);
        SortedAttrs attrs;
        ColInfoAttributes(*c, group, [&](const WCHAR* name, const Xe_WString& value) { attrs.Add(name, value); });
        attrs.Write(out);
        out.EndStart(true);
    }
    const int columns = m_colList.Count();
    Xe_Variant cell;
    const auto values = [&](const Xe_Record& r, bool forLang, int depth) {
        for (int k = 0; k < columns; ++k) {
            const Xe_ColInfo& c = m_colList[k];
            WriteValue(out, c.m_strId, r.Read(k, cell), c.m_nType, forLang, lcid, depth);
        }
    };
    for (int i = 0; i < m_recList.Count(); ++i) {
        const Xe_Record& r = *m_recList.GetItemNN(i);
        const int t = r.GetType();
        if (mode != 0 && t == XE_ROW_DELETE) continue;
        if (mode == 2 && t != XE_ROW_INSERT && t != XE_ROW_UPDATE) continue;
        child();
        out.Start(kRecordTag, 2);
        if (mode != 0 && t == XE_ROW_INSERT) out.Attr(u"type", Xe_WString(u"insert"));
        if (mode != 0 && t == XE_ROW_UPDATE) out.Attr(u"type", Xe_WString(u"update"));
        out.EndStart(false);
        values(r, true, 3);
        const Xe_Record* org = mode != 0 && t == XE_ROW_UPDATE ? m_orgList.GetItem(r.GetOrgIdx()) : nullptr;
        if (org) {
            out.Start(kOrgRecordTag, 3);
            out.EndStart(false);
            values(*org, false, 4);
            out.End(kOrgRecordTag, 3, columns > 0);
        }
        out.End(kRecordTag, 2, columns > 0 || org);
    }
    if (mode == 1 || mode == 2) {
        Xe_PtrList deleted;
        CollectDeleted(deleted);
        for (int i = 0; i < deleted.Count(); ++i) {
            const Xe_Record& r = *static_cast<const Xe_Record*>(deleted.Items(i));
            child();
            out.Start(kRecordTag, 2);
            out.Attr(u"type", Xe_WString(u"delete"));
            out.EndStart(false);
            values(r, false, 3);
            out.End(kRecordTag, 2, columns > 0);
        }
    }
    if (open)
        out.End(kDatasetTag, 1, true);
    else
        out.EndStart(true);
    return 1;
}

int XeXmlStreamSave2(const Xe_VariableList& variables, Xe_DatasetList& datasets, Xe_Buffer& out,
                     unsigned int codePage, const WCHAR* encoding, int mode, int lcid) {
    out.Empty();
    if (codePage == 0) codePage = XeGetLocaleCP();
    // Written straight out, byte for byte as the document tree of the same content.
    Xe_XmlOut xml(codePage);
    Xe_DOMElemList top;
    {
        Xe_DOMElement decl;
        MakeDeclaration(decl, encoding ? Xe_WString(encoding) : CharsetName(codePage));
        top.Add(decl);
    }
    xml.List(&top, 0);
    Xe_DOMElement holder;
    if (variables.Count() > 0) variables.SaveXml(holder, 0);
    bool any = holder.GetChildCount() > 0;
    for (int i = 0; i < datasets.Count() && !any; ++i) any = datasets.GetItem(i) != nullptr;
    xml.Start(kRootTag, 0);
    xml.EndStart(!any);
    if (!any) return xml.Finish(out) ? out.GetLength() : -1;
    xml.List(holder.GetChildList(), 1);
    for (int i = 0; i < datasets.Count(); ++i) {
        const Xe_Dataset* d = datasets.GetItem(i);
        if (!d) continue;
        if (d->SaveDataXmlTo(xml, mode, lcid) < 0) return -1;
    }
    xml.End(kRootTag, 0, true);
    if (!xml.Finish(out)) return -1;
    return out.GetLength();
}

int XeXmlStreamSave(const Xe_VariableList& variables, Xe_DatasetList& datasets, Xe_Buffer& out,
                    unsigned int codePage, const WCHAR* encoding, int mode) {
    return XeXmlStreamSave2(variables, datasets, out, codePage, encoding, mode, -1);
}

// ---------------------------------------------------------------- document reader

// The document reader without the document: it follows the tokenizer's callbacks
// as the tree builder does, keeping for each open element only what the tree's
// reading looks at (its kind, own text, child count and first child), and reads
// each node into the lists as soon as the tree would hold it whole. The result is
// the tree's, node for node: the same parse failures, the same first "root" and
// declaration, the same value texts. "params" is small and read as a tree.
class Xe_XmlStreamReader : public Xe_SAXCtxHandler {
public:
    Xe_XmlStreamReader(Xe_VariableList& variables, Xe_DatasetList& datasets)
        : Xe_SAXCtxHandler(0), m_variables(variables), m_datasets(datasets) {
        m_frames[0].role = kTop;
        m_frames[0].list = true;
    }

    // XeXmlStreamLoad of a text document (the lists emptied by the caller).
    int Read(const Xe_Buffer& in, unsigned int& codePage);

    // A record read into the dataset, with its original when it has one.
    static void AddRecord(Xe_Dataset& d, Xe_Record& row, Xe_Record* org, int stored);

    int OnGetCodePage(unsigned int) override { return 1; }
    int OnXmlElement(const Xe_WString& name, const WCHAR* text, int length) override;
    int OnDocType(const Xe_WString& name, const WCHAR* text, int length) override;
    int OnSingleElement(const Xe_WString& name, const WCHAR* attributes, int length) override;
    int OnBeginElement(const Xe_WString& name, const WCHAR* attributes, int length) override;
    int OnEndElement(const Xe_WString& name, int& stop) override;
    int OnSpace(const WCHAR*, int) override { return 1; }
    int OnText(const WCHAR* text, int length) override;
    int OnCData(const WCHAR* text, int length) override;
    int OnComment(const WCHAR*, int) override { return 1; }

private:
    // What an open element is to the reading.
    enum Role : unsigned char {
        kIgnored,   // nothing in it is read
        kTop,       // the document
        kMaybeRoot, // a "root" whose kind is not settled yet
        kRoot,
        kTopXml,    // a top-level "xml" element, a declaration while it has no content
        kDatasetEl,
        kColumnEl,
        kRecordEl,
        kOrgEl,
        kValueEl,
    };
    struct Frame {
        Role role = kIgnored;
        int kind = XE_DOM_ELEMENT;
        bool list = false;      // the tree has made its child list
        bool firstText = false; // the first child is text with something in it
        int children = 0;
        int col = -1;          // a value element's column
        Xe_Record* into = nullptr;
        Xe_WString text;       // the element's own text
        Xe_WString first;      // the first child's text
        Xe_WString id;         // "column": id; top-level "xml": encoding
        Xe_WString type;       // "column": type name
        // A number column's value whose own text is a plain number: read when it
        // comes, the text kept in raw alone and made a string only if the tree's rules
        // need it (text stays empty meanwhile).
        bool number = false;
        LONG integer = 0;
        double decimal = 0;
        std::u16string raw;
    };
    // A node the tree holds whole when it is made (not an element with content).
    struct Leaf {
        int kind;
        const Xe_WString& tag;
        const Xe_WString& text;
    };

    Frame& Top() { return m_frames[(size_t)m_depth]; }
    // The attributes as the tree's node would hold them.
    const Xe_NamedStrList* Attributes(const WCHAR* text, int length);
    const Xe_NamedStrList& AttributesNN(const WCHAR* text, int length) {
        static const Xe_NamedStrList kNone;
        const Xe_NamedStrList* a = Attributes(text, length);
        return a ? *a : kNone;
    }
    void AddChild(Frame& parent, bool isText, const Xe_WString& text);
    void Settled(Frame& f);
    void OnLeaf(const Leaf& leaf, const WCHAR* attributes, int length);
    void Content(const WCHAR* text, int length, bool cdata);
    void Forward(); // the end of forwarding: "params" read from its tree
    void BeginDataset(const Xe_WString& tag, const WCHAR* attributes, int length);
    void EndDataset();
    void BeginRecord(const WCHAR* attributes, int length);
    void EndRecord();
    // What the name of an element inside a record tells: an original, or the column
    // of a value element (-1 none). Names repeat row after row; they are looked up
    // once per dataset and column change.
    struct Name {
        Xe_WString name;
        bool org = false;
        int col = -1;
    };
    const Name& RecordChild(const Xe_WString& tag);
    void ColumnsChanged() { m_nameGeneration += 1; }
    // The first "org_record" of a record; true when it is read as its original.
    bool OrgRecord(const Name& name);
    // A child of a record or original that is a value element: its column, else -1.
    int ValueColumn(const Name& name, int kind) const {
        return kind == XE_DOM_TEXT || kind == XE_DOM_SPACE ? -1 : name.col;
    }
    void Value(Xe_Record* into, int col, const Xe_WString& text, int kind);
    // Whether the first content of f is a plain number its value reads without the
    // string (then read into f).
    bool NumberText(Frame& f, const WCHAR* text, int length) const;
    // The number's text made f's own text again.
    static void Spell(Frame& f) {
        if (!f.number) return;
        f.number = false;
        f.text.Set(f.raw.data(), (int)f.raw.size());
    }
    static const Xe_WString& ValueText(const Frame& f) {
        if (f.kind == XE_DOM_TEXTELEM || f.kind == XE_DOM_CDATAELEM) return f.text;
        if (f.children > 0 && f.firstText) return f.first;
        return f.text;
    }

    Xe_VariableList& m_variables;
    Xe_DatasetList& m_datasets;
    std::vector<Frame> m_frames = std::vector<Frame>(8);
    int m_depth = 0;
    bool m_rootFound = false;
    bool m_rootEmpty = false;
    bool m_declFound = false;
    bool m_paramsSeen = false;
    Xe_WString m_encoding;
    // "params" forwarded to the tree builder while m_forward > 0.
    int m_forward = 0;
    std::unique_ptr<Xe_XmlDOM> m_paramsDoc;
    std::unique_ptr<Xe_XmlDOMCtxHandler> m_builder;
    // The dataset and record being read.
    std::unique_ptr<Xe_Dataset> m_dataset;
    // The record being read stands in the dataset's row list from its start (m_rec);
    // m_row holds it only when no row could be placed there.
    Xe_Record m_row, m_org;
    Xe_Record* m_rec = &m_row;
    bool m_placed = false;
    int m_stored = 0;
    bool m_orgSeen = false, m_withOrg = false;
    Xe_DOMElement m_attrNode;
    xe_xml::NameCache m_names;
    enum { NAME_SLOTS = 64 };
    Name m_nameSlots[NAME_SLOTS];
    unsigned m_slotGeneration[NAME_SLOTS] = {};
    unsigned m_nameGeneration = 1;
};


int Xe_Dataset::LoadDataXml2(const Xe_DOMElement& element, int clear, int lcid) {
    if (!IsPhysical()) return -1;
    if (clear) ClearAll();
    if (Is(element.GetTag(), u"dataset") && !element.GetAttrStr(u"id").IsEmpty())
        m_strId = element.GetAttrStr(u"id");
    static const Xe_NamedStrList kNoAttributes;
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const Xe_DOMElement* child = element.GetChildItem(i);
        if (!child) continue;
        const Xe_WString& tag = child->GetTag();
        const Xe_NamedStrList& attrs = child->GetAttrList() ? *child->GetAttrList() : kNoAttributes;
        if (Is(tag, u"column")) {
            ConstColumnFrom(*this, attrs.Str(u"id"), attrs.Str(u"type"), ValueText(*child), lcid);
        } else if (Is(tag, u"colinfo")) {
            Xe_ColInfo c;
            if (ColumnFrom(attrs, IsGroup() != 0, c)) AddColumn(&c);
        } else if (Is(tag, u"record")) {
            const int stored = m_recList.Count();
            Xe_Record row(m_colList.Count());
            row.SetType(GetXmlTypeValue(child->GetAttrList()));
            const auto fill = [&](const Xe_DOMElement& parent, Xe_Record& into) {
                for (int j = 0; j < parent.GetChildCount(); ++j) {
                    const Xe_DOMElement* v = parent.GetChildItem(j);
                    if (!v || v->GetKind() == XE_DOM_TEXT || v->GetKind() == XE_DOM_SPACE) continue;
                    if (Is(v->GetTag(), u"org_record")) continue;
                    const int col = GetColIndex(v->GetTag());
                    if (col < 0 || col >= m_colList.Count()) continue;
                    ValueFrom(ValueText(*v), v->GetKind(), m_colList[col].m_nType, lcid, into, col, &m_rowArena);
                }
            };
            const int orgAt = child->FindChildItem(u"org_record", 0);
            Xe_Record org;
            const bool withOrg = row.GetType() == XE_ROW_UPDATE && orgAt >= 0;
            if (withOrg) {
                org = Xe_Record(m_colList.Count());
                org.SetType(XE_ROW_UPDATE);
                fill(*child->GetChildItem(orgAt), org);
            }
            fill(*child, row);
            Xe_XmlStreamReader::AddRecord(*this, row, withOrg ? &org : nullptr, stored);
        }
    }
    // A group dataset recalculates its own grouping first; both come with the groups.
    if (m_strFilter.IsEmpty() && !m_strGroupKey.IsEmpty()) Regroup();
    return GetRowCount();
}

namespace {

const Xe_DOMElement* FindTop(const Xe_DOMElemList& list, const WCHAR* name) {
    for (int i = 0; i < list.Count(); ++i) {
        const Xe_DOMElement* e = list.GetItem(i);
        if (e && (e->GetKind() == XE_DOM_ELEMENT || e->GetKind() == XE_DOM_EMPTY ||
                  e->GetKind() == XE_DOM_TEXTELEM) &&
            Is(e->GetTag(), name))
            return e;
    }
    return nullptr;
}

} // namespace

int Xe_Dataset::LoadDataXml2(const Xe_Buffer& in, int clear, int lcid) {
    if (!IsPhysical()) return -1;
    if (clear) ClearAll();
    Xe_XmlDOM doc;
    if (!doc.LoadXML(in)) return -1;
    const Xe_DOMElement* ds = FindTop(doc, u"dataset");
    if (!ds) return -1;
    return LoadDataXml2(*ds, clear, lcid);
}

int Xe_Dataset::LoadDataXml2(const Xe_WString& text, int clear, int lcid) {
    if (!IsPhysical()) return -1;
    if (clear) ClearAll();
    Xe_XmlDOM doc;
    if (!doc.LoadXML(text)) return -1;
    const Xe_DOMElement* root = FindTop(doc, u"root");
    const Xe_DOMElement* ds = nullptr;
    if (root) {
        const int at = root->FindChildItem(u"dataset", 0);
        ds = at >= 0 ? root->GetChildItem(at) : nullptr;
    } else {
        ds = FindTop(doc, u"dataset");
    }
    if (!ds) return -1;
    return LoadDataXml2(*ds, clear, lcid);
}

namespace {

// The stream read from its document tree (the binary form).
int ReadTree(const Xe_XmlDOM& doc, Xe_VariableList& variables, Xe_DatasetList& datasets,
             unsigned int& codePage) {
    for (int i = 0; i < doc.Count(); ++i) {
        const Xe_DOMElement* e = doc.GetItem(i);
        if (e && e->GetKind() == XE_DOM_DECL && Is(e->GetTag(), u"xml")) {
            const Xe_WString& enc = e->GetAttrStr(u"encoding");
            if (!enc.IsEmpty())
                if (const unsigned cp = xe_findcodepageW(enc)) codePage = cp;
            break;
        }
    }
    const Xe_DOMElement* root = FindTop(doc, u"root");
    if (!root || root->GetChildCount() == 0) return -1;
    const int params = root->FindChildItem(u"params", 0);
    if (params >= 0) variables.LoadXml(*root->GetChildItem(params), 1);
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const Xe_DOMElement* e = root->GetChildItem(i);
        if (!e || !Is(e->GetTag(), u"dataset")) continue;
        Xe_Dataset scratch;
        scratch.LoadDataXml2(*e, 1, -1);
        datasets.AddDataset(scratch.m_strId, &scratch);
    }
    return datasets.Count();
}

const Xe_WString kNoText;

} // namespace

void Xe_XmlStreamReader::AddRecord(Xe_Dataset& d, Xe_Record& row, Xe_Record* org, int stored) {
    if (org) {
        org->SetOrgIdxINT(stored);
        row.SetOrgIdxINT(d.m_orgList.Add(org));
    }
    if (row.GetType() == XE_ROW_DELETE) {
        // A stream carries no former place of a deleted row.
        d.m_orgList.Add(&row);
        return;
    }
    if (row.GetType() == XE_ROW_INSERT) ++d.m_nInsertCount;
    d.m_recList.Add(&row);
}

int Xe_XmlStreamReader::Read(const Xe_Buffer& in, unsigned int& codePage) {
    const char* text = (const char*)in;
    const int length = (int)in.GetLength();
    int r = 0;
    if (text && length > 0) {
        // Tokenised as the document loads its text: in the declared encoding, else
        // in the locale's.
        unsigned int cp = XeGetLocaleCP();
        Xe_AString charset;
        if (Xe_XmlDOM::GetCharSet_A(text, length, charset)) cp = xe_findcodepageA(charset);
        Xe_SAXIterator iterator(this);
        bool bytes;
        r = iterator.ParseBytes(text, length, cp, bytes);
    }
    if (r <= 0) {
        m_variables.Clear();
        m_datasets.Clear();
        return -1;
    }
    // The tree holds the elements left open as they stand.
    if (m_forward > 0) {
        m_forward = 0;
        Forward();
    }
    while (m_depth > 0) {
        int stop = 0;
        OnEndElement(kNoText, stop);
    }
    if (m_declFound && !m_encoding.IsEmpty())
        if (const unsigned cp = xe_findcodepageW(m_encoding)) codePage = cp;
    if (!m_rootFound || m_rootEmpty) return -1;
    return m_datasets.Count();
}

const Xe_NamedStrList* Xe_XmlStreamReader::Attributes(const WCHAR* text, int length) {
    if (!text || length <= 0) {
        m_attrNode.ClearAttrList();
        return nullptr;
    }
    xe_xml::ParseAttributes(m_attrNode, text, length, &m_names);
    return m_attrNode.GetAttrList();
}

void Xe_XmlStreamReader::AddChild(Frame& parent, bool isText, const Xe_WString& text) {
    if (!parent.list) {
        parent.list = true;
        Settled(parent);
    }
    if (++parent.children == 1) {
        parent.firstText = isText && !text.IsEmpty();
        if (parent.firstText) parent.first = text;
    }
}

void Xe_XmlStreamReader::Settled(Frame& f) {
    // A "root" holding only a CDATA section is not the root; a later one may be.
    if (f.role != kMaybeRoot) return;
    if (f.kind == XE_DOM_CDATAELEM) {
        f.role = kIgnored;
        return;
    }
    f.role = kRoot;
    m_rootFound = true;
}

const Xe_XmlStreamReader::Name& Xe_XmlStreamReader::RecordChild(const Xe_WString& tag) {
    const WCHAR* p = tag;
    const int n = tag.GetLength();
    unsigned h = (unsigned)n * 31u;
    if (n > 0) h += (unsigned)p[0] * 7u + (unsigned)p[n - 1] * 13u + (unsigned)p[n >> 1];
    const unsigned at = h % NAME_SLOTS;
    Name& slot = m_nameSlots[at];
    const WCHAR* s = slot.name;
    if (m_slotGeneration[at] == m_nameGeneration && slot.name.GetLength() == n &&
        (n == 0 || std::memcmp(s, p, (size_t)n * sizeof(WCHAR)) == 0))
        return slot;
    slot.name = tag;
    slot.org = !tag.IsEmpty() && xe_xml::SameName(tag, u"org_record");
    slot.col = -1;
    if (!Is(tag, u"org_record")) {
        const int col = m_dataset->GetColIndex(tag);
        if (col >= 0 && col < m_dataset->m_colList.Count()) slot.col = col;
    }
    m_slotGeneration[at] = m_nameGeneration;
    return slot;
}

bool Xe_XmlStreamReader::OrgRecord(const Name& name) {
    if (m_orgSeen || !name.org) return false;
    m_orgSeen = true;
    if (m_rec->GetType() != XE_ROW_UPDATE) return false;
    m_withOrg = true;
    m_org = Xe_Record(m_dataset->m_colList.Count());
    m_org.SetType(XE_ROW_UPDATE);
    return true;
}

void Xe_XmlStreamReader::Value(Xe_Record* into, int col, const Xe_WString& text, int kind) {
    ValueFrom(text, kind, m_dataset->m_colList[col].m_nType, -1, *into, col);
}

bool Xe_XmlStreamReader::NumberText(Frame& f, const WCHAR* text, int length) const {
    if (f.role != kValueEl || f.col < 0 || f.col >= m_dataset->m_colList.Count() || length > 63) return false;
    // A reference would be decoded, a 0 would end the text for the conversions.
    for (int i = 0; i < length; ++i)
        if (text[i] == u'&' || text[i] == 0) return false;
    switch (m_dataset->m_colList[f.col].m_nType) {
    case XE_COL_INT:
        if (!xe_dataset::PlainInteger(text, length, f.integer)) return false;
        break;
    case XE_COL_DECIMAL: {
        // Texts the locale's decimal comma rule rewrites go the general way.
        if (XeChkLCID(XeGetLCID())) return false;
        WCHAR copy[64];
        std::memcpy(copy, text, (size_t)length * sizeof(WCHAR));
        copy[length] = 0;
        f.decimal = xeport::CrtWcstod(copy, nullptr);
        break;
    }
    default: return false;
    }
    f.raw.assign(text, (size_t)length);
    return true;
}

void Xe_XmlStreamReader::BeginDataset(const Xe_WString& tag, const WCHAR* attributes, int length) {
    m_dataset = std::make_unique<Xe_Dataset>();
    m_dataset->ClearAll();
    ColumnsChanged();
    Attributes(attributes, length);
    const Xe_WString& id = m_attrNode.GetAttrStr(u"id");
    if (Is(tag, u"dataset") && !id.IsEmpty()) m_dataset->m_strId = id;
}

void Xe_XmlStreamReader::EndDataset() {
    Xe_Dataset& d = *m_dataset;
    if (d.m_strFilter.IsEmpty() && !d.m_strGroupKey.IsEmpty()) d.Regroup();
    m_datasets.AddDataset(d.m_strId, &d);
    m_dataset.reset();
}

void Xe_XmlStreamReader::BeginRecord(const WCHAR* attributes, int length) {
    Xe_Dataset& d = *m_dataset;
    const int type = Xe_Dataset::GetXmlTypeValue(Attributes(attributes, length));
    m_stored = d.m_recList.Count();
    m_orgSeen = m_withOrg = false;
    const int columns = d.m_colList.Count();
    const int placed = d.PlaceNewRecord(d.m_recList, m_stored, columns, type);
    Xe_Record* row = placed >= 0 ? d.m_recList.GetItem(placed) : nullptr;
    m_placed = row && row->Count() == columns;
    if (m_placed) {
        m_rec = row;
        return;
    }
    if (row) d.m_recList.Delete(placed, 1);
    m_row = Xe_Record(columns);
    m_row.SetType(type);
    m_rec = &m_row;
}

void Xe_XmlStreamReader::EndRecord() {
    Xe_Dataset& d = *m_dataset;
    if (!m_placed) {
        AddRecord(d, m_row, m_withOrg ? &m_org : nullptr, m_stored);
        return;
    }
    // As AddRecord, with the row already in its place.
    m_placed = false;
    Xe_Record& row = *m_rec;
    m_rec = &m_row;
    if (m_withOrg) {
        m_org.SetOrgIdxINT(m_stored);
        row.SetOrgIdxINT(d.m_orgList.Add(&m_org));
    }
    if (row.GetType() == XE_ROW_DELETE) {
        d.m_orgList.AddLink(&row);
        d.m_recList.Delete(m_stored, 1);
        return;
    }
    if (row.GetType() == XE_ROW_INSERT) ++d.m_nInsertCount;
}

void Xe_XmlStreamReader::Forward() {
    m_builder.reset();
    if (m_paramsDoc && m_paramsDoc->GetItem(0)) m_variables.LoadXml(*m_paramsDoc->GetItem(0), 1);
    m_paramsDoc.reset();
}

int Xe_XmlStreamReader::OnBeginElement(const Xe_WString& name, const WCHAR* attributes, int length) {
    if (m_forward > 0) {
        ++m_forward;
        return m_builder->OnBeginElement(name, attributes, length);
    }
    Frame& parent = Top();
    const int kind = name == u"xml" ? XE_DOM_DECL : XE_DOM_ELEMENT;
    Role role = kIgnored;
    int col = -1;
    Xe_Record* into = nullptr;
    Xe_WString id, type;
    if (parent.role != kIgnored && parent.role != kTop) AddChild(parent, false, kNoText);
    switch (parent.role) {
    case kTop:
        if (!m_rootFound && Is(name, u"root")) {
            role = kMaybeRoot;
        } else if (kind == XE_DOM_DECL && !m_declFound) {
            role = kTopXml;
            Attributes(attributes, length);
            id = m_attrNode.GetAttrStr(u"encoding");
        }
        break;
    case kRoot:
        if (!m_paramsSeen && !name.IsEmpty() && xe_xml::SameName(name, u"params")) {
            m_paramsSeen = true;
            m_paramsDoc = std::make_unique<Xe_XmlDOM>();
            m_builder = std::make_unique<Xe_XmlDOMCtxHandler>(m_paramsDoc.get());
            m_forward = 1;
            return m_builder->OnBeginElement(name, attributes, length);
        }
        if (Is(name, u"dataset")) {
            role = kDatasetEl;
            BeginDataset(name, attributes, length);
        }
        break;
    case kDatasetEl:
        if (Is(name, u"column")) {
            role = kColumnEl;
            const Xe_NamedStrList& a = AttributesNN(attributes, length);
            id = a.Str(u"id");
            type = a.Str(u"type");
        } else if (Is(name, u"colinfo")) {
            Xe_ColInfo c;
            if (ColumnFrom(AttributesNN(attributes, length), m_dataset->IsGroup() != 0, c))
                m_dataset->AddColumn(&c);
            ColumnsChanged();
        } else if (Is(name, u"record")) {
            role = kRecordEl;
            BeginRecord(attributes, length);
        }
        break;
    case kRecordEl: {
        const Name& child = RecordChild(name);
        if (OrgRecord(child)) {
            role = kOrgEl;
        } else if ((col = ValueColumn(child, kind)) >= 0) {
            role = kValueEl;
            into = m_rec;
        }
        break;
    }
    case kOrgEl:
        if ((col = ValueColumn(RecordChild(name), kind)) >= 0) {
            role = kValueEl;
            into = &m_org;
        }
        break;
    default: break;
    }
    if (++m_depth == (int)m_frames.size()) m_frames.resize(m_frames.size() * 2);
    Frame& f = m_frames[(size_t)m_depth];
    f.role = role;
    f.kind = kind;
    f.list = false;
    f.firstText = false;
    f.children = 0;
    f.col = col;
    f.into = into;
    f.text.Empty();
    f.number = false;
    f.first.Empty();
    f.id = id;
    f.type = type;
    return XE_SAX_MODE_NORMAL;
}

int Xe_XmlStreamReader::OnEndElement(const Xe_WString& name, int& stop) {
    if (m_forward > 0) {
        m_builder->OnEndElement(name, stop);
        if (--m_forward == 0) Forward();
        return 1;
    }
    if (m_depth == 0) return 0;
    Frame& f = m_frames[(size_t)m_depth--];
    switch (f.role) {
    case kMaybeRoot:
        // Never given a child: the root when its kind is one FindTop takes.
        if (f.kind == XE_DOM_ELEMENT || f.kind == XE_DOM_TEXTELEM) m_rootFound = m_rootEmpty = true;
        break;
    case kTopXml:
        if (f.kind == XE_DOM_DECL && !m_declFound) {
            m_declFound = true;
            m_encoding = f.id;
        }
        break;
    case kDatasetEl: EndDataset(); break;
    case kColumnEl:
        ConstColumnFrom(*m_dataset, f.id, f.type, ValueText(f), -1);
        ColumnsChanged();
        break;
    case kRecordEl: EndRecord(); break;
    case kValueEl:
        // A number is the element's own text: its kind stays a text element.
        if (f.number && f.col < m_dataset->m_colList.Count()) {
            if (m_dataset->m_colList[f.col].m_nType == XE_COL_INT)
                f.into->SetInteger(f.col, f.integer);
            else
                f.into->SetDecimal(f.col, f.decimal);
            break;
        }
        Spell(f);
        Value(f.into, f.col, ValueText(f), f.kind);
        break;
    default: break;
    }
    return 1;
}

void Xe_XmlStreamReader::OnLeaf(const Leaf& leaf, const WCHAR* attributes, int length) {
    Frame& parent = Top();
    if (parent.role == kIgnored) return;
    if (parent.role == kTop) {
        if (leaf.kind == XE_DOM_DECL && !m_declFound && Is(leaf.tag, u"xml")) {
            m_declFound = true;
            Attributes(attributes, length);
            m_encoding = m_attrNode.GetAttrStr(u"encoding");
        } else if (leaf.kind == XE_DOM_EMPTY && !m_rootFound && Is(leaf.tag, u"root")) {
            m_rootFound = m_rootEmpty = true;
        }
        return;
    }
    AddChild(parent, leaf.kind == XE_DOM_TEXT || leaf.kind == XE_DOM_CDATA, leaf.text);
    int col;
    switch (parent.role) {
    case kRoot:
        if (!m_paramsSeen && !leaf.tag.IsEmpty() && xe_xml::SameName(leaf.tag, u"params")) {
            m_paramsSeen = true; // no "param" in it: the variables stay empty
        } else if (Is(leaf.tag, u"dataset")) {
            BeginDataset(leaf.tag, attributes, length);
            EndDataset();
        }
        break;
    case kDatasetEl:
        if (Is(leaf.tag, u"column")) {
            const Xe_NamedStrList& a = AttributesNN(attributes, length);
            ConstColumnFrom(*m_dataset, a.Str(u"id"), a.Str(u"type"), leaf.text, -1);
            ColumnsChanged();
        } else if (Is(leaf.tag, u"colinfo")) {
            Xe_ColInfo c;
            if (ColumnFrom(AttributesNN(attributes, length), m_dataset->IsGroup() != 0, c))
                m_dataset->AddColumn(&c);
            ColumnsChanged();
        } else if (Is(leaf.tag, u"record")) {
            BeginRecord(attributes, length);
            EndRecord();
        }
        break;
    case kRecordEl: {
        const Name& child = RecordChild(leaf.tag);
        if (OrgRecord(child)) break; // an original without values
        if ((col = ValueColumn(child, leaf.kind)) >= 0) Value(m_rec, col, leaf.text, leaf.kind);
        break;
    }
    case kOrgEl:
        if ((col = ValueColumn(RecordChild(leaf.tag), leaf.kind)) >= 0) Value(&m_org, col, leaf.text, leaf.kind);
        break;
    default: break;
    }
}

void Xe_XmlStreamReader::Content(const WCHAR* text, int length, bool cdata) {
    if (length <= 0) return;
    Frame& f = Top();
    if (f.role == kIgnored || f.role == kTop) return;
    // The text of a text column's value stays as its cell: its buffer comes from the
    // rows' arena. Other texts are read and dropped, and go back to the pools.
    Xe_SlabArena* arena = f.role == kValueEl && f.col >= 0 && f.col < m_dataset->m_colList.Count() &&
                                  KeptAsText(m_dataset->m_colList[f.col].m_nType)
                              ? &m_dataset->m_rowArena
                              : nullptr;
    const auto fill = [&](Xe_WString& target) {
        if (cdata)
            target.SetIn(text, length, arena);
        else
            target.DecodeXmlIn(text, length, arena);
    };
    if (!f.list) {
        if ((f.text.IsEmpty() && !f.number) || f.kind == XE_DOM_ELEMENT) {
            f.kind = cdata ? XE_DOM_CDATAELEM : XE_DOM_TEXTELEM;
            f.number = !cdata && NumberText(f, text, length);
            if (!f.number) fill(f.text);
            return;
        }
        // A second piece of content: the first one moves into a child.
        Spell(f);
        const Xe_WString moved = f.text;
        const int movedKind = f.kind == XE_DOM_CDATAELEM ? XE_DOM_CDATA : XE_DOM_TEXT;
        f.text.Empty();
        f.kind = XE_DOM_ELEMENT;
        OnLeaf(Leaf{movedKind, kNoText, moved}, nullptr, 0);
    }
    Xe_WString piece;
    fill(piece);
    OnLeaf(Leaf{cdata ? XE_DOM_CDATA : XE_DOM_TEXT, kNoText, piece}, nullptr, 0);
}

int Xe_XmlStreamReader::OnXmlElement(const Xe_WString& name, const WCHAR* text, int length) {
    if (m_forward > 0) return m_builder->OnXmlElement(name, text, length);
    if (Top().role == kIgnored) return 1;
    // Instructions other than the declaration keep their text.
    Xe_WString own;
    if (length > 0 && xe_stricmp2W(name, u"xml") != 0) own.Set(text, length);
    OnLeaf(Leaf{XE_DOM_DECL, name, own}, text, length);
    return 1;
}

int Xe_XmlStreamReader::OnDocType(const Xe_WString& name, const WCHAR* text, int length) {
    if (m_forward > 0) return m_builder->OnDocType(name, text, length);
    if (!text || length <= 0 || Top().role == kIgnored) return 1;
    const Xe_WString own(text, length);
    OnLeaf(Leaf{XE_DOM_DOCTYPE, name, own}, nullptr, 0);
    return 1;
}

int Xe_XmlStreamReader::OnSingleElement(const Xe_WString& name, const WCHAR* attributes, int length) {
    if (m_forward > 0) return m_builder->OnSingleElement(name, attributes, length);
    OnLeaf(Leaf{XE_DOM_EMPTY, name, kNoText}, attributes, length);
    return 1;
}

int Xe_XmlStreamReader::OnText(const WCHAR* text, int length) {
    if (m_forward > 0) return m_builder->OnText(text, length);
    Content(text, length, false);
    return 1;
}

int Xe_XmlStreamReader::OnCData(const WCHAR* text, int length) {
    if (m_forward > 0) return m_builder->OnCData(text, length);
    Content(text, length, true);
    return 1;
}

int XeXmlStreamLoad(Xe_VariableList& variables, Xe_DatasetList& datasets, const Xe_Buffer& in,
                    unsigned int& codePage) {
    variables.Clear();
    datasets.Clear();
    codePage = XeGetLocaleCP();
    if (Xe_XmlDOM::IsBin(in)) {
        Xe_XmlDOM doc;
        if (doc.LoadBin(in) < 0) return -1;
        return ReadTree(doc, variables, datasets, codePage);
    }
    Xe_XmlStreamReader reader(variables, datasets);
    return reader.Read(in, codePage);
}

// ---------------------------------------------------------------- streaming reader

enum {
    kTop = 0,
    kParams = 1,
    kParam = 2,
    kDataset = 10,
    kSkipDataset = 11,
    kConst = 12,
    kColInfo = 13,
    kRecord = 14,
    kOrgRecord = 15,
    kValue = 16,
    kOrgValue = 17,
};

Xe_DataSAXCtxHandler::Xe_DataSAXCtxHandler(Xe_Dataset* dataset, Xe_VariableList* variables,
                                           Xe_DatasetList* datasets)
    : m_pDataset(dataset), m_pVariables(variables), m_pDatasets(datasets), m_nRecord(-1), m_nCodePage(0),
      m_nMode(dataset ? kDataset : kTop), m_nType(0), m_nRow(-1), m_nOrgIdx(-1), m_nColIdx(-1),
      m_nValueText(0), m_nElemKind(0) {}

int Xe_DataSAXCtxHandler::OnGetCodePage(unsigned int codePage) {
    m_nCodePage = codePage;
    return 1;
}

int Xe_DataSAXCtxHandler::OnXmlElement(const Xe_WString&, const WCHAR*, int) {
    return 1;
}

int Xe_DataSAXCtxHandler::OnDocType(const Xe_WString&, const WCHAR*, int) {
    return 1;
}

int Xe_DataSAXCtxHandler::OnSpace(const WCHAR*, int) {
    return 1;
}

int Xe_DataSAXCtxHandler::OnComment(const WCHAR*, int) {
    return 1;
}

Xe_Record* Xe_DataSAXCtxHandler::Current() {
    if (!m_pDataset) return nullptr;
    if (m_nMode == kOrgRecord || m_nMode == kOrgValue) return m_pDataset->m_orgList.GetSafeItem(m_nOrgIdx);
    return m_pDataset->m_recList.GetSafeItem(m_nRow, m_pDataset->m_rowArena);
}

void Xe_DataSAXCtxHandler::Element(const Xe_WString& name, const WCHAR* attributes, int length,
                                   bool single) {
    Xe_NamedStrList attrs;
    if (attributes && length > 0) attrs.ParseStr(Xe_WString(attributes, length), 1);
    if (m_nMode == kRecord || m_nMode == kOrgRecord) {
        // A value element; an empty one leaves its cell null.
        if (single) return;
        m_nColIdx = m_pDataset ? ColumnOf(name) : -1;
        if (m_nColIdx >= m_pDataset->m_colList.Count()) m_nColIdx = -1;
        m_nValueText = 0;
        m_nMode = m_nMode == kRecord ? kValue : kOrgValue;
        return;
    }
    if (Is(name, u"root")) {
        // A reader of one dataset may be given the whole document; "root" inside a
        // dataset is an element like any other, as the document reader sees it.
        if (!single && m_nMode == kDataset && !m_pDatasets && m_pDataset && m_pDataset->GetColCount() == 0 &&
            m_pDataset->GetRowCountNF() == 0)
            m_nMode = kTop;
        return;
    }
    if (Is(name, u"params")) {
        if (!single && m_nMode == kTop && m_pVariables) m_nMode = kParams;
        return;
    }
    if (Is(name, u"param")) {
        if (m_nMode != kParams || single) return;
        // A value travels as the element's text, as the document reader takes it.
        m_strId = attrs.Str(u"id");
        m_nType = Xe_Variant::GetTypeNo(attrs.Str(u"type"));
        m_pVariables->AddVariable(m_strId, Xe_Variant());
        m_nMode = kParam;
        return;
    }
    if (Is(name, u"dataset")) {
        if (!(m_nMode == kTop || (m_nMode == kDataset && !m_pVariables))) return;
        if (m_pDatasets) {
            const Xe_WString& id = attrs.Str(u"id");
            int at = m_pDatasets->FindId(id);
            if (at < 0) {
                Xe_Dataset fresh;
                fresh.m_strId = id;
                at = m_pDatasets->AddDataset(id, &fresh);
            }
            m_pDataset = m_pDatasets->GetSafeItem(at, 0);
            // The same id again replaces the dataset, as the document reader does.
            if (m_pDataset) m_pDataset->ClearAll();
        } else if (m_pDataset && !attrs.Str(u"id").IsEmpty()) {
            m_pDataset->m_strId = attrs.Str(u"id");
        }
        if (!m_pDataset) return;
        if (single) {
            Finish();
            return;
        }
        m_nMode = kDataset;
        return;
    }
    if (m_nMode != kDataset || !m_pDataset) return;
    if (Is(name, u"column")) {
        m_strId = attrs.Str(u"id");
        m_nType = Xe_Variant::GetTypeNo(attrs.Str(u"type"));
        if (!m_strId.IsEmpty()) m_pDataset->AddConstColumn(m_strId, Xe_Variant());
        if (!single) m_nMode = kConst;
        return;
    }
    if (Is(name, u"colinfo")) {
        Xe_ColInfo c;
        if (!ColumnFrom(attrs, m_pDataset->IsGroup() != 0, c)) {
            m_nMode = kSkipDataset;
            return;
        }
        m_pDataset->AddColumn(&c);
        if (!single) m_nMode = kColInfo;
        return;
    }
    if (Is(name, u"record")) {
        Xe_Dataset& d = *m_pDataset;
        m_nRow = d.PlaceNewRecord(d.m_recList, d.m_recList.Count(), d.m_colList.Count(),
                                  Xe_Dataset::GetXmlTypeValue(&attrs));
        m_nOrgIdx = -1;
        if (!single) {
            m_nMode = kRecord;
            return;
        }
        m_nMode = kRecord;
        int stop = 0;
        OnEndElement(name, stop);
        return;
    }
}

namespace {

// Modes whose element holds only text: an element inside is passed over whole.
bool TextOnly(int mode) {
    return mode == kValue || mode == kOrgValue || mode == kSkipDataset || mode == kConst ||
           mode == kParam || mode == kColInfo;
}

} // namespace

int Xe_DataSAXCtxHandler::OnBeginElement(const Xe_WString& name, const WCHAR* attributes, int length) {
    if (m_nElemKind > 0) {
        ++m_nElemKind;
        return XE_SAX_MODE_NORMAL;
    }
    if (m_nMode == kRecord && Is(name, u"org_record") && m_pDataset) {
        Xe_Record* row = m_pDataset->m_recList.GetSafeItem(m_nRow, m_pDataset->m_rowArena);
        if (row && row->GetType() == XE_ROW_UPDATE && m_nOrgIdx < 0) {
            Xe_Record org(m_pDataset->m_colList.Count());
            org.SetType(XE_ROW_UPDATE);
            org.SetOrgIdxINT(m_nRow);
            m_nOrgIdx = m_pDataset->m_orgList.Add(&org);
            row = m_pDataset->m_recList.GetSafeItem(m_nRow, m_pDataset->m_rowArena);
            row->SetOrgIdxINT(m_nOrgIdx);
            m_nMode = kOrgRecord;
        } else {
            m_nElemKind = 1; // an original the document reader does not take either
        }
        return XE_SAX_MODE_NORMAL;
    }
    if (TextOnly(m_nMode)) {
        m_nElemKind = 1;
        return XE_SAX_MODE_NORMAL;
    }
    Element(name, attributes, length, false);
    return XE_SAX_MODE_NORMAL;
}

int Xe_DataSAXCtxHandler::OnSingleElement(const Xe_WString& name, const WCHAR* attributes, int length) {
    if (m_nElemKind > 0 || TextOnly(m_nMode)) return 1;
    Element(name, attributes, length, true);
    return 1;
}

int Xe_DataSAXCtxHandler::ColumnOf(const Xe_WString& name) {
    ULONGLONG columns = 0;
    unsigned int constants = 0;
    m_pDataset->GetColumnStamp(columns, constants);
    if (m_pNamesOf != m_pDataset || m_nNamesColumns != columns || m_nNamesConstants != constants) {
        m_pNamesOf = m_pDataset;
        m_nNamesColumns = columns;
        m_nNamesConstants = constants;
        for (NameSlot& slot : m_names) slot.used = false;
    }
    const WCHAR* p = name;
    const int n = name.GetLength();
    unsigned h = (unsigned)n * 31u;
    if (n > 0) h += (unsigned)p[0] * 7u + (unsigned)p[n - 1] * 13u + (unsigned)p[n >> 1];
    NameSlot& slot = m_names[h % NAME_SLOTS];
    if (slot.used && slot.name.GetLength() == n &&
        (n == 0 || std::memcmp((const WCHAR*)slot.name, p, (size_t)n * sizeof(WCHAR)) == 0))
        return slot.col;
    slot.name = name;
    slot.col = m_pDataset->GetColIndex(name);
    slot.used = true;
    return slot.col;
}

namespace {

bool IsXmlWhite(WCHAR c) {
    return c == 9 || c == 10 || c == 13 || c == 32;
}

} // namespace

bool Xe_DataSAXCtxHandler::PlainValue(const WCHAR* text, int length) {
    // Only text the general way would take unchanged: nothing to cut at a "<", trim
    // or decode.
    if (m_nColIdx < 0 || !m_pDataset || length <= 0) return false;
    if (IsXmlWhite(text[0]) || IsXmlWhite(text[length - 1])) return false;
    // A 0 in the text would end it for some of the general way's steps.
    for (int i = 0; i < length; ++i)
        if (text[i] == u'<' || text[i] == u'&' || text[i] == 0) return false;
    const int type = m_pDataset->m_colList[m_nColIdx].m_nType;
    LONG number = 0;
    double x = 0;
    switch (type) {
    case XE_COL_INT:
        if (!xe_dataset::PlainInteger(text, length, number)) return false;
        break;
    case XE_COL_DECIMAL: {
        // Texts a locale rule would rewrite before reading go the general way.
        const int lcid = m_pDataset->m_nNumberLCID;
        if (length > 63 || XeChkLCID(XeGetLCID()) || (lcid > 0 && XeChkLCID((unsigned)lcid))) return false;
        WCHAR copy[64];
        std::memcpy(copy, text, (size_t)length * sizeof(WCHAR));
        copy[length] = 0;
        x = xeport::CrtWcstod(copy, nullptr);
        break;
    }
    case XE_COL_CURRENCY:
    case XE_COL_DATE:
    case XE_COL_BLOB: return false;
    default: break; // a text: the cell takes it as it stands
    }
    Xe_Record* rec = Current();
    if (!rec) return true; // the general way sets nothing either
    if (type == XE_COL_INT)
        rec->SetInteger(m_nColIdx, number);
    else if (type == XE_COL_DECIMAL)
        rec->SetDecimal(m_nColIdx, x);
    else {
        Xe_WString kept;
        kept.SetIn(text, length, &m_pDataset->m_rowArena);
        rec->SetStr(m_nColIdx, static_cast<Xe_WString&&>(kept));
    }
    m_nValueText = 1;
    return true;
}

void Xe_DataSAXCtxHandler::Value(const WCHAR* text, int length, bool cdata) {
    if (m_nElemKind > 0) return; // inside an element passed over
    // Only a parameter, a constant column and a value take their text; the blanks
    // between the other elements are passed over before anything is made of them.
    if (m_nMode != kParam && m_nMode != kConst && m_nMode != kValue && m_nMode != kOrgValue) return;
    if (!cdata && (m_nMode == kValue || m_nMode == kOrgValue) && PlainValue(text, length)) return;
    Xe_WString t(text, length);
    if (!cdata) {
        // A run cut by the end of a piece is delivered again whole with the next
        // piece, so the last delivery holds. Character data holds no "<": one there
        // starts a tag that the piece cut, and only the text before it counts.
        const int lt = t.Find(u'<');
        if (lt >= 0) t = t.Left(lt);
        t.Trim();
        t = t.DecodeXml();
    }
    const bool empty = t.IsEmpty();
    if (empty && cdata) return;
    const int lcid = m_pDataset ? m_pDataset->m_nNumberLCID : -1;
    switch (m_nMode) {
    case kParam: {
        if (!m_pVariables) return;
        const int at = m_pVariables->FindId(m_strId);
        if (at < 0) return;
        const Xe_Variant asText(t);
        Xe_Variant v;
        if (!empty) switch (m_nType) {
            case XE_VAR_INTEGER: v.Set(asText.ToInteger()); break;
            case XE_VAR_DECIMAL: v.Set(asText.ToDouble()); break;
            default: v.Set(t); break;
            }
        m_pVariables->SetVariant(at, v);
        return;
    }
    case kConst: {
        if (m_strId.IsEmpty() || !m_pDataset) return;
        Xe_Variant v;
        ConstFrom(t, m_nType, lcid, v);
        m_pDataset->SetConstColumn(m_strId, &v);
        return;
    }
    case kValue:
    case kOrgValue: {
        if (m_nColIdx < 0) return;
        Xe_Record* rec = Current();
        if (!rec) return;
        if (empty) {
            rec->Set(m_nColIdx, nullptr, 1);
            m_nValueText = 0;
            return;
        }
        CellFrom(t, m_pDataset->m_colList[m_nColIdx].m_nType, lcid, IntoCell{*rec, m_nColIdx});
        m_nValueText = 1;
        return;
    }
    default: return;
    }
}

int Xe_DataSAXCtxHandler::OnText(const WCHAR* text, int length) {
    Value(text, length, false);
    return 1;
}

int Xe_DataSAXCtxHandler::OnCData(const WCHAR* text, int length) {
    Value(text, length, true);
    return 1;
}

void Xe_DataSAXCtxHandler::Finish() {
    // A group dataset recalculates its grouping with the groups; Regroup is the hook.
    if (m_pDataset && m_pDataset->m_strFilter.IsEmpty() && !m_pDataset->m_strGroupKey.IsEmpty())
        m_pDataset->Regroup();
}

int Xe_DataSAXCtxHandler::OnEndElement(const Xe_WString& name, int& stop) {
    if (m_nElemKind > 0) {
        --m_nElemKind;
        return 1;
    }
    switch (m_nMode) {
    case kValue:
    case kOrgValue: {
        if (m_nColIdx >= 0 && !m_nValueText && KeepsEmptyText(m_pDataset->m_colList[m_nColIdx].m_nType))
            if (Xe_Record* rec = Current()) rec->SetStr(m_nColIdx, Xe_WString(u""));
        m_nMode = m_nMode == kValue ? kRecord : kOrgRecord;
        return 1;
    }
    case kParam: m_nMode = kParams; return 1;
    case kConst:
    case kColInfo: m_nMode = kDataset; return 1;
    case kOrgRecord:
        m_nMode = kRecord;
        return 1;
    case kRecord: {
        m_nMode = kDataset;
        Xe_Record* row = m_pDataset ? m_pDataset->m_recList.GetSafeItem(m_nRow, m_pDataset->m_rowArena) : nullptr;
        if (!row) return 1;
        if (row->GetType() == XE_ROW_DELETE) {
            // A stream carries no former place of a deleted row.
            m_pDataset->m_orgList.Add(row);
            m_pDataset->m_recList.Delete(m_nRow, 1);
        } else if (row->GetType() == XE_ROW_INSERT) {
            ++m_pDataset->m_nInsertCount;
        }
        m_nRow = -1;
        return 1;
    }
    case kParams:
        if (Is(name, u"params")) {
            m_nMode = kTop;
            stop = 1;
        }
        return 1;
    case kDataset:
    case kSkipDataset:
        if (Is(name, u"dataset")) {
            Finish();
            m_nMode = kTop;
            stop = 1;
        }
        return 1;
    default: return 1;
    }
}
