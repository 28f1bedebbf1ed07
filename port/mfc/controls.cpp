// The framework's owner-drawn list and combo box: their items' notifications,
// handed back by the parent, become calls of the virtual members.
#include <xeport/mfcctrl.h>

void CXeOwnerDrawCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

void CXeOwnerDrawCtrl::MeasureItem(LPMEASUREITEMSTRUCT) {}

int CXeOwnerDrawCtrl::CompareItem(LPCOMPAREITEMSTRUCT) {
    return 0;
}

void CXeOwnerDrawCtrl::DeleteItem(LPDELETEITEMSTRUCT) {}

namespace {

// Calls the member for an item notification; false for any other message.
bool ItemCall(CXeOwnerDrawCtrl* self, UINT message, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_DRAWITEM:
        self->DrawItem((LPDRAWITEMSTRUCT)lParam);
        *result = TRUE;
        return true;
    case WM_MEASUREITEM:
        self->MeasureItem((LPMEASUREITEMSTRUCT)lParam);
        *result = TRUE;
        return true;
    case WM_COMPAREITEM:
        *result = self->CompareItem((LPCOMPAREITEMSTRUCT)lParam);
        return true;
    case WM_DELETEITEM:
        self->DeleteItem((LPDELETEITEMSTRUCT)lParam);
        *result = TRUE;
        return true;
    default:
        return false;
    }
}

} // namespace

BOOL CXeOwnerDrawCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT r = 0;
    if (lParam && ItemCall(this, message, lParam, &r)) {
        if (result) *result = r;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CXeOwnerDrawCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT r = 0;
    if (message > XE_REFLECT_BASE && lParam &&
        ItemCall(this, message - XE_REFLECT_BASE, lParam, &r))
        return r;
    return CWnd::WindowProc(message, wParam, lParam);
}
