// Where rows, pivot columns and cells lie in the grid window, which band, row, cell
// and column a point hits, which boundary near a point a drag would resize, whether
// a cell is shown or must be scrolled into view, and whether it lies in the area
// selection. Walks over row sizes start at the first shown row and stop at the page;
// positions counted from row 0 come from the size list's index.
#include <algorithm>
#include <cstdint>

#include "grid/model/Xe_Grid.h"

namespace {

constexpr RECT kEmpty{0, 0, 0, 0};

// Rectangles are 32-bit: what the arithmetic of huge sizes gives is handed back as
// the 32-bit value it is.
LONG L(int64_t value) {
    return (LONG)value;
}

int64_t Abs(int64_t value) {
    return value < 0 ? -value : value;
}

// The first cell of the band whose place contains the sub-row and the column.
int CellAt(const Xe_GridCellList& band, int subRow, int column) {
    // The ends are exclusive and taken in 64 bits, so a huge span cannot wrap and miss. If cells
    // overlap, the earlier one in the list wins.
    for (int i = 0; i < band.Count(); ++i) {
        const Xe_GridCell& c = band[i];
        if (subRow >= c.m_Row && (int64_t)subRow < (int64_t)c.m_Row + c.m_RowSpan &&
            column >= c.m_Col && (int64_t)column < (int64_t)c.m_Col + c.m_ColSpan)
            return i;
    }
    return -1;
}

// The first cell whose columns contain the column, in any sub-row.
int CellOfColumn(const Xe_GridCellList& band, int column) {
    for (int i = 0; i < band.Count(); ++i) {
        const Xe_GridCell& c = band[i];
        if (column >= c.m_Col && (int64_t)column < (int64_t)c.m_Col + c.m_ColSpan) return i;
    }
    return -1;
}

// The first cell starting at the column.
const Xe_GridCell* CellStartingAt(const Xe_GridCellList& band, int64_t column) {
    // Gives null for a column inside a wider cell, which ends the search for equal neighbours in
    // GetCellRect.
    for (int i = 0; i < band.Count(); ++i)
        if (band[i].m_Col == column) return band.GetItem(i);
    return nullptr;
}

// The unit whose span holds x (a point on a boundary belongs to the unit on its
// left; pixel 0 to the first unit), over units [first, end) placed at shift.
int UnitAt(const Xe_GridUnitList& units, int first, int end, int64_t x, int64_t shift) {
    // With units at 0 to 50 and 50 to 100, x 50 hits the first and 51 the second. A unit of zero
    // width holds no point, except unit 0 at its own left edge.
    for (int i = std::max(first, 0); i < end && i < units.Count(); ++i) {
        const int64_t left = units[i].m_Pos + shift, right = left + units[i].m_Size;
        if ((left < x || (i == 0 && left == x)) && x <= right) return i;
    }
    return -1;
}

bool Between(int64_t value, int64_t low, int64_t high) {
    return value >= low && value <= high;
}

} // namespace

// ---- shared geometry

int Xe_Grid::BodyTop() const {
    // With 2 head sub-rows of 20 the body starts at 40, and at 60 if a summary of one sub-row lies
    // on top.
    int64_t top = (int64_t)GetHeadRowSpans() * m_HeadHeight;
    if (m_TopSummary) top += (int64_t)GetSummRowSpans() * m_HeadHeight;
    return (int)top;
}

// A top summary follows the head; otherwise it is placed from the bottom up, so an area of 400
// with one sub-row of 20 puts it at 380.
int Xe_Grid::SummaryTop() const {
    if (m_TopSummary) return (int)((int64_t)GetHeadRowSpans() * m_HeadHeight);
    return (int)((int64_t)m_AreaHeight - (int64_t)GetSummRowSpans() * m_HeadHeight);
}

// The setting alone is not enough: while the size list is empty, callers use the uniform
// m_RowHeight.
int Xe_Grid::RowSizesInUse() const {
    return m_ExSizingRow && m_RowSizes.Count() > 0;
}

int Xe_Grid::ColSizesInUse() const {
    return m_ExSizingCol && m_ColSizes.Count() > 0;
}

// ---- rectangles

RECT Xe_Grid::GetRowRect(int row, int noClip) const {
    // Row -2 stands for the summary and -1 for the head; other negative rows give the empty
    // rectangle, as do body rows outside the page. The rectangle spans the whole area width, and
    // GetColRect replaces its sides.
    const int64_t b = GetBodyRowSpans(), h = m_RowHeight, bodyTop = BodyTop();
    RECT r{0, 0, m_AreaWidth, 0};
    if (row == -2) {
        r.top = SummaryTop();
        r.bottom = L((int64_t)r.top + (int64_t)GetSummRowSpans() * m_HeadHeight);
        return r;
    }
    if (row == -1) {
        r.bottom = L((int64_t)GetHeadRowSpans() * m_HeadHeight);
        return r;
    }
    if (row < 0) return kEmpty;
    const int64_t first = (int64_t)row * b;
    // With m_ScrollCell a row counts as soon as one of its sub-rows lies in the page. With 2
    // sub-rows per row and m_TopSubRow 3, row 1 holds sub-rows 2 and 3 and is still shown.
    if (m_ScrollCell
            ? !(first < (int64_t)m_TopSubRow + m_PageSubRowsPart && first + b > m_TopSubRow)
            : !(row >= m_TopRow && (int64_t)row < (int64_t)m_TopRow + m_PageRowsPart))
        return kEmpty;
    // The sub-rows of the top row that are scrolled off: m_TopSubRow 3 with 2 per row gives 1.
    const int shownSub = m_ScrollCell ? (int)(m_TopSubRow % b) : 0;
    int64_t top, height;
    if (!RowSizesInUse()) {
        // With a body top of 40, a height of 20, 2 sub-rows per row, m_TopRow 1 and one sub-row
        // scrolled off, row 1 starts at 20 and row 2 at 60. Clipping then brings row 1 down to 40.
        top = bodyTop + h * (b * ((int64_t)row - m_TopRow) - shownSub);
        height = b * h;
    } else {
        const int rows = GetRowCount();
        if (row < rows) {
            top = bodyTop + m_RowSizes.CalcSize(m_TopRow, row, shownSub, 0);
            // The top row's sum above starts at its first shown sub-row, so its height must leave
            // out the hidden ones too; later rows count in full.
            height = m_RowSizes.CalcSize(row, row, row == m_TopRow ? shownSub : 0, -1);
        } else {
            // Rows past the sizes lie below the last one at the row height.
            top = bodyTop + m_RowSizes.CalcSize(m_TopRow, rows - 1, shownSub, -1) +
                  ((int64_t)row - rows) * b * h;
            height = b * h;
        }
    }
    int64_t bottom = top + height;
    if (!noClip) {
        // Only scrolling by sub-rows can put a row's start above the body, so only then is the top
        // held.
        if (m_ScrollCell) top = std::max<int64_t>(top, bodyTop);
        if (!m_TopSummary) bottom = std::min<int64_t>(bottom, SummaryTop());
    }
    r.top = L(top);
    r.bottom = L(bottom);
    return r;
}

