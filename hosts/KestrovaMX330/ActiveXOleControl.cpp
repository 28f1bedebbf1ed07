// The control that carries a frame: its window's messages, the frame's creation
// through the document manager, keyboard routing and object safety.
#include "hosts/KestrovaMX330/ActiveXOleControl.h"

#include <xeport/oleidl.h>
#include <xeport/servprov.h>

#include "XeBaseLib/Xe_Format.h"
#include "hosts/KestrovaMX330/ActiveXAdapters.h"
#include "hosts/KestrovaMX330/ActiveXDocTemplates.h"

namespace {

// The three routing steps of PreTranslateMessage while they run on this thread.
enum Step { kChildStep, kViewStep, kFrameStep, kSteps };
// The flags belong to the thread, not to a control, so nested calls are recognised wherever they
// come from. If a child's handler passes the key back to the control, the child step is skipped
// and the view step is tried next.
thread_local bool t_stepRunning[kSteps] = {};

// Offers the message to one step's window unless that step is running already.
BOOL RouteStep(Step step, CWnd* target, MSG* msg) {
    // A missing target and a running step both count as not handled, so the caller goes on to the
    // next step.
    if (!target || t_stepRunning[step]) return FALSE;
    t_stepRunning[step] = true;
    const BOOL handled = target->PreTranslateMessage(msg);
    t_stepRunning[step] = false;
    return handled;
}

} // namespace

IMPLEMENT_DYNAMIC(CActiveXOleControl, COleControl)

BEGIN_MESSAGE_MAP(CActiveXOleControl, COleControl)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_MOUSEACTIVATE()
ON_WM_SETFOCUS()
ON_WM_SIZE()
ON_WM_TIMER()
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
END_MESSAGE_MAP()

// Templates here belong to the manager they are added to from the start: the layer
// keeps no static list of templates for a first manager to take over.
CActiveXOleControl::CActiveXOleControl() {
    // The nested object reaches the control through this pointer, which must be set before the
    // interface is handed out.
    m_xObjSafe.o = this;
}

CActiveXOleControl::~CActiveXOleControl() {
    // The window goes first, while the document manager still exists for the frame and views
    // inside it. Virtual calls made from here reach this class's versions, so a derived control
    // that needs its own must destroy the window earlier.
    if (m_hWnd) DestroyWindow();
    delete m_pDocManager;
    m_pDocManager = nullptr;
}

// ---- the hosted frame

CFrameWnd* CActiveXOleControl::GetHostedFrame() const {
    // The stored pointer may outlive its frame, so it is not dereferenced here: the handle is
    // checked first, then the pointers are compared.
    if (!m_pHostedFrame || !::IsWindow(m_hHostedFrame)) return nullptr;
    // The handle is the frame's still (handles are never reused).
    return CWnd::FromHandlePermanent(m_hHostedFrame) == m_pHostedFrame ? m_pHostedFrame : nullptr;
}

void CActiveXOleControl::SetHostedFrame(CFrameWnd* frame) {
    m_pHostedFrame = frame;
    // The handle is kept beside the pointer for the check in GetHostedFrame, so the frame must
    // have its window before it is set.
    m_hHostedFrame = frame ? frame->m_hWnd : nullptr;
}

CDocument* CActiveXOleControl::GetActiveDocument() {
    CFrameWnd* frame = GetHostedFrame();
    if (!frame) return nullptr;
    CFrameWnd* active = frame->GetActiveFrame();
    return active ? active->GetActiveDocument() : nullptr;
}

CView* CActiveXOleControl::GetActiveView() {
    CFrameWnd* frame = GetHostedFrame();
    if (!frame) return nullptr;
    CFrameWnd* active = frame->GetActiveFrame();
    CView* view = active ? active->GetActiveView() : nullptr;
    // When the active frame has no view, the hosted frame's own active view is used.
    return view ? view : frame->GetActiveView();
}

// The caller owns the reference returned and must release it. Null means there is no site, no
// container or no browser service.
IWebBrowser2* CActiveXOleControl::GetContainerBrowser() {
    IOleClientSite* site = GetClientSite();
    if (!site) return nullptr;
    IOleContainer* container = nullptr;
    if (FAILED(site->GetContainer(&container)) || !container) return nullptr;
    IServiceProvider* services = nullptr;
    IWebBrowser2* browser = nullptr;
    if (SUCCEEDED(site->QueryInterface(IID_IServiceProvider, (void**)&services)) && services) {
        if (FAILED(services->QueryService(SID_SWebBrowserApp, IID_IWebBrowser2, (void**)&browser)))
            browser = nullptr;
        services->Release();
    }
    container->Release();
    return browser;
}

