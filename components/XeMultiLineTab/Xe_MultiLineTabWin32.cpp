// The multi-line tab's window: the strip's side and switches as window styles, and the
// page area beside the strip.
#include "components/XeMultiLineTab/Xe_MultiLineTabWin32.h"

#include <xeport/sysparams.h>
#include <xeport/user.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/XeTab/XeTabPage.h"
#include "components/XeMultiLineTab/Xe_MultiLineTab.h"
#include "components/XeTab/Xe_TabFrame.h"

namespace {

// Turns the tab's side, wrapping and keep-horizontal switches into control styles, button sizes,
// page rectangles and drawn text. ApplyStyle sets the style bits and the text angle, then has the
// control lay itself out and calls Relayout, which measures the texts, sizes the buttons and
// places the pages, in that order, as each step reads what the one before it left. The measured
// maxima live in the owning tab, while the window keeps the turned fonts and their angle. Painting
// reuses the same page rectangle, without settling the selection, to find the frame.
const DWORD kStripBits = TCS_MULTILINE | TCS_VERTICAL | TCS_RIGHT | TCS_BOTTOM | TCS_FIXEDWIDTH;

} // namespace

Xe_MultiLineTabWin32::Xe_MultiLineTabWin32(Xe_MultiLineTab* owner) : Xe_TabWin32(owner) {}

Xe_MultiLineTabWin32::~Xe_MultiLineTabWin32() {
    DeleteRotatedFonts();
}

// Clears both handles after deleting, so a later call, from the destructor or from a remake, finds
// nothing to delete twice.
void Xe_MultiLineTabWin32::DeleteRotatedFonts() {
    if (m_hRotatedSelectFont) DeleteObject(m_hRotatedSelectFont);
    if (m_hRotatedFont) DeleteObject(m_hRotatedFont);
    m_hRotatedSelectFont = m_hRotatedFont = nullptr;
}

// An unchanged angle keeps the present fonts. When the tab's own font changes the angle does not,
// so that case has to call RemakeRotatedFonts directly.
void Xe_MultiLineTabWin32::SetTextAngle(int angle) {
    if (angle == m_nTextAngle) return;
    m_nTextAngle = angle;
    RemakeRotatedFonts();
}

// The old pair goes first, so at angle 0, without a window or without an owner both handles end up
// null. The angle itself is kept.
void Xe_MultiLineTabWin32::RemakeRotatedFonts() {
    DeleteRotatedFonts();
    Xe_Tab* tab = GetOwnerTab();
    if (m_nTextAngle == 0 || !m_hWnd || !tab) return;
    // The tab's fonts are complete already (the style chain filled them in): the turned
    // ones take everything of them but the angle.
    auto turned = [&](HFONT from) -> HFONT {
        LOGFONTW lf{};
        // A missing source font, or one GDI cannot describe, gives a null handle instead of a font
        // built from a zeroed LOGFONTW.
        if (!from || !GetObjectW(from, sizeof(lf), &lf)) return nullptr;
        // GDI's compatible graphics mode expects escapement and orientation to be equal. The unit
        // is a tenth of a degree, so 900 is a quarter turn.
        lf.lfEscapement = lf.lfOrientation = m_nTextAngle;
        return CreateFontIndirectW(&lf);
    };
    const HFONT font = (HFONT)SendMessage(WM_GETFONT);
    m_hRotatedFont = turned(font);
    // Without a separate selected font the selected button gets its own turned copy of the plain
    // one. The two handles are thus never shared, and each can be deleted on its own.
    m_hRotatedSelectFont = turned(tab->GetSelectFontHandle() ? tab->GetSelectFontHandle() : font);
}

// Right side, wrapping and kept horizontal gives TCS_MULTILINE | TCS_VERTICAL | TCS_RIGHT |
// TCS_FIXEDWIDTH. In Win32 TCS_RIGHT and TCS_BOTTOM are the same bit, so it is TCS_VERTICAL that
// tells the right side from the bottom. The top, or an unknown side, adds no side bit.
DWORD Xe_MultiLineTabWin32::StyleFor(int side, int multiLine, int keepHoriz) {
    DWORD style = multiLine ? TCS_MULTILINE : 0;
    switch (side) {
    case XE_TAB_SIDE_LEFT: style |= TCS_VERTICAL; break;
    case XE_TAB_SIDE_RIGHT: style |= TCS_VERTICAL | TCS_RIGHT; break;
    case XE_TAB_SIDE_BOTTOM: style |= TCS_BOTTOM; break;
    default: break;
    }
    if ((side == XE_TAB_SIDE_LEFT || side == XE_TAB_SIDE_RIGHT) && keepHoriz) style |= TCS_FIXEDWIDTH;
    return style;
}

