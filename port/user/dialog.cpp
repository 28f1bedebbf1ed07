// Dialog-style keyboard navigation among child windows.
#include "port/user/state.h"

namespace xeport::ui {

namespace {

// Looks at the window's own style bits only. Hidden or disabled ancestors below the dialog are
// covered by CollectTabStops, which skips the whole subtree of an unusable child.
bool Usable(const Window* w) {
    return (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

// Tab stops in tab order: the children in z-order, looking inside children that
// are control parents themselves.
void CollectTabStops(const Window* parent, std::vector<HWND>& out) {
    for (const Window* c : parent->children) {
        if (!Usable(c)) continue;
        // A control parent is never a stop itself, even with WS_TABSTOP; its children take its
        // place in the order.
        if (c->exStyle & WS_EX_CONTROLPARENT)
            CollectTabStops(c, out);
        else if (c->style & WS_TABSTOP)
            out.push_back(c->handle);
    }
}

} // namespace

} // namespace xeport::ui

using namespace xeport::ui;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> stops;
    {
        Lock lock(S().mu);
        Window* d = WinOrError(dialog);
        if (!d) return nullptr;
        CollectTabStops(d, stops);
    }
    if (stops.empty()) return nullptr;
    // The size serves as "not found", since no valid index can equal it.
    size_t at = stops.size();
    for (size_t i = 0; i < stops.size(); ++i)
        if (stops[i] == control) at = i;
    // A control that is null, disabled or no tab stop is not in the list, so the walk enters at an
    // end. FirstTabStop relies on this by passing null.
    if (at == stops.size()) return previous ? stops.back() : stops.front();
    const size_t n = stops.size();
    // Adding n first keeps the unsigned index from wrapping below zero: with n = 3 and at = 0,
    // going back gives (0 + 3 - 1) % 3 = 2.
    return previous ? stops[(at + n - 1) % n] : stops[(at + 1) % n];
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    Lock lock(S().mu);
    Window* d = WinOrError(dialog);
    Window* c = Win(control);
    if (!d || !c || !c->parent || (c != d && !IsDescendant(d, c))) return nullptr;
    const auto& sib = c->parent->children;
    size_t at = 0;
    while (at < sib.size() && sib[at] != c) ++at;
    // The group runs from a WS_GROUP window to the next one.
    size_t first = at;
    while (first > 0 && !(sib[first]->style & WS_GROUP)) --first;
    size_t last = at + 1;
    while (last < sib.size() && !(sib[last]->style & WS_GROUP)) ++last;
    const size_t n = last - first;
    // Step n lands on the control itself, so a lone usable control is its own answer. With first =
    // 2, n = 3 and at = 2, one step back gives 2 + (0 + 3 - 1) % 3 = 4.
    for (size_t step = 1; step <= n; ++step) {
        const size_t i =
            previous ? first + (at - first + n - step) % n : first + (at - first + step) % n;
        if (Usable(sib[i])) return sib[i]->handle;
    }
    return control;
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
    if (!msg) return FALSE;
    {
        // The lock covers only the ancestry check and is released before the sends below run
        // window procedures.
        Lock lock(S().mu);
        Window* d = Win(dialog);
        Window* t = Win(msg->hwnd);
        if (!d || !t || (t != d && !IsDescendant(d, t))) return FALSE;
    }
    if (msg->message == WM_KEYDOWN) {
        const LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, (LPARAM)msg);
        if (!(code & DLGC_WANTMESSAGE)) {
            HWND focus = GetFocus();
            switch (msg->wParam) {
            case VK_TAB:
                if (!(code & DLGC_WANTTAB)) {
                    // GetKeyState is negative while the key is down, so Shift+Tab walks backwards.
                    // The key is consumed even when there is no stop to go to.
                    if (HWND next = GetNextDlgTabItem(dialog, focus, GetKeyState(VK_SHIFT) < 0))
                        SetFocus(next);
                    return TRUE;
                }
                break;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN:
                if (!(code & DLGC_WANTARROWS)) {
                    const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                    if (HWND next = GetNextDlgGroupItem(dialog, focus, back))
                        if (next != focus) SetFocus(next);
                    return TRUE;
                }
                break;
            case VK_RETURN: {
                int id = IDOK;
                // A push button that receives Enter is pressed itself, ahead of the dialog's
                // default button.
                if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
                    id = GetDlgCtrlID(msg->hwnd);
                } else {
                    const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
                    if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
                }
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, 0), (LPARAM)GetDlgItem(dialog, id));
                return TRUE;
            }
            case VK_ESCAPE:
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0),
                             (LPARAM)GetDlgItem(dialog, IDCANCEL));
                return TRUE;
            default:
                break;
            }
        }
    }
    // Keys the control asked for and all other messages end up here. TRUE then means already
    // dispatched, so the caller must not dispatch the message again.
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}