// ---- documents

void CActiveXOleControl::AddDocTemplate(CDocTemplate* tpl) {
    if (!m_pDocManager) m_pDocManager = new CActiveXDocManager(this);
    // The link is set before the template is added, because the manager copies it into the
    // template at that moment.
    m_pDocManager->m_pControl = this;
    m_pDocManager->AddDocTemplate(tpl);
}

CDocument* CActiveXOleControl::OpenDocumentFile(LPCWSTR path) {
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(path) : nullptr;
}

BOOL CActiveXOleControl::DoPromptFileName(std::u16string& fileName, UINT titleId, DWORD flags,
                                          BOOL openDialog, CDocTemplate* tpl) {
    // A temporary manager lets the dialog work for a control that has no templates yet.
    CActiveXDocManager none(this);
    return (m_pDocManager ? m_pDocManager : &none)->DoPromptFileName(fileName, titleId, flags, openDialog, tpl);
}

void CActiveXOleControl::ParseCommandLine(CCommandLineInfo& info) {
    // The program's application object holds the process's arguments.
    if (CWinApp* app = AfxGetApp()) app->ParseCommandLine(info);
}

BOOL CActiveXOleControl::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew: {
        CCmdTarget* app = AfxGetApp();
        if (!app) app = AfxGetThread();
        // The application or thread gets the command first, and the control makes the document
        // itself only when they leave it.
        if (!app->OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr)) OnFileNew();
        // Success is judged by a live frame, since a handled command does not prove that one was
        // made.
        return GetHostedFrame() != nullptr;
    }
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName.c_str()) != nullptr;
    default:
        // Other shell commands count as done, with nothing opened.
        return TRUE;
    }
}

BOOL CActiveXOleControl::InitDocTemplates() {
    // A derived control adds its templates here; OnCreate calls it and does not use the answer.
    return TRUE;
}

int CActiveXOleControl::OnDestroyFrameHook() {
    return 0;
}

void CActiveXOleControl::OnFileNew() {
    // A control without templates reports it as a manager without them would.
    if (m_pDocManager)
        m_pDocManager->OnFileNew();
    else
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
}

void CActiveXOleControl::OnFileOpen() {
    if (m_pDocManager) m_pDocManager->OnFileOpen();
}

// ---- window messages

int CActiveXOleControl::OnCreate(LPCREATESTRUCTW cs) {
    // Minus one stops the creation of the window before any template or timer is set up.
    if (CWnd::OnCreate(cs) == -1) return -1;
    InitDocTemplates();
    if (!GetHostedFrame()) ForgetHostedFrame();
    // The timer stands in for the framework's idle loop, since messages are pumped by the
    // container; OnTimer does the updates.
    SetTimer(kXeIdleUpdateTimer, kXeIdleUpdatePeriod);
    if (IOleInPlaceFrame* frame = GetInPlaceFrame()) {
        IOleInPlaceActiveObject* active = nullptr;
        if (SUCCEEDED(InternalQueryInterface(IID_IOleInPlaceActiveObject, (void**)&active)) && active) {
            frame->SetActiveObject(active, nullptr);
            // The query's own reference is dropped here; the frame holds one of its own if it
            // keeps the object.
            active->Release();
        }
    }
    return 0;
}

void CActiveXOleControl::OnDestroy() {
    // The hook runs before the base's handling, while the control's window and its children still
    // exist.
    OnDestroyFrameHook();
    CWnd::OnDestroy();
}

int CActiveXOleControl::OnMouseActivate(HWND desktop, UINT hitTest, UINT message) {
    // A click activates the control with its user interface before the base decides how the mouse
    // message goes on.
    OnActivateInPlace(TRUE, nullptr);
    return COleControl::OnMouseActivate(desktop, hitTest, message);
}

