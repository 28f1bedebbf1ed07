// The desktop program on the demo in real windows, driven from outside by run_desktop
// (a private X server, the program as a child process): the road of the demo, the
// frame closed by its caption's close button, the box of an unregistered form
// control, the second start
// of a single instance, the driver naming
// the step that failed, and `make run`'s script on a display of its user's until the
// frame is closed.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_x11.h"
#include "xe_peer.h"
#include "xvfb_server.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Finished {
    int status = -1;
    std::string out;
    int ExitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

pid_t Spawn(std::vector<std::string> args, int out) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, out, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

Finished RunDesktop(const std::vector<std::string>& options) {
    std::vector<std::string> args{XePeerProgram("run_desktop")};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Finished run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // Only the driver's output holds the pipe: what it starts must not keep it open.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buf[1024];
    for (ssize_t got; rc == 0 && (got = read(fds[0], buf, sizeof buf)) > 0;) run.out.append(buf, (size_t)got);
    close(fds[0]);
    if (rc == 0) waitpid(pid, &run.status, 0);
    return run;
}

// The lines appear in this order (others may come between).
::testing::AssertionResult InOrder(const std::string& out, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = out.find(line, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "not printed in order: " << line << "\n--- output\n" << out;
        at = found + line.size();
    }
    return ::testing::AssertionSuccess();
}

struct DesktopRoad : ::testing::Test {
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/desktop-road-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        run = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(run, ec);
    }
    std::string run;
};

} // namespace

TEST_F(DesktopRoad, TheDemoRunsInRealWindowsAndTheCaptionsCloseButtonEndsIt) {
    const std::string screen = run + "/screen.png";
    const Finished r = RunDesktop({"--run", run, "--screen", screen, XE_DEMO_FOLDER});
    ASSERT_EQ(r.ExitCode(), 0) << r.out;
    // The driver's steps in their order, and apart from them the server's requests, which
    // it prints from its own thread.
    EXPECT_TRUE(InOrder(r.out, {"step: main window \"Kestrova demo\" shown", "step: trace \"main shown\"",
                                "step: server: start document, form, include and the order's POST",
                                "step: trace \"svc1 answered\"", "step: trace \"second opened\"",
                                "step: second window \"Order placed\" shown", "step: click btnRun of main.xml",
                                "step: server: the group's two POSTs", "step: trace \"group SUCC\"",
                                "screen: " + screen, "the program ended with exit status 0", "done"}));
    EXPECT_TRUE(InOrder(r.out, {"server: GET /start.xml -> 200", "server: GET /main.xml -> 200",
                                "server: GET /lib.js -> 200", "server: POST /svc/order -> 200",
                                "server: GET /second.xml -> 200", "server: POST /svc/"}));
    // A PNG of the whole screen.
    std::ifstream png(screen, std::ios::binary);
    std::string head(24, '\0');
    ASSERT_TRUE(png.read(head.data(), 24)) << "no picture at " << screen;
    EXPECT_EQ(head.substr(1, 3), "PNG");
    EXPECT_EQ((unsigned char)head[18] << 8 | (unsigned char)head[19], 1024);
    EXPECT_EQ((unsigned char)head[22] << 8 | (unsigned char)head[23], 768);
}

// Closed as soon as its main form shows, while the form's transaction may still
// travel: the program's end, its display's thread included, goes cleanly.
TEST_F(DesktopRoad, TheCaptionsCloseButtonEndsTheProgramWithZeroOnceTheMainFormShows) {
    const Finished r = RunDesktop({"--run", run, "--close-first", XE_DEMO_FOLDER});
    ASSERT_EQ(r.ExitCode(), 0) << r.out;
    EXPECT_TRUE(InOrder(r.out, {"step: main window", "step: trace \"main shown\"",
                                "step: close by the caption's close button",
                                "the program ended with exit status 0", "done"}));
}

TEST_F(DesktopRoad, WithoutTheFormControlRegisteredTheBoxShowsAndTheProgramEndsWithMinusOne) {
    const Finished r = RunDesktop({"--run", run, "--unregistered", XE_DEMO_FOLDER});
    ASSERT_EQ(r.ExitCode(), 0) << r.out;
    EXPECT_TRUE(InOrder(r.out, {"step: the box", "step: OK on the box", "the program ended with exit status 255"}));
}

TEST_F(DesktopRoad, ASecondStartOfASingleInstanceEndsAndBringsTheFirstFrameBack) {
    const Finished r = RunDesktop({"--run", run, "--second", XE_DEMO_FOLDER});
    ASSERT_EQ(r.ExitCode(), 0) << r.out;
    EXPECT_TRUE(InOrder(r.out, {"step: the second start ends at once", "step: the first frame on top",
                                "step: the first frame holds the input focus",
                                "the program ended with exit status 0"}));
}