RECT Xe_Grid::GetColRect(int row, int pivotColumn, int noClip) const {
    const bool sized = ColSizesInUse();
    if (pivotColumn < m_LeftCol) return kEmpty;
    const int64_t last = (int64_t)m_LeftCol + m_PageColsPart;
    // Scrolling by units can leave parts of two pivot columns at the ends of the page, so one
    // column more is accepted than when whole pivot columns scroll. With individual sizes the page
    // count is not used.
    if (!sized && (m_ScrollCell ? pivotColumn > last : pivotColumn >= last)) return kEmpty;
    // A row out of view gives a top and bottom of 0, while the sides are still worked out.
    const RECT rowRect = GetRowRect(row, noClip);
    const int64_t width = GetCellWidth();
    int64_t left, right;
    if (sized) {
        const int groups = m_ColSizes.GroupCount();
        if (pivotColumn == 0) {
            left = m_FixLeftWidth;
            right = left + m_ColSizes.CalcSize(0, 0, 0, -1);
        } else if (pivotColumn < groups) {
            // Sums every size from the start of m_LeftCol up to this pivot column, because the
            // columns between may all differ.
            left = (int64_t)m_FixLeftWidth + m_ColSizes.CalcSize(m_LeftCol, pivotColumn, 0, 0);
            right = left + m_ColSizes.CalcSize(pivotColumn, pivotColumn, 0, -1);
        } else {
            // Pivot columns past the size list follow the last sized one at the uniform width.
            left = (int64_t)m_FixLeftWidth + m_ColSizes.CalcSize(m_LeftCol, -1, 0, -1) +
                   ((int64_t)pivotColumn - groups) * width;
            right = left + width;
        }
    } else {
        // With a fixed width of 100 and columns of 150, the second column after m_LeftCol starts
        // at 400.
        left = (int64_t)m_FixLeftWidth +
               std::max<int64_t>(0, (int64_t)pivotColumn - m_LeftCol) * width;
        right = left + width;
    }
    // Here the offset is the hidden part of the left pivot column, so every column moves left by
    // it.
    if (m_ScrollCell) {
        left -= m_HScrollOffset;
        right -= m_HScrollOffset;
    }
    return RECT{L(left), rowRect.top, L(right), rowRect.bottom};
}

RECT Xe_Grid::GetCellRect(int row, int cellIndex, int pivotColumn, int noClip) const {
    const Xe_GridCellList& band = row >= 0 ? m_BodyCells : row < -1 ? m_SummCells : m_HeadCells;
    const Xe_GridCell* cell = band.GetItem(cellIndex);
    if (!cell) return kEmpty;
    if (m_IsPivot || pivotColumn >= 0) {
        // The cell's first column must lie in the part the pivot column names.
        const int count = m_ColUnits.Count();
        // Of 8 units with 2 fixed left and 1 fixed right, pivot column -1 accepts cells at columns
        // 0 and 1, -2 those at column 7, and the others columns 2 to 6. This keeps a cell from
        // being drawn in a part it does not belong to.
        const int left = m_ColUnits.m_FixLeftCount, right = count - m_ColUnits.m_FixRightCount;
        const bool inPart = pivotColumn == -1   ? cell->m_Col < left
                            : pivotColumn == -2 ? cell->m_Col >= right
                                                : cell->m_Col >= left && cell->m_Col < right;
        if (!inPart || cell->m_Row < 0) return kEmpty;
    }
    int suppressAlign;
    return GetCellRect(cell, m_ColUnits, suppressAlign, nullptr, row, pivotColumn, 0, 0, noClip, 0);
}

