// Painting: update regions, WM_PAINT, WM_NCPAINT and WM_ERASEBKGND, device
// contexts of windows, RedrawWindow, scrolling window contents and the windows'
// standard scroll bars.
//
// Each window keeps an update region in client coordinates, a frame flag and an
// erase flag. Invalidating a window without WS_CLIPCHILDREN also invalidates its
// children under the area unless RDW_NOCHILDREN says otherwise; hidden windows
// (and windows whose redraw is off, WM_SETREDRAW) collect nothing. WM_PAINT is made
// for a visible window with a non-empty update region (or RDW_INTERNALPAINT) when
// its thread's queue is otherwise empty, parents before children. BeginPaint sends
// WM_NCPAINT when the frame is invalid and WM_ERASEBKGND when an erase is pending,
// validates the window and gives a device context with the paint rectangle;
// PAINTSTRUCT.fErase is TRUE when the background was not erased. A window
// procedure that never validates keeps getting WM_PAINT, as on Windows.
//
// Device contexts are handles into a table; the drawing layer fills their state
// in. Region handles belong to the drawing layer too: where a region handle is
// accepted, a null one means the whole window.
#pragma once

#include "xeport/user.h"

// RedrawWindow
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// GetDCEx
#define DCX_WINDOW 0x00000001L
#define DCX_CACHE 0x00000002L
#define DCX_NORESETATTRS 0x00000004L
#define DCX_CLIPCHILDREN 0x00000008L
#define DCX_CLIPSIBLINGS 0x00000010L
#define DCX_PARENTCLIP 0x00000020L
#define DCX_EXCLUDERGN 0x00000040L
#define DCX_INTERSECTRGN 0x00000080L
#define DCX_EXCLUDEUPDATE 0x00000100L
#define DCX_INTERSECTUPDATE 0x00000200L
#define DCX_LOCKWINDOWUPDATE 0x00000400L
#define DCX_VALIDATE 0x00200000L

// ScrollWindowEx
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004
#define SW_SMOOTHSCROLL 0x0010

// Region kinds answered by region functions.
#ifndef NULLREGION
#define RGN_ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#endif

// Scroll bars
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)
#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003
#define ESB_DISABLE_LEFT 0x0001
#define ESB_DISABLE_RIGHT 0x0002
#define ESB_DISABLE_UP 0x0001
#define ESB_DISABLE_DOWN 0x0002
#define ESB_DISABLE_LTUP ESB_DISABLE_LEFT
#define ESB_DISABLE_RTDN ESB_DISABLE_RIGHT
// Messages of scroll-bar controls, which SB_CTL forwards to.
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_ENABLE_ARROWS 0x00E4
#define SBM_SETRANGEREDRAW 0x00E6
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
typedef SCROLLINFO* LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

XE_PORT_UI_API HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
XE_PORT_UI_API BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
XE_PORT_UI_API BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
XE_PORT_UI_API BOOL ValidateRect(HWND hwnd, const RECT* rect);
XE_PORT_UI_API BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
XE_PORT_UI_API BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
XE_PORT_UI_API BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
XE_PORT_UI_API BOOL UpdateWindow(HWND hwnd);

XE_PORT_UI_API HDC GetDC(HWND hwnd);
XE_PORT_UI_API HDC GetWindowDC(HWND hwnd);
XE_PORT_UI_API HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
XE_PORT_UI_API int ReleaseDC(HWND hwnd, HDC dc);
XE_PORT_UI_API HWND WindowFromDC(HDC dc);

// Scrolling moves no pixels here (the drawing layer keeps those): it offsets the
// update region, invalidates the uncovered area and, with SW_SCROLLCHILDREN (or a
// null scroll rectangle for ScrollWindow), moves the child windows.
XE_PORT_UI_API BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip);
XE_PORT_UI_API int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip,
                                  HRGN update, LPRECT updateRect, UINT flags);

// Standard scroll bars are window state. A shown bar (WS_HSCROLL / WS_VSCROLL)
// takes SM_CYHSCROLL / SM_CXVSCROLL from the client area. Setting a range that
// needs no bar hides it (disables it with SIF_DISABLENOSCROLL); one that needs it
// shows it. The position is kept within min..max - max(page - 1, 0).
XE_PORT_UI_API int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);
XE_PORT_UI_API BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
XE_PORT_UI_API int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
XE_PORT_UI_API int GetScrollPos(HWND hwnd, int bar);
XE_PORT_UI_API BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
XE_PORT_UI_API BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos);
XE_PORT_UI_API BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
XE_PORT_UI_API BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

// The standard bars as accessibility objects of the window.
#define OBJID_HSCROLL ((LONG)0xFFFFFFFA)
#define OBJID_VSCROLL ((LONG)0xFFFFFFFB)
#define STATE_SYSTEM_UNAVAILABLE 0x00000001
#define STATE_SYSTEM_PRESSED 0x00000008
#define STATE_SYSTEM_INVISIBLE 0x00008000
#define STATE_SYSTEM_OFFSCREEN 0x00010000
#define CCHILDREN_SCROLLBAR 5

struct SCROLLBARINFO {
    DWORD cbSize;
    RECT rcScrollBar; // screen coordinates
    int dxyLineButton;
    int xyThumbTop;    // from the bar's start
    int xyThumbBottom; // likewise
    int reserved;
    // The bar, then its parts: the top or left arrow, the track before the thumb, the
    // thumb, the track after it, the bottom or right arrow.
    DWORD rgstate[CCHILDREN_SCROLLBAR + 1];
};
typedef SCROLLBARINFO* PSCROLLBARINFO;
// A standard bar of the window (OBJID_HSCROLL, OBJID_VSCROLL). A bar whose style bit
// is off is STATE_SYSTEM_INVISIBLE; one that is on without room for it in the window
// is STATE_SYSTEM_OFFSCREEN; both come with an empty rectangle at the client edge. A
// bar whose arrows are both disabled is STATE_SYSTEM_UNAVAILABLE, as are the parts of
// a bar that shows no thumb. FALSE (ERROR_INVALID_PARAMETER) for another object or a
// record whose cbSize is not its size.
XE_PORT_UI_API BOOL GetScrollBarInfo(HWND hwnd, LONG object, PSCROLLBARINFO info);
