// The edit component: its member tables, its properties and methods, the commit of
// typed text into the binding, the domain rule and the attributes it saves.
#include "components/XeEdit/Xe_Edit.h"

#include <xeport/userinput.h>

#include "XeComCtl/Xe_ComText.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XeComCtl/Xe_EditHelpers.h"
#include "components/XeEdit/Xe_EditWin32.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XePlatformLib/Xe_StyleInfo.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

constexpr LONG kBadArgument = XE_MSG_BAD_ARGUMENT;
constexpr int kNoDataset = XE_MSG_NO_DATASET;
// Passed to the bound-text lookup as the source name that goes with its error code.
constexpr const char* kSource = "Xe_Edit";

#define M(name) XE_COM_METHOD(Xe_Edit, name)

std::vector<Xe_ComWrittenMethod> EditMethods() {
    // Seven base rows and six of the edit's own give the 13 passed to s_methods. SetSel is the one
    // own method with arguments, at most two, and the one without a result; the other five are
    // queries.
    return {
        XeComBaseMethod(u"IsComposite"),
        XeComBaseMethod(u"MoveWindow"),
        XeComBaseMethod(u"SetFocus"),
        XeComBaseMethod(u"SetFont"),
        XeComBaseMethod(u"Click"),
        XeComBaseMethod(u"GetForm"),
        XeComBaseMethod(u"GetType"),
        XeComOwnMethod(u"GetLength", M(GetLength), 0, 1, u"GetLength()"),
        XeComOwnMethod(u"SetSel", M(SetSel), 2, 0, u"SetSel([nStartPos[,nEndPos]])"),
        XeComOwnMethod(u"IsAboveSel", M(IsAboveSel), 0, 1, u"IsAboveSel()"),
        XeComOwnMethod(u"GetSelText", M(GetSelText), 0, 1, u"GetSelText()"),
        XeComOwnMethod(u"GetCaretPos", M(GetCaretPos), 0, 1, u"GetCaretPos()"),
        XeComOwnMethod(u"GetSel", M(GetSel), 0, 1, u"GetSel()"),
    };
}

#undef M

std::vector<_EXPR_OBJEVENT_INFO> EditEvents() {
    return XeComEvents({XeComEv::OnCharBare, XeComEv::OnCharChanged, XeComEv::CanChangeLower,
                        XeComEv::OnChanged, XeComEv::OnKeyDownSpaced, XeComEv::Focus,
                        XeComEv::RButton, XeComEv::OnClick, XeComEv::Hover, XeComEv::Drag});
}

// The three tables are built once, during static initialisation, and serve all edits. The property
// table is used beyond script access: RowStyle derives creation styles from it and ApplyDomain
// sets properties through it.
Xe_ComPropTable s_props("Xe_Edit properties", 61, Xe_ComDefaults::Library, Xe_Edit::WrittenProps());
Xe_ComMethodTable s_methods("Xe_Edit methods", 13, EditMethods());
Xe_ComEventTable s_events("Xe_Edit events", 17, EditEvents());

} // namespace

// ---- the property rows

