// 1,000 repaints of a tab of 20 buttons on a form: ten with a four-frame image of the
// form's image list, ten with RAISED frames of one-pixel lines, each with its text.
// The peer is Cairo (a benchmark-only peer) drawing the same fills, lines, image
// copies with the key colour left out, and texts into an image of the tab's size.
// The multi-line case: 15 buttons in three rows on the left, their text turned with
// the strip, the images stretched in nine parts; its peer draws the same with Cairo.
#include <benchmark/benchmark.h>

#include <xeport/commctrl.h>
#include <xeport/user.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include <memory>
#include <string>
#include <vector>

#include "XePlatformLib/Xe_ImageItem.h"
#include "components/XeMultiLineTab/Xe_MultiLineTab.h"
#include "components/XeTab/Xe_Tab.h"
#include "bitmap_file.h"
#include "edit_host.h"

#ifdef XE_BENCH_CAIRO
#include <cairo.h>
#endif

namespace {

// Times forced repaints of two tab controls against Cairo code that draws a similar picture.
// Repaint() does the work for both controls: it sets up a form with one image, creates the
// caller's tab from attributes and page markup, checks that the tab has the expected shape, and
// then redraws it synchronously. The Cairo cases use no window and rebuild the same image pixels
// by hand, so the formula in ImageFile() and the two pixel loops have to change together. One
// benchmark iteration is kRepaints paints, and the rates count paints.
constexpr int kButtons = 20;
constexpr int kRepaints = 1000;
constexpr int kWidth = 1400, kHeight = 200;
constexpr int kImageWidth = 200, kImageHeight = 30; // four frames of 50 x 30

// The four frames, the key colour at the frames' corners.
std::string ImageFile() {
    // The key colour fills a 3 by 3 patch in each 50-pixel frame. No other pixel can match it,
    // since their red is 0xC0 and the key's is 0. Blue wraps at 256: x = 52 gives 260, which is
    // stored as 4.
    return Bitmap24File(kImageWidth, kImageHeight, [](int x, int y) -> COLORREF {
        if (x % 50 < 3 && y < 3) return RGB(0, 128, 128);
        return RGB(0xC0, y * 8 & 0xFF, x * 5 & 0xFF);
    });
}

// A form whose image list the benchmark fills.
class ImageForm : public EditHostForm {
public:
    using EditHostForm::EditHostForm;
    using Xe_Container::m_images;
};

// A form with real fonts (the peer draws with real ones too) on its host window.
struct Place {
    Place() {
        global.SetInit(0);
        on = std::make_unique<EditHostPlace<ImageForm>>(global);
        form = on->form.get();
    }
    // Declared before the form's holder, so it is destroyed after it and outlives the form made
    // with it.
    Xe_PlatformGlobal global;
    std::unique_ptr<EditHostPlace<ImageForm>> on;
    // Points into the object that the holder owns; it is not deleted here.
    ImageForm* form = nullptr;
};

// Even pages name the image and odd ones do not, which gives ten of each. The ids run from "pa" to
// "pt".
std::u16string Pages() {
    std::u16string pages;
    for (int i = 0; i < kButtons; ++i) {
        const std::u16string id = u"p" + std::u16string(1, (char16_t)(u'a' + i));
        pages += u"<TabPage Id='" + id + u"' Text='Page " + id + u"'" +
                 (i % 2 ? u"" : u" ImageID='img'") + u"/>";
    }
    return pages;
}

using Attributes = std::initializer_list<std::pair<const char16_t*, const char16_t*>>;

// Repaints the tab, made on a form with the image, its attributes and its pages, in the
// number of rows asked for (any without).
void Repaint(benchmark::State& state, Xe_Tab& tab, const char16_t* type, int width, int height,
             Attributes given, const std::u16string& pages, int pageCount, int rows = 0) {
    Place place;
    const std::string file = ImageFile();
    Xe_ImageItem item;
    item.m_strID = u"img";
    item.m_bytes.Set((const BYTE*)file.data(), (LONG)file.size());
    item.m_nKind = 0;
    // The image joins the form's list before Build and before the tab is created, and the pages
    // refer to it by the id "img".
    place.form->m_images.Add(&item);
    if (place.form->Build(u"") != 0) {
        state.SkipWithError("no form");
        return;
    }
    tab.InitObject(place.form, Xe_WString(type));
    Xe_NamedStrList attributes;
    attributes.AddStr(u"Width", width, 0);
    attributes.AddStr(u"Height", height, 0);
    for (const auto& [name, value] : given) attributes.AddStr(name, value, 0);
    attributes.AddStr(u"Contents", Xe_WString((u"<Contents>" + pages + u"</Contents>").c_str()), 0);
    // The qualified name picks the version seen from Xe_Component, whatever the tab class declares
    // itself. The page count is checked so that a tab that lost pages is not timed against a peer
    // drawing all of them.
    if (tab.Xe_Component::CreateComponent(u"t", &attributes, nullptr, 1000, 0) != 0 || !tab.GetHandle() ||
        tab.GetPageCount() != pageCount) {
        state.SkipWithError("no tab");
        return;
    }
    const HWND hwnd = tab.GetHandle();
    // A hidden window gets no WM_PAINT, so the tab must be visible before the timing starts.
    ShowWindow(hwnd, SW_SHOW);
    PumpEditHost();
    // The number of rows depends on the width of the text in the real font. A different number
    // would make the comparison with the peer meaningless, so the run is skipped; 0 turns the
    // check off.
    if (rows && SendMessageW(hwnd, TCM_GETROWCOUNT, 0, 0) != rows) {
        state.SkipWithError("not the rows the peer draws");
        tab.DestroyComponent();
        return;
    }
    for (auto _ : state) {
        // RDW_UPDATENOW has WM_PAINT handled before the call returns. With invalidation alone, the
        // thousand requests would merge into one paint. The null rectangle and region mean the
        // whole client area.
        for (int i = 0; i < kRepaints; ++i) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    state.SetItemsProcessed(state.iterations() * kRepaints);
    // The tab belongs to the caller and outlives the form in this function, so the component is
    // destroyed while its form still exists.
    tab.DestroyComponent();
    PumpEditHost();
}

void BM_TabRepaints(benchmark::State& state) {
    Xe_Tab tab;
    Repaint(state, tab, u"XeTab", kWidth, kHeight, {{u"TabButtonBorder", u"RAISED"}, {u"FixedImage", u"FALSE"}},
            Pages(), kButtons);
}
BENCHMARK(BM_TabRepaints)->Unit(benchmark::kMillisecond);

constexpr int kRowButtons = 15;
constexpr int kStripWidth = 360, kStripHeight = 300;

// Each page has the image here, and the edge of 4 matches the corner size in the Cairo case.
std::u16string StretchedPages() {
    std::u16string pages;
    for (int i = 0; i < kRowButtons; ++i) {
        const std::u16string id = u"p" + std::u16string(1, (char16_t)(u'a' + i));
        pages += u"<TabPage Id='" + id + u"' Text='Page " + id +
                 u"' ImageID='img' ImageEdgeWidth='4' ImageEdgeHeight='4'/>";
    }
    return pages;
}

// The last argument makes Repaint() skip the run unless the strip reports three rows, the layout
// that the peer has built in.
void BM_MultiLineTabRepaints(benchmark::State& state) {
    Xe_MultiLineTab tab;
    Repaint(state, tab, u"XeMultiLineTab", kStripWidth, kStripHeight,
            {{u"TabButtonLocation", u"Left"}, {u"KeepHoriz", u"FALSE"}, {u"FixedImage", u"FALSE"}},
            StretchedPages(), kRowButtons, 3);
}
BENCHMARK(BM_MultiLineTabRepaints)->Unit(benchmark::kMillisecond);

#ifdef XE_BENCH_CAIRO
void BM_CairoTabRepaints(benchmark::State& state) {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    // The image with its key colour made transparent once, as a cached bitmap is.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kImageWidth, kImageHeight);
    {
        auto* p = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image));
        // The stride is in bytes, and dividing by 4 turns it into a step in 32-bit pixels.
        const int stride = cairo_image_surface_get_stride(image) / 4;
        for (int y = 0; y < kImageHeight; ++y)
            for (int x = 0; x < kImageWidth; ++x) {
                const bool key = x % 50 < 3 && y < 3;
                // ARGB32 holds premultiplied colour, so a key pixel is plain 0 and an opaque one
                // keeps its colour as it is. Pixel (10, 5) becomes 0xFFC02832.
                p[y * stride + x] = key ? 0 : 0xFF000000u | 0xC00000u | ((y * 8 & 0xFF) << 8) | (x * 5 & 0xFF);
            }
        // Cairo has to be told about pixels written behind its back, or it may draw from stale
        // data.
        cairo_surface_mark_dirty(image);
    }
    cairo_t* cr = cairo_create(target);
    cairo_select_font_face(cr, "sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    auto fill = [&](double x, double y, double w, double h, double r, double g, double b) {
        cairo_set_source_rgb(cr, r, g, b);
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
    };
    const int buttonWidth = 60, top = 2, bottom = 32;
    for (auto _ : state) {
        for (int n = 0; n < kRepaints; ++n) {
            fill(0, 0, kWidth, kHeight, 0.83, 0.82, 0.78);
            for (int i = kButtons - 1; i >= 0; --i) {
                // Button 3, for example, spans 182 to 242.
                const int l = 2 + i * buttonWidth, r = l + buttonWidth;
                fill(l, 0, buttonWidth, bottom, 0.83, 0.82, 0.78);
                if (i % 2 == 0) {
                    cairo_save(cr);
                    // The clip is set before the scale, so it is in target pixels. It cuts off the
                    // other three frames, and the restore below removes both clip and scale for
                    // the drawing that follows.
                    cairo_rectangle(cr, l, top, buttonWidth, kImageHeight);
                    cairo_clip(cr);
                    cairo_scale(cr, (double)buttonWidth / 50.0, 1.0);
                    // The offset is in scaled units, so the button's left edge is divided by the
                    // scale of 1.2. For button 2, 122 becomes about 101.7, which lands on 122
                    // again.
                    cairo_set_source_surface(cr, image, l * 50.0 / buttonWidth, top);
                    cairo_paint(cr);
                    cairo_restore(cr);
                } else {
                    // The frame lines are filled rectangles on whole pixels, so they stay sharp; a
                    // one-pixel stroke on whole coordinates would be spread over two. Later fills
                    // cover earlier ones where they meet.
                    fill(l, top, buttonWidth, bottom - top, 0.83, 0.82, 0.78);
                    fill(l, top, buttonWidth, 1, 0.83, 0.82, 0.78);
                    fill(l, top + 1, buttonWidth, 1, 1, 1, 1);
                    fill(l, top, 1, bottom - top, 0.83, 0.82, 0.78);
                    fill(l + 1, top + 1, 1, bottom - top + 1, 1, 1, 1);
                    fill(r - 1, top, 1, bottom - top, 0.25, 0.25, 0.25);
                    fill(r - 2, top + 1, 1, bottom - top - 1, 0.5, 0.5, 0.5);
                }
                cairo_set_source_rgb(cr, 0, 0, 0);
                cairo_move_to(cr, l + 8, top + 18);
                cairo_show_text(cr, "Page p");
            }
            // The page frame.
            fill(0, bottom, kWidth, 1, 1, 1, 1);
            fill(0, bottom, 1, kHeight - bottom, 1, 1, 1);
            fill(kWidth - 1, bottom, 1, kHeight - bottom, 0.25, 0.25, 0.25);
            fill(0, kHeight - 1, kWidth, 1, 0.25, 0.25, 0.25);
            // Finishes any pending drawing, so each paint bears its full cost.
            cairo_surface_flush(target);
        }
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
    }
    state.SetItemsProcessed(state.iterations() * kRepaints);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    cairo_surface_destroy(target);
}
BENCHMARK(BM_CairoTabRepaints)->Unit(benchmark::kMillisecond);

