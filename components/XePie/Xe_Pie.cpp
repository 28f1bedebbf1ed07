// The pie: its member tables, its values kept in order once it is set up, its
// outline and fill properties, repainting on the form and the values it saves.
#include "components/XePie/Xe_Pie.h"

#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComText.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "components/XePie/Xe_PieWin32.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Publishes a pie's properties, keeps its values within their limits and passes drawing to a
// painter object. The pie is windowless: it is drawn into a DC handed to it, and repainting goes
// through the parent window. Setters store value limits unchecked while the component is in its
// init state and clamp them afterwards, then ask for a repaint. Saving writes only what differs
// from the defaults set in OnDefaultProperty, so those defaults and the tests in OnReqCache must
// stay in step.
constexpr LONG kBadArgument = XE_MSG_BAD_ARGUMENT;

#define G(name) XE_COM_GET(Xe_Pie, name)
#define S(name) XE_COM_SET(Xe_Pie, name)
#define OWN(name, kind, choices, defaultText, group)                                               \
    XeComOwnProp(u"" #name, G(name), S(name), kind, choices, defaultText, u"" #name " Property",   \
                 group)

// Shared rows come first, then TabOrder and BkColor, then the pie's own. LineColor reads and
// writes the base component's Color, so there is no separate field for it, and OnReqCache has to
// rename the saved entry to match.
std::vector<Xe_ComWrittenProp> PieProps() {
    std::vector<Xe_ComWrittenProp> rows;
    for (const Xe_ComWrittenProp& row :
         XeComBaseProps({u"ID", u"Visible", XeComRowsOf::Place, u"Redraw", u"UserData"}))
        rows.push_back(row);
    rows.push_back(XeComBaseProp(u"TabOrder").Kind(5));
    rows.push_back(XeComBaseProp(u"BkColor"));
    const std::vector<Xe_ComWrittenProp> own = {
        OWN(BackgroundStyle, 15, u"Solid,Null,Vert,Horz,Cross,LDiagonal,RDiagonal,DiagonalCross",
            u"SOLID", 2),
        OWN(Origin, 1, u"", u"DEFAULT", 1),
        OWN(MinValue, 0, u"", u"0", 1),
        OWN(MaxValue, 0, u"", u"100", 1),
        OWN(BeginValue, 0, u"", u"0", 1),
        OWN(EndValue, 0, u"", u"100", 1),
        OWN(LineWidth, 0, u"", u"1", 2),
        OWN(LineStyle, 15, u"Solid,Dash,Dot", u"SOLID", 2),
        // The line colour is the component's colour under another name.
        XeComOwnProp(u"LineColor", XE_COM_GET(Xe_Component, Color), XE_COM_SET(Xe_Component, Color),
                     7, u"", u"#000000", u"LineColor Property", 2),
    };
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

#undef OWN
#undef G
#undef S

std::vector<Xe_ComWrittenMethod> PieMethods() {
    std::vector<Xe_ComWrittenMethod> rows;
    for (const WCHAR* name : {u"IsComposite", u"MoveWindow", u"GetForm", u"GetType"})
        rows.push_back(XeComBaseMethod(name));
    return rows;
}

Xe_ComPropTable s_props("Xe_Pie properties", 21, Xe_ComDefaults::Common, PieProps());
// The 4 equals the number of names PieMethods lists; the two need to change together.
Xe_ComMethodTable s_methods("Xe_Pie methods", 4, PieMethods());

bool Same(const Xe_WString& text, const WCHAR* word) {
    return xe_stricmpW(text, word) == 0;
}

// The text when it is one of the words (any case), else the fallback.
} // namespace

XE_COM_PROPERTY_METHOD_BODIES(Xe_Pie, s_props, s_methods)

Xe_Pie::Xe_Pie() {
    SetComponentStyle(XE_COMSTYLE_WINDOWLESS);
    // The painter gets a pointer back to this pie, belongs to it and is deleted in the destructor.
    m_pPainter = new Xe_PieWin32(this);
}

Xe_Pie::~Xe_Pie() {
    delete m_pPainter;
}

// ---- the base's operations

CWnd* Xe_Pie::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int) {
    CreateComponent((CWnd*)nullptr);
    ApplyDomain();
    return nullptr;
}

