// Jobs, busy signals, callbacks and log lines that workers hand to the hidden window of
// a user-interface thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <xeport/clock.h>
#include <xeport/event.h>
#include <xeport/threadid.h>
#include <xeport/user.h>

#include "XePlatformLib/Xe_DataObject.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalWnd32.h"
#include "global_test_util.h"
#include "recording_host.h"

namespace {

class Receiver : public Xe_CommBase {
public:
    LONG SetStream(Xe_CommParam*) override {
        ++streams;
        thread = GetCurrentThreadId();
        return 0;
    }
    LONG SetDSList(Xe_CommParam*) override { return 0; }
    LONG SetNextData(Xe_CommParam*) override { return 0; }
    int streams = 0;
    DWORD thread = 0;
};

class Callback : public Xe_ProtocolObject {
public:
    int CallBackFromMainWnd(void* data) override {
        seen = data;
        thread = GetCurrentThreadId();
        return 0;
    }
    int GetDataset(XE_PROTOCOLPARAM*) override { return 0; }
    int GetNextData(XE_PROTOCOLPARAM*) override { return 0; }
    int GetScript(XE_PROTOCOLPARAM*) override { return 0; }
    void Stop() override {}
    void* seen = nullptr;
    DWORD thread = 0;
};

// Pumps the calling thread's queue until done is set.
void PumpUntil(const std::atomic<bool>& done) {
    MSG msg;
    while (!done) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        std::this_thread::yield();
    }
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// Runs the work on a worker thread while the calling thread pumps its messages.
void OnWorker(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    PumpUntil(done);
    worker.join();
}

struct HandOver : ::testing::Test {
    Xe_PlatformGlobal global;
    RecordingHost host;
    Receiver receiver;
    void SetUp() override { global.SetEventHandler(&host); }
    void TearDown() override { global.SetEventHandler(nullptr); }
    Xe_CommParam* Job() {
        Xe_CommParam* job = global.GetCacheMng()->m_jobs.GetEmptyComm();
        job->m_pReceiver = &receiver;
        job->m_pWindowContainer = &global;
        job->m_nJobType = XE_JOB_DOCUMENT;
        return job;
    }
    // A job that shows the busy state (no receiver) or one that does not.
    Xe_CommParam* BusyJob(bool shows) {
        Xe_CommParam* job = Job();
        job->m_bUseWaitCursor = 0;
        if (shows) job->m_pReceiver = nullptr;
        return job;
    }
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : host.calls) n += c == call;
        return n;
    }
};

TEST_F(HandOver, OnTheOwnThreadTheJobIsDeliveredBeforeTheCallReturns) {
    Xe_CommParam* job = Job();
    global.RunThread(job);
    EXPECT_EQ(1, receiver.streams);
    EXPECT_EQ(0, job->m_bHandOverLost);
}

TEST_F(HandOver, FromAWorkerTheJobReachesTheOwningThread) {
    Xe_CommParam* job = Job();
    job->m_bOnWorker = 1;
    OnWorker([&] { global.RunThread(job); });
    EXPECT_EQ(1, receiver.streams);
    EXPECT_EQ(GetCurrentThreadId(), receiver.thread);
    EXPECT_EQ(0, job->m_bHandOverLost);
}

TEST_F(HandOver, ABusyBeginFromAWorkerIsCountedOnTheOwningThread) {
    Xe_CommParam* job = BusyJob(true);
    job->m_bOnWorker = 1;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        global.ShowProcDlg(job, 1);
        global.ShowProcDlg(job, 0);
        done = true;
    });
    PumpUntil(done);
    worker.join();
    EXPECT_EQ(nullptr, *job->m_ppSyncEvent);
    EXPECT_EQ(1, Count("OnCommunication(1,0)"));
    EXPECT_EQ(1, Count("OnCommunication(0,0)"));
}

TEST_F(HandOver, AWindowGoneDuringTheRetryEndsItAtOnce) {
    XeGetHandOverSettings().nPostRetryMs = 600000;
    Xe_CommParam* job = Job();
    job->m_bOnWorker = 1;
    Xe_PlatformGlobalWnd32* window = global.m_pOwnerWindow;
    window->Destroy();
    std::thread worker([&] { global.RunThread(job); });
    worker.join();
    XeGetHandOverSettings().nPostRetryMs = 30000;
    EXPECT_EQ(0, receiver.streams);
    EXPECT_EQ(1, job->m_bHandOverLost);
    EXPECT_EQ(1, job->m_bStop);
    // The job stays in the pool until it is cleared.
    EXPECT_LE(0, global.GetCacheMng()->m_jobs.IndexOf(job));
}

