// The static text: its member tables, its text from a value, an expression or a domain
// element, its look properties, repainting on the form and the values it saves.
#include "components/XeStatic/Xe_Static.h"

#include <xeport/user.h>
#include <xeport/userpaint.h>

#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComText.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeClassLib/Xe_Currency.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "components/XeStatic/Xe_StaticWin32.h"
#include "XePlatformLib/Xe_StyleInfo.h"

namespace {

// These shorthands last until the #undef after WrittenProps. OWN takes one token and makes the
// row's name, both accessors and its description from it, so OWN(Expr, ...) also yields the text
// "Expr Property".
#define G(name) XE_COM_GET(Xe_Static, name)
#define S(name) XE_COM_SET(Xe_Static, name)
#define OWN(name, kind, choices, defaultText, group)                                               \
    XeComOwnProp(u"" #name, G(name), S(name), kind, choices, defaultText, u"" #name " Property",   \
                 group)

} // namespace

// Runs while s_props below is being constructed, which is before main, so it must not rely on
// objects that other source files construct dynamically.
std::vector<Xe_ComWrittenProp> Xe_Static::WrittenProps() {
    std::vector<Xe_ComWrittenProp> rows;
    for (const Xe_ComWrittenProp& row :
         XeComBaseProps({u"ID", u"Color", u"BkColor", u"Border", u"DisableBkColor", u"Visible",
                         u"Enable", u"BindDataset", u"Column", XeComRowsOf::Place, u"Redraw",
                         XeComRowsOf::Font, u"Style", u"UserData"}))
        rows.push_back(row);
    rows.push_back(XeComBaseProp(u"TabOrder").Kind(5));
    rows.push_back(XeComBaseProp(u"DomainID").Setter(S(DomainID)));
    for (const WCHAR* name : {u"BorderColor", u"DkShadowColor", u"Hilight3dColor"})
        rows.push_back(XeComBaseProp(name));
    rows.push_back(XeComBaseProp(u"Face3dColor").Describe(u"Face3dColor Property"));
    rows.push_back(XeComBaseProp(u"ShadowColor"));
    // Text is the value property (flag word 1); its getter stays the base's.
    rows.push_back(XeComBaseProp(u"Text").Setter(S(Text)).Kind(22).Group(1));
    rows.push_back(OWN(Expr, 1, u"", u"", 1));
    rows.push_back(XeComBaseProp(u"Value").Setter(S(Value)).Kind(1).Group(1));
    // Align and Type have accessors of their own because their setters do more than store a text:
    // Align also sets m_nAlign, and Type replaces unknown words. VAlign, VClip, WordWrap and
    // LineSpacing are plain fields and name their member in the row directly.
    rows.push_back(OWN(Align, 15, u"Left,Center,Right", u"LEFT", 1));
    rows.push_back(XE_COM_FIELD(Xe_Static, VAlign, m_strVAlign, Text, 15, u"Top,Middle,Bottom",
                                u"TOP", 1, XeComRepaintLive));
    rows.push_back(XE_COM_FIELD(Xe_Static, VClip, m_strVClip, Text, 15, u"None,Top,Bottom,Both",
                                u"BOTTOM", 1, XeComRepaintLive));
    rows.push_back(OWN(Type, 15, u"Label,Groupbox", u"LABEL", 1));
    rows.push_back(XE_COM_FIELD(Xe_Static, WordWrap, m_bWordWrap, Bool, 2, u"", u"FALSE", 2,
                                XeComRepaint, XE_COM_ON_CHANGE));
    rows.push_back(XE_COM_FIELD(Xe_Static, LineSpacing, m_nLineSpacing, Number, 0, u"", u"0", 2,
                                XeComRepaintLive, XE_COM_ON_CHANGE));
    rows.push_back(XeComBaseProp(u"LayoutRtl"));
    return rows;
}

namespace {

#undef OWN
#undef G
#undef S

std::vector<Xe_ComWrittenMethod> StaticMethods() {
    std::vector<Xe_ComWrittenMethod> rows;
    for (const WCHAR* name : {u"IsComposite", u"MoveWindow", u"SetFont", u"GetForm", u"GetType"})
        rows.push_back(XeComBaseMethod(name));
    return rows;
}

Xe_ComPropTable s_props("Xe_Static properties", 40, Xe_ComDefaults::Common,
                        Xe_Static::WrittenProps());
Xe_ComMethodTable s_methods("Xe_Static methods", 5, StaticMethods());

// Equal without regard to case (locale collation), as the look properties compare.
bool Same(const Xe_WString& text, const WCHAR* word) {
    return xe_stricmpW(text, word) == 0;
}

} // namespace

