// The text area component: its member tables, the Text setter that keeps CR LF line
// breaks, the commit of edited text into the binding, the domain rule, its script
// methods and the attributes it saves.
#include "components/XeTextArea/Xe_TextArea.h"

#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComText.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XePlatformLib/Xe_StyleInfo.h"
#include "components/XeTextArea/Xe_TextAreaWin32.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

constexpr LONG kBadArgument = XE_MSG_BAD_ARGUMENT;
constexpr LONG kBusy = XE_MSG_VALUE_NOT_SET;
constexpr int kNoDataset = XE_MSG_DATASET_NOT_FOUND;
constexpr const char* kSource = "Xe_TextArea";

// G, S and M shorten the accessor names in the two tables that follow, WrittenProps and
// AreaMethods. They stay defined until both tables are written and are undefined right after
// AreaMethods, so a new table that needs them has to stand above that point.
#define G(name) XE_COM_GET(Xe_TextArea, name)
#define S(name) XE_COM_SET(Xe_TextArea, name)
#define M(name) XE_COM_METHOD(Xe_TextArea, name)
// A row of the text area's own: the name followed by " Property" describes it.
#define OWN(name, kind, choices, defaultText, group)                                               \
    XeComOwnProp(u"" #name, G(name), S(name), kind, choices, defaultText, u"" #name " Property",   \
                 group)

} // namespace

