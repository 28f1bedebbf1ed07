#include "Xe_EditWindowParts.h"

#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include "Xe_Component.h"
#include "Xe_Container.h"
#include "Xe_DrawHelpers.h"
#include "Xe_EditBase.h"
#include "Xe_Form.h"
#include "Xe_PlatformGlobal.h"
#include "Xe_PlatformUtil.h"

namespace xeedit {

Xe_PlatformGlobal* GlobalOf(Xe_Container* form) {
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    return global && Xe_Object::IsValid(global) ? global : nullptr;
}

int ContextState(Xe_Container* form) {
    auto* context = dynamic_cast<Xe_Form*>(form ? form->GetWindowContext() : nullptr);
    return context ? context->GetDialogState() : 0;
}

int FocusGainMuted(Xe_Container* form, int contextBits) {
    Xe_PlatformGlobal* global = GlobalOf(form);
    if (!global || !form->GetWindowContext()) return 1;
    const DWORD s = global->m_nFocusState;
    if (s == 0x01 || s == 0x31 || s == 0x429) return 1;
    return (ContextState(form) & contextBits) ? 1 : 0;
}

int FocusLossMuted(Xe_Container* form, HWND self) {
    Xe_PlatformGlobal* global = GlobalOf(form);
    const DWORD s = global ? global->m_nFocusState : 0;
    return form->GetFocusedHwnd() != self || (s & kFocusClick) || (s & kFocusOutside) ||
                   s == 0x01 || s == 0x11 || ((s & kFocusInside) && s >= kFocusScript) ||
                   (ContextState(form) & kContextDialog)
               ? 1
               : 0;
}

FocusTarget WhereFocusGoes(Xe_Container* form, HWND next) {
    FocusTarget target;
    const HWND formWnd = form->GetHandle();
    target.inside = next && formWnd && ::IsChild(formWnd, next);
    target.isForm = next && next == formWnd;
    target.toForm = target.isForm;
    if (target.toForm) {
        // The form window gives the focus back to a component when it has one.
        HWND back = form->GetFocusedHwnd();
        if (!(back && ::IsChild(formWnd, back) && ::IsWindowVisible(back))) {
            Xe_Component* edge = form->GetLastComponent(0);
            if (!edge) edge = form->GetFirstComponent(0);
            back = edge ? edge->GetHandle() : nullptr;
        }
        if (back) target.toForm = false;
    }
    return target;
}

void FireKillFocus(Xe_Component* component, Xe_PlatformGlobal* global, bool inside) {
    global->m_nFocusState |= inside ? kFocusInside : (kFocusInside | kFocusOutside);
    component->FireEvent(XE_EVENT_ONKILLFOCUS, nullptr, nullptr);
    if (Xe_Object::IsValid(global)) global->m_nFocusState &= ~(kFocusInside | kFocusOutside);
}

LRESULT AnswerColor(Xe_Component* c, int code, LRESULT otherwise) {
    Xe_PlatformGlobal* global = GlobalOf(c->GetOwnerContainer());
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
    HWND hwnd = window.m_hWnd;
    HDC dc = GetDCEx(hwnd, nullptr, DCX_WINDOW | DCX_CLIPSIBLINGS | DCX_PARENTCLIP);
    if (!dc) return;
    RECT r;
    window.GetWindowRect(&r);
    OffsetRect(&r, -r.left, -r.top);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    Xe_PlatformGlobal* global = GlobalOf(c->GetOwnerContainer());
    DrawWindowBorder(dc, &r, 1, GetRGBColor(c->GetRealBorderColor(), global),
                     GetRGBColor(c->GetRealShadowColor(), global),
                     GetRGBColor(c->GetReal3dHilightColor(), global),
                     GetRGBColor(c->GetRealDarkShadowColor(), global),
                     GetRGBColor(c->GetReal3dFaceColor(), global));
    ReleaseDC(hwnd, dc);
}

namespace {

struct CursorName {
    const WCHAR* name;
    LPCWSTR id;
};
const CursorName kCursors[] = {
    {u"APPSTARTING", IDC_APPSTARTING},
    {u"ARROW", IDC_ARROW},
    {u"CROSS", IDC_CROSS},
    {u"HAND", IDC_HAND},
    {u"HELP", IDC_HELP},
    {u"IBEAM", IDC_IBEAM},
    {u"ICON", IDC_ICON},
    {u"NO", IDC_NO},
    {u"SIZE", IDC_SIZE},
    {u"SIZEALL", IDC_SIZEALL},
    {u"SIZENESW", IDC_SIZENESW},
    {u"SIZENS", IDC_SIZENS},
    {u"SIZENWSE", IDC_SIZENWSE},
    {u"SIZEWE", IDC_SIZEWE},
    {u"UPARROW", IDC_UPARROW},
    {u"WAIT", IDC_WAIT},
};

} // namespace

HCURSOR NamedCursor(const Xe_WString& name, bool withIBeam) {
    for (const CursorName& cursor : kCursors) {
        if (name.CompareNoCase(cursor.name) != 0) continue;
        if (cursor.id == IDC_IBEAM && !withIBeam) return nullptr;
        return LoadCursorW(nullptr, cursor.id);
    }
    return nullptr;
}

void Record(Xe_Component* component, const WCHAR* action, std::initializer_list<LONG> args) {
    Xe_VariantList list;
    for (LONG a : args) list.Add(Xe_Variant(a));
    component->Record(Xe_WString(action), &list);
}

} // namespace xeedit
