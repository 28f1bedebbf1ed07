// The calendar's day colour rules. Each row of the calendar's inner dataset names a
// date, or a day that recurs, and gives a text, a background and a round (frame)
// colour, each a colour text or an "expr:" expression run when the day is painted.
//
// Xe_CalendarDayKey is the key of a rule: a solar or lunar date with any of its parts
// unset ("any"). A key's mask tells which parts are set; the rules are grouped by
// mask, and the groups are consulted in a fixed order (one date first, then yearly
// dates, n-th week days of a month, lunar dates, n-th week days of every month, then
// every other mask in ascending order), so that the more specific rule gives a colour
// first. Looking a day up costs one search per group, whatever the number of rules.
//
// Rule texts: "+" year:month:week:day[:years] for a solar rule, "-" month:day[:years]
// for a lunar one; "*" or an empty field leaves that part unset; month, week and day
// count from 1 (the day is a week day 1 Sunday to 7 Saturday when a week is given, a
// day of the month when a month is, else a day of the year); years is "from-to",
// either side may be left out, a single year means "from then on".
#pragma once

#include <map>
#include <vector>

#include <xeport/windef.h>

#include "XeClassLib/Xe_DateTime.h"
#include "XeScriptLib/Xe_Expr.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_ExprObject;

struct Xe_CalendarDayKey {
    enum : WORD { UNSET = 0xFFFF };
    enum : int {
        MASK_YEAR = 1,
        MASK_MONTH = 2,
        MASK_WEEK = 4,
        MASK_DAY = 8,
        MASK_LUNAR = 0x1000,
    };

    int solar = 0; // 1 solar, 0 lunar
    WORD fromYear = UNSET;
    WORD toYear = UNSET;
    WORD year = UNSET;
    WORD month = UNSET; // 0 to 11
    WORD week = UNSET;  // (day of the month - 1) / 7
    WORD day = UNSET;   // week day 0 Sunday, or day of the month or of the year, from 0

    // Lunar, every part unset.
    void Init() { *this = Xe_CalendarDayKey(); }
    // Solar before lunar, then year, month, week and day as unsigned words (unset
    // last); the year range takes no part.
    bool operator<(const Xe_CalendarDayKey& other) const;
    bool SameDay(const Xe_CalendarDayKey& other) const {
        return !(*this < other) && !(other < *this);
    }
    int GetMask() const;
    // Fills the key from a rule text beginning with "+" (solar) or another character
    // (lunar). 1 when every field is "*", empty or a number in its part's range
    // (years 0 to 9999); 0 for any other text, which is no rule: a part that cannot
    // hold the number written would otherwise stand for "any".
    int Parse(const WCHAR* text);
    // The key a date is looked up under in the group of the mask: the lunar date's
    // month and day for a lunar mask, else the solar parts the mask names (the day
    // is the week day with the week bit, else the day of the month with the month
    // bit, else the day of the year with the year bit, else unset). 0, with a fresh
    // key, for a date out of range or one the lunar table does not reach.
    int FromDate(int mask, const Xe_DateTime& date);
    // Whether a year lies within the key's range (each bound only when set).
    bool InYears(int year) const;
    // Every part unset or within its range, for the key's kind and mask.
    bool IsValid() const;
};

// One day's parts, solar and (when first needed) lunar, from which its key under any
// mask is made: a view that looks a day up in every group works them out once.
class Xe_CalendarDay {
public:
    explicit Xe_CalendarDay(const Xe_DateTime& date);
    // The key under the mask; 0, with a fresh key, when the day has none (out of
    // range, or beyond the lunar table for a lunar mask).
    int KeyFor(int mask, Xe_CalendarDayKey& key);
    // The year a rule's range is held against: the lunar year for a lunar mask.
    int YearFor(int mask) const;

private:
    bool Lunar();

    bool m_bValid = false;
    int m_nYear = 0, m_nMonth = 0, m_nDay = 0, m_nWeekDay = 0, m_nYearDay = 0;
    bool m_bLunarDone = false, m_bLunarValid = false;
    int m_nLunarYear = 0, m_nLunarMonth = 0, m_nLunarDay = 0;
};

// True when the group of mask a is consulted before the group of mask b.
bool Xe_CalendarDayKeyMaskLess(int a, int b);

// The colours of one rule; -1 is unset.
struct Xe_CalendarDayColor {
    DWORD fixedTextColor = (DWORD)-1;
    Xe_Expr textColorExpr;
    DWORD fixedBackColor = (DWORD)-1;
    Xe_Expr backColorExpr;
    DWORD fixedRoundColor = (DWORD)-1;
    Xe_Expr roundColorExpr;
    int row = -1; // the inner dataset's row that set the rule last
};

// What the rules give one day. The colours are colour values (user and system
// colours not yet resolved), -1 where no rule gave one.
struct Xe_CalendarDayPaint {
    DWORD textColor = (DWORD)-1;
    DWORD backColor = (DWORD)-1;
    DWORD roundColor = (DWORD)-1;
    int matched = 0; // a rule applied to the day
};

class Xe_CalendarDayRules {
public:
    struct MaskLess {
        bool operator()(int a, int b) const { return Xe_CalendarDayKeyMaskLess(a, b); }
    };
    using Group = std::map<Xe_CalendarDayKey, Xe_CalendarDayColor>;
    using Groups = std::map<int, Group, MaskLess>;

    void Clear() { m_groups.clear(); }
    int IsEmpty() const { return m_groups.empty(); }
    // The rule of the key in the group of its mask, made with unset colours when
    // there is none. A key equal to a stored one but for its years finds the stored
    // one, which keeps its years.
    Xe_CalendarDayColor& Rule(const Xe_CalendarDayKey& key);
    // A row's colour texts over a rule: the plain colours become unset, then each
    // non-empty text sets its colour, or with "expr:" (any case) its expression;
    // an empty text leaves an expression of an earlier row in place.
    static void SetColors(Xe_CalendarDayColor& rule, int row, const Xe_WString& text,
                          const Xe_WString& back, const Xe_WString& round);
    // The colours of a day: each group in order; the first rule that applies to the
    // day gives each colour it has (an expression run against context, whose
    // non-empty answer other than -1 wins over the rule's plain colour).
    void Lookup(const Xe_DateTime& day, Xe_ExprObject* context, Xe_CalendarDayPaint& paint);

    const Groups& GetGroups() const { return m_groups; }

private:
    Groups m_groups;
};
