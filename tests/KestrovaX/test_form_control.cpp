// The form control as a host meets it in a container: its properties by dispatch
// identifier, what it saves and restores, the settings its start completes from the
// user's registry, and the start's failures.
#include <xeport/comimpl.h>
#include <xeport/mfcctl.h>
#include <xeport/mfcocc.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KestrovaXApp.h"
#include "KestrovaXCtrl.h"
#include "KestrovaXIds.h"
#include "Xe_ContainerList.h"
#include "Xe_KestrovaForm.h"
#include "Xe_PlatformGlobal.h"
#include "Xe_PlatformGlobalMng.h"
#include "Xe_PlatformUtil.h"
#include "Xe_Registry.h"
#include "form_control_util.h"
#include "ui_test_util.h"

using namespace formtest;

namespace {

enum : DISPID {
    kKey = 1,
    kStartXML = 2,
    kHostHWnd = 5,
    kRedraw = 7,
    kConnectRetry = 8,
    kWaitTimeInterval = 9,
    kRealMode = 10,
    kSessionURL = 13,
    kEnableScroll = 16,
    kSiteKey = 18,
    kImageLayout = 27,
    kText = 28,
    kTextAlign = 29,
    kTextFont = 30,
    kDoRun = 31,
    kExeValue = 62,
    kPlatformError = 25,
};

// "site" in UTF-16LE, Base64.
const char16_t kSiteKeyOfSite[] = u"cwBpAHQAZQA=";

void SetSetting(const std::u16string& subKey, const char16_t* name, const char16_t* text) {
    CRegistry key;
    const std::u16string path = std::u16string(KESTROVA_SETTINGS_KEY) + subKey;
    ASSERT_TRUE(key.CreateKey(CRegistry::currentUser, path.c_str()));
    ASSERT_TRUE(key.SetValue(name, text));
}

void SetSetting(const std::u16string& subKey, const char16_t* name, DWORD value) {
    CRegistry key;
    const std::u16string path = std::u16string(KESTROVA_SETTINGS_KEY) + subKey;
    ASSERT_TRUE(key.CreateKey(CRegistry::currentUser, path.c_str()));
    ASSERT_TRUE(key.SetValue(name, value));
}

void DropSetting(const std::u16string& subKey, const char16_t* name) {
    CRegistry key;
    const std::u16string path = std::u16string(KESTROVA_SETTINGS_KEY) + subKey;
    if (key.OpenKey(CRegistry::currentUser, path.c_str())) key.DeleteValue(name);
}

std::u16string U(const Xe_WString& s) {
    return s.IsEmpty() ? std::u16string() : std::u16string((const WCHAR*)s, (size_t)s.GetLength());
}

struct FormControl : uitest::UiTest {
    void SetUp() override {
        UiTest::SetUp();
        AfxEnableControlContainer();
        ASSERT_TRUE(CKestrovaXCtrl::factory.Register());
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                                  nullptr, nullptr));
    }
    void TearDown() override {
        site.DestroyWindow();
        host.DestroyWindow();
        CKestrovaXCtrl::factory.Revoke();
        SetRealMode(1);
        UiTest::TearDown();
    }
    CKestrovaXCtrl* Create() {
        EXPECT_TRUE(site.CreateControl(CLSID_KestrovaX, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100},
                                       &host, 1));
        return ControlOf(site);
    }
    // The control placed in a web page.
    CKestrovaXCtrl* CreateInPage() {
        EXPECT_TRUE(host.InitControlContainer());
        auto* page = new PageDocument;
        host.GetControlContainer()->SetDocument(page);
        page->Release();
        return Create();
    }
    CKestrovaXApp app;
    Host host;
    Site site;
};

} // namespace

