// An area as bands of rectangles: each band is a run of rows [top, bottom) holding
// disjoint spans sorted by x, with no two spans touching; bands are sorted, never
// overlap, and vertically adjacent bands with the same spans are merged. This is
// the form of clip regions (searched by row for every span drawn) and of HRGNs.
#pragma once

#include <cstdint>
#include <vector>

#include <xeport/windef.h>

namespace xeport::gdi {

struct Span {
    LONG x0;
    LONG x1;
};

class Rgn {
public:
    struct Band {
        LONG top;
        LONG bottom;
        uint32_t first; // index of its first span
        uint32_t count;
    };

    Rgn() = default;
    explicit Rgn(const RECT& r) { SetRect(r); }

    bool Empty() const { return m_bands.empty(); }
    void Clear();
    void SetRect(const RECT& r);
    RECT Bounds() const { return m_bounds; }
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Kind() const;
    size_t RectCount() const;
    // The rectangles, band by band.
    std::vector<RECT> Rects() const;
    const std::vector<Band>& Bands() const { return m_bands; }
    const std::vector<Span>& Spans() const { return m_spans; }
    // The band holding row y, or null.
    const Band* BandAt(LONG y) const;

    bool Contains(LONG x, LONG y) const;
    bool Intersects(const RECT& r) const;
    bool operator==(const Rgn& o) const;
    void Offset(LONG dx, LONG dy);
    void Intersect(const RECT& r);
    // RGN_AND, RGN_OR, RGN_XOR or RGN_DIFF.
    static Rgn Combine(const Rgn& a, const Rgn& b, int mode);
    // The union of any rectangles (overlapping or not; empty ones are skipped).
    static Rgn FromRects(const RECT* rects, size_t count);

    // Building from the top down: rows given in increasing order, spans sorted and
    // disjoint (touching spans are merged here).
    void AppendBand(LONG top, LONG bottom, const Span* spans, size_t count);

private:
    std::vector<Band> m_bands;
    std::vector<Span> m_spans;
    RECT m_bounds{0, 0, 0, 0};
};

} // namespace xeport::gdi
