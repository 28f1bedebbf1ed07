// The control edition's application start and the host control's start: the Key and
// its notify window, the instance name of a site key, the resource settings; and,
// on an application served over loopback, DoRun making the frame inside the control
// and the methods reaching its application control.
#include <xeport/comreg.h>
#include <xeport/dialog.h>
#include <xeport/mfcocc.h>
#include <xeport/olectl.h>
#include <xeport/wingdi.h>

#include <gtest/gtest.h>

#include "XeHostFrame/MainFrame.h"
#include "XePlatformLib/Xe_Registry.h"
#include "hosts/KestrovaMX330/ActiveXDocTemplates.h"
#include "hosts/KestrovaMX330/KestrovaMXApp.h"
#include "hosts/KestrovaMX330/KestrovaMXIds.h"
#include "hosts/KestrovaMX330/KestrovaSXCtrl.h"
#include "served_application.h"
#include "xe_control_site.h"

using namespace controltest;

namespace {

// The module object of this program, as the module keeps one.
CKestrovaSApp theApp;

std::u16string Text(const Xe_WString& s) {
    const WCHAR* p = s;
    return p ? p : u"";
}

void SetSetting(const std::u16string& sub, const WCHAR* name, const std::u16string& value) {
    CRegistry k;
    ASSERT_TRUE(k.CreateKey(CRegistry::currentUser, (std::u16string(KESTROVA330_SETTINGS_KEY) + sub).c_str()));
    ASSERT_TRUE(k.SetValue(name, value.c_str()));
}

void DeleteSettings() {
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U");
}

struct ApplicationStart : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(theApp.Start());
        DeleteSettings();
    }
    void TearDown() override { DeleteSettings(); }
    void Run(const std::u16string& key, const std::u16string& siteKey = u"") {
        theApp.m_strKey = key.c_str();
        theApp.m_strSiteKey = siteKey.c_str();
        EXPECT_TRUE(theApp.StartFromControl());
    }
};

TEST_F(ApplicationStart, TheKeySplitsIntoKeyAndNotifyWindowAndNamesTheInstance) {
    struct Case {
        const char16_t* key;
        const char16_t* siteKey;
        const char16_t* wantKey;
        LONG notify;
        const char16_t* instance;
    } cases[] = {
        {u"name;123", u"", u"name", 123, u"name"},
        {u";123", u"", u";123", 0, u";123"},
        {u"", u"", u"Demo", 0, u"Demo"},
        {u"abc", u"cwBpAHQAZQA=", u"abc", 0, u"site_abc"},
        {u"a;7;8", u"", u"a", 7, u"a"},
    };
    for (const Case& c : cases) {
        Run(c.key, c.siteKey);
        EXPECT_EQ(Text(theApp.m_strKey), c.wantKey) << xeport::Utf16ToUtf8(c.key);
        EXPECT_EQ(theApp.GetNotifyWindow(), c.notify) << xeport::Utf16ToUtf8(c.key);
        EXPECT_EQ(Text(theApp.m_strInstanceName), c.instance) << xeport::Utf16ToUtf8(c.key);
    }
    // The notify window of one start does not stay for the next.
    Run(u"name;5");
    Run(u"name");
    EXPECT_EQ(theApp.GetNotifyWindow(), 0);
}

TEST_F(ApplicationStart, TheResourceSettingsGiveTheResourcePaths) {
    SetSetting(u"drive", u"Resource", u"file://C:/r.xml");
    Run(u"drive");
    EXPECT_EQ(Text(theApp.m_strResourcePath), u"C:/r.xml");
    EXPECT_EQ(Text(theApp.m_strResourcePath2), u"");
    SetSetting(u"plain", u"Resource", u"res.xml");
    SetSetting(u"plain", u"ComponentPath", u"/inst/comp");
    SetSetting(u"Settings", u"ComponentPath", u"/shared/comp/");
    Run(u"plain");
    EXPECT_EQ(Text(theApp.m_strResourcePath), u"/inst/comp/res.xml");
    EXPECT_EQ(Text(theApp.m_strResourcePath2), u"/shared/comp/res.xml");
    // A start without a setting leaves no path of the one before.
    Run(u"none");
    EXPECT_EQ(Text(theApp.m_strResourcePath), u"");
    EXPECT_EQ(Text(theApp.m_strResourcePath2), u"");
    // The start image comes from the settings only when none was given.
    SetSetting(u"image", u"StartImage", u"stored.bmp");
    theApp.m_strStartImage = u"given.bmp";
    Run(u"image");
    EXPECT_EQ(Text(theApp.m_strStartImage), u"given.bmp");
    theApp.m_strStartImage.Empty();
    Run(u"image");
    EXPECT_EQ(Text(theApp.m_strStartImage), u"stored.bmp");
}

