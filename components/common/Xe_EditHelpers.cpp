// The alignment word of an edit window: the low four bits horizontal (0 left, 1
// center, 2 right), above them the vertical bits (0x10 top, 0 middle, 0x20 bottom).
#include "Xe_EditHelpers.h"

#include <xeport/userpaint.h>

#include "Xe_Component.h"
#include "Xe_Container.h"
#include "Xe_DrawHelpers.h"
#include "Xe_EditBase.h"
#include "Xe_PlatformGlobal.h"
#include "Xe_PlatformUtil.h"

void xe_SetEditVAlign(Xe_EditBase* edit, int align) {
    if (!edit) return;
    const int vertical = align == 0 ? 0x10 : align == 2 ? 0x20 : 0x00;
    edit->SetAlign((edit->GetAlign() & 0x0F) | vertical);
}

void xe_SetEditHAlign(Xe_EditBase* edit, int align) {
    if (!edit) return;
    const int horizontal = align == 1 || align == 2 ? align : 0;
    edit->SetAlign((edit->GetAlign() & 0xF0) | horizontal);
}

void xe_SetEditReadOnly(Xe_EditBase* edit, int readOnly) {
    if (edit) edit->SetReadOnly(readOnly ? TRUE : FALSE);
}

void xe_SetEditAlignStyle(Xe_EditBase* edit, int oldAlign, int newAlign) {
    if (!edit || !edit->m_hWnd) return;
    auto bit = [](int align) -> DWORD {
        return align == 1 ? ES_CENTER : align == 2 ? ES_RIGHT : 0;
    };
    edit->ModifyStyle(bit(oldAlign), bit(newAlign));
}

namespace {

Xe_PlatformGlobal* GlobalOf(Xe_Component* component) {
    Xe_Container* form = component ? component->GetOwnerContainer() : nullptr;
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    return global && Xe_Object::IsValid(global) ? global : nullptr;
}

} // namespace

void XeComEditFrame(int border, DWORD& style, DWORD& exStyle) {
    if (border == 1)
        style |= WS_BORDER;
    else if (border == 2)
        exStyle |= WS_EX_DLGMODALFRAME;
    else if (border != 0)
        exStyle |= WS_EX_CLIENTEDGE;
}

bool XeComEditColor(Xe_Component* c, int code, LRESULT& answer) {
    DWORD value = 0;
    switch (code) {
    case 0x11:
    case 0x12:
        value = c->GetRealColor();
        break;
    case 0x14:
        value = c->GetRealDisableColor();
        break;
    case 0x18:
        value = c->GetRealHilightTextColor();
        break;
    case 0x21:
    case 0x22:
        value = c->GetRealEditColor();
        break;
    case 0x24:
        value = c->GetRealDisableBKColor();
        break;
    case 0x28:
        value = c->GetRealHilightColor();
        break;
    case 0x32:
        value = c->GetRealShadowColor();
        break;
    case 0x33:
        value = c->GetReal3dHilightColor();
        break;
    case 0x34:
        value = c->GetRealDarkShadowColor();
        break;
    case 0x35:
        value = c->GetReal3dFaceColor();
        break;
    default:
        return false;
    }
    answer = (LRESULT)GetRGBColor(value, GlobalOf(c));
    return true;
}

void XeComDrawEditBorder(HWND hwnd, Xe_Component* c, int style) {
    HDC dc = GetDCEx(hwnd, nullptr, DCX_WINDOW | DCX_CLIPSIBLINGS | DCX_PARENTCLIP);
    if (!dc) return;
    RECT r;
    GetWindowRect(hwnd, &r);
    OffsetRect(&r, -r.left, -r.top);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    Xe_PlatformGlobal* global = GlobalOf(c);
    DrawWindowBorder(dc, &r, style, GetRGBColor(c->GetRealBorderColor(), global),
                     GetRGBColor(c->GetRealShadowColor(), global),
                     GetRGBColor(c->GetReal3dHilightColor(), global),
                     GetRGBColor(c->GetRealDarkShadowColor(), global),
                     GetRGBColor(c->GetReal3dFaceColor(), global));
    ReleaseDC(hwnd, dc);
}
