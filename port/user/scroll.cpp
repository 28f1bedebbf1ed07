// Standard scroll bars as window state, and scrolling window contents.
#include <xeport/lasterror.h>

#include "port/user/state.h"

namespace xeport::ui {

namespace {

ScrollBar* Bar(Window* w, int bar) {
    // Any value but SB_VERT gives the horizontal bar, so callers must reject other values first.
    return bar == SB_VERT ? &w->vbar : &w->hbar;
}

DWORD BarStyle(int bar) {
    return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
}

// Leaves min <= max, page no larger than the range, and pos between min and the last position that
// still shows a full page. With min 0, max 99 and page 10 that last position is 90, so a pos of 95
// becomes 90. The sums are 64-bit because max - min + 1 can overflow an int.
void Clamp(ScrollBar& b) {
    if (b.max < b.min) b.max = b.min;
    const int64_t range = (int64_t)b.max - b.min + 1;
    if ((int64_t)b.page > range) b.page = (UINT)range;
    int64_t hi = (int64_t)b.max - (b.page > 0 ? (int64_t)b.page - 1 : 0);
    if (hi < b.min) hi = b.min;
    if (b.pos < b.min) b.pos = b.min;
    if (b.pos > hi) b.pos = (int)hi;
}

// A bar is needed when its range is wider than a page.
bool Needed(const ScrollBar& b) {
    // A page of 0 means no page size is set, and then any range of more than one position needs a
    // bar. For 0 to 99, a page of 99 needs one and a page of 100 does not.
    return b.max > b.min && (b.page == 0 || (int64_t)b.page < (int64_t)b.max - b.min + 1);
}

} // namespace

} // namespace xeport::ui

using namespace xeport::ui;

