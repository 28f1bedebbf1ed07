// Real windows on an X server: a sizable window worked by the pointer through the
// server's test extension (moved and sized by its caption and frame, maximised,
// minimised, restored and closed by its buttons), the native window following it
// with the window's title and icon, and a popup menu shown as an override window
// that never takes the focus.
#include <xeport/icon.h>
#include <xeport/menu.h>
#include <xeport/userframe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <xeport/display.h>
#include <xeport/sysparams.h>
#include <xeport/user.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include "xvfb_drop.h"

// Xlib's macros clash with the layer's names: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

using xvfbtest::Clock;
using xvfbtest::PumpFor;
using xvfbtest::PumpUntil;

std::atomic<int> g_loops{0}; // move and size loops begun
std::atomic<int> g_exits{0};

LRESULT CALLBACK FrameProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_ENTERSIZEMOVE) ++g_loops;
    if (msg == WM_EXITSIZEMOVE) ++g_exits;
    return DefWindowProcW(h, msg, w, l);
}

int g_xerrors = 0;
int CountXError(Display*, XErrorEvent*) {
    ++g_xerrors;
    return 0;
}


struct XFrames : xvfbtest::SdlOnXvfb {
    Display* dpy = nullptr;
    void SetUp() override {
        SdlOnXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        dpy = XOpenDisplay(server.Name().c_str());
        ASSERT_TRUE(dpy);
        XSetErrorHandler(CountXError);
        int ev, er, major, minor;
        ASSERT_TRUE(XTestQueryExtension(dpy, &ev, &er, &major, &minor));
    }
    void TearDown() override {
        xeport::DisplayStop();
        if (dpy) XCloseDisplay(dpy);
    }

    // The pointer's steps from another thread, as a user's hand: pressed at from,
    // each further step once the window's loop has begun, released at the last.
    void Gesture(POINT from, const std::vector<POINT>& steps, int loopsBefore) {
        xvfbtest::PointerGesture(server.Name(), from, steps, [&] { return g_loops.load() != loopsBefore; });
    }

    void ClickAt(POINT p) { Gesture(p, {}, g_loops.load()); }

    // Where the native window of a layer window lies on the screen.
    RECT NativeRect(HWND w) {
        const Window x = (Window)xeport::DisplayNativeHandle(w);
        XWindowAttributes a{};
        if (!x || !XGetWindowAttributes(dpy, x, &a)) return RECT{};
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(dpy, x, DefaultRootWindow(dpy), 0, 0, &rx, &ry, &child);
        return RECT{rx, ry, rx + a.width, ry + a.height};
    }

    bool NativeAt(HWND w, const RECT& r) {
        return PumpUntil([&] {
            xeport::DisplaySync(2000);
            XSync(dpy, False);
            const RECT n = NativeRect(w);
            return n.left == r.left && n.top == r.top && n.right == r.right && n.bottom == r.bottom;
        });
    }

