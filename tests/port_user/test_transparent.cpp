// WS_EX_TRANSPARENT children: never clipped out of their siblings or parent, and
// painted after the siblings beneath them.
#include <xeport/gditools.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include "ui_test_util.h"

using namespace uitest;

namespace {

struct TransparentTest : UiTest {};

std::vector<HWND> g_painted;

// Fills its client area with the colour in its user data (none: draws only a
// one-pixel blue frame).
LRESULT CALLBACK PaintProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        g_painted.push_back(h);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        const LONG_PTR colour = GetWindowLongPtrW(h, GWLP_USERDATA);
        HBRUSH b = CreateSolidBrush(colour ? (COLORREF)colour : RGB(0, 0, 255));
        if (colour)
            FillRect(dc, &rc, b);
        else
            FrameRect(dc, &rc, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProcW(h, msg, wParam, lParam);
}

LPCWSTR PaintClass() {
    static const bool once = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PaintProc;
        wc.lpszClassName = u"XePaintTest";
        return RegisterClassW(&wc) != 0;
    }();
    (void)once;
    return u"XePaintTest";
}

HWND Make(HWND parent, DWORD style, DWORD ex, int x, int y, int w, int h, COLORREF colour) {
    HWND c = CreateWindowExW(ex, PaintClass(), u"", style, x, y, w, h, parent, nullptr, nullptr,
                             nullptr);
    SetWindowLongPtrW(c, GWLP_USERDATA, (LONG_PTR)colour);
    return c;
}

uint32_t Pixel(HWND w, int x, int y) {
    std::vector<uint32_t> px;
    int width = 0, height = 0;
    EXPECT_TRUE(xeport::ReadWindowPixels(w, &px, &width, &height));
    if (x >= width || y >= height) return 0xFFFFFFFF;
    return px[(size_t)y * width + x];
}

} // namespace

TEST_F(TransparentTest, SiblingBeneathShowsThroughAfterParentRepaint) {
    HWND parent = Make(nullptr, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 200, 100,
                       RGB(255, 255, 255));
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    // Created first, so above the opaque one.
    HWND glass = Make(parent, child, WS_EX_TRANSPARENT, 30, 30, 60, 60, 0);
    HWND opaque = Make(parent, child, 0, 10, 10, 50, 50, RGB(255, 0, 0));
    Pump();
    g_painted.clear();
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    Pump();
    // Parent first, then the opaque sibling, the transparent child last.
    EXPECT_EQ(g_painted, (std::vector<HWND>{parent, opaque, glass}));
    EXPECT_EQ(Pixel(parent, 40, 40), 0xFF0000u); // the sibling under the glass
    EXPECT_EQ(Pixel(parent, 80, 80), 0xFFFFFFu); // the parent under the glass
    EXPECT_EQ(Pixel(parent, 30, 30), 0x0000FFu); // the glass's own frame
    EXPECT_EQ(Pixel(parent, 15, 15), 0xFF0000u);

    // The same through an immediate update.
    g_painted.clear();
    RedrawWindow(parent, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(g_painted, (std::vector<HWND>{parent, opaque, glass}));
    EXPECT_EQ(Pixel(parent, 40, 40), 0xFF0000u);

    // An opaque child in the same place hides the sibling and the parent.
    HWND solid = Make(parent, child, 0, 120, 10, 40, 40, RGB(0, 255, 0));
    HWND under = Make(parent, child, 0, 110, 20, 50, 50, RGB(255, 0, 0));
    SetWindowPos(solid, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RedrawWindow(parent, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    (void)under;
    EXPECT_EQ(Pixel(parent, 130, 30), 0x00FF00u);
}
