// Argument reading and argument errors shared by the form's script methods.
#pragma once

#include "Xe_Container.h"
#include "Xe_ContainerPrivate.h"
#include "Xe_StrFunc.h"

namespace xe_form {

constexpr LONG kBadArgs = (LONG)0x83b01008;
// The code of the frame methods, which carries no message arguments.
constexpr LONG kBadFrameArgs = (LONG)0x83b03031;
// A call that may have closed or replaced the form; the engine checks its container.
constexpr LONG kFormMayBeGone = 9998;
// The application has begun to end: the engine stops.
constexpr LONG kStopScript = 9999;

inline int ArgCount(const Xe_VariantList* args) {
    return args ? args->Count() : 0;
}

inline Xe_WString ArgText(const Xe_VariantList* args, int i) {
    return i < ArgCount(args) ? args->GetItemNN(i)->ToString() : Xe_WString();
}

inline LONG ArgInt(const Xe_VariantList* args, int i, LONG absent) {
    return i < ArgCount(args) ? args->GetItemNN(i)->ToInteger() : absent;
}

inline bool ArgIsObject(const Xe_VariantList* args, int i) {
    return i < ArgCount(args) && args->GetItemNN(i)->vt == XE_VAR_OBJECT;
}

// A flag argument: its text is "TRUE" or "1" (the locale comparison without case).
inline bool ArgIsTrue(const Xe_VariantList* args, int i) {
    Xe_WString text = ArgText(args, i);
    return !text.IsEmpty() && (xe_stricmpW(W(text), u"TRUE") == 0 || xe_stricmpW(W(text), u"1") == 0);
}

// Reports the argument error (in system-log mode only) and answers its code.
inline LONG BadArgs(Xe_Container& form, const char* source, int line, const WCHAR* first,
                    const WCHAR* second) {
    ReportTo(form, source, line, {{(int)kBadArgs, first, second}});
    return kBadArgs;
}

} // namespace xe_form

namespace xe_form {

// The component an object argument carries, or null.
inline Xe_Component* ArgComponent(const Xe_VariantList* args, int i) {
    if (!ArgIsObject(args, i)) return nullptr;
    const Xe_ObjectHolder* holder = args->GetItemNN(i)->GetConstObject();
    return holder ? dynamic_cast<Xe_Component*>(holder->GetComponent()) : nullptr;
}

// A component of the form as a script value. Components belong to their form, which
// frees them: the value takes no reference of its own. A sub-form is its own context.
inline void SetComponentResult(Xe_Container* form, Xe_Component* component, Xe_Variant& result) {
    if (!component) return;
    if (component->GetComponentStyle() == XE_COMSTYLE_CONTAINER) {
        result.SetObject(component, component, component);
        return;
    }
    Xe_Container* owner = component->GetOwnerContainer();
    result.SetObject(owner ? owner : form, component, component);
}

} // namespace xe_form
