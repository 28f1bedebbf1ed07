// What a local service's job runs: a built-in database service, or the job type
// its definition names (two selects, three transactions, a free script run),
// with the script's events around every statement and row.
#include <functional>
#include <string>

#include <xeport/file.h>
#include <xeport/utf.h>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeDBWorker/Xe_NQDBWorker.h"
#include "XeScriptLib/Xe_Script.h"
#include "dbworker/Xe_NQDBHandles.h"
#include "dbworker/Xe_NQDBService.h"
#include "dbworker/Xe_NQDBText.h"

namespace {

using xe_dbw::Same;
using xe_dbw::Text;

constexpr int kEventFailed = XE_DBW_ERR_EVENT;
constexpr int kEventClosed = XE_DBW_ERR_EVENT_CLOSED;
constexpr int kExecuteFailed = XE_MSG_DB_EXECUTE;
constexpr int kNoInputValue = XE_MSG_DB_NO_VALUE;

// The same word names the Sql member that holds a select's statement and the cursor that is opened
// for it at the adapter, so the two lookups share this one constant.
const WCHAR* const kCursor = u"Select_Sql";
const WCHAR* const kInput = u"input";
const WCHAR* const kOutput = u"output";
// An optional column of the input dataset. Transaction reads the first letter of its text to learn
// what to do with a row whose type does not already say so.
const WCHAR* const kRowStatus = u"_RowStatus_";

// The report of a code with up to two arguments, to OnSystemError in
// system-log mode.
void Report(Xe_NQDBWorker& w, int code, const WCHAR* a1 = nullptr, const WCHAR* a2 = nullptr) {
    // Outside system-log mode nothing is recorded here, so a caller that must signal the failure
    // also has to return a code.
    if (!w.IsSystemLogMode()) return;
    Xe_Result r;
    r.AddMsg(code, __FILE__, __LINE__, a1, a2, (const WCHAR*)nullptr);
    w.OnSystemError(r);
}

// The same report, and the job's result message while none is set.
void ResultReport(Xe_NQDBWorker& w, int code, const WCHAR* arg) {
    Xe_Result r;
    r.AddMsg(code, __FILE__, __LINE__, arg, (const WCHAR*)nullptr);
    if (w.IsSystemLogMode()) w.OnSystemError(r);
    // A code or text that is already set wins, so a message the script has put there is not
    // replaced by the general one.
    if (w.GetResultCode() == 0 && w.GetResultMsg().IsEmpty()) w.SetResultMessage(r.GetMessageW(0));
}

// ---------------------------------------------------------------- the job types

class JobRun {
public:
    // The service must have a worker, because it is dereferenced here; RunJob tests for that
    // before it builds the object. The variable chain is filled once and then handed to each
    // statement of the run.
    explicit JobRun(Xe_NQDBService& service)
        : m_svc(service), m_w(*service.GetWorker()), m_ctx(service.GetContext()),
          m_db(service.GetAdapterHandle()) {
        m_ctx.FillChain(m_chain);
    }

    int Select(bool simple);
    int SimpleTransaction();
    int Transaction(bool noUpdate);
    int Free();

private:
    // What running an event came to.
    struct Outcome {
        // While stop is false, code has no meaning and value decides: 0 goes on, and a positive
        // value means what the calling step makes of it, such as skipping a row or ending the
        // fetch. A negative value does not come back without stop.
        bool stop = false; // the job ends with code
        int code = 0;
        int value = 0;     // the event's value (0 for an undefined event)
        bool none = true;  // the event gave no value (or is not defined)
    };
    enum Row { NO_ROW = -1 };

