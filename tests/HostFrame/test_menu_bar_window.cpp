// The menu bar's window in a frame: its dock site, the registered messages and the
// frame's Windows menu, the docked layout across the frame and in rows, the
// maximized child's icon and caption buttons, and gray captions of an inactive
// frame.
#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <xeport/mfcdock.h>
#include <xeport/sysparams.h>
#include <xeport/userframe.h>
#include <xeport/userinput.h>
#include <xeport/wingdi.h>

#include "menu_bar_frame.h"

using namespace menubartest;

namespace {

// Bits tested in m_fsState. The numbers are written out here, so if the menu items' flags were
// renumbered, these tests would still compile but would test other bits.
constexpr BYTE kHidden = 0x08, kInactive = 0x20, kHorizontal = 0x04;

// The window's rectangle in parent's client coordinates. The result can be compared with
// rectangles taken the same way, wherever the frame stands on the screen.
RECT WindowIn(HWND hwnd, HWND parent) {
    RECT r;
    GetWindowRect(hwnd, &r);
    // A RECT is two POINTs in a row, hence the cast and the count of 2. The null source window
    // means screen coordinates, which is what GetWindowRect returned.
    MapWindowPoints(nullptr, parent, (LPPOINT)&r, 2);
    return r;
}

// How many pixels of the colour a button's caption paints.
int CaptionPixels(CMenuButton* b, COLORREF colour) {
    // The button draws at its own place in the bar, so the bitmap reaches from the origin to the
    // button's far corner. A button from x 40 to 90 needs a bitmap 90 wide, of which only columns
    // 40 to 89 are counted.
    const RECT r = b->m_rcItem;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC: a fresh memory DC holds a monochrome bitmap, and one compatible
    // with it could not keep the colours that are counted.
    HBITMAP bmp = CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ old = SelectObject(dc, bmp);
    b->Draw(dc);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += GetPixel(dc, x, y) == colour;
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a DC.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return n;
}

} // namespace

