// The grid window's scroll bars: set from the grid's scroll state, moved by the
// bars' messages, the wheel and by program. The bars count rows (sub-rows with
// ScrollCell) and columns (column items in pivot grids), or pixels with
// UseNewScroll; a position given by program is always an index and travels whole,
// so rows past 65535 are reached like any other.
#include <xeport/sysparams.h>
#include <xeport/userpaint.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include <algorithm>
#include <cstdint>

#include "XeClassLib/Xe_Dataset.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_SystemHelpers.h"
#include "grid/model/Xe_Grid.h"
#include "grid/view/Xe_GridWin32.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// OnVScroll and OnMouseWheel raise the two LAST events; the two SCROLL events go to scripts with a
// word and a position before the grid moves.
enum : int {
    EVENT_SCROLL_LAST = 510,
    EVENT_TRACK_LAST = 511,
    EVENT_HSCROLL = 99945,
    EVENT_VSCROLL = 99946,
};

constexpr UINT kRedrawFrame = 0x785;

// Saturates instead of wrapping, since SCROLLINFO and the grid's scroll calls take 32 bits:
// 3000000000 becomes 2147483647, not a negative position.
int Clamp32(int64_t v) {
    return (int)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

// An event's answer that stops the scroll.
bool Refused(const Xe_Variant& answer) {
    // The answer is compared as text, so a handler can refuse with a boolean-like word or a
    // number; text other than these two lets the scroll go on.
    const Xe_WString text = answer.ToString();
    return xe_stricmp2W(text, u"FALSE") == 0 || xe_stricmp2W(text, u"0") == 0;
}

// The first index whose running end, less the truncated half of its own size, is
// beyond pos; count when none. end(i) is the running end of index i, size(i) its
// size; end(i) - size(i) / 2 never falls as i grows, so a search finds it.
template <class End, class Size>
int64_t FirstPast(int64_t pos, int64_t count, End end, Size size) {
    // Binary search over a half-open range. With sizes of 20 and pos 25, index 0 gives 20 - 10 =
    // 10, not past, and index 1 gives 40 - 10 = 30, past, so the result is 1. At pos 30 index 1 no
    // longer counts as past, and the result is 2. A count of 0 gives 0.
    int64_t low = 0, high = count;
    while (low < high) {
        const int64_t mid = low + (high - low) / 2;
        if (end(mid) - (int64_t)(size(mid) * 0.5) > pos)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

} // namespace

int Xe_GridWin32::ScrollFrame(int borderCode) {
    return FrameWidth(borderCode) / 2;
}

// ---- the bars from the grid's state

void Xe_GridWin32::ResetScrollPos(int applyRegion, int) {
    // Shows or hides the bars first, then fills and enables or greys the ones wanted, and last
    // sets the window region and recalculates the area. The grid fields are read as they stand, so
    // they must be up to date before the call. Without a grid or a created window nothing happens.
    Xe_Grid* grid = m_pGrid;
    if (!grid || !IsCreated()) return;
    const int wantH = grid->m_HasHScroll, wantV = grid->m_HasVScroll;
    bool switched = false;
    // When both bars change together they are switched here, and switched keeps the show lambda
    // below from doing it a second time. A change of one bar falls through to that lambda.
    if (wantH && wantV && !m_HScrollShown && !m_VScrollShown) {
        ::ShowScrollBar(m_hWnd, SB_BOTH, TRUE);
        m_HScrollShown = m_VScrollShown = 1;
        switched = true;
    } else if (!wantH && !wantV && m_HScrollShown && m_VScrollShown) {
        m_HScrollShown = m_VScrollShown = 0;
        if (IsAfterVista()) {
            ::ShowScrollBar(m_hWnd, SB_VERT, FALSE);
            ::ShowScrollBar(m_hWnd, SB_HORZ, FALSE);
        } else {
            ::ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
        }
        switched = true;
    }
    const int64_t rows = grid->GetRowCount();
    // At least 1, because the products with rows below would otherwise come to 0 for a grid that
    // reports no spans.
    const int64_t spans = std::max(1, grid->GetBodyRowSpans());
    const int frame = ScrollFrame(grid->m_BorderCode);
    auto apply = [&](int bar, SCROLLINFO& info, bool disabled) {
        if (!disabled) {
            ::SetScrollInfo(m_hWnd, bar, &info, TRUE);
            ::EnableScrollBar(m_hWnd, bar, ESB_ENABLE_BOTH);
            return;
        }
        SCROLLINFO off{};
        off.cbSize = sizeof(off);
        // The mask carries no range, page or position bit, so the bar keeps its former values
        // while it is greyed, and it stays in view instead of vanishing.
        off.fMask = SIF_DISABLENOSCROLL;
        ::SetScrollInfo(m_hWnd, bar, &off, TRUE);
        ::EnableScrollBar(m_hWnd, bar, ESB_DISABLE_BOTH);
    };
    // A bar shown or hidden with its flag, unless both were switched at once; the
    // bar's description to fill.
    auto show = [&](int bar, int& shown, int on) {
        if (!switched) {
            ::ShowScrollBar(m_hWnd, bar, on ? TRUE : FALSE);
            shown = on;
        }
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        // SIF_ALL writes every value, including those left at zero. The vertical branch never sets
        // nMin and relies on it being 0 here.
        info.fMask = SIF_ALL;
        return info;
    };

    if (wantV) {
        SCROLLINFO info = show(SB_VERT, m_VScrollShown, 1);
        const bool sized = grid->m_ExSizingRow != 0;
        if (grid->m_UseNewScroll) {
            // In pixels the range covers the head and summary bands as well as the body. Three
            // band rows of 30 and 100 rows of 2 spans at 20 give 90 + 4000 = 4090. The products
            // are made in 64 bits and cut to 32 only at the end, as many rows could overflow an
            // int.
            const int64_t bands = (int64_t)(grid->GetHeadRowSpans() + grid->GetSummRowSpans()) *
                                  grid->m_HeadHeight;
            const int64_t body = sized ? (int64_t)grid->m_RowSizes.m_Total
                                       : (int64_t)grid->m_RowHeight * spans * rows;
            info.nMax = Clamp32(bands + body);
            // The top sub-row is split into a group and an item within it: with 3 items per group,
            // sub-row 7 is group 2, item 1. ItemsPerGroup must not be 0, as it divides here.
            const int items = grid->m_RowSizes.ItemsPerGroup();
            const int64_t above =
                sized ? grid->m_RowSizes.CalcSize(0, grid->m_TopSubRow / items, 0,
                                                  grid->m_TopSubRow % items)
                      : (int64_t)grid->m_TopSubRow * grid->m_RowHeight;
            info.nPos = info.nTrackPos = Clamp32(above);
            // nPage is unsigned, so a negative height has to be raised to 0 first or it would turn
            // into an enormous page.
            info.nPage = (UINT)std::max(0, grid->m_AreaHeight +
                                               (grid->m_PageRows == grid->m_PageRowsPart ? frame : 0));
        } else if (grid->m_ScrollCell) {
            // Windows lets the thumb go no further than nMax - nPage + 1, so nMax is chosen to
            // make that the greatest top index. With a greatest top of 90 and 10 visible, nMax is
            // 99 and the thumb stops at 99 - 10 + 1 = 90. The row branch below works the same way.
            info.nMax = Clamp32((int64_t)grid->m_MaxTopSubRow + grid->m_VisSubRows - 1);
            info.nPage = (UINT)std::max(0, grid->m_VisSubRows);
            info.nPos = info.nTrackPos = grid->m_TopSubRow;
        } else {
            info.nMax = Clamp32((int64_t)grid->m_MaxTopRow + grid->m_VisRows - 1);
            info.nPage = (UINT)std::max(0, grid->m_VisRows);
            info.nPos = info.nTrackPos = grid->m_TopRow;
        }
        // Decides whether there is anything to scroll. In the last case, with 10 rows and
        // m_PageRowsPart at 10, the bar is greyed only if the top row is 0 and m_PageRows is also
        // at least 10; with m_PageRows at 9 it stays active, so the tenth row can still be
        // reached.
        bool disabled;
        if (grid->m_ScrollCell && sized)
            disabled = grid->m_MaxTopSubRow <= 0;
        else if (grid->m_ScrollCell)
            disabled = grid->m_PageSubRowsPart > rows * spans;
        else if (sized)
            disabled = grid->m_MaxTopRow <= 0 || grid->m_MaxTopRow >= rows;
        else if (rows <= 0)
            disabled = true;
        else if (rows == 1)
            disabled = grid->m_PageRows >= 1;
        else
            disabled = grid->m_PageRowsPart > rows ||
                       (grid->m_PageRowsPart == rows && grid->m_TopRow == 0 &&
                        grid->m_PageRows >= rows);
        apply(SB_VERT, info, disabled);
    } else {
        show(SB_VERT, m_VScrollShown, 0);
    }

    if (wantH) {
        SCROLLINFO info = show(SB_HORZ, m_HScrollShown, 1);
        // With a page of 1 the thumb can reach nMax itself, so in the index modes nMax is simply
        // the last position. The pixel mode replaces this value.
        info.nPage = 1;
        const Xe_GridUnitList& units = grid->m_ColUnits;
        const int count = units.Count();
        const int64_t P = grid->GetColCount();
        if (grid->m_UseNewScroll) {
            info.nMin = 0;
            // A pivot grid repeats its scrolling width once per column: width 120 with 50 columns
            // and fixed parts of 80 and 200 gives 6280. Other grids use the total of their column
            // units.
            const int64_t total = grid->m_IsPivot
                                      ? (int64_t)grid->m_ScrollWidth * P + grid->m_FixRightWidth +
                                            grid->m_FixLeftWidth
                                      : (int64_t)units.m_Total;
            info.nMax = Clamp32(total);
            int64_t scrolled = 0;
            if (grid->m_IsPivot && grid->m_ScrollCell) {
                // Row 1 of m_PivotInfo gives the first unit of the repeated block and the one
                // after its last. For a block from 2 to 5 the width is 3, and item 4 maps to unit
                // 2 + 4 % 3 = 3. The test width > 0 comes before the remainder, which would
                // otherwise divide by zero.
                const int first = grid->m_PivotInfo[1][0];
                const int width = grid->m_PivotInfo[1][1] - first;
                for (int i = 0; width > 0 && i < grid->m_LeftColItem; ++i)
                    if (const Xe_GridUnit* unit = units.GetItem(first + i % width))
                        scrolled += unit->m_Size;
            } else if (grid->m_IsPivot) {
                scrolled = (int64_t)grid->m_LeftCol * grid->m_ScrollWidth;
            } else {
                for (int i = grid->m_FirstScrollCol; i < grid->m_LeftCol && i < count; ++i)
                    if (const Xe_GridUnit* unit = units.GetItem(i)) scrolled += unit->m_Size;
            }
            // At the end with a cut last column, the sum of widths to the left falls short of the
            // end, so the full range is given and Windows pulls the position back to the last one
            // allowed.
            if (grid->m_LastColCut && grid->m_ScrolledToEnd) scrolled = total;
            info.nPos = info.nTrackPos = Clamp32(scrolled);
            info.nPage = (UINT)std::max(0, grid->m_AreaWidth + frame);
        } else if (grid->m_IsPivot && grid->m_ScrollCell) {
            info.nMin = grid->m_FirstScrollColItem;
            // A cut last column adds a position after the greatest left item, and m_ScrolledToEnd
            // moves the thumb onto it. The same pair is used for pivot columns below.
            info.nMax = grid->m_MaxLeftColItem + grid->m_LastColCut;
            info.nPos = info.nTrackPos = grid->m_LeftColItem + grid->m_ScrolledToEnd;
        } else if (grid->m_IsPivot) {
            info.nMin = grid->m_FirstScrollCol;
            info.nMax = grid->m_MaxLeftCol + grid->m_LastColCut;
            info.nPos = info.nTrackPos = grid->m_LeftCol + grid->m_ScrolledToEnd;
        } else {
            // Columns of width 0 take no place on the bar.
            info.nMin = grid->m_FirstScrollCol;
            info.nMax = grid->m_FirstScrollCol + VisibleScrollColumns();
            // The position is the number of columns with a width from 0 up to the left one, less
            // 1. If the left column is 4 and column 2 has width 0, columns 0, 1, 3 and 4 count and
            // the position is 3. HiddenColumnsToLeft supplies the difference when OnHScroll goes
            // back to a column index.
            int shown = 0;
            for (int i = 0; i <= grid->m_LeftCol + grid->m_ScrolledToEnd && i < count; ++i)
                if (const Xe_GridUnit* unit = units.GetItem(i); unit && unit->m_Size > 0) ++shown;
            info.nPos = info.nTrackPos = shown - 1;
        }
        apply(SB_HORZ, info, info.nMin >= info.nMax || grid->m_FixOverflow);
    } else {
        show(SB_HORZ, m_HScrollShown, 0);
    }

    if (applyRegion && grid->m_Created) {
        const RECT r = grid->GetRect();
        // The region is trimmed by the fit values only on a side where the other direction's bar
        // is absent; with the bar there the window keeps its full extent.
        const int a = wantV ? 0 : grid->m_ColFit, b = wantH ? 0 : grid->m_SubRowFit;
        // SetWindowRgn takes ownership of the region when it succeeds, so the handle must not be
        // used or deleted after that call.
        HRGN region = ::CreateRectRgn(0, 0, r.right - r.left - a + 2, r.bottom - r.top - b + 2);
        ::SetWindowRgn(m_hWnd, region, grid->GetVisible() && grid->GetRedraw());
        ::RedrawWindow(m_hWnd, nullptr, nullptr, kRedrawFrame);
    }
    CalcArea(grid->m_AreaWidth, grid->m_AreaHeight);
}

// Counts the columns that must scroll off before the end comes into view, not those on screen.
// With a total of 1000, an area of 500 and a fixed left part of 100, the room is 400, so counting
// stops at the first column whose position is 600 or more. Columns of width 0 are passed over.
// ResetScrollPos takes this as the length of the bar's range.
int Xe_GridWin32::VisibleScrollColumns() const {
    const Xe_Grid* grid = m_pGrid;
    const Xe_GridUnitList& units = grid->m_ColUnits;
    const int64_t room = (int64_t)grid->m_AreaWidth - grid->m_FixLeftWidth;
    int visible = 0;
    for (int i = grid->m_FirstScrollCol, n = units.Count(); i < n; ++i) {
        const Xe_GridUnit* unit = units.GetItem(i);
        if (!unit) continue;
        if ((int64_t)units.m_Total - unit->m_Pos <= room) break;
        if (unit->m_Size > 0) ++visible;
    }
    return visible;
}

// The left column itself is included in the count. OnHScroll adds the result to a bar position to
// get a column index: position 3 with one hidden column is column 4.
int Xe_GridWin32::HiddenColumnsToLeft() const {
    const Xe_Grid* grid = m_pGrid;
    int hidden = 0;
    for (int i = 0; i <= grid->m_LeftCol && i < grid->m_ColUnits.Count(); ++i)
        if (const Xe_GridUnit* unit = grid->m_ColUnits.GetItem(i); unit && unit->m_Size == 0)
            ++hidden;
    return hidden;
}

// ---- by program

void Xe_GridWin32::SetVScroll(int position) {
    if (!IsCreated()) return;
    // The message has room for 16 bits only, so 70000 would arrive as 4464. The whole index waits
    // in m_Scroll.target, and byProgram tells OnVScroll to read it from there. SendMessageW
    // returns after the message is handled, which is why the flag can be cleared right behind it;
    // a posted message would find it already cleared.
    m_Scroll.byProgram = 1;
    m_Scroll.target = position;
    ::SendMessageW(m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, (WORD)position), 0);
    m_Scroll.byProgram = 0;
}

void Xe_GridWin32::SetHScroll(int position) {
    if (!IsCreated()) return;
    // The same hand-over as in SetVScroll. OnHScroll turns the target into a distance from the
    // current left column or column item.
    m_Scroll.byProgram = 1;
    m_Scroll.target = position;
    ::SendMessageW(m_hWnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, (WORD)position), 0);
    m_Scroll.byProgram = 0;
}

