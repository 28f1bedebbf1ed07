// The engine: databases and accounts, logon, Oracle's transactions, the
// dictionary views, plans, errors as ORA numbers, and the test hooks.
#include <sqlite3.h>
#include <sys/stat.h>

#include <xeport/clock.h>

#include "sqlora_fixture.h"
#include "xe_bin_dir.h"

namespace sqloratest {
namespace {

// The setup already made scott with the password tiger; adams gets the same password, which is
// what makes the two hashes comparable.
TEST_F(SqlOraTest, AccountsAreSaltedHashesInAPrivateTable) {
    sq::OraError e;
    ASSERT_EQ(0, sq::CreateAccount("orcl", "adams", "tiger", e));
    // Read the file as it is: no password in it, two equal passwords hash apart.
    sqlite3* db = nullptr;
    // Opened with SQLite directly, past the engine, because a session of the engine does not show
    // the account table.
    ASSERT_EQ(SQLITE_OK, sqlite3_open(sq::DatabaseFile("orcl").c_str(), &db));
    sqlite3_stmt* st = nullptr;
    // instr gives 0 when the password's text does not occur in the hash. The order by fixes which
    // row is ADAMS and which is SCOTT.
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db,
                                            "select user_name, length(salt), hash,"
                                            " instr(hash, 'tiger') from xe_ora_account"
                                            " order by user_name",
                                            -1, &st, nullptr));
    std::vector<std::string> users, hashes;
    while (sqlite3_step(st) == SQLITE_ROW) {
        users.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        EXPECT_EQ(16, sqlite3_column_int(st, 1));
        EXPECT_EQ(32, sqlite3_column_bytes(st, 2));
        // The hash is binary and may hold zero bytes, so it is copied with its length and not as a
        // C string.
        hashes.emplace_back(static_cast<const char*>(sqlite3_column_blob(st, 2)), 32);
        EXPECT_EQ(0, sqlite3_column_int(st, 3));
    }
    // The statement has to be finalized first: sqlite3_close refuses to close a connection that
    // still has a prepared statement.
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Both names were given in lower case and are stored in upper case.
    EXPECT_EQ((std::vector<std::string>{"ADAMS", "SCOTT"}), users);
    ASSERT_EQ(2u, hashes.size());
    // The passwords are equal, so the hashes can differ only if something besides the password
    // goes into them.
    EXPECT_NE(hashes[0], hashes[1]);
    // The file is its owner's alone.
    struct stat info {};
    ASSERT_EQ(0, stat(sq::DatabaseFile("orcl").c_str(), &info));
    // The mask drops the file type bits from st_mode and leaves the permissions: read and write
    // for the owner, nothing for group and others.
    EXPECT_EQ(0600u, info.st_mode & 0777u);

    // A session sees no account table, and cannot make one over it.
    auto s = Logon();
    ASSERT_TRUE(s);
    EXPECT_EQ(942, Run(s.get(), "select * from xe_ora_account"));
    // Only a failure is asked for here, not a certain number; the select above pins 942, as if the
    // table did not exist.
    EXPECT_NE(0, Run(s.get(), "drop table xe_ora_account"));
    EXPECT_NE(0, Run(s.get(), "delete from xe_ora_account"));
}

// Names of the database and the user match in any case, the password only in its exact case: TIGER
// is refused with 1017. A wrong user gives the same 1017 as a wrong password, so the answer does
// not tell which of the two was wrong. Connect strings shaped like paths are refused with 12154,
// like an unknown name.
TEST_F(SqlOraTest, LogonFailures) {
    struct Case {
        const char* connect;
        const char* user;
        const char* password;
        int error;
    } cases[] = {
        {"orcl", "scott", "tiger", 0},
        {"ORCL", "SCOTT", "tiger", 0},
        {"//dbhost:1521/orcl", "scott", "tiger", 0},
        {"dbhost:1521:orcl", "scott", "tiger", 0},
        {"(DESCRIPTION=(ADDRESS=(HOST=h))(CONNECT_DATA=(SERVICE_NAME=orcl)))", "scott", "tiger", 0},
        {"orcl", "scott", "TIGER", 1017},
        {"orcl", "scot", "tiger", 1017},
        {"orcl", "scott'--", "tiger", 1017},
        {"orcl", "scott", "", 1005},
        {"nosuch", "scott", "tiger", 12154},
        {"../orcl", "scott", "tiger", 12154},
        {"/tmp/orcl", "scott", "tiger", 12154},
        {"", "scott", "tiger", 12162},
    };
    // Both ways of reporting are checked together: a session comes back exactly when the code is
    // 0.
    for (const Case& c : cases) {
        sq::OraError e;
        auto s = sq::Session::Logon(c.connect, c.user, c.password, e);
        EXPECT_EQ(c.error, e.code) << c.connect << " " << c.user;
        EXPECT_EQ(c.error == 0, s != nullptr) << c.connect;
    }
    // The table has 13 rows, of which 5 log on and 8 are refused, so refused attempts count as
    // well. This has to stand before the further logon below, which would raise the count.
    EXPECT_EQ(13u, sq::GetCounters().logons);
    // The default database serves an empty connect string.
    sq::Settings s = sq::GetSettings();
    // Changes a copy of the current settings, so the case's folder stays in force; TearDown puts
    // the saved settings back.
    s.defaultDatabase = "orcl";
    sq::SetSettings(s);
    EXPECT_TRUE(Logon(""));
    EXPECT_EQ("ORA-01017: invalid username/password; logon denied", sq::OraMessage(1017));
}

