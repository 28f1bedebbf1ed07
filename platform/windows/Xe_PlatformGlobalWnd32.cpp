// The hidden window of a user-interface thread: its creation, its registrations and
// the handlers of its private messages. Every handler runs on the window's thread.
#include <mutex>

#include <xeport/msgbox.h>
#include <xeport/userinput.h>

#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_DataObject.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalWnd32.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XeBaseLib/Xe_ThreadMutex.h"

namespace {

// Serialises the protocol callbacks of every platform global and thread.
Xe_ThreadMutex& CallbackMutex() {
    static Xe_ThreadMutex mutex;
    return mutex;
}

// Asynchronous web-service results of a form come back to the default hidden window of
// its application.
HWND WebSvcResultWindow(Xe_Container* container) {
    Xe_PlatformGlobal* global = container ? container->GetPlatformGlobal() : nullptr;
    Xe_PlatformGlobalWnd32* window = global ? global->GetDefaultPlatformGlobalWnd32() : nullptr;
    return window && window->m_hWnd && IsWindow(window->m_hWnd) ? window->m_hWnd : nullptr;
}

void SetIf(WPARAM event) {
    if (event) reinterpret_cast<Xe_ThreadSyncEvent*>(event)->SetEvent();
}

// A job shows the busy state unless it runs for a receiver that does without it: one a
// component asked for itself, or one without the wait cursor. A stopped job always shows.
bool ShowsBusy(const Xe_CommParam* job) {
    if (job->m_bStop || !job->m_pReceiver) return true;
    return !(job->m_pReceiver->m_strName == Xe_WString(u"User") || !job->m_bUseWaitCursor);
}

} // namespace

BEGIN_MESSAGE_MAP(Xe_PlatformGlobalWnd32, CDialog)
ON_MESSAGE(XE_WM_GO, Xe_Go)
ON_MESSAGE(XE_WM_PROCDLG, Xe_ProcDlg)
ON_MESSAGE(XE_WM_COMPLETEDIMAGEDOWN, Xe_CompletedImageDown)
ON_MESSAGE(XE_WM_CALLBACKFROMMAINWND, Xe_CallBackFromMainWnd)
ON_MESSAGE(XE_WM_DELETEPARAM, Xe_DeleteParam)
ON_MESSAGE(XE_WM_ADDLOG, Xe_AddLog)
ON_MESSAGE(XE_WM_PROCTHREAD, Xe_ProcThread)
ON_MESSAGE(XE_WM_WEBSVCCALLBACK, Xe_WebSvcCallBackFromMainWnd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

Xe_HandOverSettings& XeGetHandOverSettings() {
    static Xe_HandOverSettings settings;
    return settings;
}

Xe_PlatformGlobalWnd32::Xe_PlatformGlobalWnd32()
    : CDialog(3000, nullptr), m_nThreadID(0), m_pPlatformGlobal(nullptr), m_nRefs(0),
      m_pLastResult(new Xe_Result), m_pCurrentImages(nullptr), m_nBusyCount(0),
      m_nVisibleBusyCount(0) {}

Xe_PlatformGlobalWnd32::~Xe_PlatformGlobalWnd32() {
    if (m_hWnd && IsWindow(m_hWnd)) RefuseHandOvers(true);
    if (m_hWnd) CWnd::DestroyWindow();
    delete m_pLastResult;
}

int Xe_PlatformGlobalWnd32::Create() {
    if (m_hWnd && IsWindow(m_hWnd)) return 1;
    if (!CDialog::Create(3000, CWnd::FromHandle(GetDesktopWindow()))) {
        MessageBoxW(nullptr, u"Fail to Create Dialog!", nullptr, MB_OK);
        return 0;
    }
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 10, 10, SWP_NOZORDER | SWP_NOACTIVATE);
    XeSetWebSvcResultWindowFinder(&WebSvcResultWindow);
    return 1;
}

int Xe_PlatformGlobalWnd32::Destroy() {
    if (!m_hWnd || !IsWindow(m_hWnd)) return 1;
    RefuseHandOvers(true);
    return CWnd::DestroyWindow() ? 1 : 0;
}

// However the window goes (its own Destroy, a host or the thread tearing its windows
// down), the workers waiting on a hand-over queued to it are let go: its queue goes
// with it and nothing would run or release them.
void Xe_PlatformGlobalWnd32::OnDestroy() {
    RefuseHandOvers(true);
    CDialog::OnDestroy();
}

BOOL Xe_PlatformGlobalWnd32::OnInitDialog() {
    CDialog::OnInitDialog();
    return FALSE;
}

