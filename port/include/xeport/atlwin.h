// ATL-style window classes: CWindow over a handle, CWindowImpl with a message map
// of its own, window classes declared in the class, subclassing, reflection of
// child notifications and the final message.
//
// Routing. A window made (Create) or subclassed (SubclassWindow) by a CWindowImpl
// gets the layer's shared window procedure, which finds the object bound to the
// window and hands it the message: ProcessWindowMessage (the BEGIN_MSG_MAP table)
// first; what it does not handle goes to DefWindowProc, the procedure the window
// had before (or the class's original procedure for a superclass, or
// DefWindowProcW). A second CWindowImpl subclassing the same window passes what
// it does not handle to the first. After WM_NCDESTROY the object lets go of the
// window and OnFinalMessage runs, once the outermost message it was handling
// returns (a window destroyed inside one of its own handlers is finished after
// that handler).
//
// Reflection. REFLECT_NOTIFICATIONS() in a parent's map sends a child's
// notification (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_CTLCOLOR*, …) back to the
// child as the message plus OCM__BASE; DEFAULT_REFLECTION_HANDLER() in the child's
// map gives a reflected message nobody handled to DefWindowProcW as the message it
// reflects.
#pragma once

#include "xeport/user.h"
#include "xeport/userinput.h"
#include "xeport/userpaint.h"
#include "xeport/winmsg.h"

namespace xeport::atl {

// What the shared window procedure calls on the object bound to a window.
class XE_PORT_UI_API WindowRoute {
public:
    virtual ~WindowRoute() = default;
    // Called for window messages and also directly by a later object on the same window, whose
    // DefWindowProc passes on what it did not handle. The return value is the answer to the
    // message either way.
    virtual LRESULT Route(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    // The window being made for the object got its first message.
    virtual void Started(HWND hwnd) = 0;
};

// The shared window procedure, and the one a class of a CWindowImpl starts with.
XE_PORT_UI_API LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
XE_PORT_UI_API LRESULT CALLBACK StartWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The object bound to a window (null for none), and binding it.
XE_PORT_UI_API WindowRoute* BoundRoute(HWND hwnd);
// A null route unbinds the window. Route does that at the end of the window's life, and
// UnsubclassWindow does it when there was no earlier object to put back.
XE_PORT_UI_API void BindRoute(HWND hwnd, WindowRoute* route);
// The object the next window made on this thread is for (taken by StartWindowProc).
XE_PORT_UI_API void SetCreatingRoute(WindowRoute* route);

// The child a parent's notification concerns, or null.
XE_PORT_UI_API HWND ReflectionChild(HWND parent, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace xeport::atl

namespace ATL {

// A rectangle or a pointer to one; a menu or a control id.
struct _U_RECT {
    // The constructors are not explicit, so nullptr, a RECT pointer or a RECT can be passed where
    // a rectangle is expected. Only the address is kept, so the rectangle must live until the call
    // is over.
    _U_RECT(LPRECT p) : m_lpRect(p) {}
    _U_RECT(RECT& r) : m_lpRect(&r) {}
    LPRECT m_lpRect;
};
// CreateWindowExW takes a child's control id in the same parameter as a menu, so an id is widened
// to pointer size and stored as an HMENU. The defaults below write 0U because it matches the UINT
// constructor exactly, while a plain 0 converts to a handle and to a UINT equally well.
struct _U_MENUorID {
    _U_MENUorID(HMENU h) : m_hMenu(h) {}
    _U_MENUorID(UINT id) : m_hMenu((HMENU)(UINT_PTR)id) {}
    HMENU m_hMenu;
};

// Holds a handle without owning it: there is no destructor that destroys the window, and copies
// refer to the same one. The methods do not check for a null handle before they pass it to the
// system call.
class CWindow {
public:
    HWND m_hWnd = nullptr;

    CWindow(HWND hwnd = nullptr) : m_hWnd(hwnd) {}
    CWindow& operator=(HWND hwnd) {
        m_hWnd = hwnd;
        return *this;
    }
    operator HWND() const { return m_hWnd; }
    // Null means there is no existing window class to build on. CWindowImpl reads this from its
    // base to choose between a plain class and a superclass.
    static LPCWSTR GetWndClassName() { return nullptr; }

    void Attach(HWND hwnd) { m_hWnd = hwnd; }
    HWND Detach() {
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        return h;
    }
    // Replaces the held handle, with null when creation fails, and does not destroy a window held
    // before. The style goes through as given, with no defaults from window traits.
    HWND Create(LPCWSTR className, HWND parent, _U_RECT rect = nullptr, LPCWSTR name = nullptr,
                DWORD style = 0, DWORD exStyle = 0, _U_MENUorID menuOrId = 0U,
                LPVOID param = nullptr) {
        const RECT r = rect.m_lpRect ? *rect.m_lpRect : RECT{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
        // The size is chosen apart from the position because CW_USEDEFAULT is the lowest int, so 0
        // - CW_USEDEFAULT would overflow. A given rectangle {10, 20, 110, 70} becomes position 10,
        // 20 and size 100 by 50.
        const bool dflt = !rect.m_lpRect;
        m_hWnd = ::CreateWindowExW(
            exStyle, className, name, style, r.left, r.top, dflt ? CW_USEDEFAULT : r.right - r.left,
            dflt ? CW_USEDEFAULT : r.bottom - r.top, parent, menuOrId.m_hMenu, nullptr, param);
        return m_hWnd;
    }
    // The handle is cleared only on success, so after a failure the object still refers to the
    // living window.
    BOOL DestroyWindow() {
        if (!::DestroyWindow(m_hWnd)) return FALSE;
        m_hWnd = nullptr;
        return TRUE;
    }
    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }

    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, msg, wParam, lParam);
    }
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::PostMessageW(m_hWnd, msg, wParam, lParam);
    }

