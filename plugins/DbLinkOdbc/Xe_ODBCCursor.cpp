// The ODBC cursor: prepare with "?" markers, typed binding, execute, the result
// layout and the fetch into datasets (texts and bytes read whole, in pieces).
#include <algorithm>
#include <cstring>
#include <string>

#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_DateTime.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeFrameLib/Xe_Provider.h"
#include "plugins/DbLinkOdbc/Xe_ODBCService.h"

namespace {

constexpr int kTextBuffer = 1024;   // characters of the first piece
constexpr int kPieceBuffer = 32768; // characters of the later ones

// The dataset column type and size of a described result column.
void ColumnLayout(SQLSMALLINT type, SQLULEN size, short& column, short& length) {
    // The limit is applied before the cast to short: a described size of 100000 becomes 1024
    // instead of wrapping to some other number.
    const auto cap = [&](SQLULEN limit) { return (short)std::min<SQLULEN>(size, limit); };
    switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        column = XE_COL_STRING;
        length = cap(1024);
        return;
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
        column = XE_COL_INT;
        length = cap(32);
        return;
    // SQL_BIGINT goes with the decimals because Fetch reads integer columns through a 32-bit
    // SQL_C_SLONG, while decimal columns are read as double.
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
    case SQL_BIGINT:
        column = XE_COL_DECIMAL;
        length = cap(32);
        return;
    case SQL_GUID:
        column = XE_COL_STRING;
        length = 19;
        return;
    case SQL_TYPE_DATE:
        column = XE_COL_DATE;
        length = 10;
        return;
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
        column = XE_COL_DATE;
        length = 0;
        return;
    case SQL_BIT:
        column = XE_COL_INT;
        length = 0;
        return;
    // Fetch has no case of its own for XE_COL_LONG; such columns take its default branch and are
    // read whole by ReadText.
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        column = XE_COL_LONG;
        length = 0;
        return;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        column = XE_COL_BLOB;
        length = 0;
        return;
    default:
        if (type >= 101 && type <= 113) {
            column = XE_COL_INT;
            length = 0;
            return;
        }
        // Any other type is read as text, the whole value.
        column = XE_COL_STRING;
        length = cap(1024);
        return;
    }
}

} // namespace

Xe_ODBCCursor::Xe_ODBCCursor() : m_pOdbc(nullptr), m_hStmt(SQL_NULL_HSTMT) {}

// Freeing the statement still uses m_pOdbc for its error reports, so the service must outlive its
// cursors.
Xe_ODBCCursor::~Xe_ODBCCursor() {
    FreeStatement();
}

// The service is kept twice: the base class gets it through SetService, and m_pOdbc holds the
// typed pointer that gives this class the connection handle and SetODBCError.
void Xe_ODBCCursor::SetOdbcService(Xe_ODBCService* service) {
    SetService(service);
    m_pOdbc = service;
}

// Needs a connected service and a cursor that holds no statement, since m_hStmt is overwritten
// without freeing what it held. Returns 0 on success, otherwise the answer of the failure record.
int Xe_ODBCCursor::AllocStatement(Xe_DBFailure& f) {
    if (!m_pOdbc || !m_pOdbc->Dbc()) {
        f.Record(XE_DBERR_NOT_CONNECTED, XE_DBHERE);
        return f.Add(XE_DBERR_CREATE_CURSOR, XE_DBHERE);
    }
    if (SQLAllocHandle(SQL_HANDLE_STMT, m_pOdbc->Dbc(), &m_hStmt) == SQL_ERROR) {
        // The handle is put back to null so that FreeStatement will not try to free it. The
        // diagnostics are then asked for without a statement, as none exists.
        m_hStmt = SQL_NULL_HSTMT;
        m_pOdbc->SetODBCError(SQL_NULL_HSTMT, f);
        return f.Add(XE_DBERR_CREATE_CURSOR, XE_DBHERE);
    }
    return 0;
}

