// Window objects: the handle map, creation and subclassing, message routing,
// reflection of child notifications and pre-translation.
#include <memory>
#include <mutex>
#include <unordered_map>

#include <xeport/atlwin.h>
#include <xeport/hooks.h>
#include <xeport/mfc.h>
#include <xeport/mfcdisp.h>
#include <xeport/mfcframe.h>
#include <xeport/mfcgdi.h>
#include <xeport/msgbox.h>
#include <xeport/mfcocc.h>
#include <xeport/threadid.h>
#include <xeport/userclass.h>

namespace {

// Permanent objects of all threads. Leaked on purpose: objects of other threads
// may still look it up while the process ends.
struct PermanentMap {
    // Guards the map for one lookup, insertion or removal at a time. It is not held while handlers
    // run, because they come back here through FromHandlePermanent and the mutex is not recursive.
    // The map does not own its objects.
    std::mutex mu;
    std::unordered_map<HWND, CWnd*> map;
};
PermanentMap& Perm() {
    static auto* m = new PermanentMap;
    return *m;
}

// Objects FromHandle made for windows without one, per thread.
struct TempMap {
    std::unordered_map<HWND, std::unique_ptr<CWnd>> map;
    size_t purgeAt = 64;
};
TempMap& Temps() {
    thread_local TempMap t;
    return t;
}

// The message each thread is handling, for Default().
thread_local MSG t_current{};
// The object that the next window created on this thread belongs to.
thread_local CWnd* t_creating = nullptr;

// The WM_CTLCOLOR messages are numbered consecutively, 0x0132 to 0x0138, so a range test covers
// the whole family.
constexpr UINT kCtlColorFirst = WM_CTLCOLORMSGBOX;
constexpr UINT kCtlColorLast = WM_CTLCOLORSTATIC;

bool IsCommandRow(UINT msg) {
    return msg == WM_COMMAND || msg == WM_NOTIFY || msg == OCM_COMMAND || msg == OCM_NOTIFY;
}

bool RowMatches(const XE_MSGMAP_ENTRY& e, UINT msg) {
    if (e.nMessage == msg) return true;
    // One WM_CTLCOLOR row stands for every message of the family, and the reflected row below does
    // the same for the reflected range.
    if (e.nMessage == WM_CTLCOLOR) return msg >= kCtlColorFirst && msg <= kCtlColorLast;
    if (e.nMessage == OCM__BASE + WM_CTLCOLOR)
        return msg >= OCM__BASE + kCtlColorFirst && msg <= OCM__BASE + kCtlColorLast;
    return false;
}

// The code and id a command or notification row is matched by.
void CodeAndId(UINT msg, WPARAM wParam, LPARAM lParam, UINT* code, UINT* id) {
    *code = 0;
    *id = 0;
    if (msg == WM_COMMAND || msg == OCM_COMMAND) {
        *code = HIWORD(wParam);
        *id = LOWORD(wParam);
    } else if ((msg == WM_NOTIFY || msg == OCM_NOTIFY) && lParam) {
        // A WM_NOTIFY with a null lParam has no header to read and keeps code and id at 0.
        const NMHDR* h = (const NMHDR*)lParam;
        *code = h->code;
        *id = (UINT)h->idFrom;
    }
}

// The walk goes from the most derived map to its bases and takes the first matching row, so a
// derived row hides a base row for the same message. A row with a null pfn ends each table, and a
// map without pfnGetBaseMap ends the walk.
const XE_MSGMAP_ENTRY* FindRow(const XE_MSGMAP* map, UINT msg, WPARAM wParam, LPARAM lParam) {
    UINT code, id;
    CodeAndId(msg, wParam, lParam, &code, &id);
    const bool command = IsCommandRow(msg);
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const XE_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            if (!RowMatches(*e, msg)) continue;
            // The code must be equal and the id within both ends of the row's range: a row for 100
            // to 110 takes id 110 but not 111. Other messages ignore these columns.
            if (command && (e->nCode != code || id < e->nID || id > e->nLastID)) continue;
            return e;
        }
    }
    return nullptr;
}

