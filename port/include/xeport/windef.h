// Geometry, colour and handle types shared by the window and drawing layers.
//
// Handles of windows, device contexts, hooks, monitors and cursors are 32-bit ids
// from tables (an index and a generation), carried in pointer-typed values: they
// fit wherever a handle travels as a 32-bit number or as decimal text, and a stale
// handle is refused instead of reaching a newer object.
#pragma once

#include "xeport/export.h"
#include "xeport/lasterror.h"
#include "xeport/wintypes.h"

#define XE_PORT_UI_API XE_VISIBLE

#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef WINAPI
#define WINAPI
#endif

#define XE_DECLARE_HANDLE(name)                                                                    \
    struct name##__;                                                                               \
    typedef name##__* name

XE_DECLARE_HANDLE(HWND);
XE_DECLARE_HANDLE(HDC);
XE_DECLARE_HANDLE(HMENU);
XE_DECLARE_HANDLE(HICON);
XE_DECLARE_HANDLE(HHOOK);
XE_DECLARE_HANDLE(HMONITOR);
XE_DECLARE_HANDLE(HINSTANCE);
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
// Drawing objects belong to the drawing layer; the window layer only passes them on.
typedef void* HGDIOBJ;
XE_DECLARE_HANDLE(HBRUSH);
XE_DECLARE_HANDLE(HPEN);
XE_DECLARE_HANDLE(HFONT);
XE_DECLARE_HANDLE(HBITMAP);
XE_DECLARE_HANDLE(HRGN);

typedef WORD ATOM;
typedef int* LPINT;
typedef void* PVOID;
typedef DWORD COLORREF;
typedef COLORREF* LPCOLORREF;

struct POINT {
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;
typedef POINT* PPOINT;

struct POINTS {
    SHORT x;
    SHORT y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};
typedef SIZE* LPSIZE;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// Signed coordinates packed in a message parameter.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// Resource names are texts or small integers.
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEINTATOM(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))

// Window-layer errors (lasterror.h holds the general ones).
#define ERROR_MESSAGE_SYNC_ONLY 1159L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#define ERROR_INVALID_HOOK_HANDLE 1404L
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#define ERROR_DC_NOT_FOUND 1425L
#define ERROR_INVALID_HOOK_FILTER 1426L
#define ERROR_INVALID_FILTER_PROC 1427L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_NO_SCROLLBARS 1447L
#define ERROR_INVALID_SCROLLBAR_RANGE 1448L
#define ERROR_INVALID_SHOWWIN_COMMAND 1449L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_NOT_ENOUGH_QUOTA 1816L
