// The worker: loading the adapter and the extension module, settings, jobs,
// transactions and results, through the recording driver and SQLite.
#include <sqlite3.h>

#include <xeport/module.h>

#include "XeClassLib/Xe_Variable.h"
#include "dbworker_fixture.h"

namespace {

// Drives DbwWorker through its public calls and checks return codes, result messages and the calls
// that the fake driver records. Most tests take a worker from Worker, start it with InitObject,
// then run jobs through InitJob and EndJob or through the Job helper, which returns the job's
// code. The hook in shared.run stands in for the service's work, while shared.requests,
// shared.reports and shared.runs show what the worker asked for and did. A document must be put in
// place with Doc before the job that names it. Loops that build several workers drop them and
// reset the recordings, so counts belong to one round.
constexpr int kFakeVersion = XE_ADAPTERDB_VERSION;

// A document whose service does nothing but what the test's hook does.
const char* const kPlain = "<Class2 template=\"Free\"></Class2>";

TEST_F(DbwTest, WithoutADriverIdNoAdapterLoadsAndTheFirstJobSaysSo) {
    // Both log modes must give the same codes and message; only the report differs.
    for (int log : {0, 1}) {
        shared.logMode = log;
        shared.reports.clear();
        DbwWorker* w = Worker(false);
        // The start succeeds without a driver id, so the missing driver first shows in InitJob.
        EXPECT_EQ(0, w->InitObject(0, u""));
        EXPECT_EQ(0, w->IsDBConnected());
        EXPECT_EQ(XE_DBW_ERR_DRIVER, w->InitJob(nullptr, u"orders"));
        EXPECT_EQ(XE_DBW_ERR_DRIVER, w->GetResultCode());
        EXPECT_EQ("0x83b10613:failed to load DATABASE Driver in WORKER.", Msg(w->GetResultMsg()));
        EXPECT_EQ(XE_DBW_ERR_DRIVER, w->ConnectDB());
        EXPECT_EQ(XE_DBW_ERR_DRIVER, w->DisConnectDB());
        if (log) {
            ASSERT_EQ(1u, shared.reports.size());
            // One report carries both codes, the cause first and the failed step after it.
            EXPECT_EQ((std::vector<int>{XE_DBW_ERR_DRIVER, XE_DBW_ERR_INITJOB}),
                      shared.reports[0].codes);
            EXPECT_EQ(u"orders", shared.reports[0].args[1]);
        } else {
            EXPECT_TRUE(shared.reports.empty());
        }
        w->EndJob();
        workers.clear();
    }
}

TEST_F(DbwTest, SettersWriteTheirEnvironmentValues) {
    DbwWorker* w = Worker(false);
    // One call fills four values: two get the fixed text AdaptDb and two get the id itself.
    w->SetDriverID(u"ora");
    EXPECT_EQ("AdaptDb", Msg(w->GetEnvText(u"_ADAPTOR_DB_")));
    EXPECT_EQ("AdaptDb", Msg(w->GetEnvText(u"_adaptor_db_type_")));
    EXPECT_EQ("ora", Msg(w->GetEnvText(u"_ADAPTOR_DB_ID_")));
    EXPECT_EQ("ora", Msg(w->GetEnvText(u"_ADAPTOR_DB_NAME_")));
    // An empty driver id still writes all four.
    w->SetDriverID(u"");
    EXPECT_EQ("AdaptDb", Msg(w->GetEnvText(u"_ADAPTOR_DB_")));
    EXPECT_EQ("", Msg(w->GetEnvText(u"_ADAPTOR_DB_ID_")));
    // An empty extension id writes nothing.
    w->SetExtAPIID(u"");
    // With no list there is no item either, so a null list passes as absent instead of being
    // dereferenced.
    EXPECT_EQ(nullptr, env.GetEnvList() ? env.GetEnvList()->GetItem(u"_EXTAPI_") : nullptr);
    w->SetExtAPIID(u"kvp");
    EXPECT_EQ("ExtApi", Msg(w->GetEnvText(u"_EXTAPI_")));
    EXPECT_EQ("EXTAPIMODULE", Msg(w->GetEnvText(u"_EXTAPI_TYPE_")));
    // The extension's name stays empty here, unlike the driver's, because the id is not copied
    // into it; SetExtAPIName gives it separately.
    EXPECT_EQ("", Msg(w->GetEnvText(u"_EXTAPI_NAME_")));
    Xe_WString s;
    w->GetExtAPIID(s);
    EXPECT_EQ("kvp", Msg(s));
    EXPECT_EQ(0, w->GetDriverVer());
    w->SetDriverVer(10000);
    w->SetExtAPIVer(1000);
    EXPECT_EQ(10000, w->GetDriverVer());
    EXPECT_EQ(1000, w->GetExtAPIVer());
    w->SetDBUser(u"scott");
    w->SetDBPass(u"tiger");
    w->GetDBUser(s);
    EXPECT_EQ("scott", Msg(s));
    w->GetDBPass(s);
    // The password cannot be read back. Since s still held scott from the call before, the empty
    // text also shows that the getter overwrites its argument.
    EXPECT_EQ("", Msg(s));
    // Neither setting was touched above, so these are the defaults: connect at the start, and
    // synchronous calls on.
    EXPECT_EQ(1, w->GetPreConnect());
    EXPECT_EQ(1, w->GetDBSyncCall());
    w->SetServicePath(u"sales");
    EXPECT_EQ("sales", Msg(w->GetServicePath()));
    w->SetServicePath(nullptr);
    EXPECT_EQ("", Msg(w->GetServicePath()));
}

TEST_F(DbwTest, AWorkerWithoutAnEnvironmentKeepsItsSettingsInOneOfItsOwn) {
    // With neither an environment nor a parent worker, the setting must still survive until it is
    // read back.
    DbwWorker lone(nullptr, nullptr, &shared);
    lone.SetDriverName(u"DbLinkFake");
    Xe_WString s;
    lone.GetDriverName(s);
    EXPECT_EQ("DbLinkFake", Msg(s));
}

TEST_F(DbwTest, TheExtensionModuleLoadsByNameAndAnswersItsFunctions) {
    DbwWorker* w = Worker(false);
    Xe_Variant result;
    Xe_VariantList args;
    args.Add(Xe_Variant(Xe_WString(u"abc")));
    // Before InitObject there is no module to ask, which has its own code; a loaded module that
    // lacks the function gives -2 below.
    EXPECT_EQ(XE_DBW_NO_EXTAPI, w->CallExtAPI(u"MD5Digest", &args, result));
    w->SetExtAPIID(u"kvp");
    w->SetExtAPIName(u"XeKvpApi");
    w->SetExtAPIVer(1000);
    // The extension is looked for in the driver path too, although this worker has no driver id
    // and loads no adapter.
    w->SetDriverPath(XeDir().c_str());
    ASSERT_EQ(0, w->InitObject(0, u""));
    EXPECT_EQ(1, w->IsExtAPILoaded());
    EXPECT_EQ(0, w->CallExtAPI(u"MD5Digest", &args, result));
    // This is the standard MD5 of the three bytes abc, as 32 lowercase hex digits.
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", Msg(result.ToString()));
    EXPECT_EQ(-2, w->CallExtAPI(u"NoSuchFunction", &args, result));
    EXPECT_EQ(0, w->FreeObject());
    EXPECT_EQ(0, w->IsExtAPILoaded());
}

TEST_F(DbwTest, AnExtensionIdWithoutAModuleFailsTheStart) {
    for (int log : {0, 1}) {
        shared.logMode = log;
        shared.reports.clear();
        DbwWorker* w = Worker(false);
        w->SetExtAPIID(u"kvp");
        // An id without a module name fails the start itself, whereas a missing driver id lets
        // InitObject return 0.
        EXPECT_EQ(XE_DBW_ERR_EXTAPI, w->InitObject(0, u""));
        EXPECT_EQ(0, w->IsExtAPILoaded());
        Xe_Variant result;
        EXPECT_EQ(XE_DBW_NO_EXTAPI, w->CallExtAPI(u"MD5Digest", nullptr, result));
        bool reported = false;
        // The code list must match exactly, so a report that held a second code would not count.
        for (const DbReport& r : shared.reports)
            if (r.codes == std::vector<int>{XE_DBW_ERR_EXTAPI}) reported = true;
        EXPECT_EQ(log == 1, reported);
        workers.clear();
    }
}

TEST_F(DbwTest, AModuleMissingFromTheDriverFolderComesFromTheDefaultFolder) {
    const std::filesystem::path empty = dir / "modules";
    std::filesystem::create_directories(empty);
    // Once folders are named, the program's own folder counts only when named too.
    ASSERT_TRUE(xeport::ComponentFolderAdd(XeDir().c_str()));
    ASSERT_TRUE(xeport::ComponentFolderAdd(U16(empty.string()).c_str()));
    DbwWorker* w = Worker();
    w->SetDriverPath(U16(empty.string()).c_str());
    env.SetEnvStr(u"DefaultCompPath", U16(empty.string()).c_str());
    // The program's folder is registered, yet the load fails: registering a folder does not make
    // the worker search it. Only the driver path and DefaultCompPath are tried here, and both name
    // the empty folder.
    EXPECT_EQ(XE_DBW_ERR_DRIVER, w->InitObject(0, u""));
    EXPECT_EQ(nullptr, w->GetAdapterHandle());
    workers.clear();

    w = Worker();
    w->SetDriverPath(U16(empty.string()).c_str());
    // Only this value differs from the failing half. The driver path still names the empty folder,
    // so success proves the fallback.
    env.SetEnvStr(u"DefaultCompPath", XeDir().c_str());
    EXPECT_EQ(0, w->InitObject(0, u""));
    EXPECT_NE(nullptr, w->GetAdapterHandle());
    EXPECT_EQ(1, w->IsDBConnected());
}

TEST_F(DbwTest, PreConnectOffConnectsAtTheFirstJob) {
    DbwWorker* w = Worker();
    w->SetPreConnect(0);
    w->SetDBUser(u"scott");
    w->SetDBPass(u"tiger");
    ASSERT_EQ(0, w->InitObject(0, u""));
    // The connection is prepared at the start even when connecting is put off, so the two calls
    // are counted apart.
    EXPECT_EQ(1, Count("InitConnection"));
    EXPECT_EQ(0, Count("Connect"));
    EXPECT_EQ(0, w->IsDBConnected());
    EXPECT_EQ(0, w->InitJob(nullptr, u"orders"));
    ASSERT_EQ(1, Count("Connect"));
    EXPECT_EQ(u"scott", XeFakeCallsOf("Connect")[0].statement);
    EXPECT_EQ(1, XeFakeCallsOf("Connect")[0].flag); // a password came
    EXPECT_EQ(1, w->IsDBConnected());
    w->EndJob();
    // The next job finds the connection open.
    EXPECT_EQ(0, w->InitJob(nullptr, u"orders"));
    // Still one, because EndJob leaves the connection open for later jobs.
    EXPECT_EQ(1, Count("Connect"));
    w->EndJob();
}

TEST_F(DbwTest, AConnectionThatFailsAtTheFirstJobGivesTheDatabaseError) {
    // SQLite creates a missing file but not a missing folder, so opening this path has to fail.
    const std::string missing = (dir / "no-such-folder" / "db.sqlite").string();
    for (int preconnect : {0, 1}) {
        XeFakeReset();
        DbwWorker* w = Worker();
        w->SetPreConnect(preconnect);
        env.SetEnvStr(u"ConnectionString", U16("sqlite:" + missing).c_str());
        // With preconnect on, the start reports the failure; with it off, the start returns 0 and
        // InitJob is the first to meet it.
        EXPECT_EQ(preconnect ? XE_DBW_ERR_CONNECT : 0, w->InitObject(0, u""));
        EXPECT_NE(nullptr, w->GetAdapterHandle()); // kept, released by FreeWorker
        // The failure shows at three levels: InitJob returns its own step code, the result code
        // says database, and the database error code names the connect.
        EXPECT_EQ(XE_DBW_ERR_INITJOB, w->InitJob(nullptr, u"orders"));
        EXPECT_EQ(XE_DBW_ERR_DB, w->GetResultCode());
        EXPECT_EQ(XE_DBERR_CONNECT, w->GetDBErrorCode());
        EXPECT_EQ(Msg(w->GetDBErrorMsg()), Msg(w->GetResultMsg()));
        w->EndJob();
        workers.clear();
        // Counted once the worker is gone: each round makes one disconnect, even though no
        // connection ever opened.
        EXPECT_EQ(1, Count("DisConnect"));
    }
}

TEST_F(DbwTest, ANewConnectionStringDisconnectsUntilTheNextJobOrConnect) {
    DbwWorker* w = Worker();
    ASSERT_EQ(0, w->InitObject(0, u""));
    EXPECT_EQ(1, w->IsDBConnected());
    w->SetDBCNS(u"other");
    Xe_WString s;
    w->GetDBCNS(s);
    EXPECT_EQ("other", Msg(s));
    EXPECT_EQ(0, w->IsDBConnected());
    // The first call came from InitObject and the second from SetDBCNS, which prepares the new
    // connection but does not open it.
    EXPECT_EQ(2, Count("InitConnection"));
    EXPECT_EQ(0, w->ConnectDB());
    EXPECT_EQ(1, w->IsDBConnected());
    w->SetDBCNS(u"again");
    EXPECT_EQ(0, w->IsDBConnected());
    // InitJob reconnects by itself, so a caller need not call ConnectDB after changing the string.
    EXPECT_EQ(0, w->InitJob(nullptr, u"x"));
    EXPECT_EQ(1, w->IsDBConnected());
    w->EndJob();
    EXPECT_EQ(0, w->GetResultCode());
}

TEST_F(DbwTest, ServicesAreRequestedByFileName) {
    Doc("sales/orders.xml", kPlain);
    Doc("sales/orders.def", kPlain);
    DbwWorker* w = Worker();
    ASSERT_EQ(0, w->InitObject(0, u""));
    w->SetServicePath(u"sales");
    EXPECT_EQ(0, Job(w, u"orders"));
    // A name that already has an extension is requested as it stands, while plain orders above
    // becomes orders.xml.
    EXPECT_EQ(0, Job(w, u"orders.def"));
    ASSERT_EQ(2u, shared.requests.size());
    EXPECT_EQ(u"sales", shared.requests[0].first);
    EXPECT_EQ(u"orders.xml", shared.requests[0].second);
    EXPECT_EQ(u"orders.def", shared.requests[1].second);
    EXPECT_EQ(2, shared.runs);
    // A built-in name is never requested (and one that is not built in fails).
    EXPECT_EQ(XE_DBW_ERR_LOAD_SERVICE, Job(w, u"DBM_SVC_other"));
    EXPECT_EQ(2u, shared.requests.size());
}

TEST_F(DbwTest, ADocumentThatCannotBeHadOrReadFailsTheJob) {
    Doc("empty.xml", "");
    Doc("bad.xml", "<NotAService/>");
    // All three rows return -1, so only the message tells a document that was not found (10011)
    // from one that was found but could not be parsed (10012).
    struct Case {
        const WCHAR* service;
        int rc;
        const char* message;
    } cases[] = {
        {u"missing", -1, "0x83b10011:failed to load Script in WORKER. Svc_ID[missing]"},
        {u"empty", -1, "0x83b10012:failed to parse Script in WORKER. Svc_ID[empty]"},
        {u"bad", -1, "0x83b10012:failed to parse Script in WORKER. Svc_ID[bad]"},
    };
    DbwWorker* w = Worker();
    ASSERT_EQ(0, w->InitObject(0, u""));
    for (const Case& c : cases) {
        EXPECT_EQ(c.rc, Job(w, c.service)) << U8(c.service);
        EXPECT_EQ(c.message, Msg(w->GetResultMsg()));
    }
    EXPECT_EQ(0, shared.runs);
    // Not even BeginTr may appear: a job that fails on its document must not leave a transaction
    // open.
    EXPECT_TRUE(TransactionCalls().empty());
}

TEST_F(DbwTest, AutoCommitDecidesWhetherTheWorkerEndsTheTransaction) {
    Doc("svc.xml", kPlain);
    // Only an absent value or 1 makes the worker end the transaction. The row with 2 behaves like
    // 0: the worker begins a transaction and leaves it open.
    struct Case {
        const char* autoCommit; // null: absent
        int run;                // the service's run result
        // A negative code fails the job even when the run returns 0. With run 0 and code -5, Job
        // returns -5 and the worker rolls back instead of committing.
        int resultCode;         // what the service leaves as result code
        int rc;
        std::vector<std::string> calls;
    } cases[] = {
        {nullptr, 0, 0, 0, {"BeginTr", "Commit"}},
        {nullptr, -1, 0, -1, {"BeginTr", "Rollback"}},
        {"1", 0, 0, 0, {"BeginTr", "Commit"}},
        {"1", -3, 0, -3, {"BeginTr", "Rollback"}},
        {"0", 0, 0, 0, {"BeginTr"}},
        {"0", -1, 0, -1, {"BeginTr"}},
        {"2", 0, 0, 0, {"BeginTr"}},
        {nullptr, 0, -5, -5, {"BeginTr", "Rollback"}},
        {"0", 0, -5, -5, {"BeginTr"}},
    };
    DbwWorker* w = Worker();
    ASSERT_EQ(0, w->InitObject(0, u""));
    for (const Case& c : cases) {
        // The calls are compared as a whole list, so those of the row before must be gone.
        XeFakeReset();
        shared.run = [&](DbwService& svc) {
            if (c.resultCode) svc.SetResultCode(c.resultCode, nullptr);
            return c.run;
        };
        const int rc = Job(w, u"svc", [&](DbwWorker* worker) {
            // The value must not outlast its job: the absent row that follows the row with 2
            // expects a rollback, which a leftover 2 would prevent.
            if (c.autoCommit) worker->SetVarStr(u"AutoCommit", U16(c.autoCommit).c_str());
        });
        const std::string label = std::string(c.autoCommit ? c.autoCommit : "absent") + " run " +
                                  std::to_string(c.run) + " code " + std::to_string(c.resultCode);
        EXPECT_EQ(c.rc, rc) << label;
        EXPECT_EQ(c.calls, TransactionCalls()) << label;
    }
}

TEST_F(DbwTest, AChainedWorkerSharesItsParentsAdapterAndNeverEndsATransaction) {
    Doc("svc.xml", kPlain);
    DbwWorker* top = Worker();
    ASSERT_EQ(0, top->InitObject(0, u""));
    // The second argument makes top the parent, and the shared adapter handle below follows from
    // it.
    DbwWorker chained(&env, top, &shared);
    ASSERT_EQ(0, chained.InitObject(0, u""));
    EXPECT_EQ(top->GetAdapterHandle(), chained.GetAdapterHandle());
    // Reset after both starts, so that the parent's own Connect is not counted against the chained
    // worker.
    XeFakeReset();
    // One good and one failed run, since a worker without a parent would commit the first and roll
    // back the second.
    for (int run : {0, -1}) {
        shared.run = [&](DbwService&) { return run; };
        EXPECT_EQ(run, Job(&chained, u"svc"));
    }
    EXPECT_TRUE(TransactionCalls().empty());
    EXPECT_EQ(0, Count("Connect"));
    chained.FreeObject();
    // Freeing the chained worker must leave the shared connection alone, because the parent still
    // uses it.
    EXPECT_EQ(0, Count("DisConnect"));
    EXPECT_EQ(1, top->IsDBConnected());
}

// A commit that the database refuses: a deferred foreign key is checked at commit.
TEST_F(DbwTest, AFailedCommitRollsBackSoTheNextJobWritesOnlyItsOwnWork) {
    const std::string file = (dir / "shop.sqlite").string();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), &db));
        ASSERT_EQ(SQLITE_OK,
                  sqlite3_exec(db,
                               "CREATE TABLE parent(id INTEGER PRIMARY KEY);"
                               "CREATE TABLE child(id INTEGER, pid INTEGER REFERENCES parent(id)"
                               " DEFERRABLE INITIALLY DEFERRED);",
                               nullptr, nullptr, nullptr));
        // The setup connection is closed before the worker opens the same file, so it can hold no
        // lock on it.
        sqlite3_close(db);
    }
    Doc("svc.xml", kPlain);
    DbwWorker* w = Worker();
    env.SetEnvStr(u"ConnectionString", U16("sqlite:" + file).c_str());
    ASSERT_EQ(0, w->InitObject(0, u""));
    auto sql = [](DbwService& svc, const WCHAR* text) {
        Xe_AdapterDBHandle db(svc.GetAdapterHandle());
        return db.ExecuteSQL(svc.GetWorker(), text, nullptr, u"", -1, 0);
    };
    // The check needs foreign keys on, which only takes outside a transaction.
    shared.run = [&](DbwService& svc) {
        Xe_AdapterDBHandle db(svc.GetAdapterHandle());
        EXPECT_EQ(0, db.Commit());
        EXPECT_EQ(0, sql(svc, u"PRAGMA foreign_keys=ON"));
        // Puts an open transaction back, so the worker has one to commit after the run.
        EXPECT_EQ(0, db.BeginTr());
        // There is no parent 99, but the deferred check lets the insert succeed. The run returns 0
        // and the worker goes on to its commit, which fails.
        return sql(svc, u"INSERT INTO child VALUES(1, 99)");
    };
    XeFakeReset();
    std::string message;
    const int rc = Job(w, u"svc", nullptr, [&](DbwWorker* worker) {
        message = Msg(worker->GetResultMsg());
        // The result code names the step that failed, while the value returned by Job is the
        // commit's own error.
        EXPECT_EQ(XE_DBW_ERR_RUNJOB, worker->GetResultCode());
    });
    EXPECT_EQ(XE_DBERR_COMMIT, rc);
    // The service's end step did not run: no SUCCESS over the failure.
    EXPECT_EQ("0x83b10006:failed to proceed the operation of [svc::Commit::errorcode=81a50133]"
              "SERVICE in RUNJOB step.",
              message);
    // The first BeginTr is the worker's, the next Commit and BeginTr are the service's, and the
    // last two are the worker's refused commit and its rollback.
    EXPECT_EQ((std::vector<std::string>{"BeginTr", "Commit", "BeginTr", "Commit", "Rollback"}),
              TransactionCalls());

    shared.run = [&](DbwService& svc) {
        EXPECT_EQ(0, sql(svc, u"INSERT INTO parent VALUES(1)"));
        // SQLite keeps a transaction open when a deferred check refuses its commit. Without the
        // rollback, the row pointing to 99 would still be pending and this job's commit would fail
        // as well.
        return sql(svc, u"INSERT INTO child VALUES(2, 1)");
    };
    EXPECT_EQ(0, Job(w, u"svc"));
    EXPECT_EQ("SUCCESS", Msg(w->GetResultMsg()));

    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), &db));
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "SELECT group_concat(id) FROM child", -1, &st,
                                            nullptr));
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(st));
    // group_concat over no rows gives NULL, so a lost second job reads as an empty text and fails
    // the comparison instead of crashing.
    const unsigned char* ids = sqlite3_column_text(st, 0);
    EXPECT_EQ("2", std::string(ids ? (const char*)ids : ""));
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(DbwTest, EndStepsGiveTheDefaultResultMessage) {
    Doc("svc.xml", kPlain);
    // The rows show the order of choice: the service's own message, then the database message, and
    // only then SUCCESS or ERROR by the code.
    struct Case {
        std::function<void(DbwService&)> act;
        int rc;
        const char* message;
    } cases[] = {
        {[](DbwService&) {}, 0, "SUCCESS"},
        {[](DbwService& s) { s.SetResultMsg(u"done"); }, 0, "done"},
        {[](DbwService& s) {
             // The database code alone would make the job return XE_DBW_ERR_DB, as in the last
             // row. The later SetResultCode replaces that with -1, and its empty text leaves the
             // database message in place.
             s.SetResultDBCode(-7, u"disk full");
             s.SetResultCode(-1, u"");
         },
         -1, "disk full"},
        {[](DbwService& s) { s.SetResultCode(-1, u""); }, -1, "ERROR"},
        {[](DbwService& s) { s.SetResultDBCode(-7, u"disk full"); }, XE_DBW_ERR_DB, "disk full"},
    };
    DbwWorker* w = Worker();
    ASSERT_EQ(0, w->InitObject(0, u""));
    for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
        shared.run = [&](DbwService& svc) {
            cases[i].act(svc);
            // The run itself succeeds in each row, so a failing job gets its code from the setters
            // alone.
            return 0;
        };
        EXPECT_EQ(cases[i].rc, Job(w, u"svc")) << i;
        EXPECT_EQ(cases[i].message, Msg(w->GetResultMsg())) << i;
    }
}

