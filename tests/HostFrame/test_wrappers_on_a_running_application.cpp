// The desktop program's wrappers over the single-form module's real controls on an
// application served over loopback, as a main frame and a child window use them: the
// application control's identity handed to the form control, DoRun, the form control's
// events on its window object, script calls and host events through the wrappers.
#include <xeport/clock.h>
#include <xeport/mfcocc.h>
#include <xeport/module.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XeHostFrame/KestrovaSView.h"
#include "hosts/KestrovaX/KestrovaXIds.h"
#include "XeHostFrame/MainFrame.h"
#include "window_only_frame.h"
#include "XeHostFrame/XeControlDrivers.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "xe_class_registry.h"
#include "xe_main_road.h"
#include "xe_peer.h"
#include "served_application.h"

namespace fs = std::filesystem;

namespace {

// The shortcut view's background settings ride on the connection group.
const std::string kStart = ServedStartDocument(R"(BKImage="wall" BKValign="bottom" BKAlign="Right" BKWidth="Max")",
                                               R"(<Menu><MenuItem Id="file" Text="File"/></Menu>)");

const char kForm[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <Variables>
    <Var Id="trail" Type="Local" Value=""/>
    <Var Id="ready" Type="Local" Value=""/>
  </Variables>
  <Form Id="f" Title="Run" Width="300" Height="200" OnLoadCompleted="f_OnLoadCompleted" OnSize="f_OnSize">
  </Form>
  <Script><![CDATA[
function f_OnLoadCompleted(obj) { ready = "yes"; }
function f_OnSize(obj, nCx, nCy, nState) { f.Title = "size " + nState; }
function retitle(text) { f.Title = text; }
]]></Script>
</Window>
)";

// A child window's form control as the wrapper: it writes down the events it gets.
class RecordingFormControl : public CKestrovaX {
public:
    std::vector<DISPID> events;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* info) override {
        if (code == CN_EVENT) {
            events.push_back(static_cast<AFX_EVENT*>(extra)->m_dispid);
            return TRUE;
        }
        return CKestrovaX::OnCmdMsg(id, code, extra, info);
    }
};

struct WrappersOnARunningApplication : testing::Test {
    void SetUp() override {
        served.Start({{"start.xml", kStart}, {"form.xml", kForm}});
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"frame", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr));
        ASSERT_TRUE(app.CreateControl(CLSID_KestrovaP, nullptr, WS_CHILD, RECT{0, 0, 10, 10}, &host, 1001));
        ASSERT_TRUE(form.CreateControl(CLSID_KestrovaX, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, &host,
                                       1000));
    }
    void TearDown() override {
        served.Stop(app.GetPlatformOleControl(), [&] {
            form.DestroyWindow();
            app.DestroyWindow();
            host.DestroyWindow();
        });
    }
    std::u16string Start() const { return served.StartUrl(); }

    ServedApplication served;
    xemainroad::Road& pump = served.pump;
    xemainroad::Environment& env = served.env;
    CWnd host;
    CKestrovaP app;
    RecordingFormControl form;
};

} // namespace

