// Operations of the grid's other parts that the grid's life, its format reader and
// its geometry already call: each answers "nothing to do" until the part that owns
// it is built (the page layout, the expression cache, the cell texts, the current
// cell, the automatic sizing and the default format).
#include "grid/model/Xe_Grid.h"

void Xe_Grid::ResetGrid(int, int) {}

LONG Xe_Grid::UpdateExprInfo() {
    return 0;
}

void Xe_Grid::UpdateSizeInfo(int) {}

int Xe_Grid::StartCellChange() {
    return 0;
}

void Xe_Grid::EndCellChange(int) {}

LONG Xe_Grid::CreateFormat() {
    return 0;
}

int Xe_Grid::IsMergeDisplayCells(const Xe_GridCell*, const Xe_GridCell*, const Xe_WString*, int,
                                 int) const {
    return 0;
}