    DWORD GetStyle() const { return (DWORD)::GetWindowLongW(m_hWnd, GWL_STYLE); }
    DWORD GetExStyle() const { return (DWORD)::GetWindowLongW(m_hWnd, GWL_EXSTYLE); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0) {
        return Modify(GWL_STYLE, remove, add, flags);
    }
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0) {
        return Modify(GWL_EXSTYLE, remove, add, flags);
    }
    LONG GetWindowLong(int index) const { return ::GetWindowLongW(m_hWnd, index); }
    LONG SetWindowLong(int index, LONG value) { return ::SetWindowLongW(m_hWnd, index, value); }
    LONG_PTR GetWindowLongPtr(int index) const { return ::GetWindowLongPtrW(m_hWnd, index); }
    LONG_PTR SetWindowLongPtr(int index, LONG_PTR value) {
        return ::SetWindowLongPtrW(m_hWnd, index, value);
    }

    BOOL SetWindowText(LPCWSTR text) { return ::SetWindowTextW(m_hWnd, text); }
    int GetWindowText(LPWSTR text, int maxCount) const {
        return ::GetWindowTextW(m_hWnd, text, maxCount);
    }
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    void SetFont(HFONT font, BOOL redraw = TRUE) {
        ::SendMessageW(m_hWnd, WM_SETFONT, (WPARAM)font, MAKELPARAM(redraw, 0));
    }
    HFONT GetFont() const { return (HFONT)::SendMessageW(m_hWnd, WM_GETFONT, 0, 0); }

