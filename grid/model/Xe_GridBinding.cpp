// The grid's dataset: the binding, the page layout after every change, the row
// selection (kept as marks in the dataset), values written back, and the nine
// notifications of the bound dataset. The grid keeps no rows of its own.
#include <algorithm>
#include <cstdint>

#include "XeClassLib/Xe_Dataset.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "grid/model/Xe_Grid.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// Ties a grid to one bound dataset and works out from it what can be scrolled, shown and marked. A
// new binding or a notification about it leads to ResetGrid, which leaves page sizes, scroll
// limits and clamped positions in members. ResetScrollPos and the repaint come after that call, so
// that both see the new limits. The handlers test IsBound before they touch the layout, and
// several put their work between StartCellChange and EndCellChange. Pivot mode has to be known
// before the layout runs, since it decides whether columns are counted as single units or as
// repeated pivot columns.
enum : int {
    BAR_H_NEEDED = 1,
    BAR_V_NEEDED = 2,
    BAR_H_ALWAYS = 4,
    BAR_V_ALWAYS = 8,
    REASON_SELECTION = 9,
    REASON_PIVOT = 80,
    EDIT_CHECKBOX = 512,
};

// Saturates instead of wrapping: row and pixel products are formed in 64 bits and come back to int
// members through here.
int Clamp32(int64_t v) {
    return (int)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

// Units of a size in an extent: whole ones (at least 1; one missing a single pixel
// counts as whole), with a part shown, and what the last one misses (0 when exact).
struct Fit {
    int64_t whole, withPart, missing;
};
// The unit must not be 0. An extent of 100 with units of 18 gives 5 whole, 8 pixels missing and 6
// with the part; an extent of 107 misses one pixel, so both counts are 6.
Fit FitUnits(int64_t extent, int64_t unit) {
    Fit f{std::max<int64_t>(1, extent / unit), 0, extent % unit ? unit - extent % unit : 0};
    if (f.missing == 1) ++f.whole;
    f.withPart = f.whole + (f.missing > 1 ? 1 : 0);
    return f;
}

} // namespace

// ---- dataset access

int Xe_Grid::SetCurrentRow(int row) {
    Xe_DatasetComp* component = GetBindDatasetComp();
    // Asking for the row that is already current returns 0 and sends no position change to the
    // dataset.
    if (!component || component->GetRowPosition() == row) return 0;
    const int result = component->SetRowPosition(row);
    if (!m_IsPivot) return result;
    // A pivot keeps a second row position, set after the plain one; its result replaces the first.
    return component->SetPivotRowPosition(row);
}

// Negative answers are codes: -1 when the dataset is absent or has no rows or columns, -2 when the
// row has a pivot level above 0. Otherwise the dataset maps row and pivot column to a position.
int Xe_Grid::GetRealRowPos(int row, int pivotColumn) const {
    if (!m_pDataset || m_pDataset->GetRowCount() <= 0 || m_pDataset->GetColCount() <= 0)
        return -1;
    if (row >= 0 && m_pDataset->GetPivotRowLevel(row) > 0) return -2;
    return m_pDataset->GetPivotRowPos(row, pivotColumn, 0);
}

// Finds the half-open column range of a band that repeats per pivot column. With six units, two
// fixed left, one fixed right and cells of span 1, first becomes 2 and last 5.
int Xe_Grid::GetPivotIndexInfo(const Xe_GridUnitList& units, const Xe_GridCellList& band,
                               int& first, int& last) const {
    const int left = units.m_FixLeftCount;
    const int repeated = units.Count() - units.m_FixRightCount - left;
    first = last = 0;
    const int count = band.Count();
    int i = 0;
    if (left > 0)
        for (; i < count && first < left; ++i)
            if (const Xe_GridCell* cell = band.GetItem(i)) first += std::max(1, cell->m_ColSpan);
    // With nothing between the fixed parts last stays 0, whatever first has become.
    if (repeated <= 0) return 1;
    for (i = first; i < count && last < repeated; ++i)
        if (const Xe_GridCell* cell = band.GetItem(i)) last += std::max(1, cell->m_ColSpan);
    last += first;
    return 1;
}

// ---- selection

int Xe_Grid::GetSelectStat(int row) const {
    const Xe_Dataset* dataset = GetBindDataset();
    return dataset ? dataset->GetSelect(row) : 0;
}

// Searches upwards from the last row, so the first hit is the answer; a negative start counts as
// 0, and -1 means that no row in the range carries mark 1.
int Xe_Grid::GetLastSelectRow(int start) const {
    const Xe_Dataset* dataset = GetBindDataset();
    if (!dataset) return 0;
    for (int row = dataset->GetRowCount() - 1; row >= std::max(0, start); --row)
        if (dataset->GetSelect(row) == 1) return row;
    return -1;
}

// Goes through the component row by row and leaves its event setting alone, unlike SelectRows,
// which silences it for the whole loop.
void Xe_Grid::ClearSelect() {
    Xe_DatasetComp* component = GetBindDatasetComp();
    if (!component) return;
    for (int row = 0, n = component->RowCount(); row < n; ++row) component->SelectRow(row, 0);
}

