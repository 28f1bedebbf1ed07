// The signal handler only writes a byte into a pipe: the watcher thread does the rest,
// outside the handler, where locks and the script engine may be used.
#include "hosts/Kestrova330/EndRequests.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include <xeport/user.h>

#include "XeScriptLib/Xe_Script.h"

namespace {

int g_pipe[2] = {-1, -1};
std::atomic<DWORD> g_uiThread{0};
std::atomic<HWND> g_frame{nullptr};
std::atomic<bool> g_asked{false};

void OnEndSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request: this one adds nothing.
    (void)!write(g_pipe[1], &byte, 1);
    errno = saved;
}

void CloseFrame() {
    if (HWND frame = g_frame.load()) PostMessageW(frame, WM_CLOSE, 0, 0);
}

void Watch() {
    char byte;
    for (;;) {
        const ssize_t n = read(g_pipe[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        g_asked.store(true);
        // The frame's close waits for the user-interface thread: a script that runs
        // there is ended first. A script is stopped at each request, since a close
        // may run another (OnClose handlers) that does not end either.
        XeScriptStopThread(g_uiThread.load());
        CloseFrame();
    }
}

} // namespace

void XeWatchEndRequests(DWORD uiThread) {
    g_uiThread.store(uiThread);
    if (g_pipe[0] >= 0) return;
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    // Reads wait; only the handler's writes must never block.
    fcntl(g_pipe[0], F_SETFL, fcntl(g_pipe[0], F_GETFL) & ~O_NONBLOCK);
    struct sigaction sa {};
    sa.sa_handler = OnEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::thread(Watch).detach();
}

void XeSetEndRequestFrame(HWND frame) {
    g_frame.store(frame);
    if (frame && g_asked.load()) CloseFrame();
}

bool XeEndRequested() { return g_asked.load(); }
