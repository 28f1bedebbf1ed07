// The child window: one form control inside the list view, its frame styles,
// sizing and window states, the control's events, the dialogs the form opens, the
// busy indicator and the menu it gives the frame's menu bar.
#include <string>

#include <xeport/dialog.h>
#include <xeport/icon.h>
#include <xeport/menu.h>
#include <xeport/mfcocc.h>
#include <xeport/msgbox.h>
#include <xeport/registry.h>
#include <xeport/sysparams.h>
#include <xeport/userframe.h>
#include <xeport/vkeys.h>

#include "XeHostFrame/KestrovaSView.h"
#include "hosts/KestrovaX/KestrovaXIds.h"
#include "XeHostFrame/MainFrame.h"
#include "hosts/HostFrame/XeEventArgs.h"
#include "XeHostFrame/XeHostApp.h"
#include "XeHostFrame/XeHostWindows.h"
#include "XePlatformLib/Xe_AxDispatch.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_SystemHelpers.h"
#include "hosts/HostFrame/XeWindowAlive.h"

namespace {

constexpr UINT kTemplate = 130;
constexpr UINT kFormControlId = 1000;
constexpr UINT kStatusBarId = 0xE801;
constexpr UINT kBusyPaneId = 0xE703;
// Used twice, for the strip that ResizeFormControl keeps free and for the outer size worked out in
// OnFormSize. Both have to use the same height, or the form gets a client area of the wrong size.
constexpr int kStatusBarHeight = 19;
constexpr UINT_PTR kBusyTimer = 1;
// The messages sent to the parent differ in what they carry. Minimized and maximized pass the
// window handle, minimizing and closed pass the object pointer. Minimized has 0 as its second
// value after a minimize and 1 when the window is about to close; minimizing and closed have the
// window state there.
constexpr UINT WM_XE_CHILD_MINIMIZED = 0x405;
constexpr UINT WM_XE_CLOSE_REQUEST = 0x407;
constexpr UINT WM_XE_RELOAD_MENU = 0x409;
constexpr UINT WM_XE_CHILD_CLOSED = 0x40C;
constexpr UINT WM_XE_CHILD_MAXIMIZED = 0x40E;
constexpr UINT WM_XE_CHILD_MINIMIZING = 0x40F;
constexpr UINT WM_XE_DIALOG_DESTROYED = 0x464;
constexpr UINT kCommandReload = 32778;
constexpr UINT kCommandExit = 1012;

void RegisterTemplate() {
    // The static makes the registration run once per process, however many windows are made. Both
    // constructors call it, since the template must be known before Create looks it up.
    static const bool registered = [] {
        xeport::DialogTemplateBuilder tpl(0x46cc0040, 0, 0, 0, 187, 95, u"", 10, u"System");
        xeport::RegisterDialogTemplate(MAKEINTRESOURCEW(kTemplate), tpl.Bytes());
        return true;
    }();
    (void)registered;
}

BOOL NoCase(const WCHAR* a, const WCHAR* b) {
    return Xe_WString(a ? a : u"").CompareNoCase(b ? b : u"") == 0;
}

// "FALSE" and "0" are false, whatever the case.
BOOL IsFalseText(const WCHAR* text) {
    return NoCase(text, u"false") || NoCase(text, u"0");
}

// By-reference arguments written through where only their place is kept.
VARIANT_BOOL* BoolRef(const XeEventArgs& a, UINT i) {
    // Null when the argument is missing or is not a reference to a boolean, so the callers test
    // the pointer before they write through it.
    VARIANT* v = a.At(i);
    return v && V_VT(v) == (VT_BOOL | VT_BYREF) ? V_BOOLREF(v) : nullptr;
}

LONG* IntRef(const XeEventArgs& a, UINT i) {
    VARIANT* v = a.At(i);
    return v && V_VT(v) == (VT_I4 | VT_BYREF) ? V_I4REF(v) : nullptr;
}

// A one-element array holding the text, as the form's script events take it.
BOOL TextArray(const WCHAR* text, VARIANT& out) {
    VariantInit(&out);
    SAFEARRAY* list = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    if (!list) return FALSE;
    VARIANT item;
    VariantInit(&item);
    V_VT(&item) = VT_BSTR;
    V_BSTR(&item) = SysAllocString(text);
    LONG at = 0;
    // The array takes a copy of the element, its text included, so the local item is cleared right
    // after.
    SafeArrayPutElement(list, &at, &item);
    VariantClear(&item);
    // From here the variant owns the array, and the caller frees both with VariantClear.
    V_VT(&out) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&out) = list;
    return TRUE;
}

// A tab strip of the form carries the text "Tab" in its user data and keeps the
// window keys for itself.
BOOL HasTabMark(HWND hwnd) {
    if (!hwnd || !::IsWindow(hwnd)) return FALSE;
    const auto* text = reinterpret_cast<const WCHAR*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return text && Xe_WString(text).Compare(u"Tab") == 0;
}

Xe_WString WindowText(HWND hwnd, int limit = 256) {
    // One place more than the limit holds the terminating zero. With the default limit a title of
    // 300 characters is cut to 256; a null window gives an empty text.
    std::u16string buffer((size_t)limit + 1, u'\0');
    const int n = hwnd ? GetWindowTextW(hwnd, buffer.data(), limit + 1) : 0;
    return Xe_WString(buffer.c_str(), n > limit ? limit : n);
}

} // namespace

// The window lives inside the view and reaches the frame through it. OpenForm copies the form's
// settings and starts the control; the control answers with events, which OnCmdMsg hands to
// OnFormEvent, and that calls the sizing, title, menu and dialog methods. Window state changes go
// through OnSysCommand, where the form may refuse them. The object deletes itself with its window,
// so code that runs a default handler, a dialog or a form script has to make sure the window still
// exists before it touches a member again.
IMPLEMENT_DYNAMIC(Xe_ChildDialog, CWnd)

BEGIN_MESSAGE_MAP(Xe_ChildDialog, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_CLOSE()
ON_WM_MOVE()
ON_WM_SIZE()
ON_WM_ACTIVATE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_SETFOCUS()
ON_WM_NCPAINT()
ON_WM_MOUSEACTIVATE()
ON_WM_NCHITTEST()
ON_WM_TIMER()
ON_MESSAGE(WM_NCCALCSIZE, OnNcCalcSizeMessage)
ON_MESSAGE(WM_GETMINMAXINFO, OnGetMinMaxInfoMessage)
ON_MESSAGE(WM_XE_CLOSE_REQUEST, OnCloseProgram)
ON_MESSAGE(WM_XE_RELOAD_MENU, OnReloadMenu)
ON_MESSAGE(WM_XE_DIALOG_DESTROYED, OnDialogDestroyed)
ON_COMMAND(kCommandReload, OnReload)
ON_COMMAND(32782, OnIgnoredCommand)
ON_COMMAND(32783, OnIgnoredCommand)
ON_COMMAND(32780, OnIgnoredCommand)
ON_COMMAND(57664, OnIgnoredCommand)
END_MESSAGE_MAP()

Xe_ChildDialog::Xe_ChildDialog() : CDialog(kTemplate, nullptr) {
    RegisterTemplate();
}

Xe_ChildDialog::Xe_ChildDialog(CWnd* parent) : CDialog(kTemplate, parent) {
    RegisterTemplate();
}

Xe_ChildDialog::~Xe_ChildDialog() = default;

BOOL Xe_ChildDialog::Create(UINT templateId, CWnd* parent) {
    return CDialog::Create(templateId, parent);
}

// The base versions would end the dialog on Enter or Escape. This window goes by way of OnClose
// instead, which destroys it itself.
void Xe_ChildDialog::OnOK() {}
void Xe_ChildDialog::OnCancel() {}

void Xe_ChildDialog::PostNcDestroy() {
    CDialog::PostNcDestroy();
    // The object must therefore be made with new, and nobody may use a pointer to it after its
    // window is gone.
    delete this;
}

CKestrovaSView* Xe_ChildDialog::GetView() const {
    // The lookup takes permanent window objects and checks the type, so the result is null before
    // creation and under a parent that is not such a view. Callers have to expect null.
    return m_hWnd ? dynamic_cast<CKestrovaSView*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)))
                  : nullptr;
}

CMainFrame* Xe_ChildDialog::GetFrame() const {
    CKestrovaSView* view = GetView();
    return view ? view->m_pFrame : nullptr;
}

int Xe_ChildDialog::IsMultiWindow() const {
    CMainFrame* frame = GetFrame();
    // Without a frame the window counts as one of several, so sizes, titles and positions are
    // applied to itself.
    return frame ? frame->m_bMDI : 1;
}

int Xe_ChildDialog::GetWindowState() const {
    const LONG style = m_hWnd ? GetWindowLongW(m_hWnd, GWL_STYLE) : 0;
    // 1 is maximized, 0 minimized and 2 normal; without a window the answer is 2. The maximize bit
    // is tested first and wins if both are set.
    return (style & WS_MAXIMIZE) ? 1 : (style & WS_MINIMIZE) ? 0 : 2;
}

// ---- creation

