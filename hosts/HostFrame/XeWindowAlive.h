// Whether a window object still stands after a modal loop that may have destroyed
// (and deleted) it: its saved handle is still a window and the handle map still
// gives the same object. Nothing of the object is read, so a deleted one is safe to
// ask about.
#pragma once

#include <xeport/mfc.h>

inline bool XeStillAlive(HWND hwnd, const CWnd* object) {
    return hwnd && ::IsWindow(hwnd) && CWnd::FromHandlePermanent(hwnd) == object;
}
