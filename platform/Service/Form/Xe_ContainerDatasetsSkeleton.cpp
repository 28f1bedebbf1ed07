// Placeholder bodies of the datasets of a form and the bindings of its components. Each
// answers the base value the operation is given, else a neutral one; the work that builds
// these operations replaces them and removes this file once it is empty.
#include "Xe_Container.h"

Xe_ExprDataset* Xe_Container::GetChildDataset(const Xe_WString&) {
    return nullptr;
}

LONG Xe_Container::FireOnChanged(Xe_Component*, const Xe_WString&, const Xe_WString&,
                                 const Xe_Variant&) {
    return 0;
}

Xe_DatasetComp* Xe_Container::GetDatasetComp(const Xe_WString&) {
    return nullptr;
}

Xe_DatasetComp* Xe_Container::GetDatasetComp(const WCHAR*) {
    return nullptr;
}

LONG Xe_Container::AddDataset(const Xe_WString&, const Xe_NamedStrList*, const Xe_DOMElement*) {
    return 0;
}

int Xe_Container::AddDataset(const Xe_DOMElemList*) {
    return 1;
}

LONG Xe_Container::AttachDataset(Xe_DatasetComp*) {
    return 0;
}

LONG Xe_Container::DetachDataset(Xe_DatasetComp*) {
    return 0;
}

LONG Xe_Container::DeleteDataset(const Xe_WString&) {
    return -1;
}

LONG Xe_Container::SetColumn(const Xe_WString&, int, const Xe_WString&, const Xe_Variant&) {
    return 0;
}

LONG Xe_Container::AddBind(const Xe_WString&, const Xe_WString&, void*, const Xe_WString&, int) {
    return 0;
}

LONG Xe_Container::DeleteBind(const Xe_WString&, const Xe_WString&, void*, const Xe_WString&, int) {
    return 0;
}
