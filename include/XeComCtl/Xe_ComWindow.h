// What the component windows of the library share: the message handlers several of
// them answer alike (one body each), the focus bookkeeping a window keeps with its
// form, the actions it hands to the platform's recorder, the cursors named by a
// Cursor property, and the repaint of see-through buttons.
//
// The shared handlers come as Xe_ComWndHandlers<T>, a base of an ATL window class T
// that names its component through SharedComponent() (null once the component is
// gone) and has the ATL window's DefWindowProc. Their message-map rows:
//   MESSAGE_HANDLER(WM_MOUSEMOVE, OnSharedMouseMove)
//   MESSAGE_HANDLER(WM_MOUSELEAVE, OnSharedMouseLeave)
//   MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseNothing)
//   MESSAGE_HANDLER(WM_NCPAINT, OnNcPaintNothing)
//   MESSAGE_HANDLER(WM_NCPAINT, OnSharedNcPaint)
//   MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCodeAllKeys)
//   MESSAGE_HANDLER(WM_RBUTTONDOWN, OnSharedRButton), the same for WM_RBUTTONUP
//   MESSAGE_HANDLER(WM_KEYUP, OnSharedKeyUp)
// and the bodies a window's own handlers pass to with what they do differently
// (PressLeft, ReleaseLeft, KeyDown, SysKeyDown, FocusArrived, FocusLeft).
//
// A script run from a handler may destroy the component, its form, or the platform
// global: a window tells its handlers by clearing its component pointer before its
// window goes, and they read nothing of those objects after an event unless it is
// still there. Without a component a handler leaves the message to the control.
#pragma once

#include <xeport/atlwin.h>
#include <xeport/vkeys.h>

#include <initializer_list>

#include "XePlatformLib/Xe_Component.h"

class Xe_Container;
class Xe_PlatformGlobal;

// ---- what the windows share outside their handlers

// The instance of this module, the one its windows are made for.
HINSTANCE XeComModuleInstance();
// Names the module's own top-level window class in cs, registering it first when this
// module has not (a white background, the arrow cursor, the default procedure); several
// user-interface threads making their first window at once all get it. FALSE when it
// cannot be registered.
BOOL XeComUseOwnClass(CREATESTRUCTW& cs, const WCHAR* name, UINT style);
// The shared system cursor a Cursor property names (any case): APPSTARTING, ARROW,
// CROSS, HAND, HELP, IBEAM, ICON, NO, SIZE, SIZEALL, SIZENESW, SIZENS, SIZENWSE,
// SIZEWE, UPARROW or WAIT; null for any other name.
HCURSOR XeComNamedCursor(const WCHAR* name);
// Repaints the window at once when it is a see-through "Button" whose rectangle meets
// the area (both in the parent's client coordinates; touching edges meet).
void XeComRepaintSeeThroughButton(HWND window, HWND parent, const RECT& area);

// ---- recorded actions

// The modifier word recorded with a key: 4 with Ctrl down, plus 1 with Shift down,
// plus 2 when the key data has the Alt bit (29).
LONG XeComKeyModifiers(LPARAM keyData);
// One action with whole-number arguments for the recorder, when it records.
void XeComRecord(Xe_Component* component, const WCHAR* action, std::initializer_list<LONG> args);
// "MouseDown" or "MouseUp" with the button (1 left, 2 right) and the point as the
// unsigned words of lParam.
void XeComRecordMouse(Xe_Component* component, const WCHAR* action, int button, LPARAM lParam);
// "KeyDown" or "KeyUp" with the key, the key data and the modifier word.
void XeComRecordKey(Xe_Component* component, const WCHAR* action, WPARAM key, LPARAM keyData);

// ---- focus bookkeeping

// The objects a window's focus handling reads: the component's form, its platform
// global and the form that owns the window. Complete only when all are there.
struct Xe_ComFocusContext {
    Xe_Container* form = nullptr;
    Xe_PlatformGlobal* global = nullptr;
    Xe_Container* owner = nullptr;
    bool Complete() const { return form && global && owner; }
};
Xe_ComFocusContext XeComFocusContext(Xe_Component* component);

// Focus events wait while the form moves the focus itself: the focus state is exactly
// 1, 0x31 or 0x429, or the owning form is opening a dialog.
bool XeComFocusGainMuted(const Xe_ComFocusContext& context);

// Where a leaving focus goes, seen from the form.
struct Xe_ComFocusLoss {
    bool inside = false; // to a child of the form's window
    bool toForm = false; // to the form's window, which will keep it
};
// To the form's window counts as leaving to the form only when the form has no
// visible component to hand the focus on to.
Xe_ComFocusLoss XeComFocusLossOf(const Xe_ComFocusContext& context, HWND next);
// A loss raises nothing unless the form records this window as focused and the form
// does not move the focus itself (click on the form, a component's own OnKillFocus,
// the state exactly 1 or 0x11, a script's SetFocus under way, a dialog opening).
bool XeComFocusLossMuted(const Xe_ComFocusContext& context, HWND self);
// The form records the window as its focused one.
void XeComRecordFocused(const Xe_ComFocusContext& context, HWND hwnd);
// OnKillFocus with the state bits set around it: 0x01 when the focus stays in the
// form, 0x21 when it leaves; both are cleared after, when the global is still there.
void XeComRaiseKillFocus(Xe_Component* component, Xe_PlatformGlobal* global, bool inside);

