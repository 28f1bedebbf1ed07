// The combo's search popup: filling in each search mode, the hot row moved by keys and
// by the mouse, the list's own scroll bar, sizing, the row drawing, and the guard that
// keeps the keyboard focus off the list while it is shown.
#include "components/XeCombo/Xe_ComboSearchWin32.h"

#include <xeport/gditools.h>
#include <xeport/hooks.h>
#include <xeport/imm.h>
#include <xeport/sysparams.h>
#include <xeport/threadid.h>
#include <xeport/user.h>
#include <xeport/userdraw.h>
#include <xeport/userpaint.h>
#include <xeport/winmsg.h>

#include <algorithm>

#include "XeComCtl/Xe_ComWindow.h"
#include "components/XeCombo/Xe_Combo.h"
#include "components/XeCombo/Xe_ComboWin32.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

constexpr WCHAR kClass[] = u"Xe_ComboSearchWin32";
constexpr UINT_PTR kScrollTimer = 1;
// Milliseconds between repeats while the button is held on an arrow or page area. The first step
// doesn't wait for it, since OnLButtonDown calls ScrollStep itself.
constexpr UINT kScrollDelay = 200;
// Pixels the pointer may stray during a thumb drag, sideways from the press or above and below the
// client area, before Drag puts the list back where it started.
constexpr int kDragSlack = 100;

// The focus guard belongs to the thread that shows a popup: each user-interface thread
// (one per main form) has its own hook and its own guarded list, so that a second
// thread's popup neither overwrites nor leaks the first one's.
thread_local HHOOK t_guard = nullptr;
thread_local HWND t_guarded = nullptr;

// For HCBT_SETFOCUS, wParam is the window about to gain the focus, and a nonzero result makes the
// system refuse the change. Everything else goes on down the hook chain.
LRESULT CALLBACK FocusGuard(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_SETFOCUS && t_guarded && (HWND)wParam == t_guarded) return 1;
    return CallNextHookEx(t_guard, code, wParam, lParam);
}

// A second call while the hook is installed only swaps the guarded list, so a thread never holds
// more than one hook.
void Guard(HWND list) {
    t_guarded = list;
    if (!t_guard) t_guard = SetWindowsHookExW(WH_CBT, &FocusGuard, nullptr, GetCurrentThreadId());
}

void Unguard() {
    t_guarded = nullptr;
    // The handle is cleared as it is handed over, so IsGuarding reports 0 afterwards and the next
    // Guard installs a new hook.
    if (t_guard) UnhookWindowsHookEx(std::exchange(t_guard, nullptr));
}

// DrawRow draws without DT_EXPANDTABS, so each tab becomes a fixed run of eight spaces, not
// aligned to any tab stop.
Xe_WString Expanded(const Xe_WString& text) {
    Xe_WString shown = text;
    shown.Replace(u"\t", u"        ");
    return shown;
}

DWORD OrWhite(DWORD colour) {
    return colour == (DWORD)-1 ? RGB(255, 255, 255) : colour;
}

// The first n characters of a listed text match the typed text in the mode.
bool Matches(int mode, const Xe_WString& text, const Xe_WString& typed) {
    const int n = typed.GetLength();
    if (text.GetLength() < n) return false;
    if (mode == XE_COMBO_FILTERED) return xe_strnicmpW(text, typed, n) == 0;
    return xe_strcmp2W(text.Left(n), typed) == 0;
}

// An invalid index makes GetTextLen return LB_ERR, which is negative, so it yields an empty string
// just as an empty row does. The buffer has one extra place for the terminator that GetText
// writes.
Xe_WString ListText(const CListBox& list, int index) {
    const int length = list.GetTextLen(index);
    Xe_WString text;
    if (length <= 0) return text;
    WCHAR* buffer = text.GetSafeBuffer(length + 1);
    list.GetText(index, buffer);
    text.FreeExtra(-1);
    return text;
}

} // namespace

// ---- the list

IMPLEMENT_DYNAMIC(Xe_ComboSearchListWin32, CWnd)

