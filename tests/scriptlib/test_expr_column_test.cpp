// The column-against-literal test answers every row exactly as the evaluator does,
// and takes no condition of another shape or with a name the row context reads as
// something other than a column.
#include <gtest/gtest.h>

#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_DatasetCtx.h"
#include "XeScriptLib/Xe_ExprColumnTest.h"
#include "script_doubles.h"

using namespace xetest;

namespace {

// Integers with a null and negatives, texts in both cases with digits and the
// empty text, decimals on and between whole numbers, and a column named like a
// row word.
void Fill(Xe_Dataset& d) {
    // Column order matters: rows are filled by index below (0 is n, 1 is s, 2 is d, 3 is
    // rowcount), and FillByKind adds the same four columns in the same order so that it can copy
    // cell by cell.
    d.AddColumn(u"n", XE_COL_INT, 4, 1);
    d.AddColumn(u"s", XE_COL_STRING, 10, 1);
    d.AddColumn(u"d", XE_COL_DECIMAL, 8, 1);
    d.AddColumn(u"rowcount", XE_COL_INT, 4, 1);
    struct Row {
        LONG n;
        bool nNull;
        const char16_t* s;
        double d;
    } rows[] = {
        {3, false, u"b", 2.5},  {-1, false, u"B", 1.0},  {0, true, u"", 0.0},
        {5, false, u"10", -2.25}, {12, false, u"a", 2.0}, {3, false, nullptr, 7.75},
    };
    for (const Row& r : rows) {
        const int at = d.AppendRow(0);
        // A null cell is one that is never set. The text tells two cases apart: row 2 stores an
        // empty text, while row 5 has no text at all.
        if (!r.nNull) d.SetColumn(at, 0, r.n);
        if (r.s) d.SetColumn(at, 1, Xe_WString(r.s));
        d.SetColumn(at, 2, r.d);
        d.SetColumn(at, 3, (LONG)at);
    }
}

} // namespace

TEST(ExprColumnTest, AnswersEveryRowAsTheEvaluatorDoes) {
    // A third value, -1, asserts nothing about whether the condition is taken. Its answers are
    // still compared with the evaluator if it was bound.
    enum { NO, YES };
    struct Case {
        const char16_t* text;
        int taken;
    } cases[] = {
        {u"n < 5", YES},        {u"5 > n", YES},          {u"n == 3", YES},
        {u"n != 3", YES},       {u"n <> 3", YES},         {u"n >= 2.5", YES},
        {u"n <= -1", -1},       {u"n == null", YES},      {u"n == true", YES},
        {u"s == 'b'", YES},     {u"s < 'B'", YES},        {u"s > 5", YES},
        {u"'b' == s", YES},     {u"s == \"\"", YES},      {u"s >= \"10\"", YES},
        {u"d >= 2.5", YES},     {u"d == 2", YES},         {u"2 < d", YES},
        {u"n + 1 < 5", NO},     {u"(n < 5)", NO},         {u"n < 5 && s == 'b'", NO},
        {u"n < d", NO},         {u"rowcount > 1", NO},    {u"curdata == 1", NO},
        {u"nosuch < 5", NO},    {u"n", NO},               {u"1 < n < 7", NO},
        {u"n < ", NO},
    };
    Xe_Dataset d;
    Fill(d);
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(Xe_WString(c.text)));
        Xe_DatasetCtx ctx(nullptr, nullptr, &d, nullptr, nullptr);
        Xe_Expr expr(c.text);
        Xe_ExprColumnTest quick;
        for (int r = 0; r < d.GetRowCount(); ++r) {
            ctx.SetRowPosition(r, r, 0, -1);
            Xe_Variant v;
            expr.ExecExpr(&ctx, v);
            // Binding comes after the first ExecExpr because Bind refuses an expression that is
            // not yet compiled. It happens once, on row 0, and the same binding must then answer
            // the other rows as only the row position moves.
            if (r == 0) {
                const bool taken = quick.Bind(expr, ctx);
                if (c.taken >= 0) {
                    EXPECT_EQ(taken, c.taken == YES);
                }
            }
            if (!quick.IsBound()) continue;
            // A comparison answers 0 or 1, so -7 exposes an Eval that reports success without
            // writing its answer.
            LONG answer = -7;
            ASSERT_TRUE(quick.Eval(ctx, answer)) << "row " << r;
            // The type is checked on every row, so a comparison that meets a null, as n does in
            // row 2, must also come out of the evaluator as an integer.
            EXPECT_EQ(v.vt, XE_VAR_INTEGER) << "row " << r;
            EXPECT_EQ(answer, v.ToInteger()) << "row " << r;
        }
    }
}

