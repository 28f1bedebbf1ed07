// The component's script interface: the base member tables (46 properties, the six
// stock methods, one event), the dispatch through them, and the script members the
// base serves itself.
#include <xeport/user.h>
#include <xeport/winmsg.h>

#include "XePlatformLib/Xe_Component.h"
#include "platform/Service/Component/Common/Xe_ComponentPrivate.h"
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeScriptLib/Xe_ExprTables.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_MsgCodes.h"

// Script access to a component arrives here as a name and is resolved against three static row
// tables, whose rows hold member pointers to the accessors below. Property reads and writes try
// the event rows first, then the property rows, then a hook for rows without an accessor. Method
// calls try the class's own table, the stock methods and finally properties that may be called
// with arguments. A name that resolves nowhere goes to Report, which returns an error code and, in
// system log mode, hands the container a message. The setters store into component fields and hold
// back their notifications while m_bInit is set.
#define G(x) static_cast<Xe_Object::Xe_PropGetter>(&Xe_Component::x)
// The cast gives every accessor the one pointer type a row stores, and a function whose signature
// differs fails to compile. The dispatch applies the pointer to the component itself with ->*.
#define S(x) static_cast<Xe_Object::Xe_PropSetter>(&Xe_Component::x)
#define M(x) static_cast<Xe_Object::Xe_MethodFunc>(&Xe_Component::x)

