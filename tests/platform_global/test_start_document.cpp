// The start document: its "ConnectGroup" settings and sections read into the
// platform global, the manager's flags of the main document, the trace file, and the
// failures that end or only record a reading.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <xeport/user.h>

#include "global_test_util.h"
#include "wstring_print.h"
#include "xe_temp_dir.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeScriptLib/Xe_Script.h"

namespace {

// Feeds start documents, written inline or read from a fixture, to a platform global and checks
// what they leave in the global, in the manager and on disk. SetUp enters the global in the
// manager's list and gives it a start URL; Read and ReadGroup turn text into bytes for SetStream
// under that same URL, so they are read as the main document, the one that may set the manager's
// flags. A case then looks at the return value, the recorded reports and the fields. Some cases
// read several documents in a row, because part of the settings keep their first value and others
// follow the latest.
const WCHAR kUrl[] = u"http://h/app/start.xml";
// The literals are too large for a signed int, so the casts make them negative, ready to be
// compared with the signed codes that the calls return and the global records.
const int kXmlLoad = (int)0x83b03001;
const int kServer = (int)0x83b03026;
const int kStyleRead = (int)0x83b03058;
const int kConfig = (int)0x83b03046;

// The global counts as the main application while it is the manager's first one.
class StartDocument : public ::testing::Test {
protected:
    void SetUp() override {
        global.m_strStartURL = kUrl;
        keep.m.Add(&global);
    }
    // The global is destroyed before the manager settings, which are declared first, so its entry
    // has to leave the list here. The global is a member of the fixture: only the entry may go,
    // not the object.
    void TearDown() override {
        const int at = keep.m.IndexOf(&global);
        if (at >= 0) keep.m.Xe_PtrList::Delete(at, 1);
    }
    LONG Read(const std::string& text) {
        Xe_Buffer bytes = Bytes(text);
        return global.SetStream(kUrl, bytes, bytes.GetLength());
    }
    // A "ConnectGroup" with these attributes and one colour section.
    LONG ReadGroup(const std::string& attributes) {
        // The colour section is there because a group with nothing but variables ends in -1, as a
        // case below shows. The attributes are inserted as they are, so the caller supplies the
        // quotes.
        return Read("<ConnectGroup " + attributes + "><UserColor User0='red'/></ConnectGroup>");
    }

