#include <xeport/thread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

std::atomic<bool> g_workDone{false};
std::string g_marker;

// Stands for the last steps of a thread's exit (thread-local clean-up): slow, and
// leaving a trace only if the process lets it finish.
struct SlowCleanUp {
    ~SlowCleanUp() {
        usleep(100 * 1000);
        if (FILE* f = fopen(g_marker.c_str(), "w")) fclose(f);
    }
};

void Work(void*) {
    static thread_local SlowCleanUp cleanUp;
    (void)cleanUp;
    g_workDone = true;
}

} // namespace

TEST(ThreadDeathTest, TheProcessExitsOnlyAfterThreadsWhoseWorkEndedAreGone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death test's child runs this again: it takes the parent's name from the
    // environment.
    if (!getenv("XE_THREAD_EXIT_MARKER")) {
        const std::string name =
            testing::TempDir() + "thread-exit-marker-" + std::to_string(getpid());
        setenv("XE_THREAD_EXIT_MARKER", name.c_str(), 1);
        std::remove(name.c_str());
    }
    g_marker = getenv("XE_THREAD_EXIT_MARKER");
    EXPECT_EXIT(
        {
            if (xeport::ThreadStartDetached(Work, nullptr) != 0) std::_Exit(2);
            while (!g_workDone) usleep(1000);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    FILE* f = fopen(g_marker.c_str(), "r");
    EXPECT_NE(nullptr, f) << "the process ended while a thread was still ending";
    if (f) fclose(f);
    std::remove(g_marker.c_str());
    unsetenv("XE_THREAD_EXIT_MARKER");
}
