// The calendar's day colours: the rules built from an inner dataset of 100, 1,000 and
// 10,000 rows (one-date rules, yearly dates, week days of a month, lunar dates,
// colour names and hex texts), and the 42 day lookups of a month view over them.
// The peer keeps the same keys in SQLite (in memory, one indexed table, a prepared
// lookup per group); the floor keeps them in one std::map per group. The rules' keys
// are parsed by the same code for all three, so the load compares storing them and
// the lookups compare finding them. The goal: lookups flat in the row count and
// within twice the floor.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "components/XeCalendarEx/Xe_CalendarDayRules.h"
#include "components/XeCalendarEx/Xe_CalendarEx.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "bench_lcg.h"
#include "edit_host.h"

namespace {

// Stage looks the ids d, t, b and r up again and hands them to the calendar as its column
// properties, so a renamed column has to change there too.
const char16_t kDatasets[] =
    u"<Datasets><Dataset Id='days'><Contents><colinfo id='d' type='STRING' size='40'/>"
    u"<colinfo id='t' type='STRING' size='40'/><colinfo id='b' type='STRING' size='40'/>"
    u"<colinfo id='r' type='STRING' size='40'/></Contents></Dataset></Datasets>";

// One rule as text: the day or pattern it applies to and three colours. An empty colour leaves
// that colour to other rules that match the same day.
struct Cells {
    std::u16string date, text, back, round;
};

// Fills the digits from the right, so short values get leading zeros and digits beyond the width
// are dropped: Digits(3, 2) gives "03".
std::u16string Digits(int value, int width) {
    std::u16string s(width, u'0');
    for (int i = width - 1; i >= 0; --i, value /= 10) s[i] = (char16_t)(u'0' + value % 10);
    return s;
}

// Without padding, as the patterns below are written. Widening char by char is enough because the
// text is ASCII.
std::u16string Number(int value) {
    const std::string s = std::to_string(value);
    return std::u16string(s.begin(), s.end());
}

// Rows of every kind of rule: mostly one-date rules over ten years.
std::vector<Cells> MakeRows(int count) {
    // The empty entry leaves some cells without a colour, so lookups also meet matching rules that
    // set only part of the paint.
    const char16_t* colors[] = {u"red", u"blue", u"#336699", u"green", u""};
    // The seed is fixed and the generator local, so the same count gives the calendar, the floor
    // and the peer the same rows.
    BenchLcg lcg(17);
    std::vector<Cells> rows;
    for (int i = 0; i < count; ++i) {
        // Kinds 0 to 6 are one-date rules, 7 yearly, 8 week days and 9 lunar. With month 3 and day
        // 9, kind 7 gives "+*:3:*:9", kind 8 gives "+*:3:2:3" (1 + 9 % 4 and 1 + 9 % 7) and kind 9
        // gives "-3:9". Days stop at 28, so each date exists in every month.
        const int kind = lcg.Next() % 10;
        const int month = 1 + lcg.Next() % 12, day = 1 + lcg.Next() % 28;
        std::u16string date;
        if (kind < 7)
            date = Digits(2020 + lcg.Next() % 10, 4) + Digits(month, 2) + Digits(day, 2);
        else if (kind == 7)
            date = u"+*:" + Number(month) + u":*:" + Number(day);
        else if (kind == 8)
            date = u"+*:" + Number(month) + u":" + Number(1 + day % 4) + u":" + Number(1 + day % 7);
        else
            date = u"-" + Number(month) + u":" + Number(day);
        // A braced list is evaluated from left to right, so the three draws go to text, back and
        // round in a fixed order.
        rows.push_back(
            {date, colors[lcg.Next() % 5], colors[lcg.Next() % 5], colors[lcg.Next() % 5]});
    }
    return rows;
}

// The key as the floor and the peer both need it. A leading + or - marks a pattern and goes to
// Parse; other texts are read as a plain date of eight digits.
Xe_CalendarDayKey KeyOf(const std::u16string& date) {
    Xe_CalendarDayKey key;
    if (date[0] == u'+' || date[0] == u'-') {
        key.Parse(date.c_str());
    } else {
        Xe_DateTime d;
        d.SetDateTime(date.c_str());
        key.FromDate(11, d);
    }
    return key;
}

// The 42 days of the month view of March 2024.
std::vector<Xe_DateTime> MonthView() {
    // The 42 days start on Sunday 25 February: indices 0 to 4 are in February, 5 to 35 are March
    // and 36 to 41 are 1 to 6 April.
    Xe_DateTime first;
    first.SetDate(2024, 2, 25);
    std::vector<Xe_DateTime> days;
    for (int i = 0; i < 42; ++i) days.push_back(Xe_DateTime(first.ToDouble() + i));
    return days;
}

// A calendar of a form whose inner dataset holds the rows.
struct Stage {
    // Declared before the calendar, so the form the calendar is initialised with is destroyed
    // after it.
    EditHostStage host;
    Xe_CalendarEx calendar;
    explicit Stage(const std::vector<Cells>& rows) {
        // Build creates the dataset component from the markup, so it has to run before the lookup
        // by id.
        host.form->Build(kDatasets);
        Xe_Dataset* table = host.form->GetDatasetComp(u"days")->GetDataset();
        const int columns[4] = {table->GetColIndex(u"d"), table->GetColIndex(u"t"),
                                table->GetColIndex(u"b"), table->GetColIndex(u"r")};
        for (const Cells& c : rows) {
            const int row = table->AppendRow(0);
            // The same order as columns above; the loop pairs the two arrays by index.
            const std::u16string* cells[4] = {&c.date, &c.text, &c.back, &c.round};
            for (int i = 0; i < 4; ++i) {
                const Xe_Variant value(Xe_WString(cells[i]->c_str()));
                table->SetColumn(row, columns[i], &value);
            }
        }
        calendar.InitObject(host.form, Xe_WString(u"XeCalendarEx"));
        // Only the first entry spells out std::pair: it fixes the element type that the braced
        // entries after it are converted to.
        for (const auto& [name, value] : {std::pair{u"InnerDataset", u"days"},
                                          {u"DateColumn", u"d"},
                                          {u"TextColorColumn", u"t"},
                                          {u"BackColorColumn", u"b"},
                                          {u"RoundColorColumn", u"r"}})
            calendar.SetProperty(Xe_WString(name), nullptr, Xe_Variant(value));
    }
};

// The dataset is filled once before the timing. Each iteration loads the rules from it again, so
// reading the cells is part of the measured time.
void BM_DayRules_Load(benchmark::State& state) {
    Stage stage(MakeRows((int)state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(stage.calendar.LoadDayColors());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The rules are loaded once outside the timing. One iteration is a whole month view, while the
// items counted are single days, 42 per iteration.
void BM_DayRules_MonthLookups(benchmark::State& state) {
    Stage stage(MakeRows((int)state.range(0)));
    stage.calendar.LoadDayColors();
    const std::vector<Xe_DateTime> days = MonthView();
    int coloured = 0;
    for (auto _ : state) {
        // Reset for each pass, so the counter reports one month and not the sum over all
        // iterations. The three lookup benchmarks report it, so their results can be compared as
        // well as their times.
        coloured = 0;
        for (size_t i = 0; i < days.size(); ++i) {
            Xe_CalendarDayPaint paint;
            // The second argument is true for the days of the view outside March, indices 0 to 4
            // and 36 to 41.
            coloured += stage.calendar.LookupDay(days[i], i < 5 || i > 35, paint);
            benchmark::DoNotOptimize(paint);
        }
    }
    state.counters["coloured"] = coloured;
    state.SetItemsProcessed(state.iterations() * (int64_t)days.size());
}

// ---- the floor: one std::map per group

using FloorKey = std::tuple<int, WORD, WORD, WORD, WORD>;
// (DWORD)-1 in a field means the rule sets no such colour.
struct FloorColors {
    DWORD text, back, round;
};
using FloorGroups = std::map<int, std::map<FloorKey, FloorColors>, Xe_CalendarDayRules::MaskLess>;

// Leaves out the mask, which is already the key of the outer map.
FloorKey Tuple(const Xe_CalendarDayKey& k) {
    return {k.solar, k.year, k.month, k.week, k.day};
}

// An empty text becomes (DWORD)-1, the same value the lookups test to see whether a colour is
// still open.
DWORD Color(const std::u16string& text) {
    return text.empty() ? (DWORD)-1 : (DWORD)GetColorValue(text.c_str(), 0, nullptr);
}

// Clearing first makes each timed run build the maps from nothing, and the cost of freeing the old
// nodes counts as well.
void LoadFloor(const std::vector<Cells>& rows, FloorGroups& groups) {
    groups.clear();
    for (const Cells& c : rows) {
        const Xe_CalendarDayKey key = KeyOf(c.date);
        // Assigning through operator[] lets a later row with the same key replace the earlier one,
        // as INSERT OR REPLACE does in the peer.
        groups[key.GetMask()][Tuple(key)] = {Color(c.text), Color(c.back), Color(c.round)};
    }
}

// Visits the groups in MaskLess order and fills only colours still at (DWORD)-1, so the first
// group that has a colour wins. If the first match gives red text and no back, and the second blue
// text and a green back, the day gets red on green. The paint has to arrive with its colours
// unset.
void LookupFloor(FloorGroups& groups, const Xe_DateTime& date, Xe_CalendarDayPaint& paint) {
    Xe_CalendarDay day(date);
    for (auto& [mask, group] : groups) {
        Xe_CalendarDayKey key;
        // KeyFor builds the key this day would have in a group with that mask; when it reports
        // none, the group is skipped.
        if (!day.KeyFor(mask, key)) continue;
        auto found = group.find(Tuple(key));
        if (found == group.end()) continue;
        // Set for any rule found, even one whose three colours are all empty.
        paint.matched = 1;
        if (paint.textColor == (DWORD)-1) paint.textColor = found->second.text;
        if (paint.backColor == (DWORD)-1) paint.backColor = found->second.back;
        if (paint.roundColor == (DWORD)-1) paint.roundColor = found->second.round;
    }
}

// The row texts are made before the timing, but parsing them into keys happens inside LoadFloor
// and is measured.
void BM_DayRules_Load_MapFloor(benchmark::State& state) {
    const std::vector<Cells> rows = MakeRows((int)state.range(0));
    FloorGroups groups;
    for (auto _ : state) {
        LoadFloor(rows, groups);
        benchmark::DoNotOptimize(groups.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DayRules_MonthLookups_MapFloor(benchmark::State& state) {
    FloorGroups groups;
    LoadFloor(MakeRows((int)state.range(0)), groups);
    const std::vector<Xe_DateTime> days = MonthView();
    int coloured = 0;
    for (auto _ : state) {
        coloured = 0;
        for (const Xe_DateTime& day : days) {
            Xe_CalendarDayPaint paint;
            LookupFloor(groups, day, paint);
            coloured += paint.matched;
            benchmark::DoNotOptimize(paint);
        }
    }
    state.counters["coloured"] = coloured;
    state.SetItemsProcessed(state.iterations() * (int64_t)days.size());
}

// ---- the peer: SQLite in memory, the keys indexed

struct Sqlite {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* find = nullptr;
    std::vector<int> masks; // in the groups' order

    Sqlite() {
        sqlite3_open(":memory:", &db);
        // The unique index serves both statements: it makes INSERT OR REPLACE overwrite a rule
        // with the same key, and it covers all six columns the lookup compares.
        sqlite3_exec(db,
                     "CREATE TABLE rules(mask INTEGER, solar INTEGER, year INTEGER, month INTEGER,"
                     " week INTEGER, day INTEGER, text INTEGER, back INTEGER, round INTEGER);"
                     "CREATE UNIQUE INDEX rules_key ON rules(mask, solar, year, month, week, day);",
                     nullptr, nullptr, nullptr);
        // Both statements can be prepared only once the table exists, and are then reused for
        // every row and lookup.
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO rules VALUES(?,?,?,?,?,?,?,?,?)", -1,
                           &insert, nullptr);
        sqlite3_prepare_v2(db,
                           "SELECT text, back, round FROM rules WHERE mask=? AND solar=? AND "
                           "year=? AND month=? AND week=? AND day=?",
                           -1, &find, nullptr);
    }
    ~Sqlite() {
        // Statements go before the connection: sqlite3_close refuses to close while any of them is
        // still open.
        sqlite3_finalize(insert);
        sqlite3_finalize(find);
        sqlite3_close(db);
    }
    void Load(const std::vector<Cells>& rows) {
        // One transaction covers the delete and all inserts, so the previous iteration's rules are
        // replaced with a single commit.
        sqlite3_exec(db, "BEGIN; DELETE FROM rules;", nullptr, nullptr, nullptr);
        // Used as a sorted set: its keys give the distinct masks in MaskLess order, which Lookup
        // needs for the same precedence as the floor.
        std::map<int, int, Xe_CalendarDayRules::MaskLess> seen;
        for (const Cells& c : rows) {
            const Xe_CalendarDayKey key = KeyOf(c.date);
            const int mask = key.GetMask();
            seen[mask] = 1;
            // In the order of the table's columns. An unset colour is stored as -1 and becomes
            // (DWORD)-1 again when Lookup casts it back.
            const int values[9] = {
                mask,    key.solar,          key.year,           key.month,          key.week,
                key.day, (int)Color(c.text), (int)Color(c.back), (int)Color(c.round)};
            for (int i = 0; i < 9; ++i) sqlite3_bind_int(insert, i + 1, values[i]);
            sqlite3_step(insert);
            // Without the reset, SQLite would reject the bindings of the next row.
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        masks.clear();
        for (const auto& [mask, unused] : seen) masks.push_back(mask);
    }
    void Lookup(const Xe_DateTime& date, Xe_CalendarDayPaint& paint) {
        Xe_CalendarDay day(date);
        for (int mask : masks) {
            Xe_CalendarDayKey key;
            if (!day.KeyFor(mask, key)) continue;
            const int values[6] = {mask, key.solar, key.year, key.month, key.week, key.day};
            for (int i = 0; i < 6; ++i) sqlite3_bind_int(find, i + 1, values[i]);
            // One step is enough, since the unique index allows at most one row per key.
            if (sqlite3_step(find) == SQLITE_ROW) {
                paint.matched = 1;
                DWORD* colors[3] = {&paint.textColor, &paint.backColor, &paint.roundColor};
                for (int i = 0; i < 3; ++i)
                    if (*colors[i] == (DWORD)-1) *colors[i] = (DWORD)sqlite3_column_int(find, i);
            }
            // Needed after a miss too, because the next mask binds new values to the same
            // statement.
            sqlite3_reset(find);
        }
    }
};

// Includes parsing the keys as well as the SQL work; the database and its statements are set up
// before the timing.
void BM_DayRules_Load_Sqlite(benchmark::State& state) {
    const std::vector<Cells> rows = MakeRows((int)state.range(0));
    Sqlite peer;
    for (auto _ : state) peer.Load(rows);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DayRules_MonthLookups_Sqlite(benchmark::State& state) {
    Sqlite peer;
    peer.Load(MakeRows((int)state.range(0)));
    const std::vector<Xe_DateTime> days = MonthView();
    int coloured = 0;
    for (auto _ : state) {
        coloured = 0;
        for (const Xe_DateTime& day : days) {
            Xe_CalendarDayPaint paint;
            peer.Lookup(day, paint);
            coloured += paint.matched;
            benchmark::DoNotOptimize(paint);
        }
    }
    state.counters["coloured"] = coloured;
    state.SetItemsProcessed(state.iterations() * (int64_t)days.size());
}

} // namespace

// The argument is the row count that the functions read through state.range(0).
BENCHMARK(BM_DayRules_Load)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayRules_Load_Sqlite)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayRules_Load_MapFloor)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
// No unit is set, so the lookups report in the library's default, nanoseconds, unlike the loads
// above.
BENCHMARK(BM_DayRules_MonthLookups)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_DayRules_MonthLookups_Sqlite)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_DayRules_MonthLookups_MapFloor)->Arg(100)->Arg(1000)->Arg(10000);
