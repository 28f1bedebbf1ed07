// The menu bar on a real display: a click, Alt and F10 with Down open its popups
// as override windows of the X server, and a chosen entry's command reaches the
// frame.
#include <chrono>
#include <functional>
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
