// Operations of the grid's other parts that the grid's life, its format reader and
// its geometry already call: each answers "nothing to do" until the part that owns
// it is built (the current cell and its move, the automatic sizing and the default
// format).
#include "grid/model/Xe_Grid.h"

void Xe_Grid::UpdateSizeInfo(int) {}

int Xe_Grid::StartCellChange() {
    return 0;
}

void Xe_Grid::EndCellChange(int) {}

LONG Xe_Grid::CreateFormat() {
    return 0;
}

int Xe_Grid::MoveToCell(int, int, int, int, int, int, int) {
    return 0;
}

int Xe_Grid::GetCellEditStyle(int, int, int) {
    return 0;
}

void Xe_Grid::ResetAutoSizeRow(Xe_Dataset*, int, int, int) {}

void Xe_Grid::InsertAutoSizeRow(Xe_Dataset*, int, int, int) {}

void Xe_Grid::DeleteAutoSizeRow(Xe_Dataset*, int, int, int) {}