    BOOL GetClientRect(LPRECT rect) const { return ::GetClientRect(m_hWnd, rect); }
    BOOL GetWindowRect(LPRECT rect) const { return ::GetWindowRect(m_hWnd, rect); }
    BOOL ClientToScreen(LPPOINT pt) const { return ::ClientToScreen(m_hWnd, pt); }
    // A RECT is laid out as two points, so one call maps both corners. MapWindowPoints returns the
    // packed offset, which is 0 when the client area starts at the screen's origin, and that is no
    // failure; hence the result is TRUE whatever the call returns.
    BOOL ClientToScreen(LPRECT rect) const {
        return ::MapWindowPoints(m_hWnd, nullptr, (LPPOINT)rect, 2) || TRUE;
    }
    BOOL ScreenToClient(LPPOINT pt) const { return ::ScreenToClient(m_hWnd, pt); }
    // The way back from screen to client coordinates, with the same fixed TRUE, since an offset of
    // 0 is a valid mapping.
    BOOL ScreenToClient(LPRECT rect) const {
        return ::MapWindowPoints(nullptr, m_hWnd, (LPPOINT)rect, 2) || TRUE;
    }
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
        return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    // Takes edges and passes a size: {10, 20, 110, 70} moves the window to 10, 20 with width 100
    // and height 50. For a child window the position is in the parent's client coordinates.
    BOOL MoveWindow(const RECT* rect, BOOL repaint = TRUE) {
        return ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left,
                            rect->bottom - rect->top, repaint);
    }
    BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) {
        return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
    }
    BOOL SetWindowPos(HWND after, const RECT* rect, UINT flags) {
        return ::SetWindowPos(m_hWnd, after, rect->left, rect->top, rect->right - rect->left,
                              rect->bottom - rect->top, flags);
    }
    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    // Returns the window that had the focus before, not this one; the wrapper holds null when
    // there was none.
    CWindow SetFocus() { return CWindow(::SetFocus(m_hWnd)); }
    CWindow GetParent() const { return CWindow(::GetParent(m_hWnd)); }
    CWindow SetParent(HWND parent) { return CWindow(::SetParent(m_hWnd, parent)); }
    BOOL IsChild(HWND hwnd) const { return ::IsChild(m_hWnd, hwnd); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    // The return value is the former id, so 0 may mean either a failure or a window whose id was
    // 0.
    int SetDlgCtrlID(int id) { return (int)::SetWindowLongPtrW(m_hWnd, GWLP_ID, id); }
    CWindow GetDlgItem(int id) const { return CWindow(::GetDlgItem(m_hWnd, id)); }
    CWindow SetCapture() { return CWindow(::SetCapture(m_hWnd)); }

    // The null rectangle marks the whole client area. Painting waits for the next WM_PAINT, unlike
    // RedrawWindow below, whose default flags paint before it returns.
    BOOL Invalidate(BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, nullptr, erase); }
    BOOL InvalidateRect(const RECT* rect, BOOL erase = TRUE) {
        return ::InvalidateRect(m_hWnd, rect, erase);
    }
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(const RECT* rect = nullptr, HRGN region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
        return ::RedrawWindow(m_hWnd, rect, region, flags);
    }
    // Turning redraw back on does not by itself repaint what changed in the meantime, so callers
    // normally follow it with Invalidate.
    void SetRedraw(BOOL redraw = TRUE) { ::SendMessageW(m_hWnd, WM_SETREDRAW, (WPARAM)redraw, 0); }
    // Each device context obtained here has to be given back with ReleaseDC.
    HDC GetDC() { return ::GetDC(m_hWnd); }
    int ReleaseDC(HDC dc) { return ::ReleaseDC(m_hWnd, dc); }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) {
        return ::SetTimer(m_hWnd, id, elapse, proc);
    }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    int GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }

private:
    // Bits are removed first and added second, so a bit in both masks ends up set. With old
    // 0x50000000, remove 0x10000000 and add 0x00800000 the new value is 0x40800000.
    BOOL Modify(int index, DWORD remove, DWORD add, UINT flags) {
        const DWORD old = (DWORD)::GetWindowLongW(m_hWnd, index);
        const DWORD now = (old & ~remove) | add;
        // FALSE means that nothing had to change. In that case the flags are ignored too, so no
        // SetWindowPos follows.
        if (now == old) return FALSE;
        ::SetWindowLongW(m_hWnd, index, (LONG)now);
        // Windows caches frame data, so a changed border or caption shows only after SetWindowPos
        // with SWP_FRAMECHANGED, which the caller passes in flags. The fixed flags keep size,
        // position, z-order and activation as they are.
        if (flags)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
        return TRUE;
    }
};

// Default styles for a kind of window. A style of 0 counts as "not given", so a caller cannot ask
// for a true 0 where the default is nonzero; a nonzero style replaces the default as a whole and
// is not merged with it.
template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0> class CWinTraits {
public:
    static DWORD GetWndStyle(DWORD style) { return style == 0 ? t_dwStyle : style; }
    static DWORD GetWndExStyle(DWORD exStyle) { return exStyle == 0 ? t_dwExStyle : exStyle; }
};
typedef CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0> CControlWinTraits;
typedef CWinTraits<WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                   WS_EX_APPWINDOW | WS_EX_WINDOWEDGE>
    CFrameWinTraits;
// Has no defaults to add, so the caller's styles reach the window unchanged, 0 included.
typedef CWinTraits<0, 0> CNullTraits;

// A class registered on first use: made from m_wc, or as a superclass of
// m_lpszOrigName (whose procedure then becomes the default one).
struct XE_PORT_UI_API CWndClassInfo {
    WNDCLASSEXW m_wc;
    // Null for a class of its own; a name here makes the class a superclass of that one.
    LPCWSTR m_lpszOrigName;
    WNDPROC pWndProc;
    LPCWSTR m_lpszCursorID;
    BOOL m_bSystemCursor;
    // Starts at 0 in the initializers of this header, which is also the value that makes Create
    // give up.
    ATOM m_atom;
    WCHAR m_szAutoName[40];
    // The class atom (0 when it cannot be registered); *superProc gets the
    // original class's procedure of a superclass. A class of the name that routes to
    // the layer's start procedure already (left by an earlier load of the same module)
    // is taken as it is; one of another procedure is not.
    ATOM Register(WNDPROC* superProc);
};

