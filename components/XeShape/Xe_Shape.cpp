// The shape component: its member tables, its properties, repainting on the parent
// window, the design-mode sizing of a line and the values it saves.
#include "components/XeShape/Xe_Shape.h"

#include <xeport/user.h>
#include <xeport/userpaint.h>

#include "XeComCtl/Xe_ComRows.h"
#include "XeComCtl/Xe_ComParts.h"
#include "XeComCtl/Xe_ComWindow.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "components/XeShape/Xe_ShapeWin32.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Keeps the shape's property values and leaves the drawing to a painter object it owns. The shape
// has no window of its own, so repainting goes through the parent window. In design mode a
// horizontal or vertical line and its rectangle are kept in step: a larger line width grows the
// rectangle, and a rectangle made too thin reduces the line width. At run time the domain element
// may set the visibility instead. OnReqCache saves the appearance values only where they differ
// from those OnDefaultProperty sets, so the two have to change together.
constexpr LONG kBadArgument = XE_MSG_BAD_ARGUMENT;

#define G(name) XE_COM_GET(Xe_Shape, name)
#define S(name) XE_COM_SET(Xe_Shape, name)

} // namespace

// The position entries and DomainID keep the base's description but take this class's setters;
// with the base setters alone, FitLineWidth and ApplyDomain would not run. The default texts given
// here repeat the values of OnDefaultProperty.
std::vector<Xe_ComWrittenProp> Xe_Shape::WrittenProps() {
    return {
        XeComBaseProp(u"ID"),
        XeComBaseProp(u"Visible"),
        XeComBaseProp(u"Redraw"),
        XeComBaseProp(u"UserData"),
        XeComBaseProp(u"TabOrder").Kind(5),
        XeComBaseProp(u"BkColor"),
        XeComBaseProp(u"DomainID").Setter(S(DomainID)),
        XeComBaseProp(u"Left").Setter(S(Left)),
        XeComBaseProp(u"Top").Setter(S(Top)),
        XeComBaseProp(u"Right").Setter(S(Right)),
        XeComBaseProp(u"Bottom").Setter(S(Bottom)),
        XeComBaseProp(u"Width").Setter(S(Width)),
        XeComBaseProp(u"Height").Setter(S(Height)),
        XeComOwnProp(u"Type", G(Type), S(Type), 15, u"Line,Ellipse,Rectangle,RoundRect", u"LINE",
                     u"Type Property", 2),
        XeComOwnProp(u"LineWidth", G(LineWidth), S(LineWidth), 0, u"", u"1", u"LineWidth Property",
                     2),
        XeComOwnProp(u"LineStyle", G(LineStyle), S(LineStyle), 15, u"Solid,Dash,Dot", u"SOLID",
                     u"LineStyle Property", 2),
        // The line colour is the component's colour under another name.
        XeComOwnProp(u"LineColor", XE_COM_GET(Xe_Component, Color), XE_COM_SET(Xe_Component, Color),
                     7, u"", u"-1", u"LineColor Property", 2),
        XeComOwnProp(u"LineKind", G(LineKind), S(LineKind), 15,
                     u"Vertical,Horizon,LDiagonal,RDiagonal", u"HORIZON", u"LineKind Property", 2),
        XeComOwnProp(u"RoundUnit", G(RoundUnit), S(RoundUnit), 15, u"Percent,Pixel", u"Percent",
                     u"RoundUnit Property", 2),
        XE_COM_FIELD(Xe_Shape, RoundWidth, m_nRoundWidth, Number, 0, u"", u"20", 2, XeComRepaint,
                     XE_COM_ON_CHANGE),
        XE_COM_FIELD(Xe_Shape, RoundHeight, m_nRoundHeight, Number, 0, u"", u"20", 2, XeComRepaint,
                     XE_COM_ON_CHANGE),
    };
}

