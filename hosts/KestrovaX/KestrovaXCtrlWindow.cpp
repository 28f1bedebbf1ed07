// The form control as a window: the messages it answers itself, how it routes keys
// and clicks between its container, the form and the ActiveX controls the form hosts,
// the module's message hook for modeless platform dialogs, the container's positioning,
// the user-interface activation verb and its painting when no form covers it.
#include <xeport/hooks.h>
#include <xeport/mfcocc.h>
#include <xeport/olectl.h>
#include <xeport/threadid.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/vkeys.h>

#include "hosts/KestrovaX/KestrovaXApp.h"
#include "hosts/KestrovaX/KestrovaXCtrl.h"
#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_DrawHelpers.h"
#include "hosts/KestrovaX/Xe_KestrovaForm.h"
#include "hosts/KestrovaX/Xe_KestrovaWin32Form.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

constexpr int kFormOnError = 2;
constexpr int kFormOnMouseDown = 99918;
constexpr int kFormOnMouseUp = 99919;
constexpr LONG kEscapeStops = XE_MSG_TRANSACTION_ESCAPED;
const char16_t kEscapeStopsText[] = u"Transaction이 Esc Key에 의해 중단됩니다.";

// The platform global's focus-state bits that keep the verb's focus where it is, and
// the bit the verb holds while it moves the focus.
constexpr DWORD kFocusBusyBits = 0x2 | 0x1 | 0x20 | 0x40 | 0x8;
constexpr DWORD kFocusVerbMoving = 0x4;
// The platform global's input-ignore bit.
constexpr int kIgnoreInput = 0x1;

// Single line, no prefix, centred both ways for the initial text.
constexpr UINT kInitialText = DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_VCENTER;

// The range runs from 0x100 to 0x108 and takes in the system keys and their characters.
// WM_UNICHAR, 0x109, falls outside and is handled as an ordinary message.
bool IsKeyboard(UINT message) {
    return message >= WM_KEYFIRST && message <= 0x108;
}

// From 0x200 to 0x20D: the buttons, the vertical wheel and the extra buttons. The horizontal
// wheel, 0x20E, is not treated as a mouse message here.
bool IsMouse(UINT message) {
    return message >= WM_MOUSEFIRST && message <= 0x20D;
}

bool CtrlDown() {
    return GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_LCONTROL) < 0 || GetKeyState(VK_RCONTROL) < 0;
}

// Component windows carry a constant text naming their kind in their user data.
bool HasTag(HWND window, const char16_t* tag, bool anyCase) {
    if (!window || !::IsWindow(window)) return false;
    const auto* text = reinterpret_cast<const WCHAR*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!text) return false;
    return anyCase ? Xe_WString(text).CompareNoCase(tag) == 0 : Xe_WString(text).Compare(tag) == 0;
}

bool HasClass(HWND window, const char16_t* name) {
    WCHAR buffer[64] = {};
    return GetClassNameW(window, buffer, 64) > 0 && Xe_WString(buffer).CompareNoCase(name) == 0;
}

HWND FormWindow(Xe_KestrovaForm* form) {
    // A missing form and a form without a window both give null, so callers can pass m_pForm
    // unchecked.
    Xe_FormWin32* window = form ? form->GetFormWnd() : nullptr;
    return window ? window->GetSafeHwnd() : nullptr;
}

// A modeless platform dialog: a dialog window object that also answers the platform
// as a host.
CWnd* PlatformDialogOf(HWND window) {
    // The permanent map holds just the windows that have a real object behind them. The casts
    // below depend on that, as a temporary wrapper would be a plain CWnd.
    CWnd* object = window ? CWnd::FromHandlePermanent(window) : nullptr;
    if (!object || !dynamic_cast<CDialog*>(object)) return nullptr;
    return dynamic_cast<Xe_PlatformEventHandler*>(object) ? object : nullptr;
}

