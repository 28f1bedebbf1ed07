// Aids for tests and for looking at windows: a synthetic fixed-metric font, a
// recording device context, window pixels and PNG pictures of windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xeport/wingdi.h"

namespace xeport {

// The face name of the synthetic font. It needs no font file, and every character
// has the same metrics, for a height H (|lfHeight|, 16 when 0) and a width W
// (lfWidth when positive, else max(1, H / 2)):
//   tmHeight H, tmAscent H - H / 4, tmDescent H / 4, no leading,
//   tmAveCharWidth = tmMaxCharWidth = W, ABC widths (0, W, 0) for every character.
// The ink of a character other than a blank or a control character is the block of
// columns 0 .. W - 2 and rows 1 .. ascent - 1 of its cell; the underline is the row
// below the baseline, the strike-out the row at half the ascent.
inline constexpr const WCHAR* kFixedTestFace = u"Xe Fixed Test";

// With everywhere on, every font realises as the synthetic one, whatever its face,
// so layout code under test gets exact metrics.
XE_PORT_UI_API void SetFixedTestFont(bool everywhere);

// A memory DC with a 32-bit bitmap of its own that draws as any other and also logs
// each call made on it as one line of text, such as "MoveToEx 1 2",
// "SelectObject pen solid 1 #ff0000", "TextOutW 10 10 \"abc\"".
XE_PORT_UI_API HDC CreateRecordingDC(int width, int height);
// Logs the calls on every DC of the window (and of its children) from now on;
// false stops it.
XE_PORT_UI_API void RecordWindowDrawing(HWND hwnd, bool on);
// The lines logged so far (for a recording DC or a recorded window), and clears them.
XE_PORT_UI_API std::vector<std::string> TakeRecordedCalls(HDC dc);
XE_PORT_UI_API std::vector<std::string> TakeRecordedCalls(HWND hwnd);

// The window's pixels (its window rectangle in its top-level window's surface), as
// 0x00RRGGBB, row by row from the top; false for a window that has drawn nothing.
XE_PORT_UI_API bool ReadWindowPixels(HWND hwnd, std::vector<uint32_t>* pixels, int* width,
                                     int* height);
// Writes the window's pixels as an 8-bit RGB PNG (written to a temporary file and
// renamed, so a picture is never half-written).
XE_PORT_UI_API bool SaveWindowPng(HWND hwnd, const char* path);
// The same for pixels of any source (0x00RRGGBB, row by row from the top).
XE_PORT_UI_API bool SavePixelsPng(const uint32_t* pixels, int width, int height, const char* path);

// Drawing objects and memory DCs alive, stock objects not counted (for leak checks).
XE_PORT_UI_API size_t GdiObjectCount();

// The font family that draws a character with the DC's font (the face itself or a
// fallback), empty when none has it.
XE_PORT_UI_API std::string FontFamilyForChar(HDC dc, uint32_t ch);

} // namespace xeport