// Finds the vertical edges, then the horizontal ones, then widens the result over equal
// neighbours. suppressAlign is reset to -1 first, so it is set on every return; another value
// comes only from a merge. The offsets move the cell's place in sub-rows and units before anything
// is measured.
RECT Xe_Grid::GetCellRect(const Xe_GridCell* cell, const Xe_GridUnitList& units, int& suppressAlign,
                          const Xe_WString* text, int row, int pivotColumn, int subRowOffset,
                          int columnOffset, int noClip, int noMerge) const {
    suppressAlign = -1;
    if (!cell) return kEmpty;
    const int64_t a = (int64_t)cell->m_Row + subRowOffset, c = (int64_t)cell->m_Col + columnOffset;
    const int64_t rs = cell->m_RowSpan, cs = cell->m_ColSpan;
    const int count = units.Count();
    if (c < 0 || a < 0 || c >= count) return kEmpty;

    // Vertically.
    const int64_t b = GetBodyRowSpans(), h = m_RowHeight, bodyTop = BodyTop();
    const int shownSub = m_ScrollCell ? (int)(m_TopSubRow % b) : 0;
    int64_t top, bottom;
    if (row >= 0 && RowSizesInUse()) {
        const int rows = GetRowCount();
        if (row >= rows) {
            top = bodyTop + m_RowSizes.CalcSize(m_TopRow, rows - 1, shownSub, -1) +
                  ((int64_t)row - rows) * b * h + a * h;
            bottom = top + rs * h;
        } else {
            // The sum of sizes runs from m_TopRow on, so a row above it has nothing to sum and
            // takes the body's top.
            top = row < m_TopRow ? bodyTop
                                 : bodyTop + m_RowSizes.CalcSize(m_TopRow, row, shownSub, (int)a);
            bottom = top + m_RowSizes.CalcSize(row, row, (int)a, (int)(a + rs));
        }
    } else {
        int64_t y0, unit;
        if (row >= 0) {
            y0 = bodyTop + h * (b * ((int64_t)row - m_TopRow) - shownSub);
            unit = h;
        } else {
            // Head and summary do not scroll vertically: their sub-rows count from a fixed start
            // at m_HeadHeight each.
            y0 = row < -1 ? SummaryTop() : 0;
            unit = m_HeadHeight;
        }
        // A cell at sub-row 1 spanning 2, in a row that starts at 40 with sub-rows of 20, reaches
        // from 60 to 100.
        top = y0 + a * unit;
        bottom = y0 + (a + rs) * unit;
    }
    if (!noClip && row >= 0) {
        if (m_ScrollCell) top = std::max<int64_t>(top, bodyTop);
        // Both edges are held at a bottom summary, so a cell wholly below that line gets no height
        // instead of a bottom above its top.
        if (!m_TopSummary) {
            top = std::min<int64_t>(top, SummaryTop());
            bottom = std::min<int64_t>(bottom, SummaryTop());
        }
    }

    // Horizontally.
    int64_t left = units[(int)c].m_Pos;
    // The right edge is the start of the unit after the span, or the total if the span reaches the
    // end. With units at 0, 50 and 120 and a total of 200, a cell at column 1 ends at 120 with
    // span 1 and at 200 with span 2.
    int64_t right = c + cs < count ? (int64_t)units[(int)(c + cs)].m_Pos : (int64_t)units.m_Total;
    const int64_t offset = m_HScrollOffset, fixLeft = m_FixLeftWidth;
    if (!m_IsPivot && pivotColumn < 0) {
        if (offset > 0) {
            if (noClip) {
                // Each edge moves on its own, so a cell that begins in the fixed columns and
                // reaches into the scrolling ones keeps its left edge.
                if (c >= m_FirstScrollCol) left -= offset;
                if (c + cs > m_FirstScrollCol) right -= offset;
            } else {
                // A scrolled-away cell shrinks to nothing at the fixed edge.
                if (c > m_MaxLeftCol && m_LastColCut)
                    left = fixLeft;
                else if (c >= m_LeftCol)
                    left -= offset;
                else if (!(c < m_FirstScrollCol && c < m_MaxLeftCol))
                    left = fixLeft;
                // With m_FirstScrollCol 1, m_LeftCol 3 and 50 pixels of fixed columns, a cell of
                // span 1 at column 1 gets 50 for both edges and so no width. Edges inside the
                // fixed columns stay where they are.
                if (c + cs == m_FirstScrollCol)
                    right = fixLeft;
                else if (c + cs >= m_LeftCol)
                    right -= offset;
                else if (c + cs >= m_FirstScrollCol)
                    right = fixLeft;
            }
        }
    } else if (pivotColumn >= 0) {
        const int fixedLeftCount = units.m_FixLeftCount;
        if (ColSizesInUse()) {
            const int groups = m_ColSizes.GroupCount();
            if (pivotColumn < groups) {
                // The size list counts units within one pivot column, without the fixed ones, so
                // the fixed count is taken off the unit's index.
                left = fixLeft +
                       m_ColSizes.CalcSize(m_LeftCol, pivotColumn, 0, (int)(c - fixedLeftCount));
                right =
                    left + m_ColSizes.CalcSize(pivotColumn, pivotColumn, (int)(c - fixedLeftCount),
                                               (int)(c - fixedLeftCount + cs));
            } else {
                const int64_t shift = m_ColSizes.CalcSize(m_LeftCol, -1, 0, -1) +
                                      (int64_t)m_ScrollWidth * ((int64_t)pivotColumn - groups);
                left += shift;
                right += shift;
            }
        } else if ((int64_t)pivotColumn - m_LeftCol > 0) {
            // All pivot columns share the same units, so a cell moves by the scroll width for each
            // column after m_LeftCol: 2 columns of 150 shift it by 300.
            const int64_t shift = ((int64_t)pivotColumn - m_LeftCol) * m_ScrollWidth;
            left += shift;
            right += shift;
        }
        if (m_ScrollCell) {
            left -= offset;
            right -= offset;
            // Holds the cell between the fixed parts, which would otherwise be painted over by a
            // partly scrolled column.
            if (!noClip) {
                left = std::max(left, fixLeft);
                right = std::min<int64_t>(right, (int64_t)m_AreaWidth - m_FixRightWidth);
            }
        }
    } else if (pivotColumn == -2) {
        // The right-fixed units end at the right edge.
        const int64_t shift =
            (int64_t)m_AreaWidth - m_ScrollWidth - m_FixLeftWidth - m_FixRightWidth;
        // With an area of 400 and widths of 100, 150 and 50, the shift is 100, so the end of the
        // last unit moves from 300 to 400.
        left += shift;
        right += shift;
    }

    // Neighbours in the fixed columns showing the same text are drawn as one.
    const bool fixedColumn =
        c < units.m_FixLeftCount || c >= (int64_t)count - units.m_FixRightCount;
    if (m_SuppressHorzCell && !noMerge && row >= 0 && fixedColumn) {
        const Xe_GridCell* rightmost = nullptr;
        const Xe_GridCell* leftmost = nullptr;
        // Looks right and then left, one column at a time, and stops at the first column where no
        // cell starts or the cell does not merge with this one. Only an unbroken run is joined.
        for (int64_t k = c + 1; k < count; ++k) {
            const Xe_GridCell* next = CellStartingAt(m_BodyCells, k);
            if (!next || !IsMergeDisplayCells(cell, next, text, row, pivotColumn)) break;
            rightmost = next;
        }
        for (int64_t k = c - 1; k >= 0 && c > 0; --k) {
            const Xe_GridCell* next = CellStartingAt(m_BodyCells, k);
            if (!next || !IsMergeDisplayCells(cell, next, text, row, pivotColumn)) break;
            leftmost = next;
        }
        if (leftmost || rightmost) {
            // The outer cells are measured with noMerge set; without it each would look for its
            // own neighbours and the calls would not end.
            int unused;
            if (leftmost)
                left = GetCellRect(leftmost, units, unused, text, row, pivotColumn, 0, 0, noClip, 1)
                           .left;
            if (rightmost)
                right =
                    GetCellRect(rightmost, units, unused, text, row, pivotColumn, 0, 0, noClip, 1)
                        .right;
            // The leftmost cell of the run decides, so every cell of the run gets the same
            // alignment.
            const int align = (leftmost ? leftmost : cell)->m_SuppressAlign;
            suppressAlign = align == 1 ? 0 : align == 2 ? 2 : align == 3 ? 1 : -1;
        }
    }
    return RECT{L(left), L(top), L(right), L(bottom)};
}

