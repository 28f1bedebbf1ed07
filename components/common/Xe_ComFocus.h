// What the windows of the library read before they fire focus events: the platform
// global's focus state word and the window context's state while the form runtime
// moves the focus or opens a dialog form itself.
#pragma once

#include "Xe_Container.h"
#include "Xe_PlatformGlobal.h"

// Focus-state bits of the platform global.
enum : DWORD {
    XE_FOCUS_INSIDE = 0x01,  // a component's OnKillFocus runs, the focus stays in the form
    XE_FOCUS_CLICK = 0x04,   // a click on the form window
    XE_FOCUS_OUTSIDE = 0x20, // with XE_FOCUS_INSIDE: the focus leaves the form
    XE_FOCUS_SCRIPT = 0x400, // the script method SetFocus moves the focus
};

// The platform global of the form while it lives, else null.
Xe_PlatformGlobal* XeComGlobalOf(Xe_Container* form);
// 1 while the form's window context opens a dialog form (its state bit 0x02).
int XeComDialogOpening(Xe_Container* form);
// 1 when a window of the form that gains the focus fires no OnFocus: without platform
// global or window context, while the focus state word is 0x01, 0x31 or 0x429, or while
// a dialog form opens.
int XeComFocusGainMuted(Xe_Container* form);