void Xe_MultiLineTabWin32::ApplyStyle() {
    Xe_Tab* tab = GetOwnerTab();
    if (!m_hWnd || !tab) return;
    auto* multi = static_cast<Xe_MultiLineTab*>(tab);
    const int side = multi->GetButtonSide();
    // The whole mask is removed before the new bits are added; otherwise a move from left to top
    // would leave TCS_VERTICAL behind.
    ModifyStyle(kStripBits, StyleFor(side, multi->GetMultiLine(), multi->GetKeepHoriz()));
    // Text on a vertical strip turns with it unless it is kept horizontal: upward on
    // the left, downward on the right.
    const bool turns = !multi->GetKeepHoriz() && (side == XE_TAB_SIDE_LEFT || side == XE_TAB_SIDE_RIGHT);
    SetTextAngle(!turns ? 0 : side == XE_TAB_SIDE_LEFT ? 900 : 2700);
    // The control lays its rows out again once it is told its size.
    RECT r;
    GetClientRect(&r);
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
    Relayout();
    Invalidate(TRUE);
}

// With "AB", a line break and a tab before "C", the second line is measured as eight blanks and
// "C"; the result is the wider line's width and the sum of both heights. Carriage returns are
// dropped so that they add no width. Without a window, or for an empty text, the extent is zero.
SIZE Xe_MultiLineTabWin32::MeasureText(const Xe_WString& text) {
    SIZE extent{0, 0};
    if (!m_hWnd || text.IsEmpty()) return extent;
    std::u16string plain;
    for (const WCHAR* c = text; *c; ++c) {
        if (*c == u'\r') continue;
        if (*c == u'\t')
            plain.append(8, u' ');
        else
            plain.push_back(*c);
    }
    HDC dc = ::GetDC(m_hWnd);
    if (!dc) return extent;
    // A fresh window DC holds the system font, so the control's font must be selected before
    // measuring. The old object goes back in before the DC is released.
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessage(WM_GETFONT));
    for (size_t start = 0;;) {
        const size_t end = plain.find(u'\n', start);
        const size_t length = (end == std::u16string::npos ? plain.size() : end) - start;
        SIZE line{0, 0};
        GetTextExtentPoint32W(dc, plain.c_str() + start, (int)length, &line);
        extent.cx = std::max(extent.cx, line.cx);
        extent.cy += line.cy;
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return extent;
}

// The qualified call goes straight to the control. This class's own SetItemSize would also place
// the pages, which Relayout does later as its last step.
void Xe_MultiLineTabWin32::SetSize(int width, int height) {
    CTabCtrl::SetItemSize(SIZE{width, height});
}

