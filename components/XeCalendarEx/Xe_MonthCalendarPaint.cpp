// The month view's metrics, painting and hit testing.
#include <xeport/locale.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include <algorithm>

#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DrawHelpers.h"
#include "components/XeCalendarEx/Xe_MonthCalendarCtrlEx.h"
#include "components/XeCalendarEx/Xe_MonthPopupCtrl.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XePlatformLib/Xe_StyleInfo.h"

namespace {

// Stands for "no colour set". RGB() leaves the top byte zero, so no colour built with it can equal
// this value, and black (0) stays usable as a real colour.
constexpr DWORD kUnset = (DWORD)-1;

// An opaque fill; a negative width or height reaches left or up from the point, as
// the frames below draw their right and bottom edges.
void FillSolidRect(HDC dc, int x, int y, int cx, int cy, COLORREF colour) {
    // The minimum and maximum put the edges in order: x = 10 with cx = -1 fills the single column
    // 9 to 10. ETO_OPAQUE fills even while the background mode is TRANSPARENT, but the call leaves
    // the device context's background colour changed.
    RECT r{std::min(x, x + cx), std::min(y, y + cy), std::max(x, x + cx), std::max(y, y + cy)};
    ::SetBkColor(dc, colour);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, u"", 0, nullptr);
}

// Top and left edges in a, right and bottom edges in b.
void Draw3dRect(HDC dc, int x, int y, int w, int h, COLORREF a, COLORREF b) {
    // The top and left strips stop one pixel short, so the top right and bottom left corners take
    // colour b. With x = 0 and w = 10, the top strip covers columns 0 to 8 and the right edge is
    // column 9.
    FillSolidRect(dc, x, y, w - 1, 1, a);
    FillSolidRect(dc, x, y, 1, h - 1, a);
    FillSolidRect(dc, x + w, y, -1, h, b);
    FillSolidRect(dc, x, y + h, w, -1, b);
}

void Draw3dRect(HDC dc, const RECT& r, COLORREF a, COLORREF b) {
    Draw3dRect(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, a, b);
}

void Shrink(RECT& r, int by) {
    r.left += by;
    r.top += by;
    r.right -= by;
    r.bottom -= by;
}

// The widest and highest of the day numbers 10 to 31 grow the size.
void MeasureDayNumbers(HDC dc, SIZE& size) {
    // Grows the size passed in and does not reset it, so the caller starts from zero and may call
    // once per font to get the maximum over several fonts. Day 27 becomes the characters '2' and
    // '7'.
    for (int day = 10; day <= 31; ++day) {
        WCHAR text[4] = {(WCHAR)(u'0' + day / 10), (WCHAR)(u'0' + day % 10), 0};
        SIZE s{};
        ::GetTextExtentPoint32W(dc, text, 2, &s);
        size.cx = std::max(size.cx, s.cx);
        size.cy = std::max(size.cy, s.cy);
    }
}

// Measures in whatever font is selected at the moment, so the caller has to select the right one
// first.
SIZE Measure(HDC dc, const Xe_WString& text) {
    SIZE s{};
    ::GetTextExtentPoint32W(dc, text, text.GetLength(), &s);
    return s;
}

// Selects the font when there is one; the font to select back, or null.
HGDIOBJ UseFont(HDC dc, HFONT font) {
    return font ? ::SelectObject(dc, font) : nullptr;
}

// Null means that UseFont selected nothing, so there is nothing to undo.
void PutBack(HDC dc, HGDIOBJ before) {
    if (before) ::SelectObject(dc, before);
}

} // namespace

bool XeCalendarIsValidDate(const Xe_DateTime& at) {
    // The -1.0 that the view keeps for "no date" in the selection, the range anchor and a hit's
    // date fails this test, so an unset date needs no check of its own.
    const double days = at.ToDouble();
    return days > 0 && days < 3652425;
}

Xe_WString XeCalendarFormatMonth(Xe_CalendarEx* component, int year, int month) {
    Xe_DateTime first(year, month, 1, 0, 0, 0);
    struct tm parts {};
    // The checks come before the locale is switched, so this early return cannot leave the
    // component's locale in force. Without a component, or for a date that does not convert, the
    // text is empty.
    if (!component || !first.ConvertToTm(parts)) return Xe_WString();
    // The locale is set just for the formatting and the earlier one is put back below; a return
    // added in between would leave the wrong locale behind.
    const unsigned int before = XeSetLCID(component->GetLcid());
    Xe_WString text =
        Xe_DateTime::FormatString(&parts, component->GetMonthPickerFormat(), nullptr);
    XeSetLCID(before);
    return text;
}

