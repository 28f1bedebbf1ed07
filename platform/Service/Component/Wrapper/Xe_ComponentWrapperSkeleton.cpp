// Placeholder bodies of the component wrapper and the wrapper list. Each answers the base
// value the operation is given, else a neutral one; the work that builds these operations
// replaces them and removes this file once it is empty.
#include "Xe_ComponentWrapper.h"

LONG Xe_ComponentWrapper::FreeComponent() {
    return 0;
}

LONG Xe_ComponentWrapper::CreateObject(Xe_Container*, const Xe_WString&, const Xe_WString&,
                                       const Xe_WString&, const Xe_WString&) {
    return -1;
}

LONG Xe_ComponentWrapper::CreateComponent(const Xe_WString&, const Xe_NamedStrList*,
                                          const Xe_DOMElement*, const Xe_WString*, int, int) {
    return -1;
}

void Xe_ComponentWrapper::SetComponent(Xe_Component*) {}

LONG Xe_ComponentWrapper::DestroyComponent() {
    return -1;
}

int Xe_ComponentWrapper::Set(const Xe_ComponentWrapper&) {
    return 1;
}

LONG Xe_ComponentWrapper::SetProperty(const Xe_WString&, const Xe_VariantList*, Xe_Variant) {
    return -1;
}

Xe_ComponentWrapper& Xe_ComponentWrapperList::operator[](int) const {
    static Xe_ComponentWrapper empty;
    return empty;
}
