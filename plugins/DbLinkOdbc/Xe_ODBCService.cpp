// The ODBC service: the connection and its transaction, the named cursors, and the
// query and statement runs.
#include <dlfcn.h>

#include <new>
#include <string>

#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeFrameLib/Xe_Provider.h"
#include "plugins/DbLinkOdbc/Xe_ODBCConnText.h"
#include "plugins/DbLinkOdbc/Xe_ODBCService.h"

namespace {

// Made when the module loads, gone when it unloads.
Xe_ODBCCursorHandler g_cursorHandler;

// The driver manager stays loaded for the process once this module has loaded it:
// it keeps process-wide state (its module loader's handles, the pooling setting)
// that is not made to be unloaded and loaded again with each adapter.
const int g_keepDriverManager = [] {
    // The lookup starts from a function's address, so no library name is written here. RTLD_NOLOAD
    // opens only what is already in memory, so the call loads nothing new and just adds the
    // no-delete flag; its handle is deliberately not kept.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&SQLAllocHandle), &info) && info.dli_fname)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}();

// The length is passed along, so zeros inside the text survive. A null buffer is swapped for an
// empty literal because the string constructor needs a valid pointer.
std::u16string Text(const Xe_WString& s) {
    const WCHAR* p = s;
    return std::u16string(p ? p : u"", (size_t)s.GetLength());
}

Xe_WString Wide(const std::u16string& s) {
    return Xe_WString(s.data(), (int)s.size());
}

// The ODBC calls take non-const text even where they only read it. The pointer lives as long as
// the string does, so pass a named string that stays unchanged during the call.
SQLWCHAR* W(const std::u16string& s) {
    return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(s.c_str()));
}

// Overwrites a secret before its memory goes.
void Wipe(std::u16string& s) {
    // Writing through volatile keeps the compiler from dropping stores to a string that is not
    // read again.
    for (char16_t& c : s) *reinterpret_cast<volatile char16_t*>(&c) = 0;
}

// AnonymousName counts and closes cursors by this prefix, so a cursor opened by a caller under
// such a name falls under the same limit.
bool IsAnonymous(const Xe_WString& name) {
    return xe_strnicmpWA(name, "_CUR_", 5) == 0;
}

} // namespace

Xe_ODBCService::Xe_ODBCService()
    : m_hEnv(SQL_NULL_HENV), m_hDbc(SQL_NULL_HDBC), m_cursors(&g_cursorHandler),
      m_nCounter(0), m_nUse(0) {
    // An inherited member, which is why it is not in the initializer list. InitConnection raises
    // it when the connection text names Oracle.
    m_nOracle = 0;
}

// The order matters: SQLDisconnect drops the statement handles of its connection, so the cursors
// holding them go first, and the environment is freed last.
Xe_ODBCService::~Xe_ODBCService() {
    m_cursors.Clear();
    if (m_hDbc) SQLDisconnect(m_hDbc);
    FreeHandles();
}

int Xe_ODBCService::ClearError() {
    m_nErrorCode = 0;
    return 0;
}

// Reads from the narrowest handle there is: the statement, else the connection, else the
// environment. With at least one record the error code ends as XE_DBERR_DRIVER; with none it is
// the driver manager's answer, and with no handle at all SQL_INVALID_HANDLE.
int Xe_ODBCService::SetODBCError(SQLHSTMT stmt, Xe_DBFailure& f) {
    SQLSMALLINT type = SQL_HANDLE_ENV;
    SQLHANDLE handle = m_hEnv;
    if (stmt) {
        type = SQL_HANDLE_STMT;
        handle = stmt;
    } else if (m_hDbc) {
        type = SQL_HANDLE_DBC;
        handle = m_hDbc;
    }
    SQLRETURN rc = SQL_INVALID_HANDLE;
    for (SQLSMALLINT record = 1; handle; ++record) {
        SQLWCHAR state[6] = {0};
        SQLWCHAR message[2048] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        rc = SQLGetDiagRecW(type, handle, record, state, &native, message, 2048, &length);
        if (record == 1) m_nErrorCode = rc;
        if (!XeOdbcOk(rc)) break;
        m_nErrorCode = XE_DBERR_DRIVER;
        // The driver reports the full length of the message even when it had to cut it: for 3000
        // characters only the 2047 that fit before the closing zero are taken.
        const int n = length < 0 ? 0 : length > 2047 ? 2047 : length;
        m_strErrorMsg = Xe_WString(reinterpret_cast<const WCHAR*>(message), n);
        f.Add(XE_DBERR_DRIVER, XE_DBHERE, reinterpret_cast<const WCHAR*>(state), m_strErrorMsg);
    }
    if (!handle) m_nErrorCode = rc;
    return rc;
}

