// Child processes over posix_spawn with an argument vector.
#include <xeport/clock.h>
#include <xeport/event.h>
#include <xeport/lasterror.h>
#include <xeport/process.h>
#include <xeport/utf.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Sets the handle's ended event once the process has ended, without collecting it:
// a thread waits on the process's descriptor (or, where the system has none, looks at
// it every few milliseconds) and on a wake-up descriptor its owner writes to stop it.
struct EndWatch {
    xeport::ClockEvent ended;
    int processFd = -1;
    int wakeFd = -1;
    std::thread thread;
    ~EndWatch();
};

} // namespace

struct xeport::ProcessHandle {
    pid_t pid;
    bool collected;
    DWORD exitCode;
    std::unique_ptr<EndWatch> watch;
};

namespace {

DWORD ExitCodeOf(int status) {
    if (WIFEXITED(status)) return (DWORD)WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return (DWORD)(128 + WTERMSIG(status));
    return (DWORD)-1;
}

// True when the process has ended and was collected now or before.
bool Collect(xeport::ProcessHandle* p, bool block) {
    if (p->collected) return true;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(p->pid, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == p->pid) {
        p->collected = true;
        p->exitCode = ExitCodeOf(status);
        return true;
    }
    if (r < 0) { // not our child any more: nothing left to wait for
        p->collected = true;
        p->exitCode = (DWORD)-1;
        return true;
    }
    return false;
}

void Nap() {
    timespec ts{0, 2 * 1000 * 1000};
    ::nanosleep(&ts, nullptr);
}

// The child is collected by a thread of its own that blocks until it ends, so it never
// lingers as a zombie and nobody has to wait for it.
void CollectLater(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
        // Without a thread the child is still running; it is left to the system.
    }
}

