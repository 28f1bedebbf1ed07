// The multi-window control end to end on a real display (a private Xvfb through the
// SDL display): DoRun with the Key "demo" on the demo application served over
// loopback shows the demo's main form inside the control's rectangle on the screen.
#include <xeport/clock.h>
#include <xeport/dialog.h>
#include <xeport/display.h>
#include <xeport/mfcocc.h>
#include <xeport/module.h>
#include <xeport/userdraw.h>

#include <memory>
#include <set>

#include <gtest/gtest.h>

#include <SDL.h>

#include "XeHostFrame/MainFrame.h"
#include "XePlatformLib/Xe_ContainerList.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_Registry.h"
#include "hosts/KestrovaMX330/KestrovaMXApp.h"
#include "hosts/KestrovaMX330/KestrovaMXIds.h"
#include "hosts/KestrovaMX330/KestrovaSXCtrl.h"
#include "hosts/KestrovaX/KestrovaXControls.h"
#include "hosts/KestrovaX/KestrovaXCtrl.h"
#include "xe_control_site.h"
#include "xe_main_road.h"
#include "xvfb_drop.h"
#include "xvfb_screen.h"

using namespace controltest;

namespace {

// Hosts the multi-window control in a plain popup window, runs the demo application in it and
// checks the outcome in the window tree and in the pixels of the X screen. The fixture builds the
// environment, the pump, a folder server and a second X connection, registers the control
// factories and puts its own modal dialog service in place; TearDown undoes this. The test sets
// the control's properties through IDispatch, calls DoRun and then pumps until the main form
// exists. The form's geometry is checked before its pixels, because the screen is read at the
// rectangle found there.
CKestrovaSApp theApp;

struct DemoOnDisplay : xvfbtest::SdlOnXvfb {
    void SetUp() override {
        SdlOnXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        env = std::make_unique<xemainroad::Environment>();
        ASSERT_TRUE(env->Ok());
        pump = std::make_unique<xemainroad::Road>(*env);
        server = std::make_unique<xemainroad::FolderServer>(XE_DEMO_FOLDER);
        dpy = XOpenDisplay(server_name().c_str());
        ASSERT_NE(dpy, nullptr);
        const std::string program = xeport::ProgramPath();
        // Cutting at the last slash leaves the program's own folder: "/a/b/test" gives "/a/b". The
        // environment's component folder is added after it.
        xeport::ComponentFolderAdd(xeport::Utf8ToUtf16(program.substr(0, program.rfind('/'))).c_str());
        xeport::ComponentFolderAdd(xeport::Utf8ToUtf16(env->ComponentFolder()).c_str());
        xeport::ClockPin(xeport::ClockTickMs(), xeport::ClockUnixMs());
        AfxEnableControlContainer();
        ASSERT_TRUE(CKestrovaSXCtrl::factory.Register());
        ASSERT_TRUE(CKestrovaXCtrl::factory.Register());
        ASSERT_TRUE(CKestrovaPCtrl::factory.Register());
        ASSERT_TRUE(theApp.Start());
        // The fixture passes itself as the context, which is how the static RunModal reaches the
        // pump. The former service and context are kept for TearDown to put back.
        previousService = xeport::SetDialogBoxService(&DemoOnDisplay::RunModal, this, &previousContext);
    }
    void TearDown() override {
        // The windows go first, the control's site before the host that is its parent, and the
        // short pump run handles what their destruction posted while the factories are still
        // registered. The checks for null let this run after a SetUp that stopped early.
        if (site.m_hWnd) site.DestroyWindow();
        if (host.m_hWnd) host.DestroyWindow();
        if (pump) pump->RunFor(50);
        xeport::SetDialogBoxService(previousService, previousContext);
        CKestrovaPCtrl::factory.Revoke();
        CKestrovaXCtrl::factory.Revoke();
        CKestrovaSXCtrl::factory.Revoke();
        xeport::ClockUnpin();
        GetPlatformGlobalMng()->Clear();
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
        xeport::ComponentFoldersReset();
        if (dpy) XCloseDisplay(dpy);
        // The pump was made from *env, so it is let go before the environment.
        pump.reset();
        server.reset();
        env.reset();
        SdlOnXvfb::TearDown();
    }
    std::string server_name() const { return SdlOnXvfb::server.Name(); }
    // The start-up window runs until the start job ended it.
    static void RunModal(void* context, HWND dialog) {
        auto* self = static_cast<DemoOnDisplay*>(context);
        // This loop takes the place of a modal one. If the window is still visible when the wait
        // runs out, it is ended with -2, so a start job that never finishes cannot hold the test
        // here.
        self->pump->RunUntil([&] { return !::IsWindowVisible(dialog); }, 30000);
        if (::IsWindowVisible(dialog)) ::EndDialog(dialog, -2);
    }

