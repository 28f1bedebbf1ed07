// Documents, views (the list view among them), document templates and the
// document manager.
#include <algorithm>
#include <string>

#include <unistd.h>

#include <xeport/file.h>
#include <xeport/mfcdlgs.h>
#include <xeport/mfcframe.h>
#include <xeport/msgbox.h>
#include <xeport/resource.h>
#include <xeport/utf.h>

// The module holding an object's class (olectl.cpp).
HINSTANCE XeModuleOfObject(const void* object);

namespace {

// Only A to Z are folded, by adding 32 ('A' is 65, 'a' is 97); letters outside ASCII compare as
// they are.
char16_t FoldCase(char16_t c) {
    return c >= u'A' && c <= u'Z' ? (char16_t)(c + 32) : c;
}

bool SameNoCase(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

// A path with "\" read as "/" and repeated separators as one, as the file system
// names it.
std::u16string NormalPath(const std::u16string& path) {
    std::u16string out;
    for (char16_t c : path) {
        if (c == u'\\') c = u'/';
        if (c == u'/' && !out.empty() && out.back() == u'/') continue;
        out += c;
    }
    return out;
}

// ".ext" of the last part of a path; empty without one.
std::u16string ExtensionOf(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"/\\");
    const size_t dot = path.rfind(u'.');
    // A dot before the last separator belongs to a folder name: "v1.2/readme" has its last dot at
    // 2 and its slash at 4, so the result is empty.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
    return path.substr(dot);
}

// The parts of a text between separators (empty parts left out).
std::vector<std::u16string> Split(const std::u16string& text, char16_t separator) {
    std::vector<std::u16string> parts;
    size_t at = 0;
    // For ".a;;.b" (6 characters) at takes the values 0, 3, 4 and 7: ".a" is stored, the empty
    // part at 3 is skipped, ".b" is stored, and 7 ends the loop.
    while (at <= text.size()) {
        size_t end = text.find(separator, at);
        if (end == std::u16string::npos) end = text.size();
        if (end > at) parts.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// Writes bytes in a new file beside path, then puts it at path's place; a link at
// path keeps pointing at the file it names, which is the one replaced. False (the
// thread's last error set) when anything fails; nothing is left behind then.
bool ReplaceFileWith(const std::u16string& path, const void* data, size_t size) {
    std::string target = xeport::Utf16ToUtf8(path);
    xeport::FileStatus st;
    const bool existed = xeport::FileStatusOf(target.c_str(), st);
    if (existed) {
        std::string real;
        if (xeport::PathResolve(target.c_str(), real)) target = real;
        if (st.folder) {
            SetLastError(5); // ERROR_ACCESS_DENIED
            return false;
        }
    }
    const size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp;
    int fd = -1;
    // Exclusive creation does not open a file that exists, so a taken name moves on to the next
    // number, for at most 100 tries. For /d/a.txt and process 42 the first name is
    // /d/.a.txt.42.0.tmp. It lies in the target's own folder because a rename cannot cross file
    // systems.
    for (int i = 0; i < 100 && fd < 0; ++i) {
        temp = folder + "." + name + "." + std::to_string(getpid()) + "." + std::to_string(i) + ".tmp";
        fd = xeport::FileOpen(temp.c_str(), xeport::FILE_OPEN_WRITE | xeport::FILE_OPEN_CREATE |
                                                xeport::FILE_OPEN_EXCLUSIVE);
    }
    if (fd < 0) return false;
    // The bytes are flushed before the rename, so the old file is replaced only once the new one
    // is whole. A short write counts as a failure.
    bool ok = (size == 0 || xeport::FileWrite(fd, data, size) == (int64_t)size) && xeport::FileFlush(fd);
    // The rename brings in a new file, which would otherwise lose the old one's permissions.
    if (ok && existed) ok = xeport::FileSetMode(fd, st.mode);
    // FileClose stands first in the condition so that the descriptor is closed even after a failed
    // write.
    ok = xeport::FileClose(fd) && ok;
    if (ok) ok = xeport::PathRename(temp.c_str(), target.c_str());
    if (!ok) {
        // Kept across FileRemove, which may set an error of its own.
        const DWORD error = GetLastError();
        xeport::FileRemove(temp.c_str());
        SetLastError(error);
    }
    return ok;
}

} // namespace

// ---- CDocument

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::CDocument() = default;

// Views can outlive the document, so their pointers are cleared: CView's destructor then has no
// document to call. The template is told for the same reason, as it keeps a pointer too.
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

// Destroying the frames destroys their views, and the last view to leave would call this method
// again from RemoveView if m_bAutoDelete were still set. The flag is put back afterwards and then
// decides whether the object deletes itself, so a caller must not touch such a document after this
// returns.
void CDocument::OnCloseDocument() {
    const bool autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE; // the frames going must not delete it meanwhile
    // A copy is walked because RemoveView erases from m_views as the frames go.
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

// TRUE tells the caller it may go on: nothing was changed, the user declined to save, or the save
// worked. Cancel and a failed save give FALSE. Declining leaves the modified flag set.
BOOL CDocument::SaveModified() {
    if (!IsModified()) return TRUE;
    std::u16string name;
    if (m_strPathName.empty()) {
        name = m_strTitle.empty() ? xeport::FrameworkString(AFX_IDS_UNTITLED) : m_strTitle;
    } else {
        const size_t slash = m_strPathName.find_last_of(u"/\\");
        name = slash == std::u16string::npos ? m_strPathName : m_strPathName.substr(slash + 1);
    }
    std::u16string prompt = xeport::FrameworkString(AFX_IDP_ASK_TO_SAVE);
    const size_t at = prompt.find(u"%1");
    if (at != std::u16string::npos) prompt.replace(at, 2, name);
    switch (AfxMessageBox(prompt.c_str(), MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE;
    }
}

// For a copy (replace FALSE), or when the document has a path, that path is returned as it is,
// even if empty. Otherwise the title is cut at its first unsuitable character and gets the
// template's first extension: "Report 2" with ".txt;.log" gives "Report.txt".
std::u16string CDocument::ProposedSaveName(BOOL replace) const {
    std::u16string name = m_strPathName;
    if (!replace || !name.empty()) return name;
    name = m_strTitle;
    const size_t bad = name.find_first_of(u" #%;/\\");
    if (bad != std::u16string::npos) name.resize(bad);
    std::u16string ext;
    if (m_pDocTemplate && m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt))
        name += ext.substr(0, ext.find(u';'));
    return name;
}

BOOL CDocument::SaveUnder(const std::u16string& name, BOOL asked, BOOL replace) {
    // This has to be asked before the save, because afterwards a file there may be the one the
    // save made.
    const bool existed = GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
    BOOL saved;
    {
        CWaitCursor wait;
        saved = OnSaveDocument(name.c_str());
    }
    if (!saved) {
        // Only a file this save made goes; one that was there before stays.
        if (asked && !existed) xeport::FileRemove(xeport::Utf16ToUtf8(name).c_str());
        return FALSE;
    }
    if (replace) SetPathName(name.c_str());
    return TRUE;
}

BOOL CDocument::DoSave(LPCWSTR path, BOOL replace) {
    std::u16string name = path ? path : u"";
    const BOOL asked = name.empty();
    if (asked) {
        name = ProposedSaveName(replace);
        CWinApp* app = AfxGetApp();
        CDocManager none;
        CDocManager* manager = app && app->m_pDocManager ? app->m_pDocManager : &none;
        if (!manager->DoPromptFileName(name, replace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                       OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, m_pDocTemplate))
            return FALSE;
    }
    return SaveUnder(name, asked, replace);
}

BOOL CDocument::DoFileSave() {
    // A document without a file, or whose file may not be written, asks for a name.
    const DWORD attributes = GetFileAttributesW(m_strPathName.c_str());
    // Passing null makes DoSave ask for a name, and the dialog is offered the old path if there is
    // one.
    if (m_strPathName.empty() || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY))
        return DoSave(nullptr);
    return DoSave(m_strPathName.c_str());
}

// The base adds no bytes and reports success, so without an override a save writes an empty file.
BOOL CDocument::WriteContents(CFile&) {
    return TRUE;
}

// The contents are built in memory first, so a WriteContents that fails leaves the file on disk as
// it was. A path that does not exist yet is accepted; an empty path, a folder or a read-only file
// is refused. The modified flag is cleared just on success.
BOOL CDocument::OnSaveDocument(LPCWSTR path) {
    CMemFile contents;
    const std::u16string target = path ? path : u"";
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool writable = !target.empty() && (attributes == INVALID_FILE_ATTRIBUTES ||
                                              !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)));
    bool ok = writable && WriteContents(contents);
    if (ok) {
        const ULONGLONG size = contents.GetLength();
        BYTE* bytes = contents.Detach();
        ok = ReplaceFileWith(target, bytes, (size_t)size);
        free(bytes);
    }
    if (!ok) {
        AfxMessageBox(AFX_IDP_FAILED_TO_SAVE_DOC, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

HMENU CDocument::GetDefaultMenu() {
    return nullptr;
}

void CDocument::AddView(CView* view) {
    if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end()) return;
    m_views.push_back(view);
    view->m_pDocument = this;
}

// This may delete the document: with the last view gone and m_bAutoDelete set, OnCloseDocument
// ends by deleting it. A caller must not count on the document afterwards.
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

// A command travels from the view to the document and on to its template. Each asks its own
// handlers first, and the first one that takes the command ends the search.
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

// PostNcDestroy leads here as well. Leaving the document may close and delete it when this was its
// last view.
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

// FromHandlePermanent finds just windows that already have a framework object, so others are
// passed over on the way up. The nearest frame wins; null means there is none.
CFrameWnd* CView::GetParentFrame() const {
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h))
        if (auto* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(h))) return f;
    return nullptr;
}

