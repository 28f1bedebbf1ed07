// The focus states the library's windows read.
#include "Xe_ComFocus.h"

#include "Xe_Form.h"

// A missing form, a missing global and one that IsValid rejects all give null, so callers have a
// single case to test.
Xe_PlatformGlobal* XeComGlobalOf(Xe_Container* form) {
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    return global && Xe_Object::IsValid(global) ? global : nullptr;
}

int XeComDialogOpening(Xe_Container* form) {
    auto* context = dynamic_cast<Xe_Form*>(form ? form->GetWindowContext() : nullptr);
    return context && (context->GetDialogState() & 0x02) ? 1 : 0;
}

int XeComFocusGainMuted(Xe_Container* form) {
    Xe_PlatformGlobal* global = XeComGlobalOf(form);
    if (!global || !form->GetWindowContext()) return 1;
    const DWORD s = global->m_nFocusState;
    // Whole values are compared, not bits: 0x21, for instance, does not mute.
    if (s == 0x01 || s == 0x31 || s == 0x429) return 1;
    return XeComDialogOpening(form);
}
