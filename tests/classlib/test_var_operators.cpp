/*
 * Runs the variant operators for arithmetic, joining, comparing and and/or on pairs of operands
 * and pins the kind and the text of what comes out. Small builder functions make the operands, and
 * a table runner prints each result as type name plus text, so a wrong kind fails just like a
 * wrong value. Comparing and and/or return a number instead of filling a result, so they are
 * called directly with numeric operator codes. The later tests cover objects read through a
 * default property, references, and calls whose result variable is also an operand.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XeClassLib/Xe_Currency.h"
#include "XeClassLib/Xe_DateTime.h"
#include "XeClassLib/Xe_VarOperators.h"
#include "XeClassLib/Xe_Variant.h"
#include "test_object_double.h"

namespace {

Xe_Variant I(LONG n) {
    return Xe_Variant(n);
}
Xe_Variant D(double x) {
    return Xe_Variant(x);
}
Xe_Variant C(const WCHAR* amount) {
    return Xe_Variant(Xe_Currency(amount));
}
Xe_Variant S(const WCHAR* text) {
    return Xe_Variant(Xe_WString(text));
}
Xe_Variant Day(int y, int m, int d) {
    return Xe_Variant(Xe_DateTime(y, m, d, 0, 0, 0));
}
// The length comes from strlen, so the bytes end at the first zero byte: "ab" gives a blob of
// length 2.
Xe_Variant Blob(const char* bytes) {
    Xe_Variant v;
    v.SetBinary(reinterpret_cast<const unsigned char*>(bytes), (int)strlen(bytes));
    return v;
}
Xe_Variant Array(std::initializer_list<Xe_Variant> items) {
    Xe_VariantList list;
    for (const Xe_Variant& item : items)
        list.Add(item);
    return Xe_Variant(list);
}
// Default construction gives the null kind. It is const because the tables share it as their null
// operand.
const Xe_Variant N;

// Each code unit is cut down to one char, so the output matches the expected strings for ASCII
// text alone; keep table texts within ASCII.
std::string Utf8(const Xe_WString& s) {
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out += (char)s[i];
    return out;
}

// The type and the text of a value, e.g. "INTEGER 3", "null ".
std::string Show(const Xe_Variant& v) {
    return Utf8(Xe_WString(v.GetTypeString())) + " " + Utf8(v.ToString());
}

using Op = void (*)(const Xe_Variant&, const Xe_Variant&, Xe_Variant&);

// The operands are held by value, so the temporaries from the builders stay alive as long as the
// table does.
struct Row {
    Xe_Variant a, b;
    std::string expected;
};

// Runs one operator over a table. A failure does not stop the loop, and the message names the
// operator, the row index and both operands.
void Check(Op op, const char* name, const std::vector<Row>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        // The result starts out filled, so a row expecting "null " proves that the operator
        // cleared it and did not just leave it alone.
        Xe_Variant result = S(u"stale");
        op(rows[i].a, rows[i].b, result);
        EXPECT_EQ(Show(result), rows[i].expected)
            << name << " row " << i << ": " << Show(rows[i].a) << " , " << Show(rows[i].b);
    }
}

// Day count on the scale the date variants use. 2000-01-01 is day 730485 there, and 8780 days
// later is 739265.
const LONG kDay15 = 739265; // 2024-01-15

} // namespace

// Integers wrap at 32 bits, so INT_MAX plus 1 gives -2147483648. Null leaves the other operand
// unchanged, and a date plus a number stays a date, while two dates are joined as text. A numeric
// text adds as a number only beside a number: "1" plus 2 is 3, but "1" plus "2" is "12". Signs,
// leading blanks and a decimal point are accepted; a comma, an exponent, a second point, a lone
// point or an empty text makes it plain text.
TEST(VarOperators, Add) {
    Check(Var_Add, "Var_Add",
          {
              {I(1), I(2), "INTEGER 3"},
              {I(INT_MAX), I(1), "INTEGER -2147483648"},
              {I(1), D(2.5), "DECIMAL 3.5"},
              {I(1), C(u"2.5"), "CURRENCY 3.5"},
              {C(u"1.25"), C(u"2.5"), "CURRENCY 3.75"},
              {C(u"1.5"), D(0.25), "DECIMAL 1.75"},
              {S(u"a"), I(2), "STRING a2"},
              {I(2), S(u"a"), "STRING 2a"},
              {S(u"a"), S(u"b"), "STRING ab"},
              {S(u"1"), S(u"2"), "STRING 12"},
              {Day(2024, 1, 15), I(1), "DATE 20240116"},
              {I(1), Day(2024, 1, 15), "DATE 20240116"},
              {Day(2024, 1, 15), D(0.5), "DATE 20240115120000"},
              {Day(2024, 1, 15), Day(2024, 1, 16), "STRING 2024011520240116"},
              {Day(2024, 1, 15), S(u"x"), "STRING 20240115x"},
              {N, N, "null "},
              {N, I(5), "INTEGER 5"},
              {I(5), N, "INTEGER 5"},
              {N, S(u"x"), "STRING x"},
              {Array({I(1)}), I(2), "ARRAY [1,2]"},
              {Array({I(1)}), Array({S(u"a"), N}), "ARRAY [1,a,]"},
              {I(2), Array({I(1)}), "ARRAY [2,1]"},
              {Blob("ab"), Blob("c"), "BLOB [binary]"},
              {Blob("ab"), I(1), "STRING [binary]1"},
              // texts that count as numbers
              {S(u"1"), I(2), "INTEGER 3"},
              {I(2), S(u" -5"), "INTEGER -3"},
              {S(u"1.5"), I(2), "DECIMAL 3.5"},
              {S(u"1"), D(2.5), "DECIMAL 3.5"},
              {S(u"+2"), C(u"1.5"), "CURRENCY 3.5"},
              {S(u"1,5"), I(2), "STRING 1,52"},
              {S(u"1e3"), I(1), "STRING 1e31"},
              {S(u"1.2.3"), I(1), "STRING 1.2.31"},
              {S(u"."), I(1), "STRING .1"},
              {S(u""), I(1), "STRING 1"},
              {S(u"1"), Day(2024, 1, 15), "STRING 120240115"},
          });
    // A blob prints as "[binary]" whatever it holds, so the table cannot see its bytes. The length
    // is asserted first because memcmp reads three bytes.
    Xe_Variant blob;
    Var_Add(Blob("ab"), Blob("c"), blob);
    ASSERT_EQ(blob.GetConstBinary()->GetLength(), 3);
    EXPECT_EQ(0, memcmp(blob.GetConstBinary()->GetPtr(0), "abc", 3));
}

// Unlike adding, subtracting from a date gives a plain number: day 739265 minus integer 1 is
// INTEGER 739264, and minus the text "1" it is a DECIMAL. A null on the left counts as zero and
// negates the right side; a null on the right hands back the left operand as it is, so the text
// "2" stays a string. Text that is no number gives null here instead of being joined.
TEST(VarOperators, Sub) {
    Check(Var_Sub, "Var_Sub",
          {
              {I(5), I(7), "INTEGER -2"},
              {I(INT_MIN), I(1), "INTEGER 2147483647"},
              {S(u"x"), I(3), "null "},
              {I(3), S(u"x"), "null "},
              {I(5), N, "INTEGER 5"},
              {N, I(5), "INTEGER -5"},
              {N, D(2.5), "DECIMAL -2.5"},
              {N, C(u"2.5"), "CURRENCY -2.5"},
              {N, Day(2024, 1, 15), "CURRENCY -" + std::to_string(kDay15)},
              {N, N, "null "},
              {Day(2024, 1, 16), Day(2024, 1, 15), "DECIMAL 1"},
              {Day(2024, 1, 15), I(1), "INTEGER " + std::to_string(kDay15 - 1)},
              {I(kDay15 + 3), Day(2024, 1, 15), "INTEGER 3"},
              {Day(2024, 1, 15), D(0.5), "DECIMAL " + std::to_string(kDay15 - 1) + ".5"},
              {Day(2024, 1, 15), C(u"1"), "CURRENCY " + std::to_string(kDay15 - 1)},
              {I(3), C(u"0.5"), "CURRENCY 2.5"},
              {C(u"3"), D(0.5), "DECIMAL 2.5"},
              {D(3), I(1), "DECIMAL 2"},
              {Blob("a"), I(1), "null "},
              {Array({I(1)}), I(1), "null "},
              // texts that count as numbers
              {S(u"5"), I(2), "INTEGER 3"},
              {I(5), S(u"2.5"), "DECIMAL 2.5"},
              {S(u"5"), S(u"2"), "INTEGER 3"},
              {S(u"5"), S(u"2.5"), "DECIMAL 2.5"},
              {S(u"5"), D(0.5), "DECIMAL 4.5"},
              {S(u"5.5"), C(u"2"), "CURRENCY 3.5"},
              {Day(2024, 1, 15), S(u"1"), "DECIMAL " + std::to_string(kDay15 - 1)},
              {N, S(u"2"), "INTEGER -2"},
              {N, S(u"2.5"), "DECIMAL -2.5"},
              {S(u"2"), N, "STRING 2"},
          });
}

TEST(VarOperators, MulDivMod) {
    // 65536 times 65536 is 2 to the 32nd, whose low 32 bits are 0. Two currencies give a currency
    // when at least one is a whole amount, so 2.5 by 2 is CURRENCY 5, but 2.5 by 1.5 is DECIMAL
    // 3.75. The 3000000000 row checks an amount beyond the 32-bit integer range. A null operand
    // gives null, not zero.
    Check(Var_Mul, "Var_Mul",
          {
              {I(3), I(4), "INTEGER 12"},
              {I(65536), I(65536), "INTEGER 0"},
              {D(1.5), D(2), "DECIMAL 3"},
              {I(3), C(u"1.5"), "CURRENCY 4.5"},
              {C(u"1.5"), I(3), "CURRENCY 4.5"},
              {D(1.5), C(u"2"), "DECIMAL 3"},
              {Day(2024, 1, 15), I(2), "DECIMAL " + std::to_string(2 * kDay15)},
              {C(u"2.5"), C(u"2"), "CURRENCY 5"},
              {C(u"2"), C(u"2.5"), "CURRENCY 5"},
              {C(u"2"), C(u"3"), "CURRENCY 6"},
              {C(u"2.5"), C(u"1.5"), "DECIMAL 3.75"},
              {C(u"-1"), C(u"-3000000000"), "CURRENCY 3000000000"},
              {C(u"-2.5"), C(u"-3"), "CURRENCY 7.5"},
              {I(3), N, "null "},
              {S(u"x"), I(2), "null "},
              {S(u"3"), I(4), "INTEGER 12"},
              {S(u"1.5"), I(2), "DECIMAL 3"},
              {Blob("a"), I(2), "null "},
          });
    // Two integers divide to a decimal, so 7 by 2 is 3.5 and nothing is cut off. A divisor as
    // small as 1e-16 is treated like zero and gives null. A currency stays a currency when divided
    // by an integer, but turns into a decimal when the divisor is a decimal or a numeric text.
    Check(Var_Div, "Var_Div",
          {
              {I(7), I(2), "DECIMAL 3.5"},
              {I(1), I(0), "null "},
              {I(1), D(1e-16), "null "},
              {C(u"10"), I(4), "CURRENCY 2.5"},
              {C(u"10"), D(2.5), "DECIMAL 4"},
              {D(1), C(u"0.5"), "DECIMAL 2"},
              {S(u"9"), S(u"2"), "DECIMAL 4.5"},
              {C(u"9"), S(u"2"), "DECIMAL 4.5"},
              {S(u"x"), I(1), "null "},
              {N, I(1), "null "},
          });
    // A currency divided by zero does not become null as an integer does. It stays a currency
    // carrying an overflow mark, which is why the kind and the mark are checked here and not a
    // printed text.
    Xe_Variant marker;
    Var_Div(C(u"10"), I(0), marker);
    ASSERT_EQ(marker.vt, XE_VAR_CURRENCY);
    EXPECT_TRUE(marker.GetConstCurrency()->IsOverflow());
    // Both sides are cut to integers first, so 7.5 and 2.9 become 7 and 2 and leave 1. The sign
    // follows the left operand: -7 by 2 leaves -1, 7 by -2 leaves 1. INT_MIN by -1 must be handled
    // apart, because the plain C++ remainder is undefined when the quotient does not fit.
    Check(Var_Mod, "Var_Mod",
          {
              {I(7), I(2), "INTEGER 1"},
              {I(7), I(0), "null "},
              {I(-7), I(2), "INTEGER -1"},
              {I(7), I(-2), "INTEGER 1"},
              {D(7.9), I(2), "INTEGER 1"},
              {I(INT_MIN), I(-1), "INTEGER 0"},
              {C(u"7.5"), D(2.9), "INTEGER 1"},
              {S(u"7"), I(2), "INTEGER 1"},
              {S(u"7.9"), S(u"2"), "INTEGER 1"},
              {S(u"x"), I(2), "null "},
              {I(7), N, "null "},
          });
}

TEST(VarOperators, CatWritesBothTexts) {
    // Numbers are joined and not added, and two nulls give an empty string, not null.
    Check(Var_Cat, "Var_Cat",
          {
              {I(1), I(2), "STRING 12"},
              {N, N, "STRING "},
              {C(u"1.5"), Day(2024, 1, 15), "STRING 1.520240115"},
              {Array({I(1), S(u"a")}), S(u"!"), "STRING [1,a]!"},
          });
}

// A null or a blob against another kind fails every code, even the two that include equality, so
// "not less" does not imply "greater or equal". Decimals are compared with a small tolerance: a
// gap of 1e-13 counts as equal, while 1e-12 already makes 1 the smaller one.
TEST(VarOperators, Compare) {
    struct CmpRow {
        Xe_Variant a, b;
        const char* holds; // the codes that give 1: = > >= < <=
    } rows[] = {
        {N, N, "= >= <="},
        {N, I(0), ""},
        {I(0), N, ""},
        {I(1), I(2), "< <="},
        {I(1), D(1.0000000000001), "= >= <="},
        {I(1), D(1.000000000001), "< <="},
        {D(0.1 + 0.2), D(0.3), "= >= <="},
        {C(u"2.5"), D(2.5), "= >= <="},
        {Day(2024, 1, 15), I(kDay15), "= >= <="},
        {Day(2024, 1, 15), Day(2024, 1, 16), "< <="},
        {S(u"b"), I(9), "> >="},
        {S(u"abc"), S(u"ABC"), "> >="}, // code units
        {S(u"a"), S(u"B"), "> >="},
        {S(u"10"), I(9), "> >="},       // a numeric text compares by value
        {S(u"10"), D(10), "= >= <="},
        {I(9), S(u" 10"), "< <="},
        {S(u"1e1"), I(10), "> >="},     // as text: "1e1" after "10"
        {Blob("a"), I(1), ""},
        {Blob("a"), Blob("a"), "= >= <="},
        {Array({I(1)}), I(1), ""},
    };
    // Codes and names are matched by index, and their order must follow the order used in the
    // holds texts, since the whole string is compared.
    const short codes[] = {31, 32, 33, 34, 35};
    const char* names[] = {"=", ">", ">=", "<", "<="};
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        std::string got;
        for (int c = 0; c < 5; ++c)
            if (Var_Cmp(rows[i].a, rows[i].b, codes[c])) got += std::string(got.empty() ? "" : " ") + names[c];
        EXPECT_EQ(got, rows[i].holds) << "row " << i << ": " << Show(rows[i].a) << " , "
                                      << Show(rows[i].b);
        // A code just below the valid range gives 0 for each row, including those whose operands
        // are equal.
        EXPECT_EQ(Var_Cmp(rows[i].a, rows[i].b, 30), 0);
    }
}

// Code 41 is "and", 42 is "or". The text "true" counts as true in either case, while "abc" counts
// as false, so "abc" and 1 give 0. Two nulls are false under "or".
TEST(VarOperators, AndOr) {
    EXPECT_EQ(Var_AndOr(S(u"true"), I(0), 41), 0);
    EXPECT_EQ(Var_AndOr(S(u"true"), I(0), 42), 1);
    EXPECT_EQ(Var_AndOr(S(u"TRUE"), D(2.5), 41), 1);
    EXPECT_EQ(Var_AndOr(S(u"abc"), I(1), 41), 0);
    EXPECT_EQ(Var_AndOr(N, N, 42), 0);
    EXPECT_EQ(Var_AndOr(I(0), I(3), 7), 1); // any other code is or
}

// Objects take part through their default property.
TEST(VarOperators, ObjectsStandForTheirDefaultProperty) {
    TestObject seven(u"seven");
    seven.defaultProp = u"Value";
    seven.value = (LONG)7;
    TestObject failing(u"failing"); // names its property, but reading it fails
    failing.defaultProp = u"Value";
    failing.value = (LONG)3;
    failing.propertyResult = -1;
    TestObject plain(u"plain"); // no default property
    TestObject text(u"text");
    text.defaultProp = u"Value";
    text.value = Xe_WString(u"x");

    // The variant refers to the caller's object and does not clone it, so the test objects must
    // outlive each variant made here.
    auto obj = [](TestObject& o) {
        Xe_Variant v;
        v.SetObject(nullptr, nullptr, &o);
        return v;
    };
    // An object without a default property joins as its own text beside a number, and null plus
    // such an object yields the object itself.
    Check(Var_Add, "Var_Add",
          {
              {obj(seven), I(1), "INTEGER 8"},
              {I(1), obj(seven), "INTEGER 8"},
              {obj(seven), obj(seven), "INTEGER 14"},
              {obj(failing), I(1), "INTEGER 4"}, // the result code is not looked at
              {obj(plain), I(1), "STRING [object:plain]1"},
              {N, obj(plain), "object [object:plain]"},
          });
    // In subtraction an object without a default property acts like null: on the left it gives 0
    // minus 2, on the right it leaves the other side as it was.
    Check(Var_Sub, "Var_Sub",
          {
              {obj(seven), I(2), "INTEGER 5"},
              {obj(plain), I(2), "INTEGER -2"},
              {I(2), obj(plain), "INTEGER 2"},
              {S(u"x"), obj(plain), "STRING x"}, // a copy of the left operand
              {obj(plain), obj(plain), "null "},
              {obj(seven), obj(plain), "INTEGER 7"},
          });
    Check(Var_Mul, "Var_Mul",
          {
              {obj(seven), I(2), "INTEGER 14"},
              {obj(plain), I(2), "null "},
              {I(2), obj(plain), "null "},
          });
    Check(Var_Div, "Var_Div", {{obj(seven), I(2), "DECIMAL 3.5"}, {I(2), obj(plain), "null "}});
    Check(Var_Mod, "Var_Mod", {{obj(seven), I(2), "INTEGER 1"}});

    EXPECT_EQ(Var_Cmp(obj(seven), obj(seven), 31), 1);
    EXPECT_EQ(Var_Cmp(obj(seven), obj(plain), 31), 0);
    // The property-less object does not follow the null rule here: "greater" holds between the two
    // objects, whereas null against a number fails each code.
    EXPECT_EQ(Var_Cmp(obj(seven), obj(plain), 32), 1); // different objects count as greater
    EXPECT_EQ(Var_Cmp(obj(seven), I(7), 31), 1);
    EXPECT_EQ(Var_Cmp(D(6.5), obj(seven), 34), 1);
    EXPECT_EQ(Var_Cmp(obj(text), S(u"x"), 31), 1);
    EXPECT_EQ(Var_Cmp(obj(plain), I(0), 31), 0);
    EXPECT_EQ(Var_Cmp(obj(plain), I(0), 35), 0);
    EXPECT_EQ(Var_AndOr(obj(seven), I(1), 41), 1);

    // Nothing keeps a reference: the objects' counts are back where they started.
    EXPECT_EQ(seven.GetRefCount(), 1);
    // One add row returned this object as its result. Check has destroyed its rows and results by
    // now, so a count of 1 shows that no operator kept a reference.
    EXPECT_EQ(plain.GetRefCount(), 1);
}

TEST(VarOperators, ReferencesStandForTheirTargets) {
    Xe_Variant five = I(5);
    Xe_Variant ref;
    ref.SetReference(&five);
    Xe_Variant out;
    Var_Add(ref, I(3), out);
    EXPECT_EQ(Show(out), "INTEGER 8");
    Var_Sub(ref, ref, out);
    EXPECT_EQ(Show(out), "INTEGER 0");
    // A result of 2.5 also shows that the two calls before left the target at 5.
    Var_Mul(ref, D(0.5), out);
    EXPECT_EQ(Show(out), "DECIMAL 2.5");
    EXPECT_EQ(Var_Cmp(ref, I(5), 31), 1);
    EXPECT_EQ(Var_Cmp(I(4), ref, 34), 1);

    Xe_Variant none;
    // The kind is set by hand because SetReference with a null pointer produces a null variant,
    // not an empty reference.
    none.vt = XE_VAR_REFERENCE; // a reference without target reads as null
    EXPECT_EQ(Var_Cmp(none, N, 31), 1);
    Var_Add(none, I(2), out);
    EXPECT_EQ(Show(out), "INTEGER 2");

    // A result that is a reference receives the value in its target.
    Xe_Variant target;
    Xe_Variant into;
    into.SetReference(&target);
    Var_Add(I(1), I(2), into);
    EXPECT_EQ(Show(target), "INTEGER 3");
}

// An operator must finish reading its operands before it overwrites the result, because here they
// are the same variable.
TEST(VarOperators, ResultMayBeAnOperand) {
    Xe_Variant x = S(u"a");
    Var_Add(x, I(1), x);
    EXPECT_EQ(Show(x), "STRING a1");
    Xe_Variant list = Array({I(1)});
    // The list is both operands and the result. Exactly two items are expected, so the appending
    // must not run on over the items it has just added.
    Var_Add(list, list, list);
    EXPECT_EQ(Show(list), "ARRAY [1,1]");
    Xe_Variant c = C(u"10");
    Var_Div(c, I(4), c);
    EXPECT_EQ(Show(c), "CURRENCY 2.5");
}