// The info is a local static, so the windows of one C++ class share one record. The background is
// a system color index plus one, as WNDCLASSEXW wants it: COLOR_WINDOW, 5, becomes 6, and -1
// becomes a null brush, which leaves the background unerased. The start procedure is named here so
// that a new window's first message can be matched with its object.
#define DECLARE_WND_CLASS_EX(WndClassName, style, bkgnd)                                           \
    static ATL::CWndClassInfo& GetWndClassInfo() {                                                 \
        static ATL::CWndClassInfo wc = {                                                           \
            {sizeof(WNDCLASSEXW), (UINT)(style), xeport::atl::StartWindowProc, 0, 0, nullptr,      \
             nullptr, nullptr, (HBRUSH)(INT_PTR)((bkgnd) + 1), nullptr, WndClassName, nullptr},    \
            nullptr,                                                                               \
            nullptr,                                                                               \
            IDC_ARROW,                                                                             \
            TRUE,                                                                                  \
            0,                                                                                     \
            {0}};                                                                                  \
        return wc;                                                                                 \
    }
#define DECLARE_WND_CLASS(WndClassName)                                                            \
    DECLARE_WND_CLASS_EX(WndClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)
// Gives only the new name, the original name and the start procedure; style, cursor and brush are
// left empty. What the map does not handle goes on to the original class, whose procedure Create
// receives from Register.
#define DECLARE_WND_SUPERCLASS(WndClassName, OrigWndClassName)                                     \
    static ATL::CWndClassInfo& GetWndClassInfo() {                                                 \
        static ATL::CWndClassInfo wc = {{sizeof(WNDCLASSEXW), 0, xeport::atl::StartWindowProc, 0,  \
                                         0, nullptr, nullptr, nullptr, nullptr, nullptr,           \
                                         WndClassName, nullptr},                                   \
                                        OrigWndClassName,                                          \
                                        nullptr,                                                   \
                                        nullptr,                                                   \
                                        TRUE,                                                      \
                                        0,                                                         \
                                        {0}};                                                      \
        return wc;                                                                                 \
    }

// The message map a window object answers.
class CMessageMap {
public:
    virtual ~CMessageMap() = default;
    // TRUE means that lResult holds the answer; on FALSE lResult is to be ignored, since a row may
    // have written to it before declining. dwMsgMapID selects a section of the map: 0 for the main
    // one, other numbers for those opened by ALT_MSG_MAP.
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                      LRESULT& lResult, DWORD dwMsgMapID = 0) = 0;
};

template <class TBase = CWindow> class CWindowImplRoot : public TBase, public CMessageMap {
public:
    // Points to a MSG on the stack of the running Route call, so it is valid only while a message
    // is being handled and must not be kept. It is null outside of that.
    const MSG* m_pCurrentMsg = nullptr;

    // Sends a child's notification back to the child; bHandled FALSE when none.
    LRESULT ReflectNotifications(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
        HWND child = xeport::atl::ReflectionChild(this->m_hWnd, uMsg, wParam, lParam);
        if (!child) {
            // Makes the row that called this decline, so the rows below and then the default
            // procedure get the message. The 1 does not survive: a later row or the default result
            // replaces it.
            bHandled = FALSE;
            return 1;
        }
        // bHandled stays TRUE, so the child's result is the parent's answer even if the child did
        // nothing with it. With OCM__BASE at 0x2000, WM_COMMAND (0x0111) arrives as 0x2111.
        return ::SendMessageW(child, OCM__BASE + uMsg, wParam, lParam);
    }
    // Passes a notification on to the parent.
    LRESULT ForwardNotifications(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
        // These messages are the ones a control sends its parent. Others must not be forwarded,
        // because they concern this window itself, such as its own painting or sizing.
        switch (uMsg) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_PARENTNOTIFY:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_COMPAREITEM:
        case WM_DELETEITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            // The message goes up unchanged, so the grandparent sees the control's own id and
            // handle as if the control were its direct child.
            return ::SendMessageW(::GetParent(this->m_hWnd), uMsg, wParam, lParam);
        default:
            bHandled = FALSE;
            return 0;
        }
    }
    // A reflected message nobody handled, as the message it reflects.
    static BOOL DefaultReflectionHandler(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                         LRESULT& lResult) {
        // Accepts only the block of WM_USER numbers that starts at OCM__BASE, 0x2000 to 0x23FF.
        // This keeps the subtraction below from wrapping and leaves ordinary messages to the rest
        // of the map.
        if (uMsg < OCM__BASE || uMsg >= OCM__BASE + WM_USER) return FALSE;
        // DefWindowProcW is called directly and not the control's own procedure, since the message
        // was meant for a parent. For a reflected WM_CTLCOLORSTATIC the result is the default
        // brush, which travels back through the parent to the control.
        lResult = ::DefWindowProcW(hWnd, uMsg - OCM__BASE, wParam, lParam);
        return TRUE;
    }
};

