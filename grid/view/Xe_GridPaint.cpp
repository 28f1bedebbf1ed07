// The paint pass of the grid window: what InvalidateGrid, WM_PAINT and WM_PRINTCLIENT
// draw, band by band and row by row, optionally through an off-screen bitmap, and the
// window's non-client frame. A pass touches only the rows of the page: every row is
// placed by the size index, never by a walk over the rows above it.
#include "grid/view/Xe_GridWin32.h"

#include <algorithm>
#include <cstdint>

#include <xeport/codepage.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DrawHelpers.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "grid/model/Xe_Grid.h"
#include "grid/model/Xe_GridNumberFormat.h"

namespace {

// Null and -1 both count as no font, and callers then leave the font already in the DC alone.
bool RealFont(HFONT font) {
    return font && font != (HFONT)(INT_PTR)-1;
}

// Grows into to cover r. An empty into is replaced, not joined, so a zeroed start does not pull
// the union to the origin: {0,0,0,0} joined with {10,20,50,40} gives {10,20,50,40}.
void JoinRect(RECT& into, const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (into.right <= into.left || into.bottom <= into.top) {
        into = r;
        return;
    }
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

// An opaque ExtTextOutW with no text fills the rectangle with the background colour, so no brush
// has to be made or freed. The DC's earlier background colour is put back, as callers set their
// own.
void FillColour(HDC dc, const RECT& r, COLORREF colour) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    const COLORREF old = SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

// The locale options of this thread from the application's settings: the flags of
// UseLocaleFormat and the locale of LocaleFormat.
void ReadLocaleOptions(Xe_Grid& grid) {
    Xe_GridLocaleOptions& options = XeGridLocaleOptions();
    // Cleared first, so that a grid without a container or global object ends with locale
    // formatting off instead of keeping what another grid left in this thread.
    options.flags = 0;
    options.lcid = 0;
    Xe_Container* container = grid.GetOwnerContainer();
    Xe_PlatformGlobal* global = container ? container->GetPlatformGlobal() : nullptr;
    if (!global) return;
    // Drops blanks and tabs and lowers ASCII letters, so "Grid Number, GridNumberMask" compares as
    // "gridnumber,gridnumbermask".
    auto squeeze = [](const Xe_WString& in) {
        std::u16string out;
        for (const WCHAR* p = in; p && *p; ++p) {
            if (*p == u' ' || *p == u'\t') continue;
            out += (*p >= u'A' && *p <= u'Z') ? (WCHAR)(*p + 32) : *p;
        }
        return out;
    };
    // Accepts an optional minus followed by digits only; a lone minus or an empty text is no
    // number. toInt relies on this check, since it does not test its characters.
    auto isNumber = [](const std::u16string& text) {
        if (text.empty()) return false;
        size_t i = text[0] == u'-' ? 1 : 0;
        if (i == text.size()) return false;
        for (; i < text.size(); ++i)
            if (text[i] < u'0' || text[i] > u'9') return false;
        return true;
    };
    auto toInt = [](const std::u16string& text) {
        long long v = 0;
        const bool neg = !text.empty() && text[0] == u'-';
        // The loop stops once v has reached 0x7fffffff, so a long run of digits cannot overflow
        // the 64-bit sum.
        for (size_t i = neg ? 1 : 0; i < text.size() && v < 0x7fffffff; ++i)
            v = v * 10 + (text[i] - u'0');
        return (long)(neg ? -v : v);
    };
    const std::u16string use = squeeze(global->GetRegistryValue(u"UseLocaleFormat"));
    if (!use.empty()) {
        if (isNumber(use)) {
            // A number is taken as the flag bits themselves: "3" sets the same two flags as naming
            // both items does.
            options.flags = (int)toInt(use);
        } else {
            size_t start = 0;
            // When no comma is left, end is the text's size and start becomes size + 1, which ends
            // the loop after the last item. Unknown items are ignored.
            while (start <= use.size()) {
                size_t end = use.find(u',', start);
                if (end == std::u16string::npos) end = use.size();
                const std::u16string item = use.substr(start, end - start);
                if (item == u"gridnumber") options.flags |= 1;
                if (item == u"gridnumbermask") options.flags |= 2;
                start = end + 1;
            }
        }
    }
    const Xe_WString localeText = global->GetRegistryValue(u"LocaleFormat");
    const std::u16string locale = squeeze(localeText);
    if (!locale.empty()) {
        // The language lookup gets the setting as written, not the squeezed and lowered copy.
        long id = isNumber(locale) ? toInt(locale) : (long)XeLangToLCID(localeText);
        // Two numbers are markers, not locales: -1 takes the container's current locale and -9 the
        // Windows user's default.
        if (id == -1) id = (long)container->GetCurrentLcid();
        else if (id == -9) id = (long)GetUserDefaultLCID();
        // The global language overrides whatever the setting named, but only when LocaleFormat is
        // not empty, as this stands inside that branch.
        if (grid.m_UseGlobalLang) id = global->m_nLanguage ? (long)global->m_nLanguage
                                                           : (long)XeGetLCID();
        options.lcid = (LCID)id;
    }
    // The shared default format must be set before any cell is drawn, because GetNumberFormatW
    // reads its separators and digit counts from there.
    if (options.flags && options.lcid) XeGridDefaultNumberFormat().SetDefaultFormat(options.lcid);
}

} // namespace

// Draws at once through a window DC instead of queueing a WM_PAINT. A negative row means all rows
// of the page and a negative column all columns; head, summary and body choose the bands.
void Xe_GridWin32::InvalidateGrid(int head, int summary, int body, int row, int cell, int column,
                                  int spare1, int spare2) {
    // Counted before the checks, so calls that draw nothing are included.
    ++m_InvalidateCount;
    Xe_Grid* grid = m_pGrid;
    if (!grid || !m_hWnd || !::IsWindow(m_hWnd)) return;
    // Nothing is drawn while the grid is not yet created (unless in design mode), while redraw is
    // off or during initialisation.
    if (!(grid->m_Created || grid->IsDesignTime()) || !grid->GetRedraw() || grid->IsInit()) return;
    if (!::IsWindowVisible(m_hWnd)) return;
    HDC dc = ::GetDC(m_hWnd);
    if (!dc) return;
    // This pass draws outside WM_PAINT, so a visible cell editor is told separately to paint
    // itself again.
    if (m_Edit.m_hWnd && ::IsWindowVisible(m_Edit.m_hWnd)) ::InvalidateRect(m_Edit.m_hWnd, nullptr, TRUE);
    RECT extent;
    int rowOffset = 0, rowCount = 0, colOffset = -1, colCount = -1;
    const int64_t top = grid->m_TopRow, part = grid->m_PageRowsPart;
    auto rowRange = [&] {
        if (row < 0) {
            rowOffset = 0;
            rowCount = grid->m_PageRowsPart;
            return;
        }
        const int last = std::max(0, grid->GetRowCount() - 1);
        // A row past the end is taken as the last row. With m_TopRow 5 and 10 rows on the page,
        // row 7 gives offset 2 and count 1; row 20 lies outside the page and gives count 0, so no
        // body row is drawn while the asked bands still are.
        const int r = std::min(row, last);
        rowOffset = (int)std::clamp<int64_t>((int64_t)r - top, INT32_MIN, INT32_MAX);
        rowCount = (r >= top && r < top + part) ? 1 : 0;
    };
    if (column >= 0 || grid->m_IsPivot) {
        rowRange();
        if (column < 0) {
            colOffset = 0;
            colCount = grid->m_PageColsPart;
        } else {
            colOffset = column - grid->m_LeftCol;
            // The sum is made in 64 bits so that a large m_LeftCol cannot overflow the comparison.
            colCount = (column >= grid->m_LeftCol &&
                        (int64_t)column < (int64_t)grid->m_LeftCol + grid->m_PageColsPart)
                           ? 1
                           : 0;
        }
        GetGridBoundRect(extent);
    } else {
        rowRange();
        // When all rows are meant, the body is still left out if it was not asked for, or if the
        // summary was asked for without the head. A single named row is not affected.
        if (row < 0 && (!body || (!head && summary))) rowCount = 0;
        ::GetClientRect(m_hWnd, &extent);
    }
    PaintDC(dc, head, summary, rowOffset, rowCount, colOffset, colCount, extent, cell, spare1,
            spare2);
    ::ReleaseDC(m_hWnd, dc);
}

// BeginPaint and EndPaint run even without a grid: they validate the update region, and without
// them Windows would keep sending WM_PAINT.
void Xe_GridWin32::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (dc && m_pGrid) {
        if (!m_pGrid->m_IsPivot) {
            const RECT r = m_pGrid->GetRect();
            // 1000 is only an upper bound; PaintPlain cuts it down to the rows of the page.
            PaintDC(dc, 1, 1, 0, 1000, -1, -1, r, -1, 1, 1);
        } else {
            RECT bound;
            GetGridBoundRect(bound);
            PaintDC(dc, 1, 1, 0, m_pGrid->m_PageRowsPart, 0, m_pGrid->m_PageColsPart, bound, -1, 1,
                    1);
        }
    }
    ::EndPaint(m_hWnd, &ps);
}

