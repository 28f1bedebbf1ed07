// The component hosting one control: member tables, script access, saving, the
// persisted stream and the creation of a control without window.
#include "XePlatformLib/Xe_AxComponent.h"

#include <xeport/codepage.h>
#include <xeport/mfc.h>
#include <xeport/oleobject.h>

#include <cstring>

#include <xeport/globalmem.h>
#include <xeport/mfcfile.h>
#include <xeport/mfcocc.h>
#include <xeport/objidl.h>

#include "XePlatformLib/Xe_AxControl.h"
#include "XeClassLib/Xe_Compress.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeScriptLib/Xe_ExprTables.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"

// Merges a control's type information with the component's own rows into sorted property, method
// and event tables, then passes script access, saving and drawing through to the live object.
// MakeClassInfo builds the tables; creation then makes the object, records its property values as
// defaults and applies the stored attributes last, so that OnReqCache can leave out what still
// equals a default. Control rows reach their member by dispatch id through m_classWrap. m_pControl
// holds one counted reference, while m_pAxWnd is null, a host window or the marker XE_AX_NOWINDOW.
// DropControl is the teardown shared by the destructor, OnDestroyComponent and RecreateAxControl.
#define G(x) static_cast<Xe_Object::Xe_PropGetter>(&Xe_Component::x)
// The casts turn Xe_Component members into pointers to members of the base Xe_Object, the type the
// rows store. Such a pointer may be called only on an object that really is an Xe_Component.
#define S(x) static_cast<Xe_Object::Xe_PropSetter>(&Xe_Component::x)
#define M(x) static_cast<Xe_Object::Xe_MethodFunc>(&Xe_Component::x)

namespace {

// Names the place of origin in the log messages added below, together with __LINE__.
const char kSource[] = "Xe_AxComponent";

using xe_text::SameCollated;
using xe_text::W;

// These rows carry id -1, which the loops over control properties use to skip them. The value kind
// follows the same codes as GetXeVarType: 1 for the text of ID, 0 for the number Left, 2 for the
// flag Visible.
_EXPR_OBJPROP_INFO s_subProps[] = {
    {u"ID", G(get_ID), S(set_ID), -1, 0, 0, 1, nullptr, u"", 0, u"ID Property", 5},
    {u"Left", G(get_Left), S(set_Left), -1, 0, 0, 0, nullptr, u"0", 0, u"LEFT Property", 3},
    {u"Top", G(get_Top), S(set_Top), -1, 0, 0, 0, nullptr, u"0", 0, u"TOP Property", 3},
    {u"Right", G(get_Right), S(set_Right), -1, 0, 0, 0, nullptr, u"0", 0, u"RIGHT Property", 3},
    {u"Bottom", G(get_Bottom), S(set_Bottom), -1, 0, 0, 0, nullptr, u"0", 0, u"BOTTOM Property", 3},
    {u"Width", G(get_Width), S(set_Width), -1, 0, 0, 0, nullptr, u"0", 0, u"WIDTH Property", 3},
    {u"Height", G(get_Height), S(set_Height), -1, 0, 0, 0, nullptr, u"0", 0, u"HEIGHT Property", 3},
    {u"Visible", G(get_Visible), S(set_Visible), -1, 0, 0, 2, nullptr, u"TRUE", 0,
     u"VISIBLE Property", 1},
    {u"ToolTipText", G(get_ToolTipText), S(set_ToolTipText), -1, 0, 0, 1, nullptr, u"", 0,
     u"ToolTipText Property", 5},
};
// The id is -1 here too, and the next number is the argument count: 4 for MoveWindow, 0 for
// SetFocus.
_EXPR_OBJMETHOD_INFO s_subMethods[] = {
    {u"MoveWindow", M(method_MoveWindow), -1, 4, 0, u"MoveWindow(nLeft,nTop,nWidth,nHeight)"},
    {u"SetFocus", M(method_SetFocus), -1, 0, 0, u"SetFocus()"},
};
constexpr int kSubProps = (int)(sizeof s_subProps / sizeof s_subProps[0]);
constexpr int kSubMethods = (int)(sizeof s_subMethods / sizeof s_subMethods[0]);

// Sorted once per process with their own lengths, whatever thread comes first.
Xe_ExprTables s_subTables(s_subProps, kSubProps, s_subMethods, kSubMethods);

// A name field holds 32 units; longer names are cut to exactly 32, unterminated.
template <size_t N> void CopyName(WCHAR (&field)[N], const Xe_WString& name) {
    // With a field of 32 units, a name of 10 gives n = 10 and a zero at index 10. A name of 40
    // gives n = 32 and no zero, so the field must be read through RowName and not as a plain C
    // string.
    const int n = name.GetLength() < (int)N ? name.GetLength() : (int)N;
    for (int i = 0; i < n; ++i) field[i] = name[i];
    if (n < (int)N) field[n] = 0;
}

// The row's name as text, bounded by its field.
template <size_t N> Xe_WString RowName(const WCHAR (&field)[N]) {
    int n = 0;
    while (n < (int)N && field[n]) ++n;
    // The length is passed explicitly because a full field has no terminator to stop at.
    Xe_WString s;
    s.Set(field, n);
    return s;
}

// Accepts a null pointer, so a failed FindProp can be passed straight in. Callers that go on to
// read the property rely on this test coming first.
bool HasGetter(const Xe_AxPropInfo* p) {
    return p && p->m_nGetKind == INVOKE_PROPERTYGET;
}
// Needs a valid pointer. Objects and user-defined types are refused because defaults and
// attributes are kept as text, which cannot carry them.
bool IsPlainValue(const Xe_AxPropInfo* p) {
    const unsigned t = p->m_valueType.m_nType;
    return t != VT_DISPATCH && t != VT_UNKNOWN && t != VT_USERDEFINED;
}

} // namespace

// Both pointers start null, so DropControl can run on a component that was never created. An edit
// verb of -1 means that none is set, and EditPersistData then turns to the property pages.
Xe_AxComponent::Xe_AxComponent()
    : m_nControlId(0), m_pProps(nullptr), m_pMethods(nullptr), m_pEvents(nullptr), m_nProps(0),
      m_nMethods(0), m_nEvents(0), m_pAxWnd(nullptr), m_pControl(nullptr), m_bNoWindow(0),
      m_bHasContents(0), m_bUsePersistData(0), m_nEditVerb(-1), m_bBagDefaults(0),
      m_bClassInfoMade(0) {
    // The wrapper gets its way back to this component before any class information or object is
    // loaded into it.
    m_classWrap.SetParentComponent(this);
}

Xe_AxComponent::~Xe_AxComponent() {
    // A component destroyed without OnDestroyComponent still lets its control go.
    ClearClassInfo();
    // After OnDestroyComponent this is a second run; m_pControl and m_pAxWnd are null by then, so
    // neither is let go twice.
    DropControl();
}

// ---- tables

int Xe_AxComponent::GetSubObjPropMapCount() {
    return s_subTables.PropCount();
}
_EXPR_OBJPROP_INFO* Xe_AxComponent::GetSubObjPropertyMap() {
    return s_subTables.Props();
}
int Xe_AxComponent::GetSubObjMethodMapCount() {
    return s_subTables.MethodCount();
}
_EXPR_OBJMETHOD_INFO* Xe_AxComponent::GetSubObjMethodMap() {
    return s_subTables.Methods();
}

