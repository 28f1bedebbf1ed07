// Window frames as the user works them: the caption's buttons, its icon and the
// system menu, the modal move and size loops, the show state kept as a
// placement, and the title bar described for programs that draw over it.
//
// Caption geometry (window coordinates, classic look). The caption bar lies
// inside the frame, SM_CYCAPTION - 1 high (a tool window's SM_CYSMCAPTION - 1),
// over one line of face colour. With WS_SYSMENU it carries, from the right, the
// close button 2 pixels in from the bar's end, then 2 pixels further left the
// maximise button and, touching it, the minimise button (both drawn when the
// window has either box, the missing one disabled; tool windows have the close
// button only), each bar height - 4 high and 2 wider, 2 below the bar's top.
// Windows with WS_SYSMENU that are no tool window and no modal-frame dialog
// without an icon of their own show their small icon in a cell as wide as the
// bar is high at its left end (the window's ICON_SMALL, else its ICON_BIG, else
// the class's icons; without any a plain window glyph). The default
// WM_NCHITTEST answers HTCLOSE, HTMAXBUTTON, HTMINBUTTON and HTSYSMENU over
// them, HTCAPTION over the rest of the bar.
//
// What the default window procedure does with the frame:
// - a left press on a caption button pushes it and follows the mouse until the
//   button is released: released over the button, the window gets
//   WM_SYSCOMMAND SC_CLOSE, SC_MINIMIZE, or SC_MAXIMIZE (SC_RESTORE when it is
//   maximised); elsewhere nothing; a disabled button takes no press;
// - a press on the caption starts the move loop (SC_MOVE + HTCAPTION, 0xF012), on
//   a sizing border the size loop (SC_SIZE + WMSZ_ edge), on the icon the system
//   menu (SC_MOUSEMENU); a double click on the caption maximises or restores (a
//   window with a maximise box), on the icon closes;
// - Alt+Space (WM_SYSCHAR) opens the system menu of the top-level window
//   (SC_KEYMENU with ' '), and a right click on the caption shows it at the
//   pointer (WM_CONTEXTMENU);
// - the system menu shows the commands that apply to the window's state (Restore,
//   Move, Size, Minimize, Maximize, Close) and sends the one chosen as
//   WM_SYSCOMMAND;
// - the move and size loops (SC_MOVE, SC_SIZE) run modally for top-level and
//   child windows alike: WM_ENTERSIZEMOVE, then for each step WM_MOVING or
//   WM_SIZING with the proposed window rectangle in screen coordinates (which the
//   window may change), the window placed at once while full-window drag is on
//   (SPI_SETDRAGFULLWINDOWS, the default) or at the end otherwise, and
//   WM_EXITSIZEMOVE. The mouse's steps are read from where each message says the
//   pointer was; a child window stays within its parent's client area. The
//   button's release ends the loop, Enter too; Escape puts the window back where
//   it was. Without the mouse (the low four bits 0, as the system menu sends
//   them) the arrow keys alone move it by 8 pixels or, for sizing, pick an edge
//   and then move it; a click ends such a loop as Enter does. Sizes stay within
//   WM_GETMINMAXINFO's tracking sizes. A minimised or
//   maximised window is neither moved nor sized.
#pragma once

#include "xeport/user.h"

#define WM_SIZING 0x0214
#define WM_MOVING 0x0216
#define WM_GETTITLEBARINFOEX 0x033F

// WM_SIZING edges; SC_SIZE + edge sizes by that edge.
#define WMSZ_LEFT 1
#define WMSZ_RIGHT 2
#define WMSZ_TOP 3
#define WMSZ_TOPLEFT 4
#define WMSZ_TOPRIGHT 5
#define WMSZ_BOTTOM 6
#define WMSZ_BOTTOMLEFT 7
#define WMSZ_BOTTOMRIGHT 8

// WM_SETICON / WM_GETICON
#define ICON_SMALL 0
#define ICON_BIG 1
#define ICON_SMALL2 2

#define SPI_SETDRAGFULLWINDOWS 0x0025

