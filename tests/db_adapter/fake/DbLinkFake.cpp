// DbLinkFakeU: the recording test driver. It is a database adapter module like
// the others (the adapter base compiled in, the same exports), loaded by name
// through the frame library. Every call it receives and every run of a statement
// goes into the journal (DbFakeJournal.h). Runs are answered by the journal's
// script, or, when the connection string names a SQLite database
// ("sqlite:<file>"), by SQLite itself.
//
// Environment: ConnectionString; BindMethod "Replace" binds literally (style 3),
// "Mixed" in style 4, anything else as ordered parameters (style 2); a
// connection string naming Oracle switches the statements to their Oracle forms.
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "DbFakeJournal.h"
#include "XeAdapterDB/Xe_AdapterDB.h"
#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeFrameLib/Xe_Provider.h"
#include "XeClassLib/Xe_Variable.h"

namespace {

// Copies by the stored length rather than up to the first zero, so a text with an embedded zero
// arrives whole. A null pointer gives the empty string.
std::u16string Str(const Xe_WString& s) {
    const WCHAR* p = s;
    return p ? std::u16string(p, (size_t)s.GetLength()) : std::u16string();
}

// Declared ahead because the cursor holds a pointer to the service, while the service owns
// cursors. The cursor's longer bodies come after the service class because they call its members.
class Xe_FakeDBService;

// One named statement and the result sets of its last run. The results are held in memory as
// datasets, so no SQLite statement stays open between Execute and Fetch, and a cursor can be
// dropped at any moment without finalizing anything.
class Xe_FakeDBCursor : public Xe_AdapterDBCursor {
public:
    explicit Xe_FakeDBCursor(Xe_FakeDBService* service);
    int Prepare(Xe_Provider* provider, const Xe_WString& statement) override;
    int Execute(Xe_Provider* provider, Xe_VariableListChain* chain, const Xe_Dataset* dataset,
                int row, int fromDeleted) override;
    int Fetch(Xe_Dataset* dataset, int maxRows) override;

    // Columns of the current result set into an emptied dataset; 0, or
    // XE_DBERR_LAYOUT when there is no result with columns.
    int Layout(Xe_Dataset* dataset);
    // Moves to the next result set; 0 when there is none.
    int NextResult();
    // True while m_nCurrent points at a result set, even one without columns or rows. Check it
    // before indexing m_results.
    int HasResult() const { return m_nCurrent < (int)m_results.size(); }
    int IsLiteral() const { return m_nLiteral; }
    const Xe_WString& GetStatement() const { return m_statement; }

private:
    int Answer(const XeFakeCall& run, const std::vector<XeFakeParam>& params,
               const Xe_WString& text);
    int RunSqlite(const std::vector<XeFakeParam>& params, const Xe_WString& text);

    // Not owned: the service owns the cursor through m_cursors, so it outlives this pointer.
    Xe_FakeDBService* m_pFake;
    Xe_WString m_statement;
    // 1 when values are written into the text by ReplaceBindValues, 0 when they go as ordered
    // parameters. Set in Prepare, read in Execute.
    int m_nLiteral;
    // Emptied by Answer at the start of a run, so rows of an earlier run cannot be fetched after a
    // new one.
    std::vector<Xe_Dataset> m_results;
    int m_nCurrent; // the current result set
    int m_nRow;     // its next row
};

// The public calls write their journal entry first and then work through the private Open, Find,
// Fetch and Remove, which write none. That keeps the journal to what the caller asked for plus the
// "Run" entries of the cursors: an ExecuteSQL that opens, runs and fetches shows as one
// "ExecuteSQL" and its runs, with no "OpenCursor" or "FetchCursor".
class Xe_FakeDBService : public Xe_AdapterDB {
public:
    Xe_FakeDBService()
        : m_nStyle(XE_DBSTYLE_ORDERED), m_nCounter(0), m_nConnected(0), m_db(nullptr) {}
    // Disconnecting here also journals, so destroying a connected service leaves a "DisConnect"
    // entry that no caller asked for.
    ~Xe_FakeDBService() override {
        if (m_nConnected) DisConnect();
    }

    int ClearError() override {
        Note("ClearError");
        m_nErrorCode = 0;
        return 0;
    }

    // Reads the settings that later calls depend on: m_connection decides in Connect whether
    // SQLite is opened, and m_nStyle is read by a cursor when it is prepared. It must therefore
    // run before both. Without a provider the constructor's ordered style stays.
    int InitConnection() override {
        Note("InitConnection");
        Xe_Provider* p = GetProvider();
        if (!p) return 0;
        const Xe_Variant* cs = p->GetEnv(u"ConnectionString");
        if (cs && cs->vt != XE_VAR_NULL) m_connection = cs->ToString();
        const Xe_Variant* bind = p->GetEnv(u"BindMethod");
        // A missing BindMethod becomes the empty text, which matches neither name below and so
        // ends in the ordered style.
        const Xe_WString method = bind ? bind->ToString() : Xe_WString();
        if (xe_stricmpWA(method, "Replace") == 0)
            m_nStyle = XE_DBSTYLE_LITERAL;
        else if (xe_stricmpWA(method, "Mixed") == 0)
            m_nStyle = XE_DBSTYLE_MIXED;
        else
            m_nStyle = XE_DBSTYLE_ORDERED;
        if (!m_connection.IsEmpty() && m_connection.Findi(u"Oracle") >= 0) m_nOracle = 1;
        return 0;
    }

