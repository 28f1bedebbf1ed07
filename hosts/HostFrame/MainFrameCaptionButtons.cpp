// The minimise, restore and close buttons of a maximised child window, drawn in
// the frame's caption when no menu bar shows them, and their clicks turned into
// the child's system commands. Drawn in the classic look: the frame's own caption
// is drawn so by the window layer.
#include <xeport/menu.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userframe.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>

#include "XeHostFrame/MainFrame.h"

namespace {

// Places three buttons at the right of the frame's caption, paints them, and turns a press and
// release on one into a posted system command for the active child. Painting, hit testing and
// presses take their rectangles from GetCaptionButtons, in window coordinates, so what is drawn is
// what is hit. A press stores its button in m_nButtonHit, sets m_bButtonDown and captures the
// mouse, so the release arrives in OnLButtonUp, which compares the two. The button codes are 0 for
// close, 1 for minimise, 3 for restore and -1 for none.
int M(int index) {
    return GetSystemMetrics(index);
}

// The window point of a screen point.
POINT WindowPoint(HWND w, POINT screen) {
    RECT r{};
    ::GetWindowRect(w, &r);
    return POINT{screen.x - r.left, screen.y - r.top};
}

} // namespace

BOOL CMainFrame::HasCloseCommand() {
    HMENU system = ::GetSystemMenu(m_hWnd, FALSE);
    if (!system) return FALSE;
    const UINT state = ::GetMenuState(system, SC_CLOSE, MF_BYCOMMAND);
    return state != (UINT)-1 && !(state & (MF_GRAYED | MF_DISABLED));
}