// Returns the position after clamping, which may differ from nPos. The locked block updates the
// bar and only decides on showing or hiding.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
    if (bar == SB_CTL)
        return (int)SendMessageW(hwnd, SBM_SETSCROLLINFO, (WPARAM)redraw, (LPARAM)info);
    if (!info || info->cbSize != sizeof(SCROLLINFO) || (bar != SB_HORZ && bar != SB_VERT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int toggle = -1; // -1 no change, 0 hide, 1 show
    int pos;
    {
        Lock lock(S().mu);
        Window* w = WinOrError(hwnd);
        if (!w) return 0;
        ScrollBar& b = *Bar(w, bar);
        if (info->fMask & SIF_RANGE) {
            b.min = info->nMin;
            b.max = info->nMax;
        }
        if (info->fMask & SIF_PAGE) b.page = info->nPage;
        if (info->fMask & SIF_POS) b.pos = info->nPos;
        // Clamping waits until all given fields are stored, so that they are checked against each
        // other. A smaller range or larger page can thus move the position even without SIF_POS.
        Clamp(b);
        b.hasInfo = true;
        pos = b.pos;
        // A change of position alone never shows or hides the bar. With SIF_DISABLENOSCROLL an
        // unneeded bar is shown disabled instead of being hidden.
        if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
            const bool shown = (w->style & BarStyle(bar)) != 0;
            if (Needed(b)) {
                if (info->fMask & SIF_DISABLENOSCROLL) b.disabled = ESB_ENABLE_BOTH;
                if (!shown) toggle = 1;
            } else if (info->fMask & SIF_DISABLENOSCROLL) {
                b.disabled = ESB_DISABLE_BOTH;
                if (!shown) toggle = 1;
            } else if (shown) {
                toggle = 0;
            }
        }
        // When the bar is to be shown or hidden, the frame change in ShowScrollBar takes the place
        // of this repaint.
        if (toggle < 0 && redraw && VisibleChain(w)) {
            w->ncPaint = true;
            UpdatePaintCount(w);
        }
    }
    // Called after the lock is released, as ShowScrollBar takes the same lock itself.
    if (toggle >= 0) ShowScrollBar(hwnd, bar, toggle);
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    if (bar == SB_CTL) return (BOOL)SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, (LPARAM)info);
    if (!info || info->cbSize != sizeof(SCROLLINFO) || (bar != SB_HORZ && bar != SB_VERT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Lock lock(S().mu);
    Window* w = WinOrError(hwnd);
    if (!w) return FALSE;
    const ScrollBar& b = *Bar(w, bar);
    // A hidden bar still answers once its values have been set or it has gone through
    // ShowScrollBar.
    if (!b.hasInfo && !(w->style & BarStyle(bar))) {
        SetLastError(ERROR_NO_SCROLLBARS);
        return FALSE;
    }
    if (info->fMask & SIF_RANGE) {
        info->nMin = b.min;
        info->nMax = b.max;
    }
    if (info->fMask & SIF_PAGE) info->nPage = b.page;
    if (info->fMask & SIF_POS) info->nPos = b.pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = b.pos; // no thumb is dragged by the layer itself
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    // The old position must be read before the new one overwrites it. A failed read gives 0, which
    // looks the same as a real position of 0.
    const int old = GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    // Subtracted in 64 bits, since -1 to 0x7FFFFFFF spans 0x80000000 and would overflow an int. A
    // maxPos below minPos passes here, and Clamp then raises it to minPos.
    if ((int64_t)maxPos - minPos > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_SCROLLBAR_RANGE);
        return FALSE;
    }
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    // The position returned by SetScrollInfo cannot tell failure from 0, so the result reports
    // whether the window exists.
    return IsWindow(hwnd);
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    const BOOL ok = GetScrollInfo(hwnd, bar, &si);
    // Either pointer may be null, and both results are zeroed on failure.
    if (minPos) *minPos = ok ? si.nMin : 0;
    if (maxPos) *maxPos = ok ? si.nMax : 0;
    return ok;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    // The comma drops ShowWindow's result, which tells the earlier visibility and not success.
    if (bar == SB_CTL) return IsWindow(hwnd) && (ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), true);
    DWORD bits;
    switch (bar) {
    case SB_HORZ:
        bits = WS_HSCROLL;
        break;
    case SB_VERT:
        bits = WS_VSCROLL;
        break;
    case SB_BOTH:
        bits = WS_HSCROLL | WS_VSCROLL;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool changed;
    {
        Lock lock(S().mu);
        Window* w = WinOrError(hwnd);
        if (!w) return FALSE;
        const DWORD style = show ? (w->style | bits) : (w->style & ~bits);
        changed = style != w->style;
        w->style = style;
        // Set when hiding too, so GetScrollInfo keeps answering for the bar afterwards.
        if (bits & WS_HSCROLL) w->hbar.hasInfo = true;
        if (bits & WS_VSCROLL) w->vbar.hasInfo = true;
    }
    // The frame is recalculated only if a style bit really changed, and outside the lock.
    if (changed)
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    if (bar == SB_CTL) return (BOOL)SendMessageW(hwnd, SBM_ENABLE_ARROWS, arrows, 0);
    Lock lock(S().mu);
    Window* w = WinOrError(hwnd);
    if (!w) return FALSE;
    bool changed = false;
    // SB_BOTH takes both passes, and a difference in either bar makes the result TRUE.
    for (int b : {SB_HORZ, SB_VERT}) {
        if (bar != SB_BOTH && (int)bar != b) continue;
        ScrollBar& sb = *Bar(w, b);
        changed = changed || sb.disabled != arrows;
        sb.disabled = arrows & ESB_DISABLE_BOTH;
    }
    return changed;
}

