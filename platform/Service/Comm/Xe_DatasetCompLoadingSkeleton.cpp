// Placeholder bodies of loading a dataset component and receiving its data. Each answers
// the base value the operation is given, else a neutral one; the work that builds these
// operations replaces them and removes this file once it is empty.
#include "Xe_DatasetComp.h"

LONG Xe_DatasetComp::LoadData(int) {
    return 0;
}

LONG Xe_DatasetComp::Append() {
    return 0;
}

LONG Xe_DatasetComp::Load(const WCHAR*) {
    return 0;
}

LONG Xe_DatasetComp::GetDatasetStream(Xe_Buffer&, int) {
    return 0;
}

LONG Xe_DatasetComp::set_DataObject(const Xe_VariantList*, const Xe_Variant& value) {
    DataObject = value.ToString();
    return 0;
}

LONG Xe_DatasetComp::method_LoadFromDataObject(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}
