// Repeated texts and merged cells: a value repeated in adjacent rows (or pivot
// columns) is drawn once, and side-by-side body cells with equal texts under equal
// captions are drawn as one. Also the readers of texts by band position that
// scripts call.
#include <cstdlib>

#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_MsgCodes.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "grid/model/Xe_Grid.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// The band codes 17 and 18 are those of the suppression methods; the text readers below number the
// bands 0, 1 and 2 instead, and the two must not be mixed. The cast is needed because the
// hexadecimal literal does not fit an int and would otherwise be a narrowing error.
enum : int {
    ERR_ARGUMENT = XE_MSG_BAD_ARGUMENT,
    ERR_NODATASET = XE_MSG_NO_DATASET,
    ERR_NOCELL = (int)0x83b01302,
    BAND_HEAD = 17,
    BAND_SUMM = 18,
    COLTYPE_BINARY = 9,
};

// 1 when the column of the name holds binary values, which never compare equal.
bool IsBinaryColumn(const Xe_Dataset* dataset, const Xe_WString& colId) {
    // Without a dataset, a column id or a matching column the answer is false, so cells that show
    // a text or an expression are compared by their texts.
    if (!dataset || colId.IsEmpty()) return false;
    const int index = dataset->GetColIndex(colId);
    const Xe_ColInfo* info = index >= 0 ? dataset->GetColInfo(index) : nullptr;
    return info && info->GetType() == COLTYPE_BINARY;
}

int ArgInt(const Xe_VariantList* args, int index, int absent) {
    return args && index < args->Count() ? args->GetItemNN(index)->ToInteger() : absent;
}

} // namespace

// ---- equal texts

int Xe_Grid::CompareCellTexts(const Xe_GridCell* cell, int display, int rowA, int rowB, int colA,
                              int colB) {
    // Each text is made for its own row and column pair, so one routine serves both directions:
    // rows differ for vertical repeats, columns for horizontal ones. A compound cell is equal only
    // if all its sub-cells are; null entries are skipped, and the display type passed in is used
    // for all of them.
    Xe_Dataset* dataset = GetBindDataset();
    auto textAt = [&](const Xe_GridCell* c, int row, int col) {
        int empty = 0;
        Xe_WString text;
        GetCellStr(c->m_ValueKind, display, dataset, row, const_cast<Xe_GridCell*>(c), col, 0,
                   empty, text, 0);
        return text;
    };
    auto same = [&](const Xe_GridCell* c) {
        if (IsBinaryColumn(dataset, c->m_ColID)) return false;
        return textAt(c, rowA, colA) == textAt(c, rowB, colB);
    };
    if (cell->m_ValueKind != XE_GRID_VALUE_COMPOUND) return same(cell) ? 1 : 0;
    for (int i = 0, n = cell->m_SubCells.Count(); i < n; ++i) {
        const Xe_GridCell* sub = cell->m_SubCells.GetItem(i);
        if (sub && !same(sub)) return 0;
    }
    return 1;
}

