// Reading the arguments of the container's script methods and answering their
// argument errors.
#pragma once

#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace xe_form {

constexpr LONG kScriptArgumentError = XE_MSG_BAD_ARGUMENT;
// The code of the frame methods, which carries no message arguments.
constexpr LONG kBadFrameArgs = XE_MSG_TRANSACTION_ARGUMENTS;
// A call that may have closed or replaced the form; the engine checks its container.
constexpr LONG kFormMayBeGone = 9998;
// The application has begun to end: the engine stops.
constexpr LONG kStopScript = 9999;

// A flag text that says no: "FALSE" or "0" in the locale's comparison without case.
inline bool IsFalseText(const Xe_WString& text) {
    return xe_stricmpW(W(text), u"FALSE") == 0 || xe_stricmpW(W(text), u"0") == 0;
}

inline int ArgCount(const Xe_VariantList* args) {
    return args ? args->Count() : 0;
}

// The argument at index, or the shared null value past the end.
inline const Xe_Variant& Arg(const Xe_VariantList* args, int index) {
    return args ? *args->GetItemNN(index) : Xe_Variant::_XeNullVariant;
}

// The argument as text; empty when absent.
inline Xe_WString ArgText(const Xe_VariantList* args, int index) {
    return index < ArgCount(args) ? Arg(args, index).ToString() : Xe_WString();
}

// The type of a value, through a by-reference argument.
inline unsigned short TypeOf(const Xe_Variant& value) {
    const Xe_Variant* at = &value;
    while (at->vt == XE_VAR_REFERENCE && at->GetConstReference()) at = at->GetConstReference();
    return at->vt;
}

inline LONG ArgInt(const Xe_VariantList* args, int i, LONG absent) {
    return i < ArgCount(args) ? Arg(args, i).ToInteger() : absent;
}

// The argument itself, through a by-reference argument.
inline const Xe_Variant& ArgValue(const Xe_VariantList* args, int index) {
    const Xe_Variant* at = &Arg(args, index);
    while (at->vt == XE_VAR_REFERENCE && at->GetConstReference()) at = at->GetConstReference();
    return *at;
}

inline bool ArgIsObject(const Xe_VariantList* args, int i) {
    return i < ArgCount(args) && TypeOf(Arg(args, i)) == XE_VAR_OBJECT;
}

// A flag argument: its text is "TRUE" or "1" (the locale comparison without case).
inline bool ArgIsTrue(const Xe_VariantList* args, int i) {
    Xe_WString text = ArgText(args, i);
    return !text.IsEmpty() && (xe_stricmpW(W(text), u"TRUE") == 0 || xe_stricmpW(W(text), u"1") == 0);
}

// The component an object argument carries, or null.
inline Xe_Component* ArgComponent(const Xe_VariantList* args, int i) {
    if (!ArgIsObject(args, i)) return nullptr;
    const Xe_ObjectHolder* holder = ArgValue(args, i).GetConstObject();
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

// The argument error of a method, reported with its two texts (the method's name or
// the container's id, and the usage) in system-log mode; the code in every case.
inline LONG ScriptArgumentError(Xe_Container& container, const WCHAR* first, const WCHAR* usage,
                                const char* file, int line) {
    ReportTo(container, file, line, {{kScriptArgumentError, first, usage}});
    return kScriptArgumentError;
}

} // namespace xe_form

#define XE_SCRIPT_ARG_ERROR(first, usage)                                                     \
    xe_form::ScriptArgumentError(*this, (first), (usage), __FILE__, __LINE__)
