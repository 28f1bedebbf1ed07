// The one-pixel lines of a tab button's frame: which colour goes where for each
// button border style, for the buttons before, after and at the selection, and how the
// tab's own border kind lengthens or shortens their columns. Kept apart from the
// window so that the painter and its checks read the same table.
#pragma once

#include <vector>

// The colours a frame line takes: the border colour, the 3D face, highlight, dark
// shadow and shadow, the lightened button face, and the selected background.
enum Xe_TabFrameColour : char {
    XE_TAB_LINE_BORDER = 'B',
    XE_TAB_LINE_FACE = 'F',
    XE_TAB_LINE_HILIGHT = 'H',
    XE_TAB_LINE_DKSHADOW = 'D',
    XE_TAB_LINE_SHADOW = 'S',
    XE_TAB_LINE_LIGHT = 'L',
    XE_TAB_LINE_SELBK = 'K',
};

// Where a button stands against the selected one.
enum Xe_TabFramePlace { XE_TAB_BEFORE = 0, XE_TAB_AFTER = 1, XE_TAB_SELECTED = 2 };

// One line, filled as the rectangle x[x0, x1) by y[y0, y1).
struct Xe_TabFrameLine {
    char colour;
    int x0, x1, y0, y1;
};

// The lines of a button's frame in drawing order. style is the button border style and
// tabBorder the tab's border kind (both numbered NONE 0, FLAT 1, RAISED 2, SUNKEN 3,
// DEFAULT 4, SUNKENEDGE 5, RAISEDEDGE 6); l, t, r, b the drawing rectangle (for the
// selected button its top is moved up by 1 first).
std::vector<Xe_TabFrameLine> XeTabFrameLines(int style, int place, int tabBorder, int l, int t,
                                             int r, int b);

// The multi-line tab's frame of a button on a strip at side (0 top, 1 left, 2 right,
// 3 bottom), for the rectangle l, t, r, b the painter hands over: its own table, turned
// so that the top faces away from the page and the left toward the lower indices. The
// tab's border kind comes in through that rectangle alone.
std::vector<Xe_TabFrameLine> XeTabStripFrameLines(int style, int place, int side, int l, int t, int r, int b);
