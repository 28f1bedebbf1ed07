// The grid's geometry: the counts of its bands, the widths of its column units and
// how they fit the window, the horizontal scroll position and its page steps, and
// the width and height changes users and scripts make.
#include <xeport/sysparams.h>
#include <xeport/user.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "grid/model/Xe_Grid.h"

namespace {

// Widths come from documents, scripts and users; sums are taken in 64 bits and
// handed back as the 32-bit values they are.
int Wrap(int64_t value) {
    // The cast keeps the low 32 bits, so a sum of 2147483648 comes back as -2147483648. A caller
    // that must not see a negative count sets its own floor, as GetColItems does.
    return (int)value;
}

// Holds a value at the nearest 32-bit limit and so keeps its sign: 2147483647 + 10 stays
// 2147483647. That matters where std::max(0, ...) follows, since a wrapped negative would turn a
// huge width into 0.
int Clamp(int64_t value) {
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : (int)value;
}

// NaN is the one value unequal to itself and gives 0. The limits are tested before the cast
// because converting a double outside the int range is undefined. What remains is cut toward zero,
// so 33.9 gives 33.
int ClampDouble(double value) {
    if (!(value == value)) return 0;
    return value >= 2147483647.0 ? INT32_MAX : value <= -2147483648.0 ? INT32_MIN : (int)value;
}

int64_t SumSizes(const Xe_GridUnitList& units) {
    int64_t sum = 0;
    for (int i = 0; i < units.Count(); ++i) sum += units[i].m_Size;
    return sum;
}

} // namespace

// ---- counts of the bands

int Xe_Grid::GetCellCount() const {
    return m_BodyCells.Count();
}

// An empty band counts as 0 sub-rows whatever its m_RowSpan holds, so the heights derived from it
// vanish with the band.
int Xe_Grid::GetHeadRowSpans() const {
    return m_HeadCells.Count() > 0 ? m_HeadCells.m_RowSpan : 0;
}

int Xe_Grid::GetSummRowSpans() const {
    return m_SummCells.Count() > 0 ? m_SummCells.m_RowSpan : 0;
}

// Stays at 1 or more even with no body cells, because the row geometry divides by this count and
// takes remainders with it.
int Xe_Grid::GetBodyRowSpans() const {
    return m_BodyCells.Count() > 0 && m_BodyCells.m_RowSpan > 1 ? m_BodyCells.m_RowSpan : 1;
}

int Xe_Grid::GetHeadColSpans() const {
    return m_HeadCells.Count() > 0 ? m_HeadCells.m_ColSpan : 0;
}

int Xe_Grid::GetSummColSpans() const {
    return m_SummCells.Count() > 0 ? m_SummCells.m_ColSpan : 0;
}

int Xe_Grid::GetBodyColSpans() const {
    return m_BodyCells.Count() > 0 && m_BodyCells.m_ColSpan > 1 ? m_BodyCells.m_ColSpan : 1;
}

// Bounds of 2 and 5 in m_PivotInfo[1] give 3 units. Reversed bounds give 0, which SetLeftCol tests
// for before it divides.
int Xe_Grid::GetColItems() const {
    return std::max(0, Wrap((int64_t)m_PivotInfo[1][1] - m_PivotInfo[1][0]));
}

// ---- widths

int Xe_Grid::GetCellWidth() const {
    // What is left for the scrolling units: a total of 500 with 100 fixed left and 50 fixed right
    // gives 350.
    return std::max(0, Clamp((int64_t)m_ColUnits.m_Total - m_ColUnits.m_FixLeftSize -
                             m_ColUnits.m_FixRightSize));
}

// flatIndex counts only for a scrolling unit of a pivot grid with individual column sizes; a fixed
// unit answers with its own width. A unit that does not exist gives -1.
int Xe_Grid::GetCellWidth(int unit, int flatIndex) const {
    const Xe_GridUnit* item = m_ColUnits.GetItem(unit);
    if (!item) return -1;
    if (m_IsPivot && m_ExSizingCol && item->m_Fix == 0) return m_ColSizes.GetItem(flatIndex);
    return item->m_Size;
}