// Draws into the DC handed over in wParam, which belongs to the sender and is therefore not
// released here.
LRESULT Xe_GridWin32::OnPrintClient(WPARAM wParam, LPARAM) {
    HDC dc = (HDC)wParam;
    if (!dc || !m_pGrid) return 0;
    const RECT r = m_pGrid->GetRect();
    PaintDC(dc, 1, 1, 0, 1000, -1, -1, r, -1, 1, 1);
    return 0;
}

// Gives the client rectangle, narrowed at left and right to what lies inside the parent window;
// top and bottom are not narrowed.
void Xe_GridWin32::GetGridBoundRect(RECT& rect) const {
    ::GetClientRect(m_hWnd, &rect);
    HWND parent = ::GetParent(m_hWnd);
    if (!parent) return;
    RECT own, outer;
    ::GetWindowRect(m_hWnd, &own);
    ::GetWindowRect(parent, &outer);
    // Both window rectangles are in screen coordinates, so their difference can be applied to the
    // client rectangle: a grid at 90 in a parent at 100 has its first 10 pixels cut off.
    if (own.left < outer.left) rect.left += outer.left - own.left;
    if (own.right > outer.right) rect.right -= own.right - outer.right;
}

// The result comes back in first and count. The return value is 0 on every path, and the early
// exit leaves both untouched, so a caller should set them beforehand.
int Xe_GridWin32::GetBoundRowCol(const RECT& rect, int& first, int& count) const {
    const Xe_Grid* grid = m_pGrid;
    if (!grid || !grid->m_IsPivot || grid->m_ScrollWidth <= 0 || rect.right <= rect.left ||
        rect.bottom <= rect.top)
        return 0;
    const int64_t l = (int64_t)rect.left - grid->m_FixLeftWidth;
    const int64_t r = (int64_t)rect.right - grid->m_FixLeftWidth;
    int64_t a, b;
    // Columns with sizes of their own are looked up in the size index; equal ones are found by
    // division. With m_FixLeftWidth 50, m_ScrollWidth 100 and a rectangle from 50 to 350, l is 0
    // and r is 300, so a is 0, b is 3 and count is 4: the column that the right edge touches is
    // included.
    if (grid->m_ExSizingCol && grid->m_ColSizes.Count() > 0) {
        int group = -1, item = -1;
        grid->m_ColSizes.CalcPoint((int)l, group, item, grid->m_LeftCol, -1, grid->m_LeftSubCol);
        a = group;
        grid->m_ColSizes.CalcPoint((int)r, group, item, grid->m_LeftCol, -1, grid->m_LeftSubCol);
        b = group;
    } else {
        a = l / grid->m_ScrollWidth;
        b = r / grid->m_ScrollWidth;
    }
    first = (int)a;
    count = (int)(b - a + 1);
    // A range that came out reversed falls back to the full page of columns and one more.
    if (count < 0) count = grid->m_PageColsPart + 1;
    return 0;
}