// Builds the property rows in order: the base rows picked by name, then Face3dColor, then the
// area's own. It is a member because its field rows name private fields such as m_bReadonly, and
// public and static because s_props below calls it without an object.
std::vector<Xe_ComWrittenProp> Xe_TextArea::WrittenProps() {
    std::vector<Xe_ComWrittenProp> rows;
    for (const Xe_ComWrittenProp& row :
         XeComBaseProps({u"ID", u"Color", u"Border", u"DisableBkColor", u"Visible", u"Enable",
                         u"BindDataset", u"Column", XeComRowsOf::Place, u"Redraw",
                         XeComRowsOf::Font, u"ToolTipText", u"Style", XeComRowsOf::Frame,
                         u"UserData", u"TabOrder", u"TabStop", XeComRowsOf::Drag, u"LayoutRtl"}))
        rows.push_back(row);
    XeComWritten(rows, u"Face3dColor").Describe(u"Face3dColor Property");
    rows.push_back(XeComOwnProp(u"DomainID", XE_COM_GET(Xe_Component, DomainID), S(DomainID), 23,
                                u"", u"", u"DomainID Property", 1));
    // BKColor is another name for the base's EditColor: it reads through the base getter, and
    // set_BKColor writes through the base setter. OnReqCache saves the colour under this name and
    // removes the EditColor entry.
    rows.push_back(XeComOwnProp(u"BKColor", XE_COM_GET(Xe_Component, EditColor), S(BKColor), 7, u"",
                                u"-1", u"BKColor Property", 2));
    rows.push_back(XeComOwnProp(u"Text", XE_COM_GET(Xe_Component, Text), S(Text), 22, u"", u"",
                                u"Text Property", 1)
                       .DispId(1));
    // Value and Text read the same string and differ in their setters. set_Text treats an equal
    // text as a special case, while set_Value hands it to the base setter regardless.
    rows.push_back(XeComOwnProp(u"Value", XE_COM_GET(Xe_Component, Text), S(Value), 5, u"", u"",
                                u"Value Property", 1));
    // Two kinds of row: OWN goes through hand-written accessors, while XE_COM_FIELD ties the name
    // to a member. Where a field row names an Apply function, the window or input method has to
    // follow the new value. MaxLength and CheckLength have none, because the window reads them
    // from the component when it next measures the text.
    const std::vector<Xe_ComWrittenProp> own = {
        OWN(Align, 15, u"Left,Center,Right", u"Left", 1),
        XE_COM_FIELD(Xe_TextArea, Readonly, m_bReadonly, Bool, 2, u"", u"FALSE", 1,
                     &Xe_TextArea::ApplyReadOnly, XE_COM_ON_CHANGE | XE_COM_WITH_REDRAW),
        OWN(VScroll, 2, u"", u"FALSE", 1),
        OWN(HScroll, 2, u"", u"FALSE", 1),
        XE_COM_FIELD(Xe_TextArea, InputPanel, m_bInputPanel, Bool, 2, u"", u"TRUE", 1),
        XE_COM_FIELD(Xe_TextArea, ImeMode, m_strImeMode, Word, 24, u"", u"", 5,
                     &Xe_TextArea::ApplyImeMode, XE_COM_ON_CHANGE | XE_COM_RUN_TIME),
        XE_COM_FIELD(Xe_TextArea, UseIME, m_bUseIME, Bool, 2, u"", u"TRUE", 5,
                     &Xe_TextArea::ApplyUseIme, XE_COM_ON_CHANGE | XE_COM_RUN_TIME),
        XE_COM_FIELD(Xe_TextArea, MaxLength, m_nMaxLength, Number, 0, u"", u"0", 1),
        XE_COM_FIELD(Xe_TextArea, CheckLength, m_strCheckLength, Text, 15, u"Byte,Char", u"Char",
                     1),
        XE_COM_FIELD(Xe_TextArea, Cursor, m_strCursor, Word, 15, kXeComCursorChoices, u"ARROW", 1,
                     &Xe_TextArea::ApplyCursor, XE_COM_ON_CHANGE),
        XE_COM_FIELD(Xe_TextArea, UsePopupMenu, m_bUsePopupMenu, NotFalse, 2, u"", u"TRUE", 1),
    };
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

namespace {

// The six base rows and ten own rows here make the 16 that is passed to s_methods below, so adding
// or removing a method means changing that number too.
std::vector<Xe_ComWrittenMethod> AreaMethods() {
    return {
        XeComBaseMethod(u"IsComposite"),
        XeComBaseMethod(u"MoveWindow"),
        XeComBaseMethod(u"SetFocus"),
        XeComBaseMethod(u"SetFont"),
        XeComBaseMethod(u"GetForm"),
        XeComBaseMethod(u"GetType"),
        XeComOwnMethod(u"GetLength", M(GetLength), 0, 1, u"GetLength()"),
        XeComOwnMethod(u"SetSel", M(SetSel), 0, 0, u"SetSel([nBegin[,nEnd]])"),
        XeComOwnMethod(u"DoScroll", M(DoScroll), 1, 0, u"DoScroll(strSrcollAction)"),
        XeComOwnMethod(u"InsertText", M(InsertText), 1, 0, u"InsertText([nPos, ]strText)"),
        XeComOwnMethod(u"DeleteText", M(DeleteText), 0, 0, u"DeleteText([nStartPos[,nCnt]])"),
        XeComOwnMethod(u"GetCaretPos", M(GetCaretPos), 0, 1, u"GetCaretPos()"),
        XeComOwnMethod(u"GetCursorPos", M(GetCursorPos), 0, 1, u"GetCursorPos()"),
        XeComOwnMethod(u"IsAboveSel", M(IsAboveSel), 0, 1, u"IsAboveSel()"),
        XeComOwnMethod(u"GetSelText", M(GetSelText), 0, 1, u"GetSelText()"),
        XeComOwnMethod(u"GetSel", M(GetSel), 0, 1, u"GetSel()"),
    };
}

#undef OWN
#undef G
#undef S
#undef M

std::vector<_EXPR_OBJEVENT_INFO> AreaEvents() {
    return XeComEvents({XeComEv::OnChar, XeComEv::OnCharChanged, XeComEv::CanChange,
                        XeComEv::OnChanged, XeComEv::OnKeyDown, XeComEv::Focus, XeComEv::RButton,
                        XeComEv::Hover, XeComEv::Drag, XeComEv::OnClick});
}

// These tables are built during static initialisation, so WrittenProps, AreaMethods and AreaEvents
// run then as well. The language fixes no order between the static objects of different source
// files, so the three functions should not come to depend on one defined elsewhere.
Xe_ComPropTable s_props("Xe_TextArea properties", 49, Xe_ComDefaults::Library,
                        Xe_TextArea::WrittenProps());
Xe_ComMethodTable s_methods("Xe_TextArea methods", 16, AreaMethods());
Xe_ComEventTable s_events("Xe_TextArea events", 17, AreaEvents());

bool Differs(const Xe_WString& a, const Xe_WString& b) {
    return xe_strcmpW(a, b) != 0;
}

} // namespace

XE_COM_PROPERTY_METHOD_BODIES(Xe_TextArea, s_props, s_methods)
XE_COM_EVENT_BODIES(Xe_TextArea, s_events)

Xe_TextArea::Xe_TextArea() : m_strAlign(u"Left"), m_strCheckLength(u"Char") {}

// Orphan clears the window's back pointer before the component's memory goes, so a message that
// still reaches the window finds a null owner. The weak pointers handed out by Life() expire when
// the member m_life is destroyed, which happens after this body, so they do not yet report the end
// while Orphan runs.
Xe_TextArea::~Xe_TextArea() {
    *m_life = 0;
    if (m_pWindow) m_pWindow->Orphan();
    m_pWindow = nullptr;
}

// The common guard of the setters and script methods. Without a window the setters just store
// their value, and StyleWord, AfterCreate and CreateArea pick it up when the window is made.
int Xe_TextArea::HasWindow() const {
    return !IsInit() && m_pWindow && m_pWindow->m_hWnd;
}

int Xe_TextArea::CountsBytes() const {
    return XeComIs(m_strCheckLength, u"Byte") ? 1 : 0;
}

// Worked example: a, LF, b, CR, LF, c, CR, d are 8 units and become 9, since the lone LF gains a
// CR, the pair stays and the lone CR is copied. Running the result through again changes nothing,
// so text may safely be normalised twice.
Xe_WString Xe_TextArea::NormaliseBreaks(const Xe_WString& text) {
    const int n = text.GetLength();
    std::u16string out;
    // A guess that spares regrowing: 160 units reserve 170. Text with more lone line feeds than
    // that still works, as the string grows by itself.
    out.reserve((size_t)n + (size_t)n / 16);
    const WCHAR* s = text;
    for (int i = 0; i < n; ++i) {
        if (s[i] == u'\n' || (s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n')) {
            out += u"\r\n";
            // Steps over the LF of the pair just written. Otherwise the next turn would take it
            // for a lone LF and double the break.
            if (s[i] == u'\r') ++i;
        } else {
            out += s[i];
        }
    }
    return Xe_WString(out.c_str(), (int)out.size());
}

LONG Xe_TextArea::FireRaised(int eventId, const Xe_VariantList* args, Xe_Variant* result) {
    return Raised([&] { return FireEvent(eventId, args, result); });
}

// ---- the base's operations

CWnd* Xe_TextArea::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int controlId) {
    SetBindEditable(1);
    // The window object is made once and then reused: OnDestroyComponent destroys the window
    // handle but leaves m_pWindow set.
    if (!m_pWindow) m_pWindow = new Xe_TextAreaWin32(this);
    if (!m_pWindow->CreateArea(GetRect(), GetParentWnd(), (UINT)controlId)) return nullptr;
    const std::weak_ptr<int> alive = m_life;
    CreateComponent(m_pWindow);
    // CreateComponent may lead to this object being deleted. The weak pointer is a local copy, so
    // it can be asked without touching a member, and nothing of the component is used once it has
    // expired.
    if (alive.expired()) return nullptr;
    ApplyDomain();
    SetBorder(GetBorder());
    return m_pWindow;
}

LONG Xe_TextArea::OnDestroyComponent() {
    if (m_pWindow && m_pWindow->m_hWnd) m_pWindow->DestroyArea();
    return 0;
}

// These values have to agree with the tests in OnReqCache, which leaves out an attribute that
// equals its default. If Align defaulted to Center here, a saved Left would be omitted and come
// back as Center. The cursor is emptied rather than set to a name, and an empty name is what
// CreateArea and Recreate skip.
LONG Xe_TextArea::OnDefaultProperty() {
    m_strAlign = u"Left";
    m_bInputPanel = 1;
    m_bReadonly = m_bHScroll = m_bVScroll = 0;
    m_strStartText.Empty();
    m_strImeMode.Empty();
    m_nMaxLength = 0;
    SetBorderInfo(Xe_WString(u"SUNKEN"));
    m_strCheckLength = u"Char";
    m_strCursor.Empty();
    m_bUsePopupMenu = 1;
    m_bCommitting = 0;
    m_bUseIME = 1;
    m_strPending.Empty();
    return 0;
}

DWORD Xe_TextArea::GetDesignBkColor() {
    return GetRealEditColor();
}

// Saves the differences from OnDefaultProperty. With VScroll on and MaxLength 20 as the sole
// changes to these fields, it adds VScroll and MaxLength and none of the other names tested here,
// apart from BKColor when an edit colour has been set.
LONG Xe_TextArea::OnReqCache(Xe_NamedStrList& attributes) {
    auto put = [&](const WCHAR* name, const Xe_WString& value) {
        attributes.AddStr(name, value, 1);
    };
    const Xe_WString on(u"TRUE"), off(u"FALSE");
    if (!XeComIs(m_strAlign, u"Left")) put(u"Align", m_strAlign);
    if (m_bReadonly) put(u"Readonly", on);
    if (m_bHScroll) put(u"HScroll", on);
    if (m_bVScroll) put(u"VScroll", on);
    if (m_bInputPanel != 1) put(u"InputPanel", off);
    if (m_nMaxLength > 0) attributes.AddStr(u"MaxLength", m_nMaxLength, 1);
    if (!XeComIs(m_strBorder, u"SUNKEN")) put(u"Border", m_strBorder);
    if (!m_strImeMode.IsEmpty()) put(u"ImeMode", m_strImeMode);
    if (IsSettedColor(XE_STYLECOLOR_EDIT)) {
        // The same colour has two names. The EditColor entry is taken out so that the colour is
        // saved once, as BKColor.
        attributes.DelStr(u"EditColor");
        put(u"BKColor", GetRGBColorValue(GetEditColor()));
    }
    if (!XeComIs(m_strCheckLength, u"Char")) put(u"CheckLength", m_strCheckLength);
    if (!m_strCursor.IsEmpty()) put(u"Cursor", m_strCursor);
    if (!m_bUsePopupMenu) put(u"UsePopupMenu", off);
    if (m_bUseIME != 1) put(u"UseIME", off);
    return 0;
}

LONG Xe_TextArea::OnApplyData(const Xe_VariantList*, Xe_Variant&) {
    if (!HasWindow()) return 0;
    const std::weak_ptr<int> alive = m_life;
    // An edit still in the window is committed before the start text is taken below. CommitText
    // runs script, so the component and its window are checked again before the modified mark is
    // cleared. With the mark cleared, a later loss of focus does not commit the same edit twice.
    if (m_pContainer && m_pWindow->GetModified()) {
        CommitText(m_pWindow->WindowText());
        if (alive.expired() || !m_pWindow) return 0;
        m_pWindow->SetModified(0);
    }
    m_strStartText = m_strText;
    m_pWindow->SetEditable(1);
    return 0;
}

LONG Xe_TextArea::InitTextAreaComponent() {
    if (HasWindow()) m_pWindow->SetReadOnlyState(m_bReadonly);
    return InitComponent();
}

// ---- the commit

LONG Xe_TextArea::GetBoundText(Xe_WString& text, Xe_Result* result) {
    return XeComBoundText(m_pContainer, m_strDatasetID, m_strColumn, kNoDataset, kSource, text,
                          result);
}

void Xe_TextArea::ReportAndFire(Xe_Result& result) {
    if (m_pContainer && m_pContainer->IsSystemLogMode()) m_pContainer->OnSystemError(result);
    Raised([&] {
        FireOnError(result);
        // Raised keeps the call's answer in a variable, so the lambda has to return something
        // although FireOnError gives nothing of use here.
        return 0;
    });
}

LONG Xe_TextArea::CommitText(const Xe_WString& text) {
    // A CanChange handler can cause another commit, for instance by moving the focus away from the
    // window. That inner call ends here. The mark covers the CanChange event alone and is down
    // again before the value is written.
    if (m_bCommitting) return 0;
    const std::weak_ptr<int> alive = m_life;
    // The new text is stored before any event, so a handler that reads Text sees the value being
    // judged.
    m_strText = text;
    // For a bound area the start text is read afresh from the binding, as the bound value may have
    // changed since the focus arrived. It is then both the old value shown to CanChange and the
    // value a refusal restores. If the dataset is missing, the commit ends with the code before
    // CanChange is fired.
    if (!IsDesignTime() && IsBound()) {
        Xe_Result lookup;
        Xe_WString bound;
        const LONG code = GetBoundText(bound, &lookup);
        if (code != 0) {
            ReportAndFire(lookup);
            return code;
        }
        m_strStartText = bound;
    }
    Xe_VariantList args;
    args.Add(Xe_Variant(m_strStartText));
    args.Add(Xe_Variant(text));
    Xe_Variant answer;
    m_bCommitting = 1;
    const LONG fired = FireRaised(XE_EVENT_CANCHANGE, &args, &answer);
    if (alive.expired()) return 0;
    m_bCommitting = 0;
    const Xe_WString said = answer.vt == XE_VAR_NULL ? Xe_WString() : answer.ToString();
    // A handler that returns nothing accepts, because a null answer becomes an empty string.
    // FALSE, 0 or a failed event call refuses.
    const bool refused = fired < 0 || XeComIs(said, u"FALSE") || XeComSame(said, Xe_WString(u"0"));
    if (refused) {
        if (Differs(m_strStartText, text)) set_Text(nullptr, Xe_Variant(m_strStartText));
        return 0;
    }
    // The field is read again instead of using the parameter, since the CanChange handler may have
    // assigned another Text. A pending value, stored at loss of focus with an unfinished
    // composition in it, takes precedence and is used once.
    Xe_WString value = m_strText;
    if (!m_strPending.IsEmpty()) {
        value = m_strPending;
        m_strPending.Empty();
    }
    const LONG wrote =
        Raised([&] { return FireOnChanged(Xe_WString(u"Text"), Xe_Variant(value)); });
    if (alive.expired()) return 0;
    // Any code other than 0 puts the start text back. The sign then decides the rest: zero or a
    // positive code still fires OnChanged, a negative one does not and makes sure the field holds
    // the start text.
    if (wrote != 0) {
        set_Text(nullptr, Xe_Variant(m_strStartText));
        if (alive.expired()) return 0;
    }
    if (wrote >= 0) {
        // Drops the old value, so OnChanged receives one argument, the text this commit was called
        // with.
        args.Delete(0, 1);
        FireRaised(XE_EVENT_ONCHANGED, &args, nullptr);
    } else if (Differs(m_strStartText, text)) {
        m_strText = m_strStartText;
    }
    return 0;
}

// ---- the domain

void Xe_TextArea::ApplyDomain() {
    if (IsDesignTime() || m_strDomainID.IsEmpty() || !m_pContainer) return;
    const Xe_DomainElement* domain = m_pContainer->GetDomainElement(m_strDomainID);
    if (!domain) return;
    // The element's values are copied first: a setter may reach the form again.
    const int limit = domain->GetLimit(), visible = domain->GetVisible(),
              enable = domain->GetEnable();
    // In a domain -1 means that the rule says nothing about the setting. With limit 20, visible -1
    // and enable 0, the maximum length becomes 20, the visibility stays and the area is disabled.
    if (limit != -1) m_nMaxLength = limit;
    if (visible != -1) Xe_Component::set_Visible(nullptr, Xe_Variant((LONG)visible));
    if (enable != -1) Xe_Component::set_Enable(nullptr, Xe_Variant((LONG)enable));
}

XE_COM_DOMAIN_SETTER(Xe_TextArea)

// ---- the rows' apply steps

void Xe_TextArea::ApplyReadOnly() {
    if (!HasWindow()) return;
    m_pWindow->SetReadOnlyState(m_bReadonly);
    // UsesIme depends on the read-only state, so the input method is switched again whenever that
    // state changes: off for a read-only area, back to UseIME for an editable one.
    if (!IsDesignTime()) m_ime.SetUseIme(UsesIme());
}

void Xe_TextArea::ApplyImeMode() {
    if (HasWindow()) m_ime.SetImeMode(m_strImeMode);
}

void Xe_TextArea::ApplyUseIme() {
    if (HasWindow()) m_ime.SetUseIme(UsesIme());
}

void Xe_TextArea::ApplyCursor() {
    if (HasWindow()) m_pWindow->SetCursorName(m_strCursor);
}

// ---- properties

LONG Xe_TextArea::set_BKColor(const Xe_VariantList* args, const Xe_Variant& value) {
    return Xe_Component::set_EditColor(args, Xe_Variant(value.ToString()));
}

// Both sides are compared after normalising, so assigning a, LF, b over a, CR, LF, b counts as the
// same text. A different text goes straight to the base setter.
LONG Xe_TextArea::set_Text(const Xe_VariantList* args, const Xe_Variant& value) {
    const Xe_WString text = NormaliseBreaks(value.ToString());
    if (Differs(text, m_strText)) return Xe_Component::set_Text(args, Xe_Variant(text));
    // The same text again still asks a bound row whether it may be edited, so that a
    // row that refuses shows its own value and the refusal colours.
    if (IsDesignTime() || !IsBound() || !GetUseDefaultBind() || !m_bBindEditable) return 0;
    const int refusedBefore = GetNotRequestEdit();
    const std::weak_ptr<int> alive = m_life;
    // A non-zero answer means the row refuses the edit, the same reading as in the window's focus
    // and character handling. The base setter is then called with the unchanged text.
    if (FireOnRequestEdit(Xe_WString(GetDefaultProp())) != 0) {
        if (alive.expired()) return 0;
        return Xe_Component::set_Text(args, Xe_Variant(text));
    }
    // The window picks its colours by GetNotRequestEdit. When the request has changed that flag,
    // the enable state is applied once more with its present value so that the colours follow.
    if (!alive.expired() && refusedBefore != GetNotRequestEdit()) OnSetEnable(GetEnable());
    return 0;
}

LONG Xe_TextArea::set_Value(const Xe_VariantList* args, const Xe_Variant& value) {
    return Xe_Component::set_Text(args, Xe_Variant(NormaliseBreaks(value.ToString())));
}

LONG Xe_TextArea::get_Align(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strAlign);
}

