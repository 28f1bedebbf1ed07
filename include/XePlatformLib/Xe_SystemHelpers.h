// Folder, monitor, version and frame-size helpers that hosts and plug-ins call.
#pragma once

#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_WString.h"

extern "C" {
// A special folder by CSIDL, ending in "/"; the folder query's result (0 when the
// folder is unknown here).
XE_PLATFORM_API int Xe_GetSpacialFolderPath(int csidl, Xe_WString& path);
// Fixed answers on this system: not Windows 9x, Vista or later, never protected mode.
XE_PLATFORM_API int IsWin98();
XE_PLATFORM_API int IsAfterVista();
XE_PLATFORM_API int IsProtectedMode();
// The work area of the monitor nearest the window: 1, else the primary monitor's
// work area and the result of asking for it.
XE_PLATFORM_API int GetMonitorWorkArea(RECT* out, HWND window);

// The width and height a host frame adds around a client area; 1. The override
// record (may be null) holds seven ints used in place of the system metrics when
// 0 or more: caption, menu, edge width, edge height, frame height, frame width,
// status bar height (19 when not given or negative).
XE_PLATFORM_API int GetCurrentClientAreaAdjust(int titleBar, int menu, int statusBar, int* width,
                                               int* height, const int* metrics);
XE_PLATFORM_API int GetCurrentDialogClientAreaAdjust(int titleBar, int menu, int statusBar,
                                                     int* width, int* height, const int* metrics);
XE_PLATFORM_API int GetCurrentChildFrmClientAreaAdjust(int titleBar, int statusBar, int* width,
                                                       int* height, const int* metrics);
XE_PLATFORM_API int GetCurrentClientAreaAdjustEx(int titleBar, int menu, int statusBar, int border,
                                                 int resizable, int* width, int* height,
                                                 const int* metrics);
XE_PLATFORM_API int GetCurrentChildFrmClientAreaAdjustEx(int titleBar, int statusBar, int border,
                                                         int resizable, int* width, int* height,
                                                         const int* metrics);
XE_PLATFORM_API int GetCurrentDialogClientAreaAdjustEx(int titleBar, int menu, int statusBar,
                                                       int border, int resizable, int* width,
                                                       int* height, const int* metrics);
}

// The index of the first occurrence of pattern in text without regard to case, -1
// when there is none.
XE_PLATFORM_API int Xe_FindNoCase(const WCHAR* text, const WCHAR* pattern);
