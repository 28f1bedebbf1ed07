// Controls on a real form: a form document whose element names a registered
// ProgID, built into the form's window, its events running script handlers, its
// persisted data restored, ambient colours answered by the form window, property
// downloads handed to the control, and every reference gone with the form.
#include <gtest/gtest.h>
#include <xeport/mfcocc.h>

#include <fstream>
#include <memory>
#include <string>

#include "XePlatformLib/Xe_AxComponent.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "ax_host_fixtures.h"
#include "comm_doubles.h"
#include "recording_host.h"
#include "xe_bin_dir.h"

namespace {

using namespace commtest;

std::string Text(const Xe_WString& s) {
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i) out += (char)s[i];
    return out;
}

class AxGlobal : public CommPlatformGlobal {
public:
    explicit AxGlobal(HandOver& handOver) : CommPlatformGlobal(handOver) { SetInit(0); }
    int IsSystemLogMode() override { return 1; }
    void AddLog(const Xe_WString&, int) override {}
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) codes.push_back(result.GetMessageW(i)->GetCode());
    }
    std::vector<int> codes;
};

// A top form of the global inside a host window.
class AxForm : public CommForm {
public:
    AxForm(CommPlatformGlobal& global, HWND parent) : CommForm(global), m_hParent(parent) {
        SetComponentStyle(XE_COMSTYLE_CONTAINER);
        SetInit(0);
        m_pContainer = this;
        SetLoginRequired(0);
        m_rect = RECT{0, 0, 400, 300};
    }
    HWND GetParentWnd() override { return m_hParent; }
    HWND Make() {
        CWnd* window = OnCreateComponent(nullptr, nullptr, 0);
        return window ? window->GetSafeHwnd() : nullptr;
    }
    std::string Var(const char16_t* name) {
        Xe_Variant value;
        if (GetCtxVar(Xe_WString(name), nullptr, &value) != 0) return "<none>";
        return Text(value.ToString());
    }
    Xe_AxComponent* Ax(const char16_t* id) {
        Xe_ComponentWrapper* wrapper = FindComponent(Xe_WString(id));
        return wrapper ? dynamic_cast<Xe_AxComponent*>(wrapper->GetComponent()) : nullptr;
    }
    // The form's pending download of that address.
    Xe_ScriptLoader* Loader(const char16_t* url) {
        const int at = m_loaders.Find(url);
        return at >= 0 ? m_loaders.GetItem(at) : nullptr;
    }
    std::vector<std::string> Args(int code) const {
        std::vector<std::string> out;
        for (size_t i = 0; i < codes.size(); ++i)
            if (codes[i] == code) out.push_back(args[i]);
        return out;
    }
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) {
            const Xe_Message* message = result.GetMessageW(i);
            codes.push_back(message->GetCode());
            const Xe_WString* first = message->GetArgCount() ? message->GetArg(0) : nullptr;
            args.push_back(first ? Text(*first) : "");
        }
    }
    using Xe_Container::m_bEmbedded;
    using Xe_Form::OnCreateComponent;
    HWND m_hParent;
    std::vector<std::string> args;
};

std::string Prop(Xe_Object* o, const char16_t* name) {
    Xe_Variant v;
    if (!o || o->GetProperty(Xe_WString(name), nullptr, v) != 0) return "<fail>";
    return Text(v.ToString());
}

LONG Raise(Xe_Object* o, LONG which) {
    Xe_VariantList args;
    args.Add(Xe_Variant(which));
    Xe_Variant out;
    o->CallMethod(Xe_WString(u"Raise"), &args, out);
    return out.ToInteger();
}

const char16_t kScript[] =
    u"var reason = \"\"; var asked = 0;\n"
    u"function OnChanged(obj, why, count) { reason = why; why = \"lost\"; count = 8; "
    u"changes = changes + 1; }\n"
    u"var changes = 0;\n"
    u"function OnPing(obj) { return 5; }\n"
    u"function OnAsk(obj, b, c, a) { asked = a; b = 11; return 42; }\n";