// A queue that takes no more: each offer of a hand-over is refused until it drains.
struct FullQueue {
    static constexpr UINT kFiller = WM_APP + 77;
    FullQueue() {
        while (PostThreadMessageW(GetCurrentThreadId(), kFiller, 0, 0)) ++count;
    }
    ~FullQueue() { Drain(); }
    void Drain() {
        MSG msg;
        while (PeekMessageW(&msg, (HWND)-1, kFiller, kFiller, PM_REMOVE)) {
        }
    }
    int count = 0;
};

// A job handed over from a worker thread of its own; done once the hand-over returned.
struct WorkerHandOver {
    WorkerHandOver(Xe_PlatformGlobal& global, Xe_CommParam* handed) : job(handed) {
        job->m_bOnWorker = 1;
        thread = std::thread([&global, this] {
            global.RunThread(job);
            done = true;
        });
    }
    ~WorkerHandOver() { thread.join(); }
    Xe_CommParam* job;
    std::atomic<bool> done{false};
    std::thread thread;
};

// The pause between offers and the retry time are measured on one clock, the layer's:
// with it pinned a worker neither spins for ever nor gives up by real time.
TEST_F(HandOver, AFullQueueIsOfferedAgainOnTheLayersClock) {
    xeport::ClockPin(1000, 0);
    XeGetHandOverSettings().nPostRetryMs = 1000;
    {
        FullQueue full;
        ASSERT_GT(full.count, 0);
        WorkerHandOver run(global, Job());
        while (!run.done)
            if (xeport::ClockWaiterCount() > 0) xeport::ClockAdvance(10);
        EXPECT_EQ(1, run.job->m_bHandOverLost);
        EXPECT_GE(xeport::ClockTickMs(), 2000u);
    }
    {
        FullQueue full;
        WorkerHandOver run(global, Job());
        // Room made while the worker pauses: its next offer, 10 ms on, is taken.
        while (xeport::ClockWaiterCount() == 0) std::this_thread::yield();
        full.Drain();
        xeport::ClockAdvance(10);
        PumpUntil(run.done);
        EXPECT_EQ(1, receiver.streams);
        EXPECT_EQ(0, run.job->m_bHandOverLost);
    }
    XeGetHandOverSettings().nPostRetryMs = 30000;
    xeport::ClockUnpin();
}

// A hand-over a worker waits on, with the message it queues.
struct WaitCase {
    const char* name;
    UINT message;
    std::function<void(Xe_PlatformGlobal&, Xe_CommParam*)> handOver;
};

std::vector<WaitCase> JobHandOvers() {
    return {
        {"job", XE_WM_PROCTHREAD, [](Xe_PlatformGlobal& g, Xe_CommParam* j) { g.RunThread(j); }},
        {"busy begin", XE_WM_PROCDLG,
         [](Xe_PlatformGlobal& g, Xe_CommParam* j) { g.ShowProcDlg(j, 1); }},
    };
}

