// The desktop program's resizable docking bar, its dock context and its floating
// frame.
#include <algorithm>

#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/vkeys.h>
#include <xeport/wingdi.h>

#include "XeHostFrame/XeHostWindows.h"
#include "XeHostFrame/XeSizingControlBar.h"

namespace {

constexpr UINT kBarClosed = 0x406;

RECT WindowRectOf(HWND h) {
    RECT r{};
    ::GetWindowRect(h, &r);
    return r;
}

} // namespace

// A null bar and a bar that is not an XeKestrovaXBar both fail the cast and are passed over, so
// callers need no test of their own.
void XeNotifyDockState(CControlBar* bar, int code) {
    if (auto* form = dynamic_cast<XeKestrovaXBar*>(bar)) form->FireStateChange(code, 0);
}

// ---- CSizingControlBar

IMPLEMENT_DYNAMIC(CSizingControlBar, CControlBar)

BEGIN_MESSAGE_MAP(CSizingControlBar, CControlBar)
ON_MESSAGE(WM_NCCALCSIZE, OnNcCalcSize)
ON_WM_NCHITTEST()
ON_WM_NCPAINT()
ON_NC_MOUSE_ROW(WM_NCLBUTTONDOWN, OnNcLButtonDown)
ON_NC_MOUSE_ROW(WM_NCLBUTTONUP, OnNcLButtonUp)
ON_NC_MOUSE_ROW(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
ON_WM_SIZE()
END_MESSAGE_MAP()

CSizingControlBar::CSizingControlBar() = default;
CSizingControlBar::~CSizingControlBar() = default;

// The CBRS bits go only into m_dwStyle and are masked out of the style handed to the window, where
// the same bit positions would be read as window styles. The bar starts with an empty rectangle
// because its size comes later from the layout. m_pDockSite ends up null when the parent is not a
// frame window.
BOOL CSizingControlBar::Create(LPCWSTR title, CWnd* parent, UINT id, DWORD style) {
    m_dwStyle = style & CBRS_ALL;
    m_pDockSite = dynamic_cast<CFrameWnd*>(parent);
    const RECT none{0, 0, 0, 0};
    return CWnd::Create(BarClass(), title, (style & ~CBRS_ALL) | WS_CHILD | WS_CLIPCHILDREN, none,
                        parent, id);
}

void CSizingControlBar::EnableDocking(DWORD style) {
    // The context is put in place before the base call, so the base finds one already set. The
    // null test keeps the first context when docking is enabled again.
    if ((style & CBRS_ALIGN_ANY) && !m_pDockContext) m_pDockContext = new CSCBDockContext(this);
    CControlBar::EnableDocking(style);
}

// This is not the opposite of IsVertDocked: a floating bar and a bar without a dock bar answer
// FALSE to both. Code that tests just one of the two treats those bars like the other direction.
BOOL CSizingControlBar::IsHorzDocked() const {
    return !IsFloating() && m_pDockBar && m_pDockBar->IsHorzSite();
}

BOOL CSizingControlBar::IsVertDocked() const {
    return !IsFloating() && m_pDockBar && !m_pDockBar->IsHorzSite();
}

// Hidden mates are left out, but this bar is kept even when hidden, so it can be measured before
// it is shown. The test reads each window's own WS_VISIBLE bit, so a hidden parent does not empty
// the row. The order is that of the dock bar's row, which NextInRow and CalcDynamicLayout rely on.
std::vector<CSizingControlBar*> CSizingControlBar::RowBars() const {
    std::vector<CSizingControlBar*> out;
    if (!m_pDockBar) return out;
    for (CControlBar* b : m_pDockBar->RowOf(this))
        if (auto* s = dynamic_cast<CSizingControlBar*>(b);
            s && (s == this || (::GetWindowLongW(s->m_hWnd, GWL_STYLE) & WS_VISIBLE)))
            out.push_back(s);
    return out;
}

// Counts the earlier rows that hold at least one sizing bar. With a toolbar alone in row 0, two
// sizing bars in row 1 and this bar in row 2, the result is 1. A bar that is not found also gives
// 0, the same as one in the first such row.
int CSizingControlBar::GetRowIndex() const {
    int row = 0;
    if (!m_pDockBar || !m_pDockBar->FindBar(this, &row, nullptr)) return 0;
    int count = 0;
    for (int r = 0; r < row; ++r)
        for (CControlBar* b : m_pDockBar->m_rows[(size_t)r])
            if (dynamic_cast<CSizingControlBar*>(b)) {
                // One sizing bar is enough for a row to count, so the break keeps a row with
                // several from counting more than once.
                ++count;
                break;
            }
    return count;
}

// Hidden sizing bars count here, unlike in RowBars, so the position does not shift when a mate is
// hidden. Bars of other classes are skipped.
int CSizingControlBar::GetRowPosition() const {
    int pos = 0;
    for (CControlBar* b : m_pDockBar ? m_pDockBar->RowOf(this) : std::vector<CControlBar*>()) {
        if (b == this) break;
        if (dynamic_cast<CSizingControlBar*>(b)) ++pos;
    }
    return pos;
}

// A floating bar sits in a dock bar whose parent window is the frame. The permanent lookup finds
// only a window that already has an object, and the cast turns another class of frame into null.
CSCBMiniDockFrameWnd* CSizingControlBar::GetFloatingFrame() const {
    if (!IsFloating() || !m_pDockBar || !m_pDockBar->m_hWnd) return nullptr;
    return dynamic_cast<CSCBMiniDockFrameWnd*>(
        CWnd::FromHandlePermanent(::GetParent(m_pDockBar->m_hWnd)));
}

SIZE CSizingControlBar::CalcFixedLayout(BOOL, BOOL horz) {
    if (IsFloating()) return m_szFloat;
    return horz ? m_szHorz : m_szVert;
}

// A floating bar, or a query for the most recently used size, gets m_szFloat. Without a docking
// direction or a dock bar the stored size is returned as it is. Otherwise the stored length serves
// as a weight rather than a pixel size: with 600 left in the row and stored lengths of 100 and
// 200, the bars get 200 and 400.
SIZE CSizingControlBar::CalcDynamicLayout(int, DWORD mode) {
    if (IsFloating() || (mode & LM_MRUWIDTH)) return m_szFloat;
    const bool horz = (mode & LM_HORZDOCK) != 0;
    if (!(mode & (LM_HORZDOCK | LM_VERTDOCK)) || !m_pDockBar) return horz ? m_szHorz : m_szVert;
    // The row's length is shared by its sizing bars in proportion to their lengths,
    // after its other bars took theirs; the thickness is the largest of theirs.
    const std::vector<CSizingControlBar*> mates = RowBars();
    LONG others = 0;
    for (CControlBar* b : m_pDockBar->RowOf(this))
        if (!dynamic_cast<CSizingControlBar*>(b) && b->m_hWnd &&
            (::GetWindowLongW(b->m_hWnd, GWL_STYLE) & WS_VISIBLE)) {
            const SIZE s = b->CalcFixedLayout(FALSE, horz);
            others += horz ? s.cx : s.cy;
        }
    // Other bars can take more than the row has; the floor at 0 then gives the sizing bars no
    // length instead of a negative one.
    const LONG remain = std::max<LONG>(0, m_pDockBar->AvailableLength() - others);
    LONG total = 0, thick = 0, before = 0;
    bool passed = false;
    for (CSizingControlBar* s : mates) {
        const SIZE want = horz ? s->m_szHorz : s->m_szVert;
        // Counting an unset length as 1 keeps the total above zero for the divisions below and
        // still gives the bar a share. The same floor is applied to this bar's own length, so the
        // sums agree.
        const LONG len = std::max<LONG>(1, horz ? want.cx : want.cy);
        if (s == this) passed = true;
        if (!passed) before += len;
        total += len;
        thick = std::max<LONG>(thick, horz ? want.cy : want.cx);
    }
    const SIZE own = horz ? m_szHorz : m_szVert;
    const LONG mine = std::max<LONG>(1, horz ? own.cx : own.cy);
    // Both ends are computed from running sums, and the length is their difference, so rounding
    // leaves no gap at the row's end. Three bars of length 1 sharing 100 end at 33, 66 and 100,
    // which makes them 33, 33 and 34 long. The product is taken in long long to avoid overflow.
    const LONG start = (LONG)((long long)remain * before / total);
    const LONG end = (LONG)((long long)remain * (before + mine) / total);
    return horz ? SIZE{end - start, thick} : SIZE{thick, end - start};
}

void CSizingControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

// The result is relative to the window's own top left corner, not to the screen. OnNcCalcSize,
// OnNcHitTest and OnNcPaint all start from this rectangle, so a change here moves the client area,
// the hit zones and the painting together.
RECT CSizingControlBar::ClientPart(const RECT& window) const {
    RECT r{0, 0, window.right - window.left, window.bottom - window.top};
    if (!m_bBorder) return r;
    r.left += 1 + m_nLEdge;
    r.top += 1 + m_nTEdge;
    r.right -= 1 + m_nREdge;
    r.bottom -= 1 + m_nBEdge;
    // The caption band lies across the top of a vertically docked bar and down the left side
    // otherwise. A floating bar gets none.
    if (m_bXButton && !IsFloating()) {
        if (IsVertDocked())
            r.top += kCaption;
        else
            r.left += kCaption;
    }
    // In a window smaller than its borders and caption the edges would cross; this leaves an empty
    // client area instead of an inverted one.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

// The band is found by stepping back kCaption from the client area, undoing what ClientPart took
// off, and so must use the same conditions. The empty rectangle means that there is no caption,
// which CloseButtonPart and OnNcPaint test for.
RECT CSizingControlBar::CaptionPart(const RECT& window) const {
    if (!m_bBorder || !m_bXButton || IsFloating()) return RECT{};
    const RECT c = ClientPart(window);
    if (IsVertDocked()) return RECT{c.left, c.top - kCaption, c.right, c.top};
    return RECT{c.left - kCaption, c.top, c.left, c.bottom};
}

// The button is a kCaption square at the right end of a horizontal band or the top end of a
// vertical one. In a band shorter than that it shrinks to the band.
RECT CSizingControlBar::CloseButtonPart(const RECT& window) const {
    const RECT cap = CaptionPart(window);
    if (::IsRectEmpty(&cap)) return RECT{};
    if (IsVertDocked())
        return RECT{std::max(cap.left, cap.right - kCaption), cap.top, cap.right, cap.bottom};
    return RECT{cap.left, cap.top, cap.right, std::min(cap.bottom, cap.top + kCaption)};
}

LRESULT CSizingControlBar::OnNcCalcSize(WPARAM, LPARAM lParam) {
    auto* rc = (RECT*)lParam; // the first rectangle of either form
    const RECT window = *rc;
    // The rectangle comes in as the whole window and leaves as the client area. ClientPart works
    // from a zero origin, so the window's corner is added back.
    const RECT c = ClientPart(window);
    *rc = RECT{window.left + c.left, window.top + c.top, window.left + c.right,
               window.top + c.bottom};
    return 0;
}

LRESULT CSizingControlBar::OnNcHitTest(POINT screen) {
    const RECT w = WindowRectOf(m_hWnd);
    const POINT p{screen.x - w.left, screen.y - w.top};
    const RECT c = ClientPart(w);
    const RECT close = CloseButtonPart(w);
    const RECT cap = CaptionPart(w);
    // The close button lies inside the caption, so it has to be tested first or its clicks would
    // start a drag.
    if (::PtInRect(&close, p)) return HTCLOSE;
    if (::PtInRect(&cap, p)) return HTCAPTION;
    if (::PtInRect(&c, p)) return HTCLIENT;
    if (!m_bFixedSize && !IsFloating() && m_pDockBar) {
        const DWORD side = m_dwStyle & CBRS_ALIGN_ANY;
        const LONG width = w.right - w.left, height = w.bottom - w.top;
        // Edge bits in m_dwSCBStyle replace the default edge completely. With none set, the edge
        // is the one facing away from the docking side: a bar aligned to the top is sized at its
        // bottom.
        const DWORD edges = m_dwSCBStyle & kEdges;
        if (((edges & kEdgeBottom) || (!edges && side == CBRS_ALIGN_TOP)) && p.y >= c.bottom &&
            p.y < height)
            return HTBOTTOM;
        if (((edges & kEdgeTop) || (!edges && side == CBRS_ALIGN_BOTTOM)) && p.y < c.top &&
            p.y >= 0)
            return HTTOP;
        if (((edges & kEdgeRight) || (!edges && side == CBRS_ALIGN_LEFT)) && p.x >= c.right &&
            p.x < width)
            return HTRIGHT;
        if (((edges & kEdgeLeft) || (!edges && side == CBRS_ALIGN_RIGHT)) && p.x < c.left &&
            p.x >= 0)
            return HTLEFT;
        // The far end of a bar with a sizing bar after it in the row moves the
        // border between the two.
        if (NextInRow()) {
            if (IsHorzDocked() && p.x >= c.right && p.x < width) return HTRIGHT;
            if (IsVertDocked() && p.y >= c.bottom && p.y < height) return HTBOTTOM;
        }
    }
    return HTBORDER;
}

// Null means that this bar is the last visible sizing bar of its row or is in no row.
CSizingControlBar* CSizingControlBar::NextInRow() const {
    const std::vector<CSizingControlBar*> mates = RowBars();
    const auto me = std::find(mates.begin(), mates.end(), this);
    return me != mates.end() && me + 1 != mates.end() ? *(me + 1) : nullptr;
}

// Tells the two kinds of sizing apart for TrackSize: an edge at either end of the bar along the
// row changes lengths, the others change the row's thickness.
BOOL CSizingControlBar::IsRowEdge(UINT hit) const {
    return (IsHorzDocked() && (hit == HTLEFT || hit == HTRIGHT)) ||
           (IsVertDocked() && (hit == HTTOP || hit == HTBOTTOM));
}

void CSizingControlBar::OnNcPaint() {
    // A window DC has its origin at the window's corner, which matches the coordinates of
    // ClientPart. The client area is clipped out so that the fill below does not wipe it.
    HDC dc = ::GetWindowDC(m_hWnd);
    if (!dc) return;
    const RECT w = WindowRectOf(m_hWnd);
    const RECT whole{0, 0, w.right - w.left, w.bottom - w.top};
    const RECT c = ClientPart(w);
    ::ExcludeClipRect(dc, c.left, c.top, c.right, c.bottom);
    ::FillRect(dc, &whole, ::GetSysColorBrush(COLOR_3DFACE));
    if (m_bBorder) {
        RECT frame = whole;
        ::DrawEdge(dc, &frame, BDR_RAISEDINNER, BF_RECT);
    }
    const RECT cap = CaptionPart(w);
    if (!::IsRectEmpty(&cap)) DrawGripper(dc, cap, CloseButtonPart(w));
    ::ReleaseDC(m_hWnd, dc);
}

// Draws nothing, so a plain bar keeps its caption band blank though the band still takes clicks;
// CSizingControlBarG has the version with lines and a button.
void CSizingControlBar::DrawGripper(HDC, const RECT&, const RECT&) {}

void CSizingControlBar::OnNcLButtonDown(UINT hit, POINT point) {
    switch (hit) {
    case HTCAPTION:
        if (m_pDockContext) m_pDockContext->StartDrag(point);
        return;
    case HTCLOSE:
        // The press is only remembered. The bar closes in OnNcLButtonUp, so releasing over another
        // nonclient part clears the flag and leaves the bar open.
        m_bClosePressed = TRUE;
        return;
    case HTTOP:
    case HTBOTTOM:
    case HTLEFT:
    case HTRIGHT:
        TrackSize(hit, point);
        return;
    default:
        Default();
    }
}

void CSizingControlBar::OnNcLButtonUp(UINT hit, POINT) {
    const BOOL pressed = m_bClosePressed;
    m_bClosePressed = FALSE;
    if (hit == HTCLOSE && pressed) CloseBar();
}

void CSizingControlBar::OnNcLButtonDblClk(UINT hit, POINT) {
    if (hit == HTCAPTION && m_pDockContext) {
        m_pDockContext->ToggleDocking();
        return;
    }
    Default();
}

// Hides the bar without deleting it. The message goes to the frame only for an XeKestrovaXBar and
// only after the hiding, and because it is sent, the frame has handled it before this returns.
void CSizingControlBar::CloseBar() {
    CFrameWnd* frame = GetDockingFrame();
    if (!frame) return;
    frame->ShowControlBar(this, FALSE, FALSE);
    if (dynamic_cast<XeKestrovaXBar*>(this)) frame->SendMessage(kBarClosed, (WPARAM)this, 0);
}

void CSizingControlBar::TrackSize(UINT hit, POINT point) {
    // The handle is copied because the bar may be destroyed while the mouse is followed; the
    // IsWindow test below comes before any member is touched again.
    HWND h = m_hWnd;
    const bool horz = hit == HTTOP || hit == HTBOTTOM;
    // Makes outward travel positive on every edge. Dragging a top edge from y 200 to y 180 gives
    // -1 * -20 = 20, so the bar grows by 20.
    const LONG sign = (hit == HTBOTTOM || hit == HTRIGHT) ? 1 : -1;
    LONG travel = 0;
    // Each move overwrites travel, so just the last position counts, and nothing is resized until
    // the button is released. A drag that ends any other way changes nothing.
    const BOOL released =
        AfxFollowMouse(h, [&](POINT p) { travel = sign * (horz ? p.y - point.y : p.x - point.x); });
    if (!::IsWindow(h) || !released || travel == 0) return;
    if (IsRowEdge(hit)) {
        // The border between this bar and the next: each keeps the length it shows
        // and the two trade the travel, neither below its least size.
        CSizingControlBar* next = NextInRow();
        if (!next) return;
        const bool horzRow = IsHorzDocked() != FALSE;
        auto length = [&](CSizingControlBar* b) {
            const RECT r = WindowRectOf(b->m_hWnd);
            return horzRow ? r.right - r.left : r.bottom - r.top;
        };
        // Stored lengths are only weights, while the travel is in pixels, so the shown lengths are
        // stored first for the whole row. Bars stored as 100 and 200 but shown as 200 and 400
        // become 200 and 400; a travel of 50 then makes them 250 and 350. The sum is unchanged, so
        // the layout shows just these lengths.
        for (CSizingControlBar* b : RowBars())
            (horzRow ? b->m_szHorz.cx : b->m_szVert.cy) = std::max<LONG>(1, length(b));
        const LONG least = horzRow ? m_szMin.cx : m_szMin.cy;
        const LONG mine = length(this), theirs = length(next);
        const LONG moved = std::clamp<LONG>(travel, least - mine, theirs - least);
        (horzRow ? m_szHorz.cx : m_szVert.cy) = mine + moved;
        (horzRow ? next->m_szHorz.cx : next->m_szVert.cy) = theirs - moved;
        if (CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout();
        return;
    }
    // The whole row takes the new thickness.
    const bool horzDocked = IsHorzDocked() != FALSE;
    LONG thick = 0;
    // Starts from the thickest bar because the layout shows the row at that thickness, which may
    // be more than this bar's own.
    for (CSizingControlBar* s : RowBars())
        thick = std::max<LONG>(thick, horzDocked ? s->m_szHorz.cy : s->m_szVert.cx);
    const LONG now = std::max<LONG>(horzDocked ? m_szMin.cy : m_szMin.cx, thick + travel);
    // Each bar in the row gets the value; if only this one were changed, a thicker mate would keep
    // the row from shrinking.
    for (CSizingControlBar* s : RowBars()) (horzDocked ? s->m_szHorz.cy : s->m_szVert.cx) = now;
    if (CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout();
}

void CSizingControlBar::OnSize(UINT, int cx, int cy) {
    Default();
    if (!(m_dwSCBStyle & kSizeChild)) return;
    // GW_CHILD is the first child in Z order, so just that one is stretched over the client area.
    if (HWND child = ::GetWindow(m_hWnd, GW_CHILD))
        ::SetWindowPos(child, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- CSizingControlBarG

IMPLEMENT_DYNAMIC(CSizingControlBarG, CSizingControlBar)

CSizingControlBarG::CSizingControlBarG() = default;
CSizingControlBarG::~CSizingControlBarG() = default;

// On a vertically docked bar the lines run across, from 3 to 6 and from 7 to 10 pixels below the
// caption's top, and stop 2 pixels short of the button. Otherwise they run down from 2 pixels
// below the button.
void CSizingControlBarG::DrawGripper(HDC dc, const RECT& caption, const RECT& close) {
    // Two raised lines along the band beside the close button.
    const bool vert = IsVertDocked() != FALSE;
    RECT grip = caption;
    if (vert)
        grip.right = close.left - 2;
    else
        grip.top = close.bottom + 2;
    for (int i = 0; i < 2; ++i) {
        RECT line = grip;
        if (vert) {
            line.top = caption.top + 3 + i * 4;
            line.bottom = line.top + 3;
            line.left += 2;
        } else {
            line.left = caption.left + 3 + i * 4;
            line.right = line.left + 3;
            line.bottom -= 2;
        }
        // When the button fills the whole band, the rest of it is empty or inverted, and no line
        // is drawn.
        if (line.right > line.left && line.bottom > line.top)
            ::DrawEdge(dc, &line, BDR_RAISEDINNER, BF_RECT);
    }
    RECT box = close;
    ::InflateRect(&box, -1, -1);
    if (box.right > box.left && box.bottom > box.top)
        ::DrawFrameControl(dc, &box, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_FLAT);
}

// ---- CSCBDockContext

void CSCBDockContext::EndDrag() {
    // Read before the base call, so the result does not depend on what ending the drag leaves in
    // the member. Code 12 reports a drag that ended on a drop site, 11 one that did not.
    const bool docking = m_uDropSite != 0;
    CDockContext::EndDrag();
    XeNotifyDockState(m_pBar, docking ? 12 : 11);
}

void CSCBDockContext::ToggleDocking() {
    CDockContext::ToggleDocking();
    XeNotifyDockState(m_pBar, 11);
}

// ---- CSCBMiniDockFrameWnd

IMPLEMENT_DYNCREATE(CSCBMiniDockFrameWnd, CMiniDockFrameWnd)

BEGIN_MESSAGE_MAP(CSCBMiniDockFrameWnd, CMiniDockFrameWnd)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_NC_MOUSE_ROW(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
END_MESSAGE_MAP()

CSCBMiniDockFrameWnd::CSCBMiniDockFrameWnd() = default;
CSCBMiniDockFrameWnd::~CSCBMiniDockFrameWnd() = default;

// The thick frame gives the floating window a border that can be dragged, which is what leads to
// the new sizes in OnSize.
DWORD CSCBMiniDockFrameWnd::FrameStyle() const {
    return CMiniDockFrameWnd::FrameStyle() | WS_THICKFRAME;
}

// Minimized and empty sizes are skipped so that the last usable size survives. With more than one
// row the client size is not that of a single bar, so it is not stored. The size is set before the
// base handler runs because the layout methods return m_szFloat for a floating bar.
void CSCBMiniDockFrameWnd::OnSize(UINT type, int cx, int cy) {
    // A frame sized by its border gives its bar the new floating size.
    if (type != SIZE_MINIMIZED && cx > 0 && cy > 0)
        if (auto* bar = dynamic_cast<CSizingControlBar*>(GetBar());
            bar && m_wndDockBar.m_rows.size() == 1)
            bar->m_szFloat = SIZE{cx, cy};
    CMiniDockFrameWnd::OnSize(type, cx, cy);
}

// Goes through the bar's own CloseBar, so the frame's close button has the same effect and sends
// the same message as the one on a docked bar.
void CSCBMiniDockFrameWnd::OnClose() {
    auto* bar = dynamic_cast<CSizingControlBar*>(GetBar());
    if (!bar) {
        CMiniDockFrameWnd::OnClose();
        return;
    }
    bar->CloseBar();
}

void CSCBMiniDockFrameWnd::OnNcLButtonDblClk(UINT hit, POINT point) {
    // Held in a local because the bar leaves this frame when it docks, and the notification after
    // that still needs it.
    CControlBar* bar = GetBar();
    if (hit != HTCAPTION || !bar || !bar->m_pDockContext) {
        CMiniDockFrameWnd::OnNcLButtonDblClk(hit, point);
        return;
    }
    // Docked where it last was; this frame goes from its queue once empty.
    bar->m_pDockContext->DockAt(0, nullptr);
    XeNotifyDockState(bar, 12);
}
