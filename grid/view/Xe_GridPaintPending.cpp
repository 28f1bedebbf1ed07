// The window's operation that its paint pass owns: until it is built, a repaint
// asked for is only counted.
#include "grid/view/Xe_GridWin32.h"

void Xe_GridWin32::InvalidateGrid(int, int, int, int, int, int, int, int) {
    ++m_InvalidateCount;
}
