// The window of the single-form top form: clicks, size events with the window state,
// the communication busy count, the form events a host asks for, and the scroll
// reset it posts itself.
#include "hosts/KestrovaX/Xe_KestrovaWin32Form.h"

#include <xeport/debug.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>

#include "hosts/KestrovaX/KestrovaXCtrl.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "hosts/KestrovaX/Xe_KestrovaForm.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XeClassLib/Xe_Variant.h"

namespace {

// Turns the form window's messages into script events of the form and events of the host control.
// Script run by an event can destroy the form and this window with it, so the click and size
// handlers test the form again before they go on. OnSize and OnHostEvent share the last reported
// size, so the same size is not told twice. OnBusy keeps one count of all jobs and one of those
// that matter to the script; busy is announced when such a job begins on an idle window, idle when
// the end of one brings the second count to zero.
const char kSource[] = "Xe_KestrovaWin32Form";
constexpr int kOnCommunication = 6;
// Must stay equal to the id that Xe_KestrovaForm::FireHostEvent sends for OnSysCommand.
constexpr int kOnSysCommand = 14;
// The focus-state bit a form window sets while it moves the focus itself.
constexpr DWORD kWindowMovesFocus = 0x10;
// The window-class atom of dialogs.
constexpr ATOM kDialogAtom = 0x8002;

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Comparing with the whole mask keeps a window
// that has only a border from passing as captioned.
bool FullCaption(HWND hwnd) {
    return (GetWindowLongW(hwnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
}

// A job counts toward the communication events unless it runs for a receiver that
// does without them: one a component asked for itself, or one without the wait cursor.
bool Counts(const Xe_CommParam* job) {
    // A stopped job counts whatever its receiver is; the null test here also protects the next
    // line, which reads the receiver.
    if (job->m_bStop || !job->m_pReceiver) return true;
    return !(job->m_pReceiver->m_strName.CompareNoCase(u"User") == 0 || !job->m_bUseWaitCursor);
}

void Report(Xe_Form* form, LONG code) {
    // Only negative codes are failures. The event that gave the code may have ended the form, so
    // it is tested before FireOnError.
    if (code >= 0 || !Xe_Object::IsValid(form)) return;
    Xe_Result report;
    report.AddMsg((int)code, kSource, __LINE__, (const WCHAR*)nullptr);
    form->FireOnError(report);
}

Xe_WString StateText(const Xe_Form* form, const Xe_WString& state) {
    (void)form;
    if (state.CompareNoCase(u"Max") == 0) return Xe_WString(u"Maximize");
    if (state.CompareNoCase(u"Min") == 0) return Xe_WString(u"Minimize");
    return Xe_WString(u"Restore");
}

} // namespace

BEGIN_MESSAGE_MAP(Xe_KestrovaWin32Form, Xe_FormWin32)
ON_WM_SETFOCUS()
ON_WM_LBUTTONDOWN()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(XE_WM_KESTROVA_CONNECTOPTION, OnConnectOption)
ON_MESSAGE(XE_WM_KESTROVA_BUSY, OnBusy)
ON_MESSAGE(XE_WM_KESTROVA_HOSTEVENT, OnHostEvent)
ON_COMMAND(XE_ID_KESTROVA_SCROLLRESET, OnScrollReset)
END_MESSAGE_MAP()

Xe_KestrovaWin32Form::Xe_KestrovaWin32Form(Xe_KestrovaForm* form) : Xe_FormWin32(form, nullptr) {}

Xe_KestrovaWin32Form::~Xe_KestrovaWin32Form() = default;

// The unchecked cast holds because the constructor takes nothing but an Xe_KestrovaForm; callers
// still test for null.
Xe_KestrovaForm* Xe_KestrovaWin32Form::GetKestrovaForm() const {
    return static_cast<Xe_KestrovaForm*>(m_pForm);
}

void Xe_KestrovaWin32Form::OnSetFocus(HWND old) {
    Xe_FormWin32::OnSetFocus(old);
    Xe_KestrovaForm* form = GetKestrovaForm();
    if (form && Xe_Object::IsValid(form) && form->m_pHostControl)
        form->m_pHostControl->FireActivate();
}

void Xe_KestrovaWin32Form::OnDestroy() {
    // Workers waiting to count a job here are let go before the window goes.
    XeRefuseWindowHandOvers(m_hWnd);
    Xe_FormWin32::OnDestroy();
}

LRESULT Xe_KestrovaWin32Form::OnConnectOption(WPARAM, LPARAM) {
    // ConnectOptionDialog reads this 0 as success and gives the script 1.
    return 0;
}

// ---- the left button

void Xe_KestrovaWin32Form::OnLButtonDown(UINT flags, POINT point) {
    Xe_KestrovaForm* form = GetKestrovaForm();
    if (!form || form->IsInit()) return;
    const ULONGLONG serial = form->GetSerial();
    // Asked after each call that can run script. The serial test must stand first: the form's
    // destructor deletes this window, so m_pForm and m_hWnd may be read only once the form is
    // known to live.
    auto gone = [&] { return !Xe_Object::IsValid(form, serial) || m_pForm != form || !m_hWnd; };
    if (form->IsRecording()) {
        Xe_VariantList args;
        args.Add(Xe_Variant((LONG)point.x));
        args.Add(Xe_Variant((LONG)point.y));
        form->Record(Xe_WString(u"LButtonDown"), &args);
        if (gone()) return;
    }
    {
        Xe_VariantList args;
        args.Add(Xe_Variant(Xe_WString(u"0")));
        args.Add(Xe_Variant((LONG)point.x));
        args.Add(Xe_Variant((LONG)point.y));
        Xe_Variant answer;
        Report(form, form->FireEvent(XE_EVENT_ONMOUSEDOWN, &args, &answer));
        if (gone()) return;
    }
    // An answer of 1 means that the drag took the click over: no click event, host event, default
    // handling or focus change follows.
    if (form->FireOnDragEvent(point) == 1) return;
    if (gone()) return;
    {
        Xe_VariantList args;
        args.Add(Xe_Variant((LONG)point.x));
        args.Add(Xe_Variant((LONG)point.y));
        Xe_Variant answer;
        // The click event fires on the button's press, after mouse-down and drag, and does not
        // wait for the release.
        Report(form, form->FireEvent(XE_EVENT_ONCLICK, &args, &answer));
        if (gone()) return;
    }
    if (CKestrovaXCtrl* control = form->m_pHostControl) {
        POINT screen = point;
        ::ClientToScreen(m_hWnd, &screen);
        POINT inControl = screen;
        // Without a control window the host gets the point in screen coordinates.
        if (control->m_hWnd) ::ScreenToClient(control->m_hWnd, &inControl);
        const HWND parent = ::GetParent(m_hWnd);
        // FromHandlePermanent finds only windows that already have a lasting CWnd object; any
        // other parent gives null and is treated as no dialog.
        auto* dialog = dynamic_cast<Xe_KestrovaDialogWindow*>(
            parent ? CWnd::FromHandlePermanent(parent) : nullptr);
        if (dialog) {
            // A dialog without a caption is dragged by its form.
            HWND frame = parent;
            // Climbs from the parent to the nearest window of the dialog class, and ends with null
            // if there is none.
            while (frame && GetClassLongW(frame, GCW_ATOM) != kDialogAtom)
                frame = ::GetParent(frame);
            // The system moves a window when it gets a press on its caption, so the click is
            // passed on as one, in screen coordinates. A captioned or fixed dialog skips this and
            // goes on to the default handling; the host control hears no left-button event in
            // either case.
            if (frame && !FullCaption(frame) && dialog->GetNoMove() == 0) {
                ::SendMessageW(frame, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
                return;
            }
        } else {
            control->FireLButtonDown((LONG)flags, inControl.x, inControl.y);
            if (gone()) return;
            HWND outer = ::GetParent(m_hWnd);
            // The control's own window is stepped over, so the caption test looks at the window
            // around the control. The scroll reset is posted and therefore runs only after this
            // click is handled.
            if (outer && outer == control->m_hWnd) outer = ::GetParent(outer);
            if (outer && !FullCaption(outer))
                PostMessage(WM_COMMAND, XE_ID_KESTROVA_SCROLLRESET, 0);
        }
    }
    Default();
    if (gone()) return;
    if (form->GetComponentList().Count() == 0) {
        ::SetFocus(m_hWnd);
        return;
    }
    Xe_PlatformGlobal* global = form->GetPlatformGlobal();
    // The bit is set only around the focus change, so that code run by it can tell this move from
    // one of the user's.
    if (global) global->m_nFocusState |= kWindowMovesFocus;
    const HWND focused = ::GetFocus();
    // A child that already has the focus keeps it.
    if (!focused || !::IsChild(m_hWnd, focused)) ::SetFocus(m_hWnd);
    // SetFocus fires the host's activation event, which may end the application, so the global is
    // tested before its bit is cleared.
    if (global && Xe_Object::IsValid(global)) global->m_nFocusState &= ~kWindowMovesFocus;
}

// ---- size

void Xe_KestrovaWin32Form::OnSize(UINT, int cx, int cy) {
    Default();
    Xe_KestrovaForm* form = GetKestrovaForm();
    // A size message that arrives during a scroll reset only updates the client rectangle at the
    // end, so the reset does not start itself again.
    if (form && !form->IsInit() && !m_bInResetScroll) {
        const ULONGLONG serial = form->GetSerial();
        RECT window{0, 0, 0, 0};
        ::GetWindowRect(m_hWnd, &window);
        const int width = window.right - window.left, height = window.bottom - window.top;
        // The outer size is compared, not cx and cy: a scroll bar that cuts the client width from
        // 400 to 383 leaves the window at 400 and raises no event.
        if (width != form->GetWidth() || height != form->GetHeight()) {
            // Stored before the event, so the script reads the new size and a nested message with
            // the same size finds no change.
            form->SetRect(window);
            Xe_VariantList args;
            args.Add(Xe_Variant((LONG)width));
            args.Add(Xe_Variant((LONG)height));
            args.Add(Xe_Variant(StateText(form, form->GetWindowState())));
            Xe_Variant answer;
            form->FireEvent(XE_EVENT_ONSIZE, &args, &answer);
            if (!Xe_Object::IsValid(form, serial) || m_pForm != form) return;
            // Read back from the form, because the script may have resized it during the event.
            m_nLastWidth = form->GetWidth();
            m_nLastHeight = form->GetHeight();
        }
        if (form->IsScroll()) ResetScrollPos(SIZE{form->GetCompRight(), form->GetCompBottom()});
    }
    m_rcWindow = RECT{0, 0, cx, cy};
}

void Xe_KestrovaWin32Form::OnScrollReset() {
    Xe_KestrovaForm* form = GetKestrovaForm();
    if (!form || !form->IsScroll() || !m_hWnd) return;
    // Both positions are kept and set to zero so that the components' extent is worked out from an
    // unscrolled form; they are put back at the end.
    const int v = ::GetScrollPos(m_hWnd, SB_VERT), h = ::GetScrollPos(m_hWnd, SB_HORZ);
    ::SetScrollPos(m_hWnd, SB_VERT, 0, FALSE);
    ::SetScrollPos(m_hWnd, SB_HORZ, 0, FALSE);
    ResetScrollPos(SIZE{0, 0});
    form->ReCalcCompRect();
    ResetScrollPos(SIZE{form->GetCompRight(), form->GetCompBottom()});
    ::SetScrollPos(m_hWnd, SB_VERT, v, TRUE);
    ::SetScrollPos(m_hWnd, SB_HORZ, h, TRUE);
}

// ---- the events a host asks for

LRESULT Xe_KestrovaWin32Form::OnHostEvent(WPARAM wParam, LPARAM lParam) {
    Xe_KestrovaForm* form = GetKestrovaForm();
    if (!form) return 0;
    const int id = (int)wParam;
    const Xe_VariantList* given = reinterpret_cast<const Xe_VariantList*>(lParam);
    Xe_VariantList args;
    // A copy, so the caller's list stays as it was when the arguments are replaced below.
    if (given) args = *given;
    // The host gives only the state as first argument; the script gets width, height and state. A
    // size event without arguments passes through as it came.
    if (id == XE_EVENT_ONSIZE && args.Count() >= 1) {
        const Xe_WString state = args.GetItem(0) ? args.GetItem(0)->ToString() : Xe_WString();
        Xe_VariantList sized;
        if (state.CompareNoCase(u"Minimize") == 0) {
            sized.Add(Xe_Variant((LONG)0));
            sized.Add(Xe_Variant((LONG)0));
            sized.Add(Xe_Variant(Xe_WString(u"Minimize")));
            // Zero makes the later restore count as a change: a form back at 400 by 300 differs
            // from 0 by 0, so its event is not dropped below.
            m_nLastWidth = m_nLastHeight = 0;
        } else {
            // OnSize has already told the script of this size, so the host's request adds nothing.
            if (form->GetWidth() == m_nLastWidth && form->GetHeight() == m_nLastHeight) return 0;
            sized.Add(Xe_Variant((LONG)form->GetWidth()));
            sized.Add(Xe_Variant((LONG)form->GetHeight()));
            sized.Add(Xe_Variant(state));
            m_nLastWidth = form->GetWidth();
            m_nLastHeight = form->GetHeight();
        }
        args = sized;
    }
    Xe_Variant answer;
    const LONG result = form->FireEvent(id, &args, &answer);
    // Only an answer of 0 from a call that succeeded refuses the command. No answer lets it
    // through, and a failed call is reported instead.
    if (id == kOnSysCommand && result >= 0 && answer.vt != XE_VAR_NULL && answer.ToInteger() == 0)
        return -1;
    Report(form, result);
    return 0;
}

// ---- the communication busy count

LRESULT Xe_KestrovaWin32Form::OnBusy(WPARAM wParam, LPARAM lParam) {
    Xe_CommParam* job = reinterpret_cast<Xe_CommParam*>(lParam);
    if (!job) return 0;
    Xe_KestrovaForm* form = GetKestrovaForm();
    const int signal = (int)(INT_PTR)wParam;
    const bool counted = Counts(job);
    auto announce = [&](int busy) {
        if (!form) return;
        const ULONGLONG serial = form->GetSerial();
        // Busy is always told to the script, idle only while GetSafeForm still gives a form.
        if (busy || form->GetSafeForm()) {
            Xe_VariantList args;
            args.Add(Xe_Variant((LONG)busy));
            Xe_Variant answer;
            form->FireEvent(kOnCommunication, &args, &answer);
        }
        // The script may have ended the form, and what follows uses the form and its host control.
        if (!Xe_Object::IsValid(form, serial)) return;
        if (job->m_bUseWaitCursor) {
            // While the form holds the mouse, a click anywhere in the program's windows
            // (a caption's close button too) reaches the form and nothing else.
            ::OutputDebugStringA(busy ? "form busy: the form holds the mouse\n"
                                      : "form idle: the form lets the mouse go\n");
            if (busy)
                form->SetCapture();
            else
                form->ReleaseCapture();
        }
        if (form->m_pHostControl) form->m_pHostControl->OnCommunication(busy, 0);
    };
    // Sets both counts to 1 whatever they were, so that the end branch below takes them to zero:
    // three counted jobs go 3, 1, 0 and idle is announced once.
    if (signal == -1) m_nJobCount = m_nCountedJobs = 1;
    if (signal == 1) {
        if (m_nJobCount == 0) {
            m_nJobCount = 1;
            if (counted && ++m_nCountedJobs == 1) announce(1);
        } else {
            ++m_nJobCount;
            if (counted) ++m_nCountedJobs;
        }
    } else if (m_nJobCount > 0) {
        if (counted) --m_nCountedJobs;
        --m_nJobCount;
        // With two counted jobs the first end goes from 2 to 1 and stays silent; the second
        // reaches 0 and announces idle.
        if (m_nCountedJobs == 0 && counted) announce(0);
    }
    if (m_nJobCount < 0) m_nJobCount = 0;
    // Left at -1, the next counted begin would only reach 0 and not announce busy.
    if (m_nCountedJobs < 0) m_nCountedJobs = 0;
    if (job->m_ppSyncEvent && *job->m_ppSyncEvent) {
        // The slot is cleared before the event is set, and the job is not touched afterwards: the
        // thread that wakes may free it at once.
        Xe_ThreadSyncEvent* event = *job->m_ppSyncEvent;
        *job->m_ppSyncEvent = nullptr;
        event->SetEvent();
    }
    return 0;
}