TEST(MenuBarWindow, DocksOnTopAndAnswersTheFramesMenuMessages) {
    BarFrame f;
    WCHAR text[32] = {};
    GetWindowTextW(f.bar.m_hWnd, text, 32);
    EXPECT_EQ(std::u16string(text), u"MenuBar");
    EXPECT_EQ(GetDlgCtrlID(f.bar.m_hWnd), (int)kBarId);
    // The cursor, background and other class data are not checked, just these three style bits,
    // masked so that further class styles do no harm.
    const ULONG_PTR cls = GetClassLongPtrW(f.bar.m_hWnd, GCL_STYLE);
    EXPECT_EQ(cls & (CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW), (ULONG_PTR)(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(f.bar.m_dwCreateStyle, kBarStyle) << "the full style, flat-border bit included";
    // The alignment bits are masked out because docking puts one in; the last check of this block
    // looks for it.
    EXPECT_EQ(f.bar.GetBarStyle() & ~CBRS_ALIGN_ANY, (DWORD)(CBRS_GRIPPER | CBRS_SIZE_DYNAMIC));
    CDockBar* site = f.frame->DockSite(AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(dynamic_cast<XeFlatDockBar*>(site), nullptr);
    // 0x2800 is the top alignment 0x2000 together with the bottom border 0x0800, which MFC names
    // CBRS_TOP.
    EXPECT_EQ(site->GetBarStyle() & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY), (DWORD)0x2800);
    EXPECT_EQ(f.frame->DockSite(AFX_IDW_DOCKBAR_LEFT), nullptr) << "only the side asked for";
    EXPECT_EQ(GetParent(f.bar.m_hWnd), site->m_hWnd);
    EXPECT_TRUE(f.bar.GetBarStyle() & CBRS_ALIGN_TOP);

    // Registered once per process: the same number each time, two different names.
    EXPECT_EQ(CMenuBar::GetMenuMessage(), RegisterWindowMessageW(u"CMenuBar::WM_GETMENU"));
    EXPECT_NE(CMenuBar::GetMenuMessage(), CMenuBar::SetMenuNullMessage());
    EXPECT_EQ((HMENU)SendMessageW(f.frame->m_hWnd, CMenuBar::GetMenuMessage(), 0, 0), f.menu.m_hMenu)
        << "the frame hook answers with the bar's menu";

    // A frame that still has a Windows menu loses it once the bar handles its message.
    HMENU native = CreateMenu();
    // A real Windows menu, put on the frame by hand, so that its removal can be seen.
    ASSERT_TRUE(SetMenu(f.frame->m_hWnd, native));
    CMenuEx other;
    other.CreateMenu();
    other.AppendItem(MF_STRING, 300, u"&Only");
    EXPECT_EQ(f.bar.SetMenu(&other, nullptr), &f.menu) << "the previous menu";
    // SetMenu on the bar only queues the message that takes the frame's menu away. The native menu
    // must still be there until Pump lets the queue run.
    EXPECT_EQ(GetMenu(f.frame->m_hWnd), native) << "posted, not yet handled";
    f.Pump();
    EXPECT_EQ(GetMenu(f.frame->m_hWnd), nullptr);
    // Windows destroys a menu with its window only while it is attached; this one has been
    // detached, so the test destroys it.
    DestroyMenu(native);
    // The frame's own menu goes back in because other is declared after f and so is destroyed
    // before it, which would leave the bar pointing at a dead menu.
    EXPECT_EQ(f.bar.SetMenu(&f.menu, f.window), &other);
}

TEST(MenuBarWindow, SpansTheFrameAndWrapsWhenNarrow) {
    BarFrame wide(640);
    const RECT r = WindowIn(wide.bar.m_hWnd, GetParent(wide.bar.m_hWnd));
    const RECT insets = wide.bar.CalcBorderInsets();
    EXPECT_EQ(insets.left, 7) << "the gripper's room at the leading edge";
    // The height of one row comes from a laid-out button, so the test holds for whatever menu font
    // the system has.
    const int oneRow = wide.Button(1)->m_rcItem.bottom - wide.Button(1)->m_rcItem.top;
    EXPECT_EQ(r.bottom - r.top, oneRow + insets.top + insets.bottom);
    EXPECT_EQ(wide.bar.CalcFixedLayout(FALSE, TRUE).cx, wide.bar.CalcLength(TRUE) + insets.left + insets.right)
        << "a docked bar takes the length its frame allows";
    EXPECT_EQ(wide.Button(1)->m_fsState & kHorizontal, kHorizontal);

    // Too narrow for four captions: rows, and a taller bar.
    int total = 0;
    // m_sizeHorz is a caption's size when laid out horizontally, so the sum is the width one row
    // of the four would need.
    for (int i = 1; i <= 4; ++i) total += wide.Button(i)->m_sizeHorz.cx;
    // The frame's two side borders and the 7 pixels of the gripper are added back, which leaves
    // about half the captions' width for buttons. With a total of 200 that is 100, so one row
    // cannot hold them.
    BarFrame narrow(total / 2 + 2 * GetSystemMetrics(SM_CXFRAME) + 7);
    const RECT n = WindowIn(narrow.bar.m_hWnd, GetParent(narrow.bar.m_hWnd));
    // At least two rows, not exactly two: captions do not split, so uneven widths can force a
    // third.
    EXPECT_GE(n.bottom - n.top, 2 * oneRow);
    EXPECT_GT(narrow.Button(4)->m_rcItem.top, narrow.Button(1)->m_rcItem.top);
    const RECT view = WindowIn(narrow.view->m_hWnd, narrow.frame->m_hWnd);
    EXPECT_GE(view.top, n.bottom) << "the view starts below the bar's rows";
}

TEST(MenuBarWindow, MaximizedChildShowsItsIconAndCaptionButtons) {
    BarFrame f;
    Xe_ChildDialog* child = f.AddChild(u"child", WS_VISIBLE | WS_MAXIMIZE);
    // The active child is set by hand and the update called directly, so the result does not hang
    // on activation messages.
    f.view->m_pActiveChild = child;
    f.bar.UpdateMDIButtons();
    EXPECT_FALSE(f.bar.m_pMenuIcon->m_fsState & kHidden);
    EXPECT_FALSE(f.bar.m_pMenuControl->m_fsState & kHidden);
    EXPECT_NE(f.bar.m_pMenuIcon->m_hIcon, nullptr) << "the class icon, else the system's window icon";
    f.bar.UpdateWindow();
    f.Pump();
    // Painted at the end of the length the frame allows, close rightmost.
    HDC dc = GetDC(f.bar.m_hWnd);
    // Painted here and now, before m_arrCaption is read for the places of the three buttons.
    f.bar.DoPaint(dc);
    ReleaseDC(f.bar.m_hWnd, dc);
    const RECT* b = f.bar.m_pMenuControl->m_arrCaption;
    // Index 0 is close, 1 restore, 2 minimize, counted from the right. There is a gap of 2 pixels
    // between close and restore and none between restore and minimize.
    EXPECT_EQ(b[0].right, f.bar.CalcLength(TRUE));
    EXPECT_EQ(b[1].right, b[0].left - 2);
    EXPECT_EQ(b[2].right, b[1].left);
    EXPECT_EQ(f.bar.m_pMenuIcon->m_rcItem.left, 0) << "the icon comes first";
    // Less than left plus one means at most left: the icon may touch the first caption but not
    // cover it.
    EXPECT_LT(f.bar.m_pMenuIcon->m_rcItem.right, f.Button(1)->m_rcItem.left + 1);

    // A click on close goes to the child as its system command; restore too.
    const POINT closeAt{(b[0].left + b[0].right) / 2, (b[0].top + b[0].bottom) / 2};
    SendMessageW(f.bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(closeAt.x, closeAt.y));
    // m_nTracking holds the index of the pressed button. Close is 0, so the idle value has to be
    // -1 and a plain truth test on it would be wrong.
    EXPECT_EQ(f.bar.m_pMenuControl->m_nTracking, 0);
    // With the capture the bar also gets the release when the pointer has left it.
    EXPECT_EQ(GetCapture(), f.bar.m_hWnd);
    SendMessageW(f.bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(closeAt.x, closeAt.y));
    EXPECT_EQ(f.bar.m_pMenuControl->m_nTracking, -1);
    MSG m;
    // The command is posted, so it waits in the queue and the child never acts on it. PM_REMOVE
    // takes it out; otherwise the second peek below would find this one again.
    ASSERT_TRUE(PeekMessageW(&m, child->m_hWnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
    EXPECT_EQ(m.wParam, (WPARAM)SC_CLOSE);
    // Released outside the button: nothing.
    SendMessageW(f.bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(closeAt.x, closeAt.y));
    // The point (2, 2) lies at the bar's leading end, away from close at the far end. The press
    // began on close, yet no command may follow.
    SendMessageW(f.bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_FALSE(PeekMessageW(&m, child->m_hWnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));

    // Restored: gone at the next update pass.
    SetWindowLongW(child->m_hWnd, GWL_STYLE, GetWindowLongW(child->m_hWnd, GWL_STYLE) & ~WS_MAXIMIZE);
    f.bar.OnUpdateCmdUI(f.frame, FALSE);
    EXPECT_TRUE(f.bar.m_pMenuIcon->m_fsState & kHidden);
    EXPECT_TRUE(f.bar.m_pMenuControl->m_fsState & kHidden);
}

TEST(MenuBarWindow, InactiveFrameGraysTheCaptions) {
    BarFrame f;
    CMenuButton* file = f.Button(1);
    const COLORREF gray = GetSysColor(COLOR_GRAYTEXT), text = GetSysColor(COLOR_MENUTEXT);
    // If the theme used one colour for both, the pixel counts could not tell the two states apart,
    // so the test stops here.
    ASSERT_NE(gray, text);
    // WM_NCACTIVATE is sent by hand, with TRUE for active, so the test does not depend on which
    // window has the focus on the desktop.
    SendMessageW(f.frame->m_hWnd, WM_NCACTIVATE, TRUE, 0);
    EXPECT_FALSE(file->m_fsState & kInactive);
    // More than none is enough: smoothed glyphs also have blended edge pixels, and the count
    // varies with the font.
    EXPECT_GT(CaptionPixels(file, text), 0);
    EXPECT_EQ(CaptionPixels(file, gray), 0);
    SendMessageW(f.frame->m_hWnd, WM_NCACTIVATE, FALSE, 0);
    // The loop takes in the whole item list, not just the four captions.
    for (CMenuItem* item : f.bar.m_items) EXPECT_TRUE(item->m_fsState & kInactive);
    EXPECT_GT(CaptionPixels(file, gray), 0);
    EXPECT_EQ(CaptionPixels(file, text), 0);
    SendMessageW(f.frame->m_hWnd, WM_NCACTIVATE, TRUE, 0);
    EXPECT_FALSE(file->m_fsState & kInactive);
}

TEST(MenuBarWindow, DownwardCaptionsUnderlineTheirMnemonic) {
    BarFrame f;
    CMenuButton* device = f.Button(2);
    // FALSE asks for the vertical layout, which turns the caption to read downward and clears the
    // horizontal bit.
    device->Layout(0, 0, FALSE);
    EXPECT_FALSE(device->m_fsState & kHorizontal);
    EXPECT_EQ(device->m_rcItem.right - device->m_rcItem.left, device->m_sizeHorz.cy) << "width and height swap";
    // The underline runs down the side of the turned text, so its ends differ in y. This must be
    // fatal: with equal ends the loop below would count nothing, and 0 would match 0.
    ASSERT_LT(device->m_ptLineFrom.y, device->m_ptLineTo.y);
    const RECT r = device->m_rcItem;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, r.right + 4, r.bottom + 4);
    HGDIOBJ old = SelectObject(dc, bmp);
    device->Draw(dc);
    const COLORREF text = GetSysColor(COLOR_MENUTEXT);
    int line = 0;
    // The end point is left out, as GDI's LineTo leaves it out: from 5 to 12 there are 7 pixels, y
    // 5 to 11. The points are relative to the button's rectangle.
    for (int y = device->m_ptLineFrom.y; y < device->m_ptLineTo.y; ++y)
        line += GetPixel(dc, r.left + device->m_ptLineFrom.x, r.top + y) == text;
    EXPECT_EQ(line, device->m_ptLineTo.y - device->m_ptLineFrom.y) << "the underline is drawn, not a prefix";
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

TEST(MenuBarWindow, FloatingBarSizesToTheLengthAsked) {
    BarFrame f;
    // Only the style bit is set and the window stays docked. That is enough for the size
    // calculations, which is all this test reads.
    f.bar.m_dwStyle |= CBRS_FLOATING;
    int widest = 0, total = 0;
    for (int i = 1; i <= 4; ++i) {
        widest = std::max<int>(widest, f.Button(i)->m_sizeHorz.cx);
        total += f.Button(i)->m_sizeHorz.cx;
    }
    const int row = f.Button(1)->m_sizeHorz.cy;
    // With byHeight FALSE the length is a width to fit into, with TRUE a height. For captions of
    // 40, 50, 60 and 50 the total is 200 and the widest 60: width 199 needs two rows at least,
    // width 60 needs four, and one row's height gives a width of up to 200.
    const struct {
        int length;
        BOOL byHeight;
        int maxWidth, minRows;
    } cases[] = {
        {32767, FALSE, total, 1},       // everything in one row
        {total - 1, FALSE, total - 1, 2}, // one short: a second row
        {widest, FALSE, widest, 4},     // one caption a row
        {row, TRUE, total, 1},          // one row high: as wide as it takes
    };
    for (const auto& c : cases) {
        const SIZE s = f.bar.SizeToLength(c.length, c.byHeight);
        // Both checks are bounds: wrapping may leave a row short of the width asked for, and may
        // need more rows than the least possible number.
        EXPECT_LE(s.cx, c.maxWidth) << c.length;
        EXPECT_GE(s.cy, c.minRows * row) << c.length;
    }
    // Committed, the floating width is the one the next layout starts from.
    const SIZE committed = f.bar.CalcDynamicLayout(total - 1, LM_HORZ | LM_COMMIT);
    EXPECT_EQ(f.bar.m_nMRUWidth, committed.cx);
    // With LM_MRUWIDTH the -1 is no width to fit: the layout takes the committed one from
    // m_nMRUWidth, and so comes to the same height.
    const SIZE again = f.bar.CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH);
    EXPECT_EQ(again.cy, committed.cy);
}

// A press past the buttons drags the bar: off the frame it floats; docked, a
// double click there floats it again where it floated; a fixed bar stays put.
TEST(MenuBarWindow, DraggedOffItFloatsAndADoubleClickFloatsItWhereItWas) {
    BarFrame f;
    CDockBar* top = f.frame->DockSite(AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(top, nullptr);
    RECT frameClient;
    GetClientRect(f.frame->m_hWnd, &frameClient);
    // A point of the bar that no button takes, nearest its bottom right.
    auto emptySpot = [&] {
        RECT c;
        GetClientRect(f.bar.m_hWnd, &c);
        for (LONG y = c.bottom - 1; y >= 0; --y)
            for (LONG x = c.right - 1; x >= 0; --x)
                if (f.bar.HitTest(POINT{x, y}) < 0) return POINT{x, y};
        ADD_FAILURE() << "no free spot";
        return POINT{0, 0};
    };
    POINT middle{320, 200};
    ClientToScreen(f.frame->m_hWnd, &middle);
    // The pointer and the button's release are queued before the press is sent. The press does not
    // return while its drag loop runs, so input queued afterwards would come too late to end the
    // drag.
    auto press = [&](UINT msg, POINT to) {
        xeport::InputMouseMove(to.x, to.y);
        xeport::InputMouseButton(VK_LBUTTON, true); // the release the drag waits for
        const POINT at = emptySpot();
        SendMessageW(f.bar.m_hWnd, msg, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        f.Pump();
    };
    // Docked on top again, the bar spans the frame as before.
    const RECT docked = WindowIn(f.bar.m_hWnd, f.frame->m_hWnd);
    auto dockedOnTop = [&] {
        const RECT r = WindowIn(f.bar.m_hWnd, f.frame->m_hWnd);
        { RECT c; GetClientRect(f.bar.m_hWnd,&c); POINT p=emptySpot(); printf("DBG floating=%d c=%ld,%ld spot=%ld,%ld last=%ld\n", f.bar.IsFloating(), c.right,c.bottom,p.x,p.y, f.Button(4)->m_rcItem.right); }
        return !f.bar.IsFloating() && f.bar.m_pDockBar == top && EqualRect(&r, &docked);
    };

    // Both ways to float are tried on the fixed bar, the drag and the double click, before one
    // check that nothing moved.
    f.bar.m_bFixed = TRUE;
    press(WM_LBUTTONDOWN, middle);
    press(WM_LBUTTONDBLCLK, middle);
    EXPECT_TRUE(dockedOnTop()) << "a fixed bar moved";

    f.bar.m_bFixed = FALSE;
    press(WM_LBUTTONDOWN, middle);
    ASSERT_TRUE(f.bar.IsFloating());
    // The drag loop has ended on the queued release and not been left half done.
    EXPECT_FALSE(f.bar.m_pDockContext->m_bDragging);
    // The root ancestor is the floating frame, since a mini dock frame is a top-level window and
    // not a child of the main frame.
    HWND floating = GetAncestor(f.bar.m_hWnd, GA_ROOT);
    ASSERT_TRUE(dynamic_cast<CMiniDockFrameWnd*>(CWnd::FromHandlePermanent(floating)));
    // A floating menu bar cannot be closed from its frame's system menu.
    EXPECT_TRUE(GetMenuState(GetSystemMenu(floating, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    // Floating, the buttons lie in one row, not across the frame.
    RECT fr;
    GetWindowRect(floating, &fr);
    EXPECT_LT(fr.right - fr.left, frameClient.right);
    // Kept for the last check: docking and floating again must bring the frame back to this
    // corner.
    const POINT floatedAt{fr.left, fr.top};

    // Floating, the buttons fill the bar: its frame's caption docks it back.
    SendMessageW(floating, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    f.Pump();
    EXPECT_TRUE(dockedOnTop());
    // Docked, a double click past the buttons floats it where it floated before.
    press(WM_LBUTTONDBLCLK, middle);
    ASSERT_TRUE(f.bar.IsFloating());
    GetWindowRect(GetAncestor(f.bar.m_hWnd, GA_ROOT), &fr);
    EXPECT_EQ(fr.left, floatedAt.x);
    EXPECT_EQ(fr.top, floatedAt.y);
}

TEST(MenuBarWindow, CaptionButtonsRefusedByTheChild) {
    const struct {
        const char* name;
        int button; // 0 close, 1 restore, 2 minimize
        bool sizable, noClose;
        WPARAM posted; // 0 for none
    } cases[] = {
        {"restore without a sizing frame", 1, false, false, 0},
        {"restore with one", 1, true, false, SC_RESTORE},
        {"close refused by the system menu", 0, true, true, 0},
        {"minimize always", 2, false, true, SC_MINIMIZE},
    };
    // Each case gets its own frame and child, so a changed style, a grayed close or a message left
    // in the queue does not reach the next one.
    for (const auto& c : cases) {
        BarFrame f;
        Xe_ChildDialog* child = f.AddChild(u"child", WS_VISIBLE | WS_MAXIMIZE);
        if (!c.sizable)
            SetWindowLongW(child->m_hWnd, GWL_STYLE, GetWindowLongW(child->m_hWnd, GWL_STYLE) & ~WS_THICKFRAME);
        // Close is refused by what the child's system menu says: the entry is grayed there, and a
        // click on the bar's close button must then post nothing.
        if (c.noClose) EnableMenuItem(GetSystemMenu(child->m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        f.view->m_pActiveChild = child;
        f.bar.UpdateMDIButtons();
        HDC dc = GetDC(f.bar.m_hWnd);
        f.bar.DoPaint(dc);
        ReleaseDC(f.bar.m_hWnd, dc);
        const RECT b = f.bar.m_pMenuControl->m_arrCaption[c.button];
        const LPARAM at = MAKELPARAM((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        SendMessageW(f.bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(f.bar.m_hWnd, WM_LBUTTONUP, 0, at);
        MSG m;
        const BOOL got = PeekMessageW(&m, child->m_hWnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE);
        // If nothing was posted, m was never filled in, so 0 stands for that. The minimize case
        // has both restrictions set and still expects its command.
        EXPECT_EQ(got ? m.wParam : 0, c.posted) << c.name;
    }
}

TEST(MenuBarWindow, FlatBordersAndTheGripper) {
    BarFrame f;
    const COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW),
                   light = GetSysColor(COLOR_BTNHIGHLIGHT);
    // The strip is 50 by 30. A bottom border alone takes 2 pixels, so 30 becomes 28, and pixel (0,
    // 15) stays black, 0, because no left border was drawn. All four give 2, 2, 48, 28. The 3D
    // kind draws light one pixel in from the left and top, and shadow one pixel in from the right
    // and bottom, with face outside it.
    const struct {
        DWORD borders;
        RECT shrunk;
        // x, y, colour
        std::vector<std::tuple<int, int, COLORREF>> pixels;
    } cases[] = {
        {CBRS_BORDER_BOTTOM, RECT{0, 0, 50, 28}, {{25, 29, shadow}, {0, 15, 0}}},
        {CBRS_BORDER_ANY, RECT{2, 2, 48, 28}, {{0, 15, face}, {25, 0, face}, {49, 15, shadow}, {25, 29, shadow}}},
        {CBRS_BORDER_ANY | CBRS_BORDER_3D, RECT{2, 2, 48, 28},
         {{1, 15, light}, {25, 1, light}, {48, 15, shadow}, {49, 15, face}, {25, 28, shadow}, {25, 29, face}}},
    };
    HDC screen = GetDC(nullptr);
    for (const auto& c : cases) {
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, 50, 30);
        HGDIOBJ old = SelectObject(dc, bmp);
        const RECT black{0, 0, 50, 30};
        // Black marks what was not painted, so a border drawn on a side that was not asked for
        // shows up.
        FillRect(dc, &black, (HBRUSH)GetStockObject(BLACK_BRUSH));
        // The same bar serves all the cases, so the border bits of the case before are cleared
        // first.
        f.bar.m_dwStyle = (f.bar.m_dwStyle & ~(CBRS_BORDER_ANY | CBRS_BORDER_3D)) | c.borders;
        RECT r{0, 0, 50, 30};
        f.bar.DrawFlatBorders(dc, r);
        EXPECT_TRUE(EqualRect(&r, &c.shrunk)) << c.borders << ": " << r.left << "," << r.top << "," << r.right
                                              << "," << r.bottom;
        for (const auto& [x, y, colour] : c.pixels)
            EXPECT_EQ(GetPixel(dc, x, y), colour) << c.borders << " at " << x << "," << y;
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    ReleaseDC(nullptr, screen);

    // The gripper: a raised line two pixels in from the leading edge, in the
    // non-client area the insets leave.
    f.bar.m_dwStyle &= ~(CBRS_BORDER_ANY | CBRS_BORDER_3D);
    // Changing m_dwStyle does not move the client area by itself. SWP_FRAMECHANGED makes Windows
    // ask for the non-client size again, with place, size and order left alone.
    SetWindowPos(f.bar.m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    RECT client, window;
    GetClientRect(f.bar.m_hWnd, &client);
    GetWindowRect(f.bar.m_hWnd, &window);
    EXPECT_EQ((window.right - window.left) - client.right, 7);
    // A wParam of 1 stands for the whole window instead of an update region.
    SendMessageW(f.bar.m_hWnd, WM_NCPAINT, 1, 0);
    // A window DC starts at the window's corner and covers the non-client area, where the gripper
    // is; a client DC would start to the right of it.
    HDC wdc = GetWindowDC(f.bar.m_hWnd);
    const int mid = (window.bottom - window.top) / 2;
    // The raised line covers x 2 to 4, light on its left edge and shadow on its right, with plain
    // face before it.
    EXPECT_EQ(GetPixel(wdc, 2, mid), light);
    EXPECT_EQ(GetPixel(wdc, 4, mid), shadow);
    EXPECT_EQ(GetPixel(wdc, 0, mid), face);
    ReleaseDC(f.bar.m_hWnd, wdc);
}

TEST(MenuBarWindow, TheMenuFontSetsTheButtons) {
    BarFrame f;
    LOGFONTW big{};
    // A negative height asks for characters 30 pixels high without the font's internal leading, so
    // a row must come out at 30 or more.
    big.lfHeight = -30;
    // 12 bytes are five letters and the ending null, two bytes each.
    std::memcpy(big.lfFaceName, u"Arial", 12);
    const LONG before = f.Button(1)->m_sizeHorz.cx;
    f.bar.SetMenuFont(big);
    EXPECT_GT(f.Button(1)->m_sizeHorz.cx, before);
    EXPECT_GE(f.Button(1)->m_sizeHorz.cy, 30);
    RECT r;
    GetWindowRect(f.bar.m_hWnd, &r);
    EXPECT_GE(r.bottom - r.top, 30) << "the frame laid the bar out again";
    // A setting change makes the fonts again from the bar's own description.
    const LONG wide = f.Button(1)->m_sizeHorz.cx;
    // The setting change must not fall back to the system's menu font; an unchanged width shows
    // that the big one was made again.
    SendMessageW(f.frame->m_hWnd, WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(f.Button(1)->m_sizeHorz.cx, wide);
    // A disabled frame counts as inactive whatever it is told.
    EnableWindow(f.frame->m_hWnd, FALSE);
    SendMessageW(f.frame->m_hWnd, WM_NCACTIVATE, TRUE, 0);
    EXPECT_TRUE(f.Button(1)->m_fsState & kInactive);
    EnableWindow(f.frame->m_hWnd, TRUE);
}

TEST(MenuBarWindow, TheFrameHookStandsAsideWithoutAMenu) {
    BarFrame f;
    EXPECT_EQ((HMENU)SendMessageW(f.frame->m_hWnd, CMenuBar::GetMenuMessage(), 0, 0), f.menu.m_hMenu);
    f.bar.SetMenu(nullptr, nullptr);
    // With no menu the hook does not answer, and the frame's own handling gives 0 for the unknown
    // message.
    EXPECT_EQ(SendMessageW(f.frame->m_hWnd, CMenuBar::GetMenuMessage(), 0, 0), 0) << "passed on to the frame";
    SendMessageW(f.frame->m_hWnd, WM_NCACTIVATE, FALSE, 0);
    for (CMenuItem* item : f.bar.m_items) EXPECT_FALSE(item->m_fsState & kInactive) << "not handled either";

    // A second bar on a right-to-left main window lays itself out right to left.
    SetWindowLongW(f.frame->m_hWnd, GWL_EXSTYLE, GetWindowLongW(f.frame->m_hWnd, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
    {
        // The second bar lives in its own scope and its window is destroyed before the frame goes.
        // The first bar was made before the style changed, so a new one is needed to see the
        // direction taken over.
        CMenuBar second;
        ASSERT_TRUE(second.Create(f.frame, kBarStyle, kBarId + 1));
        EXPECT_TRUE(GetWindowLongW(second.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
        EXPECT_FALSE(GetWindowLongW(second.m_hWnd, GWL_EXSTYLE) & WS_EX_NOINHERITLAYOUT);
        second.DestroyWindow();
    }
    EXPECT_EQ(SendMessageW(f.frame->m_hWnd, WM_USER + 77, 0, 0), 0) << "the frame's chain still runs";
}
