// Placeholder bodies of the platform global's lookup of component definitions in the start
// document. Each answers the base value the operation is given, else a neutral one; the
// work that builds these operations replaces them and removes this file once it is empty.
#include "Xe_PlatformGlobal.h"

const Xe_DOMElement* Xe_PlatformGlobal::FindComponentElement(const Xe_WString&) {
    return nullptr;
}
