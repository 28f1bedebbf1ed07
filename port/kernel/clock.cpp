/*
 * Supplies tick and wall-clock time, either from the system clocks or from a pinned pair of values
 * that stands still until a caller moves it. The Win32 time functions read through ClockTickMs and
 * ClockUnixMs, so pinning changes them all together. Each writer changes the atomics first, then
 * wakes the sleepers, then tells the listeners. Sleep waits on the pinned tick while the clock is
 * pinned and on real time otherwise. The sleeper list and the listener table each have a mutex of
 * their own.
 */
#include <xeport/clock.h>
#include <xeport/synch.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Readers load this flag with acquire before a pinned value, and ClockPin stores it last with
// release, so a thread that sees true also sees the tick and time stored before it.
std::atomic<bool> g_pinned{false};
std::atomic<uint64_t> g_tick{0};
std::atomic<int64_t> g_unix{0};

// 1601-01-01 to 1970-01-01 in 100 ns units.
constexpr uint64_t kFileTimeEpoch = 116444736000000000ull;

uint64_t SystemTickMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
}

int64_t SystemUnixMs() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

struct Listener {
    xeport::ClockListener fn;
    void* context;
    int id;
};
constexpr int kMaxListeners = 8;
std::mutex g_listenMutex;
Listener g_listeners[kMaxListeners];
int g_nextListenerId = 1;

// The mutex is held through the calls, so once ClockRemoveListener returns, the removed listener
// is neither running nor called again. It is not recursive: a listener must not add or remove
// listeners or move the clock.
void NotifyListeners() {
    std::lock_guard<std::mutex> lock(g_listenMutex);
    for (const Listener& l : g_listeners)
        if (l.fn)
            l.fn(l.context);
}

// Threads in Sleep on the pinned clock, each with the tick it waits for. The
// clock's writers wake those whose tick has come and take them off the list.
struct Sleeper {
    uint64_t until;
    bool woken;
};
std::mutex g_sleepMutex;
std::condition_variable g_sleepWake;
std::vector<Sleeper*> g_sleepers;

// Writers change the atomics before taking the mutex here, and Sleep reads them and queues itself
// under the same mutex. A sleeper is therefore either on the list in time or has read the new
// tick, and no wake-up is lost.
void WakeSleepers() {
    std::lock_guard<std::mutex> lock(g_sleepMutex);
    const bool pinned = g_pinned.load(std::memory_order_acquire);
    const uint64_t now = g_tick.load(std::memory_order_relaxed);
    bool any = false;
    for (Sleeper* s : g_sleepers)
        if (!pinned || s->until <= now) {
            s->woken = true;
            any = true;
        }
    if (!any) return;
    // The entries live on the sleeping threads' stacks. They leave the list before the mutex is
    // released, so no pointer outlasts the Sleep call that owns it.
    g_sleepers.erase(std::remove_if(g_sleepers.begin(), g_sleepers.end(), [](Sleeper* s) { return s->woken; }),
                     g_sleepers.end());
    g_sleepWake.notify_all();
}

// Rounds towards minus infinity, which keeps milliseconds positive before 1970: -1 ms gives second
// -1, and -1 - (-1000) leaves 999 ms.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

} // namespace

