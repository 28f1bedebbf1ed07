// The list box's LoadList over an inner dataset of 10,000 rows: the owner-drawn list
// made again, each item measured for the horizontal extent. The floor is a plain
// "LISTBOX" fed the same 10,000 texts with LB_ADDSTRING (no extent, no dataset);
// the peer is Pango measuring the same texts one layout each
// (pango_layout_get_pixel_size), what the extent pass does for every item; the
// desktop toolkit's peer (when built with Qt 5) is QListWidget::addItems of the same
// 10,000 texts into a shown list.
#include <benchmark/benchmark.h>

#include <xeport/gditools.h>
#include <xeport/listctl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "XePlatformLib/Xe_DatasetComp.h"
#include "components/XeListBox/Xe_ListBox.h"
#include "edit_host.h"

#ifdef XE_BENCH_PANGO
#include <pango/pangocairo.h>
#endif

#if XE_BENCH_QT
#include "bench_qt_peer.h"
#endif

namespace {

// Measures loading 10,000 generated texts into a list, by the component and by simpler means.
// Texts() gives every benchmark the same strings: MakeList puts them in a dataset of a form and
// binds an Xe_ListBox to it, while the others use them directly. The list benchmarks fill a list
// that already exists, so emptying or replacing the former items belongs to the timed work. The
// Pango one only measures text and shows nothing. All report items per second over kRows.
constexpr int kRows = 10000;

// Lengths vary so that the extent is not the same for each item, and every seventh text has a tab.
// Row 24 is "Item 24x", while row 28 is "Item 28", a tab, "with a tab" and five x, as 28 % 23 = 5.
std::vector<std::u16string> Texts() {
    std::vector<std::u16string> texts;
    for (int i = 0; i < kRows; ++i) {
        const std::string s = "Item " + std::to_string(i) + (i % 7 == 0 ? "\twith a tab" : "") +
                              std::string((size_t)(i % 23), 'x');
        // Widening char by char is correct because the texts are pure ASCII.
        texts.emplace_back(s.begin(), s.end());
    }
    return texts;
}

// The form with the rows and a list box of them; null when it could not be made.
std::unique_ptr<Xe_ListBox> MakeList(EditHostStage& place) {
    // Only the empty dataset is declared here, with its two columns; the rows are appended below.
    // Its Id is the name the list box later gives as InnerDataset.
    const LONG built = place.form->Build(
        u"<Datasets><Dataset Id='rows'><Contents><colinfo id='code' type='STRING' size='8'/>"
        u"<colinfo id='name' type='STRING' size='64'/></Contents></Dataset></Datasets>");
    Xe_DatasetComp* rows = place.form->GetDatasetComp(u"rows");
    if (built != 0 || !rows) return nullptr;
    const std::vector<std::u16string> texts = Texts();
    // The dataset is filled before the list box is created, so the component finds all the rows
    // from the start.
    for (int i = 0; i < kRows; ++i) {
        const int row = rows->GetSafeDataset()->AppendRow(0);
        const std::string code = std::to_string(i);
        rows->GetSafeDataset()->SetColumn(
            row, u"code", Xe_WString(std::u16string(code.begin(), code.end()).c_str()));
        rows->GetSafeDataset()->SetColumn(row, u"name", Xe_WString(texts[(size_t)i].c_str()));
    }
    auto list = std::make_unique<Xe_ListBox>();
    list->InitObject(place.form, Xe_WString(u"XeListBox"));
    Xe_NamedStrList attributes;
    for (const auto& [name, value] :
         std::vector<std::pair<const WCHAR*, const WCHAR*>>{{u"Left", u"10"},
                                                            {u"Top", u"10"},
                                                            {u"Width", u"200"},
                                                            {u"Height", u"300"},
                                                            {u"InnerDataset", u"rows"},
                                                            {u"CodeColumn", u"code"},
                                                            {u"DataColumn", u"name"}})
        attributes.AddStr(name, value, 0);
    // A component that reports success but has no window is also turned down, since the caller
    // sends list box messages to the handle.
    if (list->CreateComponent(Xe_WString(u"list"), &attributes, nullptr, 10, 0) != 0 ||
        !list->GetHandle())
        return nullptr;
    return list;
}

// The stage is declared before the list, so the list is destroyed first, while the form it was
// initialised with still exists.
void BM_ListBoxLoad_LoadList(benchmark::State& state) {
    EditHostStage place;
    std::unique_ptr<Xe_ListBox> list = MakeList(place);
    // The first load is a trial outside the timing. It proves through LB_GETCOUNT that all the
    // rows reach the window, and it leaves a full list, so every timed call is a reload.
    if (!list || list->LoadList(1) != 0 ||
        SendMessageW(list->GetHandle(), LB_GETCOUNT, 0, 0) != kRows) {
        state.SkipWithError("no list");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(list->LoadList(1));
    state.SetItemsProcessed(state.iterations() * kRows);
    list->DestroyComponent();
}
BENCHMARK(BM_ListBoxLoad_LoadList)->Unit(benchmark::kMillisecond);

void BM_ListBoxLoad_PlainListBoxFloor(benchmark::State& state) {
    EditHostStage place;
    const std::vector<std::u16string> texts = Texts();
    // Without LBS_SORT each LB_ADDSTRING appends at the end, so no time goes into finding a sorted
    // place.
    HWND hwnd = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD | WS_VISIBLE | LBS_HASSTRINGS, 10, 10,
                                200, 300, place.form->Hwnd(), nullptr, nullptr, nullptr);
    if (!hwnd) {
        state.SkipWithError("no list");
        return;
    }
    for (auto _ : state) {
        // Redrawing is off while the list is emptied and refilled, so the 10,000 additions do not
        // each cause a repaint.
        SendMessageW(hwnd, WM_SETREDRAW, FALSE, 0);
        SendMessageW(hwnd, LB_RESETCONTENT, 0, 0);
        for (const std::u16string& text : texts)
            SendMessageW(hwnd, LB_ADDSTRING, 0, (LPARAM)text.c_str());
        SendMessageW(hwnd, WM_SETREDRAW, TRUE, 0);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    DestroyWindow(hwnd);
}
BENCHMARK(BM_ListBoxLoad_PlainListBoxFloor)->Unit(benchmark::kMillisecond);

#if XE_BENCH_QT
void BM_ListBoxLoad_QtListWidget(benchmark::State& state) {
    if (!qtpeer::Start()) {
        state.SkipWithError("no Qt application");
        return;
    }
    qtpeer::List list(Texts());
    // An untimed load whose count is checked, so that the timed passes start from a full list here
    // too.
    list.Load();
    if (list.Count() != kRows) {
        state.SkipWithError("no list");
        return;
    }
    for (auto _ : state) list.Load();
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ListBoxLoad_QtListWidget)->Unit(benchmark::kMillisecond);
#endif

#ifdef XE_BENCH_PANGO
void BM_ListBoxLoad_PangoMeasure(benchmark::State& state) {
    std::vector<std::string> utf8;
    for (const std::u16string& text : Texts()) {
        // Narrowing loses nothing because the texts are ASCII, which is also valid UTF-8 as Pango
        // requires. Tabs become eight spaces in the loop below, before the timing starts.
        std::string s(text.begin(), text.end());
        size_t at = 0;
        while ((at = s.find('\t', at)) != std::string::npos) s.replace(at, 1, "        ");
        utf8.push_back(s);
    }
    // The tiny surface exists only to supply a Cairo context for the layout; nothing is drawn on
    // it.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
    cairo_t* cr = cairo_create(image);
    PangoFontDescription* font = pango_font_description_from_string("Sans 9");
    // One layout serves all the texts. Setting a new text discards the former result, so each
    // string is laid out afresh when its size is asked for.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, font);
    for (auto _ : state) {
        int widest = 0;
        for (const std::string& s : utf8) {
            int width = 0, height = 0;
            pango_layout_set_text(layout, s.c_str(), (int)s.size());
            pango_layout_get_pixel_size(layout, &width, &height);
            // Keeps a running maximum, as a horizontal extent must fit the widest item.
            widest = std::max(widest, width + 3);
        }
        benchmark::DoNotOptimize(widest);
    }
    g_object_unref(layout);
    pango_font_description_free(font);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ListBoxLoad_PangoMeasure)->Unit(benchmark::kMillisecond);
#endif

} // namespace
