// A child window on a real X server, worked by the pointer through the server's test
// extension: dragged by its caption inside the view, maximised by a double click on
// the caption.
#include <xeport/clock.h>
#include <xeport/mfcocc.h>
#include <xeport/sysparams.h>
#include <xeport/userframe.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "XeHostFrame/KestrovaSView.h"
#include "XeHostFrame/XeHostWindows.h"
#include "xe_class_registry.h"
#include "xe_main_road.h"
#include "xe_peer.h"
// Xlib's macros clash with the layer's names: it comes last.
#include "xvfb_drop.h"

namespace {

using xvfbtest::Clock;
using xvfbtest::PumpFor;

// The control's module, registered by SetUp and unregistered by TearDown.
const std::u16string kModule = xeport::Utf8ToUtf16(XePeerProgram("KestrovaX330U.so"));

// Waits up to ten seconds of real time while keeping the message queue moving. The condition is
// asked once more at the end, so it must bear being called repeatedly.
bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!done() && Clock::now() < deadline) PumpFor(10);
    return done();
}

struct ChildWindowXvfb : xvfbtest::SdlOnXvfb {
    void SetUp() override {
        SdlOnXvfb::SetUp();
        // The base fixture may skip or fail, and returning from its SetUp does not stop this one.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(env.Ok());
        ASSERT_EQ(XeRunRegSvr(kModule, false), 0u);
        // Set only after registration has succeeded, so TearDown undoes nothing that was not done.
        registered = true;
        AfxEnableControlContainer();
    }
    void TearDown() override {
        if (frame.m_hWnd) frame.DestroyWindow();
        PumpFor(20);
        SdlOnXvfb::TearDown();
        if (registered) {
            // Lets COM unload the module if nothing uses it any more, before it is unregistered.
            CoFreeUnusedLibraries();
            EXPECT_EQ(XeRunRegSvr(kModule, true), 0u);
        }
    }
    // The hand on the pointer, from another thread: each press at its point, the
    // pointer moving on to the next points while it is held.
    void Press(POINT at, const std::vector<POINT>& moves, int presses = 1) {
        std::atomic<bool> finished{false};
        const std::string name = server.Name();
        std::thread hand([&] {
            if (Display* d = XOpenDisplay(name.c_str())) {
                XTestFakeMotionEvent(d, 0, at.x, at.y, 0);
                XFlush(d);
                std::this_thread::sleep_for(std::chrono::milliseconds(80));
                for (int i = 0; i < presses; ++i) {
                    XTestFakeButtonEvent(d, 1, True, 0);
                    XFlush(d);
                    std::this_thread::sleep_for(std::chrono::milliseconds(60));
                    for (const POINT& p : moves) {
                        XTestFakeMotionEvent(d, 0, p.x, p.y, 0);
                        XFlush(d);
                        std::this_thread::sleep_for(std::chrono::milliseconds(60));
                    }
                    XTestFakeButtonEvent(d, 1, False, 0);
                    XFlush(d);
                    std::this_thread::sleep_for(std::chrono::milliseconds(40));
                }
                XCloseDisplay(d);
            }
            // Set even if the display could not be opened, so the wait below does not run to its
            // limit.
            finished = true;
        });
        PumpUntil([&] { return finished.load(); });
        // The thread uses local variables by reference, so it must have ended before this function
        // returns.
        hand.join();
        PumpFor(100);
    }

    xemainroad::Environment env;
    bool registered = false;
    CWnd frame;
};

RECT InParent(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, GetParent(w), (POINT*)&r, 2);
    return r;
}

} // namespace

TEST_F(ChildWindowXvfb, IsDraggedByItsCaptionAndMaximizedByADoubleClickOnIt) {
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 20, 20, 600, 400,
                               nullptr, nullptr));
    auto* view = new CKestrovaSView; // deletes itself with its window
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 400}, &frame,
                             0xE900));
    auto* child = new Xe_ChildDialog(view);
    ASSERT_TRUE(child->Create(130, view));
    const HWND hwnd = child->m_hWnd;
    XeForm form;
    child->SetFixedFrame(0);
    child->OpenForm(nullptr, form);
    child->MoveWindow(30, 40, 220, 140);
    child->ShowWindow(SW_SHOW);
    frame.UpdateWindow();
    // The pointer acts on what the server shows, so the windows must have reached it before the
    // first press.
    ASSERT_TRUE(xeport::DisplaySync(20000));

    // The caption's middle, on the screen.
    RECT r{};
    GetWindowRect(hwnd, &r);
    // Half the caption's height below the upper sizing border, and midway between the sides.
    const POINT caption{(r.left + r.right) / 2,
                        r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
    // The second point decides the result: 40 right and 30 down from the press takes the window
    // from 30, 40 to 70, 70.
    Press(caption, {POINT{caption.x + 20, caption.y + 10}, POINT{caption.x + 40, caption.y + 30}});
    const RECT moved = InParent(hwnd);
    EXPECT_EQ(moved.left, 70);
    EXPECT_EQ(moved.top, 70);
    EXPECT_EQ(moved.right - moved.left, 220);
    EXPECT_EQ(child->GetWindowState(), 2);

    // Measured again, since the caption has moved with the window.
    GetWindowRect(hwnd, &r);
    const POINT again{(r.left + r.right) / 2,
                      r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
    Press(again, {}, 2);
    // State 1 is maximized, against 2 before. The handle is checked first, so the child is not
    // read if its window has gone.
    ASSERT_TRUE(PumpUntil([&] { return IsWindow(hwnd) && child->GetWindowState() == 1; }));
    // Maximised it fills the view, its frame outside the view's client area.
    const RECT full = InParent(hwnd);
    RECT client{};
    view->GetClientRect(&client);
    // The edges may lie beyond the view's, so these are bounds and not exact values.
    EXPECT_LE(full.left, 0);
    EXPECT_LE(full.top, 0);
    EXPECT_GE(full.right, client.right);
    EXPECT_GE(full.bottom, client.bottom);
    EXPECT_EQ(child->GetStyle() & WS_CAPTION, 0u);
}
