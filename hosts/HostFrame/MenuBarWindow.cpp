// The menu bar's window: creation with the frame hook and the shared fonts, its
// dock sites, the layout the frame asks for (rows for a width, a column for a
// height), the non-client borders and gripper, the items' painting, and the
// maximized child's icon and caption buttons.
#include <algorithm>
#include <string>

#include <xeport/icon.h>
#include <xeport/menu.h>
#include <xeport/mfcdock.h>
#include <xeport/sysparams.h>
#include <xeport/userclass.h>
#include <xeport/userdraw.h>
#include <xeport/userframe.h>
#include <xeport/wingdi.h>

#include "XeHostFrame/KestrovaSView.h"
#include "hosts/HostFrame/MenuBarShared.h"
#include "XeHostFrame/XeHostWindows.h"
#include "XeHostFrame/XeMenus.h"

using namespace menubar;

// Runs a menu bar as a dockable control bar: it creates the window, answers the frame's size
// queries, paints borders, gripper and items, and passes mouse and timer messages on to handlers.
// Size queries enter through CalcFixedLayout or CalcDynamicLayout and meet in CalcLayout, which
// has the items wrapped and laid out and then reads the size back from their rectangles. Painting
// uses those same rectangles, so a layout has to come before a useful paint. CalcBorderInsets
// serves both the reported size and WM_NCCALCSIZE, which keeps the two in step. The caption
// buttons of a maximized child are the exception: they get their place only while painting.
IMPLEMENT_DYNAMIC(XeFlatDockBar, CDockBar)

UINT CMenuBar::GetMenuMessage() {
    // The system gives the same number for the same string in every process, so a sender needs to
    // know only the string. The static registers it once, on the first call.
    static const UINT id = ::RegisterWindowMessageW(u"CMenuBar::WM_GETMENU");
    return id;
}

UINT CMenuBar::SetMenuNullMessage() {
    // The number is known only at run time, so WindowProc tests for it under default and cannot
    // use a case label.
    static const UINT id = ::RegisterWindowMessageW(u"CMenuBar::MB_SET_MENU_NULL");
    return id;
}

BOOL CMenuBar::Create(CWnd* parent, DWORD style, UINT id) {
    return Create(parent, style, 0, 0, 0, 0, id);
}

BOOL CMenuBar::Create(CWnd* parent, DWORD style, int left, int top, int right, int bottom, UINT id) {
    // Borders and styles are set before CWnd::Create because the messages sent during creation,
    // WM_NCCALCSIZE among them, already read them through CalcBorderInsets.
    SetBorders(left, top, right, bottom);
    // The unmasked style is kept because m_dwStyle below holds only the CBRS_ALL bits, while
    // WM_NCPAINT tests kFlatBorder against the style the creator passed.
    m_dwCreateStyle = style;
    m_pFrame = parent;
    m_dwStyle = style & CBRS_ALL;
    m_pFrameHook = &m_frameHook;
    // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive at all. The two redraw styles repaint the
    // whole bar on a size change, which the caption buttons need since they hang off its far end.
    static const LPCWSTR cls =
        xeport::RegisterLayerClass(u"XeMenuBar", DefWindowProcW, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    const RECT none{0, 0, 0, 0};
    // The mask removes exactly the CBRS_ALL bits, 0x0040FFFF. The bit 0x00400000 means
    // CBRS_GRIPPER to the bar but WS_DLGFRAME to Windows, so leaving it in would give the window a
    // dialog frame.
    return CWnd::Create(cls, u"MenuBar", style & 0xFFBF0000, none, parent, id);
}

namespace menubar {

HWND MainWindowOf(HWND bar) {
    // Without a main window, or with one that has no handle yet, the top-level ancestor of the bar
    // stands in for it.
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) return main->m_hWnd;
    return ::GetAncestor(bar, GA_ROOT);
}

bool ChildMayClose(HWND child) {
    if (!child) return false;
    if (::GetClassLongPtrW(child, GCL_STYLE) & CS_NOCLOSE) return false;
    HMENU sys = ::GetSystemMenu(child, FALSE);
    const UINT state = sys ? ::GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND) : (UINT)-1;
    // GetMenuState answers -1 when there is no such entry, and a missing entry counts as closable
    // here. That value must be tested first: it has all bits set, so the flag test alone would
    // read it as grayed.
    return state == (UINT)-1 || !(state & (MF_GRAYED | MF_DISABLED));
}

