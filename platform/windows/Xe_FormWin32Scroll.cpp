// The form window's scrolling: the bars for the content extent, scrolling by
// position, by line and page from the bars, by the wheel (handed up to the form
// window above when this one cannot scroll), and bringing a window into view.
#include <xeport/sysparams.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>

#include <climits>
#include <typeinfo>

#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormWin32.h"

namespace {

// A script answering "FALSE" or "0" cancels the scroll.
bool Cancelled(LONG dispatched, const Xe_Variant& answer) {
    // A negative dispatch result means there is no answer to read, so the scroll goes on whatever
    // answer holds.
    if (dispatched < 0) return false;
    const Xe_WString text = answer.ToString();
    return text.CompareNoCase(u"FALSE") == 0 || text.CompareNoCase(u"0") == 0;
}

// Reads range, page, position and track position in one call. When the query fails, fMask comes
// back as 0 and the other values stay 0 from the initialisation, so callers can tell a missing bar
// from one standing at 0.
SCROLLINFO Info(HWND hwnd, int bar) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if (!GetScrollInfo(hwnd, bar, &info)) info.fMask = 0;
    return info;
}

// The largest position the bar allows.
int Limit(const SCROLLINFO& info) {
    // A range ending at 500 with a page of 200 allows positions up to 500 - 199 = 301. With no
    // page the whole range up to nMax is open. A page larger than the range would put the limit
    // under nMin, hence the floor on the next line.
    const int limit = info.nMax - (info.nPage > 0 ? (int)info.nPage - 1 : 0);
    return limit > info.nMin ? limit : info.nMin;
}

int Reported(const SCROLLINFO& info, int position) {
    const int high = info.nMax - (int)info.nPage + 1;
    if (position > high) position = high;
    // The lower bound is applied last, so it wins when the page is larger than the range and high
    // falls under nMin.
    if (position < info.nMin) position = info.nMin;
    return position;
}