namespace {

// Report logs these codes and also returns them, so the script caller receives the same number
// that the log shows.
enum : int {
    XE_COMP_ERR_NO_PROPERTY = XE_MSG_NO_PROPERTY,
    XE_COMP_ERR_ARGUMENT = XE_MSG_BAD_ARGUMENT,
    XE_COMP_ERR_SAVE_CONTENTS = XE_MSG_FORM_SAVE,
    XE_COMP_ERR_FONT_ARGUMENT = XE_MSG_FONT_ARGUMENT,
};

// Rows in declaration order; sorted in place on first use.
_EXPR_OBJPROP_INFO s_props[] = {
    {u"ID", G(get_ID), S(set_ID), -1, 0, 0, 1, u"", u"", 0, u"ID Property", 5},
    {u"Color", G(get_Color), S(set_Color), -1, 0, 0, 7, u"", u"-1", 0, u"Color Property", 2},
    {u"BkColor", G(get_BkColor), S(set_BkColor), -1, 0, 0, 7, u"", u"-1", 0, u"BKColor Property",
     2},
    {u"DisableColor", G(get_DisableColor), S(set_DisableColor), -1, 0, 0, 7, u"", u"-1", 0,
     u"DisableColor Property", 2},
    {u"DisableBkColor", G(get_DisableBkColor), S(set_DisableBkColor), -1, 0, 0, 7, u"", u"-1", 0,
     u"DisableBkColor Property", 2},
    {u"Border", G(get_Border), S(set_Border), -1, 0, 0, 15,
     u"None,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default", u"SUNKEN", 0, u"Border Property", 2},
    {u"DkShadowColor", G(get_DkShadowColor), S(set_DkShadowColor), -1, 0, 0, 7, u"", u"-1", 0,
     u"DkShadowColor Property", 2},
    {u"Hilight3dColor", G(get_Hilight3dColor), S(set_Hilight3dColor), -1, 0, 0, 7, u"", u"-1", 0,
     u"Hilight3dColor Property", 2},
    {u"HilightColor", G(get_HilightColor), S(set_HilightColor), -1, 0, 0, 7, u"", u"-1", 0,
     u"HilightColor Property", 2},
    {u"HilightTextColor", G(get_HilightTextColor), S(set_HilightTextColor), -1, 0, 0, 7, u"", u"-1",
     0, u"HilightTextColor Property", 2},
    {u"ShadowColor", G(get_ShadowColor), S(set_ShadowColor), -1, 0, 0, 7, u"", u"-1", 0,
     u"ShadowColor Property", 2},
    {u"Face3dColor", G(get_Face3dColor), S(set_Face3dColor), -1, 0, 0, 7, u"", u"-1", 0,
     u"Face3DColor Property", 2},
    {u"Light3dColor", G(get_Light3dColor), S(set_Light3dColor), -1, 0, 0, 7, u"", u"-1", 0,
     u"Light3dColor Property", 2},
    {u"ArrowColor", G(get_ArrowColor), S(set_ArrowColor), -1, 0, 0, 5, u"", u"-1", 0,
     u"ArrowColor Property", 2},
    {u"ScrollbarColor", G(get_ScrollbarColor), S(set_ScrollbarColor), -1, 0, 0, 5, u"", u"-1", 0,
     u"ScrollbarColor Property", 2},
    {u"Visible", G(get_Visible), S(set_Visible), -1, 0, 0, 2, u"", u"TRUE", 0, u"Visible Property",
     1},
    {u"Enable", G(get_Enable), S(set_Enable), -1, 0, 0, 2, u"", u"TRUE", 0, u"Enable Property", 1},
    {u"Text", G(get_Text), S(set_Text), 1, 0, 0, 1, u"", u"", 0, u"Text Property", 2},
    {u"Value", G(get_Value), S(set_Value), -1, 0, 0, 5, u"", u"", 0, u"Value Property", 2},
    {u"BindDataset", G(get_BindDataset), S(set_BindDataset), -1, 0, 0, 11, u"", u"", 0,
     u"BindDataset Property", 4},
    {u"Column", G(get_Column), S(set_Column), -1, 0, 0, 12, u"", u"", 0, u"Column Property", 4},
    {u"Left", G(get_Left), S(set_Left), -1, 0, 0, 0, u"", u"0", 0, u"Left Property", 3},
    {u"Top", G(get_Top), S(set_Top), -1, 0, 0, 0, u"", u"0", 0, u"Top Property", 3},
    {u"Right", G(get_Right), S(set_Right), -1, 0, 0, 0, u"", u"0", 0, u"Right Property", 3},
    {u"Bottom", G(get_Bottom), S(set_Bottom), -1, 0, 0, 0, u"", u"0", 0, u"Bottom Property", 3},
    {u"Width", G(get_Width), S(set_Width), -1, 0, 0, 0, u"", u"0", 0, u"Width Property", 3},
    {u"Height", G(get_Height), S(set_Height), -1, 0, 0, 0, u"", u"0", 0, u"Height Property", 3},
    {u"Redraw", G(get_Redraw), S(set_Redraw), -1, 0, 0, 25, u"", u"TRUE", 0, u"Redraw Property", 1},
    {u"Font", G(get_Font), S(set_Font), -1, 0, 0, 6, u"", u"Default,-1", 0, u"Font Property", 0},
    {u"FontName", G(get_FontName), S(set_FontName), -1, 0, 0, 5, u"", u"Default", 0,
     u"FontName Property", 0},
    {u"FontSize", G(get_FontSize), S(set_FontSize), -1, 0, 0, 5, u"", u"-1", 0,
     u"FontSize Property", 0},
    {u"DisplayFontName", G(get_DisplayFontName), nullptr, -1, 0, 0, 4, u"", u"", 0,
     u"DisplayFontName Property", 0},
    {u"DisplayFontSize", G(get_DisplayFontSize), nullptr, -1, 0, 0, 4, u"", u"", 0,
     u"DisplayFontSize Property", 0},
    {u"Contents", G(get_Contents), S(set_Contents), -1, 0, 0, 10, u"", u"", 0, u"Contents Property",
     5},
    {u"PersistData", G(get_PersistData), nullptr, -1, 0, 0, 20, u"", u"", 0,
     u"PersistData Property", 5},
    {u"ToolTipText", G(get_ToolTipText), S(set_ToolTipText), -1, 0, 0, 1, u"", u"", 0,
     u"ToolTipText Property", 5},
    {u"Style", G(get_Style), S(set_Style), -1, 0, 0, 21, u"", u"", 0, u"Style Property", 5},
    {u"BorderColor", G(get_BorderColor), S(set_BorderColor), -1, 0, 0, 7, u"", u"black", 0,
     u"BorderColor Property", 2},
    {u"DragMode", G(get_DragMode), S(set_DragMode), -1, 0, 0, 2, u"", u"FALSE", 0,
     u"DragMode Property", 1},
    {u"DropMode", G(get_DropMode), S(set_DropMode), -1, 0, 0, 2, u"", u"FALSE", 0,
     u"DropMode Property", 1},
    {u"UserData", G(get_UserData), S(set_UserData), -1, 0, 0, 1, u"", u"", 0, u"UserData Property",
     5},
    {u"TabOrder", G(get_TabOrder), S(set_TabOrder), -1, 0, 0, 0, u"", u"", 0, u"TabOrder Property",
     5},
    {u"TabStop", G(get_TabStop), S(set_TabStop), -1, 0, 0, 2, u"", u"TRUE", 0, u"TabStop Property",
     1},
    {u"DragImageID", G(get_DragImageID), S(set_DragImageID), -1, 0, 0, 3, u"", u"", 0,
     u"DragImageID Property", 1},
    {u"DomainID", G(get_DomainID), S(set_DomainID), -1, 0, 0, 23, u"", u"", 0, u"DomainID Property",
     1},
    {u"LayoutRtl", G(get_LayoutRtl), S(set_LayoutRtl), -1, 0, 0, 15, u"Language,False,True",
     u"Language", 0, u"LayoutRtl Property", 2},
};

// No row here has a null function, so CallMethod can reach OnCallMethod only through a method
// table other than this one.
_EXPR_OBJMETHOD_INFO s_methods[] = {
    {u"IsComposite", M(method_IsComposite), -1, 0, 1, u"IsComposite()"},
    {u"MoveWindow", M(method_MoveWindow), -1, 4, 0, u"MoveWindow(nLeft,nTop,nWidth,nHeight)"},
    {u"SetFocus", M(method_SetFocus), -1, 0, 0, u"SetFocus()"},
    {u"SetFont", M(method_SetFont), -1, 3, 0, u"SetFont(strFontName,nFontSize[,strType[...]])"},
    {u"GetForm", M(method_GetForm), -1, 0, 1, u"GetForm()"},
    {u"GetType", M(method_GetType), -1, 0, 1, u"GetType()"},
};

// Reading the property OnClick answers the function name bound to the event, and writing it binds
// another, because the dispatch looks here before the properties.
_EXPR_OBJEVENT_INFO s_events[] = {
    {99907, u"OnClick", 0, 0, u"OnClick(obj)", 5},
};

// The lengths are taken from the arrays, so a new row reaches the sort, the name index and the
// base table test in FindRow together.
constexpr int kPropCount = (int)(sizeof s_props / sizeof s_props[0]);
constexpr int kMethodCount = (int)(sizeof s_methods / sizeof s_methods[0]);
constexpr int kEventCount = (int)(sizeof s_events / sizeof s_events[0]);
// Stops the build when a row is added or dropped without changing the number here, for example on
// a 47th property.
static_assert(kPropCount == 46 && kMethodCount == 6 && kEventCount == 1);

// Each base table is sorted with its own length, whatever count a derived class
// publishes, so a derived count can never leave the shared table half sorted.
Xe_ExprTables s_tables(s_props, kPropCount, s_methods, kMethodCount, s_events, kEventCount);

// Callers take the rows through s_tables, not from s_props directly, because the sort moves rows
// in place and a position is only meaningful after it.
_EXPR_OBJPROP_INFO* BaseProps() {
    return s_tables.Props();
}
_EXPR_OBJMETHOD_INFO* BaseMethods() {
    return s_tables.Methods();
}
_EXPR_OBJEVENT_INFO* BaseEvents() {
    return s_tables.Events();
}

// The hook answers of OnGetProperty and OnSetProperty: -3 and -4 are handled
// quietly, -2 is not handled at all.
LONG HookResult(LONG result, int& unhandled) {
    // Written on each call, so the caller's flag needs no reset. A hook answer of -3 gives 0 with
    // the flag clear, 5 stays 5 with the flag clear, and -2 sets the flag, after which the callers
    // ignore the returned number.
    unhandled = result == -2;
    return result == -3 || result == -4 ? 0 : result;
}

// The base tables' name indexes, made once after the sort.
const Xe_ComponentRowIndex& PropIndex() {
    // A function static is built on the first call, not at program load. BaseProps() is evaluated
    // as its argument, so the table is fetched before the index records any row position.
    static const Xe_ComponentRowIndex index(BaseProps(), kPropCount);
    return index;
}
const Xe_ComponentRowIndex& MethodIndex() {
    // A hit in this index is used as it stands, but a miss is not: both method lookups pass false
    // for missesAreFinal and go on to the table search.
    static const Xe_ComponentRowIndex index(BaseMethods(), kMethodCount);
    return index;
}
const Xe_ComponentRowIndex& EventIndex() {
    static const Xe_ComponentRowIndex index(BaseEvents(), kEventCount);
    return index;
}

// A row by name: through the index when the table is the base one and the index
// can tell (methods: only its hits, since their search ends with a collation
// compare), else by the table search.
template <class Row>
Row* FindRow(Row* table, int count, const WCHAR* name, Row* base, int baseCount,
             const Xe_ComponentRowIndex& (*index)(), int (*find)(const Row*, int, const WCHAR*),
             bool missesAreFinal) {
    // Both the array and its length must match. If a class published the same array with a count
    // of 40, the index could still answer row 43, which that class does not offer.
    if (table == base && count == baseCount) {
        int i = index().Find(name);
        // The index position is used directly on the table, which holds only while the rows stay
        // in the order they had when the index was built.
        if (i >= 0) return &table[i];
        // -1 is a definite miss, while any other negative answer means the index cannot tell.
        // Properties and events stop at -1; methods carry on to the search below.
        if (i == -1 && missesAreFinal) return nullptr;
    }
    int i = find(table, count, name);
    return i >= 0 ? &table[i] : nullptr;
}

} // namespace

