/*
 * Turns the tokenizer's events into variables, datasets, rows and cells by means of one state,
 * m_nMode. Start tags and empty elements both go to Element, which reads the attributes, creates
 * the target and, where an end tag will follow, moves the state inward. Text and CDATA go to
 * Value, which stores by the current state, and OnEndElement moves the state back out. Between
 * these calls m_strId, m_nType, m_nColIdx, m_nRow and m_nOrgIdx remember what is being filled.
 * Value elements look up their column by name as they arrive, so the "colinfo" elements must come
 * before the records that use them.
 */
#include "plugins/XeHttpAdp/Xe_DataSAXCtxHandler_OLD.h"

#include "XeBaseLib/Xe_AString.h"
#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_DateTime.h"
#include "XeClassLib/Xe_NamedStr.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

bool Is(const Xe_WString& name, const WCHAR* tag) { return xe_stricmp2W(name, tag) == 0; }

// The summary flags of a "summ" attribute.
WORD SummFlags(const Xe_WString& summ, bool present) {
    // A missing attribute and an unknown word both give 1. Only the first four characters are
    // compared for "text", because the rest of that attribute carries the text itself.
    if (!present) return 1;
    if (Is(summ, u"count")) return 17;
    if (Is(summ, u"sum")) return 33;
    if (Is(summ, u"max")) return 49;
    if (Is(summ, u"min")) return 65;
    if (Is(summ, u"avg")) return 81;
    if (summ.GetLength() >= 4 && xe_strnicmpW(summ, u"text", 4) == 0) return 97;
    return 1;
}

Xe_Buffer FromBase64(const Xe_WString& text) {
    const Xe_AString b64(text, -1, 65001);
    Xe_Buffer bytes;
    bytes.DecodeBase64(b64, b64.GetLength());
    return bytes;
}

// Character data holds no "<": one there starts a tag that the end of a piece cut,
// and the tokenizer delivers the whole run again with the next piece.
Xe_WString RunText(const WCHAR* text, int length) {
    Xe_WString t(text, length);
    const int lt = t.Find(u'<');
    if (lt >= 0) t = t.Left(lt);
    return t;
}

} // namespace

Xe_DataSAXCtxHandler_OLD::Xe_DataSAXCtxHandler_OLD(Xe_Dataset* dataset, Xe_VariableList* variables,
                                                   Xe_DatasetList* datasets)
    : Xe_DataSAXCtxHandler(dataset, variables, datasets) {
    // A given dataset starts the reader inside a section, so "colinfo" and "record" count even
    // without a "dataset" element around them. A "root" start tag still takes it back to
    // S_OUTSIDE.
    m_nMode = dataset ? S_DATASET : S_OUTSIDE;
    m_nType = XE_VAR_STRING;
    m_nRecord = -1;
}

int Xe_DataSAXCtxHandler_OLD::OnGetCodePage(unsigned int codePage) {
    m_nCodePage = codePage;
    return 1;
}

int Xe_DataSAXCtxHandler_OLD::OnXmlElement(const Xe_WString&, const WCHAR*, int) { return 1; }
int Xe_DataSAXCtxHandler_OLD::OnDocType(const Xe_WString&, const WCHAR*, int) { return 1; }
int Xe_DataSAXCtxHandler_OLD::OnSpace(const WCHAR*, int) { return 1; }
int Xe_DataSAXCtxHandler_OLD::OnComment(const WCHAR*, int) { return 1; }

// Callers pass decode as true only for plain element text; attribute values and CDATA come with
// false, since decoding them would change a literal "&amp;". The flag matters for blobs and
// strings only, and a type without a case of its own becomes a string.
Xe_Variant Xe_DataSAXCtxHandler_OLD::ParamValue(const Xe_WString& text, int type, bool decode) {
    Xe_Variant v;
    switch (type) {
    case XE_VAR_INTEGER: v.Set((LONG)text.ToInteger()); break;
    case XE_VAR_DECIMAL: v.Set(text.ToDouble()); break;
    case XE_VAR_CURRENCY: v.SetCurrency((const WCHAR*)text); break;
    case XE_VAR_DATE: {
        Xe_DateTime d;
        d.SetDateTime((const WCHAR*)text);
        v = Xe_Variant(d);
        break;
    }
    // Entities are resolved before the Base64 step, which needs the bare characters.
    case XE_VAR_BLOB: v.SetBinary(FromBase64(decode ? text.DecodeXml() : text)); break;
    default: v = Xe_Variant(decode ? text.DecodeXml() : text); break;
    }
    return v;
}

