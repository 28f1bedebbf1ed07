// The screen of an X server read back through Xlib. Include after the layer's
// headers: Xlib's macros come last.
#pragma once

#include <cstdint>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xvfbtest {

// The screen's pixels of a rectangle as 0x00RRGGBB, empty when the server refused.
inline std::vector<uint32_t> ReadScreen(Display* dpy, int x, int y, int w, int h) {
    XImage* img =
        XGetImage(dpy, DefaultRootWindow(dpy), x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (!img) return {};
    auto channel = [](unsigned long pixel, unsigned long mask) {
        if (!mask) return 0u;
        int shift = 0;
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        const unsigned long v = (pixel >> shift) & mask;
        return (unsigned)(v * 255 / mask);
    };
    std::vector<uint32_t> out((size_t)w * (size_t)h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const unsigned long p = XGetPixel(img, i, j);
            out[(size_t)j * (size_t)w + (size_t)i] = channel(p, img->red_mask) << 16 |
                                                     channel(p, img->green_mask) << 8 |
                                                     channel(p, img->blue_mask);
        }
    XDestroyImage(img);
    return out;
}

} // namespace xvfbtest
