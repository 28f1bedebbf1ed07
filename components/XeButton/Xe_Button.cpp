// The push button: its member tables, its properties, the caption from an expression
// or a domain element, the default and escape roles, the values it saves, and the
// making and ending of its window.
#include "components/XeButton/Xe_Button.h"

#include <xeport/debug.h>
#include <xeport/lasterror.h>
#include <xeport/user.h>
#include <xeport/userpaint.h>

#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComText.h"
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XePlatformLib/Xe_StyleInfo.h"
#include "XeClassLib/Xe_SysError.h"

namespace {

// G and S name a getter and a setter of the button by property name. They serve only the table
// below and are undefined again right after it.
#define G(name) XE_COM_GET(Xe_Button, name)
#define S(name) XE_COM_SET(Xe_Button, name)
// A row of the button's own, described by its name followed by " Property".
#define OWN(name, kind, choices, defaultText, group)                                               \
    XeComOwnProp(u"" #name, G(name), S(name), kind, choices, defaultText, u"" #name " Property",   \
                 group)

} // namespace

// Rows come in two runs: those copied from the base component, some with the kind or setter
// replaced, then the button's own. A replaced setter is what routes a write to the button, so a
// base row added without Setter keeps the base behaviour.
std::vector<Xe_ComWrittenProp> Xe_Button::WrittenProps() {
    std::vector<Xe_ComWrittenProp> rows;
    for (const WCHAR* name :
         {u"ID", u"Color", u"DisableColor", u"DisableBkColor", u"Visible", u"Enable", u"Value"})
        rows.push_back(XeComBaseProp(name));
    // A new dataset drops the record the expression made with the old one.
    rows.push_back(XeComBaseProp(u"BindDataset").Setter(S(BindDataset)));
    for (const Xe_ComWrittenProp& row : XeComBaseProps({u"Column", XeComRowsOf::Place}))
        rows.push_back(row);
    rows.push_back(XeComBaseProp(u"Redraw").Kind(5));
    for (const Xe_ComWrittenProp& row :
         XeComBaseProps({XeComRowsOf::Font, u"ToolTipText", u"Style", XeComRowsOf::Frame,
                         u"UserData", u"TabOrder", u"TabStop", XeComRowsOf::Drag, u"LayoutRtl"}))
        rows.push_back(row);
    rows.push_back(XeComBaseProp(u"DomainID").Setter(S(DomainID)));
    rows.push_back(XeComBaseProp(u"Text").Kind(22).Setter(S(Text)));
    // OWN rows go through a getter and setter of the class, because a write there does more than
    // store a value: it fetches a bitmap, derives the image index or tells the container about a
    // role. The field rows name a member directly, most with a step to run after a change.
    const std::vector<Xe_ComWrittenProp> own = {
        OWN(Expr, 1, u"", u"", 1),
        // The button's background is the component's button colour.
        XeComOwnProp(u"BKColor", XE_COM_GET(Xe_Component, ButtonColor), S(BKColor), 7, u"", u"-1",
                     u"BKColor Property", 2),
        OWN(DefaultButton, 2, u"", u"FALSE", 5),
        OWN(EscapeButton, 2, u"", u"FALSE", 5),
        OWN(ImageID, 3, u"", u"", 5),
        XE_COM_FIELD(Xe_Button, Appearance, m_strAppearance, Collated, 15, u"3D,Flat", u"3D", 2,
                     XeComRepaint, XE_COM_ON_CHANGE),
        XeComField<&Xe_Button::m_bButtonStyle, Xe_ComParse::Bool, XeComRepaint, XE_COM_ON_CHANGE>(
            u"ButtonStyle", 2, u"", u"FALSE", u"Style Property", 2),
        XE_COM_MARGINS(Xe_Button, XeComRepaint, XE_COM_ON_CHANGE),
        XE_COM_FIELD(Xe_Button, Cursor, m_strCursor, Collated, 15, kXeComCursorChoices, u"ARROW", 1,
                     &Xe_Button::ApplyCursor, XE_COM_ON_CHANGE | XE_COM_AFTER_INIT),
        XE_COM_FIELD(Xe_Button, AutoDraw, m_bAutoDraw, Bool, 2, u"", u"TRUE", 1, XeComRepaint,
                     XE_COM_ON_CHANGE),
        OWN(ImageStatus, 15, u"POP,PUSH,SELECT,DISABLE", u"POP", 1),
        XE_COM_FIELD(Xe_Button, Align, m_strAlign, Text, 15, u"Left,Center,Right", u"Center", 2,
                     XeComRepaint, XE_COM_ON_CHANGE),
        XE_COM_FIELD(Xe_Button, VAlign, m_strVAlign, Text, 15, u"Top,Middle,Bottom", u"Middle", 2,
                     XeComRepaint, XE_COM_ON_CHANGE),
        XE_COM_FIELD(Xe_Button, WordWrap, m_bWordWrap, Bool, 2, u"", u"FALSE", 2, XeComRepaint,
                     XE_COM_ON_CHANGE),
        XE_COM_FIELD(Xe_Button, Transparent, m_bTransparent, BoolText, 2, u"", u"FALSE", 2,
                     &Xe_Button::ApplyTransparent, XE_COM_ON_CHANGE | XE_COM_AFTER_INIT),
        XE_COM_FIELD(Xe_Button, SwapDirectionKey, m_bSwapDirectionKey, BoolText, 5, u"", u"FALSE",
                     5),
    };
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

namespace {

#undef OWN
#undef G
#undef S

// The rows are base methods picked by name. The 7 given to s_methods below equals the number of
// names listed here.
std::vector<Xe_ComWrittenMethod> ButtonMethods() {
    std::vector<Xe_ComWrittenMethod> rows;
    for (const WCHAR* name :
         {u"Click", u"IsComposite", u"MoveWindow", u"SetFocus", u"SetFont", u"GetForm", u"GetType"})
        rows.push_back(XeComBaseMethod(name));
    return rows;
}

Xe_ComPropTable s_props("Xe_Button properties", 56, Xe_ComDefaults::Common,
                        Xe_Button::WrittenProps());
Xe_ComMethodTable s_methods("Xe_Button methods", 7, ButtonMethods());
Xe_ComEventTable s_events("Xe_Button events", 13, XeComButtonEvents(XeComEv::OnClick));

} // namespace

// The click row is a parameter, so a caller can supply its own click event and still share the
// other rows. It goes first in the list.
std::vector<_EXPR_OBJEVENT_INFO> XeComButtonEvents(const _EXPR_OBJEVENT_INFO& click) {
    return XeComEvents({click, XeComEv::Focus, XeComEv::OnKeyDown, XeComEv::RButton, XeComEv::Hover,
                        XeComEv::Drag});
}

XE_COM_PROPERTY_METHOD_BODIES(Xe_Button, s_props, s_methods)
XE_COM_EVENT_BODIES(Xe_Button, s_events)

Xe_Button::Xe_Button()
    : m_strAppearance(u"3D"), m_strImageStatus(u"POP"), m_strAlign(u"Center"),
      m_strVAlign(u"Middle"), m_exprContext(nullptr, nullptr, nullptr, nullptr, nullptr) {}

// The container may be gone before the button, so it is checked with IsValid before the binding is
// undone. ReleaseBitmap makes the same check itself. A button that already went through
// OnDestroyComponent gets Unbind and Destroy a second time here.
Xe_Button::~Xe_Button() {
    ReleaseBitmap();
    if (m_pContainer && Xe_Object::IsValid(m_pContainer)) m_exprBinding.Unbind(*this);
    m_window.Destroy();
}

// ---- the base's operations

CWnd* Xe_Button::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int controlId) {
    SetUseDefaultBind(1);
    // The expression context gets its container and dataset before the window exists. The domain
    // element is applied only once there is a window, and a failed creation returns null with the
    // button's text, enable and visible state untouched by it.
    XeComPrepareExpression(m_exprContext, m_pContainer, m_strDatasetID);
    CWnd* window = m_window.CreateFor(this, controlId);
    if (window) ApplyDomain();
    return window;
}

