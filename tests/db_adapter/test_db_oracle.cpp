// The Oracle adapter DbLinkOraU, loaded by name as the worker loads it, over the
// Oracle-shaped engine: logon, lost connections, array and piecewise fetch, the
// result layout, binding, the statement runs and the dictionary lists and plan.
#include <xeport/sqlora.h>

#include <cstdlib>
#include <filesystem>

#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Variable.h"
#include "db_test_util.h"

namespace {

namespace sq = xeport::sqlora;

// Runs the Oracle adapter against an engine whose data sits in a temporary folder made for each
// test, so every test begins logged on to a database without tables of its own. Sql and Query send
// statements whose placeholders are filled from the provider's variables or from a dataset row;
// results land in the provider's datasets, and the tests read those together with the error code,
// the reports and the engine's counters. The order in SetUp matters: the folder is set before the
// account is created, and the account before the logon. TearDown undoes this in reverse.
class OraAdapter : public testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/db-oracle-XXXXXX";
        // mkdtemp replaces the X's in place, so it needs a writable buffer, and the folder's name
        // is known only after the call.
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder = pattern;
        saved = sq::GetSettings();
        // Starting from a copy changes the folder alone and leaves the other settings as they
        // were.
        sq::Settings s = saved;
        s.folder = folder;
        sq::SetSettings(s);
        sq::OraError e;
        ASSERT_EQ(0, sq::CreateAccount("orcl", "scott", "tiger", e)) << e.message;
        db = Load(u"orcl");
        ASSERT_NE(nullptr, db);
        ASSERT_EQ(0, db->Connect(u"scott", u"tiger")) << std::hex << db->GetErrorCode();
        // SetUp has logged on once itself; from zero, a test can count its own logons and fetches
        // exactly.
        sq::ResetCounters();
    }
    void TearDown() override {
        // A failed assertion in SetUp still leads here, possibly with db null. The logoff comes
        // before FreeAll because db belongs to a service that the provider holds.
        if (db) db->DisConnect();
        provider.FreeAll();
        sq::SetSettings(saved);
        // With an error_code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // The adapter made as the worker makes it, its connection string set, not yet
    // logged on.
    Xe_AdapterDB* Load(const WCHAR* connection, const WCHAR* id = u"db") {
        // The string has to be in the provider's environment before InitConnection below. A
        // different id gives a second service beside the first one.
        provider.SetEnvStr(u"ConnectionString", connection);
        Xe_SvcWrapper* wrapper = nullptr;
        const std::u16string dir = U16(DbBinDir());
        if (provider.CreateFrameService(dir.c_str(), u"DbLinkOra", u"DbLinkOra", u"AdaptDB",
                                        XE_ADAPTERDB_VERSION, id, wrapper, 1) != 0 ||
            !wrapper)
            return nullptr;
        auto* service = dynamic_cast<Xe_AdapterDB*>(wrapper->GetService());
        if (service && service->InitConnection() != 0) return nullptr;
        return service;
    }
    // Returns the adapter's own code, which is 0 for success and 100 when a select INTO finds no
    // row. With the default empty input and row -1 no dataset row takes part, so placeholders are
    // filled from the provider's variables.
    int Sql(const std::u16string& text, Xe_VariableListChain* chain = nullptr,
            const WCHAR* input = u"", int row = -1) {
        return db->ExecuteSQL(&provider, Xe_WString(text.c_str()), chain, Xe_WString(input), row,
                              0);
    }
    // Every query writes to the dataset named out, so finish reading one result before asking for
    // the next. Null means that the query failed.
    const Xe_Dataset* Query(const std::u16string& text, const WCHAR* input = u"", int row = -1) {
        if (db->ExecuteQuery(&provider, Xe_WString(text.c_str()), nullptr, Xe_WString(input), row,
                             u"out", 0) != 0)
            return nullptr;
        return provider.GetDataset(u"out");
    }
    // emp (id, name, amount) with rows (k, "n<k>", k * 1.5) for k = 1..count.
    void MakeEmp(int count) {
        ASSERT_EQ(0, Sql(u"create table emp (id number(10) primary key, name varchar2(40), "
                         u"amount number(10,2), hired date)"));
        // The variables stay set afterwards: after MakeEmp(3), id is still 3 and name is n3. Tests
        // that use :id therefore set it again first.
        for (int k = 1; k <= count; ++k) {
            provider.SetVar(u"id", Xe_Variant((LONG)k));
            provider.SetVar(u"amount", Xe_Variant(k * 1.5));
            Xe_WString name;
            name.Format(u"n%d", k);
            provider.SetVar(u"name", Xe_Variant(name));
            ASSERT_EQ(0, Sql(u"insert into emp (id, name, amount, hired) "
                             u"values (:id, :name, :amount, '2024-03-01')"));
        }
    }
    // Looks through all reports gathered so far, so clear them before the step under test, or an
    // older failure could satisfy the check.
    bool Reported(int code) const {
        for (const DbReport& r : provider.reports)
            for (int c : r.codes)
                if (c == code) return true;
        return false;
    }
    // The column must exist, as the index found is used without a check. Names are in upper case,
    // the form in which Oracle keeps unquoted names.
    static std::u16string Cell(const Xe_Dataset* ds, int row, const WCHAR* column) {
        return Str(ds->GetColumnNN(row, ds->GetColIndex(column)).ToString());
    }

    std::string folder;
    sq::Settings saved;
    DbProvider provider;
    Xe_AdapterDB* db = nullptr;
};