XE_COM_PROPERTY_METHOD_BODIES(Xe_Static, s_props, s_methods)

Xe_Static::Xe_Static() : m_exprContext(nullptr, nullptr, nullptr, nullptr, nullptr) {
    // Without a window the static cannot paint itself, so the form's call of OnDraw is what
    // reaches the painter. The painter keeps a pointer back to this object and is deleted in the
    // destructor.
    SetComponentStyle(XE_COMSTYLE_WINDOWLESS);
    m_pPainter = new Xe_StaticWin32(this);
}

Xe_Static::~Xe_Static() {
    delete m_pPainter;
    // The container may already be gone when the static dies, so the stored pointer is checked
    // with IsValid before the binding is undone.
    if (m_pContainer && Xe_Object::IsValid(m_pContainer)) m_exprBinding.Unbind(*this);
}

// ---- the base's operations

CWnd* Xe_Static::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int) {
    // The expression context is prepared before the component is created. The domain comes last,
    // so a domain element's non-empty text replaces a Text that was set earlier. The null result
    // matches the windowless style: there is no window to hand back.
    SetUseDefaultBind(1);
    XeComPrepareExpression(m_exprContext, m_pContainer, m_strDatasetID);
    CreateComponent((CWnd*)nullptr);
    ApplyDomain();
    return nullptr;
}

LONG Xe_Static::OnDestroyComponent() {
    // The destructor calls Unbind as well, so one static can go through it twice.
    return m_exprBinding.Unbind(*this);
}

// The look values here must agree with those OnReqCache compares against and with the defaults in
// the property rows. If one place changes alone, a saved form can come back with a different look.
// m_nAlign is set together with m_strAlign because the painter reads both.
LONG Xe_Static::OnDefaultProperty() {
    m_nAlign = 0;
    m_strAlign = u"LEFT";
    m_strVAlign = u"TOP";
    m_strVClip = u"BOTTOM";
    m_strType = u"LABEL";
    m_bWordWrap = 0;
    m_nLineSpacing = 0;
    SetBorderInfo(Xe_WString(u"DEFAULT"));
    return 0;
}

LONG Xe_Static::GetDefaultBorderValue(Xe_WString& border) {
    border = u"DEFAULT";
    return 0;
}

LONG Xe_Static::OnDraw(HDC dc, int x, int y) {
    // At design time a static with Visible off is still drawn, so it can be seen and selected on
    // the form.
    if (!GetVisible() && !IsDesignTime()) return 0;
    return m_pPainter->Draw(dc, x, y);
}

RECT Xe_Static::GetRelateRect() {
    return GetRect();
}

// A background that may be see-through lets the form's background show again.
LONG Xe_Static::OnRedraw(int) {
    // The argument is ignored and the component's own colour decides. A background that comes from
    // a style does not count here, unlike in IsBackgroundTransparent, so such a static still
    // passes 1.
    return Xe_Component::OnRedraw(GetSettedBKColor() ? 0 : 1);
}