// Compares the window's outer width, frame included, with m_MinWidth. Without a window the
// rectangle stays zero, so the answer is then 1 only if m_MinWidth is zero or less.
int Xe_Grid::IsAutoFitProc() const {
    if (!m_AutoFit) return 0;
    RECT r{};
    if (m_Win.m_hWnd) GetWindowRect(m_Win.m_hWnd, &r);
    return r.right - r.left >= m_MinWidth ? 1 : 0;
}

// Must run after a unit's size changes: it has the list recalculated and then copies the totals
// into the members that scrolling and hit tests read.
void Xe_Grid::RecalcColSize() {
    m_ColUnits.Recalc();
    m_FixLeftWidth = std::max(0, m_ColUnits.m_FixLeftSize);
    m_FixRightWidth = std::max(0, m_ColUnits.m_FixRightSize);
    // Starts from the fixed widths just held at zero or more, so a negative fixed size cannot
    // widen the scrolling part.
    m_ScrollWidth =
        std::max(0, Clamp((int64_t)m_ColUnits.m_Total - m_FixLeftWidth - m_FixRightWidth));
}

LONG Xe_Grid::AdjustScrollCols() {
    RecalcColSize();
    // A band whose suppressed cell spans it whole from the top is drawn in runs.
    for (Xe_GridCellList* band : {&m_HeadCells, &m_BodyCells, &m_SummCells}) {
        int spans = 0;
        for (int i = 0; i < band->Count() && !spans; ++i) {
            const Xe_GridCell& cell = (*band)[i];
            // In a band of 2 sub-rows, a suppressed cell at sub-row 0 spanning 2 sets the mark and
            // one spanning 1 does not. The loop ends at the first cell that does.
            spans = cell.m_Suppress != 0 && cell.m_Row == 0 && cell.m_RowSpan == band->m_RowSpan;
        }
        // A band with no such cell gets 0 here, which clears a mark left by earlier cells.
        band->m_SuppressSpan = spans;
    }
    return 0;
}

// Fixed units go back to m_OrgSize too. m_BaseSize stays as it is, so a later fit of a plain grid
// still shares the width by the base sizes.
void Xe_Grid::ResetColWidth() {
    for (int i = 0; i < m_ColUnits.Count(); ++i)
        if (Xe_GridUnit* unit = m_ColUnits.GetSafeItem(i)) unit->m_Size = unit->m_OrgSize;
    RecalcColSize();
}

// Sums the scrolling units left of the first shown one, for use as the scroll offset when no
// individual sizes exist. With m_FixLeftCount 2, a pivot start of 2 and m_LeftSubCol 1, only unit
// 2 is summed; an end at or before the fixed units gives 0.
int Xe_Grid::GetPivotHideWidth() const {
    const int end =
        std::min((int)std::min<int64_t>((int64_t)m_PivotInfo[1][0] + m_LeftSubCol, INT32_MAX),
                 m_ColUnits.Count());
    int64_t sum = 0;
    for (int i = m_ColUnits.m_FixLeftCount; i < end; ++i) sum += m_ColUnits[i].m_Size;
    return Wrap(sum);
}

// ---- fitting