class AxFormTest : public testing::Test {
protected:
    void SetUp() override {
        axhost::RegisterTestControl();
        AfxEnableControlContainer();
        global = std::make_unique<AxGlobal>(handOver);
        std::u16string start =
            u"<Start><Container/><ActiveX>"
            u"<Component Id='AxTest' Progid='" XEAXTEST_PROGID u"' UsePersistdata='1'/>"
            u"<Component Id='AxQuiet' Progid='" XEAXTEST_PROGID u"' Nowindow='1'/>"
            u"<Component Id='AxFlat' Progid='" XEAXTEST_WINDOWLESS_PROGID u"'/>"
            u"<Component Id='AxLost' Progid='XeTest.Nowhere.1'/>"
            u"</ActiveX></Start>";
        ASSERT_NE(0, global->m_startDocument.LoadXML(Xe_WString(start.c_str())));
        global->m_pContainerSection = global->m_startDocument.FindTagRecurs(u"Container", 0);
        global->m_pActiveXSection = global->m_startDocument.FindTagRecurs(u"ActiveX", 0);
        ASSERT_EQ(0, (int)GetPlatformGlobalMng()->LoadComponentDll(
                         XeBinDir().c_str(), u"1000", u"", u"XeAxTestGeneric", u"XeAxTestGeneric"));
        ASSERT_TRUE(hostWnd.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                     640, 480, nullptr, nullptr));
        form = std::make_unique<AxForm>(*global, hostWnd.m_hWnd);
        form->SetEventHandler(&host);
        ASSERT_NE(nullptr, form->Make());
        form->GetFormWnd()->ShowWindow(1);
    }
    void TearDown() override {
        form.reset();
        hostWnd.DestroyWindow();
        global.reset();
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
    }
    LONG Load(const std::u16string& formChildren, const char16_t* script = kScript) {
        const std::u16string doc = u"<?xml version=\"1.0\"?><Window><Script>" +
                                   std::u16string(script) + u"</Script><Form Width=\"400\" "
                                   u"Height=\"300\" BkColor=\"#102030\">" +
                                   formChildren + u"</Form></Window>";
        return form->SetContents(Xe_WString(doc.c_str()));
    }
    // The persisted text a control saves with that caption.
    Xe_WString Saved(const char16_t* caption) {
        EXPECT_EQ(0, Load(u"<AxTest Id='src'/>"));
        Xe_AxComponent* src = form->Ax(u"src");
        EXPECT_NE(nullptr, src);
        if (!src) return Xe_WString();
        src->SetProperty(Xe_WString(u"Caption"), nullptr, Xe_Variant(caption));
        return src->GetPersistData();
    }

    // The download of the request finished as the local file path, as the loader tells it:
    // to the component, or through the form's loader.
    void Arrived(Xe_AxComponent& ax, const std::string& path, const char16_t* request) {
        Arrived(path, request, [&](Xe_CommParam& job) { EXPECT_EQ(0, ax.OnLoadScript(&job)); });
    }
    template <class F> void Arrived(const std::string& path, const char16_t* request, F tell) {
        Xe_CommParam job;
        job.m_pCacheMng = global->GetCacheMng();
        job.m_strScheme = u"file";
        job.m_strAddress = Xe_WString(path.c_str());
        job.m_strRequestName = request;
        tell(job);
        job.m_pCacheMng = nullptr;
    }
    // A control of the form with a picture property, and that property's row.
    Xe_AxComponent* PictureControl(const _EXPR_OBJPROP_INFO** row);

    HandOver handOver;
    RecordingHost host;
    std::unique_ptr<AxGlobal> global;
    CWnd hostWnd;
    std::unique_ptr<AxForm> form;
};

TEST_F(AxFormTest, AProgidElementBecomesAControlInTheFormsWindowWithItsHandlers) {
    ASSERT_EQ(0, Load(u"<AxTest Id='ax' Left='10' Top='20' Width='120' Height='40' "
                      u"Caption='hello' Changed='OnChanged' Ask='OnAsk'/>"));
    Xe_AxComponent* ax = form->Ax(u"ax");
    ASSERT_NE(nullptr, ax);
    ASSERT_NE(nullptr, ax->m_pControl);
    const HWND hwnd = ax->GetHandle();
    ASSERT_NE(nullptr, hwnd);
    EXPECT_EQ(form->GetFormWnd()->GetSafeHwnd(), GetParent(hwnd));
    // The form window knows the control's window as a control site.
    EXPECT_TRUE(form->GetFormWnd()->IsControlSite(hwnd));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ("hello", Prop(ax, u"Caption"));

    // Script handlers: a by-reference argument set by the handler reaches the
    // control; through the window the result is not handed back.
    EXPECT_EQ(0, Raise(ax, AX_RAISE_CHANGED));
    EXPECT_EQ("go", form->Var(u"reason"));
    EXPECT_EQ("8", Prop(ax, u"LastCount"));
    // A by-value argument the handler changes stays the control's.
    EXPECT_EQ("go", Prop(ax, u"LastReason"));
    // A call with the wrong argument count fires nothing.
    Raise(ax, AX_RAISE_SHORT);
    EXPECT_EQ("1", form->Var(u"changes"));
    EXPECT_EQ(0, Raise(ax, AX_RAISE_ASK));
    EXPECT_EQ("5", form->Var(u"asked"));
    EXPECT_EQ("11", Prop(ax, u"LastB"));
    EXPECT_EQ("20", Prop(ax, u"LastC"));
    EXPECT_EQ("-999", Prop(ax, u"LastResult"));
    // An event without handler and one the control does not list answer 0.
    EXPECT_EQ(0, Raise(ax, AX_RAISE_PING));
    EXPECT_EQ(0, Raise(ax, AX_RAISE_UNKNOWN));

    // The form window answers the ambient properties: its background, user mode.
    Xe_Variant back;
    form->get_BkColor(nullptr, back);
    EXPECT_EQ((LONG)form->GetRealBKColor(), Xe_WString(Prop(ax, u"SiteBackColor").c_str()).ToInteger());
    EXPECT_EQ("-1", Prop(ax, u"SiteUserMode"));
    EXPECT_TRUE(form->Args(XE_AXERR_CREATE).empty());
}

