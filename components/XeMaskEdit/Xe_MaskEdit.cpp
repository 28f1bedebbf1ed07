// The masked edit component: its member tables, its settings and the engine they go
// to, the passage of values between script, column and engine, the commit, the type
// change, the domain rule and the attributes it saves.
#include "components/XeMaskEdit/Xe_MaskEdit.h"

#include <algorithm>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComText.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XeComCtl/Xe_EditHelpers.h"
#include "components/mask/Xe_MENumLogic.h"
#include "components/mask/Xe_MEStrLogic.h"
#include "components/XeMaskEdit/Xe_MaskEditWin32.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XePlatformLib/Xe_StyleInfo.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Keeps a masked entry's settings and text and drives a formatting engine, for numbers or for
// strings, that turns the text into what the window shows. A value set from outside is stored in
// m_strText, converted by ToEngine, given to the engine, and the engine's display text goes to the
// window; TakeEngineValue runs the other way. Commit compares nothing itself: it asks, writes and
// reports, then makes the outcome the new committed pair. Creation must run domain, engine, window
// in that order, because each step reads what the one before has set.
constexpr LONG kBadArgument = XE_MSG_BAD_ARGUMENT;
constexpr LONG kNotCreated = XE_MSG_COMPONENT_CREATE;

// Macros ignore namespaces, so these serve both WrittenProps, a class member, and the method rows
// in the unnamed namespace further down, after which they are undefined.
#define G(name) XE_COM_GET(Xe_MaskEdit, name)
#define S(name) XE_COM_SET(Xe_MaskEdit, name)
#define M(name) XE_COM_METHOD(Xe_MaskEdit, name)
// A row of the masked edit's own, described by its name followed by " Property" unless
// the description is given.
#define OWN(name, kind, choices, defaultText, group)                                               \
    XeComOwnProp(u"" #name, G(name), S(name), kind, choices, defaultText, u"" #name " Property",   \
                 group)
// For the rows whose description does not follow the property's name: VAlign is described as
// "VerticalAlign Property" and ClipMode as "FillSpace Property".
#define OWN_DESCRIBED(name, kind, choices, defaultText, description, group)                        \
    XeComOwnProp(u"" #name, G(name), S(name), kind, choices, defaultText, description, group)

} // namespace

