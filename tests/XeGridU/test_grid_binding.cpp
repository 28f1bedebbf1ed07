// The grid and its dataset: binding, the page layout after changes, the row
// selection kept in the dataset, check boxes and edited values written back, and
// the notifications, on a grid window of the test's form.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "XeClassLib/Xe_Dataset.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "grid_fixture.h"

namespace {

using gridtest::GridOnForm;
using gridtest::U8;

// "ds": seven rows of a flag of several kinds and an amount, one of them null.
std::u16string BindingDatasets(int bigRows = 0) {
    std::u16string rows;
    // Row 3 leaves out both elements, which makes both of its columns null rather than empty. The
    // other amounts are the row number plus one, so row 2 holds 3.
    const char16_t* const flags[] = {u"TRUE", u"false", u"2", nullptr, u"0", u"x", u"1"};
    for (int i = 0; i < 7; ++i) {
        rows += u"<record>";
        if (flags[i]) rows += u"<flag>" + std::u16string(flags[i]) + u"</flag>";
        if (i != 3) rows += u"<amount>" + std::u16string(1, (char16_t)(u'1' + i)) + u"</amount>";
        rows += u"</record>";
    }
    std::u16string big;
    for (int i = 0; i < bigRows; ++i) big += u"<record><k>1</k></record>";
    return u"<Datasets><Dataset Id='ds'><Contents><colinfo id='flag' type='STRING' size='5'/>"
           u"<colinfo id='amount' type='DECIMAL' size='10'/>" +
           rows +
           u"</Contents></Dataset><Dataset Id='big'><Contents><colinfo id='k' type='STRING' "
           u"size='2'/>" +
           big + u"</Contents></Dataset></Datasets>";
}

// The two columns take 100 pixels of a window 300 wide, so they fit without scrolling sideways.
const char16_t kCells[] = u"<c><columns><col width='50'/><col width='50'/></columns><body>"
                          u"<cell col='0' colid='flag'/><cell col='1' colid='amount'/>"
                          u"</body></c>";

// fnV answers 0 only to ENDSCROLL, which refuses the scroll at its end. All three handlers append
// to words, so it shows the order of the calls.
const char16_t kScrollScript[] =
    u"var words = \"\";\n"
    u"function fnV(obj, type, pos) { words = words + type + \",\"; "
    u"if (type == \"ENDSCROLL\") return 0; return 1; }\n"
    u"function fnLast(obj) { words = words + \"last,\"; }\n"
    u"function fnTrack(obj) { words = words + \"track,\"; }\n";

// Make has to succeed before any other helper is used, because they all go through grid. Data,
// Value and Marks also need a dataset that is really bound.
class GridBinding : public GridOnForm {
protected:
    // The height of 204 less two pixels of frame at the top and bottom leaves 200, which is ten
    // rows of 20. The extra members run after the shared ones and may replace them. Contents are
    // set only once the grid has been placed, and null is returned as soon as a step fails.
    Xe_Grid* Make(const std::u16string& bind = u"ds", int bigRows = 0,
                  const gridtest::GridMembers& more = {}, const std::u16string& events = u"") {
        if (Build(BindingDatasets(bigRows), kScrollScript) != 0) return nullptr;
        grid = Place(u"<Grid Id='grid' Width='300' Height='204' " + events + u"/>", [bind, more](Xe_Grid& g) {
            g.m_BindDataset = Xe_WString(bind.c_str());
            g.m_RowHeight = 20;
            if (more) more(g);
        });
        if (!grid || grid->SetContents(Xe_WString(kCells)) != 0) return nullptr;
        return grid;
    }
    Xe_Dataset* Data() { return grid->GetBindDataset(); }
    // Tells a null value, "<null>", from an empty text, "".
    std::string Value(int row, const WCHAR* column) {
        Xe_Variant v;
        Data()->GetColumn(row, Xe_WString(column), v, -1);
        return v.vt == XE_VAR_NULL ? "<null>" : U8(v.ToString());
    }
    // One digit for each row from the top: "0011110" means that rows 2 to 5 are selected.
    std::string Marks() {
        std::string marks;
        for (int r = 0; r < Data()->GetRowCount(); ++r) marks += Data()->GetSelect(r) ? '1' : '0';
        return marks;
    }
    void Resize(int width, int height) {
        SetWindowPos(grid->m_Win.m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    }
    // Evaluates the script variable as an expression in the form, so it sees what the event
    // handlers have appended so far.
    std::string Words() {
        Xe_Expr read(u"words");
        Xe_Variant v;
        read.ExecExpr(form, v);
        return U8(v.ToString());
    }
    // ResetGrid brings m_MaxTopRow and the bar flags up to date, and ResetScrollPos then sets the
    // window's bars from them. In the other order the bars would show the old layout.
    void Layout() {
        grid->ResetGrid(0, 1);
        grid->m_Win.ResetScrollPos(0, 0);
    }
    Xe_Grid* grid = nullptr;
};

TEST_F(GridBinding, BindingAndAGridWithoutItsDataset) {
    ASSERT_NE(nullptr, Make());
    const int before = grid->m_Win.m_InvalidateCount;
    // Ids are compared without regard to case. The unchanged invalidate count shows that the grid
    // did not take this as a new binding.
    EXPECT_EQ(0, grid->set_BindDataset(nullptr, Xe_Variant(u"DS")));
    EXPECT_EQ("ds", U8(grid->m_BindDataset)) << "the same id in other letters changes nothing";
    EXPECT_EQ(before, grid->m_Win.m_InvalidateCount);
    EXPECT_EQ(7, grid->GetRowCount());

    // An unknown id is kept as given, and the grid then behaves as if it had no rows: the current
    // row is -1, and toggling or updating a value answers 0 instead of failing on the missing
    // dataset.
    grid->set_BindDataset(nullptr, Xe_Variant(u"nosuch"));
    EXPECT_EQ(0, grid->GetRowCount());
    EXPECT_EQ(-1, grid->GetCurrentRow());
    EXPECT_EQ(0, grid->GetLastSelectRow(0));
    EXPECT_EQ(0, grid->TogleDataColumn(0, 0, -1));
    Xe_Variant v(u"1");
    EXPECT_EQ(0, grid->UpdateDataColumn(0, 1, -1, v));
    Xe_Variant id;
    grid->get_BindDataset(nullptr, id);
    EXPECT_EQ("nosuch", U8(id.ToString()));
}

TEST_F(GridBinding, SelectionMarksLiveInTheDataset) {
    ASSERT_NE(nullptr, Make());
    // The two ends may come in either order. GetLastSelectRow searches from the given row on: the
    // marks end at row 5, so a search from 0 answers 5 and one from 6 finds nothing and answers
    // -1.
    grid->SelectRows(5, 2);
    EXPECT_EQ("0011110", Marks());
    EXPECT_EQ(5, grid->GetLastSelectRow(0));
    EXPECT_EQ(-1, grid->GetLastSelectRow(6));
    EXPECT_EQ(1, grid->GetSelectStat(3));
    grid->SelectRow(6, 1);
    EXPECT_EQ("0011111", Marks());
    grid->ClearSelect();
    EXPECT_EQ("0000000", Marks());
}

TEST_F(GridBinding, ASelectionOfTheGridKeepsTheMeasuredSizes) {
    ASSERT_NE(nullptr, Make());
    Xe_DatasetComp* component = grid->GetBindDatasetComp();
    ASSERT_NE(nullptr, component);
    component->SetFireEvent(1);
    // Both flags are forced to 1 so that a reset would show. The grid's own selection has to leave
    // them alone, while the direct OnLoadCompleted call below, made outside a selection, clears
    // both.
    grid->m_Win.m_SizeMaxInit = grid->m_Win.m_SizeMaxDone = 1;
    grid->SelectRow(1, 1);
    EXPECT_EQ(1, grid->m_Win.m_SizeMaxInit);
    EXPECT_EQ(1, grid->m_Win.m_SizeMaxDone);
    // The same reason without the marker of a selection operation.
    grid->OnLoadCompleted(u"ds", 0, u"", 9);
    EXPECT_EQ(0, grid->m_Win.m_SizeMaxInit);
    EXPECT_EQ(0, grid->m_Win.m_SizeMaxDone);
}

TEST_F(GridBinding, CheckBoxesToggleByTheirValuesKind) {
    ASSERT_NE(nullptr, Make());
    global->recording = 1;
    struct Case {
        int row;
        const char* after;
    };
    // A word toggles to the other word in lower case, whatever its own case: "TRUE" becomes
    // "false". A number other than 0 counts as checked, so "2" becomes "0". Null, "0" and the
    // unreadable "x" count as unchecked and become "1".
    for (const Case& c : {Case{0, "false"}, Case{1, "true"}, Case{2, "0"}, Case{3, "1"},
                          Case{4, "1"}, Case{5, "1"}}) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(1, grid->TogleDataColumn(c.row, 0, -1));
        EXPECT_EQ(c.after, Value(c.row, u"flag"));
    }
    // Row 7 and column 5 lie outside the data. Both calls answer 0 and record no action, which is
    // why the list below has six entries for eight calls.
    EXPECT_EQ(0, grid->TogleDataColumn(7, 0, -1));
    EXPECT_EQ(0, grid->TogleDataColumn(0, 5, -1));
    // The action names what the box shows afterwards, texts as numbers.
    const std::vector<std::string> actions = {"UnCheck(0,0)", "DoCheck(1,0)", "UnCheck(2,0)",
                                              "DoCheck(3,0)", "DoCheck(4,0)", "DoCheck(5,0)"};
    EXPECT_EQ(actions, global->recorded);
}

TEST_F(GridBinding, AnEmptiedValueGoesBackToNullOnlyWhereTheRowHeldNull) {
    ASSERT_NE(nullptr, Make());
    Xe_DatasetComp* component = grid->GetBindDatasetComp();
    component->SetRowPosition(3);
    Xe_Variant v(u"");
    // The call also changes the variant passed in: v arrives as an empty text and comes back as
    // null, matching what the row now holds.
    grid->UpdateDataColumn(3, 0, -1, v);
    EXPECT_EQ("<null>", Value(3, u"flag"));
    EXPECT_EQ(XE_VAR_NULL, v.vt);
    // The flag of row 2 holds the number 2 as its text.
    component->SetRowPosition(2);
    v = Xe_Variant(u"");
    EXPECT_EQ(1, grid->UpdateDataColumn(2, 0, -1, v));
    EXPECT_EQ("", Value(2, u"flag"));
    v = Xe_Variant(u"42");
    EXPECT_EQ(1, grid->UpdateDataColumn(2, 1, -1, v));
    EXPECT_EQ("42", U8(v.ToString()));
}

TEST_F(GridBinding, RowsPerPageCountARowMissingOnePixelAsWhole) {
    ASSERT_NE(nullptr, Make());
    // The window less the sunken frame: 200 pixels, ten rows of 20.
    grid->ResetGrid(0, 1);
    EXPECT_EQ(200, grid->m_FullHeight);
    EXPECT_EQ(1, grid->m_SubRowFit);
    EXPECT_EQ(10, grid->m_PageRows);
    EXPECT_EQ(grid->m_PageRows, grid->m_PageRowsPart);
    // A client height of 199 holds nine rows and 19 pixels of the tenth. One missing pixel still
    // counts as a whole row, so m_PageRows stays 10 although m_SubRowFit drops to 0.
    Resize(300, 203);
    grid->ResetGrid(0, 1);
    EXPECT_EQ(0, grid->m_SubRowFit);
    EXPECT_EQ(10, grid->m_PageRows);
    EXPECT_EQ(10, grid->m_PageRowsPart);
    // A client height of 191 holds nine rows and 11 pixels, too little for a tenth whole row. Only
    // m_PageRowsPart counts the partly shown one.
    Resize(300, 195);
    grid->ResetGrid(0, 1);
    EXPECT_EQ(9, grid->m_PageRows);
    EXPECT_EQ(10, grid->m_PageRowsPart);
}

TEST_F(GridBinding, TheVerticalAlwaysBarStandsWithoutRows) {
    // The dataset id is unknown, so no rows call for a bar; it is there because of the code alone.
    // m_MaxTopRow is expected to be 1 even for this empty grid.
    ASSERT_NE(nullptr, Make(u"nosuch", 0, [](Xe_Grid& g) { g.m_AutoScrollBarCode = 8; }));
    grid->ResetGrid(0, 1);
    EXPECT_EQ(1, grid->m_HasVScroll);
    EXPECT_EQ(0, grid->m_HasHScroll);
    EXPECT_EQ(1, grid->m_MaxTopRow);
}

TEST_F(GridBinding, ARowDeletedAtTheLeftEndWithFillAreaOnlyInvalidates) {
    ASSERT_NE(nullptr, Make(u"ds", 0, [](Xe_Grid& g) { g.m_FillArea = 1; }));
    int before = grid->m_Win.m_InvalidateCount;
    // The notification is called by hand, so the dataset keeps its seven rows. With m_FillArea at
    // 1 the count stays as it was; with 0 the same call raises it by one.
    grid->OnRowDeleted(u"ds", 2, 1);
    EXPECT_EQ(before, grid->m_Win.m_InvalidateCount);
    grid->m_FillArea = 0;
    grid->OnRowDeleted(u"ds", 2, 1);
    EXPECT_EQ(before + 1, grid->m_Win.m_InvalidateCount);
    before = grid->m_Win.m_InvalidateCount;
    grid->OnRowDeleted(u"other", 2, 1);
    EXPECT_EQ(before, grid->m_Win.m_InvalidateCount) << "another dataset's notification";
}

TEST_F(GridBinding, AResizeKeepsTheRowsTheUserMarked) {
    ASSERT_NE(nullptr, Make(u"ds", 0, [](Xe_Grid& g) { g.m_MultiSelect = 1; }));
    grid->SelectRows(1, 3);
    ASSERT_EQ("0111000", Marks());
    Resize(280, 150);
    Pump();
    // 150 less the 4 pixels of frame. Without this check the marks could have survived simply
    // because no layout ran.
    EXPECT_EQ(146, grid->m_FullHeight) << "the resize reached the layout";
    EXPECT_EQ("0111000", Marks());
    // A change of the data keeps the rule: only the current row stays marked.
    grid->GetBindDatasetComp()->SetRowPosition(2);
    // The first argument is 1 here and 0 in the layouts that follow a resize. With 1 the selection
    // shrinks to the dataset's current row, and the anchor moves there too.
    grid->ResetGrid(1, 1);
    EXPECT_EQ("0010000", Marks());
    EXPECT_EQ(2, grid->m_SelAnchorRow);
}

TEST_F(GridBinding, VariableRowHeightsGiveTheLimitsOfTheWalks) {
    const int rows = 100000;
    ASSERT_NE(nullptr, Make(u"big", rows, [](Xe_Grid& g) { g.m_ExSizingRow = 1; }));
    ASSERT_EQ(rows, grid->GetRowCount());
    // Equal heights give the limits of the fixed layout.
    grid->m_RowSizes.ResetNoList(1, rows, 20);
    grid->ResetGrid(0, 1);
    ASSERT_EQ(1, grid->m_HasVScroll);
    const int page = grid->m_PageRows;
    EXPECT_EQ(rows - page, grid->m_MaxTopRow);

    // The fixed seed gives the same heights on each run. They range from 0 to 39, so rows without
    // any height are covered as well.
    std::mt19937 random(7);
    std::vector<int> heights(rows);
    for (int& h : heights) h = (int)(random() % 40);
    for (int r = 0; r < rows; ++r) grid->m_RowSizes.SetSize(r, 0, heights[r]);
    for (int height : {204, 331, 90, 2000}) {
        SCOPED_TRACE(height);
        Resize(300, height);
        grid->ResetGrid(0, 1);
        // The walk: from the top, the row where the heights reach the overflow.
        int64_t total = 0;
        for (int h : heights) total += h;
        // The pixels that do not fit in the window. With five rows of 20 and a height of 50 the
        // overflow is 50: the walk passes rows 0 and 1, stops at row 2 and gives a top row of 3,
        // from which the last 40 pixels fit.
        const int64_t overflow = total - grid->m_FullHeight;
        int64_t sum = 0;
        int r = 0;
        while (r < rows && sum + heights[r] < overflow) sum += heights[r++];
        // The row that reaches the overflow has to scroll out entirely, hence the one added. If
        // that leads past the end, the limit falls back to the last row.
        int maxTop = r + 1, maxTopSub = r + 1;
        if (maxTopSub == rows) --maxTopSub;
        if (maxTop == rows) --maxTop;
        EXPECT_EQ(maxTop, grid->m_MaxTopRow);
        EXPECT_EQ(maxTopSub, grid->m_MaxTopSubRow);
    }
}

TEST_F(GridBinding, PixelBarsOfVariableHeightsMatchTheWalks) {
    const int rows = 100000;
    ASSERT_NE(nullptr, Make(u"big", rows, [](Xe_Grid& g) {
        // With m_UseNewScroll set the bar counts pixels instead of rows, so its maximum is the sum
        // of all the heights.
        g.m_ExSizingRow = 1;
        g.m_UseNewScroll = 1;
    }));
    std::mt19937 random(11);
    std::vector<int> heights(rows);
    grid->m_RowSizes.ResetNoList(1, rows, 20);
    for (int r = 0; r < rows; ++r) {
        heights[r] = (int)(random() % 40);
        grid->m_RowSizes.SetSize(r, 0, heights[r]);
    }
    Layout();
    ASSERT_EQ(1, grid->m_HasVScroll);
    HWND hwnd = grid->m_Win.m_hWnd;
    SCROLLINFO bar{};
    bar.cbSize = sizeof(bar);
    bar.fMask = SIF_ALL;
    GetScrollInfo(hwnd, SB_VERT, &bar);
    int64_t total = 0;
    for (int h : heights) total += h;
    EXPECT_EQ(total, bar.nMax);
    // The bar's position: the heights above the first shown row.
    for (int top : {0, 1, 777, grid->m_MaxTopSubRow}) {
        SCOPED_TRACE(top);
        grid->m_TopRow = grid->m_TopSubRow = top;
        grid->m_Win.ResetScrollPos(0, 0);
        int64_t above = 0;
        for (int r = 0; r < top; ++r) above += heights[r];
        // Windows holds a bar's position to at most nMax - nPage + 1, so near the end the pixels
        // above the top row can be more than the bar is able to show.
        EXPECT_EQ(std::min<int64_t>(above, (int64_t)bar.nMax - bar.nPage + 1),
                  grid->m_Win.GetVScroll());
    }
    // The thumb's pixel: the first row whose end less half its height is past it.
    std::vector<int64_t> key(rows);
    int64_t end = 0;
    for (int r = 0; r < rows; ++r) {
        end += heights[r];
        // The pixel at which a row gives way to the next. A row of 20 that starts at 800 ends at
        // 820 and has the key 810; for odd heights the half is cut down, so 15 takes off 7.
        key[r] = end - (int64_t)(heights[r] * 0.5);
    }
    // The last two points lie on either side of the place where the thumb reaches the end of the
    // bar and the search gives way to the last page.
    std::vector<int> points = {0, 1, (int)(total - bar.nPage - 1), (int)(total - bar.nPage)};
    for (int i = 0; i < 1000; ++i) points.push_back((int)(random() % (uint64_t)total));
    for (int p : points) {
        SCOPED_TRACE(p);
        SCROLLINFO at{};
        at.cbSize = sizeof(at);
        at.fMask = SIF_POS;
        at.nPos = p;
        SetScrollInfo(hwnd, SB_VERT, &at, FALSE);
        // Random points may lie past the highest position and are clamped by SetScrollInfo, so the
        // expected row is worked out from the position read back and not from p.
        GetScrollInfo(hwnd, SB_VERT, &bar);
        const int64_t pos = bar.nPos;
        int64_t index = rows;
        // At the end of the bar the index stays at rows, which the comparison below cuts to
        // m_MaxTopRow. Before that point, the first key greater than the position decides.
        if (pos + (int64_t)bar.nPage < bar.nMax) {
            index = 0;
            while (index < rows && key[index] <= pos) ++index;
        }
        // The message carries 0 as its position, so the right row can only come from the bar
        // itself. The message has just 16 bits for it, far too few for these pixel counts.
        SendMessageW(hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
        ASSERT_EQ(std::min<int64_t>(index, grid->m_MaxTopRow), grid->m_TopRow);
    }
}

// A window procedure in front of the grid window's that keeps the redraw messages.
std::vector<WPARAM> g_redraws;
// Has to hold the grid's own procedure while WatchRedraw is installed, because each message is
// passed on to it.
WNDPROC g_gridProc = nullptr;
LRESULT CALLBACK WatchRedraw(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETREDRAW) g_redraws.push_back(wParam);
    return CallWindowProcW(g_gridProc, hwnd, message, wParam, lParam);
}

TEST_F(GridBinding, ALoadOfTheBoundDatasetPausesTheGrid) {
    ASSERT_NE(nullptr, Make());
    grid->SetVisible(1);
    // A copy of the same rows, so the load changes no values and the test is only about the pause.
    Xe_Dataset received;
    ASSERT_GE(received.Assign(Data()), 0);
    // The list is global and may hold messages from before this load.
    g_redraws.clear();
    HWND hwnd = grid->m_Win.m_hWnd;
    g_gridProc = (WNDPROC)SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)&WatchRedraw);
    grid->GetBindDatasetComp()->Assign(&received, 0);
    // The grid's procedure goes back before the assertions, since a failing ASSERT leaves the test
    // at once and would keep the watcher installed.
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)g_gridProc);
    ASSERT_FALSE(g_redraws.empty());
    // The first WM_SETREDRAW has to carry 0, which turns drawing off. Later messages are not
    // checked.
    EXPECT_EQ(0u, g_redraws.front());
}

