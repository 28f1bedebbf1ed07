// The spin component: its member tables, its properties and methods, the value model
// (format, separators, the text a key makes) and the commit of the value into its
// binding, the domain rule and the attributes it saves.
#include "components/XeSpin/Xe_Spin.h"

#include <utility>

#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComText.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "components/XeSpin/Xe_SpinEditWin32.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XePlatformLib/Xe_StyleInfo.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// These codes go back to the caller as the result of the member that fails. ReloadCommitted also
// records its code as a message, with kSource as the origin.
constexpr LONG kBadArgument = XE_MSG_BAD_ARGUMENT;
constexpr LONG kBusy = XE_MSG_VALUE_NOT_SET;
constexpr int kNoColumn = XE_MSG_NO_COLUMN;
constexpr int kNoVariable = XE_MSG_NO_VARIABLE;
constexpr int kNoDataset = XE_MSG_DATASET_NOT_FOUND;
constexpr const char* kSource = "Xe_Spin";

// OWN turns one identifier into a whole row: OWN(Min, ...) gives the name "Min", the accessors
// get_Min and set_Min and the description "Min Property". A property whose description or
// accessors follow another pattern is spelled out with XeComOwnProp instead.
#define G(name) XE_COM_GET(Xe_Spin, name)
#define S(name) XE_COM_SET(Xe_Spin, name)
#define M(name) XE_COM_METHOD(Xe_Spin, name)
#define OWN(name, kind, choices, defaultText, group)                                               \
    XeComOwnProp(u"" #name, G(name), S(name), kind, choices, defaultText, u"" #name " Property",   \
                 group)

} // namespace