// A style row of the edit's own: the name followed by " Property" describes it.
#define STYLE(name, field, bits, step, defaultText, ...)                                           \
    XeComStyleField<&Xe_Edit::field, bits, &Xe_Edit::step __VA_OPT__(, ) __VA_ARGS__>(             \
        u"" #name, defaultText, u"" #name " Property", 1)
#define FIELD(...) XE_COM_FIELD(Xe_Edit, __VA_ARGS__)

// This is a static member, not a free function like EditMethods, because its rows take pointers to
// private fields and private apply steps of Xe_Edit.
std::vector<Xe_ComWrittenProp> Xe_Edit::WrittenProps() {
    // The XeComRowsOf entries stand for groups of rows, so the number of entries here is not the
    // number of rows. Their place in the list sets the place of the whole group.
    std::vector<Xe_ComWrittenProp> rows =
        XeComBaseProps({u"ID",           u"Border",         u"Visible",
                        u"Enable",       u"Text",           u"Value",
                        u"BindDataset",  u"Column",         XeComRowsOf::Place,
                        u"Redraw",       XeComRowsOf::Font, u"ToolTipText",
                        u"Style",        u"UserData",       u"TabOrder",
                        u"TabStop",      u"Color",          XeComRowsOf::Frame,
                        u"DisableColor", u"DisableBkColor", XeComRowsOf::Drag,
                        u"LayoutRtl"});
    // The usual pair of conditions for running a row's apply step. ImeMode adds a run-time
    // condition to it, while MaxLength and the margins ask for the after-init one alone.
    const unsigned live = XE_COM_ON_CHANGE | XE_COM_AFTER_INIT;
    const std::vector<Xe_ComWrittenProp> own = {
        XeComOwnProp(u"DomainID", XE_COM_GET(Xe_Component, DomainID), XE_COM_SET(Xe_Edit, DomainID),
                     23, u"", u"", u"DomainID Property", 1),
        // The edit's background is the component's edit colour.
        XeComOwnProp(u"BKColor", XE_COM_GET(Xe_Component, EditColor),
                     XE_COM_SET(Xe_Component, EditColor), 7, u"", u"-1", u"BKColor Property", 2)
            .Effect(Xe_ComEffect::Base),
        XeComOwnProp(u"Align", XE_COM_GET(Xe_Edit, Align), XE_COM_SET(Xe_Edit, Align), 15,
                     u"Left,Center,Right", u"Left", u"Align Property", 1)
            .Parse(Xe_ComParse::Align)
            .Effect(Xe_ComEffect::Restyle),
        XeComOwnProp(u"VAlign", XE_COM_GET(Xe_Edit, VAlign), XE_COM_SET(Xe_Edit, VAlign), 15,
                     u"Top,Middle,Bottom", u"Middle", u"VAlign Property", 1)
            .Parse(Xe_ComParse::VAlign)
            .Effect(Xe_ComEffect::Apply),
        STYLE(Number, m_bNumber, ES_NUMBER, ApplyEntryStyle, u"FALSE"),
        FIELD(UseIME, m_bUseIME, Bool, 2, u"", u"TRUE", 5, &Xe_Edit::ApplyIme, live),
        // A password repaints even while the form is read.
        STYLE(Password, m_bPassword, ES_PASSWORD, ApplyPasswordStyle, u"FALSE", 0),
        // With Redraw off only the field changes; the window refuses typing from its next
        // focus gain.
        STYLE(Readonly, m_bReadOnly, ES_READONLY, ApplyReadOnly, u"FALSE",
              XE_COM_AFTER_INIT | XE_COM_WITH_REDRAW),
        FIELD(MaxLength, m_nMaxLength, Number, 0, u"", u"", 1, &Xe_Edit::ApplyLimit,
              XE_COM_AFTER_INIT),
        STYLE(UpperOnly, m_bUpperOnly, ES_UPPERCASE, ApplyCaseStyle, u"FALSE"),
        STYLE(LowerOnly, m_bLowerOnly, ES_LOWERCASE, ApplyCaseStyle, u"FALSE"),
        FIELD(InputPanel, m_bInputPanel, Bool, 2, u"", u"TRUE", 5),
        FIELD(ImeMode, m_strImeMode, Word, 24, u"", u"", 5, &Xe_Edit::ApplyImeMode,
              live | XE_COM_RUN_TIME),
        FIELD(CheckLength, m_strCheckLength, Text, 15, u"Byte,Char", u"Char", 1,
              &Xe_Edit::ApplyLimit, live),
        XE_COM_MARGINS(Xe_Edit, &Xe_Edit::ApplyMarginsNow, XE_COM_AFTER_INIT),
        FIELD(Cursor, m_strCursor, Word, 15, kXeComCursorChoices, u"IBEAM", 1,
              &Xe_Edit::ApplyCursor, live),
        FIELD(AutoSelect, m_bAutoSelect, Bool, 2, u"", u"FALSE", 1),
        FIELD(AutoSkip, m_bAutoSkip, Bool, 2, u"", u"FALSE", 1),
        FIELD(RemoveCRLF, m_bRemoveCRLF, Bool, 2, u"", u"FALSE", 1),
        FIELD(FireChangedEvent, m_bFireChangedEvent, Bool, 2, u"", u"FALSE", 1),
        FIELD(UsePopupMenu, m_bUsePopupMenu, NotFalse, 2, u"", u"TRUE", 1),
    };
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

#undef FIELD
#undef STYLE

DWORD Xe_Edit::RowStyle() const {
    // Creation styles come from the same STYLE rows that handle later changes, so the bits of a
    // new window and those of a live one have a single source.
    return XeComCreationStyle(s_props, *this);
}

XE_COM_PROPERTY_METHOD_BODIES(Xe_Edit, s_props, s_methods)
XE_COM_EVENT_BODIES(Xe_Edit, s_events)

Xe_Edit::Xe_Edit() : m_strCheckLength(u"Char"), m_strCursor(u"IBEAM") {}

// The life token is destroyed with the other members, after this body has run. Code that holds a
// weak pointer from Life() or m_life therefore sees it expire once the deletion is complete, and
// must then touch no member.
Xe_Edit::~Xe_Edit() {
    *m_life = 0;
    // The window object is not deleted here. Orphan is called while the component still exists,
    // and then the pointer is dropped.
    if (m_pEditWnd) m_pEditWnd->Orphan();
    m_pEditWnd = nullptr;
}

// ---- the base's operations

CWnd* Xe_Edit::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int controlId) {
    SetBindEditable(1);
    SetUseDefaultBind(1);
    // A window object left from an earlier creation is used again, since OnDestroyComponent
    // destroys the window but keeps the object.
    if (!m_pEditWnd) m_pEditWnd = new Xe_EditWin32(this);
    if (!m_pEditWnd->CreateEdit(GetRect(), GetParentWnd(), (UINT)controlId)) return nullptr;
    xe_SetEditVAlign(m_pEditWnd, m_nVAlign);
    if (CreateComponent(m_pEditWnd) != 0) return nullptr;
    // The domain comes last, after the window exists and the base has taken it, because its
    // setters run apply steps that do nothing without a window handle.
    ApplyDomain();
    return m_pEditWnd;
}

LONG Xe_Edit::OnDestroyComponent() {
    if (m_pEditWnd) m_pEditWnd->DestroyEdit();
    return 0;
}

// Writes the fields directly, so no apply step runs and an existing window is not updated. The
// values have to agree with the default texts of the property rows and with the tests in
// OnReqCache; otherwise a default would be saved, or a changed value lost on saving.
LONG Xe_Edit::OnDefaultProperty() {
    m_nAlign = 0;
    m_nVAlign = 1;
    m_nMaxLength = 0;
    m_bNumber = m_bPassword = m_bUpperOnly = m_bLowerOnly = m_bReadOnly = 0;
    m_bInputPanel = 1;
    m_bUseIME = 1;
    m_strImeMode.Empty();
    m_strCheckLength = u"Char";
    for (int& margin : m_nMargins) margin = 0;
    m_strCursor = u"IBEAM";
    m_bAutoSelect = m_bAutoSkip = 0;
    m_bCommitting = 0;
    m_bUsePopupMenu = 1;
    m_bRemoveCRLF = m_bFireChangedEvent = 0;
    m_strStartText.Empty();
    SetBorderInfo(Xe_WString(u"SUNKEN"));
    return 0;
}

LONG Xe_Edit::GetDefaultBorderValue(Xe_WString& border) {
    border = u"SUNKEN";
    return 0;
}

DWORD Xe_Edit::GetDesignBkColor() {
    return GetRealEditColor();
}

// Saves just what differs from the defaults. With m_nAlign 2 and m_nVAlign 1, for example, Align
// is written as RIGHT and VAlign is left out. A new property needs a line here as well as a row in
// WrittenProps, or its value is not kept.
LONG Xe_Edit::OnReqCache(Xe_NamedStrList& attributes) {
    auto put = [&](const WCHAR* name, const Xe_WString& value) {
        attributes.AddStr(name, value, 1);
    };
    const Xe_WString on(u"TRUE"), off(u"FALSE");
    if (m_nAlign == 1) put(u"Align", Xe_WString(u"CENTER"));
    if (m_nAlign == 2) put(u"Align", Xe_WString(u"RIGHT"));
    if (m_nVAlign == 0) put(u"VAlign", Xe_WString(u"TOP"));
    if (m_nVAlign == 2) put(u"VAlign", Xe_WString(u"BOTTOM"));
    if (m_bNumber) put(u"Number", on);
    if (!m_bUseIME) put(u"UseIME", off);
    if (m_bPassword) put(u"Password", on);
    if (m_bReadOnly) put(u"Readonly", on);
    // Zero is the default and stands for no saved limit, so it is left out, as a negative value
    // would be.
    if (m_nMaxLength > 0) attributes.AddStr(u"MaxLength", m_nMaxLength, 1);
    if (m_bUpperOnly) put(u"UpperOnly", on);
    if (m_bLowerOnly) put(u"LowerOnly", on);
    if (!m_bInputPanel) put(u"InputPanel", off);
    if (!m_strImeMode.IsEmpty()) put(u"ImeMode", m_strImeMode);
    if (!XeComIs(m_strBorder, u"SUNKEN")) put(u"Border", m_strBorder);
    if (IsSettedColor(XE_STYLECOLOR_EDIT)) {
        // The edit publishes its edit colour under the name BKColor. An EditColor entry already in
        // the list is removed so that the same colour is not saved under two names.
        attributes.DelStr(u"EditColor");
        put(u"BKColor", GetRGBColorValue(GetEditColor()));
    }
    if (!XeComIs(m_strCheckLength, u"Char")) put(u"CheckLength", m_strCheckLength);
    const WCHAR* const margins[] = {u"LeftMargin", u"TopMargin", u"RightMargin", u"BottomMargin"};
    // Margins are saved one by one: with 0, 3, 0, 0 in the array, TopMargin=3 is the single
    // attribute written. The names follow the array's order of left, top, right, bottom.
    for (int i = 0; i < 4; ++i)
        if (m_nMargins[i]) attributes.AddStr(margins[i], m_nMargins[i], 1);
    if (!m_strCursor.IsEmpty() && !XeComIs(m_strCursor, u"IBEAM")) put(u"Cursor", m_strCursor);
    if (m_bAutoSelect) put(u"AutoSelect", on);
    if (m_bAutoSkip) put(u"AutoSkip", on);
    if (m_bRemoveCRLF) put(u"RemoveCRLF", on);
    if (m_bFireChangedEvent) put(u"FireChangedEvent", on);
    if (!m_bUsePopupMenu) put(u"UsePopupMenu", off);
    return 0;
}

// Commits the text when it differs from the start text, then makes the outcome the new start text.
// If the start text is "A", the text is "B" and the commit is refused, m_strText is back at "A"
// and "A" is stored again. The result is 0 in either case, so a caller cannot tell a refusal from
// it.
LONG Xe_Edit::OnApplyData(const Xe_VariantList*, Xe_Variant&) {
    if (m_pEditWnd) m_pEditWnd->SetModified(0);
    if (!IsInit() && !XeComSame(m_strStartText, m_strText)) {
        const std::weak_ptr<int> alive = m_life;
        CommitText();
        // The commit ran script that may have deleted this edit, so not even the start text may be
        // stored any more.
        if (alive.expired()) return 0;
    }
    SetStartText(m_strText);
    return 0;
}

// ---- the edit's own operations

LONG Xe_Edit::InitEditComponent() {
    // The state is taken from the fields as they stand now. Without a window this part is skipped
    // and the base's initialisation still runs. At design time the input-method flag is left
    // alone.
    if (m_pEditWnd && m_pEditWnd->m_hWnd) {
        m_pEditWnd->SetReadOnlyState(m_bReadOnly);
        if (!IsDesignTime()) UpdateUseIme();
    }
    return InitComponent();
}

// ---- the commit

void Xe_Edit::SetStartText(const Xe_WString& text) {
    // While CanChange runs, the start text is what a refusal goes back to. A handler that sets the
    // text or applies data must not replace it.
    if (!m_bCommitting) m_strStartText = text;
}

int Xe_Edit::CountsChars() const {
    return XeComIs(m_strCheckLength, u"Char") ? 1 : 0;
}

// The tests run from the cheapest to the most specific, and each relies on the one before it. A
// null result covers an unbound edit, an edit without a container, an unknown dataset, one without
// rows or columns, and a column name the dataset lacks.
Xe_DatasetComp* Xe_Edit::UsableDataset() {
    if (!IsBound() || !m_pContainer) return nullptr;
    Xe_DatasetComp* dataset = m_pContainer->GetDatasetComp(m_strDatasetID);
    if (!dataset || dataset->GetRowCount() < 1 || dataset->ColCount() < 1 ||
        !dataset->IsColumn(m_strColumn))
        return nullptr;
    return dataset;
}

int Xe_Edit::GetDatasetValue(Xe_Variant& value) {
    Xe_DatasetComp* dataset = UsableDataset();
    if (!dataset) return 0;
    dataset->GetColumn(m_strColumn, value, -1);
    return 1;
}

LONG Xe_Edit::GetBoundText(Xe_WString& text, Xe_Result* result) {
    return XeComBoundText(m_pContainer, m_strDatasetID, m_strColumn, kNoDataset, kSource, text,
                          result);
}

void Xe_Edit::ReportLookup(Xe_Result& result) {
    // Logging comes before the event because an OnError handler may delete the edit. Nothing here
    // touches a member after FireOnError, and CommitText checks the life token on return.
    if (m_pContainer && m_pContainer->IsSystemLogMode()) m_pContainer->OnSystemError(result);
    FireOnError(result);
}

// The path is: refresh the start text from the binding, ask CanChange, write the value back, then
// fire OnChanged. Each step that can run script is followed by a life check before a member is
// used again. Equal texts are not filtered out here; OnApplyData makes that comparison before it
// calls.
void Xe_Edit::CommitText() {
    // Script in CanChange can lead back here, for instance by applying data. The nested call does
    // nothing, which prevents endless recursion.
    if (m_bCommitting) return;
    const std::weak_ptr<int> alive = m_life;
    if (IsBound()) {
        Xe_Result lookup;
        Xe_WString bound;
        // For a bound edit the binding, not the remembered text, decides what the old value is,
        // since the data may have changed since the entry began. If the lookup fails, the
        // remembered start text stays in use and the commit goes on.
        if (GetBoundText(bound, &lookup) == 0)
            m_strStartText = bound;
        else
            ReportLookup(lookup);
        if (alive.expired()) return;
    }
    Xe_VariantList args;
    // CanChange receives the old text first and the new text second.
    args.Add(Xe_Variant(m_strStartText));
    args.Add(Xe_Variant(m_strText));
    Xe_Variant answer;
    // The flag covers the CanChange call alone. It is cleared after the life check, because the
    // field no longer exists if the handler deleted the edit.
    m_bCommitting = 1;
    const LONG fired = FireEvent(XE_EVENT_CANCHANGE, &args, &answer);
    if (alive.expired()) return;
    m_bCommitting = 0;
    // Only a number 0 refuses: the text "0" or no answer at all accepts.
    if (fired < 0 || (answer.vt == XE_VAR_INTEGER && answer.ToInteger() == 0)) {
        // A negative result from FireEvent counts as a refusal too. The old text goes back through
        // the base's setter, and just when the texts differ, so an unchanged entry causes no
        // needless set.
        if (!XeComSame(m_strText, m_strStartText))
            Xe_Component::set_Text(nullptr, Xe_Variant(m_strStartText));
        return;
    }
    // The value is read from m_strText after CanChange has run, so a text changed by the handler
    // is the one written.
    Xe_Variant value;
    if (m_strText.IsEmpty()) {
        // An emptied entry gives back what the row held before its first change: a
        // null stays null, a text becomes the empty text.
        Xe_DatasetComp* dataset = UsableDataset();
        Xe_Dataset* table = dataset ? dataset->GetDataset() : nullptr;
        if (table) {
            const int row = dataset->GetRowPosition();
            // GetOrgIdx tells whether the row has a saved original. If so, that original decides,
            // not the current content. Say a column began as null, "12" was committed and the
            // entry is now cleared: the original is null, so value keeps its initial state. Had
            // the original been "7", value would become the empty text.
            const int saved = table->GetOrgIdx(row);
            Xe_Variant before;
            if (saved >= 0)
                before = table->GetOrgBuffColumnNN(saved, (const WCHAR*)m_strColumn);
            else
                dataset->GetColumn(m_strColumn, before, -1);
            if (before.vt != XE_VAR_NULL) value = Xe_WString();
        }
    } else {
        value = m_strText;
    }
    // Despite its name, this call writes the value into the binding; the OnChanged event is fired
    // separately at the end. A result other than 0 means the value was not taken.
    const LONG wrote = FireOnChanged(Xe_WString(u"Text"), value);
    if (alive.expired()) return;
    if (wrote != 0) {
        if (!XeComSame(m_strText, m_strStartText)) {
            // Here the field and the window are set directly, without the setter used after a
            // CanChange refusal, so the old text is not sent through the property path after the
            // binding has just failed.
            m_strText = m_strStartText;
            if (m_pEditWnd && m_pEditWnd->m_hWnd) m_pEditWnd->SetText(m_strStartText, 0);
        }
        return;
    }
    // OnChanged reuses the list built for CanChange, shortened first. Nothing follows the event,
    // so no life check is needed after it.
    args.Delete(0, 1);
    FireEvent(XE_EVENT_ONCHANGED, &args, nullptr);
}

// ---- the domain

void Xe_Edit::ApplyDomain() {
    // An unknown domain, like an empty one, leaves the properties as they are.
    if (IsDesignTime() || m_strDomainID.IsEmpty() || !m_pContainer) return;
    const Xe_DomainElement* domain = m_pContainer->GetDomainElement(m_strDomainID);
    if (!domain) return;
    // The element's values are copied first: a setter may reach the form again.
    const int limit = domain->GetLimit(), enable = domain->GetEnable(),
              visible = domain->GetVisible(), type = domain->GetType();
    // In the element, -1 means that the domain has no say, so the property keeps its value; 0 is a
    // real setting. A limit of 10 goes through the MaxLength row, as an assignment by name would,
    // and not straight into the field.
    if (limit != -1) s_props.Set(*this, u"MaxLength", Xe_Variant((LONG)limit));
    if (enable != -1) Xe_Component::set_Enable(nullptr, Xe_Variant((LONG)enable));
    if (visible != -1) Xe_Component::set_Visible(nullptr, Xe_Variant((LONG)visible));
    const Xe_Variant on(u"TRUE"), off(u"FALSE");
    // Upper and upper-with-digits types are treated alike, and so are the two lower ones. A normal
    // type leaves the entry switches untouched, while a type not named here turns Number off.
    switch (type) {
    case Xe_DomainElement::TYPE_NORMAL:
        break;
    case Xe_DomainElement::TYPE_INTEGER:
        s_props.Set(*this, u"Number", on);
        break;
    case Xe_DomainElement::TYPE_UPPER:
    case Xe_DomainElement::TYPE_UPPERNUM:
        s_props.Set(*this, u"UpperOnly", on);
        break;
    case Xe_DomainElement::TYPE_LOWER:
    case Xe_DomainElement::TYPE_LOWERNUM:
        s_props.Set(*this, u"LowerOnly", on);
        break;
    default:
        s_props.Set(*this, u"Number", off);
        break;
    }
}

XE_COM_DOMAIN_SETTER(Xe_Edit)

// ---- properties

void Xe_Edit::UpdateUseIme() {
    // The flag is worked out afresh from all the switches. Turning Number off thus brings the
    // input method back just when Password and Readonly are off too and UseIME is on.
    m_ime.SetUseIme(UsesIme());
}

void Xe_Edit::SyncWindowText() {
    if (!IsInit() && m_pEditWnd && m_pEditWnd->m_hWnd) m_pEditWnd->SyncText();
}

void Xe_Edit::ApplyLimit() {
    // The limit and its unit are sent together, which is why both the MaxLength and the
    // CheckLength row use this step: a new unit changes what the same number allows.
    if (m_pEditWnd && m_pEditWnd->m_hWnd) m_pEditWnd->SetLimitText(m_nMaxLength, CountsChars());
}

void Xe_Edit::ApplyMargins(int repaint) {
    if (!m_pEditWnd || !m_pEditWnd->m_hWnd) return;
    const int* m = m_nMargins;
    // The NP variant sets the same rectangle without a repaint, for callers that will draw the
    // window anyway.
    if (repaint)
        m_pEditWnd->SetRect(m[0], m[1], m[2], m[3]);
    else
        m_pEditWnd->SetRectNP(m[0], m[1], m[2], m[3]);
}

LONG Xe_Edit::get_Align(const Xe_VariantList*, Xe_Variant& result) {
    // Any value other than 1 or 2 reads as LEFT, matching the default 0.
    return XeComAnswer(result, Xe_WString(m_nAlign == 1   ? u"CENTER"
                                          : m_nAlign == 2 ? u"RIGHT"
                                                          : u"LEFT"));
}

LONG Xe_Edit::set_Align(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    const int align = XeComParseAlign(text, 1);
    // An unchanged alignment stops here, so the window is not restyled for nothing.
    if (align == m_nAlign) return 0;
    // The old value is kept because the window needs both, to take the previous style off and put
    // the new one on.
    const int old = m_nAlign;
    m_nAlign = align;
    if (!IsInit() && m_pEditWnd && m_pEditWnd->m_hWnd) m_pEditWnd->SetAlignStyle(old, align);
    return 0;
}

LONG Xe_Edit::get_VAlign(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, Xe_WString(m_nVAlign == 0   ? u"TOP"
                                          : m_nVAlign == 2 ? u"BOTTOM"
                                                           : u"MIDDLE"));
}

