// A tab of three pages on a form shown through the SDL display on a private Xvfb:
// clicks from the X server switch its pages, and the server shows the pixels the
// window painted, button by button and page by page; a multi-line tab's strip on the
// left, its text turned, shows on the server as it painted.
#include <gtest/gtest.h>

#include <xeport/commctrl.h>
#include <xeport/gditools.h>
#include <xeport/mfc.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/XeMultiLineTab/Xe_MultiLineTab.h"
#include "components/XeTab/Xe_Tab.h"
#include "components/XeTab/Xe_TabWin32.h"
#include "edit_host.h"
// Xlib's macros clash with the layer's names: it comes last.
#include "xvfb_drop.h"


namespace {

using xvfbtest::Clock;
using xvfbtest::PumpFor;
using xvfbtest::ReadScreen;

using TabOnXvfb = xvfbtest::SdlOnXvfb;

// The pixels of the tab's window inside its region that the screen shows otherwise,
// waiting (bounded) for the display to catch up; -1 when they cannot be read.
int ScreenDiffers(Display* dpy, HWND tab, std::string* first) {
    std::vector<uint32_t> own;
    int w = 0, h = 0;
    if (!xeport::ReadWindowPixels(tab, &own, &w, &h)) return -1;
    RECT at;
    GetWindowRect(tab, &at);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const bool clipped = GetWindowRgn(tab, region) > NULLREGION;
    int differ = -1;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    do {
        xeport::DisplaySync(10000);
        XSync(dpy, False);
        const std::vector<uint32_t> screen = ReadScreen(dpy, at.left, at.top, w, h);
        if (screen.size() != own.size()) break;
        differ = 0;
        for (size_t i = 0; i < own.size(); ++i) {
            const int x = (int)(i % (size_t)w), y = (int)(i / (size_t)w);
            if (clipped && !PtInRegion(region, x, y)) continue;
            if (screen[i] == own[i]) continue;
            if (!differ && first) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "(%d,%d) screen %06x window %06x", x, y, screen[i], own[i]);
                *first = buf;
            }
            ++differ;
        }
        if (!differ) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() < deadline);
    DeleteObject(region);
    return differ;
}

// Makes the tab (of the type) on the form at (10, 10), 300 wide, with three pages and
// the attributes given.
LONG MakeTab(Xe_Tab& tab, Xe_Container* form, const char16_t* type, int height,
             std::initializer_list<std::pair<const char16_t*, const char16_t*>> given) {
    tab.InitObject(form, Xe_WString(type));
    Xe_NamedStrList attributes;
    attributes.AddStr(u"Left", 10, 0);
    attributes.AddStr(u"Top", 10, 0);
    attributes.AddStr(u"Width", 300, 0);
    attributes.AddStr(u"Height", height, 0);
    for (const auto& [name, value] : given) attributes.AddStr(name, value, 0);
    attributes.AddStr(u"Contents", u"<Contents><TabPage Id='a' Text='First'/>"
                                   u"<TabPage Id='b' Text='Second' BkColor='#ff0000'/>"
                                   u"<TabPage Id='c' Text='Third' BkColor='#0000ff'/></Contents>",
                      0);
    return tab.Xe_Component::CreateComponent(u"t", &attributes, nullptr, 1000, 0);
}

// Shows the tab on its host window and waits (bounded) until the server has it.
void Show(HWND tab, HWND host) {
    ASSERT_TRUE(tab);
    ShowWindow(tab, SW_SHOW);
    UpdateWindow(host);
    PumpFor(20);
    ASSERT_TRUE(xeport::DisplaySync(20000));
}

