// One cell of the grid window: its background, its content by display type, the
// expand button, the background image, the lines; the text placement rules, the
// default colours, the image cache and the expand button's press states.
#include "grid/view/Xe_GridWin32.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include "XeClassLib/Xe_Currency.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DrawHelpers.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "grid/model/Xe_Grid.h"

namespace {

// The colour left transparent in every bitmap drawn in a cell.
constexpr COLORREF kTransparent = RGB(0, 128, 128);

// DrawCell tests these values as bits. 32 to 34 have 0x20 set and 0x10 clear, while 48 to 50 have
// both set, so a new value must be numbered with that test in mind.
enum {
    TYPE_DEFAULT = 16,
    TYPE_NUMBER = 17,
    TYPE_TEXT = 18,
    TYPE_EXPONENT = 19,
    TYPE_DATE = 20,
    TYPE_CURRENCY = 21,
    TYPE_NUMBEREXP = 22,
    TYPE_CHECKBOX = 32,
    TYPE_COMBO = 33,
    TYPE_BUTTON = 34,
    TYPE_IMAGE = 48,
    TYPE_BAR = 49,
    TYPE_BAR_NOTEXT = 50,
    TYPE_NULL = 153,
};

// The codes are compared with m_LineTypeCode. DrawBorder uses them to choose and shorten lines,
// and DrawCell uses them to widen the background where no line will cover the edge pixel.
enum { LINE_DEFAULT = 0, LINE_ONLYVERT = 1, LINE_ONLYHORZ = 2, LINE_EXVERT = 3, LINE_EXHORZ = 4,
       LINE_NONE = 5 };

// An inverted rectangle counts as empty too. That matters after the class's own IntersectRect,
// which can leave right below left.
bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// An opaque ExtTextOutW with no characters paints the rectangle in the background colour, so no
// brush has to be created and freed. The previous background colour is put back, so a colour the
// caller has set survives the call.
void Fill(HDC dc, const RECT& r, COLORREF colour) {
    if (Empty(r)) return;
    const COLORREF old = SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
    DrawLine(dc, x1, y1, x2, y2, colour, 1, PS_SOLID);
}

// The modes add to the alignment flags and differ in how a line may break: 1 also forbids a break
// at a full-width character, and 3 lays text out like a multi-line edit control. An unknown mode
// gives 0, and then the text breaks at its own newlines but not at words.
UINT WrapFlags(int wordWrap) {
    switch (wordWrap) {
    case 1:
        return DT_WORDBREAK | DT_NOFULLWIDTHCHARBREAK;
    case 2:
        return DT_WORDBREAK;
    case 3:
        return DT_WORDBREAK | DT_EDITCONTROL;
    default:
        return 0;
    }
}

// DT_LEFT is zero, so left alignment can't be tested with a mask. Code that needs to know must
// check that both DT_CENTER and DT_RIGHT are absent, as DrawCellText does.
UINT AlignFlags(int hAlign) {
    return hAlign == 1 ? DT_CENTER : hAlign == 2 ? DT_RIGHT : DT_LEFT;
}

// A null handle or a failed GetObjectW gives 0 by 0, which callers use as their sign that there is
// nothing to draw.
SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP bm{};
    if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm)) return SIZE{0, 0};
    return SIZE{bm.bmWidth, bm.bmHeight};
}

// A bitmap placed in a cell by alignment (0 centre, 1 left, 2 right, 3 stretch),
// vertically centred, cut to the cell; a part of the bitmap's width (a strip state)
// when srcWidth > 0.
void PlaceBitmap(HDC dc, HBITMAP bitmap, const RECT& cell, int align, int srcX, int srcWidth) {
    SIZE size = BitmapSize(bitmap);
    if (size.cx <= 0 || size.cy <= 0 || Empty(cell)) return;
    // From here on the width is that of one strip state, so alignment and cutting work on the
    // state and not on the whole strip.
    if (srcWidth > 0) size.cx = srcWidth;
    const int w = cell.right - cell.left, h = cell.bottom - cell.top;
    if (align == 3) {
        DrawStrechTransparentBitmap(dc, bitmap, cell.left, cell.top, w, h, kTransparent, srcX, 0,
                                    size.cx, size.cy);
        return;
    }
    int x, sx = srcX, cw = size.cx;
    // A bitmap wider than the cell ignores its alignment: it starts at the left edge and loses its
    // right part. For example, 40 pixels in a cell of 30 draw the first 30. The height is treated
    // the same way below, keeping the top.
    if (size.cx > w) {
        x = cell.left;
        cw = w;
    } else if (align == 1) {
        x = cell.left;
    } else if (align == 2) {
        x = cell.right - size.cx;
    } else {
        // Half of the free width goes to the left: a bitmap of 20 in a cell of 30 starts 5 pixels
        // in.
        x = cell.left + (w - size.cx) / 2;
    }
    int y, sy = 0, ch = size.cy;
    if (size.cy > h) {
        y = cell.top;
        ch = h;
    } else {
        y = cell.top + (h - size.cy) / 2;
    }
    DrawTransparentBitmap(dc, bitmap, x, y, kTransparent, sx, sy, cw, ch);
}

} // namespace

// ---- colours

DWORD Xe_GridWin32::GetDefBKColor(int kind) {
    // Kind 1 gives the 3D face colour and kind 2 the highlight colour, whether or not the grid is
    // enabled. The other kinds depend on the enabled state.
    Xe_Grid& g = *m_pGrid;
    if (kind == 1) return g.GetReal3dFaceColor();
    if (kind == 2) return g.GetRealHilightColor();
    return g.GetEnable() ? g.GetRealWindowColor() : g.GetRealDisableBKColor();
}

DWORD Xe_GridWin32::GetDefColor(int kind) {
    // Kind 2 ignores the enabled state. Kind 3 and the remaining kinds share the same colour while
    // the grid is disabled.
    Xe_Grid& g = *m_pGrid;
    if (kind == 3) return g.GetEnable() ? g.GetReal3dLightColor() : g.GetRealDisableColor();
    if (kind == 2) return g.GetRealHilightTextColor();
    return g.GetEnable() ? g.GetRealColor() : g.GetRealDisableColor();
}

// XE_GRID_NOCOLOR means that no colour was set, and the default for the kind replaces it. The
// result then goes through GetRGBColor with the container's platform data, which is null when the
// grid has no container.
COLORREF Xe_GridWin32::GetRealBKColor(int kind, DWORD color) {
    Xe_Container* container = m_pGrid->GetOwnerContainer();
    Xe_PlatformGlobal* global = container ? container->GetPlatformGlobal() : nullptr;
    return GetRGBColor(color != XE_GRID_NOCOLOR ? color : GetDefBKColor(kind), global);
}

// Works like GetRealBKColor but falls back on GetDefColor, so the same kind number gives a
// matching pair of background and text colours.
COLORREF Xe_GridWin32::GetRealColor(int kind, DWORD color) {
    Xe_Container* container = m_pGrid->GetOwnerContainer();
    Xe_PlatformGlobal* global = container ? container->GetPlatformGlobal() : nullptr;
    return GetRGBColor(color != XE_GRID_NOCOLOR ? color : GetDefColor(kind), global);
}