BOOL GetScrollBarInfo(HWND hwnd, LONG object, PSCROLLBARINFO info) {
    if (!info || info->cbSize != sizeof(SCROLLBARINFO) ||
        (object != OBJID_HSCROLL && object != OBJID_VSCROLL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool vertical = object == OBJID_VSCROLL;
    Lock lock(S().mu);
    Window* w = WinOrError(hwnd);
    if (!w) return FALSE;
    const RECT wr = WindowRectOnScreen(w), cr = ClientRectOnScreen(w);
    // The edges are taken without the scroll bar styles, so the room test measures the frame
    // alone.
    const RECT edges = NonClientEdges(w->style & ~(WS_VSCROLL | WS_HSCROLL), w->exStyle,
                                      wr.right - wr.left, wr.bottom - wr.top, false);
    const bool on = (w->style & BarStyle(vertical ? SB_VERT : SB_HORZ)) != 0;
    // The same room rule as the client area's: a bar needs 16 pixels across.
    const bool room = vertical ? wr.right - wr.left - edges.left - edges.right >= 16
                               : wr.bottom - wr.top - edges.top - edges.bottom >= 16;
    const bool leftBar = (w->exStyle & WS_EX_LEFTSCROLLBAR) != 0;
    // Filled locally and copied out at the end, so a failed call leaves the caller's structure
    // untouched.
    SCROLLBARINFO out{};
    out.cbSize = sizeof(out);
    // A bar that is not drawn gets an empty rectangle at the client edge where it would start. The
    // state tells a missing style from a lack of room.
    if (!on || !room) {
        const LONG x = vertical ? (leftBar ? cr.left : cr.right) : cr.left;
        const LONG y = vertical ? cr.top : cr.bottom;
        out.rcScrollBar = RECT{x, y, x, y};
        out.rgstate[0] = on ? STATE_SYSTEM_OFFSCREEN : STATE_SYSTEM_INVISIBLE;
        *info = out;
        return TRUE;
    }
    out.rcScrollBar = vertical ? (leftBar ? RECT{cr.left - 16, cr.top, cr.left, cr.bottom}
                                          : RECT{cr.right, cr.top, cr.right + 16, cr.bottom})
                               : RECT{cr.left, cr.bottom, cr.right, cr.bottom + 16};
    const ScrollBar& b = *Bar(w, vertical ? SB_VERT : SB_HORZ);
    const int len = vertical ? cr.bottom - cr.top : cr.right - cr.left;
    // On a short bar the two arrows share the length: 20 pixels give two of 10 and no track, while
    // 100 give two of 16 and a track of 68.
    const int arrow = len / 2 < 16 ? len / 2 : 16;
    out.dxyLineButton = arrow;
    int offset = 0, thumb = 0;
    if ((b.disabled & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH)
        out.rgstate[0] = STATE_SYSTEM_UNAVAILABLE;
    if (xeport::wm::ScrollThumb(b, len - 2 * arrow, arrow, &offset, &thumb)) {
        // The thumb offset counts from the end of the first arrow, so the arrow is added to
        // measure from the start of the bar.
        out.xyThumbTop = arrow + offset;
        out.xyThumbBottom = arrow + offset + thumb;
    } else {
        for (int part = 1; part <= CCHILDREN_SCROLLBAR; ++part)
            out.rgstate[part] = STATE_SYSTEM_UNAVAILABLE;
    }
    *info = out;
    return TRUE;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN,
                   LPRECT updateRect, UINT flags) {
    std::vector<HWND> children;
    Region exposed;
    {
        Lock lock(S().mu);
        Window* w = WinOrError(hwnd);
        if (!w) return RGN_ERROR;
        const RECT box{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
        const RECT area = scroll ? RectIntersection(*scroll, box) : box;
        const RECT limit = clip ? RectIntersection(*clip, box) : box;
        // What was waiting to be painted in the scrolled area moves with it.
        Region moved;
        // With dy -10, a pending {0,20,100,30} becomes {0,10,100,20}. Whatever lands outside the
        // clip is dropped.
        for (const RECT& r : w->update.Rects()) {
            const RECT inside = RectIntersection(r, area);
            if (!RectEmpty(inside))
                moved.Union(RectIntersection(RectOffset(inside, dx, dy), limit));
        }
        if (!moved.Empty() || w->update.Intersects(area)) {
            // The old area must go before the moved parts are added, since they can lie inside it
            // and would be removed as well.
            w->update.Subtract(area);
            w->update.Union(moved);
            UpdatePaintCount(w);
        }
        // What the shifted area no longer covers is exposed. Scrolling a 100 by 50 client by dy
        // -10 exposes {0,40,100,50}.
        exposed.Union(RectIntersection(area, limit));
        exposed.Subtract(RectOffset(area, dx, dy));
        if (flags & SW_INVALIDATE)
            for (const RECT& r : exposed.Rects())
                InvalidateLocked(w, &r,
                                 RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0) |
                                     ((flags & SW_SCROLLCHILDREN) ? RDW_ALLCHILDREN : 0));
        // Handles are collected instead of pointers, because the children are moved after the lock
        // is released and one may be gone by then.
        if (flags & SW_SCROLLCHILDREN)
            for (Window* c : w->children)
                if (!scroll || RectsIntersect(c->rect, area)) children.push_back(c->handle);
    }
    for (HWND c : children) {
        RECT r;
        if (!GetWindowRect(c, &r)) continue;
        // The child's screen corner is converted to the parent's client coordinates, in which
        // SetWindowPos places a child.
        POINT p{r.left, r.top};
        ScreenToClient(hwnd, &p);
        SetWindowPos(c, nullptr, p.x + dx, p.y + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    if (updateRect) *updateRect = exposed.Bounds();
    return exposed.Kind();
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip) {
    // Children move along only when the whole client area scrolls. Exposing nothing still counts
    // as success.
    return ScrollWindowEx(hwnd, dx, dy, rect, clip, nullptr, nullptr,
                          SW_INVALIDATE | SW_ERASE | (rect ? 0 : SW_SCROLLCHILDREN)) != RGN_ERROR;
}