// HCBT_CREATEWND arrives before the new window gets its first message, so subclassing here lets
// the object see WM_NCCREATE and WM_CREATE as well.
LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && t_creating) {
        CWnd* w = t_creating;
        // Cleared before subclassing, so the object claims one window only. Windows created later,
        // such as children made while WM_CREATE is handled, are not taken for it.
        t_creating = nullptr;
        w->SubclassWindow((HWND)wParam);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LPCWSTR FrameClass() {
    return xeport::RegisterLayerClass(u"XeFrameWnd", DefWindowProcW, CS_DBLCLKS);
}

} // namespace

// Control containment (occ.cpp).
BOOL XeDestroyControlSite(CWnd* wnd);
void XeDestroyControlContainer(CWnd* wnd);
void XePaintWindowlessControls(CWnd* wnd);

// Private access for the window procedure and the thread object.
struct XeWndAccess {
    static void AfterNcDestroy(CWnd* w, HWND hwnd) {
        // A handler may have detached or deleted the object by now. Until the map confirms it, w
        // is only compared and never dereferenced.
        if (CWnd::FromHandlePermanent(hwnd) != w) return;
        w->Detach();
        w->m_pfnSuper = nullptr;
        CWinThread* t = AfxGetThread();
        if (t->m_pMainWnd == w) {
            // Losing the main window ends the thread's message loop: the posted quit makes
            // CWinThread::Run return 0.
            t->m_pMainWnd = nullptr;
            PostQuitMessage(0);
        }
        // This stays the last step because an override may delete the object; nothing touches w
        // afterwards.
        w->PostNcDestroy();
    }
};

LRESULT CALLBACK XeFrameWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* w = CWnd::FromHandlePermanent(hwnd);
    if (!w) return DefWindowProcW(hwnd, message, wParam, lParam);
    // Messages nest: a handler for one message may send another to the same thread. Saving the
    // outer message and putting it back keeps Default correct for the rest of the outer handler.
    const MSG saved = t_current;
    t_current = MSG{hwnd, message, wParam, lParam, 0, {}};
    LRESULT r;
    try {
        r = w->WindowProc(message, wParam, lParam);
    } catch (const CException& e) {
        // A framework exception ends at the window procedure: the user sees its
        // text, and the message answers as unhandled (a creation fails).
        t_current = saved;
        e.ReportError(MB_ICONEXCLAMATION);
        r = message == WM_CREATE ? -1 : 0;
    }
    t_current = saved;
    // Runs after the handlers, and also after an exception caught above, so the object is always
    // released from a window that is going away.
    if (message == WM_NCDESTROY) XeWndAccess::AfterNcDestroy(w, hwnd);
    return r;
}

// CCmdTarget

CCmdTarget::CCmdTarget() {
    m_xDispatch.m_pOwner = this;
}

CCmdTarget::~CCmdTarget() {
    if (m_pLockedModule) xeport::OleModuleLock(m_pLockedModule, -1);
}

const XE_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // The root of every map chain: the null base map stops FindRow, and the row with a null pfn
    // marks the table as empty.
    static const XE_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const XE_MSGMAP map = {nullptr, entries};
    return &map;
}

const XE_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    // Control events have no rows of their own here.
    if (nCode == CN_EVENT) return FALSE;
    // Id and code are packed as in a real WM_COMMAND, which lets FindRow split them again with the
    // same code that serves window messages.
    const WPARAM wParam = MAKEWPARAM(nID, nCode);
    const XE_MSGMAP_ENTRY* e = FindRow(GetMessageMap(), WM_COMMAND, wParam, 0);
    if (!e) return FALSE;
    // With pHandlerInfo the call is only a question: it names the target and answers TRUE without
    // running the handler.
    if (pHandlerInfo) {
        ((AFX_CMDHANDLERINFO*)pHandlerInfo)->pTarget = this;
        return TRUE;
    }
    // An update row takes its CCmdUI; a command row the control that sent it.
    const LPARAM lParam = nCode == CN_UPDATE_COMMAND_UI ? (LPARAM)pExtra
                          : t_current.message == WM_COMMAND ? t_current.lParam
                                                            : 0;
    // The handler's own result is dropped; finding a row is what counts as handled.
    e->pfn(this, WM_COMMAND, wParam, lParam);
    return TRUE;
}

