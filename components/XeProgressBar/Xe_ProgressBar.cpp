// The progress bar: its member tables, the control made and remade with its settings,
// the colours renewed for the form's style, the values it saves, and the events of its
// window.
#include "components/XeProgressBar/Xe_ProgressBar.h"

#include <xeport/user.h>
#include <xeport/userpaint.h>

#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComText.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

namespace {

// Runs a Windows progress control as a component with properties, one method of its own and three
// events. The component keeps the settings in its fields; setters store a value first and pass it
// to the control only while it is live. Creating the window sends the stored range, step, position
// and colours in one go, and changing the direction repeats that with a new window. The window
// object points back to its component to fire events, and it may outlive the component until its
// last message has returned.
constexpr int kOnClick = 500;
constexpr int kOnFocus = 501;
constexpr int kOnKillFocus = 502;
// The system colours the bar starts with: COLOR_HIGHLIGHT and COLOR_WINDOW.
constexpr DWORD kHighlight = 0x8000000D;
// OnReqCache takes these two values as unchanged colours, so they must agree with the names
// HIGHLIGHT and WINDOW set in OnDefaultProperty.
constexpr DWORD kWindow = 0x80000005;

#define G(name) XE_COM_GET(Xe_ProgressBar, name)
#define S(name) XE_COM_SET(Xe_ProgressBar, name)
// The empty u"" turns the stringized name into a UTF-16 literal: OWN(Step, ...) gives u"Step" with
// get_Step and set_Step, so both accessors must exist.
#define OWN(name, kind, choices, defaultText, group)                                               \
    XeComOwnProp(u"" #name, G(name), S(name), kind, choices, defaultText, u"" #name " Property",   \
                 group)

} // namespace

