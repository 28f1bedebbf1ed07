// The painter of a shape component: draws the figure on the form's device context.
#pragma once

#include <xeport/wingdi.h>

#include "XeBaseLib/Xe_WString.h"

class Xe_Shape;

class Xe_ShapeWin32 {
public:
    explicit Xe_ShapeWin32(Xe_Shape* shape) : m_pShape(shape) {}
    virtual ~Xe_ShapeWin32() = default;
    Xe_ShapeWin32(const Xe_ShapeWin32&) = delete;
    Xe_ShapeWin32& operator=(const Xe_ShapeWin32&) = delete;

    // Paints the figure; dx and dy are the form's scroll positions, by which the
    // drawing moves up and left. 0.
    int Draw(HDC dc, int dx, int dy);

    // The rectangle a pen of the width draws on: inset by half the width, the right
    // and bottom edges given back one pixel for an even width.
    static RECT Inset(RECT rect, int width);
    // The corner ellipse of a rounded rectangle: in pixels, or in percent of the
    // inset rectangle's width and height (rounded toward zero).
    static SIZE Corner(const RECT& inset, int roundWidth, int roundHeight, bool pixels);
    // The pen style of a line style text and width.
    static int PenStyle(const Xe_WString& lineStyle, int width);

private:
    Xe_Shape* m_pShape; // not owned
};
