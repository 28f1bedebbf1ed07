// Record search and write-back through the recording driver: the statements
// byte for byte, the runs per row, rows touching nothing, and the checks of the
// names that become SQL.
#include "db_builder_fixture.h"

namespace {

// Checks how the rows of an input dataset become SQL: inserted, updated and deleted rows each lead
// to their own kind of statement, and untouched rows to none. A test fills the dataset, hands it
// over with Input, calls one record method and reads the driver's log, where the ExecuteSQL and
// ExecuteQuery entries hold the text with named placeholders and the Run entries hold it with
// question marks and ordered values. Answers have to be queued before the call that uses them, in
// the order of the runs.
class DbRecordTest : public DbBuilderTest {
protected:
    void SetUp() override {
        DbBuilderTest::SetUp();
        Connect();
    }
    // Columns ID (INT) and NAME (STRING) with rows stored as normal rows, tracking
    // on afterwards.
    static Xe_Dataset People(std::vector<std::vector<const WCHAR*>> rows) {
        return DbTable({{u"ID", XE_COL_INT}, {u"NAME", XE_COL_STRING}}, rows);
    }
    // The key lookup answers these key columns.
    static void Keys(std::vector<const WCHAR*> names) {
        XeFakeAnswer a;
        a.match = u"USER_IND_COLUMNS";
        Xe_Dataset keys(0, 0);
        keys.AddColumn(u"COLUMN_NAME", XE_COL_STRING, 64, 0);
        // One row per key column, added as normal rows, as a query result would hold them.
        for (const WCHAR* n : names) keys.SetColumn(keys.AppendRow(0), 0, Xe_WString(n));
        a.results.push_back(keys);
        XeFakeAnswerNext(a);
    }
};

TEST_F(DbRecordTest, SearchRecJoinsTheConditions) {
    Xe_Dataset conditions(0, 0);
    conditions.AddColumn(u"Expression", XE_COL_STRING, 64, 0);
    conditions.AddColumn(u"And", XE_COL_STRING, 64, 0);
    const WCHAR* rows[][2] = {{u"a = 1", u"AND"}, {u"b = 2", u"OR"}};
    for (auto& r : rows) {
        const int at = conditions.AppendRow(0);
        conditions.SetColumn(at, 0, Xe_WString(r[0]));
        conditions.SetColumn(at, 1, Xe_WString(r[1]));
    }
    Input(conditions);
    EXPECT_EQ(0, db->SearchRec(&provider, u"EMP", u"out"));
    const auto q = Calls("ExecuteQuery");
    ASSERT_EQ(1u, q.size());
    // The connector AND of the first row joins it to the second. The OR of the second row has
    // nothing after it and is left out.
    EXPECT_EQ("select * \n from EMP \n where \n a = 1 AND \n b = 2", U8(q[0].statement));
    EXPECT_EQ(u"out", q[0].output);
    EXPECT_EQ(u"", q[0].input);
    EXPECT_EQ(-1, q[0].row);
    EXPECT_EQ(0, q[0].chain);

    // The last row's connector is not read; an earlier empty one stops the search.
    InputRW()->SetColumn(1, 1, Xe_WString());
    XeFakeReset();
    EXPECT_EQ(0, db->SearchRec(&provider, u"EMP", u"out"));
    // Without a connector the two conditions cannot be joined, so the search is refused before any
    // SQL is sent.
    InputRW()->SetColumn(0, 1, Xe_WString());
    for (int mode : {1, 0}) {
        provider.logMode = mode;
        XeFakeReset();
        EXPECT_EQ(XE_DBERR_NO_VALUE, db->SearchRec(&provider, u"EMP", u"out"));
        EXPECT_EQ(XE_DBERR_NO_VALUE, db->GetErrorCode());
        EXPECT_TRUE(NothingRan());
    }
    // Without conditions the whole table.
    provider.DeleteDataset(u"input");
    XeFakeReset();
    EXPECT_EQ(0, db->SearchRec(&provider, u"EMP", u"out"));
    EXPECT_EQ("select * \n from EMP \n", U8(Calls("ExecuteQuery").at(0).statement));
}

TEST_F(DbRecordTest, InsertRecRunsOncePerInsertedRow) {
    Xe_Dataset ds = People({{u"1", u"a"}});
    // Row 0 is a normal row from People. The loop appends rows 1 and 2 as inserted ones, with the
    // ids 2 and 3.
    for (const WCHAR* name : {u"b", u"c"}) {
        const int r = ds.AppendRow(1);
        ds.SetColumn(r, 0, (LONG)(r + 1));
        ds.SetColumn(r, 1, Xe_WString(name));
    }
    ASSERT_EQ(2, ds.GetRowType(1));
    Input(ds);
    EXPECT_EQ(0, db->InsertRec(&provider, u"T"));
    const auto calls = Calls("ExecuteSQL");
    ASSERT_EQ(2u, calls.size());
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ("INSERT INTO T ( ID,NAME ) \n VALUES ( :ID,:NAME ) ", U8(calls[k].statement));
        EXPECT_EQ(u"input", calls[k].input);
        // The calls name rows 1 and 2 of the dataset; the normal row 0 is passed over.
        EXPECT_EQ((int)k + 1, calls[k].row);
        EXPECT_EQ(0, calls[k].flag);
    }
    // Ordered parameters of their own types.
    const auto runs = Calls("Run");
    ASSERT_EQ(2u, runs.size());
    EXPECT_EQ(u"INSERT INTO T ( ID,NAME ) \n VALUES ( ?,? ) ", runs[1].text);
    ASSERT_EQ(2u, runs[1].params.size());
    EXPECT_EQ(XE_VAR_INTEGER, runs[1].params[0].type);
    EXPECT_EQ(u"3", runs[1].params[0].text);
    EXPECT_EQ(u"c", runs[1].params[1].text);
}