// Three columns of five buttons down the left, each a nine-part stretch of one frame
// (4-pixel corners) under its text turned a quarter, into one image per paint.
void BM_CairoMultiLineTabRepaints(benchmark::State& state) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kImageWidth, kImageHeight);
    {
        auto* p = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image));
        const int stride = cairo_image_surface_get_stride(image) / 4;
        for (int y = 0; y < kImageHeight; ++y)
            for (int x = 0; x < kImageWidth; ++x)
                p[y * stride + x] = 0xFF000000u | 0xC00000u | ((y * 8 & 0xFF) << 8) | (x * 5 & 0xFF);
        cairo_surface_mark_dirty(image);
    }
    const int edge = 4, frameW = 50, frameH = kImageHeight;
    // The depth runs across the strip and the length along it, so a button is 28 wide and 60 high.
    const int depth = 28, length = 60;
    // One slice of the frame stretched into the target rectangle.
    auto slice = [&](cairo_t* cr, double sx, double sy, double sw, double sh, double dx, double dy, double dw,
                     double dh) {
        cairo_save(cr);
        cairo_rectangle(cr, dx, dy, dw, dh);
        cairo_clip(cr);
        // Moving to the target corner before scaling keeps that corner fixed. The source is then
        // shifted back so that (sx, sy) falls on it. Neither scale may be 0, which would put the
        // context into an error state.
        cairo_translate(cr, dx, dy);
        cairo_scale(cr, dw / sw, dh / sh);
        cairo_set_source_surface(cr, image, -sx, -sy);
        cairo_paint(cr);
        cairo_restore(cr);
    };
    for (auto _ : state) {
        for (int n = 0; n < kRepaints; ++n) {
            // Making and freeing the target is inside the loop and counts as part of each paint.
            cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kStripWidth, kStripHeight);
            cairo_t* cr = cairo_create(target);
            cairo_select_font_face(cr, "sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
            cairo_set_font_size(cr, 12);
            cairo_set_source_rgb(cr, 0.83, 0.82, 0.78);
            cairo_paint(cr);
            for (int i = 0; i < kRowButtons; ++i) {
                // The integer division picks the column and the remainder the place in it: button
                // 7 is in column 1, place 2, at x = 30, y = 122.
                const double x = 2 + (i / 5) * depth, y = 2 + (i % 5) * length;
                // Each array holds the four cuts along one axis, and neighbouring cuts bound a
                // slice. For button 0 the source columns 0, 4, 46, 50 go to 2, 6, 26, 30. The
                // corners keep their size, while the middle shrinks from 42 to 20 across and grows
                // from 22 to 52 down.
                const double xs[] = {0, (double)edge, (double)frameW - edge, (double)frameW};
                const double ys[] = {0, (double)edge, (double)frameH - edge, (double)frameH};
                const double xd[] = {x, x + edge, x + depth - edge, x + depth};
                const double yd[] = {y, y + edge, y + length - edge, y + length};
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c)
                        slice(cr, xs[c], ys[r], xs[c + 1] - xs[c], ys[r + 1] - ys[r], xd[c], yd[r], xd[c + 1] - xd[c],
                              yd[r + 1] - yd[r]);
                cairo_save(cr);
                cairo_set_source_rgb(cr, 0, 0, 0);
                // The start point is set before the rotation, while coordinates are still those of
                // the strip. The quarter turn is counter-clockwise, so the text runs upwards from
                // 8 pixels above the button's lower end.
                cairo_move_to(cr, x + 18, y + length - 8);
                cairo_rotate(cr, -1.5707963);
                cairo_show_text(cr, "Page p");
                cairo_restore(cr);
            }
            cairo_surface_flush(target);
            benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
            cairo_destroy(cr);
            cairo_surface_destroy(target);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRepaints);
    cairo_surface_destroy(image);
}
BENCHMARK(BM_CairoMultiLineTabRepaints)->Unit(benchmark::kMillisecond);
#endif

} // namespace
