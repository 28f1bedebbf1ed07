// The crash hook (xeport/crash.h). Everything the handler touches is made at
// install: the reporter's argument vector, the pipes, the alternate stack, and
// the unwinder that backtrace loads on its first call.
#include "xeport/crash.h"

#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

// Turns a fatal signal into a fixed-size record and hands it to a separate reporter program while
// the faulting thread waits. InstallCrashHook copies the command line, opens two pipes and takes
// over the signals; from then on Handler works from what g_hook holds. It writes the record to one
// pipe, starts the reporter and waits a limited time on the other for a byte in answer. Whatever
// came of that, it ends by raising the signal again with its default action.
extern char** environ;

namespace {

// The position in this list is also the index into Hook::before, so install and removal must walk
// it alike.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = (int)(sizeof kSignals / sizeof kSignals[0]);
constexpr int kMaxArguments = 8;
constexpr size_t kArgumentBytes = 4096;
constexpr int kCapturedWaitMs = 5000;

struct Hook {
    bool installed = false;
    char program[PATH_MAX] = {};
    char arguments[kArgumentBytes] = {};
    // Room for the program, kMaxArguments arguments and the closing null. The entries point into
    // the two buffers above, so a Hook must not be copied.
    char* argv[kMaxArguments + 2] = {};
    int recordPipe[2] = {-1, -1};
    int capturedPipe[2] = {-1, -1};
    struct sigaction before[kSignalCount];
    void* stack = nullptr;
    size_t stackSize = 0;
};

Hook g_hook;
std::atomic<long> g_busy{0}; // the thread reporting, by its kernel id

long ThreadId() {
    return syscall(SYS_gettid);
}

// Raising the signal anew matters when it was sent rather than caused by an instruction: returning
// alone would let the process carry on.
void RaiseDefault(int sig) {
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    // Blocked while the handler runs: it ends the process once the handler returns.
    syscall(SYS_tgkill, getpid(), ThreadId(), sig);
}

int64_t NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// On other processors the zeroes set by Handler stay: no registers, and a pc of 0, for which
// FillFrames adds no frame.
void FillRegisters(xeport::CrashRecord& r, void* context) {
    const ucontext_t* uc = static_cast<const ucontext_t*>(context);
    if (!uc) return;
#if defined(__x86_64__)
    r.machine = 62;
    r.registerCount = NGREG < xeport::kCrashMaxRegisters ? NGREG : xeport::kCrashMaxRegisters;
    for (uint32_t i = 0; i < r.registerCount; ++i) r.registers[i] = (uint64_t)uc->uc_mcontext.gregs[i];
    r.pc = (uint64_t)uc->uc_mcontext.gregs[REG_RIP];
#elif defined(__aarch64__)
    r.machine = 183;
    uint32_t n = 0;
    for (int i = 0; i < 31; ++i) r.registers[n++] = uc->uc_mcontext.regs[i];
    r.registers[n++] = uc->uc_mcontext.sp;
    r.registers[n++] = uc->uc_mcontext.pc;
    r.registers[n++] = uc->uc_mcontext.pstate;
    r.registerCount = n;
    r.pc = uc->uc_mcontext.pc;
#endif
}

// The frames from the faulting instruction on: what lies before it is this handler
// and the signal's return path.
void FillFrames(xeport::CrashRecord& r) {
    void* frames[xeport::kCrashMaxFrames + 8];
    const int n = backtrace(frames, xeport::kCrashMaxFrames + 8);
    int first = 0;
    for (int i = 0; i < n; ++i)
        if ((uint64_t)(uintptr_t)frames[i] == r.pc) {
            first = i;
            break;
        }
    r.frameCount = 0;
    // With pc found at index 3 of 10 frames, entries 3 to 9 are kept. When the unwinder did not
    // list it, pc goes in front and the frames follow from index 0, the handler's included.
    if (first == 0 && r.pc) r.frames[r.frameCount++] = r.pc; // the fault itself, then the rest
    for (int i = first; i < n && r.frameCount < (uint32_t)xeport::kCrashMaxFrames; ++i)
        r.frames[r.frameCount++] = (uint64_t)(uintptr_t)frames[i];
}

void Handler(int sig, siginfo_t* info, void* context) {
    const long me = ThreadId();
    long expected = 0;
    if (!g_busy.compare_exchange_strong(expected, me)) {
        if (expected == me) { // a fault while reporting one
            RaiseDefault(sig);
            return;
        }
        // pause returns after a handled signal, hence the loop.
        for (;;) pause(); // the reporting thread ends the process
    }
    xeport::CrashRecord r;
    std::memset(&r, 0, sizeof r);
    r.magic = xeport::kCrashRecordMagic;
    r.version = xeport::kCrashRecordVersion;
    r.size = sizeof r;
    r.signal = sig;
    r.code = info ? info->si_code : 0;
    r.address = info ? (uint64_t)(uintptr_t)info->si_addr : 0;
    r.pid = (uint32_t)getpid();
    r.tid = (uint32_t)me;
    FillRegisters(r, context);
    FillFrames(r);
    // Nothing reads the pipe yet, so the record has to fit in its buffer whole; otherwise this
    // write would block before the reporter exists.
    if (g_hook.installed && write(g_hook.recordPipe[1], &r, sizeof r) == (ssize_t)sizeof r) {
        // _Fork runs no pthread_atfork handlers, which could wait for a lock the interrupted
        // thread holds.
        const pid_t child = _Fork();
        if (child == 0) {
            // The copies lack close-on-exec and so outlive execve. The order counts: with the
            // pipes at 3, 4 and 5, 6, the record's read end is 3 and must reach 0 before the
            // second dup2 replaces 3.
            dup2(g_hook.recordPipe[0], 0);
            dup2(g_hook.capturedPipe[1], 3);
            execve(g_hook.program, g_hook.argv, environ);
            _exit(127);
        }
        if (child > 0) {
            const int64_t end = NowMs() + kCapturedWaitMs;
            for (;;) {
                // Worked out anew each round, so signals do not stretch the wait: interrupted
                // after 1200 ms, poll gets the remaining 3800.
                const int64_t left = end - NowMs();
                if (left <= 0) break;
                pollfd p{g_hook.capturedPipe[0], POLLIN, 0};
                const int got = poll(&p, 1, (int)left);
                if (got < 0 && errno == EINTR) continue;
                if (got > 0) {
                    char c;
                    (void)!read(g_hook.capturedPipe[0], &c, 1);
                }
                break;
            }
        }
    }
    RaiseDefault(sig);
}

void ClosePipes() {
    for (int* p : {g_hook.recordPipe, g_hook.capturedPipe})
        for (int i = 0; i < 2; ++i)
            if (p[i] >= 0) {
                close(p[i]);
                p[i] = -1;
            }
}

} // namespace

