// The library's month calendar on forms of documents, stand-alone (MonthOnly): its
// metrics, grid and hit testing, what it paints, the arrows held on the clock, the
// selection and range, the month moving the day along, the value it shows and binds,
// and the events scripts see (15 March 2024, UTC, the synthetic test font).
#include "month_fixtures.h"

namespace {

using namespace monthtest;

class MonthCalendar : public MonthOnForm {};

constexpr COLORREF kGrey = RGB(160, 160, 160);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST_F(MonthCalendar, TheCellFitsTheLongestTitleOrTheDayGrid) {
    struct Case {
        const char16_t* format;
        bool titleWins;
    } cases[] = {
        // The week-day names set the pitch: with the test font the grid is wider.
        {u"MMMM yyyy", false},
        {u"MMMM yyyy, MMMM", true},
        {u"yy", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.format));
        Make(u"Border='None' Value='20240315' MonthPickerFormat='" + std::u16string(c.format) + u"'");
        CMonthCalendarCtrlEx* m = Month();
        // The titles measured here, with the calendar's own header font.
        HDC dc = GetDC(m->m_hWnd);
        if (HFONT font = Calendar(u"c")->GetHeaderFontHandle()) SelectObject(dc, font);
        int widest = 0;
        for (int month = 1; month <= 12; ++month) {
            const Xe_WString t = XeCalendarFormatMonth(Calendar(u"c"), 2000, month);
            SIZE s{};
            GetTextExtentPoint32W(dc, t, t.GetLength(), &s);
            widest = std::max(widest, (int)s.cx);
        }
        ReleaseDC(m->m_hWnd, dc);
        const int grid = (m->daySpacingWidth + m->dayNumberWidth) * 7 + 4;
        EXPECT_EQ(c.titleWins, widest + 30 > grid + 20);
        EXPECT_EQ(std::max(widest + 30, grid + 20), m->cellWidth);
        EXPECT_EQ((m->cellWidth - grid) / 2, m->gridInset);
        // Unbordered, the window and the component take one cell's size.
        RECT r{};
        GetWindowRect(m->m_hWnd, &r);
        EXPECT_EQ(m->cellWidth, r.right - r.left);
        EXPECT_EQ(m->cellHeight, r.bottom - r.top);
        EXPECT_EQ(N(m->cellWidth), Prop(u"c", u"Width"));
    }
    // A border adds its allowance on each side.
    Make(u"Border='Flat' Value='20240315'");
    EXPECT_EQ(Month()->cellWidth + 2, Month()->GetIdealSize().cx);
    Make(u"Border='Sunken' Value='20240315'");
    EXPECT_EQ(Month()->cellHeight + 4, Month()->GetIdealSize().cy);
}

TEST_F(MonthCalendar, TheGridStartsOnTheSundayOnOrBeforeTheFirst) {
    struct Case {
        const char16_t* value;
        const char* gridStart;
        const char* lastPlace; // the 42nd place of the grid, a day of the next month
    } cases[] = {
        {u"20240915", "20240901", "20241012"}, // a Sunday 1st starts the grid
        {u"20240315", "20240225", "20240406"},
        {u"20150210", "20150201", "20150314"}, // 28 days from a Sunday: two weeks after
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.value));
        Make(u"Border='None' Value='" + std::u16string(c.value) + u"'");
        CMonthCalendarCtrlEx* m = Month();
        EXPECT_EQ(c.gridStart, U8(m->GetGridStart(0, 0).ToString()));
        const Xe_DateTime last(m->GetGridStart(0, 0).ToDouble() + 41);
        EXPECT_EQ(c.lastPlace, U8(last.ToString()));
        // A single month is the first and the last: its trailing days answer.
        XE_CALHITTEST hit;
        hit.x = Centre(DayBox(m, last)).x;
        hit.y = Centre(DayBox(m, last)).y;
        ASSERT_EQ(1, m->HitTest(hit));
        EXPECT_EQ(XECALHT_DAYNEXT, hit.flags);
        EXPECT_EQ(c.lastPlace, U8(hit.date.ToString()));
    }
}

