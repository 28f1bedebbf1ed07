/*
 * Gives drawing tests a bitmap they draw on through a DC and read straight from memory. Counting,
 * pictures and ink boxes all read pixels through At, which drops the top byte, so colours compare
 * as 0x00RRGGBB. The fixture compares object counts around each test.
 */
#include "gdi_test_util.h"

namespace gditest {

Canvas::Canvas(int width, int height, COLORREF fill) : w(width), h(height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    // Negative height puts the top row first in memory, as At's y * w + x index expects.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(nullptr);
    void* p = nullptr;
    bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = (uint32_t*)p;
    old = SelectObject(dc, bitmap);
    // Px swaps red and blue: RGB(255, 0, 0) is 0x0000FF as a COLORREF and 0xFF0000 in the bits.
    for (int i = 0; i < w * h; ++i) bits[i] = Px(fill);
}

Canvas::~Canvas() {
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

int Canvas::Count(uint32_t color) const {
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) n += At(x, y) == color;
    return n;
}

int Canvas::CountNot(uint32_t color) const {
    return w * h - Count(color);
}

std::string Canvas::Picture(int x0, int y0, int x1, int y1,
                            const std::map<uint32_t, char>& legend) const {
    std::string out;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = At(x, y);
            auto it = legend.find(c);
            // The legend wins over the defaults, so it can remap white or black too.
            out += it != legend.end() ? it->second : c == kWhite ? '.' : c == kBlack ? '#' : '?';
        }
        out += '\n';
    }
    return out;
}

RECT Canvas::InkBox(uint32_t background) const {
    // Starts inside out so the first differing pixel sets all sides; right and bottom are
    // exclusive, so a lone pixel at (2, 1) gives (2,1,3,2).
    RECT r{w, h, 0, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (At(x, y) != background) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    if (r.right <= r.left) r = RECT{0, 0, 0, 0};
    return r;
}

std::string Rows(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* r : rows) {
        out += r;
        out += '\n';
    }
    return out;
}

HFONT FixedFont(int height, int width) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    const WCHAR* face = xeport::kFixedTestFace;
    // The zeroed LOGFONTW supplies the terminator.
    for (int i = 0; face[i]; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
}

void GdiTest::SetUp() {
    objects = xeport::GdiObjectCount();
}

void GdiTest::TearDown() {
    EXPECT_EQ(xeport::GdiObjectCount(), objects) << "drawing objects left behind";
}

} // namespace gditest
