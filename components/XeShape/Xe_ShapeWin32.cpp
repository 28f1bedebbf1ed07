// Painting a shape: the pen's inset, the line's end points by its kind, the closed
// figures with a pen and a solid or hollow brush.
#include "components/XeShape/Xe_ShapeWin32.h"

#include <xeport/user.h>

#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DrawHelpers.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "components/XeShape/Xe_Shape.h"

namespace {

// Paints one figure with GDI from the shape's present state, read afresh at each Draw. Draw insets
// the shape's rectangle for the pen, picks the pen style, then either hands a line to DrawLine and
// returns, or selects its own pen and brush, paints a closed figure and puts the old objects back.
// Type, line kind and line style are texts compared without regard to case.
bool Is(const Xe_WString& text, const WCHAR* word) {
    return text.CompareNoCase(word) == 0;
}

} // namespace

RECT Xe_ShapeWin32::Inset(RECT rect, int width) {
    if (width != 1) {
        rect.left += width / 2;
        rect.top += width / 2;
        rect.right -= width / 2;
        rect.bottom -= width / 2;
    }
    // Width 4 turns 0..100 into 2..98 and then 2..99; width 3 gives 1..99. Width 0 counts as even,
    // so the rectangle grows to 0..101, which makes up for the pixel GDI takes off a figure drawn
    // with a null pen.
    if (width % 2 == 0) {
        rect.right += 1;
        rect.bottom += 1;
    }
    return rect;
}

SIZE Xe_ShapeWin32::Corner(const RECT& inset, int roundWidth, int roundHeight, bool pixels) {
    if (pixels) return SIZE{roundWidth, roundHeight};
    // In percent mode, 25 of an inset width of 50 gives 12.5, cut to 12.
    return SIZE{(int)((inset.right - inset.left) * roundWidth / 100.0),
                (int)((inset.bottom - inset.top) * roundHeight / 100.0)};
}

int Xe_ShapeWin32::PenStyle(const Xe_WString& lineStyle, int width) {
    // Zero has to be caught here, because CreatePen takes a width of 0 as a pen one pixel wide.
    if (width == 0) return PS_NULL;
    if (Is(lineStyle, u"DASH")) return PS_DASH;
    if (Is(lineStyle, u"DOT")) return PS_DOT;
    return PS_SOLID;
}

int Xe_ShapeWin32::Draw(HDC dc, int dx, int dy) {
    Xe_Shape& shape = *m_pShape;
    const RECT whole = shape.GetRect();
    if (whole.top > whole.bottom || whole.left > whole.right) return 0;
    const int width = shape.GetLineWidth();
    const RECT r = Inset(whole, width);
    const int penStyle = PenStyle(shape.GetLineStyleText(), width);
    Xe_Container* container = shape.GetContainer();
    Xe_PlatformGlobal* global = container ? container->GetPlatformGlobal() : nullptr;
    const COLORREF lineColor = GetRGBColor(shape.GetRealColor(), global);

    if (Is(shape.GetTypeText(), u"LINE")) {
        const Xe_WString& kind = shape.GetLineKindText();
        POINT from, to;
        if (Is(kind, u"VERTICAL")) {
            const int x = r.left + (r.right - r.left) / 2;
            from = {x, r.top};
            to = {x, r.bottom};
        } else if (Is(kind, u"LDIAGONAL")) {
            from = {r.left, r.top};
            to = {r.right, r.bottom};
        } else if (Is(kind, u"RDIAGONAL")) {
            from = {r.right, r.top};
            to = {r.left, r.bottom};
        } else {
            // Any other kind text, an empty one included, gives the horizontal line through the
            // middle.
            const int y = r.top + (r.bottom - r.top) / 2;
            from = {r.right, y};
            to = {r.left, y};
        }
        DrawLine(dc, from.x - dx, from.y - dy, to.x - dx, to.y - dy, lineColor, width, penStyle);
        return 0;
    }

    HPEN pen = CreatePen(penStyle, width, lineColor);
    LOGBRUSH fill{};
    if (shape.GetSettedBKColor()) {
        fill.lbStyle = BS_SOLID;
        fill.lbColor = GetRGBColor(shape.GetRealBKColor(), global);
    } else {
        fill.lbStyle = BS_NULL;
    }
    HBRUSH brush = CreateBrushIndirect(&fill);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    RECT at = r;
    OffsetRect(&at, -dx, -dy);
    const Xe_WString& type = shape.GetTypeText();
    if (Is(type, u"RECTANGLE")) {
        Rectangle(dc, at.left, at.top, at.right, at.bottom);
    } else if (Is(type, u"ELLIPSE")) {
        Ellipse(dc, at.left, at.top, at.right, at.bottom);
    } else if (Is(type, u"ROUNDRECT")) {
        const SIZE corner =
            Corner(r, shape.GetRoundWidth(), shape.GetRoundHeight(), shape.IsRoundInPixels());
        RoundRect(dc, at.left, at.top, at.right, at.bottom, corner.cx, corner.cy);
    }
    // The old objects go back first, since GDI does not delete a pen or brush still selected into
    // a device context.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    return 0;
}
