// The main frame made the way the program makes it, around its list view, with the
// single-form module registered and the application served over loopback: the
// start-up window starts the platform inside the frame's creation, the start
// document's descriptions and connection-group settings shape the frame, and the
// start step opens the first windows and shows it.
#include <xeport/dialog.h>
#include <xeport/menu.h>
#include <xeport/mfcocc.h>
#include <xeport/msgbox.h>
#include <xeport/userframe.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "XeHostFrame/KestrovaSView.h"
#include "XeHostFrame/MainFrame.h"
#include "XeHostFrame/XeHostApp.h"
#include "XeScriptLib/Xe_DebugContext.h"
#include "dock_row.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "program_frame.h"
#include "served_application.h"
#include "xe_fake_debugger.h"

namespace {

// The application's script notes what ran; a start document naming "before" as its
// before-exit handler tells the test through it.
const char kScript[] = R"xml(  <Script><![CDATA[
var ran = "FALSE";
function fn() { ran = "TRUE"; }
function before(obj) { return ran; }
]]></Script>
)xml";

const char kMenu[] = R"(  <Menu><Item Text="File"><Item Text="Open" url="app::form.xml"/></Item></Menu>
)";

// Windows, shortcuts and docking bars of a start document.
const char kDescriptions[] = R"(  <MDIInfo><Forms Width="300" Height="200">
    <Form Id="orders" Left="10" Top="10" Width="200" Height="120" InitURL="app::form.xml" AutoStart="1"/>
    <Form Id="later" InitURL="app::first.xml"/>
  </Forms><Shortcuts><Shortcut Form="later" Text="Later"/></Shortcuts></MDIInfo>
  <DockBars>
    <DockBar Id="a" Text="First" InitURL="app::form.xml" Align="Left" Index="0" SubIndex="1" Width="120" Height="90"/>
    <DockBar Id="b" Text="Second" InitURL="app::form.xml" Align="Left" Index="0" SubIndex="2" Width="120" Height="90"/>
  </DockBars>
)";

const char kForm[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <Form Id="f" Title="Run" Width="300" Height="200"></Form>
</Window>
)";

const char kFirst[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <Form Id="first" Title="First" Width="200" Height="100"></Form>
</Window>
)";

struct FrameCreation : testing::Test {
    void TearDown() override {
        xeport::SetDialogBoxService(previousService, previousContext);
        if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
        if (served.server) {
            pump.RunFor(50);
            GetPlatformGlobalMng()->Clear();
            served.LetGo();
        }
    }

    // Serves the start document with the connection-group attributes and the
    // elements given and makes the frame with its document and view through the
    // program's document template; the start-up window runs until the
    // application's start job is done. Then the start step runs.
    void Create(const std::string& attributes, const std::string& elements, const std::string& initUrl = "",
                const std::vector<std::pair<std::string, std::string>>& files = {}) {
        Make(attributes, elements, initUrl, files);
        if (HasFatalFailure()) return;
        ASSERT_EQ(startDialogs, 1) << "the platform starts behind the start-up window";
        ASSERT_TRUE(startEnded) << "the start-up window ends with the start job";
        ASSERT_TRUE(pump.RunUntil([&] { return !::IsWindow(hwnd) || frame->m_pView != nullptr; }, 10000))
            << "the start step follows the creation";
    }
    // The frame made as above, whatever its start-up window made of the start.
    void Make(const std::string& attributes, const std::string& elements, const std::string& initUrl = "",
              std::vector<std::pair<std::string, std::string>> files = {}) {
        files.insert(files.end(), {{"start.xml", ServedStartDocument(attributes, std::string(kScript) + elements)},
                                   {"form.xml", kForm},
                                   {"first.xml", kFirst}});
        served.Start(files);
        if (HasFatalFailure()) return;
        app.command.m_strKey = u"creation";
        app.command.m_strStartXML = Start().c_str();
        app.command.m_strComponentPath = xeport::Utf8ToUtf16(env.ComponentFolder()).c_str();
        if (!initUrl.empty())
            app.command.m_strInitURL = xeport::Utf8ToUtf16(served.server->Url(initUrl)).c_str();
        previousService = xeport::SetDialogBoxService(&FrameCreation::RunModal, this, &previousContext);
        CMainFrame* opened = OpenProgramFrame(app);
        ASSERT_NE(opened, nullptr);
        ASSERT_EQ(frame, opened);
        hwnd = frame->m_hWnd;
    }

