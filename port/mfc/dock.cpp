// Dock sites with rows of bars, the dock context that drags bars between the
// frame's sides and floating frames, and the floating frame itself.
#include <algorithm>

#include <xeport/mfcdock.h>
#include <xeport/sysparams.h>
#include <xeport/userclass.h>
#include <xeport/userinput.h>
#include <xeport/vkeys.h>

namespace {

// The floating frame checks, from its queue, whether it still holds a bar.
constexpr UINT kCheckEmpty = 0x0379;

// The rectangle starts zeroed, so a window handle that is no longer valid gives an empty rectangle
// at the origin, not stray values.
RECT ScreenRect(HWND h) {
    RECT r{};
    ::GetWindowRect(h, &r);
    return r;
}

// Travel on either axis alone is enough. With drag metrics of 4 by 4, a shift of (3, 3) is still a
// click, while (4, 0) starts a drag.
bool Moved(POINT a, POINT b) {
    return std::abs(a.x - b.x) >= GetSystemMetrics(SM_CXDRAG) ||
           std::abs(a.y - b.y) >= GetSystemMetrics(SM_CYDRAG);
}

// Shown by its own style: a hidden frame still lays out the bars it will show.
bool Shown(const CControlBar* bar) {
    return bar->m_hWnd && (::GetWindowLongW(bar->m_hWnd, GWL_STYLE) & WS_VISIBLE);
}

// Goes from the bar to its site and from there to the site's parent window. Returns null for a
// docked bar, so callers also use it to ask whether the bar floats in a frame.
CMiniDockFrameWnd* FloatingFrameOf(const CControlBar* bar) {
    if (!bar->m_pDockBar || !bar->m_pDockBar->IsFloatingSite() || !bar->m_pDockBar->m_hWnd)
        return nullptr;
    return dynamic_cast<CMiniDockFrameWnd*>(
        CWnd::FromHandlePermanent(::GetParent(bar->m_pDockBar->m_hWnd)));
}

} // namespace

// Runs its own message loop and returns only when the gesture is over: TRUE for a left button
// release, FALSE for every other ending. The callback receives screen coordinates, and it runs
// inside this call, so it may refer to the caller's locals.
BOOL AfxFollowMouse(HWND window, const std::function<void(POINT)>& moved) {
    ::SetCapture(window);
    BOOL released = FALSE;
    MSG m;
    for (;;) {
        const BOOL got = ::GetMessageW(&m, nullptr, 0, 0);
        // Zero means WM_QUIT, which this loop has now consumed. It is posted again so that the
        // application's outer loop ends too; an error (-1) just stops the tracking.
        if (got <= 0) {
            if (got == 0) ::PostQuitMessage((int)m.wParam);
            break;
        }
        if (!::IsWindow(window) || ::GetCapture() != window) {
            // Whoever took the mouse gets what took it.
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
            break;
        }
        if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
            moved(m.pt);
            continue;
        }
        // The release point is reported before the loop ends, so the caller's last position is
        // where the button came up, even if no move message preceded it.
        if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
            moved(m.pt);
            released = TRUE;
            break;
        }
        if (m.message == WM_RBUTTONDOWN || m.message == WM_NCRBUTTONDOWN ||
            (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE))
            break;
        // Other mouse and keyboard input is dropped for the length of the drag. Painting, timers
        // and posted messages still go through, so handlers can run, and windows can be destroyed,
        // before this function returns.
        if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
            (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST))
            continue;
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
    // Capture is given back only while this window still holds it; otherwise the call would take
    // it from its new owner.
    if (::IsWindow(window) && ::GetCapture() == window) ::ReleaseCapture();
    return released;
}

// ---- laying bars out in a window

