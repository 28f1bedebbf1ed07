// The standard controls under load: 100,000 strings added to a sorted list box
// (LB_ADDSTRING) against GLib's g_sequence_insert_sorted keeping the same copies in
// the same order; and a 500-item owner-drawn list painted page by page (each row
// filled and its text drawn by the owner) against Cairo drawing the same rows on an
// image surface of the list's size.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <xeport/listctl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#ifdef XE_BENCH_GLIB
#include <glib.h>
#endif
#ifdef XE_BENCH_CAIRO
#include <cairo.h>
#endif

namespace {

// Times two list box workloads and, when the GLib and Cairo macros are defined, the same work done
// by those libraries. Both sorted runs insert the strings of Words(), and both repaint runs draw
// the texts of RowText() with the same row height, page size and chosen row. The list boxes are
// children of one hidden-cost host window, created on first use, whose HostProc answers their
// measure and draw messages. Setup that should not count is done before the timing loop or while
// the timer is paused.
constexpr int kStrings = 100000;
constexpr int kRows = 500;
constexpr int kRowHeight = 16;
// A page is 400 / 16 = 25 rows, and 500 rows make exactly 20 pages. One pass over the pages
// therefore paints each row once, which the item count of kRows per iteration relies on.
constexpr int kListW = 320, kListH = 400;

// Random words of 6 to 12 letters, mixed case, as an index of names would hold.
const std::vector<std::u16string>& Words() {
    // Built on the first call and shared afterwards. The fixed seed gives the same words in the
    // same order on each run, so results can be compared between runs and between the two sorted
    // benchmarks.
    static const std::vector<std::u16string> words = [] {
        std::mt19937 rng(68);
        std::vector<std::u16string> w;
        w.reserve(kStrings);
        for (int i = 0; i < kStrings; ++i) {
            std::u16string s;
            const int n = 6 + (int)(rng() % 7);
            for (int k = 0; k < n; ++k) {
                const char16_t c = (char16_t)(u'a' + rng() % 26);
                // One letter in four is made a capital by subtracting 32, as 'a' (97) becomes 'A'
                // (65). Mixed case makes the comparison fold letters instead of settling on raw
                // code units.
                s += (rng() % 4 == 0) ? (char16_t)(c - 32) : c;
            }
            w.push_back(s);
        }
        return w;
    }();
    return words;
}

// Declared ahead because Host() registers it as the window procedure before its body appears.
LRESULT CALLBACK HostProc(HWND h, UINT msg, WPARAM w, LPARAM l);

HWND Host() {
    // The window is made once and serves as parent to each list box. Owner-draw messages go to the
    // parent, so a list created under another window would not reach HostProc.
    static HWND h = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = u"XeBenchControlHost";
        RegisterClassW(&wc);
        return CreateWindowExW(0, u"XeBenchControlHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 460,
                               nullptr, nullptr, nullptr, nullptr);
    }();
    return h;
}

void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

void SortedAdd_Layer(benchmark::State& state) {
    const auto& words = Words();
    for (auto _ : state) {
        // A new list for each iteration, so the insertions always start from empty and grow to
        // 100,000. LBS_HASSTRINGS makes the list keep its own copy of the text.
        HWND l = CreateWindowExW(0, u"ListBox", u"",
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_SORT | LBS_HASSTRINGS |
                                     LBS_NOINTEGRALHEIGHT,
                                 0, 0, kListW, kListH, Host(), nullptr, nullptr, nullptr);
        for (const auto& s : words) SendMessageW(l, LB_ADDSTRING, 0, (LPARAM)s.c_str());
        benchmark::DoNotOptimize(SendMessageW(l, LB_GETCOUNT, 0, 0));
        // Tearing down the list and draining its leftover messages is kept off the clock, as the
        // freeing of the sequence is on the GLib side.
        state.PauseTiming();
        DestroyWindow(l);
        Pump();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStrings);
}

// The owner's drawing of a row: its band colour, its text, the chosen row lit.
LRESULT CALLBACK HostProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // A fixed-height owner-drawn list asks for its row height while it is being created, so this
    // answer must be ready before CreateWindowExW returns.
    if (msg == WM_MEASUREITEM) {
        ((MEASUREITEMSTRUCT*)l)->itemHeight = kRowHeight;
        return TRUE;
    }
    if (msg != WM_DRAWITEM) return DefWindowProcW(h, msg, w, l);
    const auto* d = (const DRAWITEMSTRUCT*)l;
    // The brushes are created at the first row drawn and reused, so later rows pay only for the
    // fill. Even rows take the white band and odd rows the blue one, unless the row is selected.
    static HBRUSH bands[2] = {CreateSolidBrush(RGB(255, 255, 255)),
                              CreateSolidBrush(RGB(236, 242, 250))};
    static HBRUSH lit = CreateSolidBrush(RGB(10, 36, 106));
    const bool chosen = (d->itemState & ODS_SELECTED) != 0;
    FillRect(d->hDC, &d->rcItem, chosen ? lit : bands[d->itemID & 1]);
    // LB_GETTEXT takes no buffer size, so the array must hold the longest row. RowText() gives 42
    // characters, 43 with the terminator; longer texts need a larger array.
    WCHAR text[64];
    const int n = (int)SendMessageW(d->hwndItem, LB_GETTEXT, d->itemID, (LPARAM)text);
    SetBkMode(d->hDC, TRANSPARENT);
    SetTextColor(d->hDC, chosen ? RGB(255, 255, 255) : RGB(0, 0, 0));
    // The item structure is read-only here, so the rectangle is copied before the text is indented
    // by 4 pixels, the same offset the Cairo rows use.
    RECT r = d->rcItem;
    r.left += 4;
    DrawTextW(d->hDC, text, n, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    return TRUE;
}