RECT Xe_Grid::GetAreaRect() const {
    // Unless the selection began in band 4, the whole grid area is returned.
    if (m_Win.m_AreaStartBand != 4) return RECT{0, 0, m_AreaWidth, m_AreaHeight};
    const Xe_GridCellPos& area = m_AreaPos[4];
    const int64_t pageEnd = (int64_t)m_TopRow + m_PageRowsPart;
    if (area.m_StartRow < 0 || area.m_EndRow < 0 || area.m_StartCol < 0 || area.m_EndCol < 0 ||
        area.m_StartRow >= pageEnd || area.m_EndRow < m_TopRow)
        return kEmpty;
    const int64_t b = GetBodyRowSpans(), h = m_RowHeight, bodyTop = BodyTop();
    const int64_t bodyBottom = m_TopSummary ? (int64_t)m_AreaHeight : (int64_t)SummaryTop();
    const bool sized = RowSizesInUse();
    // Begins with the whole body and replaces an edge only if that end of the selection lies in
    // the page. For rows 2 to 5 with m_TopRow 3, a body top of 40 and single sub-rows of 20, the
    // result runs from 40 to 100.
    int64_t top = bodyTop, bottom = bodyBottom;
    if (area.m_StartRow >= m_TopRow)
        top = sized ? (int64_t)GetRowRect(area.m_StartRow, 0).top
                    : bodyTop + b * ((int64_t)area.m_StartRow - m_TopRow) * h;
    if (area.m_EndRow < pageEnd)
        bottom = sized ? (int64_t)GetRowRect(area.m_EndRow, 0).bottom
                       : bodyTop + b * ((int64_t)area.m_EndRow - m_TopRow + 1) * h;
    top = std::max(top, bodyTop);
    bottom = std::min(bottom, bodyBottom);
    int64_t left = m_ColUnits[area.m_StartCol].m_Pos;
    // m_EndCol is exclusive, so the last selected unit is the one before it.
    const Xe_GridUnit* last = m_ColUnits.GetItem(area.m_EndCol - 1);
    int64_t right = last ? (int64_t)last->m_Pos + last->m_Size : (int64_t)m_ColUnits.m_Total;
    if (m_IsPivot) {
        if (ColSizesInUse()) {
            right = m_AreaWidth;
        } else {
            left += ((int64_t)area.m_StartPivotCol - m_LeftCol) * m_ScrollWidth;
            right += ((int64_t)area.m_EndPivotCol - m_LeftCol) * m_ScrollWidth;
        }
    } else if (m_HScrollOffset > 0) {
        // Edges from m_LeftCol on move with the offset, those of scrolled-off units collapse onto
        // the fixed edge, and fixed ones stay. The right edge is judged by the last selected unit,
        // since that is the unit it belongs to.
        auto shifted = [&](int64_t edge, int64_t column) {
            if (column >= m_LeftCol) return edge - m_HScrollOffset;
            if (column >= m_FirstScrollCol) return (int64_t)m_FixLeftWidth;
            return edge;
        };
        left = shifted(left, area.m_StartCol);
        right = shifted(right, (int64_t)area.m_EndCol - 1);
    }
    return RECT{L(left), L(top), L(right), L(bottom)};
}

// ---- hit tests

