// The tab windows' scroll arrows over the layer's up-down control: the range as they
// read it and which arrow they grey, the position changes they refuse before the parent
// hears of them, the system's own painting when theirs is off, and the greyed and
// pressed arrows against pixels drawn by hand.
#include <gtest/gtest.h>
#include <xeport/sysparams.h>
#include <xeport/userinput.h>
#include <xeport/vkeys.h>

#include <string>
#include <vector>

#include "XeComCtl/CLBSpinButtonCtrl.h"

namespace {

// The arrows with what they keep in view.
class Arrows : public CLBSpinButtonCtrl {
public:
    using CLBSpinButtonCtrl::ArrowRects;
    using CLBSpinButtonCtrl::m_bPressed;
    using CLBSpinButtonCtrl::m_bRangeReversed;
    using CLBSpinButtonCtrl::m_nLimitState;
    using CLBSpinButtonCtrl::m_nLower;
    using CLBSpinButtonCtrl::m_nPosition;
    using CLBSpinButtonCtrl::m_nUpper;
    using CLBSpinButtonCtrl::m_rcPressed;
};

// The arrows' parent counts the changes it hears of.
class ArrowParent : public CWnd {
public:
    int heard = 0;

protected:
    void OnDelta(NMHDR*, LRESULT* result) {
        ++heard;
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ArrowParent, CWnd)
ON_NOTIFY(UDN_DELTAPOS, 7, OnDelta)
END_MESSAGE_MAP()

// Colours the pens and fixtures tell apart: face, light, shadow, dark shadow,
// highlight, and the glyphs' black.
const int kColorIds[] = {COLOR_BTNFACE,    COLOR_3DLIGHT,      COLOR_BTNSHADOW,
                         COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNTEXT};
const COLORREF kColors[] = {RGB(192, 192, 192), RGB(224, 224, 224), RGB(128, 128, 128),
                            RGB(0, 0, 160),     RGB(255, 255, 255), RGB(0, 0, 0)};

// A pixel by the letter a fixture writes it with.
COLORREF ColorOf(char c) {
    switch (c) {
    case '.':
        return kColors[0];
    case 'L':
        return kColors[1];
    case 'S':
        return kColors[2];
    case 'D':
        return kColors[3];
    case 'H':
        return kColors[4];
    case '#':
        return kColors[5];
    default:
        return RGB(255, 0, 0); // 'R'
    }
}

char LetterOf(COLORREF color) {
    for (char c : std::string(".LSDH#R"))
        if (ColorOf(c) == color) return c;
    return '?';
}

class SpinArrows : public testing::Test {
protected:
    void SetUp() override {
        for (size_t i = 0; i < std::size(kColorIds); ++i)
            saved.push_back(GetSysColor(kColorIds[i]));
        SetSysColors((int)std::size(kColorIds), kColorIds, kColors);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 100, 100, 300,
                                    200, nullptr, nullptr));
    }
    void TearDown() override {
        if (arrows.m_hWnd) arrows.DestroyWindow();
        parent.DestroyWindow();
        SetSysColors((int)std::size(kColorIds), kColorIds, saved.data());
    }
    // An up-down control of the style and range, taken over as the tab windows do.
    void Make(DWORD style, int lower, int upper, int pos, int width = 16, int height = 32) {
        const HWND h =
            CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE | style, 10, 10, width,
                            height, parent.m_hWnd, (HMENU)(INT_PTR)7, nullptr, nullptr);
        ASSERT_NE(nullptr, h);
        SendMessageW(h, UDM_SETRANGE32, (WPARAM)lower, (LPARAM)upper);
        SendMessageW(h, UDM_SETPOS32, 0, (LPARAM)pos);
        ASSERT_TRUE(arrows.SubclassWindow(h));
        arrows.SetVertical(!(style & UDS_HORZ));
        arrows.SetOwnerDraw(TRUE);
    }
    // A change the arrows hand their parent, as the tab windows send it.
    LRESULT Propose(int pos, int delta) {
        NMUPDOWN change{};
        change.hdr.hwndFrom = arrows.m_hWnd;
        change.hdr.idFrom = 7;
        change.hdr.code = UDN_DELTAPOS;
        change.iPos = pos;
        change.iDelta = delta;
        return SendMessageW(parent.m_hWnd, WM_NOTIFY, 7, (LPARAM)&change);
    }
    // Black glyph pixels the window shows in a rectangle of its client area.
    int GlyphPixels(const RECT& r) {
        arrows.Invalidate(FALSE);
        arrows.UpdateWindow();
        HDC dc = GetDC(arrows.m_hWnd);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += GetPixel(dc, x, y) == kColors[5];
        ReleaseDC(arrows.m_hWnd, dc);
        return n;
    }
    void Click(const RECT& arrow, bool release = true) {
        POINT at{(arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2};
        ClientToScreen(arrows.m_hWnd, &at);
        xeport::InputMouseMove(at.x, at.y);
        xeport::InputMouseButton(VK_LBUTTON, false);
        if (release) xeport::InputMouseButton(VK_LBUTTON, true);
        Pump();
    }
    static void Pump() {
        MSG m;
        for (int i = 0; i < 1000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }

    std::vector<COLORREF> saved;
    ArrowParent parent;
    Arrows arrows;
};

TEST_F(SpinArrows, TheRangeIsReadInOrderAndTheArrowPastTheEndIsGreyed) {
    enum Greyed { None, First, Second };
    struct Case {
        const char* what;
        DWORD style;
        int lower, upper, pos;
        BOOL reversed;
        int limit;
        Greyed greyed;
    } cases[] = {
        {"a tab row's range at its start", 0, 4, 0, 0, TRUE, 1, Second},
        {"a tab row's range at its end", 0, 4, 0, 4, TRUE, 2, First},
        {"stacked, ascending, at the start", 0, 0, 4, 0, FALSE, 1, First},
        {"side by side at the start", UDS_HORZ, 0, 10, 0, FALSE, 2, First},
        {"side by side at the end", UDS_HORZ, 0, 10, 10, FALSE, 1, Second},
        {"side by side in between", UDS_HORZ, 0, 10, 5, FALSE, 0, None},
        {"stacked, equal bounds", 0, 3, 3, 3, TRUE, 1, Second},
        {"side by side, equal bounds", UDS_HORZ, 3, 3, 3, TRUE, 2, Second},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (arrows.m_hWnd) arrows.DestroyWindow();
        const bool horz = c.style & UDS_HORZ;
        Make(c.style, c.lower, c.upper, c.pos, horz ? 32 : 16, horz ? 16 : 32);
        EXPECT_EQ(std::min(c.lower, c.upper), arrows.m_nLower);
        EXPECT_EQ(std::max(c.lower, c.upper), arrows.m_nUpper);
        EXPECT_EQ(c.reversed, arrows.m_bRangeReversed);
        EXPECT_EQ(c.limit, arrows.m_nLimitState);
        RECT first, second;
        arrows.ArrowRects(first, second);
        EXPECT_EQ(c.greyed == First, GlyphPixels(first) == 0);
        EXPECT_EQ(c.greyed == Second, GlyphPixels(second) == 0);
    }
}

TEST_F(SpinArrows, ChangesThatWouldNotMoveAreRefusedBeforeTheParentHearsOfThem) {
    Make(0, 0, 10, 5);
    struct Step {
        int pos, delta;
        LRESULT answer;
        int heard, position, limit;
        BOOL pressed;
    } steps[] = {
        {5, 1, 0, 1, 6, 0, TRUE},    // a step inside the range
        {6, 0, 1, 1, 6, 0, FALSE},   // nowhere to go: refused, unheard
        {6, 10, 0, 2, 10, 2, FALSE}, // clamped to the end: greyed, not pressed
        {10, 1, 1, 2, 10, 2, FALSE}, // past the end
        {3, 0, 0, 3, 3, 0, FALSE},   // a delta of 0 follows the position, never presses
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.pos) + " + " + std::to_string(s.delta));
        arrows.m_bPressed = FALSE;
        EXPECT_EQ(s.answer, Propose(s.pos, s.delta));
        EXPECT_EQ(s.heard, parent.heard);
        EXPECT_EQ(s.position, arrows.m_nPosition);
        EXPECT_EQ(s.limit, arrows.m_nLimitState);
        EXPECT_EQ(s.pressed, arrows.m_bPressed);
    }
    // With equal bounds every change is refused.
    SendMessageW(arrows.m_hWnd, UDM_SETRANGE32, 4, 4);
    EXPECT_EQ(1, Propose(4, 1));
    EXPECT_EQ(1, Propose(4, -1));
    EXPECT_EQ(3, parent.heard);
}

