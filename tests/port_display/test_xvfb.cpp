// The SDL display on a real X server: a private Xvfb, a window drawn by the layer,
// the screen read back from the server and compared with the window's own pixels,
// and a click made by the server's test extension that reaches the window procedure.
// The layer's OLE names come before the system's, whose fcntl.h defines LOCK_WRITE.
#include <xeport/clipboard.h>
#include <xeport/oleidl.h>
#include <xeport/shellapi.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <xeport/display.h>
#include <xeport/gditools.h>
#include <xeport/sysparams.h>
#include <xeport/user.h>
#include <xeport/userdraw.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include <SDL.h>

#include "xvfb_drop.h"

// Xlib's macros (None, Bool, Status…) clash with the layer's names: it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

namespace {

using xvfbtest::Clock;
using xvfbtest::FindInPath;
using xvfbtest::PumpFor;
using xvfbtest::ReadScreen;
using xvfbtest::Xvfb;

struct Seen {
    std::vector<POINT> downs;
    int ups = 0;
    std::vector<WPARAM> keys;
    std::u16string chars;
    int paints = 0;
};
Seen g_seen;

LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_LBUTTONDOWN:
        g_seen.downs.push_back(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_LBUTTONUP:
        ++g_seen.ups;
        return 0;
    case WM_KEYDOWN:
        g_seen.keys.push_back(w);
        return 0;
    case WM_CHAR:
        g_seen.chars += (char16_t)w;
        return 0;
    case WM_PAINT: {
        ++g_seen.paints;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 0, 0));
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 220));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        Rectangle(dc, 4, 4, 40, 30);
        Ellipse(dc, 50, 6, 90, 36);
        MoveToEx(dc, 0, 79, nullptr);
        LineTo(dc, 119, 40);
        LOGFONTW lf{};
        lf.lfHeight = -13;
        std::memcpy(lf.lfFaceName, u"Arial", 12);
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        TextOutW(dc, 6, 44, u"Kestrova", 8);
        SelectObject(dc, oldFont);
        // Each click leaves a green mark where it landed.
        for (const POINT& p : g_seen.downs) {
            const RECT mark{p.x - 2, p.y - 2, p.x + 3, p.y + 3};
            HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
            FillRect(dc, &mark, green);
            DeleteObject(green);
        }
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
        DeleteObject(font);
        EndPaint(h, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(h, msg, w, l);
    }
}

// Waits (bounded) until the screen shows the window's pixels; the number of pixels
// that differ at the end.
int ScreenDiffers(Display* dpy, HWND w, int x, int y, std::string* firstDiff) {
    std::vector<uint32_t> own;
    int ww = 0, wh = 0;
    if (!xeport::ReadWindowPixels(w, &own, &ww, &wh)) return -1;
    int differ = -1;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    do {
        xeport::DisplaySync(10000);
        XSync(dpy, False);
        const std::vector<uint32_t> screen = ReadScreen(dpy, x, y, ww, wh);
        if (screen.size() != own.size()) return -1;
        differ = 0;
        for (size_t i = 0; i < own.size(); ++i)
            if (screen[i] != own[i]) {
                if (!differ && firstDiff) {
                    char buf[96];
                    std::snprintf(buf, sizeof buf, "(%d,%d) screen %06x window %06x",
                                  (int)(i % (size_t)ww), (int)(i / (size_t)ww), screen[i], own[i]);
                    *firstDiff = buf;
                }
                ++differ;
            }
        if (!differ) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() < deadline);
    return differ;
}

// The SDL display on a private Xvfb for the test.
struct SdlDisplay : xvfbtest::SdlOnXvfb {
    // A shown popup of a class of its own, once the display has placed it.
    HWND Shown(WNDPROC proc, LPCWSTR cls, int x, int y, int width, int height) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = proc;
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpszClassName = cls;
        EXPECT_TRUE(RegisterClassExW(&wc));
        HWND w = CreateWindowExW(0, cls, u"", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr,
                                 nullptr, nullptr, nullptr);
        EXPECT_TRUE(w);
        UpdateWindow(w);
        PumpFor(20);
        // The first pass maps the native window, which a loaded machine may take a while for.
        EXPECT_TRUE(xeport::DisplaySync(20000));
        return w;
    }
};

