/*
 * Shows one platform form in a dialog window of its own, either modal or as a popup that deletes
 * itself with its window. Fill must store the request before the window is created, because
 * OnInitDialog reads it to set the frame, place the window, create the form and start its load.
 * While the form runs, its requests come back through the On... methods, which pass many of them
 * to the owner control and do without it when it is null. An open or dialog request the host
 * leaves unhandled opens a further window of this class. Input is filtered in PreTranslateMessage
 * before the form's window sees it.
 */
#include "hosts/KestrovaX/Xe_PlatformDialog.h"

#include <xeport/dialog.h>
#include <xeport/icon.h>
#include <xeport/menu.h>
#include <xeport/mfcocc.h>
#include <xeport/module.h>
#include <xeport/msgbox.h>
#include <xeport/resource.h>
#include <xeport/sysparams.h>
#include <xeport/userframe.h>
#include <xeport/vkeys.h>

#include "hosts/KestrovaX/KestrovaXCtrl.h"
#include "hosts/KestrovaX/KestrovaXResource.h"
#include "XePlatformLib/Xe_AxDispatch.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeClassLib/Xe_MsgCodes.h"
#include "hosts/KestrovaX/KestrovaXText.h"

using kestrovax::W;

namespace {

// Serves as the test for a living window: a null object, one that has no window yet and one whose
// window was destroyed all give null. The form's window passes through all these states, so
// callers ask here before using it.
HWND HandleOf(const CWnd* w) {
    return w && w->m_hWnd && ::IsWindow(w->m_hWnd) ? w->m_hWnd : nullptr;
}

// The module whose resources hold template 130: the one this code is linked into.
HMODULE OwnModule() {
    // The address of this static lies inside the module the code is linked into, so the lookup
    // finds that module even when it is a DLL and not the program. The reference count is left
    // unchanged, so the caller has nothing to free.
    static const int anchor = 0;
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       (LPCWSTR)(const void*)&anchor, &module);
    return module;
}

// The module's own resources come first and the registered templates second. The result can be
// null, which DoModal tests for.
const DLGTEMPLATE* Template() {
    if (const void* tpl = xeport::ResourceBytes(OwnModule(), MAKEINTRESOURCEW(IDD_PLATFORM_DIALOG),
                                                RT_DIALOG, nullptr))
        return (const DLGTEMPLATE*)tpl;
    return xeport::FindDialogTemplate(MAKEINTRESOURCEW(IDD_PLATFORM_DIALOG));
}

bool CtrlDown() {
    return (::GetKeyState(VK_CONTROL) & 0x8000) || (::GetKeyState(VK_LCONTROL) & 0x8000) ||
           (::GetKeyState(VK_RCONTROL) & 0x8000);
}

// The text a title becomes in the window: an empty one names the product.
Xe_WString WindowTitle(const Xe_WString& title) {
    return title.IsEmpty() ? Xe_WString(u"KestrovaU") : title;
}

// A hosted control's accelerators, from the focused window up to the dialog.
int HostedAccelerator(HWND dialog, MSG* msg, HWND* found) {
    return XeHostedAccelerator(dialog, msg, found);
}

} // namespace