// Runs before Connect, which adds the login to the text stored here. Without a ConnectionString
// setting the earlier text stays. A missing BaseURL is passed on as null, so it can be told from
// an empty one.
int Xe_ODBCService::InitConnection() {
    Xe_Provider* p = GetProvider();
    const Xe_Variant* cs = p ? p->GetEnv(u"ConnectionString") : nullptr;
    if (cs && cs->vt != XE_VAR_NULL) {
        // Kept as UTF-16: a data source name or path outside one code page stays whole.
        const Xe_Variant* isPath = p->GetEnv(u"isFilePath");
        const Xe_Variant* base = p->GetEnv(u"BaseURL");
        const std::u16string baseText = base ? Text(base->ToString()) : std::u16string();
        m_strConnection = Wide(xe_odbc::ConnectionFromSettings(
            Text(cs->ToString()), isPath ? Text(isPath->ToString()) : std::u16string(),
            base ? &baseText : nullptr));
    }
    if (xe_odbc::NamesOracle(Text(m_strConnection))) m_nOracle = 1;
    return 0;
}

// The connection goes before the environment it was made from. Both members are nulled, so a
// second call does nothing and IsConnected answers 0.
void Xe_ODBCService::FreeHandles() {
    if (m_hDbc) SQLFreeHandle(SQL_HANDLE_DBC, m_hDbc);
    if (m_hEnv) SQLFreeHandle(SQL_HANDLE_ENV, m_hEnv);
    m_hDbc = SQL_NULL_HDBC;
    m_hEnv = SQL_NULL_HENV;
}

int Xe_ODBCService::Connect(const Xe_WString& user, const Xe_WString& password) {
    // A second connect ends the first: its handles and cursors are not left behind.
    if (m_hEnv || m_hDbc) DisConnect();
    Xe_DBFailure f(this);
    bool connected = false;
    // The diagnostics live in the handles, so they are read before the handles are freed.
    // Disconnecting is needed only once the driver has connected, which the flag, captured by
    // reference, tells at the time of the call.
    auto fail = [&]() {
        SetODBCError(SQL_NULL_HSTMT, f);
        if (connected) SQLDisconnect(m_hDbc);
        FreeHandles();
        return f.Add(XE_DBERR_CONNECT, XE_DBHERE);
    };
    if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_hEnv) == SQL_ERROR) {
        m_hEnv = SQL_NULL_HENV;
        return fail();
    }
    // The ODBC version has to be declared on the environment before a connection handle can be
    // made from it. These integer attributes travel in the pointer argument itself.
    if (SQLSetEnvAttr(SQL_NULL_HENV, SQL_ATTR_CONNECTION_POOLING,
                      reinterpret_cast<SQLPOINTER>((SQLULEN)SQL_CP_ONE_PER_HENV), 0) == SQL_ERROR ||
        SQLSetEnvAttr(m_hEnv, SQL_ATTR_ODBC_VERSION,
                      reinterpret_cast<SQLPOINTER>((SQLULEN)SQL_OV_ODBC3), 0) == SQL_ERROR)
        return fail();
    if (SQLAllocHandle(SQL_HANDLE_DBC, m_hEnv, &m_hDbc) == SQL_ERROR) {
        m_hDbc = SQL_NULL_HDBC;
        return fail();
    }
    // The login timeout, in seconds, takes effect only if set before the connection is opened.
    if (SQLSetConnectAttrW(m_hDbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>((SQLULEN)10),
                           0) == SQL_ERROR)
        return fail();
    std::u16string text = xe_odbc::AppendLogin(Text(m_strConnection), Text(user), Text(password));
    // The driver writes the completed connection string here, password included, so this buffer is
    // overwritten together with the text. That happens before the result is checked, so a failed
    // login passes through it too.
    SQLWCHAR completed[1024] = {0};
    SQLSMALLINT completedLength = 0;
    const SQLRETURN rc = SQLDriverConnectW(m_hDbc, nullptr, W(text), SQL_NTS, completed, 1024,
                                           &completedLength, SQL_DRIVER_NOPROMPT);
    Wipe(text);
    for (SQLWCHAR& c : completed) *reinterpret_cast<volatile SQLWCHAR*>(&c) = 0;
    if (!XeOdbcOk(rc)) return fail();
    // Set before the next step, so that a failure to switch autocommit off also closes the open
    // connection.
    connected = true;
    if (SQLSetConnectAttrW(m_hDbc, SQL_ATTR_AUTOCOMMIT,
                           reinterpret_cast<SQLPOINTER>((SQLULEN)SQL_AUTOCOMMIT_OFF), 0) == SQL_ERROR)
        return fail();
    return 0;
}