// Count and table must come from the same source. Both test the same pointer, so before
// MakeClassInfo or after ClearClassInfo the pair falls back together to the component's own rows.
// The method and event pairs below work the same way.
int Xe_AxComponent::GetObjPropMapCount() {
    return m_pProps ? m_nProps : GetSubObjPropMapCount();
}
_EXPR_OBJPROP_INFO* Xe_AxComponent::GetObjPropertyMap() {
    return m_pProps ? m_pProps : GetSubObjPropertyMap();
}
int Xe_AxComponent::GetObjMethodMapCount() {
    return m_pMethods ? m_nMethods : GetSubObjMethodMapCount();
}
_EXPR_OBJMETHOD_INFO* Xe_AxComponent::GetObjMethodMap() {
    return m_pMethods ? m_pMethods : GetSubObjMethodMap();
}
int Xe_AxComponent::GetObjEventMapCount() {
    return m_pEvents ? m_nEvents : GetSubObjEventMapCount();
}
_EXPR_OBJEVENT_INFO* Xe_AxComponent::GetObjEventMap() {
    return m_pEvents ? m_pEvents : GetSubObjEventMap();
}

// Searches whichever method table is current. The index is checked at both ends before use, so a
// name that is not found gives null; the returned row belongs to the table and dies with
// ClearClassInfo.
const _EXPR_OBJMETHOD_INFO* Xe_AxComponent::FindObjMethodInfo(const Xe_WString& name) {
    _EXPR_OBJMETHOD_INFO* table = GetObjMethodMap();
    const int n = GetObjMethodMapCount();
    if (!table) return nullptr;
    const int i = FindObjMethodFuncIdx(table, n, W(name));
    return i >= 0 && i < n ? &table[i] : nullptr;
}

// Maps an automation type to the value kind stored in a property row. The kind later decides how a
// row is treated: OnReqCache, for one, writes kind 2 as true or false and passes over 4, 5, 19 and
// 25.
int Xe_AxComponent::GetXeVarType(short valueType) {
    // As a signed short, a type of 0x8000 or more would turn negative and match none of the
    // positive labels.
    const unsigned short t = (unsigned short)valueType;
    switch (t) {
    case XE_AXTYPE_ENUM:
        return 15;
    case XE_AXTYPE_COLOR:
        return 7;
    case XE_AXTYPE_FONT:
        return 6;
    case XE_AXTYPE_PICTURE:
        return 3;
    case VT_I2:
    case VT_I4:
    case VT_ERROR:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        return 0;
    case VT_R4:
    case VT_R8:
    case VT_CY:
        return 18;
    case VT_DATE:
    case VT_BSTR:
        return 1;
    case VT_BOOL:
        return 2;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return 19;
    // By-reference types get the kind of the value they point to, so VT_BYREF | VT_I4 gives 0 just
    // as VT_I4 does.
    case VT_BYREF | VT_I2:
    case VT_BYREF | VT_I4:
    case VT_BYREF | VT_ERROR:
    case VT_BYREF | VT_UI1:
        return 0;
    case VT_BYREF | VT_R4:
    case VT_BYREF | VT_R8:
        return 18;
    case VT_BYREF | VT_DATE:
    case VT_BYREF | VT_BSTR:
    case VT_BYREF | VT_VARIANT:
        return 1;
    case VT_BYREF | VT_BOOL:
        return 2;
    case VT_BYREF | VT_DISPATCH:
    case VT_BYREF | VT_UNKNOWN:
        return 19;
    // Types without a label of their own, arrays among them, become kind 5 and are therefore not
    // saved.
    default:
        return 5;
    }
}

// Frees the merged tables and puts the getters above back on the component's own rows. Pointers to
// rows obtained earlier are invalid afterwards.
void Xe_AxComponent::ClearClassInfo() {
    delete[] m_pProps;
    delete[] m_pMethods;
    delete[] m_pEvents;
    m_pProps = nullptr;
    m_pMethods = nullptr;
    m_pEvents = nullptr;
    // The counts must fall to zero with the pointers, since the loops over m_nProps index m_pProps
    // without testing it for null.
    m_nProps = m_nMethods = m_nEvents = 0;
}

// Rebuilds the tables for the current m_strProgID. With an empty one the component is left with
// its own rows alone.
void Xe_AxComponent::LoadAxClass() {
    ClearClassInfo();
    if (!m_strProgID.IsEmpty()) MakeClassInfo();
}