// The creation parameter is taken to be a CCreateContext, so a view must be created with one or
// with null. This is where a view made by a template joins its document.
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

// The view owns itself, so it must be made with new and not be used once its window is gone.
void CView::PostNcDestroy() {
    delete this;
}

// BeginPaint must run even when OnDraw draws nothing: it validates the update region, and without
// it WM_PAINT would come again and again.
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

// The handle is cleared before m_list's own destructor runs, as the window belongs to this view
// and not to the list object.
CListView::~CListView() {
    m_list.m_hWnd = nullptr;
}

BOOL CListView::PreCreateWindow(CREATESTRUCTW& cs) {
    cs.lpszClass = WC_LISTVIEWW;
    return CView::PreCreateWindow(cs);
}

// m_list gets the handle before CView::OnCreate adds the view to its document, so the list works
// from then on.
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

// CView::OnPaint would call BeginPaint and leave the control nothing to draw, so this handler
// passes the message straight on to it.
void CListView::OnPaint() {
    Default();
}

// ---- templates

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT idResource, const CRuntimeClass* docClass,
                           const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : m_nIDResource(idResource), m_pDocClass(docClass), m_pFrameClass(frameClass),
      m_pViewClass(viewClass) {}

CDocTemplate::~CDocTemplate() = default;

