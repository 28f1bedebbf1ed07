// The application as the script object "Global": its events, its properties served by
// name, its two methods, and the names it resolves for every form's script.
#include <typeinfo>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeScriptLib/Xe_ExprTables.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalWnd32.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// FireGlobalEvent scans the first field for the event number and uses the name in the second to
// find the script's function. The order of the rows is free for that scan, but a number must
// appear once, because the first match wins.
_EXPR_OBJEVENT_INFO g_events[] = {
    {0, u"OnInit", 0, 0, u"OnInit(obj)", 1},
    {7, u"OnExit", 0, 0, u"OnExit(obj)", 1},
    {8, u"OnBeforeExit", 0, 0, u"OnBeforeExit(obj)", 1},
    {1, u"OnLoadCompleted", 0, 0, u"OnLoadCompleted(obj,url)", 1},
    {2, u"OnError", 0, 0, u"OnError(obj,nErrorCode,strErrorMsg)", 1},
    {99904, u"OnKeyDown", 0, 0,
     u"OnKeyDown(obj,senderobj,nChar,bShift,bControl,bAlt,llparam,hlparam)", 1},
    {5, u"OnTimer", 0, 0, u"OnTimer(obj,nEventID)", 5},
    {6, u"OnCommunication", 0, 0, u"OnCommunication(obj,bStatus)", 1},
    {99922, u"OnActivate", 0, 0, u"OnActivate(obj)", 1},
    {99923, u"OnDeactivate", 0, 0, u"OnDeactivate(obj)", 1},
    {99907, u"OnClick", 0, 0, u"OnClick(obj,nX,nY)", 5},
    {99905, u"OnFocus", 0, 0, u"OnFocus(obj)", 5},
    {99906, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 5},
    {99926, u"OnRButtonDown", 0, 0, u"OnRButtonDown(obj,senderobj,nPosX,nPosY)", 5},
    {99933, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj,SenderObj,nPosX,nPosY)", 5},
    {99918, u"OnMouseDown", 0, 0, u"OnMouseDown(obj,nButton,nX,nY)", 5},
    {99919, u"OnMouseUp", 0, 0, u"OnMouseUp(obj,nButton,nX,nY)", 5},
    {99931, u"OnMouseOver", 0, 0, u"OnMouseOver(obj,SenderObj,nX,nY)", 5},
    {99932, u"OnMouseOut", 0, 0, u"OnMouseOut(obj,SenderObj)", 5},
    {99921, u"OnSize", 0, 0, u"OnSize(obj,strType,nCx,nCy)", 1},
    {99924, u"OnMove", 0, 0, u"OnMove(obj,nX,nY)", 1},
    {99927, u"OnCopyData", 0, 0, u"OnCopyData(obj,strData,nLen)", 1},
    {99928, u"OnConnectMsg", 0, 0, u"OnConnectMsg(obj,Code,strData)", 1},
    {99929, u"OnDetectLaunchingBrowser", 0, 0, u"OnDetectLaunchingBrowser(obj)", 1},
};
// Taken from the array itself, so a new row reaches both the table object and the scan in
// FireGlobalEvent without a second edit.
constexpr int kEventCount = sizeof(g_events) / sizeof(g_events[0]);
Xe_ExprTables g_tables(nullptr, 0, nullptr, 0, g_events, kEventCount);

using xe_text::SameCollated;
using xe_text::W;

// None stands for a name that is not a property; GetVarType tests for it before it calls a name a
// property.
enum class Prop {
    None, Id, StartXML, SessionURL, InitURL, CodePage, Language, Font, Style, Status, AppStatus,
    IgnoreInput
};

// One table serves reading, writing and name resolution. A new property needs a row here and a
// case in GetProperty, and one in SetProperty if scripts may write it; with the row alone,
// GetVarType would announce a property that GetProperty then rejects.
Prop PropOf(const Xe_WString& name) {
    static const struct {
        const WCHAR* name;
        Prop prop;
    } names[] = {{u"Id", Prop::Id},
                 {u"StartXML", Prop::StartXML},
                 {u"SessionURL", Prop::SessionURL},
                 {u"InitURL", Prop::InitURL},
                 {u"CodePage", Prop::CodePage},
                 {u"Language", Prop::Language},
                 {u"Font", Prop::Font},
                 {u"Style", Prop::Style},
                 {u"Status", Prop::Status},
                 {u"AppStatus", Prop::AppStatus},
                 {u"EnforcedIgnoreInput", Prop::IgnoreInput}};
    for (const auto& n : names)
        if (SameCollated(name, n.name)) return n.prop;
    return Prop::None;
}