    ManagerSettings keep;
    RecordingGlobal global;
};

// The parameter picks the form of the same fixture document: true for binary, false for text.
class FixtureForms : public StartDocument, public ::testing::WithParamInterface<bool> {};

TEST_P(FixtureForms, EverySectionLandsInItsPlace) {
    const std::string text = ReadFixture("app.xml");
    ASSERT_FALSE(text.empty());
    Xe_Buffer bytes = GetParam() ? Binary(text) : Bytes(text);
    // Starts from 0 so that the 1 expected further down can only come from the reading.
    keep.m.m_nTraceMode = 0;
    XeTempDir cache;
    ASSERT_EQ(0, global.Init(u"Demo", cache.WPath(), u"", u"", u"", 1, 30, u"", 800, 600, 0, u""));
    // The lambda after the assertion runs only when it fails; it lists each reported code with its
    // text, which tells which section stopped the reading.
    ASSERT_EQ(0, global.SetStream(kUrl, bytes, bytes.GetLength())) << [&] {
        std::string s;
        for (size_t i = 0; i < global.reports.size(); ++i)
            s += std::to_string(global.reports[i]) + ":" + Utf8(global.texts[i].c_str()) + " ";
        return s;
    }();
    EXPECT_EQ(0, global.m_nLastDocError);

    // "ConnectGroup" settings
    EXPECT_EQ(Xe_WString(u"demoApp"), global.GetID());
    EXPECT_EQ(Xe_WString(u"Demo"), global.m_strAppTitle);
    EXPECT_EQ(Xe_WString(u"1.9"), global.m_strVersionText);
    EXPECT_EQ(Xe_WString(u"app::main.xml"), global.m_strFirstURL);
    EXPECT_EQ(Xe_WString(u"app::login.xml"), global.m_strSessionURL);
    EXPECT_EQ(Xe_WString(u"modal"), global.m_strSessionOpenStyle);
    // The document names a session URL, so a login is still due; without one the state would be 1.
    EXPECT_EQ(0, global.m_nSessionState);
    EXPECT_EQ(Xe_WString(u"Arial"), global.GetDefaultFontInfo()->m_strFace);
    EXPECT_EQ(Xe_WString(u"Blue"), global.m_strStyleName);
    EXPECT_EQ(0xff0000, global.GetDefaultColor());
    EXPECT_EQ(1, global.m_bKeepAlive);
    EXPECT_EQ(30, global.m_nKeepAliveTime);
    EXPECT_EQ(7, global.m_nSocketCount);
    EXPECT_EQ(949u, global.GetCodePage());
    EXPECT_EQ(1042u, global.m_nLanguage);
    EXPECT_EQ(1, global.m_bLanguageGiven);
    EXPECT_EQ(Xe_WString(u"app"), global.m_strDefaultPrefix);
    EXPECT_EQ(1, global.m_nFlags & 1);
    // the manager's flags of the main document
    EXPECT_EQ(0, keep.m.m_bUpdateMenu);
    EXPECT_EQ(Xe_WString(u"about.png"), keep.m.m_strAboutImageID);
    EXPECT_EQ(Xe_WString(u"About demo"), keep.m.m_strAboutText);
    EXPECT_EQ(1, keep.m.m_bAboutScroll);
    EXPECT_EQ(1, keep.m.m_bResize);
    EXPECT_EQ(0, keep.m.m_bStatusBar);
    EXPECT_EQ(1, keep.m.m_bTitleBar);
    EXPECT_EQ(1, keep.m.m_nTraceMode);
    // Comparing the whole vector also checks that the bar was set exactly once.
    EXPECT_EQ(std::vector<int>{0}, global.statusBar);
    EXPECT_EQ(std::vector<int>{1}, global.titleBar);

    // variables: shared and global ones, and those of a URL group
    EXPECT_GE(global.FindShareVarList(u"shared1"), 0);
    EXPECT_GE(global.FindShareVarList(u"groupShare"), 0);
    EXPECT_GE(global.GetGlobalVarList()->FindId(u"global1"), 0);
    EXPECT_GE(global.GetGlobalVarList()->FindId(u"groupGlobal"), 0);
    // A negative index means not found: shared, global and group variables must each stay out of
    // the other lists, not just appear in their own.
    EXPECT_LT(global.GetGlobalVarList()->FindId(u"shared1"), 0);
    ASSERT_NE(nullptr, global.GetAppVariable(u"app"));
    EXPECT_GE(global.GetAppVariable(u"app")->FindId(u"groupOwn"), 0);
    EXPECT_LT(global.GetGlobalVarList()->FindId(u"groupOwn"), 0);

    // objects and datasets of the whole application
    EXPECT_NE(nullptr, global.FindDataObject(u"doGlobal"));
    EXPECT_NE(nullptr, global.m_pDataObjectSection);
    EXPECT_NE(nullptr, global.m_pServiceObjectSection);
    EXPECT_NE(nullptr, global.GetDatasetComp(u"dsGlobal"));

    // styles (the one without an ID is listed although it failed), colours, domain
    EXPECT_EQ(2, global.m_styleTemplates.Count());
    EXPECT_EQ(0x302010u, global.GetUserColor(0));
    EXPECT_EQ(0x0000ffu, global.GetUserColor(63));
    EXPECT_EQ(Xe_WString(u"app::domain.xml"), global.m_strDomainURL);
    EXPECT_EQ((int)XE_CACHELEVEL_STATIC, global.m_nDomainCacheLevel);
    EXPECT_EQ(7, global.m_nDomainVersion);

    // URL groups, the resource group and the cache manager's default group
    ASSERT_NE(nullptr, global.GetAppGroup(u"app"));
    EXPECT_EQ(Xe_WString(u"2.1"), global.GetAppGroup(u"app")->m_strVersion);
    ASSERT_NE(nullptr, global.GetDataGroup(u"svc"));
    // A group is of one kind only: the data group must not turn up among the application groups.
    EXPECT_EQ(nullptr, global.GetAppGroup(u"svc"));
    EXPECT_EQ(global.GetAppGroup(u"app"), global.GetCacheMng()->GetCurrentAppGroup());
    EXPECT_NE(nullptr, global.m_pAppGroupSection);
    EXPECT_EQ(Xe_WString(u"img"), global.GetResourceInfo()->m_strPrefix);
    EXPECT_EQ(Xe_WString(u"5"), global.GetResourceInfo()->m_strVersion);

    // stored sections, modules and adapters
    EXPECT_NE(nullptr, global.m_pMDIInfo);
    EXPECT_NE(nullptr, global.m_pDockBars);
    EXPECT_NE(nullptr, global.m_pMenu);
    EXPECT_NE(nullptr, global.FindComponentElement(u"grid"));
    EXPECT_NE(nullptr, global.FindComponentElement(u"Chart"));
    EXPECT_GE(keep.m.FindLibItem(u"XeTestGrid"), 0);
    EXPECT_NE(nullptr, global.FindProtocolElement(u"HTTP"));
    EXPECT_GE(global.GetProtocolMng()->FindComponent(u"http"), 0);

    // the global script
    ASSERT_NE(nullptr, global.GetScript());
    EXPECT_NE(nullptr, global.GetScript()->GetFunc(u"OnStart"));
}

INSTANTIATE_TEST_SUITE_P(TextAndBinary, FixtureForms, ::testing::Bool());

TEST_F(StartDocument, FailingStyleIsReportedAndKept) {
    // The style without an ID is reported, but it does not fail the reading and still takes a
    // place in the list, so the count is 2.
    EXPECT_EQ(0, Read("<ConnectGroup tracemode='true'><GlobalStyle><style Font='Arial,8'/>"
                      "<style ID='Ok'/></GlobalStyle></ConnectGroup>"));
    EXPECT_TRUE(global.Reported(kStyleRead));
    EXPECT_EQ(2, global.m_styleTemplates.Count());
}

TEST_F(StartDocument, SecondReadingKeepsTheFirstUrls) {
    ASSERT_EQ(0, ReadGroup("Initurl='a::one.xml' Sessionurl='a::login.xml' Title='One'"));
    ASSERT_EQ(0, ReadGroup("Initurl='b::two.xml' Sessionurl='b::other.xml' Title='Two'"));
    // The first URL, the session URL and the prefix "a", taken from "a::one.xml", survive the
    // second document; the title does not and becomes "Two".
    EXPECT_EQ(Xe_WString(u"a::one.xml"), global.m_strFirstURL);
    EXPECT_EQ(Xe_WString(u"a::login.xml"), global.m_strSessionURL);
    EXPECT_EQ(Xe_WString(u"Two"), global.m_strAppTitle);
    EXPECT_EQ(Xe_WString(u"a"), global.m_strDefaultPrefix);
}

TEST_F(StartDocument, DefaultPrefixFromTheAttributeWithoutOneInTheFirstUrl) {
    // "main.xml" has no part before "::", so the Prefix attribute supplies the default. The
    // document has neither a session URL nor an ID, so the state is 1 and the ID reads "global".
    ASSERT_EQ(0, ReadGroup("Initurl='main.xml' Prefix='pre'"));
    EXPECT_EQ(Xe_WString(u"pre"), global.m_strDefaultPrefix);
    EXPECT_EQ(1, global.m_nSessionState);
    EXPECT_EQ(Xe_WString(u"global"), global.GetID());
}

TEST_F(StartDocument, UpdateMenuOnlyOffForLowerCaseFOrZero) {
    struct Case {
        const char* value;
        int flag;
    } cases[] = {{"False", 1}, {"false", 0}, {"0", 0}, {"yes", 1}, {"f", 0}};
    for (const Case& c : cases) {
        // Set back to 1 for every row, since "false", "0" and "f" leave it at 0. "False" keeps it
        // at 1 because the capital F does not match.
        keep.m.m_bUpdateMenu = 1;
        ReadGroup(std::string("UseUpdateMenu='") + c.value + "'");
        EXPECT_EQ(c.flag, keep.m.m_bUpdateMenu) << c.value;
    }
}

TEST_F(StartDocument, ManagerFlagsComeOnlyFromTheMainDocument) {
    // Both flags start out opposite to what the document asks for, so a change by the wrong
    // document would show.
    keep.m.m_bUpdateMenu = 1;
    keep.m.m_bTitleBar = 0;
    global.m_strStartURL = u"http://h/other.xml"; // no longer the main document
    const std::string doc = "<ConnectGroup UseUpdateMenu='false' Statusbar='false' "
                            "titlebar='true'><UserColor User0='red'/></ConnectGroup>";
    Xe_Buffer bytes = Bytes(doc);
    global.SetStream(u"http://h/second.xml", bytes, bytes.GetLength());
    EXPECT_EQ(1, keep.m.m_bUpdateMenu);
    EXPECT_EQ(1, keep.m.m_bStatusBar);
    // Another document shows the title bar as the main one set it.
    EXPECT_EQ(std::vector<int>{0}, global.titleBar);
    // The status bar follows this document's own 'false' although the manager's flag stays at 1,
    // whereas the title bar above follows the manager's flag and not the document's 'true'.
    EXPECT_EQ(std::vector<int>{0}, global.statusBar);
}

TEST_F(StartDocument, StatusBarAndKeepAlive) {
    // Starts at 1 because 'yes' is expected to leave keep-alive on. The time and the socket count
    // are not given in this document and take the defaults 60 and 5.
    global.m_bKeepAlive = 1;
    ReadGroup("Statusbar='FALSE' KeepAlive='yes'");
    EXPECT_EQ(std::vector<int>{0}, global.statusBar);
    EXPECT_EQ(0, keep.m.m_bStatusBar);
    EXPECT_EQ(1, global.m_bKeepAlive);
    EXPECT_EQ(60, global.m_nKeepAliveTime);
    EXPECT_EQ(5, global.m_nSocketCount);
    ReadGroup("Statusbar='no' KeepAlive='False' KeepAliveTime='15' SocketCount='2'");
    // The vector still holds the entry of the first reading, so only the last one is checked; 'no'
    // does not switch the bar off.
    EXPECT_EQ(1, global.statusBar.back());
    EXPECT_EQ(0, global.m_bKeepAlive);
    EXPECT_EQ(15, global.m_nKeepAliveTime);
    EXPECT_EQ(2, global.m_nSocketCount);
}

TEST_F(StartDocument, TraceModeAndTraceFile) {
    const std::string path = Utf8(Xe_PlatformGlobal::GetTraceFilePath());
    // An ofstream does not create missing folders, so the path must exist before the first write.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary, closed at the end of the statement, so the old line is on disk
    // before the next reading starts.
    auto write = [&] { std::ofstream(path) << "old line\n"; };

    keep.m.m_nTraceMode = 0;
    write();
    // 'TRUE' and 'append' switch tracing on and keep the old file; 'new' switches it on as well
    // but removes the file first.
    ReadGroup("tracemode='TRUE'");
    EXPECT_EQ(1, keep.m.m_nTraceMode);
    EXPECT_TRUE(std::filesystem::exists(path));
    ReadGroup("tracemode='append'");
    EXPECT_TRUE(std::filesystem::exists(path));
    ReadGroup("tracemode='new'");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(1, keep.m.m_nTraceMode);

    // Any other value in real mode: the file goes and tracing stops.
    write();
    ReadGroup("tracemode='off'");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(0, keep.m.m_nTraceMode);
    // Outside real mode nothing changes.
    write();
    SetRealMode(0);
    ReadGroup("tracemode='off'");
    // Real mode is switched back right after the reading, before any check, so the rest of the run
    // is not affected.
    SetRealMode(1);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(0, keep.m.m_nTraceMode);
}

TEST_F(StartDocument, OnlyVariablesSetThemAndFail) {
    // The variables are applied before the reading gives up, so they stay set although it returns
    // -1. The one without a Type lands in the global list.
    EXPECT_EQ(-1, Read("<ConnectGroup tracemode='true'><Variables><Var Id='v' Type='Share' Value='1'/>"
                       "<Var Id='w' Value='2'/></Variables></ConnectGroup>"));
    EXPECT_GE(global.FindShareVarList(u"v"), 0);
    EXPECT_GE(global.GetGlobalVarList()->FindId(u"w"), 0);
    EXPECT_TRUE(global.Reported(kXmlLoad));
    EXPECT_TRUE(global.Reported(kConfig));
}

TEST_F(StartDocument, EmptyScriptIsSkippedAndABrokenOnePassesAtDesignTime) {
    EXPECT_EQ(0, Read("<ConnectGroup><UserColor User0='red'/><Script></Script></ConnectGroup>"));
    const std::string broken =
        "<ConnectGroup><UserColor User0='red'/><Script>function ( {</Script></ConnectGroup>";
    // The same broken script fails the reading at run time and is let through once the design-time
    // flag is set.
    EXPECT_NE(0, Read(broken));
    global.SetDesignTime(1);
    EXPECT_EQ(0, Read(broken));
}

TEST_F(StartDocument, Utf8CodePageBecomesTheLocaleOne) {
    ASSERT_EQ(0, ReadGroup("CodePage='utf-8'"));
    EXPECT_EQ(XeGetLocaleCP(), global.GetCodePage());
    EXPECT_EQ(XeCPtoLCID(XeGetLocaleCP()), global.m_nLanguage);
    // A language derived from the code page does not count as given, so the document has not fixed
    // it.
    EXPECT_EQ(0, global.m_bLanguageGiven);
}

TEST_F(StartDocument, LanguageByNameOrNumber) {
    ASSERT_EQ(0, ReadGroup("CodePage='932' Language='ja'"));
    EXPECT_EQ(932u, global.GetCodePage());
    EXPECT_EQ(1041u, global.m_nLanguage);
    EXPECT_EQ(1041u, XeGetLCID());
    // Once given, a later code page does not change the language.
    ASSERT_EQ(0, ReadGroup("CodePage='949'"));
    EXPECT_EQ(1041u, global.m_nLanguage);
    // The language also went into the value that XeGetLCID returns, which is not part of the
    // global; it is set to 1033 for the cases that follow.
    XeSetLCID(1033);
}

TEST_F(StartDocument, ServerErrorAnswer) {
    keep.m.m_nTraceMode = 1;
    EXPECT_EQ(kServer, Read("<?xml version=\"1.0\"?><root><params>"
                            "<param id=\"ErrorCode\" type=\"INTEGER\">-5</param>"
                            "<param id=\"ErrorMsg\" type=\"STRING\">denied</param></params></root>"));
    // The server's own code, -5, is kept here and as the text of the report, while the return
    // value is the loader's code. The message gets the document's URL appended in brackets.
    EXPECT_EQ(-5, global.m_nLastDocError);
    EXPECT_EQ(Xe_WString(u"denied[http://h/app/start.xml]"), global.m_strLastDocError);
    EXPECT_EQ(std::u16string(u"-5"), global.TextOf(kServer));
    EXPECT_EQ(1, global.m_nSessionState); // nothing was applied
}

TEST_F(StartDocument, UnreadableDocumentIsOnlyRecorded) {
    keep.m.m_nTraceMode = 1;
    // Text that cannot be parsed still returns 0; the failure shows only in the recorded error and
    // the report.
    EXPECT_EQ(0, Read("<ConnectGroup <<"));
    EXPECT_EQ(kXmlLoad, global.m_nLastDocError);
    EXPECT_EQ(Xe_WString(u"Fail to StartXml Parsing!\nCheck the http://h/app/start.xml StartXML "
                         u"file!"),
              global.m_strLastDocError);
    EXPECT_TRUE(global.Reported(kXmlLoad));
    // Nothing names the application.
    global.reports.clear();
    EXPECT_EQ(0, Read("<Other/>"));
    EXPECT_TRUE(global.Reported(kConfig));
}

TEST_F(StartDocument, EndingApplicationReadsNothing) {
    // The closed flag of the cache manager stands for the ending application: the reading stops
    // before any attribute is applied, so the title stays empty. The flag is cleared again before
    // the fixture is torn down.
    global.GetCacheMng()->m_bClosed = 1;
    EXPECT_EQ((LONG)0x83b03027, ReadGroup("Title='x'"));
    EXPECT_TRUE(global.m_strAppTitle.IsEmpty());
    global.GetCacheMng()->m_bClosed = 0;
}

TEST_F(StartDocument, MissingStyleIsRecorded) {
    ASSERT_EQ(0, ReadGroup("style='Nowhere'"));
    // An unknown style name does not fail the reading, which returned 0; it only leaves its code
    // as the last error.
    EXPECT_EQ((int)0x83b03059, global.m_nLastDocError);
}

TEST_F(StartDocument, EmptySectionListFails) {
    keep.m.m_nTraceMode = 1;
    Xe_DOMElemList none;
    // Called directly, past the parsing, to hand over a list with no sections; the report carries
    // the name of the function that failed.
    EXPECT_EQ(kXmlLoad, global.MakeCIMainInfo(none));
    EXPECT_EQ(std::u16string(u"MakeCIMainInfo"), global.TextOf(kXmlLoad));
}

} // namespace

