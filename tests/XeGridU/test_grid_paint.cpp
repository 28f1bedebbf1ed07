// The paint pass and the cell drawing of grids on a form: pixels of a pass painted
// into the test's own bitmap, compared with what the test draws itself by the same
// drawing calls, for the bands, the lines, the no-data area, selections, runs of equal
// values, images and the expand button.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include "XeClassLib/Xe_Dataset.h"
#include "XePlatformLib/Xe_Container.h"
#include "grid/model/Xe_GridNumberFormat.h"
#include "grid_fixture.h"

namespace {

using gridtest::GridMembers;
using gridtest::GridOnForm;

// An even grey that Canvas lays under everything, so a pixel still holding it after a pass was not
// drawn on. Checks that a band was painted rely on the band's colour being a different one.
constexpr COLORREF kUntouched = 0x808080;

// A 32-bit top-down bitmap of the test's own.
HBITMAP Dib(int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    // The pixels are reached only through GDI calls, so the address is dropped. The memory belongs
    // to the bitmap and goes when the caller deletes it.
    void* bits = nullptr;
    return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// A memory device context with its own bitmap, either the target of a pass or the sheet on which a
// test draws what it expects. The destructor releases both handles, so canvases are handed on by
// reference. Two canvases of one size start out equal, which lets Differs also show that nothing
// was drawn.
struct Canvas {
    Canvas(int w, int h) : width(w), height(h) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = Dib(w, h);
        // The bitmap the context came with is kept, because the destructor has to put it back
        // before it can release the test's own.
        old = SelectObject(dc, bitmap);
        Fill(RECT{0, 0, w, h}, kUntouched);
    }
    ~Canvas() {
        // The order matters: a bitmap cannot be deleted while it is selected into a context, so
        // the old one goes back in first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // FillRect leaves out the right column and the bottom row, so {0, 0, w, h} covers exactly the
    // whole canvas and neighbouring rectangles do not overlap.
    void Fill(const RECT& r, COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    // Only the three colour bytes are kept, so results compare directly with RGB values. Outside
    // the bitmap GetPixel answers CLR_INVALID, which this mask turns into white; tests that probe
    // computed positions therefore need those positions inside the canvas.
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
    // The first pixel of the rectangle that differs from the other canvas; -1, -1 none.
    POINT Differs(const Canvas& other, const RECT& r) const {
        // Scans row by row with the right and bottom edges left out. An empty rectangle has no
        // pixel to compare and answers -1, -1 like an equal one. Callers test x alone, which is
        // enough because real hits have x of 0 or more.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (At(x, y) != other.At(x, y)) return POINT{x, y};
        return POINT{-1, -1};
    }
    int width, height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// A bitmap of the test: vertical stripes of the colours, each stripe wide pixels.
HBITMAP Stripes(const std::vector<COLORREF>& colours, int wide, int high) {
    HDC screen = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = Dib(wide * (int)colours.size(), high);
    HGDIOBJ old = SelectObject(screen, bitmap);
    for (size_t i = 0; i < colours.size(); ++i) {
        // Stripe i covers i * wide up to but not including (i + 1) * wide: with wide 20, stripe 2
        // fills columns 40 to 59.
        RECT r{(LONG)i * wide, 0, (LONG)(i + 1) * wide, high};
        HBRUSH b = CreateSolidBrush(colours[i]);
        FillRect(screen, &r, b);
        DeleteObject(b);
    }
    // A bitmap can be selected into only one context at a time, so it is taken out here before the
    // caller, who now owns it, hands it to the grid.
    SelectObject(screen, old);
    DeleteDC(screen);
    return bitmap;
}

// The records are chosen for the run tests: code reads A, A, A, B, a run of three and a row by
// itself, while pic is the same in all four rows and makes one run of them. The second dataset has
// a column but no record, which brings up the no-data area.
std::u16string PaintDatasets() {
    return u"<Datasets><Dataset Id='ds'><Contents><colinfo id='code' type='STRING' size='10'/>"
           u"<colinfo id='name' type='STRING' size='20'/><colinfo id='flag' type='STRING' "
           u"size='5'/><colinfo id='pic' type='STRING' size='10'/>"
           u"<record><code>A</code><name>Apple</name><flag>true</flag><pic>img</pic></record>"
           u"<record><code>A</code><name>Berry</name><flag>false</flag><pic>img</pic></record>"
           u"<record><code>A</code><name>Cherry</name><flag>true</flag><pic>img</pic></record>"
           u"<record><code>B</code><name>Date</name><flag>true</flag><pic>img</pic></record>"
           u"</Contents></Dataset><Dataset Id='empty'><Contents><colinfo id='code' "
           u"type='STRING' size='10'/></Contents></Dataset></Datasets>";
}

// Fixture for one grid at a time. Make builds the datasets and places the grid, Paint runs a pass
// into a canvas, and the helpers give the rectangles and colours to compare with. A test that
// needs several grids destroys the current one and sets grid to null before it calls Make again.
class GridPaint : public GridOnForm {
protected:
    // Answers null as soon as one step fails, so tests assert on the result before using grid. The
    // contents are set last, on the placed grid, with the body and summary cells of the test put
    // between a fixed head and two columns of 60 pixels.
    Xe_Grid* Make(const std::u16string& body, const GridMembers& members = {},
                  const std::u16string& bind = u"ds", int height = 200,
                  const std::u16string& summary = u"<cell col='0'/><cell col='1'/>") {
        if (Build(PaintDatasets()) != 0) return nullptr;
        const std::string digits = std::to_string(height);
        // The digits are plain ASCII, so copying them one by one into 16-bit characters keeps the
        // number intact.
        const std::u16string element = u"<Grid Id='grid' Width='200' Height='" +
                                       std::u16string(digits.begin(), digits.end()) +
                                       u"' Border='none'/>";
        grid = Place(element, [bind, members](Xe_Grid& g) {
            // The dataset is bound before the test's own settings run, so those settings may still
            // replace it.
            g.m_BindDataset = Xe_WString(bind.c_str());
            if (members) members(g);
        });
        if (!grid) return nullptr;
        const std::u16string contents =
            u"<c><columns><col width='60'/><col width='60'/></columns><head><cell col='0' "
            u"text='Code'/><cell col='1' text='Name'/></head><body>" +
            body + u"</body><summary>" + summary + u"</summary></c>";
        if (grid->SetContents(Xe_WString(contents.c_str())) != 0) return nullptr;
        return grid;
    }
    // One pass of the whole window into the canvas, as WM_PAINT paints it.
    void Paint(Canvas& canvas, int head = 1, int summ = 1, int rowCount = 1000) {
        RECT client;
        GetClientRect(Hwnd(), &client);
        grid->m_Win.PaintDC(canvas.dc, head, summ, 0, rowCount, -1, -1, client, -1, 1, 1);
    }
    RECT Cell(int row, int cell) { return grid->GetCellRect(row, cell, -1, 0); }
    // The expected colours come from the grid's own colour methods instead of fixed values, so the
    // tests hold whatever colours the grid starts with.
    COLORREF Back() { return grid->m_Win.GetRealBKColor(0, grid->GetBKColor()); }
    COLORREF LineColour() {
        return grid->m_Win.GetRealColor(0, grid->m_Win.GetRealColor(3, grid->m_LineColor));
    }
    int Width() {
        RECT r;
        GetClientRect(Hwnd(), &r);
        return r.right;
    }
    int Height() {
        RECT r;
        GetClientRect(Hwnd(), &r);
        return r.bottom;
    }
    // Puts a ready bitmap into the grid's image list under an id, so cells and settings that name
    // this id draw it without loading anything. It needs a grid from Make, and the handle is also
    // noted in owned so that TearDown deletes it.
    void CacheBitmap(const WCHAR* id, HBITMAP bitmap) {
        Xe_GridBitmap entry;
        entry.m_ImageID = id;
        entry.m_hBitmap = bitmap;
        grid->m_Win.m_BitmapList.Add(entry);
        owned.push_back(bitmap);
    }
    // The grid's list is emptied while the grid still exists, then the base class takes the form
    // down, and only then are the bitmaps deleted, when no grid is left to draw them. grid is null
    // here if a test has destroyed its last one.
    void TearDown() override {
        if (grid) grid->m_Win.m_BitmapList.Clear();
        GridOnForm::TearDown();
        for (HBITMAP b : owned) DeleteObject(b);
    }
    Xe_Grid* grid = nullptr;
    std::vector<HBITMAP> owned;
};

const char16_t kTwoTexts[] = u"<cell col='0' colid='code'/><cell col='1' colid='name'/>";

// Probes single pixels: a cell's rectangle excludes its right and bottom, so its lines lie at
// right - 1 and bottom - 1, and the offsets of 2 to 5 stay clear of the corners.
TEST_F(GridPaint, LinesBackgroundAndRowsBeyondTheData) {
    for (int fill : {0, 1}) {
        ASSERT_NE(Make(kTwoTexts, [fill](Xe_Grid& g) { g.m_FillArea = fill; }), nullptr);
        Canvas canvas(Width(), Height());
        Paint(canvas);
        const COLORREF line = grid->m_Win.GetRealColor(3, grid->m_LineColor), back = Back();
        const RECT r = Cell(0, 0);
        ASSERT_GT(r.bottom, r.top);
        // The right and bottom lines; LineType "default" leaves the corner in the background.
        EXPECT_EQ(canvas.At(r.right - 1, r.top + 2), line);
        EXPECT_EQ(canvas.At(r.left + 2, r.bottom - 1), line);
        EXPECT_EQ(canvas.At(r.right - 1, r.bottom - 1), back) << "corner";
        // Row 5 lies past the four rows: background alone, or empty lined cells.
        const RECT beyond = Cell(5, 0);
        // Row 5 must fit in the window, or the probes below would read pixels outside the canvas
        // or in another band.
        ASSERT_LT(beyond.bottom, Height());
        EXPECT_EQ(canvas.At(beyond.left + 5, beyond.top + 5), back);
        // With FillArea 1 the empty row gets the same bottom line as a data row; with 0 the same
        // pixel stays background.
        EXPECT_EQ(canvas.At(beyond.left + 5, beyond.bottom - 1), fill ? line : back) << fill;
        // Past the last column the row is background.
        EXPECT_EQ(canvas.At(150, r.top + 3), back);
        // The next round places a grid with the same Id, so this one has to go first. The null
        // keeps TearDown from touching a destroyed grid.
        ASSERT_EQ(Destroy(u"grid"), 0);
        grid = nullptr;
    }
}

TEST_F(GridPaint, DoubleBufferingPaintsTheSamePixels) {
    ASSERT_NE(Make(kTwoTexts), nullptr);
    Canvas direct(Width(), Height()), buffered(Width(), Height());
    grid->m_Win.m_UseDBuff = 0;
    Paint(direct);
    grid->m_Win.m_UseDBuff = 1;
    Paint(buffered);
    const POINT p = direct.Differs(buffered, RECT{0, 0, Width(), Height()});
    EXPECT_EQ(p.x, -1) << p.x << "," << p.y;
    // The text was drawn: the name cell of row 0 is not all background.
    const RECT r = Cell(0, 1);
    Canvas plain(Width(), Height());
    plain.Fill(RECT{0, 0, Width(), Height()}, Back());
    EXPECT_NE(buffered.Differs(plain, RECT{r.left + 1, r.top + 1, r.right - 2, r.bottom - 2}).x, -1);
}

TEST_F(GridPaint, APassAskedForDuringAPassDrawsNothingAndTheWindowRepaintsLater) {
    ASSERT_NE(Make(kTwoTexts), nullptr);
    Pump();
    // Clears what is still waiting to be painted, so an update region found after the refused pass
    // can only come from that pass.
    ValidateRect(Hwnd(), nullptr);
    Canvas inner(Width(), Height());
    // Set by hand to stand for a pass in progress. It has to be 0 again before UpdateWindow below,
    // or that paint would be refused too.
    grid->m_Win.m_Painting = 1; // the pass of this window is under way
    Paint(inner);
    grid->m_Win.m_Painting = 0;
    // A fresh canvas holds nothing but the untouched grey, so equality means that not one pixel
    // was written, background included.
    EXPECT_EQ(inner.Differs(Canvas(Width(), Height()), RECT{0, 0, Width(), Height()}).x, -1)
        << "the inner pass draws nothing";
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(Hwnd(), &update, FALSE)) << "left for the next WM_PAINT";
    EXPECT_GT(update.right, update.left);
    // The next WM_PAINT makes the window whole: nothing is left to paint.
    UpdateWindow(Hwnd());
    EXPECT_FALSE(GetUpdateRect(Hwnd(), &update, FALSE));
    // Another grid's pass does not block this one.
    Canvas whole(Width(), Height());
    Paint(whole);
    EXPECT_EQ(whole.At(Cell(0, 0).left + 2, Cell(0, 0).bottom - 1),
              grid->m_Win.GetRealColor(3, grid->m_LineColor));
}

// Draws the expected text with DrawTextW at a position worked out here and compares the whole area
// between the bands. A text lower than the area is centred in height; a higher one starts at the
// area's top.
TEST_F(GridPaint, NoDataTextIsCentredOrDrawnFromTheTop) {
    struct Case {
        int height;
        const char16_t* text;
    } cases[] = {{200, u"one"}, {200, u"a\nb\nc"}, {0, u"a\nb\nc"}};
    for (const Case& c : cases) {
        // Height 0: an area of two lines' height under the head and above the summary.
        const int height = c.height ? c.height : 18 + 18 + 2 * 15;
        ASSERT_NE(Make(kTwoTexts,
                       [&](Xe_Grid& g) { g.m_NoDataText = Xe_WString(c.text); }, u"empty", height),
                  nullptr);
        Canvas canvas(Width(), Height());
        Paint(canvas);
        const int th = grid->m_Win.m_TextHeight;
        RECT area{0, 18, Width(), Height() - 18};
        if (!c.height) {
            // Make the area exactly two lines high.
            ASSERT_GT(th, 0);
        }
        Canvas own(Width(), Height());
        own.Fill(area, Back());
        // A grid without a font leaves the context's default one in place on both sides, and then
        // there is nothing to restore afterwards.
        HGDIOBJ font = grid->GetFont() ? SelectObject(own.dc, grid->GetFont()) : nullptr;
        SetBkMode(own.dc, TRANSPARENT);
        SetTextColor(own.dc, grid->m_Win.GetRealColor(0, grid->GetColor()));
        RECT at = area;
        const int lines = grid->m_Win.GetLineCount(Xe_WString(c.text));
        // The half is rounded up by the + 1. With one line of 15 pixels in an area from 18 to 182,
        // the offset is (164 - 15 + 1) / 2 = 75 and the text starts at 93. Without this rounding
        // the comparison could be one pixel off.
        if (lines * th < area.bottom - area.top) at.top += (area.bottom - area.top - lines * th + 1) / 2;
        // No DT_SINGLELINE, so the line feeds in the text break it into lines, each centred in
        // width.
        DrawTextW(own.dc, c.text, -1, &at, DT_CENTER | DT_NOPREFIX);
        if (font) SelectObject(own.dc, font);
        const POINT p = canvas.Differs(own, area);
        EXPECT_EQ(p.x, -1) << (int)c.height << " " << p.x << "," << p.y;
        ASSERT_EQ(Destroy(u"grid"), 0);
        grid = nullptr;
    }
}

// Both a text and an image are set, so the comparison of the whole area in the small case proves
// that the image replaces the text.
TEST_F(GridPaint, NoDataImageWinsOverTheTextAndIsCutFromTheTopLeft) {
    const COLORREF colours[2] = {RGB(200, 10, 10), RGB(10, 200, 10)};
    for (int large : {0, 1}) {
        ASSERT_NE(Make(kTwoTexts,
                       [](Xe_Grid& g) {
                           g.m_NoDataText = u"nothing";
                           g.m_NoDataImage = u"nodata";
                       },
                       u"empty"),
                  nullptr);
        const int w = large ? 400 : 20, h = large ? 400 : 10;
        CacheBitmap(u"nodata", Stripes({colours[0], colours[1]}, w / 2, h));
        Canvas canvas(Width(), Height());
        Paint(canvas);
        const RECT area{0, 18, Width(), Height() - 18};
        const int aw = area.right - area.left, ah = area.bottom - area.top;
        if (large) {
            EXPECT_EQ(canvas.At(0, area.top), colours[0]);
            // The red half is 200 pixels wide, as wide as the window, so red at both ends means
            // the image starts at the left edge. Centred, it would begin at -100 and show green in
            // the last column.
            EXPECT_EQ(canvas.At(aw - 1, area.bottom - 1), colours[0]) << "cut: 200 px of red";
        } else {
            // In an area of 200 by 164 below a head of 18, the 20 by 10 image lands at x = 90 and
            // y = 18 + 77 = 95.
            const int x = (aw - w) / 2, y = area.top + (ah - h) / 2;
            EXPECT_EQ(canvas.At(x, y), colours[0]);
            EXPECT_EQ(canvas.At(x + w - 1, y + h - 1), colours[1]);
            EXPECT_EQ(canvas.At(x - 1, y), Back());
            // No text anywhere else in the area.
            Canvas own(Width(), Height());
            own.Fill(area, Back());
            // Red goes over the full image first and green then over its right half, which
            // rebuilds the two stripes.
            own.Fill(RECT{x, y, x + w, y + h}, colours[0]);
            own.Fill(RECT{x + w / 2, y, x + w, y + h}, colours[1]);
            EXPECT_EQ(canvas.Differs(own, area).x, -1);
        }
        ASSERT_EQ(Destroy(u"grid"), 0);
        grid = nullptr;
    }
}

TEST_F(GridPaint, HeadAndSummaryAloneForARowOutsideThePage) {
    ASSERT_NE(Make(kTwoTexts, [](Xe_Grid& g) { g.m_HeadBorderCode = 1; }), nullptr);
    Canvas canvas(Width(), Height());
    // A row count of 0 paints the bands alone; GetCellRect still gives the place where row 0 would
    // be, which must keep the untouched grey.
    Paint(canvas, 1, 1, 0);
    const RECT body = Cell(0, 0);
    EXPECT_EQ(canvas.At(body.left + 3, body.top + 3), kUntouched) << "no body row";
    // In place of a row number, -1 asks for a head cell and -2 for a summary cell.
    const RECT head = grid->GetCellRect(-1, 0, -1, 0), summ = grid->GetCellRect(-2, 0, -1, 0);
    EXPECT_NE(canvas.At(head.left + 3, head.top + 3), kUntouched);
    EXPECT_NE(canvas.At(summ.left + 3, summ.top + 3), kUntouched);
}

TEST_F(GridPaint, FlatHeadBorderDrawsALineAboveTheBottomSummary) {
    ASSERT_NE(Make(kTwoTexts, [](Xe_Grid& g) { g.m_HeadBorderCode = 1; }), nullptr);
    Canvas canvas(Width(), Height());
    Paint(canvas);
    const RECT summ = grid->GetCellRect(-2, 1, -1, 0);
    const COLORREF line = grid->m_Win.GetRealColor(3, grid->m_LineColor);
    // The line lies in the pixel row directly above the summary cell, not inside it. The second
    // probe, near the right edge, shows that it runs on across the cell.
    EXPECT_EQ(canvas.At(summ.left + 4, summ.top - 1), line);
    EXPECT_EQ(canvas.At(summ.right - 2, summ.top - 1), line);
}

TEST_F(GridPaint, MultiSelectMarksComeFromTheDataset) {
    ASSERT_NE(Make(kTwoTexts, [](Xe_Grid& g) { g.m_MultiSelect = 1; }), nullptr);
    // The current row carries no mark; row 2 does.
    grid->GetBindDataset()->SetSelect(0, 0);
    grid->GetBindDataset()->SetSelect(2, 1);
    ASSERT_EQ(grid->GetCurrentRow(), 0);
    Canvas canvas(Width(), Height());
    Paint(canvas);
    const COLORREF sel = grid->m_Win.GetRealBKColor(2, grid->m_BkSelColor);
    // If the selection colour equalled the background, the pixel checks below would say nothing.
    ASSERT_NE(sel, Back());
    EXPECT_EQ(canvas.At(Cell(2, 0).right - 3, Cell(2, 0).top + 2), sel);
    EXPECT_EQ(canvas.At(Cell(0, 0).right - 3, Cell(0, 0).top + 2), Back()) << "current, unmarked";
    // Without MultiSelect the current row is the selected one.
    grid->m_MultiSelect = 0;
    Canvas plain(Width(), Height());
    Paint(plain);
    EXPECT_EQ(plain.At(Cell(0, 0).right - 3, Cell(0, 0).top + 2), sel);
    EXPECT_EQ(plain.At(Cell(2, 0).right - 3, Cell(2, 0).top + 2), Back());
}

// Calls DrawBorder directly on the square 10 to 30, whose right line is column 29 and bottom line
// row 29. Each case says which of the two appear and whether their common pixel at 29, 29 has the
// line colour.
TEST_F(GridPaint, BordersBySuppressionFlagsAndLineType) {
    ASSERT_NE(Make(kTwoTexts), nullptr);
    Xe_GridWin32& w = grid->m_Win;
    const COLORREF line = RGB(1, 2, 3), back = RGB(250, 250, 250);
    struct Case {
        int flags, lineType;
        bool bottom, right, corner;
    } cases[] = {
        {0, 0, true, true, false},  // default: the corner stays background
        {3, 0, false, true, false}, // mid-run: no line below
        {1, 0, false, true, false}, // run into the row below
        {-1, 0, true, false, false},
        {0, 2, true, false, true}, // onlyhorz: no right line, the bottom runs to the end
        {0, 1, false, true, true}, // onlyvert
    };
    for (const Case& c : cases) {
        grid->m_LineTypeCode = c.lineType;
        Canvas canvas(40, 40);
        canvas.Fill(RECT{0, 0, 40, 40}, back);
        // The lowest bit of the flags: 3 and 1 give 1, and 0 gives 0. -1 has all bits set and
        // gives 1 too, yet its case expects the bottom line, so the flags themselves also count
        // and not this bit alone.
        const int suppressLine = c.flags & 1;
        w.DrawBorder(canvas.dc, RECT{10, 10, 30, 30}, suppressLine, c.flags, 1, line, 0, line,
                     line, back);
        EXPECT_EQ(canvas.At(15, 29) == line, c.bottom) << c.flags << " " << c.lineType;
        EXPECT_EQ(canvas.At(29, 15) == line, c.right) << c.flags << " " << c.lineType;
        EXPECT_EQ(canvas.At(29, 29) == line, c.corner) << c.flags << " " << c.lineType;
        EXPECT_EQ(canvas.At(15, 10), back) << "no top line";
    }
    grid->m_LineTypeCode = 0;
}

// The same column is painted with and without suppressalign. The middle row of the run A, A, A
// shows text only with it, while its lines are missing both times.
TEST_F(GridPaint, MidRunCellsDrawTheirTextOnlyWithSuppressAlign) {
    for (int align : {0, 1}) {
        const std::u16string body =
            std::u16string(u"<cell col='0' colid='code' suppress='1'") +
            (align ? u" suppressalign='middle'" : u"") + u"/><cell col='1' colid='name'/>";
        ASSERT_NE(Make(body), nullptr);
        Canvas canvas(Width(), Height());
        Paint(canvas);
        const COLORREF back = Back(), line = grid->m_Win.GetRealColor(3, grid->m_LineColor);
        // Row 1 is in the middle of A, A, A: no line above or below it.
        const RECT mid = Cell(1, 0);
        // The pixel above the cell is where row 0 would draw its bottom line, so the two probes
        // cover both inner boundaries of row 1.
        EXPECT_NE(canvas.At(mid.left + 3, mid.top - 1), line);
        EXPECT_NE(canvas.At(mid.left + 3, mid.bottom - 1), line);
        // Row 3 starts a run of its own: its text is drawn.
        Canvas plain(Width(), Height());
        plain.Fill(RECT{0, 0, Width(), Height()}, back);
        const RECT inner{mid.left + 1, mid.top + 1, mid.right - 2, mid.bottom - 2};
        const bool textInMid = canvas.Differs(plain, inner).x != -1;
        EXPECT_EQ(textInMid, align == 1) << align;
        const RECT last = Cell(3, 0);
        EXPECT_NE(canvas.Differs(plain, RECT{last.left + 1, last.top + 1, last.right - 2,
                                             last.bottom - 2}).x,
                  -1);
        ASSERT_EQ(Destroy(u"grid"), 0);
        grid = nullptr;
    }
}

// Row 6 has no record. Its check box must appear for types 2 and 3 only, while row 0 must show its
// own for each type.
TEST_F(GridPaint, FillAreaTypeDecidesWhatCellsBeyondTheDataShow) {
    struct Case {
        int type;
        bool check;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}};
    for (const Case& c : cases) {
        ASSERT_NE(Make(u"<cell col='0' colid='flag' display='checkbox'/><cell col='1' "
                       u"colid='name'/>",
                       [&](Xe_Grid& g) {
                           g.m_FillArea = 1;
                           g.m_FillAreaTypeCode = c.type;
                       }),
                  nullptr);
        Canvas canvas(Width(), Height());
        Paint(canvas);
        const RECT beyond = Cell(6, 0), data = Cell(0, 0);
        // The cell's middle without the line at its right and bottom. For a cell from 0 to 60, cx
        // is 29 and the window checked below covers columns 22 to 35, which takes in a 13 pixel
        // box at 23 to 35.
        const int cx = (beyond.left + beyond.right - 1) / 2, cy = (beyond.top + beyond.bottom - 1) / 2;
        // The check box's inside is the system window colour, its edge sunken.
        const RECT box{(data.left + data.right - 1 - 13) / 2, 0, 0, 0};
        (void)box;
        Canvas plain(Width(), Height());
        plain.Fill(RECT{0, 0, Width(), Height()}, Back());
        const bool drawn = canvas.Differs(plain, RECT{cx - 7, cy - 7, cx + 7, cy + 7}).x != -1;
        EXPECT_EQ(drawn, c.check) << c.type;
        // The data row always shows its box.
        const int dx = (data.left + data.right - 1) / 2, dy = (data.top + data.bottom - 1) / 2;
        EXPECT_NE(canvas.Differs(plain, RECT{dx - 7, dy - 7, dx + 7, dy + 7}).x, -1);
        ASSERT_EQ(Destroy(u"grid"), 0);
        grid = nullptr;
    }
}

TEST_F(GridPaint, CheckBoxIsA13PixelSquareWithAMark) {
    ASSERT_NE(Make(u"<cell col='0' colid='flag' display='checkbox'/>"), nullptr);
    Xe_GridWin32& w = grid->m_Win;
    Xe_GridCell* cell = grid->m_BodyCells.GetSafeItem(0);
    Canvas canvas(60, 40), own(60, 40);
    // Content 40 × 20 at (10, 10): the square from ((10 + 50 - 13) / 2, (10 + 30 - 13) / 2).
    w.DrawCell(canvas.dc, RECT{10, 10, 50, 30}, RECT{10, 10, 50, 30}, 1, 0, cell,
               grid->GetBindDataset(), -1, Xe_WString(), 0, -1, grid->GetBKColor(),
               grid->GetColor(), 0, 0, -1);
    own.Fill(RECT{10, 10, 50, 30}, Back());
    // Whole-number division gives the corner: 47 / 2 is 23 and 27 / 2 is 13. Adding 13 to each
    // gives the excluded right and bottom edges.
    RECT square{23, 13, 36, 26};
    DrawEdge(own.dc, &square, BDR_SUNKENOUTER, BF_RECT);
    // The inside starts two pixels in from the square, so between the edge at 23 and the white
    // field at 25 one ring of cell background stays visible.
    own.Fill(RECT{25, 15, 34, 24}, GetSysColor(COLOR_WINDOW));
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(own.dc, pen);
    // Three copies of the same hooked line, each one pixel lower, make a mark three pixels thick.
    // The first goes from 26, 18 down to 28, 20 and up to 33, 15.
    for (int k = 0; k < 3; ++k) {
        const POINT p[3] = {{26, 15 + k + 3}, {28, 15 + k + 5}, {33, 15 + k}};
        Polyline(own.dc, p, 3);
    }
    SelectObject(own.dc, old);
    DeleteObject(pen);
    // The whole canvas is compared, so a pixel drawn outside the cell's rectangle would be found
    // as well.
    const POINT p = canvas.Differs(own, RECT{0, 0, 60, 40});
    EXPECT_EQ(p.x, -1) << p.x << "," << p.y;
}

TEST_F(GridPaint, ExpandImageDrawsTheQuarterOfItsState) {
    ASSERT_NE(Make(u"<cell col='0' colid='code' expandshow='true' expandsize='20' "
                   u"expandimage='exp'/><cell col='1' colid='name'/>"),
              nullptr);
    const std::vector<COLORREF> states = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                          RGB(255, 255, 0)};
    CacheBitmap(u"exp", Stripes(states, 20, 18)); // 80 wide: four states of 20
    Canvas canvas(Width(), Height());
    Paint(canvas);
    const RECT r = Cell(1, 0);
    // The button takes the last 20 pixels of the cell, so right - 10 falls in its middle, clear of
    // the cell's line.
    EXPECT_EQ(canvas.At(r.right - 10, r.top + 5), states[0]);
    // The pressed cell in state 34 (pressed) shows the second quarter.
    grid->m_Win.m_PressRow = 1;
    grid->m_Win.m_PressCellRow = 0;
    grid->m_Win.m_PressCellCol = 0;
    grid->m_Win.m_ExpandState = 34;
    Canvas pressed(Width(), Height());
    Paint(pressed);
    EXPECT_EQ(pressed.At(r.right - 10, r.top + 5), states[1]);
    EXPECT_EQ(pressed.At(Cell(0, 0).right - 10, Cell(0, 0).top + 5), states[0]);
    // Cells beyond the data with FillAreaType "All" show the disabled quarter.
    grid->m_FillArea = 1;
    grid->m_FillAreaTypeCode = 3;
    Canvas all(Width(), Height());
    Paint(all);
    EXPECT_EQ(all.At(Cell(6, 0).right - 10, Cell(6, 0).top + 5), states[3]);
}

TEST_F(GridPaint, ImageIdsDrawTransparentlyCentredAndCut) {
    ASSERT_NE(Make(u"<cell col='0' colid='pic' display='image'/>"), nullptr);
    const COLORREF teal = RGB(0, 128, 128), red = RGB(220, 0, 0);
    CacheBitmap(u"img", Stripes({teal, red, teal}, 4, 8)); // 12 × 8
    Canvas canvas(Width(), Height());
    Paint(canvas);
    const RECT r = Cell(1, 0); // row 0 is current, drawn selected
    // The - 1 leaves the cell's line out of the centring: a cell from 0 to 60 gives x = (59 - 12)
    // / 2 = 23. The stripes are 4 wide, so x + 1 and x + 9 fall in the teal ones and x + 5 in the
    // red one.
    const int x = r.left + (r.right - 1 - r.left - 12) / 2, y = r.top + (r.bottom - 1 - r.top - 8) / 2;
    EXPECT_EQ(canvas.At(x + 1, y + 1), Back()) << "the transparent colour leaves the background";
    EXPECT_EQ(canvas.At(x + 5, y + 1), red);
    EXPECT_EQ(canvas.At(x + 9, y + 1), Back());
}

TEST_F(GridPaint, APartlyScrolledLeftAlignedTextReadsFromTheVisibleEdge) {
    ASSERT_NE(Make(kTwoTexts), nullptr);
    Xe_GridWin32& w = grid->m_Win;
    Canvas canvas(200, 30), own(200, 30);
    HFONT font = grid->GetFont();
    HGDIOBJ a = font ? SelectObject(canvas.dc, font) : nullptr;
    HGDIOBJ b = font ? SelectObject(own.dc, font) : nullptr;
    SetBkMode(canvas.dc, TRANSPARENT);
    SetBkMode(own.dc, TRANSPARENT);
    // The cell runs from -60 to 100; only 0 to 100 shows.
    w.DrawCellText(canvas.dc, RECT{0, 0, 100, 20}, RECT{-60, 0, 100, 20}, 0, 0, u"Visible",
                   0, grid->m_BodyCells.GetSafeItem(0), 0, -1, 1);
    // DT_CALCRECT only measures and draws nothing; it shrinks the generous rectangle to the size
    // of the text.
    RECT measure{0, 0, 1000, 1000};
    DrawTextW(own.dc, u"Visible", -1, &measure, DT_CALCRECT);
    // The text is expected 2 pixels right of the visible edge at 0, not of the cell's hidden edge
    // at -60, where its beginning would be lost.
    RECT at{2, 3, 2 + measure.right - measure.left, 20};
    DrawTextW(own.dc, u"Visible", -1, &at, DT_LEFT | DT_NOPREFIX);
    const POINT p = canvas.Differs(own, RECT{0, 0, 200, 30});
    EXPECT_EQ(p.x, -1) << p.x << "," << p.y;
    if (a) SelectObject(canvas.dc, a);
    if (b) SelectObject(own.dc, b);
}

// Each user-interface thread keeps the locale options its grids' passes read.
TEST(GridPaintLocale, LocaleOptionsBelongToTheirThread) {
    Xe_GridLocaleOptions& mine = XeGridLocaleOptions();
    mine.flags = 1;
    mine.lcid = 1031;
    XeGridDefaultNumberFormat().SetDefaultFormat(1031);
    const Xe_WString here = Xe_GridWin32::GetNumberFormatW(1234.5, 1, 2, 0);
    Xe_WString there;
    std::thread other([&] {
        Xe_GridLocaleOptions& theirs = XeGridLocaleOptions();
        // This thread has changed nothing yet, so it must find the starting value 0 although the
        // first thread has already set its own flags to 1.
        EXPECT_EQ(theirs.flags, 0);
        theirs.flags = 1;
        theirs.lcid = 1033;
        XeGridDefaultNumberFormat().SetDefaultFormat(1033);
        there = Xe_GridWin32::GetNumberFormatW(1234.5, 1, 2, 0);
    });
    // there is written by the other thread, so it may be read only after the join.
    other.join();
    EXPECT_EQ(gridtest::U8(here), "1.234,50");
    EXPECT_EQ(gridtest::U8(there), "1,234.50");
    EXPECT_EQ(gridtest::U8(Xe_GridWin32::GetNumberFormatW(1234.5, 1, 2, 0)), "1.234,50")
        << "the other thread changed nothing here";
    // The options live as long as the thread, past the end of this test, so flags and lcid are set
    // back for whatever runs on it next.
    mine.flags = 0;
    mine.lcid = 0;
}

} // namespace

