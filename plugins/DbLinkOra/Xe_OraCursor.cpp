// The Oracle cursor: prepare, binding by name, execute, the result layout and the
// array and piecewise fetch into datasets.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_DateTime.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeFrameLib/Xe_Provider.h"
#include "plugins/DbLinkOra/Xe_OracleService.h"

#include <xeport/utf.h>

namespace {

// Rows asked for per fetch call. DescribeColumns lowers this to 1 for a result with long or byte
// columns.
constexpr int kArraySize = 20;
// Size of the buffer that all pieces of long values pass through, one after the other.
constexpr int kPieceSize = 65532;
// Room for the names of the placeholders the server reports.
constexpr int kMaxBinds = 255;

std::string Utf8(const Xe_WString& s) {
    const WCHAR* p = s;
    return xeport::Utf16ToUtf8(std::u16string_view(p ? p : u"", (size_t)s.GetLength()));
}

// The dataset column type of an Oracle type code.
short ColumnType(ub2 code) {
    // The choice also decides how a column is fetched: XE_COL_LONG and XE_COL_BLOB come in pieces,
    // the others as text in fixed areas. A code not listed, such as that of a date, is read as a
    // string in the server's own formatting.
    switch (code) {
    case 2:
    case 4:
        return XE_COL_DECIMAL;
    case 3:
    case 68:
        return XE_COL_INT;
    case 8:
    case 94:
    case 112:
        return XE_COL_LONG;
    case 23:
    case 24:
    case 95:
    case 113:
        return XE_COL_BLOB;
    default:
        return XE_COL_STRING;
    }
}

} // namespace

Xe_OraCursor::Xe_OraCursor()
    : m_pOra(nullptr), m_pStmt(nullptr), m_nArraySize(kArraySize), m_nRowsReported(0),
      m_nRowsWaiting(0), m_nRowsBefore(0), m_nLastStatus(0) {}

Xe_OraCursor::~Xe_OraCursor() {
    FreeStatement();
}

// The three counters belong together: rows the server has reported so far, rows of the last call
// not yet stored, and the reported total before that call. They are reset as one, or Fetch would
// compute a wrong position in the arrays.
void Xe_OraCursor::ClearFetchState() {
    m_nRowsReported = m_nRowsWaiting = m_nRowsBefore = 0;
    m_nLastStatus = 0;
}

// Clears what an earlier statement left but does not free its handle; that is done by
// FreeStatement.
void Xe_OraCursor::SetOraService(Xe_OracleService* service) {
    SetService(service);
    m_pOra = service;
    ClearStatementState();
}

// OCI holds the addresses of these buffers once columns are defined or values bound. Nothing may
// be fetched or executed on the handle after this until both are set up again.
void Xe_OraCursor::ClearStatementState() {
    ClearFetchState();
    m_nArraySize = kArraySize;
    m_columns.clear();
    m_bound.clear();
    m_values.clear();
    m_indicators.clear();
    m_lengths.clear();
    ResetStatement();
}

// Needs the service and its environment first. On failure the handle member is nulled, so
// FreeStatement and Execute can rely on null meaning no handle.
int Xe_OraCursor::AllocStatement(Xe_DBFailure& f) {
    if (!m_pOra || !m_pOra->Env()) {
        f.Record(XE_DBERR_NOT_CONNECTED, XE_DBHERE);
        return f.Add(XE_DBERR_CREATE_CURSOR, XE_DBHERE);
    }
    if (OCIHandleAlloc(m_pOra->Env(), reinterpret_cast<dvoid**>(&m_pStmt), OCI_HTYPE_STMT, 0,
                       nullptr) != OCI_SUCCESS) {
        m_pStmt = nullptr;
        m_pOra->SetOCIError(OCI_ERROR, f);
        return f.Add(XE_DBERR_CREATE_CURSOR, XE_DBHERE);
    }
    return 0;
}