void CActiveXOleControl::OnSetFocus(HWND old) {
    COleControl::OnSetFocus(old);
    // The control shows nothing to type into itself, so the focus moves on to the active view.
    if (CView* view = GetActiveView()) view->SetFocus();
    if (IsInPlaceActive() && !IsUIActive() && IsUIActivationPending()) {
        const HWND focus = ::GetFocus();
        // A postponed activation is completed only if the focus really ended in this control or a
        // child of it.
        if (focus == m_hWnd || ::IsChild(m_hWnd, focus)) {
            // The mark is cleared first, so a focus change caused by the activation does not start
            // it again.
            SetUIActivationPending(FALSE);
            OnActivateInPlace(TRUE, nullptr);
        }
    }
}

void CActiveXOleControl::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    if (CFrameWnd* frame = GetHostedFrame()) {
        RECT client;
        // The hosted frame is kept at exactly the client area, so it follows every resize of the
        // control.
        GetClientRect(&client);
        frame->MoveWindow(&client, TRUE);
    }
}

void CActiveXOleControl::OnTimer(UINT_PTR) {
    WindowProc(WM_IDLEUPDATECMDUI, TRUE, 0);
    // The message goes to all levels of children, but only to windows with a permanent object, as
    // temporary wrappers have no update handlers.
    SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    Default();
}

// ---- keys

BOOL CActiveXOleControl::PreTranslateMessage(MSG* msg) {
    XeDebugMsg(u"CActiveXOleControl::PreTranslateMessage(message=%dx,wparam=%x,lparam=%x\n", msg->message,
               (unsigned)msg->wParam, (unsigned)msg->lParam);
    // Only keyboard messages are routed: to the active child, the view, the frame and last the
    // base. The first that handles one ends the search.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
        if (CView* view = GetActiveView()) {
            // The cast crosses from the view to its second base; a view without that base gives
            // null and the child step is skipped.
            auto* withChildren = dynamic_cast<XeActiveChildView*>(view);
            if (RouteStep(kChildStep, withChildren ? withChildren->GetActiveChildWindow() : nullptr, msg))
                return TRUE;
            if (RouteStep(kViewStep, view, msg)) return TRUE;
        }
        if (RouteStep(kFrameStep, GetHostedFrame(), msg)) return TRUE;
    }
    return COleControl::PreTranslateMessage(msg);
}

// ---- object safety

LPUNKNOWN CActiveXOleControl::GetInterfaceHook(REFIID iid) {
    // No reference is added here, as is the rule for this hook; the query that called it does
    // that.
    if (IsEqualIID(iid, IID_IObjectSafety)) return &m_xObjSafe;
    return COleControl::GetInterfaceHook(iid);
}

HRESULT CActiveXOleControl::XObjSafe::QueryInterface(REFIID iid, void** ppv) {
    return o->InternalQueryInterface(iid, ppv);
}

ULONG CActiveXOleControl::XObjSafe::AddRef() {
    // The nested object has no count of its own, so holding this interface keeps the control
    // alive.
    return o->InternalAddRef();
}

ULONG CActiveXOleControl::XObjSafe::Release() {
    return o->InternalRelease();
}

namespace {

constexpr DWORD kSafe = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

// S_OK when the control answers the interface, else its refusal.
HRESULT Answers(CActiveXOleControl* control, REFIID iid) {
    IUnknown* face = nullptr;
    const HRESULT hr = control->InternalQueryInterface(iid, (void**)&face);
    // The query is only a test, so the reference it gave is released at once.
    if (SUCCEEDED(hr) && face) face->Release();
    return hr;
}

} // namespace

HRESULT CActiveXOleControl::XObjSafe::GetInterfaceSafetyOptions(REFIID riid, DWORD* supported, DWORD* enabled) {
    if (!supported || !enabled) return E_POINTER;
    *supported = kSafe;
    *enabled = kSafe;
    // Both values are already filled in when this refuses the interface, so callers must look at
    // the result first.
    return Answers(o, riid);
}

HRESULT CActiveXOleControl::XObjSafe::SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled) {
    // Any refusal becomes E_NOINTERFACE here, whereas the getter passes on the control's own
    // result.
    if (FAILED(Answers(o, riid))) return E_NOINTERFACE;
    // Only the two safeties exist, and they are always on.
    if ((mask & ~kSafe) || (mask & enabled) != mask) return E_FAIL;
    // Reached when each option in the mask is also enabled: mask 3 with enabled 3 passes, as does
    // mask 0, while mask 2 with enabled 0 tries to switch one off and fails. Nothing is stored.
    return S_OK;
}
