// Placeholder bodies of the container: identity, chain of contexts, environment, resources
// and sessions. Each answers the base value the operation is given, else a neutral one;
// the work that builds these operations replaces them and removes this file once it is
// empty.
#include "Xe_Container.h"

const Xe_DomainElement* Xe_Container::GetDomainElement(const Xe_WString&) {
    return nullptr;
}