TEST_F(FormControl, QuickTabsLayoutAndAlignmentTextsBecomeFlagsAndReadBack) {
    CKestrovaXCtrl* c = Create();
    ASSERT_NE(c, nullptr);
    IDispatch* d = DispatchOf(c);
    struct Case {
        DISPID id;
        const char16_t* put;
        DWORD flags;
        const char16_t* get;
    } cases[] = {
        {kImageLayout, u"stretch", 0x8000, u"STRETCH"},
        {kImageLayout, u" Tile ", 0x4000, u"TILE"},
        {kImageLayout, u"right&bottom", 0x22, u"RIGHT,BOTTOM"},
        {kImageLayout, u"left top", 0x00, u"LEFT,TOP"},
        {kImageLayout, u"", 0x11, u"CENTER,MIDDLE"},
        {kImageLayout, u"bottom,nowhere", 0x21, u"CENTER,BOTTOM"},
        {kTextAlign, u"TOP,MIDDLE", 0x5, u"CENTER,MIDDLE"},
        {kTextAlign, u"", 0x1, u"CENTER,TOP"},
        {kTextAlign, u"right,bottom", 0xA, u"RIGHT,BOTTOM"},
        {kTextAlign, u"LEFT", 0x0, u"LEFT,TOP"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(xeport::Utf16ToUtf8(k.put));
        ASSERT_EQ(Put(d, k.id, Text(k.put)), S_OK);
        EXPECT_EQ(k.id == kImageLayout ? c->GetPictureLayout() : c->GetTextAlign(), k.flags);
        EXPECT_EQ(GetText(d, k.id), k.get);
    }
}

TEST_F(FormControl, ASiteKeyNamesTheSiteAndAnEmptyOneKeepsTheName) {
    CKestrovaXCtrl* c = Create();
    IDispatch* d = DispatchOf(c);
    ASSERT_EQ(Put(d, kSiteKey, Text(kSiteKeyOfSite)), S_OK);
    EXPECT_EQ(U(c->GetSiteName()), u"site");
    EXPECT_EQ(GetText(d, kSiteKey), kSiteKeyOfSite);
    ASSERT_EQ(Put(d, kSiteKey, Text(u"")), S_OK);
    EXPECT_EQ(GetText(d, kSiteKey), u"");
    EXPECT_EQ(U(c->GetSiteName()), u"site");
    // Bytes past a NUL, an odd byte and text that is no Base64 name nothing more.
    struct Case {
        const char16_t* key;
        const char16_t* name;
    } cases[] = {{u"YQBiAAAAYwA=", u"ab"}, {u"YQBi", u"a"}, {u"!!!!", u""}};
    for (const Case& k : cases) EXPECT_EQ(U(CKestrovaXCtrl::DecodeSiteKey(Xe_WString(k.key))), k.name);
}

TEST_F(FormControl, AHostWindowThatIsNoWindowKeepsTheOneBefore) {
    CKestrovaXCtrl* c = Create();
    IDispatch* d = DispatchOf(c);
    const LONG real = (LONG)(INT_PTR)host.m_hWnd;
    ASSERT_EQ(Put(d, kHostHWnd, I4(real)), S_OK);
    EXPECT_EQ(GetText(d, kHostHWnd), xeport::Utf8ToUtf16(std::to_string(real)));
    ASSERT_EQ(Put(d, kHostHWnd, I4(0x7ffff0)), S_OK);
    EXPECT_EQ(GetText(d, kHostHWnd), xeport::Utf8ToUtf16(std::to_string(real)));
}

TEST_F(FormControl, APageNeitherSetsNorReadsTheHostValue) {
    CKestrovaXCtrl* c = CreateInPage();
    ASSERT_NE(c, nullptr);
    IDispatch* d = DispatchOf(c);
    EXPECT_EQ(c->IsInHtmlDocument(), 1);
    ASSERT_EQ(Put(d, kExeValue, Text(u"secret")), S_OK);
    EXPECT_EQ(GetText(d, kExeValue), u"<null>");
}

TEST_F(FormControl, AProgramSetsAndReadsTheHostValue) {
    CKestrovaXCtrl* c = Create();
    IDispatch* d = DispatchOf(c);
    EXPECT_EQ(c->IsInHtmlDocument(), 0);
    ASSERT_EQ(Put(d, kExeValue, Text(u"from the program")), S_OK);
    EXPECT_EQ(GetText(d, kExeValue), u"from the program");
}

namespace {

IPropertyBag* SavedBag(CKestrovaXCtrl* c) {
    IPropertyBag* bag = nullptr;
    EXPECT_EQ(xeport::CreateMemoryPropertyBag(&bag), S_OK);
    IPersistPropertyBag* p = nullptr;
    c->GetControllingUnknown()->QueryInterface(IID_IPersistPropertyBag, (void**)&p);
    EXPECT_EQ(p->Save(bag, TRUE, TRUE), S_OK);
    p->Release();
    return bag;
}

// A control made as a host makes one before loading its saved state.
struct Loaded {
    Loaded() : c(new CKestrovaXCtrl), unk(c->GetControllingUnknown()) {}
    ~Loaded() { unk->Release(); }
    HRESULT Load(IPropertyBag* bag) {
        IPersistPropertyBag* p = nullptr;
        unk->QueryInterface(IID_IPersistPropertyBag, (void**)&p);
        const HRESULT hr = p->Load(bag, nullptr);
        p->Release();
        return hr;
    }
    CKestrovaXCtrl* c;
    IUnknown* unk;
};

} // namespace

TEST_F(FormControl, APropertyBagKeepsEverySavedPropertyTheQuickTabsValuesIncluded) {
    CKestrovaXCtrl* c = Create();
    IDispatch* d = DispatchOf(c);
    struct Row {
        DISPID id;
        VARIANT value;
        const char16_t* read;
    } rows[] = {
        {kKey, Text(u"abc"), u"abc"},
        {3, Text(u"app::first.xml"), u"app::first.xml"},
        {4, Text(u"/s/"), u"/s/"},
        {6, Text(u"/c/"), u"/c/"},
        {kStartXML, Text(u"http://h/start.xml"), u"http://h/start.xml"},
        {kSessionURL, Text(u"http://h/session"), u"http://h/session"},
        {kRedraw, Bool(false), u"0"},
        {11, Bool(true), u"1"},
        {kRealMode, Bool(false), u"0"},
        {14, Bool(false), u"0"},
        {kWaitTimeInterval, I2(12), u"12"},
        {kConnectRetry, I2(4), u"4"},
        {kSiteKey, Text(kSiteKeyOfSite), kSiteKeyOfSite},
        {19, Bool(true), u"1"},
        {22, Bool(true), u"1"},
        {21, Text(u"loading"), u"loading"},
        {kEnableScroll, Bool(false), u"0"},
        {kImageLayout, Text(u"right,bottom"), u"RIGHT,BOTTOM"},
        {kText, Text(u"Tabs"), u"Tabs"},
        {kTextAlign, Text(u"left,middle"), u"LEFT,MIDDLE"},
        {kTextFont, Text(u"Arial,12"), u"Arial,12"},
    };
    for (Row& r : rows) ASSERT_EQ(Put(d, r.id, r.value), S_OK) << r.id;
    // The window's own start must not run here: the values are only kept.
    IPropertyBag* bag = SavedBag(c);
    Loaded copy;
    ASSERT_EQ(copy.Load(bag), S_OK);
    IDispatch* e = DispatchOf(copy.c);
    for (const Row& r : rows) EXPECT_EQ(GetText(e, r.id), r.read) << r.id;
    // A restored site key is text only: it names no site.
    EXPECT_EQ(U(copy.c->GetSiteName()), u"");
    bag->Release();
}

TEST_F(FormControl, AComponentPathPutResolvesItsMacrosARestoredOneIsKeptAsWritten) {
    CKestrovaXCtrl* c = Create();
    IDispatch* d = DispatchOf(c);
    ASSERT_EQ(Put(d, 6, Text(u"%USERAPP%/c/")), S_OK);
    EXPECT_EQ(GetText(d, 6), std::u16string(Xe_GetUserApp()) + u"c/");
    IPropertyBag* bag = nullptr;
    ASSERT_EQ(xeport::CreateMemoryPropertyBag(&bag), S_OK);
    VARIANT v = Text(u"%USERAPP%/c/");
    bag->Write(u"ComponentPath", &v);
    VariantClear(&v);
    Loaded restored;
    ASSERT_EQ(restored.Load(bag), S_OK);
    EXPECT_EQ(GetText(DispatchOf(restored.c), 6), u"%USERAPP%/c/");
    bag->Release();
}

TEST_F(FormControl, AnEmptyBagGivesTheDefaults) {
    IPropertyBag* bag = nullptr;
    ASSERT_EQ(xeport::CreateMemoryPropertyBag(&bag), S_OK);
    Loaded c;
    ASSERT_EQ(c.Load(bag), S_OK);
    IDispatch* d = DispatchOf(c.c);
    struct Row {
        DISPID id;
        const char16_t* read;
    } rows[] = {{kKey, u""},          {kRedraw, u"1"},       {11, u"0"},
                {kRealMode, u"1"},    {kConnectRetry, u"-1"}, {kWaitTimeInterval, u"-1"},
                {21, u"KestrovaX 3.2"}, {kEnableScroll, u"1"}, {kImageLayout, u"CENTER,MIDDLE"},
                {kTextAlign, u"CENTER,MIDDLE"}};
    for (const Row& r : rows) EXPECT_EQ(GetText(d, r.id), r.read) << r.id;
    bag->Release();
}

// ---- the start

namespace {

struct Started : FormControl {
    void TearDown() override {
        for (const char16_t* name : {u"CacheDir", u"Retry", u"TimeOut", u"ComponentPath", u"ScriptPath"})
            DropSetting(u"Settings", name);
        FormControl::TearDown();
    }
};

} // namespace

TEST_F(Started, TheCacheFolderGetsTheDevelopersFolderOutsideRealMode) {
    CKestrovaXCtrl* c = Create();
    struct Case {
        const char16_t* value;
        int realMode;
        const char16_t* folder;
    } cases[] = {
        {u"/c/x", 0, u"/c/x/DevCache/"},
        {u"/c/x/", 0, u"/c/x/DevCache/"},
        {u"/c/x", 1, u"/c/x"},
        {u"/c/x/", 1, u"/c/x/"},
    };
    for (const Case& k : cases) {
        SetSetting(u"Settings", u"CacheDir", k.value);
        SetRealMode(k.realMode);
        EXPECT_EQ(U(c->GetCacheFolder()), k.folder) << k.realMode;
    }
    DropSetting(u"Settings", u"CacheDir");
    SetRealMode(1);
    const std::u16string fallback = U(c->GetCacheFolder());
    EXPECT_NE(fallback.find(u"/Pellmora/Kestrova330U/Cache/"), std::u16string::npos) << xeport::Utf16ToUtf8(fallback);
    EXPECT_EQ(fallback.find(u"//"), std::u16string::npos);
}

TEST_F(Started, AFailingInitialisationReachesTheHostAsAPlatformError) {
    CKestrovaXCtrl* c = Create();
    IDispatch* d = DispatchOf(c);
    // No start document: the platform refuses to initialise.
    Call(d, kDoRun);
    const std::vector<Fired> errors = site.Of(kPlatformError);
    ASSERT_EQ(errors.size(), 1u);
    ASSERT_EQ(errors[0].args.size(), 3u);
    EXPECT_EQ(errors[0].args[1], xeport::Utf8ToUtf16(std::to_string((LONG)0x83b03027)));
    EXPECT_NE(errors[0].args[2].find(u"Application will be ended by an error.(Initialize Platform Information)"),
              std::u16string::npos)
        << xeport::Utf16ToUtf8(errors[0].args[2]);
    EXPECT_EQ(c->GetForm(), nullptr);
    // The empty key became the demonstration key.
    EXPECT_EQ(GetText(d, kKey), u"Demo");
}

TEST_F(Started, TheRegistryCompletesWhatTheHostLeftUnset) {
    SetSetting(u"Settings", u"Retry", (DWORD)5);
    struct Case {
        short retry;
        short wait;
        bool settings;
        const char16_t* retryRead;
        const char16_t* waitRead;
    } cases[] = {
        {3, 7, true, u"3", u"7"},
        {-1, -1, true, u"5", u"30"},
        {-1, -1, false, u"1", u"30"},
    };
    int n = 0;
    for (const Case& k : cases) {
        if (!k.settings) DropSetting(u"Settings", u"Retry");
        Site one;
        ASSERT_TRUE(one.CreateControl(CLSID_KestrovaX, nullptr, WS_CHILD, RECT{0, 0, 50, 50}, &host, 10 + n));
        IDispatch* d = DispatchOf(ControlOf(one));
        const std::u16string start = u"file:///nowhere/start" + xeport::Utf8ToUtf16(std::to_string(n++)) + u".xml";
        Put(d, kStartXML, Text(start.c_str()));
        Put(d, kConnectRetry, I2(k.retry));
        Put(d, kWaitTimeInterval, I2(k.wait));
        Call(d, kDoRun);
        EXPECT_EQ(GetText(d, kConnectRetry), k.retryRead);
        EXPECT_EQ(GetText(d, kWaitTimeInterval), k.waitRead);
        one.DestroyWindow();
    }
}

TEST_F(Started, TheInstanceNameJoinsTheSiteNameAndTheKey) {
    struct Case {
        const char16_t* key;
        const char16_t* siteKey;
        bool restored;
        const char16_t* instance;
    } cases[] = {
        {u"", u"", false, u"Demo"},
        {u"abc", kSiteKeyOfSite, false, u"site_abc"},
        {u"abc", kSiteKeyOfSite, true, u"_abc"},
    };
    int n = 0;
    for (const Case& k : cases) {
        Loaded made;
        IDispatch* d = DispatchOf(made.c);
        if (k.restored) {
            IPropertyBag* bag = nullptr;
            xeport::CreateMemoryPropertyBag(&bag);
            VARIANT v = Text(k.siteKey);
            bag->Write(u"SiteKey", &v);
            VariantClear(&v);
            ASSERT_EQ(made.Load(bag), S_OK);
            bag->Release();
        } else {
            Put(d, kSiteKey, Text(k.siteKey));
        }
        Put(d, kKey, Text(k.key));
        const std::u16string start = u"file:///nowhere/named" + xeport::Utf8ToUtf16(std::to_string(n++)) + u".xml";
        Put(d, kStartXML, Text(start.c_str()));
        made.c->StartPlatform(FALSE);
        ASSERT_NE(made.c->GetPlatformGlobal(), nullptr);
        EXPECT_EQ(U(made.c->InstanceName()), k.instance);
        EXPECT_EQ(U(made.c->GetPlatformGlobal()->m_strHostKey), k.instance);
        made.c->ReleaseForm();
    }
}

TEST_F(Started, RunningTwiceKeepsOneFormAndOneEntry) {
    CKestrovaXCtrl* c = Create();
    IDispatch* d = DispatchOf(c);
    Put(d, kStartXML, Text(u"file:///nowhere/twice.xml"));
    Call(d, kDoRun);
    Xe_KestrovaForm* form = c->GetForm();
    ASSERT_NE(form, nullptr);
    Call(d, kDoRun);
    EXPECT_EQ(c->GetForm(), form);
    EXPECT_EQ(app.m_lsControls.Count(), 1);
    Xe_PlatformGlobal* global = c->GetPlatformGlobal();
    Xe_Container* const entry = form;
    auto entries = [&] {
        int n = 0;
        for (int i = 0; i < global->GetWindowList().Count(); ++i) n += global->GetWindowList().GetItem(i) == entry;
        return n;
    };
    EXPECT_EQ(entries(), 1);
    // The window's end lets the form and the entry go.
    site.DestroyWindow();
    EXPECT_EQ(app.m_lsControls.Count(), 0);
    EXPECT_EQ(entries(), 0);
}

TEST_F(Started, RedrawStartsOnlyWhenItTurnsOn) {
    CKestrovaXCtrl* c = Create();
    IDispatch* d = DispatchOf(c);
    Put(d, kStartXML, Text(u"file:///nowhere/redraw.xml"));
    Put(d, kRedraw, Bool(true));
    EXPECT_EQ(c->GetPlatformGlobal(), nullptr);
    Put(d, kRedraw, Bool(false));
    EXPECT_EQ(c->GetPlatformGlobal(), nullptr);
    Put(d, kRedraw, Bool(true));
    EXPECT_NE(c->GetPlatformGlobal(), nullptr);
    EXPECT_NE(c->GetForm(), nullptr);
}

TEST_F(Started, EnableScrollTouchesTheFormOnlyWhenItChanges) {
    CKestrovaXCtrl* c = Create();
    IDispatch* d = DispatchOf(c);
    Put(d, kStartXML, Text(u"file:///nowhere/scroll.xml"));
    Call(d, kDoRun);
    Xe_KestrovaForm* form = c->GetForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->IsScroll());
    // Behind the control's back: a put of the value it holds leaves the form so.
    form->set_Scroll(nullptr, Xe_Variant((LONG)0));
    Put(d, kEnableScroll, Bool(true));
    EXPECT_FALSE(form->IsScroll());
    Put(d, kEnableScroll, Bool(false));
    Put(d, kEnableScroll, Bool(true));
    EXPECT_TRUE(form->IsScroll());
}

