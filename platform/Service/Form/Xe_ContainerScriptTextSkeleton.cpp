// Placeholder bodies of compiling a container's script text. Each answers the base value
// the operation is given, else a neutral one; the work that builds these operations
// replaces them and removes this file once it is empty.
#include "Xe_Container.h"

LONG Xe_Container::SetScript(const Xe_WString&, const Xe_WString&) {
    return 0;
}
