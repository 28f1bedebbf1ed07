// The menu bar on a real display: a click, Alt and F10 with Down open its popups
// as override windows of the X server, a chosen entry's command reaches the
// frame, and the pointer drags the bar off into a floating frame of its own.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <xeport/display.h>
#include <xeport/userinput.h>

#include <SDL.h>

#include "menu_bar_frame.h"
#include "xvfb_drop.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace menubartest;
using xvfbtest::Clock;

namespace {

struct MenuBarOnDisplay : xvfbtest::SdlOnXvfb {
    void TearDown() override {
        if (dpy) XCloseDisplay(dpy);
        xeport::DisplayStop();
        SdlOnXvfb::TearDown();
    }
    // The frame's pump: the bar sees keys and clicks before the windows do.
    bool PumpUntil(BarFrame& f, const std::function<bool()>& done) {
        const auto deadline = Clock::now() + std::chrono::seconds(15);
        while (Clock::now() < deadline) {
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                if (f.bar.TranslateFrameMessage(&m)) continue;
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
            if (done()) return true;
            xeport::DisplaySync(1000);
            XSync(dpy, False);
        }
        return false;
    }
    void Key(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(dpy, sym);
        ASSERT_NE(code, 0);
        XTestFakeKeyEvent(dpy, code, True, 0);
        XTestFakeKeyEvent(dpy, code, False, 0);
        XFlush(dpy);
    }
    void Click(POINT p) {
        XTestFakeMotionEvent(dpy, 0, p.x, p.y, 0);
        XTestFakeButtonEvent(dpy, 1, True, 0);
        XTestFakeButtonEvent(dpy, 1, False, 0);
        XFlush(dpy);
    }
    // Whether the open popup of the bar's item is an override window on the server.
    bool OpenPopupOverrides(BarFrame& f) {
        CMenuButton* b = f.Button(f.bar.m_nCurIndex);
        if (!b || !b->m_pPopup) return false;
        RECT r{};
        if (!GetMenuItemRect(nullptr, b->m_pPopup->m_hMenu, 0, &r)) return false;
        HWND popup = WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        if (!popup || !xeport::DisplaySync(20000)) return false;
        const Window native = (Window)xeport::DisplayNativeHandle(popup);
        XWindowAttributes a{};
        return native && XGetWindowAttributes(dpy, native, &a) && a.override_redirect;
    }
    // Pressed at from, moved to each point in turn and released at the last, by a
    // hand of its own while the frame's pump runs: the drag follows the pointer in
    // a loop of its own, which must see the button still down between the moves.
    void Drag(BarFrame& f, POINT from, const std::vector<POINT>& to) {
        std::atomic<bool> done{false};
        const std::string name = server.Name();
        std::thread hand([&] {
            if (Display* d = XOpenDisplay(name.c_str())) {
                XTestFakeMotionEvent(d, 0, from.x, from.y, 0);
                XFlush(d);
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                XTestFakeButtonEvent(d, 1, True, 0);
                for (POINT p : to) {
                    XFlush(d);
                    std::this_thread::sleep_for(std::chrono::milliseconds(40));
                    XTestFakeMotionEvent(d, 0, p.x, p.y, 0);
                }
                XFlush(d);
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                XTestFakeButtonEvent(d, 1, False, 0);
                XFlush(d);
                XCloseDisplay(d);
            }
            done = true;
        });
        PumpUntil(f, [&] { return done.load(); });
        hand.join();
    }
    POINT Centre(RECT r, HWND from) {
        MapWindowPoints(from, nullptr, (LPPOINT)&r, 2);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    Display* dpy = nullptr;
};

} // namespace

TEST_F(MenuBarOnDisplay, ClickAltAndF10OpenPopupsAsOverrideWindows) {
    BarFrame f(300);
    dpy = XOpenDisplay(server.Name().c_str());
    ASSERT_TRUE(dpy);
    SetFocus(f.frame->m_hWnd);
    ASSERT_TRUE(xeport::DisplaySync(20000));
    XTestFakeMotionEvent(dpy, 0, 150, 150, 0); // keys go where the pointer is
    XFlush(dpy);

    // A click on "File" opens it; a click on "Exit" sends the command.
    std::vector<bool> overrides;
    f.script.steps = {[&] {
        overrides.push_back(OpenPopupOverrides(f));
        RECT r{};
        GetMenuItemRect(nullptr, f.file->m_hMenu, 0, &r);
        Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }};
    Click(Centre(f.Button(1)->m_rcItem, f.bar.m_hWnd));
    EXPECT_TRUE(PumpUntil(f, [&] { return !f.script.commands.empty(); }));
    EXPECT_EQ(overrides, std::vector<bool>{true});
    EXPECT_EQ(f.script.commands, std::vector<UINT>{1012});

    // Alt, then Down, opens the first menu; F10 the same. Escape closes each.
    for (const KeySym first : {(KeySym)XK_Alt_L, (KeySym)XK_F10}) {
        f.script.steps = {[&] {
            overrides.push_back(OpenPopupOverrides(f));
            EndMenu();
        }};
        const size_t before = overrides.size();
        Key(first);
        EXPECT_TRUE(PumpUntil(f, [&] { return f.bar.m_nTrackingState == 1; })) << first;
        EXPECT_EQ(f.bar.m_nCurIndex, 1);
        Key(XK_Down);
        EXPECT_TRUE(PumpUntil(f, [&] { return overrides.size() > before && f.bar.m_nTrackingState == 0; }))
            << first;
        EXPECT_EQ(overrides.back(), true) << first;
    }
}

TEST_F(MenuBarOnDisplay, DraggedOffTheBarFloatsInANativeFrameAndItsCaptionDocksItBack) {
    BarFrame f(300);
    dpy = XOpenDisplay(server.Name().c_str());
    ASSERT_TRUE(dpy);
    ASSERT_TRUE(xeport::DisplaySync(20000));
    // Below the buttons' right end, where a press hits no button.
    RECT c;
    GetClientRect(f.bar.m_hWnd, &c);
    POINT spot{c.right - 3, c.bottom - 3};
    ASSERT_LT(f.bar.HitTest(spot), 0);
    ClientToScreen(f.bar.m_hWnd, &spot);
    POINT middle{150, 120};
    ClientToScreen(f.frame->m_hWnd, &middle);
    Drag(f, spot, {POINT{spot.x - 20, spot.y + 30}, middle});
    ASSERT_TRUE(PumpUntil(f, [&] { return f.bar.IsFloating() != FALSE; }));
    const HWND floating = GetAncestor(f.bar.m_hWnd, GA_ROOT);
    ASSERT_NE(floating, f.frame->m_hWnd);
    ASSERT_TRUE(xeport::DisplaySync(5000));
    EXPECT_NE(xeport::DisplayNativeHandle(floating), 0u) << "a native window of its own";

    // A double click on the floating frame's caption docks the bar on top again.
    RECT fr;
    GetWindowRect(floating, &fr);
    POINT clientTop{0, 0};
    ClientToScreen(floating, &clientTop);
    const POINT caption{(fr.left + fr.right) / 2, (fr.top + clientTop.y) / 2};
    ASSERT_EQ(SendMessageW(floating, WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)), HTCAPTION);
    Click(caption);
    Click(caption);
    EXPECT_TRUE(PumpUntil(f, [&] { return f.bar.IsFloating() == FALSE; }));
    EXPECT_EQ(f.bar.m_pDockBar, f.frame->DockSite(AFX_IDW_DOCKBAR_TOP));
}