TEST_F(Started, ADesignContainerStartsNothing) {
    host.userMode = false;
    CKestrovaXCtrl* c = Create();
    IDispatch* d = DispatchOf(c);
    Put(d, kStartXML, Text(u"file:///nowhere/design.xml"));
    Call(d, kDoRun);
    EXPECT_EQ(c->GetPlatformGlobal(), nullptr);
    EXPECT_EQ(c->GetForm(), nullptr);
    EXPECT_TRUE(site.Of(kPlatformError).empty());
}

TEST_F(Started, APageTakesTheFoldersFromTheUsersSettings) {
    SetSetting(u"Settings", u"ComponentPath", u"/registry/components");
    SetSetting(u"Settings", u"ScriptPath", u"/registry/scripts");
    CKestrovaXCtrl* c = CreateInPage();
    IDispatch* d = DispatchOf(c);
    Put(d, 6, Text(u"/page/components"));
    Put(d, 4, Text(u"/page/scripts"));
    Put(d, kStartXML, Text(u"file:///nowhere/page.xml"));
    Call(d, kDoRun);
    EXPECT_EQ(GetText(d, 6), u"/registry/components");
    EXPECT_EQ(GetText(d, 4), u"/registry/scripts");
}

// ---- the methods

namespace {

std::u16string Answer(IDispatch* d, DISPID id, std::vector<VARIANT> args = {}) {
    HRESULT hr = S_OK;
    VARIANT v = Call(d, id, std::move(args), &hr);
    EXPECT_EQ(hr, S_OK) << id;
    const std::u16string out = V_VT(&v) == VT_EMPTY ? u"<empty>" : ArgText(v);
    VariantClear(&v);
    return out;
}

VARIANT NullDispatch() {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_DISPATCH;
    V_DISPATCH(&v) = nullptr;
    return v;
}

VARIANT OutVariant(VARIANT* target) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&v) = target;
    return v;
}

} // namespace

