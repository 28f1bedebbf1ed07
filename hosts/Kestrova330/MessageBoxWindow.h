// The program's message boxes shown as dialog windows of the layer on a display.
#pragma once

#include <xeport/msgbox.h>

// Shows the box as a modal dialog and answers the id of the button pressed (0 when
// the dialog could not be made).
int XeShowMessageBoxWindow(const xeport::MessageBoxRequest& request);
// From now on every message box of the process is such a window while a display
// shows the windows.
void XeUseMessageBoxWindows();
