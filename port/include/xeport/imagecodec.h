// Decoders of picture files into bitmaps, for the picture object of the COM layer:
// GIF (its first image), JPEG and BMP files, and packed DIBs; and the encoders that
// write GIF and JPEG files from pixels held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "xeport/wingdi.h"

namespace xeport {

// Which decoder reads the bytes: 1 GIF, 2 JPEG, 3 BMP, 0 none.
XE_PORT_UI_API int ImageFileKind(const void* data, size_t size);

// A DIB section of the picture in a file of any of the kinds above (GIF: the first
// image on the logical screen; BMP through the packed-DIB reader), or null for
// anything else, damaged data or an image too large to decode.
XE_PORT_UI_API HBITMAP DecodeImageFile(const void* data, size_t size);
// The same; for a GIF image with a transparent index, mask (when given) receives a
// monochrome bitmap of the picture's size whose 1 bits mark the transparent pixels
// (those of the index and those the image leaves uncovered); else null.
XE_PORT_UI_API HBITMAP DecodeImageFile(const void* data, size_t size, HBITMAP* mask);

// A 32-bit top-down DIB section of width x height and its pixels (0x00RRGGBB), as the
// decoders make them; null (pixels null) for no pixels or more than 16M.
XE_PORT_UI_API HBITMAP MakePictureSection(int width, int height, uint32_t** pixels);

// The first image of a GIF file as it is held, not yet composed onto its screen.
struct GifImage {
    int screenWidth = 0, screenHeight = 0;
    long background = -1; // the global table's background entry as 0x00RRGGBB, else -1
    int left = 0, top = 0, width = 0, height = 0;
    int transparent = -1;    // the graphic control extension's transparent index, or -1
    bool localTable = false; // colours from the image's own table, else the global one's
    std::vector<uint32_t> colours; // 0x00RRGGBB, as 32-bit DIB pixels hold them
    std::vector<BYTE> indexes;     // width x height, rows top-down, interlacing undone
};
// Decodes the first image of a GIF file into out; false (out empty) for damaged data,
// an image without a colour table or one larger than a picture may be.
XE_PORT_UI_API bool DecodeGifImage(const void* data, size_t size, GifImage& out);

// A DIB section from a packed DIB (header, colour table, pixels) held in size bytes;
// null when the header is not one GDI reads or the bytes do not hold it all. Extra
// bytes come before the pixels: the pixels are the last bytes.
XE_PORT_UI_API HBITMAP CreateBitmapFromPackedDib(const void* data, size_t size);

// The bytes of a baseline JPEG file of width x height 8-bit samples, rows top-down and
// stride bytes apart: one component (gray) or three (red, green, blue in that order),
// at a quality of 1 to 100. False, with out empty, for other arguments, a picture
// larger than JPEG allows (65500 a side) or when the coder fails.
XE_PORT_UI_API bool EncodeJpeg(const BYTE* samples, int width, int height, size_t stride,
                               int components, int quality, std::vector<BYTE>& out);

// The bytes of a GIF file of one image of width x height palette indices, rows
// top-down and stride bytes apart, over a palette of 1 to 256 colours (the file's
// colour table is padded to a power of two). False, with out empty, for other
// arguments, an index the palette lacks, a side above 65535 or when the coder fails.
XE_PORT_UI_API bool EncodeGif(const BYTE* indices, int width, int height, size_t stride,
                              const RGBQUAD* palette, int colours, std::vector<BYTE>& out);

} // namespace xeport