// Two sessions on one database: a does the work and b shows what has become visible outside it.
// The steps build on each other, and the row counts 1, 2 and 3 depend on their order.
TEST_F(SqlOraTest, TransactionsAsOracleKeepsThem) {
    auto a = Logon();
    auto b = Logon();
    ASSERT_TRUE(a && b);
    ASSERT_EQ(0, Run(a.get(), "create table t (id number(10) primary key, name varchar2(20))"));
    // The create table leaves no transaction open; the first insert below starts one without any
    // explicit begin.
    EXPECT_FALSE(a->InTransaction());
    int64_t rows = 0;
    ASSERT_EQ(0, Run(a.get(), "insert into t values (1, 'one')", &rows));
    EXPECT_EQ(1, rows);
    EXPECT_TRUE(a->InTransaction());
    // Not seen by another session before the commit.
    EXPECT_EQ(0u, Query(b.get(), "select * from t").rows.size());
    sq::OraError e;
    ASSERT_EQ(0, a->Commit(e));
    EXPECT_EQ(1u, Query(b.get(), "select * from t").rows.size());
    // Rolled back.
    ASSERT_EQ(0, Run(a.get(), "update t set name = 'uno' where id = 1", &rows));
    EXPECT_EQ(1, rows);
    ASSERT_EQ(0, a->Rollback(e));
    // The update had changed its one row, so reading 'one' again shows that the rollback undid it.
    EXPECT_EQ("one", Query(a.get(), "select name from t").rows.at(0).at(0));
    // A definition commits what came before it.
    ASSERT_EQ(0, Run(a.get(), "insert into t values (2, 'two')"));
    // The index itself does not matter here; it is a definition run while the row with id 2 is
    // still uncommitted. Session b then sees 2 rows though a never called Commit for the second.
    ASSERT_EQ(0, Run(a.get(), "create index t_name on t (name)"));
    EXPECT_FALSE(a->InTransaction());
    EXPECT_EQ(2u, Query(b.get(), "select * from t").rows.size());
    // A failed statement leaves the transaction and its earlier work.
    ASSERT_EQ(0, Run(a.get(), "insert into t values (3, 'three')"));
    // The duplicate key gives ORA number 1, not a count of rows. Only this statement is undone:
    // the row (3, 'three') from the line before survives and makes the count 3 after the commit.
    EXPECT_EQ(1, Run(a.get(), "insert into t values (3, 'again')"));
    EXPECT_EQ("ORA-00001: unique constraint (T.ID) violated", last.message);
    EXPECT_TRUE(a->InTransaction());
    // Here the commit goes in as statement text, where the steps above call the session's Commit;
    // both have to end the same transaction.
    ASSERT_EQ(0, Run(a.get(), "commit"));
    EXPECT_EQ(3u, Query(b.get(), "select * from t").rows.size());
    // A session that ends without a commit loses its work.
    ASSERT_EQ(0, Run(b.get(), "delete t"));
    // Destroying the session is the step under test: its delete was never committed, so a still
    // finds all 3 rows.
    b.reset();
    EXPECT_EQ(3u, Query(a.get(), "select * from t").rows.size());
}