// The handle goes before the buffers, as its binds and defines point into them. OCI frees the bind
// and define handles with their statement, so they are not freed one by one. A second call finds
// no handle and only clears the state again.
void Xe_OraCursor::FreeStatement() {
    if (m_pStmt) OCIHandleFree(m_pStmt, OCI_HTYPE_STMT);
    m_pStmt = nullptr;
    ClearStatementState();
}

int Xe_OraCursor::Prepare(Xe_Provider*, const Xe_WString& statement) {
    if (m_pOra) m_pOra->SetAffected(0);
    // A prepared cursor keeps its first statement.
    if (IsPrepared()) return m_inputVars.Count();
    // One entry per name is enough: binding by name serves all places of a SQL statement where
    // that name stands.
    ParseStatement(statement, XE_DBSTYLE_NAMED, 0);
    RemoveDupVars();
    // The server takes INTO only in stored code: what the scan wrote (the INTO
    // clause gone, comments kept) is prepared.
    const std::string text = Utf8(GetWrittenText());
    // The length is that of the UTF-8 text in bytes, not characters: "é" counts as two.
    const sword status =
        OCIStmtPrepare(m_pStmt, m_pOra ? m_pOra->Err() : nullptr,
                       reinterpret_cast<const OraText*>(text.data()), (ub4)text.size(),
                       OCI_NTV_SYNTAX, OCI_DEFAULT);
    if (status != OCI_SUCCESS) {
        Xe_DBFailure f(m_pOra);
        if (m_pOra) m_pOra->SetOCIError(status, f);
        f.Add(XE_DBERR_PREPARE, XE_DBHERE);
        return f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, m_strName);
    }
    return 0;
}

