// The top form of the single-form edition: the host control's events it raises, its
// message boxes, sound and programs, its busy count, the close request it brackets
// with the host's questions, and its window.
#include "hosts/KestrovaX/Xe_KestrovaForm.h"

#include <xeport/mmsystem.h>
#include <xeport/msgbox.h>
#include <xeport/process.h>
#include <xeport/threadid.h>
#include <xeport/userinput.h>

#include <vector>

#include "hosts/KestrovaX/KestrovaXCtrl.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "hosts/KestrovaX/KestrovaXText.h"
#include "hosts/KestrovaX/Xe_KestrovaWin32Form.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeClassLib/Xe_MsgCodes.h"

using kestrovax::W;

namespace {

// Carries the top form's requests out to the ActiveX host and its window, and the host's requests
// back in. What only the host needs goes straight to m_pHostControl or the platform event handler,
// and is left out while these are null; named host events and the busy count go as messages to the
// form window, which does the counting and fires the script events. Message boxes and busy signals
// can run code that ends the form, so Box and ShowProcDlg note the serial first and test it before
// they use members again. Most operations need the window that OnCreateComponent makes and do
// nothing without it.
const char kSource[] = "Xe_KestrovaForm";
constexpr int kExecFailed = XE_MSG_EXECPROC_FAILED;
// A message box shows at most this much of an alert.
constexpr int kAlertLimit = 4096;

HWND HandleOf(Xe_FormWin32* window) {
    return window ? window->GetSafeHwnd() : nullptr;
}

// The arguments of a program as one text: without quotes it is one argument, as the
// text handed over whole in quotes is; with quotes the command-line rules split it.
std::vector<std::u16string> ProgramArguments(const Xe_WString& text) {
    std::vector<std::u16string> args;
    // Empty text gives no argument at all, not one empty argument.
    if (text.IsEmpty()) return args;
    // Text such as a b c stays one argument with its blanks; a quote of either kind anywhere in it
    // sends the whole text to the splitter.
    if (text.Find(u'"') < 0 && text.Find(u'\'') < 0) {
        args.emplace_back(W(text));
        return args;
    }
    return xeport::CommandLineArguments(W(text));
}

// A bare name or a relative path fails this test, and ExecProcess then reports the failure without
// trying a start.
bool IsAbsoluteProgram(const Xe_WString& program) {
    return !program.IsEmpty() && program[0] == u'/';
}

} // namespace

Xe_KestrovaForm::Xe_KestrovaForm() : m_strFormKind(u"Form") {}

Xe_KestrovaForm::~Xe_KestrovaForm() {
    // Destroying a window sends it messages, and its handlers reach the form through m_pForm, so
    // the form is detached before Destroy runs.
    if (m_pFormWnd) {
        m_pFormWnd->DetachForm();
        m_pFormWnd->Destroy();
        delete m_pFormWnd;
        m_pFormWnd = nullptr;
    }
}

Xe_KestrovaWin32Form* Xe_KestrovaForm::GetKestrovaWnd() const {
    return dynamic_cast<Xe_KestrovaWin32Form*>(m_pFormWnd);
}

// ---- size and placement

LONG Xe_KestrovaForm::_MoveWindow(int x, int y, int width, int height) {
    // The host is told first: if it resizes the parent during this call, the client area read
    // below already has the new size.
    if (Xe_PlatformEventHandler* host = GetEventHandler()) host->OnFormSize(this, x, width, height);
    (void)y;
    const HWND window = HandleOf(m_pFormWnd);
    const HWND parent = window ? ::GetParent(window) : nullptr;
    if (!window || !parent) return 0;
    RECT client{0, 0, 0, 0};
    ::GetClientRect(parent, &client);
    ::MoveWindow(window, 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
    // MoveWindow sends WM_SIZE before it returns, and the window's OnSize may store the screen
    // rectangle; this puts the parent's client rectangle, which starts at (0, 0), in its place.
    SetRect(client);
    return 0;
}

void Xe_KestrovaForm::FireSizeChange(const RECT& before) {
    const RECT after = GetRect();
    // Only the size counts. A form that went from (0, 0, 300, 200) to (50, 50, 350, 250) is still
    // 300 by 200 and raises no event.
    if (after.right - after.left == before.right - before.left &&
        after.bottom - after.top == before.bottom - before.top)
        return;
    // Any state text other than Max or Min, an empty one included, is told as Restore. StateText
    // in the window's source makes the same choice, so the two must stay in step.
    const WCHAR* word = m_strMDIStatus.CompareNoCase(u"Max") == 0   ? u"Maximize"
                        : m_strMDIStatus.CompareNoCase(u"Min") == 0 ? u"Minimize"
                                                                    : u"Restore";
    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)(after.right - after.left)));
    args.Add(Xe_Variant((LONG)(after.bottom - after.top)));
    args.Add(Xe_Variant(word));
    Xe_Variant ignored;
    FireEvent(XE_EVENT_ONSIZE, &args, &ignored);
}

