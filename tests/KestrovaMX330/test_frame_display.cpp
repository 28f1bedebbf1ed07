// The control-hosted frame on a real display (a private Xvfb through the SDL
// display): the frame and its view cover the control's whole rectangle on the
// screen, and still do once the container resizes the control.
#include <xeport/display.h>
#include <xeport/userdraw.h>

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include <SDL.h>

#include "mx_test_control.h"
#include "xvfb_drop.h"

using namespace mxtest;

namespace {

uint32_t Rgb(COLORREF c) {
    return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c);
}

struct FrameOnDisplay : xvfbtest::SdlOnXvfb {
    void SetUp() override {
        SdlOnXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        dpy = XOpenDisplay(server.Name().c_str());
        ASSERT_NE(dpy, nullptr);
        AfxEnableControlContainer();
        TestControl::templates = Templates::Single;
        ASSERT_TRUE(TestControl::factory.Register());
    }
    void TearDown() override {
        host.reset();
        TestControl::factory.Revoke();
        if (dpy) XCloseDisplay(dpy);
        SdlOnXvfb::TearDown();
    }
    // The screen's pixels of the control's window.
    std::vector<uint32_t> ControlPixels(RECT* where = nullptr) {
        RECT r{};
        GetWindowRect(host->control->m_hWnd, &r);
        if (where) *where = r;
        return xvfbtest::ReadScreen(dpy, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    // Pumps until the control's rectangle on the screen holds the colour in every
    // pixel that the check picks (at most 15 s).
    bool ScreenShows(const std::function<bool(const std::vector<uint32_t>&, int width)>& check) {
        const auto deadline = xvfbtest::Clock::now() + std::chrono::seconds(15);
        while (xvfbtest::Clock::now() < deadline) {
            xvfbtest::PumpFor(20);
            xeport::DisplaySync(1000);
            XSync(dpy, False);
            RECT r{};
            const std::vector<uint32_t> px = ControlPixels(&r);
            if (!px.empty() && check(px, r.right - r.left)) return true;
        }
        return false;
    }
    std::unique_ptr<Host> host;
    Display* dpy = nullptr;
};

// No pixel of the control's own picture shows, and inside its lower right (within
// the view's edge) is the view's.
bool Covered(const std::vector<uint32_t>& px, int width) {
    for (uint32_t p : px)
        if (p == Rgb(kControlColour)) return false;
    return px[px.size() - 8 - 8 * (size_t)width] == Rgb(kViewColour);
}

TEST_F(FrameOnDisplay, TheFrameCoversTheControlAndFollowsItsSize) {
    host = std::make_unique<Host>();
    ASSERT_TRUE(host->Create());
    host->window.MoveWindow(5, 5, 300, 200);
    // Before a frame the control shows its own picture.
    EXPECT_TRUE(ScreenShows([](const std::vector<uint32_t>& px, int width) {
        return px[px.size() / 2 + (size_t)width / 2] == Rgb(kControlColour);
    }));
    CCommandLineInfo info;
    ASSERT_TRUE(host->control->ProcessShellCommand(info));
    EXPECT_TRUE(ScreenShows(Covered));
    host->site.GetControlSite()->MoveWindow(20, 10, 260, 150);
    EXPECT_TRUE(ScreenShows([](const std::vector<uint32_t>& px, int width) {
        return width == 260 && Covered(px, width);
    }));
}

} // namespace
