// The button frame tables. Each line is written as it is drawn: a colour letter, then
// either "row" and a y range (the full width x[l, r)) or an x and a y range; ends are
// l, r, t or b with an offset. A change of the tab's border kind lengthens (or
// shortens) the lower end of a column, named by its colour and, where two columns share
// a colour, its x range.
#include "components/XeTab/Xe_TabFrame.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Place {
    int l, t, r, b;
};

// "l+1", "r-2", "t", "b+3".
int End(const char*& at, const Place& p) {
    int base = 0;
    switch (*at++) {
    case 'l': base = p.l; break;
    case 'r': base = p.r; break;
    case 't': base = p.t; break;
    default: base = p.b; break;
    }
    if (*at == '+' || *at == '-') {
        const int sign = *at++ == '+' ? 1 : -1;
        base += sign * (int)std::strtol(at, const_cast<char**>(&at), 10);
    }
    return base;
}

// "x[l,l+1)" into from and to.
void Range(const char*& at, const Place& p, int& from, int& to) {
    at += 2; // "x[" or "y["
    from = End(at, p);
    ++at; // ','
    to = End(at, p);
    ++at; // ')'
}

struct Written {
    Xe_TabFrameLine line;
    std::string x; // the x range as written, "" for a row
};

// "L x[l,l+1) y[t,b+1); L row y[t,t+1); ..."
std::vector<Written> Lines(const char* text, const Place& p) {
    std::vector<Written> out;
    for (const char* at = text; *at;) {
        while (*at == ' ' || *at == ';') ++at;
        if (!*at) break;
        Written w{};
        w.line.colour = *at++;
        ++at; // ' '
        if (std::strncmp(at, "row ", 4) == 0) {
            at += 4;
            w.line.x0 = p.l;
            w.line.x1 = p.r;
        } else {
            const char* start = at;
            Range(at, p, w.line.x0, w.line.x1);
            w.x.assign(start, at);
            ++at; // ' '
        }
        Range(at, p, w.line.y0, w.line.y1);
        out.push_back(w);
    }
    return out;
}

struct Frame {
    int style;
    int place;
    const char* lines;
};