namespace xeport {

uint64_t ClockTickMs() {
    return g_pinned.load(std::memory_order_acquire) ? g_tick.load(std::memory_order_relaxed)
                                                    : SystemTickMs();
}

int64_t ClockUnixMs() {
    return g_pinned.load(std::memory_order_acquire) ? g_unix.load(std::memory_order_relaxed)
                                                    : SystemUnixMs();
}

void ClockPin(uint64_t tickMs, int64_t unixMs) {
    g_tick.store(tickMs, std::memory_order_relaxed);
    g_unix.store(unixMs, std::memory_order_relaxed);
    g_pinned.store(true, std::memory_order_release);
    WakeSleepers();
    NotifyListeners();
}

// Does nothing on an unpinned clock. A negative ms moves both values back, since the unsigned
// addition to the tick wraps.
void ClockAdvance(int64_t ms) {
    if (!g_pinned.load(std::memory_order_acquire))
        return;
    g_tick.fetch_add((uint64_t)ms, std::memory_order_relaxed);
    g_unix.fetch_add(ms, std::memory_order_relaxed);
    WakeSleepers();
    NotifyListeners();
}

void ClockUnpin() {
    g_pinned.store(false, std::memory_order_release);
    WakeSleepers();
    NotifyListeners();
}

int ClockSleeperCount() {
    std::lock_guard<std::mutex> lock(g_sleepMutex);
    return (int)g_sleepers.size();
}

// Takes the first free slot and returns its id, or 0 when all kMaxListeners slots are in use; real
// ids start at 1.
int ClockAddListener(ClockListener listener, void* context) {
    std::lock_guard<std::mutex> lock(g_listenMutex);
    for (Listener& l : g_listeners) {
        if (!l.fn) {
            l = {listener, context, g_nextListenerId++};
            return l.id;
        }
    }
    return 0;
}

void ClockRemoveListener(int id) {
    std::lock_guard<std::mutex> lock(g_listenMutex);
    for (Listener& l : g_listeners)
        if (l.fn && l.id == id)
            l = {};
}

bool ClockIsPinned() { return g_pinned.load(std::memory_order_acquire); }

void UnixMsToSystemTime(int64_t unixMs, bool local, SYSTEMTIME* st) {
    const int64_t secs = FloorDiv(unixMs, 1000);
    const time_t t = (time_t)secs;
    struct tm tmv {};
    if (local) {
        localtime_r(&t, &tmv);
    } else {
        gmtime_r(&t, &tmv);
    }
    st->wYear = (WORD)(tmv.tm_year + 1900);
    st->wMonth = (WORD)(tmv.tm_mon + 1);
    st->wDayOfWeek = (WORD)tmv.tm_wday;
    st->wDay = (WORD)tmv.tm_mday;
    st->wHour = (WORD)tmv.tm_hour;
    st->wMinute = (WORD)tmv.tm_min;
    st->wSecond = (WORD)tmv.tm_sec;
    st->wMilliseconds = (WORD)(unixMs - secs * 1000);
}

bool LocalTimeOf(int64_t seconds, std::tm& out) {
    const time_t t = (time_t)seconds;
    return localtime_r(&t, &out) != nullptr;
}

bool LocalOffsetAt(int64_t seconds, int64_t& offset) {
    std::tm local{};
    if (!LocalTimeOf(seconds, local)) return false;
    offset = (int64_t)local.tm_gmtoff;
    return true;
}

} // namespace xeport

// The cast keeps the low 32 bits, so the value wraps to 0 after 2^32 ms, about 49.7 days.
DWORD GetTickCount() { return (DWORD)xeport::ClockTickMs(); }

ULONGLONG GetTickCount64() { return xeport::ClockTickMs(); }

void Sleep(DWORD ms) {
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    uint64_t left = ms;
    {
        std::unique_lock<std::mutex> lock(g_sleepMutex);
        if (g_pinned.load(std::memory_order_acquire)) {
            const uint64_t start = g_tick.load(std::memory_order_relaxed);
            Sleeper me{start + ms, false};
            g_sleepers.push_back(&me);
            g_sleepWake.wait(lock, [&] { return me.woken; });
            if (g_pinned.load(std::memory_order_acquire)) return;
            // Unpinned meanwhile: the part the pinned clock did not cover is slept.
            const uint64_t moved = g_tick.load(std::memory_order_relaxed) - start;
            // Sleep(100) begun at tick 1000 and unpinned at tick 1030 has 30 ms behind it and
            // sleeps the other 70 in real time, after the mutex is released.
            left = moved >= ms ? 0 : ms - moved;
        }
    }
    if (left) std::this_thread::sleep_for(std::chrono::milliseconds(left));
}

void GetSystemTime(LPSYSTEMTIME st) { xeport::UnixMsToSystemTime(xeport::ClockUnixMs(), false, st); }

void GetLocalTime(LPSYSTEMTIME st) { xeport::UnixMsToSystemTime(xeport::ClockUnixMs(), true, st); }

void GetSystemTimeAsFileTime(LPFILETIME ft) {
    const uint64_t v = (uint64_t)(xeport::ClockUnixMs() * 10000 + (int64_t)kFileTimeEpoch);
    ft->dwLowDateTime = (DWORD)v;
    ft->dwHighDateTime = (DWORD)(v >> 32);
}