BOOL Xe_ChildDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // The frame styles come before the control, so the control is created to the client area as
    // these styles leave it.
    ModifyStyle(0, WS_OVERLAPPEDWINDOW);
    LoadWindowIcon();
    CreateFormControl();
    ModifyStyleEx(0, WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE);
    // In a right-to-left frame the window is mirrored. The no-inherit bit goes at the same time,
    // so child windows made later, such as the status bar, take over the mirrored layout.
    if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()); main && main->m_bRTL)
        ModifyStyleEx(WS_EX_NOINHERITLAYOUT, WS_EX_LAYOUTRTL);
    return TRUE;
}

void Xe_ChildDialog::LoadWindowIcon() {
    Xe_WString path;
    if (XeHostApp* app = XeHostApp::Get()) {
        const XeParseCommand& command = app->GetCommand();
        // The icon for child windows has priority over the application's main icon. Without a
        // file, or when loading it fails, the program's own icon resource is used.
        path = command.m_strSubIcon.IsEmpty() ? command.m_strMainIcon : command.m_strSubIcon;
    }
    if (!path.IsEmpty() && !m_hSmallIcon)
        m_hSmallIcon =
            (HICON)LoadImageW(nullptr, (const WCHAR*)path, IMAGE_ICON, 16, 16, LR_LOADFROMFILE);
    if (!m_hSmallIcon) m_hSmallIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(129));
    if (!m_hSmallIcon) return;
    SendMessage(WM_SETICON, ICON_BIG, (LPARAM)m_hSmallIcon);
    // This sets the small icon on the window class, so it applies to the other windows of that
    // class too.
    SetClassLongPtrW(m_hWnd, GCLP_HICONSM, (LONG_PTR)m_hSmallIcon);
}

BOOL Xe_ChildDialog::CreateFormControl() {
    RECT client{};
    GetClientRect(&client);
    // The control is made without WS_VISIBLE, so no empty form shows while it loads;
    // OnNavigateComplete makes it visible.
    if (!m_formControl.CreateControl(CLSID_KestrovaX, u"", WS_CHILD | WS_CLIPSIBLINGS, client, this,
                                     kFormControlId)) {
        Xe_WString text(u"Fail to Create Kestrova Control!\n please Register ");
        text += u"KestrovaX330U.ocx";
        MessageBoxW(m_hWnd, (const WCHAR*)text, nullptr, MB_OK);
        // Without its control the window has no purpose, so the message loop is told to end.
        PostQuitMessage(-1);
        return FALSE;
    }
    CMainFrame* frame = GetFrame();
    m_formControl.SetInitBKText(u"");
    m_formControl.SetRealMode(TRUE);
    // The control is told it stands alone when the frame was started with an address or keeps a
    // single window. Without a frame it is treated as one of several.
    m_formControl.SetSDI(frame && (frame->m_bInitURLMode || !frame->m_bMDI) ? TRUE : FALSE);
    m_formControl.SetIPlatformGlobal(frame ? frame->m_pPlatform : nullptr);
    return TRUE;
}

int Xe_ChildDialog::SetFixedFrame(int fixed) {
    if (fixed == 1) {
        ModifyStyle(WS_THICKFRAME | WS_MAXIMIZEBOX, 0);
        // FALSE asks for the window's own copy of the system menu, so the size, maximize and
        // restore commands disappear from this window and not from others.
        if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE))
            for (UINT command : {0xF000u, 0xF030u, 0xF120u, 0xF122u})
                DeleteMenu(menu, command, MF_BYCOMMAND);
    } else {
        ModifyStyle(0, WS_OVERLAPPEDWINDOW);
    }
    return 1;
}

void Xe_ChildDialog::ShowCaption(int show) {
    if (show == 1) {
        // The sizing border comes back with the caption just for a form that may be resized.
        ModifyStyle(0, WS_CAPTION | WS_SYSMENU | (m_form.m_bResize ? WS_THICKFRAME : 0));
        ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    } else {
        // Among several windows the sizing border stays when the caption goes; in single window
        // mode it goes too.
        ModifyStyle(WS_CAPTION | WS_SYSMENU | (IsMultiWindow() ? 0 : WS_THICKFRAME), 0);
        ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    }
}