// Builds the rows behind s_props: first the properties taken over from the base, each with
// dispatch id -1, then the spin's own.
std::vector<Xe_ComWrittenProp> Xe_Spin::WrittenProps() {
    std::vector<Xe_ComWrittenProp> rows;
    for (const WCHAR* name :
         {u"ID",          u"Color",       u"BindDataset",    u"Column",          u"Left",
          u"Top",         u"Right",       u"Bottom",         u"Width",           u"Height",
          u"Font",        u"FontName",    u"FontSize",       u"DisplayFontName", u"DisplayFontSize",
          u"Style",       u"BorderColor", u"DkShadowColor",  u"Hilight3dColor",  u"Face3dColor",
          u"ShadowColor", u"UserData",    u"TabOrder",       u"TabStop",         u"DragMode",
          u"DropMode",    u"DragImageID", u"DisableBkColor", u"DisableColor",    u"LayoutRtl"})
        rows.push_back(XeComBaseProp(name).DispId(-1));
    XeComWritten(rows, u"DisableColor").Describe(u"DisalbeColor Property");
    XeComWritten(rows, u"Face3dColor").Describe(u"Face3DColor Property");
    // A getter comes from Xe_Component where the base holds the state. The setter beside it is
    // mostly the spin's, because the windows have to follow the change. Value carries dispatch id
    // 1.
    const std::vector<Xe_ComWrittenProp> own = {
        XeComOwnProp(u"Border", XE_COM_GET(Xe_Component, Border), S(Border), 15,
                     u"None,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default", u"SUNKEN",
                     u"Border Property", 2),
        // The spin's background is the component's edit colour.
        XeComOwnProp(u"BKColor", XE_COM_GET(Xe_Component, EditColor),
                     XE_COM_SET(Xe_Component, EditColor), 7, u"", u"-1", u"BKColor Property", 2),
        XeComOwnProp(u"Visible", XE_COM_GET(Xe_Component, Visible), S(Visible), 2, u"", u"TRUE",
                     u"Visible Property", 1),
        XeComOwnProp(u"Enable", XE_COM_GET(Xe_Component, Enable), S(Enable), 2, u"", u"TRUE",
                     u"Enable Property", 1),
        OWN(Text, 1, u"", u"", 1),
        OWN(Value, 1, u"", u"", 1).DispId(1),
        XeComOwnProp(u"Redraw", XE_COM_GET(Xe_Component, Redraw), S(Redraw), 25, u"", u"TRUE",
                     u"Redraw Property", 1),
        OWN(Align, 15, u"Left,Right", u"RIGHT", 1),
        XeComOwnProp(u"Readonly", G(Readonly), S(Readonly), 2, u"", u"FALSE", u"ReadOnly Property",
                     1),
        OWN(Min, 0, u"", u"1", 1),
        OWN(Max, 0, u"", u"10000", 1),
        OWN(EditAlign, 15, u"Left,Center,Right", u"Center", 1),
        OWN(EditVAlign, 15, u"Top,Middle,Bottom", u"Middle", 1),
        OWN(Increment, 0, u"", u"1", 1),
        XE_COM_FIELD(Xe_Spin, InputPanel, m_bInputPanel, Number, 2, u"", u"TRUE", 5),
        XE_COM_FIELD(Xe_Spin, DisplayComma, m_bDisplayComma, Bool, 2, u"", u"FALSE", 1,
                     &Xe_Spin::ApplyDisplayComma, XE_COM_AFTER_INIT),
        XE_COM_MARGINS(Xe_Spin, &Xe_Spin::ApplyMargins),
        XE_COM_FIELD(Xe_Spin, Cursor, m_strCursor, Word, 15, kXeComCursorChoices, u"ARROW", 1,
                     &Xe_Spin::ApplyCursor, XE_COM_ON_CHANGE | XE_COM_AFTER_INIT),
        XeComOwnProp(u"ToolTipText", XE_COM_GET(Xe_Component, ToolTipText), S(ToolTipText), 1, u"",
                     u"", u"ToolTipText Property", 5),
        XeComOwnProp(u"DomainID", XE_COM_GET(Xe_Component, DomainID), S(DomainID), 23, u"", u"",
                     u"DomainID Property", 1),
    };
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

namespace {

std::vector<Xe_ComWrittenMethod> SpinMethods() {
    return {
        XeComBaseMethod(u"IsComposite"),
        XeComBaseMethod(u"MoveWindow"),
        XeComBaseMethod(u"SetFocus"),
        XeComBaseMethod(u"SetFont"),
        XeComBaseMethod(u"GetForm"),
        XeComBaseMethod(u"GetType"),
        XeComBaseMethod(u"Click"),
        XeComOwnMethod(u"SetSel", M(SetSel), 0, 0, u"SetSel([nBegin[,nEnd]])"),
        XeComOwnMethod(u"SetRange", M(SetRange), 2, 0, u"SetRange(nMin,nMax)"),
        XeComOwnMethod(u"GetCaretPos", M(GetCaretPos), 0, 1, u"GetCaretPos()"),
        XeComOwnMethod(u"GetSel", M(GetSel), 0, 1, u"GetSel()"),
    };
}

#undef OWN
#undef G
#undef S
#undef M

constexpr _EXPR_OBJEVENT_INFO kOnClickUpDown{XE_SPIN_EVENT_ONCLICKUPDOWN,
                                             u"OnClickUpDown",
                                             0,
                                             0,
                                             u"OnClickUpDown(obj,strOldText,strText,bUp)",
                                             1};

std::vector<_EXPR_OBJEVENT_INFO> SpinEvents() {
    return XeComEvents({XeComEv::OnCharBare, XeComEv::CanChange, XeComEv::OnChanged,
                        XeComEv::OnCharChanged, XeComEv::Focus, XeComEv::OnKeyDownBare,
                        XeComEv::RButton, XeComEv::Hover, kOnClickUpDown, XeComEv::OnClick,
                        XeComEv::Drag});
}

// The tables are built during static initialisation. 53 is the 30 base names plus 23 own rows,
// with XE_COM_MARGINS counting as four; 11 is seven base methods plus four own. A row added or
// removed above changes its number here.
Xe_ComPropTable s_props("Xe_Spin properties", 53, Xe_ComDefaults::Library, Xe_Spin::WrittenProps());
Xe_ComMethodTable s_methods("Xe_Spin methods", 11, SpinMethods());
Xe_ComEventTable s_events("Xe_Spin events", 18, SpinEvents());

// The characters after the first "." of a text; 0 without one.
int Decimals(const Xe_WString& text) {
    // Trailing zeros count: "1.50" has length 4 and its point at 1, so 4 - 1 - 1 gives 2. A point
    // at the very end, as in "12.", gives 0.
    const int point = text.Find(u'.', 0);
    return point < 0 ? 0 : text.GetLength() - point - 1;
}

// Toward zero, within the range of a 32-bit integer (NaN as 0).
int Truncated(double value) {
    // NaN is the one value that differs from itself. The range tests must also come before the
    // cast, because converting a double that an int cannot hold is undefined in C++.
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return (int)-2147483647 - 1;
    return (int)value;
}

} // namespace

XE_COM_PROPERTY_METHOD_BODIES(Xe_Spin, s_props, s_methods)
XE_COM_EVENT_BODIES(Xe_Spin, s_events)

Xe_Spin::Xe_Spin() : m_strIncrement(u"1"), m_strFormat(u"%d") {}

Xe_Spin::~Xe_Spin() {
    // The windows' handlers see the component gone from here on.
    m_life.reset();
    // m_pWindow is cleared before Orphan runs, so a call that reaches the component meanwhile
    // finds no window to use.
    if (Xe_SpinContainWnd* window = std::exchange(m_pWindow, nullptr)) window->Orphan();
}

// The container object can exist without its windows, for example between its construction and
// Create. Both handles are therefore tested, and callers check this before they pass anything on
// to m_pWindow.
bool Xe_Spin::HasWindows() const {
    return m_pWindow && m_pWindow->m_hWnd && m_pWindow->EditHwnd();
}

// Stricter than HasWindows: the component must also have left its set-up phase. The script methods
// at the end use this test.
bool Xe_Spin::Live() const {
    return !IsInit() && HasWindows();
}

// ---- the base's operations

CWnd* Xe_Spin::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int controlId) {
    SetBindEditable(1);
    SetUseDefaultBind(1);
    // An existing container object is used again; set_Border relies on this when it destroys the
    // windows and has them made anew.
    if (!m_pWindow) m_pWindow = new Xe_SpinContainWnd(this);
    CWnd* window = m_pWindow->Create(GetRect(), GetParentWnd(), (UINT)controlId);
    if (window) m_pWindow->SetEditVAlign(m_nEditVAlign);
    // Without a binding the first display comes from m_strText: the text becomes a number, the
    // window takes it, and the position read back is formatted. The result also becomes the
    // committed text, so the first CanChange has an old value to report.
    if (window && !IsBound()) {
        m_pWindow->SetPos(m_strText.ToDouble());
        const Xe_WString s = FormatValue(m_pWindow->GetPos());
        m_pWindow->SetText(Shown(s));
        m_strText = s;
        m_strCommittedText = s;
    }
    if (!window) return nullptr;
    // The destructor resets m_life, so this weak pointer expires with the component. It is tested
    // after each call that may end in the component's destruction, and before m_pWindow, which is
    // itself a member and must not be read once the object is gone.
    const std::weak_ptr<int> alive = m_life;
    CreateComponent(window);
    if (alive.expired() || !m_pWindow) return nullptr;
    ApplyDomain();
    if (alive.expired() || !m_pWindow) return nullptr;
    if (!m_strToolTip.IsEmpty()) m_pWindow->SetToolTip(Xe_WString(), m_strToolTip);
    return window;
}