    // Journals before trying to open anything, so a failed connection is recorded too. Without the
    // "sqlite:" prefix it succeeds at once, and runs are answered by the script or the defaults in
    // Answer.
    int Connect(const Xe_WString& user, const Xe_WString& password) override {
        XeFakeCall c;
        c.op = "Connect";
        c.statement = Str(user);
        // Whether a password came, never the password.
        c.flag = password.IsEmpty() ? 0 : 1;
        XeFakeCalls().push_back(c);
        // The prefix must stand at the very start; Mid(7) skips its seven characters, so
        // "sqlite:/tmp/a.db" opens "/tmp/a.db".
        if (m_connection.Find(u"sqlite:") == 0) {
            const Xe_WString file = m_connection.Mid(7);
            if (sqlite3_open16((const WCHAR*)file, &m_db) != SQLITE_OK) {
                Xe_DBFailure f(this);
                // The message belongs to the handle and has to be copied before the close. SQLite
                // normally hands out a handle even when opening fails, so it must be closed here
                // as well.
                m_strErrorMsg = (const WCHAR*)sqlite3_errmsg16(m_db);
                sqlite3_close(m_db);
                m_db = nullptr;
                return f.Record(XE_DBERR_CONNECT, XE_DBHERE);
            }
            // Waits up to 10000 ms for a lock held by another connection before a statement fails
            // as busy.
            sqlite3_busy_timeout(m_db, 10000);
        }
        // Set without a database too, because Open refuses to create cursors while this is 0.
        m_nConnected = 1;
        return 0;
    }

    int DisConnect() override {
        Note("DisConnect");
        // Cursors go before the handle they run on. sqlite3_close refuses a handle that still has
        // unfinalized statements; RunSqlite finalizes its own within the run, so none are left
        // here.
        m_cursors.clear();
        if (m_db) sqlite3_close(m_db);
        m_db = nullptr;
        m_nConnected = 0;
        return 0;
    }

    int BeginTr() override { return Transaction("BeginTr", "BEGIN"); }
    int Commit() override { return Transaction("Commit", "COMMIT"); }
    int Rollback() override { return Transaction("Rollback", "ROLLBACK"); }

    // Prepares the statement but runs nothing; that waits for ExecuteCursor. The entry is written
    // before the checks in Open, so a refused open is in the journal as well.
    Xe_AdapterDBCursor* OpenCursor(Xe_Provider* provider, const Xe_WString& name,
                                   const Xe_WString& statement) override {
        XeFakeCall c;
        c.op = "OpenCursor";
        c.cursor = Str(name);
        c.statement = Str(statement);
        XeFakeCalls().push_back(c);
        return Open(provider, name, statement);
    }