void Xe_ChildDialog::ApplyFormStyle() {
    // Both style words are worked out in locals and written back together further down, so the
    // window does not pass through half-changed styles. Later tests may undo earlier ones, so
    // their order matters.
    const XeForm& d = m_form;
    DWORD style = GetStyle();
    DWORD exStyle = GetExStyle();
    // Without a title the border flag decides between a thin line and no line. WS_CAPTION contains
    // the WS_BORDER bit, which is why the border is set after the caption bits are cleared.
    if (!d.m_bTitle) {
        style &= ~(WS_CAPTION | WS_SYSMENU);
        if (d.m_bBorder == 1)
            style |= WS_BORDER;
        else
            style &= ~WS_BORDER;
    } else if (d.m_bBorder == 0) {
        style &= ~WS_BORDER;
    }
    if (d.m_bCloseFlag == 0)
        if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE))
            EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    if (d.m_bResize == 1) {
        style &= ~(DWORD)DS_MODALFRAME;
        style |= WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    } else {
        // A form of fixed size keeps WS_MINIMIZEBOX as it was; just the sizing border, the
        // maximize box and the system menu are taken off. With a border it gets the dialog frame
        // in place of the sizing border.
        style &= ~(WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX);
        if (d.m_bBorder == 1) {
            style |= DS_MODALFRAME;
            exStyle |= WS_EX_DLGMODALFRAME;
        } else {
            style &= ~(DWORD)DS_MODALFRAME;
            exStyle &= ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE);
        }
    }
    // A form that is not overlapped has no raised or sunken edge. OnFormSize subtracts the same
    // edges again, so the two places belong together.
    if (d.m_bOverlapped == 0) exStyle &= ~(WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE);
    SetWindowLongW(m_hWnd, GWL_STYLE, (LONG)style);
    SetWindowLongW(m_hWnd, GWL_EXSTYLE, (LONG)exStyle);
    // The system menu is put back whatever the branches above decided.
    ModifyStyle(0, WS_SYSMENU);
    // The window test keeps a second call from making a second bar. If the bar cannot be made, the
    // method ends here and the window level below is not applied.
    if (d.m_bStatusBar == 1 && !m_statusBar.m_hWnd) {
        static const UINT panes[] = {0, kBusyPaneId};
        if (!m_statusBar.Create(this, 0x50008200, kStatusBarId) ||
            !m_statusBar.SetIndicators(panes, 2))
            return;
        m_statusBar.SetPaneInfo(1, kBusyPaneId, 0, 250);
    }
    HWND after = nullptr;
    // 1 brings the window to the top, 2 keeps it above the others, -1 takes that back and -2 puts
    // it at the bottom. Other levels leave the order alone and also skip the showing that
    // SetWindowPos does here.
    switch (d.m_nWinLevel) {
    case 1:
        after = HWND_TOP;
        break;
    case 2:
        after = HWND_TOPMOST;
        break;
    case -1:
        after = HWND_NOTOPMOST;
        break;
    case -2:
        after = HWND_BOTTOM;
        break;
    default:
        return;
    }
    SetWindowPos(after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void Xe_ChildDialog::OpenForm(XeICon* shortcut, const XeForm& form) {
    m_form.Copy(form);
    ApplyFormStyle();
    m_nLeft = form.m_nLeft;
    m_nTop = form.m_nTop;
    // A place of -1 asks for centring. The wish is kept in flags of its own, because OnReload
    // overwrites m_nLeft and m_nTop with the real place.
    m_bCenterH = form.m_nLeft == -1;
    m_bCenterV = form.m_nTop == -1;
    m_pShortcut = shortcut;
    // Without a shortcut the window just gets its styles and place; the control is neither
    // configured nor run.
    if (shortcut) {
        CMainFrame* frame = GetFrame();
        if (!frame) return;
        const XeForm& d = m_form;
        m_formControl.SetKey((const WCHAR*)frame->m_strKey);
        m_formControl.SetSiteKey((const WCHAR*)frame->m_strSiteKey);
        m_formControl.SetID((const WCHAR*)d.m_strId);
        // The form's own start document wins over the one from the frame's command line; with
        // neither, the property is not set. The initial address below follows the same order.
        if (!d.m_strStartXML.IsEmpty())
            m_formControl.SetStartXML((const WCHAR*)d.m_strStartXML);
        else if (!frame->m_strCmdStartXML.IsEmpty())
            m_formControl.SetStartXML((const WCHAR*)frame->m_strCmdStartXML);
        if (!frame->m_strComponentPath.IsEmpty())
            m_formControl.SetComponentPath((const WCHAR*)frame->m_strComponentPath);
        if (!d.m_strInitURL.IsEmpty())
            m_formControl.SetInitURL((const WCHAR*)d.m_strInitURL);
        else if (!frame->m_strInitURL.IsEmpty())
            m_formControl.SetInitURL((const WCHAR*)frame->m_strInitURL);
        if (!d.m_strSessionURL.IsEmpty())
            m_formControl.SetSessionURL((const WCHAR*)d.m_strSessionURL);
        if (d.m_bSession == 0) m_formControl.SetSessionWindow(FALSE);
        m_formControl.SetAutoSize(d.m_bAutoSize);
        m_formControl.SetEnableScroll(d.m_bScroll);
        m_formControl.SetIPlatformGlobal(frame->m_pPlatform);
        // The run comes after the settings above, so the control starts with its keys, addresses
        // and size options in place.
        m_formControl.DoRun();
        // The opening state is told to the control once it runs; a form that opens normally gets
        // no message.
        if (d.m_nOpenStyle == 1)
            m_formControl.SetMDIStatus(u"Max");
        else if (d.m_nOpenStyle == 0)
            m_formControl.SetMDIStatus(u"Min");
    }
    if (m_form.m_bStatusBar == 1 && m_statusBar.m_hWnd) m_statusBar.ShowWindow(SW_SHOW);
}

// ---- sizing

void Xe_ChildDialog::ResizeFormControl() {
    if (!::IsWindow(m_formControl.m_hWnd)) return;
    RECT client{};
    GetClientRect(&client);
    // With a status bar a client area 400 high gives the control 381 and puts the bar at 381. The
    // strip is kept free even while the bar has no window.
    if (m_form.m_bStatusBar == 1) client.bottom -= kStatusBarHeight;
    m_formControl.MoveWindow(&client);
    m_formControl.ResetPosition();
    if (m_form.m_bStatusBar == 1 && m_statusBar.m_hWnd) {
        m_statusBar.MoveWindow(0, client.bottom, client.right, kStatusBarHeight);
        m_statusBar.ShowWindow(SW_SHOW);
    }
}

void Xe_ChildDialog::OnFormSize(int width, int height, VARIANT_BOOL* cancel) {
    const int state = GetWindowState();
    // A maximized or minimized window among several keeps its size. The event's argument is
    // answered with false and nothing moves.
    if (IsMultiWindow() && state != 2) {
        if (cancel) *cancel = VARIANT_FALSE;
        return;
    }
    // The form names the size of its client area. The helpers below give what the frame, caption
    // and status bar add to it for this set of form flags.
    const XeForm& d = m_form;
    int dx = 0, dy = 0;
    if (d.m_bResize == 1) {
        // The order of the entries is part of the call: caption, an unused 0, edge width and
        // height, then frame height before frame width, and the status bar last.
        const int metrics[7] = {GetSystemMetrics(SM_CYCAPTION),
                                0,
                                GetSystemMetrics(SM_CXEDGE),
                                GetSystemMetrics(SM_CYEDGE),
                                GetSystemMetrics(SM_CYFRAME),
                                GetSystemMetrics(SM_CXFRAME),
                                kStatusBarHeight};
        GetCurrentClientAreaAdjustEx(d.m_bTitle, 0, d.m_bStatusBar, d.m_bBorder, d.m_bResize, &dx,
                                     &dy, metrics);
    } else {
        GetCurrentChildFrmClientAreaAdjustEx(d.m_bTitle, d.m_bStatusBar, d.m_bBorder, d.m_bResize,
                                             &dx, &dy, nullptr);
    }
    if (d.m_bOverlapped == 0 && (d.m_bBorder == 1 || d.m_bResize == 1)) {
        // Without the overlapped style ApplyFormStyle has removed the edges, so both sides are
        // taken off again. An edge of 2 makes the window 4 smaller on each axis.
        dx -= 2 * GetSystemMetrics(SM_CXEDGE);
        dy -= 2 * GetSystemMetrics(SM_CYEDGE);
    }
    const int w = width + dx, h = height + dy;
    // One centred axis is enough to centre both; the stored place is used when neither flag is
    // set.
    if (!m_bCenterH && !m_bCenterV) {
        MoveWindow(m_nLeft, m_nTop, w, h);
    } else if (HWND parent = ::GetParent(m_hWnd)) {
        // Centred on the view on both axes, kept inside its left and top edges.
        RECT view{};
        ::GetWindowRect(parent, &view);
        // In a view from 0 to 1000 a window 400 wide starts at 300. One 1200 wide would start at
        // -100 and is moved to 0: the left and top edges are tested first, so they win when the
        // window is larger than the view.
        POINT at{(view.left + view.right) / 2 - w / 2, (view.top + view.bottom) / 2 - h / 2};
        if (at.x < view.left)
            at.x = view.left;
        else if (at.x + w > view.right)
            at.x = view.right - w;
        if (at.y < view.top)
            at.y = view.top;
        else if (at.y + h > view.bottom)
            at.y = view.bottom - h;
        ::ScreenToClient(parent, &at);
        MoveWindow(at.x, at.y, w, h);
    }
    ResizeFormControl();
}

void Xe_ChildDialog::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    // Size messages arrive while the window is being created, before the control exists.
    if (!::IsWindow(m_formControl.m_hWnd)) return;
    const WCHAR* text = nullptr;
    switch (type) {
    case SIZE_RESTORED:
        NotifyWindowState(u"normal");
        text = u"Restore";
        break;
    case SIZE_MINIMIZED:
        NotifyWindowState(u"Min");
        text = u"Minimize";
        break;
    case SIZE_MAXIMIZED:
    case SIZE_MAXSHOW:
        NotifyWindowState(u"Max");
        text = u"Maximize";
        break;
    default:
        break;
    }
    RECT control{}, client{};
    ::GetWindowRect(m_formControl.m_hWnd, &control);
    ScreenToClient(&control);
    GetClientRect(&client);
    // The control is laid out again when it does not fill the client area. With a status bar the
    // two rectangles differ by its strip, so the layout then runs at each size change. A minimized
    // window is left out, having no usable client area.
    if (type != SIZE_MINIMIZED && !EqualRect(&control, &client)) ResizeFormControl();
    if (text) {
        VARIANT args;
        // The form's script gets the event with a one-element array, such as "Restore". Sizes
        // reported for other windows' changes leave the text null and raise no event.
        if (TextArray(text, args)) {
            m_formControl.CallEvent(u"OnSize", args, nullptr);
            VariantClear(&args);
        }
    }
    if (CMainFrame* frame = GetFrame(); frame && frame->m_hWnd) frame->RecalcLayout(TRUE);
}

void Xe_ChildDialog::OnMove(int x, int y) {
    CDialog::OnMove(x, y);
    if (::IsWindow(m_formControl.m_hWnd)) m_formControl.ResetPosition();
}

LRESULT Xe_ChildDialog::OnGetMinMaxInfoMessage(WPARAM wParam, LPARAM lParam) {
    // The default values are filled in first and then replaced where needed.
    const LRESULT r = DefWindowProc(WM_GETMINMAXINFO, wParam, lParam);
    auto* info = (MINMAXINFO*)lParam;
    HWND parent = ::GetParent(m_hWnd);
    if (!info || !parent) return r;
    RECT c{};
    ::GetClientRect(parent, &c);
    const int e = m_form.m_bOverlapped ? GetSystemMetrics(SM_CYEDGE) : 0;
    const int fx = GetSystemMetrics(SM_CXFRAME) + e, fy = GetSystemMetrics(SM_CYFRAME) + e;
    // The maximized window is larger than the parent's client area by its frame, so the frame
    // falls outside. With a client area of 800 by 600 and a frame of 4 plus an edge of 2, it
    // starts at -6, -6 and measures 812 by 612.
    info->ptMaxPosition = POINT{-fx, -fy};
    info->ptMaxSize = POINT{c.right - c.left + 2 * fx, c.bottom - c.top + 2 * fy};
    if (info->ptMaxTrackSize.y < info->ptMaxSize.y) info->ptMaxTrackSize.y = info->ptMaxSize.y;
    if (info->ptMaxTrackSize.x < c.right) info->ptMaxTrackSize.x = info->ptMaxSize.x;
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole mask is compared. A
    // caption is moved above the parent's top edge: 20 more pixels of height and 20 less in y.
    if ((GetStyle() & WS_CAPTION) == WS_CAPTION) {
        const int caption = GetSystemMetrics(SM_CYCAPTION);
        info->ptMaxPosition.y -= caption;
        info->ptMaxSize.y += caption;
        info->ptMaxTrackSize.y += caption;
    }
    return r;
}

LRESULT Xe_ChildDialog::OnNcCalcSizeMessage(WPARAM wParam, LPARAM lParam) {
    if (lParam) {
        // The meaning of lParam depends on wParam: the first rectangle of a parameter block, or a
        // plain rectangle. In both cases it is the proposed window rectangle.
        RECT* proposed = wParam ? &((NCCALCSIZE_PARAMS*)lParam)->rgrc[0] : (RECT*)lParam;
        const DWORD style = GetStyle();
        if (style & WS_MAXIMIZE) {
            const int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
            // The rectangle is changed before the default calculation, which then takes the usual
            // frame off the result.
            InflateRect(proposed, -fx, -fy);
        } else if ((style & WS_CAPTION) == WS_CAPTION && !m_form.m_bTitle) {
            // The caption area becomes client area.
            proposed->top -= GetSystemMetrics(SM_CYCAPTION);
        }
    }
    return DefWindowProc(WM_NCCALCSIZE, wParam, lParam);
}

void Xe_ChildDialog::OnNcPaint() {
    const DWORD style = GetStyle();
    // These two cases match the ones in OnNcCalcSizeMessage that change the client area; painting
    // a standard frame there would draw over the form.
    if (style & WS_MAXIMIZE) return;
    if ((style & WS_CAPTION) == WS_CAPTION && !m_form.m_bTitle) return;
    CDialog::OnNcPaint();
}