TEST_F(WrappersOnARunningApplication, AChildWindowsFormRunsUnderTheMainFramesApplicationControl) {
    IUnknown* owner = app.GetPlatformOleControl();
    ASSERT_NE(owner, nullptr);
    form.SetIPlatformGlobal(owner);
    owner->Release();
    form.SetStartXML(Start().c_str());
    form.SetComponentPath(xeport::Utf8ToUtf16(env.ComponentFolder()).c_str());
    form.SetInitBKText(u"");
    form.DoRun();
    // The application's and then the form's loading reach the child window's object,
    // the form's ending in NavigateComplete.
    auto count = [&](DISPID id) { return std::count(form.events.begin(), form.events.end(), id); };
    ASSERT_TRUE(pump.RunUntil([&] { return count(11) > 0; }, 10000));
    EXPECT_GE(count(19), 2);
    EXPECT_NE(form.GetFormNo(), 0);
    // A host event through the wrapper.
    SAFEARRAY* list = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    LONG at = 0;
    VARIANT state;
    VariantInit(&state);
    V_VT(&state) = VT_BSTR;
    V_BSTR(&state) = SysAllocString(u"Minimize");
    SafeArrayPutElement(list, &at, &state);
    VariantClear(&state);
    VARIANT args;
    VariantInit(&args);
    V_VT(&args) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&args) = list;
    // The form's script answers the host event and a script call: its title changes
    // reach the window object as SetTitle.
    const auto titles = count(39);
    form.CallEvent(u"OnSize", args, nullptr);
    VariantClear(&args);
    EXPECT_EQ(count(39), titles + 1);
    EXPECT_TRUE(form.CallScript(u"retitle(\"end\")"));
    EXPECT_EQ(count(39), titles + 2);
    // The application control asking for the application takes its notifications over.
    EXPECT_TRUE(app.IsLoadedPlatformGlobal(u"", Start().c_str()));
    CXeAxDomDriver menu(app.GetMenu(Start().c_str()));
    EXPECT_EQ(menu.GetTagName(), u"Menu");
    EXPECT_EQ(menu.GetElementCount(), 1);
    EXPECT_NE(form.GetSelectedURL().find(u"form.xml"), std::u16string::npos);
}

// Its own suite, so its own process: the module is registered and released once per
// process here.
struct ShortcutViewOnARunningApplication : WrappersOnARunningApplication {};

TEST_F(ShortcutViewOnARunningApplication, ReadsItsBackgroundFromTheConnectionGroup) {
    // A main frame whose own application control runs the application.
    auto* frame = new WindowOnlyFrame;
    frame->m_bMainJobCompleted = 1;
    ASSERT_TRUE(frame->CreateEx(0, nullptr, u"main", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr));
    ASSERT_TRUE(frame->m_appControl.CreateControl(CLSID_KestrovaP, nullptr, WS_CHILD, RECT{0, 0, 10, 10}, frame, 1001));
    IUnknown* owner = frame->m_appControl.GetPlatformOleControl();
    ASSERT_NE(owner, nullptr);
    form.SetIPlatformGlobal(owner);
    form.SetStartXML(Start().c_str());
    form.SetComponentPath(xeport::Utf8ToUtf16(env.ComponentFolder()).c_str());
    form.SetInitBKText(u"");
    form.DoRun();
    ASSERT_TRUE(pump.RunUntil([&] { return std::count(form.events.begin(), form.events.end(), 11) > 0; }, 10000));
    frame->m_strStartXML = Xe_WString(Start().c_str());
    auto* view = new CKestrovaSView;
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, frame, AFX_IDW_PANE_FIRST));
    view->OnInitialUpdate();
    EXPECT_EQ(view->m_strBkImage, Xe_WString(u"wall"));
    EXPECT_EQ(view->m_nBkVAlign, 2);
    EXPECT_EQ(view->m_nBkAlign, 2);
    EXPECT_EQ(view->m_strBkWidth, Xe_WString(u"Max"));
    EXPECT_TRUE(view->m_strBkHeight.IsEmpty());
    // An image the application does not have leaves the entry without one.
    XeICon entry;
    view->LoadItemImage(&entry, u"no_such_image");
    EXPECT_EQ(entry.m_nImage, -1);
    EXPECT_EQ(view->m_imageList.GetSafeHandle(), nullptr);

    form.DestroyWindow();
    frame->DestroyWindow();
    pump.RunFor(50);
    // The frame may have ended the application as it went: whatever is left of it goes.
    Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
    Xe_PlatformGlobal* global = manager->GetPlatformGlobal(Xe_WString(Start().c_str()), owner);
    if (global) {
        global->SetEventHandler(nullptr);
        manager->DestroyPlatformGlobal(global);
    }
    owner->Release();
}