// Placement. rcNormalPosition is the restored rectangle: in the parent's client
// coordinates for a child window, in work-area coordinates (the screen less the
// primary work area's origin) for a top-level window.
#define WPF_SETMINPOSITION 0x0001
#define WPF_RESTORETOMAXIMIZED 0x0002
#define WPF_ASYNCWINDOWPLACEMENT 0x0004

struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
typedef WINDOWPLACEMENT* LPWINDOWPLACEMENT;

// WM_GETTITLEBARINFOEX: screen rectangles and states of the title bar (index 0)
// and its buttons (2 minimise, 3 maximise, 4 help, 5 close).
#define CCHILDREN_TITLEBAR 5
#define STATE_SYSTEM_UNAVAILABLE 0x00000001
#define STATE_SYSTEM_PRESSED 0x00000008
#define STATE_SYSTEM_INVISIBLE 0x00008000
#define STATE_SYSTEM_OFFSCREEN 0x00010000
#define STATE_SYSTEM_FOCUSABLE 0x00100000

struct TITLEBARINFOEX {
    DWORD cbSize;
    RECT rcTitleBar;
    DWORD rgstate[CCHILDREN_TITLEBAR + 1];
    RECT rgrect[CCHILDREN_TITLEBAR + 1];
};
typedef TITLEBARINFOEX* PTITLEBARINFOEX;

// The window's placement; FALSE for a bad handle or a length that is not the
// record's size.
XE_PORT_UI_API BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
// Sets the restored rectangle and whether a minimised window is restored to
// maximised (WPF_RESTORETOMAXIMIZED), then shows the window with showCmd.
XE_PORT_UI_API BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);

// Threads share no input state here; attaching or detaching two live threads'
// input is accepted (TRUE) and changes nothing. FALSE for a thread without a
// queue or a thread attached to itself.
XE_PORT_UI_API BOOL AttachThreadInput(DWORD attach, DWORD attachTo, BOOL on);

// One window at a time may be locked: its DCs (and those of its descendants) draw
// nothing, unless made with DCX_LOCKWINDOWUPDATE, until it is unlocked with null,
// which repaints it whole. FALSE while
// another window is locked, or unlocking with none locked.
XE_PORT_UI_API BOOL LockWindowUpdate(HWND hwnd);

// The window's own copy of the system menu, made on first use; revert drops the
// copy (answering null) so that the next call makes a fresh one. The copy goes
// with its window.
XE_PORT_UI_API HMENU GetSystemMenu(HWND hwnd, BOOL revert);

// Arranging the child windows of a window (the desktop's top-level windows when
// parent is null) inside rect (null: the parent's client area), or only the kids
// given. Hidden and minimised windows stay where they are; MDITILE_SKIPDISABLED
// leaves out disabled ones too. A maximised window is restored first. The windows
// are taken from the top of the z-order down, kids too.
//
// Cascading steps each window SM_CYCAPTION + SM_CYFRAME right and down from the
// previous one, the topmost ending last, so on top and furthest down; a cascade
// that would leave the rectangle starts again at its corner. Windows with a sizing
// border take three quarters of the rectangle's width and height; others keep
// their size.
//
// Tiling lays the windows in a grid filling the rectangle: MDITILE_VERTICAL side
// by side in columns, MDITILE_HORIZONTAL one under the other in rows. Up to three
// windows make one column (or row) each; more make ceil(sqrt(n)) of them, the
// last ones taking one window more when n does not divide evenly.
//
// Both answer the number of windows arranged.
#define MDITILE_VERTICAL 0x0000
#define MDITILE_HORIZONTAL 0x0001
#define MDITILE_SKIPDISABLED 0x0002
#define MDITILE_ZORDER 0x0004

XE_PORT_UI_API WORD CascadeWindows(HWND parent, UINT how, const RECT* rect, UINT count,
                                   const HWND* kids);
XE_PORT_UI_API WORD TileWindows(HWND parent, UINT how, const RECT* rect, UINT count,
                                const HWND* kids);