// Tells whether the focus rectangle may be shown: the focus must be on the grid, its cell editor
// or a child of that editor.
int Xe_GridWin32::PassFocusHere() const {
    HWND focus = ::GetFocus();
    if (!focus) return 0;
    HWND foreground = ::GetForegroundWindow();
    // A focus window that lies outside the foreground window does not count, so no focus rectangle
    // appears in a window that is not in front.
    if (foreground && focus != foreground && !::IsChild(foreground, focus)) return 0;
    if (focus == m_hWnd) return 1;
    return m_Edit.m_hWnd && (focus == m_Edit.m_hWnd || ::IsChild(m_Edit.m_hWnd, focus));
}

// One pass: reads the locale settings, prepares fonts and text measures, chooses the screen or an
// off-screen bitmap as target, draws, and copies the finished bands. The return value is 0 on
// every path.
int Xe_GridWin32::PaintDC(HDC dc, int drawHead, int drawSumm, int rowOffset, int rowCount,
                          int colOffset, int colCount, const RECT& extent, int cell, int spare1,
                          int) {
    Xe_Grid* grid = m_pGrid;
    if (!grid || !dc) return 0;
    (void)extent;
    (void)colOffset;
    ReadLocaleOptions(*grid);
    const int design = grid->IsDesignTime();
    const int useDBuff = m_UseDBuff && !design;
    if (m_UseDBuff && m_Painting) {
        // The pass under way covers this window; what it may miss comes with the
        // next WM_PAINT.
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
    }
    // Set until the end of the pass. There is no return between here and the reset, and one added
    // later must clear it too, or every later buffered pass would only invalidate the window.
    m_Painting = 1;

    HFONT gridFont = grid->GetFont();
    HGDIOBJ oldFont = RealFont(gridFont) ? SelectObject(dc, gridFont) : nullptr;
    // The bold head font is made on the first pass that needs it and then kept. If the head font
    // is bold already, m_HeadFont stays null and PaintPlain draws the head with the font selected
    // in the DC.
    if (grid->m_HeadHeight > 0 && !m_HeadFont && grid->m_BoldHead) {
        Xe_FontInfo font;
        grid->GetFont(font, 1);
        if (!font.m_bBold) {
            font.m_bBold = 1;
            m_HeadFont = grid->GetOwnerContainer()
                             ? grid->GetOwnerContainer()->CreateFontW(font)
                             : nullptr;
        }
    }
    // Measured after the grid font is selected, so the height and width belong to that font;
    // DrawNoDataArea uses m_TextHeight to centre its text.
    SIZE zero{};
    GetTextExtentPoint32W(dc, u"0", 1, &zero);
    m_TextHeight = zero.cy;
    m_CharWidth = zero.cx;

    HDC target = dc;
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr, oldMemFont = nullptr;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (useDBuff) {
        memory = CreateCompatibleDC(dc);
        // The size is raised to at least 1, because CreateCompatibleBitmap answers a zero size
        // with a 1-by-1 monochrome bitmap.
        bitmap = memory ? CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right),
                                                 std::max<LONG>(1, client.bottom))
                        : nullptr;
        if (memory && bitmap) {
            oldBitmap = SelectObject(memory, bitmap);
            // A new memory DC starts with the system font, so the grid font has to be selected
            // into it as well.
            if (RealFont(gridFont)) oldMemFont = SelectObject(memory, gridFont);
            target = memory;
            // The rectangles for head (0), body (4) and summary (8) start empty and grow as
            // DrawCells and DrawNoDataArea draw; afterwards they decide what is copied to the
            // screen.
            m_BandRect[0] = m_BandRect[4] = m_BandRect[8] = RECT{0, 0, 0, 0};
        } else {
            // When either object cannot be made, target is still dc, so the pass goes on and draws
            // straight to the screen.
            if (bitmap) DeleteObject(bitmap);
            if (memory) DeleteDC(memory);
            memory = nullptr;
            bitmap = nullptr;
        }
    }
    const int dbuff = memory != nullptr;
    if (colCount < 0 && !grid->m_IsPivot)
        PaintPlain(target, drawHead, drawSumm, rowOffset, rowCount, cell, spare1, dbuff);
    // The column layout of pivot grids is drawn by its own band drawer, not built yet:
    // such a grid shows its background.
    else
        FillColour(target, client, GetRealBKColor(0, grid->GetBKColor()));

    if (memory) {
        auto copy = [&](const RECT& r) {
            if (r.right > r.left && r.bottom > r.top)
                BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, r.left, r.top,
                       SRCCOPY);
        };
        // Only bands drawn in this pass are copied, so the rest of the screen keeps its content.
        // The body needs no flag: without rows its rectangle is still empty and copy skips it.
        if (colCount < 0 && !grid->m_IsPivot) {
            if (drawHead) copy(m_BandRect[0]);
            copy(m_BandRect[4]);
            if (drawSumm) copy(m_BandRect[8]);
        } else {
            copy(client);
        }
        // The old objects go back first, since a bitmap still selected in a DC cannot be deleted.
        if (oldMemFont) SelectObject(memory, oldMemFont);
        SelectObject(memory, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    if (oldFont) SelectObject(dc, oldFont);
    m_Painting = 0;
    return 0;
}