// Every text in the table fails, so t stays empty and the cases do not depend on their order.
TEST_F(SqlOraTest, ErrorsAreOracleNumbers) {
    auto s = Logon();
    ASSERT_TRUE(s);
    // The not null and the check are there for the cases 1400 and 2290. The three columns make two
    // values too few (947), while a list of one column makes two values too many (913).
    ASSERT_EQ(0, Run(s.get(), "create table t (id number primary key, name varchar2(20) not null,"
                              " n number check (n > 0))"));
    struct Case {
        const char* text;
        int error;
    } cases[] = {
        {"select * from nosuch", 942},
        {"select nosuch from t", 904},
        {"insert into t (id) values (1)", 1400},
        {"insert into t values (1, 'a', -1)", 2290},
        {"create table t (a number)", 955},
        {"drop index nosuch", 1418},
        {"select * from t where", 921},
        {"select * from t t1 t2 t3", 933},
        {"insert into t values (1, 'a')", 947},
        {"insert into t (id) values (1, 2)", 913},
        {"select decode(1) from dual", 909},
        {"select nvl(1) from dual", 909},
        {"frobnicate t", 900},
    };
    for (const Case& c : cases) {
        // The statement and the last message go into the failure text, since one line of code
        // serves the whole table.
        EXPECT_EQ(c.error, Run(s.get(), c.text)) << c.text << ": " << last.message;
        // A position of 0 means the message starts with ORA-; a message without it would give
        // npos.
        EXPECT_EQ(0u, last.message.find("ORA-")) << last.message;
    }
    // A name that the statement does not contain is refused by Bind itself, before anything is
    // executed.
    EXPECT_EQ(1036, [&] {
        sq::Statement st(s.get());
        st.SetText("select * from t where id = :id");
        sq::OraError e;
        return st.Bind("other", Int(1), e);
    }());
    sq::Statement unbound(s.get());
    unbound.SetText("select * from t where id = :id");
    sq::OraError e;
    // The other way round, a placeholder that never got a value is found only when the statement
    // is executed.
    EXPECT_EQ(1008, unbound.Execute(false, e));
}