bool ChildResizable(HWND child) {
    return child && (::GetWindowLongW(child, GWL_STYLE) & WS_THICKFRAME);
}

} // namespace menubar

void XeFlatDockBar::EnableOn(CFrameWnd* frame, DWORD sides) {
    struct Side {
        DWORD align;
        UINT id;
        DWORD style;
    };
    static const Side kSides[] = {{CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP, 0x2800},
                                  {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM, 0x8200},
                                  {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT, 0x1400},
                                  {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT, 0x4100}};
    for (const Side& s : kSides) {
        // A side that already has a site is skipped, so several bars can enable docking on one
        // frame without a second site under the same id.
        if (!(sides & s.align) || frame->DockSite(s.id)) continue;
        auto* site = new XeFlatDockBar;
        // The site frees itself together with its window, so nobody has to keep the pointer.
        site->m_bAutoDelete = TRUE;
        if (!site->Create(frame, 0x56000000 | s.style, s.id)) delete site;
    }
}

void CMenuBar::EnableDocking(DWORD sides) {
    CControlBar::EnableDocking(sides);
    // Dock sites belong to a CFrameWnd; with any other kind of parent only the base class setting
    // is made.
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pFrame)) XeFlatDockBar::EnableOn(frame, sides);
}

void CMenuBar::RefreshBar() {
    if (!m_hWnd) return;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    // FromHandlePermanent finds only windows that already have a lasting object, so a foreign
    // top-level window gives null and the layout is skipped.
    auto* top = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(::GetAncestor(m_hWnd, GA_ROOT)));
    if (top) top->RecalcLayout();
    // A floating bar sits in a frame of its own below the top-level one.
    CFrameWnd* docking = GetDockingFrame();
    // The comparison with top avoids laying out the same frame twice.
    if (IsFloating() && docking && docking != top) docking->RecalcLayout();
}

BOOL CMenuBar::IsHorizontalDock() const {
    // A floating bar counts as horizontal whatever its orientation bits say.
    return (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || IsFloating();
}

CWnd* CMenuBar::GetActiveChild() const {
    auto* frame = dynamic_cast<CFrameWnd*>(m_pFrame);
    auto* view = frame ? dynamic_cast<CKestrovaSView*>(frame->GetActiveView()) : nullptr;
    CWnd* child = view ? (CWnd*)view->m_pActiveChild : nullptr;
    // The child is looked up afresh on each call, and the result is null as soon as one link of
    // frame, view, child or live window is missing. Callers must expect null.
    return child && child->m_hWnd && ::IsWindow(child->m_hWnd) ? child : nullptr;
}

void CMenuBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {
    // The child's maximized state is polled here, during the frame's command update pass.
    UpdateMDIButtons();
}

void CMenuBar::UpdateMDIButtons() {
    if (!m_pMenuIcon || !m_pMenuControl) return;
    CWnd* child = GetActiveChild();
    // The && turns the style bit into 0 or 1, so the comparison with the stored flag compares like
    // with like.
    const BOOL maximized = child && (::GetWindowLongW(child->m_hWnd, GWL_STYLE) & WS_MAXIMIZE);
    // This runs on each update pass, so the work below, which ends in a relayout of the frame, is
    // kept for a real change of state.
    if (maximized == m_bMDIMaximized) return;
    m_bMDIMaximized = maximized;
    for (CMenuItem* item : {(CMenuItem*)m_pMenuIcon, (CMenuItem*)m_pMenuControl}) {
        if (maximized)
            item->m_fsState &= (BYTE)~kHidden;
        else
            item->m_fsState |= kHidden;
    }
    // The stock icon is loaded once as the fallback for a child whose class has no small icon. It
    // is a shared system icon and must not be destroyed.
    if (!m_pMenuIcon->m_hDocIcon) m_pMenuIcon->m_hDocIcon = ::LoadIconW(nullptr, IDI_WINLOGO);
    HICON icon = child ? (HICON)::GetClassLongPtrW(child->m_hWnd, GCLP_HICONSM) : nullptr;
    m_pMenuIcon->m_hIcon = icon ? icon : m_pMenuIcon->m_hDocIcon;
    // Showing or hiding the two items changes the space the bar needs, so a repaint alone would
    // not do.
    RefreshBar();
}

void CMenuBar::OnFrameNcActivate(BOOL active) {
    BOOL now = active;
    // A disabled frame, as under a modal dialog, shows its items as inactive even when the
    // activation message says active.
    if (m_pFrame && m_pFrame->m_hWnd && !::IsWindowEnabled(m_pFrame->m_hWnd)) now = FALSE;
    if (now == m_bFrameActive) return;
    m_bFrameActive = now;
    for (CMenuItem* item : m_items) {
        if (now)
            item->m_fsState &= (BYTE)~kInactive;
        else
            item->m_fsState |= kInactive;
    }
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CMenuBar::OnSettingChange() {
    if (!InitMenuFonts(&m_logFont, true)) return;
    // The items are rebuilt before RecalcLayout because that call comes back to CalcLayout, which
    // takes its sizes from the items.
    RebuildItems();
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pFrame); frame && frame->m_hWnd) frame->RecalcLayout();
}

