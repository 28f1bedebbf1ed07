// The desktop program driven from outside by run_desktop (a private X server, the
// program as a child process): the driver naming the step that failed.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "xe_peer.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Finished {
    int status = -1;
    std::string out;
    int ExitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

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
    posix_spawn_file_actions_addclose(&actions, fds[0]);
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
