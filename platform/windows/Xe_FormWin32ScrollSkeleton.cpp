// Placeholder bodies of the form window's scrolling. Each answers the base value the
// operation is given, else a neutral one; the work that builds these operations
// replaces them and removes this file once it is empty.
#include "Xe_FormWin32.h"

void Xe_FormWin32::InitScroll(int) {}
