// The form control as a host meets it in a container: its properties by dispatch
// identifier, what it saves and restores, the settings its start completes from the
// user's registry, and the start's failures.
#include <xeport/comimpl.h>
#include <xeport/mfcctl.h>
#include <xeport/mfcocc.h>
#include <xeport/sysparams.h>
#include <xeport/userinput.h>
#include <xeport/wingdi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hosts/KestrovaX/KestrovaXApp.h"
#include "hosts/KestrovaX/KestrovaXCtrl.h"
#include "hosts/KestrovaX/KestrovaXIds.h"
#include "XePlatformLib/Xe_ContainerList.h"
#include "hosts/KestrovaX/Xe_KestrovaForm.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XePlatformLib/Xe_Registry.h"
#include "form_control_util.h"
#include "ui_test_util.h"

using namespace formtest;

namespace {

// Puts the form control through three stages: properties before a start, the start itself, and the
// platform's requests afterwards. Calls go in by dispatch identifier as a host makes them, or
// directly on the class where the platform would call; site.events and site.answer show and steer
// the host's side. Create stands for a program as host and CreateInPage for a web page, which
// changes what the control accepts. Properties must be put before DoRun, since the start fills in
// what is still unset. Registry values and real mode outlive a control, so the fixtures reset
// them.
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

// CreateKey serves a sub key that exists already as well as a new one, so repeated calls just
// overwrite the value. A failed ASSERT here leaves this helper and marks the test failed, but the
// caller goes on.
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

// Opens the key instead of creating it: dropping a setting that was never written changes nothing
// and leaves no empty key behind.
void DropSetting(const std::u16string& subKey, const char16_t* name) {
    CRegistry key;
    const std::u16string path = std::u16string(KESTROVA_SETTINGS_KEY) + subKey;
    if (key.OpenKey(CRegistry::currentUser, path.c_str())) key.DeleteValue(name);
}

// Takes the length from the string itself instead of stopping at a NUL, so characters hidden
// behind one would show in a comparison.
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
    // Some tests destroy the site themselves, so its DestroyWindow may come here a second time.
    // The control goes before its parent window and before its factory, and real mode, which is no
    // member of the control, returns to 1 for the next test.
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
        // The container has to exist before it can take a document, and the document has to be
        // there before the control is created into it. The Release gives up the reference from
        // new; from then on the document lives by the container's own.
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

// Words may be parted by comma, ampersand or blank, in any case, and unknown ones are skipped. For
// the picture the low digit is horizontal (0 left, 1 centre, 2 right) and the next one vertical:
// "bottom,nowhere" gives 0x20 for bottom plus 0x01 for the missing horizontal word, 0x21. Text
// alignment uses the DrawText bits, so centre 1 and middle 4 make 5. A missing vertical word means
// middle for the picture but top for the text.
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
    // The stored text and the decoded name part here: an empty key replaces the text, but the name
    // decoded from the earlier key stays.
    ASSERT_EQ(Put(d, kSiteKey, Text(u"")), S_OK);
    EXPECT_EQ(GetText(d, kSiteKey), u"");
    EXPECT_EQ(U(c->GetSiteName()), u"site");
    // Bytes past a NUL, an odd byte and text that is no Base64 name nothing more.
    struct Case {
        const char16_t* key;
        const char16_t* name;
    } cases[] = {{u"YQBiAAAAYwA=", u"ab"}, {u"YQBi", u"a"}, {u"!!!!", u""}};
    // The first key decodes to the bytes 61 00 62 00 00 00 63 00, that is a, b, NUL, c, and the
    // name ends at the NUL as "ab". The second gives 61 00 62: one whole character and an odd
    // byte, which is dropped.
    for (const Case& k : cases) EXPECT_EQ(U(CKestrovaXCtrl::DecodeSiteKey(Xe_WString(k.key))), k.name);
}

TEST_F(FormControl, AHostWindowThatIsNoWindowKeepsTheOneBefore) {
    CKestrovaXCtrl* c = Create();
    IDispatch* d = DispatchOf(c);
    const LONG real = (LONG)(INT_PTR)host.m_hWnd;
    ASSERT_EQ(Put(d, kHostHWnd, I4(real)), S_OK);
    EXPECT_EQ(GetText(d, kHostHWnd), xeport::Utf8ToUtf16(std::to_string(real)));
    // The put succeeds even though the handle is refused, so a host learns of the refusal only by
    // reading the property back.
    ASSERT_EQ(Put(d, kHostHWnd, I4(0x7ffff0)), S_OK);
    EXPECT_EQ(GetText(d, kHostHWnd), xeport::Utf8ToUtf16(std::to_string(real)));
}