LONG Xe_Edit::set_VAlign(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    const int align = XeComParseVAlign(text, 1);
    if (align == m_nVAlign) return 0;
    // The field is stored even during initialisation or without a window; OnCreateComponent passes
    // it on when the window is made.
    m_nVAlign = align;
    if (!IsInit() && m_pEditWnd && m_pEditWnd->m_hWnd) {
        xe_SetEditVAlign(m_pEditWnd, align);
        if (GetRedraw()) Redraw(1);
    }
    return 0;
}

// ---- the rows' apply steps

void Xe_Edit::ApplyIme() {
    if (!m_pEditWnd || !m_pEditWnd->m_hWnd) return;
    // Number, Password and Readonly all influence UsesIme, so their steps end here and not just
    // the step of UseIME.
    if (!IsDesignTime()) UpdateUseIme();
    SyncWindowText();
}

void Xe_Edit::ApplyEntryStyle(DWORD bits, int on) {
    if (!m_pEditWnd || !m_pEditWnd->m_hWnd) return;
    // ModifyStyle takes the bits to remove, then the bits to add. Switching Number on calls it
    // with 0 and ES_NUMBER, switching it off with ES_NUMBER and 0.
    m_pEditWnd->ModifyStyle(on ? 0 : bits, on ? bits : 0);
    ApplyIme();
}

