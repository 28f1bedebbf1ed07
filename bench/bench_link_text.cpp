// The About box's scrolling link text: 1,000 scroll steps of a 50-line text, every
// step a paint of the lines through the memory surface that copies itself to the
// window shifted by the scroll position. The peer draws the same 50 lines with
// Cairo into an image surface at the same offsets and copies it into a second one;
// the goal is the lines within twice the peer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <xeport/dialog.h>
#include <xeport/staticctl.h>
#include <xeport/userpaint.h>

#include "XeHostFrame/XeLinkLabels.h"

#ifdef XE_BENCH_CAIRO
#include <cairo.h>
#endif

namespace {

constexpr int kLines = 50;
constexpr int kSteps = 1000;

std::u16string LineText(int i) {
    return u"Line " + std::u16string(1, (char16_t)(u'A' + i % 26)) + u" of the about text";
}

bool IsLink(int i) {
    return i % 3 == 0;
}

void ScrollSteps_Lines(benchmark::State& state) {
    xeport::DialogTemplateBuilder tpl(WS_POPUP | WS_VISIBLE, 0, 0, 0, 160, 100, u"", 8, u"Tahoma");
    tpl.AddItem(WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, 40, 0, 112, 70, 1011, 0x82, u"Static");
    CDialog host;
    host.CreateIndirect(tpl.Get(), nullptr);
    CScrollHotStatic lines;
    lines.SubclassDlgItem(1011, &host);
    for (int i = 0; i < kLines; ++i)
        lines.AddLine(LineText(i).c_str(), IsLink(i) ? u"https://example.com/" : nullptr, u"4");
    lines.m_bNoScroll = 0;
    for (auto _ : state) {
        Xe_ScrollState::Reset();
        for (int step = 0; step < kSteps; ++step)
            lines.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
    lines.DestroyWindow();
    host.DestroyWindow();
}
BENCHMARK(ScrollSteps_Lines)->Unit(benchmark::kMillisecond);

#ifdef XE_BENCH_CAIRO

void ScrollSteps_Cairo(benchmark::State& state) {
    // The lines' client size at 8-point Tahoma dialog units, as measured above.
    const int width = 168, height = 114, lineHeight = 13;
    cairo_surface_t* memory = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(memory);
    cairo_t* out = cairo_create(screen);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    std::vector<std::string> texts;
    for (int i = 0; i < kLines; ++i) {
        std::string s;
        for (char16_t c : LineText(i)) s += (char)c;
        texts.push_back(s);
    }
    for (auto _ : state) {
        int dest = height - 10, source = 0, phase = 1;
        for (int step = 0; step < kSteps; ++step) {
            cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
            cairo_paint(cr);
            for (int i = 0; i < kLines; ++i) {
                if (IsLink(i))
                    cairo_set_source_rgb(cr, 0, 0, 1);
                else
                    cairo_set_source_rgb(cr, 0, 0, 0);
                const double y = i * lineHeight + 11;
                cairo_move_to(cr, 4, y);
                cairo_show_text(cr, texts[(size_t)i].c_str());
                if (IsLink(i)) {
                    cairo_rectangle(cr, 4, y + 1, 100, 1);
                    cairo_fill(cr);
                }
            }
            cairo_surface_flush(memory);
            cairo_set_source_surface(out, memory, 0, dest - source);
            cairo_rectangle(out, 0, dest, width, height - (phase == 1 ? dest : source));
            cairo_fill(out);
            cairo_surface_flush(screen);
            if (phase == 1 && --dest == 0) phase = 0;
            if (phase == 0 && ++source == height) {
                source = 0;
                dest = height;
                phase = 1;
            }
        }
        benchmark::DoNotOptimize(cairo_image_surface_get_data(screen)[0]);
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
    cairo_destroy(out);
    cairo_destroy(cr);
    cairo_surface_destroy(screen);
    cairo_surface_destroy(memory);
}
BENCHMARK(ScrollSteps_Cairo)->Unit(benchmark::kMillisecond);

#endif

} // namespace