// The result is in the bar's own unit, so with m_UseNewScroll it is a pixel offset, while
// SetVScroll takes an index. A bar that is not shown reads as 0.
LONG Xe_GridWin32::GetVScroll() {
    if (!IsCreated() || !m_VScrollShown) return 0;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, SB_VERT, &info);
    return info.nPos;
}

LONG Xe_GridWin32::GetHScroll() {
    if (!IsCreated() || !m_HScrollShown) return 0;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, SB_HORZ, &info);
    return info.nPos;
}

// ---- the messages

namespace {

// One scroll request: the word is what a script gets to see, the delta is the signed distance
// given to ScrollV or ScrollH.
struct Step {
    const WCHAR* word;
    int64_t delta;
};

LONG FireScroll(Xe_Grid& grid, int event, const WCHAR* word, int64_t pos, Xe_Variant& answer) {
    Xe_VariantList args;
    args.Add(Xe_Variant(word));
    args.Add(Xe_Variant((LONG)Clamp32(pos)));
    return grid.FireEvent(event, &args, &answer);
}

// The bar position moved by the delta, within the bar.
int64_t ClampOnBar(const SCROLLINFO& info, int64_t delta) {
    // With nPos 85, a delta of 10, nMax 99 and nPage 10 the result is 90, the furthest the thumb
    // can go. The inner max keeps the upper bound from falling below nMin when the page is larger
    // than the range, as std::clamp is undefined for reversed bounds.
    return std::clamp<int64_t>((int64_t)info.nPos + delta, info.nMin,
                               std::max<int64_t>(info.nMin, (int64_t)info.nMax - info.nPage + 1));
}

// The bar's event when a script handles it: false when the script refused the scroll.
bool ScrollAllowed(Xe_Grid& grid, int event, const SCROLLINFO& info, const Step& step,
                   int64_t pos) {
    // Without a handler the scroll is allowed at once and no event is raised.
    if (!grid.IsHandledEvent(event)) return true;
    Xe_Variant answer;
    FireScroll(grid, event, step.word, grid.m_UseNewScroll ? pos : ClampOnBar(info, step.delta),
               answer);
    return !Refused(answer);
}

// While actions are recorded, the position a scroll reaches from the bar's first-ever
// position, when it differs from the last one recorded.
void RecordScroll(Xe_Grid& grid, const SCROLLINFO& info, int64_t delta, int& first,
                  int& haveFirst, int& last, const WCHAR* action) {
    if (!grid.IsRecording()) return;
    if (!haveFirst) {
        first = info.nPos;
        haveFirst = 1;
    }
    const int recorded = Clamp32(
        std::clamp<int64_t>((int64_t)first + delta, info.nMin, std::max(info.nMin, info.nMax)));
    // Dragging the thumb sends many messages; those that come to the same position as the last one
    // leave no further record.
    if (recorded == last) return;
    last = recorded;
    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)recorded));
    grid.Record(&grid, Xe_WString(action), &args);
}

} // namespace