// Asks OCI for the placeholder names of the prepared statement, looks up a value for each and
// binds it by name. A name without a value ends in XE_DBERR_NO_VALUE before the statement runs.
int Xe_OraCursor::BindParameters(Xe_Provider* provider, Xe_VariableListChain* chain,
                                 const Xe_Dataset* dataset, int row, int fromDeleted,
                                 Xe_DBFailure& f) {
    if (!IsPrepared()) return -1;
    OraText* names[kMaxBinds];
    ub1 lengths[kMaxBinds];
    OraText* indicators[kMaxBinds];
    ub1 indicatorLengths[kMaxBinds];
    ub1 duplicates[kMaxBinds];
    OCIBind* handles[kMaxBinds];
    // When the names outnumber the arrays, OCI gives the total negated: 300 placeholders against
    // room for 255 come back as -300, which the range check below catches.
    sb4 found = 0;
    sword status = OCIStmtGetBindInfo(m_pStmt, m_pOra->Err(), kMaxBinds, 1, &found, names, lengths,
                                      indicators, indicatorLengths, duplicates, handles);
    if (status == OCI_NO_DATA) return 0;
    if (status != OCI_SUCCESS) return m_pOra->SetOCIError(status, f);
    // More names than there is room for: refused before anything runs.
    if (found < 0 || found > kMaxBinds) return XE_DBERR_BIND;

    // Sized once, before the loop: each bind hands OCI an address inside an element, and OCI reads
    // it only at execute time. Growing the vector later would move the elements and leave those
    // addresses dangling.
    m_bound.clear();
    m_bound.resize((size_t)found);
    for (int k = 0; k < found; ++k) {
        // The names are not zero-terminated, so the reported lengths have to be used.
        const std::string server(reinterpret_cast<const char*>(names[k]), lengths[k]);
        const std::u16string wide = xeport::Utf8ToUtf16(server);
        const Xe_WString name(wide.data(), (int)wide.size());
        // Lives for one pass only, so whatever is bound is first copied into the Bound element,
        // which outlasts the execute.
        Xe_Variant value;
        if (FindBindValue(provider, chain, dataset, row, fromDeleted, name, value,
                          BIND_DATASET_FIRST) != 0)
            return f.Record(XE_DBERR_NO_VALUE, XE_DBHERE, name);
        Bound& b = m_bound[(size_t)k];
        dvoid* at = nullptr;
        sb4 size = 0;
        ub2 type = 0;
        switch (value.vt) {
        case XE_VAR_NULL:
            // The empty text, which Oracle takes as NULL.
            b.bytes.assign(4, '\0');
            at = b.bytes.data();
            size = 4;
            type = SQLT_STR;
            break;
        case XE_VAR_INTEGER:
            b.i = (int32_t)value.ToInteger();
            at = &b.i;
            size = 4;
            type = SQLT_INT;
            break;
        case XE_VAR_DECIMAL:
            b.d = value.ToDouble();
            at = &b.d;
            size = 8;
            type = SQLT_FLT;
            break;
        // OCIDate holds whole seconds, so a fraction of a second is not sent.
        case XE_VAR_DATE: {
            const Xe_DateTime* d = value.GetConstDateTime();
            b.date.OCIDateYYYY = (sb2)d->GetYear();
            b.date.OCIDateMM = (ub1)d->GetMonth();
            b.date.OCIDateDD = (ub1)d->GetDay();
            b.date.OCIDateTime = {(ub1)d->GetHour(), (ub1)d->GetMinute(), (ub1)d->GetSecond()};
            at = &b.date;
            size = sizeof b.date;
            type = SQLT_ODT;
            break;
        }
        case XE_VAR_STRING:
            b.bytes = Utf8(*value.GetConstStr());
            at = b.bytes.data();
            // SQLT_STR expects the closing zero to be counted, and std::string keeps one after its
            // content: "abc" gives a size of 4.
            size = (sb4)b.bytes.size() + 1;
            type = SQLT_STR;
            break;
        case XE_VAR_BLOB: {
            const Xe_Buffer* bytes = value.GetConstBinary();
            // A missing buffer counts as length 0, and the bytes are read only for a positive
            // length.
            const LONG n = bytes ? bytes->GetLength() : 0;
            b.bytes.assign(n > 0 ? (const char*)*bytes : "", (size_t)std::max<LONG>(n, 0));
            at = b.bytes.data();
            size = (sb4)b.bytes.size();
            type = SQLT_BIN;
            break;
        }
        default:
            return f.Record(XE_DBERR_BIND_TYPE, XE_DBHERE, name);
        }
        // OCI reports the names without the colon, while the bind here uses the name with it.
        const std::string placeholder = ":" + server;
        // Starting from null lets OCI allocate the bind handle, which then belongs to the
        // statement.
        OCIBind* bind = nullptr;
        status = OCIBindByName(m_pStmt, &bind, m_pOra->Err(),
                               reinterpret_cast<const OraText*>(placeholder.c_str()),
                               (sb4)placeholder.size(), at, size, type, nullptr, nullptr, nullptr,
                               0, nullptr, OCI_DEFAULT);
        if (status != OCI_SUCCESS) return m_pOra->SetOCIError(status, f);
    }
    return 0;
}

