// The common controls the system uses: so far the tool-tip control. A tip window
// holds tools (a window, or an id with a rectangle of a window); it is told the mouse
// through TTM_RELAYEVENT and shows a tool's text once the mouse has rested on it for
// the hover time (SPI_GETMOUSEHOVERTIME, on the layer's clock), while active.
#pragma once

#include "user.h"
#include "winmsg.h"

#define TOOLTIPS_CLASSW u"tooltips_class32"

// Registers the classes of the common controls; more calls change nothing.
XE_PORT_UI_API void InitCommonControls();

#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02

// uId is the tool's window handle; otherwise uId is an id and rect a rectangle of hwnd.
#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_SUBCLASS 0x0010

#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_POP (WM_USER + 28)
#define TTM_UPDATE (WM_USER + 29)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_ADDTOOLW (WM_USER + 50)
#define TTM_DELTOOLW (WM_USER + 51)
#define TTM_GETTOOLINFOW (WM_USER + 53)
#define TTM_GETTEXTW (WM_USER + 56)
#define TTM_UPDATETIPTEXTW (WM_USER + 57)

struct TOOLINFOW {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPWSTR lpszText; // TTM_GETTEXTW copies at most 80 units, NUL included
    LPARAM lParam;
    void* lpReserved;
};
typedef TOOLINFOW* LPTOOLINFOW;
#define TTTOOLINFOW_V2_SIZE sizeof(TOOLINFOW)
