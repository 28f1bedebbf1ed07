// The form's script methods over its view: the scroll position, mouse capture, the wait
// cursor, idling, and screen coordinates.
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerScriptArgs.h"

#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeBaseLib/Xe_StrFunc.h"

using namespace xe_form;

namespace {

// Coordinate hands this to ScriptArgumentError together with __LINE__, so a reported argument
// error names its place in the source.
const char kSource[] = "Service\\Form\\Xe_ContainerView";

} // namespace

// ---- scrolling

LONG Xe_Container::SetScroll(const Xe_VariantList* args, Xe_Variant&) {
    // Only a shortage is an error: a third argument or more is accepted and not looked at.
    if (ArgCount(args) < 2)
        return XE_SCRIPT_ARG_ERROR(u"SetScroll", u"SetScroll(iXPos, iYPos)");
    // The two int arguments select the native overload. Its result goes straight back as the
    // script's return code, unlike the methods below, which return 0 once their native call has
    // run.
    return SetScroll((int)ArgInt(args, 0, 0), (int)ArgInt(args, 1, 0));
}

LONG Xe_Container::GetHScroll(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) > 0) return XE_SCRIPT_ARG_ERROR(u"GetHScroll", u"GetHScroll()");
    // The call without arguments resolves to the native overload, not back to this method.
    result = (LONG)GetHScroll();
    return 0;
}

LONG Xe_Container::GetVScroll(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) > 0) return XE_SCRIPT_ARG_ERROR(u"GetVScroll", u"GetVScroll()");
    result = (LONG)GetVScroll();
    return 0;
}

// ---- capture, wait cursor and idling

LONG Xe_Container::SetCapture(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) > 0) return XE_SCRIPT_ARG_ERROR(u"SetCapture", u"SetCapture()");
    SetCapture();
    return 0;
}

LONG Xe_Container::ReleaseCapture(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) > 0)
        return XE_SCRIPT_ARG_ERROR(u"ReleaseCapture", u"ReleaseCapture()");
    ReleaseCapture();
    return 0;
}

// Only the integer 1 switches the cursor on: the text "1" does not.
LONG Xe_Container::SetWaitCursor(const Xe_VariantList* args, Xe_Variant&) {
    // A missing argument is no error here: the pointer stays null and the call below switches the
    // cursor off.
    const Xe_Variant* first = ArgCount(args) ? &ArgValue(args, 0) : nullptr;
    // The type is tested before the value, so an integer 2 switches off just as a missing argument
    // does.
    SetWaitCursor(first && first->vt == XE_VAR_INTEGER && first->ToInteger() == 1 ? 1 : 0);
    return 0;
}

LONG Xe_Container::Idle(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) > 0) return XE_SCRIPT_ARG_ERROR(u"Idle", u"Idle()");
    Idle();
    return 0;
}

// ---- coordinates and monitors

namespace {

// The four conversions share their checks: two or more arguments, the first a component.
template <class Convert>
LONG Coordinate(Xe_Container& form, const Xe_VariantList* args, Xe_Variant& result,
                const WCHAR* name, const WCHAR* usage, Convert convert) {
    // ArgComponent is asked only once two arguments are known to exist. Too few arguments and a
    // first argument that is no component both end as null and share one error.
    Xe_Component* component = ArgCount(args) >= 2 ? ArgComponent(args, 0) : nullptr;
    // The line number is the same for all four conversions, so the name and usage texts are what
    // tell them apart in a report.
    if (!component) return ScriptArgumentError(form, name, usage, kSource, __LINE__);
    // The second argument is the position to convert; the component passed on is never null here.
    result = (LONG)convert(component, (int)ArgInt(args, 1, 0));
    return 0;
}

} // namespace

LONG Xe_Container::ClientToScreenX(const Xe_VariantList* args, Xe_Variant& result) {
    // The lambda's component and int parameters select the native overload; passing the conversion
    // in this way leaves the argument checks in one place.
    return Coordinate(*this, args, result, u"ClientToScreenX", u"ClientToScreenX(comp,posx)",
                      [this](Xe_Component* c, int v) { return ClientToScreenX(c, v); });
}

LONG Xe_Container::ClientToScreenY(const Xe_VariantList* args, Xe_Variant& result) {
    return Coordinate(*this, args, result, u"ClientToScreenY", u"ClientToScreenY(comp,posy)",
                      [this](Xe_Component* c, int v) { return ClientToScreenY(c, v); });
}

LONG Xe_Container::ScreenToClientX(const Xe_VariantList* args, Xe_Variant& result) {
    return Coordinate(*this, args, result, u"ScreenToClientX", u"ScreenToClientX(comp,posx)",
                      [this](Xe_Component* c, int v) { return ScreenToClientX(c, v); });
}

LONG Xe_Container::ScreenToClientY(const Xe_VariantList* args, Xe_Variant& result) {
    return Coordinate(*this, args, result, u"ScreenToClientY", u"ScreenToClientY(comp,posy)",
                      [this](Xe_Component* c, int v) { return ScreenToClientY(c, v); });
}

LONG Xe_Container::GetCurrentMonitor(const Xe_VariantList*, Xe_Variant& result) {
    // The arguments are ignored, so extra ones raise no error, unlike in GetHScroll.
    result = (LONG)GetCurrentMonitor();
    return 0;
}