// Binds, then runs the statement once. The work stays in the open transaction, since OCI_DEFAULT
// does not commit.
int Xe_OraCursor::Execute(Xe_Provider* provider, Xe_VariableListChain* chain,
                          const Xe_Dataset* dataset, int row, int fromDeleted) {
    Xe_DBFailure f(m_pOra);
    // A run's rows are fetched from their first.
    ClearFetchState();
    m_nAffectedRows = 0;
    if (!m_pOra || !m_pStmt) {
        f.Record(XE_DBERR_NOT_CONNECTED, XE_DBHERE);
        return f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, m_strName);
    }
    // A negative row means no dataset row, so the dataset is left out of the value search.
    if (m_inputVars.Count() > 0 &&
        BindParameters(provider, chain, row < 0 ? nullptr : dataset, row, fromDeleted, f) != 0) {
        f.Record(XE_DBERR_BIND, XE_DBHERE);
        return f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, m_strName);
    }
    // For a query the iteration count is 0: it only opens the result, and Fetch brings the rows.
    // Any other statement needs 1, or it would not be carried out.
    const sword status = OCIStmtExecute(m_pOra->Svc(), m_pStmt, m_pOra->Err(), IsResult() ? 0 : 1,
                                        0, nullptr, nullptr, OCI_DEFAULT);
    // A statement that touched no row may answer OCI_NO_DATA, which is no failure. That status is
    // also what the method returns, so a caller can get a non-zero answer from a run that
    // succeeded.
    if (status != OCI_SUCCESS && status != OCI_NO_DATA) {
        m_pOra->SetOCIError(status, f);
        f.Add(XE_DBERR_EXECUTE_STMT, XE_DBHERE);
        return f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, m_strName);
    }
    ub4 count = 0;
    OCIAttrGet(m_pStmt, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_ROW_COUNT, m_pOra->Err());
    m_nAffectedRows = (int)count;
    m_nExecuted = 1;
    return status;
}