// Null and empty text count as one line, and a trailing newline adds one more. "a\r\nb" gives 2,
// because the carriage return isn't counted. DrawCellText splits at the same character, so the
// height it computes fits the number of pieces it draws.
int Xe_GridWin32::GetLineCount(const WCHAR* text) {
    int lines = 1;
    for (const WCHAR* p = text; p && *p; ++p)
        if (*p == u'\n') ++lines;
    return lines;
}

// Code 2 asks for right to left, code 1 for left to right, and code 3 follows the language of the
// current locale. In a window with WS_EX_LAYOUTRTL the device context is mirrored and the flags
// work the other way round, so there they are returned for left-to-right text. Other codes add
// nothing.
UINT Xe_GridWin32::GetDrawRtlStyle(int code) {
    const bool layoutRtl = m_hWnd && (::GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    Xe_Container* container = m_pGrid ? m_pGrid->GetOwnerContainer() : nullptr;
    const bool rtlLang = container && container->IsRtlLang(container->GetCurrentLcid());
    if (!layoutRtl) {
        if (code == 2 || (code == 3 && rtlLang)) return DT_RIGHT | DT_RTLREADING;
    } else {
        if (code == 1 || (code == 3 && !rtlLang)) return DT_RIGHT | DT_RTLREADING;
    }
    return 0;
}

// ---- image cache

HBITMAP Xe_GridWin32::GetBitmap(const Xe_WString& imageId) {
    // The list is searched first, so an image used by many cells is created once while its entry
    // stays in the list. Callers in the drawing code don't delete the handle they get, since later
    // cells will use it again.
    const int at = m_BitmapList.FindBitmap(imageId);
    if (at >= 0) {
        const Xe_GridBitmap* entry = m_BitmapList.GetItem(at);
        return entry ? entry->m_hBitmap : nullptr;
    }
    Xe_Container* container = m_pGrid ? m_pGrid->GetOwnerContainer() : nullptr;
    Xe_GridBitmap entry;
    entry.m_ImageID = imageId;
    // The entry is added below even when this handle is null, so an image that couldn't be created
    // takes a place in the list as well. Callers must expect a null result.
    entry.m_hBitmap = container ? container->CreateBitmap(imageId) : nullptr;
    m_BitmapList.Add(entry);
    return entry.m_hBitmap;
}

// ---- rectangles

int Xe_GridWin32::DeflateCellRect(RECT& rect, int suppressLine, int lineCode, int vertical) {
    // Codes 1 and 65 give up one pixel on the right and one at the bottom for the lines:
    // 0,0,100,20 becomes 0,0,99,19. With suppressLine set just one of them goes, the right one if
    // vertical is set and the bottom one otherwise. Codes 2 and 3 have an edge around the cell and
    // lose a pixel on all four sides.
    if (lineCode == 1 || lineCode == 65) {
        if (!suppressLine || vertical) rect.right -= 1;
        if (!suppressLine || !vertical) rect.bottom -= 1;
    } else if (lineCode == 2 || lineCode == 3) {
        InflateRect(&rect, -1, -1);
    }
    return 0;
}

// This undoes DeflateCellRect when called with the same last three arguments. The conditions in
// the two methods must change together, or a rectangle sent through both will drift by a pixel.
int Xe_GridWin32::InflateCellRect(RECT& rect, int suppressLine, int lineCode, int vertical) {
    if (lineCode == 1 || lineCode == 65) {
        if (!suppressLine || vertical) rect.right += 1;
        if (!suppressLine || !vertical) rect.bottom += 1;
    } else if (lineCode == 2 || lineCode == 3) {
        InflateRect(&rect, 1, 1);
    }
    return 0;
}

// Unlike the Win32 function of the same name, this doesn't zero the result when the rectangles
// don't meet; it can leave right below left or bottom below top. Fill ignores such a rectangle.
int Xe_GridWin32::IntersectRect(RECT& rect, const RECT& clip) {
    rect.left = std::max(rect.left, clip.left);
    rect.top = std::max(rect.top, clip.top);
    rect.right = std::min(rect.right, clip.right);
    rect.bottom = std::min(rect.bottom, clip.bottom);
    return 0;
}

// ---- lines

int Xe_GridWin32::DrawBorder(HDC dc, const RECT& rect, int suppressLine, int flags, int lineCode,
                             DWORD lineColor, int borderFlags, DWORD endLineColor,
                             DWORD vLineColor, DWORD bkColor) {
    if (lineCode == 0) return 0;
    // Codes other than 0 and 1 draw a 3D edge with DrawEdge and ignore the line type and all the
    // line colours.
    if (lineCode != 1) {
        UINT sides = 0;
        // The number tells which neighbours the cell is joined to, and the shared side is left
        // out. Positive values are vertical runs: 1 is open below, 2 open above, 3 open on both.
        // Negative values are horizontal runs: -1 is open to the right, -2 to the left, -3 on
        // both. DrawCell reads its suppression argument the same way.
        switch (flags) {
        case 0: sides = BF_RECT; break;
        case 1: sides = BF_LEFT | BF_TOP | BF_RIGHT; break;
        case 2: sides = BF_LEFT | BF_BOTTOM | BF_RIGHT; break;
        case 3: sides = BF_LEFT | BF_RIGHT; break;
        case -1: sides = BF_LEFT | BF_TOP | BF_BOTTOM; break;
        case -2: sides = BF_TOP | BF_RIGHT | BF_BOTTOM; break;
        case -3: sides = BF_TOP | BF_BOTTOM; break;
        default: return 0;
        }
        RECT r = rect;
        DrawEdge(dc, &r, lineCode == 2 ? BDR_RAISEDINNER : BDR_SUNKENOUTER, sides);
        return 0;
    }
    const Xe_Grid& g = *m_pGrid;
    const int type = g.m_LineTypeCode;
    const bool rightmost = (borderFlags & 2) != 0;
    // The line at the far right is left out when the columns fill the width or the horizontal
    // scroll bar is shown, provided that no end line is configured.
    const bool hideEnd = rightmost && (g.m_AutoFit || m_HScrollShown) && g.m_AutoFitEndLineCode == 0;
    const bool intoRight = flags == -1 || flags == -3;
    const bool noRight = type == LINE_ONLYHORZ || intoRight || hideEnd;
    // The right line normally stops one pixel above the bottom, leaving the corner to the
    // horizontal line or to the dot at the end. It runs the full height for the rightmost cell,
    // for the line types that favour verticals, and when suppressLine is 1.
    const bool longRight = rightmost || type == LINE_ONLYVERT || type == LINE_EXVERT || suppressLine == 1;
    if (!noRight) {
        const COLORREF colour = rightmost ? endLineColor : vLineColor;
        Line(dc, rect.right - 1, rect.top, rect.right - 1, longRight ? rect.bottom : rect.bottom - 1,
             colour);
    }
    const bool intoBelow = flags == 1 || flags == 3;
    if (type != LINE_ONLYVERT && !intoBelow) {
        // The bottom line gives up its last pixel where a vertical line or the corner dot takes
        // that place. It keeps its full length when the cell continues to the right, when
        // horizontals are favoured, or when the end line is hidden.
        const bool shortened = !intoRight && type != LINE_ONLYHORZ && type != LINE_EXHORZ && !hideEnd;
        COLORREF colour = lineColor;
        // Bit 1 of borderFlags switches the bottom line to the end colour. If a right line is
        // drawn and verticals are favoured, the bottom line takes the vertical colour instead,
        // which keeps the two consistent where they meet.
        if (borderFlags & 1) {
            colour = endLineColor;
            if (!noRight && (type == LINE_EXVERT || suppressLine == 1)) colour = vLineColor;
        }
        Line(dc, rect.left, rect.bottom - 1, shortened ? rect.right - 1 : rect.right, rect.bottom - 1,
             colour);
    }
    // This must come after both lines. In the rightmost cell, for example, the right line runs
    // through the corner, and the background dot then cuts it there.
    if (type == LINE_DEFAULT) SetPixelV(dc, rect.right - 1, rect.bottom - 1, bkColor);
    return 0;
}

int Xe_GridWin32::DrawSummaryBorder(HDC dc, DWORD lineColor, DWORD) {
    Xe_Grid& g = *m_pGrid;
    // The separate line above the summary band is needed just when that band exists, isn't at the
    // top, and the header has some height and the plain border style.
    if (g.GetSummRowSpans() <= 0 || g.m_HeadHeight <= 0 || g.m_TopSummary ||
        g.m_HeadBorderCode != 1)
        return 0;
    for (int i = 0, n = g.m_SummCells.Count(); i < n; ++i) {
        const Xe_GridCell* c = g.m_SummCells.GetItem(i);
        // Cells in the first summary row are enough, since the line belongs to the band's upper
        // edge. The line is drawn at r.top - 1, one pixel outside the cell, and in pieces, one for
        // each cell that has a visible rectangle.
        if (!c || c->m_Row != 0 || c->m_Col < 0) continue;
        int unused;
        const RECT r = g.GetCellRect(c, g.m_ColUnits, unused, nullptr, -2, -1, 0, 0, 0, 0);
        if (Empty(r)) continue;
        Line(dc, r.left, r.top - 1, r.right - 1, r.top - 1, lineColor);
    }
    return 0;
}

// ---- text

void Xe_GridWin32::DrawCellText(HDC dc, const RECT& visible, RECT textRect, int hAlign, int vCode,
                                const Xe_WString& text, int rtlCode, Xe_GridCell*, int, int, int) {
    // The height of "0" in the font now selected serves as the line height, so the caller must
    // select the cell's font before calling. The two measures are kept in members and are
    // overwritten by each call.
    SIZE zero{};
    GetTextExtentPoint32W(dc, u"0", 1, &zero);
    m_TextHeight = zero.cy;
    m_CharWidth = zero.cx;
    const int lines = GetLineCount(text);
    const int textHeight = lines * m_TextHeight;
    const int visibleHeight = visible.bottom - visible.top;
    // Code 0 is top and 8 is bottom, each with a margin of 3 pixels; other codes centre the text.
    // A text 16 high in a space of 40 moves down by (40 - 16 + 1) / 2 = 12. Text too tall for the
    // space starts near the top, so its first line stays in view.
    if (vCode == 0) {
        textRect.top += 3;
    } else if (vCode == 8) {
        textRect.top = textHeight + 3 < visibleHeight ? visible.bottom - textHeight - 3
                                                      : visible.top + 3;
    } else if (textHeight < visibleHeight) {
        textRect.top += (visibleHeight - textHeight + 1) / 2;
    }
    std::u16string body;
    // Carriage returns would otherwise reach DrawTextW inside the pieces split at newlines. Tabs
    // become eight spaces because the calls below don't pass DT_EXPANDTABS. Newlines are kept, so
    // the line count taken above still holds.
    for (const WCHAR* p = text; p && *p; ++p) {
        if (*p == u'\r') continue;
        if (*p == u'\t') body += u"        ";
        else body += *p;
    }
    UINT flags = AlignFlags(hAlign);
    const UINT rtl = GetDrawRtlStyle(rtlCode);
    // Right alignment and a right-to-left layout cancel out: the text is drawn from the left side,
    // without the right-to-left flags. Left-aligned text gets DT_RIGHT from the layout and moves
    // to the right side.
    if ((flags & DT_RIGHT) && (rtl & DT_RTLREADING)) flags &= ~DT_RIGHT;
    else flags |= rtl;
    // The margin of 2 pixels goes on the side the text is anchored to, so it must be applied after
    // the layout has settled the final side. Centred text gets none.
    if (flags & DT_RIGHT) textRect.right -= 2;
    else if (!(flags & DT_CENTER)) textRect.left += 2;
    // Here a and b are the left and right ends the text would have in the visible rectangle, to be
    // compared with the room in textRect. Right-aligned text 30 wide in a space from 0 to 100 has
    // b = 98 and a = 68, so textRect shrinks to 68 to 99. Centred text whose two rectangles have
    // the same sides skips this step.
    if (visible.left != textRect.left || visible.right != textRect.right) {
        RECT measure{0, 0, 0x7fff, 0x7fff};
        DrawTextW(dc, body.c_str(), (int)body.size(), &measure, DT_CALCRECT);
        const int w = measure.right - measure.left;
        const int vw = visible.right - visible.left;
        int a, b;
        if (flags & DT_CENTER) {
            a = visible.left + vw / 2 - w / 2;
            b = visible.left + w / 2 + vw / 2;
        } else if (flags & DT_RIGHT) {
            b = textRect.right;
            a = b - w;
        } else {
            a = visible.left + 2;
            b = visible.left + w;
        }
        const bool leftOut = a < textRect.left, rightOut = b > textRect.right;
        // If just the left end sticks out, the text is anchored at its right end and loses its
        // beginning. If just the right end sticks out, it is anchored at the left and loses its
        // end. When both stick out, the alignment and rectangle stay as they are.
        if (leftOut && !rightOut) {
            if (!(flags & (DT_CENTER | DT_RIGHT))) textRect.left -= 2;
            textRect.left = std::max<LONG>(textRect.left, b - w);
            textRect.right = b;
            flags = (flags & ~(DT_CENTER | DT_LEFT)) | DT_RIGHT;
        } else if (!leftOut && rightOut) {
            if (flags & DT_RIGHT) textRect.right += 2;
            textRect.left = a;
            flags &= ~(DT_CENTER | DT_RIGHT);
        } else if (!leftOut && !rightOut) {
            textRect.left = a;
            textRect.right = b + 1;
        }
    }
    // The margins and shifts above can turn a very narrow or low rectangle inside out; nothing is
    // drawn then.
    if (textRect.right < textRect.left || textRect.bottom < textRect.top) return;
    if (lines == 1) {
        DrawTextW(dc, body.c_str(), (int)body.size(), &textRect, flags | DT_NOPREFIX);
        return;
    }
    // Each piece between newlines is drawn one line height lower. The test uses <= so that a piece
    // after a trailing newline is still visited, and start ends up past the size to stop the loop.
    // For "ab\ncd", of size 5, start takes the values 0 and 3 and then 6.
    size_t start = 0;
    RECT r = textRect;
    while (start <= body.size()) {
        size_t end = body.find(u'\n', start);
        if (end == std::u16string::npos) end = body.size();
        DrawTextW(dc, body.c_str() + start, (int)(end - start), &r, flags | DT_NOPREFIX);
        r.top += m_TextHeight;
        start = end + 1;
    }
}

void Xe_GridWin32::DrawCellTextSupp(HDC dc, const RECT& visible, const RECT& cellRect, int hAlign,
                                    int vCode, const Xe_WString& text, Xe_GridCell* cell,
                                    int suppression, int wordWrap, int row, int pivotColumn,
                                    int partKind) {
    // A run is a block of rows showing equal values, with one text placed over all of them. No
    // cell draws the whole text on behalf of the others: each one works out the same run and text
    // position, then draws the part that falls inside itself.
    Xe_Grid& g = *m_pGrid;
    if (suppression <= 0 || row < 0) {
        // Runs over pivot columns belong to the column layout.
        return;
    }
    const UINT flags = AlignFlags(hAlign) | DT_EXPANDTABS | DT_NOPREFIX | WrapFlags(wordWrap);
    // From this row the run grows up and down while neighbouring values are equal. It stops at the
    // top row, at the end of the page and at the last row, so the text is placed within the
    // visible part of the run and moves as the grid scrolls.
    int first = row, last = row;
    while (first > g.m_TopRow && g.IsEquelCellValue(cell, first, first - 1, -1, -1, -1)) --first;
    // The sum is taken in 64 bits so that a top row near the int limit can't overflow.
    const int64_t bottomRow = (int64_t)g.m_TopRow + g.m_PageRows;
    const int rows = g.GetRowCount();
    while (last + 1 < rows && last + 1 < bottomRow && g.IsEquelCellValue(cell, last, last + 1, -1, -1, -1))
        ++last;
    int unused;
    const RECT a = g.GetCellRect(cell, g.m_ColUnits, unused, nullptr, first, -1, 0, 0, 1, 1);
    const RECT b = g.GetCellRect(cell, g.m_ColUnits, unused, nullptr, last, -1, 0, 0, 1, 1);
    // The sides come from this cell and the top and bottom from the first and last cells of the
    // run, each moved in by 2 pixels.
    RECT run{cellRect.left + 2, a.top + 2, cellRect.right - 2, b.bottom - 2};
    RECT measure = run;
    DrawTextW(dc, text, -1, &measure, flags | DT_CALCRECT);
    const int th = measure.bottom - measure.top;
    // Code 2 puts the text at the bottom of the run, 3 in the middle and the rest at the top. With
    // a run from 10 to 90 and text 20 high, code 3 gives a top of 10 + (80 - 20) / 2 = 40.
    const int align = g.GetSuppAlignValue(cell, row, pivotColumn);
    RECT placed = run;
    if (align == 2) placed.top = run.bottom - th;
    else if (align == 3) placed.top = run.top + (run.bottom - run.top - th) / 2;
    placed.bottom = placed.top + th;
    // The text lies entirely above or below this cell, so there is nothing for it to draw.
    if (placed.bottom <= cellRect.top || placed.top >= cellRect.bottom) return;
    // Unwrapped text that fits within this one cell is handed to DrawCellText. Its height in the
    // cell then follows vCode and not the position worked out for the run.
    if (!wordWrap && placed.top >= cellRect.top && placed.bottom <= cellRect.bottom) {
        DrawCellText(dc, visible, cellRect, hAlign, vCode, text, g.GetCellLayoutRtl(cell, row, pivotColumn),
                     cell, row, pivotColumn, partKind);
        return;
    }
    // The text is drawn at its place in the run while the clip lets through this cell's strip
    // alone; the strips of neighbouring cells complete it. RestoreDC removes the clip, which would
    // otherwise cut off whatever is drawn next.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, cellRect.left, cellRect.top, cellRect.right, cellRect.bottom);
    DrawTextW(dc, text, -1, &placed, flags | GetDrawRtlStyle(g.GetCellLayoutRtl(cell, row, pivotColumn)));
    RestoreDC(dc, saved);
}

// ---- the cell

void Xe_GridWin32::DrawButtonFace(HDC dc, const RECT& r, int pressed, int disabled, int button3d) {
    Xe_Grid& g = *m_pGrid;
    Xe_Container* container = g.GetOwnerContainer();
    Xe_PlatformGlobal* global = container ? container->GetPlatformGlobal() : nullptr;
    const COLORREF border = GetRGBColor(g.GetRealBorderColor(), global);
    // Both border styles are drawn first, and the face is then filled 2 pixels further in. A
    // button of 4 pixels or less in either direction has no inside, and Fill skips it.
    if (button3d)
        DrawWindowBorder2(dc, r, pressed ? 3 : 2, border, GetRGBColor(g.GetRealShadowColor(), global),
                          GetRGBColor(g.GetReal3dHilightColor(), global),
                          GetRGBColor(g.GetRealDarkShadowColor(), global),
                          GetRGBColor(g.GetReal3dFaceColor(), global));
    else
        Draw3DStyle(dc, r.left, r.top, r.right, r.bottom, pressed ? 5 : 2, border);
    const RECT inside{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    Fill(dc, inside,
         GetRGBColor(disabled ? g.GetRealDisableBKColor() : g.GetRealButtonColor(), global));
}

void Xe_GridWin32::DrawButtonCaption(HDC dc, const RECT& button, const Xe_WString& text,
                                     UINT flags, UINT rtlFlags) {
    // The inset matches the one in DrawButtonFace, which keeps the caption off the border. The
    // text is measured with the same wrapping flags and then centred by height: 12 pixels of text
    // in 20 start 4 lower. A caption that is too tall starts at the top and loses its lower part.
    RECT r{button.left + 2, button.top + 2, button.right - 2, button.bottom - 2};
    RECT m = r;
    DrawTextW(dc, text, -1, &m, flags | DT_CALCRECT);
    const int spare = (r.bottom - r.top) - (m.bottom - m.top);
    if (spare > 0) r.top += spare / 2;
    DrawTextW(dc, text, -1, &r, flags | rtlFlags);
}

// Painting goes from back to front: background, expand button, background image, then the content
// for the display type. Font, text colour and background mode are restored at the end, but the
// background colour is left at the cell's own. The result is 0 on all paths.
int Xe_GridWin32::DrawCell(HDC dc, RECT content, RECT full, int partKind, int selected,
                           Xe_GridCell* cell, Xe_Dataset* dataset, int alignOverride,
                           const Xe_WString& givenText, int row, int pivotColumn, DWORD bkColor,
                           DWORD textColor, int borderFlags, int suppression, int) {
    Xe_Grid& g = *m_pGrid;
    if (!cell || Empty(content)) return 0;
    // A selected cell changes colour just when the grid uses selection colours; otherwise it keeps
    // the colours passed in.
    const bool selColours = selected && g.m_UseSelColor;
    const COLORREF back = selColours ? GetRealBKColor(2, g.m_BkSelColor) : GetRealBKColor(0, bkColor);
    const COLORREF fore = selColours ? GetRealColor(2, g.m_SelColor) : GetRealColor(0, textColor);

    bool beyond = false;
    // Indexes count from zero, so with 10 rows, row 10 is already beyond the data. Such a cell
    // loses its row, its pivot column and its run, and the lookups below are made with -1.
    if (row >= 0 && row >= g.GetRowCount()) beyond = true;
    if (pivotColumn >= 0 && pivotColumn >= g.GetColCount()) beyond = true;
    if (beyond) {
        row = -1;
        pivotColumn = -1;
        suppression = 0;
    }
    // With beyond-the-data rows the band row of a body cell still reads as a body row.
    const int valueRow = beyond ? -1 : row;

    const int type = g.m_LineTypeCode;
    // Where no line will be drawn, the pixel kept for it would show what lay there before, so the
    // fill is widened to cover it. Bit 2 of borderFlags marks the rightmost cell here as in
    // DrawBorder.
    const bool noVertLine =
        type == LINE_NONE || type == LINE_ONLYHORZ || ((borderFlags & 2) && g.m_AutoFitEndLineCode == 0);
    const bool noHorzLine = type == LINE_NONE || type == LINE_ONLYVERT;
    RECT fill = content;
    // A selected cell in a run doesn't spread over its neighbours. If it continues downwards, its
    // last pixel row is left out of the fill and drawn afterwards as a line in the same colour.
    if (selColours && suppression) {
        if (noVertLine) fill.right += 1;
        if (!noHorzLine && (suppression == 1 || suppression == 3)) fill.bottom -= 1;
    } else {
        // The background reaches one pixel into the side where the run goes on, closing the gap
        // left by the missing line. Code 3, a cell in the middle of a vertical run, grows at both
        // top and bottom.
        switch (suppression) {
        case 1: fill.bottom += 1; break;
        case 2: fill.top -= 1; break;
        case 3: fill.top -= 1; fill.bottom += 1; break;
        case -1: fill.right += 1; break;
        case -2: fill.left -= 1; break;
        case -3: fill.left -= 1; fill.right += 1; break;
        default: break;
        }
        // Codes 1 and -1 already received this pixel in the switch, so they are left out here.
        if (noVertLine && suppression != -1) fill.right += 1;
        if (noHorzLine && suppression != 1) fill.bottom += 1;
    }

    const int display = g.GetDisplayValue(cell, valueRow, pivotColumn);
    // A null display type means that just the background is painted. The member is set anew for
    // each cell that gets this far.
    m_CellDrawn = display == TYPE_NULL;
    // Fill type 0 or 1 leaves cells beyond the data blank. Type 2 still draws check boxes, combos
    // and buttons, picked out by their bits: 33 is 0x21 and passes, while 49 is 0x31 and stays
    // blank. Higher types draw them all.
    if (beyond) {
        const int fillType = g.m_FillAreaTypeCode;
        if (fillType <= 1) m_CellDrawn = 1;
        else if (fillType == 2 && !((display & 0x20) && !(display & 0x10))) m_CellDrawn = 1;
    }
    if (m_CellDrawn) {
        Fill(dc, fill, back);
        return 0;
    }
    Fill(dc, fill, back);
    if (selColours && suppression && !noHorzLine && (suppression == 1 || suppression == 3))
        Line(dc, content.left, content.bottom - 1, content.right, content.bottom - 1, back);
    // Transparent mode keeps text from painting a box of background colour over the image drawn
    // beneath it. The old mode is kept for the end of the method.
    SetBkColor(dc, back);
    const int oldMode = SetBkMode(dc, TRANSPARENT);

    // Expand button.
    const int expandSize = std::abs(cell->m_DispInfo.m_ExpandSize);
    if (expandSize > 0 && g.GetExpandShowValue(cell, valueRow, pivotColumn)) {
        // The button takes the right end of the cell and is never wider than it. In a cell from 0
        // to 100, a size of 16 gives 84 to 100, and a size of 120 gives the whole width.
        RECT button{std::max<LONG>(content.right - expandSize, content.left), content.top,
                    content.right, content.bottom};
        // State 33 is normal, 34 pressed and 36 disabled. The stored m_ExpandState applies to the
        // one cell that matches the press position; the others show the normal state.
        int state = 33;
        if (beyond) state = 36;
        else if (row == m_PressRow && cell->m_Row == m_PressCellRow && cell->m_Col == m_PressCellCol)
            state = m_ExpandState;
        // This also catches 37, which ExpandOverOut sets when the pointer leaves a pressed button,
        // so the button looks released until the pointer returns. It keeps the strip offset below
        // within four pictures, too.
        if (state < 33 || state > 36) state = 33;
        const Xe_WString image = g.GetExpandImageValue(cell, valueRow, pivotColumn);
        HBITMAP bitmap = image.IsEmpty() ? nullptr : GetBitmap(image);
        const SIZE size = BitmapSize(bitmap);
        if (bitmap && size.cx > 0) {
            // The image holds four states side by side. In a strip 64 wide each state has 16
            // pixels, and state 35 starts at 16 * (35 - 33) = 32.
            const int quarter = size.cx / 4;
            DrawStrechTransparentBitmap(dc, bitmap, button.left, button.top,
                                        button.right - button.left, button.bottom - button.top,
                                        kTransparent, quarter * (state - 33), 0, quarter, size.cy);
        } else {
            DrawButtonFace(dc, button, state == 34, state == 36, cell->m_DispInfo.m_Button3D);
        }
        const Xe_WString chars = g.GetExpandCharValue(cell, valueRow, pivotColumn);
        if (!chars.IsEmpty()) {
            DWORD colour = g.GetExpandColor(cell, valueRow, pivotColumn);
            // The sign can have its own colour; without one it uses the cell's text colour.
            const COLORREF oldText =
                SetTextColor(dc, colour == XE_GRID_NOCOLOR ? fore : GetRealColor(0, colour));
            int owned = 0;
            HFONT font = g.GetExpandFont(cell, valueRow, pivotColumn, owned);
            HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
            const UINT flags = DT_CENTER | DT_EXPANDTABS | DT_NOPREFIX |
                               WrapFlags(cell->m_DispInfo.m_WordWrap);
            DrawButtonCaption(dc, button, chars, flags,
                              GetDrawRtlStyle(g.GetCellLayoutRtl(cell, valueRow, pivotColumn)));
            // The old font must be selected back before the sign's font is freed, because a font
            // still selected into a device context must not be deleted. The owned flag tells
            // whether there is anything to free.
            if (oldFont) SelectObject(dc, oldFont);
            if (font && owned) g.FreeExpandFont(font);
            SetTextColor(dc, oldText);
        }
        // Content and bar width are cut at the button, so the later steps can't paint over it. If
        // the button fills the cell, no width is left for the content.
        content.right = button.left;
        full.right = button.left;
    }

    const COLORREF oldText = SetTextColor(dc, fore);
    int ownedFont = 0;
    HFONT font = g.GetCellFont(cell, valueRow, pivotColumn, ownedFont);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;

    int hAlign = -1;
    // The cell's values 1, 2 and 3 become 0 for left, 1 for centre and 2 for right, the codes
    // AlignFlags expects. An override passed by the caller wins over the cell's setting, and the
    // display type decides when neither is given.
    const int align = g.GetAlignValue(cell, valueRow, pivotColumn);
    if (align == 2) hAlign = 1;
    else if (align == 3) hAlign = 2;
    else if (align == 1) hAlign = 0;
    if (alignOverride >= 0) hAlign = alignOverride;
    if (hAlign < 0) {
        switch (display) {
        case TYPE_NUMBER: case TYPE_EXPONENT: case TYPE_CURRENCY: case TYPE_NUMBEREXP:
            hAlign = 2;
            break;
        case TYPE_TEXT: case TYPE_DATE: case TYPE_COMBO: case TYPE_BAR:
            hAlign = 0;
            break;
        case TYPE_CHECKBOX: case TYPE_BUTTON: case TYPE_IMAGE:
            hAlign = 1;
            break;
        default:
            // Other types go left when both a row and a pivot column are given, and to the centre
            // otherwise.
            hAlign = row >= 0 && pivotColumn >= 0 ? 0 : 1;
            break;
        }
    }
    // The results 0, 8 and 4 stand for top, bottom and centre, as DrawCellText and the wrapping
    // code below read them.
    const int valign = g.GetVAlignValue(cell, valueRow, pivotColumn);
    const int vCode = valign == 1 ? 0 : valign == 2 ? 8 : 4;

    RECT area = content;
    // The box is 13 pixels square and centred. A cell from 0 to 40 gives a left edge of 27 / 2 =
    // 13 and a right edge of 26. In a smaller cell the box shrinks to the cell.
    if (display == TYPE_CHECKBOX) {
        if (area.right - area.left > 13) {
            area.left = (LONG)((area.left + area.right - 13) / 2);
            area.right = area.left + 13;
        }
        if (area.bottom - area.top > 13) {
            area.top = (LONG)((area.top + area.bottom - 13) / 2);
            area.bottom = area.top + 13;
        }
    }
    // Buttons are left out because their background image is a strip of four states, and their own
    // branch below draws one of them.
    if (display != TYPE_BUTTON) {
        const Xe_WString bkImage = g.GetBkImageValue(cell, valueRow, pivotColumn);
        HBITMAP bitmap = bkImage.IsEmpty() ? nullptr : GetBitmap(bkImage);
        if (bitmap) {
            const int a = cell->m_DispInfo.m_BkImageAlign;
            PlaceBitmap(dc, bitmap, content, a, 0, 0);
        }
    }

    // In a run without its own alignment, the first cell (code 1 or -1) draws the value and the
    // following ones (codes 2, 3, -2, -3) stay blank. With an alignment, the text belongs to the
    // whole run and goes through DrawCellTextSupp.
    const int suppressAlign = g.GetSuppAlignValue(cell, valueRow, pivotColumn);
    const bool hasSuppAlign = suppressAlign > 0;
    const bool suppressed = std::abs(suppression) >= 2 && !hasSuppAlign;
    const bool runText = hasSuppAlign && suppression != 0;
    const int rtl = g.GetCellLayoutRtl(cell, valueRow, pivotColumn);
    const int wordWrap = cell->m_DispInfo.m_WordWrap;
    int emptyFlag = 0;
    Xe_WString text;
    auto drawText = [&](const Xe_WString& t) {
        if (runText) DrawCellTextSupp(dc, content, content, hAlign, vCode, t, cell, suppression,
                                      wordWrap, row, pivotColumn, partKind);
        else DrawCellText(dc, content, content, hAlign, vCode, t, rtl, cell, row, pivotColumn, partKind);
    };

    switch (display) {
    case TYPE_NUMBER:
    case TYPE_NUMBEREXP: {
        if (suppressed && !runText) break;
        double value = 0;
        Xe_GridDispInfo& disp = cell->m_DispInfo;
        // A mask given as an expression can differ from row to row, so it is evaluated for each
        // cell. The result is written into the cell's shared display settings and must be set
        // before the mask fields below are read.
        if (disp.m_MaskIsExpr) {
            Xe_Variant mask;
            g.GetCellExprValue(disp.m_MaskExpr, valueRow, pivotColumn, mask);
            disp.SetMaskStr(mask.ToString());
        }
        const int got = display == TYPE_NUMBER
                            ? g.GetCellNumber(0, dataset, valueRow, cell, pivotColumn, emptyFlag, value)
                            : g.GetCellNumberExp(0, dataset, valueRow, cell, pivotColumn, emptyFlag, value);
        // An empty or failed value leaves the cell blank unless the mask contains the digit 0.
        // With such a mask it is formatted and drawn like any other number.
        const bool zeroMask = disp.m_Mask.Find(u'0') >= 0;
        if ((emptyFlag || !got) && !zeroMask) break;
        if (!disp.m_Mask.IsEmpty()) {
            text = disp.m_MaskPrefix;
            text += GetNumberFormatW(value, disp.m_MaskGrouping, disp.m_MaskIntPlaces,
                                     disp.m_MaskDecimals, disp.m_MaskIntDigits,
                                     disp.m_MaskMinDecimals, 0, 1, 0);
            text += disp.m_MaskSuffix;
        } else if (display == TYPE_NUMBER) {
            text = GetNumberFormatW(value, disp.m_MaskGrouping, -1, 0);
        } else {
            text.NumFormatExp(value, disp.m_MaskGrouping, -1);
        }
        drawText(text);
        break;
    }
    case TYPE_EXPONENT: {
        if (suppressed) break;
        double value = 0;
        if (!g.GetCellNumberExp(0, dataset, valueRow, cell, pivotColumn, emptyFlag, value) || emptyFlag)
            break;
        text.ExponentFormat(value, cell->m_ExpDec);
        drawText(text);
        break;
    }
    case TYPE_CURRENCY: {
        if (suppressed) break;
        Xe_Currency currency;
        if (!g.GetCellCurrency(0, dataset, valueRow, cell, pivotColumn, emptyFlag, currency) || emptyFlag)
            break;
        drawText(currency.GetFormatString(0));
        break;
    }
    case TYPE_CHECKBOX: {
        const int checked = valueRow >= 0 || row < 0 ? g.GetCellChecked(dataset, valueRow, cell, pivotColumn) : 0;
        RECT inner{area.left + 2, area.top + 2, area.right - 2, area.bottom - 2};
        if (Empty(inner)) break;
        // The edge and the inside use system colours, not the cell's, so the box looks the same in
        // a selected cell.
        RECT edge = area;
        DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
        Fill(dc, inner, GetSysColor(COLOR_WINDOW));
        if (checked) {
            const COLORREF mark = GetSysColor(COLOR_WINDOWTEXT);
            HPEN pen = CreatePen(PS_SOLID, 1, mark);
            HGDIOBJ oldPen = SelectObject(dc, pen);
            // The tick is one bent line drawn three times, each a pixel lower, to make it thicker.
            // It fits the 9 by 9 inside of a full-size box: x offsets run from 1 to 8 and y
            // offsets from 0 to 7.
            for (int k = 0; k < 3; ++k) {
                const POINT p[3] = {{inner.left + 1, inner.top + k + 3},
                                    {inner.left + 3, inner.top + k + 5},
                                    {inner.left + 8, inner.top + k}};
                Polyline(dc, p, 3);
            }
            // The pen must be taken out of the device context before it is deleted.
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        }
        break;
    }
    case TYPE_COMBO: {
        if (suppressed) {
            DrawCellText(dc, content, content, hAlign, 4, Xe_WString(), rtl, cell, row, pivotColumn, partKind);
            break;
        }
        Xe_GridDispInfo& disp = cell->m_DispInfo;
        // As with numbers, the mask is evaluated for this row and stored in the shared settings
        // before the value is fetched.
        if (disp.m_MaskIsExpr) {
            Xe_Variant mask;
            g.GetCellExprValue(disp.m_MaskExpr, valueRow, pivotColumn, mask);
            disp.SetMaskStr(mask.ToString());
        }
        if (valueRow >= 0 || row < 0) {
            // A negative result means that no display text was found for the value. The cell's own
            // text is then fetched, but just when the combo is set to show values that aren't in
            // its list.
            if (g.GetCellLookupStr(dataset, valueRow, cell, pivotColumn, text) < 0 &&
                disp.m_ComboDisplayNLtext)
                g.GetCellStr(0, display, dataset, valueRow, cell, pivotColumn, 1, emptyFlag, text, 0);
        }
        // Outside an aligned run, a combo passes 4 and is centred by height whatever the cell's
        // vertical alignment.
        if (runText) drawText(text);
        else DrawCellText(dc, content, content, hAlign, 4, text, rtl, cell, row, pivotColumn, partKind);
        break;
    }
    case TYPE_BUTTON: {
        if (valueRow >= 0 || row < 0)
            g.GetCellStr(1, display, dataset, valueRow, cell, pivotColumn, 1, emptyFlag, text, 0);
        // States run from 1 to 4: 1 normal, 2 pressed, 4 disabled for a cell beyond the data. The
        // press mode applies to the cell at the stored press position alone, and a mode above 32
        // is drawn as normal.
        int state = beyond ? 4
                    : (row == m_PressRow && cell->m_Row == m_PressCellRow &&
                       cell->m_Col == m_PressCellCol)
                        ? m_PressMode
                        : 1;
        if (state > 32) state = 1;
        const Xe_WString bkImage = g.GetBkImageValue(cell, valueRow, pivotColumn);
        HBITMAP bitmap = bkImage.IsEmpty() ? nullptr : GetBitmap(bkImage);
        if (bitmap) {
            // The state picks a quarter of the strip: with an image 80 wide, state 2 uses the 20
            // pixels starting at x = 20. The image replaces the drawn face, but a caption still
            // goes on top of it.
            const int quarter = BitmapSize(bitmap).cx / 4;
            PlaceBitmap(dc, bitmap, content, cell->m_DispInfo.m_BkImageAlign, quarter * (state - 1),
                        quarter);
        } else {
            DrawButtonFace(dc, content, state == 2, state == 4, cell->m_DispInfo.m_Button3D);
        }
        if (!text.IsEmpty()) {
            const UINT flags = AlignFlags(hAlign) | DT_EXPANDTABS | DT_NOPREFIX | WrapFlags(wordWrap);
            DrawButtonCaption(dc, content, text, flags, GetDrawRtlStyle(rtl));
        }
        break;
    }
    case TYPE_IMAGE: {
        if (valueRow < 0 && row >= 0) break;
        // A column of pictures holds their bytes; any other value names an image.
        Xe_Variant blob;
        if (dataset && !cell->m_ColID.IsEmpty() &&
            g.GetCellBlob(dataset, valueRow, cell, pivotColumn, emptyFlag, blob) &&
            blob.vt == XE_VAR_BLOB) {
            const Xe_Buffer* bytes = blob.GetConstBinary();
            // A picture from data isn't spread over a run: inside one, or when the value is empty,
            // just the background shows.
            if (suppression || emptyFlag || !bytes) break;
            m_Picture.SetStill(1);
            if (m_Picture.Load(*bytes)) {
                const int w = m_Picture.GetWidth(), h = m_Picture.GetHeight();
                const int cw = content.right - content.left, ch = content.bottom - content.top;
                // A picture smaller than the cell is centred, and a larger one starts at the top
                // left corner. The target rectangle passed to Draw is limited to the cell's size
                // in both directions.
                const int x = w < cw ? content.left + (cw - w) / 2 : content.left;
                const int y = h < ch ? content.top + (ch - h) / 2 : content.top;
                m_Picture.SetBkColor(kTransparent);
                m_Picture.Draw(dc, 0, x, y, x + std::min(w, cw), y + std::min(h, ch));
            }
            // One picture object serves all the cells, so it is released after each of them,
            // including when loading failed.
            m_Picture.ReleasePicture();
            break;
        }
        // The attempt to read a picture may have changed the flag, so it is cleared before the
        // value is read as an image name.
        emptyFlag = 0;
        if (valueRow >= 0 || row < 0)
            g.GetCellStr(0, display, dataset, valueRow, cell, pivotColumn, 0, emptyFlag, text, 0);
        if (text.IsEmpty()) break;
        HBITMAP bitmap = GetBitmap(text);
        const SIZE size = BitmapSize(bitmap);
        if (!bitmap || size.cx <= 0) break;
        if (suppression > 0 && valueRow >= 0) {
            // The bitmap is centred over the whole run; this cell draws its share.
            const int index = g.GetSuppressIndex(valueRow, cell, pivotColumn, -1);
            // Rows of the run below this one are counted within the page and the data. Together
            // with index, the rows above, they give the length of the run as index + after + 1.
            int after = 0;
            const int rows = g.GetRowCount();
            const int64_t limit = (int64_t)g.m_TopRow + g.m_PageRows;
            while (valueRow + after + 1 < rows && valueRow + after + 1 < limit &&
                   g.IsEquelCellValue(cell, valueRow + after, valueRow + after + 1, -1, -1, -1))
                ++after;
            const int h = content.bottom - content.top + (suppression & 1 ? 1 : 0);
            // With content from 40 to 59, h = 20 and one row on each side, the run starts at 20
            // and is 60 high. A bitmap 30 high then has its top at 35, and this cell draws from 40
            // to 59, starting 5 pixels into the bitmap. The products are 64-bit because a long run
            // can exceed int.
            const int64_t runTop = (int64_t)content.top - (int64_t)index * h;
            const int64_t runHeight = (int64_t)(index + after + 1) * h;
            const int64_t top = runTop + (runHeight - size.cy) / 2;
            const int cw = content.right - content.left;
            const int x = size.cx < cw ? content.left + (cw - size.cx) / 2 : content.left;
            const int64_t from = std::max<int64_t>(top, content.top);
            const int64_t to = std::min<int64_t>(top + size.cy, content.bottom);
            // A cell that the centred bitmap doesn't reach has to <= from and draws nothing.
            if (to > from)
                DrawTransparentBitmap(dc, bitmap, x, (int)from, kTransparent, 0, (int)(from - top),
                                      std::min<int>(size.cx, cw), (int)(to - from));
            break;
        }
        PlaceBitmap(dc, bitmap, content, 0, 0, 0);
        break;
    }
    case TYPE_BAR:
    case TYPE_BAR_NOTEXT: {
        double value = 0;
        if (valueRow < 0 && row >= 0) break;
        // Written as !(value > 0), the test rejects zero, negative values and NaN alike, so the
        // length computed below is never negative.
        if (!g.GetCellNumber(0, dataset, valueRow, cell, pivotColumn, emptyFlag, value) || emptyFlag ||
            !(value > 0))
            break;
        const int fullWidth = full.right - full.left;
        // The value is a percentage of the full width, rounded to the nearest pixel: 33 percent of
        // 50 is 16.5 and gives 17. At 100 or more the bar keeps the whole content rectangle.
        const int64_t length = (int64_t)std::floor(value * fullWidth / 100.0 + 0.5);
        RECT bar = content;
        // The bar keeps 2 pixels free above and below, unless the cell is so low that hardly any
        // bar would be left.
        if (content.bottom - content.top > 6) {
            bar.top += 2;
            bar.bottom -= 2;
        }
        if (length < fullWidth) {
            if (hAlign == 2) {
                bar.right = content.right;
                bar.left = (LONG)(content.right - length);
            } else if (hAlign == 1) {
                bar.left = (LONG)(full.left + (fullWidth - length) / 2);
                bar.right = (LONG)(bar.left + length);
            } else {
                bar.right = (LONG)(content.left + length);
            }
        }
        // The order makes the text readable on both parts of the cell. It is drawn in the text
        // colour first, the bar then covers its part in that same colour, and the text is drawn
        // again in the background colour, clipped to the bar.
        if (display == TYPE_BAR) {
            g.GetCellStr(0, display, dataset, valueRow, cell, pivotColumn, 1, emptyFlag, text, 0);
            RECT tr{full.left, bar.top, full.right, bar.bottom};
            DrawCellText(dc, full, tr, 1, 4, text, rtl, cell, row, pivotColumn, partKind);
        }
        // The length was computed from the full rectangle, so the bar is cut back to the content
        // before it is filled and used as a clip.
        IntersectRect(bar, content);
        Fill(dc, bar, fore);
        if (display == TYPE_BAR && !text.IsEmpty()) {
            // RestoreDC undoes the clip and the swapped text colour together.
            const int saved = SaveDC(dc);
            IntersectClipRect(dc, bar.left, bar.top, bar.right, bar.bottom);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, back);
            DrawCellText(dc, full, full, 1, 4, text, rtl, cell, row, pivotColumn, partKind);
            RestoreDC(dc, saved);
            SetBkMode(dc, OPAQUE);
        }
        break;
    }
    default: {
        if (runText) {
            if (valueRow >= 0 || row < 0)
                g.GetCellStr(0, display, dataset, valueRow, cell, pivotColumn, 1, emptyFlag, text, 0);
            DrawCellTextSupp(dc, content, content, hAlign, vCode, text, cell, suppression, wordWrap,
                             row, pivotColumn, partKind);
            break;
        }
        if (suppressed) break;
        if (valueRow >= 0 || row < 0)
            g.GetCellStr(0, display, dataset, valueRow, cell, pivotColumn, 1, emptyFlag, text, 0);
        // The text passed by the caller is a fallback for a cell that yields none of its own.
        if (text.IsEmpty()) text = givenText;
        // Wrapped text goes straight to DrawTextW because DrawCellText breaks lines at newlines
        // alone and can't wrap at words.
        if (wordWrap >= 1 && wordWrap <= 3) {
            const UINT flags = AlignFlags(hAlign) | DT_EXPANDTABS | DT_NOPREFIX | WrapFlags(wordWrap);
            RECT r = content;
            if (hAlign == 2) r.right -= 2;
            else if (hAlign == 0) r.left += 2;
            // The measuring call changes the rectangle it is given, so it works on a copy. If the
            // text is lower than the cell, it is moved: centred, 3 pixels from the top, or 3 from
            // the bottom. Taller text stays at the top.
            RECT m = r;
            DrawTextW(dc, text, -1, &m, flags | DT_CALCRECT);
            const int th = m.bottom - m.top, ch = r.bottom - r.top;
            if (ch > th) {
                if (vCode == 4) r.top += (ch - th) / 2;
                else if (vCode == 0) r.top += 3;
                else r.top = r.bottom - th - 3;
            }
            // A word that can't be broken may measure wider than the cell. While column or area
            // selection is on, drawing is then clipped to the content.
            const bool clip = (m.right - m.left) > (content.right - content.left) &&
                              (g.m_ColSelect || g.m_AreaSelect);
            const int saved = clip ? SaveDC(dc) : 0;
            if (clip) IntersectClipRect(dc, content.left, content.top, content.right, content.bottom);
            DrawTextW(dc, text, -1, &r, flags | GetDrawRtlStyle(rtl));
            if (clip) RestoreDC(dc, saved);
        } else {
            DrawCellText(dc, content, content, hAlign, vCode, text, rtl, cell, row, pivotColumn, partKind);
        }
        break;
    }
    }

    // The cell's font leaves the device context before it is freed, and it is freed just when
    // GetCellFont reported it as owned by this call.
    if (oldFont) SelectObject(dc, oldFont);
    if (font && ownedFont) g.FreeCellFont(font);
    SetTextColor(dc, oldText);
    SetBkMode(dc, oldMode);
    return 0;
}

// ---- the expand button

int Xe_GridWin32::IsExpandOver(Xe_GridCell* cell, int row, int pivotColumn, POINT point) {
    // The rectangle is worked out as in DrawCell, from the right end of the cell and not beyond
    // its left edge, and the two must stay in step or clicks will miss the drawn button. Both
    // edges count as hits: with a cell from 0 to 100 and a size of 16, x from 84 to 100 is over
    // it.
    Xe_Grid& g = *m_pGrid;
    if (!cell || !g.GetExpandShowValue(cell, row, pivotColumn)) return 0;
    const int size = std::abs(cell->m_DispInfo.m_ExpandSize);
    if (size <= 0) return 0;
    int unused;
    const RECT r = g.GetCellRect(cell, g.m_ColUnits, unused, nullptr, row, pivotColumn, 0, 0, 0, 0);
    const LONG left = std::max<LONG>(r.right - size, r.left);
    return point.x >= left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom;
}

int Xe_GridWin32::ExpandOverOut(int bandKind, int row, int cellIndex, int pivotColumn, POINT point) {
    // Band kind 1 is the header, 2 the summary and any other the body. The result is 0 when the
    // index gives no cell and 1 otherwise, whether or not the button changed state.
    Xe_Grid& g = *m_pGrid;
    Xe_GridCellList& band = bandKind == 1 ? g.m_HeadCells : bandKind == 2 ? g.m_SummCells : g.m_BodyCells;
    Xe_GridCell* cell = band.GetItem(cellIndex);
    if (!cell) return 0;
    // The pointer counts as being on the button just in the cell where the press began; another
    // cell's expand button doesn't take over the press.
    const bool onClicked = row == g.m_ClickedRow && cellIndex == g.m_ClickedCell &&
                           pivotColumn == g.m_ClickedPivotIndex &&
                           IsExpandOver(cell, row, pivotColumn, point);
    auto repaint = [&] {
        InvalidateGrid(0, 0, 1, g.m_ClickedRow, g.m_ClickedCell, g.m_ClickedPivotIndex, 1, 1);
    };
    // While the button is held, the state moves from 34 to 37 when the pointer leaves and back to
    // 34 when it returns. DrawCell shows 37 as the normal state, hence the repaint on each change.
    if (m_ExpandState == 34) {
        if (!onClicked) {
            m_ExpandState = 37;
            repaint();
        }
    } else if (m_ExpandState == 37 && onClicked) {
        // The high bit of GetKeyState tells that the left button is still down. If it was let go
        // outside, the press is over, and the state becomes 35 instead of going back to pressed.
        if (!(::GetKeyState(VK_LBUTTON) & 0x8000)) {
            m_ExpandState = 35;
        } else {
            m_ExpandState = 34;
            repaint();
        }
    }
    return 1;
}