// ---- tables

XE_EXPR_PROP_TABLE(Xe_Component, s_tables)

const _EXPR_OBJPROP_INFO* Xe_Component::FindObjPropInfo(const Xe_WString& name) {
    // PropIndex is passed as a function and not called here, so the index is built only once a
    // lookup really runs on the base table.
    return FindRow(GetObjPropertyMap(), GetObjPropMapCount(), name, s_props, kPropCount, PropIndex,
                   FindObjPropFuncIdx, true);
}

XE_EXPR_METHOD_TABLE(Xe_Component, s_tables)

const _EXPR_OBJMETHOD_INFO* Xe_Component::FindObjMethodInfo(const Xe_WString& name) {
    return FindRow(GetObjMethodMap(), GetObjMethodMapCount(), name, s_methods, kMethodCount,
                   MethodIndex, FindObjMethodFuncIdx, false);
}

XE_EXPR_EVENT_TABLE(Xe_Component, s_tables)

const _EXPR_OBJEVENT_INFO* Xe_Component::FindObjEventInfo(const Xe_WString& name) {
    return FindRow(GetObjEventMap(), GetObjEventMapCount(), name, s_events, kEventCount, EventIndex,
                   FindObjEventFuncIdx, true);
}

// The stock rows stay reachable through this pair even when a class publishes a method table of
// its own.
_EXPR_OBJMETHOD_INFO* Xe_Component::GetStockObjMethodMap() {
    return BaseMethods();
}