// Works in three passes: read all columns from the statement, lay them out in the dataset and in
// the buffers, then define each to OCI. The passes cannot be merged, because a long column at the
// end still changes the array size for those before it.
int Xe_OraCursor::DescribeColumns(Xe_Dataset* dataset) {
    Xe_DBFailure f(m_pOra);
    if (!IsPrepared() || !m_pStmt || !dataset || !m_pOra) {
        f.Record(XE_DBERR_PREPARE_CURSOR, XE_DBHERE);
        return f.Add(XE_DBERR_LAYOUT, XE_DBHERE);
    }
    dataset->ClearAll();
    ClearFetchState();
    m_nArraySize = kArraySize;
    m_columns.clear();

    // The columns first: one long or byte column makes the whole result come a row
    // at a time.
    std::vector<Xe_WString> names;
    // The column count is not asked for: the loop ends at the first position without a parameter.
    // Having none at position 1 is an error, as there is then no layout.
    for (ub4 p = 1;; ++p) {
        OCIParam* param = nullptr;
        sword status = OCIParamGet(m_pStmt, OCI_HTYPE_STMT, m_pOra->Err(),
                                   reinterpret_cast<dvoid**>(&param), p);
        if (status != OCI_SUCCESS) {
            if (p == 1) {
                m_pOra->SetOCIError(status, f);
                return f.Add(XE_DBERR_LAYOUT, XE_DBHERE);
            }
            break;
        }
        ub2 code = 0, size = 0;
        OraText* raw = nullptr;
        ub4 rawLength = 0;
        OCIAttrGet(param, OCI_DTYPE_PARAM, &code, nullptr, OCI_ATTR_DATA_TYPE, m_pOra->Err());
        OCIAttrGet(param, OCI_DTYPE_PARAM, &raw, &rawLength, OCI_ATTR_NAME, m_pOra->Err());
        OCIAttrGet(param, OCI_DTYPE_PARAM, &size, nullptr, OCI_ATTR_DATA_SIZE, m_pOra->Err());
        const std::u16string wide =
            xeport::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(raw ? raw : (OraText*)""), rawLength));
        Xe_WString name(wide.data(), (int)wide.size());
        // An expression without a usable name is called by its position, so the third column may
        // become "COMPU_3".
        if (!name.IsName()) name.Format(u"COMPU_%u", p);
        // Repeated names would share one dataset column. The position is added instead: two
        // columns "ID" become "ID" and "ID_2".
        bool taken = false;
        for (const Xe_WString& n : names)
            if (xe_stricmp2W(n, name) == 0) taken = true;
        if (taken || dataset->GetColIndex(name) >= 0) {
            Xe_WString suffix;
            suffix.Format(u"_%u", p);
            name += suffix;
        }
        // A text column of size 10 gets an area of 10 * 4 + 4 = 44 bytes per row; a reported size
        // of 0 is taken as 32. Columns in pieces need no area, as their value grows in the column
        // itself.
        Column c;
        c.type = ColumnType(code);
        c.pieces = c.type == XE_COL_LONG || c.type == XE_COL_BLOB;
        c.size = c.pieces ? 0 : (size ? size : 32);
        // Texts arrive as UTF-8: a character takes up to four bytes.
        c.area = c.pieces ? 0 : (c.type == XE_COL_STRING ? c.size * 4 : c.size) + 4;
        if (c.pieces) m_nArraySize = 1;
        m_columns.push_back(c);
        names.push_back(name);
    }
    for (size_t k = 0; k < m_columns.size(); ++k)
        dataset->AddColumn(names[k], m_columns[k].type, (short)m_columns[k].size, 1);
    // Looked up after all columns are in. An index below 0 marks a column the dataset does not
    // have, and Store passes over it.
    for (size_t k = 0; k < m_columns.size(); ++k)
        m_columns[k].datasetIndex = dataset->GetColIndex(names[k]);

    // The value areas lie one after the other, four bytes apart.
    size_t total = 0;
    // Example with 20 rows per call: a first text column with an area of 44 starts at 0 and takes
    // 44 * 20 + 4, so the next one starts at 884.
    for (Column& c : m_columns) {
        c.offset = total;
        if (!c.pieces) total += (size_t)c.area * (size_t)m_nArraySize + 4;
    }
    // All three buffers get their final size before the first define, because OCI keeps their
    // addresses and writes into them at each fetch.
    m_values.assign(total + 4, 0);
    m_indicators.assign(m_columns.size() * (size_t)m_nArraySize + 2, 0);
    m_lengths.assign(m_columns.size() * (size_t)m_nArraySize + 2, 0);
    for (size_t k = 0; k < m_columns.size(); ++k) {
        Column& c = m_columns[k];
        // Indicators and lengths lie column by column: row r of column k is at k * m_nArraySize +
        // r, the same index Store uses.
        sb2* ind = m_indicators.data() + k * (size_t)m_nArraySize;
        ub2* len = m_lengths.data() + k * (size_t)m_nArraySize;
        sword status;
        // No buffer is given for such a column: OCI_DYNAMIC_FETCH makes the fetch stop with
        // OCI_NEED_DATA, and FetchCall supplies the room then.
        if (c.pieces) {
            // Long texts and bytes come in pieces of kPieceSize, whole.
            status = OCIDefineByPos(m_pStmt, &c.define, m_pOra->Err(), (ub4)k + 1, nullptr,
                                    0x7fffffff, c.type == XE_COL_BLOB ? SQLT_LBI : SQLT_CHR, ind,
                                    len, nullptr, OCI_DYNAMIC_FETCH);
        } else {
            status = OCIDefineByPos(m_pStmt, &c.define, m_pOra->Err(), (ub4)k + 1,
                                    m_values.data() + c.offset, c.area, SQLT_STR, ind, len,
                                    nullptr, OCI_DEFAULT);
        }
        if (status != OCI_SUCCESS) {
            m_pOra->SetOCIError(status, f);
            return f.Add(XE_DBERR_LAYOUT, XE_DBHERE);
        }
    }
    // Made once and kept for later statements. A column in pieces has set the array size to 1, so
    // the buffer is there whenever FetchCall needs it.
    if (m_piece.empty() && m_nArraySize == 1) m_piece.resize(kPieceSize);
    m_nFieldCount = (int)m_columns.size();
    if (m_nFieldCount > 0) m_nResult = 1;
    return 0;
}

