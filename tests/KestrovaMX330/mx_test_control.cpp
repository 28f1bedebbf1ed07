/*
 * Provides a scripted control with its document, view, frame and bar, so that tests can steer how
 * keys, commands and file operations run and see the result. The child window, the view and the
 * frame each add their name to the thread's Offered list when a key arrives and return the answer
 * the test left in Answers. Both are kept per thread, so controls on two threads do not mix their
 * records. The static switches for templates and failures are shared by all threads and have to be
 * set before the step they steer. Host makes the outer window first and then the control in it,
 * and takes them down in reverse.
 */
#include "mx_test_control.h"

#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

namespace mxtest {

// Each thread gets its own list on its first call; the reference must not be used after that
// thread has ended.
std::vector<std::string>& Offered() {
    thread_local std::vector<std::string> offered;
    return offered;
}

KeyAnswers& Answers() {
    thread_local KeyAnswers answers;
    return answers;
}

namespace {

// Both ends of the range count as keys, so key down, key up, character and system key messages are
// recorded while mouse messages are not.
bool IsKey(const MSG* msg) {
    return msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
}

const CLSID kControlClass = {0x5A0E1C20, 0x3B7D, 0x4F31, {0x9C, 0x12, 0x44, 0x0A, 0x7B, 0x61, 0x2E, 0x01}};
const IID kControlDispatch = {0x5A0E1C20, 0x3B7D, 0x4F31, {0x9C, 0x12, 0x44, 0x0A, 0x7B, 0x61, 0x2E, 0x02}};
const IID kControlEvents = {0x5A0E1C20, 0x3B7D, 0x4F31, {0x9C, 0x12, 0x44, 0x0A, 0x7B, 0x61, 0x2E, 0x03}};

} // namespace

// ---- document, view, frame

IMPLEMENT_DYNCREATE(TestDoc, CDocument)
bool TestDoc::failNew = false;

bool TestDoc::failOpen = false;
bool TestDoc::touchOnFailedOpen = false;

BOOL TestDoc::OnNewDocument() {
    // The count goes up before the failure is decided, so it tells how often a new document was
    // tried, not how often it succeeded.
    ++newDocuments;
    return failNew ? FALSE : CDocument::OnNewDocument();
}

BOOL TestDoc::OnOpenDocument(LPCWSTR path) {
    if (!failOpen) return CDocument::OnOpenDocument(path);
    // The base class is not called on this path, so the file is never read; the modified flag
    // stands for a document changed half way.
    if (touchOnFailedOpen) SetModifiedFlag(TRUE);
    return FALSE;
}

BOOL ChildWindow::PreTranslateMessage(MSG* msg) {
    if (!IsKey(msg)) return FALSE;
    // The name is written down before the nested call, so the outer offer comes first in the list.
    // The answer is read only after that call has returned.
    Offered().push_back("child");
    if (Answers().insideChild) Answers().insideChild(msg);
    return Answers().child;
}

BEGIN_MESSAGE_MAP(TestViewBase, CView)
ON_WM_CREATE()
END_MESSAGE_MAP()

int TestViewBase::OnCreate(LPCREATESTRUCTW cs) {
    // The window must be complete before it can have children, and -1 from any step makes the
    // creation of the whole view fail.
    if (CView::OnCreate(cs) == -1) return -1;
    const RECT r{0, 0, 120, 60};
    if (!child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, r, this, 5)) return -1;
    const RECT e{4, 4, 100, 24};
    if (!child.edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, e, &child, kEditId)) return -1;
    return 0;
}

void TestViewBase::OnDraw(HDC dc) {
    RECT client;
    GetClientRect(&client);
    HBRUSH brush = CreateSolidBrush(kViewColour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
}

BOOL TestViewBase::PreTranslateMessage(MSG* msg) {
    if (!IsKey(msg)) return FALSE;
    Offered().push_back("view");
    return Answers().view;
}

IMPLEMENT_DYNCREATE(TestView, CView)
IMPLEMENT_DYNCREATE(OtherView, CView)

BOOL ToolBar::Create(CWnd* parent) {
    m_dwStyle = CBRS_TOP;
    // The bar starts with no size, since the frame's layout gives it its place.
    const RECT none{0, 0, 0, 0};
    return CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, none, parent, AFX_IDW_TOOLBAR);
}

SIZE ToolBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
    // A bar stretched along the horizontal asks for 32767, more than any frame here is wide, and
    // the layout cuts it down; otherwise it is 100 wide. The height is 20 either way.
    return SIZE{stretch && horz ? 32767 : 100, 20};
}

void ToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
    ++updates;
    struct ButtonUI : CCmdUI {
        int* enabled;
        void Enable(BOOL on) override {
            *enabled = on ? 1 : 0;
            // This tells DoUpdate that a handler has decided, so that it does not disable the
            // button for want of one.
            m_bEnableChanged = TRUE;
        }
    } ui;
    // Enable writes through this pointer, so it must be set before DoUpdate runs.
    ui.enabled = &buttonEnabled;
    ui.m_nID = kBarCommand;
    ui.m_pOther = this;
    ui.DoUpdate(target, disableIfNoHandler);
}

BEGIN_MESSAGE_MAP(TestFrameBase, CFrameWnd)
ON_WM_CREATE()
ON_UPDATE_COMMAND_UI(kBarCommand, OnUpdateBarCommand)
END_MESSAGE_MAP()

int TestFrameBase::OnCreate(LPCREATESTRUCTW cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (!bar.Create(this)) return -1;
    // The layout is worked out again once the bar exists, so that the bar gets its strip at the
    // top and the view the rest.
    RecalcLayout();
    return 0;
}

BOOL TestFrameBase::PreTranslateMessage(MSG* msg) {
    if (!IsKey(msg)) return FALSE;
    Offered().push_back("frame");
    return Answers().frame;
}

IMPLEMENT_DYNCREATE(TestFrame, CFrameWnd)

// ---- the control

IMPLEMENT_DYNCREATE(TestControl, CActiveXOleControl)
IMPLEMENT_OLECREATE_EX_ID(TestControl, "XeTest.MxControl.1", kControlClass)
IMPLEMENT_OLECTLTYPE(TestControl, 0, 0x20191)
BOOL TestControl::TestControlFactory::UpdateRegistry(BOOL) {
    // Success is reported without writing anything, so the test class leaves no trace in the
    // registry. It can be created only while its factory is registered in the process.
    return TRUE;
}

BEGIN_MESSAGE_MAP(TestControl, CActiveXOleControl)
ON_COMMAND(kControlCommand, OnControlCommand)
END_MESSAGE_MAP()

Templates TestControl::templates = Templates::Single;
int TestControl::live = 0;

TestControl::TestControl() {
    InitializeIIDs(&kControlDispatch, &kControlEvents);
    // Every constructor is matched by a destructor, so a count other than zero after a test means
    // a control was left alive.
    ++live;
}

TestControl::~TestControl() {
    --live;
}

BOOL TestControl::InitDocTemplates() {
    // Single and Multi fall through to the shared AddDocTemplate below and leave the template in
    // tpl; NullOnly and None return early, and tpl stays null.
    switch (templates) {
    case Templates::Single:
        tpl = new CActiveXSingleDocTemplate(kFrameResource, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame),
                                            RUNTIME_CLASS(TestView));
        break;
    case Templates::Multi:
        tpl = new CActiveXMultiDocTemplate(kFrameResource, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame),
                                           RUNTIME_CLASS(TestView));
        break;
    case Templates::NullOnly:
        AddDocTemplate(nullptr);
        return TRUE;
    case Templates::None:
        return TRUE;
    }
    AddDocTemplate(tpl);
    return TRUE;
}

void TestControl::OnDraw(HDC dc, const RECT& bounds, const RECT&) {
    HBRUSH brush = CreateSolidBrush(kControlColour);
    FillRect(dc, &bounds, brush);
    DeleteObject(brush);
}

int TestControl::OnDestroyFrameHook() {
    ++destroyHooks;
    return CActiveXOleControl::OnDestroyFrameHook();
}

TestControl* ControlOf(const CWnd& site) {
    IDispatch* d = nullptr;
    if (IUnknown* u = site.GetControlUnknown()) u->QueryInterface(IID_IDispatch, (void**)&d);
    auto* c = dynamic_cast<TestControl*>(CCmdTarget::FromIDispatch(d));
    // The query's reference is given back here, so the returned pointer owns nothing and is good
    // only as long as the container keeps the control.
    if (d) d->Release();
    return c;
}

Host::Host() = default;

Host::~Host() {
    // The control's window is destroyed while its parent still exists. Either handle may be
    // missing if Create stopped half way.
    if (site.m_hWnd) site.DestroyWindow();
    if (window.m_hWnd) window.DestroyWindow();
}

bool Host::Create() {
    if (!window.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr))
        return false;
    const RECT place{10, 20, 210, 120};
    if (!site.CreateControl(TestControl::guid, nullptr, WS_CHILD | WS_VISIBLE, place, &window, 9)) return false;
    control = ControlOf(site);
    return control != nullptr;
}

} // namespace mxtest