// Works from maxima already stored in the tab, so MeasureAll must have run. With an adjustment of
// 6, a 16 by 16 image and a 40 by 12 text, a vertical strip gets 46 and 22; kept horizontal, these
// swap to 22 and 46, and the minimum width becomes 22.
void Xe_MultiLineTabWin32::UpdateItemSize() {
    auto* tab = static_cast<Xe_MultiLineTab*>(GetOwnerTab());
    if (!m_hWnd || !tab) return;
    const int a = tab->GetSizeAdjust(), e = GetSystemMetrics(SM_CXEDGE), n = GetItemCount();
    const int iw = tab->GetMaxImageWidth(), ih = tab->GetMaxImageHeight();
    const int tw = tab->GetMaxTextWidth(), th = tab->GetMaxTextHeight();
    const int side = tab->GetButtonSide();
    if (side == XE_TAB_SIDE_LEFT || side == XE_TAB_SIDE_RIGHT) {
        if (n == 0) return;
        int along = 0, across = 0;
        // Images count only when both their dimensions are known; then the larger of image and
        // text wins on each axis. With no usable measure the size stays as it is and only the
        // minimum width is set.
        if (iw != 0 && ih != 0) {
            along = std::max(iw, tw) + a;
            across = std::max(ih, th) + a;
        } else if (tw != 0 && th != 0) {
            along = tw + a;
            across = th + a;
        } else {
            SetMinTabWidth(10);
            return;
        }
        // Text kept horizontal runs across the strip: its height goes along it.
        if (tab->GetKeepHoriz()) std::swap(along, across);
        SetSize(along, across);
        SetMinTabWidth(along);
        return;
    }
    if (iw == 0) SetMinTabWidth(10);
    if (n == 0) return;
    // A strip without buttons has returned already, so the division by n below is sound.
    if (GetRowCount() == 1 && tab->GetMultiLine() && !tab->GetFixedImage()) {
        // One row of free buttons shares the width out evenly.
        RECT client;
        GetClientRect(&client);
        const int width = client.right - client.left;
        if (width <= 20) return;
        const int edges = side == XE_TAB_SIDE_BOTTOM ? 0 : n * e;
        // With a width of 411, four buttons and an edge of 2, a top strip gives (411 - 8 - 11) / 4
        // = 98 each; at the bottom no edges are taken off, giving 100. Integer division leaves any
        // remainder unused.
        const int each = (width - edges - 11) / n;
        RECT first{};
        GetItemRect(0, &first);
        // Only the width is shared out; the height is what the control gives the first button now.
        SetSize(each, first.bottom - first.top);
        SetMinTabWidth(each);
        return;
    }
    if (iw > 0 && ih > 0) {
        SetSize(std::max(iw, tw) + a, std::max(ih, th) + a);
        if (tab->GetFixedImage()) SetMinTabWidth(std::max(iw, tw) + a);
    } else if (tw > 0 && th > 0) {
        SetSize(tw + a, th + a);
    } else {
        SetSize(0, 0);
    }
}

void Xe_MultiLineTabWin32::Relayout() {
    auto* tab = static_cast<Xe_MultiLineTab*>(GetOwnerTab());
    if (!m_hWnd || !tab) return;
    tab->MeasureAll([this](const Xe_WString& text) { return MeasureText(text); });
    UpdateItemSize();
    CalcPageRect(-1);
}

// While pages load, a full layout for each added button is skipped.
void Xe_MultiLineTabWin32::ButtonsChanged() {
    Xe_Tab* tab = GetOwnerTab();
    if (tab && !tab->IsLoadingPages()) Relayout();
}

void Xe_MultiLineTabWin32::ButtonTextChanged(const Xe_WString& text) {
    auto* tab = static_cast<Xe_MultiLineTab*>(GetOwnerTab());
    if (!tab) return;
    if (!tab->IsLoadingPages()) {
        Relayout();
        return;
    }
    // While pages load only the maxima grow, by the text's plain single-line extent;
    // the full measure follows once every page is in.
    if (!m_hWnd || text.IsEmpty()) return;
    HDC dc = ::GetDC(m_hWnd);
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessage(WM_GETFONT));
    SIZE extent{0, 0};
    GetTextExtentPoint32W(dc, text, text.GetLength(), &extent);
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    // Each dimension grows on its own: maxima of 30 by 12 and a text of 50 by 10 become 50 by 12.
    tab->RaiseTextMaxima(extent);
}

void Xe_MultiLineTabWin32::BeforeInsert() {
    auto* tab = static_cast<Xe_MultiLineTab*>(GetOwnerTab());
    if (!m_hWnd || !tab || GetRowCount() != 1 || !tab->GetMultiLine() || tab->GetFixedImage()) return;
    // A shared row is sized from the measures before the control places the new button,
    // so that it does not wrap on the old size; the adjustment comes after the insert.
    tab->MeasureAll([this](const Xe_WString& text) { return MeasureText(text); });
    const int iw = tab->GetMaxImageWidth(), ih = tab->GetMaxImageHeight();
    const int tw = tab->GetMaxTextWidth(), th = tab->GetMaxTextHeight();
    // The pair is taken whole from whichever is wider: an image of 32 by 16 against a text of 20
    // by 18 gives 32 by 16.
    const SIZE size = tw < iw ? SIZE{iw, ih} : SIZE{tw, th};
    SetSize(size.cx, size.cy);
    SetMinTabWidth(size.cx);
}

void Xe_MultiLineTabWin32::PlacePage(int index) {
    CalcPageRect(index);
}

// The pages are placed after the control has the new size, because their area is read from the
// button rectangles; the page in front is then redrawn.
void Xe_MultiLineTabWin32::SetItemSize(int width, int height) {
    CTabCtrl::SetItemSize(SIZE{width, height});
    CalcPageRect(-1);
    if (Xe_Tab* tab = GetOwnerTab())
        if (XeTabPage* page = tab->GetPage(GetCurSel())) page->Redraw(1);
}