    // Runs a cursor opened earlier. The request is journaled here and the run itself in the
    // cursor's Execute, so a successful call leaves two entries, "ExecuteCursor" and then "Run". A
    // call with an unknown name leaves just the first.
    int ExecuteCursor(Xe_Provider* provider, const Xe_WString& name, Xe_VariableListChain* chain,
                      const Xe_Dataset* dataset, int row, int fromDeleted) override {
        XeFakeCall c;
        c.op = "ExecuteCursor";
        c.cursor = Str(name);
        c.row = row;
        c.flag = fromDeleted;
        c.chain = chain ? chain->Count() : 0;
        XeFakeCalls().push_back(c);
        m_nAffectedRows = 0;
        Xe_DBFailure f(this);
        if (name.IsEmpty()) {
            f.Record(XE_DBERR_NO_CURSOR_NAME, XE_DBHERE);
            return f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, name);
        }
        Xe_FakeDBCursor* cursor = Find(name);
        if (!cursor) {
            f.Record(XE_DBERR_BAD_CURSOR, XE_DBHERE);
            return f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, name);
        }
        // Delivered before the run because the cursor's Execute builds its own Xe_DBFailure on
        // this same service.
        f.Deliver();
        const int rc = cursor->Execute(provider, chain, dataset, row, fromDeleted);
        m_nAffectedRows = cursor->GetAffectedRows();
        return rc;
    }

    int FetchCursor(Xe_Provider* provider, const Xe_WString& name, const Xe_WString& outName,
                    int rowCount, int create) override {
        XeFakeCall c;
        c.op = "FetchCursor";
        c.cursor = Str(name);
        c.output = Str(outName);
        c.count = rowCount;
        c.create = create;
        XeFakeCalls().push_back(c);
        return Fetch(provider, name, outName, rowCount, create);
    }

    int CloseCursor(Xe_Provider*, const Xe_WString& name) override {
        XeFakeCall c;
        c.op = "CloseCursor";
        c.cursor = Str(name);
        XeFakeCalls().push_back(c);
        return Remove(name);
    }

    // Opens a temporary cursor, runs it once, copies the result sets into the named datasets and
    // removes the cursor on success and on failure alike. The caller never sees the cursor, so
    // each return after a successful Open must be preceded by Remove.
    int ExecuteQuery(Xe_Provider* provider, const Xe_WString& statement,
                     Xe_VariableListChain* chain, const Xe_WString& inName, int row,
                     const Xe_WString& outNames, int fromDeleted) override {
        XeFakeCall c;
        c.op = "ExecuteQuery";
        c.statement = Str(statement);
        c.input = Str(inName);
        c.output = Str(outNames);
        c.row = row;
        c.flag = fromDeleted;
        c.chain = chain ? chain->Count() : 0;
        XeFakeCalls().push_back(c);

        Xe_WString cursorName;
        // The counter keeps names apart when the same outputs are asked for again: with outNames
        // "a" the first query uses "a_1" and the second "a_2". Without it Open could find an old
        // cursor whose statement is already prepared.
        cursorName.Format(u"%s_%d", (const WCHAR*)outNames, ++m_nCounter);
        Xe_FakeDBCursor* cursor = Open(provider, cursorName, statement);
        Xe_DBFailure f(this);
        if (!cursor) return f.Add(XE_DBERR_QUERY, XE_DBHERE);
        // An empty or unknown input name leaves input null, and the run then gets row -1 and no
        // deleted flag instead of the caller's values.
        const Xe_Dataset* input = inName.IsEmpty() ? nullptr : provider->GetDataset(inName);
        const int rc =
            cursor->Execute(provider, chain, input, input ? row : -1, input ? fromDeleted : 0);
        if (rc != 0) {
            Remove(cursorName);
            return f.Record(XE_DBERR_EXECUTE, XE_DBHERE);
        }
        Xe_WStrList names;
        SplitOutNames(outNames, names);
        // Pairs names and result sets in order and stops when either runs out. Two names and three
        // results leave the third unread; two names and one result leave the second dataset
        // untouched. A statement without results skips the loop and still returns 0.
        for (int k = 0; k < names.Count() && cursor->HasResult(); ++k) {
            const Xe_WString& out = *names.GetItemNN(k);
            Xe_Dataset* ds = Output(provider, out);
            if (!ds || cursor->Layout(ds) != 0) {
                Remove(cursorName);
                f.Record(XE_DBERR_NO_COLUMN, XE_DBHERE);
                return f.Add(XE_DBERR_FETCH, XE_DBHERE, cursorName);
            }
            ds->SetUpdate(0);
            int got;
            // Fetch returns 0 after a full batch and XE_DB_NO_DATA once the rows run out. With 23
            // rows the calls add 10, 10 and 3, and the third ends the loop.
            while ((got = cursor->Fetch(ds, 10)) == 0) {
            }
            if (got != XE_DB_NO_DATA) {
                Remove(cursorName);
                f.Add(XE_DBERR_FETCH, XE_DBHERE, u"ExecuteQuery");
                return f.Add(XE_DBERR_QUERY, XE_DBHERE);
            }
            cursor->NextResult();
        }
        Remove(cursorName);
        return 0;
    }

    // Runs a statement directly. Without a select the cursor stays open after success and can be
    // found again under the name derived from the statement; after a failure or a select it is
    // removed.
    int ExecuteSQL(Xe_Provider* provider, const Xe_WString& statement, Xe_VariableListChain* chain,
                   const Xe_WString& inName, int row, int fromDeleted) override {
        XeFakeCall c;
        c.op = "ExecuteSQL";
        c.statement = Str(statement);
        c.input = Str(inName);
        c.row = row;
        c.flag = fromDeleted;
        c.chain = chain ? chain->Count() : 0;
        XeFakeCalls().push_back(c);

        m_nAffectedRows = 0;
        const Xe_WString name = AnonymousCursorName(statement);
        // A cursor left by an earlier call under this name is reused and so is not prepared again.
        Xe_FakeDBCursor* cursor = Find(name);
        if (!cursor) cursor = Open(provider, name, statement);
        Xe_DBFailure f(this);
        if (!cursor) {
            f.Record(XE_DBERR_BAD_CURSOR, XE_DBHERE);
            return f.Add(XE_DBERR_EXECUTE, XE_DBHERE);
        }
        // Dropping the cursor makes the next call with this statement open and prepare a new one.
        auto failed = [&]() {
            Remove(name);
            f.Record(XE_DBERR_BIND, XE_DBHERE);
            return f.Add(XE_DBERR_EXECUTE, XE_DBHERE);
        };
        if (!inName.IsEmpty()) {
            const Xe_Dataset* ds = provider->GetDataset(inName);
            const int rows = ds ? ds->GetRowCount() : 0;
            // A negative row means the whole dataset: one run per row, with the affected rows
            // added up, so 3 rows touching 1 each give 3. The first failing row stops the loop,
            // and earlier rows are not undone here. With an empty or missing dataset the statement
            // still runs once.
            if (row < 0 && rows > 0) {
                for (int r = 0; r < rows; ++r) {
                    if (cursor->Execute(provider, chain, ds, r, fromDeleted) != 0) return failed();
                    m_nAffectedRows += cursor->GetAffectedRows();
                }
            } else {
                if (cursor->Execute(provider, chain, ds, row, fromDeleted) != 0) return failed();
                m_nAffectedRows = cursor->GetAffectedRows();
            }
        } else {
            if (cursor->Execute(provider, chain, nullptr, -1, 0) != 0) return failed();
            m_nAffectedRows = cursor->GetAffectedRows();
        }
        if (cursor->IsResult() && cursor->HasResult()) {
            // A select: its first row goes to the INTO variables.
            const int rc = Fetch(provider, name, name, 1, 1);
            const Xe_Dataset* ds = provider->GetDataset(name);
            // Copied, because Remove destroys the cursor and its list with it. The fetched dataset
            // is held by the provider and can still be read afterwards.
            const Xe_WStrList into = cursor->GetIntoVars();
            Remove(name);
            // A select without a row counts as a failure: there is nothing to put into the INTO
            // variables, which keep their old values.
            if (rc == XE_DB_NO_DATA || (rc == 0 && (!ds || ds->GetRowCount() == 0)))
                return f.Record(XE_DBERR_EXECUTE, XE_DBHERE);
            if (rc != 0) return f.Add(XE_DBERR_EXECUTE, XE_DBHERE);
            for (int k = 0; k < ds->GetNormalCount(); ++k) {
                const Xe_ColInfo* info = ds->GetColInfo(k);
                // INTO names follow the select list, so the column's original position picks the
                // variable, not its position in the dataset. Columns beyond the list or with an
                // empty name are skipped.
                const Xe_WString* var = into.GetItem(info ? info->GetOrgIdx() : k);
                if (!var || var->IsEmpty()) continue;
                const Xe_Variant& value = ds->GetColumnNN(0, k);
                if (chain) {
                    // With a chain, values go just to variables it already has; a name it does not
                    // know is dropped and the provider is not tried.
                    if (Xe_Variant* target = chain->GetSafeVar(*var)) *target = value;
                } else {
                    provider->SetVar(*var, value);
                }
            }
        }
        return 0;
    }

    int GetPriKeyColList(Xe_Provider* provider, const Xe_WString& table,
                         Xe_WStrList& keys) override {
        if (!m_db) return Xe_AdapterDB::GetPriKeyColList(provider, table, keys);
        // SQLite: the table's primary key columns in key order.
        XeFakeCall c;
        c.op = "GetPriKeyColList";
        c.statement = Str(table);
        XeFakeCalls().push_back(c);
        keys.Clear();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare16_v2(
                m_db, u"select name, pk from pragma_table_info(?) where pk > 0 order by pk", -1,
                &st, nullptr) != SQLITE_OK) {
            Xe_DBFailure f(this);
            return f.Record(XE_DBERR_QUERY, XE_DBHERE);
        }
        // SQLite wants the length in bytes, two for each UTF-16 unit. SQLITE_TRANSIENT makes it
        // keep its own copy.
        sqlite3_bind_text16(st, 1, (const WCHAR*)table, table.GetLength() * 2, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            keys.Add(static_cast<const WCHAR*>(sqlite3_column_text16(st, 0)));
        sqlite3_finalize(st);
        return 0;
    }

    int GetTableSchema(Xe_Provider* provider, const Xe_WString& table,
                       const Xe_WString& outName) override {
        return SchemaList("GetTableSchema", provider, table, outName);
    }
    int GetTableList(Xe_Provider* provider, const Xe_WString& outName) override {
        return SchemaList("GetTableList", provider, Xe_WString(), outName);
    }
    int GetColumnList(Xe_Provider* provider, const Xe_WString& table,
                      const Xe_WString& outName) override {
        return SchemaList("GetColumnList", provider, table, outName);
    }
    int GetIndexList(Xe_Provider* provider, const Xe_WString& table,
                     const Xe_WString& outName) override {
        return SchemaList("GetIndexList", provider, table, outName);
    }
    int MakeVariables(Xe_Provider* provider, const Xe_WString& statement,
                      const Xe_WString& outName) override {
        return SchemaList("MakeVariables", provider, statement, outName);
    }
    int IsConnected() override { return m_nConnected; }

    int GetStyle() const { return m_nStyle; }
    sqlite3* Db() const { return m_db; }
    // Lets a cursor put a driver's code and message on the service. The cursor does this before it
    // builds the Xe_DBFailure that reports the error.
    void SetDriverError(int code, const Xe_WString& message) {
        m_nErrorCode = code;
        m_strErrorMsg = message;
    }

