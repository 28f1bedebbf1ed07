// The main frame made the way the program makes it, on the demo served over
// loopback, closed while one of its requests is held by the server: the order's
// transaction or the second form's document. The close ends the program at once and
// the answer that comes afterwards changes nothing; a click on the caption's close
// button while the form holds the mouse for its transaction reaches the form, not the
// frame, and the same click once the form lets the mouse go closes it.
#include <xeport/dialog.h>
#include <xeport/mfcocc.h>
#include <xeport/userinput.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "program_frame.h"
#include "served_application.h"

namespace {

struct DemoFrame : testing::Test {
    void TearDown() override {
        xeport::SetDialogBoxService(previousService, previousContext);
        if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
        if (served.server) {
            served.server->Stop();
            pump.RunFor(50);
            GetPlatformGlobalMng()->Clear();
            served.LetGo();
        }
    }

    // The demo served with the answers to held kept back, and the frame made through
    // the program's document template; its start-up window runs until the start job
    // is done, then the start step opens the main form.
    void Make(const std::string& held) {
        served.Start({});
        if (HasFatalFailure()) return;
        served.server = std::make_unique<xemainroad::FolderServer>(XE_DEMO_FOLDER);
        if (!held.empty()) served.server->Hold(held);
        app.command.m_strKey = u"demo";
        app.command.m_strStartXML = served.StartUrl().c_str();
        app.command.m_strComponentPath = xeport::Utf8ToUtf16(env.ComponentFolder()).c_str();
        previousService = xeport::SetDialogBoxService(&DemoFrame::RunModal, this, &previousContext);
        frame = OpenProgramFrame(app);
        ASSERT_NE(frame, nullptr);
        hwnd = frame->m_hWnd;
    }

    static void RunModal(void* context, HWND dialog) {
        auto* self = static_cast<DemoFrame*>(context);
        auto* platform = dynamic_cast<Xe_PlatformDialog*>(CWnd::FromHandlePermanent(dialog));
        if (!platform || !platform->m_bStartMode) return;
        CMainFrame* frame = platform->m_pFrame;
        self->pump.RunUntil([&] { return frame->m_bMainJobCompleted != 0 || !::IsWindowVisible(dialog); }, 30000);
        if (::IsWindowVisible(dialog)) ::EndDialog(dialog, -2);
    }

    size_t Requests(const std::string& method, const std::string& path) const {
        size_t n = 0;
        for (const xemainroad::ServedRequest& r : served.server->Log()) n += r.method == method && r.path == path;
        return n;
    }
    std::string Traces() const {
        std::ifstream in(env.Root() + "/data/kestrova/Pellmora/Kestrova330U/TraceLog_Kestrova.txt",
                         std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    bool Traced(const std::string& text) const { return Traces().find("]" + text) != std::string::npos; }
    // The program has ended: the frame is gone and it was the program's main window.
    bool Ended() const { return !::IsWindow(hwnd) && app.m_pMainWnd == nullptr; }

    // The screen point of the frame's caption close button, as the frame's hit test
    // answers it.
    bool CloseButton(POINT& at) const {
        RECT r{};
        if (!::GetWindowRect(hwnd, &r)) return false;
        for (int y = r.top; y < r.top + 40; ++y)
            for (int x = r.right - 1; x > r.right - 80; --x)
                if (::SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
                    at = POINT{x - 3, y + 3};
                    return ::SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)) == HTCLOSE;
                }
        return false;
    }
    void Click(POINT at) {
        xeport::InputMouseMove(at.x, at.y);
        xeport::InputMouseButton(VK_LBUTTON, false);
        xeport::InputMouseButton(VK_LBUTTON, true);
    }

    // The close of a window manager (the display's close posts the system command)
    // while the request for held is kept back by the server, once arrived() holds;
    // then the answer goes. Nothing the answer would have led to happens.
    void CloseWhileHeld(const std::string& held, const std::function<bool()>& arrived,
                        const std::string& neverTraced, const std::string& neverRequested) {
        Make(held);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pump.RunUntil(arrived, 20000)) << "the held request was made";
        ::PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_TRUE(pump.RunUntil([&] { return Ended(); }, 10000)) << "the close ends the program";
        served.server->Release(held);
        pump.RunFor(300);
        EXPECT_FALSE(Traced(neverTraced)) << Traces();
        if (!neverRequested.empty()) {
            EXPECT_EQ(Requests("GET", neverRequested), 0u);
        }
    }

    CommandLineApp app{u"demo"};
    ServedApplication served;
    xemainroad::Road& pump = served.pump;
    xemainroad::Environment& env = served.env;
    CMainFrame* frame = nullptr;
    HWND hwnd = nullptr;
    xeport::DialogBoxService previousService = nullptr;
    void* previousContext = nullptr;
};

// Each runs in a process of its own: the single-form module is loaded once per
// process.
struct DemoFrameClosedWhileTheOrderTravels : DemoFrame {};
struct DemoFrameClosedWhileTheSecondFormLoads : DemoFrame {};
struct DemoFrameCaptionClick : DemoFrame {};

} // namespace

TEST_F(DemoFrameClosedWhileTheOrderTravels, TheProgramEndsAndTheLateAnswerOpensNothing) {
    CloseWhileHeld(
        "svc/order", [&] { return Traced("main shown") && Requests("POST", "/svc/order") == 1; },
        "svc1 answered", "/second.xml");
}

TEST_F(DemoFrameClosedWhileTheSecondFormLoads, TheProgramEndsAndTheLateDocumentShowsNothing) {
    CloseWhileHeld(
        "second.xml", [&] { return Traced("svc1 answered") && Requests("GET", "/second.xml") == 1; },
        "second opened", "");
}

TEST_F(DemoFrameCaptionClick, WhileTheFormHoldsTheMouseForItsOrderTheClickIsTheFormsNotAClose) {
    Make("svc/order");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pump.RunUntil([&] { return Traced("main shown") && Requests("POST", "/svc/order") == 1; }, 20000));
    POINT at{};
    ASSERT_TRUE(CloseButton(at));
    const HWND holder = ::GetCapture();
    ASSERT_NE(holder, nullptr) << "the form holds the mouse while its order travels";
    EXPECT_EQ(::GetAncestor(holder, GA_ROOT), hwnd);
    Click(at);
    pump.RunFor(200);
    ASSERT_TRUE(::IsWindow(hwnd)) << "the click went to the form holding the mouse";
    served.server->Release("svc/order");
    ASSERT_TRUE(pump.RunUntil([&] { return Traced("second opened") && !::GetCapture(); }, 20000)) << Traces();
    // The second form's window may stand over the button: it is asked for the point.
    ASSERT_TRUE(CloseButton(at));
    ASSERT_EQ(::GetAncestor(::WindowFromPoint(at), GA_ROOT), hwnd);
    Click(at);
    EXPECT_TRUE(pump.RunUntil([&] { return Ended(); }, 10000)) << "the same click closes an idle frame";
}