// Whether the process has ended, leaving its status to be collected.
bool HasExited(pid_t pid) {
    siginfo_t info{};
    if (::waitid(P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
    return info.si_pid == pid;
}

EndWatch::~EndWatch() {
    if (thread.joinable()) {
        const uint64_t one = 1;
        (void)!::write(wakeFd, &one, sizeof one);
        thread.join();
    }
    if (processFd >= 0) ::close(processFd);
    if (wakeFd >= 0) ::close(wakeFd);
}

void Watch(EndWatch* w, pid_t pid) {
    pollfd fds[2] = {{w->wakeFd, POLLIN, 0}, {w->processFd, POLLIN, 0}};
    const int count = w->processFd >= 0 ? 2 : 1;
    for (;;) {
        if (count == 1 && HasExited(pid)) break;
        const int r = ::poll(fds, (nfds_t)count, count == 2 ? -1 : 10);
        if (r < 0 && errno == EINTR) continue;
        if (fds[0].revents) return; // the owner lets go
        if (count == 2 && fds[1].revents) break;
    }
    w->ended.Set();
}

} // namespace

// Spawns program with the argument vector; false (with the last error set) when it
// cannot be started.
static bool Spawn(LPCWSTR program, const LPCWSTR* argv, int argc, pid_t& pid,
                  LPCWSTR name = nullptr, LPCWSTR folder = nullptr) {
    if (!program || !*program || argc < 0 || (argc > 0 && !argv)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string path = xeport::Utf16ToUtf8(program);
    if (path[0] != '/') {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    std::vector<std::string> args;
    args.push_back(name ? xeport::Utf16ToUtf8(name) : path);
    for (int i = 0; i < argc; ++i) args.push_back(argv[i] ? xeport::Utf16ToUtf8(argv[i]) : "");
    std::vector<char*> cargs;
    for (auto& a : args) cargs.push_back(a.data());
    cargs.push_back(nullptr);

    // Descriptors above 2 opened without close-on-exec must not reach the child.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const long maxFd = ::sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (maxFd > 0 && maxFd < 4096 ? maxFd : 4096); ++fd)
        if (::fcntl(fd, F_GETFD) >= 0) posix_spawn_file_actions_addclose(&actions, fd);
    const std::string where = folder && *folder ? xeport::Utf16ToUtf8(folder) : std::string();
    if (!where.empty()) posix_spawn_file_actions_addchdir_np(&actions, where.c_str());
    pid = 0;
    const int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, cargs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        SetLastError(rc == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

xeport::ProcessHandle* xeport::ProcessStart(LPCWSTR program, const LPCWSTR* argv, int argc) {
    return ProcessStartIn(program, argv, argc, nullptr);
}

xeport::ProcessHandle* xeport::ProcessStartIn(LPCWSTR program, const LPCWSTR* argv, int argc,
                                              LPCWSTR folder) {
    pid_t pid = 0;
    if (!Spawn(program, argv, argc, pid, nullptr, folder)) return nullptr;
    return new ProcessHandle{pid, false, 0, nullptr};
}

xeport::ClockEvent* xeport::ProcessEndedEvent(ProcessHandle* p) {
    if (!p) return nullptr;
    if (p->watch) return &p->watch->ended;
    auto w = std::make_unique<EndWatch>();
    if (p->collected) {
        w->ended.Set();
    } else {
        w->wakeFd = ::eventfd(0, EFD_CLOEXEC);
#ifdef SYS_pidfd_open
        w->processFd = (int)::syscall(SYS_pidfd_open, p->pid, 0);
#endif
        if (w->wakeFd < 0) {
            w->ended.Set(); // cannot watch: waiters look at the process themselves
        } else {
            try {
                w->thread = std::thread(Watch, w.get(), p->pid);
            } catch (...) {
                w->ended.Set();
            }
        }
    }
    p->watch = std::move(w);
    return &p->watch->ended;
}

DWORD xeport::ProcessIdOf(ProcessHandle* p) { return p ? (DWORD)p->pid : 0; }

void xeport::ProcessRelease(ProcessHandle* p) {
    if (!p) return;
    p->watch.reset();
    if (!Collect(p, false)) CollectLater(p->pid);
    delete p;
}

bool xeport::ProcessHasEnded(DWORD processId) {
    if (processId == 0 || processId > (DWORD)INT32_MAX) return true;
    if (::kill((pid_t)processId, 0) != 0 && errno == ESRCH) return true;
    // A process whose status nobody collected yet has ended too.
    std::ifstream stat("/proc/" + std::to_string(processId) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() &&
           (text[close + 2] == 'Z' || text[close + 2] == 'X');
}

bool xeport::ProcessSignalEnd(DWORD processId, bool force) {
    if (processId <= 1 || processId > (DWORD)INT32_MAX || processId == (DWORD)::getpid()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (::kill((pid_t)processId, force ? SIGKILL : SIGTERM) != 0) {
        SetLastError(errno == ESRCH ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

xeport::ProcessHandle* xeport::ProcessStartNamed(LPCWSTR program, LPCWSTR name,
                                                 const LPCWSTR* argv, int argc) {
    pid_t pid = 0;
    if (!Spawn(program, argv, argc, pid, name ? name : program)) return nullptr;
    return new ProcessHandle{pid, false, 0, nullptr};
}

// The child is collected by a thread of its own that blocks until it ends, so it
// never lingers as a zombie and nobody has to wait for it.
bool xeport::ProcessStartDetached(LPCWSTR program, const LPCWSTR* argv, int argc,
                                  DWORD* processId) {
    pid_t pid = 0;
    if (!Spawn(program, argv, argc, pid)) return false;
    if (processId) *processId = (DWORD)pid;
    CollectLater(pid);
    return true;
}

int xeport::ProcessWait(ProcessHandle* p, DWORD ms, DWORD* exitCode) {
    if (!p) return -1;
    const uint64_t start = ClockTickMs();
    for (;;) {
        if (Collect(p, false)) {
            if (exitCode) *exitCode = p->exitCode;
            return 0;
        }
        if (ClockTickMs() - start >= ms) return 1;
        Nap();
    }
}

void xeport::ProcessKill(ProcessHandle* p) {
    if (!p || p->collected) return;
    ::kill(p->pid, SIGKILL);
    Collect(p, true);
}

void xeport::ProcessClose(ProcessHandle* p) {
    if (!p) return;
    p->watch.reset();
    ProcessKill(p);
    delete p;
}

bool xeport::ProcessIsGone(DWORD processId) {
    if (processId == 0 || processId > (DWORD)INT32_MAX) return false;
    return ::kill((pid_t)processId, 0) != 0 && errno == ESRCH;
}

namespace {

// The C library's environment calls are not safe against each other.
std::mutex g_environment;

bool ValidName(LPCWSTR name) {
    if (!name || !*name) return false;
    for (LPCWSTR p = name; *p; ++p)
        if (*p == u'=') return false;
    return true;
}

} // namespace

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
    if (!ValidName(name)) {
        SetLastError(203);
        return 0;
    }
    std::u16string value;
    {
        std::lock_guard<std::mutex> lock(g_environment);
        const char* v = std::getenv(xeport::Utf16ToUtf8(name).c_str());
        if (!v) {
            SetLastError(203);
            return 0;
        }
        value = xeport::Utf8ToUtf16(v);
    }
    if (!buffer || size <= value.size()) return (DWORD)value.size() + 1;
    value.copy(buffer, value.size());
    buffer[value.size()] = 0;
    return (DWORD)value.size();
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
    if (!ValidName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string n = xeport::Utf16ToUtf8(name);
    std::lock_guard<std::mutex> lock(g_environment);
    const int r = value ? ::setenv(n.c_str(), xeport::Utf16ToUtf8(value).c_str(), 1) : ::unsetenv(n.c_str());
    if (r != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

namespace xeport {

std::vector<std::u16string> CommandLineArguments(LPCWSTR text) {
    std::vector<std::u16string> args;
    if (!text) return args;
    const char16_t* p = text;
    for (;;) {
        while (*p == u' ' || *p == u'\t') ++p;
        if (!*p) break;
        std::u16string arg;
        bool quoted = false;
        while (*p && (quoted || (*p != u' ' && *p != u'\t'))) {
            if (*p == u'\\') {
                size_t slashes = 0;
                while (*p == u'\\') {
                    ++slashes;
                    ++p;
                }
                if (*p == u'"') {
                    arg.append(slashes / 2, u'\\');
                    if (slashes % 2) {
                        arg += u'"';
                        ++p;
                    }
                } else {
                    arg.append(slashes, u'\\');
                }
                continue;
            }
            if (*p == u'"') {
                ++p;
                if (quoted && *p == u'"') {
                    arg += u'"';
                    ++p;
                } else {
                    quoted = !quoted;
                }
                continue;
            }
            arg += *p++;
        }
        args.push_back(std::move(arg));
    }
    return args;
}

} // namespace xeport

namespace {
std::atomic<UINT> g_errorMode{0};
} // namespace

UINT SetErrorMode(UINT mode) {
    return g_errorMode.exchange(mode);
}
