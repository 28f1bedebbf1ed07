// The platform dialog's window: its styles and form control, the form's events,
// closing, the busy indicator, data from other programs and the start-up window.
#include <cstdio>
#include <cstring>

#include <xeport/icon.h>
#include <xeport/menu.h>
#include <xeport/msgbox.h>
#include <xeport/oleobject.h>
#include <xeport/registry.h>
#include <xeport/sysparams.h>
#include <xeport/userinput.h>
#include <xeport/userframe.h>
#include <xeport/userpaint.h>

#include "hosts/KestrovaX/KestrovaXIds.h"
#include "XeHostFrame/MainFrame.h"
#include "hosts/HostFrame/XeEventArgs.h"
#include "XeHostFrame/XeHostApp.h"
#include "XeHostFrame/XeHostWindows.h"
#include "hosts/HostFrame/XeWindowAlive.h"
#include "hosts/HostFrame/XeWindowOptions.h"
#include "XePlatformLib/Xe_AxDispatch.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"

namespace {

constexpr UINT kDialogTemplate = 133;
constexpr UINT kFormControlId = 1000;
constexpr UINT kCloseRequest = 0x407; // wParam the result; -2 asks the program to end
constexpr UINT kDialogGone = 0x464;   // lParam the handle of a dialog that went
constexpr UINT_PTR kBusyTimer = 1;
constexpr int kStatusHeight = 19;

// Dispatch ids of the form control's events that OnFormEvent acts on. An id that is not listed
// here but passes Sunk still ends in OnCmdMsg: the default case drops it and it is reported as
// handled.
enum FormEvent : DISPID {
    kFormSize = 1,
    kTitleChange = 3,
    kStatusTextChange = 4,
    kNewWindow = 5,
    kOpen = 6,
    kDialog = 7,
    kClose = 9,
    kNavigateComplete = 11,
    kAddLogView = 13,
    kCommunication = 14,
    kShowTitleBar = 15,
    kInitialize = 16,
    kLoadCompleted = 19,
    kPlatformError = 25,
    kRButtonUp = 27,
    kNewWindowEx = 28,
    kExitApplication = 30,
    kArrangeWindow = 31,
    kGetPosition = 34,
    kSetPosition = 35,
    kSetWindowPosition = 36,
    kGetTitle = 38,
    kSetTitle = 39,
    kChangedGlobalInfo = 40,
    kLButtonDown = 42,
    kBeforeClose = 43,
    kAddFrame = 45,
    kAddFrameEx = 46,
};

// Events of the form control that are left alone here, and those not sunk at all
// (GetPlatformInfo, EnableMenuItem and ReservedEvent go on to the container).
bool Sunk(DISPID id) {
    switch (id) {
    case 33:
    case 37:
    case 41:
        return false;
    default:
        return true;
    }
}

// Turns a null string pointer into an empty text, so that the control's setters and the
// comparisons get a valid pointer. The result belongs to the string passed in and should not be
// kept beyond it.
const WCHAR* Text(const Xe_WString& text) {
    const WCHAR* p = text;
    return p ? p : u"";
}

const WCHAR* KestrovaSettingsKey() {
    return u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings";
}

// Compares without regard to case and takes a null second text as empty.
bool SameNoCase(const std::u16string& a, const WCHAR* b) {
    return Xe_WString(a.c_str()).CompareNoCase(b ? b : u"") == 0;
}

} // namespace

// WM_WINDOWPOSCHANGED and WM_ACTIVATE are mapped as plain messages, so their handlers get the raw
// parameters and call Default() themselves. The numbered commands arrive here because
// ShowContextMenu tracks its popup with this window as owner.
BEGIN_MESSAGE_MAP(Xe_PlatformDialog, CDialog)
ON_MESSAGE(kCloseRequest, OnCloseRequest)
ON_MESSAGE(kDialogGone, OnDialogGone)
ON_WM_SYSCOMMAND()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_GETDLGCODE()
ON_MESSAGE(WM_WINDOWPOSCHANGED, OnWindowPosChanged)
ON_MESSAGE(WM_ACTIVATE, OnActivateMsg)
ON_WM_CLOSE()
ON_WM_TIMER()
ON_WM_COPYDATA()
ON_COMMAND(32778, OnReload)
ON_COMMAND(32782, OnNothing)
ON_COMMAND(32783, OnNothing)
ON_COMMAND(32780, OnNothing)
END_MESSAGE_MAP()

Xe_PlatformDialog::Xe_PlatformDialog(CWnd* parentObject)
    : CDialog(kDialogTemplate, parentObject), m_pParentObject(parentObject),
      m_hParentObject(parentObject ? parentObject->m_hWnd : nullptr) {}

// Frees the icon if OnDestroy has not done so; OnDestroy clears the handle, which keeps it from
// being destroyed twice.
Xe_PlatformDialog::~Xe_PlatformDialog() {
    if (m_hIcon) ::DestroyIcon(m_hIcon);
}

// WS_CLIPCHILDREN keeps the dialog's own painting out of the area that its child windows cover.
BOOL Xe_PlatformDialog::PreCreateWindow(CREATESTRUCTW& cs) {
    cs.style |= WS_CLIPCHILDREN;
    return CDialog::PreCreateWindow(cs);
}

// Creates the modeless form of the dialog; a template id of 0 selects the standard template. The
// modal path in OpenFromForm does not come through here and sets m_pParentWnd itself.
BOOL Xe_PlatformDialog::Create(UINT templateId, CWnd* parent) {
    m_pParentWnd = parent;
    return CDialog::Create(templateId ? templateId : kDialogTemplate, parent);
}