BEGIN_MESSAGE_MAP(Xe_ComboSearchListWin32, CListBox)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_WM_KILLFOCUS()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

int Xe_ComboSearchListWin32::ThumbPosition(int pointerY, int pressY, int trackLength, int minimum,
                                           int maximum, int thumbStart) {
    // The sums are done in 64 bits because the range times the pixels moved can overflow an int.
    // Example: a press at 50 dragged to 80 on a track of 300, range 0 to 99, start 10, moves 30 *
    // 99 / 300 = 9 and gives 19.
    const long long range = (long long)maximum - minimum;
    if (range <= 0 || trackLength <= 0) return thumbStart;
    const long long moved = (long long)(pointerY - pressY) * range / trackLength;
    long long position = moved + thumbStart;
    position = std::clamp<long long>(position, minimum, maximum);
    return (int)position;
}

// Takes list client coordinates and tests them in screen coordinates against the popup's window.
// The list can be taller than the popup, which clips it, so being inside the list's client area
// doesn't prove that a point is visible.
bool Xe_ComboSearchListWin32::InPopup(POINT point) const {
    if (!m_pPopup || !m_pPopup->m_hWnd) return false;
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    RECT r;
    ::GetWindowRect(m_pPopup->m_hWnd, &r);
    return ::PtInRect(&r, screen) != 0;
}

// Looks at y alone, so OnLButtonDown rules out the client area before asking. Example: height 200,
// arrows 17, range 0 to 99, page 10, position 45: the track is 166, the thumb 17 and its top 17 +
// 149 * 45 / 90 = 91, so y 60 pages up and y 110 pages down.
int Xe_ComboSearchListWin32::PartAt(POINT point) const {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const int arrow = ::GetSystemMetrics(SM_CYVSCROLL);
    if (point.y < arrow) return XE_COMBOSCROLL_LINEUP;
    if (point.y >= client.bottom - arrow) return XE_COMBOSCROLL_LINEDOWN;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, SB_VERT, &info);
    const int track = client.bottom - 2 * arrow;
    const int range = info.nMax - info.nMin + 1;
    if (range <= 0 || track <= 0) return XE_COMBOSCROLL_NONE;
    // The thumb is kept at least one arrow high, so a long list doesn't shrink it to nothing. The
    // lower bound of 1 in the divisor below avoids dividing by zero when one page covers the whole
    // range.
    const int thumb =
        std::max(arrow, (int)((long long)track * std::max<UINT>(info.nPage, 1) / range));
    const int top = arrow + (int)((long long)(track - thumb) * (info.nPos - info.nMin) /
                                  std::max(1, range - (int)std::max<UINT>(info.nPage, 1)));
    if (point.y < top) return XE_COMBOSCROLL_PAGEUP;
    if (point.y >= top + thumb) return XE_COMBOSCROLL_PAGEDOWN;
    return XE_COMBOSCROLL_THUMB;
}

void Xe_ComboSearchListWin32::ScrollStep() {
    // Indexed by the scroll mode, so the order here must follow the values of the XE_COMBOSCROLL_
    // constants.
    static const int codes[] = {0, SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN};
    if (m_nScrollMode < XE_COMBOSCROLL_LINEUP || m_nScrollMode > XE_COMBOSCROLL_PAGEDOWN) return;
    SendMessage(WM_VSCROLL, MAKEWPARAM(codes[m_nScrollMode], 0), 0);
}

void Xe_ComboSearchListWin32::Drag(POINT point) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, SB_VERT, &info);
    const int track = client.bottom - 2 * ::GetSystemMetrics(SM_CYVSCROLL);
    int position = ThumbPosition(point.y, m_press.y, track, info.nMin, info.nMax, m_nThumbStart);
    // Straying too far sends the start position instead of the computed one. The drag stays
    // active, so coming back within the slack resumes it.
    if (std::abs(point.x - m_press.x) > kDragSlack || point.y < client.top - kDragSlack ||
        point.y > client.bottom + kDragSlack)
        position = m_nThumbStart;
    SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, position), 0);
}

