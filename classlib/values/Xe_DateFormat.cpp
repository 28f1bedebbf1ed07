// The two date formatters: FormatString, the pattern formatter the calendar and
// grid components show and edit dates with (fixed two-character number fields,
// a template of underscores without parts, and the positions of the fields), and
// Format, strftime-style conversions with the names of the user's locale.
#include "XeClassLib/Xe_DateTime.h"

#include <xeport/locale.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "classlib/values/Xe_DateParts.h"

namespace {

// The working area of both formatters: 127 characters and a terminator.
constexpr int kRoom = 127;

// Collects the text of both formatters in a fixed buffer. Characters past kRoom are dropped and
// the overflow flag then stays set, while the text collected so far is kept. The callers treat
// that differently: FormatString returns the shortened text, Format returns nothing. No terminator
// is written, because Text passes the length.
class Out {
public:
    // Appends what fits; true when all of it did.
    bool Put(const WCHAR* s, int n) {
        bool all = true;
        for (int i = 0; i < n; ++i) {
            if (m_n >= kRoom) {
                all = false;
                m_overflow = true;
                break;
            }
            m_text[m_n++] = s[i];
        }
        return all;
    }
    // A null pointer counts as length 0, so the copying loop never reads through it.
    bool Put(const WCHAR* s) { return Put(s, s ? xe_strlenW(s) : 0); }
    bool Put(WCHAR c) { return Put(&c, 1); }
    bool Put(const Xe_WString& s) { return Put(s, s.GetLength()); }
    bool PutRepeated(WCHAR c, int n) {
        bool all = true;
        for (int i = 0; i < n && all; ++i) all = Put(c);
        return all;
    }
    int Length() const { return m_n; }
    bool Overflowed() const { return m_overflow; }
    Xe_WString Text() const { return Xe_WString(m_text, m_n); }

private:
    WCHAR m_text[kRoom + 1];
    int m_n = 0;
    bool m_overflow = false;
};

Xe_WString LocaleText(LCID lcid, LCTYPE type) {
    WCHAR buffer[128];
    // A failed lookup, or a text too long for the buffer, gives an empty string, and the field
    // then writes nothing.
    if (GetLocaleInfoW(lcid, type, buffer, 128) <= 0) return Xe_WString();
    return Xe_WString(buffer);
}

// SDAYNAME1 is Monday: Sunday (0) is the seventh.
LCTYPE DayName(int weekDay, bool abbreviated) {
    // The name constants are consecutive from Monday: Wednesday (3) gets index 2 and Sunday (0)
    // gets index 6.
    const int index = weekDay == 0 ? 6 : weekDay - 1;
    return (abbreviated ? LOCALE_SABBREVDAYNAME1 : LOCALE_SDAYNAME1) + (LCTYPE)index;
}

// ---- FormatString -------------------------------------------------------------------

// The standard pattern of one letter; empty for an unknown one.
Xe_WString StandardPattern(WCHAR c, LCID lcid) {
    switch (c) {
    case u'd':
        return LocaleText(lcid, LOCALE_SSHORTDATE);
    case u'D':
        return LocaleText(lcid, LOCALE_SLONGDATE);
    case u'f':
        return LocaleText(lcid, LOCALE_SLONGDATE) + u" hh:mm aa";
    case u'F':
        return LocaleText(lcid, LOCALE_SLONGDATE) + u" hh:mm:ss aa";
    case u'g':
        return LocaleText(lcid, LOCALE_SSHORTDATE) + u" HH:mm";
    case u'G':
        return LocaleText(lcid, LOCALE_SSHORTDATE) + u" HH:mm:ss";
    case u'm':
    case u'M':
        return Xe_WString(u"MMMM dd");
    // RFC 1123 dates: the zone is literal text.
    case u'r':
    case u'R':
        return Xe_WString(u"ddd, dd MMM yyyy HH:mm:ss 'GMT'");
    case u's':
    case u'u':
        return Xe_WString(u"yyyy-MM-dd HH:mm:ss");
    case u't':
        return Xe_WString(u"HH:mm");
    case u'T':
        return Xe_WString(u"HH:mm:ss");
    case u'U':
        return Xe_WString(u"dddd, MMMM dd, yyyy hh:mm:ss aa");
    case u'y':
    case u'Y':
        return Xe_WString(u"MMMM, yyyy");
    default:
        return Xe_WString();
    }
}

// Chooses the pattern that FormatString walks. Without a pattern, a time other than midnight
// selects the short date with HH:mm, and midnight the short date alone; without parts as well
// there is nothing to show. A single character names a standard pattern, so a lone d means the
// short date and not a day field.
Xe_WString WorkingPattern(const struct tm* parts, const WCHAR* pattern, LCID lcid) {
    if (!pattern || !*pattern) {
        if (!parts) return Xe_WString();
        const bool timed = parts->tm_hour || parts->tm_min || parts->tm_sec;
        return StandardPattern(timed ? u'g' : u'd', lcid);
    }
    if (!pattern[1]) return StandardPattern(pattern[0], lcid);
    if (xe_strchrW(pattern, u'%') == nullptr) return Xe_WString(pattern);
    Xe_WString out;
    for (const WCHAR* p = pattern; *p; ++p) {
        if (*p == u'%' && p[1]) {
            // Each percent and its letter are replaced by a standard pattern: "%d %T" becomes the
            // short date, a blank and HH:mm:ss. An unknown letter disappears together with its
            // percent; a percent at the very end stays as text.
            out += StandardPattern(*++p, lcid);
        } else {
            out += *p;
        }
    }
    return out;
}

// The longest run of a letter that forms one field; 0 means that the character is ordinary text.
int MaxRun(WCHAR c) {
    switch (c) {
    case u'y':
    case u'M':
    case u'd':
        return 4;
    case u'H':
    case u'h':
    case u'm':
    case u's':
    case u'a':
    case u't':
        return 2;
    default:
        return 0;
    }
}

// One or two letters: two characters, blank-padded for one letter and
// zero-padded for two.
bool PutNumber(Out& out, long long v, int run) {
    Xe_WString s;
    // A value of 7 gives " 7" for a run of 1 and "07" for a run of 2. Both are two characters
    // wide, which the fixed field lengths rely on.
    s.Format(run == 1 ? u"%2lld" : u"%02lld", v);
    return out.Put(s);
}

// Remembers which fields have come before in the same pattern. A month name after any earlier
// month, or an h after any earlier hour, then leaves the reported position alone, whereas a
// numeric month or an H overwrites it.
struct FieldState {
    bool monthSeen = false;
    bool hourSeen = false;
};

// Writes one field and reports its place in info. Null parts produce underscores of the field's
// width, which builds the empty template. A field that did not fit whole is not reported, so the
// reported places lie inside the returned text.
void PutField(Out& out, WCHAR c, int run, const struct tm* t, LCID lcid,
              XE_DATETIME_FORMATINFO* info, FieldState& state) {
    const int pos = out.Length();
    bool whole = true;
    switch (c) {
    case u'y':
        if (run <= 2) {
            if (t) {
                // The remainder is negative for years below zero: year -1 gives -1, which is
                // raised to 99 to keep two digits.
                long long y = ((long long)t->tm_year + 1900) % 100;
                whole = PutNumber(out, y < 0 ? y + 100 : y, run);
            } else {
                whole = out.Put(u"__");
            }
        } else if (t) {
            Xe_WString year;
            year.Format(u"%04lld", (long long)t->tm_year + 1900);
            whole = out.Put(year);
        } else {
            whole = out.Put(u"____");
        }
        if (info && whole) {
            info->nYearPos = pos;
            info->nYearLen = run <= 2 ? 2 : 4;
        }
        break;
    case u'M':
        if (run <= 2) {
            whole = t ? PutNumber(out, (long long)t->tm_mon + 1, run) : out.Put(u"__");
            if (info && whole) {
                info->nMonthPos = pos;
                info->nMonthLen = 2;
                info->nMonthKind = 0;
            }
        } else {
            const bool abbreviated = run == 3;
            const LCTYPE first = abbreviated ? LOCALE_SABBREVMONTHNAME1 : LOCALE_SMONTHNAME1;
            // A month outside 0 to 11 would reach a constant that is not a month name, so it gets
            // underscores too, as many as January's name has characters.
            if (t && t->tm_mon >= 0 && t->tm_mon <= 11)
                whole = out.Put(LocaleText(lcid, first + (LCTYPE)t->tm_mon));
            else
                whole = out.PutRepeated(u'_', LocaleText(lcid, first).GetLength());
            if (info && whole && !state.monthSeen) {
                info->nMonthPos = pos;
                // Measured from what was written, because the length of a month name depends on
                // the month and the locale.
                info->nMonthLen = out.Length() - pos;
                info->nMonthKind = abbreviated ? 2 : 1;
            }
        }
        state.monthSeen = true;
        break;
    case u'd':
        if (run <= 2) {
            // A day of 0 or less counts as not set and shows underscores even when the other parts
            // are given.
            whole = t && t->tm_mday > 0 ? PutNumber(out, t->tm_mday, run) : out.Put(u"__");
            if (info && whole) info->nDayPos = pos;
        } else if (t && t->tm_mday > 0 && t->tm_wday >= 0 && t->tm_wday <= 6) {
            // Weekday names are for display only: neither this branch nor the next reports a
            // position. The range check on tm_wday keeps DayName within the seven constants.
            out.Put(LocaleText(lcid, DayName(t->tm_wday, run == 3)));
        } else {
            out.PutRepeated(u'_', LocaleText(lcid, DayName(0, run == 3)).GetLength());
        }
        break;
    case u'H':
        whole = t ? PutNumber(out, t->tm_hour, run) : out.Put(u"__");
        if (info && whole) {
            info->nHourPos = pos;
            info->nHourKind = 1;
        }
        state.hourSeen = true;
        break;
    case u'h':
        whole = t ? PutNumber(out, t->tm_hour > 11 ? (long long)t->tm_hour - 12 : t->tm_hour, run)
                  : out.Put(u"__");
        if (info && whole) {
            // Set even if the pattern has no designator, since 3 and 15 look the same in this
            // field.
            if (t && t->tm_hour > 11) info->nPM = 1;
            if (!state.hourSeen) {
                info->nHourPos = pos;
                info->nHourKind = 2;
            }
        }
        state.hourSeen = true;
        break;
    case u'm':
        whole = t ? PutNumber(out, t->tm_min, run) : out.Put(u"__");
        if (info && whole) info->nMinutePos = pos;
        break;
    case u's':
        whole = t ? PutNumber(out, t->tm_sec, run) : out.Put(u"__");
        if (info && whole) info->nSecondPos = pos;
        break;
    default: { // a, t: the designator
        // One letter or two write the same full designator of the locale; the run length plays no
        // part. Hour 12 already belongs to the second half of the day.
        const bool pm = t && t->tm_hour > 11;
        if (t)
            whole = out.Put(LocaleText(lcid, pm ? LOCALE_S2359 : LOCALE_S1159));
        else
            whole = out.PutRepeated(u'_', LocaleText(lcid, LOCALE_S1159).GetLength());
        if (info && whole) {
            info->nAmPmPos = pos;
            info->nAmPmLen = out.Length() - pos;
            info->nPM = pm ? 1 : 0;
        }
        break;
    }
    }
}

// ---- Format -------------------------------------------------------------------------

SYSTEMTIME SystemTimeOf(const struct tm& t) {
    SYSTEMTIME st = {};
    // struct tm counts years from 1900 and months from 0, SYSTEMTIME uses calendar numbers: 124
    // and 0 become 2024 and 1.
    st.wYear = (WORD)(t.tm_year + 1900);
    st.wMonth = (WORD)(t.tm_mon + 1);
    st.wDay = (WORD)t.tm_mday;
    st.wDayOfWeek = (WORD)t.tm_wday;
    st.wHour = (WORD)t.tm_hour;
    st.wMinute = (WORD)t.tm_min;
    st.wSecond = (WORD)t.tm_sec;
    return st;
}

// The user locale's date (short or long) or time of the parts.
Xe_WString LocaleDateTime(const struct tm& t, bool date, bool longDate) {
    const SYSTEMTIME st = SystemTimeOf(t);
    WCHAR buffer[kRoom + 1];
    const int n =
        date ? GetDateFormatW(LOCALE_USER_DEFAULT, longDate ? DATE_LONGDATE : DATE_SHORTDATE, &st,
                              nullptr, buffer, kRoom + 1)
             : GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, buffer, kRoom + 1);
    return n > 0 ? Xe_WString(buffer) : Xe_WString();
}

