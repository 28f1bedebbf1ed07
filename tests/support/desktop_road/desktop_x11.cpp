#include "desktop_x11.h"

#include <png.h>
#include <unistd.h>
#include <xeport/sysparams.h>
#include <xeport/user.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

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

void Settle(Display* dpy) {
    XFlush(dpy);
    XSync(dpy, False);
}

} // namespace

XScreen::~XScreen() {
    if (m_dpy) XCloseDisplay(m_dpy);
}

bool XScreen::Open(const std::string& display) {
    m_dpy = XOpenDisplay(display.c_str());
    if (!m_dpy) return false;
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
    XImage* img = XGetImage(m_dpy, DefaultRootWindow(m_dpy), r.x, r.y, (unsigned)r.width,
                            (unsigned)r.height, AllPlanes, ZPixmap);
    if (!img) return {};
    auto channel = [](unsigned long pixel, unsigned long mask) {
        if (!mask) return 0u;
        int shift = 0;
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return (unsigned)(((pixel >> shift) & mask) * 255 / mask);
    };
    std::vector<uint32_t> out((size_t)r.width * (size_t)r.height);
    for (int j = 0; j < r.height; ++j)
        for (int i = 0; i < r.width; ++i) {
            const unsigned long p = XGetPixel(img, i, j);
            out[(size_t)j * (size_t)r.width + (size_t)i] = channel(p, img->red_mask) << 16 |
                                                           channel(p, img->green_mask) << 8 |
                                                           channel(p, img->blue_mask);
        }
    XDestroyImage(img);
    return out;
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
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgb[3 * i] = (uint8_t)(pixels[i] >> 16);
        rgb[3 * i + 1] = (uint8_t)(pixels[i] >> 8);
        rgb[3 * i + 2] = (uint8_t)pixels[i];
    }
    std::string tmp = path + ".XXXXXX";
    const int fd = mkstemp(tmp.data());
    if (fd < 0) return false;
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(tmp.c_str());
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)width;
    image.height = (png_uint_32)height;
    image.format = PNG_FORMAT_RGB;
    const bool written =
        png_image_write_to_stdio(&image, f, 0, rgb.data(), width * 3, nullptr) != 0;
    if (fclose(f) != 0 || !written || std::rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace xedesktop
