// Text: layout (characters to glyphs, shaping and right-to-left order only where a
// script needs it), drawing glyphs into the DC's pixels, and the text functions.
#include "port/gdi/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fribidi/fribidi.h>
#include <hb.h>

#include <xeport/gditools.h>
#include <xeport/usp10.h>

#include "port/gdi/raster.h"

namespace xeport::gdi {

namespace {

// Characters that need HarfBuzz and FriBidi: combining marks, right-to-left and
// complex scripts, Hangul jamo, directional controls.
bool Complex(uint32_t c) {
    // Plain Latin text leaves at this first test. Of the ranges below, U+05D0 falls in
    // 0x0591..0x08FF and is complex. U+4E2D falls in none and stays simple, as do the precomposed
    // Hangul syllables from U+AC00 to U+D7A3, since only the jamo blocks are listed.
    if (c < 0x0300) return false;
    return (c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x0591 && c <= 0x08FF) ||
           (c >= 0x0900 && c <= 0x0DFF) || (c >= 0x0E00 && c <= 0x0FFF) ||
           (c >= 0x1000 && c <= 0x109F) || (c >= 0x1100 && c <= 0x11FF) ||
           (c >= 0x1780 && c <= 0x18AF) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xD7B0 && c <= 0xD7FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE00 && c <= 0xFE2F) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0100 && c <= 0xE01EF);
}

// UTF-16 to code points, with the UTF-16 index of each.
void Decode(const WCHAR* t, int n, std::vector<uint32_t>& cps, std::vector<int>& at) {
    // Both outputs are emptied first and then grow together, so cps[k] came from the unit at
    // t[at[k]]. The layout functions rely on the two having equal length.
    cps.clear();
    at.clear();
    cps.reserve((size_t)n);
    at.reserve((size_t)n);
    for (int i = 0; i < n; ++i) {
        uint32_t c = t[i];
        at.push_back(i);
        // A high surrogate joins the next unit only if that is a low one inside n; a lone
        // surrogate passes through as its own value. D83D DE00 becomes 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600, and the next entry in at is two units further on.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && t[i + 1] >= 0xDC00 && t[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
            ++i;
        }
        cps.push_back(c);
    }
}