void Xe_Grid::FitToArea() {
    if (m_FullWidth == 0 || m_FullHeight == 0) return;
    int64_t available = m_FullWidth;
    if (m_HasVScroll) available -= GetSystemMetrics(SM_CXVSCROLL);
    // At least 1, since the shares below are divided by it.
    const int pivots = std::max(1, GetColCount());
    int64_t sum;
    if (m_IsPivot) {
        // Widths changed or a format loaded: the loaded widths stretch over every pivot
        // column, and are kept as the widths to fit from.
        if (m_ColUnits.m_State == -1) {
            // A scrolling unit of 50 over 3 pivot columns becomes 150 here; the fit below divides
            // by the same count again.
            for (int i = 0; i < m_ColUnits.Count(); ++i) {
                Xe_GridUnit* unit = m_ColUnits.GetSafeItem(i);
                if (unit && unit->m_Fix == 0) unit->m_Size = Wrap((int64_t)unit->m_Size * pivots);
            }
            m_OrgColUnits = m_ColUnits;
            // State 3 forces the fit below even when the sum already equals the available width,
            // because the stretched widths must still be cut back to one pivot column.
            m_ColUnits.m_State = 3;
        }
        // A pivot grid fits from the kept copy and not from the last result, so rounding does not
        // build up over repeated resizing.
        sum = SumSizes(m_OrgColUnits);
    } else {
        sum = SumSizes(m_ColUnits);
    }
    if (m_ColUnits.Count() == 0 || sum < 1) return;
    // Fixed units keep their widths, so they leave both the sum and the space to share.
    if (m_ColUnits.m_FixLeftCount > 0) {
        sum -= m_ColUnits.m_FixLeftSize;
        available -= m_ColUnits.m_FixLeftSize;
    }
    if (m_ColUnits.m_FixRightCount > 0) {
        sum -= m_ColUnits.m_FixRightSize;
        available -= m_ColUnits.m_FixRightSize;
    }

    if (m_ColUnits.m_State == 3 || sum != available) {
        if (m_IsPivot) {
            // Edges of the running sums over the window, shared out per pivot column.
            // Scrolling units of no width beside fixed ones leave nothing to share.
            if (sum > 0) {
                const int fixedLeft =
                    m_OrgColUnits.m_FixLeftCount > 0 ? m_ColUnits.m_FixLeftSize : 0;
                int64_t c = 0, previous = fixedLeft;
                for (int i = m_OrgColUnits.m_FixLeftCount,
                         end = m_OrgColUnits.Count() - m_OrgColUnits.m_FixRightCount;
                     i < end; ++i) {
                    c += m_OrgColUnits[i].m_Size;
                    // Rounding the running edges instead of the single widths keeps the error from
                    // adding up. Three units of 10 in a space of 100, with no fixed part, get
                    // edges 33, 67 and 100, so shares of 33, 34 and 33.
                    const int64_t edge =
                        (int64_t)std::floor((double)c * (double)available / (double)sum + 0.5) +
                        fixedLeft;
                    // The share covers all pivot columns, so one column takes its part, rounded:
                    // 50 over 3 columns gives 17. Three times 17 is 51, and the last block of this
                    // method takes such an excess back.
                    if (Xe_GridUnit* unit = m_ColUnits.GetSafeItem(i))
                        unit->m_Size =
                            ClampDouble(std::floor((double)(edge - previous) / pivots + 0.5));
                    previous = edge;
                }
            }
        } else {
            int64_t base = 0;
            for (int i = 0; i < m_ColUnits.Count(); ++i)
                if (m_ColUnits[i].m_Fix == 0) base += m_ColUnits[i].m_BaseSize;
            // With no base sizes there is no proportion to share by and the division would be by
            // zero, so the widths stay.
            if (base > 0) {
                int64_t fitted = 0;
                for (int i = 0; i < m_ColUnits.Count(); ++i) {
                    Xe_GridUnit* unit = m_ColUnits.GetSafeItem(i);
                    if (!unit || unit->m_Fix != 0) continue;
                    // Cut down, not rounded, so the units can only fall short: three base sizes of
                    // 10 in a space of 100 get 33 each, and the missing pixel goes to the first of
                    // them below.
                    unit->m_Size = ClampDouble((double)available / (double)base * unit->m_BaseSize);
                    fitted += unit->m_Size;
                }
                // The pixels truncation lost, one at a time to the units that show.
                for (int64_t missing = available - fitted; missing > 0;) {
                    bool given = false;
                    for (int i = 0; i < m_ColUnits.Count() && missing > 0; ++i) {
                        Xe_GridUnit* unit = m_ColUnits.GetSafeItem(i);
                        // A unit of zero width is hidden and must not reappear through a spare
                        // pixel.
                        if (!unit || unit->m_Fix != 0 || unit->m_Size == 0) continue;
                        ++unit->m_Size;
                        --missing;
                        given = true;
                    }
                    // A round that found no unit to widen would repeat forever, so it ends the
                    // loop.
                    if (!given) break;
                }
            }
        }
        m_ColUnits.m_State = 1;
    }
    // The block below reads m_ScrollWidth and the fixed widths, which are stale until this call.
    RecalcColSize();

    if (m_IsPivot) {
        // Every pivot column must fit beside the fixed parts: one pixel at a time from
        // the scrolling units in turn, until they do or nothing is left.
        const int64_t room = (int64_t)m_FullWidth - m_FixRightWidth - m_FixLeftWidth;
        if ((int64_t)pivots * m_ScrollWidth > room) {
            // With a room of 100, 3 pivot columns and a scroll width of 35, each column may have
            // 33, so take is 2. Spread over 3 scrolling units that is each 0 and rest 2: the first
            // two units lose one pixel.
            const int64_t fits = room < 0 ? 0 : room / pivots;
            int64_t take = std::min<int64_t>(m_ScrollWidth, m_ScrollWidth - fits);
            std::vector<int> scrolling;
            for (int i = 0; i < m_ColUnits.Count(); ++i)
                if (m_ColUnits[i].m_Fix == 0) scrolling.push_back(i);
            if (!scrolling.empty()) {
                const int64_t each = take / (int64_t)scrolling.size();
                const int64_t rest = take % (int64_t)scrolling.size();
                for (size_t k = 0; k < scrolling.size(); ++k)
                    if (Xe_GridUnit* unit = m_ColUnits.GetSafeItem(scrolling[k]))
                        unit->m_Size =
                            Wrap((int64_t)unit->m_Size - each - ((int64_t)k < rest ? 1 : 0));
                RecalcColSize();
            }
        }
    }
}