void Xe_ComboSearchListWin32::OnMouseMove(UINT, POINT point) {
    if (m_nScrollMode == XE_COMBOSCROLL_THUMB) {
        Drag(point);
        return;
    }
    // While an arrow or page area is held, the hot row stays put and only the timer scrolls.
    if (m_nScrollMode != XE_COMBOSCROLL_NONE) return;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // The capture set in ShowSearch also delivers moves from outside the popup, so these must be
    // filtered out before a row is looked up.
    if (!InPopup(point) || !::PtInRect(&client, point)) return;
    BOOL outside = FALSE;
    const int row = (int)ItemFromPoint(point, outside);
    if (outside || row == m_nHot) return;
    RECT r;
    // The old hot row is invalidated before m_nHot changes, since DrawRow picks the highlight by
    // comparing with m_nHot. SetCurSel from code sends no LBN_SELCHANGE, so hovering doesn't close
    // the popup.
    if (m_nHot >= 0 && GetItemRect(m_nHot, &r) != LB_ERR) ::InvalidateRect(m_hWnd, &r, TRUE);
    m_nHot = row;
    SetCurSel(row);
    if (GetItemRect(row, &r) != LB_ERR) ::InvalidateRect(m_hWnd, &r, TRUE);
}

void Xe_ComboSearchListWin32::OnLButtonDown(UINT, POINT point) {
    if (m_pCombo && m_pCombo->EditHwnd()) {
        // Completes any pending input method composition in the edit before the press is acted on.
        // The context must be released on the same window it was taken from.
        if (HIMC context = ImmGetContext(m_pCombo->EditHwnd())) {
            ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
            ImmReleaseContext(m_pCombo->EditHwnd(), context);
        }
    }
    // With the mouse captured, presses anywhere come here as client messages, even those over the
    // scroll bar. That is why a press outside closes the popup here, and why the scroll bar is
    // worked by hand below.
    if (!InPopup(point)) {
        if (m_pCombo) m_pCombo->CloseSearch(0);
        return;
    }
    m_press = point;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // A press on a row does nothing yet; the choice is made in OnLButtonUp.
    if (::PtInRect(&client, point)) return;
    const int part = PartAt(point);
    if (part == XE_COMBOSCROLL_NONE) return;
    if (part == XE_COMBOSCROLL_THUMB) {
        m_nThumbStart = ::GetScrollPos(m_hWnd, SB_VERT);
        m_nScrollMode = part;
        return;
    }
    // The mode must be set before the step, because ScrollStep reads it to choose the scroll code.
    m_nScrollMode = part;
    SetTimer(kScrollTimer, kScrollDelay, nullptr);
    ScrollStep();
}

void Xe_ComboSearchListWin32::OnTimer(UINT_PTR id) {
    if (id != kScrollTimer) return;
    if (m_nScrollMode == XE_COMBOSCROLL_NONE || m_nScrollMode == XE_COMBOSCROLL_THUMB) {
        KillTimer(kScrollTimer);
        return;
    }
    POINT cursor;
    ::GetCursorPos(&cursor);
    ::ScreenToClient(m_hWnd, &cursor);
    // Steps only while the cursor is still over the part first pressed. Paging therefore stops
    // once the thumb reaches the pointer, while the timer runs on until the button is released.
    if (PartAt(cursor) == m_nScrollMode) ScrollStep();
}