int Xe_Component::GetStockObjMethodMapCount() {
    return kMethodCount;
}

// Ignores the class's own method table. CallMethod and GetMethodInfo use this as their second
// step, so a class that publishes only its own methods still answers SetFocus or GetType.
const _EXPR_OBJMETHOD_INFO* Xe_Component::FindStockObjMethodInfo(const Xe_WString& name) {
    return FindRow(BaseMethods(), kMethodCount, name, s_methods, kMethodCount, MethodIndex,
                   FindObjMethodFuncIdx, false);
}

// Pair this with GetBaseObjPropMapCount and not with GetObjPropMapCount, which may belong to
// another table.
_EXPR_OBJPROP_INFO* Xe_Component::GetBaseObjPropertyMap() {
    return BaseProps();
}

int Xe_Component::GetBaseObjPropMapCount() {
    return kPropCount;
}

// ---- reports

namespace {

// A message text: an empty string is still an argument, never the list's end.
const WCHAR* Arg(const Xe_WString& text) {
    // The pointer can lead into the string's own buffer, so it must be used while the string
    // lives. The Report overloads use it within the one call.
    return text.IsEmpty() ? u"" : (const WCHAR*)text;
}

// The code comes back whether or not anything was logged, so callers can return the result
// directly. With no container, or one outside system log mode, no message is built.
LONG ReportTo(Xe_Container* container, int code, const WCHAR* first, const WCHAR* second,
              const WCHAR* third) {
    if (container && container->IsSystemLogMode()) {
        Xe_Result result;
        // The argument list ends at the first null. A report with one text ends at second, and the
        // closing nullptr is needed when all three texts are given.
        result.AddMsg(code, "Service\\Component\\Common\\Xe_Component", __LINE__, first, second,
                      third, nullptr);
        container->OnSystemError(result);
    }
    return code;
}

} // namespace

// The overloads differ only in how many texts they pass; the unused places stay null and so end
// the message's argument list.
LONG Xe_Component::Report(int code) {
    return ReportTo(m_pContainer, code, nullptr, nullptr, nullptr);
}

LONG Xe_Component::Report(int code, const Xe_WString& first) {
    return ReportTo(m_pContainer, code, Arg(first), nullptr, nullptr);
}

LONG Xe_Component::Report(int code, const Xe_WString& first, const Xe_WString& second) {
    return ReportTo(m_pContainer, code, Arg(first), Arg(second), nullptr);
}

LONG Xe_Component::Report(int code, const Xe_WString& first, const Xe_WString& second,
                          const Xe_WString& third) {
    return ReportTo(m_pContainer, code, Arg(first), Arg(second), Arg(third));
}

// ---- dispatch

