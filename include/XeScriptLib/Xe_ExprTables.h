// Xe_ExprTables: the member tables of one class of script objects (properties,
// methods, events), each sorted by name on its first use and then searched without
// regard to case, and the accessors of a row run on an object. A class keeps one
// table object beside its static rows and writes its table operations with the
// XE_EXPR_* macros below, so that every class answers its tables the same way.
#pragma once

#include "XeScriptLib/Xe_ExprMember.h"
#include "XeClassLib/Xe_NamedStr.h"
#include "XeScriptLib/Xe_ScriptDefs.h"

class Xe_ExprTables {
public:
    // A table may be absent (null, count 0): it finds nothing.
    constexpr Xe_ExprTables(_EXPR_OBJPROP_INFO* props, int propCount,
                            _EXPR_OBJMETHOD_INFO* methods = nullptr, int methodCount = 0,
                            _EXPR_OBJEVENT_INFO* events = nullptr, int eventCount = 0)
        : m_props(props), m_methods(methods), m_events(events), m_propCount(propCount),
          m_methodCount(methodCount), m_eventCount(eventCount) {}
    Xe_ExprTables(const Xe_ExprTables&) = delete;
    Xe_ExprTables& operator=(const Xe_ExprTables&) = delete;

    // The sorted tables; each is sorted with its own count, whatever count a
    // class derived from the owner publishes.
    _EXPR_OBJPROP_INFO* Props() {
        return m_props ? m_propsOnce.Sorted(m_props, m_propCount, SortObjPropMap) : nullptr;
    }
    _EXPR_OBJMETHOD_INFO* Methods() {
        return m_methods ? m_methodsOnce.Sorted(m_methods, m_methodCount, SortObjMethodMap)
                         : nullptr;
    }
    _EXPR_OBJEVENT_INFO* Events() {
        return m_events ? m_eventsOnce.Sorted(m_events, m_eventCount, SortObjEventMap) : nullptr;
    }
    int PropCount() const { return m_propCount; }
    int MethodCount() const { return m_methodCount; }
    int EventCount() const { return m_eventCount; }

    // Rows by name (null reads as ""); null when there is none.
    const _EXPR_OBJPROP_INFO* FindProp(const WCHAR* name) {
        return Row(Props(), FindObjPropFuncIdx(Props(), m_propCount, name ? name : u""));
    }
    const _EXPR_OBJMETHOD_INFO* FindMethod(const WCHAR* name) {
        return Row(Methods(), FindObjMethodFuncIdx(Methods(), m_methodCount, name ? name : u""));
    }
    const _EXPR_OBJEVENT_INFO* FindEvent(const WCHAR* name) {
        return Row(Events(), FindEventIndex(name));
    }
    // The event row's place in the sorted table, by name or by event number; -1.
    int FindEventIndex(const WCHAR* name) {
        const int i = FindObjEventFuncIdx(Events(), m_eventCount, name ? name : u"");
        return i >= 0 ? i : -1;
    }
    int FindEventIndex(int number) {
        const _EXPR_OBJEVENT_INFO* table = Events();
        for (int i = 0; table && i < m_eventCount; ++i)
            if (table[i].eventNo == number) return i;
        return -1;
    }

    // Runs a row's accessor on the object: true with its result, false when the name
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
    // How a script object that is no component is read: a property's getter, else a
    // method of the name called; XE_EXPR_NOMEMBER for a name of neither table and
    // for a row without the accessor.
    LONG GetOrCall(Xe_Object* self, const WCHAR* name, const Xe_VariantList* args,
                   Xe_Variant& result) {
        if (const _EXPR_OBJPROP_INFO* row = FindProp(name))
            return row->getter ? (self->*row->getter)(args, result) : XE_EXPR_NOMEMBER;
        if (const _EXPR_OBJMETHOD_INFO* row = FindMethod(name))
            return row->method ? (self->*row->method)(args, result) : XE_EXPR_NOMEMBER;
        return XE_EXPR_NOMEMBER;
    }
    LONG SetOrFail(Xe_Object* self, const WCHAR* name, const Xe_VariantList* args,
                   const Xe_Variant& value) {
        LONG rc;
        return Set(self, name, args, value, rc) ? rc : XE_EXPR_NOMEMBER;
    }

    // The row's index and accessors: 1, or 0 (nothing written) without a row.
    int PropertyInfo(const WCHAR* name, int& index, Xe_Object::Xe_PropGetter& getter,
                     Xe_Object::Xe_PropSetter& setter) {
        const _EXPR_OBJPROP_INFO* row = FindProp(name);
        if (!row) return 0;
        index = row->index;
        getter = row->getter;
        setter = row->setter;
        return 1;
    }
    // The method when the name has one (left alone otherwise); always 1.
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
    template <class R> static R* Row(R* table, int i) {
        return table && i >= 0 ? &table[i] : nullptr;
    }

