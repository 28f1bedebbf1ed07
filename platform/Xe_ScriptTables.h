// The member tables a form's script objects answer through (properties, methods,
// events): sorted by name on first use, searched without regard to case, and the
// accessors of a row run on the object. Shared by the data object and the
// web-service object.
#pragma once

#include <initializer_list>

#include "Xe_Container.h"
#include "Xe_ExprMember.h"
#include "Xe_MessageList.h"
#include "Xe_NamedStr.h"

class Xe_ScriptTables {
public:
    Xe_ScriptTables(_EXPR_OBJPROP_INFO* props, int propCount, _EXPR_OBJMETHOD_INFO* methods,
                    int methodCount, _EXPR_OBJEVENT_INFO* events, int eventCount)
        : m_props(props), m_methods(methods), m_events(events), m_propCount(propCount),
          m_methodCount(methodCount), m_eventCount(eventCount) {}

    _EXPR_OBJPROP_INFO* Props() { return m_propsOnce.Sorted(m_props, m_propCount, SortObjPropMap); }
    _EXPR_OBJMETHOD_INFO* Methods() {
        return m_methodsOnce.Sorted(m_methods, m_methodCount, SortObjMethodMap);
    }
    _EXPR_OBJEVENT_INFO* Events() {
        return m_eventsOnce.Sorted(m_events, m_eventCount, SortObjEventMap);
    }
    int PropCount() const { return m_propCount; }
    int MethodCount() const { return m_methodCount; }
    int EventCount() const { return m_eventCount; }

    const _EXPR_OBJPROP_INFO* FindProp(const WCHAR* name) {
        const int i = FindObjPropFuncIdx(Props(), m_propCount, name ? name : u"");
        return i >= 0 ? &m_props[i] : nullptr;
    }
    const _EXPR_OBJMETHOD_INFO* FindMethod(const WCHAR* name) {
        const int i = FindObjMethodFuncIdx(Methods(), m_methodCount, name ? name : u"");
        return i >= 0 ? &m_methods[i] : nullptr;
    }
    const _EXPR_OBJEVENT_INFO* FindEvent(const WCHAR* name) {
        const int i = FindEventIndex(name);
        return i >= 0 ? &m_events[i] : nullptr;
    }
    int FindEventIndex(const WCHAR* name) {
        const int i = FindObjEventFuncIdx(Events(), m_eventCount, name ? name : u"");
        return i >= 0 ? i : -1;
    }
    int FindEventIndex(int number) {
        const _EXPR_OBJEVENT_INFO* table = Events();
        for (int i = 0; i < m_eventCount; ++i)
            if (table[i].eventNo == number) return i;
        return -1;
    }

    // Run a row's accessor on the object: true with its result, false when the name
    // has no row or the row no such accessor.
    bool Get(Xe_Object* self, const WCHAR* name, const Xe_VariantList* args, Xe_Variant& value,
             LONG& rc) {
        const _EXPR_OBJPROP_INFO* row = FindProp(name);
        if (!row || !row->getter) return false;
        rc = (self->*row->getter)(args, value);
        return true;
    }
    bool Set(Xe_Object* self, const WCHAR* name, const Xe_VariantList* args,
             const Xe_Variant& value, LONG& rc) {
        const _EXPR_OBJPROP_INFO* row = FindProp(name);
        if (!row || !row->setter) return false;
        rc = (self->*row->setter)(args, value);
        return true;
    }
    bool Call(Xe_Object* self, const WCHAR* name, const Xe_VariantList* args, Xe_Variant& result,
              LONG& rc) {
        const _EXPR_OBJMETHOD_INFO* row = FindMethod(name);
        if (!row || !row->method) return false;
        rc = (self->*row->method)(args, result);
        return true;
    }
    int PropertyInfo(const WCHAR* name, int& index, Xe_Object::Xe_PropGetter& getter,
                     Xe_Object::Xe_PropSetter& setter) {
        const _EXPR_OBJPROP_INFO* row = FindProp(name);
        if (!row) return 0;
        index = row->index;
        getter = row->getter;
        setter = row->setter;
        return 1;
    }
    int MethodInfo(const WCHAR* name, Xe_Object::Xe_MethodFunc& method) {
        if (const _EXPR_OBJMETHOD_INFO* row = FindMethod(name))
            if (row->method) method = row->method;
        return 1;
    }

    // The function bound to an event in a binding list; empty for a name that is not
    // an event of the table.
    Xe_WString EventFunction(const Xe_NamedStrList& bound, const WCHAR* event) {
        const _EXPR_OBJEVENT_INFO* row = FindEvent(event);
        return row ? bound.Str(row->name) : Xe_WString();
    }
    // Binds (replacing an earlier binding): 1, or 0 for a name that is not an event.
    int BindEvent(Xe_NamedStrList& bound, const WCHAR* event, const Xe_WString& function) {
        const _EXPR_OBJEVENT_INFO* row = FindEvent(event);
        if (!row) return 0;
        bound.AddStr(Xe_WString(row->name), function, 1);
        return 1;
    }

private:
    _EXPR_OBJPROP_INFO* m_props;
    _EXPR_OBJMETHOD_INFO* m_methods;
    _EXPR_OBJEVENT_INFO* m_events;
    int m_propCount, m_methodCount, m_eventCount;
    Xe_ExprMapOnce m_propsOnce, m_methodsOnce, m_eventsOnce;
};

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