// Loads the type information and merges it with the component's own rows in two passes per table:
// the first counts, the second fills. It needs no live control; defaults are added later by
// LoadDefaultProps. Returns -1 when there is no class name, otherwise 0.
LONG Xe_AxComponent::MakeClassInfo() {
    if (m_strProgID.IsEmpty()) return -1;
    // A leading brace marks a class id in text form; anything else is taken as a ProgID.
    // ResolveClass draws the same line.
    if (m_strProgID[0] == u'{')
        m_classWrap.GetClassInfoFromCLSID(W(m_strProgID));
    else
        m_classWrap.GetClassInfoFromProgID(W(m_strProgID));
    // Tables of an earlier call are freed before the new ones are allocated, otherwise they would
    // leak.
    ClearClassInfo();

    // Properties: the sub-object rows win over control properties of their name.
    const _EXPR_OBJPROP_INFO* subProps = GetSubObjPropertyMap();
    const int nSubProps = GetSubObjPropMapCount();
    const Xe_AxPropInfoList& props = m_classWrap.m_typeInfo.m_props;
    // Both passes must use this same test. If the filling loop kept a name the counting loop had
    // dropped, it would write past the end of the array.
    auto subPropNamed = [&](const Xe_WString& name) {
        for (int i = 0; i < nSubProps; ++i)
            if (SameCollated(W(RowName(subProps[i].name)), W(name))) return true;
        return false;
    };
    int kept = 0;
    for (int i = 0; i < props.Count(); ++i) kept += !subPropNamed(props[i]->m_strName);
    // With the 9 rows of s_subProps, a control with 5 properties of which one is called Visible,
    // and persisted data in use, this gives 9 + 4 + 1 = 14 rows.
    m_nProps = nSubProps + kept + (m_bUsePersistData ? 1 : 0);
    // The empty parentheses zero each row, so fields not set below, such as the getter and setter
    // of control rows, are null.
    m_pProps = new _EXPR_OBJPROP_INFO[m_nProps]();
    int at = 0;
    // Worked out afresh from the component's own rows: one of kind 10 switches on the handling of
    // m_contents in OnCreateComponent and RecreateAxControl.
    m_bHasContents = 0;
    for (int i = 0; i < nSubProps; ++i) {
        m_pProps[at++] = subProps[i];
        if (subProps[i].valueKind == 10) m_bHasContents = 1;
    }
    for (int i = 0; i < props.Count(); ++i) {
        Xe_AxPropInfo* p = props[i];
        if (subPropNamed(p->m_strName)) continue;
        _EXPR_OBJPROP_INFO& row = m_pProps[at++];
        CopyName(row.name, p->m_strName);
        // The dispatch id ties the row to its property. Sorting moves the rows about, so a
        // position in the table says nothing about the position in the type information.
        row.id = p->m_nDispID;
        const int params = p->m_params.Count();
        // The flag is tested first and outranks the rest. A property without a plain getter, or
        // with parameters, becomes kind 4, because it cannot be read as one value; only the
        // remaining ones take their kind from the type.
        if (p->m_valueType.m_nFlags & 0x40)
            row.valueKind = 25;
        else if (!HasGetter(p) || params)
            row.valueKind = 4;
        else
            row.valueKind = GetXeVarType((short)p->m_valueType.m_nType);
        // An object property without parameters gets -1 here; the others store their parameter
        // count, 0 for a simple value.
        row.index = row.valueKind == 19 && !params ? -1 : params;
        const Xe_WString& choices = p->m_valueType.GetEnumString();
        row.choices = choices.IsEmpty() ? nullptr : W(choices);
        row.group = 5;
    }
    // This row has no counterpart in the type information, so it carries its own getter and
    // setter. The flag was also counted in m_nProps above, and the two must agree.
    if (m_bUsePersistData) {
        _EXPR_OBJPROP_INFO& row = m_pProps[at++];
        CopyName(row.name, Xe_WString(u"_PersistData"));
        row.id = XE_AX_PERSISTDATA_ID;
        row.valueKind = 20;
        row.group = 5;
        row.getter = static_cast<Xe_PropGetter>(&Xe_AxComponent::get_PersistData);
        row.setter = static_cast<Xe_PropSetter>(&Xe_AxComponent::set_PersistData);
    }
    // Sorting has to wait until the last row is in, the persisted data row included.
    SortObjPropMap(m_pProps, m_nProps);

    // Methods.
    const _EXPR_OBJMETHOD_INFO* subMethods = GetSubObjMethodMap();
    const int nSubMethods = GetSubObjMethodMapCount();
    const Xe_AxMethodInfoList& methods = m_classWrap.m_typeInfo.m_methods;
    // Works like the property filter: a control method called SetFocus gets no row of its own, and
    // the component's SetFocus answers to that name.
    auto subMethodNamed = [&](const Xe_WString& name) {
        for (int i = 0; i < nSubMethods; ++i)
            if (SameCollated(W(RowName(subMethods[i].name)), W(name))) return true;
        return false;
    };
    kept = 0;
    for (int i = 0; i < methods.Count(); ++i) kept += !subMethodNamed(methods[i]->m_strName);
    m_nMethods = nSubMethods + kept;
    // With no rows at all the pointer stays null, and the table getters fall back to the
    // component's own table.
    if (m_nMethods) {
        m_pMethods = new _EXPR_OBJMETHOD_INFO[m_nMethods]();
        at = 0;
        for (int i = 0; i < nSubMethods; ++i) m_pMethods[at++] = subMethods[i];
        for (int i = 0; i < methods.Count(); ++i) {
            Xe_AxMethodInfo* m = methods[i];
            if (subMethodNamed(m->m_strName)) continue;
            _EXPR_OBJMETHOD_INFO& row = m_pMethods[at++];
            CopyName(row.name, m->m_strName);
            row.id = m->m_nDispID;
            row.argCount = m->m_params.Count();
            row.valueFlag = 1;
            row.usage = W(m->GetMethodString(0));
        }
        SortObjMethodMap(m_pMethods, m_nMethods);
    }

    // Events.
    const _EXPR_OBJEVENT_INFO* subEvents = GetSubObjEventMap();
    // Unlike the other two tables this one may be null, and then its count is taken as 0 so that
    // the copying loop is not entered.
    const int nSubEvents = subEvents ? GetSubObjEventMapCount() : 0;
    const Xe_AxMethodInfoList& events = m_classWrap.m_eventInfo.m_methods;
    auto subEventNamed = [&](const Xe_WString& name) {
        for (int i = 0; i < nSubEvents; ++i)
            if (SameCollated(W(RowName(subEvents[i].name)), W(name))) return true;
        return false;
    };
    kept = 0;
    for (int i = 0; i < events.Count(); ++i) kept += !subEventNamed(events[i]->m_strName);
    m_nEvents = nSubEvents + kept;
    if (m_nEvents) {
        m_pEvents = new _EXPR_OBJEVENT_INFO[m_nEvents]();
        at = 0;
        for (int i = 0; i < nSubEvents; ++i) m_pEvents[at++] = subEvents[i];
        for (int i = 0; i < events.Count(); ++i) {
            Xe_AxMethodInfo* e = events[i];
            if (subEventNamed(e->m_strName)) continue;
            _EXPR_OBJEVENT_INFO& row = m_pEvents[at++];
            // The dispatch id of the event serves as its number.
            row.eventNo = e->m_nDispID;
            CopyName(row.name, e->m_strName);
            row.argWord = e->m_params.Count();
            row.secondWord = 1;
            row.usage = W(e->GetMethodString(1));
        }
        SortObjEventMap(m_pEvents, m_nEvents);
    }
    // From here on OnCallMethod may report an unknown method name; before this the tables could
    // not tell.
    m_bClassInfoMade = 1;
    return 0;
}

// Reads each readable property from the live control and stores its text as the row's default.
// This must run before LoadAxProps: if stored attributes were applied first, they would be taken
// for defaults and OnReqCache would drop them when saving.
LONG Xe_AxComponent::LoadDefaultProps() {
    for (int i = 0; i < m_nProps; ++i) {
        _EXPR_OBJPROP_INFO& row = m_pProps[i];
        // The component's own rows already have their defaults in the static table.
        if (row.id == -1) continue;
        Xe_AxPropInfo* p = m_classWrap.FindProp((DISPID)row.id);
        if (!p) continue;
        if (p->m_bBrowsable && HasGetter(p) && !p->m_params.Count() && IsPlainValue(p)) {
            Xe_Variant value;
            if (m_classWrap.GetProperty((DISPID)row.id, nullptr, value) == 0) {
                row.defaultText = m_classWrap.SetDefPropValue((DISPID)row.id, value.ToString());
                continue;
            }
        }
        // Reached when a property is hidden, takes parameters, holds an object or fails to read.
        // Kind 25 keeps it out of OnReqCache, which would have no default to compare with.
        row.valueKind = 25;
    }
    return 0;
}

// Copies the defaults held by the type information into the rows, so it must follow whatever
// filled them: LoadDefaultProps or the property bag in CreateAxControl. Properties not meant for
// browsing become kind 5, also where LoadDefaultProps had just set 25.
LONG Xe_AxComponent::MarkUnusedClassInfo() {
    for (int i = 0; i < m_nProps; ++i) {
        _EXPR_OBJPROP_INFO& row = m_pProps[i];
        if (row.id == -1) continue;
        Xe_AxPropInfo* p = m_classWrap.FindProp((DISPID)row.id);
        if (!p) continue;
        if (p->m_bBrowsable)
            row.defaultText = W(p->m_strDefault);
        else
            row.valueKind = 5;
    }
    return 0;
}

// Applies stored attributes to the control, matching them by row name. Properties with parameters,
// objects and those without a getter are passed over, and a missing attribute leaves the control's
// own value. A null list is accepted and changes nothing.
LONG Xe_AxComponent::LoadAxProps(const Xe_NamedStrList* attributes) {
    if (!attributes) return 0;
    for (int i = 0; i < m_nProps; ++i) {
        const _EXPR_OBJPROP_INFO& row = m_pProps[i];
        if (row.id == -1 || row.id == XE_AX_PERSISTDATA_ID) continue;
        Xe_AxPropInfo* p = m_classWrap.FindProp((DISPID)row.id);
        // HasGetter comes first because it also covers a null p, which the two tests after it
        // would dereference.
        if (!HasGetter(p) || p->m_params.Count() || !IsPlainValue(p)) continue;
        const int at = attributes->FindId(W(RowName(row.name)));
        if (at < 0) continue;
        const Xe_WString text = attributes->GetItem(at)->Str();
        if (p->m_nDownload) {
            // Fetched first; the loaded file reaches the control when it arrives.
            p->m_strDownload = text;
            continue;
        }
        m_classWrap.SetProperty((DISPID)row.id, nullptr, Xe_Variant(text));
    }
    return 0;
}

// ---- script access

LONG Xe_AxComponent::OnGetProperty(const _EXPR_OBJPROP_INFO* row, const Xe_VariantList* args,
                                   Xe_Variant& result) {
    Xe_AxPropInfo* p = row ? m_classWrap.FindProp((DISPID)row->id) : nullptr;
    // Without a control or a matching property the answer depends on the phase: -4 while the
    // component is initialising, -2 afterwards. OnSetProperty keeps to the same codes.
    if (!p || !m_pControl) return IsInit() ? -4 : -2;
    const LONG code = m_classWrap.GetProperty(p, args, result);
    // A property filled by download may have nothing useful to show yet. A null result is replaced
    // by the requested address, and a wrapped object is given that address as its display text.
    if (code == 0 && p->m_nDownload && !p->m_strDownload.IsEmpty()) {
        if (result.vt == XE_VAR_NULL)
            result = Xe_Variant(p->m_strDownload);
        else if (result.vt == XE_VAR_OBJECT) {
            Xe_ObjectHolder* h = result.GetObjectW();
            Xe_Object* o = h ? h->GetObjectW() : nullptr;
            if (o && o->GetObjType() == XE_OBJTYPE_AXDISPATCH)
                static_cast<Xe_AxDispatchWrap*>(o)->m_strDisplay = p->m_strDownload;
        }
    }
    return code;
}

