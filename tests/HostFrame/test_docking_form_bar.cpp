// The docking form bar on a main frame with the real application and form
// controls over an application served on loopback: the form started from the
// frame's settings, hidden at its first navigation when the description says so,
// told of docking, floating and visibility, and the form's requests about the
// bar's place, settings and closing.
#include <xeport/clock.h>
#include <xeport/dialog.h>
#include <xeport/hooks.h>
#include <xeport/threadid.h>
#include <xeport/menu.h>
#include <xeport/mfcocc.h>
#include <xeport/module.h>
#include <xeport/userinput.h>
#include <xeport/vkeys.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XeHostFrame/KestrovaSView.h"
#include "hosts/KestrovaX/KestrovaXIds.h"
#include "XeHostFrame/MainFrame.h"
#include "window_only_frame.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "xe_class_registry.h"
#include "xe_main_road.h"
#include "xe_peer.h"
#include "view_children.h"

namespace fs = std::filesystem;

namespace {

const std::u16string kModule = xeport::Utf8ToUtf16(XePeerProgram("KestrovaX330U.so"));

const char kStart[] = R"(<?xml version="1.0" encoding="utf-8"?>
<ConnectGroup Id="bars" Title="Bars" Version="1.0" Initurl="app::bar.xml" Prefix="app" style="plain">
  <GlobalStyle><style ID="plain" Font="Arial,9"/></GlobalStyle>
  <AppGroups>
    <AppGroup Prefix="app" Version="1.0" CacheLevel="none" Ext="xml">
      <Script Prefix="app" Url="${ORIGIN}/" Version="1.0"/>
    </AppGroup>
  </AppGroups>
  <Protocols>
    <Protocol Id="http" Name="XeHttpAdp" Module="XeHttpAdp330" XmlFormat="false" Compress="false"/>
  </Protocols>
</ConnectGroup>
)";

// The form tells what it was told through its title, which reaches the bar's
// caption.
const char kBarForm[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <Form Id="f" Title="Bar" Width="200" Height="100" OnFloat="f_OnFloat" OnDock="f_OnDock"
        OnUiStateChanged="f_OnUi">
  </Form>
  <Script><![CDATA[
function f_OnFloat(obj) { f.Title = "float"; }
function f_OnDock(obj) { f.Title = "dock"; }
function f_OnUi(obj, strAction, nValue) { f.Title = strAction + " " + nValue; }
]]></Script>
</Window>
)";

// A bar's form that refuses to close until told otherwise; its title shows it has loaded.
const char kRefusingForm[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <Form Id="k" Title="Kept" Width="200" Height="100" OnUnloadCompleted="k_OnUnloadCompleted">
  </Form>
  <Script><![CDATA[
var leave = "false";
var asked = 0;
function k_OnUnloadCompleted(obj) { asked = asked + 1; return leave; }
function agree() { leave = "true"; }
function report() { k.Title = "asked " + asked; }
]]></Script>
</Window>
)";

// A frame that keeps the close requests it gets.
class RecordingFrame : public WindowOnlyFrame {
public:
    std::vector<WPARAM> closeRequests;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        // Kept, not carried out: the frame would close the program.
        if (message == 1031) {
            closeRequests.push_back(wParam);
            if (result) *result = 0;
            return TRUE;
        }
        return WindowOnlyFrame::OnWndMsg(message, wParam, lParam, result);
    }
    void PostNcDestroy() override {} // the fixture owns it
};

// An event of the form control as the control's site hands it on: the arguments
// in reverse order.
struct FormEvent {
    std::vector<VARIANT> args; // in declaration order
    ~FormEvent() {
        for (VARIANT& v : args) VariantClear(&v);
    }
    FormEvent& Text(const char16_t* s) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_BSTR;
        V_BSTR(&v) = SysAllocString(s);
        args.push_back(v);
        return *this;
    }
    FormEvent& Int(LONG n) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_I4;
        V_I4(&v) = n;
        args.push_back(v);
        return *this;
    }
    FormEvent& Ref(VARTYPE vt, void* p) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = (VARTYPE)(VT_BYREF | vt);
        V_BYREF(&v) = p;
        args.push_back(v);
        return *this;
    }
    BOOL SendTo(XeKestrovaXBar& bar, DISPID id) {
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params{reversed.data(), nullptr, (UINT)reversed.size(), 0};
        AFX_EVENT event(AFX_EVENT::event, id, &params);
        return bar.OnCmdMsg(1000, CN_EVENT, &event, nullptr);
    }
};

