// Position, size, z-order, visibility and enabling; rectangles and mapping.
#include <xeport/lasterror.h>

#include "port/user/state.h"

namespace xeport::ui {

namespace {

// Meaningful for ordered rectangles only: a right edge left of the left edge gives a negative
// width.
int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

// Moves w within its parent's children, where index 0 is the top of the z-order. Topmost siblings
// form a band at the front, and the WS_EX_TOPMOST bit is updated first because every later
// position depends on it. The caller holds the state lock, since the list is edited in place.
void PlaceInZOrder(Window* w, HWND insertAfter) {
    Window* p = w->parent;
    if (!p) return;
    auto& kids = p->children;
    size_t at = 0;
    while (at < kids.size() && kids[at] != w) ++at;
    if (at == kids.size()) return;
    const bool topLevel = IsTopLevel(w);
    if (topLevel && insertAfter == HWND_TOPMOST)
        w->exStyle |= WS_EX_TOPMOST;
    else if (topLevel && insertAfter == HWND_NOTOPMOST)
        w->exStyle &= ~WS_EX_TOPMOST;
    // The first place of the window's band: below the topmost windows unless it is one.
    auto bandTop = [&] {
        size_t i = 0;
        if (!(w->exStyle & WS_EX_TOPMOST))
            while (i < kids.size() && kids[i] != w && (kids[i]->exStyle & WS_EX_TOPMOST)) ++i;
        return i;
    };
    // Measured before the erase, while w is still in the list. The scan in bandTop stops at w
    // itself, so with topmost T and ordinary A, B in the order T, A, B, the band top for A is 1
    // and A counts as already on top, whereas B does not.
    const bool wasTop = at == bandTop();
    kids.erase(kids.begin() + (std::ptrdiff_t)at);
    size_t pos = 0;
    if (insertAfter == HWND_BOTTOM) {
        pos = kids.size();
        if (w->exStyle & WS_EX_TOPMOST) { // a topmost window stays above the others
            pos = 0;
            while (pos < kids.size() && (kids[pos]->exStyle & WS_EX_TOPMOST)) ++pos;
        }
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST ||
               insertAfter == HWND_NOTOPMOST) {
        if (!(w->exStyle & WS_EX_TOPMOST))
            while (pos < kids.size() && (kids[pos]->exStyle & WS_EX_TOPMOST)) ++pos;
    } else {
        // Since w has just been erased, inserting at its old index puts it back between the same
        // neighbours. A matching sibling overrides this, and w lands directly below it.
        pos = at; // unknown or non-sibling: stay
        for (size_t i = 0; i < kids.size(); ++i) {
            if (kids[i]->handle == insertAfter) {
                pos = i + 1;
                break;
            }
        }
    }
    kids.insert(kids.begin() + (std::ptrdiff_t)pos, w);
    // The display raises a native window that came to the top of its band.
    if (topLevel && !wasTop && pos == bandTop()) ++w->raised;
}

// Invalidates, in the parent, the area a window no longer covers.
void ExposeInParent(Window* w, const RECT& oldRect, const RECT* newRect) {
    Window* p = w->parent;
    if (!p || !p->queue) return;
    // The parent's client coordinates are the parent-relative ones shifted by its
    // client origin within itself, which is 0 here: window rectangles of children
    // are already in their parent's client coordinates.
    Region uncovered;
    // What remains is the old rectangle minus the new one. Moving {0,0,100,100} to {50,0,150,100}
    // leaves {0,0,50,100} to repaint. A null newRect, used when hiding, leaves the whole old
    // rectangle.
    uncovered.Union(oldRect);
    if (newRect) uncovered.Subtract(*newRect);
    for (const RECT& r : uncovered.Rects())
        InvalidateLocked(p, &r, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Computes the placement for a maximized or minimized window, in the same coordinates as w->rect.
// It only reads state, so the caller stores the style bits and applies the result.
RECT MinMaxRect(Window* w, bool maximize) {
    State& s = S();
    const RECT edges =
        NonClientEdges(w->style & ~(WS_VSCROLL | WS_HSCROLL), w->exStyle, 0x7FFF, 0x7FFF, false);
    // The left edge thickness serves for all four sides of a maximized window.
    const LONG f = edges.left;
    if (IsTopLevel(w)) {
        // The first monitor's work area is the fallback when the window's centre lies on no
        // monitor.
        RECT area = s.monitors[0].work;
        const RECT on = WindowRectOnScreen(w);
        const POINT c{(on.left + on.right) / 2, (on.top + on.bottom) / 2};
        for (const DisplayMonitor& m : s.monitors)
            if (c.x >= m.monitor.left && c.x < m.monitor.right && c.y >= m.monitor.top &&
                c.y < m.monitor.bottom)
                area = m.work;
        // Growing by the frame thickness pushes the frame outside the work area. With f = 8 and a
        // work area of {0,0,1920,1040} the result is {-8,-8,1928,1048}.
        if (maximize) return RECT{area.left - f, area.top - f, area.right + f, area.bottom + f};
        // A minimized top-level window is parked far off screen at 160 by 24.
        return RECT{-32000, -32000, -32000 + 160, -32000 + 24};
    }
    const RECT pc{0, 0, Width(w->parent->client), Height(w->parent->client)};
    if (maximize) return RECT{pc.left - f, pc.top - f, pc.right + f, pc.bottom + f};
    // A minimized child sits in the parent's bottom left corner: a client height of 600 gives
    // {0,576,160,600}.
    return RECT{0, pc.bottom - 24, 160, pc.bottom};
}

// Carries the arguments through RunOnOwner's single void pointer and brings the result back. It
// lives on the caller's stack, so it must not be kept after the call.
struct PosArgs {
    HWND hwnd;
    HWND insertAfter;
    int x, y, cx, cy;
    UINT flags;
    BOOL result;
};

void PosOnOwner(void* a) {
    auto* p = (PosArgs*)a;
    p->result = SetWindowPosSameThread(p->hwnd, p->insertAfter, p->x, p->y, p->cx, p->cy, p->flags);
}

struct ShowArgs {
    HWND hwnd;
    int cmd;
    BOOL result;
};

// Declared ahead because ShowOnOwner calls it before its definition.
BOOL ShowSameThread(HWND hwnd, int cmd);

void ShowOnOwner(void* a) {
    auto* p = (ShowArgs*)a;
    p->result = ShowSameThread(p->hwnd, p->cmd);
}

// Turns a show command into a target state and SWP flags, then lets SetWindowPosSameThread apply
// them. The return value is the earlier visibility, not success, so FALSE also comes back when a
// hidden window is shown.
BOOL ShowSameThread(HWND hwnd, int cmd) {
    State& s = S();
    bool wasVisible, minimized, maximized;
    {
        // The state is copied under the lock, which is then released because the hook and message
        // calls below can run application code. The window is looked up again afterwards, as it
        // may be gone by then.
        Lock lock(s.mu);
        Window* w = WinOrError(hwnd);
        if (!w) return FALSE;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        minimized = (w->style & WS_MINIMIZE) != 0;
        maximized = (w->style & WS_MAXIMIZE) != 0;
    }
    // Size and position stay fixed by default; these bits are dropped only once a target rectangle
    // has been computed.
    UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
    enum { Keep, Minimize, Maximize, Restore } target = Keep;
    bool activate = true;
    switch (cmd) {
    case SW_HIDE:
        if (!wasVisible) return FALSE;
        flags |= SWP_HIDEWINDOW | SWP_NOACTIVATE;
        activate = false;
        break;
    case SW_SHOWMINIMIZED:
        target = Minimize;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        target = Minimize;
        activate = false;
        break;
    case SW_SHOWMAXIMIZED:
        target = Maximize;
        break;
    case SW_SHOWNOACTIVATE:
        activate = false;
        target = (minimized || maximized) ? Restore : Keep;
        break;
    case SW_SHOWNA:
        activate = false;
        break;
    case SW_SHOW:
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        target = (minimized || maximized) ? Restore : Keep;
        break;
    default:
        SetLastError(ERROR_INVALID_SHOWWIN_COMMAND);
        return FALSE;
    }
    // A window already in the requested state keeps its rectangle, so its saved normal placement
    // is not touched either.
    if ((target == Minimize && minimized) || (target == Maximize && maximized)) target = Keep;
    // A nonzero answer from the hook cancels the command. It is asked before any style or
    // rectangle changes, so there is nothing to undo.
    if (target != Keep && CallCbt(HCBT_MINMAX, (WPARAM)hwnd, cmd)) return wasVisible;
    if (cmd != SW_HIDE) {
        flags |= SWP_SHOWWINDOW;
        if (!activate) flags |= SWP_NOACTIVATE;
    }
    RECT r{};
    if (target != Keep) {
        Lock lock(s.mu);
        Window* w = Win(hwnd);
        if (!w) return FALSE;
        // The normal rectangle is saved only from the normal state. Going from normal to maximized
        // to minimized therefore keeps the original one, and neither the parked nor the maximized
        // rectangle replaces it.
        if (!minimized && !maximized) {
            w->normal = w->rect;
            w->hasNormal = true;
        }
        // A window minimised from maximised is maximised again when restored.
        if (target == Restore && minimized && w->restoreMax) target = Maximize;
        // Must follow the restore test above, which reads the old value. Minimizing a maximized
        // window sets it; the next restore maximizes and clears it, and a second restore then
        // returns to the normal rectangle.
        w->restoreMax = target == Minimize && maximized;
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        if (target == Minimize) {
            w->style |= WS_MINIMIZE;
            r = MinMaxRect(w, false);
        } else if (target == Maximize) {
            w->style |= WS_MAXIMIZE;
            r = MinMaxRect(w, true);
        } else {
            r = w->hasNormal ? w->normal : w->rect;
        }
        // Now r holds a real rectangle, so moving and sizing are allowed. SWP_FRAMECHANGED forces
        // WM_NCCALCSIZE even if the size happens to be equal, because the style bits have changed.
        flags &= ~(SWP_NOSIZE | SWP_NOMOVE);
        flags |= SWP_FRAMECHANGED;
    }
    const bool show = cmd != SW_HIDE;
    // Sent before the visible bit changes, and only when the visibility is really going to differ.
    if (show != wasVisible) SendMessageW(hwnd, WM_SHOWWINDOW, show, 0);
    // When no target was chosen r is all zeros, which is harmless because SWP_NOSIZE and
    // SWP_NOMOVE are still set.
    SetWindowPosSameThread(hwnd, nullptr, r.left, r.top, Width(r), Height(r), flags);
    return wasVisible;
}

struct EnableArgs {
    HWND hwnd;
    BOOL enable;
    BOOL result;
};

// Reports whether the window was disabled before the call. If it already has the requested state,
// no message is sent. Enabling clears the bit before WM_ENABLE; disabling sends WM_CANCELMODE
// first, while the window still counts as enabled.
void EnableOnOwner(void* a) {
    auto* p = (EnableArgs*)a;
    State& s = S();
    bool wasDisabled;
    {
        Lock lock(s.mu);
        Window* w = WinOrError(p->hwnd);
        if (!w) {
            p->result = FALSE;
            return;
        }
        wasDisabled = (w->style & WS_DISABLED) != 0;
        if (p->enable && wasDisabled) w->style &= ~WS_DISABLED;
    }
    p->result = wasDisabled;
    if (p->enable && wasDisabled) {
        SendMessageW(p->hwnd, WM_ENABLE, TRUE, 0);
    } else if (!p->enable && !wasDisabled) {
        SendMessageW(p->hwnd, WM_CANCELMODE, 0, 0);
        bool focusInside = false;
        {
            // WM_CANCELMODE may have destroyed the window, so it is looked up again before the bit
            // is set. The focus test needs the lock, but SetFocusImpl is called after its release.
            Lock lock(s.mu);
            Window* w = Win(p->hwnd);
            if (!w) return;
            w->style |= WS_DISABLED;
            Window* f = w->queue ? Win(w->queue->focus) : nullptr;
            focusInside = f && (f == w || IsDescendant(w, f));
        }
        // Keyboard focus is taken away from the window or its descendant before the window hears
        // that it is disabled.
        if (focusInside) SetFocusImpl(nullptr);
        SendMessageW(p->hwnd, WM_ENABLE, FALSE, 0);
    }
}

} // namespace

// Works in stages: normalise the request under the lock, let the window edit it, compute the
// window and client rectangles, commit them under the lock, then activate, erase and notify. The
// lock is released around each SendMessageW, so the window is looked up again before the commit.
// It must run on the window's owner thread, which SetWindowPos arranges through RunOnOwner.
BOOL SetWindowPosSameThread(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    State& s = S();
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    bool topLevel;
    RECT oldRect, oldClient;
    {
        Lock lock(s.mu);
        Window* w = WinOrError(hwnd);
        if (!w) return FALSE;
        oldRect = w->rect;
        oldClient = w->client;
        // Another program's window moves only when that program moves it.
        if (w->foreign) {
            // The permission is used up by one call: the first may move the window, and later ones
            // get SWP_NOMOVE until the flag is set again.
            if (w->foreignPlacing)
                w->foreignPlacing = false;
            else
                wp.flags |= SWP_NOMOVE;
        }
        // Fields that the flags tell us to ignore are filled with the current values, so message
        // handlers see true coordinates. Conversely, a move to the same place becomes SWP_NOMOVE
        // and avoids needless repainting.
        if (wp.flags & SWP_NOMOVE) {
            wp.x = oldRect.left;
            wp.y = oldRect.top;
        } else if (wp.x == oldRect.left && wp.y == oldRect.top) {
            wp.flags |= SWP_NOMOVE;
        }
        if (wp.cx < 0) wp.cx = 0;
        if (wp.cy < 0) wp.cy = 0;
        if (wp.flags & SWP_NOSIZE) {
            wp.cx = Width(oldRect);
            wp.cy = Height(oldRect);
        } else if (wp.cx == Width(oldRect) && wp.cy == Height(oldRect)) {
            wp.flags |= SWP_NOSIZE;
        }
        // Drops a show or hide request that would change nothing, so a surviving flag marks a real
        // change in the visible bit.
        const bool visible = (w->style & WS_VISIBLE) != 0;
        if (visible)
            wp.flags &= ~SWP_SHOWWINDOW;
        else
            wp.flags &= ~SWP_HIDEWINDOW;
        topLevel = IsTopLevel(w) && !(w->style & WS_CHILD);
        if (!topLevel) wp.flags |= SWP_NOACTIVATE;
    }
    // The handler may rewrite wp through the pointer, so the code below reads wp and not the
    // original parameters.
    if (!(wp.flags & SWP_NOSENDCHANGING)) SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
    // Each axis pair comes from wp or from the old rectangle, as its flag says. An old
    // {10,10,110,60} moved to 20,30 with SWP_NOSIZE becomes {20,30,120,80}.
    const RECT newRect = (wp.flags & (SWP_NOMOVE | SWP_NOSIZE)) == (SWP_NOMOVE | SWP_NOSIZE)
                             ? oldRect
                             : RECT{(wp.flags & SWP_NOMOVE) ? oldRect.left : wp.x,
                                    (wp.flags & SWP_NOMOVE) ? oldRect.top : wp.y,
                                    ((wp.flags & SWP_NOMOVE) ? oldRect.left : wp.x) +
                                        ((wp.flags & SWP_NOSIZE) ? Width(oldRect) : wp.cx),
                                    ((wp.flags & SWP_NOMOVE) ? oldRect.top : wp.y) +
                                        ((wp.flags & SWP_NOSIZE) ? Height(oldRect) : wp.cy)};
    // For a pure move the client area shifts by the same distance as the window, so WM_NCCALCSIZE
    // can be skipped.
    RECT newClient = RectOffset(oldClient, newRect.left - oldRect.left, newRect.top - oldRect.top);
    if (!(wp.flags & SWP_NOSIZE) || (wp.flags & SWP_FRAMECHANGED)) {
        // On entry the three rectangles are the new window, the old window and the old client
        // area. The handler replaces the first with the new client area.
        NCCALCSIZE_PARAMS p{{newRect, oldRect, oldClient}, &wp};
        SendMessageW(hwnd, WM_NCCALCSIZE, TRUE, (LPARAM)&p);
        newClient = p.rgrc[0];
    }
    bool visibleNow;
    {
        Lock lock(s.mu);
        Window* w = Win(hwnd);
        if (!w) return FALSE;
        // Visibility is read before and after the style bits change; comparing the two readings
        // picks the repaint case below.
        const bool wasVisible = VisibleChain(w);
        w->rect = newRect;
        w->client = newClient;
        if (!(wp.flags & SWP_NOZORDER)) PlaceInZOrder(w, wp.hwndInsertAfter);
        if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
        if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
        visibleNow = VisibleChain(w);
        NoteTopLocked(w);
        // A hidden window keeps nothing to paint: showing it invalidates it all.
        if (wasVisible && !visibleNow)
            ValidateLocked(w, nullptr,
                           RDW_VALIDATE | RDW_NOERASE | RDW_NOFRAME | RDW_NOINTERNALPAINT |
                               RDW_ALLCHILDREN);
        if (!(wp.flags & SWP_NOREDRAW)) {
            const UINT all = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN;
            if (visibleNow && !wasVisible) {
                InvalidateLocked(w, nullptr, all);
            } else if (wasVisible && !visibleNow) {
                ExposeInParent(w, oldRect, nullptr);
            } else if (visibleNow) {
                // The window stays visible, so the parent repaints only the part of the old
                // rectangle that the new one leaves bare.
                if (!(wp.flags & (SWP_NOMOVE)) || !(wp.flags & SWP_NOSIZE))
                    ExposeInParent(w, oldRect, &newRect);
                const int ow = Width(oldClient), oh = Height(oldClient);
                const int nw = Width(newClient), nh = Height(newClient);
                const UINT cs = w->cls ? w->cls->style : 0;
                // These classes redraw entirely when the matching dimension changes, because their
                // content depends on the client size. SWP_NOCOPYBITS demands the same for any
                // class.
                if (((cs & CS_HREDRAW) && nw != ow) || ((cs & CS_VREDRAW) && nh != oh) ||
                    (wp.flags & SWP_NOCOPYBITS)) {
                    InvalidateLocked(w, nullptr, all);
                } else {
                    Region exposed;
                    // Both rectangles start at the client origin, so only growth is invalidated:
                    // going from 100 by 50 to 120 by 50 leaves {100,0,120,50}, and shrinking
                    // leaves nothing.
                    exposed.Union(RECT{0, 0, nw, nh});
                    exposed.Subtract(RECT{0, 0, ow, oh});
                    for (const RECT& r : exposed.Rects())
                        InvalidateLocked(w, &r, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
                    if (!(wp.flags & SWP_NOSIZE) || (wp.flags & SWP_FRAMECHANGED)) {
                        w->ncPaint = true;
                        UpdatePaintCount(w);
                    }
                }
            }
        }
    }
    // Activation and erasing wait until the lock is released and the new state is stored.
    if (topLevel && visibleNow && !(wp.flags & SWP_NOACTIVATE)) ActivateImpl(hwnd, false);
    if (visibleNow && !(wp.flags & (SWP_NOREDRAW | SWP_DEFERERASE))) EraseNow(hwnd, true);
    // Sent after the commit, so a handler that asks for the window's rectangles gets the new ones.
    SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
    if (wp.flags & SWP_HIDEWINDOW) MoveFocusAndActivationOff(hwnd);
    return TRUE;
}

} // namespace xeport::ui

using namespace xeport::ui;

// Runs the change on the window's owner thread and reads the result from the shared argument
// block. If RunOnOwner fails, the call reports an invalid handle.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    PosArgs a{hwnd, insertAfter, x, y, cx, cy, flags, FALSE};
    if (!RunOnOwner(hwnd, PosOnOwner, &a)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return a.result;
}

// SWP_NOZORDER matters here: a null insertAfter equals HWND_TOP and would otherwise raise the
// window.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// SWP_NOACTIVATE is not passed, so a visible top-level window is activated as well as raised.
BOOL BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Returns the earlier visibility; FALSE can therefore mean either previously hidden or failed.
BOOL ShowWindow(HWND hwnd, int cmd) {
    ShowArgs a{hwnd, cmd, FALSE};
    if (!RunOnOwner(hwnd, ShowOnOwner, &a)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return a.result;
}

// Returns TRUE if the window was disabled before the call, whichever state was requested.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    EnableArgs a{hwnd, enable, FALSE};
    if (!RunOnOwner(hwnd, EnableOnOwner, &a)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return a.result;
}

// A null rect is reported with the same invalid handle error as an unknown window.
BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = WindowRectOnScreen(w);
    return TRUE;
}

// The result always starts at 0,0, so right and bottom are the client width and height.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = RECT{0, 0, Width(w->client), Height(w->client)};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    if (!w || !pt) return FALSE;
    const POINT o = ClientOriginOnScreen(w);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

// The exact inverse of ClientToScreen: it subtracts the same client origin.
BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    if (!w || !pt) return FALSE;
    const POINT o = ClientOriginOnScreen(w);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

// Shifts points by the difference between two client origins; a null handle stands for the
// desktop. From origin (100,50) to origin (30,80) the shift is (70,-30), so (5,5) becomes
// (75,-25).
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    Lock lock(S().mu);
    Window* f = from ? Win(from) : S().desktop;
    Window* t = to ? Win(to) : S().desktop;
    if (!f || !t) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const POINT a = ClientOriginOnScreen(f);
    const POINT b = ClientOriginOnScreen(t);
    const int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // A zero return is also valid when the origins coincide, so the error is cleared to let
    // callers tell that from failure.
    SetLastError(ERROR_SUCCESS);
    // The horizontal shift goes in the low word and the vertical one in the high word, each cut to
    // 16 bits.
    return MAKELONG((WORD)(SHORT)dx, (WORD)(SHORT)dy);
}

// Grows a wanted client rectangle into the window rectangle around it. Scroll bar styles are
// masked out, so their space is not included and callers must add it themselves.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    const RECT e =
        NonClientEdges(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, 0x7FFF, 0x7FFF, menu != FALSE);
    rect->left -= e.left;
    rect->top -= e.top;
    rect->right += e.right;
    rect->bottom += e.bottom;
    return TRUE;
}

HWND WindowFromPoint(POINT pt) {
    Lock lock(S().mu);
    bool disabledTop = false;
    Window* w = WindowFromPointLocked(pt, &disabledTop);
    // A hit flagged as disabled yields null instead of a handle.
    return w && !disabledTop ? w->handle : nullptr;
}

// The point is in the parent's client coordinates, as are the children's rectangles. Outside the
// client area the result is null; inside it, with no matching child, it is the parent itself.
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
    Lock lock(S().mu);
    Window* p = Win(parent);
    if (!p) return nullptr;
    if (pt.x < 0 || pt.y < 0 || pt.x >= Width(p->client) || pt.y >= Height(p->client))
        return nullptr;
    // The list runs from top to bottom of the z-order, so the first hit is the uppermost child.
    // Skipped children let the search reach those beneath.
    for (Window* c : p->children) {
        if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
        if (pt.x >= c->rect.left && pt.x < c->rect.right && pt.y >= c->rect.top &&
            pt.y < c->rect.bottom)
            return c->handle;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
    // CWP_ALL sets no skip bits, so hidden, disabled and transparent children can be returned too.
    return ChildWindowFromPointEx(parent, pt, CWP_ALL);
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) {
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT dst, const RECT* src) {
    if (!dst || !src) return FALSE;
    *dst = *src;
    return TRUE;
}

// A null pointer counts as empty.
BOOL IsRectEmpty(const RECT* rect) {
    return !rect || RectEmpty(*rect);
}

// Compares coordinates only, so two empty rectangles with different edges are unequal, and a null
// argument gives FALSE.
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

// The right and bottom edges are outside: {0,0,10,10} contains (9,9) but not (10,9).
BOOL PtInRect(const RECT* rect, POINT pt) {
    return rect && pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top &&
           pt.y < rect->bottom;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    *dst = RectIntersection(*a, *b);
    return !RectEmpty(*dst);
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    // An empty rectangle is ignored, or its coordinates would stretch the union. Joining {5,5,5,5}
    // with {10,10,20,20} gives just the second.
    if (RectEmpty(*a)) {
        *dst = RectEmpty(*b) ? RECT{0, 0, 0, 0} : *b;
    } else if (RectEmpty(*b)) {
        *dst = *a;
    } else {
        *dst = RECT{a->left < b->left ? a->left : b->left, a->top < b->top ? a->top : b->top,
                    a->right > b->right ? a->right : b->right,
                    a->bottom > b->bottom ? a->bottom : b->bottom};
    }
    return !RectEmpty(*dst);
}

// Windows subtracts only when b takes a whole side off a.
BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    RECT r = *a;
    if (!RectEmpty(*b) && RectsIntersect(*a, *b)) {
        // Here b spans the full height of a, so it can trim the left or right side. Taking
        // {60,-5,120,60} from {0,0,100,50} leaves {0,0,60,50}. If b lies strictly between the
        // sides, a is unchanged; if it covers a completely, the result collapses and is stored as
        // zeros.
        if (b->top <= a->top && b->bottom >= a->bottom) {
            if (b->left <= a->left)
                r.left = b->right < a->right ? b->right : a->right;
            else if (b->right >= a->right)
                r.right = b->left > a->left ? b->left : a->left;
        } else if (b->left <= a->left && b->right >= a->right) {
            if (b->top <= a->top)
                r.top = b->bottom < a->bottom ? b->bottom : a->bottom;
            else if (b->bottom >= a->bottom)
                r.bottom = b->top > a->top ? b->top : a->top;
        }
    }
    *dst = RectEmpty(r) ? RECT{0, 0, 0, 0} : r;
    return !RectEmpty(*dst);
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    *rect = RectOffset(*rect, dx, dy);
    return TRUE;
}

// Each side moves by the full amount, so the width changes by twice dx. Negative values shrink,
// and too large a shrink inverts the edges: {0,0,10,10} by -6 gives {6,6,4,4}.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}
