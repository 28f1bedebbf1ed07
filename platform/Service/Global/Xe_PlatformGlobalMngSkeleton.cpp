// Placeholder bodies of the platform manager: its list of platform globals and its shut-
// down. Each answers the base value the operation is given, else a neutral one; the work
// that builds these operations replaces them and removes this file once it is empty.
#include "Xe_PlatformGlobalMng.h"

LONG Xe_PlatformGlobalMng::ReservedMethod(Xe_WString, void*, void*) {
    return -2;
}

Xe_Result Xe_PlatformGlobalMng::Clear() {
    return Xe_Result(0);
}