void Xe_PlatformGlobalWnd32::ShowProcDlg(Xe_CommParam* job, int begin) {
    if (m_hWnd) SendMessageW(m_hWnd, XE_WM_PROCDLG, (WPARAM)begin, (LPARAM)job);
}

LONG Xe_PlatformGlobalWnd32::SetDSList(Xe_CommParam*) {
    return 0;
}

LONG Xe_PlatformGlobalWnd32::SetNextData(Xe_CommParam*) {
    return 0;
}

LRESULT Xe_PlatformGlobalWnd32::Xe_ProcThread(WPARAM wParam, LPARAM lParam) {
    Xe_CommParam* job = reinterpret_cast<Xe_CommParam*>(lParam);
    if (job && m_pPlatformGlobal) m_pPlatformGlobal->GetCacheMng()->RunMainThread(job);
    SetIf(wParam);
    return 0;
}

LRESULT Xe_PlatformGlobalWnd32::Xe_CallBackFromMainWnd(WPARAM wParam, LPARAM lParam) {
    struct Record {
        Xe_ProtocolObject* object;
        void* data;
    };
    const Record* record = reinterpret_cast<const Record*>(lParam);
    CallbackMutex().Lock();
    if (record && record->object) record->object->CallBackFromMainWnd(record->data);
    SetIf(wParam);
    CallbackMutex().Unlock();
    return 0;
}

LRESULT Xe_PlatformGlobalWnd32::Xe_WebSvcCallBackFromMainWnd(WPARAM wParam, LPARAM lParam) {
    // The record belongs to the call: the service object completes it, or frees it when
    // the object ended with its form.
    Xe_WebSvcObject::OnAsyncResult(0, lParam);
    SetIf(wParam);
    return 0;
}

LRESULT Xe_PlatformGlobalWnd32::Xe_DeleteParam(WPARAM, LPARAM lParam) {
    Xe_CommParam* job = reinterpret_cast<Xe_CommParam*>(lParam);
    if (job && m_pPlatformGlobal) m_pPlatformGlobal->GetCacheMng()->DeleteCommParam(job);
    return 0;
}

LRESULT Xe_PlatformGlobalWnd32::Xe_AddLog(WPARAM wParam, LPARAM lParam) {
    const WCHAR* text = reinterpret_cast<const WCHAR*>(lParam);
    if (m_pPlatformGlobal) m_pPlatformGlobal->OnAddLog(Xe_WString(text ? text : u""), (int)wParam);
    return 0;
}

// The busy counts never drop below 0: an end without its begin changes nothing, so the
// begins that follow still show the busy state.
LRESULT Xe_PlatformGlobalWnd32::Xe_ProcDlg(WPARAM wParam, LPARAM lParam) {
    Xe_CommParam* job = reinterpret_cast<Xe_CommParam*>(lParam);
    if (!job) return 0;
    // 2: the end of a job whose form is gone; its receiver is not read again, the end
    // takes what its begin counted.
    const bool shows = wParam == 2 ? job->m_nBusyShown == 1 : ShowsBusy(job);
    Xe_PlatformGlobal* global = m_pPlatformGlobal;
    auto announce = [&](int busy) {
        if (!global) return;
        Xe_VariantList args;
        args.Add(Xe_Variant((LONG)busy));
        global->FireGlobalEvent(6, &args, nullptr);
        if (job->m_bUseWaitCursor) {
            if (busy)
                ::SetCapture(m_hWnd);
            else if (::GetCapture() == m_hWnd)
                ::ReleaseCapture();
        }
        if (Xe_PlatformEventHandler* host = global->GetEventHandler()) host->OnCommunication(busy, 0);
    };
    if (wParam == 1) {
        job->m_nBusyShown = shows ? 1 : 2;
        const bool first = m_nBusyCount == 0;
        ++m_nBusyCount;
        if (shows) ++m_nVisibleBusyCount;
        if (first && shows && m_nVisibleBusyCount == 1) announce(1);
    } else if (m_nBusyCount > 0) {
        bool dropped = false;
        if (shows && m_nVisibleBusyCount > 0) {
            --m_nVisibleBusyCount;
            dropped = true;
        }
        --m_nBusyCount;
        if (dropped && m_nVisibleBusyCount == 0) announce(0);
    }
    if (wParam != 1) job->m_nBusyShown = 0;
    if (job->m_ppSyncEvent && *job->m_ppSyncEvent) {
        Xe_ThreadSyncEvent* event = *job->m_ppSyncEvent;
        *job->m_ppSyncEvent = nullptr;
        event->SetEvent();
    }
    return 0;
}
