// The alignment and read-only helpers of the library's windows over Xe_EditBase: the
// edit, masked edit, spin and date edit windows; the colours those windows answer
// from their component and the border they draw with its colours.
#pragma once

#include <xeport/windef.h>

class Xe_Component;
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
// The component's colour for a code of the edit window's colour query (XEEM_CTLCOLOR),
// through GetRGBColor: 0x11 and 0x12 text, 0x14 disabled text, 0x18 highlight text,
// 0x21 and 0x22 background (the edit colour), 0x24 disabled background, 0x28
// highlight, 0x32 shadow, 0x33 3-D highlight, 0x34 dark shadow, 0x35 3-D face. False
// for any other code; the border codes are each window's own.
bool XeComEditColor(Xe_Component* component, int code, LRESULT& answer);
// The border of the style drawn over the whole window, after its default frame, in
// the component's border, shadow, 3-D highlight, dark shadow and 3-D face colours.
void XeComDrawEditBorder(HWND hwnd, Xe_Component* component, int style);