LONG Xe_Component::GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                               Xe_Variant& result) {
    // Events come first, so an event name hides a property of the same name. The binding is looked
    // up by the row's spelling, not the script's, which keeps reads and writes on one key.
    if (const _EXPR_OBJEVENT_INFO* event = FindObjEventInfo(name)) {
        result = m_eventList.Str(event->name);
        return 0;
    }
    if (const _EXPR_OBJPROP_INFO* row = FindObjPropInfo(name)) {
        // A row with a getter never reaches the hook. OnGetProperty serves only rows that leave
        // the getter null.
        if (row->getter) return (this->*row->getter)(args, result);
        int unhandled = 0;
        LONG r = HookResult(OnGetProperty(row, args, result), unhandled);
        // An unhandled hook falls through to the same report as an unknown name, so the script
        // sees one error for both cases.
        if (!unhandled) return r;
    }
    return Report(XE_COMP_ERR_NO_PROPERTY, m_strID, name);
}

LONG Xe_Component::SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                               const Xe_Variant& value) {
    if (const _EXPR_OBJEVENT_INFO* event = FindObjEventInfo(name)) {
        m_eventList.AddStr(event->name, value.ToString(), 1);
        return 0;
    }
    if (const _EXPR_OBJPROP_INFO* row = FindObjPropInfo(name)) {
        // PersistData, DisplayFontName and DisplayFontSize have no setter. Writing one goes to
        // OnSetProperty, and where that answers -2 the write ends in the no property report.
        if (row->setter) return (this->*row->setter)(args, value);
        int unhandled = 0;
        LONG r = HookResult(OnSetProperty(row, args, value), unhandled);
        if (!unhandled) return r;
    }
    return Report(XE_COMP_ERR_NO_PROPERTY, m_strID, name);
}

LONG Xe_Component::CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                              Xe_Variant& result) {
    // The class's own row wins over a stock method of the same name. For a row without a function,
    // the answer of OnCallMethod is returned unchanged, without passing through HookResult.
    if (const _EXPR_OBJMETHOD_INFO* row = FindObjMethodInfo(name))
        return row->method ? (this->*row->method)(args, result) : OnCallMethod(row, args, result);
    const _EXPR_OBJMETHOD_INFO* stock = FindStockObjMethodInfo(name);
    if (stock && stock->method) return (this->*stock->method)(args, result);
    const _EXPR_OBJPROP_INFO* row = FindObjPropInfo(name);
    // A property whose row has a nonzero index may be written as a call, and the call's arguments
    // are handed to its getter. A row with index 0 is refused here, though GetProperty would still
    // read it.
    if (row && row->index) {
        if (row->getter) return (this->*row->getter)(args, result);
        int unhandled = 0;
        LONG r = HookResult(OnGetProperty(row, args, result), unhandled);
        if (!unhandled) return r;
    }
    return Report(XE_COMP_ERR_NO_PROPERTY, m_strID, name);
}

// Returns 0 for an unknown name and leaves the three outputs untouched, so test the return before
// using them. On 1 either pointer may still be null, which marks a row served by the hooks. Event
// names are not looked up here.
int Xe_Component::GetPropertyInfo(const Xe_WString& name, int& info, Xe_PropGetter& getter,
                                  Xe_PropSetter& setter) {
    const _EXPR_OBJPROP_INFO* row = FindObjPropInfo(name);
    if (!row) return 0;
    info = row->index;
    getter = row->getter;
    setter = row->setter;
    return 1;
}

// Follows the order of CallMethod, but a row without a function does not end the search: the stock
// methods and the properties are still tried. On 0 the output is left as it was.
int Xe_Component::GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) {
    const _EXPR_OBJMETHOD_INFO* row = FindObjMethodInfo(name);
    if (row && row->method) {
        method = row->method;
        return 1;
    }
    const _EXPR_OBJMETHOD_INFO* stock = FindStockObjMethodInfo(name);
    if (stock && stock->method) {
        method = stock->method;
        return 1;
    }
    const _EXPR_OBJPROP_INFO* prop = FindObjPropInfo(name);
    if (prop && prop->getter && prop->index) {
        // A getter takes the same arguments as a method, so it can stand in for one and the caller
        // need not tell them apart.
        method = prop->getter;
        return 1;
    }
    return 0;
}

// The -2 tells GetProperty and CallMethod that the row was not served, which they turn into a no
// property report.
LONG Xe_Component::OnGetProperty(const _EXPR_OBJPROP_INFO*, const Xe_VariantList*, Xe_Variant&) {
    return -2;
}

LONG Xe_Component::OnSetProperty(const _EXPR_OBJPROP_INFO*, const Xe_VariantList*,
                                 const Xe_Variant&) {
    return -2;
}

// CallMethod hands this -2 straight to its caller and reports nothing.
LONG Xe_Component::OnCallMethod(const _EXPR_OBJMETHOD_INFO*, const Xe_VariantList*, Xe_Variant&) {
    return -2;
}

// ---- events by name: the bindings the dispatch reads and writes