    std::unique_ptr<xemainroad::Environment> env;
    std::unique_ptr<xemainroad::Road> pump;
    std::unique_ptr<xemainroad::FolderServer> server;
    Display* dpy = nullptr;
    CWnd host;
    Site site;
    xeport::DialogBoxService previousService = nullptr;
    void* previousContext = nullptr;
};

TEST_F(DemoOnDisplay, DoRunShowsTheDemosMainFormInsideTheControl) {
    ASSERT_TRUE(host.CreateEx(0, nullptr, u"page", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                              nullptr));
    ASSERT_TRUE(site.CreateControl(CLSID_KestrovaMX, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 320, 240},
                                   &host, 4));
    IDispatch* d = nullptr;
    site.GetControlUnknown()->QueryInterface(IID_IDispatch, (void**)&d);
    // The control's class is linked into this program, so the object behind the dispatch pointer
    // can be cast to it. The test needs that for the main frame and the window handle, which it
    // reads directly.
    auto* control = dynamic_cast<CKestrovaSXCtrl*>(CCmdTarget::FromIDispatch(d));
    ASSERT_NE(control, nullptr);
    // The numbers are dispatch identifiers: 1 is Key, 4 takes the address of start.xml, 3 the
    // component folder, and 17 is DoRun. DoRun comes last so that it finds the values set.
    Put(d, 1, XeVariantText(u"demo"));
    Put(d, 4, XeVariantText(xeport::Utf8ToUtf16(server->Url("start.xml")).c_str()));
    Put(d, 3, XeVariantText(xeport::Utf8ToUtf16(env->ComponentFolder()).c_str()));
    Call(d, 17);
    CMainFrame* frame = control->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    Xe_Container* form = nullptr;
    Xe_ChildDialog* child = nullptr;
    ASSERT_TRUE(pump->RunUntil(
        [&] {
            // Each round looks everything up afresh, since the child, its form window and the form
            // appear one after another while messages run. A number of 0 means no form yet. The
            // last values found stay in child and form, and the checks below use child.
            child = frame->GetActiveChild();
            const LONG number =
                child && ::IsWindow(child->m_formControl.m_hWnd) ? child->m_formControl.GetFormNo() : 0;
            form = number ? XeContainerFromNumber(number) : nullptr;
            return form && xemainroad::Road::Text(form, "edName") != "<none>" &&
                   ::IsWindowVisible(child->m_formControl.m_hWnd);
        },
        30000))
        << "the demo's main form is built";
    // The form's window lies inside the control and shows.
    EXPECT_TRUE(::IsChild(control->m_hWnd, child->m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(child->m_hWnd));
    RECT controlRect{}, formRect{};
    ::GetWindowRect(control->m_hWnd, &controlRect);
    ::GetWindowRect(child->m_formControl.m_hWnd, &formRect);
    // The part of the form on the screen lies within the control's rectangle.
    const RECT screen{0, 0, 320, 240};
    RECT shown{}, inside{};
    // A form larger than the screen is cut to it: 0,0,800,600 becomes 0,0,320,240. IntersectRect
    // answers FALSE for an empty result, so this also proves that some part of the form is on the
    // screen.
    ASSERT_TRUE(::IntersectRect(&shown, &formRect, &screen));
    EXPECT_TRUE(::IntersectRect(&inside, &controlRect, &shown));
    EXPECT_TRUE(::EqualRect(&inside, &shown)) << "the form is within the control's rectangle";
    // On the screen the control's rectangle is no longer its one-colour background.
    bool painted = false;
    // Painting may lag behind the form's creation, so the screen is read up to 100 times. Both
    // syncs come before the read, because the program draws through one X connection and the test
    // reads through another.
    for (int i = 0; i < 100 && !painted; ++i) {
        pump->RunFor(30);
        xeport::DisplaySync(1000);
        XSync(dpy, False);
        const std::vector<uint32_t> px = xvfbtest::ReadScreen(dpy, shown.left, shown.top,
                                                              shown.right - shown.left, shown.bottom - shown.top);
        // A flat background has one colour, and one more colour on it makes two; at least three
        // are asked for. An empty read counts 0 and leads to another round.
        painted = std::set<uint32_t>(px.begin(), px.end()).size() > 2;
    }
    EXPECT_TRUE(painted) << "the form shows on the screen";
    d->Release();
}

} // namespace