int Xe_Grid::IsEquelCellValue(const Xe_GridCell* cell, int rowA, int rowB, int colA, int colB,
                              int band) {
    Xe_Dataset* dataset = GetBindDataset();
    if (!cell || !dataset) return 0;
    // The level is the magnitude, whatever the direction. A cell with m_Suppress 0 has level 0, no
    // cell takes part, and the loop ends with 1, so the answer means something only for cells that
    // suppress.
    const int level = std::abs(cell->m_Suppress);
    const int rows = dataset->GetRowCount();
    // Only the upper ends are checked. Negative rows and columns pass, since -1 stands for "no
    // pivot column" in a flat grid.
    if (rowA >= rows || rowB >= rows) return 0;
    if (m_IsPivot) {
        const int cols = dataset->GetPivotTableColCount();
        if (colA >= cols || colB >= cols) return 0;
    }
    const Xe_GridCellList* list = &m_BodyCells;
    if (m_IsPivot && band >= 0) {
        // The two codes have to be tested before the mask, which would turn them away: 17 & 3 is 1
        // and 18 & 3 is 2. Bands that pass the mask, and negative ones, use the body cells.
        if (band == BAND_HEAD)
            list = &m_HeadCells;
        else if (band == BAND_SUMM)
            list = &m_SummCells;
        else if (band & 3)
            return 0;
    }
    for (int i = 0, n = list->Count(); i < n; ++i) {
        const Xe_GridCell* other = list->GetItem(i);
        if (!other || other->m_Suppress == 0) continue;
        const int magnitude = std::abs(other->m_Suppress);
        // Lower levels must repeat as well. With a country at level 1 and a city at level 2, an
        // equal city under a new country is not a repeat, because the country cell differs; the
        // country itself is judged without looking at the city.
        if (magnitude > level) continue;
        // A cell is compared with every cell of a lower level, and with the others of
        // its own level only when they are to be compared together.
        const bool takesPart = m_SuppressSameLevelCode != 0 || other == cell ||
                               (other->m_Col == cell->m_Col && other->m_Row == cell->m_Row) ||
                               magnitude != level;
        if (!takesPart) continue;
        if (!CompareCellTexts(other, other->m_DispInfo.m_DisplayType, rowA, rowB, colA, colB))
            return 0;
    }
    return 1;
}

// ---- suppression

int Xe_Grid::GetSuppressText(int row, const Xe_GridCell* cell, int col, int band, int topRow) {
    if (!m_IsPivot || col < 0) {
        // The top visible row keeps its text, or a scrolled group would show none. With rows 3 to
        // 5 equal and row 4 on top, row 4 answers 0 and row 5 answers 1. A non-zero topRow lifts
        // this exception.
        if (!cell || row <= 0 || (row == m_TopRow && !topRow) || row > GetRowCount()) return 0;
        return IsEquelCellValue(cell, row, row - 1, -1, -1, -1);
    }
    if (!cell || (band < 0 && row < 0)) return 0;
    // In a pivot grid the sign picks the neighbour: negative looks at the column to the left,
    // positive at the row above. The first visible column keeps its text for the same reason as
    // the top row.
    if (cell->m_Suppress < 0) {
        if (col == 0 || (col == m_LeftCol && !topRow) || col > GetColCount()) return 0;
        return IsEquelCellValue(cell, row, row, col, col - 1, band);
    }
    if (cell->m_Suppress > 0) {
        if (row <= 0 || (row == m_TopRow && !topRow) || row > GetRowCount()) return 0;
        return IsEquelCellValue(cell, row, row - 1, col, col, band);
    }
    return 0;
}

int Xe_Grid::GetSuppressLine(int row, const Xe_GridCell* cell, int col, int band, int) {
    if (!cell || (band < 0 && row < 0)) return 0;
    // This is the forward counterpart of GetSuppressText: it compares with the next row or column,
    // so 1 means that the value continues there. The last row has no successor and answers 0; past
    // the last column the range test in IsEquelCellValue gives 0.
    const int lastRow = GetRowCount() - 1;
    if (col < 0 || row > lastRow || col > GetColCount() - 1) {
        if (col < 0 && row < lastRow) return IsEquelCellValue(cell, row, row + 1, -1, -1, -1);
        return 0;
    }
    if (cell->m_Suppress < 0) return IsEquelCellValue(cell, row, row, col, col + 1, band);
    return IsEquelCellValue(cell, row, row + 1, col, col, band);
}

int Xe_Grid::GetSuppressIndex(int row, const Xe_GridCell* cell, int col, int band) {
    if (!cell || row <= 0) return 0;
    int count = 0;
    if (!m_IsPivot || col < 0) {
        // The steps back to the start of the group are counted: if rows 2 to 4 are equal and row 1
        // differs, row 4 gives 2. The walk does not stop at the top visible row, so the index does
        // not depend on scrolling, but each step makes the texts of two rows again.
        for (int r = row; r > 0 && IsEquelCellValue(cell, r, r - 1, -1, -1, -1); --r) ++count;
        return count;
    }
    if (cell->m_Suppress > 0) {
        for (int r = row; r > 0 && IsEquelCellValue(cell, r, r - 1, col, col, band); --r) ++count;
        return count;
    }
    if (cell->m_Suppress < 0) {
        for (int c = col; c > 0 && IsEquelCellValue(cell, row, row, c, c - 1, band); --c) ++count;
        return count;
    }
    return 0;
}