LONG Xe_Spin::OnDestroyComponent() {
    // The child windows go but the container object stays in m_pWindow, ready for another
    // OnCreateComponent.
    if (m_pWindow) m_pWindow->DestroyChildren();
    return 0;
}

LONG Xe_Spin::OnMoveWindow(const RECT& newRect, const RECT&) {
    // While Redraw is off the windows are not moved from here.
    if (HasWindows() && GetRedraw()) m_pWindow->Move(newRect);
    return 0;
}

// These defaults are repeated in the property rows and in the tests of OnReqCache, which saves
// just what differs from them. A default changed in one place must change in all three, or a saved
// form reads back with another value.
LONG Xe_Spin::OnDefaultProperty() {
    // Alignment codes: 0 left, 1 centre, 2 right for the text; 0 left, 2 right for the buttons; 0
    // top, 1 middle, 2 bottom for the vertical position.
    m_nEditAlign = 1;
    m_nAlign = 2;
    m_nEditVAlign = 1;
    m_nMin = 1;
    m_nMax = 10000;
    m_bReadonly = 0;
    m_strIncrement = u"1";
    m_bInputPanel = 1;
    m_bDisplayComma = 0;
    for (int& margin : m_nMargins) margin = 0;
    m_strFormat = u"%d";
    m_strCommittedText.Empty();
    m_bCommitGuard = 0;
    SetBorderInfo(Xe_WString(u"SUNKEN"));
    m_strCursor.Empty();
    return 0;
}

LONG Xe_Spin::GetDefaultBorderValue(Xe_WString& border) {
    border = u"SUNKEN";
    return 0;
}

LONG Xe_Spin::ChangeFont() {
    Xe_Component::ChangeFont();
    if (HasWindows()) m_pWindow->ChangeFont();
    return 0;
}

DWORD Xe_Spin::GetDesignBkColor() {
    // The spin's background is the edit colour, the one its BKColor property reads and sets.
    return GetRealEditColor();
}

LONG Xe_Spin::OnApplyData(const Xe_VariantList*, Xe_Variant&) {
    if (HasWindows()) m_pWindow->ApplyData();
    return 0;
}