// The styles NONE and DEFAULT share their frame.
const Frame kFrames[] = {
    {0, XE_TAB_BEFORE, "L x[l,l+1) y[t,b+1); L row y[t,t+1); S x[r-1,r) y[t,b+1)"},
    {0, XE_TAB_AFTER, "L x[l,l+1) y[t,b+1); L row y[t,t+1); S x[r-1,r) y[t,b+1)"},
    {0, XE_TAB_SELECTED, "L x[l,l+1) y[t-1,b-1); L row y[t-1,t); S x[r-1,r) y[t-1,b-1)"},
    {1, XE_TAB_BEFORE, "B row y[t,t+1); B x[l,l+1) y[t,b+2)"},
    {1, XE_TAB_AFTER, "B row y[t,t+1); B x[r-1,r) y[t,b+2)"},
    {1, XE_TAB_SELECTED,
     "B row y[t-1,t); B x[l,l+1) y[t-1,b); B x[r-1,r) y[t-1,b); K x[l+1,l+2) y[t,b+2); "
     "K x[r-2,r-1) y[t,b+2)"},
    {2, XE_TAB_BEFORE, "F row y[t,t+1); H row y[t+1,t+2); F x[l,l+1) y[t,b); H x[l+1,l+2) y[t+1,b+2)"},
    {2, XE_TAB_AFTER, "F row y[t,t+1); H row y[t+1,t+2); D x[r-1,r) y[t,b); S x[r-2,r-1) y[t+1,b)"},
    {2, XE_TAB_SELECTED,
     "F row y[t-1,t); H x[l+1,r-1) y[t,t+1); F x[l,l+1) y[t-1,b-2); H x[l+1,l+2) y[t,b); "
     "D x[r-1,r) y[t-1,b-2); S x[r-2,r-1) y[t,b-2)"},
    {3, XE_TAB_BEFORE, "S row y[t,t+1); D row y[t+1,t+2); S x[l,l+1) y[t,b); D x[l+1,l+2) y[t+1,b+2)"},
    {3, XE_TAB_AFTER,
     "S row y[t,t+1); D row y[t+1,t+2); H x[r-1,r) y[t,b+2); F x[r-2,r-1) y[t+1,b+2)"},
    {3, XE_TAB_SELECTED,
     "S row y[t-1,t); D x[l+1,r-1) y[t,t+1); S x[l,l+1) y[t-1,b-2); D x[l+1,l+2) y[t,b); "
     "H x[r-1,r) y[t-1,b); F x[r-2,r-1) y[t,b)"},
    {5, XE_TAB_BEFORE,
     "S row y[t,t+1); H row y[t+1,t+2); S x[l,l+1) y[t,b+1); H x[l+1,l+2) y[t+1,b+3)"},
    {5, XE_TAB_AFTER,
     "S row y[t,t+1); H row y[t+1,t+2); H x[r-1,r) y[t,b+1); S x[r-2,r-1) y[t+1,b+2)"},
    {5, XE_TAB_SELECTED,
     "S row y[t-1,t); H x[l+1,r-1) y[t,t+1); S x[l,l+1) y[t-1,b-1); H x[l+1,l+2) y[t,b+1); "
     "H x[r-1,r) y[t-1,b-1); S x[r-2,r-1) y[t,b)"},
    {6, XE_TAB_BEFORE,
     "H row y[t,t+1); S row y[t+1,t+2); H x[l,l+1) y[t,b+1); S x[l+1,l+2) y[t+1,b+3)"},
    {6, XE_TAB_AFTER,
     "H row y[t,t+1); S row y[t+1,t+2); S x[r-1,r) y[t,b+1); H x[r-2,r-1) y[t+1,b+2)"},
    {6, XE_TAB_SELECTED,
     "H row y[t-1,t); S x[l+1,r-1) y[t,t+1); H x[l,l+1) y[t-1,b-1); S x[l+1,l+2) y[t,b+1); "
     "S x[r-1,r) y[t-1,b-1); H x[r-2,r-1) y[t,b)"},
};