TEST_F(SqlOraTest, TheDictionaryViews) {
    auto s = Logon();
    ASSERT_TRUE(s);
    // The definitions give the views something of each sort: columns with and without length,
    // precision and default, a two-column unique constraint, a plain index, a view, and a quoted
    // name with a $ in it.
    for (const char* ddl :
         {"create table emp (id integer primary key, ename varchar2(40) not null,"
          " sal number(10,2) default 0, hired date, photo blob, notes clob, code char(3),"
          " unique (ename, code))",
          "create index emp_sal on emp (sal)", "create view emp_v as select id, ename from emp",
          "create table \"BIN$X\" (a number)"})
        ASSERT_EQ(0, Run(s.get(), ddl)) << ddl << ": " << last.message;
    // Names written in lower case are listed in upper case. An index is no entry of cat, so three
    // rows are left.
    Rows r = Query(s.get(), "select table_name, table_type from cat order by table_name");
    ASSERT_EQ(3u, r.rows.size());
    EXPECT_EQ((std::vector<std::string>{"BIN$X", "TABLE"}), r.rows[0]);
    EXPECT_EQ((std::vector<std::string>{"EMP", "TABLE"}), r.rows[1]);
    EXPECT_EQ((std::vector<std::string>{"EMP_V", "VIEW"}), r.rows[2]);

    // The bind is named T while the text says :t; upper then turns the bound emp into the stored
    // EMP.
    r = Query(s.get(),
              "select column_name, data_type, data_length, data_precision, data_scale, nullable,"
              " column_id, data_default from user_tab_columns where table_name = upper(:t)"
              " order by column_id",
              {{"T", Text("emp")}});
    ASSERT_EQ(7u, r.rows.size());
    // A number without a declared precision shows NULL there, while number(10,2) shows 10 and 2.
    // Columns of the primary key and those with not null are N under nullable. The default is the
    // text of its definition, here 0.
    const std::vector<std::vector<std::string>> columns = {
        {"ID", "NUMBER", "22", "<null>", "0", "N", "1", "<null>"},
        {"ENAME", "VARCHAR2", "40", "<null>", "<null>", "N", "2", "<null>"},
        {"SAL", "NUMBER", "22", "10", "2", "Y", "3", "0"},
        {"HIRED", "DATE", "7", "<null>", "<null>", "Y", "4", "<null>"},
        {"PHOTO", "BLOB", "4000", "<null>", "<null>", "Y", "5", "<null>"},
        {"NOTES", "CLOB", "4000", "<null>", "<null>", "Y", "6", "<null>"},
        {"CODE", "CHAR", "3", "<null>", "<null>", "Y", "7", "<null>"},
    };
    EXPECT_EQ(columns, r.rows);

    // The primary key and the unique constraint appear as indexes with SYS_ names though no
    // statement named them. The constraints below refer to them by these same names.
    r = Query(s.get(), "select index_name, uniqueness from user_indexes where table_name = 'EMP'"
                       " order by index_name");
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"EMP_SAL", "NONUNIQUE"},
                                                     {"SYS_AUTOINDEX_EMP_1", "UNIQUE"},
                                                     {"SYS_PK_EMP", "UNIQUE"}}),
              r.rows);
    // A position counts within its own index and starts at 1, so unique (ename, code) gives ENAME
    // 1 and CODE 2.
    r = Query(s.get(), "select index_name, column_name, column_position from user_ind_columns"
                       " where table_name = 'EMP' order by index_name, column_position");
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"EMP_SAL", "SAL", "1"},
                                                     {"SYS_AUTOINDEX_EMP_1", "ENAME", "1"},
                                                     {"SYS_AUTOINDEX_EMP_1", "CODE", "2"},
                                                     {"SYS_PK_EMP", "ID", "1"}}),
              r.rows);
    // Sorted by type, P comes before U. The not null of ename adds no row to this view.
    r = Query(s.get(), "select constraint_name, constraint_type, index_name from user_constraints"
                       " where table_name = 'EMP' order by constraint_type");
    EXPECT_EQ((std::vector<std::vector<std::string>>{
                  {"SYS_PK_EMP", "P", "SYS_PK_EMP"},
                  {"SYS_AUTOINDEX_EMP_1", "U", "SYS_AUTOINDEX_EMP_1"}}),
              r.rows);
    r = Query(s.get(), "select count(*) from user_cons_columns where table_name = 'EMP'");
    // One column of the primary key and two of the unique constraint.
    EXPECT_EQ("3", r.rows.at(0).at(0));
    r = Query(s.get(), "select owner, count(*) from all_tab_columns group by owner");
    // Ten columns in all: 7 of EMP, 2 of the view EMP_V and 1 of BIN$X. Columns of views count
    // like those of tables.
    EXPECT_EQ((std::vector<std::string>{"SCOTT", "10"}), r.rows.at(0));
    // decode takes two NULLs as equal, unlike the = of SQL, so the second call gives 'n'. With no
    // match and no default, as in decode(2, 1, 'a'), the result is NULL.
    r = Query(s.get(), "select dummy, decode(1, 1, 'a', 'b'), decode(null, null, 'n'),"
                       " decode(2, 1, 'a'), nvl(null, 'x'), nvl('', 'y'), nvl('z', 'w') from dual");
    EXPECT_EQ((std::vector<std::string>{"X", "a", "n", "<null>", "x", "y", "z"}), r.rows.at(0));

    // sysdate reads the layer's clock, in the local zone (the tests run in UTC).
    xeport::ClockPin(0, 1709288430000); // 2024-03-01 10:20:30 UTC
    r = Query(s.get(), "select sysdate from dual");
    // The clock is released before the result is looked at, so a missing row, on which at()
    // throws, cannot leave it pinned for later cases.
    xeport::ClockUnpin();
    EXPECT_EQ("2024-03-01 10:20:30", r.rows.at(0).at(0));
}

