// The window's operations that its scroll bars and its paint pass own; until they
// are built, nothing is to be done.
#include "grid/view/Xe_GridWin32.h"

void Xe_GridWin32::ResetScrollPos(int, int) {}

void Xe_GridWin32::InvalidateGrid(int, int, int, int, int, int, int, int) {
    ++m_InvalidateCount;
}