// Draws the head, a top summary, the body rows and then a bottom summary. The bands share
// DrawCells, told apart by the row number: -1 for the head, -2 for the summary, 0 and up for data.
void Xe_GridWin32::PaintPlain(HDC dc, int drawHead, int drawSumm, int rowOffset, int rowCount,
                              int cell, int spare1, int useDBuff) {
    Xe_Grid& g = *m_pGrid;
    Xe_Container* container = g.GetOwnerContainer();
    Xe_PlatformGlobal* global = container ? container->GetPlatformGlobal() : nullptr;
    const DWORD bk = g.GetBKColor();
    DWORD bk2 = g.GetBKColor2();
    // Without a second colour both row colours are equal, and the alternation below has no effect.
    if (bk2 == XE_GRID_NOCOLOR) bk2 = bk;
    const DWORD text = g.GetColor();
    const DWORD line = GetRealColor(3, g.m_LineColor);
    const DWORD endLine =
        GetRGBColor(g.m_EndLineColor == XE_GRID_NOCOLOR ? line : g.m_EndLineColor, global);
    const DWORD vLine =
        GetRGBColor(g.m_VLineColor == XE_GRID_NOCOLOR ? line : g.m_VLineColor, global);
    const int bodyLine = g.m_LineTypeCode != 5 ? 1 : 0;
    const int current = g.GetCurrentRow();
    Xe_Dataset* ds = g.GetBindDataset();
    const int rows = g.GetRowCount();
    const int headRows = g.GetHeadRowSpans(), summRows = g.GetSummRowSpans();
    HFONT gridFont = g.GetFont();

    if (drawHead && headRows > 0 && g.m_HeadHeight > 0) {
        HGDIOBJ old = m_HeadFont ? SelectObject(dc, m_HeadFont) : nullptr;
        DrawCells(dc, 0, 0, 0, 0, -1, g.m_HeadCells, g.m_ColUnits, ds, -1, -1, g.m_HeadBorderCode,
                  m_BandRect[0], GetDefBKColor(1), GetDefColor(1), line, spare1, endLine, 0, vLine,
                  useDBuff);
        if (old) SelectObject(dc, RealFont(gridFont) ? (HGDIOBJ)gridFont : old);
    }
    const bool summary = drawSumm && summRows > 0 && g.m_HeadHeight > 0;
    // The flag says whether the summary closes the grid: 0 when it stands on top, 1 when it is the
    // last band and takes the end line.
    auto drawSummary = [&](int endLineFlag) {
        DrawCells(dc, 0, 0, 0, 0, -1, g.m_SummCells, g.m_ColUnits, ds, -2, -1, g.m_HeadBorderCode,
                  m_BandRect[8], GetDefBKColor(1), GetDefColor(1), line, spare1, endLine,
                  endLineFlag, vLine, useDBuff);
    };
    if (summary && g.m_TopSummary) drawSummary(0);

    if (rowCount > 0) {
        if (rows > 0 || g.m_FillArea) {
            if (g.m_ExSizingRow && g.m_RowSizes.Count() > 0) {
                // The page counted again over the row sizes from the first shown sub-row.
                int width = 0, height = 0;
                CalcFullArea(width, height);
                // Head and summary rows all have the head's height, so what remains for the body
                // is the full height less those rows and the horizontal scroll bar.
                int64_t avail = (int64_t)height - (int64_t)(headRows + summRows) * g.m_HeadHeight;
                if (m_HScrollShown) avail -= GetScrollHeight();
                const int b = std::max(1, g.GetBodyRowSpans());
                int64_t used = 0;
                int counted = 0, partial = 0;
                const int per = g.m_RowSizes.ItemsPerGroup();
                const int64_t subCount = (int64_t)g.m_RowSizes.GroupCount() * per;
                // Adds sub-row heights from the first shown one until the next no longer fits.
                // With 100 pixels, heights of 30 and m_RowHeight 30, three fit and 10 pixels
                // remain, so counted is 3 and partial 1. Sub-rows past the size index count with
                // the default height.
                for (int64_t s = g.m_TopSubRow; used < avail; ++s) {
                    const int64_t h = s < subCount ? g.m_RowSizes.GetSize((int)(s / per), (int)(s % per))
                                                   : g.m_RowHeight;
                    // Past the index the height no longer changes, so a height of zero there would
                    // keep the loop running for ever.
                    if (h <= 0 && s >= subCount) break;
                    if (used + h > avail) {
                        if (avail - used >= 2 && avail - used <= g.m_RowHeight) partial = 1;
                        break;
                    }
                    used += h;
                    ++counted;
                }
                // A negative m_SavedPageRows means nothing is saved yet. The counts found then are
                // kept as the floor: the recount may raise the page above them, and a smaller
                // recount puts them back.
                if (m_SavedPageRows < 0) {
                    m_SavedPageRows = g.m_PageRows;
                    m_SavedPageRowsPart = g.m_PageRowsPart;
                    m_SavedPageSubRows = g.m_PageSubRows;
                    m_SavedPageSubRowsPart = g.m_PageSubRowsPart;
                }
                if (counted > m_SavedPageSubRows) {
                    g.m_PageSubRows = counted;
                    g.m_PageSubRowsPart = counted + partial;
                    // Rounded up to whole rows: with b 2, counted 3 and partial 1, both m_PageRows
                    // and m_PageRowsPart become 2.
                    g.m_PageRows = (counted + b - 1) / b;
                    g.m_PageRowsPart = (g.m_PageSubRowsPart + b - 1) / b;
                } else {
                    g.m_PageRows = m_SavedPageRows;
                    g.m_PageRowsPart = m_SavedPageRowsPart;
                    g.m_PageSubRows = m_SavedPageSubRows;
                    g.m_PageSubRowsPart = m_SavedPageSubRowsPart;
                }
            }
            // Limits the request to what is left of the page after the offset: 1000 rows from
            // offset 0 on a page of 12 become 12.
            int count = std::min(rowCount, g.m_PageRowsPart - rowOffset);
            const int b = std::max(1, g.GetBodyRowSpans());
            // If the page starts in the middle of a row, that row fills only part of its height
            // and one more is needed at the bottom.
            if (g.m_ScrollCell && g.m_TopSubRow % b != 0) ++count;
            const bool rowCache = g.m_UseExprCache == u"row";
            // Summed in 64 bits and capped, so a top row near the int limit does not wrap to a
            // negative last row.
            const int pageLast = (int)std::min<int64_t>(
                (int64_t)g.m_TopRow + g.m_PageRowsPart - 1, INT32_MAX);
            for (int i = 0; i < count; ++i) {
                const int64_t r64 = (int64_t)g.m_TopRow + rowOffset + i;
                if (r64 < 0 || r64 > INT32_MAX) continue;
                const int r = (int)r64;
                // With multiple selection the dataset knows the selected rows, and filler rows
                // past the data are never selected; otherwise the current row is the selected one.
                const int selected = g.m_MultiSelect
                                         ? (ds && r < rows ? (ds->GetSelect(r) ? 1 : 0) : 0)
                                         : r == current;
                // The parity is that of the row number, not of the place on the page, so a row
                // keeps its colour while scrolling.
                const DWORD back = (r % 2 == 0) ? bk : bk2;
                // The row's cached expressions are computed before its cells are drawn; filler
                // rows past the data are left out.
                if (rowCache && r < rows) g.RecalcExprCache(ds, g.m_RowExprCache, r, -1);
                const int isCurrent = r == current;
                // The last row of the page gets the end line only if no bottom summary follows, as
                // that band draws it instead.
                const int endLineFlag = (i == count - 1 && r == pageLast && !(summary && !g.m_TopSummary)) ? 1 : 0;
                DrawCells(dc, 1, selected, isCurrent, isCurrent ? g.m_ColSelect : 0,
                          isCurrent ? g.m_CurCell : -1, g.m_BodyCells, g.m_ColUnits, ds, r, cell,
                          bodyLine, m_BandRect[4], back, text, line, spare1, endLine, endLineFlag,
                          vLine, useDBuff);
                if (r == pageLast) DrawSummaryBorder(dc, line, endLine);
            }
        } else {
            DrawNoDataArea(dc, m_BandRect[4], line, endLine);
        }
    }
    if (summary && !g.m_TopSummary) drawSummary(1);
}

