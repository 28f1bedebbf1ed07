// Placeholder bodies of component modules of the platform manager. Each answers the base
// value the operation is given, else a neutral one; the work that builds these operations
// replaces them and removes this file once it is empty.
#include "Xe_PlatformGlobalMng.h"

Xe_Result Xe_PlatformGlobalMng::LoadComponentDll(const Xe_WString&, const Xe_WString&,
                                                 const Xe_WString&, const Xe_WString&,
                                                 const Xe_WString&) {
    return Xe_Result((int)0x83b01026);
}

Xe_Component* Xe_PlatformGlobalMng::CreateFrameObject(const Xe_WString&, const Xe_WString&) {
    return nullptr;
}

LONG Xe_PlatformGlobalMng::FindLibItem(const Xe_WString&) {
    return -1;
}

Xe_LibItem* Xe_PlatformGlobalMng::GetLibItem(int) {
    return nullptr;
}