void XeCalendarLookUpTemplates(Xe_CalendarEx* c) {
    Xe_Container* form = c ? c->GetOwnerContainer() : nullptr;
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    // Without a container or a valid global object the templates the component already has stay as
    // they are.
    if (!global || !Xe_Object::IsValid(global)) return;
    c->SetDayTemplate(global->m_styleTemplates.Find(c->GetDayStyle()));
    c->SetHeadTemplate(global->m_styleTemplates.Find(c->GetHeadStyle()));
    c->SetSelDayTemplate(global->m_styleTemplates.Find(c->GetSelDayStyle()));
    c->SetWeekTemplate(global->m_styleTemplates.Find(c->GetWeekStyle()));
}

// ---- layout

void CMonthCalendarCtrlEx::RecalcLayout() {
    // Turns the component's fonts and spacings into the cell metrics that sizing, painting and hit
    // testing share. It has to run again after a font, spacing, locale or month format changes. It
    // neither resizes nor repaints the window, and without a component or a device context the old
    // metrics stay.
    Xe_CalendarEx* c = component;
    if (!c) return;
    if (c->IsDesignTime()) XeCalendarLookUpTemplates(c);
    const HWND hwnd = m_hWnd;
    HDC dc = ::GetDC(hwnd);
    if (!dc) return;
    // Remembered because the component's fonts are selected in turn below; the original goes back
    // before the device context is released.
    const HGDIOBJ original = ::GetCurrentObject(dc, OBJ_FONT);
    daySpacingWidth = c->GetDaySpacingWidth();
    daySpacingHeight = c->GetDaySpacingHeight();
    SIZE numbers{0, 0};
    // Both the normal and the selected font are measured, so that a day keeps its place and fits
    // its box when it becomes selected. A missing font leaves the one before it selected.
    for (HFONT font : {c->GetDayFontHandle(), c->GetSelectedDayFontHandle()}) {
        if (font) ::SelectObject(dc, font);
        MeasureDayNumbers(dc, numbers);
    }
    dayNumberWidth = numbers.cx;
    dayNumberHeight = numbers.cy;
    weekHeaderTextHeight = 0;
    if (HFONT font = c->GetWeeksFontHandle()) ::SelectObject(dc, font);
    // The week-day names stand on the same column pitch as the numbers, so a name wider than any
    // number widens the day columns too.
    for (int day = 1; day <= 7; ++day) {
        const SIZE s = Measure(dc, GetDayName(day));
        dayNumberWidth = std::max(dayNumberWidth, (int)s.cx);
        weekHeaderTextHeight = std::max(weekHeaderTextHeight, (int)s.cy);
    }
    // Seven column pitches and two pixels at each side. With a spacing of 4 and a number width of
    // 14 the pitch is 18 and the grid is 7 * 18 + 4 = 130 wide.
    const int gridWidth = (daySpacingWidth + dayNumberWidth) * 7 + 4;
    titleTextWidth = 0;
    int titleTextHeight = 0;
    if (HFONT font = c->GetHeaderFontHandle()) ::SelectObject(dc, font);
    // Thirty years of titles: every month name in every year length the format shows.
    for (int year = 1990; year <= 2019; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const SIZE s = Measure(dc, XeCalendarFormatMonth(c, year, month));
            titleTextWidth = std::max(titleTextWidth, (int)s.cx);
            titleTextHeight = std::max(titleTextHeight, (int)s.cy);
        }
    }
    titleHeight = titleTextHeight + 6;
    // The 30 pixels leave 15 at each side of the widest title for the arrows. With a grid of 130
    // and titles up to 120 wide the cell is 150 wide and gridInset becomes 10, so the first day
    // column starts at 10 + 2 = 12.
    cellWidth = std::max(titleTextWidth + 30, gridWidth + 20);
    // This sum has to agree with the drawing: title band, week header fill of text height + 4,
    // then six day rows. DrawDays ends its background exactly at this height.
    cellHeight = titleHeight + 6 * (dayNumberHeight + daySpacingHeight) + weekHeaderTextHeight + 4;
    gridInset = (cellWidth - gridWidth) / 2;
    ::SelectObject(dc, original);
    ::ReleaseDC(hwnd, dc);
}

SIZE CMonthCalendarCtrlEx::GetSizeForGrid(int cols, int rowCount) const {
    // b is the border's total for both sides, so it is twice what DrawBorder shrinks the rectangle
    // by: code 1 takes one pixel per side, other drawn codes two. The drop-down's code 4 has four
    // one-pixel frames, hence 8, or 0 without XECALS_BORDER.
    int b = 4;
    const Xe_CalendarEx* c = component;
    if (!c) {
        b = 0;
    } else if (!dropDown) {
        const int border = c->GetBorder();
        b = border == 0 ? 0 : border == 1 ? 2 : 4;
    } else {
        const int border = c->GetMonthPopupBorder();
        b = border == 0 ? 0 : border == 1 ? 2 : border == 4 ? ((style & XECALS_BORDER) ? 8 : 0) : 4;
    }
    return SIZE{cols * cellWidth + b, rowCount * cellHeight + b};
}