TEST_F(FormControl, APageNeitherSetsNorReadsTheHostValue) {
    CKestrovaXCtrl* c = CreateInPage();
    ASSERT_NE(c, nullptr);
    IDispatch* d = DispatchOf(c);
    EXPECT_EQ(c->IsInHtmlDocument(), 1);
    // The put reports success to the page as well; the value is withheld without an error, and the
    // read gives a null instead of the text.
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

// The second TRUE asks for every property, including those that still have their default, and the
// first clears the control's changed mark. The caller owns the returned bag and has to release it.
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
    // A new control starts with one reference, which unk takes over; the destructor's Release ends
    // the control. There is no site and no window, so c must not be used after the Loaded object
    // goes out of scope.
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

// Puts each value, saves, loads into a second control without a window and reads there. Where the
// test of the empty bag lists a default, the value here differs from it, so a property lost on the
// way would show. The read column has the normalised form: "right,bottom" comes back as
// "RIGHT,BOTTOM" and a false Bool as "0".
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
    // The user folder already ends in a slash, and the one after the macro is not doubled:
    // "%USERAPP%/c/" becomes that folder followed by "c/".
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

// Loading from a bag without entries succeeds and gives each property its default. The -1 of retry
// and wait time means unset, which the start later replaces. Alignment defaults to centre and
// middle, although putting an empty text gives centre and top.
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
        // These values sit in the user's registry and would change the starts of later tests. A
        // test that writes another value under Settings has to add its name here.
        for (const char16_t* name : {u"CacheDir", u"Retry", u"TimeOut", u"ComponentPath", u"ScriptPath"})
            DropSetting(u"Settings", name);
        FormControl::TearDown();
    }
};

} // namespace

// Outside real mode "/c/x" and "/c/x/" both become "/c/x/DevCache/": the slash is added only where
// it is missing. In real mode the setting comes back exactly as written, with or without its
// slash.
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
    // The code travels as a signed 32-bit number, so 0x83b03027 reaches the host as -2085605337.
    // It is the second of three arguments; the message is the third.
    EXPECT_EQ(errors[0].args[1], xeport::Utf8ToUtf16(std::to_string((LONG)0x83b03027)));
    EXPECT_NE(errors[0].args[2].find(u"Application will be ended by an error.(Initialize Platform Information)"),
              std::u16string::npos)
        << xeport::Utf16ToUtf8(errors[0].args[2]);
    EXPECT_EQ(c->GetForm(), nullptr);
    // The empty key became the demonstration key.
    EXPECT_EQ(GetText(d, kKey), u"Demo");
}

// The host's own value wins over the registry: 3 stays 3 although the setting says 5. A -1 takes
// the setting, 5, or without one the built-in 1. No wait time is set in the registry here, so -1
// becomes 30 in both rounds.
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
        // The setting is not written again, so the case without it has to stay last in the table.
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

// The name joins site name, underscore and key as soon as a site key text is present, even if it
// named no site. A put key decodes to "site" and gives "site_abc"; a restored one is text without
// a name and gives "_abc". With neither site key nor key the result is plain "Demo".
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
        // Comes after the load on purpose: loading a bag that has no key entry sets the key back
        // to empty.
        Put(d, kKey, Text(k.key));
        const std::u16string start = u"file:///nowhere/named" + xeport::Utf8ToUtf16(std::to_string(n++)) + u".xml";
        Put(d, kStartXML, Text(start.c_str()));
        // Starts without a window, so no window's end will clean up; ReleaseForm at the end of the
        // round does it before the control goes.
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
    // The list holds Xe_Container pointers, so the form is converted once for comparing. After the
    // window's end the form is gone and this pointer may only be compared, not followed.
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

// Redraw is on by default, so the first put changes nothing and starts nothing. Turning it off
// does not start either; the step from off to on does, with the start document put beforehand.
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
    // Going through FALSE makes both puts real changes, and so the second one reaches the form
    // again.
    Put(d, kEnableScroll, Bool(false));
    Put(d, kEnableScroll, Bool(true));
    EXPECT_TRUE(form->IsScroll());
}

