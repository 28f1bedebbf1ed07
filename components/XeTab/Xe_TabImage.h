// Where a tab button's image goes: page images hold four frames side by side (normal,
// mouse over, selected, disabled), drawn unscaled, stretched whole, or stretched in the
// middle between fixed edges. Also the lightened and darkened button faces of the
// frame lines.
#pragma once

#include <vector>

// One copy from the image to the button: source columns [srcX, srcX + srcWidth) of the
// full height, to [dstX, dstX + dstWidth) by the image height at the button's top.
struct Xe_TabImageBlit {
    int srcX, srcWidth;
    int dstX, dstWidth;
};

// The copies for frame (state - 1) of an image bitmapWidth wide on a button spanning
// [left, right). Unscaled with fixedImage; else the frame is sizeAdjust (when negative)
// narrower and keeps |edgeWidth| columns at each side unless the edges would meet.
std::vector<Xe_TabImageBlit> XeTabImageBlits(int bitmapWidth, int frame, int fixedImage,
                                             int edgeWidth, int sizeAdjust, int left, int right);

// One copy of a nine-slice image: the source rectangle to the destination rectangle.
struct Xe_TabImageSlice {
    int srcX, srcY, srcWidth, srcHeight;
    int dstX, dstY, dstWidth, dstHeight;
    bool operator==(const Xe_TabImageSlice&) const = default;
};

// The copies for frame (state - 1) of a stretched image (bitmapWidth by bitmapHeight) on
// a button covering l, t, r, b of a strip running down (down) or along x: corners
// |edgeWidth| by |edgeHeight| kept, the edges and the middle stretched, an edge dropped
// when the two would meet. A negative sizeAdjust shortens the source along the strip:
// the whole frame on every button, kept edges along the strip (the middle narrower, the
// far end starting earlier) on every button but the last.
std::vector<Xe_TabImageSlice> XeTabImageSlices(int bitmapWidth, int bitmapHeight, int frame, int edgeWidth,
                                               int edgeHeight, int sizeAdjust, bool lastButton, bool down, int l,
                                               int t, int r, int b);

// A colour with red, green and blue each multiplied by the factor (clamped to at least
// low and at most high), truncated and capped at 255.
unsigned long XeTabScaleColour(unsigned long rgb, double factor, double low, double high);