void CCmdTarget::BeginWaitCursor() {
    AfxGetThread()->DoWaitCursor(1);
}
void CCmdTarget::EndWaitCursor() {
    AfxGetThread()->DoWaitCursor(-1);
}
void CCmdTarget::RestoreWaitCursor() {
    AfxGetThread()->DoWaitCursor(0);
}

// CWnd: the handle map

CWnd::CWnd() = default;

CWnd::CWnd(HWND hwnd) {
    // If the handle is null, not a window or already taken by another object, Attach refuses and
    // the new object simply has no window.
    Attach(hwnd);
}

CWnd::~CWnd() {
    XeDestroyControlSite(this);
    XeDestroyControlContainer(this);
    // A temporary object is not in the permanent map and leaves here, so discarding it does not
    // destroy the window it stands for.
    if (!m_hWnd || FromHandlePermanent(m_hWnd) != this) return;
    const HWND h = m_hWnd;
    // The derived part of the object is already gone, so messages sent by this call reach only
    // CWnd's own virtual functions. A derived class that must see its WM_DESTROY has to destroy
    // the window earlier.
    if (::IsWindow(h)) ::DestroyWindow(h);
    // A subclassed window has already detached itself during WM_NCDESTROY; this covers one that
    // was merely attached.
    if (FromHandlePermanent(h) == this) Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    if (!hwnd) return nullptr;
    PermanentMap& p = Perm();
    std::lock_guard<std::mutex> lock(p.mu);
    auto it = p.map.find(hwnd);
    return it == p.map.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd || !::IsWindow(hwnd)) return nullptr;
    // The permanent object wins even if a temporary one was made for the window earlier.
    if (CWnd* w = FromHandlePermanent(hwnd)) return w;
    TempMap& t = Temps();
    auto it = t.map.find(hwnd);
    if (it != t.map.end()) return it->second.get();
    // Dead entries are swept only when a new one is about to be added, so a temporary object can
    // outlast its window for a while. Callers should not keep the pointer, since a later sweep
    // deletes it.
    if (t.map.size() >= t.purgeAt) {
        // Handles are never reused, so a dead entry can only go.
        for (auto i = t.map.begin(); i != t.map.end();)
            i = ::IsWindow(i->first) ? std::next(i) : t.map.erase(i);
        // The limit grows with the live entries, so sweeps stay rare: with 10 left the next one
        // comes at 84 entries, with 100 left at 264.
        t.purgeAt = t.map.size() * 2 + 64;
    }
    auto w = std::make_unique<CWnd>();
    // The handle is set directly, because Attach would enter it in the permanent map. The flag
    // then makes Attach, Detach, CreateEx and UnsubclassWindow refuse this object.
    w->m_hWnd = hwnd;
    w->m_temporary = true;
    CWnd* raw = w.get();
    t.map.emplace(hwnd, std::move(w));
    return raw;
}

BOOL CWnd::Attach(HWND hwnd) {
    if (!hwnd || m_hWnd || m_temporary || !::IsWindow(hwnd)) return FALSE;
    PermanentMap& p = Perm();
    {
        std::lock_guard<std::mutex> lock(p.mu);
        // A window has at most one permanent object. If another thread or caller entered one
        // first, the emplace fails, that object stays and m_hWnd here remains null.
        if (!p.map.emplace(hwnd, this).second) return FALSE;
    }
    m_hWnd = hwnd;
    return TRUE;
}

