// Rule keys from rule texts and dates, the order of the groups, filling a rule from
// a row's colour texts and the colours of one day.
#include "components/XeCalendarEx/Xe_CalendarDayRules.h"

#include "XeBaseLib/Xe_Date.h"
#include "XeComCtl/Xe_ComRows.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_StrList.h"

namespace {

using Key = Xe_CalendarDayKey;

// The masks consulted first, in their order: one date, the same date every year, a
// week day of the n-th week of a month, a lunar date, a week day of the n-th week
// of every month.
const int kPriority[] = {0xb, 0xa, 0xe, 0x100a, 0xc};

// Position of a mask in kPriority, or -1 for a mask that is not listed. 0xa (month and day) gives
// 1. The order of the groups depends on the -1 to tell the two kinds of mask apart.
int Rank(int mask) {
    for (int i = 0; i < (int)(sizeof kPriority / sizeof kPriority[0]); ++i)
        if (kPriority[i] == mask) return i;
    return -1;
}

// One field of a rule text: unset for "*" or an empty field, else a number from
// lowest to highest (stored less base). False for anything else.
bool Field(const Xe_WString& text, int lowest, int highest, int base, WORD& out) {
    // An unset field returns true without touching out, so the caller's key must already hold
    // UNSET there, as Init leaves it.
    Xe_WString t(text);
    t.Trim();
    if (t.IsEmpty() || t == u"*") return true;
    long value = 0;
    for (int i = 0, n = t.GetLength(); i < n; ++i) {
        const WCHAR c = t.GetAt(i);
        // At most five digits, leading zeros included, so value stays at or below 99999 and cannot
        // overflow before the range check. "00012" reads as 12, "000012" is refused.
        if (c < u'0' || c > u'9' || i >= 5) return false;
        value = value * 10 + (c - u'0');
    }
    if (value < lowest || value > highest) return false;
    // Months, weeks and days are written from 1 and stored from 0: a month "12" with base 1 is
    // stored as 11. Years come with base 0 and keep their number.
    out = (WORD)(value - base);
    return true;
}

// "from-to", "from", "-to", "from-"; "*" or empty gives no range.
bool Years(const Xe_WString& text, Key& key) {
    Xe_WString t(text);
    t.Trim();
    if (t.IsEmpty() || t == u"*") return true;
    const int dash = t.Find(u'-');
    // A year without a dash fills just the lower bound. "2020" leaves toYear unset, so the rule
    // holds from 2020 on.
    if (dash < 0) return Field(t, 0, 9999, 0, key.fromYear) && !t.IsEmpty();
    // The split is at the first dash: "2020-2024" has it at 4 and gives "2020" and "2024". A
    // second dash lands in the right half, where Field refuses it as no digit.
    const Xe_WString from = t.Left(dash), to = t.Mid(dash + 1);
    // "*" stands for a whole range, not for one side of it.
    if (Xe_WString(from).Trim() == u"*" || Xe_WString(to).Trim() == u"*") return false;
    return Field(from, 0, 9999, 0, key.fromYear) && Field(to, 0, 9999, 0, key.toYear);
}

// The five characters compared here are the five that SetColor cuts off with Mid(5); the two
// numbers must change together.
bool StartsExpr(const Xe_WString& text) {
    return xe_strnicmp2W(text, u"expr:", 5) == 0;
}

// A colour text of a row into a plain colour or an expression.
void SetColor(const Xe_WString& text, DWORD& fixed, Xe_Expr& expr) {
    // The plain colour is reset before the text is looked at, so a row that gives an expression
    // leaves it at -1 and TakeColor has nothing to fall back on but the next group.
    fixed = (DWORD)-1;
    if (text.IsEmpty()) return;
    if (StartsExpr(text))
        expr.SetExpr(text.Mid(5));
    else
        fixed = (DWORD)XeComParseColour(text);
}

// A colour still unset taken from a rule: its expression's answer when that gives
// a colour, else its plain colour.
void TakeColor(DWORD& target, DWORD fixed, Xe_Expr& expr, Xe_ExprObject* context) {
    // A colour given by an earlier group stays, and the expression of this rule is not run for it.
    if (target != (DWORD)-1) return;
    // Without a context expressions are skipped and the plain colour is taken.
    if (!expr.GetText().IsEmpty() && context) {
        Xe_Variant answer;
        if (expr.ExecExpr(context, answer) >= 0) {
            const Xe_WString text = answer.ToString();
            if (!text.IsEmpty()) {
                const DWORD value = (DWORD)XeComParseColour(text);
                if (value != (DWORD)-1) {
                    target = value;
                    return;
                }
            }
        }
    }
    // Reached as well when the expression fails, answers an empty text or gives -1. If fixed is -1
    // too, target stays unset and a later group can still supply the colour.
    target = fixed;
}

} // namespace

// ---- days