Xe_WString Xe_Component::GetEventFunction(const Xe_WString& eventName) {
    // An unknown event gives an empty string and no report, unlike a GetProperty call with the
    // same name.
    const _EXPR_OBJEVENT_INFO* event = FindObjEventInfo(eventName);
    return event ? m_eventList.Str(event->name) : Xe_WString();
}

// Returns 1 when the binding was stored and 0 for a name without an event row, in which case
// nothing changes.
int Xe_Component::SetEventFunction(const Xe_WString& eventName, const Xe_WString& function) {
    const _EXPR_OBJEVENT_INFO* event = FindObjEventInfo(eventName);
    if (!event) return 0;
    m_eventList.AddStr(event->name, function, 1);
    return 1;
}

// ---- identity and text

LONG Xe_Component::get_ID(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strID;
    return 0;
}

LONG Xe_Component::set_ID(const Xe_VariantList*, const Xe_Variant& value) {
    return SetID(value.ToString());
}

LONG Xe_Component::get_Text(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strText;
    return 0;
}

// Value has no storage of its own. It reads and writes through the Text accessors, so the two
// properties cannot drift apart.
LONG Xe_Component::get_Value(const Xe_VariantList* args, Xe_Variant& result) {
    return get_Text(args, result);
}

LONG Xe_Component::set_Value(const Xe_VariantList* args, const Xe_Variant& value) {
    return set_Text(args, value);
}

// ---- flags

LONG Xe_Component::get_Visible(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_bVisible;
    return 0;
}

LONG Xe_Component::set_Visible(const Xe_VariantList*, const Xe_Variant& value) {
    int visible = XeComponentTruth(value.ToString());
    // Only a real change goes further, so setting the same state again does not repeat the
    // notification.
    if (visible != m_bVisible) {
        m_bVisible = visible;
        // The flag is stored in every case, but OnSetVisible is called only at run time and after
        // initialisation.
        if (!m_bDesignTime && !m_bInit) OnSetVisible(visible);
    }
    return 0;
}

LONG Xe_Component::get_Enable(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_bEnable;
    return 0;
}

LONG Xe_Component::set_Enable(const Xe_VariantList*, const Xe_Variant& value) {
    int enable = XeComponentTruth(value.ToString());
    if (enable != m_bEnable) {
        m_bEnable = enable;
        // Unlike Visible, this also notifies at design time. The state passed on combines two
        // flags: with m_bEnable 1 and m_bNotRequestEdit 1, OnSetEnable receives 0 while get_Enable
        // still answers 1.
        if (!m_bInit) OnSetEnable(m_bEnable && !m_bNotRequestEdit);
    }
    return 0;
}

LONG Xe_Component::get_Redraw(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_bRedraw;
    return 0;
}

LONG Xe_Component::set_Redraw(const Xe_VariantList*, const Xe_Variant& value) {
    int redraw = XeComponentTruth(value.ToString());
    if (redraw != m_bRedraw) {
        m_bRedraw = redraw;
        // OnSetRedraw follows the rule of OnSetVisible: no call at design time or during
        // initialisation.
        if (!m_bDesignTime && !m_bInit) OnSetRedraw(redraw);
    }
    return 0;
}

// ---- placement

LONG Xe_Component::get_Left(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_rect.left;
    return 0;
}

LONG Xe_Component::get_Top(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_rect.top;
    return 0;
}

LONG Xe_Component::get_Right(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_rect.right;
    return 0;
}

LONG Xe_Component::get_Bottom(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_rect.bottom;
    return 0;
}

LONG Xe_Component::get_Width(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)GetWidth();
    return 0;
}

LONG Xe_Component::get_Height(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)GetHeight();
    return 0;
}

// ---- fonts

LONG Xe_Component::get_Font(const Xe_VariantList*, Xe_Variant& result) {
    result = m_font.GetStr();
    return 0;
}

LONG Xe_Component::set_Font(const Xe_VariantList*, const Xe_Variant& value) {
    int changed = 0;
    // ChangeFont runs only when the text was accepted and altered the font. A text that SetStr
    // refuses is dropped and the script still gets 0, whereas method_SetFont reports it.
    if (m_font.SetStr(value.ToString(), changed) && changed) ChangeFont();
    return 0;
}

// FixedFont has no row in s_props, so the base table alone does not make this pair reachable by
// name.
LONG Xe_Component::get_FixedFont(const Xe_VariantList*, Xe_Variant& result) {
    result = m_fixedFont.GetStr();
    return 0;
}

LONG Xe_Component::set_FixedFont(const Xe_VariantList*, const Xe_Variant& value) {
    int changed = 0;
    if (m_fixedFont.SetStr(value.ToString(), changed) && changed) ChangeFixedFont();
    return 0;
}

