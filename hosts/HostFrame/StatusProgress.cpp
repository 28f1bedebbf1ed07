// The progress bar in a pane of the owner's status bar, and the name of the side a
// docking form bar is docked on.
#include <algorithm>

#include <xeport/synch.h>
#include <xeport/resource.h>
#include <xeport/wingdi.h>

#include "XeHostFrame/XeHostWindows.h"
#include "XeHostFrame/XeStatusProgress.h"

namespace {

// The status bar among the owner's descendants: only a window this process made
// into a status bar object counts.
CStatusBar* FindStatusBar(HWND parent) {
    // Searches depth first, each child before its own descendants. A child with the right ID but
    // no status bar object does not end the search; its descendants and later siblings are still
    // tried.
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == AFX_IDW_STATUS_BAR)
            if (auto* bar = dynamic_cast<CStatusBar*>(CWnd::FromHandlePermanent(child))) return bar;
        if (CStatusBar* deeper = FindStatusBar(child)) return deeper;
    }
    return nullptr;
}

constexpr UINT_PTR kHideTimer = 0;

} // namespace

BEGIN_MESSAGE_MAP(CProgressBar, CProgressCtrl)
ON_WM_ERASEBKGND()
ON_WM_TIMER()
END_MESSAGE_MAP()

CProgressBar::~CProgressBar() {
    // Once the window is gone there is no pane text to put back, and a second DestroyWindow is
    // avoided.
    if (!m_hWnd || !::IsWindow(m_hWnd)) return;
    // Clearing the visible bit first matters: restoring the pane repaints the bar, and Resize puts
    // the message back into the pane only while this control is visible.
    ModifyStyle(WS_VISIBLE, 0);
    if (CStatusBar* bar = GetStatusBar()) {
        Xe_WString text = m_strPrevText;
        // Pane 0 gets the idle message instead of the text saved in Create; other panes get their
        // saved text back.
        if (m_nPane == 0) {
            WCHAR ready[256] = {};
            ::LoadStringW(nullptr, AFX_IDS_IDLEMESSAGE, ready, 256);
            text = ready;
        }
        const WCHAR* t = text;
        bar->SetPaneText(m_nPane, t ? t : u"", TRUE);
        bar->UpdateWindow();
    }
    // Leaves the restored pane on screen a moment before the window goes.
    ::Sleep(100);
    DestroyWindow();
}

// Looked up afresh on each call instead of being stored, so a status bar that has been destroyed
// gives null and not a stale pointer.
CStatusBar* CProgressBar::GetStatusBar() const {
    return m_pOwner && m_pOwner->m_hWnd ? FindStatusBar(m_pOwner->m_hWnd) : nullptr;
}