void Xe_Edit::ApplyPasswordStyle(DWORD bits, int on) {
    // During initialisation the style is not touched and just the repaint is considered.
    if (!IsInit()) ApplyEntryStyle(bits, on);
    if (GetRedraw()) Redraw(1);
}

void Xe_Edit::ApplyReadOnly(DWORD, int on) {
    if (!m_pEditWnd || !m_pEditWnd->m_hWnd) return;
    // The bits argument is unused: a live edit control does not follow a changed ES_READONLY style
    // bit and has to be told by a message.
    m_pEditWnd->SetReadOnlyState(on);
    ApplyIme();
}

void Xe_Edit::ApplyCaseStyle(DWORD bits, int on) {
    if (!m_pEditWnd || !m_pEditWnd->m_hWnd) return;
    m_pEditWnd->ModifyStyle(on ? 0 : bits, on ? bits : 0);
    // The row has stored the new switch already, so both are set just when one was turned on over
    // the other. With LowerOnly on, setting UpperOnly adds ES_UPPERCASE above, then clears
    // m_bLowerOnly and removes ES_LOWERCASE. Turning a case off never gets in here, as its own
    // field is 0 by then.
    if (m_bUpperOnly && m_bLowerOnly) {
        // One case at a time: the other one is cleared.
        const bool upper = bits == ES_UPPERCASE;
        (upper ? m_bLowerOnly : m_bUpperOnly) = 0;
        const DWORD other = upper ? ES_LOWERCASE : ES_UPPERCASE;
        m_pEditWnd->ModifyStyle(other, 0);
    }
    // Comes after both style changes, so the text is read back once the window has its final case
    // setting.
    SyncWindowText();
}

