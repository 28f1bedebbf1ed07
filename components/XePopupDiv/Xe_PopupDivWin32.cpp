// The pop-up window: its class, its placement on the work area, the loop that runs
// while it is up, what closes it, and the key routing of the form window inside it.
#include <xeport/commctrl.h>
#include <xeport/hooks.h>
#include <xeport/module.h>
#include <xeport/sysparams.h>
#include <xeport/threadid.h>
#include <xeport/vkeys.h>
#include <xeport/wingdi.h>

#include <string>

#include "XeComCtl/Xe_ComWindow.h"
#include "components/XePopupDiv/Xe_PopupDiv.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

const WCHAR kClass[] = u"XE_POPUPDIV";

enum : UINT {
    XE_WM_KICKIDLE = 0x036A,    // the framework's idle message, never dispatched here
    XE_WM_FLOATSTATUS = 0x036D, // the framework's query whether a frame keeps its active look
};

// Why the last loop ended.
enum : int {
    XE_CLOSE_REQUEST = 3,
    XE_CLOSE_DEACTIVATED = 0x4001,
    XE_CLOSE_LEFT = 0x8001,
    XE_CLOSE_RIGHT = 0x8002,
    XE_CLOSE_X = 0x8003,
};

std::u16string ClassOf(HWND hwnd, int size) {
    WCHAR name[128] = {};
    const int n = hwnd ? GetClassNameW(hwnd, name, size < 128 ? size : 128) : 0;
    return std::u16string(name, n > 0 ? (size_t)n : 0);
}

// The drop-down list of a combo box, opened from inside the pop-up, lies outside it.
bool IsComboList(HWND hwnd) {
    return ClassOf(hwnd, 128) == u"ComboLBox";
}

bool SameNoCase(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() && xe_strnicmpW(a.c_str(), b.c_str(), (int)a.size()) == 0;
}

bool BeginsNoCase(const std::u16string& text, const std::u16string& start) {
    return text.size() >= start.size() &&
           xe_strnicmpW(text.c_str(), start.c_str(), (int)start.size()) == 0;
}

// The work area of the monitor nearest to the rectangle, else the primary one's.
RECT WorkArea(const RECT& rect) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (HMONITOR monitor = MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST))
        if (GetMonitorInfoW(monitor, &info)) return info.rcWork;
    RECT work{0, 0, 0, 0};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// Where a pop-up of the rectangle's size, at the point or under the anchor, comes to lie
// on the work area: below, else above the anchor, else at the area's bottom; at the
// point, else to the left of it or with its right edge at the anchor's, else at the
// area's right; never beyond its top or left.
RECT Place(RECT r, int x, int y, int w, const RECT& work) {
    const int height = r.bottom - r.top, width = r.right - r.left;
    if (height > work.bottom - work.top) {
        r.top = work.top;
        r.bottom = work.bottom;
    } else if (r.bottom > work.bottom) {
        if (y - height < work.top) {
            r.top = work.bottom - height;
            r.bottom = work.bottom;
        } else {
            r.top = y - height;
            r.bottom = y;
        }
    }
    if (width > work.right - work.left) {
        r.left = work.left;
        r.right = work.right;
        return r;
    }
    if (r.right > work.right) {
        const int right = x + w > work.right ? work.right : w == 0 ? x : x + w;
        r.left = right - width;
        r.right = right;
    }
    if (r.left < work.left) {
        r.left = work.left;
        r.right = work.left + width;
    }
    return r;
}

// The press of a button outside the pop-up, and the release it leaves behind; 0 for any
// other message.
int CloseCodeOf(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        return XE_CLOSE_LEFT;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
        return XE_CLOSE_RIGHT;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
        return XE_CLOSE_X;
    default:
        return 0;
    }
}

UINT ReleaseOf(int closeCode) {
    switch (closeCode) {
    case XE_CLOSE_LEFT:
        return WM_LBUTTONUP;
    case XE_CLOSE_RIGHT:
        return WM_RBUTTONUP;
    case XE_CLOSE_X:
        return WM_XBUTTONUP;
    default:
        return 0;
    }
}

} // namespace