// The dialog that holds the form of the message's window, when one does.
CWnd* DialogOfMessage(const MSG& msg) {
    Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
    for (int g = 0; manager && g < manager->Count(); ++g) {
        Xe_PlatformGlobal* global = manager->GetItem(g);
        if (!global || !Xe_Object::IsValid(global)) continue;
        Xe_ContainerList& containers = global->GetWindowList();
        for (int i = 0; i < containers.Count(); ++i) {
            Xe_Container* container = containers.GetItem(i);
            if (!container || !Xe_Object::IsValid(container)) continue;
            const HWND window = container->GetHandle();
            // A container matches when the message is for its own window or for one anywhere
            // beneath it.
            if (!window || (window != msg.hwnd && !::IsChild(window, msg.hwnd))) continue;
            // The first container around the window decides for this application.
            if (!dynamic_cast<Xe_KestrovaForm*>(container)) break;
            // The form's window has to sit directly in the dialog. If its parent is something
            // else, this platform offers no dialog and the next one is searched.
            if (CWnd* dialog = PlatformDialogOf(::GetParent(window))) return dialog;
            break;
        }
    }
    return nullptr;
}

} // namespace

// ---- the module's hook

LRESULT CALLBACK CKestrovaXCtrl::MessageHook(int code, WPARAM wParam, LPARAM lParam) {
    CKestrovaXApp* app = CKestrovaXApp::Current();
    HHOOK hook = app ? app->m_hMessageHook : nullptr;
    auto* msg = reinterpret_cast<MSG*>(lParam);
    // Only messages being removed from the queue count. One that is merely peeked at comes through
    // again later, and the dialog would be offered it twice.
    if (code >= 0 && wParam == PM_REMOVE && msg && msg->hwnd && ::IsWindow(msg->hwnd)) {
        if (CWnd* dialog = DialogOfMessage(*msg)) {
            // The dialog gets a copy with changed coordinates. If it declines, the original goes
            // on unaltered.
            MSG copy = *msg;
            bool offer = true;
            if (IsMouse(msg->message)) {
                // Only clicks on the window's client area, in its client coordinates.
                const LPARAM at = MAKELPARAM((WORD)(short)msg->pt.x, (WORD)(short)msg->pt.y);
                // While a window has captured the mouse the dialog is left out, since the message
                // belongs to the capture and not to what lies under the pointer.
                offer = !::GetCapture() &&
                        ::SendMessageW(msg->hwnd, WM_NCHITTEST, 0, at) == HTCLIENT;
                // With the window's client area starting at 480, 290 on the screen, a click at
                // 500, 300 is offered as 20, 10.
                POINT point = msg->pt;
                ::ScreenToClient(msg->hwnd, &point);
                copy.lParam = MAKELPARAM((WORD)(short)point.x, (WORD)(short)point.y);
            }
            if (offer && dialog->PreTranslateMessage(&copy)) {
                // A hook cannot keep the loop from dispatching a message, so one the dialog has
                // used is turned into WM_NULL, which does nothing.
                msg->message = WM_NULL;
                msg->wParam = 0;
                msg->lParam = 0;
            }
        }
    }
    // The chain is called in every case, also for a negative code, which a hook has to pass on
    // without looking at the message.
    return CallNextHookEx(hook, code, wParam, lParam);
}

// ---- messages

LRESULT CKestrovaXCtrl::OnToDefaultProc(WPARAM wParam, LPARAM lParam) {
    // The handler's parameters do not carry the message number, so it is read from the message in
    // progress. One handler can thus serve several messages, and each skips the class library's
    // own treatment.
    const MSG* current = GetCurrentMessage();
    return ::DefWindowProcW(m_hWnd, current ? current->message : WM_NULL, wParam, lParam);
}

void CKestrovaXCtrl::OnSetFocus(HWND old) {
    COleControl::OnSetFocus(old);
    if (!AmbientUserMode() || !m_pForm) return;
    const HWND formWindow = FormWindow(m_pForm);
    // Until the form has started and accepts activation, the focus stays on the control window.
    if (!formWindow || !m_pForm->IsActivateEventEnabled() ||
        m_pForm->GetLoadState() != XE_CONTAINER_STARTED)
        return;
    // The focus goes to the first of three that is there: the window that had it last, the form's
    // first component, the form's own window. The remembered handle is tested because that window
    // may have been destroyed since.
    const HWND remembered = m_pForm->GetFocusedHwnd();
    if (remembered && ::IsWindow(remembered)) {
        ::SetFocus(remembered);
        return;
    }
    if (Xe_Component* first = m_pForm->GetFirstComponent(1)) {
        first->OnSetFocus();
        return;
    }
    ::SetFocus(formWindow);
}