// Fetches one array of rows, or a single row in pieces. A piece is complete only when the
// following fetch call returns, so it is appended at the start of the next round or after the
// loop. A value of 100000 bytes may come as 65532 and then 34468.
sword Xe_OraCursor::FetchCall() {
    OCIError* err = m_pOra->Err();
    sword status = OCIStmtFetch(m_pStmt, err, (ub4)m_nArraySize, OCI_FETCH_NEXT, OCI_DEFAULT);
    Column* pending = nullptr;
    ub4 got = 0;
    while (status == OCI_NEED_DATA) {
        // Has to come before the buffer is offered again, because the next piece overwrites it.
        if (pending && got) pending->value.append(m_piece.data(), got);
        pending = nullptr;
        dvoid* handle = nullptr;
        ub4 type = 0, iter = 0, index = 0;
        ub1 direction = 0, piece = 0;
        status = OCIStmtGetPieceInfo(m_pStmt, err, &handle, &type, &direction, &iter, &index, &piece);
        if (status != OCI_SUCCESS) return status;
        // OCI names the column only by its define handle, so it is matched against those stored in
        // DescribeColumns.
        for (Column& c : m_columns)
            if (c.define == handle) pending = &c;
        if (!pending) return OCI_ERROR;
        // Only the first piece clears the value, which still holds that of the previous row.
        if (piece == OCI_FIRST_PIECE) {
            pending->value.clear();
            pending->indicator = 0;
        }
        // Goes in as the room offered and comes back as the bytes written, so it is set anew for
        // each piece. OCI writes to it during the fetch, which is why it is declared outside the
        // loop.
        got = kPieceSize;
        status = OCIStmtSetPieceInfo(handle, OCI_HTYPE_DEFINE, err, m_piece.data(), &got, piece,
                                     &pending->indicator, nullptr);
        if (status != OCI_SUCCESS) return status;
        status = OCIStmtFetch(m_pStmt, err, (ub4)m_nArraySize, OCI_FETCH_NEXT, OCI_DEFAULT);
    }
    if (pending && got) pending->value.append(m_piece.data(), got);
    return status;
}

// Copies one row out of the fetch buffers. A null leaves the cell as AppendRow made it, and so
// does an empty value of a column in pieces.
void Xe_OraCursor::Store(Xe_Dataset* dataset, int row, int position) {
    for (size_t k = 0; k < m_columns.size(); ++k) {
        const Column& c = m_columns[k];
        if (c.datasetIndex < 0) continue;
        if (c.pieces) {
            if (c.indicator < 0 || c.value.empty()) continue;
            if (c.type == XE_COL_BLOB) {
                Xe_Variant bytes;
                bytes.SetBinary(Xe_Buffer(reinterpret_cast<const BYTE*>(c.value.data()),
                                          (LONG)c.value.size()));
                dataset->SetColumn(row, c.datasetIndex, &bytes);
            } else {
                // One UTF-16 unit per UTF-8 byte is always enough: "é" shrinks from two bytes to
                // one unit, and a four-byte character becomes two.
                m_text.resize(c.value.size());
                const size_t n =
                    xeport::Utf8ToUtf16(c.value, m_text.data(), m_text.size(), false, nullptr);
                dataset->SetColumn(row, c.datasetIndex, m_text.data(),
                                   (int)std::min(n, m_text.size()));
            }
            continue;
        }
        // With 20 rows per call, column 2 and position 3 give index 43.
        const size_t at = k * (size_t)m_nArraySize + (size_t)position;
        if (m_indicators[at] < 0) continue;
        const char* text = m_values.data() + c.offset + (size_t)position * (size_t)c.area;
        // The length is capped at the column's area, so reading cannot run into the next row's
        // text.
        const size_t length = std::min<size_t>(m_lengths[at], (size_t)c.area);
        switch (c.type) {
        case XE_COL_INT: {
            // The C locale's digits, whatever the process's locale.
            int32_t v = 0;
            // Text that is not a number leaves v at 0, which is then stored.
            std::from_chars(text, text + length, v);
            dataset->SetColumn(row, c.datasetIndex, (LONG)v);
            break;
        }
        case XE_COL_DECIMAL: {
            double v = 0;
            const char* from = text;
            // std::from_chars takes a minus sign but no plus sign, so a leading plus is skipped.
            if (length > 0 && *from == '+') ++from;
            std::from_chars(from, text + length, v);
            dataset->SetColumn(row, c.datasetIndex, v);
            break;
        }
        default: {
            if (m_text.size() < length) m_text.resize(length);
            const size_t n = xeport::Utf8ToUtf16(std::string_view(text, length), m_text.data(),
                                                 m_text.size(), false, nullptr);
            dataset->SetColumn(row, c.datasetIndex, m_text.data(), (int)std::min(n, m_text.size()));
            break;
        }
        }
    }
}

