// The menu bar's behaviour: hot tracking under the mouse, the popup loop that
// moves from popup to popup by mouse and arrow keys through a message filter, Alt
// and F10 at the frame, mnemonics, the caption buttons of a maximized child, the
// frame hook, and the list of open windows in the window menu.
#include <cwctype>
#include <string>

#include <xeport/hooks.h>
#include <xeport/menu.h>
#include <xeport/mfcdock.h>
#include <xeport/sysparams.h>
#include <xeport/threadid.h>
#include <xeport/userframe.h>
#include <xeport/userinput.h>
#include <xeport/vkeys.h>

#include "XeHostFrame/KestrovaSView.h"
#include "hosts/HostFrame/MenuBarShared.h"
#include "XeHostFrame/XeHostWindows.h"
#include "XeHostFrame/XeMenus.h"

using namespace menubar;

namespace {

// Set only while a popup of a bar is open, so one bar tracks at a time.
CMenuBar* g_pTrackedBar = nullptr;
// Null while no popup is open. It lives at file scope because the static filter callback has no
// object to read it from.
HHOOK g_hMsgFilter = nullptr;

constexpr UINT_PTR kHotTimer = 1;
// Nine listed windows use 0xFF00 to 0xFF08, so the entry for more windows takes the next number.
// Raising kListedWindows alone would make the ids collide.
constexpr UINT kFirstWindowId = 0xFF00, kMoreWindowsId = 0xFF09;
constexpr int kListedWindows = 9;

} // namespace

// ---- opening an item

void CMenuButton::TrackPopup(CMenuBar* bar, CWnd* topParent) {
    const HWND owner = topParent ? topParent->m_hWnd : ::GetAncestor(bar->m_hWnd, GA_ROOT);
    // An entry without a popup is a plain command. It is sent, not posted, so its handler has
    // returned before the popup loop goes on.
    if (!m_pPopup) {
        ::SendMessageW(owner, WM_COMMAND, (WPARAM)(UINT)m_nID, (LPARAM)bar->m_hWnd);
        return;
    }
    RECT r = m_rcItem;
    ::MapWindowPoints(bar->m_hWnd, nullptr, (LPPOINT)&r, 2);
    TPMPARAMS params{sizeof(TPMPARAMS), RECT{}};
    ::GetWindowRect(::GetDesktopWindow(), &params.rcExclude);
    const DWORD align = bar->GetBarStyle() & CBRS_ALIGN_ANY;
    POINT at;
    if (align == CBRS_ALIGN_LEFT || align == CBRS_ALIGN_RIGHT) {
        // A bar at the side opens its popups beside the button rather than below it.
        at = POINT{r.right + 1, r.top - 1};
    } else {
        at = POINT{r.left - 1, r.bottom};
        // The excluded area then runs from the top of the desktop to just below the button, which
        // asks the menu to stay off the bar.
        params.rcExclude.bottom = r.bottom + 1;
    }
    ::TrackPopupMenuEx(m_pPopup->m_hMenu, 0, at.x, at.y, owner, &params);
}

// The desktop frame has no client window of child frames, so the icon opens the
// system menu of the active child window itself, below the icon; a command chosen
// there goes to that window.
void CMenuIcon::TrackPopup(CMenuBar* bar, CWnd*) {
    CWnd* child = bar->GetActiveChild();
    HMENU sys = child ? ::GetSystemMenu(child->m_hWnd, FALSE) : nullptr;
    if (!sys) return;
    RECT r = m_rcItem;
    ::MapWindowPoints(bar->m_hWnd, nullptr, (LPPOINT)&r, 2);
    // TPM_RETURNCMD makes the call return the chosen command, or 0 when the menu is dismissed,
    // instead of sending it. Posting it lets this call finish before the child acts, which matters
    // when the command closes the child.
    const UINT cmd = (UINT)::TrackPopupMenuEx(sys, TPM_RETURNCMD, r.left, r.bottom, child->m_hWnd, nullptr);
    if (cmd) ::PostMessageW(child->m_hWnd, WM_SYSCOMMAND, cmd, 0);
}

// ---- the popup loop

