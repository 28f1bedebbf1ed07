// The calendar's value on forms built from documents: TODAY, refusals by CanChange,
// the write-back of bound values and what a bound calendar compares with, the month
// it shows without a value, what the window is told, and the window kind changed
// inside an event.
#include "calendar_fixtures.h"

namespace {

using namespace caltest;

// Result codes with the top bit set. The cast makes them negative ints, so they can be compared
// with the LONG a property write returns and passed to form->Reported, which counts how often a
// code was reported.
const int kBadArgument = (int)0x83b01008;
const int kBusy = (int)0x83b01030;
const int kNoColumn = (int)0x83b01109;

// The first three handlers differ in what they return: the number 0, the text "0", and nothing.
// Just the number counts as a refusal, so fnText and fnNothing let a change through.
const char16_t kHandlers[] = u"function fnRefuse(obj, before, now) { return 0; }\n"
                             u"function fnText(obj, before, now) { return \"0\"; }\n"
                             u"function fnNothing(obj, before, now) { }\n"
                             u"function fnChanged(obj, before, now) { }\n";

// CanChange and OnChanged among the events of the form (its datasets' too).
class CalendarValue : public CalendarOnForm {
protected:
    // Keeps the order in which the two events were raised, which Events(name) cannot show because
    // it is asked for one name at a time. rfind with position 0 matches a prefix, so an entry that
    // merely contains "OnChanged(" further on is left out.
    std::vector<std::string> ValueEvents() const {
        std::vector<std::string> out;
        for (const std::string& e : form->events)
            if (e.rfind("CanChange(", 0) == 0 || e.rfind("OnChanged(", 0) == 0) out.push_back(e);
        return out;
    }
};

// fnNothing returns nothing and so never refuses. Tests with this binding see CanChange in the
// event list while the assignment still goes through.
std::u16string Bound(const char16_t* column) {
    return u"BindDataset='ds' Column='" + std::u16string(column) +
           u"' CanChange='fnNothing' OnChanged='fnChanged'";
}

// Writes an ordinary date before each spelling of TODAY so that the assignment is a real change
// from 20200101 to 20240315. The resolved date is what Value reads and what the window is given,
// while ReqCache saves the word in capitals whatever case was written.
TEST_F(CalendarValue, TodayInAnyCaseIsThePinnedDateAndIsKeptAsTodayWhereItIsWritten) {
    ASSERT_EQ(0, Build(CalendarXml(u"c1", u"OnChanged='fnChanged'"), kHandlers));
    for (const WCHAR* today : {u"today", u"TODAY", u"ToDaY"}) {
        SCOPED_TRACE(U8(today));
        ASSERT_EQ(0, Put(u"c1", u"Value", u"20200101"));
        ASSERT_EQ(0, Put(u"c1", u"Value", today));
        EXPECT_EQ("20240315", Prop(u"c1", u"Value"));
        EXPECT_EQ("SetValue(20240315,0)", Log().Of("SetValue").back());
        Xe_NamedStrList saved;
        form->Part(u"c1")->ReqCache(saved);
        EXPECT_EQ("TODAY", U8(saved.GetItem(u"Value")->Str()));
    }
    EXPECT_EQ("OnChanged(20200101,20240315)", form->events.back());

    // A calendar in design time reads TODAY back.
    Xe_CalendarEx designed;
    // This calendar is made by hand, with 1 as the last argument of CreateComponent, and not by
    // the form's document. The test therefore has to call DestroyComponent itself before the local
    // object goes out of scope.
    designed.InitObject(form, Xe_WString(u"XeCalendarEx"));
    Xe_NamedStrList attributes;
    attributes.AddStr(u"Value", u"Today", 0);
    designed.CreateComponent(Xe_WString(u"d1"), &attributes, nullptr, 30, 1);
    Xe_Variant read;
    ASSERT_EQ(0, designed.GetProperty(u"Value", nullptr, read));
    EXPECT_EQ("TODAY", Text(read));
    designed.DestroyComponent();
}

// The old value is 20240101 in each case and 20241231 is assigned. CanChange is raised once each
// time. With fnRefuse the value stays and OnChanged is not raised; with the other two the new date
// is taken and OnChanged follows once.
TEST_F(CalendarValue, OnlyTheNumberZeroFromCanChangeKeepsTheOldValue) {
    struct Case {
        const char16_t* handler;
        const char* value;
        size_t changedEvents;
    } cases[] = {
        {u"fnRefuse", "20240101", 0},
        {u"fnText", "20241231", 1},
        {u"fnNothing", "20241231", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.handler));
        NewForm();
        ASSERT_EQ(
            0, Build(CalendarXml(u"c1", u"Value='20240101' CanChange='" +
                                            std::u16string(c.handler) + u"' OnChanged='fnChanged'"),
                     kHandlers));
        // The assignment returns 0 even when the handler refuses it, so a caller learns of the
        // refusal by reading Value back, not from the result.
        ASSERT_EQ(0, Put(u"c1", u"Value", u"20241231"));
        EXPECT_EQ(c.value, Prop(u"c1", u"Value"));
        EXPECT_EQ(std::vector<std::string>{"CanChange(20240101,20241231)"}, Events("CanChange"));
        EXPECT_EQ(c.changedEvents, Events("OnChanged").size());
        // The window shows what the component holds.
        EXPECT_EQ("SetValue(" + std::string(c.value) + ",0)", Log().Of("SetValue").back());
    }
}