// The page area is the client area inset by the border, with the strip's side cut at the inner
// edge of one button. For a 400 by 300 client, a border of 2 and a top button ending at 22, it is
// (2, 24, 398, 298). Without a window or an owner the result is empty and no page moves.
RECT Xe_MultiLineTabWin32::CalcPageRect(int index, bool settle) {
    RECT area{};
    Xe_Tab* tab = GetOwnerTab();
    if (!m_hWnd || !tab) return area;
    const int b = tab->GetBorder() == 1 ? 1 : GetSystemMetrics(SM_CXEDGE);
    // Adjusting the display rectangle settles the control's rows around the selection.
    int c = GetCurSel();
    if (settle) {
        RECT display = tab->GetRect();
        SendMessage(TCM_ADJUSTRECT, FALSE, (LPARAM)&display);
        SetCurSel(c);
    }
    // Without wrapping, the button with the smallest top is used instead of the selected one; the
    // strict comparison keeps the first among equals.
    if (!tab->GetMultiLine()) {
        int top = 0;
        for (int i = 0, n = GetItemCount(); i < n; ++i) {
            RECT r{};
            GetItemRect(i, &r);
            if (i == 0 || r.top < top) {
                top = r.top;
                c = i;
            }
        }
    }
    RECT button{};
    // With nothing selected the first button stands in. With no buttons the rectangle stays zero.
    if (GetItemCount() > 0) GetItemRect(c < 0 ? 0 : c, &button);
    GetClientRect(&area);
    const RECT client = area;
    switch (tab->GetButtonSide()) {
    case XE_TAB_SIDE_LEFT:
        area = RECT{client.left + b + button.right, client.top + b, client.right - b, client.bottom - b};
        break;
    case XE_TAB_SIDE_RIGHT:
        area = RECT{client.left + b, client.top + b, client.left + button.left, client.bottom - b};
        break;
    case XE_TAB_SIDE_BOTTOM:
        area = RECT{client.left + b, client.top + b, client.right - b, client.top + button.top};
        break;
    default:
        area = RECT{client.left + b, client.top + b + button.bottom, client.right - b, client.bottom - b};
        break;
    }
    const int width = area.right - area.left, height = area.bottom - area.top;
    for (int i = 0, n = GetItemCount(); i < n; ++i) {
        if (index >= 0 && i != index) continue;
        XeTabPage* page = PageOf(i);
        if (!page) continue;
        const RECT old = page->GetRect();
        // Painting calls this method too, so a page already in place is left alone and its window
        // is not moved again on each pass.
        if (EqualRect(&old, &area)) continue;
        // The rectangle is stored even while the page is in its init state; only the moving of its
        // window is held back.
        page->SetRect(area);
        if (!page->IsInit())
            if (HWND pageWnd = page->GetHandle()) ::MoveWindow(pageWnd, area.left, area.top, width, height, TRUE);
    }
    return area;
}

// ---- drawing a button

HFONT Xe_MultiLineTabWin32::ButtonFont(bool selected) {
    // The turned fonts exist only at a nonzero angle; level text uses the base window's choice.
    if (m_nTextAngle != 0) return GetRotatedFont(selected);
    return Xe_TabWin32::ButtonFont(selected);
}

int Xe_MultiLineTabWin32::PaintSide() const {
    const Xe_Tab* tab = GetOwnerTab();
    return tab ? tab->GetButtonSide() : XE_TAB_SIDE_TOP;
}

void Xe_MultiLineTabWin32::DrawItemFrame(LPDRAWITEMSTRUCT record) {
    Xe_Tab* tab = GetOwnerTab();
    if (!tab || !record || !record->hDC) return;
    const RECT& r = record->rcItem;
    DrawFrameLines(record, XeTabStripFrameLines(tab->GetTabButtonBorderStyle(), FramePlace(record), PaintSide(),
                                                r.left, r.top, r.right, r.bottom));
}

// Neither rectangle passed in is used. Widening by the border undoes the inset: the area (2, 24,
// 398, 298) becomes (0, 22, 400, 300), so the frame begins where the button ends.
RECT Xe_MultiLineTabWin32::PageFrameRect(const RECT&, const RECT&) {
    // The frame hugs the page area beside the buttons, whichever side they are on; placing
    // the area also moves every page into it.
    Xe_Tab* tab = GetOwnerTab();
    RECT r = CalcPageRect(-1, false);
    const int b = tab && tab->GetBorder() == 1 ? 1 : GetSystemMetrics(SM_CXEDGE);
    InflateRect(&r, b, b);
    return r;
}