namespace {

// Leaves every message to the default handling; the window exists only to carry the extended style
// that the case reads.
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The host window is laid out right to left exactly for a right-to-left language.
TEST_F(StartDocument, HostWindowFollowsTheLanguageDirection) {
    // A window class name can be registered once per process, so the static keeps a repeated run
    // from registering it again and getting a failure.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = u"XeTestHostWindow";
        return RegisterClassW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    HWND host = CreateWindowExW(0, u"XeTestHostWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, host);
    global.m_pHostRecord->hWnd = host;
    ReadGroup("Language='1025'");
    // The mask joins WS_EX_LAYOUTRTL (0x400000) and WS_EX_NOINHERITLAYOUT (0x100000). Language
    // 1025 sets both; going back to 1033 clears the first and leaves the second, hence 0x100000
    // below.
    EXPECT_EQ(0x500000, GetWindowLongW(host, GWL_EXSTYLE) & 0x500000);
    ReadGroup("Language='1033'");
    EXPECT_EQ(0x100000, GetWindowLongW(host, GWL_EXSTYLE) & 0x500000);
    // The handle is taken back before the window is destroyed, so the global does not go into
    // teardown with a dead one.
    global.m_pHostRecord->hWnd = nullptr;
    DestroyWindow(host);
    XeSetLCID(1033);
}

} // namespace

namespace {

// A platform global with two events, the second of group 5.
class EventGlobal : public RecordingGlobal {
public:
    // Must equal the number of rows in the map below, which is handed out as a bare pointer
    // without a length.
    int GetObjEventMapCount() override { return 2; }
    _EXPR_OBJEVENT_INFO* GetObjEventMap() override {
        // Static, so the returned pointer stays valid after the call. The last column is the group
        // that decides whether an attribute may bind the event.
        static _EXPR_OBJEVENT_INFO rows[2] = {
            {1, u"OnStarted", 0, 0, nullptr, 0},
            {2, u"OnLoginDone", 0, 0, nullptr, 5},
        };
        return rows;
    }
    Xe_WString Bound(const WCHAR* event) const { return m_eventList.Str(event); }
    int BoundCount() const { return m_eventList.Count(); }
};

TEST(StartDocumentEvents, AttributesBindEventsOutsideGroupFive) {
    EventGlobal global;
    const std::string doc = "<ConnectGroup OnStarted='begin' onlogindone='login' Other='x'>"
                            "<UserColor User0='red'/></ConnectGroup>";
    Xe_Buffer bytes = Bytes(doc);
    ManagerSettings keep;
    global.SetStream(u"x://s.xml", bytes, bytes.GetLength());
    EXPECT_EQ(Xe_WString(u"begin"), global.Bound(u"OnStarted"));
    EXPECT_TRUE(global.Bound(u"OnLoginDone").IsEmpty());
    // Of the three attributes only OnStarted is bound: onlogindone belongs to an event of group 5,
    // and Other has no row in the map.
    EXPECT_EQ(1, global.BoundCount());
}

} // namespace
