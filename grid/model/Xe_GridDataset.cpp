// The grid's way to its dataset: the dataset component its BindDataset names in the
// form (or a form above it), asked again at every use, so that a grid whose name
// finds no component behaves as a grid without rows.
#include "XePlatformLib/Xe_Container.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "grid/model/Xe_Grid.h"

Xe_DatasetComp* Xe_Grid::GetBindDatasetComp() const {
    return m_pContainer ? m_pContainer->GetDatasetComp(m_BindDataset) : nullptr;
}

Xe_Dataset* Xe_Grid::GetBindDataset() const {
    Xe_DatasetComp* component = GetBindDatasetComp();
    return component ? component->GetDataset() : nullptr;
}

int Xe_Grid::GetCurrentRow() const {
    Xe_DatasetComp* component = GetBindDatasetComp();
    return component ? component->GetRowPosition() : -1;
}

int Xe_Grid::GetRowCount() const {
    Xe_DatasetComp* component = GetBindDatasetComp();
    return component ? component->RowCount() : 0;
}

int Xe_Grid::GetColCount() const {
    Xe_Dataset* dataset = m_IsPivot ? GetBindDataset() : nullptr;
    return dataset ? dataset->GetPivotTableColCount() : 0;
}

int Xe_Grid::GetRowLevel(int row) const {
    const Xe_Dataset* dataset = GetBindDataset();
    return dataset ? dataset->GetRowLevel(row) : 0;
}

int Xe_Grid::GetColLevel(int pivotColumn) const {
    const Xe_Dataset* dataset = m_IsPivot ? GetBindDataset() : nullptr;
    return dataset ? dataset->GetPivotColLevel(pivotColumn) : 0;
}

int Xe_Grid::GetCurrentPivotRow() const {
    const Xe_DatasetComp* component = m_IsPivot ? GetBindDatasetComp() : nullptr;
    return component ? component->GetPivotRowPosition() : -1;
}

int Xe_Grid::GetCurrentPivotCol() const {
    const Xe_DatasetComp* component = m_IsPivot ? GetBindDatasetComp() : nullptr;
    return component ? component->GetPivotColPosition() : -1;
}
