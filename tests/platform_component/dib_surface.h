// Memory surfaces for pixel checks: 32-bit top-down DIB sections selected into a
// memory device context, read back as COLORREF.
#pragma once

#include <cstring>
#include <string>

#include <xeport/wingdi.h>

constexpr COLORREF kWhite = 0xffffff;

inline HBITMAP MakeDib(int w, int h, int bits, void** p) {
    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = WORD(bits);
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, p, nullptr, 0);
}

// A white 32-bit surface; pixels read as COLORREF.
struct Surface {
    Surface(int width, int height) : w(width), h(height) {
        dc = CreateCompatibleDC(nullptr);
        void* p = nullptr;
        bitmap = MakeDib(w, h, 32, &p);
        bits = static_cast<DWORD*>(p);
        old = SelectObject(dc, bitmap);
        for (int i = 0; i < w * h; ++i) bits[i] = 0xffffff;
    }
    // Every pixel to a DIB value (0x00rrggbb).
    void Fill(DWORD raw) {
        for (int i = 0; i < w * h; ++i) bits[i] = raw;
    }
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const {
        GdiFlush();
        DWORD v = bits[y * w + x];
        return ((v >> 16) & 0xff) | (v & 0xff00) | ((v & 0xff) << 16);
    }
    int Count(COLORREF c) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += At(x, y) == c;
        return n;
    }
    // Rows as text: '.' white, the legend's letter for c1..c5, '?' anything else.
    std::string Row(int y, const COLORREF* legend, int n) const {
        std::string s;
        for (int x = 0; x < w; ++x) {
            COLORREF c = At(x, y);
            char ch = c == kWhite ? '.' : '?';
            for (int i = 0; i < n; ++i)
                if (legend[i] == c) ch = char('1' + i);
            s += ch;
        }
        return s;
    }
    int w, h;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    DWORD* bits;
};