TEST_F(SqlOraTest, PlansGoToTheSessionsPlanTable) {
    auto s = Logon();
    ASSERT_TRUE(s);
    ASSERT_EQ(0, Run(s.get(), "create table t (id number primary key, a number)"));
    // With an index on a, the condition a = :a can be answered by a range scan of T_A, the line
    // the test looks for.
    ASSERT_EQ(0, Run(s.get(), "create index t_a on t (a)"));
    // The placeholder :a never gets a value: a statement can be explained without its binds,
    // though executing it would give 1008.
    ASSERT_EQ(0, Run(s.get(), "EXPLAIN PLAN SET STATEMENT_ID = 'p1' FOR \n"
                              "select * from t where a = :a order by id"))
        << last.message;
    // The plan is written as rows, so explaining leaves a transaction open, just as an insert
    // does.
    EXPECT_TRUE(s->InTransaction());
    // The blanks, tabs and line ends belong to the text. The hook knows this query by its exact
    // wording and refuses other uses of connect by with 900, so do not reformat it.
    const std::string plan = "select level, \n"
                             "\toperation||' '||options|| \n"
                             "\t' '||object_name||' '||object_type plan \n"
                             "from plan_table\n"
                             "connect by prior id = parent_id\n"
                             "\t    and prior statement_id = statement_id \n"
                             "start with id = 0 \n"
                             "\t    and statement_id = 'p1' \n";
    Rows r = Query(s.get(), plan);
    ASSERT_GE(r.rows.size(), 2u) << last.message;
    // The three blanks at the end are the separators between operation, options, object name and
    // object type. The last three are NULL for the root and must add nothing; with SQLite's own
    // rule for || they would make the whole text NULL.
    EXPECT_EQ((std::vector<std::string>{"1", "SELECT STATEMENT   "}), r.rows[0]);
    bool index = false;
    // The steps all hang directly under the root, hence level 2. Their order and number are left
    // open, so the index line is searched for and not expected at a fixed place.
    for (size_t k = 1; k < r.rows.size(); ++k) {
        EXPECT_EQ("2", r.rows[k][0]);
        if (r.rows[k][1] == "INDEX RANGE SCAN T_A INDEX") index = true;
    }
    EXPECT_TRUE(index);
    // Another session has a plan table of its own.
    auto other = Logon();
    EXPECT_EQ(0u, Query(other.get(), "select * from plan_table").rows.size());
    int64_t rows = 0;
    ASSERT_EQ(0, Run(s.get(), "delete plan_table\nwhere statement_id = 'p1'\n", &rows));
    // The delete finds as many rows as the query showed, so the plan query neither hides nor
    // doubles any row of this plan.
    EXPECT_EQ((int64_t)r.rows.size(), rows);
    EXPECT_EQ(0u, Query(s.get(), "select * from plan_table").rows.size());
}

TEST_F(SqlOraTest, NumbersDatesAndTheEmptyText) {
    // Oracle's way of writing numbers: no zero before the decimal sign, also after a minus, and no
    // sign on a negative zero. The second argument is the decimal sign.
    EXPECT_EQ(".5", sq::NumberText(0.5, '.'));
    EXPECT_EQ("-.25", sq::NumberText(-0.25, '.'));
    EXPECT_EQ("1,5", sq::NumberText(1.5, ','));
    EXPECT_EQ("3", sq::NumberText(3.0, '.'));
    EXPECT_EQ("0", sq::NumberText(-0.0, '.'));
    EXPECT_EQ("1E+25", sq::NumberText(1e25, '.'));
    // The time of day is dropped and the year cut to two digits. A text that is no date, or has a
    // month 13, comes back unchanged and raises no error.
    EXPECT_EQ("01-MAR-24", sq::DateText("2024-03-01 10:20:30"));
    EXPECT_EQ("31-DEC-99", sq::DateText("1999-12-31"));
    EXPECT_EQ("not a date", sq::DateText("not a date"));
    EXPECT_EQ("2024-13-01", sq::DateText("2024-13-01"));

    auto s = Logon();
    ASSERT_TRUE(s);
    ASSERT_EQ(0, Run(s.get(), "create table t (a varchar2(10), d date)"));
    sq::Statement st(s.get());
    st.SetText("insert into t values (:a, :d)");
    sq::OraError e;
    sq::Value d;
    // Minute and second are not set and read back as 00.
    d.kind = sq::Value::Date;
    d.year = 2024;
    d.month = 3;
    d.day = 1;
    d.hour = 9;
    ASSERT_EQ(0, st.Bind("a", Text(""), e));
    // The placeholder is :d and the bind says D: names of binds match in any case.
    ASSERT_EQ(0, st.Bind("D", d, e));
    ASSERT_EQ(0, st.Execute(false, e)) << e.message;
    // The empty text is NULL.
    Rows r = Query(s.get(), "select a, d, nvl(a, 'was null') from t");
    EXPECT_EQ((std::vector<std::string>{"<null>", "2024-03-01 09:00:00", "was null"}), r.rows.at(0));
    // Checks NULL inside SQL as well, where a stored text would not match is null whatever the
    // fixture shows for it.
    EXPECT_EQ(1u, Query(s.get(), "select * from t where a is null").rows.size());
}

