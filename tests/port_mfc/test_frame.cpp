// The application, document and view architecture: a frame made through a
// single-document template with its view and document, the layout of bars and
// view, command routing through view, document, frame and application, the idle
// updates of bars and menus, the pump's idle processing and exit, the command
// line, and exceptions caught at the window procedure.
#include <xeport/menu.h>
#include <xeport/mfcdisp.h>
#include <xeport/mfcframe.h>

#include <string>
#include <vector>

#include "ui_test_util.h"

using namespace uitest;

namespace {

std::vector<std::string> g_route; // who took which command, in order

class TestDoc : public CDocument {
    DECLARE_DYNCREATE(TestDoc)

public:
    int newDocuments = 0;
    BOOL OnNewDocument() override {
        ++newDocuments;
        return CDocument::OnNewDocument();
    }
    void OnDocCommand() { g_route.push_back("doc"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestDoc, CDocument)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
ON_COMMAND(301, OnDocCommand)
ON_COMMAND(302, OnDocCommand)
END_MESSAGE_MAP()

class TestView : public CListView {
    DECLARE_DYNCREATE(TestView)

public:
    int initialUpdates = 0;
    void OnInitialUpdate() override {
        ++initialUpdates;
        CListView::OnInitialUpdate();
    }
    void OnViewCommand() { g_route.push_back("view"); }
    void OnUpdate305(CCmdUI* ui) { ui->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestView, CListView)
BEGIN_MESSAGE_MAP(TestView, CListView)
ON_COMMAND(301, OnViewCommand)
ON_UPDATE_COMMAND_UI(305, OnUpdate305)
ON_COMMAND(305, OnViewCommand)
END_MESSAGE_MAP()

// A bar of a fixed height along the top.
class TopBar : public CControlBar {
public:
    int updates = 0;
    BOOL Create(CWnd* parent) {
        m_dwStyle = CBRS_TOP;
        const RECT none{0, 0, 0, 0};
        return CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, none, parent, 77);
    }
    SIZE CalcFixedLayout(BOOL stretch, BOOL horz) override {
        return SIZE{stretch && horz ? 32767 : 100, 30};
    }
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override { ++updates; }
    void OnBarCommand() { g_route.push_back("bar"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TopBar, CControlBar)
ON_COMMAND(310, OnBarCommand)
END_MESSAGE_MAP()

class TestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(TestFrame)

public:
    CStatusBar status;
    TopBar top;
    int created = 0;
    int OnCreate(LPCREATESTRUCTW cs) {
        if (CFrameWnd::OnCreate(cs) == -1) return -1;
        ++created;
        if (!status.Create(this)) return -1;
        const UINT ids[] = {ID_SEPARATOR, ID_SEPARATOR};
        status.SetIndicators(ids, 2);
        status.SetPaneInfo(1, 42, SBPS_NORMAL, 60);
        top.Create(this);
        RecalcLayout();
        return 0;
    }
    void OnFrameCommand() { g_route.push_back("frame"); }
    void OnUpdate42(CCmdUI* ui) { ui->SetText(u"pane 42"); }
    void OnUpdate304(CCmdUI* ui) { ui->SetCheck(1); }
    void OnThrow() { AfxThrowOleDispatchException(0, u"The member failed."); }
    static int kicks;
    LRESULT OnKick(WPARAM, LPARAM) {
        ++kicks;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestFrame, CFrameWnd)
int TestFrame::kicks = 0;
BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(301, OnFrameCommand)
ON_COMMAND(302, OnFrameCommand)
ON_COMMAND(303, OnFrameCommand)
ON_COMMAND(304, OnFrameCommand)
ON_COMMAND(306, OnThrow)
ON_UPDATE_COMMAND_UI(42, OnUpdate42)
ON_UPDATE_COMMAND_UI(304, OnUpdate304)
ON_MESSAGE(WM_KICKIDLE, OnKick)
END_MESSAGE_MAP()

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp(u"Frame test") {}
    int idles = 0;
    bool closeOnIdle = false;
    BOOL OnIdle(LONG count) override {
        ++idles;
        if (closeOnIdle && m_pMainWnd) m_pMainWnd->PostMessage(WM_CLOSE);
        return CWinApp::OnIdle(count);
    }
    void OnAppCommand() { g_route.push_back("app"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
ON_COMMAND(301, OnAppCommand)
ON_COMMAND(302, OnAppCommand)
ON_COMMAND(303, OnAppCommand)
ON_COMMAND(309, OnAppCommand)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
END_MESSAGE_MAP()

struct FrameTest : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        g_route.clear();
    }
};

// The frame, view and document of a new document of the template.
struct Made {
    TestFrame* frame = nullptr;
    TestView* view = nullptr;
    TestDoc* doc = nullptr;
};

Made NewDocument(TestApp& app, BOOL visible) {
    auto* tpl = new CSingleDocTemplate(128, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame),
                                       RUNTIME_CLASS(TestView));
    app.AddDocTemplate(tpl);
    Made m;
    m.doc = dynamic_cast<TestDoc*>(tpl->OpenDocumentFile(nullptr, visible));
    if (!m.doc) return m;
    m.frame = dynamic_cast<TestFrame*>(app.m_pMainWnd);
    m.view = m.frame ? dynamic_cast<TestView*>(m.frame->GetActiveView()) : nullptr;
    return m;
}

RECT ChildRect(HWND parent, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, (LPPOINT)&r, 2);
    return r;
}

TEST_F(FrameTest, ATemplateMakesTheFrameViewAndDocument) {
    TestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxGetThread(), &app);
    const Made m = NewDocument(app, FALSE);
    ASSERT_TRUE(m.doc && m.frame && m.view);
    EXPECT_EQ(m.doc->newDocuments, 1);
    EXPECT_EQ(m.frame->created, 1);
    EXPECT_EQ(m.view->GetDocument(), m.doc);
    EXPECT_EQ(m.doc->Views(), (std::vector<CView*>{m.view}));
    EXPECT_EQ(m.view->initialUpdates, 1);
    EXPECT_EQ(GetDlgCtrlID(m.view->m_hWnd), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(GetParent(m.view->m_hWnd), m.frame->m_hWnd);
    // The view is a list view control with the sunken edge of a bordered view.
    WCHAR cls[64] = {};
    GetClassNameW(m.view->m_hWnd, cls, 64);
    EXPECT_EQ(std::u16string(cls), u"SysListView32");
    EXPECT_TRUE(GetWindowLongW(m.view->m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_EQ(m.view->GetListCtrl().GetItemCount(), 0);
    EXPECT_FALSE(IsWindowVisible(m.frame->m_hWnd)) << "made without showing";
    // The initial update made visible later shows the frame.
    m.frame->InitialUpdateFrame(nullptr, TRUE);
    EXPECT_TRUE(IsWindowVisible(m.frame->m_hWnd));
    EXPECT_EQ(m.view->initialUpdates, 2);
    // The frame goes, the view and the document with it, and the thread's loop is
    // asked to end.
    m.frame->DestroyWindow();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(static_cast<CSingleDocTemplate*>(app.m_pDocManager->GetDocTemplate(0))->GetDocument(),
              nullptr);
}

TEST_F(FrameTest, RecalcLayoutPlacesTheBarsAndGivesTheViewTheRest) {
    TestApp app;
    const Made m = NewDocument(app, TRUE);
    ASSERT_TRUE(m.frame);
    m.frame->MoveWindow(0, 0, 400, 300);
    RECT client;
    GetClientRect(m.frame->m_hWnd, &client);
    const RECT top = ChildRect(m.frame->m_hWnd, m.frame->top.m_hWnd);
    const RECT status = ChildRect(m.frame->m_hWnd, m.frame->status.m_hWnd);
    const RECT view = ChildRect(m.frame->m_hWnd, m.view->m_hWnd);
    EXPECT_EQ(top.top, 0);
    EXPECT_EQ(top.bottom, 30);
    EXPECT_EQ(top.right, client.right);
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_GT(status.bottom - status.top, 10);
    EXPECT_EQ(view.top, 30);
    EXPECT_EQ(view.bottom, status.top);
    EXPECT_EQ(view.right, client.right);
    // Hiding a bar gives its room to the view.
    m.frame->ShowControlBar(&m.frame->top, FALSE, FALSE);
    EXPECT_EQ(ChildRect(m.frame->m_hWnd, m.view->m_hWnd).top, 0);
    // The status bar's fixed pane keeps its width at the right.
    RECT pane;
    m.frame->status.GetItemRect(1, &pane);
    EXPECT_EQ(pane.right - pane.left, 60 + 2 - 2);
    m.frame->DestroyWindow();
}

TEST_F(FrameTest, CommandsGoThroughViewDocumentFrameAndApplication) {
    TestApp app;
    const Made m = NewDocument(app, TRUE);
    ASSERT_TRUE(m.frame);
    for (UINT id : {301u, 302u, 303u, 309u}) SendMessageW(m.frame->m_hWnd, WM_COMMAND, id, 0);
    EXPECT_EQ(g_route, (std::vector<std::string>{"view", "doc", "frame", "app"}));
    // A command its update disables runs nothing, from a menu or an accelerator;
    // one with an update that only checks it runs.
    g_route.clear();
    SendMessageW(m.frame->m_hWnd, WM_COMMAND, 305, 0);
    SendMessageW(m.frame->m_hWnd, WM_COMMAND, MAKEWPARAM(305, 1), 0);
    EXPECT_TRUE(g_route.empty());
    SendMessageW(m.frame->m_hWnd, WM_COMMAND, 304, 0);
    EXPECT_EQ(g_route, std::vector<std::string>{"frame"});
    // Asking for the handler runs nothing.
    g_route.clear();
    AFX_CMDHANDLERINFO info;
    EXPECT_TRUE(m.frame->OnCmdMsg(302, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, m.doc);
    EXPECT_FALSE(m.frame->OnCmdMsg(399, CN_COMMAND, nullptr, &info));
    EXPECT_TRUE(g_route.empty());
    // ID_FILE_NEW of the application's map reaches the framework's handler: the
    // one document of the template is made new again in the same frame.
    SendMessageW(m.frame->m_hWnd, WM_COMMAND, ID_FILE_NEW, 0);
    EXPECT_EQ(m.doc->newDocuments, 2);
    EXPECT_EQ(app.m_pMainWnd, m.frame);
    m.frame->DestroyWindow();
}

TEST_F(FrameTest, ACommandTheBarDoesNotTakeGoesOnToItsFrame) {
    TestApp app;
    const Made m = NewDocument(app, TRUE);
    ASSERT_TRUE(m.frame);
    // A menu the bar owns sends its choice to the bar: the frame routes it as its own.
    for (UINT id : {301u, 302u, 303u, 309u}) m.frame->top.SendMessage(WM_COMMAND, id, 0);
    EXPECT_EQ(g_route, (std::vector<std::string>{"view", "doc", "frame", "app"}));
    // The bar's own command stays with the bar; nobody's command goes nowhere.
    g_route.clear();
    m.frame->top.SendMessage(WM_COMMAND, 310, 0);
    m.frame->top.SendMessage(WM_COMMAND, 399, 0);
    EXPECT_EQ(g_route, std::vector<std::string>{"bar"});
    // A bar without a frame keeps its commands.
    TopBar alone;
    ASSERT_TRUE(alone.CreateEx(0, nullptr, u"alone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    g_route.clear();
    alone.SendMessage(WM_COMMAND, 301, 0);
    EXPECT_TRUE(g_route.empty());
    alone.DestroyWindow();
    m.frame->DestroyWindow();
}

TEST_F(FrameTest, IdleUpdatesReachBarsAndMenus) {
    TestApp app;
    const Made m = NewDocument(app, TRUE);
    ASSERT_TRUE(m.frame);
    const int before = m.frame->top.updates;
    EXPECT_FALSE(app.OnIdle(0));
    EXPECT_EQ(m.frame->top.updates, before + 1);
    EXPECT_EQ(m.frame->status.GetPaneText(1), u"pane 42");
    // A hidden bar is not updated.
    m.frame->ShowControlBar(&m.frame->top, FALSE, FALSE);
    app.OnIdle(0);
    EXPECT_EQ(m.frame->top.updates, before + 1);
    // A popup's items: a handler's update, a command without update handler kept
    // enabled, one nobody takes grayed; separators and submenus left alone.
    HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING, 304, u"checked by its update");
    AppendMenuW(popup, MF_STRING, 301, u"taken by the view");
    AppendMenuW(popup, MF_STRING, 305, u"disabled by the view");
    AppendMenuW(popup, MF_STRING, 399, u"nobody's");
    AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    SendMessageW(m.frame->m_hWnd, WM_INITMENUPOPUP, (WPARAM)popup, 0);
    EXPECT_TRUE(GetMenuState(popup, 304, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(popup, 301, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(popup, 305, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(popup, 399, MF_BYCOMMAND) & MF_GRAYED);
    DestroyMenu(popup);
    m.frame->DestroyWindow();
}

TEST_F(FrameTest, RunPumpsWithIdleAndEndsWithTheMainWindow) {
    TestApp app;
    const Made m = NewDocument(app, TRUE);
    ASSERT_TRUE(m.frame);
    // A posted kick of the idle processing is never dispatched; once the queue has
    // run empty the idle processing closes the frame, whose end posts the quit
    // whose code Run answers through ExitInstance.
    TestFrame::kicks = 0;
    PostMessageW(m.frame->m_hWnd, WM_KICKIDLE, 0, 0);
    app.closeOnIdle = true;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(TestFrame::kicks, 0);
    EXPECT_GE(app.idles, 1);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    PostQuitMessage(3);
    EXPECT_EQ(app.Run(), 3);
}

TEST_F(FrameTest, ACaughtExceptionIsShownAndTheMessageAnswersUnhandled) {
    TestApp app;
    const Made m = NewDocument(app, TRUE);
    ASSERT_TRUE(m.frame);
    xeport::MessageBoxScript boxes;
    EXPECT_EQ(SendMessageW(m.frame->m_hWnd, WM_COMMAND, 306, 0), 0);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.At(0).text, u"The member failed.");
    EXPECT_EQ(boxes.At(0).caption, u"Frame test");
    EXPECT_TRUE(IsWindow(m.frame->m_hWnd)) << "the window lives on";
    m.frame->DestroyWindow();
}

TEST(CommandLine, ArgumentsAreJoinedAsTheRuntimeReadsThem) {
    struct Case {
        std::vector<std::u16string> args;
        std::u16string line;
    };
    const Case cases[] = {
        {{}, u""},
        {{u"-K", u"MyApp"}, u"-K MyApp"},
        {{u"-X", u"http://host/a b.xml"}, u"-X \"http://host/a b.xml\""},
        {{u"-K", u"say \"hi\""}, u"-K \"say hi\""},
        {{u"-K", u""}, u"-K \"\""},
        {{u"a\tb"}, u"a\tb"},
        // A single quote would open quoting where the runtime reads the line.
        {{u"-X", u"/data/O'Brien.xml"}, u"-X \"/data/O'Brien.xml\""},
    };
    for (const Case& c : cases) EXPECT_EQ(AfxJoinCommandLine(c.args), c.line);
}

TEST_F(FrameTest, AfxWinMainRunsTheApplication) {
    struct StartApp : TestApp {
        std::u16string seen;
        BOOL InitInstance() override {
            seen = m_lpCmdLine;
            CCommandLineInfo info;
            ParseCommandLine(info);
            EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
            EXPECT_EQ(info.m_strFileName, u"doc.txt");
            EXPECT_TRUE(info.m_bRunEmbedded);
            return FALSE; // the program ends at once
        }
        int ExitInstance() override { return 7; }
    } app;
    char a0[] = "prog", a1[] = "-Embedding", a2[] = "doc.txt";
    char* argv[] = {a0, a1, a2, nullptr};
    EXPECT_EQ(AfxWinMain(3, argv), 7);
    EXPECT_EQ(app.seen, u"-Embedding doc.txt");
}

} // namespace
