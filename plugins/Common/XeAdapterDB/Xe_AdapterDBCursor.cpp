// The cursor base: the statement scan, literal binding and the value lookup that
// the drivers' own parameter binding shares.
#include <string>

#include "XeAdapterDB/Xe_AdapterDB.h"
#include "plugins/Common/XeAdapterDB/Xe_AdapterDBText.h"
#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeFrameLib/Xe_Provider.h"
#include "XeClassLib/Xe_Variable.h"

using namespace xe_adapterdb;

namespace {

// Characters of a placeholder name: ASCII letters and digits and "_".
inline bool IsNameChar(WCHAR c) {
    // Setting bit 32 folds an ASCII capital to its small letter: A (65) becomes a (97).
    return (c >= u'0' && c <= u'9') || ((c | 32) >= u'a' && (c | 32) <= u'z') || c == u'_';
}

// A longer name is cut here, and its remaining characters are scanned as ordinary statement text.
constexpr int kMaxName = 64;

// Where the scan of ParseStatement stands. Placeholders, INTO and FROM are recognised in NORMAL
// alone, so a colon in a quoted text or a comment stays plain text.
enum State { NORMAL, QUOTED, LINE_COMMENT, BLOCK_COMMENT };

} // namespace

Xe_AdapterDBCursor::Xe_AdapterDBCursor()
    : m_nPrepared(0), m_nExecuted(0), m_nResult(0), m_nFieldCount(0), m_nAffectedRows(0),
      m_pService(nullptr), m_nMapped(0), m_pColDataset(nullptr), m_colStamp(0), m_constStamp(0) {}

Xe_AdapterDBCursor::~Xe_AdapterDBCursor() = default;

void Xe_AdapterDBCursor::SetName(const WCHAR* name) {
    if (!name || !*name)
        m_strName.Empty();
    else
        m_strName = name;
}

// Needed before another statement can be scanned, since ParseStatement leaves a prepared cursor as
// it is. Forgetting the dataset makes the next binding look its columns up again.
void Xe_AdapterDBCursor::ResetStatement() {
    m_strPrepared.Empty();
    m_strSubstituted.Empty();
    m_strWritten.Empty();
    m_inputVars.Clear();
    m_intoVars.Clear();
    m_scanVars.Clear();
    m_markers.clear();
    m_textParams.Clear();
    m_paramPos.clear();
    m_markerVar.clear();
    m_nMapped = 0;
    m_pColDataset = nullptr;
    m_nPrepared = m_nExecuted = m_nResult = m_nFieldCount = 0;
}

