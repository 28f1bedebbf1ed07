// How the tab window paints: clipped to its buttons, arrows and page area, the buttons
// out of the selection first, the page frame, the buttons with images over it, and the
// selected button last; each button's face, image and text, and its frame of lines.
#include <xeport/sysparams.h>
#include <xeport/user.h>
#include <xeport/userdraw.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include <vector>

#include "components/XeTab/XeTabPage.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XePlatformLib/Xe_DrawHelpers.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "components/XeTab/Xe_Tab.h"
#include "components/XeTab/Xe_TabFrame.h"
#include "components/XeTab/Xe_TabImage.h"
#include "components/XeTab/Xe_TabWin32.h"

namespace {

// The transparent colour of page images.
constexpr COLORREF kImageKey = RGB(0, 128, 128);
// Longest button text in characters. DrawItem's buffer is one longer for the terminator, and its
// design-time text is cut to the same length.
constexpr int kMaxButtonText = 63;

// The word NULL in any letter case counts as no image, like an empty ID. OnPaintMsg sorts its
// passes by an empty ID alone, so this test only decides whether DrawItem loads a bitmap.
bool IsNoImage(const Xe_WString& id) {
    return id.IsEmpty() || id.CompareNoCase(u"NULL") == 0;
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    // An empty or inverted rectangle draws nothing, so callers may pass edges they have moved past
    // each other.
    if (r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

COLORREF Rgb(DWORD value, Xe_Tab* tab) {
    // A tab without an owner container still gets a colour, converted with a null platform global.
    Xe_Container* form = tab->GetOwnerContainer();
    return GetRGBColor(value, form ? form->GetPlatformGlobal() : nullptr);
}

// Sides of the strip, as TabButtonLocation numbers them.
constexpr int kSideLeft = 1, kSideRight = 2, kSideBottom = 3;

// Moves the button edge facing the page by d toward it (away for a negative d), and the
// outer edge by out away from the page.
RECT MoveEdges(RECT r, int side, int d, int out) {
    // The page lies right of a left strip, left of a right one, above a bottom one and below a top
    // one, which is why d is subtracted for the right and bottom sides. For a top button from 10
    // to 30, d = 2 and out = 1 give 9 to 32.
    switch (side) {
    case kSideLeft:
        r.right += d;
        r.left -= out;
        break;
    case kSideRight:
        r.left -= d;
        r.right += out;
        break;
    case kSideBottom:
        r.top -= d;
        r.bottom += out;
        break;
    default:
        r.bottom += d;
        r.top -= out;
        break;
    }
    return r;
}

// A button's rectangle as the first passes draw it: the frame sits on the page frame.
RECT PassRect(RECT r, int borderKind, int side) {
    // SelectedRect uses a shift two larger for each kind, so the selected button reaches two
    // pixels further to the page than its neighbours. Keep the two tables in step.
    const int d = borderKind == 1 ? -2 : borderKind == 2 || borderKind == 3 ? 0 : -1;
    return MoveEdges(r, side, d, 0);
}

// How far an unselected button's fill reaches toward the page beyond its drawing
// rectangle: over a flat frame line, short of the two lines of a raised or sunken one
// and of the one inner line of the edge kinds.
int UnselectedFillShift(int borderKind) {
    // This shift undoes what PassRect and DrawItem added before it. With a button bottom at 20 and
    // a system edge of 2, kind 1 goes 18, 19, 20, kind 2 goes 20, 22, 20, and kind 5 goes 19, 21,
    // 20; a kind from the default case ends at 21.
    switch (borderKind) {
    case 1: return 1;
    case 2:
    case 3: return -2;
    case 5:
    case 6: return -1;
    default: return 0;
    }
}

// The selected button stands out of the row and over the page frame.
RECT SelectedRect(RECT r, int borderKind, int side) {
    // For a top button from 0 to 20, kind 2 gives -1 to 22: one pixel outward, two over the page
    // frame.
    const int d = borderKind == 1 ? 0 : borderKind == 2 || borderKind == 3 ? 2 : 1;
    return MoveEdges(r, side, d, 1);
}

} // namespace

// Joins the button rectangles, the visible arrows and the page area into one region and gives it
// to the window. Pixels outside it are not shown, so whatever DrawItem draws beyond a button must
// be covered by the widening here.
void Xe_TabWin32::UpdateWindowRegion() {
    if (!m_hWnd) return;
    const int e = GetSystemMetrics(SM_CXEDGE);
    const int count = GetItemCount();
    // CombineRgn needs an existing destination region, so the union starts from an empty one.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const int selected = GetCurSel();
    Xe_Tab* tab = m_pOwnerTab;
    // Without an owner tab the strip is treated as a top one with fixed images.
    const int fixed = tab ? tab->GetFixedImage() : 1;
    const int side = tab ? tab->GetButtonSide() : 0;
    const bool vertical = side == 1 || side == 2;
    for (int i = 0; i < count; ++i) {
        RECT r{};
        GetItemRect(i, &r);
        XeTabPage* page = PageOf(i);
        const bool image = page && !page->GetImageID().IsEmpty();
        // An image button never grows outward, even when selected. With fixed images it grows by
        // one edge along the strip instead: 10 to 60 becomes 10 to 62 with an edge of 2.
        if (i == selected && !image) {
            // The selected button stands out away from the page.
            switch (side) {
            case 1: r.left -= e; break;
            case 2: r.right += e; break;
            case 3: r.bottom += e; break;
            default: r.top -= e; break;
            }
        } else if (image && fixed) {
            (vertical ? r.bottom : r.right) += e;
        }
        HRGN part = CreateRectRgn(r.left, r.top, r.right, r.bottom);
        CombineRgn(region, region, part, RGN_OR);
        // CombineRgn copies the shape into the union, so each part is still owned here and must be
        // deleted.
        DeleteObject(part);
    }
    if (m_upDown.m_hWnd && ::IsWindowVisible(m_upDown.m_hWnd)) {
        HRGN part = CreateRectRgn(m_upDownRect.left, m_upDownRect.top, m_upDownRect.right,
                                  m_upDownRect.bottom);
        CombineRgn(region, region, part, RGN_OR);
        DeleteObject(part);
    }
    RECT client;
    GetClientRect(&client);
    RECT area = client;
    // Wrapped rows end at the selected button's row, a single one at its first button.
    const int edgeButton = tab && tab->GetMultiLine() && selected >= 0 ? selected : 0;
    RECT r{};
    // With no buttons the area stays the whole client rectangle. Otherwise the strip's side is cut
    // off at the chosen button: a top button ending at 22 makes the page area start at 22. On the
    // right and bottom sides the area overlaps the button by one edge.
    if (count > 0 && GetItemRect(edgeButton, &r)) {
        switch (side) {
        case 1: area.left = r.right; break;
        case 2: area.right = r.left + e; break;
        case 3: area.bottom = r.top + e; break;
        default: area.top = r.bottom; break;
        }
    }
    HRGN page = CreateRectRgn(area.left, area.top, area.right, area.bottom);
    CombineRgn(region, region, page, RGN_OR);
    DeleteObject(page);
    // The same region again would only repaint the window, from its own paint.
    HRGN current = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn reports an error when the window has no region yet; that counts as different,
    // so the first region gets set.
    const bool same = GetWindowRgn(m_hWnd, current) != RGN_ERROR && EqualRgn(current, region);
    DeleteObject(current);
    if (same) {
        // The window has not taken this region over, so it has to be freed here.
        DeleteObject(region);
        return;
    }
    // The window owns the region from here on.
    SetWindowRgn(m_hWnd, region, TRUE);
}

// One record is filled for the page frame and copied for each button, then handed to DrawItem for
// the face and to DrawItemFrame for the lines. The passes paint over one another, so their order
// decides what stays visible at the overlaps.
LRESULT Xe_TabWin32::OnPaintMsg(WPARAM, LPARAM) {
    Hold hold(this);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (!dc) return 0;
    HFONT font = (HFONT)SendMessage(WM_GETFONT);
    // The previous font is kept so that both exits after this point can put it back before
    // EndPaint.
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    Xe_Tab* tab = m_pOwnerTab;

    RECT client;
    GetClientRect(&client);
    RECT display = client;
    // With FALSE the message turns the window rectangle into the display area below or beside the
    // buttons; PageFrameRect starts from the result.
    SendMessage(TCM_ADJUSTRECT, FALSE, (LPARAM)&display);
    DRAWITEMSTRUCT frame{};
    frame.CtlType = ODT_TAB;
    frame.CtlID = (UINT)GetDlgCtrlID();
    frame.itemID = (UINT)GetCurSel();
    frame.itemAction = ODA_DRAWENTIRE;
    frame.hwndItem = m_hWnd;
    frame.hDC = dc;
    frame.rcItem = PageFrameRect(client, display);
    const int side = PaintSide();

    const int count = GetItemCount();
    // With nothing to draw the window gets an empty region and disappears. The region is set only
    // when it is not empty already, because setting it asks for a repaint and would bring control
    // back here. The window owns the new region.
    if (count == 0 || !tab) {
        HRGN current = CreateRectRgn(0, 0, 0, 0);
        const int kind = GetWindowRgn(m_hWnd, current);
        DeleteObject(current);
        if (kind != NULLREGION) SetWindowRgn(m_hWnd, CreateRectRgn(0, 0, 0, 0), TRUE);
        if (oldFont) SelectObject(dc, oldFont);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    // With no selection, button 0 is left out of the first passes and drawn in the last one.
    const int selected = GetCurSel() < 0 ? 0 : GetCurSel();
    // Skips buttons scrolled out past the left edge. If none is left, first equals count and the
    // button loops do nothing.
    int first = 0;
    for (; first < count; ++first) {
        RECT r{};
        GetItemRect(first, &r);
        if (r.right >= 0) break;
    }
    int end = count;
    RECT last{};
    GetItemRect(count - 1, &last);
    // end is one past the last button that starts inside the client area. With a client width of
    // 100 and buttons 40 wide, the fourth starts at 120 and is dropped, the third starts at 80 and
    // stays, so end is 3.
    if (last.right >= client.right) {
        for (int i = count - 1; i >= 0; --i) {
            RECT r{};
            GetItemRect(i, &r);
            if (r.left <= client.right) {
                end = i + 1;
                break;
            }
        }
    }

    // An image shared by buttons stays loaded for the whole paint.
    Xe_Container* form = tab->GetOwnerContainer();
    std::vector<Xe_WString> seen;
    std::vector<HBITMAP> held;
    for (int i = first; i < end && form; ++i) {
        XeTabPage* page = PageOf(i);
        if (!page || page->GetImageID().IsEmpty()) continue;
        bool again = false;
        for (const Xe_WString& id : seen) again = again || id.Compare(page->GetImageID()) == 0;
        // The first sight of an ID is only noted; each repeat takes a bitmap from the form. For
        // IDs A, B, A, one bitmap of A is held, and it is given back after the last pass.
        if (!again)
            seen.push_back(page->GetImageID());
        else if (HBITMAP bitmap = form->CreateBitmap(page->GetImageID()))
            held.push_back(bitmap);
    }

    // A changed region makes Windows ask for another paint; that paint finds an equal region, and
    // the cycle ends.
    UpdateWindowRegion();
    const int kind = tab->GetBorder();
    // Works on a copy, so the frame's own rectangle stays intact for DrawPageFrame and for the
    // inner border drawn at the end.
    auto button = [&](int i, UINT state, const RECT& r) {
        DRAWITEMSTRUCT record = frame;
        record.itemID = (UINT)i;
        record.itemState = state;
        record.rcItem = r;
        record.itemData = (ULONG_PTR)PageOf(i);
        return record;
    };
    // Goes from the last button to the first, so where neighbours overlap the lower index ends up
    // on top.
    for (int i = end - 1; i >= first; --i) {
        if (i == selected) continue;
        XeTabPage* page = PageOf(i);
        if (!page || !page->GetImageID().IsEmpty()) continue;
        RECT r{};
        GetItemRect(i, &r);
        DRAWITEMSTRUCT record = button(i, 0, PassRect(r, kind, side));
        DrawItem(&record);
        DrawItemFrame(&record);
    }
    DrawPageFrame(&frame);
    // Once the tab has a measured image size, image buttons get no frame lines; the loop below
    // makes the same test for the unselected ones.
    const bool measured = tab->GetMaxImageWidth() > 0 || tab->GetMaxImageHeight() > 0;
    for (int i = end - 1; i >= first; --i) {
        if (i == selected) continue;
        XeTabPage* page = PageOf(i);
        if (!page || page->GetImageID().IsEmpty()) continue;
        RECT r{};
        GetItemRect(i, &r);
        DRAWITEMSTRUCT record = button(i, 0, PassRect(r, kind, side));
        DrawItem(&record);
        if (tab->GetMaxImageWidth() < 1 && tab->GetMaxImageHeight() < 1) DrawItemFrame(&record);
    }
    // The selected button may be scrolled out of view, in which case it is not drawn at all.
    if (selected >= first && selected < end) {
        RECT r{};
        GetItemRect(selected, &r);
        DRAWITEMSTRUCT record = button(selected, ODS_SELECTED, SelectedRect(r, kind, side));
        DrawItem(&record);
        XeTabPage* page = PageOf(selected);
        if (page && !(!page->GetImageID().IsEmpty() && measured)) DrawItemFrame(&record);
    }
    // Kind 1 gets an extra one-pixel line just inside the frame, in the current page's background
    // colour. It comes after the buttons, so it also covers what they drew there.
    if (kind == 1)
        if (XeTabPage* page = tab->GetPage(m_nCurrentIndex)) {
            RECT r = frame.rcItem;
            InflateRect(&r, -1, -1);
            const COLORREF c = Rgb(page->GetRealBKColor(), tab);
            DrawWindowBorder(dc, &r, 1, c, c, c, c, c);
        }
    if (oldFont) SelectObject(dc, oldFont);
    // These may be released only now, since DrawItem asks the form for the same images during the
    // passes.
    if (form)
        for (HBITMAP bitmap : held) form->DestroyBitmap(bitmap);
    EndPaint(m_hWnd, &ps);
    return 0;
}

RECT Xe_TabWin32::PageFrameRect(const RECT& client, const RECT& display) {
    RECT r = client;
    // Only the top follows the display area, starting two pixels above it; the other edges stay at
    // the client rectangle.
    r.top = display.top - 2;
    return r;
}

void Xe_TabWin32::DrawPageFrame(LPDRAWITEMSTRUCT record) {
    Xe_Tab* tab = m_pOwnerTab;
    if (!tab || !record || !record->hDC) return;
    // Kind 4 is drawn as kind 2, while the button rectangles still treat it as a kind of its own.
    const int kind = tab->GetBorder() == 4 ? 2 : tab->GetBorder();
    DrawWindowBorder(record->hDC, &record->rcItem, kind, Rgb(tab->GetRealBorderColor(), tab),
                     Rgb(tab->GetRealShadowColor(), tab), Rgb(tab->GetReal3dHilightColor(), tab),
                     Rgb(tab->GetRealDarkShadowColor(), tab), Rgb(tab->GetReal3dFaceColor(), tab));
}

// XeTabFrameLines works out the geometry from the border style, the button's place and the tab's
// border kind; DrawFrameLines then colours and fills the lines. The selected button's frame starts
// one pixel higher than its rectangle.
void Xe_TabWin32::DrawItemFrame(LPDRAWITEMSTRUCT record) {
    Xe_Tab* tab = m_pOwnerTab;
    if (!tab || !record || !record->hDC) return;
    const int place = FramePlace(record);
    const RECT& r = record->rcItem;
    const int t = place == XE_TAB_SELECTED ? r.top - 1 : r.top;
    DrawFrameLines(record, XeTabFrameLines(tab->GetTabButtonBorderStyle(), place, tab->GetBorder(), r.left, t,
                                           r.right, r.bottom));
}

// The place is relative to the live selection, not to the record's state. With no selection the
// index is -1, so each button counts as after it.
int Xe_TabWin32::FramePlace(LPDRAWITEMSTRUCT record) {
    const int index = (int)record->itemID;
    const int selected = GetCurSel();
    return index == selected ? XE_TAB_SELECTED : index < selected ? XE_TAB_BEFORE : XE_TAB_AFTER;
}

void Xe_TabWin32::DrawFrameLines(LPDRAWITEMSTRUCT record, const std::vector<Xe_TabFrameLine>& lines) {
    Xe_Tab* tab = m_pOwnerTab;
    if (!tab || !record || !record->hDC) return;
    const COLORREF light = (COLORREF)XeTabScaleColour(GetSysColor(COLOR_BTNFACE), 1.5, 1.0, 1.5);
    // The value -1 means that no selected background was set, and the tab's colour 3 takes its
    // place.
    const DWORD selBk = tab->GetBkSelColor() != (DWORD)-1 ? tab->GetBkSelColor() : tab->GetColor(3);
    for (const Xe_TabFrameLine& line : lines) {
        COLORREF c = 0;
        switch (line.colour) {
        case XE_TAB_LINE_BORDER: c = Rgb(tab->GetRealBorderColor(), tab); break;
        case XE_TAB_LINE_FACE: c = Rgb(tab->GetReal3dFaceColor(), tab); break;
        case XE_TAB_LINE_HILIGHT: c = Rgb(tab->GetReal3dHilightColor(), tab); break;
        case XE_TAB_LINE_DKSHADOW: c = Rgb(tab->GetRealDarkShadowColor(), tab); break;
        case XE_TAB_LINE_SHADOW: c = Rgb(tab->GetRealShadowColor(), tab); break;
        case XE_TAB_LINE_LIGHT: c = light; break;
        default: c = Rgb(selBk, tab); break;
        }
        // Lines are filled rectangles whose right and bottom edges are excluded, so a line one
        // pixel wide needs x1 = x0 + 1.
        Fill(record->hDC, RECT{line.x0, line.y0, line.x1, line.y1}, c);
    }
}

// Null means DrawItem keeps the font OnPaintMsg selected.
HFONT Xe_TabWin32::ButtonFont(bool selected) {
    return selected && m_pOwnerTab ? m_pOwnerTab->GetSelectFontHandle() : nullptr;
}

RECT Xe_TabWin32::ButtonBackRect(int index, const RECT& own) {
    // The strip's whole depth under the button, the end buttons to the frame's edge.
    RECT lastRect{};
    GetItemRect(GetItemCount() - 1, &lastRect);
    RECT area{own.left, 0, own.right, lastRect.bottom};
    const int e = GetSystemMetrics(SM_CXEDGE);
    // A lone button is both first and last and grows at both ends: 0 to 50 becomes -2 to 52 with
    // an edge of 2.
    if (index == 0) area.left -= e;
    if (index == GetItemCount() - 1) area.right += e;
    return area;
}

void Xe_TabWin32::DrawButtonText(HDC dc, const Xe_WString& text, const RECT&, RECT textRect) {
    DrawTextW(dc, text, text.GetLength(), &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// Draws one button from back to front: form background, image or plain fill, focus rectangle,
// text. Only the index, DC and rectangle are taken from the record; the state is worked out
// afresh, so setting itemState alone changes nothing here.
void Xe_TabWin32::DrawItem(LPDRAWITEMSTRUCT record) {
    Xe_Tab* tab = m_pOwnerTab;
    if (!tab || !record || !record->hDC || (int)record->itemID < 0) return;
    HDC dc = record->hDC;
    const int index = (int)record->itemID;
    const int side = PaintSide();
    const bool byButton = PaintsByButton();
    // A copy is adjusted, so DrawItemFrame later still sees the rectangle the pass chose.
    RECT rc = record->rcItem;
    if (!byButton)
        rc.bottom += GetSystemMetrics(SM_CYEDGE);
    else // the button reaches into the page frame on its page side
        rc = MoveEdges(rc, side, tab->GetBorder() == 1 ? 1 : GetSystemMetrics(SM_CXEDGE), 0);
    const bool isSelected = index == GetCurSel();
    HGDIOBJ oldFont = nullptr;
    if (HFONT font = ButtonFont(isSelected)) oldFont = SelectObject(dc, font);

    // Zeroed first, so the text is empty if GetItem writes nothing.
    WCHAR buffer[kMaxButtonText + 1] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = kMaxButtonText + 1;
    GetItem(index, &item);
    Xe_WString text(buffer);
    XeTabPage* page = PageOf(index);
    Xe_Container* form = tab->GetOwnerContainer();
    if (tab->IsDesignTime() && page && !page->GetDomainID().IsEmpty() && form)
        if (const Xe_DomainElement* domain = form->GetDomainElement(page->GetDomainID()))
            text = domain->GetText().GetLength() > kMaxButtonText ? domain->GetText().Left(kMaxButtonText)
                                                                  : domain->GetText();

    RECT own{};
    GetItemRect(index, &own);
    const RECT area = ButtonBackRect(index, own);
    SetBkMode(dc, TRANSPARENT);
    // Painted under images too, so their transparent pixels show the form's background.
    if (form) Fill(dc, area, Rgb(form->GetRealBKColor(), tab));

    // 1 is plain, 2 under the mouse, 3 selected, 4 disabled, and disabled wins over selected. The
    // number also picks the part of the image to draw.
    int state = 1;
    if (!IsItemEnabled(index)) {
        state = 4;
    } else if (isSelected) {
        state = 3;
    } else if (m_bMouseOverColorSet && index == m_nHoverIndex) {
        // The stored hover index is checked against the real cursor position, and a cursor over
        // the arrows does not count as over the button beneath them. Without arrows the rectangle
        // stays empty and excludes nothing.
        POINT cursor{};
        GetCursorPos(&cursor);
        RECT screen = own;
        ::MapWindowPoints(m_hWnd, nullptr, (LPPOINT)&screen, 2);
        RECT arrows{};
        if (m_upDown.m_hWnd) {
            ::GetWindowRect(m_upDown.m_hWnd, &arrows);
            OffsetRect(&arrows, 1, 1);
        }
        state = PtInRect(&screen, cursor) && !PtInRect(&arrows, cursor) ? 2 : 1;
    }

    bool drawn = false;
    // Where the text goes: beside an unscaled image only over the image.
    RECT textBox = area;
    const Xe_WString& imageId = ItemImageId(index);
    if (!m_itemImageIds.empty() && !IsNoImage(imageId) && form) {
        if (HBITMAP bitmap = form->CreateBitmap(imageId)) {
            BITMAP info{};
            GetObjectW(bitmap, sizeof(info), &info);
            const int edge = page ? page->GetImageEdgeWidth() : 0;
            // The image holds four states side by side: at a width of 80 each is 20 wide, and the
            // selected state starts at 40.
            const int w = info.bmWidth / 4;
            if (byButton && tab->GetFixedImage()) {
                // An image narrower than four pixels has no whole state to draw, and the text then
                // keeps the full area.
                if (w > 0) {
                    DrawTransparentBitmap(dc, bitmap, area.left, area.top, kImageKey, (state - 1) * w, 0, w,
                                          info.bmHeight);
                    textBox.right = area.left + w;
                }
            } else if (byButton) {
                // The image stretches over the button's whole face.
                const bool down = side == kSideLeft || side == kSideRight;
                // Slices whose size does not change are copied directly; the others are stretched.
                for (const Xe_TabImageSlice& c :
                     XeTabImageSlices(info.bmWidth, info.bmHeight, state - 1, edge,
                                      page ? page->GetImageEdgeHeight() : 0, tab->GetSizeAdjust(),
                                      index == GetItemCount() - 1, down, area.left, area.top, area.right,
                                      area.bottom))
                    if (c.srcWidth == c.dstWidth && c.srcHeight == c.dstHeight)
                        DrawTransparentBitmap(dc, bitmap, c.dstX, c.dstY, kImageKey, c.srcX, c.srcY, c.srcWidth,
                                              c.srcHeight);
                    else
                        DrawStrechTransparentBitmap(dc, bitmap, c.dstX, c.dstY, c.dstWidth, c.dstHeight, kImageKey,
                                                    c.srcX, c.srcY, c.srcWidth, c.srcHeight);
            } else {
                for (const Xe_TabImageBlit& blit :
                     XeTabImageBlits(info.bmWidth, state - 1, tab->GetFixedImage(), edge, tab->GetSizeAdjust(),
                                     own.left, own.right))
                    if (blit.srcWidth == blit.dstWidth)
                        DrawTransparentBitmap(dc, bitmap, blit.dstX, own.top, kImageKey, blit.srcX, 0, blit.srcWidth,
                                              info.bmHeight);
                    else
                        DrawStrechTransparentBitmap(dc, bitmap, blit.dstX, own.top, blit.dstWidth, info.bmHeight,
                                                    kImageKey, blit.srcX, 0, blit.srcWidth, info.bmHeight);
            }
            form->DestroyBitmap(bitmap);
            // Set as soon as the bitmap was loaded. From here on the plain fill is skipped, and so
            // is the focus rectangle of a selected button.
            drawn = true;
        }
    }

    RECT textRect = area;
    SIZE zero{};
    GetTextExtentPoint32W(dc, u"0", 1, &zero);
    // Lowers the top by half the spare height, plus one edge. An area 24 high with text 16 high
    // and an edge of 2 gives a top of 6.
    if (zero.cy < area.bottom - area.top) textRect.top += (area.bottom - area.top - zero.cy) / 2;
    textRect.top += GetSystemMetrics(SM_CYEDGE);
    COLORREF colour;
    if (state == 4) {
        colour = GetSysColor(COLOR_GRAYTEXT);
    } else if (state == 3) {
        // Inset at both ends along the strip.
        if (side == kSideLeft || side == kSideRight) {
            rc.top += 2;
            rc.bottom -= 2;
        } else {
            rc.left += 2;
            rc.right -= 2;
        }
        if (!drawn) {
            const DWORD back = tab->GetBkSelColor() != (DWORD)-1 ? tab->GetBkSelColor() : tab->GetRealBKColor();
            Fill(dc, rc, Rgb(back, tab));
            // The tab shows its focus while the control or the page child it keeps has it;
            // a button-painted tab only while the control has it and is its form's focus.
            const bool focused = byButton ? ::GetFocus() == m_hWnd && form && form->GetFocusedHwnd() == m_hWnd
                                          : ::GetFocus() == m_hWnd || m_hFocusChild == m_hWnd;
            if (focused) {
                RECT focus{rc.left, rc.top + 2, rc.right, rc.bottom - 3};
                // Away from the page on the other sides; the edge borders reach one further.
                const int kind = tab->GetBorder();
                // d evens out how far rc already reaches into the page. For a selected top button
                // painted by button with its bottom at 20 and an edge of 2, kind 2 has rc end at
                // 24 and the focus at 21, kind 5 at 23 and 21, kind 1 at 21 and 20.
                const int d = kind == 5 || kind == 6 ? 1 : kind == 1 ? 2 : 0;
                if (side == kSideLeft) focus = RECT{rc.left + 1, rc.top, rc.right + d - 3, rc.bottom};
                if (side == kSideRight) focus = RECT{rc.left - d + 4, rc.top, rc.right - 1, rc.bottom};
                if (side == kSideBottom) focus = RECT{rc.left, rc.top - d + 4, rc.right, rc.bottom - 1};
                if (side == 0 && byButton) focus = RECT{rc.left, rc.top + 1, rc.right, rc.bottom + d - 3};
                // DrawFocusRect inverts pixels, so a second call on the same place would erase it;
                // the fill just before gives it a fresh ground.
                DrawFocusRect(dc, &focus);
            }
        }
        colour = m_bSelTextColorSet ? m_selTextColor : GetSysColor(COLOR_BTNTEXT);
    } else {
        if (!drawn) Fill(dc, !byButton ? rc : MoveEdges(rc, side, UnselectedFillShift(tab->GetBorder()), 0),
                         Rgb(tab->GetRealBKColor(), tab));
        // While m_bHoverActive is set, the hovered button keeps the mouse-over text colour even if
        // the cursor check above gave state 1.
        if (state == 2 || (m_bMouseOverColorSet && m_bHoverActive && index == m_nHoverIndex))
            colour = m_mouseOverColor;
        else
            colour = Rgb(tab->GetRealColor(), tab);
    }
    // Only an image on a button-painted tab supplies the text's limits; otherwise they come from
    // rc, which is two pixels narrower at each end for a selected top or bottom button.
    textRect.left = drawn && byButton ? textBox.left : rc.left;
    textRect.right = drawn && byButton ? textBox.right : rc.right;
    SetTextColor(dc, colour);
    DrawButtonText(dc, text, textBox, textRect);
    AttachUpDown();
    // The selection font must leave the DC here, or the next button would be drawn with it.
    if (oldFont) SelectObject(dc, oldFont);
}