// The width a simple layout of the text gives (the sum of its advances, each with the
// character extra), without laying it out; -1 when the text needs shaping.
int SimpleWidth(FontInstance& f, const WCHAR* t, int n, int extra, bool rtl) {
    // This must pick the same cases as LayoutText, which sends fixed and rotated fonts to Simple
    // whatever the characters. If the two disagreed, measured and drawn widths would differ.
    const bool simple = f.fixed || f.escapement != 0;
    if (rtl && !simple) return -1;
    int pen = 0;
    for (int i = 0; i < n; ++i) {
        uint32_t c = t[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && t[i + 1] >= 0xDC00 && t[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
            ++i;
        }
        if (!simple && Complex(c)) return -1;
        // A surrogate pair counts as one character here, with one advance and one extra, as in
        // Simple. A negative extra can make the sum negative; the caller then measures through
        // LayoutText and gets the same sum.
        pen += (f.fixed ? f.fixedWidth : f.Char(c).advance) + extra;
    }
    return pen;
}

// The spacing for UTF-16 unit i. When the array holds x, y pairs, the x for unit 3 is element 6.
int DxAt(const LayoutOptions& o, int i) {
    return o.pdy ? o.dx[2 * i] : o.dx[i];
}

// Puts one glyph per code point along the baseline in logical order, moving the pen by the font's
// advance plus extra, or by the spacing array if there is one. LayoutText must have sized
// out.advances to n beforehand, as the entries are written by unit index.
void Simple(FontInstance& f, const std::vector<uint32_t>& cps, const std::vector<int>& at, int n,
            const LayoutOptions& o, Laid& out) {
    int pen = 0;
    // One glyph per code point: the room is made once, not as the glyphs come.
    out.glyphs.reserve(out.glyphs.size() + cps.size());
    for (size_t k = 0; k < cps.size(); ++k) {
        const uint32_t c = cps[k];
        const int u = at[k];
        Laid::Glyph g;
        int adv;
        // The fixed font has no face, so g.face keeps its -1 and DrawLaid paints a box. Controls,
        // the space, 0x7F to 0x9F and the ideographic space advance the pen but get no ink.
        if (f.fixed) {
            adv = f.fixedWidth;
            g.ink = c > 0x20 && !(c >= 0x7F && c < 0xA0) && c != 0x3000;
        } else if (o.glyphIndices) {
            // Glyph indices refer to the font's first face, with no fallback to others. A font
            // without faces gives an advance of 0.
            g.face = 0;
            g.glyph = c;
            adv = f.faces.empty() ? 0 : f.faces[0]->Advance(c);
        } else {
            const CharGlyph& cg = f.Char(c);
            g.face = cg.face;
            g.glyph = cg.glyph;
            adv = cg.advance;
        }
        // With a spacing array this sum goes unused: the array replaces both the font's advance
        // and the character extra.
        adv += o.extra;
        // The number of UTF-16 units behind this code point, 1 or 2, with n closing the last one.
        // For a letter, a surrogate pair and a letter, at is 0, 1, 3 and n is 4, which gives 1, 2,
        // 1.
        const int units = (k + 1 < at.size() ? at[k + 1] : n) - u;
        int width = adv;
        if (o.dx) {
            width = 0;
            // Both units of a surrogate pair have their own spacing entry, and the pen moves by
            // their sum. Taking the first alone would shift the text after the pair.
            for (int j = 0; j < units; ++j) width += DxAt(o, u + j);
            out.advances[(size_t)u] = DxAt(o, u);
            for (int j = 1; j < units; ++j) out.advances[(size_t)(u + j)] = DxAt(o, u + j);
        } else {
            // The second unit of a pair keeps the 0 that LayoutText filled in, so the advances
            // still add up to the width.
            out.advances[(size_t)u] = adv;
        }
        g.x = pen;
        out.glyphs.push_back(g);
        pen += width;
    }
    out.width = pen;
}

// Consecutive code points, start up to but not including end, that share one embedding level and
// one face and so can be shaped in one call. An odd level runs right to left.
struct Run {
    int start; // code point index
    int end;
    int level;
    int face;
};

// Finds embedding levels with FriBidi, gives each character a face, cuts the text into runs, puts
// the runs in visual order and shapes each with HarfBuzz. Glyphs are added from left to right,
// while advances are stored at the logical index of their units. LayoutText calls it with at least
// one character.
void Shaped(FontInstance& f, const std::vector<uint32_t>& cps, const std::vector<int>& at, int n,
            const LayoutOptions& o, Laid& out) {
    const int len = (int)cps.size();
    std::vector<FriBidiCharType> types((size_t)len);
    std::vector<FriBidiBracketType> brackets((size_t)len);
    std::vector<FriBidiLevel> levels((size_t)len, 0);
    const auto* str = (const FriBidiChar*)cps.data();
    fribidi_get_bidi_types(str, len, types.data());
    fribidi_get_bracket_types(str, len, types.data(), brackets.data());
    FriBidiParType base = o.rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    // If FriBidi returns 0, the whole text gets one level from the reading order, 1 or 0, and the
    // steps below work on that.
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &base,
                                              levels.data()))
        std::fill(levels.begin(), levels.end(), o.rtl ? 1 : 0);
    // A face per character; marks stay with the face of what they sit on.
    std::vector<int> faceOf((size_t)len, 0);
    for (int i = 0; i < len; ++i) {
        // A character without a face falls to face 0, so it still belongs to a run.
        const CharGlyph& cg = f.Char(cps[(size_t)i]);
        int face = cg.face < 0 ? 0 : cg.face;
        // A non-spacing mark takes the face of the character before it if that face has the mark.
        // The previous entry is already settled, so several marks in a row follow their base one
        // after another. Otherwise a change of face would cut the run between base and mark, and
        // they would be shaped apart.
        if (i > 0 && hb_unicode_general_category(hb_unicode_funcs_get_default(), cps[(size_t)i]) ==
                         HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK) {
            const int prev = faceOf[(size_t)i - 1];
            if (prev < (int)f.faces.size() && FaceHasChar(f.faces[(size_t)prev].get(), cps[(size_t)i]))
                face = prev;
        }
        faceOf[(size_t)i] = face;
    }
    std::vector<Run> runs;
    for (int i = 0; i < len;) {
        // A run ends where the level or the face changes, as one shaping call takes one direction
        // and one face.
        int j = i + 1;
        while (j < len && levels[(size_t)j] == levels[(size_t)i] && faceOf[(size_t)j] == faceOf[(size_t)i]) ++j;
        runs.push_back(Run{i, j, levels[(size_t)i], faceOf[(size_t)i]});
        i = j;
    }
    // Visual order of the runs: from the highest level down, reverse every
    // maximal sequence at that level or above.
    std::vector<int> order(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) order[i] = (int)i;
    // With no right-to-left run, minOdd stays at 255, above the levels in use, and the loop below
    // does nothing.
    int maxLevel = 0, minOdd = 255;
    for (const Run& r : runs) {
        maxLevel = std::max(maxLevel, r.level);
        if (r.level & 1) minOdd = std::min(minOdd, r.level);
    }
    // For runs A to E at levels 0, 1, 2, 1, 0, pass 2 reverses C alone and pass 1 reverses B C D,
    // which gives A D C B E. Whole runs are moved here; the order inside a run comes from
    // HarfBuzz, which returns right-to-left glyphs already in visual order.
    for (int lv = maxLevel; lv >= minOdd && lv > 0; --lv) {
        for (size_t i = 0; i < order.size();) {
            if (runs[(size_t)order[i]].level < lv) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < order.size() && runs[(size_t)order[j]].level >= lv) ++j;
            std::reverse(order.begin() + (std::ptrdiff_t)i, order.begin() + (std::ptrdiff_t)j);
            i = j;
        }
    }
    // A value of 0 from the start to the largest index turns kerning and these two kinds of
    // ligature off for the whole run. Other features stay as HarfBuzz sets them for the script.
    static const hb_feature_t kFeatures[] = {
        {HB_TAG('k', 'e', 'r', 'n'), 0, 0, (unsigned)-1},
        {HB_TAG('l', 'i', 'g', 'a'), 0, 0, (unsigned)-1},
        {HB_TAG('c', 'l', 'i', 'g'), 0, 0, (unsigned)-1},
    };
    // One buffer serves all the runs: it is cleared before each and destroyed after the loop, so a
    // way out in between would have to free it too.
    hb_buffer_t* buf = hb_buffer_create();
    int pen = 0;
    for (int ri : order) {
        const Run& r = runs[(size_t)ri];
        Face* face = r.face < (int)f.faces.size() ? f.faces[(size_t)r.face].get() : nullptr;
        // A run whose face the font doesn't have is left out: the pen stays where it is and the
        // run's advances stay 0.
        if (!face) continue;
        hb_buffer_clear_contents(buf);
        // HarfBuzz gets the whole text with the run's offset and length, so that letters can join
        // according to their neighbours outside the run. Cluster values are then indices into cps,
        // not into the run, and the lookups in at below depend on that.
        hb_buffer_add_utf32(buf, cps.data(), len, (unsigned)r.start, r.end - r.start);
        // The direction is set before the guess, which fills in only what is still unset, here the
        // script and the language. It has to come from the bidi level rather than from the script.
        hb_buffer_set_direction(buf, (r.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buf);
        hb_shape(face->hb, buf, kFeatures, 3);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
        // Clusters in visual order, each with its glyphs and width.
        size_t gi = 0;
        while (gi < count) {
            // Glyphs with the same cluster value belong together, such as a base and its marks,
            // and share one width and one pen position.
            const unsigned cluster = info[gi].cluster;
            size_t gj = gi;
            int shapedWidth = 0;
            while (gj < count && info[gj].cluster == cluster) {
                // Positions are in 64ths of a pixel and are rounded glyph by glyph: 600 gives (600
                // + 32) >> 6 = 9. The bold extra goes only to glyphs that advance, so a mark with
                // no advance doesn't widen its cluster.
                shapedWidth += (int)((pos[gj].x_advance + 32) >> 6) + (pos[gj].x_advance ? face->boldExtra : 0);
                ++gj;
            }
            // The cluster's characters: from its cluster value to the next higher one.
            unsigned next = (unsigned)r.end;
            // Right-to-left runs list their clusters in falling order, so the next one in the
            // buffer won't do and all are searched. With clusters 3, 1, 1, 0 in a run that ends at
            // 4, cluster 1 reaches up to 3 and covers characters 1 and 2, and cluster 3 reaches up
            // to 4.
            for (unsigned k = 0; k < count; ++k)
                if (info[k].cluster > cluster && info[k].cluster < next) next = info[k].cluster;
            // The cluster's range in UTF-16 units. The index one past the last code point has no
            // entry in at, so n stands in for it.
            const int u0 = at[cluster], u1 = next < (unsigned)len ? at[next] : n;
            const int chars = (int)(next - cluster);
            // The extra counts per character, not per glyph: a cluster of two characters with an
            // extra of 1 grows by 2.
            int width = shapedWidth + o.extra * chars;
            if (o.dx) {
                width = 0;
                for (int u = u0; u < u1; ++u) {
                    width += DxAt(o, u);
                    out.advances[(size_t)u] = DxAt(o, u);
                }
            } else {
                // The cluster's first unit carries its whole width and the others 0, so running
                // sums such as those in GetTextExtentExPointW never stop halfway through a
                // cluster.
                out.advances[(size_t)u0] = width;
                for (int u = u0 + 1; u < u1; ++u) out.advances[(size_t)u] = 0;
            }
            int gx = 0;
            for (size_t k = gi; k < gj; ++k) {
                Laid::Glyph g;
                g.face = r.face;
                g.glyph = info[k].codepoint;
                g.x = pen + gx + (int)((pos[k].x_offset + 32) >> 6);
                // HarfBuzz measures y upwards and Laid::Glyph downwards from the baseline, hence
                // the sign.
                g.y = -(int)((pos[k].y_offset + 32) >> 6);
                out.glyphs.push_back(g);
                // This must round as shapedWidth does above, or the glyphs would drift from the
                // cluster's measured width.
                gx += (int)((pos[k].x_advance + 32) >> 6) + (pos[k].x_advance ? face->boldExtra : 0);
            }
            // The pen moves by the cluster's width, which may come from the spacing array or hold
            // the extra, and not by the glyph advances in gx.
            pen += width;
            gi = gj;
        }
    }
    hb_buffer_destroy(buf);
    out.width = pen;
}