void Xe_ComboSearchListWin32::OnLButtonUp(UINT, POINT point) {
    if (m_nScrollMode != XE_COMBOSCROLL_NONE) {
        if (m_nScrollMode == XE_COMBOSCROLL_THUMB) {
            // One last drag applies the release point, so the position read back next is the final
            // one.
            Drag(point);
            const int position = ::GetScrollPos(m_hWnd, SB_VERT);
            SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), 0);
        } else {
            KillTimer(kScrollTimer);
        }
        m_nScrollMode = XE_COMBOSCROLL_NONE;
        SendMessage(WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
        return;
    }
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (::PtInRect(&client, point)) {
        BOOL outside = FALSE;
        const int row = (int)ItemFromPoint(point, outside);
        if (!outside && m_pCombo) {
            Xe_Combo* c = m_pPopup ? m_pPopup->Component() : nullptr;
            if (c && c->IsRecording()) {
                Xe_VariantList args;
                args.Add(Xe_Variant((LONG)row));
                c->Record(c, Xe_WString(u"Search"), &args);
            }
            // The selection must be set before closing, because HideSearch takes the chosen row
            // from it.
            m_nHot = row;
            SetCurSel(row);
            m_pCombo->CloseSearch(1);
        }
        return;
    }
    if (!InPopup(point) && m_pCombo) m_pCombo->CloseSearch(0);
}

void Xe_ComboSearchListWin32::OnKillFocus(HWND next) {
    Default();
    if (!m_pCombo || !m_pCombo->m_hWnd) return;
    HWND combo = m_pCombo->m_hWnd;
    // The popup stays open while the focus goes to the list, the combo, a child of the combo such
    // as its edit, or a window that contains the combo. Any other target closes it without a
    // choice.
    if (next == m_hWnd || next == combo || (next && ::IsChild(combo, next)) ||
        (next && ::IsChild(next, combo)))
        return;
    m_pCombo->CloseSearch(0);
}

// Reports the background as erased without painting it; DrawRow fills the full rectangle of each
// row it draws.
BOOL Xe_ComboSearchListWin32::OnEraseBkgnd(HDC) {
    return TRUE;
}

// ---- the popup

IMPLEMENT_DYNAMIC(Xe_ComboSearchWin32, CWnd)

BEGIN_MESSAGE_MAP(Xe_ComboSearchWin32, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

Xe_ComboSearchWin32::Xe_ComboSearchWin32(Xe_Combo* component, Xe_ComboWin32* combo)
    : m_pCombo(combo), m_pComponent(component) {
    m_list.m_pCombo = combo;
    m_list.m_pPopup = this;
}

// The guard goes first, so the hook never keeps the handle of a destroyed list, and only if it
// guards this popup's list. The brush is freed last, once no window can still paint with it.
Xe_ComboSearchWin32::~Xe_ComboSearchWin32() {
    if (t_guarded && m_list.m_hWnd == t_guarded) Unguard();
    if (m_list.m_hWnd) m_list.DestroyWindow();
    if (m_hWnd) DestroyWindow();
    if (m_hBkBrush) ::DeleteObject(m_hBkBrush);
}

// Answers for the calling thread only, as the hook handle is thread local.
int Xe_ComboSearchWin32::IsGuarding() {
    return t_guard != nullptr;
}

BOOL Xe_ComboSearchWin32::PreCreateWindow(CREATESTRUCTW& cs) {
    return XeComUseOwnClass(cs, kClass, CS_HREDRAW | CS_VREDRAW);
}

BOOL Xe_ComboSearchWin32::CreateSearch() {
    if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClass, u"",
                  WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER, 0, 0, 0, 0,
                  m_pCombo ? m_pCombo->m_hWnd : nullptr, nullptr))
        return FALSE;
    const RECT none{0, 0, 0, 0};
    // CWnd::Create is named explicitly because CListBox::Create would use the plain list box
    // class. LBS_SORT lets rows land anywhere, so FillSearch keeps the combo's row number in the
    // item data; LBS_HASSTRINGS lets ListText read the text back.
    return m_list.CWnd::Create(u"ComboLBox", u"",
                               WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_SORT |
                                   LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_COMBOBOX,
                               none, this, 0);
}

// The window is placed with no height, then SizeSearch(1) sets it from the row count, so m_nRows
// must be stored first. It is shown without activation, leaving the focus where it was.
void Xe_ComboSearchWin32::ShowSearch(int x, int y, int width, int rows) {
    if (!m_hWnd) return;
    m_nRows = rows;
    Guard(m_list.m_hWnd);
    ::SetCapture(m_list.m_hWnd);
    ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, width, 0, SWP_NOACTIVATE);
    SizeSearch(1);
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
}

