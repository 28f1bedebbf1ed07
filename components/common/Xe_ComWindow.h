// What the component windows of the library share: the message handlers several of
// them answer alike (one body each), the focus bookkeeping a window keeps with its
// form, and the actions it hands to the platform's recorder.
//
// The shared handlers come as Xe_ComWndHandlers<T>, a base of an ATL window class T
// that names its component through SharedComponent() (null once the component is
// gone) and has the ATL window's DefWindowProc. Their message-map rows:
//   MESSAGE_HANDLER(WM_MOUSEMOVE, OnSharedMouseMove)
//   MESSAGE_HANDLER(WM_MOUSELEAVE, OnSharedMouseLeave)
//   MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseNothing)
//   MESSAGE_HANDLER(WM_NCPAINT, OnNcPaintNothing)
//   MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCodeAllKeys)
//   MESSAGE_HANDLER(WM_RBUTTONDOWN, OnSharedRButton), the same for WM_RBUTTONUP
//
// A script run from a handler may destroy the component, its form, or the platform
// global: a window tells its handlers by clearing its component pointer before its
// window goes, and they read nothing of those objects after an event unless it is
// still there.
#pragma once

#include <xeport/atlwin.h>

#include <initializer_list>

#include "Xe_Component.h"

class Xe_Container;
class Xe_PlatformGlobal;

// ---- recorded actions

// The modifier word recorded with a key: 4 with Ctrl down, plus 1 with Shift down,
// plus 2 when the key data has the Alt bit (29).
LONG XeComKeyModifiers(LPARAM keyData);
// One action with whole-number arguments for the recorder, when it records.
void XeComRecord(Xe_Component* component, const WCHAR* action, std::initializer_list<LONG> args);
// "MouseDown" or "MouseUp" with the button (1 left, 2 right) and the point as the
// unsigned words of lParam.
void XeComRecordMouse(Xe_Component* component, const WCHAR* action, int button, LPARAM lParam);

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

// ---- shared handlers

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
    // The window paints its whole area when it draws: erasing would only flicker.
    LRESULT OnEraseNothing(UINT, WPARAM, LPARAM, BOOL& handled) {
        handled = TRUE;
        return 1;
    }
    LRESULT OnNcPaintNothing(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnGetDlgCodeAllKeys(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
        return static_cast<T*>(this)->DefWindowProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
    }

protected:
    // The focus arrived (after the default processing, whose result is given) at the
    // window of a live component of a form: unless the form moves the focus itself,
    // the form records the window and OnFocus fires; repaint redraws the component
    // first. 0 without the platform global or the owning form, else the result.
    LRESULT FocusArrived(LRESULT result, bool repaint) {
        T* self = static_cast<T*>(this);
        const Xe_ComFocusContext context = XeComFocusContext(self->SharedComponent());
        if (!context.Complete()) return 0;
        if (XeComFocusGainMuted(context)) return result;
        if (repaint) self->SharedComponent()->Redraw(1);
        if (!self->SharedComponent()) return result;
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
        if (repaint) self->SharedComponent()->Redraw(1);
        if (!self->SharedComponent()) return result;
        if (!loss.toForm) {
            XeComRaiseKillFocus(self->SharedComponent(), context.global, loss.inside);
            if (!self->SharedComponent()) return result;
        }
        if (!loss.inside) XeComRecordFocused(context, next);
        return result;
    }
};