TEST_F(MonthCalendar, HitTestingNamesThePartUnderThePoint) {
    Make(u"Border='None' Value='20240315'");
    CMonthCalendarCtrlEx* m = Month();
    struct Case {
        const char* name;
        POINT at;
        int answer, flags;
        const char* date;
    } cases[] = {
        {"previous arrow", PrevPoint(m), 1, XECALHT_TITLEBTNPREV, ""},
        {"next arrow, same band", NextPoint(m), 1, XECALHT_TITLEBTNNEXT, ""},
        {"month text", TitlePoint(m), 1, XECALHT_TITLEMONTH, ""},
        {"title beside the text", POINT{m->cellWidth / 2, 1}, 1, XECALHT_TITLE, ""},
        {"a day", DayPoint(m, 2024, 3, 20), 1, XECALHT_DAY, "20240320"},
        {"a day of the month before", DayPoint(m, 2024, 2, 26), 1, XECALHT_DAYPREV, "20240226"},
        {"left of the grid", POINT{1, DayPoint(m, 2024, 3, 20).y}, 0, 0, ""},
        {"outside", POINT{m->cellWidth + 5, 5}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XE_CALHITTEST hit;
        hit.x = c.at.x;
        hit.y = c.at.y;
        EXPECT_EQ(c.answer, m->HitTest(hit));
        EXPECT_EQ(c.flags, hit.flags);
        EXPECT_EQ(c.date, *c.date ? U8(hit.date.ToString()) : std::string());
    }
    // Without UseTrailingDay a neighbour's day is no place to click.
    Make(u"Border='None' Value='20240315' UseTrailingDay='false'");
    XE_CALHITTEST hit;
    hit.x = DayPoint(Month(), 2024, 2, 26).x;
    hit.y = DayPoint(Month(), 2024, 2, 26).y;
    EXPECT_EQ(0, Month()->HitTest(hit));
}

TEST_F(MonthCalendar, DaysArePaintedInTheColoursOfTheirKind) {
    struct Case {
        const char* name;
        const char16_t* extra;
        int year, month, day;
        COLORREF present;
        COLORREF absent;
    } cases[] = {
        {"a trailing Sunday is grey", u"", 2024, 2, 25, kGrey, kRed},
        {"a Sunday of the month is red", u"", 2024, 3, 3, kRed, kGrey},
        {"a Saturday is blue", u"", 2024, 3, 2, kBlue, kRed},
        {"a trailing colour replaces the grey", u"TrailingTextColor='#00ff00'", 2024, 2, 25,
         RGB(0, 255, 0), kGrey},
        {"a selected trailing day takes the clicked colour first",
         u"Value='20240225' ClickedTextColor='#ff00ff' TrailingTextColor='#00ff00'", 2024, 2, 25,
         RGB(255, 0, 255), RGB(0, 255, 0)},
        {"the selection is filled", u"ClickedBkColor='#ffff00'", 2024, 3, 15, RGB(255, 255, 0),
         kGrey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(u"Border='None' DisplayDate='202403' " + std::u16string(c.extra) +
             (std::u16string(c.extra).find(u"Value=") == std::u16string::npos ? u" Value='20240315'"
                                                                              : u""));
        CMonthCalendarCtrlEx* m = Month();
        // A selection of February still shows March.
        m->SetDisplayDate(Xe_WString(u"202403"));
        EXPECT_EQ("202403", Shown(m));
        const Picture p = Paint(m->m_hWnd);
        const RECT box = DayBox(m, Xe_DateTime(c.year, c.month, c.day, 0, 0, 0));
        EXPECT_TRUE(p.Holds(box, c.present));
        EXPECT_FALSE(p.Holds(box, c.absent));
    }
}

TEST_F(MonthCalendar, TodayIsFramedOnlyInTheTodayColour) {
    const std::u16string days =
        Datasets(Dataset(u"days", {u"d", u"b", u"r"},
                         {{u"20240315", u"", u"#00ff00"}, {u"20240320", u"#00ffff", u"#ff00ff"}}));
    const std::u16string rules = u"InnerDataset='days' DateColumn='d' BackColorColumn='b' "
                                 u"RoundColorColumn='r' Border='None' Value='20240301' ";
    Make(rules, u"", days);
    CMonthCalendarCtrlEx* m = Month();
    Picture p = Paint(m->m_hWnd);
    // Today (the 15th) has a rule's round colour, which today does not draw.
    EXPECT_FALSE(p.Holds(DayBox(m, Xe_DateTime(2024, 3, 15, 0, 0, 0)), RGB(0, 255, 0)));
    // Another day of a rule gets the rule's fill and frame.
    const RECT ruled = DayBox(m, Xe_DateTime(2024, 3, 20, 0, 0, 0));
    EXPECT_TRUE(p.Holds(ruled, RGB(0, 255, 255)));
    EXPECT_TRUE(p.Holds(ruled, RGB(255, 0, 255)));
    Make(rules + u"TodayColor='#ff8000'", u"", days);
    m = Month();
    p = Paint(m->m_hWnd);
    const RECT today = DayBox(m, Xe_DateTime(2024, 3, 15, 0, 0, 0));
    EXPECT_TRUE(p.Holds(today, RGB(255, 128, 0)));
    EXPECT_FALSE(p.Holds(today, RGB(0, 255, 0)));
}

TEST_F(MonthCalendar, ASingleMonthShowsBothArrowsInItsTitle) {
    Make(u"Border='None' Value='20240315'");
    CMonthCalendarCtrlEx* m = Month();
    const Picture p = Paint(m->m_hWnd);
    const int d = (m->titleHeight + 12) / 5;
    EXPECT_TRUE(p.Holds(RECT{4, 0, 4 + d + 1, m->titleHeight}, RGB(0, 0, 0)));
    EXPECT_TRUE(p.Holds(RECT{m->cellWidth - 4 - d - 1, 0, m->cellWidth - 4, m->titleHeight},
                        RGB(0, 0, 0)));
}

// ---- the mouse

TEST_F(MonthCalendar, AHeldArrowStepsAtOnceAfterTheDelayAndAtTheRepeatRate) {
    Make(u"Border='None' Value='20240315'");
    CMonthCalendarCtrlEx* m = Month();
    const HWND hwnd = m->m_hWnd;
    auto wait = [](int ms) {
        xeport::ClockAdvance(ms);
        edittest::Pump();
    };
    Press(hwnd, NextPoint(m));
    EXPECT_EQ("202404", Shown(m));
    // The keyboard delay setting 1: (1 + 1) x 250 ms; the speed 31: 10000 / 180 ms.
    wait(499);
    EXPECT_EQ("202404", Shown(m));
    wait(1);
    wait(54);
    EXPECT_EQ("202404", Shown(m));
    wait(1);
    EXPECT_EQ("202405", Shown(m));
    wait(55);
    EXPECT_EQ("202406", Shown(m));
    // Off the arrow the repeat pauses, and goes on when the mouse is back.
    const POINT off = DayPoint(m, 2024, 6, 12);
    SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(off.x, off.y));
    wait(55 * 3);
    EXPECT_EQ("202406", Shown(m));
    SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(NextPoint(m).x, NextPoint(m).y));
    wait(55);
    EXPECT_EQ("202407", Shown(m));
    Release(hwnd, NextPoint(m));
    wait(55 * 3);
    EXPECT_EQ("202407", Shown(m));
    EXPECT_EQ("202407", Prop(u"c", u"DisplayDate"));
    // The previous arrow steps back.
    Click(hwnd, PrevPoint(m));
    EXPECT_EQ("202406", Shown(m));
}

