// The image copies of a tab button and the scaled faces of its frame.
#include "Xe_TabImage.h"

#include <algorithm>
#include <cstdlib>

std::vector<Xe_TabImageBlit> XeTabImageBlits(int bitmapWidth, int frame, int fixedImage,
                                             int edgeWidth, int sizeAdjust, int left, int right) {
    const int w = bitmapWidth / 4;
    const int k = std::clamp(frame, 0, 3);
    if (w <= 0) return {};
    if (fixedImage) return {{k * w, w, left, w}};
    const int v = std::abs(edgeWidth);
    const int a = sizeAdjust < 0 ? sizeAdjust : 0;
    const int width = right - left;
    if (v == 0 || 2 * v >= width) return {{k * w, w + a, left, width}};
    return {
        {k * w, v, left, v},
        {k * w + v, w + a - 2 * v, left + v, width - 2 * v},
        {(k + 1) * w - v + a, v, right - v, v},
    };
}

unsigned long XeTabScaleColour(unsigned long rgb, double factor, double low, double high) {
    factor = std::clamp(factor, low, high);
    unsigned long out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int part = (int)(((rgb >> shift) & 0xff) * factor);
        out |= (unsigned long)std::min(part, 255) << shift;
    }
    return out;
}
