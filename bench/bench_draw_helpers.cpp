// The transparent copy of a 512 x 512 32-bpp bitmap onto a memory surface, against
// Cairo painting the same image through a mask built from the key colour.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "XePlatformLib/Xe_DrawHelpers.h"
#include "bench_lcg.h"

#ifdef XE_BENCH_CAIRO
#include <cairo.h>
#endif

namespace {

constexpr int kSize = 512;
constexpr COLORREF kKey = 0x00ff00; // green, 0x0000ff00 in both pixel layouts

// A picture with about a third of its pixels in the key colour, in runs.
std::vector<uint32_t> Picture() {
    std::vector<uint32_t> px(size_t(kSize) * kSize);
    BenchLcg rng(7);
    for (size_t i = 0; i < px.size(); ++i) {
        // Runs are 17 pixels long and every third one is the key: pixels 0 to 16 are key, 17 to 50
        // are not, 51 starts the next key run. The other pixels have their green byte masked off,
        // so none of them can equal the key by chance.
        if ((i / 17) % 3 == 0)
            px[i] = 0x0000ff00;
        else
            px[i] = rng.Next() & 0x00ff00ff;
    }
    return px;
}

// The caller owns the returned bitmap. The address put in bits points into the bitmap's own memory
// and is valid only until DeleteObject.
HBITMAP MakeDib(int w, int h, void** bits) {
    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = w;
    // A negative height makes the rows run top-down, so row 0 comes first in memory, as in the
    // picture and in a Cairo image.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

void BM_DrawTransparentBitmap(benchmark::State& state) {
    const std::vector<uint32_t> picture = Picture();
    void* srcBits = nullptr;
    HBITMAP src = MakeDib(kSize, kSize, &srcBits);
    // One copy is enough because rows of 32-bit pixels need no padding: 512 * 512 * 4 = 1,048,576
    // bytes.
    std::memcpy(srcBits, picture.data(), picture.size() * 4);
    HDC dc = CreateCompatibleDC(nullptr);
    void* dstBits = nullptr;
    HBITMAP dst = MakeDib(kSize, kSize, &dstBits);
    HGDIOBJ old = SelectObject(dc, dst);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawTransparentBitmap(dc, src, 0, 0, kKey, 0, 0, 0, 0));
        // GDI may batch its calls, so they must be finished before the pixels are read straight
        // from the bitmap's memory, and within the timed loop.
        GdiFlush();
        benchmark::DoNotOptimize(static_cast<uint32_t*>(dstBits)[1]);
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
    // The bitmap has to leave the device context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(dst);
    DeleteDC(dc);
    DeleteObject(src);
}
BENCHMARK(BM_DrawTransparentBitmap)->Unit(benchmark::kMicrosecond);

#ifdef XE_BENCH_CAIRO
void BM_CairoKeyMask(benchmark::State& state) {
    const std::vector<uint32_t> picture = Picture();
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    {
        auto* p = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image));
        // Cairo chooses the stride and gives it in bytes. Dividing by 4 turns it into a step in
        // pixels, and the copy goes row by row in case rows are padded.
        const int stride = cairo_image_surface_get_stride(image) / 4;
        for (int y = 0; y < kSize; ++y)
            std::memcpy(p + y * stride, picture.data() + size_t(y) * kSize, kSize * 4);
        cairo_surface_mark_dirty(image);
    }
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, kSize, kSize);
    cairo_t* cr = cairo_create(target);
    for (auto _ : state) {
        // The mask from the key colour, then the image painted through it.
        cairo_surface_flush(mask);
        auto* m = cairo_image_surface_get_data(mask);
        // The mask holds one byte per pixel, so its stride in bytes is used as it is.
        const int mstride = cairo_image_surface_get_stride(mask);
        const auto* p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image));
        const int stride = cairo_image_surface_get_stride(image) / 4;
        // The top byte of an RGB24 pixel is unused and is masked off before the comparison.
        // 0x0000ff00 gives 0, which leaves the target as it was; 0x00120034 gives 0xff, which
        // paints the pixel in full.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                m[y * mstride + x] = (p[y * stride + x] & 0xffffff) == 0x00ff00 ? 0 : 0xff;
        // Cairo must be told of pixels written behind its back, or it may paint from an older
        // state of the mask.
        cairo_surface_mark_dirty(mask);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_mask_surface(cr, mask, 0, 0);
        cairo_surface_flush(target);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target)[4]);
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
    cairo_destroy(cr);
    cairo_surface_destroy(mask);
    cairo_surface_destroy(target);
    cairo_surface_destroy(image);
}
BENCHMARK(BM_CairoKeyMask)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