// A modeless dialog is made with new in OpenFromForm and owns itself from then on, so it is
// deleted here once its window is gone. A modal one lives on the caller's stack and must not be.
// Code that destroys a modeless dialog may therefore touch no member afterwards.
void Xe_PlatformDialog::PostNcDestroy() {
    CDialog::PostNcDestroy();
    if (!m_bModal) delete this;
}

// Both are empty so that Enter and Esc do not end the dialog as they would in CDialog. Closing
// goes through the system command, WM_CLOSE, a close request or the form's own events.
void Xe_PlatformDialog::OnOK() {}
void Xe_PlatformDialog::OnCancel() {}

// Picks the window that a close request is passed on to: the parent if its handle still belongs to
// the same object, otherwise the frame if its window exists, otherwise none.
HWND Xe_PlatformDialog::TargetWindow() const {
    if (m_hParentObject && XeStillAlive(m_hParentObject, m_pParentObject)) return m_hParentObject;
    return m_pFrame && ::IsWindow(m_pFrame->m_hWnd) ? m_pFrame->m_hWnd : nullptr;
}

// ---- opening

BOOL Xe_PlatformDialog::OnInitDialog() {
    CMainFrame* frame = m_pFrame;
    if (!m_bStartMode && m_bRestore && frame && frame->m_hWnd && ::IsIconic(frame->m_hWnd))
        frame->ShowWindow(SW_RESTORE);
    // Mirrors the dialog when the main window runs right to left. WS_EX_NOINHERITLAYOUT has to go
    // as well, or the child windows would not take over the mirrored layout.
    if (CMainFrame* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()); main && main->m_bRTL)
        ModifyStyleEx(WS_EX_NOINHERITLAYOUT, WS_EX_LAYOUTRTL);

    // The sub icon takes precedence over the main icon; without a frame the path is empty.
    const Xe_WString iconPath = frame ? (!frame->m_strSubIcon.IsEmpty() ? frame->m_strSubIcon : frame->m_strMainIcon)
                                      : Xe_WString();
    if (iconPath.IsEmpty()) {
        if (HICON icon = ::LoadIconW(nullptr, MAKEINTRESOURCEW(128)))
            SendMessage(WM_SETICON, ICON_BIG, (LPARAM)icon);
    } else if (!m_hIcon) {
        m_hIcon = (HICON)::LoadImageW(nullptr, iconPath, IMAGE_ICON, 16, 16, LR_LOADFROMFILE);
        if (m_hIcon) {
            ::SetClassLongPtrW(m_hWnd, GCLP_HICON, (LONG_PTR)m_hIcon);
            ::SetClassLongPtrW(m_hWnd, GCLP_HICONSM, (LONG_PTR)m_hIcon);
        }
    }

    // In start mode the rectangle stays empty, because the window takes its size from the start
    // image later, in OnFormSize. Otherwise the control begins with the whole client area.
    RECT rect{0, 0, 0, 0};
    if (m_bStartMode) {
        XeHostApp* app = XeHostApp::Get();
        m_startImage.Load(app ? (const WCHAR*)app->GetCommand().m_strStartImage : nullptr);
    } else {
        GetClientRect(&rect);
    }

    // The styles are worked out in local copies and written back once. For example, no title, a
    // border and no resizing removes the caption, adds WS_BORDER and then the modal frame in both
    // the style and the extended style.
    DWORD style = GetStyle(), exStyle = GetExStyle();
    if (!m_bTitle) {
        style &= ~(WS_CAPTION | WS_SYSMENU);
        if (m_bBorder) style |= WS_BORDER;
    } else if (!m_bBorder) {
        // WS_CAPTION consists of the two bits WS_BORDER and WS_DLGFRAME, so this leaves the
        // caption style incomplete. The kLButtonDown case tests for both bits.
        style &= ~WS_BORDER;
    }
    if (m_bResize) {
        style &= ~DS_MODALFRAME;
        style |= WS_POPUP | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    } else {
        style &= ~(WS_SYSMENU | WS_THICKFRAME);
        if (m_bBorder) {
            style |= DS_MODALFRAME;
            exStyle |= WS_EX_DLGMODALFRAME;
        }
    }
    // While the frame is hidden, WS_EX_APPWINDOW gives a frame dialog a taskbar button of its own.
    if (frame && frame->m_bHideFrame && m_bFrameDialog && !frame->IsWindowVisible()) exStyle |= WS_EX_APPWINDOW;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, (LONG)style);
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, (LONG)exStyle);
    // Puts WS_SYSMENU back whichever branch above removed it; the Close entry of that menu may be
    // greyed further down.
    ModifyStyle(0, WS_SYSMENU);
    // The container has to exist before CreateControl can host the control.
    InitControlContainer();

    if (!m_formControl.CreateControl(CLSID_KestrovaX, nullptr, WS_CHILD | WS_VISIBLE, rect, this,
                                     kFormControlId)) {
        ::MessageBoxW(m_hWnd, u"Fail to Create Kestrova Control!\n please Register KestrovaX330U.ocx", nullptr, MB_OK);
        // The request is posted, not sent, so that the dialog is closed after OnInitDialog has
        // returned and not in the middle of its creation. Returning FALSE does not cancel the
        // dialog by itself; it concerns the keyboard focus.
        PostMessage(kCloseRequest, (WPARAM)-2, 0);
        return FALSE;
    }
    try {
        m_formControl.SetInitBKText(u"");
    } catch (const COleDispatchException&) {
    }
    CDialog::OnInitDialog();
    // Other programs hand the dialog's form data through its window.
    XeExposeForCopyData(m_hWnd);

    if (m_bStatusBar && !m_statusBar.m_hWnd) {
        static const UINT kPanes[] = {0, 0xE703};
        if (!m_statusBar.Create(this, 0x50008200, 0xE801) || !m_statusBar.SetIndicators(kPanes, 2)) return -1;
        m_statusBar.SetPaneInfo(1, 0xE703, 0, 250);
    }
    // A left or top of -1 means that no position was given and turns on centring for that axis
    // alone. Both flags are cleared by kLoadCompleted once the dialog's own URL has loaded.
    if (m_nLeft == -1) m_bCenterH = 1;
    if (m_nTop == -1) m_bCenterV = 1;
    // A negative width or height leaves the size as it is for now; a later kFormSize event can
    // still set it. Start mode goes ahead regardless, as OnFormSize then ignores both numbers and
    // uses the image.
    if ((m_nWidth >= 0 && m_nHeight >= 0) || m_bStartMode) OnFormSize(m_nWidth, m_nHeight);
    if (!m_bCloseFlag)
        if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    static const HWND kLevels[] = {HWND_TOP, HWND_TOPMOST, HWND_NOTOPMOST, HWND_BOTTOM};
    // Translates the window level into an index of kLevels: 1 is top, 2 topmost, -1 not topmost
    // and -2 bottom. A level of 2 gives index 1 and so HWND_TOPMOST; another value such as 0 gives
    // -1 and leaves the window order alone.
    const int level = m_nWinLevel == 1 ? 0 : m_nWinLevel == 2 ? 1 : m_nWinLevel == -1 ? 2 : m_nWinLevel == -2 ? 3 : -1;
    if (level >= 0) SetWindowPos(kLevels[level], 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    if (!m_bStartMode) FitControl();

    try {
        // The order matters in both branches: keys, paths and the URL are set before DoRun, and
        // the start XML and form number are read back after it. An exception from one call skips
        // all the calls after it, including the registration of the form at the end.
        m_formControl.SetRealMode(TRUE);
        if (frame) {
            m_formControl.SetKey(Text(frame->m_strKey));
            m_formControl.SetSiteKey(Text(frame->m_strSiteKey));
            // A start XML from the options is used when it differs from the frame's own, ignoring
            // case. With "A.xml" in the options and "a.xml" in the frame they count as equal, and
            // the one from the command line is used if there is one.
            if (!m_strStartXMLOption.IsEmpty() && m_strStartXMLOption.CompareNoCase(frame->m_strStartXML) != 0)
                m_formControl.SetStartXML(m_strStartXMLOption);
            else if (!frame->m_strCmdStartXML.IsEmpty())
                m_formControl.SetStartXML(frame->m_strCmdStartXML);
            if (!frame->m_strComponentPath.IsEmpty()) m_formControl.SetComponentPath(frame->m_strComponentPath);
            if (!frame->m_strScriptPath.IsEmpty()) m_formControl.SetScriptPath(frame->m_strScriptPath);
            m_formControl.SetExeValue(Text(frame->m_strExeValue));
            m_formControl.SetIPlatformGlobal(frame->m_pPlatform);
        } else if (!m_strStartXMLOption.IsEmpty()) {
            m_formControl.SetStartXML(m_strStartXMLOption);
        }
        const WCHAR* openType = m_bModal ? u"dialog" : u"open";
        if (m_bStartMode) {
            m_formControl.SetInitURL(u"null");
            m_formControl.SetSessionWindow(FALSE);
            m_formControl.DoRun();
            m_formControl.SetFormOpenType(openType);
            m_strStartXML = m_formControl.GetStartXML().c_str();
        } else {
            // The dialog's own URL comes before the frame's initial one; with neither, no URL is
            // set.
            if (!m_strURL.IsEmpty())
                m_formControl.SetInitURL(m_strURL);
            else if (frame && !frame->m_strInitURL.IsEmpty())
                m_formControl.SetInitURL(frame->m_strInitURL);
            m_formControl.SetAutoSize(m_bAutoSize);
            m_formControl.SetSessionWindow(m_bSession);
            m_formControl.SetEnableScroll(m_bScroll);
            m_formControl.DoRun();
            m_formControl.SetFormOpenType(openType);
            m_strStartXML = m_formControl.GetStartXML().c_str();
            const LONG formNo = m_formControl.GetFormNo();
            // The new form is registered with the control that opened it, as long as that control
            // still has a window. Without such an opener it goes to the application control under
            // its start XML.
            if (m_pOpener && ::IsWindow(m_pOpener->m_hWnd))
                m_pOpener->AddChildForm(formNo);
            else if (frame && frame->m_appControl.m_hWnd)
                frame->m_appControl.AddChildForm(Text(m_strStartXML), formNo);
        }
    } catch (const COleDispatchException&) {
        // A control that refuses a call is reported by the control itself; the
        // window stays so that the user can close it.
    }
    return TRUE;
}