TEST_F(SdlDisplay, WindowsOnAnXServerShowTheirPixelsAndTakeClicks) {
    const int x = 30, y = 40, width = 120, height = 80;
    HWND w = Shown(Proc, u"XeXvfbProbe", x, y, width, height);
    ASSERT_TRUE(w);
    EXPECT_NE(xeport::DisplayNativeHandle(w), 0u);

    Display* dpy = XOpenDisplay(server.Name().c_str());
    ASSERT_TRUE(dpy);
    int ev, er, major, minor;
    ASSERT_TRUE(XTestQueryExtension(dpy, &ev, &er, &major, &minor));

    std::string diff;
    EXPECT_EQ(ScreenDiffers(dpy, w, x, y, &diff), 0) << diff;
    // The text really is there: dark pixels in its line.
    std::vector<uint32_t> own;
    int ww, wh;
    ASSERT_TRUE(xeport::ReadWindowPixels(w, &own, &ww, &wh));
    int ink = 0;
    for (int j = 44; j < 60; ++j)
        for (int i = 6; i < 70; ++i) ink += own[(size_t)j * (size_t)ww + (size_t)i] == 0;
    EXPECT_GT(ink, 20);

    // A click at a screen point reaches the procedure in client coordinates.
    XTestFakeMotionEvent(dpy, 0, x + 100, y + 60, 0);
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XTestFakeButtonEvent(dpy, 1, False, 0);
    XFlush(dpy);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while ((g_seen.downs.empty() || g_seen.ups == 0) && Clock::now() < deadline) PumpFor(10);
    ASSERT_EQ(g_seen.downs.size(), 1u);
    EXPECT_EQ(g_seen.downs[0].x, 100);
    EXPECT_EQ(g_seen.downs[0].y, 60);
    EXPECT_EQ(g_seen.ups, 1);

    // A key on the server's keyboard: its virtual key, and its character once (the
    // display's text input and TranslateMessage do not both make it).
    const KeyCode a = XKeysymToKeycode(dpy, XK_a);
    ASSERT_NE(a, 0);
    XTestFakeKeyEvent(dpy, a, True, 0);
    XTestFakeKeyEvent(dpy, a, False, 0);
    XFlush(dpy);
    const auto keyDeadline = Clock::now() + std::chrono::seconds(10);
    while ((g_seen.keys.empty() || g_seen.chars.empty()) && Clock::now() < keyDeadline) PumpFor(10);
    PumpFor(50);
    EXPECT_EQ(g_seen.keys, std::vector<WPARAM>{'A'});
    EXPECT_EQ(g_seen.chars, u"a");

    // The repaint the click asked for reaches the screen as well.
    PumpFor(20);
    EXPECT_EQ(ScreenDiffers(dpy, w, x, y, &diff), 0) << diff;
    const std::vector<uint32_t> mark = ReadScreen(dpy, x + 100, y + 60, 1, 1);
    ASSERT_EQ(mark.size(), 1u);
    EXPECT_EQ(mark[0], 0x00A000u);

    DestroyWindow(w);
    xeport::DisplayStop();
    XCloseDisplay(dpy);
}

// Collects the names of the files dropped on it.
class FileTarget final : public IDropTarget {
public:
    std::vector<std::u16string> names;
    int drops = 0;
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* eff) override {
        *eff = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL, DWORD* eff) override {
        *eff = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* eff) override {
        ++drops;
        FORMATETC f{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM m{};
        if (data->GetData(&f, &m) == S_OK) {
            const UINT n = DragQueryFileW((HDROP)m.hGlobal, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < n; ++i) {
                WCHAR buf[520];
                DragQueryFileW((HDROP)m.hGlobal, i, buf, 520);
                names.push_back(buf);
            }
            ReleaseStgMedium(&m);
        }
        *eff = DROPEFFECT_COPY;
        return S_OK;
    }
};

TEST_F(SdlDisplay, FilesDroppedThroughSdlReachTheDropTarget) {
    HWND w = Shown(DefWindowProcW, u"XeXvfbDrop", 20, 20, 150, 100);
    ASSERT_TRUE(w);
    FileTarget target;
    ASSERT_EQ(RegisterDragDrop(w, &target), S_OK);

    // The pointer over the window, then one drop event per path, as a file
    // manager's drop arrives.
    ASSERT_TRUE(
        xvfbtest::DropFilesAt(server.Name(), 60, 60, {"/tmp/first.txt", "/tmp/second.csv"}));
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (target.names.size() < 2 && Clock::now() < deadline) PumpFor(10);
    EXPECT_EQ(target.names, (std::vector<std::u16string>{u"/tmp/first.txt", u"/tmp/second.csv"}));
    EXPECT_GE(target.drops, 1);

    RevokeDragDrop(w);
    DestroyWindow(w);
    xeport::DisplayStop();
}

// Wakes from other threads while windows come and go: the display must never aim
// anything at a window it is destroying (the server refuses it, and Xlib ends the
// process at the next read of that connection).
TEST_F(SdlDisplay, WindowsComeAndGoWhileOtherThreadsWakeTheDisplay) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = u"XeXvfbChurn";
    ASSERT_TRUE(RegisterClassExW(&wc));
    std::atomic<bool> done{false};
    std::thread waker([&] {
        while (!done.load()) {
            xeport::DisplaySync(0);
            std::this_thread::yield();
        }
    });
    HBRUSH red = CreateSolidBrush(RGB(220, 0, 0));
    for (int i = 0; i < 60; ++i) {
        HWND w = CreateWindowExW(0, u"XeXvfbChurn", u"", WS_POPUP | WS_VISIBLE, 10 + i % 7,
                                 10 + i % 5, 60, 40, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(w);
        // Drawing on a held DC: the display also wakes by its own clock to show it.
        HDC dc = GetDC(w);
        const RECT r{0, 0, 30, 20};
        FillRect(dc, &r, red);
        if (i % 2) xeport::DisplaySync(20000);
        ReleaseDC(w, dc);
        DestroyWindow(w);
    }
    done = true;
    waker.join();
    DeleteObject(red);
    EXPECT_TRUE(xeport::DisplaySync(20000));
}

} // namespace
