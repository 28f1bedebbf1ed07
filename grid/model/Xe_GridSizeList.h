// The grid's size matrix: groups of items, every group of the same item count, kept
// group after group in an integer list (item k of group g at g x item count + k),
// with the sum of all sizes and the units the list was built from. For the row sizes
// the groups are dataset rows and the items body sub-rows; for the column sizes the
// groups are pivot columns and the items the scrolling column units. Plain copies
// copy the members and share the sizes.
#pragma once

#include "XeBaseLib/Xe_PtrList.h"

class Xe_GridUnitList;

class Xe_GridSizeList : public Xe_IntList {
public:
    Xe_GridSizeList() = default;
    Xe_GridSizeList(const Xe_GridSizeList& other) = default;
    Xe_GridSizeList& operator=(const Xe_GridSizeList& other) = default;

    // No sizes; the total 0.
    void ClearAll() {
        Clear();
        m_Total = 0;
    }

    int m_ItemCount = 0;
    int m_Total = 0;
    Xe_GridUnitList* m_pUnits = nullptr; // not owned
};
