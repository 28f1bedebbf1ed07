// The Oracle service: OCI set-up, logon and logoff, transactions, the named cursors
// and the query and statement runs.
#include <cstring>
#include <new>
#include <string>

#include "XeBaseLib/Xe_ThreadMutex.h"
#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeFrameLib/Xe_Provider.h"
#include "plugins/DbLinkOra/Xe_OracleService.h"

#include <xeport/utf.h>

namespace {

// Made when the module loads, gone when it unloads.
Xe_OraCursorHandler g_cursorHandler;
// Guards g_ociInitialized, which every service in the process shares.
Xe_ThreadMutex g_initLock;
int g_ociInitialized = 0;

std::string Utf8(const Xe_WString& s) {
    // A null buffer is replaced by an empty text, so the view always has a valid pointer.
    const WCHAR* p = s;
    return xeport::Utf16ToUtf8(std::u16string_view(p ? p : u"", (size_t)s.GetLength()));
}

// The length is passed in, so the bytes need no terminator. The result is counted in UTF-16 units:
// the three bytes of a euro sign become one.
Xe_WString Wide(const char* p, size_t n) {
    const std::u16string w = xeport::Utf8ToUtf16(std::string_view(p, n));
    return Xe_WString(w.data(), (int)w.size());
}

// Overwrites a secret before its memory goes.
void Wipe(std::string& s) {
    // explicit_bzero is used because a compiler may drop a plain memset on memory that is not read
    // again.
    if (!s.empty()) explicit_bzero(s.data(), s.size());
}

// The Oracle errors that mean the connection is gone.
bool IsLostConnection(int ora) {
    // The numbers are positive, as OCIErrorGet delivers them. SetOCIError must therefore test the
    // code before it changes the sign.
    switch (ora) {
    case 1089:
    case 1090:
    case 1091:
    case 1092:
    case 3113:
    case 3114:
    case 12514:
    case 12560:
    case 12569:
    case 12570:
    case 12571:
        return true;
    default:
        return false;
    }
}

// Names the statuses that carry no Oracle error text. OCI_ERROR has no case of its own and comes
// out as OCI_UNKNOWN, which is seen only when OCIErrorGet itself fails.
const WCHAR* StatusName(int status) {
    switch (status) {
    case OCI_SUCCESS_WITH_INFO:
        return u"OCI_SUCCESS_WITH_INFO";
    case OCI_NEED_DATA:
        return u"OCI_NEED_DATA";
    case OCI_NO_DATA:
        return u"OCI_NO_DATA";
    case OCI_CONTINUE:
        return u"OCI_CONTINUE";
    case OCI_STILL_EXECUTING:
        return u"OCI_STILL_EXECUTE";
    case OCI_INVALID_HANDLE:
        return u"OCI_INVALID_HANDLE";
    default:
        return u"OCI_UNKNOWN";
    }
}

} // namespace

// All handles start null and both flags at 0; Connect and DisConnect read them to tell whether
// there is anything to end.
Xe_OracleService::Xe_OracleService()
    : m_pEnv(nullptr), m_pSvc(nullptr), m_pErr(nullptr), m_pSrv(nullptr),
      m_cursors(&g_cursorHandler), m_nConnected(0), m_nLoggedOn(0), m_nCounter(0) {
    m_nOracle = 1;
}

Xe_OracleService::~Xe_OracleService() {
    // The cursors close first: OCI frees child handles together with the environment, and a cursor
    // closed later would hold a dead statement handle.
    CloseAllCursors();
    // Freeing the environment frees its handles and ends the session.
    if (m_pEnv) OCIHandleFree(m_pEnv, OCI_HTYPE_ENV);
}

int Xe_OracleService::ClearError() {
    m_nErrorCode = 0;
    return 0;
}

