// Windows of other programs wrapped as the layer's own, and the thread's messages
// pumped from another program's event loop (xeport/foreign.h).
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include <xeport/clock.h>
#include <xeport/foreign.h>
#include <xeport/lasterror.h>

#include "port/user/state.h"

namespace xeport::ui {

namespace {

// Messages one pump dispatches before it hands the loop back to its owner.
constexpr int kPumpBatch = 256;

// Records where a wrapped window is to go and wakes its thread, under the lock.
bool PlaceForeignLocked(Window* w, const RECT& screen) {
    if (!w || !w->foreign || !w->queue || w->destroying) return false;
    w->foreignRect = screen;
    if (!w->foreignMoved) {
        w->foreignMoved = true;
        w->queue->foreignMoved.push_back(w->handle);
    }
    Wake(w->queue);
    return true;
}

void Signal(int fd) {
    const uint64_t one = 1;
    // A full counter is readable already.
    while (write(fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

} // namespace

void SignalHostLoop(Queue* q) {
    if (q->hostFd >= 0) Signal(q->hostFd);
}

void CloseHostLoop(Queue* q) {
    if (q->hostFd >= 0) close(q->hostFd);
    q->hostFd = -1;
}

bool ApplyForeignPlaces(Queue* q, Lock& lock) {
    if (q->foreignMoved.empty()) return false;
    std::vector<HWND> moved;
    moved.swap(q->foreignMoved);
    for (HWND h : moved) {
        Window* w = Win(h);
        if (!w || w->queue != q || !w->foreignMoved) continue;
        w->foreignMoved = false;
        const RECT r = w->foreignRect;
        // The one move of a wrapped window that is not refused: the native side's.
        w->foreignPlacing = true;
        lock.unlock();
        SetWindowPosSameThread(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
        lock.lock();
    }
    return true;
}

} // namespace xeport::ui

using namespace xeport::ui;

namespace xeport {

HWND WrapForeignWindow(uintptr_t native, const RECT& screen) {
    State& s = S();
    {
        Lock lock(s.mu);
        bool taken = native == 0;
        for (Window* w : s.desktop->children) taken = taken || w->foreign == native;
        if (taken) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    const int width = screen.right > screen.left ? screen.right - screen.left : 0;
    const int height = screen.bottom > screen.top ? screen.bottom - screen.top : 0;
    HWND h = CreateWindowExW(0, u"XeForeignWindow", u"", WS_POPUP | WS_CLIPCHILDREN, screen.left,
                             screen.top, width, height, nullptr, nullptr, nullptr, nullptr);
    if (!h) return nullptr;
    {
        Lock lock(s.mu);
        if (Window* w = Win(h)) w->foreign = native;
    }
    // Shown only now: the display first hears of it as a foreign window.
    ShowWindow(h, SW_SHOWNA);
    return h;
}

uintptr_t ForeignWindowNative(HWND hwnd) {
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    return w ? w->foreign : 0;
}

BOOL SetForeignWindowSize(HWND hwnd, int width, int height) {
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    if (!w || !w->foreign) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const RECT& at = w->foreignMoved ? w->foreignRect : w->rect;
    const RECT r{at.left, at.top, at.left + (width > 0 ? width : 0),
                 at.top + (height > 0 ? height : 0)};
    return PlaceForeignLocked(w, r);
}

void DisplayForeignPlaced(HWND top, const RECT& screen) {
    Lock lock(S().mu);
    PlaceForeignLocked(Win(top), screen);
}

int GetHostLoopFd() {
    Lock lock(S().mu);
    Queue* q = ThreadQueue(lock);
    if (q->hostFd < 0) {
        q->hostFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        // What arrived before the loop asked is waiting already.
        if (q->hostFd >= 0) Signal(q->hostFd);
    }
    return q->hostFd;
}

int PumpHostLoop() {
    int fd;
    {
        Lock lock(S().mu);
        fd = ThreadQueue(lock)->hostFd;
    }
    // Emptied first: whatever arrives while the messages run signals again.
    if (fd >= 0) {
        uint64_t count;
        while (read(fd, &count, sizeof count) < 0 && errno == EINTR) {
        }
    }
    int dispatched = 0;
    MSG m;
    while (dispatched < kPumpBatch && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) break;
        TranslateMessage(&m);
        DispatchMessageW(&m);
        ++dispatched;
    }
    if (dispatched == kPumpBatch && fd >= 0) Signal(fd);
    return dispatched;
}

int GetHostLoopTimeout() {
    State& s = S();
    Lock lock(s.mu);
    Queue* q = ThreadQueue(lock);
    if (ClockIsPinned()) return -1;
    uint64_t next = UINT64_MAX;
    for (const Timer& t : q->timers)
        if (t.due < next) next = t.due;
    if (q->track.flags & TME_HOVER) {
        const uint64_t hover = q->track.hoverStart + q->track.hoverTime;
        if (hover < next) next = hover;
    }
    if (next == UINT64_MAX) return -1;
    const uint64_t now = ClockTickMs();
    if (next <= now) return 0;
    const uint64_t left = next - now;
    return left > 0x7FFFFFFF ? 0x7FFFFFFF : (int)left;
}

} // namespace xeport
