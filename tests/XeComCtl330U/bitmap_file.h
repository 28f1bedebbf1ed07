// The bytes of a 24-bit bitmap file whose pixels a function gives (x and y from the top
// left), for the image lists of forms in tests and benchmarks.
#pragma once

#include <xeport/wingdi.h>

#include <cstdint>
#include <string>

template <class Pixel> std::string Bitmap24File(int width, int height, Pixel pixel) {
    const int stride = (width * 3 + 3) & ~3;
    std::string file(54 + (size_t)stride * height, '\0');
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = (char)(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, (uint32_t)file.size());
    put32(10, 54);
    put32(14, 40);
    put32(18, (uint32_t)width);
    put32(22, (uint32_t)height);
    file[26] = 1;
    file[28] = 24;
    put32(34, (uint32_t)(stride * height));
    // Rows are stored from the bottom up.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = pixel(x, y);
            char* p = &file[54 + (size_t)(height - 1 - y) * stride + (size_t)x * 3];
            p[0] = (char)GetBValue(c);
            p[1] = (char)GetGValue(c);
            p[2] = (char)GetRValue(c);
        }
    return file;
}