int Xe_Grid::IsSuppressCell(const Xe_GridCell* cell, int row, int col) {
    if (!cell || cell->m_Suppress <= 0) return 0;
    Xe_Dataset* dataset = GetBindDataset();
    auto textAt = [&](int r) {
        int empty = 0;
        Xe_WString text;
        GetCellStr(cell->m_ValueKind, cell->m_DispInfo.m_DisplayType, dataset, r,
                   const_cast<Xe_GridCell*>(cell), col, 0, empty, text, 0);
        return text;
    };
    const Xe_WString own = textAt(row);
    // The row above counts only while it is visible, the row below up to the end of the data. Only
    // the cell's own text is compared, without the levels of other cells.
    if (row - 1 >= m_TopRow && row - 1 >= 0 && textAt(row - 1) == own) return 1;
    if (row + 1 < GetRowCount() && textAt(row + 1) == own) return 1;
    return 0;
}

// ---- horizontal merge

int Xe_Grid::IsMergeDisplayCells(const Xe_GridCell* first, const Xe_GridCell* second,
                                 const Xe_WString*, int row, int col) const {
    // The texts are made by running the cells' expressions, which moves the context.
    auto* self = const_cast<Xe_Grid*>(this);
    Xe_Dataset* dataset = GetBindDataset();
    if (!first || !second || !dataset) return 0;
    // Only the upper ends are tested, so the column -1 that the two callers below pass goes
    // through.
    if (row >= GetRowCount() || col >= GetColCount()) return 0;
    if (first->m_ValueKind == XE_GRID_VALUE_COMPOUND ||
        second->m_ValueKind == XE_GRID_VALUE_COMPOUND)
        return 0;
    // Vertical suppression wins over the horizontal merge: a cell whose text repeats in a
    // neighbouring row is left out, so that one cell is not joined in both directions.
    if (self->IsSuppressCell(first, row, col) || self->IsSuppressCell(second, row, col)) return 0;
    // Cells under no caption have nothing to be merged by.
    const Xe_GridCell* headA = GetHeadOfBody(first);
    const Xe_GridCell* headB = GetHeadOfBody(second);
    // Equal values are not enough; the captions above must be equal too, so two columns with
    // different headings that happen to hold the same value stay apart.
    if (!headA || !headB || !(headA->m_Text == headB->m_Text)) return 0;
    if (IsBinaryColumn(dataset, second->m_ColID)) return 0;
    auto textOf = [&](const Xe_GridCell* c) {
        int empty = 0;
        Xe_WString text;
        self->GetCellStr(c->m_ValueKind, c->m_DispInfo.m_DisplayType, dataset, row,
                         const_cast<Xe_GridCell*>(c), col, 0, empty, text, 0);
        return text;
    };
    return textOf(first) == textOf(second) ? 1 : 0;
}

namespace {

// The first body cell at the column.
const Xe_GridCell* BodyCellAt(const Xe_GridCellList& body, int column) {
    for (int i = 0, n = body.Count(); i < n; ++i) {
        const Xe_GridCell* cell = body.GetItem(i);
        if (cell && cell->m_Col == column) return cell;
    }
    return nullptr;
}

} // namespace

// The text is dropped when the left neighbour holds the same one, so the leftmost cell of a group
// draws it. For three equal cells the answers are 0, 1, 1. The neighbour must begin exactly one
// column to the left; one that spans two columns begins further away and is not found.
int Xe_Grid::IsSuppressHorzCellText(int row, const Xe_GridCell* cell) {
    if (row < 0 || !cell || cell->m_Col < 0) return 0;
    const Xe_GridCell* left = BodyCellAt(m_BodyCells, cell->m_Col - 1);
    return left && IsMergeDisplayCells(cell, left, nullptr, row, -1) ? 1 : 0;
}

