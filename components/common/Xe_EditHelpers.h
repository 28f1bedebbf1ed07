// The alignment and read-only helpers of the library's windows over Xe_EditBase: the
// edit, masked edit, spin and date edit windows.
#pragma once

class Xe_EditBase;

// Vertical alignment 0 top, 1 middle, 2 bottom (any other value: middle); the
// horizontal alignment is kept.
void xe_SetEditVAlign(Xe_EditBase* edit, int align);
// Horizontal alignment 0 left, 1 center, 2 right (any other value: left); the
// vertical alignment is kept.
void xe_SetEditHAlign(Xe_EditBase* edit, int align);
void xe_SetEditReadOnly(Xe_EditBase* edit, int readOnly);