// Scans the statement once, collecting the placeholder names and writing each placeholder in the
// form of the style: "b = :x" becomes "b = ?x?" for literals, "b = ?" for parameters, and stays as
// it is otherwise. A fresh scan returns 0; a cursor already prepared returns its number of input
// names. An empty statement returns 0 and leaves the cursor unprepared.
int Xe_AdapterDBCursor::ParseStatement(const Xe_WString& statement, int style, int stripComments) {
    if (m_nPrepared) return m_inputVars.Count();
    const int n = statement.GetLength();
    if (n == 0) return 0;
    const WCHAR* s = statement;

    int i = 0;
    while (i < n && (s[i] == u'\t' || s[i] == u'\n' || s[i] == u'\r' || s[i] == u' ')) ++i;
    // Only the first six characters after the leading blanks decide, so a statement that opens
    // with a comment counts as one without a result.
    m_nResult = n - i >= 6 && AsciiNoCaseAt(s + i, n - i, "select") ? 1 : 0;

    // The mixed style writes literals into a select and parameters into other statements.
    const int literalStyle =
        style == XE_DBSTYLE_LITERAL || (style == XE_DBSTYLE_MIXED && m_nResult);
    const int paramStyle =
        !literalStyle && (style == XE_DBSTYLE_ORDERED || style == XE_DBSTYLE_MIXED);
    const bool strip = stripComments != 0;

    std::u16string out;
    out.reserve((size_t)n + 16);
    State state = NORMAL;
    // Set between INTO and FROM of a select, where plain text is dropped and names go to
    // m_intoVars: "select a into :x from t" is written as "select a from t".
    bool into = false;
    i = 0;
    while (i < n) {
        const WCHAR c = s[i];
        switch (state) {
        case QUOTED:
            out += c;
            // A doubled quote closes the text and opens it again at once, so 'it''s' comes through
            // whole.
            if (c == u'\'') state = NORMAL;
            ++i;
            continue;
        case LINE_COMMENT:
            if (c == u'\r' || c == u'\n') {
                out += c; // the line's end always stays
                state = NORMAL;
            } else if (!strip && !into) {
                out += c;
            }
            ++i;
            continue;
        case BLOCK_COMMENT:
            if (c == u'*' && i + 1 < n && s[i + 1] == u'/') {
                if (!strip && !into) out += u"*/";
                // A comment stands between two tokens: stripped, it leaves a
                // blank so that they do not join ("a/**/b", "-/**/-").
                else if (strip && !into)
                    out += u' ';
                state = NORMAL;
                i += 2;
            } else {
                if (!strip && !into) out += c;
                ++i;
            }
            continue;
        case NORMAL:
            break;
        }

        if (c == u':') {
            int j = i + 1;
            while (j < n && j - (i + 1) < kMaxName && IsNameChar(s[j])) ++j;
            const Xe_WString name(s + i + 1, j - (i + 1));
            if (into) {
                m_intoVars.Add(name);
                i = j < n ? j + 1 : j; // the character after the name goes too
                continue;
            }
            // Both lists grow together, so the marker's index still finds its name in m_scanVars
            // after RemoveDupVars has shortened m_inputVars.
            const int var = m_inputVars.Add(name);
            m_scanVars.Add(name);
            // The position counts in the written text, not in the source, because stripping and
            // the styles shift everything after them.
            Marker m{(int)out.size(), 0, MARK_NAMED, var};
            if (literalStyle) {
                out += u'?';
                out.append(s + i + 1, (size_t)(j - (i + 1)));
                out += u'?';
                m.kind = MARK_LITERAL;
            } else if (paramStyle) {
                out += u'?';
                m.kind = MARK_PARAM;
            } else {
                out.append(s + i, (size_t)(j - i));
            }
            // Measured after writing: for :x the length is 3 as ?x?, 1 as ? and 2 as :x.
            m.len = (int)out.size() - m.pos;
            m_markers.push_back(m);
            i = j;
            continue;
        }
        if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            if (!strip && !into) out += u"--";
            state = LINE_COMMENT;
            i += 2;
            continue;
        }
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            if (!strip && !into) out += u"/*";
            state = BLOCK_COMMENT;
            i += 2;
            continue;
        }
        if (c == u'\'') {
            out += c;
            state = QUOTED;
            ++i;
            continue;
        }
        // The test for a result keeps the word in "insert into t", where it belongs to the
        // statement.
        if (m_nResult && !into && IsWordAt(s, n, i, "into")) {
            into = true;
            i += 4;
            continue;
        }
        if (into && IsWordAt(s, n, i, "from")) {
            into = false;
            out.append(s + i, 4);
            i += 4;
            continue;
        }
        if (!into) out += c;
        ++i;
    }

    m_strWritten.Set(out.data(), (int)out.size());
    if (strip) {
        m_strPrepared = m_strWritten;
    } else {
        // Without stripping the statement stays as written; the placeholders
        // written above are not in it.
        m_strPrepared = statement;
        // With no markers ReplaceBindValues copies the text through unchanged, though it still
        // looks up a value for each input name.
        m_markers.clear();
    }
    m_nPrepared = 1;
    m_nMapped = 0;
    return 0;
}

