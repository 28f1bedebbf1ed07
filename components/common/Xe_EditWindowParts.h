// What the library's windows over Xe_EditBase (the edit and the masked edit) share:
// the reading of the platform global's focus state word and of the window context
// around their focus events, where a focus goes, the colours and border codes they
// answer, the flat border they draw themselves, the named system cursors and the
// actions they record.
#pragma once

#include <initializer_list>

#include <xeport/user.h>

#include "Xe_WString.h"

class Xe_Component;
class Xe_Container;
class Xe_EditBase;
class Xe_PlatformGlobal;

namespace xeedit {

// Bits of the platform global's focus state word.
constexpr DWORD kFocusInside = 0x01;  // a component's OnKillFocus runs, the focus stays in the form
constexpr DWORD kFocusOutside = 0x20; // and leaves the form
constexpr DWORD kFocusClick = 0x04;   // a click on the form window
constexpr DWORD kFocusScript = 0x400; // a script's SetFocus runs
// Bits of the window context's state.
constexpr int kContextDialog = 0x02; // a modal dialog opens

// The form's platform global while it is alive, else null.
Xe_PlatformGlobal* GlobalOf(Xe_Container* form);
// The state word of the form that owns the window the component lies on.
int ContextState(Xe_Container* form);
// 1 when a focus gain raises nothing: no platform global or window context, a state
// word of exactly 0x01, 0x31 or 0x429, or a context with one of the bits.
int FocusGainMuted(Xe_Container* form, int contextBits);
// 1 when a focus loss commits nothing and raises nothing: the form does not record the
// window as focused, or the state word has 0x04 or 0x20, is 0x01 or 0x11, or has 0x01
// at 0x400 or more, or a modal dialog opens.
int FocusLossMuted(Xe_Container* form, HWND self);

// Where a focus lost to next goes: inside the form window, to the form window itself,
// and to it only when no component window is there to take the focus back.
struct FocusTarget {
    bool inside = false;
    bool isForm = false;
    bool toForm = false;
};
FocusTarget WhereFocusGoes(Xe_Container* form, HWND next);

// OnKillFocus with the state word marked 0x01, or 0x21 when the focus leaves the form.
void FireKillFocus(Xe_Component* component, Xe_PlatformGlobal* global, bool inside);

// The component's colour for a code of the base's colour query (0x11, 0x12 text, 0x14
// disabled text, 0x18 highlighted text, 0x21, 0x22 background, 0x24 disabled
// background, 0x28 highlight; 0x30 the border style number, 0x32 to 0x35 the 3-D
// colours), resolved through the platform global; other codes answer otherwise.
LRESULT AnswerColor(Xe_Component* component, int code, LRESULT otherwise);
// The flat border in the component's colours over the window's non-client area.
void DrawFlatBorder(Xe_EditBase& window, Xe_Component* component);

// The shared system cursor of a name (without regard to case); "IBEAM" only when
// withIBeam; null for any other name.
HCURSOR NamedCursor(const Xe_WString& name, bool withIBeam);

// One recorded action with integer arguments.
void Record(Xe_Component* component, const WCHAR* action, std::initializer_list<LONG> args);

} // namespace xeedit