template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImplBaseT : public CWindowImplRoot<TBase>, public xeport::atl::WindowRoute {
public:
    // Where unhandled messages go when there is no earlier object. SubclassWindow and the class
    // registration in CWindowImpl::Create replace it.
    WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;

    // Static and not virtual: CWindowImpl::Create calls it through T, so a derived class changes
    // its styles by declaring a function of the same name.
    static DWORD GetWndStyle(DWORD style) { return TWinTraits::GetWndStyle(style); }
    static DWORD GetWndExStyle(DWORD exStyle) { return TWinTraits::GetWndExStyle(exStyle); }

    // SubclassWindow and UnsubclassWindow compare this pointer with the window's current
    // procedure, so an override has to return the same one for as long as the object is attached.
    virtual WNDPROC GetWindowProc() { return xeport::atl::WindowProc; }
    // Runs with m_hWnd already null and the handle of the destroyed window as its argument. It is
    // the place for an object made with new to delete itself.
    virtual void OnFinalMessage(HWND) {}

    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) {
        // The earlier object must be called directly. Its window procedure is the same shared one,
        // which looks up the object bound to the window; that is now this object, so calling the
        // procedure would come back here without end.
        if (m_pPrevious) return m_pPrevious->Route(this->m_hWnd, uMsg, wParam, lParam);
        return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, uMsg, wParam, lParam);
    }
    LRESULT DefWindowProc() {
        // Repeats the message as it arrived, not as a handler may have changed its own copies of
        // the parameters. Outside of a message there is nothing to pass on and the result is 0.
        const MSG* m = this->m_pCurrentMsg;
        return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
    }

    // Takes over an existing window: its procedure becomes the default one.
    BOOL SubclassWindow(HWND hwnd) {
        // One object serves one window at a time, so an object that already has a window is
        // refused, as is a handle that is not a window.
        if (this->m_hWnd || !::IsWindow(hwnd)) return FALSE;
        const WNDPROC old = (WNDPROC)::GetWindowLongPtrW(hwnd, GWLP_WNDPROC);
        // The layer's own procedure on the window means another object may be there already. It
        // has to be read before BindRoute replaces the binding, or the chain to it would be lost.
        m_pPrevious = old == GetWindowProc() ? xeport::atl::BoundRoute(hwnd) : nullptr;
        // Bound before the procedure is swapped, so the shared procedure finds an object from the
        // first message it gets.
        xeport::atl::BindRoute(hwnd, this);
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)GetWindowProc());
        // With an earlier object in place this is not called for messages; it is kept so that
        // UnsubclassWindow can put it back.
        m_pfnSuperWindowProc = old;
        this->m_hWnd = hwnd;
        return TRUE;
    }
    // Gives the window back its procedure; fails when another object took the
    // window after this one, unless forced.
    HWND UnsubclassWindow(BOOL force = FALSE) {
        HWND h = this->m_hWnd;
        if (!h) return nullptr;
        // Both must hold: another object of this layer would change the binding, while a foreign
        // subclass would change the procedure. Objects stacked on one window therefore have to
        // leave in the reverse order of their arrival. A refusal returns null and changes nothing.
        const bool ours = xeport::atl::BoundRoute(h) == this &&
                          (WNDPROC)::GetWindowLongPtrW(h, GWLP_WNDPROC) == GetWindowProc();
        if (!ours && !force) return nullptr;
        ::SetWindowLongPtrW(h, GWLP_WNDPROC, (LONG_PTR)m_pfnSuperWindowProc);
        // With an earlier object the procedure put back is the shared one again, so it is this
        // binding that returns the messages to that object. Without one it is null and the window
        // is unbound.
        xeport::atl::BindRoute(h, m_pPrevious);
        m_pPrevious = nullptr;
        m_pfnSuperWindowProc = ::DefWindowProcW;
        this->m_hWnd = nullptr;
        return h;
    }

    HWND Create(HWND parent, _U_RECT rect, LPCWSTR name, DWORD style, DWORD exStyle,
                _U_MENUorID menuOrId, ATOM atom, LPVOID param) {
        // An atom of 0 means that the class could not be registered. An object that still has a
        // window gets no second one, since m_hWnd and the chain describe a single window.
        if (!atom || this->m_hWnd) return nullptr;
        const RECT r = rect.m_lpRect ? *rect.m_lpRect : RECT{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
        const bool dflt = !rect.m_lpRect;
        // Must come before CreateWindowExW, which sends WM_NCCREATE, WM_CREATE and others before
        // it returns; the start procedure needs the object for the first of them.
        xeport::atl::SetCreatingRoute(this);
        HWND h = ::CreateWindowExW(exStyle, MAKEINTATOM(atom), name, style, r.left, r.top,
                                   dflt ? CW_USEDEFAULT : r.right - r.left,
                                   dflt ? CW_USEDEFAULT : r.bottom - r.top, parent,
                                   menuOrId.m_hMenu, nullptr, param);
        // Clears the slot in case creation failed before a first message took it, otherwise the
        // next window made on this thread would be given to this object.
        xeport::atl::SetCreatingRoute(nullptr);
        // m_hWnd was set by Started during the call and is not touched here. If WM_CREATE refuses
        // the window, it is destroyed inside the call, and OnFinalMessage may already have deleted
        // the object.
        return h;
    }

    // Can be entered again while a handler runs, as handlers send messages and destroy windows.
    // The state is therefore kept in locals and a depth count, and the end of the window is dealt
    // with only by the outermost call.
    LRESULT Route(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Only the message and its parameters are real; time and cursor position are filled with
        // zeros.
        MSG m{hwnd, msg, wParam, lParam, 0, {0, 0}};
        // Remembered so that after a nested message the outer handler finds its own one again, for
        // instance when it calls DefWindowProc() without arguments.
        const MSG* before = this->m_pCurrentMsg;
        this->m_pCurrentMsg = &m;
        ++m_depth;
        LRESULT result = 0;
        if (!this->ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0))
            result = DefWindowProc(msg, wParam, lParam);
        --m_depth;
        this->m_pCurrentMsg = before;
        // Only noted here, after the map and the default procedure have seen WM_NCDESTROY, because
        // outer calls may still be using the object.
        if (msg == WM_NCDESTROY) m_destroyed = true;
        // If a WM_CLOSE handler at depth 1 destroys the window, WM_NCDESTROY runs at depth 2 and
        // drops back to 1, so this is skipped. When the WM_CLOSE call reaches 0, the flag is still
        // set and the clean-up runs. Until then m_hWnd keeps the handle of the dead window.
        if (m_destroyed && m_depth == 0) {
            // The window is gone: nothing stays bound to its handle.
            m_destroyed = false;
            // An earlier object in a chain gets here while a later one is bound. It must leave
            // that binding alone; the later object removes it when its own Route ends.
            if (xeport::atl::BoundRoute(hwnd) == this) xeport::atl::BindRoute(hwnd, nullptr);
            m_pPrevious = nullptr;
            this->m_hWnd = nullptr;
            OnFinalMessage(hwnd); // may delete this
        }
        // Comes from a local, as the object may be gone by now. No member may be used after
        // OnFinalMessage.
        return result;
    }
    // Sets the handle while CreateWindowExW is still running, so a WM_CREATE handler can already
    // use the CWindow methods.
    void Started(HWND hwnd) override { this->m_hWnd = hwnd; }

