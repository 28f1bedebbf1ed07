// A main frame whose window is made without the platform start: no menu bar, no
// application control, no start-up window. Tests that need only the frame's window
// (or make the application control themselves) use it, so that creating the window
// neither shows the missing-module box nor waits in the start-up dialog.
#pragma once

#include "XeHostFrame/MainFrame.h"

class WindowOnlyFrame : public CMainFrame {
protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCTW cs);
};