void Xe_KestrovaForm::FitToParent() {
    const HWND window = HandleOf(m_pFormWnd);
    const HWND parent = window ? ::GetParent(window) : nullptr;
    if (!window || !parent) return;
    RECT client{0, 0, 0, 0}, now{0, 0, 0, 0};
    ::GetClientRect(parent, &client);
    ::GetWindowRect(window, &now);
    // GetWindowRect answers in screen coordinates; both corners are mapped into the parent's
    // client area, or the comparison with (0, 0) would hold only for a parent at the screen's
    // origin.
    MapWindowPoints(nullptr, parent, (LPPOINT)&now, 2);
    if (now.left == 0 && now.top == 0 && now.right - now.left == client.right &&
        now.bottom - now.top == client.bottom)
        return;
    ::MoveWindow(window, 0, 0, client.right, client.bottom, TRUE);
}

void Xe_KestrovaForm::InitWindowRect() {
    const HWND window = HandleOf(m_pFormWnd);
    if (!window) return;
    RECT rect{0, 0, 0, 0};
    ::GetWindowRect(window, &rect);
    SetRect(rect);
}

// ---- the form window and the popup windows

LONG Xe_KestrovaForm::OnCreateComponent(int controlId, HWND* window) {
    SetUseDefaultBind(0);
    SetComponentStyle(XE_COMSTYLE_CONTAINER);
    // A repeated call keeps the window object and an existing handle, and controlId is then
    // ignored. If creation fails, the object stays for another try, the caller's handle becomes
    // null and the answer is -1.
    if (!m_pFormWnd) m_pFormWnd = new Xe_KestrovaWin32Form(this);
    HWND handle = m_pFormWnd->GetSafeHwnd();
    if (!handle) handle = m_pFormWnd->Create(GetRect(), GetParentWnd(), (UINT)controlId);
    if (window) *window = handle;
    return handle ? 0 : -1;
}

LONG Xe_KestrovaForm::OnDestroyComponent() {
    // A window that goes may take itself off the list: the list is walked on a copy.
    std::vector<CWnd*> popups;
    for (int i = 0; i < m_popupWindows.Count(); ++i)
        popups.push_back(static_cast<CWnd*>(m_popupWindows.Items(i)));
    for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
        CWnd* popup = *it;
        if (popup && popup->m_hWnd && ::IsWindow(popup->m_hWnd)) popup->DestroyWindow();
    }
    m_popupWindows.Clear();
    // The base tears the form down only after the popup windows are closed and the list is empty.
    return Xe_MainForm::OnDestroyComponent();
}

LONG Xe_KestrovaForm::OnSetVisible(int visible) {
    const HWND window = HandleOf(m_pFormWnd);
    // While the form initialises, has redraw off or has no window, the host control is not told of
    // the change either.
    if (IsInit() || GetRedraw() != 1 || !window) return 0;
    m_pFormWnd->ShowWindow(visible);
    if (m_pHostControl) {
        m_pHostControl->FireVisible(visible ? TRUE : FALSE);
        if (m_pHostControl->m_hWnd)
            ::ShowWindow(m_pHostControl->m_hWnd, visible ? SW_SHOW : SW_HIDE);
    }
    return 0;
}