// The word is stored unchecked. StyleWord and SetAlignment know Right and Center, and another word
// leaves the text at the left. The old word is kept because SetAlignment uses it to decide which
// style bit to clear.
LONG Xe_TextArea::set_Align(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    if (XeComSame(text, m_strAlign)) return 0;
    const Xe_WString old = m_strAlign;
    m_strAlign = text;
    if (HasWindow()) {
        m_pWindow->SetAlignment(old, text);
        if (GetRedraw()) Redraw(0);
    }
    return 0;
}

#define XE_AREA_GETTER(name, field)                                                                \
    LONG Xe_TextArea::get_##name(const Xe_VariantList*, Xe_Variant& result) {                      \
        return XeComAnswer(result, field);                                                         \
    }
XE_AREA_GETTER(VScroll, m_bVScroll)
XE_AREA_GETTER(HScroll, m_bHScroll)
#undef XE_AREA_GETTER

LONG Xe_TextArea::SetScrollBar(int& field, const Xe_Variant& value, const WCHAR* name) {
    if (m_nEventDepth > 0) return Report(kBusy, m_strID, Xe_WString(name));
    const int on = XeComIsTrue(value);
    if (on == field) return 0;
    field = on;
    // The scroll bars are part of the style that StyleWord gives the window at creation, so a
    // switch needs a new window. The test above spares that work when the value is unchanged.
    if (HasWindow()) m_pWindow->Recreate();
    return 0;
}