bool IsDigits(const Xe_WString& text) {
    const int n = text.GetLength();
    if (n == 0) return false;
    // A leading minus is skipped and must be followed by at least one digit: "-12" passes, while
    // "-" has length 1, fails the last test and counts as text. An empty string and "+5" fail too.
    for (int i = (text[0] == u'-' ? 1 : 0); i < n; ++i)
        if (text[i] < u'0' || text[i] > u'9') return false;
    return n > (text[0] == u'-' ? 1 : 0);
}

// A number is an LCID; other text a language tag.
UINT LcidOf(const Xe_WString& text) {
    // "1033" is taken as the number 1033, while "en-US" goes through XeLangToLCID.
    return IsDigits(text) ? (UINT)text.ToInteger() : XeLangToLCID(W(text));
}

// A missing list and a list that is too short both give null, so script arguments can be left off
// from the end and the callers supply the defaults.
const Xe_Variant* Arg(const Xe_VariantList* args, int index) {
    return args && index < args->Count() ? args->GetItem(index) : nullptr;
}

} // namespace

XE_EXPR_EVENT_TABLE(Xe_PlatformGlobal, g_tables)

LONG Xe_PlatformGlobal::FireGlobalEvent(int eventId, const Xe_VariantList* args,
                                        Xe_Variant* result) {
    // No events run while the container is closing. This exit, an unknown event number and a
    // script without a handler all answer 0 and leave result untouched, so a caller that reads
    // result must initialise it.
    if (m_nLoadState == XE_CONTAINER_CLOSING) return 0;
    const _EXPR_OBJEVENT_INFO* table = GetObjEventMap();
    const _EXPR_OBJEVENT_INFO* row = nullptr;
    for (int i = 0; i < kEventCount && !row; ++i)
        if (table[i].eventNo == eventId) row = &table[i];
    if (!row) return 0;
    XE_SENDMSG message;
    // The script may bind a function of another name to the event, so the name to call is looked
    // up by the event's name; an empty answer means that nothing is bound.
    message.strFunction = GetEventFunction(Xe_WString(row->name));
    if (message.strFunction.IsEmpty()) return 0;
    message.nEventId = eventId;
    // The caller's own list is handed over, not a copy, so it must stay alive until FireEvent
    // returns, and changes made to it on the way are visible to the caller.
    message.pArgs = const_cast<Xe_VariantList*>(args);
    message.sender.SetObject(this, this, this);
    message.strEventName = row->name;
    const LONG r = FireEvent(message);
    if (result) *result = message.returnValue;
    return r;
}

int Xe_PlatformGlobal::ConvToString(Xe_WString& text) const {
    text = u"[Global]";
    return 1;
}

LONG Xe_PlatformGlobal::GetScriptFuncValue(const Xe_WString&, const Xe_VariantList*, Xe_Variant&) {
    return -2;
}

// Answers 0 for every name because properties are served by name through GetProperty and
// SetProperty; GetVarType likewise registers them with a null getter and setter.
int Xe_PlatformGlobal::GetPropertyInfo(const Xe_WString&, int&, Xe_PropGetter&, Xe_PropSetter&) {
    return 0;
}

int Xe_PlatformGlobal::GetMethodInfo(const Xe_WString&, Xe_MethodFunc&) {
    return 0;
}