TEST_F(Started, ADesignContainerStartsNothing) {
    // Has to be set before Create, so that the control finds a container in design mode from the
    // beginning.
    host.userMode = false;
    CKestrovaXCtrl* c = Create();
    IDispatch* d = DispatchOf(c);
    Put(d, kStartXML, Text(u"file:///nowhere/design.xml"));
    Call(d, kDoRun);
    EXPECT_EQ(c->GetPlatformGlobal(), nullptr);
    EXPECT_EQ(c->GetForm(), nullptr);
    EXPECT_TRUE(site.Of(kPlatformError).empty());
}

// The page's puts are accepted, but the start overwrites both folders with the user's settings, so
// the values show only when read after DoRun. The settings must be in the registry before that
// call.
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

// An empty variant reads as "<empty>", which keeps a method without a result apart from one that
// answers an empty text. The text is copied out before the variant is cleared.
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

// Wraps the caller's variant by reference. Clearing the wrapper leaves the target alone, so the
// caller keeps the ownership and has to keep the target alive during the call.
VARIANT OutVariant(VARIANT* target) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&v) = target;
    return v;
}

} // namespace

// Fixes the answer of each method while there is no form. Some change later: the null picture of
// method 50 gives 0 here and 1 once a form exists. Method 60 returns the not-implemented code as
// its value, -2147467263 as a signed number.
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
    // Called on b with the number of a's form: b's form becomes the parent and takes a's form into
    // its window list. The number stands for the form across controls, which works as long as that
    // form lives.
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
    // The message has already taken this window out of the count. A second subtraction here would
    // give 0 while the other control still has its window, and the module would count as unused
    // too early.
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
        // Giving up after five seconds turns a transfer that never ends into a failed check
        // instead of a hanging test.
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
    // The put returns while the transfer is still counted, because its end arrives only through
    // the pumped messages. Until then the ready state is 1, loading; afterwards it is 4, complete.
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

// ---- the platform's requests as the host's events

namespace {

struct HostCalls : FormControl {
    void SetUp() override {
        FormControl::SetUp();
        c = Create();
        ASSERT_NE(c, nullptr);
        site.events.clear(); // the window's creation has its own event
    }
    std::u16string Joined(const std::vector<std::u16string>& args) const {
        std::u16string out;
        // An empty argument still leaves its separator, as in "4|", unless nothing stands before
        // it.
        for (const std::u16string& a : args) out += (out.empty() ? u"" : u"|") + a;
        return out;
    }
    CKestrovaXCtrl* c = nullptr;
};

std::string Utf8(const std::u16string& s) {
    return xeport::Utf16ToUtf8(s);
}

} // namespace