// Saves the attributes that differ from OnDefaultProperty, turning the alignment codes back into
// the words their setters accept. With m_nMax at 500 and m_nMin at 1, Max is written and Min is
// left out.
LONG Xe_Spin::OnReqCache(Xe_NamedStrList& attributes) {
    auto put = [&](const WCHAR* name, const Xe_WString& value) {
        attributes.AddStr(name, value, 1);
    };
    if (m_bReadonly) put(u"Readonly", Xe_WString(u"TRUE"));
    if (m_nEditAlign == 0) put(u"EditAlign", Xe_WString(u"LEFT"));
    if (m_nEditAlign == 2) put(u"EditAlign", Xe_WString(u"RIGHT"));
    if (m_nEditVAlign == 0) put(u"EditVAlign", Xe_WString(u"Top"));
    if (m_nEditVAlign == 2) put(u"EditVAlign", Xe_WString(u"Bottom"));
    if (m_nMax != 10000) attributes.AddStr(u"Max", m_nMax, 1);
    if (m_nMin != 1) attributes.AddStr(u"Min", m_nMin, 1);
    if (m_nAlign != 2) put(u"Align", Xe_WString(u"LEFT"));
    if (!XeComIs(m_strIncrement, u"1")) put(u"Increment", m_strIncrement);
    if (m_bInputPanel != 1) put(u"InputPanel", Xe_WString(u"FALSE"));
    if (!XeComIs(m_strBorder, u"SUNKEN")) put(u"Border", m_strBorder);
    if (m_bDisplayComma) put(u"DisplayComma", Xe_WString(u"TRUE"));
    // The colour is held as the base's edit colour, but this component publishes it as BKColor.
    // The EditColor attribute is removed so that the colour is saved under one name.
    if (IsSettedColor(XE_STYLECOLOR_EDIT)) {
        attributes.DelStr(u"EditColor");
        put(u"BKColor", GetRGBColorValue(GetEditColor()));
    }
    // The names stand in the order of m_nMargins: left, top, right, bottom. ApplyMargins fills its
    // RECT in the same order.
    const WCHAR* const margins[] = {u"LeftMargin", u"TopMargin", u"RightMargin", u"BottomMargin"};
    for (int i = 0; i < 4; ++i)
        if (m_nMargins[i]) attributes.AddStr(margins[i], m_nMargins[i], 1);
    if (!m_strCursor.IsEmpty()) put(u"Cursor", m_strCursor);
    return 0;
}

// ---- the spin's own operations

LONG Xe_Spin::ReapplyState() {
    if (!HasWindows()) return 0;
    // The range is set before the position, so that the window judges the position by the current
    // bounds.
    m_pWindow->Range(m_nMin, m_nMax);
    m_pWindow->SetPos(m_nMin);
    m_pWindow->SetReadOnly(m_bReadonly);
    SetEnable(GetEnable());
    SetVisible(GetVisible());
    // SetEnable and SetVisible may have cost the component its window, hence the new test. The
    // text is written last so that the window ends with m_strText and not with the minimum set
    // above.
    if (m_pWindow) m_pWindow->SetText(m_strText);
    return 0;
}

// Works out the text that a key would leave, without changing the edit window. The selection is
// removed first and the character goes in at its start: "1234" with 1 to 3 selected and the key 9
// becomes "14", then "194".
Xe_WString Xe_Spin::MakePostText(const Xe_WString& text, WCHAR ch, int insert, int selStart,
                                 int selEnd) {
    // -1 for both ends asks for the edit window's own selection. Without windows both stay -1 and
    // are clamped to 0, the front of the text.
    if (selStart == -1 && selEnd == -1 && HasWindows()) m_pWindow->GetEditSel(selStart, selEnd);
    const int length = text.GetLength();
    // The ends may come in either order and outside the text. For "123" with 5 and 1, start
    // becomes 1 and end is cut from 5 to 3.
    int start = selStart < selEnd ? selStart : selEnd;
    int end = selStart < selEnd ? selEnd : selStart;
    start = start < 0 ? 0 : start > length ? length : start;
    end = end < start ? start : end > length ? length : end;
    Xe_WString result = text;
    if (end > start) result.Delete(start, end - start);
    if (ch == 8) {
        // Backspace only deletes: the selection, else the character before the caret.
        if (end == start && start > 0) result.Delete(start - 1, 1);
    } else if (ch == u'.' && !insert) {
        if (end == start) result.Delete(start, 1);
    } else {
        result.Insert(start, ch);
    }
    return result;
}

// ---- the value model

void Xe_Spin::UpdateFormat() {
    // The format takes the larger number of decimals of the increment and the current text, so
    // neither loses digits on display. Increment "0.25" with text "3.5" gives 2 and 1, hence
    // "%.2f"; without a point in either it is "%d".
    const bool point = m_strIncrement.Find(u'.', 0) >= 0 || m_strText.Find(u'.', 0) >= 0;
    if (!point) {
        m_strFormat = u"%d";
        return;
    }
    const int i = Decimals(m_strIncrement), t = Decimals(m_strText);
    m_strFormat.Format(u"%%.%df", i > t ? i : t);
}