namespace kestrovax {

// Each list is searched before the form is added, so joining twice leaves one entry. A null opener
// or global skips its lists. LeaveLists has to undo this before the form's memory goes, or the
// lists would keep a dangling pointer.
void Xe_PlatformDialog::JoinLists(Xe_Container* opener, Xe_PlatformGlobal* global,
                                  Xe_KestrovaForm* form) {
    if (opener && opener->GetWindowList().FindContainer(form) < 0)
        opener->GetWindowList().Add(form);
    if (global && global->GetWindowList().FindContainer(form) < 0)
        global->GetWindowList().Add(form);
    if (global && global->m_hostForms.FindContainer(form) < 0) global->m_hostForms.Add(form);
}

// The opener and the global may have been deleted while the window was open, so each is checked
// with IsValid before it is used.
void Xe_PlatformDialog::LeaveLists(Xe_Container* opener, Xe_PlatformGlobal* global,
                                   Xe_KestrovaForm* form) {
    if (opener && Xe_Object::IsValid(opener)) opener->GetWindowList().Delete(form);
    if (global && Xe_Object::IsValid(global)) {
        global->DeleteLoadContainer(form);
        global->GetWindowList().Delete(form);
        global->m_hostForms.Delete(form);
    }
}

// The parent is kept a second time as the window to centre over, because CreatePopup later
// replaces the dialog's parent and may set it to null.
Xe_PlatformDialog::Xe_PlatformDialog(CWnd* parent)
    : CDialog(IDD_PLATFORM_DIALOG, parent), m_pCentreOver(parent) {}

// Only an icon loaded from a file belongs to this object; the one from the module's resources is
// shared and must not be destroyed. m_pGone points to a flag on OpenPopup's stack and tells it
// that the object died during creation.
Xe_PlatformDialog::~Xe_PlatformDialog() {
    if (m_hFileIcon) DestroyIcon(m_hFileIcon);
    if (m_pGone) *m_pGone = true;
}

int Xe_PlatformDialog::SetArgument(const Xe_WString& argument) {
    m_strArgument = argument;
    return 1;
}

int Xe_PlatformDialog::ParseOpenStyle(const Xe_WString& style) {
    return m_style.Parse(style);
}

// Compares the whole style string, not one entry of it: "0" and "FALSE" give 0, while an empty
// string or a list such as "a=0" gives 1.
int Xe_PlatformDialog::CloseFlagOf(const Xe_WString& style) {
    return style.CompareNoCase(u"false") == 0 || style.CompareNoCase(u"0") == 0 ? 0 : 1;
}

void Xe_PlatformDialog::Fill(CKestrovaXCtrl* owner, Xe_Container* context, const Xe_WString& url,
                             const Xe_WString& argument, int width, int height,
                             const Xe_WString& style, int left, int top, const Xe_WString& mainIcon,
                             const Xe_WString& smallIcon) {
    m_pOwner = owner;
    m_form.m_pHostControl = owner;
    m_pParentContext = context;
    m_strURL = url;
    m_nWidth = width;
    m_nHeight = height;
    m_nLeft = left;
    m_nTop = top;
    // Set before the style is parsed, so that whatever the parser stores in the same field stands.
    m_style.closeFlag = CloseFlagOf(style);
    // A size still negative after parsing counts as not named. A request of 400 by 300 whose style
    // yields width 500 and a negative height becomes 500 by 300.
    ParseOpenStyle(style);
    // Sizes the style names stand over the request's.
    if (m_style.width >= 0) m_nWidth = m_style.width;
    if (m_style.height >= 0) m_nHeight = m_style.height;
    SetArgument(argument);
    m_strMainIcon = mainIcon;
    m_strSmallIcon = smallIcon;
}

// m_bModal must be 0 before the window exists, since PostNcDestroy reads it to decide whether the
// object deletes itself, and that can already happen when creation fails.
BOOL Xe_PlatformDialog::CreatePopup(HWND parent) {
    m_bModal = 0;
    m_pParentWnd = parent ? CWnd::FromHandle(parent) : nullptr;
    if (!CreateIndirect(Template(), m_pParentWnd)) return FALSE;
    m_hSaved = m_hWnd;
    return TRUE;
}

// With m_bModal at 1 the object survives its window, so the caller can still read the form's close
// result. The template is looked up first only to answer -1 when there is none.
INT_PTR Xe_PlatformDialog::DoModal() {
    m_bModal = 1;
    const DLGTEMPLATE* tpl = Template();
    if (!tpl) return -1;
    m_hResource = OwnModule();
    return CDialog::DoModal();
}

// Returns a popup that owns itself, or null when its window could not be created. The opener's
// lists are joined only after creation succeeded, so a failure leaves no entry to take back.
Xe_PlatformDialog* Xe_PlatformDialog::OpenPopup(CKestrovaXCtrl* owner, Xe_KestrovaForm* openerForm,
                                                CWnd* centreOver, HWND parent,
                                                Xe_Container* context, const Xe_WString& url,
                                                const Xe_WString& argument, int width, int height,
                                                const Xe_WString& style, int left, int top,
                                                const Xe_WString& mainIcon,
                                                const Xe_WString& smallIcon) {
    auto* popup = new Xe_PlatformDialog(centreOver);
    bool gone = false;
    popup->m_pGone = &gone;
    popup->Fill(owner, context, url, argument, width, height, style, left, top, mainIcon,
                smallIcon);
    // A taskbar popup gets no parent window: an owned window has no taskbar button by default and
    // stays above its owner.
    if (!popup->CreatePopup(popup->m_style.taskbar ? nullptr : parent)) {
        // A window that failed during its creation has deleted its object already.
        if (!gone) delete popup;
        return nullptr;
    }
    // The flag ends with this call while the popup lives on, so the destructor must no longer
    // write to it.
    popup->m_pGone = nullptr;
    popup->m_pOpenerForm = openerForm;
    JoinLists(openerForm, owner ? owner->GetPlatformGlobal() : nullptr, &popup->m_form);
    if (openerForm) openerForm->m_popupWindows.Add(popup);
    // A taskbar window of level -2 goes behind the other windows at the screen's origin, and its
    // former client size becomes its outer size.
    if (popup->m_style.taskbar && popup->m_style.level == -2) {
        RECT client{0, 0, 0, 0};
        popup->GetClientRect(&client);
        popup->SetWindowPos(HWND_BOTTOM, 0, 0, client.right, client.bottom, SWP_SHOWWINDOW);
    }
    popup->ShowWindow(SW_SHOW);
    popup->UpdateWindow();
    return popup;
}

// Gives what the frame adds to a client size; Place adds it and OnSetPosition takes it off. With a
// dialog frame of 3 and a caption of 23, title and border give 6 by 29, and a title without border
// gives 6 by 6. With no title, border or resizing it is 0 by 0. The numbers follow from the style
// flags and system metrics, not from the live window.
SIZE Xe_PlatformDialog::FrameSize() const {
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    int fy = GetSystemMetrics(m_style.resize ? SM_CYFRAME : SM_CYDLGFRAME);
    int fx = GetSystemMetrics(m_style.resize ? SM_CXFRAME : SM_CXDLGFRAME);
    if (!m_style.border && !m_style.title) {
        fy -= GetSystemMetrics(SM_CYBORDER);
        fx -= GetSystemMetrics(SM_CXBORDER);
    }
    if (m_style.title) return SIZE{2 * fx, m_style.border ? caption + 2 * fy : 2 * fy};
    if (m_style.border || m_style.resize) return SIZE{2 * fx, 2 * fy};
    return SIZE{0, 0};
}

Xe_PlatformGlobal* Xe_PlatformDialog::OwnersGlobal() const {
    return m_pOwner ? m_pOwner->GetPlatformGlobal() : nullptr;
}

BOOL Xe_PlatformDialog::OnInitDialog() {
    m_hSaved = m_hWnd;
    const Xe_WString& iconPath = IconPath();
    // A path that cannot be loaded leaves the icon null, and the window then keeps whatever icon
    // it had. The module's icon is used only when no path was given.
    HICON icon = nullptr;
    if (!iconPath.IsEmpty())
        icon = m_hFileIcon =
            (HICON)LoadImageW(nullptr, (const WCHAR*)iconPath, IMAGE_ICON, 16, 16, LR_LOADFROMFILE);
    else
        icon = LoadIconW(OwnModule(), MAKEINTRESOURCEW(IDI_KESTROVAX));
    if (icon) SendMessage(WM_SETICON, ICON_BIG, (LPARAM)icon);

    DWORD style = (DWORD)GetWindowLongW(m_hWnd, GWL_STYLE);
    DWORD exStyle = (DWORD)GetWindowLongW(m_hWnd, GWL_EXSTYLE);
    if (!m_style.title) {
        // WS_CAPTION contains WS_BORDER, so removing the caption removes the border too, and it
        // has to be set again when the style asks for one.
        style &= ~(WS_CAPTION | WS_SYSMENU);
        if (m_style.border) style |= WS_BORDER;
    } else if (!m_style.border) {
        // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so without WS_BORDER no caption bar is
        // left. FrameSize accordingly counts no caption height for a title without border.
        style &= ~WS_BORDER;
    }
    if (m_style.resize) {
        style &= ~DS_MODALFRAME;
        style |= WS_POPUP | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    } else {
        style &= ~(WS_SYSMENU | WS_THICKFRAME);
        if (m_style.border) {
            exStyle |= WS_EX_DLGMODALFRAME;
            style |= DS_MODALFRAME;
        }
    }
    Xe_PlatformGlobal* global = OwnersGlobal();
    if (global && xe_isrtllang(global->m_nLanguage)) exStyle |= WS_EX_LAYOUTRTL;
    // The branches above may have cleared the system menu. It is put back for every style, so that
    // its Close item can be grayed further down.
    style |= WS_SYSMENU;
    // Windows keeps using the old frame after a style change until SetWindowPos is called with
    // SWP_FRAMECHANGED, so that call must follow, and it must come before the window is measured
    // and placed.
    SetWindowLongW(m_hWnd, GWL_STYLE, (LONG)style);
    SetWindowLongW(m_hWnd, GWL_EXSTYLE, (LONG)exStyle);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    CDialog::OnInitDialog();

    // -1 means that the request gave no edge. The flags remember this because Place overwrites the
    // stored edges with real ones.
    if (m_nLeft == -1) m_bLeftUnset = 1;
    if (m_nTop == -1) m_bTopUnset = 1;
    // The window is sized here only when both sizes are known; otherwise the template's size stays
    // for now.
    if (m_nWidth >= 0 && m_nHeight >= 0) OnFormSize(&m_form, m_nLeft, m_nWidth, m_nHeight);
    if (!m_style.closeFlag)
        if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE))
            ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    static const HWND kOrder[] = {HWND_TOP, HWND_TOPMOST, HWND_NOTOPMOST, HWND_BOTTOM};
    const int level = m_style.level;
    // Levels 1, 2, -1 and -2 pick top, topmost, not topmost and bottom. Any other level gives slot
    // -1 and leaves the z-order alone.
    const int slot = level == 1 ? 0 : level == 2 ? 1 : level == -1 ? 2 : level == -2 ? 3 : -1;
    if (slot >= 0)
        ::SetWindowPos(m_hWnd, kOrder[slot], 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);

    // Without a global no form is created and the window stays empty, which is why the message
    // handlers test the form's window first. The open type is set before SetURL so that it is in
    // place when the load begins.
    if (global) {
        m_form.Init(global, m_pParentContext ? m_pParentContext : global);
        m_form.set_Scroll(nullptr, Xe_Variant((LONG)m_style.scroll));
        RECT client{0, 0, 0, 0};
        GetClientRect(&client);
        m_form.Create(m_hWnd, client, 10, 0);
        FitForm();
        m_form.SetOpenType(Xe_WString(m_bModal ? u"dialog" : u"open"));
        Xe_WString none;
        m_form.SetURL(this, m_strURL, none);
        if (!global->IsReady() && global->GetCIMainInfo(this, &m_form) != 0)
            MessageBoxW(nullptr, u"Fail to Get Ci_main information!", nullptr, MB_OK);
    }
    return TRUE;
}

