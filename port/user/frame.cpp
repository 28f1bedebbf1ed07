// Frames as the user works them (xeport/userframe.h): the caption's parts and
// their buttons, the system menu, the modal move and size loops, placements, the
// title bar's description, the update lock and the input attachment of threads.
#include <algorithm>

#include <xeport/lasterror.h>
#include <xeport/menu.h>
#include <xeport/userframe.h>
#include <xeport/userinput.h>
#include <xeport/vkeys.h>

#include <xeportui/surface.h>

#include "port/user/state.h"

namespace xeport::wm {

// The parts are relative to the window's top left corner. With an inset of 4 and a width of 200,
// an ordinary window has its bar at (4,4)-(196,22), close at (178,6)-(194,20), maximise at
// (160,6)-(176,20), minimise at (144,6)-(160,20) and the icon cell at (4,4)-(22,22).
void LayoutCaption(DWORD style, DWORD exStyle, int width, int height, bool iconShown,
                   CaptionParts* out) {
    *out = CaptionParts{};
    // WS_CAPTION is two bits, one of them WS_BORDER, so both must be set.
    if ((style & WS_CAPTION) != WS_CAPTION) return;
    // The frame's inset alone: the caption, the client edge and the bars left out.
    const RECT e = ui::NonClientEdges(style & ~(WS_VSCROLL | WS_HSCROLL),
                                      exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), width,
                                      height, false);
    const LONG f = e.left;
    const bool tool = (exStyle & WS_EX_TOOLWINDOW) != 0;
    const int h = tool ? 15 : 19;
    out->caption = true;
    out->bar = RECT{f, f, width - f, f + h - 1};
    // Without WS_SYSMENU there is a bar but neither buttons nor an icon.
    if (!(style & WS_SYSMENU)) return;
    const RECT& bar = out->bar;
    // A tool window's buttons come out 12 by 10, the others 16 by 14.
    const int bh = h - 5, bw = bh + 2;
    const LONG top = bar.top + 2, bottom = top + bh;
    LONG right = bar.right - 2;
    out->close = true;
    out->closeRect = RECT{right - bw, top, right, bottom};
    // Either style shows both buttons; ButtonLocked reports the one without its style as disabled.
    if (!tool && (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX))) {
        out->minMax = true;
        right = out->closeRect.left - 2;
        out->maxRect = RECT{right - bw, top, right, bottom};
        out->minRect = RECT{right - 2 * bw, top, right - bw, bottom};
    }
    // A dialog frame gets an icon cell only when the window has an icon of its own.
    if (!tool && (iconShown || !(exStyle & WS_EX_DLGMODALFRAME))) {
        out->icon = true;
        out->iconCell = RECT{bar.left, bar.top, bar.left + (h - 1), bar.bottom};
    }
}

} // namespace xeport::wm

