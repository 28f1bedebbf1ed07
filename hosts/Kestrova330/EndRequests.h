// Requests to end the program that come from outside its windows (SIGTERM, SIGINT):
// they stop a script running on the user-interface thread at its next step, then
// close the main frame as its caption button would, so that the program ends on its
// usual path even while a script never returns to the message loop.
#pragma once

#include <xeport/windef.h>

// Takes SIGTERM and SIGINT for the process (before the display opens, whose library
// keeps a handler already set) and starts the thread that carries them out. Once.
void XeWatchEndRequests(DWORD uiThread);
// The frame a request closes; null while there is none. A request that came before
// the frame is carried out when it is set.
void XeSetEndRequestFrame(HWND frame);
// True once an end was asked from outside.
bool XeEndRequested();