void CMonthCalendarCtrlEx::SetGridSize(int cols, int rowCount) {
    // At least one month is kept whatever is asked for. The day states are sized with the grid,
    // one entry per month cell, and start again at 0, so earlier states are lost.
    columns = std::max(1, cols);
    rows = std::max(1, rowCount);
    dayStates.assign((size_t)(columns * rows), 0);
    UpdateWindowSize();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

Xe_WString CMonthCalendarCtrlEx::GetDayName(int day) const {
    WCHAR name[10] = {};
    // Windows numbers these names from Monday, while day 1 is Sunday here. Sunday therefore takes
    // name 7, day 2 takes name 1 (Monday) and day 7 takes name 6 (Saturday). A day outside 1 to 7
    // gives an empty text.
    const LCTYPE type = day == 1 ? LOCALE_SABBREVDAYNAME7 : (LCTYPE)(LOCALE_SABBREVDAYNAME1 + day - 2);
    if (component && day >= 1 && day <= 7) ::GetLocaleInfoW(component->GetLcid(), type, name, 10);
    return Xe_WString(name);
}

Xe_DateTime CMonthCalendarCtrlEx::DisplayMonth(const Xe_WString& text) const {
    Xe_WString shown(text);
    shown.Trim();
    if (shown.CompareNoCase(u"TODAY") == 0) return Xe_DateTime::GetTickCount();
    // The text is read as four digits of year and two of month: "202403" gives 15 March 2024. A
    // part that is not a number becomes -1, so the result may be no valid date and GetMonthStart
    // checks it before use.
    const int year = shown.Left(4).IsNumber() ? (int)shown.Left(4).ToInteger() : -1;
    const int month = shown.Mid(4, 2).IsNumber() ? (int)shown.Mid(4, 2).ToInteger() : -1;
    return Xe_DateTime(year, month, 15, 0, 0, 0);
}

Xe_DateTime CMonthCalendarCtrlEx::GetMonthStart(int column, int row) const {
    // Counts months from January of firstYear, starting at 0. With firstYear 2023, firstMonth 11
    // and three columns, column 2 of row 0 gives 11 + 2 - 1 = 12, which is January 2024.
    const int index = columns * row + firstMonth + column - 1;
    Xe_DateTime first(firstYear + index / 12, index % 12 + 1, 1, 0, 0, 0);
    if (index >= 0 && XeCalendarIsValidDate(first)) return first;
    // Beyond the calendar's years the month the component names stands in.
    // The grid needs the month's first day: January of the year 0 has none, since the
    // calendar's days begin after its first.
    Xe_DateTime shown = component ? DisplayMonth(component->GetDisplayDateText()) : Xe_DateTime();
    first = Xe_DateTime(shown.GetYear(), shown.GetMonth(), 1, 0, 0, 0);
    if (XeCalendarIsValidDate(shown) && XeCalendarIsValidDate(first)) return first;
    // The last resort is the current month, so that the title, the grid and the hit test still
    // have a month to work with.
    shown = Xe_DateTime::GetTickCount();
    return Xe_DateTime(shown.GetYear(), shown.GetMonth(), 1, 0, 0, 0);
}

Xe_DateTime CMonthCalendarCtrlEx::GetGridStart(int column, int row) const {
    const Xe_DateTime first = GetMonthStart(column, row);
    // Days to step back from the 1st to the start of its week; adding 7 keeps the remainder from
    // going negative. A 1st on Wednesday (4) with weeks from Sunday (1) steps back 3 days, a 1st
    // on Sunday with weeks from Monday (2) steps back 6.
    const int back = (first.GetDayOfWeek() - firstDayOfWeek + 7) % 7;
    return Xe_DateTime(first.ToDouble() - back);
}

int CMonthCalendarCtrlEx::GetMonthRect(int column, int row, RECT& rect) const {
    // Outside the grid the result is 0 and the rectangle is left untouched, so callers must test
    // the result before using it.
    if (column < 0 || row < 0 || column >= columns || row >= rows) return 0;
    const int c = (style & XECALS_BORDER) ? 4 : 0;
    rect.left = c + column * cellWidth;
    rect.top = c + row * cellHeight;
    rect.right = rect.left + cellWidth;
    rect.bottom = rect.top + cellHeight;
    return 1;
}

int CMonthCalendarCtrlEx::GetTitleRect(int column, int row, RECT& rect) const {
    if (!GetMonthRect(column, row, rect)) return 0;
    rect.bottom = rect.top + titleHeight;
    return 1;
}

int CMonthCalendarCtrlEx::IsDateSelected(const Xe_DateTime& date) const {
    if (!XeCalendarIsValidDate(selection)) return 0;
    // Whole day numbers are compared, so a time of day in either date does not matter.
    const LONG day = date.ToInteger(), chosen = selection.ToInteger();
    if (day == chosen) return 1;
    // The range runs both ways: the selection may lie before or after the anchor, and both ends
    // count as selected. Without a valid anchor just the selection itself is selected.
    if ((style & XECALS_RANGE) && XeCalendarIsValidDate(rangeAnchor)) {
        const LONG anchor = rangeAnchor.ToInteger();
        return day >= std::min(anchor, chosen) && day <= std::max(anchor, chosen) ? 1 : 0;
    }
    return 0;
}

// ---- fonts and colours

HFONT CMonthCalendarCtrlEx::GetPartFont(int part, int flags) const {
    const Xe_CalendarEx* c = component;
    if (!c) return nullptr;
    switch (part) {
    case XECALP_TITLE:
        return c->GetHeaderFontHandle();
    case XECALP_WEEK:
        return c->GetWeeksFontHandle();
    default:
        return (flags & XECALD_SELECTED) ? c->GetSelectedDayFontHandle() : c->GetDayFontHandle();
    }
}

namespace {

DWORD TemplateColor(const Xe_StyleTemplate* t, Xe_StyleColorKind kind) {
    // A missing template counts as an unset colour, so the chain moves on to its next source.
    return t ? t->GetColor(kind) : kUnset;
}

// The first set colour of the chain.
DWORD FirstSet(std::initializer_list<DWORD> chain) {
    for (DWORD colour : chain)
        if (colour != kUnset) return colour;
    return kUnset;
}

Xe_PlatformGlobal* GlobalOf(Xe_CalendarEx* c) {
    Xe_Container* form = c ? c->GetOwnerContainer() : nullptr;
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    // May be null, for instance when the component has no container; the callers hand the result
    // to GetRGBColor as it is.
    return global && Xe_Object::IsValid(global) ? global : nullptr;
}

} // namespace

COLORREF CMonthCalendarCtrlEx::GetPartTextColor(int part, int flags) const {
    Xe_CalendarEx* c = component;
    if (!c) return 0;
    DWORD colour = kUnset;
    switch (part) {
    case XECALP_TITLE:
        colour = FirstSet({c->GetTitleTextColor(),
                           TemplateColor(c->GetHeadTemplate(), XE_STYLECOLOR_TEXT),
                           c->GetColor(XE_STYLECOLOR_TEXT)});
        break;
    case XECALP_WEEK:
        colour = FirstSet({c->GetWeekColor(),
                           TemplateColor(c->GetWeekTemplate(), XE_STYLECOLOR_DISABLED),
                           TemplateColor(c->GetDayTemplate(), XE_STYLECOLOR_DISABLED),
                           c->GetColor(XE_STYLECOLOR_DISABLED)});
        break;
    default:
        if (flags & XECALD_SELECTED)
            colour = FirstSet({c->GetClickedTextColor(),
                               TemplateColor(c->GetSelDayTemplate(), XE_STYLECOLOR_TEXT)});
        // A selected day for which neither the component nor the template sets a colour goes on to
        // the ordinary day colours below, so it still gets its trailing or week-end colour.
        if (colour != kUnset) break;
        // Trailing before the week-end columns: a neighbour's Sunday is grey too.
        if (flags & XECALD_TRAILING)
            colour = FirstSet({c->GetTrailingTextColor(), RGB(160, 160, 160)});
        else if (flags & XECALD_LASTCOL)
            colour = FirstSet({c->GetSaturdayTextColor(), RGB(0, 0, 255)});
        else if (flags & XECALD_FIRSTCOL)
            colour = FirstSet({c->GetSundayTextColor(), RGB(255, 0, 0)});
        else
            colour = FirstSet({c->GetTextColor(),
                               TemplateColor(c->GetDayTemplate(), XE_STYLECOLOR_TEXT),
                               c->GetColor(XE_STYLECOLOR_TEXT)});
        break;
    }
    return GetRGBColor(colour, GlobalOf(c));
}

COLORREF CMonthCalendarCtrlEx::GetPartBkColor(int part, int flags) const {
    Xe_CalendarEx* c = component;
    if (!c) return RGB(255, 255, 255);
    DWORD colour = kUnset;
    switch (part) {
    case XECALP_TITLE:
        colour = FirstSet({c->GetTitleBkColor(),
                           TemplateColor(c->GetHeadTemplate(), XE_STYLECOLOR_FACE3D),
                           c->GetColor(XE_STYLECOLOR_FACE3D)});
        break;
    case XECALP_WEEK:
        colour = FirstSet({c->GetWeekBkColor(),
                           TemplateColor(c->GetWeekTemplate(), XE_STYLECOLOR_WINDOW),
                           TemplateColor(c->GetDayTemplate(), XE_STYLECOLOR_WINDOW),
                           c->GetMonthBkColor(), c->GetColor(XE_STYLECOLOR_WINDOW)});
        break;
    default:
        if (flags & XECALD_SELECTED)
            colour = FirstSet({c->GetClickedBkColor(),
                               TemplateColor(c->GetSelDayTemplate(), XE_STYLECOLOR_WINDOW)});
        // Reached by unselected days and by a selected day without a background of its own.
        // Trailing and week-end days have no separate background here.
        if (colour == kUnset)
            colour = FirstSet({c->GetDayBkColor(),
                               TemplateColor(c->GetDayTemplate(), XE_STYLECOLOR_WINDOW),
                               c->GetMonthBkColor(), c->GetColor(XE_STYLECOLOR_WINDOW)});
        break;
    }
    return GetRGBColor(colour, GlobalOf(c));
}

// ---- painting

void CMonthCalendarCtrlEx::DoPaint(HDC target) {
    Xe_CalendarEx* c = component;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // An empty client area, as in a collapsed window, has nothing to paint and gives no usable
    // bitmap size.
    if (!c || client.right <= 0 || client.bottom <= 0) return;
    HDC dc = ::CreateCompatibleDC(target);
    HBITMAP bitmap = ::CreateCompatibleBitmap(target, client.right, client.bottom);
    // Either creation may fail alone, so whichever object was made is released before giving up;
    // the target is then left unpainted.
    if (!dc || !bitmap) {
        if (bitmap) ::DeleteObject(bitmap);
        if (dc) ::DeleteDC(dc);
        return;
    }
    const HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
    // Saved after the bitmap is selected, so RestoreDC undoes the drawing state but keeps the
    // bitmap in place for the BitBlt. The old bitmap is selected back afterwards, because a bitmap
    // still selected in a device context cannot be deleted.
    const int saved = ::SaveDC(dc);
    ::SetBkMode(dc, TRANSPARENT);
    if (c->IsDesignTime()) XeCalendarLookUpTemplates(c);
    RECT inner = client;
    // Shrinks inner to the area inside the border, and the month cells are laid out from its
    // corner, so this has to come before the loop.
    DrawBorder(dc, inner);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int x = inner.left + column * cellWidth;
            int y = inner.top + row * cellHeight;
            // The title and the week header each return the height they take up, and y carries it
            // to the next part, so the order of the three calls is fixed.
            y += DrawTitle(dc, x, y, column, row);
            ::SetBkColor(dc, GetPartBkColor(XECALP_WEEK, 0));
            y += DrawWeekHeader(dc, x, y, column, row);
            ::SetBkColor(dc, GetPartBkColor(XECALP_DAY, 0));
            DrawDays(dc, x, y, column, row);
        }
    }
    ::RestoreDC(dc, saved);
    ::BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ::SelectObject(dc, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
}

