// Frame windows: creation through a document template's context, the view in the
// client area, the layout of control bars, command routing, the idle updates of
// titles, bars and menus, and the command-user-interface objects.
#include <algorithm>

#include <xeport/menu.h>
#include <xeport/mfcframe.h>
#include <xeport/resource.h>
#include <xeport/userclass.h>
#include <xeport/userframe.h>

namespace {

// Creates a frame window, places a view in its client area and keeps the bars, title, menu states
// and focus in step with the active view. LoadFrame creates the window, and OnCreate runs inside
// that call: it makes the view, posts the idle message and lays out the bars. InitialUpdateFrame
// belongs after this: it picks the active view, updates the views and can show the frame. Commands
// go from the active view to the frame and then to the application, and CCmdUI sends its state
// queries along the same route.
LPCWSTR FrameClass() {
    return xeport::RegisterLayerClass(u"XeFrameWndView", DefWindowProcW, CS_DBLCLKS);
}

// The first part of a string resource ("\n" separates the parts).
std::u16string ResourceTitle(UINT id) {
    // At most 511 characters and the terminator fit, so a longer resource is cut.
    WCHAR buf[512] = {};
    CWinApp* app = AfxGetApp();
    const HINSTANCE module = app && app->m_hInstance ? app->m_hInstance : GetModuleHandleW(nullptr);
    if (LoadStringW(module, id, buf, 512) <= 0) return {};
    std::u16string t = buf;
    // "Editor\nDoc" has its break at 6 and gives "Editor"; a text without a break is returned
    // whole.
    const size_t nl = t.find(u'\n');
    return nl == std::u16string::npos ? t : t.substr(0, nl);
}

// Fills the vector passed through the LPARAM. Callers then walk this snapshot, so handlers that
// create or destroy windows cannot disturb a running enumeration.
BOOL CALLBACK CollectChildren(HWND h, LPARAM p) {
    ((std::vector<HWND>*)p)->push_back(h);
    return TRUE;
}

} // namespace

// ---- CCmdUI

void CCmdUI::Enable(BOOL on) {
    // The item is addressed by position, so m_nIndex has to be its place in m_hMenu, not its
    // command id.
    if (m_hMenu)
        EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
    else if (m_pOther)
        m_pOther->EnableWindow(on);
    // Tells DoUpdate that the state was chosen here, so the automatic graying is skipped even if
    // the query is reported as unhandled.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check) {
    if (m_hMenu) CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetRadio(BOOL on) {
    SetCheck(on ? 1 : 0);
}

void CCmdUI::SetText(LPCWSTR text) {
    if (m_hMenu) {
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        // Only the string is written; the item's id, state and submenu stay as they are.
        mi.fMask = MIIM_STRING;
        mi.dwTypeData = const_cast<LPWSTR>(text ? text : u"");
        SetMenuItemInfoW(m_hMenu, m_nIndex, TRUE, &mi);
    } else if (m_pOther) {
        m_pOther->SetWindowText(text);
    }
}

// Asks the target for the item's state first. If nothing answers and nothing calls Enable, a
// second query finds out whether the command has a handler at all, and the item is enabled or
// grayed by that. The result reports only the first query.
BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
    if (!target) return FALSE;
    m_bEnableChanged = FALSE;
    m_bContinueRouting = FALSE;
    const BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (!handled && disableIfNoHandler && !m_bEnableChanged) {
        // By the framework's convention, passing this record makes the CN_COMMAND call a lookup
        // that does not run the command.
        AFX_CMDHANDLERINFO info;
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}

// ---- CFrameWnd

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_ERASEBKGND()
ON_WM_SETFOCUS()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
ON_MESSAGE(WM_ENTERIDLE, OnEnterIdle)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTW& cs) {
    if (!cs.lpszClass) cs.lpszClass = FrameClass();
    return TRUE;
}