void Xe_Grid::FitToAreaByOrg() {
    int64_t available = m_FullWidth;
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    if (m_HasVScroll) available -= bar;
    const int b = GetBodyRowSpans(), rows = GetRowCount();
    // The height left for rows: 300 less 2 head and summary sub-rows of 20 is 260. If 15 rows of
    // 20 need 300 and bit 8 of m_AutoScrollBarCode is set, room for a scroll bar is kept. A single
    // row counts only if its sub-rows can scroll.
    const int64_t body =
        (int64_t)m_FullHeight - ((int64_t)GetHeadRowSpans() + GetSummRowSpans()) * m_HeadHeight;
    if (body > 0 && (m_AutoScrollBarCode & 8) && body < (int64_t)b * rows * m_RowHeight &&
        (rows > 1 || (m_ScrollCell && (int64_t)b * rows > 1)))
        available -= bar;
    int64_t sum = 0;
    for (int i = 0; i < m_ColUnits.Count(); ++i) sum += m_ColUnits[i].m_OrgSize;
    if (sum <= 0) return;
    int64_t c = 0, previous = 0;
    for (int i = 0; i < m_ColUnits.Count(); ++i) {
        Xe_GridUnit* unit = m_ColUnits.GetSafeItem(i);
        if (!unit) continue;
        c += unit->m_OrgSize;
        // Each width is the gap between two cut-down edges, so the last edge is the available
        // width itself and no pixel is lost: 100 over three units of 10 gives 33, 33 and 34. The
        // product can pass 64 bits, hence the wider type.
        const int64_t edge = (int64_t)((__int128)available * c / sum);
        unit->m_Size = Wrap(edge - previous);
        previous = edge;
    }
    RecalcColSize();
}

// ---- the horizontal position