LONG Xe_KestrovaForm::OnSetFocus() {
    // SetFocus below leads to a second activation through the window's OnSetFocus when the focus
    // really moves; this call also reaches the host when the window has the focus already or does
    // not exist.
    if (m_pHostControl) m_pHostControl->FireActivate();
    if (const HWND window = HandleOf(m_pFormWnd)) ::SetFocus(window);
    return 0;
}

void Xe_KestrovaForm::SendActivate(int state) {
    if (const HWND window = HandleOf(m_pFormWnd))
        ::SendMessageW(window, WM_ACTIVATE, state == 1 ? 1 : 0, 0);
}

// ---- events of the host control

void Xe_KestrovaForm::SetPoint(int x, int y) {
    if (m_pHostControl) m_pHostControl->FireCurrentPoint(x, y);
}

void Xe_KestrovaForm::SetStatus(const Xe_WString& status) {
    m_strStatus = status;
    if (m_pHostControl) m_pHostControl->FireStatusTextChange(status);
}

void Xe_KestrovaForm::SetTitle(const Xe_WString& title) {
    // Box uses this text as its caption and falls back on the form URL while it is empty.
    m_strTitleText = title;
    if (Xe_PlatformEventHandler* host = GetEventHandler()) host->OnSetTitle(title);
}

LONG Xe_KestrovaForm::RightButton(bool down, Xe_Component* component, UINT flags, POINT point) {
    if (!m_pHostControl) return 0;
    // The point goes from the component's client area to the screen and then to the host control.
    // With the component at screen (100, 50) and the control at (80, 40), a click at (5, 5)
    // becomes (105, 55) and then (25, 15).
    if (const HWND from = component ? component->GetHandle() : nullptr)
        ::ClientToScreen(from, &point);
    if (m_pHostControl->m_hWnd) ::ScreenToClient(m_pHostControl->m_hWnd, &point);
    // Set before the event fires, so the host's handler finds the container of this click. It
    // becomes null when the component's container is not an Xe_Container.
    if (!IsRealMode() && component)
        m_pSelectedContext = dynamic_cast<Xe_Container*>(component->GetSelfContainer());
    if (down)
        m_pHostControl->FireRButtonDown((LONG)flags, point.x, point.y);
    else
        m_pHostControl->FireRButtonUp((LONG)flags, point.x, point.y);
    return 0;
}

LONG Xe_KestrovaForm::FireRButtonDown(Xe_Component* component, UINT flags, POINT point) {
    return RightButton(true, component, flags, point);
}

LONG Xe_KestrovaForm::FireRButtonUp(Xe_Component* component, UINT flags, POINT point) {
    return RightButton(false, component, flags, point);
}

LONG Xe_KestrovaForm::FireHostEvent(const Xe_WString& name, const Xe_VariantList* args,
                                    Xe_Variant& result) {
    // The ids travel unchanged as wParam to the window's OnHostEvent, which passes them to
    // FireEvent. The 14 must stay equal to kOnSysCommand there.
    static const struct {
        const char16_t* name;
        int id;
    } kEvents[] = {{u"OnCopyData", 99927}, {u"OnSize", 99921},        {u"OnFloat", 11},
                   {u"OnDock", 12},        {u"OnUiStateChanged", 13}, {u"OnSysCommand", 14}};
    int id = -1;
    for (const auto& e : kEvents)
        if (name.CompareNoCase(e.name) == 0) id = e.id;
    const HWND window = HandleOf(m_pFormWnd);
    // An unknown name keeps -1 and ends here quietly with 0, as does a form without a window.
    if (id < 0 || !window) return 0;
    Xe_VariantList none;
    // SendMessage returns only after the handler is done, so a pointer to the local empty list is
    // good for the whole call.
    const LRESULT answer =
        ::SendMessageW(window, XE_WM_KESTROVA_HOSTEVENT, (WPARAM)id, (LPARAM)(args ? args : &none));
    if (id == 14 && answer == -1) result = (LONG)-1;
    return 0;
}

// ---- message boxes, sound, programs

