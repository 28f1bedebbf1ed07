// Placeholder bodies of folder and system helpers. Each answers the base value the
// operation is given, else a neutral one; the work that builds these operations replaces
// them and removes this file once it is empty.
#include "Xe_PlatformUtil.h"

const WCHAR* Xe_GetUserApp() {
    return u"";
}