Xe_CalendarDay::Xe_CalendarDay(const Xe_DateTime& date) {
    // Parts exist from day 0 (0000-01-01), though no view shows it.
    const double count = date.ToDouble();
    // 3652425 is the number of days in 10000 Gregorian years (10000 * 365.2425), so the days let
    // through end with 9999-12-31. The negated form also turns away a count that is not a number.
    if (!(count >= 0 && count < 3652425)) return;
    m_nYear = date.GetYear();
    m_nMonth = date.GetMonth();
    m_nDay = date.GetDay();
    m_nWeekDay = date.GetDayOfWeek();
    m_nYearDay = date.GetDayOfYear();
    m_bValid = m_nYear >= 0 && m_nMonth >= 1 && m_nDay >= 1 && m_nWeekDay >= 1 && m_nYearDay >= 1;
}

// The conversion runs at most once per day object. The done flag is set before the work, so a date
// that fails is not converted again for the next lunar group.
bool Xe_CalendarDay::Lunar() {
    if (m_bLunarDone) return m_bLunarValid;
    m_bLunarDone = true;
    if (!m_bValid) return false;
    Xe_WString solar;
    solar.Format(u"%04d%02d%02d", m_nYear, m_nMonth, m_nDay);
    // Zero filled, so an answer shorter than eight digits meets a zero character below and fails
    // the digit test.
    WCHAR out[16] = {};
    if (xe_solar2lunarW(solar, out) < 0) return false;
    int parts[3] = {0, 0, 0};
    // The answer is read as yyyyMMdd: "20240215" gives 2024, 2 and 15. The outer loop moves on by
    // the width of the part just read.
    const int widths[3] = {4, 2, 2};
    for (int p = 0, at = 0; p < 3; at += widths[p++])
        for (int i = 0; i < widths[p]; ++i) {
            const WCHAR c = out[at + i];
            if (c < u'0' || c > u'9') return false;
            parts[p] = parts[p] * 10 + (c - u'0');
        }
    // KeyFor subtracts 1 from month and day; a 0 let through here would wrap around in a WORD.
    if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 30) return false;
    m_nLunarYear = parts[0];
    m_nLunarMonth = parts[1];
    m_nLunarDay = parts[2];
    m_bLunarValid = true;
    return true;
}

int Xe_CalendarDay::KeyFor(int mask, Xe_CalendarDayKey& key) {
    key.Init();
    // A lunar key has no year or week part. The lunar year counts in the rule's year range alone,
    // through YearFor.
    if (mask & Key::MASK_LUNAR) {
        if (!Lunar()) return 0;
        if (mask & Key::MASK_MONTH) key.month = (WORD)(m_nLunarMonth - 1);
        if (mask & Key::MASK_DAY) key.day = (WORD)(m_nLunarDay - 1);
        return 1;
    }
    if (!m_bValid) return 0;
    // Init leaves the key lunar, so the kind has to be set here, once the date is known to be
    // valid.
    key.solar = 1;
    if (mask & Key::MASK_YEAR) key.year = (WORD)m_nYear;
    if (mask & Key::MASK_MONTH) key.month = (WORD)(m_nMonth - 1);
    if (mask & Key::MASK_WEEK) key.week = (WORD)((m_nDay - 1) / 7);
    // What the day means depends on the other bits, tested in the same order as in Parse. Friday
    // 2024-03-15 under 0xe gives month 2, week (15 - 1) / 7 = 2 and day 5; under 0xa it gives
    // month 2 and day 14.
    if (mask & Key::MASK_DAY) {
        if (mask & Key::MASK_WEEK)
            key.day = (WORD)(m_nWeekDay - 1);
        else if (mask & Key::MASK_MONTH)
            key.day = (WORD)(m_nDay - 1);
        else if (mask & Key::MASK_YEAR)
            key.day = (WORD)(m_nYearDay - 1);
    }
    return 1;
}

// The lunar year is 0 until KeyFor has succeeded with a lunar mask, so KeyFor comes first, as in
// Lookup.
int Xe_CalendarDay::YearFor(int mask) const {
    return (mask & Key::MASK_LUNAR) ? m_nLunarYear : m_nYear;
}

// ---- keys

bool Xe_CalendarDayKey::operator<(const Xe_CalendarDayKey& o) const {
    if (solar != o.solar) return solar > o.solar;
    if (year != o.year) return year < o.year;
    if (month != o.month) return month < o.month;
    if (week != o.week) return week < o.week;
    return day < o.day;
}

// "+2024:3::15" sets year, month and day, so its mask is 1 + 2 + 8 = 0xb. UNSET lies above every
// stored range and cannot be mistaken for a part.
int Xe_CalendarDayKey::GetMask() const {
    int mask = solar ? 0 : MASK_LUNAR;
    if (year != UNSET) mask |= MASK_YEAR;
    if (month != UNSET) mask |= MASK_MONTH;
    if (week != UNSET) mask |= MASK_WEEK;
    if (day != UNSET) mask |= MASK_DAY;
    return mask;
}

