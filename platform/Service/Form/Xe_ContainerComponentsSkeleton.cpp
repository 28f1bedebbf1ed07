// Placeholder bodies of building and finding the components of a container. Each answers
// the base value the operation is given, else a neutral one; the work that builds these
// operations replaces them and removes this file once it is empty.
#include "Xe_Container.h"

LONG Xe_Container::CreateComponent(const Xe_DOMElement*, const Xe_WString&) {
    return -1;
}

LONG Xe_Container::CreateComponent(const Xe_WString&, const Xe_WString&, const Xe_WString&,
                                   const Xe_WString&) {
    return -1;
}

LONG Xe_Container::CreateComponent(const Xe_WString&, const Xe_WString&, const Xe_WString&,
                                   const Xe_WString&, int, const Xe_NamedStrList*,
                                   const Xe_DOMElement*, const Xe_WString*, int) {
    return -1;
}

LONG Xe_Container::LoadComponent(const Xe_WString&, const Xe_NamedStrList*) {
    return 0;
}

LONG Xe_Container::ReqCache(Xe_NamedStrList&) {
    return 0;
}