TEST_F(MonthCalendar, AClickSelectsTheDayAndATrailingDayShowsItsMonth) {
    const std::u16string script = u"function fnDay(obj, t) {}\nfunction fnChanged(obj, o, n) {}\n";
    Make(u"Border='None' Value='20240315' OnDayClick='fnDay' OnChanged='fnChanged'", script);
    CMonthCalendarCtrlEx* m = Month();
    form->events.clear();
    Click(m->m_hWnd, DayPoint(m, 2024, 3, 20));
    EXPECT_EQ("20240320", Prop(u"c", u"Value"));
    EXPECT_EQ((std::vector<std::string>{"OnDayClick(20240320)"}), Events("OnDayClick"));
    EXPECT_EQ((std::vector<std::string>{"OnChanged(20240315,20240320)"}), Events("OnChanged"));
    Click(m->m_hWnd, DayPoint(m, 2024, 4, 2));
    EXPECT_EQ("20240402", Prop(u"c", u"Value"));
    EXPECT_EQ("202404", Shown(m));
}

TEST_F(MonthCalendar, AShiftClickInRangeModeSelectsFromTheAnchor) {
    // The time format makes a bordered range calendar.
    Make(u"Border='None' Value='20240315' DateFormat='TIME' OnDayClick='fnDay' "
         u"ClickedBkColor='#ffff00'",
         u"function fnDay(obj, t) {}\n");
    CMonthCalendarCtrlEx* m = Month();
    ASSERT_EQ(XECALS_RANGE | XECALS_BORDER, m->style & (XECALS_RANGE | XECALS_BORDER));
    auto at = [&](int day) {
        POINT p = DayPoint(m, 2024, 3, day);
        return POINT{p.x + 4, p.y + 4};
    };
    form->events.clear();
    Click(m->m_hWnd, at(10));
    Click(m->m_hWnd, at(5), MK_SHIFT);
    // Both ends are told as the earlier and the later day.
    EXPECT_EQ("20240310", Prop(u"c", u"Value"));
    EXPECT_EQ((std::vector<std::string>{"OnDayClick(20240310)", "OnDayClick(20240310)"}),
              Events("OnDayClick"));
    // Every day of the range, both ends included, is filled.
    const Picture p = Paint(m->m_hWnd);
    for (int day : {4, 5, 7, 10, 11}) {
        const Xe_DateTime date(2024, 3, day, 0, 0, 0);
        EXPECT_EQ(day >= 5 && day <= 10, m->IsDateSelected(date)) << day;
        // A day's frame reaches one pixel into its neighbours: their inside only.
        RECT inside = DayBox(m, date);
        InflateRect(&inside, -2, -2);
        EXPECT_EQ(day >= 5 && day <= 10, p.Holds(inside, RGB(255, 255, 0))) << day;
    }
    // Without Shift the anchor starts again.
    Click(m->m_hWnd, at(20));
    EXPECT_EQ(0, m->IsDateSelected(Xe_DateTime(2024, 3, 10, 0, 0, 0)));
    EXPECT_EQ("20240320", Prop(u"c", u"Value"));
}

