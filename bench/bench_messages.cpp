// Messages per second through the window layer against GLib's main context doing
// the same work: posting and dispatching on one thread (PostMessageW + pumping
// against g_main_context_invoke + iterations), and a call handled on another
// thread with the caller waiting for it (SendMessageW against
// g_main_context_invoke to a context that a second thread runs, plus a wait for
// the handler to finish).
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <benchmark/benchmark.h>

#include <xeport/user.h>

#ifdef XE_BENCH_GLIB
#include <glib.h>
#endif

namespace {

// Both sides' counting handlers make this same increment, so it costs each of them alike. Relaxed
// order is enough because no other data is published through it.
std::atomic<int64_t> g_handled{0};

// Answers wParam plus one, so the cross-thread call, which sends 1, gets 2 back, the same value
// Answer stores on the GLib side.
LRESULT CALLBACK CountProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_USER) {
        g_handled.fetch_add(1, std::memory_order_relaxed);
        return (LRESULT)w + 1;
    }
    return DefWindowProcW(h, msg, w, l);
}

// A class name can be registered only once per process, while each benchmark run comes through
// here, sometimes on a new thread. The static initializer runs once even when threads meet in it.
// The window belongs to the calling thread, which must pump its messages and destroy it.
HWND MakeCounter() {
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = CountProc;
        wc.lpszClassName = u"XeBenchCounter";
        return RegisterClassExW(&wc);
    }();
    (void)atom;
    return CreateWindowExW(0, u"XeBenchCounter", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
}

void PostDispatch_Layer(benchmark::State& state) {
    const int batch = (int)state.range(0);
    HWND w = MakeCounter();
    MSG m;
    for (auto _ : state) {
        // The whole batch is queued before any of it is dispatched: with 64, 64 posts and then 64
        // dispatches, until PeekMessageW finds the queue empty.
        for (int i = 0; i < batch; ++i) PostMessageW(w, WM_USER, (WPARAM)i, 0);
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    DestroyWindow(w);
    state.SetItemsProcessed(state.iterations() * batch);
}

void CrossThreadSend_Layer(benchmark::State& state) {
    std::atomic<HWND> target{nullptr};
    std::atomic<DWORD> tid{0};
    std::thread owner([&] {
        HWND w = MakeCounter();
        MSG m;
        // Makes sure this thread has a message queue before its id is handed out, since
        // PostThreadMessageW fails for a thread without one.
        PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
        tid = GetWindowThreadProcessId(w, nullptr);
        // Stored last: the caller waits for target alone, so tid must already be set by then.
        target = w;
        while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
        DestroyWindow(w);
    });
    while (!target) std::this_thread::yield();
    LRESULT sum = 0;
    for (auto _ : state) sum += SendMessageW(target, WM_USER, 1, 0);
    benchmark::DoNotOptimize(sum);
    // WM_QUIT makes GetMessageW return 0, which ends the owner's loop and lets it destroy its
    // window. Without it the join would wait forever.
    PostThreadMessageW(tid, WM_QUIT, 0, 0);
    owner.join();
    state.SetItemsProcessed(state.iterations());
}

#ifdef XE_BENCH_GLIB

gboolean CountOnce(gpointer) {
    g_handled.fetch_add(1, std::memory_order_relaxed);
    // Removing the source makes it run once. If it stayed, the draining loop in PostDispatch_GLib
    // would never run dry.
    return G_SOURCE_REMOVE;
}

void PostDispatch_GLib(benchmark::State& state) {
    const int batch = (int)state.range(0);
    // A context of its own that this thread does not own: invoke queues an idle
    // source and the iterations run it, as posting and pumping do.
    GMainContext* ctx = g_main_context_new();
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) g_main_context_invoke(ctx, CountOnce, nullptr);
        while (g_main_context_iteration(ctx, FALSE)) {
        }
    }
    g_main_context_unref(ctx);
    state.SetItemsProcessed(state.iterations() * batch);
}

// One call's answer, shared by the waiting caller and the loop's thread. The mutex guards done and
// value.
struct Call {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    int value = 0;
};

gboolean Answer(gpointer data) {
    auto* c = (Call*)data;
    std::lock_guard<std::mutex> lock(c->mutex);
    c->value = 2;
    c->done = true;
    c->cv.notify_one();
    return G_SOURCE_REMOVE;
}

gboolean Quit(gpointer loop) {
    g_main_loop_quit((GMainLoop*)loop);
    return G_SOURCE_REMOVE;
}

void CrossThreadSend_GLib(benchmark::State& state) {
    GMainContext* ctx = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(ctx, FALSE);
    std::atomic<bool> running{false};
    std::thread owner([&] {
        // Takes ownership of the context, so the invoke below runs its function at once on this
        // thread. Once running is true, the caller's own invokes are queued for this thread.
        g_main_context_push_thread_default(ctx);
        g_main_context_invoke(
            ctx,
            [](gpointer r) -> gboolean {
                *(std::atomic<bool>*)r = true;
                return G_SOURCE_REMOVE;
            },
            &running);
        g_main_loop_run(loop);
        g_main_context_pop_thread_default(ctx);
    });
    while (!running) std::this_thread::yield();
    int64_t sum = 0;
    Call call;
    for (auto _ : state) {
        // No lock is needed here: the previous Answer has made its writes and the next one is not
        // queued yet.
        call.done = false;
        g_main_context_invoke(ctx, Answer, &call);
        std::unique_lock<std::mutex> lock(call.mutex);
        // The predicate covers an answer that came before the wait began, as well as spurious
        // wakeups.
        call.cv.wait(lock, [&] { return call.done; });
        sum += call.value;
    }
    benchmark::DoNotOptimize(sum);
    // Sent as a source so that it runs inside the loop; a quit called before g_main_loop_run
    // started would be lost.
    g_main_context_invoke(ctx, Quit, loop);
    owner.join();
    g_main_loop_unref(loop);
    g_main_context_unref(ctx);
    state.SetItemsProcessed(state.iterations());
}

#endif

} // namespace

BENCHMARK(PostDispatch_Layer)->Name("PostDispatch/layer")->Arg(1)->Arg(64);
// Measured by wall clock, because the caller sleeps while the other thread works and its own CPU
// time would leave that out.
BENCHMARK(CrossThreadSend_Layer)->Name("CrossThreadSend/layer")->UseRealTime();
#ifdef XE_BENCH_GLIB
BENCHMARK(PostDispatch_GLib)->Name("PostDispatch/glib")->Arg(1)->Arg(64);
BENCHMARK(CrossThreadSend_GLib)->Name("CrossThreadSend/glib")->UseRealTime();
#endif