int Xe_CalendarDayKey::Parse(const WCHAR* text) {
    Init();
    if (!text || !text[0]) return 0;
    solar = text[0] == u'+' ? 1 : 0;
    Xe_WStrList fields;
    // Separators dropped, empty fields kept.
    fields.Parse(text + 1, u":", 0, 2, 0, 0, 1, 0);
    const Xe_WString empty;
    // Fields left off at the end read as empty and stay unset, so "+2024:3" is a rule text too.
    auto at = [&](int i) -> const Xe_WString& { return i < fields.Count() ? fields[i] : empty; };
    bool ok;
    if (solar) {
        ok = Field(at(0), 0, 9999, 0, year) && Field(at(1), 1, 12, 1, month) &&
             Field(at(2), 1, 5, 1, week);
        // The day's limit depends on week and month, so it is worked out after both have been
        // read.
        const int days = week != UNSET ? 7 : month != UNSET ? 31 : 366;
        ok = ok && Field(at(3), 1, days, 1, day) && Years(at(4), *this);
    } else {
        ok = Field(at(0), 1, 12, 1, month) && Field(at(1), 1, 30, 1, day) && Years(at(2), *this);
    }
    if (!ok) {
        // Fields read before the bad one are dropped, so a refused text leaves a key with its kind
        // and no parts.
        const int kind = solar;
        Init();
        solar = kind;
    }
    return ok ? 1 : 0;
}

int Xe_CalendarDayKey::FromDate(int mask, const Xe_DateTime& date) {
    return Xe_CalendarDay(date).KeyFor(mask, *this);
}

bool Xe_CalendarDayKey::InYears(int y) const {
    if (fromYear != UNSET && y < fromYear) return false;
    if (toYear != UNSET && y > toYear) return false;
    return true;
}

bool Xe_CalendarDayKey::IsValid() const {
    auto within = [](WORD part, int highest) { return part == UNSET || part <= highest; };
    if (solar != 0 && solar != 1) return false;
    if (!within(fromYear, 9999) || !within(toYear, 9999)) return false;
    if (!solar) return year == UNSET && week == UNSET && within(month, 11) && within(day, 29);
    // These limits are the ones of Parse less one, as the parts are stored from 0: 6 for 7, 30 for
    // 31, 365 for 366.
    const int days = week != UNSET ? 6 : month != UNSET ? 30 : 365;
    return within(year, 9999) && within(month, 11) && within(week, 4) && within(day, days);
}

// std::map needs a strict order: equal masks give false both ways. Listed masks go by rank, so 0xc
// comes before 1 although it is the larger number, and unlisted ones follow by value.
bool Xe_CalendarDayKeyMaskLess(int a, int b) {
    const int ra = Rank(a), rb = Rank(b);
    if (ra >= 0 || rb >= 0) {
        if (ra < 0) return false;
        if (rb < 0) return true;
        return ra < rb;
    }
    return a < b;
}

// ---- rules

Xe_CalendarDayColor& Xe_CalendarDayRules::Rule(const Xe_CalendarDayKey& key) {
    // Creates the group when the mask is new. The reference returned stays good while other rules
    // are added, since map nodes do not move; Clear ends it.
    Group& group = m_groups[key.GetMask()];
    auto found = group.find(key);
    if (found != group.end()) return found->second;
    return group.emplace(key, Xe_CalendarDayColor()).first->second;
}

void Xe_CalendarDayRules::SetColors(Xe_CalendarDayColor& rule, int row, const Xe_WString& text,
                                    const Xe_WString& back, const Xe_WString& round) {
    rule.row = row;
    SetColor(text, rule.fixedTextColor, rule.textColorExpr);
    SetColor(back, rule.fixedBackColor, rule.backColorExpr);
    SetColor(round, rule.fixedRoundColor, rule.roundColorExpr);
}

void Xe_CalendarDayRules::Lookup(const Xe_DateTime& date, Xe_ExprObject* context,
                                 Xe_CalendarDayPaint& paint) {
    Xe_CalendarDay day(date);
    Key key;
    for (auto& [mask, group] : m_groups) {
        if (!day.KeyFor(mask, key)) continue;
        auto found = group.find(key);
        if (found == group.end()) continue;
        // The years are checked after the search because they take no part in the key's order.
        if (!found->first.InYears(day.YearFor(mask))) continue;
        Xe_CalendarDayColor& rule = found->second;
        // Set even when the rule leaves all three colours unset.
        paint.matched = 1;
        // The loop goes on after a match, so colours can come from different groups: a one-date
        // rule may give the background and a weekly rule the text colour.
        TakeColor(paint.textColor, rule.fixedTextColor, rule.textColorExpr, context);
        TakeColor(paint.backColor, rule.fixedBackColor, rule.backColorExpr, context);
        TakeColor(paint.roundColor, rule.fixedRoundColor, rule.roundColorExpr, context);
    }
}