// Both places are only marked for a later paint. The old one grows by 1 pixel and is erased; the
// new one grows by 51 and takes child windows and frames along. After scrolling, a new rectangle
// of (100,100)-(200,120) invalidates (49,49)-(251,171).
LONG Xe_Static::OnMoveWindow(const RECT& newRect, const RECT& oldRect) {
    HWND parent = GetParentWnd();
    if (!parent) return 0;
    RECT before = XeComScrolled(oldRect, parent);
    RECT after = XeComScrolled(newRect, parent);
    InflateRect(&before, 1, 1);
    InflateRect(&after, 51, 51);
    InvalidateRect(parent, &before, TRUE);
    RedrawWindow(parent, &after, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
    return 0;
}

// A value is written when it differs from its default, compared without regard to case, so "left"
// and "LEFT" both leave Align out of the saved attributes.
LONG Xe_Static::OnReqCache(Xe_NamedStrList& attributes) {
    if (!Same(m_strAlign, u"Left")) XeComSave(attributes, u"Align", m_strAlign);
    if (!Same(m_strVAlign, u"Top")) XeComSave(attributes, u"VAlign", m_strVAlign);
    if (!Same(m_strVClip, u"Bottom")) XeComSave(attributes, u"VClip", m_strVClip);
    if (!Same(m_strType, u"LABEL")) XeComSave(attributes, u"Type", m_strType);
    if (!m_expr.GetText().IsEmpty()) {
        XeComSave(attributes, u"Expr", m_expr.GetText());
        // The text is the expression's last answer: the expression is what is kept.
        attributes.DelStr(u"text");
    }
    if (!Same(m_strBorder, u"DEFAULT")) XeComSave(attributes, u"Border", m_strBorder);
    if (m_bWordWrap) XeComSave(attributes, u"WordWrap", Xe_WString(u"TRUE"));
    if (m_nLineSpacing != 0) XeComSave(attributes, u"LineSpacing", m_nLineSpacing);
    return 0;
}

// A change of the data reaches the expression's answer at the next paint.
LONG Xe_Static::OnLoadCompleted(const Xe_WString& datasetId, int code, const Xe_WString& message,
                                int reason) {
    // The base handles the notice first. The dataset id is not compared with m_strDatasetID, so
    // news of another dataset also repaints a static that has an expression. Nothing is evaluated
    // here; GetDisplayText does that while painting.
    const LONG result = Xe_Component::OnLoadCompleted(datasetId, code, message, reason);
    if (!m_expr.GetText().IsEmpty() && !IsInit() && GetRedraw() == 1) OnRedraw(1);
    return result;
}

LONG Xe_Static::OnColumnChanged(const Xe_WString& datasetId, const Xe_WString& columnId,
                                const Xe_Variant& oldValue, const Xe_Variant& newValue, int row) {
    const LONG result = Xe_Component::OnColumnChanged(datasetId, columnId, oldValue, newValue, row);
    if (!m_expr.GetText().IsEmpty() && !IsInit() && GetRedraw() == 1) OnRedraw(1);
    return result;
}

// ---- the text

Xe_WString Xe_Static::Evaluate(bool lookup) {
    // These starting values stay when lookup is off or the dataset is not found. They are written
    // to the context on every call, so a dataset or row from an earlier evaluation does not
    // linger.
    Xe_Dataset* dataset = nullptr;
    int row = 0;
    if (lookup && m_pContainer && !m_strDatasetID.IsEmpty()) {
        if (Xe_DatasetComp* bound = m_pContainer->GetDatasetComp(m_strDatasetID)) {
            dataset = bound->GetDataset();
            row = bound->GetRowPosition();
        }
    }
    // An expression set while the form is read names the form's members already.
    if (!m_exprContext.GetParentCtx() && m_pContainer)
        XeComPrepareExpression(m_exprContext, m_pContainer, Xe_WString());
    m_exprContext.SetDefaultDataset(dataset);
    m_exprContext.SetRowPosition(row, row, 0, -1);
    Xe_Variant value;
    m_expr.ExecExpr(&m_exprContext, value);
    return XeComAnswerText(value);
}

// Writes m_strText directly instead of going through set_Text, and leaves repainting to the
// caller. The setters repaint when this returns true; GetDisplayText must not, because it already
// runs inside a paint.
bool Xe_Static::TakeAnswer(const Xe_WString& answer) {
    if (XeComSame(answer, m_strText)) return false;
    m_strText = answer;
    return true;
}

// The painter calls this for every draw, so an expression is evaluated each time and Text changes
// as a side effect. A domain ID the container does not know falls through to the stored text.
Xe_WString Xe_Static::GetDisplayText() {
    if (!m_expr.GetText().IsEmpty()) {
        TakeAnswer(Evaluate(true));
        return m_strText;
    }
    if (!m_strDomainID.IsEmpty() && m_pContainer) {
        if (const Xe_DomainElement* domain = m_pContainer->GetDomainElement(m_strDomainID))
            return domain->GetText();
    }
    return m_strText;
}

void Xe_Static::ApplyDomain() {
    // At design time the domain's values are not copied into the properties, so the form keeps the
    // ones entered there.
    if (IsDesignTime() || m_strDomainID.IsEmpty() || !m_pContainer) return;
    const Xe_DomainElement* domain = m_pContainer->GetDomainElement(m_strDomainID);
    if (!domain) return;
    // The element's values are copied first: a setter may reach the form again.
    const Xe_WString text = domain->GetText();
    const int visible = domain->GetVisible(), enable = domain->GetEnable();
    if (!text.IsEmpty()) set_Text(nullptr, Xe_Variant(text));
    // For Visible and Enable, -1 means the domain gives no value and the static keeps its own; 0
    // is a real value and is applied.
    if (visible != -1) Xe_Component::set_Visible(nullptr, Xe_Variant((LONG)visible));
    if (enable != -1) Xe_Component::set_Enable(nullptr, Xe_Variant((LONG)enable));
}

int Xe_Static::IsBackgroundTransparent() const {
    if (GetSettedBKColor()) return 0;
    // The loop takes null styles in its stride, and (DWORD)-1 marks a style without a background
    // colour. One style with a colour is enough to make the static opaque.
    for (const Xe_StyleTemplate* style : {m_pStyleTemplate, m_pComponentStyle})
        if (style && style->GetColor(XE_STYLECOLOR_BACKGROUND) != (DWORD)-1) return 0;
    return 1;
}

void Xe_Static::Repaint() {
    XeComRepaintLive(*this);
}

// ---- properties

LONG Xe_Static::set_Text(const Xe_VariantList* args, const Xe_Variant& value) {
    // A currency value is turned into its formatted text first, so the base receives a string
    // rather than the raw amount.
    if (value.vt == XE_VAR_CURRENCY)
        return Xe_Component::set_Text(args, Xe_Variant(value.ToCurrency().GetFormatString(0)));
    return Xe_Component::set_Text(args, value);
}

XE_COM_DOMAIN_SETTER(Xe_Static)

LONG Xe_Static::get_Expr(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_expr.GetText());
}

