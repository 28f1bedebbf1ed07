// What the display tests on a private Xvfb share beyond the server: the SDL
// display started on it, pumping the thread's messages for a while, and a file manager's drop of
// files at a screen point (the pointer moved there through XTEST, then one SDL_DROPFILE per path
// pushed into SDL's own queue). Include after the layer's headers: Xlib comes last.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <xeport/display.h>
#include <xeport/user.h>

#include <SDL.h>

#include "xvfb_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "xvfb_screen.h"

namespace xvfbtest {

inline void PumpFor(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    do {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (Clock::now() < end);
}

// Pumps the thread until the condition holds (at most 10 s).
inline bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!done() && Clock::now() < deadline) PumpFor(10);
    return done();
}

// The pointer's steps from another thread, as a user's hand: pressed at from,
// each further step once begun() holds (a window's move or size loop runs),
// released at the last; this thread pumps its messages meanwhile.
inline void PointerGesture(const std::string& display, POINT from, const std::vector<POINT>& steps,
                           const std::function<bool()>& begun) {
    std::atomic<bool> finished{false};
    std::thread hand([&] {
        Display* d = XOpenDisplay(display.c_str());
        if (!d) {
            finished = true;
            return;
        }
        XTestFakeMotionEvent(d, 0, from.x, from.y, 0);
        XFlush(d);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        XTestFakeButtonEvent(d, 1, True, 0);
        XFlush(d);
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!steps.empty() && !begun() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (const POINT& p : steps) {
            XTestFakeMotionEvent(d, 0, p.x, p.y, 0);
            XFlush(d);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        XTestFakeButtonEvent(d, 1, False, 0);
        XFlush(d);
        XCloseDisplay(d);
        finished = true;
    });
    PumpUntil([&] { return finished.load(); });
    hand.join();
    PumpFor(50);
}

// False when the server or SDL's queue refused.
inline bool DropFilesAt(const std::string& display, int x, int y,
                        std::initializer_list<const char*> paths) {
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy) return false;
    XTestFakeMotionEvent(dpy, 0, x, y, 0);
    XFlush(dpy);
    XCloseDisplay(dpy);
    PumpFor(50);
    // All in one call: the display reads the events of one pass as one drop, and
    // pushing them one by one lets it poll between them.
    std::vector<SDL_Event> events;
    for (const char* path : paths) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_DROPFILE;
        e.drop.file = SDL_strdup(path);
        events.push_back(e);
    }
    const int n = static_cast<int>(events.size());
    if (SDL_PeepEvents(events.data(), n, SDL_ADDEVENT, 0, 0) != n) {
        for (SDL_Event& e : events) SDL_free(e.drop.file);
        return false;
    }
    // Events put straight into SDL's queue come from no connection the display
    // waits on: a pass of its own takes them.
    return xeport::DisplaySync(20000);
}

// The X errors of every connection of the process, SDL's own included: SDL passes
// errors on to the handler it found when it started and puts that one back when it
// stops, so an error shows as a failed case, not as Xlib ending the process.
struct XErrorLog {
    int count = 0;
    std::string first;
};
inline XErrorLog& XErrors() {
    static XErrorLog log;
    return log;
}
inline int CountXError(Display*, XErrorEvent* e) {
    XErrorLog& log = XErrors();
    if (!log.count++) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "error %d, request %d.%d, resource 0x%lx",
                      (int)e->error_code, (int)e->request_code, (int)e->minor_code,
                      (unsigned long)e->resourceid);
        log.first = buf;
    }
    return 0;
}

// The SDL display on a private Xvfb for the test; skipped without Xvfb.
struct SdlOnXvfb : testing::Test {
    Xvfb server;
    void SetUp() override {
        const std::string program = FindInPath("Xvfb");
        if (program.empty()) GTEST_SKIP() << "Xvfb is not installed";
        const std::string why = server.Start(program);
        ASSERT_TRUE(why.empty()) << why;
        setenv("DISPLAY", server.Name().c_str(), 1);
        setenv("KESTROVA_DISPLAY", "sdl", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        XErrors() = XErrorLog{};
        XSetErrorHandler(CountXError);
        ASSERT_TRUE(xeport::DisplayStart());
        ASSERT_EQ(xeport::DisplayBackendName(), "sdl");
    }
    // Errors reach a connection's handler as late as the connection's last read,
    // which for SDL's is when the display stops.
    void TearDown() override {
        xeport::DisplayStop();
        EXPECT_EQ(XErrors().count, 0) << XErrors().first;
    }
};

} // namespace xvfbtest