void Xe_Grid::SelectRow(int row, int mark) {
    Xe_DatasetComp* component = GetBindDatasetComp();
    Xe_Dataset* dataset = component ? component->GetDataset() : nullptr;
    if (!dataset) return;
    // One mark set directly, announced once as the dataset's own selection does.
    const int notify = component->IsFireEvent();
    component->SetFireEvent(0);
    dataset->SetSelect(row, mark);
    // The saved setting goes back rather than a fixed 1, so a caller that had switched events off
    // still has them off afterwards.
    component->SetFireEvent(notify);
    if (notify) component->AnnounceSelection(row);
}

// Replaces the whole selection, since rows outside the range are set to 0. The ends may come in
// either order: from 5 to 2 marks rows 2 to 5 and announces row 2. With events off nobody is told,
// so the grid repaints itself.
void Xe_Grid::SelectRows(int from, int to) {
    Xe_DatasetComp* component = GetBindDatasetComp();
    Xe_Dataset* dataset = component ? component->GetDataset() : nullptr;
    if (!dataset) return;
    const int low = std::min(from, to), high = std::max(from, to);
    const int notify = component->IsFireEvent();
    component->SetFireEvent(0);
    for (int row = 0, n = dataset->GetRowCount(); row < n; ++row)
        dataset->SetSelect(row, row >= low && row <= high ? 1 : 0);
    component->SetFireEvent(notify);
    if (notify)
        component->AnnounceSelection(to);
    else if (GetRedraw())
        m_Win.InvalidateGrid(0, 0, 1, -1, -1, -1, 0, 1);
}

// Shrinks the selected area of the current cell's band to that cell in the given row. If there is
// no such cell, the old area stays as it was.
void Xe_Grid::ResetAreaToCurrentCell(int row) {
    const int pivotColumn = GetCurrentPivotCol();
    const int index = GetCurrentCell();
    const int part = m_Win.GetGridBand(0, index);
    const Xe_GridCell* cell = part >= 0 ? GetCellArea(part, index) : nullptr;
    if (!cell) return;
    Xe_GridCellPos& area = m_AreaPos[part];
    area.m_StartRow = area.m_EndRow = row;
    area.m_StartCol = cell->m_Col;
    // Column and sub-row ends lie one past the cell: column 3 with span 2 gives 3 to 5. The row
    // ends are inclusive, both being the row itself.
    area.m_EndCol = Clamp32((int64_t)cell->m_Col + cell->m_ColSpan);
    area.m_StartPivotCol = area.m_EndPivotCol = pivotColumn;
    area.m_StartSubRow = cell->m_Row;
    area.m_EndSubRow = Clamp32((int64_t)cell->m_Row + cell->m_RowSpan);
    area.m_AnchorCol = cell->m_Col;
    area.m_AnchorSubRow = cell->m_Row;
    // Slot 9 gets a copy whichever band the cell lies in, so it has to be written after all fields
    // are set.
    m_AreaPos[9] = area;
}

// ---- writing back

int Xe_Grid::TogleDataColumn(int row, int cell, int pivotColumn) {
    Xe_DatasetComp* component = m_BindDataset.IsEmpty() ? nullptr : GetBindDatasetComp();
    Xe_Dataset* dataset = component ? component->GetDataset() : nullptr;
    const Xe_GridCell* target = m_BodyCells.GetItem(cell);
    if (!dataset || !target || row < 0 || row >= component->RowCount()) return 0;
    const int column = dataset->GetColIndex(target->m_ColID);
    if (column < 0) return 0;
    Xe_Variant value;
    dataset->GetColumn(row, column, value, pivotColumn);
    Xe_Variant toggled;
    int checked = 0;
    const Xe_WString text = value.vt == XE_VAR_STRING ? value.ToString() : Xe_WString();
    if (value.vt == XE_VAR_STRING && xe_stricmp2W(text, u"true") == 0) {
        toggled = Xe_Variant(u"false");
    } else if (value.vt == XE_VAR_STRING && xe_stricmp2W(text, u"false") == 0) {
        toggled = Xe_Variant(u"true");
        checked = 1;
    } else {
        // Whatever is not the text true or false is judged by its integer value: 7 turns into 0
        // and 0 into 1, and the result is stored as a number, not as text.
        checked = value.ToInteger() != 0 ? 0 : 1;
        toggled = Xe_Variant((LONG)checked);
    }
    if (IsRecording()) {
        // The action names what the box shows afterwards, for texts as for numbers.
        Xe_VariantList args;
        args.Add(Xe_Variant((LONG)row));
        args.Add(Xe_Variant((LONG)cell));
        Record(this, Xe_WString(checked ? u"DoCheck" : u"UnCheck"), &args);
    }
    return component->SetColumn(row, column, &toggled, nullptr, pivotColumn);
}