struct DockingFormBar : testing::Test {
    // One registration of the controls for the suite: the registry store is the
    // process's.
    static void SetUpTestSuite() {
        env = new xemainroad::Environment;
        ASSERT_TRUE(env->Ok());
        ASSERT_EQ(XeRunRegSvr(kModule, false), 0u);
        AfxEnableControlContainer();
        const std::string program = XePeerProgram("");
        xeport::ComponentFolderAdd(
            xeport::Utf8ToUtf16(program.substr(0, program.rfind('/'))).c_str());
        xeport::ComponentFolderAdd(xeport::Utf8ToUtf16(env->ComponentFolder()).c_str());
    }
    static void TearDownTestSuite() {
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
        xeport::ComponentFoldersReset();
        CoFreeUnusedLibraries();
        EXPECT_EQ(XeRunRegSvr(kModule, true), 0u);
        delete env;
        env = nullptr;
    }
    void SetUp() override {
        xeport::ClockPin(xeport::ClockTickMs(), xeport::ClockUnixMs());
        const fs::path folder = fs::path(env->Root()) / "bars";
        fs::create_directories(folder);
        std::ofstream(folder / "start.xml") << kStart;
        std::ofstream(folder / "bar.xml") << kBarForm;
        std::ofstream(folder / "kept.xml") << kRefusingForm;
        server = std::make_unique<xemainroad::FolderServer>(folder.string());
        ASSERT_TRUE(frame.LoadFrame(0, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        frame.MoveWindow(40, 40, 600, 400);
        ASSERT_TRUE(frame.m_appControl.CreateControl(CLSID_KestrovaP, nullptr, WS_CHILD,
                                                     RECT{0, 0, 10, 10}, &frame, 1001));
        frame.m_pPlatform = frame.m_appControl.GetPlatformOleControl();
        frame.m_strCmdStartXML = Xe_WString(Start().c_str());
        frame.m_strComponentPath = Xe_WString(xeport::Utf8ToUtf16(env->ComponentFolder()).c_str());
        frame.EnableDocking(CBRS_ALIGN_ANY);
        frame.m_pFloatingFrameClass = RUNTIME_CLASS(CSCBMiniDockFrameWnd);
    }
    void TearDown() override {
        // The frame lets the platform object and every application go with it.
        IUnknown* owner = frame.m_pPlatform;
        if (owner) owner->AddRef();
        for (auto& bar : bars)
            if (bar && bar->m_hWnd) bar->DestroyWindow();
        frame.m_appControl.DestroyWindow();
        frame.DestroyWindow();
        pump.RunFor(50);
        Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
        Xe_PlatformGlobal* global =
            owner ? manager->GetPlatformGlobal(Xe_WString(Start().c_str()), owner) : nullptr;
        if (global) {
            global->SetEventHandler(nullptr);
            manager->DestroyPlatformGlobal(global);
        }
        if (frame.m_pPlatform) frame.m_pPlatform->Release();
        frame.m_pPlatform = nullptr;
        if (owner) owner->Release();
        xeport::ClockUnpin();
    }
    std::u16string Start() const { return xeport::Utf8ToUtf16(server->Url("start.xml")); }

    // A bar as the frame makes one for a description, started and waited for.
    XeKestrovaXBar* MakeBar(XeDockBar& d, UINT side, LPCRECT hint = nullptr) {
        auto bar = std::make_unique<XeKestrovaXBar>();
        bar->m_pFrame = &frame;
        bar->m_pDescription = &d;
        const SIZE size{d.m_nRight - d.m_nLeft, d.m_nBottom - d.m_nTop};
        bar->m_szHorz = bar->m_szVert = bar->m_szFloat = size;
        bar->TakeDescriptionShape(d);
        if (!bar->Create(Text(d.m_strText), &frame, 10000 + (UINT)bars.size(), 0x50002800))
            return nullptr;
        bar->SetBarStyle(bar->GetBarStyle() | 0x34);
        bar->EnableDocking(CBRS_ALIGN_ANY);
        if (side)
            frame.DockControlBar(bar.get(), side, hint);
        else
            frame.FloatControlBar(bar.get(), POINT{d.m_nLeft, d.m_nTop});
        d.m_pBar = bar.get();
        if (!d.m_bVisible) frame.ShowControlBar(bar.get(), FALSE, TRUE);
        frame.RecalcLayout();
        XeKestrovaXBar* made = bar.get();
        bars.push_back(std::move(bar));
        if (!pump.RunUntil([&] { return made->m_bFormStarted != 0; }, 15000)) return nullptr;
        return made;
    }
    // The frame's view; it goes with its window.
    CKestrovaSView* MakeView() {
        auto* view = new CKestrovaSView;
        if (!view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, &frame,
                          AFX_IDW_PANE_FIRST))
            return nullptr;
        frame.m_pView = view;
        return view;
    }
    static const WCHAR* Text(const Xe_WString& s) {
        const WCHAR* t = s;
        return t ? t : u"";
    }
    static std::u16string Caption(CWnd& w) {
        WCHAR buf[128] = {};
        w.GetWindowText(buf, 128);
        return buf;
    }
    bool CaptionBecomes(CWnd& w, const std::u16string& text) {
        return pump.RunUntil([&] { return Caption(w) == text; }, 5000);
    }
    static XeDockBar* Description(std::vector<std::unique_ptr<XeDockBar>>& keep) {
        keep.push_back(std::make_unique<XeDockBar>());
        XeDockBar* d = keep.back().get();
        d->m_nRight = 200;
        d->m_nBottom = 80;
        d->m_bXButton = 1;
        d->m_strText = Xe_WString(u"Bar");
        return d;
    }

    static xemainroad::Environment* env;
    std::unique_ptr<xemainroad::FolderServer> server;
    xemainroad::Road pump{*env};
    RecordingFrame frame;
    std::vector<std::unique_ptr<XeDockBar>> descriptions;
    std::vector<std::unique_ptr<XeKestrovaXBar>> bars;
};

xemainroad::Environment* DockingFormBar::env = nullptr;

} // namespace