UINT CKestrovaXCtrl::OnGetDlgCode() {
    // Tells a dialog-like container to leave keys such as Tab, Enter and the arrows to the
    // control, where PreTranslateMessage and the form sort them out.
    return COleControl::OnGetDlgCode() | DLGC_WANTALLKEYS;
}

// The guard keeps the form's own fitting from asking the host again.
LRESULT CKestrovaXCtrl::OnWindowPosChanged(WPARAM wParam, LPARAM lParam) {
    // A guard value already present, such as the 1 of ResetPosition, is left alone, and the line
    // at the end clears only a 3.
    if (m_nResizeGuard == 0) m_nResizeGuard = 3;
    const LRESULT result = ::DefWindowProcW(m_hWnd, WM_WINDOWPOSCHANGED, wParam, lParam);
    // The default procedure has to run first, because the form is fitted to the size the window
    // has after it.
    if (m_pForm) m_pForm->FitToParent();
    if (m_nResizeGuard == 3) m_nResizeGuard = 0;
    return result;
}

void CKestrovaXCtrl::OnShowWindow(BOOL show, UINT status) {
    CWnd::OnShowWindow(show, status);
    if (m_pForm) m_pForm->SetVisible(show ? 1 : 0);
}

BOOL CKestrovaXCtrl::OnSetCursor(HWND hwnd, UINT hitTest, UINT message) {
    // TRUE ends the search for a cursor, so no later handler can replace the wait cursor while the
    // control is busy.
    if (m_bBusy) {
        ::SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
    }
    return CWnd::OnSetCursor(hwnd, hitTest, message);
}

// ---- keys and clicks

namespace {

// A control made in this process owns its window's object, so its site is found through
// the container of the window it was placed in.
IUnknown* HostedControlOf(HWND window) {
    // The pointer returned is borrowed from the site or the window object, so the caller must not
    // release it.
    CWnd* object = CWnd::FromHandlePermanent(window);
    if (object && object->GetControlSite()) return object->GetControlUnknown();
    CWnd* parent = CWnd::FromHandlePermanent(::GetParent(window));
    COleControlContainer* container = parent ? parent->GetControlContainer() : nullptr;
    COleControlSite* site = container ? container->FindSiteOfWindow(window) : nullptr;
    return site ? site->m_pObject : nullptr;
}

} // namespace

// Gives 1 when a hosted control used the key, -1 when one is there but did not, and 0 when none
// lies between the focus and stop. The found window is filled in for both 1 and -1, which is how
// RouteKeyDown knows that the focus is in a hosted control.
int XeHostedAccelerator(HWND stop, MSG* msg, HWND* found) {
    if (found) *found = nullptr;
    // The walk goes from the focused window outwards and ends below stop. The first hosted control
    // it meets decides, and those further out are not asked.
    for (HWND window = ::GetFocus(); window && window != stop && ::IsChild(stop, window);
         window = ::GetParent(window)) {
        IUnknown* control = HostedControlOf(window);
        if (!control) continue;
        if (found) *found = window;
        IOleInPlaceActiveObject* active = nullptr;
        if (FAILED(control->QueryInterface(IID_IOleInPlaceActiveObject, (void**)&active)) || !active) return -1;
        const HRESULT hr = active->TranslateAccelerator(msg);
        active->Release();
        // S_OK alone means the key was used. S_FALSE is a success code too but means not
        // translated, so SUCCEEDED would be the wrong test here.
        return hr == S_OK ? 1 : -1;
    }
    return 0;
}