// Writes the fields directly, past the setters, so nothing is clamped or repainted on the way. The
// geometry is worked out once, when all the values are in.
LONG Xe_Pie::OnDefaultProperty() {
    m_strBackgroundStyle = u"SOLID";
    m_nLineWidth = 1;
    m_strLineStyle = u"SOLID";
    m_strOrigin = u"DEFAULT";
    m_nMin = 0;
    m_nBegin = 0;
    m_nMax = 100;
    m_nEnd = 100;
    m_pPainter->CalcGeometry();
    return 0;
}

LONG Xe_Pie::OnDraw(HDC dc, int x, int y) {
    // A hidden pie is still drawn at design time.
    if (!GetVisible() && !IsDesignTime()) return 0;
    return m_pPainter->Draw(dc, x, y);
}

LONG Xe_Pie::OnRedraw(int erase) {
    if (IsInit()) return 0;
    // The line width goes along with the rectangle so that the outline can be taken into account.
    XeComRedrawOutlined(GetParentWnd(), GetRelateRect(), m_nLineWidth, erase);
    return 0;
}

LONG Xe_Pie::OnMoveWindow(const RECT& newRect, const RECT& oldRect) {
    XeComInvalidateMoved(GetParentWnd(), newRect, oldRect);
    m_pPainter->CalcGeometry();
    return 0;
}

// Saving can change the live pie: with a minimum of 10 and a begin of 0, the begin becomes 10 and
// is written as 10. The geometry is therefore worked out again at the end.
LONG Xe_Pie::OnReqCache(Xe_NamedStrList& attributes) {
    if (!Same(m_strBackgroundStyle, u"SOLID"))
        XeComSave(attributes, u"BackgroundStyle", m_strBackgroundStyle);
    const int color = attributes.FindId(u"Color");
    if (color >= 0) {
        // The value is read through its index before DelStr removes the entry, after which that
        // index would no longer stand for it. The colour is then saved only as LineColor.
        const Xe_WString value = attributes.Str(color);
        XeComSave(attributes, u"LineColor", value);
        attributes.DelStr(u"Color");
    }
    if (!Same(m_strLineStyle, u"SOLID")) XeComSave(attributes, u"LineStyle", m_strLineStyle);
    if (m_nLineWidth != 1) XeComSave(attributes, u"LineWidth", m_nLineWidth);
    if (!Same(m_strOrigin, u"DEFAULT")) XeComSave(attributes, u"Origin", m_strOrigin);
    if (m_nMin != 0) XeComSave(attributes, u"MinValue", m_nMin);
    if (m_nMax != 100) XeComSave(attributes, u"MaxValue", m_nMax);
    // Saving mends only what would not reload in order: a begin below the minimum and
    // an end above the maximum.
    if (m_nBegin < m_nMin) m_nBegin = m_nMin;
    if (m_nBegin != 0) XeComSave(attributes, u"BeginValue", m_nBegin);
    if (m_nEnd > m_nMax) m_nEnd = m_nMax;
    if (m_nEnd != 100) XeComSave(attributes, u"EndValue", m_nEnd);
    m_pPainter->CalcGeometry();
    return 0;
}

// Does nothing at design time, without a domain ID or without a container. A domain visibility of
// -1 leaves the pie's own setting, and any other value goes through the base class's setter.
void Xe_Pie::ApplyDomain() {
    if (IsDesignTime() || m_strDomainID.IsEmpty() || !m_pContainer) return;
    const Xe_DomainElement* domain = m_pContainer->GetDomainElement(m_strDomainID);
    if (domain && domain->GetVisible() != -1)
        Xe_Component::set_Visible(nullptr, Xe_Variant((LONG)domain->GetVisible()));
}

// Setters repaint through here, so a pie whose Redraw is not 1 takes new values without being
// painted for each one.
void Xe_Pie::Repaint() {
    if (GetRedraw() == 1) Redraw(1);
}

// ---- properties

LONG Xe_Pie::get_BackgroundStyle(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strBackgroundStyle);
}

LONG Xe_Pie::set_BackgroundStyle(const Xe_VariantList*, const Xe_Variant& value) {
    // SOLID is missing from the words because it is the fallback: an unknown text and SOLID itself
    // both end up as SOLID.
    m_strBackgroundStyle = XeComChoiceOr(
        value.ToString(), u"VERT,HORZ,CROSS,LDIAGONAL,RDIAGONAL,DIAGONALCROSS,NULL", u"SOLID");
    Repaint();
    return 0;
}