TEST_F(DbRecordTest, UpdateAndDeleteTexts) {
    Xe_Dataset ds = People({{u"1", u"a"}, {u"2", u"b"}});
    ds.SetColumn(0, 1, Xe_WString(u"z"));
    // The row leaves the normal rows and becomes the first of the deleted ones. That is why the
    // delete below refers to row 0 with flag 1, although it was row 1 here.
    ds.DeleteRow(1);
    Input(ds);
    Xe_WStrList keys;
    keys.Add(u"ID");
    EXPECT_EQ(0, db->UpdateRec(&provider, u"T", keys));
    EXPECT_EQ(0, db->DeleteRec(&provider, u"T", Xe_WStrList()));
    const auto calls = Calls("ExecuteSQL");
    ASSERT_EQ(2u, calls.size());
    // SET lists every column, even the unchanged ID, while WHERE uses the original key through
    // :ID_old. A row whose key was edited can thus still be found by its old value.
    EXPECT_EQ("UPDATE T\n SET  \n ID = :ID,NAME = :NAME WHERE  ID = :ID_old \n",
              U8(calls[0].statement));
    EXPECT_EQ(0, calls[0].row);
    // An empty key list makes every column part of the condition.
    EXPECT_EQ("DELETE FROM T\n WHERE  ID = :ID \n and  NAME = :NAME \n", U8(calls[1].statement));
    EXPECT_EQ(0, calls[1].row);
    EXPECT_EQ(1, calls[1].flag);
    // The deleted row's values, and the updated row's original key.
    const auto runs = Calls("Run");
    ASSERT_EQ(2u, runs.size());
    // The parameters follow the placeholders in the text, ID, NAME and ID_old, so the old key has
    // index 2.
    EXPECT_EQ(u"1", runs[0].params.at(2).text);
    EXPECT_EQ(u"ID_old", runs[0].params.at(2).name);
    EXPECT_EQ(u"b", runs[1].params.at(1).text);
}