TEST_F(MonthCalendar, AnAutoDaySelectMovesTheDayWithTheMonth) {
    struct Case {
        const char16_t* daySelect;
        const char* value; // after the next arrow
    } cases[] = {
        {u"Auto", "20240229"}, // 31 January has no February day: the last one
        {u"auto", "20240131"}, // only the exact name moves the day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.daySelect));
        Make(u"Border='None' Value='20240131' DaySelect='" + std::u16string(c.daySelect) + u"'");
        Click(Month()->m_hWnd, NextPoint(Month()));
        EXPECT_EQ("202402", Shown(Month()));
        EXPECT_EQ(c.value, Prop(u"c", u"Value"));
    }
}

// ---- the value shown and bound

TEST_F(MonthCalendar, OnlyADateTextSelectsAndIsHandedOn) {
    struct Case {
        const char16_t* text;
        const char* selection; // empty: none
        const char* value;     // the component's value afterwards
    } cases[] = {
        {u"20240320", "20240320", "20240320"},
        {u"20240320101500", "20240320101500", "20240320101500"},
        {u"", "", ""},
        {u"no date", "", ""},
        {u"20240230", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.text));
        Make(u"Border='None' Value=''", u"function fnChanged(obj, o, n) {}\n");
        form->events.clear();
        Month()->SetValue(Xe_WString(c.text), 0);
        EXPECT_EQ(c.selection, XeCalendarIsValidDate(Month()->selection)
                                   ? U8(Month()->selection.ToString())
                                   : std::string());
        EXPECT_EQ(c.value, Prop(u"c", u"Value"));
    }
    // The getters answer nothing without a selection.
    Make(u"Border='None' Value=''");
    for (const WCHAR* name : {u"GetYear", u"GetMonth", u"GetDay", u"GetStartOfWeek", u"GetEndOfWeek"})
        EXPECT_EQ("", Prop(u"c", name)) << U8(name);
    Make(u"Border='None' Value='20130417'");
    EXPECT_EQ("2013", Prop(u"c", u"GetYear"));
    EXPECT_EQ("04", Prop(u"c", u"GetMonth"));
    EXPECT_EQ("17", Prop(u"c", u"GetDay"));
    EXPECT_EQ("20130414", Prop(u"c", u"GetStartOfWeek"));
    EXPECT_EQ("20130420", Prop(u"c", u"GetEndOfWeek"));
}

