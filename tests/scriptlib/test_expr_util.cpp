// The expression text readers: tokens, numbers, names, constants, well-formedness.
#include <gtest/gtest.h>

#include <string>

#include "XeScriptLib/Xe_ExprUtil.h"

namespace {

// Exercises the static readers of Xe_ExprUtil, most of them through tables of input text and
// expected answer. The early tests cover the low-level steps: cutting one token, finding the end
// of a quote or word, and classing text as number, name, token type or constant. The last two
// judge whole expressions, where 0 means well-formed and an XE_EXPR_ code tells what is wrong.
// Tests share no state, so they can run in any order. The readers take a pointer and a count, and
// Len narrows the string's size to the int they expect.
int Len(const std::u16string& s) { return (int)s.size(); }

// The result is the token's end counted from the start of the text, so it equals skip plus length:
// three blanks and "<=" give 3 + 2 = 5. Text of blanks alone breaks that sum, with 5 skipped but a
// result of 0.
TEST(ExprUtil, FindTokenVectors) {
    struct Case {
        std::u16string text;
        int result, skip, length;
    } cases[] = {
        {u"   <= b", 5, 3, 2},
        {u".9", 2, 0, 2},
        {u".5+1", 2, 0, 2},
        {u"x.y", 1, 0, 1},
        {u"12.5*2", 4, 0, 4},
        {u"1.2.3", 3, 0, 3},
        {u"==", 2, 0, 2},
        {u"<>", 2, 0, 2},
        {u"!=", 2, 0, 2},
        {u"!a", 1, 0, 1},
        {u"&&", 2, 0, 2},
        {u"||", 2, 0, 2},
        {u"++i", 2, 0, 2},
        {u"--", 2, 0, 2},
        {u"'a\\'b' c", 6, 0, 6},
        {u"  \t\r\n", 0, 5, 0},
        {u"", 0, 0, 0},
        {u"abc(", 3, 0, 3},
        {u"a'b'", 1, 0, 1},
    };
    for (const auto& c : cases) {
        // No case expects -9, so an output the call leaves unwritten fails the checks below.
        int skip = -9, length = -9;
        EXPECT_EQ(Xe_ExprUtil::FindToken(c.text.c_str(), Len(c.text), skip, length), c.result)
            << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(skip, c.skip) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(length, c.length) << std::string(c.text.begin(), c.text.end());
    }
    // Starting from 1 proves that null text resets both outputs, even with a count of 4.
    int skip = 1, length = 1;
    EXPECT_EQ(Xe_ExprUtil::FindToken(nullptr, 4, skip, length), 0);
    EXPECT_EQ(skip, 0);
    EXPECT_EQ(length, 0);
}

TEST(ExprUtil, FindTokenInvalid) {
    int skip, length;
    std::u16string open = u"  \"abc";
    Xe_ExprUtil::FindToken(open.c_str(), Len(open), skip, length);
    // An unclosed quote is reported through a negative length.
    EXPECT_LT(length, 0);
    EXPECT_EQ(Xe_ExprUtil::FindQuotEnd(u"\"abc", 4, u'"'), XE_EXPR_OPEN_DQUOTE);
    EXPECT_EQ(Xe_ExprUtil::FindQuotEnd(u"'abc", 4, u'\''), XE_EXPR_OPEN_SQUOTE);
    // The final quote follows a backslash, so it belongs to the text and does not close it.
    EXPECT_EQ(Xe_ExprUtil::FindQuotEnd(u"'a\\'", 4, u'\''), XE_EXPR_OPEN_SQUOTE);
    std::u16string amp = u"a & b";
    // Reading starts at the blank after a; the lone & is no operator and gives length -1, where
    // "&&" gives 2.
    Xe_ExprUtil::FindToken(amp.c_str() + 1, Len(amp) - 1, skip, length);
    EXPECT_EQ(length, -1);
    // A count beyond the terminator stops at it.
    EXPECT_EQ(Xe_ExprUtil::FindWordEnd(u"ab", 10), 2);
    // A character that cannot begin a word still counts as one, so the end is past the start.
    EXPECT_EQ(Xe_ExprUtil::FindWordEnd(u"#x", 2), 1);
}

// ChkNumber gives 1 for a whole number, 2 when there is one decimal point and 0 otherwise. No
// digit is required: "+" gives 1 and "." gives 2. Empty text is neither number nor name.
TEST(ExprUtil, ChkNumberAndName) {
    struct Case {
        std::u16string text;
        int number, name;
    } cases[] = {
        {u"-12", 1, 0},  {u"3.5", 2, 0},   {u"1.2.3", 0, 0}, {u"1 2", 0, 0}, {u"+", 1, 0},
        {u".", 2, 0},    {u"1\\2", 0, 0},  {u"abc", 0, 1},   {u"9ab", 0, 0}, {u"_x9", 0, 1},
        {u"\u00e9t\u00e9", 0, 1}, {u"a.b", 0, 0}, {u"", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Xe_ExprUtil::ChkNumber(c.text.c_str(), Len(c.text)), c.number)
            << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(Xe_ExprUtil::ChkName(c.text.c_str(), Len(c.text)), c.name)
            << std::string(c.text.begin(), c.text.end());
    }
}

TEST(ExprUtil, TokenTypesAndConstants) {
    EXPECT_EQ(Xe_ExprUtil::GetTokenType(nullptr), -1);
    // Blanks and backslashes are passed over before the type is chosen, so nothing remains here,
    // while " \(" below still yields the type of "(".
    EXPECT_EQ(Xe_ExprUtil::GetTokenType(u"  \\ "), -1);
    EXPECT_EQ(Xe_ExprUtil::GetTokenType(u" ,"), 1);
    EXPECT_EQ(Xe_ExprUtil::GetTokenType(u"["), 2);
    EXPECT_EQ(Xe_ExprUtil::GetTokenType(u" \\("), 3);
    EXPECT_EQ(Xe_ExprUtil::GetTokenType(u"]"), 9);
    EXPECT_EQ(Xe_ExprUtil::GetTokenType(u"."), 4);
    EXPECT_EQ(Xe_ExprUtil::GetTokenType(u"x"), 0);

    EXPECT_EQ(Xe_ExprUtil::IsConstant(u"NIL", 3), 1);
    EXPECT_EQ(Xe_ExprUtil::IsConstant(u"False", 5), 1);
    // The whole text must match, in any letter case; a longer word that begins with a constant is
    // not one.
    EXPECT_EQ(Xe_ExprUtil::IsConstant(u"nulls", 5), 0);
    // Starts as an integer so that the check for XE_VAR_NULL shows the type was replaced.
    Xe_Variant v((LONG)5);
    EXPECT_EQ(Xe_ExprUtil::GetConstant(Xe_WString(u"NULL"), v), 1);
    EXPECT_EQ(v.vt, XE_VAR_NULL);
    EXPECT_EQ(Xe_ExprUtil::GetConstant(Xe_WString(u"True"), v), 1);
    EXPECT_EQ(v.vt, XE_VAR_INTEGER);
    EXPECT_EQ(v.ToInteger(), 1);
    EXPECT_EQ(Xe_ExprUtil::GetConstant(Xe_WString(u"yes"), v), 0);
    // The 1 left by "True" is still there: an unknown word returns 0 and leaves the variant alone.
    EXPECT_EQ(v.ToInteger(), 1);
    EXPECT_EQ(Xe_ExprUtil::GetConstant(Xe_WString(), v), 0);

    Xe_ExprObjInfo info;
    EXPECT_EQ(Xe_ExprUtil::GetExprVarType(nullptr, Xe_WString(), info), -1);
    EXPECT_EQ(Xe_ExprUtil::GetExprVarType(nullptr, Xe_WString(u"a"), info), 1);
    // A plain object knows no names, so the lookup gives XE_EXPR_NOTFOUND, whereas a null object
    // gives 1 for the same name.
    Xe_ExprObject bare;
    EXPECT_EQ(Xe_ExprUtil::GetExprVarType(&bare, Xe_WString(u"a"), info), XE_EXPR_NOTFOUND);
}

// Commas show how the verdict depends on the enclosing bracket: they pass in call arguments, even
// trailing as in "f(a,)", and in a list that opens the expression, but not in an index such as
// "x[1, 2]" or outside brackets.
TEST(ExprUtil, IsValidExprCodes) {
    struct Case {
        std::u16string text;
        int code;
    } cases[] = {
        {u"a.b(1, c[2]) + !d", 0},
        {u"a * * b", XE_EXPR_BAD_OPERATOR},
        {u"a b", XE_EXPR_TWO_OPERANDS},
        {u"x[1, 2]", XE_EXPR_BAD_COMMA},
        {u"f(a", XE_EXPR_BAD_END},
        {u"and b", 0},
        {u"", 0},
        {u"[a, b, c]", 0},
        {u"!= a", XE_EXPR_BAD_OPERATOR},
        {u"a !b", XE_EXPR_BAD_OPERATOR},
        {u"!-a", XE_EXPR_BAD_OPERATOR},
        {u"++i", 0},
        {u"i++", 0},
        {u"i++ ++", XE_EXPR_BAD_OPERATOR},
        {u"1(2)", XE_EXPR_BAD_OPEN},
        {u"a.(b)", XE_EXPR_BAD_OPEN},
        {u"a)", XE_EXPR_BAD_CLOSE},
        {u"(a +)", XE_EXPR_BAD_CLOSE},
        {u"(1)[2]", XE_EXPR_BAD_INDEX},
        {u"a]", XE_EXPR_BAD_INDEXEND},
        {u"a[]", XE_EXPR_BAD_INDEXEND},
        {u"a, b", XE_EXPR_BAD_COMMA},
        {u"f(a,)", 0},
        {u".a", XE_EXPR_BAD_DOT},
        {u"a + .", XE_EXPR_BAD_DOT},
        {u"12ab", XE_EXPR_BAD_WORD},
        {u"a +", XE_EXPR_BAD_END},
        {u"a.", XE_EXPR_BAD_END},
        {u"a[1", XE_EXPR_BAD_END},
        {u"'x' = \"y\"", 0},
        {u"a or b AND c", 0},
        {u"a & b", XE_EXPR_BAD_OPERATOR},
        {u"a | b", XE_EXPR_BAD_OPERATOR},
        {u"a && b || !c", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Xe_ExprUtil::IsValidExpr(c.text.c_str(), Len(c.text)), c.code)
            << std::string(c.text.begin(), c.text.end());
}

// Nesting 200 deep must neither fail nor lose track of which kind of bracket is open.
TEST(ExprUtil, IsValidExprDeepBrackets) {
    std::u16string deep;
    for (int i = 0; i < 200; ++i) deep += u"(";
    deep += u"a";
    for (int i = 0; i < 200; ++i) deep += u")";
    EXPECT_EQ(Xe_ExprUtil::IsValidExpr(deep.c_str(), Len(deep)), 0);
    std::u16string mixed;
    for (int i = 0; i < 100; ++i) mixed += u"f(x[";
    mixed += u"1";
    for (int i = 0; i < 100; ++i) mixed += u"])";
    EXPECT_EQ(Xe_ExprUtil::IsValidExpr(mixed.c_str(), Len(mixed)), 0);
    // The last character closes the outermost "f(", so a square bracket there mismatches only at
    // the very end, after 199 correct closings.
    mixed.back() = u']';
    EXPECT_EQ(Xe_ExprUtil::IsValidExpr(mixed.c_str(), Len(mixed)), XE_EXPR_BAD_INDEXEND);
    // With 199 closings for 200 openings, the text runs out while one bracket is open.
    deep.pop_back();
    EXPECT_EQ(Xe_ExprUtil::IsValidExpr(deep.c_str(), Len(deep)), XE_EXPR_BAD_END);
}

} // namespace
