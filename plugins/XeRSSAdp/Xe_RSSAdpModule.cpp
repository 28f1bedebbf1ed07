// The module's frame-object entry points.
#include <xeport/debug.h>

#include <new>

#include "plugins/XeRSSAdp/Xe_RSSAdp.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

struct ModuleNotice {
    ModuleNotice() { OutputDebugStringW(u"XeRSSAdpU: loaded\n"); }
    ~ModuleNotice() { OutputDebugStringW(u"XeRSSAdpU: unloaded\n"); }
} s_notice;

} // namespace

extern "C" {

__attribute__((visibility("default"))) int GetFrameObjectVersion() {
    return 1000;
}

__attribute__((visibility("default"))) void* CreateFrameObject(const char16_t* kind) {
    if (!kind || xe_stricmp2W(kind, u"PLATFORMCOMPONENT") != 0) return nullptr;
    // The pointer becomes an Xe_Component before it loses its type, because FreeFrameObject casts
    // the void pointer back to that same base; without this cast the delete could get a wrong
    // address. A failed allocation gives null.
    return static_cast<Xe_Component*>(new (std::nothrow) Xe_RSSAdp);
}

__attribute__((visibility("default"))) void FreeFrameObject(void* object) {
    delete static_cast<Xe_Component*>(object);
}
}