TEST_F(HostCalls, EachRequestReachesTheHostAsItsEventWithItsArguments) {
    struct Row {
        const char* what;
        std::function<void(CKestrovaXCtrl*)> call;
        DISPID event; // -1: nothing fires
        const char16_t* args;
    } rows[] = {
        {"BeforeNavigate", [](auto* x) { x->OnBeforeNavigate(u"r", u"s", u"u"); }, 8, u"disp|r|s|u"},
        {"LoadCompleted of a domain", [](auto* x) { x->OnLoadCompleted(u"PellDomain", u"s", u"u"); }, 19,
         u"disp|PellDomain|s|u"},
        {"NavigateComplete of a domain", [](auto* x) { x->OnNavigateComplete(u"PellDomain", u"s", u"u"); }, -1,
         u""},
        {"Lock", [](auto* x) { x->OnLock(1); }, 10, u"disp|1"},
        {"Communication", [](auto* x) { x->OnCommunication(0, 1); }, 14, u"disp|0"},
        {"ShowStatusBar", [](auto* x) { x->OnShowStatusBar(1); }, 2, u"disp|1"},
        {"ShowTitleBar", [](auto* x) { x->OnShowTitleBar(0); }, 15, u"disp|0"},
        {"UnloadMenu", [](auto* x) { x->OnUnloadMenu(); }, 12, u"disp"},
        {"Error", [](auto* x) { x->OnError(-7, u"bad"); }, 25, u"disp|-7|bad"},
        {"SetPosition", [](auto* x) { x->OnSetPosition(u"Left", 12); }, 35, u"Left|12"},
        {"SetTitle", [](auto* x) { x->OnSetTitle(u"T"); }, 39, u"T"},
        {"UserNotify", [](auto* x) { x->OnUserNotify(3, u"m"); }, 23, u"3|m"},
        {"UserNotify without text", [](auto* x) { x->OnUserNotify(4, nullptr); }, 23, u"4|"},
        {"ChangedGlobalInfo", [](auto* x) { x->OnChangedGlobalInfo(u"k", u"v"); }, 40, u"k|v"},
        {"EnableMenuItem", [](auto* x) { x->OnEnableMenuItem(nullptr, u"m1", 0); }, 33, u"m1|0"},
        {"Close", [](auto* x) { x->OnClose(nullptr); }, 9, u"disp|1"},
        {"ExitApplication", [](auto* x) { x->OnExitApplication(); }, 30, u""},
        {"AddLog", [](auto* x) { x->OnAddLog(u"line", 0); }, 13, u"disp|line"},
    };
    for (const Row& r : rows) {
        site.events.clear();
        r.call(c);
        // The -1 row needs its own way out, since the checks below read events[0]. It covers a
        // domain's NavigateComplete, which stays silent although LoadCompleted of the same domain
        // fires.
        if (r.event < 0) {
            EXPECT_TRUE(site.events.empty()) << r.what;
            continue;
        }
        ASSERT_EQ(site.events.size(), 1u) << r.what;
        EXPECT_EQ(site.events[0].id, r.event) << r.what;
        EXPECT_EQ(Joined(site.events[0].args), r.args) << r.what << ": " << Utf8(Joined(site.events[0].args));
    }
    EXPECT_EQ(c->OnSetWindowPosition(1, 2, 3, 4), 1);
    EXPECT_EQ(Joined(site.events.back().args), u"1|2|3|4");
    EXPECT_EQ(c->OnArrangeWindow(nullptr, u"Cascade"), 0);
    EXPECT_EQ(Joined(site.events.back().args), u"disp|Cascade");
}

TEST_F(HostCalls, WindowRequestsAreTheHostsOnlyWhenItSaysSo) {
    Xe_Variant result;
    // NewWindow: argument order id, url, argument, style, left, top, width, height.
    EXPECT_EQ(c->OnNewWindow(nullptr, u"w", u"u", u"a", 30, 40, u"s", 10, 20, result), -1);
    ASSERT_EQ(site.events.size(), 1u);
    EXPECT_EQ(Joined(site.events[0].args), u"disp|w|u|a|s|10|20|30|40|0|0");
    site.answer = [](DISPID, const Args& a) {
        // Counts from the end, so one reply fits all five events: the result is the last argument
        // and the handled flag the one before. NewWindow has 11 arguments, which makes them 10 and
        // 9; Open has 10, which makes them 9 and 8.
        const UINT last = a.p->cArgs - 1;
        a.SetBool(last - 1, true);
        a.SetI4(last, 77);
    };
    struct Row {
        const char* what;
        std::function<LONG(CKestrovaXCtrl*, Xe_Variant&)> call;
        DISPID event;
    } rows[] = {
        {"NewWindow", [](auto* x, Xe_Variant& r) { return x->OnNewWindow(nullptr, u"w", u"u", u"a", 1, 2, u"s", 3, 4, r); }, 5},
        {"NewWindowEx",
         [](auto* x, Xe_Variant& r) {
             return x->OnNewWindowEx(nullptr, u"w", u"x", u"s", u"u", u"a", 1, 2, u"st", 3, 4, r);
         },
         28},
        {"AddFrame",
         [](auto* x, Xe_Variant& r) {
             return x->OnAddFrame(nullptr, u"f", u"u", 1, 2, 3, 4, u"left", 5, 6, u"st", r);
         },
         45},
        {"AddFrameEx",
         [](auto* x, Xe_Variant& r) {
             return x->OnAddFrameEx(nullptr, u"f", u"x", u"s", u"u", 1, 2, 3, 4, u"left", 5, 6, u"st", r);
         },
         46},
        {"Open", [](auto* x, Xe_Variant& r) { return x->OnOpen(nullptr, u"u", u"a", 1, 2, u"s", 3, 4, r); }, 6},
    };
    for (const Row& r : rows) {
        site.events.clear();
        Xe_Variant value;
        EXPECT_EQ(r.call(c, value), 0) << r.what;
        EXPECT_EQ(value.ToInteger(), 77) << r.what;
        ASSERT_FALSE(site.events.empty()) << r.what;
        EXPECT_NE(site.Of(r.event).size(), 0u) << r.what;
    }
    // Open locks input around the event; the order of AddFrameEx's texts is kept.
    EXPECT_EQ(site.events.size(), 1u); // no platform global: nothing to lock
}