// Writes an edited value and hands back through the same parameter what the dataset then holds. It
// refuses with 0 in a pivot without a pivot column, without a valid cell or row, and while another
// call is still writing.
int Xe_Grid::UpdateDataColumn(int row, int cell, int pivotColumn, Xe_Variant& value) {
    if ((m_IsPivot && pivotColumn < 0) || m_InUpdateColumn || m_BindDataset.IsEmpty()) return 0;
    Xe_DatasetComp* component = GetBindDatasetComp();
    Xe_Dataset* dataset = component ? component->GetDataset() : nullptr;
    const Xe_GridCell* target = m_BodyCells.GetItem(cell);
    if (!dataset || !target || row < 0 || row >= component->RowCount()) return 0;
    const int column = dataset->GetColIndex(target->m_ColID);
    if (column < 0) return 0;
    // Writing can set off notifications that lead back here; the flag makes such a nested call
    // return at once.
    m_InUpdateColumn = 1;
    if (value.ToString().IsEmpty()) {
        // An emptied value goes back to null only where the row held null.
        const int current = component->GetRowPosition();
        const int original = dataset->GetOrgIdx(current);
        Xe_Variant held;
        if (original >= 0)
            held = dataset->GetOrgBuffColumnNN(original, column);
        else
            dataset->GetColumn(current, column, held, pivotColumn);
        if (held.vt == XE_VAR_NULL)
            value.Clear();
        else
            value = Xe_Variant(u"");
    }
    const int result = component->SetColumn(row, column, &value, nullptr, pivotColumn);
    m_InUpdateColumn = 0;
    // Read again after the write, because the dataset may hold the value in another form than the
    // one passed in.
    value.Clear();
    component->GetColumn(row, column, value, pivotColumn);
    ResetGrid(0, 1);
    return result;
}

// ---- the page layout