namespace {

#undef G
#undef S

std::vector<Xe_ComWrittenMethod> ShapeMethods() {
    return {
        XeComBaseMethod(u"IsComposite"),
        XeComBaseMethod(u"MoveWindow"),
        XeComBaseMethod(u"GetForm"),
        XeComBaseMethod(u"GetType"),
    };
}

// 21 is the number of entries in WrittenProps, thirteen from the base and eight of its own, and
// the 4 below that of ShapeMethods. Adding or removing an entry means changing the number too.
Xe_ComPropTable s_props("Xe_Shape properties", 21, Xe_ComDefaults::Common,
                        Xe_Shape::WrittenProps());
Xe_ComMethodTable s_methods("Xe_Shape methods", 4, ShapeMethods());

// Case is ignored, so u"horizon" in SizedLine and u"HORIZON" in OnReqCache match the same stored
// text.
bool Is(const Xe_WString& text, const WCHAR* word) {
    return text.CompareNoCase(word) == 0;
}

// The text when it is one of the words (any case), else the fallback.
} // namespace

XE_COM_PROPERTY_METHOD_BODIES(Xe_Shape, s_props, s_methods)

Xe_Shape::Xe_Shape() {
    SetComponentStyle(XE_COMSTYLE_WINDOWLESS);
    // Owned by the shape and deleted in the destructor; the painter is given this object to work
    // from.
    m_pPainter = new Xe_ShapeWin32(this);
}

Xe_Shape::~Xe_Shape() {
    delete m_pPainter;
}

// ---- the base's operations

const WCHAR* Xe_Shape::GetDefaultProp() const {
    return u"id";
}

// Returns null because no window is made. The line is sized only after CreateComponent, and the
// domain's visibility is applied last.
CWnd* Xe_Shape::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int) {
    CreateComponent((CWnd*)nullptr);
    AdjustLineSize();
    ApplyDomain();
    return nullptr;
}

LONG Xe_Shape::OnDefaultProperty() {
    // The members are set directly, not through the setters, so no redraw is asked for and no
    // rectangle is resized.
    m_nLineWidth = 1;
    m_strLineKind = u"HORIZON";
    m_strLineStyle = u"SOLID";
    m_strType = u"LINE";
    m_nRoundWidth = 20;
    m_nRoundHeight = 20;
    m_nRoundUnit = 0;
    return 0;
}

LONG Xe_Shape::OnDraw(HDC dc, int x, int y) {
    // A hidden shape is still drawn in design mode.
    if (!GetVisible() && !IsDesignTime()) return 0;
    return m_pPainter->Draw(dc, x, y);
}

LONG Xe_Shape::OnRedraw(int erase) {
    if (IsInit()) return 0;
    XeComRedrawOutlined(GetParentWnd(), GetRelateRect(), m_nLineWidth, erase);
    return 0;
}

LONG Xe_Shape::OnMoveWindow(const RECT& newRect, const RECT& oldRect) {
    // Comes before the repaint, so that the line is drawn with the width that fits the new
    // rectangle. Both rectangles are then handed on, since the parent also has to restore the
    // place the shape has left.
    FitLineWidth(newRect);
    XeComInvalidateMoved(GetParentWnd(), newRect, oldRect);
    RedrawTransparentButtons();
    return 0;
}

void Xe_Shape::RedrawTransparentButtons() {
    if (IsDesignTime()) return;
    HWND parent = GetParentWnd();
    if (!parent) return;
    HWND child = GetWindow(parent, GW_CHILD);
    if (!child) return;
    RECT area{};
    GetWindowRect(parent, &area);
    // Turns the parent's whole window rectangle into its client coordinates, as two points. With a
    // window at 100,100 and its client area starting at 102,102, the left and top become -2, so
    // the area takes in the border too.
    MapWindowPoints(nullptr, parent, (POINT*)&area, 2);
    for (; child; child = GetWindow(child, GW_HWNDNEXT))
        XeComRepaintSeeThroughButton(child, parent, area);
}

