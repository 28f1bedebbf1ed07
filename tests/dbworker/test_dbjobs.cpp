// The jobs a local service runs: the built-in database services and the job
// types with their script events, over the recording driver and over SQLite
// through it.
#include "dbjob_fixture.h"

namespace {

// ---------------------------------------------------------------- built-ins

TEST_F(JobTest, BuiltinsTakeTheirParametersFromTheJobVariableThenTheFirstInputRow) {
    DbwWorker* w = Start();
    // The column offers "items" in row 0 and "other" in row 1. The first job also sets the
    // variable TBLNAME to "orders", which wins over both.
    Xe_Dataset items = DbTable({{u"TBLNAME", XE_COL_STRING}}, {{u"items"}, {u"other"}});
    EXPECT_EQ(0, Job(w, u"dbm_svc_get_collist", [&](DbwWorker* x) {
                  x->AddDataset(u"input", &items);
                  x->SetVarStr(u"TBLNAME", u"orders");
              }));
    EXPECT_EQ(0, Job(w, u"dbm_svc_get_idxlist", [&](DbwWorker* x) { x->AddDataset(u"input", &items); }));
    EXPECT_EQ(0, Job(w, u"DBM_SVC_GET_TABLELIST"));
    ASSERT_EQ(1u, XeFakeCallsOf("GetColumnList").size());
    EXPECT_EQ(u"orders", XeFakeCallsOf("GetColumnList")[0].statement);
    EXPECT_EQ(u"output", XeFakeCallsOf("GetColumnList")[0].output);
    // This job sets no variable, so row 0 supplies the name. That it is "items" and not "orders"
    // also shows that the variable of the job before is gone.
    EXPECT_EQ(u"items", XeFakeCallsOf("GetIndexList")[0].statement);
    // The name in capitals reaches the same built-in service as the lower-case one would.
    EXPECT_EQ(1u, XeFakeCallsOf("GetTableList").size());
    ASSERT_EQ(1, w->GetOutDSList()->Count());
    EXPECT_EQ("output", Msg((*w->GetOutDSList())[0]));
}

TEST_F(JobTest, ExecSqlRunsAQueryOnlyForATextThatBeginsWithSelect) {
    DbwWorker* w = Start();
    Xe_Dataset three = Input({{u"1"}, {u"2"}, {u"3"}});
    // Leading blanks are not skipped, so "  select" runs as a plain statement, while "SELECT" in
    // capitals counts as a query.
    struct Case {
        const WCHAR* sql;
        const char* op;
    } cases[] = {
        {u"  select id from t", "ExecuteSQL"},
        {u"SELECT id from t", "ExecuteQuery"},
        {u"update t set id = :id", "ExecuteSQL"},
    };
    for (const Case& c : cases) {
        // Clears the recorded calls, so that the counts of one below belong to this case alone.
        XeFakeReset();
        XeFakeAnswer answer;
        // A one-row result waits for the next statement, which gives the query case something to
        // return.
        answer.results.push_back(Input({{u"1"}}));
        XeFakeAnswerNext(answer);
        EXPECT_EQ(0, Job(w, u"dbm_svc_exec_sql", [&](DbwWorker* x) {
                      x->AddDataset(u"input", &three);
                      x->SetVarStr(u"SQLSTMT", c.sql);
                  }));
        ASSERT_EQ(1u, XeFakeCallsOf(c.op).size()) << U8(c.sql);
        EXPECT_EQ(0, XeFakeCallsOf(c.op)[0].row);
        // Row 0 only, however many rows "input" has.
        EXPECT_EQ(1u, XeFakeCallsOf("Run").size()) << U8(c.sql);
    }
}

TEST_F(JobTest, AnUnknownBuiltinNameFailsAndListsNothing) {
    shared.logMode = 1;
    DbwWorker* w = Start();
    // The name has the prefix of the built-in services but matches none of them. The job fails as
    // a service that cannot be loaded, and the report carries the prefix "dbm_svc" as its first
    // argument.
    EXPECT_EQ(XE_DBW_ERR_LOAD_SERVICE, Job(w, u"dbm_svc_other"));
    EXPECT_EQ(0, w->GetOutDSList()->Count());
    bool reported = false;
    for (const DbReport& r : shared.reports)
        if (r.codes[0] == XE_DBW_ERR_LOAD_SERVICE && r.args[0] == u"dbm_svc") reported = true;
    EXPECT_TRUE(reported);
}

TEST_F(JobTest, AFailingBuiltinTakesTheAdaptersErrorAsTheResult) {
    // Start(true) runs the statements on SQLite, so the missing table gives a real error text to
    // look for.
    DbwWorker* w = Start(true);
    const int rc = Job(w, u"dbm_svc_exec_sql", [&](DbwWorker* x) {
        x->SetVarStr(u"SQLSTMT", u"insert into missing values(1)");
    }, [&](DbwWorker* x) {
        EXPECT_NE(0, x->GetResultCode());
        EXPECT_NE(std::string::npos, Msg(x->GetResultMsg()).find("missing"));
        // The error of a built-in goes to the job's result only, and the database error code stays
        // 0. A Select whose query fails sets that code as well, as
        // AQueryThatFailsToRunEndsTheSelectWithTheRunsCode shows.
        EXPECT_EQ(0, x->GetDBErrorCode());
    });
    EXPECT_LT(rc, 0);
    EXPECT_EQ(0, w->GetOutDSList()->Count());
}

TEST_F(JobTest, LoadSvcReadsTheDefinitionFileOnlyFromInsideTheServiceFolder) {
    const std::string folder = (dir / "defs").string();
    std::filesystem::create_directories(dir / "defs" / "sub");
    // Binary mode keeps the bytes on disk equal to the text, which matters because the blob is
    // compared with it exactly.
    std::ofstream(dir / "defs" / "orders.xml", std::ios::binary) << "<Class2 template=\"Free\"/>";
    std::ofstream(dir / "defs" / "sub" / "x.xml", std::ios::binary) << "sub";
    // This file lies beside the service folder, not in it. The names that climb out of the folder
    // lead to an existing file, so their failure cannot come from a file that is not there.
    std::ofstream(dir / "secret.xml", std::ios::binary) << "secret";
    DbwWorker* w = Start();
    // The folder may end in a slash, a backslash or neither, and a backslash inside a name
    // separates folders too. In "sub/../../secret" the first ".." only returns to defs and the
    // second leaves it, so a check of how the name begins would miss it.
    struct Case {
        std::string serviceDir;
        const WCHAR* name;
        int rc;
        const char* bytes; // the row's value; null: no row
    } cases[] = {
        {folder + "/", u"orders", 0, "<Class2 template=\"Free\"/>"},
        {folder + "\\", u"orders", 0, "<Class2 template=\"Free\"/>"},
        {folder, u"orders", 0, "<Class2 template=\"Free\"/>"},
        {folder, u"sub\\x", 0, "sub"},
        {folder, u"../secret", -1, nullptr},
        {folder, u"sub/../../secret", -1, nullptr},
        {folder, u"..\\secret", -1, nullptr},
        {folder, u"/etc/passwd", -1, nullptr},
        {folder, u"missing", -1, nullptr},
    };
    for (const Case& c : cases) {
        Xe_Dataset input = DbTable({{u"name", XE_COL_STRING}}, {{c.name}});
        bool hadRow = false;
        std::string bytes, message;
        const int rc = Job(w, u"dbm_svc_load_svc", [&](DbwWorker* x) {
            // The folder is set anew for each job, before "input" is added, because the cases
            // differ in how it is written.
            x->SetEnv(u"SERVICE_DIR", Xe_Variant(Xe_WString(U16(c.serviceDir).c_str())));
            x->AddDataset(u"input", &input);
        }, [&](DbwWorker* x) {
            const Xe_Dataset* out = x->GetDataset(u"output");
            hadRow = out && out->GetRowCount() == 1;
            if (hadRow) {
                const Xe_Variant& v = out->GetColumnNN(0, u"value");
                EXPECT_EQ(XE_VAR_BLOB, v.vt);
                const Xe_Buffer* b = v.GetConstBinary();
                // A failed ASSERT leaves only this callback, not the test. The bytes then stay
                // empty, and the comparison after the job fails as well.
                ASSERT_NE(nullptr, b);
                bytes.assign((const char*)(const BYTE*)*b, (size_t)b->GetLength());
            }
            message = Msg(x->GetResultMsg());
        });
        EXPECT_EQ(c.rc, rc) << U8(c.name) << " in " << c.serviceDir;
        // A refused name must leave no row at all, not a row with an empty value.
        EXPECT_EQ(c.bytes != nullptr, hadRow) << U8(c.name);
        if (c.bytes) {
            EXPECT_EQ(c.bytes, bytes);
            EXPECT_EQ("Success to load file", message);
        }
    }
    // Without "input" or its "name": -1.
    EXPECT_EQ(-1, Job(w, u"dbm_svc_load_svc"));
}

// ---------------------------------------------------------------- templates

TEST_F(JobTest, TheTemplateNamesTheJobTypeInAnyCase) {
    shared.logMode = 1;
    // Given a list of names, Events builds script functions that trace their own names. Without
    // arguments it returns what they traced.
    Service("caps", "SELECT", {{"Select_Sql", "select 1"}}, Events({"OnBegin", "OnEnd"}));
    Service("query", "Query", {{"Select_Sql", "select 1"}}, Events({"OnBegin"}));
    DbwWorker* w = Start();
    EXPECT_EQ(0, Job(w, u"caps"));
    EXPECT_EQ((std::vector<std::string>{"OnBegin", "OnEnd"}), Events());
    // Traces pile up over jobs, so the two events of the first job must go before the second is
    // checked for having none.
    shared.traces.clear();
    // "Query" is no job type. The job ends before OnBegin could run, and the report names the
    // template that was not found.
    EXPECT_EQ(XE_DBW_ERR_LOAD_SERVICE, Job(w, u"query"));
    EXPECT_TRUE(Events().empty());
    bool reported = false;
    for (const DbReport& r : shared.reports)
        if (r.codes[0] == XE_DBW_ERR_LOAD_SERVICE && r.args[0] == u"Query") reported = true;
    EXPECT_TRUE(reported);
}

TEST_F(JobTest, AJobTypeWithoutItsSqlOrInputEndsWithMinusOne) {
    Service("sel", "Select", {}, Events({"OnBegin"}));
    Service("tr", "Transaction", {}, Events({"OnBegin"}));
    Service("trNoInput", "Transaction", {{"Insert_Sql", "insert into t values(:id)"}},
            Events({"OnBegin"}));
    Service("simple", "SimpleTransaction", {{"Sql", ""}}, Events({"OnBegin"}));
    Service("free", "Free", {}, "");
    DbwWorker* w = Start();
    // A Select without its text ends before OnBegin, while both transaction types run OnBegin
    // first and end with -1 afterwards. An empty Sql member counts like a missing one. Free needs
    // neither a statement nor a Run function.
    struct Case {
        const WCHAR* service;
        int rc;
        std::vector<std::string> events;
    } cases[] = {
        {u"sel", -1, {}},
        {u"tr", -1, {"OnBegin"}},
        {u"trNoInput", -1, {"OnBegin"}},
        {u"simple", -1, {"OnBegin"}},
        {u"free", 0, {}},
    };
    for (const Case& c : cases) {
        shared.traces.clear();
        EXPECT_EQ(c.rc, Job(w, c.service)) << U8(c.service);
        EXPECT_EQ(c.events, Events()) << U8(c.service);
    }
}

// ---------------------------------------------------------------- selects

TEST_F(JobTest, ASelectFetchesRowsUntilOnFetchRowAsksToStop) {
    DbwWorker* w = Start(true);
    Exec("CREATE TABLE t(id INTEGER, name TEXT);"
         "INSERT INTO t VALUES(1,'a'),(2,'b'),(3,'c'),(4,'d'),(5,'e');");
    const std::string events = Events({"OnBegin", "OnFetchEnd", "OnNoDataFound", "OnEnd"}) +
                               "function OnFetchRow() { Trace(\"ev:row\", id, name);"
                               " if (id == 3) return 1; return 0; }\n";
    // OnFetchRow reads the columns of the row just fetched by their names, id and name.
    Service("three", "Select", {{"Select_Sql", "select id, name from t order by id"}}, events);
    int rows = -1;
    EXPECT_EQ(0, Job(w, u"three", nullptr, [&](DbwWorker* x) {
                  rows = x->GetDataset(u"output")->GetRowCount();
                  EXPECT_EQ(0, x->GetResultCode());
              }));
    // The row for which OnFetchRow returns 1 is kept: rows 1, 2 and 3 are in the output, and rows
    // 4 and 5 are never fetched. It is a normal end, so OnFetchEnd and OnEnd follow and the result
    // code is 0.
    EXPECT_EQ(3, rows);
    EXPECT_EQ((std::vector<std::string>{"OnBegin", "row 1 a", "row 2 b", "row 3 c", "OnFetchEnd",
                                        "OnEnd"}),
              Events());
    EXPECT_EQ(1u, XeFakeCallsOf("CloseCursor").size());
    EXPECT_EQ("output", Msg((*w->GetOutDSList())[0]));
}

TEST_F(JobTest, OnFetchRowReturningMinusOneClosesTheCursorAndRollsBack) {
    shared.logMode = 1;
    DbwWorker* w = Start(true);
    Exec("CREATE TABLE t(id INTEGER); INSERT INTO t VALUES(1),(2);");
    // The handler inserts a 9 before it stops the job. The insert belongs to the job's
    // transaction, so its absence afterwards proves the rollback in the database and not only in
    // the recorded calls.
    Service("stop", "SimpleSelect", {{"Select_Sql", "select id from t"}},
            Events({"OnFetchEnd", "OnEnd"}, {}) +
                "function OnFetchRow() { ExecuteSQL(\"insert into t values(9)\"); return -1; }\n");
    // Forgets the calls recorded during the setup, so that the count of CloseCursor covers this
    // job.
    XeFakeReset();
    EXPECT_EQ(XE_DBW_ERR_EVENT_CLOSED, Job(w, u"stop"));
    // After -1 neither OnFetchEnd nor OnEnd runs, unlike after a positive value, but the cursor is
    // still closed.
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(1u, XeFakeCallsOf("CloseCursor").size());
    EXPECT_EQ("Rollback", TransactionCalls().back());
    EXPECT_EQ("1,2", Query("select id from t order by id"));
    bool reported = false;
    for (const DbReport& r : shared.reports)
        if (r.codes[0] == XE_DBW_ERR_EVENT_CLOSED && r.args[0] == u"OnFetchRow") reported = true;
    EXPECT_TRUE(reported);
}

TEST_F(JobTest, AnEmptyResultRunsOnNoDataFoundAndStillListsTheOutput) {
    DbwWorker* w = Start(true);
    Exec("CREATE TABLE t(id INTEGER);");
    Service("none", "Select", {{"Select_Sql", "select id from t"}},
            Events({"OnBegin", "OnFetchRow", "OnFetchEnd", "OnNoDataFound", "OnEnd"}));
    EXPECT_EQ(0, Job(w, u"none"));
    // OnFetchRow has a handler too but no row to run for. OnFetchEnd comes even for an empty
    // result, and before OnNoDataFound.
    EXPECT_EQ((std::vector<std::string>{"OnBegin", "OnFetchEnd", "OnNoDataFound", "OnEnd"}),
              Events());
    ASSERT_EQ(1, w->GetOutDSList()->Count());
    EXPECT_EQ("output", Msg((*w->GetOutDSList())[0]));
}

TEST_F(JobTest, ASelectBindsItsPlaceholdersFromTheFirstInputRow) {
    DbwWorker* w = Start(true);
    Exec("CREATE TABLE t(id INTEGER); INSERT INTO t VALUES(1),(2),(3);");
    Service("byId", "Select", {{"Select_Sql", "select id from t where id = :id"}}, "");
    // Both values exist in the table, so running the select for each input row would bring a
    // second row with id 3.
    Xe_Dataset input = Input({{u"2"}, {u"3"}});
    std::string got;
    EXPECT_EQ(0, Job(w, u"byId", [&](DbwWorker* x) { x->AddDataset(u"input", &input); },
                     [&](DbwWorker* x) {
                         const Xe_Dataset* out = x->GetDataset(u"output");
                         ASSERT_EQ(1, out->GetRowCount());
                         got = Msg(out->GetColumnNN(0, 0).ToString());
                     }));
    EXPECT_EQ("2", got);
}

// ---------------------------------------------------------------- transactions

TEST_F(JobTest, SimpleTransactionSkipsARowWhoseOnBeforeExecIsPositive) {
    DbwWorker* w = Start(true);
    Exec("CREATE TABLE t(id INTEGER);");
    // OnBeforeExec reads id from the input row that is about to be written. For row 1 it returns
    // 1, so neither the statement nor OnAfterExec runs for it, and the job goes on with row 2.
    Service("put", "SimpleTransaction", {{"Sql", "insert into t values(:id)"}},
            Events({"OnBegin", "OnAfterExec", "OnEnd"}) +
                "function OnBeforeExec() { if (id == 2) return 1; return 0; }\n");
    Xe_Dataset input = Input({{u"1"}, {u"2"}, {u"3"}});
    EXPECT_EQ(0, Job(w, u"put", [&](DbwWorker* x) { x->AddDataset(u"input", &input); }));
    EXPECT_EQ("1,3", Query("select id from t order by id"));
    EXPECT_EQ((std::vector<std::string>{"OnBegin", "OnAfterExec", "OnAfterExec", "OnEnd"}), Events());
    // These are positions in "input", not ids: position 1, which holds id 2, is missing.
    EXPECT_EQ((std::vector<int>{0, 2}), RowsOf("ExecuteSQL"));
}

TEST_F(JobTest, OnExecuteSqlErrorDecidesWhetherAFailedStatementStopsTheJob) {
    // Only a handler that returns 0 lets the job go on. One that returns nothing stops it just as
    // -1 does, and so does having no handler.
    struct Case {
        const char* handler; // null: no OnExecuteSqlError
        bool stops;
        const char* rows;
    } cases[] = {
        {"return 0;", false, "1,2"},
        {"Trace(\"nothing\");", true, ""},
        {"return -1;", true, ""},
        {nullptr, true, ""},
    };
    for (const Case& c : cases) {
        XeFakeReset();
        DbwWorker* w = Start(true);
        // The table may be left from the turn before, so it is dropped first. The primary key is
        // what makes a repeated id fail.
        Exec("DROP TABLE IF EXISTS t; CREATE TABLE t(id INTEGER PRIMARY KEY);");
        std::string script = Events({"OnEnd"});
        if (c.handler) script += std::string("function OnExecuteSqlError() { ") + c.handler + " }\n";
        Service("put", "SimpleTransaction", {{"Sql", "insert into t values(:id)"}}, script);
        // The second row repeats id 1 and fails. If the job goes on, 2 is still inserted and the
        // table holds 1,2. If it stops, the rollback takes back the first row too.
        Xe_Dataset input = Input({{u"1"}, {u"1"}, {u"2"}});
        int code = -1;
        std::string message;
        const int rc = Job(w, u"put", [&](DbwWorker* x) { x->AddDataset(u"input", &input); },
                           [&](DbwWorker* x) {
                               code = x->GetResultCode();
                               message = Msg(x->GetResultMsg());
                           });
        const std::string which = c.handler ? c.handler : "none";
        EXPECT_EQ(c.rows, Query("select id from t order by id")) << which;
        // The text of the failed statement stays in the result message even when the handler let
        // the job go on and the result code is 0.
        EXPECT_NE(std::string::npos, message.find("UNIQUE")) << which << ": " << message;
        if (c.stops) {
            EXPECT_LT(rc, 0) << which;
            EXPECT_EQ("Rollback", TransactionCalls().back()) << which;
        } else {
            EXPECT_EQ(0, rc);
            EXPECT_EQ(0, code);
            EXPECT_EQ((std::vector<std::string>{"OnEnd"}), Events());
            EXPECT_EQ("Commit", TransactionCalls().back());
        }
        // The worker of this turn is given up here and the next turn starts its own, so the
        // pointer must not be used past this line.
        workers.clear();
        shared.traces.clear();
    }
}

// Rows of "input" as the three row kinds leave them: normal (1), inserted (2),
// updated (4) and removed (kept in the original buffer, 8).
Xe_Dataset Changed() {
    // The _RowStatus_ column carries a mark beside the row type that the dataset keeps itself. A
    // null leaves the row to its type, so id 1, normal and unmarked, is never written.
    Xe_Dataset ds = DbTable({{u"id", XE_COL_INT}, {u"_RowStatus_", XE_COL_STRING}},
                            {{u"1", nullptr}, {u"2", u"u"}, {u"3", nullptr}, {u"4", nullptr},
                             {u"5", u"D"}});
    // This must come before DeleteRow, which moves the later rows up by one: id 4 is at position 3
    // only until then and at 2 afterwards.
    ds.SetColumn(3, 0, Xe_WString(u"40")); // row 3 (id 4 -> 40): updated, unmarked
    ds.DeleteRow(2);                       // id 3: removed
    // AppendRow returns the position of the new row, here 4 and for the next one 5.
    int at = ds.AppendRow(1);              // inserted, unmarked
    ds.SetColumn(at, 0, Xe_WString(u"6"));
    at = ds.AppendRow(1); // inserted, marked U
    ds.SetColumn(at, 0, Xe_WString(u"7"));
    ds.SetColumn(at, 1, Xe_WString(u"U"));
    return ds;
}

TEST_F(JobTest, TransactionDeletesThenUpdatesThenInsertsByRowTypeAndMark) {
    DbwWorker* w = Start();
    Service("tr", "Transaction",
            {{"Insert_Sql", "insert :id"}, {"Update_Sql", "update :id"}, {"Delete_Sql", "delete :id"}},
            "");
    Xe_Dataset input = Changed();
    ASSERT_EQ(1, input.GetDelRowCount());
    EXPECT_EQ(0, Job(w, u"tr", [&](DbwWorker* x) { x->AddDataset(u"input", &input); }));
    std::vector<std::string> got;
    // Each entry is the statement's six-letter verb, the row and the flag. Flag 1 means that the
    // row number counts in the original buffer, 0 in the visible rows. So "delete1/1" is the
    // removed id 3 and "delete3/0" is id 5 with its mark D.
    for (const XeFakeCall& c : XeFakeCallsOf("ExecuteSQL"))
        got.push_back(U8(c.statement.substr(0, 6)) + std::to_string(c.row) + "/" +
                      std::to_string(c.flag));
    // Visible rows now: 1, 2(u), 40, 5(D), 6, 7(U, inserted).
    // The original buffer holds the updated row's old copy first, then the
    // removed row.
    EXPECT_EQ((std::vector<std::string>{"delete1/1", "delete3/0", "update1/0", "update2/0",
                                        "insert4/0", "insert5/0"}),
              got);
}

TEST_F(JobTest, NoUpdateTrWritesEveryUpdateAsADeleteAndAnInsert) {
    DbwWorker* w = Start();
    // There is no Update_Sql, because this type writes no update statement. All deletes run before
    // the first insert, so a new row cannot meet the old one with the same key.
    Service("nu", "NoUpdateTr", {{"Insert_Sql", "insert :id"}, {"Delete_Sql", "delete :id"}},
            Events({"OnBegin", "OnEnd"}));
    Xe_Dataset input = Changed();
    EXPECT_EQ(0, Job(w, u"nu", [&](DbwWorker* x) { x->AddDataset(u"input", &input); }));
    std::vector<std::string> got;
    // Row 5 is inserted and marked U. Here the mark gives it a delete besides its insert, whereas
    // Transaction only inserts it. Row 4, inserted without a mark, is not deleted, and row 3,
    // marked D, is not inserted again.
    for (const XeFakeCall& c : XeFakeCallsOf("ExecuteSQL"))
        got.push_back(U8(c.statement.substr(0, 6)) + std::to_string(c.row) + "/" +
                      std::to_string(c.flag));
    // The removed row (original buffer 1), then the rows marked u, D or U and the
    // updated one; inserts: the marked u, the updated row and both inserted ones.
    EXPECT_EQ((std::vector<std::string>{"delete1/1", "delete1/0", "delete2/0", "delete3/0",
                                        "delete5/0", "insert1/0", "insert2/0", "insert4/0", "insert5/0"}),
              got);
    EXPECT_EQ((std::vector<std::string>{"OnBegin", "OnEnd"}), Events());
}

TEST_F(JobTest, FreeRunsRunAndStopsOnANegativeValue) {
    Service("plain", "Free", {}, "");
    // The script sets its own code and text before it returns -1.
    Service("neg", "Free", {}, "function Run() { SetResultCode(-7); SetResultMsg(\"mine\"); return -1; }");
    DbwWorker* w = Start();
    EXPECT_EQ(0, Job(w, u"plain"));
    std::string message;
    // The job returns the code for an event that stopped it, while the result code stays at the
    // script's -7. The two must be checked apart.
    EXPECT_EQ(XE_DBW_ERR_EVENT_CLOSED,
              Job(w, u"neg", nullptr, [&](DbwWorker* x) { message = Msg(x->GetResultMsg()); }));
    // The script's own result stays.
    EXPECT_EQ("mine", message);
    EXPECT_EQ(-7, w->GetResultCode());
}

} // namespace

