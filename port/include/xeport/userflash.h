// Flashing a window to draw the user's attention (FlashWindowEx).
//
// A window keeps what it was last asked; the display shows a top-level window's
// flash (the SDL backend through the window manager's attention hint: a counted
// flash as one brief request, the others until the window is focused) and
// GetFlashState reads it back. A flash ends:
// - FLASHW_STOP: at once;
// - FLASHW_TIMERNOFG: when the window becomes the active window;
// - FLASHW_TIMER: only at FLASHW_STOP;
// - otherwise after uCount flashes at dwTimeout milliseconds each (0: the caret
//   blink time), on the layer's clock.
#pragma once

#include "xeport/user.h"

#define FLASHW_STOP 0x00000000
#define FLASHW_CAPTION 0x00000001
#define FLASHW_TRAY 0x00000002
#define FLASHW_ALL (FLASHW_CAPTION | FLASHW_TRAY)
#define FLASHW_TIMER 0x00000004
#define FLASHW_TIMERNOFG 0x0000000C

struct FLASHWINFO {
    UINT cbSize;
    HWND hwnd;
    DWORD dwFlags;
    UINT uCount;
    DWORD dwTimeout;
};
typedef FLASHWINFO* PFLASHWINFO;

// Starts, replaces or stops the window's flash. TRUE when the window was flashing
// before the call (its caption shown in the flash's active state), else FALSE;
// FALSE with ERROR_INVALID_PARAMETER for a null record or a cbSize that is not
// the record's, ERROR_INVALID_WINDOW_HANDLE for a handle that is no window.
XE_PORT_UI_API BOOL FlashWindowEx(PFLASHWINFO info);

namespace xeport {

struct FlashState {
    DWORD flags = FLASHW_STOP; // as given; FLASHW_STOP once the flash has ended
    UINT count = 0;
    DWORD rateMs = 0; // the flash rate in use (dwTimeout, or the caret blink time)
};

// The window's flash as it stands now; false (the state emptied) for a handle
// that is no window.
XE_PORT_UI_API bool GetFlashState(HWND hwnd, FlashState* state);

} // namespace xeport