// CreateObject gives an object of whatever class the template was built with; one that is no
// CDocument is deleted and null is returned. The derived AddDocument records the document, so the
// template knows it before a frame is made.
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
    // The context lives on the stack and is valid only while LoadFrame runs, so windows must not
    // keep the pointer.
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

// The resource string holds parts separated by newlines, and index counts them from 0. For the
// parts A, B and C with index 1, at moves from 0 to 2 and the text is "B". A missing part and an
// empty one both give FALSE.
BOOL CDocTemplate::GetDocString(std::u16string& text, DocStringIndex index) const {
    text.clear();
    // The string sits with the template's class, else with the program.
    WCHAR buf[1024] = {};
    CWinApp* app = AfxGetApp();
    const HINSTANCE modules[] = {XeModuleOfObject(this), app ? app->m_hInstance : nullptr,
                                 GetModuleHandleW(nullptr)};
    for (HINSTANCE module : modules)
        if (module && LoadStringW(module, m_nIDResource, buf, 1024) > 0) break;
    const std::u16string all = buf;
    size_t at = 0;
    for (int i = 0; i < (int)index && at != std::u16string::npos; ++i) {
        at = all.find(u'\n', at);
        if (at != std::u16string::npos) ++at;
    }
    if (at == std::u16string::npos) return FALSE;
    text = all.substr(at, all.find(u'\n', at) - at);
    return !text.empty();
}