namespace {

// A border code drawn in the component's colours; the rectangle shrinks inside it.
void DrawCodeBorder(HDC dc, RECT& rect, int code, Xe_CalendarEx* c) {
    if (code == 0) return;
    Xe_PlatformGlobal* global = GlobalOf(c);
    DrawWindowBorder(dc, &rect, code, GetRGBColor(c->GetRealBorderColor(), global),
                     GetRGBColor(c->GetRealShadowColor(), global),
                     GetRGBColor(c->GetReal3dHilightColor(), global),
                     GetRGBColor(c->GetRealDarkShadowColor(), global),
                     GetRGBColor(c->GetReal3dFaceColor(), global));
    // The same widths per side as GetSizeForGrid counts; changing one without the other would cut
    // off or displace the last cells.
    Shrink(rect, code == 1 ? 1 : 2);
}

} // namespace

void CMonthCalendarCtrlEx::DrawBorder(HDC dc, RECT& rect) {
    Xe_CalendarEx* c = component;
    if (!c) return;
    if (dropDown && c->GetMonthPopupBorder() == 4) {
        // Without the bit the rectangle stays whole, which matches the 0 that GetSizeForGrid adds
        // for this case.
        if (!(style & XECALS_BORDER)) return;
        // Four frames of one pixel from the outside in, each with its top-left colour first and
        // its bottom-right colour second. The third uses one colour for both and so is a flat
        // ring.
        const COLORREF frames[4][2] = {
            {::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNTEXT)},
            {::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW)},
            {::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNFACE)},
            {::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT)},
        };
        for (const auto& frame : frames) {
            Draw3dRect(dc, rect, frame[0], frame[1]);
            Shrink(rect, 1);
        }
        return;
    }
    DrawCodeBorder(dc, rect, dropDown ? c->GetMonthPopupBorder() : c->GetBorder(), c);
}

