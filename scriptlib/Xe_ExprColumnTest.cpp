#include "XeScriptLib/Xe_ExprColumnTest.h"

#include "XeClassLib/Xe_Dataset.h"

#include "scriptlib/Xe_ExprPrivate.h"
#include "scriptlib/Xe_ScriptCode.h"
#include "XeClassLib/Xe_VarOperators.h"

namespace {

bool IsLiteral(unsigned short code) {
    return code == XE_OP_CONST || code == XE_OP_STRING || code == XE_OP_INTEGER ||
           code == XE_OP_DECIMAL;
}

// The comparison of an operator code as the evaluator applies it.
bool Comparison(unsigned short code, short& cmp, bool& negate) {
    negate = false;
    switch (code) {
    case XE_OP_EQ: cmp = XE_VAROP_EQ; return true;
    case XE_OP_GT: cmp = XE_VAROP_GT; return true;
    case XE_OP_GE: cmp = XE_VAROP_GE; return true;
    case XE_OP_LT: cmp = XE_VAROP_LT; return true;
    case XE_OP_LE: cmp = XE_VAROP_LE; return true;
    case XE_OP_NE: cmp = XE_VAROP_EQ; negate = true; return true;
    default: return false;
    }
}

} // namespace

bool Xe_ExprColumnTest::Bind(Xe_Expr& expr, Xe_DatasetCtx& ctx) {
    m_nColumn = -1;
    // Compiling is left to the first evaluation, which also reports a bad text.
    if (!ctx.IsBound() || ctx.IsPlainScope() || expr.GetState() != XE_EXPR_GENERAL) return false;
    // Three ops in source order besides the reduce markers and the end.
    const Xe_ExprOp* ops[3] = {};
    int n = 0;
    const Xe_ExprOpList& list = expr.GetOpList();
    for (int i = 0; i < list.GetCount(); ++i) {
        const Xe_ExprOp* op = list.GetItem(i);
        if (!op) return false;
        if (op->m_nCode == XE_OP_END) break;
        if (op->m_nCode == XE_OP_REDUCE || op->m_nMarker) continue;
        if (n == 3) return false;
        ops[n++] = op;
    }
    if (n != 3 || !Comparison(ops[1]->m_nCode, m_nCode, m_bNegate)) return false;
    const Xe_ExprOp* name;
    const Xe_ExprOp* literal;
    if (ops[0]->m_nCode == XE_OP_NAME && IsLiteral(ops[2]->m_nCode)) {
        name = ops[0], literal = ops[2], m_bCellLeft = true;
    } else if (IsLiteral(ops[0]->m_nCode) && ops[2]->m_nCode == XE_OP_NAME) {
        literal = ops[0], name = ops[2], m_bCellLeft = false;
    } else {
        return false;
    }
    // "curdata" and the row words are read as themselves before any column.
    int word = -1, column = -1;
    if (ctx.FindRowName(name->m_strText, word, column) != 3 || column < 0) return false;
    xe_code::OpValue(*literal, m_literal);
    m_nColumn = column;
    return true;
}

bool Xe_ExprColumnTest::Eval(Xe_DatasetCtx& ctx, LONG& answer) {
    if (m_nColumn < 0 || !ctx.IsBound()) return false;
    Xe_ExprDataset& ds = ctx.GetDatasetObject();
    if (!ds.HasDataset()) return false;
    const int row = ds.GetRowIdx();
    const Xe_Dataset* data = ds.GetDataset();
    const Xe_Variant* cell = &m_cell;
    if (!ds.IsOriginalRow() && data->LendsCellAt(row)) {
        // Read as the evaluator's column read does, without laying the row out.
        cell = data->PeekColumn(row, m_nColumn, m_cell);
        if (!cell) cell = &Xe_Variant::_XeNullVariant;
    } else {
        m_cell.Clear();
        XeReadColumnCell(&ds, row, m_nColumn, m_cell);
    }
    if (cell->vt == XE_VAR_OBJECT || cell->vt == XE_VAR_REFERENCE) return false;
    const int holds = m_bCellLeft ? Var_Cmp(*cell, m_literal, m_nCode) : Var_Cmp(m_literal, *cell, m_nCode);
    answer = m_bNegate ? (holds == 0 ? 1 : 0) : (LONG)holds;
    return true;
}
