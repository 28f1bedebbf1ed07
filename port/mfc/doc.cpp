// Documents, views (the list view among them), document templates and the
// document manager.
#include <algorithm>

#include <xeport/mfcframe.h>

// ---- CDocument

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::CDocument() = default;

CDocument::~CDocument() {
    for (CView* v : m_views) v->m_pDocument = nullptr;
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCWSTR title) {
    m_strTitle = title ? title : u"";
}

void CDocument::SetPathName(LPCWSTR path, BOOL) {
    m_strPathName = path ? path : u"";
    const size_t slash = m_strPathName.find_last_of(u"/\\");
    SetTitle((slash == std::u16string::npos ? m_strPathName : m_strPathName.substr(slash + 1)).c_str());
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCWSTR) {
    // Documents of this framework read nothing from files of their own.
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() {
    const bool autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE; // the frames going must not delete it meanwhile
    const std::vector<CView*> views = m_views;
    for (CView* v : views) {
        if (CFrameWnd* f = v->GetParentFrame())
            if (::IsWindow(f->m_hWnd)) f->DestroyWindow();
    }
    DeleteContents();
    m_bAutoDelete = autoDelete;
    if (m_bAutoDelete) delete this;
}

void CDocument::DeleteContents() {}

HMENU CDocument::GetDefaultMenu() {
    return nullptr;
}

void CDocument::AddView(CView* view) {
    if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end()) return;
    m_views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end()) return;
    m_views.erase(it);
    view->m_pDocument = nullptr;
    // The last view gone, a document that deletes itself goes too.
    if (m_views.empty() && m_bAutoDelete) OnCloseDocument();
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
    const std::vector<CView*> views = m_views;
    for (CView* v : views)
        if (v != sender) v->OnUpdate(sender, hint, hintObject);
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- CView

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView() {
    if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCTW& cs) {
    // A bordered view has the sunken client edge instead.
    if (cs.style & WS_BORDER) {
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
        cs.style &= ~WS_BORDER;
    }
    return CWnd::PreCreateWindow(cs);
}

CFrameWnd* CView::GetParentFrame() const {
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h))
        if (auto* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(h))) return f;
    return nullptr;
}

