// Helpers of the month calendar tests: forms whose calendars are the library's own
// windows, the places of days and titles in a month view, its pixels, and steps that
// run inside the view's nested loops (the drop-down and the month list). The steps
// are given before the loop starts; each runs from a posted message, and the next
// one is posted only after it, so that what a step posts or injects comes first.
#pragma once

#include <xeport/gditools.h>
#include <xeport/userinput.h>

#include <deque>
#include <functional>

#include "components/XeCalendarEx/Xe_DateTimeEdit.h"
#include "components/XeCalendarEx/Xe_DateTimePickerCtrl.h"
#include "components/XeCalendarEx/Xe_DateTimePickerParts.h"
#include "components/XeCalendarEx/Xe_MonthCalendarCtrlEx.h"
#include "components/XeCalendarEx/Xe_MonthPopupCtrl.h"
#include "calendar_fixtures.h"
#include "message_window.h"

namespace monthtest {

using namespace caltest;

// Runs steps one after the other, from whichever loop takes their messages.
class LoopSteps {
public:
    LoopSteps() : hwnd(XeTestMessageWindow(u"XeMonthTestSteps", &LoopSteps::Proc, this)) {}
    ~LoopSteps() { DestroyWindow(hwnd); }
    void Post(std::function<void()> step) {
        steps.push_back(std::move(step));
        if (!armed) PostMessageW(hwnd, WM_APP, 0, 0);
        armed = true;
    }
    size_t Left() const { return steps.size(); }
    // Forgets the steps not run yet (their loop is gone).
    void Drop() {
        steps.clear();
        armed = false;
    }
    HWND hwnd;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = (LoopSteps*)GetWindowLongPtrW(h, GWLP_USERDATA);
        if (msg != WM_APP || !self) return DefWindowProcW(h, msg, wParam, lParam);
        if (self->steps.empty()) return 0;
        std::function<void()> step = std::move(self->steps.front());
        self->steps.pop_front();
        step();
        self->armed = !self->steps.empty();
        if (self->armed) PostMessageW(h, WM_APP, 0, 0);
        return 0;
    }
    std::deque<std::function<void()>> steps;
    bool armed = false;
};

// The library's picker and month calendar on forms of documents (UTC, locale 1033,
// the clock at 15 March 2024).
class MonthOnForm : public CalendarInUtc {
protected:
    MonthOnForm() : CalendarInUtc({&XeCalendarMakeDatePicker, &XeCalendarMakeMonthCalendar}) {}

    // A stand-alone calendar "c" of the attributes.
    void Make(const std::u16string& extra, const std::u16string& script = u"",
              const std::u16string& datasets = u"", int top = 20) {
        NewForm();
        const std::string at = std::to_string(top);
        ASSERT_EQ(0, Build(u"<XeCalendarEx Id='c' Left='10' Top='" +
                               std::u16string(at.begin(), at.end()) + u"' Width='120' Height='22' MonthOnly='true' " + extra + u"/>",
                           script, datasets));
        ASSERT_NE(nullptr, Month());
    }
    CMonthCalendarCtrlEx* Month() {
        Xe_CalendarEx* c = Calendar(u"c");
        return c ? dynamic_cast<CMonthCalendarCtrlEx*>(c->GetWindow()) : nullptr;
    }
    // The painted box of a day of the shown month (column 0, row 0 of the grid), in
    // client coordinates of an unbordered calendar.
    static RECT DayBox(CMonthCalendarCtrlEx* m, const Xe_DateTime& day) {
        const LONG index = day.ToInteger() - m->GetGridStart(0, 0).ToInteger();
        const int pitch = m->daySpacingWidth + m->dayNumberWidth;
        const int rowHeight = m->dayNumberHeight + m->daySpacingHeight;
        const int left = m->gridInset + 2 + (int)(index % 7) * pitch;
        const int top = m->titleHeight + m->weekHeaderTextHeight + 6 - 1 + (int)(index / 7) * rowHeight;
        return RECT{left, top, left + pitch, top + rowHeight};
    }
    static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    static POINT DayPoint(CMonthCalendarCtrlEx* m, int year, int month, int day) {
        return Centre(DayBox(m, Xe_DateTime(year, month, day, 0, 0, 0)));
    }
    // The month text in the middle of the title band, and the arrows at its ends.
    static POINT TitlePoint(CMonthCalendarCtrlEx* m) { return POINT{m->cellWidth / 2, m->titleHeight / 2}; }
    static POINT PrevPoint(CMonthCalendarCtrlEx* m) { return POINT{3, m->titleHeight / 2}; }
    static POINT NextPoint(CMonthCalendarCtrlEx* m) { return POINT{m->cellWidth - 3, m->titleHeight / 2}; }

    static void Press(HWND hwnd, POINT at, WPARAM keys = 0) {
        SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(at.x, at.y));
    }
    static void Release(HWND hwnd, POINT at) {
        SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    static void Click(HWND hwnd, POINT at, WPARAM keys = 0) {
        Press(hwnd, at, keys);
        Release(hwnd, at);
    }
    // "yyyyMM" of the shown month.
    static std::string Shown(CMonthCalendarCtrlEx* m) {
        char text[16];
        snprintf(text, sizeof text, "%04d%02d", m->firstYear, m->firstMonth);
        return text;
    }

    // The client area as painted, 0x00BBGGRR per pixel.
    struct Picture {
        std::vector<COLORREF> pixels;
        int width = 0, height = 0;
        COLORREF At(int x, int y) const { return pixels[(size_t)(y * width + x)]; }
        bool Holds(const RECT& r, COLORREF colour) const {
            for (int y = std::max(0, (int)r.top); y < r.bottom && y < height; ++y)
                for (int x = std::max(0, (int)r.left); x < r.right && x < width; ++x)
                    if (At(x, y) == colour) return true;
            return false;
        }
    };
    static Picture Paint(HWND hwnd) {
        RECT client{};
        GetClientRect(hwnd, &client);
        Picture p;
        p.width = client.right;
        p.height = client.bottom;
        HDC dc = xeport::CreateRecordingDC(p.width, p.height);
        SendMessageW(hwnd, WM_PRINTCLIENT, (WPARAM)dc, 0x04 /* the client area */);
        p.pixels.resize((size_t)(p.width * p.height));
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) p.pixels[(size_t)(y * p.width + x)] = GetPixel(dc, x, y);
        xeport::TakeRecordedCalls(dc);
        DeleteDC(dc);
        return p;
    }
    // The month list open over the calendar, from inside its loop.
    static CMonthPopupCtrl* OpenList(CMonthCalendarCtrlEx* m) {
        return m->popupWindow
                   ? dynamic_cast<CMonthPopupCtrl*>(xeport::atl::BoundRoute(m->popupWindow))
                   : nullptr;
    }

    LoopSteps steps;
};

} // namespace monthtest
