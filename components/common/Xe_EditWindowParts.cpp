// The colour answers and the flat border of the library's edit windows.
#include "XeComCtl/Xe_EditWindowParts.h"

#include <xeport/clipboard.h>
#include <xeport/globalmem.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include <cstring>

#include "XeComCtl/Xe_ComWindow.h"
#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DrawHelpers.h"
#include "XePlatformLib/Xe_EditBase.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

namespace xeedit {

namespace {

// The form's platform global while it is alive, else null.
Xe_PlatformGlobal* GlobalOf(Xe_Container* form) {
    // The form is tested first, and GlobalOf below adds a liveness test, since a component can
    // outlast the global it was drawn with.
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    return global && Xe_Object::IsValid(global) ? global : nullptr;
}

} // namespace

LRESULT AnswerColor(Xe_Component* c, int code, LRESULT otherwise) {
    Xe_PlatformGlobal* global = GlobalOf(c->GetOwnerContainer());
    // Every colour goes through GetRGBColor with the form's global, which is null when the
    // component has no form or the global is gone. The border case bypasses this lambda because it
    // answers a style number, which a colour conversion would alter.
    auto rgb = [&](DWORD value) { return (LRESULT)GetRGBColor(value, global); };
    switch (code) {
    case 0x11:
    case 0x12:
        return rgb(c->GetRealColor());
    case 0x14:
        return rgb(c->GetRealDisableColor());
    case 0x18:
        return rgb(c->GetRealHilightTextColor());
    case 0x21:
    case 0x22:
        return rgb(c->GetRealEditColor());
    case 0x24:
        return rgb(c->GetRealDisableBKColor());
    case 0x28:
        return rgb(c->GetRealHilightColor());
    case 0x30:
        return c->GetBorder();
    case 0x32:
        return rgb(c->GetRealShadowColor());
    case 0x33:
        return rgb(c->GetReal3dHilightColor());
    case 0x34:
        return rgb(c->GetRealDarkShadowColor());
    case 0x35:
        return rgb(c->GetReal3dFaceColor());
    default:
        return otherwise;
    }
}

void DrawFlatBorder(Xe_EditBase& window, Xe_Component* c) {
    DrawBorder(window, c, 1);
}

void DrawBorder(Xe_EditBase& window, Xe_Component* c, int style) {
    XeComPaintBorder(window.m_hWnd, c, style);
}

bool ClipboardText(HWND owner, Xe_WString& text) {
    // From here on, each path must reach CloseClipboard, because no other window can open the
    // clipboard until then.
    if (!OpenClipboard(owner)) return false;
    bool found = false;
    // The handle stays the clipboard's own, so it is locked, copied and unlocked but not freed.
    // Unicode text is asked for first, and the CF_TEXT branch runs only when there is none.
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        // The block's size bounds the search for the terminator, so text that fills its block
        // without one still ends there. A block of 8 bytes holds 4 two-byte units, and "ab" with
        // its terminator stops the count at 2.
        const size_t units = GlobalSize(h) / sizeof(WCHAR);
        if (const WCHAR* p = (const WCHAR*)GlobalLock(h)) {
            size_t n = 0;
            while (n < units && p[n]) ++n;
            text = Xe_WString(p, (int)n);
            GlobalUnlock(h);
            found = true;
        }
    } else if (HANDLE h8 = GetClipboardData(CF_TEXT)) {
        const size_t bytes = GlobalSize(h8);
        if (const char* p = (const char*)GlobalLock(h8)) {
            size_t n = 0;
            while (n < bytes && p[n]) ++n;
            text = Xe_WString(p, (int)n, 0);
            GlobalUnlock(h8);
            found = true;
        }
    }
    CloseClipboard();
    return found;
}

bool PutClipboardText(HWND owner, const Xe_WString& text) {
    if (!OpenClipboard(owner)) return false;
    // Emptying also makes the opening window the clipboard's owner, so it has to come between
    // OpenClipboard and SetClipboardData.
    EmptyClipboard();
    const size_t n = (size_t)text.GetLength();
    // One unit more than the text, zeroed by GMEM_ZEROINIT, becomes the terminator, so the copy
    // below moves only the n units of the text. An empty text still puts a lone terminator there.
    if (HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (n + 1) * sizeof(WCHAR))) {
        if (void* p = GlobalLock(h)) {
            if (n) std::memcpy(p, (const WCHAR*)text, n * sizeof(WCHAR));
            GlobalUnlock(h);
        }
        // A successful call hands the block to the system, which is why it is not freed here; it
        // must be unlocked by then.
        SetClipboardData(CF_UNICODETEXT, h);
    }
    CloseClipboard();
    return true;
}

} // namespace xeedit
