// Windows of the extension module's tests: a top-level window of a class of the
// test's own, and a copy-data block as the migration-list tests compare it: "<data
// word> <size> <hex of the bytes>".
#pragma once

#include <string>

#include <xeport/user.h>

// A hidden top-level window of the class (registered on first use) on the calling
// thread.
inline HWND KvpTopWindow(const char16_t* className, WNDPROC proc) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    return CreateWindowExW(0, className, u"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           nullptr, nullptr);
}

inline std::string KvpHex(const unsigned char* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

inline std::string KvpCopyDataText(const COPYDATASTRUCT* cds) {
    return std::to_string((unsigned long)cds->dwData) + " " + std::to_string(cds->cbData) + " " +
           KvpHex((const unsigned char*)cds->lpData, cds->cbData);
}