// Fills the space between head and summary when there are no rows, then centres the image or the
// text in it.
void Xe_GridWin32::DrawNoDataArea(HDC dc, RECT& bandRect, DWORD lineColor, DWORD endLineColor) {
    Xe_Grid& g = *m_pGrid;
    RECT area;
    ::GetClientRect(m_hWnd, &area);
    const int head = g.GetHeadRowSpans() * g.m_HeadHeight;
    const int summ = g.GetSummRowSpans() * g.m_HeadHeight;
    area.top += head;
    if (g.m_TopSummary) area.top += summ;
    else area.bottom -= summ;
    // In a window lower than its head and summary the area would turn over, so it is made empty
    // instead.
    if (area.bottom < area.top) area.bottom = area.top;
    // Without this join the body rectangle would stay empty and the off-screen drawing would not
    // be copied to the screen.
    if (m_UseDBuff && !g.IsDesignTime()) JoinRect(bandRect, area);
    FillColour(dc, area, GetRealBKColor(0, g.GetBKColor()));
    const int width = area.right - area.left, height = area.bottom - area.top;
    // An image name takes precedence: the text is not shown while one is set, even if the bitmap
    // cannot be loaded.
    if (!g.m_NoDataImage.IsEmpty()) {
        HBITMAP bitmap = GetBitmap(g.m_NoDataImage);
        BITMAP bm{};
        if (bitmap && GetObjectW(bitmap, sizeof bm, &bm)) {
            HDC source = CreateCompatibleDC(dc);
            if (source) {
                HGDIOBJ old = SelectObject(source, bitmap);
                // A smaller image is centred, a larger one starts at the top left and is cut: 100
                // pixels in a width of 300 give dx 100.
                const int dx = bm.bmWidth < width ? (width - bm.bmWidth) / 2 : 0;
                const int dy = bm.bmHeight < height ? (height - bm.bmHeight) / 2 : 0;
                BitBlt(dc, area.left + dx, area.top + dy, std::min<int>(bm.bmWidth, width),
                       std::min<int>(bm.bmHeight, height), source, 0, 0, SRCCOPY);
                SelectObject(source, old);
                DeleteDC(source);
            }
        }
    } else if (!g.m_NoDataText.IsEmpty()) {
        const int textHeight = GetLineCount(g.m_NoDataText) * m_TextHeight;
        RECT r = area;
        // Text taller than the area starts at its top, so that the first lines remain visible.
        if (textHeight < height) r.top += (height - textHeight + 1) / 2;
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        const COLORREF oldText = SetTextColor(dc, GetRealColor(0, g.GetColor()));
        DrawTextW(dc, g.m_NoDataText, -1, &r, DT_CENTER | DT_NOPREFIX);
        SetTextColor(dc, oldText);
        SetBkMode(dc, oldMode);
    }
    DrawSummaryBorder(dc, lineColor, endLineColor);
}

