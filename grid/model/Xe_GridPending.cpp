// Operations of the grid's other parts that the grid's life, its format reader and
// its geometry already call: each answers "nothing to do" until the part that owns
// it is built (the current cell and its move, the automatic sizing and the default
// format).
#include "grid/model/Xe_Grid.h"

#include <algorithm>
#include <cstdint>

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

// Only the first shown row or column moves, within its limits, until the current
// cell's navigation is built.
void Xe_Grid::ScrollV(int delta) {
    const int64_t spans = std::max(1, GetBodyRowSpans());
    if (m_ScrollCell) {
        m_TopSubRow = (int)std::clamp<int64_t>((int64_t)m_TopSubRow + delta, 0,
                                               std::max(0, m_MaxTopSubRow));
        m_TopRow = (int)(m_TopSubRow / spans);
        return;
    }
    m_TopRow = (int)std::clamp<int64_t>((int64_t)m_TopRow + delta, 0, std::max(0, m_MaxTopRow));
    m_TopSubRow = (int)std::min<int64_t>((int64_t)m_TopRow * spans, INT32_MAX);
}

void Xe_Grid::ScrollH(int delta) {
    if (m_IsPivot && m_ScrollCell) {
        m_LeftColItem = (int)std::clamp<int64_t>((int64_t)m_LeftColItem + delta,
                                                 m_FirstScrollColItem,
                                                 std::max(m_FirstScrollColItem, m_MaxLeftColItem));
        return;
    }
    SetLeftCol((int)std::clamp<int64_t>((int64_t)m_LeftCol + delta, m_FirstScrollCol,
                                        std::max(m_FirstScrollCol, m_MaxLeftCol)));
}
