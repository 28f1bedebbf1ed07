// The engine's reads of a dataset object: answered from the wrapped dataset, or
// as an unbound object answers them (no columns, no rows).
#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_ExprDataset.h"

// Each read tests m_pDataset before forwarding, so an object can be queried before a dataset is
// attached. IsColumn rests on DsGetColIndex, where -1 means no such column. Where the answer goes
// out through a variant, the cell reads clear it first, while the sum, maximum and minimum reads
// leave it alone when there is no dataset.
int Xe_ExprDataset::IsColumn(const Xe_WString& name) {
    return HasDataset() && DsGetColIndex(name) >= 0;
}

int Xe_ExprDataset::DsGetColIndex(const Xe_WString& column) const {
    // The whole && is the test of the conditional: a missing dataset and an empty name both give
    // -1, and the dataset is not asked about an empty name.
    return m_pDataset && !column.IsEmpty() ? m_pDataset->GetColIndex((const WCHAR*)column) : -1;
}

int Xe_ExprDataset::DsIsPivot() const { return m_pDataset ? m_pDataset->IsPivot() : 0; }
int Xe_ExprDataset::DsGetRowCount() const { return m_pDataset ? m_pDataset->GetRowCount() : 0; }
int Xe_ExprDataset::DsGetOrgBuffCount() const {
    return m_pDataset ? m_pDataset->GetOrgBuffCount() : 0;
}
int Xe_ExprDataset::DsGetPivotTableColCount() const {
    return m_pDataset ? m_pDataset->GetPivotTableColCount() : 0;
}

void Xe_ExprDataset::DsGetColumn(int row, int column, Xe_Variant& value, int pivotIndex) const {
    // Cleared first, so a value left from an earlier read cannot pass for a cell when no dataset
    // is attached.
    value.Clear();
    if (m_pDataset) m_pDataset->GetColumn(row, column, value, pivotIndex);
}

void Xe_ExprDataset::DsGetOrgBuffColumn(int row, int column, Xe_Variant& value) const {
    value.Clear();
    if (m_pDataset) value.Set(m_pDataset->GetOrgBuffColumnNN(row, column));
}

int Xe_ExprDataset::DsGetRowLevel(int row) const {
    return m_pDataset ? m_pDataset->GetRowLevel(row) : 0;
}
int Xe_ExprDataset::DsGetRowIndex(int row) const {
    // Without a dataset the row maps to itself rather than to 0: row 5 answers 5.
    return m_pDataset ? m_pDataset->GetRowIndex(row) : row;
}
int Xe_ExprDataset::DsGetReverseSubSumStat() const {
    return m_pDataset ? m_pDataset->GetReverseSubSumStat() : 0;
}
int Xe_ExprDataset::DsGetCount(int start, int end) const {
    return m_pDataset ? m_pDataset->GetCount(start, end) : 0;
}
void Xe_ExprDataset::DsGetSum(const Xe_WString& column, int start, int end, Xe_Variant& result,
                              int pivotIndex) const {
    // Nothing clears result here, so without a dataset the caller's value survives.
    if (m_pDataset) m_pDataset->GetSum((const WCHAR*)column, start, end, result, pivotIndex);
}
void Xe_ExprDataset::DsGetMax(const Xe_WString& column, int start, int end, Xe_Variant& result,
                              int pivotIndex) const {
    if (m_pDataset) m_pDataset->GetMax((const WCHAR*)column, start, end, result, pivotIndex);
}
void Xe_ExprDataset::DsGetMin(const Xe_WString& column, int start, int end, Xe_Variant& result,
                              int pivotIndex) const {
    if (m_pDataset) m_pDataset->GetMin((const WCHAR*)column, start, end, result, pivotIndex);
}
double Xe_ExprDataset::DsGetAvg(const Xe_WString& column, int start, int end,
                                int pivotIndex) const {
    return m_pDataset ? m_pDataset->GetAvg((const WCHAR*)column, start, end, pivotIndex) : 0;
}