// A client site of a web page's document, without a window for the control.
class PageSite : public IOleClientSite {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    STDMETHOD(SaveObject)() override { return E_NOTIMPL; }
    STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHOD(GetContainer)(IOleContainer** out) override {
        *out = document;
        document->AddRef();
        return S_OK;
    }
    STDMETHOD(ShowObject)() override { return S_OK; }
    STDMETHOD(OnShowWindow)(BOOL) override { return S_OK; }
    STDMETHOD(RequestNewObjectLayout)() override { return E_NOTIMPL; }
    PageDocument* document = new PageDocument;
    ~PageSite() { document->Release(); }
    ULONG refs = 1;
};

// In a web page the component and script paths come from the user's settings, not
// from the page: native modules load from there.
TEST_F(ApplicationStart, InAWebPageThePathsComeFromTheSettingsNotFromThePage) {
    SetSetting(u"pg", u"ComponentPath", u"/user/comp");
    SetSetting(u"Settings", u"ScriptPath", u"/shared/script");
    ASSERT_TRUE(CKestrovaSXCtrl::factory.Register());
    for (bool page : {false, true}) {
        IOleObject* object = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_KestrovaMX, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, (void**)&object),
                  S_OK);
        PageSite site;
        if (page) object->SetClientSite(&site);
        IDispatch* d = nullptr;
        object->QueryInterface(IID_IDispatch, (void**)&d);
        Put(d, 1, XeVariantText(u"pg"));
        Put(d, 2, XeVariantText(u"/page/script"));
        Put(d, 3, XeVariantText(u"/page/comp"));
        Call(d, 17);
        EXPECT_EQ(Text(theApp.m_strComponentPath), page ? u"/user/comp" : u"/page/comp");
        EXPECT_EQ(Text(theApp.m_strScriptPath), page ? u"/shared/script" : u"/page/script");
        if (page) object->SetClientSite(nullptr);
        d->Release();
        object->Release();
    }
    CKestrovaSXCtrl::factory.Revoke();
}

// ---- the control's start on a served application

const char kForm[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <Form Id="f" Title="Run" Width="300" Height="200"></Form>
</Window>
)";

enum : DISPID {
    kKey = 1,
    kComponentPath = 3,
    kStartXML = 4,
    kDoRun = 17,
    kDestroyBitmap = 19,
    kCallScript = 20,
    kSetGlobal = 27,
    kGetGlobal = 28,
    kExit = 24,
    kIsLoaded = 26,
    kPlatformError = 8,
};

std::u16string Answer(IDispatch* d, DISPID id, std::vector<VARIANT> args = {}) {
    VARIANT out = Call(d, id, std::move(args));
    const std::u16string text = ArgText(out);
    VariantClear(&out);
    return text;
}

struct ControlStart : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(theApp.Start());
        served.Start({{"start.xml", ServedStartDocument()}, {"form.xml", kForm}});
        if (HasFatalFailure()) return;
        previousService = xeport::SetDialogBoxService(&ControlStart::RunModal, this, &previousContext);
        ASSERT_TRUE(CKestrovaSXCtrl::factory.Register());
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 500, nullptr,
                                  nullptr));
        ASSERT_TRUE(site.CreateControl(CLSID_KestrovaMX, nullptr, WS_CHILD | WS_VISIBLE, RECT{10, 10, 610, 410},
                                       &host, 3));
        site.GetControlUnknown()->QueryInterface(IID_IDispatch, (void**)&d);
        control = dynamic_cast<CKestrovaSXCtrl*>(CCmdTarget::FromIDispatch(d));
        ASSERT_NE(control, nullptr);
    }
    void TearDown() override {
        if (d) d->Release();
        if (site.m_hWnd) site.DestroyWindow();
        if (host.m_hWnd) host.DestroyWindow();
        CKestrovaSXCtrl::factory.Revoke();
        xeport::SetDialogBoxService(previousService, previousContext);
        if (served.server) {
            pump.RunFor(50);
            GetPlatformGlobalMng()->Clear();
            served.LetGo();
        }
    }
    // The start-up window runs until the application's start job is done.
    static void RunModal(void* context, HWND dialog) {
        auto* self = static_cast<ControlStart*>(context);
        ++self->modal;
        self->pump.RunUntil([&] { return !::IsWindowVisible(dialog); }, 30000);
        if (::IsWindowVisible(dialog)) ::EndDialog(dialog, -2);
    }
    void Start(const char16_t* key) {
        Put(d, kKey, XeVariantText(key));
        Put(d, kStartXML, XeVariantText(served.StartUrl().c_str()));
        Put(d, kComponentPath, XeVariantText(xeport::Utf8ToUtf16(served.env.ComponentFolder()).c_str()));
        Call(d, kDoRun);
    }

    ServedApplication served;
    xemainroad::Road& pump = served.pump;
    CWnd host;
    Site site;
    IDispatch* d = nullptr;
    CKestrovaSXCtrl* control = nullptr;
    int modal = 0;
    xeport::DialogBoxService previousService = nullptr;
    void* previousContext = nullptr;
};