    bool Defined(const WCHAR* name) { return m_svc.GetScript().GetFunc(name) != nullptr; }
    // Sets the row that the script sees as current. With original set, the index counts in the
    // dataset's original buffer and not among its present rows.
    void SetRow(int row, bool original) {
        m_ctx.SetRowPosition(row, row, original ? 1 : 0, -1);
    }
    // Runs the event with the row as current row (NO_ROW: none). reportOnly: a
    // failed call is reported and no result message is set.
    Outcome Event(const WCHAR* name, const WCHAR* messageName, int row = NO_ROW,
                  bool original = false, bool reportOnly = false);
    // OnExecuteQueryError: the job ends whatever it answers; only a failed call
    // is reported.
    void QueryError() {
        // The row position is cleared first, so the handler does not run on the row of an earlier
        // event. The value it gives is not looked at.
        Xe_ScriptFunc* f = m_svc.GetScript().GetFunc(u"OnExecuteQueryError");
        if (!f) return;
        SetRow(NO_ROW, false);
        Xe_Variant value;
        if (f->ExecFunc(nullptr, value) < 0) Report(m_w, kEventFailed, u"OnExecuteQueryError");
    }
    // A failed statement of a transaction job: true when the job stops (with
    // code), false when it goes on as if the statement had succeeded.
    bool StatementFailed(int result, int row, bool original, int& code);
    // Runs the row's before-event, statement and after-event. 1: the rows end;
    // 0: go on; a stop sets stop and code.
    int RowStep(const WCHAR* before, const WCHAR* after, const Xe_WString& sql, int row,
                bool original, bool& stop, int& code);
    void CloseCursor() {
        // The flag makes a second call harmless. Event closes the cursor on a stop and the select
        // paths close it too, and in the transaction jobs, which open none, the call does nothing.
        if (!m_cursorOpen) return;
        m_cursorOpen = false;
        m_db.CloseCursor(&m_w, kCursor);
    }
    // Copies the adapter's last error to the worker. The select paths call it before they close
    // the cursor, so the error is taken down before the adapter is called again.
    void TakeDbError() { m_svc.SetResultDBCode(m_db.GetErrorCode(), Text(m_db.GetErrorMsg())); }
    bool HasMember(const WCHAR* name) { return m_svc.GetSqlMembers().FindId(name) >= 0; }
    // A missing member and an empty one both give the empty text. Where the difference matters,
    // HasMember has to be asked first.
    Xe_WString Member(const WCHAR* name) {
        const int i = m_svc.GetSqlMembers().FindId(name);
        return i >= 0 ? m_svc.GetSqlMembers().Var(i).ToString() : Xe_WString();
    }
    // Runs the Select's end (steps from closing the cursor); the result.
    int SelectEnd();

