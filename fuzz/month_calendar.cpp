// The calendar's month view under arbitrary sessions: value and DisplayDate texts
// (exact dates, near misses and any text), the settings that move the day with the
// month, range mode and trailing days, then clicks at any point (days, arrows, the
// month text that opens the month list), drags, keys, timers on the clock, and the
// same stand-alone or dropped down below an owner with its own loop. After every step
// the selection is none or a valid date and the shown month a valid month; nothing
// crashes, over-reads or hangs.
#include <xeport/clock.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "components/XeCalendarEx/Xe_CalendarEx.h"
#include "components/XeCalendarEx/Xe_MonthCalendarCtrlEx.h"
#include "edit_host.h"
#include "fuzz_input.h"
#include "message_window.h"

namespace {

const char16_t* const kValues[] = {u"20130418", u"20130418123000", u"20120229", u"",
                                   u"2013041",  u"20130230",       u"99991231", u"00000101",
                                   u"TODAY",    u"2013-04-18",     u"Jan 1 2008"};
const char16_t* const kDisplay[] = {u"TODAY", u"today", u"202402", u"999912", u"000001", u"2024"};
const UINT kKeys[] = {VK_ESCAPE, VK_RETURN, VK_LEFT, VK_F10, 'A'};

// Ends whatever loop takes it: Escape closes a month list, the close message (or
// the Escape itself) the drop-down; a stand-alone view drops both.
class Closer {
public:
    Closer() : hwnd(XeTestMessageWindow(u"XeFuzzMonthCloser", &Closer::Proc, nullptr)) {}
    void Arm() const { PostMessageW(hwnd, WM_APP, 0, 0); }
    HWND hwnd;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg != WM_APP) return DefWindowProcW(h, msg, wParam, lParam);
        PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageW(h, CMonthCalendarCtrlEx::kCloseMessage, CMonthCalendarCtrlEx::kCloseMessage, 0);
        return 0;
    }
};

struct Place {
    EditHostStage stage;
    Xe_CalendarEx calendar;
    Closer closer;
    Place() {
        stage.form->Build(u"");
        calendar.InitObject(stage.form, Xe_WString(u"XeCalendarEx"));
        xeport::ClockPin(100000, 1710496800000LL);
    }
};

Place& Shared() {
    static Place* place = new Place;
    return *place;
}

template <size_t N, class T> T Pick(FuzzReader& r, const T (&items)[N]) {
    return items[r.byte() % N];
}

std::u16string TextOf(FuzzReader& r, const char16_t* const* known, size_t count) {
    const uint8_t b = r.byte();
    if (b % 3 != 0) return known[b % count];
    return r.text(20);
}

void Check(CMonthCalendarCtrlEx* m) {
    if (XeCalendarIsValidDate(m->selection) == false && m->selection.ToDouble() != -1.0) {
        // None is -1; anything else must be a date.
        if (m->selection.ToDouble() != 0.0) std::abort();
    }
    if (m->firstMonth < 1 || m->firstMonth > 12) std::abort();
    if (!XeCalendarIsValidDate(m->GetMonthStart(0, 0))) std::abort();
    if (XeCalendarIsValidDate(m->selection) && m->GetValue().GetLength() != 8) std::abort();
}

// A point somewhere over the view: mostly on its parts, sometimes anywhere.
POINT PointOn(FuzzReader& r, CMonthCalendarCtrlEx* m) {
    const int w = std::max(1, m->cellWidth + 8), h = std::max(1, m->cellHeight + 8);
    switch (r.byte() % 4) {
    case 0:
        return POINT{r.byte() % w, r.byte() % std::max(1, m->titleHeight)};
    case 1:
        return POINT{r.small(), r.small()};
    default:
        return POINT{r.word() % w, r.word() % h};
    }
}

