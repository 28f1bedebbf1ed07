// Placeholder bodies of group transactions from script. Each answers the base value the
// operation is given, else a neutral one; the work that builds these operations replaces
// them and removes this file once it is empty.
#include "Xe_Container.h"

LONG Xe_Container::CreateGroupTRObject(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::DefineGroupTR(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::StartGroupTR(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::CancelGroupTR(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::DeleteGroupTR(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}
