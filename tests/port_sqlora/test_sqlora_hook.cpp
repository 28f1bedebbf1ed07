// The statement hook: what an Oracle text becomes for SQLite, and what is refused
// with which ORA number.
#include <xeport/sqlora.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace sq = xeport::sqlora;

// One text and what the hook makes of it. The fields sqlite and binds are compared only when error
// is 0 and sqlite is not null.
struct Case {
    const char* oracle;
    int error;         // the ORA number, 0 when it runs
    const char* sqlite; // what SQLite gets (null: not checked)
    // The names in the order of their numbers, in upper case and without the colon: entry 0
    // belongs to ?1.
    std::vector<std::string> binds;
};

TEST(SqlOraHook, TextsAsSqliteReadsThem) {
    // Expected texts are exact, down to the blanks. For :a, :B and :A the numbers are ?1, ?2 and
    // ?1 again, so binds holds just A and B. A colon inside quotes or a comment is no placeholder
    // and stays as it is. Where words are cut out, the blanks around them remain: DROP TABLE t
    // CASCADE CONSTRAINTS PURGE ends in two.
    const Case cases[] = {
        // Placeholders: one number per name, any case, wherever it stands.
        {"select * from t where a = :a and b = :B and c = :A", 0,
         "select * from t where a = ?1 and b = ?2 and c = ?1", {"A", "B"}},
        {"select ':x' -- :y\n from t /* :z */ where a = :w1", 0,
         "select ':x' -- :y\n from t /* :z */ where a = ?1", {"W1"}},
        {"insert into t values (:1, :name$, :n#)", 0, "insert into t values (?1, ?2, ?3)",
         {"1", "NAME$", "N#"}},
        // Oracle's forms that SQLite spells otherwise.
        {"delete t where a = 1", 0, "delete FROM t where a = 1", {}},
        {"delete plan_table\nwhere statement_id = 'p'\n", 0,
         "delete FROM plan_table\nwhere statement_id = 'p'\n", {}},
        {"DELETE FROM t", 0, "DELETE FROM t", {}},
        {"RENAME old_t TO new_t", 0, "ALTER TABLE old_t RENAME TO new_t", {}},
        {"select sysdate from dual", 0, "select (sysdate()) from dual", {}},
        {"select a from t minus select a from u", 0, "select a from t EXCEPT select a from u", {}},
        {"select 1 from dual where 1 != 2 and 2 ^= 3", 0,
         "select 1 from dual where 1 <> 2 and 2 <> 3", {}},
        // Words after the parenthesis that are no storage options stay (and fail).
        {"CREATE TABLE T1 (ID NUMBER) STRICT", 0, "CREATE TABLE T1 (ID NUMBER) STRICT", {}},
        {"DROP TABLE t CASCADE CONSTRAINTS PURGE", 0, "DROP TABLE t  ", {}},
        {"ALTER TABLE T\n\tADD C NUMBER(10) ", 0, "ALTER TABLE T\n\tADD C NUMBER(10) ", {}},
        // What only Oracle speaks.
        {"select a from t connect by prior a = b", 900, nullptr, {}},
        {"select a from t start with a = 1", 900, nullptr, {}},
        {"select a.x from a, b where a.x = b.x(+)", 900, nullptr, {}},
        {"merge into t using u on (t.a = u.a) when matched then update set b = 1", 900, nullptr, {}},
        {"create sequence s1", 900, nullptr, {}},
        {"create or replace procedure p is begin null end", 900, nullptr, {}},
        {"alter table t modify c number(10)", 900, nullptr, {}},
        {"begin null end", 900, nullptr, {}},
        {"truncate table t", 900, nullptr, {}},
        // SQLite's own commands are no Oracle statements: nothing reaches a file.
        {"attach database '/tmp/x.db' as x", 900, nullptr, {}},
        {"vacuum into '/tmp/copy.db'", 900, nullptr, {}},
        {"pragma writable_schema = 1", 900, nullptr, {}},
        {"", 900, nullptr, {}},
        {"  -- nothing\n /* at all */ ", 900, nullptr, {}},
        // Characters Oracle takes in no statement: no second statement, no other
        // placeholder forms.
        {"select 1 from dual; drop table t", 911, nullptr, {}},
        {"select 1 from dual;", 911, nullptr, {}},
        {"select ? from dual", 911, nullptr, {}},
        {"select @a from dual", 911, nullptr, {}},
        {"select $a from dual", 911, nullptr, {}},
        {"select [a] from t", 911, nullptr, {}},
        {"select 'open from dual", 1756, nullptr, {}},
        {"select \"open from dual", 1740, nullptr, {}},
        {"select \"\" from dual", 1741, nullptr, {}},
        {"select 1 /* open", 1742, nullptr, {}},
        {"select : from dual", 1745, nullptr, {}},
        {"select :a_name_that_is_far_too_long_for_oracle from dual", 1745, nullptr, {}},
        {"explain plan for", 921, nullptr, {}},
        {"explain select 1", 905, nullptr, {}},
        {"commit work", 0, nullptr, {}},
        {"rollback to savepoint a", 900, nullptr, {}},
    };
    for (const Case& c : cases) {
        const sq::Translation t = sq::Translate(c.oracle);
        EXPECT_EQ(c.error, t.error) << c.oracle;
        // A refused text has no translation to compare. For commit work only the number is
        // checked, because the null stands for a text that is left open.
        if (c.error || !c.sqlite) continue;
        EXPECT_EQ(c.sqlite, t.sql) << c.oracle;
        EXPECT_EQ(c.binds, t.binds) << c.oracle;
    }
    // A zero character anywhere is refused.
    const std::string zero("select 1\0 from dual", 19);
    // The length 19 is given because a C string would end at the zero after "select 1", and the
    // hook would then see a complete, harmless-looking text.
    EXPECT_EQ(911, sq::Translate(zero).error);
}