void Xe_Grid::SetLeftCol(int column) {
    // The position counts units in a pivot grid with m_ScrollCell, whole pivot columns in other
    // pivot grids, and units in a plain grid. A column equal to the present position returns early
    // and leaves m_ScrolledToEnd alone.
    const int total = m_ColUnits.m_Total;
    if (m_IsPivot && m_ScrollCell) {
        if (column == m_LeftColItem) return;
        int item = std::min(column, Clamp((int64_t)m_MaxLeftColItem + m_LastColCut));
        // The lower limit is applied last, so it wins if the two limits cross.
        item = std::max(item, m_FirstScrollColItem);
        m_ScrolledToEnd = 0;
        m_LeftColItem = item;
        const int items = GetColItems();
        // Item 7 with 3 units per pivot column is pivot column 2, unit 1. Both must be set before
        // the offset, which is summed from them.
        m_LeftCol = items > 0 ? item / items : 0;
        m_LeftSubCol = items > 0 ? item % items : 0;
        m_HScrollOffset = ColSizesInUse()
                              ? m_ColSizes.CalcSize(m_LeftCol, m_LeftCol, 0, m_LeftSubCol)
                              : GetPivotHideWidth();
        return;
    }
    // A plain grid compares with m_LeftSubCol, which keeps the position asked for; m_LeftCol stays
    // at m_MaxLeftCol when the position goes one step beyond it.
    const int present = m_IsPivot ? m_LeftCol : m_LeftSubCol;
    if (column == present) return;
    int col = std::min(column, Clamp((int64_t)m_MaxLeftCol + m_LastColCut));
    col = std::max(col, m_FirstScrollCol);
    m_ScrolledToEnd = 0;
    if (m_IsPivot) {
        m_LeftCol = m_LeftSubCol = col;
        return;
    }
    m_LeftSubCol = col;
    const int64_t right = (int64_t)total - m_AreaWidth;
    if (col == m_MaxLeftCol) {
        m_LeftCol = col;
        const Xe_GridUnit* unit = m_ColUnits.GetItem(col);
        if (unit && unit->m_Fix == 0) {
            m_HScrollOffset = Wrap((int64_t)unit->m_Pos - m_FixLeftWidth);
            // The last unit ends at the right edge.
            if (m_HScrollOffset > 0 && (int64_t)total - m_HScrollOffset < m_AreaWidth)
                m_HScrollOffset = Wrap(right);
        }
    } else if ((int64_t)col == (int64_t)m_MaxLeftCol + 1) {
        // The step past m_MaxLeftCol that m_LastColCut allows: the left unit stays, but the grid
        // moves on until its right end shows. With a total of 1000, an area of 400 and a unit
        // offset of 500, the offset becomes 600.
        m_LeftCol = m_MaxLeftCol;
        m_HScrollOffset = Wrap((int64_t)m_ColUnits[m_MaxLeftCol].m_Pos - m_FixLeftWidth);
        if (m_HScrollOffset >= 0 && m_AreaWidth < (int64_t)total - m_HScrollOffset)
            m_HScrollOffset = Wrap(right);
        m_ScrolledToEnd = 1;
    } else {
        m_LeftCol = col;
        m_HScrollOffset = Wrap((int64_t)m_ColUnits[col].m_Pos - m_FixLeftWidth);
    }
}

int Xe_Grid::GetLeftPageCol() const {
    if (!m_HasHScroll || m_LeftCol == m_FirstScrollCol) return m_LeftCol;
    if (m_IsPivot) return std::max(Clamp((int64_t)m_LeftCol - m_PageColsPart), m_FirstScrollCol);
    int64_t room = (int64_t)m_AreaWidth - m_FixLeftWidth;
    // All that is scrolled off fits into one page, so the page step ends at the start.
    if (room > m_HScrollOffset) return m_FirstScrollCol;
    int answer = m_LeftCol;
    bool taken = false;
    // Walks left while whole units fit. With room for 100 and units of 40, 50 and 30 to the left,
    // the first two are taken and the third stops the walk. Fixed units use up room but cannot
    // become the answer.
    for (int64_t i = (int64_t)m_LeftCol - 1; i >= m_FirstScrollCol; --i) {
        const Xe_GridUnit* unit = m_ColUnits.GetItem((int)i);
        if (!unit || unit->m_Size > room) break;
        room -= unit->m_Size;
        taken = true;
        if (unit->m_Fix == 0) answer = (int)i;
    }
    if (!taken) {
        // Not even the next unit fits: one scrolling unit to the left.
        answer = m_FirstScrollCol;
        for (int64_t i = (int64_t)m_LeftCol - 1; i > m_FirstScrollCol; --i) {
            const Xe_GridUnit* unit = m_ColUnits.GetItem((int)i);
            if (unit && unit->m_Fix == 0) {
                answer = (int)i;
                break;
            }
        }
    }
    return std::max(answer, m_FirstScrollCol);
}

