// The link label and the scrolling lines of the About dialog, and the memory
// surface the lines scroll through.
#include <string>

#include <xeport/msgbox.h>
#include <xeport/staticctl.h>
#include <xeport/sysparams.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include "XePlatformLib/Xe_OpenTarget.h"
#include "XeHostFrame/XeLinkLabels.h"

namespace {

// The pool of the lines; the list keeps display order, so no two lines are equal.
class Xe_StaticItemHandler : public Xe_ItemHandler<Xe_StaticItem> {
public:
    Xe_StaticItemHandler() : Xe_ItemHandler<Xe_StaticItem>("Xe_StaticItem", 64) {}
    void _AssignItem(void* target, const void* source) override {
        if (!source || source == target) return;
        *static_cast<Xe_StaticItem*>(target) = *static_cast<const Xe_StaticItem*>(source);
    }
    int _CompareItem(const void*, const void*) override { return -1; }
};

// One handler serves the line lists of all scrolling controls; it is built on first use.
Xe_StaticItemHandler& StaticItems() {
    static Xe_StaticItemHandler handler;
    return handler;
}

// What a line out of range reads as.
const Xe_StaticItem& EmptyLine() {
    static const Xe_StaticItem empty;
    return empty;
}

// The class cursor of the lines' window class is cleared once per process, so that
// the cursor the control sets stays.
bool g_classCursorPending = true;

constexpr UINT_PTR kScrollTimer = 1000;
// At 30 ms a tick the text moves at most about 33 pixels a second.
constexpr UINT kScrollMs = 30;
// Separate bits, so a line can be both (3); clearing kHot then leaves kVisited in place.
constexpr int kHot = 1, kVisited = 2;

// The font with underline on or off; false when there is no font to start from.
bool MakeFont(HFONT from, bool underline, CFont& font) {
    LOGFONTW lf{};
    if (!from || !::GetObjectW(from, sizeof lf, &lf)) return false;
    lf.lfUnderline = underline ? 1 : 0;
    return font.CreateFontIndirect(&lf) != FALSE;
}

const WCHAR* Text(const Xe_WString& text) {
    const WCHAR* p = text;
    return p ? p : u"";
}

// TME_LEAVE is good for one WM_MOUSELEAVE only, so it must be requested again after each leave.
void RequestMouseLeave(HWND hwnd) {
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, HOVER_DEFAULT};
    ::TrackMouseEvent(&tme);
}

} // namespace

// ---- CHyperlinkStatic

BEGIN_MESSAGE_MAP(CHyperlinkStatic, CStatic)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CHyperlinkStatic::CHyperlinkStatic()
    : m_hHandCursor(::LoadCursorW(nullptr, IDC_HAND)), m_hArrowCursor(::LoadCursorW(nullptr, IDC_ARROW)) {}

CHyperlinkStatic::~CHyperlinkStatic() = default;

void CHyperlinkStatic::PreSubclassWindow() {
    // Without SS_NOTIFY a static control lets mouse messages through to the window below, and the
    // link could not be clicked.
    ModifyStyle(0, SS_NOTIFY);
    // One character more than the text, for the terminator: a text of 5 needs a buffer of 6.
    std::u16string text((size_t)GetWindowTextLength() + 1, u'\0');
    GetWindowText(text.data(), (int)text.size());
    m_strText = text.c_str();
    m_bMeasured = 0;
    CStatic::PreSubclassWindow();
}

void CHyperlinkStatic::OnPaint() {
    PAINTSTRUCT ps;
    CDC dc;
    dc.Attach(::BeginPaint(m_hWnd, &ps));
    // The font is made at the first paint that finds a parent font. HitText depends on this flag,
    // so before then no point counts as on the link.
    if (!m_bFontMade) {
        CWnd* parent = GetParent();
        if (parent && MakeFont(parent->GetFont(), true, m_font)) m_bFontMade = 1;
    }
    HGDIOBJ old = m_bFontMade ? dc.SelectObject(m_font) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    // A COLORREF holds blue in its high byte, so this is pure blue.
    dc.SetTextColor(0xFF0000);
    dc.TextOut(0, 0, Text(m_strText), m_strText.GetLength());
    if (old) dc.SelectObject(old);
    ::EndPaint(m_hWnd, &ps);
    // EndPaint has already released the handle; detaching keeps the CDC destructor from deleting
    // it.
    dc.Detach();
}