// Chooses between setting the value directly and starting a download. In the download case the
// requested text is kept in m_strDownload, which OnLoadScript later compares with the name of the
// finished request to find the property again.
LONG Xe_AxComponent::OnSetProperty(const _EXPR_OBJPROP_INFO* row, const Xe_VariantList* args,
                                   const Xe_Variant& value) {
    LONG code = -2;
    Xe_AxPropInfo* p = row ? m_classWrap.FindProp((DISPID)row->id) : nullptr;
    if (p && m_pControl) {
        const bool noArgs = !args || !args->Count();
        const bool picture = p->m_valueType.m_nType == XE_AXTYPE_PICTURE;
        // A picture given as text is either an address or something the control can take itself.
        // "logo.png" contains a dot and goes to the loader, "12" has neither dot nor colon and is
        // set directly, and empty text gives -1.
        if (picture && noArgs && value.vt != XE_VAR_OBJECT) {
            p->m_strDownload = value.ToString();
            if (p->m_strDownload.IsEmpty())
                code = -1;
            else if (p->m_strDownload.Find(u':') >= 0 || p->m_strDownload.Find(u'.') >= 0)
                code = m_pContainer ? m_pContainer->AddScriptLoader(this, p->m_strDownload,
                                                                    Xe_WString(u"User"), nullptr)
                                    : -1;
            else
                code = m_classWrap.SetProperty(p, args, value);
        } else if (!picture && p->m_nDownload && noArgs) {
            // Here the text is not examined: such a property goes through the loader whatever the
            // text holds. Without a container nothing can be fetched, which gives -1.
            p->m_strDownload = value.ToString();
            code = m_pContainer ? m_pContainer->AddScriptLoader(this, p->m_strDownload,
                                                                Xe_WString(u"User"), nullptr)
                                : -1;
        } else {
            code = m_classWrap.SetProperty(p, args, value);
        }
    }
    // During initialisation the codes are shifted, -1 to -3 and -2 to -4, so the caller can tell
    // an early failure from a later one. Other codes pass unchanged.
    if (IsInit()) {
        if (code == -1) return -3;
        if (code == -2) return -4;
    }
    return code;
}

LONG Xe_AxComponent::OnCallMethod(const _EXPR_OBJMETHOD_INFO* row, const Xe_VariantList* args,
                                  Xe_Variant& result) {
    if (!m_pControl) return -1;
    const Xe_AxMethodInfo* m = row ? m_classWrap.m_typeInfo.GetMethod((DISPID)row->id) : nullptr;
    if (m) return m_classWrap.CallMethod(m, args, result, nullptr);
    // A missing method is logged only for a call without arguments, once the tables have been
    // built and while the container is in its log mode. The return code is -2 with or without the
    // log entry.
    if (m_bClassInfoMade && (!args || !args->Count()) && m_pContainer &&
        m_pContainer->IsSystemLogMode()) {
        Xe_Result report;
        const Xe_WString name = row ? RowName(row->name) : Xe_WString();
        report.AddMsg(XE_AXERR_NO_METHOD, kSource, __LINE__, W(m_strID), W(name),
                      (const WCHAR*)nullptr);
        m_pContainer->OnSystemError(report);
    }
    return -2;
}

// ---- saving

LONG Xe_AxComponent::OnReqCache(Xe_NamedStrList& attributes) {
    for (int i = 0; i < m_nProps; ++i) {
        const _EXPR_OBJPROP_INFO& row = m_pProps[i];
        const int kind = row.valueKind;
        // These kinds have no single text value to write: unreadable or hidden properties,
        // objects, and rows LoadDefaultProps could not read.
        if (kind == 4 || kind == 5 || kind == 19 || kind == 25) continue;
        // Contents and the persisted stream are left out of the attribute list while they are in
        // use.
        if ((kind == 10 && m_bHasContents) || (kind == 20 && m_bUsePersistData)) continue;
        const Xe_WString name = RowName(row.name);
        if (attributes.FindId(W(name)) >= 0) continue;
        Xe_Variant value;
        if (GetProperty(name, nullptr, value) != 0) continue;
        const WCHAR* def = row.defaultText ? row.defaultText : u"";
        // Flags are compared by meaning and not by text, since true may be written 1, -1 or true.
        // A value of -1 with default "1" adds nothing. With an empty default neither branch finds
        // a match, so the flag is written out either way.
        if (kind == 2) {
            if (value.ToInteger() != 0) {
                if (!SameCollated(def, u"1") && !SameCollated(def, u"-1") &&
                    !SameCollated(def, u"true"))
                    attributes.AddStr(name, Xe_WString(u"true"), 0);
            } else if (!SameCollated(def, u"0") && !SameCollated(def, u"false")) {
                attributes.AddStr(name, Xe_WString(u"false"), 0);
            }
            continue;
        }
        const Xe_WString text = value.ToString();
        if (!SameCollated(W(text), def)) attributes.AddStr(name, text, 0);
    }
    return 0;
}

// Sets properties back to their defaults by name, through the same SetProperty that scripts use.
// Rows with an empty default are skipped, so ID, whose default is empty, keeps its value.
LONG Xe_AxComponent::OnDefaultProperty() {
    const int n = GetObjPropMapCount();
    const _EXPR_OBJPROP_INFO* table = GetObjPropertyMap();
    for (int i = 0; table && i < n; ++i) {
        const int kind = table[i].valueKind;
        if (kind == 4 || kind == 5 || kind == 19 || !table[i].defaultText || !*table[i].defaultText)
            continue;
        SetProperty(RowName(table[i].name), nullptr, Xe_Variant(table[i].defaultText));
    }
    return 0;
}

// ---- ambient colours and fonts, enable

namespace {
// The first three are the control's own stock properties; the last three are the ambient values a
// container offers. OnAmbientPropertyChange uses the ambient ids, the colour and enable members
// the stock ones.
enum : DISPID {
    kBackColor = -501,
    kForeColor = -513,
    kEnabled = -514,
    kAmbientBackColor = -701,
    kAmbientFont = -703,
    kAmbientForeColor = -704,
};
} // namespace

LONG Xe_AxComponent::OnAmbientPropertyChange(const Xe_WString& name, int, const Xe_VariantList*,
                                             const Xe_Variant& value) {
    const bool init = IsInit() != 0;
    // Nothing is sent to the control during initialisation, while the font updates of the
    // component below still run.
    auto put = [&](DISPID id) {
        if (!init) m_classWrap.SetProperty(id, nullptr, value);
    };
    if (SameCollated(W(name), u"BkColor")) {
        put(kAmbientBackColor);
    } else if (SameCollated(W(name), u"Color")) {
        put(kAmbientForeColor);
    } else if (SameCollated(W(name), u"Font")) {
        put(kAmbientFont);
        ChangeFont();
    } else if (SameCollated(W(name), u"Fixedfont")) {
        // No ambient id is sent for the fixed font; only the component's own font is updated.
        ChangeFixedFont();
    } else if (SameCollated(W(name), u"Style")) {
        // A change of style may affect colours and fonts alike, so each of them is renewed.
        put(kAmbientBackColor);
        put(kAmbientForeColor);
        put(kAmbientFont);
        ChangeFont();
        ChangeFixedFont();
    }
    return 0;
}