TEST_F(DbwTest, ResultSettersAndTheMessageForm) {
    DbwWorker* w = Worker(false);
    w->SetResultCode(-4, nullptr);
    EXPECT_EQ(-4, w->GetResultCode());
    w->SetResultCode(0, u"kept");
    w->SetResultMsg(nullptr);
    // A null message leaves the earlier text as it was.
    EXPECT_EQ("kept", Msg(w->GetResultMsg()));
    w->SetResultDBCode(5, nullptr);
    // A database code of 5 is stored without failing the worker; the negative one below also sets
    // the result code and message.
    EXPECT_EQ(0, w->GetResultCode());
    EXPECT_EQ(5, w->GetDBErrorCode());
    w->SetResultDBCode(-5, u"ORA-1");
    EXPECT_EQ(XE_DBW_ERR_DB, w->GetResultCode());
    EXPECT_EQ("ORA-1", Msg(w->GetDBErrorMsg()));
    EXPECT_EQ("ORA-1", Msg(w->GetResultMsg()));
    Xe_Result r;
    r.AddMsg(XE_DBW_ERR_REQUEST, __FILE__, __LINE__, u"orders", (const WCHAR*)nullptr);
    // The worker takes the code out of the formatted message and keeps the whole text, hex prefix
    // included.
    w->SetResultMessage(r.GetMessageW(0));
    EXPECT_EQ(XE_DBW_ERR_REQUEST, w->GetResultCode());
    EXPECT_EQ("0x83b10011:failed to load Script in WORKER. Svc_ID[orders]", Msg(w->GetResultMsg()));
    w->SetResultMessage(nullptr);
    EXPECT_EQ(XE_DBW_ERR_REQUEST, w->GetResultCode());
}