// A text colour pixel in each set bit of a glyph image (8-bit coverage blends).
void PaintInk(Canvas& cv, int ox, int oy, const GlyphImage& img, uint32_t color) {
    // ox and oy are the image's top left corner in target pixels. Changed pixels aren't reported
    // here: DrawLaid joins the glyph boxes and calls Touch once.
    PixelStore& ps = *cv.ps;
    const std::vector<Span>& spans = cv.clip->Spans();
    const RECT cb = cv.clip->Bounds();
    // One band with one span means the clip is a single rectangle. With the image wholly inside
    // it, the loop below can write without testing the clip.
    if (!img.gray && ps.Direct32() && cv.clip->Bands().size() == 1 && cv.clip->Bands()[0].count == 1 &&
        cb.left <= ox && cb.top <= oy &&
        ox + img.width <= cb.right && oy + img.height <= cb.bottom) {
        // The usual case: a whole monochrome glyph inside a rectangular clip.
        for (int j = 0; j < img.height; ++j) {
            const uint8_t* row = &img.bits[(size_t)j * (size_t)img.pitch];
            uint32_t* d = (uint32_t*)ps.Row(oy + j) + ox;
            // The leftmost pixel is the highest bit of its byte: for i = 10 that is byte 1 shifted
            // right by 5.
            for (int i = 0; i < img.width; ++i)
                if ((row[i >> 3] >> (7 - (i & 7))) & 1) d[i] = color;
        }
        return;
    }
    uint32_t buf[1];
    for (int j = 0; j < img.height; ++j) {
        const int y = oy + j;
        const Rgn::Band* b = cv.clip->BandAt(y);
        if (!b) continue;
        const uint8_t* row = &img.bits[(size_t)j * (size_t)img.pitch];
        uint32_t* direct = ps.Direct32() ? (uint32_t*)ps.Row(y) : nullptr;
        for (uint32_t k = 0; k < b->count; ++k) {
            const Span& sp = spans[b->first + k];
            // The part of this clip span that the image covers. If they don't meet, x1 isn't above
            // x0 and the loop doesn't run.
            const int x0 = std::max((int)sp.x0, ox), x1 = std::min((int)sp.x1, ox + img.width);
            for (int x = x0; x < x1; ++x) {
                const int i = x - ox;
                if (!img.gray) {
                    if (!((row[i >> 3] >> (7 - (i & 7))) & 1)) continue;
                    if (direct)
                        direct[x] = color;
                    else
                        StorePixel(ps, x, y, color);
                    continue;
                }
                const uint32_t a = row[i];
                if (!a) continue;
                // Coverage blends with what is already there, so the background has to be painted
                // before the glyphs, as DrawLaid does. Stores without direct 32-bit rows are read
                // one pixel at a time through buf.
                uint32_t d = direct ? direct[x] : (LoadRow(ps, y, x, 1, buf), buf[0]);
                uint32_t out = 0;
                for (int sh = 0; sh <= 16; sh += 8) {
                    const uint32_t dc = (d >> sh) & 0xFF, sc = (color >> sh) & 0xFF;
                    // Adding 127 rounds to the nearest value: 255 over 0 at coverage 128 gives
                    // 32767 / 255 = 128. Coverage 255 gives exactly the text colour.
                    out |= ((dc * (255 - a) + sc * a + 127) / 255) << sh;
                }
                if (direct)
                    direct[x] = out;
                else
                    StorePixel(ps, x, y, out);
            }
        }
    }
}

