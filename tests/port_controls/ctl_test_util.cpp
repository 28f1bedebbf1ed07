/*
 * Drives live windows for the control tests and turns what they show into data a test can compare.
 * SetUp makes one popup, top, which becomes the parent of the controls that Make creates and whose
 * logged messages Commands filters. The input helpers take client points, move the pointer before
 * touching the button, and pump after each injected event, so a test can check state straight
 * after a call. Pixels and Drawn give pictures as flat pixel arrays, which Difference compares.
 */
#include "ctl_test_util.h"

#include <cstdio>
#include <cstring>

#include <xeport/gditools.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>

namespace ctltest {

void ControlTest::SetUp() {
    uitest::FixedFontUiTest::SetUp();
    top = uitest::MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
    ASSERT_NE(nullptr, top);
    uitest::Pump();
    // Drops the messages that creating and showing top caused, so a test's log starts with its own
    // actions.
    uitest::ClearLog();
}

HWND ControlTest::Make(LPCWSTR cls, DWORD style, int x, int y, int w, int h, int id, LPCWSTR text,
                       DWORD exStyle) {
    // For a child window the menu argument carries the control's id, which comes back in the low
    // word of its WM_COMMAND.
    HWND c = CreateWindowExW(exStyle, cls, text, style | WS_CHILD, x, y, w, h, top,
                             (HMENU)(intptr_t)id, nullptr, nullptr);
    EXPECT_NE(nullptr, c);
    return c;
}

// Reads the log without emptying it: codes from earlier steps come back again until ClearLog runs.
std::vector<UINT> ControlTest::Commands(HWND control) const {
    std::vector<UINT> out;
    for (const uitest::Logged& l : uitest::Log())
        if (l.hwnd == top && l.msg == WM_COMMAND && (HWND)l.lParam == control)
            out.push_back(HIWORD(l.wParam));
    return out;
}

namespace {

POINT OnScreen(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

} // namespace

void ControlTest::MoveTo(HWND hwnd, int x, int y) {
    const POINT p = OnScreen(hwnd, x, y);
    xeport::InputMouseMove(p.x, p.y);
    uitest::Pump();
}

void ControlTest::Press(HWND hwnd, int x, int y) {
    MoveTo(hwnd, x, y);
    xeport::InputMouseButton(VK_LBUTTON, false);
    uitest::Pump();
}

void ControlTest::Release(HWND hwnd, int x, int y) {
    // A point other than the pressed one makes this a drag, because the move arrives while the
    // button is still down.
    MoveTo(hwnd, x, y);
    xeport::InputMouseButton(VK_LBUTTON, true);
    uitest::Pump();
}

void ControlTest::Click(HWND hwnd, int x, int y) {
    Press(hwnd, x, y);
    Release(hwnd, x, y);
    // A second click soon after would count as a double click.
    xeport::ClockAdvance(1000);
}

void ControlTest::Key(WORD vk, bool up) {
    xeport::InputKey(vk, up);
    uitest::Pump();
}

void ControlTest::Tap(WORD vk) {
    Key(vk, false);
    Key(vk, true);
}

std::vector<uint32_t> ControlTest::Pixels(HWND hwnd) {
    // No RDW_INVALIDATE here: areas already waiting for paint are painted, and nothing else is
    // made dirty.
    RedrawWindow(top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    uitest::Pump();
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(xeport::ReadWindowPixels(hwnd, &px, &w, &h));
    return px;
}

HBITMAP Section32(int width, int height, void** bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // The negative height puts the top row first, so pixel x, y sits at index y * width + x.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    return bmp;
}

std::vector<uint32_t> Drawn(int width, int height, const std::function<void(HDC)>& draw) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    void* bits = nullptr;
    HBITMAP bmp = Section32(width, height, &bits);
    HGDIOBJ old = SelectObject(dc, bmp);
    draw(dc);
    // GDI may hold drawing calls back in a batch; they must be finished before the bits are read
    // directly.
    GdiFlush();
    std::vector<uint32_t> out((size_t)width * (size_t)height);
    std::memcpy(out.data(), bits, out.size() * 4);
    // GDI leaves the top byte of a 32-bit pixel without meaning, so just the colour takes part in
    // a comparison.
    for (uint32_t& p : out) p &= 0x00FFFFFF;
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    return out;
}

HIMAGELIST SolidPictures(int w, int h, UINT flags, std::initializer_list<COLORREF> colours) {
    HIMAGELIST list = ImageList_Create(w, h, flags, 4, 4);
    for (COLORREF c : colours) {
        HDC screen = GetDC(nullptr);
        HBITMAP b = CreateCompatibleBitmap(screen, w, h);
        HDC mem = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(mem, b);
        RECT r{0, 0, w, h};
        HBRUSH brush = CreateSolidBrush(c);
        FillRect(mem, &r, brush);
        DeleteObject(brush);
        // The image list cannot take a bitmap that is still selected into a DC.
        SelectObject(mem, old);
        DeleteDC(mem);
        // Magenta is the transparent colour in a list made with ILC_MASK, so it is no use as a
        // test colour there. The list copies the picture, which lets b be deleted.
        ImageList_AddMasked(list, b, RGB(255, 0, 255));
        DeleteObject(b);
    }
    return list;
}

std::string Difference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want,
                       int width) {
    if (got.size() != want.size())
        return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
    int count = 0;
    std::string first;
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] == want[i]) continue;
        if (!count) {
            // With width 80, index 150 is reported as 70,1: the remainder is the column, the
            // quotient the row.
            char b[96];
            std::snprintf(b, sizeof b, "at %d,%d got #%06x want #%06x", (int)(i % (size_t)width),
                          (int)(i / (size_t)width), got[i], want[i]);
            first = b;
        }
        ++count;
    }
    if (!count) return "";
    return std::to_string(count) + " pixels differ, first " + first;
}

} // namespace ctltest