TEST_F(AxFormTest, WithoutWindowTheSinkDeliversEventsWithTheirResult) {
    ASSERT_EQ(0, Load(u"<AxQuiet Id='q' Ask='OnAsk' Ping='OnPing'/>"));
    Xe_AxComponent* q = form->Ax(u"q");
    ASSERT_NE(nullptr, q);
    EXPECT_EQ(XE_AX_NOWINDOW, q->m_pAxWnd);
    EXPECT_EQ(nullptr, q->GetHandle());
    EXPECT_EQ(0, Raise(q, AX_RAISE_ASK));
    EXPECT_EQ("42", Prop(q, u"LastResult"));
    EXPECT_EQ("11", Prop(q, u"LastB"));
    // An event without result writes none, whatever the handler answers.
    EXPECT_EQ(0, Raise(q, AX_RAISE_PING));
    EXPECT_EQ("-999", Prop(q, u"LastResult"));
    // An identifier the events do not list answers E_NOTIMPL here.
    EXPECT_EQ((LONG)E_NOTIMPL, Raise(q, AX_RAISE_UNKNOWN));
}

TEST_F(AxFormTest, AnUnregisteredProgidIsReportedWithTheComponentsId) {
    Load(u"<AxLost Id='lost'/>");
    EXPECT_EQ(std::vector<std::string>{"lost"}, form->Args(XE_AXERR_CREATE));
}

TEST_F(AxFormTest, PersistedDataOfTheElementRestoresTheControl) {
    const Xe_WString saved = Saved(u"kept");
    ASSERT_FALSE(saved.IsEmpty());
    ASSERT_EQ(0, Load(u"<AxTest Id='ax'><_PersistData>" + std::u16string((const WCHAR*)saved) +
                      u"</_PersistData></AxTest>"));
    Xe_AxComponent* ax = form->Ax(u"ax");
    ASSERT_NE(nullptr, ax);
    EXPECT_EQ("kept", Prop(ax, u"Caption"));
    EXPECT_EQ("1", Prop(ax, u"LoadCount"));
    const HWND before = ax->GetHandle();
    ASSERT_TRUE(form->GetFormWnd()->IsControlSite(before));
    // Saved again and given to another element, it reads the same.
    const Xe_WString again = ax->GetPersistData();
    ASSERT_EQ(0, Load(u"<AxTest Id='ax2'><_PersistData>" + std::u16string((const WCHAR*)again) +
                      u"</_PersistData></AxTest>"));
    EXPECT_EQ("kept", Prop(form->Ax(u"ax2"), u"Caption"));
    // The controls of the document before left the sites.
    EXPECT_FALSE(form->GetFormWnd()->IsControlSite(before));
}

TEST_F(AxFormTest, AWindowlessControlIsPaintedOnTheForm) {
    ASSERT_EQ(0, Load(u"<AxFlat Id='flat' Left='10' Top='10' Width='50' Height='50'/>"));
    Xe_AxComponent* flat = form->Ax(u"flat");
    ASSERT_NE(nullptr, flat);
    EXPECT_EQ(nullptr, flat->GetHandle());
    EXPECT_EQ("2", Prop(flat, u"Windowed"));
    const HWND window = form->GetFormWnd()->GetSafeHwnd();
    InvalidateRect(window, nullptr, TRUE);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    const HDC dc = GetDC(window);
    EXPECT_EQ(RGB(0, 255, 0), GetPixel(dc, 30, 30));
    EXPECT_NE(RGB(0, 255, 0), GetPixel(dc, 200, 200));
    ReleaseDC(window, dc);
}