TEST(SqlOraHook, KindsAndSpecialStatements) {
    // A statement that begins with with is a query too, not only one that begins with select.
    EXPECT_EQ(sq::Kind::Query, sq::Translate("with x as (select 1 a from dual) select a from x").kind);
    EXPECT_EQ(sq::STMT_UPDATE, sq::Translate("update t set a = 1").stmtType);
    // The kind tells how a statement is to be treated: definitions commit earlier work, while
    // commit and rollback act on the transaction itself.
    EXPECT_EQ(sq::Kind::Ddl, sq::Translate("create table t (a number)").kind);
    EXPECT_EQ(sq::Kind::Commit, sq::Translate("COMMIT").kind);
    EXPECT_EQ(sq::Kind::Rollback, sq::Translate("rollback work").kind);

    sq::Translation t = sq::Translate("CREATE  OR REPLACE  VIEW V1\n AS  SELECT a\n FROM t\n");
    EXPECT_EQ(0, t.error);
    // One Oracle statement becomes two: before removes a view of that name, and sql then creates
    // it. OR REPLACE is cut out as one piece, so the two blanks on each side of it leave four.
    EXPECT_EQ("DROP VIEW IF EXISTS V1", t.before);
    EXPECT_EQ("CREATE    VIEW V1\n AS  SELECT a\n FROM t\n", t.sql);

    t = sq::Translate("EXPLAIN PLAN SET STATEMENT_ID = 'plan1_2' FOR \nselect * from t where a = :a");
    EXPECT_EQ(0, t.error);
    // Only the statement after FOR is left in sql, with its placeholders numbered from ?1. The
    // plan's name is handed over apart from it, in statementId.
    EXPECT_EQ(sq::Kind::ExplainPlan, t.kind);
    EXPECT_EQ("plan1_2", t.statementId);
    EXPECT_EQ("select * from t where a = ?1", t.sql);
    EXPECT_EQ(std::vector<std::string>{"A"}, t.binds);
    // A commit has no plan, so it is refused although it is a valid statement on its own.
    EXPECT_EQ(900, sq::Translate("explain plan for commit").error);

    t = sq::Translate("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = ',.'");
    EXPECT_EQ(0, t.error);
    EXPECT_EQ(sq::Kind::AlterSession, t.kind);
    // The two characters are kept in the order given: here the comma comes first, then the point.
    EXPECT_EQ(",.", t.numericCharacters);
    // Refused are two equal characters, a digit, a single character, a date format other than the
    // accepted one, and a setting that is not known at all.
    for (const char* bad : {"ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '..'",
                            "ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '1,'",
                            "ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '.'",
                            "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY'",
                            "ALTER SESSION SET SQL_TRACE = TRUE"})
        EXPECT_EQ(922, sq::Translate(bad).error) << bad;
    EXPECT_EQ(0, sq::Translate("alter session set nls_date_format = 'dd-mon-rr'").error);
}

