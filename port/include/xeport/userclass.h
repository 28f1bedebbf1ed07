// The window classes the layer registers for itself (dialogs, popup menus,
// framework windows).
#pragma once

#include "xeport/user.h"

namespace xeport {

// A global class (CS_GLOBALCLASS added, arrow cursor) registered on the first
// call for its name, which is answered; later calls register nothing.
XE_PORT_UI_API LPCWSTR RegisterLayerClass(LPCWSTR name, WNDPROC proc, UINT style,
                                          int wndExtra = 0);

} // namespace xeport