TEST_F(HostCalls, ThePlacesOfTheOrderedTextsFollowTheDeclarations) {
    Xe_Variant result;
    // Every text and most numbers differ, so a swapped pair would show. The window methods take
    // width and height (30, 40) before left and top (10, 20), and their events send 10, 20, 30,
    // 40; the frame methods keep their order. The closing 0|0 is the untouched flag and result.
    c->OnNewWindowEx(nullptr, u"w", u"x", u"s", u"u", u"a", 30, 40, u"st", 10, 20, result);
    c->OnAddFrame(nullptr, u"f", u"u", 1, 2, 3, 4, u"al", 5, 6, u"st", result);
    c->OnAddFrameEx(nullptr, u"f", u"x", u"s", u"u", 1, 2, 3, 4, u"al", 5, 6, u"st", result);
    c->OnOpen(nullptr, u"u", u"a", 30, 40, u"s", 10, 20, result);
    ASSERT_EQ(site.events.size(), 4u);
    EXPECT_EQ(Joined(site.events[0].args), u"disp|w|x|s|u|a|st|10|20|30|40|0|0");
    EXPECT_EQ(Joined(site.events[1].args), u"disp|f|u|1|2|3|4|al|5|6|st|0|0");
    EXPECT_EQ(Joined(site.events[2].args), u"disp|f|x|s|u|1|2|3|4|al|5|6|st|0|0");
    EXPECT_EQ(Joined(site.events[3].args), u"disp|u|a|s|10|20|30|40|0|0");
}

TEST_F(HostCalls, PermissionNeedsTheFlagAndTheCloseProperty) {
    IDispatch* d = DispatchOf(c);
    struct Row {
        bool answerTrue;
        bool clearProperty;
        int allowed;
    } rows[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}, {false, true, 0}};
    for (const Row& r : rows) {
        // The host has two ways to refuse, the event's own flag and property 22 put from inside
        // the event. Either one is enough: only the row with a true flag and an untouched property
        // gives 1.
        site.answer = [&](DISPID, const Args& a) {
            a.SetBool(0, r.answerTrue);
            if (r.clearProperty) Put(d, 22, Bool(false));
        };
        for (DISPID event : {17, 43, 44}) {
            Put(d, 22, Bool(false)); // a stale FALSE from before does not count
            site.events.clear();
            // Neither 0 nor 1, so a method that left the flag unwritten would fail in every row.
            int allow = -5;
            if (event == 17) c->OnClosing(&allow);
            if (event == 43) c->OnBeforeClose(&allow);
            if (event == 44) c->OnBeforeExitApplication(&allow);
            EXPECT_EQ(allow, r.allowed) << event << " " << r.answerTrue << r.clearProperty;
            ASSERT_EQ(site.Of(event).size(), 1u);
        }
    }
    // A host that does not answer lets it go.
    site.answer = nullptr;
    int allow = 0;
    c->OnBeforeExitApplication(&allow);
    EXPECT_EQ(allow, 1);
}

