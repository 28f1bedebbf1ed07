// The context the day colour expressions run in. Their texts come from the cells of
// a dataset, which servers and other users fill, so they see only the inner
// dataset's columns at its current row (as copies: an expression cannot write the
// row) and the built-in functions. A dataset-row context without a parent, a script
// or a dataset of its own answers nothing else: no form, no script function, no
// dataset method.
#pragma once

#include <memory>
#include <vector>

#include "XeScriptLib/Xe_DatasetCtx.h"
#include "XeClassLib/Xe_Variable.h"

class Xe_ExprDataset;

class Xe_CalendarCellContext : public Xe_DatasetCtx {
public:
    Xe_CalendarCellContext() : Xe_DatasetCtx(nullptr, nullptr, nullptr, nullptr, nullptr) {}

    // The dataset whose current row the names read; null: no names at all.
    void Use(Xe_ExprDataset* rows) { m_pRows = rows; }
    int GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) override;

private:
    Xe_ExprDataset* m_pRows = nullptr;                 // not owned
    std::vector<std::unique_ptr<Xe_Variable>> m_cells; // one per column named so far
};
