// The window manager's services to the drawing layer and the display: snapshots of
// the window tree for device contexts and non-client painting, and the driver that
// tells the display what shows on the screen as it changes.
#include <algorithm>
#include <cstring>

#include <xeport/userinput.h>

#include "port/user/state.h"

namespace xeport::wm {

using namespace ui;

// Everything is copied under one hold of the lock, so the rectangles agree with each other. The
// lists in g are appended to, so the caller passes them empty. On false, g is untouched.
bool ReadDcGeometry(HWND hwnd, DWORD dcxFlags, DcGeometry* g) {
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    if (!w || !w->queue) return false;
    Window* root = RootOf(w);
    g->top = root->handle;
    g->topRect = WindowRectOnScreen(root);
    g->windowRect = WindowRectOnScreen(w);
    g->visible = VisibleChain(w) &&
                 ((dcxFlags & DCX_LOCKWINDOWUPDATE) || !LockedForUpdateLocked(w));
    // Climbs from w to its top-level window. The break comes before the parent's client area is
    // noted, so a child of a top-level window gives two handles and one rectangle, and a top-level
    // window one handle and none.
    for (Window* c = w; c; c = c->parent) {
        g->chain.push_back(c->handle);
        if (c == root) break;
        Window* p = c->parent;
        g->within.push_back(ClientRectOnScreen(p));
        // DCX_CLIPSIBLINGS counts for w alone; an ancestor is clipped by its siblings only through
        // its own WS_CLIPSIBLINGS.
        const bool clipSiblings =
            (c->style & WS_CLIPSIBLINGS) || (c == w && (dcxFlags & DCX_CLIPSIBLINGS));
        if (!clipSiblings) continue;
        // A WS_EX_TRANSPARENT window is never clipped out of its siblings or its
        // parent: what lies beneath shows through it.
        for (Window* s : p->children) {
            // Children stand topmost first, so the siblings before c lie above it and those after
            // it cover nothing of it.
            if (s == c) break;
            if ((s->style & WS_VISIBLE) && !(s->exStyle & WS_EX_TRANSPARENT))
                g->minus.push_back(WindowRectOnScreen(s));
        }
    }
    if ((w->style & WS_CLIPCHILDREN) || (dcxFlags & DCX_CLIPCHILDREN))
        for (Window* c : w->children)
            if ((c->style & WS_VISIBLE) && !(c->exStyle & WS_EX_TRANSPARENT))
                g->minus.push_back(WindowRectOnScreen(c));
    return true;
}

void ReadScreen(std::vector<TopWindow>* tops, RECT* screen) {
    Lock lock(S().mu);
    State& st = S();
    *screen = st.monitors[0].monitor;
    // Grows the first monitor's rectangle to the box around them all: 0..1024 beside 1024..2048
    // gives 0..2048.
    for (const DisplayMonitor& m : st.monitors) {
        screen->left = std::min(screen->left, m.monitor.left);
        screen->top = std::min(screen->top, m.monitor.top);
        screen->right = std::max(screen->right, m.monitor.right);
        screen->bottom = std::max(screen->bottom, m.monitor.bottom);
    }
    for (Window* w : st.desktop->children)
        if (w->queue && (w->style & WS_VISIBLE)) tops->push_back(TopWindow{w->handle, w->rect});
}

bool WindowInTop(HWND hwnd, HWND* top, RECT* inTop) {
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    if (!w || !w->queue) return false;
    Window* root = RootOf(w);
    *top = root->handle;
    const RECT rr = WindowRectOnScreen(root), wr = WindowRectOnScreen(w);
    *inTop = RECT{wr.left - rr.left, wr.top - rr.top, wr.right - rr.left, wr.bottom - rr.top};
    return true;
}

bool IsThreadWindow(HWND hwnd) {
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    return w && w->queue;
}

void SetPassesMouse(HWND hwnd, bool passes) {
    Lock lock(S().mu);
    if (Window* w = Win(hwnd)) w->passesMouse = passes;
}

bool ReadNonClient(HWND hwnd, int activeState, NonClient* n) {
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    if (!w || !w->queue) return false;
    n->style = w->style;
    n->exStyle = w->exStyle;
    // Both rectangles are moved so that the window's corner is 0,0: a window at 100,100 whose
    // client area starts at 104,123 gets a client rectangle starting at 4,23.
    const RECT wr = WindowRectOnScreen(w), cr = ClientRectOnScreen(w);
    n->window = RECT{0, 0, wr.right - wr.left, wr.bottom - wr.top};
    n->client = RECT{cr.left - wr.left, cr.top - wr.top, cr.right - wr.left, cr.bottom - wr.top};
    n->text = w->text;
    n->hbar = w->hbar;
    n->vbar = w->vbar;
    // A negative activeState asks for the real state; 0 and above force it.
    n->active = activeState >= 0
                    ? activeState != 0
                    : (w->queue->active == RootOf(w)->handle || S().foreground == hwnd);
    n->icon = CaptionIconLocked(w);
    LayoutCaption(w->style, w->exStyle, n->window.right, n->window.bottom,
                  w->iconSmall || w->iconBig, &n->caption);
    n->pressed = w->ncPressed;
    n->closeDisabled = w->cls && (w->cls->style & CS_NOCLOSE);
    return true;
}

// Prefers the focus of the thread that owns the foreground window, then takes a live focus from
// whichever queue the unordered map yields first.
HWND KeyboardFocus() {
    Lock lock(S().mu);
    State& s = S();
    Window* fg = Win(s.foreground);
    if (fg && fg->queue && fg->queue->focus) return fg->queue->focus;
    for (auto& [tid, q] : s.queues)
        if (Win(q->focus)) return q->focus;
    return nullptr;
}

WCHAR CharOfKey(UINT vk) {
    BYTE keys[256];
    {
        // The copy lets CharFromKey run without the lock on one consistent set of key states.
        Lock lock(S().mu);
        std::memcpy(keys, S().asyncKeys, sizeof keys);
    }
    return CharFromKey(vk, keys);
}

void SetDriver(Driver* driver) {
    State& s = S();
    Lock lock(s.mu);
    s.driver = driver;
    s.driverCursor = (UINT)-1;
    // With the views and the cursor id forgotten, the notes below find nothing already told and
    // report the current state to the new driver in full.
    for (Window* w : s.desktop->children) w->driverView = DriverView{};
    if (!driver) return;
    for (Window* w : s.desktop->children) NoteTopLocked(w);
    NoteCursorLocked();
    NoteClipboardLocked();
}

} // namespace xeport::wm

