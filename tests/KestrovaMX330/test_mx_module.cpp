// The multi-window control module KestrovaMX330 loaded by name: its per-user
// registration and its removal, the control made by ProgID with its identity and
// page, and what its properties and methods answer before any frame runs.
#include <xeport/comreg.h>
#include <xeport/mfcctl.h>
#include <xeport/mfcocc.h>
#include <xeport/objidl.h>
#include <xeport/typeinfo.h>

#include <gtest/gtest.h>

#include "hosts/KestrovaMX330/KestrovaMXIds.h"
#include "mx_module.h"
#include "ui_test_util.h"
#include "xe_class_registry.h"
#include "xe_control_site.h"

using namespace uitest;
using namespace controltest;

namespace {

// Registers the control's module through its exported functions, then uses the control through
// COM, as a container or a script would. The fixture registers before each test, so a test may
// remove the registration without harm to the next one. Names, texts, saved state and the answers
// without a frame are checked on a bare control made by ProgID. The picture test places the
// control in a container instead, because it needs a user or design mode and a site that records
// events.
const std::u16string& kModule = MxModulePath();
const std::u16string kClass = XeGuidText(CLSID_KestrovaMX);
const std::u16string kPage = XeGuidText(CLSID_KestrovaMXPropPage);
const std::u16string kLib = XeGuidText(LIBID_KestrovaMXLib);
// These two component categories are how a control declares itself to its container: the first
// concerns scripting, the second initializing from saved data.
const std::u16string kScripting = u"{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
const std::u16string kInitializing = u"{7DD95802-9882-11CF-9FA9-00AA006C42C4}";

// Dispatch identifiers.
enum : DISPID {
    // The tests call members by number, so these must agree with the control's dispatch
    // identifiers. MadeByProgIdItNamesItselfItsPageAndItsMembers looks up Key, QuickTabsTextFont,
    // DoRun and ShowMenuBar by name and compares them with the values here.
    kKey = 1,
    kInitBKText = 9,
    kIECloseFlag = 10,
    kQuickTabsImage = 12,
    kImageLayout = 13,
    kQuickTabsText = 14,
    kTextAlign = 15,
    kTextFont = 16,
    kDoRun = 17,
    kDestroyBitmap = 19,
    kCallScript = 20,
    kExit = 24,
    kIsLoaded = 26,
    kSetGlobal = 27,
    kGetGlobal = 28,
    kReserved = 29,
    kPlatformControl = 30,
    kShowMenuBar = 31,
};

// A method's answer as text; the answer is let go.
std::u16string Answer(IDispatch* d, DISPID id, std::vector<VARIANT> args = {}) {
    VARIANT out = Call(d, id, std::move(args));
    const std::u16string text = ArgText(out);
    // The text is already a copy of its own, so clearing the variant, which may own a string, does
    // not touch it.
    VariantClear(&out);
    return text;
}

struct MxModule : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        AfxEnableControlContainer();
        ASSERT_EQ(CallMxModule("DllRegisterServer"), S_OK);
    }
    void TearDown() override {
        // COM can unload a module only once its objects are gone, so each test releases its
        // interface pointers before it ends.
        CoFreeUnusedLibraries();
        UiTest::TearDown();
    }
    // A control made by ProgID outside any container.
    IDispatch* Bare() {
        // The caller owns the one reference returned and must release it. The checks are EXPECT
        // because ASSERT cannot be used in a function that returns a value; a failed creation
        // gives null, which callers have to test.
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(u"KestrovaMX.KestrovaMX330uCtrl.1", &clsid), S_OK);
        IDispatch* d = nullptr;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, (void**)&d), S_OK);
        return d;
    }
};

