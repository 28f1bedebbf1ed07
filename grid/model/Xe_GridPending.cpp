// Operations of the grid's other parts that the grid's life already calls: each
// answers "nothing to do" until the part that owns it is built (the format reader,
// the geometry, the page layout and the hit tests).
#include "grid/model/Xe_Grid.h"

LONG Xe_Grid::LoadContents(const Xe_WString&) {
    return 0;
}

void Xe_Grid::AdjustScrollCols() {}

void Xe_Grid::ResetGrid(int, int) {}

void Xe_Grid::SetLeftCol(int) {}

int Xe_Grid::GetClickedCell(int, int, int& row, int& cell, int& pivotColumn) {
    row = cell = pivotColumn = -1;
    return -1;
}