// Measures the text once, in the font it is drawn with, and keeps the size. The far edges are
// excluded: a text of 80 by 16 is hit for x 0 to 79 and y 0 to 15, so the rest of the control is
// not part of the link.
bool CHyperlinkStatic::HitText(POINT pt) {
    if (m_bFontMade && !m_bMeasured) {
        HDC dc = ::GetDC(m_hWnd);
        HGDIOBJ old = ::SelectObject(dc, m_font);
        SIZE size{0, 0};
        ::GetTextExtentPoint32W(dc, Text(m_strText), m_strText.GetLength(), &size);
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        m_sizeText = size;
        m_bMeasured = 1;
    }
    return m_bMeasured && pt.x >= 0 && pt.x < m_sizeText.cx && pt.y >= 0 && pt.y < m_sizeText.cy;
}

// The first move after entering only requests the leave message; the cursor is chosen from the
// second move on.
void CHyperlinkStatic::OnMouseMove(UINT, POINT pt) {
    if (m_bTracking) {
        ::SetCursor(HitText(pt) ? m_hHandCursor : m_hArrowCursor);
    } else {
        RequestMouseLeave(m_hWnd);
        m_bTracking = 1;
    }
    Default();
}

void CHyperlinkStatic::OnMouseLeave() {
    m_bTracking = 0;
    ::SetCursor(m_hArrowCursor);
}

void CHyperlinkStatic::OnLButtonDown(UINT, POINT pt) {
    // The label's link comes from settings others write: only the platform's own
    // check hands it to the shell, and a refused one simply does nothing.
    if (HitText(pt)) OpenTarget(m_strLink, true);
    Default();
}

// Clearing the flag with the font lets a later paint build a new one instead of selecting a
// deleted handle.
void CHyperlinkStatic::OnDestroy() {
    Default();
    m_font.DeleteObject();
    m_bFontMade = 0;
}

// ---- the scroll state

Xe_ScrollState& XeScrollState() {
    // Kept outside the controls because a CScrollMemDC lives for one paint only, while the
    // position must last from paint to paint. All scrolling controls of the process share it.
    static Xe_ScrollState state;
    return state;
}

void Xe_ScrollState::Reset() {
    XeScrollState() = Xe_ScrollState();
}

// ---- CScrollMemDC

CScrollMemDC::CScrollMemDC(CDC* target, CWnd* window) : m_pTarget(target) {
    if (!target) return;
    // A printer gets no scrolling: the target's handles are borrowed and drawn on directly.
    if (target->IsPrinting()) {
        m_hDC = target->m_hDC;
        m_hAttribDC = target->m_hAttribDC;
        return;
    }
    HWND hwnd = window && window->m_hWnd ? window->m_hWnd : ::WindowFromDC(target->m_hDC);
    ::GetClientRect(hwnd, &m_rect);
    const int width = m_rect.right - m_rect.left, height = m_rect.bottom - m_rect.top;
    if (!CreateCompatibleDC(target)) return;
    // Must be compatible with the target: a new memory context holds a monochrome bitmap, and one
    // made from it would be monochrome too.
    m_bitmap = ::CreateCompatibleBitmap(target->m_hDC, width, height);
    m_oldBitmap = SelectObject(m_bitmap);
    ::SetWindowOrgEx(m_hDC, m_rect.left, m_rect.top, nullptr);
    FillSolidRect(&m_rect, ::GetSysColor(COLOR_MENU));
    m_bMemDC = TRUE;

    // In phase 1 the text rises from the bottom as dest falls to 0; in phase 0 it leaves at the
    // top as source grows to the height. With a height of 100, the first paint sets dest to 90, so
    // ten rows show. At dest 0 phase 0 begins, and at source 100 phase 1 starts again with dest
    // 100, the text just below the edge.
    Xe_ScrollState& s = XeScrollState();
    if (s.phase == 0 && s.dest == 0 && s.source == 0) {
        s.dest = height - 10;
        s.phase = 1;
    } else if (s.phase == 1 && s.dest == 0) {
        s.source = 0;
        s.phase = 0;
    } else if (s.phase == 0 && s.source == height) {
        s.source = 0;
        s.dest = height;
        s.phase = 1;
    }
}