void CWnd::RepositionBars(UINT first, UINT last, UINT leftOver, UINT flags, LPRECT rect,
                          LPCRECT client, BOOL stretch) {
    // Cuts a strip off the remaining area for each bar, in the z-order of the child windows, so
    // earlier children get the longer edges. In an 800 by 600 client area, a top bar 30 high
    // leaves 30 to 600, and a left bar after it is 570 high.
    if (!m_hWnd) return;
    RECT avail;
    if (client)
        avail = *client;
    else
        ::GetClientRect(m_hWnd, &avail);
    // Here the rectangle is read as four margins to take off the area, not as a position. In query
    // mode the same parameter is written at the end with what remains.
    if ((flags & reposExtra) && rect) {
        avail.left += rect->left;
        avail.top += rect->top;
        avail.right -= rect->right;
        avail.bottom -= rect->bottom;
    }
    const bool query = (flags & reposQuery) != 0;
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        const UINT id = (UINT)::GetDlgCtrlID(c);
        if (id < first || id > last) continue;
        auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(c));
        // By the style: a window still hidden lays out what it will show.
        if (!bar || !(::GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE)) continue;
        const DWORD align = bar->m_dwStyle & CBRS_ALIGN_ANY;
        // Bars with no alignment, and floating ones, take no space from this window.
        if (!align || bar->IsFloating()) continue;
        const BOOL horz = (align & CBRS_ORIENT_HORZ) != 0;
        auto* site = dynamic_cast<CDockBar*>(bar);
        // Set before the site is measured: its window still has the old size, and AvailableLength
        // answers from this value first.
        if (site)
            site->m_nLayoutLength = horz ? avail.right - avail.left : avail.bottom - avail.top;
        const SIZE want = bar->CalcFixedLayout(stretch, horz);
        RECT r = avail;
        if (align & CBRS_ALIGN_TOP) {
            // The strip is cut to what is left, so in a small window the bars shrink to nothing
            // and the remaining area does not turn inside out. The other three sides do the same.
            r.bottom = std::min<LONG>(avail.top + want.cy, avail.bottom);
            avail.top = r.bottom;
        } else if (align & CBRS_ALIGN_BOTTOM) {
            r.top = std::max<LONG>(avail.bottom - want.cy, avail.top);
            avail.bottom = r.top;
        } else if (align & CBRS_ALIGN_LEFT) {
            r.right = std::min<LONG>(avail.left + want.cx, avail.right);
            avail.left = r.right;
        } else {
            r.left = std::max<LONG>(avail.right - want.cx, avail.left);
            avail.right = r.left;
        }
        // A query has by now reduced the area by this bar's strip, which is all it needs; no
        // window is moved.
        if (query) continue;
        RECT now = ScreenRect(c);
        ::MapWindowPoints(nullptr, m_hWnd, (LPPOINT)&now, 2);
        if (!::EqualRect(&now, &r))
            ::SetWindowPos(c, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
        // Done even when the site's own rectangle is unchanged, since bars inside it may have been
        // added, hidden or resized. It reads the client area, so it has to follow the move above.
        if (site) site->LayoutBars();
    }
    if (query) {
        if (rect) *rect = avail;
        return;
    }
    if (HWND pane = leftOver ? ::GetDlgItem(m_hWnd, (int)leftOver) : nullptr)
        ::SetWindowPos(pane, nullptr, avail.left, avail.top, avail.right - avail.left,
                       avail.bottom - avail.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- CControlBar's docking

void CControlBar::EnableDocking(DWORD style) {
    // Passing no sides clears the permission but keeps a context made earlier, along with the
    // positions it remembers. Repeated calls never make a second context.
    m_dwDockStyle = style & CBRS_ALIGN_ANY;
    if (m_dwDockStyle && !m_pDockContext) m_pDockContext = new CDockContext(this);
}

// ---- CDockBar

IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

CDockBar::~CDockBar() {
    // The site does not own its bars. It clears just the back pointers that still name it, so a
    // bar already moved to another site keeps its new link.
    for (CControlBar* b : m_arrBars)
        if (b->m_pDockBar == this) b->m_pDockBar = nullptr;
}

// The CBRS bits stay in m_dwStyle and are masked out of the style given to the window, because
// they share bit positions with window styles. The site starts with no size; a later layout gives
// it one.
BOOL CDockBar::Create(CWnd* parent, DWORD style, UINT id) {
    m_dwStyle = style & CBRS_ALL;
    m_pDockSite = dynamic_cast<CFrameWnd*>(parent);
    const RECT none{0, 0, 0, 0};
    return CWnd::Create(BarClass(), nullptr, (style & ~CBRS_ALL) | WS_CHILD, none, parent, id);
}

// m_rows is the real arrangement and m_arrBars a flat copy of it: rows {A, B} and {C} give A, B,
// C. Call this after any change to the rows, because the emptiness tests and the frame's loops
// read the flat list.
void CDockBar::SyncFlatList() {
    m_arrBars.clear();
    for (const auto& row : m_rows) m_arrBars.insert(m_arrBars.end(), row.begin(), row.end());
}

// A floating site counts as horizontal, whatever alignment it carries. Bars with dynamic sizing
// are asked for the layout that suits the site; the others report a fixed size.
SIZE CDockBar::BarSize(CControlBar* bar) const {
    const BOOL horz = IsHorzSite() || IsFloatingSite();
    if (bar->m_dwStyle & CBRS_SIZE_DYNAMIC)
        return bar->CalcDynamicLayout(-1, IsFloatingSite() ? (LM_HORZ | LM_MRUWIDTH)
                                          : horz           ? (LM_HORZ | LM_HORZDOCK)
                                                           : LM_VERTDOCK);
    return bar->CalcFixedLayout(TRUE, horz);
}

// The length set by a layout pass wins over the client area, which may still be the old one. The
// window is measured only while no positive length has been set.
int CDockBar::AvailableLength() const {
    if (m_nLayoutLength > 0) return m_nLayoutLength;
    RECT c{};
    if (m_hWnd) ::GetClientRect(m_hWnd, &c);
    return IsHorzSite() || IsFloatingSite() ? c.right : c.bottom;
}

// Adds up row thicknesses across the site and takes the longest row along it. On a top site, bars
// of 200x26 and 100x30 in one row and 150x24 in the next give 300 by 54. Hidden bars count for
// nothing, so a site without visible bars has no thickness. The direction comes from the site
// itself, not from the second argument.
SIZE CDockBar::CalcFixedLayout(BOOL stretch, BOOL) {
    const BOOL horz = IsHorzSite() || IsFloatingSite();
    SIZE total{0, 0};
    for (const auto& row : m_rows) {
        LONG thick = 0, along = 0;
        for (CControlBar* b : row) {
            if (!Shown(b)) continue;
            const SIZE s = BarSize(b);
            thick = std::max<LONG>(thick, horz ? s.cy : s.cx);
            along += horz ? s.cx : s.cy;
        }
        (horz ? total.cy : total.cx) += thick;
        (horz ? total.cx : total.cy) = std::max<LONG>(horz ? total.cx : total.cy, along);
    }
    // A stretched site asks for more length than it can get; RepositionBars uses only the
    // thickness and spans the length itself.
    if (stretch) (horz ? total.cx : total.cy) = 32767;
    return total;
}

void CDockBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

// Either output pointer may be null, and both targets are left untouched when the bar is not here.
BOOL CDockBar::FindBar(const CControlBar* bar, int* row, int* pos) const {
    for (size_t r = 0; r < m_rows.size(); ++r)
        for (size_t p = 0; p < m_rows[r].size(); ++p)
            if (m_rows[r][p] == bar) {
                if (row) *row = (int)r;
                if (pos) *pos = (int)p;
                return TRUE;
            }
    return FALSE;
}

// Returns a copy, empty for a bar that is not in this site, so the caller can keep it while the
// rows change.
std::vector<CControlBar*> CDockBar::RowOf(const CControlBar* bar) const {
    int row = 0;
    return FindBar(bar, &row, nullptr) ? m_rows[(size_t)row] : std::vector<CControlBar*>();
}

// Puts a bar into this site, or moves it within the site. Only the left and top of the rectangle
// matter, in screen coordinates; without a rectangle the bar gets a new last row.
void CDockBar::DockControlBar(CControlBar* bar, LPCRECT rect) {
    if (!bar) return;
    // The old site lets go first, so a bar is never listed in two sites. That call clears
    // m_pDockBar, which is set again further down.
    if (bar->m_pDockBar && bar->m_pDockBar != this) bar->m_pDockBar->RemoveControlBar(bar);
    int oldRow = -1, oldPos = -1;
    if (FindBar(bar, &oldRow, &oldPos)) {
        auto& row = m_rows[(size_t)oldRow];
        row.erase(row.begin() + oldPos);
        // An emptied row keeps its band until the bar is placed, so a hint inside it
        // finds the place the bar left.
        if (row.empty() && !rect) m_rows.erase(m_rows.begin() + oldRow);
    }
    size_t rowIndex = m_rows.size();
    bool newRow = true;
    if (rect && m_hWnd) {
        POINT corner{rect->left, rect->top};
        ::ScreenToClient(m_hWnd, &corner);
        const bool horz = IsHorzSite();
        const LONG across = horz ? corner.y : corner.x;
        const LONG along = horz ? corner.x : corner.y;
        // With bands 0 to 26 and 26 to 50 on a top site, a hint at y = -5 opens a new first row, y
        // = 30 joins the second row, and y = 60 matches no band and opens a new last row.
        if (!m_rows.empty() && !m_rowBands.empty() && across < m_rowBands.front().first) {
            rowIndex = 0;
        } else {
            // Bands include their start but not their end, so a shared edge belongs to the later
            // row, and a row with no thickness is never hit.
            for (size_t r = 0; r < m_rows.size() && r < m_rowBands.size(); ++r)
                if (across >= m_rowBands[r].first && across < m_rowBands[r].second) {
                    rowIndex = r;
                    newRow = false;
                    break;
                }
        }
        if (!newRow) {
            auto& row = m_rows[rowIndex];
            size_t at = row.size();
            for (size_t p = 0; p < row.size(); ++p) {
                if (!row[p]->m_hWnd) continue;
                RECT r = ScreenRect(row[p]->m_hWnd);
                ::MapWindowPoints(nullptr, m_hWnd, (LPPOINT)&r, 2);
                // The bar goes in front of the first one that starts beyond the hint. With bars
                // starting at 0, 120 and 260, a hint at 130 places it before the third; a hint
                // beyond 260 appends it.
                if ((horz ? r.left : r.top) > along) {
                    at = p;
                    break;
                }
            }
            row.insert(row.begin() + (long)at, bar);
        }
    }
    if (newRow) m_rows.insert(m_rows.begin() + (long)rowIndex, std::vector<CControlBar*>{bar});
    // Drops the row that was kept empty above. This has to wait until the bar is inserted, because
    // rowIndex was counted with that row in place.
    m_rows.erase(
        std::remove_if(m_rows.begin(), m_rows.end(), [](const auto& r) { return r.empty(); }),
        m_rows.end());
    SyncFlatList();
    bar->m_pDockBar = this;
    const DWORD side = IsFloatingSite() ? CBRS_FLOATING | (m_dwStyle & CBRS_ALIGN_ANY)
                                        : (m_dwStyle & CBRS_ALIGN_ANY);
    // The site's side replaces the bar's own alignment, and the floating flag is set or cleared
    // with it. This comes before LayoutBars, which measures the bar.
    bar->m_dwStyle = (bar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | side;
    // LayoutBars places bars in this window's coordinates, so the bar must be its child by then.
    if (bar->m_hWnd && ::GetParent(bar->m_hWnd) != m_hWnd) ::SetParent(bar->m_hWnd, m_hWnd);
    LayoutBars();
}

// Does nothing for a bar this site does not hold. The bars that stay are not moved here; they
// close up at the next LayoutBars.
void CDockBar::RemoveControlBar(CControlBar* bar) {
    int row = 0, pos = 0;
    if (!FindBar(bar, &row, &pos)) return;
    m_rows[(size_t)row].erase(m_rows[(size_t)row].begin() + pos);
    if (m_rows[(size_t)row].empty()) m_rows.erase(m_rows.begin() + row);
    SyncFlatList();
    bar->m_pDockBar = nullptr;
    // An emptied floating frame hides now and goes from its queue: the bar may
    // leave it from inside one of the frame's own handlers.
    if (m_arrBars.empty() && IsFloatingSite() && m_hWnd)
        if (CWnd* frame = CWnd::FromHandlePermanent(::GetParent(m_hWnd))) {
            frame->ShowWindow(SW_HIDE);
            frame->PostMessage(kCheckEmpty);
        }
}

// Stacks the rows across the site, sets their bars end to end, and rebuilds m_rowBands, which
// DockControlBar uses to turn a drop point into a row.
void CDockBar::LayoutBars() {
    if (!m_hWnd) return;
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    const bool floating = IsFloatingSite();
    const bool horz = IsHorzSite() || floating;
    const LONG length = horz ? c.right : c.bottom;
    m_rowBands.clear();
    LONG at = 0;
    for (const auto& row : m_rows) {
        LONG thick = 0;
        // Every bar is measured before any is placed, because the thickest one sets the depth of
        // the whole row.
        std::vector<SIZE> sizes;
        for (CControlBar* b : row) {
            const SIZE s = Shown(b) ? BarSize(b) : SIZE{0, 0};
            sizes.push_back(s);
            thick = std::max<LONG>(thick, horz ? s.cy : s.cx);
        }
        // A floating site is as large as its frame made it: its bars fill it.
        if (floating && row.size() == 1) thick = c.bottom - at;
        LONG along = 0;
        for (size_t i = 0; i < row.size(); ++i) {
            CControlBar* b = row[i];
            if (!Shown(b)) continue;
            // A bar gets at most the length still free: in a site 300 long, bars of 200 and 150
            // end up 200 and 100. The inner maximum keeps the upper limit from dropping below
            // zero.
            LONG len = std::clamp<LONG>(horz ? sizes[i].cx : sizes[i].cy, 0,
                                        std::max<LONG>(0, length - along));
            if (floating && row.size() == 1) len = length;
            const RECT r = horz ? RECT{along, at, along + len, at + thick}
                                : RECT{at, along, at + thick, along + len};
            along += len;
            RECT now = ScreenRect(b->m_hWnd);
            ::MapWindowPoints(nullptr, m_hWnd, (LPPOINT)&now, 2);
            if (!::EqualRect(&now, &r))
                ::SetWindowPos(b->m_hWnd, nullptr, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // Each row gets a band, even one with only hidden bars, so band indexes keep matching row
        // indexes.
        m_rowBands.emplace_back(at, at + thick);
        at += thick;
    }
}

// ---- CFrameWnd's docking

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, LPCRECT rect) {
    if (!bar) return;
    static const std::pair<DWORD, UINT> kOrder[] = {{CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP},
                                                    {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM},
                                                    {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT},
                                                    {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT}};
    // An id of zero, or one with no site behind it, falls back to the first side the bar allows,
    // in the order top, bottom, left, right. If none exists the bar stays where it is.
    CDockBar* site = dockBarId ? DockSite(dockBarId) : nullptr;
    for (const auto& [align, id] : kOrder) {
        if (site) break;
        if (bar->m_dwDockStyle & align) site = DockSite(id);
    }
    if (!site) return;
    bar->m_pDockSite = this;
    site->DockControlBar(bar, rect);
    // The site may have changed thickness, so the frame has to divide its client area again.
    RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* bar, POINT point, DWORD style) {
    if (!bar || !bar->m_hWnd) return;
    bar->m_pDockSite = this;
    // A bar that already floats keeps its frame, which is just moved to the point; the style
    // argument then has no effect.
    CMiniDockFrameWnd* frame = FloatingFrameOf(bar);
    if (!frame) {
        // The registered class may be absent or may create some other kind of object. Such an
        // object is deleted and the standard floating frame is used.
        CObject* made = m_pFloatingFrameClass ? m_pFloatingFrameClass->CreateObject() : nullptr;
        frame = dynamic_cast<CMiniDockFrameWnd*>(made);
        if (!frame) {
            delete made;
            frame = new CMiniDockFrameWnd;
        }
        if (!frame->Create(this, style)) {
            delete frame;
            return;
        }
        const BOOL shown = (::GetWindowLongW(bar->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
        frame->m_wndDockBar.DockControlBar(bar);
        WCHAR title[256] = {};
        ::GetWindowTextW(bar->m_hWnd, title, 256);
        ::SetWindowTextW(frame->m_hWnd, title);
        // The frame is created at a token size, so it is fitted to the bar and moved into place
        // before it is shown.
        frame->RecalcLayout();
        ::SetWindowPos(frame->m_hWnd, nullptr, point.x, point.y, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (shown) ::ShowWindow(frame->m_hWnd, SW_SHOWNOACTIVATE);
    } else {
        ::SetWindowPos(frame->m_hWnd, nullptr, point.x, point.y, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
    if (!bar || !bar->m_hWnd) return;
    ::ShowWindow(bar->m_hWnd, show ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (CMiniDockFrameWnd* frame = FloatingFrameOf(bar)) {
        bool any = false;
        // A floating frame stays visible as long as one of its bars is shown. The test reads each
        // bar's own style, so it also works while the frame itself is hidden.
        for (CControlBar* b : frame->m_wndDockBar.m_arrBars) any = any || Shown(b);
        if (any) frame->RecalcLayout();
        ::ShowWindow(frame->m_hWnd, any ? SW_SHOWNOACTIVATE : SW_HIDE);
    } else if (bar->m_pDockBar) {
        bar->m_pDockBar->LayoutBars();
    }
    RecalcLayout();
}

// ---- CDockContext

CDockContext::CDockContext(CControlBar* bar) : m_pBar(bar) {}

CDockContext::~CDockContext() = default;

// Returns the id of the side a drop at this screen point would dock to, or 0 for floating. Where
// zones overlap near a corner, the order of the table decides, so top wins over left.
UINT CDockContext::DockSiteAt(POINT point) const {
    CFrameWnd* frame = m_pBar->GetDockingFrame();
    if (!frame || !frame->m_hWnd) return 0;
    struct Side {
        DWORD align;
        UINT id;
    };
    static const Side kSides[] = {{CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP},
                                  {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM},
                                  {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT},
                                  {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT}};
    for (const Side& s : kSides) {
        if (!(m_pBar->m_dwDockStyle & s.align)) continue;
        CDockBar* site = frame->DockSite(s.id);
        if (!site || !site->m_hWnd || !::IsWindowVisible(site->m_hWnd)) continue;
        RECT zone = ScreenRect(site->m_hWnd);
        // Each zone reaches kDockZone further into the frame. Without that, a site with no visible
        // bars would have no area to drop on.
        if (s.align == CBRS_ALIGN_TOP) zone.bottom += kDockZone;
        if (s.align == CBRS_ALIGN_BOTTOM) zone.top -= kDockZone;
        if (s.align == CBRS_ALIGN_LEFT) zone.right += kDockZone;
        if (s.align == CBRS_ALIGN_RIGHT) zone.left -= kDockZone;
        if (::PtInRect(&zone, point)) return s.id;
    }
    return 0;
}

// Only records where the bar would go; no window moves until EndDrag.
void CDockContext::Move(POINT point) {
    m_ptLast = point;
    m_uDropSite = DockSiteAt(point);
    if (m_uDropSite) {
        // For docking, the mouse position itself is the hint, since just the rectangle's corner is
        // used to find the row and place.
        m_rectLast = RECT{point.x, point.y, point.x + 1, point.y + 1};
    } else {
        // Shifts the starting rectangle by the whole travel, so no error builds up. A bar starting
        // at left 100, pressed at x = 110 and now at x = 150, lands at left 140.
        m_rectLast = m_rectDragStart;
        ::OffsetRect(&m_rectLast, point.x - m_ptStart.x, point.y - m_ptStart.y);
    }
}

// Saves the side and screen rectangle of a docked bar and does nothing for a floating one. It
// therefore has to run before the bar leaves its side.
void CDockContext::RememberDock() {
    if (!m_pBar->m_pDockBar || m_pBar->IsFloating() || !m_pBar->m_pDockBar->m_hWnd) return;
    m_uMRUDockID = (UINT)::GetDlgCtrlID(m_pBar->m_pDockBar->m_hWnd);
    m_rectMRUDockPos = ScreenRect(m_pBar->m_hWnd);
    m_bHaveDockPos = TRUE;
}

void CDockContext::StartDrag(POINT point) {
    // The tracking loop dispatches messages, so a second call could arrive during a drag; the flag
    // turns it away.
    if (!m_pBar->m_hWnd || m_bDragging) return;
    m_pDockSite = m_pBar->GetDockingFrame();
    if (!m_pDockSite) return;
    // The handle is kept in a local so that the check after the loop reads no member of an object
    // that may be gone.
    HWND bar = m_pBar->m_hWnd;
    CMiniDockFrameWnd* floating = FloatingFrameOf(m_pBar);
    m_rectDragStart = ScreenRect(floating ? floating->m_hWnd : bar);
    m_ptStart = m_ptLast = point;
    m_uDropSite = 0;
    RememberDock();
    m_bDragging = TRUE;
    bool travelled = false;
    const BOOL released = AfxFollowMouse(bar, [&](POINT p) {
        // Once the threshold has been passed it stays passed, so coming back to the start still
        // counts as a drag. A plain click never calls Move and changes nothing.
        if (!travelled && Moved(p, m_ptStart)) travelled = true;
        if (travelled) Move(p);
    });
    const bool cancelled = !released;
    // A bar whose window went during the loop may have taken this context with it.
    if (!::IsWindow(bar)) return;
    m_bDragging = FALSE;
    // Cancelling needs no restoring, because the drag has only updated this context's fields.
    if (!cancelled && travelled) EndDrag();
}

void CDockContext::EndDrag() {
    if (m_uDropSite)
        DockAt(m_uDropSite, &m_rectLast);
    else
        FloatAt(POINT{m_rectLast.left, m_rectLast.top});
}

void CDockContext::DockAt(UINT siteId, LPCRECT rect) {
    CFrameWnd* frame = m_pBar->GetDockingFrame();
    if (!frame) return;
    // Without a side, the bar returns to its last docked place. If it has none, the zero goes on
    // to the frame, which picks the first side allowed.
    if (!siteId && m_bHaveDockPos) {
        siteId = m_uMRUDockID;
        rect = &m_rectMRUDockPos;
    }
    // The floating position is read before docking, which takes the bar out of that frame and can
    // leave it hidden and due for destruction.
    if (CMiniDockFrameWnd* floating = FloatingFrameOf(m_pBar)) {
        const RECT r = ScreenRect(floating->m_hWnd);
        m_ptMRUFloatPos = POINT{r.left, r.top};
        m_bHaveFloatPos = TRUE;
    }
    frame->DockControlBar(m_pBar, siteId, rect);
    RememberDock();
}

void CDockContext::FloatAt(POINT point) {
    CFrameWnd* frame = m_pBar->GetDockingFrame();
    if (!frame) return;
    // Must come before the bar floats, or the place to return to would be lost.
    RememberDock();
    frame->FloatControlBar(m_pBar, point,
                           (m_pBar->m_dwStyle & CBRS_ORIENT_VERT) && !m_pBar->IsFloating()
                               ? CBRS_ALIGN_LEFT
                               : CBRS_ALIGN_TOP);
    m_ptMRUFloatPos = point;
    m_bHaveFloatPos = TRUE;
}

void CDockContext::ToggleDocking() {
    if (m_pBar->IsFloating()) {
        DockAt(0, nullptr);
        return;
    }
    POINT at{};
    if (m_bHaveFloatPos) {
        at = m_ptMRUFloatPos;
    } else {
        // A bar that has never floated starts at its present place on the screen.
        const RECT r = ScreenRect(m_pBar->m_hWnd);
        at = POINT{r.left, r.top};
    }
    FloatAt(at);
}

// ---- CMiniDockFrameWnd

IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CWnd)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_NC_MOUSE_ROW(WM_NCLBUTTONDOWN, OnNcLButtonDown)
ON_NC_MOUSE_ROW(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
ON_MESSAGE(kCheckEmpty, OnCheckEmpty)
END_MESSAGE_MAP()

CMiniDockFrameWnd::CMiniDockFrameWnd() = default;

CMiniDockFrameWnd::~CMiniDockFrameWnd() = default;

DWORD CMiniDockFrameWnd::FrameStyle() const {
    return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
}

BOOL CMiniDockFrameWnd::Create(CWnd* parent, DWORD barStyle) {
    m_pDockSite = dynamic_cast<CFrameWnd*>(parent);
    LPCWSTR cls = xeport::RegisterLayerClass(u"XeMiniDockFrame", DefWindowProcW, CS_DBLCLKS);
    if (!CreateEx(WS_EX_TOOLWINDOW, cls, nullptr, FrameStyle(), 0, 0, 100, 60,
                  parent ? parent->m_hWnd : nullptr, nullptr))
        return FALSE;
    // The site is made with the floating flag, which DockControlBar passes on to each bar put into
    // it.
    return m_wndDockBar.Create(this,
                               WS_CHILD | WS_VISIBLE | CBRS_FLOATING | (barStyle & CBRS_ALIGN_ANY),
                               AFX_IDW_DOCKBAR_FLOAT);
}

CControlBar* CMiniDockFrameWnd::GetBar() const {
    return m_wndDockBar.m_arrBars.empty() ? nullptr : m_wndDockBar.m_arrBars.front();
}

// Fits the frame to its visible bars: row heights add up and the widest row sets the width.
void CMiniDockFrameWnd::RecalcLayout(BOOL) {
    if (!m_hWnd) return;
    SIZE want{0, 0};
    for (const auto& row : m_wndDockBar.m_rows) {
        LONG thick = 0, along = 0;
        for (CControlBar* b : row) {
            if (!Shown(b)) continue;
            const SIZE s = (b->m_dwStyle & CBRS_SIZE_DYNAMIC)
                               ? b->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH)
                               : b->CalcFixedLayout(FALSE, TRUE);
            thick = std::max<LONG>(thick, s.cy);
            along += s.cx;
        }
        want.cy += thick;
        want.cx = std::max<LONG>(want.cx, along);
    }
    // The client size is turned into a window size. The adjusted left and top can be negative, so
    // just the differences are used.
    RECT r{0, 0, want.cx, want.cy};
    ::AdjustWindowRectEx(&r, (DWORD)::GetWindowLongW(m_hWnd, GWL_STYLE), FALSE,
                         (DWORD)::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
    RECT now = ScreenRect(m_hWnd);
    // A new size brings WM_SIZE, and with it OnSize. When the size is already right no such
    // message comes, so OnSize is called directly to lay out the bars.
    if (now.right - now.left != r.right - r.left || now.bottom - now.top != r.bottom - r.top)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    else
        OnSize(SIZE_RESTORED, 0, 0);
}

void CMiniDockFrameWnd::OnSize(UINT, int, int) {
    // WM_SIZE can arrive while the frame is being created, before its site has a window. The
    // arguments are ignored and the client area is read, which is why RecalcLayout can pass zeros.
    if (!m_wndDockBar.m_hWnd) return;
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    ::SetWindowPos(m_wndDockBar.m_hWnd, nullptr, 0, 0, c.right, c.bottom,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    m_wndDockBar.m_nLayoutLength = c.right;
    m_wndDockBar.LayoutBars();
}

void CMiniDockFrameWnd::OnClose() {
    if (m_wndDockBar.m_arrBars.empty()) {
        DestroyWindow();
        return;
    }
    // The close box hides the bars; the frame stays for them.
    const std::vector<CControlBar*> bars = m_wndDockBar.m_arrBars;
    for (CControlBar* b : bars)
        if (CFrameWnd* frame = b->GetDockingFrame()) frame->ShowControlBar(b, FALSE, FALSE);
}

// A press on the caption drags the first bar through its context in place of the system's own move
// loop. Other parts of the frame get the default handling.
void CMiniDockFrameWnd::OnNcLButtonDown(UINT hit, POINT point) {
    CControlBar* bar = GetBar();
    if (hit == HTCAPTION && bar && bar->m_pDockContext) {
        ::SetActiveWindow(m_hWnd);
        bar->m_pDockContext->StartDrag(point);
        return;
    }
    Default();
}

void CMiniDockFrameWnd::OnNcLButtonDblClk(UINT hit, POINT) {
    CControlBar* bar = GetBar();
    if (hit == HTCAPTION && bar && bar->m_pDockContext) {
        // Docking the last bar empties this frame while its handler is still running.
        // RemoveControlBar only posts the check, so the object still exists when this call
        // returns.
        bar->m_pDockContext->ToggleDocking();
        return;
    }
    Default();
}

LRESULT CMiniDockFrameWnd::OnCheckEmpty(WPARAM, LPARAM) {
    // Tested again on arrival, because a bar may have been put into the frame after the message
    // was posted.
    if (m_wndDockBar.m_arrBars.empty()) DestroyWindow();
    return 0;
}

// The frame deletes itself once its window is gone, so it must be created with new, and nothing
// may use it after DestroyWindow.
void CMiniDockFrameWnd::PostNcDestroy() {
    delete this;
}
