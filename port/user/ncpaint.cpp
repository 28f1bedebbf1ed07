// The default non-client painting of windows in the classic look: frame, client
// edge, caption with its icon, text and buttons (xeport/userframe.h gives their
// places), standard scroll bars. The geometry is
// the window layer's (NonClientEdges): thick frame 4, dialog frame 3, border 1,
// client edge 2, static edge 1, caption 19 (18 of bar and a line of face colour),
// scroll bars 16.
#include <algorithm>

#include <xeport/icon.h>
#include <xeport/sysparams.h>
#include <xeport/userpaint.h>

#include <xeportui/surface.h>
#include <xeportui/wm.h>

namespace xeport::gdi {

namespace {

// Draws what lies outside a window's client area, working inwards. PaintNonClient reads the
// window's state into one structure, excludes the client rectangle from the device context, then
// shrinks a single rectangle past frame, caption and edge so that each part starts where the one
// before it ended. Scroll bars are placed against the client rectangle, and the shrunk rectangle
// only tells whether there is room for them. Colours are passed as a system colour index plus one,
// which FillRect accepts in place of a brush handle.
void Fill(HDC dc, const RECT& r, int color) {
    FillRect(dc, &r, (HBRUSH)(uintptr_t)(color + 1));
}

// A standard scroll bar: arrows at both ends, a dithered track and the thumb.
void ScrollBar(HDC dc, RECT r, const wm::ScrollBarState& b, bool vertical) {
    const int len = vertical ? r.bottom - r.top : r.right - r.left;
    const int thick = vertical ? r.right - r.left : r.bottom - r.top;
    // A bar too short for two square arrows splits its length between them: length 20 and
    // thickness 16 give two arrows of 10 and an empty track.
    const int arrow = std::min(thick, len / 2);
    RECT a1 = r, a2 = r;
    if (vertical) {
        a1.bottom = r.top + arrow;
        a2.top = r.bottom - arrow;
    } else {
        a1.right = r.left + arrow;
        a2.left = r.right - arrow;
    }
    // The arrows are greyed only when both directions are disabled; with one disabled, both are
    // still drawn as active.
    const UINT off = (b.disabled & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH ? DFCS_INACTIVE : 0;
    DrawFrameControl(dc, &a1, DFC_SCROLL, (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | off);
    DrawFrameControl(dc, &a2, DFC_SCROLL, (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | off);
    RECT track = r;
    if (vertical) {
        track.top = a1.bottom;
        track.bottom = a2.top;
    } else {
        track.left = a1.right;
        track.right = a2.left;
    }
    if (track.right <= track.left || track.bottom <= track.top) return;
    // The classic track: highlight and face pixels in a checkerboard.
    static const WORD dots[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    // Each row of a monochrome bitmap is one WORD. 0x55 and 0xAA have opposite bits, so alternate
    // rows are shifted by one pixel.
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, dots);
    HBRUSH brush = CreatePatternBrush(pattern);
    // A monochrome pattern brush takes its two colours from the device context: 0 bits use the
    // text colour, 1 bits the background colour. Both are put back afterwards because the caller
    // goes on drawing with the same context.
    const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_3DHIGHLIGHT));
    const COLORREF oldBk = SetBkColor(dc, GetSysColor(COLOR_SCROLLBAR));
    FillRect(dc, &track, brush);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
    DeleteObject(brush);
    DeleteObject(pattern);
    const int trackLen = vertical ? track.bottom - track.top : track.right - track.left;
    int at = 0, thumb = 0;
    // ScrollThumb gives the thumb's offset and length along the track, not window coordinates, so
    // the track's start is added below. A disabled bar keeps its track but has no thumb.
    if (off || !wm::ScrollThumb(b, trackLen, arrow, &at, &thumb)) return;
    RECT t = track;
    if (vertical) {
        t.top = track.top + at;
        t.bottom = t.top + thumb;
    } else {
        t.left = track.left + at;
        t.right = t.left + thumb;
    }
    DrawFrameControl(dc, &t, DFC_BUTTON, DFCS_BUTTONPUSH);
}

// The caption's small icon in its cell, or for a window without one (or with a
// system icon, which has no pixels here) a plain window: a white pane under a
// title strip.
void CaptionIcon(HDC dc, const RECT& cell, HICON icon) {
    // The icon is at most 16 pixels and shrinks with the cell. In an 18 x 18 cell it is centred
    // with 1 pixel on each side.
    const int size = std::min<int>(16, std::min(cell.right - cell.left, cell.bottom - cell.top));
    const int x = cell.left + (cell.right - cell.left - size) / 2;
    const int y = cell.top + (cell.bottom - cell.top - size) / 2;
    int iw, ih;
    if (icon && xeport::IconSize(icon, &iw, &ih) &&
        DrawIconEx(dc, x, y, icon, size, size, 0, nullptr, DI_NORMAL))
        return;
    // Under 8 pixels the pane has no room for its border and strip, so the cell stays empty.
    if (size < 8) return;
    // At size 16 the pane is 14 x 12; inside its border the title strip is 3 high and the white
    // part 7.
    const RECT pane{x + 1, y + 2, x + size - 1, y + size - 2};
    FrameRect(dc, &pane, (HBRUSH)(uintptr_t)(COLOR_WINDOWFRAME + 1));
    Fill(dc, RECT{pane.left + 1, pane.top + 1, pane.right - 1, pane.top + 4}, COLOR_ACTIVECAPTION);
    Fill(dc, RECT{pane.left + 1, pane.top + 4, pane.right - 1, pane.bottom - 1}, COLOR_WINDOW);
}

} // namespace

void PaintNonClient(HWND hwnd, int activeState) {
    wm::NonClient n;
    // These checks come before the device context is taken, so leaving here has nothing to
    // release.
    if (!wm::ReadNonClient(hwnd, activeState, &n) || !(n.style & WS_VISIBLE)) return;
    HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    // With the client area clipped out, the fills below cannot overwrite what the window has
    // painted itself.
    ExcludeClipRect(dc, n.client.left, n.client.top, n.client.right, n.client.bottom);
    RECT r = n.window;
    if (n.style & WS_THICKFRAME) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // DrawEdge has already moved r in by 2, and the ring takes 2 more, which makes the thick
        // frame 4. A window of 200 x 100 goes from 2, 2, 198, 98 to 4, 4, 196, 96. Filling only
        // the difference of the two regions leaves the inside untouched.
        const RECT in{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        HRGN ring = CreateRectRgnIndirect(&r);
        HRGN inner = CreateRectRgnIndirect(&in);
        CombineRgn(ring, ring, inner, RGN_DIFF);
        FillRgn(dc, ring, (HBRUSH)(uintptr_t)(COLOR_ACTIVEBORDER + 1));
        DeleteObject(ring);
        DeleteObject(inner);
        r = in;
    } else if ((n.style & WS_DLGFRAME) || (n.exStyle & WS_EX_DLGMODALFRAME)) {
        // WS_CAPTION includes both WS_DLGFRAME and WS_BORDER, so a titled window without a thick
        // frame comes here; this test has to precede the one for WS_BORDER.
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        FrameRect(dc, &r, (HBRUSH)(uintptr_t)(COLOR_3DFACE + 1));
        InflateRect(&r, -1, -1);
    } else if (n.style & WS_BORDER) {
        FrameRect(dc, &r, (HBRUSH)(uintptr_t)(COLOR_WINDOWFRAME + 1));
        InflateRect(&r, -1, -1);
    }
    if (n.caption.caption) {
        const wm::CaptionParts& c = n.caption;
        // The full caption height, with the line of face colour under the bar; it is used at the
        // end to move r below the caption.
        const int h = (n.exStyle & WS_EX_TOOLWINDOW) ? 15 : 19;
        const RECT& bar = c.bar;
        Fill(dc, bar, n.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        Fill(dc, RECT{bar.left, bar.bottom, bar.right, bar.bottom + 1}, COLOR_3DFACE);
        // A disabled button is never drawn pushed, even if it is the one being pressed.
        auto button = [&](const RECT& rect, UINT kind, bool enabled, LRESULT hit) {
            RECT b = rect;
            DrawFrameControl(dc, &b, DFC_CAPTION,
                             kind | (enabled ? 0 : DFCS_INACTIVE) |
                                 (enabled && n.pressed == hit ? DFCS_PUSHED : 0));
        };
        // The text's right limit moves left with each group of buttons, so the close button has to
        // be handled before the other two.
        int textRight = bar.right - 2;
        if (c.close) {
            button(c.closeRect, DFCS_CAPTIONCLOSE, !n.closeDisabled, HTCLOSE);
            textRight = c.closeRect.left;
        }
        if (c.minMax) {
            // The two buttons come as a pair: if only one of the box styles is set, the other
            // button is shown greyed.
            button(c.maxRect, (n.style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX,
                   (n.style & WS_MAXIMIZEBOX) != 0, HTMAXBUTTON);
            button(c.minRect, DFCS_CAPTIONMIN, (n.style & WS_MINIMIZEBOX) != 0, HTMINBUTTON);
            textRight = c.minRect.left;
        }
        int textLeft = bar.left + 3;
        if (c.icon) {
            CaptionIcon(dc, c.iconCell, n.icon);
            textLeft = c.iconCell.right + 1;
        }
        if (!n.text.empty()) {
            HFONT font = CreateFontW((n.exStyle & WS_EX_TOOLWINDOW) ? -10 : -11, 0, 0, 0, FW_BOLD, 0,
                                     0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Tahoma");
            HGDIOBJ old = SelectObject(dc, font);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(n.active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
            // A further 2 pixels keep the text off the buttons; a title that is too long ends in
            // an ellipsis.
            RECT tr{textLeft, bar.top, textRight - 2, bar.bottom};
            DrawTextW(dc, n.text.c_str(), (int)n.text.size(), &tr,
                      DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
            SelectObject(dc, old);
            DeleteObject(font);
        }
        r.top += h;
    }
    // The client edge wins when both edge styles are set.
    if (n.exStyle & WS_EX_CLIENTEDGE)
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    else if (n.exStyle & WS_EX_STATICEDGE)
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    const bool leftBar = (n.exStyle & WS_EX_LEFTSCROLLBAR) != 0;
    // The style bit alone is not enough: 16 pixels must lie between the inner edge and the client
    // area, or the bar would be drawn over the frame. With r.right at 196, a client area ending at
    // 180 just leaves room.
    const bool hasV = (n.style & WS_VSCROLL) && (leftBar ? n.client.left - r.left : r.right - n.client.right) >= 16;
    const bool hasH = (n.style & WS_HSCROLL) && r.bottom - n.client.bottom >= 16;
    if (hasV) {
        const RECT vb = leftBar ? RECT{n.client.left - 16, n.client.top, n.client.left, n.client.bottom}
                                : RECT{n.client.right, n.client.top, n.client.right + 16, n.client.bottom};
        ScrollBar(dc, vb, n.vbar, true);
    }
    if (hasH) ScrollBar(dc, RECT{n.client.left, n.client.bottom, n.client.right, n.client.bottom + 16}, n.hbar, false);
    if (hasV && hasH) {
        // Neither bar covers the 16 x 16 square where they meet, so it is filled separately, on
        // the side of the vertical bar.
        const RECT corner = leftBar ? RECT{n.client.left - 16, n.client.bottom, n.client.left, n.client.bottom + 16}
                                    : RECT{n.client.right, n.client.bottom, n.client.right + 16, n.client.bottom + 16};
        Fill(dc, corner, COLOR_3DFACE);
    }
    ReleaseDC(hwnd, dc);
}

} // namespace xeport::gdi
