// The document manager and templates of a control-hosted frame.
#include "hosts/KestrovaMX330/ActiveXDocTemplates.h"

#include <xeport/mfcdlgs.h>

#include "hosts/KestrovaMX330/ActiveXOleControl.h"

// Makes documents, views and frames inside a control's window instead of on the desktop. The
// manager copies its control link into each adapted template as it is added, and the template
// later uses that link to find the parent window and the hosted frame. Opening a document goes
// from the manager to a template, which makes or reuses the frame, loads the document, runs the
// initial update and at last hands the frame to the control. A template without a control link
// makes no frame, so templates must be added through the manager.
CActiveXOleControl* XeControlOfTemplate(const CDocTemplate* tpl) {
    if (auto* single = dynamic_cast<const CActiveXSingleDocTemplate*>(tpl)) return single->m_pControl;
    if (auto* multi = dynamic_cast<const CActiveXMultiDocTemplate*>(tpl)) return multi->m_pControl;
    return nullptr;
}

namespace {

// A frame of the template's class inside the control: a visible child of the
// control's hosted frame, else of the control, loaded with the template's resource.
CFrameWnd* NewFrameInControl(CDocTemplate* tpl, CActiveXOleControl* control, CDocument* doc, CFrameWnd* other) {
    if (!control || !tpl->m_pFrameClass) return nullptr;
    CWnd* parent = control->GetHostedFrame();
    if (!parent) parent = control;
    // LoadFrame needs a live parent window, so nothing is made before the control has its own.
    if (!::IsWindow(parent->m_hWnd)) return nullptr;
    CCreateContext context;
    context.m_pNewViewClass = tpl->m_pViewClass;
    context.m_pCurrentDoc = doc;
    context.m_pCurrentFrame = other;
    context.m_pNewDocTemplate = tpl;
    CObject* made = tpl->m_pFrameClass->CreateObject();
    // The class comes from the template as runtime data, so an object that is not a frame is
    // deleted and refused.
    auto* frame = dynamic_cast<CFrameWnd*>(made);
    if (!frame) {
        delete made;
        return nullptr;
    }
    if (!frame->LoadFrame(tpl->m_nIDResource, WS_CHILD | WS_VISIBLE, parent, &context)) {
        // A frame whose window never came is deleted here; one whose window went
        // deleted itself.
        if (!frame->m_hWnd) delete frame;
        return nullptr;
    }
    return frame;
}

} // namespace

// ---- the document manager

void CActiveXDocManager::AddDocTemplate(CDocTemplate* tpl) {
    // The link is set before the base takes the template, so the template is never in the list
    // without its control.
    if (auto* single = dynamic_cast<CActiveXSingleDocTemplate*>(tpl)) single->m_pControl = m_pControl;
    if (auto* multi = dynamic_cast<CActiveXMultiDocTemplate*>(tpl)) multi->m_pControl = m_pControl;
    CDocManager::AddDocTemplate(tpl);
}

BOOL CActiveXDocManager::DoPromptFileName(std::u16string& fileName, UINT titleId, DWORD flags, BOOL openDialog,
                                          CDocTemplate* tpl) {
    return CDocManager::DoPromptFileName(fileName, titleId, flags, openDialog, tpl);
}

void CActiveXDocManager::OnFileNew() {
    // The list is tested first because front() on an empty list is undefined.
    if (m_templateList.empty()) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return;
    }
    // A null path asks the template for a new, untitled document.
    m_templateList.front()->OpenDocumentFile(nullptr, TRUE);
}

void CActiveXDocManager::OnFileOpen() {
    std::u16string name;
    if (!DoPromptFileName(name, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr)) return;
    if (m_pControl) m_pControl->OpenDocumentFile(name.c_str());
}

// ---- the single-document template

IMPLEMENT_DYNAMIC(CActiveXSingleDocTemplate, CSingleDocTemplate)

CActiveXSingleDocTemplate::~CActiveXSingleDocTemplate() {
    delete m_pOnlyDoc; // takes itself off the template
}

CFrameWnd* CActiveXSingleDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
    return NewFrameInControl(this, m_pControl, doc, other);
}

