// The context properties that show windows to scripts: Window, Windows, AllWindows
// and Globals. Each read makes a new object.
#include "platform/Service/Form/Xe_ContainerScriptArgs.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_WindowObject.h"

using namespace xe_form;

namespace {

// Without arguments a collection over the list; with a text a collection narrowed
// to it; with anything else the list's form at that index, -1 when there is none.
LONG WindowsOf(Xe_Container& container, Xe_ContainerList* list, const Xe_VariantList* args,
               Xe_Variant& result) {
    if (ArgCount(args) == 0 || TypeOf(Arg(args, 0)) == XE_VAR_STRING) {
        const Xe_WString filter = ArgText(args, 0);
        Xe_WindowsObject* windows = new Xe_WindowsObject(list, filter, &container, &container);
        result.SetObject(&container, nullptr, windows);
        windows->Release();
        return 0;
    }
    const LONG index = Arg(args, 0).ToInteger();
    Xe_Container* form = list && index >= 0 && index < list->Count() ? list->GetItem(index)
                                                                      : nullptr;
    if (!form) return -1;
    result.SetObject(form, form, form);
    return 0;
}

} // namespace

LONG Xe_Container::get_Window(const Xe_VariantList*, Xe_Variant& result) {
    Xe_Container* window = GetWindowContext();
    if (!window) return -1;
    Xe_WindowObject* object =
        new Xe_WindowObject(window->GetEventHandler(), dynamic_cast<Xe_Form*>(window));
    result.SetObject(this, nullptr, object);
    object->Release();
    return 0;
}

LONG Xe_Container::get_Windows(const Xe_VariantList* args, Xe_Variant& result) {
    return WindowsOf(*this, &m_windowList, args, result);
}

LONG Xe_Container::get_AllWindows(const Xe_VariantList* args, Xe_Variant& result) {
    return WindowsOf(*this, m_pPlatformGlobal ? &m_pPlatformGlobal->m_hostForms : nullptr, args,
                     result);
}

LONG Xe_Container::get_Globals(const Xe_VariantList* args, Xe_Variant& result) {
    return WindowsOf(*this, GetPlatformGlobalMng(), args, result);
}
