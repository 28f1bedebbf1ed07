// Xe_GridEdit: the grid's in-place editor container, a member of the grid window. It
// keeps its grid and window (not owned) and, in time, the editor controls that open
// on a cell by its edit type.
#pragma once

#include <xeport/mfc.h>

class Xe_Grid;
class Xe_GridWin32;

class Xe_GridEdit : public CWnd {
public:
    Xe_GridEdit() = default;
    ~Xe_GridEdit() override = default;
    Xe_GridEdit(const Xe_GridEdit&) = delete;
    Xe_GridEdit& operator=(const Xe_GridEdit&) = delete;

    void SetParent(Xe_Grid* grid, Xe_GridWin32* window) {
        m_pGrid = grid;
        m_pWin = window;
    }
    Xe_Grid* GetGrid() const { return m_pGrid; }
    Xe_GridWin32* GetGridWindow() const { return m_pWin; }

    // Writes the open editor's value to the dataset: 0 while no editor is open.
    LONG UpdateToDataset() { return 0; }

private:
    Xe_Grid* m_pGrid = nullptr;     // not owned
    Xe_GridWin32* m_pWin = nullptr; // not owned
};