BOOL CProgressBar::Create(CWnd* owner, LPCWSTR text, int share, int maxValue, BOOL smooth, int pane) {
    CStatusBar* bar = owner && owner->m_hWnd ? FindStatusBar(owner->m_hWnd) : nullptr;
    if (!bar) return FALSE;
    RECT rc{0, 0, 0, 0};
    bar->GetItemRect(pane, &rc);
    if (!CProgressCtrl::Create(WS_CHILD | WS_VISIBLE | (smooth ? PBS_SMOOTH : 0), rc, bar, 1)) return FALSE;
    CWnd* main = AfxGetMainWnd();
    // Under a main window laid out from right to left, the control is mirrored too, so that it
    // fills in the same direction.
    if (main && main->m_hWnd && (::GetWindowLongW(main->m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL))
        ModifyStyleEx(WS_EX_NOINHERITLAYOUT, WS_EX_LAYOUTRTL);
    m_pOwner = owner;
    SetRange(0, maxValue, 1);
    m_strMessage = text ? text : u"";
    // The share is a percentage of the room the message leaves in the pane, so values outside 0 to
    // 100 are pulled in.
    m_nSize = std::clamp(share, 0, 100);
    m_nPane = pane;
    // Must be read before Resize, which writes the message over the pane; otherwise the destructor
    // would restore the message itself.
    m_strPrevText = bar->GetPaneText(pane).c_str();
    Resize();
    return TRUE;
}

BOOL CProgressBar::SetRange(int lower, int upper, int step) {
    if (!m_hWnd || !::IsWindow(m_hWnd)) return FALSE;
    SetRange32(lower, upper);
    CProgressCtrl::SetStep(step);
    return TRUE;
}

// The hide timer may have hidden the control, so a new position also makes it visible again;
// SetStep and StepIt do the same.
void CProgressBar::SetPosVisible(int position) {
    if (!m_hWnd || !::IsWindow(m_hWnd)) return;
    ModifyStyle(0, WS_VISIBLE);
    SetPos(position);
}

void CProgressBar::SetStep(int step) {
    if (!m_hWnd || !::IsWindow(m_hWnd)) return;
    ModifyStyle(0, WS_VISIBLE);
    CProgressCtrl::SetStep(step);
}

int CProgressBar::StepIt() {
    if (!m_hWnd || !::IsWindow(m_hWnd)) return 0;
    ModifyStyle(0, WS_VISIBLE);
    return CProgressCtrl::StepIt();
}

// Hides the control once after the delay. Calling it again while the timer runs starts the delay
// anew, because the ID is the same.
void CProgressBar::StartTimer(UINT milliseconds) {
    if (m_hWnd && ::IsWindow(m_hWnd)) SetTimer(kHideTimer, milliseconds);
}

void CProgressBar::OnTimer(UINT_PTR id) {
    if (id != kHideTimer) return;
    // A window timer repeats until it is killed, so this makes it fire once. The pane's text stays
    // as it is until the destructor restores it.
    KillTimer(kHideTimer);
    ShowWindow(SW_HIDE);
}

BOOL CProgressBar::OnEraseBkgnd(HDC) {
    // The control follows its pane from here: when the status bar changes and this window is
    // erased, the rectangle is computed again.
    Resize();
    return (BOOL)Default();
}

void CProgressBar::Resize() {
    if (!m_hWnd || !::IsWindow(m_hWnd)) return;
    CStatusBar* bar = GetStatusBar();
    if (!bar) return;
    // Updating the pane repaints the bar and so erases this control again: the
    // erase that comes back while the pane is updated is the one already running.
    if (m_bResizing) return;
    m_bResizing = TRUE;
    const WCHAR* message = m_strMessage;
    // Writing only when the text differs keeps an ordinary erase from repainting the whole status
    // bar. A hidden control leaves the pane's text alone.
    if (IsWindowVisible() && bar->GetPaneText(m_nPane) != (message ? message : u"")) {
        bar->SetPaneText(m_nPane, message ? message : u"", TRUE);
        bar->UpdateWindow();
    }
    m_bResizing = FALSE;
    HDC dc = ::GetDC(bar->m_hWnd);
    // The text is measured in the font the status bar uses, since a width from another font would
    // put the bar over the message or too far from it.
    HGDIOBJ old = ::SelectObject(dc, bar->GetFont() ? (HGDIOBJ)bar->GetFont() : ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE text{0, 0}, space{0, 0};
    if (message) ::GetTextExtentPoint32W(dc, message, m_strMessage.GetLength(), &text);
    ::GetTextExtentPoint32W(dc, u" ", 1, &space);
    ::SelectObject(dc, old);
    ::ReleaseDC(bar->m_hWnd, dc);

    RECT rc{0, 0, 0, 0};
    bar->GetItemRect(m_nPane, &rc);
    // The left edge moves first, so the share applies to what the text leaves. In a pane from 0 to
    // 272 with text 60 wide and spaces of 3, left becomes 72; a share of 50 then takes off 50 *
    // 200 / 100 = 100, and right becomes 172.
    if (!m_strMessage.IsEmpty()) rc.left += text.cx + 4 * space.cx;
    rc.right -= (100 - m_nSize) * (rc.right - rc.left) / 100;
    // A message wider than the pane puts left beyond right; the control then gets no width instead
    // of a negative one.
    rc.right = std::max(rc.right, rc.left);
    const int inset = (rc.bottom - rc.top) / 10;
    rc.top += inset;
    rc.bottom -= inset;
    if (!::EqualRect(&rc, &m_rcLast)) {
        m_rcLast = rc; // first: the move erases this control, which comes back here
        MoveWindow(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    }
}

// An empty string stands for a floating bar, a bar without a dock bar window and a dock bar with
// any other ID, so callers cannot tell these apart.
Xe_WString XeKestrovaXBar::GetDockSideName() const {
    if (!m_pDockBar || !m_pDockBar->m_hWnd || IsFloating()) return Xe_WString();
    switch (::GetDlgCtrlID(m_pDockBar->m_hWnd)) {
    case AFX_IDW_DOCKBAR_TOP:
        return Xe_WString(u"Top");
    case AFX_IDW_DOCKBAR_LEFT:
        return Xe_WString(u"Left");
    case AFX_IDW_DOCKBAR_RIGHT:
        return Xe_WString(u"Right");
    case AFX_IDW_DOCKBAR_BOTTOM:
        return Xe_WString(u"Bottom");
    default:
        return Xe_WString();
    }
}