// Being a static member, it can be called without an object while the tables are built, and its
// rows may name fields and apply steps of the class whatever their access.
std::vector<Xe_ComWrittenProp> Xe_MaskEdit::WrittenProps() {
    std::vector<Xe_ComWrittenProp> rows;
    for (const Xe_ComWrittenProp& row :
         XeComBaseProps({u"ID", u"Color", u"Border", u"DisableBkColor", u"DisableColor", u"Visible",
                         u"Enable", u"BindDataset", u"Column", XeComRowsOf::Place, u"Redraw",
                         XeComRowsOf::Font, u"ToolTipText", u"Style", XeComRowsOf::Frame,
                         u"UserData", u"TabOrder", u"TabStop", XeComRowsOf::Drag}))
        rows.push_back(row);
    // Only the setter is the class's own: a new domain has to run ApplyDomain, while reading the
    // id needs nothing beyond the base.
    rows.push_back(XeComOwnProp(u"DomainID", XE_COM_GET(Xe_Component, DomainID), S(DomainID), 23,
                                u"", u"", u"DomainID Property", 1));
    // The entry's background is the component's edit colour.
    rows.push_back(XeComOwnProp(u"BKColor", XE_COM_GET(Xe_Component, EditColor),
                                XE_COM_SET(Xe_Component, EditColor), 7, u"", u"-1",
                                u"BKColor Property", 2));
    // The rows with Resend as their apply step bear the same names as the engine properties in
    // MakeEngine, such as Mask or DecimalLen, so renaming one side means renaming the other.
    // DisplayMaskchar has a setter of its own, since the engine spells that property
    // DisplayMaskChar. The default texts here have to agree with OnDefaultProperty and with what
    // OnReqCache leaves out.
    const std::vector<Xe_ComWrittenProp> own = {
        OWN(Text, 25, u"", u"", 1),
        XeComField<&Xe_MaskEdit::m_bReadOnly, Xe_ComParse::Bool, &Xe_MaskEdit::ApplyReadOnly,
                   XE_COM_ON_CHANGE | XE_COM_AFTER_INIT | XE_COM_WITH_REDRAW>(
            u"Readonly", 2, u"", u"FALSE", u"ReadOnly Property", 1),
        OWN(Value, 1, u"", u"", 1).DispId(1),
        XE_COM_FIELD(Xe_MaskEdit, Mask, m_strMask, Text, 1, u"", u"", 1, &Xe_MaskEdit::Resend,
                     XE_COM_ON_CHANGE),
        OWN(Type, 15, u"Number,String", u"NUMBER", 1),
        XE_COM_FIELD(Xe_MaskEdit, DisplayComma, m_bDisplayComma, Bool, 2, u"", u"TRUE", 1,
                     &Xe_MaskEdit::Resend),
        XE_COM_FIELD(Xe_MaskEdit, DecimalLen, m_nDecimalLen, Number, 0, u"", u"-1", 1,
                     &Xe_MaskEdit::Resend),
        XE_COM_FIELD(Xe_MaskEdit, DecimalMinLen, m_nDecimalMinLen, Number, 0, u"", u"0", 1,
                     &Xe_MaskEdit::Resend),
        XE_COM_FIELD(Xe_MaskEdit, DigitLen, m_nDigitLen, Number, 0, u"", u"-1", 1,
                     &Xe_MaskEdit::Resend),
        OWN(DisplayMaskchar, 1, u"", u"_", 1),
        XE_COM_FIELD(Xe_MaskEdit, InputPanel, m_bInputPanel, Bool, 2, u"", u"TRUE", 5),
        XE_COM_FIELD(Xe_MaskEdit, MaxLength, m_nMaxLength, Number, 0, u"", u"", 1,
                     &Xe_MaskEdit::Resend),
        OWN_DESCRIBED(VAlign, 15, u"Top,Middle,Bottom", u"Middle", u"VerticalAlign Property", 1),
        XE_COM_MARGINS(Xe_MaskEdit, &Xe_MaskEdit::ApplyMargins),
        XE_COM_FIELD(Xe_MaskEdit, Cursor, m_strCursor, Word, 15, kXeComCursorChoices, u"ARROW", 1,
                     &Xe_MaskEdit::ApplyCursor, XE_COM_ON_CHANGE | XE_COM_AFTER_INIT),
        XE_COM_FIELD(Xe_MaskEdit, AutoSkip, m_bAutoSkip, Bool, 2, u"", u"FALSE", 1),
        XE_COM_FIELD(Xe_MaskEdit, AutoSelect, m_bAutoSelect, Bool, 2, u"", u"FALSE", 1),
        XE_COM_FIELD(Xe_MaskEdit, NullValue, m_strNullValue, Text, 1, u"", u"", 1,
                     &Xe_MaskEdit::ApplyNullValue, XE_COM_ON_CHANGE),
        OWN_DESCRIBED(ClipMode, 15, u"ExcludeSpace,IncludeSpace", u"ExcludeSpace",
                      u"FillSpace Property", 1),
        OWN(TrimType, 15, u"None,Both,Left,Right", u"None", 1),
        XeComBaseProp(u"LayoutRtl"),
        OWN(Align, 15, u"Default,Left,Center,Right", u"Default", 1),
        XE_COM_FIELD(Xe_MaskEdit, UsePopupMenu, m_bUsePopupMenu, NotFalse, 2, u"", u"TRUE", 1),
    };
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

namespace {

// Six base methods and five own ones give the 11 stated for the table. SetSel accepts up to two
// arguments, both optional.
std::vector<Xe_ComWrittenMethod> MaskEditMethods() {
    return {
        XeComBaseMethod(u"IsComposite"),
        XeComBaseMethod(u"MoveWindow"),
        XeComBaseMethod(u"SetFocus"),
        XeComBaseMethod(u"SetFont"),
        XeComBaseMethod(u"GetForm"),
        XeComBaseMethod(u"GetType"),
        XeComOwnMethod(u"SetSel", M(SetSel), 2, 0, u"SetSel([nStartPos[,nEndPos]])"),
        XeComOwnMethod(u"IsAboveSel", M(IsAboveSel), 0, 1, u"IsAboveSel()"),
        XeComOwnMethod(u"GetSelText", M(GetSelText), 0, 1, u"GetSelText()"),
        XeComOwnMethod(u"GetCaretPos", M(GetCaretPos), 0, 1, u"GetCaretPos()"),
        XeComOwnMethod(u"GetSel", M(GetSel), 0, 1, u"GetSel()"),
    };
}

#undef OWN
#undef OWN_DESCRIBED
#undef G
#undef S
#undef M

// Ten selectors fill a table of 17 events; groups such as Focus or Drag account for the
// difference.
std::vector<_EXPR_OBJEVENT_INFO> MaskEditEvents() {
    return XeComEvents({XeComEv::OnChar, XeComEv::CanChange, XeComEv::OnChanged, XeComEv::Focus,
                        XeComEv::OnKeyDown, XeComEv::RButton, XeComEv::Hover, XeComEv::Drag,
                        XeComEv::OnClickDrag, XeComEv::OnCharChanged});
}

// ApplyDomain sets properties through this table, so it has to stay declared above that method.
Xe_ComPropTable s_props("Xe_MaskEdit properties", 62, Xe_ComDefaults::Library,
                        Xe_MaskEdit::WrittenProps());
Xe_ComMethodTable s_methods("Xe_MaskEdit methods", 11, MaskEditMethods());
Xe_ComEventTable s_events("Xe_MaskEdit events", 17, MaskEditEvents());

// A character as a text of its own; none for 0.
Xe_WString CharText(WCHAR c) {
    // The length of 1 is needed because a lone character has no terminator behind it. So u'_'
    // becomes "_", and 0 becomes an empty text, which is also how an unset fill character reaches
    // the string engine.
    return c ? Xe_WString(&c, 1) : Xe_WString();
}

// The locales whose numbers are written with a decimal comma.
bool WritesDecimalComma(unsigned int lcid) {
    // Both ends of a range belong to it, and a single locale is written with equal ends. For
    // example 1031 lies within 1029 to 1032 and gives true, while 1033 falls in the gap before
    // 1034 and gives false.
    static const struct {
        unsigned int from, to;
    } kRanges[] = {
        {1026, 1027}, {1029, 1032}, {1034, 1036}, {1038, 1040}, {1043, 1046},
        {1048, 1053}, {1055, 1055}, {1057, 1063}, {1066, 1066}, {1069, 1069},
        {1079, 1080}, {1086, 1087}, {1091, 1092}, {1104, 1104}, {2060, 2060},
        {2067, 2067}, {2110, 2110}, {2115, 2115}, {3098, 3098},
    };
    for (const auto& r : kRanges)
        if (lcid >= r.from && lcid <= r.to) return true;
    return false;
}

// The text is taken by value, so the replacement works on the function's own copy and the caller's
// text keeps its separators.
Xe_WString Swapped(Xe_WString text, const WCHAR* from, const WCHAR* to) {
    text.Replace(from, to);
    return text;
}

} // namespace

XE_COM_PROPERTY_METHOD_BODIES(Xe_MaskEdit, s_props, s_methods)
XE_COM_EVENT_BODIES(Xe_MaskEdit, s_events)

// ---- the number engines' owner

int Xe_MaskEdit::NumberEnv::IsOnForm() {
    return m_owner.m_pContainer ? 1 : 0;
}

// A component without a form, or a form without its global object, answers an empty text instead
// of failing.
Xe_WString Xe_MaskEdit::NumberEnv::GetRegistryValue(const WCHAR* name) {
    Xe_Container* form = m_owner.m_pContainer;
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    return global ? global->GetRegistryValue(Xe_WString(name)) : Xe_WString();
}

LCID Xe_MaskEdit::NumberEnv::GetFormLcid() {
    return m_owner.m_pContainer ? (LCID)m_owner.m_pContainer->GetCurrentLcid() : 0;
}

// ---- construction

Xe_MaskEdit::Xe_MaskEdit() {
    SetBindEditable(1);
    SetUseDefaultBind(1);
}

Xe_MaskEdit::~Xe_MaskEdit() {
    *m_life = 0;
    // The window object is told first and the pointer dropped afterwards; it is not deleted here.
    if (m_pEditWnd) m_pEditWnd->Orphan();
    m_pEditWnd = nullptr;
}

const WCHAR* Xe_MaskEdit::GetDefaultProp() const {
    return u"Value";
}

// Both tests are needed: OnCreateComponent makes the window object before the window itself, so an
// object without a handle is a normal state. Callers rely on this check before they use
// m_pEditWnd.
bool Xe_MaskEdit::HasWindow() const {
    return m_pEditWnd && m_pEditWnd->m_hWnd;
}

// ---- values between script, column and engine

bool Xe_MaskEdit::CommaLocale() {
    // Texts have no decimal separator: a comma or a point in them is the text's own.
    if (m_nType != kNumber || !WritesDecimalComma(XeGetLCID())) return false;
    // Reached only for numbers under a decimal comma locale. The number locale must also be
    // switched on and name a locale, otherwise the texts keep their point. The shared pointer
    // keeps the settings alive while both fields are read.
    const std::shared_ptr<const Xe_MaskNumberLocale> locale = m_numberEnv.GetNumberLocale();
    return locale->nUseLocale == 1 && locale->lcid != 0;
}

// Outside means script, column and m_strText; the engine works with a point. With a comma locale
// in force "1234.5" leaves as "1234,5". A text that already has its comma and no point passes
// unchanged, so SetValueText can apply this to a value in either form.
Xe_WString Xe_MaskEdit::ToOutside(const Xe_WString& engineText) {
    return CommaLocale() ? Swapped(engineText, u".", u",") : engineText;
}

// The inverse of ToOutside: "1234,5" comes back as "1234.5". Anything taken from m_strText must
// pass through here before it is given to the engine or compared with the engine's value.
Xe_WString Xe_MaskEdit::ToEngine(const Xe_WString& outsideText) {
    return CommaLocale() ? Swapped(outsideText, u",", u".") : outsideText;
}

// Takes m_strText through the engine to the window. Updating m_strLastSeen on the way keeps
// ReportDisplayChange from reporting a value set by program as typed input. The committed pair is
// left alone, and the window is not written during initialization.
void Xe_MaskEdit::ApplyValue() {
    if (!m_pEngine) return;
    m_pEngine->SetValue(ToEngine(m_strText));
    m_strLastSeen = m_pEngine->GetDisplayText();
    if (HasWindow() && !IsInit()) m_pEditWnd->SetWindowTextFrom(m_strLastSeen);
}

LONG Xe_MaskEdit::SetValueText(const Xe_Variant& value) {
    // The base keeps the text as the script and the column see it.
    const LONG result =
        CommaLocale() ? Xe_Component::set_Text(nullptr, Xe_Variant(ToOutside(value.ToString())))
                      : Xe_Component::set_Text(nullptr, value);
    // During initialization the text is only stored; OnCreateComponent and OnInitComponent hand it
    // to the engine later.
    if (!IsInit()) ApplyValue();
    return result;
}

// Writes the field directly rather than through SetValueText, which would feed the value straight
// back into the engine and the window.
void Xe_MaskEdit::TakeEngineValue() {
    if (m_pEngine) m_strText = ToOutside(m_pEngine->GetValue());
}

// Fires OnCharChanged with the old and the new display text, for example "12" and "123", and only
// when they differ.
void Xe_MaskEdit::ReportDisplayChange() {
    if (IsInit() || !m_pEngine) return;
    const Xe_WString display = m_pEngine->GetDisplayText();
    if (XeComSame(display, m_strLastSeen)) return;
    Xe_VariantList args;
    args.Add(Xe_Variant(m_strLastSeen));
    args.Add(Xe_Variant(display));
    // Stored before the event fires: a handler that leads back here then compares with the new
    // text and does not cause the same change to be reported again.
    m_strLastSeen = display;
    FireEvent(XE_EVENT_ONCHARCHANGED, &args, nullptr);
}

// Formats a text without disturbing the entry: a clone takes the value, so the live engine keeps
// its own value and display. With no engine yet the text is returned as it came.
Xe_WString Xe_MaskEdit::DisplayOf(const Xe_WString& outsideText) {
    if (!m_pEngine) return outsideText;
    std::unique_ptr<Xe_MaskEditLogic> probe = m_pEngine->Clone();
    probe->SetValue(ToEngine(outsideText));
    return probe->GetDisplayText();
}

// Returns 1 with the value filled in, or 0 with it untouched when there is no binding, form,
// dataset, row or such a column.
int Xe_MaskEdit::GetDatasetValue(Xe_Variant& value) {
    if (m_strDatasetID.IsEmpty() || m_strColumn.IsEmpty() || !m_pContainer) return 0;
    Xe_DatasetComp* dataset = m_pContainer->GetDatasetComp(m_strDatasetID);
    if (!dataset || dataset->GetRowCount() < 1 || dataset->ColCount() < 1 ||
        !dataset->IsColumn(m_strColumn))
        return 0;
    dataset->GetColumn(m_strColumn, value, -1);
    return 1;
}

// Takes over the engine; a null one is ignored, so the current engine stays. Neither the value nor
// the window is refreshed here, unlike in set_Type.
void Xe_MaskEdit::ReplaceEngine(std::unique_ptr<Xe_MaskEditLogic> engine) {
    if (engine) m_pEngine = std::move(engine);
}

// ---- the commit

void Xe_MaskEdit::SetCommitted(const Xe_WString& value, const Xe_WString& display) {
    // While CanChange is being asked, Commit still needs the old pair to go back to. Were it
    // overwritten by a call made from the handler, a refusal would restore the wrong value.
    if (m_bCommitting) return;
    m_strCommittedValue = value;
    m_strCommittedDisplay = display;
}

// A difference in either half counts, since the display can change while the value stays the same.
// The committed value is held in the engine's form, so it is compared without conversion. Without
// an engine there is nothing to commit.
int Xe_MaskEdit::HasUncommittedEdit() const {
    if (!m_pEngine) return 0;
    return !XeComSame(m_pEngine->GetValue(), m_strCommittedValue) ||
                   !XeComSame(m_pEngine->GetDisplayText(), m_strCommittedDisplay)
               ? 1
               : 0;
}

void Xe_MaskEdit::Commit() {
    // The flag stops a CanChange handler from starting a second commit inside the first.
    if (m_bCommitting || !m_pEngine) return;
    // Event handlers can destroy this component. The weak pointer lives on the stack and expires
    // with m_life, so it can be asked after each event without touching a member.
    const std::weak_ptr<int> alive = m_life;
    Xe_VariantList args;
    // CanChange receives the display texts, the committed one first and the edited one second, not
    // the raw values.
    args.Add(Xe_Variant(m_strCommittedDisplay));
    args.Add(Xe_Variant(m_pEngine->GetDisplayText()));
    Xe_Variant answer;
    m_bCommitting = 1;
    const LONG fired = FireEvent(XE_EVENT_CANCHANGE, &args, &answer);
    // Tested before the flag is cleared, because m_bCommitting is itself a member of an object
    // that may no longer exist.
    if (alive.expired()) return;
    m_bCommitting = 0;
    if (!m_pEngine) return;
    // Only an integer 0 from a handler that ran refuses.
    if (fired >= 0 && answer.vt == XE_VAR_INTEGER && answer.ToInteger() == 0) {
        // A refusal goes back to the committed value, and ApplyValue carries it to the engine and
        // the window. The committed display is read anew because the format settings may have
        // changed since it was stored.
        m_strText = ToOutside(m_strCommittedValue);
        ApplyValue();
        m_strCommittedDisplay = m_pEngine->GetDisplayText();
        return;
    }
    // The value is offered for writing before OnChanged is fired, so handlers of that event run
    // only after a write that did not fail.
    const LONG wrote =
        FireOnChanged(Xe_WString(u"Value"), Xe_Variant(ToOutside(m_pEngine->GetValue())));
    if (alive.expired() || !m_pEngine) return;
    if (wrote < 0) {
        // A failed write also restores the committed value. The engine is set directly here, as
        // the window is updated once for both branches below.
        m_strText = ToOutside(m_strCommittedValue);
        m_pEngine->SetValue(m_strCommittedValue);
        m_strLastSeen = m_pEngine->GetDisplayText();
    } else {
        Xe_VariantList shown;
        shown.Add(Xe_Variant(m_pEngine->GetDisplayText()));
        FireEvent(XE_EVENT_ONCHANGED, &shown, nullptr);
        if (alive.expired() || !m_pEngine) return;
        // A number is shown again from its value, so the display follows the rules
        // even where nothing differs.
        const Xe_WString value = ToEngine(m_strText);
        // The OnChanged handler may have set a new Value, so the engine is brought into line with
        // m_strText instead of keeping what was typed.
        if (!XeComSame(m_pEngine->GetValue(), value) || m_nType == kNumber) {
            m_pEngine->SetValue(value);
            m_strLastSeen = m_pEngine->GetDisplayText();
        }
    }
    if (HasWindow() && !IsInit()) m_pEditWnd->SetWindowTextFrom(m_pEngine->GetDisplayText());
    // The committed pair is read back from the engine, not from the typed text, so
    // HasUncommittedEdit compares like with like and finds nothing pending right after an accepted
    // commit.
    m_strCommittedValue = m_pEngine->GetValue();
    m_strCommittedDisplay = m_pEngine->GetDisplayText();
}

// ---- engines, type and domain

std::unique_ptr<Xe_MaskEditLogic> Xe_MaskEdit::MakeEngine(bool withOwner) {
    // Builds an engine from the stored fields alone, which is why setters may skip the engine
    // before it exists. No value is set here; the caller does that. With an owner, the number
    // engine is given m_numberEnv, a member of this component.
    if (m_nType == kNumber) {
        auto engine = std::make_unique<Xe_MENumLogic>(withOwner ? &m_numberEnv : nullptr);
        engine->SetProperty(u"DisplayComma", Xe_Variant((LONG)m_bDisplayComma));
        engine->SetProperty(u"MaxLength", Xe_Variant((LONG)m_nMaxLength));
        engine->SetProperty(u"DecimalLen", Xe_Variant((LONG)m_nDecimalLen));
        engine->SetProperty(u"DecimalMinLen", Xe_Variant((LONG)m_nDecimalMinLen));
        engine->SetProperty(u"DigitLen", Xe_Variant((LONG)m_nDigitLen));
        return engine;
    }
    auto engine = std::make_unique<Xe_MEStrLogic>();
    engine->SetProperty(u"Mask", Xe_Variant(m_strMask));
    engine->SetProperty(u"DisplayMaskChar", Xe_Variant(CharText(m_chDisplayMask)));
    // m_chClipMode is either 0 or a space, so the engine receives an empty text for ExcludeSpace
    // and " " for IncludeSpace.
    engine->SetProperty(u"FillMaskChar", Xe_Variant(CharText(m_chClipMode)));
    engine->SetProperty(u"TrimType", Xe_Variant((LONG)m_nTrimType));
    return engine;
}

// Without an engine the setting is dropped without loss, because MakeEngine reads the field when
// it builds one. Callers must therefore store the field first.
void Xe_MaskEdit::SendSetting(const WCHAR* name, const Xe_Variant& value) {
    if (m_pEngine) m_pEngine->SetProperty(name, value);
}

// Sends one setting and then the value again, since a new mask or decimal length alters how the
// same value is displayed. Nothing happens during initialization.
void Xe_MaskEdit::Resend(const WCHAR* name, const Xe_Variant& value) {
    if (IsInit()) return;
    SendSetting(name, value);
    ApplyValue();
}

// Turns the property's numbering into the edit window's: Left 1 becomes 0, Center 2 becomes 1,
// Right 3 becomes 2. Default follows the type, so a number gets 2 and a string gets 0.
int Xe_MaskEdit::HorizontalAlign() const {
    switch (m_nAlign) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return m_nType == kNumber ? 2 : 0;
    }
}