LONG Xe_PlatformGlobal::GetProperty(const Xe_WString& name, const Xe_VariantList*,
                                    Xe_Variant& result) {
    // Three kinds of answer: -1 for an empty name, 0 when the property was served, and
    // XE_MSG_NO_PROPERTY after the miss has been reported through OnSystemError.
    if (name.IsEmpty()) return -1;
    switch (PropOf(name)) {
    case Prop::Id: result = Xe_Variant(m_strID); return 0;
    case Prop::StartXML: result = Xe_Variant(m_strStartURL); return 0;
    case Prop::SessionURL: result = Xe_Variant(m_strSessionURL); return 0;
    case Prop::InitURL: result = Xe_Variant(m_strFirstURL); return 0;
    case Prop::CodePage: result = Xe_Variant((LONG)m_nCodePage); return 0;
    case Prop::Language: result = Xe_Variant((LONG)m_nLanguage); return 0;
    case Prop::Font: result = Xe_Variant(m_formFont.GetStr()); return 0;
    case Prop::Style: result = Xe_Variant(m_strStyleName); return 0;
    case Prop::Status: result = Xe_Variant(m_strStatusText); return 0;
    // Only the lowest bit of the flags belongs to this property: flags of 5 read as 1, flags of 4
    // as 0.
    case Prop::IgnoreInput: result = Xe_Variant((LONG)(m_nFlags & 1)); return 0;
    case Prop::AppStatus:
        // The host knows the window state, so the property exists only while a handler is set;
        // without one the case breaks out to the error below. State 1 reads as "Max"; a state
        // outside 0 to 2 still answers 0 but leaves result as it was.
        if (m_pEventHandler) {
            static const WCHAR* const words[] = {u"Min", u"Max", u"normal"};
            const LONG state = m_pEventHandler->OnGetPosition(u"AppStatus");
            if (state >= 0 && state <= 2) result = Xe_Variant(Xe_WString(words[state]));
            return 0;
        }
        break;
    case Prop::None: break;
    }
    Xe_Result r;
    r.AddMsg(XE_MSG_NO_PROPERTY, "Xe_PlatformGlobal", __LINE__, u"global", W(name),
             (const WCHAR*)nullptr);
    OnSystemError(r);
    return XE_MSG_NO_PROPERTY;
}

LONG Xe_PlatformGlobal::SetProperty(const Xe_WString& name, const Xe_VariantList*,
                                    const Xe_Variant& value) {
    if (name.IsEmpty()) return -1;
    const Xe_WString text = value.ToString();
    switch (PropOf(name)) {
    case Prop::CodePage: {
        // An integer variant is the code page itself; anything else, even digits held as text, is
        // looked up by xe_findcodepageW.
        const UINT cp = value.vt == XE_VAR_INTEGER ? (UINT)value.ToInteger()
                                                   : xe_findcodepageW(W(text));
        m_nCodePage = cp;
        // These two are the UTF-8 and UTF-16 code pages, which point to no single language, so the
        // number is stored and both locale and language stay as they are.
        if (cp == 65001 || cp == 1200) return 0;
        XeSetLocaleCP(cp);
        // The language follows the code page only while none was given explicitly; otherwise a
        // change of code page would overwrite that choice.
        if (!m_bLanguageGiven) {
            m_nLanguage = XeCPtoLCID(cp);
            XeSetLCID(m_nLanguage);
        }
        return 0;
    }
    case Prop::Language:
        m_nLanguage = LcidOf(text);
        XeSetLCID(m_nLanguage);
        return 0;
    case Prop::Font: {
        int changed = 0;
        m_formFont.SetStr(text, changed);
        // SetStr tells through changed whether the font differs. Setting the same font again
        // rebuilds nothing and does not notify the host.
        if (changed) {
            m_bOwnFont = 1;
            ChangeFont();
            if (m_pEventHandler) m_pEventHandler->OnChangedGlobalInfo(u"Font", text);
        }
        return 0;
    }
    case Prop::Style:
        if (!text.IsEmpty()) {
            const Xe_StyleTemplate* style = m_styleTemplates.Find(text);
            // An unknown style leaves both the current style and its stored name alone. The script
            // still gets 0; the report appears only in system log mode.
            if (!style) {
                if (IsSystemLogMode()) {
                    Xe_Result r;
                    r.AddMsg(XE_MSG_STYLE_GET, "Xe_PlatformGlobal", __LINE__, W(text),
                             (const WCHAR*)nullptr);
                    OnSystemError(r);
                }
                return 0;
            }
            // The new style goes in before the two font calls: they take no arguments and can see
            // it only through the object's state.
            m_currentStyle.Set(style);
            m_strStyleName = text;
            ChangeFont();
            ChangeFixedFont();
            return 0;
        }
        // An empty name clears only the stored name; the style applied last remains in force and
        // the fonts are not rebuilt.
        m_strStyleName = text;
        return 0;
    case Prop::Status:
        // Stored before the host is told, so a handler that reads the property back sees the new
        // text.
        m_strStatusText = text;
        if (m_pEventHandler) m_pEventHandler->OnChangedGlobalInfo(u"Status", text);
        return 0;
    case Prop::AppStatus:
        // The words and numbers mirror those in GetProperty: "Min" is 0, "Max" 1, "normal" 2.
        // Without a handler the write is refused with the code at the end.
        if (m_pEventHandler) {
            // Another word hands the host nothing.
            int state = -1;
            if (SameCollated(text, u"Min"))
                state = 0;
            else if (SameCollated(text, u"Max"))
                state = 1;
            else if (SameCollated(text, u"normal"))
                state = 2;
            if (state >= 0) m_pEventHandler->OnSetPosition(u"AppStatus", state);
            return 0;
        }
        break;
    case Prop::IgnoreInput:
        // Any other text, such as "2" or "yes", clears the bit; the other flags are kept either
        // way.
        if (SameCollated(text, u"TRUE") || SameCollated(text, u"1"))
            m_nFlags |= 1;
        else
            m_nFlags &= ~1;
        return 0;
    default: break;
    }
    // Id, StartXML, SessionURL and InitURL end here as well, so scripts can read but not write
    // them. Unlike GetProperty, this path returns the code without calling OnSystemError.
    return XE_MSG_NO_PROPERTY;
}

