// Painting a pie: geometry, the points of the begin and end values, the brush of the
// background style, the pen of the line style and the wedge or single radius.
#include "components/XePie/Xe_PieWin32.h"

#include <cmath>

#include "XePlatformLib/Xe_Container.h"
#include "components/XePie/Xe_Pie.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool Same(const Xe_WString& text, const WCHAR* word) {
    return xe_stricmpW(text, word) == 0;
}

} // namespace

RECT Xe_PieWin32::OrderedRect() const {
    RECT r = m_pPie->GetRect();
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    if (r.left > r.right) std::swap(r.left, r.right);
    return r;
}

int Xe_PieWin32::CalcGeometry() {
    const RECT r = OrderedRect();
    m_radiusX = (double)((r.right - r.left) / 2);
    m_radiusY = (double)((r.bottom - r.top) / 2);
    m_centreX = (r.right + r.left) / 2;
    m_centreY = (r.bottom + r.top) / 2;
    const Xe_WString& origin = m_pPie->GetOriginText();
    m_originAngle = Same(origin, u"DEFAULT") ? 0.0 : origin.ToInteger() * kPi / 180.0;
    return 1;
}

POINT Xe_PieWin32::GetValuePoint(double value, int dx, int dy) const {
    const double minimum = m_pPie->GetMinValue();
    const double range = (double)m_pPie->GetMaxValue() - minimum;
    const double t = std::fabs(range) <= 0.001 ? 0.0 : (value - minimum) / range;
    // Whole turns change nothing but rounding.
    const double a = std::fmod(2.0 * kPi * t + m_originAngle, 2.0 * kPi);
    return POINT{m_centreX + (int)(std::sin(a) * m_radiusX) - dx,
                 m_centreY - (int)(std::cos(a) * m_radiusY) - dy};
}

HBRUSH Xe_PieWin32::CreateBkBrush() const {
    Xe_Container* form = m_pPie->GetContainer();
    LOGBRUSH brush{
        BS_HATCHED,
        GetRGBColor(m_pPie->GetRealBKColor(), form ? form->GetPlatformGlobal() : nullptr), 0};
    const Xe_WString& style = m_pPie->GetBackgroundStyleText();
    if (Same(style, u"VERT"))
        brush.lbHatch = HS_VERTICAL;
    else if (Same(style, u"HORZ"))
        brush.lbHatch = HS_HORIZONTAL;
    else if (Same(style, u"CROSS"))
        brush.lbHatch = HS_CROSS;
    else if (Same(style, u"LDIAGONAL"))
        brush.lbHatch = HS_FDIAGONAL;
    else if (Same(style, u"RDIAGONAL"))
        brush.lbHatch = HS_BDIAGONAL;
    else if (Same(style, u"DIAGONALCROSS"))
        brush.lbHatch = HS_DIAGCROSS;
    else if (Same(style, u"NULL"))
        brush.lbStyle = BS_NULL;
    else
        brush.lbStyle = BS_SOLID;
    // Without a fill colour of its own the wedge shows what lies under it.
    if (m_pPie->GetBKColor() == (DWORD)-1) brush.lbStyle = BS_NULL;
    return CreateBrushIndirect(&brush);
}

int Xe_PieWin32::GetPenStyle() const {
    if (m_pPie->GetLineWidth() == 0) return PS_NULL;
    const Xe_WString& style = m_pPie->GetLineStyleText();
    if (Same(style, u"DASH")) return PS_DASH;
    if (Same(style, u"DOT")) return PS_DOT;
    return PS_SOLID;
}

HPEN Xe_PieWin32::CreateLinePen() const {
    Xe_Container* form = m_pPie->GetContainer();
    const LOGPEN pen{
        (UINT)GetPenStyle(), POINT{m_pPie->GetLineWidth(), 0},
        GetRGBColor(m_pPie->GetRealColor(), form ? form->GetPlatformGlobal() : nullptr)};
    return CreatePenIndirect(&pen);
}

int Xe_PieWin32::Draw(HDC dc, int dx, int dy) {
    RECT r = OrderedRect();
    if (m_radiusX < 1 || m_radiusY < 1) {
        CalcGeometry();
        if (m_radiusX < 1 || m_radiusY < 1) return 0;
    }
    const POINT begin = GetValuePoint(m_pPie->GetBeginValue(), dx, dy);
    const POINT end = GetValuePoint(m_pPie->GetEndValue(), dx, dy);
    OffsetRect(&r, -dx, -dy);
    const POINT centre{m_centreX - dx, m_centreY - dy};

    // The colour between hatch lines and between dashes, where the mode is opaque.
    Xe_Container* form = m_pPie->GetContainer();
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    DWORD between = m_pPie->GetRealBKColor();
    if (!(m_pPie->GetBKColor() == (DWORD)-1 && !Same(m_pPie->GetBackgroundStyleText(), u"NULL")))
        between = form ? form->GetRealBKColor() : between;
    const COLORREF oldBack = SetBkColor(dc, GetRGBColor(between, global));

    HBRUSH brush = CreateBkBrush();
    HPEN pen = CreateLinePen();
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    if (m_pPie->GetBeginValue() == m_pPie->GetEndValue()) {
        MoveToEx(dc, centre.x, centre.y, nullptr);
        LineTo(dc, begin.x, begin.y);
    } else {
        // The platform's pie runs counter-clockwise from its first radial point, the
        // end, to its second, the begin: the clockwise sweep from begin to end. Two
        // points that coincide give the whole ellipse.
        Pie(dc, r.left, r.top, r.right, r.bottom, end.x, end.y, begin.x, begin.y);
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SetBkColor(dc, oldBack);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    return 1;
}