// ---- the window's border and scroll bars

TEST_F(GridBinding, BordersAndTheirFrames) {
    ASSERT_NE(nullptr, Make(u"ds", 0, [](Xe_Grid& g) { g.m_BorderCode = 65; }));
    HWND hwnd = grid->m_Win.m_hWnd;
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_BORDER);
    EXPECT_EQ(1, Xe_GridWin32::ScrollFrame(65));
    // The border changes on a live window: the old style has to go as the new one comes, or both
    // frames would be drawn. ScrollFrame is static and answers from the code alone.
    grid->m_Win.SetGridBorder(7);
    EXPECT_FALSE(GetWindowLongW(hwnd, GWL_STYLE) & WS_BORDER);
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_EQ(0, Xe_GridWin32::ScrollFrame(7));
    EXPECT_EQ(3, Xe_GridWin32::ScrollFrame(2));
}

TEST_F(GridBinding, BarsFollowTheGridsWishes) {
    // Code 12 shows both bars although the two columns fit in the width. Code 0 hides both,
    // although 1000 rows are far more than a page.
    ASSERT_NE(nullptr, Make(u"big", 1000, [](Xe_Grid& g) { g.m_AutoScrollBarCode = 12; }));
    Layout();
    EXPECT_EQ(1, grid->m_Win.m_VScrollShown);
    EXPECT_EQ(1, grid->m_Win.m_HScrollShown);
    grid->m_AutoScrollBarCode = 0;
    Layout();
    EXPECT_EQ(0, grid->m_Win.m_VScrollShown);
    EXPECT_EQ(0, grid->m_Win.m_HScrollShown);
    EXPECT_EQ(0, grid->m_Win.GetHScroll()) << "a hidden bar reads 0";
    EXPECT_EQ(0, grid->m_Win.GetVScroll());
}