Xe_WString Xe_Spin::FormatValue(double value) const {
    Xe_WString text;
    // The argument's type must match the conversion in the format: a double for "f", an int for
    // "d". A mismatch in a variable argument list is undefined. 3.5 under "%.2f" gives "3.50", and
    // 3.9 under "%d" gives "3".
    if (m_strFormat.Find(u'f', 0) >= 0)
        text.Format(m_strFormat, value);
    else
        text.Format(m_strFormat, Truncated(value));
    return text;
}

// Expects digits without separators, since commas already there would be counted as digits. The
// part from the point onward is set aside and put back unchanged.
Xe_WString Xe_Spin::AddThousandsSeparators(const Xe_WString& text) {
    const int point = text.Find(u'.', 0);
    Xe_WString head = point < 0 ? text : text.Left(point);
    const Xe_WString tail = point < 0 ? Xe_WString() : text.Mid(point);
    // Working from the right keeps the positions still to come valid. "1234567" has length 7, so
    // commas go in at 4 and then at 1, giving "1,234,567".
    for (int at = head.GetLength() - 3; at > 0; at -= 3) head.Insert(at, u',');
    if (head.GetAt(0) == u',') head.Delete(0, 1);
    // A minus sign counts as a character above: "-123456" first becomes "-,123,456", and the comma
    // after the sign is taken out here.
    if (head.GetAt(0) == u'-' && head.GetAt(1) == u',') head.Delete(1, 1);
    head += tail;
    return head;
}

// The increment is kept as text because UpdateFormat needs its written decimals, which a number
// would lose: "0.50" asks for two. The number is made on demand.
double Xe_Spin::GetIncrement() const {
    return m_strIncrement.ToDouble();
}

// Fetches the value the binding holds now into the committed text. A dataset of the bound name is
// tried first, then a context variable, and if neither applies the dataset is reported as not
// found. The result may be null, in which case just the code comes back.
LONG Xe_Spin::ReloadCommitted(Xe_Result* result) {
    auto fail = [&](int code, const Xe_WString& first, const Xe_WString* second) {
        if (result)
            result->AddMsg(code, kSource, __LINE__, (const WCHAR*)first,
                           second ? (const WCHAR*)*second : nullptr, nullptr);
        return (LONG)code;
    };
    Xe_Container* form = m_pContainer;
    Xe_DatasetComp* dataset = form ? form->GetDatasetComp(m_strDatasetID) : nullptr;
    if (dataset) {
        // A dataset without rows or columns is no error: the committed text becomes empty and the
        // commit can go on.
        if (dataset->GetRowCount() < 1 || dataset->ColCount() < 1) {
            SetCommittedText(Xe_WString());
            return 0;
        }
        if (!dataset->IsColumn(m_strColumn)) return fail(kNoColumn, m_strDatasetID, &m_strColumn);
        Xe_Variant value;
        dataset->GetColumn(m_strColumn, value, -1);
        // A null column value becomes an empty text, so it is not passed on as the text form of a
        // null.
        SetCommittedText(value.vt == XE_VAR_NULL ? Xe_WString() : value.ToString());
        return 0;
    }
    // Under this dataset name m_strColumn holds the name of a context variable, not of a column.
    if (form && XeComIs(m_strDatasetID, u"__VARBIND__")) {
        Xe_Variant value;
        if (form->GetCtxVar(m_strColumn, nullptr, &value) != 0)
            return fail(kNoVariable, m_strColumn, nullptr);
        SetCommittedText(value.ToString());
        return 0;
    }
    return fail(kNoDataset, m_strDatasetID, nullptr);
}

