// The shell's double in our test browser on a private X server: the browser, as
// another X client, gives the plug-in a window of its own; the layer shows the
// plug-in's child window in it and follows the browser's resize, all run from the
// browser's GLib loop.
#include <xeport/display.h>
#include <xeport/foreign.h>

#include <atomic>
#include <string>

#include "np_fixture.h"
#include "xvfb_server.h"

// Xlib's macros clash with the layer's names: it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "xvfb_screen.h"

namespace {

std::atomic<int> g_xErrors{0};
int CountXError(Display*, XErrorEvent*) {
    ++g_xErrors;
    return 0;
}

// The screen's pixel at a point of the browser's window (which lies at 20, 30 and
// nothing covers), 0x00RRGGBB; -1 when the server refused.
long PixelOf(Display* dpy, int x, int y) {
    const std::vector<uint32_t> px = xvfbtest::ReadScreen(dpy, 20 + x, 30 + y, 1, 1);
    return px.empty() ? -1 : (long)px[0];
}

struct NpShellOnXvfb : NpShellFixture {
    xvfbtest::Xvfb server;
    Display* dpy = nullptr;

    void SetUp() override {
        const std::string program = xvfbtest::FindInPath("Xvfb");
        if (program.empty()) GTEST_SKIP() << "Xvfb is not installed";
        const std::string why = server.Start(program, "400x300x24");
        ASSERT_TRUE(why.empty()) << why;
        setenv("DISPLAY", server.Name().c_str(), 1);
        setenv("KESTROVA_DISPLAY", "sdl", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        XSetErrorHandler(CountXError);
        dpy = XOpenDisplay(server.Name().c_str());
        ASSERT_TRUE(dpy);
        ASSERT_TRUE(xeport::DisplayStart());
        ASSERT_EQ(xeport::DisplayBackendName(), "sdl");
        NpShellFixture::SetUp();
        browser.SetXDisplay(dpy);
    }

    void TearDown() override {
        NpShellFixture::TearDown();
        xeport::DisplayStop();
        if (dpy) {
            XSync(dpy, False);
            XCloseDisplay(dpy);
        }
        EXPECT_EQ(g_xErrors.load(), 0);
    }
};

TEST_F(NpShellOnXvfb, AWrappedWindowShowsTheChildsPaintingAndFollowsAResize) {
    Initialize();
    // The browser's window for the element, made by the browser's own connection.
    const ::Window page = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 20, 30, 160, 120, 0, 0,
                                              BlackPixel(dpy, DefaultScreen(dpy)));
    XMapWindow(dpy, page);
    XSync(dpy, False);

    npbrowser::Instance* in = browser.New(kDoubleMime, {});
    ASSERT_TRUE(in);
    NPObject* o = browser.Scriptable(in);
    ASSERT_TRUE(o);
    ASSERT_EQ(browser.SetWindow(in, page, 0, 0, 160, 120), NPERR_NO_ERROR);

    auto shows = [&](int x, int y) {
        xeport::DisplaySync(2000);
        XSync(dpy, False);
        return PixelOf(dpy, x, y) == (long)kXeNpDoublePixel;
    };
    EXPECT_TRUE(browser.RunUntil([&] { return shows(80, 60) && shows(159, 119); }, 20000))
        << "the page shows " << std::hex << PixelOf(dpy, 80, 60);
    EXPECT_TRUE(Flag(o, "XDisplay")) << "the browser's X display";

    // The browser makes its window larger: the plug-in hears of it as WM_SIZE and its
    // child fills the new size.
    const int sizes = Number(o, "Sizes");
    XResizeWindow(dpy, page, 240, 180);
    XSync(dpy, False);
    EXPECT_TRUE(browser.RunUntil([&] { return Number(o, "Width") == 240; }, 20000));
    EXPECT_EQ(Number(o, "Height"), 180);
    EXPECT_GT(Number(o, "Sizes"), sizes);
    EXPECT_TRUE(browser.RunUntil([&] { return shows(230, 170); }, 20000))
        << "the page shows " << std::hex << PixelOf(dpy, 230, 170);

    // The layer's window lies where the browser's is on the screen.
    HWND h = nullptr;
    {
        NPVariant v;
        ASSERT_TRUE(browser.Get(o, "Window", &v));
        h = (HWND)(uintptr_t)(uint32_t)v.value.intValue;
    }
    RECT r;
    ASSERT_TRUE(GetWindowRect(h, &r));
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);

    // A click on the browser's window lands in the plug-in's child where it is shown.
    int ev, er, major, minor;
    ASSERT_TRUE(XTestQueryExtension(dpy, &ev, &er, &major, &minor));
    XTestFakeMotionEvent(dpy, 0, 20 + 50, 30 + 40, 0);
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XTestFakeButtonEvent(dpy, 1, False, 0);
    XFlush(dpy);
    EXPECT_TRUE(browser.RunUntil([&] { return Number(o, "Clicked") != -1; }, 20000));
    EXPECT_EQ(Number(o, "Clicked"), 50 << 16 | 40);

    ExpectPostRunsFromTheLoop(o);

    browser.Release(o);
    EXPECT_EQ(browser.Destroy(in), NPERR_NO_ERROR);
    // The browser's window stays, without the plug-in's child.
    XSync(dpy, False);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    browser.RunUntil([&] {
        xeport::DisplaySync(2000);
        XSync(dpy, False);
        XQueryTree(dpy, page, &root, &parent, &children, &n);
        if (children) XFree(children);
        return n == 0;
    });
    EXPECT_EQ(n, 0u);
    XDestroyWindow(dpy, page);
}

} // namespace