TEST_F(ControlStart, DoRunMakesTheFrameInsideTheControlAndTheMethodsReachItsApplication) {
    Start(u"k;77");
    // The Key reaches the application as it is, which splits it.
    EXPECT_EQ(Text(theApp.m_strKey), u"k");
    EXPECT_EQ(theApp.GetNotifyWindow(), 77);
    CMainFrame* frame = control->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(::GetParent(frame->m_hWnd), control->m_hWnd);
    EXPECT_TRUE(::IsWindowVisible(frame->m_hWnd));
    EXPECT_EQ(theApp.m_pMainWnd, static_cast<CWnd*>(frame));
    EXPECT_EQ(theApp.m_pDocManager, static_cast<CDocManager*>(control->GetDocManager()));
    ASSERT_TRUE(pump.RunUntil([&] { return frame->m_bMainJobCompleted != 0; }, 20000));
    // A start document the platform does not run: the calls pass and answer TRUE.
    EXPECT_EQ(Answer(d, kSetGlobal, {XeVariantText(u"http://nowhere/x.xml"), XeVariantText(u"v"),
                                     XeVariantText(u"1")}),
              u"1");
    EXPECT_EQ(Answer(d, kCallScript, {XeVariantText(u"http://nowhere/x.xml"), XeVariantText(u"1")}), u"1");
    EXPECT_EQ(Answer(d, kGetGlobal, {XeVariantText(u"http://nowhere/x.xml"), XeVariantText(u"v")}), u"");

    // A picture the application control cannot let go: PlatformError with the code
    // and the message list's line, and FALSE.
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = bitmap;
    IPictureDisp* picture = nullptr;
    ASSERT_EQ(OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, (void**)&picture), S_OK);
    picture->AddRef(); // the application control lets one reference go
    site.events.clear();
    VARIANT arg;
    VariantInit(&arg);
    V_VT(&arg) = VT_DISPATCH;
    V_DISPATCH(&arg) = picture;
    picture->AddRef(); // the call's argument is cleared after it
    EXPECT_EQ(Answer(d, kDestroyBitmap, {XeVariantText(u"http://nowhere/x.xml"), arg}), u"0");
    const auto errors = site.Of(kPlatformError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].args[0], u"-2085605311");
    EXPECT_EQ(errors[0].args[1], u"\"0x83b03041\",\"1\",\"DestroyBitmap\"\n");
    picture->Release();

    // Exit asks the frame's own start document, whatever the page names: the
    // application control refuses a start document it does not run.
    const std::u16string start = served.StartUrl();
    EXPECT_EQ(Answer(d, kIsLoaded, {XeVariantText(u""), XeVariantText(start.c_str())}), u"1");
    EXPECT_EQ(Answer(d, kExit, {XeVariantText(u"http://nowhere/other.xml")}), u"1");
}

TEST_F(ControlStart, DoRunOfAControlWithoutItsWindowMakesNoFrame) {
    IDispatch* bare = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_KestrovaMX, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, (void**)&bare), S_OK);
    Put(bare, kStartXML, XeVariantText(served.StartUrl().c_str()));
    Call(bare, kDoRun);
    auto* c = dynamic_cast<CKestrovaSXCtrl*>(CCmdTarget::FromIDispatch(bare));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetHostedFrame(), nullptr);
    EXPECT_EQ(modal, 0) << "nothing started";
    EXPECT_EQ(Answer(bare, kSetGlobal, {XeVariantText(u"a"), XeVariantText(u"v"), XeVariantText(u"1")}), u"0");
    bare->Release();
}

} // namespace