// Called without an object, before any bar exists. As a member it may name fields such as m_nMin
// whatever their access.
std::vector<Xe_ComWrittenProp> Xe_ProgressBar::WrittenProps() {
    std::vector<Xe_ComWrittenProp> rows;
    for (const Xe_ComWrittenProp& row :
         XeComBaseProps({u"ID", u"Visible", XeComRowsOf::Place, u"Redraw", u"Enable", u"UserData",
                         u"TabOrder", u"TabStop"}))
        rows.push_back(row);
    // The base row is kept, but writing goes to this class's own set_DomainID.
    rows.push_back(XeComBaseProp(u"DomainID").Setter(S(DomainID)));
    rows.push_back(XeComBaseProp(u"Style"));
    rows.push_back(XeComBaseProp(u"LayoutRtl"));
    // The XE_COM_FIELD rows name a field and an apply step. ApplyRange and ApplySmooth read the
    // field, so they rely on the new value being stored already. The OWN rows go through their
    // get_ and set_ pair instead.
    const std::vector<Xe_ComWrittenProp> own = {
        XE_COM_FIELD(Xe_ProgressBar, Min, m_nMin, Number, 0, u"", u"0", 1,
                     &Xe_ProgressBar::ApplyRange),
        XE_COM_FIELD(Xe_ProgressBar, Max, m_nMax, Number, 0, u"", u"0", 1,
                     &Xe_ProgressBar::ApplyRange),
        OWN(Step, 0, u"", u"0", 1),
        OWN(Origin, 15, u"Horizontal,Vertical", u"Horizontal", 1),
        OWN(Pos, 0, u"", u"0", 1),
        XE_COM_FIELD(Xe_ProgressBar, Smooth, m_nSmooth, Number, 2, u"", u"TRUE", 1,
                     &Xe_ProgressBar::ApplySmooth),
        // The bar is drawn in the highlight colour, on the window colour.
        XeComOwnProp(u"BarColor", XE_COM_GET(Xe_Component, HilightColor), S(BarColor), 7, u"",
                     u"WINDOW", u"BarColor Property", 2),
        XeComOwnProp(u"BkColor", XE_COM_GET(Xe_Component, WindowColor), S(BkColor), 7, u"",
                     u"HIGHLIGHT", u"BkColor Property", 2),
    };
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

namespace {

#undef OWN
#undef G
#undef S

std::vector<Xe_ComWrittenMethod> ProgressMethods() {
    return {
        XeComBaseMethod(u"IsComposite"),
        XeComBaseMethod(u"SetFocus").Returns(1),
        XeComBaseMethod(u"MoveWindow"),
        XeComBaseMethod(u"GetForm"),
        XeComBaseMethod(u"GetType"),
        XeComOwnMethod(u"StepIt", XE_COM_METHOD(Xe_ProgressBar, StepIt), 0, 0, u"StepIt()"),
    };
}

// The ids are those the handlers of CProgressBar pass to FireEvent; a row and its handler must
// share the same constant.
std::vector<_EXPR_OBJEVENT_INFO> ProgressEvents() {
    return {
        {kOnClick, u"OnClick", 0, 0, u"OnClick(obj)", 1},
        {kOnFocus, u"OnFocus", 0, 0, u"OnFocus(obj)", 1},
        {kOnKillFocus, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 1},
    };
}

Xe_ComPropTable s_props("Xe_ProgressBar properties", 24, Xe_ComDefaults::Common,
                        Xe_ProgressBar::WrittenProps());
Xe_ComMethodTable s_methods("Xe_ProgressBar methods", 6, ProgressMethods());
Xe_ComEventTable s_events("Xe_ProgressBar events", 3, ProgressEvents());

} // namespace

XE_COM_PROPERTY_METHOD_BODIES(Xe_ProgressBar, s_props, s_methods)
XE_COM_EVENT_BODIES(Xe_ProgressBar, s_events)

// ---- the window

BEGIN_MESSAGE_MAP(CProgressBar, CProgressCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

LRESULT CProgressBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Counts the messages being handled, nested ones included, so that the object is not deleted
    // while one of its calls is still on the stack.
    ++m_nDepth;
    // Without a component the message map is passed over, since its handlers use m_pComponent
    // unchecked.
    const LRESULT result = m_pComponent ? CProgressCtrl::WindowProc(message, wParam, lParam)
                                        : DefWindowProc(message, wParam, lParam);
    // If an OnClick handler destroys the component, Orphan raises the depth from 1 to 2 and lowers
    // it to 1 again without deleting; the drop to 0 here then deletes. Nothing after this line may
    // touch a member.
    if (--m_nDepth == 0 && !m_pComponent) delete this;
    return result;
}

// Cuts the tie to the component and ends the window. The object is deleted here if no message is
// being handled, else by the outermost WindowProc, so the caller must not use it afterwards. It
// therefore has to be allocated with new.
void CProgressBar::Orphan() {
    m_pComponent = nullptr;
    // Held while the window goes, so its last messages do not delete this object.
    ++m_nDepth;
    if (m_hWnd) DestroyWindow();
    if (--m_nDepth == 0) delete this;
}

void CProgressBar::OnLButtonDown(UINT, POINT) {
    if (m_pComponent->IsRecording()) {
        const Xe_VariantList none;
        m_pComponent->Record(Xe_WString(u"Click"), &none);
    }
    // Tested again because recording may have led to the component's end. The first use needs no
    // test: WindowProc comes here only with a component.
    if (m_pComponent) m_pComponent->FireEvent(kOnClick, nullptr, nullptr);
}

void CProgressBar::OnSetFocus(HWND) {
    m_pComponent->FireEvent(kOnFocus, nullptr, nullptr);
}

void CProgressBar::OnKillFocus(HWND) {
    m_pComponent->FireEvent(kOnKillFocus, nullptr, nullptr);
}

// ---- the component

Xe_ProgressBar::Xe_ProgressBar() : m_strOrigin(u"Horizontal"), m_pBar(new CProgressBar(this)) {}

// m_pBar is cleared before Orphan, so that anything reaching the component while the window goes
// finds no bar.
Xe_ProgressBar::~Xe_ProgressBar() {
    CProgressBar* bar = m_pBar;
    m_pBar = nullptr;
    bar->Orphan();
}

const WCHAR* Xe_ProgressBar::GetDefaultProp() const {
    return u"pos";
}

// True once initialisation is over and the window exists. The Send functions use m_pBar unchecked,
// so they are called only behind this test or from the creation of the window.
bool Xe_ProgressBar::Live() const {
    return !IsInit() && m_pBar && m_pBar->m_hWnd;
}

CWnd* Xe_ProgressBar::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*,
                                        int controlId) {
    SetUseDefaultBind(0);
    SetComponentStyle(XE_COMSTYLE_WINDOW);
    HWND parent = GetParentWnd();
    const RECT rect = GetRect();
    // WS_VISIBLE is left out, so the window starts hidden and has to be shown separately, as
    // set_Origin does.
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    if (m_nSmooth) style |= PBS_SMOOTH;
    // Any text other than Vertical, in whatever case, gives a horizontal bar.
    if (m_strOrigin.CompareNoCase(u"Vertical") == 0) style |= PBS_VERTICAL;
    if (GetTabStop()) style |= WS_TABSTOP;
    if (!GetEnable()) style |= WS_DISABLED;
    if (!parent || !m_pBar->Create(style, rect, CWnd::FromHandle(parent), (UINT)controlId))
        return nullptr;
    ApplyControlSettings();
    CreateComponent(m_pBar);
    // Comes after the window was made with the component's own Enable, so that what the domain
    // says about Visible and Enable prevails.
    ApplyDomain();
    return m_pBar;
}

