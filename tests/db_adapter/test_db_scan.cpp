// The statement scan: placeholders in each style, quotes and comments, the INTO
// clause of a select, and the markers binding relies on.
#include "db_test_util.h"

namespace {

// One row feeds statement, style and strip to ParseStatement; the remaining fields are what the
// cursor must hold afterwards. The rows are filled by position, so a new field in the middle
// shifts the values of the rows below.
struct ScanCase {
    const char* what;
    int style;
    int strip;
    std::u16string statement;
    std::u16string prepared;
    // Input names in order of appearance, repeats included: "a = :k or b = :k" gives k twice. A
    // marker's var is an index into this list, so the order matters as much as the names.
    std::vector<std::u16string> inputs;
    std::vector<std::u16string> intos;
    int result;
};

std::vector<std::u16string> Items(const Xe_WStrList& list) {
    std::vector<std::u16string> out;
    for (int i = 0; i < list.Count(); ++i) out.emplace_back(Str(*list.GetItemNN(i)));
    return out;
}

// Has to be defined above kCases, whose initializer reads it: within one source file such objects
// are built in order of definition. With 64 letters a and then b, the name takes the 64 and the b
// is left behind the placeholder as "?b".
const std::u16string kLong64(64, u'a');

// A row's position becomes its test name, so a row put in the middle renames the tests after it.
const ScanCase kCases[] = {
    {"style 2 drops the INTO clause and writes ? for the condition",
     2,
     1,
     u"select a, b into :x, :y from t where c = :c",
     u"select a, b from t where c = ?",
     {u"c"},
     {u"x", u"y"},
     1},
    {"style 3 writes ?name?",
     3,
     1,
     u"select a, b into :x, :y from t where c = :c",
     u"select a, b from t where c = ?c?",
     {u"c"},
     {u"x", u"y"},
     1},
    {"a quoted :b stays; stripping drops a line comment's text, its line end stays",
     2,
     1,
     u"update t set a = ':b' -- set :z\n where k = :k",
     u"update t set a = ':b' \n where k = ?",
     {u"k"},
     {},
     0},
    {"without stripping the statement stays as written",
     2,
     0,
     u"update t set a = ':b' -- set :z\n where k = :k",
     u"update t set a = ':b' -- set :z\n where k = :k",
     {u"k"},
     {},
     0},
    {"a name ends at '-'", 2, 1, u"update t set a = :x-1", u"update t set a = ?-1", {u"x"}, {}, 0},
    {"a name longer than 64 is cut, the rest stays",
     2,
     1,
     u"update t set a = :" + kLong64 + u"b",
     u"update t set a = ?b",
     {kLong64},
     {},
     0},
    {"style 2 writes ? per occurrence",
     2,
     1,
     u"delete from t where a = :k or b = :k",
     u"delete from t where a = ? or b = ?",
     {u"k", u"k"},
     {},
     0},
    {"style 4 binds a select literally",
     4,
     1,
     u"select * from t where a = :k",
     u"select * from t where a = ?k?",
     {u"k"},
     {},
     1},
    {"style 4 writes ? outside a select",
     4,
     1,
     u"update t set a = :k",
     u"update t set a = ?",
     {u"k"},
     {},
     0},
    {"style 1 keeps :name",
     1,
     0,
     u"select a into :x from t where b = :b",
     u"select a into :x from t where b = :b",
     {u"b"},
     {u"x"},
     1},
    {"into inside a word is no clause",
     2,
     1,
     u"select mintotal into :m from t",
     u"select mintotal from t",
     {},
     {u"m"},
     1},
    {"from inside a word ends no clause",
     2,
     1,
     u"select a into :x, :fromage from t",
     u"select a from t",
     {},
     {u"x", u"fromage"},
     1},
    {"into of any case", 2, 1, u"SELECT a INTO :x FROM t", u"SELECT a FROM t", {}, {u"x"}, 1},
    {"into outside a select stays",
     2,
     1,
     u"insert into t values (:a, :b)",
     u"insert into t values (?, ?)",
     {u"a", u"b"},
     {},
     0},
    {"into in quotes or comments is no clause",
     2,
     1,
     u"select 'into' /* into */ from t where a = :a",
     u"select 'into'   from t where a = ?",
     {u"a"},
     {},
     1},
    {"a stripped block comment leaves a blank",
     2,
     1,
     u"select a/*x*/from t where b = -/**/-1",
     u"select a from t where b = - -1",
     {},
     {},
     1},
    {"leading blanks before select",
     2,
     1,
     u"\r\n\t select 1 from t",
     u"\r\n\t select 1 from t",
     {},
     {},
     1},
    {"a colon without a name", 2, 1, u"update t set a = : ", u"update t set a = ? ", {u""}, {}, 0},
    {"the character after an INTO name goes",
     2,
     1,
     u"select a into :x\nfrom t",
     u"select a from t",
     {},
     {u"x"},
     1},
    {"a doubled quote stays inside the quoted part",
     3,
     1,
     u"update t set a = 'it''s :no' , b = :b",
     u"update t set a = 'it''s :no' , b = ?b?",
     {u"b"},
     {},
     0},
    {"a carriage return ends a line comment",
     2,
     1,
     u"update t set a = 1 -- :c\r\n, b = :b",
     u"update t set a = 1 \r\n, b = ?",
     {u"b"},
     {},
     0},
    {"comments are kept without stripping",
     2,
     0,
     u"select /* :c */ a from t",
     u"select /* :c */ a from t",
     {},
     {},
     1},
};

class DbScanTest : public testing::TestWithParam<ScanCase> {};

TEST_P(DbScanTest, Prepares) {
    const ScanCase& c = GetParam();
    DbScanCursor cursor;
    EXPECT_EQ(0, cursor.ParseStatement(Xe_WString(c.statement.c_str()), c.style, c.strip));
    EXPECT_EQ(1, cursor.IsPrepared());
    EXPECT_EQ(U8(c.prepared), U8(cursor.GetPreparedText()));
    EXPECT_EQ(c.inputs, Items(cursor.GetInputVars()));
    EXPECT_EQ(c.intos, Items(cursor.GetIntoVars()));
    EXPECT_EQ(c.result, cursor.IsResult());
    // Every marker lies in the prepared text and is what was written for it.
    const std::u16string text((const WCHAR*)cursor.GetPreparedText());
    for (const auto& m : cursor.GetMarkers()) {
        // Both bounds are asserts because substr throws when the start lies past the end. In style
        // 3, "select a, b from t where c = ?c?" has its marker at 29 with length 3, which ends
        // exactly at the text size of 32.
        ASSERT_LE(0, m.pos);
        ASSERT_LE((size_t)(m.pos + m.len), text.size());
        const std::u16string written = text.substr((size_t)m.pos, (size_t)m.len);
        // at() throws on an index past the expected names, so a wrong var fails the test instead
        // of reading outside the list.
        const std::u16string name = c.inputs.at((size_t)m.var);
        if (m.kind == Xe_AdapterDBCursor::MARK_PARAM)
            EXPECT_EQ(u"?", written);
        else if (m.kind == Xe_AdapterDBCursor::MARK_LITERAL)
            EXPECT_EQ(u"?" + name + u"?", written);
        else
            EXPECT_EQ(u":" + name, written);
    }
    // Without stripping the text is left as written and no marker is recorded, though the input
    // names are still collected. That is why the loop above has nothing to check for those rows.
    if (c.strip)
        EXPECT_EQ(c.inputs.size(), cursor.GetMarkers().size());
    else
        EXPECT_TRUE(cursor.GetMarkers().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DbScanTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScanCase>& info) {
                             // Test names may hold only letters, digits and underscores, which the
                             // descriptions in the table do not keep to, so the index names the
                             // case.
                             return "case" + std::to_string(info.index);
                         });

TEST(DbScanOnce, APreparedCursorKeepsItsStatement) {
    DbScanCursor cursor;
    EXPECT_EQ(0, cursor.ParseStatement(u"update t set a = :a, b = :b", 2, 1));
    // The second parse answers 2 and changes nothing; ResetStatement has to come first before the
    // cursor takes another statement.
    EXPECT_EQ(2, cursor.ParseStatement(u"delete from t", 2, 1));
    EXPECT_EQ("update t set a = ?, b = ?", U8(cursor.GetPreparedText()));
    cursor.ResetStatement();
    EXPECT_EQ(0, cursor.IsPrepared());
    EXPECT_EQ(0, cursor.GetInputVars().Count());
    EXPECT_EQ(0, cursor.ParseStatement(u"delete from t", 2, 1));
    EXPECT_EQ("delete from t", U8(cursor.GetPreparedText()));
}

// The return value is 0 here as well, so success alone does not mean there is a statement to run;
// IsPrepared tells the two apart.
TEST(DbScanOnce, AnEmptyStatementPreparesNothing) {
    DbScanCursor cursor;
    EXPECT_EQ(0, cursor.ParseStatement(Xe_WString(), 2, 1));
    EXPECT_EQ(0, cursor.IsPrepared());
}

TEST(DbScanOnce, RepeatsGoFromTheInputVariables) {
    DbScanCursor cursor;
    // The scan collects k, K, j, k. Names are compared without regard to case and the first
    // spelling stays, which leaves k and j.
    cursor.ParseStatement(u"select * from t where a = :k or b = :K or c = :j or d = :k", 3, 1);
    cursor.RemoveDupVars();
    EXPECT_EQ((std::vector<std::u16string>{u"k", u"j"}), Items(cursor.GetInputVars()));
    // Four markers still: the literal goes to every place.
    EXPECT_EQ(4u, cursor.GetMarkers().size());
}

} // namespace
