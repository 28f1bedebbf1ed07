// The shared parts of the library's component windows: recorded actions, the focus
// bookkeeping with the form, and the mouse handlers several windows answer alike.
#include "XeComCtl/Xe_ComWindow.h"

#include <xeport/module.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>

#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DrawHelpers.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XePlatformLib/Xe_SystemHelpers.h"

namespace {

// Focus-state bits of the platform global.
constexpr DWORD kInside = 0x01;  // a component's OnKillFocus runs, the focus stays in the form
constexpr DWORD kOutside = 0x20; // and leaves the form
constexpr DWORD kClick = 0x04;   // a click on the form window
// Used as a threshold, not tested as a single bit: a state of 0x400 or more has some bit from
// 0x400 upward set.
constexpr DWORD kScriptFocus = 0x400;
// The owning form's state while it opens a dialog form.
constexpr int kDialogOpening = 0x02;

// An owner that is null or is not an Xe_Form gives 0, so neither mute test sees a dialog opening
// for it.
int DialogState(Xe_Container* owner) {
    auto* form = dynamic_cast<Xe_Form*>(owner);
    return form ? form->GetDialogState() : 0;
}

struct CursorName {
    const WCHAR* name;
    LPCWSTR id;
};
// Searched from top to bottom without regard to case. The ids are predefined system cursors, so
// they load with a null instance and are shared: nobody may destroy the handle.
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

HINSTANCE XeComModuleInstance() {
    // Its address lies inside the module that holds this code, which is how the lookup finds that
    // module rather than the process's executable. The reference count stays unchanged, so the
    // handle needs no FreeLibrary.
    static const char anchor = 0;
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&anchor), &module);
    return module;
}

// Registers the class on first use and points cs at it. A later call with the same name but
// another style keeps the class as first registered. On FALSE, cs is left untouched.
BOOL XeComUseOwnClass(CREATESTRUCTW& cs, const WCHAR* name, UINT style) {
    const HINSTANCE instance = XeComModuleInstance();
    WNDCLASSEXW known{};
    known.cbSize = sizeof(known);
    if (!GetClassInfoExW(instance, name, &known)) {
        WNDCLASSW wc{};
        wc.style = style;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = name;
        // Another user-interface thread may have registered it since the look above.
        if (!RegisterClassW(&wc) && !GetClassInfoExW(instance, name, &known)) return FALSE;
    }
    // The pointer is stored, not the text, so name must stay alive until the window has been
    // created.
    cs.lpszClass = name;
    cs.hInstance = instance;
    return TRUE;
}

HCURSOR XeComNamedCursor(const WCHAR* name) {
    for (const CursorName& cursor : kCursors)
        if (xe_stricmpW(name, cursor.name) == 0) return LoadCursorW(nullptr, cursor.id);
    return nullptr;
}

