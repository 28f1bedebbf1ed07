// The default window procedure.
#include <cstring>
#include <utility>

#include <xeport/imm.h>
#include <xeport/lasterror.h>
#include <xeport/menu.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

#include <xeportui/surface.h>

#include "port/user/state.h"

namespace xeport::ui {

namespace {

// The right and bottom edges are outside, so adjoining rectangles do not both claim a point.
bool In(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Tests from the inside out: client area, scroll bars, sizing frame, caption parts, caption,
// border. The order matters because the areas overlap; the frame's top edge, for instance, wins
// over the caption. The point is in screen coordinates.
LRESULT HitTest(HWND h, POINT pt) {
    Lock lock(S().mu);
    Window* w = Win(h);
    if (!w) return HTNOWHERE;
    const RECT wr = WindowRectOnScreen(w);
    if (!In(wr, pt)) return HTNOWHERE;
    const RECT cr = ClientRectOnScreen(w);
    if (In(cr, pt)) return HTCLIENT;
    const bool leftBar = (w->exStyle & WS_EX_LEFTSCROLLBAR) != 0;
    // The bars lie outside the client area, 16 pixels wide along its edge, so their place follows
    // from the client rectangle.
    const RECT vbar = leftBar ? RECT{cr.left - 16, cr.top, cr.left, cr.bottom}
                              : RECT{cr.right, cr.top, cr.right + 16, cr.bottom};
    const RECT hbar{cr.left, cr.bottom, cr.right, cr.bottom + 16};
    const int width = wr.right - wr.left, height = wr.bottom - wr.top;
    // The edges are taken without the bars to find the room left for them: a bar counts when at
    // least 16 pixels remain in its direction.
    const RECT e0 =
        NonClientEdges(w->style & ~(WS_VSCROLL | WS_HSCROLL), w->exStyle, width, height, false);
    const bool hasV = (w->style & WS_VSCROLL) && width - e0.left - e0.right >= 16;
    const bool hasH = (w->style & WS_HSCROLL) && height - e0.top - e0.bottom >= 16;
    if (hasV && In(vbar, pt)) return HTVSCROLL;
    if (hasH && In(hbar, pt)) return HTHSCROLL;
    // The square where both bars meet. It resizes a window with a sizing frame.
    if (hasV && hasH && In(RECT{vbar.left, hbar.top, vbar.right, hbar.bottom}, pt))
        return (w->style & WS_THICKFRAME) ? HTBOTTOMRIGHT : HTSIZE;
    // A maximised window's frame lies off its area of the screen: it sizes nothing.
    if ((w->style & WS_THICKFRAME) && !(w->style & WS_MAXIMIZE)) {
        // The frame reacts in a band of 4 pixels: with wr.left at 100, x from 100 to 103 is the
        // left side. Corners are tested first, since a point in one also lies on two sides.
        const LONG f = 4;
        const bool l = pt.x < wr.left + f, r = pt.x >= wr.right - f;
        const bool t = pt.y < wr.top + f, b = pt.y >= wr.bottom - f;
        if (t && l) return HTTOPLEFT;
        if (t && r) return HTTOPRIGHT;
        if (b && l) return HTBOTTOMLEFT;
        if (b && r) return HTBOTTOMRIGHT;
        if (l) return HTLEFT;
        if (r) return HTRIGHT;
        if (t) return HTTOP;
        if (b) return HTBOTTOM;
    }
    if (const LRESULT part = CaptionHitLocked(w, pt)) return part;
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole mask is compared; a
    // window with just a border has no caption.
    if ((w->style & WS_CAPTION) == WS_CAPTION && pt.y < cr.top) return HTCAPTION;
    return HTBORDER;
}

LRESULT CalcSize(HWND h, WPARAM wParam, LPARAM lParam) {
    // Turns the window rectangle into the client rectangle in place. With wParam set, it is the
    // first of the three in NCCALCSIZE_PARAMS; otherwise lParam points to the rectangle itself.
    RECT* r = wParam ? &((NCCALCSIZE_PARAMS*)lParam)->rgrc[0] : (RECT*)lParam;
    if (!r) return 0;
    DWORD style, exStyle;
    {
        Lock lock(S().mu);
        Window* w = Win(h);
        if (!w) return 0;
        style = w->style;
        exStyle = w->exStyle;
    }
    const RECT e = NonClientEdges(style, exStyle, r->right - r->left, r->bottom - r->top, false);
    r->left += e.left;
    r->top += e.top;
    r->right -= e.right;
    r->bottom -= e.bottom;
    // Keeps a small window from getting a negative size: a width of 4 with edges of 3 gives left 3
    // and right 1, so right is set to 3.
    if (r->right < r->left) r->right = r->left;
    if (r->bottom < r->top) r->bottom = r->top;
    return 0;
}

// WM_MOVE and WM_SIZE after a position change, when the client area moved or was
// resized since they were last sent.
void PositionChanged(HWND h) {
    RECT client;
    bool moved, sized;
    WPARAM kind;
    {
        Lock lock(S().mu);
        Window* w = Win(h);
        if (!w) return;
        client = w->client;
        const RECT& last = w->sentClient;
        moved = client.left != last.left || client.top != last.top;
        sized = client.right - client.left != last.right - last.left ||
                client.bottom - client.top != last.bottom - last.top;
        // Stored before the messages go out, so a handler that moves the window again is compared
        // with the new state. The messages themselves are sent after the lock is released.
        w->sentClient = client;
        // The minimised state is tested first, as a window can carry both style bits.
        kind = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
               : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                          : SIZE_RESTORED;
    }
    if (moved)
        SendMessageW(h, WM_MOVE, 0, MAKELPARAM((WORD)(SHORT)client.left, (WORD)(SHORT)client.top));
    if (sized)
        SendMessageW(h, WM_SIZE, kind,
                     MAKELPARAM(client.right - client.left, client.bottom - client.top));
}

// Gives nullptr for a window that is not a child, and for one whose parent has no queue, so
// callers then handle the message themselves.
HWND ParentOfChild(HWND h) {
    Lock lock(S().mu);
    Window* w = Win(h);
    if (w && (w->style & WS_CHILD) && w->parent && w->parent->queue) return w->parent->handle;
    return nullptr;
}

LRESULT SetCursorDefault(HWND h, WPARAM wParam, LPARAM lParam) {
    // The parent decides first. If it returns nonzero, the cursor counts as set and the child
    // leaves it alone.
    if (HWND p = ParentOfChild(h))
        if (SendMessageW(p, WM_SETCURSOR, (WPARAM)h, lParam)) return TRUE;
    // Kept signed because HTERROR is -2; as an unsigned word it would be 65534 and miss its case.
    const SHORT hit = (SHORT)LOWORD(lParam);
    UINT id = 32512; // IDC_ARROW
    switch (hit) {
    case HTCLIENT: {
        // A class cursor is for the window's own client area: a message a child
        // forwarded is left to the child, whose class cursor it is to show.
        if ((HWND)wParam != h) return FALSE;
        HCURSOR c;
        {
            Lock lock(S().mu);
            Window* w = Win(h);
            c = w ? w->cls->cursor : nullptr;
        }
        // Without a class cursor the current one stays, but the message still counts as handled.
        if (c) SetCursor(c);
        return TRUE;
    }
    case HTLEFT:
    case HTRIGHT:
        id = 32644; // IDC_SIZEWE
        break;
    case HTTOP:
    case HTBOTTOM:
        id = 32645; // IDC_SIZENS
        break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        id = 32642; // IDC_SIZENWSE
        break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        id = 32643; // IDC_SIZENESW
        break;
    case HTERROR:
    case HTNOWHERE:
        return FALSE;
    // Captions, borders and scroll bars among others keep the arrow chosen above.
    default:
        break;
    }
    SetCursor(SystemCursor(id));
    return TRUE;
}

LRESULT SysCommand(HWND h, WPARAM wParam, LPARAM lParam) {
    // The hook and then the frame code may take the command; a nonzero answer ends it here.
    if (CallCbt(HCBT_SYSCOMMAND, wParam, lParam)) return 0;
    if (FrameSysCommand(h, wParam, lParam)) return 0;
    // The low four bits of wParam are used by the system and must be masked off before comparing.
    switch (wParam & 0xFFF0) {
    case SC_CLOSE:
        SendMessageW(h, WM_CLOSE, 0, 0);
        break;
    case SC_MINIMIZE:
        ShowWindow(h, SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        ShowWindow(h, SW_MAXIMIZE);
        break;
    case SC_RESTORE:
        ShowWindow(h, SW_RESTORE);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

} // namespace xeport::ui

using namespace xeport::ui;

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT framed;
    // The frame code sees each message first; when it returns true, its result is final and the
    // switch below is not reached.
    if (FrameDefault(hwnd, msg, wParam, lParam, &framed)) return framed;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = (CREATESTRUCTW*)lParam;
        Lock lock(S().mu);
        Window* w = Win(hwnd);
        if (!w) return FALSE;
        // A name that is a resource number is not a pointer to text and must not be read as one.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
        // Standard scroll bars start with the range 0 to 100.
        for (auto [bit, bar] : {std::pair{WS_HSCROLL, &w->hbar}, std::pair{WS_VSCROLL, &w->vbar}}) {
            if (w->style & bit) {
                bar->max = 100;
                bar->hasInfo = true;
            }
        }
        return TRUE;
    }
    case WM_NCCALCSIZE:
        return CalcSize(hwnd, wParam, lParam);
    case WM_IME_COMPOSITION:
        // A committed result reaches the window as characters.
        if (lParam & GCS_RESULTSTR) {
            HIMC imc = ImmGetContext(hwnd);
            // The first call returns the size in bytes, hence the division by 2 for the string;
            // the second one fills it.
            const LONG bytes = ImmGetCompositionStringW(imc, GCS_RESULTSTR, nullptr, 0);
            if (bytes > 0) {
                std::u16string r((size_t)bytes / 2, u'\0');
                ImmGetCompositionStringW(imc, GCS_RESULTSTR, r.data(), (DWORD)bytes);
                ImmReleaseContext(hwnd, imc);
                // Sent one UTF-16 unit at a time. If the window does not handle WM_IME_CHAR, the
                // case below posts it as WM_CHAR, so a character outside the basic plane arrives
                // as two messages.
                for (char16_t ch : r) SendMessageW(hwnd, WM_IME_CHAR, ch, 1);
            }
        }
        return 0;
    case WM_IME_CHAR:
        PostMessageW(hwnd, WM_CHAR, wParam, lParam);
        return 0;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_NOTIFY:
    case WM_IME_SETCONTEXT:
        return 0;
    case WM_INPUTLANGCHANGE:
        return TRUE;
    case WM_NCHITTEST:
        return HitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
        xeport::gdi::PaintNonClient(hwnd);
        return 0;
    case WM_NCACTIVATE:
        xeport::gdi::PaintNonClient(hwnd, wParam ? 1 : 0);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Painting nothing still validates the update region; without this pair WM_PAINT would
        // keep coming.
        if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush;
        {
            Lock lock(S().mu);
            Window* w = Win(hwnd);
            brush = w ? w->cls->background : nullptr;
        }
        // Returning 0 says that the background was not erased, so painting is left to the window.
        if (!brush) return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        return FillRect((HDC)wParam, &rc, brush) ? 1 : 0;
    }
    case WM_SETTEXT: {
        bool caption;
        {
            Lock lock(S().mu);
            Window* w = Win(hwnd);
            if (!w) return FALSE;
            w->text = lParam ? (LPCWSTR)lParam : u"";
            caption = (w->style & WS_CAPTION) == WS_CAPTION;
            NoteTopLocked(w); // the display shows it as the native window's title
        }
        // Done after the lock's scope has closed; the style was copied out for this.
        if (caption) xeport::gdi::PaintNonClient(hwnd); // the caption shows the text
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buf = (LPWSTR)lParam;
        if (!buf || wParam == 0) return 0;
        Lock lock(S().mu);
        Window* w = Win(hwnd);
        if (!w) {
            buf[0] = 0;
            return 0;
        }
        // wParam counts the zero: with 4 and the text "Hello", 3 units are copied and "Hel" is
        // returned as length 3. The test for 0 above keeps wParam - 1 from wrapping around.
        const size_t n = w->text.size() < wParam - 1 ? w->text.size() : wParam - 1;
        std::memcpy(buf, w->text.data(), n * sizeof(WCHAR));
        buf[n] = 0;
        return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH: {
        Lock lock(S().mu);
        Window* w = Win(hwnd);
        return w ? (LRESULT)w->text.size() : 0;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_WINDOWPOSCHANGED:
        PositionChanged(hwnd);
        return 0;
    case WM_ACTIVATE:
        // The high word is nonzero for a minimised window, which takes no focus. A focus already
        // inside the window is left where it is.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
            HWND f = GetFocus();
            if (f != hwnd && !IsChild(hwnd, f)) SetFocus(hwnd);
        }
        return 0;
    case WM_MOUSEACTIVATE:
        if (HWND p = ParentOfChild(hwnd))
            if (LRESULT r = SendMessageW(p, WM_MOUSEACTIVATE, wParam, lParam)) return r;
        return MA_ACTIVATE;
    case WM_SETCURSOR:
        return SetCursorDefault(hwnd, wParam, lParam);
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
        // If the parent does not handle it either, its own default passes it further up, until a
        // window without a parent ends the chain with 0.
        if (HWND p = ParentOfChild(hwnd)) return SendMessageW(p, msg, wParam, lParam);
        return 0;
    case WM_RBUTTONUP: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // WM_RBUTTONUP carries client coordinates, WM_CONTEXTMENU screen coordinates.
        ClientToScreen(hwnd, &pt);
        SendMessageW(hwnd, WM_CONTEXTMENU, (WPARAM)hwnd,
                     MAKELPARAM((WORD)(SHORT)pt.x, (WORD)(SHORT)pt.y));
        return 0;
    }
    case WM_SYSKEYDOWN:
        // The focus may be on a child, so the close command goes to the root window. There it
        // becomes WM_CLOSE, whose default destroys the window.
        if (wParam == VK_F4 && (HIWORD(lParam) & KF_ALTDOWN))
            SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        return SysCommand(hwnd, wParam, lParam);
    case WM_CANCELMODE:
        EndMenu();
        // Only a capture held by this window is given up.
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    case WM_SETREDRAW: {
        // Redraw off hides the window from painting without hiding it; turning it
        // back on paints nothing by itself, as on Windows.
        Lock lock(S().mu);
        if (Window* w = Win(hwnd)) {
            if (wParam)
                w->style |= WS_VISIBLE;
            else
                w->style &= ~WS_VISIBLE;
            NoteTopLocked(w);
        }
        return 0;
    }
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        // Text fields and lists stand on the window colour, everything else on the
        // face of the dialog; the colours go into the control's device context.
        const HDC dc = (HDC)wParam;
        // A scroll bar gets just a brush; its device context keeps its colours.
        if (msg == WM_CTLCOLORSCROLLBAR) return (LRESULT)GetSysColorBrush(COLOR_SCROLLBAR);
        const int back =
            msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_3DFACE;
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(back));
        return (LRESULT)GetSysColorBrush(back);
    }
    default:
        return 0;
    }
}
