// Xe_UxTheme: the visual-style theme calls the form window makes. This system draws
// no visual-style themes, so themes are never active and a window's theme cannot be
// changed: the themed paths fail softly and the classic drawing is used.
#pragma once

#include <xeport/com.h>

#include "Xe_PlatformDefs.h"

class Xe_UxTheme {
public:
    // 0: no theme is active.
    static BOOL IsThemeActive();
    // E_FAIL: there is no theme to set or take off the window.
    static HRESULT SetWindowTheme(HWND window, LPCWSTR subAppName, LPCWSTR idList);
};