// The first failure decides the result and the teardown goes on regardless. A failure to free the
// environment is recorded but does not change the result.
int Xe_ODBCService::DisConnect() {
    m_cursors.Clear();
    Xe_DBFailure f(this);
    int result = 0;
    if (m_hDbc && SQLDisconnect(m_hDbc) == SQL_ERROR) {
        SetODBCError(SQL_NULL_HSTMT, f);
        result = f.Add(XE_DBERR_DISCONNECT, XE_DBHERE);
        // A driver refuses to leave an open transaction: it is rolled back (what an
        // ended session does to uncommitted work anyway), so that the connection and
        // its handle really go.
        SQLEndTran(SQL_HANDLE_DBC, m_hDbc, SQL_ROLLBACK);
        SQLDisconnect(m_hDbc);
    }
    // The connection handle is freed in every case: a kept one leaks per session.
    if (m_hDbc && SQLFreeHandle(SQL_HANDLE_DBC, m_hDbc) == SQL_ERROR && result == 0) {
        SetODBCError(SQL_NULL_HSTMT, f);
        result = f.Add(XE_DBERR_DISCONNECT, XE_DBHERE);
    }
    m_hDbc = SQL_NULL_HDBC;
    if (m_hEnv) {
        SQLSetEnvAttr(SQL_NULL_HENV, SQL_ATTR_CONNECTION_POOLING,
                      reinterpret_cast<SQLPOINTER>((SQLULEN)SQL_CP_OFF), 0);
        if (SQLFreeHandle(SQL_HANDLE_ENV, m_hEnv) == SQL_ERROR) SetODBCError(SQL_NULL_HSTMT, f);
    }
    m_hEnv = SQL_NULL_HENV;
    return result;
}

// With autocommit off, as Connect leaves it, the first statement after a commit or rollback opens
// the transaction by itself.
int Xe_ODBCService::BeginTr() {
    return 0;
}

// On Oracle the commit runs as a statement through ExecuteSQL, so it takes an anonymous cursor,
// resets the affected row count and fails with ExecuteSQL's code instead of XE_DBERR_COMMIT.
int Xe_ODBCService::Commit() {
    if (m_nOracle) return ExecuteSQL(GetProvider(), Xe_WString(u"commit"), nullptr, Xe_WString(), -1, 0);
    if (SQLEndTran(SQL_HANDLE_DBC, m_hDbc, SQL_COMMIT) != SQL_ERROR) return 0;
    Xe_DBFailure f(this);
    SetODBCError(SQL_NULL_HSTMT, f);
    return f.Add(XE_DBERR_COMMIT, XE_DBHERE);
}

int Xe_ODBCService::Rollback() {
    if (m_nOracle)
        return ExecuteSQL(GetProvider(), Xe_WString(u"rollback"), nullptr, Xe_WString(), -1, 0);
    if (SQLEndTran(SQL_HANDLE_DBC, m_hDbc, SQL_ROLLBACK) != SQL_ERROR) return 0;
    Xe_DBFailure f(this);
    SetODBCError(SQL_NULL_HSTMT, f);
    return f.Add(XE_DBERR_ROLLBACK, XE_DBHERE);
}