// Whether the axis can scroll: an enabled bar control, or the window's own bar.
bool CanScroll(HWND hwnd, int bar) {
    // The window's own style bit alone decides. ShowScrollBar sets and clears that bit, so an axis
    // whose bar ResetScrollPos has hidden counts as one that cannot scroll.
    const DWORD style = (DWORD)GetWindowLongW(hwnd, GWL_STYLE);
    return (style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

const char16_t* TypeText(UINT code, bool vertical) {
    static const char16_t* const vert[] = {u"LINEUP",        u"LINEDOWN",   u"PAGEUP",
                                           u"PAGEDOWN",      u"THUMBPOSITION", u"THUMBTRACK",
                                           u"TOP",           u"BOTTOM",     u"ENDSCROLL"};
    static const char16_t* const horz[] = {u"LINELEFT",      u"LINERIGHT",  u"PAGELEFT",
                                           u"PAGERIGHT",     u"THUMBPOSITION", u"THUMBTRACK",
                                           u"LEFT",          u"RIGHT",      u"ENDSCROLL"};
    // Both tables are indexed by the SB_ codes 0 to 8, so their order must follow those values. A
    // code past the end gives an empty text on the vertical axis and "Unknown" on the horizontal
    // one.
    if (code <= 8) return vertical ? vert[code] : horz[code];
    return vertical ? u"" : u"Unknown";
}

// The offsets are old position minus new: going from 0 to 30 passes -30 and moves the picture up
// or left. Child windows move with it, and the uncovered strip is only invalidated here, so a
// caller that wants it painted at once calls UpdateWindow itself.
void ScrollContents(HWND hwnd, int dx, int dy) {
    if (dx || dy)
        ScrollWindowEx(hwnd, dx, dy, nullptr, nullptr, nullptr, nullptr,
                       SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

// The wheel's lines per notch, read once: -1 scrolls a page.
int WheelLines() {
    // The static initialiser runs on the first wheel message, so a later change of the system
    // setting is not picked up while the process runs. The page setting WHEEL_PAGESCROLL is the
    // largest UINT and turns into -1 in the cast.
    static const int lines = [] {
        UINT value = 3;
        if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &value, 0)) value = 3;
        return (int)value;
    }();
    return lines;
}

} // namespace

// Turns a wheel movement into a pixel distance with the sign of a scroll position: wheel up
// (positive delta) gives a negative distance. A line counts as 10 pixels, the same step Scrolled
// uses for the line buttons, and no single message moves further than extent.
int Xe_FormWin32::WheelDistance(short delta, int lines, int extent) {
    // Page mode is the line count -1 only: an ordinary small delta rounds to -1 too and
    // scrolls a line's share, not a whole page.
    if (lines == -1 || lines == (int)WHEEL_PAGESCROLL) return delta > 0 ? -extent : extent;
    // Rounded to the nearest line, halves away from 0.
    const long long product = (long long)-delta * lines;
    // A delta of 120 at 3 lines gives -360, and -((360 + 60) / 120) = -3 lines, or -30 pixels. At
    // 1 line a delta of 60 still rounds to a full line, while 40 rounds to 0 and moves nothing.
    // The negative side is negated first because integer division truncates towards 0.
    const long long d = product >= 0 ? (product + 60) / 120 : -((-product + 60) / 120);
    // Very large line settings can push the count beyond an int; these are treated like page mode.
    if (d > INT_MAX || d < INT_MIN) return delta > 0 ? -extent : extent;
    long long distance = d * 10;
    if (distance > extent) distance = extent;
    if (distance < -extent) distance = -extent;
    return (int)distance;
}

long Xe_FormWin32::GetScrollWidth() {
    return GetSystemMetrics(SM_CXVSCROLL);
}

long Xe_FormWin32::GetScrollHeight() {
    return GetSystemMetrics(SM_CYHSCROLL);
}

int Xe_FormWin32::GetHScroll() {
    return m_hWnd ? GetScrollPos(m_hWnd, SB_HORZ) : 0;
}

int Xe_FormWin32::GetVScroll() {
    return m_hWnd ? GetScrollPos(m_hWnd, SB_VERT) : 0;
}

// Works out which bars the content needs, sets their range, page and position, then moves the
// contents by whatever the position changed. The old positions are read first, since the bar calls
// further down overwrite them.
void Xe_FormWin32::ResetScrollPos(const SIZE& content) {
    if (!m_hWnd || !IsWindow(m_hWnd)) return;
    // Showing or hiding a bar changes the client area and can send size messages to this window
    // before the call returns. The flag is up for that whole stretch and is lowered on the last
    // line.
    m_bInResetScroll = TRUE;
    SCROLLINFO h = Info(m_hWnd, SB_HORZ);
    SCROLLINFO v = Info(m_hWnd, SB_VERT);
    int cxV = (int)GetScrollWidth();
    int cyH = (int)GetScrollHeight();
    const DWORD style = (DWORD)GetWindowLongW(m_hWnd, GWL_STYLE);
    const bool hShown = (style & WS_HSCROLL) != 0, vShown = (style & WS_VSCROLL) != 0;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int W, H, left, top;
    if (m_pForm && m_pForm->IsScroll()) {
        // The room is measured as if no bar were shown: a client width of 300 beside a 17 pixel
        // vertical bar counts as 317. Otherwise the bars present now would influence whether they
        // are needed.
        W = client.right - client.left + (vShown ? cxV : 0);
        H = client.bottom - client.top + (hShown ? cyH : 0);
        left = client.left + h.nPos;
        top = client.top + v.nPos;
    } else {
        // Here the room is derived from the content itself, so at position 0 the content fits
        // exactly and no bar is shown.
        W = content.cx - h.nPos;
        H = content.cy - v.nPos;
        left = h.nPos;
        top = v.nPos;
    }
    bool showH = false, showV = false;
    if (!(content.cx <= W && content.cy <= H)) {
        showH = content.cx > W;
        showV = content.cy > H;
        // One bar takes room from the other axis. With 17 pixel bars, content of 310 x 900 in a
        // room of 317 x 400 needs the vertical bar, which leaves 300 of width, and so the
        // horizontal bar is needed as well.
        if (showV && content.cx > W - cxV) showH = true;
        if (showH && content.cy > H - cyH) showV = true;
    }
    // A bar thicker than the room is counted as 0, so the view computed next does not get a
    // negative size.
    if (cxV > W) cxV = 0;
    if (cyH > H) cyH = 0;
    // From here left, top, right and bottom are the edges of the visible part in content
    // coordinates, with the shown bars taken off.
    int right = left + W - (showV ? cxV : 0);
    int bottom = top + H - (showH ? cyH : 0);
    // The total is never smaller than the view; place relies on this to keep its shifted low edge
    // from going under 0.
    const int totalW = content.cx > right - left ? content.cx : right - left;
    const int totalH = content.cy > bottom - top ? content.cy : bottom - top;

    SCROLLINFO nh{}, nv{};
    nh.cbSize = nv.cbSize = sizeof(SCROLLINFO);
    nh.fMask = nv.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // A shown bar keeps the view inside the total extent; a hidden one is at 0.
    auto place = [](bool shown, int& low, int& high, int total, SCROLLINFO& info) {
        if (!shown) return 0;
        // If the content shrank, the view slides back to end at its edge: a view of 400 to 700
        // over a total of 600 becomes 300 to 600, giving page 300 and position 300.
        if (high > total) {
            low -= high - total;
            high = total;
        }
        info.nMax = total;
        info.nPage = (UINT)(high - low);
        info.nPos = low;
        return low;
    };
    const int newX = place(showH, left, right, totalW, nh);
    const int newY = place(showV, top, bottom, totalH, nv);
    ShowScrollBar(m_hWnd, SB_HORZ, showH);
    ShowScrollBar(m_hWnd, SB_VERT, showV);
    // For a hidden bar the structure still holds zeros, so its range, page and stored position are
    // all reset, in step with the 0 that place returned.
    SetScrollInfo(m_hWnd, SB_HORZ, &nh, TRUE);
    SetScrollInfo(m_hWnd, SB_VERT, &nv, TRUE);
    m_bHScroll = showH;
    m_bVScroll = showV;
    const int oldX = h.fMask ? h.nPos : 0, oldY = v.fMask ? v.nPos : 0;
    // With the position pulled back from 400 to 300 the contents move by +100, which keeps the
    // child windows lined up with the bar.
    if (oldX != newX || oldY != newY) ScrollContents(m_hWnd, oldX - newX, oldY - newY);
    m_bInResetScroll = FALSE;
}

// Puts the form back to the unscrolled state and, if recalc is set, builds the bars again from the
// measured component extent. The contents must move back while the old positions can still be
// read, so this comes before the positions are set to 0.
void Xe_FormWin32::InitScroll(int recalc) {
    if (!m_hWnd) return;
    ScrollContents(m_hWnd, GetScrollPos(m_hWnd, SB_HORZ), GetScrollPos(m_hWnd, SB_VERT));
    SetScrollPos(m_hWnd, SB_HORZ, 0, FALSE);
    SetScrollPos(m_hWnd, SB_VERT, 0, FALSE);
    // An empty extent needs no bars, so both are taken away before the components are measured.
    ResetScrollPos(SIZE{0, 0});
    if (recalc && m_pForm) {
        m_pForm->ReCalcCompRect();
        ResetScrollPos(SIZE{m_pForm->GetCompRight(), m_pForm->GetCompBottom()});
    }
}

// Takes absolute positions, unlike OnScrollBy. Targets beyond Limit are pulled back to it before
// the contents move, so the distance moved matches the position the bar is given.
LONG Xe_FormWin32::SetScroll(int x, int y) {
    if (!m_hWnd) return 0;
    const SCROLLINFO h = Info(m_hWnd, SB_HORZ), v = Info(m_hWnd, SB_VERT);
    if (x > Limit(h)) x = Limit(h);
    if (y > Limit(v)) y = Limit(v);
    ScrollContents(m_hWnd, h.nPos - x, v.nPos - y);
    SetScrollPos(m_hWnd, SB_HORZ, x, TRUE);
    SetScrollPos(m_hWnd, SB_VERT, y, TRUE);
    return 0;
}

// Moves by a relative distance and tells whether there was anything to move. With doScroll FALSE
// it only probes: the answer is the same but nothing changes. DoMouseWheel takes FALSE as the sign
// to hand the notch to an outer form.
BOOL Xe_FormWin32::OnScrollBy(SIZE delta, BOOL doScroll) {
    if (!m_hWnd) return FALSE;
    if (!CanScroll(m_hWnd, SB_HORZ)) delta.cx = 0;
    if (!CanScroll(m_hWnd, SB_VERT)) delta.cy = 0;
    const SCROLLINFO h = Info(m_hWnd, SB_HORZ), v = Info(m_hWnd, SB_VERT);
    auto clamp = [](int p, int limit) { return p < 0 ? 0 : (p > limit ? limit : p); };
    // At position 20 a distance of -30 is cut to position 0, and the contents move by 20 only. An
    // axis with no distance keeps its position as it is, without clamping.
    const int x = delta.cx ? clamp(h.nPos + delta.cx, Limit(h)) : h.nPos;
    const int y = delta.cy ? clamp(v.nPos + delta.cy, Limit(v)) : v.nPos;
    if (x == h.nPos && y == v.nPos) return FALSE;
    if (!doScroll) return TRUE;
    if (x != h.nPos) SetScrollPos(m_hWnd, SB_HORZ, x, TRUE);
    if (y != v.nPos) SetScrollPos(m_hWnd, SB_VERT, y, TRUE);
    ScrollContents(m_hWnd, h.nPos - x, v.nPos - y);
    return TRUE;
}

// Common path of both bars: a component's own bar gets the first say, then the form's bar is
// moved, the script is told, and last the contents follow.
void Xe_FormWin32::Scrolled(UINT code, HWND bar, bool vertical) {
    if (bar && bar != m_hWnd) {
        // A scroll-bar control of a component takes its own notification back.
        if (::SendMessageW(bar, vertical ? OCM_VSCROLL : OCM_HSCROLL,
                           MAKEWPARAM(code, 0), (LPARAM)bar))
            return;
    }
    const int axis = vertical ? SB_VERT : SB_HORZ;
    SCROLLINFO info = Info(m_hWnd, axis);
    if (!info.fMask) return;
    const int old = info.nPos;
    int position = old;
    switch (code) {
    case SB_LINEUP: position -= 10; break;
    case SB_LINEDOWN: position += 10; break;
    case SB_PAGEUP: position -= (int)info.nPage; break;
    case SB_PAGEDOWN: position += (int)info.nPage; break;
    // The track position is taken from the bar because the scroll message itself carries only 16
    // bits of it.
    case SB_THUMBTRACK: position = info.nTrackPos; break;
    case SB_TOP: position = info.nMin; break;
    case SB_BOTTOM: position = info.nMax; break;
    // SB_THUMBPOSITION and SB_ENDSCROLL end up here: the position stays, yet the script still gets
    // its event.
    default: break;
    }
    SetScrollPos(m_hWnd, axis, position, TRUE);
    // The position is read back because the system clamps what it was given. For nMax 600 and page
    // 300, SB_BOTTOM asks for 600 and the bar settles at 301; the contents must move by the
    // settled value.
    info = Info(m_hWnd, axis);
    const int now = info.nPos;
    const int event = vertical ? XE_EVENT_ONVSCROLL : XE_EVENT_ONHSCROLL;
    if (m_pForm && m_pForm->IsHandledEvent(event)) {
        Xe_VariantList args;
        args.Add(Xe_Variant(TypeText(code, vertical)));
        args.Add(Xe_Variant((LONG)Reported(info, now)));
        Xe_Variant answer;
        Xe_Form* form = m_pForm;
        const LONG result = form->FireEvent(event, &args, &answer);
        // The script may have destroyed the form or its window. The form was copied to a local so
        // that it can be checked before any member is read again.
        if (Cancelled(result, answer) || !Xe_Object::IsValid(form) || !m_hWnd) return;
    }
    if (now != old) {
        if (vertical) ScrollContents(m_hWnd, 0, old - now);
        else ScrollContents(m_hWnd, old - now, 0);
        ::UpdateWindow(m_hWnd);
    }
    // See-through component windows show what moved behind them.
    if (!m_pForm) return;
    Xe_ComponentWrapperList& components = m_pForm->GetComponentList();
    for (int i = 0; i < components.Count(); ++i) {
        Xe_ComponentWrapper* wrapper = components.GetItem(i);
        Xe_Component* component = wrapper ? wrapper->GetComponent() : nullptr;
        HWND hwnd = component ? component->GetHandle() : nullptr;
        if (hwnd && ((DWORD)GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT))
            ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

// The position argument is left unused, as Scrolled reads the position from the bar.
void Xe_FormWin32::OnVScroll(UINT code, UINT, HWND bar) {
    Scrolled(code, bar, true);
}

void Xe_FormWin32::OnHScroll(UINT code, UINT, HWND bar) {
    Scrolled(code, bar, false);
}

// A notch with Shift or Ctrl held is reported as not handled and scrolls nothing.
BOOL Xe_FormWin32::OnMouseWheel(UINT flags, short delta, POINT point) {
    if (flags & (MK_SHIFT | MK_CONTROL)) return FALSE;
    return DoMouseWheel(flags, delta, point);
}

BOOL Xe_FormWin32::DoMouseWheel(UINT flags, short delta, POINT point) {
    if (!m_hWnd) return FALSE;
    // The vertical axis has priority; the wheel moves the form sideways only when the horizontal
    // bar is the sole one.
    const bool vertical = CanScroll(m_hWnd, SB_VERT);
    if (!vertical && !CanScroll(m_hWnd, SB_HORZ)) return ForwardWheel(flags, delta, point);
    RECT rect;
    ::GetWindowRect(m_hWnd, &rect);
    const int extent = vertical ? rect.bottom - rect.top : rect.right - rect.left;
    const int d = WheelDistance(delta, WheelLines(), extent);
    const BOOL scrolled = vertical ? OnScrollBy(SIZE{0, d}, TRUE) : OnScrollBy(SIZE{d, 0}, TRUE);
    // The wheel is reported through the vertical event even when it moved the horizontal axis, as
    // a line step followed by ENDSCROLL, like a click on the bar.
    if (m_pForm && m_pForm->IsHandledEvent(XE_EVENT_ONVSCROLL)) {
        const SCROLLINFO info = Info(m_hWnd, SB_VERT);
        const int position = Reported(info, info.nPos + (delta > 0 ? -1 : (delta < 0 ? 1 : 0)));
        Xe_Form* form = m_pForm;
        for (const char16_t* type :
             {delta > 0 ? u"LINEUP" : (delta < 0 ? u"LINEDOWN" : u""), u"ENDSCROLL"}) {
            Xe_VariantList args;
            args.Add(Xe_Variant(type));
            args.Add(Xe_Variant((LONG)position));
            Xe_Variant answer;
            const LONG result = form->FireEvent(XE_EVENT_ONVSCROLL, &args, &answer);
            // The contents have already moved by now. A cancelling answer skips the remaining
            // event, the immediate repaint and the forwarding.
            if (Cancelled(result, answer) || !Xe_Object::IsValid(form)) return FALSE;
        }
    }
    if (scrolled) {
        ::UpdateWindow(m_hWnd);
        return TRUE;
    }
    // Having a bar is not enough: at the end of its range the form moves nothing, and the notch
    // goes on to the form outside.
    return ForwardWheel(flags, delta, point);
}

BOOL Xe_FormWin32::ForwardWheel(UINT flags, short delta, POINT point) {
    if (!m_pForm || !m_pForm->IsEmbedded()) return m_pForm ? TRUE : FALSE;
    Xe_Container* owner = m_pForm->GetOwnerContainer();
    if (!owner) return TRUE;
    // The nearest plain form window above this one takes the notch.
    for (HWND up = ::GetParent(m_hWnd); up; up = ::GetParent(up)) {
        CWnd* wnd = CWnd::FromHandlePermanent(up);
        // The exact type is compared, so windows of classes derived from Xe_FormWin32 are passed
        // over. The message is posted, not sent, and the receiving form repeats the same decision,
        // which carries the notch outwards one form at a time.
        if (wnd && typeid(*wnd) == typeid(Xe_FormWin32)) {
            ::PostMessageW(up, WM_MOUSEWHEEL, MAKEWPARAM(flags, (WORD)delta),
                           MAKELPARAM((WORD)point.x, (WORD)point.y));
            break;
        }
    }
    return FALSE;
}

// Works in two stages: first it goes down from a form window to the component that would take the
// focus, then it climbs the parents and scrolls each form window that does not show it fully.
BOOL Xe_FormWin32::ShowVisibleChildWindow(HWND window) {
    // Into nested forms: their first component (the last with Shift held).
    for (;;) {
        CWnd* wnd = window ? CWnd::FromHandlePermanent(window) : nullptr;
        auto* formWnd = dynamic_cast<Xe_FormWin32*>(wnd);
        if (!formWnd || !formWnd->m_pForm) break;
        const bool back = GetKeyState(VK_SHIFT) < 0;
        // Descend 0 returns the container itself, so each pass enters one nesting level. A form
        // without a tab stop ends the walk, and its own window is brought into view.
        Xe_Component* first = back ? formWnd->m_pForm->GetLastComponent(0)
                                   : formWnd->m_pForm->GetFirstComponent(0);
        if (!first || !first->GetHandle()) break;
        window = first->GetHandle();
    }
    if (!window) return TRUE;
    for (HWND up = ::GetParent(window); up; up = ::GetParent(up)) {
        auto* formWnd = dynamic_cast<Xe_FormWin32*>(CWnd::FromHandlePermanent(up));
        if (!formWnd) continue;
        RECT r, client;
        ::GetWindowRect(window, &r);
        MapWindowPoints(nullptr, up, (LPPOINT)&r, 2);
        ::GetClientRect(up, &client);
        // The view counts as at least as wide as the window. A window from 50 to 450 in a view of
        // 300 uses W = 400 and dx = 50, which puts its left edge at 0 instead of scrolling that
        // edge out of sight. One from 280 to 360 simply gets dx = 60.
        const int W = client.right > r.right - r.left ? client.right : r.right - r.left;
        const int H = client.bottom > r.bottom - r.top ? client.bottom : r.bottom - r.top;
        const DWORD style = (DWORD)GetWindowLongW(up, GWL_STYLE);
        int dx = 0, dy = 0;
        if (style & WS_HSCROLL) {
            if (r.left < client.left) dx = r.left - client.left;
            else if (r.right > W) dx = r.right - W;
        }
        if (style & WS_VSCROLL) {
            if (r.top < client.top) dy = r.top - client.top;
            else if (r.bottom > H) dy = r.bottom - H;
        }
        if (dx || dy) {
            const SCROLLINFO h = Info(up, SB_HORZ), v = Info(up, SB_VERT);
            auto within = [](int p, const SCROLLINFO& i) {
                return p < i.nMin ? i.nMin : (p > i.nMax ? i.nMax : p);
            };
            formWnd->SetScroll(within(h.nPos + dx, h), within(v.nPos + dy, v));
        }
        if (!formWnd->m_pForm || !formWnd->m_pForm->IsEmbedded() || !(style & WS_CHILD)) break;
        // The next form out has to show this form window. Its rectangle is measured afresh there,
        // after this level has scrolled.
        window = up;
    }
    return TRUE;
}
