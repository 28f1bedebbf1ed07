// The main frame's own window events: sizing, moving and activation offered to the
// application's script, system commands, fitting the active child to the view and
// the docking form bars shown, hidden and closed.
#include <xeport/menu.h>
#include <xeport/sysparams.h>
#include <xeport/userframe.h>

#include "XeHostFrame/MainFrame.h"
#include "hosts/HostFrame/XeEventArguments.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"

namespace {

constexpr UINT kMaximiseFromCaption = 0xF032;
// Touch input goes to the windows under the fingers untranslated.
constexpr UINT kGesture = 0x0119, kGestureNotify = 0x011A, kTouch = 0x0240;
// The platform global's state bit the frame holds while the system moves or sizes it.
constexpr DWORD kInMoveOrSize = 0x40;

VARIANT Nothing() {
    VARIANT v;
    VariantInit(&v);
    return v;
}

} // namespace

void CMainFrame::FitActiveChild() {
    CKestrovaSView* view = GetActiveSView();
    Xe_ChildDialog* child = GetActiveChild();
    if (!view || !child) return;
    if (m_bMDI && !::IsZoomed(child->m_hWnd)) return;
    RECT r{0, 0, 0, 0};
    ::GetClientRect(view->m_hWnd, &r);
    if (m_bMDI) {
        // The child's frame lies outside the view, so that its client fills it.
        const int dx = GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXFRAME);
        const int dy = GetSystemMetrics(SM_CYEDGE) + GetSystemMetrics(SM_CYFRAME);
        ::InflateRect(&r, dx, dy);
        if (::GetWindowLongW(child->m_hWnd, GWL_STYLE) & WS_CAPTION)
            r.top -= GetSystemMetrics(SM_CYCAPTION);
    }
    ::SetWindowPos(child->m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_FRAMECHANGED | SWP_NOZORDER);
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
    CFrameWnd::OnSize(type, cx, cy);
    FitActiveChild();
    SendSizeEvent(type, cx, cy);
}

void CMainFrame::SendSizeEvent(UINT type, int cx, int cy) {
    const WCHAR* name = type == SIZE_RESTORED    ? u"Restore"
                        : type == SIZE_MINIMIZED ? u"Minimize"
                        : type == SIZE_MAXIMIZED ? u"Maximize"
                                                 : u"Normal";
    XeEventArguments args(3);
    args.Put(0, name);
    args.Put(1, (LONG)cx);
    args.Put(2, (LONG)cy);
    RaiseScriptEvent(u"OnSize", args.value);
}

void CMainFrame::OnMove(int x, int y) {
    CFrameWnd::OnMove(x, y);
    XeEventArguments args(2);
    args.Put(0, (LONG)x);
    args.Put(1, (LONG)y);
    RaiseScriptEvent(u"OnMove", args.value);
    if (!m_bMDI)
        if (Xe_ChildDialog* child = GetActiveChild();
            child && ::IsWindow(child->m_formControl.m_hWnd))
            child->m_formControl.ResetPosition();
}

void CMainFrame::OnActivate(UINT state, HWND other, BOOL minimized) {
    // The script events below may activate windows themselves.
    if (m_bInActivate) return;
    m_bInActivate = 1;
    CFrameWnd::OnActivate(state, other, minimized);
    m_bInActivate = 0;
    const bool active = state != WA_INACTIVE;
    m_bNcActive = active ? 1 : 0;
    Xe_ChildDialog* child = GetActiveChild();
    if (active && !m_bActive) {
        m_bActive = 1;
        if (child) ::SendMessageW(child->m_hWnd, WM_NCACTIVATE, TRUE, 0);
        RaiseScriptEvent(u"OnActivate", Nothing());
    } else if (!active && m_bActive) {
        m_bActive = 0;
        if (child) ::SendMessageW(child->m_hWnd, WM_NCACTIVATE, FALSE, 0);
        RaiseScriptEvent(u"OnDeActivate", Nothing());
    }
    child = GetActiveChild();
    if (child && ::IsWindow(child->m_formControl.m_hWnd)) {
        child->m_formControl.SetActivate(active ? TRUE : FALSE);
    } else if (m_dockBars.Count() > 0) {
        XeDockBar* first = m_dockBars.GetItem(0);
        if (first && first->m_pBar && ::IsWindow(first->m_pBar->m_hWnd)) first->m_pBar->SetFocus();
    }
    if (::IsWindow(m_hWnd)) ::SendMessageW(m_hWnd, WM_NCPAINT, 1, 0);
}

BOOL CMainFrame::OnNcActivate(BOOL active) {
    const BOOL answer = (BOOL)Default();
    if (answer == 1 && (active ? 1 : 0) != m_bNcActive) {
        m_bNcActive = active ? 1 : 0;
        ::SendMessageW(m_hWnd, WM_NCPAINT, 1, 0);
    }
    return answer;
}