// Maps the column type to the parameter type and leaves the conversion to ParamValue, so a cell
// and a parameter with the same text convert alike. Unlisted column types are read as strings.
Xe_Variant Xe_DataSAXCtxHandler_OLD::ColumnValue(const Xe_WString& text, int columnType, bool decode) {
    switch (columnType) {
    case XE_COL_INT: return ParamValue(text, XE_VAR_INTEGER, decode);
    case XE_COL_DECIMAL: return ParamValue(text, XE_VAR_DECIMAL, decode);
    case XE_COL_CURRENCY: return ParamValue(text, XE_VAR_CURRENCY, decode);
    case XE_COL_DATE: return ParamValue(text, XE_VAR_DATE, decode);
    case XE_COL_BLOB: return ParamValue(text, XE_VAR_BLOB, decode);
    default: return ParamValue(text, XE_VAR_STRING, decode);
    }
}

// Picks the target row from the state: the original while an "org_record" is open, otherwise the
// stored row, and null when no record is open. Both original states are tested because a value in
// an empty element is stored while the state is still S_ORG_RECORD.
Xe_Record* Xe_DataSAXCtxHandler_OLD::Record() {
    if (!m_pDataset || m_nRow < 0) return nullptr;
    if (m_nMode == S_ORG_RECORD || m_nMode == S_ORG_VALUE) return m_pDataset->GetOrgRecord(m_nOrgIdx);
    return m_pDataset->GetStoredRecord(m_nRow);
}

void Xe_DataSAXCtxHandler_OLD::SetCell(const Xe_WString& text, bool decode) {
    Xe_Record* rec = Record();
    // Only stored columns have cells; a constant column's name is no value element.
    if (!rec || m_nColIdx < 0 || m_nColIdx >= m_pDataset->GetColCount() - m_pDataset->GetConstCount()) return;
    // The column's declared type decides the conversion. With five columns, two of them constant,
    // indexes 0 to 2 get this far and 3 and 4 are dropped above.
    const Xe_ColInfo* col = m_pDataset->GetColInfo(m_nColIdx);
    if (!col) return;
    const Xe_Variant v = ColumnValue(text, col->GetType(), decode);
    rec->SetColumn(m_nColIdx, &v);
}

