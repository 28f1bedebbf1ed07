// The alignment and read-only helpers of the library's windows over Xe_EditBase: the
// edit, masked edit, spin and date edit windows, and the frame their border chooses.
#pragma once

#include <xeport/windef.h>

class Xe_EditBase;

// Vertical alignment 0 top, 1 middle, 2 bottom (any other value: middle); the
// horizontal alignment is kept.
void xe_SetEditVAlign(Xe_EditBase* edit, int align);
// Horizontal alignment 0 left, 1 center, 2 right (any other value: left); the
// vertical alignment is kept.
void xe_SetEditHAlign(Xe_EditBase* edit, int align);
void xe_SetEditReadOnly(Xe_EditBase* edit, int readOnly);
// The alignment style bit of the old alignment (1 ES_CENTER, 2 ES_RIGHT) taken off
// the window, that of the new one put on.
void xe_SetEditAlignStyle(Xe_EditBase* edit, int oldAlign, int newAlign);
// The frame of an edit window for a border style number: none for NONE (0),
// WS_BORDER for FLAT (1), WS_EX_DLGMODALFRAME for RAISED (2), WS_EX_CLIENTEDGE for
// the others; added to the styles.
void XeComEditFrame(int border, DWORD& style, DWORD& exStyle);
