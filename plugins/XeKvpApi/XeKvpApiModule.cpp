// The module's frame-object entry points.
#include <new>

#include "plugins/XeKvpApi/XeKvpExtApi.h"
#include "XeBaseLib/Xe_StrFunc.h"

extern "C" {

__attribute__((visibility("default"))) int GetFrameObjectVersion() {
    return 1000;
}

// Gives null for a null or unknown kind and when memory runs out.
__attribute__((visibility("default"))) void* CreateFrameObject(const char16_t* kind) {
    if (!kind || xe_stricmpWA(kind, "EXTAPIMODULE") != 0) return nullptr;
    return static_cast<Xe_Service*>(new (std::nothrow) XeKvpExtApi);
}

// A void pointer carries no type, so this cast must name the type CreateFrameObject converted to.
__attribute__((visibility("default"))) void FreeFrameObject(void* object) {
    delete static_cast<Xe_Service*>(object);
}
}