LONG Xe_TextArea::set_VScroll(const Xe_VariantList*, const Xe_Variant& value) {
    return SetScrollBar(m_bVScroll, value, u"VScroll");
}

LONG Xe_TextArea::set_HScroll(const Xe_VariantList*, const Xe_Variant& value) {
    return SetScrollBar(m_bHScroll, value, u"HScroll");
}

// ---- methods

LONG Xe_TextArea::CheckNoArguments(const Xe_VariantList* args, const WCHAR* method) {
    if (args && args->Count() > 0) return Report(kBadArgument, m_strID, Xe_WString(method));
    return 0;
}

// Counts the UTF-16 units of the stored value, even when CheckLength is Byte, and works without a
// window. The text ab, a line break, c gives 5, as the break is CR and LF.
LONG Xe_TextArea::method_GetLength(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strText.GetLength());
}

// Without arguments the whole text is selected, with 3 alone the text from 3 to its end. A
// negative end also means the end of the text.
LONG Xe_TextArea::method_SetSel(const Xe_VariantList* args, Xe_Variant&) {
    if (!HasWindow()) return 0;
    const Xe_Variant* first = args ? args->GetItem(0) : nullptr;
    const Xe_Variant* second = args ? args->GetItem(1) : nullptr;
    const int begin = first ? first->ToInteger() : 0;
    int end = second ? second->ToInteger() : -1;
    if (end < 0) end = m_strText.GetLength();
    m_pWindow->Select(begin, end);
    return 0;
}

