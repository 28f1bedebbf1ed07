// Between the list box and the combo box whose drop-down list it is.
#pragma once

#include <xeport/user.h>

namespace xeport::controls {

WNDPROC ListBoxProcedure();

// The next list made on this thread is the drop-down list of combo (null: none):
// its mouse goes to the combo while it shows (ComboListMouse), its notifications
// too, and its owner-drawn items are the combo's.
void ExpectComboList(HWND combo);

// A mouse message of a shown drop-down list, in the list's client coordinates;
// true when the combo took it.
bool ComboListMouse(HWND combo, HWND list, UINT msg, WPARAM wParam, POINT pt);

} // namespace xeport::controls
