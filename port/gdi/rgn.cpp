/*
 * Holds an area as horizontal bands from top to bottom, each with a run of sorted, separate spans
 * in one shared span list, all half-open. AppendBand builds this form: it merges spans, joins
 * equal neighbouring bands and keeps the bounds. SetRect, Intersect, Combine and FromRects build
 * their areas through it, feeding it rows from top to bottom. The lookups and the comparison rely
 * on the order and on one area having one form.
 */
#include "port/gdi/rgn.h"

#include <algorithm>

#include <xeport/wingdi.h>

namespace xeport::gdi {

namespace {

// Merges sorted spans that overlap or touch, in place.
size_t MergeSpans(Span* s, size_t n) {
    // The spans must be sorted by x0. Touching counts as overlap, so [0, 3) and [3, 5) become [0,
    // 5). The answer is the new count; entries past it are leftovers.
    if (n == 0) return 0;
    size_t out = 0;
    for (size_t i = 1; i < n; ++i) {
        if (s[i].x0 <= s[out].x1) {
            if (s[i].x1 > s[out].x1) s[out].x1 = s[i].x1;
        } else {
            s[++out] = s[i];
        }
    }
    return out + 1;
}

bool Keep(int mode, bool a, bool b) {
    // Outside both inputs every mode answers false, so CombineSpans has closed its last span when
    // the edges run out. RGN_COPY must not come here, as it would be taken for RGN_DIFF.
    switch (mode) {
    case RGN_AND:
        return a && b;
    case RGN_OR:
        return a || b;
    case RGN_XOR:
        return a != b;
    default: // RGN_DIFF
        return a && !b;
    }
}

// The spans where mode(inA, inB) holds, from two sorted disjoint span lists.
void CombineSpans(const Span* a, size_t na, const Span* b, size_t nb, int mode,
                  std::vector<Span>& out) {
    // Sweeps the edges of both lists from left to right. For [0, 10) less [4, 6): 0 opens a span,
    // 4 closes it as [0, 4), 6 opens again and 10 closes [6, 10).
    size_t i = 0, j = 0;
    bool inA = false, inB = false;
    LONG start = 0;
    bool open = false;
    while (i < 2 * na || j < 2 * nb) {
        // The next edge: edges 2k and 2k+1 are span k's start and end.
        const LONG ea = i < 2 * na ? ((i & 1) ? a[i / 2].x1 : a[i / 2].x0) : 0;
        const LONG eb = j < 2 * nb ? ((j & 1) ? b[j / 2].x1 : b[j / 2].x0) : 0;
        LONG x;
        // A list that has run out shows the placeholder 0 as its edge, so the index tests must
        // decide before the edges are compared.
        if (j >= 2 * nb || (i < 2 * na && ea <= eb)) {
            x = ea;
        } else {
            x = eb;
        }
        // All edges at x, from both lists, are passed before the mode is asked. With [0, 5) or [5,
        // 8), one input ends at 5 as the other starts, so the span stays open and comes out as [0,
        // 8).
        while (i < 2 * na && ((i & 1) ? a[i / 2].x1 : a[i / 2].x0) == x) {
            inA = !(i & 1);
            ++i;
        }
        while (j < 2 * nb && ((j & 1) ? b[j / 2].x1 : b[j / 2].x0) == x) {
            inB = !(j & 1);
            ++j;
        }
        const bool keep = Keep(mode, inA, inB);
        if (keep && !open) {
            start = x;
            open = true;
        } else if (!keep && open) {
            if (x > start) out.push_back(Span{start, x});
            open = false;
        }
    }
}

} // namespace

void Rgn::Clear() {
    m_bands.clear();
    m_spans.clear();
    m_bounds = RECT{0, 0, 0, 0};
}

void Rgn::SetRect(const RECT& r) {
    Clear();
    // A box without area leaves the region empty, not with an empty band.
    if (r.right <= r.left || r.bottom <= r.top) return;
    const Span s{r.left, r.right};
    AppendBand(r.top, r.bottom, &s, 1);
}

int Rgn::Kind() const {
    if (m_bands.empty()) return NULLREGION;
    // Bands without spans are not stored, so a single span means one band and one rectangle.
    return m_spans.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

size_t Rgn::RectCount() const {
    return m_spans.size();
}

std::vector<RECT> Rgn::Rects() const {
    std::vector<RECT> out;
    out.reserve(m_spans.size());
    for (const Band& b : m_bands)
        for (uint32_t k = 0; k < b.count; ++k) {
            const Span& s = m_spans[b.first + k];
            out.push_back(RECT{s.x0, b.top, s.x1, b.bottom});
        }
    return out;
}

const Rgn::Band* Rgn::BandAt(LONG y) const {
    // Finds the first band ending below y, which may also start below it. With bands [0, 5) and
    // [8, 10), y = 6 finds the second, whose top 8 shows that 6 lies in the gap.
    auto it = std::upper_bound(m_bands.begin(), m_bands.end(), y,
                               [](LONG v, const Band& b) { return v < b.bottom; });
    if (it == m_bands.end() || it->top > y) return nullptr;
    return &*it;
}

bool Rgn::Contains(LONG x, LONG y) const {
    const Band* b = BandAt(y);
    if (!b) return false;
    for (uint32_t k = 0; k < b->count; ++k) {
        const Span& s = m_spans[b->first + k];
        // The spans are sorted, so once x is left of one, no later span can hold it.
        if (x < s.x0) return false;
        if (x < s.x1) return true;
    }
    return false;
}

bool Rgn::Intersects(const RECT& r) const {
    if (r.right <= r.left || r.bottom <= r.top) return false;
    for (const Band& b : m_bands) {
        if (b.bottom <= r.top) continue;
        // Bands go downwards, so the rest lie below r too.
        if (b.top >= r.bottom) break;
        for (uint32_t k = 0; k < b.count; ++k) {
            const Span& s = m_spans[b.first + k];
            if (s.x0 < r.right && s.x1 > r.left) return true;
        }
    }
    return false;
}

bool Rgn::operator==(const Rgn& o) const {
    // Equal areas have equal bands and spans because AppendBand joins whatever can be joined. The
    // first indices need no test: spans are stored band after band, so equal counts give equal
    // indices.
    if (m_bands.size() != o.m_bands.size() || m_spans.size() != o.m_spans.size()) return false;
    for (size_t i = 0; i < m_bands.size(); ++i)
        if (m_bands[i].top != o.m_bands[i].top || m_bands[i].bottom != o.m_bands[i].bottom ||
            m_bands[i].count != o.m_bands[i].count)
            return false;
    for (size_t i = 0; i < m_spans.size(); ++i)
        if (m_spans[i].x0 != o.m_spans[i].x0 || m_spans[i].x1 != o.m_spans[i].x1) return false;
    return true;
}

void Rgn::Offset(LONG dx, LONG dy) {
    // An empty region keeps its zero bounds. Range checks are left to the caller, as in OffsetRgn.
    if (m_bands.empty()) return;
    for (Band& b : m_bands) {
        b.top += dy;
        b.bottom += dy;
    }
    for (Span& s : m_spans) {
        s.x0 += dx;
        s.x1 += dx;
    }
    m_bounds.left += dx;
    m_bounds.right += dx;
    m_bounds.top += dy;
    m_bounds.bottom += dy;
}

void Rgn::Intersect(const RECT& r) {
    if (m_bands.empty()) return;
    if (r.left <= m_bounds.left && r.top <= m_bounds.top && r.right >= m_bounds.right &&
        r.bottom >= m_bounds.bottom)
        return;
    // The result is rebuilt rather than trimmed in place, since bands that differed only outside r
    // may now be equal and must be joined.
    Rgn out;
    std::vector<Span> row;
    for (const Band& b : m_bands) {
        const LONG top = std::max(b.top, r.top), bottom = std::min(b.bottom, r.bottom);
        if (top >= bottom) continue;
        row.clear();
        for (uint32_t k = 0; k < b.count; ++k) {
            const Span& s = m_spans[b.first + k];
            const LONG x0 = std::max(s.x0, r.left), x1 = std::min(s.x1, r.right);
            if (x0 < x1) row.push_back(Span{x0, x1});
        }
        out.AppendBand(top, bottom, row.data(), row.size());
    }
    *this = std::move(out);
}

void Rgn::AppendBand(LONG top, LONG bottom, const Span* spans, size_t count) {
    // Callers give bands from top to bottom, without overlap, and spans sorted by x0. The spans
    // must not lie in this region's own list, because the insert may move it.
    if (bottom <= top || count == 0) return;
    // The row is merged in place at the end of the span list: no memory of its own.
    const size_t first = m_spans.size();
    m_spans.insert(m_spans.end(), spans, spans + count);
    Span* row = m_spans.data() + first;
    size_t n = MergeSpans(row, count);
    // Dropping empty spans can leave nothing.
    n = (size_t)(std::remove_if(row, row + n, [](const Span& s) { return s.x1 <= s.x0; }) - row);
    m_spans.resize(first + n);
    if (n == 0) return;
    row = m_spans.data() + first;
    if (!m_bands.empty()) {
        Band& last = m_bands.back();
        // A band that continues the last one with the same spans only lengthens it: rows 0 and 1,
        // both [2, 8), become one band 0 to 2, and the copied spans are dropped. This keeps shapes
        // added row by row small.
        if (last.bottom == top && last.count == n &&
            std::equal(row, row + n, m_spans.data() + last.first, [](const Span& p, const Span& q) {
                return p.x0 == q.x0 && p.x1 == q.x1;
            })) {
            last.bottom = bottom;
            m_bounds.bottom = bottom;
            m_spans.resize(first);
            return;
        }
    }
    m_bands.push_back(Band{top, bottom, (uint32_t)first, (uint32_t)n});
    if (m_bands.size() == 1) {
        m_bounds = RECT{row[0].x0, top, row[n - 1].x1, bottom};
    } else {
        // The top needs no update, as later bands lie lower.
        m_bounds.left = std::min(m_bounds.left, row[0].x0);
        m_bounds.right = std::max(m_bounds.right, row[n - 1].x1);
        m_bounds.bottom = bottom;
    }
}

Rgn Rgn::Combine(const Rgn& a, const Rgn& b, int mode) {
    if (mode == RGN_AND && (a.Empty() || b.Empty())) return Rgn();
    if (b.Empty() && (mode == RGN_OR || mode == RGN_XOR || mode == RGN_DIFF)) return a;
    if (a.Empty() && (mode == RGN_OR || mode == RGN_XOR)) return b;
    // Only a difference is left for this case, and nothing less something is nothing.
    if (a.Empty()) return Rgn();
    // Answers the bounds alone give, before any band is walked: regions apart (a
    // window and a sibling far from it), and a rectangle holding the other whole.
    const RECT& ba = a.m_bounds;
    const RECT& bb = b.m_bounds;
    // Edges are exclusive, so regions that merely touch count as apart. A union or XOR of such
    // regions still needs the walk below.
    const bool apart = ba.right <= bb.left || bb.right <= ba.left || ba.bottom <= bb.top ||
                       bb.bottom <= ba.top;
    if (apart && mode == RGN_AND) return Rgn();
    if (apart && mode == RGN_DIFF) return a;
    auto isRect = [](const Rgn& r) { return r.m_bands.size() == 1 && r.m_bands[0].count == 1; };
    auto holds = [](const RECT& o, const RECT& i) {
        return o.left <= i.left && o.top <= i.top && o.right >= i.right && o.bottom >= i.bottom;
    };
    // A region of one rectangle fills its bounds, so holding the other's bounds means holding its
    // whole area. XOR is not answered here, as it leaves the part of b outside a.
    if (isRect(b) && holds(bb, ba)) {
        if (mode == RGN_AND) return a;
        if (mode == RGN_DIFF) return Rgn();
        if (mode == RGN_OR) return b;
    }
    // A difference is missing here because b cuts a hole in a, which takes the full walk.
    if (isRect(a) && holds(ba, bb)) {
        if (mode == RGN_AND) return b;
        if (mode == RGN_OR) return a;
    }
    // Cuts the height at every band edge, so within a slab each input has either one band over the
    // full slab or none. Rows 0 to 10 with rows 4 to 6 give the slabs 0-4, 4-6 and 6-10;
    // AppendBand rejoins those that come out equal.
    std::vector<LONG> ys;
    ys.reserve((a.m_bands.size() + b.m_bands.size()) * 2);
    for (const Band& x : a.m_bands) {
        ys.push_back(x.top);
        ys.push_back(x.bottom);
    }
    for (const Band& x : b.m_bands) {
        ys.push_back(x.top);
        ys.push_back(x.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Rgn out;
    std::vector<Span> row;
    size_t ia = 0, ib = 0;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        const LONG y0 = ys[k], y1 = ys[k + 1];
        while (ia < a.m_bands.size() && a.m_bands[ia].bottom <= y0) ++ia;
        while (ib < b.m_bands.size() && b.m_bands[ib].bottom <= y0) ++ib;
        // The bands ending at or above y0 are skipped by now, so a top at or above y0 means the
        // band covers the slab.
        const bool hasA = ia < a.m_bands.size() && a.m_bands[ia].top <= y0;
        const bool hasB = ib < b.m_bands.size() && b.m_bands[ib].top <= y0;
        if (!hasA && !hasB) continue;
        row.clear();
        const Span* sa = hasA ? &a.m_spans[a.m_bands[ia].first] : nullptr;
        const Span* sb = hasB ? &b.m_spans[b.m_bands[ib].first] : nullptr;
        CombineSpans(sa, hasA ? a.m_bands[ia].count : 0, sb, hasB ? b.m_bands[ib].count : 0, mode,
                     row);
        out.AppendBand(y0, y1, row.data(), row.size());
    }
    return out;
}

Rgn Rgn::FromRects(const RECT* rects, size_t count) {
    // The input may overlap and come in any order. {0, 0, 10, 10} and {5, 5, 15, 15} are cut at 0,
    // 5, 10 and 15 and give [0, 10), [0, 15) and [5, 15) for the three slabs.
    std::vector<RECT> list;
    list.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (rects[i].right > rects[i].left && rects[i].bottom > rects[i].top)
            list.push_back(rects[i]);
    Rgn out;
    if (list.empty()) return out;
    std::sort(list.begin(), list.end(),
              [](const RECT& p, const RECT& q) { return p.top < q.top; });
    std::vector<LONG> ys;
    ys.reserve(list.size() * 2);
    for (const RECT& r : list) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // The rectangles that cover the current slab. The pointers stay valid because list is not
    // changed after sorting.
    std::vector<const RECT*> active;
    std::vector<Span> row;
    size_t next = 0;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        const LONG y0 = ys[k], y1 = ys[k + 1];
        while (next < list.size() && list[next].top <= y0) active.push_back(&list[next++]);
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [y0](const RECT* r) { return r->bottom <= y0; }),
                     active.end());
        // A gap between rectangles gets no band.
        if (active.empty()) continue;
        row.clear();
        for (const RECT* r : active) row.push_back(Span{r->left, r->right});
        // The active rectangles are in order of their tops, but merging in AppendBand needs the
        // spans ordered by x0.
        std::sort(row.begin(), row.end(), [](const Span& p, const Span& q) { return p.x0 < q.x0; });
        out.AppendBand(y0, y1, row.data(), row.size());
    }
    return out;
}

} // namespace xeport::gdi
