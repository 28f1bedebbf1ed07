// Literal binding: the lookup order, the literal of each value type, text and
// date values as parameters, and values that look like SQL or placeholders.
#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_Variable.h"
#include "db_test_util.h"

#include <cmath>
#include <limits>

namespace {

// Copies the bound texts in parameter order, so a later Bind cannot change what a test already
// holds.
std::vector<std::u16string> Params(const Xe_AdapterDBCursor& c) {
    std::vector<std::u16string> out;
    for (int i = 0; i < c.GetTextParams().Count(); ++i)
        out.emplace_back(Str(*c.GetTextParams().GetItemNN(i)));
    return out;
}

// Drives a cursor without any database: Scan parses, Var sets provider variables, Bind
// substitutes, and Text, Display and Params show the outcome. Scan must come before Bind.
class DbBindTest : public testing::Test {
protected:
    // Scans in style 3, repeats removed, as literal binding is used.
    void Scan(const char16_t* statement) {
        cursor.ParseStatement(Xe_WString(statement), XE_DBSTYLE_LITERAL, 1);
        cursor.RemoveDupVars();
    }
    int Bind(const Xe_Dataset* ds = nullptr, int row = 0, int fromDeleted = 0) {
        // The whole result is kept in last, so that a test can look at the arguments of a failure
        // as well as its code.
        last = cursor.ReplaceBindValues(&provider, chain, ds, row, fromDeleted);
        return last.GetLastCode();
    }
    std::string Text() const { return U8(cursor.GetSubstitutedText()); }
    std::string Display() const { return U8(cursor.GetDisplayText()); }
    void Var(const WCHAR* name, const Xe_Variant& value) { provider.SetVar(name, value); }