void Xe_Grid::ResetGrid(int recompute, int keepWidths, int keepMarks) {
    m_Win.CalcArea(m_AreaWidth, m_AreaHeight);
    m_Win.CalcFullArea(m_FullWidth, m_FullHeight);
    // Working copies that shrink as heads, fixed parts and scroll bars take their share; the order
    // of the subtractions below therefore matters.
    int64_t W = m_FullWidth, Ht = m_FullHeight;
    m_LastColCut = 0;
    // An area without any size has no page to work out, so the earlier positions and limits are
    // kept.
    if (W == 0 && Ht == 0) return;

    const int autoFit = IsAutoFitProc();
    if (autoFit) {
        FitToArea();
    } else if (!keepWidths) {
        if (m_AutoSizingCode == 0) {
            ResetColWidth();
        } else {
            if (m_AutoSizingCode == 1 || m_AutoSizingCode == 16) ResetColWidth();
            // Forces measuring for every automatic sizing code. It also lets the last block of
            // this method rebuild the row marks, unless keepMarks is set.
            recompute = 1;
        }
    }

    const Xe_GridUnitList& units = m_ColUnits;
    // In a pivot the scrolled columns are the repeated ones, counted from 0; otherwise they are
    // units, and the first that can scroll comes after the fixed left ones.
    m_FirstScrollCol = m_MaxLeftCol = m_IsPivot ? 0 : units.m_FixLeftCount;
    m_FixLeftWidth = std::max(0, units.m_FixLeftSize);
    m_FixRightWidth = std::max(0, units.m_FixRightSize);
    m_ScrollWidth = std::max<int>(0, Clamp32((int64_t)units.m_Total - m_FixLeftWidth -
                                             m_FixRightWidth));
    if (m_IsPivot) {
        GetPivotIndexInfo(units, m_HeadCells, m_PivotInfo[0][0], m_PivotInfo[0][1]);
        GetPivotIndexInfo(units, m_BodyCells, m_PivotInfo[1][0], m_PivotInfo[1][1]);
        GetPivotIndexInfo(units, m_SummCells, m_PivotInfo[2][0], m_PivotInfo[2][1]);
    }

    const int64_t I = std::max(0, GetColItems());
    const int64_t P = GetColCount();
    const int64_t PI = P * I;
    const int64_t SW = m_ScrollWidth;
    // Average width of one item within a repeated column; without items the full width stands in,
    // which avoids a division by 0.
    const int64_t IW = I ? SW / I : SW;
    const int64_t N = GetRowCount();
    const int64_t spans = GetBodyRowSpans();
    // A negative span count is taken as one sub-row, but 0 is kept and leads to the branch without
    // a page. With 100 rows, 2 spans and a height of 18, T is 200 and RH is 36.
    const int64_t S = spans < 0 ? 1 : spans;
    const int64_t T = N * S;
    const int64_t H = m_RowHeight;
    const int64_t RH = H * S;

    // Also catches the empty dataset, where a top row of 0 is already not below the row count.
    if (m_TopRow < 0 || m_TopRow >= N) m_TopRow = m_TopSubRow = 0;
    m_LeftCol = std::max(m_LeftCol, m_FirstScrollCol);
    m_LeftColItem = std::max(m_LeftColItem, m_FirstScrollColItem);

    UpdateEditBindInfo();
    if (recompute) UpdateSizeInfo(3);

    m_HasHScroll = m_HasVScroll = m_SubRowFit = m_ColFit = 0;
    // Height of all rows: the recorded total when rows have sizes of their own, else the plain
    // product. UpdateSizeInfo has to run before this reads the total.
    const int64_t TH = m_ExSizingRow ? (int64_t)m_RowSizes.m_Total : H * T;
    const int64_t FW = (int64_t)m_FixLeftWidth + m_FixRightWidth;
    m_FixOverflow = FW > m_FullWidth && units.m_Total > FW ? 1 : 0;

    Ht -= (int64_t)(GetHeadRowSpans() + GetSummRowSpans()) * m_HeadHeight;
    // Only a pivot loses the fixed widths here, because SW * P leaves them out. Elsewhere the unit
    // total includes them, and they come off later as FW.
    if (m_IsPivot) W -= FW;

    bool h = false, v = false;
    const bool noPage = (Ht <= 0 && W <= 0) || RH <= 0;
    if (noPage) {
        m_PageRows = m_PageRowsPart = m_MaxTopRow = 0;
        m_PageCols = m_PageColsPart = m_MaxLeftCol = 0;
    } else {
        // ---- which bars
        const int bars = m_AutoScrollBarCode;
        // A single row can only be scrolled by its sub-rows, and that needs cell scrolling.
        const bool rowsScroll = N > 1 || (m_ScrollCell && T > 1);
        // Captures W by reference, so each call measures the overflow against the width left after
        // any vertical bar.
        auto HO = [&] { return (m_IsPivot ? SW * P : (int64_t)units.m_Total) - W; };
        if (bars & BAR_V_ALWAYS) {
            v = true;
            W -= Xe_GridWin32::GetScrollWidth();
        }
        if ((bars & BAR_H_ALWAYS) || m_FixOverflow) {
            h = true;
            // With fitted columns no height is given up for a horizontal bar.
            if (!autoFit) Ht -= Xe_GridWin32::GetScrollHeight();
        }
        // An overflow of a single pixel is tolerated and brings no bar.
        if (!v && Ht > 0 && TH - Ht > 1 && rowsScroll && (bars & BAR_V_NEEDED)) {
            v = true;
            W -= Xe_GridWin32::GetScrollWidth();
        }
        if (!h && W > 0 && HO() > 1) {
            if ((bars & BAR_H_NEEDED) && !autoFit) {
                h = true;
                Ht -= Xe_GridWin32::GetScrollHeight();
            }
            // The horizontal bar has just cost height, so rows that fitted may no longer do so:
            // 190 pixels fit in 200, but after a bar of 17 only 183 are left and 7 overflow.
            if (!v && TH - Ht > 1 && rowsScroll && (bars & BAR_V_NEEDED)) {
                v = true;
                W -= Xe_GridWin32::GetScrollWidth();
            }
        }
        if (autoFit && !m_IsPivot) {
            FitToArea();
            // Overrules even BAR_H_ALWAYS, as fitted columns outside a pivot are not scrolled
            // sideways.
            h = false;
        }
        // Taken only now, when the height has its final value.
        const int64_t VO = TH - Ht;

        // ---- rows per page
        if (Ht > 0 && H > 0) {
            // For a height of 100, rows of 18 and 2 spans, this gives 2 whole rows and 3 with the
            // part, and 5 and 6 sub-rows.
            const Fit rows = FitUnits(Ht, RH), subRows = FitUnits(Ht, H);
            m_PageRows = Clamp32(rows.whole);
            m_PageSubRows = Clamp32(subRows.whole);
            m_PageRowsPart = Clamp32(rows.withPart);
            m_PageSubRowsPart = Clamp32(subRows.withPart);
            // Set only for an exact fit; a row one pixel short counts as whole but not as fitting.
            m_SubRowFit = rows.missing == 0 ? 1 : 0;
        } else {
            m_PageRows = m_PageRowsPart = m_MaxTopRow = 0;
        }

        // ---- vertical limits: with sizes of their own, through the index of sizes
        if (!v) {
            // Without a bar the limits are 0, and the clamps further down bring the page back to
            // the top.
            m_MaxTopRow = m_MaxTopSubRow = 0;
        } else if (m_ExSizingRow) {
            // The row at the overflow's pixel from the top: the page after it is the
            // last one (as N - page rows is for equal heights).
            int r = -1, s = -1;
            m_RowSizes.CalcPoint(Clamp32(VO), r, s);
            m_MaxTopRow = r < 0 ? 0 : r + 1;
            // Sub-row positions count from the top of the dataset, not within a row: r 4 and s 1
            // with 2 spans give 10, next to a top row limit of 5.
            m_MaxTopSubRow = s < 0 ? 0 : Clamp32((int64_t)r * S + s + 1);
            // Keeps both limits on an existing row: with 5 rows of 2 spans, 10 becomes 9 and 5
            // becomes 4.
            if (m_MaxTopSubRow == N * S) --m_MaxTopSubRow;
            if (m_MaxTopRow == N) --m_MaxTopRow;
        } else {
            // 100 rows with 5 on a page give 95. The lower bound of 1 leaves a visible bar at
            // least one step.
            m_MaxTopRow = Clamp32(std::max<int64_t>(1, N - m_PageRows));
            m_MaxTopSubRow = Clamp32(std::max<int64_t>(1, T - m_PageSubRows));
        }

        // ---- columns per page
        if (W > 0 && IW > 0) {
            const Fit cols = FitUnits(W, SW), items = FitUnits(W, IW);
            m_PageCols = Clamp32(cols.whole);
            m_PageColItems = Clamp32(items.whole);
            m_PageColsPart = Clamp32(cols.withPart);
            m_PageColItemsPart = Clamp32(items.withPart);
            // A first value from equal widths; outside a pivot, and for own column sizes, the
            // horizontal limits below replace it.
            m_MaxLeftCol = h ? Clamp32(std::max<int64_t>(1, P - cols.whole)) : 0;
            m_MaxLeftColItem = h ? Clamp32(std::max<int64_t>(1, PI - items.whole)) : 0;
            m_ColFit = cols.missing == 0 ? 1 : 0;
        } else {
            m_PageCols = m_PageColsPart = m_MaxLeftCol = 0;
        }

        // ---- the top row follows the current row where it must
        if (Ht > 0) {
            const int current = GetCurrentRow();
            const int before = m_TopRow;
            if (current > (int64_t)m_TopRow + m_PageRows) {
                if (m_TopRow < 0) m_TopRow = 0;
                if (m_TopRow > m_MaxTopRow) m_TopRow = m_MaxTopRow;
            } else if (m_TopRow > m_MaxTopRow) {
                m_TopRow = m_MaxTopRow;
            } else if (current < m_TopRow && current < 0) {
                m_TopRow = 0;
            } else if (current >= m_TopRow && N == m_PageRows) {
                m_TopRow = 0;
            }
            // Whenever the top row was moved, its sub-row must follow, or the two would point at
            // different places: row 7 with 2 spans starts at sub-row 14.
            if (m_TopRow != before) m_TopSubRow = Clamp32((int64_t)m_TopRow * S);
        }

        // ---- horizontal limits
        if (h && !m_IsPivot) {
            const int64_t room = W - FW;
            const int count = units.Count();
            if (room > 0) {
                int found = -1;
                for (int i = m_FirstScrollCol; i < count && found < 0; ++i) {
                    const Xe_GridUnit* unit = units.GetItem(i);
                    // Looks for the first unit from which the rest fits beside the fixed parts.
                    // With a total of 500, no fixed parts, units of 100 and room for 200, that is
                    // the unit at position 300, index 3.
                    if (unit && room >= (int64_t)units.m_Total - unit->m_Pos - m_FixRightWidth)
                        found = i;
                }
                if (found < 0) {
                    // Not even the last unit fits whole, so scrolling stops there and the cut is
                    // noted.
                    m_LastColCut = 1;
                    m_MaxLeftCol = std::max(0, count - 1);
                } else {
                    m_MaxLeftCol = found;
                }
            } else {
                // The fixed parts leave no room at all, so no scrolled column can be shown beside
                // them.
                m_LastColCut = m_FirstScrollCol < count ? 1 : 0;
                m_MaxLeftCol = count;
                m_FixOverflow = 1;
            }
        } else if (h) {
            m_LastColCut = 0;
            if (m_ExSizingCol) {
                int c = -1, item = -1;
                m_ColSizes.CalcPointi(Clamp32(W), c, item);
                m_MaxLeftCol = c < 0 ? 0 : c + 1;
            }
            if (m_ScrollCell && W > 0) {
                const int64_t TW = SW * P;
                int64_t sum = 0, j = 0;
                const int first = units.m_FixLeftCount;
                for (; j < PI; ++j) {
                    int width = 0;
                    if (m_ExSizingCol) {
                        width = m_ColSizes.GetSize(Clamp32(j / std::max<int64_t>(1, I)),
                                                   Clamp32(j % std::max<int64_t>(1, I)));
                    } else if (const Xe_GridUnit* unit =
                                   units.GetItem(Clamp32(first + j % std::max<int64_t>(1, I)))) {
                        width = unit->m_Size;
                    }
                    // Adds up item widths from the left until the rest fits. Three columns with
                    // items of 60 and 40 in a width of 150: after three items 160 of 300 are gone,
                    // 140 fits, and the limit becomes 3.
                    sum += std::max(0, width);
                    if (W >= TW - sum) break;
                }
                m_MaxLeftColItem = Clamp32(j < PI ? j + 1 : PI + 1);
            }
        }
    }

    // ---- clamps
    m_HasVScroll = v ? 1 : 0;
    m_HasHScroll = h ? 1 : 0;
    // The limits may have shrunk since the last layout, so positions are pulled back under them
    // before anything draws with them.
    m_TopRow = std::min(m_TopRow, m_MaxTopRow);
    m_TopSubRow = std::min(m_TopSubRow, m_MaxTopSubRow);
    if (v) {
        m_VisRows = std::min(m_PageRows, m_MaxTopRow);
        m_VisSubRows = std::min(m_PageSubRows, m_MaxTopSubRow);
    }

    if (!m_IsPivot) {
        const int count = units.Count();
        // Pixels hidden behind the fixed left part: a unit at 260 with 60 pixels fixed gives an
        // offset of 200.
        auto offsetFromUnit = [&] {
            const Xe_GridUnit* unit = units.GetItem(m_LeftCol);
            if (m_LeftCol >= units.m_FixLeftCount && units.m_FixLeftCount < count && unit)
                m_HScrollOffset = unit->m_Pos - m_FixLeftWidth;
        };
        // Avoids a gap after the last column: with a total of 1000 and an area of 400, an offset
        // of 700 is held at 600.
        auto holdAtRightEdge = [&] {
            if (m_HScrollOffset > 0 && (int64_t)units.m_Total - m_HScrollOffset < m_AreaWidth)
                m_HScrollOffset = units.m_Total - m_AreaWidth;
        };
        if (m_LeftCol > m_MaxLeftCol) {
            m_LeftCol = m_MaxLeftCol;
            offsetFromUnit();
            holdAtRightEdge();
        }
        if (m_FirstScrollCol < m_LeftCol && m_LeftCol < count) {
            offsetFromUnit();
            // Only the last scroll position can leave such a gap by design, so other positions
            // keep the exact start of their unit.
            if (m_LeftCol == m_MaxLeftCol) holdAtRightEdge();
        } else {
            m_HScrollOffset = 0;
        }
    } else {
        m_LeftCol = std::min(m_LeftCol, m_MaxLeftCol);
        m_LeftColItem = std::min(m_LeftColItem, m_MaxLeftColItem);
        // A pivot that scrolls by whole columns needs no pixel offset; only cell scrolling sets
        // one again below.
        m_HScrollOffset = m_LeftSubCol = 0;
        if (h) {
            m_VisCols = std::min(m_PageCols, m_MaxLeftCol);
            m_VisColItems = std::min(m_PageColItems, m_MaxLeftColItem);
            if (m_ScrollCell)
                m_HScrollOffset = m_ExSizingCol ? m_ColSizes.CalcSize(m_LeftCol, m_LeftCol, 0, 0)
                                                : GetPivotHideWidth();
        }
    }

    // A layout with new sizes starts the multiple selection over: the current row alone is marked
    // and becomes the anchor. The marks go straight to the dataset, without the AnnounceSelection
    // call that SelectRow makes.
    if (recompute && !keepMarks) {
        m_SelAnchorRow = -1;
        Xe_Dataset* dataset = GetBindDataset();
        if (m_MultiSelect && dataset && dataset->GetRowCount() > 0) {
            const int current = GetCurrentRow();
            m_SelAnchorRow = current;
            dataset->ClearSelect();
            if (current >= 0) dataset->SetSelect(current, 1);
        }
    }
}