// ---- layout

RECT CMenuBar::CalcBorderInsets() const {
    // These are the thicknesses that WM_NCCALCSIZE takes off the window and CalcLayout adds to the
    // items' size. With a left border of 2, SM_CXBORDER at 1 and CBRS_BORDER_LEFT set, the left
    // inset is 2 + 2 = 4 before any gripper.
    RECT in{m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder};
    const int cx2 = 2 * ::GetSystemMetrics(SM_CXBORDER), cy2 = 2 * ::GetSystemMetrics(SM_CYBORDER);
    if (m_dwStyle & CBRS_BORDER_LEFT) in.left += cx2;
    if (m_dwStyle & CBRS_BORDER_TOP) in.top += cy2;
    if (m_dwStyle & CBRS_BORDER_RIGHT) in.right += cx2;
    if (m_dwStyle & CBRS_BORDER_BOTTOM) in.bottom += cy2;
    // This condition has to match the one in WM_NCPAINT that draws the gripper; otherwise the
    // strip is reserved without being drawn, or drawn without room.
    if ((m_dwStyle & CBRS_GRIPPER) && !IsFloating()) {
        if (m_dwStyle & CBRS_ORIENT_HORZ)
            in.left += kGripper;
        else
            in.top += kGripper;
    }
    return in;
}

int CMenuBar::CalcLength(BOOL horizontal) const {
    const RECT in = CalcBorderInsets();
    // Without dynamic sizing the current client extent is the answer, and before the window exists
    // it is 0.
    if (!(m_dwStyle & CBRS_SIZE_DYNAMIC) || !m_hWnd) {
        RECT c{0, 0, 0, 0};
        if (m_hWnd) ::GetClientRect(m_hWnd, &c);
        return horizontal ? c.right : c.bottom;
    }
    const int gripper = (m_dwStyle & CBRS_GRIPPER) && !IsFloating() ? kGripper : 0;
    RECT r{0, 0, 0, 0};
    if (horizontal) {
        ::GetWindowRect(::GetAncestor(m_hWnd, GA_ROOT), &r);
        const int frame = ::GetSystemMetrics(m_bThickFrame ? SM_CXFRAME : SM_CXDLGFRAME);
        // The room across the top-level window inside its frame. A window 800 wide with 4-pixel
        // frames, no borders and no gripper gives 800 - 2 * 4 = 792.
        return (r.right - r.left) - m_cxLeftBorder - m_cxRightBorder - 2 * frame - gripper;
    }
    ::GetWindowRect(::GetParent(m_hWnd), &r);
    (void)in;
    return (r.bottom - r.top) - 4 * ::GetSystemMetrics(SM_CYBORDER) - m_cxLeftBorder - m_cxRightBorder - gripper;
}

SIZE CMenuBar::CalcItemsSize(BOOL horizontal) const {
    SIZE s{0, 0};
    // A column is one menu height wide and as tall as its items together. Both branches read
    // m_rcItem, so LayoutItems must have run with the same orientation before.
    if (!horizontal) {
        s.cx = SharedFonts().menuHeight;
        for (const CMenuItem* item : m_items) s.cy += item->m_rcItem.bottom - item->m_rcItem.top;
        return s;
    }
    for (const CMenuItem* item : m_items) {
        // In rows the rectangles are positions counted from 0, so the farthest right and bottom
        // edges are the size; summing would be wrong once items wrap. No items gives 0 by 0.
        s.cx = std::max<LONG>(s.cx, item->m_rcItem.right);
        s.cy = std::max<LONG>(s.cy, item->m_rcItem.bottom);
    }
    return s;
}

namespace {

SIZE WrapAndMeasure(CMenuBar& bar, int width) {
    // The order matters: wrapping settles the row breaks, layout turns them into rectangles,
    // measuring reads those. The bar stays wrapped for this width, so the last call decides how
    // the items really lie.
    bar.WrapItems(width);
    bar.LayoutItems(TRUE);
    return bar.CalcItemsSize(TRUE);
}

bool Same(SIZE a, SIZE b) {
    return a.cx == b.cx && a.cy == b.cy;
}

} // namespace