LRESULT Xe_ChildDialog::OnNcHitTest(POINT screen) {
    const LRESULT hit = CDialog::OnNcHitTest(screen);
    // Points that belong to no part of the window count as the caption, so the window can be
    // dragged by them.
    if (hit == HTNOWHERE) return HTCAPTION;
    if (hit == HTCLIENT) {
        // The point is compared unconverted, as the frame has always done.
        RECT client{};
        GetClientRect(&client);
        return PtInRect(&client, screen) ? HTCLIENT : HTCAPTION;
    }
    return hit;
}

BOOL Xe_ChildDialog::OnEraseBkgnd(HDC dc) {
    if (!dc) return CDialog::OnEraseBkgnd(dc);
    RECT client{};
    GetClientRect(&client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    return TRUE;
}

// ---- window state

void Xe_ChildDialog::NotifyWindowState(const WCHAR* state) {
    if (::IsWindow(m_formControl.m_hWnd)) m_formControl.SetMDIStatus(state);
}

void Xe_ChildDialog::RefreshFrameTitle() {
    CMainFrame* frame = GetFrame();
    if (!frame || !frame->m_hWnd) return;
    // The frame's own title, not its caption: the caption already holds a child's
    // part, which would be added again at every change of state.
    frame->ComposeTitle(frame->m_strTitle.c_str(), 1);
}

void Xe_ChildDialog::UpdateWindowState() {
    m_nState = GetWindowState();
    CMainFrame* frame = GetFrame();
    CKestrovaSView* view = GetView();
    // The active window is not maximized, so the frame shows no child buttons for it and its frame
    // area is repainted. The form learns its state here, and the rest of the method is skipped.
    if (frame && view && view->m_pActiveChild == this && m_nState != 1) {
        frame->m_bButtonHot = 0;
        frame->m_bNoChildButtons = 1;
        if (frame->m_hWnd) frame->SendMessage(WM_NCPAINT, 1);
        NotifyWindowState(m_nState == 0 ? u"Min" : u"normal");
        return;
    }
    // The buttons in the frame are switched on just when neither this window nor the frame has
    // menu entries.
    const BOOL ownMenuEmpty = !m_menuElement.m_lpDispatch || m_menuElement.GetElementCount() == 0;
    if (frame && ownMenuEmpty && frame->m_menuHandler.m_items.Count() == 0) {
        frame->m_bNoChildButtons = 0;
        frame->m_bButtonHot = 1;
        if (frame->m_hWnd) frame->SendMessage(WM_NCPAINT, 1);
    }
    // In single window mode the form is told it is maximized, whatever the real window state is.
    if (frame && (!frame->m_bMDI || m_nState == 1)) NotifyWindowState(u"Max");
}

BOOL Xe_ChildDialog::FireSysCommand(const WCHAR* command) {
    // Without a control, or without memory for the arguments, nobody can object and the command
    // goes on.
    if (!::IsWindow(m_formControl.m_hWnd)) return TRUE;
    VARIANT args;
    if (!TextArray(command, args)) return TRUE;
    VARIANT answer;
    VariantInit(&answer);
    m_formControl.CallEvent(u"OnSysCommand", args, &answer);
    VariantClear(&args);
    // The script refuses by answering the number -1 as a 32-bit integer; no answer, or another
    // type, lets the command through. The refusal is also kept in m_bCommandRefused, which is not
    // reset here.
    const BOOL refused = V_VT(&answer) == VT_I4 && V_I4(&answer) == -1;
    VariantClear(&answer);
    if (refused) m_bCommandRefused = 1;
    return !refused;
}

void Xe_ChildDialog::OnSysCommand(UINT id, LPARAM lParam) {
    CKestrovaSView* view = GetView();
    HWND parent = ::GetParent(m_hWnd);
    const XeForm& d = m_form;
    // The form is asked before anything changes, so a refusal leaves the styles and the state as
    // they were. Closing is not asked here; it has its own questions below. 0xF032 is the maximize
    // command with low bits set, as a double click on the caption sends it.
    const WCHAR* asked = id == SC_MINIMIZE                   ? u"Minimize"
                         : id == SC_RESTORE                  ? u"Restore"
                         : id == SC_MAXIMIZE || id == 0xF032 ? u"Maximize"
                                                             : nullptr;
    if (asked && !FireSysCommand(asked)) return;
    auto restoreFrame = [&] {
        // The first argument is removed and the second added. A form with both title and border
        // gets its caption back; another loses it. The sizing border returns in both cases, since
        // maximizing took it away.
        ModifyStyle(d.m_bTitle && d.m_bBorder ? 0 : WS_CAPTION,
                    WS_THICKFRAME | (d.m_bTitle && d.m_bBorder ? WS_CAPTION : 0));
    };
    auto hideCaptions = [&] {
        if (!d.m_bTitle && view) view->ShowChildCaptions(0);
    };
    switch (id) {
    case SC_MINIMIZE: {
        restoreFrame();
        // The state is read before the window changes, so the parent learns from which state it is
        // being minimized.
        m_nSavedState = GetWindowState();
        if (parent) ::SendMessageW(parent, WM_XE_CHILD_MINIMIZING, (WPARAM)this, m_nSavedState);
        m_nState = 0;
        if (parent) ::SendMessageW(parent, WM_XE_CHILD_MINIMIZED, (WPARAM)m_hWnd, 0);
        hideCaptions();
        // The default handling can run code that closes the window, and the object would be
        // deleted with it. The handle is kept in a local so the test after the call does not read
        // a member.
        const HWND self = m_hWnd;
        CDialog::OnSysCommand(id, lParam);
        if (!::IsWindow(self)) return;
        // The minimized window is hidden, so it leaves no title strip of its own in the view.
        ShowWindow(SW_HIDE);
        RefreshFrameTitle();
        NotifyWindowState(u"Min");
        return;
    }
    case SC_MAXIMIZE:
    case 0xF032: {
        ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
        if (IsMultiWindow() && view) view->SetChildFrameStyles(m_hWnd, d.m_bTitle && d.m_bBorder);
        m_nState = 1;
        hideCaptions();
        // Drawing is held back while the styles, the parent and the size change. It must be
        // switched on again before the full redraw below, which also covers the frame and the
        // child windows.
        SetRedraw(FALSE);
        if (parent) ::SendMessageW(parent, WM_XE_CHILD_MAXIMIZED, (WPARAM)m_hWnd, 0);
        CDialog::OnSysCommand(id, lParam);
        RefreshFrameTitle();
        SetRedraw(TRUE);
        RedrawWindow(nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        return;
    }
    case SC_RESTORE:
        restoreFrame();
        m_nState = 2;
        hideCaptions();
        CDialog::OnSysCommand(id, lParam);
        RefreshFrameTitle();
        return;
    case SC_CLOSE: {
        UpdateWindowState();
        // The open dialogs are asked first, then the form itself. A refusal by either keeps the
        // window, and nothing has been destroyed by then.
        if (!CanCloseDialogs()) return;
        if (::IsWindow(m_formControl.m_hWnd) && m_formControl.IsDestroyWindow()) {
            if (parent) ::SendMessageW(parent, WM_XE_CHILD_MINIMIZED, (WPARAM)m_hWnd, 1);
            // The default closing destroys the window and this object with it.
            CMainFrame* frame = GetFrame();
            CDialog::OnSysCommand(id, lParam);
            // This object may be gone by now. Just the frame pointer, fetched before the default
            // handling, and a free function are used from here on.
            if (frame && frame->m_hWnd)
                frame->ComposeTitle((const WCHAR*)WindowText(frame->m_hWnd, 1024), 1);
            return;
        }
        UpdateWindowState();
        return;
    }
    case 0xF012: {
        // This is a move begun by dragging the caption. The default call returns when the drag is
        // over, so showing the contents while dragging is off just for that time. The setting
        // belongs to the whole system, so it is switched back, and only if it was on before.
        BOOL full = FALSE;
        SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
        if (full) SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, 0);
        CDialog::OnSysCommand(id, lParam);
        if (full) SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
        return;
    }
    default:
        CDialog::OnSysCommand(id, lParam);
    }
}

// ---- activation

void Xe_ChildDialog::OnActivate(UINT state, HWND other, BOOL minimized) {
    CDialog::OnActivate(state, other, minimized);
    if (::IsWindow(m_formControl.m_hWnd)) m_formControl.SetActivate(state);
    // Activation decides whether the frame shows this child's buttons, so the state is worked out
    // again and the main window's frame repainted.
    UpdateWindowState();
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) main->SendMessage(WM_NCPAINT, 1);
}

int Xe_ChildDialog::OnMouseActivate(HWND desktop, UINT hitTest, UINT message) {
    // Hit codes 1 to 18 run from the client area to the border, so a press on the form as well as
    // on the frame makes this the active child before the default handling answers.
    if ((message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) &&
        hitTest >= 1 && hitTest <= 18)
        if (CKestrovaSView* view = GetView()) view->SetActiveChild(this, 1);
    return CDialog::OnMouseActivate(desktop, hitTest, message);
}