// A turn by the font's escapement, c and s being its cosine and sine. Target y grows downwards, so
// a positive angle lifts the baseline: at 90 degrees (10, 0) lands 10 pixels above the origin and
// (0, 5) lands 5 pixels to its right.
struct Frame {
    double c = 1, s = 0;
    POINT Map(double ox, double oy, double x, double y) const {
        return POINT{(LONG)std::lround(ox + x * c + y * s), (LONG)std::lround(oy - x * s + y * c)};
    }
};

// A rectangle in text space (x along the baseline, y down from it) painted.
void TextRect(Canvas& cv, const Painter& p, const Frame& fr, double ox, double oy, int x0, int y0,
              int x1, int y1) {
    if (x1 <= x0 || y1 <= y0) return;
    // An angle of 0 gives exactly 1 and 0, so comparing for equality works. The origin alone is
    // rounded, which keeps the rectangle's size exact.
    if (fr.s == 0 && fr.c == 1) {
        PaintRect(cv, p, RECT{(LONG)std::lround(ox) + x0, (LONG)std::lround(oy) + y0,
                              (LONG)std::lround(ox) + x1, (LONG)std::lround(oy) + y1});
        return;
    }
    Mask m;
    const POINT q[4] = {fr.Map(ox, oy, x0, y0), fr.Map(ox, oy, x1, y0), fr.Map(ox, oy, x1, y1),
                        fr.Map(ox, oy, x0, y1)};
    // The bounding box of the turned corners. Right and bottom are exclusive, hence the + 1.
    RECT box{q[0].x, q[0].y, q[0].x, q[0].y};
    for (const POINT& pt : q) {
        box.left = std::min(box.left, pt.x);
        box.top = std::min(box.top, pt.y);
        box.right = std::max(box.right, pt.x + 1);
        box.bottom = std::max(box.bottom, pt.y + 1);
    }
    const RECT cb = ClipBox(cv, 1);
    // Cutting the box to the clip before the mask is made keeps its size and the loop below within
    // what can be painted.
    m.Reset(RECT{std::max(box.left, cb.left), std::max(box.top, cb.top),
                 std::min(box.right, cb.right), std::min(box.bottom, cb.bottom)});
    if (m.box.right <= m.box.left || m.box.bottom <= m.box.top) return;
    for (int y = m.box.top; y < m.box.bottom; ++y)
        for (int x = m.box.left; x < m.box.right; ++x) {
            // Back into text space.
            const double dx = x - ox, dy = y - oy;
            const double tx = dx * fr.c - dy * fr.s, ty = dx * fr.s + dy * fr.c;
            // The bounds are half open and shifted by half a pixel: from 0 to 2 takes tx from -0.5
            // up to 1.5, that is columns 0 and 1. Rectangles that meet at an edge therefore don't
            // share pixels.
            if (tx >= x0 - 0.5 && tx < x1 - 0.5 && ty >= y0 - 0.5 && ty < y1 - 0.5) m.Set(x, y);
        }
    PaintMask(cv, p, m);
}

} // namespace