HWND CWnd::Detach() {
    const HWND h = m_hWnd;
    if (!h || m_temporary) return nullptr;
    PermanentMap& p = Perm();
    {
        std::lock_guard<std::mutex> lock(p.mu);
        auto it = p.map.find(h);
        // The entry is removed only if it is this object's own.
        if (it != p.map.end() && it->second == this) p.map.erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    // The object enters the map before the procedure is swapped, because XeFrameWndProc finds it
    // there and would otherwise treat the first messages as belonging to no object.
    if (!Attach(hwnd)) return FALSE;
    // At this point m_hWnd is valid, but messages still go to the window's former procedure.
    PreSubclassWindow();
    const WNDPROC old = (WNDPROC)SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)XeFrameWndProc);
    if (!old) {
        Detach();
        return FALSE;
    }
    // If the window already ran XeFrameWndProc, storing that as the super procedure would make
    // DefWindowProc call back into this object without end. m_pfnSuper is left null then, and
    // DefWindowProcW takes the messages.
    if (old != XeFrameWndProc) m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!parent) return FALSE;
    const HWND h = ::GetDlgItem(parent->m_hWnd, (int)id);
    return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    if (!m_hWnd || m_temporary) return nullptr;
    // The procedure is put back before Detach, while m_hWnd still names the window. The window
    // itself lives on and its handle passes to the caller.
    SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, (LONG_PTR)(m_pfnSuper ? m_pfnSuper : DefWindowProcW));
    m_pfnSuper = nullptr;
    return Detach();
}

void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

// Creation

BOOL CWnd::PreCreateWindow(CREATESTRUCTW& cs) {
    // Only a missing class name is filled in, so an override that sets its own class before
    // calling this keeps it.
    if (!cs.lpszClass) cs.lpszClass = FrameClass();
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId, LPVOID param) {
    if (m_hWnd || m_temporary) return FALSE;
    // CREATESTRUCTW lists height before width and y before x, so the values here follow that order
    // and not the parameters'. PreCreateWindow may change any of them, and the creation below
    // reads them back from cs.
    CREATESTRUCTW cs{param, nullptr, menuOrId,    parent,     height,    width,
                     y,     x,       (LONG)style, windowName, className, exStyle};
    if (!PreCreateWindow(cs)) return FALSE;
    const HWND h = CreateAttached([&] {
        return CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x, cs.y,
                               cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance,
                               cs.lpCreateParams);
    });
    // Getting a window is not enough: it must also be the one this object was attached to,
    // otherwise the caller would hold an object that receives no messages.
    return h && m_hWnd == h;
}

void CWnd::BeginAttach() {
    m_attachHook = SetWindowsHookExW(WH_CBT, CreationHook, nullptr, GetCurrentThreadId());
    // Creations can nest on one thread. The object waiting outside is remembered here and put back
    // by EndAttach, so each BeginAttach needs its EndAttach in reverse order.
    m_attachOuter = t_creating;
    t_creating = this;
}

void CWnd::EndAttach() {
    if (t_creating == this) t_creating = nullptr; // no window was made
    t_creating = m_attachOuter;
    m_attachOuter = nullptr;
    if (m_attachHook) UnhookWindowsHookEx(m_attachHook);
    m_attachHook = nullptr;
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param) {
    // The rectangle holds edges while CreateEx wants a size: left 10 and right 110 give a width of
    // 100. For a child window the menu parameter carries the control id.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    parent ? parent->m_hWnd : nullptr, (HMENU)(UINT_PTR)id, param);
}

BOOL CWnd::DestroyWindow() {
    // A control's window goes with its control.
    if (XeDestroyControlSite(this)) return TRUE;
    const HWND h = m_hWnd;
    if (!h) return FALSE;
    // PostNcDestroy may delete this object during the call. Afterwards only the local handle and
    // the address are used, and members are touched only if the map still holds the object.
    const BOOL ok = ::DestroyWindow(h);
    // A window that was attached without being subclassed never routes its
    // WM_NCDESTROY here.
    if (ok && FromHandlePermanent(h) == this) Detach();
    return ok;
}

// Routing

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // DefWindowProc runs only for messages OnWndMsg left unhandled; a handler that wants the
    // default as well calls Default itself.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    // Windowless controls are drawn over the window's own painting.
    if (message == WM_PAINT && m_pCtrlCont) XePaintWindowlessControls(this);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    // The message is repeated with the parameters it arrived with, so changes a handler makes to
    // its own arguments have no effect here.
    const MSG& m = t_current;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* CWnd::GetCurrentMessage() {
    // The pointer refers to the thread's single slot, which shows another message while a nested
    // one is handled. Copy the values if they must survive a call that sends messages.
    return &t_current;
}