void CMenuBar::TrackPopup(int index) {
    if (!IsValidIndex(index)) return;
    m_nCurIndex = index;
    // Each turn of the loop opens one popup and waits until it closes. SetTrackState marks the
    // item anew every turn, since switching to another item clears the mark.
    m_bLoop = TRUE;
    CWnd* top = CWnd::FromHandle(::GetAncestor(m_hWnd, GA_ROOT));
    while (m_bLoop) {
        ::UpdateWindow(m_hWnd);
        SetTrackState(2, m_nCurIndex);
        if (!IsValidIndex(m_nCurIndex)) break;
        g_pTrackedBar = this;
        // The flag is dropped before the popup opens and raised again from inside it. If Right is
        // pressed in popup 2, OnMenuInput stores index 3, sets the flag and cancels the menu; the
        // call below returns and the loop opens popup 3. Any other way of closing leaves the flag
        // off and ends the loop.
        m_bLoop = FALSE;
        // The hook sees this thread's menu messages before the menu does. It is set only around
        // one popup and must come off before the next turn sets another.
        g_hMsgFilter = ::SetWindowsHookExW(WH_MSGFILTER, MenuInputFilter, nullptr, ::GetCurrentThreadId());
        m_items[(size_t)m_nCurIndex]->TrackPopup(this, top);
        if (g_hMsgFilter) ::UnhookWindowsHookEx(g_hMsgFilter);
        g_hMsgFilter = nullptr;
        g_pTrackedBar = nullptr;
    }
    // A click on the open item's own button leaves it selected.
    if (m_nTrackingState != 1) SetTrackState(0, -1);
}

LRESULT CALLBACK CMenuBar::MenuInputFilter(int code, WPARAM wParam, LPARAM lParam) {
    // A non-zero result keeps the message from the menu. Codes other than MSGF_MENU, such as those
    // from dialog boxes, are passed along.
    if (code == MSGF_MENU && g_pTrackedBar && g_pTrackedBar->OnMenuInput((MSG*)lParam)) return TRUE;
    return ::CallNextHookEx(g_hMsgFilter, code, wParam, lParam);
}