TEST_F(GridBinding, ScrollingByProgramReachesRowsPast65535) {
    ASSERT_NE(nullptr, Make(u"big", 100000));
    Layout();
    ASSERT_EQ(1, grid->m_HasVScroll);
    ASSERT_EQ(100000 - 10, grid->m_MaxTopRow);
    // 70000 does not fit in the 16 bits of a scroll message; cut to them it would arrive as 4464.
    // Going beyond the end, as 99999 does, stops at 99990.
    grid->m_Win.SetVScroll(70000);
    EXPECT_EQ(70000, grid->m_TopRow);
    grid->m_Win.ResetScrollPos(0, 0);
    EXPECT_EQ(70000, grid->m_Win.GetVScroll());
    grid->m_Win.SetVScroll(99999);
    EXPECT_EQ(grid->m_MaxTopRow, grid->m_TopRow) << "the last page";
    grid->m_Win.SetVScroll(3);
    EXPECT_EQ(3, grid->m_TopRow);
}

TEST_F(GridBinding, PixelBarsTakeIndexesFromTheProgram) {
    ASSERT_NE(nullptr, Make(u"big", 1000, [](Xe_Grid& g) { g.m_UseNewScroll = 1; }));
    Layout();
    // The program passes a row index even when the bar counts pixels: row 40 stays the top row,
    // while the bar reads 800.
    grid->m_Win.SetVScroll(40);
    EXPECT_EQ(40, grid->m_TopRow);
    grid->m_Win.ResetScrollPos(0, 0);
    EXPECT_EQ(40 * 20, grid->m_Win.GetVScroll());
    // The user's thumb counts pixels: 810 is past the middle of row 40.
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    // Row 40 covers the pixels 800 to 819, so 815 lies in its lower half and row 41 moves to the
    // top.
    info.nPos = 815;
    SetScrollInfo(grid->m_Win.m_hWnd, SB_VERT, &info, FALSE);
    SendMessageW(grid->m_Win.m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
    EXPECT_EQ(41, grid->m_TopRow);
}

TEST_F(GridBinding, TheLastPageFiresItsEvents) {
    ASSERT_NE(nullptr, Make(u"big", 30, {}, u"OnScrollLast='fnLast' OnTrackLast='fnTrack'"));
    Layout();
    ASSERT_EQ(20, grid->m_MaxTopRow);
    // Set directly, so reaching the last page fires nothing by itself. A line down from there
    // cannot move and fires OnScrollLast, and the ENDSCROLL after it adds nothing.
    grid->m_TopRow = 20;
    SendMessageW(grid->m_Win.m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    SendMessageW(grid->m_Win.m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    EXPECT_EQ("last,", Words());
    // One row short of the end the line down does move. OnTrackLast then fires only when the
    // scroll ends, not at the step itself.
    grid->m_TopRow = 19;
    SendMessageW(grid->m_Win.m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(20, grid->m_TopRow);
    SendMessageW(grid->m_Win.m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    EXPECT_EQ("last,track,", Words());
}

TEST_F(GridBinding, AWheelTurnRefusedAtItsEndDoesNotScroll) {
    ASSERT_NE(nullptr, Make(u"big", 100, {}, u"OnVScroll='fnV'"));
    Layout();
    // One notch down, sent as a negative delta in the high word. The handler accepts LINEDOWN but
    // answers 0 to ENDSCROLL, and that alone keeps the top row at 0.
    SendMessageW(grid->m_Win.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-120), 0);
    EXPECT_EQ("LINEDOWN,ENDSCROLL,", Words());
    EXPECT_EQ(0, grid->m_TopRow);
}

TEST_F(GridBinding, ZeroWidthColumnsTakeNoPlaceOnTheBar) {
    ASSERT_NE(nullptr, Make(u"ds", 0, [](Xe_Grid& g) { g.m_AutoScrollBarCode = 4; }));
    // The widths add up to 700 against 296 inside the frame, so the last page starts at 404. The
    // visible columns start at 0, 100, 250, 400 and 550, and four of these lie before it.
    const std::u16string wide =
        u"<c><columns><col width='100'/><col width='0'/><col width='0'/><col width='150'/>"
        u"<col width='150'/><col width='150'/><col width='150'/></columns><body>"
        u"<cell col='0' colid='flag'/></body></c>";
    ASSERT_EQ(0, grid->SetContents(Xe_WString(wide.c_str())));
    grid->AdjustScrollCols();
    Layout();
    ASSERT_EQ(1, grid->m_HasHScroll);
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(grid->m_Win.m_hWnd, SB_HORZ, &info);
    EXPECT_EQ(0, info.nMin);
    EXPECT_EQ(4, info.nMax) << "the visible columns that start before the last page";
    grid->SetLeftCol(3);
    Layout();
    GetScrollInfo(grid->m_Win.m_hWnd, SB_HORZ, &info);
    EXPECT_EQ(1, info.nPos) << "the second visible column";
    // A thumb dropped at 2 goes past the two hidden columns.
    grid->m_Win.SetHScroll(2);
    EXPECT_EQ(4, grid->m_LeftCol);
}

} // namespace
