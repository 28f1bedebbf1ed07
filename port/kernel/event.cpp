// Events with waits measured on the layer's clock. A wait on the system's clock sleeps
// until its limit; one on a pinned clock sleeps until the event is set or the clock is
// told to have moved, then looks at the clock again.
#include <xeport/event.h>

#include <xeport/assert.h>
#include <xeport/clock.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

struct xeport::ClockEvent::State {
    std::mutex mu;
    std::condition_variable cv;
    std::atomic<bool> set{false};
    uint64_t clockMoves = 0; // under mu: bumped whenever the layer's clock is moved
    struct Entry {
        Waker waker = nullptr;
        void* context = nullptr;
        int id = 0;
    } wakers[4];
    int nextId = 1;
};

namespace {

using State = xeport::ClockEvent::State;

// The states that wait with a limit on the layer's clock; the clock listener wakes
// them. Lock order: the clock's listener lock, this one, then a state's.
std::mutex g_waitersLock;
std::multiset<State*>& Waiters() {
    static std::multiset<State*>* waiters = new std::multiset<State*>;
    return *waiters;
}

void OnClockMoved(void*) {
    std::lock_guard<std::mutex> hold(g_waitersLock);
    for (State* s : Waiters()) {
        std::lock_guard<std::mutex> guard(s->mu);
        ++s->clockMoves;
        s->cv.notify_all();
    }
}

// The clock listener is there only while some wait needs it, so that waits do not
// hold one of the clock's few listener places for good. Lock order: this lock, then
// the clock's listener lock; never the waiters' lock with either.
std::mutex g_listenLock;
int g_listening = 0;
int g_listenerId = 0;

// Registers a state as waiting on the layer's clock for the life of the object.
struct Registration {
    explicit Registration(State* s) {
        {
            std::lock_guard<std::mutex> hold(g_listenLock);
            if (g_listening++ == 0) g_listenerId = xeport::ClockAddListener(&OnClockMoved, nullptr);
            XE_ASSERT(g_listenerId != 0);
        }
        std::lock_guard<std::mutex> hold(g_waitersLock);
        it = Waiters().insert(s);
    }
    ~Registration() {
        {
            std::lock_guard<std::mutex> hold(g_waitersLock);
            Waiters().erase(it);
        }
        std::lock_guard<std::mutex> hold(g_listenLock);
        if (--g_listening == 0) {
            xeport::ClockRemoveListener(g_listenerId);
            g_listenerId = 0;
        }
    }
    std::multiset<State*>::iterator it;
};

bool WaitOnSystemClock(State* s, DWORD ms) {
    std::unique_lock<std::mutex> lock(s->mu);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!s->set.load()) {
        if (s->cv.wait_until(lock, until) == std::cv_status::timeout) return s->set.load();
    }
    return true;
}

bool WaitOnLayerClock(State* s, DWORD ms) {
    // The measure begins at the call: a move of the clock while the wait registers
    // counts.
    bool pinned = xeport::ClockIsPinned();
    uint64_t start = xeport::ClockTickMs();
    Registration registered(s);
    std::unique_lock<std::mutex> lock(s->mu);
    for (;;) {
        if (s->set.load()) return true;
        // A clock pinned or let go during the wait starts the measure again: ticks of
        // the two clocks do not compare.
        if (xeport::ClockIsPinned() != pinned) {
            pinned = !pinned;
            start = xeport::ClockTickMs();
        }
        const uint64_t passed = xeport::ClockTickMs() - start;
        if (passed >= ms) return false;
        const uint64_t moves = s->clockMoves;
        if (pinned)
            s->cv.wait(lock, [&] { return s->set.load() || s->clockMoves != moves; });
        else
            s->cv.wait_for(lock, std::chrono::milliseconds(ms - passed));
    }
}

} // namespace

namespace xeport {

ClockEvent::ClockEvent() : m_pState(new State) {}

ClockEvent::~ClockEvent() {
    delete m_pState;
}

void ClockEvent::Set() {
    std::lock_guard<std::mutex> guard(m_pState->mu);
    m_pState->set.store(true);
    m_pState->cv.notify_all();
    for (const State::Entry& e : m_pState->wakers)
        if (e.waker) e.waker(e.context);
}

void ClockEvent::Reset() {
    m_pState->set.store(false);
}

bool ClockEvent::IsSet() const {
    return m_pState->set.load();
}

bool ClockEvent::Wait(DWORD ms, WaitClock clock) {
    if (m_pState->set.load()) return true;
    if (ms == kWaitForever) {
        std::unique_lock<std::mutex> lock(m_pState->mu);
        m_pState->cv.wait(lock, [&] { return m_pState->set.load(); });
        return true;
    }
    return clock == WaitClock::System ? WaitOnSystemClock(m_pState, ms)
                                      : WaitOnLayerClock(m_pState, ms);
}

int ClockEvent::AddWaker(Waker waker, void* context) {
    XE_ASSERT(waker != nullptr);
    std::lock_guard<std::mutex> guard(m_pState->mu);
    for (State::Entry& e : m_pState->wakers) {
        if (!e.waker) {
            e = {waker, context, m_pState->nextId++};
            return e.id;
        }
    }
    return 0;
}

void ClockEvent::RemoveWaker(int id) {
    std::lock_guard<std::mutex> guard(m_pState->mu);
    for (State::Entry& e : m_pState->wakers)
        if (e.waker && e.id == id) e = {};
}

void ClockSleep(DWORD ms) {
    ClockEvent never;
    never.Wait(ms, WaitClock::Layer);
}

int ClockWaiterCount() {
    std::lock_guard<std::mutex> hold(g_waitersLock);
    return (int)Waiters().size();
}

} // namespace xeport
