// The painter of a pie: the ellipse's geometry (its radii, centre and the origin's
// angle), the point of a value on it, and the wedge drawn with the pie's pen and
// brush.
#pragma once

#include <xeport/wingdi.h>

class Xe_Pie;

class Xe_PieWin32 {
public:
    explicit Xe_PieWin32(Xe_Pie* pie) : m_pPie(pie) {}
    virtual ~Xe_PieWin32() = default;
    Xe_PieWin32(const Xe_PieWin32&) = delete;
    Xe_PieWin32& operator=(const Xe_PieWin32&) = delete;

    // The geometry of the component's rectangle and origin, kept until the next
    // call; 1.
    int CalcGeometry();
    // Where a value lies on the ellipse, moved up and left by dx and dy: the minimum
    // at the origin's direction, values growing clockwise, one turn to the maximum.
    POINT GetValuePoint(double value, int dx, int dy) const;
    // A new brush of the background style in the fill colour; hollow without BkColor.
    HBRUSH CreateBkBrush() const;
    int GetPenStyle() const;
    HPEN CreateLinePen() const;
    // Paints the wedge with the form's scroll positions dx and dy; 1 when something
    // was drawn, 0 when the ellipse is too small.
    int Draw(HDC dc, int dx, int dy);

    double RadiusX() const { return m_radiusX; }
    double RadiusY() const { return m_radiusY; }
    double OriginAngle() const { return m_originAngle; }
    POINT Centre() const { return POINT{m_centreX, m_centreY}; }

private:
    // The component's rectangle with its edges in order.
    RECT OrderedRect() const;

    Xe_Pie* m_pPie; // not owned
    double m_radiusX = 0.0;
    double m_radiusY = 0.0;
    double m_originAngle = 0.0; // radians, clockwise from twelve o'clock
    int m_centreX = 0;
    int m_centreY = 0;
};
