// Keys and the wheel from a real X server, through the SDL display on a private Xvfb:
// Tab moves the focus to the form's next component and a wheel notch scrolls the form.
#include <gtest/gtest.h>

#include <memory>

#include <xeport/mfc.h>

#include "tab_fixtures.h"
// Xlib's macros clash with the layer's names: it comes last.
#include "xvfb_drop.h"

#include <X11/keysym.h>

namespace {

using xvfbtest::Clock;

using FormKeysXvfb = xvfbtest::SdlOnXvfb;

// The host's loop: the windows of the runtime see each message before it is dispatched.
void PumpWithPreTranslate(HWND root, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    do {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (CWnd::WalkPreTranslateTree(root, &m)) continue;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (Clock::now() < end);
}

template <class Done> bool WaitFor(HWND root, Done done) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!done() && Clock::now() < deadline) PumpWithPreTranslate(root, 10);
    return done();
}

TEST_F(FormKeysXvfb, TabAndTheWheelFromTheServerMoveTheFocusAndScroll) {
    {
        RecordingHost events;
        InputForm form(u"f", 0);
        form.SetEventHandler(&events);
        HWND host = CreateWindowExW(0, PlainWindowClass(), u"", WS_POPUP | WS_VISIBLE, 20, 20,
                                    200, 150, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(host);
        form.SetWindow(new Xe_FormWin32(&form, nullptr));
        HWND formWnd = form.Wnd()->Create(RECT{0, 0, 200, 150}, host, 0);
        ASSERT_TRUE(formWnd);
        ShowWindow(formWnd, SW_SHOW);
        HWND first = Child(formWnd), second = Child(formWnd);
        MoveWindow(second, 40, 0, 20, 20, TRUE);
        for (HWND hwnd : {first, second}) {
            auto* part = new TabPart;
            part->m_hOwn = hwnd;
            form.m_tabOrder.Add(form.Hold(part, hwnd == first ? u"first" : u"second"));
        }
        form.SetScrolling(1);
        form.Wnd()->ResetScrollPos(SIZE{200, 1000});
        UpdateWindow(host);
        PumpWithPreTranslate(host, 20);
        ASSERT_TRUE(xeport::DisplaySync(20000));

        Display* dpy = XOpenDisplay(server.Name().c_str());
        ASSERT_TRUE(dpy);
        // The pointer on the form, a click gives the window the keyboard.
        XTestFakeMotionEvent(dpy, 0, 120, 120, 0);
        XTestFakeButtonEvent(dpy, 1, True, 0);
        XTestFakeButtonEvent(dpy, 1, False, 0);
        XFlush(dpy);
        // The activation the click brings settles before the focus is placed.
        WaitFor(host, [&] { return GetActiveWindow() == host; });
        PumpWithPreTranslate(host, 200);
        SetFocus(first);

        const KeyCode tab = XKeysymToKeycode(dpy, XK_Tab);
        ASSERT_NE(tab, 0);
        XTestFakeKeyEvent(dpy, tab, True, 0);
        XTestFakeKeyEvent(dpy, tab, False, 0);
        XFlush(dpy);
        EXPECT_TRUE(WaitFor(host, [&] { return GetFocus() == second; }));

        PumpWithPreTranslate(host, 100);
        ASSERT_EQ(second, GetFocus());
        // One notch down (button 5) scrolls three lines of 10 pixels.
        XTestFakeButtonEvent(dpy, 5, True, 0);
        XTestFakeButtonEvent(dpy, 5, False, 0);
        XFlush(dpy);
        EXPECT_TRUE(WaitFor(host, [&] { return form.Wnd()->GetVScroll() > 0; }));
        EXPECT_EQ(30, form.Wnd()->GetVScroll());
        XCloseDisplay(dpy);
        DestroyWindow(host);
    }
    xeport::DisplayStop();
}

} // namespace
