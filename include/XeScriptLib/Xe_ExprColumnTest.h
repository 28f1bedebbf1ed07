// A condition that only compares one column of the row with a literal ("amount <
// 100", "'A' == code"), answered per row without running the expression: the cell
// is read and compared exactly as the evaluator reads and compares it, so the answer
// is the evaluator's own. Conditions of any other shape, and names that the row
// context takes for something other than a column, are not taken.
#pragma once

#include "XeScriptLib/Xe_DatasetCtx.h"
#include "XeScriptLib/Xe_Expr.h"

class XE_SCRIPT_API Xe_ExprColumnTest {
public:
    // True when expr, once compiled by an evaluation, has that shape and its name is
    // a column of the context's dataset; the test then holds while the dataset's
    // columns stay as they are.
    bool Bind(Xe_Expr& expr, Xe_DatasetCtx& ctx);
    bool IsBound() const { return m_nColumn >= 0; }

    // The evaluator's answer for the context's current row: 1 or 0. False when this
    // row's cell is a value the evaluator treats otherwise (an object or a
    // reference): the caller then runs the expression itself.
    bool Eval(Xe_DatasetCtx& ctx, LONG& answer);

private:
    Xe_Variant m_literal;
    Xe_Variant m_cell;
    int m_nColumn = -1;
    short m_nCode = 0;      // the comparison code of Var_Cmp
    bool m_bNegate = false; // "!=": the equality turned over
    bool m_bCellLeft = true;
};
