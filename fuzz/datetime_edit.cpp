// The calendar's date picker and its date-time edit under arbitrary sessions: value
// texts (exact dates, near misses and any text), date patterns (the locale names,
// known field mixes and any text), mask characters and NullValue texts, then typed
// characters, keys, selections, clicks, clipboard commands and pasted clipboard text
// of any bytes, up-down steps, presses of the drop button, the drop-down calendar's
// notices with any dates, and the date parts read back. After every step the caret
// and selection lie within the shown text, every part lies within its range and a
// value the drop-down applies is empty or a whole value text; nothing crashes or
// over-reads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "components/XeCalendarEx/Xe_CalendarEx.h"
#include "components/XeCalendarEx/Xe_CalendarExNotify.h"
#include "components/XeCalendarEx/Xe_DateTimeEdit.h"
#include "components/XeCalendarEx/Xe_DateTimePickerCtrl.h"
#include "components/XeCalendarEx/Xe_DateTimePickerParts.h"
#include "components/XeCalendarEx/Xe_MonthCalendarCtrlEx.h"
#include "edit_host.h"
#include "fuzz_input.h"

namespace {

const char16_t* const kPatterns[] = {u"yyyy-MM-dd",
                                     u"yyyy-MM-dd HH:mm:ss",
                                     u"dd MMMM yyyy",
                                     u"yy/MM/dd hh:mm tt",
                                     u"MMM d, yyyy h:m:s t",
                                     u"SHORTDATE",
                                     u"LONGDATE",
                                     u"HH:mm",
                                     u"'y' \\M yyyy",
                                     u"",
                                     u"MMMMMMMM ddddd yyyyy tttt",
                                     u"d",
                                     u"MM-dd",
                                     u"yyyy-MM"};
const char16_t* const kValues[] = {u"20130418",       u"20130418123000", u"20120229", u"",
                                   u"2013041",        u"20130230",       u"99991231", u"00000101",
                                   u"20130418126000", u"2013041812",     u"TODAY"};
const char16_t* const kMasks[] = {u"_", u"*", u"0", u" ", u"-", u""};
const UINT kKeys[] = {VK_UP,   VK_DOWN, VK_LEFT, VK_RIGHT,  VK_DELETE, VK_BACK,
                      VK_HOME, VK_END,  VK_TAB,  VK_RETURN, VK_SHIFT,  'A'};

template <size_t N, class T> T Pick(FuzzReader& r, const T (&items)[N]) {
    return items[r.byte() % N];
}

struct Place {
    EditHostStage stage;
    Xe_CalendarEx calendar;
    Place() {
        stage.form->Build(u"");
        calendar.InitObject(stage.form, Xe_WString(u"XeCalendarEx"));
    }
};

Place& Shared() {
    static Place* place = new Place;
    return *place;
}

std::u16string TextOf(FuzzReader& r, const char16_t* const* known, size_t count) {
    const uint8_t b = r.byte();
    if (b % 3 != 0 || !count) return known[b % count];
    return r.text(24);
}

void Check(Xe_DateTimeEdit* e) {
    if (!e->m_hWnd) return;
    const int length = GetWindowTextLengthW(e->m_hWnd);
    DWORD start = 0, end = 0;
    SendMessageW(e->m_hWnd, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    if ((int)start > length || (int)end > length) std::abort();
    const struct tm& t = e->GetParts();
    if (t.tm_year < -9999 || t.tm_year > 8099) std::abort();
    if (t.tm_mon < -1 || t.tm_mon > 11 || t.tm_mday < 0 || t.tm_mday > 31) std::abort();
    if (t.tm_hour < 0 || t.tm_hour > 23 || t.tm_min < 0 || t.tm_min > 59) std::abort();
    if (t.tm_sec < 0 || t.tm_sec > 59) std::abort();
    const int field = e->FieldAt((int)start);
    if (field != XE_DTFIELD_NONE && (field < 1 || field > 90)) std::abort();
}

// A value the picker applied: empty, or "yyyyMMdd" or "yyyyMMddHHmmss" digits (the
// harness itself sets any text).
void CheckValue(const Xe_CalendarEx& c) {
    const Xe_WString& v = c.GetValueText();
    const int n = v.GetLength();
    if (n == 0) return;
    if (n != 8 && n != 14) std::abort();
    for (int i = 0; i < n; ++i)
        if (v[i] < u'0' || v[i] > u'9') std::abort();
}

void Session(FuzzReader& r, Place& place, Xe_DateTimePickerCtrl* picker);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader r{data, size};
    Place& place = Shared();
    // A picker of its own for each input: its window deletes it when it goes.
    auto* picker = new Xe_DateTimePickerCtrl(&place.calendar);
    const RECT at{10, 10, 210, 32};
    if (!picker->Create(&at, place.stage.form->Hwnd(), 9)) {
        delete picker;
        return 0;
    }
    const HWND hwnd = picker->m_hWnd;
    Session(r, place, picker);
    if (IsWindow(hwnd)) picker->DestroyWindow();
    PumpEditHost();
    return 0;
}

namespace {

void Session(FuzzReader& r, Place& place, Xe_DateTimePickerCtrl* picker) {
    Xe_DateTimeEdit* e = picker->GetEdit();
    if (!e || !e->m_hWnd) return;
    Xe_CalendarEx& c = place.calendar;
    const std::u16string mask = TextOf(r, kMasks, std::size(kMasks));
    c.SetProperty(Xe_WString(u"DisplayMaskChar"), nullptr, Xe_Variant(mask.c_str()));
    c.SetProperty(Xe_WString(u"NullValue"), nullptr, Xe_Variant((r.byte() & 1) ? u"" : u"none"));
    c.SetProperty(Xe_WString(u"AutoIncrement"), nullptr,
                  Xe_Variant((r.byte() & 1) ? u"true" : u"false"));
    c.SetProperty(Xe_WString(u"Value"), nullptr,
                  Xe_Variant(TextOf(r, kValues, std::size(kValues)).c_str()));
    e->SetDateFormat(Xe_WString(TextOf(r, kPatterns, std::size(kPatterns)).c_str()));
    Check(e);
    const HWND hwnd = e->m_hWnd;
    for (int steps = 0; r.more() && steps < 64; ++steps) {
        switch (r.byte() % 14) {
        case 0:
            SendMessageW(hwnd, WM_CHAR, (WPARAM)(u'0' + r.byte() % 10), 1);
            break;
        case 1:
            SendMessageW(hwnd, WM_CHAR, (WPARAM)r.word(), 1);
            break;
        case 2:
            SendMessageW(hwnd, WM_KEYDOWN, (WPARAM)Pick(r, kKeys), 1);
            break;
        case 3:
            SendMessageW(hwnd, EM_SETSEL, (WPARAM)r.small(), (LPARAM)r.small());
            break;
        case 4: {
            const std::string bytes = r.bytes(40);
            FuzzSetClipboard((r.byte() & 1) ? CF_UNICODETEXT : CF_TEXT, bytes.data(), bytes.size());
            SendMessageW(hwnd, WM_PASTE, 0, 0);
            break;
        }
        case 5: {
            static const UINT kCommands[] = {WM_COPY, WM_CUT, WM_CLEAR};
            SendMessageW(hwnd, Pick(r, kCommands), 0, 0);
            break;
        }
        case 6:
            e->SetValueText(Xe_WString(TextOf(r, kValues, std::size(kValues)).c_str()));
            break;
        case 7:
            e->ClearRange(r.small(), r.small());
            break;
        case 8: {
            const int x = r.small(), y = r.small() % 30;
            SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
            break;
        }
        case 9:
            if (Xe_DateTimeSpin* spin = picker->GetSpin()) {
                NMUPDOWN step{};
                step.hdr.hwndFrom = spin->m_hWnd;
                step.hdr.code = UDN_DELTAPOS;
                step.iDelta = (int)r.byte() - 128;
                SendMessageW(picker->m_hWnd, WM_NOTIFY, 2, (LPARAM)&step);
            }
            break;
        case 10: {
            static const int kCodes[] = {XECALN_DROPDOWN, XECALN_SELCHANGE, XECALN_CLOSEUP,
                                         XECALN_DAYCLICK};
            XE_NMCALENDAR notice{};
            notice.hdr.code = (UINT)Pick(r, kCodes);
            notice.first.SetDateTime(Xe_WString(r.text(14).c_str()));
            notice.second.SetDateTime(Xe_WString(r.text(14).c_str()));
            c.m_bCancelled = r.byte() & 1;
            c.m_bClosedByClick = r.byte() & 1;
            const Xe_WString before = c.GetValueText();
            SendMessageW(picker->m_hWnd, WM_NOTIFY, 9, (LPARAM)&notice);
            // What the picker applies is a whole value text.
            if (!(c.GetValueText() == before)) CheckValue(c);
            break;
        }
        case 11:
            // The drop button's press: the calendar it opens closes on the message
            // posted first (its own clicks and keys are the month calendar's target).
            PostMessageW(picker->m_hWnd, CMonthCalendarCtrlEx::kCloseMessage,
                         CMonthCalendarCtrlEx::kCloseMessage, 0);
            SendMessageW(picker->m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(195, 5));
            PumpEditHost();
            break;
        case 12:
            picker->SetSpinStyle(r.byte() & 1);
            c.SetProperty(Xe_WString(u"FocusIndex"), nullptr,
                          Xe_Variant(Xe_WString(r.text(3).c_str())));
            c.SetProperty(Xe_WString(u"DaySelect"), nullptr,
                          Xe_Variant((r.byte() & 1) ? u"Auto" : u"auto"));
            break;
        case 13:
            picker->GetStartOfWeek();
            picker->GetEndOfWeek();
            picker->GetYear();
            picker->SetSel(r.small(), r.small());
            picker->GetSel();
            picker->GetSelText();
            picker->SetDisplayDate(Xe_WString(r.text(10).c_str()));
            break;
        default:
            if (r.byte() & 1)
                ::SetFocus(hwnd);
            else
                ::SetFocus(place.stage.form->Hwnd());
            break;
        }
        if (!e->m_hWnd) return;
        Check(e);
        e->GetValueText();
        Check(e);
    }
}

} // namespace