// Serves start tags and empty elements alike. An empty element (single) brings no end event, so it
// must never enter a state that waits for one; every inward state change below is kept from it.
void Xe_DataSAXCtxHandler_OLD::Element(const Xe_WString& name, const WCHAR* attributes, int length, bool single) {
    Xe_NamedStrList attrs;
    if (attributes && length > 0) attrs.ParseStr(Xe_WString(attributes, length), 1);

    // This test comes before the fixed tag names, so that a column called "param" or "record" is
    // still read as a value inside a record.
    if (m_nMode == S_RECORD || m_nMode == S_ORG_RECORD) {
        if (Is(name, u"org_record") && m_nMode == S_RECORD && m_pDataset && m_nRow >= 0) {
            const int org = m_pDataset->AddOrgRecord(m_nRow);
            if (org < 0) return;
            m_nOrgIdx = org;
            if (!single) m_nMode = S_ORG_RECORD;
            return;
        }
        // A value element, named by its column.
        m_nColIdx = m_pDataset ? m_pDataset->GetColIndex(name) : -1;
        if (single) {
            const Xe_WString& value = attrs.Str(u"value");
            // Attribute values arrive decoded already.
            if (!value.IsEmpty()) SetCell(value, false);
            m_nColIdx = -1;
            return;
        }
        // The two value states remember which record was open, so that the end tag returns to the
        // right one. The state changes even when no column matched; SetCell then drops the text.
        m_nMode = m_nMode == S_RECORD ? S_VALUE : S_ORG_VALUE;
        return;
    }
    if (Is(name, u"root")) {
        if (!single) m_nMode = S_OUTSIDE;
        return;
    }
    if (Is(name, u"params")) {
        if (!single && m_pVariables && m_nMode == S_OUTSIDE) m_nMode = S_PARAMS;
        return;
    }
    if (Is(name, u"param")) {
        if (m_nMode != S_PARAMS || !m_pVariables) return;
        m_strId = attrs.Str(u"id");
        m_nType = Xe_Variant::GetTypeNo(attrs.Str(u"type"));
        const Xe_WString& value = attrs.Str(u"value");
        if (single) {
            // An empty "param" element without a value adds no variable, whereas one with an end
            // tag adds an empty variable below.
            if (!value.IsEmpty()) m_pVariables->AddVariable(m_strId, ParamValue(value, m_nType, false));
            return;
        }
        // The variable must exist before its text arrives, because Value finds it by id and only
        // replaces its content. Element text therefore overrides a value attribute.
        m_pVariables->AddVariable(m_strId, value.IsEmpty() ? Xe_Variant() : ParamValue(value, m_nType, false));
        m_nMode = S_PARAM;
        return;
    }
    if (Is(name, u"dataset")) {
        if (single) {
            // An empty "dataset" only adds an entry to the list, and only if it has an id. The
            // current dataset and the state stay as they were.
            if (((m_nMode == S_OUTSIDE && m_pVariables) || (m_nMode == S_DATASET && !m_pVariables)) && m_pDatasets &&
                !attrs.Str(u"id").IsEmpty()) {
                Xe_Dataset fresh;
                fresh.SetId(attrs.Str(u"id"));
                m_pDatasets->AddDataset(attrs.Str(u"id"), &fresh);
            }
            return;
        }
        // S_DATASET is accepted too when there are no variables, because a reader built on a
        // dataset is already in that state when its first "dataset" tag comes.
        if (!(m_nMode == S_OUTSIDE || (m_nMode == S_DATASET && !m_pVariables))) return;
        Xe_WString id = attrs.Str(u"id");
        if (id.IsEmpty()) id = u"__NoName__";
        if (m_pDatasets) {
            Xe_Dataset fresh;
            fresh.SetId(id);
            const int at = m_pDatasets->AddDataset(id, &fresh);
            // The current dataset is fetched back from the list by index, since the local one ends
            // with this block. Without a list, the caller's dataset is filled and takes the id
            // only if it has none yet.
            m_pDataset = m_pDatasets->GetSafeItem(at, 0);
        } else if (m_pDataset && m_pDataset->m_strId.IsEmpty()) {
            m_pDataset->SetId(id);
        }
        // No row is current until a "record" opens, so Record returns null and no cell of an
        // earlier section can be written.
        m_nRow = m_nOrgIdx = -1;
        m_nMode = S_DATASET;
        return;
    }
    if (m_nMode != S_DATASET || !m_pDataset) return;
    if (Is(name, u"column")) {
        m_strId = attrs.Str(u"id");
        m_nType = Xe_ColList::GetTypeNo(attrs.Str(u"type"));
        const Xe_WString& value = attrs.Str(u"value");
        // The constant column is added at once, and later element text replaces its value. Without
        // an id nothing is added, yet S_CONST is still entered so that the end tag is matched.
        if (!m_strId.IsEmpty())
            m_pDataset->AddConstColumn(m_strId, value.IsEmpty() ? Xe_Variant() : ColumnValue(value, m_nType, false));
        if (!single) m_nMode = S_CONST;
        return;
    }
    if (Is(name, u"colinfo")) {
        const Xe_WString& id = attrs.Str(u"id");
        if (id.IsEmpty()) {
            // Only this element is passed over; the rest of the section still counts.
            if (!single) {
                m_nMode = S_SKIP_COLINFO;
                m_nSkipDepth = 0;
            }
            return;
        }
        Xe_ColInfo c(id);
        c.m_nType = (short)Xe_ColList::GetTypeNo(attrs.Str(u"type"));
        c.m_nSize = (short)attrs.Str(u"size").ToInteger();
        const Xe_WString& summ = attrs.Str(u"summ");
        c.m_nFlags = SummFlags(summ, attrs.FindId(u"summ") >= 0);
        // The first five characters are dropped: "text:Total" gives "Total", while a bare "text"
        // gives an empty string.
        if (c.m_nFlags == 97) c.m_strSumText = summ.GetLength() > 5 ? summ.Mid(5) : Xe_WString();
        m_pDataset->AddColumn(&c);
        if (!single) m_nMode = S_COLINFO;
        return;
    }
    if (Is(name, u"record")) {
        if (m_pDataset->AppendRow(0) < 0) return;
        // The new row is addressed as the last one by GetRowCountNF. An empty "record" element
        // keeps its row, but m_nRow goes back to -1 at once.
        m_nRow = m_pDataset->GetRowCountNF() - 1;
        m_nOrgIdx = -1;
        if (single) {
            m_nRow = -1;
            return;
        }
        if (Xe_Record* row = m_pDataset->GetStoredRecord(m_nRow)) {
            row->SetType(Xe_Dataset::GetXmlTypeValue(&attrs));
            row->SetOrgIdxINT(-1);
        }
        m_nMode = S_RECORD;
        return;
    }
}

