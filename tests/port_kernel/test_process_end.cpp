// The end of a child as an event, handles let go without ending the child, and
// processes asked to end or ended by force.
#include <xeport/event.h>
#include <xeport/process.h>
#include <xeport/utf.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

xeport::ProcessHandle* Sleeper(const char16_t* seconds) {
    const LPCWSTR argv[] = {seconds};
    return xeport::ProcessStart(u"/bin/sleep", argv, 1);
}

TEST(ProcessEnd, TheEndedEventIsSetOnceTheChildEnds) {
    xeport::ProcessHandle* p = Sleeper(u"0.3");
    ASSERT_NE(nullptr, p);
    xeport::ClockEvent* ended = xeport::ProcessEndedEvent(p);
    ASSERT_NE(nullptr, ended);
    EXPECT_EQ(ended, xeport::ProcessEndedEvent(p)); // one event per handle
    EXPECT_FALSE(ended->IsSet());
    EXPECT_NE(0u, xeport::ProcessIdOf(p));
    EXPECT_TRUE(ended->Wait(30000, xeport::WaitClock::System));
    // Not collected by the event: the wait still gives the code.
    DWORD code = 1;
    EXPECT_EQ(0, xeport::ProcessWait(p, 0, &code));
    EXPECT_EQ(0u, code);
    xeport::ProcessClose(p);
    EXPECT_EQ(nullptr, xeport::ProcessEndedEvent(nullptr));
}

TEST(ProcessEnd, ReleasingAHandleLetsTheChildRun) {
    xeport::ProcessHandle* p = Sleeper(u"30");
    ASSERT_NE(nullptr, p);
    xeport::ProcessEndedEvent(p);
    const DWORD pid = xeport::ProcessIdOf(p);
    xeport::ProcessRelease(p);
    EXPECT_FALSE(xeport::ProcessHasEnded(pid));
    // Asked to end, it ends, and the layer collects it.
    ASSERT_TRUE(xeport::ProcessSignalEnd(pid, false));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!xeport::ProcessHasEnded(pid) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(xeport::ProcessHasEnded(pid));
}

TEST(ProcessEnd, AnEndedChildNotYetCollectedHasEnded) {
    xeport::ProcessHandle* p = Sleeper(u"30");
    const DWORD pid = xeport::ProcessIdOf(p);
    ASSERT_TRUE(xeport::ProcessSignalEnd(pid, true));
    xeport::ClockEvent* ended = xeport::ProcessEndedEvent(p);
    EXPECT_TRUE(ended->Wait(30000, xeport::WaitClock::System));
    EXPECT_TRUE(xeport::ProcessHasEnded(pid)); // its status is all that is left
    DWORD code = 0;
    EXPECT_EQ(0, xeport::ProcessWait(p, 1000, &code));
    EXPECT_EQ(128u + SIGKILL, code);
    xeport::ProcessClose(p);
    EXPECT_FALSE(xeport::ProcessSignalEnd((DWORD)getpid(), false)); // never this process
    EXPECT_FALSE(xeport::ProcessSignalEnd(1, true));
}

TEST(ProcessEnd, AChildStartsInItsFolder) {
    const std::string folder = std::string(std::getenv("XDG_RUNTIME_DIR"));
    const LPCWSTR argv[] = {u"-c", u"pwd > where"};
    xeport::ProcessHandle* p = xeport::ProcessStartIn(u"/bin/sh", argv, 2, xeport::Utf8ToUtf16(folder).c_str());
    ASSERT_NE(nullptr, p);
    DWORD code = 1;
    EXPECT_EQ(0, xeport::ProcessWait(p, 30000, &code));
    xeport::ProcessClose(p);
    std::FILE* f = std::fopen((folder + "/where").c_str(), "r");
    ASSERT_NE(nullptr, f);
    char line[4096] = {};
    std::fgets(line, sizeof line, f);
    std::fclose(f);
    char real[4096];
    EXPECT_EQ(std::string(realpath(folder.c_str(), real)) + "\n", line);
    EXPECT_EQ(nullptr, xeport::ProcessStartIn(u"/bin/sh", argv, 2, u"/no/such/folder"));
}

} // namespace
