// The screen picture of a form: the area captured and where it goes on a printed page.
#pragma once

#include <xeport/windef.h>

#include "XePlatformLib/Xe_PlatformDefs.h"

class Xe_Form;
class Xe_VariantList;

// The screen rectangle of the form window as far as its parents show it: cut right and
// below, never above. A form that is the whole of a dialog or popup keeps its frame.
XE_PLATFORM_API RECT Xe_ScreenCaptureRect(Xe_Form& form, HWND hwnd);

struct XE_PLATFORM_API Xe_PrintLayout {
    int x = 0, y = 0, width = 0, height = 0;
    double scaleX = 1, scaleY = 1;
    double titleScale = 1; // the vertical scale before fitting, for the title font
    // The picture of width x height at the screen-to-printer scales on the page:
    // centred, lowered by halves until it fits (never to 0 or below), then placed by
    // vAlign (1 top, 2 bottom) and hAlign (1 left, 2 right) below the title's height.
    static Xe_PrintLayout Place(int pageWidth, int pageHeight, int width, int height,
                                double scaleX, double scaleY, int vAlign, int hAlign,
                                int textHeight);
    // The script arguments packed: print at once, vertical and horizontal placement.
    static int Pack(const Xe_VariantList* args);
};