private:
    void Note(const char* op) {
        XeFakeCall c;
        c.op = op;
        XeFakeCalls().push_back(c);
    }

    // The first letter of op selects the case: 'B' begins, 'C' commits, anything else rolls back.
    // Without SQLite the call is just journaled and succeeds.
    int Transaction(const char* op, const char* sql) {
        Note(op);
        if (!m_db) return 0;
        // Outside a transaction every statement commits itself: nothing to end.
        if (op[0] != 'B' && sqlite3_get_autocommit(m_db)) return 0;
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) == SQLITE_OK) return 0;
        // sqlite3_exec reports its error as UTF-8, hence code page 65001. The text is allocated by
        // SQLite and must go back through sqlite3_free once copied.
        m_strErrorMsg = Xe_WString(error ? error : "", -1, 65001);
        sqlite3_free(error);
        Xe_DBFailure f(this);
        const int code = op[0] == 'B'   ? XE_DBERR_BEGIN
                         : op[0] == 'C' ? XE_DBERR_COMMIT
                                        : XE_DBERR_ROLLBACK;
        return f.Record(code, XE_DBHERE);
    }

    // Shared by the schema calls and MakeVariables. It journals the request and leaves an empty
    // dataset under outName, so callers get a valid but rowless answer.
    int SchemaList(const char* op, Xe_Provider* provider, const Xe_WString& what,
                   const Xe_WString& outName) {
        XeFakeCall c;
        c.op = op;
        c.statement = Str(what);
        c.output = Str(outName);
        XeFakeCalls().push_back(c);
        if (provider) Output(provider, outName);
        return 0;
    }

    // The pointer stays valid while other cursors come and go, since the vector holds owning
    // pointers and not the cursors themselves. It dies with Remove of that name or with
    // DisConnect.
    Xe_FakeDBCursor* Find(const Xe_WString& name) {
        for (auto& cursor : m_cursors)
            if (xe_stricmp2W(cursor->GetName(), name) == 0) return cursor.get();
        return nullptr;
    }

    // Erasing destroys the cursor together with its unread results. Take what is still needed from
    // it first.
    int Remove(const Xe_WString& name) {
        for (size_t k = 0; k < m_cursors.size(); ++k) {
            if (xe_stricmp2W(m_cursors[k]->GetName(), name) == 0) {
                m_cursors.erase(m_cursors.begin() + (long)k);
                return 0;
            }
        }
        return XE_DBERR_BAD_CURSOR;
    }

    // Finds or creates the cursor and prepares it, checking the statement, then the name, then the
    // connection; the first that fails is reported and null returned. A new cursor gets its name
    // before Prepare. Opening an existing name returns the same cursor, and once that is prepared
    // it keeps its first statement.
    Xe_FakeDBCursor* Open(Xe_Provider* provider, const Xe_WString& name,
                          const Xe_WString& statement) {
        m_nAffectedRows = 0;
        Xe_DBFailure f(this);
        if (statement.IsEmpty()) {
            f.Record(XE_DBERR_NO_STATEMENT, XE_DBHERE);
            f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, name);
            return nullptr;
        }
        if (name.IsEmpty()) {
            f.Record(XE_DBERR_NO_CURSOR_NAME, XE_DBHERE);
            f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, name);
            return nullptr;
        }
        if (!m_nConnected) {
            f.Record(XE_DBERR_NOT_CONNECTED, XE_DBHERE);
            f.Add(XE_DBERR_CREATE_CURSOR, XE_DBHERE);
            f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, name);
            return nullptr;
        }
        Xe_FakeDBCursor* cursor = Find(name);
        if (!cursor) {
            m_cursors.push_back(std::make_unique<Xe_FakeDBCursor>(this));
            cursor = m_cursors.back().get();
            cursor->SetName(name);
        }
        cursor->Prepare(provider, statement);
        return cursor;
    }

    // The provider's dataset of that name emptied, or a new one.
    Xe_Dataset* Output(Xe_Provider* provider, const Xe_WString& name) {
        Xe_Dataset* ds = provider->GetSafeDataset(name);
        if (ds) {
            ds->ClearAll();
            return ds;
        }
        Xe_Dataset empty;
        provider->AddDataset(name, &empty);
        // Looked up again so that the caller gets the dataset the provider holds, not the address
        // of the local one.
        return provider->GetSafeDataset(name);
    }

    // With create the output is emptied and given the cursor's columns; without it rows are
    // appended to a dataset that must already exist. The cursor keeps its place, so repeated calls
    // continue where the last one stopped. An empty outName means the cursor's own name.
    int Fetch(Xe_Provider* provider, const Xe_WString& name, const Xe_WString& outName,
              int rowCount, int create) {
        Xe_DBFailure f(this);
        if (name.IsEmpty()) {
            f.Record(XE_DBERR_NO_CURSOR_NAME, XE_DBHERE);
            return f.Add(XE_DBERR_FETCH, XE_DBHERE, name);
        }
        const Xe_WString out = outName.IsEmpty() ? name : outName;
        Xe_FakeDBCursor* cursor = Find(name);
        if (!cursor) {
            f.Record(XE_DBERR_BAD_CURSOR, XE_DBHERE);
            return f.Add(XE_DBERR_FETCH, XE_DBHERE, name);
        }
        Xe_Dataset* ds = provider->GetSafeDataset(out);
        if (create) {
            ds = Output(provider, out);
            if (!ds || cursor->Layout(ds) != 0) {
                f.Record(XE_DBERR_NO_COLUMN, XE_DBHERE);
                return f.Add(XE_DBERR_FETCH, XE_DBHERE, name);
            }
            ds->SetUpdate(0);
        }
        if (!ds) {
            f.Record(XE_DBERR_RESULT_DATASET, XE_DBHERE);
            return f.Add(XE_DBERR_FETCH, XE_DBHERE, name);
        }
        // A count below 1 with create is a way to get the columns without reading a row.
        if (rowCount < 1) return 0;
        return cursor->Fetch(ds, rowCount);
    }

    Xe_WString m_connection;
    int m_nStyle;
    // Number of the last temporary cursor name; not reset on disconnecting, so names do not repeat
    // within one service.
    int m_nCounter;
    int m_nConnected;
    // Null unless Connect opened a SQLite file. Answer, Transaction and GetPriKeyColList test it
    // to choose between SQLite and the scripted behaviour.
    sqlite3* m_db;
    std::vector<std::unique_ptr<Xe_FakeDBCursor>> m_cursors;
};

