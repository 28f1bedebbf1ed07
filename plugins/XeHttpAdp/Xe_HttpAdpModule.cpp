// The module's frame-object entry points.
#include <new>

#include "plugins/XeHttpAdp/Xe_HttpAdp.h"
#include "XeBaseLib/Xe_StrFunc.h"

extern "C" {

__attribute__((visibility("default"))) int GetFrameObjectVersion() {
    return 1000;
}

// Only the platform's generic kind makes an adapter; the adapter's type name is
// refused so that the platform falls back to it.
__attribute__((visibility("default"))) void* CreateFrameObject(const char16_t* kind) {
    if (!kind || xe_stricmp2W(kind, u"PLATFORMCOMPONENT") != 0) return nullptr;
    return static_cast<Xe_Component*>(new (std::nothrow) Xe_HttpAdp);
}

__attribute__((visibility("default"))) void FreeFrameObject(void* object) {
    delete static_cast<Xe_Component*>(object);
}
}
