// Placeholder bodies of component data binding and the dataset notifications the base
// handles. Each answers the base value the operation is given, else a neutral one; the
// work that builds these operations replaces them and removes this file once it is empty.
#include "Xe_Component.h"

LONG Xe_Component::GetAfterText(Xe_WString&, UINT, int, int) {
    return 0;
}

LONG Xe_Component::OnStartEventForComponent(const Xe_VariantList*, Xe_Variant*) {
    return 0;
}

LONG Xe_Component::OnLoadCompleted(const Xe_WString&, int, const Xe_WString&, int) {
    return 0;
}

LONG Xe_Component::OnColumnChanged(const Xe_WString&, const Xe_WString&, const Xe_Variant&,
                                   const Xe_Variant&, int) {
    return 0;
}

LONG Xe_Component::OnRowPosChanged(const Xe_WString&, int, int) {
    return 0;
}

// Until binding is built, the bound dataset and column are only stored.
LONG Xe_Component::get_BindDataset(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strDatasetID;
    return 0;
}

LONG Xe_Component::set_BindDataset(const Xe_VariantList*, const Xe_Variant& value) {
    m_strDatasetID = value.ToString();
    return 0;
}

LONG Xe_Component::get_Column(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strColumn;
    return 0;
}

LONG Xe_Component::set_Column(const Xe_VariantList*, const Xe_Variant& value) {
    m_strColumn = value.ToString();
    return 0;
}