int CKestrovaXCtrl::TranslateHostedAccelerator(MSG* msg, HWND* found) {
    return XeHostedAccelerator(m_hWnd, msg, found);
}

BOOL CKestrovaXCtrl::PassMessage(MSG* msg) {
    const HWND formWindow = FormWindow(m_pForm);
    // A message for the form's parent window lies outside the tree below the form window, so it
    // takes the class library's route. Others are offered to each window from the target up to the
    // form.
    if (!formWindow || msg->hwnd == ::GetParent(formWindow))
        return COleControl::PreTranslateMessage(msg);
    return CWnd::WalkPreTranslateTree(formWindow, msg);
}

BOOL CKestrovaXCtrl::PreTranslateMessage(MSG* msg) {
    if (!msg) return FALSE;
    if (!m_pForm) return COleControl::PreTranslateMessage(msg);
    const HWND formWindow = FormWindow(m_pForm);
    const UINT message = msg->message;
    // Ordinary messages are not routed: the form's windows see them first and then the class
    // library.
    if (!IsKeyboard(message) && !IsMouse(message)) {
        if (formWindow && msg->hwnd != ::GetParent(formWindow) &&
            CWnd::WalkPreTranslateTree(formWindow, msg))
            return TRUE;
        return COleControl::PreTranslateMessage(msg);
    }
    Xe_PlatformGlobal* global = m_pForm->GetPlatformGlobal();
    // Both are needed: the platform's ignore bit and this control's capture flag. Keys and mouse
    // are then kept from the form.
    const bool locked = global && (global->m_nFlags & kIgnoreInput) && m_bCapture;
    if (locked && IsMouse(message)) {
        // The first mouse message under the lock makes the control take the capture and is sent to
        // it. Later ones arrive with the capture in place: moves just refresh the cursor, and the
        // rest return FALSE and are dispatched normally.
        if (::GetCapture() == m_hWnd) {
            if (message != WM_MOUSEMOVE) return FALSE;
            ::SendMessageW(m_hWnd, WM_SETCURSOR, msg->wParam, msg->lParam);
            return TRUE;
        }
        ::SetCapture(m_hWnd);
        ::SendMessageW(m_hWnd, message, msg->wParam, msg->lParam);
        return TRUE;
    }
    if (!formWindow) return COleControl::PreTranslateMessage(msg);
    // A message addressed to the control while one of its children has the focus is turned over to
    // that child. The message is changed in place, so the caller's dispatch follows it too.
    if (msg->hwnd == m_hWnd && !m_bCapture) {
        const HWND focus = ::GetFocus();
        if (focus && ::IsChild(m_hWnd, focus)) msg->hwnd = focus;
    }
    const bool inGrid = HasTag(::GetParent(::GetParent(msg->hwnd)), u"Grid", true);
    const bool html = IsInHtmlDocument() != 0;

    if (msg->message == WM_KEYUP) {
        // A grid takes Ctrl+Enter on its key-down, which the browser keeps: the key-up
        // stands in for it, followed by a key-up of our own.
        if (m_bSyntheticKeyUp) {
            m_bSyntheticKeyUp = FALSE;
        } else if (html && inGrid && CtrlDown() && msg->wParam == VK_RETURN && !m_bCtrlEnterDown) {
            msg->message = WM_KEYDOWN;
            ::PostMessageW(m_hWnd, WM_KEYUP, VK_RETURN, msg->lParam);
            m_bSyntheticKeyUp = TRUE;
        }
        m_bCtrlEnterDown = FALSE;
    }
    // The message kind is read afresh from here on, since a key-up may just have become a key-down
    // and then has to go through RouteKeyDown.
    if ((msg->message == WM_MBUTTONDOWN || msg->message == WM_MBUTTONUP) && !locked) {
        Xe_VariantList args;
        args.Add(Xe_Variant(u"1"));
        // The cast to short keeps positions left of or above the window negative: 0xFFF6 becomes
        // -10 and not 65526.
        args.Add(Xe_Variant((LONG)(short)LOWORD(msg->lParam)));
        args.Add(Xe_Variant((LONG)(short)HIWORD(msg->lParam)));
        Xe_Variant ignored;
        m_pForm->FireEvent(msg->message == WM_MBUTTONDOWN ? kFormOnMouseDown : kFormOnMouseUp, &args,
                           &ignored);
        // The event may have closed the form. Then there is nothing left to pass the message to,
        // and it counts as handled.
        return m_pForm ? PassMessage(msg) : TRUE;
    }
    if (msg->message == WM_KEYDOWN) {
        if (html && inGrid && CtrlDown() && msg->wParam == VK_RETURN) m_bCtrlEnterDown = TRUE;
        const int routed = RouteKeyDown(msg, locked, inGrid);
        // 0 and 1 are final answers for the caller; -1 falls through to the lock test and
        // PassMessage below.
        if (routed >= 0) return routed;
    } else if (msg->message >= WM_SYSKEYDOWN && msg->message <= WM_SYSCHAR) {
        HWND found = nullptr;
        if (TranslateHostedAccelerator(msg, &found) == 1) return TRUE;
    }
    // While locked, what was not decided above is swallowed here and does not reach the form.
    if (locked) return TRUE;
    return PassMessage(msg);
}

