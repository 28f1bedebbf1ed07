// The compiler: op lists, compile states and the exact error texts.
#include <gtest/gtest.h>

#include <string>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeScriptLib/Xe_Expr.h"
#include "script_doubles.h"

namespace {

// The ops as text: names and literals by their text, operators by their token,
// markers as "M", the end as "end".
std::string Dump(const Xe_Expr& e) {
    std::string out;
    const Xe_ExprOpList& list = e.GetOpList();
    for (int i = 0; i < list.GetCount(); ++i) {
        const Xe_ExprOp* op = list.GetItem(i);
        if (!out.empty()) out += ' ';
        // A marker is shown by its code and the end by a word; every other op prints m_strText, so
        // a dump shows names and operators as the compiler kept them.
        if (op->m_nCode == XE_OP_REDUCE) out += 'M';
        else if (op->m_nCode == XE_OP_END) out += "end";
        else out += xetest::Narrow(op->m_strText);
    }
    return out;
}

LONG Compile(Xe_Expr& e, const WCHAR* text, Xe_WString& error) {
    // Setting the text drops any earlier compile, which lets one Xe_Expr be used for several
    // texts. The result is the compile state, and error receives the message.
    e.SetExpr(text);
    return e.Parse(error);
}

TEST(ExprCompile, OpListDumps) {
    struct Case {
        const WCHAR* text;
        const char* dump;
    } cases[] = {
        {u"a + b * c - d", "a + b * c M M - d end"},
        {u"a * (b) + c", "a * ( b ) M + c end"},
        {u"x * a[b[1]] + 2", "x * a [ b [ 1 ] ] M + 2 end"},
        {u"-a * b", "- a * b end"},
        {u"a or b and c", "a or b and c end"},
        {u"a and b or c", "a and b M or c end"},
        {u"!a + b", "! a M + b end"},
        {u"f(a, b)", "f ( a , b ) end"},
        {u"10 - 4 - 3", "10 - 4 M - 3 end"},
    };
    // A marker closes an operation before a weaker or equal operator follows. In "a + b * c - d"
    // the minus closes first the product and then the sum, hence "M M"; in "10 - 4 - 3" it closes
    // 10 - 4, which keeps subtraction left to right. Operations still open at the end get no
    // marker.
    for (const auto& c : cases) {
        Xe_Expr e;
        Xe_WString error;
        EXPECT_EQ(Compile(e, c.text, error), XE_EXPR_GENERAL) << xetest::Narrow(c.text);
        EXPECT_EQ(Dump(e), c.dump) << xetest::Narrow(c.text);
    }
}

TEST(ExprCompile, OpCodes) {
    Xe_Expr e;
    Xe_WString error;
    ASSERT_EQ(Compile(e, u"i++ + ++j - a.b(1) + ref(x) + 'q\\tz' + 2.5 + true", error), 0);
    const Xe_ExprOpList& l = e.GetOpList();
    EXPECT_EQ(l.GetItem(0)->m_nCode, XE_OP_NAME);
    // The same two characters give different codes by position: after the name i they are a step
    // after reading, and after the plus they are a step before j.
    EXPECT_EQ(l.GetItem(1)->m_nCode, XE_OP_POSTINC);
    EXPECT_EQ(l.GetItem(2)->m_nCode, XE_OP_ADD);
    EXPECT_EQ(l.GetItem(3)->m_nCode, XE_OP_PREINC);
    // Markers shift the later ops, so these are found by code rather than by a fixed index; -1
    // means not found.
    int member = -1, ref = -1, str = -1, dec = -1, cst = -1;
    for (int i = 0; i < l.GetCount(); ++i) {
        unsigned short c = l.GetItem(i)->m_nCode;
        if (c == XE_OP_MEMBERCALL) member = i;
        if (c == XE_OP_REF) ref = i;
        if (c == XE_OP_STRING) str = i;
        if (c == XE_OP_DECIMAL) dec = i;
        if (c == XE_OP_CONST) cst = i;
    }
    ASSERT_GE(member, 0);
    EXPECT_EQ(xetest::Narrow(l.GetItem(member)->m_strText), "b");
    EXPECT_GE(ref, 0);
    ASSERT_GE(str, 0);
    // The expression holds a backslash followed by t, and the compiler has already turned the pair
    // into one tab in the op's text.
    EXPECT_TRUE(l.GetItem(str)->m_strText == Xe_WString(u"q\tz"));
    ASSERT_GE(dec, 0);
    EXPECT_DOUBLE_EQ(l.GetItem(dec)->m_number.d, 2.5);
    EXPECT_GE(cst, 0);
    // With no parenthesis after it, b is a plain member instead of a member call. It sits at index
    // 1, so the dot takes no op of its own.
    ASSERT_EQ(Compile(e, u"a.b", error), 0);
    EXPECT_EQ(e.GetOpList().GetItem(1)->m_nCode, XE_OP_MEMBER);
}

TEST(ExprCompile, States) {
    struct Case {
        const WCHAR* text;
        LONG state;
    } cases[] = {
        {u"", XE_EXPR_EMPTY},          {u"   ", XE_EXPR_EMPTY},        {u"x", XE_EXPR_SINGLENAME},
        {u"42", XE_EXPR_CONSTANT},     {u"'s'", XE_EXPR_CONSTANT},     {u"null", XE_EXPR_CONSTANT},
        {u"trace(a)", XE_EXPR_TRACE},  {u"TraceVar(a)", XE_EXPR_TRACE}, {u"f(a)", XE_EXPR_GENERAL},
        {u"[a, b, c]", XE_EXPR_LIST},  {u"a - - b", XE_EXPR_SYNTAXERROR},
    };
    // Blank text counts as empty, a trace name is recognised in mixed case, and a bracketed list
    // has a state of its own instead of being a general expression.
    for (const auto& c : cases) {
        Xe_Expr e;
        Xe_WString error;
        EXPECT_EQ(Compile(e, c.text, error), c.state) << xetest::Narrow(c.text);
    }
    Xe_Expr e;
    Xe_WString error;
    ASSERT_EQ(Compile(e, u"42", error), XE_EXPR_CONSTANT);
    // A constant can be read straight from its first op, with no context and no evaluation;
    // integers are in m_number.n and decimals in m_number.d.
    EXPECT_EQ(e.GetFirstOp()->m_nCode, XE_OP_INTEGER);
    EXPECT_EQ(e.GetFirstOp()->m_number.n, 42);

    // The second form keeps only the inner text of a bracketed list.
    Xe_Expr list(u"  [a, b, c] ");
    EXPECT_EQ(list.Parse(error), XE_EXPR_LIST);
    // Parsing rewrites the stored text: the outer blanks and the brackets are gone, so GetText no
    // longer returns what was passed in.
    EXPECT_EQ(xetest::Narrow(list.GetText()), "a, b, c");
    EXPECT_EQ(list.GetState(), XE_EXPR_LIST);

    // Setting text again returns to the uncompiled state.
    list.SetExpr(u"1");
    EXPECT_EQ(list.GetState(), XE_EXPR_UNCOMPILED);
    Xe_Expr copy(list);
    EXPECT_EQ(copy.GetState(), XE_EXPR_UNCOMPILED);
}

TEST(ExprCompile, DecimalIgnoresCommaLocale) {
    // The locale outlives this test, so it is saved here and put back on the last line. The checks
    // between are EXPECT and not ASSERT, because an early return would leave the comma locale set
    // for later tests.
    unsigned int lcid = XeGetLCID();
    XeSetLCID(1031); // a locale that writes decimals with a comma
    Xe_Expr e;
    Xe_WString error;
    EXPECT_EQ(Compile(e, u"1.5", error), XE_EXPR_CONSTANT);
    EXPECT_DOUBLE_EQ(e.GetFirstOp()->m_number.d, 1.5);
    EXPECT_EQ(Compile(e, u".5", error), XE_EXPR_CONSTANT);
    EXPECT_DOUBLE_EQ(e.GetFirstOp()->m_number.d, 0.5);
    XeSetLCID(lcid);
}

TEST(ExprCompile, ErrorTexts) {
    struct Case {
        const WCHAR* text;
        const char* error;
    } cases[] = {
        {u"a - - b", "Invalid Operator -"},
        {u"a + + b", "Invalid Operator +"},
        {u"a * * b", "Invalid Operator *"},
        {u"(* b)", "Invalid Operator *"},
        {u"a / / b", "Invalid Operator /"},
        {u"a + % b", "Invalid Operator %"},
        {u"a + == b", "Invalid Operator ="},
        {u"a + = b", "Invalid Operator ="},
        {u"a + < b", "Invalid Operator <"},
        {u"a + <= b", "Invalid Operator <="},
        {u"a + <> b", "Invalid Operator <>"},
        {u"a + > b", "Invalid Operator >"},
        {u"a + >= b", "Invalid Operator >="},
        {u"a + && b", "Invalid Operator &&"},
        {u"a + || b", "Invalid Operator ||"},
        {u"a + and b", "Invalid Operator and"},
        {u"a + or b", "Invalid Operator or"},
        {u"a + != b", "Invalid Operator !="},
        {u"a + !b", "Invalid Operator !"},
        {u"x[!b]", "Invalid Operator !"},
        {u"1(2)", "Invalid token '(' : "},
        {u"a + [1]", "Invalid token '[' : "},
        {u"a[1 + ]", "Invalid token ']' : "},
        {u"(a + )", "Invalid token ))"},
        {u"a.", "Fail to Find Token "},
        {u"12ab", "Invalid Token 12ab"},
        {u"a & b", "Invalid Operator &"},
        {u"a | b", "Invalid Operator |"},
    };
    // The messages are compared whole, including trailing blanks: "a." ends in a blank because no
    // token follows the dot. An operator may also be named in part, as "a + == b" reports only
    // "=".
    for (const auto& c : cases) {
        Xe_Expr e;
        Xe_WString error;
        EXPECT_EQ(Compile(e, c.text, error), XE_EXPR_SYNTAXERROR) << xetest::Narrow(c.text);
        EXPECT_EQ(xetest::Narrow(error), c.error) << xetest::Narrow(c.text);
    }
    // The counterpart of the errors above: "!" may follow "=", "and" or an opening parenthesis,
    // though not "+" or "[", and a minus may open an expression or follow "=".
    for (const WCHAR* ok : {u"a = -b", u"a = !b", u"(!b)", u"-a * b", u"x = 'a' and !y"}) {
        Xe_Expr e;
        Xe_WString error;
        EXPECT_EQ(Compile(e, ok, error), XE_EXPR_GENERAL) << xetest::Narrow(ok);
    }
}

TEST(ExprCompile, OpListBlocks) {
    Xe_ExprOpList sized(100);
    // The requested block size is not taken as given: 100 becomes 64, while 0 and 5000 both give
    // 256.
    EXPECT_EQ(sized.GetBlockSize(), 64);
    EXPECT_EQ(Xe_ExprOpList(0).GetBlockSize(), 256);
    EXPECT_EQ(Xe_ExprOpList(5000).GetBlockSize(), 256);
    Xe_ExprOpList list(4);
    EXPECT_EQ(list.GetItem(0), nullptr);
    // Each code carries its own index, so item 7 must read 0x1007. Ten items are more than the 4
    // asked for as a block size.
    for (int i = 0; i < 10; ++i) list.Append()->m_nCode = (unsigned short)(0x1000 + i);
    EXPECT_EQ(list.GetCount(), 10);
    // Index -1 stands for the last item, while an index into an empty list gives null.
    EXPECT_EQ(list.GetItem(-1)->m_nCode, 0x1009);
    Xe_ExprOpList copy;
    copy = list;
    EXPECT_EQ(copy.GetCount(), 10);
    EXPECT_EQ(copy.GetItem(7)->m_nCode, 0x1007);
    Xe_ExprOp* kept = list.GetItem(3);
    list.Start();
    // Start empties the list for reuse, and the next Append hands out slot 0 again. The pointer
    // taken before it is only compared with null, never read through.
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Append(), list.GetItem(0));
    EXPECT_NE(kept, nullptr);
    // A long expression compiles across many blocks.
    std::u16string text = u"1";
    // The 301 literals and 300 plus signs make 601 ops before any marker, more than two blocks of
    // 256. Evaluating them to 301 shows that no op is lost where one block ends and the next
    // begins.
    for (int i = 0; i < 300; ++i) text += u" + 1";
    Xe_Expr e(text.c_str());
    Xe_WString error;
    EXPECT_EQ(e.Parse(error), XE_EXPR_GENERAL);
    Xe_Variant v;
    xetest::TestContext ctx;
    EXPECT_EQ(e.ExecExpr(&ctx, v), 0);
    EXPECT_EQ(v.ToInteger(), 301);
}

} // namespace