// Turns an OCI status into the service's error code and a line in the failure record. For
// OCI_ERROR the detail comes from the error handle: ORA-00942 is stored as -942 with Oracle's
// text. Other statuses are stored under their own number and name. The return value is the status
// passed in, not the Oracle code, so callers can hand it on.
int Xe_OracleService::SetOCIError(int status, Xe_DBFailure& f) {
    Xe_WString number;
    if (status == OCI_ERROR) {
        sb4 code = 0;
        OraText text[256] = {0};
        if (OCIErrorGet(m_pErr, 1, nullptr, &code, text, sizeof text, OCI_HTYPE_ERROR) != OCI_SUCCESS) {
            m_nErrorCode = status;
            number.Format(u"%d", status);
            f.Add(XE_DBERR_DRIVER, XE_DBHERE, number, StatusName(status));
            return status;
        }
        // Only m_nConnected drops. m_nLoggedOn stays set, so DisConnect still tries to log off and
        // then frees the handles.
        if (IsLostConnection(code)) m_nConnected = 0;
        m_nErrorCode = -code;
        size_t n = std::strlen(reinterpret_cast<const char*>(text));
        // Only the line feed that ends Oracle's text goes.
        if (n > 0 && text[n - 1] == '\n') --n;
        m_strErrorMsg = Wide(reinterpret_cast<const char*>(text), n);
        number.Format(u"%d", -code);
        f.Add(XE_DBERR_DRIVER, XE_DBHERE, number, m_strErrorMsg);
        return status;
    }
    m_nErrorCode = status;
    number.Format(u"%d", status);
    f.Add(XE_DBERR_DRIVER, XE_DBHERE, number, StatusName(status));
    return status;
}

int Xe_OracleService::InitConnection() {
    {
        // The lock covers just the one-time set-up. Its block ends before the provider is asked,
        // so the settings are read without holding it.
        Xe_MutexLock lock(g_initLock);
        if (!g_ociInitialized) {
            OCIInitialize(OCI_THREADED, nullptr, nullptr, nullptr, nullptr);
            g_ociInitialized = 1;
        }
    }
    if (Xe_Provider* p = GetProvider()) {
        // ConnectionString wins over DBName, and a null value counts as absent. With neither,
        // m_strConnection keeps what it had. Connect uses that text as its default database, so
        // this has to run first for the setting to count.
        const Xe_Variant* cs = p->GetEnv(u"ConnectionString");
        if (!cs || cs->vt == XE_VAR_NULL) cs = p->GetEnv(u"DBName");
        if (cs && cs->vt != XE_VAR_NULL) m_strConnection = cs->ToString();
    }
    return 0;
}

// Children go before the environment, because freeing it first would free them too and leave the
// later calls with dead handles. The nulls make a second call harmless and tell Connect that no
// environment is left.
void Xe_OracleService::FreeHandles() {
    if (m_pSvc) OCIHandleFree(m_pSvc, OCI_HTYPE_SVCCTX);
    if (m_pSrv) OCIHandleFree(m_pSrv, OCI_HTYPE_SERVER);
    if (m_pErr) OCIHandleFree(m_pErr, OCI_HTYPE_ERROR);
    if (m_pEnv) OCIHandleFree(m_pEnv, OCI_HTYPE_ENV);
    m_pSvc = nullptr;
    m_pSrv = nullptr;
    m_pErr = nullptr;
    m_pEnv = nullptr;
    m_nConnected = 0;
    m_nLoggedOn = 0;
}

