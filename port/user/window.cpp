// Window classes, creation and destruction, window data, the tree and text.
#include <cstring>
#include <type_traits>

#include <xeport/userclass.h>
#include <xeport/lasterror.h>
#include <xeport/menu.h>
#include <xeport/threadid.h>

#include "port/user/state.h"

namespace xeport::ui {

namespace {

// Keeps the window classes and the window tree in the shared State and builds creation,
// destruction, reparenting, enumeration and per-window data on them. Helpers named Locked expect
// the state's lock to be held. Code that sends messages works in short locked steps with the sends
// between them, and looks the handle up again after a send, because a handler may have destroyed
// the window. Creation links a window in before its first message; destruction sends WM_DESTROY
// from the top down, then frees from the bottom up. The counts raised on creation are lowered in
// ForgetWindowLocked, which each freed window passes through once.
bool ClassNameMatches(const WndClass* c, LPCWSTR name, const std::u16string& folded) {
    if (IS_INTRESOURCE(name)) return c->atom == (ATOM)(uintptr_t)name;
    return c->folded == folded;
}

// The module's own class, then a global one, then the layer's (a standard control
// last of all).
WndClass* FindClassLocked(LPCWSTR name, HINSTANCE instance) {
    if (!name) return nullptr;
    // Atoms are compared by number, so only a text name needs folding.
    const std::u16string folded = IS_INTRESOURCE(name) ? std::u16string() : FoldName(name);
    WndClass* global = nullptr;
    WndClass* system = nullptr;
    WndClass* control = nullptr;
    // The whole list is walked because the module's own class may come after a global one. Within
    // each lower rank the first one found is kept.
    for (WndClass* c : S().classes) {
        if (!ClassNameMatches(c, name, folded)) continue;
        if (c->system) {
            if (!control) control = c;
        } else if (c->style & CS_GLOBALCLASS) {
            if (!global) global = c;
        } else if (c->instance == instance) {
            // With a null instance, a non-global class registered without an instance matches here
            // too and wins at once.
            return c;
        } else if (!c->instance && !system) {
            system = c;
        }
    }
    return global ? global : system ? system : control;
}

// The front of the children list is the top of the z-order. This only inserts into the list; the
// caller sets w->parent.
void LinkChild(Window* parent, Window* w, bool atTop) {
    auto& kids = parent->children;
    if (!atTop) {
        kids.push_back(w);
        return;
    }
    // Topmost windows stay above the others.
    size_t at = 0;
    // A topmost window goes in at 0. Another window skips the leading topmost ones: B put into
    // [T1, T2, A] gives [T1, T2, B, A].
    if (!(w->exStyle & WS_EX_TOPMOST))
        while (at < kids.size() && (kids[at]->exStyle & WS_EX_TOPMOST)) ++at;
    kids.insert(kids.begin() + (std::ptrdiff_t)at, w);
}

// Takes the window out of its parent's list and clears its parent, so a second call does nothing.
void UnlinkChild(Window* w) {
    if (!w->parent) return;
    auto& kids = w->parent->children;
    for (size_t i = 0; i < kids.size(); ++i) {
        if (kids[i] == w) {
            kids.erase(kids.begin() + (std::ptrdiff_t)i);
            break;
        }
    }
    w->parent = nullptr;
}

// References to the handle are cleared first, while the window's fields can still be read; then it
// leaves the tree and the handle table, and last its memory goes. The pointer is dead after this
// call.
void DeleteWindowLocked(Window* w) {
    ForgetWindowLocked(w);
    UnlinkChild(w);
    S().windows.Remove(FromHwnd(w->handle));
    delete w;
}

// Frees a subtree without sending messages. Each child removes itself from w->children as it is
// deleted, which is what ends the loop.
void FreeSilentLocked(Window* w) {
    while (!w->children.empty()) FreeSilentLocked(w->children.back());
    DeleteWindowLocked(w);
}

// Finds the uppermost windows of a queue and does not look beneath them, so no window in the
// result lies inside another. Windows of other queues are searched for ones of this queue further
// down.
void CollectThreadRoots(Window* w, Queue* q, std::vector<Window*>& out) {
    for (Window* c : w->children) {
        if (c->queue == q)
            out.push_back(c);
        else
            CollectThreadRoots(c, q, out);
    }
}

// WM_PARENTNOTIFY to the parent and on up, while the window on the way lets it.
void ParentNotify(HWND h, UINT event) {
    // The handles are gathered under the lock and the messages sent after it, so a handler that
    // changes the tree cannot upset the walk.
    std::vector<HWND> targets;
    WPARAM wParam;
    {
        Lock lock(S().mu);
        Window* w = Win(h);
        if (!w) return;
        // The event goes in the low word and the control ID, cut to 16 bits, in the high word.
        wParam = MAKEWPARAM(event, (WORD)w->ctrlId);
        // The walk ends at a window that is no child, one with WS_EX_NOPARENTNOTIFY, or a parent
        // without a queue, which gets no message.
        for (Window* c = w; (c->style & WS_CHILD) && !(c->exStyle & WS_EX_NOPARENTNOTIFY) &&
                            c->parent && c->parent->queue;
             c = c->parent)
            targets.push_back(c->parent->handle);
    }
    for (HWND t : targets) SendMessageW(t, WM_PARENTNOTIFY, wParam, (LPARAM)h);
}

// A parent hears WM_DESTROY before its children. They are listed only after its handler has run,
// so children it has already destroyed are left out.
void SendDestroyTree(HWND h) {
    SendMessageW(h, WM_DESTROY, 0, 0);
    std::vector<HWND> kids;
    {
        Lock lock(S().mu);
        Window* w = Win(h);
        if (!w) return;
        for (Window* c : w->children) {
            // Marked beforehand, so a DestroyWindow on the child from some handler returns at once
            // instead of starting a second teardown.
            c->destroying = true;
            kids.push_back(c->handle);
        }
    }
    for (HWND k : kids) SendDestroyTree(k);
}

// Works in the opposite order to SendDestroyTree: the children get WM_NCDESTROY and are freed
// before their parent does.
void FreeTree(HWND h) {
    std::vector<HWND> kids;
    {
        Lock lock(S().mu);
        Window* w = Win(h);
        if (!w) return;
        for (Window* c : w->children) kids.push_back(c->handle);
    }
    for (HWND k : kids) FreeTree(k);
    SendMessageW(h, WM_NCDESTROY, 0, 0);
    HMENU sysMenu = nullptr;
    {
        Lock lock(S().mu);
        // The menu is taken from the window under the lock but destroyed outside it, while the
        // window still exists.
        if (Window* w = Win(h)) sysMenu = TakeSystemMenuLocked(w);
    }
    if (sysMenu) DestroyMenu(sysMenu);
    Lock lock(S().mu);
    if (Window* w = Win(h)) {
        while (!w->children.empty()) // made during WM_NCDESTROY, or of other threads
            FreeSilentLocked(w->children.back());
        DeleteWindowLocked(w);
    }
}

// The caller runs the hook and the ownership check; this does the teardown. The order matters:
// tell the parent, destroy owned windows, hide, move focus and capture away, and only then send
// WM_DESTROY and free the tree.
void DestroyImpl(HWND h) {
    State& s = S();
    std::vector<HWND> owned;
    bool visible, child;
    {
        Lock lock(s.mu);
        Window* w = Win(h);
        // The flag makes the teardown run once: a handler that destroys the same window again
        // during any step below ends up here and returns.
        if (!w || w->destroying) return;
        w->destroying = true;
        visible = (w->style & WS_VISIBLE) != 0;
        child = (w->style & WS_CHILD) != 0;
        Queue* q = w->queue;
        // Only owned windows of the same thread are destroyed along with this one. Handles are
        // kept, not pointers, because each DestroyImpl changes the desktop's children.
        for (Window* t : s.desktop->children)
            if (t->owner == h && t->queue == q) owned.push_back(t->handle);
    }
    // Sent while the window is still whole, so the parent can query it by the handle in lParam.
    if (child) ParentNotify(h, WM_DESTROY);
    for (HWND o : owned) DestroyImpl(o);
    if (visible)
        SetWindowPosSameThread(h, nullptr, 0, 0, 0, 0,
                               SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE |
                                   SWP_NOZORDER);
    MoveFocusAndActivationOff(h);
    HWND lostCapture = nullptr;
    {
        Lock lock(s.mu);
        Window* w = Win(h);
        Window* cap = Win(s.capture);
        // Capture is given up if any window of the subtree holds it, not just the one being
        // destroyed.
        if (w && cap && (cap == w || IsDescendant(w, cap))) {
            lostCapture = s.capture;
            // Cleared before the message below is sent, so its handler already finds no capture.
            s.capture = nullptr;
        }
    }
    if (lostCapture) SendMessageW(lostCapture, WM_CAPTURECHANGED, 0, 0);
    SendDestroyTree(h);
    FreeTree(h);
    DropGoneExposedWindows();
}

// Creation failed after the handle existed: only WM_NCDESTROY, as for a refused
// WM_NCCREATE.
void AbandonWindow(HWND h, bool notify) {
    if (notify) SendMessageW(h, WM_NCDESTROY, 0, 0);
    Lock lock(S().mu);
    // Children made by the procedure before the failure are freed with the window, and get no
    // messages.
    if (Window* w = Win(h)) FreeSilentLocked(w);
}

// index is a byte offset, and the whole value must fit: with 8 extra bytes, a LONG can be read at
// 0 to 4 but a LONG_PTR only at 0. Copying by memcpy allows unaligned offsets. A LONG comes back
// sign-extended.
LONG_PTR ReadExtra(const std::vector<uint8_t>& extra, int index, size_t size, bool* ok) {
    *ok = index >= 0 && (size_t)index + size <= extra.size();
    if (!*ok) return 0;
    if (size == sizeof(LONG)) {
        LONG v;
        std::memcpy(&v, extra.data() + index, sizeof v);
        return v;
    }
    LONG_PTR v;
    std::memcpy(&v, extra.data() + index, sizeof v);
    return v;
}

// Does no range check of its own; callers must first have had ReadExtra accept the same index and
// size.
void WriteExtra(std::vector<uint8_t>& extra, int index, size_t size, LONG_PTR value) {
    if (size == sizeof(LONG)) {
        const LONG v = (LONG)value;
        std::memcpy(extra.data() + index, &v, sizeof v);
    } else {
        std::memcpy(extra.data() + index, &value, sizeof value);
    }
}

// Serves both the LONG and the LONG_PTR calls; size matters only for the user data and the extra
// bytes.
LONG_PTR GetLongImpl(HWND hwnd, int index, size_t size) {
    Lock lock(S().mu);
    Window* w = WinOrError(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return (LONG_PTR)w->proc;
    case GWLP_HINSTANCE:
        return (LONG_PTR)w->instance;
    case GWLP_HWNDPARENT:
        // One index has two meanings: the parent for a child window, the owner for any other.
        return (w->style & WS_CHILD) ? (LONG_PTR)w->parent->handle : (LONG_PTR)w->owner;
    case GWLP_ID:
        return w->ctrlId;
    case GWL_STYLE:
        // The cast through LONG sign-extends, so a style with WS_POPUP, the top bit, reads as a
        // negative number.
        return (LONG)w->style;
    case GWL_EXSTYLE:
        return (LONG)w->exStyle;
    case GWLP_USERDATA:
        return size == sizeof(LONG) ? (LONG)w->userData : w->userData;
    // Other values are offsets into the extra bytes. An unknown negative index fails in ReadExtra
    // and sets the error.
    default: {
        bool ok;
        const LONG_PTR v = ReadExtra(w->extra, index, size, &ok);
        if (!ok) SetLastError(ERROR_INVALID_INDEX);
        return v;
    }
    }
}

// The lock is dropped around both messages, so the window is looked up again before the write. If
// the WM_STYLECHANGING handler destroyed it, the result is 0.
LONG_PTR SetStyleImpl(HWND hwnd, int index, DWORD value) {
    DWORD old;
    {
        Lock lock(S().mu);
        Window* w = WinOrError(hwnd);
        if (!w) return 0;
        old = index == GWL_STYLE ? w->style : w->exStyle;
    }
    // The handler of WM_STYLECHANGING may edit styleNew through the pointer. What is stored
    // afterwards is the value in this structure, not the caller's.
    STYLESTRUCT ss{old, value};
    SendMessageW(hwnd, WM_STYLECHANGING, (WPARAM)index, (LPARAM)&ss);
    {
        Lock lock(S().mu);
        Window* w = Win(hwnd);
        if (!w) return 0;
        if (index == GWL_STYLE)
            w->style = ss.styleNew;
        else
            w->exStyle = ss.styleNew;
        NoteTopLocked(w);
    }
    SendMessageW(hwnd, WM_STYLECHANGED, (WPARAM)index, (LPARAM)&ss);
    return (LONG)old;
}

LONG_PTR SetLongImpl(HWND hwnd, int index, LONG_PTR value, size_t size) {
    // Styles branch off before the lock is taken, because changing them sends messages.
    if (index == GWL_STYLE || index == GWL_EXSTYLE) return SetStyleImpl(hwnd, index, (DWORD)value);
    Lock lock(S().mu);
    Window* w = WinOrError(hwnd);
    if (!w) return 0;
    LONG_PTR old = 0;
    switch (index) {
    case GWLP_WNDPROC:
        old = (LONG_PTR)w->proc;
        // A null procedure is refused and the current one stays, so messages keep having somewhere
        // to go.
        if (!value) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        w->proc = (WNDPROC)value;
        return old;
    case GWLP_HINSTANCE:
        old = (LONG_PTR)w->instance;
        w->instance = (HINSTANCE)value;
        return old;
    case GWLP_HWNDPARENT:
        old = (LONG_PTR)w->owner;
        if (!(w->style & WS_CHILD)) {
            Window* o = Win((HWND)value);
            // The owner is raised to its top-level window: naming a button as owner stores the
            // dialog that holds it. A handle that is gone, or a window without a queue, clears the
            // owner.
            w->owner = o && o->queue ? RootOf(o)->handle : nullptr;
        }
        return old;
    case GWLP_ID:
        old = w->ctrlId;
        w->ctrlId = value;
        return old;
    case GWLP_USERDATA:
        old = w->userData;
        // A LONG write replaces the whole field with the sign-extended value: -1 written this way
        // also reads back as -1 through the LONG_PTR call.
        w->userData = size == sizeof(LONG) ? (LONG)value : value;
        return old;
    default: {
        bool ok;
        old = ReadExtra(w->extra, index, size, &ok);
        // Nothing is written unless the read at the same place was in range.
        if (!ok) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        WriteExtra(w->extra, index, size, value);
        return old;
    }
    }
}

} // namespace

// Wipes the handle from its queue and from the shared state, so nothing later acts on a dead
// window. It neither unlinks nor frees; DeleteWindowLocked does that next.
void ForgetWindowLocked(Window* w) {
    State& s = S();
    const HWND h = w->handle;
    NoteGoneLocked(w);
    if (Queue* q = w->queue) {
        // The index moves on only when nothing was erased, since erasing brings the next timer
        // into the same slot.
        for (size_t i = 0; i < q->timers.size();) {
            if (q->timers[i].hwnd == h)
                q->timers.erase(q->timers.begin() + (std::ptrdiff_t)i);
            else
                ++i;
        }
        for (auto it = q->posted.begin(); it != q->posted.end();)
            it = it->hwnd == h ? q->posted.erase(it) : it + 1;
        for (auto it = q->input.begin(); it != q->input.end();)
            it = it->hwnd == h ? q->input.erase(it) : it + 1;
        if (q->focus == h) q->focus = nullptr;
        if (q->active == h) q->active = nullptr;
        if (q->caret.hwnd == h) q->caret = Caret{};
        if (q->track.hwnd == h) q->track = MouseTracking{};
        if (q->click.hwnd == h) q->click = LastClick{};
        // Lowered only if this window was counted; the flag is cleared below, so it cannot be
        // counted off twice.
        if (w->countedPaint) --q->paintCount;
        --q->windows;
        --s.liveWindows;
    }
    w->countedPaint = false;
    if (s.foreground == h) s.foreground = nullptr;
    if (s.capture == h) s.capture = nullptr;
    if (s.clipboard.owner == h) s.clipboard.owner = nullptr;
    if (s.clipboard.openWindow == h) s.clipboard.openWindow = nullptr;
    // UnregisterClassW goes by this count, so it must fall for each window that goes.
    if (w->cls) --w->cls->windows;
}

// Frees a thread's windows without messages. The roots are collected from both trees before any is
// freed, because freeing changes the children lists being walked. As no root lies inside another,
// freeing one leaves the rest valid.
void ReleaseThreadWindowsLocked(Queue* q) {
    State& s = S();
    std::vector<Window*> roots;
    CollectThreadRoots(s.desktop, q, roots);
    CollectThreadRoots(s.messageRoot, q, roots);
    for (Window* w : roots) FreeSilentLocked(w);
}

} // namespace xeport::ui