LONG Xe_Static::set_Expr(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // The expression must be set before the binding and the evaluation below, since Evaluate runs
    // m_expr.
    m_expr.SetExpr(text);
    // An empty expression leaves the last answer as the text.
    if (text.IsEmpty()) return 0;
    if (!IsDesignTime() && m_pContainer && !m_strDatasetID.IsEmpty() &&
        m_pContainer->GetDatasetComp(m_strDatasetID))
        m_exprBinding.Bind(*this, m_strDatasetID);
    // Evaluated at once, so that Text can be read before the first paint. At design time lookup is
    // off, which means row 0 and no dataset.
    if (TakeAnswer(Evaluate(!IsDesignTime()))) Repaint();
    return 0;
}

LONG Xe_Static::set_Value(const Xe_VariantList* args, const Xe_Variant& value) {
    if (!m_pContainer) return Xe_Component::set_Text(args, value);
    // With no expression, Value acts as another way to set Text.
    if (m_expr.GetText().IsEmpty()) return Xe_Component::set_Text(nullptr, value);
    // The expression decides the text; the value given only asks for a new answer.
    const bool lookup = !IsDesignTime() && !m_strDatasetID.IsEmpty() && !m_strColumn.IsEmpty();
    // Without both a dataset and a column, the expression is answered at row 0 with no dataset.
    if (TakeAnswer(Evaluate(lookup))) Repaint();
    return 0;
}

LONG Xe_Static::get_Align(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strAlign);
}

// Keeps two forms in step: m_strAlign, which get_Align returns and the group box caption uses, and
// m_nAlign, which becomes a DrawText flag. "right" is stored as written with code 2; an unknown
// word such as "top" becomes "Left" with code 0.
LONG Xe_Static::set_Align(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    m_strAlign = text;
    if (Same(text, u"CENTER")) {
        m_nAlign = 1;
    } else if (Same(text, u"RIGHT")) {
        m_nAlign = 2;
    } else if (Same(text, u"VCENTER")) {
        // VCENTER sets two properties at once: the text is centred across, and VAlign becomes
        // Middle.
        m_nAlign = 1;
        m_strVAlign = u"Middle";
    } else {
        m_nAlign = 0;
        m_strAlign = u"Left";
    }
    Repaint();
    return 0;
}

LONG Xe_Static::get_Type(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strType);
}

LONG Xe_Static::set_Type(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    // "groupbox" keeps the caller's spelling and any other word turns into LABEL, so code that
    // reads the type has to compare it without regard to case.
    m_strType = Same(text, u"GROUPBOX") ? text : Xe_WString(u"LABEL");
    Repaint();
    return 0;
}
