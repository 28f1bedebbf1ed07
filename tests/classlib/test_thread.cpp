/*
 * Runs small worker functions through Xe_Thread and checks how they are started, paused, stopped,
 * waited for and handed from one object to another. Test and worker share a struct of atomics: the
 * worker reports its progress there, and the test may release it. Pauses and stop requests take
 * effect only where a worker calls CheckPoint, so the tests allow it time to get there. The
 * fixture pins the library's clock, and a ClockMover advances it to make a wait run out, while
 * Eventually and the sleeps use real time. A shared struct has to outlive its worker, so each test
 * sees the worker end before the struct goes.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <xeport/clock.h>

#include "XeClassLib/Xe_Thread.h"

namespace {

using namespace std::chrono_literals;

// Waits (real time) until the condition holds or two seconds pass.
template <class F> bool Eventually(F condition) {
    for (int i = 0; i < 400; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    // One more look, for a condition that came true during the last sleep.
    return condition();
}

struct Worker {
    std::atomic<int> steps{0};
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
};

// Counts while it runs, honouring pauses and stop requests at each step.
void Cooperative(void* p) {
    Worker* w = static_cast<Worker*>(p);
    // CheckPoint holds the worker here while it is paused and returns non-zero once a stop is
    // requested.
    while (!Xe_Thread::CheckPoint()) {
        ++w->steps;
        std::this_thread::sleep_for(1ms);
    }
    // The last access to the struct; a test that has seen this flag may let the struct go.
    w->ended = true;
}

// Ignores stop requests until the test releases it.
void Stubborn(void* p) {
    Worker* w = static_cast<Worker*>(p);
    while (!w->release) std::this_thread::sleep_for(1ms);
    w->ended = true;
}

void Quick(void* p) {
    static_cast<Worker*>(p)->ended = true;
}

// Moves the pinned clock on from another thread while the test thread waits.
class ClockMover {
public:
    // The 30 ms of real time give the test thread the chance to enter its wait before the clock
    // jumps.
    explicit ClockMover(int64_t ms) : m_thread([ms] {
        std::this_thread::sleep_for(30ms);
        xeport::ClockAdvance(ms);
    }) {}
    // Joining is required, since destroying a joinable std::thread ends the program.
    ~ClockMover() { m_thread.join(); }

private:
    std::thread m_thread;
};

class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override { xeport::ClockPin(1000, 1700000000000); }
    void TearDown() override { xeport::ClockUnpin(); }
};

TEST_F(ThreadTest, MissingFunctionKeepsTheHandle) {
    Worker w;
    Xe_Thread t;
    ASSERT_EQ(t.CreateThread(Cooperative, &w), 0);
    EXPECT_EQ(t.GetStartMark(), 1);
    EXPECT_EQ(t.CreateThread(nullptr, &w), -1);
    EXPECT_EQ(t.GetLastError(), 22);
    // The refused call leaves the thread that is already running under control, so it can still be
    // stopped below.
    EXPECT_TRUE(t.HasHandle());
    EXPECT_EQ(t.TerminateThread(), 0);
    EXPECT_TRUE(w.ended);
    EXPECT_FALSE(t.HasHandle());
}

TEST_F(ThreadTest, DetachedThreadsKeepNoHandle) {
    Worker w;
    Xe_Thread t;
    // The last argument 1 starts the thread detached. Without a handle, pausing, resuming and
    // waiting fail with -1, but StopThread still gives 0.
    ASSERT_EQ(t.CreateThread(Quick, &w, 0, 1), 0);
    EXPECT_FALSE(t.HasHandle());
    EXPECT_EQ(t.SuspendThread(), -1);
    EXPECT_EQ(t.ResumeThread(), -1);
    EXPECT_EQ(t.StopThread(0), 0);
    EXPECT_EQ(t.WaitThread(), -1);
    EXPECT_TRUE(Eventually([&] { return w.ended.load(); }));
}

TEST_F(ThreadTest, WaitGivesZeroForAnEndedThread) {
    Worker w;
    Xe_Thread t;
    ASSERT_EQ(t.SetThreadFunc(Quick, &w), 0);
    // A null parameter leaves the earlier one in place; otherwise Quick would write through a null
    // pointer.
    ASSERT_EQ(t.SetThreadFunc(Quick, nullptr), 0) << "keeps the parameter";
    ASSERT_EQ(t.BeginThread(), 0);
    EXPECT_EQ(t.WaitThread(), 0);
    EXPECT_TRUE(w.ended);
    EXPECT_TRUE(t.IsFinished());
    EXPECT_TRUE(t.HasHandle()) << "the handle stays after a wait";
    EXPECT_EQ(t.SetThreadFunc(nullptr, &w), -1);
    EXPECT_EQ(t.GetLastError(), 22);
}

TEST_F(ThreadTest, PausesAtSafePointsUntilResumed) {
    Worker w;
    Xe_Thread t;
    ASSERT_EQ(t.CreateThread(Cooperative, &w), 0);
    ASSERT_TRUE(Eventually([&] { return w.steps > 0; }));
    // Pauses are counted, and the call returns the count before it: 0, then 1. ResumeThread does
    // the same on the way down, so two pauses need two resumes before the worker moves.
    EXPECT_EQ(t.SuspendThread(), 0);
    EXPECT_EQ(t.SuspendThread(), 1);
    // The pause holds only from the worker's next safe point, so the count is read after it had
    // time to get there.
    std::this_thread::sleep_for(30ms);
    const int paused = w.steps;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(w.steps, paused) << "no step while paused";
    EXPECT_EQ(t.ResumeThread(), 2);
    EXPECT_EQ(t.ResumeThread(), 1);
    EXPECT_EQ(t.ResumeThread(), 0) << "resuming a running thread changes nothing";
    EXPECT_TRUE(Eventually([&] { return w.steps > paused; }));
    EXPECT_EQ(t.StopThread(1), 0);
    EXPECT_FALSE(w.ended);
    EXPECT_EQ(t.StopThread(0), 0);
    EXPECT_TRUE(w.ended);
}

// The worker pauses itself through its own object as its first step.
struct SelfPausing {
    Xe_Thread thread;
    // -2 is a value SuspendThread is not expected to return, so it marks that the worker has not
    // got that far.
    std::atomic<int> paused{-2};
    std::atomic<bool> ended{false};
};

void PauseSelf(void* p) {
    auto* s = static_cast<SelfPausing*>(p);
    s->paused = s->thread.SuspendThread();
    // SuspendThread only records the pause, which is why its result could be stored first; the
    // worker stops here.
    Xe_Thread::CheckPoint();
    s->ended = true;
}

TEST_F(ThreadTest, AWorkerCanPauseItselfAtOnce) {
    // Repeated because a handle stored too late, after the worker's first step, would show up only
    // in some runs, as -1.
    for (int i = 0; i < 20; ++i) {
        SelfPausing s;
        ASSERT_EQ(s.thread.CreateThread(PauseSelf, &s), 0);
        ASSERT_TRUE(Eventually([&] { return s.paused != -2; }));
        EXPECT_EQ(s.paused, 0) << "the handle is there when the worker starts";
        std::this_thread::sleep_for(2ms);
        EXPECT_FALSE(s.ended);
        EXPECT_EQ(s.thread.ResumeThread(), 1);
        ASSERT_TRUE(Eventually([&] { return s.ended.load(); }));
        EXPECT_EQ(s.thread.WaitThread(), 0);
    }
}

TEST_F(ThreadTest, AWaitThatRunsOutAsksTheThreadToStop) {
    Worker w;
    Xe_Thread t;
    ASSERT_EQ(t.CreateThread(Cooperative, &w), 0);
    // A paused worker cannot end by itself, so the wait is sure to run out.
    t.SuspendThread();
    {
        ClockMover mover(Xe_Thread::WAIT_MS);
        EXPECT_EQ(t.WaitThread(), Xe_Thread::WAIT_TIMEOUT_RESULT);
    }
    EXPECT_TRUE(t.HasHandle());
    EXPECT_TRUE(Eventually([&] { return w.ended.load(); })) << "stopped though paused";
    EXPECT_EQ(t.WaitThread(), 0);
}

TEST_F(ThreadTest, AThreadThatIgnoresStopIsLeftRunningAndReported) {
    // On the heap, because the worker goes on after TerminateThread has given up its handle. It
    // may be deleted only once the worker has ended.
    Worker* w = new Worker;
    Xe_Thread t;
    ASSERT_EQ(t.CreateThread(Stubborn, w), 0);
    {
        ClockMover mover(Xe_Thread::WAIT_MS);
        EXPECT_EQ(t.TerminateThread(), -1);
    }
    EXPECT_EQ(t.GetLastError(), 1460);
    EXPECT_FALSE(t.HasHandle());
    EXPECT_FALSE(w->ended) << "never killed";
    w->release = true;
    EXPECT_TRUE(Eventually([&] { return w->ended.load(); }));
    // Leaves the worker time to return from its function after setting the flag.
    std::this_thread::sleep_for(10ms);
    delete w;
}

TEST_F(ThreadTest, HandlesMoveBetweenObjects) {
    Worker w;
    Xe_Thread a;
    ASSERT_EQ(a.CreateThread(Cooperative, &w), 0);
    Xe_Thread b(std::move(a));
    EXPECT_FALSE(a.HasHandle());
    // An object that was moved from behaves like one that was never started.
    EXPECT_EQ(a.SuspendThread(), -1);
    EXPECT_TRUE(b.HasHandle());
    Xe_Thread c;
    c = std::move(b);
    EXPECT_FALSE(b.HasHandle());
    EXPECT_EQ(c.TerminateThread(), 0);
    EXPECT_TRUE(w.ended);
}

TEST_F(ThreadTest, DestroyingTheObjectLeavesTheThreadRunning) {
    Worker w;
    {
        Xe_Thread t;
        ASSERT_EQ(t.CreateThread(Stubborn, &w), 0);
    }
    EXPECT_FALSE(w.ended);
    // The struct is on this test's stack, so the worker must be let go and seen to end before the
    // test returns.
    w.release = true;
    EXPECT_TRUE(Eventually([&] { return w.ended.load(); }));
    std::this_thread::sleep_for(10ms);
}

TEST(ThreadCheckPoint, OutsideAStartedThreadNothingIsAsked) {
    // The test's own thread was not started by Xe_Thread, so both calls answer 0 and code that
    // uses them can run on any thread.
    EXPECT_EQ(Xe_Thread::CheckPoint(), 0);
    EXPECT_EQ(Xe_Thread::IsStopRequested(), 0);
}

} // namespace