TEST(ExprColumnTest, WaitsForTheFirstEvaluationAndFollowsTheColumns) {
    Xe_Dataset d;
    Fill(d);
    Xe_DatasetCtx ctx(nullptr, nullptr, &d, nullptr, nullptr);
    Xe_Expr expr(u"n < 5");
    Xe_ExprColumnTest quick;
    // An uncompiled text is left to the evaluator, which reports a bad one.
    EXPECT_FALSE(quick.Bind(expr, ctx));
    ctx.SetRowPosition(0, 0, 0, -1);
    Xe_Variant v;
    expr.ExecExpr(&ctx, v);
    ASSERT_TRUE(quick.Bind(expr, ctx));
    LONG answer = -1;
    ASSERT_TRUE(quick.Eval(ctx, answer));
    // Row 0 holds n = 3, and 3 < 5 gives 1.
    EXPECT_EQ(answer, 1);
    // A context without a dataset has no cells to read.
    Xe_DatasetCtx unbound(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(quick.Bind(expr, unbound));
}

namespace {

// The rows of Fill written by kind straight into the stored records, so that none
// is laid out as variants; laidOut lays every row out afterwards.
void FillByKind(Xe_Dataset& d, bool laidOut) {
    Xe_Dataset model;
    Fill(model);
    d.AddColumn(u"n", XE_COL_INT, 4, 1);
    d.AddColumn(u"s", XE_COL_STRING, 10, 1);
    d.AddColumn(u"d", XE_COL_DECIMAL, 8, 1);
    d.AddColumn(u"rowcount", XE_COL_INT, 4, 1);
    for (int r = 0; r < model.GetRowCountNF(); ++r) {
        Xe_Record* row = d.GetStoredRecord(d.AppendRow(0));
        // A failed ASSERT leaves only this helper, and it needs a function returning void, so
        // FillByKind cannot hand back a result.
        ASSERT_NE(row, nullptr);
        for (int c = 0; c < 4; ++c) {
            Xe_Variant v;
            model.GetColumnNF(r, c, v);
            // The setter follows the kind of the model's value. A null matches no branch, so the
            // cell stays unset here just as in Fill.
            if (v.vt == XE_VAR_INTEGER) row->SetInteger(c, v.ToInteger());
            else if (v.vt == XE_VAR_DECIMAL) row->SetDecimal(c, v.ToDouble());
            else if (v.vt == XE_VAR_STRING) row->SetStr(c, *v.GetConstStr());
        }
        // Asking for an item as a variant is what lays the record out, so this call is made for
        // its effect and must come after the cells are set.
        if (laidOut) ASSERT_NE(row->GetItem(0), nullptr);
    }
}

int LaidOut(Xe_Dataset& d) {
    int n = 0;
    for (int r = 0; r < d.GetRowCountNF(); ++r) n += d.GetStoredRecord(r)->IsLaidOutAsVariants() ? 1 : 0;
    return n;
}

} // namespace

TEST(ExprColumnTest, RowExpressionsReadRowsByKindAsLaidOutRows) {
    // The first three texts have the column-against-literal shape. The others go through the
    // evaluator alone, so both ways of reading a cell are covered.
    const char16_t* texts[] = {u"n < 5",          u"s == 'b'",           u"d >= 2.5",
                               u"n + 1 < 5",      u"s + 'x' == 'bx'",    u"n < d",
                               u"d * 2 > n && s != ''", u"n == null || s > 5", u"rowcount * n"};
    Xe_Dataset byKind, laidOut;
    FillByKind(byKind, false);
    FillByKind(laidOut, true);
    // Without this check the comparison could pass with both datasets stored the same way.
    ASSERT_EQ(LaidOut(laidOut), laidOut.GetRowCountNF());
    for (const char16_t* text : texts) {
        SCOPED_TRACE(Narrow(Xe_WString(text)));
        Xe_DatasetCtx a(nullptr, nullptr, &byKind, nullptr, nullptr);
        Xe_DatasetCtx b(nullptr, nullptr, &laidOut, nullptr, nullptr);
        // Each dataset gets its own expression, context and column test, so nothing resolved
        // against one can serve the other.
        Xe_Expr ea(text), eb(text);
        Xe_ExprColumnTest qa, qb;
        for (int r = 0; r < byKind.GetRowCount(); ++r) {
            a.SetRowPosition(r, r, 0, -1);
            b.SetRowPosition(r, r, 0, -1);
            Xe_Variant va, vb;
            ea.ExecExpr(&a, va);
            eb.ExecExpr(&b, vb);
            EXPECT_EQ(va.vt, vb.vt) << "row " << r;
            EXPECT_EQ(Narrow(va.ToString()), Narrow(vb.ToString())) << "row " << r;
            if (r == 0) {
                // The storage of the rows must not decide whether a condition is taken. Checking
                // equality here also lets the test on qa below stand for both.
                EXPECT_EQ(qa.Bind(ea, a), qb.Bind(eb, b));
            }
            if (!qa.IsBound()) continue;
            LONG x = -7, y = -7;
            ASSERT_TRUE(qa.Eval(a, x));
            ASSERT_TRUE(qb.Eval(b, y));
            EXPECT_EQ(x, y) << "row " << r;
            EXPECT_EQ(x, va.ToInteger()) << "row " << r;
        }
        // Reading must leave the records by kind. The count is taken after each text, so the trace
        // names the expression that laid a row out.
        EXPECT_EQ(LaidOut(byKind), 0);
    }
}
