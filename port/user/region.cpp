/*
 * Keeps an area as a list of rectangles that never overlap, by cutting rectangles against one
 * another. Adding cuts the new rectangle by those already stored and appends only what is left,
 * while removing cuts the stored ones instead. Both then merge neighbours, which keeps the list
 * short and lets its length tell a simple area from a complex one. Clipping and shifting work on
 * each rectangle alone, since neither can make disjoint rectangles overlap.
 */
#include "port/user/region.h"

#include <cstddef>

#include <xeport/userpaint.h>

namespace xeport::ui {

namespace {

// a minus b as up to four disjoint pieces: the bands above and below b, then the
// parts left and right of it.
void SubtractInto(const RECT& a, const RECT& b, std::vector<RECT>& out) {
    // Rectangles that only touch along an edge do not intersect, so a is kept whole.
    if (!RectsIntersect(a, b)) {
        out.push_back(a);
        return;
    }
    if (b.top > a.top) out.push_back(RECT{a.left, a.top, a.right, b.top});
    if (b.bottom < a.bottom) out.push_back(RECT{a.left, b.bottom, a.right, a.bottom});
    // The side pieces are held to the rows between the two bands, or the corners would be covered
    // twice. Cutting {2,2,6,6} out of {0,0,10,10} gives {0,0,10,2}, {0,6,10,10}, {0,2,2,6} and
    // {6,2,10,6}.
    const LONG top = b.top > a.top ? b.top : a.top;
    const LONG bottom = b.bottom < a.bottom ? b.bottom : a.bottom;
    if (b.left > a.left) out.push_back(RECT{a.left, top, b.left, bottom});
    if (b.right < a.right) out.push_back(RECT{b.right, top, a.right, bottom});
}

} // namespace

void Region::Union(const RECT& r) {
    if (RectEmpty(r)) return;
    std::vector<RECT> pieces{r};
    std::vector<RECT> next;
    for (const RECT& e : m_rects) {
        next.clear();
        for (const RECT& p : pieces) SubtractInto(p, e, next);
        pieces.swap(next);
        // Nothing is left of r, so the region already covers it.
        if (pieces.empty()) return;
    }
    m_rects.insert(m_rects.end(), pieces.begin(), pieces.end());
    Coalesce();
}

void Region::Union(const Region& other) {
    for (const RECT& r : other.m_rects) Union(r);
}

void Region::Subtract(const RECT& r) {
    // An empty r lying inside a stored rectangle would pass the intersection test and split it for
    // nothing.
    if (RectEmpty(r) || m_rects.empty()) return;
    std::vector<RECT> out;
    for (const RECT& e : m_rects) SubtractInto(e, r, out);
    m_rects.swap(out);
    Coalesce();
}

void Region::Intersect(const RECT& r) {
    std::vector<RECT> out;
    for (const RECT& e : m_rects) {
        const RECT i = RectIntersection(e, r);
        if (!RectEmpty(i)) out.push_back(i);
    }
    m_rects.swap(out);
}

void Region::Offset(int dx, int dy) {
    for (RECT& e : m_rects) e = RectOffset(e, dx, dy);
}

bool Region::Intersects(const RECT& r) const {
    for (const RECT& e : m_rects)
        if (RectsIntersect(e, r)) return true;
    return false;
}

RECT Region::Bounds() const {
    if (m_rects.empty()) return RECT{0, 0, 0, 0};
    // Starting from a stored rectangle keeps the origin out of the box unless the region reaches
    // it.
    RECT b = m_rects[0];
    for (const RECT& e : m_rects) {
        if (e.left < b.left) b.left = e.left;
        if (e.top < b.top) b.top = e.top;
        if (e.right > b.right) b.right = e.right;
        if (e.bottom > b.bottom) b.bottom = e.bottom;
    }
    return b;
}

int Region::Kind() const {
    return m_rects.empty() ? NULLREGION : m_rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Merges neighbours that share a whole edge, so that repeated invalidation of the
// same area does not grow the list.
void Region::Coalesce() {
    bool merged = true;
    while (merged && m_rects.size() > 1) {
        merged = false;
        // Each merge restarts the scan, because the grown rectangle may now fit one that was
        // passed before. Every restart has one rectangle less, so the loop ends.
        for (size_t i = 0; i < m_rects.size() && !merged; ++i) {
            for (size_t j = i + 1; j < m_rects.size(); ++j) {
                RECT& a = m_rects[i];
                const RECT& b = m_rects[j];
                const bool sameColumn = a.left == b.left && a.right == b.right &&
                                        (a.bottom == b.top || b.bottom == a.top);
                const bool sameRow = a.top == b.top && a.bottom == b.bottom &&
                                     (a.right == b.left || b.right == a.left);
                if (sameColumn || sameRow) {
                    a = RECT{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                             a.right > b.right ? a.right : b.right,
                             a.bottom > b.bottom ? a.bottom : b.bottom};
                    // The erase invalidates b but not a, as i is below j.
                    m_rects.erase(m_rects.begin() + (std::ptrdiff_t)j);
                    merged = true;
                    break;
                }
            }
        }
    }
}

} // namespace xeport::ui
