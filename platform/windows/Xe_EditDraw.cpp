// The edit window on the screen: the virtual screen (formatting rectangle, content
// size, scroll positions, alignment), measurement, double-buffered single-line
// drawing, the display runs of right-to-left windows, the caret, scrolling the
// caret into view, hit testing and the border.
#include <xeport/imm.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include <algorithm>
#include <climits>

#include "XePlatformLib/Xe_DrawHelpers.h"
#include "XePlatformLib/Xe_EditBase.h"
#include "platform/windows/Xe_EditShared.h"
#include "XePlatformLib/Xe_SystemHelpers.h"

namespace {

// Each tab becomes eight spaces wherever it stands, not a jump to the next tab stop, so "a\tb" is
// ten characters long. XeEditMeasureOn and Draw both expand this way; changing one alone would
// make measured and painted widths differ.
Xe_WString ExpandTabs(const Xe_WString& s) {
    if (s.Find(u'\t') < 0) return s;
    Xe_WString t = s;
    t.Replace(u"\t", u"        ");
    return t;
}

bool RtlClass(WCHAR c) {
    return Xe_EditBase::isArabic(c, 1) != 0;
}

} // namespace

// ---- Styles ------------------------------------------------------------------------

int Xe_EditBase::Xe_DrawingMode::UpdateStyle(DWORD style, DWORD) {
    // The low four bits of m_Align hold the horizontal alignment (0 left, 1 centre, 2 right) and
    // the high four are carried over untouched. ES_CENTER wins when both it and ES_RIGHT are set.
    // Without ES_NOHIDESEL the selection is highlighted only while the window has the focus.
    m_Password = (style & ES_PASSWORD) ? 1 : 0;
    const int low = (style & ES_CENTER) ? 1 : (style & ES_RIGHT) ? 2 : 0;
    m_Align = (m_Align & 0xF0) | low;
    m_HideSel = (style & ES_NOHIDESEL) ? 0 : 1;
    return 1;
}

// Builds m_ScrollFlags from four bits: 1 and 2 allow horizontal and vertical scrolling, 4 and 8
// ask for the bars. A bar style sets its scrolling bit as well, so WS_HSCROLL with ES_AUTOVSCROLL
// gives 5 | 2 = 7. The alignment is kept here a second time because VPosToWPos reads this copy.
int Xe_EditBase::Xe_VScreenMgr::UpdateStyle(DWORD style, DWORD) {
    int f = 0;
    if (style & WS_HSCROLL) f |= 5;
    if (style & ES_AUTOHSCROLL) f |= 1;
    if (style & WS_VSCROLL) f |= 10;
    if (style & ES_AUTOVSCROLL) f |= 2;
    m_ScrollFlags = f;
    const int low = (style & ES_CENTER) ? 1 : (style & ES_RIGHT) ? 2 : 0;
    m_Align = (m_Align & 0xF0) | low;
    return 1;
}

// ---- The virtual screen -----------------------------------------------------------

Xe_EditBase* Xe_EditBase::Xe_VScreenMgr::Owner() const {
    // The cast is unchecked: m_pWnd must point to an Xe_EditBase or be null.
    return static_cast<Xe_EditBase*>(m_pWnd);
}

// The result is in client coordinates; m_Margin is ordered left, top, right, bottom. Without a
// window the margins are applied to an empty rectangle, so right can end up less than left.
RECT Xe_EditBase::Xe_VScreenMgr::GetEditArea() const {
    RECT rc{0, 0, 0, 0};
    if (m_pWnd && m_pWnd->m_hWnd) ::GetClientRect(m_pWnd->m_hWnd, &rc);
    rc.left += m_Margin[0];
    rc.top += m_Margin[1];
    rc.right -= m_Margin[2];
    rc.bottom -= m_Margin[3];
    return rc;
}