// TRUE or FALSE when the key was decided here; -1 when it goes on to the common end.
int CKestrovaXCtrl::RouteKeyDown(MSG* msg, bool locked, bool inGrid) {
    const HWND window = msg->hwnd;
    const WPARAM key = msg->wParam;
    const bool html = IsInHtmlDocument() != 0;
    // Enter and Escape: the window's own wish first, then the form's default or escape
    // component.
    auto finish = [&](bool enter) -> int {
        // A window that is itself a parent of controls does not decide about Enter or Escape, so
        // the key is left to normal handling.
        if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) return FALSE;
        const LRESULT code = ::SendMessageW(window, WM_GETDLGCODE, key, (LPARAM)msg);
        if (code != 0) {
            // A window that wants all keys gets this one by the normal dispatch. One that names
            // other wishes is sent the key directly, and the default or escape component is still
            // clicked.
            if (code & DLGC_WANTALLKEYS) return FALSE;
            ::SendMessageW(window, WM_KEYDOWN, key, msg->lParam);
            // The window's handler may have closed the form, and the click below would need it.
            if (!m_pForm) return TRUE;
        }
        const LONG clicked =
            enter ? m_pForm->ClickDefaultComponent(window) : m_pForm->ClickEscapeComponent(window);
        // A window that answered the code has already been sent the key, so the result is TRUE.
        // With a code of 0 it is TRUE only if a component was clicked: -1 gives FALSE, and the key
        // goes its normal way.
        return code != 0 || clicked != -1 ? TRUE : FALSE;
    };
    if (key == VK_RETURN && !locked) {
        // A rich text window uses Enter for its own text, so no default component is clicked from
        // it.
        if (HasClass(window, u"RichTextWndClass")) return FALSE;
        HWND found = nullptr;
        const int hosted = TranslateHostedAccelerator(msg, &found);
        if (found) {
            // The hosted control did not translate the key. Since TRUE is returned below, the
            // message loop will not dispatch it, and it has to be translated and delivered here.
            if (hosted == -1) {
                TranslateMessage(msg);
                DispatchMessageW(msg);
            }
            if (::GetFocus() != found) ::SetFocus(window);
            return TRUE;
        }
        return finish(true);
    }
    if (key == VK_ESCAPE) {
        // Escape comes this far even while locked, because it is the way to interrupt a running
        // transaction.
        Xe_VariantList args;
        args.Add(Xe_Variant(kEscapeStops));
        args.Add(Xe_Variant(kEscapeStopsText));
        Xe_Variant answer;
        m_pForm->FireEvent(kFormOnError, &args, &answer);
        bool stop = false;
        // The pointer is taken again after the event, because the form's code may have closed the
        // form.
        Xe_PlatformGlobal* global = m_pForm ? m_pForm->GetPlatformGlobal() : nullptr;
        // Loading stops only when the form and then the platform both answer 0. Any other answer
        // from the form means the platform is not asked at all.
        if (answer.ToInteger() == 0 && global) {
            Xe_Variant globalAnswer;
            global->FireGlobalEvent(kFormOnError, &args, &globalAnswer);
            stop = globalAnswer.ToInteger() == 0;
        }
        if (stop && global && Xe_Object::IsValid(global)) global->GetCacheMng()->Stop(nullptr, 1);
        if (!m_pForm) return TRUE;
        // If nothing was stopped, a locked form does not see the key. After a stop it goes on to
        // the escape component.
        if (locked && !stop) return TRUE;
        HWND found = nullptr;
        // The hosted control gets to see Escape, but its result is not used: the escape component
        // has its turn either way.
        TranslateHostedAccelerator(msg, &found);
        return finish(false);
    }
    const bool arrow = key >= VK_LEFT && key <= VK_DOWN;
    // In a page this covers Page Up, Page Down, End, Home and the four arrows. Backspace is
    // included in any container.
    if ((html && key >= VK_PRIOR && key <= VK_DOWN) || key == VK_BACK) {
        if (!inGrid) {
            // The browser would take these keys before the focused window saw them.
            const HWND focus = ::GetFocus();
            ::SendMessageW(focus, WM_KEYDOWN, key, msg->lParam);
            // The key is swallowed here, so nothing will translate it into its character. Without
            // this line an edit field would get the key but no backspace character.
            if (key == VK_BACK) ::SendMessageW(focus, WM_CHAR, 8, msg->lParam);
            return TRUE;
        }
    } else if (arrow && HasTag(window, u"Button", false)) {
        // Arrows get here only outside a page, because the branch above takes them in one. A -1
        // from the button means it had no use for the arrow, which then goes on.
        if (::SendMessageW(window, WM_KEYDOWN, key, msg->lParam) != -1) return TRUE;
    }
    if (locked) return TRUE;
    if (html && !m_bWantAllKeys && CtrlDown()) {
        switch (key) {
        case 'A':
            ::SendMessageW(window, WM_KEYDOWN, key, msg->lParam);
            break;
        case 'C':
        case 'V':
        case 'X':
        case 'Z':
            break;
        // Other Ctrl combinations are left to the browser as its own shortcuts; Ctrl+P, for one,
        // ends here. With m_bWantAllKeys set, this switch is skipped and the form gets them as
        // well.
        default:
            return FALSE;
        }
    }
    return -1;
}