// The steps build on one another: each starts with the value and the cell the step before it left.
// Reordering them or taking one out changes what the later ones compare.
TEST_F(CalendarValue, ABoundCalendarComparesWithTheColumnAndWritesOnlyAChange) {
    const std::u16string head = Datasets(Dataset(u"ds", {u"d"}, {{u"20240101"}}));
    ASSERT_EQ(0, Build(CalendarXml(u"c1", Bound(u"d")), kHandlers, head));
    Xe_DatasetComp* ds = form->GetDatasetComp(u"ds");
    ASSERT_NE(nullptr, ds);
    ASSERT_EQ(0, ds->GetRowPosition());
    // The cell changed behind the calendar's back, as another writer leaves it.
    auto cellBecomes = [&](const WCHAR* text) {
        // Writes row 0, column 0 of the dataset beneath the component. The calendar goes on
        // holding its old value, which is how the steps get a held value and a cell that differ.
        Xe_Variant value(text);
        ds->GetDataset()->SetColumn(0, 0, &value);
    };

    struct Step {
        const char* name;
        const WCHAR* cell; // null: as it is
        const WCHAR* value;
        std::vector<std::string> events;
        const char* cellAfter;
    } steps[] = {
        {"the column's own value", nullptr, u"20240101", {}, "20240101"},
        // The value already held while the row holds another: OnChanged with both
        // texts the same, nothing written.
        {"the held value, another in the row",
         u"20240202",
         u"20240101",
         {"OnChanged(20240101,20240101)"},
         "20240202"},
        {"another value",
         nullptr,
         u"20240315",
         {"CanChange(20240101,20240315)", "OnChanged(20240101,20240315)"},
         "20240315"},
        // Unless it is today's date: that goes through CanChange and the write.
        {"today held, another in the row",
         u"20240202",
         u"20240315",
         {"CanChange(20240315,20240315)", "OnChanged(20240315,20240315)"},
         "20240315"},
    };
    // Sets the held value the first step relies on. Events raised here do not count, since the
    // loop clears the list before each assignment.
    ASSERT_EQ(0, Put(u"c1", u"Value", u"20240101"));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // In the second step the cell becomes 20240202 while the calendar holds 20240101.
        // Assigning 20240101 differs from the cell but equals the held value, so OnChanged comes
        // alone and the cell stays 20240202. In the fourth step the held 20240315 is the pinned
        // today, so the same situation runs CanChange and writes the cell.
        if (step.cell) cellBecomes(step.cell);
        form->events.clear();
        ASSERT_EQ(0, Put(u"c1", u"Value", step.value));
        EXPECT_EQ(step.events, ValueEvents());
        EXPECT_EQ(step.cellAfter, form->Cell(u"ds", u"d"));
        EXPECT_EQ(U8(step.value), Prop(u"c1", u"Value"));
    }
}

