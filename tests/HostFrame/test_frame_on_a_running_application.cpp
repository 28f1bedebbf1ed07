// The main frame over the real application control on an application served over
// loopback: closing asks the application's script, menu actions and window events
// reach it, and the application's menu gets the program's "E&xit".
#include <xeport/clock.h>
#include <xeport/menu.h>
#include <xeport/mfcocc.h>
#include <xeport/module.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "hosts/KestrovaX/KestrovaXIds.h"
#include "XeHostFrame/MainFrame.h"
#include "window_only_frame.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "xe_class_registry.h"
#include "xe_main_road.h"
#include "served_application.h"
#include "dock_row.h"
#include "xe_peer.h"

namespace {

// The application answers its before-exit event with "allow", which its window
// events and scripts run by the frame can change.
const std::string kStart = ServedStartDocument(
    R"(OnBeforeExit="before" OnSize="sized" OnCopyData="copied")",
    R"xml(  <Menu><Item Text="File"><Item Text="Open" url="script:permit()"/></Item><Item Text="Help"/></Menu>
  <Script><![CDATA[
var allow = "FALSE";
function before(obj) { return allow; }
function permit() { allow = "TRUE"; }
function sized(obj, kind, cx, cy) { if (kind == "Minimize") allow = "TRUE"; }
function copied(obj, text, length) { if (text == "hello" && length == 5) allow = "TRUE"; }
]]></Script>
)xml");

// A form without any controls, which the tests ask for as app::form.xml.
const char kForm[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <Form Id="f" Title="Run" Width="300" Height="200"></Form>
</Window>
)";

// Brings up a frame, its application control and one running form before each test. The frame's
// platform pointer and start document are filled in by hand, once the application has loaded.
struct FrameOnARunningApplication : testing::Test {
    void SetUp() override {
        served.Start({{"start.xml", kStart}, {"form.xml", kForm}});
        // An ASSERT that fails inside Start leaves that function alone, so the failure has to be
        // looked for here before going on.
        if (HasFatalFailure()) return;
        frame = new WindowOnlyFrame;
        ASSERT_TRUE(frame->CreateEx(0, nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                    500, 400, nullptr, nullptr));
        hwnd = frame->m_hWnd;
        // The frame answers events by control id, and 1001 is the one it expects for this control.
        ASSERT_TRUE(frame->m_appControl.CreateControl(CLSID_KestrovaP, nullptr, WS_CHILD,
                                                      RECT{0, 0, 0, 0}, frame, 1001));
        // A form of the application, in a window the frame opened for it, starts the
        // application under the application control.
        ASSERT_TRUE(
            opened.CreateEx(0, nullptr, u"opened", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
        // Listing the window makes the frame responsible for closing it, which TearDown checks.
        frame->m_dialogWindows.Add(opened.m_hWnd);
        ASSERT_TRUE(form.CreateControl(CLSID_KestrovaX, nullptr, WS_CHILD | WS_VISIBLE,
                                       RECT{0, 0, 400, 300}, &opened, 1000));
        owner = frame->m_appControl.GetPlatformOleControl();
        ASSERT_NE(owner, nullptr);
        // The form is given the application control as its owner before DoRun, so the application
        // starts under that control rather than by itself.
        form.SetIPlatformGlobal(owner);
        form.SetStartXML(Start().c_str());
        form.SetComponentPath(xeport::Utf8ToUtf16(env.ComponentFolder()).c_str());
        form.SetInitBKText(u"");
        form.DoRun();
        // Both must hold within 10 seconds: the form has a number, and the control knows the
        // application by its start URL. Going on earlier would let a test ask an application that
        // isn't there yet.
        ASSERT_TRUE(pump.RunUntil(
            [&] {
                return form.GetFormNo() != 0 &&
                       frame->m_appControl.IsLoadedPlatformGlobal(u"", Start().c_str());
            },
            10000));
        frame->m_pPlatform = owner;
        // The frame's pointer gets a reference of its own; the Release in TearDown is for the
        // fixture's owner pointer.
        owner->AddRef();
        frame->m_strStartXML = Start().c_str();
    }
    // The order matters: the frame's window goes first, then waiting messages run, then the
    // manager drops the applications, and only then are the owner and the server let go. The frame
    // pointer isn't used, as a test may already have closed the frame.
    void TearDown() override {
        if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
        EXPECT_FALSE(::IsWindow(opened.m_hWnd)) << "the frame closes what it opened";
        pump.RunFor(50);
        // The frame lets every application go with it.
        Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
        manager->Clear();
        if (owner) owner->Release();
        served.LetGo();
    }
    std::u16string Start() const { return served.StartUrl(); }
    // Asks the script's before-exit function, so it reports the current value of "allow". Asking
    // changes nothing, which lets the tests use it to see whether another event reached the
    // script.
    BOOL Allowed() { return frame->m_appControl.BeforeExit(Start().c_str()); }
    // Sends 1012, the command that the menu's exit item carries too, and lets the messages run so
    // that a close can finish.
    void Exit() {
        ::SendMessageW(hwnd, WM_COMMAND, 1012, 0);
        pump.RunFor(50);
    }

    // Must stay ahead of pump and env, which refer to its members and are initialised in
    // declaration order.
    ServedApplication served;
    xemainroad::Road& pump = served.pump;
    xemainroad::Environment& env = served.env;
    CMainFrame* frame = nullptr;
    HWND hwnd = nullptr;
    CWnd opened;
    CKestrovaX form;
    IUnknown* owner = nullptr;
};

// Each runs in a process of its own: the single-form module is loaded once per
// process.
struct FrameClosing : FrameOnARunningApplication {};
struct FrameCaptionClose : FrameOnARunningApplication {};
struct FrameWindowEvents : FrameOnARunningApplication {};
struct FrameCopyData : FrameOnARunningApplication {};
struct FrameMenu : FrameOnARunningApplication {};

} // namespace

TEST_F(FrameClosing, ExitWaitsForTheApplicationsConsent) {
    // The script starts with "FALSE", so the first exit has to be refused.
    ASSERT_FALSE(Allowed());
    Exit();
    ASSERT_TRUE(::IsWindow(hwnd)) << "the application refused";
    ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    pump.RunFor(50);
    ASSERT_TRUE(::IsWindow(hwnd)) << "the system menu's Close asks the same";
    // A menu action of the application's script, with no child window, runs through
    // the application control.
    frame->RunMenuAction(Xe_WString(u"SCRIPT:permit()"));
    // The action was written with "SCRIPT:" in capitals and still ran, so the prefix is matched
    // without regard to case.
    EXPECT_TRUE(Allowed());
    Exit();
    EXPECT_FALSE(::IsWindow(hwnd));
}

// The caption's close button and the system menu's Close end in the same command; the
// frame is destroyed, and deleted, while it handles it.
TEST_F(FrameCaptionClose, CloseFromTheSystemEndsTheFrameOnceTheApplicationConsents) {
    frame->RunMenuAction(Xe_WString(u"SCRIPT:permit()"));
    ASSERT_TRUE(Allowed());
    ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    // No messages are pumped in between: the window has to be gone when SendMessage returns. The
    // frame pointer is dead from here on.
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(FrameWindowEvents, TheFramesWindowEventsReachTheApplication) {
    ::ShowWindow(hwnd, SW_MINIMIZE);
    // The path is window message, frame, application control, script: sized() sets "allow" only
    // for the kind "Minimize", so consent shows that the kind arrived too.
    EXPECT_TRUE(Allowed()) << "OnSize with Minimize";
}

TEST_F(FrameCopyData, DataFromAnotherProgramReachesTheApplication) {
    // UTF-16 text with the low byte first. The count of 11 given below covers five whole
    // characters and half of the sixth, so the odd byte must be dropped: 11 / 2 = 5, "hello".
    const char bytes[] = "h\0e\0l\0l\0o\0!";
    COPYDATASTRUCT data{1, 11, (void*)bytes};
    EXPECT_EQ(::SendMessageW(hwnd, WM_COPYDATA, 0, (LPARAM)&data), 0);
    EXPECT_TRUE(Allowed()) << "five characters and their count";
}

TEST_F(FrameMenu, TheApplicationsMenuEndsWithExit) {
    CXeAxDomDriver menu(frame->m_appControl.GetMenu(Start().c_str()));
    ASSERT_NE(menu.m_lpDispatch, nullptr);
    // The count below stays at two top entries, File and Help, because the exit item goes into the
    // first popup.
    EXPECT_EQ(frame->InstallMenu(menu.m_lpDispatch), 1);
    const HMENU bar = frame->m_menu.GetHandle();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(::GetMenuItemCount(bar), 2);
    const HMENU file = ::GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    const int items = ::GetMenuItemCount(file);
    // The document gives File one item, "Open"; installing the menu adds two more, with the exit
    // item last.
    ASSERT_EQ(items, 3);
    EXPECT_EQ(::GetMenuItemID(file, items - 1), 1012u);
    auto* popup = static_cast<Xe_Menu*>(frame->m_menuHandler.m_menus.Items(0));
    ASSERT_NE(popup, nullptr);
    // The frame's own menu object and the popup in the menu bar must be the same menu, or the item
    // data read next would belong to another one.
    ASSERT_EQ(popup->GetHandle(), file);
    const CMenuExData* exit = popup->GetMenu()->GetItemData(items - 1);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(std::u16string((const WCHAR*)exit->m_strText), u"E&xit");
    // The item's action is the element's.
    EXPECT_EQ(std::u16string((const WCHAR*)frame->m_menuHandler.GetItemURL(0)), u"script:permit()");
}

namespace {

struct FrameDialog : FrameOnARunningApplication {};

} // namespace

TEST_F(FrameDialog, AFrameClosedWhileItsDialogRunsAnswersFalseAndIsNotTouchedAgain) {
    // The close arrives while the dialog's loop runs: the frame goes, and its dialog
    // with it.
    ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
    VARIANT out;
    VariantInit(&out);
    VARIANT_BOOL handled = VARIANT_FALSE;
    VARIANT args[10];
    for (VARIANT& v : args) VariantInit(&v);
    // Last first: handled, result, height, width, top, left, style, argument, URL, form.
    V_VT(&args[0]) = VT_BOOL | VT_BYREF;
    V_BOOLREF(&args[0]) = &handled;
    V_VT(&args[1]) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&args[1]) = &out;
    for (int i = 2; i < 6; ++i) V_VT(&args[i]) = VT_I4;
    V_VT(&args[6]) = VT_BSTR;
    V_BSTR(&args[6]) = SysAllocString(u"session=false");
    V_VT(&args[7]) = VT_BSTR;
    V_BSTR(&args[7]) = SysAllocString(u"");
    V_VT(&args[8]) = VT_BSTR;
    V_BSTR(&args[8]) = SysAllocString(u"app::form.xml");
    V_VT(&args[9]) = VT_DISPATCH;
    DISPPARAMS params{args, nullptr, 10, 0};
    AFX_EVENT event(AFX_EVENT::event, 16, &params);
    // The frame is deleted during this call. The answers are read from the test's own variables,
    // which the by-reference arguments point to, and the frame pointer must not be used again.
    EXPECT_TRUE(frame->OnCmdMsg(1001, CN_EVENT, &event, nullptr));
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(handled, VARIANT_TRUE);
    ASSERT_EQ(V_VT(&out), VT_BSTR);
    // "False" is what the caller gets for a dialog that ended with its frame, and it is still
    // marked as handled.
    EXPECT_EQ(std::u16string(V_BSTR(&out)), u"False");
    VariantClear(&out);
    // Indices 6 to 8 are the three strings allocated above. The references, numbers and empty
    // object pointer hold nothing to free.
    for (int i = 6; i < 9; ++i) VariantClear(&args[i]);
}

namespace {

struct FrameDockBar : FrameOnARunningApplication {};

} // namespace

TEST_F(FrameDockBar, AnAddedBarDocksAtTheTopHiddenWithItsText) {
    // The bar's form runs the same application, so the frame needs the start document and
    // component folder before AddFrame creates it.
    frame->m_strCmdStartXML = Start().c_str();
    frame->m_strComponentPath = xeport::Utf8ToUtf16(env.ComponentFolder()).c_str();
    // The align word "x" is none of the known sides, so the bar goes to the top.
    const int form = frame->AddFrame(u"tools", u"app::form.xml", 0, 0, 200, 80, u"x", 0, 0,
                                     u"text=T visible=false");
    ASSERT_NE(form, -1);
    ASSERT_EQ(frame->m_dockBars.Count(), 1);
    XeDockBar* d = frame->m_dockBars.GetItem(0);
    ASSERT_NE(d->m_pBar, nullptr);
    // The number returned is the form control's window handle cut to an int, with -1 kept for
    // failure.
    EXPECT_EQ(form, (int)(INT_PTR)d->m_pBar->m_formControl.m_hWnd);
    WCHAR caption[20] = {};
    d->m_pBar->GetWindowText(caption, 20);
    EXPECT_EQ(std::u16string(caption), u"T");
    EXPECT_EQ(d->m_nMenuID, 512);
    // Lets waiting messages run, so that visibility is checked once the bar has settled.
    pump.RunFor(50);
    EXPECT_FALSE(::IsWindowVisible(d->m_pBar->m_hWnd));
    CDockBar* top = frame->DockSite(AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(top, nullptr);
    // A hidden bar keeps its place in the dock site's list; hiding it doesn't undock it.
    EXPECT_NE(std::find(top->m_arrBars.begin(), top->m_arrBars.end(), d->m_pBar),
              top->m_arrBars.end());
}

namespace {

struct FrameDockRow : FrameOnARunningApplication {};

} // namespace

TEST_F(FrameDockRow, DescribedBarsOfARowFollowEachOtherAndFillTheBarsMenu) {
    frame->m_strCmdStartXML = Start().c_str();
    frame->m_strComponentPath = xeport::Utf8ToUtf16(env.ComponentFolder()).c_str();
    // Both bars share side and row index and differ in sub-index, which makes the second follow
    // the first.
    for (int sub : {1, 2}) {
        auto* d = new XeDockBar;
        d->m_strInitURL = u"app::form.xml";
        d->m_strText = sub == 1 ? u"First" : u"Second";
        d->m_nAlign = XE_DOCK_LEFT;
        d->m_nIndex = 0;
        d->m_nSubIndex = sub;
        d->m_nRight = 120;
        d->m_nBottom = 90;
        frame->m_dockBars.Add(d);
    }
    // Creates windows for both descriptions in one go, so the first must be in place before the
    // second can be put under it.
    frame->CreateDockBars();
    ExpectSecondBarOfTheRowUnderTheFirst(*frame);
    // The helper's fatal checks end the helper only, so the test has to stop by itself here.
    if (HasFatalFailure()) return;
    // The context menu's "DockBar" popup lists both, checked as shown.
    const HMENU context = frame->m_dockContextMenu.GetHandle();
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(::GetMenuItemCount(context), 1);
    const HMENU bars = ::GetSubMenu(context, 0);
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(::GetMenuItemCount(bars), 2);
    // Bar ids count up from 512 in list order, so 513 is the second bar.
    EXPECT_NE(::GetMenuState(bars, 513, MF_BYCOMMAND) & MF_CHECKED, 0u);
}
