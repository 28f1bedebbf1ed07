// Helpers of the drawing-layer tests: 32-bit memory canvases and pictures of their
// pixels as text, one character per pixel.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <xeport/gditools.h>
#include <xeport/sysparams.h>
#include <xeport/user.h>
#include <xeport/userdraw.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

namespace gditest {

// A memory DC with a top-down 32-bit DIB section selected.
struct Canvas {
    Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255));
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    uint32_t At(int x, int y) const { return bits[y * w + x] & 0xFFFFFF; }
    // How many pixels have the colour (0x00RRGGBB).
    int Count(uint32_t color) const;
    int CountNot(uint32_t color) const;
    // Rows of the area as text: '.' white, '#' black, other colours by the legend,
    // '?' anything else.
    std::string Picture(int x0, int y0, int x1, int y1,
                        const std::map<uint32_t, char>& legend = {}) const;
    std::string Picture(const std::map<uint32_t, char>& legend = {}) const {
        return Picture(0, 0, w, h, legend);
    }
    // Bounding box of the pixels not of the colour (empty when none).
    RECT InkBox(uint32_t background = 0xFFFFFF) const;

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
    int w = 0;
    int h = 0;
};

// Joins picture rows written one per argument.
std::string Rows(std::initializer_list<const char*> rows);

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;

inline uint32_t Px(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// A LOGFONT of the synthetic fixed-metric font.
HFONT FixedFont(int height, int width = 0);

inline bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Drawing-layer fixtures check that no drawing object is left behind.
struct GdiTest : testing::Test {
    void SetUp() override;
    void TearDown() override;
    size_t objects = 0;
};

} // namespace gditest

inline std::ostream& operator<<(std::ostream& o, const RECT& r) {
    return o << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
