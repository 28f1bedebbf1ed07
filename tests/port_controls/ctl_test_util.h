// Helpers of the control tests: a parent that records the notifications of its
// controls, injected clicks and keys, and pixels of a control beside pixels drawn
// by the test itself.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ui_test_util.h"

#include <xeport/commctrl.h>
#include <xeport/wingdi.h>

// Rectangles compare and print where lookup finds them, beside RECT itself.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& o, const RECT& r) {
    return o << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace ctltest {

// A notification the parent got: WM_COMMAND codes and WM_NOTIFY codes.
struct Note {
    HWND from;
    UINT code;
    bool operator==(const Note& o) const { return from == o.from && code == o.code; }
};

struct ControlTest : uitest::FixedFontUiTest {
    void SetUp() override;
    // A control of class cls, child of top.
    HWND Make(LPCWSTR cls, DWORD style, int x, int y, int w, int h, int id = 1, LPCWSTR text = u"",
              DWORD exStyle = 0);
    // The WM_COMMAND codes top got from a control, in order.
    std::vector<UINT> Commands(HWND control) const;
    // Clicks with the left button at a client point of hwnd (down, up).
    void Press(HWND hwnd, int x, int y);
    void Release(HWND hwnd, int x, int y);
    void Click(HWND hwnd, int x, int y);
    void MoveTo(HWND hwnd, int x, int y);
    void Key(WORD vk, bool up);
    void Tap(WORD vk);
    // Paints everything pending and answers the control's pixels.
    std::vector<uint32_t> Pixels(HWND hwnd);
    HWND top = nullptr;
};

// A width × height 32-bit top-down DIB section; *bits its pixels.
HBITMAP Section32(int width, int height, void** bits);

// Pixels of a width × height picture the test draws itself, with the DC's
// default font (the control's when it has none).
std::vector<uint32_t> Drawn(int width, int height, const std::function<void(HDC)>& draw);

// An image list of w × h pictures (ILC_ flags), one of a solid colour for each
// colour given; the caller destroys it.
HIMAGELIST SolidPictures(int w, int h, UINT flags, std::initializer_list<COLORREF> colours);

// Where two pictures differ, for failure messages ("" when they are the same).
std::string Difference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want,
                       int width);

} // namespace ctltest
