// The document, and the view's window with the messages it handles.
#include <xeport/commctrl.h>
#include <xeport/sysparams.h>

#include "XeHostFrame/KestrovaSView.h"

// Makes the document and the list view creatable by the framework at run time, and routes window
// messages and reflected list notifications to the view's handlers. The view adjusts its styles
// before its window exists and releases its tooltip, font and drag image when destroyed.
IMPLEMENT_DYNCREATE(CKestrovaSDoc, CDocument)

BOOL CKestrovaSDoc::OnNewDocument() {
    return CDocument::OnNewDocument() ? TRUE : FALSE;
}

// The menu is only lent to the caller; without one the result is null.
HMENU CKestrovaSDoc::GetDefaultMenu() {
    return m_pMenu ? m_pMenu->GetSafeHmenu() : nullptr;
}

IMPLEMENT_DYNCREATE(CKestrovaSView, CListView)

BEGIN_MESSAGE_MAP(CKestrovaSView, CListView)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
ON_WM_KEYDOWN()
ON_WM_SYSKEYDOWN()
ON_MESSAGE(WM_NCCALCSIZE, OnNcCalcSize)
ON_MESSAGE(WM_PARENTNOTIFY, OnParentNotify)
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_DESTROY()
ON_MESSAGE(XE_WM_OPENWINDOW, OnOpenWindow)
ON_MESSAGE(XE_WM_CHILDMINIMIZED, OnChildMinimized)
ON_MESSAGE(XE_WM_CHILDCLOSED, OnChildClosed)
ON_MESSAGE(XE_WM_CHILDMAXIMIZED, OnChildMaximized)
ON_MESSAGE(XE_WM_CHILDMINIMIZING, OnChildMinimizing)
ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClk)
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
END_MESSAGE_MAP()

CKestrovaSView::CKestrovaSView()
    : m_nCascadeStepY(GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION)),
      m_nCascadeStepX(GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXVSCROLL)) {}

// The tooltip's handle can outlast its window, hence the IsWindow test before destroying it.
CKestrovaSView::~CKestrovaSView() {
    if (m_toolTip.m_hWnd && ::IsWindow(m_toolTip.m_hWnd)) m_toolTip.DestroyWindow();
    if (m_hItemFont) DeleteObject(m_hItemFont);
    delete m_pDragImage;
}

// Clipping keeps the list's painting off the child windows on top of it, and LVS_SHOWSELALWAYS
// keeps the selected shortcut visible while one of them has the focus.
BOOL CKestrovaSView::PreCreateWindow(CREATESTRUCTW& cs) {
    if (!CListView::PreCreateWindow(cs)) return FALSE;
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN | LVS_SHOWSELALWAYS | LVS_SINGLESEL;
    return TRUE;
}

// The control paints itself; the background comes with its custom drawing.
void CKestrovaSView::OnDraw(HDC) {}

void CKestrovaSView::OnActivateView(BOOL, CView*, CView*) {}

