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
#include <vector>

#include <gtest/gtest.h>

#include "KestrovaSView.h"
#include "MainFrame.h"
#include "XeHostApp.h"
#include "Xe_Dataset.h"
#include "Xe_PlatformGlobalMng.h"
#include "served_application.h"

namespace {

// The program's command line as the frame reads it from the application object.
class CommandLineApp : public CWinApp, public XeHostApp {
public:
    CommandLineApp() : CWinApp(u"creation") {}
    const XeParseCommand& GetCommand() const override { return command; }
    const Xe_Dataset& GetMessageTable() const override { return messages; }
    XeParseCommand command;
    Xe_Dataset messages;
};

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
    void Create(const std::string& attributes, const std::string& elements,
                const std::string& initUrl = "") {
        served.Start({{"start.xml", ServedStartDocument(attributes, std::string(kScript) + elements)},
                      {"form.xml", kForm},
                      {"first.xml", kFirst}});
        if (HasFatalFailure()) return;
        app.command.m_strKey = u"creation";
        app.command.m_strStartXML = Start().c_str();
        app.command.m_strComponentPath = xeport::Utf8ToUtf16(env.ComponentFolder()).c_str();
        if (!initUrl.empty())
            app.command.m_strInitURL = xeport::Utf8ToUtf16(served.server->Url(initUrl)).c_str();
        previousService = xeport::SetDialogBoxService(&FrameCreation::RunModal, this, &previousContext);
        auto* program = new CSingleDocTemplate(0, RUNTIME_CLASS(CKestrovaSDoc), RUNTIME_CLASS(CMainFrame),
                                               RUNTIME_CLASS(CKestrovaSView));
        app.AddDocTemplate(program);
        ASSERT_NE(program->OpenDocumentFile(nullptr, FALSE), nullptr);
        ASSERT_EQ(frame, dynamic_cast<CMainFrame*>(app.m_pMainWnd));
        ASSERT_NE(frame, nullptr);
        hwnd = frame->m_hWnd;
        ASSERT_EQ(startDialogs, 1) << "the platform starts behind the start-up window";
        ASSERT_TRUE(startEnded) << "the start-up window ends with the start job";
        ASSERT_TRUE(pump.RunUntil([&] { return !::IsWindow(hwnd) || frame->m_pView != nullptr; }, 10000))
            << "the start step follows the creation";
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
            self->startEnded = self->pump.RunUntil([&] { return self->frame->m_bMainJobCompleted != 0; }, 30000);
            if (!self->startEnded) ::EndDialog(dialog, -2);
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

    CommandLineApp app;
    ServedApplication served;
    xemainroad::Road& pump = served.pump;
    xemainroad::Environment& env = served.env;
    CMainFrame* frame = nullptr;
    HWND hwnd = nullptr;
    int startDialogs = 0;
    bool startEnded = false;
    std::function<void(HWND)> onDialog;
    xeport::DialogBoxService previousService = nullptr;
    void* previousContext = nullptr;
};

} // namespace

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
