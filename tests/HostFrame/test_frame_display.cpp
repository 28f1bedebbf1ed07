// The main frame on a real display (the server's screen is 320 x 240): the buttons of a maximised
// child window are drawn in the frame's caption, and a click on the restore button restores the
// child.
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <xeport/display.h>
#include <xeport/sysparams.h>
#include <xeport/userinput.h>

#include <SDL.h>

#include "XeHostFrame/MainFrame.h"
#include "window_only_frame.h"
#include "xvfb_drop.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using xvfbtest::Clock;

namespace {

// A COLORREF keeps red in its lowest byte, while the screen pixels compared with it have red on
// top: 0x00112233 is red 0x33, green 0x22, blue 0x11 and becomes 0x332211.
uint32_t Rgb(COLORREF c) {
    return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c);
}

struct FrameOnDisplay : xvfbtest::SdlOnXvfb {
    // The window goes first, while both display connections still exist. hwnd is null when a test
    // stopped before creating the frame, hence the IsWindow guard.
    void TearDown() override {
        if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
        if (dpy) XCloseDisplay(dpy);
        xeport::DisplayStop();
        SdlOnXvfb::TearDown();
    }
    // Drains the message queue, tests the condition, then syncs, round after round for up to 15
    // seconds, so the condition sees the state after the waiting messages were dispatched. dpy
    // must be open before the call, as XSync runs on it.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto deadline = Clock::now() + std::chrono::seconds(15);
        while (Clock::now() < deadline) {
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
            if (done()) return true;
            xeport::DisplaySync(1000);
            XSync(dpy, False);
        }
        return false;
    }
    // A button's cell on the screen: 0 close, 1 minimise, 2 restore.
    RECT OnScreen(int index) {
        RECT buttons[3];
        frame->GetCaptionButtons(buttons);
        RECT window{};
        ::GetWindowRect(hwnd, &window);
        // The frame gives its button cells relative to the window's corner: with the window at 5,5
        // a cell from x 200 to 216 lies at 205 to 221 on the screen.
        RECT r = buttons[index];
        ::OffsetRect(&r, window.left, window.top);
        return r;
    }
    std::vector<uint32_t> Pixels(const RECT& r) {
        return xvfbtest::ReadScreen(dpy, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    static bool Holds(const std::vector<uint32_t>& pixels, uint32_t colour) {
        for (uint32_t p : pixels)
            if (p == colour) return true;
        return false;
    }

    CMainFrame* frame = nullptr;
    HWND hwnd = nullptr;
    Xe_ChildDialog* child = nullptr; // deletes itself with its window
    Display* dpy = nullptr;
};

} // namespace

TEST_F(FrameOnDisplay, TheMaximisedChildsButtonsAreDrawnAndClickedInTheFrameCaption) {
    frame = new WindowOnlyFrame;
    ASSERT_TRUE(frame->CreateEx(0, nullptr, u"Books", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 5, 5, 300,
                                220, nullptr, nullptr));
    hwnd = frame->m_hWnd;
    frame->ShowStatusBar(TRUE);
    auto* view = new CKestrovaSView;
    ASSERT_TRUE(view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 280, 150}, frame,
                             AFX_IDW_PANE_FIRST));
    frame->m_pView = view;
    frame->RecalcLayout();
    child = new Xe_ChildDialog;
    ASSERT_TRUE(child->CreateEx(0, nullptr, u"Orders",
                                WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                                    WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                                10, 10, 120, 80, view->m_hWnd, nullptr));
    // The child was created directly, so the view's list and its active child are filled in by
    // hand.
    auto* entry = new XeChild;
    entry->m_pWnd = child;
    view->m_children.Add(entry);
    view->m_pActiveChild = child;
    ::ShowWindow(child->m_hWnd, SW_MAXIMIZE);
    ::SetActiveWindow(hwnd);
    dpy = XOpenDisplay(server.Name().c_str());
    ASSERT_TRUE(dpy);
    const RECT restore = OnScreen(2);
    // The caption alone, before the child's buttons are asked for.
    ::SendMessageW(hwnd, WM_NCPAINT, 1, 0);
    // The paint must have reached the screen before the pixels are read; otherwise the check that
    // the button colour is absent could pass on an unfinished picture.
    ASSERT_TRUE(xeport::DisplaySync(20000));
    XSync(dpy, False);
    const uint32_t face = Rgb(GetSysColor(COLOR_BTNFACE));
    EXPECT_FALSE(Holds(Pixels(restore), face)) << "only the caption lies there";

    // The same paint message is sent again with just this flag changed, so button colour that
    // appears now comes from the flag.
    frame->m_bNoChildButtons = 0;
    ::SendMessageW(hwnd, WM_NCPAINT, 1, 0);
    EXPECT_TRUE(PumpUntil([&] { return Holds(Pixels(restore), face); }))
        << "the restore button is drawn in the caption";
    EXPECT_TRUE(Holds(Pixels(OnScreen(0)), face));
    EXPECT_TRUE(Holds(Pixels(OnScreen(1)), face));

    // The middle of the cell: edges 205 and 221 give 213.
    const POINT centre{(restore.left + restore.right) / 2, (restore.top + restore.bottom) / 2};
    XTestFakeMotionEvent(dpy, 0, centre.x, centre.y, 0);
    XFlush(dpy);
    // An XTest button event carries no position and takes place where the pointer is, so the press
    // waits until the move has been seen on this side.
    ASSERT_TRUE(PumpUntil([&] {
        POINT at{};
        ::GetCursorPos(&at);
        return at.x == centre.x && at.y == centre.y;
    }));
    // Press and release come together: the release goes to the frame that took the
    // mouse on the press.
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XTestFakeButtonEvent(dpy, 1, False, 0);
    XFlush(dpy);
    EXPECT_TRUE(PumpUntil([&] { return !::IsZoomed(child->m_hWnd); }))
        << "a click restores the child";
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_FALSE(::IsZoomed(hwnd)) << "the frame itself stays as it was";
}