// ---- binding

int Xe_Grid::IsBound(const Xe_WString& datasetId) const {
    return xe_stricmp2W(datasetId, m_BindDataset) == 0 ? 1 : 0;
}

// Takes dataset, expression context and pivot mode together, so that they describe the same
// binding. A component without a dataset gives a null pointer and no pivot.
void Xe_Grid::TakeBinding() {
    Xe_DatasetComp* component = GetBindDatasetComp();
    if (!component) return;
    Xe_Dataset* dataset = component->GetDataset();
    m_DatasetCtx.SetDefaultDataset(dataset);
    m_pDataset = dataset;
    m_IsPivot = component->IsLogical() && dataset && dataset->IsPivot() ? 1 : 0;
}

void Xe_Grid::RepaintAll() {
    if (GetRedraw()) m_Win.InvalidateGrid(1, 1, 1, -1, -1, -1, 0, 1);
}

LONG Xe_Grid::get_BindDataset(const Xe_VariantList*, Xe_Variant& value) {
    value = m_BindDataset;
    return 0;
}

// A created window with redraw on rebinds and lays out at once. With redraw off only the bindings
// change, and with redraw on but no window yet just the id is kept and the state taken.
LONG Xe_Grid::set_BindDataset(const Xe_VariantList*, const Xe_Variant& value) {
    const Xe_WString id = value.ToString();
    if (xe_stricmp2W(id, m_BindDataset) == 0) return 0;
    const int redraw = GetRedraw();
    if (m_Win.IsCreated() && redraw) {
        // The old binding has to go before the id is overwritten, since the id is what names it.
        if (!m_BindDataset.IsEmpty()) DeleteBind(m_BindDataset, Xe_WString(), Xe_WString());
        m_BindDataset = id;
        LONG result = 0;
        if (!m_BindDataset.IsEmpty()) result = AddBind(m_BindDataset, Xe_WString(), Xe_WString());
        // Must come before ResetGrid, which branches on the pivot mode set here.
        TakeBinding();
        const int open = StartCellChange();
        (void)open;
        ResetGrid(1, 1);
        m_Win.ResetScrollPos(1, 0);
        RepaintAll();
        EndCellChange(-1);
        return result;
    }
    if (!redraw && !m_BindDataset.IsEmpty()) DeleteBind(m_BindDataset, Xe_WString(), Xe_WString());
    m_BindDataset = id;
    if (!redraw && !m_BindDataset.IsEmpty()) AddBind(m_BindDataset, Xe_WString(), Xe_WString());
    TakeBinding();
    return 0;
}

