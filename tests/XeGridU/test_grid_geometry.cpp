// The grid's geometry on a client area of fixed size: column totals and fixed widths,
// fitting to the window, the horizontal position and its page steps, width and
// height changes; rectangles of rows, pivot columns and cells; which cell a point
// hits, which boundary a drag resizes, what is visible or must scroll, and the area
// selection.
#include <gtest/gtest.h>

#include <xeport/sysparams.h>

#include <string>

#include "grid_fixture.h"

namespace {

using gridtest::GridOnForm;

// Three columns 50, 60 and 70 wide; a head, a body and a summary of one sub-row each.
const char16_t kThree[] =
    u"<c><columns><col width='50'/><col width='60'/><col width='70'/></columns>"
    u"<head><cell col='0' text='A'/><cell col='1' text='B'/><cell col='2' text='C'/></head>"
    u"<body><cell col='0' colid='code'/><cell col='1' colid='name'/><cell col='2' colid='amount'/>"
    u"</body><summary><cell col='0'/><cell col='1' colspan='2'/></summary></c>";

// Tests write the grid's members straight in and then call one geometry method, so the expected
// numbers follow from the values set here and in the test, not from a real layout. A test may call
// Make several times; it then goes on with the grid of the last call.
class GridGeometry : public GridOnForm {
protected:
    // A grid bound to the three rows of "ds" with the contents, on a client area of
    // 300 x 200, its head and rows 20 and 18 high, showing five rows from the top.
    Xe_Grid* Make(const std::u16string& contents = kThree) {
        // A failure here returns before the field is assigned, so the field may still hold the
        // grid of an earlier Make. That is why the tests assert on the returned pointer and not on
        // the field.
        if (Build(gridtest::Datasets()) != 0) return nullptr;
        grid = Place(u"<Grid Id='grid' Width='300' Height='200'/>", [](Xe_Grid& g) {
            g.m_BindDataset = u"ds";
            g.m_HeadHeight = 20;
            g.m_RowHeight = 18;
        });
        if (!grid || grid->SetContents(Xe_WString(contents.c_str())) != 0) return nullptr;
        // The sizes below are assigned after this call and after the contents are loaded, so they
        // replace whatever those steps left. The window has a border, and its real client area
        // would make the expected rectangles depend on system metrics.
        grid->AdjustScrollCols();
        grid->m_AreaWidth = grid->m_FullWidth = 300;
        grid->m_AreaHeight = grid->m_FullHeight = 200;
        // The page is five rows although the dataset has three. Five rows of 18 under a head of 20
        // end at 110, well above the summary at 180, so the page size alone cuts nothing off.
        grid->m_PageRows = grid->m_PageRowsPart = 5;
        grid->m_PageSubRows = grid->m_PageSubRowsPart = 5;
        return grid;
    }
    // The result is the method's return value and the other three are its output arguments, kept
    // together so that a table row can state all four.
    struct Hit {
        int result, row, cell, pivot;
    };
    Hit Click(int x, int y) {
        // The outputs start at -7, which no tested call returns. A -7 in an expectation therefore
        // means that the method left that output unwritten, which differs from writing -1 to it.
        Hit h{0, -7, -7, -7};
        h.result = grid->GetClickedCell(x, y, h.row, h.cell, h.pivot);
        return h;
    }
    // Null until the first Make succeeds. It points to the grid that Place put on the form, and
    // the tests do not delete it.
    Xe_Grid* grid = nullptr;
};

// RECT has no comparison operator. This is used mostly against RECT{}, the all-zero rectangle that
// the methods return for something not shown or not there.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The edges are written as left, top, right, bottom, so a failed comparison shows the whole
// rectangle at once.
std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// ---- widths and fitting

TEST_F(GridGeometry, TotalsFixedWidthsAndTheSuppressionSpan) {
    ASSERT_NE(nullptr,
              Make(u"<c><columns><col width='40' fix='left'/><col width='50'/>"
                   u"<col width='60'/><col width='30' fix='right'/></columns>"
                   u"<body><cell col='0' rowspan='2' suppress='1'/><cell col='1'/></body>"
                   u"<head><cell col='0' suppress='1'/><cell col='0' row='1'/></head></c>"));
    EXPECT_EQ(40, grid->m_FixLeftWidth);
    EXPECT_EQ(30, grid->m_FixRightWidth);
    // Only the two columns without a fix count here, 50 + 60 = 110. With 40 on the left and 30 on
    // the right the total is 180, which is checked again after the reset below.
    EXPECT_EQ(110, grid->m_ScrollWidth);
    EXPECT_EQ(110, grid->GetCellWidth());
    EXPECT_EQ(50, grid->GetCellWidth(1, 0));
    // The units are numbered 0 to 3, so 4 is one past the end and gives -1, not a width of 0,
    // which a hidden column may really have.
    EXPECT_EQ(-1, grid->GetCellWidth(4, 0));
    // The suppressed body cell has a rowspan of 2 and so covers both sub-rows of its band, while
    // the one in the head covers one of two. The flag is set only for the first.
    EXPECT_EQ(1, grid->m_BodyCells.m_SuppressSpan);
    EXPECT_EQ(0, grid->m_HeadCells.m_SuppressSpan) << "the suppressed head cell spans one of two";
    // Widths back to the loaded ones.
    grid->m_ColUnits.GetSafeItem(1)->m_Size = 5;
    // Only the current size was changed to 5, so the loaded 50 is still known. The reset must also
    // bring the total back to 180, or later positions would be computed from a stale sum.
    grid->ResetColWidth();
    EXPECT_EQ(50, grid->m_ColUnits[1].m_Size);
    EXPECT_EQ(180, grid->m_ColUnits.m_Total);
}

TEST_F(GridGeometry, FitToAreaSharesTheWindowByTheBaseSizes) {
    // The room left by the fixed columns is shared in proportion. In the first case 400 * 50 / 200
    // = 100 and 400 * 150 / 200 = 300; in the second 400 - 40 = 360 gives 180 each. In the third
    // 100 / 3 leaves one pixel over, which goes to the first column: 34, 33, 33.
    const struct {
        const char16_t* columns;
        int width;
        std::vector<int> sizes;
    } cases[] = {
        {u"<col width='50'/><col width='150'/>", 400, {100, 300}},
        {u"<col width='40' fix='left'/><col width='60'/><col width='60'/>", 400, {40, 180, 180}},
        {u"<col width='1'/><col width='1'/><col width='1'/>", 100, {34, 33, 33}},
        // Two units of base 1 in one pixel: both 0, and the fit ends.
        {u"<col width='1'/><col width='1'/>", 1, {0, 0}},
        // Scrolling units of no width beside a fixed one: nothing to share.
        {u"<col width='100' fix='left'/><col width='0'/><col width='0'/>", 300, {100, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        ASSERT_NE(nullptr, Make(u"<c><columns>" + std::u16string(c.columns) + u"</columns></c>"));
        // The fit works from the full width, not from the client width, which stays at 300 here:
        // the first case still spreads its columns over 400.
        grid->m_FullWidth = c.width;
        grid->FitToArea();
        // This is an assert because the loop below indexes the units by the expected sizes and
        // must not run past their end.
        ASSERT_EQ((int)c.sizes.size(), grid->m_ColUnits.Count());
        for (size_t i = 0; i < c.sizes.size(); ++i)
            EXPECT_EQ(c.sizes[i], grid->m_ColUnits[(int)i].m_Size) << i;
        // The state becomes 1 even in the cases where there was nothing to share, so the state
        // tells that a fit was done, not that widths changed.
        EXPECT_EQ(1, grid->m_ColUnits.m_State);
    }
    // The vertical bar takes its width off; a fitted grid of the window's width stays.
    ASSERT_NE(nullptr, Make(u"<c><columns><col width='50'/><col width='50'/></columns></c>"));
    grid->m_HasVScroll = 1;
    // The window is wider than the columns by exactly one scroll bar, so the room is 100 = 50 +
    // 50. The metric is read at run time because its value depends on the system's settings.
    grid->m_FullWidth = 100 + GetSystemMetrics(SM_CXVSCROLL);
    grid->FitToArea();
    EXPECT_EQ(-1, grid->m_ColUnits.m_State) << "the widths already fill the window";
    EXPECT_EQ(50, grid->m_ColUnits[0].m_Size);
    grid->m_FullHeight = 0;
    // The 3 is a marker: a fit that ran would have replaced it with 1, so finding it unchanged
    // shows that the method returned early.
    grid->m_ColUnits.m_State = 3;
    grid->FitToArea();
    EXPECT_EQ(3, grid->m_ColUnits.m_State) << "no window height: nothing";
}

TEST_F(GridGeometry, FitToAreaInAPivotGridWorksFromTheLoadedWidths) {
    ASSERT_NE(nullptr, Make(u"<c><columns><col width='50'/><col width='150'/></columns></c>"));
    grid->m_IsPivot = 1;
    grid->m_FullWidth = 400;
    grid->FitToArea();
    EXPECT_EQ(100, grid->m_ColUnits[0].m_Size);
    EXPECT_EQ(300, grid->m_ColUnits[1].m_Size);
    // The fit leaves a second list holding the loaded widths, 50 and 150, beside the current 100
    // and 300. Later fits can start again from these without rounding errors adding up.
    EXPECT_EQ(2, grid->m_OrgColUnits.Count());
    EXPECT_EQ(50, grid->m_OrgColUnits[0].m_Size);
    grid->m_FullWidth = 101;
    // With the state at 3 the fit shares by the loaded widths again: 101 * 50 / 200 = 25.25 and
    // 101 * 150 / 200 = 75.75 come out as 25 and 76, so no pixel of the 101 is lost. The fit to
    // 200 below is called without resetting the state and behaves differently.
    grid->m_ColUnits.m_State = 3;
    grid->FitToArea();
    EXPECT_EQ(25, grid->m_ColUnits[0].m_Size);
    EXPECT_EQ(76, grid->m_ColUnits[1].m_Size);
    // Fitted widths wider than the room give up pixels in turn.
    grid->m_ColUnits.GetSafeItem(0)->m_Size = 100;
    // Together the widths are 400 for a room of 200. The excess of 200 is taken from the two
    // columns in turn, 100 from each, which leaves 0 and 200. Sharing in proportion would have
    // given 50 and 150.
    grid->m_ColUnits.GetSafeItem(1)->m_Size = 300;
    grid->m_FullWidth = 200;
    grid->FitToArea();
    EXPECT_EQ(0, grid->m_ColUnits[0].m_Size);
    EXPECT_EQ(200, grid->m_ColUnits[1].m_Size);
    // The scrolling width has to follow the new sizes, since the pivot columns are placed at
    // multiples of it.
    EXPECT_EQ(200, grid->m_ScrollWidth);
    // Loaded widths of no width beside a fixed one leave the widths as they are.
    ASSERT_NE(nullptr, Make(u"<c><columns><col width='80' fix='left'/><col width='0'/>"
                            u"</columns></c>"));
    grid->m_IsPivot = 1;
    grid->FitToArea();
    EXPECT_EQ(80, grid->m_ColUnits[0].m_Size);
    EXPECT_EQ(0, grid->m_ColUnits[1].m_Size);
    EXPECT_EQ(1, grid->m_ColUnits.m_State);
}

// Unlike FitToArea, which leaves fixed columns at their width, this spreads the fixed one too. The
// loaded total is 200, so 401 * 50 / 200 = 100.25 gives 100 and the second column takes the other
// 301; a column of no width stays hidden. The fixed width total is brought up to date with it.
TEST_F(GridGeometry, FitToAreaByOrgSpreadsEveryLoadedWidth) {
    ASSERT_NE(nullptr, Make(u"<c><columns><col width='50' fix='left'/><col width='150'/>"
                            u"<col width='0'/></columns></c>"));
    grid->m_FullWidth = 401;
    grid->FitToAreaByOrg();
    EXPECT_EQ(100, grid->m_ColUnits[0].m_Size);
    EXPECT_EQ(301, grid->m_ColUnits[1].m_Size);
    EXPECT_EQ(0, grid->m_ColUnits[2].m_Size);
    EXPECT_EQ(100, grid->m_FixLeftWidth);
}

TEST_F(GridGeometry, TheLeftColumnIsClampedAndTheLastOneAlignsRight) {
    ASSERT_NE(nullptr, Make(u"<c><columns><col width='40' fix='left'/><col width='50'/>"
                            u"<col width='60'/><col width='70'/></columns></c>"));
    // Beside the fixed 40 the last column of 70 needs 110 pixels and has only 100, so it is cut by
    // 10 even when it is the first scrolling column shown. That is the situation the flag set
    // below stands for, and the reason for one more step to the right.
    grid->m_AreaWidth = 100;
    grid->m_FirstScrollCol = 1;
    grid->m_MaxLeftCol = 3;
    grid->m_LastColCut = 1;
    grid->SetLeftCol(10);
    EXPECT_EQ(3, grid->m_LeftCol);
    // The column stays at the limit of 3 while the sub-column goes one further, to 4. The offset
    // is then the total less the window, 220 - 100 = 120, instead of the 50 + 60 = 110 at which
    // column 3 starts.
    EXPECT_EQ(4, grid->m_LeftSubCol);
    EXPECT_EQ(1, grid->m_ScrolledToEnd);
    EXPECT_EQ(120, grid->m_HScrollOffset) << "the last unit ends at the right edge";
    grid->SetLeftCol(3);
    EXPECT_EQ(0, grid->m_ScrolledToEnd);
    EXPECT_EQ(110, grid->m_HScrollOffset);
    grid->SetLeftCol(-5);
    // The lower limit is the first scrolling column, not 0, because column 0 is fixed and never
    // scrolls away.
    EXPECT_EQ(1, grid->m_LeftCol);
    EXPECT_EQ(0, grid->m_HScrollOffset);
    // The 99 is no real offset. It survives only if the call returns before computing one, as it
    // does when the position asked for is the present one.
    grid->m_HScrollOffset = 99;
    grid->SetLeftCol(1);
    EXPECT_EQ(99, grid->m_HScrollOffset) << "the present position changes nothing";
    // Without a cut last column the position stops at the largest one.
    grid->m_LastColCut = 0;
    grid->SetLeftCol(10);
    EXPECT_EQ(3, grid->m_LeftSubCol);
    EXPECT_EQ(0, grid->m_ScrolledToEnd);
    // A pivot grid moves by pivot columns, or by column items with ScrollCell.
    grid->m_IsPivot = 1;
    grid->m_MaxLeftCol = 4;
    grid->SetLeftCol(2);
    EXPECT_EQ(2, grid->m_LeftCol);
    EXPECT_EQ(2, grid->m_LeftSubCol);
    grid->m_ScrollCell = 1;
    // The values 1 and 4 enclose the scrolling units 1 to 3, three to a pivot column. Item 7 is
    // then 2 * 3 + 1: two whole pivot columns and one more unit, which gives column 2, sub-column
    // 1 and an offset of that one hidden unit, 50. The limit of 20 set next keeps the 7 from being
    // clamped.
    grid->m_PivotInfo[1][0] = 1;
    grid->m_PivotInfo[1][1] = 4;
    grid->m_MaxLeftColItem = 20;
    grid->SetLeftCol(7);
    EXPECT_EQ(7, grid->m_LeftColItem);
    EXPECT_EQ(2, grid->m_LeftCol);
    EXPECT_EQ(1, grid->m_LeftSubCol);
    EXPECT_EQ(50, grid->m_HScrollOffset) << "the first shown pivot column's hidden unit";
}

TEST_F(GridGeometry, PageStepsGoAsFarAsTheWindowHoldsColumns) {
    ASSERT_NE(nullptr, Make(u"<c><columns><col width='50'/><col width='50'/><col width='50'/>"
                            u"<col width='50'/><col width='50'/><col width='50'/></columns></c>"));
    // Two whole columns of 50 fit into 120, so a page step is two columns; the 20 pixels of a
    // third do not count.
    grid->m_AreaWidth = 120;
    grid->m_HasHScroll = 1;
    grid->m_MaxLeftCol = 3;
    EXPECT_EQ(2, grid->GetRightPageCol());
    grid->m_LeftCol = 3;
    // The offset is set by hand to match the column, 3 * 50, because SetLeftCol is not called
    // here. From column 3 a step left then leads to 3 - 2 = 1.
    grid->m_HScrollOffset = 150;
    EXPECT_EQ(3, grid->GetRightPageCol()) << "already at the largest";
    EXPECT_EQ(1, grid->GetLeftPageCol());
    grid->m_LeftCol = 1;
    grid->m_HScrollOffset = 50;
    EXPECT_EQ(0, grid->GetLeftPageCol()) << "the rest fits";
    grid->m_HasHScroll = 0;
    // Without a horizontal bar both methods return the present column, so a caller can use the
    // result without testing for the bar first.
    EXPECT_EQ(1, grid->GetLeftPageCol());
    EXPECT_EQ(1, grid->GetRightPageCol());
    grid->m_HasHScroll = 1;
    grid->m_IsPivot = 1;
    // In a pivot grid the step is the number of shown pivot columns and not a sum of widths. From
    // column 1 that gives 1 - 2, stopped at 0, and 1 + 2 = 3.
    grid->m_PageColsPart = 2;
    EXPECT_EQ(0, grid->GetLeftPageCol());
    EXPECT_EQ(3, grid->GetRightPageCol());
}

TEST_F(GridGeometry, WidthsStopAtZeroForUnitsAndOneForIndividualSizes) {
    ASSERT_NE(nullptr, Make(u"<c><columns><col width='40' fix='left'/><col width='50'/>"
                            u"<col width='60'/></columns></c>"));
    EXPECT_EQ(0, grid->ChangeColWidth(-1, 1, -100));
    EXPECT_EQ(0, grid->m_ColUnits[1].m_Size);
    // The base size changes with the size. FitToArea shares by the base sizes, so the next fit
    // would otherwise undo what the user dragged.
    EXPECT_EQ(0, grid->m_ColUnits[1].m_BaseSize);
    EXPECT_EQ(-1, grid->m_ColUnits.m_State);
    EXPECT_EQ(-1, grid->ChangeColWidth(-1, 0, 10)) << "fixed units only with FixedColSizing";
    EXPECT_EQ(-1, grid->ChangeColWidth(-1, 7, 10));
    // A change of 0 is accepted even for a fixed column that may not be resized, so this is tested
    // before the refusal seen above.
    EXPECT_EQ(0, grid->ChangeColWidth(-1, 0, 0));
    grid->m_FixedColSizing = 1;
    EXPECT_EQ(0, grid->ChangeColWidth(-1, 0, 10));
    EXPECT_EQ(50, grid->m_ColUnits[0].m_Size);
    EXPECT_EQ(50, grid->m_FixLeftWidth);
    // Units of negative fix just before the unit change with it.
    ASSERT_NE(nullptr, Make(u"<c><columns><col width='10'/><col width='20' fix='-1'/>"
                            u"<col width='30'/></columns></c>"));
    grid->m_FixedColSizing = 1;
    // Unit 1 has the negative fix and stands directly before unit 2, so both grow by 5, to 25 and
    // 35. Unit 0 has no such fix and ends the run, keeping its 10.
    EXPECT_EQ(0, grid->ChangeColWidth(-1, 2, 5));
    EXPECT_EQ(10, grid->m_ColUnits[0].m_Size);
    EXPECT_EQ(25, grid->m_ColUnits[1].m_Size);
    EXPECT_EQ(35, grid->m_ColUnits[2].m_Size);
    // Individual widths of a pivot grid.
    grid->m_IsPivot = 1;
    grid->m_ExSizingCol = 1;
    grid->m_FixedColSizing = 0;
    grid->m_ColSizes.Init(2, 3, 10);
    // 10 - 100 is stopped at 1 here, while a column unit is stopped at 0.
    EXPECT_EQ(0, grid->ChangeColWidth(1, 1, -100));
    EXPECT_EQ(1, grid->m_ColSizes.GetSize(1, 1));
    EXPECT_EQ(-1, grid->ChangeColWidth(5, 0, 3));
}

TEST_F(GridGeometry, RowHeightsChangeOnlyWhereRowsAreSizedOneByOne) {
    ASSERT_NE(nullptr, Make());
    // Row 9 does not exist, yet the result is 0: without individual sizing the method does nothing
    // and does not look at the row.
    EXPECT_EQ(0, grid->ChangeRowWidth(9, 0, 5)) << "rows not sized one by one";
    grid->m_ExSizingRow = 1;
    // One sub-row and three rows, all 18 high. The count of sub-rows comes first here, while
    // GetSize and ChangeRowWidth take the row first. Row 3 and sub-row 1 below are each just past
    // the end.
    grid->m_RowSizes.Init(1, 3, 18);
    EXPECT_EQ(0, grid->ChangeRowWidth(1, 0, -40));
    EXPECT_EQ(1, grid->m_RowSizes.GetSize(1, 0));
    EXPECT_EQ(-1, grid->ChangeRowWidth(3, 0, 5));
    EXPECT_EQ(-1, grid->ChangeRowWidth(0, 1, 5));
}

TEST_F(GridGeometry, BandsByPartAndTheHeadOverABodyCell) {
    ASSERT_NE(nullptr, Make(u"<c><head><cell col='0' colspan='2'/><cell col='0' row='1'/>"
                            u"<cell col='1' row='1'/></head><body><cell col='0'/><cell col='1'/>"
                            u"<cell col='2'/></body></c>"));
    EXPECT_EQ(&grid->m_HeadCells, grid->GetCellList(2));
    EXPECT_EQ(&grid->m_BodyCells, grid->GetCellList(3));
    EXPECT_EQ(&grid->m_SummCells, grid->GetCellList(8));
    EXPECT_EQ(nullptr, grid->GetCellList(9));
    EXPECT_EQ(grid->m_BodyCells.GetItem(1), grid->GetCellArea(4, 1));
    EXPECT_EQ(nullptr, grid->GetCellArea(4, 3));
    // Column 1 with sub-row 1 finds head cell 2. With sub-row 0 nothing is found, because the cell
    // lying there starts in column 0 and only spans column 1.
    EXPECT_EQ(2, grid->GetCellListIdx(0, 1, 1));
    EXPECT_EQ(-1, grid->GetCellListIdx(0, 1, 0));
    // Both head cell 0, by its colspan, and head cell 2 lie over body column 1. The one nearest
    // the body wins. Body column 2 has no head at all, hence the null below.
    EXPECT_EQ(grid->m_HeadCells.GetItem(2), grid->GetHeadOfBody(grid->m_BodyCells.GetItem(1)));
    EXPECT_EQ(nullptr, grid->GetHeadOfBody(grid->m_BodyCells.GetItem(2)));
}

// ---- rectangles

TEST_F(GridGeometry, RowsAndCellsLieBelowTheHeadAndScrollLeft) {
    ASSERT_NE(nullptr, Make());
    // Row 1 starts under the head and one row, 20 + 18 = 38. In place of a row number, -1 stands
    // for the head and -2 for the summary, which is set against the lower edge.
    EXPECT_EQ("0,38,300,56", Text(grid->GetRowRect(1, 0)));
    EXPECT_EQ("0,0,300,20", Text(grid->GetRowRect(-1, 0)));
    EXPECT_EQ("0,180,300,200", Text(grid->GetRowRect(-2, 0)));
    EXPECT_EQ("50,38,110,56", Text(grid->GetCellRect(1, 1, -1, 0)));
    EXPECT_EQ("0,0,50,20", Text(grid->GetCellRect(-1, 0, -1, 0)));
    EXPECT_EQ("50,180,180,200", Text(grid->GetCellRect(-2, 1, -1, 0)));
    EXPECT_TRUE(Same(RECT{}, grid->GetCellRect(0, 9, -1, 0)));
    // A row below the page is not shown; the page ends over the summary.
    grid->m_TopRow = 1;
    EXPECT_TRUE(Same(RECT{}, grid->GetRowRect(0, 0)));
    grid->m_AreaHeight = 50;
    // With a height of 50 the summary starts at 30, so a row reaching from 20 to 38 is cut there.
    // Passing 1 as the second argument gives the row's full height instead.
    EXPECT_EQ("0,20,300,30", Text(grid->GetRowRect(1, 0)));
    EXPECT_EQ("0,20,300,38", Text(grid->GetRowRect(1, 1)));
    grid->m_AreaHeight = 200;
    grid->m_TopRow = 0;
    // Scrolled: the scrolling cells move left, one scrolled away starts at the edge.
    grid->m_HScrollOffset = 60;
    grid->m_LeftCol = 1;
    grid->m_MaxLeftCol = 2;
    EXPECT_EQ("-10,20,50,38", Text(grid->GetCellRect(0, 1, -1, 0)));
    // Column 0 lies from -60 to -10 after scrolling. Its left edge is moved to 0 while the right
    // one stays, so the right edge is smaller than the left. With 1 as the last argument the true
    // left edge comes back.
    EXPECT_EQ("0,20,-10,38", Text(grid->GetCellRect(0, 0, -1, 0)));
    EXPECT_EQ("-60,20,-10,38", Text(grid->GetCellRect(0, 0, -1, 1)));
}

TEST_F(GridGeometry, RowsOfTheirOwnHeightsAndPivotColumns) {
    ASSERT_NE(nullptr, Make());
    grid->m_ExSizingRow = 1;
    grid->m_RowSizes.Init(1, 3, 0);
    // The rows are 10, 20 and 30 high. With row 1 on top the 10 of row 0 does not count: row 1
    // runs from 20 to 40 and row 2 from 40 to 70.
    for (int r = 0; r < 3; ++r) grid->m_RowSizes.SetSize(r, 0, 10 * (r + 1));
    grid->m_TopRow = 1;
    EXPECT_EQ("0,20,300,40", Text(grid->GetRowRect(1, 0)));
    EXPECT_EQ("0,40,300,70", Text(grid->GetRowRect(2, 0)));
    EXPECT_EQ("50,40,110,70", Text(grid->GetCellRect(2, 1, -1, 0)));
    EXPECT_EQ(70, grid->GetRowBoundPos(2, 0));
    EXPECT_EQ(-1, grid->GetRowBoundPos(3, 0));
    // Pivot columns repeat the scrolling width.
    grid->m_IsPivot = 1;
    grid->m_PageColsPart = 3;
    grid->m_TopRow = 0;
    grid->m_ExSizingRow = 0;
    // The second repetition starts at one scrolling width, 180, and ends at 360, beyond the client
    // area: the right side is not cut. Column 3 is past the three that are shown and gives an
    // empty rectangle.
    EXPECT_EQ("180,20,360,38", Text(grid->GetColRect(0, 1, 0)));
    EXPECT_TRUE(Same(RECT{}, grid->GetColRect(0, 3, 0)));
    EXPECT_EQ("230,20,290,38", Text(grid->GetCellRect(0, 1, 1, 0)));
    EXPECT_EQ(290, grid->GetColBoundPos(1, 1));
}

TEST_F(GridGeometry, AnAreaStartedOutsideTheBodyCoversTheClient) {
    ASSERT_NE(nullptr, Make());
    grid->m_Win.m_AreaStartBand = 1;
    EXPECT_EQ("0,0,300,200", Text(grid->GetAreaRect()));
    grid->m_Win.m_AreaStartBand = 4;
    Xe_GridCellPos& area = grid->m_AreaPos[4];
    area.m_StartRow = 0;
    area.m_EndRow = 1;
    area.m_StartCol = 1;
    area.m_EndCol = 3;
    // The end row is included and the end column is not: rows 0 and 1 reach to 20 + 2 * 18 = 56,
    // and end column 3 means up to the right edge of column 2, 180.
    EXPECT_EQ("50,20,180,56", Text(grid->GetAreaRect()));
    area.m_StartRow = 6;
    EXPECT_TRUE(Same(RECT{}, grid->GetAreaRect()));
}

// ---- hit tests

TEST_F(GridGeometry, AClickFindsItsBandRowCellAndColumn) {
    ASSERT_NE(nullptr, Make());
    // The result names the band: 0 the body, 1 the head, 2 the summary, -1 nothing. It has to be
    // read before the row, since a row of -1 goes with a head hit as well as with a miss below the
    // last row, which ends at 20 + 3 * 18 = 74.
    const struct {
        int x, y;
        Hit hit;
    } cases[] = {
        {0, 25, {0, 0, 0, -7}},  // pixel 0 belongs to the first column
        {50, 25, {0, 0, 0, -7}}, // a boundary belongs to the column on its left
        {51, 40, {0, 1, 1, -7}},     {10, 5, {1, -1, 0, -7}}, // the head
        {60, 190, {2, -2, 1, -7}},                            // the summary at the bottom
        {10, 80, {-1, -1, -7, -7}},                           // below the last row
        {10, -5, {0, 0, 0, -7}}, // dragged above the window: the first row
        {-3, 40, {0, 1, 0, -7}}, // dragged left: the first column
        {181, 25, {-1, -7, -7, -7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const Hit h = Click(c.x, c.y);
        EXPECT_EQ(c.hit.result, h.result);
        EXPECT_EQ(c.hit.row, h.row);
        EXPECT_EQ(c.hit.cell, h.cell);
        EXPECT_EQ(c.hit.pivot, h.pivot);
    }
    // With the summary on top, just under the head is the summary.
    grid->m_TopSummary = 1;
    Hit h = Click(10, 25);
    EXPECT_EQ(2, h.result);
    EXPECT_EQ(-2, h.row);
    EXPECT_EQ(0, Click(10, 45).row);
    // Scrolled left by 50: a point right of the fixed part meets the next column.
    grid->m_TopSummary = 0;
    // The point 10 stands for 10 + 50 = 60 in the unscrolled columns, which lies in the second
    // one, from 50 to 110.
    grid->m_HScrollOffset = 50;
    EXPECT_EQ(1, Click(10, 25).cell);
    // No heights: nothing is hit.
    grid->m_HeadHeight = grid->m_RowHeight = 0;
    EXPECT_EQ(-1, Click(10, 25).result);
    EXPECT_EQ(-1, grid->GetDragCell(10, 25, h.row, h.cell, h.pivot));
}

TEST_F(GridGeometry, APivotClickFindsThePivotColumn) {
    ASSERT_NE(nullptr, Make(u"<c><columns><col width='40' fix='left'/><col width='50'/>"
                            u"<col width='60'/><col width='30' fix='right'/></columns>"
                            u"<body><cell col='0'/><cell col='1'/><cell col='2'/><cell col='3'/>"
                            u"</body></c>"));
    grid->m_IsPivot = 1;
    Hit h = Click(0, 25);
    EXPECT_EQ(-1, h.pivot);
    EXPECT_EQ(0, h.cell);
    EXPECT_EQ(0, h.result);
    // Less the fixed 40 the point is at 165, which is one repetition of 110 and 55 more. That is
    // past the 50 of the first scrolling column and so in the second, cell 2.
    h = Click(40 + 110 + 55, 25);
    EXPECT_EQ(1, h.pivot) << "the second repetition";
    EXPECT_EQ(2, h.cell);
    // The right fixed column takes the last 30 pixels of the window, from 270. The pivot output
    // tells the fixed sides apart: -1 for the left and -2 for the right.
    h = Click(295, 25);
    EXPECT_EQ(-2, h.pivot);
    EXPECT_EQ(3, h.cell);
    EXPECT_EQ(-1, Click(301, 25).result);
    EXPECT_EQ(-1, Click(10, 200 + 1).result);
}

TEST_F(GridGeometry, BoundariesResizeNearTheEndsOfColumns) {
    ASSERT_NE(nullptr, Make(u"<c><columns><col width='50'/><col width='0'/><col width='70'/>"
                            u"</columns></c>"));
    // Columns 0 and 1 both end at 50 because column 1 has no width. Up to 52 the drag takes column
    // 0; from 54 to 60 it takes the hidden column, with side 1, so that it can be pulled open. An
    // ordinary boundary such as 120 is caught 5 pixels to either side.
    const struct {
        int x, found, side;
    } plain[] = {{44, -1, 0}, {45, 0, 0},  {52, 0, 0},  {54, 1, 1},   {60, 1, 1},
                 {61, -1, 0}, {115, 2, 0}, {125, 2, 0}, {126, -1, 0}, {300, -1, 0}};
    for (const auto& c : plain) {
        SCOPED_TRACE(c.x);
        int part = -7, column = -7, side = -7;
        EXPECT_EQ(c.found, grid->GetBoundCol(c.x, part, column, side));
        EXPECT_EQ(c.side, side);
        // The column is compared only after a hit. The side is checked in every case and is 0 on a
        // miss.
        if (c.found >= 0) EXPECT_EQ(c.found, column);
    }
    // A pivot grid resizes only from 5 pixels left up to the end.
    grid->m_IsPivot = 1;
    int part, column, side;
    EXPECT_EQ(0, grid->GetBoundCol(45, part, column, side));
    EXPECT_EQ(0, part);
    EXPECT_EQ(0, grid->GetBoundCol(50, part, column, side));
    EXPECT_EQ(1, grid->GetBoundCol(54, part, column, side)) << "the hidden one opens";
    EXPECT_EQ(-1, grid->GetBoundCol(44, part, column, side));
    // The second repetition starts at 120, so its first column ends at 170 and can be caught from
    // 165; 167 is inside that range.
    EXPECT_EQ(0, grid->GetBoundCol(120 + 47, part, column, side));
    EXPECT_EQ(1, part) << "the second pivot column";
    // No head rows: no column resizing.
    grid->m_IsPivot = 0;
    grid->m_HeadHeight = 0;
    EXPECT_EQ(-1, grid->GetBoundCol(50, part, column, side));
}

TEST_F(GridGeometry, RowsResizeOnlyWhileTheyAreSizedOneByOne) {
    ASSERT_NE(nullptr, Make());
    int row, subRow, side;
    // The point 38 is exactly the end of row 0, yet nothing is found, because the rows still share
    // one height.
    EXPECT_EQ(-1, grid->GetBoundRow(38, row, subRow, side));
    grid->m_ExSizingRow = 1;
    grid->m_RowSizes.Init(1, 3, 18);
    // 41 is 3 pixels below the end of row 0 at 38, and 55 is one above the end of row 1 at 56.
    // Both sides of a boundary belong to the row above it.
    EXPECT_EQ(0, grid->GetBoundRow(41, row, subRow, side));
    EXPECT_EQ(0, row);
    EXPECT_EQ(0, grid->GetBoundRow(55, row, subRow, side));
    EXPECT_EQ(1, row);
    EXPECT_EQ(-1, grid->GetBoundRow(10, row, subRow, side)) << "in the head";
    EXPECT_EQ(-1, grid->GetBoundRow(190, row, subRow, side)) << "in the summary";
    grid->m_TopSummary = 1;
    EXPECT_EQ(-1, grid->GetBoundRow(30, row, subRow, side)) << "in the summary under the head";
    // Below a summary on top the rows start at 40, so row 0 ends at 58.
    EXPECT_EQ(0, grid->GetBoundRow(59, row, subRow, side));
    EXPECT_EQ(0, row);
}

TEST_F(GridGeometry, VisibleCellsAndCellsThatMustScroll) {
    ASSERT_NE(nullptr, Make());
    grid->m_TopRow = 1;
    // Rows 1 and 2 are then the visible ones; row 0 is above the page and row 3 just below it.
    grid->m_PageRows = 2;
    EXPECT_EQ(0, grid->IsVisibleRow(0));
    EXPECT_EQ(1, grid->IsVisibleRow(2));
    EXPECT_EQ(0, grid->IsVisibleRow(3));
    EXPECT_EQ(1, grid->IsVisibleCell(1, 2, -1));
    EXPECT_EQ(1, grid->IsNeedScrollCell(0, 0, -1));
    EXPECT_EQ(0, grid->IsNeedScrollCell(1, 0, -1));
    // The head row is always in view, so it asks for no scrolling although -1 is smaller than the
    // top row.
    EXPECT_EQ(0, grid->IsNeedScrollCell(-1, 0, -1));
    // Cell 2 lies from 110 to 180. A cell that is only partly in view counts as not visible and
    // asks to be scrolled.
    grid->m_AreaWidth = 150;
    EXPECT_EQ(0, grid->IsVisibleCell(1, 2, -1)) << "cut by the right edge";
    EXPECT_EQ(1, grid->IsNeedScrollCell(1, 2, -1));
    grid->m_PageCols = 2;
    EXPECT_EQ(1, grid->IsVisibleCol(1));
    EXPECT_EQ(0, grid->IsVisibleCol(2));
}

TEST_F(GridGeometry, AreaSelectionCellsAndItsEdges) {
    ASSERT_NE(nullptr, Make());
    grid->m_Win.m_AreaStartBand = 4;
    Xe_GridCellPos& area = grid->m_AreaPos[4];
    area = Xe_GridCellPos{0, 0, 1, 2, -1, -1, 0, 1, 0, 0};
    // The cell comes first and the row second here, the reverse of IsVisibleCell and
    // IsNeedScrollCell above.
    EXPECT_EQ(1, grid->IsInAreaCell(0, 0, -1));
    EXPECT_EQ(1, grid->IsInAreaCell(1, 1, -1));
    EXPECT_EQ(0, grid->IsInAreaCell(2, 0, -1)) << "ends past the end column";
    EXPECT_EQ(0, grid->IsInAreaCell(0, 2, -1));
    EXPECT_EQ(1, grid->IsInAreaCell(0, -2, -1)) << "the head, once the columns match";
    EXPECT_EQ(0, grid->IsInAreaCell(0, 0, 3));
    // The edge methods take the band as their last argument and read that band's area, so the area
    // is copied to entry 3 before they are asked about it.
    grid->m_AreaPos[3] = area;
    EXPECT_EQ(0, grid->GetCellStartCellArea(0, 3));
    EXPECT_EQ(1, grid->GetCellEndCellArea(0, 0, 3));
    EXPECT_EQ(2, grid->GetCellEndCellArea(0, 1, 3));
    EXPECT_EQ(1, grid->GetCellStartSubRowArea(1, 3));
    EXPECT_EQ(0, grid->GetCellEndSubRowArea(-1, 0, 3));
    // Without an area: a multi-selection marks the scrolling cells of current rows.
    grid->m_Win.m_AreaStartBand = -1;
    EXPECT_EQ(0, grid->IsInAreaCell(0, 0, -1));
    grid->m_MultiSelect = 1;
    // Which row is current after loading is not set by this test, so the expectation is taken from
    // the grid itself.
    EXPECT_EQ(grid->GetCurrentRow() >= 0 ? 1 : 0, grid->IsInAreaCell(0, 0, -1));
}

} // namespace
