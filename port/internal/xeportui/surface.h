// What the drawing layer offers the window manager, the controls and the display,
// inside the UI library: the default non-client painting, pictures drawn straight
// into a DC's pixels, and the top-level windows' surfaces (the backing store the
// display presents from).
#pragma once

#include <cstdint>
#include <vector>

#include <xeport/userdraw.h>

namespace xeport::gdi {

// Frame, caption and scroll bars of the window; activeState 1 or 0 draws the caption
// active or inactive (WM_NCACTIVATE), -1 as the window is.
void PaintNonClient(HWND hwnd, int activeState = -1);

// Draws a w x h picture (0x??RRGGBB, top-down) at (x, y) of a 32-bit bitmap or window
// DC: where keep is set the target keeps its colour (without its fourth byte), else
// the picture's colour goes in, inside the clip; a recording DC logs it as the
// transfer of a picture composed on a copy of the target, whose pixels these are.
// False, drawing nothing, for any other target; else *ok is what that transfer
// would have answered.
bool DrawPictureInPlace(HDC dc, int x, int y, int w, int h, const uint32_t* px, const uint8_t* keep,
                        BOOL* ok);

// Hears of new drawing on a top-level window's surface: finished is true when a DC
// that drew on it was released, false when a surface that had nothing new was
// first drawn on (a DC still held may go on drawing). Called with the drawing
// layer's lock held: an implementation records it and returns.
class DamageListener {
public:
    virtual void SurfaceDamaged(HWND top, bool finished) = 0;

protected:
    ~DamageListener() = default;
};
// Installs the listener, or removes it (null).
void SetDamageListener(DamageListener* listener);

// Copies what is to be presented of a top-level window's surface and marks it
// presented: all of it (whole) or the part drawn since it was last presented.
// area is in surface coordinates, pixels are its rows as 0x00RRGGBB. False when
// there is no surface or nothing to present.
bool TakeSurfacePixels(HWND top, bool whole, RECT* area, std::vector<uint32_t>* pixels);

} // namespace xeport::gdi
