// Placeholder bodies of the components and logical datasets bound to a dataset component
// and the fan-out of its events. Each answers the base value the operation is given, else
// a neutral one; the work that builds these operations replaces them and removes this file
// once it is empty.
#include "Xe_DatasetComp.h"

int Xe_DatasetComp::CanColumnChange(const Xe_WString&, const Xe_Variant&, const Xe_Variant&, int,
                                    const Xe_Component*, int) {
    return 1;
}

int Xe_DatasetComp::CanRowPosChange(int, int) {
    return 1;
}

void Xe_DatasetComp::OnLoadCompleted(int, const Xe_WString&, int) {}

void Xe_DatasetComp::OnFail(const Xe_Result&) {}

void Xe_DatasetComp::OnColumnChanged(const Xe_WString&, const Xe_Variant&, const Xe_Variant&, int,
                                     const Xe_Component*, int) {}

void Xe_DatasetComp::OnRowPosChanged(int, int) {}

void Xe_DatasetComp::OnRowInserted(int, int) {}

void Xe_DatasetComp::OnRowDeleting(int, int) {}

void Xe_DatasetComp::OnRowDeleted(int, int) {}

void Xe_DatasetComp::FireOnLoadCompleted(int, const Xe_WString&, int) {}

LONG Xe_DatasetComp::SetDefaultValue(Xe_Container*, const Xe_WString&, const Xe_WString&,
                                     const Xe_Variant&) {
    return 0;
}

LONG Xe_DatasetComp::OnStartEventForComponent(const Xe_VariantList*, Xe_Variant*) {
    return 0;
}
