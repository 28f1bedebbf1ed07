// The view's child windows: opening and placing them, the one active child, the
// items standing in for minimised windows, cycling with Ctrl+Tab and closing.
#include <xeport/commctrl.h>
#include <xeport/sysparams.h>
#include <xeport/userframe.h>
#include <xeport/vkeys.h>

#include <algorithm>
#include <typeinfo>

#include "XeHostFrame/KestrovaSView.h"
#include "XeHostFrame/MainFrame.h"
#include "XePlatformLib/Xe_SystemHelpers.h"

namespace {

// GetKeyState gives the key state as of the message being handled, not of this instant, so
// modifiers read in PreTranslateMessage match the key press they came with. The high bit is the
// "down" bit.
bool KeyDown(int key) {
    return (::GetKeyState(key) & 0x8000) != 0;
}

// The child window object of a handle, only when it is exactly a child window.
Xe_ChildDialog* ChildOf(HWND hwnd) {
    // FromHandlePermanent finds only objects already attached to a handle and makes no temporary
    // wrapper. The typeid test is exact, so a class derived from Xe_ChildDialog does not count as
    // a child here.
    if (!hwnd || !::IsWindow(hwnd)) return nullptr;
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    return wnd && typeid(*wnd) == typeid(Xe_ChildDialog) ? static_cast<Xe_ChildDialog*>(wnd) : nullptr;
}

// The child window object when it is still one of the view's child windows. A child
// destroyed without telling the view has deleted itself, so the pointer is only
// compared, never followed, until a window of the view answers for it.
Xe_ChildDialog* LiveChild(HWND view, const Xe_ChildDialog* child) {
    // The search runs through the view's direct child windows and returns through ChildOf, so a
    // match of another type still yields null.
    if (!child || !view) return nullptr;
    for (HWND h = ::GetWindow(view, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (CWnd::FromHandlePermanent(h) == child) return ChildOf(h);
    return nullptr;
}

// Accepts null and objects whose window was never created, so callers can test member controls and
// optional children without a check of their own.
bool IsLiveWindow(const CWnd* wnd) {
    return wnd && wnd->m_hWnd && ::IsWindow(wnd->m_hWnd);
}

bool IsMaximized(const CWnd* wnd) {
    return IsLiveWindow(wnd) && (GetWindowLongW(wnd->m_hWnd, GWL_STYLE) & WS_MAXIMIZE);
}

bool IsMinimized(const CWnd* wnd) {
    return IsLiveWindow(wnd) && (GetWindowLongW(wnd->m_hWnd, GWL_STYLE) & WS_MINIMIZE);
}

// The child window below (or above) one in the z-order, others passed over; null
// at the end of the stack.
Xe_ChildDialog* ChildBelow(HWND from, UINT direction) {
    for (HWND h = ::GetWindow(from, direction); h; h = ::GetWindow(h, direction))
        if (Xe_ChildDialog* child = ChildOf(h)) return child;
    return nullptr;
}

// A title longer than 256 characters is cut to fit the buffer, and a null handle gives an empty
// string.
Xe_WString WindowTitle(HWND hwnd) {
    WCHAR text[257] = {};
    if (hwnd) ::GetWindowTextW(hwnd, text, 257);
    return Xe_WString(text);
}

} // namespace

// ---- opening

POINT CKestrovaSView::CenterChildRect(RECT area, int W, int H, int w, int h) const {
    RECT view{};
    GetWindowRect(&view);
    if (W > 0) area.right = area.left + W + w;
    if (H > 0) area.bottom = area.top + H + h;
    const int width = area.right - area.left, height = area.bottom - area.top;
    // Between 0 and 100 an extent of 40 lands at 50 - 20 = 30. The upper limit is applied last, so
    // an extent of 120 ends at -20: its far edge meets hi and the excess lies before lo.
    auto centre = [](int lo, int hi, int extent) {
        int at = (lo + hi) / 2 - extent / 2;
        if (at < lo) at = lo;
        if (at + extent > hi) at = hi - extent;
        return at;
    };
    POINT pt{centre(view.left, view.right, width), centre(view.top, view.bottom, height)};
    // The centring used screen coordinates, while the placement of a child window is relative to
    // its parent's client area.
    ScreenToClient(&pt);
    return pt;
}

// Gives the rectangle for a form without a size of its own. With a client width of 700 and a
// horizontal step of 20, the offset is (100 / 20 + 1) * 20 = 120, so the first rectangle is 580
// wide and the height gives up the same six steps, measured vertically.
RECT CKestrovaSView::NextCascadeRect() {
    RECT client{};
    GetClientRect(&client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    // The floor of 1 keeps the two divisions by step from dividing by zero.
    const int step = std::max(1, m_nCascadeStepX);
    // A width already a whole number of steps still gains one.
    m_nCascadeOffsetX = (width / 7 / step + 1) * step;
    m_nCascadeOffsetY = (m_nCascadeOffsetX / step) * m_nCascadeStepY;
    // In the example the right edge goes from 580 to 700 in six steps. At 700 it is no longer
    // inside the client, and the cascade starts again at the origin.
    if (!IsRectEmpty(&m_rcCascade) && m_rcCascade.right < client.right) {
        OffsetRect(&m_rcCascade, m_nCascadeStepX, m_nCascadeStepY);
    } else {
        m_rcCascade = RECT{0, 0, width - m_nCascadeOffsetX, height - m_nCascadeOffsetY};
    }
    return m_rcCascade;
}

// Opens the form of a shortcut entry in a new child window. Returns -1 when the frame, entry, form
// or window is lacking; otherwise the handle of the form control, or 0 if that control has no live
// window.
LRESULT CKestrovaSView::OnOpenWindow(WPARAM wParam, LPARAM lParam) {
    auto* entry = (XeICon*)wParam;
    auto* form = (XeForm*)lParam;
    if (!m_pFrame) m_pFrame = dynamic_cast<CMainFrame*>(GetParentFrame());
    if (!m_pFrame || !entry) return -1;
    // A caller may pass only the entry; its form id then selects the form from the frame's list.
    if (!form) form = m_pFrame->m_forms.FindById(entry->m_strForm.IsEmpty() ? u"" : (const WCHAR*)entry->m_strForm);
    if (!form) return -1;

    int w = 0, h = 0;
    GetCurrentChildFrmClientAreaAdjustEx(form->m_bTitle, form->m_bStatusBar, form->m_bBorder, form->m_bResize, &w,
                                         &h, nullptr);
    if (form->m_bOverlapped == 0 && (form->m_bBorder == 1 || form->m_bResize == 1)) {
        w -= 2 * GetSystemMetrics(SM_CXEDGE);
        h -= 2 * GetSystemMetrics(SM_CYEDGE);
    }
    const int W = form->m_nRight - form->m_nLeft, H = form->m_nBottom - form->m_nTop;
    // One positive extent is enough to use the form's own rectangle; the cascade serves forms with
    // neither. w and h widen the area by what the frame takes.
    RECT area = W > 0 || H > 0 ? RECT{form->m_nLeft, form->m_nTop, form->m_nLeft + W + w, form->m_nBottom + h}
                               : NextCascadeRect();
    if (m_pFrame->m_bMDI == 0 && GetFrameHwnd()) ::ShowWindow(GetFrameHwnd(), SW_SHOW);

    auto* child = new Xe_ChildDialog(this);
    if (!child->Create(130, this)) {
        // Without a window nothing else will dispose of the object, and no record or entry names
        // it yet, so it is deleted here.
        delete child;
        return -1;
    }
    auto* record = new XeChild;
    record->m_pWnd = child;
    m_children.Add(record);
    // The entry gets the handle before OpenForm and the show commands run, because
    // OnChildMinimized looks the entry up by window.
    entry->m_hWnd = child->m_hWnd;
    child->ShowWindow(SW_HIDE);

    // Read before the new child is activated, so this is still the child that was in front until
    // now.
    Xe_ChildDialog* active = GetActiveChild();
    // State 0 opens minimised, 1 maximised and other values as a normal window. Style 3 is a
    // normal window that also asks for a fixed frame.
    int state = form->m_nOpenStyle, fixed = form->m_nOpenStyle == 3 ? 1 : 0;
    if (form->m_nOpenStyle != 1 && active && IsMaximized(active)) {
        // Beside a maximised window every new one opens maximised too.
        state = 1;
        fixed = 0;
    }
    child->SetFixedFrame(fixed);
    child->OpenForm(entry, *form);
    if (state == 1 && form->m_bStatusBar && IsLiveWindow(&child->m_statusBar))
        child->m_statusBar.ShowWindow(SW_SHOW);
    // The next cascade continues from this window's area, even when the area came from the form
    // and not from the cascade.
    m_rcCascade = area;

    const POINT centred = CenterChildRect(area, W, H, w, h);
    // -1 asks for centring, separately for each axis, so a form can have a fixed left edge and a
    // centred top.
    const int left = form->m_nLeft == -1 ? centred.x : form->m_nLeft;
    const int top = form->m_nTop == -1 ? centred.y : form->m_nTop;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.flags = 0;
    // The window stays hidden while it is placed; the commands below make it appear in its final
    // state.
    placement.showCmd = SW_HIDE;
    // The maximised position lies one frame width outside the client area, which pushes the left
    // and top borders out of sight.
    placement.ptMaxPosition = POINT{-GetSystemMetrics(SM_CXFRAME), -GetSystemMetrics(SM_CYFRAME)};
    placement.rcNormalPosition = area;
    // Moves the rectangle to the chosen corner without changing its size.
    OffsetRect(&placement.rcNormalPosition, left - area.left, top - area.top);
    ::SetWindowPlacement(child->m_hWnd, &placement);

    if (state == 0) {
        child->SendMessage(WM_SIZE, SIZE_MINIMIZED);
        child->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    } else if (state == 1) {
        child->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
        // Fallback for when the system command left the window unmaximised. The liveness test
        // comes first because the command is handled before SendMessage returns and may have
        // closed the window.
        if (IsLiveWindow(child) && !IsMaximized(child)) child->ShowWindow(SW_SHOWMAXIMIZED);
        SetActiveChild(child, 0);
    } else {
        child->ShowWindow(SW_SHOW);
        SetActiveChild(child, 0);
    }
    if (m_pFrame->m_bMDI == 0 && IsLiveWindow(child)) {
        child->ShowCaption(0);
        m_pFrame->FitActiveChild();
    }
    return IsLiveWindow(&child->m_formControl) ? (LRESULT)child->m_formControl.m_hWnd : 0;
}

// ---- activation

Xe_ChildDialog* CKestrovaSView::GetActiveChild() const {
    return LiveChild(m_hWnd, m_pActiveChild);
}

// Makes a child the active one and returns the one that was active before. The order is:
// deactivate the old child, store the new one, restore or maximise it, then activate it. A null or
// dead child clears the active child instead.
Xe_ChildDialog* CKestrovaSView::SetActiveChild(Xe_ChildDialog* given, int click) {
    Xe_ChildDialog* previous = GetActiveChild();
    Xe_ChildDialog* child = LiveChild(m_hWnd, given);
    if (!child) {
        m_pActiveChild = nullptr;
        if (m_pFrame) {
            m_pFrame->m_bNoChildButtons = 1;
            m_pFrame->m_bButtonHot = 0;
            // A WM_NCPAINT with wParam 1 repaints the whole non-client area, so the frame redraws
            // with the two button fields just set.
            if (HWND frame = GetFrameHwnd()) ::SendMessageW(frame, WM_NCPAINT, 1, 0);
        }
        return previous;
    }
    if (child == previous) return previous;
    int maximize = 0;
    if (IsLiveWindow(previous)) {
        SendDeactivate(previous, child);
        // The maximised state passes from child to child: leaving a maximised one maximises the
        // next. With no live previous child in MDI mode, the child's own saved state decides.
        maximize = IsMaximized(previous) ? 1 : 0;
    } else if (m_pFrame && m_pFrame->m_bMDI == 1) {
        maximize = child->m_nSavedState == 1 ? 1 : 0;
    }
    // Stored before the commands below, so handlers that ask for the active child while they run
    // already get the new one.
    m_pActiveChild = child;
    if (!IsLiveWindow(child)) return previous;
    if (IsMinimized(child)) {
        child->SendMessage(WM_SYSCOMMAND, maximize ? SC_MAXIMIZE : SC_RESTORE);
        // State 2 means a list item stands in for the minimised window; once the window is back,
        // that item has to go.
        if (XeICon* entry = child->GetShortcut(); entry && entry->m_nState == 2) {
            const int item = FindItemByData(entry);
            if (item >= 0) GetListCtrl().DeleteItem(item);
        }
    } else if (maximize) {
        // Cleared before the command and read after it. If it comes back as 1 the child declined,
        // so it is activated at its present size and the forced maximise is skipped.
        child->m_bCommandRefused = 0;
        child->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
        if (child->m_bCommandRefused == 1) {
            SendActivate(previous, child, click);
            return previous;
        }
        if (IsLiveWindow(child) && !IsMaximized(child)) {
            child->SetRedraw(FALSE);
            child->ShowWindow(SW_SHOWMAXIMIZED);
            child->SetRedraw(TRUE);
        }
    }
    SendActivate(previous, child, click);
    return previous;
}

// Windows sends WM_ACTIVATE only to top-level windows, so the view itself has to tell its
// children. The second message draws the caption as inactive.
void CKestrovaSView::SendDeactivate(Xe_ChildDialog* old, Xe_ChildDialog* next) {
    if (!IsLiveWindow(old)) return;
    old->SendMessage(WM_ACTIVATE, WA_INACTIVE, (LPARAM)(next ? next->m_hWnd : nullptr));
    old->SendMessage(WM_NCACTIVATE, 0);
}

void CKestrovaSView::SendActivate(Xe_ChildDialog*, Xe_ChildDialog* next, int click) {
    if (!IsLiveWindow(next)) return;
    next->SendMessage(WM_NCACTIVATE, 1);
    next->SendMessage(WM_ACTIVATE, click ? WA_CLICKACTIVE : WA_ACTIVE);
    // The messages above run handlers that may destroy the window, so it is tested again before
    // more calls on it.
    if (!IsLiveWindow(next)) return;
    // Raising the child keeps the z-order a record of recent use, which Ctrl+Tab and the choice of
    // a successor rely on. SWP_NOACTIVATE limits the call to the order.
    next->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    HWND focus = ::GetFocus();
    // Focus already inside the child stays where it is, so a click on one of its controls does not
    // lose the focus to the child window.
    if (focus != next->m_hWnd && !::IsChild(next->m_hWnd, focus)) next->SetFocus();
    if (next->m_form.m_nOpenStyle == 1 && next->m_form.m_bResize == 0) next->ShowWindow(SW_SHOWMAXIMIZED);
    if (!next->m_menu.GetMenu()) {
        next->UpdateWindowState();
    } else if (m_pFrame && IsLiveWindow(&m_pFrame->m_menuBar)) {
        m_pFrame->m_menuBar.m_pWindowMenu = next->m_pWindowMenu;
        m_pFrame->m_menuBar.SetMenu(next->m_menu.GetMenu());
    }
    next->RefreshFrameTitle();
}

// Activates a child by handle, and does nothing when no child is active. A handle that ChildOf
// does not accept clears the active child.
void CKestrovaSView::ActivateChild(HWND hwnd) {
    Xe_ChildDialog* active = GetActiveChild();
    if (!active) return;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    // When the active child is maximised, the target is maximised before the switch unless its
    // placement already says so.
    if (IsMaximized(active) && ::GetWindowPlacement(hwnd, &placement) && placement.showCmd != SW_SHOWMAXIMIZED)
        ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    SetActiveChild(ChildOf(hwnd), 0);
}

// ---- shortcuts and their windows

void CKestrovaSView::OpenItem(XeICon* entry) {
    // A null entry stands for the one held in m_pDragEntry.
    if (!entry) entry = m_pDragEntry;
    if (!entry) return;
    if (entry->m_hWnd) {
        if (entry->m_nState == 2) {
            // The state is reset and the item removed before activation, so SetActiveChild finds
            // state 0 and does not look for the item again.
            entry->m_nState = 0;
            const int item = FindItemByData(entry);
            if (item >= 0) GetListCtrl().DeleteItem(item);
        }
        SetActiveChild(ChildOf(entry->m_hWnd), 0);
        return;
    }
    // Instance 0 is a template: it stays in the list and a copy gets the window. Instance 1 holds
    // the window itself, so its item leaves the list while the window is open.
    if (entry->m_nInstance == 0) {
        entry = NewWindowEntry(entry);
    } else if (entry->m_nInstance == 1) {
        const int item = FindItemByData(entry);
        if (item >= 0) GetListCtrl().DeleteItem(item);
    }
    SendMessage(XE_WM_OPENWINDOW, (WPARAM)entry, 0);
    if (entry->m_nState != 2) entry->m_nState = 0;
}

// Makes the entry for one window, either a copy or a blank one in the frame's shortcut colours.
// The frame's list holds it until DeleteWindowEntry takes it out and frees it.
XeICon* CKestrovaSView::NewWindowEntry(const XeICon* copyOf) {
    auto* entry = new XeICon;
    if (copyOf) {
        entry->Copy(*copyOf);
    } else if (m_pFrame) {
        entry->m_crText = m_pFrame->m_crShortcutText;
        entry->m_crBack = m_pFrame->m_crShortcutBack;
    }
    // A handle copied from the source would make OpenItem activate that other window instead of
    // opening a new one.
    entry->m_hWnd = nullptr;
    entry->m_nInstance = 2;
    entry->m_nState = 0;
    if (m_pFrame) entry->m_nNumber = m_pFrame->m_shortcuts.Add(entry) + 1;
    return entry;
}

// The drag pointer, the list item and the frame's list all refer to the entry, so each reference
// goes before the delete.
void CKestrovaSView::DeleteWindowEntry(XeICon* entry) {
    if (!entry) return;
    if (m_pDragEntry == entry) m_pDragEntry = nullptr;
    const int item = FindItemByData(entry);
    if (item >= 0) GetListCtrl().DeleteItem(item);
    if (m_pFrame) m_pFrame->m_shortcuts.Remove(entry);
    delete entry;
}

// ---- maximising, minimising, closing

LRESULT CKestrovaSView::OnChildMaximized(WPARAM wParam, LPARAM) {
    for (int i = 0; i < m_children.Count(); ++i) {
        Xe_ChildDialog* other = LiveChild(m_hWnd, m_children.GetItem(i)->m_pWnd);
        if (!other || other->m_hWnd == (HWND)wParam || !IsMaximized(other)) continue;
        // Turning redraw back on also sets the visible style, so a child that was hidden has to be
        // hidden again afterwards.
        const bool wasVisible = other->IsWindowVisible();
        other->SetRedraw(FALSE);
        other->ModifyStyle(WS_MAXIMIZE, 0);
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        ::GetWindowPlacement(other->m_hWnd, &placement);
        const RECT& r = placement.rcNormalPosition;
        other->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                            SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
        other->SetRedraw(TRUE);
        if (!wasVisible && other->IsWindowVisible()) other->ShowWindow(SW_HIDE);
        break;
    }
    return 0;
}

// Hands activation to the child directly below when the active one is being minimised. If there is
// none, or it is minimised itself, no child stays active.
LRESULT CKestrovaSView::OnChildMinimizing(WPARAM wParam, LPARAM) {
    auto* child = (Xe_ChildDialog*)wParam;
    if (!child || child != GetActiveChild()) return 0;
    Xe_ChildDialog* below = ChildBelow(child->m_hWnd, GW_HWNDNEXT);
    if (below && !IsMinimized(below)) {
        // The steps of SetActiveChild are done here without its maximise branch, so the minimising
        // child's maximised state is not passed on.
        SendDeactivate(child, below);
        m_pActiveChild = below;
        SendActivate(child, below, 0);
    } else {
        SetActiveChild(nullptr);
    }
    return 0;
}

// The first slot is at the lower left. With a client bottom of 600, a text height of 16 and an
// icon height of 32, its y is 600 - 32 - 32 - 10 = 526.
void CKestrovaSView::ResetMinimizedSlot() {
    RECT client{};
    GetClientRect(&client);
    m_ptMinSlot = POINT{client.left + 20, client.bottom - 2 * GetTextHeight() - m_sizeIcon.cy - 10};
}

void CKestrovaSView::AdvanceMinimizedSlot() {
    RECT client{};
    GetClientRect(&client);
    const int T = GetTextHeight();
    const int leftMargin = m_pFrame ? m_pFrame->m_nShortcutLeftMargin : 0;
    const int topMargin = m_pFrame ? m_pFrame->m_nShortcutTopMargin : 0;
    // Tests whether the next slot would still fit. With a left margin of 40, an icon 32 wide and a
    // client 800 wide, 668 moves on to 740, but from 740 the next would end at 844, so the row
    // wraps to x = 20 and goes up.
    if (m_ptMinSlot.x + leftMargin + 2 * m_sizeIcon.cx > client.right) {
        // If the client height has changed since the last layout, or the slot lies below the
        // client, the row is first measured anew from the bottom.
        if (client.bottom != m_rcLastClient.bottom || m_ptMinSlot.y >= client.bottom)
            m_ptMinSlot.y = client.bottom - m_sizeIcon.cy - T;
        m_ptMinSlot.x = 20;
        m_ptMinSlot.y -= topMargin + m_sizeIcon.cy + T;
    } else {
        m_ptMinSlot.x += leftMargin + m_sizeIcon.cx;
    }
}

// Slots fill from left to right and then upwards, so the last one taken is the rightmost in the
// highest row. A result of 0, 0 means none is taken.
POINT CKestrovaSView::FindLastMinimizedSlot() const {
    POINT best{0, 0};
    bool found = false;
    if (!m_pFrame) return best;
    for (int i = 0; i < m_pFrame->m_shortcuts.Count(); ++i) {
        const XeICon* e = m_pFrame->m_shortcuts.GetItem(i);
        if (!e->m_nMinX && !e->m_nMinY) continue;
        // An item moved from its slot no longer marks the end of the row, except for instance 1
        // entries, which still count.
        if (e->m_bMinMoved && e->m_nInstance != 1) continue;
        if (!found || e->m_nMinY < best.y || (e->m_nMinY == best.y && e->m_nMinX >= best.x)) {
            best = POINT{e->m_nMinX, e->m_nMinY};
            found = true;
        }
    }
    return best;
}

LRESULT CKestrovaSView::OnChildMinimized(WPARAM wParam, LPARAM lParam) {
    if (!m_pFrame) return 0;
    XeICon* entry = m_pFrame->m_shortcuts.FindByWindow((HWND)wParam);
    if (!entry) return 0;
    if (lParam == 1) {
        entry->m_nState = 1;
        if (entry->m_nInstance == 1) {
            const int item = InsertItem(GetListCtrl().GetItemCount(), entry, nullptr);
            if (item >= 0) GetListCtrl().SetItemPosition(item, POINT{entry->m_nX, entry->m_nY});
            // With the handle cleared, the next OpenItem opens a new window instead of activating
            // this one.
            entry->m_hWnd = nullptr;
        }
        return 0;
    }
    entry->m_nState = 2;
    // A slot is assigned once and then kept, so a window minimised again returns to its earlier
    // place. Zero in both coordinates means no slot yet.
    if (!entry->m_nMinX && !entry->m_nMinY) {
        if (!m_ptMinSlot.x && !m_ptMinSlot.y) ResetMinimizedSlot();
        RECT client{};
        GetClientRect(&client);
        if (!PtInRect(&client, m_ptMinSlot)) AdvanceMinimizedSlot();
        const POINT last = FindLastMinimizedSlot();
        // The new slot follows the last one taken. After an item at 20, 526, a margin of 40 and an
        // icon 32 wide give 92, 526 if the client has room.
        if (last.x || last.y) {
            m_ptMinSlot.x = last.x;
            if (m_ptMinSlot.y >= last.y) m_ptMinSlot.y = last.y;
            AdvanceMinimizedSlot();
        } else {
            ResetMinimizedSlot();
        }
        entry->m_nMinX = m_ptMinSlot.x;
        entry->m_nMinY = m_ptMinSlot.y;
    }
    const Xe_WString title = WindowTitle(entry->m_hWnd);
    const int item = InsertItem(GetListCtrl().GetItemCount(), entry, title.IsEmpty() ? u"" : (const WCHAR*)title);
    if (item >= 0) GetListCtrl().SetItemPosition(item, POINT{entry->m_nMinX, entry->m_nMinY});
    return 0;
}

// Moves the minimised slots with the bottom edge when the view changes height. With a band of 74
// and a bottom going from 600 to 700, an item at 526 moves to 626; going back, 626 + 74 is not
// below 600, so it is set to 526.
void CKestrovaSView::KeepMinimizedItemsAtBottom() {
    RECT client{};
    GetClientRect(&client);
    const int B = client.bottom, D = B - m_rcLastClient.bottom;
    const int band = m_sizeIcon.cy + 2 * GetTextHeight() + 10;
    if (m_pFrame) {
        for (int i = 0; i < m_pFrame->m_shortcuts.Count(); ++i) {
            XeICon* e = m_pFrame->m_shortcuts.GetItem(i);
            if (!e->m_nMinX && !e->m_nMinY) continue;
            if (e->m_nMinY + band < B) {
                // While the view shrinks, items already at or above the top edge are not pushed
                // further out.
                if (!(e->m_nMinY <= 0 && D <= 0)) e->m_nMinY += D;
            } else {
                e->m_nMinY = B - band;
            }
            // This entry is shown as a plain shortcut at its own position, so only its stored slot
            // moves.
            if (e->m_nInstance == 1 && e->m_nState == 1) continue;
            const int item = FindItemByData(e);
            if (item >= 0) GetListCtrl().SetItemPosition(item, POINT{e->m_nMinX, e->m_nMinY});
        }
    }
    if (m_ptMinSlot.y && D != 0 && D < B) m_ptMinSlot.y += D;
    // Saved last, because the height change above and AdvanceMinimizedSlot both compare against
    // the previous size.
    m_rcLastClient = client;
}

void CKestrovaSView::OnSize(UINT type, int cx, int cy) {
    CListView::OnSize(type, cx, cy);
    if (m_pFrame && m_pFrame->m_bMDI == 1) KeepMinimizedItemsAtBottom();
    if (m_pFrame) m_pFrame->FitActiveChild();
}

// Drops a closing child's record, frees the entry made for it and chooses the child that follows.
// lParam 1 says the closing child was maximised. A child without a record is ignored.
LRESULT CKestrovaSView::OnChildClosed(WPARAM wParam, LPARAM lParam) {
    auto* closing = (Xe_ChildDialog*)wParam;
    XeChild* record = m_children.FindByWindow(closing);
    if (!record) return 0;
    const bool wasActive = closing == m_pActiveChild;
    if (!wasActive) {
        // An inactive child is activated before it goes. wasActive keeps the earlier answer, so
        // its successor is later taken from the records and not from the z-order.
        SetActiveChild(closing, 0);
    } else if (m_pFrame && m_pFrame->m_dockBars.Count() > 0) {
        if (XeKestrovaXBar* bar = m_pFrame->m_dockBars.GetItem(0)->m_pBar; IsLiveWindow(bar)) bar->SetFocus();
    }
    XeICon* entry = IsLiveWindow(closing) ? closing->GetShortcut() : nullptr;
    const HWND closingHwnd = IsLiveWindow(closing) ? closing->m_hWnd : nullptr;
    m_children.Remove(record);
    delete record;
    // Instance 2 entries exist for one window and go with it; the others stay in the frame's list.
    if (entry && entry->m_nInstance == 2) DeleteWindowEntry(entry);

    if (m_children.Count() == 0) {
        SetActiveChild(nullptr);
        if (m_pFrame && m_pFrame->m_menu.GetMenu() && IsLiveWindow(&m_pFrame->m_menuBar)) {
            m_pFrame->m_menuBar.SetMenu(m_pFrame->m_menu.GetMenu());
        } else if (m_pFrame) {
            m_pFrame->m_bNoChildButtons = 1;
            m_pFrame->m_bButtonHot = 0;
            if (HWND frame = GetFrameHwnd()) ::SendMessageW(frame, WM_NCPAINT, 1, 0);
        }
        return 0;
    }
    Xe_ChildDialog* next = nullptr;
    if (m_children.Count() == 1) {
        next = LiveChild(m_hWnd, m_children.GetItem(0)->m_pWnd);
    } else {
        // The child below in the z-order is the one used before, so it comes next. The first
        // record serves when there is none.
        if (wasActive && closingHwnd) next = ChildBelow(closingHwnd, GW_HWNDNEXT);
        if (!next) next = LiveChild(m_hWnd, m_children.GetItem(0)->m_pWnd);
    }
    if (!IsLiveWindow(next)) return 0;
    const bool closingMaximized = lParam == 1;
    // A minimised successor stays minimised unless the closing child was maximised; otherwise only
    // the menu or window state is brought up to date for it.
    if (closingMaximized || !IsMinimized(next)) {
        SetActiveChild(next, 0);
        next->RefreshFrameTitle();
        if (closingMaximized)
            if (XeICon* e = next->GetShortcut(); e && e->m_nState == 2) {
                const int item = FindItemByData(e);
                if (item >= 0) GetListCtrl().DeleteItem(item);
            }
    } else if (next->m_menu.GetMenu() && m_pFrame && IsLiveWindow(&m_pFrame->m_menuBar)) {
        m_pFrame->m_menuBar.m_pWindowMenu = next->m_pWindowMenu;
        m_pFrame->m_menuBar.SetMenu(next->m_menu.GetMenu());
    } else {
        next->UpdateWindowState();
    }
    return 0;
}

// ---- keys, focus, captions, closing all

BOOL CKestrovaSView::PreTranslateMessage(MSG* msg) {
    if (IsLiveWindow(&m_toolTip)) m_toolTip.RelayEvent(msg);
    const bool multi = m_pFrame && m_pFrame->m_bMDI == 1;
    const bool ctrl = KeyDown(VK_CONTROL), shift = KeyDown(VK_SHIFT), alt = KeyDown(VK_MENU);
    if (msg->message == WM_KEYDOWN) {
        const UINT key = (UINT)msg->wParam;
        if ((key == VK_TAB || key == VK_F6) && ctrl && !alt && multi && GetActiveChild()) {
            const UINT direction = shift ? GW_HWNDPREV : GW_HWNDNEXT;
            const UINT wrap = shift ? GW_HWNDLAST : GW_HWNDFIRST;
            int count = 0;
            for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
                if (ChildOf(h)) ++count;
            HWND at = m_pActiveChild->m_hWnd;
            Xe_ChildDialog* reached = nullptr;
            // Activation raises a child to the top, so single steps would only swap two windows;
            // the depth therefore grows with each press. From A, B, C the first press takes B,
            // giving B, A, C; two steps then take C, giving C, B, A; two more take A. The guard
            // ends the walk if too few children are found.
            for (int steps = 0, guard = 0; steps < m_nCtrlTabDepth && guard <= count * (m_nCtrlTabDepth + 1); ++guard) {
                HWND next = ::GetWindow(at, direction);
                if (!next) next = ::GetWindow(at, wrap);
                if (!next || next == at) break;
                at = next;
                // Other child windows of the view are passed over without counting as a step.
                if (Xe_ChildDialog* child = ChildOf(at)) {
                    reached = child;
                    ++steps;
                }
            }
            if (reached && reached != m_pActiveChild) {
                m_nCtrlTabDepth += shift ? -1 : 1;
                // At most count - 1 steps are useful, since one more would come back to the
                // starting child. Shift lowers the depth again, but not below 1.
                m_nCtrlTabDepth = std::max(1, std::min(m_nCtrlTabDepth, count - 1));
                SetActiveChild(reached, 0);
            } else {
                m_nCtrlTabDepth = 1;
            }
            return TRUE;
        }
        // Looks upwards from the focused window for a dock bar and lets that bar's own chain
        // translate the key.
        if (key == VK_TAB && msg->hwnd != m_hWnd) {
            for (HWND h = ::GetParent(::GetFocus()); h; h = ::GetParent(h))
                if (auto* bar = dynamic_cast<XeKestrovaXBar*>(CWnd::FromHandlePermanent(h)))
                    return CWnd::WalkPreTranslateTree(bar->m_hWnd, msg);
        }
        if (key == VK_F4 && ctrl && multi && GetActiveChild()) {
            // Posted and not sent, so the child closes after this key message has been dealt with.
            m_pActiveChild->PostMessage(WM_SYSCOMMAND, SC_CLOSE, (LPARAM)0xFFFF0000);
            m_nCtrlTabDepth = 1;
        }
    } else if (msg->message == WM_KEYUP && m_nCtrlTabDepth > 1 && !ctrl) {
        // A key released while Ctrl is up ends the cycle, and the next one starts with the
        // neighbouring child. A key type of 0 keeps the depth.
        if (!m_pFrame || m_pFrame->m_nCtrlTabKeyType != 0) m_nCtrlTabDepth = 1;
    }
    return CListView::PreTranslateMessage(msg);
}

void CKestrovaSView::OnSetFocus(HWND old) {
    CListView::OnSetFocus(old);
    // The view does not keep the focus while a child is active, so returning to it lands in that
    // child.
    if (Xe_ChildDialog* active = GetActiveChild()) active->SetFocus();
}

void CKestrovaSView::OnDestroy() {
    // The view deletes itself with its window: the frame must not keep naming it.
    if (m_pFrame && m_pFrame->m_pView == this) m_pFrame->m_pView = nullptr;
    CListView::OnDestroy();
    // Goes backwards because closing a child can remove its record, which would shift the records
    // still to come.
    for (int i = m_children.Count() - 1; i >= 0; --i) {
        if (Xe_ChildDialog* child = LiveChild(m_hWnd, m_children.GetItem(i)->m_pWnd)) child->DestroyWindow();
    }
}

void CKestrovaSView::ShowChildCaptions(int show) {
    const UINT flags = SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER;
    for (int i = 0; i < m_children.Count(); ++i) {
        Xe_ChildDialog* child = LiveChild(m_hWnd, m_children.GetItem(i)->m_pWnd);
        if (!child) continue;
        // WS_CAPTION is made of two style bits, one of them the plain border, so both must be set
        // to count as a caption.
        const bool has = (child->GetStyle() & WS_CAPTION) == WS_CAPTION;
        if (show && !has) child->ModifyStyle(0, WS_CAPTION, flags);
        if (!show && has) child->ModifyStyle(WS_CAPTION, 0, flags);
    }
}

// Gives the children a sizing frame, and a caption if asked, leaving out one window. Styles are
// added and none removed.
void CKestrovaSView::SetChildFrameStyles(HWND leaveOut, int caption) {
    for (int i = 0; i < m_children.Count(); ++i) {
        Xe_ChildDialog* child = LiveChild(m_hWnd, m_children.GetItem(i)->m_pWnd);
        if (!child || child->m_hWnd == leaveOut) continue;
        child->ModifyStyle(0, WS_THICKFRAME | (caption ? WS_CAPTION : 0));
    }
}

// Asks the children from the last record to the first, and the first refusal ends it with 0.
// Nothing is closed here, and with no live children the answer is 1.
int CKestrovaSView::CanCloseAllChildren() {
    for (int i = m_children.Count() - 1; i >= 0; --i) {
        Xe_ChildDialog* child = LiveChild(m_hWnd, m_children.GetItem(i)->m_pWnd);
        if (!child) continue;
        if (!child->CanCloseDialogs()) return 0;
        if (IsLiveWindow(&child->m_formControl) && !child->m_formControl.IsDestroyWindow()) return 0;
    }
    return 1;
}