LONG Xe_Pie::get_Origin(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strOrigin);
}

LONG Xe_Pie::set_Origin(const Xe_VariantList*, const Xe_Variant& value) {
    Xe_WString text = value.ToString();
    // Accepts DEFAULT or a number from 0 to 359, so 359 is kept and 360 becomes DEFAULT. The value
    // is held as text, since it can be either.
    if (!Same(text, u"DEFAULT") &&
        (!text.IsNumber() || text.ToInteger() < 0 || text.ToInteger() > 359))
        text = u"DEFAULT";
    m_strOrigin = text;
    m_pPainter->CalcGeometry();
    Repaint();
    return 0;
}

LONG Xe_Pie::get_MinValue(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nMin);
}

// From limits 0 to 100 with a begin of 20 and an end of 80, a minimum of 90 lifts both to 90. A
// minimum of 150 is first cut to 100, so the limits cannot cross.
LONG Xe_Pie::set_MinValue(const Xe_VariantList*, const Xe_Variant& value) {
    int v = value.ToInteger();
    // In the init state values may arrive in any order. Clamping now would cut a begin of 150 to
    // the default maximum of 100 if the real maximum of 200 came later.
    if (IsInit()) {
        m_nMin = v;
        return 0;
    }
    if (v > m_nMax) v = m_nMax;
    m_nMin = v;
    if (m_nBegin < v) m_nBegin = v;
    if (m_nEnd < v) m_nEnd = v;
    Repaint();
    return 0;
}

LONG Xe_Pie::get_MaxValue(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nMax);
}

// Mirrors set_MinValue downward: from 0 to 100 with 20 and 80, a maximum of 50 pulls the end to 50
// and leaves the begin at 20, while a maximum of -5 is raised to 0 and takes both to 0.
LONG Xe_Pie::set_MaxValue(const Xe_VariantList*, const Xe_Variant& value) {
    int v = value.ToInteger();
    if (IsInit()) {
        m_nMax = v;
        return 0;
    }
    if (v < m_nMin) v = m_nMin;
    m_nMax = v;
    if (m_nBegin > v) m_nBegin = v;
    if (m_nEnd > v) m_nEnd = v;
    Repaint();
    return 0;
}

LONG Xe_Pie::get_BeginValue(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nBegin);
}

LONG Xe_Pie::set_BeginValue(const Xe_VariantList*, const Xe_Variant& value) {
    int v = value.ToInteger();
    if (IsInit()) {
        m_nBegin = v;
        return 0;
    }
    if (v > m_nMax) v = m_nMax;
    if (v < m_nMin) v = m_nMin;
    // The end is checked last and so has the final word: with an end of 80, a begin of 95 becomes
    // 80. The end is never pushed along.
    if (v > m_nEnd) v = m_nEnd;
    m_nBegin = v;
    Repaint();
    return 0;
}

LONG Xe_Pie::get_EndValue(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nEnd);
}

LONG Xe_Pie::set_EndValue(const Xe_VariantList*, const Xe_Variant& value) {
    int v = value.ToInteger();
    if (IsInit()) {
        m_nEnd = v;
        return 0;
    }
    if (v > m_nMax) v = m_nMax;
    if (v < m_nMin) v = m_nMin;
    // The begin wins here in the same way: with a begin of 20, an end of 5 becomes 20.
    if (v < m_nBegin) v = m_nBegin;
    m_nEnd = v;
    Repaint();
    return 0;
}

LONG Xe_Pie::get_LineWidth(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nLineWidth);
}

LONG Xe_Pie::set_LineWidth(const Xe_VariantList*, const Xe_Variant& value) {
    const int width = value.ToInteger();
    // An unchanged width returns before any repaint. A negative one is reported and the old width
    // stays; zero is accepted.
    if (width == m_nLineWidth) return 0;
    if (width < 0) return Report(kBadArgument, m_strID, u"LineWidth");
    m_nLineWidth = width;
    Repaint();
    return 0;
}

LONG Xe_Pie::get_LineStyle(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_strLineStyle);
}

LONG Xe_Pie::set_LineStyle(const Xe_VariantList*, const Xe_Variant& value) {
    // As with the background style, SOLID is reached through the fallback, so any text other than
    // DASH or DOT gives a solid line.
    m_strLineStyle = XeComChoiceOr(value.ToString(), u"DASH,DOT", u"SOLID");
    Repaint();
    return 0;
}