namespace xeport {

bool InstallCrashHook(const char* reporter, const char* const* arguments) {
    if (!reporter || reporter[0] != '/' || std::strlen(reporter) >= sizeof g_hook.program) return false;
    // Puts the earlier handlers back first; otherwise a second install would save Handler itself
    // in before.
    RemoveCrashHook();
    std::strcpy(g_hook.program, reporter);
    g_hook.argv[0] = g_hook.program;
    size_t at = 0;
    int n = 1;
    for (int i = 0; arguments && arguments[i]; ++i) {
        const size_t len = std::strlen(arguments[i]);
        // Eight arguments fill argv[1] to argv[8] and leave argv[9] for the null; a ninth is
        // refused. The byte limit counts each terminator.
        if (n > kMaxArguments || at + len + 1 > kArgumentBytes) return false;
        std::memcpy(g_hook.arguments + at, arguments[i], len + 1);
        g_hook.argv[n++] = g_hook.arguments + at;
        at += len + 1;
    }
    g_hook.argv[n] = nullptr;
    if (pipe2(g_hook.recordPipe, O_CLOEXEC) != 0 || pipe2(g_hook.capturedPipe, O_CLOEXEC) != 0) {
        ClosePipes();
        return false;
    }
    // The unwinder is loaded by backtrace's first call, which must not happen in
    // the handler.
    void* warm[4];
    backtrace(warm, 4);
    // Mapped once and kept through RemoveCrashHook, so a later install uses it again.
    if (!g_hook.stack) {
        g_hook.stackSize = 256 * 1024;
        void* s = mmap(nullptr, g_hook.stackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        g_hook.stack = s == MAP_FAILED ? nullptr : s;
    }
    // An alternate stack belongs to the calling thread; without one, SA_ONSTACK runs the handler
    // on the thread's ordinary stack.
    if (g_hook.stack) {
        stack_t ss;
        std::memset(&ss, 0, sizeof ss);
        ss.ss_sp = g_hook.stack;
        ss.ss_size = g_hook.stackSize;
        sigaltstack(&ss, nullptr);
    }
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = Handler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals) sigaddset(&sa.sa_mask, s); // one report at a time on a thread
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &sa, &g_hook.before[i]);
    // Set last: a signal arriving before this skips the reporter and just takes its default
    // action.
    g_hook.installed = true;
    return true;
}

void RemoveCrashHook() {
    if (!g_hook.installed) return;
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_hook.before[i], nullptr);
    g_hook.installed = false;
    ClosePipes();
}

} // namespace xeport