// Takes a new text through the whole commit: fetch the old value, ask CanChange, write the
// binding, tell OnChanged. A refusal or a failed write puts the committed text back.
LONG Xe_Spin::CommitText(const Xe_WString& text) {
    // A CanChange handler can cause another commit of this component. The guard makes that inner
    // call do nothing, so the question is not asked again inside itself.
    if (m_bCommitGuard) return 0;
    const std::weak_ptr<int> alive = m_life;
    Xe_WString newText = text;
    if (m_bDisplayComma) newText.Remove(u',');
    m_strText = newText;
    if (!IsDesignTime() && IsBound()) {
        Xe_Result lookup;
        // The old value is read afresh because the binding may have changed since the last commit.
        // If it cannot be read, the error event fires and the commit ends before CanChange.
        if (const LONG code = ReloadCommitted(&lookup)) {
            InEvent([&] {
                FireOnError(lookup);
                return 0;
            });
            return code;
        }
    }
    Xe_VariantList args;
    // The handler gets the old text first, then the new one.
    args.Add(Xe_Variant(m_strCommittedText));
    args.Add(Xe_Variant(newText));
    Xe_Variant answer;
    m_bCommitGuard = 1;
    const LONG fired = Fire(XE_EVENT_CANCHANGE, &args, &answer);
    // The guard is a member, so it may be cleared only after the component is known to be alive.
    if (alive.expired()) return 0;
    m_bCommitGuard = 0;
    const Xe_WString said = answer.ToString();
    // A handler that gives no answer agrees. A negative result from Fire, the answer FALSE or the
    // answer 0 refuses.
    const bool refused =
        fired < 0 || (!said.IsEmpty() && (XeComIs(said, u"FALSE") || xe_strcmp2W(said, u"0") == 0));
    if (refused) {
        if (xe_strcmpW(m_strCommittedText, newText) != 0) SetValue(m_strCommittedText);
        return 0;
    }
    // The write into the binding; any result other than 0 counts as failed.
    const LONG wrote = InEvent([&] { return FireOnChanged(Xe_WString(u"Value"), m_strText); });
    if (alive.expired()) return 0;
    if (wrote != 0) {
        // A copy, because SetValue can run code that changes m_strCommittedText, and the
        // comparison below needs the text as it was.
        const Xe_WString committed = m_strCommittedText;
        SetValue(committed);
        if (alive.expired()) return 0;
        // SetValue may leave a different text in m_strText, for instance when the base did not
        // take it, so the member is set directly in that case.
        if (!XeComSame(m_strText, committed)) m_strText = committed;
        return 0;
    }
    // OnChanged is told only after the write succeeded. It is the last step, and no member is
    // touched after it, so the component may be gone when Fire returns.
    Xe_VariantList changed;
    changed.Add(Xe_Variant(newText));
    Fire(XE_EVENT_ONCHANGED, &changed, nullptr);
    return 0;
}

// The common path of the Text and Value setters and of a commit that is undone. Separators are
// dropped whether or not DisplayComma is on: "1,250" is stored as "1250".
LONG Xe_Spin::SetValue(const Xe_WString& text) {
    Xe_WString plain = text;
    plain.Remove(u',');
    const std::weak_ptr<int> alive = m_life;
    InEvent([&] { return Xe_Component::set_Text(nullptr, Xe_Variant(plain)); });
    if (alive.expired()) return 0;
    // The new text can bring more or fewer decimals, so the format is renewed before the window
    // receives the bare number.
    UpdateFormat();
    if (HasWindows()) m_pWindow->SetPos(m_strText.ToDouble());
    return 0;
}

// ---- the domain

void Xe_Spin::ApplyDomain() {
    if (IsDesignTime() || m_strDomainID.IsEmpty() || !m_pContainer) return;
    const Xe_DomainElement* domain = m_pContainer->GetDomainElement(m_strDomainID);
    if (!domain) return;
    const int visible = domain->GetVisible(), enable = domain->GetEnable();
    // -1 means that the domain says nothing and the component's own setting stays. Going through
    // the setters makes the windows follow.
    if (visible != -1) set_Visible(nullptr, Xe_Variant((LONG)visible));
    if (enable != -1) set_Enable(nullptr, Xe_Variant((LONG)enable));
}

XE_COM_DOMAIN_SETTER(Xe_Spin)

// ---- the rows' apply steps

void Xe_Spin::ApplyDisplayComma() {
    // The value is the same; setting it again lets the window renew its text with or without
    // separators.
    if (HasWindows()) m_pWindow->SetPos(m_strText.ToDouble());
}

void Xe_Spin::ApplyCursor() {
    if (HasWindows()) m_pWindow->SetCursorName(m_strCursor);
}

// ---- properties

LONG Xe_Spin::set_Border(const Xe_VariantList*, const Xe_Variant& value) {
    // The windows are made anew: not under a handler that one of them runs.
    if (m_nEventNesting > 0) return Report(kBusy, m_strID, Xe_WString(u"Border"));
    const Xe_WString text = value.ToString();
    if (XeComSame(text, m_strBorder)) return 0;
    SetBorderInfo(text);
    // During set-up, or without windows, storing the border is enough, since there is nothing to
    // make anew.
    if (IsInit() || !HasWindows() || !m_pContainer) return 0;
    // The form's tooltip is tied to the old window, so it is taken off before that window goes and
    // added again for the new one below.
    if (!m_strToolTip.IsEmpty()) m_pContainer->DeleteToolTip(m_pWindow, (UINT)-1);
    OnDestroyComponent();
    const int id = XeComTakeControlId(m_pContainer);
    const std::weak_ptr<int> alive = m_life;
    OnCreateComponent(nullptr, nullptr, id);
    if (alive.expired() || !m_pWindow || !m_pWindow->m_hWnd) return 0;
    if (!m_strToolTip.IsEmpty()) m_pContainer->AddToolTip(m_pWindow, m_strToolTip, 0);
    // The new windows have to be given the component's visible state.
    OnSetVisible(GetVisible());
    return 0;
}