// Draws one row of one band: for each cell its selection, colours, content, border and focus, then
// the space to the right of the columns. Each drawn row is also joined to bandRect for the later
// copy.
int Xe_GridWin32::DrawCells(HDC dc, int bandKind, int selected, int isCurrentRow, int cellSelect,
                            int currentCell, Xe_GridCellList& cells, Xe_GridUnitList& units,
                            Xe_Dataset* dataset, int row, int cell, int lineCode, RECT& bandRect,
                            DWORD bkColor, DWORD textColor, DWORD lineColor, int,
                            DWORD endLineColor, int endLine, DWORD vLineColor, int useDBuff) {
    Xe_Grid& g = *m_pGrid;
    const int count = cells.Count();
    int extentRows = 0, extentCols = 0;
    // The outermost row and column that any cell reaches; further down they tell which cells lie
    // on the bottom and right edge.
    for (int i = 0; i < count; ++i) {
        const Xe_GridCell* c = cells.GetItem(i);
        if (!c) continue;
        extentRows = std::max(extentRows, c->m_Row + c->m_RowSpan);
        extentCols = std::max(extentCols, c->m_Col + c->m_ColSpan);
    }
    RECT rowRect = (row >= 0 && cell >= 0) ? g.GetCellRect(row, cell, -1, 0) : g.GetRowRect(row, 0);
    // Leaves before the join, so a row below the visible area does not enlarge the copied band.
    if (rowRect.top >= g.m_AreaHeight || rowRect.bottom <= rowRect.top) return 0;
    if (!g.IsDesignTime()) JoinRect(bandRect, rowRect);
    const COLORREF realBk = GetRealBKColor(0, bkColor);
    SetBkColor(dc, realBk);
    const int rows = g.GetRowCount();
    // A row past the data gets background only, unless the grid is to fill its area with empty
    // rows.
    if (row >= 0 && row >= rows && !g.m_FillArea) {
        FillColour(dc, rowRect, realBk);
        return 0;
    }
    const int areaSelect = bandKind == 1 && !g.m_IsPivot && g.m_AreaSelect && g.m_ColSelect &&
                           !g.m_MultiSelect && m_AreaStartBand >= 0;
    const int focusHere = isCurrentRow ? PassFocusHere() : 0;
    const Xe_WString noText;
    // XE_GRID_EXPRCOLOR is a marker for a colour computed by an expression. Slot 0 is the
    // background, 1 the background of odd rows and 2 the text.
    auto cellColour = [&](Xe_GridCell* c, DWORD value, Xe_Expr& expr, int slot) -> DWORD {
        if (value == XE_GRID_EXPRCOLOR)
            return g.GetExprColor(dataset, row, -1, expr, slot, c->m_ExprSlot[slot]);
        return value;
    };
    for (int i = 0; i < count; ++i) {
        // Only direct drawing can be narrowed to one cell. The bitmap holds nothing from earlier
        // passes, and a head or summary band is copied whole, so off-screen all cells are drawn.
        if (cell >= 0 && !useDBuff && i != cell) continue;
        Xe_GridCell* c = cells.GetItem(i);
        if (!c || c->m_Col < 0 || c->m_Row < 0) continue;
        int alignOverride = -1;
        RECT rect = g.GetCellRect(c, units, alignOverride, nullptr, row, -1, 0, 0, 0, 0);
        int unused;
        RECT full = g.GetCellRect(c, units, unused, nullptr, row, -1, 0, 0, 1, 0);
        if (rect.right <= rect.left || rect.bottom <= rect.top || rect.left >= g.m_AreaWidth ||
            rect.right <= 0 || rect.bottom <= 0 || rect.top >= g.m_AreaHeight)
            continue;
        int suppressLine = 0, flags = 0;
        if (bandKind == 1 && c->m_Suppress > 0 && row < rows) {
            suppressLine = g.GetSuppressLine(row, c, -1, -1, 0);
            // Packs two answers in one number: if both calls return 1, flags is 3. The first shown
            // row is passed along for the text.
            flags = suppressLine + 2 * g.GetSuppressText(row, c, -1, -1, g.m_TopRow);
        }
        int cellSelected;
        // Area selection decides first, then the single current cell, and last the state of the
        // whole row.
        if (areaSelect) cellSelected = g.IsInAreaCell(i, row, -1);
        else if (cellSelect && selected) cellSelected = i == currentCell;
        else cellSelected = selected;
        // The head cell being moved is shown as selected.
        if (bandKind == 0 && row == -1 && g.m_CellMoving && m_MovingCell == i) cellSelected = 1;
        const int focus = isCurrentRow && (cellSelect ? i == currentCell : selected);
        const int type = g.GetCellTypeValue(c, row, -1);
        int cellLine = lineCode;
        DWORD typeBk = bkColor, typeText = textColor;
        // The cell's type can override its band: 1 and 3 take the colours and border of the head,
        // and 1 is never shown as selected; 2 takes the body's line and text colour.
        if (type == 1 || type == 3) {
            cellLine = g.m_HeadBorderCode;
            typeBk = GetDefBKColor(1);
            typeText = GetDefColor(1);
            if (type == 1) cellSelected = 0;
        } else if (type == 2) {
            cellLine = g.m_LineTypeCode != 5 ? 1 : 0;
            typeText = g.GetColor();
        }
        const bool odd = row >= 0 && (row % 2) == 1;
        DWORD back = odd ? cellColour(c, c->m_BkColor2, c->m_BkColor2Expr, 1)
                         : cellColour(c, c->m_BkColor, c->m_BkColorExpr, 0);
        // A cell without a colour of its own uses the one settled above for its type and band.
        if (back == XE_GRID_NOCOLOR) back = typeBk;
        DWORD fore = cellColour(c, c->m_Color, c->m_ColorExpr, 2);
        if (fore == XE_GRID_NOCOLOR) fore = typeText;
        // Bit 1 marks a cell on the bottom edge of a row that carries the end line, bit 2 a cell
        // on the right edge. With extentCols 5, a cell at column 3 spanning 2 reaches 5 and gets
        // bit 2.
        int borderFlags = endLine && c->m_Row + c->m_RowSpan >= extentRows ? 1 : 0;
        if (c->m_Col + c->m_ColSpan >= extentCols) borderFlags |= 2;

        const bool compound = c->m_ValueKind == 17 && c->m_SubCells.Count() > 0;
        // Content is drawn inside the border lines. InflateCellRect below must get the same
        // arguments, so that the border is drawn on the outer rectangle again.
        DeflateCellRect(rect, suppressLine, cellLine, 0);
        DeflateCellRect(full, suppressLine, cellLine, 0);
        if (!compound) {
            DrawCell(dc, rect, full, bandKind, cellSelected, c, dataset, alignOverride, noText,
                     row, -1, back, fore, borderFlags, flags, -1);
        } else {
            for (int k = 0, n = c->m_SubCells.Count(); k < n; ++k) {
                Xe_GridCell* sub = c->m_SubCells.GetItem(k);
                if (!sub) continue;
                int subAlign = -1;
                RECT sr = g.GetCellRect(sub, units, subAlign, nullptr, row, -1, c->m_Row, c->m_Col,
                                        0, 1);
                RECT sf = g.GetCellRect(sub, units, unused, nullptr, row, -1, c->m_Row, c->m_Col, 1,
                                        1);
                // A sub-cell is clipped to its parent, so it cannot draw over the parent's border
                // or the neighbouring cells.
                IntersectRect(sr, rect);
                IntersectRect(sf, rect);
                DWORD subFore = cellColour(sub, sub->m_Color, sub->m_ColorExpr, 2);
                // Without a text colour of its own a sub-cell takes its parent's; the background
                // is the parent's in any case.
                if (subFore == XE_GRID_NOCOLOR) subFore = fore;
                DrawCell(dc, sr, sf, bandKind, cellSelected, sub, dataset, subAlign, noText, row,
                         -1, back, subFore, borderFlags, flags, -1);
            }
        }
        InflateCellRect(rect, suppressLine, cellLine, 0);
        DrawBorder(dc, rect, suppressLine, flags, cellLine, lineColor, borderFlags, endLineColor,
                   vLineColor, GetRealBKColor(0, back));
        if (focus && focusHere && (g.m_ColSelect || (g.m_Editable && i == g.m_CurCell))) {
            RECT f{rect.left + 1, rect.top + 1, rect.right - 2, rect.bottom - 2};
            DrawFocusRect(dc, &f);
        }
    }
    // Beyond the last column unit.
    RECT rest = rowRect;
    // With no cells the whole row is filled. If the columns reach past the row's right edge, the
    // rectangle is empty and FillColour does nothing.
    if (count > 0) rest.left = std::max<LONG>(rest.left, g.GetColBoundPos(-1, units.Count() - 1));
    FillColour(dc, rest, realBk);
    // When there is neither editing nor cell selection, the focus goes round the whole row. It
    // comes after all filling, which would paint over it, and is drawn once, since a second
    // DrawFocusRect at the same place erases the first.
    if (isCurrentRow && bandKind == 1 && !g.m_Editable && !g.m_ColSelect && focusHere) {
        RECT f = rowRect;
        if (count > 0) f.right = std::min<LONG>(f.right, g.GetColBoundPos(-1, units.Count() - 1));
        f = RECT{f.left + 1, f.top + 1, f.right - 2, f.bottom - 2};
        DrawFocusRect(dc, &f);
    }
    return 0;
}

