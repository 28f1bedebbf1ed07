// How wide a text measures on a window's display context in a font, the way the
// menus and the status bar measure their captions.
#pragma once

#include <string>

#include <xeport/wingdi.h>

inline LONG TextWidth(HWND wnd, HGDIOBJ font, const std::u16string& s) {
    HDC dc = GetDC(wnd);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, s.c_str(), (int)s.size(), &size);
    SelectObject(dc, old);
    ReleaseDC(wnd, dc);
    return size.cx;
}