// This looks to the right instead, so for the same three cells the answers are 1, 1, 0 and the
// last cell closes the group.
int Xe_Grid::IsSuppressHorzCellLine(int row, const Xe_GridCell* cell) {
    if (row < 0 || !cell || cell->m_Col < 0) return 0;
    const Xe_GridCell* right = BodyCellAt(m_BodyCells, cell->m_Col + 1);
    return right && IsMergeDisplayCells(cell, right, nullptr, row, -1) ? 1 : 0;
}

// ---- texts by band position

Xe_Variant Xe_Grid::GetCellAreaText(Xe_Dataset* dataset, int raw, int area, int x, int y,
                                    int& colSpan, int& rowSpan) {
    // The area packs band and part as band * 3 + part, the way RangeText builds it: 7 is band 2,
    // part 1.
    const int band = area / 3, part = area % 3;
    const int subRows = band == 0 ? GetHeadRowSpans() : band == 2 ? GetSummRowSpans()
                                                                  : GetBodyRowSpans();
    // A position y counts sub-rows through all records. With two sub-rows per record, y = 5 is
    // sub-row 1 of body row 2. The test for 0 avoids a division by zero when a band has no rows.
    const int subRow = subRows > 0 ? y % subRows : y;
    const int bodyRow = subRows > 0 ? y / subRows : y;
    const int row = band == 0 ? -1 : band == 2 ? -2 : bodyRow;
    int pivotColumn = -1, column = x;
    if (m_IsPivot) {
        // The pivot columns repeat one block of cells. With first = 2 and a width of 3, x = 7 has
        // the offset 5, which gives pivot column 1 and the cell column 2 + 2 = 4.
        const int first = m_PivotInfo[1][0], width = m_PivotInfo[1][1] - first;
        if (part == 0) {
            pivotColumn = -1;
        } else if (part == 2) {
            pivotColumn = -2;
        } else if (width > 0) {
            const int offset = x - first;
            // Division in C++ rounds towards zero, so negative offsets need their own form to
            // round down: offset -1 with width 3 gives (-1 - 3 + 1) / 3 = -1 and not 0, which
            // keeps the cell column inside the block.
            pivotColumn = offset >= 0 ? offset / width : (offset - width + 1) / width;
            column = first + (offset - pivotColumn * width);
        } else {
            pivotColumn = 0;
        }
    }
    Xe_GridCell* cell = GetCellArea(area, GetCellListIdx(area, column, subRow));
    // The spans are not written when there is no cell, so the caller must set them beforehand.
    if (!cell) return Xe_Variant();
    colSpan = cell->m_ColSpan;
    rowSpan = cell->m_RowSpan;
    auto textOf = [&](Xe_GridCell* c) -> Xe_WString {
        if (raw) {
            int empty = 0;
            Xe_WString text;
            GetCellStr(c->m_ValueKind, c->m_DispInfo.m_DisplayType, dataset, row, c, pivotColumn,
                       0, empty, text, 0);
            return text;
        }
        Xe_Variant value;
        GetDisplayCellText(dataset, c, row, pivotColumn, band == 1 ? 1 : 0, value, 0);
        return value.ToString();
    };
    // A single cell in display mode hands back its value with its type; raw values and compound
    // cells come back as strings.
    if (cell->m_ValueKind != XE_GRID_VALUE_COMPOUND) {
        if (raw) return Xe_Variant(textOf(cell));
        Xe_Variant value;
        GetDisplayCellText(dataset, cell, row, pivotColumn, band == 1 ? 1 : 0, value, 0);
        return value;
    }
    Xe_WString joined;
    int lastRow = 0;
    for (int i = 0, n = cell->m_SubCells.Count(); i < n; ++i) {
        Xe_GridCell* sub = cell->m_SubCells.GetSafeItem(i);
        if (!sub) continue;
        // A line break goes in where the sub-cell row rises: sub-cells in rows 0, 0 and 1 with the
        // texts a, b and c give "ab", a break and "c". The sub-cells are not sorted here, so their
        // list order decides the result.
        if (i > 0 && sub->m_Row > lastRow) joined += u"\n";
        lastRow = sub->m_Row;
        joined += textOf(sub);
    }
    return Xe_Variant(joined);
}

