// The cases of the contract: what the worker and the builders rely on of every
// driver, checked against the driver's real database.
#include "db_contract.h"

#include "XeClassLib/Xe_Variable.h"

namespace {

// Sends statements, cursors and datasets through the connected driver and compares what the
// database gives back. Inputs lie in the provider by name: a placeholder such as :id takes its
// value from a variable or from a column of the dataset named in the call. Results return the same
// way, as datasets or variables of the provider. The two helpers make them comparable, and the one
// here replaces every character outside ASCII with "?", so it suits messages and digits but not a
// check of the text itself.
std::string A(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? (char)c : '?';
    return out;
}

// A string without a buffer becomes u"", since std::u16string must not be built from a null
// pointer. The length comes from GetLength, so an embedded zero does not cut the text.
std::u16string Text(const Xe_Variant& v) {
    const Xe_WString s = v.ToString();
    return std::u16string((const WCHAR*)s ? (const WCHAR*)s : u"", (size_t)s.GetLength());
}

} // namespace

TEST_P(DbContract, AFreshServiceAndItsErrorState) {
    // A second provider keeps this unconnected service apart from the fixture's connected one.
    DbContractProvider other;
    const DbContractDriver& d = GetParam();
    if (d.configure) d.configure(other, folder);
    Xe_SvcWrapper* wrapper = nullptr;
    // Made, not yet connected: no error yet.
    Xe_AdapterDB* fresh = nullptr;
    {
        const std::string bin = DbContractBinDir();
        const Xe_WString module(d.module.c_str());
        ASSERT_EQ(0, other.CreateFrameService(Xe_WString(bin.c_str(), -1, 65001), module, module,
                                              u"AdaptDB", XE_ADAPTERDB_VERSION, u"db", wrapper, 0));
        fresh = dynamic_cast<Xe_AdapterDB*>(wrapper->GetService());
    }
    // The cast gives null when the module's service is of another type.
    ASSERT_NE(nullptr, fresh);
    // The code starts at -1 and becomes 0 only after ClearError, so "nothing run yet" and "no
    // error" are different states.
    EXPECT_EQ(-1, fresh->GetErrorCode());
    EXPECT_TRUE(fresh->GetErrorMsg().IsEmpty());
    EXPECT_EQ(0, fresh->GetAffectedRows());
    EXPECT_EQ(0, fresh->IsConnected());
    EXPECT_EQ(0, fresh->ClearError());
    EXPECT_EQ(0, fresh->GetErrorCode());
    EXPECT_EQ(1, db->IsConnected());
    EXPECT_EQ(0, db->DisConnect());
    EXPECT_EQ(0, db->IsConnected());
    db = nullptr;
}

TEST_P(DbContract, TextValuesArriveAsTheyAre) {
    MakeEmp(0);
    // These values hold what a scan for placeholders, quotes or comments could mistake for SQL,
    // and a character that takes two UTF-16 units. They must pass through as data.
    const std::u16string values[] = {
        u"it's",           u"'); drop table ct_emp; --", u"x?name?y", u":name", u"-- not a comment",
        u"/* nor this */", u"\u00e9\u4e2d\U0001F600",    u"a\\b\"c",  u"?"};
    int id = 0;
    for (const std::u16string& v : values) {
        Var(u"id", Xe_Variant((LONG)++id));
        Var(u"name", Xe_Variant(Xe_WString(v.c_str())));
        // An empty value still has to be set: a placeholder with no variable at all makes the
        // binding fail.
        Var(u"amount", Xe_Variant());
        Sql(u"insert into ct_emp (id, name, amount) values (:id, :name, :amount)");
    }
    ASSERT_EQ(0, db->Commit());
    // The ids start over, so the second pass meets the values under the numbers they were stored
    // with.
    id = 0;
    for (const std::u16string& v : values) {
        Var(u"id", Xe_Variant((LONG)++id));
        EXPECT_EQ(v, Scalar(u"select name from ct_emp where id = :id")) << A(v);
        // Found by its value too, bound as a parameter.
        Var(u"name", Xe_Variant(Xe_WString(v.c_str())));
        EXPECT_EQ(std::to_string(id),
                  A(Scalar(u"select id from ct_emp where name = :name and id = :id")));
    }
    // Nine values, nine rows: none was lost and the drop inside one of them did not run.
    EXPECT_EQ(u"9", Scalar(u"select count(*) from ct_emp"));
}

