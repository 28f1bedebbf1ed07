// What the window targets share: a top-level window of a class of their own, made on
// the fixed test font with the layer's clock pinned, and a bounded pump of the
// thread's messages.
#pragma once

#include <xeport/clock.h>
#include <xeport/gditools.h>
#include <xeport/user.h>

// Takes, translates and dispatches the thread's messages, at most 4096 of them.
inline void FuzzPump() {
    MSG m;
    for (int i = 0; i < 4096 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// A visible popup window w × h at (0, 0) of the class, registered with proc.
inline HWND FuzzTopWindow(const char16_t* cls, WNDPROC proc, int w, int h) {
    xeport::SetFixedTestFont(true);
    xeport::ClockPin(100000, 1797426309250);
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
    return CreateWindowExW(0, cls, u"", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr,
                           nullptr, nullptr);
}