void Xe_MaskEdit::ApplyHorizontalAlign() {
    if (HasWindow()) xe_SetEditHAlign(m_pEditWnd, HorizontalAlign());
}

void Xe_MaskEdit::ApplyMargins() {
    if (!HasWindow() || IsInit()) return;
    const int* m = m_nMargins;
    // The order is left, top, right, bottom, the same as the names under which OnReqCache saves
    // the four numbers.
    m_pEditWnd->SetRect(m[0], m[1], m[2], m[3]);
}

LONG Xe_MaskEdit::set_Type(const Xe_VariantList*, const Xe_Variant& value) {
    // Anything other than STRING selects the number type; an unknown word is not reported as an
    // error.
    const int type = XeComIs(value.ToString(), u"STRING") ? kString : kNumber;
    if (type == m_nType) return 0;
    // Stored before MakeEngine, which reads it to choose the engine. During initialization the new
    // type is only noted, and creation builds the matching engine.
    m_nType = type;
    if (IsInit()) return 0;
    // Made without owner: the new engine keeps the default number format.
    m_pEngine = MakeEngine(false);
    // The new engine starts without a value, so the text has to be put in again before the window
    // shows the right thing.
    ApplyValue();
    if (HasWindow()) {
        m_pEditWnd->SetAlign(m_pEditWnd->GetAlign());
        // Only the Default alignment depends on the type: going from number to string moves it
        // from 2 to 0. An explicit Left, Center or Right stays as it is.
        if (m_nAlign == 0) ApplyHorizontalAlign();
    }
    return 0;
}