// Takes client sizes, and a negative one keeps the window's present extent on that axis. A
// maximised window is left as it is, because moving it would break its maximised state.
void Xe_PlatformDialog::Place(int width, int height) {
    if (::IsZoomed(m_hWnd)) return;
    RECT now{0, 0, 0, 0};
    GetWindowRect(&now);
    RECT next = now;
    const SIZE extra = FrameSize();
    if (width >= 0) next.right = next.left + width + extra.cx;
    if (height >= 0) next.bottom = next.top + height + extra.cy;
    const int w = next.right - next.left, h = next.bottom - next.top;
    RECT over{0, 0, 0, 0};
    CWnd* centre = m_pCentreOver ? m_pCentreOver : AfxGetMainWnd();
    if (const HWND c = HandleOf(centre))
        ::GetWindowRect(c, &over);
    else
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
    // One axis: centred over the parent and kept inside it, else the stored edge.
    auto axis = [](int unset, int stored, int current, int size, int lo, int hi) {
        // Between 100 and 900 a size of 300 lands at 100 + (800 - 300) / 2 = 350. A size of 1000
        // would land at 0 and is moved to 100, so a window larger than its parent keeps its left
        // or top edge in view.
        if (unset) {
            int at = lo + (hi - lo - size) / 2;
            if (at < lo)
                at = lo;
            else if (at + size > hi)
                at = hi - size;
            return at;
        }
        return stored == -1 ? current : stored;
    };
    next.left = axis(m_bLeftUnset, m_nLeft, now.left, w, over.left, over.right);
    next.top = axis(m_bTopUnset, m_nTop, now.top, h, over.top, over.bottom);
    next.right = next.left + w;
    next.bottom = next.top + h;
    if (!EqualRect(&next, &now)) ::MoveWindow(m_hWnd, next.left, next.top, w, h, TRUE);
    // Real edges now replace a stored -1, so from here on only the unset flags tell that an axis
    // is still to be centred on the next call.
    m_nLeft = next.left;
    m_nTop = next.top;
    m_nWidth = w;
    m_nHeight = h;
}