void Xe_GridWin32::OnNcPaint() {
    // The default handling draws the scroll bars and standard frame first; the grid's border then
    // goes over it.
    Default();
    if (!m_pGrid) return;
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    HRGN region = CreateRectRgnIndirect(&window);
    // The region is not given to the system, as DCX_INTERSECTRGN is not among the flags, so it is
    // deleted here at the end.
    HDC dc = ::GetDCEx(m_hWnd, region, DCX_WINDOW | DCX_CLIPSIBLINGS | DCX_PARENTCLIP);
    if (dc) {
        // A window DC has its origin at the window's corner, so the screen rectangle is moved to
        // start at 0,0.
        OffsetRect(&window, -window.left, -window.top);
        Xe_Container* container = m_pGrid->GetOwnerContainer();
        Xe_PlatformGlobal* global = container ? container->GetPlatformGlobal() : nullptr;
        DrawWindowBorder2(dc, window, m_pGrid->m_BorderCode,
                          GetRGBColor(m_pGrid->GetRealBorderColor(), global),
                          GetRGBColor(m_pGrid->GetRealShadowColor(), global),
                          GetRGBColor(m_pGrid->GetReal3dHilightColor(), global),
                          GetRGBColor(m_pGrid->GetRealDarkShadowColor(), global),
                          GetRGBColor(m_pGrid->GetReal3dFaceColor(), global));
        ::ReleaseDC(m_hWnd, dc);
    }
    if (region) DeleteObject(region);
}

