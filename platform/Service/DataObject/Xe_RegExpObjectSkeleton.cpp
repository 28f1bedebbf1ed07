// Placeholder body of the form method that makes the regular-expression object.
// It answers a neutral value; the work that builds the container's script methods
// replaces it and removes this file once it is empty.
#include "Xe_Container.h"

LONG Xe_Container::CreateRegExp(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}
