// Helpers of the form window tests and fuzzers: a plain window class and item images
// of a small packed bitmap.
#pragma once

#include <initializer_list>

#include "XePlatformLib/Xe_ImageItem.h"

// "XeTestPlain": default processing only, registered on first use.
inline LPCWSTR PlainWindowClass() {
    static ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"XeTestPlain";
        return RegisterClassW(&wc);
    }();
    (void)atom;
    return u"XeTestPlain";
}

// Images of the ids, each a packed 2x2 bitmap of 32 bits per pixel.
inline void AddPackedImages(Xe_ImageItemList& list, std::initializer_list<const char16_t*> ids) {
    static const BYTE packed[] = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0,
                                  0,  16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0,  0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0};
    for (const char16_t* id : ids) {
        Xe_ImageItem item;
        item.m_strID = id;
        item.m_bytes.Set(packed, (LONG)sizeof packed);
        item.m_nKind = 1;
        list.Add(&item);
    }
}