// Splits the text into name and value pairs and hands them one at a time to SetOption, so a later
// pair can override an earlier one or a field set beforehand. The result is 1 whatever the text
// holds.
int Xe_PlatformDialog::ParseOptions(const WCHAR* text) {
    XeEachWindowOption(text, [this](const Xe_WString& name, const Xe_WString& value) { SetOption(name, value); });
    return 1;
}

// ---- closing

BOOL Xe_PlatformDialog::CanCloseDialogs() {
    // Asks the dialogs opened from this one, deepest first. If A opened B and B opened C, a call
    // on A asks C's control, then B's, and stops at the first refusal. A's own control is not
    // asked; OnSysCommand does that separately. Handles that no longer belong to a dialog object
    // are skipped, and a control that throws counts as agreeing.
    for (int i = m_dialogWindows.Count() - 1; i >= 0; --i) {
        const HWND hwnd = (HWND)m_dialogWindows.Items(i);
        auto* dialog = dynamic_cast<Xe_PlatformDialog*>(CWnd::FromHandlePermanent(hwnd));
        if (!dialog) continue;
        if (!dialog->CanCloseDialogs()) return FALSE;
        try {
            if (dialog->m_formControl.m_hWnd && !dialog->m_formControl.IsDestroyWindow()) return FALSE;
        } catch (const COleDispatchException&) {
        }
    }
    return TRUE;
}

