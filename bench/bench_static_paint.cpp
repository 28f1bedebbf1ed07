// 300 labels of 200 characters with WordWrap on, laid out and painted into a memory DC
// of the form's size: the static texts of a form, each breaking its own lines token by
// token and drawing them one by one. The floor is the layer's DrawTextW with
// DT_WORDBREAK on the same texts and rectangles; the peer is Pango (a benchmark-only
// peer): a layout per label with its width set, drawn through Cairo into an image.
#include <benchmark/benchmark.h>

#include <xeport/user.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include <memory>
#include <string>
#include <vector>

#include "components/XeStatic/Xe_Static.h"
#include "bench_lcg.h"
#include "edit_host.h"

#ifdef XE_BENCH_PANGO
#include <pango/pangocairo.h>
#endif

namespace {

constexpr int kLabels = 300;
constexpr int kLength = 200;
constexpr int kWidth = 180, kHeight = 120;
constexpr int kColumns = 5;

// Words of 1 to 10 letters with single spaces, the same every run.
std::vector<std::u16string> Texts() {
    BenchLcg lcg;
    std::vector<std::u16string> texts;
    for (int i = 0; i < kLabels; ++i) {
        std::u16string text;
        while ((int)text.size() < kLength) {
            const int word = 1 + (int)(lcg.Next() % 10);
            for (int k = 0; k < word && (int)text.size() < kLength; ++k)
                text += (char16_t)(u'a' + lcg.Next() % 26);
            if ((int)text.size() < kLength) text += u' ';
        }
        texts.push_back(text);
    }
    return texts;
}

RECT Cell(int i) {
    const int x = (i % kColumns) * kWidth, y = (i / kColumns % 6) * kHeight;
    return RECT{x, y, x + kWidth, y + kHeight};
}

// A form with real fonts (the peer draws with real ones too) on its host window.
struct Place {
    Place() {
        global.SetInit(0);
        on = std::make_unique<EditHostPlace<EditHostForm>>(global);
        form = on->form.get();
    }
    Xe_PlatformGlobal global;
    std::unique_ptr<EditHostPlace<EditHostForm>> on;
    EditHostForm* form = nullptr;
};

std::vector<std::unique_ptr<Xe_Static>> MakeLabels(Place& place,
                                                   const std::vector<std::u16string>& texts) {
    std::vector<std::unique_ptr<Xe_Static>> labels;
    if (place.form->Build(u"") != 0) return labels;
    for (int i = 0; i < kLabels; ++i) {
        auto label = std::make_unique<Xe_Static>();
        label->InitObject(place.form, Xe_WString(u"XeStatic"));
        const RECT r = Cell(i);
        Xe_NamedStrList attributes;
        attributes.AddStr(u"Left", r.left, 0);
        attributes.AddStr(u"Top", r.top, 0);
        attributes.AddStr(u"Width", kWidth, 0);
        attributes.AddStr(u"Height", kHeight, 0);
        attributes.AddStr(u"WordWrap", u"TRUE", 0);
        attributes.AddStr(u"Text", Xe_WString(texts[(size_t)i].c_str()), 0);
        Xe_WString id;
        id.Format(u"s%d", i);
        if (label->CreateComponent(id, &attributes, nullptr, 100 + i, 0) != 0) return {};
        labels.push_back(std::move(label));
    }
    return labels;
}

struct MemoryDc {
    MemoryDc() {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, kColumns * kWidth, 6 * kHeight);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
    }
    ~MemoryDc() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// The form, the texts and their labels; false (the run skipped) when they could not
// be made.
struct Stage {
    Place place;
    std::vector<std::u16string> texts = Texts();
    std::vector<std::unique_ptr<Xe_Static>> labels = MakeLabels(place, texts);
    bool Ready(benchmark::State& state) const {
        if ((int)labels.size() == kLabels) return true;
        state.SkipWithError("no labels");
        return false;
    }
};

void BM_StaticPaint_Labels(benchmark::State& state) {
    Stage stage;
    if (!stage.Ready(state)) return;
    MemoryDc target;
    for (auto _ : state)
        for (const auto& label : stage.labels) label->OnDraw(target.dc, 0, 0);
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_StaticPaint_Labels)->Unit(benchmark::kMillisecond);

// The floor: the same texts wrapped by DrawTextW in the font the labels use.
void BM_StaticPaint_DrawTextFloor(benchmark::State& state) {
    Stage stage;
    if (!stage.Ready(state)) return;
    const auto& texts = stage.texts;
    HFONT font = stage.place.form->GetFont();
    MemoryDc target;
    HGDIOBJ old = font ? SelectObject(target.dc, font) : nullptr;
    SetBkMode(target.dc, TRANSPARENT);
    for (auto _ : state) {
        for (int i = 0; i < kLabels; ++i) {
            RECT r = Cell(i);
            DrawTextW(target.dc, (const WCHAR*)texts[(size_t)i].c_str(), -1, &r,
                      DT_WORDBREAK | DT_NOPREFIX);
        }
    }
    if (old) SelectObject(target.dc, old);
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_StaticPaint_DrawTextFloor)->Unit(benchmark::kMillisecond);

#ifdef XE_BENCH_PANGO
void BM_StaticPaint_Pango(benchmark::State& state) {
    const auto texts = Texts();
    std::vector<std::string> utf8;
    for (const std::u16string& text : texts) utf8.emplace_back(text.begin(), text.end());
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, kColumns * kWidth, 6 * kHeight);
    cairo_t* cr = cairo_create(image);
    PangoFontDescription* font = pango_font_description_from_string("Sans 9");
    for (auto _ : state) {
        for (int i = 0; i < kLabels; ++i) {
            const RECT r = Cell(i);
            PangoLayout* layout = pango_cairo_create_layout(cr);
            pango_layout_set_font_description(layout, font);
            pango_layout_set_width(layout, kWidth * PANGO_SCALE);
            pango_layout_set_height(layout, kHeight * PANGO_SCALE);
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
            pango_layout_set_text(layout, utf8[(size_t)i].c_str(), (int)utf8[(size_t)i].size());
            cairo_move_to(cr, r.left, r.top);
            pango_cairo_show_layout(cr, layout);
            g_object_unref(layout);
        }
    }
    pango_font_description_free(font);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_StaticPaint_Pango)->Unit(benchmark::kMillisecond);
#endif

} // namespace
