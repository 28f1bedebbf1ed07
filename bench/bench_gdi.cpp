// The drawing layer on a 1024x768 frame against Cairo doing the same on an image
// surface: solid fills (the whole frame and a grid of cells), a full-frame copy,
// a 2x stretch (nearest pixel, and smoothed: HALFTONE against bilinear), and lines
// of text (aliased on both sides, the same face and pixel size).
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#ifdef XE_BENCH_CAIRO
#include <cairo.h>
#endif

namespace {

constexpr int kW = 1024, kH = 768;

// A memory device context with a 32-bit bitmap selected into it, whose pixels can also be reached
// directly through bits. It owns the context and the bitmap, so a copy would release both twice.
struct Frame {
    Frame(int w, int h) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        // A negative height makes the bitmap top-down: bits[0] is the top left pixel, as on a
        // Cairo image surface.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = (uint32_t*)p;
        old = SelectObject(dc, bitmap);
        // The product wraps modulo 2^32 and the mask clears the top byte, which gives a varied but
        // repeatable pattern: pixel 1 is 0x9E3779B1 & 0xFFFFFF = 0x3779B1. Rows of 32-bit pixels
        // need no padding, so one index runs over the whole frame.
        for (int i = 0; i < w * h; ++i) bits[i] = (uint32_t)(i * 2654435761u) & 0xFFFFFF;
    }
    ~Frame() {
        // The bitmap must leave the device context before it is deleted, as a selected bitmap
        // cannot be deleted properly.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    uint32_t* bits;
};

const char16_t kLine[] = u"Invoice 2026-0412  Customer: Northwind Traders  Amount 12,345.67  Due "
                         u"2026-12-31  Status: open";
constexpr int kLines = 48;

// Counts one item and 1024 * 768 * 4 = 3,145,728 bytes per iteration. For the stretches this is
// the destination's size, not that of the quarter-area source.
void SetFramePixels(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * (int64_t)kW * kH * 4);
}

void Fill_Layer(benchmark::State& state) {
    Frame f(kW, kH);
    HBRUSH b = CreateSolidBrush(RGB(10, 120, 200));
    const RECT all{0, 0, kW, kH};
    for (auto _ : state) {
        FillRect(f.dc, &all, b);
        benchmark::DoNotOptimize(f.bits[0]);
    }
    DeleteObject(b);
    SetFramePixels(state);
}

// 32 x 32 cells of 30 x 22 pixels, as a grid paints its cells.
void FillCells_Layer(benchmark::State& state) {
    Frame f(kW, kH);
    HBRUSH b = CreateSolidBrush(RGB(250, 240, 200));
    for (auto _ : state) {
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i) {
                // Cells stand 32 x 24 pixels apart, leaving gaps of 2 pixels. Right and bottom are
                // exclusive, so the last cell covers x 992 to 1021 and y 744 to 765.
                const RECT r{i * 32, j * 24, i * 32 + 30, j * 24 + 22};
                FillRect(f.dc, &r, b);
            }
        benchmark::DoNotOptimize(f.bits[0]);
    }
    DeleteObject(b);
    // Here 1024 is the number of cells, 32 * 32, not the frame's width.
    state.SetItemsProcessed(state.iterations() * 1024);
}

void Blit_Layer(benchmark::State& state) {
    Frame src(kW, kH), dst(kW, kH);
    for (auto _ : state) {
        BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY);
        benchmark::DoNotOptimize(dst.bits[0]);
    }
    SetFramePixels(state);
}

void Stretch_Layer(benchmark::State& state) {
    Frame src(kW / 2, kH / 2), dst(kW, kH);
    // StretchBlt takes its mode from the destination context, so it is set there, once before the
    // loop. Argument 0 picks the nearest pixel and 1 the smoothed stretch.
    SetStretchBltMode(dst.dc, state.range(0) ? HALFTONE : COLORONCOLOR);
    for (auto _ : state) {
        StretchBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, kW / 2, kH / 2, SRCCOPY);
        benchmark::DoNotOptimize(dst.bits[0]);
    }
    SetFramePixels(state);
}

void Text_Layer(benchmark::State& state) {
    Frame f(kW, kH);
    LOGFONTW lf{};
    // A negative height asks for the character height without internal leading, which corresponds
    // to Cairo's font size of 13.
    lf.lfHeight = -13;
    // Twelve bytes are the five UTF-16 letters and the terminator.
    std::memcpy(lf.lfFaceName, u"Arial", 12);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(f.dc, font);
    SetBkMode(f.dc, TRANSPARENT);
    // Leaves out the terminator, which TextOutW would otherwise draw as a character.
    const int n = (int)(sizeof kLine / sizeof kLine[0]) - 1;
    for (auto _ : state) {
        // Lines are 16 pixels apart, so the 48th starts at y = 2 + 47 * 16 = 754, still inside the
        // frame.
        for (int i = 0; i < kLines; ++i) TextOutW(f.dc, 4, 2 + i * 16, kLine, n);
        benchmark::DoNotOptimize(f.bits[0]);
    }
    SelectObject(f.dc, old);
    DeleteObject(font);
    // Items are characters, so the rate does not depend on how the text is split into lines.
    state.SetItemsProcessed(state.iterations() * kLines * n);
}

