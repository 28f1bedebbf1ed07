// Picture files to DIB sections: GIF through giflib, JPEG through libjpeg, BMP and
// packed DIBs through the DIB reader of this layer; and pixels to GIF and JPEG files.
#include <xeport/imagecodec.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>

namespace xeport {

namespace {

// Pictures larger than this are refused rather than decoded (16M pixels).
const uint64_t kMaxPixels = 1u << 24;

// Packs the channels as 0x00RRGGBB, the layout of a 32-bit BI_RGB pixel: r 0x12, g 0x34, b 0x56
// gives 0x123456. The top byte stays zero.
uint32_t Rgb(BYTE r, BYTE g, BYTE b) {
    return (uint32_t)b | ((uint32_t)g << 8) | ((uint32_t)r << 16);
}

// ---- GIF

struct MemoryReader {
    const BYTE* data;
    size_t size;
    size_t at;
};

// giflib's read callback. It hands out what is left when less than n remains, so with size 10 and
// at 8 a request for 5 yields 2, and giflib takes a short count as a read error. Because at never
// passes size, the subtraction cannot wrap.
int ReadGif(GifFileType* gif, GifByteType* out, int n) {
    auto* r = static_cast<MemoryReader*>(gif->UserData);
    if (n <= 0) return 0;
    const size_t take = std::min((size_t)n, r->size - r->at);
    std::memcpy(out, r->data + r->at, take);
    r->at += take;
    return (int)take;
}

// A monochrome bitmap of width x height, 1 bits where transparent says so; rows on
// 16-bit bounds, the leftmost pixel in the high bit.
HBITMAP MakeMask(const std::vector<bool>& transparent, int width, int height) {
    // CreateBitmap expects rows padded to whole 16-bit words: width 16 needs 2 bytes, width 17
    // needs 4.
    const size_t stride = (((size_t)width + 15) / 16) * 2;
    std::vector<BYTE> bits(stride * (size_t)height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (transparent[(size_t)y * width + x])
                bits[(size_t)y * stride + (size_t)x / 8] |= (BYTE)(0x80 >> (x % 8));
    return CreateBitmap(width, height, 1, 1, bits.data());
}

} // namespace

// Creates a 32-bit section and hands back its pixel memory, which belongs to the bitmap and dies
// with it. Rows need no padding at this depth, so pixel (x, y) is at y * width + x. On failure
// both the result and *pixels are null.
HBITMAP MakePictureSection(int width, int height, uint32_t** pixels) {
    *pixels = nullptr;
    // The signs are tested first, then the product is formed in 64 bits, so a huge width and
    // height cannot overflow past the limit.
    if (width <= 0 || height <= 0 || (uint64_t)width * (uint64_t)height > kMaxPixels)
        return nullptr;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // A negative height makes the section top-down, so row 0 in memory is the top row, the order
    // in which the GIF and JPEG decoders fill it.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP h = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!h || !bits) {
        if (h) DeleteObject(h);
        return nullptr;
    }
    *pixels = static_cast<uint32_t*>(bits);
    return h;
}

// Walks the GIF records up to the first image and copies its position, colours and raw palette
// indexes into out, without compositing. ok turns true only once an image's rows are being read,
// so every other way out of the loop ends in failure with out reset.
bool DecodeGifImage(const void* data, size_t size, GifImage& out) {
    out = GifImage{};
    if (!data || size == 0) return false;
    MemoryReader reader{static_cast<const BYTE*>(data), size, 0};
    // -1 means no transparent index. A later graphic control extension before the image replaces
    // what an earlier one set.
    int transparentIndex = -1; // from the graphic control extension before the image
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadGif, &error);
    if (!gif) return false;
    bool ok = false;
    out.screenWidth = gif->SWidth;
    out.screenHeight = gif->SHeight;
    if (gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
        const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
        out.background = (long)Rgb(c.Red, c.Green, c.Blue);
    }
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) break;
            // Graphic control: its packed byte's bit 0 says whether the index at
            // byte 4 is transparent.
            if (code == 0xF9 && ext && ext[0] >= 4)
                transparentIndex = (ext[1] & 1) ? ext[4] : -1;
            // An extension is a chain of sub-blocks ending when ext becomes null. The whole chain
            // must be consumed, or the next record type would be read from the middle of it.
            while (ext)
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) goto done;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) break;
        {
            const GifImageDesc& d = gif->Image;
            // An image's own colour table takes precedence over the screen's; a file with neither
            // cannot be decoded.
            const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
            if (!map || d.Width <= 0 || d.Height <= 0 ||
                (uint64_t)d.Width * (uint64_t)d.Height > kMaxPixels)
                break;
            out.left = d.Left;
            out.top = d.Top;
            out.width = d.Width;
            out.height = d.Height;
            out.transparent = transparentIndex;
            out.localTable = d.ColorMap != nullptr;
            for (int i = 0; i < map->ColorCount; ++i)
                out.colours.push_back(Rgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
            // The size check above bounds this allocation. Indexes are stored as read, so one may
            // lie beyond the colours; DecodeGif skips those.
            out.indexes.resize((size_t)d.Width * (size_t)d.Height);
            // Rows of an interlaced image arrive in four passes.
            static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
            const int passes = d.Interlace ? 4 : 1;
            ok = true;
            // Each row goes straight to its final place. With an interlaced height of 10 the
            // passes fill rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9. One failed
            // row ends both loops and rejects the whole image.
            for (int pass = 0; pass < passes && ok; ++pass)
                for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height && ok;
                     y += d.Interlace ? kStep[pass] : 1)
                    ok = DGifGetLine(gif, out.indexes.data() + (size_t)y * (size_t)d.Width, d.Width) !=
                         GIF_ERROR;
        }
        break; // the first image only
    }
