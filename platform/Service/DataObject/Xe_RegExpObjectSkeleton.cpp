// Placeholder bodies of the regular-expression object and the form method that makes it.
// Each answers the base value the operation is given, else a neutral one; the work that
// builds these operations replaces them and removes this file once it is empty.
#include "Xe_Container.h"
#include "Xe_DataObject.h"

int Xe_RegExp_Object::GetObjPropMapCount() {
    return 7;
}

LONG Xe_Container::CreateRegExp(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

Xe_RegExp_Object::Xe_RegExp_Object(const Xe_WString&, const Xe_WString&) {}

Xe_RegExp_Object::~Xe_RegExp_Object() {}