TEST_F(HostCalls, TheHostsAnswersComeBackAsValues) {
    site.answer = [](DISPID id, const Args& a) {
        if (id == 34) a.SetI4(1, a[0].vt == VT_BSTR && std::u16string(V_BSTR(&a[0])) == u"WIDTH" ? 640 : -1);
        if (id == 38) *V_BSTRREF(&a[0]) = SysAllocString(u"Title");
        if (id == 37) *V_BSTRREF(&a[2]) = SysAllocString(u"800");
    };
    EXPECT_EQ(c->OnGetPosition(u"WIDTH"), 640);
    EXPECT_EQ(c->OnGetPosition(u"depth"), -1);
    Xe_Variant title;
    c->OnGetTitle(title);
    EXPECT_EQ(U(*title.GetStr()), u"Title");
    Xe_Variant info;
    EXPECT_EQ(c->OnGetPlatformInfo(Xe_Variant(u"Screen"), Xe_Variant((LONG)2), info), 1);
    // The host wrote the text "800", and the control hands the platform an integer. The
    // application control passes the same answer on as a string.
    EXPECT_EQ(info.vt, XE_VAR_INTEGER);
    EXPECT_EQ(info.ToInteger(), 800);
    EXPECT_EQ(Joined(site.Of(37).back().args), u"Screen|2|800");
    // Without an answer: an empty title, 0.
    site.answer = nullptr;
    c->OnGetTitle(title);
    EXPECT_EQ(title.GetStr() ? U(*title.GetStr()) : u"<none>", u"");
    EXPECT_EQ(c->OnGetPosition(u"x"), 0);
}

TEST_F(HostCalls, ADialogTheHostAnswersGivesItsValueOrThePagesProperty) {
    IDispatch* d = DispatchOf(c);
    Xe_Variant result;
    // Unhandled by anybody, with no dialog of the control's own: no value.
    c->OnDialog(nullptr, u"u", u"a", 30, 40, u"st", 10, 20, result);
    ASSERT_EQ(site.Of(7).size(), 1u);
    EXPECT_EQ(Joined(site.Of(7)[0].args), u"disp|u|a|st|10|20|30|40|?|0");
    site.answer = [](DISPID, const Args& a) {
        VARIANT* out = V_VARIANTREF(&a[8]);
        V_VT(out) = VT_BSTR;
        V_BSTR(out) = SysAllocString(u"picked");
        a.SetBool(9, true);
    };
    c->OnDialog(nullptr, u"u", u"a", 30, 40, u"st", 10, 20, result);
    EXPECT_EQ(U(*result.GetStr()), u"picked");
    // A page answers through IEHandleFlag and IERetValue instead.
    site.answer = [&](DISPID, const Args&) {
        Put(d, 20, Bool(true));
        Put(d, 23, Text(u"from page"));
    };
    // A fresh variant, so that the "picked" of the call before cannot pass for an answer. Here the
    // event's own arguments stay untouched and the two properties put during the event carry the
    // value.
    Xe_Variant second;
    c->OnDialog(nullptr, u"u", u"a", 30, 40, u"st", 10, 20, second);
    EXPECT_EQ(U(*second.GetStr()), u"from page");
}

TEST_F(HostCalls, FormSizeResizesTheControlUnlessTheHostRefuses) {
    IDispatch* d = DispatchOf(c);
    // Measures the real window instead of asking the control, so a size that was merely stored
    // would not count.
    auto size = [&] {
        RECT r{0, 0, 0, 0};
        ::GetWindowRect(c->GetSafeHwnd(), &r);
        return std::pair<int, int>(r.right - r.left, r.bottom - r.top);
    };
    ASSERT_EQ(size(), (std::pair<int, int>(200, 100)));
    // AutoSize off: no event, no change.
    Put(d, 14, Bool(false));
    c->OnFormSize(nullptr, 0, 300, 150);
    EXPECT_TRUE(site.Of(1).empty());
    EXPECT_EQ(size(), (std::pair<int, int>(200, 100)));
    Put(d, 14, Bool(true));
    // The host refuses: the size stays.
    site.answer = [](DISPID id, const Args& a) {
        if (id == 1) a.SetBool(3, false);
    };
    c->OnFormSize(nullptr, 0, 300, 150);
    ASSERT_EQ(site.Of(1).size(), 1u);
    EXPECT_EQ(Joined(site.Of(1)[0].args), u"disp|300|150|0");
    EXPECT_EQ(size(), (std::pair<int, int>(200, 100)));
    // A request from inside the event resizes without a second event, and the outer
    // one then resizes as the host left it.
    site.events.clear();
    site.answer = [&](DISPID id, const Args&) {
        // The inner request takes effect at once, 250 by 120, as the next line checks while the
        // outer event is still running. The outer call then applies its own 320 by 160, and one
        // event has fired in all.
        if (id == 1) c->OnFormSize(nullptr, 0, 250, 120);
        EXPECT_EQ(size(), (std::pair<int, int>(250, 120)));
    };
    c->OnFormSize(nullptr, 0, 320, 160);
    EXPECT_EQ(site.Of(1).size(), 1u);
    EXPECT_EQ(size(), (std::pair<int, int>(320, 160)));
}