// Code 0 draws nothing, 1 and 65 a single line on four sides, and any other code goes to the
// shared helper. Only that helper uses the shadow, highlight and face colours.
int Xe_GridWin32::DrawWindowBorder2(HDC dc, const RECT& rect, int code, COLORREF borderColor,
                                    COLORREF shadowColor, COLORREF hilightColor,
                                    COLORREF darkShadowColor, COLORREF faceColor) {
    if (code == 0) return 0;
    if (code != 1 && code != 65) {
        ::DrawWindowBorder(dc, &rect, code, borderColor, shadowColor, hilightColor,
                           darkShadowColor, faceColor);
        return 0;
    }
    const RECT& r = rect;
    DrawLine(dc, r.left, r.top, r.right - 1, r.top, borderColor, 1, PS_SOLID);
    DrawLine(dc, r.left, r.top, r.left, r.bottom - 1, borderColor, 1, PS_SOLID);
    DrawLine(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, borderColor, 1, PS_SOLID);
    DrawLine(dc, r.right - 1, r.top, r.right - 1, r.bottom, borderColor, 1, PS_SOLID);
    // Code 65 paints over part of the frame just drawn with the background colour of the parent's
    // DC, so it must follow the four lines.
    if (code == 65 && m_pGrid) {
        HWND parent = ::GetParent(m_hWnd);
        HDC parentDc = parent ? ::GetDC(parent) : nullptr;
        if (parentDc) {
            const COLORREF back = GetBkColor(parentDc);
            const Xe_Grid& g = *m_pGrid;
            const bool noBars = !m_HScrollShown && !m_VScrollShown;
            // With rows and no scroll bars the bottom and right lines vanish; with m_AutoFit and
            // no vertical bar only the right one does. In other cases the frame stays closed.
            if (g.GetRowCount() > 0 && noBars) {
                DrawLine(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, back, 1, PS_SOLID);
                DrawLine(dc, r.right - 1, r.top, r.right - 1, r.bottom, back, 1, PS_SOLID);
            } else if (g.m_AutoFit && !m_VScrollShown) {
                DrawLine(dc, r.right - 1, r.top, r.right - 1, r.bottom, back, 1, PS_SOLID);
            }
            ::ReleaseDC(parent, parentDc);
        }
    }
    return 0;
}