TEST_P(DbContract, NumbersAndNullsArriveAsTheyAre) {
    MakeEmp(0);
    Var(u"id", Xe_Variant((LONG)-5));
    Var(u"name", Xe_Variant());
    Var(u"amount", Xe_Variant(-1234.25));
    Sql(u"insert into ct_emp (id, name, amount) values (:id, :name, :amount)");
    ASSERT_EQ(0, db->Commit());
    // "0 - ?": a server that types its parameters takes the other side's type (a
    // lone "-?" leaves it unknown).
    const Xe_Dataset* out = Query(u"select id, name, amount from ct_emp where id = 0 -:neg");
    // With no variable neg the binding fails and Query gives null. The colon right after the minus
    // must still be read as the start of a placeholder.
    ASSERT_EQ(nullptr, out) << "no value for neg";
    Var(u"neg", Xe_Variant((LONG)5));
    out = Query(u"select id, name, amount from ct_emp where id = 0 -:neg");
    ASSERT_NE(nullptr, out);
    ASSERT_EQ(1, out->GetRowCount());
    EXPECT_EQ(-5, out->GetColumnNN(0, u"id").ToInteger());
    // A null reads as empty text here, so this check does not tell null from "".
    EXPECT_EQ(u"", Text(out->GetColumnNN(0, u"name")));
    // -1234.25 is exact in binary and fits two decimals, so nothing is lost on the way.
    EXPECT_DOUBLE_EQ(-1234.25, out->GetColumnNN(0, u"amount").ToDouble());
}

TEST_P(DbContract, ExecuteSqlRunsOncePerRowAndCountsTheRows) {
    MakeEmp(0);
    Xe_Dataset rows(0, 0);
    rows.AddColumn(u"id", XE_COL_INT, 4, 0);
    rows.AddColumn(u"name", XE_COL_STRING, 40, 0);
    for (int k = 1; k <= 3; ++k) {
        const int r = rows.AppendRow(0);
        rows.SetColumn(r, 0, (LONG)k);
        rows.SetColumn(r, 1, Xe_WString(u"r") + Xe_WString::FromInteger(k));
    }
    provider.AddDataset(u"rows", &rows);
    // Row -1 with a dataset name runs the statement once for each of its rows, and the affected
    // rows add up to 3.
    EXPECT_EQ(0, db->ExecuteSQL(&provider, u"insert into ct_emp (id, name) values (:id, :name)",
                                nullptr, u"rows", -1, 0));
    EXPECT_EQ(3, db->GetAffectedRows());
    // No value for low.
    EXPECT_NE(0, db->ExecuteSQL(&provider, u"update ct_emp set name = 'x' where id > :low", nullptr,
                                Xe_WString(), -1, 0));
    Var(u"low", Xe_Variant((LONG)1));
    EXPECT_EQ(0, db->ExecuteSQL(&provider, u"update ct_emp set name = 'x' where id > :low", nullptr,
                                Xe_WString(), -1, 0));
    // With low = 1 the ids 2 and 3 match.
    EXPECT_EQ(2, db->GetAffectedRows());
    // One row of the dataset alone.
    EXPECT_EQ(
        0, db->ExecuteSQL(&provider, u"delete from ct_emp where id = :id", nullptr, u"rows", 2, 0));
    // Row index 2 holds id 3, so that row alone goes and two remain.
    EXPECT_EQ(1, db->GetAffectedRows());
    EXPECT_EQ(0, db->Commit());
    EXPECT_EQ(u"2", Scalar(u"select count(*) from ct_emp"));
}

TEST_P(DbContract, OriginalsOfUpdatedRowsAndDeletedRows) {
    MakeEmp(3);
    ASSERT_NE(nullptr, Query(u"select id, name from ct_emp order by id"));
    // The case edits a copy, since "out" is the dataset that later queries fill.
    Xe_Dataset ds(*provider.GetDataset(u"out"));
    // Tracking goes on before the edits, so that the old name and the deleted row are kept for the
    // two statements below.
    ds.SetUpdate(1);
    ds.SetColumn(0, u"name", Xe_WString(u"changed"));
    ds.DeleteRow(2);
    provider.AddDataset(u"changes", &ds);
    // :name binds "changed" and :name_old the original "n1", so the row is found by the value it
    // still has in the table.
    EXPECT_EQ(0, db->ExecuteSQL(&provider, u"update ct_emp set name = :name where name = :name_old",
                                nullptr, u"changes", 0, 0));
    EXPECT_EQ(1, db->GetAffectedRows());
    // The last argument 1 takes the row from the deleted ones: index 0 there is id 3, not id 1.
    EXPECT_EQ(0, db->ExecuteSQL(&provider, u"delete from ct_emp where id = :id", nullptr,
                                u"changes", 0, 1));
    EXPECT_EQ(1, db->GetAffectedRows());
    EXPECT_EQ(0, db->Commit());
    EXPECT_EQ(u"changed", Scalar(u"select name from ct_emp where id = 1"));
    EXPECT_EQ(u"2", Scalar(u"select count(*) from ct_emp"));
}