namespace {

// WM_COMMAND and WM_NOTIFY are absent because OnCommand and OnNotify reflect them on their own.
bool Reflectable(UINT message) {
    switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
        return true;
    default:
        return message >= kCtlColorFirst && message <= kCtlColorLast;
    }
}

} // namespace

namespace {

// The popup being opened: its owner-drawn entries are measured before anything
// names their menu, and the notice of its opening comes first.
thread_local HMENU t_openingPopup = nullptr;

// Owner-drawn menu entries go to the menu object that made them.
bool MenuItemMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITMENUPOPUP) {
        // Only noted here; returning false lets the message continue to the window's own rows.
        t_openingPopup = (HMENU)wParam;
        return false;
    }
    if (!lParam || (message != WM_DRAWITEM && message != WM_MEASUREITEM)) return false;
    if (message == WM_DRAWITEM) {
        auto* d = (DRAWITEMSTRUCT*)lParam;
        if (d->CtlType != ODT_MENU) return false;
        // For a menu entry hwndItem holds the menu handle, not a window. Menus without a permanent
        // CMenu are left to the normal routing.
        CMenu* menu = CMenu::FromHandlePermanent((HMENU)d->hwndItem);
        if (!menu) return false;
        menu->DrawItem(d);
        return true;
    }
    auto* m = (MEASUREITEMSTRUCT*)lParam;
    if (m->CtlType != ODT_MENU || !t_openingPopup) return false;
    // MEASUREITEMSTRUCT carries no menu handle, so the popup noted at WM_INITMENUPOPUP stands in
    // for it.
    CMenu* menu = CMenu::FromHandlePermanent(t_openingPopup);
    if (!menu) return false;
    menu->MeasureItem(m);
    return true;
}

} // namespace

// The order decides who wins: owner-drawn menu entries, then commands and notifications through
// their virtual functions, then the wait cursor, the message map, and last the child a message
// came from. FALSE sends the message on to DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT r = 0;
    if (MenuItemMessage(message, wParam, lParam)) {
        *result = TRUE;
        return TRUE;
    }
    if (message == WM_COMMAND) {
        // Commands never reach the general lookup below; one that OnCommand does not take goes
        // straight to the default procedure.
        if (!OnCommand(wParam, lParam)) return FALSE;
        *result = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        if (!lParam || !OnNotify(wParam, lParam, &r)) return FALSE;
        *result = r;
        return TRUE;
    }
    // Each mouse move asks for the cursor again. While a wait is running the hourglass is set once
    // more and the window's own cursor handling is skipped.
    if (message == WM_SETCURSOR && AfxGetThread()->WaitCursorCount() > 0) {
        AfxGetThread()->DoWaitCursor(0);
        *result = TRUE;
        return TRUE;
    }
    if (const XE_MSGMAP_ENTRY* e = FindRow(GetMessageMap(), message, wParam, lParam)) {
        *result = e->pfn(this, message, wParam, lParam);
        return TRUE;
    }
    // For these messages the parent's own row comes first and the child is asked only when there
    // is none. Commands and notifications work the other way round.
    if (Reflectable(message) && ReflectLastMsg(m_hWnd, message, wParam, lParam, &r)) {
        *result = r;
        return TRUE;
    }
    return FALSE;
}

