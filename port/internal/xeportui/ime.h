// Between the input method and the display, inside the UI library.
#pragma once

#include <string>

#include <xeport/windef.h>

namespace xeport::ime {

// The display's composition text changed (empty: it ended without a result).
// Called on any thread; posts to the focus window.
void FromDisplay(const std::u16string& text, int cursor);

} // namespace xeport::ime

namespace xeport::display {

// Ends the native input method's composition (its text is dropped).
void EndNativeComposition();
// Where the native input method shows its text: a rectangle in the top-level
// window's coordinates.
void NativeCompositionRect(HWND top, const RECT& area);

} // namespace xeport::display
