// The local service: definition documents in text and binary form, members,
// datasets, the script with its include files, and nested service calls.
#include "XeClassLib/Xe_XmlDOM.h"
#include "dbworker_fixture.h"

namespace {

// The length is passed along, so the text needs no end mark and an empty string gives an empty
// document.
Xe_Buffer Bytes(const std::string& s) {
    Xe_Buffer b;
    b.Set((const BYTE*)s.data(), (LONG)s.size());
    return b;
}

// Some tests call Load on a service from Service() and look at what it left in the worker. Others
// store documents with Doc and let Job run them, with shared.run in the place of the service's own
// work.
class DbServiceTest : public DbwTest {
protected:
    void SetUp() override {
        DbwTest::SetUp();
        w = Worker();
        // A failed ASSERT in SetUp keeps the test body from running, so no test works with a
        // worker that was not initialised.
        ASSERT_EQ(0, w->InitObject(0, u""));
        w->SetServicePath(u"sales");
    }
    // A service of the worker, as Run makes it, outside any job.
    std::unique_ptr<DbwService> Service() {
        // Each call gives a new service but the same worker. Variables and datasets declared by an
        // earlier Load stay there after that service is gone.
        auto svc = std::make_unique<DbwService>(&shared);
        svc->InitObject(w, u"t", u"ScriptSvc");
        return svc;
    }
    DbwWorker* w = nullptr;
};

TEST_F(DbServiceTest, OnlyADocumentWithAClass2ElementIsTaken) {
    Xe_XmlDOM bin(0);
    // The binary case is made from text by the DOM itself. Its dataset "b" is looked up after the
    // loop, which proves that the content was read and not just accepted.
    ASSERT_TRUE(bin.LoadXML(Xe_WString(u"<Class2 template=\"Free\"><Dataset id=\"b\"/></Class2>")));
    Xe_Buffer binary;
    ASSERT_GT(bin.SaveBin(binary, 0), 0);
    // The element must be at the top level, so a Class2 inside Other does not count. Its name
    // matches in any case, and a declaration, a comment or another element may stand before it.
    struct Case {
        Xe_Buffer doc;
        int rc;
        const char* name;
    } cases[] = {
        {Bytes(""), -1, "empty"},
        {Bytes("<Other><Class2/></Other>"), -1, "another top-level element only"},
        {Bytes("<?xml version=\"1.0\"?><!-- c --><x/><CLASS2 template=\"Select\"/>"), 0, "capitals"},
        {Bytes("<class2/>"), 0, "lower case"},
        {Bytes("not xml at all"), -1, "text"},
        {binary, 0, "binary form"},
    };
    for (Case& c : cases) {
        auto svc = Service();
        EXPECT_EQ(c.rc, svc->Load(u"sales", u"orders", c.doc)) << c.name;
        // Group and id are set even when Load fails.
        EXPECT_EQ("sales", Msg(svc->GetSvcGroup()));
        EXPECT_EQ("orders", Msg(svc->GetSvcID()));
    }
    EXPECT_NE(nullptr, w->GetSafeDataset(u"b"));
    auto svc = Service();
    EXPECT_EQ(0, svc->Load(u"", u"x", Bytes("<CLASS2 template=\"Select\"/>")));
    EXPECT_EQ("Select", Msg(svc->GetTemplate()));
    // A built-in needs no document: SetBuiltin replaces the group and the template of the service
    // loaded before with "_system_".
    EXPECT_EQ(0, svc->SetBuiltin(u"dbm_svc_get_tablelist"));
    EXPECT_EQ("_system_", Msg(svc->GetTemplate()));
    EXPECT_EQ("_system_", Msg(svc->GetSvcGroup()));
    EXPECT_EQ("dbm_svc_get_tablelist", Msg(svc->GetSvcID()));
}

TEST_F(DbServiceTest, MembersBecomeJobVariablesOrSqlTexts) {
    // This is set before Load, as a caller's variable would be, and must win over the text
    // "document" of the member with the same id.
    w->SetVarStr(u"passed", u"caller");
    auto svc = Service();
    ASSERT_EQ(0, svc->Load(u"sales", u"orders", Bytes(R"(<Class2 template="Select">
  <Member_Var>
    <m id="Select_Sql" type="Sql">select * from orders where id = :id</m>
    <m id="plain">abc</m>
    <m id="n" type="INTEGER">7</m>
    <m id="i" type="int">-3</m>
    <m id="d" type="DECIMAL">2.5</m>
    <m id="c" type="CHAR">12</m>
    <m id="passed">document</m>
    <m id="out" type="URL" IO="OUTPUT">x</m>
    <m id="Select_Sql" type="sql">select 2</m>
  </Member_Var>
  <Unknown id="ignored"/>
</Class2>)")));
    // A member of type Sql, in any case, is kept by the service and does not become a job
    // variable.
    EXPECT_EQ(nullptr, w->GetVar(u"Select_Sql"));
    // Select_Sql appears twice in the document. The later text replaces the first, so the count
    // stays 1, and the lookup ignores case.
    EXPECT_EQ("select 2", Msg(svc->GetSqlMembers().Var(u"select_sql").ToString()));
    EXPECT_EQ(1, svc->GetSqlMembers().Count());
    // INTEGER and int both give an integer, and DECIMAL a decimal. CHAR, URL and a missing type
    // give a string, so the "12" of the CHAR member stays text.
    struct Want {
        const WCHAR* id;
        int type;
        const char* text;
    } wants[] = {
        {u"plain", XE_VAR_STRING, "abc"}, {u"n", XE_VAR_INTEGER, "7"},
        {u"i", XE_VAR_INTEGER, "-3"},     {u"d", XE_VAR_DECIMAL, "2.5"},
        {u"c", XE_VAR_STRING, "12"},      {u"passed", XE_VAR_STRING, "caller"},
        {u"out", XE_VAR_STRING, "x"},
    };
    for (const Want& want : wants) {
        const Xe_Variant* v = w->GetVar(want.id);
        ASSERT_NE(nullptr, v) << U8(want.id);
        EXPECT_EQ(want.type, v->vt) << U8(want.id);
        EXPECT_EQ(want.text, Msg(v->ToString())) << U8(want.id);
    }
    EXPECT_EQ(nullptr, w->GetVar(u"ignored"));
    // Only the member with IO="OUTPUT" is listed for return; the attribute is matched in capitals
    // here.
    ASSERT_EQ(1, w->GetOutVarList()->Count());
    EXPECT_EQ("out", Msg((*w->GetOutVarList())[0]));
}

TEST_F(DbServiceTest, DatasetsAreDeclaredUnlessTheCallerPassedThem) {
    Xe_Dataset passed;
    passed.AddColumn(u"x", XE_COL_STRING, 10, 1);
    for (int r = 0; r < 3; ++r) passed.AppendRow(0);
    w->AddDataset(u"orders", &passed);
    auto svc = Service();
    ASSERT_EQ(0, svc->Load(u"sales", u"orders", Bytes(R"(<Class2>
  <Dataset id="orders" IO="OUTPUT"><colInfo id="y" type="INT"/></Dataset>
  <Dataset id="made">
    <colInfo id="a" type="INTEGER" size="4"/>
    <colInfo id="b" type="Decimal"/>
    <colInfo id="c" type="CHAR" size="2"/>
    <colInfo id="u" type="URL"/>
    <colInfo id="s" type="CURRENCY" size="99999"/>
    <column id="k" type="INT">12</column>
    <column id="m" type="CURRENCY">12</column>
    <column id="r" type="DECIMAL">1.5</column>
    <column id="t">text</column>
  </Dataset>
</Class2>)")));
    const Xe_Dataset* orders = w->GetDataset(u"orders");
    ASSERT_NE(nullptr, orders);
    EXPECT_EQ(3, orders->GetRowCount());
    // The passed dataset keeps its 3 rows and does not get the declared column y. The declaration
    // still counts for its IO attribute, which puts "orders" on the output list.
    EXPECT_EQ(-1, orders->GetColIndex(u"y"));
    ASSERT_EQ(1, w->GetOutDSList()->Count());
    EXPECT_EQ("orders", Msg((*w->GetOutDSList())[0]));

    const Xe_Dataset* made = w->GetDataset(u"made");
    ASSERT_NE(nullptr, made);
    // Only the five colInfo elements count as normal columns. The four column elements are
    // constants with one value for the whole dataset.
    EXPECT_EQ(5, made->GetNormalCount());
    // A missing size is 0. CURRENCY is no column type of its own and becomes a string, and its
    // size of 99999 is not taken over but ends as 0.
    struct Col {
        const WCHAR* id;
        int type, size;
    } cols[] = {{u"a", XE_COL_INT, 4},  {u"b", XE_COL_DECIMAL, 0}, {u"c", XE_COL_CHAR, 2},
                {u"u", XE_COL_URL, 0}, {u"s", XE_COL_STRING, 0}};
    for (const Col& col : cols) {
        const int at = made->GetColIndex(col.id);
        ASSERT_GE(at, 0) << U8(col.id);
        EXPECT_EQ(col.type, made->GetColInfo(at)->m_nType) << U8(col.id);
        EXPECT_EQ(col.size, made->GetColInfo(at)->m_nSize) << U8(col.id);
    }
    const Xe_Variant* k = made->GetConstColumn(u"k");
    ASSERT_NE(nullptr, k);
    EXPECT_EQ(XE_VAR_INTEGER, k->vt);
    EXPECT_EQ(12, k->ToInteger());
    const Xe_Variant* m = made->GetConstColumn(u"m");
    ASSERT_NE(nullptr, m);
    // A constant of type CURRENCY keeps its text "12" as a string, while the INT one with the same
    // text becomes the number 12.
    EXPECT_EQ(XE_VAR_STRING, m->vt);
    EXPECT_EQ("12", Msg(m->ToString()));
    EXPECT_EQ(XE_VAR_DECIMAL, made->GetConstColumn(u"r")->vt);
    EXPECT_EQ("text", Msg(made->GetConstColumn(u"t")->ToString()));
}

TEST_F(DbServiceTest, IncludesAreFetchedOnceEachFromTheirGroup) {
    // The documents include themselves and each other: Util names itself and lib, lib names Util,
    // and a and b name one another. Without a list of names already fetched, loading would never
    // end.
    Doc("sales/Util", "#include \"util\"\n#include \"common::lib\"\nfunction fromUtil() { return 1; }");
    Doc("common/lib", "#include \"Util\"\nfunction fromLib() { return 2; }");
    Doc("sales/a", "#include \"b\"\nfunction fromA() { return 3; }");
    Doc("sales/b", "#include \"a\"\nfunction fromB() { return 4; }");
    auto svc = Service();
    ASSERT_EQ(0, svc->Load(u"sales", u"orders", Bytes(R"(<Class2><Source><![CDATA[
#include "Util"
#include "UTIL"
#include "a"
#include "missing"
function Run() { return fromUtil() + fromLib() + fromA() + fromB(); }
]]></Source></Class2>)")));
    // The three names of the service's own source come first, then those found in Util and in a.
    // "UTIL" and the later mentions of Util add no request, and "missing" is asked for once
    // without making Load fail.
    std::vector<std::pair<std::u16string, std::u16string>> want = {
        {u"sales", u"Util"}, {u"sales", u"a"}, {u"sales", u"missing"}, {u"common", u"lib"},
        {u"sales", u"b"}};
    EXPECT_EQ(want, shared.requests);
    Xe_Variant value;
    ASSERT_EQ(0, svc->GetScript().ExecFunc(u"Run", nullptr, value));
    // 1 + 2 + 3 + 4: each included function can be called from Run.
    EXPECT_EQ(10, value.ToInteger());
    // The script parser's include lists of any other script are not the service's.
    Xe_Script other;
    Xe_WStrList names;
    names.Add(u"x");
    EXPECT_EQ(-1, svc->LoadExternalScript(&other, names));
    // The five names are those requested above, "missing" among them; the refused "x" was not
    // added.
    EXPECT_EQ(5, svc->GetIncludeNames().Count());
}

TEST_F(DbServiceTest, SyntaxErrorsReachOnlyTheDebugTrace) {
    for (int trace : {0, 1}) {
        shared.traceMode = trace;
        shared.traces.clear();
        auto svc = Service();
        // Load returns 0 in both modes. The broken source shows only in the missing Run function
        // and, with tracing on, in a single trace line.
        EXPECT_EQ(0, svc->Load(u"sales", u"broken", Bytes("<Class2><Source>function Run( {"
                                                            "</Source></Class2>")));
        EXPECT_EQ(trace ? 1u : 0u, shared.traces.size());
        EXPECT_EQ(nullptr, svc->GetScript().GetFunc(u"Run"));
    }
}

TEST_F(DbServiceTest, ANestedCallRunsAnotherServiceOnTheSameConnection) {
    Doc("sales/parent.xml", "<Class2/>");
    Doc("sales/child.xml", "<Class2><Member_Var><v id=\"greeting\">doc</v></Member_Var></Class2>");
    int nestedSawRows = -1;
    std::string nestedGreeting;
    shared.run = [&](DbwService& svc) {
        DbwWorker* worker = static_cast<DbwWorker*>(svc.GetWorker());
        // The same function serves the outer and the nested run, and the depth tells them apart: 0
        // is the service that the job started.
        if (worker->GetNestingDepth() == 0) {
            Xe_Dataset in;
            in.AddColumn(u"a", XE_COL_INT, 4, 1);
            in.AppendRow(0);
            worker->AddDataset(u"mine", &in);
            // "given=mine" passes the caller's "mine" under the name "given", and "result=rows"
            // takes the nested "rows" back as "result". The quotes allow a blank in the value and
            // are not part of it. The passed greeting wins over the "doc" of the child document.
            return svc.CallService(u"child", u"given=mine", u"result=rows", u"greeting='hi there'");
        }
        const Xe_Dataset* given = worker->GetSafeDataset(u"given");
        nestedSawRows = given ? given->GetRowCount() : -1;
        nestedGreeting = Msg(worker->GetVar(u"greeting")->ToString());
        Xe_Dataset rows;
        rows.AddColumn(u"x", XE_COL_STRING, 8, 1);
        rows.AppendRow(0);
        rows.AppendRow(0);
        worker->AddDataset(u"rows", &rows);
        return 0;
    };
    shared.traceMode = 1;
    XeFakeReset();
    int resultRows = -1;
    EXPECT_EQ(0, Job(w, u"parent", nullptr, [&](DbwWorker* worker) {
        const Xe_Dataset* result = worker->GetDataset(u"result");
        resultRows = result ? result->GetRowCount() : -1;
    }));
    EXPECT_EQ(2, resultRows);
    EXPECT_EQ(1, nestedSawRows);
    EXPECT_EQ("hi there", nestedGreeting);
    // One pair for two services: the nested one works inside the transaction of its caller and
    // does not commit by itself.
    EXPECT_EQ((std::vector<std::string>{"BeginTr", "Commit"}), TransactionCalls());
    // Both lines belong to the child; the outer service writes none.
    ASSERT_EQ(2u, shared.traces.size());
    EXPECT_EQ(u"============================ START : child ============================",
              shared.traces[0]);
    EXPECT_EQ(u"============================= END : child ============================",
              shared.traces[1]);
}

TEST_F(DbServiceTest, ANestedFailureBecomesTheCallersResult) {
    Doc("sales/parent.xml", "<Class2/>");
    shared.run = [&](DbwService& svc) {
        if (svc.GetWorker()->GetNestingDepth() == 0)
            return svc.CallService(u"missing", u"", u"", u"");
        return 0;
    };
    // The job returns the -1 of the failed call, while the result holds the code and text of the
    // nested failure. The caller's transaction is rolled back.
    EXPECT_EQ(-1, Job(w, u"parent"));
    EXPECT_EQ(XE_DBW_ERR_REQUEST, w->GetResultCode());
    EXPECT_EQ("0x83b10011:failed to load Script in WORKER. Svc_ID[missing]", Msg(w->GetResultMsg()));
    EXPECT_EQ((std::vector<std::string>{"BeginTr", "Rollback"}), TransactionCalls());
}

TEST_F(DbServiceTest, AServiceThatCallsItselfStopsAtTheNestingLimit) {
    Doc("sales/self.xml", "<Class2/>");
    int deepest = 0;
    // Nothing here ends the recursion, so the test ends only because the worker refuses to nest
    // deeper.
    shared.run = [&](DbwService& svc) {
        deepest = std::max(deepest, svc.GetWorker()->GetNestingDepth());
        return svc.CallService(u"self", u"", u"", u"");
    };
    shared.logMode = 1;
    EXPECT_EQ(XE_DBW_ERR_INITJOB, Job(w, u"self"));
    EXPECT_EQ(XE_DBW_MAX_NESTING, deepest);
    // The depths 0 to XE_DBW_MAX_NESTING each run once, which is one more than the limit. The next
    // call is refused before it runs.
    EXPECT_EQ(XE_DBW_MAX_NESTING + 1, shared.runs);
    // The refusal comes back through all levels unchanged, so the outermost job has the same code
    // as its return value and as its result.
    EXPECT_EQ(XE_DBW_ERR_INITJOB, w->GetResultCode());
    EXPECT_EQ("0x83b10005:failed to proceed the operation of [self]SERVICE in INITJOB step.",
              Msg(w->GetResultMsg()));
    bool limitReported = false;
    for (const DbReport& r : shared.reports)
        if (r.codes == std::vector<int>{XE_DBW_ERR_INITJOB} && r.args[0] == u"self")
            limitReported = true;
    EXPECT_TRUE(limitReported);
}

} // namespace
