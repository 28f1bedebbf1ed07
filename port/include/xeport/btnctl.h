// The button control ("Button"): push buttons, check boxes, radio buttons, group
// boxes and owner-drawn buttons, with their styles, messages, states and
// notification codes.
//
// A press of the left button takes the capture and shows the button pushed while
// the mouse stays over it; the release over it clicks, as does Space released
// after Space went down while the button had the focus. A click checks an
// automatic check box or radio button (the other automatic radio buttons of its
// group are unchecked) and sends the parent WM_COMMAND with BN_CLICKED; a release
// outside, a lost capture or focus clicks nothing. BN_DOUBLECLICKED, BN_SETFOCUS
// and BN_KILLFOCUS are sent with BS_NOTIFY (a double click of a radio or
// owner-drawn button always sends BN_DOUBLECLICKED).
//
// Before painting, a push or owner-drawn button sends its parent WM_CTLCOLORBTN,
// the others WM_CTLCOLORSTATIC; an owner-drawn one then sends WM_DRAWITEM
// (ODT_BUTTON) with ODS_SELECTED while pushed, ODS_FOCUS with the focus and
// ODS_DISABLED when disabled, ODA_DRAWENTIRE when painted, ODA_SELECT when the
// pushed state changed and ODA_FOCUS when the focus did.
#pragma once

#include "xeport/winmsg.h"

#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_USERBUTTON 0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_PUSHBOX 0x0000000AL
#define BS_OWNERDRAW 0x0000000BL
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
#define BS_RIGHTBUTTON BS_LEFTTEXT
#define BS_TEXT 0x00000000L
#define BS_ICON 0x00000040L
#define BS_BITMAP 0x00000080L
#define BS_LEFT 0x00000100L
#define BS_RIGHT 0x00000200L
#define BS_CENTER 0x00000300L
#define BS_TOP 0x00000400L
#define BS_BOTTOM 0x00000800L
#define BS_VCENTER 0x00000C00L
#define BS_PUSHLIKE 0x00001000L
#define BS_MULTILINE 0x00002000L
#define BS_NOTIFY 0x00004000L
#define BS_FLAT 0x00008000L

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7

#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

#ifndef BN_CLICKED
#define BN_CLICKED 0
#endif
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BN_PUSHED BN_HILITE
#define BN_UNPUSHED BN_UNHILITE
#define BN_DBLCLK BN_DOUBLECLICKED
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7


// Checking a button of a dialog.
XE_PORT_UI_API BOOL CheckDlgButton(HWND dialog, int id, UINT check);
XE_PORT_UI_API UINT IsDlgButtonChecked(HWND dialog, int id);
XE_PORT_UI_API BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
