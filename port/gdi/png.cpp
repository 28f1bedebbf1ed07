// Windows' pixels for tests and pictures: reading a window's part of its top-level
// surface, and saving it as PNG.
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <xeport/gditools.h>

#include <xeportui/wm.h>

#include "port/gdi/gdi.h"

namespace xeport {

// Copies a window's pixels out of its top-level surface and writes 24-bit PNG files. SaveWindowPng
// takes the copy through ReadWindowPixels, which holds the GDI mutex, and encodes it after that
// lock is gone. SavePixelsPng writes to a temporary file and renames it over the path, so a failed
// write leaves an existing picture as it was.
bool ReadWindowPixels(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height) {
    HWND top;
    RECT r;
    if (!wm::WindowInTop(hwnd, &top, &r)) return false;
    gdi::Guard g(gdi::Mutex());
    std::shared_ptr<gdi::Surface> s = gdi::FindSurface(top);
    if (!s || !s->everDrawn) return false;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    if (pixels) {
        // Parts of the window beyond the surface stay white: with r.left = -5 the first five
        // columns are never copied.
        pixels->assign((size_t)w * (size_t)h, 0xFFFFFF);
        for (int y = 0; y < h; ++y) {
            const int sy = r.top + y;
            if (sy < 0 || sy >= s->height) continue;
            for (int x = 0; x < w; ++x) {
                const int sx = r.left + x;
                if (sx < 0 || sx >= s->width) continue;
                (*pixels)[(size_t)y * (size_t)w + (size_t)x] =
                    s->storage[(size_t)sy * (size_t)s->width + (size_t)sx] & 0xFFFFFF;
            }
        }
    }
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

bool gdi::WritePng(FILE* f, const uint32_t* pixels, int width, int height, int stride) {
    // The stride counts pixels, not bytes, so a value below the width would make rows overlap.
    if (!f || !pixels || width <= 0 || height <= 0 || stride < width) return false;
    std::vector<uint8_t> rgb((size_t)width * (size_t)height * 3);
    uint8_t* out = rgb.data();
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + (size_t)y * (size_t)stride;
        for (int x = 0; x < width; ++x) {
            *out++ = (uint8_t)(row[x] >> 16);
            *out++ = (uint8_t)(row[x] >> 8);
            *out++ = (uint8_t)row[x];
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)width;
    image.height = (png_uint_32)height;
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_stdio(&image, f, 0, rgb.data(), width * 3, nullptr) != 0;
}

bool SaveWindowPng(HWND hwnd, const char* path) {
    if (!path || !*path) return false;
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!ReadWindowPixels(hwnd, &px, &w, &h)) return false;
    return SavePixelsPng(px.data(), w, h, path);
}

bool SavePixelsPng(const uint32_t* pixels, int w, int h, const char* path) {
    if (!path || !*path || !pixels) return false;
    // The temporary file sits beside the target, so the rename stays within one folder.
    std::string tmp = std::string(path) + ".XXXXXX";
    const int fd = mkstemp(tmp.data());
    if (fd < 0) return false;
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        // A failed fdopen leaves the descriptor open, so it is closed here.
        close(fd);
        unlink(tmp.c_str());
        return false;
    }
    const bool ok = gdi::WritePng(f, pixels, w, h, w);
    // Closing flushes the buffered data, so a full disk may show only here; it must come before
    // the rename.
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed || std::rename(tmp.c_str(), path) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace xeport