// The third case names a missing column as the second does, but its dataset has no rows: the
// assignment returns 0 and reports nothing. Where there is a row, the missing column gives -1 and
// two reports. The value stays in all three cases.
TEST_F(CalendarValue, AMissingDatasetOrColumnLeavesTheValue) {
    const std::u16string rows = Datasets(Dataset(u"ds", {u"d"}, {{u"20240101"}}));
    const std::u16string empty = Datasets(Dataset(u"ds", {u"d"}, {}));
    struct Case {
        const char* name;
        std::u16string head;
        std::u16string binding;
        LONG result;
        int reported; // 0x83b01109: by the edit check and by the assignment
    } cases[] = {
        {"no dataset of that id", u"", Bound(u"d"), 0, 0},
        {"a column of no dataset", rows, Bound(u"x"), -1, 2},
        {"a dataset without rows", empty, Bound(u"x"), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewForm();
        ASSERT_EQ(0,
                  Build(CalendarXml(u"c1", u"Value='20230303' " + c.binding), kHandlers, c.head));
        // The value is read here and not assumed to be the 20230303 of the document, because the
        // binding may have a say while the form is built. Clearing events and codes next keeps
        // what Build raised out of the counts.
        const std::string before = Prop(u"c1", u"Value");
        form->events.clear();
        form->codes.clear();
        EXPECT_EQ(c.result, Put(u"c1", u"Value", u"20240909"));
        EXPECT_EQ(before, Prop(u"c1", u"Value"));
        EXPECT_TRUE(ValueEvents().empty());
        EXPECT_EQ(c.reported, form->Reported(kNoColumn));
    }
}

// A value equal to the calendar's own id is accepted with 0 but not taken as a date. The whole
// window log must stay empty, so a repaint or a repeated SetValue would fail the test as well.
TEST_F(CalendarValue, TheOwnIdAsValueChangesNothing) {
    ASSERT_EQ(0, Build(CalendarXml(u"c1", u"Value='20240101' OnChanged='fnChanged'"), kHandlers));
    ASSERT_EQ(0, Put(u"c1", u"Value", u"c1"));
    EXPECT_EQ("20240101", Prop(u"c1", u"Value"));
    EXPECT_TRUE(Log().calls.empty());
    EXPECT_TRUE(ValueEvents().empty());
}

// The rows run on one calendar, so a refused row must show the month of the row before it: 202413
// leaves 202311. A year alone takes its month from the pinned date, giving 202403 for 2024. The
// same short form written to Value names no month, so 2022 shows today's 202403.
TEST_F(CalendarValue, TheShownMonthFollowsTheValueAndRefusesAMonthOutOfRange) {
    ASSERT_EQ(0, Build(CalendarXml(u"c1")));
    struct Case {
        const WCHAR* property;
        const WCHAR* value;
        LONG result;
        const char* shown;
    } cases[] = {
        {u"DisplayDate", u"2024", 0, "202403"},              // a year alone
        {u"DisplayDate", u"20231120", 0, "202311"},          // a date: year and month
        {u"DisplayDate", u"202413", kBadArgument, "202311"}, // month 13: unchanged
        {u"DisplayDate", u"  ", 0, "202403"},
        {u"DisplayDate", u"19990101", 0, "199901"},
        {u"Value", u"20220815", 0, "202208"}, // the value moves it
        {u"Value", u"", 0, "202403"},         // no value: today's month
        {u"Value", u"2022", 0, "202403"},     // too short to name a month
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.property) + "=" + U8(c.value));
        form->codes.clear();
        EXPECT_EQ(c.result, Put(u"c1", c.property, c.value));
        EXPECT_EQ(c.shown, Prop(u"c1", u"DisplayDate"));
        EXPECT_EQ(c.result ? 1 : 0, form->Reported(kBadArgument));
    }
    // The last SetDisplayDate call is still the one for 19990101 although three Value rows came
    // after it. Those moved the shown month without a further SetDisplayDate call to the window.
    EXPECT_EQ(std::vector<std::string>{"SetDisplayDate(19990101)"},
              std::vector<std::string>{Log().Of("SetDisplayDate").back()});
}

TEST_F(CalendarValue, MonthOnlyIsRefusedWhileAnEventOfTheCalendarRuns) {
    ASSERT_EQ(0, Build(CalendarXml(u"c1", u"OnChanged='fnChanged'"), kHandlers));
    LONG inside = 0;
    // The callback runs while the assignment below is still inside OnChanged, so this MonthOnly
    // write is nested in an event of the same calendar. Its result is kept in a local and checked
    // after the assignment has returned.
    form->onEvent = [&](XE_SENDMSG& message) {
        if (U8(message.strEventName) == "OnChanged")
            inside = form->Part(u"c1")->SetProperty(u"MonthOnly", nullptr, Xe_Variant(u"TRUE"));
    };
    TestWindow* before = Window(u"c1");
    ASSERT_EQ(0, Put(u"c1", u"Value", u"20240101"));
    EXPECT_EQ(kBusy, inside);
    EXPECT_EQ(1, form->Reported(kBusy));
    EXPECT_EQ("0", Prop(u"c1", u"MonthOnly"));
    EXPECT_EQ(before, Window(u"c1"));
    // The callback holds a reference to the local result variable, so it is dropped before the
    // test ends. It also must not run during the MonthOnly change that follows.
    form->onEvent = nullptr;

    // Outside an event the other window kind takes the window's place.
    ASSERT_EQ(0, Put(u"c1", u"MonthOnly", u"1"));
    ASSERT_NE(nullptr, Window(u"c1"));
    EXPECT_TRUE(Window(u"c1")->IsMonth());
    // One live window object means the old one was freed when the month window replaced it. The
    // component's width and height then read 227 and 161.
    EXPECT_EQ(1, Log().live);
    EXPECT_EQ(227, (int)std::stoi(Prop(u"c1", u"Width")));
    EXPECT_EQ(161, (int)std::stoi(Prop(u"c1", u"Height")));
}