// ---- the border

// The component's border in the style (a border style number) and its effective
// border and 3-D colours, over the whole window, clipped to it.
void XeComPaintBorder(HWND hwnd, Xe_Component* component, int style);

// ---- bodies of the shared handlers

// After the default processing of WM_MOUSEMOVE: a leave notice asked for and the
// component's default mouse-move event (OnMouseOver); answers the default result.
LRESULT XeComAfterMouseMove(HWND hwnd, Xe_Component* component, UINT message, WPARAM wParam,
                            LPARAM lParam, LRESULT defaultResult);
// After the default processing of WM_MOUSELEAVE: the default mouse-leave event
// (OnMouseOut); answers the default result.
LRESULT XeComAfterMouseLeave(Xe_Component* component, UINT message, WPARAM wParam, LPARAM lParam,
                             LRESULT defaultResult);
// After the default processing of WM_RBUTTONDOWN or WM_RBUTTONUP: the component's
// default right-button event; answers the default result.
LRESULT XeComAfterRButton(Xe_Component* component, UINT message, WPARAM wParam, LPARAM lParam,
                          LRESULT defaultResult);

template <class T> class Xe_ComWndHandlers {
public:
    // Makes the control of the class with the styles, at the rectangle in the parent,
    // and takes it over; the handle, or null (no control is left behind).
    HWND CreateSubclassed(LPCWSTR className, DWORD exStyle, DWORD style, const RECT& rect,
                          HWND parent, UINT id) {
        T* self = static_cast<T*>(this);
        HWND hwnd = CreateWindowExW(exStyle, className, u"", style, rect.left, rect.top,
                                    rect.right - rect.left, rect.bottom - rect.top, parent,
                                    (HMENU)(UINT_PTR)id, XeComModuleInstance(), nullptr);
        if (!hwnd) return nullptr;
        if (!self->SubclassWindow(hwnd) || !self->m_hWnd) {
            ::DestroyWindow(hwnd);
            return nullptr;
        }
        return hwnd;
    }
    // The final message may delete the window object: nothing of it is touched after.
    BOOL DestroyControl() {
        const HWND hwnd = static_cast<T*>(this)->m_hWnd;
        return ::DestroyWindow(hwnd);
    }

    LRESULT OnSharedMouseMove(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
        T* self = static_cast<T*>(this);
        const HWND hwnd = self->m_hWnd;
        const LRESULT result = self->DefWindowProc(message, wParam, lParam);
        return XeComAfterMouseMove(hwnd, self->SharedComponent(), message, wParam, lParam, result);
    }
    LRESULT OnSharedMouseLeave(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
        T* self = static_cast<T*>(this);
        const LRESULT result = self->DefWindowProc(message, wParam, lParam);
        return XeComAfterMouseLeave(self->SharedComponent(), message, wParam, lParam, result);
    }
    // Recorded as "MouseDown" or "MouseUp" with the button 2 and the point; then the
    // default processing and the right-button event.
    LRESULT OnSharedRButton(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
        T* self = static_cast<T*>(this);
        Xe_Component* component = self->SharedComponent();
        if (!component) {
            handled = FALSE;
            return 0;
        }
        XeComRecordMouse(component, message == WM_RBUTTONDOWN ? u"MouseDown" : u"MouseUp", 2,
                         lParam);
        const LRESULT result = self->DefWindowProc(message, wParam, lParam);
        return XeComAfterRButton(self->SharedComponent(), message, wParam, lParam, result);
    }
    // Recorded as "KeyUp"; no event.
    LRESULT OnSharedKeyUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
        T* self = static_cast<T*>(this);
        if (!self->SharedComponent()) {
            handled = FALSE;
            return 0;
        }
        XeComRecordKey(self->SharedComponent(), u"KeyUp", wParam, lParam);
        return self->DefWindowProc(message, wParam, lParam);
    }
    // The window paints its whole area when it draws: erasing would only flicker.
    LRESULT OnEraseNothing(UINT, WPARAM, LPARAM, BOOL& handled) {
        handled = TRUE;
        return 1;
    }
    LRESULT OnNcPaintNothing(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    // The control's own frame and scroll bars, then the component's border over them.
    LRESULT OnSharedNcPaint(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
        T* self = static_cast<T*>(this);
        const HWND hwnd = self->m_hWnd;
        const LRESULT result = self->DefWindowProc(message, wParam, lParam);
        if (Xe_Component* component = self->SharedComponent())
            XeComPaintBorder(hwnd, component, component->GetBorder());
        return result;
    }
    LRESULT OnGetDlgCodeAllKeys(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
        return static_cast<T*>(this)->DefWindowProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
    }

protected:
    // The left button pressed: recorded, then a drag the component may start takes
    // the press from the control; repaint redraws the component before the control
    // sees the press.
    LRESULT PressLeft(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled, bool repaint) {
        T* self = static_cast<T*>(this);
        Xe_Component* component = self->SharedComponent();
        if (!component) {
            handled = FALSE;
            return 0;
        }
        XeComRecordMouse(component, u"MouseDown", 1, lParam);
        if (component->FireOnDragEvent(POINT{(SHORT)LOWORD(lParam), (SHORT)HIWORD(lParam)}) == 1)
            return 0;
        if (!Repainted(repaint)) return 0;
        return self->DefWindowProc(message, wParam, lParam);
    }
    // The left button released: recorded, then (with repaint, while the window lives)
    // the component redrawn before the control sees the release.
    LRESULT ReleaseLeft(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled, bool repaint) {
        T* self = static_cast<T*>(this);
        if (!self->SharedComponent()) {
            handled = FALSE;
            return 0;
        }
        XeComRecordMouse(self->SharedComponent(), u"MouseUp", 1, lParam);
        if (repaint && !self->IsWindow()) return 0;
        if (!Repainted(repaint)) return 0;
        return self->DefWindowProc(message, wParam, lParam);
    }
    // A key pressed: recorded, the default processing, then (outside set-up) the
    // component's default key-down event, after a repaint with repaint.
    LRESULT KeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled, bool repaint) {
        T* self = static_cast<T*>(this);
        if (!self->SharedComponent()) {
            handled = FALSE;
            return 0;
        }
        XeComRecordKey(self->SharedComponent(), u"KeyDown", wParam, lParam);
        const LRESULT result = self->DefWindowProc(message, wParam, lParam);
        Xe_Component* component = self->SharedComponent();
        if (!component) return 0;
        if (component->IsInit() || !Repainted(repaint)) return result;
        self->SharedComponent()->FireDefaultKeyDownEvent(WM_KEYDOWN, wParam, lParam);
        return result;
    }
    // A system key: (with record) recorded as "KeyDown"; the default key-down event
    // may take it; F10 never reaches the control, as it would open the frame's menu.
    LRESULT SysKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled, bool record) {
        T* self = static_cast<T*>(this);
        Xe_Component* component = self->SharedComponent();
        if (!component) {
            handled = FALSE;
            return 0;
        }
        if (record) XeComRecordKey(component, u"KeyDown", wParam, lParam);
        if (!component->IsInit()) {
            const LONG taken = component->FireDefaultKeyDownEvent(WM_SYSKEYDOWN, wParam, lParam);
            if (taken == 1 || !self->SharedComponent()) return 0;
        }
        if (wParam == VK_F10) return 0;
        return self->DefWindowProc(message, wParam, lParam);
    }
    // The focus arrived (after the default processing, whose result is given) at the
    // window of a live component of a form: unless the form moves the focus itself,
    // the form records the window and OnFocus fires; repaint redraws the component
    // first. 0 without the platform global or the owning form, else the result.
    LRESULT FocusArrived(LRESULT result, bool repaint) {
        T* self = static_cast<T*>(this);
        const Xe_ComFocusContext context = XeComFocusContext(self->SharedComponent());
        if (!context.Complete()) return 0;
        if (XeComFocusGainMuted(context)) return result;
        if (!Repainted(repaint)) return result;
        XeComRecordFocused(context, self->m_hWnd);
        if (Xe_Component* component = self->SharedComponent())
            component->FireEvent(XE_EVENT_ONFOCUS, nullptr, nullptr);
        return result;
    }
    // The focus left for next: unless the loss is muted, OnKillFocus fires (not when
    // the form's window keeps the focus) and the form records where the focus went
    // (when it left the form's children); repaint redraws the component first.
    LRESULT FocusLeft(LRESULT result, HWND next, bool repaint) {
        T* self = static_cast<T*>(this);
        const Xe_ComFocusContext context = XeComFocusContext(self->SharedComponent());
        if (!context.Complete()) return 0;
        const Xe_ComFocusLoss loss = XeComFocusLossOf(context, next);
        if (XeComFocusLossMuted(context, self->m_hWnd)) return result;
        if (!Repainted(repaint)) return result;
        if (!loss.toForm) {
            XeComRaiseKillFocus(self->SharedComponent(), context.global, loss.inside);
            if (!self->SharedComponent()) return result;
        }
        if (!loss.inside) XeComRecordFocused(context, next);
        return result;
    }
    // With repaint the component is redrawn with its background erased; false when it
    // did not outlive that (an expression's script may end it).
    bool Repainted(bool repaint) {
        T* self = static_cast<T*>(this);
        if (repaint && self->SharedComponent()) self->SharedComponent()->Redraw(1);
        return self->SharedComponent() != nullptr;
    }
};