// ---- the notifications

int Xe_Grid::AtLeftEnd() const {
    // Cell scrolling in a pivot moves by items, so the item position decides there;
    // ScrollToLeftEnd makes the same choice.
    if (m_IsPivot && m_ScrollCell) return m_LeftColItem == m_FirstScrollColItem ? 1 : 0;
    return m_LeftCol == m_FirstScrollCol ? 1 : 0;
}

void Xe_Grid::ScrollToLeftEnd() {
    SetLeftCol(m_IsPivot && m_ScrollCell ? m_FirstScrollColItem : m_FirstScrollCol);
}

LONG Xe_Grid::OnLoadCompleted(const Xe_WString& datasetId, int, const Xe_WString&, int reason) {
    if (!IsDesignTime() && m_Win.m_ToolTip.m_hWnd)
        ::SendMessageW(m_Win.m_ToolTip.m_hWnd, TTM_ACTIVATE, 1, 0);
    if (IsBound(datasetId)) {
        const int open = StartCellChange();
        // These two reasons start again at the top left; for the others the page stays where the
        // limits allow.
        if (reason == 0 || reason == 1) {
            m_TopRow = m_TopSubRow = m_CurCell = 0;
            SetLeftCol(m_FirstScrollCol);
        }
        if (reason == REASON_PIVOT && m_pDataset) {
            if (Xe_DatasetComp* component = GetBindDatasetComp())
                m_IsPivot = component->IsLogical() && m_pDataset->IsPivot() ? 1 : 0;
        }
        // A selection the grid made itself leaves the measured sizes as they are.
        Xe_DatasetComp* component = GetBindDatasetComp();
        // A selection notification with cause 2 must not reach ResetGrid with recompute set,
        // because that would reduce the marks just made to the current row.
        int recompute = 1;
        if (reason == REASON_SELECTION && (!component || component->GetNotifyCause() == 2))
            recompute = 0;
        if (recompute) m_Win.m_SizeMaxInit = m_Win.m_SizeMaxDone = 0;
        m_ColUnits.m_State = 3;
        ResetGrid(recompute, 1);
        m_Win.ResetScrollPos(1, 0);
        RepaintAll();
        // After a change of data the old area may name rows that are gone, so both the grid's area
        // and the window's copy shrink to the current cell. A selection leaves the area alone.
        if (m_AreaSelectOn && reason != REASON_SELECTION) {
            const int row = GetCurrentRow();
            ResetAreaToCurrentCell(row);
            Xe_GridWin32& w = m_Win;
            w.m_AreaStartRow = w.m_AreaEndRow = row;
            w.m_AreaStartCell = w.m_AreaEndCell = GetCurrentCell();
            w.m_AreaStartCol = w.m_AreaEndCol = GetCurrentPivotCol();
            w.m_AreaStartBand = w.m_AreaEndBand = w.GetGridBand(0, GetCurrentCell());
        }
        EndCellChange(open);
    }
    // Set for every dataset that finishes loading, not just the bound one.
    m_InvalidateOnStart = 1;
    return 0;
}