// Builds the handles, logs on and fixes the session's number format. m_nConnected becomes 1 only
// after all of these have succeeded.
int Xe_OracleService::Connect(const Xe_WString& user, const Xe_WString& password) {
    // A second logon ends the first.
    if (m_pEnv) DisConnect();
    Xe_DBFailure f(this);

    // The handles, each checked: a failure leaves none in use.
    sword status = OCIEnvNlsCreate(&m_pEnv, OCI_THREADED, nullptr, nullptr, nullptr, nullptr, 0,
                                   nullptr, OCI_AL32UTF8, OCI_AL32UTF8);
    // Each step runs only if those before it succeeded, so the status of the first failure reaches
    // the check below unchanged.
    if (status == OCI_SUCCESS)
        status = OCIHandleAlloc(m_pEnv, reinterpret_cast<dvoid**>(&m_pErr), OCI_HTYPE_ERROR, 0,
                                nullptr);
    if (status == OCI_SUCCESS)
        status = OCIHandleAlloc(m_pEnv, reinterpret_cast<dvoid**>(&m_pSrv), OCI_HTYPE_SERVER, 0,
                                nullptr);
    if (status == OCI_SUCCESS)
        status = OCIHandleAlloc(m_pEnv, reinterpret_cast<dvoid**>(&m_pSvc), OCI_HTYPE_SVCCTX, 0,
                                nullptr);
    if (status == OCI_SUCCESS) status = OCIServerAttach(m_pSrv, m_pErr, nullptr, 0, OCI_DEFAULT);
    if (status == OCI_SUCCESS)
        status = OCIAttrSet(m_pSvc, OCI_HTYPE_SVCCTX, m_pSrv, 0, OCI_ATTR_SERVER, m_pErr);
    if (status != OCI_SUCCESS) {
        // The error handle is missing when the environment or that handle itself could not be
        // made, and then there is nowhere to read a text from. When it exists, it must be read
        // before FreeHandles drops it.
        if (m_pErr) SetOCIError(status, f);
        FreeHandles();
        return f.Record(XE_DBERR_CONNECT, XE_DBHERE);
    }

    if (user.IsEmpty()) {
        f.Record(XE_DBERR_NO_USER, XE_DBHERE);
        return f.Add(XE_DBERR_CONNECT, XE_DBHERE);
    }
    // The environment was created with UTF-8 as its character set, so every text for the logon is
    // converted first, and Wide turns Oracle's messages back.
    std::string name = Utf8(user);
    std::string database = Utf8(m_strConnection);
    const size_t at = name.find('@');
    // A database given with the user overrides the configured one. "app@sales" has its first @ at
    // 3, which gives the user "app" and the database "sales". Without an @ the configured text
    // stands.
    if (at != std::string::npos) {
        database = name.substr(at + 1);
        name.erase(at);
    }
    std::string secret = Utf8(password);
    status = OCILogon(m_pEnv, m_pErr, &m_pSvc, reinterpret_cast<const OraText*>(name.data()),
                      (ub4)name.size(), reinterpret_cast<const OraText*>(secret.data()),
                      (ub4)secret.size(), reinterpret_cast<const OraText*>(database.data()),
                      (ub4)database.size());
    // This comes before the status test, so the copy is cleared after a failed logon as well as
    // after a good one.
    Wipe(secret);
    if (status != OCI_SUCCESS) {
        m_nConnected = 0;
        SetOCIError(status, f);
        f.Add(XE_DBERR_CONNECT, XE_DBHERE);
        return status;
    }
    // From here there is a session to log off, even though the service does not yet count as
    // connected.
    m_nLoggedOn = 1;

    // Numbers come as text: the decimal point and the group separator are fixed
    // for the session, whatever the server's territory says.
    OCIStmt* stmt = nullptr;
    // The first character is the decimal point and the second the group separator. One and a half
    // thus arrives as 1.5, even where the territory would write 1,5.
    static const char kNumbers[] = "ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '.,'";
    status = OCIHandleAlloc(m_pEnv, reinterpret_cast<dvoid**>(&stmt), OCI_HTYPE_STMT, 0, nullptr);
    // The length leaves out the terminating zero that sizeof counts.
    if (status == OCI_SUCCESS)
        status = OCIStmtPrepare(stmt, m_pErr, reinterpret_cast<const OraText*>(kNumbers),
                                sizeof kNumbers - 1, OCI_NTV_SYNTAX, OCI_DEFAULT);
    // The count of 1 runs the statement once. MakeVariables passes 0 because it only describes.
    if (status == OCI_SUCCESS)
        status = OCIStmtExecute(m_pSvc, stmt, m_pErr, 1, 0, nullptr, nullptr, OCI_DEFAULT);
    if (stmt) OCIHandleFree(stmt, OCI_HTYPE_STMT);
    if (status != OCI_SUCCESS) {
        // The error is read before OCILogoff, which uses the same error handle and could replace
        // it.
        SetOCIError(status, f);
        f.Add(XE_DBERR_CONNECT, XE_DBHERE);
        OCILogoff(m_pSvc, m_pErr);
        m_nLoggedOn = 0;
        return status;
    }
    m_nConnected = 1;
    return 0;
}

// Ends the session and brings the object back to its unconnected state. Cursors go first, while
// the session and the handles still exist.
int Xe_OracleService::DisConnect() {
    CloseAllCursors();
    Xe_DBFailure f(this);
    int status = 0;
    // After a failed logon the handles may exist without a session, so the flag decides whether
    // there is one to end.
    if (m_nLoggedOn && m_pSvc && m_pErr) {
        status = OCILogoff(m_pSvc, m_pErr);
        if (status != OCI_SUCCESS) {
            SetOCIError(status, f);
            f.Add(XE_DBERR_DISCONNECT, XE_DBHERE);
        }
    }
    // This runs even when the logoff failed: the caller gets the status, and the next Connect
    // still starts with fresh handles.
    FreeHandles();
    return status;
}

// Oracle opens a transaction by itself with the first change, so there is nothing to send.
int Xe_OracleService::BeginTr() {
    return 0;
}