TEST_F(HostCalls, AlertsAreCutAndConfirmationsAnswerOneOnlyForOK) {
    xeport::MessageBoxScript boxes;
    const std::u16string longText(5000, u'x');
    EXPECT_EQ(c->OnAlert(u"", Xe_WString(longText.c_str())), 0);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.At(0).text, std::u16string(4096, u'x') + u"...");
    EXPECT_EQ(boxes.At(0).type & MB_TYPEMASK, (UINT)MB_OK);
    const std::u16string exact(4096, u'y');
    c->OnAlert(u"", Xe_WString(exact.c_str()));
    EXPECT_EQ(boxes.At(1).text, exact);
    // Pushed after the alerts, so that no alert uses them up. The first confirmation gets Cancel
    // and answers 0, the second gets OK and answers 1.
    boxes.Push(IDCANCEL);
    boxes.Push(IDOK);
    Xe_Variant answer;
    c->OnConfirm(u"", Xe_WString(longText.c_str()), answer);
    EXPECT_EQ(answer.ToInteger(), 0);
    EXPECT_EQ(boxes.At(2).text, longText); // not cut
    EXPECT_EQ(boxes.At(2).type, (UINT)(MB_ICONINFORMATION | MB_OKCANCEL));
    c->OnConfirm(u"", u"sure?", answer);
    EXPECT_EQ(answer.ToInteger(), 1);
}

TEST_F(HostCalls, CaptureFollowsThePlatform) {
    c->OnCapture(1);
    EXPECT_EQ(::GetCapture(), c->GetSafeHwnd());
    c->OnCapture(0);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(HostCalls, MenusReachTheHostAsElementsItMayKeep) {
    IDispatch* kept = nullptr;
    site.answer = [&](DISPID, const Args& a) {
        // The element is valid during the event; a host that wants it longer needs a reference of
        // its own. That the later Release returns 0 shows the host's was the last one left.
        kept = V_DISPATCH(&a[0]);
        kept->AddRef();
    };
    c->OnLoadMenu(nullptr, u"", u"", u"");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(site.Of(20).size(), 1u);
    EXPECT_EQ(kept->Release(), 0u); // the control let its own reference go
    for (int id : {21, 24, 26}) {
        // Reset before each call, so that an event that never came is noticed and not hidden by
        // the previous element.
        kept = nullptr;
        if (id == 21) c->OnFormMenu(nullptr);
        if (id == 24) c->OnMDIInfo(nullptr);
        if (id == 26) c->OnDockInfo(nullptr);
        ASSERT_NE(kept, nullptr) << id;
        EXPECT_EQ(kept->Release(), 0u) << id;
    }
}

namespace {

// A missing file reads as empty text, which is how the test below sees that no file was written.
std::string ReadAll(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char b[4096];
        size_t n;
        while ((n = std::fread(b, 1, sizeof b, f)) > 0) out.append(b, n);
        std::fclose(f);
    }
    return out;
}

} // namespace

TEST_F(FormControl, APagesLogIsAppendedToTheUsersTraceFile) {
    const std::string path = Utf8(std::u16string(Xe_GetUserApp()) + u"Pellmora/Kestrova330U/TraceLog_Kestrova.txt");
    std::remove(path.c_str());
    // Outside a page no file is written.
    CKestrovaXCtrl* outside = Create();
    outside->OnAddLog(u"not here", 0);
    EXPECT_EQ(ReadAll(path), "");
    site.DestroyWindow();
    site.events.clear();
    CKestrovaXCtrl* c = CreateInPage();
    ASSERT_NE(c, nullptr);
    // A lone line feed becomes a carriage return and line feed, and a pair that is already there
    // is not doubled: "a\nb\r\nc" is stored as "a\r\nb\r\nc". Nothing parts two entries but the
    // stamp that opens the second.
    c->OnAddLog(u"a\nb\r\nc", 0);
    c->OnAddLog(u"d", 0);
    SYSTEMTIME t;
    GetLocalTime(&t);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%04d%02d%02d:%02d:%02d:%02d]", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    EXPECT_EQ(ReadAll(path), std::string(stamp) + "a\r\nb\r\nc" + stamp + "d");
    EXPECT_EQ(site.Of(13).size(), 2u);
    std::remove(path.c_str());
}