TEST_F(MxModule, RegistersForTheUserMarkedSafeAndTakesItAllAwayAgain) {
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass), u"KestrovaMX 3.3U Control");
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass + u"\\ProgID"), u"KestrovaMX.KestrovaMX330uCtrl.1");
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass + u"\\InprocServer32"), kModule);
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass + u"\\ToolboxBitmap32"), kModule + u", 1");
    // 131473 is 0x20191 in decimal, the same status bits that the identity check of the next test
    // expects from the live object.
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass + u"\\MiscStatus\\1"), u"131473");
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass + u"\\TypeLib"), kLib);
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass + u"\\Version"), u"1.0");
    EXPECT_EQ(XeClassValue(u"KestrovaMX.KestrovaMX330uCtrl.1\\CLSID"), kClass);
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kPage), u"KestrovaMX 3.3U Property Page");
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kPage + u"\\InprocServer32"), kModule);
    EXPECT_TRUE(XeClassKeyExists(u"CLSID\\" + kClass + u"\\Implemented Categories\\" + kScripting));
    EXPECT_TRUE(XeClassKeyExists(u"CLSID\\" + kClass + u"\\Implemented Categories\\" + kInitializing));
    // The value's name is a locale identifier in hexadecimal: 409 is US English.
    EXPECT_EQ(XeClassValue(u"Component Categories\\" + kScripting, u"409"), u"Controls that are safely scriptable");
    EXPECT_TRUE(XeClassKeyExists(u"TypeLib\\" + kLib + u"\\1.0"));
    // Twice is the same.
    ASSERT_EQ(CallMxModule("DllRegisterServer"), S_OK);
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass), u"KestrovaMX 3.3U Control");

    ASSERT_EQ(CallMxModule("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(XeClassKeyExists(u"CLSID\\" + kClass));
    EXPECT_FALSE(XeClassKeyExists(u"CLSID\\" + kPage));
    EXPECT_FALSE(XeClassKeyExists(u"KestrovaMX.KestrovaMX330uCtrl.1"));
    EXPECT_FALSE(XeClassKeyExists(u"TypeLib\\" + kLib + u"\\1.0"));
    // The first removal took the type library's registration away, so a second one finds none and
    // reports that instead of S_OK.
    EXPECT_EQ(CallMxModule("DllUnregisterServer"), SELFREG_E_TYPELIB);
}

TEST_F(MxModule, MadeByProgIdItNamesItselfItsPageAndItsMembers) {
    IDispatch* d = Bare();
    ASSERT_NE(d, nullptr);
    IOleObject* object = nullptr;
    ASSERT_EQ(d->QueryInterface(IID_IOleObject, (void**)&object), S_OK);
    XeExpectControlIdentity(object, u"KestrovaMX 3.3U Control", 0x20191u, CLSID_KestrovaMXPropPage, u"General");
    // An ASSERT that fails inside the helper leaves only the helper, so the test has to stop
    // itself here.
    if (HasFatalFailure()) return;
    // Names reach the members by their identifiers.
    struct Name {
        const char16_t* name;
        DISPID id;
    } names[] = {{u"Key", kKey}, {u"QuickTabsTextFont", kTextFont}, {u"DoRun", kDoRun},
                 {u"ShowMenuBar", kShowMenuBar}, {u"Hwnd", DISPID_HWND}};
    for (const Name& n : names) {
        // GetIDsOfNames takes an array of non-const names, hence the cast and the array of one.
        LPOLESTR member[] = {(LPOLESTR)n.name};
        DISPID id = 0;
        EXPECT_EQ(d->GetIDsOfNames(IID_NULL, member, 1, 0, &id), S_OK) << xeport::Utf16ToUtf8(n.name);
        EXPECT_EQ(id, n.id);
    }
    object->Release();
    d->Release();
}

// The texts of the layout, the alignment and the font read back in their
// canonical forms.
TEST_F(MxModule, QuickTabsTextsReadBackCanonical) {
    IDispatch* d = Bare();
    ASSERT_NE(d, nullptr);
    // These are the values of a new control, read before the first Put.
    EXPECT_EQ(GetText(d, kImageLayout), u"CENTER,MIDDLE");
    EXPECT_EQ(GetText(d, kTextAlign), u"CENTER,TOP");
    EXPECT_EQ(GetText(d, kInitBKText), u"KestrovaMX 3.3u");
    // Words may be parted by a comma, a space or "&", in either case. Unknown words are dropped:
    // "left&middle&bogus" gives LEFT,MIDDLE. A missing half is filled in, so the alignment "right"
    // becomes RIGHT,TOP. TILE and STRETCH stand alone; beside a position word STRETCH gives way,
    // and "stretch,top" becomes CENTER,TOP.
    struct Case {
        DISPID id;
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {kImageLayout, u"tile", u"TILE"},
        {kImageLayout, u"right bottom", u"RIGHT,BOTTOM"},
        {kImageLayout, u"stretch,top", u"CENTER,TOP"},
        {kImageLayout, u"  Stretch ", u"STRETCH"},
        {kImageLayout, u"left&middle&bogus", u"LEFT,MIDDLE"},
        {kTextAlign, u"", u"CENTER,TOP"},
        {kTextAlign, u"left&bottom", u"LEFT,BOTTOM"},
        {kTextAlign, u"TOP,MIDDLE", u"CENTER,MIDDLE"},
        {kTextAlign, u"right", u"RIGHT,TOP"},
        {kTextFont, u"Arial,12", u"Arial,12"},
    };
    // One control takes all the cases in turn, so a Put must replace the whole former value. After
    // "TOP,MIDDLE" the text "right" has to give RIGHT,TOP, not RIGHT,MIDDLE.
    for (const Case& c : cases) {
        ASSERT_EQ(Put(d, c.id, Text(c.in)), S_OK);
        EXPECT_EQ(GetText(d, c.id), c.out) << xeport::Utf16ToUtf8(c.in);
    }
    d->Release();
}

TEST_F(MxModule, WithoutAFrameTheMethodsAnswerNothingAndDoRunMakesNone) {
    IDispatch* d = Bare();
    ASSERT_NE(d, nullptr);
    // The text after the semicolon belongs to the value and must read back with it.
    Put(d, kKey, Text(u"k;42"));
    EXPECT_EQ(GetText(d, kKey), u"k;42");
    // No window: DoRun registers no template and makes no frame.
    Call(d, kDoRun);
    EXPECT_EQ(Answer(d, kCallScript, {Text(u"a.xml"), Text(u"x()")}), u"0");
    EXPECT_EQ(Answer(d, kSetGlobal, {Text(u"a.xml"), Text(u"v"), Text(u"1")}), u"0");
    EXPECT_EQ(Answer(d, kExit, {Text(u"a.xml")}), u"0");
    EXPECT_EQ(Answer(d, kIsLoaded, {Text(u"k"), Text(u"a.xml")}), u"0");
    EXPECT_EQ(Answer(d, kShowMenuBar, {Bool(true)}), u"0");
    // Reading a global gives empty text here, where the calls above answer 0.
    EXPECT_EQ(Answer(d, kGetGlobal, {Text(u"a.xml"), Text(u"v")}), u"");
    VARIANT none = Call(d, kPlatformControl);
    // Both forms mean that there is no object: an empty variant, or one typed as an interface that
    // holds null. Neither leaves a reference to release.
    EXPECT_TRUE(V_VT(&none) == VT_EMPTY || (V_VT(&none) == VT_UNKNOWN && !V_UNKNOWN(&none)));
    // A null picture is let go at once.
    VARIANT nullPicture;
    VariantInit(&nullPicture);
    // The variant is typed as an object but points to none, which is different from an empty
    // variant.
    V_VT(&nullPicture) = VT_DISPATCH;
    V_DISPATCH(&nullPicture) = nullptr;
    EXPECT_EQ(Answer(d, kDestroyBitmap, {Text(u"a.xml"), nullPicture}), u"1");
    // The reserved method answers "not implemented" whatever it is given.
    VARIANT ret;
    VariantInit(&ret);
    VARIANT ref;
    VariantInit(&ref);
    V_VT(&ref) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&ref) = &ret;
    // -2147467263 is 0x80004001, E_NOTIMPL, read as a signed number. The third argument points at
    // ret, which therefore has to live until the call returns.
    EXPECT_EQ(Answer(d, kReserved, {Text(u"any"), I4(5), ref}), u"-2147467263");
    d->Release();
}

