#include <xeport/thread.h>

#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <list>
#include <mutex>
#include <new>
#include <vector>

namespace {

// The system's threads behave as detached ones, but each is joined once its work has
// ended: a thread still tearing itself down when the process exits races the leak scan
// and the run-time's own exit (seen as a crash of the sanitizer's tracer). A start takes
// the threads already gone; the process's exit waits for those whose work has ended,
// which never waits for work, only for the last steps of a thread's exit.
struct Record {
    pthread_t id{};
    bool started = false; // id is set
    bool done = false;    // the entry has returned
};

struct Start {
    xeport::ThreadEntry entry;
    void* context;
    Record* record;
};

std::mutex g_lock;
std::list<Record> g_threads;
std::once_flag g_exitHook;

// A thread signals its end from inside its work, an instant before it is marked done:
// the exit gives such threads this long to be marked.
const long kExitGraceNs = 10L * 1000 * 1000;

long NowNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000L + t.tv_nsec;
}

// A starter may hold locks that a thread's last steps (its thread-local clean-up) take,
// so a start never blocks on a thread.
void ReapGone() {
    std::lock_guard<std::mutex> guard(g_lock);
    for (auto it = g_threads.begin(); it != g_threads.end();) {
        if (it->started && it->done && pthread_tryjoin_np(it->id, nullptr) == 0)
            it = g_threads.erase(it);
        else
            ++it;
    }
}

void JoinEnded() {
    const pthread_t self = pthread_self();
    const long deadline = NowNs() + kExitGraceNs;
    for (;;) {
        std::vector<pthread_t> ended;
        bool working = false;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            for (auto it = g_threads.begin(); it != g_threads.end();) {
                if (it->started && pthread_equal(it->id, self)) {
                    ++it;
                } else if (it->started && it->done) {
                    ended.push_back(it->id);
                    it = g_threads.erase(it);
                } else {
                    working = true;
                    ++it;
                }
            }
        }
        for (pthread_t id : ended) pthread_join(id, nullptr);
        if (!working || NowNs() >= deadline) return;
        const timespec pause{0, 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

void* Run(void* start) {
    const Start s = *static_cast<Start*>(start);
    delete static_cast<Start*>(start);
    s.entry(s.context);
    std::lock_guard<std::mutex> guard(g_lock);
    s.record->done = true;
    return nullptr;
}

} // namespace

namespace xeport {

int ThreadStartDetached(ThreadEntry entry, void* context) {
    if (!entry) return EINVAL;
    std::call_once(g_exitHook, [] { std::atexit(JoinEnded); });
    ReapGone();
    Record* record;
    try {
        std::lock_guard<std::mutex> guard(g_lock);
        g_threads.emplace_back();
        record = &g_threads.back();
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
    Start* start = new (std::nothrow) Start{entry, context, record};
    pthread_t id;
    const int rc = start ? pthread_create(&id, nullptr, Run, start) : ENOMEM;
    std::lock_guard<std::mutex> guard(g_lock);
    if (rc != 0) {
        delete start;
        for (auto it = g_threads.begin(); it != g_threads.end(); ++it)
            if (&*it == record) {
                g_threads.erase(it);
                break;
            }
        return rc;
    }
    record->id = id;
    record->started = true;
    return 0;
}

} // namespace xeport