// ---- the container's requests

BOOL CKestrovaXCtrl::OnSetObjectRects(LPCRECT position, LPCRECT clip) {
    if (!position) return TRUE;
    // The position is recorded even when there is no window to move.
    SetPositionRect(*position);
    if (IsWindowless() || !m_hWnd) return TRUE;
    (void)clip;
    const int width = position->right - position->left, height = position->bottom - position->top;
    RECT now{0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &now);
    // The container gives the position in the parent's client coordinates, while GetWindowRect
    // gives screen ones. With the parent's client area starting at 100, 50, a window at 110, 60
    // compares as 10, 10.
    if (const HWND parent = ::GetParent(m_hWnd)) MapWindowPoints(nullptr, parent, (LPPOINT)&now, 2);
    const bool differs = now.left != position->left || now.top != position->top ||
                         now.right != position->right || now.bottom != position->bottom;
    if (!IsInHtmlDocument()) {
        if (differs) ::MoveWindow(m_hWnd, position->left, position->top, width, height, TRUE);
        return TRUE;
    }
    // A page places the control again and again while it lays out: only real moves.
    if (!::IsRectEmpty(&now) && differs)
        ::MoveWindow(m_hWnd, position->left, position->top, width, height, TRUE);
    if (m_pForm) {
        const RECT form = m_pForm->GetRect();
        // With automatic sizing the form's own size wins over the page's: a 640 by 480 form given
        // a place of 300 by 200 keeps the window at 640 by 480. Without it the page's size is
        // used.
        const int w = m_bAutoSize ? form.right - form.left : width;
        const int h = m_bAutoSize ? form.bottom - form.top : height;
        RECT size{0, 0, 0, 0};
        ::GetWindowRect(m_hWnd, &size);
        // The size is read again after the move, and an equal one is left alone, so repeated
        // layouts cause no further size messages.
        if (size.right - size.left != w || size.bottom - size.top != h)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

BOOL CKestrovaXCtrl::OnDoVerb(LONG verb, LPMSG msg, HWND parent, LPCRECT rect) {
    if (verb != OLEIVERB_UIACTIVATE) return COleControl::OnDoVerb(verb, msg, parent, rect);
    RECT position = rect ? *rect : RECT{0, 0, 0, 0};
    // A container may pass no rectangle or an empty one. The control's own size is then used, from
    // the corner that was given.
    if (::IsRectEmpty(&position)) {
        int cx = 0, cy = 0;
        GetControlSize(&cx, &cy);
        position.right = position.left + cx;
        position.bottom = position.top + cy;
    }
    SetPositionRect(position);
    Xe_PlatformGlobal* global = m_pForm ? m_pForm->GetPlatformGlobal() : nullptr;
    const HWND focus = ::GetFocus();
    const bool inside = focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
    // The focus is moved only if no other focus change is under way and it is not already inside
    // the control. Moving it then would take it from the component the user is in.
    if (global && !(global->m_nFocusState & kFocusBusyBits) && !inside && FormWindow(m_pForm)) {
        // SetFocus runs the focus handlers before it returns. The bit is set around it so that
        // they can tell this move from others.
        global->m_nFocusState |= kFocusVerbMoving;
        // If the remembered window is gone or lies outside the control, the control window takes
        // the focus, and OnSetFocus picks the place inside the form.
        const HWND remembered = m_pForm->GetFocusedHwnd();
        ::SetFocus(remembered && ::IsChild(m_hWnd, remembered) ? remembered : m_hWnd);
        // The handlers that just ran may have ended the platform, so it is checked before its
        // state is written.
        if (Xe_Object::IsValid(global)) global->m_nFocusState &= ~kFocusVerbMoving;
    }
    // A failure goes on to the class library's own activation, which fails alike.
    return SUCCEEDED(OnActivateInPlace(FALSE, msg)) ? TRUE : FALSE;
}

// ---- painting

void CKestrovaXCtrl::OnDraw(HDC dc, const RECT& bounds, const RECT&) {
    // The tabs need a form and a running container. Design mode and a control without a form get
    // the plain background with the initial text.
    if (m_bContainerDrawing && m_pForm && AmbientUserMode()) {
        DrawQuickTabs(dc, bounds);
        return;
    }
    // DrawTextW takes a rectangle it may write to, so the constant bounds are copied.
    RECT r = bounds;
    ::FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    DrawTextW(dc, (const WCHAR*)m_strInitBKText, m_strInitBKText.GetLength(), &r, kInitialText);
}

void CKestrovaXCtrl::DrawQuickTabs(HDC dc, const RECT& bounds) {
    // The form is used unchecked, so this may be called only after the test in OnDraw.
    Xe_PlatformGlobal* global = m_pForm->GetPlatformGlobal();
    const HFONT font = global ? global->CreateFontW(m_quickTabs.m_font) : nullptr;
    m_quickTabs.Draw(dc, bounds, XeQuickTabs::Background(*this), font, m_strInitBKText);
    // The font is made for one drawing and deleted here, so it must no longer be selected into dc
    // when Draw returns.
    if (font) DeleteObject(font);
}

// ---- the view object

LPUNKNOWN CKestrovaXCtrl::GetInterfaceHook(REFIID iid) {
    // IViewObject2 extends IViewObject, so one object answers for both. The class library asks
    // this hook before its own interface map, which is how the control's version replaces the
    // built-in one. The pointer is returned without adding a reference, as the hook's contract
    // expects.
    if (IsEqualIID(iid, IID_IViewObject) || IsEqualIID(iid, IID_IViewObject2)) return &m_xViewObject;
    return COleControl::GetInterfaceHook(iid);
}