// Lays the form's domain element over the component's own settings. Without a form, a domain id or
// a matching element, and at design time, the settings stay as they are.
void Xe_MaskEdit::ApplyDomain() {
    if (IsDesignTime() || m_strDomainID.IsEmpty() || !m_pContainer) return;
    const Xe_DomainElement* domain = m_pContainer->GetDomainElement(m_strDomainID);
    if (!domain) return;
    // The element's values are copied first: a setter may reach the form again.
    const int limit = domain->GetLimit(), decimal = domain->GetDecimal(),
              enable = domain->GetEnable(), visible = domain->GetVisible(),
              type = domain->GetType();
    const Xe_WString mask = domain->GetFormat();
    // A value of -1 means the domain says nothing about that setting. 0 is a real value: a decimal
    // of 0 does set DecimalLen to 0.
    if (limit != -1) s_props.Set(*this, u"MaxLength", Xe_Variant((LONG)limit));
    if (decimal != -1) s_props.Set(*this, u"DecimalLen", Xe_Variant((LONG)decimal));
    if (enable != -1) Xe_Component::set_Enable(nullptr, Xe_Variant((LONG)enable));
    if (visible != -1) Xe_Component::set_Visible(nullptr, Xe_Variant((LONG)visible));
    if (!mask.IsEmpty()) s_props.Set(*this, u"Mask", Xe_Variant(mask));
    // The type comes after the limits so that it has the last word: an integer domain with a
    // decimal of 2 first sets DecimalLen to 2 and then to 0. TYPE_NORMAL keeps the component's
    // type, and a type not listed here becomes a string.
    switch (type) {
    case Xe_DomainElement::TYPE_NORMAL:
        break;
    case Xe_DomainElement::TYPE_INTEGER:
        set_Type(nullptr, Xe_Variant(u"NUMBER"));
        s_props.Set(*this, u"DecimalLen", Xe_Variant((LONG)0));
        break;
    case Xe_DomainElement::TYPE_NUMBER:
        set_Type(nullptr, Xe_Variant(u"NUMBER"));
        break;
    default:
        set_Type(nullptr, Xe_Variant(u"STRING"));
        break;
    }
    // Has no effect when called from the first OnCreateComponent, as no engine exists yet; after a
    // later change of domain it reformats the text.
    ApplyValue();
}