// Closes the result and then frees the handle, reporting a failure of either step. A second call
// finds a null handle and only clears the lists again, so the destructor may follow an explicit
// call.
void Xe_ODBCCursor::FreeStatement() {
    if (m_hStmt) {
        bool ok = SQLFreeStmt(m_hStmt, SQL_CLOSE) != SQL_ERROR;
        Xe_DBFailure f(m_pOdbc);
        // The diagnostics of a failed close belong to the statement handle and must be read before
        // that handle is freed.
        if (!ok && m_pOdbc) m_pOdbc->SetODBCError(m_hStmt, f);
        if (SQLFreeHandle(SQL_HANDLE_STMT, m_hStmt) != SQL_SUCCESS) {
            ok = false;
            if (m_pOdbc) m_pOdbc->SetODBCError(SQL_NULL_HSTMT, f);
        }
        m_hStmt = SQL_NULL_HSTMT;
        if (ok) ResetStatement();
    }
    // The bound values go after the handle, because the driver holds their addresses as long as
    // the statement exists.
    m_bound.clear();
    m_types.clear();
    m_positions.clear();
    m_strStatement.Empty();
}

int Xe_ODBCCursor::Prepare(Xe_Provider*, const Xe_WString& statement) {
    // The service's affected count is reset even when the cursor turns out to be prepared already.
    if (m_pOdbc) m_pOdbc->SetAffected(0);
    // A prepared cursor keeps its statement: the new text is ignored and the call succeeds.
    if (IsPrepared()) return 0;
    m_strStatement = statement;
    ParseStatement(statement, XE_DBSTYLE_ORDERED, 1);
    Xe_DBFailure f(m_pOdbc);
    // The driver gets the text that ParseStatement produced, not the caller's. BindParameters
    // relies on m_inputVars standing in the order of that text's markers, because entry k is bound
    // to parameter k + 1.
    const Xe_WString& text = GetPreparedText();
    const WCHAR* p = text;
    // SQLPrepareW takes a non-const pointer for what is input only, hence the cast. The length
    // counts characters, not bytes.
    SQLRETURN rc = SQLPrepareW(m_hStmt, reinterpret_cast<SQLWCHAR*>(const_cast<WCHAR*>(p ? p : u"")),
                               (SQLINTEGER)text.GetLength());
    if (!XeOdbcOk(rc)) {
        if (m_pOdbc) m_pOdbc->SetODBCError(m_hStmt, f);
        f.Add(XE_DBERR_PREPARE, XE_DBHERE);
        return f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, m_strName);
    }
    SQLSMALLINT columns = 0;
    rc = SQLNumResultCols(m_hStmt, &columns);
    if (!XeOdbcOk(rc)) {
        if (m_pOdbc) m_pOdbc->SetODBCError(m_hStmt, f);
        return f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, m_strName);
    }
    m_nFieldCount = columns;
    // A statement with result columns is marked as a query here; an update has 0 columns and stays
    // unmarked. Execute uses the mark to decide whether to ask for a row count.
    if (columns > 0) m_nResult = 1;
    return 0;
}

// A catalog function opens its result set on the statement directly, without Prepare or Execute,
// so the state those steps would leave is set here by hand. Call it only after the catalog
// function has succeeded.
int Xe_ODBCCursor::MarkCatalogResult(Xe_DBFailure& f) {
    m_nPrepared = 1;
    m_nExecuted = 1;
    SQLSMALLINT columns = 0;
    if (!XeOdbcOk(SQLNumResultCols(m_hStmt, &columns))) return m_pOdbc->SetODBCError(m_hStmt, f);
    m_nFieldCount = columns;
    m_nResult = 1;
    return 0;
}