LONG Xe_ProgressBar::OnDestroyComponent() {
    // Only the window goes. The CProgressBar object stays, as its component is still set, and can
    // create a window again.
    if (m_pBar && m_pBar->m_hWnd) m_pBar->DestroyWindow();
    return 0;
}

// Fills the fields only; range, step and position reach the control when the window is created.
LONG Xe_ProgressBar::OnDefaultProperty() {
    m_nStep = 10;
    m_nMin = 0;
    m_nMax = 100;
    m_strOrigin = u"Horizontal";
    m_nSmooth = 1;
    m_nPos = 0;
    SetBorderInfo(Xe_WString(u"SUNKEN"));
    set_HilightColor(nullptr, Xe_Variant(u"HIGHLIGHT"));
    set_WindowColor(nullptr, Xe_Variant(u"WINDOW"));
    return 0;
}

LONG Xe_ProgressBar::OnReqCache(Xe_NamedStrList& attributes) {
    // Left out at 1, the value OnDefaultProperty sets.
    if (m_nSmooth != 1) XeComSave(attributes, u"Smooth", Xe_WString(u"FALSE"));
    if (m_nStep != 0) XeComSave(attributes, u"Step", m_nStep);
    // Every range and position reloads as it was: negative numbers and a maximum of 0
    // are saved too.
    XeComSave(attributes, u"Max", m_nMax);
    if (m_nMin != 0) XeComSave(attributes, u"Min", m_nMin);
    if (m_nPos != 0) XeComSave(attributes, u"Pos", m_nPos);
    if (!m_strOrigin.IsEmpty()) XeComSave(attributes, u"Origin", m_strOrigin);
    Xe_Variant text;
    // The colour is saved under the bar's own name BarColor, so the entry under the base name is
    // removed first. The same is done for WindowColor and BkColor.
    attributes.DelStr(u"HilightColor");
    get_HilightColor(nullptr, text);
    // A text starting with expr: is saved even when its present colour equals the default, or the
    // expression would be lost.
    if (GetHilightColor() != kHighlight || XeComIs(text.ToString().Left(5), u"expr:"))
        XeComSave(attributes, u"BarColor", text.ToString());
    attributes.DelStr(u"WindowColor");
    get_WindowColor(nullptr, text);
    if (GetWindowColor() != kWindow || XeComIs(text.ToString().Left(5), u"expr:"))
        XeComSave(attributes, u"BkColor", text.ToString());
    return 0;
}

LONG Xe_ProgressBar::OnAmbientPropertyChange(const Xe_WString& name, int flag,
                                             const Xe_VariantList* args, const Xe_Variant& value) {
    // Only the colours the bar leaves unset follow the form.
    if (Live()) {
        // A change of Style renews both colours, a change of one colour only that one. (DWORD)-1
        // marks a colour as unset.
        const bool style = name.CompareNoCase(u"Style") == 0;
        const bool unsetWindow = GetWindowColor() == (DWORD)-1;
        const bool unsetHighlight = GetHilightColor() == (DWORD)-1;
        if ((style || name.CompareNoCase(u"WindowColor") == 0) && unsetWindow) SendBkColor();
        if ((style || name.CompareNoCase(u"HilightColor") == 0) && unsetHighlight) SendBarColor();
    }
    return Xe_Component::OnAmbientPropertyChange(name, flag, args, value);
}

// Takes over Visible and Enable from the domain element; -1 means the domain leaves that setting
// alone. At design time nothing is taken over, so the component keeps its own settings.
void Xe_ProgressBar::ApplyDomain() {
    if (IsDesignTime() || m_strDomainID.IsEmpty() || !m_pContainer) return;
    const Xe_DomainElement* domain = m_pContainer->GetDomainElement(m_strDomainID);
    if (!domain) return;
    const int visible = domain->GetVisible(), enable = domain->GetEnable();
    // The base setter is named explicitly, so no override in this class or a derived one is run.
    if (visible != -1) Xe_Component::set_Visible(nullptr, Xe_Variant((LONG)visible));
    if (enable != -1) Xe_Component::set_Enable(nullptr, Xe_Variant((LONG)enable));
}

void Xe_ProgressBar::SendRange() {
    m_pBar->SetRange32(m_nMin, m_nMax);
}