// ---- the base's operations

LONG Xe_MaskEdit::OnInitComponent() {
    if (HasWindow()) m_pEditWnd->SetReadOnlyState(m_bReadOnly);
    // Takes the text stored while the settings were being read and gives it to the engine under
    // the final settings.
    ApplyValue();
    return 0;
}

// The domain goes first because it changes fields that MakeEngine reads, and the engine is filled
// before the window is made.
CWnd* Xe_MaskEdit::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int controlId) {
    ApplyDomain();
    m_pEngine = MakeEngine(true);
    // The starting value becomes the committed pair, giving the first Commit something to report
    // as old and to return to.
    m_strCommittedValue = ToEngine(m_strText);
    m_pEngine->SetValue(m_strCommittedValue);
    m_strLastSeen = m_strCommittedDisplay = m_pEngine->GetDisplayText();
    // The window object is kept if there is one already, so creating the component again does not
    // make a second.
    if (!m_pEditWnd) m_pEditWnd = new Xe_MaskEditWin32(this);
    if (!m_pEditWnd->CreateEdit(GetRect(), GetParentWnd(), (UINT)controlId)) {
        Report(kNotCreated, m_strID);
        return nullptr;
    }
    xe_SetEditVAlign(m_pEditWnd, m_nVAlign);
    // Default alignment is not sent here; only an explicit choice is.
    if (m_nAlign != 0) xe_SetEditHAlign(m_pEditWnd, HorizontalAlign());
    // A failure at this point is reported, but the window has been made and is still returned;
    // only a failed CreateEdit returns null.
    if (CreateComponent(m_pEditWnd) != 0) Report(kNotCreated, m_strID);
    return m_pEditWnd;
}