// Finds a value for each input variable, picks the C and SQL types from the kind of value, and
// hands the driver addresses inside m_bound. The driver reads through them at SQLExecute, so
// m_bound must not be resized or cleared between the two. The first variable without a value, or
// with a kind not handled here, ends the binding with an error.
int Xe_ODBCCursor::BindParameters(Xe_Provider* provider, Xe_VariableListChain* chain,
                                  const Xe_Dataset* dataset, int row, int fromDeleted,
                                  Xe_DBFailure& f) {
    const int count = m_inputVars.Count();
    m_bound.clear();
    // Sized once: the driver keeps the addresses until the next binding.
    m_bound.resize((size_t)count);
    for (int k = 0; k < count; ++k) {
        const Xe_WString* name = m_inputVars.GetItem(k);
        Xe_Variant value;
        if (FindBindValue(provider, chain, dataset, row < 0 ? 0 : row, fromDeleted,
                          name ? (const WCHAR*)*name : u"", value) != 0)
            return f.Record(XE_DBERR_NO_VALUE, XE_DBHERE, name ? (const WCHAR*)*name : u"");
        const SQLUSMALLINT number = (SQLUSMALLINT)(k + 1);
        SQLSMALLINT described = 0, digits = 0, nullable = 0;
        SQLULEN describedSize = 0;
        bool haveDescription = false;
        // Not every driver supports SQLDescribeParam. The first failure switches it off on the
        // service, so later parameters skip the call and take an SQL type that follows from the
        // value. Where a description exists, its type is preferred, except for dates.
        if (m_pOdbc && m_pOdbc->m_nDescribeParams) {
            if (XeOdbcOk(SQLDescribeParam(m_hStmt, number, &described, &describedSize, &digits,
                                          &nullable)))
                haveDescription = true;
            else
                m_pOdbc->m_nDescribeParams = 0;
        }
        Bound& b = m_bound[(size_t)k];
        SQLSMALLINT cType = 0, sqlType = 0;
        SQLULEN size = 0;
        SQLLEN bufferLength = 0;
        SQLPOINTER buffer = nullptr;
        SQLLEN* indicator = &b.indicator;
        switch (value.vt) {
        // The indicator alone carries the null; no buffer is passed, and the types are there
        // because the call requires them.
        case XE_VAR_NULL:
            cType = SQL_C_SSHORT;
            sqlType = haveDescription ? described : SQL_SMALLINT;
            b.indicator = SQL_NULL_DATA;
            break;
        case XE_VAR_INTEGER:
            b.i = (SQLINTEGER)value.ToInteger();
            cType = SQL_C_SLONG;
            sqlType = haveDescription ? described : SQL_INTEGER;
            size = 4;
            bufferLength = 4;
            buffer = &b.i;
            // For a fixed-size C type a null indicator pointer tells the driver that the value is
            // present and not null.
            indicator = nullptr;
            break;
        case XE_VAR_DECIMAL:
        case XE_VAR_CURRENCY:
            b.d = value.ToDouble();
            cType = SQL_C_DOUBLE;
            sqlType = haveDescription ? described : SQL_DOUBLE;
            size = 8;
            bufferLength = 8;
            buffer = &b.d;
            indicator = nullptr;
            break;
        case XE_VAR_DATE: {
            const Xe_DateTime* d = value.GetConstDateTime();
            // The time of day chooses the type: a value at 00:00:00 is sent as a plain date, one
            // at 00:00:01 as a timestamp. The sizes 10 and 19 are the lengths of the two written
            // forms, "yyyy-mm-dd" and "yyyy-mm-dd hh:mm:ss", without a fraction.
            if (d && d->GetHour() == 0 && d->GetMinute() == 0 && d->GetSecond() == 0) {
                b.date = {(SQLSMALLINT)d->GetYear(), (SQLUSMALLINT)d->GetMonth(),
                          (SQLUSMALLINT)d->GetDay()};
                cType = SQL_C_TYPE_DATE;
                sqlType = SQL_TYPE_DATE;
                size = 10;
                bufferLength = sizeof b.date;
                buffer = &b.date;
            } else if (d) {
                b.stamp = {(SQLSMALLINT)d->GetYear(),  (SQLUSMALLINT)d->GetMonth(),
                           (SQLUSMALLINT)d->GetDay(),  (SQLUSMALLINT)d->GetHour(),
                           (SQLUSMALLINT)d->GetMinute(), (SQLUSMALLINT)d->GetSecond(), 0};
                cType = SQL_C_TYPE_TIMESTAMP;
                sqlType = SQL_TYPE_TIMESTAMP;
                size = 19;
                bufferLength = sizeof b.stamp;
                buffer = &b.stamp;
            } else {
                return f.Record(XE_DBERR_BIND_TYPE, XE_DBHERE, *name);
            }
            indicator = nullptr;
            break;
        }
        case XE_VAR_STRING: {
            // UTF-16 as it is: no character is lost on the way to the driver.
            const Xe_WString* s = value.GetConstStr();
            const WCHAR* p = s ? (const WCHAR*)*s : nullptr;
            b.text.assign(p ? p : u"", s ? (size_t)s->GetLength() : 0);
            cType = SQL_C_WCHAR;
            sqlType = haveDescription ? described : SQL_VARCHAR;
            // The column size counts characters, the two lengths below count bytes. "abc" gives
            // size 3, buffer length 8 with the terminator and indicator 6; if the parameter was
            // described with 20, the size becomes 20. An empty text still declares size 1, as a
            // zero size is refused by some drivers.
            size = std::max<SQLULEN>(b.text.size(), 1);
            if (haveDescription) size = std::max<SQLULEN>(size, describedSize);
            bufferLength = (SQLLEN)(b.text.size() + 1) * 2;
            buffer = b.text.data();
            b.indicator = (SQLLEN)b.text.size() * 2;
            break;
        }
        case XE_VAR_BLOB: {
            const Xe_Buffer* bytes = value.GetConstBinary();
            const LONG n = bytes ? bytes->GetLength() : 0;
            b.bytes.assign(n > 0 ? (const char*)*bytes : "", (size_t)std::max<LONG>(n, 0));
            cType = SQL_C_BINARY;
            sqlType = haveDescription ? described : SQL_LONGVARBINARY;
            // Empty bytes declare size 1 too, but their indicator stays 0, so the driver sees an
            // empty value and not a null.
            size = std::max<SQLULEN>(b.bytes.size(), 1);
            bufferLength = (SQLLEN)b.bytes.size();
            buffer = b.bytes.data();
            b.indicator = (SQLLEN)b.bytes.size();
            break;
        }
        default:
            return f.Record(XE_DBERR_BIND_TYPE, XE_DBHERE, *name);
        }
        const SQLRETURN rc = SQLBindParameter(m_hStmt, number, SQL_PARAM_INPUT, cType, sqlType,
                                              size, 0, buffer, bufferLength, indicator);
        if (!XeOdbcOk(rc)) {
            const int answer = m_pOdbc->SetODBCError(m_hStmt, f);
            // Execute tells failure by a nonzero answer, so XE_DBERR_BIND stands in when the error
            // report itself returns 0.
            return answer != 0 ? answer : XE_DBERR_BIND;
        }
    }
    return 0;
}

