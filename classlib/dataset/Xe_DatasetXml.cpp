// The XML stream: a "root" holding "params" and one "dataset" element per dataset
// ("column", "colinfo", "record" with "org_record"), read whole through the
// document tree or as it arrives through Xe_DataSAXCtxHandler. Both readers give
// the same dataset for the same text.
#include <algorithm>
#include <vector>

#include "Xe_BaseUtil.h"

#include "Xe_AString.h"
#include "Xe_CodePage.h"
#include "Xe_DataStream.h"
#include "Xe_Dataset.h"
#include "Xe_NamedStr.h"
#include "Xe_StrFunc.h"
#include "Xe_XmlDOM.h"
#include "Xe_XmlOut.h"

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

bool KeepsEmptyText(int columnType) {
    switch (columnType) {
    case 1: case 3: case 6: case 7: case 10: case 11: case 12: return true;
    default: return false;
    }
}

// A cell's value from its text by the column type.
void CellFrom(const Xe_WString& text, int columnType, int lcid, Xe_Variant& out) {
    out.Clear();
    switch (columnType) {
    case XE_COL_INT: out.Set((LONG)text.ToInteger()); break;
    case XE_COL_DECIMAL: out.Set(ToDoubleForLang(text, lcid)); break;
    case XE_COL_CURRENCY: out.SetCurrency((const WCHAR*)text); break;
    case XE_COL_DATE: {
        Xe_DateTime d;
        d.SetDateTime((const WCHAR*)text);
        out.Set(d);
        break;
    }
    case XE_COL_BLOB: {
        const Xe_AString b64(text, -1, 0);
        Xe_Buffer bytes;
        bytes.DecodeBase64(b64, b64.GetLength());
        out.SetBinary(bytes);
        break;
    }
    default: out.Set(text); break;
    }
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
            ValueElement(rec, m_colList[k].m_strId, *r.GetItemNN(k), m_colList[k].m_nType, true, lcid);
        const Xe_Record* org = mode != 0 && t == XE_ROW_UPDATE ? m_orgList.GetItem(r.GetOrgIdx()) : nullptr;
        if (org) {
            Xe_DOMElement o;
            o.SetTag(u"org_record");
            o.SetKind(XE_DOM_ELEMENT);
            for (int k = 0; k < m_colList.Count(); ++k)
                ValueElement(o, m_colList[k].m_strId, *org->GetItemNN(k), m_colList[k].m_nType, false, lcid);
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
                ValueElement(rec, m_colList[k].m_strId, *r.GetItemNN(k), m_colList[k].m_nType, false, lcid);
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
    const auto values = [&](const Xe_Record& r, bool forLang, int depth) {
        for (int k = 0; k < columns; ++k) {
            const Xe_ColInfo& c = m_colList[k];
            WriteValue(out, c.m_strId, *r.GetItemNN(k), c.m_nType, forLang, lcid, depth);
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
            Xe_Variant value;
            ConstFrom(ValueText(*child), Xe_Variant::GetTypeNo(attrs.Str(u"type")), lcid, value);
            const Xe_WString& id = attrs.Str(u"id");
            if (!id.IsEmpty()) AddConstColumn(id, value);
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
                    const Xe_WString text = ValueText(*v);
                    Xe_Variant* cell = into.GetSafeItem(col);
                    if (!cell) continue;
                    const int type = m_colList[col].m_nType;
                    if (!text.IsEmpty())
                        CellFrom(text, type, lcid, *cell);
                    else if (v->GetKind() == XE_DOM_ELEMENT && KeepsEmptyText(type))
                        cell->Set(Xe_WString(u""));
                    else
                        cell->Clear();
                }
            };
            const int orgAt = child->FindChildItem(u"org_record", 0);
            if (row.GetType() == XE_ROW_UPDATE && orgAt >= 0) {
                Xe_Record org(m_colList.Count());
                org.SetType(XE_ROW_UPDATE);
                org.SetOrgIdxINT(stored);
                fill(*child->GetChildItem(orgAt), org);
                row.SetOrgIdxINT(m_orgList.Add(&org));
            }
            fill(*child, row);
            if (row.GetType() == XE_ROW_DELETE) {
                // A stream carries no former place of a deleted row.
                m_orgList.Add(&row);
                continue;
            }
            if (row.GetType() == XE_ROW_INSERT) ++m_nInsertCount;
            m_recList.Add(&row);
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

int XeXmlStreamLoad(Xe_VariableList& variables, Xe_DatasetList& datasets, const Xe_Buffer& in,
                    unsigned int& codePage) {
    variables.Clear();
    datasets.Clear();
    codePage = XeGetLocaleCP();
    Xe_XmlDOM doc;
    if (Xe_XmlDOM::IsBin(in)) {
        if (doc.LoadBin(in) < 0) return -1;
    } else if (!doc.LoadXML(in)) {
        return -1;
    }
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
    return m_pDataset->m_recList.GetSafeItem(m_nRow);
}

void Xe_DataSAXCtxHandler::Element(const Xe_WString& name, const WCHAR* attributes, int length,
                                   bool single) {
    Xe_NamedStrList attrs;
    if (attributes && length > 0) attrs.ParseStr(Xe_WString(attributes, length), 1);
    if (m_nMode == kRecord || m_nMode == kOrgRecord) {
        // A value element; an empty one leaves its cell null.
        if (single) return;
        m_nColIdx = m_pDataset ? m_pDataset->GetColIndex(name) : -1;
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
        Xe_Record row(m_pDataset->m_colList.Count());
        row.SetType(Xe_Dataset::GetXmlTypeValue(&attrs));
        m_nRow = m_pDataset->m_recList.Add(&row);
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
        Xe_Record* row = m_pDataset->m_recList.GetSafeItem(m_nRow);
        if (row && row->GetType() == XE_ROW_UPDATE && m_nOrgIdx < 0) {
            Xe_Record org(m_pDataset->m_colList.Count());
            org.SetType(XE_ROW_UPDATE);
            org.SetOrgIdxINT(m_nRow);
            m_nOrgIdx = m_pDataset->m_orgList.Add(&org);
            row = m_pDataset->m_recList.GetSafeItem(m_nRow);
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

void Xe_DataSAXCtxHandler::Value(const WCHAR* text, int length, bool cdata) {
    if (m_nElemKind > 0) return; // inside an element passed over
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
        Xe_Variant* cell = rec ? rec->GetSafeItem(m_nColIdx) : nullptr;
        if (!cell) return;
        if (empty) {
            cell->Clear();
            m_nValueText = 0;
            return;
        }
        CellFrom(t, m_pDataset->m_colList[m_nColIdx].m_nType, lcid, *cell);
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
            if (Xe_Record* rec = Current())
                if (Xe_Variant* cell = rec->GetSafeItem(m_nColIdx)) cell->Set(Xe_WString(u""));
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
        Xe_Record* row = m_pDataset ? m_pDataset->m_recList.GetSafeItem(m_nRow) : nullptr;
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