void Xe_Edit::ApplyImeMode() {
    if (m_pEditWnd && m_pEditWnd->m_hWnd) m_ime.SetImeMode(m_strImeMode);
}

void Xe_Edit::ApplyCursor() {
    if (m_pEditWnd && m_pEditWnd->m_hWnd) m_pEditWnd->SetCursorName(m_strCursor);
}

// ---- methods

LONG Xe_Edit::CheckNoArguments(const Xe_VariantList* args, const WCHAR* method) {
    // The callers pass this result straight on when it is not 0, so the error code of a surplus
    // argument becomes the result of the script call.
    if (args && args->Count() > 0) return Report(kBadArgument, m_strID, Xe_WString(method));
    return 0;
}

LONG Xe_Edit::method_GetLength(const Xe_VariantList*, Xe_Variant& result) {
    // Answers from the component's text, not the window, so it also works during initialisation
    // and without a window, when the selection queries leave the result untouched.
    return XeComAnswer(result, m_strText.GetLength());
}

LONG Xe_Edit::method_SetSel(const Xe_VariantList* args, Xe_Variant&) {
    if (IsInit() || !m_pEditWnd || !m_pEditWnd->m_hWnd) return 0;
    const Xe_Variant* first = args ? args->GetItem(0) : nullptr;
    const Xe_Variant* second = args ? args->GetItem(1) : nullptr;
    // Missing arguments become 0 and -1: SetSel() passes 0 and -1, SetSel(3) passes 3 and -1, and
    // SetSel(3, 5) passes both as given.
    m_pEditWnd->ScriptSetSel(first ? first->ToInteger() : 0, second ? second->ToInteger() : -1);
    return 0;
}