    // Each modal dialog while the test runs: the start-up window is pumped until the
    // start is done; any other goes to the test's handler.
    static void RunModal(void* context, HWND dialog) {
        auto* self = static_cast<FrameCreation*>(context);
        auto* platform = dynamic_cast<Xe_PlatformDialog*>(CWnd::FromHandlePermanent(dialog));
        if (platform && platform->m_bStartMode) {
            // The frame is still being made: the start-up window knows it.
            self->frame = platform->m_pFrame;
            ++self->startDialogs;
            if (self->cancelStart) {
                ::EndDialog(dialog, -2);
                return;
            }
            // An ended dialog hides at once; the frame notes a start that finished.
            self->pump.RunUntil([&] { return self->frame->m_bMainJobCompleted != 0 || !::IsWindowVisible(dialog); },
                                30000);
            self->startEnded = self->frame->m_bMainJobCompleted != 0;
            if (::IsWindowVisible(dialog)) ::EndDialog(dialog, -2);
            return;
        }
        if (self->onDialog) self->onDialog(dialog);
    }

    std::u16string Start() const { return served.StartUrl(); }
    CKestrovaSView* View() const { return dynamic_cast<CKestrovaSView*>(frame->m_pView); }
    bool Ran() { return frame->m_appControl.BeforeExit(Start().c_str()) != 0; }
    // The commands of a popup's items, in order.
    static std::vector<UINT> Commands(HMENU popup) {
        std::vector<UINT> ids;
        for (int i = 0; popup && i < ::GetMenuItemCount(popup); ++i) ids.push_back(::GetMenuItemID(popup, i));
        return ids;
    }

    CommandLineApp app{u"creation"};
    ServedApplication served;
    xemainroad::Road& pump = served.pump;
    xemainroad::Environment& env = served.env;
    CMainFrame* frame = nullptr;
    HWND hwnd = nullptr;
    int startDialogs = 0;
    bool startEnded = false;
    bool cancelStart = false; // the start-up window ends at once with -2
    std::function<void(HWND)> onDialog;
    xeport::DialogBoxService previousService = nullptr;
    void* previousContext = nullptr;
};

} // namespace

// Without "Forms" and "Shortcuts" the frame holds one window that fills the view.
TEST_F(FrameCreation, WithoutDescribedWindowsOneFixedWindowFillsTheView) {
    Create("", kMenu);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(frame->m_bCreated, 1);
    EXPECT_TRUE(frame->HasAppControl());
    EXPECT_EQ(frame->m_strStartXML.CompareNoCase(Start().c_str()), 0);
    EXPECT_EQ(frame->m_bMDI, 0);
    CKestrovaSView* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->m_children.Count(), 1);
    Xe_ChildDialog* child = view->GetActiveChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->m_form.m_nOpenStyle, 3);
    RECT client{}, placed{};
    ::GetClientRect(view->m_hWnd, &client);
    ::GetWindowRect(child->m_hWnd, &placed);
    ::MapWindowPoints(nullptr, view->m_hWnd, (POINT*)&placed, 2);
    EXPECT_LE(placed.left, 0);
    EXPECT_LE(placed.top, 0);
    EXPECT_GE(placed.right, client.right);
    EXPECT_GE(placed.bottom, client.bottom);
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    // The application's menu ends with the program's own entry.
    const std::vector<UINT> file = Commands(::GetSubMenu(frame->m_menu.GetHandle(), 0));
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.back(), 1012u);
    // The default child area of a start document without "Forms".
    EXPECT_EQ((std::vector<int>{frame->m_nFormLeft, frame->m_nFormTop, frame->m_nFormWidth,
                                frame->m_nFormHeight, frame->m_nFormOpenStyle}),
              (std::vector<int>{0, 0, 640, 480, 2}));
}

