// Keyboard focus, activation, the foreground window and mouse capture.
#include <xeport/lasterror.h>

#include "port/user/state.h"

namespace xeport::ui {

namespace {

// The window itself counts as inside. A null w gives false, so callers pass Win() results
// unchecked.
bool Contains(Window* outer, Window* w) {
    return w && (w == outer || IsDescendant(outer, w));
}

struct ActivateArgs {
    HWND hwnd;
};

// Fits ActivateImpl to RunOnOwner. Its result is dropped, so a refused activation does not show in
// what SetForegroundWindow returns.
void ActivateOnOwner(void* a) {
    ActivateImpl(((ActivateArgs*)a)->hwnd, false);
}

} // namespace

// State is read under the lock, but hooks and messages run without it, and their handlers may
// destroy windows or move the focus. So the state is read again after each such call. Null means a
// refusal as well as no earlier focus.
HWND SetFocusImpl(HWND hwnd) {
    State& s = S();
    HWND previous;
    HWND root = nullptr;
    bool activate = false;
    {
        Lock lock(s.mu);
        Queue* q = ThreadQueue(lock);
        previous = Win(q->focus) ? q->focus : nullptr;
        if (hwnd) {
            if (hwnd == previous) return previous;
            Window* w = Win(hwnd);
            if (!w) return nullptr;
            root = RootOf(w)->handle;
            // A window takes the focus only with its top-level root active.
            activate = root != q->active;
        }
    }
    if (CallCbt(HCBT_SETFOCUS, (WPARAM)hwnd, (LPARAM)previous)) return nullptr;
    if (activate && !ActivateImpl(root, false)) return nullptr;
    HWND old;
    {
        Lock lock(s.mu);
        Queue* q = ThreadQueue(lock);
        if (hwnd && !Win(hwnd)) return nullptr;
        // Read again, because the activation above may have moved the focus to the root.
        old = Win(q->focus) ? q->focus : nullptr;
        // The hook or the activation has already focused the window, so the messages are not sent
        // twice.
        if (old == hwnd) return previous;
        // GetFocus already answers the new window inside WM_KILLFOCUS.
        q->focus = hwnd;
        if (hwnd) s.lastKeyboardTid = q->tid;
    }
    if (old) SendMessageW(old, WM_KILLFOCUS, (WPARAM)hwnd, 0);
    if (hwnd) {
        bool still;
        {
            Lock lock(s.mu);
            Queue* q = ThreadQueue(lock);
            // The WM_KILLFOCUS handler may have moved the focus on or destroyed the window.
            still = q->focus == hwnd && Win(hwnd);
        }
        if (still) SendMessageW(hwnd, WM_SETFOCUS, (WPARAM)old, 0);
    }
    return previous;
}

// Activates a top-level window of the calling thread, or with null only deactivates. The order is
// hook, messages to the old window, new state, raise, messages to the new window, focus. False
// means refused, or that the window died on the way.
bool ActivateImpl(HWND hwnd, bool mouse) {
    State& s = S();
    HWND old;
    {
        Lock lock(s.mu);
        Queue* q = ThreadQueue(lock);
        old = Win(q->active) ? q->active : nullptr;
        // Already active: no hook and no messages, only the foreground and a flash that lasts
        // until then are brought up to date.
        if (hwnd == old) {
            if (hwnd) {
                s.foreground = hwnd;
                if (Window* w = Win(hwnd)) EndForegroundFlashLocked(w);
            }
            return true;
        }
        if (hwnd) {
            Window* w = Win(hwnd);
            // A window of another queue is refused, which is why SetForegroundWindow goes through
            // RunOnOwner.
            if (!w || w->queue != q || (w->style & WS_DISABLED)) return false;
        }
    }
    if (hwnd) {
        CBTACTIVATESTRUCT cas{mouse, old};
        if (CallCbt(HCBT_ACTIVATE, (WPARAM)hwnd, (LPARAM)&cas)) return false;
    }
    if (old) {
        // q->active still names the old window while it handles these two messages.
        SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0),
                     (LPARAM)hwnd);
    }
    bool raise = false;
    {
        Lock lock(s.mu);
        Queue* q = ThreadQueue(lock);
        q->active = hwnd;
        if (hwnd) {
            s.foreground = hwnd;
            s.lastKeyboardTid = q->tid;
            Window* w = Win(hwnd);
            if (!w) return false;
            EndForegroundFlashLocked(w);
            // Raised to the top of its band unless it is there already.
            for (Window* t : w->parent->children) {
                // The first child in the window's own band decides. For an ordinary window the
                // topmost ones are skipped, so being first behind them counts as raised.
                if (!(w->exStyle & WS_EX_TOPMOST) && (t->exStyle & WS_EX_TOPMOST)) continue;
                raise = t != w;
                break;
            }
        } else if (s.foreground == old) {
            // A foreground window other than the one deactivated stays.
            s.foreground = nullptr;
        }
    }
    if (!hwnd) {
        // Clearing the focus activates nothing, so the two functions do not call each other in
        // circles.
        if (GetFocus()) SetFocusImpl(nullptr);
        return true;
    }
    if (raise)
        SetWindowPosSameThread(hwnd, HWND_TOP, 0, 0, 0, 0,
                               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const bool iconic = IsIconic(hwnd);
    SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(mouse ? WA_CLICKACTIVE : WA_ACTIVE, iconic ? 1 : 0),
                 (LPARAM)old);
    bool moveFocus;
    {
        Lock lock(s.mu);
        Queue* q = ThreadQueue(lock);
        Window* w = Win(hwnd);
        // Skipped when the WM_ACTIVATE handler has put the focus on a child or activated another
        // window.
        moveFocus = w && q->active == hwnd && !iconic && !Contains(w, Win(q->focus));
    }
    if (moveFocus) SetFocusImpl(hwnd);
    return true;
}