LONG Xe_MaskEdit::OnDestroyComponent() {
    if (m_pEditWnd) m_pEditWnd->DestroyEdit();
    return 0;
}

// Sets the fields only; the engine and the window are not told. These values, the default texts in
// WrittenProps and the conditions in OnReqCache describe the same defaults, so a change to one
// needs the other two.
LONG Xe_MaskEdit::OnDefaultProperty() {
    m_strCommittedDisplay.Empty();
    m_strCommittedValue.Empty();
    m_strMask.Empty();
    m_nAlign = 0;
    m_bDisplayComma = 1;
    m_nType = kNumber;
    m_nDecimalLen = -1;
    m_nDecimalMinLen = 0;
    m_nDigitLen = -1;
    m_chDisplayMask = u'_';
    m_bReadOnly = 0;
    m_bInputPanel = 1;
    m_nMaxLength = 0;
    m_nVAlign = 1;
    for (int& margin : m_nMargins) margin = 0;
    m_strCursor.Empty();
    m_bAutoSkip = m_bAutoSelect = 0;
    m_strNullValue.Empty();
    m_chClipMode = 0;
    m_nTrimType = 0;
    m_bCommitting = 0;
    m_strLastSeen.Empty();
    m_bUsePopupMenu = 1;
    m_strText.Empty();
    SetBorderInfo(Xe_WString(u"SUNKEN"));
    return 0;
}

LONG Xe_MaskEdit::GetDefaultBorderValue(Xe_WString& border) {
    border = u"SUNKEN";
    return 0;
}

// The entry's background is the edit colour, matching the BKColor row, which reads and writes
// EditColor.
DWORD Xe_MaskEdit::GetDesignBkColor() {
    return GetRealEditColor();
}

LONG Xe_MaskEdit::OnApplyData(const Xe_VariantList*, Xe_Variant&) {
    // Commits only a pending difference, so applying an untouched entry fires no events. The
    // result is 0 even when a handler refuses the change.
    if (!IsInit() && HasUncommittedEdit()) Commit();
    return 0;
}