// Needs the handles that Connect made. Cursors are closed whether or not the commit succeeds, so
// no cursor pointer may be kept across this call.
int Xe_OracleService::Commit() {
    const sword status = OCITransCommit(m_pSvc, m_pErr, OCI_DEFAULT);
    CloseAllCursors();
    if (status == OCI_SUCCESS) return 0;
    Xe_DBFailure f(this);
    SetOCIError(status, f);
    f.Add(XE_DBERR_COMMIT, XE_DBHERE);
    return status;
}

int Xe_OracleService::Rollback() {
    const sword status = OCITransRollback(m_pSvc, m_pErr, OCI_DEFAULT);
    // Unlike in Commit, the cursors close only after success; a failed rollback leaves them open.
    if (status == OCI_SUCCESS) {
        CloseAllCursors();
        return 0;
    }
    Xe_DBFailure f(this);
    SetOCIError(status, f);
    f.Add(XE_DBERR_ROLLBACK, XE_DBHERE);
    return status;
}

int Xe_OracleService::IsConnected() {
    // This is the remembered state and the server is not asked. A lost connection shows only after
    // some call has failed and SetOCIError has recognised its code.
    return m_nConnected;
}

// ---- cursors

Xe_OraCursor* Xe_OracleService::FindOrAddCursor(const Xe_WString& name, Xe_DBFailure& f, int& rc) {
    // On a null result rc tells the two cases apart: 0 means that the list gave no cursor,
    // anything else is the failure of AllocStatement. A cursor found by name comes back as it is,
    // with no new statement handle.
    rc = 0;
    if (Xe_OraCursor* c = FindCursor(name)) return c;
    Xe_OraCursor* c = m_cursors.Append(name);
    if (!c) return nullptr;
    c->SetOraService(this);
    rc = c->AllocStatement(f);
    if (rc != 0) {
        // The new cursor is the last in the list, so this undoes exactly the Append above and
        // leaves no entry without a statement.
        m_cursors.DropLast();
        return nullptr;
    }
    return c;
}

int Xe_OracleService::ExecuteQuery(Xe_Provider* provider, const Xe_WString& statement,
                                   Xe_VariableListChain* chain, const Xe_WString& inName, int row,
                                   const Xe_WString& outName, int fromDeleted) {
    Xe_WString name;
    // The counter makes a fresh name for each call, so a query never picks up the cursor of an
    // earlier one with the same output. With "emp" and the counter at 4 the name is "emp_5".
    name.Format(u"%s_%d", (const WCHAR*)outName, ++m_nCounter);
    Xe_OraCursor* cursor = static_cast<Xe_OraCursor*>(OpenCursor(provider, name, statement));
    Xe_DBFailure f(this);
    if (!cursor) return f.Add(XE_DBERR_QUERY, XE_DBHERE);
    // Only a select has rows to give; anything else is refused unrun.
    if (!cursor->IsResult()) {
        RemoveCursor(name);
        return f.Record(XE_DBERR_NOT_QUERY, XE_DBHERE);
    }
    const Xe_Dataset* input = inName.IsEmpty() || !provider ? nullptr : provider->GetSafeDataset(inName);
    // Without an input dataset the row and the deleted flag mean nothing, so they fall back to -1
    // and 0.
    int rc = cursor->Execute(provider, chain, input, input ? row : -1, input ? fromDeleted : 0);
    // No data is not an error at this point: the columns are still described and the caller gets
    // an empty dataset.
    if (rc != 0 && rc != XE_DB_NO_DATA) {
        RemoveCursor(name);
        return f.Record(XE_DBERR_EXECUTE, XE_DBHERE);
    }
    // The output is cleared only after the run. Input and output may be the same dataset, and
    // clearing it sooner would lose the values to bind.
    Xe_Dataset* out = provider ? provider->GetSafeDataset(outName) : nullptr;
    if (out) {
        out->ClearAll();
    } else if (provider) {
        const Xe_Dataset empty;
        provider->AddDataset(outName, &empty);
        out = provider->GetSafeDataset(outName);
    }
    if (!out) {
        RemoveCursor(name);
        f.Record(XE_DBERR_RESULT_DATASET, XE_DBHERE);
        return f.Add(XE_DBERR_FETCH, XE_DBHERE, name);
    }
    rc = cursor->DescribeColumns(out);
    if (rc != 0) {
        RemoveCursor(name);
        return rc;
    }
    if (out->GetNormalCount() == 0) {
        RemoveCursor(name);
        f.Record(XE_DBERR_NO_COLUMN, XE_DBHERE);
        return f.Add(XE_DBERR_FETCH, XE_DBHERE, name);
    }
    out->SetUpdate(0);
    // Fetch is repeated for as long as it returns 0. XE_DB_NO_DATA is the normal end, so a result
    // without rows succeeds too; any other code is reported below.
    while ((rc = cursor->Fetch(out, 10)) == 0) {
    }
    RemoveCursor(name);
    if (rc != XE_DB_NO_DATA) {
        f.Add(XE_DBERR_FETCH, XE_DBHERE, u"ExecuteQuery");
        f.Add(XE_DBERR_QUERY, XE_DBHERE);
        return rc;
    }
    return 0;
}

