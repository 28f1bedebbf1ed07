// Living inside another program: a window of another program (a browser's window
// for a plug-in) seen as one of the layer's own windows, and the layer's messages
// pumped by that program's event loop instead of a message loop of the layer's.
#pragma once

#include <cstdint>

#include "xeport/user.h"

namespace xeport {

// A window of the layer for another program's native window (an X11 window id under
// X11), made on the calling thread, shown, at the screen rectangle the caller knows.
// It is a top-level window of the layer without frame, subclassable as any other;
// its client rectangle is its size. The layer's windows drawn on it and its children
// show in a native child window of the other program's window when a display runs
// (in memory only when headless). It moves only when the native window does; a
// resize of the native window reaches it as SetWindowPos would (WM_WINDOWPOSCHANGED,
// WM_SIZE) when its thread next takes messages. Destroying it takes the native child
// away and leaves the other program's window alone. Null, with
// ERROR_INVALID_PARAMETER, for id 0 or an id wrapped already.
XE_PORT_UI_API HWND WrapForeignWindow(uintptr_t native, const RECT& screen);
// The native window a wrapped window stands for; 0 for any other window.
XE_PORT_UI_API uintptr_t ForeignWindowNative(HWND hwnd);
// What the native side reports when the other program resizes its window (tests
// call it where no display runs): from any thread, the wrapped window takes the new
// size when its thread next takes messages. FALSE for a window that is no wrap.
XE_PORT_UI_API BOOL SetForeignWindowSize(HWND hwnd, int width, int height);

// The calling thread's messages in another program's loop. The descriptor (an
// eventfd, owned by the layer and closed when the thread ends) becomes readable
// whenever something arrives for the thread: a message posted or sent from another
// thread, input, painting, a timer set or the clock moved. PumpHostLoop empties its
// count, then takes the ready messages through PeekMessageW (hooks included),
// translates and dispatches them, at most a bounded number per call (the descriptor
// stays readable when more wait); a WM_QUIT is taken and not dispatched. It answers
// how many messages it dispatched. GetHostLoopTimeout is the time in milliseconds
// until the thread's next timer or hover is due (0 when one is due), -1 when none
// is set; messages need no time-out, as the descriptor tells of them. On the pinned
// clock timers come due only when the clock moves, which makes the descriptor
// readable, so the answer is -1 then.
XE_PORT_UI_API int GetHostLoopFd();
XE_PORT_UI_API int PumpHostLoop();
XE_PORT_UI_API int GetHostLoopTimeout();

} // namespace xeport
