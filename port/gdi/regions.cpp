// Region handles, painting regions and window regions.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <xeport/userpaint.h>

#include "port/gdi/shapes.h"

namespace xeport::gdi {

// Window regions (dc.cpp).
void SetWindowRegionLocked(HWND hwnd, std::shared_ptr<Rgn> rgn);
// GetWindowRgn takes a null answer as a window that has no region.
std::shared_ptr<Rgn> WindowRegionLocked(HWND hwnd);

namespace {

// With edges kept to 2^27 either way, the width or height of a box is at most 2^28, so sums and
// differences of two edges fit in 32 bits.
constexpr int64_t kLimit = (int64_t)1 << 27; // GDI keeps region coordinates within 28 bits
// The most rows a shape built row by row may span. Each row can end as a band of its own, so this
// bounds the time and memory one call can ask for.
constexpr int64_t kMaxRows = 1 << 20;
// The most spans a transformed region may take to build, over all its rows.
constexpr int64_t kMaxSpanRows = 1 << 22;

bool InRange(int64_t v) {
    return v >= -kLimit && v <= kLimit;
}

// Callers hold the mutex, as this adds to the shared object table. They build the shape in a local
// Rgn first, and it gets a handle only here.
HRGN NewRegion(Rgn rgn) {
    auto r = std::make_shared<RegionObj>();
    r->rgn = std::move(rgn);
    return (HRGN)AddObject(r);
}

// Callers hold the mutex. The shared_ptr keeps the region alive while it is used, and a null
// answer has already set the last error, so callers just return their failure value.
std::shared_ptr<RegionObj> RegionOrError(HRGN h) {
    auto r = Find<RegionObj>(h, OBJ_REGION);
    if (!r) SetLastError(ERROR_INVALID_HANDLE);
    return r;
}

// Rows of an ellipse inscribed in r (right and bottom exclusive), as spans.
Rgn EllipseRgn(const RECT& r) {
    Rgn out;
    // The centre is taken between pixel positions, hence the - 1, while the radius is half the
    // full size. In a 4 x 4 box at 0 the centre is 1.5 and the radius 2: row 0 has v = -0.75 and w
    // = 1.32, reaching from 0.18 to 2.82, which holds pixels 1 and 2, span [1, 3). Row 1 gives [0,
    // 4).
    const double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
    const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
    if (rx <= 0 || ry <= 0) return out;
    for (LONG y = r.top; y < r.bottom; ++y) {
        const double v = (y - cy) / ry;
        const double h = 1.0 - v * v;
        if (h < -1e-9) continue;
        const double w = rx * std::sqrt(h > 0 ? h : 0);
        // The 1e-9 keeps a pixel that lies exactly on the edge from being lost to rounding. A row
        // can hold no pixel at all: row 0 of a 2 x 100 box gives the span [1, 1), which AppendBand
        // drops.
        const Span s{(LONG)std::ceil(cx - w - 1e-9), (LONG)std::floor(cx + w + 1e-9) + 1};
        out.AppendBand(y, y + 1, &s, 1);
    }
    return out;
}

// The edges are 64-bit so that a caller can pass sums that may not fit in an int, as OffsetRgn
// does.
bool ValidBox(int64_t l, int64_t t, int64_t r, int64_t b) {
    return InRange(l) && InRange(t) && InRange(r) && InRange(b);
}

// Puts swapped edges in order, so 10, 0, 2, 5 becomes {2, 0, 10, 5}. Rgn takes a box with right <=
// left or bottom <= top as empty, so swapped edges would otherwise lose the area.
RECT Normalised(int l, int t, int r, int b) {
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

} // namespace

} // namespace xeport::gdi

using namespace xeport::gdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    if (!ValidBox(left, top, right, bottom)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Guard g(Mutex());
    return NewRegion(Rgn(Normalised(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    const RECT r = Normalised(left, top, right, bottom);
    // The height has a limit of its own because EllipseRgn takes a step per row; the width adds no
    // work.
    if (!ValidBox(left, top, right, bottom) || (int64_t)r.bottom - r.top > kMaxRows) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Guard g(Mutex());
    return NewRegion(EllipseRgn(r));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect) {
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    const RECT r = Normalised(left, top, right, bottom);
    if (!ValidBox(left, top, right, bottom) || (int64_t)r.bottom - r.top > kMaxRows) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The sizes are widened before std::abs, because the absolute value of INT_MIN does not fit in
    // an int. The corner ellipse is held to the box: a width of 20 on a box 10 wide gives ew = 10,
    // and the left and right corners meet in the middle.
    const int ew = (int)std::min<int64_t>(std::abs((int64_t)width), (int64_t)r.right - r.left);
    const int eh = (int)std::min<int64_t>(std::abs((int64_t)height), (int64_t)r.bottom - r.top);
    Guard g(Mutex());
    // Below 2 pixels either way, half the ellipse is 0 pixels and there is no corner to cut.
    if (ew < 2 || eh < 2) return NewRegion(Rgn(r));
    // The corners are the quarters of an ellipse of ew x eh.
    const Rgn corners = EllipseRgn(RECT{0, 0, ew, eh});
    Rgn out;
    for (LONG y = r.top; y < r.bottom; ++y) {
        // Rows within eh / 2 of the top read the upper half of the ellipse, those near the bottom
        // the lower half, and the rest keep the full width. With a 4 x 4 ellipse and box rows 10
        // to 19, row 10 reads ellipse row 0 and row 19 reads row 3, both inset by 1; row 11 reads
        // row 1, inset 0.
        LONG inset = 0;
        const LONG fromTop = y - r.top, fromBottom = r.bottom - 1 - y;
        if (fromTop < eh / 2 || fromBottom < eh / 2) {
            const LONG row = fromTop < eh / 2 ? fromTop : eh - 1 - fromBottom;
            const Rgn::Band* b = corners.BandAt(row);
            // An ellipse row without pixels has no band, as in the 2 x 100 case; the inset is then
            // half the ellipse width. Otherwise the left end of the row serves both sides, since
            // the ellipse is symmetric.
            inset = b ? corners.Spans()[b->first].x0 : ew / 2;
        }
        const Span s{r.left + inset, r.right - inset};
        out.AppendBand(y, y + 1, &s, 1);
    }
    return NewRegion(std::move(out));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    if (!points || count < 3 || (fillMode != ALTERNATE && fillMode != WINDING)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::vector<PtD>> polys(1);
    LONG top = points[0].y, bottom = points[0].y;
    // Every point is checked before the scan, so one bad point makes no region. The scan works on
    // local data and runs outside the mutex, which is taken only to add the handle.
    for (int i = 0; i < count; ++i) {
        if (!InRange(points[i].x) || !InRange(points[i].y)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        polys[0].push_back(PtD{(double)points[i].x, (double)points[i].y});
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    if ((int64_t)bottom - top > kMaxRows) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Rgn out;
    // AppendBand needs the rows from top to bottom with sorted spans. It joins rows with equal
    // spans, so an upright rectangle given as a polygon ends as one band.
    ScanPolygons(polys, fillMode == WINDING, top, bottom, [&out](int y, const std::vector<Span>& spans) {
        out.AppendBand(y, y + 1, spans.data(), spans.size());
    });
    Guard g(Mutex());
    return NewRegion(std::move(out));
}

// dest may be the same region as src1 or src2, because Combine builds its result apart before it
// is assigned. The answer tells the kind of the result: empty, one rectangle, or more.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    Guard g(Mutex());
    auto d = RegionOrError(dest);
    auto a = RegionOrError(src1);
    if (!d || !a || mode < RGN_MIN || mode > RGN_MAX) return RGN_ERROR;
    // A copy returns before src2 is looked up, so src2 may be null or invalid in this mode.
    if (mode == RGN_COPY) {
        d->rgn = a->rgn;
        return d->rgn.Kind();
    }
    auto b = RegionOrError(src2);
    if (!b) return RGN_ERROR;
    d->rgn = Rgn::Combine(a->rgn, b->rgn, mode);
    return d->rgn.Kind();
}

HRGN ExtCreateRegion(const XFORM* xform, DWORD count, const RGNDATA* data) {
    if (!data || count < sizeof(RGNDATAHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The header, and each rectangle below, is copied out because the caller's buffer need not be
    // aligned for it.
    RGNDATAHEADER h;
    std::memcpy(&h, data, sizeof h);
    // dwSize is compared with count first, so the subtraction can't wrap. The product is 64-bit:
    // 0x10000000 rectangles of 16 bytes are 2^32 bytes, which would be 0 in 32 bits and pass. A
    // dwSize above the known header is accepted, and the rectangles start after that many bytes.
    if (h.dwSize < sizeof(RGNDATAHEADER) || h.dwSize > count || h.iType != RDH_RECTANGLES ||
        (uint64_t)h.nCount * sizeof(RECT) > (uint64_t)count - h.dwSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (xform && !(std::isfinite(xform->eM11) && std::isfinite(xform->eM12) &&
                   std::isfinite(xform->eM21) && std::isfinite(xform->eM22) &&
                   std::isfinite(xform->eDx) && std::isfinite(xform->eDy))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Under scaling and moving alone a rectangle stays upright and is kept as a rectangle;
    // otherwise it becomes a four-point polygon to scan. The choice holds for the whole call, so
    // only one of rects and polys is filled.
    const bool rotated = xform && (xform->eM12 != 0 || xform->eM21 != 0);
    const auto* bytes = (const uint8_t*)data + h.dwSize;
    std::vector<RECT> rects;
    std::vector<std::vector<PtD>> polys;
    rects.reserve(h.nCount);
    for (DWORD i = 0; i < h.nCount; ++i) {
        RECT r;
        std::memcpy(&r, bytes + (size_t)i * sizeof(RECT), sizeof r);
        if (!ValidBox(r.left, r.top, r.right, r.bottom)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        if (!xform) {
            rects.push_back(r);
            continue;
        }
        auto map = [&](double x, double y) {
            return PtD{x * xform->eM11 + y * xform->eM21 + xform->eDx,
                       x * xform->eM12 + y * xform->eM22 + xform->eDy};
        };
        const PtD p[4] = {map(r.left, r.top), map(r.right, r.top), map(r.right, r.bottom),
                          map(r.left, r.bottom)};
        for (const PtD& q : p)
            if (!InRange((int64_t)q.x) || !InRange((int64_t)q.y) || !std::isfinite(q.x) ||
                !std::isfinite(q.y)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
        // Two opposite corners are enough here, and min and max undo a mirroring: with eM11 = -1
        // and eDx = 0, the edges 2 and 5 map to -2 and -5, giving l = -5 and rr = -2.
        if (!rotated) {
            const LONG l = (LONG)std::lround(std::min(p[0].x, p[2].x));
            const LONG rr = (LONG)std::lround(std::max(p[0].x, p[2].x));
            const LONG t = (LONG)std::lround(std::min(p[0].y, p[2].y));
            const LONG b = (LONG)std::lround(std::max(p[0].y, p[2].y));
            rects.push_back(RECT{l, t, rr, b});
        } else if (r.right > r.left && r.bottom > r.top) {
            polys.push_back(std::vector<PtD>(p, p + 4));
        }
    }
    Rgn out = Rgn::FromRects(rects.data(), rects.size());
    if (!polys.empty()) {
        double top = 1e18, bottom = -1e18;
        // Scanning costs a span per row of every shape, and a region keeps up to
        // that many: past the bound the data is refused like any bad data.
        double spanRows = 0;
        // Height alone is not a sufficient bound, as shapes may lie side by side: five shapes of
        // 1,000,000 rows each stay under kMaxRows but add up to 5,000,010 span rows, over the
        // 4,194,304 allowed.
        for (const auto& poly : polys) {
            double t = 1e18, b = -1e18;
            for (const PtD& q : poly) {
                t = std::min(t, q.y);
                b = std::max(b, q.y);
            }
            top = std::min(top, t);
            bottom = std::max(bottom, b);
            spanRows += b - t + 2;
        }
        if (bottom - top > (double)kMaxRows || spanRows > (double)kMaxSpanRows) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        Rgn shape;
        // All shapes come from ordered boxes through one transform, so they turn the same way, and
        // the winding rule makes overlaps part of the area. The alternate rule would leave holes
        // there.
        ScanPolygons(polys, true, (int)std::floor(top), (int)std::ceil(bottom) + 1,
                     [&shape](int y, const std::vector<Span>& spans) {
                         shape.AppendBand(y, y + 1, spans.data(), spans.size());
                     });
        // rects is empty whenever polys is not, so Combine just returns shape here.
        out = Rgn::Combine(out, shape, RGN_OR);
    }
    Guard g(Mutex());
    return NewRegion(std::move(out));
}

DWORD GetRegionData(HRGN region, DWORD count, LPRGNDATA data) {
    Guard g(Mutex());
    auto r = RegionOrError(region);
    if (!r) return 0;
    const std::vector<RECT> rects = r->rgn.Rects();
    // Three rectangles need 32 + 3 * 16 = 80 bytes. Null data asks for this size, whatever count
    // is, and a buffer of 79 bytes fails with nothing written.
    const uint64_t need = sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT);
    if (need > 0xFFFFFFFFu) return 0;
    if (!data) return (DWORD)need;
    if (count < need) {
        SetLastError(ERROR_MORE_DATA);
        return 0;
    }
    RGNDATAHEADER h{};
    h.dwSize = sizeof(RGNDATAHEADER);
    h.iType = RDH_RECTANGLES;
    h.nCount = (DWORD)rects.size();
    h.nRgnSize = (DWORD)(rects.size() * sizeof(RECT));
    h.rcBound = r->rgn.Empty() ? RECT{0, 0, 0, 0} : r->rgn.Bounds();
    std::memcpy(data, &h, sizeof h);
    if (!rects.empty())
        std::memcpy((uint8_t*)data + sizeof h, rects.data(), rects.size() * sizeof(RECT));
    return count;
}

int OffsetRgn(HRGN region, int dx, int dy) {
    Guard g(Mutex());
    auto r = RegionOrError(region);
    if (!r) return RGN_ERROR;
    // The moved bounds are checked in 64 bits before anything changes, so a refused move leaves
    // the region as it was. An empty region has no position and accepts any offset.
    if (!r->rgn.Empty()) {
        const RECT b = r->rgn.Bounds();
        if (!ValidBox((int64_t)b.left + dx, (int64_t)b.top + dy, (int64_t)b.right + dx,
                      (int64_t)b.bottom + dy)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return RGN_ERROR;
        }
        r->rgn.Offset(dx, dy);
    }
    return r->rgn.Kind();
}

BOOL PtInRegion(HRGN region, int x, int y) {
    Guard g(Mutex());
    auto r = RegionOrError(region);
    return r && r->rgn.Contains(x, y);
}

// The edges may come in either order; a rectangle without area meets nothing.
BOOL RectInRegion(HRGN region, const RECT* rect) {
    if (!rect) return FALSE;
    Guard g(Mutex());
    auto r = RegionOrError(region);
    return r && r->rgn.Intersects(Normalised(rect->left, rect->top, rect->right, rect->bottom));
}

BOOL EqualRgn(HRGN a, HRGN b) {
    Guard g(Mutex());
    auto ra = RegionOrError(a), rb = RegionOrError(b);
    if (!ra || !rb) return FALSE;
    return ra->rgn == rb->rgn;
}

int GetRgnBox(HRGN region, LPRECT rect) {
    Guard g(Mutex());
    auto r = RegionOrError(region);
    if (!r || !rect) return RGN_ERROR;
    *rect = r->rgn.Empty() ? RECT{0, 0, 0, 0} : r->rgn.Bounds();
    return r->rgn.Kind();
}

// Changes the existing object, so the handle stays the same; on failure the old area stays. Equal
// edges make the region empty.
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    if (!ValidBox(left, top, right, bottom)) return FALSE;
    Guard g(Mutex());
    auto r = RegionOrError(region);
    if (!r) return FALSE;
    r->rgn.SetRect(Normalised(left, top, right, bottom));
    return TRUE;
}

namespace {

// Paints a region (logical coordinates) with a painter made per canvas.
template <class MakePainter> BOOL PaintRegion(HDC dc, HRGN region, const char* name, MakePainter mk) {
    // The mutex is held for the whole painting. Both handles are checked before Log, so a call
    // with a bad handle leaves no entry.
    Guard g(Mutex());
    DcState* s = Dc(dc);
    auto r = Find<RegionObj>(region, OBJ_REGION);
    if (!s || !r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Log(s, name);
    const Rgn area = r->rgn;
    return ForCanvases(s, [&](Canvas& cv) {
        // The painter is made anew for each canvas, since the pattern origin is in target pixels
        // and a screen DC may draw on several surfaces. The rectangles of a region don't overlap,
        // so an operation that reads the destination, such as inversion, is applied once per
        // pixel.
        const Painter p = mk(s, cv);
        for (const RECT& rc : area.Rects())
            PaintRect(cv, p, RECT{rc.left + cv.off.x, rc.top + cv.off.y, rc.right + cv.off.x,
                                  rc.bottom + cv.off.y});
    });
}

} // namespace

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
    std::shared_ptr<BrushObj> b;
    {
        // The lock is held just for the lookup and dropped before PaintRegion takes it. The
        // shared_ptr keeps the brush alive in between.
        Guard g(Mutex());
        b = BrushArg(brush);
    }
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // 0xF0 is the truth table of the pattern alone, so the brush replaces the pixels whatever the
    // DC's binary raster operation is; PaintRgn is the one that follows it.
    return PaintRegion(dc, region, "FillRgn", [&](DcState* s, const Canvas& cv) {
        return BrushPainter(s, cv, 0xF0, b.get());
    });
}

BOOL PaintRgn(HDC dc, HRGN region) {
    return PaintRegion(dc, region, "PaintRgn", [](DcState* s, const Canvas& cv) {
        return BrushPainter(s, cv, Rop2ToRop3(s->a.rop2));
    });
}

BOOL InvertRgn(HDC dc, HRGN region) {
    // 0x55 is the truth table of "not destination". It uses neither source nor pattern, so the
    // colour 0 given here has no effect.
    return PaintRegion(dc, region, "InvertRgn",
                       [](DcState*, const Canvas&) { return SolidPainter(0, 0x55); });
}

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height) {
    if (width <= 0 || height <= 0) return FALSE;
    HRGN frame;
    {
        Guard g(Mutex());
        auto r = RegionOrError(region);
        if (!r) return FALSE;
        // The frame: the region less the region shrunk by width and height.
        Rgn inner = r->rgn;
        // A pixel is inside if the pixels width to its left and right and height above and below
        // are in the region too. For a 10 x 10 box at 0 with width 2 and height 1, the copies
        // leave columns 2 to 7 and rows 1 to 8. A part too thin for this has no inside and is
        // painted whole.
        for (auto [dx, dy] : {std::pair{width, 0}, std::pair{-width, 0}, std::pair{0, height},
                              std::pair{0, -height}}) {
            Rgn moved = r->rgn;
            moved.Offset(dx, dy);
            inner = Rgn::Combine(inner, moved, RGN_AND);
        }
        frame = NewRegion(Rgn::Combine(r->rgn, inner, RGN_DIFF));
    }
    // FillRgn takes a handle and locks for itself, so the frame gets a temporary handle and the
    // block above ends first. The handle is deleted whether or not the fill worked.
    const BOOL ok = FillRgn(dc, frame, brush);
    DeleteObject(frame);
    return ok;
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    {
        Guard g(Mutex());
        std::shared_ptr<Rgn> copy;
        if (region) {
            auto r = RegionOrError(region);
            if (!r) return 0;
            // The area is copied before the handle is removed; afterwards the caller can no longer
            // use that handle. With a null region copy stays null and is passed on as no region.
            copy = std::make_shared<Rgn>(r->rgn);
            RemoveObject(region); // the window owns it now
        }
        SetWindowRegionLocked(hwnd, std::move(copy));
    }
    // The redraw is asked for after the mutex is released.
    if (redraw) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
    Guard g(Mutex());
    // The window's area is copied into the caller's region, so later changes to one don't reach
    // the other. Without a window region the caller's one is left alone.
    auto r = RegionOrError(region);
    std::shared_ptr<Rgn> w = WindowRegionLocked(hwnd);
    if (!r || !w) return RGN_ERROR;
    r->rgn = *w;
    return r->rgn.Kind();
}
