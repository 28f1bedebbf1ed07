// The base control on a real display (a private Xvfb through the SDL display),
// created by ProgID in the framework's container: white, with the ellipse's dark
// outline touching the middle of each side.
#include <xeport/display.h>
#include <xeport/mfcocc.h>
#include <xeport/module.h>
#include <xeport/utf.h>

#include <chrono>

#include <gtest/gtest.h>

#include <SDL.h>

#include "base_module.h"
#include "hosts/KestrovaBase330/KestrovaBase330Ids.h"
#include "xvfb_drop.h"

namespace {

// Teardown goes from the inside out: the control, its host, the module, the test's own X
// connection and then the display itself. The checks for null let it run after a test that stopped
// early.
struct BaseOnDisplay : xvfbtest::SdlOnXvfb {
    void TearDown() override {
        if (control.m_hWnd) control.DestroyWindow();
        if (host.m_hWnd) host.DestroyWindow();
        CoFreeUnusedLibraries();
        if (dpy) XCloseDisplay(dpy);
        SdlOnXvfb::TearDown();
    }
    CWnd host, control;
    Display* dpy = nullptr;
};

TEST_F(BaseOnDisplay, TheControlShowsWhiteWithAnEllipse) {
    ASSERT_EQ(CallBaseModule("DllRegisterServer"), S_OK);
    dpy = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(dpy, nullptr);
    AfxEnableControlContainer();
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"" KESTROVABASE330_PROGID, &clsid), S_OK);
    ASSERT_TRUE(host.CreateEx(0, nullptr, u"base", WS_POPUP | WS_VISIBLE, 10, 10, 200, 150, nullptr, nullptr));
    ASSERT_TRUE(control.CreateControl(clsid, nullptr, WS_CHILD | WS_VISIBLE, RECT{20, 20, 140, 100}, &host, 3));
    RECT r{};
    // The control's screen rectangle says where to read the X screen; its size is 120 x 80, from
    // the place given to CreateControl.
    GetWindowRect(control.m_hWnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    auto shows = [&] {
        const std::vector<uint32_t> px = xvfbtest::ReadScreen(dpy, r.left, r.top, w, h);
        // A short read counts as not shown yet, which also keeps the lookups below inside the
        // vector.
        if (px.size() != (size_t)(w * h)) return false;
        auto at = [&](int x, int y) { return px[(size_t)(y * w + x)]; };
        // For 120 x 80 the white points are (60, 40), (1, 1) and (118, 78), and the black ones are
        // (0, 40), (60, 0), (119, 40) and (60, 79).
        return at(w / 2, h / 2) == 0xFFFFFF && at(1, 1) == 0xFFFFFF && at(w - 2, h - 2) == 0xFFFFFF &&
               at(0, h / 2) == 0 && at(w / 2, 0) == 0 && at(w - 1, h / 2) == 0 && at(w / 2, h - 1) == 0;
    };
    bool seen = false;
    const auto deadline = xvfbtest::Clock::now() + std::chrono::seconds(15);
    // Painting reaches the X server some time after the window is made, so the loop pumps
    // messages, flushes both connections and reads again until the picture is there or 15 seconds
    // have passed.
    while (!seen && xvfbtest::Clock::now() < deadline) {
        xvfbtest::PumpFor(20);
        xeport::DisplaySync(1000);
        XSync(dpy, False);
        seen = shows();
    }
    EXPECT_TRUE(seen);
    // The control has to be gone before its class is unregistered; TearDown then finds no control
    // window left.
    control.DestroyWindow();
    EXPECT_EQ(CallBaseModule("DllUnregisterServer"), S_OK);
}

} // namespace