void Xe_ChildDialog::OnSetFocus(HWND old) {
    CDialog::OnSetFocus(old);
    if (::IsWindow(m_formControl.m_hWnd)) m_formControl.SetFocus();
    // A form of fixed size that opens maximized is maximized again whenever the window gets the
    // focus.
    if (m_form.m_nOpenStyle == 1 && m_form.m_bResize == 0) ShowWindow(SW_SHOWMAXIMIZED);
}

void Xe_ChildDialog::OnActivateEvent() {
    CKestrovaSView* view = GetView();
    CMainFrame* frame = GetFrame();
    if (Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
        manager && ::IsWindow(m_formControl.m_hWnd)) {
        const std::u16string start = m_formControl.GetStartXML();
        Xe_PlatformGlobal* global = manager->GetPlatformGlobal(
            Xe_WString(start.c_str()), frame ? frame->m_pPlatform : nullptr);
        // A script moving the focus brings the shortcut's window forward instead.
        if (global && global->m_nFocusState >= 1024) {
            if (view) view->OpenItem(m_pShortcut);
            return;
        }
    }
    // A hidden window is not brought forward by the event.
    if (view && IsWindowVisible()) view->ActivateChild(m_hWnd);
}

// ---- titles, positions

void Xe_ChildDialog::SetTitle(const WCHAR* title) {
    CMainFrame* frame = GetFrame();
    // Among several windows the title goes to the child's own caption and the frame builds its
    // text from it. In single window mode the frame's title is replaced as a whole.
    if (IsMultiWindow()) {
        SetWindowText(title);
        if (frame) frame->ComposeTitle(title, 0);
    } else if (frame) {
        frame->SetTitle(title);
        if (frame->m_hWnd) frame->SetWindowText(title);
    }
}

BOOL Xe_ChildDialog::GetPosition(const WCHAR* name, LONG* value) {
    if (!value) return FALSE;
    RECT r{};
    if (IsMultiWindow()) {
        GetWindowRect(&r);
        // The two corners are mapped together into the view's client coordinates. In single window
        // mode the values are the frame's, in screen coordinates.
        if (HWND parent = ::GetParent(m_hWnd)) MapWindowPoints(nullptr, parent, (POINT*)&r, 2);
    } else if (CMainFrame* frame = GetFrame(); frame && frame->m_hWnd) {
        frame->GetWindowRect(&r);
    } else {
        return FALSE;
    }
    // Names are compared without case. An unknown one gives FALSE and leaves the value as it was.
    if (NoCase(name, u"Left"))
        *value = r.left;
    else if (NoCase(name, u"Top"))
        *value = r.top;
    else if (NoCase(name, u"Right"))
        *value = r.right;
    else if (NoCase(name, u"Bottom"))
        *value = r.bottom;
    else if (NoCase(name, u"Width"))
        *value = r.right - r.left;
    else if (NoCase(name, u"Height"))
        *value = r.bottom - r.top;
    else
        return FALSE;
    return TRUE;
}

void Xe_ChildDialog::SetPosition(const WCHAR* name, LONG value) {
    RECT r{};
    CWnd* target = this;
    if (IsMultiWindow()) {
        GetWindowRect(&r);
        if (HWND parent = ::GetParent(m_hWnd)) MapWindowPoints(nullptr, parent, (POINT*)&r, 2);
    } else {
        target = GetFrame();
        if (!target || !target->m_hWnd) return;
        target->GetWindowRect(&r);
    }
    // Left and Top move the window and keep its size; the other names change one edge. With 100 to
    // 300, Left 50 gives 50 to 250, while Right 350 gives 100 to 350. An unknown name changes
    // nothing.
    if (NoCase(name, u"Left"))
        OffsetRect(&r, value - r.left, 0);
    else if (NoCase(name, u"Top"))
        OffsetRect(&r, 0, value - r.top);
    else if (NoCase(name, u"Width"))
        r.right = r.left + value;
    else if (NoCase(name, u"Height"))
        r.bottom = r.top + value;
    else if (NoCase(name, u"Right"))
        r.right = value;
    else if (NoCase(name, u"Bottom"))
        r.bottom = value;
    else
        return;
    // A maximized window is restored before the move; otherwise it would keep its maximized style
    // at an ordinary size.
    if (target == this && (GetStyle() & WS_MAXIMIZE)) SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    target->MoveWindow(&r);
}

void Xe_ChildDialog::SetWindowPosition(int left, int top, int width, int height) {
    if (IsMultiWindow()) {
        // The bit is cleared directly rather than by a restore command, so the form is not asked
        // as in OnSysCommand. SWP_FRAMECHANGED then makes the system work out the frame again for
        // the new style.
        ModifyStyle(WS_MAXIMIZE, 0);
        SetWindowPos(nullptr, left, top, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    } else if (CMainFrame* frame = GetFrame(); frame && frame->m_hWnd) {
        frame->MoveWindow(left, top, width, height);
    }
}

void Xe_ChildDialog::OnDrag(int x, int y) {
    POINT pt{x, y};
    if (::IsWindow(m_formControl.m_hWnd)) m_formControl.ClientToScreen(&pt);
    CMainFrame* frame = GetFrame();
    // A window with a full caption can be dragged by it already, so the form's own dragging serves
    // windows without one.
    auto fullCaption = [](CWnd* w) { return (w->GetStyle() & WS_CAPTION) == WS_CAPTION; };
    CWnd* dragged = nullptr;
    if (IsMultiWindow()) {
        // A maximized child fills the view, so dragging the form moves the frame instead, provided
        // the frame has no caption.
        if ((GetStyle() & WS_MAXIMIZE) && frame && frame->m_hWnd && !fullCaption(frame))
            dragged = frame;
        else if (!fullCaption(this))
            dragged = this;
    } else if (frame && frame->m_hWnd && !fullCaption(frame)) {
        dragged = frame;
    }
    if (!dragged) return;
    // The control may hold the mouse from the press. It has to be let go so that the system's move
    // loop, started by the simulated press on the caption, gets the mouse.
    ReleaseCapture();
    dragged->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(pt.x, pt.y));
}

// ---- navigation

void Xe_ChildDialog::OnNavigateComplete(const WCHAR* requestId) {
    if (!NoCase(requestId, u"PellForm")) return;
    if (m_pShortcut && ::IsWindow(m_formControl.m_hWnd)) {
        Xe_WString text;
        const Xe_VariableList& vars = m_pShortcut->m_vars;
        // The shortcut's variables become one text of name=value pairs separated by blanks. A
        // variable a holding 1 and an empty b give a="1" b="".
        for (int i = 0; i < vars.Count(); ++i) {
            const Xe_Variable* var = vars.GetItem(i);
            if (!var) continue;
            if (!text.IsEmpty()) text += u" ";
            text += var->GetId();
            text += u"=";
            const Xe_WString value = var->GetVar().ToString();
            text += value.IsEmpty() ? Xe_WString(u"\"\"") : value.QuoteStr(u'"');
        }
        m_formControl.SetVariable((const WCHAR*)text);
    }
    const HWND self = m_hWnd;
    // The form control was made hidden; its loaded form shows in it with the window.
    if (::IsWindow(m_formControl.m_hWnd)) m_formControl.ShowWindow(SW_SHOW);
    ShowWindow(SW_SHOW);
    // Showing the window can run the form's code and close it; then the object is gone and the
    // method ends.
    if (!::IsWindow(self)) return;
    UpdateWindowState();
    CMainFrame* frame = GetFrame();
    // The form is entered with the application under its start document and form number, which
    // need a living control.
    if (frame && frame->m_appControl.GetControlUnknown() && ::IsWindow(m_formControl.m_hWnd))
        frame->m_appControl.AddChildForm(m_formControl.GetStartXML().c_str(),
                                         m_formControl.GetFormNo());
}

void Xe_ChildDialog::OnLoadCompleted(const WCHAR* requestId) {
    CMainFrame* frame = GetFrame();
    if (!NoCase(requestId, u"PellForm") || !frame) return;
    if (m_pShortcut && ::IsWindow(m_formControl.m_hWnd)) {
        Xe_WString icon(m_formControl.GetIconPath().c_str());
        // The icon named by the form wins, then the shortcut's own, then the frame's default.
        if (icon.IsEmpty())
            icon = m_pShortcut->m_strImageID.IsEmpty() ? frame->m_strShortcutImageID
                                                       : m_pShortcut->m_strImageID;
        Xe_WString description(m_formControl.GetDescription().c_str());
        if (description.IsEmpty()) description = frame->m_strShortcutDescription;
        m_pShortcut->m_strDescription = description;
        // The image is loaded again just when it differs from the one the shortcut already has.
        if (!icon.IsEmpty() && icon.CompareNoCase(m_pShortcut->m_strImageID) != 0) {
            m_pShortcut->m_strImageID = icon;
            if (CKestrovaSView* view = GetView())
                view->LoadItemImage(m_pShortcut, (const WCHAR*)icon);
        }
    }
    UpdateWindowState();
    // A centred form keeps -1 as its stored place, also after OnReload has written the real one.
    if (m_bCenterH) m_nLeft = -1;
    if (m_bCenterV) m_nTop = -1;
}

// ---- dialogs the form opens

