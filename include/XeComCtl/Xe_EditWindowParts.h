// What the library's windows over Xe_EditBase (the edit, the masked edit and the spin) share
// beyond the component windows' parts (Xe_ComWindow.h): the colours and border codes
// they answer the base's colour query with, the borders they draw themselves, and the
// clipboard text they paste.
#pragma once

#include <xeport/user.h>

#include "XeBaseLib/Xe_WString.h"

class Xe_Component;
class Xe_EditBase;

namespace xeedit {

// The component's colour for a code of the base's colour query (0x11, 0x12 text, 0x14
// disabled text, 0x18 highlighted text, 0x21, 0x22 background, 0x24 disabled
// background, 0x28 highlight; 0x30 the border style number, 0x32 to 0x35 the 3-D
// colours), resolved through the platform global; other codes answer otherwise.
LRESULT AnswerColor(Xe_Component* component, int code, LRESULT otherwise);
// The flat border in the component's colours over the window's non-client area.
void DrawFlatBorder(Xe_EditBase& window, Xe_Component* component);
// The border of the style (a border style number) the same way, over the whole window.
void DrawBorder(Xe_EditBase& window, Xe_Component* component, int style);
// The clipboard's text for a paste, never read past its block: Unicode first, else
// 8-bit text in the process code page; false when the clipboard cannot be opened or
// holds neither. The clipboard is closed again before it answers.
bool ClipboardText(HWND owner, Xe_WString& text);
// The text on the clipboard as its Unicode text, in place of what it held; false when
// the clipboard cannot be opened.
bool PutClipboardText(HWND owner, const Xe_WString& text);

} // namespace xeedit