LONG Xe_TextArea::method_DoScroll(const Xe_VariantList* args, Xe_Variant&) {
    if (!HasWindow()) return 0;
    const Xe_Variant* action = args ? args->GetItem(0) : nullptr;
    if (!action) return 0;
    const Xe_WString word = action->ToString();
    if (XeComIs(word, u"SCROLLBARDOWN")) {
        m_pWindow->ScrollTo(1);
    } else if (XeComIs(word, u"SCROLLBARUP")) {
        m_pWindow->ScrollTo(2);
    } else {
        // An unknown word is reported through the log and OnError and also returned as a code. A
        // missing argument, by contrast, returned 0 above without doing anything.
        Xe_Result result;
        result.AddMsg(kBadArgument, kSource, __LINE__, (const WCHAR*)m_strID, u"DoScroll", nullptr);
        ReportAndFire(result);
        return kBadArgument;
    }
    return 0;
}

LONG Xe_TextArea::method_InsertText(const Xe_VariantList* args, Xe_Variant&) {
    if (!HasWindow()) return 0;
    int position = -1;
    Xe_WString text;
    if (args) {
        const int n = args->Count();
        if (n < 1 || n > 2) return kBadArgument;
        // The optional position comes first, so the text is the last argument in both forms. With
        // one argument the position stays -1, which the window takes as the end of the text.
        if (n == 2) position = args->GetItem(0)->ToInteger();
        text = args->GetItem(n - 1)->ToString();
    }
    m_pWindow->InsertText(position, text);
    return 0;
}