// Takes the view size from the client rectangle, then the content size from the text, then sets up
// both bars. The position getters, the setters and VPosToWPos all work from the sizes stored here,
// so a change of text, font or margins has to pass through this method before positions are
// computed.
void Xe_EditBase::Xe_VScreenMgr::ResetScroll() {
    Xe_EditBase* w = Owner();
    if (!w) return;
    Xe_EditMeter::Pass pass(*w->m_pMeter, w, w->m_hFont);
    RECT rc{0, 0, 0, 0};
    if (w->m_hWnd) ::GetClientRect(w->m_hWnd, &rc);
    m_ViewWidth = rc.right - m_Margin[0] - m_Margin[2];
    m_ViewHeight = rc.bottom - m_Margin[1] - m_Margin[3];
    // A bar shown or hidden below resizes the window, and its WM_SIZE comes back here:
    // that pass only takes the new view. Each pass decides the bars once, as the system's
    // own edit control does, and a bar whose appearing makes a bar unnecessary stays
    // until the next change; deciding again inside the pass can flip them for ever.
    if (m_InResetScroll) return;
    // The height is a divisor below, hence the floor of 1.
    const int lh = std::max(1, w->LineHeight());
    m_ContentWidth = w->GetMaxLineWidth();
    m_ContentHeight = w->GetLineCount() * lh;
    if (!w->m_hWnd) return;
    m_InResetScroll = true;
    // The structure stays all zero when the content fits or the bar is not in use. An empty range
    // without SIF_DISABLENOSCROLL makes SetScrollInfo hide the bar.
    SCROLLINFO h{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    if (m_ViewWidth < m_ContentWidth && HBarInUse()) {
        h.nMax = m_ContentWidth - m_ViewWidth;
        h.nPage = (UINT)m_ViewWidth;
        h.nPos = m_HPos;
    }
    SetScrollInfo(w->m_hWnd, SB_HORZ, &h, FALSE);
    // Vertical scrolling counts whole lines, while the horizontal bar above counts pixels.
    SCROLLINFO v{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    if (m_ViewHeight < m_ContentHeight && VBarInUse()) {
        v.nMax = (m_ContentHeight - m_ViewHeight) / lh;
        v.nPage = (UINT)(m_ViewHeight / lh);
        v.nPos = m_VPos;
    }
    SetScrollInfo(w->m_hWnd, SB_VERT, &v, FALSE);
    m_InResetScroll = false;
}

// Pixels scrolled to the right. Content that fits gives 0 whatever is stored, which lets
// VPosToWPos apply the alignment instead. With a bar in use the system's position is the one that
// counts; otherwise m_HPos does, provided flag 1 allows scrolling.
int Xe_EditBase::Xe_VScreenMgr::GetScrHPos() const {
    if (m_ContentWidth <= m_ViewWidth) return 0;
    if (HBarInUse()) return m_pWnd && m_pWnd->m_hWnd ? GetScrollPos(m_pWnd->m_hWnd, SB_HORZ) : 0;
    return (m_ScrollFlags & 1) ? m_HPos : 0;
}

// Works like GetScrHPos, but the result is a number of lines, so it must be multiplied by the line
// height before it is used as a distance.
int Xe_EditBase::Xe_VScreenMgr::GetScrVPos() const {
    if (m_ContentHeight <= m_ViewHeight) return 0;
    if (VBarInUse()) return m_pWnd && m_pWnd->m_hWnd ? GetScrollPos(m_pWnd->m_hWnd, SB_VERT) : 0;
    return (m_ScrollFlags & 2) ? m_VPos : 0;
}

// Without flag 1 or 4 the position is pinned to 0. Whether the content fits is judged by the sizes
// from the last ResetScroll.
void Xe_EditBase::Xe_VScreenMgr::SetScrHPos(int pos) {
    if (!(m_ScrollFlags & 1) && !(m_ScrollFlags & 4)) {
        m_HPos = 0;
        return;
    }
    if (pos < 0 || m_ContentWidth <= m_ViewWidth) pos = 0;
    m_HPos = pos;
    if (HBarInUse() && m_pWnd && m_pWnd->m_hWnd) {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
        SetScrollInfo(m_pWnd->m_hWnd, SB_HORZ, &si, TRUE);
    }
}

// Takes a line number, not pixels, and limits it to the lines that don't fit. With content 200,
// view 100 and line height 20 the largest position is (200 - 100) / 20 = 5.
void Xe_EditBase::Xe_VScreenMgr::SetScrVPos(int pos) {
    if (!(m_ScrollFlags & 2) && !(m_ScrollFlags & 8)) {
        m_VPos = 0;
        return;
    }
    const int lh = std::max(1, Owner() ? Owner()->LineHeight() : 1);
    if (m_ContentHeight <= m_ViewHeight) pos = 0;
    pos = std::min(pos, (m_ContentHeight - m_ViewHeight) / lh);
    // This test has to follow the upper limit, which is itself negative when the view is larger
    // than the content: content 20, view 100 and line height 20 turn 0 into -4, and only this line
    // brings it back to 0.
    if (pos < 0) pos = 0;
    m_VPos = pos;
    if (VBarInUse() && m_pWnd && m_pWnd->m_hWnd) {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
        SetScrollInfo(m_pWnd->m_hWnd, SB_VERT, &si, TRUE);
    }
}

int Xe_EditBase::Xe_VScreenMgr::GetTopLine() const {
    return m_pWnd && m_pWnd->m_hWnd ? GetScrollPos(m_pWnd->m_hWnd, SB_VERT) : 0;
}

int Xe_EditBase::Xe_VScreenMgr::GetbottomLine() const {
    const int lh = std::max(1, Owner() ? Owner()->LineHeight() : 1);
    return GetTopLine() + m_ViewHeight / lh;
}

// Maps content coordinates, whose origin is the top left of the text, to client coordinates. On
// each axis either the scroll offset or the alignment shift applies, never both, since the getters
// return 0 when the content fits. The margins are added last.
POINT Xe_EditBase::Xe_VScreenMgr::VPosToWPos(POINT pt) const {
    const int lh = std::max(1, Owner() ? Owner()->LineHeight() : 1);
    if (const int h = GetScrHPos()) {
        pt.x -= h;
    } else if (m_ContentWidth < m_ViewWidth) {
        // A view of 200 with content of 80 leaves 120 free: centred text moves right by 60,
        // right-aligned text by 120, left-aligned text not at all.
        const int free = m_ViewWidth - m_ContentWidth;
        if ((m_Align & 0x0F) == 1)
            pt.x += free / 2;
        else if ((m_Align & 0x0F) == 2)
            pt.x += free;
    }
    if (const int v = GetScrVPos()) {
        pt.y -= v * lh;
    } else if (m_ContentHeight < m_ViewHeight) {
        // In the high bits 0x20 puts the text at the bottom and 0x10 at the top; any other value,
        // 0 included, centres it vertically.
        const int free = m_ViewHeight - m_ContentHeight;
        if ((m_Align & 0xF0) == 0x20)
            pt.y += free;
        else if ((m_Align & 0xF0) != 0x10)
            pt.y += free / 2;
    }
    pt.x += m_Margin[0];
    pt.y += m_Margin[1];
    return pt;
}

// VPosToWPos moves every point by the same amount, so mapping the origin yields that offset and
// subtracting it reverses the mapping. A new mapping that scaled or mirrored would break this.
POINT Xe_EditBase::Xe_VScreenMgr::WPosToVPos(POINT pt) const {
    POINT origin = VPosToWPos(POINT{0, 0});
    return POINT{pt.x - origin.x, pt.y - origin.y};
}

// ---- Measurement ------------------------------------------------------------------

namespace {

// Asks the window itself when it exists, and the answer may be null, meaning the system font. The
// fallback serves only when there is no window. Callers leave the DC's font alone on null.
HFONT FontOf(const CWnd* w, HFONT fallback) {
    if (w && w->m_hWnd) return (HFONT)SendMessageW(w->m_hWnd, WM_GETFONT, 0, 0);
    return fallback;
}

} // namespace

// Measures with whatever font is selected in dc. A negative n means the text is zero-terminated.
// Null or empty text gives 0 for the height as well as the width, so a line height can't be taken
// from an empty string.
SIZE XeEditMeasureOn(HDC dc, const WCHAR* text, int n, bool password) {
    SIZE sz{0, 0};
    if (!text) return sz;
    if (n < 0) n = (int)xe_strlenW(text);
    if (!n) return sz;
    Xe_WString s(text, n);
    // Password text is measured as it comes, so a tab used as a mask character would not be
    // widened.
    if (!password) s = ExpandTabs(s);
    GetTextExtentPoint32W(dc, s, s.GetLength(), &sz);
    // Only the width is replaced; the height stays that of GetTextExtentPoint32W. DT_NOPREFIX
    // makes an ampersand count as an ordinary character, as it does when Draw paints the text.
    if (IsAfterVista()) {
        RECT rc{0, 0, 0, 0};
        DrawTextW(dc, s, s.GetLength(), &rc, DT_CALCRECT | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
        sz.cx = rc.right - rc.left;
    }
    return sz;
}

// The caller must have selected the right font into dc; nothing is selected here.
SIZE Xe_EditBase::GetTextExtent(HDC dc, const WCHAR* text, int n) const {
    return XeEditMeasureOn(dc, text, n, m_DrawMode.m_Password != 0);
}

SIZE Xe_EditBase::GetTextExtent(CWnd* wnd, const WCHAR* text, int n) const {
    // This window measures through the DC it keeps, with what it has learnt.
    if (wnd == this) {
        Xe_EditMeter::Pass pass(*m_pMeter, this, m_hFont);
        return m_pMeter->Extent(text, n, m_DrawMode.m_Password != 0);
    }
    HWND h = wnd ? wnd->m_hWnd : nullptr;
    HDC dc = GetDC(h);
    if (!dc) return SIZE{0, 0};
    // For a null window the DC is that of the screen and m_hFont is used. The previous font is
    // selected back before the DC is released.
    HFONT f = FontOf(wnd, m_hFont);
    HGDIOBJ old = f ? SelectObject(dc, f) : nullptr;
    SIZE sz = GetTextExtent(dc, text, n);
    if (old) SelectObject(dc, old);
    ReleaseDC(h, dc);
    return sz;
}

// Taken from the digit "0", so it doesn't depend on the text and works for an empty edit. Callers
// that divide by it first raise it to at least 1.
int Xe_EditBase::LineHeight() const {
    return GetTextExtent(const_cast<Xe_EditBase*>(this), u"0", 1).cy;
}

// Password text becomes n mask characters, one for each real one, so indexes into the text still
// fit the displayed string. Here a negative n gives an empty string, unlike in GetTextExtent,
// where it means zero-terminated.
Xe_WString Xe_EditBase::Displayed(const WCHAR* text, int n) const {
    if (!text || n <= 0) return Xe_WString();
    if (m_DrawMode.m_Password) return Xe_WString(m_DrawMode.m_PasswordChar, n);
    return Xe_WString(text, n);
}

// The same sample ResetCaretPos uses for a wide caret, so OnEm_ScrollCaret brings the caret's full
// width into view during composition.
int Xe_EditBase::CaretSampleWidth() const {
    CWnd* self = const_cast<Xe_EditBase*>(this);
    if (m_DrawMode.m_Password) return GetTextExtent(self, &m_DrawMode.m_PasswordChar, 1).cx;
    return GetTextExtent(self, u"00", 2).cx;
}

// Tries the cheap answers of the meter first; a negative result means it has none, and the
// displayed string is then measured as a whole. In password mode five characters with an 8-pixel
// mask give 5 * 8 = 40. The range from .. from + count must lie inside the text, which callers
// ensure.
int Xe_EditBase::DisplayedWidth(const Xe_WString& text, int from, int count) const {
    if (count <= 0) return 0;
    Xe_EditMeter::Pass pass(*m_pMeter, this, m_hFont);
    const WCHAR* t = text;
    if (m_DrawMode.m_Password) {
        const int w = m_pMeter->Width(m_DrawMode.m_PasswordChar, true);
        if (w >= 0) return count * w;
    } else {
        // A line of a multi-line text is a range of the whole text like any other.
        const int w = m_pMeter->Range(text, from, from + count);
        if (w >= 0) return w;
    }
    return m_pMeter->Extent(Displayed(t + from, count), -1, m_DrawMode.m_Password != 0).cx;
}

// The allowance leaves room for the caret behind the last character: one pixel normally, a mask or
// "00" wide in password mode or during composition. Without it the caret at the end of the widest
// text would fall outside the content width.
int Xe_EditBase::GetMaxLineWidth() const {
    CWnd* self = const_cast<Xe_EditBase*>(this);
    Xe_EditMeter::Pass pass(*m_pMeter, this, m_hFont);
    int allowance = 1;
    if (m_DrawMode.m_Password)
        allowance = GetTextExtent(self, &m_DrawMode.m_PasswordChar, 1).cx;
    else if (m_Status.m_Composing)
        allowance = GetTextExtent(self, u"00", 2).cx;
    const Xe_WString& t = m_Buffer.m_Text;
    if (!m_EditMode.m_MultiLine) return DisplayedWidth(t, 0, t.GetLength()) + allowance;
    int widest = 0;
    const int caretLine = m_Buffer.m_Caret.m_Line;
    for (int line = 0, begin = 0, len = t.GetLength();; ++line) {
        int end = t.Find(u'\n', begin);
        if (end < 0) end = len;
        int w = DisplayedWidth(t, begin, end - begin);
        // Only the caret's line needs the room. Lines of 100 and 98 pixels with an allowance of 1
        // give 101 with the caret on the first and 100 with it on the second.
        if (line == caretLine) w += allowance;
        widest = std::max(widest, w);
        // A text that ends in a line feed gets one more pass with begin == len, so its empty last
        // line is counted too and can hold the caret.
        if (end >= len) break;
        begin = end + 1;
    }
    return widest;
}

RECT Xe_EditBase::GetEditArea() const {
    return m_VScreen.GetEditArea();
}

// Expects client coordinates. PtInRect leaves out the right and bottom edges.
BOOL Xe_EditBase::IsInArea(POINT pt) const {
    RECT rc = GetEditArea();
    return PtInRect(&rc, pt);
}

// Subtracts the lower end of the scroll range, so the result counts from 0 even if the range
// doesn't start there.
int Xe_EditBase::GetTopLine() const {
    if (!m_EditMode.m_MultiLine || !m_hWnd) return 0;
    int mn = 0, mx = 0;
    GetScrollRange(m_hWnd, SB_VERT, &mn, &mx);
    return GetScrollPos(m_hWnd, SB_VERT) - mn;
}

// ---- Colours ----------------------------------------------------------------------

COLORREF Xe_EditBase::GetDrawColor(int code) {
    // The colour is asked for through a message rather than a direct call, so a handler of
    // XEEM_CTLCOLOR can supply its own.
    return (COLORREF)SendMessage(XEEM_CTLCOLOR, (WPARAM)code, 0);
}

// The default answers. Draw uses 17 and 33 for editable text and background, 18 and 34 for
// read-only, 20 and 36 for disabled, 24 and 40 for the selection; OnNcPaint uses 48 to 53. An
// unknown code gives 0, which is black.
LRESULT Xe_EditBase::OnXeEm_CtlColor(WPARAM code, LPARAM) {
    const DWORD style = GetStyle(), ex = GetExStyle();
    switch ((int)code) {
    case 17:
    case 18:
        return GetSysColor(COLOR_WINDOWTEXT);
    case 20:
        return GetSysColor(COLOR_GRAYTEXT);
    case 24:
        return GetSysColor(COLOR_HIGHLIGHTTEXT);
    case 33:
    case 34:
        return GetSysColor(COLOR_WINDOW);
    case 36:
        return GetSysColor(COLOR_BTNFACE);
    case 40:
        return GetSysColor(COLOR_HIGHLIGHT);
    case 48:
        // Code 48 yields a border style number for DrawWindowBorder, not a colour. The first
        // matching style wins, so WS_BORDER overrides the extended edge styles.
        if (style & WS_BORDER) return 0;
        if (ex & WS_EX_CLIENTEDGE) return 3;
        if (ex & WS_EX_DLGMODALFRAME) return 2;
        return 1;
    case 49:
        return GetSysColor(GetActiveWindow() == m_hWnd ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    case 50:
        return GetSysColor(COLOR_BTNSHADOW);
    case 51:
        return GetSysColor(COLOR_BTNHIGHLIGHT);
    case 52:
        return GetSysColor(COLOR_3DDKSHADOW);
    case 53:
        return GetSysColor(COLOR_BTNFACE);
    default:
        return 0;
    }
}

// ---- Drawing -----------------------------------------------------------------------

void Xe_EditBase::Draw(HDC dc) {
    // With a null dc the window's own DC is fetched and released at the end. A DC that is passed
    // in gets its font and colours back.
    const bool own = !dc;
    if (own) dc = GetDC(m_hWnd);
    if (!dc) return;
    HFONT font = FontOf(this, m_hFont);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    const COLORREF oldBk = GetBkColor(dc), oldText = GetTextColor(dc);
    const bool focused = ::GetFocus() == m_hWnd && m_hWnd;

    COLORREF bk, selBk, text, selText;
    if (IsWindowEnabled()) {
        bk = GetDrawColor(m_EditMode.m_ReadOnly ? 34 : 33);
        selBk = GetDrawColor(40);
        text = GetDrawColor(m_EditMode.m_ReadOnly ? 18 : 17);
        selText = GetDrawColor(24);
    } else {
        // Giving the selection the same colours as the rest makes it disappear in a disabled
        // window.
        bk = selBk = GetDrawColor(36);
        text = selText = GetDrawColor(20);
    }
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    HBRUSH brush = CreateSolidBrush(bk);
    // The whole client area is filled before the clip is narrowed to the edit area; the other way
    // round the margins would stay unpainted.
    FillRect(dc, &client, brush);
    const RECT area = m_VScreen.GetEditArea();
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);

    // Only single-line text is drawn here; a multi-line window gets the background and then
    // OnOwnerDraw.
    if (!m_EditMode.m_MultiLine) {
        const POINT origin = m_VScreen.VPosToWPos(POINT{0, 0});
        const bool layoutRtl = (GetExStyle() & WS_EX_LAYOUTRTL) != 0;
        Xe_WString parts[7];
        int count = 3;
        const Xe_WString& t = m_Buffer.m_Text;
        const int len = t.GetLength();
        // This is the condition under which ResetCaretPos calls MakeDrawBuffer, so the two must
        // stay in step. The seven runs were built then, not now.
        if (layoutRtl && focused) {
            if (XE_EDIT_DRAWRUNS* runs = XeEditFindRuns(this))
                for (int i = 0; i < 7; ++i) parts[i] = runs->runs[i];
            count = 7;
        } else {
            int f = m_Buffer.GetSelFront().m_BuffIdx, b = m_Buffer.GetSelBack().m_BuffIdx;
            // An unfocused right-to-left window shows no selection: parts 0 and 1 get none of the
            // text and all of it lands in part 2.
            if (layoutRtl) f = b = 0;
            f = std::clamp(f, 0, len);
            b = std::clamp(b, f, len);
            parts[0] = Displayed(t, f);
            // During composition the composed string is shown in place of the selected range. For
            // "abcdef" with 2 to 4 selected and "xy" being composed, the parts are "ab", "xy" and
            // "ef".
            parts[1] = m_Status.m_Composing
                           ? Displayed(m_Status.m_CompStr, m_Status.m_CompStr.GetLength())
                           : Displayed((const WCHAR*)t + f, b - f);
            parts[2] = Displayed((const WCHAR*)t + b, len - b);
        }
        DWORD conversion = 0, sentence = 0;
        if (m_Status.m_Composing && m_hIMC) ImmGetConversionStatus(m_hIMC, &conversion, &sentence);
        int x = origin.x;
        for (int i = 0; i < count; ++i) {
            if (parts[i].IsEmpty()) continue;
            // The odd parts are the selected ones, 1 out of three or 1, 3 and 5 out of seven.
            // MakeDrawBuffer fills its runs by the same rule.
            const bool selected = (i & 1) != 0;
            bool selColours = false;
            if (selected && !m_Status.m_Composing) selColours = !m_DrawMode.m_HideSel || focused;
            SetBkColor(dc, selColours ? selBk : bk);
            SetTextColor(dc, selColours ? selText : text);
            const Xe_WString s = ExpandTabs(parts[i]);
            // Measured from the expanded string that is painted below, so the next part starts
            // where this one ends.
            const SIZE sz = GetTextExtent(dc, s, s.GetLength());
            RECT r{x, origin.y, x + sz.cx, origin.y + sz.cy};
            DrawTextW(dc, s, s.GetLength(), &r,
                      DT_SINGLELINE | DT_EXPANDTABS | DT_NOCLIP | DT_NOPREFIX);
            // Underlines the composed string unless the input method is in native or
            // character-code mode. Without an input context conversion stays 0 and the line is
            // drawn. It sits at bottom - 1 because the rectangle's bottom edge is exclusive.
            if (selected && count == 3 && m_Status.m_Composing &&
                !(conversion & (IME_CMODE_NATIVE | IME_CMODE_CHARCODE))) {
                HPEN pen = CreatePen(PS_SOLID, 1, text);
                HGDIOBJ oldPen = SelectObject(dc, pen);
                MoveToEx(dc, r.left, r.bottom - 1, nullptr);
                LineTo(dc, r.right, r.bottom - 1);
                SelectObject(dc, oldPen);
                DeleteObject(pen);
            }
            x += sz.cx;
        }
        // Clears from the end of the last part to the right edge. The clip set above still keeps
        // this inside the edit area.
        RECT rest{x, client.top, client.right, client.bottom};
        if (rest.right > rest.left) FillRect(dc, &rest, brush);
    }
    DeleteObject(brush);
    // The clip is lifted first so that OnOwnerDraw can paint over the margins too. It still finds
    // the edit's font selected, since the DC is restored only afterwards.
    SelectClipRgn(dc, nullptr);
    OnOwnerDraw(dc);
    SetBkColor(dc, oldBk);
    SetTextColor(dc, oldText);
    if (oldFont) SelectObject(dc, oldFont);
    if (own) ReleaseDC(m_hWnd, dc);
}

void Xe_EditBase::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    const bool focused = ::GetFocus() == m_hWnd;
    // The caret is hidden while the pixels beneath it are replaced, as it would otherwise leave
    // traces. If it can't be shown again afterwards, ResetCaretPos(1) creates a new one.
    if (focused) HideCaret(m_hWnd);
    RECT rc{0, 0, 0, 0};
    GetClientRect(&rc);
    if (dc && rc.right > 0 && rc.bottom > 0) {
        HDC mem = CreateCompatibleDC(dc);
        // The bitmap must be made from the paint DC: a fresh memory DC holds a monochrome bitmap,
        // and one compatible with it would lose the colours.
        HBITMAP bmp = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
        HGDIOBJ old = SelectObject(mem, bmp);
        Draw(mem);
        BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
        // A bitmap can't be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
    }
    if (focused && !ShowCaret(m_hWnd)) ResetCaretPos(1);
    EndPaint(m_hWnd, &ps);
}

// Reports the background as erased without touching it. Draw fills the whole client area off
// screen, and erasing here would only cause flicker.
BOOL Xe_EditBase::OnEraseBkgnd(HDC) {
    return TRUE;
}

void Xe_EditBase::OnNcPaint() {
    // The default handling comes first, because the border is painted over what it draws.
    Default();
    HDC dc = GetDCEx(m_hWnd, nullptr, DCX_WINDOW | DCX_CLIPSIBLINGS | DCX_PARENTCLIP);
    if (!dc) return;
    const int style = (int)GetDrawColor(48);
    const COLORREF c1 = GetDrawColor(49), c2 = GetDrawColor(50), c3 = GetDrawColor(51),
                   c4 = GetDrawColor(52), c5 = GetDrawColor(53);
    RECT r;
    GetWindowRect(&r);
    // A window DC has its origin at the window's corner, so the screen rectangle is moved there:
    // 100, 50, 300, 80 becomes 0, 0, 200, 30.
    OffsetRect(&r, -r.left, -r.top);
    DrawWindowBorder(dc, &r, style, c1, c2, c3, c4, c5);
    ReleaseDC(m_hWnd, dc);
}

void Xe_EditBase::OnSize(UINT, int, int) {
    // The order matters: ResetCaretPos maps the caret through the view size and scroll positions
    // that ResetScroll has just renewed.
    m_VScreen.ResetScroll();
    ResetCaretPos(0);
    Invalidate(TRUE);
}

void Xe_EditBase::OnMove(int, int) {
    m_VScreen.ResetScroll();
    ResetCaretPos(0);
    Invalidate(TRUE);
}

void Xe_EditBase::OnEnable(BOOL) {
    Default();
    // Draw picks its colours by the enabled state, so the whole window has to be repainted.
    Invalidate(TRUE);
}

// ---- Right-to-left runs -------------------------------------------------------------

void Xe_EditBase::MakeDrawBuffer() {
    // Splits the text into the runs that Draw paints from left to right, the odd ones selected.
    // Without a selection only runs 0 and 2 are used, divided at the caret; without ordering items
    // the split is a plain before, selected and after; otherwise each character is assigned by its
    // display position. ResetCaretPos calls this, so a change of text or selection must reach it
    // before the next paint.
    XE_EDIT_DRAWRUNS* dr = XeEditFindRuns(this);
    if (!dr) return;
    for (Xe_WString& run : dr->runs) run.Empty();
    const Xe_WString& t = m_Buffer.m_Text;
    const int len = t.GetLength();
    const int anchor = m_Buffer.m_Anchor.m_BuffIdx, caret = m_Buffer.m_Caret.m_BuffIdx;
    if (anchor == caret) {
        const int c = std::clamp(caret, 0, len);
        const WCHAR p = c > 0 ? t[c - 1] : 0, q = c < len ? t[c] : 0;
        bool pFlag = false, qFlag = false;
        if (p == u' ') {
            // A blank beside the caret counts as right-to-left only if every character from it to
            // that end of the text passes RtlClass.
            pFlag = true;
            for (int i = c - 1; i >= 0 && pFlag; --i) pFlag = RtlClass(t[i]);
        }
        if (q == u' ') {
            qFlag = true;
            for (int i = c; i < len && qFlag; ++i) qFlag = RtlClass(t[i]);
        }
        auto rtlSide = [](WCHAR ch, bool flag) {
            return ch && (isArabic(ch) || (ch == u' ' && flag));
        };
        if (!rtlSide(p, pFlag) && !rtlSide(q, qFlag)) {
            // The caret lies inside a left-to-right run: count its parts on both sides.
            // The previous non-blank carries over from the forward run into the backward one.
            WCHAR prevNonSpace = 0;
            // Counts characters from the caret outwards until a right-to-left one. If one stops
            // it, blanks and characters that follow a digit are taken off again; at the end of the
            // text the full count stands. "ab" plus a blank before an Arabic letter counts 3, less
            // 1 for the blank, so 2.
            auto run = [&](int from, int step, bool spaceStops) {
                int count = 0, neutral = 0;
                for (int i = from; i >= 0 && i < len; i += step) {
                    const WCHAR ch = t[i];
                    if (isArabic(ch) || (ch == u' ' && spaceStops))
                        return std::max(0, count - neutral);
                    if (ch == u' ')
                        ++neutral;
                    else {
                        if (isNumber(prevNonSpace)) ++neutral;
                        prevNonSpace = ch;
                    }
                    ++count;
                }
                return count;
            };
            const int fwd = run(c, 1, qFlag);
            const int back = run(c - 1, -1, pFlag);
            const int h = std::min(fwd, back);
            if (!h) {
                dr->runs[0] = t;
                return;
            }
            // The left-to-right run is cut into back characters before the caret (x) and fwd
            // characters after it (y). The three branches below all leave x holding the last back
            // characters of the run and y the first fwd ones, lengths unchanged: "abc" and "de"
            // become "cde" and "ab", and "ab" and "cde" become "de" and "abc".
            Xe_WString a = t.Left(c - back), x = t.Mid(c - back, back), y = t.Mid(c, fwd),
                       z = t.Mid(c + fwd);
            if (x.GetLength() == y.GetLength()) {
                std::swap(x, y);
            } else if (y.GetLength() < x.GetLength()) {
                Xe_WString nx = x.Mid(h) + y, ny = x.Left(h);
                x = nx;
                y = ny;
            } else {
                Xe_WString nx = y.Right(h), ny = x + y.Left(y.GetLength() - h);
                x = nx;
                y = ny;
            }
            // Neutral characters at the inner edges go to the outer ones.
            {
                // Leading symbols and blanks of x move to its end, symbols before blanks. With '-'
                // as a symbol, " -ab" becomes "ab- ".
                Xe_WString syms, spaces;
                int i = 0;
                for (; i < x.GetLength() && (isSymbol(x[i]) || isBlank(x[i])); ++i)
                    (isBlank(x[i]) ? spaces : syms) += x[i];
                x = x.Mid(i) + syms + spaces;
            }
            {
                // The mirror image for y: trailing ones move to the front, blanks before symbols,
                // so "ab- " becomes " -ab".
                Xe_WString syms, spaces;
                int j = y.GetLength();
                for (; j > 0 && (isSymbol(y[j - 1]) || isBlank(y[j - 1])); --j) {
                }
                for (int k = j; k < y.GetLength(); ++k) (isBlank(y[k]) ? spaces : syms) += y[k];
                y = spaces + syms + y.Left(j);
            }
            dr->runs[0] = a + x;
            dr->runs[2] = y + z;
            return;
        }
        dr->runs[0] = t.Left(c);
        dr->runs[2] = t.Mid(c);
        return;
    }
    XE_EDIT_RTLINFO* r = XeEditFindRtl(this);
    if (r) XeEditFreshen(r);
    // n stays 0 when there is no ordering record, and the lambdas touch r only for indexes below
    // n, so a null r is never read.
    const int n = r ? r->items.Count() : 0;
    auto item = [&](int i) { return static_cast<XE_EDIT_ORDERITEM*>(r->items.Items(i)); };
    // Turns a display position into a logical index. Positions at or past the end give n; one that
    // no item carries is used as the logical index itself.
    auto logicalAt = [&](int display) {
        if (display >= n) return n;
        for (int i = 0; i < n; ++i)
            if (item(i)->display == display) return item(i)->logical;
        return std::clamp(display, 0, n);
    };
    const int f = std::min(anchor, caret), g = std::max(anchor, caret);
    if (!n) {
        const int ff = std::clamp(f, 0, len), gg = std::clamp(g, ff, len);
        dr->runs[0] = t.Left(ff);
        dr->runs[1] = t.Mid(ff, gg - ff);
        dr->runs[2] = t.Mid(gg);
        return;
    }
    // e and d bound the selection in logical order, d excluded, while f and g bound it by display
    // position. The two pairs must not be mixed.
    int e = logicalAt(anchor), d = logicalAt(caret);
    if (e > d) std::swap(e, d);
    if (f == 0 && g == n) {
        dr->runs[1] = t;
        return;
    }
    // lo and hi start at the selection's display ends and only widen, to take in selected
    // characters that are displayed outside them.
    int lo = f, hi = g, rl = INT_MAX, rh = INT_MIN;
    for (int i = 0; i < n; ++i) {
        const XE_EDIT_ORDERITEM* it = item(i);
        if (it->logical < e || it->logical >= d) continue;
        lo = std::min(lo, it->display);
        hi = std::max(hi, it->display);
        if (RtlClass(it->ch)) {
            rl = std::min(rl, it->logical);
            rh = std::max(rh, it->logical);
        }
    }
    // Walks the text in logical order, so each run keeps its characters in that order; an index
    // without an item is skipped. The tests run from the outside in and their order matters. With
    // f = lo = 2 and g = hi = 4, positions 0 and 1 go to run 0, 2 and 3 to run 3, and 4 onwards to
    // run 6.
    for (int l = 0; l < len; ++l) {
        const XE_EDIT_ORDERITEM* it = nullptr;
        for (int i = 0; i < n && !it; ++i)
            if (item(i)->logical == l) it = item(i);
        if (!it) continue;
        const int dp = it->display;
        int run;
        if (dp < lo)
            run = 0;
        else if (dp >= hi)
            run = 6;
        else if (dp < f)
            run = 1;
        else if (dp > g)
            run = 5;
        else if (!dr->runs[1].IsEmpty() && dp < rl)
            run = 2;
        else if (!dr->runs[5].IsEmpty() && dp > rh)
            run = 4;
        else
            run = 3;
        dr->runs[run] += it->ch;
    }
}

// ---- The caret ----------------------------------------------------------------------

POINT Xe_EditBase::PosFromChar(const Xe_Index& idx) const {
    // Returns content coordinates; the caller still has to pass them through VPosToWPos. The index
    // is clamped to the present text, so one taken before the text got shorter can't read past its
    // end.
    const Xe_WString& t = m_Buffer.m_Text;
    const int len = t.GetLength();
    Xe_EditMeter::Pass pass(*m_pMeter, this, m_hFont);
    const int begin = std::clamp(idx.m_LineBegin, 0, len);
    const int end = std::clamp(idx.m_LineEnd, begin, len);
    int count = std::clamp(idx.m_Column, 0, end - begin);
    int from = begin;
    // In a right-to-left layout x is the width of all text before the index, unless the character
    // there is itself right-to-left; then the column within the line is measured as usual.
    if ((GetExStyle() & WS_EX_LAYOUTRTL) && !(idx.m_BuffIdx < len && RtlClass(t[idx.m_BuffIdx]))) {
        from = 0;
        count = std::clamp(idx.m_BuffIdx, 0, len);
    }
    const int x = DisplayedWidth(t, from, count);
    return POINT{x, (m_EditMode.m_MultiLine ? idx.m_Line : 0) * LineHeight()};
}

int Xe_EditBase::LineFromPos(POINT pt) const {
    if (!m_EditMode.m_MultiLine) return 0;
    const int lh = std::max(1, LineHeight());
    const int line = pt.y < 0 ? 0 : pt.y / lh;
    return std::min(line, GetLineCount() - 1);
}

int Xe_EditBase::ColumnFromPos(POINT pt, int line) const {
    if (pt.x <= 0) return 0;
    Xe_Index li;
    li.SetLineIdx(m_Buffer.m_Text, line, 0, m_EditMode.m_MultiLine);
    CWnd* self = const_cast<Xe_EditBase*>(this);
    Xe_EditMeter::Pass pass(*m_pMeter, this, m_hFont);
    const WCHAR pc = m_DrawMode.m_PasswordChar;
    int acc = 0;
    for (int i = li.m_LineBegin; i < li.m_LineEnd; ++i) {
        const WCHAR c = m_DrawMode.m_Password ? pc : m_Buffer.m_Text[i];
        const int w = GetTextExtent(self, &c, 1).cx;
        // A character's midpoint decides the side. With characters 10 pixels wide, x = 4 gives
        // column 0, x = 5 to 14 column 1, and x = 15 column 2. A point past the last midpoint
        // gives the end of the line.
        if (acc + w / 2 > pt.x) return i - li.m_LineBegin;
        acc += w;
    }
    return li.m_LineEnd - li.m_LineBegin;
}

// The line must be found first, because the column is searched only within that line.
Xe_EditBase::Xe_Index Xe_EditBase::GetCharFromPos(POINT pt) const {
    const int line = LineFromPos(pt);
    Xe_Index idx;
    SetLineIdx(idx, line, ColumnFromPos(pt, line));
    return idx;
}

// Moves the caret to the current index and returns 1 if it could be shown. It returns 0 without
// the focus or when no caret exists; a caller can then repeat the call with create set, as
// OnEm_ScrollCaret does.
int Xe_EditBase::ResetCaretPos(int create) {
    Xe_EditMeter::Pass pass(*m_pMeter, this, m_hFont);
    const bool focused = m_hWnd && ::GetFocus() == m_hWnd;
    if (focused && (GetExStyle() & WS_EX_LAYOUTRTL)) MakeDrawBuffer();
    // Hiding is cumulative, so this call is balanced by the ShowCaret at the end. A caret newly
    // created in between starts hidden and needs that call as well.
    if (m_hWnd) HideCaret(m_hWnd);
    if (!focused) return 0;
    const WCHAR pc = m_DrawMode.m_PasswordChar;
    const SIZE sample =
        m_DrawMode.m_Password ? GetTextExtent(this, &pc, 1) : GetTextExtent(this, u"00", 2);
    if (create) {
        DestroyCaret();
        // The caret is one pixel wide, except while text is composed under this language id in
        // native or character-code mode, where it covers the sample character.
        int width = 1;
        DWORD conversion = 0, sentence = 0;
        if (m_Status.m_Composing && m_LangId == 0x412 && m_hIMC &&
            ImmGetConversionStatus(m_hIMC, &conversion, &sentence) &&
            (conversion & (IME_CMODE_NATIVE | IME_CMODE_CHARCODE)))
            width = sample.cx;
        CreateCaret(m_hWnd, nullptr, width, sample.cy);
    }
    // Draw starts the composed string at the front of the selection, so the caret belongs there
    // during composition.
    const Xe_Index& idx = m_Status.m_Composing ? m_Buffer.GetSelFront() : m_Buffer.m_Caret;
    const POINT pt = m_VScreen.VPosToWPos(static_cast<const Xe_EditBase*>(this)->PosFromChar(idx));
    SetCaretPos(pt.x, pt.y);
    // The input method's composition window is placed at the caret, in the same client
    // coordinates.
    if (m_Status.m_Composing && m_hIMC) {
        COMPOSITIONFORM cf{};
        cf.dwStyle = CFS_FORCE_POSITION;
        cf.ptCurrentPos = pt;
        ImmSetCompositionWindow(m_hIMC, &cf);
    }
    return ShowCaret(m_hWnd) ? 1 : 0;
}

// Compares the caret's rectangle with the edit area and scrolls by the overhang. With the right
// edge at 200 and a one-pixel caret at 210, dx is 11.
LRESULT Xe_EditBase::OnEm_ScrollCaret(WPARAM, LPARAM) {
    Xe_EditMeter::Pass pass(*m_pMeter, this, m_hFont);
    POINT c{0, 0};
    if (::GetFocus() == m_hWnd && !GetCaretPos(&c)) c = POINT{0, 0};
    const int width = m_Status.m_Composing ? CaretSampleWidth() : 1;
    const RECT area = GetEditArea();
    const int lh = std::max(1, LineHeight());
    int dx = 0, dy = 0;
    if (c.x < area.left)
        dx = c.x - area.left;
    else if (c.x + width > area.right)
        dx = c.x + width - area.right;
    // dy is divided by the line height because SetScrVPos counts lines, while dx stays in pixels.
    if (c.y < area.top)
        dy = (c.y - area.top) / lh;
    else if (c.y + lh > area.bottom)
        dy = (c.y + lh - area.bottom) / lh;
    m_VScreen.SetScrHPos(m_VScreen.m_HPos + dx);
    m_VScreen.SetScrVPos(m_VScreen.m_VPos + dy);
    Invalidate(FALSE);
    if (!ResetCaretPos(0)) ResetCaretPos(1);
    return 0;
}

// ---- Hit testing --------------------------------------------------------------------

int Xe_EditBase::GetHitTest(int x, int y) {
    // Takes screen coordinates; -1 in either one means the mouse position. Returns 0 outside the
    // window, 18 on its non-client parts, 10 to 17 in the margins, 128 on text, 129 on the
    // selection and 1 elsewhere in the edit area.
    POINT pt{x, y};
    if (x == -1 || y == -1) GetCursorPos(&pt);
    RECT wr;
    GetWindowRect(&wr);
    if (!PtInRect(&wr, pt)) return 0;
    POINT cp = pt;
    ScreenToClient(&cp);
    RECT cr;
    GetClientRect(&cr);
    if (!PtInRect(&cr, cp)) return 18;
    const RECT a = GetEditArea();
    Xe_EditMeter::Pass pass(*m_pMeter, this, m_hFont);
    // The right and bottom edges already belong to the margin, matching the exclusive edges of
    // PtInRect.
    const int side = cp.x < a.left ? 1 : cp.x >= a.right ? 2 : 0;
    if (cp.y < a.top) return side == 0 ? 12 : side == 1 ? 13 : 14;
    if (cp.y >= a.bottom) return side == 0 ? 15 : side == 1 ? 16 : 17;
    if (side) return side == 1 ? 10 : 11;
    if (m_EditMode.m_MultiLine) return 1;
    const Xe_WString& t = m_Buffer.m_Text;
    const int len = t.GetLength();
    const int f = std::clamp(m_Buffer.GetSelFront().m_BuffIdx, 0, len);
    const int b = std::clamp(m_Buffer.GetSelBack().m_BuffIdx, f, len);
    // The same three-way split, start point and tab widths as in Draw for left-to-right windows,
    // so the rectangles tested are those painted. A change to one needs the same change in the
    // other.
    const Xe_WString parts[3] = {Displayed(t, f),
                                 m_Status.m_Composing
                                     ? Displayed(m_Status.m_CompStr, m_Status.m_CompStr.GetLength())
                                     : Displayed((const WCHAR*)t + f, b - f),
                                 Displayed((const WCHAR*)t + b, len - b)};
    const POINT origin = m_VScreen.VPosToWPos(POINT{0, 0});
    int px = origin.x;
    for (int i = 0; i < 3; ++i) {
        const SIZE sz = GetTextExtent(this, parts[i], parts[i].GetLength());
        RECT r{px, origin.y, px + sz.cx, origin.y + sz.cy};
        if (sz.cx > 0 && PtInRect(&r, cp)) return i == 1 ? 129 : 128;
        px += sz.cx;
    }
    return 1;
}

// Takes screen coordinates as GetHitTest does. In a multi-line window the result is always FALSE,
// since GetHitTest returns 1 there before it looks at the selection.
BOOL Xe_EditBase::IsAboveSel(int x, int y) {
    return GetHitTest(x, y) == 129;
}