int CView::OnCreate(LPCREATESTRUCTW cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    if (auto* context = (CCreateContext*)cs->lpCreateParams)
        if (context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy() {
    if (CFrameWnd* f = GetParentFrame())
        if (f->GetActiveView() == this) f->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy() {
    delete this;
}

void CView::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    OnDraw(dc);
    ::EndPaint(m_hWnd, &ps);
}

void CView::OnDraw(HDC) {}

int CView::OnMouseActivate(HWND desktop, UINT hitTest, UINT message) {
    const int r = CWnd::OnMouseActivate(desktop, hitTest, message);
    if (r == MA_NOACTIVATE || r == MA_NOACTIVATEANDEAT) return r;
    if (CFrameWnd* f = GetParentFrame()) f->SetActiveView(this);
    return r;
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CView::OnActivateView(BOOL activate, CView* activated, CView*) {
    if (activate && activated == this && ::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- CListView

IMPLEMENT_DYNCREATE(CListView, CView)

BEGIN_MESSAGE_MAP(CListView, CView)
ON_WM_CREATE()
ON_WM_NCDESTROY()
ON_WM_PAINT()
END_MESSAGE_MAP()

CListView::CListView() = default;

CListView::~CListView() {
    m_list.m_hWnd = nullptr;
}

BOOL CListView::PreCreateWindow(CREATESTRUCTW& cs) {
    cs.lpszClass = WC_LISTVIEWW;
    return CView::PreCreateWindow(cs);
}

int CListView::OnCreate(LPCREATESTRUCTW cs) {
    // The list control's members work on this same window; only this view is its
    // framework object.
    m_list.m_hWnd = m_hWnd;
    return CView::OnCreate(cs);
}

void CListView::OnNcDestroy() {
    m_list.m_hWnd = nullptr;
    Default();
}

// The control paints itself: its own procedure has the paint, not OnDraw.
void CListView::OnDraw(HDC) {}

void CListView::OnPaint() {
    Default();
}

// ---- templates

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT idResource, const CRuntimeClass* docClass,
                           const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : m_nIDResource(idResource), m_pDocClass(docClass), m_pFrameClass(frameClass),
      m_pViewClass(viewClass) {}

CDocTemplate::~CDocTemplate() = default;

CDocument* CDocTemplate::CreateNewDocument() {
    if (!m_pDocClass) return nullptr;
    CObject* made = m_pDocClass->CreateObject();
    auto* doc = dynamic_cast<CDocument*>(made);
    if (!doc) {
        delete made;
        return nullptr;
    }
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
    if (!m_pFrameClass) return nullptr;
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* made = m_pFrameClass->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(made);
    if (!frame) {
        delete made;
        return nullptr;
    }
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        // A frame whose window never came is deleted here; one whose window went
        // deleted itself.
        if (!frame->m_hWnd) delete frame;
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible) {
    frame->InitialUpdateFrame(doc, makeVisible);
}

void CDocTemplate::AddDocument(CDocument* doc) {
    doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc) {
    if (doc->m_pDocTemplate == this) doc->m_pDocTemplate = nullptr;
}

CSingleDocTemplate::~CSingleDocTemplate() {
    if (m_pOnlyDoc) m_pOnlyDoc->m_pDocTemplate = nullptr;
}

void CSingleDocTemplate::AddDocument(CDocument* doc) {
    CDocTemplate::AddDocument(doc);
    m_pOnlyDoc = doc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* doc) {
    CDocTemplate::RemoveDocument(doc);
    if (m_pOnlyDoc == doc) m_pOnlyDoc = nullptr;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCWSTR path, BOOL makeVisible) {
    CDocument* doc = m_pOnlyDoc;
    CFrameWnd* frame = nullptr;
    bool created = false;
    if (doc) {
        // The one document is reused: its frame is the one of its first view.
        if (!doc->Views().empty()) frame = doc->Views().front()->GetParentFrame();
    } else {
        doc = CreateNewDocument();
        if (!doc) return nullptr;
        created = true;
    }
    if (!frame) {
        const BOOL autoDelete = doc->m_bAutoDelete;
        doc->m_bAutoDelete = FALSE; // a frame that fails must not take the document
        frame = CreateNewFrame(doc, nullptr);
        doc->m_bAutoDelete = autoDelete;
        if (!frame) {
            if (created) delete doc;
            return nullptr;
        }
    }
    const BOOL ok = path ? doc->OnOpenDocument(path) : doc->OnNewDocument();
    if (!ok) {
        if (created) frame->DestroyWindow();
        return nullptr;
    }
    if (path)
        doc->SetPathName(path);
    else if (doc->GetTitle().empty())
        doc->SetTitle(u"Untitled");
    CWinThread* thread = AfxGetThread();
    if (thread && !thread->m_pMainWnd) thread->m_pMainWnd = frame;
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

// ---- CDocManager

CDocManager::CDocManager() = default;

CDocManager::~CDocManager() {
    for (CDocTemplate* t : m_templateList) delete t;
}

void CDocManager::AddDocTemplate(CDocTemplate* tpl) {
    if (tpl) m_templateList.push_back(tpl);
}

CDocTemplate* CDocManager::GetDocTemplate(int index) const {
    return index >= 0 && index < (int)m_templateList.size() ? m_templateList[(size_t)index] : nullptr;
}

void CDocManager::OnFileNew() {
    if (CDocTemplate* t = GetDocTemplate(0)) t->OpenDocumentFile(nullptr);
}

void CDocManager::OnFileOpen() {}

CDocument* CDocManager::OpenDocumentFile(LPCWSTR path) {
    CDocTemplate* t = GetDocTemplate(0);
    return t ? t->OpenDocumentFile(path) : nullptr;
}

void CDocManager::CloseAllDocuments(BOOL) {
    for (CDocTemplate* t : m_templateList)
        if (auto* s = dynamic_cast<CSingleDocTemplate*>(t))
            if (CDocument* d = s->GetDocument()) d->OnCloseDocument();
}