TEST_P(DbContract, ASelectIntoSetsTheVariables) {
    MakeEmp(2);
    Var(u"id", Xe_Variant((LONG)2));
    EXPECT_EQ(0, db->ExecuteSQL(&provider,
                                u"select name, amount into :n, :a from ct_emp where id = :id",
                                nullptr, Xe_WString(), -1, 0));
    const Xe_Variant* n = provider.GetVar(u"n");
    ASSERT_NE(nullptr, n);
    EXPECT_EQ(u"n2", Text(*n));
    ASSERT_NE(nullptr, provider.GetVar(u"a"));
    // The amount of id 2 is 2 * 1.5 = 3.0.
    EXPECT_DOUBLE_EQ(3.0, provider.GetVar(u"a")->ToDouble());
    // No row is a failure.
    Var(u"id", Xe_Variant((LONG)9));
    EXPECT_NE(0, db->ExecuteSQL(&provider, u"select name into :n from ct_emp where id = :id",
                                nullptr, Xe_WString(), -1, 0));
}

TEST_P(DbContract, TheWorkersCursorRoad) {
    MakeEmp(25);
    Var(u"low", Xe_Variant((LONG)0));
    Xe_AdapterDBCursor* cursor = db->OpenCursor(
        &provider, u"emp", u"select id, name from ct_emp where id > :low order by id");
    ASSERT_NE(nullptr, cursor);
    ASSERT_EQ(0, cursor->Execute(&provider, nullptr, nullptr, -1, 0));
    // Asking for 0 rows with the last argument 1 lays out the columns and leaves no rows; the
    // fetches with 0 there add to the dataset.
    ASSERT_EQ(0, db->FetchCursor(&provider, u"emp", u"rows", 0, 1));
    const Xe_Dataset* rows = provider.GetDataset(u"rows");
    ASSERT_NE(nullptr, rows);
    EXPECT_EQ(0, rows->GetRowCount());
    EXPECT_EQ(2, rows->GetNormalCount());
    EXPECT_EQ(0, rows->GetUpdate());
    // One row per call: 25 calls return 0 and the next one XE_DB_NO_DATA.
    int rc, fetched = 0;
    while ((rc = db->FetchCursor(&provider, u"emp", u"rows", 1, 0)) == 0) ++fetched;
    EXPECT_EQ(XE_DB_NO_DATA, rc);
    EXPECT_EQ(25, fetched);
    EXPECT_EQ(25, rows->GetRowCount());
    EXPECT_EQ(u"n25", Text(rows->GetColumnNN(24, u"name")));
    // The same name again keeps its statement; run again with a new value.
    Xe_AdapterDBCursor* again = db->OpenCursor(&provider, u"EMP", u"select 1 from ct_emp");
    EXPECT_EQ(cursor, again);
    Var(u"low", Xe_Variant((LONG)20));
    ASSERT_EQ(0, db->ExecuteCursor(&provider, u"emp", nullptr, nullptr, -1, 0));
    // Starting the dataset afresh matters here: without it the 25 rows of the first run would
    // still be counted.
    ASSERT_EQ(0, db->FetchCursor(&provider, u"emp", u"rows", 0, 1));
    while (db->FetchCursor(&provider, u"emp", u"rows", 10, 0) == 0) {
    }
    // With low = 20 the ids 21 to 25 match.
    EXPECT_EQ(5, provider.GetDataset(u"rows")->GetRowCount());
    EXPECT_EQ(0, db->CloseCursor(&provider, u"emp"));
    // Once closed, the name is unknown to close, execute and fetch alike.
    EXPECT_EQ(XE_DBERR_BAD_CURSOR, db->CloseCursor(&provider, u"emp"));
    EXPECT_NE(0, db->ExecuteCursor(&provider, u"emp", nullptr, nullptr, -1, 0));
    EXPECT_NE(0, db->FetchCursor(&provider, u"emp", u"rows", 1, 0));
    // An empty name or an empty statement gives no cursor.
    EXPECT_EQ(nullptr, db->OpenCursor(&provider, u"", u"select 1"));
    EXPECT_EQ(nullptr, db->OpenCursor(&provider, u"c", u""));
}

TEST_P(DbContract, ExecuteQueryFillsItsOutput) {
    MakeEmp(25);
    const Xe_Dataset* out = Query(u"select id, name, amount from ct_emp order by id");
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(25, out->GetRowCount());
    EXPECT_EQ(0, out->GetUpdate());
    EXPECT_EQ(7, out->GetColumnNN(6, u"id").ToInteger());
    // Run again: the output holds the new answer only.
    out = Query(u"select id from ct_emp where id < 3");
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(2, out->GetRowCount());
    // The columns are replaced with the rows: three before, one now.
    EXPECT_EQ(1, out->GetNormalCount());
}

TEST_P(DbContract, AFailedBindingRunsNothing) {
    MakeEmp(1);
    EXPECT_NE(0, db->ExecuteSQL(&provider, u"delete from ct_emp where id = :nosuch", nullptr,
                                Xe_WString(), -1, 0));
    EXPECT_LT(db->GetErrorCode(), 0);
    // The failure also reaches the provider through OnSystemError, which adds to this count.
    EXPECT_GT(provider.reports, 0);
    EXPECT_EQ(u"1", Scalar(u"select count(*) from ct_emp"));
}