TEST_F(DesktopRoad, TheDriverNamesTheStepThatFailedAndEndsWithOne) {
    // A binary folder with the real registration tool and form control, and a program
    // in place of the desktop program.
    const fs::path bin = fs::path(run) / "bin";
    fs::create_directories(bin);
    for (const char* peer : {"XeRegSvr", "KestrovaX330U.so"})
        fs::create_symlink(XePeerProgram(peer), bin / peer);
    struct Case {
        const char* name;
        const char* program; // null: no program at all
        std::string failed;
    } cases[] = {
        {"missing", nullptr, "failed: start Kestrova330 -K demo -X "},
        {"crashing", "#!/bin/sh\nkill -SEGV $$\n",
         "failed: main window \"Kestrova demo\" shown: the program ended first (killed by signal 11)"},
        {"silent", "#!/bin/sh\nexec sleep 30\n", "failed: main window \"Kestrova demo\" shown: not reached within 10 s"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::error_code ec;
        fs::remove(bin / "Kestrova330", ec);
        if (k.program) {
            std::ofstream(bin / "Kestrova330") << k.program;
            fs::permissions(bin / "Kestrova330", fs::perms::owner_all);
        }
        const Finished r = RunDesktop({"--bin", bin.string(), "--run", run + "/" + k.name, XE_DEMO_FOLDER});
        EXPECT_EQ(r.ExitCode(), 1) << r.out;
        EXPECT_NE(r.out.find(k.failed), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("\ndone"), std::string::npos) << r.out;
    }
}

// Without a private server of its own: the program opens its windows on the display
// it is given and runs until the frame's close button is clicked there.
TEST(RunMain, OnADisplayTheProgramRunsThereUntilItsFrameIsClosed) {
    using Clock = std::chrono::steady_clock;
    xvfbtest::Xvfb xvfb;
    const std::string server = xvfbtest::FindInPath("Xvfb");
    ASSERT_FALSE(server.empty());
    ASSERT_EQ(xvfb.Start(server, "1024x768x24"), "");
    const char* tmp = std::getenv("TMPDIR");
    std::string run = std::string(tmp && *tmp ? tmp : "/tmp") + "/run-main-XXXXXX";
    ASSERT_NE(mkdtemp(run.data()), nullptr);
    setenv("DISPLAY", xvfb.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("KESTROVA_RUN_FOLDER", run.c_str(), 1);
    // As `make run` names it: relative to the working folder.
    const std::string bin =
        fs::relative(fs::path(XePeerProgram("run_desktop")).parent_path(), fs::current_path()).string();
    const std::string log = run + "/run-main.log";
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(out, 0);
    const pid_t pid = Spawn({XE_RUN_MAIN, bin}, out);
    close(out);
    ASSERT_GT(pid, 0);
    int status = -1;
    auto ended = [&] { return status != -1 || waitpid(pid, &status, WNOHANG) == pid; };
    // A failed step leaves nothing running: the script's own children end with it.
    struct Reap {
        std::function<bool()> ended;
        pid_t pid;
        ~Reap() {
            if (ended()) return;
            kill(pid, SIGTERM);
            for (int i = 0; i < 500 && !ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!ended()) kill(pid, SIGKILL);
        }
    } reap{ended, pid};
    const std::string trace = run + "/data/kestrova/Pellmora/Kestrova330U/TraceLog_Kestrova.txt";
    // The registration, the program's start and the demo's first form and answer.
    auto deadline = Clock::now() + std::chrono::seconds(40);
    while (ReadFile(trace).find("]second opened") == std::string::npos && !ended() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(ReadFile(trace).find("]second opened"), std::string::npos) << ReadFile(log);
    xedesktop::XScreen screen;
    ASSERT_TRUE(screen.Open(xvfb.Name()));
    // The application's title, or the main form's once it shows.
    unsigned long frame = screen.FindWindow("Kestrova demo");
    if (!frame) frame = screen.FindWindow("Orders");
    ASSERT_NE(frame, 0u) << ReadFile(log);
    xedesktop::ScreenRect place;
    ASSERT_TRUE(screen.Place(frame, place));
    int x = 0, y = 0;
    xedesktop::CloseButton(place, x, y);
    screen.Click(x, y);
    deadline = Clock::now() + std::chrono::seconds(10);
    while (!ended() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ended()) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the program did not end after its close button\n" << ReadFile(log);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << ReadFile(log);
    std::error_code ec;
    fs::remove_all(run, ec);
}