// Tells whether a handle is held, without asking the server: a connection lost on the way still
// counts until DisConnect.
int Xe_ODBCService::IsConnected() {
    return m_hDbc ? 1 : 0;
}

// ---- cursors

Xe_ODBCCursor* Xe_ODBCService::FindOrAddCursor(const Xe_WString& name, Xe_DBFailure& f, int& rc) {
    // A null result can come with rc 0, when no cursor could be appended, so callers have to test
    // the pointer as well as rc.
    rc = 0;
    if (Xe_ODBCCursor* c = FindCursor(name)) return c;
    Xe_ODBCCursor* c = m_cursors.Append(name);
    if (!c) return nullptr;
    c->SetOdbcService(this);
    rc = c->AllocStatement(f);
    if (rc != 0) {
        // The new cursor is the last in the list, so dropping the last one undoes the append.
        m_cursors.DropLast();
        return nullptr;
    }
    return c;
}

int Xe_ODBCService::ExecuteQuery(Xe_Provider* provider, const Xe_WString& statement,
                                 Xe_VariableListChain* chain, const Xe_WString& inName, int row,
                                 const Xe_WString& outName, int fromDeleted) {
    Xe_WString name;
    // The counter gives each run a cursor of its own: for the output "ds" and a counter at 4 the
    // name is "ds_5". Every way out below has to remove that cursor.
    name.Format(u"%s_%d", (const WCHAR*)outName, ++m_nCounter);
    auto* cursor = static_cast<Xe_ODBCCursor*>(OpenCursor(provider, name, statement));
    Xe_DBFailure f(this);
    if (!cursor) return f.Add(XE_DBERR_QUERY, XE_DBHERE);
    // Only a statement with result columns has rows to give; anything else is
    // refused unrun rather than answered with a success that did nothing.
    if (!cursor->IsResult()) {
        RemoveCursor(name);
        return f.Record(XE_DBERR_NOT_QUERY, XE_DBHERE);
    }
    const Xe_Dataset* input =
        inName.IsEmpty() || !provider ? nullptr : provider->GetSafeDataset(inName);
    // Without an input dataset the row becomes -1, so no row is taken for binding.
    if (cursor->Execute(provider, chain, input, input ? row : -1, input ? fromDeleted : 0) != 0) {
        RemoveCursor(name);
        return f.Record(XE_DBERR_EXECUTE, XE_DBHERE);
    }
    Xe_Dataset* out = provider ? provider->GetSafeDataset(outName) : nullptr;
    if (out) {
        out->ClearAll();
    } else if (provider) {
        const Xe_Dataset empty;
        provider->AddDataset(outName, &empty);
        out = provider->GetSafeDataset(outName);
    }
    if (!out || cursor->DescribeColumns(out) != 0 || out->GetNormalCount() == 0) {
        RemoveCursor(name);
        f.Record(XE_DBERR_NO_COLUMN, XE_DBHERE);
        return f.Add(XE_DBERR_FETCH, XE_DBHERE, name);
    }
    out->SetUpdate(0);
    int rc;
    // Rows come in batches of ten until an answer other than 0. XE_DB_NO_DATA is the regular end;
    // any other code is a failure, reported after the cursor is gone.
    while ((rc = cursor->Fetch(out, 10)) == 0) {
    }
    RemoveCursor(name);
    if (rc != XE_DB_NO_DATA) {
        f.Add(XE_DBERR_FETCH, XE_DBHERE, u"ExecuteQuery");
        return f.Add(XE_DBERR_QUERY, XE_DBHERE);
    }
    return 0;
}

