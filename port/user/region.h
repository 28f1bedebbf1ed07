// An area as a set of disjoint rectangles: update regions, uncovered areas of
// scrolling. Small by nature (a few rectangles per window), so the operations are
// simple splits rather than banded sweeps.
#pragma once

#include <vector>

#include <xeport/windef.h>

namespace xeport::ui {

inline bool RectEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

inline bool RectsIntersect(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

inline RECT RectIntersection(const RECT& a, const RECT& b) {
    RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
           a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    if (RectEmpty(r)) r = RECT{0, 0, 0, 0};
    return r;
}

inline RECT RectOffset(RECT r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

class Region {
public:
    bool Empty() const { return m_rects.empty(); }
    void Clear() { m_rects.clear(); }
    const std::vector<RECT>& Rects() const { return m_rects; }

    void Union(const RECT& r);
    void Union(const Region& other);
    void Subtract(const RECT& r);
    void Intersect(const RECT& r);
    void Offset(int dx, int dy);
    bool Intersects(const RECT& r) const;
    RECT Bounds() const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Kind() const;

private:
    void Coalesce();

    std::vector<RECT> m_rects;
};

} // namespace xeport::ui