// The multi-line tab's frames, written against the button's own rectangle (t its outer
// edge, b its page-side edge) for the DEFAULT border; every style draws its own table.
const Frame kStripFrames[] = {
    {0, XE_TAB_BEFORE, "H x[l,l+1) y[t,b); H row y[t,t+1); S x[r-1,r) y[t,b)"},
    {0, XE_TAB_AFTER, "H x[l,l+1) y[t,b); H row y[t,t+1); S x[r-1,r) y[t,b)"},
    {0, XE_TAB_SELECTED, "H x[l,l+1) y[t-2,b); H row y[t-2,t-1); S x[r-1,r) y[t-2,b)"},
    {1, XE_TAB_BEFORE, "B row y[t,t+1); B x[l,l+1) y[t,b+1)"},
    {1, XE_TAB_AFTER, "B row y[t,t+1); B x[r-1,r) y[t,b+1)"},
    {1, XE_TAB_SELECTED,
     "B row y[t-2,t-1); B x[l,l+1) y[t-2,b+1); B x[r-1,r) y[t-2,b+1); K x[l+1,l+2) y[t-1,b+3); "
     "K x[r-2,r-1) y[t-1,b+3)"},
    {2, XE_TAB_BEFORE, "F row y[t,t+1); H row y[t+1,t+2); F x[l,l+1) y[t,b-1); H x[l+1,l+2) y[t+1,b+1)"},
    {2, XE_TAB_AFTER, "F row y[t,t+1); H row y[t+1,t+2); D x[r-1,r) y[t,b-1); S x[r-2,r-1) y[t+1,b-1)"},
    {2, XE_TAB_SELECTED,
     "F row y[t-2,t-1); H x[l+1,r-1) y[t-1,t); F x[l,l+1) y[t-2,b-1); H x[l+1,l+2) y[t-1,b+1); "
     "D x[r-1,r) y[t-2,b-1); S x[r-2,r-1) y[t-1,b-1)"},
    {3, XE_TAB_BEFORE, "S row y[t,t+1); D row y[t+1,t+2); S x[l,l+1) y[t,b-1); D x[l+1,l+2) y[t+1,b+1)"},
    {3, XE_TAB_AFTER, "S row y[t,t+1); D row y[t+1,t+2); H x[r-1,r) y[t,b+1); F x[r-2,r-1) y[t+1,b+1)"},
    {3, XE_TAB_SELECTED,
     "S row y[t-2,t-1); D x[l+1,r-1) y[t-1,t); S x[l,l+1) y[t-2,b-1); D x[l+1,l+2) y[t-1,b+1); "
     "H x[r-1,r) y[t-2,b+1); F x[r-2,r-1) y[t-1,b+1)"},
    {5, XE_TAB_BEFORE, "S row y[t,t+1); H row y[t+1,t+2); S x[l,l+1) y[t,b); H x[l+1,l+2) y[t+1,b+2)"},
    {5, XE_TAB_AFTER, "S row y[t,t+1); H row y[t+1,t+2); H x[r-1,r) y[t,b); S x[r-2,r-1) y[t+1,b+1)"},
    {5, XE_TAB_SELECTED,
     "S row y[t-2,t-1); H x[l+1,r-1) y[t-1,t); S x[l,l+1) y[t-2,b); H x[l+1,l+2) y[t-1,b+2); "
     "H x[r-1,r) y[t-2,b); S x[r-2,r-1) y[t-1,b+1)"},
    {6, XE_TAB_BEFORE, "H row y[t,t+1); S row y[t+1,t+2); H x[l,l+1) y[t,b); S x[l+1,l+2) y[t+1,b+2)"},
    {6, XE_TAB_AFTER, "H row y[t,t+1); S row y[t+1,t+2); S x[r-1,r) y[t,b); H x[r-2,r-1) y[t+1,b+1)"},
    {6, XE_TAB_SELECTED,
     "H row y[t-2,t-1); S x[l+1,r-1) y[t-1,t); H x[l,l+1) y[t-2,b); S x[l+1,l+2) y[t-1,b+2); "
     "S x[r-1,r) y[t-2,b); H x[r-2,r-1) y[t-1,b+1)"},
};

// Column changes by the tab's border kind: places and kinds as bit sets.
struct Change {
    int style;
    int places; // 1 before, 2 after, 4 selected
    int kinds;  // 1 << kind
    const char* columns;
};

constexpr int kBefore = 1, kAfter = 2, kSelected = 4;
constexpr int Kind(int k) {
    return 1 << k;
}

const Change kChanges[] = {
    {2, kBefore, Kind(1), "F x[l,l+1) +2; H x[l+1,l+2) +1"},
    {2, kBefore, Kind(5) | Kind(6), "F x[l,l+1) +1"},
    {2, kSelected, Kind(1), "F x[l,l+1) +2; H x[l+1,l+2) +1; D +2; S +3"},
    {2, kSelected, Kind(2), "S +1"},
    {2, kSelected, Kind(5), "F x[l,l+1) +1; D +1; S +1"},
    {2, kSelected, Kind(6), "F x[l,l+1) +1; D +1; S +2"},
    {2, kAfter, Kind(1), "D +2; S +3"},
    {2, kAfter, Kind(2), "S +1"},
    {2, kAfter, Kind(5), "D +1; S +1"},
    {2, kAfter, Kind(6), "D +1; S +2"},
    {3, kBefore | kSelected, Kind(1), "S x[l,l+1) +2"},
    {3, kBefore, Kind(5) | Kind(6), "S x[l,l+1) +1"},
    {3, kSelected, Kind(5) | Kind(6), "S x[l,l+1) +1; H x[r-1,r) -1"},
    {3, kAfter, Kind(5) | Kind(6), "H x[r-1,r) -1"},
    {5, kBefore, Kind(1), "S x[l,l+1) +1"},
    {5, kBefore | kSelected, Kind(6), "H x[l+1,l+2) -1"},
    {5, kSelected, Kind(1), "S x[l,l+1) +1; H x[r-1,r) +1; S x[r-2,r-1) +1"},
    {5, kAfter, Kind(1), "H x[r-1,r) +1; S x[r-2,r-1) +1"},
    {6, kBefore, Kind(1), "H x[l,l+1) +1"},
    {6, kBefore | kSelected, Kind(5), "S x[l+1,l+2) -1"},
    {6, kSelected, Kind(1), "H x[l,l+1) +1; S x[r-1,r) +1; H x[r-2,r-1) +1"},
    {6, kAfter, Kind(1), "S x[r-1,r) +1; H x[r-2,r-1) +1"},
};

