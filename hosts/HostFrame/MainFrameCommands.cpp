// The main frame's menu commands, close requests, the data other programs hand
// it, a second start of the program, and the window events it offers the
// application's script.
#include <xeport/debug.h>
#include <xeport/msgbox.h>
#include <xeport/oleauto.h>
#include <xeport/threadid.h>
#include <xeport/userinput.h>
#include <xeport/userframe.h>

#include "XeHostFrame/MainFrame.h"
#include "hosts/HostFrame/XeEventArguments.h"

#include <string>

namespace {

// Runs menu items as scripts or as addresses for the child's form, decides whether the frame may
// close, and passes copied data and a second start on to scripts. Commands go through OnCmdMsg to
// RunMenuAction, using the active child's menu when there is a child. OnExit and OnExitApplication
// post the same message, told apart by kForced: in OnCloseRequest a plain request must pass
// CanClose, a forced one skips it, and both lead to a posted WM_CLOSE. RaiseScriptEvent answers
// FALSE when it raised nothing, which lets OnCopyData try the child's form instead.
constexpr WPARAM kForced = (WPARAM)-2;

} // namespace

BOOL CMainFrame::HasAppControl() const {
    return m_appControl.GetControlUnknown() != nullptr;
}

// An event goes out only if GroupAttribute has a non-empty value under its name. TRUE says that
// the call was made, not how the script ended.
BOOL CMainFrame::RaiseScriptEvent(const WCHAR* name, const VARIANT& argument) {
    if (!m_pPlatform || GroupAttribute(name).IsEmpty()) return FALSE;
    m_appControl.CallEvent(m_strStartXML, name, argument);
    return TRUE;
}

void CMainFrame::RunMenuAction(const Xe_WString& action) {
    if (action.IsEmpty()) return;
    Xe_ChildDialog* child = GetActiveChild();
    const bool childForm = child && ::IsWindow(child->m_formControl.m_hWnd);
    Xe_WString script;
    if (ScriptOfAction(action, script)) {
        // The child's own form runs what belongs to its application; another
        // application's script runs through the application control.
        if (childForm &&
            Xe_WString(child->m_formControl.GetStartXML().c_str()).CompareNoCase(m_strStartXML) ==
                0)
            child->m_formControl.CallScript(script);
        else if (HasAppControl())
            m_appControl.CallScript(m_strStartXML, script);
        // A script action ends here even if neither control could run it; it is never loaded as an
        // address.
        return;
    }
    if (!childForm) return;
    // The platform and the address must be in place before DoRun starts the form.
    child->m_formControl.SetIPlatformGlobal(m_pPlatform);
    child->m_formControl.SetInitURL(action);
    child->m_formControl.DoRun();
    child->SetFocus();
}

BOOL CMainFrame::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (IsAppControlEvent(id, code) && extra && OnAppControlEvent(*static_cast<AFX_EVENT*>(extra)))
        return TRUE;
    CWinApp* app = AfxGetApp();
    auto route = [&] {
        if (app && app->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
        return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
    };
    if (!m_pView || !app) return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
    // A non-null handlerInfo asks who would handle the command without running it, so it must not
    // reach RunMenuAction.
    if (handlerInfo) return route();
    Xe_ChildDialog* child = GetActiveChild();
    Xe_MenuHandler& handler = child ? child->m_menuHandler : m_menuHandler;
    int position = -1;
    for (int i = 0; i < handler.m_items.Count() && position < 0; ++i)
        if (auto* item = static_cast<Xe_MenuItem*>(handler.m_items.GetItem(i));
            item && (UINT)item->m_nID == id)
            position = i;
    // The item has to be answered for here, as MFC greys a menu item for which no handler turns
    // up.
    if (position >= 0 && code == CN_UPDATE_COMMAND_UI) {
        static_cast<CCmdUI*>(extra)->Enable(handler.IsItemEnabled(position));
        return TRUE;
    }
    if (position >= 0 && code == CN_COMMAND) {
        RunMenuAction(handler.GetItemURL(position));
        return TRUE;
    }
    return route();
}

void CMainFrame::NoteClose(const char* step, int answer) {
    std::string line = std::string("frame close: ") + step;
    // A negative answer prints the step alone; 0 after "the window's dialogs agree" gives "frame
    // close: the window's dialogs agree: no".
    if (answer >= 0) line += answer ? ": yes" : ": no";
    line += "\n";
    ::OutputDebugStringA(line.c_str());
}

// Asks in a fixed order: BeforeExit, then the forms, then Exit, which is reached only when none
// refused. The first refusal ends the round, so those after it are not asked.
BOOL CMainFrame::CanClose() {
    if (HasAppControl()) {
        const BOOL allowed = m_appControl.BeforeExit(m_strStartXML);
        NoteClose("the application's BeforeExit allows it", allowed ? 1 : 0);
        if (!allowed) return FALSE;
    }
    if (CKestrovaSView* view = GetActiveSView()) {
        auto agrees = [](CKestrovaX& form, const char* whose) {
            // A form without a window has nothing to ask and counts as agreeing.
            if (!::IsWindow(form.m_hWnd)) return true;
            const BOOL yes = form.IsDestroyWindow();
            NoteClose(whose, yes ? 1 : 0);
            return yes != FALSE;
        };
        // An MDI frame asks each child window and docking bar; a single-window frame asks only the
        // active child, its dialogs before its form.
        if (m_bMDI) {
            for (int i = 0; i < view->m_children.Count(); ++i) {
                XeChild* c = view->m_children.GetItem(i);
                if (c && c->m_pWnd && !agrees(c->m_pWnd->m_formControl, "a child window's form IsDestroyWindow"))
                    return FALSE;
            }
            for (int i = 0; i < m_dockBars.Count(); ++i) {
                XeDockBar* d = m_dockBars.GetItem(i);
                if (d && d->m_pBar && !agrees(d->m_pBar->m_formControl, "a docking bar's form IsDestroyWindow"))
                    return FALSE;
            }
        } else if (Xe_ChildDialog* child = GetActiveChild()) {
            const BOOL dialogs = child->CanCloseDialogs();
            NoteClose("the window's dialogs agree", dialogs ? 1 : 0);
            if (!dialogs || !agrees(child->m_formControl, "the window's form IsDestroyWindow")) return FALSE;
        }
    }
    if (!HasAppControl()) return TRUE;
    const BOOL exited = m_appControl.Exit(m_strStartXML) != 0;
    NoteClose("the application's Exit", exited ? 1 : 0);
    return exited;
}