LONG Xe_Grid::RangeText(const Xe_VariantList* args, Xe_Variant& result, int raw, int band,
                        const WCHAR* method) {
    const bool body = band == 1;
    const int needed = body ? 6 : 4;
    if (!args || args->Count() < needed) return Report(ERR_ARGUMENT, GetID(), Xe_WString(method));
    Xe_ExprDataset* bound = m_pContainer ? m_pContainer->GetChildDataset(m_BindDataset) : nullptr;
    Xe_Dataset* dataset = bound ? bound->GetDataset() : nullptr;
    if (!dataset) return Report(ERR_NODATASET, m_BindDataset);

    // The arguments are start and end column, start and end sub-row, for the body also start and
    // end row, and last the optional pivot columns. These follow the required ones, so they stand
    // at 6 and 7 for the body and at 4 and 5 otherwise.
    int startCol = ArgInt(args, 0, -1), endCol = ArgInt(args, 1, -1);
    const int startSub = ArgInt(args, 2, -1), endSub = ArgInt(args, 3, -1);
    const int startRow = body ? ArgInt(args, 4, -1) : 0, endRow = body ? ArgInt(args, 5, -1) : 0;
    int startPivot = ArgInt(args, needed, -1), endPivot = ArgInt(args, needed + 1, -1);

    int part = 1;
    if (m_IsPivot) {
        const int first = m_PivotInfo[1][0], last = m_PivotInfo[1][1];
        // Both columns must lie in the same part. If the block covers columns 2 to 4, the range 0
        // to 1 is part 0 and 5 to 6 is part 2, while 1 to 3 is an argument error. Inside the block
        // the pivot columns are required as well.
        if (startCol < first && endCol < first) {
            part = 0;
            startPivot = endPivot = -1;
        } else if (startCol >= last && endCol >= last) {
            part = 2;
            startPivot = endPivot = -2;
        } else if (startCol >= first && endCol >= first && startCol < last && endCol < last &&
                   startPivot >= 0 && endPivot >= 0) {
            part = 1;
        } else {
            return Report(ERR_ARGUMENT, GetID(), Xe_WString(method));
        }
    } else {
        for (int i = 0; i < needed; ++i)
            if (ArgInt(args, i, -1) < 0) return Report(ERR_ARGUMENT, GetID(), Xe_WString(method));
    }
    const int area = band * 3 + part;
    POINT start{}, end{};
    // The corners are turned into x and y, which GetCellAreaText takes apart again. Its splitting
    // and this conversion have to agree.
    m_Win.ChangeXYPos(start, area, startRow, startSub, startPivot, startCol);
    m_Win.ChangeXYPos(end, area, endRow, endSub, endPivot, endCol);

    Xe_VariantList rows;
    // Both ends are included, so equal corners give one text. An end before its start gives an
    // empty list and still returns 0. The result is a list of rows, each a list of strings.
    for (LONG y = start.y; y <= end.y; ++y) {
        Xe_VariantList texts;
        for (LONG x = start.x; x <= end.x; ++x) {
            int colSpan = 0, rowSpan = 0;
            texts.Add(Xe_Variant(
                GetCellAreaText(dataset, raw, area, x, y, colSpan, rowSpan).ToString()));
        }
        rows.Add(Xe_Variant(texts));
    }
    result = Xe_Variant(rows);
    return 0;
}

