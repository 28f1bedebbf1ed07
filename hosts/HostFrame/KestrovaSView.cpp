// The document and the view's window.
#include "KestrovaSView.h"

#include <xeport/sysparams.h>

IMPLEMENT_DYNCREATE(CKestrovaSDoc, CDocument)

BOOL CKestrovaSDoc::OnNewDocument() {
    return CDocument::OnNewDocument() ? TRUE : FALSE;
}

HMENU CKestrovaSDoc::GetDefaultMenu() {
    return m_pMenu ? m_pMenu->GetSafeHmenu() : nullptr;
}

IMPLEMENT_DYNCREATE(CKestrovaSView, CListView)

CKestrovaSView::CKestrovaSView()
    : m_nCascadeStepY(GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION)),
      m_nCascadeStepX(GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXVSCROLL)) {}

CKestrovaSView::~CKestrovaSView() {
    if (m_hItemFont) DeleteObject(m_hItemFont);
    delete m_pDragImage;
}

BOOL CKestrovaSView::PreCreateWindow(CREATESTRUCTW& cs) {
    if (!CListView::PreCreateWindow(cs)) return FALSE;
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN | LVS_SHOWSELALWAYS | LVS_SINGLESEL;
    return TRUE;
}

// The control paints itself; the background comes with its custom drawing.
void CKestrovaSView::OnDraw(HDC) {}

void CKestrovaSView::OnActivateView(BOOL, CView*, CView*) {}
