// The calendar's day colours from arbitrary cells: rule texts and dates (pieces of
// rule texts, locale dates, digits and any other text) and colour texts (names, hex,
// numbers, expressions of any text) in an inner dataset, the rules a calendar builds
// from them and the colours of the days of a month around an arbitrary date; keys of
// arbitrary texts and dates besides. Every stored key lies in the group of its mask
// with every part unset or in range; nothing crashes or over-reads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "components/XeCalendarEx/Xe_CalendarDayRules.h"
#include "components/XeCalendarEx/Xe_CalendarEx.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "edit_host.h"
#include "fuzz_input.h"

namespace {

const char16_t kDatasets[] =
    u"<Datasets><Dataset Id='days'><Contents><colinfo id='d' type='STRING' size='40'/>"
    u"<colinfo id='t' type='STRING' size='40'/><colinfo id='b' type='STRING' size='40'/>"
    u"<colinfo id='r' type='STRING' size='40'/></Contents></Dataset></Datasets>";

const char16_t* const kFields[] = {u"*",         u"",      u"1",     u"2",   u"5",   u"12",
                                   u"13",        u"25",    u"31",    u"0",   u"366", u"2024",
                                   u"2020-2025", u"-2025", u"2020-", u"*-*", u" 7 ", u"x"};
const char16_t* const kColors[] = {
    u"red",      u"blue",         u"#00ff00", u"-1",           u"255",    u"",
    u"nonsense", u"expr:\"red\"", u"expr:t",  u"expr:Eval(d)", u"EXPR:b", u"expr:"};
const char16_t* const kDates[] = {u"20240315", u"202403", u"03/15/2024", u"2024-03-15 10:00",
                                  u"99999999", u"",       u"19000101",   u"20491231"};

struct Place {
    EditHostStage stage;
    Xe_CalendarEx calendar;
    Place() {
        stage.form->Build(kDatasets);
        calendar.InitObject(stage.form, Xe_WString(u"XeCalendarEx"));
        for (const auto& [name, value] : {std::pair{u"InnerDataset", u"days"},
                                          {u"DateColumn", u"d"},
                                          {u"TextColorColumn", u"t"},
                                          {u"BackColorColumn", u"b"},
                                          {u"RoundColorColumn", u"r"}})
            calendar.SetProperty(Xe_WString(name), nullptr, Xe_Variant(value));
    }
};

Place& Shared() {
    static Place* place = new Place;
    return *place;
}

template <size_t N> const char16_t* Pick(FuzzReader& r, const char16_t* const (&words)[N]) {
    return words[r.byte() % N];
}

// A rule text of known pieces, a known date, or any text.
std::u16string DateCell(FuzzReader& r) {
    switch (r.byte() % 4) {
    case 0: {
        std::u16string t(r.byte() & 1 ? u"+" : u"-");
        const int fields = r.byte() % 7;
        for (int i = 0; i < fields; ++i) t += (i ? u":" : u"") + std::u16string(Pick(r, kFields));
        return t;
    }
    case 1:
        return Pick(r, kDates);
    default:
        return r.text(24);
    }
}

std::u16string ColorCell(FuzzReader& r) {
    return r.byte() % 3 ? std::u16string(Pick(r, kColors)) : u"expr:" + r.text(16);
}

void CheckRules(const Xe_CalendarDayRules& rules) {
    for (const auto& [mask, group] : rules.GetGroups())
        for (const auto& [key, rule] : group)
            if (key.GetMask() != mask || !key.IsValid()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader r{data, size};
    Place& place = Shared();

    // Keys of a text and of a date alone.
    Xe_CalendarDayKey key;
    const std::u16string text = DateCell(r);
    key.Parse(text.c_str());
    if (!key.IsValid()) std::abort();
    const double day = (double)(int16_t)r.word() * 60.0 + (double)r.word();
    if (key.FromDate(r.word() & 0x100f, Xe_DateTime(day)) && !key.IsValid()) std::abort();

    // Rows of the inner dataset, then the rules and a month of days.
    Xe_DatasetComp* days = place.stage.form->GetDatasetComp(u"days");
    Xe_Dataset* table = days ? days->GetDataset() : nullptr;
    if (!table) return 0;
    table->DeleteAll();
    const int columns[4] = {table->GetColIndex(u"d"), table->GetColIndex(u"t"),
                            table->GetColIndex(u"b"), table->GetColIndex(u"r")};
    const int rows = r.byte() % 12;
    for (int i = 0; i < rows && r.more(); ++i) {
        const int row = table->AppendRow(0);
        if (row < 0) break;
        const std::u16string cells[4] = {DateCell(r), ColorCell(r), ColorCell(r), ColorCell(r)};
        for (int c = 0; c < 4; ++c) {
            if (cells[c].empty() && (r.byte() & 1)) continue; // a null cell
            const Xe_Variant value(Xe_WString(cells[c].c_str()));
            table->SetColumn(row, columns[c], &value);
        }
    }
    days->SetRowPosition(rows ? r.byte() % rows : -1);
    place.calendar.LoadDayColors();
    CheckRules(place.calendar.GetDayRules());
    Xe_DateTime first;
    first.SetDate(1900 + r.word() % 200, 1 + r.byte() % 12, 1);
    for (int i = -6; i < 36; ++i) {
        Xe_CalendarDayPaint paint;
        place.calendar.LookupDay(Xe_DateTime(first.ToDouble() + i), i < 0 || i > 27, paint);
    }
    return 0;
}