// Closes the earlier result, binds the variables anew and runs the prepared statement. Can be
// called repeatedly after one Prepare, each time with fresh values. Rows are not read here; that
// is left to Fetch.
int Xe_ODBCCursor::Execute(Xe_Provider* provider, Xe_VariableListChain* chain,
                           const Xe_Dataset* dataset, int row, int fromDeleted) {
    Xe_DBFailure f(m_pOdbc);
    m_nAffectedRows = 0;
    if (!m_pOdbc || !m_hStmt) {
        f.Record(XE_DBERR_NOT_CONNECTED, XE_DBHERE);
        return f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, m_strName);
    }
    // The result of an earlier run is closed first.
    SQLFreeStmt(m_hStmt, SQL_CLOSE);
    // A negative row means that no dataset row supplies values, so the dataset is withheld from
    // the search.
    if (m_inputVars.Count() > 0 &&
        BindParameters(provider, chain, row < 0 ? nullptr : dataset, row, fromDeleted, f) != 0) {
        f.Record(XE_DBERR_BIND, XE_DBHERE);
        return f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, m_strName);
    }
    const SQLRETURN rc = SQLExecute(m_hStmt);
    // SQL_NO_DATA is how ODBC reports an update or delete that touched no rows; it counts as
    // success and leaves the affected count at 0.
    if (!XeOdbcOk(rc) && rc != SQL_NO_DATA && !IsResult()) {
        m_pOdbc->SetODBCError(m_hStmt, f);
        f.Add(XE_DBERR_EXECUTE_STMT, XE_DBHERE);
        return f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, m_strName);
    }
    if (!IsResult()) {
        // Drivers may answer -1 when the count is unknown; only a positive count is taken over.
        SQLLEN rows = 0;
        if (XeOdbcOk(SQLRowCount(m_hStmt, &rows)) && rows > 0) m_nAffectedRows = (int)rows;
    }
    m_nExecuted = 1;
    return 0;
}

