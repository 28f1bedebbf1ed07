// The image copies of a tab button and the scaled faces of its frame.
#include "components/XeTab/Xe_TabImage.h"

#include <algorithm>
#include <cstdlib>

std::vector<Xe_TabImageBlit> XeTabImageBlits(int bitmapWidth, int frame, int fixedImage,
                                             int edgeWidth, int sizeAdjust, int left, int right) {
    const int w = bitmapWidth / 4;
    const int k = std::clamp(frame, 0, 3);
    if (w <= 0) return {};
    if (fixedImage) return {{k * w, w, left, w}};
    const int v = std::abs(edgeWidth);
    const int a = sizeAdjust < 0 ? sizeAdjust : 0;
    const int width = right - left;
    if (v == 0 || 2 * v >= width) return {{k * w, w + a, left, width}};
    return {
        {k * w, v, left, v},
        {k * w + v, w + a - 2 * v, left + v, width - 2 * v},
        {(k + 1) * w - v + a, v, right - v, v},
    };
}

std::vector<Xe_TabImageSlice> XeTabImageSlices(int bitmapWidth, int bitmapHeight, int frame, int edgeWidth,
                                               int edgeHeight, int sizeAdjust, bool lastButton, bool down, int l,
                                               int t, int r, int b) {
    const int w = bitmapWidth / 4;
    const int h = bitmapHeight;
    if (w <= 0 || h <= 0 || r <= l || b <= t) return {};
    const int x0 = std::clamp(frame, 0, 3) * w;
    const int s = sizeAdjust < 0 ? sizeAdjust : 0;
    int e = std::abs(edgeWidth), f = std::abs(edgeHeight);
    if (e < 1 || 2 * e >= r - l) e = 0;
    if (f < 1 || 2 * f >= b - t) f = 0;
    // A whole frame gives up the adjustment along the strip on every button.
    if (e == 0 && f == 0) return {{x0, 0, down ? w : w + s, down ? h + s : h, l, t, r - l, b - t}};
    // Source and destination spans: {start, length} per column and per row.
    struct Span {
        int src, srcLength, dst, dstLength;
    };
    // Kept edges along the strip give up |s| of their middle on every button but the
    // last; a slicing only across it keeps the whole source along it.
    const int cut = lastButton ? 0 : -s;
    const int cutAcross = down ? 0 : cut, cutDown = down ? cut : 0;
    std::vector<Span> columns, rows;
    if (e)
        columns = {{x0, e, l, e},
                   {x0 + e, w - 2 * e - cutAcross, l + e, r - l - 2 * e},
                   {x0 + w - e - cutAcross, e, r - e, e}};
    else
        columns = {{x0, w, l, r - l}};
    if (f)
        rows = {{0, f, t, f}, {f, h - 2 * f - cutDown, t + f, b - t - 2 * f}, {h - f - cutDown, f, b - f, f}};
    else
        rows = {{0, h, t, b - t}};
    std::vector<Xe_TabImageSlice> out;
    for (const Span& row : rows)
        for (const Span& column : columns)
            if (row.srcLength > 0 && column.srcLength > 0 && row.dstLength > 0 && column.dstLength > 0)
                out.push_back({column.src, row.src, column.srcLength, row.srcLength, column.dst, row.dst,
                               column.dstLength, row.dstLength});
    return out;
}

unsigned long XeTabScaleColour(unsigned long rgb, double factor, double low, double high) {
    factor = std::clamp(factor, low, high);
    unsigned long out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int part = (int)(((rgb >> shift) & 0xff) * factor);
        out |= (unsigned long)std::min(part, 255) << shift;
    }
    return out;
}
