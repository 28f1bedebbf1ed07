// The calendar's date-time edit under arbitrary sessions: value texts (exact dates,
// near misses and any text), date patterns (the locale names, known field mixes and
// any text), mask characters and NullValue texts, then typed characters, keys,
// selections, clicks, clipboard commands and pasted clipboard text of any bytes.
// After every step the caret and selection lie within the shown text and every part
// lies within its range; nothing crashes or over-reads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Xe_CalendarEx.h"
#include "Xe_DateTimeEdit.h"
#include "Xe_DateTimePickerCtrl.h"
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

class FuzzPicker : public Xe_DateTimePickerCtrl {
public:
    explicit FuzzPicker(Xe_CalendarEx* owner) : Xe_DateTimePickerCtrl(owner) {}
    HWND Make(HWND parent) {
        RECT r{10, 10, 210, 32};
        HWND hwnd = ATL::CWindowImpl<Xe_DateTimePickerCtrl>::Create(parent, r, u"",
                                                                    WS_CHILD | WS_VISIBLE, 0, 9);
        if (!hwnd) return nullptr;
        edit = new Xe_DateTimeEdit(this);
        const RECT inside{2, 0, 183, 22};
        if (!edit->Create(hwnd, inside, u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 3))
            return nullptr;
        return hwnd;
    }
};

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

void Session(FuzzReader& r, Place& place, Xe_DateTimeEdit* e);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader r{data, size};
    Place& place = Shared();
    // A picker of its own for each input: its window deletes it when it goes.
    auto* picker = new FuzzPicker(&place.calendar);
    if (!picker->Make(place.stage.form->Hwnd())) {
        delete picker;
        return 0;
    }
    Session(r, place, picker->GetEdit());
    picker->DestroyWindow();
    PumpEditHost();
    return 0;
}

namespace {

void Session(FuzzReader& r, Place& place, Xe_DateTimeEdit* e) {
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
        switch (r.byte() % 10) {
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
