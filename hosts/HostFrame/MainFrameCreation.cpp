// The main frame's creation: the menu bar, the application control, the platform
// started behind the start-up window, the start document's descriptions and
// settings, the status bar and the dock sites; then the start step that installs
// the menu and shows the frame; and the frame's destruction.
#include <xeport/icon.h>
#include <xeport/msgbox.h>
#include <xeport/sysparams.h>
#include <xeport/userframe.h>

#include "XeHostFrame/MainFrame.h"
#include "XeHostFrame/XeHostApp.h"
#include "hosts/HostFrame/XeWindowAlive.h"
#include "XeScriptLib/Xe_DebugContext.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"

namespace {

// The application control of the single-form module.
const CLSID kAppControlClass = {
    0x1719128B, 0xB96D, 0x47D5, {0x8E, 0x09, 0xD3, 0x55, 0xE0, 0x55, 0x17, 0x9E}};

constexpr UINT kMenuBarId = 0xE806;
constexpr DWORD kMenuBarStyle = 0x51402804;

// The sub-menu object of the menu's window popup, where the window list goes.
CMenuEx* WindowPopupOf(CMenuEx& menu, HMENU popup) {
    if (!popup) return nullptr;
    for (CMenuEx* sub : menu.m_subMenus) {
        if (!sub) continue;
        if (sub->m_hMenu == popup) return sub;
        if (CMenuEx* found = WindowPopupOf(*sub, popup)) return found;
    }
    return nullptr;
}

// The process's one link to a script debugger: it registers itself as the
// process-wide context once it is linked, and lasts as long as the program.
Xe_DebugContext& ProcessDebugLink() {
    static Xe_DebugContext link;
    return link;
}

HICON LoadIconFile(const WCHAR* path, int size) {
    return (HICON)::LoadImageW(nullptr, path, IMAGE_ICON, size, size, LR_LOADFROMFILE);
}

} // namespace

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTW& cs) {
    DWORD x = 0, y = 0, cx = 0, cy = 0;
    if (XeHostApp* app = XeHostApp::Get(); app && app->GetStartupPlacement(x, y, cx, cy) && cx && cy) {
        cs.x = (int)x;
        cs.y = (int)y;
        if (cx == 9999 && cy == 9999) {
            cs.style |= WS_MAXIMIZE;
            m_bShowMaximized = 1;
        } else {
            cs.cx = (int)cx;
            cs.cy = (int)cy;
        }
    }
    // The caption is the application's title, never the document's.
    cs.style &= ~FWS_ADDTOTITLE;
    return CFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(LPCREATESTRUCTW cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    // Other programs hand the application data through the frame.
    XeExposeForCopyData(m_hWnd);
    return CreateFrameParts();
}

int CMainFrame::CreateFrameParts() {
    if (!m_menuBar.Create(this, kMenuBarStyle, kMenuBarId)) return -1;
    if (m_menuEx.LoadMenu(128)) m_menuBar.SetMenu(&m_menuEx, WindowPopupOf(m_menuEx, GetWindowMenuPopup(m_menuEx.m_hMenu)));
    // The bar makes the flat dock sites it may dock on.
    m_menuBar.EnableDocking(CBRS_ALIGN_TOP);
    DockControlBar(&m_menuBar);

    Xe_WString debugLink;
    if (XeHostApp* app = XeHostApp::Get()) {
        const XeParseCommand& c = app->GetCommand();
        m_strKey = c.m_strKey;
        m_strCmdStartXML = c.m_strStartXML;
        m_strInitURL = c.m_strInitURL;
        m_strScriptPath = c.m_strScriptPath;
        m_strComponentPath = c.m_strComponentPath;
        m_strSiteKey = c.m_strSiteKey;
        m_strMainIcon = c.m_strMainIcon;
        m_strSubIcon = c.m_strSubIcon;
        m_strExeValue = c.m_strExeValue;
        // A script debugger named on the command line follows every script of the process.
        if (!c.m_strDebugLink.IsEmpty()) debugLink = c.m_strDebugLink;
    }
    if (!m_strInitURL.IsEmpty()) m_bInitURLMode = 1;

    if (!m_appControl.CreateControl(kAppControlClass, nullptr, WS_CHILD, RECT{0, 0, 0, 0}, this,
                                    1001)) {
        AfxMessageBox(u"Fail to Create Kestrova Control!\n please Register KestrovaX330U.ocx",
                      MB_OK);
        ::PostQuitMessage(-1);
        return 0;
    }
    m_startDialog.m_bStartMode = 1;
    m_startDialog.m_bTitle = 0;
    m_startDialog.m_bSession = 0;
    m_startDialog.m_pFrame = this;
    m_pPlatform = m_appControl.GetPlatformOleControl();
    m_bGlobalLoaded = m_appControl.IsLoadedPlatformGlobal(m_strKey, m_strCmdStartXML) ? 1 : 0;
    if (!debugLink.IsEmpty()) ProcessDebugLink().InitContext(debugLink);
    if (!m_bGlobalLoaded) {
        m_startDialog.m_strStartXML = m_strCmdStartXML;
        const INT_PTR result = m_startDialog.DoModal();
        if (result == -2) {
            ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
            return 0;
        }
    }
    m_bCreated = 1;
    LoadFrameIcons();
    if (!m_bInitURLMode) {
        ReadMDIInfo();
        ReadDockInfo();
    }
    m_strStartXML = m_bGlobalLoaded ? Xe_WString(m_appControl.GetStartXML(m_strKey).c_str())
                                    : m_startDialog.m_strStartXML;
    CXeAxDomDriver group(m_appControl.GetConnectionGroupInfo(m_strStartXML), TRUE);
    ReadFrameSettings(group);
    if (m_bRTL) ModifyStyleEx(WS_EX_NOINHERITLAYOUT, WS_EX_LAYOUTRTL);
    FitFrameBorder();
    ShowStatusBar(m_bStatusBar);
    if (m_dockBars.Count() == 0) {
        m_menuBar.EnableDocking(CBRS_ALIGN_TOP);
        EnableFlatDocking(CBRS_ALIGN_ANY);
        DockControlBar(&m_menuBar);
    }
    CreateDockBars();
    ::PostMessageW(m_hWnd, 0x408, 0, 0);
    return 0;
}

void CMainFrame::EnableFlatDocking(DWORD sides) {
    XeFlatDockBar::EnableOn(this, sides);
}

void CMainFrame::LoadFrameIcons() {
    if (m_strMainIcon.IsEmpty()) return;
    m_hIconBig = LoadIconFile(m_strMainIcon, 32);
    m_hIconSmall = LoadIconFile(m_strMainIcon, 16);
    // Each size stands in for the other.
    if (!m_hIconBig) m_hIconBig = m_hIconSmall;
    if (!m_hIconSmall) m_hIconSmall = m_hIconBig;
    if (m_hIconBig) ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, (LPARAM)m_hIconBig);
    if (m_hIconSmall) ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, (LPARAM)m_hIconSmall);
}

