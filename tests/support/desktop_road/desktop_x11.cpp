#include "desktop_x11.h"

#include <unistd.h>
#include <xeport/gditools.h>
#include <xeport/sysparams.h>
#include <xeport/user.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "xvfb_screen.h"

namespace xedesktop {

namespace {

// The old property holds Latin-1 at best; the UTF-8 one is read first.
std::string TitleOf(Display* dpy, Window w) {
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    const Atom name = XInternAtom(dpy, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(dpy, w, name, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (type == utf8 && format == 8) title.assign((const char*)data, count);
        XFree(data);
        if (!title.empty()) return title;
    }
    char* old = nullptr;
    if (XFetchName(dpy, w, &old) && old) {
        title = old;
        XFree(old);
    }
    return title;
}

bool Viewable(Display* dpy, Window w) {
    XWindowAttributes a{};
    return XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
}

// The root's children, bottom of the stacking order first.
std::vector<Window> TopLevels(Display* dpy) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    std::vector<Window> out;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) return out;
    for (unsigned int i = 0; i < n; ++i)
        if (Viewable(dpy, children[i])) out.push_back(children[i]);
    if (children) XFree(children);
    return out;
}

// A window can go between the listing of the windows and a look at one of them (a
// start-up window closing): the look finds nothing, and the driver goes on instead of
// Xlib ending it.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

void Settle(Display* dpy) {
    XFlush(dpy);
    XSync(dpy, False);
}

} // namespace

XScreen::~XScreen() {
    Close();
}

void XScreen::Close() {
    if (m_dpy) XCloseDisplay(m_dpy);
    m_dpy = nullptr;
}

bool XScreen::Open(const std::string& display) {
    m_dpy = XOpenDisplay(display.c_str());
    if (!m_dpy) return false;
    XSetErrorHandler(IgnoreXError);
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(m_dpy, &event, &error, &major, &minor);
}

unsigned long XScreen::FindWindow(const std::string& title) const {
    XSync(m_dpy, False);
    for (Window w : TopLevels(m_dpy))
        if (TitleOf(m_dpy, w) == title) return w;
    return 0;
}

std::vector<std::string> XScreen::Titles() const {
    XSync(m_dpy, False);
    std::vector<std::string> out;
    for (Window w : TopLevels(m_dpy)) out.push_back(TitleOf(m_dpy, w));
    return out;
}

bool XScreen::Place(unsigned long window, ScreenRect& rect) const {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(m_dpy, window, &a)) return false;
    Window child = 0;
    int x = 0, y = 0;
    if (!XTranslateCoordinates(m_dpy, window, DefaultRootWindow(m_dpy), 0, 0, &x, &y, &child))
        return false;
    rect = ScreenRect{x, y, a.width, a.height};
    return true;
}

unsigned long XScreen::TopWindow() const {
    XSync(m_dpy, False);
    const std::vector<Window> all = TopLevels(m_dpy);
    return all.empty() ? 0 : all.back();
}

unsigned long XScreen::FocusWindow() const {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_dpy, &focus, &revert);
    if (focus == PointerRoot || focus == DefaultRootWindow(m_dpy)) return 0;
    return focus;
}

void XScreen::Click(int x, int y) {
    XTestFakeMotionEvent(m_dpy, -1, x, y, 0);
    Settle(m_dpy);
    // The program reads the move before the press, as a hand would give it.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    XTestFakeButtonEvent(m_dpy, 1, True, 0);
    Settle(m_dpy);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    XTestFakeButtonEvent(m_dpy, 1, False, 0);
    Settle(m_dpy);
}

void XScreen::Key(const char* keysym) {
    const KeyCode code = XKeysymToKeycode(m_dpy, XStringToKeysym(keysym));
    if (!code) return;
    XTestFakeKeyEvent(m_dpy, code, True, 0);
    Settle(m_dpy);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    XTestFakeKeyEvent(m_dpy, code, False, 0);
    Settle(m_dpy);
}

std::vector<uint32_t> XScreen::Pixels(const ScreenRect& r) const {
    if (r.width <= 0 || r.height <= 0) return {};
    return xvfbtest::ReadScreen(m_dpy, r.x, r.y, r.width, r.height);
}

namespace {

// The borders and caption around a client area.
RECT FrameAround() {
    RECT outer{0, 0, 100, 100};
    ::AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    return outer;
}

} // namespace

void FormOrigin(const ScreenRect& frame, int& x, int& y) {
    const RECT outer = FrameAround();
    // The menu bar is docked along the client area's top, a menu line and its edges high.
    x = frame.x - outer.left;
    y = frame.y - outer.top + ::GetSystemMetrics(SM_CYMENU) + 4;
}

void CloseButton(const ScreenRect& frame, int& x, int& y) {
    const RECT outer = FrameAround();
    // The last of the caption's buttons, inside the right border and below the top one.
    const int caption = ::GetSystemMetrics(SM_CYCAPTION);
    const int right = outer.right - 100, top = -outer.top - caption;
    x = frame.x + frame.width - right - ::GetSystemMetrics(SM_CXSIZE) / 2 - 2;
    y = frame.y + top + caption / 2;
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width,
              int height) {
    if (width <= 0 || height <= 0 || pixels.size() != (size_t)width * (size_t)height)
        return false;
    return xeport::SavePixelsPng(pixels.data(), width, height, path.c_str());
}

} // namespace xedesktop