// The creation event offers a window handle of 0 for the host to fill in. The host's real handle
// is kept; 0x7ffff0, which is no window, leaves 0; in design mode the event does not fire and the
// property stays 0.
TEST_F(FormControl, TheWindowsCreationLetsTheHostNameItsWindow) {
    const LONG real = (LONG)(INT_PTR)host.GetSafeHwnd();
    struct Row {
        bool userMode;
        LONG written;
        LONG hostHWnd;
        size_t events;
    } rows[] = {{true, real, real, 1}, {true, 0x7ffff0, 0, 1}, {false, real, 0, 0}};
    for (const Row& r : rows) {
        host.userMode = r.userMode;
        site.events.clear();
        site.answer = [&](DISPID id, const Args& a) {
            if (id == 16) {
                EXPECT_EQ(*V_I4REF(&a[0]), 0);
                a.SetI4(0, r.written);
            }
        };
        CKestrovaXCtrl* c = Create();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(site.Of(16).size(), r.events) << r.userMode;
        EXPECT_EQ(GetText(DispatchOf(c), kHostHWnd), xeport::Utf8ToUtf16(std::to_string(r.hostHWnd)));
        site.answer = nullptr;
        site.DestroyWindow();
    }
}

TEST_F(FormControl, TheModulesHookComesWithTheFirstControlWindowAndGoesWithTheLast) {
    // The hook belongs to the module and not to one control, so the test needs a start without
    // any. Destroying the first window must leave the hook in place, because the second control
    // still uses it.
    ASSERT_EQ(app.m_hMessageHook, nullptr);
    ASSERT_NE(Create(), nullptr);
    const HHOOK first = app.m_hMessageHook;
    EXPECT_NE(first, nullptr);
    Site second;
    ASSERT_TRUE(second.CreateControl(CLSID_KestrovaX, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 100, 200, 200}, &host,
                                     2));
    EXPECT_EQ(app.m_hMessageHook, first);
    EXPECT_EQ(app.m_nControlWindows, 2);
    site.DestroyWindow();
    EXPECT_EQ(app.m_hMessageHook, first);
    second.DestroyWindow();
    EXPECT_EQ(app.m_nControlWindows, 0);
    EXPECT_EQ(app.m_hMessageHook, nullptr);
}

TEST_F(FormControl, WithoutAFormTheInitialTextIsDrawnCentredOnTheWindowColour) {
    CKestrovaXCtrl* c = Create();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(Put(DispatchOf(c), 21, Text(u"WWWW")), S_OK);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, 200, 100);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT bounds{0, 0, 200, 100};
    c->OnDraw(dc, bounds, bounds);
    const COLORREF paper = GetSysColor(COLOR_WINDOW);
    // The box starts inside out, so the first differing pixel sets all four sides. If none
    // differs, right stays -1 and left 200, which the ASSERT below reports as no text.
    int left = 200, right = -1, top = 100, bottom = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (GetPixel(dc, x, y) != paper) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // The bitmap has to be out of the device context before it is deleted, since GDI does not
    // delete a selected object.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ASSERT_GE(right, left) << "no text drawn";
    // Centred both ways, within a pixel or two of rounding and the glyphs' bearings.
    EXPECT_NEAR((left + right) / 2.0, 100, 3);
    EXPECT_NEAR((top + bottom) / 2.0, 50, 4);
}

TEST_F(FormControl, TheControlWindowWantsAllKeysAndShowsTheWaitCursorWhileBusy) {
    CKestrovaXCtrl* c = Create();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(::SendMessageW(c->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
    const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    // The cursor is set to the arrow first and changes when the window handles WM_SETCURSOR, which
    // the test sends by hand. The arrow is put back before the second round too; otherwise the old
    // wait cursor could still be showing and would be mistaken for the control's choice.
    c->SetBusy(TRUE);
    ::SendMessageW(c->m_hWnd, WM_SETCURSOR, (WPARAM)c->m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::GetCursor(), wait);
    c->SetBusy(FALSE);
    ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    ::SendMessageW(c->m_hWnd, WM_SETCURSOR, (WPARAM)c->m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_NE(::GetCursor(), wait);
}