TEST_F(DbwTest, OutputNamesStayBetweenJobsAndARepeatedNameIsListedOnce) {
    Doc("one.xml", "<Class2 template=\"Free\"><Dataset id=\"orders\" IO=\"OUTPUT\"/>"
                   "<Member_Var><v id=\"total\" IO=\"OUTPUT\">1</v></Member_Var></Class2>");
    Doc("two.xml", "<Class2 template=\"Free\"><Dataset id=\"items\" IO=\"OUTPUT\"/><Dataset id=\"ORDERS\" IO=\"OUTPUT\"/>"
                   "<Dataset id=\"items\" IO=\"output\"/></Class2>");
    DbwWorker* w = Worker();
    ASSERT_EQ(0, w->InitObject(0, u""));
    EXPECT_EQ(0, Job(w, u"one"));
    EXPECT_EQ(0, Job(w, u"two"));
    const Xe_WStrList* ds = w->GetOutDSList();
    // The second job names items, ORDERS and items again. Names match without regard to case and
    // the first spelling stays, so only items is added to orders.
    ASSERT_EQ(2, ds->Count());
    EXPECT_EQ("orders", Msg((*ds)[0]));
    EXPECT_EQ("items", Msg((*ds)[1]));
    // The second document has no variables, so total can only have been kept from the first job.
    ASSERT_EQ(1, w->GetOutVarList()->Count());
    EXPECT_EQ("total", Msg((*w->GetOutVarList())[0]));
}

