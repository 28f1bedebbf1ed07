// The grid's member tables: their counts, the event rows as the grid publishes them,
// the rows the component base serves, and the sort each table gets once, on its first
// request, even when two threads ask at once.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "grid/model/Xe_Grid.h"
#include "grid_fixture.h"

namespace {

using gridtest::U8;

// One expected row, held apart from the grid's own table so that a changed id, argument word or
// usage text shows up as a difference.
struct EventRow {
    int id;
    const char16_t* name;
    // Compared with the row's argWord and secondWord. The two differ for the scroll events, 2 and
    // 1, so they cannot be checked as one number.
    int first, second;
    // Compared letter for letter. Its spelling can differ from name, as in OnHeadDBLClick with the
    // usage OnHeadDblClick.
    const char16_t* usage;
};

// The grid's events as its documentation lists them, in declaration order.
const EventRow kEvents[] = {
    {99905, u"OnFocus", 0, 0, u"OnFocus(obj)"},
    {99906, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)"},
    {310, u"OnHeadClick", 4, 4, u"OnHeadClick(obj,nCell,nX,nY,nPivotIndex)"},
    {320, u"OnCellClick", 4, 4, u"OnCellClick(obj,nRow,nCell,nX,nY,nPivotIndex)"},
    {350, u"OnSummClick", 4, 4, u"OnSummClick(obj,nCell,nX,nY,nPivotIndex)"},
    {330, u"OnHeadDBLClick", 3, 3, u"OnHeadDblClick(obj,nCell,nX,nY,nPivotIndex)"},
    {340, u"OnCellDBLClick", 4, 4, u"OnCellDblClick(obj,nRow,nCell,nX,nY,nPivotIndex)"},
    {360, u"OnSummDBLClick", 3, 3, u"OnSummDblClick(obj,nCell,nX,nY,nPivotIndex)"},
    {410, u"OnEnterEdit", 3, 3, u"OnEnterEdit(obj,nRow,nCell,nPivotIndex)"},
    {440, u"OnEnterDown", 3, 3, u"OnEnterDown(obj,nRow,nCell,strVal,nPivotIndex)"},
    {430, u"OnExpandEdit", 3, 3, u"OnExpandEdit(obj,nRow,nCell,strVal,nPivotIndex)"},
    {510, u"OnScrollLast", 0, 0, u"OnScrollLast(obj)"},
    {520, u"OnCellPosChanged", 4, 4,
     u"OnCellPosChanged(obj,nRow,nCell,nOldRow,nOldCell,nPivotIndex,nOldPivotIndex)"},
    {99904, u"OnKeyDown", 0, 0, u"OnKeyDown(obj,nChar,bShift,bCtrl,bAlt,nLLParam,nHLParam)"},
    {99926, u"OnRButtonDown", 0, 0, u"OnRButtonDown(obj,nPosX,nPosY,nRow,nCell,nPivotIndex)"},
    {99933, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj,nPosX,nPosY,nRow,nCell,nPivotIndex)"},
    {99931, u"OnMouseOver", 0, 0, u"OnMouseOver(obj,nPosX,nPosY,nRow,nCell,nPivotIndex)"},
    {99932, u"OnMouseOut", 0, 0, u"OnMouseOut(obj)"},
    {99935, u"OnDrag", 0, 0, u"OnDrag(obj,nPosX,nPosY,varKeyState,nRow,nCell,nPivotIndex)"},
    {99936, u"OnDrop", 0, 0,
     u"OnDrop(obj,objDragObj,objDataObj,nPosX,nPosY,varKeyState,nRow,nCell,nPivotIndex)"},
    {99937, u"OnDragOver", 0, 0,
     u"OnDragOver(obj,objDragObj,nX,nY,varKeyState,nRow,nCell,nPivotIndex)"},
    {99939, u"OnDragLeave", 0, 0, u"OnDragLeave(obj,objDragObj)"},
    {99938, u"OnDragEnter", 0, 0,
     u"OnDragEnter(obj,objDragObj,nX,nY,varKeyState,nRow,nCell,nPivotIndex)"},
    {511, u"OnTrackLast", 0, 0, u"OnTrackLast(obj)"},
    {99945, u"OnHScroll", 2, 1, u"OnHScroll(obj,strType,nPos)"},
    {99946, u"OnVScroll", 2, 1, u"OnVScroll(obj,strType,nPos)"},
    {370, u"OnNoDataAreaClick", 2, 2, u"OnNoDataAreaClick(obj,nX,nY)"},
    {99901, u"OnChar", 0, 0,
     u"OnChar(obj,strPreText,nChar,strPostText,nLLParam,nHLParam,nRow,nCell,nPivotIndex)"},
    {610, u"OnFormatChanged", 3, 3, u"OnFormatChanged(obj,nReason,val1,val2)"},
    {431, u"OnExpandUp", 4, 4, u"OnExpandUp(obj,nRow,nCell,strVal,nPivotIndex)"},
    {710, u"OnCellBoundDBLClick", 7, 7,
     u"OnCellBoundDBLClick(obj,nRow,nCell,nType,bZero,nX,nY,nPivotIndex)"},
    {711, u"OnLButtonDown", 0, 0, u"OnLButtonDown(obj,nPosX,nPosY,nRow,nCell,nPivotIndex)"},
    {712, u"OnLButtonUp", 0, 0, u"OnLButtonUp(obj,nPosX,nPosY,nRow,nCell,nPivotIndex)"},
};

// Two threads make grids and look up every name of the three tables at once, before
// any other request: each table is sorted once, and every lookup finds its own row.
TEST(GridTableThreads, EachTableIsSortedOnceAndEveryLookupAgrees) {
    // The counters must still be at zero here, as the exact counts at the end have no starting
    // value to subtract. A lookup made earlier in the same process would already have sorted a
    // table.
    ASSERT_EQ(0, XeGridTableSorts(0) + XeGridTableSorts(1) + XeGridTableSorts(2))
        << "this suite runs in a process of its own";
    // The names as declared, read before anything sorts the tables.
    auto names = [](const auto* table, int count) {
        // The names are copied into strings of their own. A sort moves rows about, so reading
        // table[i].name later could give another row's name, or race with the sorting thread.
        std::vector<std::u16string> out;
        for (int i = 0; i < count; ++i) out.push_back(table[i].name);
        return out;
    };
    // These reads go straight to the table and not through a grid's Find functions, whose first
    // request does the sort. That leaves the first request to the threads.
    const auto properties = names(XeGridPropertyTable(), XE_GRID_PROPERTIES);
    const auto methods = names(XeGridMethodTable(), XE_GRID_METHODS);
    const auto events = names(XeGridEventTable(), XE_GRID_EVENTS);

    // Both are shared by the two threads: ready lines them up at the start, and wrong collects
    // failures that the main thread checks once both are done.
    std::atomic<int> ready{0}, wrong{0};
    // Takes the lookup as a callable, since the three tables have different row types. A missing
    // row and a row with another name both count as wrong; the second is what a search through a
    // half-sorted table could return.
    auto lookUp = [&](const std::vector<std::u16string>& all, auto find) {
        for (const std::u16string& name : all) {
            // A fresh string is made for each request. The comparison below is by content and
            // heeds case, although the lookup itself ignores it.
            const auto* row = find(Xe_WString(name.c_str()));
            if (!row || name != row->name) ++wrong;
        }
    };
    auto work = [&] {
        // Each thread reports in and then spins until the other has done so too. Without this the
        // first thread could finish sorting before the second begins, and the simultaneous first
        // request would go untested.
        ++ready;
        while (ready < 2) std::this_thread::yield();
        for (int round = 0; round < 20; ++round) {
            // A new grid in each round, forty over both threads, shows that the sort belongs to
            // the shared table and is not repeated for a new object.
            auto grid = std::make_unique<Xe_Grid>();
            lookUp(properties, [&](const Xe_WString& n) { return grid->FindObjPropInfo(n); });
            lookUp(methods, [&](const Xe_WString& n) { return grid->FindObjMethodInfo(n); });
            lookUp(events, [&](const Xe_WString& n) { return grid->FindObjEventInfo(n); });
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    // Read after both joins, when no thread can still be adding to it.
    EXPECT_EQ(0, wrong.load());
    // Exactly one is asked for: 0 would mean that the lookups ran on an unsorted table, and 2 that
    // both threads had sorted it.
    EXPECT_EQ(1, XeGridTableSorts(0));
    EXPECT_EQ(1, XeGridTableSorts(1));
    EXPECT_EQ(1, XeGridTableSorts(2));
}

TEST(GridTables, CountsAndTheEventRowsWordForWord) {
    Xe_Grid grid;
    // The three counts are fixed numbers, so a row added to or lost from a table fails here even
    // if every lookup below still works.
    EXPECT_EQ(104, grid.GetObjPropMapCount());
    EXPECT_EQ(78, grid.GetObjMethodMapCount());
    EXPECT_EQ(33, grid.GetObjEventMapCount());
    // Together with the count of 33 above, this ties the expected list to the table's size, so a
    // new event cannot go without an expected row.
    ASSERT_EQ(33u, sizeof kEvents / sizeof kEvents[0]);
    for (const EventRow& e : kEvents) {
        SCOPED_TRACE(U8(e.name));
        // Rows are found by name and not by index, because the sort gives up the declared order.
        const _EXPR_OBJEVENT_INFO* row = grid.FindObjEventInfo(Xe_WString(e.name));
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(e.id, row->eventNo);
        // The lookup ignores case, so the name is compared again to pin the exact spelling stored
        // in the table.
        EXPECT_EQ(U8(e.name), U8(row->name));
        EXPECT_EQ(e.first, row->argWord);
        EXPECT_EQ(e.second, row->secondWord);
        EXPECT_EQ(U8(e.usage), U8(row->usage));
        EXPECT_EQ(1, row->group);
    }
    // The usage texts' spelling finds the double-click events: the search ignores case.
    EXPECT_EQ(340, grid.FindObjEventInfo(u"OnCellDblClick")->eventNo);
    // An unknown name gives a null pointer in the three tables, so callers have to test the result
    // before they use it.
    EXPECT_EQ(nullptr, grid.FindObjEventInfo(u"OnNoSuchEvent"));
    EXPECT_EQ(nullptr, grid.FindObjPropInfo(u"NoSuchProperty"));
    EXPECT_EQ(nullptr, grid.FindObjMethodInfo(u"NoSuchMethod"));
}

// The component base serves 32 rows of the grid's property table with its own getters
// and setters; the grid's default property is its id.
TEST(GridTables, TheBaseServesItsRows) {
    Xe_Grid grid;
    const char16_t* const base[] = {u"ID",
                                    u"Left",
                                    u"Top",
                                    u"Right",
                                    u"Bottom",
                                    u"Width",
                                    u"Height",
                                    u"Color",
                                    u"Enable",
                                    u"Redraw",
                                    u"Visible",
                                    u"Font",
                                    u"FontName",
                                    u"FontSize",
                                    u"DisplayFontName",
                                    u"DisplayFontSize",
                                    u"Style",
                                    u"BorderColor",
                                    u"DkShadowColor",
                                    u"Hilight3dColor",
                                    u"Face3dColor",
                                    u"ShadowColor",
                                    u"UserData",
                                    u"TabOrder",
                                    u"TabStop",
                                    u"DragMode",
                                    u"DropMode",
                                    u"DragImageID",
                                    u"ButtonColor",
                                    u"DisableColor",
                                    u"DisableBkColor",
                                    u"LayoutRtl"};
    // Guards the list above: a name dropped from it by mistake would otherwise just be checked no
    // longer.
    ASSERT_EQ(32u, sizeof base / sizeof base[0]);
    for (const char16_t* name : base) {
        SCOPED_TRACE(U8(name));
        const _EXPR_OBJPROP_INFO* row = grid.FindObjPropInfo(Xe_WString(name));
        ASSERT_NE(nullptr, row);
        EXPECT_NE(nullptr, row->getter);
        // rfind from position 0 is a prefix test. It holds for DisplayFontName and DisplayFontSize
        // but not for DisableColor or DisableBkColor, and those two Display rows are the ones that
        // must come without a setter.
        const bool readOnly = U8(name).rfind("Display", 0) == 0;
        EXPECT_EQ(readOnly, row->setter == nullptr);
        // The rows served by the base have id -1 and index 0, and are reached through their getter
        // and setter pointers.
        EXPECT_EQ(-1, row->id);
        EXPECT_EQ(0, row->index);
    }
    // The value goes in as text and is read back as the number 15, so the path from the row to the
    // base's setter includes the conversion. 0 is the result for success.
    EXPECT_EQ(0, grid.SetProperty(u"Left", nullptr, Xe_Variant(u"15")));
    EXPECT_EQ(15, grid.GetLeft());
    EXPECT_EQ("id", U8(grid.GetDefaultProp()));
    // Rows of the grid's own, with their declared words.
    const _EXPR_OBJPROP_INFO* border = grid.FindObjPropInfo(u"border");
    ASSERT_NE(nullptr, border);
    EXPECT_EQ(15, border->valueKind);
    EXPECT_EQ("SUNKEN", U8(border->defaultText));
    // The choices are one text split by commas. The default above is the upper-case SUNKEN while
    // the choice is written Sunken, so the two match just when case is ignored.
    EXPECT_EQ("None,HalfFlat,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default",
              U8(border->choices));
    EXPECT_EQ("BindDataset ID Property", U8(grid.FindObjPropInfo(u"BindDataset")->description));
    EXPECT_EQ(4, grid.FindObjPropInfo(u"BindDataset")->group);
    // The description need not repeat the property's name: UseDBuff is described as
    // UseDoubleBuffer.
    EXPECT_EQ("UseDoubleBuffer Property", U8(grid.FindObjPropInfo(u"UseDBuff")->description));
    const _EXPR_OBJMETHOD_INFO* composite = grid.FindObjMethodInfo(u"IsComposite");
    ASSERT_NE(nullptr, composite);
    EXPECT_NE(nullptr, composite->method);
    const _EXPR_OBJMETHOD_INFO* save = grid.FindObjMethodInfo(u"SaveExcelEx");
    ASSERT_NE(nullptr, save);
    // Five declared arguments with no value flag and id -1. The id is the same as in the base's
    // property rows, so -1 does not mark a row as coming from the base.
    EXPECT_EQ(5, save->argCount);
    EXPECT_EQ(0, save->valueFlag);
    EXPECT_EQ(-1, save->id);
}

} // namespace