// Saves only what differs from the defaults, so an attribute missing from the result means its
// default.
LONG Xe_MaskEdit::OnReqCache(Xe_NamedStrList& attributes) {
    auto put = [&](const WCHAR* name, const Xe_WString& value) {
        attributes.AddStr(name, value, 1);
    };
    auto number = [&](const WCHAR* name, int value) { attributes.AddStr(name, value, 1); };
    const Xe_WString on(u"TRUE"), off(u"FALSE");
    // Slot 0 is null because Default is not saved; the range test on the next line keeps it from
    // being read.
    static const WCHAR* const kAligns[] = {nullptr, u"Left", u"Center", u"Right"};
    if (m_nAlign >= 1 && m_nAlign <= 3) put(u"Align", Xe_WString(kAligns[m_nAlign]));
    if (!m_strText.IsEmpty()) put(u"Value", m_strText);
    if (m_nType == kString) put(u"Type", Xe_WString(u"STRING"));
    if (!m_strMask.IsEmpty()) put(u"Mask", m_strMask);
    if (m_chDisplayMask != u'_') put(u"DisplayMaskchar", CharText(m_chDisplayMask));
    if (!m_bDisplayComma) put(u"DisplayComma", off);
    // The default of these two lengths is -1, so 0 is a choice of its own and is saved.
    // DecimalMinLen and MaxLength default to 0 and are saved only above it.
    if (m_nDigitLen >= 0) number(u"DigitLen", m_nDigitLen);
    if (m_nDecimalLen >= 0) number(u"DecimalLen", m_nDecimalLen);
    if (m_nDecimalMinLen > 0) number(u"DecimalMinLen", m_nDecimalMinLen);
    if (m_bReadOnly) put(u"Readonly", on);
    if (!m_bInputPanel) put(u"InputPanel", off);
    if (!XeComIs(m_strBorder, u"SUNKEN")) put(u"Border", m_strBorder);
    if (m_nMaxLength > 0) number(u"MaxLength", m_nMaxLength);
    // The text has already been put under Value, so the base's own text attribute is removed to
    // keep it from being saved twice.
    attributes.DelStr(u"text");
    if (IsSettedColor(XE_STYLECOLOR_EDIT)) {
        // The edit colour is published as BKColor here, so the base's name for it is replaced.
        attributes.DelStr(u"EditColor");
        put(u"BKColor", GetRGBColorValue(GetEditColor()));
    }
    if (m_nVAlign == 0) put(u"VAlign", Xe_WString(u"TOP"));
    if (m_nVAlign == 2) put(u"VAlign", Xe_WString(u"BOTTOM"));
    const WCHAR* const margins[] = {u"LeftMargin", u"TopMargin", u"RightMargin", u"BottomMargin"};
    for (int i = 0; i < 4; ++i)
        if (m_nMargins[i]) number(margins[i], m_nMargins[i]);
    if (!m_strCursor.IsEmpty()) put(u"Cursor", m_strCursor);
    if (m_bAutoSkip) put(u"AutoSkip", on);
    if (m_bAutoSelect) put(u"AutoSelect", on);
    if (!m_strNullValue.IsEmpty()) put(u"NullValue", m_strNullValue);
    if (m_chClipMode == u' ') put(u"ClipMode", Xe_WString(u"IncludeSpace"));
    // Indexed by m_nTrimType, whose order is None, Left, Right, Both. The choices text of the
    // property lists Both second, so that text cannot serve as the index order.
    static const WCHAR* const kTrims[] = {nullptr, u"Left", u"Right", u"Both"};
    if (m_nTrimType >= 1 && m_nTrimType <= 3) put(u"TrimType", Xe_WString(kTrims[m_nTrimType]));
    if (!m_bUsePopupMenu) put(u"UsePopupMenu", off);
    return 0;
}

// ---- the rows' apply steps

void Xe_MaskEdit::ApplyReadOnly() {
    if (HasWindow()) m_pEditWnd->SetReadOnlyState(m_bReadOnly);
}

void Xe_MaskEdit::ApplyCursor() {
    if (HasWindow()) m_pEditWnd->SetCursorName(m_strCursor);
}

void Xe_MaskEdit::ApplyNullValue() {
    // The focused entry shows no NullValue, so only an unfocused one is drawn again.
    if (HasWindow() && (!m_pContainer || m_pContainer->GetFocusedHwnd() != m_pEditWnd->m_hWnd))
        Redraw(1);
}

// ---- properties

LONG Xe_MaskEdit::set_DomainID(const Xe_VariantList* args, const Xe_Variant& value) {
    // Setting the same domain again does nothing; otherwise it would overwrite settings changed
    // since the domain was applied.
    if (XeComSame(value.ToString(), m_strDomainID)) return 0;
    Xe_Component::set_DomainID(args, value);
    ApplyDomain();
    return 0;
}

// Text reads as the formatted display, while Value reads as the stored text; writing either one
// takes the same path through SetValueText. Without an engine the result is left untouched.
LONG Xe_MaskEdit::get_Text(const Xe_VariantList*, Xe_Variant& result) {
    if (m_pEngine) result = m_pEngine->GetDisplayText();
    return 0;
}

LONG Xe_MaskEdit::set_Text(const Xe_VariantList*, const Xe_Variant& value) {
    return SetValueText(value);
}

LONG Xe_MaskEdit::get_Value(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strText);
}

LONG Xe_MaskEdit::set_Value(const Xe_VariantList*, const Xe_Variant& value) {
    return SetValueText(value);
}

LONG Xe_MaskEdit::get_Type(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, Xe_WString(m_nType == kString ? u"STRING" : u"NUMBER"));
}

LONG Xe_MaskEdit::get_DisplayMaskchar(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, CharText(m_chDisplayMask));
}

LONG Xe_MaskEdit::set_DisplayMaskchar(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // The field is stored before Resend, which does nothing during initialization; MakeEngine then
    // picks the character up from here.
    m_chDisplayMask = text.GetAt(0);
    Resend(u"DisplayMaskChar", Xe_Variant(text));
    return 0;
}

LONG Xe_MaskEdit::get_VAlign(const Xe_VariantList*, Xe_Variant& result) {
    // 0 is top and 2 is bottom; any other number is answered as middle, the default of 1.
    return XeComAnswer(result, Xe_WString(m_nVAlign == 0   ? u"TOP"
                                          : m_nVAlign == 2 ? u"BOTTOM"
                                                           : u"MIDDLE"));
}

LONG Xe_MaskEdit::set_VAlign(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    const int align = XeComParseVAlign(text, 1);
    if (align == m_nVAlign) return 0;
    m_nVAlign = align;
    if (!IsInit() && HasWindow()) {
        xe_SetEditVAlign(m_pEditWnd, align);
        Redraw(1);
    }
    return 0;
}