// The enabled state is checked after an assignment, not right after the row moves. With no current
// row the assignment returns 0 and disables the window; back on row 0 the next one enables it and
// writes 20240606 to the cell.
TEST_F(CalendarValue, TheWindowIsDisabledWhileTheBoundRowCannotBeEdited) {
    const std::u16string head = Datasets(Dataset(u"ds", {u"d"}, {{u"20240101"}}));
    ASSERT_EQ(0, Build(CalendarXml(u"c1", Bound(u"d")), kHandlers, head));
    Xe_DatasetComp* ds = form->GetDatasetComp(u"ds");
    ds->SetRowPosition(-1); // no current row
    EXPECT_EQ(0, Put(u"c1", u"Value", u"20240505"));
    EXPECT_EQ("EnableWindow(0)", Log().Of("EnableWindow").back());
    EXPECT_FALSE(IsWindowEnabled(Window(u"c1")->m_hWnd));
    ds->SetRowPosition(0);
    EXPECT_EQ(0, Put(u"c1", u"Value", u"20240606"));
    EXPECT_EQ("EnableWindow(1)", Log().Of("EnableWindow").back());
    EXPECT_EQ("20240606", form->Cell(u"ds", u"d"));
}

// Gives the test window a value of its own and then lets OnApplyData fetch it. The component takes
// it like an assignment, so OnChanged carries the old and the new date.
TEST_F(CalendarValue, ApplyDataTakesTheWindowsValue) {
    ASSERT_EQ(0, Build(CalendarXml(u"c1", u"Value='20240101' OnChanged='fnChanged'"), kHandlers));
    Log().value = u"20241024";
    Xe_Variant unused;
    EXPECT_EQ(0, form->Part(u"c1")->OnApplyData(nullptr, unused));
    EXPECT_EQ("20241024", Prop(u"c1", u"Value"));
    EXPECT_EQ(std::vector<std::string>{"OnChanged(20240101,20241024)"}, Events("OnChanged"));
    // Text writes reach the value too.
    ASSERT_EQ(0, Put(u"c1", u"Text", u"20250101"));
    EXPECT_EQ("20250101", Prop(u"c1", u"Value"));
}

// Creation can fail at two points. Without a window object nothing is left to free, so the live
// count is 0. If the object exists but its window cannot be made, the object stays with the
// component and the count is 1 until the form goes.
TEST_F(CalendarValue, WithoutAWindowTheCalendarIsNotMade) {
    struct Case {
        const char* name;
        bool noMaker;
        bool failCreate;
        int live; // window objects left after the form built
    } cases[] = {
        {"no window object", true, false, 0},
        {"a window object whose window cannot be made", false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewForm();
        Log().failCreate = c.failCreate;
        // Setting the makers returns the earlier ones, which are put back at the end of the pass.
        // The second case just reads the current makers, so the same restoring line changes
        // nothing there. Left in place, the failing makers would reach later tests.
        const Xe_CalendarWindowMakers before =
            c.noMaker ? XeCalendarSetWindowMakers({&MakeNoWindow, &MakeNoWindow})
                      : XeCalendarGetWindowMakers();
        Build(CalendarXml(u"c1"));
        EXPECT_EQ(nullptr, form->Wnd(u"c1"));
        EXPECT_EQ(c.live, Log().live);
        XeCalendarSetWindowMakers(before);
        Log().failCreate = false;
    }
    // The form deleted the component, and it the object that never got a window.
    NewForm();
    EXPECT_EQ(0, Log().live);
}

} // namespace