LRESULT Xe_PlatformDialog::OnCloseRequest(WPARAM result, LPARAM) {
    // The target is looked up first, because DestroyWindow deletes a modeless dialog and no member
    // may be read after it.
    const HWND target = TargetWindow();
    if (m_bModal)
        EndDialog((int)(INT_PTR)result);
    else
        DestroyWindow();
    // Whatever the result was, -2 is passed on, so a request climbs from dialog to parent until it
    // reaches the frame.
    if (target) ::PostMessageW(target, kCloseRequest, (WPARAM)-2, 0);
    return 0;
}

// A modeless child sends this from its OnDestroy. Dropping the handle keeps CanCloseDialogs and
// OnDestroy from using one that Windows may have given to another window. The loop runs backwards
// because deleting an entry shifts those behind it.
LRESULT Xe_PlatformDialog::OnDialogGone(WPARAM, LPARAM hwnd) {
    for (int i = m_dialogWindows.Count() - 1; i >= 0; --i)
        if ((HWND)m_dialogWindows.Items(i) == (HWND)hwnd) m_dialogWindows.Delete(i, 1);
    return 0;
}

void Xe_PlatformDialog::OnSysCommand(UINT id, LPARAM) {
    // Windows uses the low four bits of a system command itself, so they are masked off: 0xF063
    // becomes 0xF060, which is SC_CLOSE.
    const UINT command = id & 0xFFF0;
    if (id == SC_CLOSE || id == 0xF063 || command == SC_CLOSE) {
        // Three parties can refuse before anything is closed: the close flag of a frame dialog,
        // the child dialogs and the form's control. Returning without Default() is what cancels
        // the command.
        if (m_bFrameDialog && !m_bCloseFlag) return;
        if (!CanCloseDialogs()) return;
        try {
            if (m_formControl.m_hWnd && !m_formControl.IsDestroyWindow()) return;
        } catch (const COleDispatchException&) {
        }
        // kExitApplication sets this flag and has already posted a close request; that message
        // closes the dialog, so it is not closed here as well.
        if (m_bExitRequested) return;
        try {
            if (m_formControl.m_hWnd) {
                // The form's result is fetched while the control still exists. OpenFromForm reads
                // m_retValue after DoModal has returned.
                VARIANT value = m_formControl.GetRetValue();
                ComVariantToXeVariant(nullptr, nullptr, value, m_retValue);
                VariantClear(&value);
            }
        } catch (const COleDispatchException&) {
        }
        if (m_bModal) {
            EndDialog(IDOK);
            return;
        }
    }
    // For a modeless dialog the default handling of SC_CLOSE sends WM_CLOSE, and OnClose then
    // destroys the window.
    Default();
}

// The default handling of WM_CLOSE in a dialog leads to the cancel command, and OnCancel does
// nothing, so a modeless window has to be destroyed explicitly. That deletes the object and must
// stay the last statement.
void Xe_PlatformDialog::OnClose() {
    Default();
    if (!m_bModal) DestroyWindow();
}

// Takes things down in order: the bars, the icon, the child dialogs, the entry in the parent's
// list, and last the form control. Default() runs after all of them.
void Xe_PlatformDialog::OnDestroy() {
    if (m_bStatusBar && m_hWnd) {
        if (m_progress.m_hWnd) m_progress.DestroyWindow();
        if (m_statusBar.m_hWnd) m_statusBar.DestroyWindow();
    }
    if (m_hIcon) {
        ::DestroyIcon(m_hIcon);
        m_hIcon = nullptr;
    }
    // A destroyed child sends kDialogGone back to this window, which removes its entry while the
    // loop is running. Going from the end keeps the remaining indexes valid: with three entries,
    // destroying number 2 leaves 0 and 1 in place.
    for (int i = m_dialogWindows.Count() - 1; i >= 0; --i) {
        const HWND hwnd = (HWND)m_dialogWindows.Items(i);
        if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    }
    // Sent, not posted, so that the parent has dropped the handle before this window is gone.
    // Modal dialogs are not in the parent's list and have nothing to report.
    if (!m_bModal && m_hParentObject && ::IsWindow(m_hParentObject))
        ::SendMessageW(m_hParentObject, kDialogGone, 0, (LPARAM)m_hWnd);
    m_dialogWindows.Clear();
    if (m_formControl.m_hWnd) m_formControl.DestroyWindow();
    Default();
}