void Xe_ProgressBar::SendBarColor() {
    m_pBar->SetBarColor(GetRGBColor(GetRealHilightColor(),
                                    m_pContainer ? m_pContainer->GetPlatformGlobal() : nullptr));
}

void Xe_ProgressBar::SendBkColor() {
    m_pBar->SetBkColor(GetRGBColor(GetRealWindowColor(),
                                   m_pContainer ? m_pContainer->GetPlatformGlobal() : nullptr));
}

void Xe_ProgressBar::ApplyControlSettings() {
    // The range must go first, because the control limits a position to its current range: with
    // Max 500 and Pos 300, a control still at its initial 0 to 100 would stop at 100.
    SendRange();
    m_pBar->SetStep(m_nStep);
    m_pBar->SetPos(m_nPos);
    SendBarColor();
    SendBkColor();
}

// ---- the rows' apply steps

void Xe_ProgressBar::ApplyRange() {
    if (Live()) SendRange();
}

void Xe_ProgressBar::ApplySmooth() {
    if (!Live()) return;
    // The first argument is the style removed, the second the style added: m_nSmooth 1 gives (0,
    // PBS_SMOOTH), 0 gives (PBS_SMOOTH, 0).
    m_pBar->ModifyStyle(m_nSmooth ? 0 : PBS_SMOOTH, m_nSmooth ? PBS_SMOOTH : 0);
    m_pBar->InvalidateRect(nullptr, TRUE);
}

// ---- properties and the method

XE_COM_DOMAIN_SETTER(Xe_ProgressBar)

LONG Xe_ProgressBar::get_Step(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nStep);
}

LONG Xe_ProgressBar::set_Step(const Xe_VariantList*, const Xe_Variant& value) {
    m_nStep = value.ToInteger();
    // A step of 0 would leave StepIt without effect, so it becomes 10. Negative steps are kept.
    if (m_nStep == 0) m_nStep = 10;
    if (Live()) m_pBar->SetStep(m_nStep);
    return 0;
}

LONG Xe_ProgressBar::get_Pos(const Xe_VariantList*, Xe_Variant& result) {
    // The control's own position: StepIt moves it.
    m_nPos = m_pBar && m_pBar->m_hWnd ? m_pBar->GetPos() : 0;
    return XeComAnswer(result, m_nPos);
}

LONG Xe_ProgressBar::set_Pos(const Xe_VariantList*, const Xe_Variant& value) {
    // The field keeps the number as given, while the control limits it: in a range of 0 to 100,
    // setting 150 stores 150, and get_Pos then reads back 100.
    m_nPos = value.ToInteger();
    if (Live()) m_pBar->SetPos(m_nPos);
    return 0;
}

LONG Xe_ProgressBar::method_StepIt(const Xe_VariantList*, Xe_Variant&) {
    // The control moves by its own step and starts over once it passes the maximum.
    if (m_pBar && m_pBar->m_hWnd) m_pBar->StepIt();
    return 0;
}

LONG Xe_ProgressBar::get_Origin(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strOrigin);
}

LONG Xe_ProgressBar::set_Origin(const Xe_VariantList*, const Xe_Variant& value) {
    m_strOrigin = value.ToString();
    // The new direction is already stored. Without a window, or while a running form initialises,
    // that is enough, as OnCreateComponent reads it later; at design time the control is remade
    // even during initialisation.
    if (!m_pBar || !m_pBar->m_hWnd || (IsInit() && !IsDesignTime())) return 0;
    // The direction is a style of the control's making: the control is made again.
    const int id = m_pBar->GetDlgCtrlID();
    // The id had to be read before this, since it goes with the window. The same CProgressBar
    // object is then used for the new one.
    m_pBar->DestroyWindow();
    if (!OnCreateComponent(nullptr, nullptr, id)) return 0;
    // The new window shows as the old one did.
    OnSetVisible(GetVisible());
    return 0;
}

LONG Xe_ProgressBar::set_BarColor(const Xe_VariantList* args, const Xe_Variant& value) {
    // The colour is kept as the component's HilightColor, which SendBarColor reads, so it must be
    // stored before sending. A failure is returned and the control keeps its colour.
    const LONG result = set_HilightColor(args, value);
    if (result != 0) return result;
    if (Live()) SendBarColor();
    return 0;
}

LONG Xe_ProgressBar::set_BkColor(const Xe_VariantList* args, const Xe_Variant& value) {
    // Kept as the component's WindowColor, in the same order as in set_BarColor.
    const LONG result = set_WindowColor(args, value);
    if (result != 0) return result;
    if (Live()) SendBkColor();
    return 0;
}
