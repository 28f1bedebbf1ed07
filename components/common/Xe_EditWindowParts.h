// What the library's windows over Xe_EditBase (the edit and the masked edit) share
// beyond the component windows' parts (Xe_ComWindow.h): the colours and border codes
// they answer the base's colour query with, and the flat border they draw themselves.
#pragma once

#include <xeport/user.h>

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

} // namespace xeedit
