// Day colour rules: rule texts and the keys of dates, the order of the groups, which
// rule colours a day, and the rules a calendar builds from its inner dataset, with
// cell expressions that see only the dataset's row.
#include "components/XeCalendarEx/Xe_CalendarDayRules.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "calendar_fixtures.h"

namespace {

using namespace caltest;
using Key = Xe_CalendarDayKey;

// The mark of a part that a rule leaves open. It has to differ from 0, because 0 is a real value:
// January, the first week and the first day are stored as 0.
const WORD U = Key::UNSET;
// COLORREF values with red in the low byte, so red is 0x0000FF and blue 0xFF0000. kNone has all
// bits set, which is no COLORREF, and stands for "no colour given"; black, being 0, could not
// serve for that.
const DWORD kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x008000, kNone = (DWORD)-1;

// Takes the month and day as people count them, from 1, while the keys count from 0: Day(2024, 3,
// 15) belongs to month 2 and day 14.
Xe_DateTime Day(int year, int month, int day) {
    Xe_DateTime d;
    d.SetDate(year, month, day);
    return d;
}

// A solar text gives year, month, week and day, a lunar one month and day, and both may end in a
// range of years. The mask adds 1 for a year, 2 for a month, 4 for a week, 8 for a day and 4096
// for lunar, so "+*:5:2:1" has 2 + 4 + 8 = 14. A year range does not enter the mask.
TEST(CalendarDayKey, RuleTextsGiveTheirPartsAndMasks) {
    struct Case {
        const WCHAR* text;
        int ok;
        int mask;
        Key key; // solar, from, to, year, month, week, day
    } cases[] = {
        {u"+*:12:*:25", 1, 10, {1, U, U, U, 11, U, 24}},
        {u"+*:5:2:1", 1, 14, {1, U, U, U, 4, 1, 0}},
        {u"+*:*:3:2", 1, 12, {1, U, U, U, U, 2, 1}},
        {u"-1:1", 1, 4106, {0, U, U, U, 0, U, 0}},
        {u"+*:*:*:*", 1, 0, {1, U, U, U, U, U, U}},
        {u"+*:*:*:15", 1, 8, {1, U, U, U, U, U, 14}},
        {u"+2024:3:*:15", 1, 11, {1, U, U, 2024, 2, U, 14}},
        {u"+2024:::100", 1, 9, {1, U, U, 2024, U, U, 99}}, // a day of the year
        {u"+*:1:*:1:2020-2025", 1, 10, {1, 2020, 2025, U, 0, U, 0}},
        {u"+*:1:*:1:2020", 1, 10, {1, 2020, U, U, 0, U, 0}},
        {u"+*:1:*:1:-2025", 1, 10, {1, U, 2025, U, 0, U, 0}},
        {u"+*:1:*:1:2020-", 1, 10, {1, 2020, U, U, 0, U, 0}},
        {u"+*:1:*:1:*", 1, 10, {1, U, U, U, 0, U, 0}},
        {u"-12:30:1990-2000", 1, 4106, {0, 1990, 2000, U, 11, U, 29}},
        {u"+ * : 2 : * : 29 ", 1, 10, {1, U, U, U, 1, U, 28}},
        {u"+", 1, 0, {1, U, U, U, U, U, U}},
        // Numbers a part cannot hold are no rule, rather than a rule of "any".
        {u"+*:13:*:1", 0, 0, {1, U, U, U, U, U, U}},
        {u"+*:0:2:1", 0, 0, {1, U, U, U, U, U, U}},
        {u"+*:1:*:32", 0, 0, {1, U, U, U, U, U, U}},
        {u"+*:*:6:1", 0, 0, {1, U, U, U, U, U, U}},
        {u"+*:*:2:8", 0, 0, {1, U, U, U, U, U, U}},
        {u"+*:*:*:367", 0, 0, {1, U, U, U, U, U, U}},
        {u"+*:a:*:1", 0, 0, {1, U, U, U, U, U, U}},
        {u"+*:-1:*:1", 0, 0, {1, U, U, U, U, U, U}},
        {u"+*:1:*:1:20x0", 0, 0, {1, U, U, U, U, U, U}},
        {u"+*:1:*:1:2020-*", 0, 0, {1, U, U, U, U, U, U}},
        {u"-13:1", 0, 4096, {0, U, U, U, U, U, U}},
        {u"-1:31", 0, 4096, {0, U, U, U, U, U, U}},
        {u"", 0, 4096, {0, U, U, U, U, U, U}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.text));
        Key key;
        // The answer is the only sign of a failed parse. A broken solar text leaves mask 0, the
        // same as the rule for every day, "+*:*:*:*", so a caller that goes by the mask alone
        // would colour the whole calendar.
        EXPECT_EQ(c.ok, key.Parse(c.text));
        EXPECT_EQ(c.mask, key.GetMask());
        const Key& e = c.key;
        EXPECT_EQ(e.solar, key.solar);
        EXPECT_EQ(e.fromYear, key.fromYear);
        EXPECT_EQ(e.toYear, key.toYear);
        EXPECT_EQ(e.year, key.year);
        EXPECT_EQ(e.month, key.month);
        EXPECT_EQ(e.week, key.week);
        EXPECT_EQ(e.day, key.day);
        // Holds for the failed texts too: a broken text leaves an empty key and not one with a
        // part out of range.
        EXPECT_TRUE(key.IsValid());
    }
}

