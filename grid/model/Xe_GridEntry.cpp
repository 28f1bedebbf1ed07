// The module's entry points: its version, and grids made and freed for the platform.
// Only the platform's kind makes a grid; a type name is refused.
#include <new>

#include "grid/model/Xe_Grid.h"
#include "XeBaseLib/Xe_StrFunc.h"

extern "C" {

__attribute__((visibility("default"))) int GetFrameObjectVersion() {
    return 1000;
}

__attribute__((visibility("default"))) void* CreateFrameObject(const WCHAR* kind) {
    if (!kind || xe_stricmpW(kind, u"PLATFORMCOMPONENT") != 0) return nullptr;
    return static_cast<Xe_Component*>(new (std::nothrow) Xe_Grid);
}

__attribute__((visibility("default"))) void FreeFrameObject(void* object) {
    delete static_cast<Xe_Component*>(object);
}
}
