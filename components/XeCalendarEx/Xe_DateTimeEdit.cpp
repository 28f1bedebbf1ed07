// The date-time edit's date model: the pattern and the shown text, the parts read
// from and written to it, the field positions and the caret moves between them,
// typing rules and stepping.
#include "components/XeCalendarEx/Xe_DateTimeEdit.h"

#include <xeport/locale.h>

#include <algorithm>

#include "components/XeCalendarEx/Xe_CalendarEx.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeComCtl/Xe_ComWindow.h"
#include "components/XeCalendarEx/Xe_DateTimePickerCtrl.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// Keeps a date and time as text laid out by a pattern, whose digits are overtyped in place.
// SetValueText checks an incoming value and splits it into m_parts, and FormatParts turns those
// into m_strDisplay and the field positions in m_fields. Caret moves, typing and clearing find
// their field through these positions, so text and positions must come from the same formatting.
// Typed digits change the shown text first and ParseText reads the parts back from it, while
// stepping changes the parts and formats them again.
constexpr int kUnsetYear = -9999;
// A year read from a field holding the mask character.
constexpr int kMaskedYear = -1901;

bool IsLeap(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// tm_year counts from 1900, so -1900 is the year 0; both the unset and the masked year lie below
// it and count as no date.
bool DateSet(const struct tm& t) {
    return t.tm_year >= -1900 && t.tm_mon >= 0 && t.tm_mday >= 1;
}

// The number of a value text's characters [from, from + n), 1-based from.
int TextNumber(const Xe_WString& text, int from, int n) {
    return text.Mid(from - 1, n).ToInteger();
}

// 5 March 2024 gives 20240305, or 20240305143000 when timed at half past two in the afternoon.
// ParseText relies on these fixed places when it fills parts that the pattern does not show.
Xe_WString ValueTextOf(const struct tm& t, bool timed) {
    Xe_WString s;
    if (timed)
        s.Format(u"%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                 t.tm_min, t.tm_sec);
    else
        s.Format(u"%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return s;
}

Xe_DateTime DateTimeOf(const struct tm& t) {
    return Xe_DateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

// Wraps v into [low, high]; true when it wrapped.
bool Wrap(int& v, int low, int high) {
    // The value lands on the opposite end however far it overshot, which is exact for steps of
    // one: 60 in [0, 59] becomes 0.
    if (v > high) {
        v = low;
        return true;
    }
    if (v < low) {
        v = high;
        return true;
    }
    return false;
}

} // namespace

// The month counts from 0. A month out of range, such as the -1 of an unknown one, gives 31, so
// that an unknown month rules out no day.
int XeDateTimeMonthDays(int month, int yearSince1900) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 0 || month > 11) return 31;
    if (month == 1 && IsLeap(yearSince1900 + 1900)) return 29;
    return kDays[month];
}

IMPLEMENT_DYNAMIC(Xe_DateTimeEdit, CWnd)

Xe_DateTimeEdit::Xe_DateTimeEdit(Xe_DateTimePickerCtrl* owner) : m_pOwner(owner) {
    // A position of -1 means that the pattern has no such field, so before the first formatting
    // Spans finds nothing to type into or step.
    EmptyParts(m_parts);
    m_fields = {-1, 0, -1, 0, -1, -1, -1, -1, -1, -1, -1, 0, 0};
}

Xe_DateTimeEdit::~Xe_DateTimeEdit() {
    // A shared system cursor: only let go.
    m_hCursor = nullptr;
}

// The owner is let go first, so whatever runs while the window is being destroyed finds no
// component through Component().
void Xe_DateTimeEdit::Release() {
    m_pOwner = nullptr;
    if (m_hWnd) DestroyWindow();
    Discard();
}

Xe_CalendarEx* Xe_DateTimeEdit::Component() const {
    return m_pOwner ? m_pOwner->component : nullptr;
}

// Without a component, or when its mask is the zero character, the underscore serves, so the
// answer is never zero.
WCHAR Xe_DateTimeEdit::MaskChar() const {
    const Xe_CalendarEx* c = Component();
    const WCHAR mask = c ? c->GetDisplayMaskChar() : u'_';
    return mask ? mask : u'_';
}

// The cleared day 0, the month -1 and the unset year each fail DateSet on their own; the time is
// left at midnight.
void Xe_DateTimeEdit::EmptyParts(struct tm& parts) const {
    parts = {};
    parts.tm_mon = -1;
    parts.tm_year = kUnsetYear;
}

// ---- formatting

void Xe_DateTimeEdit::FormatParts(const struct tm& parts) {
    // A copy takes the placeholders, so the caller's parts keep saying which of them are missing.
    struct tm shown = parts;
    const bool noYear = parts.tm_year < -1900;
    const bool noMonth = parts.tm_mon < 0 || parts.tm_mon > 11;
    // Placeholders of the width the field takes, blanked below.
    if (noYear) shown.tm_year = -1900;
    if (noMonth) shown.tm_mon = -1;
    shown.tm_wday = -1;
    // The weekday stays -1 unless the date is complete. GetDayOfWeek is taken as counting from 1
    // and tm_wday counts from 0, hence the subtraction.
    if (DateSet(parts)) {
        const Xe_DateTime dt = DateTimeOf(parts);
        if (dt.GetDayOfWeek() > 0) shown.tm_wday = dt.GetDayOfWeek() - 1;
    }
    const Xe_CalendarEx* c = Component();
    // The component's locale has to be in force for both formattings below and is put back after
    // the second; a return between them would leave it switched.
    const unsigned int previous = XeSetLCID(c ? c->GetLcid() : XeGetLCID());
    m_strDisplay = Xe_DateTime::FormatString(&shown, m_strPattern, &m_fields);
    // A field of one letter shows a one-digit value behind a blank: seen by formatting
    // a date and time whose every part has one digit.
    struct tm ones = {};
    // 2001 serves because its last two digits, 01, make a two-digit year a one-digit value as
    // well; the month is January, number 1, from the cleared tm_mon.
    ones.tm_year = 2001 - 1900;
    ones.tm_mday = ones.tm_hour = ones.tm_min = ones.tm_sec = 1;
    ones.tm_wday = 1;
    XE_DATETIME_FORMATINFO at;
    const Xe_WString probe = Xe_DateTime::FormatString(&ones, m_strPattern, &at);
    XeSetLCID(previous);
    m_nOneLetter = 0;
    // The year takes part only when two digits wide and the month only when shown as a number, as
    // the other forms have no padded digit to look for.
    const struct {
        int id, pos;
    } digitFields[] = {{XE_DTFIELD_YEAR, at.nYearLen == 2 ? at.nYearPos : -1},
                       {XE_DTFIELD_MONTH, at.nMonthKind == 0 ? at.nMonthPos : -1},
                       {XE_DTFIELD_DAY, at.nDayPos},
                       {XE_DTFIELD_HOUR, at.nHourPos},
                       {XE_DTFIELD_MINUTE, at.nMinutePos},
                       {XE_DTFIELD_SECOND, at.nSecondPos}};
    // Bit number id stands for the field. If the probe shows the day as a blank and a 1, the bit
    // of XE_DTFIELD_DAY is set and typing accepts a blank there.
    for (const auto& f : digitFields)
        if (f.pos >= 0 && probe.GetAt(f.pos) == u' ') m_nOneLetter |= 1u << f.id;
    const int length = m_strDisplay.GetLength();
    // Writes underscores over a field, stopping at the end of the text; a position of -1 writes
    // nothing.
    auto blank = [&](int pos, int len) {
        for (int i = pos; pos >= 0 && i < pos + len && i < length; ++i) m_strDisplay.SetAt(i, u'_');
    };
    if (noYear) blank(m_fields.nYearPos, m_fields.nYearLen);
    if (noMonth && m_fields.nMonthKind == 0) blank(m_fields.nMonthPos, 2);
    // Underscores become the mask in one pass over the whole text, whichever step put them there,
    // so FieldNumber has a single character to look for.
    const WCHAR mask = MaskChar();
    for (int i = 0; i < length; ++i)
        if (m_strDisplay.GetAt(i) == u'_') m_strDisplay.SetAt(i, mask);
}

// Without a window only m_strDisplay changes.
void Xe_DateTimeEdit::ShowDisplay() {
    if (m_hWnd) SetText(m_strDisplay, 0);
}

// Fields can move when a name of another length is shown, so positions taken from m_fields before
// this call must be read again after it.
void Xe_DateTimeEdit::Reformat() {
    FormatParts(m_parts);
    ShowDisplay();
}

void Xe_DateTimeEdit::SetDateFormat(Xe_WString format) {
    LCTYPE which = 0;
    if (xe_stricmp2W(format, u"LONGDATE") == 0)
        which = LOCALE_SLONGDATE;
    else if (xe_stricmp2W(format, u"SHORTDATE") == 0)
        which = LOCALE_SSHORTDATE;
    if (which) {
        WCHAR buffer[256] = {};
        const Xe_CalendarEx* c = Component();
        // If the locale gives no pattern, the buffer is emptied and the pattern becomes the empty
        // text.
        if (GetLocaleInfoW(c ? c->GetLcid() : XeGetLCID(), which, buffer, 256) <= 0) buffer[0] = 0;
        buffer[255] = 0;
        m_strPattern = buffer;
    } else {
        m_strPattern = format;
    }
    const Xe_CalendarEx* c = Component();
    // The component's value is set again under the new pattern, so digits typed but not yet stored
    // there are replaced.
    SetValueText(c ? c->GetValueText() : Xe_WString());
}

void Xe_DateTimeEdit::SetValueText(Xe_WString value) {
    m_nPendingMonth = -1;
    Xe_DateTime dt;
    bool shown = false;
    // Anything shorter than the eight digits of a date is treated as no value and empties the
    // edit.
    if (value.GetLength() >= 8 && dt.SetDateTime((const WCHAR*)value)) {
        Xe_WString back = dt.ToString();
        Xe_WString given = value;
        // The value must survive the way through Xe_DateTime unchanged. One side may lack the
        // time, so six zeros are added: 20240305 then equals 20240305000000.
        if (given.GetLength() == 8 && back.GetLength() == 14) given += u"000000";
        if (given.GetLength() == 14 && back.GetLength() == 8) back += u"000000";
        // A text that comes back as another date is ignored: the earlier value, parts and display
        // stay as they were.
        if (xe_strcmp2W(given, back) != 0) return;
        m_value = dt;
        EmptyParts(m_parts);
        dt.ConvertToTm(m_parts);
        shown = true;
    }
    if (!shown) {
        m_value = Xe_DateTime();
        EmptyParts(m_parts);
    }
    const Xe_CalendarEx* c = Component();
    // Every value that empties the edit shows as the null display, not only the
    // empty text: a stored value that is no date reads as no date.
    if (c && !c->GetNullValue().IsEmpty() && !shown) {
        // The parts are formatted although the window shows the null text, so m_strDisplay and
        // m_fields describe an empty date ready for typing.
        FormatParts(m_parts);
        if (m_hWnd) SetText(c->GetNullValue(), 0);
        return;
    }
    Reformat();
    // Puts the caret on the first field, past any text the pattern has in front of it.
    SelectAt(NextFieldPos(0, 0));
}

// Reads the shown text, not m_value. A complete date is adopted and answered, an incomplete one
// gives the empty text, and a date that does not exist gives the component's value. Without a
// window the answer is empty too.
Xe_WString Xe_DateTimeEdit::GetValueText() {
    if (!m_hWnd) return Xe_WString();
    struct tm read = {};
    ParseText(read);
    const Xe_CalendarEx* c = Component();
    // A day the month does not have reads as no day; but digits there are a date
    // that does not exist, which keeps the committed value rather than emptying it.
    if (read.tm_year >= -1900 && read.tm_mon >= 0 && read.tm_mday < 1 && m_fields.nDayPos >= 0 &&
        FieldNumber(m_fields.nDayPos, 2) >= 1)
        return c ? c->GetValueText() : Xe_WString();
    if (!DateSet(read)) return Xe_WString();
    const Xe_DateTime dt = DateTimeOf(read);
    // Xe_DateTime must give back the same year, month and day; only then are the read parts taken
    // over into m_parts.
    if (dt.GetYear() == read.tm_year + 1900 && dt.GetMonth() == read.tm_mon + 1 &&
        dt.GetDay() == read.tm_mday) {
        m_parts = read;
        m_nPendingMonth = -1;
        // The pattern decides, not the time itself: with an hour field, midnight still gives
        // fourteen digits ending in 000000.
        const bool timed =
            m_fields.nHourPos >= 0 || m_fields.nMinutePos >= 0 || m_fields.nSecondPos >= 0;
        return ValueTextOf(read, timed);
    }
    return c ? c->GetValueText() : Xe_WString();
}

// ---- reading the shown text

int Xe_DateTimeEdit::FieldNumber(int pos, int len) const {
    // With the underscore as mask, "_5" reads as -1, since one masked place makes the whole field
    // unknown, while a blank is skipped and " 5" reads as 5. A field without digits, or one the
    // pattern lacks, is -1 too.
    if (pos < 0) return -1;
    const WCHAR mask = MaskChar();
    int n = 0;
    bool digit = false;
    for (int i = pos; i < pos + len; ++i) {
        const WCHAR ch = m_strDisplay.GetAt(i);
        if (ch == mask || ch == 0) return -1;
        if (ch >= u'0' && ch <= u'9') {
            n = n * 10 + (ch - u'0');
            digit = true;
        }
    }
    return digit ? n : -1;
}

// Takes each part from its field when the pattern has one, otherwise from its place in the
// component's value, otherwise from a default. Missing parts come out as kMaskedYear, month -1 and
// day 0; missing time parts as 0.
void Xe_DateTimeEdit::ParseText(struct tm& parts) const {
    const Xe_CalendarEx* c = Component();
    const Xe_WString value = c ? c->GetValueText() : Xe_WString();
    const int vlen = value.GetLength();
    const XE_DATETIME_FORMATINFO& f = m_fields;

    int year;
    // Two-digit years are placed in the 2000s: 24 is 2024 and 99 is 2099.
    if (f.nYearPos >= 0) {
        const int n = FieldNumber(f.nYearPos, f.nYearLen);
        if (n < 0)
            year = kMaskedYear;
        else
            year = f.nYearLen == 2 ? 2000 + n : n;
    } else if (vlen >= 4) {
        year = TextNumber(value, 1, 4);
    } else {
        year = Xe_DateTime::GetTickCount().GetYear();
    }
    // The masked year is passed on as it is; taking 1900 from it would turn it into a different
    // number.
    parts.tm_year = year == kMaskedYear ? kMaskedYear : year - 1900;

    int month;
    if (f.nMonthPos >= 0 && f.nMonthKind == 0) {
        const int n = FieldNumber(f.nMonthPos, 2);
        month = n < 0 ? -1 : n - 1;
    } else if (f.nMonthPos >= 0) {
        // A month shown by name cannot be read from the text, so m_parts must hold the right month
        // before this is called.
        month = m_parts.tm_mon;
    } else {
        month = vlen >= 6 ? TextNumber(value, 5, 2) - 1 : 0;
    }
    if (month < 0 || month > 11) month = -1;
    parts.tm_mon = month;

    // Needs the month and year settled above, as the length of the month limits the day.
    const int days = XeDateTimeMonthDays(month, parts.tm_year);
    int day;
    if (f.nDayPos >= 0) {
        day = FieldNumber(f.nDayPos, 2);
        // A shown day beyond the month reads as no day, which GetValueText tells apart from an
        // empty field by reading the digits again.
        if (day < 1 || day > days) day = 0;
    } else if (vlen >= 8) {
        day = TextNumber(value, 7, 2);
        // A day the pattern does not show is cut to the month instead: the 31 of a stored January
        // date becomes 29 when February 2024 is shown.
        day = day <= 0 ? 0 : std::min(day, days);
    } else {
        day = 1;
    }
    parts.tm_mday = day;

    // A masked time field counts as 0. From the value, two characters are needed: the hour starts
    // at 9, so the value must be at least 10 long.
    auto timePart = [&](int pos, int from) {
        if (pos >= 0) return std::max(FieldNumber(pos, 2), 0);
        return vlen >= from + 1 ? TextNumber(value, from, 2) : 0;
    };
    int hour = timePart(f.nHourPos, 9);
    // For the second half of the day twelve hours are added: 3 becomes 15, and 0 becomes 12, which
    // is noon.
    if (f.nHourPos >= 0 && f.nHourKind == 2 && f.nPM == 1) hour += 12;
    int minute = timePart(f.nMinutePos, 11);
    int second = timePart(f.nSecondPos, 13);
    parts.tm_hour = hour < 0 || hour > 23 ? 0 : hour;
    parts.tm_min = minute < 0 || minute > 59 ? 0 : minute;
    parts.tm_sec = second < 0 || second > 59 ? 0 : second;
}

// Sets m_value from the parts as it goes, and changes the parts only when that value does not come
// out positive.
void Xe_DateTimeEdit::NormalizeParts(struct tm& parts) {
    if (!DateSet(parts)) return;
    const bool timed = parts.tm_hour || parts.tm_min || parts.tm_sec;
    m_value.SetStoredValue(0);
    m_value.SetDateTime((const WCHAR*)ValueTextOf(parts, timed));
    if (m_value.ToDouble() > 0) return;
    // Falls back to the last day of the month, found as the day before the first of the next one:
    // 31 April leads to 1 May and from there to 30 April. The year needs no writing back, as that
    // day lies in the month's own year.
    struct tm next = parts;
    next.tm_mday = 1;
    if (++next.tm_mon > 11) {
        next.tm_mon = 0;
        ++next.tm_year;
    }
    const Xe_DateTime last = DateTimeOf(next) - Xe_DateTimeSpan(1.0);
    if (last.GetDay() < 1) return;
    parts.tm_mday = last.GetDay();
    parts.tm_mon = last.GetMonth() - 1;
}

// ---- fields

int Xe_DateTimeEdit::Spans(Span out[7]) const {
    const XE_DATETIME_FORMATINFO& f = m_fields;
    // The order is fixed, not the order on the screen, so callers looking for a neighbour must
    // compare positions. Entries the pattern lacks are left out and the count of those kept is
    // answered.
    const Span all[7] = {
        {XE_DTFIELD_YEAR, f.nYearPos, f.nYearLen},
        {XE_DTFIELD_MONTH, f.nMonthPos, f.nMonthLen},
        {XE_DTFIELD_DAY, f.nDayPos, 2},
        {XE_DTFIELD_HOUR, f.nHourPos, 2},
        {XE_DTFIELD_MINUTE, f.nMinutePos, 2},
        {XE_DTFIELD_SECOND, f.nSecondPos, 2},
        {XE_DTFIELD_AMPM, f.nAmPmPos, f.nAmPmLen},
    };
    int n = 0;
    for (const Span& s : all)
        if (s.pos >= 0 && s.len > 0) out[n++] = s;
    return n;
}

int Xe_DateTimeEdit::FieldAt(int pos) const {
    Span spans[7];
    const int n = Spans(spans);
    for (int i = 0; i < n; ++i)
        if (InField(pos, spans[i].pos, spans[i].len)) return spans[i].id;
    return XE_DTFIELD_NONE;
}

// Answers 0 when the pattern has no field.
int Xe_DateTimeEdit::FirstFieldPos() const {
    Span spans[7];
    const int n = Spans(spans);
    int first = -1;
    for (int i = 0; i < n; ++i)
        if (first < 0 || spans[i].pos < first) first = spans[i].pos;
    return first < 0 ? 0 : first;
}

// The place just after the field furthest to the right; any pattern text behind it is not counted.
int Xe_DateTimeEdit::EndFieldPos() const {
    Span spans[7];
    const int n = Spans(spans);
    if (n == 0) return m_strDisplay.GetLength();
    int end = 0;
    for (int i = 0; i < n; ++i) end = std::max(end, spans[i].pos + spans[i].len);
    return end;
}

// Moves by delta and then, if that misses every field, on to the nearest one in the same
// direction. With a day at 0 to 1, a separator at 2 and a month at 3 to 4, going forward from 1
// answers 3 and going back from 3 answers 1.
int Xe_DateTimeEdit::NextFieldPos(int pos, int delta) const {
    const int a = std::max(pos + delta, 0);
    Span spans[7];
    const int n = Spans(spans);
    for (int i = 0; i < n; ++i) {
        if (!InField(a, spans[i].pos, spans[i].len)) continue;
        // A month name is treated as one unit, so any place inside it answers its start.
        if (spans[i].id == XE_DTFIELD_MONTH && MonthIsName()) return spans[i].pos;
        return a;
    }
    if (delta >= 0) {
        int best = -1;
        for (int i = 0; i < n; ++i)
            if (spans[i].pos > a && (best < 0 || spans[i].pos < best)) best = spans[i].pos;
        return best < 0 ? EndFieldPos() : best;
    }
    const Span* last = nullptr;
    for (int i = 0; i < n; ++i)
        if (spans[i].pos < a && (!last || spans[i].pos > last->pos)) last = &spans[i];
    // With nothing to the left the answer is the first field, which may lie to the right of pos;
    // ProcessChar therefore compares the answer with its start before clearing.
    if (!last) return FirstFieldPos();
    // Going back lands on the last digit of a number, but on the start of a field that is selected
    // whole.
    if (last->id == XE_DTFIELD_AMPM || (last->id == XE_DTFIELD_MONTH && MonthIsName()))
        return last->pos;
    return last->pos + last->len - 1;
}

// Month names and the AM/PM text are selected whole, as they are not edited letter by letter;
// elsewhere only the caret is placed. A negative position means the first field.
void Xe_DateTimeEdit::SelectAt(int pos) {
    if (pos < 0) pos = NextFieldPos(0, 0);
    const XE_DATETIME_FORMATINFO& f = m_fields;
    if (m_hWnd) {
        if (MonthIsName() && InField(pos, f.nMonthPos, f.nMonthLen))
            SetSel(f.nMonthPos, f.nMonthPos + f.nMonthLen);
        else if (InField(pos, f.nAmPmPos, f.nAmPmLen))
            SetSel(f.nAmPmPos, f.nAmPmPos + f.nAmPmLen);
        else
            SetSel(pos, pos);
    }
    // A held first digit of a month number belongs to the earlier caret place and is dropped with
    // every move.
    m_nPendingMonth = -1;
}

void Xe_DateTimeEdit::ClearRange(int from, int to) {
    // A negative end, or one equal to the start, stands for a single character.
    if (to < 0 || from == to) to = from + 1;
    const int length = m_strDisplay.GetLength();
    from = std::max(from, 0);
    to = std::min(to, length);
    if (from < to) {
        const XE_DATETIME_FORMATINFO& f = m_fields;
        const WCHAR mask = MaskChar();
        // Date digits become the mask, time digits become 0, and separators, month names and AM/PM
        // stay. In 12/05/2024 with numeric fields and the underscore as mask, clearing 0 to 3
        // gives __/05/2024. Only the text changes, not m_parts.
        for (int i = from; i < to; ++i) {
            if (InField(i, f.nYearPos, f.nYearLen) ||
                (!MonthIsName() && InField(i, f.nMonthPos, 2)) || InField(i, f.nDayPos, 2))
                m_strDisplay.SetAt(i, mask);
            else if (InField(i, f.nHourPos, 2) || InField(i, f.nMinutePos, 2) ||
                     InField(i, f.nSecondPos, 2))
                m_strDisplay.SetAt(i, u'0');
        }
    }
    ShowDisplay();
    m_nPendingMonth = -1;
}

// ---- typing

void Xe_DateTimeEdit::OrderedSel(int& start, int& end) {
    start = end = 0;
    if (m_hWnd) GetSel(start, end);
    if (start > end) std::swap(start, end);
    // The window may be showing the null text, whose length can differ, so both ends are brought
    // within m_strDisplay, which the callers index.
    const int length = m_strDisplay.GetLength();
    start = std::clamp(start, 0, length);
    end = std::clamp(end, 0, length);
}

// Changes the stored text only; the window follows at the next ShowDisplay.
void Xe_DateTimeEdit::Replace(int pos, WCHAR ch) {
    if (pos < 0 || pos >= m_strDisplay.GetLength()) return;
    m_strDisplay.SetAt(pos, ch);
}

int Xe_DateTimeEdit::ShownMonthDays() const {
    const XE_DATETIME_FORMATINFO& f = m_fields;
    // Without a month number to read the limit is 31, so typing a day before its month is not held
    // back.
    if (f.nMonthPos < 0 || f.nMonthKind != 0) return 31;
    const int month = FieldNumber(f.nMonthPos, 2);
    if (month < 1 || month > 12) return 31;
    int year;
    if (f.nYearPos >= 0) {
        year = FieldNumber(f.nYearPos, f.nYearLen);
        if (year >= 0 && f.nYearLen == 2) year += 2000;
    } else {
        // Without a year field, ParseText finds the year in the component's value or, failing
        // that, takes the current one.
        struct tm read = {};
        ParseText(read);
        year = read.tm_year + 1900;
    }
    // While no year is shown February may have its 29th; the year checks it when it
    // arrives.
    return XeDateTimeMonthDays(month - 1, year < 0 ? 2000 - 1900 : year - 1900);
}

// Looks up the bit FormatParts set for the field at pos. AM/PM and month names never qualify, as
// they hold no padded digit.
bool Xe_DateTimeEdit::OneLetterField(int pos) const {
    const int field = FieldAt(pos);
    if (field < XE_DTFIELD_YEAR || field > XE_DTFIELD_SECOND) return false;
    if (field == XE_DTFIELD_MONTH && MonthIsName()) return false;
    return (m_nOneLetter >> field) & 1;
}

void Xe_DateTimeEdit::CheckShownDay() {
    const XE_DATETIME_FORMATINFO& f = m_fields;
    if (f.nDayPos < 0 || f.nYearPos < 0) return;
    const int year = FieldNumber(f.nYearPos, f.nYearLen);
    const int day = FieldNumber(f.nDayPos, 2);
    const int month = MonthIsName() ? m_parts.tm_mon + 1
                      : f.nMonthPos >= 0 ? FieldNumber(f.nMonthPos, 2)
                                         : -1;
    // Nothing is corrected until year, month and day can all be read, so half-typed fields are
    // left alone.
    if (year < 0 || day < 1 || month < 1 || month > 12) return;
    const int days = XeDateTimeMonthDays(month - 1, (f.nYearLen == 2 ? 2000 + year : year) - 1900);
    if (day <= days) return;
    // Writes the last day of the month over the day, digit by digit: 29 February with 2023
    // arriving becomes 28.
    Replace(f.nDayPos, (WCHAR)(u'0' + days / 10));
    Replace(f.nDayPos + 1, (WCHAR)(u'0' + days % 10));
}

void Xe_DateTimeEdit::ProcessChar(WCHAR ch) {
    int start = 0, end = 0;
    OrderedSel(start, end);
    const XE_DATETIME_FORMATINFO& f = m_fields;
    // 8 is the backspace character.
    if (ch == 8) {
        if (start != end) {
            // A selected name cannot be cleared itself, so backspace clears the character before
            // it, and nothing when no field lies to its left.
            if (MonthIsName() && start == f.nMonthPos && end == f.nMonthPos + f.nMonthLen) {
                const int p = NextFieldPos(start, -1);
                if (p < start) ClearRange(p, -1);
                ShowDisplay();
                SelectAt(p);
            } else if (f.nAmPmPos >= 0 && start == f.nAmPmPos && end == f.nAmPmPos + f.nAmPmLen) {
                const int p = NextFieldPos(start, -1);
                if (p < start) ClearRange(p, -1);
                SelectAt(NextFieldPos(f.nAmPmPos, -1));
            } else {
                ClearRange(start, end);
                if (m_hWnd) SetSel(start, start);
            }
            return;
        }
        Span spans[7];
        if (Spans(spans) == 0) return;
        int p = NextFieldPos(start, -1);
        // Each step lands in a field or on the first one, so this ends.
        for (int guard = 0; FieldAt(p) == XE_DTFIELD_NONE && guard < 8; ++guard)
            p = NextFieldPos(p, -1);
        if (p >= 0 && FieldAt(p) != XE_DTFIELD_NONE) {
            // Clears from the found digit up to the caret; a separator in between is kept by
            // ClearRange, so deleting crosses it in one stroke.
            ClearRange(p, start);
            if (m_hWnd) SetSel(p, p);
        }
        return;
    }
    const int field = FieldAt(start);
    if (ch == u' ' && field == XE_DTFIELD_AMPM) {
        const bool twelve = f.nHourKind == 2;
        // Must be set before ParseText, which adds twelve hours for 1 and none for 2: a shown 9
        // with nPM at 0 becomes 21. Reformat then fills m_fields afresh.
        if (twelve) m_fields.nPM = m_fields.nPM == 0 ? 1 : 2;
        struct tm read = {};
        ParseText(read);
        m_parts = read;
        Reformat();
        if (twelve)
            SelectAt(m_fields.nAmPmPos);
        else
            SelectAt(start);
        return;
    }
    // The blank a field of one letter shows before a one-digit value: the first
    // position taken as padding, the digit to follow at the second.
    const auto firstOf = [&](int p) {
        const int id = FieldAt(p);
        return id == XE_DTFIELD_YEAR    ? f.nYearPos
               : id == XE_DTFIELD_MONTH ? f.nMonthPos
               : id == XE_DTFIELD_DAY   ? f.nDayPos
               : id == XE_DTFIELD_HOUR  ? f.nHourPos
               : id == XE_DTFIELD_MINUTE ? f.nMinutePos
                                         : f.nSecondPos;
    };
    // Only the first place of a padded field takes a blank; at the second it would leave the field
    // without its last digit.
    if (ch == u' ' && OneLetterField(start) && firstOf(start) == start) {
        if (start != end) ClearRange(start, end);
        Replace(start, u' ');
        ShowDisplay();
        SelectAt(start + 1);
        return;
    }
    if (ch < u'0' || ch > u'9') return;
    if (start != end) ClearRange(start, end);
    const int pos = start;
    const int d = ch - u'0';
    // A padding blank before a second digit counts as a leading zero.
    const auto at = [&](int i) {
        const WCHAR c = m_strDisplay.GetAt(i);
        return c == u' ' && OneLetterField(i) ? u'0' : c;
    };
    bool year = false;
    switch (FieldAt(pos)) {
    case XE_DTFIELD_YEAR:
        year = true;
        break;
    case XE_DTFIELD_MONTH:
        if (MonthIsName()) {
            int month;
            if (m_nPendingMonth < 0) {
                // 0, 1 and 2 may begin a two-digit number, so the digit is held and nothing
                // changes yet; 3 to 9 are a month at once.
                if (d <= 2) {
                    m_nPendingMonth = d;
                    return;
                }
                month = d;
            } else {
                month = 10 * m_nPendingMonth + d;
            }
            // The month goes into m_parts first, because ParseText takes a named month from there.
            // A number such as 0 or 13 leaves no month.
            m_parts.tm_mon = month >= 1 && month <= 12 ? month - 1 : -1;
            struct tm read = {};
            ParseText(read);
            m_parts = read;
            Reformat();
            SelectAt(NextFieldPos(m_fields.nMonthPos + m_fields.nMonthLen, 0));
            m_nPendingMonth = -1;
            return;
        }
        if (pos == f.nMonthPos) {
            if (d > 1) return;
        } else {
            // After a 1 the second digit goes up to 2, after a 0 it must not be 0; after a masked
            // place any digit is taken.
            const WCHAR first = at(f.nMonthPos);
            if (first == u'1' && d > 2) return;
            if (first == u'0' && d == 0) return;
        }
        break;
    case XE_DTFIELD_DAY: {
        const int most = ShownMonthDays();
        if (pos == f.nDayPos) {
            // The first digit is judged by the smallest day it can start: with 28 days a 3 would
            // mean at least 30 and is refused.
            if (10 * d > most) return;
        } else {
            const WCHAR t = at(f.nDayPos);
            // The second digit needs a first one. After a 2 in a month of 28 days, 9 is refused
            // because 29 is too many.
            if (t < u'0' || t > u'9') return;
            if (10 * (t - u'0') + d > most) return;
            if (t == u'0' && d == 0) return;
        }
        break;
    }
    case XE_DTFIELD_HOUR:
        // A twelve-hour field counts from 0 to 11, so a 2 after a 1 is refused; noon is 0 in the
        // second half of the day, which ParseText reads as 12.
        if (f.nHourKind == 2) {
            if (pos == f.nHourPos) {
                if (d > 1) return;
            } else if (at(f.nHourPos) == u'1' && d > 1) {
                return;
            }
        } else if (pos == f.nHourPos) {
            if (d > 2) return;
        } else if (at(f.nHourPos) == u'2' && d > 3) {
            return;
        }
        break;
    case XE_DTFIELD_MINUTE:
        // Only the first digit has a limit, as any second digit after 0 to 5 stays within 59.
        if (pos == f.nMinutePos && d > 5) return;
        break;
    case XE_DTFIELD_SECOND:
        if (pos == f.nSecondPos && d > 5) return;
        break;
    default: // AM/PM and no field
        return;
    }
    // Only the shown text takes the digit; m_parts and m_value stay behind until the text is read
    // again.
    Replace(pos, ch);
    // The year that arrives checks a day typed while none was shown (29 February).
    if (year) CheckShownDay();
    ShowDisplay();
    SelectAt(NextFieldPos(pos, 1));
}

// ---- stepping

void Xe_DateTimeEdit::StepField(bool up, bool carry) {
    // Reads the parts from the text, completes those the step needs from the clock, moves the
    // field by one and formats everything again. With carry, a field that wraps moves the next
    // larger one too.
    int start = 0, end = 0;
    OrderedSel(start, end);
    Span spans[7];
    if (Spans(spans) == 0) return;
    // From a separator or the end of the text, the field to the left is the one stepped.
    int p = start;
    for (int guard = 0; FieldAt(p) == XE_DTFIELD_NONE && guard < 8; ++guard)
        p = NextFieldPos(p, -1);
    const int field = FieldAt(p);
    if (field == XE_DTFIELD_NONE) return;

    struct tm r = {};
    ParseText(r);
    struct tm now = {};
    Xe_DateTime::GetTickCount().ConvertToTm(now);
    const bool isYear = field == XE_DTFIELD_YEAR, isMonth = field == XE_DTFIELD_MONTH;
    const bool isAmPm = field == XE_DTFIELD_AMPM;
    // A masked year lies below -1900 and is replaced by the current one before the step.
    if (r.tm_year < -1900 || r.tm_year > 8100) r.tm_year = now.tm_year;
    // Stepping the year leaves a missing month missing, and stepping year or month leaves a
    // missing day missing, so no date is made up from parts the user has not entered.
    if (r.tm_mon > 11 || (r.tm_mon < 0 && !isYear)) r.tm_mon = now.tm_mon;
    if (r.tm_mday > 31 || (r.tm_mday < 1 && !isYear && !isMonth)) r.tm_mday = now.tm_mday;
    const bool timeField = field == XE_DTFIELD_HOUR || field == XE_DTFIELD_MINUTE ||
                           field == XE_DTFIELD_SECOND || isAmPm;
    if (r.tm_hour > 23 || (r.tm_hour < 0 && timeField)) r.tm_hour = 0;
    if (r.tm_min > 59 ||
        (r.tm_min < 0 && (field == XE_DTFIELD_MINUTE || field == XE_DTFIELD_SECOND || isAmPm)))
        r.tm_min = 0;
    if (r.tm_sec > 59 || (r.tm_sec < 0 && (field == XE_DTFIELD_SECOND || isAmPm))) r.tm_sec = 0;

    const int dir = up ? 1 : -1;
    // Each step answers whether it wrapped; with carry the next larger field follows.
    auto stepYear = [&]() {
        int year = r.tm_year + 1900 + dir;
        Wrap(year, 0, 9999);
        r.tm_year = year - 1900;
        // No neighbour of a leap year is a leap year, so the 29th always gives way: 29 February
        // 2020 stepped up is 28 February 2021.
        if (r.tm_mon == 1 && r.tm_mday == 29) r.tm_mday = 28;
    };
    auto stepMonth = [&]() {
        int month = r.tm_mon + dir;
        if (Wrap(month, 0, 11) && carry) {
            // The new month is stored first, since stepYear looks at it when testing for 29
            // February.
            r.tm_mon = month;
            stepYear();
        }
        r.tm_mon = month;
        // Shortens the day to the new month: 31 January 2024 stepped up gives 29 February. A
        // missing day of 0 stays 0.
        r.tm_mday = std::min(r.tm_mday, XeDateTimeMonthDays(r.tm_mon, r.tm_year));
    };
    auto stepDay = [&]() {
        const int days = XeDateTimeMonthDays(r.tm_mon, r.tm_year);
        // Going back over the first needs the length of the month before, not of this one: 1 March
        // 2024 becomes 29 February. January leads to December of the previous year.
        if (!up && r.tm_mday <= 1 && carry) {
            int month = r.tm_mon - 1;
            if (Wrap(month, 0, 11)) {
                int year = r.tm_year + 1900 - 1;
                Wrap(year, 0, 9999);
                r.tm_year = year - 1900;
            }
            r.tm_mon = month;
            r.tm_mday = XeDateTimeMonthDays(r.tm_mon, r.tm_year);
            return;
        }
        int day = r.tm_mday + dir;
        // 31 January stepped up gives 1 February with carry and 1 January without.
        if (Wrap(day, 1, days) && carry) {
            r.tm_mday = day;
            stepMonth();
        }
        r.tm_mday = day;
    };
    auto stepHour = [&]() {
        int hour = r.tm_hour + dir;
        const bool wrapped = Wrap(hour, 0, 23);
        r.tm_hour = hour;
        if (wrapped && carry) stepDay();
    };
    auto stepMinute = [&]() {
        int minute = r.tm_min + dir;
        const bool wrapped = Wrap(minute, 0, 59);
        r.tm_min = minute;
        if (wrapped && carry) stepHour();
    };
    // With carry, a step can run through all fields: 23:59:59 on 31 December stepped up is
    // midnight on 1 January of the next year.
    auto stepSecond = [&]() {
        int second = r.tm_sec + dir;
        const bool wrapped = Wrap(second, 0, 59);
        r.tm_sec = second;
        if (wrapped && carry) stepMinute();
    };
    switch (field) {
    case XE_DTFIELD_YEAR:
        stepYear();
        break;
    case XE_DTFIELD_MONTH:
        if (r.tm_mon < 0) r.tm_mon = now.tm_mon; // a year step left it unset
        stepMonth();
        break;
    case XE_DTFIELD_DAY:
        stepDay();
        break;
    case XE_DTFIELD_HOUR:
        stepHour();
        break;
    case XE_DTFIELD_MINUTE:
        stepMinute();
        break;
    case XE_DTFIELD_SECOND:
        stepSecond();
        break;
    default: // AM/PM: twelve hours either way, no carry
        // Adding twelve hours within 24 swaps the halves of the day whichever way the step goes: 9
        // becomes 21 and 21 becomes 9.
        if (m_fields.nHourKind == 2) r.tm_hour = (r.tm_hour + 12) % 24;
        break;
    }
    NormalizeParts(r);
    struct tm parts = r;
    // The parts are read back from the value so that both agree; if that conversion fails the
    // stepped parts stand. An incomplete date leaves m_value as it was.
    if (DateSet(r)) {
        m_value = DateTimeOf(r);
        struct tm fromValue = {};
        if (m_value.ConvertToTm(fromValue)) parts = fromValue;
    }
    m_parts = parts;
    Reformat();
    // The field stepped first is selected whole, at its new length.
    const int count = Spans(spans);
    for (int i = 0; m_hWnd && i < count; ++i)
        if (spans[i].id == field) SetSel(spans[i].pos, spans[i].pos + spans[i].len);
}