TEST_F(DockingFormBar, AnInvisibleBarStartsItsFormAndIsHiddenAtItsFirstNavigation) {
    XeDockBar* d = Description(descriptions);
    d->m_bVisible = 0;
    XeKestrovaXBar* bar = MakeBar(*d, AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(GetWindowLongW(bar->m_hWnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(CaptionBecomes(*bar, u"visible 0"))
        << "told its visibility: " << std::string(Caption(*bar).begin(), Caption(*bar).end());
    // Shown by the form (Visible): visible again, told so, and its item in the
    // frame's dock-bar menu checked; hidden again, unchecked.
    ASSERT_TRUE(frame.m_dockContextMenu.CreatePopupMenu());
    ASSERT_TRUE(frame.m_dockContextMenu.AppendItem(MF_STRING, 512, u"Bar"));
    d->m_nMenuID = 512;
    ASSERT_TRUE(FormEvent().Int(1).SendTo(*bar, 32));
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_TRUE(CaptionBecomes(*bar, u"visible 1"));
    EXPECT_EQ(bar->GetPlatformInfo(u"Visible"), Xe_WString(u"1"));
    const HMENU menu = frame.m_dockContextMenu.GetHandle();
    EXPECT_TRUE(GetMenuState(menu, 512, MF_BYCOMMAND) & MF_CHECKED);
    ASSERT_TRUE(FormEvent().Int(0).SendTo(*bar, 32));
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_FALSE(GetMenuState(menu, 512, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(CaptionBecomes(*bar, u"visible 0"));
    // A frame going away shows and hides no bar.
    frame.m_bDestroying = 1;
    ASSERT_TRUE(FormEvent().Int(1).SendTo(*bar, 32));
    EXPECT_FALSE(bar->IsVisible());
    frame.m_bDestroying = 0;
}

TEST_F(DockingFormBar, APressOnTheFormDragsAFrameWithoutCaption) {
    XeKestrovaXBar* bar = MakeBar(*Description(descriptions), AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(bar, nullptr);
    RECT before;
    frame.GetWindowRect(&before);
    // With its caption the frame stays where it is (a drag would take this).
    xeport::InputMouseMove(before.left + 140, before.top + 140);
    xeport::InputMouseButton(VK_LBUTTON, true);
    ASSERT_TRUE(FormEvent().Int(0).Int(1).Int(30).Int(20).SendTo(*bar, 42));
    RECT now;
    frame.GetWindowRect(&now);
    EXPECT_EQ(now.left, before.left);
    pump.RunFor(20);
    // Without, the press at the form's point moves the frame by the pointer.
    frame.ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    frame.GetWindowRect(&before);
    POINT at{30, 20};
    ClientToScreen(bar->m_hWnd, &at);
    // The frame's loop starts where the message being handled was: the press.
    xeport::InputMouseMove(at.x, at.y);
    pump.RunFor(20);
    ASSERT_EQ(GetMessagePos(), (DWORD)MAKELONG(at.x, at.y));
    xeport::InputMouseMove(at.x + 25, at.y + 15);
    xeport::InputMouseButton(VK_LBUTTON, true);
    ASSERT_TRUE(FormEvent().Int(0).Int(1).Int(30).Int(20).SendTo(*bar, 42));
    frame.GetWindowRect(&now);
    EXPECT_EQ(now.left, before.left + 25);
    EXPECT_EQ(now.top, before.top + 15);
}

TEST_F(DockingFormBar, DraggingToAnotherSideDocksAndTearingOffFloats) {
    XeKestrovaXBar* bar = MakeBar(*Description(descriptions), AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(bar, nullptr);
    RECT w, client;
    GetWindowRect(bar->m_hWnd, &w);
    GetClientRect(frame.m_hWnd, &client);
    const POINT grip{w.left + 6, w.top + 40}; // the gripper band at the bar's left
    ASSERT_EQ(SendMessageW(bar->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), HTCAPTION);
    // To the left side: "OnDock".
    POINT left{5, 200};
    ClientToScreen(frame.m_hWnd, &left);
    xeport::InputMouseMove(left.x, left.y);
    xeport::InputMouseButton(VK_LBUTTON, true);
    SendMessageW(bar->m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(grip.x, grip.y));
    EXPECT_EQ(bar->GetDockSideName(), Xe_WString(u"Left"));
    EXPECT_TRUE(CaptionBecomes(*bar, u"dock"));
    // Torn off into the middle: "OnFloat".
    GetWindowRect(bar->m_hWnd, &w);
    const POINT grip2{w.left + 40, w.top + 6}; // the band is at the top now
    POINT middle{300, 200};
    ClientToScreen(frame.m_hWnd, &middle);
    xeport::InputMouseMove(middle.x, middle.y);
    xeport::InputMouseButton(VK_LBUTTON, true);
    SendMessageW(bar->m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(grip2.x, grip2.y));
    ASSERT_TRUE(bar->IsFloating());
    EXPECT_TRUE(CaptionBecomes(*bar, u"float"));
    // The floating frame's caption double click docks it again: "OnDock".
    CSCBMiniDockFrameWnd* floating = bar->GetFloatingFrame();
    ASSERT_NE(floating, nullptr);
    SendMessageW(floating->m_hWnd, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_EQ(bar->GetDockSideName(), Xe_WString(u"Left"));
    EXPECT_TRUE(CaptionBecomes(*bar, u"dock"));
    // The gripper's double click toggles: "OnFloat".
    GetWindowRect(bar->m_hWnd, &w);
    SendMessageW(bar->m_hWnd, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(w.left + 40, w.top + 6));
    EXPECT_TRUE(bar->IsFloating());
    EXPECT_TRUE(CaptionBecomes(*bar, u"float"));
}

TEST_F(DockingFormBar, AFloatingBarReportsItsFloatingFrame) {
    XeDockBar* d = Description(descriptions);
    d->m_nLeft = 120;
    d->m_nTop = 90;
    d->m_nRight = 320;
    d->m_nBottom = 170;
    d->m_nLEdge = 3;
    XeKestrovaXBar* bar = MakeBar(*d, 0);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsFloating());
    const struct {
        const char16_t* type;
        const char16_t* text;
    } infos[] = {{u"Align", u""},  {u"align", u""},   {u"Float", u"1"},     {u"XButton", u"1"},
                 {u"LEdge", u"3"}, {u"Text", u"Bar"}, {u"Floatcx", u"200"}, {u"Index", u"0"},
                 {u"Fixed", u"1"}, {u"nothing", u""}};
    for (const auto& i : infos)
        EXPECT_EQ(bar->GetPlatformInfo(i.type), Xe_WString(i.text))
            << std::string(i.type, i.type + 5);
    // Through the form's event, the answer written into its variable.
    BSTR answer = SysAllocString(u"old");
    ASSERT_TRUE(FormEvent().Text(u"Float").Text(u"").Ref(VT_BSTR, &answer).SendTo(*bar, 37));
    EXPECT_EQ(std::u16string(answer), u"1");
    SysFreeString(answer);
    // Its place is the floating frame's on the screen.
    RECT f;
    GetWindowRect(bar->GetFloatingFrame()->m_hWnd, &f);
    LONG left = -1;
    ASSERT_TRUE(FormEvent().Text(u"LEFT").Ref(VT_I4, &left).SendTo(*bar, 34));
    EXPECT_EQ(left, 120);
    EXPECT_EQ(left, f.left);
    LONG width = -1, other = 77;
    EXPECT_TRUE(bar->GetPosition(u"width", &width));
    EXPECT_EQ(width, f.right - f.left);
    EXPECT_FALSE(bar->GetPosition(u"middle", &other));
    EXPECT_EQ(other, 77);
    // Moved and sized through its floating frame.
    ASSERT_TRUE(FormEvent().Int(150).Int(100).Int(260).Int(120).SendTo(*bar, 36));
    GetWindowRect(bar->GetFloatingFrame()->m_hWnd, &f);
    EXPECT_EQ(f.left, 150);
    EXPECT_EQ(f.right - f.left, 260);
    bar->SetPosition(u"top", 130);
    GetWindowRect(bar->GetFloatingFrame()->m_hWnd, &f);
    EXPECT_EQ(f.top, 130);
    EXPECT_EQ(f.bottom - f.top, 120) << "the height kept";
}

TEST_F(DockingFormBar, SetWindowPositionSizesEveryBarOfTheRow) {
    XeKestrovaXBar* a = MakeBar(*Description(descriptions), AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(a, nullptr);
    RECT r;
    GetWindowRect(a->m_hWnd, &r);
    r = RECT{r.left + 10, r.top + 1, r.left + 11, r.top + 2}; // inside a's row, after its start
    XeKestrovaXBar* b = MakeBar(*Description(descriptions), AFX_IDW_DOCKBAR_TOP, &r);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->GetPlatformInfo(u"SubIndex"), Xe_WString(u"1"));
    ASSERT_TRUE(FormEvent().Int(0).Int(0).Int(250).Int(120).SendTo(*a, 36));
    EXPECT_EQ(a->m_szHorz.cx, 250);
    EXPECT_EQ(a->m_szHorz.cy, 120);
    EXPECT_EQ(b->m_szHorz.cx, 250);
    EXPECT_EQ(b->m_szHorz.cy, 120);
    GetWindowRect(b->m_hWnd, &r);
    EXPECT_EQ(r.bottom - r.top, 120);
    EXPECT_EQ(b->GetPlatformInfo(u"Horzcy"), Xe_WString(u"120"));
    // A bar of the row's length only for "left" and "right" of a top bar.
    a->SetPosition(u"right", 0);
    EXPECT_EQ(b->m_szHorz.cx, 250);
}

TEST_F(DockingFormBar, CloseEndsTheProgramInOneWindowAndClosesTheBarInMany) {
    XeKestrovaXBar* bar = MakeBar(*Description(descriptions), AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(bar, nullptr);
    frame.m_bMDI = 0;
    VARIANT_BOOL handled = VARIANT_TRUE;
    ASSERT_TRUE(FormEvent().Int(0).Ref(VT_BOOL, &handled).SendTo(*bar, 9));
    EXPECT_EQ(handled, VARIANT_FALSE);
    // The bar asks itself, then the frame, to close with -2.
    pump.RunUntil([&] { return !frame.closeRequests.empty(); }, 2000);
    EXPECT_EQ(frame.closeRequests, (std::vector<WPARAM>{(WPARAM)(INT_PTR)-2}));
    EXPECT_TRUE(IsWindow(bar->m_hWnd));
    // ExitApplication likewise.
    ASSERT_TRUE(FormEvent().SendTo(*bar, 30));
    pump.RunUntil([&] { return frame.closeRequests.size() == 2; }, 2000);
    EXPECT_EQ(frame.closeRequests.size(), 2u);
    // In multi-window mode the bar itself goes, its form with it.
    frame.m_bMDI = 1;
    const HWND form = bar->m_formControl.m_hWnd;
    ASSERT_TRUE(FormEvent().Int(0).Ref(VT_BOOL, &handled).SendTo(*bar, 9));
    EXPECT_FALSE(IsWindow(bar->m_hWnd));
    EXPECT_FALSE(IsWindow(form));
    EXPECT_EQ(frame.DockSite(AFX_IDW_DOCKBAR_TOP)->m_arrBars.size(), 0u);
    EXPECT_EQ(frame.closeRequests.size(), 2u);
}

// The frame's close check asks every docking bar's form in multi-window mode: one
// refusing keeps the program open until it agrees.
TEST_F(DockingFormBar, ABarsFormRefusingToCloseKeepsTheFrameFromClosing) {
    CKestrovaSView* view = MakeView();
    ASSERT_NE(view, nullptr);
    frame.m_bMDI = 1;
    frame.m_strStartXML = frame.m_strCmdStartXML; // whose application is asked first
    // The frame owns its bars' descriptions; the bar stays the fixture's.
    XeDockBar* d = Description(descriptions);
    descriptions.back().release();
    descriptions.pop_back();
    frame.m_dockBars.Add(d);
    struct KeepBar {
        XeDockBar* d;
        ~KeepBar() { d->m_pBar = nullptr; }
    } keep{d};
    d->m_strInitURL = Xe_WString(u"app::kept.xml");
    XeKestrovaXBar* bar = MakeBar(*d, AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(bar, nullptr);
    // Asked before its document is in, the form has nothing bound yet and would agree.
    ASSERT_TRUE(CaptionBecomes(*bar, u"Kept")) << xeport::Utf16ToUtf8(Caption(*bar));

    EXPECT_FALSE(frame.CanClose());
    frame.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    pump.RunFor(50);
    EXPECT_TRUE(IsWindow(frame.m_hWnd));
    EXPECT_TRUE(IsWindow(bar->m_hWnd));
    // Still the same form, asked once per check.
    ASSERT_TRUE(bar->m_formControl.CallScript(u"report()"));
    EXPECT_TRUE(CaptionBecomes(*bar, u"asked 2")) << xeport::Utf16ToUtf8(Caption(*bar));

    ASSERT_TRUE(bar->m_formControl.CallScript(u"agree()"));
    EXPECT_TRUE(frame.CanClose());
}

TEST_F(DockingFormBar, TheFormsTitleAndInitializeAndTheEventsTheBarLeaves) {
    XeDockBar* d = Description(descriptions);
    XeKestrovaXBar* bar = MakeBar(*d, AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(FormEvent().Text(u"Renamed").SendTo(*bar, 39));
    EXPECT_EQ(Caption(*bar), u"Renamed");
    EXPECT_EQ(d->m_strText, Xe_WString(u"Renamed"));
    BSTR title = nullptr;
    ASSERT_TRUE(FormEvent().Ref(VT_BSTR, &title).SendTo(*bar, 38));
    EXPECT_EQ(std::u16string(title), u"Renamed");
    SysFreeString(title);
    LONG window = 0;
    ASSERT_TRUE(FormEvent().Ref(VT_I4, &window).SendTo(*bar, 16));
    EXPECT_EQ((HWND)(UINT_PTR)window, bar->m_hWnd);
    // Sunk and left alone, and not sunk at all.
    EXPECT_TRUE(FormEvent().SendTo(*bar, 19));
    EXPECT_TRUE(FormEvent().SendTo(*bar, -609));
    for (DISPID id : {29, 33, 41, 43}) EXPECT_FALSE(FormEvent().SendTo(*bar, id)) << id;
    // A modeless window's end takes every entry of it off the list.
    bar->m_dialogWindows.Add((void*)0x1234);
    bar->m_dialogWindows.Add((void*)0x99);
    bar->m_dialogWindows.Add((void*)0x1234);
    bar->SendMessage(1124, 0, 0x1234);
    EXPECT_EQ(bar->m_dialogWindows.Count(), 1);
    bar->m_dialogWindows.Clear();
}

TEST_F(DockingFormBar, TheFormFillsTheBarsClientAreaWhoseFrameFollowsBorder) {
    struct Case {
        const char* what;
        int border;
        LONG inset; // of the client area from the window's left, with the gripper band
    };
    const Case cases[] = {{"with Border", 1, 1 + 2 + 12}, {"without", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XeDockBar* d = Description(descriptions);
        d->m_bBorder = c.border;
        d->m_nLEdge = 2;
        XeKestrovaXBar* bar = MakeBar(*d, AFX_IDW_DOCKBAR_BOTTOM);
        ASSERT_NE(bar, nullptr);
        RECT w, client, form;
        GetWindowRect(bar->m_hWnd, &w);
        GetClientRect(bar->m_hWnd, &client);
        MapWindowPoints(bar->m_hWnd, nullptr, (LPPOINT)&client, 2);
        GetWindowRect(bar->m_formControl.m_hWnd, &form);
        EXPECT_EQ(client.left - w.left, c.inset);
        EXPECT_TRUE(EqualRect(&form, &client)) << "the form covers the client area";
        // A new size of the bar takes the form with it.
        ASSERT_TRUE(FormEvent().Int(0).Int(0).Int(200).Int(70).SendTo(*bar, 36));
        GetClientRect(bar->m_hWnd, &client);
        MapWindowPoints(bar->m_hWnd, nullptr, (LPPOINT)&client, 2);
        GetWindowRect(bar->m_formControl.m_hWnd, &form);
        EXPECT_TRUE(EqualRect(&form, &client));
        EXPECT_EQ(w.bottom - w.top, 80);
        GetWindowRect(bar->m_hWnd, &w);
        EXPECT_EQ(w.bottom - w.top, 70);
        bar->DestroyWindow();
    }
}

namespace {

// Ends each modal dialog as it starts, with a result, after doing what the test
// asks first.
struct ModalEnder {
    static void Seen(void* self, HWND dialog) {
        auto* me = static_cast<ModalEnder*>(self);
        ++me->seen;
        me->dialog = dialog;
        if (me->meanwhile) me->meanwhile();
        EndDialog(dialog, me->result);
    }
    std::function<void()> meanwhile;
    INT_PTR result = IDOK;
    int seen = 0;
    HWND dialog = nullptr; // the one running
};

// The service for the test's length.
struct EndModals {
    explicit EndModals(ModalEnder& ender) { previous = xeport::SetDialogBoxService(&ModalEnder::Seen, &ender, &context); }
    ~EndModals() { xeport::SetDialogBoxService(previous, context); }
    xeport::DialogBoxService previous = nullptr;
    void* context = nullptr;
};

} // namespace

// The form's Open makes a pop-up over the bar's frame (over nothing with Taskbar)
// that talks back to the bar's form unless the options name another start
// document, is listed by the bar, and leaves the list when it goes.
TEST_F(DockingFormBar, WindowsOpenedFromTheFormBelongToTheBarUntilTheyGo) {
    XeKestrovaXBar* bar = MakeBar(*Description(descriptions), AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(bar, nullptr);
    const struct {
        const char16_t* style;
        bool opener, owned;
        int closeFlag;
    } cases[] = {
        {u"", true, true, 1},
        {u"FALSE", true, true, 0},
        {nullptr, false, true, 1}, // names a start document (the application's own)
        {u"taskbar=1", true, false, 1},
    };
    const std::u16string naming = u"startxml=" + Start();
    for (const auto& c : cases) {
        const std::u16string style = c.style ? c.style : naming;
        SCOPED_TRACE(std::string(style.begin(), style.end()));
        VARIANT_BOOL handled = VARIANT_FALSE;
        LONG result = 0;
        ASSERT_TRUE(FormEvent()
                        .Int(0)
                        .Text(u"app::bar.xml")
                        .Int(0)
                        .Text(style.c_str())
                        .Int(-1)
                        .Int(-1)
                        .Int(200)
                        .Int(100)
                        .Ref(VT_BOOL, &handled)
                        .Ref(VT_I4, &result)
                        .SendTo(*bar, 6));
        EXPECT_EQ(handled, VARIANT_TRUE);
        ASSERT_EQ(bar->m_dialogWindows.Count(), 1);
        const HWND hwnd = (HWND)bar->m_dialogWindows.Items(0);
        auto* dialog = dynamic_cast<Xe_PlatformDialog*>(CWnd::FromHandlePermanent(hwnd));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ((HWND)(INT_PTR)result, dialog->m_formControl.m_hWnd);
        EXPECT_NE(result, 0);
        EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE);
        EXPECT_EQ(dialog->m_pOpener, c.opener ? &bar->m_formControl : nullptr);
        EXPECT_EQ(GetWindow(hwnd, GW_OWNER), c.owned ? frame.m_hWnd : nullptr);
        EXPECT_EQ(dialog->m_bCloseFlag, c.closeFlag);
        EXPECT_EQ(dialog->m_pFrame, &frame);
        DestroyWindow(hwnd);
        EXPECT_EQ(bar->m_dialogWindows.Count(), 0);
        pump.RunFor(20);
    }
}

// The frame's modal Dialog takes the size asked for, and keeps the dialog's own
// size when both width and height are 0.
TEST_F(DockingFormBar, TheFramesDialogOfNoSizeKeepsTheDialogsOwnSize) {
    const struct {
        int width, height;
        bool own; // the program's dialog template: 187 x 95 units
    } cases[] = {{0, 0, true}, {250, 120, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        ModalEnder ender;
        EndModals service(ender);
        RECT client{}, wanted{0, 0, c.width, c.height};
        ender.meanwhile = [&] {
            const HWND dialog = ender.dialog;
            GetClientRect(dialog, &client);
            if (c.own) {
                wanted = RECT{0, 0, 187, 95};
                MapDialogRect(dialog, &wanted);
            }
        };
        frame.RunDialog(u"app::bar.xml", u"", u"session=false", 10, 10, c.width, c.height);
        ASSERT_EQ(ender.seen, 1);
        EXPECT_GT(client.right, 0);
        EXPECT_EQ(client.right, wanted.right);
        EXPECT_EQ(client.bottom, wanted.bottom);
        pump.RunFor(20);
    }
}

// A modal Dialog ending with -2 (the form's way to end the program) leaves the
// bar and the program running, and its value reaches the result variable; a bar
// destroyed, and deleted, while its Dialog runs is left alone afterwards.
TEST_F(DockingFormBar, AModalDialogEndingWithMinusTwoOrOutlivingTheBarEndsNothing) {
    XeKestrovaXBar* bar = MakeBar(*Description(descriptions), AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(bar, nullptr);
    ModalEnder ender;
    EndModals service(ender);
    auto runDialog = [&](XeKestrovaXBar& on, VARIANT& result, const char16_t* style) {
        VARIANT_BOOL handled = VARIANT_FALSE;
        return FormEvent()
            .Int(0)
            .Text(u"app::bar.xml")
            .Int(0)
            .Text(style)
            .Int(-1)
            .Int(-1)
            .Int(200)
            .Int(100)
            .Ref(VT_VARIANT, &result)
            .Ref(VT_BOOL, &handled)
            .SendTo(on, 7);
    };
    VARIANT result;
    VariantInit(&result);
    V_VT(&result) = VT_I4;
    V_I4(&result) = 99;
    ender.result = -2;
    ASSERT_TRUE(runDialog(*bar, result, u""));
    EXPECT_EQ(ender.seen, 1);
    EXPECT_NE(V_VT(&result), VT_I4) << "the dialog's value was not written back";
    VariantClear(&result);
    pump.RunFor(50);
    EXPECT_TRUE(frame.closeRequests.empty());
    EXPECT_TRUE(IsWindow(frame.m_hWnd));
    EXPECT_TRUE(IsWindow(bar->m_hWnd));

    // The bar goes while its dialog runs: nothing is written for it afterwards,
    // and nothing of it is read (the sanitizer would see a freed bar or form). A
    // dialog naming a start document has a form of its own; one without is set
    // under the bar's form, which goes first.
    const std::u16string naming = u"startxml=" + Start();
    for (const std::u16string& style : {naming, std::u16string()}) {
        SCOPED_TRACE(xeport::Utf16ToUtf8(style));
        XeKestrovaXBar* opener =
            style.empty() ? MakeBar(*Description(descriptions), AFX_IDW_DOCKBAR_TOP) : bar;
        ASSERT_NE(opener, nullptr);
        const int before = ender.seen;
        ender.result = IDOK;
        ender.meanwhile = [&] {
            opener->DestroyWindow();
            for (auto& b : bars)
                if (b.get() == opener) b.reset();
        };
        V_VT(&result) = VT_I4;
        V_I4(&result) = 99;
        ASSERT_TRUE(runDialog(*opener, result, style.c_str()));
        ender.meanwhile = nullptr;
        EXPECT_EQ(ender.seen, before + 1);
        EXPECT_EQ(V_VT(&result), VT_I4);
        EXPECT_EQ(V_I4(&result), 99);
        EXPECT_EQ(frame.DockSite(AFX_IDW_DOCKBAR_TOP)->m_arrBars.size(), 0u);
    }
    pump.RunFor(50);
    EXPECT_TRUE(frame.closeRequests.empty());
}

TEST_F(DockingFormBar, TheFormsWindowRequestsReachTheFrameAndItsChildFollowsTheBarsSize) {
    CKestrovaSView* view = MakeView();
    ASSERT_NE(view, nullptr);
    frame.m_bMDI = 0;
    XeKestrovaXBar* bar = MakeBar(*Description(descriptions), AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(bar, nullptr);
    const auto inView = [&](HWND w) { return InViewOf(view, w); };
    const auto viewClient = [&] {
        RECT r{};
        GetClientRect(view->m_hWnd, &r);
        return r;
    };
    const auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    Xe_ChildDialog* children[2];
    for (Xe_ChildDialog*& c : children)
        c = AddViewChild(view, {0, 0, 50, 50}, WS_CHILD | WS_VISIBLE | WS_CAPTION);
    Xe_ChildDialog* child = children[1];
    frame.FitActiveChild();
    const RECT before = viewClient();

    // A taller bar takes room from the view, and the active child shrinks with it.
    ASSERT_TRUE(FormEvent().Int(0).Int(0).Int(250).Int(150).SendTo(*bar, 36));
    EXPECT_LT(viewClient().bottom, before.bottom);
    EXPECT_TRUE(same(inView(child->m_hWnd), viewClient()));
    // Lengthening a top bar only sets its size, and still refits the child.
    MoveWindow(child->m_hWnd, 5, 5, 20, 20, FALSE);
    bar->SetPosition(u"right", 400);
    EXPECT_TRUE(same(inView(child->m_hWnd), viewClient()));

    // Arranging the children side by side over the view.
    ASSERT_TRUE(FormEvent().Int(0).Text(u"VTile").SendTo(*bar, 31));
    const RECT a = inView(children[0]->m_hWnd), b = inView(children[1]->m_hWnd);
    EXPECT_EQ(a.top, 0);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ((a.right - a.left) + (b.right - b.left), viewClient().right);

    // A bar asked for by the form is the frame's: made, docked on its side, and
    // its form window the answer.
    VARIANT_BOOL handled = VARIANT_FALSE;
    LONG result = 0;
    const auto addFrame = [&](const char16_t* id, const char16_t* align, const char16_t* style) {
        return FormEvent()
            .Int(0).Text(id).Text(u"app::bar.xml").Int(0).Int(0).Int(180).Int(90).Text(align)
            .Int(0).Int(0).Text(style).Ref(VT_BOOL, &handled).Ref(VT_I4, &result)
            .SendTo(*bar, 45);
    };
    ASSERT_TRUE(addFrame(u"tools", u"Left", u"text=Tools"));
    EXPECT_EQ(handled, VARIANT_TRUE);
    ASSERT_EQ(frame.m_dockBars.Count(), 1);
    XeDockBar* added = frame.m_dockBars.GetItem(0);
    ASSERT_NE(added->m_pBar, nullptr);
    EXPECT_NE(added->m_pBar, bar);
    EXPECT_EQ(result, (LONG)(INT_PTR)added->m_pBar->m_formControl.m_hWnd);
    EXPECT_EQ(added->m_pBar->GetPlatformInfo(u"Align"), Xe_WString(u"Left"));
    EXPECT_TRUE(pump.RunUntil([&] { return added->m_pBar->m_bFormStarted != 0; }, 15000));

    // Without a main frame the request is handled and answered with nothing.
    bar->m_pFrame = nullptr;
    handled = VARIANT_FALSE;
    result = 7;
    ASSERT_TRUE(addFrame(u"x", u"", u""));
    EXPECT_EQ(handled, VARIANT_TRUE);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(frame.m_dockBars.Count(), 1);
    bar->m_pFrame = &frame;
}

namespace {

// Where the thread's popup menus open: each loop is noted at its first message and
// ended there.
struct PopupWatch {
    PopupWatch() { hook = SetWindowsHookExW(WH_MSGFILTER, Filter, nullptr, GetCurrentThreadId()); }
    ~PopupWatch() { UnhookWindowsHookEx(hook); }
    static LRESULT CALLBACK Filter(int code, WPARAM wParam, LPARAM lParam) {
        if (code == MSGF_MENU && !ending) {
            RECT r{};
            if (HWND popup = FindWindowW(u"#32768", nullptr)) GetWindowRect(popup, &r);
            opened.push_back(POINT{r.left, r.top});
            ending = true;
            EndMenu();
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline HHOOK hook = nullptr;
    static inline std::vector<POINT> opened;
    static inline bool ending = false;
};

} // namespace

TEST_F(DockingFormBar, ABarChosenFromTheMenuItOwnsIsHiddenOrShownByTheFrame) {
    XeDockBar* d = Description(descriptions);
    XeKestrovaXBar* bar = MakeBar(*d, AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(bar, nullptr);
    frame.m_bMDI = 1;
    frame.CreateDockBars();
    frame.m_dockBarPopup.AppendItem(MF_CHECKED, 512, u"Bar");
    d->m_nMenuID = 512;
    d->m_pBar = bar;
    frame.m_dockBars.Add(d);
    auto* view = new CKestrovaSView; // goes with its window
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100}, &frame,
                             AFX_IDW_PANE_FIRST));
    view->OnInitialUpdate();
    frame.SetActiveView(view, FALSE);
    const HMENU menu = frame.m_dockContextMenu.GetHandle();
    // The menu's choice comes to the bar; its frame's view toggles the bar.
    ASSERT_TRUE(bar->IsVisible());
    bar->SendMessage(WM_COMMAND, 512, 0);
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_FALSE(GetMenuState(menu, 512, MF_BYCOMMAND) & MF_CHECKED);
    bar->SendMessage(WM_COMMAND, 512, 0);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_TRUE(GetMenuState(menu, 512, MF_BYCOMMAND) & MF_CHECKED);
    // The bars go with the fixture, before the frame.
    frame.m_dockBars.RemoveAll();
}

TEST_F(DockingFormBar, ARightClickOnTheBarOrItsFormShowsTheFramesDockBarMenuBelowTheBar) {
    XeKestrovaXBar* bar = MakeBar(*Description(descriptions), AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(bar, nullptr);
    frame.CreateDockBars();
    frame.m_dockBarPopup.AppendItem(MF_CHECKED, 512, u"Bar");
    RECT below{};
    bar->GetClientRect(&below);
    MapWindowPoints(bar->m_hWnd, nullptr, (POINT*)&below, 2);
    PopupWatch watch;
    // Each way in, with the point where the menu must start across.
    const auto byEvent = [&] {
        PostMessageW(bar->m_hWnd, WM_NULL, 0, 0);
        EXPECT_TRUE(FormEvent().Int(0).Int(0).Int(12).Int(6).SendTo(*bar, 18));
        POINT p{12, 6};
        ClientToScreen(bar->m_formControl.m_hWnd, &p);
        return p.x;
    };
    const auto byMouse = [&] {
        PostMessageW(bar->m_hWnd, WM_NULL, 0, 0);
        bar->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 4));
        POINT p{20, 4};
        bar->ClientToScreen(&p);
        return p.x;
    };
    for (const auto& click : {std::function<LONG()>(byEvent), std::function<LONG()>(byMouse)}) {
        PopupWatch::opened.clear();
        PopupWatch::ending = false;
        const LONG x = click();
        ASSERT_EQ(PopupWatch::opened.size(), 1u);
        EXPECT_EQ(PopupWatch::opened[0].x, x);
        // The point lies on the bar, which the menu keeps clear of.
        EXPECT_EQ(PopupWatch::opened[0].y, below.bottom);
    }
    // One window: no dock bars to choose from.
    frame.m_bMDI = 0;
    PopupWatch::opened.clear();
    PopupWatch::ending = false;
    byEvent();
    EXPECT_TRUE(PopupWatch::opened.empty());
    MSG m;
    while (PeekMessageW(&m, bar->m_hWnd, WM_NULL, WM_NULL, PM_REMOVE)) {
    }
}