TEST_F(MonthCalendar, ABoundCalendarSelectsTheRowsDateAndWritesNothingForAnEmptyOne) {
    struct Case {
        const char16_t* cell;
        const char* shown;
        const char* selection;
    } cases[] = {
        {u"20231120", "202311", "20231120"},
        // An empty date keeps its cell empty; the month is the current one.
        {u"", "202403", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.cell));
        Make(u"Border='None' BindDataset='ds' Column='d' OnChanged='fnChanged'",
             u"function fnChanged(obj, o, n) {}\n",
             Datasets(Dataset(u"ds", {u"d"}, {{c.cell}})));
        EXPECT_EQ(c.shown, Shown(Month()));
        EXPECT_EQ(c.selection, XeCalendarIsValidDate(Month()->selection)
                                   ? U8(Month()->selection.ToString())
                                   : std::string());
        Xe_Variant cell;
        form->GetDatasetComp(Xe_WString(u"ds"))->GetColumn(Xe_WString(u"d"), cell, 0);
        EXPECT_EQ(U8(c.cell), cell.vt == XE_VAR_NULL ? std::string() : U8(cell.ToString()));
        EXPECT_TRUE(Events("OnChanged").empty());
    }
    // Clearing the value from script leaves no day selected and sets no date either.
    Make(u"Border='None' Value='20240320'");
    ASSERT_EQ(0, Put(u"c", u"Value", u""));
    EXPECT_EQ("", Prop(u"c", u"Value"));
    EXPECT_FALSE(XeCalendarIsValidDate(Month()->selection));
    EXPECT_EQ("", Prop(u"c", u"GetDay"));
    EXPECT_EQ("202403", Shown(Month()));
    // A day clicked is written to the bound row.
    Make(u"Border='None' BindDataset='ds' Column='d'", u"",
         Datasets(Dataset(u"ds", {u"d"}, {{u"20231120"}})));
    Click(Month()->m_hWnd, DayPoint(Month(), 2023, 11, 8));
    Xe_Variant cell;
    form->GetDatasetComp(Xe_WString(u"ds"))->GetColumn(Xe_WString(u"d"), cell, 0);
    EXPECT_EQ("20231108", U8(cell.ToString()));
}