LONG Xe_Spin::set_Visible(const Xe_VariantList* args, const Xe_Variant& value) {
    Xe_Component::set_Visible(args, value);
    // What is passed on is the state the base now holds, not the raw argument. At design time this
    // step leaves the windows as they are.
    if (HasWindows() && !IsDesignTime()) m_pWindow->Show(GetVisible());
    return 0;
}

LONG Xe_Spin::set_Enable(const Xe_VariantList* args, const Xe_Variant& value) {
    Xe_Component::set_Enable(args, value);
    if (HasWindows() && !GetNotRequestEdit()) m_pWindow->Enable(GetEnable());
    return 0;
}

LONG Xe_Spin::get_Text(const Xe_VariantList*, Xe_Variant& result) {
    // Text answers in the display form that Shown makes, the same form OnCreateComponent gives the
    // window. Value answers the plain text without separators.
    return XeComAnswer(result, Shown(m_strText));
}

LONG Xe_Spin::set_Text(const Xe_VariantList*, const Xe_Variant& value) {
    return SetValue(value.ToString());
}

LONG Xe_Spin::get_Value(const Xe_VariantList*, Xe_Variant& result) {
    Xe_WString plain = m_strText;
    plain.Remove(u',');
    return XeComAnswer(result, plain);
}

LONG Xe_Spin::set_Value(const Xe_VariantList*, const Xe_Variant& value) {
    return SetValue(value.ToString());
}

LONG Xe_Spin::set_Redraw(const Xe_VariantList* args, const Xe_Variant& value) {
    return Xe_Component::set_Redraw(args, Xe_Variant((LONG)value.ToInteger()));
}

LONG Xe_Spin::get_Align(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nAlign != 0 ? u"RIGHT" : u"LEFT");
}

LONG Xe_Spin::set_Align(const Xe_VariantList*, const Xe_Variant& value) {
    // Anything other than LEFT counts as RIGHT. A change of side makes the buttons anew.
    const int align = XeComIs(value.ToString(), u"LEFT") ? 0 : 2;
    if (align == m_nAlign) return 0;
    m_nAlign = align;
    if (!IsInit() && HasWindows()) m_pWindow->RecreateButtons();
    return 0;
}

LONG Xe_Spin::get_Readonly(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_bReadonly);
}

LONG Xe_Spin::set_Readonly(const Xe_VariantList*, const Xe_Variant& value) {
    const int on = XeComIsTrue(value);
    if (on == m_bReadonly) return 0;
    m_bReadonly = on;
    if (!IsInit() && HasWindows()) m_pWindow->SetReadOnly(on);
    return 0;
}

// Shared by the Min and Max setters; bound refers to the member itself, so the new value is in
// place when ApplyBound reads both.
LONG Xe_Spin::SetBound(int& bound, const Xe_Variant& value) {
    const int changed = value.ToInteger();
    if (changed == bound) return 0;
    bound = changed;
    ApplyBound();
    return 0;
}

void Xe_Spin::ApplyBound() {
    if (IsInit() || !HasWindows() || !GetRedraw()) return;
    m_pWindow->Range(m_nMin, m_nMax);
    double x = m_pWindow->GetPos();
    // A position outside the new range goes to the minimum, not to the nearer bound: with Min 1
    // and position 80, lowering Max to 50 gives 1.
    if (x < m_nMin || x > m_nMax) x = m_nMin;
    m_pWindow->SetPos(x);
}

LONG Xe_Spin::get_Min(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nMin);
}

LONG Xe_Spin::set_Min(const Xe_VariantList*, const Xe_Variant& value) {
    return SetBound(m_nMin, value);
}

LONG Xe_Spin::get_Max(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nMax);
}

LONG Xe_Spin::set_Max(const Xe_VariantList*, const Xe_Variant& value) {
    return SetBound(m_nMax, value);
}

LONG Xe_Spin::get_EditAlign(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nEditAlign == 0   ? u"LEFT"
                               : m_nEditAlign == 2 ? u"RIGHT"
                                                   : u"CENTER");
}