int Xe_Grid::GetClickedCell(int x, int y, int& row, int& cell, int& pivotColumn) const {
    // Returns 0 for the body, 1 for the head, 2 for the summary and -1 for no hit; row is then -1
    // for the head and -2 for the summary. cell and pivotColumn are not written on every path, so
    // callers should set them before the call.
    if (m_HeadHeight <= 0 && m_RowHeight <= 0) return -1;
    const int count = m_ColUnits.Count();
    const int64_t b = GetBodyRowSpans(), bodyTop = BodyTop();
    const int64_t headHeight = (int64_t)GetHeadRowSpans() * m_HeadHeight;
    const int64_t summHeight = (int64_t)GetSummRowSpans() * m_HeadHeight;
    const int shownSub = m_ScrollCell ? (int)(m_TopSubRow % b) : 0;

    // Head, summary or body at a row of y, once the column is known; found tells
    // whether the body found a row.
    auto band = [&](int column, bool pivot) -> int {
        const bool lookUp = !pivot || column >= 0;
        // A head height above zero also means m_HeadHeight is not zero, so the division below is
        // defined: y 25 with sub-rows of 20 is sub-row 1.
        if (headHeight > 0 && y < headHeight) {
            row = -1;
            if (lookUp) cell = CellAt(m_HeadCells, (int)(y / m_HeadHeight), column);
            return 1;
        }
        const bool inSummary =
            summHeight > 0 &&
            (m_TopSummary ? y < headHeight + summHeight : y > (int64_t)m_AreaHeight - summHeight);
        if (inSummary) {
            row = -2;
            if (lookUp)
                cell = CellAt(m_SummCells, (int)((y - SummaryTop()) / m_HeadHeight), column);
            return 2;
        }
        // Without a dataset a pivot grid gets -1 rows, which makes the row tests for uniform
        // heights fail, so no body row is hit there.
        const int rows = pivot && !GetBindDataset() ? -1 : GetRowCount();
        int subRow = -1;
        if (m_RowHeight > 0) {
            if (RowSizesInUse()) {
                int g, item;
                // The walk starts at the top row after its scrolled-off sub-rows, the same start
                // GetRowRect sums from, so hits and rectangles agree.
                if (m_RowSizes.CalcPoint((int)(y - bodyTop), g, item, m_TopRow, -1, shownSub, -1) <
                    0) {
                    row = -1;
                    return -1;
                }
                row = g;
                subRow = item;
            } else {
                // Counts sub-rows below the body's top. With y 65, a top of 40, a height of 20, 2
                // sub-rows per row and one scrolled off, s is 1, r is 1 and subRow is 0: the first
                // sub-row of the row after the top one.
                const int64_t s = (y - bodyTop) / m_RowHeight;
                int64_t r;
                if (m_ScrollCell) {
                    r = (shownSub + s) / b;
                    // Only the sub-rows from m_TopSubRow to the last row remain below the top; a
                    // point past them lies in empty space.
                    if (s >= b * rows - m_TopSubRow) {
                        row = -1;
                        return -1;
                    }
                    subRow = (int)(s + shownSub - b * r);
                } else {
                    r = s / b;
                    if (r >= (int64_t)rows - m_TopRow) {
                        row = -1;
                        return -1;
                    }
                    subRow = (int)(s - b * r);
                }
                row = (int)(m_TopRow + r);
            }
            if (lookUp && subRow >= 0) cell = CellAt(m_BodyCells, subRow, column);
        }
        if (!pivot) return 0;
        // A pivot grid needs a cell for a hit, while in a plain grid the row alone is enough and
        // cell may be -1.
        return cell >= 0 ? 0 : -1;
    };

    if (!m_IsPivot) {
        // Unit positions ignore scrolling, so the offset is added back right of the fixed columns.
        // A point exactly on the fixed edge belongs to the unit on its left and gets no offset.
        const int64_t xx = x > m_FixLeftWidth ? (int64_t)x + m_HScrollOffset : x;
        int column = UnitAt(m_ColUnits, 0, count, xx, 0);
        if (xx < 0 || y < 0) {
            // Dragged outside the window: the nearest row, the first cell of the column.
            if (m_RowHeight <= 0) return -1;
            if (xx < 0) column = 0;
            int64_t r = m_TopRow + ((y - headHeight) / m_RowHeight) / b;
            // The last row is the upper limit and 0 is applied after it, so a grid without rows
            // gives row 0.
            r = std::min<int64_t>(r, (int64_t)GetRowCount() - 1);
            row = (int)std::max<int64_t>(r, 0);
            cell = CellOfColumn(m_BodyCells, column);
            return 0;
        }
        if (column < 0) return -1;
        return band(column, false);
    }

    // Unlike the plain grid, a pivot grid does not map a point outside the area to the nearest
    // row.
    if (x < 0 || x > m_AreaWidth || y < 0 || y > m_AreaHeight) return -1;
    const int fixedLeftCount = m_ColUnits.m_FixLeftCount;
    const int firstRight = count - m_ColUnits.m_FixRightCount;
    int column = -1;
    if (m_FixRightWidth > 0 && x > (int64_t)m_AreaWidth - m_FixRightWidth) {
        pivotColumn = -2;
        column =
            UnitAt(m_ColUnits, firstRight, count, x, (int64_t)m_AreaWidth - m_ColUnits.m_Total);
    } else if (m_FixLeftWidth > 0 && x < m_FixLeftWidth) {
        pivotColumn = -1;
        column = UnitAt(m_ColUnits, 0, fixedLeftCount, x, 0);
    } else if (ColSizesInUse()) {
        int g, item;
        // The walk starts at the first shown unit of m_LeftCol. It answers with a unit inside the
        // pivot column, so the fixed count is added to get the index into m_ColUnits.
        if (m_ColSizes.CalcPoint(x - m_FixLeftWidth, g, item, m_LeftCol, -1,
                                 m_ScrollCell ? m_LeftSubCol : 0, -1) < 0) {
            pivotColumn = -1;
            return -1;
        }
        pivotColumn = g;
        column = fixedLeftCount + item;
    } else {
        const int64_t xx = m_ScrollCell ? (int64_t)x + m_HScrollOffset : x;
        // At least 1, because hidden scrolling units would make this a division by zero.
        const int64_t width = std::max(1, m_ScrollWidth);
        const int64_t pc = (xx - m_FixLeftWidth) / width;
        for (int i = fixedLeftCount; i < firstRight && column < 0; ++i) {
            // m_Pos already includes the fixed units, so whole pivot columns are all that is
            // added. With a fixed width of 100, columns of 150 and xx 420, pc is 2, and a unit at
            // position 100 is tested from 400 on.
            const int64_t left = width * pc + m_ColUnits[i].m_Pos;
            if (left < xx && xx <= left + m_ColUnits[i].m_Size) column = i;
        }
        pivotColumn = (int)(pc + m_LeftCol);
    }
    return band(column, true);
}

// Follows the same rules as a click, so a drag that leaves a plain grid on the left or at the top
// still gets a row.
int Xe_Grid::GetDragCell(int x, int y, int& row, int& cell, int& pivotColumn) const {
    if (m_HeadHeight <= 0 && m_RowHeight <= 0) return -1;
    return GetClickedCell(x, y, row, cell, pivotColumn);
}