TEST_F(DbRecordTest, ModifyRecLooksUpTheKeysAndWritesTheChanges) {
    // Nothing changed: the key lookup alone.
    Input(People({{u"1", u"a"}}));
    EXPECT_EQ(0, db->ModifyRec(&provider, u"EMP"));
    const auto q = Calls("ExecuteQuery");
    ASSERT_EQ(1u, q.size());
    EXPECT_EQ(1, q[0].chain);
    EXPECT_EQ(u"idxds", q[0].output);
    EXPECT_TRUE(Calls("ExecuteSQL").empty());
    // The table name is a bound value, never text of the query.
    const auto runs = Calls("Run");
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ(std::u16string::npos, runs[0].text.find(u"EMP"));
    ASSERT_EQ(1u, runs[0].params.size());
    EXPECT_EQ(u"EMP", runs[0].params[0].text);
    EXPECT_EQ(nullptr, provider.GetDataset(u"idxds"));

    // A key column the database made itself is left out.
    XeFakeReset();
    Keys({u"ID", u"SYS_NC00005$"});
    // Tracking must be on before the value changes; otherwise the row would stay a normal one and
    // ModifyRec would have nothing to write.
    InputRW()->SetUpdate(1);
    InputRW()->SetColumn(0, 1, Xe_WString(u"b"));
    ASSERT_EQ(XE_ROW_UPDATE, InputRW()->GetRowType(0));
    EXPECT_EQ(0, db->ModifyRec(&provider, u"EMP"));
    ASSERT_EQ(1u, Calls("ExecuteSQL").size());
    // SYS_NC00005$ was among the key columns in the answer but has no part in the condition.
    EXPECT_EQ("UPDATE EMP\n SET  \n ID = :ID,NAME = :NAME WHERE  ID = :ID_old \n",
              U8(Calls("ExecuteSQL")[0].statement));
}

TEST_F(DbRecordTest, ARowThatTouchesNothingFailsTheStep) {
    Xe_Dataset ds = People({{u"1", u"a"}, {u"2", u"b"}});
    ds.SetColumn(0, 1, Xe_WString(u"x"));
    ds.SetColumn(1, 1, Xe_WString(u"y"));
    const int r = ds.AppendRow(1);
    ds.SetColumn(r, 0, (LONG)3);
    Input(ds);
    Keys({u"ID"});
    // The order is that of the runs, not of the rows: after the key lookup comes the insert,
    // although its row was appended last, then the two updates.
    XeFakeAnswer inserted; // the insert
    XeFakeAnswerNext(inserted);
    XeFakeAnswer first; // the first update
    XeFakeAnswerNext(first);
    XeFakeAnswer lost; // the row changed meanwhile
    // Zero affected rows stands for an update whose row is no longer there.
    lost.affected = 0;
    XeFakeAnswerNext(lost);
    for (int mode : {0, 1}) {
        provider.logMode = mode;
        // The first pass has used up the queued answers, so they are queued again. The reset also
        // empties the call log, so that the count of 3 below, one insert and two updates, covers a
        // single pass.
        if (mode) {
            XeFakeReset();
            Keys({u"ID"});
            XeFakeAnswerNext(inserted);
            XeFakeAnswerNext(first);
            XeFakeAnswerNext(lost);
        }
        EXPECT_EQ(XE_DBERR_UPDATE, db->ModifyRec(&provider, u"EMP"));
        EXPECT_EQ(XE_DBERR_UPDATE, db->GetErrorCode());
        // The insert and the first update ran and stay; nothing was deleted.
        EXPECT_EQ(3u, Calls("ExecuteSQL").size());
    }
    ASSERT_FALSE(provider.reports.empty());
    const std::vector<int>& codes = provider.reports.back().codes;
    EXPECT_EQ(XE_DBERR_UPDATE, codes.back());
    EXPECT_EQ(u"ModifyRec", provider.reports.back().args.back());
}

TEST_F(DbRecordTest, ADeleteThatTouchesNothingFails) {
    Xe_Dataset ds = People({{u"1", u"a"}});
    ds.DeleteRow(0);
    Input(ds);
    XeFakeAnswer none;
    none.affected = 0;
    XeFakeAnswerNext(none);
    // Called directly, DeleteRec reports this code, unlike the XE_DBERR_UPDATE that a lost update
    // gives through ModifyRec.
    EXPECT_EQ(XE_DBERR_EXECUTE, db->DeleteRec(&provider, u"T", Xe_WStrList()));
}