namespace xeport::ui {

namespace {

// Right and bottom lie outside, so touching rectangles share no point.
bool In(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

RECT Offset(RECT r, LONG dx, LONG dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Worked out afresh from the current styles and size, so nothing has to be kept in step. The
// caller holds the lock.
wm::CaptionParts PartsLocked(const Window* w) {
    const RECT wr = WindowRectOnScreen(w);
    wm::CaptionParts parts;
    wm::LayoutCaption(w->style, w->exStyle, wr.right - wr.left, wr.bottom - wr.top,
                      w->iconSmall || w->iconBig, &parts);
    return parts;
}

// Whether the system menu lets the window be closed: its Close item is there and
// enabled (no copy made yet counts as enabled).
bool CloseAllowedLocked(const Window* w) {
    if (w->cls && (w->cls->style & CS_NOCLOSE)) return false;
    if (!w->sysMenu) return true;
    const UINT state = GetMenuState(w->sysMenu, SC_CLOSE, MF_BYCOMMAND);
    // -1 means the item was not found, so a program that removes Close from the menu also disables
    // the button.
    return state != (UINT)-1 && !(state & (MF_GRAYED | MF_DISABLED));
}

// The screen rectangle of a caption button and whether it takes a press.
bool ButtonLocked(const Window* w, LRESULT hit, RECT* screen, bool* enabled) {
    // False means the window has no such button. A button that is there but takes no press gives
    // true with enabled false.
    const wm::CaptionParts parts = PartsLocked(w);
    const RECT wr = WindowRectOnScreen(w);
    RECT r{};
    switch (hit) {
    case HTCLOSE:
        if (!parts.close) return false;
        r = parts.closeRect;
        *enabled = CloseAllowedLocked(w);
        break;
    case HTMAXBUTTON:
        if (!parts.minMax) return false;
        r = parts.maxRect;
        *enabled = (w->style & WS_MAXIMIZEBOX) != 0;
        break;
    case HTMINBUTTON:
        if (!parts.minMax) return false;
        r = parts.minRect;
        *enabled = (w->style & WS_MINIMIZEBOX) != 0;
        break;
    default:
        return false;
    }
    *screen = Offset(r, wr.left, wr.top);
    return true;
}

// The lock covers only the style check and is released before painting.
void PaintFrame(HWND h) {
    bool caption;
    {
        Lock lock(S().mu);
        Window* w = Win(h);
        if (!w) return;
        caption = (w->style & WS_CAPTION) == WS_CAPTION;
    }
    if (caption) gdi::PaintNonClient(h);
}

void ShowPressed(HWND h, LRESULT hit) {
    {
        Lock lock(S().mu);
        Window* w = Win(h);
        // ncPressed holds the hit code of the button drawn as pressed, 0 for none. Returning when
        // it is unchanged saves a repaint on each mouse move.
        if (!w || w->ncPressed == hit) return;
        w->ncPressed = hit;
    }
    PaintFrame(h);
}

bool IsMouseMessage(UINT m) {
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}
bool IsMove(UINT m) {
    return m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE;
}
bool IsLeftUp(UINT m) {
    return m == WM_LBUTTONUP || m == WM_NCLBUTTONUP;
}

// Takes the next message of a modal loop of the frame; false when the loop must
// end (WM_QUIT, which is posted again for the loop outside).
bool NextMessage(MSG* m) {
    const BOOL got = GetMessageW(m, nullptr, 0, 0);
    // GetMessageW gives 0 for WM_QUIT and -1 for an error. Both end the loop, but only the quit is
    // posted again.
    if (got > 0) return true;
    if (got == 0) PostQuitMessage((int)m->wParam);
    return false;
}

// Follows a pressed caption button until the left button is released; the
// command when it was released over the button.
void TrackButton(HWND h, LRESULT hit) {
    // The button's rectangle and the maximised state are taken once, at the press, and hold for
    // the whole loop. A disabled button is not tracked.
    RECT button;
    bool enabled = false;
    bool maximized;
    {
        Lock lock(S().mu);
        Window* w = Win(h);
        if (!w || !ButtonLocked(w, hit, &button, &enabled) || !enabled) return;
        maximized = (w->style & WS_MAXIMIZE) != 0;
    }
    // With the capture, moves and the release arrive here even when the pointer has left the
    // window.
    SetCapture(h);
    ShowPressed(h, hit);
    bool chosen = false;
    POINT at{};
    MSG m;
    while (NextMessage(&m)) {
        // A window that is gone or has lost the capture ends the loop with no command chosen.
        if (!IsWindow(h) || GetCapture() != h) break;
        if (IsMouseMessage(m.message)) {
            // Input waiting from before the capture names other windows: where the
            // pointer was is what counts.
            const bool over = In(button, m.pt);
            // The button springs up when the pointer leaves it and goes down again when it
            // returns.
            if (IsMove(m.message)) ShowPressed(h, over ? hit : 0);
            if (IsLeftUp(m.message)) {
                chosen = over;
                at = m.pt;
                break;
            }
            continue;
        }
        // Keys are swallowed while the button is held.
        if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    if (GetCapture() == h) ReleaseCapture();
    ShowPressed(h, 0);
    // Releasing the capture and painting can run the window's code, so the handle is checked
    // again.
    if (!chosen || !IsWindow(h)) return;
    const WPARAM cmd = hit == HTCLOSE     ? SC_CLOSE
                       : hit == HTMINBUTTON ? SC_MINIMIZE
                       : maximized          ? SC_RESTORE
                                            : SC_MAXIMIZE;
    // Going through SHORT and WORD keeps negative positions: -5 becomes 0xFFFB, which GET_X_LPARAM
    // reads as -5 again.
    SendMessageW(h, WM_SYSCOMMAND, cmd, MAKELPARAM((WORD)(SHORT)at.x, (WORD)(SHORT)at.y));
}

// The system menu's items as they apply to the window's state.
void UpdateSystemMenu(HWND h, HMENU menu) {
    // Run before each opening of the menu, so the items follow the current style. The lock is
    // released before the items are changed.
    DWORD style;
    bool noClose;
    {
        Lock lock(S().mu);
        Window* w = Win(h);
        if (!w) return;
        style = w->style;
        noClose = w->cls && (w->cls->style & CS_NOCLOSE);
    }
    const bool min = style & WS_MINIMIZE, max = style & WS_MAXIMIZE;
    auto set = [&](UINT id, bool on) { EnableMenuItem(menu, id, on ? MF_ENABLED : MF_GRAYED); };
    set(SC_RESTORE, min || max);
    set(SC_MOVE, !max);
    set(SC_SIZE, (style & WS_THICKFRAME) && !min && !max);
    set(SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !min);
    set(SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !max);
    // Close is only ever greyed here. Enabling it would undo a program that greyed it itself.
    if (noClose) set(SC_CLOSE, false);
}

// Where the system menu opens from the keyboard or the icon: below the icon.
POINT SystemMenuPoint(HWND h) {
    Lock lock(S().mu);
    Window* w = Win(h);
    if (!w) return POINT{};
    const RECT wr = WindowRectOnScreen(w);
    const wm::CaptionParts parts = PartsLocked(w);
    if (!parts.caption) return POINT{wr.left, wr.top};
    // Without an icon the menu opens at the bar's left end, and without a caption at the window's
    // corner.
    const RECT& cell = parts.icon ? parts.iconCell : parts.bar;
    return POINT{wr.left + cell.left, wr.top + parts.bar.bottom};
}

void TrackSystemMenu(HWND h, POINT at) {
    HMENU menu = GetSystemMenu(h, FALSE);
    if (!menu) return;
    UpdateSystemMenu(h, menu);
    // TPM_RETURNCMD hands back the chosen item, 0 when the menu was dismissed. It is then sent as
    // WM_SYSCOMMAND, so the window sees it like any other system command.
    const UINT id = (UINT)TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN,
                                           at.x, at.y, h, nullptr);
    // The window may have been destroyed while its menu was open.
    if (id && IsWindow(h)) SendMessageW(h, WM_SYSCOMMAND, id, 0);
}

// ---- the move and size loops

enum Axis { kNone = 0, kLow = 1, kHigh = 2 };

// The WMSZ_ edge of a horizontal and a vertical side (kLow: left or top).
UINT EdgeOf(int horizontal, int vertical) {
    // Indexed by Axis values: kLow across and kHigh down give WMSZ_BOTTOMLEFT. HorizontalOf and
    // VerticalOf take an edge apart again.
    static const UINT kEdges[3][3] = {{0, WMSZ_TOP, WMSZ_BOTTOM},
                                      {WMSZ_LEFT, WMSZ_TOPLEFT, WMSZ_BOTTOMLEFT},
                                      {WMSZ_RIGHT, WMSZ_TOPRIGHT, WMSZ_BOTTOMRIGHT}};
    return kEdges[horizontal][vertical];
}

int HorizontalOf(UINT edge) {
    switch (edge) {
    case WMSZ_LEFT:
    case WMSZ_TOPLEFT:
    case WMSZ_BOTTOMLEFT:
        return kLow;
    case WMSZ_RIGHT:
    case WMSZ_TOPRIGHT:
    case WMSZ_BOTTOMRIGHT:
        return kHigh;
    default:
        // A plain top or bottom edge has no horizontal side, so MoveSide leaves the width alone.
        return kNone;
    }
}

int VerticalOf(UINT edge) {
    switch (edge) {
    case WMSZ_TOP:
    case WMSZ_TOPLEFT:
    case WMSZ_TOPRIGHT:
        return kLow;
    case WMSZ_BOTTOM:
    case WMSZ_BOTTOMLEFT:
    case WMSZ_BOTTOMRIGHT:
        return kHigh;
    default:
        return kNone;
    }
}

// One side of a rectangle moved by d, its length kept within [least, most].
void MoveSide(LONG* low, LONG* high, int side, LONG d, LONG least, LONG most) {
    // The opposite side stays put. With low 100, high 300, d 150 and least 112, moving the low
    // side would leave 50, so the length becomes 112 and low 188. least must not exceed most, as
    // std::clamp requires.
    if (side == kLow) {
        const LONG len = std::clamp<LONG>(*high - (*low + d), least, most);
        *low = *high - len;
    } else if (side == kHigh) {
        const LONG len = std::clamp<LONG>(*high + d - *low, least, most);
        *high = *low + len;
    }
}

// What one move or size loop knows. Step works from start and anchor, not from the last rectangle,
// so limits and clipping leave no drift when the pointer comes back.
struct Loop {
    HWND hwnd = nullptr;
    HWND parent = nullptr; // of a child window, whose client area holds it
    bool moving = true;
    bool mouse = true;
    // Whether the window follows during the loop; otherwise it is placed once, at the end.
    bool full = true;
    // A WMSZ_ value, or 0 while keyboard sizing has not picked a side.
    UINT edge = 0;
    RECT start{};  // screen
    RECT now{};    // screen, as last accepted by the window
    POINT anchor{}; // where the pointer was when the loop began
    // The last position, from the mouse or built up by the arrow keys.
    POINT pointer{};
    RECT clip{};    // where the pointer may go (screen)
    bool clipped = false;
    POINT minTrack{}, maxTrack{};
    bool placed = false; // the window was moved during the loop
};

// Takes screen coordinates. SetWindowPos wants a child's place in its parent's client area, so
// both corners are mapped first.
void Place(Loop& l, const RECT& r) {
    RECT p = r;
    if (l.parent) MapWindowPoints(nullptr, l.parent, (LPPOINT)&p, 2);
    SetWindowPos(l.hwnd, nullptr, p.left, p.top, p.right - p.left, p.bottom - p.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (l.moving ? SWP_NOSIZE : 0));
    // Tells a cancelled loop that there is something to put back.
    l.placed = true;
}

void Step(Loop& l) {
    POINT p = l.pointer;
    if (l.clipped) {
        // The clip's right and bottom lie outside it, hence the - 1. Only this copy is clamped;
        // l.pointer keeps its value.
        p.x = std::clamp<LONG>(p.x, l.clip.left, l.clip.right - 1);
        p.y = std::clamp<LONG>(p.y, l.clip.top, l.clip.bottom - 1);
    }
    // Only the distance from the anchor counts, not where in the window the pointer took hold.
    const LONG dx = p.x - l.anchor.x, dy = p.y - l.anchor.y;
    RECT r = l.start;
    if (l.moving) {
        r = Offset(r, dx, dy);
    } else {
        MoveSide(&r.left, &r.right, HorizontalOf(l.edge), dx, l.minTrack.x, l.maxTrack.x);
        MoveSide(&r.top, &r.bottom, VerticalOf(l.edge), dy, l.minTrack.y, l.maxTrack.y);
    }
    // The window may change r in place, to snap or to keep a ratio. Its answer is used as it
    // stands, without applying the size limits again.
    SendMessageW(l.hwnd, l.moving ? WM_MOVING : WM_SIZING, l.moving ? 0 : l.edge, (LPARAM)&r);
    if (r.left == l.now.left && r.top == l.now.top && r.right == l.now.right &&
        r.bottom == l.now.bottom)
        return;
    // Kept even when the window is not moved yet; the end of the loop places it from here.
    l.now = r;
    if (l.full) Place(l, r);
}

// An arrow key of a loop without the mouse: 8 pixels, or for sizing, first the
// side that the key's axis moves.
void ArrowKey(Loop& l, WPARAM vk) {
    // Starting with no edge, a first Right only picks WMSZ_RIGHT and a second widens the window by
    // 8. Left then narrows it by 8, and Down adds the bottom side, giving WMSZ_BOTTOMRIGHT without
    // a change of size.
    const bool horizontal = vk == VK_LEFT || vk == VK_RIGHT;
    const int toward = (vk == VK_LEFT || vk == VK_UP) ? kLow : kHigh;
    if (!l.moving) {
        int h = HorizontalOf(l.edge), v = VerticalOf(l.edge);
        // A reference, so that EdgeOf below gets the new side together with the one already
        // chosen.
        int& side = horizontal ? h : v;
        if (side == kNone) {
            side = toward;
            l.edge = EdgeOf(h, v);
            return;
        }
    }
    (horizontal ? l.pointer.x : l.pointer.y) += toward == kLow ? -8 : 8;
    Step(l);
}

// Runs until the button is released, a key ends it or the capture is lost. cmd is the command with
// its low four bits: the hit code for a move, the edge for a size, 0 when begun from the menu.
void MoveSizeLoop(HWND h, WPARAM cmd) {
    Loop l;
    l.hwnd = h;
    l.moving = (cmd & 0xFFF0) == SC_MOVE;
    const UINT low = (UINT)(cmd & 0x000F);
    {
        State& s = S();
        Lock lock(s.mu);
        Window* w = Win(h);
        // A minimised or maximised window is neither moved nor sized here.
        if (!w || (w->style & (WS_MINIMIZE | WS_MAXIMIZE))) return;
        if (!l.moving && !(w->style & WS_THICKFRAME)) return;
        l.start = l.now = WindowRectOnScreen(w);
        l.full = s.dragFullWindows;
        if ((w->style & WS_CHILD) && w->parent && w->parent->queue) {
            l.parent = w->parent->handle;
            // A child's pointer is held within the parent's client area.
            l.clip = ClientRectOnScreen(w->parent);
            l.clipped = true;
        }
    }
    // SC_MOVE + HTCAPTION is 0xF012, whose low 2 means a mouse move. A plain SC_MOVE has 0 there
    // and is driven by the keys.
    l.mouse = l.moving ? low == HTCAPTION : (low >= WMSZ_LEFT && low <= WMSZ_BOTTOMRIGHT);
    if (!l.moving && l.mouse) l.edge = low;
    if (l.mouse) {
        // The press that began the loop, not where the pointer is by now.
        const DWORD pos = GetMessagePos();
        l.anchor = POINT{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
    } else {
        // An imaginary pointer in the middle of the caption, which the arrow keys then move.
        l.anchor = POINT{(l.start.left + l.start.right) / 2, l.start.top + 10};
    }
    if (l.clipped) {
        // Clamped just as Step clamps the pointer, so that the loop begins with a distance of
        // zero.
        l.anchor.x = std::clamp<LONG>(l.anchor.x, l.clip.left, l.clip.right - 1);
        l.anchor.y = std::clamp<LONG>(l.anchor.y, l.clip.top, l.clip.bottom - 1);
    }
    l.pointer = l.anchor;
    MINMAXINFO mmi{};
    // The system's limits are the starting values, which the window may change while handling
    // WM_GETMINMAXINFO.
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    mmi.ptMaxSize = POINT{GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
    SendMessageW(h, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    l.minTrack = mmi.ptMinTrackSize;
    // A window may answer a maximum below its minimum; the minimum then wins, which keeps the
    // bounds given to std::clamp in order.
    l.maxTrack = POINT{std::max(mmi.ptMaxTrackSize.x, mmi.ptMinTrackSize.x),
                       std::max(mmi.ptMaxTrackSize.y, mmi.ptMinTrackSize.y)};

    SetCapture(h);
    SendMessageW(h, WM_ENTERSIZEMOVE, 0, 0);
    {
        Lock lock(S().mu);
        // Marks the thread as being in a move or size loop. It is cleared before WM_EXITSIZEMOVE
        // is sent.
        ThreadQueue(lock)->moveSize = h;
    }
    bool cancelled = false;
    MSG m;
    for (;;) {
        if (!NextMessage(&m)) {
            // A quit counts as cancelling. NextMessage has already posted it again for the outer
            // loop.
            cancelled = true;
            break;
        }
        // The window can be destroyed by the messages dispatched below.
        if (!IsWindow(h)) break;
        if (GetCapture() != h) {
            // Someone took the mouse (WM_CANCELMODE, a capture elsewhere): the
            // loop ends where it stands.
            TranslateMessage(&m);
            DispatchMessageW(&m);
            break;
        }
        if (IsMouseMessage(m.message)) {
            // Input queued before the capture names the windows under the pointer
            // then: the pointer's position is what counts.
            if (IsMove(m.message)) {
                // A loop begun from the keyboard follows the keys alone.
                if (l.mouse) {
                    // The position stored with the message, in screen coordinates like start and
                    // anchor.
                    l.pointer = m.pt;
                    Step(l);
                }
            } else if (IsLeftUp(m.message) ||
                       (!l.mouse && (m.message == WM_LBUTTONDOWN || m.message == WM_NCLBUTTONDOWN))) {
                // The button's release ends the loop and keeps the result. A keyboard loop also
                // ends at a left press.
                break;
            }
            continue;
        }
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            if (m.wParam == VK_ESCAPE) {
                // Escape puts back the starting rectangle, while Return keeps the current one.
                cancelled = true;
                break;
            }
            if (m.wParam == VK_RETURN) break;
            if (m.wParam == VK_LEFT || m.wParam == VK_RIGHT || m.wParam == VK_UP ||
                m.wParam == VK_DOWN)
                ArrowKey(l, m.wParam);
            // Other keys are swallowed, so the window gets no typing during the loop.
            continue;
        }
        if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    if (IsWindow(h)) {
        if (cancelled) {
            // If nothing was placed, the window still stands at start and needs no move.
            if (l.placed) Place(l, l.start);
        } else if (!l.full && (l.now.left != l.start.left || l.now.top != l.start.top ||
                               l.now.right != l.start.right || l.now.bottom != l.start.bottom)) {
            // With full dragging off, this is the only move. It also applies when the loop ended
            // because the capture was lost.
            Place(l, l.now);
        }
        if (GetCapture() == h) ReleaseCapture();
    }
    {
        Lock lock(S().mu);
        Queue* q = ThreadQueue(lock);
        // Cleared only if it still names this window, since a handler may have begun another loop
        // meanwhile.
        if (q->moveSize == h) q->moveSize = nullptr;
    }
    if (IsWindow(h)) SendMessageW(h, WM_EXITSIZEMOVE, 0, 0);
}

// Turns a press on the frame into a system command, sent rather than carried out here, so the
// window can handle or refuse it first. The buttons are tracked on the spot and send theirs on
// release.
void NcLeftDown(HWND h, LRESULT hit) {
    DWORD style;
    {
        Lock lock(S().mu);
        Window* w = Win(h);
        if (!w) return;
        style = w->style;
    }
    const DWORD pos = GetMessagePos();
    switch (hit) {
    case HTCAPTION:
        // The added HTCAPTION tells MoveSizeLoop that the mouse began the move.
        SendMessageW(h, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, (LPARAM)pos);
        break;
    case HTSYSMENU:
        if (style & WS_SYSMENU) SendMessageW(h, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, (LPARAM)pos);
        break;
    case HTMINBUTTON:
    case HTMAXBUTTON:
    case HTCLOSE:
        TrackButton(h, hit);
        break;
    default:
        // The border hit codes and the WMSZ_ edges run in the same order, so a shift converts
        // them: HTTOPLEFT, 13, becomes 13 - 10 + 1 = 4, WMSZ_TOPLEFT. Only a sizable window in its
        // normal state starts a size loop.
        if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT && (style & WS_THICKFRAME) &&
            !(style & (WS_MAXIMIZE | WS_MINIMIZE)))
            SendMessageW(h, WM_SYSCOMMAND, SC_SIZE + (WPARAM)(hit - HTLEFT + WMSZ_LEFT), (LPARAM)pos);
        break;
    }
}

void NcDoubleClick(HWND h, LRESULT hit) {
    DWORD style;
    bool closable;
    {
        Lock lock(S().mu);
        Window* w = Win(h);
        if (!w) return;
        style = w->style;
        // Read together with the style under one lock, before any message is sent.
        closable = CloseAllowedLocked(w);
    }
    switch (hit) {
    case HTCAPTION:
        // Minimised is tested first, so such a window is restored even if it has no maximise box.
        if (style & WS_MINIMIZE)
            SendMessageW(h, WM_SYSCOMMAND, SC_RESTORE, 0);
        else if (style & WS_MAXIMIZEBOX)
            SendMessageW(h, WM_SYSCOMMAND, (style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, 0);
        break;
    case HTSYSMENU:
        // A double click on the icon closes the window only when its Close button would be enabled
        // too.
        if ((style & WS_SYSMENU) && closable) SendMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case HTMINBUTTON:
    case HTMAXBUTTON:
    case HTCLOSE:
        // The second press of a quick pair presses the button again.
        TrackButton(h, hit);
        break;
    default:
        break;
    }
}

LRESULT SetIcon(HWND h, WPARAM kind, HICON icon) {
    HICON old;
    {
        Lock lock(S().mu);
        Window* w = Win(h);
        if (!w) return 0;
        // A reference to the slot, so reading the old icon and storing the new one work alike for
        // both sizes.
        HICON& slot = kind == ICON_BIG ? w->iconBig : w->iconSmall;
        old = slot;
        slot = icon;
        NoteTopLocked(w);
    }
    PaintFrame(h);
    // The old icon goes back to the sender and is not destroyed here.
    return (LRESULT)old;
}

void FillTitleBarInfo(HWND h, TITLEBARINFOEX* t) {
    Lock lock(S().mu);
    Window* w = Win(h);
    if (!w) return;
    const RECT wr = WindowRectOnScreen(w);
    const wm::CaptionParts parts = PartsLocked(w);
    // Everything starts as invisible with an empty rectangle. Entries 1 and 4, the reserved one
    // and the help button, stay so; absent buttons do as well.
    for (DWORD& st : t->rgstate) st = STATE_SYSTEM_INVISIBLE;
    for (RECT& r : t->rgrect) r = RECT{};
    if (!parts.caption) {
        t->rcTitleBar = RECT{};
        t->rgstate[0] = STATE_SYSTEM_INVISIBLE;
        return;
    }
    t->rcTitleBar = Offset(parts.bar, wr.left, wr.top);
    t->rgrect[0] = t->rcTitleBar;
    t->rgstate[0] = STATE_SYSTEM_FOCUSABLE;
    // Fills the entry of a button that is there, in screen coordinates. The pressed state comes
    // from ncPressed, as ShowPressed keeps it.
    auto button = [&](int index, bool present, const RECT& r, bool enabled, LRESULT hit) {
        if (!present) return;
        t->rgrect[index] = Offset(r, wr.left, wr.top);
        t->rgstate[index] = (enabled ? 0 : STATE_SYSTEM_UNAVAILABLE) |
                            (w->ncPressed == hit ? STATE_SYSTEM_PRESSED : 0);
    };
    button(2, parts.minMax, parts.minRect, (w->style & WS_MINIMIZEBOX) != 0, HTMINBUTTON);
    button(3, parts.minMax, parts.maxRect, (w->style & WS_MAXIMIZEBOX) != 0, HTMAXBUTTON);
    button(5, parts.close, parts.closeRect, CloseAllowedLocked(w), HTCLOSE);
}

bool IsChildWindow(HWND h) {
    Lock lock(S().mu);
    Window* w = Win(h);
    return w && (w->style & WS_CHILD);
}

} // namespace

// Takes a screen point and gives 0 outside the bar. The parts are tried before the bar that holds
// them, so the 2 pixels between maximise and close count as HTCAPTION.
LRESULT CaptionHitLocked(const Window* w, POINT screen) {
    const RECT wr = WindowRectOnScreen(w);
    const POINT p{screen.x - wr.left, screen.y - wr.top};
    const wm::CaptionParts parts = PartsLocked(w);
    if (!parts.caption || !In(parts.bar, p)) return 0;
    if (parts.close && In(parts.closeRect, p)) return HTCLOSE;
    if (parts.minMax && In(parts.maxRect, p)) return HTMAXBUTTON;
    if (parts.minMax && In(parts.minRect, p)) return HTMINBUTTON;
    if (parts.icon && In(parts.iconCell, p)) return HTSYSMENU;
    return HTCAPTION;
}

HICON CaptionIconLocked(const Window* w) {
    // The caption prefers a small icon, and the window's own icons come before those of its class.
    if (w->iconSmall) return w->iconSmall;
    if (w->iconBig) return w->iconBig;
    if (w->cls && w->cls->iconSmall) return w->cls->iconSmall;
    return w->cls ? w->cls->icon : nullptr;
}

// Gathers what the display needs to know of a top-level window. The caller holds the lock.
DisplayTopLook TopLookLocked(const Window* w) {
    DisplayTopLook look;
    // An owned popup without a caption is a menu-like window or a tip, told apart by the folded
    // class name.
    const bool captionless = (w->style & WS_CAPTION) != WS_CAPTION;
    if (w->owner && (w->style & WS_POPUP) && captionless)
        look.kind = w->cls && w->cls->folded == u"TOOLTIPS_CLASS32" ? DisplayTopLook::Tip
                                                                    : DisplayTopLook::Popup;
    look.topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
    // WS_EX_APPWINDOW forces a taskbar entry. Otherwise the window must have no owner, be no tool
    // window and have the normal look.
    look.taskbar = (w->exStyle & WS_EX_APPWINDOW) ||
                   (!w->owner && !(w->exStyle & WS_EX_TOOLWINDOW) && look.kind == DisplayTopLook::Normal);
    look.show = (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                           : SW_SHOWNORMAL;
    look.title = w->text;
    // Here the big icon is preferred, the reverse of CaptionIconLocked.
    look.icon = w->iconBig ? w->iconBig : w->iconSmall;
    if (!look.icon && w->cls) look.icon = w->cls->icon ? w->cls->icon : w->cls->iconSmall;
    look.raised = w->raised;
    const FlashState flash = FlashNowLocked(w);
    // A counted flash that has run out already reads as FLASHW_STOP. What is left is 2 for the
    // timer forms and 1 for a counted flash.
    if (flash.flags != FLASHW_STOP) {
        look.flash = (flash.flags & FLASHW_TIMER) ? 2 : 1;
        look.flashSerial = w->flashSerial;
    }
    // Comes last, so that it overrides the look and the taskbar choice made above.
    if (w->foreign) {
        look.kind = DisplayTopLook::Foreign;
        look.foreign = w->foreign;
        look.taskbar = false;
    }
    return look;
}

// The menu passes to the caller, who must destroy it; the window no longer refers to it.
HMENU TakeSystemMenuLocked(Window* w) {
    HMENU m = w->sysMenu;
    w->sysMenu = nullptr;
    return m;
}

// The frame's part of default message handling. True means the message is dealt with and *result
// is its answer; false leaves it to the caller.
bool FrameDefault(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    switch (msg) {
    case WM_NCLBUTTONDOWN:
        NcLeftDown(h, (LRESULT)wParam);
        return true;
    case WM_NCLBUTTONDBLCLK:
        NcDoubleClick(h, (LRESULT)wParam);
        return true;
    case WM_NCRBUTTONUP:
        // lParam is passed on unchanged, as both messages carry the pointer's screen position
        // there.
        SendMessageW(h, WM_CONTEXTMENU, (WPARAM)h, lParam);
        return true;
    case WM_CONTEXTMENU: {
        // A child hands it to its parent (the default procedure's own rule); a
        // top-level window shows its system menu for a click on the caption.
        if (IsChildWindow(h)) return false;
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        LRESULT hit = 0;
        {
            Lock lock(S().mu);
            if (Window* w = Win(h)) hit = CaptionHitLocked(w, pt);
        }
        // A click on a button or outside the caption opens nothing, but the message still counts
        // as handled.
        if (hit == HTCAPTION || hit == HTSYSMENU) TrackSystemMenu(h, pt);
        return true;
    }
    case WM_SYSCHAR:
        if (wParam == u' ' && (HIWORD(lParam) & KF_ALTDOWN)) {
            // Alt+Space in a child opens the menu of its top-level window, so the command goes to
            // the root.
            SendMessageW(GetAncestor(h, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, u' ');
            return true;
        }
        return false;
    case WM_SETICON:
        if (wParam != ICON_BIG && wParam != ICON_SMALL) return false;
        *result = SetIcon(h, wParam, (HICON)lParam);
        return true;
    case WM_GETICON: {
        Lock lock(S().mu);
        Window* w = Win(h);
        if (!w) return true;
        // Only icons set on the window are answered, not those of its class. ICON_SMALL2 falls
        // back to the big one.
        if (wParam == ICON_BIG)
            *result = (LRESULT)w->iconBig;
        else if (wParam == ICON_SMALL)
            *result = (LRESULT)w->iconSmall;
        else if (wParam == ICON_SMALL2)
            *result = (LRESULT)(w->iconSmall ? w->iconSmall : w->iconBig);
        return true;
    }
    case WM_GETTITLEBARINFOEX: {
        auto* t = (TITLEBARINFOEX*)lParam;
        // A wrong cbSize leaves the structure untouched.
        if (t && t->cbSize == sizeof(TITLEBARINFOEX)) FillTitleBarInfo(h, t);
        return true;
    }
    default:
        return false;
    }
}

bool FrameSysCommand(HWND h, WPARAM cmd, LPARAM lParam) {
    // The low four bits carry a hit code or an edge and are no part of the command. MoveSizeLoop
    // gets cmd whole, because it reads them.
    switch (cmd & 0xFFF0) {
    case SC_MOVE:
    case SC_SIZE:
        MoveSizeLoop(h, cmd);
        return true;
    case SC_KEYMENU:
        if (lParam == u' ') TrackSystemMenu(h, SystemMenuPoint(h));
        return true;
    case SC_MOUSEMENU:
        TrackSystemMenu(h, SystemMenuPoint(h));
        return true;
    default:
        return false;
    }
}

bool LockedForUpdateLocked(const Window* w) {
    // A locked window that has been destroyed no longer resolves, and so holds nothing back.
    Window* l = Win(S().lockedWindow);
    return l && (l == w || IsDescendant(l, w));
}

} // namespace xeport::ui

using namespace xeport::ui;

// The menu is made at the first request and kept on the window. Until then sysMenu is null, which
// CloseAllowedLocked takes as Close enabled.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    bool tool;
    {
        Lock lock(S().mu);
        Window* w = WinOrError(hwnd);
        if (!w) return nullptr;
        if (revert) {
            // Reverting only drops the copy; the next call without revert builds a fresh menu.
            HMENU old = TakeSystemMenuLocked(w);
            lock.unlock();
            if (old) DestroyMenu(old);
            return nullptr;
        }
        if (w->sysMenu) return w->sysMenu;
        tool = (w->exStyle & WS_EX_TOOLWINDOW) != 0;
    }
    HMENU m = CreatePopupMenu();
    if (!tool) AppendMenuW(m, MF_STRING, SC_RESTORE, u"&Restore");
    AppendMenuW(m, MF_STRING, SC_MOVE, u"&Move");
    AppendMenuW(m, MF_STRING, SC_SIZE, u"&Size");
    if (!tool) {
        AppendMenuW(m, MF_STRING, SC_MINIMIZE, u"Mi&nimize");
        AppendMenuW(m, MF_STRING, SC_MAXIMIZE, u"Ma&ximize");
    }
    AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(m, MF_STRING | MF_DEFAULT, SC_CLOSE, u"&Close\tAlt+F4");
    // made is what the caller gets. m becomes null once the window has taken the menu over, so
    // what is left in it at the end has to be destroyed.
    HMENU made = m;
    {
        Lock lock(S().mu);
        Window* w = Win(hwnd);
        // The lock was not held while the menu was built, so the window and its menu are checked
        // again.
        if (w && !w->sysMenu) {
            w->sysMenu = m;
            m = nullptr;
        } else {
            made = w ? w->sysMenu : nullptr;
        }
    }
    if (m) DestroyMenu(m); // the window went, or another call made its copy first
    return made;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* p) {
    if (!p || p->length != sizeof(WINDOWPLACEMENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    State& s = S();
    Lock lock(s.mu);
    Window* w = WinOrError(hwnd);
    if (!w) return FALSE;
    const bool min = (w->style & WS_MINIMIZE) != 0, max = (w->style & WS_MAXIMIZE) != 0;
    // Set only for a minimised window that would come back maximised.
    p->flags = min && w->restoreMax ? WPF_RESTORETOMAXIMIZED : 0;
    p->showCmd = min ? SW_SHOWMINIMIZED : max ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    p->ptMinPosition = min ? POINT{w->rect.left, w->rect.top} : POINT{-1, -1};
    p->ptMaxPosition = max ? POINT{w->rect.left, w->rect.top} : POINT{-1, -1};
    // The saved rectangle of a minimised or maximised window, since w->rect is then not the normal
    // one.
    RECT normal = (min || max) && w->hasNormal ? w->normal : w->rect;
    if (IsTopLevel(w) && !(w->exStyle & WS_EX_TOOLWINDOW)) {
        const RECT& work = s.monitors[0].work;
        // Top-level windows other than tool windows are reported relative to the first monitor's
        // work area. With that area starting at y 30, a window at 100 is reported at 70, and
        // SetWindowPlacement adds the 30 again.
        normal = Offset(normal, -work.left, -work.top);
    }
    p->rcNormalPosition = normal;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* p) {
    if (!p || p->length != sizeof(WINDOWPLACEMENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    State& s = S();
    RECT normal = p->rcNormalPosition;
    // The placement is the whole state: a minimised window is restored to maximised
    // only when it says so.
    const bool restoreMax = (p->flags & WPF_RESTORETOMAXIMIZED) != 0;
    bool restored;
    {
        Lock lock(s.mu);
        Window* w = WinOrError(hwnd);
        if (!w) return FALSE;
        if (IsTopLevel(w) && !(w->exStyle & WS_EX_TOOLWINDOW)) {
            const RECT& work = s.monitors[0].work;
            normal = Offset(normal, work.left, work.top);
        }
        // Decides how the rectangle is applied: a restored window is moved to it, while a
        // minimised or maximised one only has it saved as its normal rectangle.
        restored = !(w->style & (WS_MINIMIZE | WS_MAXIMIZE));
        if (!restored) {
            w->normal = normal;
            w->hasNormal = true;
        }
        // Set before ShowWindow, which may restore the window, and again after it, because a
        // window that has only now been minimised was passed over here.
        if (w->style & WS_MINIMIZE) w->restoreMax = restoreMax;
    }
    if (restored)
        SetWindowPos(hwnd, nullptr, normal.left, normal.top, normal.right - normal.left,
                     normal.bottom - normal.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Called without the lock, so the window is looked up again afterwards.
    ShowWindow(hwnd, (int)p->showCmd);
    {
        Lock lock(s.mu);
        if (Window* w = Win(hwnd))
            if (w->style & WS_MINIMIZE) w->restoreMax = restoreMax;
    }
    return TRUE;
}

BOOL AttachThreadInput(DWORD attach, DWORD attachTo, BOOL) {
    Lock lock(S().mu);
    // The two ids must differ, and both threads must have a queue.
    if (attach == attachTo || !QueueOfThread(attach) || !QueueOfThread(attachTo)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

BOOL LockWindowUpdate(HWND hwnd) {
    State& s = S();
    HWND unlocked;
    {
        Lock lock(s.mu);
        if (hwnd) {
            // One window at a time can be locked, but a destroyed one does not stand in the way.
            if (Win(s.lockedWindow) || !WinOrError(hwnd)) return FALSE;
            s.lockedWindow = hwnd;
            return TRUE;
        }
        unlocked = s.lockedWindow;
        s.lockedWindow = nullptr;
        // The lock is cleared even if its window is gone; false then says there was nothing to
        // unlock.
        if (!Win(unlocked)) return FALSE;
    }
    // Runs with the update lock already lifted, and repaints the window with its frame and
    // children to show what was held back.
    RedrawWindow(unlocked, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}
