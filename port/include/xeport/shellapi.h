// Dropped-file lists (CF_HDROP): a global memory block holding DROPFILES and
// then the names, each NUL-terminated, the list ended by one more NUL; UTF-16
// names when fWide is set, else 8-bit names in the system code page.
//
// Files and text dropped from other programs (through the display) reach the
// registered drop target under the pointer as a data object with CF_HDROP and
// CF_UNICODETEXT (xeport/oleidl.h).
#pragma once

#include <string>
#include <vector>

#include "xeport/globalmem.h"
#include "xeport/user.h"

XE_DECLARE_HANDLE(HDROP);

struct DROPFILES {
    DWORD pFiles; // offset of the names from the start of the block
    POINT pt;
    BOOL fNC;
    BOOL fWide;
};
typedef DROPFILES* LPDROPFILES;

// index 0xFFFFFFFF: the number of names. Otherwise the length of name index
// (without its NUL) with no buffer; else copies at most cch - 1 characters and a
// NUL and answers the characters copied. 0 for a bad index or block. Reads never
// go past the block.
XE_PORT_UI_API UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT cch);
XE_PORT_UI_API BOOL DragQueryPoint(HDROP drop, LPPOINT pt);
XE_PORT_UI_API void DragFinish(HDROP drop);

// Icons of a file: an icon file holds one (index 0), a module its icon directories
// in table order (index 0 and up) or by id (-id); "Shell32.dll" holds the shortcut
// arrow as icon 29. Each icon comes in the system's large and small sizes, into
// the arrays given. Answers the icons extracted; with index -1 and no arrays, the
// icons the file holds.
XE_PORT_UI_API UINT ExtractIconExW(LPCWSTR file, int index, HICON* large, HICON* small, UINT count);

namespace xeport {

// A new movable block in the layout above (wide names), or null.
XE_PORT_UI_API HGLOBAL MakeDropFiles(const std::vector<std::u16string>& paths, POINT pt);

// What the display got from another program, for the drop-target layer: the
// top-level window it fell on, the screen point, the files (UTF-16 paths) and the
// text.
struct OutsideDrop {
    HWND top = nullptr;
    POINT pt{};
    std::vector<std::u16string> files;
    std::u16string text;
};
using OutsideDropHandler = void (*)(const OutsideDrop& drop);
// The drop-target layer's handler, run on the window's own thread when it takes
// the drop from its queue.
XE_PORT_UI_API void SetOutsideDropHandler(OutsideDropHandler handler);
// For backends: hands a drop to the window's thread (posted; never waits).
XE_PORT_UI_API void DisplayDrop(const OutsideDrop& drop);

} // namespace xeport