LONG Xe_Button::OnDestroyComponent() {
    // The caller gets the result of Unbind. A window that fails to go is only reported to the
    // debug output and does not change that result.
    const LONG result = m_exprBinding.Unbind(*this);
    if (!m_window.Destroy()) OutputDebugStringW(XeSysErrorStr((int)GetLastError()));
    return result;
}

// Members are set directly and not through the setters, so nothing here repaints or calls a
// property's apply step. The default and escape flags and the expression keep their values. The
// texts must agree with the constructor and with the comparisons in OnReqCache.
LONG Xe_Button::OnDefaultProperty() {
    m_strAppearance = u"3D";
    m_bButtonStyle = 0;
    for (int& margin : m_nMargins) margin = 0;
    if (m_hBitmap) {
        ReleaseBitmap();
        m_strImageID.Empty();
    }
    m_strCursor.Empty();
    m_strImageStatus = u"POP";
    m_strAlign = u"Center";
    m_strVAlign = u"Middle";
    m_bWordWrap = 0;
    m_bTransparent = 0;
    m_bSwapDirectionKey = 0;
    m_bAutoDraw = 1;
    // Index 1 belongs to "POP" and has to be reset together with the text: set_ImageStatus returns
    // early on an unchanged text, so an old index would survive a later write of "POP".
    m_nImageIndex = 1;
    return 0;
}