// Keeps the first of equal names. Running from the end means a deletion does not shift the entries
// still to be checked. Indexes may have moved, so the markers must be mapped again.
void Xe_AdapterDBCursor::RemoveDupVars() {
    for (int i = m_inputVars.Count() - 1; i >= 1; --i) {
        const WCHAR* name = *m_inputVars.GetItemNN(i);
        for (int k = 0; k < i; ++k) {
            if (xe_stricmp2W(*m_inputVars.GetItemNN(k), name) == 0) {
                m_inputVars.Delete(i, 1);
                break;
            }
        }
    }
    m_nMapped = 0;
}

// Ties each marker to its entry in m_inputVars. For the names x, y, x, reduced to x, y, the
// markers get 0, 1, 0. A marker whose name is no longer in the list keeps -1, and binding leaves
// its text in place.
void Xe_AdapterDBCursor::MapMarkers() {
    const int count = m_inputVars.Count();
    m_markerVar.assign(m_markers.size(), -1);
    for (size_t k = 0; k < m_markers.size(); ++k) {
        const WCHAR* name = *m_scanVars.GetItemNN(m_markers[k].var);
        // The scan's own index still holds while nothing was removed.
        const int same = m_markers[k].var;
        if (same < count && xe_stricmp2W(*m_inputVars.GetItemNN(same), name) == 0) {
            m_markerVar[k] = same;
            continue;
        }
        for (int v = 0; v < count; ++v) {
            if (xe_stricmp2W(*m_inputVars.GetItemNN(v), name) == 0) {
                m_markerVar[k] = v;
                break;
            }
        }
    }
    // The kept column indexes follow the order of m_inputVars, so they have to be found again as
    // well.
    m_pColDataset = nullptr;
    m_nMapped = 1;
}

namespace {

// The cell a name reads in a dataset, by the column index found for it: index
// >= 0 the column itself, below -1 the original of column -(index + 2).
const Xe_Variant* DatasetCell(const Xe_Dataset* ds, int row, int fromDeleted, int index) {
    if (row < 0) row = 0;
    if (index >= 0) return fromDeleted ? ds->GetDelColumn(row, index) : ds->GetColumn(row, index);
    // Undoes the coding of DatasetIndex: -2 is column 0, -5 is column 3.
    const int base = -(index + 2);
    // For a deleted row the base column's own cell is read, not an original value.
    return fromDeleted ? ds->GetDelColumn(row, base) : ds->GetOrgColumn(row, base);
}

// The index DatasetCell takes for a name; -1 when the dataset has no such column.
int DatasetIndex(const Xe_Dataset* ds, const WCHAR* name) {
    // The full name is tried first, so a real column price_old wins over the original of price.
    // Otherwise, with price at column 3, price_old gives -5. The offset of 2 keeps column 0 apart
    // from -1, which means not found.
    const int c = ds->GetColIndex(name);
    if (c >= 0) return c;
    const int n = xe_strlenW(name);
    if (n > 4 && xe_strnicmp2W(name + n - 4, u"_old", 4) == 0) {
        const Xe_WString base(name, n - 4);
        const int b = ds->GetColIndex(base);
        if (b >= 0) return -(b + 2);
    }
    return -1;
}

// A cell's value as binding takes it: a null cell of a STRING column is the
// empty text.
void TakeCell(const Xe_Dataset* ds, int index, const Xe_Variant* cell, Xe_Variant& out) {
    // A missing cell is treated like a null one.
    if (cell && cell->vt != XE_VAR_NULL) {
        out = *cell;
        return;
    }
    const int column = index >= 0 ? index : -(index + 2);
    const Xe_ColInfo* info = ds->GetColInfo(column);
    if (info && info->GetType() == XE_COL_STRING)
        out = Xe_WString();
    else
        out.Clear();
}

// A null return means that neither list has the name. A variable that is found but holds a null
// value still counts as found and ends the search.
const Xe_Variant* FromLists(Xe_Provider* provider, Xe_VariableListChain* chain, const WCHAR* name,
                            int chainFirst) {
    const Xe_Variant* v = nullptr;
    if (chainFirst && chain) v = chain->GetVar(name);
    if (!v && provider) v = provider->GetVar(name);
    if (!v && !chainFirst && chain) v = chain->GetVar(name);
    return v;
}

} // namespace

