// The types of the visual-style theme library's interface. The layer has no theme
// library of its own: a module that draws with themes loads one by file name and
// calls it through these types, and falls back to classic drawing without it.
#pragma once

#include "xeport/windef.h"
#include "xeport/wintypes.h"

// An open theme: a window's own, or one opened for a window and a class list.
typedef HANDLE HTHEME;

// Which size of a part GetThemePartSize answers.
enum THEMESIZE {
    TS_MIN = 0,  // the smallest the part can be drawn
    TS_TRUE = 1, // the size without stretching
    TS_DRAW = 2, // the size it is drawn at in the given rectangle
};

struct MARGINS {
    int cxLeftWidth;
    int cxRightWidth;
    int cyTopHeight;
    int cyBottomHeight;
};
typedef MARGINS* PMARGINS;
