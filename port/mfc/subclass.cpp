// Window subclassing by hook objects (see mfcsubclass.h): one procedure per hooked
// window in front of the window's own, calling the hooks in turn.
#include <mutex>
#include <unordered_map>
#include <vector>

#include <xeport/mfcsubclass.h>

struct SubclassChain {
    WNDPROC original = nullptr;
    CSubclassWnd* first = nullptr;

    // Each window's chain is used by the window's thread; the table is shared, so
    // it is looked up under the lock and the hooks run without it.
    static std::mutex& Mutex() {
        static std::mutex mu;
        return mu;
    }
    static std::unordered_map<HWND, SubclassChain>& Table() {
        static std::unordered_map<HWND, SubclassChain> table;
        return table;
    }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static void Unhook(CSubclassWnd* hook);
    static CSubclassWnd* Next(CSubclassWnd* hook) { return hook->m_pNext; }
};

namespace {

// The message being handled and the hook handling it, innermost last.
struct Current {
    CSubclassWnd* hook;
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
thread_local std::vector<Current> t_current;

} // namespace


LRESULT SubclassChain::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto& table = Table();
    WNDPROC original = nullptr;
    CSubclassWnd* first = nullptr;
    {
        std::lock_guard<std::mutex> lock(Mutex());
        auto it = table.find(hwnd);
        if (it == table.end()) return DefWindowProcW(hwnd, msg, wParam, lParam);
        original = it->second.original;
        first = it->second.first;
    }
    LRESULT r;
    if (first) {
        t_current.push_back(Current{first, hwnd, msg, wParam, lParam});
        r = first->WindowProc(msg, wParam, lParam);
        t_current.pop_back();
    } else {
        r = CallWindowProcW(original, hwnd, msg, wParam, lParam);
    }
    if (msg == WM_NCDESTROY) {
        std::lock_guard<std::mutex> lock(Mutex());
        auto gone = table.find(hwnd);
        if (gone != table.end()) {
            for (CSubclassWnd* h = gone->second.first; h; h = h->m_pNext) h->m_hWnd = nullptr;
            table.erase(gone);
        }
    }
    return r;
}

void SubclassChain::Unhook(CSubclassWnd* hook) {
    std::lock_guard<std::mutex> lock(Mutex());
    auto& table = Table();
    auto it = table.find(hook->m_hWnd);
    hook->m_hWnd = nullptr;
    if (it == table.end()) return;
    SubclassChain& chain = it->second;
    for (CSubclassWnd** at = &chain.first; *at; at = &(*at)->m_pNext) {
        if (*at != hook) continue;
        *at = hook->m_pNext;
        break;
    }
    hook->m_pNext = nullptr;
    if (chain.first) return;
    // The last hook gone: the window gets its own procedure back, unless someone
    // subclassed it again after us, whose procedure must keep running ours.
    const HWND hwnd = it->first;
    if ((WNDPROC)GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == &SubclassChain::Proc) {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)chain.original);
        table.erase(it);
    }
}

CSubclassWnd::~CSubclassWnd() {
    if (m_hWnd) SubclassChain::Unhook(this);
}

BOOL CSubclassWnd::HookWindow(HWND hwnd) {
    if (m_hWnd) SubclassChain::Unhook(this);
    if (!hwnd) return TRUE;
    if (!IsWindow(hwnd)) return FALSE;
    std::lock_guard<std::mutex> lock(SubclassChain::Mutex());
    auto& table = SubclassChain::Table();
    auto it = table.find(hwnd);
    if (it == table.end()) {
        SubclassChain chain;
        chain.original = (WNDPROC)GetWindowLongPtrW(hwnd, GWLP_WNDPROC);
        it = table.emplace(hwnd, chain).first;
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)&SubclassChain::Proc);
    }
    m_pNext = it->second.first;
    it->second.first = this;
    m_hWnd = hwnd;
    return TRUE;
}

LRESULT CSubclassWnd::WindowProc(UINT, WPARAM, LPARAM) {
    return Default();
}

LRESULT CSubclassWnd::Default() {
    if (t_current.empty() || t_current.back().hook != this) return 0;
    const Current now = t_current.back();
    if (CSubclassWnd* next = SubclassChain::Next(this)) {
        t_current.push_back(Current{next, now.hwnd, now.msg, now.wParam, now.lParam});
        const LRESULT r = next->WindowProc(now.msg, now.wParam, now.lParam);
        t_current.pop_back();
        return r;
    }
    WNDPROC original = nullptr;
    {
        std::lock_guard<std::mutex> lock(SubclassChain::Mutex());
        auto& table = SubclassChain::Table();
        auto it = table.find(now.hwnd);
        if (it != table.end()) original = it->second.original;
    }
    return original ? CallWindowProcW(original, now.hwnd, now.msg, now.wParam, now.lParam)
                    : DefWindowProcW(now.hwnd, now.msg, now.wParam, now.lParam);
}