// Week of the year with weeks starting on the given weekday (0 Sunday, 1 Monday).
int WeekOfYear(const struct tm& t, int firstDay) {
    // wday is the number of days since the week began, and days before the first such weekday fall
    // in week 0. In a year that starts on a Monday, with firstDay 1, Sunday 7 January has tm_yday
    // 6 and wday 6, so 7 / 7 gives week 1; Monday 8 January has 7 and 0, so 14 / 7 gives week 2.
    const int wday = (t.tm_wday + 7 - firstDay) % 7;
    return (t.tm_yday + 7 - wday) / 7;
}

// Declared ahead because Run and Convert call each other. Composite conversions such as %D run a
// short pattern into the same Out; those patterns hold only simple conversions, so the nesting
// ends there.
bool Run(Out& out, const WCHAR* pattern, const struct tm& t);

// One conversion into out; false for one that does not exist.
bool Convert(Out& out, WCHAR c, bool alternate, const struct tm& t) {
    // The # flag drops the padding: day 5 is "05" for %d and "5" for %#d. Width is an index into
    // kWidths and must stay within 0 to 4.
    auto number = [&](int v, int width) {
        static const WCHAR* const kWidths[5] = {u"%d", u"%d", u"%02d", u"%03d", u"%04d"};
        Xe_WString s;
        s.Format(alternate ? u"%d" : kWidths[width], v);
        out.Put(s);
        return true;
    };
    auto text = [&](const Xe_WString& s) {
        // The result of Put is not passed on, since false from Convert means an unknown
        // conversion. Lack of room is remembered in out and checked by Format at the end.
        out.Put(s);
        return true;
    };
    const bool pm = t.tm_hour > 11;
    switch (c) {
    case u'a':
        return text(LocaleText(LOCALE_USER_DEFAULT, DayName(t.tm_wday, true)));
    case u'A':
        return text(LocaleText(LOCALE_USER_DEFAULT, DayName(t.tm_wday, false)));
    case u'b':
    case u'h':
        return text(LocaleText(LOCALE_USER_DEFAULT, LOCALE_SABBREVMONTHNAME1 + (LCTYPE)t.tm_mon));
    case u'B':
        return text(LocaleText(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + (LCTYPE)t.tm_mon));
    case u'c':
        // The # flag selects the long date here; the time part is the same either way.
        text(LocaleDateTime(t, true, alternate));
        out.Put(u' ');
        return text(LocaleDateTime(t, false, false));
    case u'C':
        return number((t.tm_year + 1900) / 100, 2);
    case u'd':
        return number(t.tm_mday, 2);
    case u'D':
        return Run(out, u"%m/%d/%y", t);
    case u'e': {
        Xe_WString s;
        s.Format(alternate ? u"%d" : u"%2d", t.tm_mday);
        return text(s);
    }
    case u'F':
        return Run(out, u"%Y-%m-%d", t);
    case u'H':
        return number(t.tm_hour, 2);
    case u'I':
        // Hours 0 and 12 both show as 12, and 15 shows as 03.
        return number(t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12, 2);
    case u'j':
        // tm_yday counts from 0, so 1 January becomes 001.
        return number(t.tm_yday + 1, 3);
    case u'm':
        return number(t.tm_mon + 1, 2);
    case u'M':
        return number(t.tm_min, 2);
    case u'n':
        return text(u"\n");
    case u'p':
        return text(LocaleText(LOCALE_USER_DEFAULT, pm ? LOCALE_S2359 : LOCALE_S1159));
    case u'r':
        return Run(out, u"%I:%M:%S %p", t);
    case u'R':
        return Run(out, u"%H:%M", t);
    case u'S':
        return number(t.tm_sec, 2);
    case u't':
        return text(u"\t");
    case u'T':
        return Run(out, u"%H:%M:%S", t);
    case u'u':
        // Sunday is 7 in this numbering, while %w below leaves it at 0.
        return number(t.tm_wday == 0 ? 7 : t.tm_wday, 1);
    case u'U':
        return number(WeekOfYear(t, 0), 2);
    case u'w':
        return number(t.tm_wday, 1);
    case u'W':
        return number(WeekOfYear(t, 1), 2);
    case u'x':
        return text(LocaleDateTime(t, true, alternate));
    case u'X':
        return text(LocaleDateTime(t, false, false));
    case u'y':
        return number((t.tm_year + 1900) % 100, 2);
    case u'Y':
        return number(t.tm_year + 1900, 4);
    // The value carries no zone: both zone conversions write nothing.
    case u'z':
    case u'Z':
        return true;
    case u'%':
        return text(u"%");
    default:
        return false;
    }
}