    std::vector<std::string> NetStates(Window x) {
        std::vector<std::string> out;
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom state = XInternAtom(dpy, "_NET_WM_STATE", False);
        if (XGetWindowProperty(dpy, x, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            for (unsigned long i = 0; i < count; ++i) {
                char* n = XGetAtomName(dpy, ((Atom*)data)[i]);
                if (n) {
                    out.push_back(n);
                    XFree(n);
                }
            }
            XFree(data);
        }
        return out;
    }
};

RECT Rect(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return r;
}

POINT Center(const RECT& r) {
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

RECT Button(HWND w, int index) {
    TITLEBARINFOEX t{};
    t.cbSize = sizeof t;
    SendMessageW(w, WM_GETTITLEBARINFOEX, 0, (LPARAM)&t);
    return t.rgrect[index];
}

HICON GreenIcon() {
    const WORD zero[16] = {};
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, zero);
    HDC screen = GetDC(nullptr);
    HBITMAP color = CreateCompatibleBitmap(screen, 16, 16);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, color);
    RECT r{0, 0, 16, 16};
    HBRUSH b = CreateSolidBrush(RGB(0, 160, 0));
    FillRect(mem, &r, b);
    DeleteObject(b);
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    ICONINFO ii{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(mask);
    DeleteObject(color);
    return icon;
}

TEST_F(XFrames, ASizableWindowWorkedByItsCaptionFrameAndButtons) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = FrameProc;
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = u"XeXvfbFrame";
    ASSERT_TRUE(RegisterClassExW(&wc));
    HWND w = CreateWindowExW(0, u"XeXvfbFrame", u"Frame test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20,
                             20, 200, 120, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    UpdateWindow(w);
    ASSERT_TRUE(xeport::DisplaySync(20000));
    ASSERT_TRUE(NativeAt(w, RECT{20, 20, 220, 140}));

    // The title and the icon reach the native window.
    SetWindowTextW(w, u"Kestrova frame");
    HICON icon = GreenIcon();
    SendMessageW(w, WM_SETICON, ICON_BIG, (LPARAM)icon);
    const Window xw = (Window)xeport::DisplayNativeHandle(w);
    const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    const Atom netIcon = XInternAtom(dpy, "_NET_WM_ICON", False);
    std::string title;
    unsigned long iconWords = 0;
    PumpUntil([&] {
        xeport::DisplaySync(2000);
        XSync(dpy, False);
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy, xw, netName, 0, 256, False, utf8, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            title.assign((const char*)data, count);
            XFree(data);
        }
        data = nullptr;
        if (XGetWindowProperty(dpy, xw, netIcon, 0, 4096, False, XA_CARDINAL, &type, &format,
                               &iconWords, &after, &data) == Success &&
            data)
            XFree(data);
        return title == "Kestrova frame" && iconWords > 0;
    });
    EXPECT_EQ(title, "Kestrova frame");
    EXPECT_EQ(iconWords, 2u + 16u * 16u) << "width, height and the pixels";
    // An unowned window has a task bar entry.
    for (const std::string& s : NetStates(xw)) EXPECT_NE(s, "_NET_WM_STATE_SKIP_TASKBAR");

    // Moved by its caption, 30 right and 20 down.
    int loops = g_loops.load();
    Gesture(POINT{70, 30}, {POINT{80, 40}, POINT{100, 50}}, loops);
    EXPECT_EQ(g_loops.load(), loops + 1);
    EXPECT_EQ(g_exits.load(), g_loops.load());
    EXPECT_EQ(Rect(w).left, 50);
    EXPECT_EQ(Rect(w).top, 40);
    EXPECT_TRUE(NativeAt(w, RECT{50, 40, 250, 160}));

    // Sized by its bottom-right corner, 20 wider and 15 higher.
    loops = g_loops.load();
    Gesture(POINT{248, 158}, {POINT{258, 165}, POINT{268, 173}}, loops);
    EXPECT_EQ(Rect(w).right, 270);
    EXPECT_EQ(Rect(w).bottom, 175);
    EXPECT_TRUE(NativeAt(w, RECT{50, 40, 270, 175}));

