// The exports of every adapter module. The module names its driver's service by
// defining XeNewAdapterDBService; a program that compiles the base in without a
// driver gets none.
#include <new>

#include "XeAdapterDB/Xe_AdapterDB.h"
#include "XeBaseLib/Xe_StrFunc.h"

__attribute__((weak)) Xe_AdapterDB* XeNewAdapterDBService() {
    return nullptr;
}

extern "C" {

XE_VISIBLE int GetFrameObjectVersion() {
    return XE_ADAPTERDB_VERSION;
}

XE_VISIBLE void* CreateFrameObject(const WCHAR* kind) {
    if (!kind || xe_stricmpWA(kind, "AdaptDB") != 0) return nullptr;
    Xe_AdapterDB* service = XeNewAdapterDBService();
    return service ? static_cast<Xe_Service*>(service) : nullptr;
}

XE_VISIBLE void FreeFrameObject(void* object) {
    delete static_cast<Xe_Service*>(object);
}
}
