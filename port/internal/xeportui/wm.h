// What the window manager offers the drawing layer and the display, inside the UI
// library. Each call takes the window manager's lock itself and answers plain data
// (a snapshot), so neither caller ever sees the window tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <xeport/display.h>
#include <xeport/userpaint.h>
#include <xeport/windef.h>

namespace xeport::wm {

// ---- device contexts -----------------------------------------------------------

// The window tree as a window DC sees it, in screen coordinates.
struct DcGeometry {
    bool visible = false; // the window and all its ancestors are visible
    HWND top = nullptr;   // the top-level window whose surface the DC draws on
    RECT topRect{};
    RECT windowRect{};
    std::vector<RECT> within; // the ancestors' client areas
    std::vector<RECT> minus;  // siblings above (where clipped) and children (where clipped)
    std::vector<HWND> chain;  // the window and its ancestors up to the top-level one
};
// dcxFlags: the DCX_CLIPSIBLINGS / DCX_CLIPCHILDREN the DC asked for. False for a
// window without a thread (the desktop, the message root) or a stale handle.
bool ReadDcGeometry(HWND hwnd, DWORD dcxFlags, DcGeometry* out);

struct TopWindow {
    HWND hwnd;
    RECT rect; // screen coordinates
};
// The visible top-level windows, top of the z-order first, and the bounds of all
// monitors.
void ReadScreen(std::vector<TopWindow>* tops, RECT* screen);

// Where a window lies in its top-level window's surface; false as ReadDcGeometry.
bool WindowInTop(HWND hwnd, HWND* top, RECT* inTop);
// A live window that belongs to a thread.
bool IsThreadWindow(HWND hwnd);
// While set, the window's point lookups for the mouse (input, tracking, WindowFromPoint)
// look past the window, as its WM_NCHITTEST would answer HTTRANSPARENT everywhere.
void SetPassesMouse(HWND hwnd, bool passes);

// ---- non-client painting -------------------------------------------------------

struct ScrollBarState {
    int min = 0;
    int max = 0;
    UINT page = 0;
    int pos = 0;
    UINT disabled = 0; // ESB_DISABLE_* bits
    bool hasInfo = false;
};

// The caption bar and its parts in window coordinates (xeport/userframe.h gives
// the geometry). iconShown: the window has an icon of its own to show.
struct CaptionParts {
    bool caption = false;
    RECT bar{};
    bool icon = false;
    RECT iconCell{};
    bool close = false;
    RECT closeRect{};
    bool minMax = false; // the maximise and minimise buttons are drawn
    RECT maxRect{};
    RECT minRect{};
};
void LayoutCaption(DWORD style, DWORD exStyle, int width, int height, bool iconShown,
                   CaptionParts* out);

// Where the thumb of a standard bar lies along its track (offset from the track's
// start and length, in pixels); false when the bar shows none: disabled (both
// arrows), or a range a page covers whole. arrow is the length of one arrow button.
inline bool ScrollThumb(const ScrollBarState& b, int trackLen, int arrow, int* offset,
                        int* length) {
    const int64_t range = (int64_t)b.max - b.min + 1;
    if ((b.disabled & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH || range <= 1 ||
        (b.page && (int64_t)b.page >= range))
        return false;
    int thumb = b.page ? (int)((int64_t)trackLen * b.page / range) : arrow;
    const int least = trackLen < 8 ? trackLen : 8;
    if (thumb < least) thumb = least;
    const int64_t span = range - (b.page ? (int64_t)b.page : 1);
    *offset = span > 0 ? (int)((int64_t)(trackLen - thumb) * (b.pos - b.min) / span) : 0;
    *length = thumb;
    return true;
}

struct NonClient {
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT window{}; // window coordinates: (0, 0, width, height)
    RECT client{}; // in window coordinates
    std::u16string text;
    ScrollBarState hbar, vbar;
    bool active = false;
    CaptionParts caption;
    HICON icon = nullptr; // the caption's icon, null for the plain glyph
    LRESULT pressed = 0;  // the caption button shown pushed (HTCLOSE…), 0 for none
    bool closeDisabled = false; // the class has CS_NOCLOSE
};
// activeState 1 or 0 asks for the caption active or inactive, -1 as the window is.
bool ReadNonClient(HWND hwnd, int activeState, NonClient* out);

// ---- the display ---------------------------------------------------------------

// The display's side: told of everything that shows on the screen as it changes.
// Calls come with the window manager's lock held: an implementation records them
// and returns; it never calls back into the window manager and never waits.
class Driver {
public:
    // A top-level window appeared, moved, changed size, visibility or look (its
    // whole window rectangle on the screen). A window never shown is not reported.
    virtual void TopChanged(HWND top, const RECT& screen, bool shown,
                            const DisplayTopLook& look) = 0;
    // A reported top-level window was destroyed or became a child.
    virtual void TopGone(HWND top) = 0;
    // The cursor to show, by IDC_ resource id (0 hides it).
    virtual void CursorChanged(UINT id) = 0;
    // The clipboard's contents changed (its sequence number moved).
    virtual void ClipboardChanged() = 0;

protected:
    ~Driver() = default;
};

// Installs the display's driver, or removes it (null). A new driver hears the
// present state at once: every shown top-level window, the cursor, the clipboard.
void SetDriver(Driver* driver);

// The clipboard's Unicode text as set by a program (not made from another
// format), read without opening the clipboard; false when there is none. sequence
// is the clipboard's sequence number either way.
bool ClipboardText(std::u16string* text, DWORD* sequence);
// Text from outside becomes the clipboard's, as when another program empties the
// clipboard and sets text: the old owner gets a posted WM_DESTROYCLIPBOARD. False
// while a program has the clipboard open.
bool ImportClipboardText(const std::u16string& text);

// The focus window of the thread that has the keyboard (any thread's focus when
// no window is in the foreground); null when none.
HWND KeyboardFocus();
// The character TranslateMessage makes from a virtual key with the keys as they
// are now.
WCHAR CharOfKey(UINT vk);

} // namespace xeport::wm