    DbProvider provider;
    DbScanCursor cursor;
    // Null means that the lookup has no chain to search. A test that sets it must keep the chain
    // alive until its last Bind.
    Xe_VariableListChain* chain = nullptr;
    Xe_Result last;
};

TEST_F(DbBindTest, TextsAndDatesBecomeParametersAndShowQuoted) {
    Scan(u"update t set a = :a, b = :b, c = :c, d = :d where k = :k");
    Var(u"a", Xe_Variant(Xe_WString(u"it's")));
    Var(u"b", Xe_Variant(Xe_WString()));
    Var(u"c", Xe_Variant());
    Xe_Variant date;
    date.SetDate(2024, 1, 31, 0, 0, 0);
    Var(u"d", date);
    Var(u"k", Xe_Variant((LONG)42));
    ASSERT_EQ(0, Bind());
    EXPECT_EQ("update t set a = ?, b = ?, c = NULL, d = ? where k = 42", Text());
    // Three parameters for five variables: the NULL and the number are written into the text. The
    // quote in "it's" is doubled in the display text but not in the parameter.
    EXPECT_EQ((std::vector<std::u16string>{u"it's", u"", u"20240131"}), Params(cursor));
    EXPECT_EQ("update t set a = 'it''s', b = '', c = NULL, d = '20240131' where k = 42", Display());
    // The positions are those of the "?" of each parameter.
    const std::u16string text((const WCHAR*)cursor.GetSubstitutedText());
    ASSERT_EQ(3u, cursor.GetTextParamPositions().size());
    for (int at : cursor.GetTextParamPositions()) EXPECT_EQ(u'?', text.at((size_t)at));
}

TEST_F(DbBindTest, NumbersAreCLocaleLiterals) {
    // The minus before :e meets the value -5. Written side by side they would give "--", which
    // starts a comment in SQL, so the expected text has a space between them.
    Scan(u"select * from t where a = :a and b = :b and c = :c and d = :d and e = -:e");
    Var(u"a", Xe_Variant(1.5));
    // This sum is not exactly 0.3 in a double, and the literal must carry all 17 digits to give
    // the same value back.
    Var(u"b", Xe_Variant(0.1 + 0.2));
    Xe_Variant amount;
    amount.SetCurrency(u"-12.5");
    Var(u"c", amount);
    Var(u"d", Xe_Variant(1e-12));
    Var(u"e", Xe_Variant((LONG)-5));
    // A decimal comma in the run-time locale changes nothing.
    XeSetLocale(u"de-DE");
    ASSERT_EQ(0, Bind());
    EXPECT_EQ("select * from t where a = 1.5 and b = 0.30000000000000004 and c = -12.5 and "
              "d = 1e-12 and e = - -5",
              Text());
    EXPECT_TRUE(cursor.GetTextParams().Count() == 0);
}

TEST_F(DbBindTest, AValueThatLooksLikeAPlaceholderStaysAValue) {
    Scan(u"select * from t where c = :a and d = :b");
    // The value holds "?b?" while b is also a variable. If values were put in first and the text
    // searched again, the 5 would end up inside this one.
    Var(u"a", Xe_Variant(Xe_WString(u"x?b?y")));
    Var(u"b", Xe_Variant((LONG)5));
    ASSERT_EQ(0, Bind());
    EXPECT_EQ("select * from t where c = ? and d = 5", Text());
    EXPECT_EQ((std::vector<std::u16string>{u"x?b?y"}), Params(cursor));
}

TEST_F(DbBindTest, AQuotedPlaceholderLookInTheStatementIsNotRewritten) {
    // Here the look-alike stands in the statement's own quoted text, so just the :b outside the
    // quotes may be replaced.
    Scan(u"select * from t where c = '?b?' and d = :b");
    Var(u"b", Xe_Variant((LONG)7));
    ASSERT_EQ(0, Bind());
    EXPECT_EQ("select * from t where c = '?b?' and d = 7", Text());
}

TEST_F(DbBindTest, SqlInAValueArrivesAsOneParameter) {
    Scan(u"insert into t (a, b) values (:a, :b)");
    Var(u"a", Xe_Variant(Xe_WString(u"'); drop table t; --")));
    // The last character needs two UTF-16 units, so this also checks that a surrogate pair comes
    // through unbroken.
    Var(u"b", Xe_Variant(Xe_WString(u"\u00e9\u4e2d\U0001F600")));
    ASSERT_EQ(0, Bind());
    EXPECT_EQ("insert into t (a, b) values (?, ?)", Text());
    // Characters outside any code page stay as they are.
    EXPECT_EQ((std::vector<std::u16string>{u"'); drop table t; --", u"\u00e9\u4e2d\U0001F600"}),
              Params(cursor));
}

TEST_F(DbBindTest, OneVariableAtTwoPlaces) {
    // Scan leaves k in the variable list once, yet both places must be filled, and the value is
    // repeated because each "?" needs its own parameter.
    Scan(u"select * from t where a = :k or b = :k");
    Var(u"k", Xe_Variant(Xe_WString(u"v")));
    ASSERT_EQ(0, Bind());
    EXPECT_EQ("select * from t where a = ? or b = ?", Text());
    EXPECT_EQ((std::vector<std::u16string>{u"v", u"v"}), Params(cursor));
}

TEST_F(DbBindTest, TheProviderThenTheChainThenTheDataset) {
    // The sources overlap on purpose: a is in all three, b in the chain and the dataset, c in the
    // dataset alone. The values 1, 2 and 3 tell which source won.
    Scan(u"select * from t where a = :a and b = :b and c = :c");
    Xe_VariableList list;
    list.AddVariable(u"a", Xe_Variant((LONG)2));
    list.AddVariable(u"b", Xe_Variant((LONG)2));
    Xe_VariableListChain c(&list);
    chain = &c;
    Var(u"a", Xe_Variant((LONG)1));
    Xe_Dataset ds =
        DbTable({{u"a", XE_COL_INT}, {u"b", XE_COL_INT}, {u"c", XE_COL_INT}}, {{u"3", u"3", u"3"}});
    ASSERT_EQ(0, Bind(&ds, 0));
    EXPECT_EQ("select * from t where a = 1 and b = 2 and c = 3", Text());
}

TEST_F(DbBindTest, OldValuesAndNullCells) {
    Scan(u"update t set price = :price, name = :name, qty = :qty where price = :price_old");
    Xe_Dataset ds =
        DbTable({{u"price", XE_COL_INT}, {u"name", XE_COL_STRING}, {u"qty", XE_COL_INT}},
                {{u"10", nullptr, nullptr}});
    // Changes the loaded price from 10 to 12, so the current and the original value differ and
    // :price and :price_old can be told apart.
    ds.SetColumn(0, 0, (LONG)12);
    ASSERT_EQ(4, ds.GetRowType(0));
    ASSERT_EQ(0, Bind(&ds, 0));
    // price_old is the row's original price; a null text cell is the empty text, a
    // null number cell NULL.
    EXPECT_EQ("update t set price = 12, name = ?, qty = NULL where price = 10", Text());
    EXPECT_EQ((std::vector<std::u16string>{u""}), Params(cursor));
}

TEST_F(DbBindTest, DeletedRowsWithTheFlag) {
    Scan(u"delete from t where id = :id and id2 = :id_old");
    Xe_Dataset ds = DbTable({{u"id", XE_COL_INT}}, {{u"1"}, {u"2"}, {u"3"}});
    // Takes the row with id 2 out, which makes it row 0 among the deleted rows. With the flag, row
    // 0 therefore gives 2 for both id and id_old; without it, row 0 is still the row with id 1.
    ds.DeleteRow(1);
    ASSERT_EQ(1, ds.GetDelRowCount());
    ASSERT_EQ(0, Bind(&ds, 0, 1));
    EXPECT_EQ("delete from t where id = 2 and id2 = 2", Text());
    // A row below 0 counts as row 0.
    ASSERT_EQ(0, Bind(&ds, -1, 0));
    EXPECT_EQ("delete from t where id = 1 and id2 = 1", Text());
}

TEST_F(DbBindTest, FailuresNameTheVariable) {
    Scan(u"update t set a = :a where b = :missing");
    Xe_Buffer bytes;
    bytes.Set(reinterpret_cast<const BYTE*>("ab"), 2);
    Var(u"a", Xe_Variant((LONG)1));
    // a has a value, so the failure can come from the second variable alone, and the argument must
    // name that one.
    EXPECT_EQ(XE_DBERR_NO_VALUE, Bind());
    ASSERT_EQ(1, last.Count());
    EXPECT_EQ("missing", U8(*last[0].GetArg(0)));
    Xe_Variant blob;
    blob.SetBinary(bytes);
    // The same variable now exists but holds binary data, which moves the failure from a missing
    // value to a type that cannot be bound.
    Var(u"missing", blob);
    EXPECT_EQ(XE_DBERR_BIND_TYPE, Bind());
    EXPECT_EQ("missing", U8(*last[0].GetArg(0)));
    // A number with no literal cannot be bound either.
    Var(u"missing", Xe_Variant(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(XE_DBERR_BIND_TYPE, Bind());
}

TEST_F(DbBindTest, UnpreparedAndWithoutVariables) {
    // Nothing has been scanned yet, which is an error. A scanned statement without variables, as
    // below, succeeds and comes out unchanged.
    EXPECT_EQ(-1, Bind());
    Scan(u"delete from t");
    EXPECT_EQ(0, Bind());
    EXPECT_EQ("delete from t", Text());
}

// Calls the static lookup directly, with no cursor or dataset, as the ordered binding of a driver
// uses it.
TEST(DbBindLookup, DriversShareTheLookup) {
    DbProvider provider;
    Xe_VariableList list;
    list.AddVariable(u"a", Xe_Variant((LONG)2));
    Xe_VariableListChain chain(&list);
    provider.SetVar(u"a", Xe_Variant((LONG)1));
    Xe_Variant v;
    EXPECT_EQ(0, Xe_AdapterDBCursor::FindBindValue(&provider, &chain, nullptr, -1, 0, u"a", v));
    EXPECT_EQ(1, v.ToInteger());
    // The extra last argument turns the order round: the chain's 2 is found before the provider's
    // 1.
    EXPECT_EQ(0, Xe_AdapterDBCursor::FindBindValue(&provider, &chain, nullptr, -1, 0, u"a", v, 1));
    EXPECT_EQ(2, v.ToInteger());
    EXPECT_EQ(XE_DBERR_NO_VALUE,
              Xe_AdapterDBCursor::FindBindValue(&provider, &chain, nullptr, -1, 0, u"b", v));
}

} // namespace
