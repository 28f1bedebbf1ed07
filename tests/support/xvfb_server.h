// A private Xvfb for a test, on the display number it picks (-displayfd), and the
// look-up of a program in PATH.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// Finds a program in PATH and runs a private X server for as long as an Xvfb object lives. Start
// spawns the server and blocks until it writes its chosen display number to an inherited pipe,
// which becomes the name clients connect to. Stop, also run by the destructor, ends the process
// and reaps it.
extern char** environ;

namespace xvfbtest {

using Clock = std::chrono::steady_clock;

inline std::string FindInPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        // An empty entry, as between the colons of "/usr/bin::/bin", is skipped and doesn't become
        // a path at the root.
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

class Xvfb {
public:
    ~Xvfb() { Stop(); }

    // Empty when it started; otherwise why not. The screen is "WIDTHxHEIGHTxDEPTH".
    std::string Start(const std::string& program, const std::string& screen = "320x240x24") {
        int fds[2];
        if (pipe(fds) != 0) return "no pipe";
        // Only the write end may pass to the server, which gets its number as an argument.
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {program, "-displayfd", fd,    "-screen", "0",
                                         screen,  "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        // These pointers reach into the strings of args, so args must not change until the spawn
        // is done.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc =
            posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's copy closed, a server that exits early gives end of file below, not a
        // wait for the full deadline.
        close(fds[1]);
        if (rc != 0) {
            m_pid = -1;
            close(fds[0]);
            return "Xvfb could not be started";
        }
        std::string number;
        const auto deadline = Clock::now() + std::chrono::seconds(15);
        // The number may arrive in pieces, so only the newline shows it is whole: "99\n" gives
        // ":99".
        while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[32];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, (size_t)n);
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            Stop();
            return "Xvfb named no display";
        }
        m_display = ":" + number.substr(0, number.find('\n'));
        return {};
    }

    void Stop() {
        // Makes a second call harmless, and keeps -1 from kill, which would signal every process
        // it may.
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        int status;
        // Zero means still running; any other result ends the wait, with an exited server reaped.
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_pid = -1;
    }

    const std::string& Name() const { return m_display; }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace xvfbtest