// Goes back to the top left and measures again, so nothing of the earlier page position survives a
// failed load.
LONG Xe_Grid::OnFail(const Xe_WString& datasetId, int, const Xe_WString&) {
    if (!IsBound(datasetId)) return 0;
    StartCellChange();
    m_TopRow = m_TopSubRow = m_CurCell = 0;
    SetLeftCol(m_FirstScrollCol);
    ResetGrid(1, 1);
    m_Win.ResetScrollPos(1, 0);
    RepaintAll();
    EndCellChange(-1);
    return 0;
}

LONG Xe_Grid::CanColumnChange(const Xe_WString&, const Xe_WString&, const Xe_Variant&,
                              const Xe_Variant&, int) {
    return 0;
}

LONG Xe_Grid::CanRowPosChange(const Xe_WString&, int, int) {
    return 0;
}

LONG Xe_Grid::OnColumnChanged(const Xe_WString& datasetId, const Xe_WString&, const Xe_Variant&,
                              const Xe_Variant&, int row) {
    if (!IsBound(datasetId)) return 0;
    // A new value can change the height of its row and so move the rows below it, which is why
    // everything is repainted.
    if (m_AutoSizingCode != 0) {
        ResetAutoSizeRow(m_pDataset, m_AutoSizingCode, row, 1);
        m_Win.InvalidateGrid(1, 1, 1, -1, -1, -1, 0, 1);
    } else if (m_IsPivot) {
        int clickedRow = -1, cell = -1, column = -1;
        // If the last press was on a checkbox cell, only that cell is repainted; any other change
        // in a pivot repaints the grid.
        if (m_Win.m_DownX >= 0 && m_Win.m_DownY >= 0 &&
            GetClickedCell(m_Win.m_DownX, m_Win.m_DownY, clickedRow, cell, column) >= 0 &&
            GetCellEditStyle(clickedRow, cell, column) == EDIT_CHECKBOX)
            m_Win.InvalidateGrid(1, 1, 1, row, cell, column, 0, 1);
        else
            m_Win.InvalidateGrid(1, 1, 1, -1, -1, -1, 0, 1);
    } else {
        // With a filter and groups active a change is not confined to its row, so the whole body
        // is repainted.
        if (m_pDataset && m_pDataset->GetFilterStat() == 1 && !m_pDataset->GetGroupStr().IsEmpty()) {
            m_Win.InvalidateGrid(0, 0, 1, -1, -1, -1, 0, 1);
        } else if (row >= 0) {
            if (m_BodyCells.m_SuppressSpan) {
                // Suppressed texts depend on their neighbours.
                const int from = row - 1 <= m_TopRow ? row - 1 : row;
                for (int r = std::max(0, from); r < (int64_t)m_TopRow + m_PageRows; ++r)
                    m_Win.InvalidateGrid(0, 0, 1, r, -1, -1, 0, 1);
            } else {
                m_Win.InvalidateGrid(0, 0, 1, row, -1, -1, 0, 1);
            }
        }
        if (m_SummCells.Count() > 0) m_Win.InvalidateGrid(0, 1, 1, -1, -1, -1, 0, 1);
    }
    // Only a change in the current row calls for a new layout, and it keeps widths and measured
    // sizes.
    if (row == GetCurrentRow()) {
        ResetGrid(0, 1);
        m_Win.ResetScrollPos(0, 0);
    }
    return 0;
}