LONG Xe_Component::get_FontName(const Xe_VariantList*, Xe_Variant& result) {
    result = m_font.m_strFace;
    return 0;
}

LONG Xe_Component::set_FontName(const Xe_VariantList*, const Xe_Variant& value) {
    SetFontName(value.ToString());
    return 0;
}

LONG Xe_Component::get_FontSize(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_font.m_nSize;
    return 0;
}

LONG Xe_Component::set_FontSize(const Xe_VariantList*, const Xe_Variant& value) {
    SetFontSize(value.ToInteger());
    return 0;
}

// ---- contents and persisted data

LONG Xe_Component::get_Contents(const Xe_VariantList*, Xe_Variant& result) {
    Xe_WString text;
    // Any nonzero answer becomes the form save error, so the original code is not passed on. The
    // text is collected in a local first, which leaves result untouched on failure.
    if (GetContents(text) != 0) return Report(XE_COMP_ERR_SAVE_CONTENTS, m_strID);
    result = text;
    return 0;
}

LONG Xe_Component::set_Contents(const Xe_VariantList*, const Xe_Variant& value) {
    return SetContents(value.ToString());
}

// Answers success without writing result, so the caller keeps whatever value it passed in.
LONG Xe_Component::get_PersistData(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

// ---- style, free texts and tab order

LONG Xe_Component::get_Style(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strStyle;
    return 0;
}

LONG Xe_Component::set_Style(const Xe_VariantList* args, const Xe_Variant& value) {
    Xe_WString name = value.ToString();
    // The comparison ignores case, so changing only the case of the name keeps the old spelling
    // and skips all the work below.
    if (m_strStyle.CompareNoCase(name) == 0) return 0;
    m_strStyle = name;
    if (m_pContainer && m_pContainer->GetPlatformGlobal()) {
        // The template is looked up in the platform's shared collection. The cast only removes
        // const from the pointer, so a change made through it would reach every other user of that
        // template.
        m_pStyleTemplate = const_cast<Xe_StyleTemplate*>(
            m_pContainer->GetPlatformGlobal()->m_styleTemplates.Find(name));
        // The font has to be made after the template is set and before the handle is sent to the
        // window below.
        MakeFont();
        HWND hwnd = GetHandle();
        // Only a component of window style that already has a handle gets the message. The last
        // argument of 1 asks the control to redraw at once.
        if (m_nComponentStyle == XE_COMSTYLE_WINDOW && hwnd)
            SendMessageW(hwnd, WM_SETFONT, (WPARAM)m_hFont, 1);
    }
    // With m_bRedraw off, both the repaint and the ambient notice are skipped, though the style
    // itself is already stored.
    if (!m_bInit && m_bRedraw) {
        OnRedraw(1);
        OnAmbientPropertyChange(u"Style", 1, args, value);
    }
    return 0;
}

LONG Xe_Component::get_UserData(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strUserData;
    return 0;
}

// Only stores the text; no redraw or notification follows, whatever the state of the component.
LONG Xe_Component::set_UserData(const Xe_VariantList*, const Xe_Variant& value) {
    Xe_WString text = value.ToString();
    if (m_strUserData.Compare(text) != 0) m_strUserData = text;
    return 0;
}

LONG Xe_Component::get_DomainID(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strDomainID;
    return 0;
}

LONG Xe_Component::set_DomainID(const Xe_VariantList*, const Xe_Variant& value) {
    Xe_WString text = value.ToString();
    if (m_strDomainID.Compare(text) != 0) m_strDomainID = text;
    return 0;
}

LONG Xe_Component::get_TabOrder(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_nTabIndex;
    return 0;
}

LONG Xe_Component::set_TabOrder(const Xe_VariantList*, const Xe_Variant& value) {
    int index = value.ToInteger();
    // An unchanged index returns early and spares the container a sort of its whole list.
    if (index == m_nTabIndex) return 0;
    m_nTabIndex = index;
    // The container's navigation list follows the new order.
    if (!m_bDesignTime && !m_bInit && m_pContainer) m_pContainer->GetTabOrderList().Sort(1);
    return 0;
}

// ---- the colours, by kind

#define XE_COLOR_MEMBERS(prop, kind)                                                               \
    LONG Xe_Component::get_##prop(const Xe_VariantList*, Xe_Variant& result) {                     \
        return GetColorText(kind, result);                                                         \
    }                                                                                              \
    LONG Xe_Component::set_##prop(const Xe_VariantList*, const Xe_Variant& value) {                \
        return SetColorText(kind, value);                                                          \
    }