int Xe_ComboSearchWin32::HideSearch() {
    // Read before ResetContent below, which would wipe both the selection and the item data.
    const int chosen = GetChosenRow();
    if (t_guarded == m_list.m_hWnd) Unguard();
    // Released only if the list still holds it, so a capture taken since by another window is left
    // alone.
    if (::GetCapture() == m_list.m_hWnd) ::ReleaseCapture();
    if (m_hWnd) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER);
        ::MoveWindow(m_list.m_hWnd, 0, 0, 0, 0, FALSE);
        ::ShowWindow(m_hWnd, SW_HIDE);
    }
    if (m_list.m_hWnd) m_list.ResetContent();
    m_list.m_nHot = -1;
    return chosen;
}

// Returns the combo's row number from the item data, not the position in the sorted list, or -1
// when nothing is selected.
int Xe_ComboSearchWin32::GetChosenRow() const {
    if (!m_list.m_hWnd) return -1;
    const int selected = m_list.GetCurSel();
    return selected < 0 ? -1 : (int)m_list.GetItemData(selected);
}

void Xe_ComboSearchWin32::SetHot(int row) {
    m_list.m_nHot = row;
    m_list.SetCurSel(row);
}

// Returns 0 when nothing is typed or nothing matches. With narrow set, the rows already listed are
// reused instead of being read again from the component.
int Xe_ComboSearchWin32::FillSearch(const Xe_WString& typed, int narrow) {
    Xe_Combo* c = m_pComponent;
    if (!c || !m_list.m_hWnd || typed.IsEmpty()) return 0;
    const int mode = c->GetSearch();
    const int n = typed.GetLength();
    m_list.SendMessage(WM_SETREDRAW, 0);
    if (mode == XE_COMBO_FILTERED || mode == XE_COMBO_FILTEREDCASE) {
        int listed = 0;
        // Narrowing only removes rows, so it suits text that extends the last one, such as "ab"
        // after "a". Going back to "a" needs a full refill. The loop runs from the end so that a
        // deletion doesn't shift rows still to be visited.
        if (narrow) {
            for (int i = m_list.GetCount() - 1; i >= 0; --i)
                if (!Matches(mode, ListText(m_list, i), typed)) m_list.DeleteString((UINT)i);
            listed = m_list.GetCount();
        } else {
            m_list.ResetContent();
            c->ForEachItemText([&](int row, const Xe_WString& text) {
                if (text.GetLength() < n || !Matches(mode, text, typed)) return;
                const int at = m_list.AddString(text);
                // AddString returns the place the sort gave the row, and the combo's row number is
                // attached there.
                if (at >= 0) m_list.SetItemData(at, (DWORD_PTR)row);
                ++listed;
            });
        }
        m_list.SendMessage(WM_SETREDRAW, 1);
        SetHot(listed > 0 ? 0 : -1);
        m_list.SetTopIndex(0);
        m_list.Invalidate();
        SizeSearch(0);
        return listed;
    }
    // NOTFILTERED: every row is listed and the best match is made hot.
    int i0 = m_list.GetCurSel();
    int listed = 0;
    if (narrow) {
        listed = m_list.GetCount();
    } else {
        m_list.ResetContent();
        c->ForEachItemText([&](int row, const Xe_WString& text) {
            const int at = m_list.AddString(text);
            if (at >= 0) m_list.SetItemData(at, (DWORD_PTR)row);
            ++listed;
        });
    }
    const int count = m_list.GetCount();
    // The sign tells which way to search: negative when the typed text sorts before the starting
    // row, positive when after. Zero means that row matches already, or that there was no usable
    // selection and the search starts at row 0.
    int c0 = 0;
    if (i0 >= 0 && i0 < count)
        c0 = xe_strncmpW(typed, ListText(m_list, i0), n);
    else
        i0 = 0;
    int best = -1;
    Xe_WString bestText;
    auto consider = [&](int i, const Xe_WString& text) {
        if (xe_strncmpW(text, typed, n) != 0) return;
        // Among several matches the one that sorts first wins; the strict comparison keeps the
        // earlier row on a tie.
        if (best < 0 || xe_stricmpW(text, bestText) < 0) {
            best = i;
            bestText = text;
        }
    };
    if (c0 < 0) {
        // Going up, each match replaces the last, so the topmost wins. Example: with apple, bar,
        // bat, cat, starting on cat and "ba" typed, it passes cat, takes bat, then bar, and stops
        // at apple.
        for (int i = i0; i >= 0; --i) {
            const Xe_WString text = ListText(m_list, i);
            const int order = xe_strncmpW(text, typed, n);
            if (order < 0) break;
            if (order == 0) {
                best = i;
                bestText = text;
            }
        }
    } else if (c0 > 0) {
        for (int i = i0; i < count; ++i) {
            const Xe_WString text = ListText(m_list, i);
            if (xe_strncmpW(text, typed, n) > 0) break;
            consider(i, text);
        }
    } else {
        for (int i = i0; i < count; ++i) consider(i, ListText(m_list, i));
    }
    m_list.SendMessage(WM_SETREDRAW, 1);
    // The rows stay listed here, but the result is 0 and no row is hot, so a caller can tell that
    // nothing matched.
    if (best < 0) {
        SetHot(-1);
        return 0;
    }
    SetHot(best);
    const int half = m_pCombo ? m_pCombo->GetVisibleRows() / 2 : 10;
    // Puts the match about halfway down. With 8 visible rows, a match at 12 makes row 8 the top
    // one, and a match at 3 leaves the list at the top.
    m_list.SetTopIndex(best > half ? best - half : 0);
    m_list.Invalidate();
    SizeSearch(0);
    return listed;
}