// part receives the pivot column, -1 for the left fixed units (and for a plain grid) or -2 for the
// right fixed ones. side becomes 1 when the point lies just right of a hidden unit, so that a drag
// there opens that unit and not its visible neighbour.
int Xe_Grid::GetBoundCol(int x, int& part, int& column, int& side) const {
    side = 0;
    if (!m_FixedColSizing && (x < m_FixLeftWidth || m_HeadHeight <= 0)) return -1;
    if (x >= m_AreaWidth) return -1;
    const int count = m_ColUnits.Count();

    // A unit placed at shift: found within its width up to 5 pixels left of its end,
    // or a hidden one by the hidden rules. -1 none, -2 passed the search.
    auto fixedRules = [&](int i, int64_t px, int64_t shift) -> int {
        const Xe_GridUnit& u = m_ColUnits[i];
        const int64_t left = u.m_Pos + shift, end = left + u.m_Size;
        // A unit ending at 100 is found from 95 to 100 only; points right of its end are left to
        // the next units.
        if (u.m_Size > 1) return left < px && px <= end && px >= end - 5 ? i : -1;
        // A unit of at most one pixel ending at 100 gives 97 to 103 to the nearest wider unit on
        // its left, and 104 to 110 to itself with side 1. Without this split a hidden unit could
        // not be dragged open again.
        if (Abs(px - end) <= 3) {
            for (int k = i - 1; k >= 0; --k)
                if (m_ColUnits[k].m_Size > 1) return k;
            return -1;
        }
        if (px > end + 3 && px <= end + 10) {
            side = 1;
            return i;
        }
        return -1;
    };

    if (!m_IsPivot) {
        part = -1;
        int64_t xx = (int64_t)x + m_HScrollOffset;
        bool offsetTaken = false;
        // Runs from right to left so that a hidden unit is asked before the visible one whose end
        // it shares. If both end at 100, 105 opens the hidden unit, 102 resizes the visible one,
        // and 96 falls through to the visible unit as well.
        for (int i = count - 1; i >= 0; --i) {
            const Xe_GridUnit& u = m_ColUnits[i];
            if (u.m_Fix == 0) {
                // Near or over the left fixed columns, the scrolling units lie underneath and
                // cannot be grabbed.
                if (x <= (int64_t)m_FixLeftWidth + 5) continue;
            } else {
                if (!m_FixedColSizing) continue;
                // The offset comes off once, at the first fixed unit met; the flag keeps further
                // fixed units from taking it off again.
                if (!offsetTaken) {
                    xx -= m_HScrollOffset;
                    offsetTaken = true;
                }
            }
            const int64_t end = (int64_t)u.m_Pos + u.m_Size;
            if (u.m_Size > 1) {
                // Ends only get smaller toward the left, so once the point is beyond this unit's
                // reach no later unit can match.
                if (xx > end + 5) return -1;
                // A unit of negative fix has no boundary of its own here; ChangeColWidth resizes
                // it together with the unit after it.
                if (xx >= end - 5 && xx <= end + 5 && u.m_Fix >= 0) {
                    column = i;
                    return i;
                }
            } else {
                if (xx > end + 10) return -1;
                if (Abs(xx - end) <= 3) {
                    int k = i - 1;
                    while (k >= 0 && m_ColUnits[k].m_Size <= 1) --k;
                    if (k < 0) return -1;
                    column = k;
                    return k;
                }
                if (xx > end + 3 && xx <= end + 10) {
                    side = 1;
                    column = i;
                    return i;
                }
            }
        }
        return -1;
    }

    const int fixedLeftCount = m_ColUnits.m_FixLeftCount;
    const int firstRight = count - m_ColUnits.m_FixRightCount;
    int found = -1;
    // Reaches 10 pixels past the fixed columns because a hidden last fixed unit is found that far
    // right of its end.
    if (x < (int64_t)m_FixLeftWidth + 10) {
        part = -1;
        for (int i = 0; i < fixedLeftCount && found < 0; ++i) found = fixedRules(i, x, 0);
    } else if (x > (int64_t)m_AreaWidth - m_FixRightWidth) {
        part = -2;
        const int64_t shift = (int64_t)m_AreaWidth - m_ColUnits.m_Total;
        for (int i = firstRight; i < count && found < 0; ++i) found = fixedRules(i, x, shift);
    } else if (ColSizesInUse()) {
        int g, item, s = 0;
        // Uses the same reaches of 5, 10 and 3 pixels. column is here the unit within the pivot
        // column, the form ChangeColWidth passes to the size list, while the other branches give
        // an index into m_ColUnits.
        const int flat = m_ColSizes.CalcBound(x - m_FixLeftWidth, 5, 10, 3, g, item, s, m_LeftCol,
                                              -1, m_ScrollCell ? m_LeftSubCol : 0, -1);
        if (flat < 0 || Abs(s) >= 10) return -1;
        part = g;
        column = item;
        side = s;
        return flat;
    } else {
        const int64_t xx = m_ScrollCell ? (int64_t)x + m_HScrollOffset : x;
        const int64_t width = std::max(1, m_ScrollWidth);
        int64_t pc = (xx - m_FixLeftWidth) / width;
        // The first 10 pixels of a pivot column can still belong to the last boundary of the one
        // before. With a fixed width of 100, columns of 150 and xx 405, the point is 5 pixels into
        // column 2, so column 1 is searched.
        if (pc > 0 && (xx - m_FixLeftWidth) - pc * width <= 10) --pc;
        for (int i = fixedLeftCount; i < firstRight && found < 0; ++i)
            found = fixedRules(i, xx, width * pc);
        part = (int)(pc + m_LeftCol);
    }
    // The fixed parts have negative numbers and can be resized only with m_FixedColSizing.
    if (part < 0 && !m_FixedColSizing) return -1;
    if (found < 0) return -1;
    column = found;
    return found;
}

int Xe_Grid::GetBoundRow(int y, int& row, int& subRow, int& side) const {
    if (!m_ExSizingRow) return -1;
    const int64_t summHeight = (int64_t)GetSummRowSpans() * m_HeadHeight;
    // Only the body has row boundaries to drag; the head and the summary are refused.
    if (y < BodyTop() || (!m_TopSummary && y >= (int64_t)m_AreaHeight - summHeight)) return -1;
    const int b = GetBodyRowSpans();
    side = 0;
    // Distances are measured from the body's top, starting at the top row after its scrolled-off
    // sub-rows, with the reaches GetBoundCol uses for columns.
    m_RowSizes.CalcBound(y - BodyTop(), 5, 10, 3, row, subRow, side, m_TopRow, -1, m_TopSubRow % b,
                         -1);
    return subRow;
}