// The three range readers differ only in the band number, 1 for the body, 0 for the head and 2 for
// the summary, and in the name used in error reports.
LONG Xe_Grid::GetCellBodyRangeVal(const Xe_VariantList* args, Xe_Variant& result, int raw) {
    return RangeText(args, result, raw, 1, u"GetCellBodyRangeText");
}

LONG Xe_Grid::GetCellHeadRangeVal(const Xe_VariantList* args, Xe_Variant& result, int raw) {
    return RangeText(args, result, raw, 0, u"GetCellHeadRangeText");
}

LONG Xe_Grid::GetCellSummRangeVal(const Xe_VariantList* args, Xe_Variant& result, int raw) {
    return RangeText(args, result, raw, 2, u"GetCellSummRangeText");
}

// Each pair of script methods differs in the last argument alone: 0 asks for the text as
// displayed, 1 for the cell's own string without the display step.
LONG Xe_Grid::method_GetCellBodyRangeText(const Xe_VariantList* args, Xe_Variant& result) {
    return GetCellBodyRangeVal(args, result, 0);
}

LONG Xe_Grid::method_GetCellBodyRangeValue(const Xe_VariantList* args, Xe_Variant& result) {
    return GetCellBodyRangeVal(args, result, 1);
}

LONG Xe_Grid::method_GetCellHeadRangeText(const Xe_VariantList* args, Xe_Variant& result) {
    return GetCellHeadRangeVal(args, result, 0);
}

LONG Xe_Grid::method_GetCellHeadRangeValue(const Xe_VariantList* args, Xe_Variant& result) {
    return GetCellHeadRangeVal(args, result, 1);
}

LONG Xe_Grid::method_GetCellSummRangeText(const Xe_VariantList* args, Xe_Variant& result) {
    return GetCellSummRangeVal(args, result, 0);
}

LONG Xe_Grid::method_GetCellSummRangeValue(const Xe_VariantList* args, Xe_Variant& result) {
    return GetCellSummRangeVal(args, result, 1);
}

LONG Xe_Grid::method_GetCellText(const Xe_VariantList* args, Xe_Variant& result) {
    static const WCHAR kMethod[] = u"GetCellText";
    if (!args || args->Count() < 3) return Report(ERR_ARGUMENT, GetID(), Xe_WString(kMethod));
    Xe_ExprDataset* bound = m_pContainer ? m_pContainer->GetChildDataset(m_BindDataset) : nullptr;
    Xe_Dataset* dataset = bound ? bound->GetDataset() : nullptr;
    if (!dataset) return Report(ERR_NODATASET, m_BindDataset);
    const Xe_WString band = args->GetItemNN(0)->ToString();
    // The row matters only for the body. For the head and the summary it is replaced by -1 and -2,
    // the same row codes that GetCellAreaText uses.
    int row = ArgInt(args, 1, -1);
    const int index = ArgInt(args, 2, -1);
    const int subIndex = ArgInt(args, 3, -1);
    const int pivotColumn = ArgInt(args, 4, -1);
    Xe_GridCellList* list = nullptr;
    int isBody = 0;
    if (xe_stricmp2W(band, u"head") == 0) {
        list = &m_HeadCells;
        row = -1;
    } else if (xe_stricmp2W(band, u"summ") == 0 || xe_stricmp2W(band, u"summary") == 0) {
        list = &m_SummCells;
        row = -2;
    } else if (xe_stricmp2W(band, u"body") == 0) {
        list = &m_BodyCells;
        isBody = 1;
    }
    // An unknown band name leaves the list null and so ends in the same error as a cell index that
    // finds nothing.
    Xe_GridCell* cell = list ? list->GetSafeItem(index) : nullptr;
    if (!cell) return Report(ERR_NOCELL, GetID(), Xe_WString(kMethod));
    // A sub-index that finds no sub-cell is no error: the enclosing cell is read instead.
    if (subIndex >= 0)
        if (Xe_GridCell* sub = cell->m_SubCells.GetSafeItem(subIndex)) cell = sub;
    GetDisplayCellText(dataset, cell, row, pivotColumn, isBody, result, 1);
    return 0;
}