TEST_F(OraAdapter, LogonTakesTheDatabaseAfterTheAtSign) {
    // The connection string names no database; the user name does.
    db->DisConnect();
    // SetUp's service was logged off above; db now points to the new one, which is the one
    // TearDown will log off.
    db = Load(u"nosuch", u"db2");
    ASSERT_NE(nullptr, db);
    EXPECT_EQ(0, db->Connect(u"scott@orcl", u"tiger"));
    EXPECT_EQ(1, db->IsConnected());
    // The counter was zeroed at the end of SetUp, so this single logon is the Connect just made;
    // Load does not log on.
    EXPECT_EQ(1u, sq::GetCounters().logons);

    // No user: refused before any logon.
    EXPECT_EQ(XE_DBERR_CONNECT, db->Connect(u"", u"tiger"));
    // The refused call also ends the session that was open before it, while the unchanged logon
    // count shows that the server was not asked.
    EXPECT_EQ(0, db->IsConnected());
    EXPECT_EQ(1u, sq::GetCounters().logons);

    // A wrong password: the OCI status, the Oracle number as the error code, and no
    // password in any message.
    provider.reports.clear();
    EXPECT_EQ(-1, db->Connect(u"scott@orcl", u"secret-word"));
    // ORA-01017, invalid user name or password, is kept as a negative number.
    EXPECT_EQ(-1017, db->GetErrorCode());
    EXPECT_EQ(0, db->IsConnected());
    for (const DbReport& r : provider.reports)
        for (const std::u16string& a : r.args) EXPECT_EQ(std::u16string::npos, a.find(u"secret"));
}

TEST_F(OraAdapter, ABrokenConnectionIsSeenByTheNextStatement) {
    MakeEmp(1);
    ASSERT_NE(nullptr, db->OpenCursor(&provider, u"c", u"update emp set name = 'x'"));
    // The cursor is opened while the session still works, so only its execution can meet the
    // break. The result 1 is the number of sessions cut, here the fixture's own.
    EXPECT_EQ(1, sq::BreakSessions("orcl"));
    EXPECT_EQ(XE_DBERR_OPEN_CURSOR, db->ExecuteCursor(&provider, u"c", nullptr, nullptr, -1, 0));
    // ORA-03113, end of file on the communication channel. After it the adapter counts itself as
    // disconnected.
    EXPECT_EQ(-3113, db->GetErrorCode());
    EXPECT_EQ(0, db->IsConnected());
}