// The control's Enabled property is tried first. The base class steps in only when the control
// does not take it.
LONG Xe_AxComponent::OnSetEnable(int enable) {
    if (m_classWrap.SetProperty(kEnabled, nullptr, Xe_Variant((LONG)enable)) == 0) return 0;
    return Xe_Component::OnSetEnable(enable);
}

// Asks the control for its colour and falls back to the component's own value when that fails.
// get_BkColor does the same.
LONG Xe_AxComponent::get_Color(const Xe_VariantList* args, Xe_Variant& result) {
    if (m_classWrap.GetProperty(kForeColor, nullptr, result) == 0) return 0;
    return Xe_Component::get_Color(args, result);
}

LONG Xe_AxComponent::set_Color(const Xe_VariantList* args, const Xe_Variant& value) {
    // A null value is not passed to the control but still reaches the base class, which keeps its
    // own copy in step in either case.
    if (!IsInit() && value.vt != XE_VAR_NULL) m_classWrap.SetProperty(kForeColor, nullptr, value);
    return Xe_Component::set_Color(args, value);
}

LONG Xe_AxComponent::get_BkColor(const Xe_VariantList* args, Xe_Variant& result) {
    if (m_classWrap.GetProperty(kBackColor, nullptr, result) == 0) return 0;
    return Xe_Component::get_BkColor(args, result);
}

LONG Xe_AxComponent::set_BkColor(const Xe_VariantList* args, const Xe_Variant& value) {
    if (!IsInit()) m_classWrap.SetProperty(kBackColor, nullptr, value);
    return Xe_Component::set_BkColor(args, value);
}

// ---- contents

LONG Xe_AxComponent::SetContents(const Xe_WString& text) {
    m_contents.Clear();
    if (!m_contents.LoadXML(text)) {
        m_contents.Clear();
        if (m_pContainer && m_pContainer->IsSystemLogMode()) {
            Xe_Result report;
            report.AddMsg(XE_AXERR_XML_LOAD, kSource, __LINE__, W(text), (const WCHAR*)nullptr);
            report.AddMsg(XE_AXERR_CONTENTS, kSource, __LINE__, W(m_strID), (const WCHAR*)nullptr);
            m_pContainer->OnSystemError(report);
        }
        return 0;
    }
    // During initialisation the contents are just stored, and OnCreateComponent hands them over
    // once the component exists.
    return IsInit() ? 0 : OnLoadContents(m_contents);
}

LONG Xe_AxComponent::GetContents(Xe_WString& text) {
    // With nothing stored the caller's text is left untouched, so get_Contents starts from an
    // empty string of its own.
    if (!m_contents.Count()) return 0;
    text.Empty();
    m_contents.SaveXML(text, 1);
    return 0;
}

LONG Xe_AxComponent::get_Contents(const Xe_VariantList*, Xe_Variant& result) {
    Xe_WString text;
    GetContents(text);
    result = text;
    return 0;
}

LONG Xe_AxComponent::set_Contents(const Xe_VariantList*, const Xe_Variant& value) {
    return SetContents(value.ToString());
}

// ---- persisted data

LONG Xe_AxComponent::SetPersistData(const Xe_WString* data) {
    if (!m_bUsePersistData) return -2;
    if (!data) return 0;
    m_persist.Empty();
    // The pieces between line breaks, tabs and blanks are one Base64 text.
    std::string joined;
    const int n = data->GetLength();
    for (int i = 0; i < n; ++i) {
        const WCHAR c = (*data)[i];
        if (c == u'\r' || c == u'\n' || c == u'\t' || c == u' ') continue;
        // Base64 is plain ASCII; anything else is no part of it.
        joined += c < 0x80 ? (char)c : '?';
    }
    Xe_Buffer framed;
    framed.DecodeBase64(joined.data(), (LONG)joined.size());
    Xe_Compress codec;
    // A failed decode may leave part of the data behind, so the buffer is emptied and creation
    // sees no stream at all.
    if (codec.Decode(framed, m_persist) < 0) m_persist.Empty();
    return 0;
}

// Asks the control to save itself to a memory stream, then compresses the bytes and writes them as
// Base64 lines that SetPersistData can read back. The old bytes go first, even when there turns
// out to be no window to save from. Failure gives an empty string.
Xe_WString Xe_AxComponent::GetPersistData() {
    m_persist.Empty();
    // Only a control in a window saves its stream.
    if (!HasRealWindow() || !m_bUsePersistData) return Xe_WString();
    IUnknown* unknown = m_pAxWnd->GetControlUnknown();
    IPersistStreamInit* init = nullptr;
    if (!unknown || FAILED(unknown->QueryInterface(IID_IPersistStreamInit, (void**)&init)) || !init)
        return Xe_WString();
    IStream* stream = nullptr;
    // TRUE ties the memory to the stream, so the final Release frees both.
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (SUCCEEDED(hr)) hr = init->Save(stream, TRUE);
    init->Release();
    if (SUCCEEDED(hr)) {
        STATSTG stat{};
        LARGE_INTEGER start{};
        hr = stream->Stat(&stat, STATFLAG_NONAME);
        // The buffer takes a signed 32-bit length; a larger size would be cut by the casts below.
        if (SUCCEEDED(hr) && stat.cbSize.QuadPart > 0x7fffffff) hr = E_OUTOFMEMORY;
        // Saving leaves the position at the end, and a read from there would return nothing.
        if (SUCCEEDED(hr)) hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
        if (SUCCEEDED(hr) && stat.cbSize.QuadPart) {
            BYTE* into = m_persist.GetSafeBuffer((LONG)stat.cbSize.QuadPart);
            ULONG got = 0;
            hr = into ? stream->Read(into, (ULONG)stat.cbSize.QuadPart, &got) : E_OUTOFMEMORY;
            // A short read counts as failure, because a truncated stream must not be stored as if
            // it were whole.
            if (FAILED(hr) || got != stat.cbSize.QuadPart) {
                m_persist.Empty();
                hr = E_FAIL;
            }
        }
    }
    if (stream) stream->Release();
    if (FAILED(hr) || !m_persist.GetLength()) return Xe_WString();
    Xe_Buffer framed;
    Xe_Compress codec;
    if (codec.Encode(m_persist, framed, 1, -1) < 0) return Xe_WString();
    const Xe_AString base64 = framed.EncodeBase64();
    // Lines of at most 100 characters, each after a line break, and one at the end.
    Xe_WString text;
    const int n = base64.GetLength();
    // 250 characters give pieces of 100, 100 and 50, each with a line break before it. With the
    // closing break the text is 258 characters long, and SetPersistData skips the breaks again.
    for (int at = 0; at < n; at += 100) {
        text += u"\r\n";
        const Xe_AString piece = base64.Mid(at, n - at < 100 ? n - at : 100);
        text += Xe_WString((const char*)piece, piece.GetLength());
    }
    text += u"\r\n";
    return text;
}

LONG Xe_AxComponent::get_PersistData(const Xe_VariantList*, Xe_Variant& result) {
    result = GetPersistData();
    return 0;
}

LONG Xe_AxComponent::set_PersistData(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    return SetPersistData(&text);
}

// ---- verbs and property pages

namespace {

// Calls visit(verb) for each verb of the control; false when they cannot be listed.
template <class Visit> bool ForEachVerb(IDispatch* control, Visit visit) {
    // Returns false when the object has no verb list, and true even if the visitor stopped early.
    // The visitor borrows the object and must not release it.
    if (!control) return false;
    IOleObject* object = nullptr;
    if (FAILED(control->QueryInterface(IID_IOleObject, (void**)&object)) || !object) return false;
    IEnumOLEVERB* verbs = nullptr;
    if (FAILED(object->EnumVerbs(&verbs)) || !verbs) {
        object->Release();
        return false;
    }
    OLEVERB verb{};
    ULONG got = 0;
    bool go = true;
    while (go && verbs->Next(1, &verb, &got) == S_OK && got == 1) {
        go = visit(object, verb);
        // The name belongs to the caller of Next and is freed after each visit, so a visitor that
        // needs it later has to copy it.
        CoTaskMemFree(verb.lpszVerbName);
    }
    verbs->Release();
    object->Release();
    return true;
}

} // namespace