// A first URL on the command line: the single window shows it, the start document's
// windows and bars are not read, and the status bar is shown.
TEST_F(FrameCreation, AFirstUrlOpensOneWindowOnItAndReadsNoDescriptions) {
    Create(R"(Statusbar="FALSE")", kDescriptions, "first.xml");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(frame->m_bInitURLMode, 1);
    EXPECT_EQ(frame->m_forms.Count(), 0);
    EXPECT_EQ(frame->m_dockBars.Count(), 0);
    EXPECT_EQ(frame->m_bMDI, 0);
    EXPECT_TRUE(::IsWindow(frame->m_statusBar.m_hWnd) && ::IsWindowVisible(frame->m_statusBar.m_hWnd));
    CKestrovaSView* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->m_children.Count(), 1);
    ASSERT_TRUE(pump.RunUntil(
        [&] {
            for (const xemainroad::ServedRequest& r : served.server->Log())
                if (r.path == "/first.xml") return true;
            return false;
        },
        10000))
        << "the window loads the first URL";
}

// The connection group's settings through the frame's own creation: a hidden
// frame, no resizing, no program entry in the menu, and a session that is script.
TEST_F(FrameCreation, ConnectionGroupSettingsShapeTheFrame) {
    Create(R"a(OnBeforeExit="before" HideFrame="TRUE" ReSize="FALSE" UseDefaultMenu="FALSE" SessionURL="script:fn()")a",
           std::string(kMenu) + R"(  <MDIInfo><Forms><Form Id="later"/></Forms></MDIInfo>
)");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(frame->m_bMDI, 1);
    pump.RunFor(100);
    EXPECT_FALSE(::IsWindowVisible(hwnd)) << "a script shows a hidden frame";
    EXPECT_TRUE(Ran()) << "the session text ran as script";
    const LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
    const HMENU system = ::GetSystemMenu(hwnd, FALSE);
    ASSERT_NE(system, nullptr);
    for (UINT command : {0xF000u, 0xF030u, 0xF120u, 0xF122u})
        EXPECT_EQ(::GetMenuState(system, command, MF_BYCOMMAND), (UINT)-1) << std::hex << command;
    const std::vector<UINT> file = Commands(::GetSubMenu(frame->m_menu.GetHandle(), 0));
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(std::count(file.begin(), file.end(), 1012u), 0);
}

// Described windows and bars: multi-window mode, the automatic window open, the
// second bar of a row under the first.
TEST_F(FrameCreation, DescribedWindowsAndBarsOpenInMultiWindowMode) {
    Create("", kDescriptions);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(frame->m_bMDI, 1);
    ASSERT_EQ(frame->m_forms.Count(), 2);
    CKestrovaSView* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->m_children.Count(), 1) << "only the automatic window opens";
    Xe_ChildDialog* child = view->GetActiveChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->m_form.m_strId.Compare(u"orders"), 0);
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    // Without an application menu the program's own stays, its window list under
    // the arrange commands.
    ASSERT_NE(frame->m_menuBar.m_pWindowMenu, nullptr);
    EXPECT_EQ(::GetMenuItemID(frame->m_menuBar.m_pWindowMenu->m_hMenu, 0), 57650u);

    ExpectSecondBarOfTheRowUnderTheFirst(*frame);
}

// A session text that is no script opens the session window, modal, with the
// group's options and its own session off; cancelling it ends the program.
TEST_F(FrameCreation, ASessionUrlOpensAModalWindowWhoseCancelEndsTheProgram) {
    std::u16string url, seen;
    int title = -1, session = -1;
    onDialog = [&](HWND dialog) {
        auto* d = dynamic_cast<Xe_PlatformDialog*>(CWnd::FromHandlePermanent(dialog));
        ASSERT_NE(d, nullptr);
        url = (const WCHAR*)d->m_strURL;
        title = d->m_bTitle;
        session = d->m_bSession;
        ::EndDialog(dialog, -2);
    };
    Create(R"(SessionURL="app::form.xml" SessionOpenStyle="Max,title=false")",
           R"(  <MDIInfo><Forms><Form Id="later"/></Forms></MDIInfo>
)");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(url, u"app::form.xml");
    EXPECT_EQ(title, 0);
    EXPECT_EQ(session, 0);
    pump.RunUntil([&] { return !::IsWindow(hwnd); }, 5000);
    EXPECT_FALSE(::IsWindow(hwnd)) << "a cancelled session closes the program";
}

