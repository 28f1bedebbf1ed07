// Outlines and fills shared by the shape, region and frame functions.
#pragma once

#include <functional>

#include "port/gdi/raster.h"

namespace xeport::gdi {

struct PtD {
    double x;
    double y;
};

// The spans of rows y0..y1-1 inside the polygons: pixel centres inside by the
// even-odd or winding rule, rows sampled at integer y, a span running from
// ceil(left) to ceil(right) - 1 (the top-left rule).
void ScanPolygons(const std::vector<std::vector<PtD>>& polys, bool winding, int y0, int y1,
                  const std::function<void(int, const std::vector<Span>&)>& row);

// With the DC's pen, in logical coordinates; closed joins the last point to the first.
void StrokePolyline(DcState* s, const POINT* pts, size_t n, bool closed);
// With the DC's brush (or the painter given) and fill mode.
void FillPolygons(DcState* s, const POINT* pts, const INT* counts, int polygons, const Painter* use);
// Rectangle's outline and inside.
void RectangleShape(DcState* s, int l, int t, int r, int b, bool fill);

} // namespace xeport::gdi