// A worker whose message is already queued when the window goes away is let go, its
// job stopped, and the handler never runs: whether the window ends itself or is torn
// down as a plain window of its thread, its queue goes with it.
TEST_F(HandOver, AWindowGoneWithTheMessageQueuedLetsTheWorkerGo) {
    const struct {
        const char* name;
        std::function<void(Xe_PlatformGlobalWnd32*)> destroy;
    } ends[] = {
        {"its own end", [](Xe_PlatformGlobalWnd32* w) { w->Destroy(); }},
        {"torn down", [](Xe_PlatformGlobalWnd32* w) { ::DestroyWindow(w->m_hWnd); }},
    };
    for (const auto& end : ends)
    for (const auto& c : JobHandOvers()) {
        SCOPED_TRACE(std::string(end.name) + ", " + c.name);
        Xe_PlatformGlobal owner;
        owner.SetEventHandler(&host);
        Xe_CommParam* job = owner.GetCacheMng()->m_jobs.GetEmptyComm();
        job->m_pReceiver = c.message == XE_WM_PROCDLG ? nullptr : &receiver;
        job->m_pWindowContainer = &owner;
        job->m_nJobType = XE_JOB_DOCUMENT;
        job->m_bOnWorker = 1;
        Xe_PlatformGlobalWnd32* window = owner.m_pOwnerWindow;
        const HWND hwnd = window->m_hWnd;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            c.handOver(owner, job);
            done = true;
        });
        MSG msg;
        while (!PeekMessageW(&msg, hwnd, c.message, c.message, PM_NOREMOVE))
            std::this_thread::yield();
        end.destroy(window);
        // Nothing pumps after this: a worker left waiting never returns.
        for (int i = 0; i < 5000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!done) {
            worker.detach();
            FAIL() << "the worker still waits on the window gone";
        }
        worker.join();
        EXPECT_EQ(0, receiver.streams);
        EXPECT_EQ(1, job->m_bHandOverLost);
        EXPECT_EQ(1, job->m_bStop);
        EXPECT_EQ(0, Count("OnCommunication(1,0)"));
        owner.SetEventHandler(nullptr);
    }
}

TEST_F(HandOver, AHandOverNobodyTakesEndsWhenItsTimeRunsOut) {
    XeGetHandOverSettings().nPostRetryMs = 0;
    Xe_CommParam* job = Job();
    job->m_bOnWorker = 1;
    // A job whose thread has no window: nothing happens and nobody waits.
    job->m_nCreatorThread = GetCurrentThreadId() + 12345;
    std::thread worker([&] { global.RunThread(job); });
    worker.join();
    XeGetHandOverSettings().nPostRetryMs = 30000;
    EXPECT_EQ(0, job->m_bHandOverLost);
    EXPECT_EQ(0, receiver.streams);
}

// Waits, without running messages, until the window's queue holds the message.
bool Queued(HWND hwnd, UINT message, int ms = 5000) {
    MSG msg;
    const ULONGLONG start = GetTickCount64();
    while (!PeekMessageW(&msg, hwnd, message, message, PM_NOREMOVE)) {
        if (GetTickCount64() - start > (ULONGLONG)ms) return false;
        std::this_thread::yield();
    }
    return true;
}

// What a worker of the clearing cases does and what it saw.
struct Waiting {
    std::function<void()> handOver;
    std::atomic<bool> returned{false};
};

void RunWaiting(void* parameter) {
    auto* waiting = static_cast<Waiting*>(parameter);
    waiting->handOver();
    waiting->returned = true;
}

// Clearing the jobs on the user-interface thread cannot run the handlers its workers
// wait for: those workers are let go and joined, and their jobs freed with the rest.
TEST_F(HandOver, ClearingTheJobsLetsGoTheWorkersWaitingForThisThread) {
    Callback callback;
    int data = 0;
    const DWORD ui = GetCurrentThreadId();
    std::vector<WaitCase> cases = JobHandOvers();
    cases.push_back(
        {"callback", XE_WM_CALLBACKFROMMAINWND, [&](Xe_PlatformGlobal& g, Xe_CommParam*) {
             g.CallBackFromMainWnd((int)ui, &callback, &data);
         }});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Xe_CommParam* job = BusyJob(true);
        job->m_bOnWorker = 1;
        Waiting waiting;
        waiting.handOver = [&] { c.handOver(global, job); };
        ASSERT_EQ(0, job->m_thread.CreateThread(RunWaiting, &waiting));
        ASSERT_TRUE(Queued(global.m_pOwnerWindow->m_hWnd, c.message));
        global.GetCacheMng()->Clear();
        // Joined, not left behind: the worker has come back and its job is gone.
        EXPECT_TRUE(waiting.returned);
        EXPECT_EQ(0, global.GetCacheMng()->m_jobs.Count());
        EXPECT_EQ(nullptr, callback.seen);
        EXPECT_EQ(0, Count("OnCommunication(1,0)"));
        // The window takes hand-overs again once the jobs are cleared.
        Xe_CommParam* next = Job();
        next->m_bOnWorker = 1;
        OnWorker([&] { global.RunThread(next); });
        EXPECT_EQ(0, next->m_bHandOverLost);
        EXPECT_EQ(1, receiver.streams);
        receiver.streams = 0;
        global.GetCacheMng()->Clear();
    }
}