private:
    xeport::atl::WindowRoute* m_pPrevious = nullptr; // an earlier object on the same window
    // Number of Route calls of this object that are running now, one inside the other.
    int m_depth = 0;
    // Set by WM_NCDESTROY and cleared by the clean-up, so the object can take another window
    // afterwards.
    bool m_destroyed = false;
};

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase, TWinTraits> {
public:
    // Used unless T declares its own with one of the macros above, which then hides this one. As T
    // is a template argument, classes that differ in T do not share the record.
    static ATL::CWndClassInfo& GetWndClassInfo() {
        static ATL::CWndClassInfo wc = {{sizeof(WNDCLASSEXW), CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                                         xeport::atl::StartWindowProc, 0, 0, nullptr, nullptr,
                                         nullptr, (HBRUSH)(INT_PTR)6 /* COLOR_WINDOW + 1 */,
                                         nullptr, nullptr, nullptr},
                                        TBase::GetWndClassName(),
                                        nullptr,
                                        IDC_ARROW,
                                        TRUE,
                                        0,
                                        {0}};
        return wc;
    }

    HWND Create(HWND parent, _U_RECT rect = nullptr, LPCWSTR name = nullptr, DWORD style = 0,
                DWORD exStyle = 0, _U_MENUorID menuOrId = 0U, LPVOID param = nullptr) {
        // Called through T so that the class info and styles declared in the derived class are
        // used; these functions are static and a plain call would find the ones of the base.
        ATL::CWndClassInfo& info = T::GetWndClassInfo();
        // Reset first, since an earlier window of this object may have left the procedure of a
        // control here. Register then writes the original procedure for a superclass.
        this->m_pfnSuperWindowProc = ::DefWindowProcW;
        const ATOM atom = info.Register(&this->m_pfnSuperWindowProc);
        return CWindowImplBaseT<TBase, TWinTraits>::Create(
            parent, rect, name, T::GetWndStyle(style), T::GetWndExStyle(exStyle), menuOrId, atom,
            param);
    }
};

} // namespace ATL

