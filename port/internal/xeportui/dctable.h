// Device contexts of the window layer: a handle table of records that say which
// window (or the screen) a DC draws on and what it covers. The drawing layer adds
// its own state to each record (selected objects, colours, clipping, the target's
// pixels) through the state hooks, without changing the handles or the calls that
// hand them out (GetDC, GetDCEx, GetWindowDC, BeginPaint, ReleaseDC, EndPaint).
#pragma once

#include <xeport/windef.h>

namespace xeport::ui {

enum class DcKind : uint8_t {
    Screen, // GetDC(null)
    Window, // GetWindowDC, GetDCEx with DCX_WINDOW: the whole window
    Client, // GetDC, GetDCEx: the client area
    Paint,  // BeginPaint: the client area, limited to the paint rectangle
};

struct DcState; // the drawing layer's part of a DC

struct DcRecord {
    DcKind kind = DcKind::Client;
    HWND hwnd = nullptr;
    DWORD flags = 0; // DCX_* as asked for
    RECT bounds{};   // the area drawn on, in screen coordinates
    RECT paint{};    // BeginPaint's rectangle, in client coordinates
    DcState* state = nullptr;
};

// A new DC for the record; null when the table is full.
HDC DcCreate(const DcRecord& record);
// A copy of a live DC's record; false for a stale or unknown handle.
bool DcRead(HDC dc, DcRecord* out);
// Frees a DC (and the drawing layer's state); false for a stale or unknown handle.
bool DcDestroy(HDC dc);
size_t DcCount();

// Installed by the drawing layer: makes its state for a new DC and frees it.
void SetDcStateHooks(DcState* (*make)(const DcRecord& record), void (*destroy)(DcState* state));

// Resolves a region handle into rectangles (installed by the drawing layer);
// false for a handle it does not know.
void SetRegionResolver(bool (*resolve)(HRGN region, RECT* rects, int maxRects, int* count));
bool ResolveRegion(HRGN region, RECT* rects, int maxRects, int* count);

} // namespace xeport::ui