void CMainFrame::FitFrameBorder() {
    const LONG style = ::GetWindowLongW(m_hWnd, GWL_STYLE);
    if (m_bThickFrame) {
        // The window layer draws no visual styles, so the frame keeps its border as
        // it was made.
        return;
    }
    if (m_bResize || (style & WS_THICKFRAME)) return;
    // A fixed frame's dialog border is thinner than the sizing border it was laid
    // out for.
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    const int dx = 2 * (GetSystemMetrics(SM_CXDLGFRAME) - GetSystemMetrics(SM_CXFRAME));
    const int dy = 2 * (GetSystemMetrics(SM_CYDLGFRAME) - GetSystemMetrics(SM_CYFRAME));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

LRESULT CMainFrame::OnStartApplication(WPARAM, LPARAM) {
    m_menuBar.m_bFixed = m_bFixedMenu;
    InstallMenu(nullptr);
    if (!m_menu.GetHandle() && ::IsWindow(m_menuBar.m_hWnd)) m_menuBar.ShowWindow(SW_HIDE);
    m_pView = GetActiveView();
    if (!m_pView || !::IsWindow(m_pView->m_hWnd)) return 0;
    const HWND self = m_hWnd;
    if (!m_bInitURLMode && OpenStartWindows(m_pView) == -2) {
        // The session window may have taken the frame with it.
        if (XeStillAlive(self, this)) ::SendMessageW(self, WM_CLOSE, 0, 0);
        return 0;
    }
    if (m_shortcuts.Count() > 0 || m_forms.Count() > 0) return 0;
    m_bMDI = 0;
    OpenSingleWindow();
    if (!m_bHideFrame) ShowFrame(FALSE);
    return 0;
}

void CMainFrame::OpenSingleWindow() {
    // The one window takes the whole view and cannot be moved or sized in it.
    XeForm form;
    form.m_nOpenStyle = 3;
    RECT client{};
    ::GetClientRect(m_pView->m_hWnd, &client);
    form.m_nRight = client.right;
    form.m_nBottom = client.bottom;
    auto* view = dynamic_cast<CKestrovaSView*>(m_pView);
    // The entry goes into this frame's list, which owns it.
    if (view && !view->m_pFrame) view->m_pFrame = this;
    XeICon* entry = view ? view->NewWindowEntry(nullptr) : nullptr;
    if (!m_bBorder) m_pView->ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    if (entry) m_pView->SendMessage(0x401, (WPARAM)entry, (LPARAM)&form);
}

void CMainFrame::ShowFrame(BOOL initialUpdate) {
    if (initialUpdate) ::ShowWindow(m_hWnd, SW_SHOW);
    ::ShowWindow(m_hWnd,
                 m_bShowMaximized ? SW_SHOWMAXIMIZED : (initialUpdate ? SW_RESTORE : SW_SHOW));
    m_bShowMaximized = 0;
}

int CMainFrame::OpenStartWindows(CView* view) {
    auto* listView = dynamic_cast<CKestrovaSView*>(view);
    if (listView && !listView->m_pFrame) listView->m_pFrame = this;
    int opened = 0;
    for (int i = 0; listView && i < m_forms.Count(); ++i) {
        const XeForm* described = m_forms.GetItem(i);
        if (!described || !described->m_bAutoStart) continue;
        XeForm form;
        form.Copy(*described);
        // A single-instance shortcut of the window stands for it; otherwise the
        // window gets an entry of its own.
        XeICon* entry = nullptr;
        for (int s = 0; s < m_shortcuts.Count() && !entry; ++s) {
            XeICon* shortcut = m_shortcuts.GetItem(s);
            if (shortcut && shortcut->m_nInstance == 1 &&
                shortcut->m_strForm.CompareNoCase(form.m_strId) == 0)
                entry = shortcut;
        }
        if (!entry) entry = listView->NewWindowEntry(nullptr);
        entry->m_strForm = form.m_strId;
        entry->m_nState = 0;
        listView->SendMessage(0x401, (WPARAM)entry, (LPARAM)&form);
        ++opened;
    }
    if (!opened) {
        if (m_dockBars.Count() > 0 && m_bDialogShown) return 0;
        if (m_strStartXML.IsEmpty() || !HasAppControl()) return 0;
        CXeAxDomDriver group(m_appControl.GetConnectionGroupInfo(m_strStartXML), TRUE);
        if (!group.m_lpDispatch) return 0;
        if (!m_bHideFrame) ShowFrame(TRUE);
    }
    if (!m_strSessionURL.IsEmpty()) {
        Xe_WString script;
        if (ScriptOfAction(m_strSessionURL, script)) {
            if (HasAppControl()) m_appControl.CallScript(m_strStartXML, script);
        } else if (RunSessionDialog() == -2) {
            return -2;
        }
    }
    if (!m_bDialogShown && m_strSessionURL.IsEmpty()) ShowFrame(TRUE);
    return 0;
}

INT_PTR CMainFrame::RunSessionDialog() {
    // The session options come first; the session window itself never starts
    // another session.
    Xe_WString options = GroupAttribute(u"SessionOpenStyle");
    if (!options.IsEmpty()) options += options.Find(u',') >= 0 ? u"," : u" ";
    options += u"session=false";
    Xe_PlatformDialog dialog(this);
    PrepareDialog(dialog, m_strSessionURL, u"", options, -1, -1, -1, -1, 1);
    const HWND self = m_hWnd;
    const INT_PTR ended = dialog.DoModal();
    if (!XeStillAlive(self, this)) return -2;
    if (ended == -2) return -2;
    if (m_bHideFrame) ShowFrame(TRUE);
    m_bShowMaximized = 0;
    return ended;
}

BOOL CMainFrame::DestroyWindow() {
    m_bDestroying = 1;
    m_menuEx.DestroyMenu();
    m_dockBarPopup.DestroyMenu();
    m_dockContextMenu.DestroyMenu();
    m_menuBar.SetMenu(nullptr);
    m_menuHandler.Clear();
    m_menu.DestroyMenu();
    if (m_hIconBig) ::DestroyIcon(m_hIconBig);
    if (m_hIconSmall && m_hIconSmall != m_hIconBig) ::DestroyIcon(m_hIconSmall);
    m_hIconBig = m_hIconSmall = nullptr;
    return CFrameWnd::DestroyWindow();
}

void CMainFrame::OnDestroy() {
    NoteClose("the frame is destroyed");
    if (::IsWindow(m_progress.m_hWnd)) m_progress.DestroyWindow();
    if (::IsWindow(m_statusBar.m_hWnd)) m_statusBar.DestroyWindow();
    if (::IsWindow(m_menuBar.m_hWnd)) m_menuBar.DestroyWindow();
    m_dockInfo.ReleaseDispatch();
    m_mdiInfo.ReleaseDispatch();
    m_menuElement.ReleaseDispatch();
    if (::IsWindow(m_appControl.m_hWnd)) m_appControl.DestroyWindow();
    if (m_pPlatform) {
        m_pPlatform->Release();
        m_pPlatform = nullptr;
    }
    if (CView* view = GetActiveView(); view && ::IsWindow(view->m_hWnd)) view->DestroyWindow();
    m_pView = nullptr;
    ReleaseLists();
    CFrameWnd::OnDestroy();
}

void CMainFrame::OnNcDestroy() {
    // Every application goes once no window of the frame is left: a form control
    // still inside (a floating bar's, a window the frame did not open) ends its form
    // before its application.
    GetPlatformGlobalMng()->Clear();
    CFrameWnd::OnNcDestroy();
}

void CMainFrame::ReleaseLists() {
    for (int i = 0; i < m_dockBars.Count(); ++i) {
        XeDockBar* d = m_dockBars.GetItem(i);
        if (!d || !d->m_pBar) continue;
        if (::IsWindow(d->m_pBar->m_hWnd)) d->m_pBar->DestroyWindow();
        delete d->m_pBar;
        d->m_pBar = nullptr;
    }
    DeleteDescriptions();
    // The windows opened by Open requests that are still there, last first.
    for (int i = m_dialogWindows.Count() - 1; i >= 0; --i)
        if (HWND w = (HWND)m_dialogWindows.Items(i); ::IsWindow(w)) ::DestroyWindow(w);
    m_dialogWindows.Clear();
}
