// The options of an open-style text: how a window a script opens looks and where it
// goes. A script writes "width=300,height=200,title=false"; a single item may also be
// a blank-separated list ("width=300 height=200").
#pragma once

#include "XeBaseLib/Xe_WString.h"

struct Xe_PlatformDialogStyle {
    int title = 1;
    int closeFlag = 1;
    // 1 top, 2 topmost, -1 not topmost, -2 bottom, others leave the Z order alone.
    int level = 0;
    int border = 1;
    int autoSize = 1;
    int resize = 0;
    int scroll = 0;
    int width = -1;
    int height = -1;
    int taskbar = 0;
    int noMove = 0;
    int session = 0;
    Xe_WString startXML;

    // Applies every option the text names; unknown keywords and items without one
    // "=" change nothing. Always 1.
    int Parse(const Xe_WString& text);
    // One option by its keyword (any case); the value is trimmed.
    void Apply(const Xe_WString& keyword, const Xe_WString& value);
};
