// Control bars: the base that frames lay out along their sides, dock sites that
// hold bars in rows, and the status bar over the layer's status bar control.
#include <algorithm>

#include <xeport/mfcdock.h>
#include <xeport/mfcframe.h>
#include <xeport/resource.h>
#include <xeport/sysparams.h>
#include <xeport/userclass.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

// ---- CControlBar

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CControlBar::CControlBar() = default;

CControlBar::~CControlBar() {
    // The dock bar holds a pointer to this bar and must drop it before the object goes.
    if (m_pDockBar) m_pDockBar->RemoveControlBar(this);
    delete m_pDockContext;
}

LPCWSTR CControlBar::BarClass() {
    return xeport::RegisterLayerClass(u"XeControlBar", DefWindowProcW, CS_DBLCLKS);
}

SIZE CControlBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
    RECT r{};
    if (m_hWnd) ::GetWindowRect(m_hWnd, &r);
    SIZE s{r.right - r.left, r.bottom - r.top};
    // A stretched bar reports a very large length in one direction: 200 by 30 becomes 32767 by 30
    // when horizontal and 200 by 32767 when vertical. Without a window the size starts from 0 by
    // 0.
    if (stretch) (horz ? s.cx : s.cy) = 32767;
    return s;
}

// The requested length is ignored; only the stretch and direction bits of the mode affect the
// size.
SIZE CControlBar::CalcDynamicLayout(int, DWORD mode) {
    return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
}

// Derived bars draw here. OnPaint has already called BeginPaint and ends the painting itself, so
// an override must do neither.
void CControlBar::DoPaint(HDC) {}

// Only stores the values; no new layout or repaint is requested here.
void CControlBar::SetBorders(int left, int top, int right, int bottom) {
    m_cxLeftBorder = left;
    m_cyTopBorder = top;
    m_cxRightBorder = right;
    m_cyBottomBorder = bottom;
}

BOOL CControlBar::IsVisible() const {
    return m_hWnd && ::IsWindowVisible(m_hWnd);
}

CFrameWnd* CControlBar::GetDockingFrame() const {
    // A known dock site answers at once. Otherwise the parents are climbed to the nearest
    // permanent CFrameWnd, and null means there is none.
    if (m_pDockSite) return m_pDockSite;
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h))
        if (auto* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(h))) return f;
    return nullptr;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
    // Hidden bars skip the update. wParam says whether commands without a handler get disabled;
    // CWinApp::OnIdle sends TRUE.
    if (IsVisible())
        if (CFrameWnd* frame = GetDockingFrame()) OnUpdateCmdUI(frame, (BOOL)wParam);
    return 0;
}

void CControlBar::OnPaint() {
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region; without it WM_PAINT would keep coming back.
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    DoPaint(dc);
    ::EndPaint(m_hWnd, &ps);
}

BOOL CControlBar::OnEraseBkgnd(HDC dc) {
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    ::FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    // TRUE tells the system that the background is done.
    return TRUE;
}

void CControlBar::PostNcDestroy() {
    // No site keeps a bar whose window is gone.
    if (m_pDockBar) m_pDockBar->RemoveControlBar(this);
    // This must stay the last statement, as no member may be touched after the delete.
    if (m_bAutoDelete) delete this;
}

// ---- CStatusBar

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// The command-user-interface object of a pane: its text, and its disabled style.
class PaneCmdUI : public CCmdUI {
public:
    explicit PaneCmdUI(CStatusBar* bar) : m_bar(bar) {}
    // Changes the disabled bit alone and writes the pane back only on a difference, so that
    // repeated idle updates do not redraw the bar.
    void Enable(BOOL on) override {
        UINT id, style;
        int width;
        m_bar->GetPaneInfo((int)m_nIndex, id, style, width);
        const UINT now = on ? (style & ~(UINT)SBPS_DISABLED) : (style | SBPS_DISABLED);
        if (now != style) m_bar->SetPaneInfo((int)m_nIndex, id, now, width);
        // Set even when the style stayed the same, because the handler has made its decision
        // either way.
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int check) override {
        UINT id, style;
        int width;
        m_bar->GetPaneInfo((int)m_nIndex, id, style, width);
        // A checked pane is shown by a raised border.
        const UINT now = check ? (style | SBPS_POPOUT) : (style & ~(UINT)SBPS_POPOUT);
        if (now != style) m_bar->SetPaneInfo((int)m_nIndex, id, now, width);
    }
    void SetText(LPCWSTR text) override { m_bar->SetPaneText((int)m_nIndex, text); }

private:
    CStatusBar* m_bar;
};