LONG Xe_PlatformGlobal::CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                                   Xe_Variant& result) {
    // The same two names appear in GetMethodType, which binds them for the script engine; a method
    // added here needs its entry there too.
    if (SameCollated(name, u"MoveWindow")) return ScriptMoveWindow(args, result);
    if (SameCollated(name, u"ResetLanguage")) return ScriptResetLanguage(args, result);
    return Xe_Form::CallMethod(name, args, result);
}

LONG Xe_PlatformGlobal::ScriptMoveWindow(const Xe_VariantList* args, Xe_Variant&) {
    // Arguments left off keep the present place and size. With a rectangle of left 10, top 20,
    // right 110, bottom 70 the defaults are 10, 20, 100, 50; a script passing only 30 gets 30, 20,
    // 100, 50.
    const int defaults[4] = {m_rect.left, m_rect.top, m_rect.right - m_rect.left,
                             m_rect.bottom - m_rect.top};
    int values[4];
    for (int i = 0; i < 4; ++i) {
        const Xe_Variant* a = Arg(args, i);
        values[i] = a ? (int)a->ToInteger() : defaults[i];
    }
    MoveWindow(values[0], values[1], values[2], values[3]);
    return 0;
}

LONG Xe_PlatformGlobal::ScriptResetLanguage(const Xe_VariantList* args, Xe_Variant&) {
    const Xe_Variant* a = Arg(args, 0);
    // Without an argument nothing is reset, and the call still counts as a success.
    if (!a) return 0;
    const Xe_WString text = a->ToString();
    m_nLanguage = LcidOf(text);
    XeSetLCID(m_nLanguage);
    // The locale is set from the text as the script gave it, not from the LCID worked out above.
    XeSetLocale(W(text));
    return 0;
}

int Xe_PlatformGlobal::GetMethodType(const Xe_WString& name, Xe_ExprObjInfo& info) {
    if (SameCollated(name, u"MoveWindow")) {
        // The cast turns a member of this class into the general method type. It holds because the
        // object registered with it is this one, which really has the method.
        info.SetObjMethod(this, name, static_cast<Xe_MethodFunc>(&Xe_PlatformGlobal::ScriptMoveWindow));
        return XE_EXPR_KIND_METHOD;
    }
    if (SameCollated(name, u"ResetLanguage")) {
        info.SetObjMethod(this, name,
                          static_cast<Xe_MethodFunc>(&Xe_PlatformGlobal::ScriptResetLanguage));
        return XE_EXPR_KIND_METHOD;
    }
    return Xe_Container::GetMethodType(name, info);
}

// ---- names

namespace {

// The variable lists after the script's own: global, shared, then the default group's.
Xe_Variable* FindListed(Xe_PlatformGlobal& g, const Xe_WString& name, Xe_VariableList** where) {
    // The order decides which variable a name means: a global one hides a shared one, and both
    // hide one of the default group. Lists that do not exist are skipped, and where reports the
    // list that held the hit so that a write can go back to it.
    Xe_VariableList* lists[3] = {g.GetGlobalVarList(), g.GetShareVarList(),
                                 g.GetAppVariable(g.m_strDefaultPrefix)};
    for (Xe_VariableList* list : lists) {
        if (!list) continue;
        if (Xe_Variable* v = list->GetSafeItem(W(name))) {
            if (where) *where = list;
            return v;
        }
    }
    return nullptr;
}

} // namespace