CScrollMemDC::~CScrollMemDC() {
    if (!m_bMemDC) {
        // Borrowed handles are cleared so that the base destructor does not delete the target's
        // context.
        if (!m_bOwned) {
            m_hDC = nullptr;
            m_hAttribDC = nullptr;
        }
        return;
    }
    // Copies only the rows that fit. With a height of 100, dest 90 puts the top 10 rows at the
    // bottom, while source 30 puts rows 30 to 99 at the top.
    Xe_ScrollState& s = XeScrollState();
    const int width = m_rect.right - m_rect.left, height = m_rect.bottom - m_rect.top;
    ::BitBlt(m_pTarget->m_hDC, m_rect.left, m_rect.top + s.dest, width,
             height - (s.phase == 1 ? s.dest : s.source), m_hDC, m_rect.left, m_rect.top + s.source,
             SRCCOPY);
    // The step belongs to the paint, not to the timer, so a repaint for another reason also moves
    // the text by a pixel.
    if (s.running) {
        if (s.phase == 1)
            s.dest -= 1;
        else
            s.source += 1;
    }
    // GDI does not delete a bitmap that is still selected, so the old one goes back first.
    SelectObject(m_oldBitmap);
    ::DeleteObject(m_bitmap);
}

// ---- CScrollHotStatic

BEGIN_MESSAGE_MAP(CScrollHotStatic, CStatic)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_SETCURSOR()
ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
END_MESSAGE_MAP()

CScrollHotStatic::CScrollHotStatic()
    : m_hHandCursor(::LoadCursorW(nullptr, IDC_HAND)),
      m_hArrowCursor(::LoadCursorW(nullptr, IDC_ARROW)),
      m_lines(&StaticItems(), 0) {
    ::SetCursor(m_hArrowCursor);
}

CScrollHotStatic::~CScrollHotStatic() = default;

void CScrollHotStatic::AddLine(const WCHAR* text, const WCHAR* link, const WCHAR* indent) {
    Xe_StaticItem item;
    item.m_strText = text;
    item.m_strLink = link;
    // The indent arrives as text: "12" becomes 12, which DrawLines adds to the left edge.
    item.m_nIndent = Xe_WString(indent).ToInteger();
    m_lines.Add(&item);
}

const Xe_StaticItem& CScrollHotStatic::GetLine(int index) const {
    const void* item = m_lines.GetItem(index);
    return item ? *static_cast<const Xe_StaticItem*>(item) : EmptyLine();
}

// Returns null for an index out of range, unlike GetLine, so callers must test the result.
Xe_StaticItem* CScrollHotStatic::GetLineForUpdate(int index) {
    if (index < 0 || index >= m_lines.Count()) return nullptr;
    return static_cast<Xe_StaticItem*>(m_lines.GetSafeItem(index, 0));
}

void CScrollHotStatic::DrawLines(CDC& dc) {
    const HFONT own = GetFont();
    // The line height is set only here, along with the link font. It stays in use for both drawing
    // and the hit test in OnMouseMove.
    if (!m_linkFont.GetSafeHandle() && MakeFont(own, true, m_linkFont)) {
        SIZE size{0, 0};
        ::GetTextExtentPoint32W(dc.m_hDC, u"A", 1, &size);
        m_nLineHeight = size.cy;
    }
    if (!m_textFont.GetSafeHandle()) MakeFont(own, false, m_textFont);
    RECT rect;
    GetClientRect(&rect);
    const int left = rect.left;
    dc.SetBkMode(TRANSPARENT);
    // Remembers the font the context came with, not the one of the previous line, so that it can
    // be restored and no member font stays selected.
    HGDIOBJ before = nullptr;
    // Lines below the client area would draw nothing: the text is clipped to it.
    for (int i = 0, n = m_lines.Count(); i < n && rect.top < rect.bottom; ++i) {
        const Xe_StaticItem& line = GetLine(i);
        const bool link = !line.m_strLink.IsEmpty();
        CFont& font = link ? m_linkFont : m_textFont;
        if (font.GetSafeHandle()) {
            HGDIOBJ old = dc.SelectObject(font);
            if (!before) before = old;
        }
        // Hot wins over visited, so a visited link still lights up under the mouse.
        dc.SetTextColor(!link                          ? m_crText
                        : (line.m_nFlags & kHot)     ? m_crHot
                        : (line.m_nFlags & kVisited) ? m_crVisited
                                                     : m_crLink);
        // Counted from the saved left edge, so indents do not add up: 10 followed by 20 gives 20,
        // not 30.
        rect.left = left + line.m_nIndent;
        dc.DrawText(Text(line.m_strText), line.m_strText.GetLength(), &rect, DT_WORDBREAK);
        // Each entry advances by one line height, which is what lets OnMouseMove find a line by
        // its index times that height.
        rect.top += m_nLineHeight;
    }
    if (before) dc.SelectObject(before);
}