// A worker logging while this thread clears its jobs is not left waiting for a window
// that cannot run the line: the line is written on this thread all the same, whether
// it was on its way before the clearing began or sent after.
TEST_F(HandOver, ClearingTheJobsAnswersAWorkerLoggingMeanwhile) {
    ManagerSettings settings;
    settings.m.m_nTraceMode = 1;
    const HWND hwnd = global.m_pOwnerWindow->m_hWnd;
    for (const bool afterStart : {false, true}) {
        SCOPED_TRACE(afterStart ? "sent after" : "on its way before");
        host.calls.clear();
        Xe_CommParam* job = BusyJob(true);
        job->m_bOnWorker = 1;
        Waiting waiting;
        waiting.handOver = [&] {
            if (afterStart) {
                // Until the window refuses, then past the moment it answers what was
                // already on its way.
                while (XePostHandOver(hwnd, WM_NULL, 0, 0) > 0) std::this_thread::yield();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            global.AddLog(u"while clearing", 2);
        };
        ASSERT_EQ(0, job->m_thread.CreateThread(RunWaiting, &waiting));
        if (!afterStart) {
            const ULONGLONG start = GetTickCount64();
            while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE) &&
                   GetTickCount64() - start < 5000)
                std::this_thread::yield();
        }
        global.GetCacheMng()->Clear();
        EXPECT_TRUE(waiting.returned);
        EXPECT_EQ(0, global.GetCacheMng()->m_jobs.Count());
        EXPECT_EQ(1, Count("OnAddLog(while clearing,2)"));
        std::atomic<bool> done{true};
        PumpUntil(done);
    }
}

// While the window refuses hand-overs a worker's line is held, not waited on; the
// window writes it, on its own thread, once it takes hand-overs again, and drops it if
// it goes away first.
TEST_F(HandOver, AWorkerLoggingToARefusingWindowIsAnsweredAtOnce) {
    ManagerSettings settings;
    settings.m.m_nTraceMode = 1;
    Xe_PlatformGlobalWnd32* window = global.m_pOwnerWindow;
    window->RefuseHandOvers();
    std::thread([&] { global.AddLog(u"held", 1); }).join();
    EXPECT_EQ(0, Count("OnAddLog(held,1)"));
    // The window's own thread still writes at once.
    global.AddLog(u"own", 1);
    EXPECT_EQ(1, Count("OnAddLog(own,1)"));
    window->AcceptHandOvers();
    EXPECT_EQ(1, Count("OnAddLog(held,1)"));
    window->AcceptHandOvers();
    EXPECT_EQ(1, Count("OnAddLog(held,1)"));

    window->RefuseHandOvers();
    std::thread([&] { global.AddLog(u"lost", 1); }).join();
    window->Destroy();
    std::thread([&] { global.AddLog(u"after", 1); }).join();
    EXPECT_EQ(0, Count("OnAddLog(lost,1)"));
    EXPECT_EQ(0, Count("OnAddLog(after,1)"));
}

// A window that stops taking hand-overs turns a post down at once, while its handle
// still exists, so no worker posts into a queue nobody will read again.
TEST_F(HandOver, AWindowRefusingHandOversTurnsAPostDownAtOnce) {
    XeGetHandOverSettings().nPostRetryMs = 600000;
    Xe_PlatformGlobalWnd32* window = global.m_pOwnerWindow;
    window->RefuseHandOvers();
    ASSERT_TRUE(IsWindow(window->m_hWnd));
    Xe_CommParam* job = Job();
    job->m_bOnWorker = 1;
    std::thread worker([&] { global.RunThread(job); });
    worker.join();
    EXPECT_EQ(1, job->m_bHandOverLost);
    EXPECT_EQ(-1, XePostHandOver(window->m_hWnd, XE_WM_DELETEPARAM, 0, 0));
    window->AcceptHandOvers();
    XeGetHandOverSettings().nPostRetryMs = 30000;
    EXPECT_EQ(1, XePostHandOver(window->m_hWnd, XE_WM_DELETEPARAM, 0, 0));
    EXPECT_EQ(0, receiver.streams);
}

