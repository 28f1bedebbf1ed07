// Placeholder bodies of reading the form document into a container. Each answers the base
// value the operation is given, else a neutral one; the work that builds these operations
// replaces them and removes this file once it is empty.
#include "Xe_Container.h"

LONG Xe_Container::MakeInfo(Xe_WString&, const Xe_WString&, const Xe_WString&, int) {
    return 0;
}

LONG Xe_Container::MakeForm(const Xe_DOMElemList*) {
    return 0;
}
