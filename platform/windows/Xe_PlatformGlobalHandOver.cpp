// The worker side of the hand-over: a worker posts its message to the hidden window of
// the job's user-interface thread and waits until the handler has run there; on that
// thread itself the message is sent and runs at once.
#include <chrono>
#include <thread>

#include <xeport/clock.h>
#include <xeport/threadid.h>

#include "Xe_PlatformGlobal.h"
#include "Xe_Registry.h"

namespace {

// Offers the message until the queue takes it, the window goes away or the retry time
// runs out; the event then belongs to the handler. false when the hand-over was given up.
bool PostAndWait(Xe_PlatformGlobalWnd32* window, UINT message, LPARAM lParam,
                 Xe_ThreadSyncEvent* event) {
    const HWND hwnd = window->m_hWnd;
    const ULONGLONG start = GetTickCount64();
    const DWORD limit = XeGetHandOverSettings().nPostRetryMs;
    for (;;) {
        if (!hwnd || !IsWindow(hwnd)) break;
        if (PostMessageW(hwnd, message, (WPARAM)event, lParam)) {
            event->Lock();
            return true;
        }
        if (GetTickCount64() - start >= limit) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Nobody else holds the event: both its shares go here.
    event->SetEvent();
    event->Lock();
    return false;
}

bool OnWorker(const Xe_PlatformGlobalWnd32* window, const Xe_CommParam* job) {
    return window->GetThreadID() != GetCurrentThreadId() && job->m_bOnWorker;
}

} // namespace

void Xe_PlatformGlobal::RunThread(Xe_CommParam* job) {
    if (!job) return;
    Xe_PlatformGlobalWnd32* window = m_threadWindows.GetThreadID((int)job->m_nCreatorThread, this);
    if (!window) return;
    if (OnWorker(window, job)) {
        Xe_ThreadSyncEvent* event = Xe_ThreadSyncEvent::Create();
        if (!event || !PostAndWait(window, XE_WM_PROCTHREAD, (LPARAM)job, event))
            job->HandOverLost();
        return;
    }
    if (window->m_hWnd) SendMessageW(window->m_hWnd, XE_WM_PROCTHREAD, 0, (LPARAM)job);
}

void Xe_PlatformGlobal::ShowProcDlg(Xe_CommParam* job, int begin) {
    if (!job) return;
    Xe_PlatformGlobalWnd32* window = m_threadWindows.GetThreadID((int)job->m_nCreatorThread, this);
    if (!window) return;
    if (OnWorker(window, job) && job->m_ppSyncEvent) {
        Xe_ThreadSyncEvent* event = Xe_ThreadSyncEvent::Create();
        if (!event) {
            job->HandOverLost();
            return;
        }
        *job->m_ppSyncEvent = event;
        const HWND hwnd = window->m_hWnd;
        const ULONGLONG start = GetTickCount64();
        const DWORD limit = XeGetHandOverSettings().nPostRetryMs;
        bool posted = false;
        for (;;) {
            if (!hwnd || !IsWindow(hwnd)) break;
            if (PostMessageW(hwnd, XE_WM_PROCDLG, (WPARAM)begin, (LPARAM)job)) {
                posted = true;
                break;
            }
            if (GetTickCount64() - start >= limit) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (posted) {
            event->Lock();
        } else {
            *job->m_ppSyncEvent = nullptr;
            event->SetEvent();
            event->Lock();
            job->HandOverLost();
        }
        *job->m_ppSyncEvent = nullptr;
        return;
    }
    if (job->m_ppSyncEvent) *job->m_ppSyncEvent = nullptr;
    window->ShowProcDlg(job, begin);
}

void Xe_PlatformGlobal::CallBackFromMainWnd(int threadId, Xe_ProtocolObject* object, void* data) {
    Xe_PlatformGlobalWnd32* window = m_threadWindows.GetThreadID(threadId, this);
    if (!window || !window->m_hWnd) return;
    // Stays valid while the caller waits.
    struct {
        Xe_ProtocolObject* object;
        void* data;
    } record{object, data};
    if (threadId != 0 && window->GetThreadID() != GetCurrentThreadId()) {
        Xe_ThreadSyncEvent* event = Xe_ThreadSyncEvent::Create();
        if (event) PostAndWait(window, XE_WM_CALLBACKFROMMAINWND, (LPARAM)&record, event);
        return;
    }
    SendMessageW(window->m_hWnd, XE_WM_CALLBACKFROMMAINWND, 0, (LPARAM)&record);
}

void Xe_PlatformGlobal::SetEventThreadDeleteParam(Xe_CommBase*, Xe_CommParam* job) {
    if (!job) return;
    Xe_PlatformGlobalWnd32* window = m_threadWindows.GetThreadID((int)job->m_nCreatorThread, this);
    if (window && window->m_hWnd) PostMessageW(window->m_hWnd, XE_WM_DELETEPARAM, 0, (LPARAM)job);
}

void Xe_PlatformGlobal::AddLog(const Xe_WString& text, int level) {
    if (!IsSystemLogMode()) return;
    Xe_PlatformGlobalWnd32* window = m_threadWindows.GetThreadID(-1, this);
    if (!window || !window->m_hWnd) return;
    SendMessageW(window->m_hWnd, XE_WM_ADDLOG, (WPARAM)level,
                 (LPARAM)(text.IsEmpty() ? u"" : (const WCHAR*)text));
}