LONG Xe_PlatformGlobal::GetCtxVar(const Xe_WString& name, Xe_Variable** variable,
                                  Xe_Variant* value) {
    // The script's own variables come first and hide listed ones of the same name.
    Xe_Variable* found = m_script.GetVariable(W(name));
    if (!found) found = FindListed(*this, name, nullptr);
    if (found) {
        // A caller that passes variable gets the live object, and value is then not filled even if
        // it is given too. With both null the call just tests whether the name exists.
        if (variable)
            *variable = found;
        else if (value)
            *value = found->GetVar();
        return 0;
    }
    // The report is built only if somebody will receive it; ReportIsTaken walks the same path
    // beforehand. The return code is the same either way.
    if (IsSystemLogMode() && ReportIsTaken()) {
        Xe_Result r;
        r.AddMsg(XE_MSG_NO_SCRIPT_FUNCTION, "Xe_PlatformGlobal", __LINE__, W(name), (const WCHAR*)nullptr);
        OnSystemError(r);
    }
    return XE_MSG_NO_SCRIPT_FUNCTION;
}

// The road of a report: OnSystemError, ShowMessage (nothing while tearing down; an
// embedded global hands it to its parent), AddLog (the window of the first registered
// thread), the window's handler, that window's global's OnAddLog, the host handler.
bool Xe_PlatformGlobal::ReportIsTaken() {
    // A derived class may override any step of that road, so its outcome cannot be foretold here
    // and the report is sent.
    if (typeid(*this) != typeid(Xe_PlatformGlobal)) return true;
    if (m_bTearingDown) return false;
    if (m_bEmbedded && GetParentCtx()) return true;
    // The first window may be another thread's, released meanwhile.
    Xe_HandOverWindow window;
    // Works on a copy of the window's fields, made under the list's lock, because the window
    // itself may be deleted by its thread at any moment. No window means that the road ends there.
    if (!m_threadWindows.GetHandOverWindow(-1, this, window) || !window.hWnd) return false;
    // The report would continue in another global, whose handler is not looked at from here, so it
    // is assumed to be taken.
    if (window.pGlobal != this) return true;
    return m_pEventHandler != nullptr;
}

LONG Xe_PlatformGlobal::SetCtxVar(const Xe_WString& name, const Xe_Variant& value, int create) {
    return InternalSetCtxVar(name, value, create, nullptr);
}

LONG Xe_PlatformGlobal::InternalSetCtxVar(const Xe_WString& name, const Xe_Variant& value, int,
                                          Xe_Component* component) {
    if (Xe_Variable* own = m_script.GetVariable(W(name))) {
        // The old value is copied before the store, and the bound components are handled while the
        // variable still holds it: ChangeVariableBind receives both values, and SetVar comes last.
        const Xe_Variant old = own->GetVar();
        ChangeVariableBind(name, old, value, component);
        own->SetVar(value);
        return 0;
    }
    Xe_VariableList* list = nullptr;
    if (Xe_Variable* found = FindListed(*this, name, &list)) {
        const Xe_Variant old = found->GetVar();
        ChangeVariableBind(name, old, value, component);
        // Writes into the list that held the hit, so a variable of the same name in a list further
        // down stays unchanged.
        list->AddVariable(name, value);
        return 0;
    }
    // A name found nowhere is not created; 1000 tells the caller that nothing was stored.
    return 1000;
}

void Xe_PlatformGlobal::AddVariableListChain(Xe_VariableListChain& chain) {
    // The chain runs default group, global, shared, whereas FindListed looks at the group last.
    // The global list is added without a null test, the other two only if they exist.
    if (Xe_VariableList* group = GetAppVariable(m_strDefaultPrefix)) chain.Add(group);
    chain.Add(GetGlobalVarList());
    if (Xe_VariableList* shared = GetShareVarList()) chain.Add(shared);
}

Xe_Object* Xe_PlatformGlobal::GetComponent(const Xe_WString& name) {
    // Protocol adapters come before child components, and host forms come last. An adapter that
    // has no component yet does not end the search.
    const int adapter = m_protocolMng.FindComponent(name);
    if (adapter >= 0)
        if (Xe_ProtocolAdpWrap* wrap = m_protocolMng.GetSafeItem(adapter))
            if (wrap->GetComponent()) return wrap->GetComponent();
    if (Xe_Object* child = Xe_Container::GetComponent(name)) return child;
    return m_hostForms.FindContainer(name);
}