namespace xeport::ui {

// The driver is called with the lock held, so it must not call back into code that takes the lock.
void NoteTopLocked(Window* w) {
    State& s = S();
    if (!s.driver) return;
    DriverView& v = w->driverView;
    if (w->parent != s.desktop || !w->queue) {
        if (v.told) s.driver->TopGone(w->handle);
        v = DriverView{};
        return;
    }
    const RECT r = WindowRectOnScreen(w);
    const bool shown =
        VisibleChain(w) && !(w->style & WS_MINIMIZE) && r.right > r.left && r.bottom > r.top;
    // A window the display never heard of stays unmentioned while hidden. Once told, hiding it is
    // reported with shown false and the view stays told.
    if (!v.told && !shown) return;
    DisplayTopLook look = TopLookLocked(w);
    if (v.told && v.shown == shown && v.screen.left == r.left && v.screen.top == r.top &&
        v.screen.right == r.right && v.screen.bottom == r.bottom && v.look == look)
        return;
    v = DriverView{true, shown, r, look};
    s.driver->TopChanged(w->handle, r, shown, look);
}

void NoteGoneLocked(Window* w) {
    State& s = S();
    if (s.driver && w->driverView.told) s.driver->TopGone(w->handle);
    w->driverView = DriverView{};
}

void NoteCursorLocked() {
    State& s = S();
    if (!s.driver) return;
    const UINT shape = CursorResourceId(s.cursor);
    // A negative show count gives 0, and a cursor whose resource id comes back as 0 is reported as
    // 32512.
    const UINT id = s.cursorShow < 0 ? 0 : shape ? shape : 32512;
    if (id == s.driverCursor) return;
    s.driverCursor = id;
    s.driver->CursorChanged(id);
}

void NoteClipboardLocked() {
    if (S().driver) S().driver->ClipboardChanged();
}

} // namespace xeport::ui