TEST_F(FormControl, MethodsBeforeTheStartAnswerWithoutAFormOrApplication) {
    CKestrovaXCtrl* c = Create();
    IDispatch* d = DispatchOf(c);
    VARIANT out;
    VariantInit(&out);
    struct Row {
        DISPID id;
        std::vector<VARIANT> args;
        std::u16string answer;
    } rows[] = {
        {32, {Text(u"v"), Text(u"1")}, u"1"},
        {33, {Text(u"v")}, u""},
        {34, {}, u""},
        {35, {}, u""},
        {38, {Text(u"v=1")}, u"-1"},
        {39, {}, u"0"},
        {42, {}, u"-1"},
        {43, {}, u"-1"},
        {44, {Text(u"1+1")}, u"0"},
        {45, {}, u"1"},
        {46, {}, u"0"},
        {48, {}, u"0"},
        {50, {NullDispatch()}, u"0"},
        {51, {}, u""},
        {53, {Text(u"red"), Bool(true)}, u"-1"},
        {54, {}, u"0"},
        {59, {}, u""},
        {60, {Text(u"any"), I4(1), OutVariant(&out)}, xeport::Utf8ToUtf16(std::to_string((LONG)0x80004001))},
    };
    for (Row& r : rows) EXPECT_EQ(Answer(d, r.id, std::move(r.args)), r.answer) << r.id;
    EXPECT_EQ(c->GetForm(), nullptr);
}