// The pattern's text and conversions; false at a conversion that does not exist.
bool Run(Out& out, const WCHAR* pattern, const struct tm& t) {
    for (const WCHAR* f = pattern; *f; ++f) {
        if (*f != u'%') {
            out.Put(*f);
            continue;
        }
        bool alternate = false;
        if (f[1] == u'#') {
            alternate = true;
            ++f;
        }
        // A percent with nothing after it, or with only a # after it, fails like an unknown
        // conversion. Text already written stays in out, and it is up to the caller to discard it.
        if (!f[1] || !Convert(out, *++f, alternate, t)) return false;
    }
    return true;
}

} // namespace

Xe_WString Xe_DateTime::FormatString(const struct tm* parts, const WCHAR* pattern,
                                     XE_DATETIME_FORMATINFO* info) {
    // Reset before any return, so fields that the pattern lacks keep these starting values and
    // nothing is left from an earlier call.
    if (info) *info = {-1, 0, -1, 0, -1, -1, -1, -1, -1, -1, -1, 0, 0};
    const LCID lcid = XeGetLCID();
    const Xe_WString working = WorkingPattern(parts, pattern, lcid);
    const WCHAR* p = working;
    if (!p) return Xe_WString();
    Out out;
    FieldState state;
    // Each branch moves i past what it consumed. An overflow ends the loop, and the text that
    // fitted is still returned.
    for (int i = 0; p[i] && !out.Overflowed();) {
        const WCHAR c = p[i];
        if (c == u'\'' || c == u'"') {
            // Text between matching quotes is copied as it stands, including the other kind of
            // quote. Without a closing quote the rest of the pattern is literal, and i then stops
            // on the terminator instead of passing it.
            int j = i + 1;
            while (p[j] && p[j] != c) ++j;
            out.Put(p + i + 1, j - i - 1);
            i = p[j] ? j + 1 : j;
            continue;
        }
        if (c == u'\\') {
            // The character after a backslash loses its meaning as a field letter, so \d writes d.
            // A backslash at the end writes nothing.
            if (p[i + 1]) out.Put(p[i + 1]), ++i;
            ++i;
            continue;
        }
        const int max = MaxRun(c);
        // A run beyond the maximum is not split into a second field: for yyyyy the first four
        // letters give the year, and the fifth, preceded by the same letter, is written as a plain
        // y.
        if (max && (i == 0 || p[i - 1] != c)) {
            int run = 1;
            while (run < max && p[i + run] == c) ++run;
            PutField(out, c, run, parts, lcid, info, state);
            i += run;
            continue;
        }
        out.Put(c);
        ++i;
    }
    return out.Text();
}

// Gives an empty string when DateParts rejects the value, when the pattern has an unknown
// conversion, or when the text is too long.
Xe_WString Xe_DateTime::Format(const WCHAR* pattern) const {
    xe_class::Xe_DateParts p;
    if (!xe_class::DateParts(m_dt, p)) return Xe_WString();
    struct tm t = {};
    xe_class::PartsToTm(p, t);
    // The choice among the three default patterns depends on the parts, so it has to follow
    // DateParts. An empty pattern that is not null is used as it is and gives empty text.
    if (!pattern) pattern = xe_class::DefaultPattern(p, u"%Y%m%d", u"%H:%M:%S", u"%Y%m%d %H:%M:%S");
    Out out;
    if (!Run(out, pattern, t)) return Xe_WString();
    // Like strftime, a text that does not fit its room gives nothing.
    return out.Overflowed() ? Xe_WString() : out.Text();
}