// ---- window messages

void Xe_PlatformDialog::OnSize(UINT, int, int) {
    Default();
    // WM_SIZE already arrives while the window is being created, before there is a control to fit.
    if (m_bStartMode || !m_formControl.m_hWnd) return;
    FitControl();
    if (m_bStatusBar) LayOutStatusBar();
}

void Xe_PlatformDialog::LayOutStatusBar() {
    if (!m_statusBar.m_hWnd) return;
    RECT client;
    GetClientRect(&client);
    // Keeps the bar along the bottom edge at its fixed height: in a client area 400 high it starts
    // at 381.
    m_statusBar.MoveWindow(0, client.bottom - kStatusHeight, client.right, kStatusHeight);
    m_statusBar.ShowWindow(SW_SHOW);
}

void Xe_PlatformDialog::OnPaint() {
    if (!m_bStartMode) {
        Default();
        return;
    }
    // BeginPaint also marks the area as painted; without it Windows would go on sending WM_PAINT.
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    m_startImage.Paint(dc);
    ::EndPaint(m_hWnd, &ps);
}

UINT Xe_PlatformDialog::OnGetDlgCode() {
    // Asks for all keys, so that the dialog's keyboard handling does not keep Tab, Enter or the
    // arrows for itself.
    return (UINT)Default() | DLGC_WANTALLKEYS;
}

LRESULT Xe_PlatformDialog::OnWindowPosChanged(WPARAM, LPARAM) {
    // Default() comes first because it is what sends WM_SIZE and WM_MOVE; OnSize has thus run
    // before the control is told to reset its position.
    const LRESULT r = Default();
    try {
        if (m_formControl.m_hWnd && ::IsWindow(m_formControl.m_hWnd)) m_formControl.ResetPosition();
    } catch (const COleDispatchException&) {
    }
    return r;
}

LRESULT Xe_PlatformDialog::OnActivateMsg(WPARAM state, LPARAM) {
    const LRESULT r = Default();
    try {
        // The low word holds the activation state and the high word whether the window is
        // minimised. Activation by mouse and by other means both count as active.
        if (m_formControl.m_hWnd) m_formControl.SetActivate(LOWORD(state) != WA_INACTIVE);
    } catch (const COleDispatchException&) {
    }
    return r;
}

void Xe_PlatformDialog::OnTimer(UINT_PTR id) {
    if (id == kBusyTimer) {
        XeBusyTick(m_progress, m_nTick, m_nTicksPerStep);
    }
    Default();
}

// Counts nested starts, so the indicator runs from the first start to the last stop. Two starts
// and two stops take m_nBusy through 1, 2, 1 and 0; the timer is set at the first 1 and killed on
// reaching 0. A further start resets the tick counters but not the timer, and a stop without a
// start is ignored.
void Xe_PlatformDialog::Busy(BOOL start) {
    if (!m_formControl.m_hWnd) return;
    if (start) {
        const int before = m_nBusy++;
        m_nTick = 0;
        m_nTicksPerStep = 1;
        if (before == 0) {
            if (m_progress.m_hWnd)
                m_progress.SetPosVisible(0);
            else
                m_progress.Create(this, u"", 100, 100, TRUE, 1);
            SetTimer(kBusyTimer, 100);
        }
    } else if (m_nBusy > 0 && m_nBusy-- == 1) {
        KillTimer(kBusyTimer);
        if (m_progress.m_hWnd) {
            m_progress.SetPos(100);
            m_progress.StartTimer(20);
        }
    }
}

BOOL Xe_PlatformDialog::OnCopyData(HWND, COPYDATASTRUCT* data) {
    if (!m_pFrame || !data) return 0;
    // The data is taken as UTF-16 text, two bytes to a character; an odd last byte is dropped, so
    // 7 bytes give 3 characters.
    const LONG count = (LONG)(data->cbData / 2);
    std::u16string text(count, u'\0');
    if (count && data->lpData) memcpy(text.data(), data->lpData, (size_t)count * 2);
    // The event gets one argument, an array of two variants: the text at index 0 and its length in
    // characters at index 1.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    LONG index = 0;
    VARIANT item;
    VariantInit(&item);
    V_VT(&item) = VT_BSTR;
    V_BSTR(&item) = SysAllocStringLen(text.data(), (UINT)count);
    SafeArrayPutElement(array, &index, &item);
    // SafeArrayPutElement stores a copy, so the string made here has to be freed. Clearing also
    // resets the variant for its second use.
    VariantClear(&item);
    index = 1;
    V_VT(&item) = VT_I4;
    V_I4(&item) = count;
    SafeArrayPutElement(array, &index, &item);
    VARIANT argument;
    VariantInit(&argument);
    // From here the variant owns the array; the VariantClear at the end frees it with its
    // elements, also after an exception.
    V_VT(&argument) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&argument) = array;
    try {
        bool toApplication = false;
        // The application control gets the event if the connection group of this start XML names
        // an OnCopyData handler. Otherwise, or without a platform or start XML, it goes to the
        // form in this dialog.
        if (m_pFrame->m_pPlatform && !m_strStartXML.IsEmpty() && m_pFrame->m_appControl.m_hWnd) {
            CXeAxDomDriver group(m_pFrame->m_appControl.GetConnectionGroupInfo(m_strStartXML), TRUE);
            toApplication = group.m_lpDispatch && !group.GetNamedAttribute(u"OnCopyData").empty();
        }
        if (toApplication)
            m_pFrame->m_appControl.CallEvent(m_strStartXML, u"OnCopyData", argument);
        else if (m_formControl.m_hWnd)
            m_formControl.CallEvent(u"OnCopyData", argument, nullptr);
    } catch (const COleDispatchException&) {
    }
    VariantClear(&argument);
    return 0;
}