// Moves activation, then focus, out of the window and its descendants. Does nothing unless the
// window belongs to the calling thread's queue.
void MoveFocusAndActivationOff(HWND hwnd) {
    State& s = S();
    HWND next = nullptr;
    bool activeInside, hasParent = false;
    HWND parent = nullptr;
    {
        Lock lock(s.mu);
        Window* w = Win(hwnd);
        Queue* q = CurrentQueueOrNull();
        if (!w || !q || w->queue != q) return;
        activeInside = Contains(w, Win(q->active));
        if (activeInside) {
            // The owner first, else the next visible, enabled top-level window.
            Window* owner = Win(RootOf(w)->owner);
            auto usable = [&](Window* t) {
                return t && t->queue == q && !Contains(w, t) && (t->style & WS_VISIBLE) &&
                       !(t->style & WS_DISABLED) && IsTopLevel(t) && t->parent == s.desktop;
            };
            if (usable(owner)) {
                // With no usable window, next stays null and ActivateImpl only deactivates.
                next = owner->handle;
            } else {
                for (Window* t : s.desktop->children) {
                    if (usable(t)) {
                        next = t->handle;
                        break;
                    }
                }
            }
        }
        if ((w->style & WS_CHILD) && w->parent && w->parent->queue == q &&
            VisibleChain(w->parent)) {
            hasParent = true;
            parent = w->parent->handle;
        }
    }
    if (activeInside) ActivateImpl(next, false);
    bool focusInside;
    {
        Lock lock(s.mu);
        Window* w = Win(hwnd);
        Queue* q = CurrentQueueOrNull();
        // Looked up only now, since the activation may have taken the focus out already.
        focusInside = w && q && Contains(w, Win(q->focus));
    }
    if (focusInside) SetFocusImpl(hasParent ? parent : nullptr);
}

} // namespace xeport::ui

using namespace xeport::ui;

// Ownership is checked here, with the last error set; SetFocusImpl does not check it. Null clears
// the focus.
HWND SetFocus(HWND hwnd) {
    if (hwnd) {
        Lock lock(S().mu);
        if (!OwnWindowOrError(hwnd, lock)) return nullptr;
    }
    return SetFocusImpl(hwnd);
}

HWND GetFocus() {
    Lock lock(S().mu);
    Queue* q = ThreadQueue(lock);
    return Win(q->focus) ? q->focus : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
    HWND old;
    HWND root = nullptr;
    {
        Lock lock(S().mu);
        Queue* q = ThreadQueue(lock);
        old = Win(q->active) ? q->active : nullptr;
        if (hwnd) {
            Window* w = OwnWindowOrError(hwnd, lock);
            if (!w) return nullptr;
            // A child activates its top-level root.
            root = RootOf(w)->handle;
        }
    }
    return ActivateImpl(root, false) ? old : nullptr;
}

HWND GetActiveWindow() {
    Lock lock(S().mu);
    Queue* q = ThreadQueue(lock);
    return Win(q->active) ? q->active : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
    HWND root;
    {
        Lock lock(S().mu);
        Window* w = WinOrError(hwnd);
        if (!w) return FALSE;
        root = RootOf(w)->handle;
    }
    ActivateArgs a{root};
    return RunOnOwner(root, ActivateOnOwner, &a);
}

HWND GetForegroundWindow() {
    Lock lock(S().mu);
    return Win(S().foreground) ? S().foreground : nullptr;
}

HWND SetCapture(HWND hwnd) {
    State& s = S();
    HWND old;
    bool mine;
    {
        Lock lock(s.mu);
        Queue* q = ThreadQueue(lock);
        if (!OwnWindowOrError(hwnd, lock)) return nullptr;
        Window* c = Win(s.capture);
        old = c ? s.capture : nullptr;
        mine = c && c->queue == q;
        // Set before the old window is told, so GetCapture in its WM_CAPTURECHANGED handler no
        // longer answers the old window.
        s.capture = hwnd;
    }
    if (old && old != hwnd) SendMessageW(old, WM_CAPTURECHANGED, 0, (LPARAM)hwnd);
    // The capture is one for all threads, but a window of another thread is not reported.
    return mine ? old : nullptr;
}

BOOL ReleaseCapture() {
    State& s = S();
    HWND old;
    {
        Lock lock(s.mu);
        Queue* q = ThreadQueue(lock);
        Window* c = Win(s.capture);
        // Another thread's capture is left alone, and the call still succeeds.
        if (!c || c->queue != q) return TRUE;
        old = s.capture;
        s.capture = nullptr;
    }
    SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    State& s = S();
    Lock lock(s.mu);
    Window* c = Win(s.capture);
    return c && c->queue == ThreadQueue(lock) ? s.capture : nullptr;
}
