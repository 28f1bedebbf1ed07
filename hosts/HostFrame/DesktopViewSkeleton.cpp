// Placeholder bodies of the view's shortcut items, background and report header,
// until they are built.
#include "KestrovaSView.h"

void CKestrovaSView::OnInitialUpdate() {
    CListView::OnInitialUpdate();
    m_bInitialized = 1;
}

void CHeaderCtrlEx::DrawItem(LPDRAWITEMSTRUCT) {}