// A start-up window ending with -2 (a start that failed or was cancelled) closes
// the program before the frame ever shows.
TEST_F(FrameCreation, AStartThatFailsClosesTheProgram) {
    cancelStart = true;
    Make("", "");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(startDialogs, 1);
    EXPECT_FALSE(startEnded);
    EXPECT_EQ(frame->m_bCreated, 0);
    EXPECT_FALSE(::IsWindowVisible(hwnd));
    EXPECT_TRUE(pump.RunUntil([&] { return !::IsWindow(hwnd); }, 10000)) << "the frame closes";
}

// A menu script while the active window runs another application's start document
// goes to this application, through the application control.
TEST_F(FrameCreation, AMenuScriptBesideAnotherApplicationsWindowRunsInThisOne) {
    Create(R"(OnBeforeExit="before")", R"(  <MDIInfo><Forms>
    <Form Id="other" StartXML="${ORIGIN}/other.xml" InitURL="app::form.xml" AutoStart="1"/>
  </Forms></MDIInfo>
)",
           "", {{"other.xml", ServedStartDocument("", kScript)}});
    ASSERT_FALSE(HasFatalFailure());
    Xe_ChildDialog* child = View() ? View()->GetActiveChild() : nullptr;
    ASSERT_NE(child, nullptr);
    const std::u16string other = xeport::Utf8ToUtf16(served.server->Url("other.xml"));
    ASSERT_TRUE(pump.RunUntil([&] { return child->m_formControl.GetFormNo() != 0; }, 10000));
    EXPECT_EQ(child->m_formControl.GetStartXML(), other);
    frame->RunMenuAction(Xe_WString(u"script:fn()"));
    EXPECT_TRUE(Ran());
}

// A session window that ends shows a frame kept hidden; one option of the group
// and the session's own go together.
TEST_F(FrameCreation, ASessionWindowThatEndsShowsAHiddenFrame) {
    int title = -1, session = -1;
    bool hiddenMeanwhile = false;
    onDialog = [&](HWND dialog) {
        auto* d = dynamic_cast<Xe_PlatformDialog*>(CWnd::FromHandlePermanent(dialog));
        ASSERT_NE(d, nullptr);
        title = d->m_bTitle;
        session = d->m_bSession;
        hiddenMeanwhile = !::IsWindowVisible(hwnd);
        ::EndDialog(dialog, IDOK);
    };
    Create(R"(HideFrame="TRUE" SessionURL="app::form.xml" SessionOpenStyle="title=false")",
           R"(  <MDIInfo><Forms><Form Id="later"/></Forms></MDIInfo>
)");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(title, 0);
    EXPECT_EQ(session, 0);
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(::IsWindowVisible(hwnd));
}

// A debugger named on the command line follows the process's scripts from the
// frame's creation on.
TEST_F(FrameCreation, ADebuggerOnTheCommandLineIsLinkedAtCreation) {
    xetest::FakeDebugger debugger;
    ASSERT_TRUE(debugger.Listen("creation"));
    int first = -1;
    std::thread side([&] {
        if (!debugger.Accept()) return;
        first = debugger.Read().code;
        // Every script runs; what it reports is read until the link closes.
        debugger.Write(600);
        for (int code = 1; code > 0 && code != 900;) code = debugger.Read().code;
    });
    app.command.m_strDebugLink = u"creation:1";
    Create("", "");
    const bool linked = GetDebugContext()->IsInit() != 0;
    GetDebugContext()->Clear();
    side.join();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(linked);
    EXPECT_EQ(first, 100) << "the link announced itself";
}
