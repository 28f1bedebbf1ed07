// Block transfers between pixel stores, with stretching and raster operations.
#pragma once

#include "port/gdi/raster.h"

namespace xeport::gdi {

// Where pixels come from.
struct BlitSource {
    const PixelStore* ps = nullptr;
    POINT off{0, 0};     // source logical (0, 0) in ps's pixels
    bool monoDdb = false; // copies to colour take the destination's text and background
    uint32_t bk = 0xFFFFFF; // the source DC's background, for copies to monochrome
    const std::vector<uint8_t>* mask = nullptr; // pixels to copy (RLE DIBs), row by row
};

// Copies (x, y, w, h) from the source's (xs, ys, sw, sh) into the DC with the raster
// operation, stretching in the DC's mode (or the mode given when it is not 0);
// widths of different signs mirror. False when the DC has nothing to draw on.
bool Blit(DcState* d, int x, int y, int w, int h, const BlitSource* src, int xs, int ys, int sw,
          int sh, DWORD rop, int mode = 0);

// The source of a DC (its bitmap, window surface or the composed screen).
bool SourceOf(DcState* s, BlitSource* out, std::shared_ptr<Surface>* hold);

} // namespace xeport::gdi
