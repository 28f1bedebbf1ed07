// Lines and shapes with GDI's pixel rules: lines leave out their end point, shapes
// lie inside their rectangle (right and bottom exclusive), polygons fill the pixels
// whose centres are inside by the top-left rule.
#include <algorithm>
#include <cmath>
#include <functional>

#include "port/gdi/raster.h"
#include "port/gdi/shapes.h"

namespace xeport::gdi {

namespace {

// Turns a DC's line and shape calls into pixels. A drawing call takes the lock, looks up the DC,
// logs itself and passes logical coordinates to a shape helper, which goes through ForCanvases and
// adds each canvas's offset. Curves, wide lines and polygons are gathered in a Mask and painted in
// one go, while thin lines and rectangles are painted directly. Where a shape has both, the brush
// goes in before the pen. The current position is kept in the DC state; of the calls here only
// MoveToEx, LineTo and PolylineTo change it.
constexpr double kPi = 3.14159265358979323846;

// Cosmetic styles, in pixels on and off.
const DWORD kDash[] = {18, 6};
const DWORD kDot[] = {3, 3};
// Even entries are on, odd ones off: here 9 on, 6 off, 3 on, 6 off, a period of 24 pixels.
const DWORD kDashDot[] = {9, 6, 3, 6};
const DWORD kDashDotDot[] = {9, 3, 3, 3, 3, 3};
const DWORD kAlternate[] = {1, 1};

// A place within a dash pattern. The steps are borrowed from a constant array or from the pen's
// own dashes, so the pen must outlive the Style. A count of 0 means a solid line.
struct Style {
    const DWORD* steps = nullptr;
    size_t count = 0;
    uint64_t period = 0;
    uint64_t pos = 0; // pixels drawn so far in this call
    // Folds pos into one period, then takes off step after step until it falls inside one. With 9,
    // 6, 3, 6 and pos 40: 40 % 24 = 16, less 9 and 6 leaves 1, which lies in step 2, an even one,
    // so the pixel is on.
    bool On() const {
        if (!count) return true;
        uint64_t p = pos % period;
        for (size_t i = 0; i < count; ++i) {
            if (p < steps[i]) return (i % 2) == 0;
            p -= steps[i];
        }
        return true;
    }
};

// Only pens of width 1 or less get a pattern; for a wider or missing pen the empty Style draws
// solid.
Style StyleOf(const PenObj* pen) {
    Style st;
    if (!pen || pen->width > 1) return st;
    switch (pen->Kind()) {
    case PS_DASH:
        st.steps = kDash;
        st.count = 2;
        break;
    case PS_DOT:
        st.steps = kDot;
        st.count = 2;
        break;
    case PS_DASHDOT:
        st.steps = kDashDot;
        st.count = 4;
        break;
    case PS_DASHDOTDOT:
        st.steps = kDashDotDot;
        st.count = 6;
        break;
    case PS_ALTERNATE:
        st.steps = kAlternate;
        st.count = 2;
        break;
    case PS_USERSTYLE:
        if (!pen->dashes.empty()) {
            st.steps = pen->dashes.data();
            st.count = pen->dashes.size();
        }
        break;
    default:
        break;
    }
    // A zero step counts as one pixel, so a pattern with steps has a period above zero and the
    // modulo in On cannot divide by zero.
    for (size_t i = 0; i < st.count; ++i) st.period += st.steps[i] ? st.steps[i] : 1;
    if (!st.period) st.count = 0;
    return st;
}

// Widths of 0 and below count as one pixel. A missing pen gives 1 too, so callers need PenNull to
// learn whether there is an outline at all.
int PenWidth(const DcState* s) {
    const PenObj* p = s->a.pen.get();
    return p && p->width > 1 ? p->width : 1;
}

bool PenNull(const DcState* s) {
    return !s->a.pen || s->a.pen->Kind() == PS_NULL;
}

// A one-pixel line from a up to, not including, b.
void ThinLine(Canvas& cv, const Painter& pen, const Painter* gap, Style& st, POINT a, POINT b) {
    const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    // A line from a point to itself has no pixels, since its end is left out; the dash position
    // stays where it was.
    if (!dx && !dy) return;
    if (!st.count && (dx == 0 || dy == 0)) {
        // Straight lines as rectangles: most of what windows draw.
        RECT r = dx == 0 ? RECT{a.x, std::min(a.y, b.y), a.x + 1, std::max(a.y, b.y)}
                         : RECT{std::min(a.x, b.x), a.y, std::max(a.x, b.x), a.y + 1};
        // Running up or left, the pixel to leave out is at the low end, so the rectangle shifts by
        // one. From x = 5 to x = 2 it becomes [3, 6): pixels 5, 4 and 3, without 2.
        if (dx == 0 && b.y < a.y) r = RECT{a.x, b.y + 1, a.x + 1, a.y + 1};
        if (dy == 0 && b.x < a.x) r = RECT{b.x + 1, a.y, a.x + 1, a.y + 1};
        PaintRect(cv, pen, r);
        return;
    }
    const int sx = b.x > a.x ? 1 : -1, sy = b.y > a.y ? 1 : -1;
    int x = a.x, y = a.y;
    RECT box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1,
             std::max(a.y, b.y) + 1};
    // Gap pixels advance the pattern as well. The Style belongs to the caller, so the dashes run
    // on across the corners of a polyline instead of restarting at each segment.
    auto plot = [&]() {
        if (st.On())
            PaintPixel(cv, pen, x, y);
        else if (gap)
            PaintPixel(cv, *gap, x, y);
        ++st.pos;
    };
    if (dx >= dy) {
        // Bresenham's steps along the longer axis, with the error starting at half. For dx = 4, dy
        // = 1 the error goes 2, 1, 0, -1, so y steps after the third pixel: (0,0), (1,0), (2,0),
        // (3,1). The loop ends before plotting b.
        int err = dx / 2;
        for (int i = 0; i < dx; ++i) {
            plot();
            x += sx;
            err -= dy;
            if (err < 0) {
                y += sy;
                err += dx;
            }
        }
    } else {
        int err = dy / 2;
        for (int i = 0; i < dy; ++i) {
            plot();
            y += sy;
            err -= dx;
            if (err < 0) {
                x += sx;
                err += dy;
            }
        }
    }
    // The box holds both end points, so it covers the plotted pixels whichever way the line runs.
    Touch(cv, box);
}

// Marks the pixels whose centres lie inside the polygons (rows sampled at integer
// y, a span from ceil(left) to ceil(right) - 1).
void FillPolys(Mask& m, const std::vector<std::vector<PtD>>& polys, bool winding) {
    // The mask's rows bound the scan, so a tall polygon costs nothing for rows outside the box.
    ScanPolygons(polys, winding, m.box.top, m.box.bottom, [&m](int y, const std::vector<Span>& spans) {
        for (const Span& sp : spans) m.SetSpan(y, sp.x0, sp.x1);
    });
}

// For no points at all the box comes out inverted, with left above right, which callers see as
// empty.
RECT PolysBox(const std::vector<std::vector<PtD>>& polys) {
    double l = 1e18, t = 1e18, r = -1e18, b = -1e18;
    for (const auto& p : polys)
        for (const PtD& q : p) {
            l = std::min(l, q.x);
            t = std::min(t, q.y);
            r = std::max(r, q.x);
            b = std::max(b, q.y);
        }
    // Limits the values before the cast, as a double beyond LONG's range has no defined
    // conversion; 1e9 also leaves room for the margins added below.
    auto clamp = [](double v) { return (LONG)std::max(-1e9, std::min(1e9, v)); };
    return RECT{clamp(std::floor(l)) - 1, clamp(std::floor(t)) - 1, clamp(std::ceil(r)) + 2,
                clamp(std::ceil(b)) + 2};
}

// Rectangles that do not overlap give an inverted result, so WideLines and FillPolygons compare
// its sides before going on.
RECT Meet(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// Adds the pixels whose centres are within radius of (cx, cy), a row at a time. Radius 1 at (5, 5)
// gives one pixel in rows 4 and 6 and three in row 5.
void Disc(Mask& m, double cx, double cy, double radius) {
    const int y0 = (int)std::floor(cy - radius), y1 = (int)std::ceil(cy + radius);
    for (int y = std::max(y0, (int)m.box.top); y <= y1 && y < m.box.bottom; ++y) {
        const double dy = y - cy;
        const double h = radius * radius - dy * dy;
        if (h < 0) continue;
        const double w = std::sqrt(h);
        // The tiny tolerance keeps pixels lying exactly on the circle from being lost to rounding;
        // the + 1 turns the last pixel into an exclusive end.
        m.SetSpan(y, (int)std::ceil(cx - w - 1e-10), (int)std::floor(cx + w + 1e-10) + 1);
    }
}

// A pen wider than one pixel: the segments as quads with round joins (and caps as
// the pen's end cap asks).
void WideLines(Canvas& cv, DcState* s, const Painter& pen, const std::vector<POINT>& pts,
               bool closed) {
    if (pts.size() < 2 || pen.none) return;
    const int w = PenWidth(s);
    const double r = w / 2.0;
    const DWORD cap = s->a.pen ? (s->a.pen->style & PS_ENDCAP_MASK) : PS_ENDCAP_ROUND;
    std::vector<std::vector<PtD>> quads;
    RECT box{0, 0, 0, 0};
    bool first = true;
    // A closed path has one more segment, from the last point back to the first; the modulo below
    // picks that end point.
    const size_t n = pts.size(), segs = closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
        const POINT a = pts[i], b = pts[(i + 1) % n];
        double ax = a.x, ay = a.y, bx = b.x, by = b.y;
        const double len = std::hypot(bx - ax, by - ay);
        // A segment without length has no direction and would divide by zero. If there are no
        // others, first stays true and nothing is painted.
        if (len == 0) continue;
        const double ux = (bx - ax) / len, uy = (by - ay) / len;
        // Square caps lengthen the two outer ends of an open path by half the pen width; inner
        // joints and closed paths have no ends to lengthen.
        if (cap == PS_ENDCAP_SQUARE && !closed) {
            if (i == 0) {
                ax -= ux * r;
                ay -= uy * r;
            }
            if (i + 1 == segs) {
                bx += ux * r;
                by += uy * r;
            }
        }
        // The normal, half a pen width long. It is the direction turned the same way each time, so
        // the quads all wind alike and their winding numbers add up instead of cancelling where
        // segments overlap.
        const double nx = -uy * r, ny = ux * r;
        quads.push_back(
            {PtD{ax + nx, ay + ny}, PtD{bx + nx, by + ny}, PtD{bx - nx, by - ny}, PtD{ax - nx, ay - ny}});
        const RECT qb = PolysBox({quads.back()});
        if (first) {
            box = qb;
            first = false;
        } else {
            box = RECT{std::min(box.left, qb.left), std::min(box.top, qb.top),
                       std::max(box.right, qb.right), std::max(box.bottom, qb.bottom)};
        }
    }
    if (first) return;
    Mask m;
    m.Reset(Meet(box, ClipBox(cv, 1)));
    if (m.box.right <= m.box.left || m.box.bottom <= m.box.top) return;
    // Winding fill makes this the union of the quads; alternate fill would leave holes where two
    // of them cross at a joint.
    FillPolys(m, quads, true);
    for (size_t i = 0; i < n; ++i) {
        const bool end = !closed && (i == 0 || i + 1 == n);
        // Inner points get a disc whatever the cap style, since it rounds the join; the ends of an
        // open path get one only for round caps.
        if (end && cap != PS_ENDCAP_ROUND) continue;
        // Half a pixel less matches the rows the quads fill. For width 3, a horizontal quad around
        // y = 5 spans 3.5 to 6.5 and fills rows 4 to 6, just what a disc of radius 1 covers.
        Disc(m, pts[i].x, pts[i].y, r - 0.5 > 0 ? r - 0.5 : r);
    }
    PaintMask(cv, pen, m);
}

// Pixels of a shape over its box, by a test of each pixel centre.
template <class Inside> void ShapeMask(Mask& m, const RECT& box, const Canvas& cv, Inside in) {
    // Only pixels near the clip are tested, so the cost follows the visible part and not the size
    // of the shape.
    m.Reset(Meet(box, ClipBox(cv, 2)));
    for (int y = m.box.top; y < m.box.bottom; ++y)
        for (int x = m.box.left; x < m.box.right; ++x)
            if (in(x, y)) m.Set(x, y);
}

// The outer ring of a mask, width pixels thick (by repeated 4-neighbour erosion);
// the mask keeps the inside.
void PeelRing(Mask& m, int width, Mask& ring) {
    ring.Reset(m.box);
    for (int k = 0; k < width; ++k) {
        // Each round lists its edge pixels before clearing any. Clearing during the scan would
        // expose the neighbours and eat through the shape in one round.
        std::vector<size_t> edge;
        const int w = m.box.right - m.box.left;
        for (int y = m.box.top; y < m.box.bottom; ++y)
            for (int x = m.box.left; x < m.box.right; ++x) {
                if (!m.Has(x, y)) continue;
                if (!m.Has(x - 1, y) || !m.Has(x + 1, y) || !m.Has(x, y - 1) || !m.Has(x, y + 1))
                    edge.push_back((size_t)(y - m.box.top) * (size_t)w + (size_t)(x - m.box.left));
            }
        // Both masks have the same box, so one index serves both. A 5 x 5 square with width 1
        // gives a ring of 16 pixels and keeps 9; width 3 or more moves everything to the ring.
        for (size_t i : edge) {
            m.bits[i] = 0;
            ring.bits[i] = 1;
        }
    }
}

// An ellipse over pixel centres at whole coordinates, hence the - 1 in the centre. For the span 0
// to 10 the centre is 4.5 and the radius 5, so pixels 0 and 9 are equally far out.
struct Oval {
    double cx, cy, rx, ry;
    explicit Oval(const RECT& r)
        : cx((r.left + r.right - 1) / 2.0), cy((r.top + r.bottom - 1) / 2.0),
          rx((r.right - r.left) / 2.0), ry((r.bottom - r.top) / 2.0) {}
    bool In(int x, int y) const {
        // An empty box contains nothing; the test also keeps the divisions below from a zero
        // radius.
        if (rx <= 0 || ry <= 0) return false;
        const double u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0 + 1e-9;
    }
};

// Corners may come in any order; after sorting, right and bottom are the exclusive sides.
RECT Normal(int l, int t, int r, int b) {
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// The outline (pen) and inside (brush) of a closed shape given by a pixel test.
template <class Inside>
void DrawClosedShape(DcState* s, RECT box, bool fill, Inside in, Inside inSmall) {
    const bool nullPen = PenNull(s);
    const int w = PenWidth(s);
    ForCanvases(s, [&](Canvas& cv) {
        // The box moves to target pixels for the mask, while the tests get the offset taken off
        // again and so work in logical coordinates on each canvas.
        const RECT b{box.left + cv.off.x, box.top + cv.off.y, box.right + cv.off.x,
                     box.bottom + cv.off.y};
        const POINT o = cv.off;
        Mask m;
        if (nullPen) {
            // With a null pen the filled area is one pixel smaller right and below.
            ShapeMask(m, b, cv, [&](int x, int y) { return inSmall(x - o.x, y - o.y); });
            if (fill) PaintMask(cv, BrushPainter(s, cv, Rop2ToRop3(s->a.rop2)), m);
            return;
        }
        ShapeMask(m, b, cv, [&](int x, int y) { return in(x - o.x, y - o.y); });
        Mask ring;
        // The order matters: peeling takes the outline out of m, so the brush then fills only what
        // is left. No pixel gets both, which shows with raster operations that mix with the
        // target.
        PeelRing(m, w, ring);
        if (fill) PaintMask(cv, BrushPainter(s, cv, Rop2ToRop3(s->a.rop2)), m);
        PaintMask(cv, PenPainter(s, cv), ring);
    });
}

// Angles measured counterclockwise on the screen (y grows downwards).
double AngleOf(double x, double y, const Oval& e) {
    // Dividing by the radii turns the ellipse into a circle, so angle a belongs to the point (cx +
    // rx cos a, cy - ry sin a). A zero radius is replaced by 1 to keep the division defined.
    return std::atan2(-(y - e.cy) / (e.ry > 0 ? e.ry : 1), (x - e.cx) / (e.rx > 0 ? e.rx : 1));
}

// A range of angles; an extent of a full turn or more holds every angle.
struct Sweep {
    double start = 0;
    double extent = 2 * kPi; // counterclockwise from start
    bool Has(double a) const {
        if (extent >= 2 * kPi) return true;
        double d = std::fmod(a - start, 2 * kPi);
        // fmod keeps the sign of its first operand, so a range passing through angle 0 needs the
        // extra turn. With start 3/2 pi, extent pi and a = 0, the difference -3/2 pi becomes 1/2
        // pi, which is inside.
        if (d < 0) d += 2 * kPi;
        return d <= extent + 1e-9;
    }
};

// The two points only give directions from the centre and need not lie on the ellipse.
Sweep SweepOf(const DcState* s, const Oval& e, int xs, int ys, int xe, int ye) {
    double a = AngleOf(xs, ys, e), b = AngleOf(xe, ye, e);
    // Clockwise from start to end covers the same angles as counterclockwise from end to start, so
    // swapping suffices.
    if (s->a.arcDir == AD_CLOCKWISE) std::swap(a, b);
    Sweep sw;
    sw.start = a;
    double ext = std::fmod(b - a, 2 * kPi);
    // Brings the extent to a positive turn: from 90 to 0 degrees gives -90, hence 270. Equal
    // directions give 0 and become the whole ellipse.
    if (ext <= 1e-12) ext += 2 * kPi;
    sw.extent = ext;
    return sw;
}

enum class ArcKind { Arc, Chord, Pie };

void ArcShape(DcState* s, ArcKind kind, int l, int t, int r, int b, int xs, int ys, int xe,
              int ye) {
    const RECT box = Normal(l, t, r, b);
    // The box for a null pen, one pixel smaller right and below; make is run on both, so the
    // angles are worked out anew for each size.
    const RECT small{box.left, box.top, box.right - 1, box.bottom - 1};
    auto make = [&](const RECT& rb) {
        const Oval e(rb);
        const Sweep sw = SweepOf(s, e, xs, ys, xe, ye);
        const double a0 = sw.start, a1 = sw.start + sw.extent;
        // The ends of the arc on the ellipse itself, found from the angles since the caller's
        // points may lie anywhere along the same rays.
        const PtD ps{e.cx + e.rx * std::cos(a0), e.cy - e.ry * std::sin(a0)};
        const PtD pe{e.cx + e.rx * std::cos(a1), e.cy - e.ry * std::sin(a1)};
        const double am = sw.start + sw.extent / 2;
        const PtD pm{e.cx + e.rx * std::cos(am), e.cy - e.ry * std::sin(am)};
        auto side = [&](double x, double y) {
            return (pe.x - ps.x) * (y - ps.y) - (pe.y - ps.y) * (x - ps.x);
        };
        // The sign of side tells which side of the line through ps and pe a point is on; the arc's
        // midpoint shows which side belongs to the chord.
        const double mside = side(pm.x, pm.y);
        return [=](int x, int y) {
            if (!e.In(x, y)) return false;
            // With a full sweep both ends coincide and there is no line to cut along, so the whole
            // ellipse counts.
            if (sw.extent >= 2 * kPi) return true;
            if (kind == ArcKind::Chord) {
                const double v = side(x, y);
                return std::abs(v) < 0.5 * std::hypot(pe.x - ps.x, pe.y - ps.y) ||
                       (v > 0) == (mside > 0);
            }
            // Near the centre the angle jumps from pixel to pixel, so the tip of the pie is always
            // in. For a centre of 4.5 this takes pixels 4 and 5, for a whole number only the
            // centre pixel.
            if (std::abs(x - e.cx) < 0.75 && std::abs(y - e.cy) < 0.75) return true;
            return sw.Has(AngleOf(x, y, e));
        };
    };
    if (kind != ArcKind::Arc) {
        DrawClosedShape(s, box, true, make(box), make(small));
        return;
    }
    // An arc has no inside to fill, so without a pen nothing is left to draw.
    if (PenNull(s)) return;
    const int w = PenWidth(s);
    const Oval e(box);
    const Sweep sw = SweepOf(s, e, xs, ys, xe, ye);
    ForCanvases(s, [&](Canvas& cv) {
        const POINT o = cv.off;
        const RECT bb{box.left + o.x, box.top + o.y, box.right + o.x, box.bottom + o.y};
        Mask m, ring;
        ShapeMask(m, bb, cv, [&](int x, int y) { return e.In(x - o.x, y - o.y); });
        // The ring is peeled from the whole ellipse and only then cut to the sweep. Peeling an
        // already cut shape would outline the cut sides as well.
        PeelRing(m, w, ring);
        for (int y = ring.box.top; y < ring.box.bottom; ++y)
            for (int x = ring.box.left; x < ring.box.right; ++x)
                if (ring.Has(x, y) && !sw.Has(AngleOf(x - o.x, y - o.y, e)))
                    ring.bits[(size_t)(y - ring.box.top) * (size_t)(ring.box.right - ring.box.left) +
                              (size_t)(x - ring.box.left)] = 0;
        PaintMask(cv, PenPainter(s, cv), ring);
    });
}

} // namespace

// Calls row in increasing y, only for rows holding pixels, with spans sorted and not overlapping.
// Without winding, neighbouring spans may touch, as they are merged only in the winding branch.
void ScanPolygons(const std::vector<std::vector<PtD>>& polys, bool winding, int y0, int y1,
                  const std::function<void(int, const std::vector<Span>&)>& row) {
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    double top = 1e18, bottom = -1e18;
    for (const auto& poly : polys) {
        const size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            PtD a = poly[i], b = poly[(i + 1) % n];
            // A horizontal edge crosses no row, and its slope would divide by zero.
            if (a.y == b.y) continue;
            int dir = 1;
            // Edges are stored pointing down, with dir keeping the original direction for the
            // winding count.
            if (a.y > b.y) {
                std::swap(a, b);
                dir = -1;
            }
            edges.push_back(Edge{a.x, a.y, b.x, b.y, dir});
            top = std::min(top, a.y);
            bottom = std::max(bottom, b.y);
        }
    }
    if (edges.empty()) return;
    // The range given can only shrink, to rows the polygons reach. A bottom of 4 ends the scan
    // before row 4, so the lower edge is exclusive.
    if (top > y0) y0 = (int)std::max(-1e9, std::ceil(top));
    if (bottom < y1) y1 = (int)std::min(1e9, std::ceil(bottom));
    struct Hit {
        double x;
        int dir;
    };
    auto px = [](double x) {
        // The first pixel centre at or right of x. Used for both sides it includes the left edge
        // and leaves out the right; the tolerance stops a crossing a hair above a whole number
        // from moving one pixel on.
        const double c = std::ceil(x - 1e-10);
        return c < -1e9 ? -1000000000 : c > 1e9 ? 1000000000 : (int)c;
    };
    std::vector<Hit> hits;
    std::vector<Span> spans;
    for (int y = y0; y < y1; ++y) {
        hits.clear();
        for (const Edge& e : edges) {
            // The half-open test counts a vertex shared by two edges once. For the triangle (0,0),
            // (4,0), (0,4), row 1 is crossed at 0 and 3 and fills pixels 0 to 2.
            if (!(e.y0 <= y && y < e.y1)) continue;
            hits.push_back(Hit{e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
        }
        if (hits.size() < 2) continue;
        std::sort(hits.begin(), hits.end(), [](const Hit& p, const Hit& q) { return p.x < q.x; });
        spans.clear();
        if (!winding) {
            // Alternate fill: the inside runs from each odd crossing to the next even one.
            for (size_t i = 0; i + 1 < hits.size(); i += 2) {
                const int a = px(hits[i].x), b = px(hits[i + 1].x);
                if (a < b) spans.push_back(Span{a, b});
            }
        } else {
            int w = 0;
            for (size_t i = 0; i + 1 < hits.size(); ++i) {
                // The running sum is the winding number between this crossing and the next; the
                // stretch is inside while it is not zero.
                w += hits[i].dir;
                const int a = px(hits[i].x), b = px(hits[i + 1].x);
                if (w != 0 && a < b) {
                    // A crossing that leaves the sum non-zero would split the span, so touching
                    // stretches are joined.
                    if (!spans.empty() && spans.back().x1 >= a)
                        spans.back().x1 = std::max(spans.back().x1, (LONG)b);
                    else
                        spans.push_back(Span{a, b});
                }
            }
        }
        if (!spans.empty()) row(y, spans);
    }
}

// Points are logical. A thin open path leaves out its last point; a closed one adds the segment
// back to the first, so fewer than two points draw nothing.
void StrokePolyline(DcState* s, const POINT* pts, size_t n, bool closed) {
    if (n < 2 || PenNull(s)) return;
    const PenObj* pen = s->a.pen.get();
    const bool wide = PenWidth(s) > 1;
    ForCanvases(s, [&](Canvas& cv) {
        const Painter p = PenPainter(s, cv);
        std::vector<POINT> t(n);
        for (size_t i = 0; i < n; ++i) t[i] = POINT{pts[i].x + cv.off.x, pts[i].y + cv.off.y};
        // Wide pens go through a mask and take no dash pattern.
        if (wide) {
            WideLines(cv, s, p, t, closed);
            return;
        }
        // Made anew for each canvas, so the dashes have the same phase on every part of the
        // screen.
        Style st = StyleOf(pen);
        Painter gap;
        // With an opaque background the gaps take the background colour, using the pen's raster
        // operation; otherwise they leave the target alone.
        const bool opaqueGaps = st.count && s->a.bkMode == OPAQUE;
        if (opaqueGaps)
            gap = SolidPainter(QuantizePixel(*cv.ps, ToPixel(ResolveColor(s->a.bkColor))), p.rop);
        for (size_t i = 0; i + 1 < n; ++i) ThinLine(cv, p, opaqueGaps ? &gap : nullptr, st, t[i], t[i + 1]);
        if (closed) ThinLine(cv, p, opaqueGaps ? &gap : nullptr, st, t[n - 1], t[0]);
    });
}

// The points of all polygons follow one another in pts. A given painter replaces the DC's brush.
void FillPolygons(DcState* s, const POINT* pts, const INT* counts, int polygons, const Painter* use) {
    std::vector<std::vector<PtD>> polys;
    size_t at = 0;
    for (int k = 0; k < polygons; ++k) {
        std::vector<PtD> poly;
        // The index moves on for polygons too short to fill as well, so the next one still starts
        // at its own points.
        for (int i = 0; i < counts[k]; ++i, ++at) poly.push_back(PtD{(double)pts[at].x, (double)pts[at].y});
        if (poly.size() >= 3) polys.push_back(std::move(poly));
    }
    if (polys.empty()) return;
    ForCanvases(s, [&](Canvas& cv) {
        // A fresh copy per canvas, as each adds its own offset.
        std::vector<std::vector<PtD>> moved = polys;
        for (auto& p : moved)
            for (PtD& q : p) {
                q.x += cv.off.x;
                q.y += cv.off.y;
            }
        Mask m;
        m.Reset(Meet(PolysBox(moved), ClipBox(cv, 1)));
        if (m.box.right <= m.box.left || m.box.bottom <= m.box.top) return;
        // All polygons go into one scan, so the fill mode works across them: in alternate mode a
        // polygon within another cuts a hole.
        FillPolys(m, moved, s->a.polyFill == WINDING);
        PaintMask(cv, use ? *use : BrushPainter(s, cv, Rop2ToRop3(s->a.rop2)), m);
    });
}

void RectangleShape(DcState* s, int l, int t, int r, int b, bool fill) {
    const RECT box = Normal(l, t, r, b);
    const bool nullPen = PenNull(s);
    int w = PenWidth(s);
    const bool inside = s->a.pen && s->a.pen->Kind() == PS_INSIDEFRAME;
    ForCanvases(s, [&](Canvas& cv) {
        const RECT bx{box.left + cv.off.x, box.top + cv.off.y, box.right + cv.off.x,
                      box.bottom + cv.off.y};
        const uint8_t rop = Rop2ToRop3(s->a.rop2);
        if (nullPen) {
            if (fill) PaintRect(cv, BrushPainter(s, cv, rop), RECT{bx.left, bx.top, bx.right - 1, bx.bottom - 1});
            return;
        }
        RECT outer = bx, inner;
        // Thin pens and PS_INSIDEFRAME keep the whole frame within the rectangle.
        if (w <= 1 || inside) {
            inner = RECT{bx.left + w, bx.top + w, bx.right - w, bx.bottom - w};
        } else {
            // A wider pen is centred on the edge pixels. For sides 10 to 20 and width 3, outer is
            // 9 to 21 and inner 12 to 18, so the pen covers 9 to 11 and 18 to 20, around pixels 10
            // and 19.
            outer = RECT{bx.left - (w - 1) / 2, bx.top - (w - 1) / 2, bx.right + w / 2,
                         bx.bottom + w / 2};
            inner = RECT{bx.left + w / 2 + 1, bx.top + w / 2 + 1, bx.right - 1 - (w - 1) / 2,
                         bx.bottom - 1 - (w - 1) / 2};
        }
        if (fill) PaintRect(cv, BrushPainter(s, cv, rop), inner);
        const Painter pen = PenPainter(s, cv);
        const PenObj* po = s->a.pen.get();
        if (StyleOf(po).count && w <= 1) {
            // Styled outline: the four sides as one closed path, clockwise.
            const POINT path[4] = {{bx.left, bx.top}, {bx.right - 1, bx.top}, {bx.right - 1, bx.bottom - 1},
                                   {bx.left, bx.bottom - 1}};
            // One Style for the four sides lets the dashes run round the corners. Each side leaves
            // out its end, so each corner is plotted once: a 10 x 5 box takes 9 + 4 + 9 + 4 = 26
            // pixels.
            Style st = StyleOf(po);
            Painter gap = SolidPainter(QuantizePixel(*cv.ps, ToPixel(ResolveColor(s->a.bkColor))), pen.rop);
            const Painter* g = s->a.bkMode == OPAQUE ? &gap : nullptr;
            for (int i = 0; i < 4; ++i) ThinLine(cv, pen, g, st, path[i], path[(i + 1) % 4]);
            return;
        }
        // The ring between outer and inner as up to four rectangles.
        if (inner.right <= inner.left || inner.bottom <= inner.top) {
            // The pen is so thick that the sides meet, and the frame fills the whole outer
            // rectangle.
            PaintRect(cv, pen, outer);
            return;
        }
        // Top and bottom take the full width and the sides only the rows between, so no corner is
        // painted twice.
        PaintRect(cv, pen, RECT{outer.left, outer.top, outer.right, inner.top});
        PaintRect(cv, pen, RECT{outer.left, inner.bottom, outer.right, outer.bottom});
        PaintRect(cv, pen, RECT{outer.left, inner.top, inner.left, inner.bottom});
        PaintRect(cv, pen, RECT{inner.right, inner.top, outer.right, inner.bottom});
    });
}

} // namespace xeport::gdi

using namespace xeport::gdi;

namespace {

// Each number brings its own leading space, so the result can follow a call's name directly.
std::string Ints(std::initializer_list<int> v) {
    std::string out;
    for (int i : v) out += " " + std::to_string(i);
    return out;
}

std::string Points(const POINT* p, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += " " + std::to_string(p[i].x) + "," + std::to_string(p[i].y);
    return out;
}

} // namespace

// Stores the position in logical coordinates and draws nothing; the old one is read before it is
// overwritten.
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    if (old) *old = s->a.pos;
    s->a.pos = POINT{x, y};
    Log(s, "MoveToEx" + Ints({x, y}));
    return TRUE;
}