// Runs a statement once, or once for each row of an input dataset, and adds up the affected rows.
// If it is a select, one row is fetched and handed to the INTO variables. The cursor is removed on
// success and on failure alike.
int Xe_OracleService::ExecuteSQL(Xe_Provider* provider, const Xe_WString& statement,
                                 Xe_VariableListChain* chain, const Xe_WString& inName, int row,
                                 int fromDeleted) {
    m_nAffectedRows = 0;
    const Xe_WString name = AnonymousCursorName(statement);
    Xe_OraCursor* cursor = FindCursor(name);
    if (!cursor) cursor = static_cast<Xe_OraCursor*>(OpenCursor(provider, name, statement));
    Xe_DBFailure f(this);
    if (!cursor) {
        f.Record(XE_DBERR_BAD_CURSOR, XE_DBHERE);
        return f.Add(XE_DBERR_EXECUTE, XE_DBHERE);
    }
    // A run fails with its own code; 100 (a select that found nothing) is no failure.
    auto run = [&](const Xe_Dataset* ds, int r, int flag, Xe_VariableListChain* c) {
        const int rc = cursor->Execute(provider, c, ds, r, flag);
        if (rc == 0 || rc == XE_DB_NO_DATA) return 0;
        // The cursor pointer is dead after this, so a caller of run must return at once when it
        // gets a nonzero code.
        RemoveCursor(name);
        f.Record(XE_DBERR_BIND, XE_DBHERE);
        f.Add(XE_DBERR_EXECUTE, XE_DBHERE);
        return rc;
    };
    if (!inName.IsEmpty()) {
        const Xe_Dataset* ds = provider ? provider->GetDataset(inName) : nullptr;
        const int rows = !ds ? 0 : fromDeleted ? ds->GetDelRowCount() : ds->GetRowCount();
        // A negative row means all rows. Three rows that affect 1, 0 and 2 records give 3. A given
        // row, or a dataset without rows, leads to a single run.
        if (row < 0 && rows > 0) {
            int sum = 0;
            for (int r = 0; r < rows; ++r) {
                // The first failure ends the loop. The sum is stored only after the last row, so
                // m_nAffectedRows then still holds the 0 set at the start.
                if (const int rc = run(ds, r, fromDeleted, chain)) return rc;
                sum += cursor->GetAffectedRows();
            }
            m_nAffectedRows = sum;
        } else {
            if (const int rc = run(ds, row, fromDeleted, chain)) return rc;
            m_nAffectedRows = cursor->GetAffectedRows();
        }
    } else {
        if (const int rc = run(nullptr, -1, 0, chain)) return rc;
        m_nAffectedRows = cursor->GetAffectedRows();
    }

    if (cursor->IsResult()) {
        // The names are held by value, so they stay usable whatever the fetch does to the cursor.
        const Xe_WStrList into = cursor->GetIntoVars();
        const int rc = FetchCursor(provider, name, name, 1, 1);
        // An INTO without a row is reported to the caller, although run accepts the same code. The
        // error code becomes that of OCI_NO_DATA, 100.
        if (rc == XE_DB_NO_DATA) {
            SetOCIError(OCI_NO_DATA, f);
            f.Add(XE_DBERR_EXECUTE, XE_DBHERE);
            RemoveCursor(name);
            return XE_DB_NO_DATA;
        }
        if (rc != 0) {
            f.Add(XE_DBERR_EXECUTE, XE_DBHERE);
            RemoveCursor(name);
            return rc;
        }
        AssignIntoVariables(provider, chain, provider ? provider->GetDataset(name) : nullptr, into);
    }
    RemoveCursor(name);
    return 0;
}

Xe_AdapterDB* XeNewAdapterDBService() {
    // The caller owns the new service. When memory runs out it gets null instead of an exception.
    return new (std::nothrow) Xe_OracleService;
}