LONG Xe_TextArea::method_DeleteText(const Xe_VariantList* args, Xe_Variant&) {
    if (!HasWindow()) return 0;
    const Xe_Variant* first = args ? args->GetItem(0) : nullptr;
    const Xe_Variant* second = args ? args->GetItem(1) : nullptr;
    // Without arguments this is start 0 and count -1, which removes the whole text.
    m_pWindow->DeleteText(first ? first->ToInteger() : 0, second ? second->ToInteger() : -1);
    return 0;
}

LONG Xe_TextArea::method_GetCaretPos(const Xe_VariantList*, Xe_Variant& result) {
    if (!HasWindow()) return 0;
    result = Xe_Variant(m_pWindow->CaretPosition());
    return 0;
}

LONG Xe_TextArea::method_GetCursorPos(const Xe_VariantList* args, Xe_Variant& result) {
    return method_GetCaretPos(args, result);
}

LONG Xe_TextArea::method_IsAboveSel(const Xe_VariantList* args, Xe_Variant& result) {
    // The arguments are checked before the window, so a wrong call is reported even while the area
    // has no window. GetSelText and GetSel keep the same order.
    if (LONG bad = CheckNoArguments(args, u"IsAboveSel")) return bad;
    if (!HasWindow()) return 0;
    return XeComAnswer(result, m_pWindow->IsAboveSelection());
}

LONG Xe_TextArea::method_GetSelText(const Xe_VariantList* args, Xe_Variant& result) {
    if (LONG bad = CheckNoArguments(args, u"GetSelText")) return bad;
    if (!HasWindow()) return 0;
    return XeComAnswer(result, m_pWindow->SelectedText());
}

LONG Xe_TextArea::method_GetSel(const Xe_VariantList* args, Xe_Variant& result) {
    if (LONG bad = CheckNoArguments(args, u"GetSel")) return bad;
    if (!HasWindow()) return 0;
    result = Xe_Variant(m_pWindow->Selection());
    return 0;
}