RECT Xe_MultiLineTabWin32::ButtonBackRect(int index, const RECT& own) {
    Xe_Tab* tab = GetOwnerTab();
    const int side = tab ? tab->GetButtonSide() : XE_TAB_SIDE_TOP;
    // The button reaches into the page frame on its page side, but at the bottom.
    const int v = tab && tab->GetBorder() == 1 ? 1 : GetSystemMetrics(SM_CXEDGE);
    RECT area = own;
    if (side == XE_TAB_SIDE_TOP) area.bottom += v;
    if (side == XE_TAB_SIDE_LEFT) area.right += v;
    if (side == XE_TAB_SIDE_RIGHT) area.left -= v;
    return area;
}

void Xe_MultiLineTabWin32::DrawButtonText(HDC dc, const Xe_WString& text, const RECT& area, RECT textRect) {
    Xe_Tab* tab = GetOwnerTab();
    const int side = tab ? tab->GetButtonSide() : XE_TAB_SIDE_TOP;
    const bool across = side == XE_TAB_SIDE_LEFT || side == XE_TAB_SIDE_RIGHT;
    if (m_nTextAngle == 0) {
        // Level text stands line under line, the block centred as the buttons were
        // measured for it.
        int lines = 1;
        // Counts line breaks, and the pointer test covers a text that has no buffer.
        for (const WCHAR* c = text; c && *c; ++c) lines += *c == u'\n';
        SIZE zero{};
        GetTextExtentPoint32W(dc, u"0", 1, &zero);
        const int th = zero.cy * lines, height = area.bottom - area.top;
        RECT r{textRect.left, area.top, textRect.right, area.bottom};
        // Two lines of 12 in a height of 40 start 8 down, plus the system edge. DrawTextW heeds
        // DT_VCENTER only together with DT_SINGLELINE, so this offset is what centres the block
        // vertically.
        if (th < height) r.top += (height - th) / 2;
        r.top += GetSystemMetrics(SM_CYEDGE);
        DrawTextW(dc, text, text.GetLength(), &r, across ? DT_CENTER : DT_CENTER | DT_VCENTER);
        return;
    }
    if (!tab) return;
    // DrawRotatedText places baselines, so this alignment must be set before it runs; the former
    // one is put back for whoever uses the DC next.
    const UINT align = SetTextAlign(dc, TA_BASELINE);
    DrawRotatedText(dc, text, area, tab->GetButtonSide() == XE_TAB_SIDE_LEFT);
    SetTextAlign(dc, align);
}

void Xe_MultiLineTabWin32::DrawRotatedText(HDC dc, const Xe_WString& text, const RECT& rect, bool leftSide) {
    const int along = rect.bottom - rect.top, across = rect.right - rect.left;
    std::vector<std::u16string> lines(1);
    // An empty text has no buffer at all.
    const WCHAR* chars = text;
    for (const WCHAR* c = chars ? chars : u""; *c; ++c) {
        if (*c == u'\n')
            lines.emplace_back();
        else
            lines.back().push_back(*c);
    }
    SIZE zero{};
    GetTextExtentPoint32W(dc, u"0", 1, &zero);
    const int height = (int)zero.cy * (int)lines.size();
    // Lines stack inward from the outer edge: rightward on the left side, leftward on
    // the right; the first baseline sits a line's height in, less 2.
    const int inward = leftSide ? 1 : -1;
    int x = leftSide ? rect.left : rect.right;
    // A block too thick for the strip gets no centring and starts at the outer edge.
    if (height < across) x += inward * ((across - height) / 2);
    for (const std::u16string& line : lines) {
        SIZE extent{};
        // GDI reports the extent as if the text were level, so cx is the length along the strip
        // and cy the step from line to line.
        GetTextExtentPoint32W(dc, line.c_str(), (int)line.size(), &extent);
        x += inward * ((int)extent.cy - 2);
        int y = leftSide ? rect.bottom : rect.top;
        if (extent.cx < along) y += (leftSide ? -1 : 1) * ((along - (int)extent.cx) / 2);
        TextOutW(dc, x, y, line.c_str(), (int)line.size());
    }
}