// The words are dropped wherever they stand after the definition, in any order and over line ends,
// together with the values they take, such as the name after TABLESPACE.
TEST(SqlOraHook, StorageOptionsAndViewOptionsGo) {
    const char* texts[] = {
        "CREATE INDEX IX1\n ON EMP\n ( \nENAME\n ) \n NOLOGGING \n ONLINE \n COMPUTE \n STATISTICS \n"
        " TABLESPACE users\n COMPRESS 2\n REVERSE \n PARALLEL ",
        "CREATE TABLE T1\n ( \nID NUMBER(10) \n ) \n CACHE \n NOPARALLEL \n ROWDEPENDENCIES \n"
        " MONITORING \n",
        "CREATE  VIEW V1\n AS  SELECT a\n FROM t\n WITH READ ONLY ",
        "CREATE  VIEW V1\n AS  SELECT a\n FROM t\n WITH CHECK OPTION "};
    for (const char* text : texts) {
        const sq::Translation t = sq::Translate(text);
        EXPECT_EQ(0, t.error) << text;
        // The search is for upper case, as the texts write the words. PARALLEL also finds what
        // might be left of NOPARALLEL.
        for (const char* word : {"NOLOGGING", "ONLINE", "COMPUTE", "TABLESPACE", "COMPRESS",
                                 "REVERSE", "PARALLEL", "CACHE", "ROWDEPENDENCIES", "MONITORING",
                                 "READ ONLY", "CHECK OPTION"})
            EXPECT_EQ(std::string::npos, t.sql.find(word)) << text;
        // Twelve characters cover CREATE INDEX, CREATE TABLE and CREATE with two blanks and VIEW,
        // so the start of each statement must come through untouched.
        EXPECT_EQ(std::string(text).substr(0, 12), t.sql.substr(0, 12));
    }
}

TEST(SqlOraHook, TheDictionaryTextsByTheirExactText) {
    // The text has the (+) that is refused elsewhere with 900. It passes only because the whole
    // text is recognised and replaced by one with a real outer join.
    const std::string tables = "select a.table_name, a.table_type, b.comments\n"
                               "  from cat  a, user_tab_comments b \n"
                               " where a.table_name = b.table_name(+) \n"
                               "   and a.table_type = b.table_type(+) \n"
                               "   and a.table_name not like 'BIN$%' \n"
                               " order by table_name";
    sq::Translation t = sq::Translate(tables);
    EXPECT_EQ(0, t.error);
    EXPECT_NE(std::string::npos, t.sql.find("left outer join"));
    // One blank more and it is an outer join SQLite does not know.
    EXPECT_EQ(900, sq::Translate(tables + " ").error);

    // Ends right after the opening quote, so that each check below can add its own plan name and
    // the closing rest.
    const std::string plan = "select level, \n"
                             "\toperation||' '||options|| \n"
                             "\t' '||object_name||' '||object_type plan \n"
                             "from plan_table\n"
                             "connect by prior id = parent_id\n"
                             "\t    and prior statement_id = statement_id \n"
                             "start with id = 0 \n"
                             "\t    and statement_id = '";
    // The name is the one part of this text that may vary: letters, digits and an underscore pass
    // here and must turn up again, quoted, in the recursive query that replaces connect by.
    t = sq::Translate(plan + "plan42_7' \n");
    EXPECT_EQ(0, t.error);
    EXPECT_NE(std::string::npos, t.sql.find("with recursive"));
    EXPECT_NE(std::string::npos, t.sql.find("'plan42_7'"));
    // A plan name that would leave its quotes is no plan name.
    EXPECT_EQ(900, sq::Translate(plan + "x' or '1'='1' \n").error);
}

} // namespace