// One id names both the title string and the icon. The context travels as the create parameter and
// comes out again in OnCreate, which hands it to OnCreateClient.
BOOL CFrameWnd::LoadFrame(UINT idResource, DWORD style, CWnd* parent, CCreateContext* context) {
    m_nIDHelp = idResource;
    const std::u16string title = ResourceTitle(idResource);
    // A missing or empty string keeps the title already held.
    if (!title.empty()) m_strTitle = title;
    if (!CreateEx(0, nullptr, m_strTitle.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, nullptr, context))
        return FALSE;
    CWinApp* app = AfxGetApp();
    const HINSTANCE module = app && app->m_hInstance ? app->m_hInstance : GetModuleHandleW(nullptr);
    if (HICON icon = LoadIconW(module, MAKEINTRESOURCEW(idResource))) {
        m_hIcon = icon;
        SendMessage(WM_SETICON, ICON_BIG, (LPARAM)icon);
        SendMessage(WM_SETICON, ICON_SMALL, (LPARAM)icon);
    }
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCTW cs) {
    // Returning -1 makes the window's creation fail, so LoadFrame returns FALSE.
    if (CWnd::OnCreate(cs) == -1) return -1;
    if (!OnCreateClient(cs, (CCreateContext*)cs->lpCreateParams)) return -1;
    // Posted instead of sent, so the text arrives once messages are pumped and can reach a status
    // bar created after this point.
    PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCTW, CCreateContext* context) {
    // Without a context or a view class the client area stays empty, which counts as success.
    if (context && context->m_pNewViewClass) return CreateView(context) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
    // A class without a factory gives null here; the cast then gives null as well and the delete
    // has no effect.
    CObject* made = context->m_pNewViewClass->CreateObject();
    CWnd* view = dynamic_cast<CWnd*>(made);
    if (!view) {
        delete made;
        return nullptr;
    }
    // An empty rectangle is enough, because the layout gives the view its real size.
    const RECT none{0, 0, 0, 0};
    if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, none, this, id, context)) {
        // Without a window the view never reaches the end that deletes it.
        if (!view->m_hWnd) delete view;
        return nullptr;
    }
    return view;
}

void CFrameWnd::OnDestroy() {
    if (CWinApp* app = AfxGetApp())
        if (app->m_pMainWnd == this && m_pViewActive) m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

// The frame owns itself: it must come from new, and no one may use it after its window is gone.
void CFrameWnd::PostNcDestroy() {
    delete this;
}

BOOL CFrameWnd::DestroyWindow() {
    return CWnd::DestroyWindow();
}

void CFrameWnd::OnClose() {
    // A frame with a document asks it nothing here: closing destroys the frame,
    // and the main frame's end ends the thread's loop.
    DestroyWindow();
}

BOOL CFrameWnd::OnEraseBkgnd(HDC) {
    return TRUE; // the view and the bars cover the client area
}

void CFrameWnd::OnSetFocus(HWND old) {
    if (m_pViewActive && m_pViewActive->m_hWnd)
        ::SetFocus(m_pViewActive->m_hWnd);
    else
        CWnd::OnSetFocus(old);
}

void CFrameWnd::OnSize(UINT type, int, int) {
    Default();
    // A minimized frame has no useful client area, so the last layout is kept.
    if (type != SIZE_MINIMIZED) RecalcLayout();
}

// -1 lets the frame choose the show command; another value is used as given.
void CFrameWnd::ActivateFrame(int nCmdShow) {
    if (nCmdShow == -1) {
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd == this && app->m_nCmdShow != -1) {
            nCmdShow = app->m_nCmdShow;
            app->m_nCmdShow = -1; // once, as the program's first show
        } else if (!IsWindowVisible()) {
            // Tested before the iconic case, so a hidden minimized frame gets SW_SHOWNORMAL and
            // not SW_RESTORE.
            nCmdShow = SW_SHOWNORMAL;
        } else if (::IsIconic(m_hWnd)) {
            nCmdShow = SW_RESTORE;
        } else {
            nCmdShow = SW_SHOW;
        }
    }
    ShowWindow(nCmdShow);
    if (::IsWindowVisible(m_hWnd)) ::BringWindowToTop(m_hWnd);
}

// Needs the frame's window and its views to exist. The active view is set first, so that the title
// can name its document, and the views are updated before the frame is shown.
void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL makeVisible) {
    if (!GetActiveView())
        if (CView* v = dynamic_cast<CView*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))))
            SetActiveView(v, FALSE);
    // Every view below the frame gets its initial update.
    std::vector<HWND> all;
    // An update may create or destroy windows, so each collected handle is looked up again before
    // its message and skipped if no view belongs to it any more.
    EnumChildWindows(m_hWnd, CollectChildren, (LPARAM)&all);
    for (HWND h : all)
        if (dynamic_cast<CView*>(CWnd::FromHandlePermanent(h))) ::SendMessageW(h, WM_INITIALUPDATE, 0, 0);
    if (makeVisible) ActivateFrame();
    OnUpdateFrameTitle(TRUE);
}

// With the title "App" and a document "Notes", FWS_PREFIXTITLE gives "Notes - App"; without it the
// result is "App - Notes".
void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    if (!addToTitle || !(GetStyle() & FWS_ADDTOTITLE)) return;
    std::u16string text = m_strTitle;
    if (CDocument* doc = GetActiveDocument())
        if (!doc->GetTitle().empty())
            text = (GetStyle() & FWS_PREFIXTITLE) ? doc->GetTitle() + u" - " + m_strTitle
                                                  : m_strTitle + u" - " + doc->GetTitle();
    WCHAR now[512] = {};
    GetWindowText(now, 512);
    // Idle passes come here often, and writing only a changed text spares the caption needless
    // repaints.
    if (text != now) SetWindowText(text.c_str());
}