namespace {

TEST_F(JobTest, AQueryThatFailsToRunEndsTheSelectWithTheRunsCode) {
    shared.logMode = 1;
    DbwWorker* w = Start(true);
    // The script has an OnExecuteQueryError that would trace "error". It is not among the events
    // below, so a cursor whose run fails does not call it.
    Service("bad", "Select", {{"Select_Sql", "select id from missing"}},
            Events({"OnBegin", "OnFetchEnd", "OnEnd"}) +
                "function OnExecuteQueryError() { Trace(\"ev:error\"); return -1; }\n");
    int dbCode = 0;
    std::string dbText;
    // Both database fields are read in the callback that looks at the finished job.
    const int rc = Job(w, u"bad", nullptr, [&](DbwWorker* x) {
        dbCode = x->GetDBErrorCode();
        dbText = Msg(x->GetDBErrorMsg());
    });
    EXPECT_LT(rc, 0);
    EXPECT_LT(dbCode, 0);
    EXPECT_NE(std::string::npos, dbText.find("missing")) << dbText;
    // The result code is the worker's general one for database errors; the driver's own negative
    // code is kept apart in the database error code.
    EXPECT_EQ(XE_DBW_ERR_DB, w->GetResultCode());
    // The cursor opened, so its run failed: no event but OnBegin, the cursor closed.
    EXPECT_EQ((std::vector<std::string>{"OnBegin"}), Events());
    EXPECT_EQ(1u, XeFakeCallsOf("CloseCursor").size());
    EXPECT_EQ("Rollback", TransactionCalls().back());
    bool reported = false;
    // The hexadecimal constant is too large for an int and would be unsigned, so it is cast to
    // compare with the signed codes of the report.
    for (const DbReport& r : shared.reports)
        if (r.codes[0] == (int)0x81a50138) reported = true;
    EXPECT_TRUE(reported);
}

} // namespace
