// What a dataset component does with its events: the script events through its form,
// the fan-out to bound components (pushing values into bound properties) and to the
// logical datasets that view it, grids paused while received data is assigned, and the
// start of a form.
#include <gtest/gtest.h>

#include <xeport/user.h>
#include <xeport/winmsg.h>

#include "XePlatformLib/Xe_BindInfo.h"
#include "dataset_fixture.h"

using namespace dstest;

namespace {

// Each test starts with three rows from Rows() in ds, row position 0 and an empty event log. That
// leaves rows 1 and 2 free as targets for a move and row 0 ready for an edit.
struct Events : ::testing::Test {
    DsForm form;
    Xe_DatasetComp ds;
    void SetUp() override {
        form.Attach(ds, u"ds");
        Xe_Dataset rows = Rows(u"ds", 3);
        ds.DataTable.Assign(&rows);
        ds.DataTable.SetUpdate(1);
        ds.SetRowPosition(0);
        // Assigning the rows and setting the position may raise events of their own. The log is
        // emptied last so that a test counts just what it causes itself.
        form.host.events.clear();
    }
    // The form must know the component by id and ds must have a record of it, so both are done
    // here. The record holds the component's address. With an empty property there is no value to
    // push, and the component sees notifications alone.
    void Bind(Xe_Component& component, const WCHAR* id, const WCHAR* column,
              const WCHAR* property) {
        form.Hold(component, id);
        Xe_BindInfo record;
        record.Target = &component;
        record.ColumnID = column;
        record.CompProp = property;
        ds.AddBind(record);
    }
    // A Filter view of ds registered in its bind list, as the form links them.
    void View(Xe_DatasetComp& view, const WCHAR* id) {
        form.Attach(view, id);
        // The link is kept in several places that have to agree: type code 34 on the component and
        // on its table, the source by name and by pointer, and the binding of table to table. The
        // record added last is the way back, from ds to the view.
        view.DatasetTypeCode = 34;
        view.IsLogicalFlag = 1;
        view.DataObject = u"ds";
        view.SourceDataset = &ds;
        view.DataTable.SetLogicalType(34);
        view.DataTable.SetBindDataSet(&ds.DataTable);
        view.SetBindDataset(&ds);
        Xe_BindInfo record;
        record.Target = &view;
        // Tells the walk over the bind list that this target is a dataset component and not a
        // control.
        record.IsDataset = 1;
        ds.AddBind(record);
    }
};

TEST_F(Events, AnEditReachesTheOtherBoundComponentsAndAViewButNotItself) {
    BoundComponent edit, other;
    Xe_DatasetComp view;
    Bind(edit, u"edit", u"name", u"Text");
    Bind(other, u"other", u"name", u"Value");
    View(view, u"view");
    const Xe_Variant value(Xe_WString(u"typed"));
    // The fourth argument names the component the edit came from, and the walk leaves it out. With
    // nullptr, as in the next test, no component is left out.
    ASSERT_EQ(1, ds.SetColumn(0, Xe_WString(u"name"), &value, &edit, -1));
    EXPECT_TRUE(edit.calls.empty());
    // The order is part of the contract: the component is asked first, told next, and gets the
    // value pushed into its property last.
    const std::vector<std::string> reached = {"CanColumnChange:name=typed@0",
                                              "OnColumnChanged:name=typed@0", "set Value=typed"};
    EXPECT_EQ(reached, other.calls);
    EXPECT_EQ(1u, form.host.Of("ds", "CanColumnChange").size());
    // The event carries row 0, the column, the old value n0, the new value typed and a closing -1.
    EXPECT_EQ(std::vector<std::string>{"OnColumnChanged:0,name,n0,typed,-1"},
              form.host.Of("ds", "OnColumnChanged"));
    EXPECT_EQ(1u, form.host.Of("view", "OnColumnChanged").size());
    // The pushed value is not written back: the form's binding flag was set meanwhile
    // and is restored.
    EXPECT_EQ(0, form.GetBindUpdate());
}

// Components are asked in the order they were bound, so the refusal of the first one keeps the
// second from being asked at all.
TEST_F(Events, ABoundComponentThatRefusesStopsTheWalkAndTheScript) {
    BoundComponent refusing, after;
    Bind(refusing, u"a", u"name", u"");
    Bind(after, u"b", u"name", u"");
    refusing.refuse = 1;
    const Xe_Variant value(Xe_WString(u"x"));
    EXPECT_EQ(0, ds.SetColumn(0, Xe_WString(u"name"), &value, nullptr, -1));
    EXPECT_TRUE(after.calls.empty());
    // Bound components come before the script. After a refusal not even CanColumnChange gets to
    // the form.
    EXPECT_TRUE(form.host.Of("ds").empty());
    // The same refusal blocks a row move: the call returns 0 and the position stays at 0.
    EXPECT_EQ(0, ds.SetRowPosition(2));
    EXPECT_EQ(0, ds.GetRowPosition());
}

// An integer 0 from the script refuses the move. The text "0", an empty answer and the integer 1
// all let it pass, so the type of the answer matters as well as its value.
TEST_F(Events, CanRowPosChangeRefusesOnlyOnTheIntegerZero) {
    struct Case {
        Xe_Variant answer;
        int moved;
    } cases[] = {{Xe_Variant((LONG)0), 0}, {Xe_Variant(Xe_WString(u"0")), 1}, {Xe_Variant(), 1},
                 {Xe_Variant((LONG)1), 1}};
    int row = 0;
    for (const Case& c : cases) {
        form.host.answers["CanRowPosChange"] = c.answer;
        // The target must differ from the current row, or there would be no move to judge. The
        // cases run 0 to 1 (refused), 0 to 1, 1 to 2 and 2 to 1.
        const int target = row == 1 ? 2 : 1;
        EXPECT_EQ(c.moved, ds.SetRowPosition(target));
            if (c.moved) row = target;
        EXPECT_EQ(row, ds.GetRowPosition());
    }
}

TEST_F(Events, RowPositionPushesTheCurrentValue) {
    BoundComponent edit;
    Bind(edit, u"edit", u"name", u"Text");
    ASSERT_EQ(1, ds.SetRowPosition(2));
    // The value pushed is that of the row moved to, n2 for row 2, and it comes after both
    // notifications.
    const std::vector<std::string> calls = {"CanRowPosChange:0>2", "OnRowPosChanged:0>2",
                                            "set Text=n2"};
    EXPECT_EQ(calls, edit.calls);
    EXPECT_EQ(std::vector<std::string>{"OnRowPosChanged:0,2"}, form.host.Of("ds", "OnRowPosChanged"));
}

TEST_F(Events, SourceDeletesRecalculateAFilterViewOnlyWithAutoRecalc) {
    for (int autoRecalc : {1, 0}) {
        Xe_DatasetComp view;
        View(view, u"view");
        view.DataTable.SetAutoRecalcStat(autoRecalc);
        form.host.events.clear();
        // Each pass deletes the row that is first at that time, so ds goes from three rows to two
        // and then to one.
        ASSERT_GE(ds.DeleteRow(0), 0);
        EXPECT_EQ(1u, form.host.Of("ds", "OnRowDeleted").size());
        EXPECT_EQ(autoRecalc ? 1u : 0u, form.host.Of("view", "OnRowDeleted").size());
        // The view reports the deletion afterwards at most; it does not raise the event that comes
        // before one, whatever the recalculation setting.
        EXPECT_TRUE(form.host.Of("view", "OnRowDeleting").empty());
        // The view lives for one pass while ds and the form live on. Its record, source pointer
        // and place in the form are removed before the scope ends, or they would refer to a
        // destroyed object in the next pass.
        Xe_BindInfo record;
        record.Target = &view;
        record.IsDataset = 1;
        ds.DeleteBind(record);
        view.SourceDataset = nullptr;
        form.Detach(view);
    }
}

// The bound property decides which way a failure takes: edit has one and gets its current value n0
// again, while grid has none and is told the code through OnFail.
TEST_F(Events, OnErrorRefreshesABoundPropertyInsteadOfNotifyingIt) {
    BoundComponent edit, grid;
    Bind(edit, u"edit", u"name", u"Text");
    Bind(grid, u"grid", u"", u"");
    ds.FireOnFail(-3, u"failed", 1);
    EXPECT_EQ(std::vector<std::string>{"set Text=n0"}, edit.calls);
    EXPECT_EQ(std::vector<std::string>{"OnFail:-3"}, grid.calls);
    EXPECT_EQ(std::vector<std::string>{"OnError:-3,failed"}, form.host.Of("ds"));
    // A failure ends the load too, so the flag is 1 here as it is after a success.
    EXPECT_EQ(1, ds.LoadedFlag);
}

TEST_F(Events, PushingIntoAnUnknownComponentReportsIt) {
    // One failed push gives two different reports, and the code returned is the first of those
    // checked below.
    EXPECT_EQ((LONG)0x83b01010,
              ds.SetDefaultValue(&form, u"nobody", u"Text", Xe_Variant((LONG)1)));
    EXPECT_EQ(1, form.Reported((int)0x83b01010));
    EXPECT_EQ(1, form.Reported((int)0x83b01025));
    EXPECT_EQ(0, form.GetBindUpdate());
    // A dataset component of the form takes the value as a property.
    Xe_DatasetComp target;
    form.Attach(target, u"target");
    // The point is that the target was found. Another result for the property named Nothing would
    // still pass.
    EXPECT_NE((LONG)0x83b01010, ds.SetDefaultValue(&form, u"target", u"Nothing", Xe_Variant()));
    form.Detach(target);
}

TEST_F(Events, TheFormStartNotifiesBoundComponentsWithoutAScriptEvent) {
    BoundComponent edit;
    Bind(edit, u"edit", u"name", u"");
    // Without contents and without a service nothing happens.
    EXPECT_EQ(0, ds.OnStartEventForComponent(nullptr, nullptr));
    EXPECT_TRUE(edit.calls.empty());
    // An empty element is enough: what counts is that the contents list has an entry, not that it
    // holds rows.
    ds.Contents.Add(Xe_DOMElement());
    ds.LastErrorCode = 0;
    EXPECT_EQ(0, ds.OnStartEventForComponent(nullptr, nullptr));
    EXPECT_EQ(std::vector<std::string>{"OnLoadCompleted:0"}, edit.calls);
    EXPECT_TRUE(form.host.Of("ds").empty());
    EXPECT_EQ(1, ds.LoadedFlag);
}

// ---- grids stop drawing while received data is assigned

std::vector<WPARAM>& Redraws() {
    // A window procedure has no object of the test to write to, so the messages go into one list
    // shared by all windows. Whoever reads it has to clear it first.
    static std::vector<WPARAM> seen;
    return seen;
}

LRESULT CALLBACK GridProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The wParam of WM_SETREDRAW is 0 to stop drawing and 1 to resume it, so the list reads as a
    // sequence of pauses and releases.
    if (msg == WM_SETREDRAW) Redraws().push_back(wParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND GridWindow(const WCHAR* tag) {
    // The class may be registered once per process. The static initialiser runs on the first call,
    // and later calls go straight to creating the window.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = GridProc;
        wc.lpszClassName = u"XeTestGridWindow";
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    HWND hwnd = CreateWindowExW(0, u"XeTestGridWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
    // The window keeps the pointer and not a copy of the text, so the tag must outlive the window.
    // The callers pass static arrays for that reason.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, (LONG_PTR)tag);
    return hwnd;
}

TEST_F(Events, AGridFedByAssignIsNotRedrawnUntilLoadCompleted) {
    static const WCHAR kGrid[] = u"grid";
    static const WCHAR kEdit[] = u"Edit";
    struct Case {
        const WCHAR* tag;
        // The list is not cleared between the two assignments, so afterLoad includes afterAssign.
        // For the visible grid mode 4 adds a 0, then mode 5 adds another 0 and the releasing 1. A
        // hidden grid and a window tagged Edit get no message.
        int visible;
        std::vector<WPARAM> afterAssign, afterLoad;
    } cases[] = {{kGrid, 1, {0}, {0, 0, 1}}, {kGrid, 0, {}, {}}, {kEdit, 1, {}, {}}};
    const Xe_Dataset received = Rows(u"output", 5);
    for (const Case& c : cases) {
        Xe_DatasetComp target;
        DsForm own;
        own.Attach(target, u"t");
        BoundComponent grid;
        grid.window = GridWindow(c.tag);
        own.Hold(grid, u"g");
        grid.SetVisible(c.visible);
        Xe_BindInfo record;
        record.Target = &grid;
        target.AddBind(record);
        Redraws().clear();
        // Mode 4 assigns without a load-completed event, so the grid is still paused when the call
        // returns.
        target.Assign(const_cast<Xe_Dataset*>(&received), 4);
        EXPECT_EQ(c.afterAssign, Redraws());
        EXPECT_TRUE(own.host.Reasons("t").empty());
        target.Assign(const_cast<Xe_Dataset*>(&received), 5);
        EXPECT_EQ(c.afterLoad, Redraws());
        DestroyWindow(grid.window);
    }
    // A failed assignment pauses nothing.
    Redraws().clear();
    BoundComponent grid;
    grid.window = GridWindow(kGrid);
    form.Hold(grid, u"g2");
    Xe_BindInfo record;
    record.Target = &grid;
    ds.AddBind(record);
    ds.Assign(nullptr, 4);
    EXPECT_TRUE(Redraws().empty());
    DestroyWindow(grid.window);
}

} // namespace
