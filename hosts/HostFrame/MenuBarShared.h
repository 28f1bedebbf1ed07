// What the menu bar's files share: the item style and state bits, and the menu
// fonts every bar of the process uses.
#pragma once

#include <xeport/user.h>
#include <xeport/wingdi.h>

namespace menubar {

constexpr BYTE kTrackable = 0x01, kWrappable = 0x02;
constexpr BYTE kHot = 0x01, kPressed = 0x02, kHorizontal = 0x04, kHidden = 0x08, kWrap = 0x10,
               kInactive = 0x20;
// The style bits the control bar does not keep.
constexpr DWORD kFlatBorder = 0x01000000;
constexpr int kGripper = 7; // room the gripper takes at the leading edge

struct Fonts {
    HFONT horizontal = nullptr, vertical = nullptr;
    int fontHeight = 0, menuHeight = 0, offset = 0;
};
Fonts& SharedFonts();
// Makes the fonts from the description (the system's menu font when null or
// empty) unless they exist and force is off; FALSE when one cannot be made.
BOOL InitMenuFonts(const LOGFONTW* given, bool force);
void DeleteMenuFonts();

// The window a popup's WM_CANCELMODE goes to and whose layout direction the bar
// follows: the application's main window, else the bar's top-level window.
HWND MainWindowOf(HWND bar);
// What the caption buttons may do to the active child: close it unless its class
// or system menu refuses, restore it when it has a sizing frame.
bool ChildMayClose(HWND child);
bool ChildResizable(HWND child);

} // namespace menubar
