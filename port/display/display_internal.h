// What the drawing layer tells the display.
#pragma once

namespace xeport::display {

// A DC was made for a window: the display starts on first use.
void NoteWindowDc();
// Something was drawn on a window's surface: the display thread looks soon.
void NoteDamage();

} // namespace xeport::display
