// Schema statements through the recording driver: the texts byte for byte, the
// dialect forms, failures of the runs, and the checks of names and types.
#include <functional>

#include "XeAdapterDB/Xe_SqlCheck.h"
#include "db_builder_fixture.h"

namespace {

class DbSchemaTest : public DbBuilderTest {
protected:
    // The base has to set up first, since Connect works on the driver it loads. The tests then
    // start with an open connection.
    void SetUp() override {
        DbBuilderTest::SetUp();
        Connect();
    }
    // A table definition: one row per column with Type, Name, Length, Default,
    // Primary (texts; nullptr: empty).
    static Xe_Dataset Columns(const std::vector<std::vector<const WCHAR*>>& rows) {
        // Cells go in by position: the third text of a row is its Length. A nullptr or a row
        // shorter than seven cells leaves those columns unset, which is how the tests leave out a
        // length or a default. Column and Info serve the constraint rows.
        Xe_Dataset ds(0, 0);
        for (const WCHAR* c :
             {u"Type", u"Name", u"Length", u"Default", u"Primary", u"Column", u"Info"})
            ds.AddColumn(c, XE_COL_STRING, 64, 0);
        // Change tracking is off while the rows go in, so they stand as the starting state. Tests
        // that need AlterTable to see a change switch it on before they edit.
        ds.SetUpdate(0);
        for (const auto& r : rows) {
            const int at = ds.AppendRow(0);
            for (size_t k = 0; k < r.size(); ++k)
                if (r[k]) ds.SetColumn(at, (int)k, Xe_WString(r[k]));
        }
        return ds;
    }
};

TEST_F(DbSchemaTest, CreateIndexAndSequence) {
    Input(Row({{u"Name", u"IX1"},
               {u"TableName", u"EMP"},
               {u"Column", u"ENAME"},
               {u"Logging", u"no"},
               {u"Sort", u"REVERSE"}}));
    EXPECT_EQ(0, db->CreateIndex(&provider));
    // Only recognized option values reach the text: Cache NO becomes NOCACHE, while Cycle "maybe"
    // matches nothing and leaves no trace in the statement, nor does it fail the call.
    Input(Row({{u"Name", u"S1"}, {u"Increment", u"2"}, {u"Cache", u"NO"}, {u"Cycle", u"maybe"}}));
    EXPECT_EQ(0, db->CreateSequence(&provider));
    EXPECT_EQ((std::vector<std::string>{
                  "CREATE INDEX IX1\n ON EMP\n ( \nENAME\n ) \n NOLOGGING \n REVERSE \n",
                  "CREATE SEQUENCE \nS1\n INCREMENT BY 2\n NOCACHE \n"}),
              Statements());
    // Both run over the definition dataset.
    for (const XeFakeCall& c : Calls("ExecuteSQL")) {
        // The dataset name and row -1 are checked because CreateTable, further down, runs with an
        // empty input name instead; the two kinds of statement reach the driver differently.
        EXPECT_EQ(u"input", c.input);
        EXPECT_EQ(-1, c.row);
    }
    // Every option of an index, a tablespace named as a schema's.
    XeFakeReset();
    // The values are matched without regard to case: "yes" gives ONLINE and "nosort" gives NOSORT.
    // Tablespace and Compress carry their value into the text, the YES options only their keyword.
    Input(Row({{u"Name", u"IX2"},
               {u"TableName", u"scott.EMP"},
               {u"Column", u"A, B"},
               {u"Logging", u"YES"},
               {u"OnLine", u"yes"},
               {u"Compute", u"YES"},
               {u"Statistics", u"YES"},
               {u"Tablespace", u"USERS"},
               {u"Compress", u"2"},
               {u"Sort", u"nosort"},
               {u"Parallel", u"YES"}}));
    EXPECT_EQ(0, db->CreateIndex(&provider));
    EXPECT_EQ("CREATE INDEX IX2\n ON scott.EMP\n ( \nA, B\n ) \n LOGGING \n ONLINE \n COMPUTE \n"
              " STATISTICS \n TABLESPACE USERS\n COMPRESS 2\n NOSORT \n PARALLEL ",
              Statements().at(0));
}

TEST_F(DbSchemaTest, CreateView) {
    // No group column is given, so the Having text is left out without an error. Column, From and
    // Where go into the statement as they are.
    Input(Row({{u"Replace", u"YES"},
               {u"Name", u"V1"},
               {u"Column", u"a, b"},
               {u"From", u"t"},
               {u"Where", u"a > 1"},
               {u"Having", u"count(*) > 1"},
               {u"ReadOnly", u"YES"}}));
    EXPECT_EQ(0, db->CreateView(&provider));
    // HAVING only with a GROUP BY.
    EXPECT_EQ("CREATE  OR REPLACE  VIEW V1\n AS  SELECT a, b\n FROM t\n WHERE a > 1\n"
              " WITH READ ONLY ",
              Statements().at(0));
}

TEST_F(DbSchemaTest, CreateTableTexts) {
    Input(Columns(
        {{u"NUMBER", u"ID", u"10", nullptr, u"YES"}, {u"VARCHAR2", u"NAME", u"20", u"abc"}}));
    EXPECT_EQ(0, db->CreateTable(&provider, u"T1"));
    // The default's form follows the column type. O'Neil on a VARCHAR2 is quoted with its quote
    // doubled, 'x' on a CHAR is already quoted and stays, and 1.5 on a NUMBER(10,2) is written
    // bare. The last three rows are constraints, not columns: Name is the constraint's name,
    // Column holds its key columns, and Info holds the referenced table or the check condition.
    Input(Columns({{u"VARCHAR2", u"A", u"20", u"O'Neil"},
                   {u"CHAR", u"B", nullptr, u"'x'"},
                   {u"NUMBER(10,2)", u"C", nullptr, u"1.5"},
                   {u"PRIMARY KEY", u"PK_T2", nullptr, nullptr, nullptr, u"A"},
                   {u"FOREIGN KEY", u"FK_T2", nullptr, nullptr, nullptr, u"B", u"T1(NAME)"},
                   {u"CHECK", u"CK_T2", nullptr, nullptr, nullptr, nullptr, u"C > 0"}}));
    // These table options come from variables of the provider, not from the dataset. They are set
    // after T1 was created, so T1's text ends at the closing parenthesis and T2's goes on with
    // NOCACHE and MONITORING.
    provider.SetVar(u"CACHE", Xe_Variant(Xe_WString(u"no")));
    provider.SetVar(u"MONITORING", Xe_Variant(Xe_WString(u"YES")));
    EXPECT_EQ(0, db->CreateTable(&provider, u"T2"));
    const auto s = Statements();
    // An assert, because s[1] below would read past the end if one of the two calls had sent
    // nothing.
    ASSERT_EQ(2u, s.size());
    EXPECT_EQ(
        "CREATE TABLE T1\n ( \nID NUMBER(10)  PRIMARY KEY ,\nNAME VARCHAR2(20)  DEFAULT 'abc' "
        "\n ) \n",
        s[0]);
    EXPECT_EQ(
        "CREATE TABLE T2\n ( \nA VARCHAR2(20)  DEFAULT 'O''Neil',\nB CHAR  DEFAULT 'x',\n"
        "C NUMBER(10,2)  DEFAULT 1.5,\n CONSTRAINT PK_T2 PRIMARY KEY(A) ,\n"
        " CONSTRAINT FK_T2 FOREIGN KEY(B) REFERENCES T1(NAME),\n CONSTRAINT CK_T2 CHECK(C > 0)  "
        "\n ) \n NOCACHE \n MONITORING \n",
        s[1]);
    // Run once, without the input dataset.
    EXPECT_EQ(u"", Calls("ExecuteSQL")[0].input);
}

TEST_F(DbSchemaTest, DropAndItsName) {
    // The argument part "(*)" is cut from the name before the statement is built, so PROC1(*)
    // drops PROC1. A type of two words such as PACKAGE BODY is accepted and written with its
    // blank.
    EXPECT_EQ(0, db->Drop(&provider, u"PROC1(*)", u"PROCEDURE", u""));
    EXPECT_EQ(0, db->Drop(&provider, u"BODY1", u"PACKAGE BODY", u""));
    EXPECT_EQ((std::vector<std::string>{"DROP PROCEDURE PROC1", "DROP PACKAGE BODY BODY1"}),
              Statements());
}

TEST_F(DbSchemaTest, AlterTableRenamesAndChanges) {
    Xe_Dataset ds(0, 0);
    for (const WCHAR* c : {u"TYPE", u"NAME", u"DEFAULT", u"Length", u"Primary", u"Notnull"})
        ds.AddColumn(c, XE_COL_STRING, 64, 0);
    ds.SetUpdate(0);
    auto add = [&](std::vector<const WCHAR*> cells) {
        const int r = ds.AppendRow(0);
        for (size_t k = 0; k < cells.size(); ++k)
            if (cells[k]) ds.SetColumn(r, (int)k, Xe_WString(cells[k]));
        return r;
    };
    // The TBLNAME row describes the table itself: NAME is its present name and DEFAULT its former
    // one. T and t count as the same name.
    add({u"TBLNAME", u"T", u"t"}); // DEFAULT equal but for case: no rename
    const int c1 = add({u"SQL_VARCHAR", u"C0", u"x", u"30", u"YES", u"YES"});
    ds.SetUpdate(1);
    // The row was stored as C0 before tracking went on, so this edit leaves both names known: the
    // old one for RENAME COLUMN, the new one for what follows. The rename has to run first,
    // because the second statement already addresses the column as C1.
    ds.SetColumn(c1, 1, Xe_WString(u"C1"));
    Input(ds);
    EXPECT_EQ(0, db->AlterTable(&provider));
    EXPECT_EQ((std::vector<std::string>{
                  "ALTER TABLE T RENAME COLUMN C0 TO C1",
                  "ALTER TABLE T ALTER COLUMN C1 VARCHAR(30)  DEFAULT x PRIMARY KEY  NOT NULL "}),
              Statements());

    // The table renamed: every statement addresses it by its new name.
    XeFakeReset();
    // Column 2 of the first row is DEFAULT, the former table name. It now differs from T by more
    // than case, so a table rename is sent, and sent first, since the column statements after it
    // use the new name.
    InputRW()->SetColumn(0, 2, Xe_WString(u"OLD_T"));
    EXPECT_EQ(0, db->AlterTable(&provider));
    EXPECT_EQ("ALTER TABLE OLD_T RENAME TO T", Statements().at(0));
}

TEST_F(DbSchemaTest, AlterTableOracleForms) {
    // The fixture's own driver is let go before a second one is loaded. The framework calls
    // TearDown again after the test, so it must stand being run twice.
    DbBuilderTest::TearDown();
    DbProvider oracle;
    Xe_AdapterDB* odb = LoadFakeDriver(oracle);
    ASSERT_NE(nullptr, odb);
    // The provider name in the connection string selects the Oracle dialect. It has to be set
    // before InitConnection; IsOracle is checked right after that call, before connecting.
    oracle.SetEnvStr(u"ConnectionString", u"Provider=OraOLEDB.Oracle");
    ASSERT_EQ(0, odb->InitConnection());
    ASSERT_EQ(1, odb->IsOracle());
    ASSERT_EQ(0, odb->Connect(u"", u""));
    Xe_Dataset ds(0, 0);
    for (const WCHAR* c : {u"TYPE", u"NAME", u"DEFAULT", u"Length"})
        ds.AddColumn(c, XE_COL_STRING, 64, 0);
    ds.SetUpdate(0);
    int r = ds.AppendRow(0);
    ds.SetColumn(r, 0, Xe_WString(u"TBLNAME"));
    ds.SetColumn(r, 1, Xe_WString(u"T"));
    ds.SetColumn(r, 2, Xe_WString(u"T0"));
    r = ds.AppendRow(0);
    ds.SetColumn(r, 0, Xe_WString(u"NUMBER"));
    ds.SetColumn(r, 1, Xe_WString(u"N"));
    // From here edits count as changes. Setting the length to 5 marks row N as changed, which
    // gives MODIFY N NUMBER(5), where the other dialect writes ALTER COLUMN. The table rename
    // differs too: RENAME T0 TO T.
    ds.SetUpdate(1);
    ds.SetColumn(r, 3, Xe_WString(u"5"));
    oracle.AddDataset(u"input", &ds);
    XeFakeReset();
    EXPECT_EQ(0, odb->AlterTable(&oracle));
    std::vector<std::string> s;
    for (const XeFakeCall& c : XeFakeCallsOf("ExecuteSQL")) s.push_back(U8(c.statement));
    EXPECT_EQ((std::vector<std::string>{"RENAME T0 TO T", "ALTER TABLE T MODIFY N NUMBER(5) "}), s);
}

TEST_F(DbSchemaTest, AlterTableFailuresStopIt) {
    // No TBLNAME row.
    Input(Row({{u"TYPE", u"NUMBER"}, {u"NAME", u"N"}}));
    // The outcome must not depend on the log mode: with reporting on or off the call fails before
    // anything reaches the driver.
    for (int mode : {1, 0}) {
        provider.logMode = mode;
        EXPECT_EQ(XE_DBERR_NO_VALUE, db->AlterTable(&provider));
        EXPECT_TRUE(NothingRan());
    }
    // An added column of a type not listed runs the bare statement, which the
    // database refuses; a dropped one of a listed type (any case) drops the column,
    // one of no listed type runs bare too.
    auto table = [&](const WCHAR* added, const WCHAR* dropped) {
        Xe_Dataset ds(0, 0);
        for (const WCHAR* c : {u"TYPE", u"NAME"}) ds.AddColumn(c, XE_COL_STRING, 64, 0);
        ds.SetUpdate(0);
        int r = ds.AppendRow(0);
        ds.SetColumn(r, 0, Xe_WString(u"TBLNAME"));
        ds.SetColumn(r, 1, Xe_WString(u"T"));
        r = ds.AppendRow(0);
        ds.SetColumn(r, 0, Xe_WString(dropped));
        ds.SetColumn(r, 1, Xe_WString(u"GONE"));
        // GONE was stored before tracking, so deleting it now is a change that AlterTable turns
        // into a DROP. NEW is appended after it and counts as added.
        ds.SetUpdate(1);
        ds.DeleteRow(r);
        r = ds.AppendRow(1);
        ds.SetColumn(r, 0, Xe_WString(added));
        ds.SetColumn(r, 1, Xe_WString(u"NEW"));
        Input(ds);
        // Clears the record last, so that Statements() holds just what the next AlterTable sends.
        // Answers for the driver are queued after table() has run.
        XeFakeReset();
    };
    XeFakeAnswer refused;
    refused.code = -7;
    refused.message = u"syntax error";
    table(u"INTEGER", u"INTEGER");
    XeFakeAnswerNext(refused);
    // The driver's own code -7 does not come through; the caller sees XE_DBERR_EXECUTE. Additions
    // go before drops, and the first failure ends the change, so no DROP for GONE is recorded.
    EXPECT_EQ(XE_DBERR_EXECUTE, db->AlterTable(&provider));
    EXPECT_EQ(XE_DBERR_EXECUTE, db->GetErrorCode());
    EXPECT_EQ((std::vector<std::string>{"ALTER TABLE T\n\tADD "}), Statements());
    table(u"NUMBER", u"INTEGER");
    // A sub-operation refusing its row (NUMBER needs a length) fails the change.
    EXPECT_EQ(XE_DBERR_EXECUTE, db->AlterTable(&provider));
    EXPECT_TRUE(NothingRan());
    table(u"DATE", u"INTEGER");
    EXPECT_EQ(0, db->AlterTable(&provider));
    EXPECT_EQ((std::vector<std::string>{"ALTER TABLE T\n\tADD NEW DATE ",
                                        "ALTER TABLE T DROP  COLUMN GONE"}),
              Statements());
    table(u"DATE", u"SERIAL");
    // Answers are used in the order they are queued: this default one lets the ADD pass, the next
    // refuses the DROP. The ADD has then already gone to the driver, so a failed AlterTable may
    // leave part of its work done.
    XeFakeAnswerNext(XeFakeAnswer{});
    XeFakeAnswerNext(refused);
    EXPECT_EQ(XE_DBERR_EXECUTE, db->AlterTable(&provider));
    EXPECT_EQ((std::vector<std::string>{"ALTER TABLE T\n\tADD NEW DATE ", "ALTER TABLE T DROP "}),
              Statements());
}

TEST_F(DbSchemaTest, ChecksRefuseWhatWouldBecomeSql) {
    // Each case carries its own call, since the refused text may sit in an argument or in the
    // input dataset. The lambdas capture the test by reference and run within it.
    struct Refused {
        const char* what;
        std::function<int()> run;
    };
    const std::vector<Refused> cases = {
        {"a table name with a statement after it",
         [&] {
             Input(Columns({{u"NUMBER", u"ID"}}));
             return db->CreateTable(&provider, u"T; DROP TABLE X");
         }},
        {"a type closing the column list",
         [&] {
             Input(Columns({{u"NUMBER) ; DROP TABLE X", u"ID"}}));
             return db->CreateTable(&provider, u"T");
         }},
        {"a length with a quote",
         [&] {
             Input(Columns({{u"NUMBER", u"ID", u"10'"}}));
             return db->CreateTable(&provider, u"T");
         }},
        {"a column name with a comment",
         [&] {
             Input(Columns({{u"NUMBER", u"ID--"}}));
             return db->CreateTable(&provider, u"T");
         }},
        {"a drop type with a separator", [&] { return db->Drop(&provider, u"T", u"TABLE;", u""); }},
        {"a drop name with a blank", [&] { return db->Drop(&provider, u"T X", u"TABLE", u""); }},
        {"an index on a table with a quote",
         [&] {
             Input(Row({{u"Name", u"IX"}, {u"TableName", u"E'MP"}, {u"Column", u"A"}}));
             return db->CreateIndex(&provider);
         }},
        {"a tablespace with a blank",
         [&] {
             Input(Row({{u"Name", u"IX"},
                        {u"TableName", u"EMP"},
                        {u"Column", u"A"},
                        {u"Tablespace", u"USERS X"}}));
             return db->CreateIndex(&provider);
         }},
        {"a sequence name with a blank",
         [&] {
             Input(Row({{u"Name", u"S 1"}}));
             return db->CreateSequence(&provider);
         }},
        {"a view name with a parenthesis",
         [&] {
             Input(Row({{u"Name", u"V(a)"}, {u"Column", u"a"}, {u"From", u"t"}}));
             return db->CreateView(&provider);
         }},
        {"a missing name", [&] { return db->Drop(&provider, u"", u"TABLE", u""); }},
    };
    // In either mode the call must fail with the same code and send nothing. Only the reporting
    // differs: one report with logMode 1, none with 0.
    for (int mode : {1, 0}) {
        provider.logMode = mode;
        for (const Refused& c : cases) {
            XeFakeReset();
            // Reports pile up in the provider across cases, so without this the count of one below
            // would hold for the first case only.
            provider.reports.clear();
            EXPECT_EQ(XE_DBERR_NO_VALUE, c.run()) << c.what;
            EXPECT_EQ(XE_DBERR_NO_VALUE, db->GetErrorCode()) << c.what;
            EXPECT_TRUE(NothingRan()) << c.what;
            EXPECT_EQ(mode ? 1u : 0u, provider.reports.size()) << c.what;
        }
    }
    // Definitions without a dataset.
    provider.DeleteDataset(u"input");
    EXPECT_EQ(XE_DBERR_NO_DATASET, db->CreateIndex(&provider));
    EXPECT_EQ(XE_DBERR_NO_DATASET, db->CreateTable(&provider, u"T"));
    // For AlterTable a missing dataset means there is nothing to change and is a success, unlike
    // for the two create calls above.
    EXPECT_EQ(0, db->AlterTable(&provider));
}

// The checks share one signature, so a plain function pointer picks the one to run. The text is an
// Xe_WString rather than a pointer because it keeps its length, and with it characters after a
// zero.
struct CheckCase {
    bool (*check)(const Xe_WString&);
    Xe_WString text;
    bool pass;
};

TEST(DbSqlCheck, Values) {
    // An identifier has at most three parts, so db.scott.EMP passes and a.b.c.d fails; a part in
    // quotes or brackets may hold blanks, dots or a semicolon. Column ids are narrower: A$ and
    // accented letters fail there. The rows with a zero character give their length by hand,
    // counting the zero: EMP, the zero and the 14 characters after it make 18. Without the length
    // the text would end at EMP and pass.
    const CheckCase cases[] = {
        {Xe_SqlCheck::IsIdentifier, u"EMP", true},
        {Xe_SqlCheck::IsIdentifier, u"scott.EMP", true},
        {Xe_SqlCheck::IsIdentifier, u"db.scott.EMP", true},
        {Xe_SqlCheck::IsIdentifier, u"\"My Table\"", true},
        {Xe_SqlCheck::IsIdentifier, u"[My Table].[x.y]", true},
        {Xe_SqlCheck::IsIdentifier, u"`a b`", true},
        {Xe_SqlCheck::IsIdentifier, u"\uC8FC\uBB38", true},
        {Xe_SqlCheck::IsIdentifier, u"\u00e9t\u00e9_1$#", true},
        {Xe_SqlCheck::IsIdentifier, u"\U0001D400x", true},
        {Xe_SqlCheck::IsIdentifier, u"", false},
        {Xe_SqlCheck::IsIdentifier, u"1a", false},
        {Xe_SqlCheck::IsIdentifier, u"a.b.c.d", false},
        {Xe_SqlCheck::IsIdentifier, u"a.", false},
        {Xe_SqlCheck::IsIdentifier, u".a", false},
        {Xe_SqlCheck::IsIdentifier, u"a b", false},
        {Xe_SqlCheck::IsIdentifier, u"a;b", false},
        {Xe_SqlCheck::IsIdentifier, u"a--", false},
        {Xe_SqlCheck::IsIdentifier, u"a/*", false},
        {Xe_SqlCheck::IsIdentifier, u"\"a\"b\"", false},
        {Xe_SqlCheck::IsIdentifier, u"[a]]", false},
        {Xe_SqlCheck::IsIdentifier, u"[a\";x]", false},
        {Xe_SqlCheck::IsIdentifier, u"\"a[b\"", false},
        {Xe_SqlCheck::IsIdentifier, u"\"a;b\"", true},
        {Xe_SqlCheck::IsIdentifier, u"\"\"", false},
        {Xe_SqlCheck::IsIdentifier, u"\"a\nb\"", false},
        {Xe_SqlCheck::IsIdentifier, u"a\uFF07", false},
        {Xe_SqlCheck::IsIdentifier, u"a\xD800", false},
        {Xe_SqlCheck::IsColumnId, u"ID_1", true},
        {Xe_SqlCheck::IsColumnId, u"A B", false},
        {Xe_SqlCheck::IsColumnId, u"A$", false},
        {Xe_SqlCheck::IsColumnId, u"\u00e9", false},
        {Xe_SqlCheck::IsTypeName, u"NUMBER(10,2)", true},
        {Xe_SqlCheck::IsTypeName, u"VARCHAR2(20 CHAR)", true},
        {Xe_SqlCheck::IsTypeName, u"TIMESTAMP(6) WITH TIME ZONE", true},
        {Xe_SqlCheck::IsTypeName, u"LONG RAW", true},
        {Xe_SqlCheck::IsTypeName, u"NUMBER) ; DROP TABLE X", false},
        {Xe_SqlCheck::IsTypeName, u"NUMBER(1)(2)", false},
        {Xe_SqlCheck::IsTypeName, u"NUMBER(1", false},
        {Xe_SqlCheck::IsTypeName, u"NUMBER(1_2)", false},
        {Xe_SqlCheck::IsTypeName, u"1NUMBER", false},
        {Xe_SqlCheck::IsTypeName, u"", false},
        {Xe_SqlCheck::IsLength, u"10,2", true},
        {Xe_SqlCheck::IsLength, u"20 CHAR", true},
        {Xe_SqlCheck::IsLength, u"10)", false},
        {Xe_SqlCheck::IsDropType, u"MATERIALIZED VIEW", true},
        {Xe_SqlCheck::IsDropType, u"DATABASE_LINK", true},
        {Xe_SqlCheck::IsDropType, u"TABLE;", false},
        {Xe_SqlCheck::IsDropType, u"TABLE1", false},
        {Xe_SqlCheck::IsDropType, u" ", false},
        // What a check reads is what is written: a zero character fails.
        {Xe_SqlCheck::IsIdentifier, Xe_WString(u"EMP\0; DROP TABLE X", 18), false},
        {Xe_SqlCheck::IsColumnId, Xe_WString(u"A\0B", 3), false},
        {Xe_SqlCheck::IsTypeName, Xe_WString(u"INT\0)", 5), false},
        {Xe_SqlCheck::IsLength, Xe_WString(u"1\0'", 3), false},
        {Xe_SqlCheck::IsDropType, Xe_WString(u"TABLE\0;", 7), false},
        {Xe_SqlCheck::IsNumber, Xe_WString(u"5\0; X", 5), false},
        {Xe_SqlCheck::IsNumber, u"-1.5", true},
        {Xe_SqlCheck::IsNumber, u"", false},
    };
    for (const CheckCase& c : cases) EXPECT_EQ(c.pass, c.check(c.text)) << U8(c.text);
}

} // namespace
