// Drawing helpers of the window layer, in the classic look: rectangles filled and
// framed with brushes, focus rectangles, 3D edges, frame controls (buttons, check
// and radio marks, scroll arrows, caption buttons), DrawTextW, and window regions.
//
// Where a brush is taken, a value from 1 to 31 is a system colour index plus one
// (COLOR_WINDOW + 1), as in a window class's background.
#pragma once

#include "xeport/wingdi.h"

// DrawTextW
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

struct DRAWTEXTPARAMS {
    UINT cbSize;
    int iTabLength;
    int iLeftMargin;
    int iRightMargin;
    UINT uiLengthDrawn;
};
typedef DRAWTEXTPARAMS* LPDRAWTEXTPARAMS;

// DrawEdge
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_DIAGONAL 0x0010
#define BF_DIAGONAL_ENDTOPRIGHT (BF_DIAGONAL | BF_TOP | BF_RIGHT)
#define BF_DIAGONAL_ENDTOPLEFT (BF_DIAGONAL | BF_TOP | BF_LEFT)
#define BF_DIAGONAL_ENDBOTTOMLEFT (BF_DIAGONAL | BF_BOTTOM | BF_LEFT)
#define BF_DIAGONAL_ENDBOTTOMRIGHT (BF_DIAGONAL | BF_BOTTOM | BF_RIGHT)
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

// DrawFrameControl
#define DFC_CAPTION 1
#define DFC_MENU 2
#define DFC_SCROLL 3
#define DFC_BUTTON 4
#define DFC_POPUPMENU 5
#define DFCS_CAPTIONCLOSE 0x0000
#define DFCS_CAPTIONMIN 0x0001
#define DFCS_CAPTIONMAX 0x0002
#define DFCS_CAPTIONRESTORE 0x0003
#define DFCS_CAPTIONHELP 0x0004
#define DFCS_MENUARROW 0x0000
#define DFCS_MENUCHECK 0x0001
#define DFCS_MENUBULLET 0x0002
#define DFCS_MENUARROWRIGHT 0x0004
#define DFCS_SCROLLUP 0x0000
#define DFCS_SCROLLDOWN 0x0001
#define DFCS_SCROLLLEFT 0x0002
#define DFCS_SCROLLRIGHT 0x0003
#define DFCS_SCROLLCOMBOBOX 0x0005
#define DFCS_SCROLLSIZEGRIP 0x0008
#define DFCS_SCROLLSIZEGRIPRIGHT 0x0010
#define DFCS_BUTTONCHECK 0x0000
#define DFCS_BUTTONRADIOIMAGE 0x0001
#define DFCS_BUTTONRADIOMASK 0x0002
#define DFCS_BUTTONRADIO 0x0004
#define DFCS_BUTTON3STATE 0x0008
#define DFCS_BUTTONPUSH 0x0010
#define DFCS_INACTIVE 0x0100
#define DFCS_PUSHED 0x0200
#define DFCS_CHECKED 0x0400
#define DFCS_TRANSPARENT 0x0800
#define DFCS_HOT 0x1000
#define DFCS_ADJUSTRECT 0x2000
#define DFCS_FLAT 0x4000
#define DFCS_MONO 0x8000

XE_PORT_UI_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A one-pixel frame (the outline of the rectangle) in the brush.
XE_PORT_UI_API int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
XE_PORT_UI_API BOOL InvertRect(HDC dc, const RECT* rect);
// Every other pixel of the outline inverted, starting at the top-left corner, so a
// second call erases the first.
XE_PORT_UI_API BOOL DrawFocusRect(HDC dc, const RECT* rect);
XE_PORT_UI_API BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
XE_PORT_UI_API BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state);
XE_PORT_UI_API HBRUSH GetSysColorBrush(int index);

// DrawTextW breaks lines at CR, LF and CR LF (not with DT_SINGLELINE) and, with
// DT_WORDBREAK, before the first word that would pass the right edge: after a run
// of blanks or tabs, or between two full-width (CJK) characters unless
// DT_NOFULLWIDTHCHARBREAK; the blanks at a break belong to neither line; a word
// wider than the line is broken after its last character that fits (at least one
// per line). "&" underlines the character after it and "&&" gives "&" unless
// DT_NOPREFIX. The answer is the height of the text (with DT_VCENTER or DT_BOTTOM,
// the offset of its bottom from the rectangle's top), 0 on failure.
XE_PORT_UI_API int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
XE_PORT_UI_API int DrawTextExW(HDC dc, LPWSTR text, int count, LPRECT rect, UINT format,
                               LPDRAWTEXTPARAMS params);

// Window regions: the window takes the region (and deletes it); drawing on the
// window is clipped to it, in window coordinates. A null region removes it.
XE_PORT_UI_API int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
// Copies the region into the given one; the region kind, or RGN_ERROR when the
// window has none.
XE_PORT_UI_API int GetWindowRgn(HWND hwnd, HRGN region);