// Direction 0 is up and 1 is down, both wrapping round the ends; 2 is a page up and any other
// value a page down, both stopping at the ends. Returns the list position, or -1 for an empty
// list.
int Xe_ComboSearchWin32::MoveHot(int direction) {
    const int count = m_list.GetCount();
    if (count <= 0) return -1;
    int row = m_list.GetCurSel();
    int page = 1;
    RECT client;
    ::GetClientRect(m_list.m_hWnd, &client);
    const int height = m_list.GetItemHeight(0);
    if (height > 0) page = std::max(1, (int)(client.bottom / height));
    switch (direction) {
    case 0:
        row = row <= 0 ? count - 1 : row - 1;
        break;
    case 1:
        row = row < 0 || row + 1 >= count ? 0 : row + 1;
        break;
    case 2:
        row = std::max(0, row - page);
        break;
    default:
        row = std::min(count - 1, row + page);
        break;
    }
    RECT r;
    if (m_list.m_nHot >= 0 && m_list.GetItemRect(m_list.m_nHot, &r) != LB_ERR)
        ::InvalidateRect(m_list.m_hWnd, &r, TRUE);
    SetHot(row);
    return row;
}

// The popup shrinks to the rows present while the list keeps room for m_nRows. With a text height
// of 16, rows are 17 high; 3 matches out of 8 rows give a popup of 51 and a list of 136.
void Xe_ComboSearchWin32::SizeSearch(int resizeList) {
    if (!m_hWnd || !m_pComponent) return;
    HDC dc = ::GetDC(nullptr);
    HFONT font = m_pComponent->GetFont();
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    SIZE size{};
    ::GetTextExtentPoint32W(dc, u"0", 1, &size);
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    const int rowHeight = size.cy + 1;
    m_list.SetItemHeight(0, (UINT)rowHeight);
    RECT w;
    ::GetWindowRect(m_hWnd, &w);
    const int shown = std::min(m_nRows, m_list.GetCount());
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, w.right - w.left, rowHeight * shown,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (resizeList) ::MoveWindow(m_list.m_hWnd, 0, 0, w.right - w.left, rowHeight * m_nRows, TRUE);
}