namespace {

// The arrow box at one end of a title band: prev at the left end, else the right.
RECT ArrowRect(const RECT& band, bool prev) {
    // The band is widened by 6 on each side before the arrow is sized. For a band of 150 by 20 the
    // height is 32, d is 6 and mid is 10, so the previous arrow's box spans x 4 to 10 and the next
    // arrow's x 140 to 146, both y 4 to 16.
    RECT wide{band.left - 6, band.top - 6, band.right + 6, band.bottom + 6};
    const int d = (wide.bottom - wide.top) / 5;
    const int mid = (wide.top + wide.bottom) / 2;
    RECT box{0, mid - d, 0, mid + d};
    if (prev) {
        box.left = wide.left + 10;
        box.right = box.left + d;
    } else {
        box.right = wide.right - 10;
        box.left = box.right - d;
    }
    return box;
}

void DrawArrow(HDC dc, const RECT& box, bool prev) {
    const int mid = (box.top + box.bottom) / 2;
    POINT points[3];
    if (prev) {
        // The base stands on the right and the tip at the left middle; the other branch mirrors
        // it.
        points[0] = {box.right, box.top};
        points[1] = {box.right, box.bottom};
        points[2] = {box.left, mid};
    } else {
        points[0] = {box.left, box.top};
        points[1] = {box.left, box.bottom};
        points[2] = {box.right, mid};
    }
    const HGDIOBJ brush = ::SelectObject(dc, ::GetStockObject(BLACK_BRUSH));
    ::Polygon(dc, points, 3);
    ::SelectObject(dc, brush);
}

} // namespace