    Xe_NQDBService& m_svc;
    Xe_NQDBWorker& m_w;
    Xe_NQDBServiceCtx& m_ctx;
    Xe_AdapterDBHandle m_db;
    Xe_VariableListChain m_chain;
    bool m_cursorOpen = false;
};

// Runs one script event and sorts its answer. An undefined event gives the default outcome, which
// goes on with value 0. A negative value stops the job with kEventClosed, a failed call stops it
// with the call's own code, and in both cases an open cursor is closed before returning. Clearing
// the default dataset is left to the caller.
JobRun::Outcome JobRun::Event(const WCHAR* name, const WCHAR* messageName, int row,
                              bool original, bool reportOnly) {
    Outcome out;
    Xe_ScriptFunc* f = m_svc.GetScript().GetFunc(name);
    if (!f) return out;
    SetRow(row, original);
    Xe_Variant value;
    const LONG rc = f->ExecFunc(nullptr, value);
    out.none = value.vt == XE_VAR_NULL;
    out.value = out.none ? 0 : (int)value.ToInteger();
    // The value is tested before the call's own code, so an event that gives -1 ends as closed by
    // the script even when the call also reports a failure.
    if (out.value < 0) {
        CloseCursor();
        Report(m_w, kEventClosed, messageName);
        out.stop = true;
        out.code = kEventClosed;
        return out;
    }
    if (rc < 0) {
        CloseCursor();
        out.stop = true;
        out.code = (int)rc;
        // In this mode the script engine's code is replaced by the fixed kEventFailed, so the job
        // returns that one.
        if (reportOnly) {
            Report(m_w, kEventFailed, messageName);
            out.code = kEventFailed;
        } else if (m_w.GetResultCode() != 0 || !m_w.GetResultMsg().IsEmpty()) {
            Report(m_w, kEventFailed, messageName);
        } else {
            ResultReport(m_w, kEventFailed, messageName);
        }
    }
    return out;
}

// Decides whether a failed statement ends the job. With OnExecuteSqlError defined, a failed
// handler stops with the handler's code, while a negative value or no value stops with the
// statement's own result; 0 or a positive value means handled. Without the handler, the adapter's
// error code decides, and only a negative one stops.
bool JobRun::StatementFailed(int result, int row, bool original, int& code) {
    TakeDbError();
    if (Defined(u"OnExecuteSqlError")) {
        const Outcome e = Event(u"OnExecuteSqlError", u"OnExecuteSqlError", row, original);
        if (e.stop && e.code != kEventClosed) {
            code = e.code;
            return true;
        }
        if (e.stop || e.none) {
            code = result;
            return true;
        }
        // Handled: the database text stays as the result message.
        m_w.SetResultCode(0, nullptr);
        return false;
    }
    if (m_db.GetErrorCode() < 0) {
        code = result;
        return true;
    }
    return false;
}

int JobRun::RowStep(const WCHAR* before, const WCHAR* after, const Xe_WString& sql, int row,
                    bool original, bool& stop, int& code) {
    // Without a current row the event sees -1, but the adapter is given row 0. SimpleTransaction
    // relies on this when it runs its statement once without input rows.
    const int at = row < 0 ? 0 : row;
    Outcome e = Event(before, before, row, original);
    if (e.stop) {
        stop = true;
        code = e.code;
        return 1;
    }
    // Neither the statement nor the after-event runs for a skipped row. The caller gets 0 and
    // moves on to the next one.
    if (e.value > 0) return 0; // the row is skipped
    const int rc = m_db.ExecuteSQL(&m_w, sql, &m_chain, kInput, at, original ? 1 : 0);
    if (rc != 0 && StatementFailed(rc, row, original, code)) {
        stop = true;
        return 1;
    }
    // This also runs after a failed statement that StatementFailed let pass, so reaching the
    // after-event does not prove that the database took the row.
    e = Event(after, after, row, original);
    if (e.stop) {
        stop = true;
        code = e.code;
        return 1;
    }
    // A positive value ends the rows without setting stop. The job then still runs OnEnd and can
    // succeed, unlike a negative value, which has already returned above.
    return e.value > 0 ? 1 : 0;
}

// Runs the one statement through a cursor and collects its rows in "output", with OnFetchRow after
// each. The simple form differs in three ways: it refuses an empty statement, it only reports a
// failed OnBegin, and it may go on to the normal end when the first fetch fails.
int JobRun::Select(bool simple) {
    if (!HasMember(kCursor)) return -1;
    Outcome e = Event(u"OnBegin", u"OnBegin", NO_ROW, false, simple);
    if (e.stop) return e.code;
    // Read after OnBegin, so the text opened is the one the member holds once that event has run.
    const Xe_WString sql = Member(kCursor);
    if (simple && sql.IsEmpty()) return -1;

    if (!m_db.OpenCursor(&m_w, kCursor, sql)) {
        TakeDbError();
        QueryError();
        return m_db.GetErrorCode();
    }
    m_cursorOpen = true;
    const Xe_Dataset* input = m_w.GetDataset(kInput);
    // The first input row supplies the statement's values. When there is no "input" dataset, the
    // null pointer goes together with row -1.
    int rc = m_db.ExecuteCursor(&m_w, kCursor, &m_chain, input, input ? 0 : -1, 0);
    if (rc != 0) {
        TakeDbError();
        CloseCursor();
        Report(m_w, kExecuteFailed);
        return rc;
    }
    // Asks for no rows but with create set, so that "output" exists before the row loop starts.
    // The loop then fetches one row at a time with create off.
    rc = m_db.FetchCursor(&m_w, kCursor, kOutput, 0, 1);
    if (rc < 0) {
        TakeDbError();
        // Here the cursor is closed before OnExecuteQueryError runs, whereas the simple form runs
        // that handler first and closes afterwards.
        if (!simple) {
            CloseCursor();
            QueryError();
            return rc;
        }
        if (Defined(u"OnExecuteQueryError")) {
            QueryError();
            CloseCursor();
            return rc;
        }
        // Without a handler the simple form goes by the adapter's error code: a negative one ends
        // the job with the fetch result, any other goes on to SelectEnd as after a normal fetch.
        if (m_db.GetErrorCode() < 0) {
            CloseCursor();
            return rc;
        }
        return SelectEnd();
    }
    Xe_Dataset* out = m_w.GetSafeDataset(kOutput);
    if (!out) {
        CloseCursor();
        return -1;
    }
    // From here on the events work on the output dataset. Each way out below has to set the
    // default back to null, either directly or through SelectEnd.
    m_ctx.SetDefaultDataset(out);
    for (;;) {
        // A negative result is a failure, 0 means that a row was fetched, and a positive one means
        // that there are no more.
        rc = m_db.FetchCursor(&m_w, kCursor, kOutput, 1, 0);
        if (rc < 0) {
            TakeDbError();
            if (Defined(u"OnExecuteQueryError")) {
                QueryError();
                CloseCursor();
                m_ctx.SetDefaultDataset(nullptr);
                return rc;
            }
            if (m_db.GetErrorCode() < 0) {
                CloseCursor();
                m_ctx.SetDefaultDataset(nullptr);
                return rc;
            }
            return SelectEnd();
        }
        if (rc > 0) break;
        // The newest row is the last one: when the dataset holds three rows, the event runs on row
        // 2.
        e = Event(u"OnFetchRow", u"OnFetchRow", out->GetRowCount() - 1);
        if (e.stop) {
            m_ctx.SetDefaultDataset(nullptr);
            return e.code;
        }
        // The script can cut the result short with a positive value. The rows fetched so far, this
        // one included, stay in the output, and OnFetchEnd still runs.
        if (e.value > 0) break;
    }
    e = Event(u"OnFetchEnd", u"OnFetchEnd");
    // Runs only when the output has no rows, and after OnFetchEnd. If OnFetchEnd added a row, this
    // event is left out; if it stopped the job, its outcome is kept.
    if (!e.stop && out->GetRowCount() == 0) e = Event(u"OnNoDataFound", u"OnNoData");
    if (e.stop) {
        m_ctx.SetDefaultDataset(nullptr);
        return e.code;
    }
    return SelectEnd();
}

// The common end of a select. The cursor is closed and the default dataset cleared before OnEnd
// runs, so that event has neither. "output" goes on the list of returned datasets only when OnEnd
// does not stop the job.
int JobRun::SelectEnd() {
    CloseCursor();
    m_ctx.SetDefaultDataset(nullptr);
    const Outcome e = Event(u"OnEnd", u"OnEnd");
    if (e.stop) return e.code;
    xe_dbw::AddOnce(m_w.GetOutDataNameList(), kOutput);
    return 0;
}

// Runs the one "Sql" statement for each input row, or a single time when there is no input dataset
// or it has no rows. The job neither begins nor ends a database transaction itself; a stop just
// returns its code, with the statements of earlier rows already executed.
int JobRun::SimpleTransaction() {
    if (!HasMember(u"Sql")) return -1;
    Outcome e = Event(u"OnBegin", u"OnBegin");
    if (e.stop) return e.code;
    const Xe_WString sql = Member(u"Sql");
    if (sql.IsEmpty()) return -1;
    bool stop = false;
    int code = 0;
    Xe_Dataset* input = m_w.GetSafeDataset(kInput);
    if (input && input->GetRowCount() > 0) {
        m_ctx.SetDefaultDataset(input);
        // The row count is read again on each round, so rows that an event adds or removes change
        // how far the loop goes.
        for (int r = 0; r < input->GetRowCount(); ++r)
            if (RowStep(u"OnBeforeExec", u"OnAfterExec", sql, r, false, stop, code)) break;
    } else {
        RowStep(u"OnBeforeExec", u"OnAfterExec", sql, NO_ROW, false, stop, code);
    }
    // Done before the stop is tested, so both ways out leave no default dataset behind.
    m_ctx.SetDefaultDataset(nullptr);
    if (stop) return code;
    e = Event(u"OnEnd", u"OnEnd");
    if (e.stop) return e.code;
    m_w.GetOutDataNameList()->RemoveDupList();
    return 0;
}

// Writes the changed input rows in a fixed order: deletes, then updates, then inserts. With
// noUpdate there is no update pass, and a changed row is deleted in the first pass and inserted in
// the last. A statement that is empty leaves out its whole pass.
int JobRun::Transaction(bool noUpdate) {
    Outcome e = Event(u"OnBegin", u"OnBegin");
    if (e.stop) return e.code;
    const Xe_WString ins = Member(u"Insert_Sql");
    const Xe_WString upd = noUpdate ? Xe_WString() : Member(u"Update_Sql");
    const Xe_WString del = Member(u"Delete_Sql");
    Xe_Dataset* input = m_w.GetSafeDataset(kInput);
    // With noUpdate the update text counts as empty, so a definition that has only Update_Sql ends
    // here with -1. OnBegin has already run by then.
    if ((ins.IsEmpty() && upd.IsEmpty() && del.IsEmpty()) || !input) return -1;
    m_ctx.SetDefaultDataset(input);

    const int status = input->GetColIndex(kRowStatus);
    // Gives the status letter in upper case, or 0 when the column or its text is missing. Only the
    // first character counts: "update" and "U" both give U.
    auto mark = [&](int r) -> WCHAR {
        if (status < 0) return 0;
        const Xe_WString s = input->GetColumnNN(r, status).ToString();
        if (s.IsEmpty()) return 0;
        const WCHAR c = ((const WCHAR*)s)[0];
        return c >= u'a' && c <= u'z' ? (WCHAR)(c - u'a' + u'A') : c;
    };
    // Types 2 and 4 are claimed directly by the passes below, and 8 marks removed rows in the
    // original buffer. For the remaining types the status letter decides.
    auto plain = [&](int type) { return type != 2 && type != 4 && type != 8; };
    bool stop = false;
    int code = 0;
    // Shared by all passes. When OnAfterDelete gives 1, the remaining deletes and all updates and
    // inserts are left out, yet OnEnd still runs because stop stays false.
    bool ended = false; // an after-event ended the rows
    // Offers each present row to one statement; takes picks the rows that belong to it. The others
    // are passed over without any event.
    auto pass = [&](const Xe_WString& sql, const WCHAR* before, const WCHAR* after,
                    const std::function<bool(int)>& takes) {
        for (int r = 0; !ended && r < input->GetRowCount(); ++r) {
            if (!takes(r)) continue;
            if (RowStep(before, after, sql, r, false, stop, code)) ended = true;
        }
    };

    if (!del.IsEmpty()) {
        // Rows removed from the dataset, kept in its original buffer.
        for (int d = 0; !ended && d < input->GetOrgBuffCount(); ++d) {
            // Other entries of the buffer are not deletions. For those that are, the original flag
            // goes both to the script's row position and to the adapter, because d is no index
            // into the present rows.
            if (input->GetOrgBuffType(d) != 8) continue;
            if (RowStep(u"OnBefourDelete", u"OnAfterDelete", del, d, true, stop, code)) ended = true;
        }
        pass(del, u"OnBefourDelete", u"OnAfterDelete", [&](int r) {
            const WCHAR m = mark(r);
            // An updated row is written as a delete and an insert.
            return m == u'D' || (noUpdate && (m == u'U' || input->GetRowType(r) == 4));
        });
    }
    if (!upd.IsEmpty()) {
        pass(upd, u"OnBefourUpdate", u"OnAfterUpdate", [&](int r) {
            // Type 4 is enough by itself. A row of type 2 marked U is not updated, since it is
            // left to the insert pass.
            const int type = input->GetRowType(r);
            return type == 4 || (plain(type) && mark(r) == u'U');
        });
    }
    if (!ins.IsEmpty()) {
        pass(ins, u"OnBefourInsert", u"OnAfterInsert", [&](int r) {
            // Type 2 is inserted whatever its letter. With noUpdate this is also the second half
            // of an update: a type 4 row was deleted in the first pass and is written anew here.
            const int type = input->GetRowType(r);
            const WCHAR m = mark(r);
            if (type == 2) return true;
            if (noUpdate) return type == 4 || (plain(type) && (m == u'I' || m == u'U'));
            return plain(type) && m == u'I';
        });
    }
    m_ctx.SetDefaultDataset(nullptr);
    if (stop) return code;
    e = Event(u"OnEnd", u"OnEnd");
    if (e.stop) return e.code;
    return 0;
}

// The script's "Run" function is the whole job, and its failures are reported under the name
// OnRun. A script that does not define it ends with 0 and nothing done.
int JobRun::Free() {
    const Outcome e = Event(u"Run", u"OnRun");
    if (e.stop) return e.code;
    m_w.GetOutDataNameList()->RemoveDupList();
    return 0;
}

// ---------------------------------------------------------------- the built-ins

enum BuiltinOp {
    B_TABLELIST, B_COLLIST, B_IDXLIST, B_VARINFO, B_PLAN, B_EXEC_SQL, B_LOAD_SVC, B_SEARCH_REC,
    B_MODIFY_REC, B_CREATE_IDX, B_CREATE_SEQ, B_CREATE_VIEW, B_CREATE_TBL, B_DROP, B_TBLSCHM,
    B_ALTER_TBL,
};

struct BuiltinRow {
    const WCHAR* name;
    BuiltinOp op;
};

// The names callers use for the built-in services. A new entry needs its own BuiltinOp and a case
// in RunBuiltin's switch.
const BuiltinRow kBuiltins[] = {
    {u"dbm_svc_get_tablelist", B_TABLELIST}, {u"dbm_svc_get_collist", B_COLLIST},
    {u"dbm_svc_get_idxlist", B_IDXLIST},     {u"dbm_svc_get_varinfo", B_VARINFO},
    {u"dbm_svc_get_plan", B_PLAN},           {u"dbm_svc_exec_sql", B_EXEC_SQL},
    {u"dbm_svc_load_svc", B_LOAD_SVC},       {u"dbm_svc_search_rec", B_SEARCH_REC},
    {u"dbm_svc_modify_rec", B_MODIFY_REC},   {u"dbm_svc_create_idx", B_CREATE_IDX},
    {u"dbm_svc_create_seq", B_CREATE_SEQ},   {u"dbm_svc_create_view", B_CREATE_VIEW},
    {u"dbm_svc_create_tbl", B_CREATE_TBL},   {u"dbm_svc_drop", B_DROP},
    {u"dbm_svc_get_tblschm", B_TBLSCHM},     {u"dbm_svc_alter_tbl", B_ALTER_TBL},
};

// The job variable, else the column of the first row of "input", else empty.
Xe_WString Param(Xe_NQDBWorker& w, const WCHAR* name) {
    // A variable that exists wins even when its text is empty; the input column is then not
    // consulted.
    if (const Xe_Variant* v = w.GetVar(name)) return v->ToString();
    const Xe_Dataset* input = w.GetDataset(kInput);
    if (input && input->GetRowCount() > 0 && input->GetColIndex(name) >= 0)
        return input->GetColumnNN(0, name).ToString();
    return Xe_WString();
}

// A definition's name as a path below the service folder: relative, no ".."
// part and no NUL; "\" separates like "/". Empty when it is none of these.
Xe_WString SafeRelativeName(const Xe_WString& name) {
    Xe_WString out;
    const WCHAR* s = Text(name);
    const int n = name.GetLength();
    // Refuses an empty name, a leading separator and a colon in second place, as in "C:x", each of
    // which would not be a path below the folder.
    if (n == 0 || s[0] == u'/' || s[0] == u'\\' || (n > 1 && s[1] == u':')) return out;
    int partStart = 0;
    // The loop runs one step past the end with a made-up separator, so the last part is checked
    // too. In "a/.." the part starts at 2 and ends at 4, and two dots are refused; "a..b" is one
    // part of four characters and passes.
    for (int i = 0; i <= n; ++i) {
        const WCHAR c = i < n ? s[i] : u'/';
        // The path is later opened as a C string, which would end at this character and name
        // another file.
        if (c == 0) return Xe_WString();
        if (c == u'/' || c == u'\\') {
            if (i - partStart == 2 && s[partStart] == u'.' && s[partStart + 1] == u'.')
                return Xe_WString();
            partStart = i + 1;
        }
    }
    out = name;
    out.Replace(u'\\', u'/');
    return out;
}

// The file's bytes; false when it cannot be opened or read.
bool ReadWholeFile(const Xe_WString& path, Xe_Buffer& out) {
    const std::string at = xeport::Utf16ToUtf8(std::u16string_view(Text(path), (size_t)path.GetLength()));
    const int fd = xeport::FileOpen(at.c_str(), xeport::FILE_OPEN_READ);
    if (fd < 0) return false;
    BYTE chunk[65536];
    bool ok = true;
    for (;;) {
        const int64_t got = xeport::FileRead(fd, chunk, sizeof(chunk));
        // A failed read leaves the loop like the end of the file does, but is remembered in ok.
        // The file is closed either way, and out may then hold the part read before the failure.
        if (got < 0) ok = false;
        if (got <= 0) break;
        out.Append(chunk, (LONG)got);
    }
    xeport::FileClose(fd);
    return ok;
}

// Puts the bytes of a definition file into column "value" of a single "output" row. Unlike the
// other built-ins it takes the name from the first input row only, not from a job variable, and it
// does not use the adapter.
int LoadDefinition(Xe_NQDBWorker& w) {
    const Xe_Dataset* input = w.GetDataset(kInput);
    if (!input || input->GetRowCount() <= 0 || input->GetColIndex(u"name") < 0) return -1;
    const Xe_Variant& value = input->GetColumnNN(0, u"name");
    if (value.vt == XE_VAR_NULL) return -1;
    const Xe_WString name = SafeRelativeName(value.ToString());
    if (name.IsEmpty()) {
        ResultReport(w, kNoInputValue, u"name");
        return -1;
    }
    Xe_Dataset empty;
    empty.SetId(kOutput);
    w.AddDataset(kOutput, &empty);
    // The local dataset ends with this call, so the column and row are added to the one the worker
    // gives back.
    Xe_Dataset* out = w.GetSafeDataset(kOutput);
    if (!out) return -1;
    out->AddColumn(u"value", XE_COL_BLOB, 1024, 1);

    // The folder's own trailing separator (either kind) is not doubled.
    Xe_WString path = w.GetEnvText(u"SERVICE_DIR");
    // A folder "/srv/" and the name "grp\item" give "/srv/grp/item.xml". The name has already been
    // through SafeRelativeName, which turned its separator.
    const int len = path.GetLength();
    const WCHAR last = len > 0 ? ((const WCHAR*)path)[len - 1] : 0;
    if (last == u'/' || last == u'\\') path = path.Left(len - 1);
    path += u"/";
    path += name;
    path += u".xml";
    Xe_Buffer bytes;
    if (!ReadWholeFile(path, bytes)) return -1;
    const int row = out->AppendRow(1);
    if (row < 0) return -1;
    Xe_Variant blob;
    blob.SetBinary(bytes);
    out->SetColumn(row, out->GetColIndex(u"value"), &blob);
    // The job's end keeps a result message that is already set, so this text is returned in place
    // of the plain SUCCESS.
    w.SetResultMsg(u"Success to load file");
    return 0;
}

// Looks up the service id in the table and makes the one matching adapter call. Any result other
// than 0 counts as failure and returns before "output" is listed.
int RunBuiltin(Xe_NQDBService& svc) {
    Xe_NQDBWorker& w = *svc.GetWorker();
    const Xe_WString& id = svc.GetSvcID();
    const BuiltinRow* row = nullptr;
    for (const BuiltinRow& b : kBuiltins)
        if (Same(id, b.name)) row = &b;
    if (!row) {
        // A misspelt name must not pass for a service that ran.
        Report(w, XE_DBW_ERR_LOAD_SERVICE, u"dbm_svc", Text(id));
        return XE_DBW_ERR_LOAD_SERVICE;
    }
    if (row->op == B_LOAD_SVC) return LoadDefinition(w);

    Xe_AdapterDBHandle db(svc.GetAdapterHandle());
    Xe_Provider* p = &w;
    const Xe_WString out = kOutput;
    int rc = 0;
    switch (row->op) {
    case B_TABLELIST: rc = db.GetTableList(p, out); break;
    case B_COLLIST: rc = db.GetColumnList(p, Param(w, u"TBLNAME"), out); break;
    case B_IDXLIST: rc = db.GetIndexList(p, Param(w, u"TBLNAME"), out); break;
    case B_VARINFO: rc = db.MakeVariables(p, Param(w, u"SQLSTMT"), out); break;
    case B_PLAN: rc = db.GetPlan(p, Param(w, u"SQLSTMT"), out); break;
    case B_EXEC_SQL: {
        const Xe_WString sql = Param(w, u"SQLSTMT");
        // The first six characters alone choose the call. "select 1" goes to ExecuteQuery and
        // fills "output"; a text that starts with a blank or with "with" goes to ExecuteSQL, which
        // is given no output name.
        if (sql.GetLength() >= 6 && Same(sql.Left(6), u"select"))
            rc = db.ExecuteQuery(p, sql, nullptr, kInput, 0, out, 0);
        else
            rc = db.ExecuteSQL(p, sql, nullptr, kInput, 0, 0);
        break;
    }
    case B_SEARCH_REC: rc = db.SearchRec(p, Param(w, u"TBLNAME"), out); break;
    case B_MODIFY_REC: rc = db.ModifyRec(p, Param(w, u"TBLNAME")); break;
    case B_CREATE_IDX: rc = db.CreateIndex(p); break;
    case B_CREATE_SEQ: rc = db.CreateSequence(p); break;
    case B_CREATE_VIEW: rc = db.CreateView(p); break;
    case B_CREATE_TBL: rc = db.CreateTable(p, Param(w, u"NAME")); break;
    case B_DROP:
        rc = db.Drop(p, Param(w, u"NAME"), Param(w, u"TYPE"), Param(w, u"TBLNAME"));
        break;
    case B_TBLSCHM: rc = db.GetTableSchema(p, Param(w, u"NAME"), out); break;
    case B_ALTER_TBL: rc = db.AlterTable(p); break;
    case B_LOAD_SVC: break;
    }
    if (rc != 0) {
        // The adapter's code and text become the job's own result here, while the job types store
        // theirs through SetResultDBCode.
        w.SetResultCode(db.GetErrorCode(), Text(db.GetErrorMsg()));
        return rc;
    }
    xe_dbw::AddOnce(w.GetOutDataNameList(), out);
    return 0;
}

} // namespace

