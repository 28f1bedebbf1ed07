// The unbound answers of the dataset object's engine view.
#include "Xe_ExprDataset.h"

int Xe_ExprDataset::IsColumn(const Xe_WString& name) {
    return HasDataset() && DsGetColIndex(name) >= 0;
}

int Xe_ExprDataset::SetColumn(int, int, const Xe_Variant*, const Xe_Component*, int) { return 0; }

int Xe_ExprDataset::DsGetColIndex(const Xe_WString&) const { return -1; }
void Xe_ExprDataset::DsGetColumn(int, int, Xe_Variant& value, int) const { value.Clear(); }
void Xe_ExprDataset::DsGetOrgBuffColumn(int, int, Xe_Variant& value) const { value.Clear(); }
int Xe_ExprDataset::DsGetRowLevel(int) const { return 0; }
int Xe_ExprDataset::DsGetRowIndex(int row) const { return row; }
int Xe_ExprDataset::DsGetCount(int, int) const { return 0; }
void Xe_ExprDataset::DsGetSum(const Xe_WString&, int, int, Xe_Variant&, int) const {}
void Xe_ExprDataset::DsGetMax(const Xe_WString&, int, int, Xe_Variant&, int) const {}
void Xe_ExprDataset::DsGetMin(const Xe_WString&, int, int, Xe_Variant&, int) const {}
double Xe_ExprDataset::DsGetAvg(const Xe_WString&, int, int, int) const { return 0; }