// Stretches the form's window over the client area. WM_SIZE can arrive before the form exists, so
// a missing window is a normal case, and equal sizes return early to spare a needless move.
void Xe_PlatformDialog::FitForm() {
    const HWND window = HandleOf(m_form.GetKestrovaWnd());
    if (!window) return;
    RECT client{0, 0, 0, 0}, inner{0, 0, 0, 0};
    GetClientRect(&client);
    ::GetClientRect(window, &inner);
    if (inner.right == client.right && inner.bottom == client.bottom) return;
    ::MoveWindow(window, 0, 0, client.right, client.bottom, TRUE);
    // The form's window did not move within the dialog, so it is told the dialog's screen position
    // by hand, and the global's record of the window rectangle is renewed as well.
    RECT screen{0, 0, 0, 0};
    GetWindowRect(&screen);
    m_form.GetKestrovaWnd()->SendMessage(WM_MOVE, 0, MAKELPARAM(screen.left, screen.top));
    if (Xe_PlatformGlobal* global = OwnersGlobal())
        global->SetwindowRect(screen.left, screen.top, screen.right, screen.bottom);
}

void Xe_PlatformDialog::SetWindowTitle(const Xe_WString& title) {
    ::SetWindowTextW(m_hWnd, W(WindowTitle(title)));
}

// Only popups leave here; a modal dialog's entries are removed by the OnDialog that opened it.
// OnClose calls this and WM_DESTROY may call it again, so the opener is set to null and the second
// call skips it.
void Xe_PlatformDialog::LeaveOpenerLists() {
    if (m_bModal) return;
    if (m_pOpenerForm && Xe_Object::IsValid(m_pOpenerForm)) {
        const int at = m_pOpenerForm->m_popupWindows.IndexOf(this);
        if (at >= 0) m_pOpenerForm->m_popupWindows.Delete(at, 1);
    }
    LeaveLists(m_pOpenerForm, OwnersGlobal(), &m_form);
    m_pOpenerForm = nullptr;
}

// TRUE means the command is used up. A modal dialog ends its loop and still lets the default
// handling run. A popup is destroyed at once and has deleted itself when DestroyWindow returns, so
// neither this method nor its caller may touch a member after that.
BOOL Xe_PlatformDialog::OnSysCommand(WPARAM command) {
    // Windows uses the low four bits of the command itself, so they are masked off: 0xF063 still
    // counts as SC_CLOSE, 0xF060.
    if ((command & 0xFFF0) != SC_CLOSE) return FALSE;
    if (!m_form.CanClose()) return TRUE;
    if (m_bModal) {
        EndDialog(IDOK);
        return FALSE;
    }
    DestroyWindow();
    return TRUE;
}

// Where Default runs first, the window has already taken its new state when the form reacts;
// FitForm, for example, needs the new client size.
BOOL Xe_PlatformDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_DESTROY:
        // A parent gets WM_DESTROY before its children are destroyed, so the form can still shut
        // down with its window alive.
        if (HandleOf(m_form.GetKestrovaWnd())) {
            LeaveOpenerLists();
            m_form.Destroy();
        }
        break;
    // Nothing is drawn here, but the area must be marked valid, or Windows would keep sending
    // WM_PAINT.
    case WM_PAINT:
        ::ValidateRect(m_hWnd, nullptr);
        *result = 0;
        return TRUE;
    case WM_SIZE:
        *result = Default();
        FitForm();
        return TRUE;
    case WM_ACTIVATE:
        *result = Default();
        if (HandleOf(m_form.GetKestrovaWnd())) m_form.SendActivate(LOWORD(wParam));
        return TRUE;
    case WM_SYSCOMMAND:
        if (OnSysCommand(wParam)) {
            *result = 0;
            return TRUE;
        }
        break;
    case WM_KILLFOCUS:
        *result = 0;
        return TRUE;
    case WM_SETFOCUS:
        m_form.OnSetFocus();
        *result = 0;
        return TRUE;
    case WM_MOVE:
        *result = Default();
        if (CWnd* window = m_form.GetKestrovaWnd(); HandleOf(window))
            window->SendMessage(WM_MOVE, wParam, lParam);
        return TRUE;
    case WM_CLOSE:
        *result = Default();
        if (!m_bModal && ::IsWindow(m_hSaved)) DestroyWindow();
        return TRUE;
    // Without a title bar there is nothing to drag, so a hit on the dialog's own client area is
    // reported as the caption and Windows moves the window by it.
    case WM_NCHITTEST:
        *result = Default();
        if (!m_style.title && *result == HTCLIENT) *result = HTCAPTION;
        return TRUE;
    default:
        break;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

// This comes after the window's last message, so a popup can free itself here. It must therefore
// be created with new, while a modal dialog may live on the stack, as in OnDialog.
void Xe_PlatformDialog::PostNcDestroy() {
    CDialog::PostNcDestroy();
    if (!m_bModal) delete this;
}

