// The clipboard: one per process, holding any number of formats at once. Data are
// global memory handles (xeport/globalmem.h) that the clipboard owns once set.
// The text formats stand in for each other as on Windows: CF_UNICODETEXT, CF_TEXT
// (the system's ANSI code page, GetACP) and CF_OEMTEXT (GetOEMCP) are each made
// from whichever was set, with CF_LOCALE, when asked for; 8-bit text ends at its
// first NUL or at the end of its block. A null data handle defers rendering: the
// owner gets WM_RENDERFORMAT when the format is asked for.
#pragma once

#include "xeport/globalmem.h"
#include "xeport/user.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_PENDATA 10
#define CF_RIFF 11
#define CF_WAVE 12
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14
#define CF_HDROP 15
#define CF_LOCALE 16
#define CF_DIBV5 17
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF

// Opening fails while another thread has the clipboard open.
XE_PORT_UI_API BOOL OpenClipboard(HWND owner);
XE_PORT_UI_API BOOL CloseClipboard();
XE_PORT_UI_API BOOL EmptyClipboard();
XE_PORT_UI_API HANDLE SetClipboardData(UINT format, HANDLE data);
XE_PORT_UI_API HANDLE GetClipboardData(UINT format);
XE_PORT_UI_API BOOL IsClipboardFormatAvailable(UINT format);
XE_PORT_UI_API int CountClipboardFormats();
XE_PORT_UI_API UINT EnumClipboardFormats(UINT format);
XE_PORT_UI_API UINT RegisterClipboardFormatW(LPCWSTR name);
XE_PORT_UI_API int GetClipboardFormatNameW(UINT format, LPWSTR name, int maxCount);
XE_PORT_UI_API HWND GetClipboardOwner();
XE_PORT_UI_API HWND GetOpenClipboardWindow();
XE_PORT_UI_API DWORD GetClipboardSequenceNumber();