TEST_F(Started, TheFormsOfTwoControlsLinkByTheirNumbers) {
    CKestrovaXCtrl* a = Create();
    Site other;
    ASSERT_TRUE(other.CreateControl(CLSID_KestrovaX, nullptr, WS_CHILD, RECT{0, 100, 200, 200}, &host, 2));
    CKestrovaXCtrl* b = ControlOf(other);
    IDispatch* da = DispatchOf(a);
    IDispatch* db = DispatchOf(b);
    Put(da, kStartXML, Text(u"file:///nowhere/linked.xml"));
    Put(db, kStartXML, Text(u"file:///nowhere/linked.xml"));
    Call(da, kDoRun);
    Call(db, kDoRun);
    ASSERT_NE(a->GetForm(), nullptr);
    ASSERT_NE(b->GetForm(), nullptr);
    // With a form, an empty argument sets nothing and a missing picture is no failure.
    EXPECT_EQ(Answer(da, 38, {Text(u"")}), u"-1");
    EXPECT_EQ(Answer(da, 50, {NullDispatch()}), u"1");
    const std::u16string number = Answer(da, 39);
    const LONG no = std::stol(xeport::Utf16ToUtf8(number));
    EXPECT_GT(no, 0);
    EXPECT_EQ(XeContainerFromNumber(no), a->GetForm());
    Call(db, 41, {I4(no)});
    EXPECT_EQ(a->GetForm()->GetParentCtx(), b->GetForm());
    EXPECT_GE(b->GetForm()->GetWindowList().FindContainer(a->GetForm()), 0);
    // A number whose form went names nothing any more.
    site.DestroyWindow();
    EXPECT_EQ(XeContainerFromNumber(no), nullptr);
    Call(db, 41, {I4(no)});
    Call(db, 40, {I4(no)});
    other.DestroyWindow();
}