void XeComRepaintSeeThroughButton(HWND window, HWND parent, const RECT& area) {
    if (!(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT)) return;
    WCHAR name[129] = {};
    GetClassNameW(window, name, 129);
    if (xe_stricmp2W(name, u"Button") != 0) return;
    RECT r{};
    GetWindowRect(window, &r);
    // Passing two points converts the rectangle as a whole from screen to parent coordinates, the
    // system in which area is compared with it below.
    MapWindowPoints(nullptr, parent, (POINT*)&r, 2);
    // Touching edges count as overlap: with area.right at 100, a button whose left is 100 is still
    // redrawn and one at 101 is not.
    if (r.left > area.right || r.right < area.left || r.top > area.bottom || r.bottom < area.top)
        return;
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

LONG XeComKeyModifiers(LPARAM keyData) {
    LONG word = 0;
    // GetKeyState is negative while the key is down. Ctrl and Shift together give 4 + 1 = 5, and
    // the Alt bit in the key data makes it 7.
    if (GetKeyState(VK_CONTROL) < 0) word += 4;
    if (GetKeyState(VK_SHIFT) < 0) word += 1;
    if (keyData & (1 << 29)) word += 2;
    return word;
}

void XeComRecord(Xe_Component* component, const WCHAR* action, std::initializer_list<LONG> args) {
    if (!component || !component->IsRecording()) return;
    Xe_VariantList list;
    for (LONG a : args) list.Add(Xe_Variant(a));
    component->Record(Xe_WString(action), &list);
}

void XeComRecordMouse(Xe_Component* component, const WCHAR* action, int button, LPARAM lParam) {
    // The words are unsigned, so with the mouse captured a point at x = -5 is recorded as 65531.
    XeComRecord(component, action, {(LONG)button, (LONG)LOWORD(lParam), (LONG)HIWORD(lParam)});
}

// Records the key, the raw key data and the modifier word. The modifiers are read at the time of
// the call, so call it while the key message is being handled.
void XeComRecordKey(Xe_Component* component, const WCHAR* action, WPARAM key, LPARAM keyData) {
    XeComRecord(component, action, {(LONG)key, (LONG)keyData, XeComKeyModifiers(keyData)});
}

// May come back partly filled: without a form all three stay null, and a global that is no longer
// valid is given as null. Check Complete() before passing the result to the focus functions below,
// which use its pointers unchecked.
Xe_ComFocusContext XeComFocusContext(Xe_Component* component) {
    Xe_ComFocusContext context;
    context.form = component ? component->GetOwnerContainer() : nullptr;
    if (!context.form) return context;
    Xe_PlatformGlobal* global = context.form->GetPlatformGlobal();
    context.global = global && Xe_Object::IsValid(global) ? global : nullptr;
    context.owner = context.form->GetWindowContext();
    return context;
}

bool XeComFocusGainMuted(const Xe_ComFocusContext& context) {
    // Whole values are compared, not bits: 0x01 mutes the gain, while 0x05 goes on to the dialog
    // test.
    const DWORD s = context.global->m_nFocusState;
    if (s == 0x01 || s == 0x31 || s == 0x429) return true;
    return (DialogState(context.owner) & kDialogOpening) != 0;
}

// With next null both flags stay false, so FocusLeft raises OnKillFocus as a loss to the outside
// and records null as the focused window.
Xe_ComFocusLoss XeComFocusLossOf(const Xe_ComFocusContext& context, HWND next) {
    Xe_Container* form = context.form;
    const HWND formWnd = form->GetHandle();
    Xe_ComFocusLoss loss;
    loss.inside = next && formWnd && IsChild(formWnd, next);
    loss.toForm = next && next == formWnd;
    if (loss.toForm) {
        // The form window hands the focus back to the component it records, or to one
        // at an end of its tab order.
        HWND back = form->GetFocusedHwnd();
        const bool known = IsWin98() || IsWindow(back);
        // A recorded window that is gone or no longer lies within the form is replaced by the last
        // component, or by the first if there is no last.
        if (!back || !known || !IsChild(next, back)) {
            Xe_Component* edge = form->GetLastComponent(0);
            if (!edge) edge = form->GetFirstComponent(0);
            back = edge ? edge->GetHandle() : nullptr;
        }
        // Both flags are now false, since a window is not its own child: FocusLeft will raise
        // OnKillFocus with 0x21 and then record the form's window.
        if (back && (IsWin98() || IsWindow(back)) && IsWindowVisible(back)) loss.toForm = false;
    }
    return loss;
}

bool XeComFocusLossMuted(const Xe_ComFocusContext& context, HWND self) {
    if (context.form->GetFocusedHwnd() != self) return true;
    const DWORD s = context.global->m_nFocusState;
    // The last test needs both parts: 0x401 is muted because bit 0x01 is set and the value reaches
    // 0x400, but 0x400 alone is not.
    if ((s & kClick) || (s & kOutside) || s == 0x01 || s == 0x11 ||
        ((s & kInside) && s >= kScriptFocus))
        return true;
    return (DialogState(context.owner) & kDialogOpening) != 0;
}

void XeComRecordFocused(const Xe_ComFocusContext& context, HWND hwnd) {
    context.form->SetFocuseHwnd(hwnd);
}

void XeComRaiseKillFocus(Xe_Component* component, Xe_PlatformGlobal* global, bool inside) {
    global->m_nFocusState |= inside ? kInside : (kInside | kOutside);
    component->FireEvent(XE_EVENT_ONKILLFOCUS, nullptr, nullptr);
    // The event's script may have destroyed the global, so it is checked again before the bits are
    // cleared. The component is not touched after the event for the same reason.
    if (Xe_Object::IsValid(global)) global->m_nFocusState &= ~(kInside | kOutside);
}

LRESULT XeComAfterMouseMove(HWND hwnd, Xe_Component* component, UINT message, WPARAM wParam,
                            LPARAM lParam, LRESULT defaultResult) {
    if (!component || component->IsInit()) return defaultResult;
    // A leave request is used up once WM_MOUSELEAVE is posted, so each move asks again. It comes
    // before the event, whose script may destroy the window.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, HOVER_DEFAULT};
    TrackMouseEvent(&track);
    component->FireDefaultMouseMoveEvent(message, wParam, lParam);
    return defaultResult;
}

LRESULT XeComAfterMouseLeave(Xe_Component* component, UINT message, WPARAM wParam, LPARAM lParam,
                             LRESULT defaultResult) {
    if (!component || component->IsInit()) return defaultResult;
    component->FireDefaultMouseLeaveEvent(message, wParam, lParam);
    return defaultResult;
}

LRESULT XeComAfterRButton(Xe_Component* component, UINT message, WPARAM wParam, LPARAM lParam,
                          LRESULT defaultResult) {
    if (!component || component->IsInit()) return defaultResult;
    // Any message other than WM_RBUTTONDOWN is treated as the button going up, so route just the
    // two right-button messages here.
    if (message == WM_RBUTTONDOWN)
        component->FireDefaultRButtonDownEvent(message, wParam, lParam);
    else
        component->FireDefaultRButtonUpEvent(message, wParam, lParam);
    return defaultResult;
}

void XeComPaintBorder(HWND hwnd, Xe_Component* c, int style) {
    HDC dc = GetDCEx(hwnd, nullptr, DCX_WINDOW | DCX_CLIPSIBLINGS | DCX_PARENTCLIP);
    if (!dc) return;
    RECT r;
    GetWindowRect(hwnd, &r);
    // Window DC coordinates start at the window's own corner: a window at (300, 200)-(400, 230)
    // becomes (0, 0)-(100, 30).
    OffsetRect(&r, -r.left, -r.top);
    // DCX_PARENTCLIP takes the parent's visible region, so without this clip drawing could reach
    // beyond the window.
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    Xe_Container* form = c->GetOwnerContainer();
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    if (global && !Xe_Object::IsValid(global)) global = nullptr;
    DrawWindowBorder(dc, &r, style, GetRGBColor(c->GetRealBorderColor(), global),
                     GetRGBColor(c->GetRealShadowColor(), global),
                     GetRGBColor(c->GetReal3dHilightColor(), global),
                     GetRGBColor(c->GetRealDarkShadowColor(), global),
                     GetRGBColor(c->GetReal3dFaceColor(), global));
    ReleaseDC(hwnd, dc);
}