SIZE CMenuBar::SizeToLength(int length, BOOL byHeight) {
    // A docked bar asked for a width needs no search. Floating bars and requests by height look
    // for the layout whose own size fits the request best.
    if (!IsFloating() && !byHeight) return WrapAndMeasure(*this, length);
    // The two bounds of the search: width 0 gives the narrowest wrapping, 32767 the widest.
    SIZE narrow = WrapAndMeasure(*this, 0);
    SIZE wide = WrapAndMeasure(*this, 32767);
    SIZE result = wide;
    // Each round halves the span between the bounds' widths, so it ends within
    // their bits; the cap only guards against a measure that does not settle.
    for (int round = 0; round < 64 && narrow.cx < wide.cx; ++round) {
        // Say four items of 50 by 20 wrap as many to a row as fit, and the request is a width of
        // 120. The bounds are 50x80 and 200x20. The middle, 125, gives 100x40, and 120 < 200 makes
        // it the wide bound. The next middle, 75, gives 50x80 again, so the search ends and
        // returns 100x40.
        result = WrapAndMeasure(*this, (narrow.cx + wide.cx) / 2);
        if (result.cx == wide.cx) break;
        // By width the request is compared with the wide bound; by height with the
        // result's height, taller results raising the narrow bound.
        const bool shrink = byHeight ? result.cy < length : length < wide.cx;
        if (byHeight && result.cy == length) break;
        if (shrink) {
            wide = result;
        } else if (Same(result, narrow)) {
            // The last trial left the items in the narrow wrapping, so they are wrapped again for
            // the wide bound; returning the stored size alone would not match their rectangles.
            result = WrapAndMeasure(*this, wide.cx);
            break;
        } else {
            narrow = result;
        }
    }
    return result;
}

SIZE CMenuBar::CalcLayout(DWORD mode, int length) {
    const BOOL floating = IsFloating();
    // Close is grayed in the floating frame's system menu on each layout, so that menu does not
    // offer to close the bar's frame.
    if (floating && m_hWnd)
        if (HMENU sys = ::GetSystemMenu(::GetAncestor(m_hWnd, GA_ROOT), FALSE))
            ::EnableMenuItem(sys, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    const RECT in = CalcBorderInsets();
    const BOOL vertDocked = !floating && (m_dwStyle & CBRS_ORIENT_VERT) && !(m_dwStyle & CBRS_ORIENT_HORZ);
    const BOOL dragging = m_pDockContext && m_pDockContext->m_bDragging;
    SIZE size{0, 0};
    // The mode bits can come combined, so the order of these tests is a ranking, with the
    // remembered width first. An empty bar, or one without dynamic sizing, skips them all and
    // reports only its insets.
    if (!m_items.empty() && (m_dwStyle & CBRS_SIZE_DYNAMIC)) {
        if (mode & LM_MRUWIDTH) {
            // The returned size is dropped on purpose: the call is made for the wrapping it
            // leaves, and the size is measured again after the layout.
            SizeToLength(m_nMRUWidth, FALSE);
            LayoutItems(TRUE);
            size = CalcItemsSize(TRUE);
        } else if (mode & LM_HORZDOCK) {
            // Only a bar docked horizontally has a side length to wrap to. From a floating or
            // vertical state the bar is measured with 32767, its widest form.
            SizeToLength(floating || vertDocked ? 32767 : CalcLength(TRUE), FALSE);
            LayoutItems(TRUE);
            size = CalcItemsSize(TRUE);
            if (dragging && !floating && !vertDocked) size.cx = CalcLength(TRUE);
        } else if (mode & LM_VERTDOCK) {
            LayoutItems(FALSE);
            size = CalcItemsSize(FALSE);
            if (dragging && vertDocked) size.cy = CalcLength(FALSE);
        } else if (length != -1) {
            const BOOL byHeight = (mode & LM_LENGTHY) != 0;
            // The requested length is that of the whole window, while the items fill only the
            // inside. A width of 300 with insets of 3 and 3 leaves 294 to wrap into.
            length -= byHeight ? in.top + in.bottom : in.left + in.right;
            SizeToLength(length, byHeight);
            LayoutItems(!byHeight);
            size = CalcItemsSize(TRUE);
        } else if (floating) {
            SizeToLength(m_nMRUWidth, FALSE);
            LayoutItems(TRUE);
            size = CalcItemsSize(TRUE);
        } else {
            SizeToLength(CalcLength(TRUE), FALSE);
            if (mode & LM_HORZ) {
                LayoutItems(TRUE);
                size = CalcItemsSize(TRUE);
                size.cx = CalcLength(TRUE); // a docked bar spans its side
            } else {
                LayoutItems(FALSE);
                size = CalcItemsSize(FALSE);
                size.cy = 10000;
            }
        }
        // Stored before the insets are added, because the value goes back into SizeToLength, which
        // works on the inner width.
        if ((mode & LM_COMMIT) && floating) m_nMRUWidth = size.cx;
    }
    size.cx += in.left + in.right;
    size.cy += in.top + in.bottom;
    // At least what any control bar takes: along a stretched side, all of it.
    if ((mode & LM_STRETCH) && (mode & LM_HORZ)) size.cx = std::max<LONG>(size.cx, 32767);
    if ((mode & LM_STRETCH) && !(mode & LM_HORZ)) size.cy = std::max<LONG>(size.cy, 32767);
    return size;
}

SIZE CMenuBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
    // The length -1 says that no length was asked for, which leads CalcLayout to its last
    // branches.
    return CalcLayout((stretch ? LM_STRETCH : 0) | (horz ? LM_HORZ : 0), -1);
}