// Rebuilds the dataset's columns from the result and fills m_types and m_positions in step: entry
// k of both belongs to result column k + 1. Fetch walks these two lists, so this must run before
// it and with a dataset of the same layout. What the dataset held before is cleared.
int Xe_ODBCCursor::DescribeColumns(Xe_Dataset* dataset) {
    Xe_DBFailure f(m_pOdbc);
    if (!IsPrepared() || !m_hStmt || !dataset || !m_pOdbc) {
        f.Record(XE_DBERR_PREPARE_CURSOR, XE_DBHERE);
        return f.Add(XE_DBERR_LAYOUT, XE_DBHERE);
    }
    dataset->ClearAll();
    m_types.clear();
    m_positions.clear();
    SQLSMALLINT count = 0;
    if (!XeOdbcOk(SQLNumResultCols(m_hStmt, &count))) {
        m_pOdbc->SetODBCError(m_hStmt, f);
        return f.Add(XE_DBERR_LAYOUT, XE_DBHERE);
    }
    std::vector<Xe_WString> names;
    for (SQLUSMALLINT n = 1; n <= (SQLUSMALLINT)std::max<SQLSMALLINT>(count, 0); ++n) {
        SQLWCHAR raw[129] = {0};
        SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!XeOdbcOk(SQLDescribeColW(m_hStmt, n, raw, 128, &length, &type, &size, &digits,
                                      &nullable))) {
            m_pOdbc->SetODBCError(m_hStmt, f);
            return f.Add(XE_DBERR_LAYOUT, XE_DBHERE);
        }
        // The driver reports the full length of the name even when it had to cut it, so the clamp
        // keeps the read inside raw.
        const int chars = std::clamp<int>(length, 0, 128);
        Xe_WString name(reinterpret_cast<const WCHAR*>(raw), chars);
        // A computed column may have no name; the third one is then called "Compu_2", as the
        // number counts from 0.
        if (name.IsEmpty()) name.Format(u"Compu_%d", n - 1);
        // A repeated name would leave its values without a column.
        bool taken = false;
        for (const Xe_WString& seen : names)
            if (xe_stricmp2W(seen, name) == 0) taken = true;
        // With the columns ID, NAME, ID the third is added as "ID_3", the number being its place
        // in the result counted from 1.
        if (taken) {
            Xe_WString suffix;
            suffix.Format(u"_%d", (int)n);
            name += suffix;
        }
        short column = XE_COL_STRING, columnSize = 0;
        ColumnLayout(type, size, column, columnSize);
        dataset->AddColumn(name, column, columnSize, 1);
        names.push_back(name);
        m_types.push_back(column);
    }
    // The positions are looked up after the last column has been added, because an index taken
    // earlier could change with a later addition.
    for (const Xe_WString& name : names) m_positions.push_back(dataset->GetColIndex(name));
    m_nFieldCount = count;
    if (count > 0) m_nResult = 1;
    return 0;
}

// Collects one text value by calling SQLGetData until the driver has no more of it. Returns false
// for a null and for an error, and true with an empty text for an empty string, so the caller can
// tell null from empty.
bool Xe_ODBCCursor::ReadText(SQLUSMALLINT column, std::u16string& out) {
    out.clear();
    if (m_text.size() < (size_t)kTextBuffer) m_text.resize(kTextBuffer);
    // Counted in characters; the driver is given twice as much, since its buffer length is in
    // bytes.
    size_t room = kTextBuffer;
    for (bool first = true;; first = false) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(m_hStmt, column, SQL_C_WCHAR, m_text.data(),
                                        (SQLLEN)(room * 2), &indicator);
        // After a first piece this means that the value was already complete; on the first call
        // there was nothing to read.
        if (rc == SQL_NO_DATA) return !first;
        if (!XeOdbcOk(rc)) {
            Xe_DBFailure f(nullptr);
            m_pOdbc->SetODBCError(m_hStmt, f);
            return false;
        }
        if (indicator == SQL_NULL_DATA) return false;
        // A warning alone does not mean a cut value; the total must also fail to fit with its
        // terminator. A text of exactly 1024 characters reports 2048 bytes in a 2048-byte buffer,
        // so 1023 characters are taken now and the last one by the next call.
        const bool more = rc == SQL_SUCCESS_WITH_INFO &&
                          (indicator == SQL_NO_TOTAL || indicator >= (SQLLEN)(room * 2));
        // In a full piece the last place holds the driver's terminator, which must not end up in
        // the middle of the text.
        const size_t got = more ? room - 1 : (size_t)std::max<SQLLEN>(indicator, 0) / 2;
        out.append(m_text.data(), std::min(got, room - 1));
        if (!more) return true;
        // The rest comes in larger pieces.
        if (room < (size_t)kPieceBuffer) {
            // m_text stays at the larger size for later values, while each value starts again with
            // the small first piece.
            room = kPieceBuffer;
            if (m_text.size() < room) m_text.resize(room);
        }
    }
}