BENCHMARK(Fill_Layer);
BENCHMARK(FillCells_Layer);
BENCHMARK(Blit_Layer);
BENCHMARK(Stretch_Layer)->Arg(0)->Arg(1)->ArgName("smooth");
BENCHMARK(Text_Layer);

#ifdef XE_BENCH_CAIRO

// The counterpart of Frame: an image surface with the same starting pixels and a context drawing
// on it, both owned here.
struct CairoFrame {
    CairoFrame(int w, int h) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        auto* p = (uint32_t*)cairo_image_surface_get_data(surface);
        // Cairo gives the stride in bytes and may pad rows, so it is turned into pixels and used
        // for addressing, while the pattern itself is computed from the width.
        const int stride = cairo_image_surface_get_stride(surface) / 4;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p[y * stride + x] = (uint32_t)((y * w + x) * 2654435761u) & 0xFFFFFF;
        // Cairo must be told that the pixels were changed behind its back, or it may use stale
        // cached contents.
        cairo_surface_mark_dirty(surface);
        cr = cairo_create(surface);
    }
    ~CairoFrame() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Ends each timed pass: the flush completes any pending drawing, so its cost is counted in the
    // iteration that asked for it.
    void Finish() {
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)[0]);
    }
    cairo_surface_t* surface;
    cairo_t* cr;
};

void Fill_Cairo(benchmark::State& state) {
    CairoFrame f(kW, kH);
    // The source operator replaces pixels instead of blending over them, as FillRect does.
    cairo_set_operator(f.cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(f.cr, 10 / 255.0, 120 / 255.0, 200 / 255.0);
    for (auto _ : state) {
        // cairo_fill consumes the path, so the rectangle has to be added again on every pass.
        cairo_rectangle(f.cr, 0, 0, kW, kH);
        cairo_fill(f.cr);
        f.Finish();
    }
    SetFramePixels(state);
}

void FillCells_Cairo(benchmark::State& state) {
    CairoFrame f(kW, kH);
    cairo_set_operator(f.cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(f.cr, 250 / 255.0, 240 / 255.0, 200 / 255.0);
    for (auto _ : state) {
        // One fill per cell, as the layer does.
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i) {
                cairo_rectangle(f.cr, i * 32, j * 24, 30, 22);
                cairo_fill(f.cr);
            }
        f.Finish();
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}

void Blit_Cairo(benchmark::State& state) {
    CairoFrame src(kW, kH), dst(kW, kH);
    cairo_set_operator(dst.cr, CAIRO_OPERATOR_SOURCE);
    for (auto _ : state) {
        cairo_set_source_surface(dst.cr, src.surface, 0, 0);
        cairo_paint(dst.cr);
        dst.Finish();
    }
    SetFramePixels(state);
}

void Stretch_Cairo(benchmark::State& state) {
    CairoFrame src(kW / 2, kH / 2), dst(kW, kH);
    cairo_set_operator(dst.cr, CAIRO_OPERATOR_SOURCE);
    // Set once, because scales accumulate. It must come before the source is set, since a source
    // is fixed to the transformation in force at that moment; the 512x384 image then covers
    // 1024x768.
    cairo_scale(dst.cr, 2, 2);
    for (auto _ : state) {
        cairo_set_source_surface(dst.cr, src.surface, 0, 0);
        // The filter belongs to the pattern, and setting the source surface makes a new pattern,
        // so the filter is chosen again after it on every pass.
        cairo_pattern_set_filter(cairo_get_source(dst.cr),
                                 state.range(0) ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
        cairo_paint(dst.cr);
        dst.Finish();
    }
    SetFramePixels(state);
}

void Text_Cairo(benchmark::State& state) {
    CairoFrame f(kW, kH);
    // Arial resolves to Liberation Sans for the layer too.
    cairo_select_font_face(f.cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(f.cr, 13);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_FULL);
    cairo_set_font_options(f.cr, o);
    // The context keeps its own copy of the options, so these can go at once.
    cairo_font_options_destroy(o);
    cairo_set_source_rgb(f.cr, 0, 0, 0);
    std::string line;
    // Narrowing each unit to a char is enough because the line is plain ASCII; its length then
    // equals the layer's count, and the item rates compare directly.
    for (const char16_t* p = kLine; *p; ++p) line += (char)*p;
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i) {
            // Cairo places text by its baseline and TextOutW by default by its top, hence the
            // extra 12 pixels: the first baseline is at y = 14.
            cairo_move_to(f.cr, 4, 2 + i * 16 + 12);
            cairo_show_text(f.cr, line.c_str());
        }
        f.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kLines * (int64_t)line.size());
}

BENCHMARK(Fill_Cairo);
BENCHMARK(FillCells_Cairo);
BENCHMARK(Blit_Cairo);
BENCHMARK(Stretch_Cairo)->Arg(0)->Arg(1)->ArgName("smooth");
BENCHMARK(Text_Cairo);

#endif

} // namespace