LONG Xe_Shape::OnReqCache(Xe_NamedStrList& attributes) {
    const int color = attributes.FindId(u"Color");
    if (color >= 0) {
        // The value is copied out first, because the next two calls change the list it comes from.
        // The colour is saved as LineColor, the name this component gives it.
        const Xe_WString value = attributes.Str(color);
        attributes.AddStr(u"LineColor", value, 1);
        attributes.DelStr(u"Color");
    }
    if (m_nLineWidth != 1) attributes.AddStr(u"LineWidth", m_nLineWidth, 1);
    // The position is written unconditionally, unlike the values around it, which are left out at
    // their defaults.
    attributes.AddStr(u"Left", GetLeft(), 1);
    attributes.AddStr(u"Top", GetTop(), 1);
    attributes.AddStr(u"Right", GetRight(), 1);
    attributes.AddStr(u"Bottom", GetBottom(), 1);
    attributes.AddStr(u"Width", GetWidth(), 1);
    attributes.AddStr(u"Height", GetHeight(), 1);
    if (!Is(m_strLineKind, u"HORIZON")) attributes.AddStr(u"LineKind", m_strLineKind, 1);
    if (!Is(m_strLineStyle, u"SOLID")) attributes.AddStr(u"LineStyle", m_strLineStyle, 1);
    if (!Is(m_strType, u"LINE")) attributes.AddStr(u"Type", m_strType, 1);
    if (m_nRoundUnit == 1) attributes.AddStr(u"RoundUnit", Xe_WString(u"Pixel"), 1);
    if (m_nRoundWidth != 20) attributes.AddStr(u"RoundWidth", m_nRoundWidth, 1);
    if (m_nRoundHeight != 20) attributes.AddStr(u"RoundHeight", m_nRoundHeight, 1);
    return 0;
}

// ---- design-mode sizing of a line

bool Xe_Shape::SizedLine(bool& vertical) const {
    // Only a finished line in design mode qualifies. Diagonal lines and the other types give
    // false, with the output untouched, and the sizing methods then do nothing.
    if (IsInit() || !IsDesignTime() || !Is(m_strType, u"LINE")) return false;
    if (Is(m_strLineKind, u"horizon")) {
        vertical = false;
        return true;
    }
    if (Is(m_strLineKind, u"vertical")) {
        vertical = true;
        return true;
    }
    return false;
}

// The thickness of a vertical line lies along the rectangle's width, that of a horizontal one
// along its height. The rectangle only ever grows here.
void Xe_Shape::GrowToLineWidth(int width) {
    bool vertical = false;
    if (!SizedLine(vertical)) return;
    if ((vertical ? GetWidth() : GetHeight()) >= width) return;
    if (vertical)
        SetWidth(width);
    else
        SetHeight(width);
}

void Xe_Shape::FitLineWidth(RECT rect) {
    bool vertical = false;
    if (!SizedLine(vertical)) return;
    const long long thickness =
        vertical ? (long long)rect.right - rect.left : (long long)rect.bottom - rect.top;
    // A rectangle turned inside out leaves no line, never a negative width.
    if (thickness < m_nLineWidth) m_nLineWidth = thickness < 0 ? 0 : (int)thickness;
}

void Xe_Shape::AdjustLineSize() {
    bool vertical = false;
    if (!SizedLine(vertical)) return;
    if ((vertical ? GetWidth() : GetHeight()) < m_nLineWidth)
        GrowToLineWidth(m_nLineWidth);
    else
        FitLineWidth(GetRect());
}

void Xe_Shape::ApplyDomain() {
    // Without a domain ID or a container, or in design mode, the shape keeps its own visibility,
    // as it does when the element reports -1.
    if (IsDesignTime() || GetDomainID().IsEmpty() || !m_pContainer) return;
    const Xe_DomainElement* element = m_pContainer->GetDomainElement(GetDomainID());
    if (element && element->GetVisible() != -1)
        Xe_Component::set_Visible(nullptr, Xe_Variant((LONG)element->GetVisible()));
}

// ---- properties

#define XE_SHAPE_POSITION(name)                                                                    \
    LONG Xe_Shape::set_##name(const Xe_VariantList* args, const Xe_Variant& value) {               \
        const LONG result = Xe_Component::set_##name(args, value);                                 \
        FitLineWidth(GetRect());                                                                   \
        return result;                                                                             \
    }