LONG Xe_Edit::method_IsAboveSel(const Xe_VariantList* args, Xe_Variant& result) {
    if (LONG bad = CheckNoArguments(args, u"IsAboveSel")) return bad;
    // Without a usable window the query succeeds with 0 and does not fill in the result. Arguments
    // are checked first, so a wrong call is reported even then.
    if (IsInit() || !m_pEditWnd || !m_pEditWnd->m_hWnd) return 0;
    return XeComAnswer(result, m_pEditWnd->IsAboveSel(-1, -1) ? 1 : 0);
}

LONG Xe_Edit::method_GetSelText(const Xe_VariantList* args, Xe_Variant& result) {
    if (LONG bad = CheckNoArguments(args, u"GetSelText")) return bad;
    if (IsInit() || !m_pEditWnd || !m_pEditWnd->m_hWnd) return 0;
    return XeComAnswer(result, m_pEditWnd->GetSelText(-1, -1));
}

LONG Xe_Edit::method_GetCaretPos(const Xe_VariantList* args, Xe_Variant& result) {
    if (LONG bad = CheckNoArguments(args, u"GetCaretPos")) return bad;
    if (IsInit() || !m_pEditWnd || !m_pEditWnd->m_hWnd) return 0;
    return XeComAnswer(result, m_pEditWnd->GetCaretCharPos());
}

LONG Xe_Edit::method_GetSel(const Xe_VariantList* args, Xe_Variant& result) {
    if (LONG bad = CheckNoArguments(args, u"GetSel")) return bad;
    if (IsInit() || !m_pEditWnd || !m_pEditWnd->m_hWnd) return 0;
    result = Xe_Variant(m_pEditWnd->GetSelPair());
    return 0;
}
