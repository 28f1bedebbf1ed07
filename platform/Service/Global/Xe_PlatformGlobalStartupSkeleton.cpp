// Placeholder bodies of the platform global's start-up: the domain document and the
// hidden window's start-up receiver. Each answers the base value the operation is given,
// else a neutral one; the work that builds these operations replaces them and removes
// this file once it is empty.
#include "Xe_PlatformGlobal.h"

LONG Xe_PlatformGlobal::SetDomainStream(const Xe_WString&, const BYTE*, int) {
    return -1;
}

LONG Xe_PlatformGlobalWnd32::SetStream(Xe_CommParam*) {
    return 0;
}

LRESULT Xe_PlatformGlobalWnd32::Xe_Go(WPARAM, LPARAM) {
    return 0;
}

LRESULT Xe_PlatformGlobalWnd32::Xe_CompletedImageDown(WPARAM, LPARAM) {
    return 0;
}

LONG Xe_PlatformGlobal::DeleteCacheALL() {
    return 0;
}

LONG Xe_PlatformGlobal::ResetCache() {
    return 0;
}