LONG Xe_Spin::set_EditAlign(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // An unknown word means LEFT here, whereas in set_EditVAlign it means MIDDLE.
    const int align = XeComIs(text, u"RIGHT") ? 2 : XeComIs(text, u"CENTER") ? 1 : 0;
    if (align == m_nEditAlign) return 0;
    const int old = m_nEditAlign;
    m_nEditAlign = align;
    if (!IsInit() && HasWindows()) m_pWindow->SetEditAlign(old, align);
    return 0;
}

LONG Xe_Spin::get_EditVAlign(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nEditVAlign == 0   ? u"TOP"
                               : m_nEditVAlign == 2 ? u"BOTTOM"
                                                    : u"MIDDLE");
}

LONG Xe_Spin::set_EditVAlign(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    const int align = XeComIs(text, u"TOP") ? 0 : XeComIs(text, u"BOTTOM") ? 2 : 1;
    if (align == m_nEditVAlign) return 0;
    m_nEditVAlign = align;
    if (!IsInit() && HasWindows()) {
        m_pWindow->SetEditVAlign(align);
        Redraw(1);
    }
    return 0;
}

LONG Xe_Spin::get_Increment(const Xe_VariantList*, Xe_Variant& result) {
    // The answer is a number, so an increment written "0.50" reads as 0.5.
    result = Xe_Variant(GetIncrement());
    return 0;
}

LONG Xe_Spin::set_Increment(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    if (XeComIs(text, m_strIncrement)) return 0;
    m_strIncrement = text;
    // The format depends on the increment's decimals, so it comes before the window is touched.
    // The position is then read and set again unchanged: going from "1" to "0.25" with the text
    // "5" switches the format from "%d" to "%.2f".
    UpdateFormat();
    if (IsInit() || !HasWindows() || !GetRedraw()) return 0;
    const double x = m_pWindow->GetPos();
    m_pWindow->Range(m_nMin, m_nMax);
    m_pWindow->SetPos(x);
    return 0;
}

void Xe_Spin::ApplyMargins() {
    if (IsInit() || !HasWindows()) return;
    m_pWindow->SetMargins(RECT{m_nMargins[0], m_nMargins[1], m_nMargins[2], m_nMargins[3]});
}

LONG Xe_Spin::set_ToolTipText(const Xe_VariantList* args, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // The window is told before the base stores the new text, because m_strToolTip still holds the
    // old tip that SetToolTip needs as its first argument.
    if (!IsInit() && HasWindows() && !XeComSame(text, m_strToolTip))
        m_pWindow->SetToolTip(m_strToolTip, text);
    return Xe_Component::set_ToolTipText(args, value);
}

// ---- methods

LONG Xe_Spin::CheckNoArguments(const Xe_VariantList* args, const WCHAR* method) {
    // A null list counts as no arguments.
    if (args && args->Count() > 0) return Report(kBadArgument, m_strID, Xe_WString(method));
    return 0;
}

LONG Xe_Spin::method_SetSel(const Xe_VariantList* args, Xe_Variant&) {
    const Xe_Variant* first = args ? args->GetItem(0) : nullptr;
    const Xe_Variant* second = args ? args->GetItem(1) : nullptr;
    if (Live())
        m_pWindow->SetSel(first ? first->ToInteger() : 0, second ? second->ToInteger() : -1);
    return 0;
}

LONG Xe_Spin::method_SetRange(const Xe_VariantList* args, Xe_Variant&) {
    const Xe_Variant* first = args ? args->GetItem(0) : nullptr;
    const Xe_Variant* second = args ? args->GetItem(1) : nullptr;
    // One bound may be left out and then keeps its value; the call is rejected when both are
    // missing. The bounds are stored even when there are no windows to tell.
    if (!first && !second) return kBadArgument;
    if (first) m_nMin = first->ToInteger();
    if (second) m_nMax = second->ToInteger();
    if (Live() && GetRedraw()) {
        m_pWindow->Range(m_nMin, m_nMax);
        // Unlike ApplyBound, this sends the position to the new minimum even when it lies within
        // the range: SetRange(10, 50) at position 30 gives 10.
        m_pWindow->SetPos(m_nMin);
    }
    return 0;
}

LONG Xe_Spin::method_GetCaretPos(const Xe_VariantList* args, Xe_Variant& result) {
    if (LONG bad = CheckNoArguments(args, u"GetCaretPos")) return bad;
    // Without live windows the call still succeeds with 0 and leaves result as the caller passed
    // it; GetSel does the same.
    if (Live()) result = Xe_Variant((LONG)m_pWindow->GetCaretPos());
    return 0;
}

LONG Xe_Spin::method_GetSel(const Xe_VariantList* args, Xe_Variant& result) {
    if (LONG bad = CheckNoArguments(args, u"GetSel")) return bad;
    if (Live()) result = Xe_Variant(m_pWindow->GetSel());
    return 0;
}