// In each of these the base stores the value first, so that GetRect already gives the new
// rectangle when the line is fitted to it. The caller gets the base's result.
XE_SHAPE_POSITION(Left)
XE_SHAPE_POSITION(Top)
XE_SHAPE_POSITION(Right)
XE_SHAPE_POSITION(Bottom)
XE_SHAPE_POSITION(Width)
XE_SHAPE_POSITION(Height)
#undef XE_SHAPE_POSITION

LONG Xe_Shape::set_DomainID(const Xe_VariantList* args, const Xe_Variant& value) {
    // The comparison is case-sensitive, and an unchanged ID does not apply the domain again. After
    // a change to an empty ID, ApplyDomain leaves the visibility as it is.
    if (value.ToString().Compare(GetDomainID()) == 0) return 0;
    Xe_Component::set_DomainID(args, value);
    ApplyDomain();
    return 0;
}

LONG Xe_Shape::get_Type(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strType;
    return 0;
}

LONG Xe_Shape::set_Type(const Xe_VariantList*, const Xe_Variant& value) {
    // LINE is the fallback and is therefore missing from the list; LineStyle and LineKind below
    // treat their defaults the same way.
    m_strType = XeComChoiceOr(value.ToString(), u"RECTANGLE,ELLIPSE,ROUNDRECT", u"LINE");
    if (GetRedraw() == 1) Redraw(1);
    return 0;
}

LONG Xe_Shape::get_LineWidth(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_nLineWidth;
    return 0;
}

LONG Xe_Shape::set_LineWidth(const Xe_VariantList*, const Xe_Variant& value) {
    const int width = value.ToInteger();
    if (width == m_nLineWidth) return 0;
    // A negative width is reported and the old one stays. Together with the floor in FitLineWidth
    // this keeps m_nLineWidth at zero or above.
    if (width < 0) return Report(kBadArgument, m_strID, u"LineWidth");
    // In design mode a horizontal line with height 1 that is set to width 5 first gets height 5,
    // then the new line width.
    GrowToLineWidth(width);
    m_nLineWidth = width;
    if (GetRedraw() == 1) Redraw(1);
    return 0;
}

LONG Xe_Shape::get_LineStyle(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strLineStyle;
    return 0;
}

LONG Xe_Shape::set_LineStyle(const Xe_VariantList*, const Xe_Variant& value) {
    m_strLineStyle = XeComChoiceOr(value.ToString(), u"DASH,DOT", u"SOLID");
    if (GetRedraw() == 1) Redraw(1);
    return 0;
}

LONG Xe_Shape::get_LineKind(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strLineKind;
    return 0;
}

LONG Xe_Shape::set_LineKind(const Xe_VariantList*, const Xe_Variant& value) {
    m_strLineKind = XeComChoiceOr(value.ToString(), u"VERTICAL,LDIAGONAL,RDIAGONAL", u"HORIZON");
    if (GetRedraw() == 1) Redraw(1);
    // A line of another kind leaves pixels the new one does not cover.
    if (HWND parent = GetParentWnd()) {
        // Runs whatever the Redraw property says, and TRUE has the parent's background erased as
        // well.
        const RECT r = GetRect();
        InvalidateRect(parent, &r, TRUE);
    }
    return 0;
}

LONG Xe_Shape::get_RoundUnit(const Xe_VariantList*, Xe_Variant& result) {
    result = Xe_WString(m_nRoundUnit == 1 ? u"Pixel" : u"Percent");
    return 0;
}

LONG Xe_Shape::set_RoundUnit(const Xe_VariantList*, const Xe_Variant& value) {
    // Text other than "Pixel", in any case, gives 0, which reads back as Percent. The member thus
    // holds only 0 or 1.
    const int unit = Is(value.ToString(), u"Pixel") ? 1 : 0;
    if (unit == m_nRoundUnit) return 0;
    m_nRoundUnit = unit;
    if (!IsInit()) Redraw(1);
    return 0;
}