// Message maps: BEGIN_MSG_MAP(class) rows… END_MSG_MAP(). A row whose handler
// leaves bHandled TRUE answers the message; FALSE lets the rows below and the
// default procedure have it.
#define BEGIN_MSG_MAP(theClass)                                                                    \
public:                                                                                            \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,                  \
                              LRESULT& lResult, DWORD dwMsgMapID = 0) override {                   \
        BOOL bHandled = TRUE;                                                                      \
        (void)hWnd;                                                                                \
        (void)uMsg;                                                                                \
        (void)wParam;                                                                              \
        (void)lParam;                                                                              \
        (void)lResult;                                                                             \
        (void)bHandled;                                                                            \
        switch (dwMsgMapID) {                                                                      \
        case 0:

// Ends the section before it and starts another. Rows below it are reached only by a caller that
// passes this number, such as CHAIN_MSG_MAP_ALT, since Route asks for map 0.
#define ALT_MSG_MAP(msgMapID)                                                                      \
    break;                                                                                         \
    case msgMapID:

// FALSE is returned when the rows of a section are used up and also for a section number the map
// does not have.
#define END_MSG_MAP()                                                                              \
    break;                                                                                         \
    default:                                                                                       \
        break;                                                                                     \
        }                                                                                          \
        return FALSE;                                                                              \
        }

// bHandled is set again for every matching row because an earlier one may have left it FALSE; a
// handler writes to it only to decline. Rows are tried from top to bottom, so an earlier row that
// accepts a message hides the later ones.
#define XE_ATL_ROW(test, call)                                                                     \
    if (test) {                                                                                    \
        bHandled = TRUE;                                                                           \
        lResult = call;                                                                            \
        if (bHandled) return TRUE;                                                                 \
    }

// LRESULT func(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
#define MESSAGE_HANDLER(msg, func)                                                                 \
    XE_ATL_ROW(uMsg == (UINT)(msg), func(uMsg, wParam, lParam, bHandled))
// Both ends belong to the range.
#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)                                             \
    XE_ATL_ROW(uMsg >= (UINT)(msgFirst) && uMsg <= (UINT)(msgLast),                                \
               func(uMsg, wParam, lParam, bHandled))

// LRESULT func(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled)
#define XE_ATL_COMMAND(msg, test, func)                                                            \
    XE_ATL_ROW(uMsg == (UINT)(msg) && (test),                                                      \
               func(HIWORD(wParam), LOWORD(wParam), (HWND)lParam, bHandled))
// WM_COMMAND packs the notification code in the high word and the id in the low word: wParam
// 0x000203E9 is code 2 from id 1001. Ids and codes are compared as 16-bit values.
#define COMMAND_HANDLER(id, code, func)                                                            \
    XE_ATL_COMMAND(WM_COMMAND, LOWORD(wParam) == (WORD)(id) && HIWORD(wParam) == (WORD)(code), func)
// Takes whatever code comes with the id, so one row can serve a menu item, an accelerator and a
// button that share it.
#define COMMAND_ID_HANDLER(id, func) XE_ATL_COMMAND(WM_COMMAND, LOWORD(wParam) == (WORD)(id), func)
#define COMMAND_CODE_HANDLER(code, func)                                                           \
    XE_ATL_COMMAND(WM_COMMAND, HIWORD(wParam) == (WORD)(code), func)