TEST_F(DbRecordTest, ConstantColumnsHaveNoDescription) {
    Xe_Dataset ds = People({});
    ds.AddConstColumn(u"K", Xe_Variant((LONG)1));
    ds.AppendRow(1);
    Input(ds);
    EXPECT_EQ(XE_DBERR_COLUMN_LIST, db->InsertRec(&provider, u"T"));
    // The dataset holds only an inserted row, so there is nothing to update, and the call still
    // fails: the columns are checked whether or not a row qualifies.
    EXPECT_EQ(XE_DBERR_COLUMN_LIST, db->UpdateRec(&provider, u"T", Xe_WStrList()));
    EXPECT_TRUE(NothingRan());
}

TEST_F(DbRecordTest, NamesThatAreNoNamesRunNothing) {
    Xe_Dataset ds = People({});
    ds.AppendRow(1);
    Input(ds);
    for (int mode : {1, 0}) {
        provider.logMode = mode;
        // Besides the empty name, these break the rules one by one: a second statement, a comment
        // mark, a blank, single quotes, four parts, an unclosed bracket, a doubled quote inside
        // quotes and a leading digit.
        for (const WCHAR* table : {u"", u"EMP; DROP TABLE X", u"EMP--", u"EMP X", u"'EMP'",
                                   u"a.b.c.d", u"[EMP", u"\"E\"\"MP\"", u"1EMP"}) {
            XeFakeReset();
            EXPECT_EQ(XE_DBERR_NO_VALUE, db->SearchRec(&provider, table, u"out")) << U8(table);
            EXPECT_EQ(XE_DBERR_NO_VALUE, db->InsertRec(&provider, table)) << U8(table);
            EXPECT_EQ(XE_DBERR_NO_VALUE, db->GetErrorCode());
            if (*table) {
                EXPECT_EQ(XE_DBERR_NO_VALUE, db->ModifyRec(&provider, table)) << U8(table);
            }
            EXPECT_TRUE(NothingRan()) << U8(table);
        }
    }
    // In system-log mode the refusal names what was refused.
    ASSERT_FALSE(provider.reports.empty());
    // Accepted are a schema prefix, blanks inside quotes or brackets, backquotes, letters outside
    // ASCII, the signs $ and #, and a leading underscore.
    for (const WCHAR* table : {u"scott.EMP", u"\"My Table\"", u"[My Table]", u"`t`",
                               u"\uC8FC\uBB38", u"SYS$X#1", u"_t"}) {
        XeFakeReset();
        EXPECT_EQ(0, db->InsertRec(&provider, table)) << U8(table);
        EXPECT_EQ(1u, Calls("ExecuteSQL").size());
    }
    // A column id becomes a placeholder: only what the scan reads as a name.
    Xe_Dataset odd(0, 0);
    // As a placeholder, :A B would be read as the name A followed by a stray B.
    odd.AddColumn(u"A B", XE_COL_STRING, 10, 0);
    odd.AppendRow(1);
    Input(odd);
    for (int mode : {1, 0}) {
        provider.logMode = mode;
        XeFakeReset();
        provider.reports.clear();
        EXPECT_EQ(XE_DBERR_NO_VALUE, db->InsertRec(&provider, u"T"));
        EXPECT_TRUE(NothingRan());
        if (mode) {
            ASSERT_EQ(1u, provider.reports.size());
            EXPECT_EQ(u"A B", provider.reports[0].args[0]);
        } else {
            EXPECT_TRUE(provider.reports.empty());
        }
    }
}

TEST_F(DbRecordTest, ConditionsFromTheClientRunAsGiven) {
    Xe_Dataset conditions(0, 0);
    conditions.AddColumn(u"Expression", XE_COL_STRING, 64, 0);
    // There is no And column at all. The connector of the last row is not read, so a single
    // condition can do without one.
    conditions.SetColumn(conditions.AppendRow(0), 0, Xe_WString(u"a = 1 -- note"));
    Input(conditions);
    EXPECT_EQ(0, db->SearchRec(&provider, u"EMP", u"out"));
    // Nothing follows the last condition, so its trailing comment cannot swallow any text that the
    // adapter adds.
    EXPECT_EQ("select * \n from EMP \n where \n a = 1 -- note",
              U8(Calls("ExecuteQuery").at(0).statement));
}

} // namespace