TEST_F(OraAdapter, RowsComeInArraysAndLongValuesWhole) {
    MakeEmp(45);
    sq::ResetCounters();
    const Xe_Dataset* out = Query(u"select id, name from emp order by id");
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(45, out->GetRowCount());
    // Three calls for 45 rows are possible only with arrays of at least 15 rows; fetching row by
    // row would count 45 or more.
    EXPECT_EQ(3u, sq::GetCounters().fetches);
    EXPECT_EQ(u"n45", Cell(out, 44, u"NAME"));

    // A CLOB column: one row per call; a 200 KiB text and 100 KiB of bytes whole.
    ASSERT_EQ(0, Sql(u"create table docs (id number(10), body clob, data blob)"));
    std::u16string body;
    // The loop stops at 204800 characters. Every fiftieth, 4096 in all, is a letter outside ASCII,
    // which takes two bytes in UTF-8, so a mix-up of byte and character counts between pieces
    // would show.
    for (int k = 0; body.size() < 200 * 1024; ++k) body += k % 50 ? u'a' + k % 26 : u'\u00e9';
    std::string bytes(100 * 1024, '\0');
    // As 7 is odd, the pattern passes through all 256 byte values before it repeats. The zero
    // bytes among them would cut the value short if it were handled as a C string.
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = (char)(k * 7 % 256);
    Xe_Variant blob;
    blob.SetBinary(Xe_Buffer(reinterpret_cast<const BYTE*>(bytes.data()), (LONG)bytes.size()));
    provider.SetVar(u"body", Xe_Variant(Xe_WString(body.c_str())));
    provider.SetVar(u"data", blob);
    for (int k = 1; k <= 3; ++k) {
        provider.SetVar(u"id", Xe_Variant((LONG)k));
        ASSERT_EQ(0, Sql(u"insert into docs values (:id, :body, :data)"));
    }
    sq::ResetCounters();
    out = Query(u"select id, body, data from docs order by id");
    ASSERT_NE(nullptr, out);
    ASSERT_EQ(3, out->GetRowCount());
    // Three rows at one per call need three fetches, and a fourth may be needed to learn that
    // there are no more; both counts are accepted.
    EXPECT_LE(sq::GetCounters().fetches, 4u);
    EXPECT_GE(sq::GetCounters().fetches, 3u);
    EXPECT_EQ(body, Cell(out, 2, u"BODY"));
    const Xe_Variant& got = out->GetColumnNN(2, out->GetColIndex(u"DATA"));
    ASSERT_EQ(XE_VAR_BLOB, got.vt);
    const Xe_Buffer* b = got.GetConstBinary();
    ASSERT_NE(nullptr, b);
    // The lengths must agree before memcmp, which would otherwise read past the shorter buffer.
    ASSERT_EQ((LONG)bytes.size(), b->GetLength());
    EXPECT_EQ(0, std::memcmp(bytes.data(), (const BYTE*)*b, bytes.size()));
}

TEST_F(OraAdapter, TheResultLayout) {
    MakeEmp(2);
    const Xe_Dataset* out = Query(u"select amount, hired, id, id x, name x, id + 1 from emp "
                                  u"where id = 1");
    ASSERT_NE(nullptr, out);
    ASSERT_EQ(1, out->GetRowCount());
    // For the row with id 1 the amount is 1 * 1.5 = 1.5. The fourth column takes the alias X; the
    // fifth asks for it too and gets its position added, X_5. The sixth is an expression without
    // an alias, so it is called COMPU_6 and holds 1 + 1 = 2.
    struct Case {
        const WCHAR* name;
        short type;
        const WCHAR* text; // a text column's value
        double number;     // a decimal column's
    } cases[] = {
        {u"AMOUNT", XE_COL_DECIMAL, nullptr, 1.5}, {u"HIRED", XE_COL_STRING, u"01-MAR-24", 0},
        {u"ID", XE_COL_DECIMAL, nullptr, 1},       {u"X", XE_COL_DECIMAL, nullptr, 1},
        {u"X_5", XE_COL_STRING, u"n1", 0},         {u"COMPU_6", XE_COL_DECIMAL, nullptr, 2},
    };
    for (const Case& c : cases) {
        const int index = out->GetColIndex(c.name);
        // A missing column must stop the test here, before its negative index is used below.
        ASSERT_GE(index, 0) << U8(c.name);
        EXPECT_EQ(c.type, out->GetColInfo(index)->GetType()) << U8(c.name);
        if (c.text)
            EXPECT_EQ(std::u16string(c.text), Cell(out, 0, c.name)) << U8(c.name);
        else
            EXPECT_EQ(c.number, out->GetColumnNN(0, index).ToDouble()) << U8(c.name);
    }
    // NUMBER(10) holding 7 is the decimal 7.0.
    ASSERT_EQ(0, Sql(u"update emp set id = 7 where id = 2"));
    out = Query(u"select id from emp where id = 7");
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(7.0, out->GetColumnNN(0, 0).ToDouble());
    // Duplicates at position 2 and an expression at position 3.
    out = Query(u"select id x, name x, id * 2 from emp where id = 1");
    ASSERT_NE(nullptr, out);
    EXPECT_GE(out->GetColIndex(u"X_2"), 0);
    EXPECT_GE(out->GetColIndex(u"COMPU_3"), 0);
}