int Xe_Grid::GetRightPageCol() const {
    if (!m_HasHScroll || m_LeftCol == m_MaxLeftCol) return m_LeftCol;
    if (m_IsPivot) return std::min(Clamp((int64_t)m_LeftCol + m_PageColsPart), m_MaxLeftCol);
    int64_t room = (int64_t)m_AreaWidth - m_FixLeftWidth;
    int answer = m_LeftCol;
    for (int64_t i = (int64_t)m_LeftCol + 1; i <= m_MaxLeftCol; ++i) {
        // Making unit i the leftmost moves unit i - 1 out of view, so it is the width of the unit
        // before that is taken from the room.
        const Xe_GridUnit* before = m_ColUnits.GetItem((int)i - 1);
        if (!before || before->m_Size > room) continue;
        room -= before->m_Size;
        const Xe_GridUnit* unit = m_ColUnits.GetItem((int)i);
        if (!unit || unit->m_Fix == 0) answer = (int)i;
    }
    // No scrolling unit could be reached within the room, so the step goes to the next one on the
    // right, or to m_MaxLeftCol if there is none before it.
    if (answer == m_LeftCol) {
        answer = m_MaxLeftCol;
        for (int64_t i = (int64_t)m_LeftCol + 1; i < m_MaxLeftCol; ++i) {
            const Xe_GridUnit* unit = m_ColUnits.GetItem((int)i);
            if (unit && unit->m_Fix == 0) {
                answer = (int)i;
                break;
            }
        }
    }
    return std::min(answer, m_MaxLeftCol);
}

// ---- changes by users and scripts

int Xe_Grid::ChangeColWidth(int pivotColumn, int unit, int change) {
    if (change == 0) return 0;
    const bool individual = m_IsPivot && ColSizesInUse();
    // Shared unit widths are changed unless the pivot grid has individual sizes; even then a fixed
    // part, which has a negative pivot column, takes this way when m_FixedColSizing is 1.
    if (!individual || (m_FixedColSizing == 1 && pivotColumn < 0)) {
        const Xe_GridUnit* target = m_ColUnits.GetItem(unit);
        if (!target) return -1;
        if (!m_FixedColSizing && !m_ExSizingCol && target->m_Fix != 0) return -1;
        // The unit and the units of negative fix just before it change together.
        int first = unit;
        while (first > 0 && m_ColUnits[first - 1].m_Fix < 0) --first;
        // Each unit of the group gets the whole change: +10 turns 20 and 30 into 30 and 40. Widths
        // stop at 0, and a negative width is left as it is.
        for (int i = first; i <= unit; ++i) {
            Xe_GridUnit* u = m_ColUnits.GetSafeItem(i);
            if (u && u->m_Size >= 0) u->m_Size = std::max(0, Clamp((int64_t)u->m_Size + change));
        }
        RecalcColSize();
        // Tells the next FitToArea of a pivot grid to take the new widths as the ones to fit from.
        m_ColUnits.m_State = -1;
    } else {
        // An individual width stays at least one pixel.
        const int size = m_ColSizes.GetSize(pivotColumn, unit);
        if (m_ColSizes.SetSize(pivotColumn, unit, std::max(1, Clamp((int64_t)size + change))) < 0)
            return -1;
    }
    // The changed unit may be among those scrolled off in the left pivot column, so the offset is
    // summed again.
    if (m_IsPivot && m_ScrollCell)
        m_HScrollOffset = ColSizesInUse()
                              ? m_ColSizes.CalcSize(m_LeftCol, m_LeftCol, 0, m_LeftSubCol)
                              : GetPivotHideWidth();
    // The present widths become the base, so the next fit of a plain grid keeps the proportions
    // just set.
    for (int i = 0; i < m_ColUnits.Count(); ++i)
        if (Xe_GridUnit* u = m_ColUnits.GetSafeItem(i)) u->m_BaseSize = u->m_Size;
    AdjustScrollCols();
    ResetGrid(0, 1);
    m_Win.ResetScrollPos(1, 0);
    m_Win.InvalidateGrid(1, 1, 1, -1, -1, -1, 0, 1);
    return 0;
}