done:
    DGifCloseFile(gif, &error);
    if (!ok) out = GifImage{};
    return ok;
}

namespace {

// Paints the decoded image onto a canvas of the logical screen's size, clipping whatever falls
// outside it. A mask is made only when the caller asks and the file names a transparent index;
// otherwise *mask is left as it was.
HBITMAP DecodeGif(const BYTE* data, size_t size, HBITMAP* mask) {
    GifImage image;
    if (!DecodeGifImage(data, size, image)) return nullptr;
    const int width = image.screenWidth, height = image.screenHeight;
    uint32_t* pixels = nullptr;
    HBITMAP h = MakePictureSection(width, height, &pixels);
    if (!h) return nullptr;
    // A negative background means none was found in the file, and the canvas starts black.
    const uint32_t background = image.background >= 0 ? (uint32_t)image.background : 0;
    for (int i = 0; i < width * height; ++i) pixels[i] = background;
    // With a transparent index everything the image leaves uncovered is transparent too.
    std::vector<bool> clear;
    if (mask && image.transparent >= 0) clear.assign((size_t)width * height, true);
    for (int y = 0; y < image.height; ++y) {
        const int py = image.top + y;
        if (py < 0 || py >= height) continue;
        const BYTE* row = image.indexes.data() + (size_t)y * (size_t)image.width;
        for (int x = 0; x < image.width; ++x) {
            const int px = image.left + x;
            if (px < 0 || px >= width || (size_t)row[x] >= image.colours.size()) continue;
            // A non-empty clear means a mask is wanted. Transparent pixels then keep the
            // background colour and their mask bit, while painted ones lose the bit. Without a
            // mask the transparent index is drawn in its table colour.
            if (!clear.empty()) {
                if (row[x] == image.transparent) continue;
                clear[(size_t)py * width + px] = false;
            }
            pixels[(size_t)py * width + px] = image.colours[row[x]];
        }
    }
    if (!clear.empty()) {
        *mask = MakeMask(clear, width, height);
        // The caller gets both bitmaps or neither, since a picture without its requested mask
        // would look opaque.
        if (!*mask) {
            DeleteObject(h);
            return nullptr;
        }
    }
    return h;
}

// ---- JPEG

struct JpegError {
    // Must stay the first member: libjpeg passes back only a pointer to mgr, and JpegFail casts it
    // to the enclosing JpegError to reach jump.
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// Replaces libjpeg's default handler, which exits the process. An error_exit handler must not
// return, so this one jumps back to the setjmp of the running coder.
void JpegFail(j_common_ptr info) {
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Drops warnings and trace messages; decoding carries on after a warning.
void JpegQuiet(j_common_ptr, int) {}

HBITMAP DecodeJpeg(const BYTE* data, size_t size) {
    jpeg_decompress_struct info;
    JpegError err;
    // jpeg_std_error fills in the whole handler table, so the two overrides must follow it.
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegQuiet;
    // Both h and row change after setjmp and are read after a longjmp. Without volatile their
    // values would be indeterminate there, and the cleanup could not rely on them.
    HBITMAP volatile h = nullptr;
    // Held by pointer because a longjmp runs no destructors; the error branch deletes it by hand.
    std::vector<BYTE>* volatile row = nullptr;
    // The first call returns 0 and falls through. Any libjpeg error below comes back here with 1,
    // and null pointers show what had not been created yet.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        delete row;
        if (h) DeleteObject(h);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, (unsigned long)size);
    jpeg_read_header(&info, TRUE);
    // Has to stand between jpeg_read_header, which picks a default output space, and
    // jpeg_start_decompress, which acts on it.
    info.out_color_space = JCS_RGB;
    if ((uint64_t)info.image_width * info.image_height > kMaxPixels) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    jpeg_start_decompress(&info);
    uint32_t* pixels = nullptr;
    h = MakePictureSection((int)info.output_width, (int)info.output_height, &pixels);
    // The copy loop reads three samples per pixel, so any other count is refused.
    if (!h || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        if (h) DeleteObject(h);
        return nullptr;
    }
    row = new std::vector<BYTE>((size_t)info.output_width * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW line = row->data();
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const JDIMENSION y = info.output_scanline;
        if (jpeg_read_scanlines(&info, &line, 1) != 1) break;
        for (JDIMENSION x = 0; x < info.output_width; ++x)
            pixels[(size_t)y * info.output_width + x] =
                Rgb((*row)[x * 3], (*row)[x * 3 + 1], (*row)[x * 3 + 2]);
    }
    // This can still raise an error, for instance when rows are missing, so row is deleted only
    // afterwards and the error branch never sees a freed pointer.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    delete row;
    return h;
}

// ---- BMP and packed DIBs

HBITMAP DecodeBmp(const BYTE* data, size_t size) {
    if (size < sizeof(BITMAPFILEHEADER)) return nullptr;
    BITMAPFILEHEADER fh;
    // Copied out because data need not be aligned for the structure.
    std::memcpy(&fh, data, sizeof fh);
    const BYTE* dib = data + sizeof fh;
    const size_t dibSize = size - sizeof fh;
    size_t headerBytes = 0, imageBytes = 0;
    if (!PackedDibSizes(dib, dibSize, DIB_RGB_COLORS, &headerBytes, &imageBytes)) return nullptr;
    // The pixels stand where the file header says, when they fit there.
    size_t offset = sizeof fh + headerBytes;
    // With a 14-byte file header and headerBytes of 40, an offset below 54 is ignored and the
    // pixels are taken from 54. bfOffBits is compared with size before the subtraction so that it
    // cannot wrap.
    if (fh.bfOffBits >= sizeof fh + headerBytes && fh.bfOffBits <= size &&
        size - fh.bfOffBits >= imageBytes)
        offset = fh.bfOffBits;
    return SectionOfPackedDib(dib, data + offset, imageBytes);
}

// ---- encoders

// What the JPEG coder writes into memory; freed by whoever ends the coding.
struct JpegSink {
    // Null tells jpeg_mem_dest to allocate the buffer itself.
    unsigned char* data = nullptr;
    unsigned long size = 0;
};

// Keeps only plain locals, since a longjmp would skip destructors; the sink lives in the caller's
// frame.
bool WriteJpeg(const BYTE* samples, int width, int height, size_t stride, int components,
               int quality, JpegSink& sink) {
    jpeg_compress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegQuiet;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &sink.data, &sink.size);
    info.image_width = (JDIMENSION)width;
    info.image_height = (JDIMENSION)height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults are derived from in_color_space, so the input description must be set before
    // this call, and the quality after it, or the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg only reads the row, though its type is not const. next_scanline is advanced by
        // the write, which is what ends the loop.
        JSAMPROW row = const_cast<BYTE*>(samples + (size_t)info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// giflib's write callback, appending to the vector given to EGifOpen. It returns n because giflib
// treats any other count as a write error.
int WriteGifBytes(GifFileType* gif, const GifByteType* bytes, int n) {
    auto* out = static_cast<std::vector<BYTE>*>(gif->UserData);
    if (n > 0) out->insert(out->end(), bytes, bytes + n);
    return n;
}

} // namespace

// Tells the format by its leading bytes, not by full validation: 1 GIF, 2 JPEG, 3 BMP, 0 unknown.
// DecodeImageFile switches on these numbers, so both must change together.
int ImageFileKind(const void* data, size_t size) {
    const BYTE* p = static_cast<const BYTE*>(data);
    if (!p) return 0;
    if (size >= 6 && std::memcmp(p, "GIF", 3) == 0) return 1;
    if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return 2;
    if (size >= 2 && p[0] == 'B' && p[1] == 'M') return 3;
    return 0;
}

HBITMAP DecodeImageFile(const void* data, size_t size) {
    return DecodeImageFile(data, size, nullptr);
}

HBITMAP DecodeImageFile(const void* data, size_t size, HBITMAP* mask) {
    // Cleared up front because only the GIF path may set it; for the other formats, and on
    // failure, the caller finds null.
    if (mask) *mask = nullptr;
    const BYTE* p = static_cast<const BYTE*>(data);
    switch (ImageFileKind(data, size)) {
    case 1:
        return DecodeGif(p, size, mask);
    case 2:
        return DecodeJpeg(p, size);
    case 3:
        return DecodeBmp(p, size);
    }
    return nullptr;
}

// Takes a DIB without a file header. The pixels are taken to be the last imageBytes of the block:
// with size 1000 and imageBytes 900 they start at 100, whatever headerBytes says.
HBITMAP CreateBitmapFromPackedDib(const void* data, size_t size) {
    size_t headerBytes = 0, imageBytes = 0;
    if (!data || !PackedDibSizes(data, size, DIB_RGB_COLORS, &headerBytes, &imageBytes))
        return nullptr;
    return SectionOfPackedDib(data, static_cast<const BYTE*>(data) + size - imageBytes, imageBytes);
}

// Checks the arguments, then lets WriteJpeg fill a libjpeg buffer and copies that into out.
// Samples are grey (1 component) or R, G, B (3); stride may exceed the row, but a width of 5 with
// 3 components needs at least 15.
bool EncodeJpeg(const BYTE* samples, int width, int height, size_t stride, int components,
                int quality, std::vector<BYTE>& out) {
    out.clear();
    if (!samples || width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION ||
        height > JPEG_MAX_DIMENSION || (components != 1 && components != 3) || quality < 1 ||
        quality > 100 || stride < (size_t)width * (size_t)components)
        return false;
    JpegSink sink;
    const bool written = WriteJpeg(samples, width, height, stride, components, quality, sink);
    if (written && sink.data) out.assign(sink.data, sink.data + sink.size);
    // libjpeg allocates this buffer with malloc, hence free rather than delete.
    std::free(sink.data);
    return written && !out.empty();
}

// Writes a single-image GIF from one-byte indices. Width and height are limited to 0xFFFF because
// GIF stores them in 16 bits.
bool EncodeGif(const BYTE* indices, int width, int height, size_t stride, const RGBQUAD* palette,
               int colours, std::vector<BYTE>& out) {
    out.clear();
    if (!indices || !palette || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
        colours < 1 || colours > 256 || stride < (size_t)width)
        return false;
    // Every index is checked before anything is written, so a pixel naming a colour outside the
    // palette fails the call with out still empty.
    for (int y = 0; y < height; ++y) {
        const BYTE* row = indices + (size_t)y * stride;
        for (int x = 0; x < width; ++x)
            if (row[x] >= colours) return false;
    }
    // The colour table holds 2 to 256 entries, a power of two; what the palette
    // lacks is black.
    int tableSize = 2;
    while (tableSize < colours) tableSize <<= 1;
    // With 5 colours the size grows 2, 4, 8 and entries 5 to 7 stay black; with 1 colour it is 2.
    // GifMakeMapObject refuses sizes that are not powers of two.
    std::vector<GifColorType> table((size_t)tableSize, GifColorType{0, 0, 0});
    for (int i = 0; i < colours; ++i)
        table[(size_t)i] = GifColorType{palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue};
    ColorMapObject* map = GifMakeMapObject(tableSize, table.data());
    if (!map) return false;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteGifBytes, &error);
    bool ok = gif != nullptr;
    if (ok) {
        // The table goes out once as the screen's; the null map makes the image use it. The image
        // is not interlaced, so rows follow from top to bottom.
        ok = EGifPutScreenDesc(gif, width, height, map->BitsPerPixel, 0, map) != GIF_ERROR &&
             EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_ERROR;
        for (int y = 0; ok && y < height; ++y)
            ok = EGifPutLine(gif, const_cast<BYTE*>(indices + (size_t)y * stride), width) !=
                 GIF_ERROR;
        // Closing writes the GIF trailer through WriteGifBytes, so out is complete only after it,
        // and a failure here counts as a failed encode.
        if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
    }
    // giflib keeps its own copy of the map, so this one is freed whether or not the encoding
    // worked.
    GifFreeMapObject(map);
    if (!ok) out.clear();
    return ok && !out.empty();
}

} // namespace xeport