// The end point is not painted but becomes the current position, so a following LineTo starts by
// painting it. The position moves even when a null pen draws nothing.
BOOL LineTo(HDC dc, int x, int y) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    Log(s, "LineTo" + Ints({x, y}));
    const POINT pts[2] = {s->a.pos, POINT{x, y}};
    StrokePolyline(s, pts, 2, false);
    s->a.pos = POINT{x, y};
    return TRUE;
}

// Neither uses nor moves the current position, unlike PolylineTo.
BOOL Polyline(HDC dc, const POINT* points, int count) {
    if (!points || count < 2) return FALSE;
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    Log(s, "Polyline" + Points(points, (size_t)count));
    StrokePolyline(s, points, (size_t)count, false);
    return TRUE;
}

BOOL PolylineTo(HDC dc, const POINT* points, DWORD count) {
    if (!points || !count) return FALSE;
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    Log(s, "PolylineTo" + Points(points, count));
    // The current position comes first, so a single given point already makes a line.
    std::vector<POINT> all{s->a.pos};
    all.insert(all.end(), points, points + count);
    StrokePolyline(s, all.data(), all.size(), false);
    s->a.pos = points[count - 1];
    return TRUE;
}

BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons) {
    if (!points || !counts || polygons <= 0) return FALSE;
    // All counts are checked before anything is drawn, so a bad one cannot leave half a picture.
    for (int k = 0; k < polygons; ++k)
        if (counts[k] < 2) return FALSE;
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    size_t total = 0;
    for (int k = 0; k < polygons; ++k) total += (size_t)counts[k];
    Log(s, "PolyPolygon" + Points(points, total));
    // All polygons are filled together before any outline, so a later fill cannot cover an earlier
    // outline. A two-point polygon is skipped by the fill and only stroked.
    FillPolygons(s, points, counts, polygons, nullptr);
    size_t at = 0;
    for (int k = 0; k < polygons; ++k) {
        StrokePolyline(s, points + at, (size_t)counts[k], true);
        at += (size_t)counts[k];
    }
    return TRUE;
}