// ---- key routing

int Xe_PlatformDialog::RouteReturnOrEscape(MSG* msg, bool locked) {
    // Answers -1 when the key is not settled here and routing goes on, 0 when it should be
    // dispatched normally and 1 when it is used up.
    const UINT key = (UINT)msg->wParam;
    if (key != VK_RETURN && key != VK_ESCAPE) return -1;
    // Escape first asks the form and then the global whether running work may stop. A nonzero
    // answer from either keeps it running, and the global is not asked once the form has refused.
    // If the work is kept while input is locked, the key is swallowed.
    if (key == VK_ESCAPE) {
        Xe_VariantList args;
        args.Add(Xe_Variant(XE_MSG_TRANSACTION_ESCAPED));
        args.Add(Xe_Variant(u"Transaction이 Esc Key에 의해 중단됩니다."));
        Xe_Variant answer;
        m_form.FireEvent(2, &args, &answer);
        bool stop = answer.ToInteger() == 0;
        Xe_PlatformGlobal* global = OwnersGlobal();
        if (stop && global) {
            Xe_Variant theirs;
            global->FireEvent(2, &args, &theirs);
            stop = theirs.ToInteger() == 0;
        }
        if (stop && global) global->GetCacheMng()->Stop(nullptr, 1);
        if (locked && !stop) return TRUE;
    } else if (locked) {
        // Enter does nothing under a lock: -1 sends it back to PreTranslateMessage, which swallows
        // it there.
        return -1;
    }
    WCHAR className[32] = {};
    ::GetClassNameW(msg->hwnd, className, 32);
    // Enter in this window class is left to normal dispatch and does not click the default
    // component.
    if (key == VK_RETURN && Xe_WString(className).CompareNoCase(u"RichTextWndClass") == 0)
        return FALSE;
    HWND hosted = nullptr;
    const int accelerated = HostedAccelerator(m_hWnd, msg, &hosted);
    if (key == VK_RETURN && hosted) {
        // The hosted control saw Enter first; one that left it gets it as a key.
        if (accelerated == -1) {
            ::TranslateMessage(msg);
            ::DispatchMessageW(msg);
        }
        // Handling the key may have moved the focus or destroyed the window, so the focus is set
        // back only if the window still exists.
        if (::GetFocus() != hosted && ::IsWindow(msg->hwnd)) ::SetFocus(msg->hwnd);
        return TRUE;
    }
    if ((DWORD)GetWindowLongW(msg->hwnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) return FALSE;
    // A window that wants all keys gets this one by normal dispatch. One with any other nonzero
    // code is sent the key directly, and the default or escape component is clicked afterwards. A
    // click result of -1 means the key was not used.
    const LRESULT code = ::SendMessageW(msg->hwnd, WM_GETDLGCODE, 0, 0);
    if (code & DLGC_WANTALLKEYS) return FALSE;
    if (code) ::SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    const LONG clicked = key == VK_RETURN ? m_form.ClickDefaultComponent(msg->hwnd)
                                          : m_form.ClickEscapeComponent(msg->hwnd);
    return clicked == -1 ? FALSE : TRUE;
}

// TRUE means the message is used up. The order matters: the lock on the mouse comes first, then
// the function keys, then Enter and Escape, and only what is left reaches the form's window.
BOOL Xe_PlatformDialog::PreTranslateMessage(MSG* msg) {
    if (!msg || !m_hWnd) return FALSE;
    const UINT m = msg->message;
    const bool keyboard = m >= WM_KEYFIRST && m <= WM_KEYLAST;
    const bool mouse = m >= WM_MOUSEFIRST && m <= WM_MOUSELAST;
    // Only input is routed: a paint or timer message readdressed would never reach
    // the window that asked for it.
    if (!keyboard && !mouse) return FALSE;
    Xe_PlatformGlobal* global = OwnersGlobal();
    // Input is locked only while the global's flag is set and the form has also asked this window
    // for capture through OnCapture.
    const bool locked = (keyboard || mouse) && global && (global->m_nFlags & 1) && m_bCapture;
    if (locked && mouse) {
        // The capture is taken back if another window got it, so that further mouse input keeps
        // arriving here and is swallowed.
        if (::GetCapture() != m_hWnd) ::SetCapture(m_hWnd);
        return TRUE;
    }
    // Input addressed to the dialog itself is turned over to the focused child, so that the class
    // name and dialog code tests look at the window the user is working in.
    if (msg->hwnd == m_hWnd) {
        const HWND focused = ::GetFocus();
        if (focused && ::IsChild(m_hWnd, focused)) msg->hwnd = focused;
    }
    CWnd* formWindow = m_form.GetKestrovaWnd();
    const bool hasWindow = HandleOf(formWindow) != nullptr;
    if (m == WM_KEYDOWN && !::IsRealMode() && (hasWindow || CtrlDown())) {
        if (msg->wParam == VK_F3 || msg->wParam == VK_F4) return TRUE;
        if (msg->wParam == VK_F5) {
            m_form.Reload();
            return TRUE;
        }
    }
    // The event carries the pointer position from lParam: 0x00140032 gives 50 and 20. The answer
    // is not used and the message goes on to the form's window.
    if (m == WM_MBUTTONDOWN || m == WM_MBUTTONUP) {
        Xe_VariantList args;
        args.Add(Xe_Variant(u"1"));
        args.Add(Xe_Variant((LONG)LOWORD(msg->lParam)));
        args.Add(Xe_Variant((LONG)HIWORD(msg->lParam)));
        Xe_Variant answer;
        m_form.FireEvent(m == WM_MBUTTONDOWN ? XE_EVENT_ONMOUSEDOWN : XE_EVENT_ONMOUSEUP, &args,
                         &answer);
    }
    if (m == WM_KEYDOWN) {
        const int routed = RouteReturnOrEscape(msg, locked);
        if (routed >= 0) return routed;
        if (locked && msg->wParam != VK_ESCAPE) return TRUE;
        // Inside an HTML page the form gets only copy, paste, cut and undo among the Ctrl keys,
        // unless the owner wants all keys. Ctrl+P, for instance, returns here and is dispatched
        // normally.
        if (m_pOwner && !m_pOwner->WantsAllKeys() && m_pOwner->IsInHtmlDocument() && CtrlDown()) {
            const WPARAM k = msg->wParam;
            if (k != 'C' && k != 'V' && k != 'X' && k != 'Z') return FALSE;
        }
    } else if (locked && keyboard) {
        return TRUE;
    }
    // Key messages with Alt are offered to hosted controls only, and just a result of 1 uses them
    // up; the form's window does not translate them.
    if (m >= WM_SYSKEYDOWN && m <= WM_SYSDEADCHAR) {
        HWND found = nullptr;
        return HostedAccelerator(m_hWnd, msg, &found) == 1;
    }
    if (!hasWindow) return CDialog::PreTranslateMessage(msg);
    // The tests run in order: the user data is compared as text only when it is not null and the
    // window has a permanent object in this program.
    if (m == WM_KEYDOWN && m_pOwner && m_pOwner->IsInHtmlDocument()) {
        const auto text = (const WCHAR*)GetWindowLongPtrW(msg->hwnd, GWLP_USERDATA);
        if (text && CWnd::FromHandlePermanent(msg->hwnd) &&
            Xe_WString(text).CompareNoCase(u"Grid") == 0)
            return CWnd::WalkPreTranslateTree(formWindow->m_hWnd, msg);
    }
    return formWindow->PreTranslateMessage(msg);
}

// ---- the form's requests

void Xe_PlatformDialog::OnBeforeNavigate(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) {
    if (m_pOwner) m_pOwner->OnBeforeNavigate(kind, url, resolvedUrl);
}

void Xe_PlatformDialog::OnLoadCompleted(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) {
    // Only the dialog's own page sets up the window. Other loads, such as those of inner forms,
    // skip this part but are still reported to the owner.
    if (url.CompareNoCase(m_strURL) == 0) {
        m_form.SetVariableStr(m_strArgument, 3);
        // Place has stored real edges by now, so an axis that was never given a position is marked
        // unset again.
        if (m_bTopUnset) m_nTop = -1;
        if (m_bLeftUnset) m_nLeft = -1;
        // Read before the form is moved, because FireSizeChange needs the old rectangle.
        const RECT before = m_form.GetRect();
        if (m_style.autoSize) {
            m_form.MoveWindow(before.left, before.top, before.right - before.left,
                              before.bottom - before.top);
        } else {
            RECT client{0, 0, 0, 0};
            GetClientRect(&client);
            m_form.MoveWindow(0, 0, client.right, client.bottom);
            m_form.FireSizeChange(before);
        }
        SetWindowTitle(m_form.GetTitle());
        if (!m_form.GetEnable()) EnableWindow(FALSE);
    }
    if (m_pOwner) m_pOwner->OnLoadCompleted(kind, url, resolvedUrl);
}

void Xe_PlatformDialog::OnNavigateComplete(Xe_WString, Xe_WString, Xe_WString) {
    m_form.OnSetFocus();
}

void Xe_PlatformDialog::OnLoadFail(Xe_WString kind, Xe_WString url, Xe_Result result) {
    if (m_pOwner) m_pOwner->OnLoadFail(kind, url, result);
}

void Xe_PlatformDialog::OnCommunication(int busy, int cursor) {
    if (m_pOwner) m_pOwner->OnCommunication(busy, cursor);
}

void Xe_PlatformDialog::OnLock(int lock) {
    if (m_pOwner) m_pOwner->OnLock(lock);
}

void Xe_PlatformDialog::OnClose(Xe_Form* flagForm) {
    // The form asks only for a close it accepted.
    if (m_bModal) {
        EndDialog(flagForm ? IDOK : IDCANCEL);
        return;
    }
    // DestroyWindow deletes the popup, so the lists must be left first. WM_DESTROY alone would not
    // do, as it leaves them only when the form's window still exists.
    LeaveOpenerLists();
    DestroyWindow();
}

void Xe_PlatformDialog::OnClosing(int* flag) {
    if (flag) *flag = 1;
}

void Xe_PlatformDialog::OnExitApplication() {
    // Closing may delete this object before SendMessage returns, so the owner is kept in a local
    // and no member is read afterwards.
    CKestrovaXCtrl* owner = m_pOwner;
    if (owner && owner->IsInHtmlDocument()) SendMessage(WM_CLOSE);
    if (owner) owner->OnExitApplication();
}

void Xe_PlatformDialog::OnError(int code, Xe_WString message) {
    if (m_pOwner) m_pOwner->OnError(code, message);
}

void Xe_PlatformDialog::OnAddLog(Xe_WString text, int kind) {
    if (m_pOwner) m_pOwner->OnAddLog(text, kind);
}

LONG Xe_PlatformDialog::OnCapture(int on) {
    // Any value other than 1 releases the capture. The flag is also one half of the lock test in
    // PreTranslateMessage.
    m_bCapture = on == 1 ? 1 : 0;
    if (m_bCapture)
        ::SetCapture(m_hWnd);
    else
        ::ReleaseCapture();
    return 0;
}

void Xe_PlatformDialog::OnShowStatusBar(int show) {
    if (m_pOwner) m_pOwner->OnShowStatusBar(show);
}

void Xe_PlatformDialog::OnShowTitleBar(int show) {
    if (m_pOwner) m_pOwner->OnShowTitleBar(show);
}

// The edge is ignored and only the sizes are used. Before the window exists the call does nothing.
void Xe_PlatformDialog::OnFormSize(Xe_Form*, int, int width, int height) {
    if (m_hWnd) Place(width, height);
}

void Xe_PlatformDialog::OnLoadMenu(const Xe_DOMElement* menu, Xe_WString url, Xe_WString fullUrl,
                                   Xe_WString font) {
    if (m_pOwner) m_pOwner->OnLoadMenu(menu, url, fullUrl, font);
}

void Xe_PlatformDialog::OnFormMenu(const Xe_DOMElement* menu) {
    if (m_pOwner) m_pOwner->OnFormMenu(menu);
}

void Xe_PlatformDialog::OnMDIInfo(const Xe_DOMElement*) {}

void Xe_PlatformDialog::OnDockInfo(const Xe_DOMElement*) {}

void Xe_PlatformDialog::OnUnloadMenu() {
    if (m_pOwner) m_pOwner->OnUnloadMenu();
}

void Xe_PlatformDialog::OnDialog(Xe_Form* form, Xe_WString url, Xe_WString argument, int width,
                                 int height, Xe_WString openStyle, int left, int top,
                                 Xe_Variant& result) {
    CKestrovaXCtrl* owner = m_pOwner;
    if (!owner) return;
    VARIANT answer;
    VariantInit(&answer);
    // The host may show the dialog itself. Its answer is then converted into the result, and an
    // empty answer leaves the result as it was.
    if (owner->RaiseDialog(form, url, argument, width, height, openStyle, left, top, &answer)) {
        if (V_VT(&answer) != VT_EMPTY) ComVariantToXeVariant(nullptr, nullptr, answer, result);
        VariantClear(&answer);
        return;
    }
    VariantClear(&answer);
    Xe_PlatformDialog inner(this);
    inner.Fill(owner, form, url, argument, width, height, openStyle, left, top, IconPath(),
               Xe_WString());
    Xe_PlatformGlobal* global = OwnersGlobal();
    JoinLists(&m_form, global, &inner.m_form);
    // Taken before the loop so that this window's title can be put back once the inner dialog has
    // closed.
    const Xe_WString title = m_form.GetTitle();
    // This window may go while the inner loop runs (its opener closed, the
    // application exited): it is then deleted, and only the handle tells.
    const HWND saved = m_hWnd;
    if (global) global->OnLock(1);
    inner.DoModal();
    // Windows can give an old handle value to a new window, so the handle must also still map to
    // this object. The comparison reads no member, so it works even if the object is gone.
    const bool alive = ::IsWindow(saved) && CWnd::FromHandlePermanent(saved) == this;
    if (global && Xe_Object::IsValid(global)) global->OnLock(0);
    result = inner.m_form.m_closeResult;
    if (alive) {
        m_form.SetTitle(title);
        LeaveLists(&m_form, global, &inner.m_form);
    } else {
        // This object's form went with it, so only the global's lists can still be cleared.
        LeaveLists(nullptr, global, &inner.m_form);
    }
}

LONG Xe_PlatformDialog::OnOpen(Xe_Form* form, Xe_WString url, Xe_WString argument, int width,
                               int height, Xe_WString openStyle, int left, int top,
                               Xe_Variant& result) {
    // Answers 0 when the host or a new popup took the request, and -1 when there is no owner or
    // the popup failed. In that last case the result still holds the host's value.
    CKestrovaXCtrl* owner = m_pOwner;
    if (!owner) return -1;
    LONG hostResult = 0;
    const BOOL handled =
        owner->RaiseOpen(form, url, argument, width, height, openStyle, left, top, &hostResult);
    result = hostResult;
    if (handled) return 0;
    Xe_PlatformDialog* popup = OpenPopup(owner, &m_form, this, m_hWnd, form, url, argument, width,
                                         height, openStyle, left, top, IconPath(), Xe_WString());
    if (!popup) return -1;
    // The script gets the window handle as a number. Windows handles use only 32 significant bits,
    // so the cast to LONG loses nothing in a 64-bit process either.
    result = (LONG)(INT_PTR)popup->m_hWnd;
    return 0;
}

LONG Xe_PlatformDialog::OnNewWindow(Xe_Form* form, Xe_WString windowId, Xe_WString url,
                                    Xe_WString argument, int width, int height,
                                    Xe_WString openStyle, int left, int top, Xe_Variant& result) {
    if (m_pOwner)
        m_pOwner->RaiseNewWindow(form, windowId, url, argument, width, height, openStyle, left, top,
                                 result);
    return 0;
}

LONG Xe_PlatformDialog::OnNewWindowEx(Xe_Form* form, Xe_WString windowId, Xe_WString, Xe_WString,
                                      Xe_WString url, Xe_WString argument, int width, int height,
                                      Xe_WString openStyle, int left, int top, Xe_Variant& result) {
    // The two unnamed strings are dropped, so both requests reach the host in the same way.
    return OnNewWindow(form, windowId, url, argument, width, height, openStyle, left, top, result);
}

LONG Xe_PlatformDialog::OnArrangeWindow(Xe_Form* form, Xe_WString arrangeStyle) {
    if (m_pOwner) m_pOwner->RaiseArrangeWindow(form, arrangeStyle);
    return 0;
}

void Xe_PlatformDialog::OnEnableMenuItem(Xe_Form* form, Xe_WString itemId, int enabled) {
    if (m_pOwner) m_pOwner->RaiseEnableMenuItem(form, itemId, enabled);
}

// Answers in screen pixels for the outer window, frame included. An unknown name gives -1, which
// can also be a real edge on a screen left of or above the main one.
LONG Xe_PlatformDialog::OnGetPosition(Xe_WString name) {
    RECT r{0, 0, 0, 0};
    GetWindowRect(&r);
    if (name.CompareNoCase(u"left") == 0) return r.left;
    if (name.CompareNoCase(u"top") == 0) return r.top;
    if (name.CompareNoCase(u"right") == 0) return r.right;
    if (name.CompareNoCase(u"bottom") == 0) return r.bottom;
    if (name.CompareNoCase(u"width") == 0) return r.right - r.left;
    if (name.CompareNoCase(u"height") == 0) return r.bottom - r.top;
    return -1;
}

// Left and Top move the window and keep its size, while the other names resize it. With edges 100
// and 400, Left 150 gives 150 and 450, and Right 350 gives a width of 250. An unknown name moves
// nothing.
void Xe_PlatformDialog::OnSetPosition(Xe_WString name, int value) {
    RECT now{0, 0, 0, 0};
    GetWindowRect(&now);
    RECT r = now;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (name.CompareNoCase(u"Left") == 0) {
        r.left = value;
        r.right = value + w;
    } else if (name.CompareNoCase(u"Top") == 0) {
        r.top = value;
        r.bottom = value + h;
    } else if (name.CompareNoCase(u"Width") == 0) {
        r.right = r.left + value;
    } else if (name.CompareNoCase(u"Height") == 0) {
        r.bottom = r.top + value;
    } else if (name.CompareNoCase(u"Right") == 0) {
        r.right = value;
    } else if (name.CompareNoCase(u"Bottom") == 0) {
        r.bottom = value;
    }
    // The sizes are stored without the frame: an outer 406 by 329 with a frame of 6 by 29 is kept
    // as 400 by 300.
    const SIZE extra = FrameSize();
    m_nLeft = r.left;
    m_nTop = r.top;
    m_nWidth = r.right - r.left - extra.cx;
    m_nHeight = r.bottom - r.top - extra.cy;
    if (!EqualRect(&r, &now))
        ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void Xe_PlatformDialog::OnGetTitle(Xe_Variant&) {}

void Xe_PlatformDialog::OnSetTitle(Xe_WString title) {
    SetWindowTitle(title);
}

LONG Xe_PlatformDialog::OnSetWindowPosition(int left, int top, int width, int height) {
    ::MoveWindow(m_hWnd, left, top, width, height, TRUE);
    return 1;
}

LONG Xe_PlatformDialog::OnGetPlatformInfo(const Xe_Variant& type, const Xe_Variant& subType,
                                          Xe_Variant& result) {
    if (m_pOwner) m_pOwner->OnGetPlatformInfo(type, subType, result);
    return 1;
}

void Xe_PlatformDialog::OnUserNotify(int id, const WCHAR* message) {
    if (m_pOwner) m_pOwner->OnUserNotify(id, message);
}

LONG Xe_PlatformDialog::OnCallEvent(XE_SENDMSG& message, Xe_Container* container) {
    return m_pOwner ? m_pOwner->OnCallEvent(message, container) : 0;
}

LONG Xe_PlatformDialog::OnAlert(Xe_WString, Xe_WString message) {
    MessageBoxW(nullptr, W(CKestrovaXCtrl::AlertText(message)), u"", MB_ICONINFORMATION);
    return 0;
}

LONG Xe_PlatformDialog::OnConfirm(Xe_WString, Xe_WString message, Xe_Variant& result) {
    const int answer = MessageBoxW(nullptr, W(message), u"", MB_ICONINFORMATION | MB_OKCANCEL);
    // Closing the box counts as Cancel and gives 0 too.
    result = (LONG)(answer == IDOK ? 1 : 0);
    return 0;
}

void Xe_PlatformDialog::OnChangedGlobalInfo(Xe_WString kind, Xe_WString value) {
    // Only this kind is acted on. A word that is not in the table leaves the window unchanged.
    if (kind.CompareNoCase(u"ShowWindow") != 0) return;
    static const struct {
        const WCHAR* word;
        int command;
    } kShow[] = {{u"Maximize", SW_MAXIMIZE},
                 {u"Minimize", SW_MINIMIZE},
                 {u"Restore", SW_RESTORE},
                 {u"Show", SW_SHOW},
                 {u"Hide", SW_HIDE}};
    for (const auto& k : kShow)
        if (value.CompareNoCase(k.word) == 0) ShowWindow(k.command);
}

void Xe_PlatformDialog::OnBeforeClose(int*) {}

void Xe_PlatformDialog::OnBeforeExitApplication(int* flag) {
    if (m_pOwner) m_pOwner->OnBeforeExitApplication(flag);
}

LONG Xe_PlatformDialog::OnAddFrame(Xe_Form*, Xe_WString, Xe_WString, int, int, int, int, Xe_WString,
                                   int, int, Xe_WString, Xe_Variant&) {
    // A dialog window adds no frames: it answers 0 and leaves the result untouched.
    return 0;
}

LONG Xe_PlatformDialog::OnAddFrameEx(Xe_Form*, Xe_WString, Xe_WString, Xe_WString, Xe_WString, int,
                                     int, int, int, Xe_WString, int, int, Xe_WString, Xe_Variant&) {
    return 0;
}

} // namespace kestrovax