// Searches the dataset, chain and provider for BIND_DATASET_FIRST; the chain, provider and dataset
// for BIND_CHAIN_FIRST; and the provider, chain and dataset for other orders. Returns 0 when
// found; otherwise XE_DBERR_NO_VALUE, with out left untouched.
int Xe_AdapterDBCursor::FindBindValue(Xe_Provider* provider, Xe_VariableListChain* chain,
                                      const Xe_Dataset* dataset, int row, int fromDeleted,
                                      const WCHAR* name, Xe_Variant& out, int order) {
    const auto fromDataset = [&]() {
        if (!dataset) return false;
        const int index = DatasetIndex(dataset, name);
        // Other negative indexes are valid: they stand for original values.
        if (index == -1) return false;
        TakeCell(dataset, index, DatasetCell(dataset, row, fromDeleted, index), out);
        return true;
    };
    if (order == BIND_DATASET_FIRST) {
        if (fromDataset()) return 0;
        const Xe_Variant* v = chain ? chain->GetVar(name) : nullptr;
        if (!v && provider) v = provider->GetVar(name);
        if (!v) return XE_DBERR_NO_VALUE;
        out = *v;
        return 0;
    }
    if (const Xe_Variant* v = FromLists(provider, chain, name, order == BIND_CHAIN_FIRST)) {
        out = *v;
        return 0;
    }
    return fromDataset() ? 0 : XE_DBERR_NO_VALUE;
}