TEST_F(OraAdapter, BindingAndStatementRuns) {
    MakeEmp(3);
    // The dataset's column wins over the variable of the same name.
    Xe_Dataset input = DbTable({{u"ID", XE_COL_INT}}, {{u"2"}});
    provider.AddDataset(u"input", &input);
    provider.SetVar(u"id", Xe_Variant((LONG)1));
    // Row 0 of the dataset holds 2 and the variable holds 1, so n2 shows that the dataset was
    // used; n1 would mean the variable.
    const Xe_Dataset* out = Query(u"select name from emp where id = :id", u"input", 0);
    ASSERT_NE(nullptr, out);
    ASSERT_EQ(1, out->GetRowCount());
    EXPECT_EQ(u"n2", Cell(out, 0, u"NAME"));

    // A CURRENCY value cannot be bound.
    Xe_Variant money;
    money.SetCurrency(2.5);
    provider.SetVar(u"amt", money);
    provider.reports.clear();
    // The return value names only the outer step; the unsupported type appears in the report,
    // which is why the reports were cleared just before.
    EXPECT_EQ(XE_DBERR_OPEN_CURSOR, Sql(u"update emp set amount = :amt"));
    EXPECT_TRUE(Reported(XE_DBERR_BIND_TYPE));

    // INTO: the first row into the variable, the clause kept from the server.
    provider.SetVar(u"id", Xe_Variant((LONG)3));
    // The comment in front of INTO checks that the scan for the clause gets past it. No variable n
    // was set before, so the statement itself creates it.
    ASSERT_EQ(0, Sql(u"select name /* the name */ into :n from emp where id = :id"));
    const Xe_Variant* n = provider.GetVar(u"n");
    ASSERT_NE(nullptr, n);
    EXPECT_EQ(u"n3", Str(n->ToString()));
    // A select that finds nothing.
    provider.SetVar(u"id", Xe_Variant((LONG)99));
    // 100 is OCI's code for no data. It is neither 0 nor one of the negative Oracle errors, so
    // callers have to treat it as a case of its own.
    EXPECT_EQ(100, Sql(u"select name into :n from emp where id = :id"));
    EXPECT_EQ(100, db->GetErrorCode());

    // A name opened again keeps its first statement, inputs and all.
    Xe_AdapterDBCursor* c =
        db->OpenCursor(&provider, u"c1", u"select name from emp where id = :id");
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(c, db->OpenCursor(&provider, u"c1", u"select id from emp"));
    provider.SetVar(u"id", Xe_Variant((LONG)1));
    ASSERT_EQ(0, db->ExecuteCursor(&provider, u"c1", nullptr, nullptr, -1, 0));
    // Ten rows are asked for and one exists: the row is delivered and 100 says that the end was
    // reached. A caller that takes 100 for an empty result would lose rows.
    ASSERT_EQ(100, db->FetchCursor(&provider, u"c1", u"c1out", 10, 1));
    const Xe_Dataset* c1 = provider.GetDataset(u"c1out");
    ASSERT_NE(nullptr, c1);
    ASSERT_EQ(1, c1->GetRowCount());
    EXPECT_EQ(u"n1", Cell(c1, 0, u"NAME"));
    // Commit closes it.
    ASSERT_EQ(0, db->Commit());
    // The cursor is no longer known by its name, so closing it again is an error, not a silent
    // success.
    EXPECT_EQ(XE_DBERR_BAD_CURSOR, db->CloseCursor(&provider, u"c1"));

    // 256 placeholders: refused before anything runs.
    std::u16string many = u"update emp set name = 'gone' where id in (";
    // Builds :p0, :p1 and so on up to :p255. Each variable gets a value, so a missing one cannot
    // be the cause of the refusal.
    for (int k = 0; k < 256; ++k) {
        Xe_WString v;
        v.Format(u"p%d", k);
        provider.SetVar(v, Xe_Variant((LONG)1));
        many += (k ? u", :" : u":") + Str(v);
    }
    many += u")";
    EXPECT_EQ(XE_DBERR_OPEN_CURSOR, Sql(many));
    // All the values are 1, so had the update run, the row with id 1 would be counted here.
    out = Query(u"select count(*) from emp where name = 'gone'");
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(0.0, out->GetColumnNN(0, 0).ToDouble());

    // Only a select goes through ExecuteQuery.
    EXPECT_EQ(XE_DBERR_NOT_QUERY, db->ExecuteQuery(&provider, u"update emp set name = 'q'", nullptr,
                                                   u"", -1, u"out", 0));
    // The refused update has no condition; had it run, all three rows would be counted.
    out = Query(u"select count(*) from emp where name = 'q'");
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(0.0, out->GetColumnNN(0, 0).ToDouble());
}

