// Placeholder bodies of form menus. Each answers the base value the operation is given,
// else a neutral one; the work that builds these operations replaces them and removes this
// file once it is empty.
#include "Xe_Container.h"

LONG Xe_Container::LoadMenuW(const Xe_WString&) {
    return 0;
}

LONG Xe_Container::UnloadMenu() {
    return 0;
}