void Xe_PlatformDialog::OnReload() {
    try {
        if (m_formControl.m_hWnd) m_formControl.Reload();
    } catch (const COleDispatchException&) {
    }
}

BOOL Xe_PlatformDialog::PreTranslateMessage(MSG* msg) {
    // The control may route the message back to this window while it translates it; the flag ends
    // that recursion.
    if (m_bTranslating) return FALSE;
    IUnknown* control = m_formControl.m_hWnd ? m_formControl.GetControlUnknown() : nullptr;
    if (!control) return FALSE;
    IOleInPlaceActiveObject* active = nullptr;
    // QueryInterface adds a reference, which the Release below gives back. The pointer from
    // GetControlUnknown carries none of its own and is not released.
    if (FAILED(control->QueryInterface(IID_IOleInPlaceActiveObject, (void**)&active)) || !active) return FALSE;
    m_bTranslating = 1;
    const HRESULT hr = active->TranslateAccelerator(msg);
    m_bTranslating = 0;
    active->Release();
    // S_FALSE is a success code too, but means that the control did not use the key, so the result
    // is compared with S_OK and not tested with SUCCEEDED.
    return hr == S_OK;
}

// ---- the form's events

BOOL Xe_PlatformDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    // Control events arrive as commands with the code CN_EVENT. Those that Sunk accepts are
    // consumed here; the others take the base class's route.
    if (nCode == CN_EVENT && nID == kFormControlId && pExtra) {
        auto* event = static_cast<AFX_EVENT*>(pExtra);
        if (event->m_eventKind == AFX_EVENT::event && Sunk(event->m_dispid)) {
            // A kClose event destroys the window and, if modeless, deletes this object, so no
            // member may be used after this call.
            OnFormEvent(event->m_dispid, event->m_pDispParams);
            return TRUE;
        }
    }
    return CDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void Xe_PlatformDialog::OnFormSize(int width, int height) {
    // The start-up window ignores the size it is given and takes position and size from its image.
    if (m_bStartMode) {
        MoveWindow(m_startImage.m_nOffsetX, m_startImage.m_nOffsetY, m_startImage.m_nWidth, m_startImage.m_nHeight);
        ShowWindow(SW_SHOW);
    } else {
        PlaceWindow(width, height);
    }
    if (m_bStatusBar) LayOutStatusBar();
}

void Xe_PlatformDialog::SetTitleText(const WCHAR* title) {
    SetWindowText(title && *title ? title : u"KestrovaU");
}