// ---- the cursor

Xe_FakeDBCursor::Xe_FakeDBCursor(Xe_FakeDBService* service)
    : m_pFake(service), m_nLiteral(0), m_nCurrent(0), m_nRow(0) {
    SetService(service);
}

int Xe_FakeDBCursor::Prepare(Xe_Provider*, const Xe_WString& statement) {
    // Parsing happens once per cursor; a later call keeps the parsed text, the style and the
    // statement.
    if (IsPrepared()) return 0;
    const int style = m_pFake->GetStyle();
    ParseStatement(statement, style, 1);
    // In the mixed style a select takes its values literally while other statements use ordered
    // parameters. IsResult depends on the parse, so this has to follow ParseStatement.
    m_nLiteral = style == XE_DBSTYLE_LITERAL || (style == XE_DBSTYLE_MIXED && IsResult());
    // Repeats are removed for literal binding only. Ordered binding sends one value per entry of
    // m_inputVars by position, so a variable used twice must stay listed twice.
    if (m_nLiteral) RemoveDupVars();
    m_statement = statement;
    return 0;
}

// Collects the values, journals the run and hands it to Answer. A value that is missing or cannot
// be bound returns before the journal entry, so a "Run" entry means that binding succeeded.
int Xe_FakeDBCursor::Execute(Xe_Provider* provider, Xe_VariableListChain* chain,
                             const Xe_Dataset* dataset, int row, int fromDeleted) {
    XeFakeCall run;
    run.op = "Run";
    run.cursor = Str(GetName());
    run.statement = Str(m_statement);
    run.row = row;
    run.flag = fromDeleted;
    run.chain = chain ? chain->Count() : 0;
    m_nAffectedRows = 0;

    std::vector<XeFakeParam> params;
    Xe_WString text;
    Xe_DBFailure f(m_pFake);
    if (m_nLiteral) {
        Xe_Result bound = ReplaceBindValues(provider, chain, dataset, row, fromDeleted);
        if (bound.GetLastCode() != 0) {
            f.Record(XE_DBERR_BIND, XE_DBHERE);
            f.Add(bound);
            f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, GetName());
            return bound.GetLastCode();
        }
        // An empty substituted text means there was nothing to replace, and the prepared text is
        // run as it is.
        text = m_strSubstituted.IsEmpty() ? m_strPrepared : m_strSubstituted;
        for (int k = 0; k < m_textParams.Count(); ++k)
            params.push_back({u"", XE_VAR_STRING, Str(*m_textParams.GetItemNN(k))});
        run.display = Str(GetDisplayText());
    } else {
        text = m_strPrepared;
        for (int k = 0; k < m_inputVars.Count(); ++k) {
            const Xe_WString& name = *m_inputVars.GetItemNN(k);
            Xe_Variant value;
            if (FindBindValue(provider, chain, dataset, row, fromDeleted, name, value) != 0) {
                f.Record(XE_DBERR_NO_VALUE, XE_DBHERE, name);
                f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, GetName());
                return XE_DBERR_NO_VALUE;
            }
            // Other types, such as binary values, have no textual form for XeFakeParam and are
            // refused before anything runs.
            switch (value.vt) {
            case XE_VAR_NULL:
            case XE_VAR_INTEGER:
            case XE_VAR_DECIMAL:
            case XE_VAR_CURRENCY:
            case XE_VAR_DATE:
            case XE_VAR_STRING:
                break;
            default:
                f.Record(XE_DBERR_BIND_TYPE, XE_DBHERE, name);
                return XE_DBERR_BIND_TYPE;
            }
            // NULL and the empty string both have an empty text; the type kept beside it is what
            // lets RunSqlite tell them apart.
            params.push_back({Str(name), value.vt,
                              value.vt == XE_VAR_NULL ? std::u16string() : Str(value.ToString())});
        }
        run.display = Str(text);
    }
    run.text = Str(text);
    run.params = params;
    // Written before the answer is known, so runs that the script or SQLite then fails are in the
    // journal too.
    XeFakeCalls().push_back(run);
    return Answer(run, params, text);
}