// A height changes only with m_ExSizingRow; without it the call just refreshes the grid and
// returns 0. An individual height stays at least one pixel: 20 changed by -30 gives 1.
int Xe_Grid::ChangeRowWidth(int row, int subRow, int change) {
    if (change == 0) return 0;
    if (m_ExSizingRow) {
        if (row < 0 || subRow < 0 || row >= GetRowCount() || subRow >= GetBodyRowSpans()) return -1;
        const int size = m_RowSizes.GetSize(row, subRow);
        if (m_RowSizes.SetSize(row, subRow, std::max(1, Clamp((int64_t)size + change))) < 0)
            return -1;
    }
    AdjustScrollCols();
    ResetGrid(0, 1);
    m_Win.ResetScrollPos(1, 0);
    m_Win.InvalidateGrid(1, 1, 1, -1, -1, -1, 0, 1);
    return 0;
}

// ---- bands by part

Xe_GridCellList* Xe_Grid::GetCellList(int part) {
    return const_cast<Xe_GridCellList*>(static_cast<const Xe_Grid*>(this)->GetCellList(part));
}

// Parts come in threes, 0 to 2 for the head, 3 to 5 for the body and 6 to 8 for the summary. Any
// other part gives null, which callers must test.
const Xe_GridCellList* Xe_Grid::GetCellList(int part) const {
    if (part >= 0 && part <= 2) return &m_HeadCells;
    if (part >= 3 && part <= 5) return &m_BodyCells;
    if (part >= 6 && part <= 8) return &m_SummCells;
    return nullptr;
}

Xe_GridCell* Xe_Grid::GetCellArea(int part, int index) {
    Xe_GridCellList* band = GetCellList(part);
    return band ? band->GetItem(index) : nullptr;
}

// Matches only the place where a cell starts: a cell at column 2 spanning 2 is not found for
// column 3.
int Xe_Grid::GetCellListIdx(int part, int column, int subRow) const {
    const Xe_GridCellList* band = GetCellList(part);
    for (int i = 0; band && i < band->Count(); ++i)
        if ((*band)[i].m_Col == column && (*band)[i].m_Row == subRow) return i;
    return -1;
}

// Of the head cells over the body cell's first column, the lowest wins. With one at sub-row 0 over
// columns 0 to 3 and one at sub-row 1 over column 2, a body cell at column 2 gets the second.
const Xe_GridCell* Xe_Grid::GetHeadOfBody(const Xe_GridCell* bodyCell) const {
    if (!bodyCell) return nullptr;
    const Xe_GridCell* found = nullptr;
    for (int i = 0; i < m_HeadCells.Count(); ++i) {
        const Xe_GridCell* head = m_HeadCells.GetItem(i);
        if (!head || bodyCell->m_Col < head->m_Col ||
            (int64_t)bodyCell->m_Col >= (int64_t)head->m_Col + head->m_ColSpan)
            continue;
        if (!found || head->m_Row > found->m_Row) found = head;
    }
    return found;
}
