// What a driver of the desktop program needs of an X server from outside the
// program: its top-level windows by title, where they lie on the screen and where
// the frame's parts lie in them, the stacking order and the input focus, clicks and
// keys through XTEST, the screen's pixels, and PNG pictures of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace xedesktop {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class XScreen {
public:
    XScreen() = default;
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    // False when the display cannot be opened or has no XTEST.
    bool Open(const std::string& display);
    Display* Handle() const { return m_dpy; }
    // Lets the connection go (before its server stops).
    void Close();

    // The viewable top-level window with exactly this title (0 when none); SDL names
    // its windows in both the old and the UTF-8 property.
    unsigned long FindWindow(const std::string& title) const;
    // Every viewable top-level window's title, bottom of the stacking order first.
    std::vector<std::string> Titles() const;
    // The window's rectangle in screen coordinates; false when it is gone.
    bool Place(unsigned long window, ScreenRect& rect) const;
    // The top-level window on top of the stacking order among the viewable ones.
    unsigned long TopWindow() const;
    // The window holding the input focus (0 for none or the root).
    unsigned long FocusWindow() const;

    // The pointer moved to the point, then one press and release of the left button.
    void Click(int x, int y);
    // One press and release of a key named by its key symbol ("Return", "Escape").
    void Key(const char* keysym);

    // The screen's pixels of a rectangle as 0x00RRGGBB rows; empty when refused.
    std::vector<uint32_t> Pixels(const ScreenRect& rect) const;

private:
    Display* m_dpy = nullptr;
};

// Where the frame's parts lie on the screen, for a frame window at frame, as the
// window layer lays out an overlapped window: the top-left corner of the form below
// the menu bar, and the centre of the caption's close button.
void FormOrigin(const ScreenRect& frame, int& x, int& y);
void CloseButton(const ScreenRect& frame, int& x, int& y);

// Writes the pixels as an 8-bit RGB PNG, under a temporary name renamed at the end.
bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width,
              int height);

} // namespace xedesktop
