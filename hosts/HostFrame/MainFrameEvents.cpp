// The application control's events (control 1001) as the frame answers them: the
// trace log, start-up progress, menus and fonts, descriptions, errors, positions,
// titles and platform information.
#include <xeport/mfcdisp.h>

#include <cstdio>

#include "XeHostFrame/MainFrame.h"
#include "hosts/HostFrame/XeEventArgs.h"
#include "XeHostFrame/XeHostApp.h"
#include "hosts/HostFrame/XeWindowAlive.h"
#include "XePlatformLib/Xe_SystemHelpers.h"

namespace {

constexpr UINT kAppControlId = 1001;

// Desktop composition attributes and the policy that keeps the frame's caption
// drawn by the program.
constexpr DWORD kNcRenderingEnabled = 1, kNcRenderingPolicy = 2, kNcRenderingDisabled = 1;

// The element of an event, its reference now the driver's as well.
void Keep(CXeAxDomDriver& driver, IDispatch* element) {
    // The event only lends its element, while the driver will release what it is attached to. The
    // extra reference balances that release; without it the driver would give up a reference
    // belonging to the event's sender. A null element is attached as it is and leaves the driver
    // empty.
    if (element) element->AddRef();
    driver.AttachDispatch(element, TRUE);
}

} // namespace

// Both requests share one layout, but the extended one carries a start document and a session URL
// at 2 and 3, which moves everything after them by two places. The first URL is therefore at 2 or
// 4, the flag at 11 or 13 and the result at 12 or 14. The flag is set even when there is no frame;
// the result is then left alone.
void CMainFrame::AddFrameOfEvent(CMainFrame* frame, DISPPARAMS* params, BOOL ex) {
    const XeEventArgs a(params);
    a.SetBool(ex ? 13 : 11, TRUE);
    if (!frame) return;
    const LONG result =
        ex ? frame->AddFrameEx(a.Text(1).c_str(), a.Text(2).c_str(), a.Text(3).c_str(),
                               a.Text(4).c_str(), a.Int(5), a.Int(6), a.Int(7), a.Int(8),
                               a.Text(9).c_str(), a.Int(10), a.Int(11), a.Text(12).c_str())
           : frame->AddFrame(a.Text(1).c_str(), a.Text(2).c_str(), a.Int(3), a.Int(4), a.Int(5),
                             a.Int(6), a.Text(7).c_str(), a.Int(8), a.Int(9), a.Text(10).c_str());
    // Written back after the bar has been made, because AddFrameEx waits for the answer to its
    // message.
    a.SetInt(ex ? 14 : 12, result);
}

