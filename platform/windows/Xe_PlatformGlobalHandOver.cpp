// The worker side of the hand-over: a worker posts its message to the hidden window of
// the job's user-interface thread and waits until the handler has run there; on that
// thread itself the message is sent and runs at once.
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <xeport/assert.h>
#include <xeport/clock.h>
#include <xeport/event.h>
#include <xeport/threadid.h>

#include "XePlatformLib/Xe_DataObject.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalWnd32.h"
#include "XePlatformLib/Xe_Registry.h"

namespace {

// Windows that refuse hand-overs: a post checks this set and queues its message under
// the same lock, so once a window is marked no message reaches its queue any more and
// the queued ones can all be let go. These records outlive the process's static
// objects: the platform manager clears its applications at exit, after them.
std::mutex& RefusingLock() {
    static auto& lock = *new std::mutex;
    return lock;
}
std::set<HWND>& Refusing() {
    static auto& windows = *new std::set<HWND>;
    return windows;
}

// Log lines other threads are sending to a window, counted under the same lock: a
// window that starts refusing answers the ones on their way before it goes on.
std::map<HWND, int>& LogSends() {
    static auto& sends = *new std::map<HWND, int>;
    return sends;
}

// Log lines a refusing window turned down; it writes them when it takes hand-overs
// again. Those of a window gone are dropped.
struct HeldLine {
    HWND hwnd;
    int level;
    Xe_WString text;
};
std::vector<HeldLine>& HeldLines() {
    static auto& lines = *new std::vector<HeldLine>;
    return lines;
}

// Web-service results a refusing window turned down, each with the wait cursor its call
// showed; the window frees them on its own thread when it takes hand-overs again or ends.
// Those of a window gone are freed with nothing given back: no thread of it is left.
std::vector<std::pair<HWND, Xe_WebServiceParam*>>& HeldResults() {
    static auto& results = *new std::vector<std::pair<HWND, Xe_WebServiceParam*>>;
    return results;
}

// Windows that have let their held results go for good: they take none any more.
std::set<HWND>& Ending() {
    static auto& windows = *new std::set<HWND>;
    return windows;
}

std::vector<Xe_WebServiceParam*> TakeHeldResults(HWND hwnd) {
    std::vector<Xe_WebServiceParam*> taken;
    std::erase_if(HeldResults(), [&](const std::pair<HWND, Xe_WebServiceParam*>& held) {
        if (held.first != hwnd) return false;
        taken.push_back(held.second);
        return true;
    });
    return taken;
}

// On the window's thread: each dropped result gives its cursor back and goes.
void DropResults(const std::vector<Xe_WebServiceParam*>& records) {
    for (Xe_WebServiceParam* record : records) {
        record->GiveBackWaitCursor();
        delete record;
    }
}

bool OwnsWindow(HWND hwnd) {
    return GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId();
}

// Runs the log lines sent to this thread's window until none is on its way; no new
// one starts once the window refuses.
void AnswerLogSends(HWND hwnd) {
    if (!OwnsWindow(hwnd)) return;
    MSG msg;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(RefusingLock());
            if (!LogSends().count(hwnd)) return;
        }
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        std::this_thread::yield();
    }
}

std::vector<HeldLine> TakeHeldLines(HWND hwnd) {
    std::vector<HeldLine> taken, kept;
    for (HeldLine& line : HeldLines()) (line.hwnd == hwnd ? taken : kept).push_back(std::move(line));
    HeldLines() = std::move(kept);
    return taken;
}

// Offers the message until the queue takes it (true), or the window goes away or
// refuses it, or the retry time runs out (false). The pause between offers and the
// retry time are both measured on the layer's clock, so a clock held still holds both.
bool Offer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const ULONGLONG start = GetTickCount64();
    const DWORD limit = XeGetHandOverSettings().nPostRetryMs;
    for (;;) {
        const int posted = XePostHandOver(hwnd, message, wParam, lParam);
        if (posted > 0) return true;
        if (posted < 0 || GetTickCount64() - start >= limit) return false;
        xeport::ClockSleep(10);
    }
}

// Offers the message with the event and waits until the handler has run; the event
// then belongs to the handler. false when the hand-over was given up.
bool PostAndWait(const Xe_HandOverWindow& window, UINT message, LPARAM lParam,
                 Xe_ThreadSyncEvent* event) {
    // Waiting on one's own window would wait for ever: that thread sends instead.
    XE_ASSERT(window.nThreadID != GetCurrentThreadId());
    if (Offer(window.hWnd, message, (WPARAM)event, lParam)) {
        event->Lock();
        return true;
    }
    // Nobody else holds the event: both its shares go here.
    event->SetEvent();
    event->Lock();
    return false;
}

void SetIf(WPARAM event) {
    if (event) reinterpret_cast<Xe_ThreadSyncEvent*>(event)->SetEvent();
}

