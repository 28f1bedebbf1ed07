// Pads on two user-interface threads stroke at the same time, each in its own colours:
// the colour a stroke takes when it begins is its own window's, whatever stroke another
// thread begins meanwhile.
#include <gtest/gtest.h>
#include <xeport/mfc.h>
#include <xeport/user.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>
#include <xeport/winmsg.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "components/XeSign/Xe_Sign.h"
#include "sign_data.h"
#include "thread_form.h"

namespace {

using namespace signtest;

using xecomtest::ThreadForm;

// The turns of the two threads. Waiting, a thread handles the messages sent to it: a
// press focuses and activates its pad, which the other thread's windows hear of.
class Turns {
public:
    void Arrive(int step) {
        m_arrived.fetch_add(1);
        while (m_arrived.load() < 2 * step) {
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
            std::this_thread::yield();
        }
    }

private:
    std::atomic<int> m_arrived{0};
};

struct Seen {
    bool strokeKept = false; // the long segment is in the pad's data
    uint32_t shown = 0;      // the colour the window shows it in
    uint32_t background = 0; // and its background
};

// One thread's pad in the colours given; both threads press, then move, in turn.
void Sign(Turns& turn, bool first, const char16_t* colour, const char16_t* background, Seen& seen) {
    CWnd window;
    if (!window.CreateEx(0, nullptr, u"form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                         nullptr, nullptr)) {
        for (int step = 1; step <= 4; ++step) turn.Arrive(step);
        return;
    }
    auto form = std::make_unique<ThreadForm>(window.m_hWnd);
    auto pad = std::make_unique<Xe_Sign>();
    Xe_NamedStrList attributes;
    for (auto [name, value] : {std::pair{u"Left", u"10"},
                               {u"Top", u"10"},
                               {u"Width", u"200"},
                               {u"Height", u"80"},
                               {u"Border", u"None"},
                               {u"Color", colour},
                               {u"BkColor", background}})
        attributes.AddStr(Xe_WString(name), Xe_WString(value), 0);
    pad->InitObject(form.get(), Xe_WString(u"XeSign"));
    pad->CreateComponent(Xe_WString(u"s1"), &attributes, nullptr, 10, 0);
    HWND hwnd = pad->GetHandle();
    auto send = [&](UINT message, int x, int y) {
        if (hwnd) SendMessageW(hwnd, message, MK_LBUTTON, MAKELPARAM(x, y));
    };
    // First presses, second presses, first moves, second moves.
    if (!first) turn.Arrive(1);
    send(WM_LBUTTONDOWN, 10, 20);
    turn.Arrive(first ? 1 : 2);
    if (first) turn.Arrive(2);
    if (!first) turn.Arrive(3);
    send(WM_MOUSEMOVE, 150, 20);
    turn.Arrive(first ? 3 : 4);
    if (first) turn.Arrive(4);
    send(WM_LBUTTONUP, 150, 20);

    Xe_Variant value;
    pad->GetProperty(u"Value", nullptr, value);
    const std::string data = Bytes(value);
    seen.strokeKept = !data.empty() && IsStroke(data, 100, 20);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(hwnd);
    const COLORREF at = GetPixel(dc, 100, 20), off = GetPixel(dc, 100, 60);
    ReleaseDC(hwnd, dc);
    auto rgb = [](COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
    seen.shown = rgb(at);
    seen.background = rgb(off);
    pad->DestroyComponent();
    pad.reset();
    form.reset();
    window.DestroyWindow();
}

TEST(SignThreads, PadsOfTwoThreadsStrokeInTheirOwnColours) {
    // Each colour pair is far from the other: a stroke drawn in the other pad's colour
    // would land in the background.
    Turns turn;
    Seen dark, light;
    std::thread a([&] { Sign(turn, true, u"#000000", u"#ffffff", dark); });
    std::thread b([&] { Sign(turn, false, u"#f0f0f0", u"#000000", light); });
    a.join();
    b.join();
    EXPECT_TRUE(dark.strokeKept);
    EXPECT_EQ(0x000000u, dark.shown);
    EXPECT_EQ(0xFFFFFFu, dark.background);
    EXPECT_TRUE(light.strokeKept);
    EXPECT_EQ(0xF0F0F0u, light.shown);
    EXPECT_EQ(0x000000u, light.background);
}

} // namespace