// The number keeps six digits throughout, from 100000 for row 0 to 118463 for row 499, so the row
// texts are all equally long.
std::u16string RowText(int i) {
    std::u16string s = u"Order ";
    for (char c : std::to_string(100000 + i * 37)) s += (char16_t)c;
    s += u"  Northwind Traders  12,345.67";
    return s;
}

void OwnerDrawnRepaint_Layer(benchmark::State& state) {
    LOGFONTW lf{};
    lf.lfHeight = -12;
    // Twelve bytes are the five UTF-16 letters and their terminator.
    std::memcpy(lf.lfFaceName, u"Arial", 12);
    HFONT font = CreateFontIndirectW(&lf);
    HWND l = CreateWindowExW(0, u"ListBox", u"",
                             WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                                 LBS_NOINTEGRALHEIGHT,
                             0, 0, kListW, kListH, Host(), nullptr, nullptr, nullptr);
    SendMessageW(l, WM_SETFONT, (WPARAM)font, FALSE);
    for (int i = 0; i < kRows; ++i) SendMessageW(l, LB_ADDSTRING, 0, (LPARAM)RowText(i).c_str());
    // Row 7 lies on the first page; the Cairo loop lights the same index.
    SendMessageW(l, LB_SETCURSEL, 7, 0);
    const int page = kListH / kRowHeight;
    // Handles messages queued by the setup before the clock starts.
    Pump();
    for (auto _ : state) {
        for (int top = 0; top < kRows; top += page) {
            SendMessageW(l, LB_SETTOPINDEX, top, 0);
            InvalidateRect(l, nullptr, TRUE);
            // UpdateWindow has the invalidated list painted at once. Without it the paint would
            // wait in the queue, and successive pages would merge into a single later paint
            // outside the loop.
            UpdateWindow(l);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    // The list still uses the font, so the window goes first and the font after it.
    DestroyWindow(l);
    DeleteObject(font);
}

BENCHMARK(SortedAdd_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(OwnerDrawnRepaint_Layer)->Unit(benchmark::kMillisecond);

#ifdef XE_BENCH_GLIB

// The list box's order: code units, ASCII letters without regard to case.
gint NoCase(gconstpointer a, gconstpointer b, gpointer) {
    const auto* x = (const char16_t*)a;
    const auto* y = (const char16_t*)b;
    for (;; ++x, ++y) {
        char16_t p = *x, q = *y;
        if (p >= u'A' && p <= u'Z') p = (char16_t)(p + 32);
        if (q >= u'A' && q <= u'Z') q = (char16_t)(q + 32);
        // Stops at the first difference or at the shared end, where it returns 0. A shorter string
        // sorts first because its terminator is compared with a letter: "ab" against "ABC" gives 0
        // - 99.
        if (p != q || !p) return (int)p - (int)q;
    }
}

void SortedAdd_GLib(benchmark::State& state) {
    const auto& words = Words();
    for (auto _ : state) {
        GSequence* seq = g_sequence_new(g_free);
        // Each insertion stores a heap copy including the terminator, which NoCase needs to stop.
        // The sequence owns the copies and releases them through g_free.
        for (const auto& s : words)
            g_sequence_insert_sorted(seq, g_memdup2(s.c_str(), (s.size() + 1) * 2), NoCase,
                                     nullptr);
        benchmark::DoNotOptimize(g_sequence_get_length(seq));
        state.PauseTiming();
        g_sequence_free(seq);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStrings);
}

BENCHMARK(SortedAdd_GLib)->Unit(benchmark::kMillisecond);

#endif

#ifdef XE_BENCH_CAIRO

void OwnerDrawnRepaint_Cairo(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kListW, kListH);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_FULL);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
    std::vector<std::string> rows;
    for (int i = 0; i < kRows; ++i) {
        std::string s;
        // The row texts are plain ASCII, so narrowing each unit loses nothing and yields valid
        // UTF-8 for cairo_show_text.
        for (char16_t c : RowText(i)) s += (char)c;
        rows.push_back(s);
    }
    const int page = kListH / kRowHeight;
    for (auto _ : state) {
        for (int top = 0; top < kRows; top += page) {
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            for (int i = top; i < kRows && i < top + page; ++i) {
                // Positions are relative to the page: row 30 on the page starting at 25 is drawn
                // at y = 80.
                const double y = (i - top) * kRowHeight;
                const bool chosen = i == 7;
                if (chosen)
                    cairo_set_source_rgb(cr, 10 / 255.0, 36 / 255.0, 106 / 255.0);
                else if (i & 1)
                    cairo_set_source_rgb(cr, 236 / 255.0, 242 / 255.0, 250 / 255.0);
                else
                    cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_rectangle(cr, 0, y, kListW, kRowHeight);
                cairo_fill(cr);
                cairo_set_source_rgb(cr, chosen ? 1 : 0, chosen ? 1 : 0, chosen ? 1 : 0);
                // Cairo places text by its baseline, here 12 pixels below the row's top, whereas
                // DrawTextW centres it in a rectangle.
                cairo_move_to(cr, 4, y + 12);
                cairo_show_text(cr, rows[(size_t)i].c_str());
            }
            // Pending drawing must be flushed before the pixels are read directly.
            cairo_surface_flush(surface);
            benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)[0]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

BENCHMARK(OwnerDrawnRepaint_Cairo)->Unit(benchmark::kMillisecond);

#endif

} // namespace