// Lists the verbs as number and name, with empty text for a verb without a name. The list is
// cleared even when -2 is returned.
LONG Xe_AxComponent::GetCommandList(Xe_CodeStrList& commands) {
    commands.Clear();
    const bool listed = ForEachVerb(m_pControl, [&](IOleObject*, const OLEVERB& verb) {
        commands.AddStr((int)verb.lVerb, verb.lpszVerbName ? verb.lpszVerbName : u"");
        return true;
    });
    return listed ? 0 : -2;
}

LONG Xe_AxComponent::SetCommand(const Xe_WString& command, const Xe_VariantList*) {
    const LONG number = command.ToInteger();
    const RECT rect = GetRect();
    const HWND parent = GetParentWnd();
    ForEachVerb(m_pControl, [&](IOleObject* object, const OLEVERB& verb) {
        if (verb.lVerb != number) return true;
        IOleClientSite* site = nullptr;
        object->GetClientSite(&site);
        const HRESULT hr = object->DoVerb(number, nullptr, site, -1, parent, &rect);
        // GetClientSite hands out a counted reference, or null when no site is set.
        if (site) site->Release();
        return SUCCEEDED(hr);
    });
    return -2;
}

// Lets the user edit the control's data, with the verb in m_nEditVerb if one is set, otherwise in
// the control's own property pages. It needs a real window and persisted data in use; a control
// without pages simply shows nothing and gives 0.
LONG Xe_AxComponent::EditPersistData(HWND parent) {
    if (!m_pAxWnd || m_pAxWnd == XE_AX_NOWINDOW || !m_bUsePersistData) return -2;
    if (m_nEditVerb >= 0) {
        Xe_WString verb;
        verb.Format(u"%d", m_nEditVerb);
        SetCommand(verb, nullptr);
        return 0;
    }
    ISpecifyPropertyPages* pages = nullptr;
    if (m_pControl &&
        SUCCEEDED(m_pControl->QueryInterface(IID_ISpecifyPropertyPages, (void**)&pages)) && pages) {
        // Zeroed so that the pointer is null if GetPages fails; CoTaskMemFree accepts null, which
        // lets one call below serve both outcomes.
        CAUUID list{};
        if (SUCCEEDED(pages->GetPages(&list)) && list.cElems > 0) {
            IUnknown* object = nullptr;
            m_pControl->QueryInterface(IID_IUnknown, (void**)&object);
            OleCreatePropertyFrame(parent, 0, 0, W(m_strID), 1, &object, list.cElems, list.pElems,
                                   GetUserDefaultLCID(), 0, nullptr);
            if (object) object->Release();
        }
        CoTaskMemFree(list.pElems);
        pages->Release();
    }
    return 0;
}

// ---- creation without window

CLSID Xe_AxComponent::ResolveClass() const {
    CLSID id = CLSID_NULL;
    if (m_strProgID.IsEmpty()) return id;
    const HRESULT hr = m_strProgID[0] == u'{' ? CLSIDFromString(W(m_strProgID), &id)
                                              : CLSIDFromProgID(W(m_strProgID), &id);
    if (FAILED(hr)) id = CLSID_NULL;
    return id;
}

void Xe_AxComponent::ReportCreateFailure() {
    if (!m_pContainer || !m_pContainer->IsSystemLogMode()) return;
    Xe_Result report;
    report.AddMsg(XE_AXERR_CREATE, kSource, __LINE__, W(m_strID), (const WCHAR*)nullptr);
    m_pContainer->OnSystemError(report);
}

// Returns either a new host window, still without a handle, or the marker for a control without
// window. The marker is no object: it must never be dereferenced or deleted, which is why callers
// compare with it or ask HasRealWindow.
CWnd* Xe_AxComponent::OnCreateWindow() {
    if (m_bNoWindow) return XE_AX_NOWINDOW;
    auto* window = new Xe_AxControl;
    window->m_pClassWrap = &m_classWrap;
    return window;
}

void Xe_AxComponent::OnDestroyWindow(CWnd* window) {
    if (window && window != XE_AX_NOWINDOW) delete window;
}

// Finds the form around the host window, or null. FromHandlePermanent yields only lasting wrapper
// objects, so the cast meets a real form object and not one of MFC's temporary wrappers. It needs
// a window handle that is still alive.
Xe_FormWin32* Xe_AxComponent::HostingForm() const {
    const HWND hwnd = HasRealWindow() ? m_pAxWnd->GetSafeHwnd() : nullptr;
    if (!hwnd || !::IsWindow(hwnd)) return nullptr;
    return dynamic_cast<Xe_FormWin32*>(CWnd::FromHandlePermanent(::GetParent(hwnd)));
}

bool Xe_AxComponent::HasRealWindow() const {
    return m_pAxWnd && m_pAxWnd != XE_AX_NOWINDOW;
}

DWORD Xe_AxComponent::ControlStyle() const {
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP;
    // In the designer a control is shown whatever its settings, so that it can be selected. At run
    // time a non-visual component stays hidden even when its visible flag is set.
    if (IsDesignTime() || (GetComponentStyle() != XE_COMSTYLE_NONVISUAL && GetVisible()))
        style |= WS_VISIBLE;
    if (!GetEnable()) style |= WS_DISABLED;
    return style;
}

// Feeds the stored bytes to a control that already exists. The caller makes sure that there is a
// control, a real window and a non-empty m_persist. IPersistStreamInit is preferred and
// IPersistMemory is the second choice.
void Xe_AxComponent::LoadPersistAfterCreation() {
    const LONG length = m_persist.GetLength();
    const RECT rect = GetRect();
    // Loading may change the control's size, so the window is put back on the component's
    // rectangle afterwards.
    auto place = [&] {
        m_pAxWnd->MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                             FALSE);
    };
    IPersistStreamInit* init = nullptr;
    IPersistMemory* memory = nullptr;
    if (SUCCEEDED(m_pControl->QueryInterface(IID_IPersistStreamInit, (void**)&init)) && init) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)length);
        if (block) {
            if (void* at = GlobalLock(block)) {
                std::memcpy(at, (const BYTE*)m_persist, (size_t)length);
                GlobalUnlock(block);
            }
            IStream* stream = nullptr;
            // On success the stream owns the block and frees it on Release; only when no stream
            // was made must it be freed by hand.
            if (SUCCEEDED(CreateStreamOnHGlobal(block, TRUE, &stream)) && stream) {
                init->Load(stream);
                stream->Release();
            } else {
                GlobalFree(block);
            }
        }
        init->Release();
        place();
    } else if (SUCCEEDED(m_pControl->QueryInterface(IID_IPersistMemory, (void**)&memory)) &&
               memory) {
        memory->Load((LPVOID)(const BYTE*)m_persist, (ULONG)length);
        memory->Release();
        place();
    } else {
        // The control can load in neither way, so persisted data is switched off: from now on
        // SetPersistData gives -2 and GetPersistData an empty string.
        m_bUsePersistData = 0;
    }
}