// "F x[l,l+1) +2; D +1": lengthens the named columns.
void ApplyChange(const char* text, std::vector<Written>& lines) {
    for (const char* at = text; *at;) {
        while (*at == ' ' || *at == ';') ++at;
        if (!*at) break;
        const char colour = *at++;
        ++at; // ' '
        std::string x;
        if (*at == 'x') {
            const char* start = at;
            while (*at != ')') ++at;
            ++at;
            x.assign(start, at);
            ++at; // ' '
        }
        const int delta = (int)std::strtol(at, const_cast<char**>(&at), 10);
        for (Written& w : lines) {
            const bool column = !w.x.empty() && w.line.x1 - w.line.x0 == 1;
            if (column && w.line.colour == colour && (x.empty() || x == w.x)) {
                w.line.y1 += delta;
                break;
            }
        }
    }
}

} // namespace

std::vector<Xe_TabFrameLine> XeTabFrameLines(int style, int place, int tabBorder, int l, int t,
                                             int r, int b) {
    if (place == XE_TAB_SELECTED) --t;
    const Place p{l, t, r, b};
    const int tableStyle = style == 4 ? 0 : style;
    std::vector<Written> lines;
    for (const Frame& f : kFrames)
        if (f.style == tableStyle && f.place == place) lines = Lines(f.lines, p);
    const int placeBit = place == XE_TAB_BEFORE ? kBefore : place == XE_TAB_AFTER ? kAfter : kSelected;
    for (const Change& c : kChanges)
        if (c.style == tableStyle && (c.places & placeBit) && tabBorder >= 0 && tabBorder < 31 &&
            (c.kinds & Kind(tabBorder)))
            ApplyChange(c.columns, lines);
    std::vector<Xe_TabFrameLine> out;
    out.reserve(lines.size());
    for (const Written& w : lines) out.push_back(w.line);
    return out;
}

std::vector<Xe_TabFrameLine> XeTabStripFrameLines(int style, int place, int side, int l, int t, int r,
                                                  int b) {
    const bool across = side == 1 || side == 2; // the strip runs down, not along x
    // The rectangle seen from the top side: along the strip, then from outside in.
    const int along0 = across ? t : l, along1 = across ? b : r;
    const int in0 = across ? l : t, in1 = across ? r : b;
    // The painter pulls an unselected button back from the page and pushes the selected
    // one out at both ends, by the tab's border kind: the columns end where that puts
    // them, one pixel past the page side given against the DEFAULT border's button.
    const bool selected = place == XE_TAB_SELECTED;
    const Place p{along0, selected ? in0 + 1 : in0, along1, selected ? in1 - 1 : in1 + 1};
    const int tableStyle = style == 4 ? 0 : style;
    std::vector<Written> written;
    for (const Frame& f : kStripFrames)
        if (f.style == tableStyle && f.place == place) written = Lines(f.lines, p);
    std::vector<Xe_TabFrameLine> lines;
    lines.reserve(written.size());
    // The right and bottom sides face the page with their low edge: mirror across.
    const bool mirrored = side == 2 || side == 3;
    for (const Written& w : written) {
        const Xe_TabFrameLine& line = w.line;
        int v0 = line.y0, v1 = line.y1;
        if (mirrored) {
            v0 = in0 + in1 - line.y1;
            v1 = in0 + in1 - line.y0;
        }
        lines.push_back(across ? Xe_TabFrameLine{line.colour, v0, v1, line.x0, line.x1}
                               : Xe_TabFrameLine{line.colour, line.x0, line.x1, v0, v1});
    }
    return lines;
}