void CMainFrame::OnSysCommand(UINT id, LPARAM lParam) {
    const UINT command = id & 0xFFF0;
    if (command == SC_CLOSE) NoteClose("system command Close");
    if (command == SC_CLOSE && !CanClose()) return;
    // Close destroys the window inside the default handling, and this object with it:
    // only the handle is asked afterwards.
    const HWND self = m_hWnd;
    if (m_bNcMouseDown && command != SC_CLOSE && !m_strStartXML.IsEmpty()) {
        // Forms keep their focus events back while the system moves or sizes the frame.
        Xe_PlatformGlobal* global =
            GetPlatformGlobalMng()->GetPlatformGlobal(m_strStartXML, m_pPlatform);
        if (global) global->m_nFocusState |= kInMoveOrSize;
        CFrameWnd::OnSysCommand(id, lParam);
        if (global) global->m_nFocusState &= ~kInMoveOrSize;
    } else {
        CFrameWnd::OnSysCommand(id, lParam);
    }
    if (!::IsWindow(self)) return;
    if (command == SC_MAXIMIZE || id == kMaximiseFromCaption || command == SC_RESTORE)
        FitActiveChild();
    if (command == SC_RESTORE && !(::GetWindowLongW(m_hWnd, GWL_STYLE) & WS_MAXIMIZE))
        ::ShowWindow(m_hWnd, SW_RESTORE);
}

void CMainFrame::ShowDockBar(CControlBar* bar, BOOL show, BOOL delay) {
    if (m_bDestroying || !bar) return;
    ShowControlBar(bar, show, delay);
    // A docking form bar's form hears of its new visibility.
    if (auto* form = dynamic_cast<XeKestrovaXBar*>(bar)) form->FireStateChange(13, show ? 1 : 0);
}

LRESULT CMainFrame::OnDockBarClosed(WPARAM wParam, LPARAM) {
    auto* bar = reinterpret_cast<XeKestrovaXBar*>(wParam);
    if (!bar) return 0;
    XeDockBar* description = nullptr;
    for (int i = 0; i < m_dockBars.Count() && !description; ++i)
        if (XeDockBar* d = m_dockBars.GetItem(i); d && d->m_pBar == bar) description = d;
    if (!description) return 0;
    m_dockContextMenu.CheckItem((UINT)description->m_nMenuID, MF_BYCOMMAND | MF_UNCHECKED);
    if (!m_bMDI) FitActiveChild();
    if (::IsWindow(bar->m_hWnd)) ::SendMessageW(bar->m_hWnd, 0x40A, 0, 0);
    return 0;
}

void CMainFrame::ShowDockBarMenu(CWnd* owner, int x, int y, const RECT* exclude) {
    if (!m_bMDI) return;
    const HMENU popup = m_dockContextMenu.GetSubMenuHandle(0);
    if (!popup) return;
    // The popup's owner-drawn entries are measured and drawn with the menu bar's font.
    if (auto* bars = dynamic_cast<CMenuEx*>(CMenu::FromHandlePermanent(popup)); bars && !bars->m_pOwner)
        bars->m_pOwner = &m_menuBar;
    TPMPARAMS params{};
    params.cbSize = sizeof params;
    if (exclude) params.rcExclude = *exclude;
    // The bar owns the menu, so the frame's own popup handling leaves its items
    // alone; the choice comes to the bar, which hands it on to its frame.
    const HWND target = owner && ::IsWindow(owner->m_hWnd) ? owner->m_hWnd : m_hWnd;
    ::TrackPopupMenuEx(popup, TPM_RIGHTBUTTON, x, y, target, exclude ? &params : nullptr);
    if (!::IsWindow(m_hWnd)) return;
    ::SendMessageW(m_hWnd, WM_NCPAINT, 1, 0);
}

BOOL CMainFrame::OnMeasureMenuItem(LPMEASUREITEMSTRUCT item) {
    if (!item || item->CtlType != ODT_MENU) return FALSE;
    CMenuEx* menu = m_menuBar.m_pMenu;
    if (!menu) return FALSE;
    // The bar's font is the one its menus are drawn in.
    menu->m_menuFont = m_menuBar.m_logFont;
    menu->MeasureItem(item);
    return TRUE;
}

BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
    if (msg->message == kGesture || msg->message == kGestureNotify || msg->message == kTouch)
        return FALSE;
    // The menu bar takes Alt, F10 and the mnemonics first.
    if (::IsWindowVisible(m_menuBar.m_hWnd) && m_menuBar.TranslateFrameMessage(msg)) return TRUE;
    return CFrameWnd::PreTranslateMessage(msg);
}
