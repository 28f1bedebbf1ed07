// Placeholder bodies of component properties read from and written to form documents. Each
// answers the base value the operation is given, else a neutral one; the work that builds
// these operations replaces them and removes this file once it is empty.
#include "Xe_Component.h"

LONG Xe_Component::LoadProperty(const Xe_NamedStrList*) {
    return 0;
}

LONG Xe_Component::OnReqCache(Xe_NamedStrList&) {
    return 0;
}

LONG Xe_Component::SaveXML(Xe_DOMElement&, const Xe_WString&) {
    return 0;
}

LONG Xe_Component::ReqCache(Xe_NamedStrList&) {
    return 0;
}