// Turns a message into a signed distance in rows or sub-rows: read the bar, find the position
// meant, choose the step, ask the script, then call ScrollV. A refusal ends it before anything
// moves, and the base class is then not called either.
void Xe_GridWin32::OnVScroll(UINT code, UINT messagePos, HWND bar) {
    Xe_Grid* grid = m_pGrid;
    if (!grid) return;
    const bool program = m_Scroll.byProgram != 0;
    // While SetVScroll is under way m_Scroll.target holds its index, so other scroll codes
    // arriving in the meantime are dropped instead of being read against that target.
    if (program && code != SB_THUMBPOSITION && code != SB_ENDSCROLL) return;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, SB_VERT, &info);
    // This flag lives from one message to the next: a line down at the last position sets it, the
    // closing SB_ENDSCROLL reads it, and another code in between clears it.
    if (code != SB_ENDSCROLL) m_VScrollAtEnd = 0;

    const int64_t rows = grid->GetRowCount();
    const int64_t spans = std::max(1, grid->GetBodyRowSpans());
    const bool cells = grid->m_ScrollCell != 0;
    int64_t pos = program ? m_Scroll.target : (int64_t)(short)messagePos;
    // Only the user's thumb needs converting from pixels to an index; a position set by program is
    // one already. The message's 16-bit position is replaced by the bar's 32-bit track position.
    if (grid->m_UseNewScroll && !program && (code == SB_THUMBPOSITION || code == SB_THUMBTRACK)) {
        pos = info.nTrackPos;
        int64_t index = 0;
        if ((int64_t)info.nTrackPos + info.nPage >= info.nMax) {
            index = cells ? rows * spans : rows;
        } else if (grid->m_ExSizingRow) {
            // Through the index of sizes: the first item past the thumb.
            const Xe_GridSizeList& sizes = grid->m_RowSizes;
            const int items = sizes.ItemsPerGroup();
            const int64_t d = cells ? 1 : spans;
            const int64_t count = (int64_t)sizes.Count();
            auto end = [&](int64_t i) {
                // The end of item i is measured as the start of item i + 1: with 3 items per
                // group, i = 5 gives k = 6, which is group 2, item 0.
                const int64_t k = i + 1;
                return d * sizes.CalcSize(0, (int)(k / items), 0, (int)(k % items));
            };
            auto size = [&](int64_t i) {
                return d * std::max(0, sizes.GetSize((int)(i / items), (int)(i % items)));
            };
            index = FirstPast(pos, count, end, size);
        } else {
            // With rows of 20 and 2 spans a whole row is 40 pixels. A thumb at 90 gives row 2,
            // since 120 - 20 = 100 is the first value past 90; by sub-row the unit is 20 and the
            // result is 4.
            const int64_t unit = cells ? grid->m_RowHeight : grid->m_RowHeight * spans;
            const int64_t count = cells ? rows * spans : rows;
            index = FirstPast(pos, count, [&](int64_t i) { return (i + 1) * unit; },
                              [&](int64_t) { return unit; });
        }
        // The thumb cases below subtract the top index from nTrackPos, so the pixel value has to
        // be replaced by the index before the switch.
        info.nTrackPos = Clamp32(index);
    } else if (code == SB_ENDSCROLL) {
        pos = info.nPos;
    }

    const int64_t top = cells ? grid->m_TopSubRow : grid->m_TopRow;
    const bool atLast = cells ? grid->m_TopSubRow == grid->m_MaxTopSubRow
                              : grid->m_TopRow == grid->m_MaxTopRow;
    const int64_t page = cells ? grid->m_VisSubRows : grid->m_VisRows;
    Step step{u"Unknown", 0};
    switch (code) {
    case SB_LINEUP: step = {u"LINEUP", -1}; break;
    case SB_LINEDOWN:
        step = {u"LINEDOWN", 1};
        // atLast was taken before ScrollV runs, so this marks a line down that had nowhere left to
        // go, not one that has just arrived at the end.
        if (atLast) m_VScrollAtEnd = 1;
        break;
    case SB_PAGEUP: step = {u"PAGEUP", -page}; break;
    case SB_PAGEDOWN: step = {u"PAGEDOWN", page}; break;
    case SB_THUMBPOSITION:
        if (!program) pos = info.nTrackPos;
        step = {u"THUMBPOSITION", pos - top};
        break;
    case SB_THUMBTRACK:
        pos = info.nTrackPos;
        step = {u"THUMBTRACK", pos - top};
        break;
    case SB_TOP: step = {u"TOP", (int64_t)info.nMin - info.nTrackPos}; break;
    case SB_BOTTOM: step = {u"BOTTOM", (int64_t)info.nMax - info.nTrackPos}; break;
    case SB_ENDSCROLL: step = {u"ENDSCROLL", 0}; break;
    default: break;
    }

    Xe_Dataset* dataset = grid->GetBindDataset();
    // Counted before the event is raised, so that rows added or removed by the handler or by the
    // scroll itself are noticed at the end and lead to a repaint.
    const int before = dataset ? dataset->GetRowCountNF() : 0;
    if (!ScrollAllowed(*grid, EVENT_VSCROLL, info, step, pos)) return;
    if (code == SB_ENDSCROLL) {
        // At most one of the two events is raised: the first for a line down tried at the last
        // position, the second when the scroll merely ended there.
        if (m_VScrollAtEnd == 1)
            grid->FireEvent(EVENT_SCROLL_LAST, nullptr, nullptr);
        else if (cells ? grid->m_TopSubRow == grid->m_MaxTopSubRow
                       : grid->m_TopRow == grid->m_MaxTopRow)
            grid->FireEvent(EVENT_TRACK_LAST, nullptr, nullptr);
        InvalidateGrid(1, 1, 1, -1, -1, -1, 1, 1);
    } else {
        grid->ScrollV(Clamp32(step.delta));
        if (code < SB_ENDSCROLL)
            RecordScroll(*grid, info, step.delta, m_Scroll.firstV, m_Scroll.haveFirstV,
                         m_Scroll.lastV, u"VScroll");
    }
    CWnd::OnVScroll(code, messagePos, bar);
    if ((dataset ? dataset->GetRowCountNF() : 0) != before)
        InvalidateGrid(0, 0, 1, -1, -1, -1, 0, 1);
}