// Open documents are checked before extensions, because a document that is open already outranks
// any other match; only then is match set. An empty path, or an extension the template does not
// list, gives yesAttemptForeign, which keeps the template as a last choice.
CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCWSTR path, CDocument*& match) {
    match = nullptr;
    const std::u16string wanted = NormalPath(path ? path : u"");
    if (wanted.empty()) return yesAttemptForeign;
    for (CDocument* doc : GetDocuments())
        if (doc && NormalPath(doc->GetPathName()) == wanted) {
            match = doc;
            return yesAlreadyOpen;
        }
    std::u16string filter;
    if (GetDocString(filter, filterExt)) {
        const std::u16string ext = ExtensionOf(wanted);
        for (const std::u16string& entry : Split(filter, u';'))
            if (!ext.empty() && SameNoCase(ExtensionOf(entry), ext)) return yesAttemptNative;
    }
    return yesAttemptForeign;
}

// A failing frame can take its view down, which would delete the document through RemoveView. With
// m_bAutoDelete off the document survives until the delete here, so it is deleted once. After a
// null return the caller must not use doc.
CFrameWnd* CDocTemplate::NewFrameOrDrop(CDocument* doc) {
    const BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        delete doc;
    }
    return frame;
}

void CDocTemplate::SetDefaultTitle(CDocument* doc) {
    std::u16string name;
    if (!GetDocString(name, docName)) name = xeport::FrameworkString(AFX_IDS_UNTITLED);
    doc->SetTitle(name.c_str());
}

void CDocTemplate::AddDocument(CDocument* doc) {
    doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc) {
    if (doc->m_pDocTemplate == this) doc->m_pDocTemplate = nullptr;
}

// A document that outlives the template would otherwise call RemoveDocument on it from its
// destructor.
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

std::vector<CDocument*> CSingleDocTemplate::GetDocuments() const {
    if (!m_pOnlyDoc) return {};
    return {m_pOnlyDoc};
}

// An existing document is reused together with its frame, so a second open renews its contents and
// not the object. The frame is made before the contents are loaded, so the views are attached when
// OnOpenDocument or OnNewDocument runs. The first update comes last, when the contents and the
// title are in place.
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
        // A frame made along with its document goes again; for a reused document the frame stays.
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

CMultiDocTemplate::~CMultiDocTemplate() {
    for (CDocument* doc : m_docList) doc->m_pDocTemplate = nullptr;
}

