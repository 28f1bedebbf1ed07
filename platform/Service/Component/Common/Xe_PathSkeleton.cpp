// Placeholder bodies of joining and splitting locations. Each answers the base value the
// operation is given, else a neutral one; the work that builds these operations replaces
// them and removes this file once it is empty.
#include "Xe_PlatformUtil.h"

int Xe_AppendPath(Xe_WString&, Xe_WString&, const Xe_WString&, const Xe_WString&) {
    return 0;
}

int Xe_SeperatePath(const Xe_WString&, Xe_WString&, Xe_WString&, int*) {
    return 0;
}