BOOL Xe_ChildDialog::CanCloseDialogs() {
    // The question goes down through nested dialogs: each one asks its own dialogs before its
    // form, and the first refusal ends the search. Handles that no longer belong to a dialog
    // object are passed over.
    for (int i = m_dialogWindows.Count() - 1; i >= 0; --i) {
        HWND hwnd = (HWND)m_dialogWindows.Items(i);
        auto* dialog = dynamic_cast<Xe_PlatformDialog*>(CWnd::FromHandlePermanent(hwnd));
        if (!dialog) continue;
        if (!dialog->CanCloseDialogs()) return FALSE;
        if (::IsWindow(dialog->m_formControl.m_hWnd) && !dialog->m_formControl.IsDestroyWindow())
            return FALSE;
    }
    return TRUE;
}

void Xe_ChildDialog::EndModalDialog() {
    // Ending the dialog makes the DoModal call in OnOpenDialog return, and that method clears
    // m_pModal.
    if (m_pModal && ::IsWindow(m_pModal->m_hWnd)) m_pModal->EndDialog(0);
}

void Xe_ChildDialog::OnOpenDialog(const WCHAR* url, const VARIANT& argument, const WCHAR* style,
                                  int left, int top, int width, int height, LONG* result,
                                  VARIANT* modalResult, BOOL modal) {
    CMainFrame* frame = GetFrame();
    auto prepare = [&](Xe_PlatformDialog& dialog) {
        XePrepareOpenedDialog(dialog, frame, &m_formControl, m_form.m_strStartXML, url, argument,
                              style, left, top, width, height, modal ? 1 : 0);
    };
    if (!modal) {
        // A dialog that does not block needs an object that outlives this call. If its window
        // cannot be made, the object is deleted here; otherwise just its window handle is
        // remembered, for closing and for the questions in CanCloseDialogs.
        auto* dialog = new Xe_PlatformDialog(this);
        prepare(*dialog);
        // A dialog with a task-bar entry of its own stands at the desktop.
        if (!dialog->Create(133, dialog->m_bTaskbar ? nullptr : this)) {
            delete dialog;
            return;
        }
        if (result && dialog->m_formControl.m_hWnd)
            *result = (LONG)(LONG_PTR)dialog->m_formControl.m_hWnd;
        // OnDialogDestroyed takes the handle out again when the dialog goes.
        m_dialogWindows.Add(dialog->m_hWnd);
        if (dialog->m_bTaskbar && dialog->m_nWinLevel == -2)
            dialog->SetWindowPos(HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        dialog->ShowWindow(SW_SHOW);
        return;
    }
    // The modal dialog can live on the stack, because DoModal returns after it has ended.
    Xe_PlatformDialog dialog(this);
    prepare(dialog);
    // The form may close this window while its dialog runs; the window then
    // deleted this object, so only the saved handle and the handle map say
    // whether anything of it may still be touched.
    const HWND self = m_hWnd;
    Xe_ChildDialog* const me = this;
    m_pModal = &dialog;
    const INT_PTR answer = dialog.DoModal();
    // Nothing may be written before this test, not even m_pModal. If the window is gone, the
    // form's result argument is left alone as well.
    if (!XeStillAlive(self, me)) return;
    m_pModal = nullptr;
    if (modalResult) {
        VARIANT value;
        VariantInit(&value);
        XeVariantToComVariant(nullptr, dialog.m_retValue, value);
        // The old content is freed, then the new value is handed over without a copy. The local
        // must therefore not be cleared, as the caller's variant now owns it.
        VariantClear(modalResult);
        *modalResult = value;
    }
    // The answer -2 asks for the whole program to close. The message is posted, so this call and
    // the control's event finish first.
    if (answer == -2 && frame && frame->m_hWnd) frame->PostMessage(WM_CLOSE);
}

LRESULT Xe_ChildDialog::OnDialogDestroyed(WPARAM, LPARAM lParam) {
    // The list is walked from the back, so a deletion does not shift the entries still to be
    // looked at.
    for (int i = m_dialogWindows.Count() - 1; i >= 0; --i)
        if (m_dialogWindows.Items(i) == (void*)lParam) m_dialogWindows.Delete(i, 1);
    return 0;
}

// ---- closing

void Xe_ChildDialog::OnClose() {
    CMainFrame* frame = GetFrame();
    // In single window mode the frame carried the form's title, so its own one is put back.
    if (!IsMultiWindow() && frame && frame->m_hWnd) frame->SetWindowText(frame->GetTitle().c_str());
    // The parent is told while the window and the object still exist, since it receives the object
    // pointer.
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessageW(parent, WM_XE_CHILD_CLOSED, (WPARAM)this, GetWindowState());
    const HWND self = m_hWnd;
    CDialog::OnClose();
    // The default close of a dialog ends in a cancel, which OnCancel ignores, so the window is
    // destroyed here. The handle is tested through the local copy in case the default handling has
    // already removed it.
    if (::IsWindow(self)) DestroyWindow();
}

void Xe_ChildDialog::OnDestroy() {
    if (m_form.m_bStatusBar == 1 && m_statusBar.m_hWnd) {
        // The progress bar goes before the status bar, while both windows still exist.
        if (m_progress.m_hWnd) m_progress.DestroyWindow();
        m_statusBar.DestroyWindow();
    }
    if (m_hSmallIcon) {
        DestroyIcon(m_hSmallIcon);
        m_hSmallIcon = nullptr;
    }
    m_menuHandler.Clear();
    m_menu.DestroyMenu();
    m_menuElement.ReleaseDispatch();
    // Destroying a dialog may lead to OnDialogDestroyed, which removes its entry. Counting down
    // keeps the remaining indices valid when that happens.
    for (int i = m_dialogWindows.Count() - 1; i >= 0; --i)
        if (HWND hwnd = (HWND)m_dialogWindows.Items(i); ::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    m_dialogWindows.Clear();
    // The form control goes before the base handling, while its parent window is still there.
    if (m_formControl.m_hWnd) m_formControl.DestroyWindow();
    CDialog::OnDestroy();
}

LRESULT Xe_ChildDialog::OnCloseProgram(WPARAM, LPARAM) {
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        main->PostMessage(WM_XE_CLOSE_REQUEST, (WPARAM)-2, 0);
    return 0;
}

// ---- busy indicator

void Xe_ChildDialog::OnCommunication(BOOL start) {
    if (!::IsWindow(m_formControl.m_hWnd)) return;
    if (start) {
        // Communications can overlap, so they are counted. With two starts the first one sets the
        // timer and the second just resets the tick; the bar is made once and used again later.
        const int before = m_nBusy++;
        m_nTick = 0;
        m_nTicksPerStep = 1;
        if (before != 0) return;
        if (m_progress.m_hWnd)
            m_progress.SetPosVisible(0);
        else
            m_progress.Create(this, u"", 100, 100, TRUE, 1);
        SetTimer(kBusyTimer, 100);
        return;
    }
    // The value before the decrease is tested: from 2 to 1 the display goes on, from 1 to 0 it
    // ends.
    if (m_nBusy-- != 1) return;
    KillTimer(kBusyTimer);
    if (m_progress.m_hWnd) {
        // The bar is filled up and handed to its own timer, since the busy timer of this window
        // has stopped.
        m_progress.SetPos(100);
        m_progress.StartTimer(20);
    }
}

void Xe_ChildDialog::OnTimer(UINT_PTR id) {
    if (id == kBusyTimer) {
        XeBusyTick(m_progress, m_nTick, m_nTicksPerStep);
    }
    CDialog::OnTimer(id);
}

// ---- menus

BOOL Xe_ChildDialog::BuildMenu(LPDISPATCH element) {
    CMainFrame* frame = GetFrame();
    if (!frame) return FALSE;
    // Without an element the window's own one is used. FALSE keeps the driver from releasing a
    // pointer it has merely borrowed.
    CXeAxDomDriver given(element ? element : m_menuElement.m_lpDispatch, FALSE);
    const LONG count = given.m_lpDispatch ? given.GetElementCount() : 0;
    if (count > 0) {
        m_menuHandler.SetMenuElement(given.m_lpDispatch);
        // The window menu belongs to the old menu, so the pointer is dropped before that is
        // destroyed.
        m_pWindowMenu = nullptr;
        m_menu.DestroyMenu();
        m_menu.CreateMenu(&frame->m_menuBar);
        if (!m_menuHandler.LoadMenu(m_menu, given.m_lpDispatch)) return FALSE;
        BOOL appendExit = TRUE;
        if (frame->m_pPlatform && frame->m_appControl.GetControlUnknown()) {
            CXeAxDomDriver group(
                frame->m_appControl.GetConnectionGroupInfo((const WCHAR*)frame->m_strStartXML));
            // The exit command is left out when the attribute reads "false" or "0". A missing
            // attribute, or no application, keeps it.
            if (group.m_lpDispatch &&
                IsFalseText(group.GetNamedAttribute(u"UseDefaultMenu").c_str()))
                appendExit = FALSE;
        }
        if (appendExit && m_menu.m_pMenu) {
            // A separator and the exit command go to the end of the first drop-down; a menu
            // without one gets neither.
            if (HMENU first = m_menu.GetSubMenuHandle(0)) {
                AppendMenuW(first, MF_SEPARATOR, 0, nullptr);
                AppendMenuW(first, MF_STRING, kCommandExit, u"E&xit");
            }
        }
        if (frame->m_bMDI)
            if (Xe_Menu* windows = m_menuHandler.AppendWindowMenu(m_menu))
                m_pWindowMenu = windows->GetMenu();
        frame->m_bNoChildButtons = 1;
    } else {
        // An empty menu matters to the frame just while this window is maximized: then the child
        // buttons are allowed again. Otherwise nothing changes, and that is not a failure.
        if (GetWindowState() != 1) return TRUE;
        frame->m_bNoChildButtons = 0;
    }
    if (frame->m_hWnd) frame->SendMessage(WM_NCPAINT, 1);
    return TRUE;
}

void Xe_ChildDialog::OnFormMenu(LPDISPATCH) {
    // Once the window holds a menu element, later events change nothing; OnReloadMenu is the way
    // to take a new one. The element passed with the event is not used.
    if (m_menuElement.m_lpDispatch) return;
    CMainFrame* frame = GetFrame();
    if (!frame) return;
    if (frame->m_menuElement.m_lpDispatch) {
        m_menuElement.AttachDispatch(frame->m_menuElement.m_lpDispatch, TRUE);
        // AttachDispatch takes over a reference without adding one. As the frame keeps its own,
        // this one is added to balance the release in OnDestroy.
        m_menuElement.m_lpDispatch->AddRef();
        const LONG count = m_menuElement.GetElementCount();
        BuildMenu(nullptr);
        if (count > 0) {
            // The frame's bar shows the new menu at once. The window list is passed just when the
            // frame holds several windows.
            frame->m_menuBar.SetMenu(m_menu.GetMenu(), frame->m_bMDI ? m_pWindowMenu : nullptr);
            if (frame->m_menuBar.m_hWnd) frame->m_menuBar.Invalidate();
        }
        return;
    }
    if (frame->m_appControl.GetControlUnknown() && ::IsWindow(m_formControl.m_hWnd)) {
        // Without a frame menu the application is asked by the form's start document. This element
        // is used for building alone and is not stored, so a later event asks again.
        CXeAxDomDriver element(frame->m_appControl.GetMenu(m_formControl.GetStartXML().c_str()));
        if (element.m_lpDispatch) BuildMenu(element.m_lpDispatch);
    }
}

LRESULT Xe_ChildDialog::OnReloadMenu(WPARAM, LPARAM) {
    CMainFrame* frame = GetFrame();
    if (!frame || !frame->m_menuElement.m_lpDispatch) return 0;
    // The old menu is taken down completely before the frame's element is taken again, so no
    // handler or window list refers to a destroyed menu. The added reference below serves the same
    // purpose as in OnFormMenu.
    m_menuHandler.Clear();
    m_pWindowMenu = nullptr;
    m_menu.DestroyMenu();
    m_menuElement.AttachDispatch(frame->m_menuElement.m_lpDispatch, TRUE);
    m_menuElement.m_lpDispatch->AddRef();
    BuildMenu(nullptr);
    frame->m_menuBar.SetMenu(m_menu.GetMenu(), frame->m_bMDI ? m_pWindowMenu : nullptr);
    if (frame->m_menuBar.m_hWnd) frame->m_menuBar.Invalidate();
    return 0;
}

void Xe_ChildDialog::OnContextMenu(int x, int y) {
    if (::IsRealMode()) return;
    CMainFrame* frame = GetFrame();
    HMENU loaded = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
    if (!loaded) return;
    const int count = GetMenuItemCount(loaded);
    // The drop-down stands third from the end: with 5 entries it is the one at index 2. A shorter
    // menu shows nothing.
    if (HMENU device = count >= 3 ? GetSubMenu(loaded, count - 3) : nullptr) {
        if (frame && frame->m_bAlwaysOnTop) CheckMenuItem(device, 32783, MF_BYCOMMAND | MF_CHECKED);
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER,
                          u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings", 0,
                          KEY_READ, &key) == ERROR_SUCCESS) {
            DWORD value = 0, size = sizeof value, type = 0;
            // The stored setting refreshes the frame's flag before the check mark is drawn. If the
            // key or value cannot be read, the flag keeps what it had.
            if (RegQueryValueExW(key, u"DisableWarning", nullptr, &type, (BYTE*)&value, &size) ==
                    ERROR_SUCCESS &&
                frame)
                frame->m_bNoWarning = value != 0;
            RegCloseKey(key);
        }
        if (frame && frame->m_bNoWarning) CheckMenuItem(device, 32780, MF_BYCOMMAND | MF_CHECKED);
        POINT pt{x, y};
        // The event gives a point inside the control, while the popup needs screen coordinates.
        if (::IsWindow(m_formControl.m_hWnd)) m_formControl.ClientToScreen(&pt);
        TrackPopupMenu(device, TPM_RIGHTBUTTON, pt.x, pt.y, 0, m_hWnd, nullptr);
    }
    // Destroying the loaded menu takes its drop-downs with it, so the popup needs no call of its
    // own.
    DestroyMenu(loaded);
}