// The colour shown as BKColor is the button colour, so the design background is taken from there
// too.
DWORD Xe_Button::GetDesignBkColor() {
    return GetRealButtonColor();
}

// Only values that differ from the defaults are written, so a missing attribute stands for its
// default. Changing a default means changing it here, in OnDefaultProperty, in the constructor and
// in the property row, or saved forms would read back differently.
LONG Xe_Button::OnReqCache(Xe_NamedStrList& attributes) {
    const Xe_WString on(u"TRUE");
    if (m_bDefault) XeComSave(attributes, u"DefaultButton", on);
    if (m_bEscape) XeComSave(attributes, u"EscapeButton", on);
    // Whatever counts as flat is saved as "FLAT", not as the text that was set.
    if (IsFlat()) XeComSave(attributes, u"Appearance", Xe_WString(u"FLAT"));
    if (!m_strImageID.IsEmpty()) XeComSave(attributes, u"ImageID", m_strImageID);
    const WCHAR* const margins[] = {u"LeftMargin", u"TopMargin", u"RightMargin", u"BottomMargin"};
    // The names follow the order of m_nMargins. Zero and negative margins are left out.
    for (int i = 0; i < 4; ++i)
        if (m_nMargins[i] > 0) XeComSave(attributes, margins[i], m_nMargins[i]);
    if (m_bButtonStyle) XeComSave(attributes, u"ButtonStyle", on);
    if (!m_strCursor.IsEmpty()) XeComSave(attributes, u"Cursor", m_strCursor);
    if (xe_stricmpW(m_strImageStatus, u"POP") != 0)
        XeComSave(attributes, u"ImageStatus", m_strImageStatus);
    if (xe_stricmpW(m_strAlign, u"Center") != 0) XeComSave(attributes, u"Align", m_strAlign);
    if (xe_stricmpW(m_strVAlign, u"Middle") != 0) XeComSave(attributes, u"VAlign", m_strVAlign);
    if (!m_bAutoDraw) XeComSave(attributes, u"AutoDraw", Xe_WString(u"FALSE"));
    if (m_bWordWrap) XeComSave(attributes, u"WordWrap", on);
    if (m_bTransparent) XeComSave(attributes, u"Transparent", on);
    if (m_bSwapDirectionKey) XeComSave(attributes, u"SwapDirectionKey", on);
    if (!m_expr.GetText().IsEmpty()) {
        XeComSave(attributes, u"Expr", m_expr.GetText());
        // The caption comes from the expression: the last text it showed is not kept.
        attributes.DelStr(u"text");
    }
    // The colour is saved under one name only: any ButtonColor entry already in the list is
    // removed and BKColor carries the value.
    if (IsSettedColor(XE_STYLECOLOR_BUTTON)) {
        attributes.DelStr(u"ButtonColor");
        XeComSave(attributes, u"BKColor", GetRGBColorValue(GetButtonColor()));
    }
    return 0;
}

// ---- the button's own operations

void Xe_Button::RedrawTransparentSiblings() {
    // A sibling higher in the z-order may show this button through itself, so a change here has to
    // reach it. GW_HWNDPREV steps upwards one sibling at a time until it gives null at the top.
    const HWND self = m_window.Handle();
    if (IsDesignTime() || !self) return;
    const HWND parent = ::GetParent(self);
    HWND above = GetWindow(self, GW_HWNDPREV);
    if (!parent || !above) return;
    RECT mine{};
    GetWindowRect(self, &mine);
    // GetWindowRect answers in screen coordinates. Mapping from a null window to the parent
    // converts both corners, taken as two points, so the area is in the parent's coordinates.
    MapWindowPoints(nullptr, parent, (POINT*)&mine, 2);
    for (; above; above = GetWindow(above, GW_HWNDPREV))
        XeComRepaintSeeThroughButton(above, parent, mine);
}