// A web-service result still queued when the window goes away is dropped with its
// record instead of being left in a queue that is never read.
TEST_F(HandOver, AWebServiceResultQueuedAtDestroyIsFreed) {
    Xe_PlatformGlobal owner;
    Xe_PlatformGlobalWnd32* window = owner.m_pOwnerWindow;
    auto* record = new Xe_WebServiceParam;
    auto alive = std::make_shared<Xe_WebSvcObject*>(nullptr);
    record->service = alive;
    ASSERT_EQ(1, XePostHandOver(window->m_hWnd, XE_WM_WEBSVC_RESULT, 0, (LPARAM)record));
    EXPECT_EQ(2, alive.use_count());
    window->Destroy();
    EXPECT_EQ(1, alive.use_count());
}

struct BusyCase {
    const char* name;
    std::vector<std::pair<int, int>> steps; // (job 0 shows / 1 does not, begin)
    int begins, ends;
};

TEST_F(HandOver, BusySignalsAnnounceTheFirstVisibleBeginAndTheLastVisibleEnd) {
    const BusyCase cases[] = {
        {"visible first", {{0, 1}, {1, 1}, {0, 0}, {1, 0}}, 1, 1},
        {"visible first, other end first", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, 1, 1},
        {"hidden first", {{1, 1}, {0, 1}, {0, 0}, {1, 0}}, 0, 1},
        {"an unmatched end changes nothing", {{0, 0}, {0, 1}, {0, 0}}, 1, 1},
        {"ends beyond the begins", {{0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 1}}, 2, 1},
    };
    for (const BusyCase& c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        Xe_CommParam* jobs[2] = {BusyJob(true), BusyJob(false)};
        for (auto [which, begin] : c.steps) global.ShowProcDlg(jobs[which], begin);
        EXPECT_EQ(c.begins, Count("OnCommunication(1,0)"));
        EXPECT_EQ(c.ends, Count("OnCommunication(0,0)"));
        Xe_PlatformGlobalWnd32* window = global.m_pOwnerWindow;
        EXPECT_LE(0, window->m_nBusyCount);
        EXPECT_LE(0, window->m_nVisibleBusyCount);
        window->m_nBusyCount = window->m_nVisibleBusyCount = 0;
    }
}

TEST_F(HandOver, AJobOfAComponentsOwnReceiverShowsNoBusyState) {
    Xe_CommParam* job = Job();
    job->m_bUseWaitCursor = 1;
    receiver.m_strName = u"User";
    global.ShowProcDlg(job, 1);
    global.ShowProcDlg(job, 0);
    EXPECT_EQ(0, Count("OnCommunication(1,0)"));
    // Stopped, it shows the busy state again.
    job->m_bStop = 1;
    global.ShowProcDlg(job, 1);
    EXPECT_EQ(1, Count("OnCommunication(1,0)"));
    EXPECT_EQ(global.m_pOwnerWindow->m_hWnd, GetCapture());
    global.ShowProcDlg(job, 0);
    EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(HandOver, CallbacksRunOnTheThreadTheyName) {
    Callback callback;
    int data = 0;
    // Thread id 0 is sent at once, even from a worker.
    std::thread([&] { global.CallBackFromMainWnd(0, &callback, &data); }).join();
    EXPECT_EQ(nullptr, callback.seen);
    global.AddID(0);
    std::atomic<bool> sent{false};
    std::thread worker([&] {
        global.CallBackFromMainWnd(0, &callback, &data);
        sent = true;
    });
    PumpUntil(sent);
    worker.join();
    EXPECT_EQ(&data, callback.seen);
    global.ReleaseID(0);

    callback.seen = nullptr;
    std::atomic<bool> done{false};
    const DWORD me = GetCurrentThreadId();
    std::thread posting([&] {
        global.CallBackFromMainWnd((int)me, &callback, &data);
        done = true;
    });
    PumpUntil(done);
    posting.join();
    EXPECT_EQ(&data, callback.seen);
    EXPECT_EQ(me, callback.thread);
}

TEST_F(HandOver, LogLinesReachTheHostOnlyInSystemLogMode) {
    ManagerSettings settings;
    settings.m.m_nTraceMode = 0;
    global.AddLog(u"quiet", 2);
    EXPECT_EQ(0, Count("OnAddLog(quiet,2)"));
    settings.m.m_nTraceMode = 1;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        global.AddLog(u"loud", 3);
        done = true;
    });
    PumpUntil(done);
    worker.join();
    EXPECT_EQ(1, Count("OnAddLog(loud,3)"));
}

