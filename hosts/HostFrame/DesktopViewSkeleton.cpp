// Placeholder bodies of the view's shortcut items, background and report header,
// until they are built.
#include "KestrovaSView.h"

void CKestrovaSView::OnInitialUpdate() {
    CListView::OnInitialUpdate();
    m_bInitialized = 1;
}

void CHeaderCtrlEx::DrawItem(LPDRAWITEMSTRUCT) {}

// What the child windows ask of the view, until the view's child-window side is
// built.
Xe_ChildDialog* CKestrovaSView::SetActiveChild(Xe_ChildDialog*, int) {
    return m_pActiveChild;
}
void CKestrovaSView::ActivateChild(HWND) {}
void CKestrovaSView::OpenItem(XeICon*) {}
void CKestrovaSView::ShowChildCaptions(int) {}
void CKestrovaSView::SetChildFrameStyles(HWND, int) {}
int CKestrovaSView::InsertItem(int, XeICon*, const WCHAR*) {
    return -1;
}
int CKestrovaSView::FindItemByData(XeICon*) {
    return -1;
}
void CKestrovaSView::LoadItemImage(XeICon*, const WCHAR*) {}
