// What the form's script objects that are no components share (the data object and
// the web-service object): their tables answered through Xe_ExprTables, events bound
// by name in a list of their own, names without a row reported to the container,
// and the container's system log.
#pragma once

#include <initializer_list>

#include "XePlatformLib/Xe_Container.h"
#include "XeScriptLib/Xe_ExprTables.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeClassLib/Xe_NamedStr.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_MsgCodes.h"

// A coded message to the container's system log when it keeps one (up to three
// texts); the code either way.
inline LONG XeReportToContainer(Xe_Container* container, const char* source, int line, LONG code,
                                std::initializer_list<const WCHAR*> texts) {
    if (!container || !container->IsSystemLogMode()) return code;
    const WCHAR* t[3] = {nullptr, nullptr, nullptr};
    int n = 0;
    for (const WCHAR* text : texts)
        if (n < 3) t[n++] = text ? text : u"";
    Xe_Result r;
    r.AddMsg((int)code, source, line, t[0], t[1], t[2], (const WCHAR*)nullptr);
    container->OnSystemError(r);
    return code;
}

// The codes of a read with an empty name and of a name no table has.
constexpr LONG kXeObjectEmptyName = XE_MSG_EMPTY_PROPERTY_ID;
constexpr LONG kXeObjectNoMember = XE_MSG_NO_PROPERTY;

// The script members of such an object: its three tables with their lookups,
// ReservedMethod (-2), events by name and number and their bindings in
// m_eventFunctions, and the access by name, which reports a name without a row
// (kXeObjectNoMember with the object's id and the name) through the class's
// Report(code, texts).
#define XE_FORM_OBJECT_SCRIPT_MEMBERS(Class, tables)                                               \
    XE_EXPR_PROP_LOOKUP(Class, tables)                                                             \
    XE_EXPR_METHOD_LOOKUP(Class, tables)                                                           \
    XE_EXPR_EVENT_LOOKUP(Class, tables)                                                            \
    XE_EXPR_EVENT_INDEX(Class, tables)                                                             \
    LONG Class::ReservedMethod(Xe_WString, void*, void*) {                                         \
        return -2;                                                                                 \
    }                                                                                              \
    Xe_WString Class::GetEventFunction(Xe_WString eventName) {                                     \
        return (tables).EventFunction(m_eventFunctions, eventName);                                \
    }                                                                                              \
    int Class::SetEventFunction(Xe_WString eventName, Xe_WString function) {                       \
        return (tables).BindEvent(m_eventFunctions, eventName, function);                          \
    }                                                                                              \
    LONG Class::GetProperty(const Xe_WString& name, const Xe_VariantList* args,                    \
                            Xe_Variant& value) {                                                   \
        if (name.IsEmpty()) return kXeObjectEmptyName;                                             \
        LONG rc;                                                                                   \
        return (tables).Get(this, name, args, value, rc) ? rc : NoMember(name);                    \
    }                                                                                              \
    LONG Class::SetProperty(const Xe_WString& name, const Xe_VariantList* args,                    \
                            const Xe_Variant& value) {                                             \
        LONG rc;                                                                                   \
        return (tables).Set(this, name, args, value, rc) ? rc : NoMember(name);                    \
    }                                                                                              \
    LONG Class::CallMethod(const Xe_WString& name, const Xe_VariantList* args,                     \
                           Xe_Variant& result) {                                                   \
        LONG rc;                                                                                   \
        return (tables).Call(this, name, args, result, rc) ? rc : NoMember(name);                  \
    }                                                                                              \
    int Class::GetPropertyInfo(const Xe_WString& name, int& index, Xe_PropGetter& getter,          \
                               Xe_PropSetter& setter) {                                            \
        return (tables).PropertyInfo(name, index, getter, setter);                                 \
    }                                                                                              \
    int Class::GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) {                      \
        return (tables).MethodInfo(name, method);                                                  \
    }                                                                                              \
    const WCHAR* Class::GetDefaultProp() const {                                                   \
        return nullptr;                                                                            \
    }                                                                                              \
    LONG Class::NoMember(const Xe_WString& name) const {                                           \
        const Xe_WString id = GetID();                                                             \
        return Report(kXeObjectNoMember, {xe_text::W(id), xe_text::W(name)});                      \
    }