TEST_F(DbwTest, TheJobsLocalServiceTakesADefinitionWhileTheJobRuns) {
    Doc("svc.xml", kPlain);
    DbwWorker* w = Worker();
    ASSERT_EQ(0, w->InitObject(0, u""));
    Xe_Buffer doc;
    // The length is that of the text without its closing zero: 27 characters.
    doc.Set((const BYTE*)"<Class2 template=\"Select\"/>", 27);
    // Outside a job there is no local service to take the definition, so even a good document is
    // refused.
    EXPECT_EQ(XE_DBW_ERR_LOAD_SERVICE, w->SetScript(u"", u"svc", doc));
    shared.run = [&](DbwService& svc) {
        EXPECT_EQ(0, svc.GetWorker()->SetScript(u"p", u"svc", doc));
        // The definition lands in the service that is running now, replacing the Free template it
        // was loaded with.
        EXPECT_EQ("Select", Msg(svc.GetTemplate()));
        Xe_Buffer none;
        EXPECT_EQ(XE_DBW_ERR_LOAD_SERVICE, svc.GetWorker()->SetScript(u"p", u"svc", none));
        return 0;
    };
    EXPECT_EQ(0, Job(w, u"svc"));
}

TEST_F(DbwTest, HandlesWithoutAServiceGiveTheirFixedAnswers) {
    Xe_SvcWrapper empty;
    // A null wrapper and a wrapper that holds no service must behave alike, so each answer is
    // checked for both.
    for (Xe_SvcWrapper* h : {(Xe_SvcWrapper*)nullptr, &empty}) {
        Xe_AdapterDBHandle db(h);
        EXPECT_EQ(-1, db.Commit());
        EXPECT_EQ(-1, db.BeginTr());
        EXPECT_EQ(-1, db.Rollback());
        EXPECT_EQ(-1, db.GetErrorCode());
        EXPECT_EQ(-1, db.Connect(u"u", u"p"));
        // This one answers 0 rather than -1, since a caller testing for nonzero would take -1 for
        // connected.
        EXPECT_EQ(0, db.IsConnected());
        EXPECT_EQ("", Msg(db.GetErrorMsg()));
        EXPECT_EQ(nullptr, db.OpenCursor(nullptr, u"c", u"select 1"));
        EXPECT_EQ(-1, db.ExecuteSQL(nullptr, u"x", nullptr, u"", 0, 0));
        EXPECT_EQ(-1, db.GetPlan(nullptr, u"x", u"output"));
        Xe_ExtAPIHandle ext(h);
        Xe_Variant result;
        EXPECT_EQ(nullptr, ext.GetAPI(u"MD5Digest"));
        EXPECT_EQ(-2, ext.CallAPI(u"MD5Digest", nullptr, nullptr, result));
        Xe_LocalSvcHandle svc(h);
        Xe_Buffer b;
        EXPECT_EQ(-1, svc.Load(u"", u"", b));
        EXPECT_EQ(-1, svc.SetBuiltin(u"dbm_svc_x"));
        EXPECT_EQ(-1, svc.InitJob());
        EXPECT_EQ(-1, svc.RunJob());
        EXPECT_EQ(-1, svc.EndJob());
    }
}

TEST_F(DbwTest, ALocalServiceIsMadeOnlyForItsType) {
    DbwWorker* w = Worker(false);
    // A marker that is never dereferenced; finding it unchanged shows that a refused type leaves
    // the output pointer alone.
    Xe_Service* made = reinterpret_cast<Xe_Service*>(1);
    // The qualified name calls the base class directly, past an override in DbwWorker.
    EXPECT_EQ(-1, w->Xe_NQDBWorker::CreateLocalService(u"x", u"Other", made));
    EXPECT_EQ(reinterpret_cast<Xe_Service*>(1), made);
    EXPECT_EQ(0, w->Xe_NQDBWorker::CreateLocalService(u"x", u"scriptsvc", made));
    ASSERT_NE(nullptr, dynamic_cast<Xe_NQDBService*>(made));
    // The caller owns the service it was given and must delete it.
    delete made;
}

} // namespace
