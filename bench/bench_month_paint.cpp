// The month calendar painted and laid out: one month of 42 day cells with its title,
// arrows and week-day names through one memory bitmap per paint, and the layout that
// measures 360 month titles; against the floor of the same 42 fills and day numbers
// drawn straight with the layer's calls. No goal is set: a month is a few dozen cells.
#include <benchmark/benchmark.h>

#include <xeport/clock.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include "components/XeCalendarEx/Xe_CalendarEx.h"
#include "components/XeCalendarEx/Xe_MonthCalendarCtrlEx.h"
#include "edit_host.h"

namespace {

struct Place {
    EditHostStage stage;
    Xe_CalendarEx calendar;
    CMonthCalendarCtrlEx* month = nullptr;
    Place() {
        xeport::ClockPin(100000, 1710496800000LL);
        stage.form->Build(u"");
        calendar.InitObject(stage.form, Xe_WString(u"XeCalendarEx"));
        calendar.SetProperty(Xe_WString(u"MonthOnly"), nullptr, Xe_Variant(u"true"));
        calendar.SetProperty(Xe_WString(u"Value"), nullptr, Xe_Variant(u"20240315"));
        month = new CMonthCalendarCtrlEx(&calendar);
        const RECT at{10, 10, 250, 250};
        month->Create(&at, stage.form->Hwnd(), 9);
    }
};

Place& Shared() {
    static Place* place = new Place;
    return *place;
}

// A memory bitmap to paint into.
struct Canvas {
    Canvas() : screen(GetDC(nullptr)), dc(CreateCompatibleDC(screen)),
               bitmap(CreateCompatibleBitmap(screen, 300, 300)) {
        SelectObject(dc, bitmap);
    }
    ~Canvas() {
        DeleteDC(dc);
        DeleteObject(bitmap);
        ReleaseDC(nullptr, screen);
    }
    HDC screen, dc;
    HBITMAP bitmap;
};

void BM_MonthPaint(benchmark::State& state) {
    Place& p = Shared();
    Canvas canvas;
    for (auto _ : state) p.month->DoPaint(canvas.dc);
}
BENCHMARK(BM_MonthPaint);

void BM_MonthLayout(benchmark::State& state) {
    Place& p = Shared();
    for (auto _ : state) p.month->RecalcLayout();
}
BENCHMARK(BM_MonthLayout);

// The floor: the day cells alone, filled and numbered without the calendar.
void BM_FloorDayCells(benchmark::State& state) {
    Place& p = Shared();
    Canvas canvas;
    const HDC dc = canvas.dc;
    const int pitch = p.month->daySpacingWidth + p.month->dayNumberWidth;
    const int height = p.month->dayNumberHeight + p.month->daySpacingHeight;
    for (auto _ : state) {
        for (int i = 0; i < 42; ++i) {
            RECT box{(i % 7) * pitch, (i / 7) * height, (i % 7 + 1) * pitch, (i / 7 + 1) * height};
            SetBkColor(dc, RGB(255, 255, 255));
            ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &box, u"", 0, nullptr);
            WCHAR text[3] = {(WCHAR)(u'0' + (i % 31 + 1) / 10), (WCHAR)(u'0' + (i % 31 + 1) % 10), 0};
            DrawTextW(dc, text, 2, &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        }
    }
}
BENCHMARK(BM_FloorDayCells);

} // namespace

