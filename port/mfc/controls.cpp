// The framework's owner-drawn controls: their items' notifications, handed back by
// the parent, become calls of the virtual members.
#include <xeport/mfcctrl.h>

// Turns the owner-draw messages that the system sends to a control's parent into calls of the
// control's own members. They come back either through OnChildNotify or, with XE_REFLECT_BASE
// added to the number, through WindowProc. Both hand them to OnItemMessage, which picks the member
// and sets the result.
void CXeDrawItemCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

void CXeOwnerDrawCtrl::MeasureItem(LPMEASUREITEMSTRUCT) {}

int CXeOwnerDrawCtrl::CompareItem(LPCOMPAREITEMSTRUCT) {
    // Zero means equal, so without an override no item sorts before another.
    return 0;
}

void CXeOwnerDrawCtrl::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CXeDrawItemCtrl::OnItemMessage(UINT message, LPARAM lParam, LRESULT* result) {
    if (message != WM_DRAWITEM) return FALSE;
    DrawItem((LPDRAWITEMSTRUCT)lParam);
    *result = TRUE;
    return TRUE;
}

BOOL CXeOwnerDrawCtrl::OnItemMessage(UINT message, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_MEASUREITEM:
        MeasureItem((LPMEASUREITEMSTRUCT)lParam);
        *result = TRUE;
        return TRUE;
    case WM_COMPAREITEM:
        *result = CompareItem((LPCOMPAREITEMSTRUCT)lParam);
        return TRUE;
    case WM_DELETEITEM:
        DeleteItem((LPDELETEITEMSTRUCT)lParam);
        *result = TRUE;
        return TRUE;
    default:
        // WM_DRAWITEM is left to the base class.
        return CXeDrawItemCtrl::OnItemMessage(message, lParam, result);
    }
}

BOOL CXeDrawItemCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT r = 0;
    // A zero lParam carries no structure to pass on, so it goes to CWnd.
    if (lParam && OnItemMessage(message, lParam, &r)) {
        if (result) *result = r;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CXeDrawItemCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT r = 0;
    // Subtracting the base restores the original message number.
    if (message > XE_REFLECT_BASE && lParam && OnItemMessage(message - XE_REFLECT_BASE, lParam, &r))
        return r;
    return CWnd::WindowProc(message, wParam, lParam);
}