// Creates the control in its host window and prepares its rows. The order matters: object,
// defaults, stored stream where it is loaded late, and attributes last, so that an attribute wins
// over the same value in the stream.
int Xe_AxComponent::CreateAxControl(const CLSID& clsid, int controlId) {
    if (!HasRealWindow() || IsEqualCLSID(clsid, CLSID_NULL)) return 0;
    const DWORD style = ControlStyle();
    CWnd* parent = CWnd::FromHandle(GetParentWnd());
    const RECT rect = GetRect();
    bool loadAfter = false;
    try {
        BOOL created = FALSE;
        // At run time the stream goes in with the creation itself. In the designer the control
        // starts fresh, so that LoadDefaultProps sees its own defaults before the stored state is
        // loaded.
        if (!IsDesignTime() && m_bUsePersistData && m_persist.GetLength() > 0) {
            CMemFile file(1024);
            file.Write((const BYTE*)m_persist, (UINT)m_persist.GetLength());
            // The write leaves the position at the end, and the control reads from the current
            // position.
            file.SeekToBegin();
            created = m_pAxWnd->CreateControl(clsid, nullptr, style, rect, parent,
                                              (UINT)controlId, &file, FALSE);
            // The control may have refused the stream and not the creation, so it is made again
            // without one and given the bytes afterwards.
            if (!created) loadAfter = true;
        }
        if (!created) {
            if (auto* host = dynamic_cast<Xe_AxControl*>(m_pAxWnd))
                host->CreateControl(clsid, style, rect, parent, (UINT)controlId, FALSE);
            else
                m_pAxWnd->CreateControl(clsid, nullptr, style, rect, parent, (UINT)controlId);
        }
    } catch (...) {
    }

    // GetControlUnknown lends its pointer, so it is not released here. QueryInterface adds the one
    // reference that m_pControl then owns.
    if (IUnknown* unknown = m_pAxWnd->GetControlUnknown()) {
        IDispatch* object = nullptr;
        if (SUCCEEDED(unknown->QueryInterface(IID_IDispatch, (void**)&object)) && object) {
            if (m_pControl) m_pControl->Release();
            m_pControl = object;
            m_classWrap.AttachObject(this, m_pControl, 0);
        }
    }

    // A form window tells its control sites apart for focus and keys.
    if (Xe_FormWin32* form = HostingForm()) form->AddControlSite(m_pAxWnd->GetSafeHwnd());

    // Where asked for and supported, the control writes its properties into a bag, and the
    // defaults are gathered from that instead of by reading them one at a time.
    IPersistPropertyBag* bag = nullptr;
    if (m_bBagDefaults && m_pControl &&
        SUCCEEDED(m_pControl->QueryInterface(IID_IPersistPropertyBag, (void**)&bag)) && bag) {
        Xe_PropertyBag collected(this, &m_classWrap.m_typeInfo.m_props);
        // The last argument asks for all properties, also those the control would normally omit
        // because they are at their default.
        bag->Save(&collected, FALSE, TRUE);
        bag->Release();
    } else {
        LoadDefaultProps();
    }
    MarkUnusedClassInfo();

    if ((IsDesignTime() || loadAfter) && m_pControl && m_bUsePersistData &&
        m_persist.GetLength() > 0)
        LoadPersistAfterCreation();
    LoadAxProps(&m_argList);
    return 0;
}

// Creates the bare object for a component that has no window. Nothing is done unless m_pAxWnd is
// the marker, and a failure returns the COM error and keeps the previous object.
int Xe_AxComponent::CreateAxObject(const CLSID& clsid, int) {
    if (m_pAxWnd != XE_AX_NOWINDOW || IsEqualCLSID(clsid, CLSID_NULL)) return 0;
    IDispatch* object = nullptr;
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, (void**)&object);
    if (FAILED(hr)) return hr;
    if (m_pControl) m_pControl->Release();
    m_pControl = object;
    m_classWrap.AttachObject(this, m_pControl, 1);
    return 0;
}

void Xe_AxComponent::ShowHostingWindow() {
    m_pAxWnd->ShowWindow(SW_SHOW);
    m_pAxWnd->UpdateWindow();
}

// Builds the window or the bare object, then registers the component with its base class. A null
// result is no proof of failure: a component without window returns null on success as well.
CWnd* Xe_AxComponent::OnCreateComponent(const Xe_NamedStrList* attributes,
                                        const Xe_DOMElement* contents, int controlId) {
    m_nControlId = controlId;
    if (contents && contents->IsHaveChild()) m_contents.Add(*contents);
    const CLSID clsid = ResolveClass();
    m_pAxWnd = OnCreateWindow();
    if (m_pAxWnd == XE_AX_NOWINDOW) {
        if (!IsEqualCLSID(clsid, CLSID_NULL)) CreateAxObject(clsid, controlId);
        // The same order as in CreateAxControl: read the defaults first, apply attributes last.
        LoadDefaultProps();
        MarkUnusedClassInfo();
        LoadAxProps(attributes);
    } else if (!m_pAxWnd) {
        ReportCreateFailure();
        return nullptr;
    } else {
        const int created = IsEqualCLSID(clsid, CLSID_NULL) ? -1 : CreateAxControl(clsid, controlId);
        // A control that runs without its own window has no handle either, so a missing handle
        // alone is no error; it takes a failed creation as well.
        if (m_pAxWnd->GetSafeHwnd()) {
            if ((GetComponentStyle() == XE_COMSTYLE_WINDOW ||
                 GetComponentStyle() == XE_COMSTYLE_CONTAINER) &&
                GetVisible())
                ShowHostingWindow();
        } else if (GetComponentStyle() != XE_COMSTYLE_NONVISUAL && created != 0) {
            // The class could not be resolved.
            ReportCreateFailure();
            return nullptr;
        }
    }
    // The marker must not reach the base class as a window. Contents and data binding wait for its
    // success, since both work on a component that is registered.
    if (Xe_Component::CreateComponent(m_pAxWnd == XE_AX_NOWINDOW ? nullptr : m_pAxWnd) == 0) {
        if (m_bHasContents) OnLoadContents(m_contents);
        if (!GetDatasetID().IsEmpty()) AddBind();
    } else {
        ReportCreateFailure();
    }
    return m_pAxWnd == XE_AX_NOWINDOW ? nullptr : m_pAxWnd;
}

// Releases the control and takes down its host. Order matters: the form forgets the site while the
// handle still exists, and the window goes before its object does.
void Xe_AxComponent::DropControl() {
    IDispatch* held = m_classWrap.m_pDispatch;
    if (held) {
        // The extra references keep the object alive while the wrapper and the window let go of
        // theirs, so it cannot vanish in the middle of the teardown.
        held->AddRef();
        held->AddRef();
    }
    if (m_pControl) m_pControl->Release();
    m_pControl = nullptr;
    m_classWrap.DestroyObject();
    if (HasRealWindow()) {
        if (Xe_FormWin32* form = HostingForm()) form->RemoveControlSite(m_pAxWnd->GetSafeHwnd());
        // A control without its own window has no handle but still sits in a site, so the control
        // pointer is tested too.
        if (m_pAxWnd->GetSafeHwnd() || m_pAxWnd->GetControlUnknown()) m_pAxWnd->DestroyWindow();
        OnDestroyWindow(m_pAxWnd);
    }
    m_pAxWnd = nullptr;
    // Both extra references go, whatever count the first release reports.
    try {
        if (held) {
            held->Release();
            held->Release();
        }
    } catch (...) {
    }
}

