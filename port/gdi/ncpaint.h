// The default non-client painting, called by the default window procedure.
#pragma once

#include <xeport/userdraw.h>

namespace xeport::gdi {

// Frame, caption and scroll bars of the window; activeState 1 or 0 draws the caption
// active or inactive (WM_NCACTIVATE), -1 as the window is.
void PaintNonClient(HWND hwnd, int activeState = -1);

} // namespace xeport::gdi
