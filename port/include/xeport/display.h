// The display: where top-level windows' surfaces are shown and where input comes
// from. KESTROVA_DISPLAY chooses the backend: "headless" (windows render into
// memory only; the tests' default) or "sdl" (each visible top-level window is a
// borderless SDL window painted from its surface; works under X11, Wayland and
// Xvfb). Unset, "sdl" is taken when DISPLAY or WAYLAND_DISPLAY is set. The SDL
// backend is a module of its own (XePortSdl.so beside the UI library), loaded only
// when it is chosen: a headless process maps no SDL or X11 library.
//
// A backend other than headless runs on a display thread of its own. The window
// layer tells the thread of each change as it happens and the thread sleeps in
// the backend until then: it follows the layer's top-level windows (placing,
// showing and hiding the native ones), presents the parts of surfaces that were
// drawn on (when the DC that drew is released, or within a frame while a DC stays
// held), and turns native events into the layer's input: mouse and keys (scan
// codes to virtual keys) through the injected-input path, text input as
// characters, composition text as WM_IME_STARTCOMPOSITION / WM_IME_COMPOSITION /
// WM_IME_ENDCOMPOSITION posted to the focus window, close requests as
// WM_SYSCOMMAND SC_CLOSE; it keeps the text clipboard in step with the system's
// and shows the layer's cursor. It never sends a message and never waits for a
// window's thread.
#pragma once

#include <cstdint>
#include <string>

#include "xeport/windef.h"

#define WM_IME_STARTCOMPOSITION 0x010D
#define WM_IME_ENDCOMPOSITION 0x010E
#define WM_IME_COMPOSITION 0x010F
#define GCS_COMPSTR 0x0008
#define GCS_CURSORPOS 0x0080
#define GCS_RESULTSTR 0x0800

namespace xeport {

// What the display thread passes to Pump when nothing is due: wait until a native
// event or a Wake.
constexpr int kDisplayWaitForever = 0x7FFFFFFF;

// How a top-level window shows beyond its place. An owned WS_POPUP without a
// caption (a menu, a drop-down, a tip, a pop-up div) is a popup: a window the
// system's window manager leaves alone and never focuses, a tip when its class is
// the tool tip's. A window has a task bar entry when it is unowned and no tool
// window, or when it has WS_EX_APPWINDOW. A wrap of another program's window
// (xeport/foreign.h) is foreign: it shows in a native child of that window (foreign
// names it), never moves it and has no task bar entry.
struct DisplayTopLook {
    enum Kind { Normal, Popup, Tip, Foreign };
    Kind kind = Normal;
    uintptr_t foreign = 0;
    bool topmost = false; // WS_EX_TOPMOST
    bool taskbar = true;
    int show = 1;         // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
    std::u16string title; // the window's text
    HICON icon = nullptr; // its big icon, else its small one
    uint32_t raised = 0;  // grows each time the window comes to the top of its band
    // FlashWindowEx: 0 none, 1 a counted flash (one brief request), 2 until the
    // window is focused; flashSerial grows with each request.
    int flash = 0;
    uint32_t flashSerial = 0;
    bool operator==(const DisplayTopLook&) const = default;
};

// A backend, called on the display thread only.
class XE_PORT_UI_API DisplayBackend {
public:
    virtual ~DisplayBackend();
    virtual const char* Name() const = 0;
    // Brings the backend up on the display thread; false when it cannot run.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // How a top-level window shows, told before it is first placed and whenever it
    // changes. Nothing by default.
    virtual void Describe(HWND top, const DisplayTopLook& look);
    // A top-level window appeared, moved, changed size or visibility (screen
    // rectangle of the whole window). A minimised window is not visible; its look
    // says it is minimised.
    virtual void Place(HWND top, const RECT& screen, bool visible) = 0;
    virtual void Remove(HWND top) = 0;
    // Shows part of a window's surface: area in window coordinates, pixels of that
    // area as 0x00RRGGBB rows of stride pixels.
    virtual void Present(HWND top, const RECT& area, const uint32_t* pixels, int stride) = 0;
    // The layer's current cursor, by IDC_ resource id (0 hides it).
    virtual void ShowCursorShape(UINT id) = 0;
    // The layer's clipboard text changed; and the system's text, if it changed since
    // the last call (false when it did not).
    virtual void ExportClipboardText(const std::u16string& text) = 0;
    virtual bool ImportClipboardText(std::u16string* text) = 0;
    // Waits at most ms (without a limit for kDisplayWaitForever) for native events,
    // handling them; returns early on Wake.
    virtual void Pump(int ms) = 0;
    // Called from any thread: makes Pump return soon.
    virtual void Wake() = 0;
    // The native window of a top-level window (an X11 window id under X11), 0 if none.
    virtual uintptr_t NativeHandle(HWND top) = 0;
    // Where the input method shows its composition (in the top-level window's
    // coordinates), and the end of a composition the layer completed or
    // cancelled itself. Nothing by default.
    virtual void SetCompositionRect(HWND top, const RECT& area);
    virtual void EndComposition();
};

// Starts the display chosen by KESTROVA_DISPLAY, once; false when the chosen
// backend could not start (the display is headless then). Drawing on a window
// starts it too.
XE_PORT_UI_API bool DisplayStart();
// Starts the display with a backend of the caller's (the layer owns it); false
// when a display is already running.
XE_PORT_UI_API bool DisplayStartWith(DisplayBackend* backend);
// Stops the display thread and closes the backend; windows stay and render into
// memory.
XE_PORT_UI_API void DisplayStop();
// "headless", "sdl" or the name of a backend given to DisplayStartWith.
XE_PORT_UI_API std::string DisplayBackendName();
// Waits until the display thread has placed every top-level window and presented
// everything drawn so far (at most timeoutMs); true when it has.
XE_PORT_UI_API bool DisplaySync(int timeoutMs = 5000);
XE_PORT_UI_API uintptr_t DisplayNativeHandle(HWND top);

// The composition text the display's input method is showing (empty when none)
// and the cursor position in it.
XE_PORT_UI_API std::u16string DisplayCompositionText(int* cursor);

// For backends: composition text from the native input method (empty text ends the
// composition without a result). The focus window's input context takes it and the
// window gets the WM_IME_* messages (xeport/imm.h); DisplayCompositionResult there
// commits one.
XE_PORT_UI_API void DisplayComposition(const std::u16string& text, int cursor);

// For backends: where another program's window that a foreign top-level window wraps
// lies on the screen now (after it moved or changed size); the layer's window
// follows when its thread next takes messages.
XE_PORT_UI_API void DisplayForeignPlaced(HWND top, const RECT& screen);

// For backends: the character TranslateMessage makes from a virtual key with the keys
// as they are now (0 for none).
XE_PORT_UI_API WCHAR DisplayKeyChar(UINT vk);

} // namespace xeport