SIZE CMenuBar::CalcDynamicLayout(int length, DWORD mode) {
    // A plain docking query is answered as a fixed layout, which drops the LM_HORZDOCK and
    // LM_VERTDOCK bits. From here, CalcLayout's branches for those bits are reached only with
    // LM_COMMIT or with a real length.
    if (length == -1 && (mode & (LM_HORZDOCK | LM_VERTDOCK)) && !(mode & (LM_MRUWIDTH | LM_COMMIT)))
        return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
    return CalcLayout(mode, length);
}

// ---- painting

namespace {

void Line(HDC dc, int left, int top, int right, int bottom, int colour) {
    const RECT r{left, top, right, bottom};
    // An empty or inverted rectangle draws nothing. The brush belongs to the system and must not
    // be deleted.
    if (r.right > r.left && r.bottom > r.top) ::FillRect(dc, &r, ::GetSysColorBrush(colour));
}

} // namespace

void CMenuBar::DrawFlatBorders(HDC dc, RECT& r) {
    const DWORD style = m_dwStyle;
    if (!(style & CBRS_BORDER_ANY)) return;
    const int cx2 = 2 * ::GetSystemMetrics(SM_CXBORDER), cy2 = 2 * ::GetSystemMetrics(SM_CYBORDER);
    const bool is3d = (style & CBRS_BORDER_3D) != 0;
    const int top = (style & CBRS_BORDER_TOP) ? cy2 : 0, bottom = (style & CBRS_BORDER_BOTTOM) ? cy2 : 0;
    const int in = is3d ? 1 : 0; // the shadow lines sit one pixel further in with a 3D border
    if (style & CBRS_BORDER_LEFT) Line(dc, r.left, r.top + top, r.left + 1, r.bottom - bottom, COLOR_BTNFACE);
    if (style & CBRS_BORDER_TOP) Line(dc, r.left, r.top, r.right, r.top + 1, COLOR_BTNFACE);
    // With r.right at 100 the shadow covers column 99, or column 98 with a 3D border, where column
    // 99 is then painted in the face colour below.
    if (style & CBRS_BORDER_RIGHT) Line(dc, r.right - 1 - in, r.top, r.right - in, r.bottom, COLOR_BTNSHADOW);
    if (style & CBRS_BORDER_BOTTOM) Line(dc, r.left, r.bottom - 1 - in, r.right, r.bottom - in, COLOR_BTNSHADOW);
    if (is3d) {
        if (style & CBRS_BORDER_LEFT) Line(dc, r.left + 1, r.top + top, r.left + 2, r.bottom - bottom, COLOR_BTNHIGHLIGHT);
        if (style & CBRS_BORDER_TOP) Line(dc, r.left, r.top + 1, r.right, r.top + 2, COLOR_BTNHIGHLIGHT);
        if (style & CBRS_BORDER_RIGHT) Line(dc, r.right - 1, r.top, r.right, r.bottom, COLOR_BTNFACE);
        if (style & CBRS_BORDER_BOTTOM) Line(dc, r.left, r.bottom - 1, r.right, r.bottom, COLOR_BTNFACE);
    }
    // The rectangle shrinks by the same amounts CalcBorderInsets adds for these bits, so the
    // caller's gripper starts inside the border.
    if (style & CBRS_BORDER_LEFT) r.left += cx2;
    if (style & CBRS_BORDER_TOP) r.top += cy2;
    if (style & CBRS_BORDER_RIGHT) r.right -= cx2;
    if (style & CBRS_BORDER_BOTTOM) r.bottom -= cy2;
}

