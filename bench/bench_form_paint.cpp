// Repaints of a 1024x768 form with 300 windowless components. The form's way: the
// window is invalidated and painted through WM_PAINT, which draws background and
// components into a memory bitmap and copies it to the window. The floor: the same
// background and components drawn straight onto the window's device context, with no
// paint message, no memory bitmap and no copy.
#include <benchmark/benchmark.h>

#include <xeport/userdraw.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include <string>

#include "XePlatformLib/Xe_FormWin32.h"
#include "XePlatformLib/Xe_MainForm.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kColumns = 20, kRows = 15; // 300 components
// One iteration does a thousand repaints, so the reported milliseconds per iteration read as
// microseconds per repaint.
constexpr int kRepaints = 1000;

// What a windowless component draws: its face, its frame and a short caption.
void DrawParts(HDC dc, HBRUSH face, HBRUSH frame) {
    // In opaque mode DrawTextW would fill a box behind each caption and cover part of the face.
    SetBkMode(dc, TRANSPARENT);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // Integer division gives a pitch of 51 pixels both ways, so column 19 spans x 971 to
            // 1016 and row 14 spans y 716 to 740, inside the 1024x768 area.
            const int x = column * (kW / kColumns) + 2;
            const int y = row * (kH / kRows) + 2;
            RECT r{x, y, x + kW / kColumns - 6, y + 24};
            FillRect(dc, &r, face);
            FrameRect(dc, &r, frame);
            char16_t caption[16];
            const std::u16string text = u"Item " + std::u16string(1, (char16_t)(u'A' + row)) +
                                        std::u16string(1, (char16_t)(u'a' + column));
            // The copy adds no terminator, so DrawTextW must get the length. The captions run from
            // "Item Aa" to "Item Ot", 7 characters in a buffer of 16.
            text.copy(caption, text.size());
            DrawTextW(dc, caption, (int)text.size(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
}

class PaintForm : public Xe_MainForm {
public:
    // The brushes live as long as the form, so no repaint pays for creating them, and the floor
    // borrows the same two.
    PaintForm() {
        face = CreateSolidBrush(RGB(230, 230, 240));
        frame = CreateSolidBrush(RGB(40, 40, 90));
    }
    ~PaintForm() override {
        DeleteObject(face);
        DeleteObject(frame);
    }
    int IsHaveChild() override { return 1; }
    LONG OnDraw(HDC dc, int, int) override {
        DrawParts(dc, face, frame);
        return 0;
    }
    // Marks the form started by hand, since no document is loaded here. Stage calls it after
    // Create and before the first paint.
    void Ready() {
        SetInit(0);
        m_nLoadState = XE_CONTAINER_STARTED;
    }
    HBRUSH face;
    HBRUSH frame;
};

// The global is declared before the form that is initialised with it, so it is destroyed after the
// form.
struct Stage {
    Stage() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"XeBenchPaintHost";
        RegisterClassW(&wc);
        host = CreateWindowExW(0, u"XeBenchPaintHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH,
                               nullptr, nullptr, nullptr, nullptr);
        form.Init(&global, &global);
        form.SetID(u"bench");
        RECT rect{0, 0, kW, kH};
        form.Create(host, rect, 10, 0);
        form.Ready();
        hwnd = form.GetFormWnd()->GetSafeHwnd();
        // Delivers any pending first paint now, so that it does not fall into a timed loop.
        UpdateWindow(hwnd);
    }
    ~Stage() {
        form.Destroy();
        DestroyWindow(host);
    }
    Xe_PlatformGlobal global;
    PaintForm form;
    HWND host = nullptr;
    HWND hwnd = nullptr;
};

// Both benchmarks share one stage, built on first use. It is never deleted, so its windows stay
// until the process ends.
Stage& TheStage() {
    static Stage* stage = new Stage;
    return *stage;
}

void BM_FormPaint_WmPaint(benchmark::State& state) {
    Stage& stage = TheStage();
    if (!stage.hwnd) {
        state.SkipWithError("no form window");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kRepaints; ++i) {
            // UpdateWindow sends WM_PAINT only when something is invalid, so each repaint needs
            // both calls. Without the update inside the loop, the invalidations would merge into
            // fewer paints.
            InvalidateRect(stage.hwnd, nullptr, FALSE);
            UpdateWindow(stage.hwnd);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRepaints);
}

void BM_FormPaint_WindowDcFloor(benchmark::State& state) {
    Stage& stage = TheStage();
    if (!stage.hwnd) {
        state.SkipWithError("no form window");
        return;
    }
    HBRUSH background = CreateSolidBrush(RGB(240, 240, 240));
    for (auto _ : state) {
        for (int i = 0; i < kRepaints; ++i) {
            // The device context is fetched and released for every repaint, so that cost is part
            // of the floor.
            HDC dc = GetDC(stage.hwnd);
            RECT client{0, 0, kW, kH};
            FillRect(dc, &client, background);
            DrawParts(dc, stage.form.face, stage.form.frame);
            ReleaseDC(stage.hwnd, dc);
        }
    }
    DeleteObject(background);
    state.SetItemsProcessed(state.iterations() * kRepaints);
}

BENCHMARK(BM_FormPaint_WmPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormPaint_WindowDcFloor)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