LONG Xe_MaskEdit::get_ClipMode(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result,
                       Xe_WString(m_chClipMode == u' ' ? u"IncludeSpace" : u"ExcludeSpace"));
}

LONG Xe_MaskEdit::set_ClipMode(const Xe_VariantList*, const Xe_Variant& value) {
    // Any word other than IncludeSpace means ExcludeSpace, kept as 0.
    const WCHAR clip = XeComIs(value.ToString(), u"IncludeSpace") ? u' ' : 0;
    if (clip == m_chClipMode) return 0;
    m_chClipMode = clip;
    // The engine hears of the setting even during initialization, but the value is formatted again
    // only afterwards.
    SendSetting(u"FillMaskChar", Xe_Variant(CharText(clip)));
    if (!IsInit()) ApplyValue();
    return 0;
}

LONG Xe_MaskEdit::get_TrimType(const Xe_VariantList*, Xe_Variant& result) {
    static const WCHAR* const kNames[] = {u"None", u"Left", u"Right", u"Both"};
    return XeComAnswer(result,
                       Xe_WString(kNames[m_nTrimType >= 0 && m_nTrimType <= 3 ? m_nTrimType : 0]));
}

LONG Xe_MaskEdit::set_TrimType(const Xe_VariantList*, const Xe_Variant& value) {
    Xe_WString text = value.ToString();
    text.Trim();
    // -1 marks a word that matched nothing. Such a word is reported as a bad argument and the old
    // setting stays, whereas set_Type and set_Align fall back to a default.
    int trim = -1;
    if (XeComIs(text, u"NONE")) trim = 0;
    if (XeComIs(text, u"LEFT")) trim = 1;
    if (XeComIs(text, u"RIGHT")) trim = 2;
    if (XeComIs(text, u"BOTH")) trim = 3;
    if (trim < 0) return Report(kBadArgument, m_strID, Xe_WString(u"TrimType"));
    if (trim == m_nTrimType) return 0;
    m_nTrimType = trim;
    SendSetting(u"TrimType", Xe_Variant((LONG)trim));
    if (!IsInit()) ApplyValue();
    return 0;
}

LONG Xe_MaskEdit::get_Align(const Xe_VariantList*, Xe_Variant& result) {
    static const WCHAR* const kNames[] = {u"Default", u"Left", u"Center", u"Right"};
    return XeComAnswer(result, Xe_WString(kNames[m_nAlign >= 0 && m_nAlign <= 3 ? m_nAlign : 0]));
}

LONG Xe_MaskEdit::set_Align(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // The numbers follow kNames in get_Align and kAligns in OnReqCache, not the edit window's
    // codes, which HorizontalAlign derives. An unknown word becomes 0, Default.
    const int align = XeComIs(text, u"Left")     ? 1
                      : XeComIs(text, u"Right")  ? 3
                      : XeComIs(text, u"Center") ? 2
                                                 : 0;
    if (align == m_nAlign) return 0;
    m_nAlign = align;
    if (!IsInit() && HasWindow()) {
        ApplyHorizontalAlign();
        Redraw(1);
    }
    return 0;
}

// ---- methods

LONG Xe_MaskEdit::CheckNoArguments(const Xe_VariantList* args, const WCHAR* method) {
    // A missing list and an empty list both pass with 0. Otherwise the report's result is
    // returned, and a caller seeing a nonzero one hands it back at once.
    if (args && args->Count() > 0) return Report(kBadArgument, m_strID, Xe_WString(method));
    return 0;
}

LONG Xe_MaskEdit::method_SetSel(const Xe_VariantList* args, Xe_Variant&) {
    if (IsInit() || !HasWindow()) return 0;
    const Xe_Variant* first = args ? args->GetItem(0) : nullptr;
    const Xe_Variant* second = args ? args->GetItem(1) : nullptr;
    // Missing arguments are filled in: SetSel() passes 0 and -1, SetSel(3) passes 3 and -1, and
    // SetSel(3,5) passes both as given.
    m_pEditWnd->ScriptSetSel(first ? first->ToInteger() : 0, second ? second->ToInteger() : -1);
    return 0;
}

LONG Xe_MaskEdit::method_IsAboveSel(const Xe_VariantList* args, Xe_Variant& result) {
    if (LONG bad = CheckNoArguments(args, u"IsAboveSel")) return bad;
    // Before the window is ready the call succeeds with 0 and leaves the result unset; the other
    // query methods below do the same.
    if (IsInit() || !HasWindow()) return 0;
    return XeComAnswer(result, m_pEditWnd->IsAboveSel(-1, -1) ? 1 : 0);
}

LONG Xe_MaskEdit::method_GetSelText(const Xe_VariantList* args, Xe_Variant& result) {
    if (LONG bad = CheckNoArguments(args, u"GetSelText")) return bad;
    if (IsInit() || !HasWindow()) return 0;
    return XeComAnswer(result, m_pEditWnd->GetSelText(-1, -1));
}

LONG Xe_MaskEdit::method_GetCaretPos(const Xe_VariantList* args, Xe_Variant& result) {
    if (LONG bad = CheckNoArguments(args, u"GetCaretPos")) return bad;
    if (IsInit() || !HasWindow()) return 0;
    return XeComAnswer(result, m_pEditWnd->GetCaretCharPos());
}

LONG Xe_MaskEdit::method_GetSel(const Xe_VariantList* args, Xe_Variant& result) {
    if (LONG bad = CheckNoArguments(args, u"GetSel")) return bad;
    if (IsInit() || !HasWindow()) return 0;
    result = Xe_Variant(m_pEditWnd->GetSelPair());
    return 0;
}