CDocument* CActiveXSingleDocTemplate::OpenDocumentFile(LPCWSTR path, BOOL makeVisible) {
    CDocument* doc = m_pOnlyDoc;
    CFrameWnd* frame = nullptr;
    if (doc) {
        // The user can keep the present document by cancelling here; nothing has been changed yet.
        if (!doc->SaveModified()) return nullptr;
        frame = m_pControl ? m_pControl->GetHostedFrame() : nullptr;
    } else {
        doc = CreateNewDocument();
    }
    if (!doc) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    // Only a frame made in this call may be destroyed on failure; a reused one still shows the
    // earlier document.
    const BOOL created = frame == nullptr; // the frame is made in this call
    if (created && !(frame = NewFrameOrDrop(doc))) return nullptr;
    if (!path) {
        SetDefaultTitle(doc);
        if (!makeVisible) doc->m_bEmbedded = TRUE;
        if (!doc->OnNewDocument()) {
            if (created) frame->DestroyWindow();
            return nullptr;
        }
    } else {
        CWaitCursor wait;
        const BOOL wasModified = doc->IsModified();
        // The cleared flag serves as a probe: if it is set after a failed open, the open touched
        // the document. For example, a document with unsaved changes and a file that cannot be
        // read leaves the flag FALSE, and the saved TRUE is put back.
        doc->SetModifiedFlag(FALSE);
        if (!doc->OnOpenDocument(path)) {
            if (created) {
                frame->DestroyWindow();
            } else if (!doc->IsModified()) {
                // The failed open left the document as it was.
                doc->SetModifiedFlag(wasModified);
            } else {
                // It changed the document half way: a fresh one stands in.
                SetDefaultTitle(doc);
                doc->OnNewDocument();
            }
            return nullptr;
        }
        // The path is set only after a successful open, so a failure keeps the old name.
        doc->SetPathName(path);
    }
    CWinThread* thread = AfxGetThread();
    if (created && thread && !thread->m_pMainWnd) thread->m_pMainWnd = frame;
    InitialUpdateFrame(frame, doc, makeVisible);
    // Every failure returns before this line, so the control's link never points to a frame that
    // was given up.
    if (m_pControl) m_pControl->SetHostedFrame(frame);
    return doc;
}

BOOL CActiveXSingleDocTemplate::SwitchView(CDocument* doc) {
    CFrameWnd* frame = m_pControl ? m_pControl->GetHostedFrame() : nullptr;
    if (!frame) return FALSE;
    CView* old = frame->GetActiveView();
    if (old && m_pViewClass && old->IsKindOf(m_pViewClass)) return TRUE;
    // The old view gives up its id so that the new one can be the frame's main pane, which the
    // layout finds by AFX_IDW_PANE_FIRST; two children must not share it.
    if (old) old->SetDlgCtrlID(0);
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = doc;
    context.m_pNewDocTemplate = this;
    context.m_pLastView = old;
    context.m_pCurrentFrame = frame;
    auto* view = m_pViewClass ? dynamic_cast<CView*>(frame->CreateView(&context, AFX_IDW_PANE_FIRST)) : nullptr;
    if (!view) {
        // Without a new view the old one takes its id back and stays in use.
        if (old) old->SetDlgCtrlID(AFX_IDW_PANE_FIRST);
        return FALSE;
    }
    view->ShowWindow(SW_SHOW);
    view->OnInitialUpdate();
    frame->SetActiveView(view);
    frame->RecalcLayout();
    if (old) {
        // The document stays open while its old view goes.
        const BOOL autoDelete = doc ? doc->m_bAutoDelete : FALSE;
        if (doc) doc->m_bAutoDelete = FALSE;
        // The old view goes last, when the new one is already active, so the frame is not left
        // pointing to a destroyed view.
        old->DestroyWindow();
        if (doc) doc->m_bAutoDelete = autoDelete;
    }
    return TRUE;
}

// ---- the multiple-document template

IMPLEMENT_DYNAMIC(CActiveXMultiDocTemplate, CMultiDocTemplate)

CFrameWnd* CActiveXMultiDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
    return NewFrameInControl(this, m_pControl, doc, other);
}