// Hand-overs still queued for a window that stops taking them are given up: their
// workers wait for a handler that will not run, so each is let go with its job
// stopped. A queued web-service result is dropped with its record; a queued deletion
// leaves its job to the pool's clearing.
void ReleaseQueuedHandOvers(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd)) return;
    MSG msg;
    for (const UINT message : {XE_WM_PROCTHREAD, XE_WM_PROCDLG, XE_WM_CALLBACKFROMMAINWND,
                               XE_WM_WEBSVCCALLBACK, XE_WM_DELETEPARAM}) {
        while (PeekMessageW(&msg, hwnd, message, message, PM_REMOVE)) {
            if (message == XE_WM_CALLBACKFROMMAINWND) {
                SetIf(msg.wParam);
                continue;
            }
            if (message == XE_WM_WEBSVCCALLBACK) {
                DropResults({reinterpret_cast<Xe_WebServiceParam*>(msg.lParam)});
                SetIf(msg.wParam);
                continue;
            }
            if (message == XE_WM_DELETEPARAM) continue;
            Xe_CommParam* job = reinterpret_cast<Xe_CommParam*>(msg.lParam);
            if (!job) continue;
            job->HandOverLost();
            if (message == XE_WM_PROCTHREAD) {
                SetIf(msg.wParam);
            } else if (job->m_ppSyncEvent && *job->m_ppSyncEvent) {
                Xe_ThreadSyncEvent* event = *job->m_ppSyncEvent;
                *job->m_ppSyncEvent = nullptr;
                event->SetEvent();
            }
        }
    }
}

bool OnWorker(const Xe_HandOverWindow& window, const Xe_CommParam* job) {
    return window.nThreadID != GetCurrentThreadId() && job->m_bOnWorker;
}

} // namespace

void Xe_PlatformGlobal::RunThread(Xe_CommParam* job) {
    if (!job) return;
    Xe_HandOverWindow window;
    if (!m_threadWindows.GetHandOverWindow((int)job->m_nCreatorThread, this, window)) return;
    if (OnWorker(window, job)) {
        Xe_ThreadSyncEvent* event = Xe_ThreadSyncEvent::Create();
        if (!event || !PostAndWait(window, XE_WM_PROCTHREAD, (LPARAM)job, event))
            job->HandOverLost();
        return;
    }
    if (window.hWnd) SendMessageW(window.hWnd, XE_WM_PROCTHREAD, 0, (LPARAM)job);
}

bool XeHandOverBusySignal(HWND hwnd, UINT message, int begin, Xe_CommParam* job) {
    if (!job || !job->m_ppSyncEvent) return false;
    Xe_ThreadSyncEvent* event = Xe_ThreadSyncEvent::Create();
    if (!event) {
        job->HandOverLost();
        return false;
    }
    // One hand-over of a job is in flight at a time.
    XE_ASSERT(!*job->m_ppSyncEvent);
    *job->m_ppSyncEvent = event;
    const bool taken = Offer(hwnd, message, (WPARAM)begin, (LPARAM)job);
    if (taken) {
        event->Lock();
    } else {
        *job->m_ppSyncEvent = nullptr;
        event->SetEvent();
        event->Lock();
        job->HandOverLost();
    }
    *job->m_ppSyncEvent = nullptr;
    // A window that stopped taking hand-overs lets the queued one go unhandled.
    return taken && !job->m_bHandOverLost;
}

void Xe_PlatformGlobal::ShowProcDlg(Xe_CommParam* job, int begin) {
    if (!job) return;
    Xe_HandOverWindow window;
    if (!m_threadWindows.GetHandOverWindow((int)job->m_nCreatorThread, this, window)) return;
    if (OnWorker(window, job) && job->m_ppSyncEvent) {
        XeHandOverBusySignal(window.hWnd, XE_WM_PROCDLG, begin, job);
        return;
    }
    if (job->m_ppSyncEvent) *job->m_ppSyncEvent = nullptr;
    if (window.hWnd) SendMessageW(window.hWnd, XE_WM_PROCDLG, (WPARAM)begin, (LPARAM)job);
}

void Xe_PlatformGlobal::CallBackFromMainWnd(int threadId, Xe_ProtocolObject* object, void* data) {
    Xe_HandOverWindow window;
    if (!m_threadWindows.GetHandOverWindow(threadId, this, window) || !window.hWnd) return;
    // Stays valid while the caller waits.
    struct {
        Xe_ProtocolObject* object;
        void* data;
    } record{object, data};
    if (threadId != 0 && window.nThreadID != GetCurrentThreadId()) {
        Xe_ThreadSyncEvent* event = Xe_ThreadSyncEvent::Create();
        if (event) PostAndWait(window, XE_WM_CALLBACKFROMMAINWND, (LPARAM)&record, event);
        return;
    }
    SendMessageW(window.hWnd, XE_WM_CALLBACKFROMMAINWND, 0, (LPARAM)&record);
}

void Xe_PlatformGlobal::SetEventThreadDeleteParam(Xe_CommBase*, Xe_CommParam* job) {
    if (!job) return;
    Xe_HandOverWindow window;
    if (m_threadWindows.GetHandOverWindow((int)job->m_nCreatorThread, this, window) && window.hWnd)
        XePostHandOver(window.hWnd, XE_WM_DELETEPARAM, 0, (LPARAM)job);
}