TEST_F(HandOver, AFinishedJobIsReturnedToThePoolOnItsThread) {
    Xe_CommParam* job = Job();
    std::thread([&] { global.SetEventThreadDeleteParam(nullptr, job); }).join();
    EXPECT_LE(0, global.GetCacheMng()->m_jobs.IndexOf(job));
    std::atomic<bool> done{true};
    PumpUntil(done);
    EXPECT_GT(0, global.GetCacheMng()->m_jobs.IndexOf(job));
}

// Workers walk the thread windows (every hand-over looks its window up) while another
// user-interface thread registers and releases its own: a walk never meets a window
// that is going or gone.
TEST_F(HandOver, WorkersLookUpWindowsWhileAnotherThreadsWindowComesAndGoes) {
    Xe_CommParam* job = Job();
    // A thread without a window: every lookup walks the whole list and finds nothing.
    job->m_nCreatorThread = (DWORD)0x7ffffff0;
    std::atomic<bool> stop{false};
    std::atomic<int> lookups{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 2; ++i)
        workers.emplace_back([&] {
            while (!stop) {
                global.SetEventThreadDeleteParam(nullptr, job);
                global.ShowProcDlg(job, 1);
                ++lookups;
            }
        });
    int registered = 0;
    std::thread other([&] {
        for (int i = 0; i < 2000; ++i) {
            if (global.AddID(GetCurrentThreadId()) >= 0) ++registered;
            global.ReleaseID(GetCurrentThreadId());
        }
        stop = true;
    });
    other.join();
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(2000, registered);
    EXPECT_LT(0, lookups.load());
    // Only the constructing thread's window is left, and nothing was handed to it.
    EXPECT_EQ(1, global.m_threadWindows.Count());
    EXPECT_LE(0, global.GetCacheMng()->m_jobs.IndexOf(job));
}

} // namespace

// A name no list of the application knows is logged in system-log mode: the line
// reaches the host handler, and only then is it made.
TEST_F(HandOver, AMissingNameIsLoggedToTheHostOnlyInSystemLogMode) {
    ManagerSettings settings;
    auto logged = [&] {
        int n = 0;
        for (const std::string& c : host.calls)
            n += c.rfind("OnAddLog(", 0) == 0 && c.find("nowhereKnown") != std::string::npos;
        return n;
    };
    Xe_Variant value;
    settings.m.m_nTraceMode = 0;
    EXPECT_EQ((LONG)0x83b03120, global.GetCtxVar(Xe_WString(u"nowhereKnown"), nullptr, &value));
    EXPECT_EQ(0, logged());
    settings.m.m_nTraceMode = 1;
    EXPECT_EQ((LONG)0x83b03120, global.GetCtxVar(Xe_WString(u"nowhereKnown"), nullptr, &value));
    EXPECT_EQ(1, logged());
    // Without a host nobody takes the line; the answer stays.
    global.SetEventHandler(nullptr);
    EXPECT_EQ((LONG)0x83b03120, global.GetCtxVar(Xe_WString(u"nowhereKnown"), nullptr, &value));
    EXPECT_EQ(1, logged());
}

// A derived global that takes reports itself is given every one, host or not.
TEST(GlobalReports, ADerivedGlobalSeesTheReportOfAMissingName) {
    ManagerSettings settings;
    settings.m.m_nTraceMode = 1;
    RecordingGlobal global;
    Xe_Variant value;
    EXPECT_EQ((LONG)0x83b03120, global.GetCtxVar(Xe_WString(u"nowhereKnown"), nullptr, &value));
    EXPECT_TRUE(global.Reported((int)0x83b03120));
    EXPECT_EQ(u"nowhereKnown", global.TextOf((int)0x83b03120));
    settings.m.m_nTraceMode = 0;
    global.reports.clear();
    global.GetCtxVar(Xe_WString(u"nowhereKnown"), nullptr, &value);
    EXPECT_TRUE(global.reports.empty());
}