void CMenuBar::DrawGripper(HDC dc, const RECT& r) {
    // A raised 3-pixel line two pixels in from the leading edge.
    if (m_dwStyle & CBRS_ORIENT_HORZ) {
        const int x = r.left + 2, top = r.top + m_cyTopBorder, bottom = r.bottom - m_cyBottomBorder;
        Line(dc, x, top, x + 3, top + 1, COLOR_BTNHIGHLIGHT);
        Line(dc, x, top, x + 1, bottom, COLOR_BTNHIGHLIGHT);
        // The shadow is drawn after the highlight and wins the corners they share: the right end
        // of the top line and the lower end of the left one.
        Line(dc, x + 2, top, x + 3, bottom, COLOR_BTNSHADOW);
        Line(dc, x, bottom - 1, x + 3, bottom, COLOR_BTNSHADOW);
    } else {
        const int y = r.top + 2, left = r.left + m_cxLeftBorder, right = r.right - m_cxRightBorder;
        Line(dc, left, y, left + 1, y + 3, COLOR_BTNHIGHLIGHT);
        Line(dc, left, y, right, y + 1, COLOR_BTNHIGHLIGHT);
        Line(dc, left, y + 2, right, y + 3, COLOR_BTNSHADOW);
        Line(dc, right - 1, y, right, y + 3, COLOR_BTNSHADOW);
    }
}

void CMenuBar::DoPaint(HDC dc) {
    for (CMenuItem* item : m_items) item->Draw(dc);
    // The caption buttons come after the loop because their own Draw is empty; DelayLayoutAndDraw
    // needs the end of the bar worked out below.
    if (!m_pMenuControl || (m_pMenuControl->m_fsState & kHidden)) return;
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    POINT end{c.right, c.bottom};
    if (!IsFloating()) {
        // Along the docked side the end comes from CalcLength and not from the client rectangle;
        // across it the client edge stays.
        if (m_dwStyle & CBRS_ORIENT_HORZ)
            end.x = CalcLength(TRUE);
        else
            end.y = CalcLength(FALSE);
    }
    m_pMenuControl->DelayLayoutAndDraw(dc, end);
}

namespace {

// The area outside the client rectangle, in window coordinates.
RECT ClientInWindow(HWND hwnd) {
    // What is returned is the client rectangle itself, moved to window coordinates. A window at
    // (100, 50) whose client area starts at screen point (103, 52) gives left 3 and top 2.
    RECT w, c;
    ::GetWindowRect(hwnd, &w);
    ::GetClientRect(hwnd, &c);
    ::MapWindowPoints(hwnd, nullptr, (LPPOINT)&c, 2);
    ::OffsetRect(&c, -w.left, -w.top);
    return c;
}

} // namespace