LONG Xe_Grid::OnRowPosChanged(const Xe_WString& datasetId, int oldRow, int newRow) {
    if (!IsBound(datasetId)) return 0;
    m_DownPos[0] = 1;
    // Done before the comparison of rows, so that a notification without a move still updates
    // whether editing is possible.
    SetBindEditable(newRow >= 0 ? 1 : 0);
    if (oldRow == newRow) return 0;
    const int open = StartCellChange();
    const int pivot = m_IsPivot ? GetCurrentPivotCol() : -1;
    MoveToCell(oldRow, m_CurCell, newRow, m_CellSelectOn ? m_CurCell : -1, pivot, pivot, 1);
    EndCellChange(open == 1 ? -1 : open);
    return 0;
}

LONG Xe_Grid::OnRowInserted(const Xe_WString& datasetId, int row, int count) {
    if (!IsBound(datasetId)) return 0;
    // The list of row sizes must match the dataset again before ResetGrid reads its total.
    InsertAutoSizeRow(m_pDataset, m_AutoSizingCode, row, count);
    // Read before the layout, which may itself move the left column.
    const int leftEnd = AtLeftEnd();
    m_ColUnits.m_State = 3;
    if (m_AreaSelectOn) ResetAreaToCurrentCell(row);
    if (!leftEnd) ScrollToLeftEnd();
    ResetGrid(0, 1);
    m_Win.ResetScrollPos(1, 0);
    // ResetGrid ran without recompute and left the marks alone, so the new row is made the only
    // marked one and the anchor here.
    if (m_MultiSelect) {
        ClearSelect();
        SelectRow(row, 1);
        m_SelAnchorRow = row;
    }
    if (!leftEnd) SelectRow(row, 1);
    RepaintAll();
    return 0;
}

LONG Xe_Grid::OnRowDeleting(const Xe_WString& datasetId, int, int) {
    // Begins the cell change while the row still exists; OnRowDeleted ends it after the layout.
    if (IsBound(datasetId)) StartCellChange();
    return 0;
}

LONG Xe_Grid::OnRowDeleted(const Xe_WString& datasetId, int row, int count) {
    if (!IsBound(datasetId)) return 0;
    DeleteAutoSizeRow(m_pDataset, m_AutoSizingCode, row, count);
    StartCellChange();
    const int leftEnd = AtLeftEnd();
    m_ColUnits.m_State = 3;
    // One row removed with the page at the left end needs no sideways scrolling; otherwise the
    // page first returns to the left.
    if (count == 1 && leftEnd) {
        ResetGrid(0, 1);
        m_Win.ResetScrollPos(1, 0);
        if (GetRedraw()) {
            // With the area filled the next paint draws it whole.
            if (m_FillArea == 0)
                m_Win.InvalidateGrid(1, 1, 1, -1, -1, -1, 0, 1);
            else if (m_Win.m_hWnd)
                ::InvalidateRect(m_Win.m_hWnd, nullptr, FALSE);
        }
    } else {
        ScrollToLeftEnd();
        ResetGrid(0, 1);
        m_Win.ResetScrollPos(1, 0);
        RepaintAll();
    }
    EndCellChange(-1);
    return 0;
}