// Replaces the control in place, for instance after m_strProgID has changed. m_contents, m_persist
// and m_argList survive DropControl and are used again for the new object.
LONG Xe_AxComponent::RecreateAxControl() {
    ClearClassInfo();
    DropControl();
    LoadAxClass();
    const CLSID clsid = ResolveClass();
    m_pAxWnd = OnCreateWindow();
    LONG result = 0;
    if (m_pAxWnd == XE_AX_NOWINDOW) {
        if (!IsEqualCLSID(clsid, CLSID_NULL) && CreateAxObject(clsid, m_nControlId) != 0)
            result = XE_AXERR_CREATE;
    } else if (!m_pAxWnd) {
        result = XE_AXERR_CREATE;
    } else {
        if (!IsEqualCLSID(clsid, CLSID_NULL) && CreateAxControl(clsid, m_nControlId) != 0)
            result = XE_AXERR_CREATE;
        if (m_pAxWnd->GetSafeHwnd() && (GetComponentStyle() == XE_COMSTYLE_WINDOW ||
                                        GetComponentStyle() == XE_COMSTYLE_CONTAINER))
            ShowHostingWindow();
    }
    // A bound component would otherwise show the new control's initial value, so the current
    // column value is written to the default property again. Empty values are left out, as they
    // would only overwrite that initial state.
    if (result == 0 && !IsDesignTime() && !GetDatasetID().IsEmpty() &&
        !GetBindColumn().IsEmpty() && m_pContainer) {
        if (Xe_DatasetComp* dataset = m_pContainer->GetDatasetComp(GetDatasetID())) {
            Xe_Variant value;
            dataset->GetColumn(GetBindColumn(), value, -1);
            const WCHAR* property = GetDefaultProp();
            if (!value.ToString().IsEmpty() && property && *property)
                result = SetProperty(Xe_WString(property), nullptr, value);
        }
    }
    if (result != 0) {
        ReportCreateFailure();
        return result;
    }
    const LONG loaded = LoadAxProps(&m_argList);
    return m_bHasContents ? OnLoadContents(m_contents) : loaded;
}

// The tables and contents go first, then the control, and the base class last, while the component
// is still whole for DropControl.
LONG Xe_AxComponent::OnDestroyComponent() {
    ClearClassInfo();
    m_contents.Clear();
    DropControl();
    return Xe_Component::OnDestroyComponent();
}

// ---- drawing

namespace {
enum : DISPID { kFont = -512, kRefresh = -550 };
} // namespace

// Gives the container that draws a control running without its own window, and null when the host
// has a handle and Windows paints it.
COleControlContainer* Xe_AxComponent::WindowlessContainer() const {
    if (!HasRealWindow() || m_pAxWnd->GetSafeHwnd()) return nullptr;
    COleControlSite* site = m_pAxWnd->GetControlSite();
    return site ? site->m_pCtrlCont : nullptr;
}

// Tries the control's Refresh method first and stops if that works. Otherwise a control without a
// handle is painted on the form's device context, and the rest is left to the base class.
LONG Xe_AxComponent::OnRedraw(int erase) {
    if (IsInit()) return 0;
    Xe_Variant ignored;
    if (m_classWrap.CallMethod(kRefresh, nullptr, ignored, nullptr) == 0) return 0;
    COleControlContainer* container = WindowlessContainer();
    if (!HasRealWindow() || m_pAxWnd->GetSafeHwnd() || !container)
        return Xe_Component::OnRedraw(erase);
    if (!GetVisible() && !IsDesignTime()) return 0;
    const HWND form = m_pContainer ? m_pContainer->GetHandle() : nullptr;
    if (!form) return 0;
    const HDC dc = GetDC(form);
    if (!dc) return 0;
    container->OnPaint(dc);
    // A context from GetDC must go back with the same window.
    ReleaseDC(form, dc);
    return 0;
}

// Draws into a context supplied by the caller, so nothing is released here. The offsets matter
// only to the base class; the container paints by its own positions.
LONG Xe_AxComponent::OnDraw(HDC dc, int x, int y) {
    COleControlContainer* container = WindowlessContainer();
    if (!HasRealWindow() || m_pAxWnd->GetSafeHwnd() || !container)
        return Xe_Component::OnDraw(dc, x, y);
    if (IsInit()) return 0;
    if ((GetVisible() && GetComponentStyle() != XE_COMSTYLE_NONVISUAL) || IsDesignTime())
        container->OnPaint(dc);
    return 0;
}

// ---- font members

LONG Xe_AxComponent::ReadControlFont(Xe_FontInfo& font) {
    Xe_Variant value;
    const LONG code = m_classWrap.GetProperty(kFont, nullptr, value);
    if (code != 0) return code;
    int changed = 0;
    font.SetStr(value.ToString(), changed);
    return 0;
}

LONG Xe_AxComponent::get_FontName(const Xe_VariantList*, Xe_Variant& result) {
    Xe_FontInfo font;
    const LONG code = ReadControlFont(font);
    if (code == 0) result = font.m_strFace;
    return code;
}

LONG Xe_AxComponent::get_FontSize(const Xe_VariantList*, Xe_Variant& result) {
    Xe_FontInfo font;
    const LONG code = ReadControlFont(font);
    if (code == 0) result = Xe_Variant((LONG)font.m_nSize);
    return code;
}

// The control takes the font as a whole, so it is read, one part is replaced and all of it is
// written back; otherwise a new name would lose the size. set_FontSize works the same way.
LONG Xe_AxComponent::set_FontName(const Xe_VariantList*, const Xe_Variant& value) {
    if (IsInit()) return 0;
    Xe_FontInfo font;
    const LONG code = ReadControlFont(font);
    if (code != 0) return code;
    font.m_strFace = value.ToString();
    m_classWrap.SetProperty(kFont, nullptr, Xe_Variant(font.GetStr()));
    return 0;
}

LONG Xe_AxComponent::set_FontSize(const Xe_VariantList*, const Xe_Variant& value) {
    if (IsInit()) return 0;
    Xe_FontInfo font;
    const LONG code = ReadControlFont(font);
    if (code != 0) return code;
    font.m_nSize = (int)value.ToInteger();
    m_classWrap.SetProperty(kFont, nullptr, Xe_Variant(font.GetStr()));
    return 0;
}

// ---- the end of a property download

LONG Xe_AxComponent::OnLoadScript(Xe_CommParam* job) {
    if (!job || !job->WriteCacheFile() || !m_pContainer) return 0;
    const Xe_WString path = m_pContainer->GetCacheFilePath(job);
    if (!m_pControl) return 0;
    static const WCHAR kFileScheme[] = u"file://";
    const int schemeLength = 7;
    const bool hasScheme = path.Find(kFileScheme) >= 0;
    const Xe_WString bare =
        xe_strnicmpW(W(path), kFileScheme, schemeLength) == 0 ? path.Mid(schemeLength) : path;
    const Xe_AxPropInfoList& props = m_classWrap.m_typeInfo.m_props;
    for (int i = 0; i < props.Count(); ++i) {
        Xe_AxPropInfo* p = props[i];
        const bool picture = p->m_valueType.m_nType == XE_AXTYPE_PICTURE;
        if ((!p->m_nDownload && !picture) || p->m_strDownload.IsEmpty()) continue;
        // The loop goes on after a match, since several properties may wait for the same request.
        if (!SameCollated(W(p->m_strDownload), W(job->m_strRequestName))) continue;
        VARIANT value;
        VariantInit(&value);
        if (picture) {
            IDispatch* loaded = nullptr;
            // A copy of its own, because OleLoadPicturePath takes a pointer to non-const text.
            Xe_WString file = bare;
            if (FAILED(OleLoadPicturePath((LPOLESTR)W(file), nullptr, 0, 0xffffffff, IID_IDispatch,
                                          (void**)&loaded)) ||
                !loaded)
                continue;
            value.vt = VT_DISPATCH;
            value.pdispVal = loaded;
        } else {
            const Xe_WString text =
                (p->m_nDownload & XE_AXDOWNLOAD_URL) ? (hasScheme ? path : Xe_WString(kFileScheme) + path)
                                                     : bare;
            value.vt = VT_BSTR;
            value.bstrVal = SysAllocString(W(text));
        }
        m_classWrap.InvokeSetProperty(p, nullptr, 0, &value);
        // The variant owns the picture reference or the string, and this releases either one after
        // the call.
        VariantClear(&value);
    }
    return 0;
}