void CMultiDocTemplate::AddDocument(CDocument* doc) {
    CDocTemplate::AddDocument(doc);
    if (std::find(m_docList.begin(), m_docList.end(), doc) == m_docList.end()) m_docList.push_back(doc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* doc) {
    CDocTemplate::RemoveDocument(doc);
    m_docList.erase(std::remove(m_docList.begin(), m_docList.end(), doc), m_docList.end());
}

// The number is appended straight to the name: with the count at 0, "Doc" gives "Doc1" and the
// next document "Doc2". Closing a document does not lower the count.
void CMultiDocTemplate::SetDefaultTitle(CDocument* doc) {
    std::u16string name;
    if (!GetDocString(name, docName)) name = xeport::FrameworkString(AFX_IDS_UNTITLED);
    name += xeport::Utf8ToUtf16(std::to_string(++m_nUntitledCount));
    doc->SetTitle(name.c_str());
}

// Each call makes a new document and frame, even for a path that is open already;
// CDocManager::OpenDocumentFile looks for that before it comes here.
CDocument* CMultiDocTemplate::OpenDocumentFile(LPCWSTR path, BOOL makeVisible) {
    CDocument* doc = CreateNewDocument();
    if (!doc) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    CFrameWnd* frame = NewFrameOrDrop(doc);
    if (!frame) return nullptr;
    if (!path) {
        // Set before OnNewDocument, so an override can still choose another title.
        SetDefaultTitle(doc);
        if (!makeVisible) doc->m_bEmbedded = TRUE;
        if (!doc->OnNewDocument()) {
            frame->DestroyWindow(); // its view takes the document along
            return nullptr;
        }
    } else {
        CWaitCursor wait;
        if (!doc->OnOpenDocument(path)) {
            frame->DestroyWindow();
            return nullptr;
        }
        doc->SetPathName(path);
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

// ---- CDocManager

CDocManager::CDocManager() = default;

CDocManager::~CDocManager() {
    for (CDocTemplate* t : m_templateList) delete t;
}

// The manager deletes its templates in its destructor, so each must be made with new and added
// once.
void CDocManager::AddDocTemplate(CDocTemplate* tpl) {
    if (tpl) m_templateList.push_back(tpl);
}

CDocTemplate* CDocManager::GetDocTemplate(int index) const {
    return index >= 0 && index < (int)m_templateList.size() ? m_templateList[(size_t)index] : nullptr;
}

// A null path asks the template for a new document; only the first template added is used.
void CDocManager::OnFileNew() {
    if (CDocTemplate* t = GetDocTemplate(0)) t->OpenDocumentFile(nullptr);
}

void CDocManager::OnFileOpen() {}

BOOL CDocManager::DoPromptFileName(std::u16string& fileName, UINT titleId, DWORD flags, BOOL openDialog,
                                   CDocTemplate* tpl) {
    // Each template's files ("Name|*.a;*.b|"), the first extension the default one,
    // then every file.
    std::u16string filter, defExt;
    const std::vector<CDocTemplate*> templates =
        tpl ? std::vector<CDocTemplate*>{tpl} : m_templateList;
    for (CDocTemplate* t : templates) {
        std::u16string name, exts;
        if (!t || !t->GetDocString(name, CDocTemplate::filterName) || !t->GetDocString(exts, CDocTemplate::filterExt))
            continue;
        // For the name "Text" and the extensions ".txt;.log" the filter part is
        // "Text|*.txt;*.log|" and defExt becomes "txt". The first usable extension found sets
        // defExt, and later templates leave it alone.
        std::u16string patterns;
        for (const std::u16string& ext : Split(exts, u';')) {
            if (!patterns.empty()) patterns += u';';
            patterns += u"*" + ExtensionOf(ext);
            if (defExt.empty() && ExtensionOf(ext).size() > 1) defExt = ExtensionOf(ext).substr(1);
        }
        if (!patterns.empty()) filter += name + u"|" + patterns + u"|";
    }
    filter += xeport::FrameworkString(AFX_IDS_ALLFILTER) + u"|*.*|";
    CFileDialog dialog(openDialog, defExt.empty() ? nullptr : defExt.c_str(), fileName.c_str(),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | flags, filter.c_str(), nullptr);
    const std::u16string title = xeport::FrameworkString(titleId);
    // The dialog gets a bare pointer, so title must live until DoModal returns.
    dialog.m_ofn.lpstrTitle = title.c_str();
    if (dialog.DoModal() != IDOK) return FALSE;
    fileName = dialog.GetPathName();
    return TRUE;
}

CDocument* CDocManager::OpenDocumentFile(LPCWSTR path) {
    // The template the file fits best; a document open under the path already is
    // brought forward instead.
    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    CDocument* open = nullptr;
    for (CDocTemplate* t : m_templateList) {
        CDocument* match = nullptr;
        const CDocTemplate::Confidence c = t->MatchDocType(path, match);
        // The strict comparison lets the earlier template win a tie. MatchDocType as written here
        // rates even an unknown extension above noAttempt, so such a file goes to the first
        // template when no other lists it.
        if (c > bestMatch) {
            bestMatch = c;
            best = t;
        }
        if (c == CDocTemplate::yesAlreadyOpen) {
            open = match;
            break;
        }
    }
    if (open) {
        if (!open->Views().empty())
            if (CFrameWnd* frame = open->Views().front()->GetParentFrame()) frame->ActivateFrame();
        // The open document is returned as it is: the file is not read again, so unsaved changes
        // stay.
        return open;
    }
    if (!best) {
        AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC);
        return nullptr;
    }
    return best->OpenDocumentFile(path);
}

void CDocManager::CloseAllDocuments(BOOL) {
    for (CDocTemplate* t : m_templateList)
        if (auto* s = dynamic_cast<CSingleDocTemplate*>(t))
            if (CDocument* d = s->GetDocument()) d->OnCloseDocument();
}
