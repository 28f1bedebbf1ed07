// Placeholder bodies of script methods of a form: the table, lookup and dispatch, context
// properties. Each answers the base value the operation is given, else a neutral one; the
// work that builds these operations replaces them and removes this file once it is empty.
#include "Xe_Container.h"

LONG Xe_Container::CallMethod(const Xe_WString&, const Xe_VariantList*, Xe_Variant&) {
    return -2;
}

int Xe_Container::GetMethodType(const Xe_WString&, Xe_ExprObjInfo&) {
    return 1000;
}

LONG Xe_Container::GetChild(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

void Xe_Container::SetDefaultComponent(Xe_ComponentWrapper*) {}

void Xe_Container::SetEscapeComponent(Xe_ComponentWrapper*) {}

int Xe_Container::IsExistVar(const Xe_WString&, int) {
    return 0;
}

int Xe_Container::IsExistFunc(const Xe_WString&, int) {
    return 0;
}

int Xe_Container::GetAPIMapCount() {
    return 0;
}

_EXPR_APIFUNC_INFO* Xe_Container::GetAPIMap() {
    return nullptr;
}

const _EXPR_APIFUNC_INFO* Xe_Container::FindAPIInfo(const Xe_WString&) {
    return nullptr;
}

LONG Xe_Container::CallScript(const Xe_WString&, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::get_Domain(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

Xe_ExprObject* Xe_Container::GetChild(const Xe_WString&, int* kind) {
    if (kind) *kind = 0;
    return nullptr;
}