// Hands out up to maxRows rows, calling the server only when the buffered ones are used up. With
// 25 rows and a maxRows of 10 the answers are 0, 0 and XE_DB_NO_DATA, and that last call has still
// appended five rows.
int Xe_OraCursor::Fetch(Xe_Dataset* dataset, int maxRows) {
    Xe_DBFailure f(m_pOra);
    if (!m_pOra || !m_pStmt || !dataset) {
        f.Record(XE_DBERR_FETCH, XE_DBHERE, m_strName);
        return XE_DBERR_FETCH;
    }
    for (int n = 0; n < maxRows; ++n) {
        // OCI_NO_DATA can arrive together with a last, partly filled array, so the status alone
        // does not end the result; the waiting rows are handed out first.
        if (m_nRowsWaiting == 0 && m_nLastStatus != OCI_NO_DATA) {
            m_nRowsBefore = m_nRowsReported;
            const sword status = FetchCall();
            if (status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO &&
                status != OCI_NEED_DATA && status != OCI_NO_DATA) {
                m_pOra->SetOCIError(status, f);
                return f.Add(XE_DBERR_FETCH, XE_DBHERE, m_strName);
            }
            if (status == OCI_SUCCESS_WITH_INFO || status == OCI_NO_DATA)
                m_pOra->SetErrorCodeOnly(status);
            m_nLastStatus = status;
            // The row count is the total since the execute, not that of one call. For 45 rows in
            // arrays of 20 it reads 20, 40 and 45, so the third call brought 45 - 40 = 5.
            ub4 count = 0;
            const sword read = OCIAttrGet(m_pStmt, OCI_HTYPE_STMT, &count, nullptr,
                                          OCI_ATTR_ROW_COUNT, m_pOra->Err());
            if (read != OCI_SUCCESS) {
                m_pOra->SetOCIError(read, f);
                return f.Add(XE_DBERR_FETCH, XE_DBHERE, m_strName);
            }
            m_pOra->SetAffected((int)count);
            if ((int)count > m_nRowsBefore) {
                m_nRowsWaiting = (int)count - m_nRowsBefore;
                m_nRowsReported = (int)count;
            } else {
                // A call that brought no row ends the result.
                m_nLastStatus = OCI_NO_DATA;
            }
        }
        if (m_nLastStatus == OCI_NO_DATA && m_nRowsWaiting == 0) return XE_DB_NO_DATA;
        // Counts up from 0 as the waiting rows go down: in that third call 45 - 40 - 5 = 0, then
        // 45 - 40 - 4 = 1.
        const int position = m_nRowsReported - m_nRowsBefore - m_nRowsWaiting;
        // Checked before a row is appended, so a count that does not fit the arrays neither reads
        // past them nor leaves an empty row.
        if (position < 0 || position >= m_nArraySize) {
            f.Record(XE_DBERR_FETCH, XE_DBHERE, m_strName);
            return XE_DBERR_FETCH;
        }
        const int row = dataset->AppendRow(1);
        Store(dataset, row, position);
        --m_nRowsWaiting;
        ++m_nAffectedRows;
    }
    return 0;
}