// Chooses who answers the run: a matching script entry first, then SQLite if it is open, then a
// default. A test can thus script one failure while the other statements reach the database.
int Xe_FakeDBCursor::Answer(const XeFakeCall& run, const std::vector<XeFakeParam>& params,
                            const Xe_WString& text) {
    m_results.clear();
    m_nCurrent = 0;
    m_nRow = 0;
    auto& answers = XeFakeAnswers();
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        // Matching is a plain search in the statement as the caller wrote it, before placeholders
        // are replaced. An empty match fits any statement. With entries "t1" and then "", a
        // statement on t2 passes over the first and takes the second.
        if (!it->match.empty() && run.statement.find(it->match) == std::u16string::npos) continue;
        // Copied because erase destroys the entry. An answer serves one run; a statement that runs
        // three times needs three.
        const XeFakeAnswer answer = *it;
        answers.erase(it);
        if (answer.code != 0) {
            m_pFake->SetDriverError(answer.code, Xe_WString(answer.message.c_str()));
            Xe_DBFailure f(m_pFake);
            f.Add(XE_DBERR_EXECUTE_STMT, XE_DBHERE);
            f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, GetName());
            return XE_DBERR_OPEN_CURSOR;
        }
        m_results = answer.results;
        m_nAffectedRows = answer.affected;
        m_nExecuted = 1;
        // HasResult guards the access to m_results[0], as a scripted answer may carry no result
        // sets.
        m_nFieldCount = HasResult() ? m_results[0].GetNormalCount() : 0;
        if (m_nFieldCount > 0) m_nResult = 1;
        return 0;
    }
    if (m_pFake->Db()) return RunSqlite(params, text);
    // Unscripted: a select answers an empty result, anything else touches a row.
    m_nExecuted = 1;
    if (IsResult()) {
        // A result without columns or rows: Layout succeeds with no columns and Fetch reports
        // XE_DB_NO_DATA at once.
        m_results.emplace_back();
        m_nAffectedRows = 0;
    } else {
        m_nAffectedRows = 1;
    }
    return 0;
}