void Xe_ChildDialog::OnReload() {
    RECT r{};
    GetWindowRect(&r);
    // The place is stored in the parent's coordinates, as MoveWindow needs it. When the reloaded
    // form asks for its size, OnFormSize puts an uncentred window back where it stood.
    if (HWND parent = ::GetParent(m_hWnd)) MapWindowPoints(nullptr, parent, (POINT*)&r, 2);
    m_nLeft = r.left;
    m_nTop = r.top;
    if (::IsWindow(m_formControl.m_hWnd)) m_formControl.Reload();
}

// Handling these commands here ends their routing; otherwise they would travel on to the parent
// and the application.
void Xe_ChildDialog::OnIgnoredCommand() {}

// ---- global information, visibility

void Xe_ChildDialog::OnChangedGlobalInfo(const WCHAR* type, const WCHAR* value) {
    CMainFrame* frame = GetFrame();
    CKestrovaSView* view = GetView();
    if (frame && !frame->m_bMDI) {
        Xe_WString text(u"MDIStatus Property is not supported to MDI.");
        WriteTraceLog((const WCHAR*)text);
        return;
    }
    XeICon* e = m_pShortcut;
    // A window already minimized to its item stays as it is.
    auto minimize = [&] {
        if (e && e->m_nState == 2) return;
        // The item's state is set before the command is sent, so code that runs during the
        // minimize already sees 2, which marks a window minimized to its item.
        if (e) e->m_nState = 2;
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    };
    auto leaveItem = [&] {
        if (e && e->m_nState == 2) e->m_nState = 0;
    };
    if (NoCase(type, u"MDIStatus")) {
        if (view) view->SetActiveChild(this, 0);
        // A form of fixed size accepts the minimized state alone here; a request to maximize or
        // restore is ignored.
        if (m_form.m_bResize == 0 && !NoCase(value, u"Min")) return;
        if (NoCase(value, u"Max")) {
            if (e) e->m_nState = 0;
            // The change goes through the system command, so the form is asked and the styles are
            // handled in OnSysCommand, as with a click by the user.
            SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
        } else if (NoCase(value, u"Min")) {
            minimize();
        } else if (NoCase(value, u"Normal")) {
            leaveItem();
            SendMessage(WM_SYSCOMMAND, SC_RESTORE);
        }
    } else if (NoCase(type, u"ShowWindow")) {
        if (view) view->SetActiveChild(this, 0);
        if (NoCase(value, u"Maximize")) {
            if (e) e->m_nState = 0;
            SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
        } else if (NoCase(value, u"Minimize")) {
            minimize();
        } else if (NoCase(value, u"Restore")) {
            leaveItem();
            SendMessage(WM_SYSCOMMAND, SC_RESTORE);
        } else if (NoCase(value, u"Show")) {
            leaveItem();
            ShowWindow(SW_SHOW);
        } else if (NoCase(value, u"Hide")) {
            leaveItem();
            ShowWindow(SW_HIDE);
        }
    } else if (NoCase(type, u"Icon")) {
        if (view) view->SetActiveChild(this, 0);
        if (e) {
            e->m_strImageID = value;
            if (view) view->LoadItemImage(e, value);
        }
    }
}

void Xe_ChildDialog::OnVisible(BOOL show) {
    if (!IsMultiWindow()) return;
    CKestrovaSView* view = GetView();
    const int item = view && m_pShortcut ? view->FindItemByData(m_pShortcut) : -1;
    // A window minimized to its item is represented by that item in the view. Showing and hiding
    // then adds or deletes the item and leaves the hidden window alone.
    const BOOL minimizedToItem = m_pShortcut && m_pShortcut->m_nState == 2;
    if (show) {
        if (minimizedToItem && view && item < 0) {
            const int at = view->InsertItem(view->GetListCtrl().GetItemCount(), m_pShortcut,
                                            (const WCHAR*)WindowText(m_hWnd));
            if (at >= 0) {
                // The new item is put back at the place kept in the shortcut, as inserting it at
                // the end would let the list choose one.
                POINT pt{m_pShortcut->m_nMinX, m_pShortcut->m_nMinY};
                view->SendMessage(LVM_SETITEMPOSITION32, (WPARAM)at, (LPARAM)&pt);
            }
        } else {
            ShowWindow(SW_SHOW);
        }
    } else if (minimizedToItem && view && item >= 0) {
        view->GetListCtrl().DeleteItem(item);
    } else {
        ShowWindow(SW_HIDE);
    }
}