// Follows the order of OnVScroll, but the distance is in pivot column items, pivot columns or
// plain columns, and the end of a scroll raises no LAST event.
void Xe_GridWin32::OnHScroll(UINT code, UINT messagePos, HWND bar) {
    Xe_Grid* grid = m_pGrid;
    if (!grid) return;
    const bool program = m_Scroll.byProgram != 0;
    if (program && code != SB_THUMBPOSITION && code != SB_ENDSCROLL) return;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, SB_HORZ, &info);
    const Xe_GridUnitList& units = grid->m_ColUnits;
    const bool pivotCells = grid->m_IsPivot && grid->m_ScrollCell;
    int64_t pos = program ? m_Scroll.target : (int64_t)(short)messagePos;
    if (grid->m_UseNewScroll && !program && (code == SB_THUMBPOSITION || code == SB_THUMBTRACK)) {
        // The bar's own 32-bit track position, as the vertical bar reads it.
        pos = info.nTrackPos;
        int64_t index = 0;
        const bool atEnd = pos + (int64_t)info.nPage >= info.nMax;
        if (grid->m_IsPivot) {
            const int first = grid->m_PivotInfo[1][0];
            const int64_t width = grid->m_PivotInfo[1][1] - first;
            const int64_t n = width * grid->GetColCount();
            if (atEnd) {
                index = n;
            } else if (grid->m_ScrollCell) {
                // Widths differ from item to item, so a running sum is searched for the first item
                // whose middle lies past the thumb. With widths 50 and 100 and pos 60, item 0
                // gives 25 and item 1 gives 150 - 50 = 100, so the index is 1. If none is past,
                // index ends at n; a missing unit sends it back to 0.
                int64_t sum = 0;
                for (int64_t i = 0; width > 0 && i < n; ++i) {
                    const Xe_GridUnit* unit = units.GetItem((int)(first + i % width));
                    if (!unit) {
                        index = 0;
                        break;
                    }
                    sum += unit->m_Size;
                    if (sum - (int64_t)(unit->m_Size * 0.5) > pos) {
                        index = i;
                        break;
                    }
                    index = i + 1;
                }
            } else {
                const int64_t w = grid->m_ScrollWidth;
                index = FirstPast(pos, grid->GetColCount(), [&](int64_t i) { return (i + 1) * w; },
                                  [&](int64_t) { return w; });
            }
        } else if (atEnd) {
            index = units.Count();
        } else {
            // The sum starts at the first scrolling column because ResetScrollPos measures the
            // thumb's pixels from there; index still counts from column 0.
            int64_t sum = 0;
            index = units.Count();
            for (int i = grid->m_FirstScrollCol; i < units.Count(); ++i) {
                const Xe_GridUnit* unit = units.GetItem(i);
                const int w = unit ? unit->m_Size : 0;
                sum += w;
                if (sum - (int64_t)(w * 0.5) > pos) {
                    index = i;
                    break;
                }
            }
        }
        info.nTrackPos = Clamp32(index);
    } else if (code == SB_ENDSCROLL) {
        pos = info.nPos;
    }

    const int hidden = grid->m_IsPivot ? 0 : HiddenColumnsToLeft();
    auto pageStep = [&](bool right) -> int64_t {
        // A page shrinks to a single step, in either direction, once the left column has reached
        // its limit. Plain grids take that limit from the bar's range, which leaves out columns of
        // width 0, so hidden is subtracted before comparing.
        const int64_t one = right ? 1 : -1;
        if (pivotCells)
            return grid->m_LeftColItem < grid->m_MaxLeftColItem ? one * grid->GetColItems() : one;
        if (grid->m_IsPivot)
            return grid->m_LeftCol < grid->m_MaxLeftCol
                       ? (int64_t)(right ? grid->GetRightPageCol() : grid->GetLeftPageCol()) -
                             grid->m_LeftCol
                       : one;
        const int64_t f = (int64_t)grid->m_FirstScrollCol + VisibleScrollColumns();
        if ((int64_t)grid->m_LeftCol - hidden < f)
            return (int64_t)(right ? grid->GetRightPageCol() : grid->GetLeftPageCol()) + hidden -
                   grid->m_LeftCol;
        return one;
    };
    auto thumbDelta = [&](int64_t p) -> int64_t {
        if (pivotCells) return p - grid->m_LeftColItem;
        if (grid->m_IsPivot) return p - grid->m_LeftCol;
        // A bar position of 6 with one hidden column and left column 4 gives 6 + 1 - 4 = 3 columns
        // to the right.
        return p + hidden - grid->m_LeftCol;
    };
    Step step{u"Unknown", 0};
    switch (code) {
    case SB_LINELEFT: step = {u"LINELEFT", -1}; break;
    case SB_LINERIGHT: step = {u"LINERIGHT", 1}; break;
    case SB_PAGELEFT: step = {u"PAGELEFT", pageStep(false)}; break;
    case SB_PAGERIGHT: step = {u"PAGERIGHT", pageStep(true)}; break;
    case SB_THUMBPOSITION:
        if (!program) pos = info.nTrackPos;
        step = {u"THUMBPOSITION", thumbDelta(pos)};
        break;
    case SB_THUMBTRACK:
        pos = info.nTrackPos;
        step = {u"THUMBTRACK", thumbDelta(pos)};
        break;
    case SB_LEFT: step = {u"LEFT", (int64_t)info.nMin - info.nTrackPos}; break;
    case SB_RIGHT: step = {u"RIGHT", (int64_t)info.nMax - info.nTrackPos}; break;
    case SB_ENDSCROLL: step = {u"ENDSCROLL", 0}; break;
    default: break;
    }

    Xe_Dataset* dataset = grid->GetBindDataset();
    const int before = dataset ? dataset->GetRowCountNF() : 0;
    if (!ScrollAllowed(*grid, EVENT_HSCROLL, info, step, pos)) return;
    if (code != SB_ENDSCROLL) {
        grid->ScrollH(Clamp32(step.delta));
        if (code < SB_ENDSCROLL)
            RecordScroll(*grid, info, step.delta, m_Scroll.firstH, m_Scroll.haveFirstH,
                         m_Scroll.lastH, u"HScroll");
    }
    CWnd::OnHScroll(code, messagePos, bar);
    if ((dataset ? dataset->GetRowCountNF() : 0) != before) grid->Redraw(1);
}