// Builds m_strSubstituted from the prepared text for one row. All values are looked up before any
// text is written, and an error returns early, leaving the earlier m_strSubstituted in place.
// Without a prepared statement the result is -1.
Xe_Result Xe_AdapterDBCursor::ReplaceBindValues(Xe_Provider* provider, Xe_VariableListChain* chain,
                                                const Xe_Dataset* dataset, int row,
                                                int fromDeleted) {
    Xe_Result result;
    if (!m_nPrepared) {
        result = -1;
        return result;
    }
    m_textParams.Clear();
    m_paramPos.clear();
    const int count = m_inputVars.Count();
    if (count == 0) {
        m_strSubstituted = m_strPrepared;
        return result;
    }
    if (!m_nMapped) MapMarkers();

    // Where the dataset's columns of the names are: found again only when the
    // dataset or its columns changed.
    if (dataset) {
        ULONGLONG stamp = 0;
        unsigned int constants = 0;
        dataset->GetColumnStamp(stamp, constants);
        // The size is compared too, as the indexes are kept one per input name and that number may
        // have changed.
        if (dataset != m_pColDataset || stamp != m_colStamp || constants != m_constStamp ||
            (int)m_colIndex.size() != count) {
            m_colIndex.resize((size_t)count);
            for (int v = 0; v < count; ++v)
                m_colIndex[(size_t)v] = DatasetIndex(dataset, *m_inputVars.GetItemNN(v));
            m_pColDataset = dataset;
            m_colStamp = stamp;
            m_constStamp = constants;
        }
    }

    m_values.resize((size_t)count);
    for (int v = 0; v < count; ++v) {
        const WCHAR* name = *m_inputVars.GetItemNN(v);
        Xe_Variant& value = m_values[(size_t)v];
        // The lists come before the dataset, so a variable hides a column of the same name.
        if (const Xe_Variant* found = FromLists(provider, chain, name, 0)) {
            value = *found;
            continue;
        }
        const int index = dataset ? m_colIndex[(size_t)v] : -1;
        if (index == -1) {
            result.AddMsg(XE_DBERR_NO_VALUE, XE_DBHERE, name, nullptr);
            return result;
        }
        TakeCell(dataset, index, DatasetCell(dataset, row, fromDeleted, index), value);
    }

    // One pass over the placeholders the scan recorded: what is written is never
    // read again, so a value that looks like a placeholder stays a value.
    const WCHAR* text = m_strPrepared;
    const int length = m_strPrepared.GetLength();
    std::u16string out;
    out.reserve((size_t)length + 16 * m_markers.size());
    // The end of the prepared text already dealt with. A marker that is passed over does not move
    // it, so that marker's text goes out with the next piece.
    int from = 0;
    char number[64];
    for (size_t k = 0; k < m_markers.size(); ++k) {
        const Marker& m = m_markers[k];
        if (m.kind != MARK_LITERAL) continue;
        const int v = m_markerVar[k];
        if (v < 0) continue;
        // For "b = ?x?" the marker is at 4 with length 3: "b = " is copied and from becomes 7.
        // With x = 5 the output is "b = 5".
        out.append(text + from, (size_t)(m.pos - from));
        from = m.pos + m.len;
        const Xe_Variant& value = m_values[(size_t)v];
        switch (value.vt) {
        case XE_VAR_NULL:
            out += u"NULL";
            break;
        case XE_VAR_INTEGER:
        case XE_VAR_DECIMAL:
        case XE_VAR_CURRENCY: {
            const int len = NumberLiteral(value, number, sizeof number);
            if (len <= 0) {
                result.AddMsg(XE_DBERR_BIND_TYPE, XE_DBHERE,
                              (const WCHAR*)*m_inputVars.GetItemNN(v), nullptr);
                return result;
            }
            // A negative number after a minus would open a line comment.
            if (number[0] == '-' && !out.empty() && out.back() == u'-') out += u' ';
            for (int c = 0; c < len; ++c) out += (WCHAR)number[c];
            break;
        }
        case XE_VAR_DATE:
        case XE_VAR_STRING:
            // Dates and texts stay out of the statement: a ? takes their place and the value joins
            // m_textParams. For "name = ?n?" the position kept is 7, counted in the new text,
            // where GetDisplayText looks for it.
            m_paramPos.push_back((int)out.size());
            out += u'?';
            if (value.vt == XE_VAR_STRING)
                m_textParams.Add(*value.GetConstStr());
            else
                m_textParams.Add(value.GetConstDateTime()->ToString());
            break;
        default:
            result.AddMsg(XE_DBERR_BIND_TYPE, XE_DBHERE, (const WCHAR*)*m_inputVars.GetItemNN(v),
                          nullptr);
            // Parameters gathered before the failing one are dropped, so no partial list stays
            // behind.
            m_textParams.Clear();
            m_paramPos.clear();
            return result;
        }
    }
    out.append(text + from, (size_t)(length - from));
    m_strSubstituted.Set(out.data(), (int)out.size());
    return result;
}

// Puts the text parameters back into the statement for reading; the k-th position belongs to the
// k-th entry of m_textParams. Numbers and NULL are already in the text.
Xe_WString Xe_AdapterDBCursor::GetDisplayText() const {
    if (m_paramPos.empty()) return m_strSubstituted;
    const WCHAR* text = m_strSubstituted;
    const int length = m_strSubstituted.GetLength();
    std::u16string out;
    int from = 0;
    for (size_t k = 0; k < m_paramPos.size(); ++k) {
        const int at = m_paramPos[k];
        // A position that lies before the copied part or past the end stops the replacing, and the
        // rest is copied as it stands.
        if (at < from || at >= length) break;
        out.append(text + from, (size_t)(at - from));
        const Xe_WString& value = *m_textParams.GetItemNN((int)k);
        if (value.GetLength() == 0)
            out += u"''";
        else
            out += (const WCHAR*)value.SingleQuoteStr(u'\'');
        // Steps over the single ? that the value replaced.
        from = at + 1;
    }
    out.append(text + from, (size_t)(length - from));
    return Xe_WString(out.data(), (int)out.size());
}