namespace {

// Notes whether an update handler disabled the command; it touches no menu.
struct CommandStateQuery : CCmdUI {
    // Starts as TRUE, so a command without an update handler counts as enabled.
    BOOL enabled = TRUE;
    void Enable(BOOL on) override {
        enabled = on;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCWSTR) override {}
};

} // namespace

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    LRESULT r = 0;
    // A nonzero lParam is the control that sent the command, and its own object may handle it
    // before the parent does. The reflected result is dropped, as OnWndMsg answers 1 for any
    // handled command.
    if (lParam && ReflectLastMsg(m_hWnd, WM_COMMAND, wParam, lParam, &r)) return TRUE;
    const UINT id = LOWORD(wParam);
    if (!lParam) {
        // A menu or accelerator command may have been disabled since its menu was
        // shown: its state is asked first, and a disabled command goes nowhere.
        CommandStateQuery state;
        state.m_nID = id;
        OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        // TRUE marks the command as handled, which also keeps it from the default procedure.
        if (!state.enabled) return TRUE;
    }
    return OnCmdMsg(id, HIWORD(wParam), nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Unlike a command, a notification's result matters to its sender, so the child's answer is
    // passed out through result.
    if (ReflectLastMsg(m_hWnd, WM_NOTIFY, wParam, lParam, result)) return TRUE;
    if (const XE_MSGMAP_ENTRY* e = FindRow(GetMessageMap(), WM_NOTIFY, wParam, lParam)) {
        *result = e->pfn(this, WM_NOTIFY, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return ReflectChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The offset keeps the two kinds of rows apart in the child's map: a message sent to the child
    // itself and one handed back by its parent have different numbers.
    const UINT reflected = XE_REFLECT_BASE + message;
    const XE_MSGMAP_ENTRY* e = FindRow(GetMessageMap(), reflected, wParam, lParam);
    if (!e) return FALSE;
    const LRESULT r = e->pfn(this, reflected, wParam, lParam);
    if (result) *result = r;
    return TRUE;
}

HWND CWnd::ReflectionTarget(HWND parent, UINT message, WPARAM wParam, LPARAM lParam) {
    return xeport::atl::ReflectionChild(parent, message, wParam, lParam);
}

BOOL CWnd::ReflectLastMsg(HWND parent, UINT message, WPARAM wParam, LPARAM lParam,
                          LRESULT* result) {
    // Only a child with a permanent object can take its notification back; a null target or a
    // plain window gives FALSE and leaves the message with the parent.
    CWnd* child = FromHandlePermanent(ReflectionTarget(parent, message, wParam, lParam));
    if (!child) return FALSE;
    LRESULT r = 0;
    // The answer is gathered in a local, so the caller's result stays as it was when the child
    // declines.
    if (!child->OnChildNotify(message, wParam, lParam, &r)) return FALSE;
    if (result) *result = r;
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

// The window the message is for is asked first, then each parent, with stop itself included. For
// an edit field in a dialog that means field, dialog, and no further if the dialog is stop.
// Windows without a permanent object are passed over.
BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
        if (CWnd* w = FromHandlePermanent(h))
            if (w->PreTranslateMessage(msg)) return TRUE;
        if (h == stop) break;
    }
    return FALSE;
}

// The message map of CWnd itself holds nothing: the base handlers are reached
// through derived maps only.
const XE_MSGMAP* CWnd::GetThisMessageMap() {
    static const XE_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const XE_MSGMAP map = {&CCmdTarget::GetThisMessageMap, entries};
    return &map;
}

const XE_MSGMAP* CWnd::GetMessageMap() const {
    return GetThisMessageMap();
}

// Show, place, text, style, font

// A windowless control is shown, hidden and placed through its site.
BOOL CWnd::ShowWindow(int cmd) {
    // With no window handle but a site, the control is windowless and only the site can act for
    // it.
    if (!m_hWnd && m_pCtrlSite) return m_pCtrlSite->ShowWindow(cmd);
    return ::ShowWindow(m_hWnd, cmd);
}
BOOL CWnd::IsWindowVisible() const {
    if (!m_hWnd && m_pCtrlSite) return m_pCtrlSite->IsVisible();
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::EnableWindow(BOOL enable) {
    return ::EnableWindow(m_hWnd, enable);
}
BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    // Here the site alone decides, so a control that has its own window is also placed through its
    // site, unlike in ShowWindow.
    if (m_pCtrlSite) return m_pCtrlSite->MoveWindow(x, y, width, height, repaint);
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
void CWnd::MoveWindow(const RECT* rect, BOOL repaint) {
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}
BOOL CWnd::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
}
void CWnd::GetWindowRect(LPRECT rect) const {
    ::GetWindowRect(m_hWnd, rect);
}
void CWnd::GetClientRect(LPRECT rect) const {
    ::GetClientRect(m_hWnd, rect);
}
void CWnd::ClientToScreen(LPPOINT pt) const {
    ::ClientToScreen(m_hWnd, pt);
}
// A RECT is laid out as two points, so a count of 2 converts both corners in one call.
void CWnd::ClientToScreen(LPRECT rect) const {
    ::MapWindowPoints(m_hWnd, nullptr, (LPPOINT)rect, 2);
}
void CWnd::ScreenToClient(LPPOINT pt) const {
    ::ScreenToClient(m_hWnd, pt);
}
void CWnd::ScreenToClient(LPRECT rect) const {
    ::MapWindowPoints(nullptr, m_hWnd, (LPPOINT)rect, 2);
}
void CWnd::SetWindowText(LPCWSTR text) {
    ::SetWindowTextW(m_hWnd, text);
}
int CWnd::GetWindowText(LPWSTR text, int maxCount) const {
    return ::GetWindowTextW(m_hWnd, text, maxCount);
}
int CWnd::GetWindowTextLength() const {
    return ::GetWindowTextLengthW(m_hWnd);
}
DWORD CWnd::GetStyle() const {
    return (DWORD)::GetWindowLongW(m_hWnd, GWL_STYLE);
}
DWORD CWnd::GetExStyle() const {
    return (DWORD)::GetWindowLongW(m_hWnd, GWL_EXSTYLE);
}

namespace {

BOOL ModifyImpl(HWND hwnd, int index, DWORD remove, DWORD add, UINT flags) {
    const DWORD old = (DWORD)::GetWindowLongW(hwnd, index);
    // Bits are removed first and added second, so a bit named in both ends up set: old 5, remove
    // 4, add 2 gives 3.
    const DWORD now = (old & ~remove) | add;
    // FALSE means nothing changed, and then the window is not repositioned or redrawn either, even
    // if flags were given.
    if (now == old) return FALSE;
    ::SetWindowLongW(hwnd, index, (LONG)now);
    // Size, place, order and activation are held fixed, so the call only carries the caller's
    // extra flags, such as SWP_FRAMECHANGED.
    if (flags)
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

} // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    return ModifyImpl(m_hWnd, GWL_STYLE, remove, add, flags);
}
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
    return ModifyImpl(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}
void CWnd::SetFont(HFONT font, BOOL redraw) {
    ::SendMessageW(m_hWnd, WM_SETFONT, (WPARAM)font, redraw);
}
HFONT CWnd::GetFont() const {
    return (HFONT)::SendMessageW(m_hWnd, WM_GETFONT, 0, 0);
}
int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}
int CWnd::SetDlgCtrlID(int id) {
    // The return value is the previous id.
    return (int)::SetWindowLongPtrW(m_hWnd, GWLP_ID, id);
}
CWnd* CWnd::GetDlgItem(int id) const {
    // The result may be a temporary object, good for immediate use only, and is null if there is
    // no such control.
    return FromHandle(::GetDlgItem(m_hWnd, id));
}
CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}
CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}
void CWnd::Invalidate(BOOL erase) {
    ::InvalidateRect(m_hWnd, nullptr, erase);
}
void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
    ::InvalidateRect(m_hWnd, rect, erase);
}
void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}
BOOL CWnd::RedrawWindow(const RECT* rect, HRGN region, UINT flags) {
    return ::RedrawWindow(m_hWnd, rect, region, flags);
}
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