// Needs InitJob to have run, because that finds the adapter. The adapter is required for every
// job, even for the built-in that only reads a file. The id's prefix is tested before the job
// type, so a definition whose id starts with "dbm_svc_" is treated as a built-in.
int Xe_NQDBService::RunJob() {
    Xe_NQDBWorker* worker = GetWorker();
    if (!worker) return -1;
    if (!Xe_AdapterDBHandle(m_pAdapter).Get()) {
        Report(*worker, XE_DBW_ERR_DRIVER);
        return XE_DBW_ERR_DRIVER;
    }
    int rc = 0;
    if (m_strSvcId.GetLength() >= 8 && Same(m_strSvcId.Left(8), u"dbm_svc_")) {
        rc = RunBuiltin(*this);
        if (rc != 0) return rc;
    } else {
        JobRun job(*this);
        if (Same(m_strTemplate, u"SimpleSelect")) rc = job.Select(true);
        else if (Same(m_strTemplate, u"Select")) rc = job.Select(false);
        else if (Same(m_strTemplate, u"SimpleTransaction")) rc = job.SimpleTransaction();
        else if (Same(m_strTemplate, u"Transaction")) rc = job.Transaction(false);
        else if (Same(m_strTemplate, u"NoUpdateTr")) rc = job.Transaction(true);
        else if (Same(m_strTemplate, u"Free")) rc = job.Free();
        else {
            Report(*worker, XE_DBW_ERR_LOAD_SERVICE, Text(m_strTemplate), Text(m_strSvcId));
            return XE_DBW_ERR_LOAD_SERVICE;
        }
    }
    worker->GetOutDataNameList()->RemoveDupList();
    worker->GetOutVarNameList()->RemoveDupList();
    // A positive code from a job type becomes 0 here. A built-in's nonzero code has already been
    // returned unchanged above.
    return rc < 0 ? rc : 0;
}