// Empty text gives width 0 and no advances; otherwise advances has n entries. Drawing and
// measuring both go through here, which keeps their widths equal.
Laid LayoutText(FontInstance& f, const WCHAR* text, int n, const LayoutOptions& o) {
    Laid out;
    if (n <= 0) return out;
    out.advances.assign((size_t)n, 0);
    std::vector<uint32_t> cps;
    std::vector<int> at;
    // Glyph indices aren't decoded, as a value in the surrogate range is an index like any other.
    // They are placed one per unit, and the reading order isn't looked at.
    if (o.glyphIndices) {
        for (int i = 0; i < n; ++i) {
            cps.push_back(text[i]);
            at.push_back(i);
        }
        Simple(f, cps, at, n, o, out);
        return out;
    }
    Decode(text, n, cps, at);
    // Right-to-left reading order asks for shaping even for Latin text, because it changes where
    // runs and punctuation end up.
    bool complex = o.rtl;
    for (uint32_t c : cps)
        if (Complex(c)) {
            complex = true;
            break;
        }
    if (!complex || f.fixed || f.escapement != 0)
        Simple(f, cps, at, n, o, out);
    else
        Shaped(f, cps, at, n, o, out);
    return out;
}

// Turns the reference point into a baseline origin from the alignment, then for each canvas paints
// the background, the glyphs, and the underline and strikeout, in that order. Later steps lie over
// earlier ones.
void DrawLaid(DcState* s, FontInstance& f, const Laid& laid, int x, int y, UINT align,
              UINT options, const RECT* rect) {
    const TEXTMETRICW& tm = f.tm;
    Frame fr;
    fr.c = std::cos(f.escapement);
    fr.s = std::sin(f.escapement);
    double hx = 0, vy = 0;
    // TA_CENTER contains the bits of TA_RIGHT, so it serves as the mask and the masked value is
    // compared whole. Testing single bits would confuse the two. hx is where the text starts
    // relative to the reference point.
    switch (align & TA_CENTER) {
    case TA_RIGHT:
        hx = -laid.width;
        break;
    case TA_CENTER:
        // This is an integer division: a width of 7 starts the text 3 pixels to the left.
        hx = -laid.width / 2;
        break;
    default:
        break;
    }
    // vy is how far the baseline lies below the reference point: the ascent for top alignment,
    // minus the descent for bottom alignment, and 0 for the baseline.
    switch (align & TA_BASELINE) {
    case TA_BASELINE:
        break;
    case TA_BOTTOM:
        vy = -tm.tmDescent;
        break;
    default:
        vy = tm.tmAscent;
        break;
    }
    ForCanvases(s, [&](Canvas& base) {
        // The clip is changed on a copy, so the canvas passed in keeps its own. The region clipped
        // is declared beside it because cv points to it until the end of this function.
        Canvas cv = base;
        Rgn clipped;
        const POINT o = cv.off;
        if (rect && (options & ETO_CLIPPED)) {
            clipped = *cv.clip;
            clipped.Intersect(RECT{std::min(rect->left, rect->right) + o.x, std::min(rect->top, rect->bottom) + o.y,
                                   std::max(rect->left, rect->right) + o.x,
                                   std::max(rect->top, rect->bottom) + o.y});
            cv.clip = &clipped;
        }
        // The colours are worked out for each canvas, since quantizing depends on its pixel store.
        const uint32_t bk = QuantizePixel(*cv.ps, ToPixel(ResolveColor(s->a.bkColor)));
        const uint32_t fg = QuantizePixel(*cv.ps, ToPixel(ResolveColor(s->a.textColor)));
        const Painter bkp = SolidPainter(bk, 0xF0), fgp = SolidPainter(fg, 0xF0);
        if (rect && (options & ETO_OPAQUE))
            PaintRect(base, bkp, RECT{std::min(rect->left, rect->right) + o.x, std::min(rect->top, rect->bottom) + o.y,
                                      std::max(rect->left, rect->right) + o.x,
                                      std::max(rect->top, rect->bottom) + o.y});
        // The baseline origin in target pixels.
        const double bx = x + o.x + hx * fr.c + vy * fr.s;
        const double by = y + o.y - hx * fr.s + vy * fr.c;
        // The box behind the text is left out when the opaque rectangle has just been painted.
        if (s->a.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE)))
            TextRect(cv, bkp, fr, bx, by, 0, -(int)tm.tmAscent, laid.width, (int)tm.tmDescent);
        RECT touched{0, 0, 0, 0};
        bool any = false;
        for (const Laid::Glyph& g : laid.glyphs) {
            const POINT p = fr.Map(bx, by, g.x, g.y);
            if (f.fixed) {
                if (!g.ink) continue;
                // The box is one column narrower than the advance, so neighbours stay apart: a
                // width of 8 paints 7 columns.
                TextRect(cv, fgp, fr, bx, by, g.x, g.y - (int)tm.tmAscent + 1, g.x + f.fixedWidth - 1, g.y);
                continue;
            }
            if (g.face < 0 || g.face >= (int)f.faces.size()) continue;
            const GlyphImage& img = f.faces[(size_t)g.face]->Image(g.glyph);
            if (!img.width || !img.height) continue;
            // img.top counts upwards from the baseline to the image's first row, so it is
            // subtracted.
            const int ox = p.x + img.left, oy = p.y - img.top;
            PaintInk(cv, ox, oy, img, fg);
            const RECT r{ox, oy, ox + img.width, oy + img.height};
            if (!any) {
                touched = r;
                any = true;
            } else {
                touched = RECT{std::min(touched.left, r.left), std::min(touched.top, r.top),
                               std::max(touched.right, r.right), std::max(touched.bottom, r.bottom)};
            }
        }
        if (any) Touch(cv, touched);
        // Both lines go through TextRect and turn with the text. underlinePos counts down from the
        // baseline and strikePos up from it, hence the minus sign below.
        if (f.lf.lfUnderline)
            TextRect(cv, fgp, fr, bx, by, 0, f.underlinePos, laid.width, f.underlinePos + f.underlineSize);
        if (f.lf.lfStrikeOut)
            TextRect(cv, fgp, fr, bx, by, 0, -f.strikePos, laid.width, -f.strikePos + f.strikeSize);
    });
}