// The caption has three sources, tried in order: the expression, the domain element's text, then
// the stored text. An expression wins even when its result is empty, and a domain element that is
// not found falls through to m_strText.
Xe_WString Xe_Button::GetDisplayText() {
    Xe_DatasetComp* bound = m_pContainer && !m_strDatasetID.IsEmpty()
                                ? m_pContainer->GetDatasetComp(m_strDatasetID)
                                : nullptr;
    Xe_Dataset* dataset = bound ? bound->GetDataset() : nullptr;
    const int row = bound ? bound->GetRowPosition() : 0;
    if (!m_expr.GetText().IsEmpty()) {
        // Dataset and row are set again before each evaluation, because either may have changed
        // since the last one. Without a dataset the context gets null and row 0, and no binding is
        // made.
        m_exprContext.SetDefaultDataset(dataset);
        m_exprContext.SetRowPosition(row, row, 0, -1);
        if (dataset) m_exprBinding.Bind(*this, m_strDatasetID);
        Xe_Variant value;
        m_expr.ExecExpr(&m_exprContext, value);
        const Xe_WString caption = XeComAnswerText(value);
        // The result is stored directly, since set_Text would ask for a redraw. As it stays in
        // m_strText, it is also the caption left behind when the expression is later cleared and
        // no domain element gives one.
        if (!XeComSame(caption, m_strText)) m_strText = caption;
        return m_strText;
    }
    if (!m_strDomainID.IsEmpty() && m_pContainer) {
        if (const Xe_DomainElement* domain = m_pContainer->GetDomainElement(m_strDomainID))
            return domain->GetText();
    }
    return m_strText;
}

// Copies the domain element's values into the button's properties. At design time nothing is
// copied, although GetDisplayText still shows the element's text then.
void Xe_Button::ApplyDomain() {
    if (IsDesignTime() || m_strDomainID.IsEmpty() || !m_pContainer) return;
    const Xe_DomainElement* domain = m_pContainer->GetDomainElement(m_strDomainID);
    if (!domain) return;
    // The element's values are copied first: a setter may reach the form again.
    const Xe_WString text = domain->GetText();
    const int enable = domain->GetEnable(), visible = domain->GetVisible();
    if (!text.IsEmpty()) set_Text(nullptr, Xe_Variant(text));
    // -1 means the element has no say, and the button keeps its own state. The qualified calls go
    // straight to the base setters, past any override.
    if (enable != -1) Xe_Component::set_Enable(nullptr, Xe_Variant((LONG)enable));
    if (visible != -1) Xe_Component::set_Visible(nullptr, Xe_Variant((LONG)visible));
}

// Anything but "3D" is flat, an empty or unknown text included.
int Xe_Button::IsFlat() const {
    return xe_stricmpW(m_strAppearance, u"3D") != 0 ? 1 : 0;
}

// Does nothing while IsInit holds, so setters run during that phase do not each cause a redraw.
void Xe_Button::Repaint() {
    if (!IsInit()) Redraw(1);
}

// The container made the bitmap and has to destroy it. The handle is cleared even when the
// container is gone, so a second call does nothing. m_strImageID is left to the caller.
void Xe_Button::ReleaseBitmap() {
    if (!m_hBitmap) return;
    if (m_pContainer && Xe_Object::IsValid(m_pContainer)) m_pContainer->DestroyBitmap(m_hBitmap);
    m_hBitmap = nullptr;
}

// Needs a container, which SetRole checks before calling. Gives null when the button is not in the
// container's list.
Xe_ComponentWrapper* Xe_Button::OwnWrapper() {
    Xe_ComponentWrapperList& list = m_pContainer->GetComponentList();
    const int at = list.FindComponent(static_cast<const Xe_Object*>(this));
    return at >= 0 ? list.GetItem(at) : nullptr;
}

// ---- the rows' apply steps

void Xe_Button::ApplyCursor() {
    // Before the window exists only the stored name changes.
    if (m_window.Handle()) m_window.Get()->LoadNamedCursor(m_strCursor);
}

void Xe_Button::ApplyTransparent() {
    if (m_window.Handle()) m_window.Get()->SetTransparent(m_bTransparent);
}

// ---- properties

