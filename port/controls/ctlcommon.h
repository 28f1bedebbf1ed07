// What the standard controls share: their state in the window's extra bytes, the
// notifications they send their parent, the colours they ask of it and the device
// context they paint into.
#pragma once

#include <string>

#include <xeport/user.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

namespace xeport::controls {

// Every control keeps its state object in its first extra pointer (the class's
// wndExtra is sizeof(LONG_PTR)); made on WM_NCCREATE, freed on WM_NCDESTROY.
const int kStateBytes = (int)sizeof(LONG_PTR);

template <class T> T* StateOf(HWND hwnd) {
    return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, 0));
}

// Makes the state on WM_NCCREATE and frees it on WM_NCDESTROY; answers the state
// for any other message (null before WM_NCCREATE or when it failed).
template <class T> T* Lifecycle(HWND hwnd, UINT message) {
    if (message == WM_NCCREATE) {
        auto* s = new T;
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(s));
        return s;
    }
    T* s = StateOf<T>(hwnd);
    if (message == WM_NCDESTROY && s) {
        SetWindowLongPtrW(hwnd, 0, 0);
        delete s;
        return nullptr;
    }
    return s;
}

// The window that hears of the control: its parent, or the owner of a popup.
HWND NotifyTarget(HWND hwnd);

// WM_COMMAND with the control's id and the code, to the parent.
void NotifyCommand(HWND hwnd, WORD code);

// WM_NOTIFY to the parent, the header filled in with the control and the code;
// answers the parent's result.
LRESULT NotifyParent(HWND hwnd, NMHDR* header, UINT code);

// The brush the parent answers WM_CTLCOLOR* (message) with, its colours set in dc;
// the default procedure's answer when the parent gives none.
HBRUSH ControlColor(HWND hwnd, HDC dc, UINT message);
// The same, asked of a given window (a drop-down list asks its combo box).
HBRUSH ControlColorFrom(HWND target, HWND hwnd, HDC dc, UINT message);

// The control's text.
std::u16string WindowText(HWND hwnd);

bool HasStyle(HWND hwnd, DWORD bits);

// A device context to paint the control into: the paint DC of WM_PAINT, the given
// one of WM_PRINTCLIENT, or the window's DC for drawing at once.
class PaintDC {
public:
    // given: the DC of WM_PRINTCLIENT; forPaint: inside WM_PAINT.
    PaintDC(HWND hwnd, HDC given, bool forPaint);
    ~PaintDC();
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;
    HDC dc() const { return m_dc; }
    // The area to repaint, in client coordinates.
    const RECT& area() const { return m_area; }

private:
    HWND m_hwnd;
    HDC m_dc = nullptr;
    bool m_paint = false;
    bool m_release = false;
    PAINTSTRUCT m_ps{};
    RECT m_area{};
};

// Selects the font for its lifetime (none: the DC keeps its own).
class FontIn {
public:
    FontIn(HDC dc, HFONT font) : m_dc(dc), m_old(font ? SelectObject(dc, font) : nullptr) {}
    ~FontIn() {
        if (m_old) SelectObject(m_dc, m_old);
    }
    FontIn(const FontIn&) = delete;
    FontIn& operator=(const FontIn&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// The height of a line in the font (tmHeight).
int LineHeight(HDC dc);

// A device context of the control with its font selected, for measuring.
class MeasureDC {
public:
    MeasureDC(HWND hwnd, HFONT font) : m_hwnd(hwnd), m_dc(GetDC(hwnd)), m_font(m_dc, font) {}
    ~MeasureDC() { ReleaseDC(m_hwnd, m_dc); }
    MeasureDC(const MeasureDC&) = delete;
    MeasureDC& operator=(const MeasureDC&) = delete;
    HDC dc() const { return m_dc; }

private:
    HWND m_hwnd;
    HDC m_dc;
    FontIn m_font;
};

// Fills the rectangle with a colour (CLR_NONE: nothing).
void FillColour(HDC dc, const RECT& r, COLORREF c);

// Copies a text into a buffer of max units, cut to fit with its NUL (nothing without
// a buffer or room).
void CopyText(const std::u16string& text, LPWSTR out, int max);

// The flags of a point outside the client area: those given for above, below, left
// and right of it, or-ed; 0 inside.
UINT OutsideFlags(HWND hwnd, POINT pt, UINT above, UINT below, UINT left, UINT right);

// WM_PAINT and WM_PRINTCLIENT: paint(dc, area) into the paint DC or the given one.
template <class F> LRESULT PaintMessage(HWND hwnd, UINT msg, WPARAM wParam, F paint) {
    if (msg == WM_PRINTCLIENT && !wParam) return 0;
    PaintDC p(hwnd, msg == WM_PRINTCLIENT ? (HDC)wParam : nullptr, msg == WM_PAINT);
    if (p.dc()) paint(p.dc(), p.area());
    return 0;
}

// Draws at once when the window shows, else nothing.
template <class F> void DrawNow(HWND hwnd, F draw) {
    if (!IsWindowVisible(hwnd)) return;
    PaintDC p(hwnd, nullptr, false);
    if (p.dc()) draw(p.dc());
}

} // namespace xeport::controls