// Gives the x of a unit's right edge in window coordinates, the counterpart of GetBoundCol. A unit
// outside the list gives -1.
int Xe_Grid::GetColBoundPos(int pivotColumn, int unit) const {
    if (unit < 0 || unit >= m_ColUnits.Count()) return -1;
    const Xe_GridUnit* u = m_ColUnits.GetItem(unit);
    if (!u) return 0;
    const int64_t end = (int64_t)u->m_Pos + u->m_Size;
    if (!m_IsPivot) return L(u->m_Fix == 0 ? end - m_HScrollOffset : end);
    if (pivotColumn < -1)
        return L(end + m_AreaWidth - m_HScrollOffset - (int64_t)m_ColUnits.m_Total);
    if (pivotColumn == -1) return L(end);
    // The last unit given to CalcSize is not counted, so unit + 1 takes in the unit itself.
    if (ColSizesInUse())
        return L((int64_t)m_ColSizes.CalcSize(m_LeftCol, pivotColumn, 0, unit + 1) +
                 m_FixLeftWidth - m_HScrollOffset);
    return L(((int64_t)pivotColumn - m_LeftCol) * m_ScrollWidth + end - m_HScrollOffset);
}

// Gives the y of a sub-row's lower edge; subRow + 1 makes the sum include the sub-row. It answers
// -1 without individual heights or past the last row or sub-row.
int Xe_Grid::GetRowBoundPos(int row, int subRow) const {
    const int b = GetBodyRowSpans();
    if (!m_ExSizingRow || row >= GetRowCount() || subRow >= b) return -1;
    return L((int64_t)BodyTop() +
             m_RowSizes.CalcSize(m_TopRow, row, m_TopSubRow % b, (int)((int64_t)subRow + 1)));
}

// ---- visibility

int Xe_Grid::IsVisibleRow(int row) const {
    // Asks for the whole row, by m_PageSubRows or m_PageRows, where GetRowRect accepts partly
    // shown rows too. With 2 sub-rows per row, m_TopSubRow 3 and a page of 6, row 2 (sub-rows 4
    // and 5) is visible and row 1 is not.
    const int64_t b = GetBodyRowSpans();
    if (m_ScrollCell)
        return (int64_t)row * b >= m_TopSubRow &&
               (int64_t)row * b + b <= (int64_t)m_TopSubRow + m_PageSubRows;
    return row >= m_TopRow && (int64_t)row < (int64_t)m_TopRow + m_PageRows;
}

int Xe_Grid::IsVisibleCol(int column) const {
    // The column rule mirrors IsVisibleRow, counting in items of GetBodyColSpans per column when
    // cells scroll singly.
    const int64_t c = GetBodyColSpans();
    if (m_ScrollCell)
        return (int64_t)column * c >= m_LeftColItem &&
               (int64_t)column * c + c <= (int64_t)m_LeftColItem + m_PageColItems;
    return column >= m_LeftCol && (int64_t)column < (int64_t)m_LeftCol + m_PageCols;
}

int Xe_Grid::IsVisibleCell(int row, int cellIndex, int pivotColumn) const {
    const Xe_GridCell* cell = m_BodyCells.GetItem(cellIndex);
    if (!cell || row < 0 || cell->m_Row < 0 || cell->m_Col < 0) return 0;
    const int64_t b = GetBodyRowSpans();
    if (m_ScrollCell) {
        // Only the cell's own sub-rows must be in the page, so a cell can be visible in a row that
        // is cut off.
        const int64_t first = cell->m_Row + (int64_t)row * b;
        if (first < m_TopSubRow || first + cell->m_RowSpan > (int64_t)m_TopSubRow + m_PageSubRows)
            return 0;
    } else if (row < m_TopRow || (int64_t)row >= (int64_t)m_TopRow + m_PageRows) {
        return 0;
    }
    if (!m_IsPivot && pivotColumn < 0) {
        int unused;
        // Measured without clipping or merging: clipped edges would already lie inside the area
        // and hide that the cell reaches beyond it.
        const RECT r = GetCellRect(cell, m_ColUnits, unused, nullptr, row, pivotColumn, 0, 0, 1, 1);
        return r.left >= 0 && r.right <= m_AreaWidth;
    }
    if (m_ScrollCell) {
        // Numbers the units through all pivot columns, as m_LeftColItem does: column 3 with 2
        // fixed units, 3 items per pivot column and pivot column 2 is item 7.
        const int64_t item =
            cell->m_Col + (int64_t)pivotColumn * GetColItems() - m_ColUnits.m_FixLeftCount;
        return item >= m_LeftColItem &&
               item + cell->m_ColSpan <= (int64_t)m_LeftColItem + m_PageColItems;
    }
    return pivotColumn >= m_LeftCol && (int64_t)pivotColumn < (int64_t)m_LeftCol + m_PageCols;
}

int Xe_Grid::IsNeedScrollCell(int row, int cellIndex, int pivotColumn) const {
    const Xe_GridCell* cell = m_BodyCells.GetItem(cellIndex);
    if (row < 0 || !cell || cell->m_Row < 0 || cell->m_Col < 0) return 0;
    const int64_t b = GetBodyRowSpans();
    const int64_t first = (int64_t)row * b + cell->m_Row;
    int unused;
    const RECT r = GetCellRect(cell, m_ColUnits, unused, nullptr, row, pivotColumn, 0, 0, 1, 1);
    // With individual heights the page counts do not tell what fits, so the real edges are
    // compared with the body's bottom, less a summary placed there.
    if (m_ExSizingRow) {
        const bool above = m_ScrollCell ? first < m_TopSubRow : row < m_TopRow;
        const int64_t bottom =
            (int64_t)m_AreaHeight - (m_TopSummary ? 0 : (int64_t)GetSummRowSpans() * m_HeadHeight);
        if (above || r.bottom > bottom || r.top < 0) return 1;
    } else if (m_ScrollCell) {
        if (first < m_TopSubRow || first + cell->m_RowSpan > (int64_t)m_TopSubRow + m_PageSubRows)
            return 1;
    } else if (row < m_TopRow || (int64_t)row >= (int64_t)m_TopRow + m_PageRows) {
        return 1;
    }
    if (pivotColumn >= 0 || m_IsPivot) {
        // The fixed parts of a pivot grid are always in view horizontally, so once the row is
        // shown nothing needs scrolling.
        if (m_IsPivot && pivotColumn < 0) return 0;
        const int64_t last = (int64_t)m_LeftCol + m_PageCols;
        if (m_ScrollCell)
            return r.right > (int64_t)m_AreaWidth - m_FixRightWidth || r.left < m_FixLeftWidth ||
                   pivotColumn < m_LeftCol || pivotColumn > last;
        return pivotColumn < m_LeftCol || pivotColumn >= last;
    }
    if (r.right > m_AreaWidth || r.left < 0) return 1;
    int64_t index = cellIndex;
    // With several sub-rows the cell's index says nothing about its column, so the smaller of the
    // two counts. Cell 5 at column 1 with m_LeftCol 3 is taken as 1 and so as lying left of the
    // first shown column.
    if (b > 1 && cell->m_Col < m_LeftCol) index = std::min<int64_t>(index, cell->m_Col);
    return index < m_LeftCol && m_HScrollOffset > 0 && r.left <= m_FixLeftWidth;
}

