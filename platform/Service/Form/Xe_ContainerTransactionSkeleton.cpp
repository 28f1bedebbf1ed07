// Placeholder bodies of transactions from script. Each answers the base value the
// operation is given, else a neutral one; the work that builds these operations replaces
// them and removes this file once it is empty.
#include "Xe_Container.h"

LONG Xe_Container::Transaction(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::Transaction(const Xe_WString&, const Xe_WString&, const Xe_WString&,
                               const Xe_WString&, const Xe_WString&, const Xe_WString&, int,
                               Xe_GroupTransactionObject*, int, Xe_GroupTransactionObject*, int) {
    return 0;
}

LONG Xe_Container::AddTransaction(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::SetTransaction(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::DelTransaction(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::ClearTransaction(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}