// Moves rows directly through ScrollV and not by way of OnVScroll, so it raises the scroll events
// itself and records no action. Both events come before the move, and refusing either one cancels
// it.
BOOL Xe_GridWin32::OnMouseWheel(UINT flags, short delta, POINT point) {
    Xe_Grid* grid = m_pGrid;
    if (!grid) return FALSE;
    // The message being handled is preferred so that the one posted to the owner carries the same
    // parameters; the fallback packs them again from the arguments.
    const MSG* current = GetCurrentMessage();
    const WPARAM wParam = current ? current->wParam : MAKEWPARAM(flags, (WORD)delta);
    const LPARAM lParam = current ? current->lParam : MAKELPARAM(point.x, point.y);
    auto handOn = [&]() -> BOOL {
        // The form's window, which holds the grid's.
        if (HWND owner = grid->GetContainer() ? ::GetParent(m_hWnd) : nullptr) {
            ::PostMessageW(owner, WM_MOUSEWHEEL, wParam, lParam);
            return FALSE;
        }
        return CWnd::OnMouseWheel(flags, delta, point);
    };
    if (!grid->m_HasHScroll && !grid->m_HasVScroll) return handOn();
    SCROLLBARINFO barInfo{};
    barInfo.cbSize = sizeof(barInfo);
    // rgstate[0] is the state of the bar as a whole. Over a bar greyed by ResetScrollPos the wheel
    // does nothing and is not handed on.
    if (::GetScrollBarInfo(m_hWnd, OBJID_VSCROLL, &barInfo) &&
        barInfo.rgstate[0] == STATE_SYSTEM_UNAVAILABLE)
        return FALSE;
    const int64_t rowsPerTurn = grid->m_WheelScrollRow;
    const WCHAR* word = delta > 0 ? u"LINEUP" : delta < 0 ? u"LINEDOWN" : u"";
    // Only the sign of delta counts: with m_WheelScrollRow at 3, a delta of -120 and one of -240
    // both move 3 down.
    const int64_t step = delta > 0 ? -rowsPerTurn : delta < 0 ? rowsPerTurn : 0;
    Xe_Dataset* dataset = grid->GetBindDataset();
    if (!dataset) return FALSE;
    const int before = dataset->GetRowCountNF();
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, SB_VERT, &info);
    const int64_t shown = ClampOnBar(info, step);
    Xe_Variant answer;
    FireScroll(*grid, EVENT_VSCROLL, word, shown, answer);
    if (Refused(answer)) return FALSE;
    // Cleared so that the answer to the first event cannot be taken for an answer to the second.
    answer.Clear();
    FireScroll(*grid, EVENT_VSCROLL, u"ENDSCROLL", shown, answer);
    if (Refused(answer)) return FALSE;
    const bool atLast = grid->m_ScrollCell ? grid->m_TopSubRow == grid->m_MaxTopSubRow
                                           : grid->m_TopRow == grid->m_MaxTopRow;
    // Tested before ScrollV, so the event is for a turn made when the grid already stood at the
    // end, not for the turn that brings it there.
    if (atLast && delta < 0) grid->FireEvent(EVENT_TRACK_LAST, nullptr, nullptr);
    const bool changed = dataset->GetRowCountNF() != before;
    const bool tested = (delta < 0 && grid->m_HasVScroll && grid->m_TopRow >= 0) ||
                        (delta > 0 && grid->m_MaxTopRow >= grid->m_TopRow);
    // If the handlers changed the number of rows, the wheel is passed to the owner or the base
    // class and the grid itself does not scroll.
    if (changed && tested) return handOn();
    grid->ScrollV(Clamp32(step));
    return TRUE;
}

LRESULT Xe_GridWin32::OnSetFont(WPARAM, LPARAM) {
    // The default handling receives the font first, and its result is what the sender gets; the
    // head font is then dropped before a repaint is asked for.
    const LRESULT result = Default();
    DestroyHeadFont();
    InvalidateGrid(1, 1, 1, -1, -1, -1, 0, 1);
    return result;
}