// Prepares, binds, reads all rows into a dataset and finalizes within one call. m_results is
// already empty when it starts, and on failure the rows read so far are dropped.
int Xe_FakeDBCursor::RunSqlite(const std::vector<XeFakeParam>& params, const Xe_WString& text) {
    sqlite3* db = m_pFake->Db();
    sqlite3_stmt* st = nullptr;
    auto fail = [&]() {
        // The message must be taken before sqlite3_finalize, which can change the error state of
        // the handle. st is still null when preparing failed.
        m_pFake->SetDriverError(XE_DBERR_DRIVER, Xe_WString((const WCHAR*)sqlite3_errmsg16(db)));
        if (st) sqlite3_finalize(st);
        Xe_DBFailure f(m_pFake);
        f.Add(XE_DBERR_EXECUTE_STMT, XE_DBHERE);
        f.Add(XE_DBERR_OPEN_CURSOR, XE_DBHERE, GetName());
        return XE_DBERR_OPEN_CURSOR;
    };
    if (sqlite3_prepare16_v2(db, (const WCHAR*)text, text.GetLength() * 2, &st, nullptr) !=
        SQLITE_OK)
        return fail();
    for (size_t k = 0; k < params.size(); ++k) {
        const XeFakeParam& p = params[k];
        // SQLite counts parameters from 1, the vector from 0.
        const int at = (int)k + 1;
        int rc;
        switch (p.type) {
        case XE_VAR_NULL:
            rc = sqlite3_bind_null(st, at);
            break;
        case XE_VAR_INTEGER:
            // Parameters are carried as text for the journal, so numbers are parsed back to be
            // bound as numbers. Dates and strings fall to the default branch and are bound as
            // text.
            rc = sqlite3_bind_int(st, at, Xe_WString(p.text.c_str()).ToInteger());
            break;
        case XE_VAR_DECIMAL:
        case XE_VAR_CURRENCY: {
            std::string ascii(p.text.begin(), p.text.end());
            rc = sqlite3_bind_double(st, at, std::strtod(ascii.c_str(), nullptr));
            break;
        }
        default:
            rc = sqlite3_bind_text16(st, at, p.text.data(), (int)p.text.size() * 2,
                                     SQLITE_TRANSIENT);
            break;
        }
        if (rc != SQLITE_OK) return fail();
    }
    const int columns = sqlite3_column_count(st);
    Xe_Dataset result(0, 0);
    for (int c = 0; c < columns; ++c) {
        // Null for an expression such as count(*), which then becomes a string column.
        // Upper-casing lets "integer" match "INT"; "DECIMAL(10,2)" gives a decimal column and
        // "VARCHAR(20)" a string.
        const char* decl = sqlite3_column_decltype(st, c);
        std::string d = decl ? decl : "";
        for (char& ch : d) ch = (char)toupper((unsigned char)ch);
        short type = XE_COL_STRING;
        if (d.find("INT") != std::string::npos)
            type = XE_COL_INT;
        else if (d.find("REAL") != std::string::npos || d.find("FLOA") != std::string::npos ||
                 d.find("DOUB") != std::string::npos || d.find("NUM") != std::string::npos ||
                 d.find("DEC") != std::string::npos)
            type = XE_COL_DECIMAL;
        result.AddColumn(static_cast<const WCHAR*>(sqlite3_column_name16(st, c)), type, 255, 1);
    }
    result.SetUpdate(0);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const int r = result.AppendRow(0);
        for (int c = 0; c < columns; ++c) {
            // The stored type of the cell decides, not the column's declared one, because SQLite
            // lets each row differ. A NULL cell is left as AppendRow made it.
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                result.SetColumn(r, c, (LONG)sqlite3_column_int(st, c));
                break;
            case SQLITE_FLOAT:
                result.SetColumn(r, c, sqlite3_column_double(st, c));
                break;
            default:
                // The byte count is halved to get characters. It is passed along so that the text
                // need not end at its first zero.
                result.SetColumn(r, c, static_cast<const WCHAR*>(sqlite3_column_text16(st, c)),
                                 sqlite3_column_bytes16(st, c) / 2);
                break;
            }
        }
    }
    // Stepping ends with SQLITE_DONE on success; any other code that leaves the loop is an error,
    // even after some rows arrived.
    if (rc != SQLITE_DONE) return fail();
    // Has to be asked before the statement is finalized. sqlite3_changes keeps the count of the
    // last insert, update or delete, so after a select it would report an earlier statement's
    // rows.
    const int readOnly = sqlite3_stmt_readonly(st);
    sqlite3_finalize(st);
    m_nExecuted = 1;
    m_nAffectedRows = readOnly ? 0 : sqlite3_changes(db);
    if (columns > 0) {
        m_results.push_back(result);
        m_nFieldCount = columns;
        m_nResult = 1;
    }
    return 0;
}

