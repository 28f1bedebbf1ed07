// The module contract and the error model, through the recording driver loaded
// by name as the worker loads an adapter.
#include "XeFrameLib/Xe_Module.h"
#include "db_test_util.h"

namespace {

// The driver's recorded calls and queued answers are reached through free functions, not through
// the fixture, so they outlive a test. Each test loads the driver with a provider of its own,
// drives it through the Xe_AdapterDB interface and compares the return codes with the provider's
// reports and datasets and the driver's recorded calls. The reset on both sides of a test keeps
// one test's answers and calls from reaching the next.
class DbModuleTest : public testing::Test {
protected:
    void SetUp() override { XeFakeReset(); }
    void TearDown() override { XeFakeReset(); }
};

TEST_F(DbModuleTest, ExportsAnswerTheAdapterKindOnly) {
    Xe_Module module;
    const std::u16string dir = U16(DbBinDir());
    ASSERT_EQ(0, module.LoadFrameModule(dir.c_str(), u"DbLinkFakeU", XE_ADAPTERDB_VERSION));
    // The loader refuses any other version.
    Xe_Module other;
    EXPECT_NE(0, other.LoadFrameModule(dir.c_str(), u"DbLinkFakeU", 1000));
    // The kind is matched without regard to case, since adaptdb is accepted here, but it must
    // match as a whole: AdaptDBx below gets nothing.
    void* service = module.CreateFrameObject(u"adaptdb", u"x");
    ASSERT_NE(nullptr, service);
    // A void pointer cannot be the source of a dynamic_cast, so it goes back to Xe_Service first
    // and the cast from there checks the real type.
    EXPECT_NE(nullptr, dynamic_cast<Xe_AdapterDB*>(static_cast<Xe_Service*>(service)));
    EXPECT_EQ(1, module.FreeFrameObject(u"x", service));
    EXPECT_EQ(nullptr, module.CreateFrameObject(u"PLATFORMCOMPONENT", u"x"));
    EXPECT_EQ(nullptr, module.CreateFrameObject(u"AdaptDBx", u"x"));
}

TEST_F(DbModuleTest, AFreshServiceHasNoErrorYet) {
    DbProvider provider;
    Xe_AdapterDB* db = LoadFakeDriver(provider);
    ASSERT_NE(nullptr, db);
    // Before any call has set a code it is -1; 0 is expected only after ClearError.
    EXPECT_EQ(-1, db->GetErrorCode());
    EXPECT_EQ("", U8(db->GetErrorMsg()));
    EXPECT_EQ(0, db->GetAffectedRows());
    EXPECT_EQ(0, db->IsOracle());
    EXPECT_EQ(0, db->GetPlan(&provider, u"select 1", u"plan"));
    EXPECT_EQ(0, db->ClearError());
    EXPECT_EQ(0, db->GetErrorCode());
    EXPECT_EQ(&provider, db->GetProvider());
}

TEST_F(DbModuleTest, FailuresSetTheCodeAlwaysAndReportOnlyInSystemLogMode) {
    for (int mode : {1, 0}) {
        DbProvider provider;
        provider.logMode = mode;
        Xe_AdapterDB* db = LoadFakeDriver(provider);
        ASSERT_NE(nullptr, db);
        db->InitConnection();
        db->Connect(u"scott", u"tiger");
        EXPECT_EQ(XE_DBERR_OPEN_CURSOR,
                  db->ExecuteCursor(&provider, u"nosuch", nullptr, nullptr, -1, 0));
        // One failure has two codes: the call returns that of the outer step, while GetErrorCode
        // keeps the cause, here that no cursor named nosuch was opened. The report lists both,
        // cause first.
        EXPECT_EQ(XE_DBERR_BAD_CURSOR, db->GetErrorCode());
        if (mode) {
            ASSERT_EQ(1u, provider.reports.size());
            EXPECT_EQ((std::vector<int>{XE_DBERR_BAD_CURSOR, XE_DBERR_OPEN_CURSOR}),
                      provider.reports[0].codes);
            EXPECT_EQ(u"nosuch", provider.reports[0].args[1]);
        } else {
            EXPECT_TRUE(provider.reports.empty());
        }
        // The password is never recorded.
        for (const XeFakeCall& c : XeFakeCalls())
            EXPECT_EQ(std::u16string::npos, c.statement.find(u"tiger"));
        // The provider is new in each pass but the recorded calls are not.
        XeFakeReset();
    }
}

TEST_F(DbModuleTest, ReopeningACursorNameKeepsItsFirstStatement) {
    DbProvider provider;
    Xe_AdapterDB* db = LoadFakeDriver(provider);
    ASSERT_NE(nullptr, db);
    db->InitConnection();
    db->Connect(u"", u"");
    Xe_AdapterDBCursor* first = db->OpenCursor(&provider, u"c1", u"select a from t");
    ASSERT_NE(nullptr, first);
    Xe_AdapterDBCursor* again = db->OpenCursor(&provider, u"C1", u"select b from u");
    // C1 finds the cursor opened as c1, so names ignore case. The same object comes back and the
    // second select is dropped.
    EXPECT_EQ(first, again);
    EXPECT_EQ("select a from t", U8(again->GetPreparedText()));
    EXPECT_EQ(0, db->ExecuteCursor(&provider, u"c1", nullptr, nullptr, -1, 0));
    EXPECT_EQ(std::vector<std::u16string>{u"select a from t"}, XeFakeRunTexts());
    EXPECT_EQ(0, db->CloseCursor(&provider, u"c1"));
    EXPECT_EQ(XE_DBERR_BAD_CURSOR, db->CloseCursor(&provider, u"c1"));
}

TEST_F(DbModuleTest, TheWorkersRoadThroughACursor) {
    DbProvider provider;
    Xe_AdapterDB* db = LoadFakeDriver(provider);
    ASSERT_NE(nullptr, db);
    db->InitConnection();
    db->Connect(u"", u"");
    XeFakeAnswer answer;
    answer.results.push_back(DbTable({{u"ID", XE_COL_INT}, {u"NAME", XE_COL_STRING}},
                                     {{u"1", u"a"}, {u"2", u"b"}, {u"3", nullptr}}));
    XeFakeAnswerNext(answer);
    Xe_AdapterDBCursor* cursor =
        db->OpenCursor(&provider, u"emp", u"select ID, NAME from EMP where ID > :low");
    ASSERT_NE(nullptr, cursor);
    // The variable is set after the cursor was opened and the run still binds it: values are read
    // at execution, not at opening.
    provider.SetVar(u"low", Xe_Variant((LONG)0));
    ASSERT_EQ(0, cursor->Execute(&provider, nullptr, nullptr, -1, 0));
    // Asking for 0 rows builds the dataset with its two columns and no rows; with an empty output
    // name it is called after the cursor.
    EXPECT_EQ(0, db->FetchCursor(&provider, u"emp", u"", 0, 1));
    const Xe_Dataset* out = provider.GetDataset(u"emp");
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(2, out->GetNormalCount());
    EXPECT_EQ(0, out->GetRowCount());
    // Three calls return 0 and add one row each to the same dataset; the fourth finds no row,
    // returns non-zero and ends the loop.
    int fetched = 0;
    while (db->FetchCursor(&provider, u"emp", u"", 1, 0) == 0) ++fetched;
    EXPECT_EQ(3, fetched);
    EXPECT_EQ(3, out->GetRowCount());
    EXPECT_EQ("b", U8(out->GetColumnNN(1, u"NAME").ToString()));
    EXPECT_EQ(0, db->CloseCursor(&provider, u"emp"));
    // The run bound low as an ordered parameter of its own type.
    const auto runs = XeFakeCallsOf("Run");
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ(u"select ID, NAME from EMP where ID > ?", runs[0].text);
    ASSERT_EQ(1u, runs[0].params.size());
    EXPECT_EQ(XE_VAR_INTEGER, runs[0].params[0].type);
    EXPECT_EQ(u"0", runs[0].params[0].text);
}

TEST_F(DbModuleTest, OutputNamesSplitAtBlanksWithQuotedNames) {
    Xe_WStrList names;
    // Leading and doubled blanks give no empty names, and the quotes are taken off.
    EXPECT_EQ(3, Xe_AdapterDB::SplitOutNames(u" d1  \"my set\" d3", names));
    EXPECT_EQ("d1", U8(*names.GetItemNN(0)));
    EXPECT_EQ("my set", U8(*names.GetItemNN(1)));
    EXPECT_EQ("d3", U8(*names.GetItemNN(2)));
    // Each statement text has its own anonymous cursor, named by its CRC-32.
    EXPECT_EQ("_CUR_0", U8(Xe_AdapterDB::AnonymousCursorName(Xe_WString())));
    // Two texts sharing a name would run the wrong SQL, because an open name keeps its first
    // statement.
    EXPECT_NE(U8(Xe_AdapterDB::AnonymousCursorName(u"a")),
              U8(Xe_AdapterDB::AnonymousCursorName(u"b")));
}

} // namespace
