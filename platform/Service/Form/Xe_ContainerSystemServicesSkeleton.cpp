// Placeholder bodies of the form's script system services, path aliases and window
// properties: each does nothing and answers 0. The work that builds these operations
// replaces them and removes this file once it is empty.
#include "Xe_Container.h"

// Gives the form's script members for clipboard, session, cache, process, timer, registry and
// window access bodies that can be linked and called. A caller passes an argument list and a
// result variant by reference; both parameters are unnamed because neither is read or written. The
// result therefore keeps whatever the caller put in it before the call, and the returned 0 is a
// status, not an answer. The bodies share no state and need no order of calls.
LONG Xe_Container::ClearClipboard(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::CloseSession(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::DeleteCacheAll(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::DeleteCacheFile(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::ExecBrowser(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::ExecProc(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::ExecShell(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::ExecUpdater(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::GetClipboard(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::GetDeviceInfo(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::GetExeValue(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::GetKeyState(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::GetPlatformInfo(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::GetReg(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::GetSession(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::InitSession(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

// The yes or no of a question like this belongs in the result variant, as IsExistVariable does it,
// while the LONG is the status of the call. The 0 here is thus not a "false", and the result stays
// as it was.
LONG Xe_Container::IsSimulator(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::KillTimer(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::LoginSession(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::Play(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::ResetCache(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::SetClipboard(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::SetReg(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::SetTimer(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::ToColorName(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::ToColorValue(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::trace(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::AliasToRealPath(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

// The get_ members have the same signature as the methods above, so a property's value would also
// travel through the variant reference and not through the return value.
LONG Xe_Container::get_Window(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::get_Windows(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::get_AllWindows(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Container::get_Globals(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}
