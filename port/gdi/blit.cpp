/*
 * Copies rectangles of pixels between DCs with stretching, mirroring, monochrome conversion and
 * ternary raster operations. The public calls go through Transfer, which takes the lock, resolves
 * the DCs, builds a BlitSource when the operation reads one, and hands over to Blit. Blit works
 * out the geometry once, then repeats the pixel work for each canvas of the destination: it maps
 * destination columns and rows to source ones, walks the clip spans, gathers source and pattern
 * values and lets RopRow combine them. The row buffers are shared by a thread's transfers, so a
 * canvas pass must not start another one.
 */
#include "port/gdi/blit.h"

#include <algorithm>
#include <cstdlib>

#include <xeport/sysparams.h>

namespace xeport::gdi {

namespace {

// Source columns (or rows) of each destination one: -1 where the source has none.
// Each destination pixel takes the source pixel under its centre.
void MapAxis(int dstLen, int srcStart, int srcLen, bool mirror, int srcLimit, std::vector<int>& out) {
    out.resize((size_t)dstLen);
    // Equal lengths without mirroring need no scaling, so the map is a plain run of consecutive
    // positions; the plain path in Blit relies on that run.
    if (dstLen == srcLen && !mirror) {
        for (int i = 0; i < dstLen; ++i) {
            const int v = srcStart + i;
            out[(size_t)i] = v >= 0 && v < srcLimit ? v : -1;
        }
        return;
    }
    for (int i = 0; i < dstLen; ++i) {
        // The centre of pixel i is (i + 0.5) * srcLen / dstLen, doubled to stay in integers.
        // Stretching 2 source pixels over 4 gives 0, 0, 1, 1; shrinking 4 to 2 gives 1, 3.
        // Mirroring then counts from the far end of the source.
        const int k = (int)(((int64_t)(2 * i + 1) * srcLen) / (2 * (int64_t)dstLen));
        const int v = srcStart + (mirror ? srcLen - 1 - k : k);
        out[(size_t)i] = v >= 0 && v < srcLimit ? v : -1;
    }
}

// The source range [first, last) that destination pixel i stands for when shrinking.
inline void Range(int i, int dstLen, int srcLen, int* first, int* last) {
    *first = (int)(((int64_t)i * srcLen) / dstLen);
    *last = (int)(((int64_t)(i + 1) * srcLen) / dstLen);
    // When this axis is enlarged while the other shrinks, the range can come out empty; it is
    // widened to one pixel. With srcLen 2 and dstLen 4, pixel 0 would get [0, 0) and gets [0, 1).
    if (*last <= *first) *last = *first + 1;
}

// Translates one source pixel for the destination. Blit sets at most one of the two flags, since
// they need opposite combinations of source and destination; with neither set the value passes
// through.
struct Converter {
    bool toColour = false; // monochrome DDB source into colour
    bool toMono = false;   // colour source into a monochrome DDB
    uint32_t text = 0, back = 0xFFFFFF, srcBk = 0;
    uint32_t operator()(uint32_t v) const {
        if (toColour) return v ? back : text;
        // Pixels equal to the source's background turn white and the rest black. The top byte is
        // masked off on both sides so that it cannot spoil the comparison.
        if (toMono) return (v & 0xFFFFFF) == srcBk ? 0xFFFFFF : 0;
        return v;
    }
};

} // namespace

// Fills in where a DC's pixels are read from. The BlitSource holds a raw pointer, so for a screen
// DC the caller must keep hold alive until the transfer is done; the other stores belong to the
// DC, and Transfer keeps the lock while using them.
bool SourceOf(DcState* s, BlitSource* out, std::shared_ptr<Surface>* hold) {
    out->bk = 0;
    if (s->target == Target::Screen) {
        *hold = ComposeScreen();
        out->ps = hold->get();
        const POINT o = Offset(s);
        // The composed surface begins at pixel (0, 0) while the virtual screen may begin
        // elsewhere. With a virtual left edge of -1920, screen x 0 is column 1920 of the surface.
        out->off = POINT{o.x - GetSystemMetrics(SM_XVIRTUALSCREEN), o.y - GetSystemMetrics(SM_YVIRTUALSCREEN)};
    } else {
        out->ps = Pixels(s);
        out->off = Offset(s);
    }
    if (!out->ps) return false;
    out->monoDdb = out->ps->mono;
    // The background goes through the same quantizing as a colour stored in this pixel store, so
    // that Converter can find it by equality.
    out->bk = QuantizePixel(*out->ps, ToPixel(ResolveColor(s->a.bkColor)));
    return true;
}

namespace {

// Working buffers that one thread reuses between transfers: the coordinate maps, one row each of
// source, pattern and destination values, a full loaded source row, and per-pixel flags. Blit
// resets them for each canvas.
struct Scratch {
    std::vector<int> cols, rows;
    std::vector<uint32_t> srow, prow, drow, line;
    std::vector<uint8_t> skip, maskRow;
};

} // namespace

bool Blit(DcState* d, int x, int y, int w, int h, const BlitSource* src, int xs, int ys, int sw,
          int sh, DWORD rop, int mode) {
    const uint8_t r = RopIndex(rop);
    const bool useSrc = src && RopUsesSource(r);
    const bool usePat = RopUsesPattern(r);
    if (!mode) mode = d->a.stretchMode;
    // Without a source the extents are made equal, so the tests below find neither mirroring nor
    // stretching.
    if (!useSrc) {
        sw = w;
        sh = h;
    }
    // An empty rectangle is a success with nothing drawn, and leaving here also keeps zero out of
    // the divisions in MapAxis and Range.
    if (w == 0 || h == 0 || sw == 0 || sh == 0) return true;
    // Only differing signs mirror. Widths of -10 and -10 run backwards on both sides and cancel
    // out.
    const bool mirrorX = (w < 0) != (sw < 0), mirrorY = (h < 0) != (sh < 0);
    // A negative extent runs from the point back: x + w + 1 .. x.
    const int dx0 = w >= 0 ? x : x + w + 1, dy0 = h >= 0 ? y : y + h + 1;
    const int dw = std::abs(w), dh = std::abs(h);
    const int sx0 = sw >= 0 ? xs : xs + sw + 1, sy0 = sh >= 0 ? ys : ys + sh + 1;
    const int aw = std::abs(sw), ah = std::abs(sh);
    // The product is formed in 64 bits because two large extents can overflow an int. Anything
    // above 2^31 pixels is refused before the buffers are sized.
    if ((int64_t)dw * dh > ((int64_t)1 << 31)) return false;

    // A source that is also the destination is read from a copy.
    std::shared_ptr<BitmapObj> copy;
    BlitSource local;
    if (useSrc) {
        local = *src;
        bool overlaps = false;
        // The test compares pixel stores, not rectangles, so a transfer within one store is read
        // from a copy even when the two areas are apart.
        ForCanvases(d, [&](Canvas& cv) { overlaps = overlaps || cv.ps == src->ps; });
        if (overlaps) {
            // The copy holds just the part of the source rectangle that exists in the store.
            const int cx = std::max(0, sx0 + src->off.x), cy = std::max(0, sy0 + src->off.y);
            const int ex = std::min(src->ps->width, sx0 + src->off.x + aw);
            const int ey = std::min(src->ps->height, sy0 + src->off.y + ah);
            if (ex > cx && ey > cy) {
                copy = MakeBitmap(ex - cx, ey - cy, 32, true, true);
                if (!copy) return false;
                for (int yy = cy; yy < ey; ++yy)
                    LoadRow(*src->ps, yy, cx, ex - cx, (uint32_t*)copy->Row(yy - cy));
                // The copy holds full 32-bit values, so it must not be treated as monochrome
                // storage; monoDdb carries that meaning instead.
                copy->mono = false;
                local.ps = copy.get();
                // Shifts the offset so that unchanged source coordinates land in the copy. With
                // sx0 5, offset 100 and cx 105 the new offset is -5, and column 5 becomes column 0
                // of the copy.
                local.off = POINT{src->off.x - cx, src->off.y - cy};
                local.monoDdb = false;
                if (src->ps->mono) {
                    // Keep a monochrome source's meaning: only black and white remain.
                    local.monoDdb = true;
                }
            } else {
                // None of the source rectangle lies in the store, so there is nothing to transfer
                // and the destination stays as it is.
                return true;
            }
        }
    }
    const BlitSource* S = useSrc ? &local : nullptr;

    return ForCanvases(d, [&](Canvas& cv) {
        // The destination in this canvas's own pixels. It is not clipped, because the maps are
        // indexed from its left and top edges; vis is the part that may be written.
        const RECT dest{dx0 + cv.off.x, dy0 + cv.off.y, dx0 + cv.off.x + dw, dy0 + cv.off.y + dh};
        const RECT cb = cv.clip->Bounds();
        const RECT vis{std::max(dest.left, cb.left), std::max(dest.top, cb.top),
                       std::min(dest.right, cb.right), std::min(dest.bottom, cb.bottom)};
        // Leaves this canvas alone; the remaining canvases are still visited.
        if (vis.right <= vis.left || vis.bottom <= vis.top) return;
        Painter pat;
        if (usePat) pat = BrushPainter(d, cv, r);
        if (usePat && pat.none) pat = SolidPainter(0, r); // a null brush patterns as black
        Converter conv;
        // Rows are worked in buffers kept by the thread, so a transfer allocates
        // nothing once they have grown (nothing here transfers again).
        static thread_local Scratch scratch;
        std::vector<int>& cols = scratch.cols;
        std::vector<int>& rows = scratch.rows;
        if (S) {
            const bool dstMono = cv.ps->mono;
            // Monochrome to monochrome sets neither flag, so the bits are copied without looking
            // at the DC colours.
            conv.toColour = S->monoDdb && !dstMono;
            conv.toMono = !S->monoDdb && dstMono;
            // Text and background colours come from the destination DC, quantized for the canvas
            // that will store them.
            conv.text = QuantizePixel(*cv.ps, ToPixel(ResolveColor(d->a.textColor)));
            conv.back = QuantizePixel(*cv.ps, ToPixel(ResolveColor(d->a.bkColor)));
            conv.srcBk = S->bk & 0xFFFFFF;
            MapAxis(dw, sx0 + S->off.x, aw, mirrorX, S->ps->width, cols);
            MapAxis(dh, sy0 + S->off.y, ah, mirrorY, S->ps->height, rows);
        }
        // One longer axis is enough to need combining. COLORONCOLOR instead takes the single
        // source pixel chosen by the maps and drops the others.
        const bool shrinking = S && (aw > dw || ah > dh) && mode != COLORONCOLOR;
        // In the plain case source values can be used where they lie, so RopRow may read the
        // source row directly without a gathered copy.
        const bool plain = S && !shrinking && aw == dw && ah == dh && !mirrorX && !mirrorY &&
                           !conv.toColour && !conv.toMono && !S->mask && S->ps->Direct32();
        std::vector<uint32_t>& srow = scratch.srow;
        std::vector<uint32_t>& prow = scratch.prow;
        std::vector<uint32_t>& drow = scratch.drow;
        std::vector<uint8_t>& skip = scratch.skip;
        std::vector<uint8_t>& maskRow = scratch.maskRow;
        std::vector<uint32_t>& line = scratch.line;
        srow.assign((size_t)dw, 0);
        prow.assign((size_t)dw, 0);
        drow.assign((size_t)dw, 0);
        skip.assign((size_t)dw, 0);
        maskRow.assign((size_t)dw, 1);
        // The buffer may hold a row of an earlier source, so it is emptied and loadedRow set to
        // -1; the first row needed is then loaded afresh.
        line.clear();
        int loadedRow = -1;
        // Whether every visible column has a source column (the same for every row).
        bool colsInside = S != nullptr;
        for (int i = vis.left - dest.left; colsInside && i < vis.right - dest.left; ++i)
            colsInside = cols[(size_t)i] >= 0;
        const std::vector<Span>& spans = cv.clip->Spans();
        for (int ty = vis.top; ty < vis.bottom; ++ty) {
            const Rgn::Band* band = cv.clip->BandAt(ty);
            if (!band) continue;
            const int j = ty - dest.top;
            int sy = -1;
            if (S) {
                sy = rows[(size_t)j];
                // A row whose mapped source row lies outside the store leaves the destination
                // untouched.
                if (sy < 0) continue;
            }
            for (uint32_t k = 0; k < band->count; ++k) {
                const Span& sp = spans[band->first + k];
                const int a = std::max((int)sp.x0, (int)vis.left), e = std::min((int)sp.x1, (int)vis.right);
                if (a >= e) continue;
                const int n = e - a, i0 = a - dest.left;
                const uint32_t* sv = nullptr;
                bool anyMask = false;
                if (S) {
                    if (plain) {
                        const int sx = cols[(size_t)i0];
                        // Columns are consecutive here, so if both ends have a source, everything
                        // between them has one too.
                        if (sx < 0 || cols[(size_t)(i0 + n - 1)] < 0) {
                            // Partly outside the source: copy only what exists.
                            for (int i = 0; i < n; ++i) maskRow[(size_t)i] = cols[(size_t)(i0 + i)] >= 0;
                            anyMask = true;
                            for (int i = 0; i < n; ++i)
                                srow[(size_t)i] = cols[(size_t)(i0 + i)] >= 0
                                                      ? LoadPixel(*S->ps, cols[(size_t)(i0 + i)], sy)
                                                      : 0;
                            sv = srow.data();
                        } else {
                            sv = (const uint32_t*)S->ps->Row(sy) + sx;
                        }
                    } else if (shrinking) {
                        // Every source pixel a destination pixel stands for, combined.
                        int r0, r1;
                        // For a mirrored axis the index is counted from the other end: with dh 4,
                        // row 0 takes the range of row 3.
                        Range(mirrorY ? dh - 1 - j : j, dh, ah, &r0, &r1);
                        for (int i = 0; i < n; ++i) {
                            const int di = i0 + i;
                            int c0, c1;
                            Range(mirrorX ? dw - 1 - di : di, dw, aw, &c0, &c1);
                            uint64_t sum[3] = {0, 0, 0};
                            uint32_t andv = 0xFFFFFF, orv = 0;
                            int count = 0;
                            for (int ry = r0; ry < r1; ++ry) {
                                const int yy = sy0 + S->off.y + ry;
                                if (yy < 0 || yy >= S->ps->height) continue;
                                for (int cx = c0; cx < c1; ++cx) {
                                    const int xx = sx0 + S->off.x + cx;
                                    if (xx < 0 || xx >= S->ps->width) continue;
                                    // Conversion comes before combining, so a monochrome source is
                                    // averaged in the text and background colours and not as raw
                                    // bits.
                                    const uint32_t v = conv(LoadPixel(*S->ps, xx, yy));
                                    sum[0] += (v >> 16) & 0xFF;
                                    sum[1] += (v >> 8) & 0xFF;
                                    sum[2] += v & 0xFF;
                                    andv &= v;
                                    orv |= v;
                                    ++count;
                                }
                            }
                            // Source pixels outside the store were left out of the count. A
                            // destination pixel with none at all is masked and keeps its old
                            // value.
                            maskRow[(size_t)i] = count > 0;
                            anyMask = anyMask || !count;
                            uint32_t v = 0;
                            if (count) {
                                // AND lets black win and OR lets white win; the other modes
                                // average with rounding. Values 255 and 0 sum to 255, and (255 +
                                // 1) / 2 gives 128.
                                if (mode == BLACKONWHITE)
                                    v = andv;
                                else if (mode == WHITEONBLACK)
                                    v = orv;
                                else
                                    v = (uint32_t)(((sum[0] + count / 2) / count) << 16 |
                                                   ((sum[1] + count / 2) / count) << 8 |
                                                   ((sum[2] + count / 2) / count));
                            }
                            srow[(size_t)i] = v;
                        }
                        sv = srow.data();
                    } else {
                        const uint32_t* srcRow;
                        if (S->ps->Direct32()) {
                            srcRow = (const uint32_t*)S->ps->Row(sy);
                        } else {
                            // Several clip spans, or several destination rows when enlarging, can
                            // use the same source row, so it is unpacked once and kept until
                            // another is needed.
                            if (sy != loadedRow) {
                                line.resize((size_t)S->ps->width);
                                LoadRow(*S->ps, sy, 0, S->ps->width, line.data());
                                loadedRow = sy;
                            }
                            srcRow = line.data();
                        }
                        const uint8_t* m =
                            S->mask ? &(*S->mask)[(size_t)sy * (size_t)S->ps->width] : nullptr;
                        const int* c = &cols[(size_t)i0];
                        // The quick gather needs a source for each visible column, no mask and no
                        // conversion; otherwise the loop below decides pixel by pixel.
                        const bool inside = colsInside && !m && !conv.toColour && !conv.toMono;
                        if (inside) {
                            // Every pixel has a source and keeps its colour: a plain gather,
                            // straight into the target for a copy.
                            const bool copyOut = r == 0xCC && cv.ps->Direct32();
                            uint32_t* out = copyOut ? (uint32_t*)cv.ps->Row(ty) + a : srow.data();
                            for (int i = 0; i < n; ++i) out[i] = srcRow[c[i]];
                            if (copyOut) continue;
                        }
                        for (int i = 0; !inside && i < n; ++i) {
                            const int sx = cols[(size_t)(i0 + i)];
                            const bool ok = sx >= 0 && (!m || m[sx]);
                            maskRow[(size_t)i] = ok;
                            anyMask = anyMask || !ok;
                            srow[(size_t)i] = ok ? conv(srcRow[sx]) : 0;
                        }
                        sv = srow.data();
                    }
                }
                const uint32_t* pv = nullptr;
                uint32_t solid = 0;
                if (usePat) {
                    if (pat.solid)
                        solid = pat.color;
                    else {
                        pat.PatternRow(ty, a, n, prow.data(), skip.data());
                        pv = prow.data();
                    }
                }
                const bool direct = cv.ps->Direct32();
                // Direct stores are combined in place. Others are loaded into drow, combined there
                // and written back by StoreRow, which also returns masked pixels unchanged.
                uint32_t* dv = direct ? (uint32_t*)cv.ps->Row(ty) + a : drow.data();
                if (!direct) LoadRow(*cv.ps, ty, a, n, drow.data());
                if (!anyMask) {
                    RopRow(r, dv, sv, pv, solid, n);
                } else {
                    // With gaps in the mask the operation runs one pixel at a time, so that masked
                    // pixels are not touched.
                    for (int i = 0; i < n; ++i)
                        if (maskRow[(size_t)i]) RopRow(r, dv + i, sv ? sv + i : nullptr, pv ? pv + i : nullptr, solid, 1);
                }
                if (!direct) StoreRow(*cv.ps, ty, a, n, drow.data());
            }
        }
        // The whole visible rectangle is reported, including rows or pixels that were skipped
        // above.
        Touch(cv, vis);
    });
}

} // namespace xeport::gdi