// Copies the column definitions but no rows and does not move the cursor. Fetch relies on this
// order to match its columns.
int Xe_FakeDBCursor::Layout(Xe_Dataset* dataset) {
    if (!HasResult()) return XE_DBERR_LAYOUT;
    dataset->ClearAll();
    // The columns in the order of the result, whatever order its dataset keeps.
    const Xe_Dataset& result = m_results[(size_t)m_nCurrent];
    for (int k = 0; k < result.GetNormalCount(); ++k) {
        const Xe_ColInfo* info = result.GetColInfo(result.GetColIdxByOrder(k));
        if (info) dataset->AddColumn(info->GetId(), info->GetType(), info->GetSize(), 1);
    }
    m_nFieldCount = result.GetNormalCount();
    return 0;
}

// Starts the next set at its first row. Moving past the last one leaves m_nCurrent at the size of
// m_results, where HasResult is 0 and further calls change nothing.
int Xe_FakeDBCursor::NextResult() {
    if (!HasResult()) return 0;
    ++m_nCurrent;
    m_nRow = 0;
    return HasResult();
}

// Appends up to maxRows rows. XE_DB_NO_DATA can come with rows already added: 3 rows fetched with
// maxRows 2 give 0 with two rows, then XE_DB_NO_DATA with the third. With exactly 2 rows the first
// call returns 0 and the second adds nothing.
int Xe_FakeDBCursor::Fetch(Xe_Dataset* dataset, int maxRows) {
    if (!HasResult()) return XE_DB_NO_DATA;
    const Xe_Dataset& result = m_results[(size_t)m_nCurrent];
    for (int n = 0; n < maxRows; ++n) {
        if (m_nRow >= result.GetRowCount()) return XE_DB_NO_DATA;
        const int r = dataset->AppendRow(0);
        for (int c = 0; c < dataset->GetNormalCount(); ++c) {
            const Xe_ColInfo* info = dataset->GetColInfo(c);
            // Translates through the original position, since the target and the stored result may
            // each keep their columns in another order. A column the result does not have stays
            // unset.
            const int from = result.GetColIdxByOrder(info ? info->GetOrgIdx() : c);
            if (const Xe_Variant* v = result.GetColumn(m_nRow, from)) dataset->SetColumn(r, c, v);
        }
        ++m_nRow;
    }
    return 0;
}

} // namespace

// Gives null when memory runs out instead of throwing. The new service is not connected.
Xe_AdapterDB* XeNewAdapterDBService() {
    return new (std::nothrow) Xe_FakeDBService;
}