BOOL Xe_ComboSearchWin32::OnEraseBkgnd(HDC dc) {
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    const DWORD colour =
        m_pComponent ? OrWhite(m_pComponent->GetRealEditColor()) : RGB(255, 255, 255);
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
    return TRUE;
}

// The list covers the popup and does the drawing; validating stops the system from sending
// WM_PAINT again and again.
void Xe_ComboSearchWin32::OnPaint() {
    ::ValidateRect(m_hWnd, nullptr);
}

void Xe_ComboSearchWin32::OnSetFocus(HWND) {
    if (m_list.m_hWnd) ::SetFocus(m_list.m_hWnd);
}

// The caller must have checked m_pComponent. The brush stays owned by the popup, since the list
// paints with it after this returns, and is replaced only when the colour changes.
HBRUSH Xe_ComboSearchWin32::ListBrush(HDC dc) {
    Xe_Combo* c = m_pComponent;
    const bool disabled = !c->GetEnable() || c->GetNotRequestEdit();
    const DWORD back = OrWhite(disabled ? c->GetRealDisableBKColor() : c->GetRealEditColor());
    ::SetTextColor(dc, disabled ? c->GetRealDisableColor() : c->GetRealColor());
    ::SetBkColor(dc, back);
    if (!m_hBkBrush || m_bkColour != back) {
        if (m_hBkBrush) ::DeleteObject(m_hBkBrush);
        m_hBkBrush = ::CreateSolidBrush(back);
        m_bkColour = back;
    }
    return m_hBkBrush;
}

void Xe_ComboSearchWin32::DrawRow(LPDRAWITEMSTRUCT item) {
    Xe_Combo* c = m_pComponent;
    // An owner-drawn list that is empty can ask for item -1, which has no row to draw.
    if (!c || (int)item->itemID < 0) return;
    const bool disabled = (item->itemState & ODS_DISABLED) != 0;
    DWORD text = disabled ? c->GetRealDisableColor() : c->GetRealColor();
    DWORD back = OrWhite(disabled ? c->GetRealDisableBKColor() : c->GetRealEditColor());
    // The highlight follows m_nHot, not the selected state in itemState, so every change of hot
    // row has to keep m_nHot up to date.
    if ((int)item->itemID == m_list.m_nHot) {
        text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        back = ::GetSysColor(COLOR_HIGHLIGHT);
    }
    HDC dc = item->hDC;
    HBRUSH brush = ::CreateSolidBrush(back);
    ::FillRect(dc, &item->rcItem, brush);
    ::DeleteObject(brush);
    // The item data leads back to the combo's row, and the text drawn is the component's, not the
    // string stored in the list.
    const int row = (int)m_list.GetItemData((int)item->itemID);
    const Xe_WString shown = Expanded(c->GetTextOfIndex(row));
    HFONT font = c->GetFont();
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    ::SetTextColor(dc, text);
    ::SetBkMode(dc, TRANSPARENT);
    RECT r = item->rcItem;
    r.left += 1;
    r.bottom -= 1;
    ::DrawTextW(dc, shown, shown.GetLength(), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (old) ::SelectObject(dc, old);
}

LRESULT Xe_ComboSearchWin32::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Nothing is filled in here, because SizeSearch sets the row height with SetItemHeight.
    case WM_MEASUREITEM:
        return TRUE;
    case WM_DRAWITEM:
        DrawRow((LPDRAWITEMSTRUCT)lParam);
        return TRUE;
    case WM_CTLCOLORLISTBOX:
        if (m_pComponent) return (LRESULT)ListBrush((HDC)wParam);
        break;
    case WM_COMMAND:
        // Sent when the user changes the selection through the list's own handling, not by
        // SetCurSel, so SetHot and mouse moves don't end up here.
        if (HIWORD(wParam) == LBN_SELCHANGE && (HWND)lParam == m_list.m_hWnd) {
            if (m_pCombo) m_pCombo->CloseSearch(1);
            return 0;
        }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
