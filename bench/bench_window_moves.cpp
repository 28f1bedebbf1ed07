// Dragging a frame by its caption: a 1,000-step drag of an 800 x 600 sizable frame
// holding 24 child windows through the window layer's move loop, headless and with
// full-window drag, each step one mouse move that the loop reads, offers as
// WM_MOVING and places. The floor is the 1,000 SetWindowPos calls of the same moves
// made directly: what any move costs without the loop, its input and its messages.
#include <benchmark/benchmark.h>

#include <string>

#include <xeport/sysparams.h>
#include <xeport/user.h>
#include <xeport/userframe.h>
#include <xeport/userinput.h>

namespace {

constexpr int kSteps = 1000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kChildren = 24;

constexpr int kLeft = 100;
constexpr int kTop = 80;

// The offset of step i: a pixel each step, 300 to the right and back, and a pixel
// down every 50.
int OffsetX(int i) {
    const int t = i % 600;
    return t < 300 ? t : 600 - t;
}
int OffsetY(int i) {
    return i / 50;
}

int g_step = 0;
POINT g_press{};

// The frame's procedure feeds the drag: each WM_MOVING the loop sends brings the
// pointer's next step, the last one the button's release.
LRESULT CALLBACK FrameProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_MOVING) {
        ++g_step;
        if (g_step < kSteps)
            xeport::InputMouseMove(g_press.x + OffsetX(g_step + 1), g_press.y + OffsetY(g_step + 1));
        else
            xeport::InputMouseButton(VK_LBUTTON, true);
    }
    return DefWindowProcW(h, msg, w, l);
}

HWND MakeFrame() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = FrameProc;
        wc.lpszClassName = u"XeBenchFrame";
        RegisterClassExW(&wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"XeBenchChild";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    HWND frame = CreateWindowExW(0, u"XeBenchFrame", u"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 kLeft, kTop, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < kChildren; ++i)
        CreateWindowExW(0, u"XeBenchChild", u"", WS_CHILD | WS_VISIBLE, (i % 6) * 120,
                        (i / 6) * 120, 110, 110, frame, (HMENU)(intptr_t)(i + 1), nullptr,
                        nullptr);
    return frame;
}

void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void BM_CaptionDrag_MoveLoop(benchmark::State& state) {
    SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
    HWND frame = MakeFrame();
    Pump();
    int round = 0;
    for (auto _ : state) {
        // Presses in quick succession at one place would make a double click.
        g_press = POINT{kLeft + (round++ % 2 ? 260 : 200), kTop + 10};
        SetWindowPos(frame, nullptr, kLeft, kTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        g_step = 0;
        // A press on the caption, and the first step: the rest come from the loop.
        xeport::InputMouseMove(g_press.x, g_press.y);
        xeport::InputMouseButton(VK_LBUTTON, false);
        xeport::InputMouseMove(g_press.x + OffsetX(1), g_press.y + OffsetY(1));
        Pump();
        if (g_step != kSteps) {
            state.SkipWithError(("the drag ran " + std::to_string(g_step) + " steps").c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
    DestroyWindow(frame);
}
BENCHMARK(BM_CaptionDrag_MoveLoop)->Unit(benchmark::kMillisecond);

void BM_CaptionDrag_SetWindowPos(benchmark::State& state) {
    HWND frame = MakeFrame();
    Pump();
    for (auto _ : state) {
        SetWindowPos(frame, nullptr, kLeft, kTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        for (int i = 1; i <= kSteps; ++i)
            SetWindowPos(frame, nullptr, kLeft + OffsetX(i), kTop + OffsetY(i), 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
    DestroyWindow(frame);
}
BENCHMARK(BM_CaptionDrag_SetWindowPos)->Unit(benchmark::kMillisecond);

} // namespace