TEST_F(SpinArrows, APressedArrowIsDrawnSunkenAndOneAtItsEndIsNotSteppedPast) {
    Make(0, 0, 10, 5);
    RECT first, second;
    arrows.ArrowRects(first, second);
    // The up arrow held down: the position steps and the arrow shows pressed.
    Click(first, false);
    EXPECT_EQ(6, (int)SendMessageW(arrows.m_hWnd, UDM_GETPOS32, 0, 0));
    EXPECT_EQ(1, parent.heard);
    arrows.UpdateWindow();
    EXPECT_TRUE(EqualRect(&arrows.m_rcPressed, &first));
    HDC dc = GetDC(arrows.m_hWnd);
    EXPECT_EQ(kColors[2], GetPixel(dc, first.left, first.top)); // the sunken edge
    ReleaseDC(arrows.m_hWnd, dc);
    xeport::InputMouseButton(VK_LBUTTON, true);
    Pump();
    // At the lower end the down arrow's steps are refused: the parent hears nothing.
    SendMessageW(arrows.m_hWnd, UDM_SETPOS32, 0, 0);
    arrows.Init();
    Click(second);
    EXPECT_EQ(0, (int)SendMessageW(arrows.m_hWnd, UDM_GETPOS32, 0, 0));
    EXPECT_EQ(1, parent.heard);
}