// One polygon is a list with one count. The lock is left to PolyPolygon, and the call is logged
// under that name.
BOOL Polygon(HDC dc, const POINT* points, int count) {
    if (!points || count < 2) return FALSE;
    return PolyPolygon(dc, points, &count, 1);
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    Log(s, "Rectangle" + Ints({left, top, right, bottom}));
    RectangleShape(s, left, top, right, bottom, true);
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    Log(s, "Ellipse" + Ints({left, top, right, bottom}));
    const RECT box = Normal(left, top, right, bottom);
    const RECT small{box.left, box.top, box.right - 1, box.bottom - 1};
    const Oval big(box), little(small);
    // DrawClosedShape wants both tests of one type, while every lambda has its own; std::function
    // gives them a common one.
    DrawClosedShape(
        s, box, true, std::function<bool(int, int)>([big](int x, int y) { return big.In(x, y); }),
        std::function<bool(int, int)>([little](int x, int y) { return little.In(x, y); }));
    return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    Log(s, "RoundRect" + Ints({left, top, right, bottom, width, height}));
    const RECT box = Normal(left, top, right, bottom);
    auto make = [width, height](RECT r) {
        // The sign of the corner size is dropped and the size limited to the rectangle, so corner
        // ellipses cannot reach past the opposite side.
        const int ew = std::min(std::abs(width), (int)(r.right - r.left));
        const int eh = std::min(std::abs(height), (int)(r.bottom - r.top));
        const Oval tl(RECT{r.left, r.top, r.left + ew, r.top + eh});
        const Oval tr(RECT{r.right - ew, r.top, r.right, r.top + eh});
        const Oval bl(RECT{r.left, r.bottom - eh, r.left + ew, r.bottom});
        const Oval br(RECT{r.right - ew, r.bottom - eh, r.right, r.bottom});
        return std::function<bool(int, int)>([=](int x, int y) {
            if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return false;
            // Corners under two pixels round nothing, which leaves a plain rectangle.
            if (ew < 2 || eh < 2) return true;
            // Only pixels beyond a corner's centre both ways are tested against its ellipse. With
            // sides 0 to 20 and corner width 8 the centres are 3.5 and 15.5, so columns 4 to 15
            // have straight edges.
            const bool left = x < tl.cx, right = x > tr.cx, up = y < tl.cy, down = y > bl.cy;
            if (left && up) return tl.In(x, y);
            if (right && up) return tr.In(x, y);
            if (left && down) return bl.In(x, y);
            if (right && down) return br.In(x, y);
            return true;
        });
    };
    DrawClosedShape(s, box, true, make(box), make(RECT{box.left, box.top, box.right - 1, box.bottom - 1}));
    return TRUE;
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    Log(s, "Arc" + Ints({left, top, right, bottom, xs, ys, xe, ye}));
    ArcShape(s, ArcKind::Arc, left, top, right, bottom, xs, ys, xe, ye);
    return TRUE;
}

BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    Log(s, "Chord" + Ints({left, top, right, bottom, xs, ys, xe, ye}));
    ArcShape(s, ArcKind::Chord, left, top, right, bottom, xs, ys, xe, ye);
    return TRUE;
}

BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    Log(s, "Pie" + Ints({left, top, right, bottom, xs, ys, xe, ye}));
    ArcShape(s, ArcKind::Pie, left, top, right, bottom, xs, ys, xe, ye);
    return TRUE;
}

namespace {

// Writes the colour straight to the pixel, without the DC's raster operation. Answers -1 when the
// point is outside the clip of every canvas.
COLORREF SetPixelImpl(HDC dc, int x, int y, COLORREF color, const char* name) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return (COLORREF)-1;
    Log(s, std::string(name) + Ints({x, y}) + " " + Hex(color));
    COLORREF result = (COLORREF)-1;
    ForCanvases(s, [&](Canvas& cv) {
        const int tx = x + cv.off.x, ty = y + cv.off.y;
        if (!cv.clip->Contains(tx, ty)) return;
        // The colour is first fitted to the target's pixel format, and the answer is made from
        // that value, so it may differ from the one asked for.
        const uint32_t q = QuantizePixel(*cv.ps, ToPixel(ResolveColor(color)));
        StorePixel(*cv.ps, tx, ty, q);
        Touch(cv, RECT{tx, ty, tx + 1, ty + 1});
        result = ToColorRef(q);
    });
    return result;
}

} // namespace

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    return SetPixelImpl(dc, x, y, color, "SetPixel");
}

// A clipped pixel counts as failure here, since SetPixelImpl answers -1 for it as for a bad DC.
BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) {
    return SetPixelImpl(dc, x, y, color, "SetPixelV") != (COLORREF)-1;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return CLR_INVALID;
    COLORREF result = CLR_INVALID;
    ForCanvases(s, [&](Canvas& cv) {
        const int tx = x + cv.off.x, ty = y + cv.off.y;
        // The first canvas whose clip holds the point gives the answer; once it is found, later
        // ones are not read.
        if (result == CLR_INVALID && cv.clip->Contains(tx, ty))
            result = ToColorRef(LoadPixel(*cv.ps, tx, ty));
    });
    return result;
}