BOOL CMenuBar::OnMenuInput(MSG* msg) {
    // The position is in screen coordinates, negative on a monitor left of or above the main one.
    // Without the casts to short, -5 would become 65531.
    POINT pt{(short)LOWORD(msg->lParam), (short)HIWORD(msg->lParam)};
    const POINT screen = pt;
    ::ScreenToClient(m_hWnd, &pt);
    const DWORD align = m_dwStyle & CBRS_ALIGN_ANY;
    const bool sideways = align == CBRS_ALIGN_LEFT || align == CBRS_ALIGN_RIGHT;
    // Closes the open popup and has the loop open the item's instead.
    auto switchTo = [this](int index) {
        ::PostMessageW(MainWindowOf(m_hWnd), WM_CANCELMODE, 0, 0);
        SetTrackState(0, -1);
        // SetTrackState resets the current index to -1, so the new one has to be stored after that
        // call.
        m_nCurIndex = index;
        m_bLoop = TRUE;
    };
    switch (msg->message) {
    case WM_KEYDOWN: {
        // On a bar at the side the arrow keys are left to the menu itself.
        if (sideways) return FALSE;
        const UINT vk = (UINT)msg->wParam;
        if ((vk == VK_LEFT && m_bProcessLeftArrow) || (vk == VK_RIGHT && m_bProcessRightArrow)) {
            const int next = GetNextItem(m_nCurIndex, vk == VK_LEFT);
            if (next < 0) return FALSE;
            switchTo(next);
            return TRUE;
        }
        return FALSE;
    }
    case WM_SYSKEYDOWN:
        // The Alt release that follows would otherwise select the first menu;
        // TranslateFrameMessage uses this flag to swallow it once.
        m_bIgnoreAlt = TRUE;
        return FALSE;
    case WM_MOUSEMOVE:
        // Windows can send a mouse move when the pointer has not moved. Comparing positions keeps
        // a resting mouse from undoing a switch made with the arrow keys.
        if (pt.x != m_ptMouse.x || pt.y != m_ptMouse.y) {
            // The window under the pointer must be the bar, so a button covered by an open popup
            // does not react.
            const HWND below = ::WindowFromPoint(POINT{screen.x, screen.y + 1});
            const int index = HitTest(pt);
            if (below == m_hWnd && IsValidIndex(index) && index != m_nCurIndex) switchTo(index);
            m_ptMouse = pt;
        }
        return FALSE;
    case WM_LBUTTONDOWN:
        if (IsValidIndex(m_nCurIndex) && HitTest(pt) == m_nCurIndex) {
            ::PostMessageW(MainWindowOf(m_hWnd), WM_CANCELMODE, 0, 0);
            // State 1 tells TrackPopup to skip its final reset, so the item stays selected with
            // its popup closed.
            SetTrackState(1, m_nCurIndex);
            m_bLoop = FALSE;
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

void CMenuBar::OnMenuSelect(HMENU menu, UINT item, UINT flags) {
    // Flags of 0xFFFF report that a menu has closed. In a state other than 2 the message does not
    // concern a popup of this bar.
    if (m_nTrackingState != 2 || !menu || flags == 0xFFFF) return;
    (void)item;
    // Right opens an entry's sub-menu when it has one, else the next popup; once a
    // sub-menu is reachable, Left closes it rather than switching.
    const bool opensSub = (flags & MF_POPUP) != 0;
    m_bProcessRightArrow = !opensSub;
    // Left is not switched back on here; the next SetTrackState does that for both arrows.
    if (opensSub) m_bProcessLeftArrow = FALSE;
}

// ---- the mouse on the bar

void CMenuBar::OnMouseMove(POINT client) {
    // While a caption button is held down the moves belong to it, and no menu item lights up.
    if (m_pMenuControl && m_pMenuControl->m_nTracking >= 0) {
        m_pMenuControl->OnMouseMsg(WM_MOUSEMOVE, client);
        return;
    }
    const int index = HitTest(client);
    if (index < 0) {
        if (m_nTrackingState != 0) SetTrackState(0, -1);
        return;
    }
    if (index != m_nCurIndex || m_nCurIndex < 0) {
        SetTrackState(3, index);
        // The pointer can leave without another move reaching the bar, so a timer checks every 100
        // ms. The stored id keeps a second timer from being started.
        if (!m_nIDEvent) m_nIDEvent = SetTimer(kHotTimer, 100);
    }
}

void CMenuBar::OnTimer(UINT_PTR id) {
    if (id != kHotTimer || m_nTrackingState != 3) return;
    POINT cursor;
    RECT r;
    ::GetCursorPos(&cursor);
    ::GetWindowRect(m_hWnd, &r);
    // The cursor and the window rectangle are both in screen coordinates, so they compare
    // directly. Inside the bar, OnMouseMove looks after the highlight.
    if (::PtInRect(&r, cursor)) return;
    SetTrackState(0, -1);
    KillTimer(m_nIDEvent);
    // Zero lets OnMouseMove start the timer again at the next hover.
    m_nIDEvent = 0;
}

void CMenuBar::OnLButtonDown(POINT client, BOOL doubleClick) {
    // The caption buttons are asked first because HitTest skips them, and a press on them would
    // otherwise fall through to dragging the bar.
    if (m_pMenuControl && m_pMenuControl->OnMouseMsg(WM_LBUTTONDOWN, client)) return;
    const int index = HitTest(client);
    if (index >= 0) {
        TrackPopup(index);
        return;
    }
    // Elsewhere the press drags the bar off (or back onto a side), and a double
    // click toggles between docked and floating; a fixed bar stays where it is.
    if (m_bFixed || !m_pDockContext) return;
    if (doubleClick) {
        m_pDockContext->ToggleDocking();
        return;
    }
    POINT screen = client;
    ::ClientToScreen(m_hWnd, &screen);
    m_pDockContext->StartDrag(screen);
}

void CMenuBar::OnLButtonUp(POINT client) {
    if (m_pMenuControl) m_pMenuControl->OnMouseMsg(WM_LBUTTONUP, client);
}

BOOL CMenuControl::OnMouseMsg(UINT msg, POINT client) {
    // A press records the button, moves switch its pressed look on and off, and the release acts.
    // A result of FALSE leaves the message to the caller.
    if ((m_fsState & kHidden) || !m_pBar) return FALSE;
    auto redraw = [this](int index) {
        HDC dc = ::GetDC(m_pBar->m_hWnd);
        DrawButton(dc, index);
        ::ReleaseDC(m_pBar->m_hWnd, dc);
    };
    if (msg == WM_LBUTTONDOWN) {
        for (int i = 0; i < 3; ++i) {
            if (!::PtInRect(&m_arrCaption[i], client)) continue;
            // From here the button is followed until release. The capture taken below brings moves
            // and the release to the bar even when the pointer is outside it.
            m_nTracking = i;
            m_bDown = TRUE;
            redraw(i);
            ::SetCapture(m_pBar->m_hWnd);
            return TRUE;
        }
        return FALSE;
    }
    if (m_nTracking < 0) return FALSE;
    const int index = m_nTracking;
    const BOOL inside = ::PtInRect(&m_arrCaption[index], client);
    if (msg == WM_MOUSEMOVE) {
        // The button is redrawn only when the pointer crosses its edge, not on every move.
        if (inside != m_bDown) {
            m_bDown = inside;
            redraw(index);
        }
        return TRUE;
    }
    if (msg != WM_LBUTTONUP) return FALSE;
    ::ReleaseCapture();
    // Letting go outside the button cancels the press: tracking ends and no command is posted.
    if (inside) {
        m_bDown = FALSE;
        redraw(index);
        // The order must match m_arrCaption: 0 closes, 1 restores and 2 minimizes. The index also
        // picks the check below, and minimizing has none.
        static const UINT kCommands[] = {SC_CLOSE, SC_RESTORE, SC_MINIMIZE};
        if (CWnd* child = m_pBar->GetActiveChild()) {
            const HWND h = child->m_hWnd;
            const bool refused = (index == 0 && !ChildMayClose(h)) || (index == 1 && !ChildResizable(h));
            if (!refused) ::PostMessageW(h, WM_SYSCOMMAND, kCommands[index], 0);
        }
    }
    m_nTracking = -1;
    return TRUE;
}

// ---- keys at the frame

BOOL CMenuBar::TranslateFrameMessage(MSG* msg) {
    // TRUE reports that the bar has used the message; FALSE leaves it to others. A button press
    // outside the bar drops the selection but is still passed on.
    const UINT m = msg->message;
    if (m >= WM_LBUTTONDOWN && m <= 0x020D) {
        if (msg->hwnd != m_hWnd && m_nTrackingState != 0) SetTrackState(0, -1);
        return FALSE;
    }
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP) return FALSE;
    const UINT vk = (UINT)msg->wParam;
    // Bit 29 of a key message is set while Alt is held.
    const bool alt = (msg->lParam & (1 << 29)) != 0;
    // GetKeyState is negative while a key is down, so F10 counts only without Shift, Ctrl or Alt.
    const bool plainF10 =
        vk == VK_F10 && ::GetKeyState(VK_SHIFT) >= 0 && ::GetKeyState(VK_CONTROL) >= 0 && !alt;
    if (vk == VK_MENU || plainF10) {
        if (m == WM_SYSKEYUP) {
            // Alt and F10 act on release and work as a toggle: from state 0 the first menu is
            // selected, and from state 1 the selection is dropped. While hovering, the release is
            // used up without changing anything.
            if (m_nTrackingState == 0) {
                if (m_bIgnoreAlt) {
                    m_bIgnoreAlt = FALSE;
                } else {
                    // In child-window mode the child icon comes first: the first
                    // menu is the item after it.
                    const int first = GetNextItem(m_bMDIApp ? 0 : -1, FALSE);
                    if (first >= 0) SetTrackState(1, first);
                }
            } else if (m_nTrackingState == 1) {
                SetTrackState(0, -1);
            }
            return TRUE;
        }
        // The press of Alt is used up here, while F10's WM_SYSKEYDOWN is passed on.
        return !(m == WM_SYSKEYDOWN && vk == VK_F10);
    }
    if (m == WM_SYSKEYUP) return FALSE;
    if (m_nTrackingState == 1) {
        // Arrows along the bar move the selection and arrows across it open the popup, so their
        // roles swap when the bar stands upright.
        const bool horizontal = IsHorizontalDock();
        switch (vk) {
        case VK_ESCAPE:
            SetTrackState(0, -1);
            return TRUE;
        case VK_SPACE:
            TrackPopup(m_nCurIndex);
            return TRUE;
        case VK_UP:
        case VK_DOWN:
            if (horizontal)
                TrackPopup(m_nCurIndex);
            else
                SetTrackState(1, GetNextItem(m_nCurIndex, vk == VK_UP));
            return TRUE;
        case VK_LEFT:
        case VK_RIGHT:
            if (horizontal)
                SetTrackState(1, GetNextItem(m_nCurIndex, vk == VK_LEFT));
            else
                TrackPopup(m_nCurIndex);
            return TRUE;
        default:
            break;
        }
    }
    // Virtual key codes of letters and digits equal their upper-case characters, so the code goes
    // to FindMnemonic unchanged. With Alt held no earlier selection is needed; otherwise the bar
    // must be in state 1.
    if (iswalnum((wint_t)vk) && (alt || m_nTrackingState == 1)) {
        const int index = FindMnemonic(vk);
        if (index >= 0) {
            SetTrackState(0, -1);
            TrackPopup(index);
            return TRUE;
        }
        // While the bar has the keyboard selection, a letter that matches no menu is used up, so
        // it does not end up as typed text.
        if (m_nTrackingState == 1 && !alt) return TRUE;
    }
    // Other keys end the selection and then take their usual way.
    if (m_nTrackingState == 1 || m_nTrackingState == 2) SetTrackState(0, -1);
    return FALSE;
}

// ---- the frame hook

LRESULT CMainFrameHook::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    CMenuBar* bar = m_pMenuBar;
    // MFC keeps its permanent handle maps per thread, so the bar is used only on the thread that
    // owns its window. Without a live bar and menu, messages go straight to the frame.
    if (!bar || !bar->m_hWnd || !::IsWindow(bar->m_hWnd) || !bar->m_pMenu || !bar->m_pMenu->m_hMenu ||
        ::GetWindowThreadProcessId(bar->m_hWnd, nullptr) != ::GetCurrentThreadId())
        return Default();
    switch (msg) {
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
        bar->OnSettingChange();
        break;
    case WM_NCACTIVATE:
        bar->OnFrameNcActivate((BOOL)wParam);
        break;
    case WM_INITMENUPOPUP: {
        if (HIWORD(lParam)) break; // a system menu
        const HMENU popup = (HMENU)wParam;
        // Only popups directly under the top-level menu trigger the refresh; deeper sub-menus
        // match no entry here.
        const int count = bar->m_pMenu->GetMenuItemCount();
        for (int i = 0; i < count; ++i)
            if (::GetSubMenu(bar->m_pMenu->m_hMenu, i) == popup) {
                CMenuEx::RefreshMenu(bar->m_pMenu);
                break;
            }
        // The list is filled just before the popup shows and after the refresh, so it reflects the
        // windows open at that moment.
        if (bar->m_pWindowMenu && bar->m_pWindowMenu->m_hMenu == popup) bar->FillWindowList(bar->m_pWindowMenu);
        break;
    }
    case WM_MENUSELECT:
        if (dynamic_cast<CMenuEx*>(CMenu::FromHandlePermanent((HMENU)lParam)))
            bar->OnMenuSelect((HMENU)lParam, LOWORD(wParam), HIWORD(wParam));
        break;
    case WM_MENUCHAR:
        if (auto* menu = dynamic_cast<CMenuEx*>(CMenu::FromHandlePermanent((HMENU)lParam)))
            return CMenuEx::MenuChar(LOWORD(wParam), HIWORD(wParam), menu);
        break;
    default:
        // The message number comes from a call at run time, so it cannot be a case label.
        if (msg == CMenuBar::GetMenuMessage()) return (LRESULT)bar->m_pMenu->m_hMenu;
        break;
    }
    return Default();
}

// ---- the window list

void CMenuBar::FillWindowList(CMenuEx* menu) {
    if (!menu || !menu->m_hMenu) return;
    // The list starts at the first window entry; everything from there is made anew.
    int first = -1;
    const int count = menu->GetMenuItemCount();
    for (int pos = 0; pos < count; ++pos) {
        const UINT id = menu->GetMenuItemID(pos);
        // GetMenuItemID returns -1 for an entry that opens a sub-menu. As an unsigned number that
        // is above 0xFF00, so without the first test a sub-menu would be taken for the start of
        // the list and deleted.
        if (id != (UINT)-1 && id >= kFirstWindowId) {
            first = pos;
            break;
        }
    }
    // A separator is owed only when no list was there. Otherwise the earlier one still stands
    // before the first window entry, because deletion starts at that entry and works from the back
    // so that positions stay valid.
    bool owedSeparator = first < 0;
    if (first >= 0)
        for (int pos = count - 1; pos >= first; --pos) menu->DeleteItem((UINT)pos, MF_BYPOSITION);

    auto* frame = dynamic_cast<CFrameWnd*>(m_pFrame);
    auto* view = frame ? dynamic_cast<CKestrovaSView*>(frame->GetActiveView()) : nullptr;
    // The old entries are already gone by now, so without a view the menu simply has no window
    // list.
    if (!view || !view->m_hWnd) return;
    UINT nextId = kFirstWindowId;
    int listed = 0;
    auto append = [&](HWND window, XeChild* entry) {
        if (entry) entry->m_nCommandID = (int)nextId;
        if (owedSeparator) {
            menu->AppendItem(MF_SEPARATOR, 0, nullptr, 0x8000);
            // The separator waits for the first entry, so a menu with no windows does not end in a
            // stray line.
            owedSeparator = false;
        }
        WCHAR title[512] = {};
        ::GetWindowTextW(window, title, 512);
        // The first window titled Log becomes "&1 Log" with id 0xFF00, the ninth starts with "&9".
        // The limit of nine keeps the mnemonic to one digit.
        const std::u16string text = u"&" + std::u16string(1, (char16_t)(u'0' + listed + 1)) + u" " + title;
        menu->AppendItem(MF_STRING, nextId, text.c_str());
        ++nextId;
        ++listed;
    };
    auto more = [&]() { menu->AppendItem(MF_STRING, kMoreWindowsId, u"&More windows..."); };

    // The shown windows in window order.
    const int n = view->m_children.Count();
    int walked = 0;
    for (HWND h = ::GetWindow(view->m_hWnd, GW_CHILD); h && walked < n; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (!::IsWindow(h)) break;
        auto* child = dynamic_cast<Xe_ChildDialog*>(CWnd::FromHandlePermanent(h));
        if (!child) continue;
        // Only windows of the child class count toward n, so other children of the view cannot end
        // the walk early.
        ++walked;
        if (!::IsWindowVisible(h) || !::IsWindowEnabled(h)) continue;
        // The limit is tested before adding, so nine windows fit exactly and a tenth brings the
        // extra entry instead.
        if (listed == kListedWindows) {
            more();
            return;
        }
        append(h, view->m_children.FindByWindow(child));
        // The entry was just appended, so it is the last one in the menu and can be checked by
        // position.
        if (child == view->m_pActiveChild)
            ::CheckMenuItem(menu->m_hMenu, (UINT)(menu->GetMenuItemCount() - 1), MF_BYPOSITION | MF_CHECKED);
    }
    // Then the minimized ones, which the view hides, newest entry first.
    for (int k = n - 1; k >= 0; --k) {
        XeChild* entry = view->m_children.GetItem(k);
        if (!entry || !entry->m_pWnd || !::IsWindow(entry->m_pWnd->m_hWnd)) continue;
        // The shown windows are already listed, so this pass takes only those with the minimized
        // style and goes on with the same numbering and limit.
        if (!(::GetWindowLongW(entry->m_pWnd->m_hWnd, GWL_STYLE) & WS_MINIMIZE)) continue;
        if (listed == kListedWindows) {
            more();
            return;
        }
        append(entry->m_pWnd->m_hWnd, entry);
    }
}