int TextWidth(HWND h, const std::u16string& text) {
    HDC dc = ::GetDC(h);
    // Measures in the control's own font, since another font would give widths that do not fit the
    // shown text.
    HGDIOBJ old = ::SelectObject(dc, (HFONT)::SendMessageW(h, WM_GETFONT, 0, 0));
    SIZE s{};
    ::GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &s);
    ::SelectObject(dc, old);
    ::ReleaseDC(h, dc);
    return s.cx;
}

} // namespace

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    // The CBRS bits are split off: they stay in m_dwStyle and are kept from the window, which
    // would read them as styles of its own.
    m_dwStyle = style & CBRS_ALL;
    const RECT none{0, 0, 0, 0};
    // The frame places the bar: the control keeps only its height its own.
    if (!CWnd::Create(STATUSCLASSNAMEW, nullptr, (style & ~CBRS_ALL) | WS_CHILD | CCS_NOPARENTALIGN,
                      none, parent, id))
        return FALSE;
    // A second wrapper over the same window, through which texts, parts and rectangles are
    // handled.
    m_ctrl.m_hWnd = m_hWnd;
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    m_panes.clear();
    CWinApp* app = AfxGetApp();
    const HINSTANCE module = app && app->m_hInstance ? app->m_hInstance : GetModuleHandleW(nullptr);
    // Null ids end the loop at once and leave the bar without panes.
    for (int i = 0; i < count && ids; ++i) {
        Pane p;
        p.id = ids[i];
        if (p.id == ID_SEPARATOR) {
            // A text pane: the first stretches over what the others leave.
            p.style = i == 0 ? SBPS_NOBORDERS | SBPS_STRETCH : SBPS_NORMAL;
        } else {
            WCHAR buf[256] = {};
            if (LoadStringW(module, p.id, buf, 256) <= 0) return FALSE;
            p.text = buf;
            // Without a window there is no font to measure with and the width stays 0, so Create
            // should come before this call.
            p.width = m_hWnd ? TextWidth(m_hWnd, p.text) : 0;
        }
        m_panes.push_back(p);
    }
    ApplyParts();
    // The parts must exist before they can take text. The texts go in without an immediate repaint
    // for each pane.
    for (int i = 0; i < (int)m_panes.size(); ++i) SetPaneText(i, m_panes[(size_t)i].text.c_str(), FALSE);
    return TRUE;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
    if (index < 0 || index >= (int)m_panes.size()) return;
    Pane& p = m_panes[(size_t)index];
    // The id has no effect on the look, so a change of id alone is stored without a redraw.
    const bool redraw = p.style != style || p.width != width;
    p.id = id;
    p.style = style;
    p.width = width;
    if (redraw) {
        ApplyParts();
        SetPaneText(index, p.text.c_str());
    }
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
    if (index < 0 || index >= (int)m_panes.size()) {
        id = style = 0;
        width = 0;
        return;
    }
    const Pane& p = m_panes[(size_t)index];
    id = p.id;
    style = p.style;
    width = p.width;
}

BOOL CStatusBar::SetPaneText(int index, LPCWSTR text, BOOL update) {
    if (index < 0 || index >= (int)m_panes.size()) return FALSE;
    Pane& p = m_panes[(size_t)index];
    // SetIndicators and SetPaneInfo pass in the buffer of this very string, which string
    // assignment allows.
    p.text = text ? text : u"";
    // Before the window exists the text is only remembered, and that counts as success.
    if (!m_hWnd) return TRUE;
    int type = 0;
    if (p.style & SBPS_NOBORDERS) type |= SBT_NOBORDERS;
    if (p.style & SBPS_POPOUT) type |= SBT_POPOUT;
    // A disabled pane shows no text.
    const std::u16string shown = (p.style & SBPS_DISABLED) ? std::u16string() : p.text;
    m_ctrl.SetText(shown.c_str(), index, type);
    if (update) ::UpdateWindow(m_hWnd);
    return TRUE;
}

std::u16string CStatusBar::GetPaneText(int index) const {
    return index >= 0 && index < (int)m_panes.size() ? m_panes[(size_t)index].text : std::u16string();
}

void CStatusBar::GetItemRect(int index, LPRECT rect) const {
    if (!rect) return;
    *rect = RECT{};
    if (m_hWnd) const_cast<CStatusBarCtrl&>(m_ctrl).GetRect(index, rect);
}

UINT CStatusBar::GetItemID(int index) const {
    return index >= 0 && index < (int)m_panes.size() ? m_panes[(size_t)index].id : 0;
}

int CStatusBar::CommandToIndex(UINT id) const {
    // The first match wins, so for ID_SEPARATOR this finds the first separator pane.
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == id) return (int)i;
    return -1;
}

SIZE CStatusBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
    RECT r{};
    if (m_hWnd) ::GetWindowRect(m_hWnd, &r);
    // Unlike the base, only the width stretches, and only when horizontal; the height remains that
    // of the window.
    return SIZE{stretch && horz ? 32767 : r.right - r.left, r.bottom - r.top};
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
    PaneCmdUI ui(this);
    ui.m_pOther = this;
    ui.m_nIndexMax = (UINT)m_panes.size();
    for (size_t i = 0; i < m_panes.size(); ++i) {
        // Separators carry no command and have nothing to update.
        if (m_panes[i].id == ID_SEPARATOR) continue;
        ui.m_nID = m_panes[i].id;
        ui.m_nIndex = (UINT)i;
        // The handler reached from here answers through Enable, SetCheck and SetText, which act on
        // the pane at m_nIndex.
        ui.DoUpdate(target, disableIfNoHandler);
    }
}

void CStatusBar::OnSize(UINT, int, int) {
    // The control handles its new size first; then the parts are set again, because the stretching
    // pane depends on the client width.
    Default();
    ApplyParts();
}

// Right edges of the parts: fixed panes as wide as asked, the stretching pane
// what is left of the client width.
void CStatusBar::ApplyParts() {
    if (!m_hWnd || m_panes.empty()) return;
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    // With a client width of 400, a stretching pane and fixed panes of 60 and 40, fixed is 62 + 42
    // = 104, the stretch is 296 and the right edges are 296, 358 and 400.
    int fixed = 0;
    for (const Pane& p : m_panes)
        if (!(p.style & SBPS_STRETCH)) fixed += p.width + 2;
    // Never negative, so the edges do not run backwards in a narrow window. Every stretching pane
    // gets this whole remainder, so the sum fits only with one of them.
    const int stretch = std::max(0, (int)(c.right - c.left) - fixed);
    std::vector<int> rights;
    int x = 0;
    for (const Pane& p : m_panes) {
        x += (p.style & SBPS_STRETCH) ? stretch : p.width + 2;
        rights.push_back(x);
    }
    m_ctrl.SetParts((int)rights.size(), rights.data());
}