// Saving twice writes the same QuickTabs values; a loaded state goes through the
// setters.
TEST_F(MxModule, SavingTwiceWritesTheSameAndLoadingGoesThroughTheSetters) {
    IDispatch* d = Bare();
    ASSERT_NE(d, nullptr);
    // The layout and alignment are put in loose spelling on purpose, so the second control can
    // show that the canonical form comes back.
    Put(d, kImageLayout, Text(u"right bottom"));
    Put(d, kTextAlign, Text(u"left&bottom"));
    Put(d, kQuickTabsText, Text(u"Hello"));
    Put(d, kKey, Text(u"demo"));
    IPersistStreamInit* persist = nullptr;
    ASSERT_EQ(d->QueryInterface(IID_IPersistStreamInit, (void**)&persist), S_OK);
    // Each call writes into a new stream that frees its memory on the last release. Save leaves
    // the position at the end, so the stream is wound back before reading; its size comes from
    // Stat, asked without the name so that no string has to be freed.
    auto save = [&] {
        IStream* s = nullptr;
        EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
        // TRUE asks the control to clear its changed mark. The second save must still write the
        // full state, not just what changed since.
        EXPECT_EQ(persist->Save(s, TRUE), S_OK);
        STATSTG stat{};
        s->Stat(&stat, STATFLAG_NONAME);
        std::string bytes((size_t)stat.cbSize.QuadPart, '\0');
        LARGE_INTEGER zero{};
        s->Seek(zero, STREAM_SEEK_SET, nullptr);
        ULONG got = 0;
        s->Read(bytes.data(), (ULONG)bytes.size(), &got);
        s->Release();
        return bytes;
    };
    // The declarators are initialized from left to right, so the two saves run one after the other
    // on the same unchanged control.
    const std::string first = save(), second = save();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    // A second control takes the state back, canonical.
    IDispatch* other = Bare();
    IPersistStreamInit* load = nullptr;
    ASSERT_EQ(other->QueryInterface(IID_IPersistStreamInit, (void**)&load), S_OK);
    IStream* s = nullptr;
    xeport::CreateStreamOnBytes((const BYTE*)first.data(), (ULONG)first.size(), &s);
    EXPECT_EQ(load->Load(s), S_OK);
    EXPECT_EQ(GetText(other, kImageLayout), u"RIGHT,BOTTOM");
    EXPECT_EQ(GetText(other, kTextAlign), u"LEFT,BOTTOM");
    EXPECT_EQ(GetText(other, kQuickTabsText), u"Hello");
    EXPECT_EQ(GetText(other, kKey), u"demo");
    s->Release();
    load->Release();
    other->Release();
    persist->Release();
    d->Release();
}