TEST_F(OraAdapter, DictionaryListsDropAndPlan) {
    MakeEmp(2);
    ASSERT_EQ(0, db->GetColumnList(&provider, u"emp", u"cols"));
    const Xe_Dataset* cols = provider.GetDataset(u"cols");
    ASSERT_NE(nullptr, cols);
    // One row per column in the order of the table, found although the name was given in lower
    // case. LEN of a NUMBER is its precision and scale, as in 10,2.
    ASSERT_EQ(4, cols->GetRowCount());
    EXPECT_EQ(u"ID", Cell(cols, 0, u"NAME"));
    EXPECT_EQ(u"NUMBER", Cell(cols, 0, u"TYPE"));
    EXPECT_EQ(u"10,2", Cell(cols, 2, u"LEN"));
    EXPECT_EQ(u"VARCHAR2", Cell(cols, 1, u"TYPE"));

    // A unique index over two columns: its name with "(*)" on the first row only.
    ASSERT_EQ(0, Sql(u"create table pair (a number(10), b number(10), c varchar2(10))"));
    // Row order matters in the list read below: the second row leaves IDX_NAME empty, so it
    // belongs to the index named on the row above.
    ASSERT_EQ(0, Sql(u"create unique index idx_a on pair (a, b)"));
    ASSERT_EQ(0, db->GetIndexList(&provider, u"pair", u"idx"));
    const Xe_Dataset* idx = provider.GetDataset(u"idx");
    ASSERT_NE(nullptr, idx);
    ASSERT_EQ(2, idx->GetRowCount());
    EXPECT_EQ(u"IDX_A(*)", Cell(idx, 0, u"IDX_NAME"));
    EXPECT_EQ(u"A", Cell(idx, 0, u"COL_NAME"));
    EXPECT_EQ(u"", Cell(idx, 1, u"IDX_NAME"));
    EXPECT_EQ(u"B", Cell(idx, 1, u"COL_NAME"));
    // The key of it; a table without a unique index leaves the list as it was.
    Xe_WStrList keys;
    ASSERT_EQ(0, db->GetPriKeyColList(&provider, u"pair", keys));
    ASSERT_EQ(2, keys.Count());
    EXPECT_EQ(u"A", Str(*keys.GetItem(0)));
    ASSERT_EQ(0, Sql(u"create table loose (a number(10))"));
    ASSERT_EQ(0, db->GetPriKeyColList(&provider, u"loose", keys));
    // The call for loose returned 0 and these are still the two names of pair. Success does not
    // mean that a key was found, so use a fresh list for each table.
    EXPECT_EQ(2, keys.Count());
    // The key lookup works through a dataset of this name and removes it again when done.
    EXPECT_EQ(nullptr, provider.GetDataset(u"idxds"));
    // The schema of a table with its primary key.
    ASSERT_EQ(0, db->GetTableSchema(&provider, u"emp", u"schema"));
    const Xe_Dataset* schema = provider.GetDataset(u"schema");
    ASSERT_NE(nullptr, schema);
    ASSERT_EQ(4, schema->GetRowCount());
    // The table declares no NOT NULL; the YES follows from the primary key. UNIQUE nevertheless
    // stays NO for that column.
    EXPECT_EQ(u"YES", Cell(schema, 0, u"NOTNULL"));
    EXPECT_EQ(u"NO", Cell(schema, 1, u"NOTNULL"));
    EXPECT_EQ(u"YES", Cell(schema, 0, u"PRIMARY"));
    EXPECT_EQ(u"NO", Cell(schema, 1, u"PRIMARY"));
    EXPECT_EQ(u"NO", Cell(schema, 0, u"UNIQUE"));
    EXPECT_EQ(u"10,2", Cell(schema, 2, u"LENGTH"));
    EXPECT_EQ(u"40", Cell(schema, 1, u"LENGTH"));

    // The name as the index list gave it drops the index.
    ASSERT_EQ(0, db->Drop(&provider, u"IDX_A(*)", u"INDEX", u""));
    // The list is written under the same name again, so the two rows from before must not survive
    // in it.
    ASSERT_EQ(0, db->GetIndexList(&provider, u"pair", u"idx"));
    EXPECT_EQ(0, provider.GetDataset(u"idx")->GetRowCount());

    // Recycle-bin tables are not listed.
    ASSERT_EQ(0, Sql(u"create table \"BIN$x1\" (a number(10))"));
    ASSERT_EQ(0, db->GetTableList(&provider, u"tables")) << U8(Str(db->GetErrorMsg()));
    const Xe_Dataset* tables = provider.GetDataset(u"tables");
    ASSERT_NE(nullptr, tables);
    bool emp = false;
    for (int r = 0; r < tables->GetRowCount(); ++r) {
        const std::u16string name = Cell(tables, r, u"TABLE_NAME");
        // Searching backwards from position 0 can match only at the start, so 0 means that the
        // name has the prefix, and other names give npos.
        EXPECT_NE(0u, name.rfind(u"BIN$", 0)) << U8(name);
        // Without this flag the loop would also pass on an empty list.
        emp = emp || name == u"EMP";
    }
    EXPECT_TRUE(emp);

    // Plans: none for nothing; a select's steps, none left behind.
    EXPECT_EQ(-1, db->GetPlan(&provider, u"", u"plan"));
    ASSERT_EQ(0, db->GetPlan(&provider, u"select name from emp where id = 1", u"plan"));
    const Xe_Dataset* plan = provider.GetDataset(u"plan");
    ASSERT_NE(nullptr, plan);
    EXPECT_GE(plan->GetRowCount(), 1);
    EXPECT_GE(plan->GetColIndex(u"PLAN"), 0);
    EXPECT_GE(plan->GetColIndex(u"LEVEL"), 0);
    const Xe_Dataset* left = Query(u"select count(*) from plan_table");
    ASSERT_NE(nullptr, left);
    EXPECT_EQ(0.0, left->GetColumnNN(0, 0).ToDouble());

    // The layout of a select, described and never run; nothing for a change.
    ASSERT_EQ(0, db->MakeVariables(&provider, u"select id, name from emp", u"vars"));
    const Xe_Dataset* vars = provider.GetDataset(u"vars");
    ASSERT_NE(nullptr, vars);
    // One row per selected column: the NUMBER is described as Decimal, the VARCHAR2(40) as String
    // with length 40.
    ASSERT_EQ(2, vars->GetRowCount());
    EXPECT_EQ(u"ID", Cell(vars, 0, u"VAR_NAME"));
    EXPECT_EQ(u"Decimal", Cell(vars, 0, u"VAR_TYPE"));
    EXPECT_EQ(u"String", Cell(vars, 1, u"VAR_TYPE"));
    EXPECT_EQ(u"40", Cell(vars, 1, u"VAR_LEN"));
    // The call succeeds and still makes no dataset, so a caller has to test the dataset for null
    // and not rely on the code.
    EXPECT_EQ(0, db->MakeVariables(&provider, u"update emp set name = 'z'", u"upd"));
    EXPECT_EQ(nullptr, provider.GetDataset(u"upd"));
}

} // namespace