// Works like ReadText, but binary data has no terminator: a piece is used to its last byte, and a
// value of exactly 65536 bytes is complete in one call.
bool Xe_ODBCCursor::ReadBytes(SQLUSMALLINT column, std::string& out) {
    out.clear();
    std::string piece((size_t)kPieceBuffer * 2, '\0');
    for (bool first = true;; first = false) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(m_hStmt, column, SQL_C_BINARY, piece.data(),
                                        (SQLLEN)piece.size(), &indicator);
        if (rc == SQL_NO_DATA) return !first;
        if (!XeOdbcOk(rc)) {
            Xe_DBFailure f(nullptr);
            m_pOdbc->SetODBCError(m_hStmt, f);
            return false;
        }
        if (indicator == SQL_NULL_DATA) return false;
        const bool more = rc == SQL_SUCCESS_WITH_INFO &&
                          (indicator == SQL_NO_TOTAL || indicator > (SQLLEN)piece.size());
        const size_t got = more ? piece.size() : (size_t)std::max<SQLLEN>(indicator, 0);
        out.append(piece.data(), std::min(got, piece.size()));
        if (!more) return true;
    }
}

// Appends up to maxRows rows and returns 0 when that many were read, so more may follow;
// XE_DB_NO_DATA marks the end of the result, possibly after some rows were added. A maxRows of 0
// reads nothing and returns 0. The columns must have been described before, or the rows stay
// without values.
int Xe_ODBCCursor::Fetch(Xe_Dataset* dataset, int maxRows) {
    Xe_DBFailure f(m_pOdbc);
    if (!m_pOdbc || !m_hStmt || !dataset) {
        f.Record(XE_DBERR_FETCH, XE_DBHERE, m_strName);
        return XE_DBERR_FETCH;
    }
    std::u16string text;
    std::string bytes;
    for (int fetched = 0; fetched < maxRows; ++fetched) {
        const SQLRETURN rc = SQLFetch(m_hStmt);
        if (rc == SQL_NO_DATA) return XE_DB_NO_DATA;
        if (!XeOdbcOk(rc)) {
            m_pOdbc->SetODBCError(m_hStmt, f);
            return f.Add(XE_DBERR_FETCH, XE_DBHERE, m_strName);
        }
        const int row = dataset->AppendRow(1);
        // The columns are read in ascending order, which many drivers demand of SQLGetData.
        for (size_t k = 0; k < m_types.size(); ++k) {
            const int at = m_positions[k];
            if (at < 0) continue;
            const SQLUSMALLINT column = (SQLUSMALLINT)(k + 1);
            SQLLEN indicator = 0;
            switch (m_types[k]) {
            case XE_COL_INT: {
                SQLINTEGER v = 0;
                const SQLRETURN r = SQLGetData(m_hStmt, column, SQL_C_SLONG, &v, 4, &indicator);
                // A null is not written; the cell stays as AppendRow left it.
                if (XeOdbcOk(r) && indicator != SQL_NULL_DATA)
                    dataset->SetColumn(row, at, (LONG)v);
                break;
            }
            case XE_COL_DECIMAL: {
                double v = 0;
                const SQLRETURN r = SQLGetData(m_hStmt, column, SQL_C_DOUBLE, &v, 8, &indicator);
                if (XeOdbcOk(r) && indicator != SQL_NULL_DATA) dataset->SetColumn(row, at, v);
                break;
            }
            case XE_COL_DATE: {
                // One structure serves dates, times and timestamps, as the driver converts each to
                // a timestamp. The fraction of a second is not passed on.
                SQL_TIMESTAMP_STRUCT t{};
                const SQLRETURN r = SQLGetData(m_hStmt, column, SQL_C_TYPE_TIMESTAMP, &t,
                                               sizeof t, &indicator);
                if (XeOdbcOk(r) && indicator != SQL_NULL_DATA) {
                    Xe_Variant v;
                    v.SetDate(t.year, t.month, t.day, t.hour, t.minute, t.second);
                    dataset->SetColumn(row, at, &v);
                }
                break;
            }
            case XE_COL_BLOB:
                // An empty binary value is left unset just like a null, whereas the text branch
                // below does store an empty string.
                if (ReadBytes(column, bytes) && !bytes.empty()) {
                    Xe_Variant v;
                    v.SetBinary(reinterpret_cast<const unsigned char*>(bytes.data()),
                                (int)bytes.size());
                    dataset->SetColumn(row, at, &v);
                }
                break;
            default:
                if (ReadText(column, text))
                    dataset->SetColumn(row, at, reinterpret_cast<const WCHAR*>(text.data()),
                                       (int)text.size());
                break;
            }
        }
    }
    return 0;
}