int Xe_KestrovaForm::Box(const Xe_WString& text, UINT type, bool needsWindow) {
    // The box runs a message loop in which this form can be destroyed. The serial is taken now
    // because afterwards the pointer alone could match a new object at the same address.
    const ULONGLONG serial = GetSerial();
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    // Saving the old value makes nested boxes work: the inner one saves 0 and restores 0, and only
    // the outer one brings back 1.
    const int activate = m_bActivateEvents;
    EnableActivateEvent(0);
    const Xe_WString caption = m_strTitleText.IsEmpty() ? m_strFormURL : m_strTitleText;
    // Read before the lock and the box, since the box takes the focus for itself.
    const HWND remembered = ::GetFocus();
    if (global) global->OnLock(1);
    const HWND owner = HandleOf(m_pFormWnd);
    int answer = 0;
    // Without a form window an Alert still shows, with no owner, but a Confirm is skipped and
    // leaves 0, which is not IDOK and so counts as a refusal.
    if (!needsWindow || owner) answer = MessageBoxW(owner, W(text), W(caption), type);
    // The box may have let the form, or its whole application, go meanwhile.
    if (!Xe_Object::IsValid(this, serial) || (global && !Xe_Object::IsValid(global))) return answer;
    if (global) global->OnLock(0);
    RestoreFocus(remembered);
    // Moving the focus can fire the host's activation event, whose handler may end the form, so
    // the serial is tested again.
    if (Xe_Object::IsValid(this, serial)) EnableActivateEvent(activate);
    return answer;
}

void Xe_KestrovaForm::RestoreFocus(HWND remembered) {
    const HWND window = HandleOf(m_pFormWnd);
    // Only a window that is gone leads to the first component; one that lives but is hidden or
    // disabled takes the last branch, to the form window.
    if (!remembered || !::IsWindow(remembered)) {
        if (Xe_Component* first = GetFirstComponent(1))
            first->OnSetFocus();
        else if (window)
            ::SetFocus(window);
    } else if (::IsWindowVisible(remembered) && ::IsWindowEnabled(remembered)) {
        ::SetFocus(remembered);
    } else if (window) {
        ::SetFocus(window);
    }
}

void Xe_KestrovaForm::Alert(const Xe_WString& message) {
    Xe_WString text = message;
    // The limit applies before the dots are added: 5000 characters become 4096 and three dots,
    // 4099 in all.
    if (text.GetLength() > kAlertLimit) text = text.Left(kAlertLimit) + u"...";
    Box(text, MB_OK | MB_ICONINFORMATION, false);
}

void Xe_KestrovaForm::Confirm(const Xe_WString& message, Xe_Variant& result) {
    const int answer = Box(message, MB_ICONINFORMATION | MB_OKCANCEL, true);
    result = (LONG)(answer == IDOK ? 1 : 0);
}

void Xe_KestrovaForm::Play(const Xe_WString& file) {
    // SND_ASYNC returns while the sound still plays. The failure message calls MessageBoxW
    // directly, without the lock, activate switch and focus handling of Box.
    if (sndPlaySoundW(W(file), SND_ASYNC)) return;
    Xe_WString text;
    text.Format(u"Fail to Play %s", W(file));
    MessageBoxW(HandleOf(m_pFormWnd), W(text), nullptr, MB_OK);
}

void Xe_KestrovaForm::ConnectOptionDialog(Xe_Variant& result) {
    const HWND window = HandleOf(m_pFormWnd);
    // The window's OnConnectOption answers 0, which becomes 1 for the script; without a window the
    // result stays untouched.
    if (window && ::SendMessageW(window, XE_WM_KESTROVA_CONNECTOPTION, 1, 0) == 0) result = (LONG)1;
}

void Xe_KestrovaForm::ExecUpdater() {
    if (m_pPlatformGlobal) m_pPlatformGlobal->ExecUpdater();
}

// The program runs from an argument vector, never through a command line a shell or the
// system would split again: what a script passes cannot start anything but the program.
LONG Xe_KestrovaForm::ExecProcess(const Xe_WString& program, const Xe_WString& arguments) {
    if (IsAbsoluteProgram(program)) {
        const std::vector<std::u16string> args = ProgramArguments(arguments);
        // The vector holds pointers into the strings of args, so args must live unchanged until
        // the program has started.
        std::vector<LPCWSTR> argv;
        for (const std::u16string& a : args) argv.push_back(a.c_str());
        if (xeport::ProcessStartDetached(W(program), argv.data(), (int)argv.size())) return 0;
    }
    // A refused path and a failed start both arrive here. The log mode decides only whether a
    // report is made; the returned code is the same.
    if (IsSystemLogMode()) {
        Xe_Result report;
        report.AddMsg(kExecFailed, kSource, __LINE__, W(program), W(arguments),
                      (const WCHAR*)nullptr);
        OnSystemError(report);
    }
    return kExecFailed;
}