TEST_F(AxFormTest, DownloadedFilesReachTheControlAsPathOrUrl) {
    ASSERT_EQ(0, Load(u"<AxTest Id='ax' Downloads='Source:URL,Caption'/>"));
    Xe_AxComponent* ax = form->Ax(u"ax");
    ASSERT_NE(nullptr, ax);
    // Pending downloads as the script loader would have asked for them.
    const char* tmp = getenv("TMPDIR");
    const std::string folder = tmp && *tmp ? tmp : "/tmp";
    const std::string file = folder + "/ax-download.txt";
    std::ofstream(file) << "x";
    ax->m_classWrap.FindProp((DISPID)DISPID_AX_SOURCE)->m_strDownload = u"s/x.txt";
    ax->m_classWrap.FindProp((DISPID)DISPID_AX_CAPTION)->m_strDownload = u"S/X.TXT";
    Arrived(*ax, file, u"s/x.txt");
    EXPECT_EQ("file://" + file, Prop(ax, u"Source"));
    EXPECT_EQ(file, Prop(ax, u"Caption"));
}

const _EXPR_OBJPROP_INFO* Row(Xe_AxComponent* c, const char16_t* name) {
    for (int i = 0; i < c->GetObjPropMapCount(); ++i)
        if (std::u16string(c->GetObjPropertyMap()[i].name) == name) return &c->GetObjPropertyMap()[i];
    return nullptr;
}

Xe_AxComponent* AxFormTest::PictureControl(const _EXPR_OBJPROP_INFO** row) {
    EXPECT_EQ(0, Load(u"<AxTest Id='ax'/>"));
    Xe_AxComponent* ax = form->Ax(u"ax");
    *row = ax ? Row(ax, u"Picture") : nullptr;
    return *row ? ax : nullptr;
}

std::string OneImageGif() {
    const std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/../fixtures/images/one_image.gif";
}

TEST_F(AxFormTest, PicturesArePutByNameOrDownloadedAndLoaded) {
    const _EXPR_OBJPROP_INFO* picture = nullptr;
    Xe_AxComponent* ax = PictureControl(&picture);
    ASSERT_NE(nullptr, ax);
    Xe_AxPropInfo* record = ax->m_classWrap.FindProp((DISPID)DISPID_AX_PICTURE);

    // Empty text: -1, and -3 while the component is initialising.
    EXPECT_EQ(-1, ax->OnSetProperty(picture, nullptr, Xe_Variant(u"")));
    ax->SetInit(1);
    EXPECT_EQ(-3, ax->OnSetProperty(picture, nullptr, Xe_Variant(u"")));
    ax->SetInit(0);

    // A file name is fetched first; once it arrives the loaded picture is put.
    ax->OnSetProperty(picture, nullptr, Xe_Variant(u"img/a.gif"));
    EXPECT_EQ(Xe_WString(u"img/a.gif"), record->m_strDownload);
    Arrived(*ax, OneImageGif(), u"img/a.gif");
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(S_OK, ax->m_pControl->Invoke(DISPID_AX_PICTURE, IID_NULL, 0, DISPATCH_PROPERTYGET,
                                           &none, &v, nullptr, nullptr));
    EXPECT_EQ(VT_DISPATCH, v.vt);
    EXPECT_NE(nullptr, v.pdispVal);
    VariantClear(&v);
    // Read back, the picture shows the name it was set to.
    EXPECT_EQ("img/a.gif", Prop(ax, u"Picture"));
}

// The download ends after the control's component has gone: the form's loader must not
// call it (under the sanitizers a call would read freed memory).
TEST_F(AxFormTest, AControlDestroyedWhileItsPictureDownloadsIsNotCalled) {
    const _EXPR_OBJPROP_INFO* picture = nullptr;
    Xe_AxComponent* ax = PictureControl(&picture);
    ASSERT_NE(nullptr, ax);
    ax->OnSetProperty(picture, nullptr, Xe_Variant(u"img/a.gif"));
    Xe_ScriptLoader* loader = form->Loader(u"img/a.gif");
    ASSERT_NE(nullptr, loader);
    ASSERT_EQ(0, form->DestroyComponent(Xe_WString(u"ax")));
    ASSERT_EQ(nullptr, form->Ax(u"ax"));
    Arrived(OneImageGif(), u"img/a.gif",
            [&](Xe_CommParam& job) { EXPECT_EQ(0, loader->SetStream(&job)); });
    EXPECT_EQ(1, loader->m_bDone);
}

TEST_F(AxFormTest, EveryReferenceOnTheControlGoesWithTheForm) {
    ASSERT_EQ(0, Load(u"<AxTest Id='ax' Changed='OnChanged'/><AxFlat Id='flat'/>"));
    IDispatch* held[2] = {form->Ax(u"ax")->m_pControl, form->Ax(u"flat")->m_pControl};
    for (IDispatch* d : held) {
        ASSERT_NE(nullptr, d);
        d->AddRef();
    }
    form.reset();
    for (IDispatch* d : held) EXPECT_EQ(0u, d->Release());
}

} // namespace
