// Pictures drawn straight into the pixels of a DC, for the layer's icons and image
// lists.
#pragma once

#include <cstdint>

#include <xeport/windef.h>

namespace xeport::gdi {

// Draws a w x h picture (0x??RRGGBB, top-down) at (x, y) of a 32-bit bitmap or window
// DC: where keep is set the target keeps its colour (without its fourth byte), else
// the picture's colour goes in, inside the clip; a recording DC logs it as the
// transfer a picture composed on a copy of the target would be. The same pixels as
// that composition. False, drawing nothing, for any other target; else *ok is what
// the transfer would have answered.
bool DrawPictureInPlace(HDC dc, int x, int y, int w, int h, const uint32_t* px, const uint8_t* keep,
                        BOOL* ok);

} // namespace xeport::gdi