// ---- closing

BOOL Xe_KestrovaForm::CanClose() {
    // The call with 0 asks, and -1 is the refusal; only after consent does the call with 1 end the
    // service.
    if (EndScriptService(0) == -1) return FALSE;
    EndScriptService(1);
    return TRUE;
}

LONG Xe_KestrovaForm::Close(const Xe_Variant& returnValue) {
    // A Close made again while the script or the host's OnClosing handles this one returns 0 and
    // does nothing.
    if (m_bClosing) return 0;
    int flag = 1;
    // The flag starts at 1, so the close goes on when there is no host or the host leaves the flag
    // alone.
    if (Xe_PlatformEventHandler* host = GetEventHandler()) host->OnBeforeClose(&flag);
    if (!flag) return -1;
    m_bClosing = 1;
    if (EndScriptService(0) == -1) {
        // Without this reset every later Close would stop at the first test.
        m_bClosing = 0;
        return -1;
    }
    EndScriptService(1);
    // Stored before OnClosing, so the host can already read the value while it handles that call.
    m_closeResult = returnValue;
    if (Xe_PlatformEventHandler* host = GetEventHandler()) host->OnClosing(&flag);
    m_bClosing = 0;
    if (!flag) return -1;
    if (m_pFormWnd) m_pFormWnd->CloseParentWindow();
    Xe_Object::UnRegisterContainer(this);
    return 0;
}

// ---- the busy count

bool Xe_KestrovaForm::DeliverBusy(Xe_CommParam* job, int begin) {
    const HWND window = HandleOf(m_pFormWnd);
    // No window means nothing to deliver, and that counts as delivered: ShowProcDlg must not
    // record a lost begin for it.
    if (!window) return true;
    // SendMessage to another thread's window blocks for as long as that thread does not answer;
    // the hand-over can give up and return false instead.
    if (job && job->m_bOnWorker &&
        GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        return XeHandOverBusySignal(window, XE_WM_KESTROVA_BUSY, begin, job);
    ::SendMessageW(window, XE_WM_KESTROVA_BUSY, (WPARAM)begin, (LPARAM)job);
    return true;
}

// The platform global counts first on a begin and last on an end, so its busy state
// spans the form window's. A worker's signal waits for the window at most the
// hand-over's retry time; a begin that did not get through ends the job there and
// then, and its end later is not passed on again.
void Xe_KestrovaForm::ShowProcDlg(Xe_CommParam* job, int begin) {
    if (!job) return;
    const ULONGLONG serial = GetSerial();
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    if (begin) {
        {
            // A new job may lie at the address of an earlier one whose end never came; a record
            // left from that one would swallow the new job's end. The lock covers only the set,
            // never the calls below, which can block or come back here.
            std::lock_guard<std::mutex> hold(m_lostLock);
            m_lostBegins.erase(job);
        }
        if (global) global->ShowProcDlg(job, begin);
        if (!Xe_Object::IsValid(this, serial)) return;
        if (DeliverBusy(job, begin)) return;
        {
            std::lock_guard<std::mutex> hold(m_lostLock);
            m_lostBegins.insert(job);
        }
        // Balances the begin passed to the global above, since the window never counted this job.
        if (global) global->ShowProcDlg(job, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(m_lostLock);
        // This job's begin was already taken back. Passing its end on would lower the count of
        // another job: with one still running, the window would go from 1 to 0 and announce idle
        // too early.
        if (m_lostBegins.erase(job)) return;
    }
    DeliverBusy(job, 0);
    // The end event may run script that closes the application, so the global is tested again
    // before use.
    if (global && Xe_Object::IsValid(global)) global->ShowProcDlg(job, 0);
}
