// A control that carries a whole document and view frame of the class library in
// its rectangle: the jobs a desktop program's application object does for its frame
// (the document manager and templates, file-new and file-open, the idle updates of
// menus and bars, keyboard pre-translation) move into the control.
//
// Life: the control's window made (WM_CREATE), the concrete control's templates are
// registered (InitDocTemplates) and timer 867 runs every 300 ms; on every tick the
// control and each framework window below it get WM_IDLEUPDATECMDUI (wParam 1), so
// the frame's menus, bars and title refresh without an application idle loop.
// ProcessShellCommand (file-new) then makes the document, its frame as a child
// window filling the control, and the view; the frame follows the control's size,
// focus and keys. The frame goes with the control's window.
//
// Keys (WM_KEYFIRST..WM_KEYLAST) offered to the control's PreTranslateMessage go to
// the active view's active child window first, then the view, then the frame; the
// first that takes one ends the routing. While one of these three steps runs, a
// nested pre-translation on the same thread skips that step (each thread keeps its
// own three marks, so controls on two threads never skip each other's steps).
//
// Object safety (IObjectSafety): every interface the control answers is safe for
// untrusted callers and data, and nothing else can be set.
#pragma once

#include <xeport/exdisp.h>
#include <xeport/mfcctl.h>
#include <xeport/mfcframe.h>
#include <xeport/objsafe.h>

#include <string>

class CActiveXDocManager;

// The idle-update timer of the control window, and its period.
constexpr UINT_PTR kXeIdleUpdateTimer = 867;
constexpr UINT kXeIdleUpdatePeriod = 300;

class CActiveXOleControl : public COleControl {
    DECLARE_DYNAMIC(CActiveXOleControl)

public:
    CActiveXOleControl();
    // Destroys the window (the frame with it), then the document manager with its
    // templates and their document.
    ~CActiveXOleControl() override;

    // The hosted frame's active document and view: for a frame with frames inside
    // (its active frame another), those of the active one, the view falling back to
    // the frame's own; null without a live frame.
    virtual CDocument* GetActiveDocument();
    virtual CView* GetActiveView();
    // The browser holding the page: the client site's container and service
    // provider asked for IWebBrowser2 of SID_SWebBrowserApp; one reference for the
    // caller, null outside a browser.
    virtual IWebBrowser2* GetContainerBrowser();
    // Registers a template, the document manager made on first use.
    virtual void AddDocTemplate(CDocTemplate* tpl);
    virtual CDocument* OpenDocumentFile(LPCWSTR path);
    // The process's arguments (those the program's application object holds) into
    // the record, "-" or "/" taken off a flag, the last one marked.
    virtual void ParseCommandLine(CCommandLineInfo& info);
    // File-new (the application object's ID_FILE_NEW, else the control's own):
    // FALSE when no frame came of it; file-open: FALSE without a document; any
    // other command TRUE.
    virtual BOOL ProcessShellCommand(CCommandLineInfo& info);
    // The concrete control's templates; the base registers none.
    virtual BOOL InitDocTemplates();
    // First thing when the window goes; the base does nothing and answers 0.
    virtual int OnDestroyFrameHook();
    // The document manager's file dialog.
    virtual BOOL DoPromptFileName(std::u16string& fileName, UINT titleId, DWORD flags,
                                  BOOL openDialog, CDocTemplate* tpl);

    BOOL PreTranslateMessage(MSG* msg) override;

    // The hosted frame while its window lives (a frame deletes itself with its
    // window: a frame gone since is never read, only its remembered handle is);
    // null otherwise.
    CFrameWnd* GetHostedFrame() const;
    void SetHostedFrame(CFrameWnd* frame);
    // The frame stays a child of the control; only the control's link goes.
    void ForgetHostedFrame() { SetHostedFrame(nullptr); }
    CActiveXDocManager* GetDocManager() const { return m_pDocManager; }

    // IObjectSafety; reference counts and queries are the control's.
    struct XObjSafe final : IObjectSafety {
        CActiveXOleControl* o = nullptr;
        HRESULT QueryInterface(REFIID iid, void** ppv) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT GetInterfaceSafetyOptions(REFIID riid, DWORD* supported, DWORD* enabled) override;
        HRESULT SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled) override;
    } m_xObjSafe;

protected:
    LPUNKNOWN GetInterfaceHook(REFIID iid) override;

    int OnCreate(LPCREATESTRUCTW cs);
    void OnDestroy();
    int OnMouseActivate(HWND desktop, UINT hitTest, UINT message);
    void OnSetFocus(HWND old);
    void OnSize(UINT type, int cx, int cy);
    void OnTimer(UINT_PTR id);
    void OnFileNew();
    void OnFileOpen();
    DECLARE_MESSAGE_MAP()

    CFrameWnd* m_pHostedFrame = nullptr;
    HWND m_hHostedFrame = nullptr;
    CActiveXDocManager* m_pDocManager = nullptr; // owned
};