TEST_F(SpinArrows, WithoutItsOwnPaintingTheSystemDrawsAndTheParentHearsEverything) {
    Make(0, 0, 10, 10);
    EXPECT_TRUE(arrows.SetOwnerDraw(FALSE));
    EXPECT_FALSE(arrows.SetOwnerDraw(FALSE));
    EXPECT_EQ(0, Propose(10, 1));
    EXPECT_EQ(0, Propose(10, 0));
    EXPECT_EQ(2, parent.heard);
    // Pixel for pixel the control's own picture.
    const HWND plain = CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE, 40, 10, 16, 32,
                                       parent.m_hWnd, (HMENU)(INT_PTR)8, nullptr, nullptr);
    SendMessageW(plain, UDM_SETRANGE32, 0, 10);
    SendMessageW(plain, UDM_SETPOS32, 0, 10);
    arrows.Invalidate(FALSE);
    arrows.UpdateWindow();
    UpdateWindow(plain);
    HDC mine = GetDC(arrows.m_hWnd), theirs = GetDC(plain);
    int differ = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) differ += GetPixel(mine, x, y) != GetPixel(theirs, x, y);
    ReleaseDC(arrows.m_hWnd, mine);
    ReleaseDC(plain, theirs);
    EXPECT_EQ(0, differ);
    DestroyWindow(plain);
}

// A picture of letters in a memory context, and the letters it shows.
class Canvas {
public:
    explicit Canvas(const std::vector<std::string>& rows)
        : m_w((int)rows[0].size()), m_h((int)rows.size()) {
        HDC screen = GetDC(nullptr);
        m_dc = CreateCompatibleDC(screen);
        m_bitmap = CreateCompatibleBitmap(screen, m_w, m_h);
        ReleaseDC(nullptr, screen);
        m_old = SelectObject(m_dc, m_bitmap);
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) SetPixel(m_dc, x, y, ColorOf(rows[y][x]));
    }
    ~Canvas() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int y = 0; y < m_h; ++y) {
            std::string row;
            for (int x = 0; x < m_w; ++x) row += LetterOf(GetPixel(m_dc, x, y));
            rows.push_back(row);
        }
        return rows;
    }
    HDC dc() const { return m_dc; }
    RECT All() const { return RECT{0, 0, m_w, m_h}; }

private:
    int m_w, m_h;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

TEST_F(SpinArrows, AGreyedArrowIsTheGlyphEmbossedInShadowAndHighlight) {
    Make(0, 0, 10, 5, 40, 40);
    Canvas canvas({
        "........",
        "........",
        "...#....",
        "..###...",
        ".#####..",
        "........",
        "........",
    });
    arrows.DrawDisabled(canvas.dc(), canvas.All());
    // Inside the rectangle less its edge: the glyph in shadow, a highlight copy one pixel
    // right and down where the face shows; the edge itself untouched.
    EXPECT_EQ((std::vector<std::string>{
                  "........",
                  "........",
                  "...S....",
                  "..SSS...",
                  ".SSSSS..",
                  "..HHHHH.",
                  "........",
              }),
              canvas.Rows());
}

TEST_F(SpinArrows, APressedArrowIsItsPictureMovedInAndASunkenFrame) {
    Make(0, 0, 10, 5, 40, 40);
    Canvas canvas({
        ".......",
        ".......",
        "...R...",
        ".......",
        ".......",
        ".......",
    });
    arrows.DrawPressed(canvas.dc(), canvas.All());
    EXPECT_EQ((std::vector<std::string>{
                  "SSSSSSH",
                  "SDDDDLH",
                  "SD...LH",
                  "SD..RLH",
                  "SLLLLLH",
                  "HHHHHHH",
              }),
              canvas.Rows());
}

} // namespace