LRESULT CMenuBar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The casts to short keep the sign: a low word of 0xFFFF means -1, a point left of the client
    // area. The value is meaningful only for the mouse messages.
    const POINT pt{(short)LOWORD(lParam), (short)HIWORD(lParam)};
    switch (msg) {
    case WM_CREATE: {
        const LRESULT r = CControlBar::WindowProc(msg, wParam, lParam);
        if (r == -1) return r;
        // When the main window is mirrored for right-to-left reading, the bar is mirrored as well.
        if (::GetWindowLongW(MainWindowOf(m_hWnd), GWL_EXSTYLE) & WS_EX_LAYOUTRTL)
            ModifyStyleEx(WS_EX_NOINHERITLAYOUT, WS_EX_LAYOUTRTL);
        HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
        // A child window has no owner, so the parent is hooked in that case.
        m_frameHook.HookWindow(owner ? owner : ::GetParent(m_hWnd));
        // The bar's own font counts only when a height or a face name was set; otherwise null is
        // passed.
        InitMenuFonts(m_logFont.lfHeight || m_logFont.lfFaceName[0] ? &m_logFont : nullptr, false);
        return r;
    }
    case WM_DESTROY:
        for (CMenuItem* item : m_items) delete item;
        m_items.clear();
        // UpdateMDIButtons and DoPaint test these pointers for null, so clearing them with the
        // items keeps a late call from reaching freed objects.
        m_pMenuIcon = nullptr;
        m_pMenuControl = nullptr;
        m_nCurIndex = -1;
        if (m_nIDEvent) KillTimer(m_nIDEvent);
        m_nIDEvent = 0;
        m_frameHook.HookWindow((HWND) nullptr);
        // Pairs with the InitMenuFonts call made in WM_CREATE.
        DeleteMenuFonts();
        // The dock site goes with the frame, after its bars.
        if (m_pDockBar) m_pDockBar->RemoveControlBar(this);
        break;
    case WM_NCCALCSIZE: {
        // Windows passes either a parameter block, whose first rectangle is the one to shrink, or
        // a bare rectangle, depending on wParam.
        RECT* r = wParam ? &((NCCALCSIZE_PARAMS*)lParam)->rgrc[0] : (RECT*)lParam;
        const RECT in = CalcBorderInsets();
        r->left += in.left;
        r->top += in.top;
        // A window smaller than its insets gets an empty client area and not an inverted one. At
        // width 5 with insets 3 and 4, left becomes 3 and right max(3, 1) = 3.
        r->right = std::max(r->left, r->right - in.right);
        r->bottom = std::max(r->top, r->bottom - in.bottom);
        return 0;
    }
    case WM_NCPAINT: {
        HDC dc = ::GetWindowDC(m_hWnd);
        // The client area is clipped out, so the background fill below cannot paint over the
        // items.
        const RECT c = ClientInWindow(m_hWnd);
        ::ExcludeClipRect(dc, c.left, c.top, c.right, c.bottom);
        RECT w;
        ::GetWindowRect(m_hWnd, &w);
        // A window DC has its origin at the window's corner, so the rectangle starts at 0, 0.
        RECT r{0, 0, w.right - w.left, w.bottom - w.top};
        ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
        if (m_dwCreateStyle & kFlatBorder)
            DrawFlatBorders(dc, r);
        else if (m_dwStyle & CBRS_BORDER_ANY)
            ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
        if (!IsFloating() && (m_dwStyle & CBRS_GRIPPER)) DrawGripper(dc, r);
        ::ReleaseDC(m_hWnd, dc);
        return 0;
    }
    case WM_NCHITTEST:
        // The whole window counts as client area, so presses on the gripper and borders arrive as
        // ordinary button messages, with coordinates that may be negative.
        return HTCLIENT;
    case WM_TIMER:
        OnTimer((UINT_PTR)wParam);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(pt);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnLButtonDown(pt, msg == WM_LBUTTONDBLCLK);
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(pt);
        return 0;
    default:
        if (msg == SetMenuNullMessage()) {
            ::SetMenu((HWND)wParam, nullptr);
            return 0;
        }
        break;
    }
    return CControlBar::WindowProc(msg, wParam, lParam);
}

// ---- items

namespace {

std::u16string WithoutPrefix(const WCHAR* caption) {
    std::u16string s(caption ? caption : u"");
    // Only the first ampersand goes: "&File" becomes "File". A null caption becomes an empty
    // string.
    const size_t amp = s.find(u'&');
    if (amp != std::u16string::npos) s.erase(amp, 1);
    return s;
}

} // namespace

