/*
 * Runs a function on a detached thread with cooperative pause and stop. The handle object and the
 * worker share one reference-counted control block, so either may go away first. Pause and stop
 * requests only change that block; the worker acts on them when it calls CheckPoint or
 * IsStopRequested, which find the block through a thread-local pointer. Nothing ends a worker by
 * force: TerminateThread asks, waits for a limited time and then lets go of the handle.
 */
#include "XeClassLib/Xe_Thread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <xeport/event.h>
#include <xeport/thread.h>

// Shared by the object that holds the handle and the worker; the last of the two
// to let go deletes it.
struct Xe_ThreadCtl {
    // One reference suits a detached worker; CreateThread raises the count to two when the object
    // keeps a handle as well.
    std::atomic<int> refs{1};
    std::mutex lock;
    std::condition_variable changed;
    // A nesting count, not a flag: two suspends need two resumes, while a stop request clears it
    // at once.
    int pause = 0;
    bool stop = false;
    bool finished = false;
    xeport::ClockEvent ended; // set with finished
    XE_THREAD_FUNC function = nullptr;
    void* parameter = nullptr;

    void Release() {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    // Asks the worker to stop and lets it pass its safe points.
    void RequestStop() {
        std::lock_guard<std::mutex> guard(lock);
        stop = true;
        pause = 0;
        changed.notify_all();
    }
    // Waits up to ms on the layer's clock; whether the worker has ended.
    bool WaitFinished(int ms) { return ended.Wait((DWORD)ms); }
};

namespace {

thread_local Xe_ThreadCtl* t_current = nullptr;

void ThreadMain(void* context) {
    Xe_ThreadCtl* ctl = static_cast<Xe_ThreadCtl*>(context);
    t_current = ctl;
    ctl->function(ctl->parameter);
    t_current = nullptr;
    {
        std::lock_guard<std::mutex> guard(ctl->lock);
        ctl->finished = true;
        ctl->changed.notify_all();
    }
    // Signalled before the worker gives up its reference, because Release may delete the block and
    // the event with it.
    ctl->ended.Set();
    ctl->Release();
}

const int kErrorNoFunction = 22; // EINVAL
const int kErrorTimeout = 1460;  // the wait ran out

} // namespace

Xe_Thread::Xe_Thread()
    : m_nLastError(0), m_nStartMark(0), m_pCtl(nullptr), m_pParam(nullptr), m_pFunc(nullptr) {}

Xe_Thread::Xe_Thread(Xe_Thread&& other) noexcept
    : m_nLastError(other.m_nLastError), m_nStartMark(other.m_nStartMark), m_pCtl(other.m_pCtl),
      m_pParam(other.m_pParam), m_pFunc(other.m_pFunc) {
    // The reference moves over without a change of the count, so the source must forget it or it
    // would be released twice.
    other.m_pCtl = nullptr;
}

Xe_Thread& Xe_Thread::operator=(Xe_Thread&& other) noexcept {
    if (&other == this) return *this;
    ReleaseHandle();
    m_nLastError = other.m_nLastError;
    m_nStartMark = other.m_nStartMark;
    m_pCtl = other.m_pCtl;
    m_pParam = other.m_pParam;
    m_pFunc = other.m_pFunc;
    other.m_pCtl = nullptr;
    return *this;
}

Xe_Thread::~Xe_Thread() {
    ReleaseHandle();
}

void Xe_Thread::ReleaseHandle() {
    if (m_pCtl) m_pCtl->Release();
    m_pCtl = nullptr;
}

int Xe_Thread::CreateThread(XE_THREAD_FUNC function, void* parameter, int, int detached) {
    if (!function) {
        m_nLastError = kErrorNoFunction;
        return -1;
    }
    if (!detached) ReleaseHandle();
    m_nStartMark = 1;

    Xe_ThreadCtl* ctl = new Xe_ThreadCtl;
    ctl->function = function;
    ctl->parameter = parameter;
    // Both references must exist before the start, since a short worker may call Release before
    // ThreadStartDetached returns.
    if (!detached) ctl->refs.store(2);

    // Held before the start: the worker may pause itself through this object at once.
    if (!detached) m_pCtl = ctl;
    const int rc = xeport::ThreadStartDetached(ThreadMain, ctl);
    if (rc != 0) {
        if (!detached) m_pCtl = nullptr;
        // No worker took up its reference, so the block is deleted directly whatever the count
        // says.
        delete ctl;
        m_nLastError = rc;
        return -1;
    }
    return 0;
}

int Xe_Thread::BeginThread(int) {
    return CreateThread(m_pFunc, m_pParam, 0, 0);
}

int Xe_Thread::SetThreadFunc(XE_THREAD_FUNC function, void* parameter) {
    if (!function) {
        m_nLastError = kErrorNoFunction;
        return -1;
    }
    m_pFunc = function;
    // A null parameter keeps the one stored earlier; SetThreadParam is the way to clear it.
    if (parameter) m_pParam = parameter;
    return 0;
}

int Xe_Thread::SetThreadParam(void* parameter) {
    m_pParam = parameter;
    return 0;
}

int Xe_Thread::SuspendThread() {
    if (!m_pCtl) return -1;
    std::lock_guard<std::mutex> guard(m_pCtl->lock);
    return m_pCtl->pause++;
}

int Xe_Thread::ResumeThread() {
    if (!m_pCtl) return -1;
    std::lock_guard<std::mutex> guard(m_pCtl->lock);
    const int previous = m_pCtl->pause;
    // Only the step from 1 to 0 wakes the worker: at a count of 2 the first resume returns 2 and
    // the worker stays paused.
    if (previous > 0 && --m_pCtl->pause == 0) m_pCtl->changed.notify_all();
    return previous;
}

int Xe_Thread::WaitThread() {
    if (!m_pCtl) return -1;
    if (m_pCtl->WaitFinished(WAIT_MS)) return 0;
    // After a timeout the stop request stands and the handle is kept, so a later call can wait
    // again.
    m_pCtl->RequestStop();
    return WAIT_TIMEOUT_RESULT;
}

int Xe_Thread::TerminateThread() {
    if (!m_pCtl) return 0;
    m_pCtl->RequestStop();
    const bool ended = m_pCtl->WaitFinished(WAIT_MS);
    // The handle goes even after a timeout; a worker that still runs keeps the block alive through
    // its own reference.
    ReleaseHandle();
    if (ended) return 0;
    m_nLastError = kErrorTimeout;
    return -1;
}

int Xe_Thread::StopThread(int leaveRunning) {
    if (!m_pCtl || leaveRunning) return 0;
    return TerminateThread();
}

int Xe_Thread::IsFinished() const {
    if (!m_pCtl) return 0;
    std::lock_guard<std::mutex> guard(m_pCtl->lock);
    return m_pCtl->finished ? 1 : 0;
}

int Xe_Thread::CheckPoint() {
    Xe_ThreadCtl* ctl = t_current;
    if (!ctl) return 0;
    std::unique_lock<std::mutex> guard(ctl->lock);
    while (ctl->pause > 0 && !ctl->stop) ctl->changed.wait(guard);
    return ctl->stop ? 1 : 0;
}

int Xe_Thread::IsStopRequested() {
    Xe_ThreadCtl* ctl = t_current;
    if (!ctl) return 0;
    std::lock_guard<std::mutex> guard(ctl->lock);
    return ctl->stop ? 1 : 0;
}