void Xe_PlatformDialog::OnFormEvent(DISPID id, DISPPARAMS* params) {
    const XeEventArgs args(params);
    switch (id) {
    case kFormSize:
        OnFormSize(args.Int(1), args.Int(2));
        break;
    case kTitleChange:
    case kSetTitle: {
        // The title is the second argument of kTitleChange but the first of kSetTitle, which does
        // not pass the form in front of it.
        const std::u16string title = args.Text(id == kTitleChange ? 1 : 0);
        SetTitleText(title.c_str());
        break;
    }
    case kStatusTextChange:
        if (m_statusBar.m_hWnd) m_statusBar.SetPaneText(0, args.Text(1).c_str());
        break;
    case kNewWindow:
    case kNewWindowEx:
        // The start-up window opens no child windows for its form.
        CMainFrame::NewWindowOfEvent(m_bStartMode && id == kNewWindow ? nullptr : m_pFrame, params,
                                     id == kNewWindowEx);
        break;
    case kAddFrame:
    case kAddFrameEx:
        CMainFrame::AddFrameOfEvent(m_pFrame, params, id == kAddFrameEx);
        break;
    case kOpen:
        OpenFromForm(params, 0);
        break;
    case kDialog:
        OpenFromForm(params, 1);
        break;
    case kClose: {
        // The handled flag and the form's result are dealt with before the window goes, because
        // the control and its arguments are at hand until then.
        args.SetBool(1, TRUE);
        try {
            VARIANT value = m_formControl.GetRetValue();
            ComVariantToXeVariant(nullptr, nullptr, value, m_retValue);
            VariantClear(&value);
        } catch (const COleDispatchException&) {
        }
        if (m_bModal)
            EndDialog(IDOK);
        else
            DestroyWindow();
        break;
    }
    case kNavigateComplete:
        if (!m_bStartMode) ShowWindow(SW_SHOW);
        // The opener's argument is handed over when the page that has arrived is the dialog's own
        // URL, ignoring case. Navigating to another page does not pass it on.
        if (!m_strURL.IsEmpty() && SameNoCase(args.Text(2), m_strURL)) {
            try {
                m_formControl.SetVariable(m_argument.ToString());
            } catch (const COleDispatchException&) {
            }
        }
        break;
    case kAddLogView:
        if (m_pFrame) WriteTraceLog(args.Text(1).c_str());
        break;
    case kCommunication:
        if (m_bStatusBar) Busy(args.Int(1));
        break;
    case kShowTitleBar:
        PlaceWindow(m_nWidth, m_nHeight);
        break;
    case kInitialize:
        // Window handles fit in 32 bits even on 64-bit Windows, so the LONG argument loses
        // nothing.
        args.SetInt(0, (LONG)(INT_PTR)m_hWnd);
        break;
    case kLoadCompleted:
        if (args.Text(2) == std::u16string(Text(m_strURL))) m_bCenterH = m_bCenterV = 0;
        break;
    case kPlatformError:
        if (!m_bStartMode && m_pFrame) {
            // The program's own wording of the code when its message table has one.
            char code[16];
            // The lookup key is upper-case hexadecimal without leading zeros: 255 becomes "0xFF".
            // The longest result has 10 characters and fits the buffer with its terminator.
            std::snprintf(code, sizeof code, "0x%X", (unsigned)args.Int(1));
            const std::u16string codeText(code, code + std::strlen(code));
            Xe_WString text = m_pFrame->GetResourceMessage(codeText.c_str());
            if (text.IsEmpty()) text = args.Text(2).c_str();
            WriteTraceLog(text);
        }
        break;
    case kRButtonUp:
        ShowContextMenu(args.Int(2), args.Int(3));
        break;
    case kExitApplication:
        m_bExitRequested = 1;
        // Posted so that the control's event call can return before its window is destroyed.
        PostMessage(kCloseRequest, (WPARAM)-2, 0);
        break;
    case kArrangeWindow:
        if (m_pFrame) m_pFrame->ArrangeWindow(args.Text(1).c_str());
        break;
    case kGetPosition: {
        RECT r;
        GetWindowRect(&r);
        const std::u16string name = args.Text(0);
        const struct {
            const WCHAR* name;
            LONG value;
        } kSides[] = {{u"Left", r.left},  {u"Top", r.top},     {u"Width", r.right - r.left},
                      {u"Height", r.bottom - r.top}, {u"Right", r.right}, {u"Bottom", r.bottom}};
        for (const auto& side : kSides)
            if (SameNoCase(name, side.name)) args.SetInt(1, side.value);
        break;
    }
    case kSetPosition: {
        RECT r;
        GetWindowRect(&r);
        const std::u16string name = args.Text(0);
        const LONG v = args.Int(1);
        if (SameNoCase(name, u"Left")) {
            // Left and Top move the window and keep its size, so the far edge is computed before
            // the near one changes. The other names move the far edge alone. From 100 to 500, a
            // Left of 150 gives 150 to 550, and a Right of 450 gives 100 to 450.
            r.right = v + (r.right - r.left);
            r.left = v;
        } else if (SameNoCase(name, u"Top")) {
            r.bottom = v + (r.bottom - r.top);
            r.top = v;
        } else if (SameNoCase(name, u"Width")) {
            r.right = r.left + v;
        } else if (SameNoCase(name, u"Height")) {
            r.bottom = r.top + v;
        } else if (SameNoCase(name, u"Right")) {
            r.right = v;
        } else if (SameNoCase(name, u"Bottom")) {
            r.bottom = v;
        }
        MovePosition(r);
        break;
    }
    case kSetWindowPosition: {
        const LONG left = args.Int(0), top = args.Int(1);
        // The event passes width and height, but MovePosition takes edges: 10, 20, 300, 200
        // becomes 10, 20, 310, 220.
        MovePosition(RECT{left, top, left + args.Int(2), top + args.Int(3)});
        break;
    }
    case kGetTitle: {
        // One character more than the length leaves room for the terminator that GetWindowText
        // writes.
        std::u16string title((size_t)GetWindowTextLength() + 1, u'\0');
        GetWindowText(title.data(), (int)title.size());
        args.SetText(0, title.c_str());
        break;
    }
    case kChangedGlobalInfo: {
        if (!SameNoCase(args.Text(0), u"ShowWindow")) break;
        const std::u16string value = args.Text(1);
        static const struct {
            const WCHAR* name;
            int show;
        } kShows[] = {{u"Maximize", SW_SHOWMAXIMIZED}, {u"Minimize", SW_MINIMIZE}, {u"Restore", SW_RESTORE},
                      {u"Show", SW_SHOW},              {u"Hide", SW_HIDE}};
        for (const auto& s : kShows)
            if (SameNoCase(value, s.name)) ShowWindow(s.show);
        break;
    }
    case kLButtonDown: {
        // Lets a window without a full caption be dragged by its form. Pressing the button is
        // passed on as a press on the title bar, which needs screen coordinates.
        if (m_bStartMode || !m_formControl.m_hWnd || (GetStyle() & WS_CAPTION) == WS_CAPTION || m_bNoMove) break;
        POINT pt{args.Int(2), args.Int(3)};
        m_formControl.ClientToScreen(&pt);
        SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(pt.x, pt.y));
        break;
    }
    case kBeforeClose:
        // Tells the control whether the dialogs opened from this one agree to close.
        args.SetBool(0, CanCloseDialogs());
        break;
    default:
        break;
    }
}

