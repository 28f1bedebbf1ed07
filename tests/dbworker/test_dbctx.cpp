// The script context of a local service: what its names reach (SQL members, job
// variables, properties, the extension's functions before the service's own),
// its database functions, its traces and its nested service call.
#include "dbjob_fixture.h"
#include "dbworker/Xe_NQDBText.h"

namespace {

// Scripts report back through Trace: a text that starts with "ev:" comes back from Events()
// without that prefix, while shared.traces keeps every line as it was written. Job asks for a
// document by the name it was stored under, without the ".xml".
class CtxTest : public JobTest {
protected:
    // A Free service whose Run is the body, after the script's other lines.
    void FreeService(const std::string& name, const std::string& body,
                     const std::string& more = "") {
        // The script sits in a CDATA section, so bodies may hold quotes and "<" unescaped, but
        // never "]]>". The text in more stands before Run, which makes its var lines globals of
        // the script.
        Doc(name + ".xml", "<Class2 template=\"Free\"><Member_Var>"
                           "<m id=\"Select_Sql\" type=\"Sql\">select 1</m></Member_Var>"
                           "<Source><![CDATA[" + more + "function Run() {\n" + body +
                           "\n}]]></Source></Class2>");
    }
};

TEST_F(CtxTest, ASqlMemberIsAVariableOfTheScriptAndASelectUsesItsNewText) {
    Service("sel", "Select", {{"Select_Sql", "select 1"}},
            "function OnBegin() { Trace(\"ev:\" + Select_Sql); Select_Sql = \"select 2\"; }");
    DbwWorker* w = Start();
    EXPECT_EQ(0, Job(w, u"sel"));
    // The event still reads "select 1" from the document, and the driver gets "select 2" below.
    // OnBegin therefore runs before the statement text is taken for OpenCursor.
    EXPECT_EQ((std::vector<std::string>{"select 1"}), Events());
    ASSERT_EQ(1u, XeFakeCallsOf("OpenCursor").size());
    EXPECT_EQ(u"select 2", XeFakeCallsOf("OpenCursor")[0].statement);
}

TEST_F(CtxTest, AnExtensionFunctionComesFirstAndTheServicesRunsWhenItFails) {
    DbwWorker* w = Worker();
    // The extension's id, name and version are set before InitObject, after which it counts as
    // loaded. 1000 is the number that the module's GetFrameObjectVersion returns.
    w->SetExtAPIID(u"dbwext");
    w->SetExtAPIName(u"DbwTestExt");
    w->SetExtAPIVer(1000);
    ASSERT_EQ(0, w->InitObject(0, u""));
    ASSERT_EQ(1, w->IsExtAPILoaded());
    FreeService("ext", "Trace(\"pass\", 1); Trace(\"stop\");");
    EXPECT_EQ(0, Job(w, u"ext"));
    std::vector<std::string> got;
    for (const std::u16string& t : shared.traces) got.push_back(U8(t));
    // Trace("pass", 1) makes the extension answer 1, so the service's Trace adds its own "pass 1 "
    // with a blank after each argument. Trace("stop") makes it answer 0, so only the extension's
    // line appears.
    EXPECT_EQ((std::vector<std::string>{"ext pass 1", "pass 1 ", "ext stop"}), got);
}

TEST_F(CtxTest, TraceWritesEachArgumentAndABlankOnlyInDebugTraceMode) {
    FreeService("t", "Trace(\"a\", 1); TraceVar(\"v\"); TraceVar(\"d\"); TraceVar(\"s\");"
                            " TraceVar(\"nothing\"); TraceData();",
                "var v = 5;\nvar d = 2.5;\nvar s = \"x\";\n");
    DbwWorker* w = Start();
    EXPECT_EQ(0, Job(w, u"t"));
    std::vector<std::string> got;
    for (const std::u16string& t : shared.traces) got.push_back(U8(t));
    // TraceVar takes the name of a variable, not its value. Numbers are shown with their type, a
    // string with its text alone, and an unknown name gives a line instead of an error.
    EXPECT_EQ((std::vector<std::string>{"a 1 ", "## Variable : v ==> integer : 5",
                                        "## Variable : d ==> numeric : 2.5",
                                        "## Variable : s ==> x",
                                        "## Variable : nothing ==> Not Found",
                                        "## Current Data Info :: No Default Dataset"}),
              got);
    // The lines of the first run have to go before the same service runs again, or the check for
    // an empty list would see them.
    shared.traces.clear();
    shared.traceMode = 0;
    EXPECT_EQ(0, Job(w, u"t"));
    EXPECT_TRUE(shared.traces.empty());
}

TEST_F(CtxTest, TraceDataShowsTheCurrentRowOfTheDefaultDataset) {
    Service("rows", "SimpleTransaction", {{"Sql", "update :id"}},
            "function OnBeforeExec() { TraceData(); }");
    // "input" is the only dataset the job is given and the script names none, so TraceData must
    // find it as the default one. OnBeforeExec runs while row 0 is current, hence RowPos=0.
    Xe_Dataset input = DbTable({{u"id", XE_COL_INT}, {u"name", XE_COL_STRING}}, {{u"7", u"ab"}});
    DbwWorker* w = Start();
    EXPECT_EQ(0, Job(w, u"rows", [&](DbwWorker* x) { x->AddDataset(u"input", &input); }));
    ASSERT_EQ(1u, shared.traces.size());
    EXPECT_EQ("## Current Data Info :: ID=input, RowPos=0 ==> id:INTEGER:7, name:STRING:ab",
              U8(shared.traces[0]));
}

TEST_F(CtxTest, ExecuteSqlRunsOnceWithoutADatasetAndOncePerRowWithOne) {
    FreeService("x", "ExecuteSQL(\"update a\"); ExecuteSQL(\"update b :id\", \"input\");"
                            " ExecuteSQL(\"update c :id\", \"input\", 1);");
    Xe_Dataset input = Input({{u"1"}, {u"2"}, {u"3"}});
    DbwWorker* w = Start();
    EXPECT_EQ(0, Job(w, u"x", [&](DbwWorker* x) { x->AddDataset(u"input", &input); }));
    std::vector<std::string> runs;
    // Each run is cut to eight characters, enough for "update a", so what follows the statement's
    // name is not compared.
    for (const std::u16string& t : XeFakeRunTexts()) runs.push_back(U8(t).substr(0, 8));
    EXPECT_EQ((std::vector<std::string>{"update a", "update b", "update b", "update b",
                                        "update c"}),
              runs);
    const auto calls = XeFakeCallsOf("ExecuteSQL");
    // Three driver calls make five runs: 1 without a dataset, 3 for the rows of "input" and 1 for
    // the single row. Row -1 asks for all rows, and row 1 is the second one because rows count
    // from 0.
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(u"", calls[0].input);
    EXPECT_EQ(-1, calls[1].row);
    EXPECT_EQ(1, calls[2].row);
    // The script's globals go with every statement.
    EXPECT_EQ(1, calls[0].chain);
}

TEST_F(CtxTest, FetchCursorWithCreateEmptiesTheDatasetFirst) {
    // The third argument 1 empties the dataset before the row is added. The cursor gives 1 and 2
    // to "out", then 3 and 4 to "all", and the fifth fetch finds no row.
    FreeService("f",
                "OpenCursor(\"c\", \"select id from t order by id\"); ExecuteCursor(\"c\");"
                " FetchCursor(\"c\", \"out\", 1); FetchCursor(\"c\", \"out\");"
                " Trace(\"ev:\" + FetchCursor(\"c\", \"all\", 1)); FetchCursor(\"c\", \"all\");"
                " Trace(\"ev:\" + FetchCursor(\"c\", \"all\")); CloseCursor(\"c\");");
    DbwWorker* w = Start(true);
    Exec("CREATE TABLE t(id INTEGER); INSERT INTO t VALUES(1),(2),(3),(4);");
    std::string out, all;
    // Joins the first column of all rows without a separator; a null dataset gives an empty text.
    auto ids = [](const Xe_Dataset* ds) {
        std::string s;
        for (int r = 0; ds && r < ds->GetRowCount(); ++r) s += Msg(ds->GetColumnNN(r, 0).ToString());
        return s;
    };
    EXPECT_EQ(0, Job(w, u"f", nullptr, [&](DbwWorker* x) {
                  out = ids(x->GetDataset(u"out"));
                  all = ids(x->GetDataset(u"all"));
              }));
    EXPECT_EQ("12", out);
    EXPECT_EQ("34", all);
    // FetchCursor returns 0 when it got a row and 100 when the cursor has no more.
    EXPECT_EQ((std::vector<std::string>{"0", "100"}), Events());
}

TEST_F(CtxTest, ThePasswordCannotBeReadButAssigningItReachesTheNextConnect) {
    env.SetEnvStr(u"ConnectionString", u"DSN=x;UID=u;PWD=p;");
    env.SetEnvStr(u"DBPass", u"old");
    FreeService("p",
                "Trace(\"ev:\" + GetEnv(\"dbpass\") + \"|\" + DBPass + \"|\" + GetEnv(\"DBPASS\"));"
                " Trace(\"ev:\" + ConnectionString + \"|\" + GetEnv(\"connectionstring\"));"
                " DBPass = \"\"; DisConnect();");
    DbwWorker* w = Start();
    // The flag of the recorded Connect is 1 while a password is set. After the script has assigned
    // the empty text it is 0, as the second job shows.
    ASSERT_EQ(1, XeFakeCallsOf("Connect").back().flag);
    EXPECT_EQ(0, Job(w, u"p"));
    // The two bars separate three empty reads: GetEnv in two spellings and the plain name all hide
    // the password. The connection string is shown without its PWD item on both ways of reading.
    EXPECT_EQ((std::vector<std::string>{"||", "DSN=x;UID=u;|DSN=x;UID=u;"}), Events());
    // The next job connects again, now with the empty password.
    EXPECT_EQ(0, Job(w, u"p"));
    EXPECT_EQ(0, XeFakeCallsOf("Connect").back().flag);
    // Writing the connection string keeps it whole.
    FreeService("cs", "ConnectionString = \"DSN=y;Pwd=q\";");
    EXPECT_EQ(0, Job(w, u"cs"));
    // The worker itself still sees the Pwd item; only what a script reads is shortened.
    EXPECT_EQ("DSN=y;Pwd=q", Msg(w->GetEnvText(u"ConnectionString")));
}

TEST_F(CtxTest, ConnectionStringsLoseOnlyTheirPasswordItems) {
    // Item names match in any case and with blanks around them, but only as a whole, so PWDX and
    // PASSWORDS stay. In "PWD={a;b}" the semicolon inside the braces does not end the item;
    // otherwise "b}" would be left behind.
    struct Case {
        const WCHAR* in;
        const WCHAR* out;
    } cases[] = {
        {u"DSN=x;UID=u;PWD=p;", u"DSN=x;UID=u;"},
        {u"Password=secret;Data Source=db", u"Data Source=db"},
        {u"DSN=x; pwd = p", u"DSN=x;"},
        {u"DSN=x;PWD={a;b};UID=u", u"DSN=x;UID=u"},
        {u"PWDX=1;PASSWORDS=2", u"PWDX=1;PASSWORDS=2"},
        {u"", u""},
        {u"sqlite:/tmp/a", u"sqlite:/tmp/a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(c.out), Msg(xe_dbw::WithoutPassword(Xe_WString(c.in)))) << U8(c.in);
}

TEST_F(CtxTest, PropertiesReadTheServiceAndTheSettings) {
    FreeService("sales/props",
                "Trace(\"ev:\" + SvcID + \"|\" + SvcGroup + \"|\" + Template + \"|\" + Driver_ID +"
                " \"|\" + Driver_Name + \"|\" + DBUser + \"|\" + DBErrorCode);"
                " ResultCode = 5; ResultMsg = \"five\"; SvcID = \"changed\";"
                " Trace(\"ev:\" + ResultCode + ResultMsg + SvcID);");
    env.SetEnvStr(u"DBUser", u"scott");
    DbwWorker* w = Start();
    // The path supplies the group, so the job asks for "props" and the document stored as
    // "sales/props" is found.
    w->SetServicePath(u"sales");
    EXPECT_EQ(0, Job(w, u"props"));
    // A read-only property is not changed: the script made a variable of its own.
    EXPECT_EQ((std::vector<std::string>{"props|sales|Free|fake|DbLinkFake|scott|0", "5fivechanged"}),
              Events());
    EXPECT_EQ("props", Msg(w->GetServiceName()));
    // ResultCode and ResultMsg can be written, unlike SvcID, and the values outlast the script as
    // the result of the job.
    EXPECT_EQ(5, w->GetResultCode());
    EXPECT_EQ("five", Msg(w->GetResultMsg()));
}

TEST_F(CtxTest, AFunctionGivenTooFewArgumentsFailsWithTheUsage) {
    // shared.logMode is 1 in each test that looks through shared.reports.
    shared.logMode = 1;
    FreeService("few", "CallService(\"a\", \"b\", \"c\");");
    DbwWorker* w = Start();
    const int rc = Job(w, u"few");
    EXPECT_LT(rc, 0);
    // The one request is for "few" itself. A second one would mean that CallService had gone on
    // with three arguments instead of four.
    EXPECT_TRUE(shared.requests.size() == 1u) << "the nested service was requested";
    bool reported = false;
    for (const DbReport& r : shared.reports)
        if (r.codes[0] == (int)0x83b01008 && r.args[0] == u"CallSetvice") reported = true;
    EXPECT_TRUE(reported);
}

TEST_F(CtxTest, CallServiceTakesIdInputsOutputsAndVariablesInThatOrder) {
    FreeService("s", "Trace(\"ev:\" + GetVar(\"a\")); AddDataset(\"rows\");"
                            " AppendData(\"rows\", \"input\");");
    // In the input pair the nested service's name stands left and the caller's right; in the
    // output pair the caller's stands left. So "orders" arrives as "input", and the nested "rows"
    // comes back as "result" with its 2 rows.
    FreeService("caller", "return CallService(\"s\", \"input=orders\", \"result=rows\", \"a=1\");");
    Xe_Dataset orders = Input({{u"1"}, {u"2"}});
    DbwWorker* w = Start();
    // -1 tells a missing result dataset from an empty one.
    int rows = -1;
    EXPECT_EQ(0, Job(w, u"caller", [&](DbwWorker* x) { x->AddDataset(u"orders", &orders); },
                     [&](DbwWorker* x) {
                         const Xe_Dataset* result = x->GetDataset(u"result");
                         rows = result ? result->GetRowCount() : -1;
                     }));
    EXPECT_EQ((std::vector<std::string>{"1"}), Events());
    EXPECT_EQ(2, rows);
}

TEST_F(CtxTest, AScriptCommitKeepsItsWorkWhenTheRestIsRolledBack) {
    // The insert into a missing table returns a negative value, traced as 1, and the script goes
    // on. It is SetResultCode(-1) at the end that makes the job roll back.
    FreeService("c", "ExecuteSQL(\"insert into t values(1)\"); Commit();"
                            " ExecuteSQL(\"insert into t values(2)\");"
                            " Trace(\"ev:\" + (ExecuteSQL(\"insert into missing values(3)\") < 0));"
                            " SetResultCode(-1);");
    DbwWorker* w = Start(true);
    Exec("CREATE TABLE t(id INTEGER);");
    Job(w, u"c");
    EXPECT_EQ((std::vector<std::string>{"1"}), Events());
    // Commit is followed by a second BeginTr, so row 1 is already stored when the rollback removes
    // row 2.
    EXPECT_EQ((std::vector<std::string>{"BeginTr", "Commit", "BeginTr", "Rollback"}),
              TransactionCalls());
    EXPECT_EQ("1", Query("select id from t"));
}

} // namespace