using namespace xeport::gdi;

namespace {

// Starts with a space so that the pieces of a log line can simply be joined.
std::string BlitArgs(int x, int y, int w, int h) {
    return " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
           std::to_string(h);
}

// The top byte is ignored when looking for a name, so flags there do not hide a known operation.
// The fallback prints all eight digits with the top byte included, such as 0x00aa0029.
std::string RopName(DWORD rop) {
    switch (rop & 0x00FFFFFF) {
    case SRCCOPY:
        return "SRCCOPY";
    case SRCAND:
        return "SRCAND";
    case SRCPAINT:
        return "SRCPAINT";
    case SRCINVERT:
        return "SRCINVERT";
    case PATCOPY:
        return "PATCOPY";
    case PATINVERT:
        return "PATINVERT";
    case DSTINVERT:
        return "DSTINVERT";
    case BLACKNESS:
        return "BLACKNESS";
    case WHITENESS:
        return "WHITENESS";
    default: {
        static const char* hex = "0123456789abcdef";
        std::string s = "0x";
        for (int i = 7; i >= 0; --i) s += hex[(rop >> (4 * i)) & 0xF];
        return s;
    }
    }
}

// The common body of the public calls. The lock is held from looking up the DCs to the last pixel,
// which keeps their state and stores in place, and hold outlives the Blit call that reads through
// bs. The source DC is not looked up at all when the operation does not read one.
BOOL Transfer(const char* name, HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys,
              int sw, int sh, DWORD rop) {
    Guard g(Mutex());
    DcState* d = Dc(dest);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const uint8_t r = RopIndex(rop);
    BlitSource bs;
    std::shared_ptr<Surface> hold;
    const bool useSrc = RopUsesSource(r);
    if (useSrc) {
        DcState* s = Dc(src);
        if (!s || !SourceOf(s, &bs, &hold)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    // The line is only made for a DC that records.
    if (d->log)
        Log(d, std::string(name) + BlitArgs(x, y, w, h) +
                   (useSrc ? BlitArgs(xs, ys, sw, sh) : std::string()) + " " + RopName(rop));
    return Blit(d, x, y, w, h, useSrc ? &bs : nullptr, xs, ys, sw, sh, rop);
}

} // namespace

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    // There is no source DC to read here, so an operation that needs one is refused before the
    // destination is even looked up.
    if (RopUsesSource(RopIndex(rop))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Transfer("PatBlt", dc, x, y, width, height, nullptr, 0, 0, width, height, rop);
}

// Source and destination share one signed size, so this call neither stretches nor mirrors.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    return Transfer("BitBlt", dest, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                int srcWidth, int srcHeight, DWORD rop) {
    return Transfer("StretchBlt", dest, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight,
                    rop);
}