// Sorts the control's events by dispatch id and hands their arguments to the frame's handlers.
// TRUE means that the id is known, even where nothing is done for it; FALSE is kept for ids that
// are not listed.
BOOL CMainFrame::OnAppControlEvent(const AFX_EVENT& event) {
    const XeEventArgs a(event.m_pDispParams);
    // The event's texts as the frame's.
    auto text = [&](UINT i) { return Xe_WString(a.Text(i).c_str()); };
    switch (event.m_dispid) {
    case 3:
        OnAddLogView(text(1));
        return TRUE;
    case 4:
        OnCommunication(a.Int(1));
        return TRUE;
    case 5:
        OnShowTitleBar(a.Int(1));
        return TRUE;
    case 6:
        OnLoadCompleted(text(1));
        return TRUE;
    case 7:
        OnLoadMenu(a.Dispatch(0), text(1), text(2), text(3));
        return TRUE;
    case 8:
        OnMDIInfo(a.Dispatch(0));
        return TRUE;
    case 9:
        OnPlatformError(a.Int(1), text(2));
        return TRUE;
    case 10:
        OnShowStatusBar(a.Int(1));
        return TRUE;
    case 11:
        // Just held here, at any time; ReadDockInfo turns it into descriptions.
        Keep(m_dockInfo, a.Dispatch(0));
        return TRUE;
    case 14:
        OnJobCompleted(text(1));
        return TRUE;
    case 17:
        OnExitApplication();
        return TRUE;
    case 18:
        ArrangeWindow(text(1));
        return TRUE;
    case 20:
        // The answer can be written only into a long passed by reference. The variable starts with
        // the sender's value, and the argument is written back only if GetPosition knows the name.
        if (a.At(1) && V_VT(a.At(1)) == (VT_I4 | VT_BYREF)) {
            int position = (int)a.Int(1);
            if (GetPosition(text(0), position)) a.SetInt(1, position);
        }
        return TRUE;
    case 21:
        SetPosition(text(0), (int)a.Int(1));
        return TRUE;
    case 22:
        OnSetWindowPosition(a.Int(0), a.Int(1), a.Int(2), a.Int(3));
        return TRUE;
    case 23:
        a.SetText(2, GetPlatformInfo(text(0), text(1)));
        return TRUE;
    case 24:
        // Without a title of the frame's own, the text stays as the control sent it.
        if (!m_strTitle.empty()) a.SetText(0, m_strTitle.c_str());
        return TRUE;
    case 25:
        OnSetTitle(text(0));
        return TRUE;
    case 27:
        OnChangedGlobalInfo(text(0), text(1));
        return TRUE;
    case 12:
    case 13:
        NewWindowOfEvent(this, event.m_pDispParams, event.m_dispid == 13);
        return TRUE;
    case 30:
    case 31:
        AddFrameOfEvent(this, event.m_pDispParams, event.m_dispid == 31);
        return TRUE;
    case 15: {
        // The flag at 8 is set whether or not the window can be made. The form at 9 is written
        // only on success, so a failed opening leaves the sender's value there.
        a.SetBool(8, TRUE);
        BOOL opened = FALSE;
        const LONG form =
            OpenWindow(text(1), text(2), text(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7), opened);
        if (opened) a.SetInt(9, form);
        return TRUE;
    }
    case 16: {
        a.SetBool(9, TRUE);
        // Fetched before the dialog runs. It points into the event's arguments and not into the
        // frame, so it can still be used if the frame goes away meanwhile.
        VARIANT* out = a.VariantRef(8);
        const Xe_WString result =
            RunDialog(text(1), text(2), text(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7));
        // Nothing of the frame is read from here: it may be gone.
        if (out) {
            // Frees what the variant held before it is overwritten. The new string then belongs to
            // the event's sender.
            VariantClear(out);
            V_VT(out) = VT_BSTR;
            V_BSTR(out) = SysAllocString(result);
        }
        return TRUE;
    }
    case 1:  // LoadStarted
    case 2:  // Lock
    case 26: // UserNotify
    case 29: // BeforeExitApplication: the flag stays as the control gave it
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CMainFrame::IsAppControlEvent(UINT id, int code) {
    return id == kAppControlId && code == CN_EVENT;
}

void CMainFrame::OnAddLogView(const WCHAR* message) {
    WriteTraceLog(message);
}

// Only the main request counts, and only before the frame is created. Once the flag is set,
// OnPlatformError no longer ends the start-up dialog.
void CMainFrame::OnLoadCompleted(const WCHAR* requestId) {
    if (!m_bCreated && Xe_WString(requestId ? requestId : u"").CompareNoCase(u"PellMain") == 0)
        m_bMainLoaded = 1;
}

void CMainFrame::OnMDIInfo(IDispatch* element) {
    // The descriptions are read once, at creation.
    if (!m_bCreated) Keep(m_mdiInfo, element);
}

// Before the frame is created the element and the font are only remembered; the menu itself is
// built when there is a window to carry it.
void CMainFrame::OnLoadMenu(IDispatch* element, const WCHAR* startXml, const WCHAR* url,
                            const WCHAR* font) {
    // Example for the test below: with "A" as the frame's start document, a menu sent with start
    // document "B" and address "B" is dropped, while "B" with address "C" is taken.
    const Xe_WString start(startXml ? startXml : u""), address(url ? url : u"");
    // Another application's own menu, loaded for its start document, is not ours.
    if (!m_strStartXML.IsEmpty() && start.CompareNoCase(m_strStartXML) != 0 &&
        start.CompareNoCase(address) == 0)
        return;
    Keep(m_menuElement, element);
    ApplyFont(font);
    if (!m_bCreated) return;
    // Null makes InstallMenu use m_menuElement, which was replaced a few steps above.
    InstallMenu(nullptr);
    // After an empty menu element there is no menu handle any more, and the bar is hidden instead
    // of being left as a blank strip.
    if (::IsWindow(m_menuBar.m_hWnd)) m_menuBar.ShowWindow(m_menu.GetHandle() ? SW_SHOW : SW_HIDE);
    if (CKestrovaSView* view = GetActiveSView())
        for (int i = 0; i < view->m_children.Count(); ++i)
            if (XeChild* c = view->m_children.GetItem(i);
                c && c->m_pWnd && ::IsWindow(c->m_pWnd->m_hWnd))
                ::SendMessageW(c->m_pWnd->m_hWnd, 0x409, 0, 0);
}

// Does two separate things: it adjusts how the caption is drawn, for any request, and it ends the
// start-up dialog, for the main request before creation only.
void CMainFrame::OnJobCompleted(const WCHAR* requestId) {
    if (IsAfterVista() && m_bShowSubTitleButton &&
        (!m_menuElement.m_lpDispatch || m_menuElement.GetElementCount() <= 0)) {
        // The child's caption buttons are drawn into a caption the program paints.
        BOOL rendered = FALSE;
        // The policy is changed only if composition is drawing the caption at this moment; if the
        // query fails, nothing is changed.
        if (SUCCEEDED(m_dwm.DwmGetWindowAttribute(m_hWnd, kNcRenderingEnabled, &rendered,
                                                  sizeof rendered)) &&
            rendered) {
            const DWORD policy = kNcRenderingDisabled;
            m_dwm.DwmSetWindowAttribute(m_hWnd, kNcRenderingPolicy, &policy, sizeof policy);
        }
    }
    if (m_bCreated || Xe_WString(requestId ? requestId : u"").CompareNoCase(u"PellMain") != 0)
        return;
    // The dialog may be closed already, hence the test; the flag below is set in either case.
    if (::IsWindow(m_startDialog.m_hWnd)) m_startDialog.EndDialog(IDOK);
    m_bMainJobCompleted = 1;
}

// The code becomes text in the form the table is searched by: upper-case hexadecimal without
// padding, so 1001 is looked up as "0x3E9" and -1 as "0xFFFFFFFF". A text from the table goes
// before the message that came with the event, and the one chosen is logged. The start-up dialog
// is told by a posted message, so this handler returns without waiting for it.
void CMainFrame::OnPlatformError(LONG code, const WCHAR* message) {
    char number[16];
    std::snprintf(number, sizeof number, "0x%X", (unsigned)code);
    Xe_WString text = GetResourceMessage(Xe_WString(number));
    if (text.IsEmpty()) text = message ? message : u"";
    WriteTraceLog(text);
    // Until the start document has loaded, an error ends the start.
    if (!m_bMainLoaded && ::IsWindow(m_startDialog.m_hWnd))
        ::PostMessageW(m_startDialog.m_hWnd, 0x407, (WPARAM)-2, 0);
}

void CMainFrame::OnSetWindowPosition(LONG left, LONG top, LONG width, LONG height) {
    // The maximised style is taken off first, so that the window doesn't count as maximised while
    // it has an explicit rectangle. SWP_FRAMECHANGED below makes Windows work out the frame again
    // after the change of style.
    ModifyStyle(WS_MAXIMIZE, 0);
    ::SetWindowPos(m_hWnd, HWND_TOP, left, top, width, height, SWP_FRAMECHANGED);
}

void CMainFrame::OnSetTitle(const WCHAR* title) {
    // Stored before ComposeTitle is called, because that method returns early without a view and
    // does not store the title when there is no active child.
    m_strTitle = title ? title : u"";
    if (m_bMDI)
        ComposeTitle(title, 1);
    else
        SetWindowText(title ? title : u"");
}

namespace {

constexpr UINT kDialogTemplate = 133;

// A window's close flag from the open style: only "false" or "0" take Close away.
int CloseFlagOf(const Xe_WString& style) {
    return style.CompareNoCase(u"false") == 0 || style.Compare(u"0") == 0 ? 0 : 1;
}

} // namespace

// Shared by OpenWindow and RunDialog, which differ in the modal flag. It has to run before the
// dialog's window is made, as both callers read the parsed options straight afterwards.
void CMainFrame::PrepareDialog(Xe_PlatformDialog& dialog, const WCHAR* url, const WCHAR* argument,
                               const WCHAR* style, int left, int top, int width, int height,
                               int modal) {
    dialog.m_pFrame = this;
    dialog.m_strURL = url ? url : u"";
    dialog.m_nLeft = left;
    dialog.m_nTop = top;
    dialog.m_nWidth = width;
    dialog.m_nHeight = height;
    dialog.m_argument = Xe_Variant(Xe_WString(argument ? argument : u""));
    dialog.m_bCloseFlag = CloseFlagOf(Xe_WString(style ? style : u""));
    dialog.m_bModal = modal;
    // Comes last, so that options in the style text work on the position, size and close flag set
    // above.
    dialog.ParseOptions(style ? style : u"");
}

// The dialog is modeless and outlives this call, so it is made on the heap; it is deleted here
// only if its window can't be created. Callers should go by opened and not by the returned form,
// which is 0 on failure.
LONG CMainFrame::OpenWindow(const WCHAR* url, const WCHAR* argument, const WCHAR* style, int left,
                            int top, int width, int height, BOOL& opened) {
    opened = FALSE;
    auto* dialog = new Xe_PlatformDialog(this);
    PrepareDialog(*dialog, url, argument, style, left, top, width, height, 0);
    // Windows gives an owned window no taskbar button by default, so a dialog that wants one is
    // created without the frame as its parent.
    if (!dialog->Create(kDialogTemplate, dialog->m_bTaskbar ? nullptr : this)) {
        delete dialog;
        return 0;
    }
    opened = TRUE;
    // Read after Create. Window handles have 32 significant bits, so a LONG holds them.
    const LONG form = (LONG)(INT_PTR)dialog->m_formControl.m_hWnd;
    m_dialogWindows.Add(dialog->m_hWnd);
    // Keeps the rectangle and changes only the stacking order: such a window goes behind the
    // others.
    if (dialog->m_bTaskbar && dialog->m_nWinLevel == -2) {
        RECT r{};
        ::GetWindowRect(dialog->m_hWnd, &r);
        ::SetWindowPos(dialog->m_hWnd, HWND_BOTTOM, r.left, r.top, r.right - r.left,
                       r.bottom - r.top, SWP_SHOWWINDOW);
    }
    dialog->ShowWindow(SW_SHOW);
    return form;
}

// Runs the dialog modally and answers with the text "True" or "False". "False" means that the
// frame went away meanwhile or that the dialog ended with -2. The two early exits answer "True"
// without having shown a dialog.
Xe_WString CMainFrame::RunDialog(const WCHAR* url, const WCHAR* argument, const WCHAR* style,
                                 int left, int top, int width, int height) {
    m_bDialogShown = 1;
    if (m_bInitURLMode) {
        if (HasAppControl()) m_appControl.InitSession(m_strStartXML, 1);
        return Xe_WString(u"True");
    }
    if (!m_bHideFrame) ShowFrame(TRUE);
    Xe_PlatformDialog dialog(this);
    PrepareDialog(dialog, url, argument, style, left, top, width, height, 1);
    // Tested after PrepareDialog, when the options of the style text have been applied.
    if (dialog.m_bSession) {
        // The application's own session window is the start-up window's business.
        OnPlatformError(0, u"Dialog() Api is not supported to KestrovaP.");
        return Xe_WString(u"True");
    }
    dialog.m_bFrameDialog = 1;
    // Sizes of 0 the options left alone mean the dialog's own size.
    if (width == 0 && height == 0 && dialog.m_nWidth == 0 && dialog.m_nHeight == 0)
        dialog.m_nWidth = dialog.m_nHeight = -1;
    // Copied to a local because m_hWnd can't be read once the frame is deleted. After DoModal no
    // member may be touched until XeStillAlive has confirmed both the handle and the object.
    const HWND self = m_hWnd;
    const INT_PTR ended = dialog.DoModal();
    // The frame may have been destroyed, and deleted, while the dialog ran.
    if (!XeStillAlive(self, this)) return Xe_WString(u"False");
    if (ended == -2) return Xe_WString(u"False");
    // Shows the frame after the dialog even if m_bHideFrame kept it hidden before.
    ShowFrame(TRUE);
    return Xe_WString(u"True");
}