    // Maximised by its button: the work area with the frame outside it.
    ClickAt(Center(Button(w, 3)));
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(w) != FALSE; }));
    const RECT work = [] {
        RECT r;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
        return r;
    }();
    EXPECT_EQ(Rect(w).left, work.left - 4);
    EXPECT_EQ(Rect(w).right, work.right + 4);
    EXPECT_TRUE(NativeAt(w, Rect(w)));
    // Restored by the same button.
    ClickAt(Center(Button(w, 3)));
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(w) == FALSE; }));
    EXPECT_TRUE(NativeAt(w, RECT{50, 40, 270, 175}));
    // Minimised by its button, then restored.
    ClickAt(Center(Button(w, 2)));
    ASSERT_TRUE(PumpUntil([&] { return IsIconic(w) != FALSE; }));
    ShowWindow(w, SW_RESTORE);
    EXPECT_FALSE(IsIconic(w));
    EXPECT_TRUE(NativeAt(w, RECT{50, 40, 270, 175}));
    // Closed by its button: the native window goes with it.
    ClickAt(Center(Button(w, 5)));
    ASSERT_TRUE(PumpUntil([&] { return IsWindow(w) == FALSE; }));
    xeport::DisplaySync(5000);
    XSync(dpy, False);
    const int errors = g_xerrors;
    XWindowAttributes gone{};
    XGetWindowAttributes(dpy, xw, &gone);
    XSync(dpy, False);
    EXPECT_GT(g_xerrors, errors) << "the native window still exists";
    DestroyIcon(icon);
    UnregisterClassW(u"XeXvfbFrame", nullptr);
}

// What the menu's owner saw of the server while the menu was open.
struct MenuSeen {
    bool checked = false;
    Bool overrideRedirect = False;
    int mapState = 0;
    Window focus = 0;
    Window popup = 0;
};
MenuSeen g_menu;
Display* g_dpy = nullptr;

// The owner looks at the server while the menu waits, then ends it.
LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ENTERIDLE && !g_menu.checked) {
        HWND popup = FindWindowW(u"#32768", nullptr);
        xeport::DisplaySync(5000);
        PumpFor(100);
        xeport::DisplaySync(5000);
        XSync(g_dpy, False);
        g_menu.popup = (Window)xeport::DisplayNativeHandle(popup);
        XWindowAttributes a{};
        if (g_menu.popup && XGetWindowAttributes(g_dpy, g_menu.popup, &a)) {
            g_menu.overrideRedirect = a.override_redirect;
            g_menu.mapState = a.map_state;
        }
        int revert;
        XGetInputFocus(g_dpy, &g_menu.focus, &revert);
        g_menu.checked = true;
        EndMenu();
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

TEST_F(XFrames, APopupMenuIsAnOverrideWindowThatTakesNoFocus) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = OwnerProc;
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = u"XeXvfbOwner";
    ASSERT_TRUE(RegisterClassExW(&wc));
    HWND owner = CreateWindowExW(0, u"XeXvfbOwner", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10,
                                 10, 200, 150, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner);
    UpdateWindow(owner);
    ASSERT_TRUE(xeport::DisplaySync(20000));
    PumpFor(100);
    // An owned window with a caption keeps its decorations but has no task bar
    // entry; WS_EX_TOPMOST keeps it above.
    HWND owned = CreateWindowExW(WS_EX_TOPMOST, u"XeXvfbOwner", u"owned",
                                 WS_POPUP | WS_CAPTION | WS_VISIBLE, 220, 10, 80, 60, owner,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(owned);
    UpdateWindow(owned);
    xeport::DisplaySync(5000);
    XSync(dpy, False);

    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, u"First");
    AppendMenuW(menu, MF_STRING, 2, u"Second");
    g_menu = MenuSeen{};
    g_dpy = dpy;
    TrackPopupMenuEx(menu, TPM_RETURNCMD, 40, 60, owner, nullptr);
    ASSERT_TRUE(g_menu.checked);
    EXPECT_NE(g_menu.popup, 0u);
    EXPECT_EQ(g_menu.overrideRedirect, True);
    EXPECT_EQ(g_menu.mapState, IsViewable);
    EXPECT_NE(g_menu.focus, g_menu.popup);

    const std::vector<std::string> states = NetStates((Window)xeport::DisplayNativeHandle(owned));
    auto has = [&](const char* s) { return std::find(states.begin(), states.end(), s) != states.end(); };
    EXPECT_TRUE(has("_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(has("_NET_WM_STATE_ABOVE"));
    DestroyMenu(menu);
    DestroyWindow(owned);
    DestroyWindow(owner);
    UnregisterClassW(u"XeXvfbOwner", nullptr);
}

} // namespace