TEST_F(MonthCalendar, DisplayDateChoosesTheShownMonth) {
    struct Case {
        const char16_t* extra;
        const char* shown;
    } cases[] = {
        {u"Value='' DisplayDate='TODAY'", "202403"},
        {u"Value='' DisplayDate='today'", "202403"},
        // Made without a value, the calendar shows the current month.
        {u"Value='' DisplayDate='199912'", "202403"},
        {u"Value='20230105' DisplayDate='199912'", "202301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.extra));
        Make(u"Border='None' " + std::u16string(c.extra));
        EXPECT_EQ(c.shown, Shown(Month()));
    }
    Make(u"Border='None' Value=''");
    ASSERT_EQ(0, Put(u"c", u"DisplayDate", u"200102"));
    EXPECT_EQ("200102", Shown(Month()));
    // A text of no month leaves the shown one.
    Month()->SetDisplayDate(Xe_WString(u"2024xx"));
    EXPECT_EQ("200102", Shown(Month()));
    // January of the year 0 has no first day the calendar knows: the current month
    // stands in for it, in the grid and its title.
    ASSERT_EQ(0, Put(u"c", u"DisplayDate", u"000001"));
    EXPECT_EQ("000001", Shown(Month()));
    EXPECT_EQ("20240301", U8(Month()->GetMonthStart(0, 0).ToString()));
    EXPECT_EQ("20240225", U8(Month()->GetGridStart(0, 0).ToString()));
}

TEST_F(MonthCalendar, ItsFocusEventsFireOnceEachWayAndKeysReachTheComponent) {
    NewForm();
    ASSERT_EQ(0, Build(u"<XeCalendarEx Id='c' Left='10' Top='20' Width='120' Height='22' "
                       u"MonthOnly='true' Border='None' Value='20240315' OnFocus='fnIn' "
                       u"OnKillFocus='fnOut' OnKeyDown='fnKey'/>" +
                           CalendarXml(u"d", u"Top='250'"),
                       u"function fnIn(obj) {}\nfunction fnOut(obj) {}\n"
                       u"function fnKey(obj, k, s, c, a) {}\n"));
    CMonthCalendarCtrlEx* m = Month();
    ASSERT_NE(nullptr, m);
    form->events.clear();
    Click(m->m_hWnd, DayPoint(m, 2024, 3, 20));
    Click(m->m_hWnd, DayPoint(m, 2024, 3, 21));
    EXPECT_EQ(m->m_hWnd, GetFocus());
    EXPECT_EQ(1u, Events("OnFocus").size());
    SendMessageW(m->m_hWnd, WM_KEYDOWN, 'A', 1);
    EXPECT_EQ(1u, Events("OnKeyDown").size());
    SetFocus(Calendar(u"d")->GetWindowHandle());
    EXPECT_EQ(1u, Events("OnKillFocus").size());
    EXPECT_EQ(1u, Events("OnFocus").size());
}

TEST_F(MonthCalendar, SettingsAndStyleChangesReachTheShownMonth) {
    Make(u"Border='None' Value='20240315'");
    CMonthCalendarCtrlEx* m = Month();
    const int before = m->cellWidth;
    // A wider day spacing lays the month out again; the component takes its size.
    ASSERT_EQ(0, Put(u"c", u"DaySpacingWidth", u"10"));
    EXPECT_EQ(before + 7 * 6, m->cellWidth);
    EXPECT_EQ(N(m->cellWidth), Prop(u"c", u"Width"));
    // SpinStyle is the border inset of a month calendar: its points move by 4.
    ASSERT_EQ(0, Put(u"c", u"SpinStyle", u"true"));
    EXPECT_EQ(XECALS_BORDER, m->style & XECALS_BORDER);
    XE_CALHITTEST hit;
    hit.x = DayPoint(m, 2024, 3, 20).x + 4;
    hit.y = DayPoint(m, 2024, 3, 20).y + 4;
    ASSERT_EQ(1, m->HitTest(hit));
    EXPECT_EQ("20240320", U8(hit.date.ToString()));
    // Leaving range mode forgets the anchor and tells the range is gone.
    Make(u"Border='None' Value='20240315' DateFormat='TIME'");
    m = Month();
    const POINT at = DayPoint(m, 2024, 3, 10);
    Click(m->m_hWnd, POINT{at.x + 4, at.y + 4});
    const POINT end = DayPoint(m, 2024, 3, 12);
    Click(m->m_hWnd, POINT{end.x + 4, end.y + 4}, MK_SHIFT);
    EXPECT_EQ(1, m->IsDateSelected(Xe_DateTime(2024, 3, 11, 0, 0, 0)));
    SetWindowLongW(m->m_hWnd, GWL_STYLE, GetWindowLongW(m->m_hWnd, GWL_STYLE) & ~XECALS_RANGE);
    EXPECT_FALSE(XeCalendarIsValidDate(m->rangeAnchor));
    EXPECT_EQ(0, m->IsDateSelected(Xe_DateTime(2024, 3, 11, 0, 0, 0)));
    EXPECT_EQ("20240312", Prop(u"c", u"Value"));
}

TEST_F(MonthCalendar, TheUsersActionsAreRecordedForThePlayer) {
    Make(u"Border='None' Value='20240315'");
    CMonthCalendarCtrlEx* m = Month();
    global->recording = 1;
    Click(m->m_hWnd, NextPoint(m));             // April
    Click(m->m_hWnd, PrevPoint(m));             // March
    Click(m->m_hWnd, DayPoint(m, 2024, 3, 20)); // a day of the month
    Click(m->m_hWnd, DayPoint(m, 2024, 4, 3));  // a trailing day of April: April shown
    Click(m->m_hWnd, DayPoint(m, 2024, 3, 31)); // a trailing day of March, in April's grid
    SendMessageW(m->m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(5, 7));
    global->recording = 0;
    EXPECT_EQ((std::vector<std::string>{"NextMonth[]", "PrevMonth[]", "SetDay[20]", "NextMonth[]",
                                        "SetDay[3]", "PrevMonth[]", "SetDay[31]", "RUp[5,7]"}),
              global->recorded);
    EXPECT_EQ("202403", Shown(m));
}

TEST_F(MonthCalendar, MonthOnlyTurnsThePickerIntoTheCalendarAndBack) {
    NewForm();
    ASSERT_EQ(0, Build(CalendarXml(u"c", u"Border='None' Value='20231120'")));
    ASSERT_NE(nullptr, dynamic_cast<Xe_DateTimePickerCtrl*>(Calendar(u"c")->GetWindow()));
    ASSERT_EQ(0, Put(u"c", u"MonthOnly", u"true"));
    CMonthCalendarCtrlEx* m = Month();
    ASSERT_NE(nullptr, m);
    EXPECT_EQ("202311", Shown(m));
    EXPECT_EQ("20231120", U8(m->GetValue()));
    EXPECT_EQ(N(m->cellWidth), Prop(u"c", u"Width"));
    Click(m->m_hWnd, DayPoint(m, 2023, 11, 8));
    EXPECT_EQ("20231108", Prop(u"c", u"Value"));
    ASSERT_EQ(0, Put(u"c", u"MonthOnly", u"false"));
    Xe_DateTimePickerCtrl* picker = dynamic_cast<Xe_DateTimePickerCtrl*>(Calendar(u"c")->GetWindow());
    ASSERT_NE(nullptr, picker);
    EXPECT_EQ("20231108", U8(picker->GetValue()));
}

TEST_F(MonthCalendar, AScriptEndingTheComponentFromItsEventsLeavesTheWindowSafe) {
    const std::u16string script = u"function fnDay(obj, t) {}\nfunction fnChanged(obj, o, n) {}\n"
                                  u"function fnFocus(obj) {}\nfunction fnKey(obj, k, s, c, a) {}\n";
    struct Case {
        const char* event;
        int year, month, day; // the day clicked
    } cases[] = {
        {"OnDayClick", 2024, 3, 20},
        {"OnChanged", 2024, 3, 20},
        {"OnChanged", 2024, 4, 2}, // a trailing day: the month steps after the change
        {"OnFocus", 2024, 3, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " " + N(c.day));
        Make(u"Border='None' Value='20240315' OnDayClick='fnDay' OnChanged='fnChanged' "
             u"OnFocus='fnFocus'",
             script);
        const HWND hwnd = Month()->m_hWnd;
        const POINT at = DayPoint(Month(), c.year, c.month, c.day);
        form->onEvent = [&](XE_SENDMSG& m) {
            if (U8(m.strEventName) == c.event) form->DestroyComponent(Xe_WString(u"c"));
        };
        Click(hwnd, at);
        form->onEvent = nullptr;
        EXPECT_EQ(nullptr, form->Part(u"c"));
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_EQ(nullptr, GetCapture());
    }
}

} // namespace