void CScrollHotStatic::OnPaint() {
    if (g_classCursorPending) {
        g_classCursorPending = false;
        ::SetClassLongPtrW(m_hWnd, GCLP_HCURSOR, 0);
    }
    PAINTSTRUCT ps;
    CDC paint;
    paint.Attach(::BeginPaint(m_hWnd, &ps));
    if (m_bNoScroll) {
        DrawLines(paint);
    } else {
        if (m_nTimerID == -1) m_nTimerID = (int)SetTimer(kScrollTimer, kScrollMs);
        // The surface copies itself to the screen in its destructor, so it must go out of scope
        // before EndPaint.
        CScrollMemDC memory(&paint, this);
        DrawLines(memory);
    }
    ::EndPaint(m_hWnd, &ps);
    paint.Detach();
}

// Drives the scrolling: the redraw runs OnPaint at once, whose memory surface moves the shared
// position one step.
void CScrollHotStatic::OnTimer(UINT_PTR id) {
    if (m_nTimerID != -1 && id == (UINT_PTR)m_nTimerID)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Default();
}

void CScrollHotStatic::OnMouseMove(UINT, POINT pt) {
    Xe_ScrollState& s = XeScrollState();
    if (s.running) {
        // The first move only stops the text, so that the line under the mouse
        // stays under it.
        if (m_nTimerID != -1) KillTimer(m_nTimerID);
        // The leave message is what sets the text going again, so it has to be requested whenever
        // the text is stopped.
        RequestMouseLeave(m_hWnd);
        s.running = 0;
        return;
    }
    const int y = pt.y + s.source - s.dest;
    bool hot = false;
    for (int i = 0, n = m_lines.Count(); i < n; ++i) {
        Xe_StaticItem* line = GetLineForUpdate(i);
        if (!line) continue;
        // Cleared on each line first, so at most one line is hot afterwards; the visited bit is
        // untouched.
        line->m_nFlags &= ~kHot;
        if (!line->m_strLink.IsEmpty() && m_nLineHeight > 0 && y >= i * m_nLineHeight &&
            y < (i + 1) * m_nLineHeight) {
            line->m_nFlags |= kHot;
            hot = true;
        }
    }
    ::SetCursor(hot ? m_hHandCursor : m_hArrowCursor);
    // The text is stopped here, so this paint changes colours without moving it.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CScrollHotStatic::OnMouseLeave() {
    XeScrollState().running = 1;
    // A timer only comes back once the first paint started one.
    if (!m_bNoScroll && m_nTimerID != -1) m_nTimerID = (int)SetTimer(m_nTimerID, kScrollMs);
    ::SetCursor(m_hArrowCursor);
    // Also keeps OnClicked from opening a link the mouse has left.
    for (int i = 0, n = m_lines.Count(); i < n; ++i)
        if (Xe_StaticItem* line = GetLineForUpdate(i)) line->m_nFlags &= ~kHot;
}

// Goes by the hot flag OnMouseMove set, not by a click position. At most one line is hot, so the
// search ends there; with none hot, the click does nothing.
void CScrollHotStatic::OnClicked() {
    for (int i = 0, n = m_lines.Count(); i < n; ++i) {
        Xe_StaticItem* line = GetLineForUpdate(i);
        if (!line || !(line->m_nFlags & kHot)) continue;
        // Links come from the application's start document: only the platform's
        // own check hands one to the shell; a refused one beeps like a failed one.
        if (!OpenTarget(line->m_strLink, true)) {
            ::MessageBeep(MB_OK);
        } else {
            line->m_nFlags |= kVisited;
            Invalidate(TRUE);
        }
        return;
    }
}

void CScrollHotStatic::OnDestroy() {
    // The timer belongs to the window and is stopped while the handle is still valid.
    if (m_nTimerID != -1) KillTimer(m_nTimerID);
    Default();
}

BOOL CScrollHotStatic::OnEraseBkgnd(HDC) {
    // Reports the background as done; erasing it before each scroll step would make the text
    // flicker.
    return TRUE;
}

BOOL CScrollHotStatic::OnSetCursor(HWND, UINT, UINT) {
    // Ends the default handling, which would otherwise replace the cursor chosen in OnMouseMove.
    return TRUE;
}