int Xe_DataSAXCtxHandler_OLD::OnBeginElement(const Xe_WString& name, const WCHAR* attributes, int length) {
    if (m_nMode == S_SKIP_COLINFO) {
        // Counts only elements that will have an end tag; OnSingleElement leaves the depth alone,
        // or the count would never return to zero.
        ++m_nSkipDepth;
        return XE_SAX_MODE_NORMAL;
    }
    if (m_nMode == S_VALUE || m_nMode == S_ORG_VALUE || m_nMode == S_PARAM || m_nMode == S_CONST ||
        m_nMode == S_COLINFO)
        return XE_SAX_MODE_NORMAL; // text-only elements: markup inside is not data
    Element(name, attributes, length, false);
    return XE_SAX_MODE_NORMAL;
}

int Xe_DataSAXCtxHandler_OLD::OnSingleElement(const Xe_WString& name, const WCHAR* attributes, int length) {
    if (m_nMode == S_SKIP_COLINFO || m_nMode == S_VALUE || m_nMode == S_ORG_VALUE || m_nMode == S_PARAM ||
        m_nMode == S_CONST || m_nMode == S_COLINFO)
        return 1;
    Element(name, attributes, length, true);
    return 1;
}

int Xe_DataSAXCtxHandler_OLD::OnEndElement(const Xe_WString& name, int& stop) {
    switch (m_nMode) {
    case S_VALUE: m_nMode = S_RECORD; m_nColIdx = -1; return 1;
    // The original stays the current record until its own end.
    case S_ORG_VALUE: m_nMode = S_ORG_RECORD; m_nColIdx = -1; return 1;
    case S_SKIP_COLINFO:
        // For a passed-over "colinfo" holding one nested element, the depth goes 0, 1, 0, and the
        // next end tag, met at 0, closes the "colinfo" itself.
        if (m_nSkipDepth > 0)
            --m_nSkipDepth;
        else
            m_nMode = S_DATASET;
        return 1;
    case S_PARAMS:
        if (Is(name, u"params")) {
            m_nMode = S_OUTSIDE;
            stop = 1;
        }
        return 1;
    case S_PARAM:
        if (Is(name, u"param")) m_nMode = S_PARAMS;
        return 1;
    case S_DATASET:
        if (Is(name, u"dataset")) {
            m_nMode = S_OUTSIDE;
            stop = 1;
        }
        return 1;
    case S_CONST:
        if (Is(name, u"column")) m_nMode = S_DATASET;
        return 1;
    case S_COLINFO:
        if (Is(name, u"colinfo")) m_nMode = S_DATASET;
        return 1;
    case S_RECORD:
        if (Is(name, u"record")) {
            m_nMode = S_DATASET;
            // Closes the row for Record, so that nothing is written to it between records.
            m_nRow = -1;
        }
        return 1;
    case S_ORG_RECORD:
        if (Is(name, u"org_record")) m_nMode = S_RECORD;
        return 1;
    default: return 1;
    }
}

// Every store here replaces the old value instead of appending. A run delivered as "ab" and then
// again as "abcd" therefore ends as "abcd".
void Xe_DataSAXCtxHandler_OLD::Value(const WCHAR* text, int length, bool cdata) {
    Xe_WString t = cdata ? Xe_WString(text, length) : RunText(text, length);
    // CDATA keeps its outer spaces; plain text loses them before its entities are decoded.
    if (!cdata) t.Trim();
    // Blank text between tags must not wipe a value already taken from an attribute.
    if (t.IsEmpty()) return;
    switch (m_nMode) {
    case S_PARAM: {
        if (!m_pVariables) return;
        const int at = m_pVariables->FindId(m_strId);
        if (at >= 0) m_pVariables->SetVariant(at, ParamValue(t, m_nType, !cdata));
        return;
    }
    case S_CONST:
        if (m_pDataset && !m_strId.IsEmpty()) {
            const Xe_Variant v = ColumnValue(t, m_nType, !cdata);
            m_pDataset->SetConstColumn(m_strId, &v);
        }
        return;
    case S_VALUE:
    case S_ORG_VALUE: SetCell(t, !cdata); return;
    default: return;
    }
}

int Xe_DataSAXCtxHandler_OLD::OnText(const WCHAR* text, int length) {
    Value(text, length, false);
    return 1;
}

int Xe_DataSAXCtxHandler_OLD::OnCData(const WCHAR* text, int length) {
    Value(text, length, true);
    return 1;
}
