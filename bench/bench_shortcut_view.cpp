// The desktop program's shortcut view: 1,000 shortcuts read from a "Shortcuts"
// element, given their images and laid out in the list, and the icon view painted
// (background, images, labels) through its custom drawing. The peer is Cairo
// drawing the same 1,000 images and labels at the same places into an image
// surface of the view's size; the goal is the view within twice the peer.
#include <benchmark/benchmark.h>

#include <string>

#include <xeport/commctrl.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include "XeHostFrame/KestrovaSView.h"
#include "XeHostFrame/MainFrame.h"
#include "hosts/KestrovaX/XeAxDom.h"
#include "XeClassLib/Xe_XmlDOM.h"

#ifdef XE_BENCH_CAIRO
#include <cairo.h>
#endif

namespace {

// Builds a grid of shortcuts as XML, feeds it to a real frame and view, and times the result.
// ViewHost owns the document and the frame; its Fill turns them into a filled view, which the
// caller must destroy. One benchmark repeats fill, paint and teardown, the other paints a view
// filled once. The Cairo case takes its positions and labels from the same Place and Label
// functions, so a change to the grid reaches both sides.
constexpr int kItems = 1000;
constexpr int kColumns = 40;
constexpr int kStepX = 60, kStepY = 70;
constexpr int kIcon = 32;
// 40 columns of 60 plus 40 give 2440 wide; 25 rows of 70 plus 40 give 1790 high.
constexpr int kWidth = kColumns * kStepX + 40, kHeight = (kItems / kColumns) * kStepY + 40;

// Fills row by row: i = 41 is column 1, row 1, so (80, 80). The last, i = 999, lands at (2360,
// 1690), and its 60 by 70 cell still fits the view.
POINT Place(int i) {
    return POINT{20 + (i % kColumns) * kStepX, 10 + (i / kColumns) * kStepY};
}

// Letter and digit cycle separately: i = 27 gives "Form B7", and labels repeat after 130 items.
std::u16string Label(int i) {
    return u"Form " + std::u16string(1, (char16_t)(u'A' + i % 26)) + std::u16string(1, (char16_t)(u'0' + i % 10));
}

std::u16string Num(int n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// Shortcuts at their own places (Align "Custom").
std::u16string Shortcuts() {
    std::u16string xml = u"<MDIInfo><Shortcuts Align='Custom' Color='#000000' BKColor='#FFFFFF'>";
    for (int i = 0; i < kItems; ++i) {
        const POINT p = Place(i);
        // The label goes into the attribute unescaped, which works because Label yields just
        // letters, digits and a space.
        xml += u"<Shortcut Form='f' Text='" + Label(i) + u"' Left='" + Num(p.x) + u"' Top='" + Num(p.y) + u"'/>";
    }
    return xml + u"</Shortcuts></MDIInfo>";
}

HBITMAP IconBitmap() {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = kIcon;
    // A negative height stores the rows from the top down, so y * kIcon + x below counts from the
    // upper left corner; at 32 bits a pixel the rows have no padding.
    bi.bmiHeader.biHeight = -kIcon;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* px = (DWORD*)bits;
    // Pixels 0, 1, 30 and 31 in either direction form a two-pixel border; the inside changes
    // colour with x, so the image is not one flat fill.
    for (int y = 0; y < kIcon; ++y)
        for (int x = 0; x < kIcon; ++x)
            px[y * kIcon + x] = (x < 2 || y < 2 || x > kIcon - 3 || y > kIcon - 3) ? 0x00808000 : 0x002060C0 + x * 4;
    return b;
}

struct ViewHost {
    ViewHost() {
        // The document must be loaded first: the frame is attached to its MDIInfo element. As a
        // member, doc also outlives the DestroyWindow call in the destructor.
        doc.LoadXML(Xe_WString(Shortcuts().c_str()));
        frame = new CMainFrame;
        frame->m_mdiInfo.AttachDispatch(CXeAxDom::Create(doc.GetItem(u"MDIInfo", 0))->GetDispatch(), TRUE);
        frame->m_bMainJobCompleted = 1;
        frame->CreateEx(0, nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, kWidth + 16, kHeight + 39,
                        nullptr, nullptr);
    }
    ~ViewHost() { frame->DestroyWindow(); }
    // Reads the descriptions, makes the view and fills it.
    CKestrovaSView* Fill(HBITMAP icon) {
        // Fill runs repeatedly on one frame, so the old descriptions are dropped before the
        // element is read again.
        frame->DeleteDescriptions();
        frame->ReadMDIInfo();
        auto* view = new CKestrovaSView;
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, kWidth, kHeight}, frame,
                     AFX_IDW_PANE_FIRST);
        // Called by hand, since the view is created directly and not through a document template.
        view->OnInitialUpdate();
        for (int i = 0; i < frame->m_shortcuts.Count(); ++i) {
            XeICon* e = frame->m_shortcuts.GetItem(i);
            // Must come before the item is set up, because m_nImage is read from the shortcut
            // afterwards.
            view->AddItemBitmap(e, icon);
            LVITEMW item{};
            item.mask = LVIF_IMAGE;
            // The row is looked up by its shortcut, so nothing here relies on list order matching
            // m_shortcuts. With just LVIF_IMAGE in the mask, SetItem leaves the text alone.
            item.iItem = view->FindItemByData(e);
            item.iImage = e->m_nImage;
            view->GetListCtrl().SetItem(&item);
        }
        return view;
    }
    Xe_XmlDOM doc;
    CMainFrame* frame;
};