// Each line defines one getter and one setter that differ from the others only in the kind they
// pass on. A new colour also needs a row in s_props before scripts can name it through the base
// table; WindowColor, ButtonColor and EditColor have none there.
XE_COLOR_MEMBERS(Color, XE_CK_COLOR)
XE_COLOR_MEMBERS(WindowColor, XE_CK_WINDOW)
XE_COLOR_MEMBERS(ButtonColor, XE_CK_BUTTON)
XE_COLOR_MEMBERS(BkColor, XE_CK_BK)
XE_COLOR_MEMBERS(EditColor, XE_CK_EDIT)
XE_COLOR_MEMBERS(DisableColor, XE_CK_DISABLE)
XE_COLOR_MEMBERS(DisableBkColor, XE_CK_DISABLEBK)
XE_COLOR_MEMBERS(BorderColor, XE_CK_BORDER)
XE_COLOR_MEMBERS(DkShadowColor, XE_CK_DKSHADOW)
XE_COLOR_MEMBERS(Hilight3dColor, XE_CK_HILIGHT3D)
XE_COLOR_MEMBERS(HilightColor, XE_CK_HILIGHT)
XE_COLOR_MEMBERS(HilightTextColor, XE_CK_HILIGHTTEXT)
XE_COLOR_MEMBERS(ShadowColor, XE_CK_SHADOW)
XE_COLOR_MEMBERS(Face3dColor, XE_CK_FACE3D)
XE_COLOR_MEMBERS(Light3dColor, XE_CK_LIGHT3D)
XE_COLOR_MEMBERS(ArrowColor, XE_CK_ARROW)
XE_COLOR_MEMBERS(ScrollbarColor, XE_CK_SCROLLBAR)
#undef XE_COLOR_MEMBERS

// ---- the stock methods

LONG Xe_Component::IsComposite(Xe_Variant& result) {
    // Only the container style answers 1; every other component style answers 0.
    result = (LONG)(m_nComponentStyle == XE_COMSTYLE_CONTAINER ? 1 : 0);
    return 0;
}

LONG Xe_Component::method_IsComposite(const Xe_VariantList*, Xe_Variant& result) {
    return IsComposite(result);
}

LONG Xe_Component::method_GetType(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strTagID;
    return 0;
}

LONG Xe_Component::method_GetForm(const Xe_VariantList*, Xe_Variant& result) {
    // Without a container the result is left as it was and the call still returns 0.
    if (m_pContainer) result.SetObject(m_pContainer, m_pContainer, m_pContainer);
    return 0;
}

LONG Xe_Component::method_MoveWindow(const Xe_VariantList* args, Xe_Variant&) {
    // The count is checked before any item is read. Four arguments such as 10, 20, 100, 50 are
    // passed on in that order, and any beyond the fourth are ignored.
    if (!args || args->Count() < 4) return Report(XE_COMP_ERR_ARGUMENT, m_strID, u"MoveWindow");
    MoveWindow(args->GetItemNN(0)->ToInteger(), args->GetItemNN(1)->ToInteger(),
               args->GetItemNN(2)->ToInteger(), args->GetItemNN(3)->ToInteger());
    return 0;
}

LONG Xe_Component::method_SetFocus(const Xe_VariantList*, Xe_Variant&) {
    Xe_PlatformGlobal* global = m_pContainer ? m_pContainer->GetPlatformGlobal() : nullptr;
    // Added rather than set, so nested calls stack: from 0 the state goes to 0x400, a SetFocus
    // made inside OnSetFocus takes it to 0x800, and each return takes 0x400 off again.
    if (global) global->m_nFocusState += 0x400;
    OnSetFocus();
    // The test keeps the state from dropping below zero if it was reset while OnSetFocus ran.
    if (global && global->m_nFocusState >= 0x400) global->m_nFocusState -= 0x400;
    return 0;
}

LONG Xe_Component::method_SetFont(const Xe_VariantList* args, Xe_Variant&) {
    // Two arguments are enough, a face and a size; further ones are optional type words.
    if (!args || args->Count() < 2) return Report(XE_COMP_ERR_ARGUMENT, m_strID, u"SetFont");
    Xe_WString text;
    for (int i = 0; i < args->Count(); ++i) {
        // Joins the arguments into the comma form that the Font property also uses. The arguments
        // Default and 10 become "Default,10", and a third argument is added after another comma.
        if (i) text += u",";
        text += args->GetItemNN(i)->ToString();
    }
    int changed = 0;
    // A refused text is reported with the joined string as its third argument, so the log shows
    // what was actually parsed.
    if (!m_font.SetStr(text, changed))
        return Report(XE_COMP_ERR_FONT_ARGUMENT, m_strID, u"SetFont", text);
    if (changed) ChangeFont();
    return 0;
}
