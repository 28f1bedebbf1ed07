// Decoders of picture files into bitmaps, for the picture object of the COM layer:
// GIF (its first image), JPEG and BMP files, and packed DIBs.
#pragma once

#include <cstddef>

#include "wingdi.h"

namespace xeport {

// Which decoder reads the bytes: 1 GIF, 2 JPEG, 3 BMP, 0 none.
XE_PORT_UI_API int ImageFileKind(const void* data, size_t size);

// A DIB section of the picture in a file of any of the kinds above (GIF: the first
// image on the logical screen; BMP through the packed-DIB reader), or null for
// anything else, damaged data or an image too large to decode.
XE_PORT_UI_API HBITMAP DecodeImageFile(const void* data, size_t size);

// A DIB section from a packed DIB (header, colour table, pixels) held in size bytes;
// null when the header is not one GDI reads or the bytes do not hold it all. Extra
// bytes come before the pixels: the pixels are the last bytes.
XE_PORT_UI_API HBITMAP CreateBitmapFromPackedDib(const void* data, size_t size);

} // namespace xeport