void DrawTextUnderline(DcState* s, FontInstance& f, int x0, int x1, int top) {
    if (x1 <= x0) return;
    // One row is left free below the baseline row: with top 10 and an ascent of 12 the line is on
    // row 23. It runs from x0 up to but not including x1 and ignores the escapement.
    const int y = top + (int)f.tm.tmAscent + 1;
    ForCanvases(s, [&](Canvas& cv) {
        const uint32_t fg = QuantizePixel(*cv.ps, ToPixel(ResolveColor(s->a.textColor)));
        PaintRect(cv, SolidPainter(fg, 0xF0),
                  RECT{x0 + cv.off.x, y + cv.off.y, x1 + cv.off.x, y + 1 + cv.off.y});
    });
}

} // namespace xeport::gdi

using namespace xeport::gdi;

namespace {

// The shared part of TextOutW and ExtTextOutW. The caller must hold the mutex and pass a valid DC
// state, as neither is checked here.
BOOL TextOutLocked(DcState* s, int x, int y, UINT options, const RECT* rect, LPCWSTR text,
                   UINT count, const INT* dx) {
    std::shared_ptr<FontInstance> f = DcFont(s);
    LayoutOptions o;
    o.rtl = (options & ETO_RTLREADING) || (s->a.textAlign & TA_RTLREADING);
    o.glyphIndices = (options & ETO_GLYPH_INDEX) != 0;
    o.extra = s->a.charExtra;
    o.dx = dx;
    o.pdy = (options & ETO_PDY) != 0;
    const Laid laid = LayoutText(*f, text, (int)count, o);
    // With TA_UPDATECP the DC's current position replaces the x and y passed in, and it is moved
    // only after drawing.
    const bool useCp = s->a.textAlign & TA_UPDATECP;
    if (useCp) {
        x = s->a.pos.x;
        y = s->a.pos.y;
    }
    DrawLaid(s, *f, laid, x, y, s->a.textAlign, options, rect);
    if (useCp) {
        // From position 100 a width of 30 leads to 130 for left alignment and to 70 for right
        // alignment. Centred text leaves the position alone.
        const UINT h = s->a.textAlign & TA_CENTER;
        if (h == TA_RIGHT)
            s->a.pos.x -= laid.width;
        else if (h != TA_CENTER)
            s->a.pos.x += laid.width;
    }
    return TRUE;
}

} // namespace

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* dx) {
    // Null text counts as empty instead of failing, so a call that only fills a rectangle with
    // ETO_OPAQUE still does its work.
    if (!text) count = 0;
    // The layout takes an int; a larger count would turn negative in the conversion.
    if (count > 0x7FFFFFFF) return FALSE;
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    if (s->log)
        Log(s, "ExtTextOutW " + std::to_string(x) + " " + std::to_string(y) + " " +
                   std::to_string(options) + " " + Quote(text, (int)count));
    return TextOutLocked(s, x, y, options, rect, text, count, dx);
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
    if (count < 0 || (count && !text)) return FALSE;
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    if (s->log)
        Log(s, "TextOutW " + std::to_string(x) + " " + std::to_string(y) + " " + Quote(text, count));
    return TextOutLocked(s, x, y, 0, nullptr, text, (UINT)count, nullptr);
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size) {
    if (!size || count < 0 || (count && !text)) return FALSE;
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    std::shared_ptr<FontInstance> f = DcFont(s);
    LayoutOptions o;
    o.extra = s->a.charExtra;
    o.rtl = (s->a.textAlign & TA_RTLREADING) != 0;
    // Most texts need no shaping: their width is summed without laying them out.
    int width = SimpleWidth(*f, text, count, o.extra, o.rtl);
    // A negative width is SimpleWidth's sign that the text needs shaping. The height below comes
    // from the font's metrics, so empty text has one too.
    if (width < 0) width = LayoutText(*f, text, count, o).width;
    size->cx = width;
    size->cy = f->tm.tmHeight;
    return TRUE;
}

BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx,
                           LPSIZE size) {
    if (count < 0 || (count && !text)) return FALSE;
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    std::shared_ptr<FontInstance> f = DcFont(s);
    LayoutOptions o;
    o.extra = s->a.charExtra;
    o.rtl = (s->a.textAlign & TA_RTLREADING) != 0;
    // The advance of each unit is needed here, so the full layout is made even for simple text.
    const Laid laid = LayoutText(*f, text, count, o);
    int sum = 0, fits = 0;
    bool stop = false;
    for (int i = 0; i < count; ++i) {
        sum += laid.advances[(size_t)i];
        if (dx) dx[i] = sum;
        // Advances of 5, 5, 5 with a limit of 12 give sums 5, 10, 15 and a fit of 2. Once the
        // limit is passed, stop holds, so a later sum made smaller by a negative extra can't raise
        // the fit. The sums and the size still cover the whole text.
        if (!stop && sum <= maxExtent)
            fits = i + 1;
        else
            stop = true;
    }
    if (fit) *fit = fits;
    if (size) {
        size->cx = laid.width;
        size->cy = f->tm.tmHeight;
    }
    return TRUE;
}

HRESULT ScriptIsComplex(const WCHAR* chars, int count, DWORD flags) {
    // S_OK, S_FALSE and E_INVALIDARG.
    constexpr HRESULT kComplex = 0, kSimple = 1, kInvalid = (HRESULT)0x80070057u;
    // Empty text is valid and comes out as simple. Both answers are success codes, so callers must
    // compare with S_OK rather than test for success.
    if (count < 0 || (count > 0 && !chars)) return kInvalid;
    for (int i = 0; i < count; ++i) {
        uint32_t c = chars[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && chars[i + 1] >= 0xDC00 &&
            chars[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
            ++i;
        }
        // The rule LayoutText and SimpleWidth go by.
        if (Complex(c)) return kComplex;
        // Of the flags only SIC_ASCIIDIGIT is looked at.
        if ((flags & SIC_ASCIIDIGIT) && c >= u'0' && c <= u'9') return kComplex;
    }
    return kSimple;
}

BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, LPABC abc) {
    // Both ends of the range are included, so abc must have room for last - first + 1 entries.
    if (!abc || last < first || last - first > 0x10FFFF) return FALSE;
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    std::shared_ptr<FontInstance> f = DcFont(s);
    for (UINT c = first; c <= last; ++c) {
        ABC& out = abc[c - first];
        // The whole cell counts as the B width, with no space on either side.
        if (f->fixed) {
            out = ABC{0, (UINT)f->fixedWidth, 0};
            continue;
        }
        const CharGlyph& cg = f->Char(c);
        if (cg.face < 0 || cg.face >= (int)f->faces.size()) {
            out = ABC{0, 0, 0};
            continue;
        }
        const Face::Abc w = f->faces[(size_t)cg.face]->Widths(cg.glyph);
        // B goes into an unsigned field, so a negative value is held at 0. A and C are signed and
        // may show overhang.
        out = ABC{w.a, (UINT)std::max(0, w.b), w.c};
    }
    return TRUE;
}

BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, LPINT widths) {
    if (!widths || last < first || last - first > 0x10FFFF) return FALSE;
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    std::shared_ptr<FontInstance> f = DcFont(s);
    // These are the font's own advances; the DC's character extra isn't added.
    for (UINT c = first; c <= last; ++c) widths[c - first] = f->fixed ? f->fixedWidth : f->Char(c).advance;
    return TRUE;
}

BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW tm) {
    if (!tm) return FALSE;
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    *tm = DcFont(s)->tm;
    return TRUE;
}

int GetTextFaceW(HDC dc, int count, LPWSTR face) {
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return 0;
    const std::u16string& name = DcFont(s)->faceName;
    // Without a buffer the result is the size needed, terminator included.
    if (!face) return (int)name.size() + 1;
    if (count <= 0) return 0;
    // One place is kept for the terminator: "Arial" with a count of 4 gives "Ari", and the result
    // is 4.
    const int n = std::min<int>((int)name.size(), count - 1);
    std::memcpy(face, name.data(), (size_t)n * sizeof(WCHAR));
    face[n] = 0;
    return n + 1;
}

namespace xeport {

std::string FontFamilyForChar(HDC dc, uint32_t ch) {
    Guard g(gdi::Mutex());
    DcState* s = Dc(dc);
    if (!s) return std::string();
    std::shared_ptr<FontInstance> f = DcFont(s);
    // The fixed font answers with its own name for any character.
    if (f->fixed) {
        std::string out;
        for (const char16_t* p = kFixedTestFace; *p; ++p) out += (char)*p;
        return out;
    }
    // Faces are tried in the font's order and the first that has the character wins. An empty
    // string means that none has it, or that the DC isn't valid.
    for (const auto& face : f->faces)
        if (gdi::FaceHasChar(face.get(), ch)) return face->family;
    return std::string();
}

} // namespace xeport
