// The contract's cases of the builders: record write-back, search and schema
// statements against the driver's real database, and names that must not run.
#include "db_contract.h"

// Fills ct_emp with known rows, gives the driver a dataset called "input" and lets one of its
// builder methods turn that into SQL, then looks at the real database to see what ran. The dataset
// has to be registered with the provider before the builder is called, because the builder's own
// arguments carry no more than names. Return codes are checked as well as the data, so that a
// refused or half-finished run shows in both.
TEST_P(DbContract, ModifyRecWritesTheChanges) {
    MakeEmp(3);
    Xe_Dataset* input = LoadInput(u"select id, name, amount from ct_emp order by id");
    ASSERT_NE(nullptr, input);
    input->SetColumn(0, u"name", Xe_WString(u"it's changed"));
    input->DeleteRow(1);
    // The new row gets an id and a name but no amount, so the write must also cope with a column
    // that has no value.
    const int r = input->AppendRow(1);
    input->SetColumn(r, u"id", (LONG)10);
    // Pasted into the statement unescaped, this value would end the literal and drop the table,
    // and the queries below would then fail.
    input->SetColumn(r, u"name", Xe_WString(u"'); drop table ct_emp; --"));
    EXPECT_EQ(0, db->ModifyRec(&provider, u"ct_emp"));
    EXPECT_EQ(0, db->Commit());
    EXPECT_EQ(u"it's changed", Scalar(u"select name from ct_emp where id = 1"));
    EXPECT_EQ(u"0", Scalar(u"select count(*) from ct_emp where id = 2"));
    EXPECT_EQ(u"'); drop table ct_emp; --", Scalar(u"select name from ct_emp where id = 10"));
    // Three rows, less id 2, plus id 10, gives three again.
    EXPECT_EQ(u"3", Scalar(u"select count(*) from ct_emp"));
}

TEST_P(DbContract, AnUpdateOfARowGoneMeanwhileFails) {
    MakeEmp(3);
    Xe_Dataset* input = LoadInput(u"select id, name, amount from ct_emp order by id");
    ASSERT_NE(nullptr, input);
    input->SetColumn(0, u"name", Xe_WString(u"first"));
    input->SetColumn(1, u"name", Xe_WString(u"second"));
    // The row leaves the table after it was read into the input, so the update for id 2 finds
    // nothing to change.
    Sql(u"delete from ct_emp where id = 2");
    EXPECT_EQ(XE_DBERR_UPDATE, db->ModifyRec(&provider, u"ct_emp"));
    EXPECT_EQ(XE_DBERR_UPDATE, db->GetErrorCode());
    // The row before it stays written.
    EXPECT_EQ(u"first", Scalar(u"select name from ct_emp where id = 1"));
}

TEST_P(DbContract, SearchRecSelectsByTheConditions) {
    MakeEmp(5);
    Xe_Dataset conditions(0, 0);
    conditions.AddColumn(u"Expression", XE_COL_STRING, 64, 0);
    conditions.AddColumn(u"And", XE_COL_STRING, 8, 0);
    // The second cell joins a condition to the next one. Of ids 1 to 5, "id > 1" leaves 2 to 5 and
    // the name test drops 3, so three rows remain; joined by OR, all five would match.
    const WCHAR* rows[][2] = {{u"id > 1", u"AND"}, {u"name <> 'n3'", u""}};
    for (auto& c : rows) {
        const int r = conditions.AppendRow(0);
        conditions.SetColumn(r, 0, Xe_WString(c[0]));
        conditions.SetColumn(r, 1, Xe_WString(c[1]));
    }
    provider.AddDataset(u"input", &conditions);
    EXPECT_EQ(0, db->SearchRec(&provider, u"ct_emp", u"found"));
    const Xe_Dataset* found = provider.GetDataset(u"found");
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(3, found->GetRowCount());
}

TEST_P(DbContract, SchemaStatementsRun) {
    MakeEmp(2);
    Xe_Dataset columns(0, 0);
    for (const WCHAR* c : {u"Type", u"Name", u"Length", u"Default", u"Notnull"})
        columns.AddColumn(c, XE_COL_STRING, 40, 0);
    // A null entry leaves its cell unset. The default carries its own SQL quotes.
    const WCHAR* rows[][5] = {{u"integer", u"id", nullptr, nullptr, u"YES"},
                              {u"varchar", u"label", u"20", u"'none'", nullptr}};
    for (auto& c : rows) {
        const int r = columns.AppendRow(0);
        for (int k = 0; k < 5; ++k)
            if (c[k]) columns.SetColumn(r, k, Xe_WString(c[k]));
    }
    provider.AddDataset(u"input", &columns);
    ASSERT_EQ(0, db->CreateTable(&provider, u"ct_made"));
    // The label is left out, so reading "none" back shows that the default reached the table.
    Sql(u"insert into ct_made (id) values (1)");
    EXPECT_EQ(u"none", Scalar(u"select label from ct_made"));

    Xe_Dataset index(0, 0);
    for (const WCHAR* c : {u"Name", u"TableName", u"Column"})
        index.AddColumn(c, XE_COL_STRING, 40, 0);
    const int r = index.AppendRow(0);
    index.SetColumn(r, 0, Xe_WString(u"ct_made_ix"));
    index.SetColumn(r, 1, Xe_WString(u"ct_made"));
    index.SetColumn(r, 2, Xe_WString(u"label"));
    // CreateIndex takes no names as arguments, so the index dataset takes the place of the columns
    // under "input".
    provider.AddDataset(u"input", &index);
    EXPECT_EQ(0, db->CreateIndex(&provider));
    EXPECT_EQ(0, db->Drop(&provider, u"ct_made", u"TABLE", Xe_WString()));
    EXPECT_EQ(0, db->Commit());
    // Null means the query failed; a table that still existed would give a count, even of 0.
    EXPECT_EQ(nullptr, Query(u"select count(*) from ct_made"));
}

TEST_P(DbContract, NamesThatAreNoNamesRunNothing) {
    MakeEmp(2);
    Xe_Dataset columns(0, 0);
    columns.AddColumn(u"Type", XE_COL_STRING, 40, 0);
    columns.AddColumn(u"Name", XE_COL_STRING, 40, 0);
    const int r = columns.AppendRow(0);
    columns.SetColumn(r, 0, Xe_WString(u"integer"));
    columns.SetColumn(r, 1, Xe_WString(u"id"));
    provider.AddDataset(u"input", &columns);
    EXPECT_EQ(XE_DBERR_NO_VALUE,
              db->CreateTable(&provider, u"ct_x (id integer); drop table ct_emp"));
    EXPECT_EQ(XE_DBERR_NO_VALUE,
              db->Drop(&provider, u"ct_emp; drop table ct_emp", u"TABLE", Xe_WString()));
    EXPECT_EQ(XE_DBERR_NO_VALUE, db->Drop(&provider, u"ct_emp", u"TABLE ct_emp;--", Xe_WString()));
    EXPECT_EQ(XE_DBERR_NO_VALUE, db->SearchRec(&provider, u"ct_emp where 1=1 --", u"out"));
    // A drop that slipped through would make this query fail instead of giving 2.
    EXPECT_EQ(u"2", Scalar(u"select count(*) from ct_emp"));
}
