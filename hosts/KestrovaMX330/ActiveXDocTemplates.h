// The document manager and the templates of a control-hosted frame: each knows its
// control, so frames are made inside the control's window and file dialogs are the
// control's.
#pragma once

#include <xeport/mfcframe.h>

#include <string>

class CActiveXOleControl;

class CActiveXDocManager : public CDocManager {
public:
    explicit CActiveXDocManager(CActiveXOleControl* control = nullptr) : m_pControl(control) {}

    // A template of the control's kinds gets the manager's control link first.
    void AddDocTemplate(CDocTemplate* tpl) override;
    BOOL DoPromptFileName(std::u16string& fileName, UINT titleId, DWORD flags, BOOL openDialog,
                          CDocTemplate* tpl) override;
    // A new document of the first template (no choice among several); without a
    // template, AFX_IDP_FAILED_TO_CREATE_DOC.
    void OnFileNew() override;
    // The open dialog for any template; the chosen file opens through the control.
    void OnFileOpen() override;

    CActiveXOleControl* m_pControl;
};

// One document at a time, its frame a child window filling the control.
class CActiveXSingleDocTemplate : public CSingleDocTemplate {
    DECLARE_DYNAMIC(CActiveXSingleDocTemplate)

public:
    using CSingleDocTemplate::CSingleDocTemplate;
    // The only document goes with the template.
    ~CActiveXSingleDocTemplate() override;

    // The frame of the template's class, loaded with its resource id as a visible
    // child of the control's hosted frame when there is one, else of the control;
    // null without a control or when it cannot be made.
    CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other) override;
    // A document present must agree to be replaced (SaveModified) and keeps the
    // control's frame; a new one gets a frame when the control has none. Failures
    // show AFX_IDP_FAILED_TO_CREATE_DOC where the document or its frame could not be
    // made and leave no frame made here behind. The frame becomes the control's
    // hosted frame (and the thread's main window when it has none).
    CDocument* OpenDocumentFile(LPCWSTR path, BOOL makeVisible = TRUE) override;
    // The frame's active view replaced by one of the template's view class (id
    // AFX_IDW_PANE_FIRST, shown, updated, made active), the old one destroyed, the
    // document kept; TRUE at once when the view is of that class already. No
    // splitter window exists here, so a view is never a splitter's pane.
    virtual BOOL SwitchView(CDocument* doc);

    CActiveXOleControl* m_pControl = nullptr;
};

// The multiple-document counterpart: every document a frame of its own inside the
// control. Nothing of the system makes one; the framework knows it by its kind.
class CActiveXMultiDocTemplate : public CMultiDocTemplate {
    DECLARE_DYNAMIC(CActiveXMultiDocTemplate)

public:
    using CMultiDocTemplate::CMultiDocTemplate;
    CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other) override;

    CActiveXOleControl* m_pControl = nullptr;
};

// The control of a template of either kind; null for any other template.
CActiveXOleControl* XeControlOfTemplate(const CDocTemplate* tpl);