RECT CMainFrame::GetCaptionButtonBand() {
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    const LONG style = ::GetWindowLongW(m_hWnd, GWL_STYLE);
    // Either style counts for both boxes, since Windows draws the pair and greys the one that is
    // missing.
    const bool boxes = (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
    RECT band{};
    band.left = M(SM_CXBORDER) + M(SM_CXFRAME);
    if (style & WS_SYSMENU) band.left += M(SM_CXSIZE) + M(SM_CXBORDER);
    band.top = M(SM_CYFRAME) + 2 * M(SM_CYBORDER);
    band.bottom = M(SM_CYSIZE) + M(SM_CYFRAME) - M(SM_CYBORDER);
    band.right = (window.right - window.left) - M(SM_CXBORDER) - M(SM_CXFRAME);
    // With a 1-pixel border, a 4-pixel frame and 18-pixel buttons, an 800-pixel window with all
    // three of its own buttons gives 795 - 54 = 741, then 740 after the border below.
    band.right -= ((HasCloseCommand() ? 1 : 0) + (boxes ? 2 : 0)) * M(SM_CXSIZE);
    if (boxes) band.right -= M(SM_CXBORDER);
    return band;
}

void CMainFrame::GetCaptionButtons(RECT buttons[3]) {
    const RECT band = GetCaptionButtonBand();
    const int width = M(SM_CXSIZE) - 2 * M(SM_CXBORDER);
    RECT close{band.right - width, band.top, band.right, band.bottom};
    // With band.right at 740 and SM_CYSIZE also 18, close spans 724 to 740, restore 706 to 722 and
    // minimise 692 to 708. The shrink below leaves minimise 693 to 707 and restore 707 to 721.
    const int restoreRight = band.right - M(SM_CYSIZE);
    RECT restore{restoreRight - width, band.top, restoreRight, band.bottom};
    const int minimiseRight = restore.left + 2 * M(SM_CXBORDER);
    RECT minimise{minimiseRight - width, band.top, minimiseRight, band.bottom};
    // Shrunk by a border on each side, the minimise and restore buttons touch.
    for (RECT* r : {&close, &restore, &minimise})
        ::InflateRect(r, -M(SM_CXBORDER), -M(SM_CYBORDER));
    buttons[0] = close;
    buttons[1] = minimise;
    buttons[2] = restore;
}

int CMainFrame::HitTestCaptionButton(POINT windowPoint) {
    RECT buttons[3];
    GetCaptionButtons(buttons);
    if (::PtInRect(&buttons[0], windowPoint)) return 0;
    // The answer is a code, not an array index: restore sits at index 2 but answers 3, and
    // OnNcPaint and OnLButtonUp rely on the same codes. PtInRect leaves out the right edge, so a
    // point on the shared edge belongs to restore alone.
    if (::PtInRect(&buttons[2], windowPoint)) return 3;
    if (::PtInRect(&buttons[1], windowPoint)) return 1;
    return -1;
}

BOOL CMainFrame::ShowsChildButtons() const {
    return (!m_bNoChildButtons || m_bButtonHot) && m_bTitleBar && m_bShowSubTitleButton;
}

void CMainFrame::OnNcPaint() {
    // Default paints the caption first; done later, it would cover the buttons.
    Default();
    if (!ShowsChildButtons()) return;
    Xe_ChildDialog* child = GetActiveChild();
    RECT buttons[3];
    GetCaptionButtons(buttons);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    const POINT at = WindowPoint(m_hWnd, cursor);
    HDC dc = ::GetWindowDC(m_hWnd);
    struct Button {
        int hit;
        RECT rect;
        UINT kind;
        bool disabled;
    } drawn[] = {
        {0, buttons[0], DFCS_CAPTIONCLOSE, child && child->m_form.m_bCloseFlag == 0},
        {3, buttons[2], DFCS_CAPTIONRESTORE, child && child->m_form.m_bResize == 0},
        {1, buttons[1], DFCS_CAPTIONMIN, false},
    };
    for (Button& b : drawn) {
        UINT state = b.kind;
        // The first match wins: a disabled button never looks pressed or hot, and an inactive
        // frame still shows the hot look under the cursor. Without an active child, no button
        // counts as disabled.
        if (b.disabled)
            state |= DFCS_INACTIVE;
        else if (m_bButtonDown && m_nButtonHit == b.hit)
            state |= DFCS_PUSHED;
        else if (::PtInRect(&b.rect, at))
            state |= DFCS_HOT;
        else if (!m_bNcActive)
            state |= DFCS_INACTIVE;
        ::DrawFrameControl(dc, &b.rect, DFC_CAPTION, state);
    }
    ::ReleaseDC(m_hWnd, dc);
}

LRESULT CMainFrame::OnNcHitTest(POINT screen) {
    const LRESULT answer = Default();
    if (answer == HTCAPTION && m_bShowSubTitleButton && !m_bNoChildButtons) {
        m_nButtonHit = HitTestCaptionButton(WindowPoint(m_hWnd, screen));
        if (m_nButtonHit < 0) {
            m_bButtonHot = 0;
        } else {
            m_bButtonHot = m_bButtonDown;
            ::SendMessageW(m_hWnd, WM_NCPAINT, 1, 0);
        }
    }
    return answer;
}

BOOL CMainFrame::IsFixedMaximised() const {
    const LONG style = ::GetWindowLongW(m_hWnd, GWL_STYLE);
    return !m_bResize && ::IsZoomed(m_hWnd) && !(style & WS_MAXIMIZEBOX);
}

LRESULT CMainFrame::OnNcLButtonDown(WPARAM hit, LPARAM lParam) {
    // A maximised frame that may not be resized cannot be dragged by its caption.
    if (IsFixedMaximised() && hit == HTCAPTION) {
        SetFocus();
        return 0;
    }
    if (m_bShowSubTitleButton && !m_bNoChildButtons && m_bTitleBar == 1) {
        // The casts keep the sign: on a monitor left of the primary one, a low word of 0xFFF6
        // means -10, not 65526.
        const POINT screen{(short)LOWORD(lParam), (short)HIWORD(lParam)};
        m_nButtonHit = HitTestCaptionButton(WindowPoint(m_hWnd, screen));
        if (m_nButtonHit >= 0) {
            m_bButtonDown = 1;
            ::SetCapture(m_hWnd);
            m_bButtonHot = 1;
        } else {
            m_bButtonHot = 0;
        }
        ::SendMessageW(m_hWnd, WM_NCPAINT, 1, 0);
        // A press on a child button is the frame's; the caption's own handling
        // would start moving the frame.
        if (m_nButtonHit >= 0) return 0;
    }
    // Default can run the system's move loop or close the window, and the object may go with it,
    // so the flag is cleared only if the copied handle still names a window.
    const HWND self = m_hWnd;
    m_bNcMouseDown = 1;
    const LRESULT r = Default();
    if (::IsWindow(self)) m_bNcMouseDown = 0;
    return r;
}

void CMainFrame::OnLButtonUp(UINT flags, POINT pt) {
    if (!m_bShowSubTitleButton) {
        CFrameWnd::OnLButtonUp(flags, pt);
        return;
    }
    if (!m_bNoChildButtons) ::ReleaseCapture();
    CFrameWnd::OnLButtonUp(flags, pt);
    if (GetActiveSView() && m_bTitleBar == 1 && m_bButtonDown) {
        // Under capture the point comes in client coordinates, with a negative y over the caption,
        // so it goes through the screen to window coordinates.
        POINT screen = pt;
        ::ClientToScreen(m_hWnd, &screen);
        const int hit = HitTestCaptionButton(WindowPoint(m_hWnd, screen));
        if (hit != m_nButtonHit) {
            m_bButtonHot = 0;
            m_bButtonDown = 0;
            ::SendMessageW(m_hWnd, WM_NCPAINT, 1, 0);
        } else if (Xe_ChildDialog* child = GetActiveChild(); child && hit >= 0) {
            UINT command = 0;
            if (hit == 0 && child->m_form.m_bCloseFlag != 0) command = SC_CLOSE;
            if (hit == 3 && child->m_form.m_bResize != 0) command = SC_RESTORE;
            if (hit == 1) command = SC_MINIMIZE;
            if (command) {
                ::PostMessageW(child->m_hWnd, WM_SYSCOMMAND, command, 0);
                // With this set and the hot flag cleared below, the buttons are no longer painted
                // or hit tested, so a second click cannot post another command.
                m_bNoChildButtons = 1;
            }
        }
    }
    m_bButtonHot = 0;
    m_bButtonDown = 0;
}

LRESULT CMainFrame::OnNcLButtonDblClk(WPARAM hit, LPARAM lParam) {
    if (IsFixedMaximised() && hit == HTCAPTION) {
        SetFocus();
        return 0;
    }
    Xe_ChildDialog* child = GetActiveChild();
    if (m_bMDI && m_bShowSubTitleButton && m_menuHandler.m_items.Count() == 0 && child &&
        ::IsZoomed(child->m_hWnd)) {
        // A double click on the child's buttons neither restores nor maximises the frame.
        const RECT band = GetCaptionButtonBand();
        // This is the minimise button's left edge before shrinking: 740 - (36 + 18 - 6) = 692 with
        // the sizes used above. The gaps between the buttons are covered too.
        const int left = band.right - (2 * M(SM_CXSIZE) + M(SM_CYSIZE) - 6 * M(SM_CXBORDER));
        const POINT at = WindowPoint(m_hWnd, POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)});
        if (at.x >= left && at.x < band.right && at.y >= band.top && at.y < band.bottom) return 0;
    }
    return Default();
}