// In a running container a picture path starts its transfer: ReadyStateChange
// with loading, then with complete once it arrived; in design mode it is only kept.
TEST_F(MxModule, APictureInUserModeLoadsWithItsReadyStatesInDesignModeItIsOnlyKept) {
    const std::string folder = std::getenv("XDG_DATA_HOME");
    const std::string picture = folder + "/picture.bmp";
    {
        // A 1 x 1 bitmap file.
        const unsigned char bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0,
                                     1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0};
        FILE* f = std::fopen(picture.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bmp, 1, sizeof bmp, f);
        // Closing the file writes out what is still buffered, so the whole picture is on disk
        // before the control opens it.
        std::fclose(f);
    }
    for (bool userMode : {true, false}) {
        Host host;
        // The mode is set before the control is created, so the container can give the right
        // answer from the start. Each round has its own host and site, and nothing carries over
        // from user mode to design mode.
        host.userMode = userMode;
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                  nullptr));
        Site site;
        ASSERT_TRUE(site.CreateControl(CLSID_KestrovaMX, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200},
                                       &host, 3));
        IDispatch* d = nullptr;
        site.GetControlUnknown()->QueryInterface(IID_IDispatch, (void**)&d);
        ASSERT_NE(d, nullptr);
        // Events fired while the control was being created are dropped, so the counts below cover
        // only what the Put causes.
        site.events.clear();
        ASSERT_EQ(Put(d, kQuickTabsImage, Text(xeport::Utf8ToUtf16(picture).c_str())), S_OK);
        EXPECT_EQ(GetText(d, kQuickTabsImage), xeport::Utf8ToUtf16(picture));
        if (userMode) {
            // The first event must have come during the Put itself, as no messages are pumped in
            // between.
            ASSERT_EQ(site.Of(DISPID_READYSTATECHANGE).size(), 1u);
            const auto start = std::chrono::steady_clock::now();
            // The second event needs the message loop, so the test pumps until it arrives, for at
            // most ten seconds. The exact count afterwards also fails if more than two came.
            while (site.Of(DISPID_READYSTATECHANGE).size() < 2 &&
                   std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
                Pump();
            ASSERT_EQ(site.Of(DISPID_READYSTATECHANGE).size(), 2u);
        } else {
            EXPECT_TRUE(site.Of(DISPID_READYSTATECHANGE).empty());
        }
        // The test's own reference goes before the site's window, and the site before the host
        // that is its parent.
        d->Release();
        site.DestroyWindow();
        host.DestroyWindow();
    }
}

} // namespace