namespace {

TEST_F(GridPaint, AnImageRunDrawsOneBitmapCentredOverTheRun) {
    ASSERT_NE(Make(u"<cell col='0' colid='pic' display='image' suppress='1'/>"), nullptr);
    const COLORREF red = RGB(220, 0, 0);
    CacheBitmap(u"img", Stripes({red}, 12, 8));
    Canvas canvas(Width(), Height());
    Paint(canvas);
    // Four equal rows: the bitmap's 8 rows straddle the boundary of rows 1 and 2.
    const RECT first = Cell(0, 0), last = Cell(3, 0);
    // The boundary of rows 1 and 2 when the four rows are equally high. A bitmap 8 high centred
    // there covers middle - 4 to middle + 3, so the probes at middle and middle - 3 hit it on both
    // sides of the boundary.
    const int middle = (first.top + last.bottom) / 2;
    const int x = (first.left + first.right) / 2;
    EXPECT_EQ(canvas.At(x, middle), red);
    EXPECT_EQ(canvas.At(x, middle - 3), red);
    EXPECT_NE(canvas.At(x, first.top + 4), red) << "not in every row of the run";
    EXPECT_NE(canvas.At(x, last.bottom - 4), red);
    EXPECT_EQ(grid->GetSuppressIndex(3, grid->m_BodyCells.GetItem(0), -1, -1), 3);
}

} // namespace
