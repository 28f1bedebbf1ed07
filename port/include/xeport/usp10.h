// Whether a text is laid out as a whole: the question a measuring cache asks before
// it adds up the widths of characters measured one by one.
//
// ScriptIsComplex answers S_OK when the text holds a character that the layer's text
// functions shape with the characters around it (combining marks, right-to-left
// and other complex scripts, Hangul jamo, directional controls, variation
// selectors; with SIC_ASCIIDIGIT also the digits 0 to 9), S_FALSE when every
// character takes the advance it has alone, so that the width of the text is the sum
// of the widths of its characters (in a DC without TA_RTLREADING); E_INVALIDARG for
// a negative count or a null text with characters (the values of <xeport/com.h>). A
// surrogate pair is read as the character it makes.
#pragma once

#include "xeport/wingdi.h"
#include "xeport/wintypes.h"

#define SIC_COMPLEX 1
#define SIC_ASCIIDIGIT 2
#define SIC_NEUTRAL 4

XE_PORT_UI_API HRESULT ScriptIsComplex(const WCHAR* chars, int count, DWORD flags);