// Posts one step for a loop to take, or sends it to the view; false when the view
// is gone.
void Step(FuzzReader& r, CMonthCalendarCtrlEx* m, bool post) {
    const HWND hwnd = m->m_hWnd;
    auto deliver = [&](UINT msg, WPARAM wParam, POINT at) {
        POINT screen = at;
        ClientToScreen(hwnd, &screen);
        SetCursorPos(screen.x, screen.y);
        if (post)
            PostMessageW(hwnd, msg, wParam, MAKELPARAM(at.x, at.y));
        else
            SendMessageW(hwnd, msg, wParam, MAKELPARAM(at.x, at.y));
    };
    switch (r.byte() % 8) {
    case 0:
    case 1:
        deliver(WM_LBUTTONDOWN, MK_LBUTTON | ((r.byte() & 1) ? MK_SHIFT : 0), PointOn(r, m));
        break;
    case 2:
        deliver(WM_LBUTTONUP, 0, PointOn(r, m));
        break;
    case 3:
        deliver(WM_MOUSEMOVE, MK_LBUTTON, PointOn(r, m));
        break;
    case 4:
        if (post)
            PostMessageW(hwnd, WM_KEYDOWN, Pick(r, kKeys), 0);
        else
            SendMessageW(hwnd, WM_KEYDOWN, Pick(r, kKeys), 0);
        break;
    case 5:
        xeport::ClockAdvance(r.byte() * 4);
        break;
    case 6:
        if (!post) m->SetValue(Xe_WString(TextOf(r, kValues, std::size(kValues)).c_str()), r.byte() & 1);
        break;
    default:
        if (!post) m->SetDisplayDate(Xe_WString(TextOf(r, kDisplay, std::size(kDisplay)).c_str()));
        break;
    }
}

void Settings(FuzzReader& r, Xe_CalendarEx& c) {
    c.SetProperty(Xe_WString(u"DaySelect"), nullptr, Xe_Variant((r.byte() & 1) ? u"Auto" : u"auto"));
    c.SetProperty(Xe_WString(u"UseTrailingDay"), nullptr,
                  Xe_Variant((r.byte() & 1) ? u"true" : u"false"));
    c.SetProperty(Xe_WString(u"DateFormat"), nullptr,
                  Xe_Variant((r.byte() & 1) ? u"TIME" : u"SHORTDATE"));
    c.SetProperty(Xe_WString(u"DisplayDate"), nullptr,
                  Xe_Variant(TextOf(r, kDisplay, std::size(kDisplay)).c_str()));
    c.SetProperty(Xe_WString(u"Value"), nullptr,
                  Xe_Variant(TextOf(r, kValues, std::size(kValues)).c_str()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader r{data, size};
    Place& place = Shared();
    Xe_CalendarEx& c = place.calendar;
    const bool drop = r.byte() & 1;
    c.SetProperty(Xe_WString(u"MonthOnly"), nullptr, Xe_Variant(drop ? u"false" : u"true"));
    Settings(r, c);
    auto* m = new CMonthCalendarCtrlEx(&c);
    const std::weak_ptr<int> alive = m->Life();
    if (!drop) {
        const RECT at{10, 10, 210, 200};
        if (!m->Create(&at, place.stage.form->Hwnd(), 9)) {
            if (!alive.expired() && !m->m_hWnd) delete m;
            return 0;
        }
        for (int steps = 0; r.more() && steps < 48 && !alive.expired(); ++steps) {
            // A press on the month text runs the month list's loop: its end waits.
            place.closer.Arm();
            Step(r, m, false);
            PumpEditHost();
            if (alive.expired()) break;
            Check(m);
        }
        if (!alive.expired() && m->m_hWnd) DestroyWindow(m->m_hWnd);
    } else {
        if (!m->CreateDropDown(place.stage.form->Hwnd(), (r.byte() & 1) ? 0x20 : 0)) {
            if (!alive.expired() && !m->m_hWnd) delete m;
            return 0;
        }
        Check(m);
        for (int steps = 0; r.more() && steps < 48; ++steps) Step(r, m, true);
        place.closer.Arm();
        m->RunDropDown();
        if (!alive.expired()) {
            Check(m);
            if (m->m_hWnd) DestroyWindow(m->m_hWnd);
        }
    }
    PumpEditHost();
    if (GetCapture()) ReleaseCapture();
    return 0;
}