void CFrameWnd::OnUpdateFrameMenu(HMENU) {}

CView* CFrameWnd::GetActiveView() const {
    return m_pViewActive && ::IsWindow(m_pViewActive->m_hWnd) ? m_pViewActive : nullptr;
}

// The field changes before the calls, so GetActiveView already returns the new view inside
// OnActivateView. The old view is told first, then the new one.
void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
    CView* old = GetActiveView();
    if (view == old) return;
    m_pViewActive = view;
    if (notify && old) old->OnActivateView(FALSE, view, old);
    if (notify && view) view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() {
    CView* v = GetActiveView();
    return v ? v->GetDocument() : nullptr;
}

// Searches all levels below the frame. With onlyPerm a match without a permanent object is passed
// over and the search goes on; otherwise it is wrapped by FromHandle.
CWnd* CFrameWnd::GetDescendantWindow(UINT id, BOOL onlyPerm) const {
    std::vector<HWND> all;
    EnumChildWindows(m_hWnd, CollectChildren, (LPARAM)&all);
    for (HWND h : all) {
        if ((UINT)::GetDlgCtrlID(h) != id) continue;
        if (CWnd* w = CWnd::FromHandlePermanent(h)) return w;
        if (!onlyPerm) return CWnd::FromHandle(h);
    }
    return nullptr;
}

void CFrameWnd::SetMessageText(LPCWSTR text) {
    CWnd* bar = GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE);
    if (CStatusBar* s = dynamic_cast<CStatusBar*>(bar))
        s->SetPaneText(0, text);
    else if (bar)
        bar->SetWindowText(text);
}

void CFrameWnd::SetMessageText(UINT id) {
    SetMessageText(ResourceTitle(id).c_str());
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    if (lParam)
        SetMessageText((LPCWSTR)lParam);
    else if (wParam)
        SetMessageText((UINT)wParam);
    return 0;
}

void CFrameWnd::RecalcLayout(BOOL) {
    if (!m_hWnd) return;
    RepositionBars();
}

void CFrameWnd::RepositionBars() {
    // The range 0 to 0xFFFF takes in all child ids, and the pane with AFX_IDW_PANE_FIRST gets the
    // space the bars leave.
    CWnd::RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
}

CDockBar* CFrameWnd::DockSite(UINT id) const {
    return dynamic_cast<CDockBar*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, (int)id)));
}

void CFrameWnd::EnableDocking(DWORD sides) {
    struct Side {
        DWORD align;
        UINT id;
        DWORD border;
    };
    static const Side kSides[] = {
        {CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP, CBRS_BORDER_BOTTOM},
        {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM, CBRS_BORDER_TOP},
        {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT, CBRS_BORDER_RIGHT},
        {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT, CBRS_BORDER_LEFT},
    };
    for (const Side& s : kSides) {
        // A side that already has its dock bar is skipped, so a later call can add further sides.
        if (!(sides & s.align) || DockSite(s.id)) continue;
        auto* site = new CDockBar;
        // The frame keeps no pointer to the dock bar, so the bar has to delete itself with its
        // window.
        site->m_bAutoDelete = TRUE;
        if (!site->Create(this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | s.align | s.border,
                          s.id))
            delete site;
    }
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    if (CView* v = GetActiveView())
        if (v->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWinApp* app = AfxGetApp())
        if (app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return FALSE;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
    return CWnd::PreTranslateMessage(msg);
}

// Refreshes the command items just before the popup appears, so their states need no upkeep while
// the menu is closed.
void CFrameWnd::OnInitMenuPopup(HMENU popup, UINT, BOOL sysMenu) {
    Default();
    if (sysMenu) return;
    const int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        const UINT id = GetMenuItemID(popup, i);
        if (id == 0 || id == (UINT)-1) continue; // separators and submenus
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_nIndex = (UINT)i;
        ui.m_nIndexMax = (UINT)count;
        ui.m_hMenu = popup;
        // System commands keep their own states.
        ui.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
    }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
    if (::IsWindowVisible(m_hWnd) && !::IsIconic(m_hWnd)) OnUpdateFrameTitle(TRUE);
    return 0;
}

// lParam carries the idle count, and OnIdle's answer goes back to the sender, which can tell from
// it whether more idle work is waiting.
LRESULT CFrameWnd::OnKickIdle(WPARAM, LPARAM lParam) {
    CWinApp* app = AfxGetApp();
    return app ? app->OnIdle((LONG)lParam) : FALSE;
}

LRESULT CFrameWnd::OnEnterIdle(WPARAM, LPARAM) {
    // A modal loop of the layer waits: the idle updates run meanwhile.
    if (CWinApp* app = AfxGetApp()) app->OnIdle(0);
    return 0;
}
