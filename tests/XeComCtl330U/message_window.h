// A hidden window of a class of its own, for tests and fuzz targets that need one to
// receive the messages they post (the class is registered on first use).
#pragma once

#include <xeport/user.h>

inline HWND XeTestMessageWindow(const char16_t* className, WNDPROC proc, void* object) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    const HWND hwnd = CreateWindowExW(0, className, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                      nullptr, nullptr);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, (LONG_PTR)object);
    return hwnd;
}