int XePostHandOver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> hold(RefusingLock());
    if (!hwnd || !IsWindow(hwnd) || Refusing().count(hwnd)) return -1;
    return PostMessageW(hwnd, message, wParam, lParam) ? 1 : 0;
}

bool XeHoldRefusedWebSvcResult(HWND hwnd, Xe_WebServiceParam* record) {
    if (!record) return false;
    std::lock_guard<std::mutex> hold(RefusingLock());
    if (!hwnd || !IsWindow(hwnd) || Ending().count(hwnd)) return false;
    HeldResults().emplace_back(hwnd, record);
    return true;
}

namespace {

// Under the refusing lock: the window refuses from now on. Handles are never reused,
// so the marks of windows gone can go.
void MarkRefusing(HWND hwnd) {
    std::set<HWND>& refusing = Refusing();
    for (auto it = refusing.begin(); it != refusing.end();)
        it = IsWindow(*it) ? std::next(it) : refusing.erase(it);
    refusing.insert(hwnd);
}

} // namespace

void XeRefuseWindowHandOvers(HWND hwnd) {
    if (!hwnd) return;
    XE_ASSERT(!IsWindow(hwnd) || OwnsWindow(hwnd));
    {
        std::lock_guard<std::mutex> hold(RefusingLock());
        MarkRefusing(hwnd);
    }
    ReleaseQueuedHandOvers(hwnd);
}

void Xe_PlatformGlobalWnd32::RefuseHandOvers(bool ending) {
    const HWND hwnd = m_hWnd;
    if (!hwnd) return;
    // The queued hand-overs and the held results can be let go only on the window's own
    // thread.
    XE_ASSERT(!IsWindow(hwnd) || OwnsWindow(hwnd));
    std::vector<Xe_WebServiceParam*> gone, mine;
    {
        std::lock_guard<std::mutex> hold(RefusingLock());
        MarkRefusing(hwnd);
        // Lines and results held for windows gone are dropped with them.
        std::vector<HeldLine>& held = HeldLines();
        std::erase_if(held, [](const HeldLine& line) { return !IsWindow(line.hwnd); });
        std::erase_if(HeldResults(), [&](const std::pair<HWND, Xe_WebServiceParam*>& result) {
            if (IsWindow(result.first)) return false;
            gone.push_back(result.second);
            return true;
        });
        std::erase_if(Ending(), [](HWND window) { return !IsWindow(window); });
        if (ending) {
            Ending().insert(hwnd);
            mine = TakeHeldResults(hwnd);
        }
    }
    for (Xe_WebServiceParam* record : gone) delete record;
    DropResults(mine);
    // Outside the lock: removing messages may run messages sent to this thread.
    ReleaseQueuedHandOvers(hwnd);
    AnswerLogSends(hwnd);
}

void Xe_PlatformGlobalWnd32::AcceptHandOvers() {
    std::vector<HeldLine> held;
    std::vector<Xe_WebServiceParam*> results;
    {
        std::lock_guard<std::mutex> hold(RefusingLock());
        Refusing().erase(m_hWnd);
        held = TakeHeldLines(m_hWnd);
        results = TakeHeldResults(m_hWnd);
    }
    for (const HeldLine& line : held)
        Xe_AddLog((WPARAM)line.level, (LPARAM)(line.text.IsEmpty() ? u"" : (const WCHAR*)line.text));
    DropResults(results);
}

void Xe_PlatformGlobal::RefuseHandOvers(int refuse) {
    Xe_PlatformGlobalWnd32* window = m_threadWindows.GetThreadID((int)GetCurrentThreadId(), this);
    if (!window) return;
    if (refuse)
        window->RefuseHandOvers();
    else
        window->AcceptHandOvers();
}

void Xe_PlatformGlobal::AddLog(const Xe_WString& text, int level) {
    if (!IsSystemLogMode()) return;
    Xe_HandOverWindow window;
    if (!m_threadWindows.GetHandOverWindow(-1, this, window) || !window.hWnd) return;
    const HWND hwnd = window.hWnd;
    const LPARAM line = (LPARAM)(text.IsEmpty() ? u"" : (const WCHAR*)text);
    if (OwnsWindow(hwnd)) {
        SendMessageW(hwnd, XE_WM_ADDLOG, (WPARAM)level, line);
        return;
    }
    // From another thread: a window that refuses hand-overs cannot run the line now
    // and its thread may be waiting for this one, so the line is held for it instead.
    {
        std::lock_guard<std::mutex> hold(RefusingLock());
        if (!IsWindow(hwnd)) return;
        if (Refusing().count(hwnd)) {
            // A copy of its own: the caller's text may share its buffer on this thread.
            HeldLines().push_back({hwnd, level, Xe_WString((const WCHAR*)line)});
            return;
        }
        ++LogSends()[hwnd];
    }
    SendMessageW(hwnd, XE_WM_ADDLOG, (WPARAM)level, line);
    std::lock_guard<std::mutex> hold(RefusingLock());
    auto it = LogSends().find(hwnd);
    if (it != LogSends().end() && --it->second <= 0) LogSends().erase(it);
}
