// The module's frame-object entry points.
#include <new>

#include "XeBaseLib/Xe_StrFunc.h"
#include "plugins/XeLiteDBAdp/Xe_LiteDBAdp.h"

extern "C" {

__attribute__((visibility("default"))) int GetFrameObjectVersion() {
    return 1000;
}

__attribute__((visibility("default"))) void* CreateFrameObject(const char16_t* kind) {
    if (!kind || xe_stricmp2W(kind, u"PLATFORMCOMPONENT") != 0) return nullptr;
    // The pointer becomes Xe_Component* before it decays to void*, because FreeFrameObject casts
    // back to exactly that type and deletes through it. A failed allocation yields null.
    return static_cast<Xe_Component*>(new (std::nothrow) Xe_LiteDBAdp);
}

__attribute__((visibility("default"))) void FreeFrameObject(void* object) {
    delete static_cast<Xe_Component*>(object);
}
}