namespace {

void SendToDescendants(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL onlyPerm) {
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // With onlyPerm, a window without a permanent object is skipped, but a deep call still
        // visits its children.
        if (!onlyPerm)
            ::SendMessageW(child, message, wParam, lParam);
        else if (CWnd* w = CWnd::FromHandlePermanent(child))
            w->WindowProc(message, wParam, lParam);
        // The window may have gone while it handled the message.
        if (deep && ::IsWindow(child)) SendToDescendants(child, message, wParam, lParam, deep, onlyPerm);
    }
}

} // namespace

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL onlyPerm) {
    SendToDescendants(m_hWnd, message, wParam, lParam, deep, onlyPerm);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) {
    return ::SetTimer(m_hWnd, id, elapse, proc);
}
BOOL CWnd::KillTimer(UINT_PTR id) {
    return ::KillTimer(m_hWnd, id);
}
CWnd* CWnd::SetCapture() {
    return FromHandle(::SetCapture(m_hWnd));
}
void CWnd::SetRedraw(BOOL redraw) {
    ::SendMessageW(m_hWnd, WM_SETREDRAW, redraw, 0);
}

// Base handlers

int CWnd::OnCreate(LPCREATESTRUCTW) {
    // The base handlers ignore their arguments and hand the current message to the default
    // procedure. They are meant to be called from a derived handler while that same message is
    // being processed.
    return (int)Default();
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnNcDestroy() {
    Default();
}
void CWnd::OnClose() {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
void CWnd::OnNcPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(HDC) {
    return (BOOL)Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnSetFocus(HWND) {
    Default();
}
void CWnd::OnKillFocus(HWND) {
    Default();
}
void CWnd::OnActivate(UINT, HWND, BOOL) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnMouseMove(UINT, POINT) {
    Default();
}
void CWnd::OnLButtonDown(UINT, POINT) {
    Default();
}
void CWnd::OnLButtonUp(UINT, POINT) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, POINT) {
    Default();
}
void CWnd::OnRButtonDown(UINT, POINT) {
    Default();
}
void CWnd::OnRButtonUp(UINT, POINT) {
    Default();
}
void CWnd::OnMButtonDown(UINT, POINT) {
    Default();
}
void CWnd::OnMButtonUp(UINT, POINT) {
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, POINT) {
    return (BOOL)Default();
}
void CWnd::OnMouseLeave() {
    Default();
}

LRESULT CWnd::OnNcHitTest(POINT) {
    return Default();
}

namespace {

// A scroll notification from a scroll-bar control goes to that control first.
bool ReflectScroll(HWND self, HWND bar) {
    // The handler received its arguments already unpacked, so the raw ones are taken from the
    // current message to be reflected. A null bar means the window's own scroll bar, which has no
    // child to ask.
    const MSG* m = CWnd::GetCurrentMessage();
    return bar && CWnd::ReflectLastMsg(self, m->message, m->wParam, m->lParam, nullptr);
}

} // namespace

void CWnd::OnHScroll(UINT, UINT, HWND bar) {
    if (!ReflectScroll(m_hWnd, bar)) Default();
}
void CWnd::OnVScroll(UINT, UINT, HWND bar) {
    if (!ReflectScroll(m_hWnd, bar)) Default();
}
HBRUSH CWnd::OnCtlColor(HDC, HWND, UINT) {
    const MSG* m = GetCurrentMessage();
    LRESULT r = 0;
    // A WM_CTLCOLOR row in the parent stops OnWndMsg before its own reflection, so calling this
    // base handler is what still gives the child the chance to supply its brush.
    if (ReflectLastMsg(m_hWnd, m->message, m->wParam, m->lParam, &r)) return (HBRUSH)r;
    return (HBRUSH)Default();
}
UINT CWnd::OnGetDlgCode() {
    return (UINT)Default();
}
BOOL CWnd::OnCopyData(HWND, COPYDATASTRUCT*) {
    return (BOOL)Default();
}
void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}
BOOL CWnd::OnSetCursor(HWND, UINT, UINT) {
    // Not reached while a wait cursor is shown, because OnWndMsg answers WM_SETCURSOR itself then.
    return (BOOL)Default();
}
void CWnd::OnContextMenu(HWND, POINT) {
    Default();
}
void CWnd::OnCaptureChanged(HWND) {
    Default();
}
int CWnd::OnMouseActivate(HWND, UINT, UINT) {
    return (int)Default();
}
void CWnd::OnStyleChanged(int, LPSTYLESTRUCT) {
    Default();
}