// ---- keyboard

BOOL Xe_ChildDialog::PreTranslateMessage(MSG* msg) {
    const UINT m = msg->message;
    // These are the gesture and touch messages; they go on to normal dispatch without being
    // offered to the parents or the control.
    if (m == 0x119 || m == 0x11A || m == 0x240) return FALSE;
    if (m == WM_SYSKEYDOWN || m == WM_SYSKEYUP) {
        // Before Alt+F4 starts the closing, the window with the keyboard is told it loses the
        // focus, so an editor that takes over its value at that moment can do so. The key itself
        // is left to the system.
        if (m == WM_SYSKEYDOWN && msg->wParam == VK_F4 && (GetKeyState(VK_LMENU) & 0x8000))
            ::SendMessageW(msg->hwnd, WM_KILLFOCUS, 0, 0);
        return FALSE;
    }
    if (m == WM_KEYDOWN && (GetKeyState(VK_LCONTROL) & 0x8000)) {
        const WPARAM key = msg->wParam;
        if (key == VK_F4 && IsMultiWindow()) {
            ::SendMessageW(msg->hwnd, WM_KILLFOCUS, 0, 0);
            // The close passes through OnSysCommand with its questions and may delete this object,
            // so the method returns without touching a member.
            SendMessage(WM_SYSCOMMAND, SC_CLOSE);
            return TRUE;
        }
        // With the left Ctrl key these keys are not translated here, unless they are meant for a
        // tab strip of the form, which handles them itself.
        if ((key == VK_TAB || key == VK_F3 || key == VK_F4 || key == VK_F5 || key == VK_F6) &&
            !HasTabMark(msg->hwnd))
            return FALSE;
    }
    // The parents get the message before the form control, from the nearest outwards; the first
    // that takes it ends the search.
    for (HWND w = ::GetParent(m_hWnd); w; w = ::GetParent(w))
        if (CWnd* object = CWnd::FromHandlePermanent(w); object && object->PreTranslateMessage(msg))
            return TRUE;
    // Only keys go to the control, and only a key it translated is taken: a message
    // it merely looked at still has to be dispatched, or the form would never
    // paint, tick or see a character typed.
    if (m >= WM_KEYFIRST && m <= WM_KEYLAST && ::IsWindow(m_formControl.m_hWnd)) {
        const LRESULT code = ::SendMessageW(msg->hwnd, WM_GETDLGCODE, 0, 0);
        // Push buttons handle their keys themselves, so the control's accelerators are not asked
        // for them.
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
            IOleInPlaceActiveObject* active = nullptr;
            if (IUnknown* unknown = m_formControl.GetControlUnknown();
                unknown &&
                SUCCEEDED(unknown->QueryInterface(IID_IOleInPlaceActiveObject, (void**)&active)) &&
                active) {
                const HRESULT hr = active->TranslateAccelerator(msg);
                // The interface was obtained for this one call, so it is released before the
                // result is judged.
                active->Release();
                if (hr == S_OK) return TRUE;
            }
        }
    }
    return FALSE;
}

// ---- the form control's events

BOOL Xe_ChildDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    // The control's notifications arrive here with its id. Plain events go to OnFormEvent; other
    // kinds, such as property changes, are answered as not handled. Everything else takes the
    // normal route.
    if (nCode == CN_EVENT && nID == kFormControlId && pExtra) {
        auto* event = static_cast<AFX_EVENT*>(pExtra);
        if (event->m_eventKind != AFX_EVENT::event) return FALSE;
        OnFormEvent(event);
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void Xe_ChildDialog::OnFormEvent(AFX_EVENT* event) {
    const XeEventArgs a(event->m_pDispParams);
    CMainFrame* frame = GetFrame();
    const BOOL mdi = IsMultiWindow();
    // The numbers are the control's event ids, and the argument positions differ from event to
    // event. A new case has to follow the argument order of its own event. Unknown ids are
    // ignored.
    switch (event->m_dispid) {
    case 1:
        OnFormSize(a.Int(1), a.Int(2), BoolRef(a, 3));
        break;
    case 3:
    case 39:
        // Event 3 has the title at position 1, event 39 at position 0.
        SetTitle(a.Text(event->m_dispid == 3 ? 1 : 0).c_str());
        break;
    case 4:
        if (mdi) {
            if (m_statusBar.m_hWnd) m_statusBar.SetPaneText(0, a.Text(1).c_str());
        } else if (frame) {
            frame->SetStatusText(a.Text(1).c_str());
        }
        break;
    case 5:
    case 28:
        CMainFrame::NewWindowOfEvent(frame, event->m_pDispParams, event->m_dispid == 28);
        break;
    case 6:
    case 7: {
        const BOOL modal = event->m_dispid == 7;
        // The modal and the other event use positions 8 and 9 the other way round. Modal: 8 takes
        // the dialog's value and 9 says it was handled. Not modal: 8 says it was handled and 9
        // takes the control's window handle. The flag is set before the dialog runs, since the
        // window may be gone afterwards.
        a.SetBool(modal ? 9 : 8, TRUE);
        VARIANT argument;
        VariantInit(&argument);
        V_VT(&argument) = VT_BSTR;
        V_BSTR(&argument) = SysAllocString(a.Text(2).c_str());
        OnOpenDialog(a.Text(1).c_str(), argument, a.Text(3).c_str(), a.Int(4), a.Int(5), a.Int(6),
                     a.Int(7), modal ? nullptr : IntRef(a, 9), modal ? a.VariantRef(8) : nullptr,
                     modal);
        VariantClear(&argument);
        break;
    }
    case 9:
        // The answer is written first and the close is posted, so the control gets back from its
        // own event before its window is destroyed.
        a.SetBool(1, TRUE);
        if (mdi) {
            PostMessage(WM_CLOSE);
            if (frame) {
                frame->m_bNoChildButtons = 1;
                frame->m_bButtonHot = 0;
            }
        } else if (frame && frame->m_hWnd) {
            frame->PostMessage(WM_CLOSE);
        }
        break;
    case 11:
        OnNavigateComplete(a.Text(1).c_str());
        break;
    case 13:
        if (frame) WriteTraceLog(a.Text(1).c_str());
        break;
    case 14:
        OnCommunication(a.Int(1));
        break;
    case 15:
        if (a.Int(1) == 0) {
            // The flag is recorded in any case, as painting and later state changes read it. The
            // style is changed just while the window is not maximized, because maximizing has
            // already removed the caption.
            m_form.m_bTitle = 0;
            if (!(GetStyle() & WS_MAXIMIZE)) ModifyStyle(WS_CAPTION | WS_SYSMENU, 0);
        }
        break;
    case 16:
        a.SetInt(0, (LONG)(LONG_PTR)m_hWnd);
        break;
    case 19:
        OnLoadCompleted(a.Text(1).c_str());
        break;
    case 21:
        OnFormMenu(a.At(0) && V_VT(a.At(0)) == VT_DISPATCH ? V_DISPATCH(a.At(0)) : nullptr);
        break;
    case 25:
        if (frame) {
            Xe_WString hex;
            // The code is looked up as hexadecimal text, 255 as "0xFF". If the frame has no
            // message for it, the event's own text is logged.
            hex.Format(u"0x%X", (unsigned)a.Int(1));
            Xe_WString text = frame->GetResourceMessage((const WCHAR*)hex);
            if (text.IsEmpty()) text = a.Text(2).c_str();
            WriteTraceLog((const WCHAR*)text);
        }
        break;
    case 27:
        OnContextMenu(a.Int(2), a.Int(3));
        break;
    case 29:
        OnActivateEvent();
        break;
    case 30:
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
            main->PostMessage(WM_XE_CLOSE_REQUEST, (WPARAM)-2, 0);
        break;
    case 31:
        if (frame) frame->ArrangeWindow(a.Text(1).c_str());
        break;
    case 32:
        OnVisible(a.Int(0));
        break;
    case 34:
        GetPosition(a.Text(0).c_str(), IntRef(a, 1));
        break;
    case 35:
        SetPosition(a.Text(0).c_str(), a.Int(1));
        break;
    case 36:
        SetWindowPosition(a.Int(0), a.Int(1), a.Int(2), a.Int(3));
        break;
    case 38: {
        // In single window mode the title is the frame's; without a frame window the null handle
        // gives an empty text.
        HWND from = mdi ? m_hWnd : frame && frame->m_hWnd ? frame->m_hWnd : nullptr;
        a.SetText(0, (const WCHAR*)WindowText(from, 4096));
        break;
    }
    case 40:
        OnChangedGlobalInfo(a.Text(0).c_str(), a.Text(1).c_str());
        break;
    case 42:
        OnDrag(a.Int(2), a.Int(3));
        break;
    case 43:
        // The form asks whether it may close; the answer covers its open dialogs and the dialogs
        // they opened.
        a.SetBool(0, CanCloseDialogs());
        break;
    case 45:
    case 46:
        CMainFrame::AddFrameOfEvent(frame, event->m_pDispParams, event->m_dispid == 46);
        break;
    default:
        break;
    }
}