    _EXPR_OBJPROP_INFO* m_props;
    _EXPR_OBJMETHOD_INFO* m_methods;
    _EXPR_OBJEVENT_INFO* m_events;
    int m_propCount, m_methodCount, m_eventCount;
    Xe_ExprMapOnce m_propsOnce, m_methodsOnce, m_eventsOnce;
};

// The table operations of a class, answered from its table object (an expression
// naming it). _TABLE: the count and the sorted table; _LOOKUP adds the row search of
// the classes that declare FindObj...Info.
#define XE_EXPR_PROP_TABLE(Class, tables)                                                          \
    int Class::GetObjPropMapCount() {                                                              \
        return (tables).PropCount();                                                               \
    }                                                                                              \
    _EXPR_OBJPROP_INFO* Class::GetObjPropertyMap() {                                               \
        return (tables).Props();                                                                   \
    }
#define XE_EXPR_METHOD_TABLE(Class, tables)                                                        \
    int Class::GetObjMethodMapCount() {                                                            \
        return (tables).MethodCount();                                                             \
    }                                                                                              \
    _EXPR_OBJMETHOD_INFO* Class::GetObjMethodMap() {                                               \
        return (tables).Methods();                                                                 \
    }
#define XE_EXPR_EVENT_TABLE(Class, tables)                                                         \
    int Class::GetObjEventMapCount() {                                                             \
        return (tables).EventCount();                                                              \
    }                                                                                              \
    _EXPR_OBJEVENT_INFO* Class::GetObjEventMap() {                                                 \
        return (tables).Events();                                                                  \
    }
#define XE_EXPR_PROP_LOOKUP(Class, tables)                                                         \
    XE_EXPR_PROP_TABLE(Class, tables)                                                              \
    const _EXPR_OBJPROP_INFO* Class::FindObjPropInfo(const Xe_WString& name) {                     \
        return (tables).FindProp(name);                                                            \
    }
#define XE_EXPR_METHOD_LOOKUP(Class, tables)                                                       \
    XE_EXPR_METHOD_TABLE(Class, tables)                                                            \
    const _EXPR_OBJMETHOD_INFO* Class::FindObjMethodInfo(const Xe_WString& name) {                 \
        return (tables).FindMethod(name);                                                          \
    }
#define XE_EXPR_EVENT_LOOKUP(Class, tables)                                                        \
    XE_EXPR_EVENT_TABLE(Class, tables)                                                             \
    const _EXPR_OBJEVENT_INFO* Class::FindObjEventInfo(const Xe_WString& name) {                   \
        return (tables).FindEvent(name);                                                           \
    }
// An event row's place by name and by number, for classes that declare FindEvent.
#define XE_EXPR_EVENT_INDEX(Class, tables)                                                         \
    int Class::FindEvent(const WCHAR* name) {                                                      \
        return (tables).FindEventIndex(name);                                                      \
    }                                                                                              \
    int Class::FindEvent(int number) {                                                             \
        return (tables).FindEventIndex(number);                                                    \
    }
// GetProperty and SetProperty of a script object that is no component: read
// through GetOrCall, written through a property's setter.
#define XE_EXPR_OBJECT_ACCESS(Class, tables)                                                       \
    LONG Class::GetProperty(const Xe_WString& name, const Xe_VariantList* args,                    \
                            Xe_Variant& result) {                                                  \
        return (tables).GetOrCall(this, name, args, result);                                       \
    }                                                                                              \
    LONG Class::SetProperty(const Xe_WString& name, const Xe_VariantList* args,                    \
                            const Xe_Variant& value) {                                             \
        return (tables).SetOrFail(this, name, args, value);                                        \
    }
// In the class of a derived object, the overrides that XE_EXPR_*_TABLE define.
#define XE_EXPR_PROP_TABLE_OVERRIDE                                                                \
    int GetObjPropMapCount() override;                                                             \
    _EXPR_OBJPROP_INFO* GetObjPropertyMap() override
#define XE_EXPR_METHOD_TABLE_OVERRIDE                                                              \
    int GetObjMethodMapCount() override;                                                           \
    _EXPR_OBJMETHOD_INFO* GetObjMethodMap() override
#define XE_EXPR_EVENT_TABLE_OVERRIDE                                                               \
    int GetObjEventMapCount() override;                                                            \
    _EXPR_OBJEVENT_INFO* GetObjEventMap() override