// Fills in a dialog that has no window yet; it has to run before Create or DoModal, since
// OnInitDialog reads these fields. The options are parsed after the arguments are stored and can
// therefore override them.
void XePrepareOpenedDialog(Xe_PlatformDialog& child, CMainFrame* frame, CKestrovaX* opener,
                           const Xe_WString& startXml, const WCHAR* url, const VARIANT& argument,
                           const WCHAR* style, int left, int top, int width, int height, int modal) {
    child.m_pFrame = frame;
    child.m_strURL = url;
    child.m_nWidth = width;
    child.m_nHeight = height;
    child.m_nLeft = left;
    child.m_nTop = top;
    child.m_bModal = modal;
    ComVariantToXeVariant(nullptr, nullptr, argument, child.m_argument);
    const Xe_WString openStyle(style);
    // An open style that is just "false" or "0" switches closing off; any other text leaves it on
    // until the options say otherwise.
    child.m_bCloseFlag = openStyle.CompareNoCase(u"false") == 0 || openStyle.CompareNoCase(u"0") == 0 ? 0 : 1;
    child.m_pOpener = opener;
    child.m_strStartXMLOption = startXml;
    child.ParseOptions(style);
    // If the options chose a different start XML, the opener is dropped, and OnInitDialog
    // registers the form with the application control instead.
    if (!child.m_strStartXMLOption.IsEmpty() && child.m_strStartXMLOption.CompareNoCase(startXml) != 0)
        child.m_pOpener = nullptr;
}

void Xe_PlatformDialog::PrepareChild(Xe_PlatformDialog& child, const WCHAR* url, const VARIANT& argument,
                                     const WCHAR* style, int left, int top, int width, int height, int modal) {
    XePrepareOpenedDialog(child, m_pFrame, &m_formControl, m_strStartXMLOption, url, argument, style, left, top,
                          width, height, modal);
}

void Xe_PlatformDialog::OpenFromForm(DISPPARAMS* params, int modal) {
    const XeEventArgs args(params);
    // Arguments: the form, URL, argument, open style, left, top, width, height, then
    // the result variable (Dialog) or the handled flag and the result (Open).
    const std::u16string url = args.Text(1), style = args.Text(3);
    VARIANT argument;
    VariantInit(&argument);
    // Without a third argument the variant stays empty.
    if (VARIANT* given = args.At(2)) VariantCopy(&argument, given);
    const int left = args.Int(4), top = args.Int(5), width = args.Int(6), height = args.Int(7);
    if (!modal) {
        args.SetBool(8, TRUE);
        auto* dialog = new Xe_PlatformDialog(this);
        PrepareChild(*dialog, url.c_str(), argument, style.c_str(), left, top, width, height, 0);
        VariantClear(&argument);
        // With m_bTaskbar set, this dialog is not passed as the parent window. The constructor has
        // recorded it all the same, so kDialogGone and close requests still find their way here.
        if (!dialog->Create(kDialogTemplate, dialog->m_bTaskbar ? nullptr : this)) {
            delete dialog;
            return;
        }
        if (dialog->m_formControl.m_hWnd) args.SetInt(9, (LONG)(INT_PTR)dialog->m_formControl.m_hWnd);
        // From here the new dialog is asked by CanCloseDialogs and destroyed along with this one.
        m_dialogWindows.Add(dialog->m_hWnd);
        dialog->ShowWindow(SW_SHOW);
        return;
    }
    args.SetBool(9, TRUE);
    VARIANT* result = args.VariantRef(8);
    const HWND self = m_hWnd;
    INT_PTR ended;
    {
        Xe_PlatformDialog dialog(this);
        PrepareChild(dialog, url.c_str(), argument, style.c_str(), left, top, width, height, 1);
        VariantClear(&argument);
        dialog.m_pParentWnd = dialog.m_bTaskbar ? nullptr : this;
        ended = dialog.DoModal();
        // This dialog may have been closed, and deleted, while the nested one ran:
        // its handle and the handle map tell, without touching the object.
        if (!XeStillAlive(self, this)) return;
        if (result) {
            VariantClear(result);
            XeVariantToComVariant(nullptr, dialog.m_retValue, *result);
        }
    }
    // The nested dialog ended with the request to end the program, so this dialog asks itself to
    // close in turn.
    if (ended == -2) PostMessage(kCloseRequest, (WPARAM)-2, 0);
}

void Xe_PlatformDialog::ShowContextMenu(int x, int y) {
    if (IsRealMode() || !m_formControl.m_hWnd) return;
    // The "Device" popup of the program's menu, third from its end; a program without
    // that menu shows none.
    HMENU loaded = ::LoadMenuW(nullptr, MAKEINTRESOURCEW(128));
    if (!loaded) return;
    const int count = ::GetMenuItemCount(loaded);
    // Counted from the end: with 5 entries the popup at index 2 is taken. With fewer than 3 there
    // is none, and the menu is just freed again.
    HMENU device = count >= 3 ? ::GetSubMenu(loaded, count - 3) : nullptr;
    if (device) {
        if (m_pFrame && m_pFrame->m_bAlwaysOnTop) ::CheckMenuItem(device, 32783, MF_BYCOMMAND | MF_CHECKED);
        HKEY key = nullptr;
        DWORD warning = 0, size = sizeof warning, type = 0;
        // A missing key or value leaves the entry without a check mark, as does a stored 0.
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, KestrovaSettingsKey(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
            if (::RegQueryValueExW(key, u"DisableWarning", nullptr, &type, (LPBYTE)&warning, &size) == ERROR_SUCCESS &&
                warning != 0)
                ::CheckMenuItem(device, 32780, MF_BYCOMMAND | MF_CHECKED);
            ::RegCloseKey(key);
        }
        POINT pt{x, y};
        // The event's coordinates are relative to the control, while TrackPopupMenu expects screen
        // coordinates.
        m_formControl.ClientToScreen(&pt);
        ::TrackPopupMenu(device, TPM_RIGHTBUTTON, pt.x, pt.y, 0, m_hWnd, nullptr);
    }
    ::DestroyMenu(loaded);
}