LONG Xe_Button::set_Text(const Xe_VariantList* args, const Xe_Variant& value) {
    // Without a container the base setter does all the work. Otherwise an equal text ends early
    // without a redraw. The redraw depends on GetRedraw alone and, unlike Repaint, does not ask
    // IsInit.
    if (!m_pContainer) return Xe_Component::set_Text(args, value);
    const Xe_WString text = value.ToString();
    if (XeComSame(text, m_strText)) return 0;
    m_strText = text;
    if (GetRedraw()) Redraw(0);
    return 0;
}

XE_COM_DOMAIN_SETTER(Xe_Button)

LONG Xe_Button::set_BindDataset(const Xe_VariantList* args, const Xe_Variant& value) {
    // The base setter runs first, so the comparison below is made after the change of dataset. A
    // binding to "ds1" survives a change to "DS1" but is undone for "ds2"; the next GetDisplayText
    // with an expression then binds to the new dataset.
    const LONG result = Xe_Component::set_BindDataset(args, value);
    const Xe_WString& bound = m_exprBinding.DatasetId();
    if (!bound.IsEmpty() && bound.CompareNoCase(m_strDatasetID) != 0) m_exprBinding.Unbind(*this);
    return result;
}

LONG Xe_Button::get_Expr(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_expr.GetText());
}

// Only the expression is replaced here. It is evaluated when GetDisplayText next runs, so
// m_strText holds the earlier caption until then.
LONG Xe_Button::set_Expr(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    if (XeComSame(text, m_expr.GetText())) return 0;
    m_expr.SetExpr(text);
    if (GetRedraw()) Repaint();
    return 0;
}

LONG Xe_Button::set_BKColor(const Xe_VariantList* args, const Xe_Variant& value) {
    return set_ButtonColor(args, Xe_Variant(value.ToString()));
}

// Shared by both roles; flag is the member of the role being set. While IsInit holds or without a
// container only the flag is stored. Afterwards the container is told as well: it gets this
// button's wrapper when the role is switched on and null when it is switched off.
LONG Xe_Button::SetRole(int& flag, const Xe_Variant& value, bool isDefault) {
    const int on = XeComIsTrue(value);
    if (on == flag) return 0;
    flag = on;
    if (IsInit() || !m_pContainer) return 0;
    Xe_ComponentWrapper* wrapper = on ? OwnWrapper() : nullptr;
    if (isDefault)
        m_pContainer->SetDefaultComponent(wrapper);
    else
        m_pContainer->SetEscapeComponent(wrapper);
    return 0;
}

LONG Xe_Button::get_DefaultButton(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_bDefault);
}

LONG Xe_Button::set_DefaultButton(const Xe_VariantList*, const Xe_Variant& value) {
    return SetRole(m_bDefault, value, true);
}

LONG Xe_Button::get_EscapeButton(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_bEscape);
}

LONG Xe_Button::set_EscapeButton(const Xe_VariantList*, const Xe_Variant& value) {
    return SetRole(m_bEscape, value, false);
}

LONG Xe_Button::get_ImageID(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strImageID);
}

LONG Xe_Button::set_ImageID(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString id = value.ToString();
    // Ids are compared by exact case, unlike the status text below.
    if (xe_strcmpW(id, m_strImageID) == 0) return 0;
    m_strImageID = id;
    // The old bitmap must go before m_hBitmap is overwritten, or its handle would be lost. An
    // empty id stops here and leaves the button without an image.
    ReleaseBitmap();
    // Fetched while the form is read too: the first paint has it.
    if (!id.IsEmpty() && m_pContainer) m_hBitmap = m_pContainer->CreateBitmap(id);
    Repaint();
    return 0;
}

LONG Xe_Button::get_ImageStatus(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strImageStatus);
}

LONG Xe_Button::set_ImageStatus(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    if (xe_stricmpW(text, m_strImageStatus) == 0) return 0;
    m_strImageStatus = text;
    static const WCHAR* const kStates[] = {u"POP", u"PUSH", u"SELECT", u"DISABLE"};
    // The index counts from 1 in the order of kStates: "SELECT" is found at i = 2 and gives 3. An
    // unknown text is kept as the status but uses index 1, as "POP" does.
    m_nImageIndex = 1;
    for (int i = 0; i < 4; ++i)
        if (xe_stricmpW(text, kStates[i]) == 0) m_nImageIndex = i + 1;
    Repaint();
    return 0;
}