void CMenuButton::Draw(HDC dc) {
    if (m_fsState & kHidden) return;
    RECT r = m_rcItem;
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    // Hot is tested before pressed, so an item with both bits is drawn raised and its text is not
    // shifted.
    if (m_fsState & kHot) {
        ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    } else if (m_fsState & kPressed) {
        ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        ::OffsetRect(&r, 1, 1);
    }
    const Fonts& f = SharedFonts();
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF colour = ::GetSysColor((m_fsState & kInactive) ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
    const COLORREF oldColour = ::SetTextColor(dc, colour);
    const WCHAR* caption = m_strText;
    if (m_fsState & kHorizontal) {
        HGDIOBJ old = ::SelectObject(dc, f.horizontal);
        const std::u16string text(caption ? caption : u"");
        ::DrawTextW(dc, text.c_str(), (int)text.size(), &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        ::SelectObject(dc, old);
    } else {
        HGDIOBJ old = ::SelectObject(dc, f.vertical);
        // Text in a column is drawn with the vertical font and without prefix handling, so the
        // ampersand is removed here and the mnemonic's underline is drawn by hand below.
        const std::u16string text = WithoutPrefix(caption);
        RECT at{r.right - f.offset, r.top + 5, r.right, r.bottom};
        ::DrawTextW(dc, text.c_str(), (int)text.size(), &at, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        ::SelectObject(dc, old);
        // Equal y values mean there is no underline to draw.
        if (m_ptLineFrom.y != m_ptLineTo.y) {
            HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
            HGDIOBJ op = ::SelectObject(dc, pen);
            ::MoveToEx(dc, r.left + m_ptLineFrom.x, r.top + m_ptLineFrom.y, nullptr);
            ::LineTo(dc, r.left + m_ptLineTo.x, r.top + m_ptLineTo.y);
            ::SelectObject(dc, op);
            ::DeleteObject(pen);
        }
    }
    ::SetTextColor(dc, oldColour);
    ::SetBkMode(dc, oldMode);
}

int CMenuButton::GetPopupItemCount() {
    return m_pPopup ? m_pPopup->GetMenuItemCount() : 0;
}

CMenuEx* CMenuButton::GetPopupMenu() {
    return m_pPopup;
}

void CMenuIcon::Draw(HDC dc) {
    if ((m_fsState & kHidden) || !m_hIcon) return;
    ::DrawIconEx(dc, m_rcItem.left, m_rcItem.top, m_hIcon, m_rcItem.right - m_rcItem.left,
                 m_rcItem.bottom - m_rcItem.top, 0, nullptr, DI_NORMAL);
}

int CMenuIcon::GetPopupItemCount() {
    return 0;
}

CMenuEx* CMenuIcon::GetPopupMenu() {
    return nullptr;
}

void CMenuControl::DelayLayoutAndDraw(HDC dc, POINT end) {
    if (m_fsState & kHidden) return;
    const SIZE b = CMenuBar::CaptionButtonSize(::GetSystemMetrics(SM_CYMENU), m_pBar && m_pBar->m_bDblSubTitleButton);
    if (m_fsState & kHorizontal) {
        // The buttons are laid out from the end backwards: close, a gap of 2, restore, then
        // minimize directly beside it. With the end at x = 200 and buttons 16 wide, they span 184
        // to 200, 166 to 182 and 150 to 166.
        m_arrCaption[0] = RECT{end.x - b.cx, end.y - b.cy, end.x, end.y};
        m_arrCaption[1] = m_arrCaption[0];
        ::OffsetRect(&m_arrCaption[1], -(2 + b.cx), 0);
        m_arrCaption[2] = m_arrCaption[1];
        ::OffsetRect(&m_arrCaption[2], -b.cx, 0);
    } else {
        m_arrCaption[0] = RECT{0, end.y - b.cy, b.cx, end.y};
        m_arrCaption[1] = m_arrCaption[0];
        ::OffsetRect(&m_arrCaption[1], 0, -(2 + b.cy));
        m_arrCaption[2] = m_arrCaption[1];
        ::OffsetRect(&m_arrCaption[2], 0, -b.cy);
    }
    ::UnionRect(&m_rcItem, &m_arrCaption[0], &m_arrCaption[2]);
    for (int i = 0; i < 3; ++i) DrawButton(dc, i);
}

void CMenuControl::DrawButton(HDC dc, int index) {
    // The order must match m_arrCaption: 0 closes, 1 restores, 2 minimizes.
    static const UINT kKinds[] = {DFCS_CAPTIONCLOSE, DFCS_CAPTIONRESTORE, DFCS_CAPTIONMIN};
    CWnd* child = m_pBar ? m_pBar->GetActiveChild() : nullptr;
    const HWND h = child ? child->m_hWnd : nullptr;
    UINT state = kKinds[index];
    // Inactive is decided before pushed, so a button that cannot act does not look pressed while
    // the mouse is held on it.
    if ((index == 0 && !ChildMayClose(h)) || (index == 1 && !ChildResizable(h)))
        state |= DFCS_INACTIVE;
    else if (index == m_nTracking && m_bDown)
        state |= DFCS_PUSHED;
    RECT r = m_arrCaption[index];
    ::DrawFrameControl(dc, &r, DFC_CAPTION, state);
}

void CMenuControl::Draw(HDC) {
    // Placed and painted last, against the end of the bar (DelayLayoutAndDraw).
}

void CMenuControl::TrackPopup(CMenuBar*, CWnd*) {
    // Not trackable: the buttons act on their own mouse messages.
}

int CMenuControl::GetPopupItemCount() {
    return 0;
}

CMenuEx* CMenuControl::GetPopupMenu() {
    return nullptr;
}