Xe_WString Xe_ODBCService::AnonymousName(const Xe_WString& statement, Xe_ODBCCursor*& existing) {
    existing = nullptr;
    const Xe_WString stem = AnonymousCursorName(statement);
    Xe_WString name = stem;
    // Two texts with one CRC get names of their own.
    for (int k = 2;; ++k) {
        // If stem S holds another text, S_2 is tried, then S_3, until the text itself or a free
        // name turns up.
        Xe_ODBCCursor* c = FindCursor(name);
        if (!c) break;
        if (c->GetStatementText() == statement) {
            existing = c;
            return name;
        }
        name.Format(u"%s_%d", (const WCHAR*)stem, k);
    }
    // A new text: the least recently used anonymous cursor goes when too many are open.
    int count = 0, oldest = -1;
    unsigned long long oldestUse = ~0ull;
    for (int i = 0, n = m_cursors.Count(); i < n; ++i) {
        Xe_ODBCCursor* c = m_cursors.At(i);
        if (!c || !IsAnonymous(c->GetName())) continue;
        ++count;
        if (c->m_nLastUse < oldestUse) {
            oldestUse = c->m_nLastUse;
            oldest = i;
        }
    }
    // Removal waits until the scan is over, so the indexes stay valid. With 64 open one goes, and
    // the cursor about to be opened is the 64th again.
    if (count >= kMaxAnonymous && oldest >= 0) m_cursors.RemoveAt(oldest);
    return name;
}

// A statement without a result keeps its cursor, so the next run of the same text skips opening
// it. A failed run removes the cursor and the next one starts afresh.
int Xe_ODBCService::ExecuteSQL(Xe_Provider* provider, const Xe_WString& statement,
                               Xe_VariableListChain* chain, const Xe_WString& inName, int row,
                               int fromDeleted) {
    m_nAffectedRows = 0;
    Xe_ODBCCursor* cursor = nullptr;
    const Xe_WString name = AnonymousName(statement, cursor);
    if (!cursor) cursor = static_cast<Xe_ODBCCursor*>(OpenCursor(provider, name, statement));
    Xe_DBFailure f(this);
    if (!cursor) {
        f.Record(XE_DBERR_BAD_CURSOR, XE_DBHERE);
        return f.Add(XE_DBERR_EXECUTE, XE_DBHERE);
    }
    cursor->m_nLastUse = ++m_nUse;
    auto failed = [&]() {
        RemoveCursor(name);
        f.Record(XE_DBERR_BIND, XE_DBHERE);
        return f.Add(XE_DBERR_EXECUTE, XE_DBHERE);
    };

    if (cursor->IsResult()) {
        if (cursor->Execute(provider, nullptr, nullptr, -1, 0) != 0) return failed();
        // The names are copied out here because the cursor is removed before the variables are
        // assigned.
        const Xe_WStrList into = cursor->GetIntoVars();
        const int rc = FetchCursor(provider, name, name, 1, 1);
        RemoveCursor(name);
        // An INTO needs a row to fill its variables, so an empty result is a failure here, unlike
        // in ExecuteQuery.
        if (rc == XE_DB_NO_DATA) return f.Record(XE_DBERR_EXECUTE, XE_DBHERE);
        if (rc != 0) return f.Add(XE_DBERR_EXECUTE, XE_DBHERE);
        AssignIntoVariables(provider, chain, provider ? provider->GetDataset(name) : nullptr, into);
        return 0;
    }

    if (!inName.IsEmpty()) {
        const Xe_Dataset* ds = provider ? provider->GetDataset(inName) : nullptr;
        const int rows = !ds ? 0 : fromDeleted ? ds->GetDelRowCount() : ds->GetRowCount();
        // A negative row means one run per dataset row: three rows touching 1, 0 and 2 records
        // give 3. If a run fails the count stays 0, and the work of the earlier rows waits in the
        // open transaction. An empty dataset falls through to the single run below.
        if (row < 0 && rows > 0) {
            int sum = 0;
            for (int r = 0; r < rows; ++r) {
                if (cursor->Execute(provider, chain, ds, r, fromDeleted) != 0) return failed();
                sum += cursor->GetAffectedRows();
            }
            m_nAffectedRows = sum;
            return 0;
        }
        if (cursor->Execute(provider, chain, ds, row, fromDeleted) != 0) return failed();
    } else if (cursor->Execute(provider, chain, nullptr, -1, 0) != 0) {
        return failed();
    }
    m_nAffectedRows = cursor->GetAffectedRows();
    return 0;
}

Xe_AdapterDB* XeNewAdapterDBService() {
    return new (std::nothrow) Xe_ODBCService;
}