// A click from the server in the middle of the button; waits (bounded) until the tab
// selected it and has painted.
void ClickFromServer(Display* dpy, HWND hwnd, int button) {
    RECT r{};
    SendMessageW(hwnd, TCM_GETITEMRECT, (WPARAM)button, (LPARAM)&r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(hwnd, &p);
    XTestFakeMotionEvent(dpy, 0, p.x, p.y, 0);
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XTestFakeButtonEvent(dpy, 1, False, 0);
    XFlush(dpy);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (SendMessageW(hwnd, TCM_GETCURSEL, 0, 0) != button && Clock::now() < deadline) PumpFor(10);
    EXPECT_EQ(button, (int)SendMessageW(hwnd, TCM_GETCURSEL, 0, 0));
    PumpFor(50);
}

TEST_F(TabOnXvfb, ClicksFromTheServerSwitchPagesAndTheServerShowsTheTab) {
    {
        Xe_PlatformGlobal global;
        global.SetInit(0);
        EditHostPlace<EditHostForm> on(global);
        EditHostForm* form = on.form.get();
        ASSERT_EQ(0, form->Build(u""));
        Xe_Tab tab;
        ASSERT_EQ(0, MakeTab(tab, form, u"XeTab", 180, {{u"TabButtonBorder", u"RAISED"}}));
        const HWND hwnd = tab.GetHandle();
        ASSERT_NO_FATAL_FAILURE(Show(hwnd, on.host.m_hWnd));

        Display* dpy = XOpenDisplay(server.Name().c_str());
        ASSERT_TRUE(dpy);
        std::string first;
        EXPECT_EQ(0, ScreenDiffers(dpy, hwnd, &first)) << first;
        for (int button : {1, 2, 0}) {
            SCOPED_TRACE(button);
            ClickFromServer(dpy, hwnd, button);
            EXPECT_EQ(0, ScreenDiffers(dpy, hwnd, &first)) << first;
        }
        XCloseDisplay(dpy);
        tab.DestroyComponent();
        PumpFor(20);
    }
}

TEST_F(TabOnXvfb, ALeftStripWithTurnedTextShowsOnTheServerAsItPainted) {
    {
        Xe_PlatformGlobal global;
        global.SetInit(0);
        EditHostPlace<EditHostForm> on(global);
        EditHostForm* form = on.form.get();
        ASSERT_EQ(0, form->Build(u""));
        Xe_MultiLineTab tab;
        ASSERT_EQ(0, MakeTab(tab, form, u"XeMultiLineTab", 200,
                             {{u"TabButtonLocation", u"Left"},
                              {u"KeepHoriz", u"FALSE"},
                              {u"TabButtonBorder", u"RAISED"},
                              {u"Color", u"#000000"},
                              {u"BKColor", u"#ffffff"}}));
        const HWND hwnd = tab.GetHandle();
        ASSERT_NO_FATAL_FAILURE(Show(hwnd, on.host.m_hWnd));

        // The painted text of the middle button runs down the strip: its ink stands
        // taller than wide.
        std::vector<uint32_t> own;
        int w = 0, h = 0;
        ASSERT_TRUE(xeport::ReadWindowPixels(hwnd, &own, &w, &h));
        RECT r{};
        SendMessageW(hwnd, TCM_GETITEMRECT, 1, (LPARAM)&r);
        InflateRect(&r, -3, -3);
        RECT ink{r.right, r.bottom, r.left, r.top};
        for (int y = std::max(0, (int)r.top); y < std::min(h, (int)r.bottom); ++y)
            for (int x = std::max(0, (int)r.left); x < std::min(w, (int)r.right); ++x) {
                const uint32_t p = own[(size_t)y * (size_t)w + (size_t)x];
                if (((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) >= 300) continue;
                ink = RECT{std::min(ink.left, (LONG)x), std::min(ink.top, (LONG)y), std::max(ink.right, (LONG)x + 1),
                           std::max(ink.bottom, (LONG)y + 1)};
            }
        ASSERT_LT(ink.left, ink.right) << "no text painted";
        EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left);

        Display* dpy = XOpenDisplay(server.Name().c_str());
        ASSERT_TRUE(dpy);
        std::string first;
        EXPECT_EQ(0, ScreenDiffers(dpy, hwnd, &first)) << first;
        // Selected from the server, the turned strip repaints and shows again.
        ClickFromServer(dpy, hwnd, 2);
        EXPECT_EQ(0, ScreenDiffers(dpy, hwnd, &first)) << first;
        XCloseDisplay(dpy);
        tab.DestroyComponent();
        PumpFor(20);
    }
}

} // namespace