void BM_ShortcutViewFillAndPaint(benchmark::State& state) {
    ViewHost host;
    HBITMAP icon = IconBitmap();
    for (auto _ : state) {
        CKestrovaSView* view = host.Fill(icon);
        // RDW_UPDATENOW paints before the call returns; otherwise the painting would wait for
        // messages that this loop does not pump.
        view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        benchmark::DoNotOptimize(view->GetListCtrl().GetItemCount());
        // Teardown is inside the timed loop, so it counts in the result.
        view->DestroyWindow();
    }
    DeleteObject(icon);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ShortcutViewFillAndPaint)->Unit(benchmark::kMillisecond);

// The painting alone, of a view filled once.
void BM_ShortcutViewPaint(benchmark::State& state) {
    ViewHost host;
    HBITMAP icon = IconBitmap();
    CKestrovaSView* view = host.Fill(icon);
    for (auto _ : state) view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // The view goes before the icon it was given and before host destroys the parent frame.
    view->DestroyWindow();
    DeleteObject(icon);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ShortcutViewPaint)->Unit(benchmark::kMillisecond);

#ifdef XE_BENCH_CAIRO
void BM_CairoImagesAndLabels(benchmark::State& state) {
    cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kIcon, kIcon);
    {
        cairo_t* cr = cairo_create(icon);
        cairo_set_source_rgb(cr, 0.75, 0.37, 0.12);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    std::string labels[kItems];
    for (int i = 0; i < kItems; ++i) {
        const std::u16string l = Label(i);
        // Narrowed outside the timed loop; the labels are ASCII.
        labels[i].assign(l.begin(), l.end());
    }
    for (auto _ : state) {
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
        cairo_t* cr = cairo_create(target);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_paint(cr);
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 11);
        for (int i = 0; i < kItems; ++i) {
            const POINT p = Place(i);
            // An offset of 14 centres the 32-pixel icon in the 60-pixel step: 14 + 32 + 14.
            cairo_set_source_surface(cr, icon, p.x + 14, p.y + 2);
            cairo_paint(cr);
            cairo_text_extents_t ext;
            cairo_text_extents(cr, labels[i].c_str(), &ext);
            cairo_set_source_rgb(cr, 1, 1, 1);
            // The label is centred on p.x + 30 with a margin of 2 on each side: a width of 40
            // gives a box from p.x + 8, 44 wide. It starts below the icon, which ends at p.y + 34.
            cairo_rectangle(cr, p.x + 30 - ext.width / 2 - 2, p.y + 36, ext.width + 4, 14);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_move_to(cr, p.x + 30 - ext.width / 2, p.y + 47);
            cairo_show_text(cr, labels[i].c_str());
        }
        // Cairo requires a flush before the pixels are read directly.
        cairo_surface_flush(target);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
        cairo_destroy(cr);
        cairo_surface_destroy(target);
    }
    cairo_surface_destroy(icon);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_CairoImagesAndLabels)->Unit(benchmark::kMillisecond);
#endif

} // namespace