TEST_F(Started, EachControlWindowLeavesTheCountOnceWhetherTheExitOrItsEndComesFirst) {
    CKestrovaXCtrl* a = Create();
    Site other;
    ASSERT_TRUE(other.CreateControl(CLSID_KestrovaX, nullptr, WS_CHILD, RECT{0, 100, 200, 200}, &host, 2));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(app.m_nControlWindows, 2);
    // The application's exit lets the form go first; the window's end comes later.
    ::SendMessageW(a->m_hWnd, XE_WM_KESTROVAX_RELEASEFORM, 0, 0);
    EXPECT_EQ(app.m_nControlWindows, 1);
    site.DestroyWindow();
    EXPECT_EQ(app.m_nControlWindows, 1);
    other.DestroyWindow();
    EXPECT_EQ(app.m_nControlWindows, 0);
}

namespace {

// Pumps until the control's transfers ended, for at most a few seconds of real time:
// the reading thread runs on its own.
bool UntilNoDownloads(CKestrovaXCtrl* c) {
    const auto start = std::chrono::steady_clock::now();
    while (c->GetPendingDownloads() > 0) {
        uitest::Pump();
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5)) return false;
    }
    return true;
}

} // namespace

TEST_F(FormControl, TheQuickTabsPictureArrivesInTheBackgroundWhileTheReadyStateSaysLoading) {
    CKestrovaXCtrl* c = Create();
    IDispatch* d = DispatchOf(c);
    site.events.clear();
    const std::u16string picture = xeport::Utf8ToUtf16(std::string(XE_FIXTURES) + "/images/three_by_two.bmp");
    ASSERT_EQ(Put(d, 26, Text(picture.c_str())), S_OK);
    EXPECT_EQ(c->GetPendingDownloads(), 1);
    EXPECT_EQ(GetText(d, DISPID_READYSTATE), u"1");
    ASSERT_TRUE(UntilNoDownloads(c));
    EXPECT_EQ(GetText(d, DISPID_READYSTATE), u"4");
    BITMAP bm{};
    ASSERT_NE(c->GetPictureBitmap(), nullptr);
    ASSERT_NE(GetObjectW(c->GetPictureBitmap(), sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    // Once for loading, once for complete.
    EXPECT_EQ(site.Of(DISPID_READYSTATECHANGE).size(), 2u);

    // A path that names nothing ends the same way, with no picture of its own; an empty
    // one stops a transfer on its way.
    site.events.clear();
    Put(d, 26, Text(u"/nowhere/picture.bmp"));
    ASSERT_TRUE(UntilNoDownloads(c));
    EXPECT_EQ(GetText(d, DISPID_READYSTATE), u"4");
    Put(d, 26, Text(picture.c_str()));
    Put(d, 26, Text(u""));
    EXPECT_EQ(c->GetPendingDownloads(), 0);
    EXPECT_EQ(GetText(d, 26), u"");
}
