// A sizing bar on a real frame on an X server, worked by the pointer through the
// server's test extension: docked, floated by dragging its gripper into the
// frame, and docked again by a double click on its floating frame's caption, each
// floating frame a native window of its own.
#include <xeport/display.h>
#include <xeport/mfcdock.h>
#include <xeport/user.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "XeHostFrame/XeSizingControlBar.h"
#include "xvfb_drop.h"

// Xlib's macros clash with the layer's names: it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

using xvfbtest::Clock;
using xvfbtest::PumpFor;

bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!done() && Clock::now() < deadline) PumpFor(10);
    return done();
}

struct XDocking : xvfbtest::SdlOnXvfb {
    // Presses and releases from another thread, as a user's hand: each step a list
    // of pointer positions pressed at the first, released at the last (a click
    // when there is one), with pauses between the steps shorter than a double
    // click's time.
    void Hand(const std::vector<std::vector<POINT>>& strokes) {
        std::atomic<bool> finished{false};
        const std::string name = server.Name();
        std::thread hand([&] {
            Display* d = XOpenDisplay(name.c_str());
            if (d) {
                for (const auto& stroke : strokes) {
                    XTestFakeMotionEvent(d, 0, stroke.front().x, stroke.front().y, 0);
                    XFlush(d);
                    std::this_thread::sleep_for(std::chrono::milliseconds(40));
                    XTestFakeButtonEvent(d, 1, True, 0);
                    XFlush(d);
                    for (size_t i = 1; i < stroke.size(); ++i) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(40));
                        XTestFakeMotionEvent(d, 0, stroke[i].x, stroke[i].y, 0);
                        XFlush(d);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(40));
                    XTestFakeButtonEvent(d, 1, False, 0);
                    XFlush(d);
                    std::this_thread::sleep_for(std::chrono::milliseconds(60));
                }
                XCloseDisplay(d);
            }
            finished = true;
        });
        PumpUntil([&] { return finished.load(); });
        hand.join();
        PumpFor(100);
    }
};

TEST_F(XDocking, ABarDocksFloatsByDragAndDocksAgainByDoubleClick) {
    auto* frame = new CFrameWnd; // deletes itself with its window
    ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    frame->MoveWindow(10, 10, 300, 210);
    frame->EnableDocking(CBRS_ALIGN_ANY);
    frame->m_pFloatingFrameClass = RUNTIME_CLASS(CSCBMiniDockFrameWnd);
    CSizingControlBarG bar;
    bar.m_bXButton = 1;
    bar.m_szHorz = SIZE{200, 50};
    bar.m_szVert = SIZE{50, 120};
    bar.m_szFloat = SIZE{120, 60};
    ASSERT_TRUE(bar.Create(u"Bar", frame, 10000, 0x50002800));
    bar.SetBarStyle(bar.GetBarStyle() | 0x34);
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    frame->UpdateWindow();
    ASSERT_TRUE(xeport::DisplaySync(20000));
    ASSERT_EQ(bar.GetDockingFrame(), frame);
    ASSERT_FALSE(bar.IsFloating());

    // The gripper band at the bar's left, dragged into the middle of the frame.
    RECT w;
    GetWindowRect(bar.m_hWnd, &w);
    const POINT grip{w.left + 6, w.top + 30};
    ASSERT_EQ(SendMessageW(bar.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), HTCAPTION);
    Hand({{grip, POINT{grip.x + 30, grip.y + 40}, POINT{grip.x + 60, grip.y + 90}}});
    ASSERT_TRUE(PumpUntil([&] { return bar.IsFloating() != FALSE; }));
    CSCBMiniDockFrameWnd* floating = bar.GetFloatingFrame();
    ASSERT_NE(floating, nullptr);
    const HWND floatingWindow = floating->m_hWnd;
    EXPECT_TRUE(IsWindowVisible(floatingWindow));
    ASSERT_TRUE(xeport::DisplaySync(5000));
    EXPECT_NE(xeport::DisplayNativeHandle(floatingWindow), 0u) << "a native window of its own";
    RECT f;
    GetWindowRect(floatingWindow, &f);
    EXPECT_EQ(f.left, w.left + 60);
    EXPECT_EQ(f.top, w.top + 90);

    // A double click on its caption docks it where it was.
    POINT clientTop{0, 0};
    ClientToScreen(floatingWindow, &clientTop);
    const POINT caption{(f.left + f.right) / 2, (f.top + clientTop.y) / 2};
    ASSERT_EQ(SendMessageW(floatingWindow, WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)),
              HTCAPTION);
    Hand({{caption}, {caption}});
    ASSERT_TRUE(PumpUntil([&] { return bar.IsFloating() == FALSE; }));
    EXPECT_EQ(bar.m_pDockBar, frame->DockSite(AFX_IDW_DOCKBAR_TOP));
    EXPECT_TRUE(PumpUntil([&] { return IsWindow(floatingWindow) == FALSE; }));
    GetWindowRect(bar.m_hWnd, &w);
    POINT origin{0, 0};
    ClientToScreen(frame->m_hWnd, &origin);
    EXPECT_EQ(w.top, origin.y) << "back at the top";
    frame->DestroyWindow();
}

} // namespace