using namespace xeport::ui;

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    // An integer atom is not accepted as a new class's name, and each kind of extra space is
    // limited to 40000 bytes.
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpszClassName ||
        IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc || wc->cbClsExtra < 0 ||
        wc->cbWndExtra < 0 || wc->cbClsExtra > 40000 || wc->cbWndExtra > 40000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    State& s = S();
    Lock lock(s.mu);
    const std::u16string folded = FoldName(wc->lpszClassName);
    const bool global = (wc->style & CS_GLOBALCLASS) != 0;
    for (WndClass* c : s.classes) {
        // The layer's own controls are no clash: a program may register the same name, and
        // FindClassLocked then prefers its class.
        if (c->folded != folded || c->system) continue;
        const bool cGlobal = (c->style & CS_GLOBALCLASS) != 0;
        // Two global classes clash whichever module they come from; two local ones only within one
        // module. A global and a local class may share a name.
        if ((global && cGlobal) || (!global && !cGlobal && c->instance == wc->hInstance)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    auto* c = new WndClass;
    c->name = wc->lpszClassName;
    c->folded = folded;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->iconSmall = wc->hIconSm;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    // A text menu name is copied into the class and menuName points at that copy, so the caller
    // may free its own. A resource number is stored as it is.
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) {
        c->menuText = wc->lpszMenuName;
        c->menuName = c->menuText.c_str();
    } else {
        c->menuName = wc->lpszMenuName;
    }
    c->extra.assign((size_t)wc->cbClsExtra, 0);
    c->atom = AddAtomLocked(s, wc->lpszClassName);
    // The class is not yet in the list here, so on failure deleting it is all the clean-up needed.
    if (!c->atom) {
        delete c;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    s.classes.push_back(c);
    return c->atom;
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Filled by position: the structure's size comes first, and the final null is the small icon,
    // which WNDCLASSW does not have.
    WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                   wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                   wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    State& s = S();
    Lock lock(s.mu);
    WndClass* c = FindClassLocked(className, instance);
    // The lookup can also return a class of another module or of the layer, so ownership is
    // checked again: only the module's own class or a global one may go. The classes of the
    // desktop and the message root always stay.
    if (!c || c->system || (c->instance != instance && !(c->style & CS_GLOBALCLASS)) ||
        c == s.desktop->cls ||
        c == s.messageRoot->cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Windows keep a pointer to their class, so it must not be deleted while any are left.
    if (c->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    for (size_t i = 0; i < s.classes.size(); ++i) {
        if (s.classes[i] == c) {
            s.classes.erase(s.classes.begin() + (std::ptrdiff_t)i);
            break;
        }
    }
    delete c;
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW out) {
    if (!out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Lock lock(S().mu);
    WndClass* c = FindClassLocked(className, instance);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    out->cbSize = sizeof(WNDCLASSEXW);
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->clsExtra;
    out->cbWndExtra = c->wndExtra;
    out->hInstance = c->instance;
    out->hIcon = c->icon;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    out->lpszMenuName = c->menuName;
    // The caller's own text, as on Windows: the name stays valid while the class does.
    out->lpszClassName = IS_INTRESOURCE(className) ? c->name.c_str() : className;
    out->hIconSm = c->iconSmall;
    // The atom doubles as the result; it is never 0 for a registered class.
    return c->atom;
}

int GetClassNameW(HWND hwnd, LPWSTR name, int maxCount) {
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!name || maxCount <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::u16string& n = w->cls->name;
    // One place is kept for the terminator: "Button" with maxCount 4 gives "But" and returns 3. A
    // maxCount of 1 gives an empty string and 0.
    const int count = (int)n.size() < maxCount - 1 ? (int)n.size() : maxCount - 1;
    std::memcpy(name, n.data(), (size_t)count * sizeof(WCHAR));
    name[count] = 0;
    return count;
}

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
    Lock lock(S().mu);
    Window* w = WinOrError(hwnd);
    if (!w) return 0;
    WndClass* c = w->cls;
    switch (index) {
    case GCLP_MENUNAME:
        return (ULONG_PTR)c->menuName;
    case GCLP_HBRBACKGROUND:
        return (ULONG_PTR)c->background;
    case GCLP_HCURSOR:
        return (ULONG_PTR)c->cursor;
    case GCLP_HICON:
        return (ULONG_PTR)c->icon;
    case GCLP_HICONSM:
        return (ULONG_PTR)c->iconSmall;
    case GCLP_HMODULE:
        return (ULONG_PTR)c->instance;
    case GCL_CBWNDEXTRA:
        return (ULONG_PTR)c->wndExtra;
    case GCL_CBCLSEXTRA:
        return (ULONG_PTR)c->clsExtra;
    case GCLP_WNDPROC:
        return (ULONG_PTR)c->proc;
    case GCL_STYLE:
        return c->style;
    case GCW_ATOM:
        return c->atom;
    // Any other index is an offset into the class's extra bytes, where a full LONG_PTR must fit.
    default: {
        bool ok;
        const LONG_PTR v = ReadExtra(c->extra, index, sizeof(LONG_PTR), &ok);
        if (!ok) SetLastError(ERROR_INVALID_INDEX);
        return (ULONG_PTR)v;
    }
    }
}

DWORD GetClassLongW(HWND hwnd, int index) {
    return (DWORD)GetClassLongPtrW(hwnd, index);
}

// Changes the class itself, so its windows share the result. The procedure is an exception: each
// window copies it on creation, so a new one reaches only windows made later.
ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    Lock lock(S().mu);
    Window* w = WinOrError(hwnd);
    if (!w) return 0;
    WndClass* c = w->cls;
    ULONG_PTR old = 0;
    // Saves the old value and casts the new one to the field's own type, so one lambda serves
    // handles, the module and the procedure alike.
    auto swap = [&](auto& field) {
        old = (ULONG_PTR)field;
        field = (std::remove_reference_t<decltype(field)>)value;
    };
    switch (index) {
    case GCLP_HBRBACKGROUND:
        swap(c->background);
        break;
    case GCLP_HCURSOR:
        swap(c->cursor);
        break;
    case GCLP_HICON:
        swap(c->icon);
        break;
    case GCLP_HICONSM:
        swap(c->iconSmall);
        break;
    case GCLP_HMODULE:
        swap(c->instance);
        break;
    case GCLP_WNDPROC:
        swap(c->proc);
        break;
    case GCL_STYLE:
        old = c->style;
        c->style = (UINT)value;
        break;
    default: {
        bool ok;
        old = (ULONG_PTR)ReadExtra(c->extra, index, sizeof(LONG_PTR), &ok);
        if (!ok) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        WriteExtra(c->extra, index, sizeof(LONG_PTR), value);
    }
    }
    return old;
}

// Links the window in under the lock, then runs the hook and the creation messages without it.
// After each step the window may be gone, which ends the call with null. Showing comes last, once
// the client area is known.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                     LPVOID param) {
    State& s = S();
    HWND h;
    bool show;
    int showCmd = SW_SHOW;
    {
        Lock lock(s.mu);
        Queue* q = ThreadQueue(lock);
        WndClass* cls = FindClassLocked(className, instance);
        // An application cannot create a window of the desktop's class.
        if (!cls || cls == s.desktop->cls) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        Window* parentW = nullptr;
        HWND owner = nullptr;
        // Tested before WS_CHILD, so a message-only window goes under the message root whatever
        // its style.
        if (parent == HWND_MESSAGE) {
            parentW = s.messageRoot;
        } else if (style & WS_CHILD) {
            if (!parent) {
                SetLastError(ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
            parentW = Win(parent);
            if (!parentW || parentW == s.messageRoot) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
        } else {
            parentW = s.desktop;
            if (parent && parent != s.desktop->handle) {
                Window* o = Win(parent);
                if (!o || !o->queue) {
                    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                    return nullptr;
                }
                // A child given as parent of a top-level window is replaced by its top-level
                // window, so owners are never children.
                owner = RootOf(o)->handle;
            }
        }
        const bool topLevel = parentW == s.desktop || parentW == s.messageRoot;
        // Neither child nor popup means overlapped, since that style has no bit of its own.
        if (topLevel && !(style & (WS_CHILD | WS_POPUP))) {
            // An overlapped top-level window always has a caption.
            style |= WS_CAPTION | WS_CLIPSIBLINGS;
            exStyle |= WS_EX_WINDOWEDGE;
        }
        if (exStyle & WS_EX_DLGMODALFRAME) exStyle |= WS_EX_WINDOWEDGE;
        if (topLevel && !(style & (WS_CHILD | WS_POPUP)) && parentW == s.desktop) {
            // Default placement: a cascade over the work area, three quarters of its size.
            const RECT work = s.monitors[0].work;
            if (x == CW_USEDEFAULT) {
                // Each window is set 26 further along than the last: offsets 0, 26 and so on up to
                // 182, then 0 again. A default x also overrides the caller's y.
                const int step = 26 * (s.cascade++ % 8);
                x = work.left + step;
                y = work.top + step;
            }
            if (width == CW_USEDEFAULT) {
                // On the default 1024x728 work area this gives 768x546. A default width overrides
                // the height as well.
                width = (work.right - work.left) * 3 / 4;
                height = (work.bottom - work.top) * 3 / 4;
            }
        } else {
            // Children, popups and message-only windows have no default placement; the special
            // value becomes 0.
            if (x == CW_USEDEFAULT) x = y = 0;
            if (width == CW_USEDEFAULT) width = height = 0;
        }
        if (width < 0) width = 0;
        if (height < 0) height = 0;
        auto* w = new Window;
        const uint32_t id = s.windows.Add(w);
        // An id of 0 means the table took no entry. The window is not linked or counted yet, so
        // deleting it is enough.
        if (!id) {
            delete w;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        h = ToHwnd(id);
        show = (style & WS_VISIBLE) != 0;
        if (style & WS_MAXIMIZE)
            showCmd = SW_SHOWMAXIMIZED;
        else if (style & WS_MINIMIZE)
            showCmd = SW_SHOWMINIMIZED;
        w->handle = h;
        w->queue = q;
        w->cls = cls;
        w->proc = cls->proc;
        // These three bits are held back and left to ShowWindow at the end, so the window does not
        // count as visible while its creation messages run.
        w->style = style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
        w->exStyle = exStyle;
        w->owner = owner;
        w->ctrlId = (LONG_PTR)menuOrId;
        w->instance = instance;
        w->extra.assign((size_t)cls->wndExtra, 0);
        w->rect = w->client = RECT{x, y, x + width, y + height};
        w->parent = parentW;
        // Top-level windows start at the top of the z-order, children at the bottom, so siblings
        // keep the order they were created in.
        LinkChild(parentW, w, !(style & WS_CHILD));
        // These three counts are undone in ForgetWindowLocked; a window counted here must leave
        // through it.
        ++cls->windows;
        ++q->windows;
        ++s.liveWindows;
    }

    // The structure lists height before width and y before x. The style passed on still has the
    // bits held back above.
    CREATESTRUCTW cs{param, instance, menuOrId,    parent,     height,    width,
                     y,     x,        (LONG)style, windowName, className, exStyle};
    CBT_CREATEWNDW cbt{&cs, HWND_TOP};
    if (CallCbt(HCBT_CREATEWND, (WPARAM)h, (LPARAM)&cbt)) {
        // A non-zero answer from the hook refuses the window. Its procedure has had no message
        // yet, so it gets no WM_NCDESTROY either.
        AbandonWindow(h, false);
        return nullptr;
    }
    {
        Lock lock(s.mu);
        Window* w = Win(h);
        if (!w) return nullptr;
        // The hook may have changed position and size through cs, so the rectangle is set again,
        // with negative sizes taken as 0.
        w->rect = w->client =
            RECT{cs.x, cs.y, cs.x + (cs.cx > 0 ? cs.cx : 0), cs.y + (cs.cy > 0 ? cs.cy : 0)};
    }
    if (!SendMessageW(h, WM_NCCREATE, 0, (LPARAM)&cs)) {
        AbandonWindow(h, true);
        return nullptr;
    }
    RECT rc;
    {
        Lock lock(s.mu);
        Window* w = Win(h);
        if (!w) return nullptr;
        // A copy of the window rectangle, which the WM_NCCALCSIZE handler turns into the client
        // rectangle. The handler works on the copy, outside the lock.
        rc = w->rect;
    }
    SendMessageW(h, WM_NCCALCSIZE, FALSE, (LPARAM)&rc);
    {
        Lock lock(s.mu);
        Window* w = Win(h);
        if (!w) return nullptr;
        w->client = rc;
    }
    if (SendMessageW(h, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        // By now WM_NCCREATE has succeeded, so the normal destruction runs, WM_DESTROY included,
        // unlike the failures above.
        DestroyWindow(h);
        return nullptr;
    }
    RECT client;
    {
        Lock lock(s.mu);
        Window* w = Win(h);
        if (!w) return nullptr;
        client = w->client;
        // Records the client rectangle that the two messages below report.
        w->sentClient = client;
    }
    SendMessageW(h, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(client.right - client.left, client.bottom - client.top));
    SendMessageW(h, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
    if (style & WS_CHILD) ParentNotify(h, WM_CREATE);
    if (show) ShowWindow(h, showCmd);
    // Any of the last messages may have destroyed the window; its handle is then not returned.
    return IsWindow(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    {
        Lock lock(S().mu);
        Window* w = OwnWindowOrError(hwnd, lock);
        if (!w) return FALSE;
        // Teardown is already under way further up the stack, so the call succeeds without asking
        // the hook again.
        if (w->destroying) return TRUE;
    }
    // The hook can refuse, and the window then stays exactly as it was.
    if (CallCbt(HCBT_DESTROYWND, (WPARAM)hwnd, 0)) return FALSE;
    DestroyImpl(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    Lock lock(S().mu);
    return Win(hwnd) != nullptr;
}

BOOL IsWindowVisible(HWND hwnd) {
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    return w && VisibleChain(w);
}

BOOL IsWindowEnabled(HWND hwnd) {
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd) {
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

BOOL IsChild(HWND parent, HWND hwnd) {
    Lock lock(S().mu);
    Window* p = Win(parent);
    Window* w = Win(hwnd);
    if (!p || !w) return FALSE;
    // Climbs only through WS_CHILD windows, so a popup's owner does not count as its parent, nor
    // is a window its own child.
    for (Window* c = w; (c->style & WS_CHILD) && c->parent; c = c->parent)
        if (c->parent == p) return TRUE;
    return FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (processId) *processId = GetCurrentProcessId();
    return w->queue ? w->queue->tid : 0;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LONG GetWindowLongW(HWND hwnd, int index) {
    return (LONG)GetLongImpl(hwnd, index, sizeof(LONG));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
    return (LONG)SetLongImpl(hwnd, index, value, sizeof(LONG));
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    return GetLongImpl(hwnd, index, sizeof(LONG_PTR));
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    return SetLongImpl(hwnd, index, value, sizeof(LONG_PTR));
}

HWND GetDesktopWindow() {
    return S().desktop->handle;
}

HWND GetParent(HWND hwnd) {
    Lock lock(S().mu);
    Window* w = WinOrError(hwnd);
    if (!w) return nullptr;
    // A child directly on the desktop has no parent here. A popup gives its owner if that still
    // exists; an overlapped window gives null even when it is owned.
    if (w->style & WS_CHILD)
        return w->parent && w->parent != S().desktop ? w->parent->handle : nullptr;
    if (w->style & WS_POPUP) return Win(w->owner) ? w->owner : nullptr;
    return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    if (!w || !w->queue) return nullptr;
    switch (flags) {
    case GA_PARENT:
        return w->parent ? w->parent->handle : nullptr;
    case GA_ROOT:
        return RootOf(w)->handle;
    case GA_ROOTOWNER: {
        // Goes by turns from top-level window to owner until one has no living owner: a message
        // box owned by a dialog that the main window owns gives the main window.
        Window* r = RootOf(w);
        while (Window* o = Win(r->owner)) r = RootOf(o);
        return r->handle;
    }
    default:
        return nullptr;
    }
}

// Hides a visible window, moves it and shows it again. Position and size are passed over in both
// steps, so its stored coordinates stay the same numbers under the new parent.
HWND SetParent(HWND hwnd, HWND newParent) {
    State& s = S();
    HWND old;
    bool visible;
    {
        Lock lock(s.mu);
        Window* w = WinOrError(hwnd);
        if (!w) return nullptr;
        Window* np = newParent ? Win(newParent) : s.desktop;
        if (newParent == HWND_MESSAGE) np = s.messageRoot;
        // Moving a window into itself or its own subtree would make a loop in the tree, and the
        // recursive walks would never end.
        if (!np || np == w || IsDescendant(w, np)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Only the thread that owns the window may move it.
        if (w->queue != ThreadQueue(lock)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        old = w->parent->handle;
        visible = (w->style & WS_VISIBLE) != 0;
    }
    if (visible)
        SetWindowPosSameThread(hwnd, nullptr, 0, 0, 0, 0,
                               SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE |
                                   SWP_NOZORDER);
    {
        Lock lock(s.mu);
        Window* w = Win(hwnd);
        // Looked up again, because hiding ran without the lock and either window may have gone
        // since.
        Window* np = newParent == HWND_MESSAGE ? s.messageRoot
                     : newParent               ? Win(newParent)
                                               : s.desktop;
        if (!w || !np) return nullptr;
        UnlinkChild(w);
        w->parent = np;
        LinkChild(np, w, true);
        NoteTopLocked(w);
    }
    if (visible)
        SetWindowPosSameThread(hwnd, nullptr, 0, 0, 0, 0,
                               SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE |
                                   SWP_NOZORDER);
    return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The front of the list is the top of the z-order, so this is the uppermost child.
    if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->handle;
    if (cmd == GW_OWNER) return Win(w->owner) ? w->owner : nullptr;
    // The roots of the tree have no siblings to step through.
    if (!w->parent) return nullptr;
    const auto& sib = w->parent->children;
    size_t at = 0;
    while (at < sib.size() && sib[at] != w) ++at;
    switch (cmd) {
    case GW_HWNDFIRST:
        return sib.front()->handle;
    case GW_HWNDLAST:
        return sib.back()->handle;
    case GW_HWNDNEXT:
        return at + 1 < sib.size() ? sib[at + 1]->handle : nullptr;
    case GW_HWNDPREV:
        return at > 0 && at < sib.size() ? sib[at - 1]->handle : nullptr;
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) {
    return GetWindow(hwnd ? hwnd : GetDesktopWindow(), GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT cmd) {
    return GetWindow(hwnd, cmd);
}

namespace {

// Depth first, each window ahead of its own children: A with children A1 and A2, followed by B,
// gives A, A1, A2, B.
void CollectDescendants(Window* w, std::vector<HWND>& out) {
    for (Window* c : w->children) {
        out.push_back(c->handle);
        CollectDescendants(c, out);
    }
}

// Runs over a copy of the handles without the lock, so the callback may create or destroy windows.
// Those destroyed by an earlier call are skipped; new ones are not seen. FALSE means the callback
// stopped the walk.
BOOL EnumList(const std::vector<HWND>& list, WNDENUMPROC proc, LPARAM param) {
    for (HWND h : list) {
        if (!IsWindow(h)) continue;
        if (!proc(h, param)) return FALSE;
    }
    return TRUE;
}

// A null name matches any window. The stored text is compared, so no message is sent while the
// lock is held.
bool TextMatches(const Window* w, LPCWSTR name) {
    return !name || FoldName(w->text.c_str()) == FoldName(name);
}

bool ClassMatches(const Window* w, LPCWSTR className) {
    if (!className) return true;
    if (IS_INTRESOURCE(className)) return w->cls->atom == (ATOM)(uintptr_t)className;
    return w->cls->folded == FoldName(className);
}

} // namespace

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
    std::vector<HWND> list;
    {
        Lock lock(S().mu);
        for (Window* w : S().desktop->children) list.push_back(w->handle);
    }
    return EnumList(list, proc, param);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
    std::vector<HWND> list;
    {
        Lock lock(S().mu);
        Window* p = parent ? Win(parent) : S().desktop;
        if (!p) return FALSE;
        CollectDescendants(p, list);
    }
    return EnumList(list, proc, param);
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM param) {
    std::vector<HWND> list;
    {
        Lock lock(S().mu);
        // Looks at top-level windows only; children of the thread's windows are not listed.
        for (Window* w : S().desktop->children)
            if (w->queue && w->queue->tid == threadId) list.push_back(w->handle);
    }
    return EnumList(list, proc, param);
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
    State& s = S();
    Lock lock(s.mu);
    Window* p = parent == HWND_MESSAGE ? s.messageRoot : parent ? Win(parent) : s.desktop;
    if (!p) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The search begins just after childAfter. If that is not a direct child of the parent, it
    // never begins and the result is null.
    bool started = childAfter == nullptr;
    for (Window* c : p->children) {
        if (!started) {
            started = c->handle == childAfter;
            continue;
        }
        if (ClassMatches(c, className) && TextMatches(c, windowName)) return c->handle;
    }
    return nullptr;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    return FindWindowExW(nullptr, nullptr, className, windowName);
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    return (BOOL)SendMessageW(hwnd, WM_SETTEXT, 0, (LPARAM)text);
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
    if (!text || maxCount <= 0) return 0;
    // Emptied first, so the caller has a valid string even if the window does not answer the
    // message.
    text[0] = 0;
    return (int)SendMessageW(hwnd, WM_GETTEXT, (WPARAM)maxCount, (LPARAM)text);
}

int GetWindowTextLengthW(HWND hwnd) {
    return (int)SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
}

int GetDlgCtrlID(HWND hwnd) {
    Lock lock(S().mu);
    Window* w = WinOrError(hwnd);
    // For a window that is not a child, the same field holds the menu passed on creation, so it is
    // not given out as an ID.
    if (!w || !(w->style & WS_CHILD)) return 0;
    return (int)w->ctrlId;
}

HWND GetDlgItem(HWND dialog, int id) {
    Lock lock(S().mu);
    Window* d = WinOrError(dialog);
    if (!d) return nullptr;
    // Searches direct children only, from the top of the z-order, so the uppermost of two with the
    // same ID is returned.
    for (Window* c : d->children)
        if ((c->style & WS_CHILD) && (int)c->ctrlId == id) return c->handle;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

LPCWSTR xeport::RegisterLayerClass(LPCWSTR name, WNDPROC proc, UINT style, int wndExtra) {
    static std::mutex mu;
    // Makes the lookup and the registration one step, so two threads asking at once cannot both
    // find the class missing. It is separate from the state's lock, which the calls below take
    // themselves.
    std::lock_guard<std::mutex> lock(mu);
    WNDCLASSEXW have{};
    have.cbSize = sizeof have;
    // A class already found under this name is kept, and the procedure and style given here are
    // then not used.
    if (GetClassInfoExW(nullptr, name, &have)) return name;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Global, because the class is registered without an instance and must be found from any
    // module.
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = wndExtra;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
    return name;
}
