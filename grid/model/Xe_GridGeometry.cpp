// The grid's geometry: the counts of its bands.
#include "Xe_Grid.h"

int Xe_Grid::GetCellCount() const {
    return m_BodyCells.Count();
}

int Xe_Grid::GetHeadRowSpans() const {
    return m_HeadCells.Count() > 0 ? m_HeadCells.m_RowSpan : 0;
}

int Xe_Grid::GetSummRowSpans() const {
    return m_SummCells.Count() > 0 ? m_SummCells.m_RowSpan : 0;
}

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