// The order of the blocks settles name clashes, so moving one changes what existing scripts mean.
// A global variable called "Status" hides the property of that name, and a form hides a default
// group variable, which is looked up only after the forms.
int Xe_PlatformGlobal::GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) {
    const int adapter = m_protocolMng.FindComponent(name);
    if (adapter >= 0)
        if (Xe_ProtocolAdpWrap* wrap = m_protocolMng.GetSafeItem(adapter))
            if (Xe_Component* component = wrap->GetComponent()) {
                // A container is announced as a composite, so the script engine can go on to
                // resolve names inside it; other components are announced as plain ones.
                if (component->GetComponentStyle() == XE_COMSTYLE_CONTAINER) {
                    info.SetComposit(component);
                    return XE_EXPR_KIND_COMPOSIT;
                }
                info.SetComponent(component);
                return XE_EXPR_KIND_COMPONENT;
            }
    for (Xe_VariableList* list : {GetGlobalVarList(), GetShareVarList()})
        if (Xe_Variable* v = list ? list->GetSafeItem(W(name)) : nullptr) {
            info.SetVarType(this, name, v);
            return XE_EXPR_KIND_VARIABLE;
        }
    if (Xe_Object* object = FindDataObject(name)) {
        info.SetComponent(object);
        return XE_EXPR_KIND_COMPONENT;
    }
    if (Xe_Object* object = m_webSvcObjects.GetItem(name)) {
        info.SetComponent(object);
        return XE_EXPR_KIND_COMPONENT;
    }
    if (Xe_DatasetComp* dataset = GetDatasetComp(name)) {
        info.SetDataset(dataset);
        return XE_EXPR_KIND_DATASET;
    }
    if (Xe_Container* form = m_hostForms.FindContainer(name)) {
        info.SetComposit(form);
        return XE_EXPR_KIND_COMPOSIT;
    }
    if (Xe_VariableList* group = GetAppVariable(m_strDefaultPrefix))
        if (Xe_Variable* v = group->GetSafeItem(W(name))) {
            info.SetVarType(this, name, v);
            return XE_EXPR_KIND_VARIABLE;
        }
    // Properties come last before the base class, and only the name is registered; the value is
    // fetched later through GetProperty.
    if (PropOf(name) != Prop::None) {
        info.SetObjProp(this, name, 0, nullptr, nullptr);
        return XE_EXPR_KIND_PROPERTY;
    }
    return Xe_Container::GetVarType(name, info);
}

// Checks a pointer against what this global holds at present. The loops compare addresses and do
// not look into the object, so they can also answer for an object that has already left the lists.
int Xe_PlatformGlobal::IsValidComponent(Xe_Object* object) const {
    if (!object) return 0;
    if (m_protocolMng.FindProtocol(object) >= 0) return 1;
    for (int i = 0, n = m_hostForms.Count(); i < n; ++i)
        if (static_cast<Xe_Object*>(m_hostForms.GetItem(i)) == object) return 1;
    for (int i = 0, n = m_dataObjects.Count(); i < n; ++i)
        if (static_cast<Xe_Object*>(m_dataObjects.GetItem(i)) == object) return 1;
    for (int i = 0, n = m_webSvcObjects.Count(); i < n; ++i)
        if (static_cast<Xe_Object*>(m_webSvcObjects.GetItem(i)) == object) return 1;
    for (int i = 0, n = m_datasets.Count(); i < n; ++i)
        if (static_cast<Xe_Object*>(m_datasets.GetItem(i)) == object) return 1;
    return 0;
}

LONG Xe_PlatformGlobal::AddVariableBind(const Xe_WString& name, Xe_Component* component,
                                        const Xe_WString& property, Xe_Variant* value) {
    Xe_Variable* found = m_script.GetVariable(W(name));
    for (Xe_VariableList* list :
         {GetGlobalVarList(), GetShareVarList(), GetAppVariable(m_strDefaultPrefix)})
        if (!found && list) found = list->GetSafeItem(W(name));
    // Only an existing variable can be bound; -1 means that the name was found nowhere and no
    // binding was made.
    return found ? BindVariable(name, component, property, *found, value) : -1;
}