int CMonthCalendarCtrlEx::DrawTitle(HDC dc, int x, int y, int column, int row) {
    Xe_CalendarEx* c = component;
    const RECT full{x, y, x + cellWidth, y + titleHeight};
    FillSolidRect(dc, full.left, full.top, cellWidth, titleHeight, GetPartBkColor(XECALP_TITLE, 0));
    RECT band = full;
    const int border = c->GetHeaderBorder();
    if (border == 4) {
        Xe_PlatformGlobal* global = GlobalOf(c);
        Draw3dRect(dc, band, GetRGBColor(c->GetReal3dHilightColor(), global),
                   GetRGBColor(c->GetRealShadowColor(), global));
        // The frame is one pixel thick, but the text area gives up two, which keeps a pixel of
        // title background between them.
        Shrink(band, 2);
    } else {
        DrawCodeBorder(dc, band, border, c);
    }
    const Xe_DateTime first = GetMonthStart(column, row);
    Xe_WString text = XeCalendarFormatMonth(c, first.GetYear(), first.GetMonth());
    const HGDIOBJ font = UseFont(dc, GetPartFont(XECALP_TITLE, 0));
    const COLORREF before = ::SetTextColor(dc, GetPartTextColor(XECALP_TITLE, 0));
    ::DrawTextW(dc, text, text.GetLength(), &band, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    // The arrows belong to the whole grid, so the first cell of the top row has the previous one
    // and the last cell the next one; with one column the same title has both. They are placed
    // from the full band, not the shrunken one, so the header border does not shift them away from
    // where HitTest looks.
    if (row == 0) {
        if (column == 0) DrawArrow(dc, ArrowRect(full, true), true);
        if (column == columns - 1) DrawArrow(dc, ArrowRect(full, false), false);
    }
    PutBack(dc, font);
    ::SetTextColor(dc, before);
    return titleHeight;
}

int CMonthCalendarCtrlEx::DrawWeekHeader(HDC dc, int x, int y, int, int) {
    Xe_CalendarEx* c = component;
    const HGDIOBJ font = UseFont(dc, GetPartFont(XECALP_WEEK, 0));
    const COLORREF text = GetPartTextColor(XECALP_WEEK, 0);
    const COLORREF back = GetPartBkColor(XECALP_WEEK, 0);
    FillSolidRect(dc, x, y, cellWidth, weekHeaderTextHeight + 4, back);
    ::SetTextColor(dc, text);
    ::SetBkColor(dc, back);
    const int pitch = daySpacingWidth + dayNumberWidth;
    // Starts at gridInset + 2, the same left edge as the day columns in DrawDays, and moves by the
    // same pitch, so each name stands centred over its column.
    RECT box{x + gridInset + 2, y + 2, x + gridInset + 2 + pitch, y + weekHeaderTextHeight + 3};
    for (int day = 1; day <= 7; ++day) {
        const Xe_WString name = GetDayName(day);
        ::DrawTextW(dc, name, name.GetLength(), &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        box.left += pitch;
        box.right += pitch;
    }
    if (c->GetDrawWeekSeparator()) {
        HBRUSH brush = ::CreateSolidBrush(GetRGBColor(c->GetRealShadowColor(), GlobalOf(c)));
        const HGDIOBJ old = ::SelectObject(dc, brush);
        ::PatBlt(dc, x + gridInset + 2, y + weekHeaderTextHeight + 3, cellWidth - 2 * gridInset - 2,
                 1, PATCOPY);
        ::SelectObject(dc, old);
        ::DeleteObject(brush);
    }
    PutBack(dc, font);
    // Two more than the band filled above. DrawDays counts on this: it starts its background at y
    // - 2, right where this band ends.
    return weekHeaderTextHeight + 6;
}

void CMonthCalendarCtrlEx::DrawDays(HDC dc, int x, int y, int column, int row) {
    Xe_CalendarEx* c = component;
    const int pitch = daySpacingWidth + dayNumberWidth;
    const int rowHeight = dayNumberHeight + daySpacingHeight;
    const int left0 = x + gridInset + 2;
    const Xe_DateTime start = GetGridStart(column, row);
    const Xe_DateTime first = GetMonthStart(column, row);
    const Xe_DateTime now = Xe_DateTime::GetTickCount();
    const COLORREF defaultBack = GetPartBkColor(XECALP_DAY, 0);
    const bool firstCell = column == 0 && row == 0;
    const bool lastCell = column == columns - 1 && row == rows - 1;
    int todayColumn = -1, todayRow = -1;
    // Today is marked in its own month's cell, not where it appears as a neighbour's trailing day;
    // otherwise both values stay -1 and match no cell.
    if ((style & XECALS_TODAY) && now.GetYear() == first.GetYear() &&
        now.GetMonth() == first.GetMonth()) {
        // The offset from the grid's first day gives the place: on the 15th of a month that begins
        // on a Wednesday, with weeks from Sunday, it is 3 + 14 = 17, so column 3 and row 2. The
        // largest is 6 + 30 = 36, within the six rows.
        const LONG offset = now.ToInteger() - start.ToInteger();
        todayColumn = offset % 7;
        todayRow = offset / 7;
    }
    FillSolidRect(dc, x, y - 2, cellWidth, 6 * rowHeight, defaultBack);
    const Xe_PlatformGlobal* global = GlobalOf(c);
    RECT box{left0, y - 1, left0 + pitch, y + rowHeight - 1};
    for (int r = 0; r < 6; ++r) {
        for (int col = 0; col < 7; ++col) {
            const Xe_DateTime date(start.ToDouble() + r * 7 + col);
            const bool inMonth = date.GetMonth() == first.GetMonth();
            const bool before = date < first;
            // Earlier days show just in the first cell and later days just in the last, so no date
            // appears twice between neighbouring months. A single month is both first and last and
            // shows both ends.
            const bool shown = inMonth || ((style & XECALS_TRAILINGDAYS) &&
                                           ((before && firstCell) || (!before && lastCell)));
            if (shown) {
                // The box moved one pixel right and up, with its size unchanged, so neighbouring
                // frames touch without overlapping. Vertically it covers exactly the row that
                // HitTest assigns to the day.
                const RECT frame{box.left + 1, box.top - 1, box.right + 1, box.bottom - 1};
                int flags = inMonth ? 0 : XECALD_TRAILING;
                if (col == 0) flags |= XECALD_FIRSTCOL;
                if (col == 6) flags |= XECALD_LASTCOL;
                if (IsDateSelected(date)) flags |= XECALD_SELECTED;
                if (col == todayColumn && r == todayRow) flags |= XECALD_TODAY;
                Xe_CalendarDayPaint paint;
                if (c->LookupDay(date, inMonth ? 0 : 1, paint)) flags |= XECALD_RULE;
                // A colour from the day's own rule wins over every part colour, the selected one
                // included.
                const COLORREF text =
                    paint.textColor != kUnset ? paint.textColor : GetPartTextColor(XECALP_DAY, flags);
                const COLORREF back =
                    paint.backColor != kUnset ? paint.backColor : GetPartBkColor(XECALP_DAY, flags);
                // The whole grid already has the default background, so a day is filled again just
                // when it is selected or its rule gives a different colour.
                if ((flags & XECALD_SELECTED) || ((flags & XECALD_RULE) && back != defaultBack))
                    FillSolidRect(dc, frame.left, frame.top, frame.right - frame.left,
                                  frame.bottom - frame.top, back);
                DWORD round = paint.roundColor;
                if (flags & XECALD_TODAY) {
                    // Today's colour replaces the frame colour from the rule. If it is unset,
                    // today gets no frame at all, even when the rule asks for one.
                    round = c->GetTodayColor();
                    if (round != kUnset) round = GetRGBColor(round, (Xe_PlatformGlobal*)global);
                }
                if (round != kUnset) {
                    HPEN pen = ::CreatePen(PS_SOLID, 1, round);
                    const HGDIOBJ oldPen = ::SelectObject(dc, pen);
                    ::MoveToEx(dc, frame.left, frame.top, nullptr);
                    ::LineTo(dc, frame.right - 1, frame.top);
                    ::LineTo(dc, frame.right - 1, frame.bottom - 1);
                    ::LineTo(dc, frame.left, frame.bottom - 1);
                    ::LineTo(dc, frame.left, frame.top);
                    ::SelectObject(dc, oldPen);
                    ::DeleteObject(pen);
                }
                // This call inverts pixels, so it has to follow the fill and the frame, and a
                // second call on the same rectangle would remove it again.
                if (flags & XECALD_SELECTED) ::DrawFocusRect(dc, &frame);
                const HGDIOBJ font = UseFont(dc, GetPartFont(XECALP_DAY, flags));
                ::SetTextColor(dc, text);
                Xe_WString number;
                number.Format(u"%d", date.GetDay());
                RECT at = box;
                ::DrawTextW(dc, number, number.GetLength(), &at,
                            DT_SINGLELINE | DT_VCENTER | DT_CENTER);
                PutBack(dc, font);
            }
            box.left += pitch;
            box.right += pitch;
        }
        box.left = left0;
        box.right = left0 + pitch;
        box.top += rowHeight;
        box.bottom += rowHeight;
    }
}

// ---- hit testing

int CMonthCalendarCtrlEx::HitTest(XE_CALHITTEST& hit) const {
    hit.flags = 0;
    hit.column = hit.row = -1;
    hit.date = Xe_DateTime(-1.0);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    int x = hit.x, y = hit.y;
    // Takes off the 4-pixel inset: the point moves by 4 and the area loses 8, 4 for each side. A
    // point on the inset then falls outside the tests below.
    if (style & XECALS_BORDER) {
        x -= 4;
        y -= 4;
        client.right -= 8;
        client.bottom -= 8;
    }
    if (x < client.left || y < client.top || x >= client.right || y >= client.bottom) return 0;
    // The cell sizes are 0 until RecalcLayout has run; this keeps the divisions below from
    // dividing by zero.
    if (cellWidth <= 0 || cellHeight <= 0 || x < 0 || y < 0) return 0;
    const int column = x / cellWidth, row = y / cellHeight;
    if (column >= columns || row >= rows) return 0;
    x %= cellWidth;
    y %= cellHeight;
    if (y < titleHeight) {
        hit.flags = XECALHT_TITLE;
        hit.column = column;
        hit.row = row;
        const int d = titleHeight / 5;
        // The button reaches from the cell's edge past the drawn arrow, over the full title
        // height. With a title height of 20, d is 4, so x 0 to 13 counts as previous, and in a
        // cell 150 wide x from 136 counts as next.
        if (row == 0 && column == 0 && x < d + 10) {
            hit.flags |= 1;
            return 1;
        }
        if (row == 0 && column == columns - 1 && x >= cellWidth - (d + 10)) {
            hit.flags |= 2;
            return 1;
        }
        // The month text's area is as wide as the widest title, not the current one, so it stays
        // put from month to month. With a cell of 150 and titles of 100 it covers x 25 to 124. The
        // rest of the band still returns 1 as a plain title, with no date.
        const int side = (cellWidth - titleTextWidth) / 2;
        if (x >= side && x < cellWidth - side && y >= 4 && y < titleHeight - 4) hit.flags |= 4;
        return 1;
    }
    // Now counted from the top of the day rows; a point on the week-day names becomes negative and
    // is rejected below as a miss.
    y -= titleHeight + weekHeaderTextHeight + 4;
    const int pitch = daySpacingWidth + dayNumberWidth;
    const int rowHeight = dayNumberHeight + daySpacingHeight;
    const int dx = x - (gridInset + 2);
    if (pitch <= 0 || rowHeight <= 0 || dx < 0 || y < 0 || dx >= 7 * pitch || y >= 6 * rowHeight)
        return 0;
    // The day's place in the grid, counted from 0. With a pitch of 18 and a row height of 16, dx =
    // 40 and y = 35 give column 2 of row 2, so index 16, the day 16 after the grid's start.
    const int index = (y / rowHeight) * 7 + dx / pitch;
    const Xe_DateTime date(GetGridStart(column, row).ToDouble() + index);
    const Xe_DateTime first = GetMonthStart(column, row);
    if (date.GetMonth() == first.GetMonth()) {
        hit.flags = XECALHT_DAY;
    } else if ((style & XECALS_TRAILINGDAYS) && component && component->GetUseTrailingDay()) {
        if (date < first && column == 0 && row == 0)
            hit.flags = XECALHT_DAYPREV;
        else if (date > first && column == columns - 1 && row == rows - 1)
            hit.flags = XECALHT_DAYNEXT;
        else
            return 0;
    } else {
        return 0;
    }
    // Set just for a real hit, so after a miss the cell stays -1 and the date stays unset.
    hit.column = column;
    hit.row = row;
    hit.date = date;
    return 1;
}