// The reverse way of Parse: a date is turned into the key that a rule of the given mask would
// have, so a rule is found by comparing keys.
TEST(CalendarDayKey, ADateIsLookedUpUnderEachMaskByTheParts) {
    // 15 March 2024: a Friday, the 75th day of a leap year, the 6th of the lunar
    // second month.
    const Xe_DateTime day = Day(2024, 3, 15);
    // The week is that of the week day within the month, (day - 1) / 7: the 15th gives 2, the
    // third Friday, and Friday is 5 counted from Sunday as 0. The day of the year is 31 + 29 + 15
    // = 75, stored as 74.
    struct Case {
        int mask;
        Key key;
    } cases[] = {
        {11, {1, U, U, 2024, 2, U, 14}}, {10, {1, U, U, U, 2, U, 14}},
        {14, {1, U, U, U, 2, 2, 5}},     {12, {1, U, U, U, U, 2, 5}},
        {9, {1, U, U, 2024, U, U, 74}},  {8, {1, U, U, U, U, U, U}}, // the day alone: unset
        {0, {1, U, U, U, U, U, U}},      {4106, {0, U, U, U, 1, U, 5}},
        {4104, {0, U, U, U, U, U, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        Key key;
        // The answer is 1 also for masks 8 and 0, whose keys have no part set; it says that the
        // date could be read, not that the key holds something.
        ASSERT_EQ(1, key.FromDate(c.mask, day));
        EXPECT_TRUE(key.SameDay(c.key));
        EXPECT_EQ(c.key.solar, key.solar);
    }
    // Out of the lunar table's years there is no lunar key.
    Key lunar;
    // The failed lookup must leave the key as a new one, so that no part of it can be taken for a
    // lunar date.
    EXPECT_EQ(0, lunar.FromDate(4106, Day(1900, 6, 1)));
    EXPECT_TRUE(lunar.SameDay(Key()));
    // A date built from -5.0 gives no key even under a solar mask.
    EXPECT_EQ(0, lunar.FromDate(11, Xe_DateTime(-5.0)));
}

// The order decides which rule colours a day first: full date, yearly date, week day in a month,
// lunar date, week day in any month, every day. The remaining masks follow by number.
TEST(CalendarDayKey, GroupsComeInPriorityOrderThenByMask) {
    // The first six have a fixed rank; from 1 to 4104 they simply ascend.
    const int order[] = {11, 10, 14, 4106, 12, 0, 1, 8, 9, 15, 4096, 4104};
    for (int i = 0; i < (int)(sizeof order / sizeof order[0]); ++i)
        for (int k = 0; k < (int)(sizeof order / sizeof order[0]); ++k) {
            SCOPED_TRACE(testing::Message() << order[i] << " against " << order[k]);
            // Comparing each pair both ways, and each mask with itself, checks that this is a
            // strict order. A comparison that called equal masks less would upset a sorted
            // container.
            EXPECT_EQ(i < k, Xe_CalendarDayKeyMaskLess(order[i], order[k]));
        }
    // Keys: solar before lunar, unset parts last.
    Key a, b;
    // Day 1 is stored as 0 and an open day as the unset mark, and the set one comes first.
    a.Parse(u"+*:3:*:1");
    b.Parse(u"+*:3:*:*");
    EXPECT_TRUE(a < b);
    // The same month and day, once solar and once lunar: only the kind differs, and the solar key
    // goes first.
    b.Parse(u"-3:1");
    EXPECT_TRUE(a < b);
}

// Rules made as the calendar makes them from rows: date texts and colour texts.
struct Row {
    // The first character decides: a sign makes it a rule text, anything else is read as a date.
    const WCHAR* date; // a rule text, or digits "yyyyMMdd"
    const WCHAR* text;
    const WCHAR* back;
    const WCHAR* round;
};

// Rows are entered in the order given, with their index as the row number. That order matters when
// two rows have one key, because they then share an entry.
Xe_CalendarDayRules Rules(std::initializer_list<Row> rows) {
    Xe_CalendarDayRules rules;
    int i = 0;
    for (const Row& r : rows) {
        Key key;
        // A plain date becomes a key of mask 11, year, month and day, which is the same key that
        // "+2024:3:*:15" gives for 15 March 2024.
        if (r.date[0] == u'+' || r.date[0] == u'-')
            key.Parse(r.date);
        else
            key.FromDate(11, [&] {
                Xe_DateTime d;
                d.SetDateTime(r.date);
                return d;
            }());
        // Rule(key) gives the entry to fill, the one already there if an earlier row had the same
        // key, so a later row's colours replace the earlier ones.
        Xe_CalendarDayRules::SetColors(rules.Rule(key), i++, Xe_WString(r.text), Xe_WString(r.back),
                                       Xe_WString(r.round));
    }
    return rules;
}

// Each colour is settled on its own. For 15 March 2024 the one-date rule gives red text and no
// background; the yearly rule may then add its green background, but its blue text comes too late.
TEST(CalendarDayRules, TheMoreSpecificRuleGivesEachColourItHas) {
    struct Case {
        const char* name;
        std::initializer_list<Row> rows;
        // The 2024 dates are chosen for their week days: 12 May is the second Sunday, (12 - 1) / 7
        // = 1, and matches "+*:5:2:1", while 19 May is the third and does not.
        Xe_DateTime day;
        DWORD text, back, round;
        // Tells whether a rule applied, apart from the colours, since a rule may apply and still
        // leave a colour open.
        int matched;
    } cases[] = {
        {"a one-date rule over a yearly one, its gaps from the yearly",
         {{u"+*:3:*:15", u"blue", u"green", u""}, {u"20240315", u"red", u"", u""}},
         Day(2024, 3, 15),
         kRed,
         kGreen,
         kNone,
         1},
        {"the yearly rule on another year",
         {{u"+*:3:*:15", u"blue", u"", u""}, {u"20240315", u"red", u"", u""}},
         Day(2025, 3, 15),
         kBlue,
         kNone,
         kNone,
         1},
        {"a week day of the n-th week of May",
         {{u"+*:5:2:1", u"", u"red", u""}},
         Day(2024, 5, 12),
         kNone,
         kRed,
         kNone,
         1},
        {"not in another week",
         {{u"+*:5:2:1", u"", u"red", u""}},
         Day(2024, 5, 19),
         kNone,
         kNone,
         kNone,
         0},
        {"every day, consulted last",
         {{u"+*:*:*:*", u"", u"blue", u"green"}, {u"+*:3:*:15", u"", u"red", u""}},
         Day(2024, 3, 15),
         kNone,
         kRed,
         kGreen,
         1},
        {"a day alone is stored but never matches",
         {{u"+*:*:*:15", u"red", u"", u""}},
         Day(2024, 3, 15),
         kNone,
         kNone,
         kNone,
         0},
        {"a lunar new year",
         {{u"-1:1", u"red", u"", u""}},
         Day(2024, 2, 10),
         kRed,
         kNone,
         kNone,
         1},
        {"no lunar rule out of the table's range",
         {{u"-1:1", u"red", u"", u""}},
         Day(1900, 1, 31),
         kNone,
         kNone,
         kNone,
         0},
        {"inside a year range",
         {{u"+*:3:*:15:2020-2024", u"red", u"", u""}},
         Day(2024, 3, 15),
         kRed,
         kNone,
         kNone,
         1},
        {"after a year range",
         {{u"+*:3:*:15:2020-2023", u"red", u"", u""}},
         Day(2024, 3, 15),
         kNone,
         kNone,
         kNone,
         0},
        {"before an open range",
         {{u"+*:3:*:15:2025", u"red", u"", u""}},
         Day(2024, 3, 15),
         kNone,
         kNone,
         kNone,
         0},
        // Two rows of one key with other years share the entry: the first row's years,
        // the later row's colours.
        {"one key, two ranges",
         {{u"+*:3:*:15:2020-2021", u"red", u"", u""}, {u"+*:3:*:15:2024-2030", u"blue", u"", u""}},
         Day(2021, 3, 15),
         kBlue,
         kNone,
         kNone,
         1},
        {"one key, two ranges, the later range",
         {{u"+*:3:*:15:2020-2021", u"red", u"", u""}, {u"+*:3:*:15:2024-2030", u"blue", u"", u""}},
         Day(2024, 3, 15),
         kNone,
         kNone,
         kNone,
         0},
        {"a colour text of no colour leaves it unset",
         {{u"20240315", u"nonsense", u"#00ff00", u""}},
         Day(2024, 3, 15),
         kNone,
         0x00FF00,
         kNone,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Xe_CalendarDayRules rules = Rules(c.rows);
        Xe_CalendarDayPaint paint;
        // For a date with rules in several groups the lookup goes on after the first match to fill
        // the open colours. Year ranges include their last year: 2020-2024 still covers March
        // 2024, 2020-2023 does not.
        rules.Lookup(c.day, nullptr, paint);
        EXPECT_EQ(c.text, paint.textColor);
        EXPECT_EQ(c.back, paint.backColor);
        EXPECT_EQ(c.round, paint.roundColor);
        EXPECT_EQ(c.matched, paint.matched);
    }
}

// ---- rules a calendar builds from its inner dataset

const char16_t kScript[] = u"var marks = 0;\n"
                           u"function fnMark() { marks = marks + 1; return \"red\"; }\n";

// Names a column for the date and one for each of the three colours. The fifth column of DayRows,
// n, is not named here, so it is free for the expressions to read.
std::u16string DayCalendar(const std::u16string& extra = u"") {
    return CalendarXml(u"c1", u"InnerDataset='days' DateColumn='d' TextColorColumn='t' "
                              u"BackColorColumn='b' RoundColorColumn='r' " +
                                  extra);
}

// The cells of a row come as date, text colour, background, round colour and n; an empty colour
// cell leaves that colour open.
std::u16string DayRows(const std::vector<std::vector<std::u16string>>& rows) {
    return Datasets(Dataset(u"days", {u"d", u"t", u"b", u"r", u"n"}, rows));
}

// Asks the calendar itself for a day's colours, so these tests cover the way from the dataset's
// rows through the rules to the paint.
class CalendarDays : public CalendarOnForm {
protected:
    // trailing is 1 for a day shown in a month it does not belong to. Without a calendar the paint
    // comes back as it was made, with no colour.
    Xe_CalendarDayPaint Paint(int year, int month, int day, int trailing = 0) {
        Xe_CalendarDayPaint paint;
        Xe_CalendarEx* c = Calendar(u"c1");
        if (c) c->LookupDay(Day(year, month, day), trailing, paint);
        return paint;
    }
    DWORD Back(int year, int month, int day) { return Paint(year, month, day).backColor; }
};

// An expression that fails, or gives an empty text or no colour, is passed over in favour of a
// plain colour that another row of the same date gave.
TEST_F(CalendarDays, ABackgroundNamedOrComputedColoursTheDay) {
    struct Case {
        const char* name;
        const char16_t* back;
        bool plainRow; // a later row of the same date gives the rule a plain green
        DWORD color;
    } cases[] = {
        {"a colour name", u"red", false, kRed},
        {"an expression yielding it", u"expr:iif(n == \"x\", \"red\", \"blue\")", true, kRed},
        {"an expression in capitals", u"EXPR:\"red\"", true, kRed},
        {"an expression yielding an empty text", u"expr:\"\"", true, kGreen},
        {"an expression that fails", u"expr:nosuchfunction(1)", true, kGreen},
        {"an expression of no colour", u"expr:n + \"\"", true, kGreen},
        {"an expression that fails, no plain colour", u"expr:nosuchfunction(1)", false, kNone},
        {"an empty cell", u"", false, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewForm();
        // The row with the expression has "x" in n and the plain row has nothing there. The iif
        // case is red only if the expression is evaluated with its own row; with the later row it
        // would be blue.
        std::vector<std::vector<std::u16string>> rows = {{u"20240315", u"", c.back, u"", u"x"}};
        // Comes second under the same date, so both rows share one rule: the expression is kept
        // beside the plain green and not replaced by it.
        if (c.plainRow) rows.push_back({u"20240315", u"", u"green", u"", u""});
        ASSERT_EQ(0, Build(DayCalendar(), u"", DayRows(rows)));
        EXPECT_EQ(c.color, Back(2024, 3, 15));
        // The day after has no row, so a colour there would mean that a rule was applied too
        // widely.
        EXPECT_EQ(kNone, Back(2024, 3, 16));
    }
}

// A cell is data that is run as an expression, so it may read the columns of its row and use the
// built-in functions, but must not reach the form, its script or the datasets.
TEST_F(CalendarDays, ACellReachesNothingButItsRowAndTheBuiltIns) {
    struct Case {
        const char* name;
        const char16_t* back;
        // For n++ the result is a number, which can be taken as a colour, so that case checks only
        // that the cell was not changed.
        bool plain; // the day stays plain (an increment answers a number, a colour)
    } cases[] = {
        {"a function of the form's script", u"expr:fnMark()", true},
        {"a method of the form", u"expr:Alert(\"x\")", true},
        {"a variable of the form", u"expr:marks", true},
        {"the dataset object", u"expr:curdata.SetColumn(0, \"n\", \"changed\")", true},
        {"a dataset method", u"expr:SetColumn(0, \"n\", \"changed\")", true},
        {"a form's dataset by id", u"expr:days.SetColumn(0, \"n\", \"changed\")", true},
        {"a name through Object", u"expr:Object(\"days\")", true},
        {"a name through Eval", u"expr:Eval(\"fnMark()\")", true},
        {"a write to the row", u"expr:n++", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewForm();
        ASSERT_EQ(0,
                  Build(DayCalendar(), kScript, DayRows({{u"20240315", u"", c.back, u"", u"1"}})));
        if (c.plain) {
            EXPECT_EQ(kNone, Back(2024, 3, 15));
        }
        // Asked in every case, also where the colour is not compared, so that the expression has
        // run before its side effects are looked for.
        Back(2024, 3, 15);
        // Both witnesses must have their first values: marks would be 1 had fnMark run, and n
        // would be "changed" or "2" had the row been written to.
        EXPECT_EQ("0", form->Var(u"marks"));
        EXPECT_EQ("1", form->Cell(u"days", u"n"));
    }
}

// The same date is asked once as a trailing day and once as a day of the shown month; only the
// trailing one loses its rule while UseTrailingDay is off.
TEST_F(CalendarDays, TrailingDaysArePlainWhenTheyAreNotInUse) {
    ASSERT_EQ(0, Build(DayCalendar(u"UseTrailingDay='FALSE'"), u"",
                       DayRows({{u"20240401", u"red", u"", u"blue", u""}})));
    EXPECT_EQ(0, Paint(2024, 4, 1, 1).matched);
    EXPECT_EQ(kNone, Paint(2024, 4, 1, 1).textColor);
    const Xe_CalendarDayPaint inMonth = Paint(2024, 4, 1);
    EXPECT_EQ(1, inMonth.matched);
    EXPECT_EQ(kRed, inMonth.textColor);
    EXPECT_EQ(kBlue, inMonth.roundColor);
    // Turning the property on is enough, and the next lookup applies the rule to the trailing day.
    ASSERT_EQ(0, Put(u"c1", u"UseTrailingDay", u"TRUE"));
    EXPECT_EQ(kRed, Paint(2024, 4, 1, 1).textColor);
}

TEST_F(CalendarDays, MissingDatasetsAndColumnsAreReportedAndColourNothing) {
    const std::u16string rows = DayRows({{u"20240315", u"", u"red", u"", u""}});
    struct Case {
        const char* name;
        std::u16string attributes;
        std::u16string datasets;
        // The codes lie above the largest int, hence the casts; as int they are negative.
        int code; // reported; 0: nothing
    } cases[] = {
        {"a DateColumn of no column", u"InnerDataset='days' DateColumn='x' BackColorColumn='b'",
         rows, (int)0x83b01109},
        {"a colour column of no column", u"InnerDataset='days' DateColumn='d' BackColorColumn='x'",
         rows, (int)0x83b01109},
        {"no DateColumn", u"InnerDataset='days' BackColorColumn='b'", rows, 0},
        {"an inner dataset without rows", u"InnerDataset='days' DateColumn='x' BackColorColumn='b'",
         DayRows({}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewForm();
        // A wrong dataset or column does not make the build fail. It only leaves the calendar
        // without day colours.
        ASSERT_EQ(0, Build(CalendarXml(u"c1", c.attributes), u"", c.datasets));
        EXPECT_EQ(kNone, Back(2024, 3, 15));
        // Building and looking up may have reported already, so the list is emptied to count what
        // this one load reports.
        form->codes.clear();
        // -1 goes with a report and 0 with silence. No DateColumn means that no rules are wanted,
        // and a dataset without rows is not searched for its columns, so its wrong DateColumn goes
        // unreported.
        EXPECT_EQ(c.code ? -1 : 0, Calendar(u"c1")->LoadDayColors());
        EXPECT_EQ(c.code ? 1 : 0, (int)form->codes.size());
        if (c.code) {
            EXPECT_EQ(c.code, form->codes[0]);
        }
    }
    // A dataset the form does not have.
    NewForm();
    ASSERT_EQ(0,
              Build(CalendarXml(u"c1", u"InnerDataset='none' DateColumn='d' BackColorColumn='b'")));
    form->codes.clear();
    EXPECT_EQ(-1, Calendar(u"c1")->LoadDayColors());
    // A missing dataset has a code of its own, different from that of a missing column.
    EXPECT_EQ(std::vector<int>{(int)0x83b01105}, form->codes);
}

// One calendar goes through the events in turn, and each step starts from the rules the step
// before left, so the order of the blocks matters.
TEST_F(CalendarDays, TheRulesFollowTheInnerDatasetAndTheirColumns) {
    ASSERT_EQ(0, Build(DayCalendar(), u"",
                       DayRows({{u"20240315", u"", u"red", u"", u""}}) +
                           Datasets(Dataset(u"other", {u"d"}, {{u"x"}}))));
    Xe_CalendarEx* c = Calendar(u"c1");
    ASSERT_EQ(kRed, Back(2024, 3, 15));
    Xe_DatasetComp* days = form->GetDatasetComp(u"days");
    const int d = days->GetDataset()->GetColIndex(u"d");
    ASSERT_LE(0, d);
    // A changed cell rebuilds the rules: the colour moves with the date.
    Log().calls.clear();
    const Xe_Variant moved(u"20240316");
    // Set through the form's dataset component, which tells the calendar; the rules are rebuilt
    // and the calendar refreshed without a further call.
    ASSERT_EQ(1, days->SetColumn(0, Xe_WString(u"d"), &moved, nullptr, -1));
    EXPECT_EQ(kNone, Back(2024, 3, 15));
    EXPECT_EQ(kRed, Back(2024, 3, 16));
    EXPECT_EQ("Refresh(1)", Log().Of("Refresh").back());

    // Another dataset's news and a load of reason 20 leave the rules alone.
    Xe_Variant raw(u"20240317");
    // Written to the inner dataset object, which sends no news. The cell now says the 17th while
    // the rules still say the 16th, so any rebuild would show as a moved colour.
    days->GetDataset()->SetColumn(0, d, &raw);
    EXPECT_EQ(0, c->OnLoadCompleted(Xe_WString(u"other"), 0, Xe_WString(), 0));
    EXPECT_EQ(0, c->OnColumnChanged(Xe_WString(u"other"), Xe_WString(u"d"), Xe_Variant(),
                                    Xe_Variant(), 0));
    EXPECT_EQ(0, c->OnLoadCompleted(Xe_WString(u"days"), 0, Xe_WString(), 20));
    EXPECT_EQ(kRed, Back(2024, 3, 16));
    // The dataset's name is compared without regard to case, and an ordinary load rebuilds the
    // rules: now the 17th is seen.
    EXPECT_EQ(0, c->OnLoadCompleted(Xe_WString(u"DAYS"), 0, Xe_WString(), 0));
    EXPECT_EQ(kRed, Back(2024, 3, 17));

    // No background column after creation: the rules lose their backgrounds.
    ASSERT_EQ(0, Put(u"c1", u"BackColorColumn", u""));
    EXPECT_EQ(kNone, Back(2024, 3, 17));
    // The date still has its rule, so it counts as matched although the rule has lost its only
    // colour.
    EXPECT_EQ(1, Paint(2024, 3, 17).matched);

    // Another inner dataset: the rules are its rows'.
    ASSERT_EQ(0, Put(u"c1", u"BackColorColumn", u"b"));
    // The other dataset has a row and a column d but none of the colour columns, so the load fails
    // and Put answers -1. The property has changed all the same, and the old dataset's rules are
    // gone.
    ASSERT_EQ(-1, Put(u"c1", u"InnerDataset", u"other"));
    EXPECT_EQ(0, Paint(2024, 3, 17).matched);
    ASSERT_EQ(0, Put(u"c1", u"InnerDataset", u"days"));
    EXPECT_EQ(kRed, Back(2024, 3, 17));
    // Deleted rows rebuild them too.
    ASSERT_LE(0, days->DeleteRow(0));
    ASSERT_EQ(0, days->RowCount());
    EXPECT_EQ(kNone, Back(2024, 3, 17));
}

// The first three dates are written in different forms but all end as one-date rules; the time in
// the fourteen digits is dropped.
TEST_F(CalendarDays, DatesInTheLocalesFormAndInDigitsMakeOneDateRules) {
    ASSERT_EQ(0, Build(DayCalendar(), u"",
                       DayRows({{u"03/20/2024", u"", u"red", u"", u""},
                                {u"2024-03-21", u"", u"blue", u"", u""},
                                {u"20240322101500", u"", u"green", u"", u""},
                                {u"202403", u"", u"red", u"", u""},
                                {u"+*:abc", u"", u"red", u"", u""},
                                {u"not a date", u"", u"blue", u"", u""}})));
    EXPECT_EQ(kRed, Back(2024, 3, 20));
    EXPECT_EQ(kBlue, Back(2024, 3, 21));
    EXPECT_EQ(kGreen, Back(2024, 3, 22));
    EXPECT_EQ(kRed, Back(2024, 3, 1)); // the missing day counts as the first
    // Neither a broken rule text nor a text of no date colours any day of the year.
    for (int day = 1; day <= 31; ++day) {
        // Passes over the days that the good rows colour: the 1st, from 202403, and the 20th to
        // the 22nd.
        if (day == 1 || (day >= 20 && day <= 22)) continue;
        EXPECT_EQ(0, Paint(2024, 3, day).matched) << day;
    }
    // Each rule has to lie in the group of its own mask, because a lookup builds the key from the
    // group's mask and would never find one filed elsewhere.
    for (const auto& [mask, group] : Calendar(u"c1")->GetDayRules().GetGroups())
        for (const auto& [key, rule] : group) {
            EXPECT_EQ(mask, key.GetMask());
            EXPECT_TRUE(key.IsValid());
        }
}

} // namespace