// ---- the pop-up window

BEGIN_MESSAGE_MAP(Xe_PopupDivWin32, CWnd)
ON_WM_CREATE()
ON_WM_ACTIVATE()
ON_WM_DESTROY()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

Xe_PopupDivWin32::Xe_PopupDivWin32(Xe_PopupDiv* component)
    : m_pInnerForm(nullptr), m_pComponent(component), m_nArmed(0), m_nTracking(0), m_nCloseCode(0) {
}

Xe_PopupDivWin32::~Xe_PopupDivWin32() {
    if (m_pInnerForm) {
        if (m_bOrphaned) m_pInnerForm->DetachForm();
        if (m_pInnerForm->GetSafeHwnd()) m_pInnerForm->Destroy();
        delete m_pInnerForm;
        m_pInnerForm = nullptr;
    }
}

BOOL Xe_PopupDivWin32::PreCreateWindow(CREATESTRUCTW& cs) {
    return XeComUseOwnClass(cs, kClass, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

BOOL Xe_PopupDivWin32::CreatePopupWindow(const RECT& rect, HWND owner) {
    return CreateEx(WS_EX_TOPMOST, kClass, u"XePopupDiv", WS_POPUP, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, owner, nullptr);
}

int Xe_PopupDivWin32::OnCreate(LPCREATESTRUCTW cs) {
    if (m_pInnerForm) {
        m_pInnerForm->Destroy();
        delete m_pInnerForm;
        m_pInnerForm = nullptr;
    }
    m_pInnerForm = new Xe_PopupFormWin32(m_pComponent, this);
    const RECT client{0, 0, cs ? cs->cx : 0, cs ? cs->cy : 0};
    if (m_pInnerForm->Create(client, m_hWnd, 100)) m_pInnerForm->SetDlgCtrlID(100);
    return 0;
}

void Xe_PopupDivWin32::DestroyPopupWindow() {
    if (m_pInnerForm) m_pInnerForm->Destroy();
    // A window already on its way keeps its object attached until its last message.
    if (!m_bDestroying && m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
}

void Xe_PopupDivWin32::Orphan() {
    m_bOrphaned = true;
    m_pComponent = nullptr;
    if (m_pInnerForm) m_pInnerForm->DetachForm();
}

void Xe_PopupDivWin32::LeaveBusy() {
    if (--m_nBusy > 0 || !m_bOrphaned) return;
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow(); // the object goes after the window's last message
    else
        delete this;
}

// Its owner went first: the pop-up's form goes with the window, as if its component had
// been destroyed.
void Xe_PopupDivWin32::OnDestroy() {
    m_bDestroying = true;
    if (!m_pInnerForm || !m_pInnerForm->GetSafeHwnd()) return;
    ++m_nBusy;
    if (Xe_Form* form = m_pInnerForm->GetForm()) form->OnDestroyComponent();
    --m_nBusy;
    if (m_hWnd) CWnd::OnDestroy();
}

void Xe_PopupDivWin32::PostNcDestroy() {
    if (m_bOrphaned && m_nBusy == 0) delete this;
}

void Xe_PopupDivWin32::OnShowWindow(BOOL, UINT) {}

LRESULT Xe_PopupDivWin32::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The frame that owns the pop-up keeps its active look while the pop-up is active.
    if (message == XE_WM_FLOATSTATUS) return 1;
    return CWnd::WindowProc(message, wParam, lParam);
}

bool Xe_PopupDivWin32::Holds(HWND hwnd) const {
    return hwnd && m_hWnd && (hwnd == m_hWnd || IsChild(m_hWnd, hwnd));
}

// ---- placing, showing and the loop

LONG Xe_PopupDivWin32::TrackPopup(int x, int y, int width, int height) {
    if (!m_pComponent || !m_pInnerForm) return -1;
    ++m_nBusy;
    LONG result = m_pComponent->FireOnDropDown();
    if (result < 0 || m_bOrphaned || !m_hWnd) {
        LeaveBusy();
        return result < 0 ? result : -1;
    }
    m_nTracking = 1;
    m_nCloseCode = 0;
    RECT inner{0, 0, 0, 0};
    ::GetWindowRect(m_pInnerForm->GetSafeHwnd(), &inner);
    RECT r{x, y + height, x + (inner.right - inner.left), y + height + (inner.bottom - inner.top)};
    r = Place(r, x, y, width, WorkArea(r));
    const HWND focus = ::GetFocus();
    m_pComponent->SetRect(r);
    SetWindowPos(HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
    m_pInnerForm->SetWindowPos(nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                               SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
    ShowWindow(SW_SHOWNOACTIVATE);
    result = m_pComponent->FireOnActivate();
    // A failing handler ends the call as a closed pop-up does: hidden, no longer
    // tracking, the focus back where it was, so that the next TrackPopup may show it.
    if (result >= 0 && !m_bOrphaned && m_hWnd) {
        m_pInnerForm->SetFocus();
        result = RunPopupLoop();
    }
    if (m_hWnd && IsWindow(m_hWnd)) ShowWindow(SW_HIDE);
    m_nTracking = 0;
    if (focus && IsWindow(focus)) ::SetFocus(focus);
    LeaveBusy();
    return result;
}

namespace {

// The pop-up whose loop runs on this thread, innermost first.
thread_local Xe_PopupDivWin32* t_looping = nullptr;

// A press on a window of the thread outside the pop-up would activate that window when
// the press is taken from the queue, before the loop sees it: such an activation is
// refused, so that the press reaches the loop, which eats it and closes the pop-up, and
// nothing outside was activated or clicked.
LRESULT CALLBACK RefuseClickActivation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && t_looping && t_looping->IsArmed()) {
        const auto* how = reinterpret_cast<const CBTACTIVATESTRUCT*>(lParam);
        const HWND target = (HWND)wParam;
        if (how && how->fMouse && target != t_looping->GetSafeHwnd()) return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The hook and the pop-up of a loop, for the loop's duration.
class LoopScope {
public:
    explicit LoopScope(Xe_PopupDivWin32* popup)
        : m_outer(t_looping),
          m_hook(SetWindowsHookExW(WH_CBT, RefuseClickActivation, nullptr, GetCurrentThreadId())) {
        t_looping = popup;
    }
    ~LoopScope() {
        if (m_hook) UnhookWindowsHookEx(m_hook);
        t_looping = m_outer;
    }
    LoopScope(const LoopScope&) = delete;
    LoopScope& operator=(const LoopScope&) = delete;

private:
    Xe_PopupDivWin32* m_outer;
    HHOOK m_hook;
};

} // namespace

LONG Xe_PopupDivWin32::RunPopupLoop() {
    m_nArmed = 1;
    LoopScope scope(this);
    while (ContinuePopupLoop()) {
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The thread's own loop must end as well: the quit goes back for it.
            m_nArmed = 0;
            PostQuitMessage((int)msg.wParam);
            return 0;
        }
        if (got < 0) break;
        if (!FilterPopupMessage(msg) || msg.message == XE_WM_KICKIDLE) continue;
        if (AfxPreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    m_nArmed = 0;
    if (m_hWnd && IsWindow(m_hWnd)) EnableWindow(TRUE);
    // The release of the press that closed the pop-up reaches no window.
    if (const UINT release = (m_nCloseCode & 0x8000) ? ReleaseOf(m_nCloseCode) : 0) {
        MSG left;
        PeekMessageW(&left, nullptr, release, release, PM_REMOVE);
    }
    return 0;
}

int Xe_PopupDivWin32::ContinuePopupLoop() {
    if (!m_hWnd || !IsWindow(m_hWnd) || !m_nTracking || m_nCloseCode) return 0;
    if (m_nArmed) return 1;
    if (!m_pComponent) return 0;
    return m_pComponent->FireOnCloseUp(Xe_Variant(), 0) != 0 ? 1 : 0;
}

int Xe_PopupDivWin32::RequestClose(const Xe_Variant& value) {
    m_nArmed = 0;
    m_nCloseCode = XE_CLOSE_REQUEST;
    ++m_nBusy;
    if (m_pComponent) m_pComponent->FireOnCloseUp(value, 1);
    // A loop waiting for a message wakes up and tests again.
    PostMessageW(nullptr, WM_NULL, 0, 0);
    if (m_hWnd && IsWindow(m_hWnd)) ShowWindow(SW_HIDE);
    LeaveBusy();
    return 1;
}

BOOL Xe_PopupDivWin32::FilterPopupMessage(const MSG& msg) {
    const UINT message = msg.message;
    const bool mouse = (message >= WM_MOUSEMOVE && message <= WM_XBUTTONDBLCLK) ||
                       (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
    if (!mouse || message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE) return TRUE;
    if (!m_nArmed) return FALSE;
    const HWND capture = ::GetCapture();
    if (capture && capture == msg.hwnd && (Holds(capture) || IsComboList(capture))) return TRUE;
    RECT rect{0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &rect);
    const HWND under = WindowFromPoint(msg.pt);
    if (PtInRect(&rect, msg.pt) && Holds(under)) return TRUE;
    if (under && IsComboList(under)) return TRUE;
    // Outside: the middle button, releases and the wheel are only eaten.
    if (const int code = CloseCodeOf(message)) {
        m_nArmed = 0;
        if (ContinuePopupLoop())
            m_nArmed = 1; // the OnCloseUp handler failed: the pop-up stays
        else
            m_nCloseCode = code;
    }
    return FALSE;
}

void Xe_PopupDivWin32::OnActivate(UINT state, HWND, BOOL) {
    if (!m_pComponent || !m_pComponent->IsActivateEventEnabled() || state != WA_INACTIVE ||
        !m_nArmed)
        return;
    m_nArmed = 0;
    if (!m_nCloseCode) {
        RequestClose(Xe_Variant());
        m_nCloseCode = XE_CLOSE_DEACTIVATED;
        m_nArmed = 0;
    }
}

BOOL Xe_PopupDivWin32::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_SYSCOMMAND && msg->wParam == SC_CLOSE) {
        m_nArmed = 0;
        ContinuePopupLoop();
        m_nCloseCode = XE_CLOSE_DEACTIVATED;
        return TRUE;
    }
    const HWND inner = m_pInnerForm ? m_pInnerForm->GetSafeHwnd() : nullptr;
    if ((msg->message == WM_MOUSELEAVE || msg->message == WM_NCMOUSELEAVE) && inner &&
        (msg->hwnd == m_hWnd || msg->hwnd == inner)) {
        RECT client;
        ::GetClientRect(inner, &client);
        MapWindowPoints(inner, nullptr, (LPPOINT)&client, 2);
        if (!PtInRect(&client, msg->pt)) {
            ::SendMessageW(inner, msg->message, msg->wParam, msg->lParam);
            return TRUE;
        }
    }
    return CWnd::PreTranslateMessage(msg);
}

// ---- the form window inside

BEGIN_MESSAGE_MAP(Xe_PopupFormWin32, Xe_FormWin32)
END_MESSAGE_MAP()

Xe_PopupFormWin32::Xe_PopupFormWin32(Xe_Form* form, CWnd* parent) : Xe_FormWin32(form, parent) {}

Xe_PopupFormWin32::~Xe_PopupFormWin32() = default;

BOOL Xe_PopupFormWin32::PreTranslateMessage(MSG* msg) {
    const UINT message = msg->message;
    const bool key = message >= 0x0100 && message <= 0x0108;
    const bool mouse = message >= 0x0200 && message <= 0x020A;
    // The form window's own pre-translation relays to the tool tips itself.
    if (!key && !mouse) return Xe_FormWin32::PreTranslateMessage(msg);
    if (message != WM_KEYDOWN) return Xe_FormWin32::PreTranslateMessage(msg);
    const WPARAM vk = msg->wParam;
    const bool control =
        GetKeyState(VK_LCONTROL) < 0 || GetKeyState(VK_RCONTROL) < 0 || GetKeyState(VK_CONTROL) < 0;
    if (control) {
        if (vk == 'C' || vk == 'V' || vk == 'X' || vk == 'Z')
            return Xe_FormWin32::PreTranslateMessage(msg);
        if (m_hToolTip && ::IsWindow(m_hToolTip))
            ::SendMessageW(m_hToolTip, TTM_RELAYEVENT, 0, (LPARAM)msg);
        return FALSE;
    }
    bool forward = true;
    if (vk == VK_TAB) {
        forward = GetKeyState(VK_SHIFT) >= 0;
    } else if (vk == VK_LEFT || vk == VK_UP || vk == VK_RIGHT || vk == VK_DOWN) {
        if (!SameNoCase(ClassOf(msg->hwnd, 30), u"button"))
            return Xe_FormWin32::PreTranslateMessage(msg);
        forward = vk == VK_RIGHT || vk == VK_DOWN;
    } else {
        return Xe_FormWin32::PreTranslateMessage(msg);
    }
    if (m_hToolTip && ::IsWindow(m_hToolTip) && !(m_pForm && m_pForm->IsDesignTime()))
        ::SendMessageW(m_hToolTip, TTM_RELAYEVENT, 0, (LPARAM)msg);
    return TabWithin(msg, forward);
}

void Xe_PopupFormWin32::Focus(HWND hwnd) {
    ShowVisibleChildWindow(hwnd);
    if (CWnd* window = CWnd::FromHandlePermanent(hwnd))
        window->SetFocus();
    else
        ::SetFocus(hwnd);
}

BOOL Xe_PopupFormWin32::TabWithin(MSG* msg, bool forward) {
    const HWND target = msg->hwnd;
    const std::u16string kind = ClassOf(target, 30);
    if (m_pForm && m_pForm->GetComponentList().Count() == 1 && kind == u"RichTextWndClass")
        return FALSE;
    // Windows that move the focus among their own parts keep the key.
    if (BeginsNoCase(kind, u"Internet Explorer_") || kind == u"RichTextWndClass")
        return CDialog::PreTranslateMessage(msg);
    if (IsChild(m_hWnd, target) && ::GetParent(target) != m_hWnd &&
        !CWnd::FromHandlePermanent(target)) {
        for (HWND up = ::GetParent(target); up && up != m_hWnd; up = ::GetParent(up))
            if (BeginsNoCase(ClassOf(up, 30), u"Internet Explorer_"))
                return CDialog::PreTranslateMessage(msg);
    }
    if (!::GetWindow(m_hWnd, GW_CHILD) || !m_pForm) return FALSE;
    // Past the last (first) component the focus wraps to the first (last): it never
    // leaves the pop-up.
    Xe_Component* edge = forward ? m_pForm->GetLastComponent(0) : m_pForm->GetFirstComponent(0);
    if (!edge) return IsDialogMessageW(m_hWnd, msg);
    const HWND edgeWnd = edge->GetHandle();
    if (edgeWnd && (target == edgeWnd || IsChild(edgeWnd, target))) {
        Xe_Component* other =
            forward ? m_pForm->GetFirstComponent(0) : m_pForm->GetLastComponent(0);
        if (other && other->GetHandle()) Focus(other->GetHandle());
        return TRUE;
    }
    const HWND next = m_pForm->GetNextTabComponent(target, forward ? 1 : 0);
    if (next && IsWindow(next)) {
        Focus(next);
        return TRUE;
    }
    return IsDialogMessageW(m_hWnd, msg);
}