LRESULT CMainFrame::OnCloseRequest(WPARAM wParam, LPARAM) {
    NoteClose(wParam == kForced ? "forced request" : "request");
    if (wParam == kForced) {
        // A modal dialog of the active child ends first, or its loop would hold the close.
        if (Xe_ChildDialog* child = GetActiveChild()) child->EndModalDialog();
        ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        return 0;
    }
    if (CanClose()) ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    return 0;
}

void CMainFrame::OnExit() {
    ::PostMessageW(m_hWnd, 0x407, 0, 0);
}

void CMainFrame::OnExitApplication() {
    ::PostMessageW(m_hWnd, 0x407, kForced, 0);
}

LRESULT CMainFrame::OnDialogWindowGone(WPARAM, LPARAM lParam) {
    void* gone = (void*)lParam;
    // Counting down keeps the indexes still to be visited valid when Delete closes the gap. The
    // handle is only compared, never used as a window.
    for (int i = m_dialogWindows.Count() - 1; i >= 0; --i)
        if (m_dialogWindows.Items(i) == gone) m_dialogWindows.Delete(i, 1);
    return 0;
}

Xe_WString CMainFrame::CopyDataText(const COPYDATASTRUCT* data) {
    if (!data || !data->lpData) return Xe_WString();
    // Whole UTF-16 units only: an odd last byte belongs to no character.
    const int units = (int)(data->cbData / 2);
    std::u16string text((size_t)units, u'\0');
    for (int i = 0; i < units; ++i) {
        const auto* bytes = static_cast<const unsigned char*>(data->lpData) + 2 * i;
        // Joining the bytes low first needs no alignment from the buffer: 0x41, 0x00 gives 0x0041,
        // and 7 bytes give 3 units.
        text[(size_t)i] = (char16_t)(bytes[0] | bytes[1] << 8);
    }
    return Xe_WString(text.data(), units);
}

BOOL CMainFrame::OnCopyData(HWND, COPYDATASTRUCT* data) {
    // Null data still raises the event, with empty text and length 0.
    const Xe_WString text = CopyDataText(data);
    XeEventArguments args(2);
    args.Put(0, text);
    args.Put(1, (LONG)text.GetLength());
    if (!RaiseScriptEvent(u"OnCopyData", args.value)) {
        Xe_ChildDialog* child = GetActiveChild();
        if (child && ::IsWindow(child->m_formControl.m_hWnd))
            child->m_formControl.CallEvent(u"OnCopyData", args.value, nullptr);
    }
    return 0;
}

LRESULT CMainFrame::OnInstanceActivate(WPARAM, LPARAM) {
    if (::IsIconic(m_hWnd)) {
        ::ShowWindow(m_hWnd, SW_RESTORE);
    } else {
        if (::IsWindow(m_startDialog.m_hWnd))
            ::MessageBoxW(::GetDesktopWindow(), u"Kestrova is already running.", u"Kestrova",
                          MB_OK);
        const DWORD foreground = ::GetWindowThreadProcessId(::GetForegroundWindow(), nullptr);
        const DWORD self = ::GetCurrentThreadId();
        // Windows limits which thread may take the foreground; sharing input with the foreground
        // thread helps BringWindowToTop past that. A thread cannot attach to itself, hence the
        // second test.
        const BOOL attached =
            foreground && foreground != self && ::AttachThreadInput(foreground, self, TRUE);
        ::BringWindowToTop(m_hWnd);
        // Detached at once, and only if attached, or the two threads would go on sharing focus and
        // input state.
        if (attached) ::AttachThreadInput(foreground, self, FALSE);
    }
    VARIANT none;
    VariantInit(&none);
    RaiseScriptEvent(u"OnDetectLaunchingBrowser", none);
    return 0;
}

void CMainFrame::OnWindowCommand(UINT id) {
    CKestrovaSView* view = GetActiveSView();
    if (!view) return;
    // The last entry of the window list asks for the window in a list of them all.
    if (id == 65289) {
        Xe_SelectWindowDialog choose(this);
        // The dialog's answer is taken as a child's id; one that matches no child is dropped by
        // the check below.
        id = (UINT)choose.DoModal();
    }
    XeChild* child = view->m_children.FindById((int)id);
    if (!child || !child->m_pWnd || !::IsWindow(child->m_pWnd->m_hWnd)) return;
    if (XeICon* entry = m_shortcuts.FindByWindow(child->m_pWnd->m_hWnd)) view->OpenItem(entry);
}

LRESULT CMainFrame::OnSetText(WPARAM wParam, LPARAM lParam) {
    // Default stores the new title first, so the child's update below runs with it in place.
    const LRESULT r = Default();
    (void)wParam;
    (void)lParam;
    if (m_bMDI)
        if (Xe_ChildDialog* child = GetActiveChild()) child->UpdateWindowState();
    return r;
}