#define COMMAND_RANGE_HANDLER(idFirst, idLast, func)                                               \
    XE_ATL_COMMAND(WM_COMMAND,                                                                     \
                   LOWORD(wParam) >= (WORD)(idFirst) && LOWORD(wParam) <= (WORD)(idLast), func)
// For the map of the control itself: the id tested is the control's own, and the message comes
// from the parent's REFLECT_NOTIFICATIONS.
#define REFLECTED_COMMAND_HANDLER(id, code, func)                                                  \
    XE_ATL_COMMAND(OCM_COMMAND, LOWORD(wParam) == (WORD)(id) && HIWORD(wParam) == (WORD)(code),    \
                   func)
#define REFLECTED_COMMAND_ID_HANDLER(id, func)                                                     \
    XE_ATL_COMMAND(OCM_COMMAND, LOWORD(wParam) == (WORD)(id), func)
#define REFLECTED_COMMAND_CODE_HANDLER(code, func)                                                 \
    XE_ATL_COMMAND(OCM_COMMAND, HIWORD(wParam) == (WORD)(code), func)

// LRESULT func(int idCtrl, LPNMHDR pnmh, BOOL& bHandled)
#define XE_ATL_NOTIFY(msg, test, func)                                                             \
    XE_ATL_ROW(uMsg == (UINT)(msg) && lParam && (test),                                            \
               func((int)wParam, (LPNMHDR)lParam, bHandled))
// The test reads the NMHDR that lParam points to, which works because XE_ATL_NOTIFY checks lParam
// for null first. The id is matched against idFrom in that header, while the handler is given
// wParam as idCtrl.
#define NOTIFY_HANDLER(id, cd, func)                                                               \
    XE_ATL_NOTIFY(WM_NOTIFY,                                                                       \
                  ((LPNMHDR)lParam)->idFrom == (UINT_PTR)(id) &&                                   \
                      ((LPNMHDR)lParam)->code == (UINT)(cd),                                       \
                  func)
#define NOTIFY_ID_HANDLER(id, func)                                                                \
    XE_ATL_NOTIFY(WM_NOTIFY, ((LPNMHDR)lParam)->idFrom == (UINT_PTR)(id), func)
// Common control codes are negative, such as NM_CLICK, -2; the cast to UINT gives them the
// unsigned form used in the header.
#define NOTIFY_CODE_HANDLER(cd, func)                                                              \
    XE_ATL_NOTIFY(WM_NOTIFY, ((LPNMHDR)lParam)->code == (UINT)(cd), func)
#define REFLECTED_NOTIFY_HANDLER(id, cd, func)                                                     \
    XE_ATL_NOTIFY(OCM_NOTIFY,                                                                      \
                  ((LPNMHDR)lParam)->idFrom == (UINT_PTR)(id) &&                                   \
                      ((LPNMHDR)lParam)->code == (UINT)(cd),                                       \
                  func)
#define REFLECTED_NOTIFY_CODE_HANDLER(cd, func)                                                    \
    XE_ATL_NOTIFY(OCM_NOTIFY, ((LPNMHDR)lParam)->code == (UINT)(cd), func)

// The qualified name calls that base's map directly; a virtual call would enter this same map
// again. The last argument is left out, so its section 0 is used.
#define CHAIN_MSG_MAP(theChainClass)                                                               \
    if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;
// The member only lends its map: it is given this window's handle as hWnd, while its own m_hWnd is
// not set by this.
#define CHAIN_MSG_MAP_MEMBER(theChainMember)                                                       \
    if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;
#define CHAIN_MSG_MAP_ALT(theChainClass, msgMapID)                                                 \
    if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID))        \
        return TRUE;

// Matches every message that gets this far, so rows for notifications the parent handles itself
// belong above it. Messages that concern no child are declined and go on to the rows below.
#define REFLECT_NOTIFICATIONS()                                                                    \
    XE_ATL_ROW(true, this->ReflectNotifications(uMsg, wParam, lParam, bHandled))
// Here too the position matters: a notification of the listed kinds ends at this row with the
// parent's answer, and the rest go on.
#define FORWARD_NOTIFICATIONS()                                                                    \
    XE_ATL_ROW(true, this->ForwardNotifications(uMsg, wParam, lParam, bHandled))
// Belongs below the REFLECTED_ rows, because it answers every reflected message that reaches it.
#define DEFAULT_REFLECTION_HANDLER()                                                               \
    if (this->DefaultReflectionHandler(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;
