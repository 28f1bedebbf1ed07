// The routing of ATL-style window objects: which object a window belongs to, the
// shared window procedure, and the classes they declare.
#include <xeport/atlwin.h>

#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace xeport::atl {

namespace {

// Held only while the map is read or changed. BoundRoute returns a plain pointer with the lock
// already released, so a Route handler may bind, unbind or create windows without deadlocking on
// this non-recursive mutex.
std::mutex g_lock;
std::unordered_map<HWND, WindowRoute*>& Bound() {
    // Allocated on first use and never deleted, so a message that arrives while static objects are
    // being destroyed still finds a live map.
    static auto* m = new std::unordered_map<HWND, WindowRoute*>;
    return *m;
}

// One slot per thread: a window's first messages reach the thread that creates it, so two threads
// creating windows at once cannot take each other's route.
thread_local WindowRoute* t_creating = nullptr;

} // namespace

WindowRoute* BoundRoute(HWND hwnd) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = Bound().find(hwnd);
    return it == Bound().end() ? nullptr : it->second;
}

void BindRoute(HWND hwnd, WindowRoute* route) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (route)
        Bound()[hwnd] = route;
    else
        Bound().erase(hwnd);
}

void SetCreatingRoute(WindowRoute* route) {
    t_creating = route;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (WindowRoute* r = BoundRoute(hwnd)) return r->Route(hwnd, msg, wParam, lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK StartWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowRoute* r = t_creating;
    if (!r) return DefWindowProcW(hwnd, msg, wParam, lParam);
    // Emptied before any handler runs. Otherwise a child window created inside Started or Route
    // could claim this object's route as its own.
    t_creating = nullptr;
    BindRoute(hwnd, r);
    r->Started(hwnd);
    // Later messages go to WindowProc, which looks the route up by handle. The message in hand has
    // already arrived here, so it is routed directly below.
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)&WindowProc);
    return r->Route(hwnd, msg, wParam, lParam);
}

HWND ReflectionChild(HWND parent, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND child = nullptr;
    switch (msg) {
    // Menus draw and measure through these too; controls of id 0 (a list view's
    // header) are still controls.
    case WM_DRAWITEM:
        if (lParam && ((const DRAWITEMSTRUCT*)lParam)->CtlType != ODT_MENU)
            child = ((const DRAWITEMSTRUCT*)lParam)->hwndItem;
        break;
    case WM_MEASUREITEM:
        // MEASUREITEMSTRUCT carries a control id but no window handle, so the child is looked up
        // by id.
        if (lParam && ((const MEASUREITEMSTRUCT*)lParam)->CtlType != ODT_MENU)
            child = GetDlgItem(parent, (int)((const MEASUREITEMSTRUCT*)lParam)->CtlID);
        break;
    case WM_DELETEITEM:
        if (lParam) child = ((const DELETEITEMSTRUCT*)lParam)->hwndItem;
        break;
    case WM_COMPAREITEM:
        if (lParam) child = ((const COMPAREITEMSTRUCT*)lParam)->hwndItem;
        break;
    case WM_COMMAND:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
        child = (HWND)lParam;
        break;
    case WM_NOTIFY:
        if (lParam) child = ((const NMHDR*)lParam)->hwndFrom;
        break;
    case WM_PARENTNOTIFY:
        if (LOWORD(wParam) == WM_CREATE || LOWORD(wParam) == WM_DESTROY)
            child = (HWND)lParam;
        else
            child = GetDlgItem(parent, HIWORD(wParam));
        break;
    default:
        if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) child = (HWND)lParam;
        break;
    }
    // A null handle, the parent itself or a window already destroyed gives null, so a caller gets
    // either an existing window other than the parent or nothing.
    return child && child != parent && IsWindow(child) ? child : nullptr;
}

} // namespace xeport::atl

ATOM ATL::CWndClassInfo::Register(WNDPROC* superProc) {
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    // Later calls stop here, yet still hand a superclassing caller the original procedure saved by
    // the first. A failed call leaves the atom 0, so the next one tries again.
    if (m_atom) {
        if (m_lpszOrigName && superProc) *superProc = pWndProc;
        return m_atom;
    }
    WNDCLASSEXW wc = m_wc;
    wc.cbSize = sizeof wc;
    if (m_lpszOrigName) {
        WNDCLASSEXW orig{};
        orig.cbSize = sizeof orig;
        if (!GetClassInfoExW(nullptr, m_lpszOrigName, &orig)) return 0;
        // Saved now because wc.lpfnWndProc is replaced by StartWindowProc below; this is the
        // remaining link to the original class's behaviour.
        pWndProc = orig.lpfnWndProc;
        const LPCWSTR name = wc.lpszClassName;
        wc = orig;
        wc.cbSize = sizeof wc;
        wc.lpszClassName = name;
        wc.hInstance = nullptr;
        wc.style &= ~CS_GLOBALCLASS;
    }
    wc.lpfnWndProc = xeport::atl::StartWindowProc;
    // An unnamed class is named after this object's address, which differs between objects alive
    // together. The text lives in the member m_szAutoName, not in the local buffer.
    if (!wc.lpszClassName) {
        char name[40];
        std::snprintf(name, sizeof name, "ATL:%p", (void*)this);
        size_t i = 0;
        for (; name[i] && i + 1 < sizeof m_szAutoName / sizeof m_szAutoName[0]; ++i)
            m_szAutoName[i] = (WCHAR)name[i];
        m_szAutoName[i] = 0;
        wc.lpszClassName = m_szAutoName;
    }
    // A superclass that already copied a cursor from the original class keeps it.
    if (m_lpszCursorID && !wc.hCursor)
        wc.hCursor = LoadCursorW(m_bSystemCursor ? nullptr : wc.hInstance, m_lpszCursorID);
    m_atom = RegisterClassExW(&wc);
    if (!m_atom) {
        // A module unloaded and loaded again finds the class its earlier load left, under
        // the same name: it serves, as long as it routes to the layer's start procedure.
        WNDCLASSEXW known{};
        known.cbSize = sizeof known;
        const ATOM have = (ATOM)GetClassInfoExW(wc.hInstance, wc.lpszClassName, &known);
        if (have && known.lpfnWndProc == xeport::atl::StartWindowProc) m_atom = have;
    }
    if (m_atom && m_lpszOrigName && superProc) *superProc = pWndProc;
    return m_atom;
}