// Row -2 means the head and -3 the summary here, unlike in GetRowRect, where they are -1 and -2.
int Xe_Grid::IsInAreaCell(int cellIndex, int row, int pivotColumn) const {
    const Xe_GridCellList& band = row == -2 ? m_HeadCells : row == -3 ? m_SummCells : m_BodyCells;
    const Xe_GridCell* cell = band.GetItem(cellIndex);
    // Without an area, multiple selection marks the scrolling cells as long as there is a current
    // row; the fixed cells stay out.
    if (m_Win.m_AreaStartBand < 0) {
        if (!m_MultiSelect || !cell) return 0;
        const bool scrolling = cell->m_Col >= m_ColUnits.m_FixLeftCount &&
                               cell->m_Col < m_ColUnits.Count() - m_ColUnits.m_FixRightCount;
        return scrolling && GetCurrentRow() >= 0;
    }
    const Xe_GridCellPos& area = m_AreaPos[4];
    if (row >= 0 && (!Between(row, m_TopRow, (int64_t)m_TopRow + m_PageRows) ||
                     !Between(row, area.m_StartRow, area.m_EndRow)))
        return 0;
    if (!cell || cell->m_Row < 0 || cell->m_Col < 0) return 0;
    if (!Between(pivotColumn, area.m_StartPivotCol, area.m_EndPivotCol)) return 0;
    const int64_t colEnd = (int64_t)cell->m_Col + cell->m_ColSpan;
    const int64_t rowEnd = (int64_t)cell->m_Row + cell->m_RowSpan;
    const bool startCol = pivotColumn == area.m_StartPivotCol;
    const bool endCol = pivotColumn == area.m_EndPivotCol;
    // The column limits hold only in the first and last pivot columns of the area; those between
    // are covered whole. m_EndCol is exclusive, so a cell that ends exactly there still belongs.
    if (startCol && cell->m_Col < area.m_StartCol) return 0;
    if (endCol && colEnd > area.m_EndCol) return 0;
    // Head and summary cells have no place among the body rows, so the column test alone decides.
    if (row < 0) return 1;
    // In the same way, sub-rows are limited only in the first and last rows of the area, with an
    // exclusive m_EndSubRow.
    if (row == area.m_StartRow && cell->m_Row < area.m_StartSubRow) return 0;
    if (row == area.m_EndRow && rowEnd > area.m_EndSubRow) return 0;
    return 1;
}

// ---- area edges

namespace {

// A cell's sub-rows (or columns) hold the value; -1 asks for the start given.
bool Holds(int64_t first, int64_t span, int value, int start) {
    // A cell at 2 spanning 2 holds 2 and 3. With -1 it matches only if it begins exactly at the
    // start.
    return value == -1 ? first == start : value >= first && value < first + span;
}

// A null band ends the loop before the first test, so a test may use its part as an index into
// m_AreaPos.
template <class Test> int FindCell(const Xe_GridCellList* band, Test test) {
    for (int i = 0; band && i < band->Count(); ++i)
        if (test((*band)[i])) return i;
    return -1;
}

} // namespace

// A part's band and its area record: GetCellList refuses a part with no record.
int Xe_Grid::GetCellStartCellArea(int subRow, int part) const {
    const Xe_GridCellList* band = GetCellList(part);
    // Finds the cell at the area's left edge: it must begin at m_StartCol, and among the cells
    // stacked there the sub-row picks one.
    return FindCell(band, [&](const Xe_GridCell& c) {
        const Xe_GridCellPos& area = m_AreaPos[part];
        return c.m_Col == area.m_StartCol &&
               Holds(c.m_Row, c.m_RowSpan, subRow, area.m_StartSubRow);
    });
}

int Xe_Grid::GetCellEndCellArea(int subRow, int withoutSpan, int part) const {
    const Xe_GridCellList* band = GetCellList(part);
    return FindCell(band, [&](const Xe_GridCell& c) {
        const Xe_GridCellPos& area = m_AreaPos[part];
        // For a cell at column 2 spanning 2 the end is 4, or 2 with withoutSpan, which then looks
        // for the cell that begins where the area ends.
        const int64_t end = withoutSpan ? c.m_Col : (int64_t)c.m_Col + c.m_ColSpan;
        return end == area.m_EndCol && Holds(c.m_Row, c.m_RowSpan, subRow, area.m_StartSubRow);
    });
}

int Xe_Grid::GetCellStartSubRowArea(int column, int part) const {
    const Xe_GridCellList* band = GetCellList(part);
    // The same search for the area's upper edge, with sub-rows and columns exchanged.
    return FindCell(band, [&](const Xe_GridCell& c) {
        const Xe_GridCellPos& area = m_AreaPos[part];
        return c.m_Row == area.m_StartSubRow &&
               Holds(c.m_Col, c.m_ColSpan, column, area.m_StartCol);
    });
}

int Xe_Grid::GetCellEndSubRowArea(int column, int withoutSpan, int part) const {
    const Xe_GridCellList* band = GetCellList(part);
    return FindCell(band, [&](const Xe_GridCell& c) {
        const Xe_GridCellPos& area = m_AreaPos[part];
        // As for columns, withoutSpan compares the cell's first sub-row instead of the one after
        // its last, and so finds the cell just below the area.
        const int64_t end = withoutSpan ? c.m_Row : (int64_t)c.m_Row + c.m_RowSpan;
        return end == area.m_EndSubRow && Holds(c.m_Col, c.m_ColSpan, column, area.m_StartCol);
    });
}
