// Operations of the grid's other parts that the grid's life and its format reader
// already call: each answers "nothing to do" until the part that owns it is built
// (the geometry, the page layout and the hit tests, the expression cache, the
// current cell, the automatic sizing and the default format).
#include "Xe_Grid.h"

void Xe_Grid::AdjustScrollCols() {}

void Xe_Grid::ResetGrid(int, int) {}

void Xe_Grid::SetLeftCol(int) {}

int Xe_Grid::GetClickedCell(int, int, int& row, int& cell, int& pivotColumn) {
    row = cell = pivotColumn = -1;
    return -1;
}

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