TEST_F(SqlOraTest, FetchCallsAndBrokenConnections) {
    auto s = Logon();
    ASSERT_TRUE(s);
    ASSERT_EQ(0, Run(s.get(), "create table t (n number)"));
    // The recursive query starts at 1 and adds a row while n is below 45, which gives the numbers
    // 1 to 45: two full fetches of 20 and a rest of 5.
    ASSERT_EQ(0, Run(s.get(), "insert into t with recursive c(n) as (select 1 union all"
                              " select n + 1 from c where n < 45) select n from c"));
    sq::Statement st(s.get());
    st.SetText("select n from t order by n");
    sq::OraError e;
    ASSERT_EQ(0, st.Execute(false, e));
    ASSERT_EQ(1, st.ColumnCount());
    EXPECT_EQ(sq::TYPE_NUMBER, st.Column(0).type);
    EXPECT_EQ("N", st.Column(0).name);
    // From here on only the three fetches below are counted, not the work of filling the table.
    sq::ResetCounters();
    Rows rows;
    int got = 0;
    EXPECT_EQ(0, st.Fetch(20, rows, got, e));
    EXPECT_EQ(20, got);
    EXPECT_EQ(0, st.Fetch(20, rows, got, e));
    // The call that reaches the end returns 100 and still delivers its last 5 rows. A caller that
    // stops at 100 without looking at got would lose them.
    EXPECT_EQ(100, st.Fetch(20, rows, got, e));
    EXPECT_EQ(5, got);
    EXPECT_EQ(45u, rows.rows.size());
    // RowCount is the total over all fetches, 20 + 20 + 5, while got holds only the rows of the
    // latest call.
    EXPECT_EQ(45, st.RowCount());
    EXPECT_EQ(3u, sq::GetCounters().fetches);

    // Broken: the next call is told once, then the connection is gone.
    EXPECT_EQ(1, sq::BreakSessions("ORCL"));
    EXPECT_EQ(3113, Run(s.get(), "select * from t"));
    EXPECT_EQ("ORA-03113: end-of-file on communication channel", last.message);
    // The 3113 was used up by the call before; from then on statements and Commit alike give 3114.
    EXPECT_EQ(3114, Run(s.get(), "select * from t"));
    EXPECT_EQ(3114, s->Commit(e));
}

TEST_F(SqlOraTest, AStatementsStepsAreBounded) {
    sq::Settings settings = sq::GetSettings();
    // High enough for the short query at the end and far too low for one that never finishes.
    settings.stepLimit = 200000;
    sq::SetSettings(settings);
    auto s = Logon();
    ASSERT_TRUE(s);
    // The recursion has no condition to stop it, so without the limit this call would never
    // return. The result is not used; the error is read from last.
    Query(s.get(), "with recursive c(n) as (select 1 from dual union all select n + 1 from c)"
                   " select max(n) from c");
    EXPECT_EQ(1013, last.code);
    // The next statement starts with its own steps.
    EXPECT_EQ(1u, Query(s.get(), "select 1 from dual").rows.size());
}

TEST_F(SqlOraTest, TheLoadableDictionary) {
    // The extension on a SQLite connection of its own, as an ODBC data source loads it.
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &db));
    // SQLite refuses to load extensions until this is switched on for the connection.
    ASSERT_EQ(SQLITE_OK, sqlite3_enable_load_extension(db, 1));
    const std::u16string bin = XeBinDir();
    // The path is narrowed one character at a time, which holds for a folder whose name is plain
    // ASCII.
    const std::string path = std::string(bin.begin(), bin.end()) + "/xe_oradict.so";
    char* error = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_load_extension(db, path.c_str(), nullptr, &error))
        << (error ? error : "");
    // The table is made by SQLite itself, without the engine's hook, so the views have to read
    // number(5) from the plain definition.
    ASSERT_EQ(SQLITE_OK,
              sqlite3_exec(db, "create table emp (id integer primary key, x number(5))", nullptr,
                           nullptr, nullptr));
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(SQLITE_OK,
              sqlite3_prepare_v2(db,
                                 "select c.table_name || ':' || c.table_type || ':' ||"
                                 " decode(t.data_type, 'NUMBER', 'n', 'other') || ':' ||"
                                 " nvl(t.data_precision, 0) from cat c join user_tab_columns t"
                                 " on t.table_name = c.table_name where t.column_name = 'X'",
                                 -1, &st, nullptr));
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(st));
    // Upper-case EMP comes from the view, n from decode finding NUMBER, and 5 is the declared
    // precision, so nvl did not fall back to its 0.
    EXPECT_STREQ("EMP:TABLE:n:5", reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
}

} // namespace
} // namespace sqloratest
