// The desktop program's start: the Key and its notify window, the instance name of
// a site key, where the main frame opens, the resource document and its aliases,
// the single-instance rule across processes and the start document check.
#include <xeport/msgbox.h>
#include <xeport/process.h>
#include <xeport/processmsg.h>
#include <xeport/synch.h>
#include <xeport/utf.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/Kestrova330/KestrovaSApp.h"
#include "XeHostFrame/MainFrame.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XePlatformLib/Xe_SystemHelpers.h"
#include "ui_test_util.h"
#include "xe_peer.h"

using namespace uitest;

namespace {

std::u16string Text(const Xe_WString& s) {
    const WCHAR* p = s;
    return p ? p : u"";
}

std::u16string Key(const std::u16string& sub) {
    return std::u16string(KESTROVA330_SETTINGS_KEY) + sub;
}

void SetText(const std::u16string& sub, const WCHAR* name, const std::u16string& value) {
    CRegistry k;
    ASSERT_TRUE(k.CreateKey(CRegistry::currentUser, Key(sub).c_str()));
    ASSERT_TRUE(k.SetValue(name, value.c_str()));
}

void SetNumber(const std::u16string& sub, const WCHAR* name, DWORD value) {
    CRegistry k;
    ASSERT_TRUE(k.CreateKey(CRegistry::currentUser, Key(sub).c_str()));
    ASSERT_TRUE(k.SetValue(name, value));
}

// The application with a command line, parsed and read as the start reads it.
struct Started {
    explicit Started(const std::u16string& line) {
        app.XeParseCommand::ParseCommandLine(line.c_str());
        app.ReadKeyAndInstance();
    }
    CKestrovaSApp app;
};

struct ProgramStart : UiTest {
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, KESTROVA330_SETTINGS_KEY);
        xeport::SetDisplayMonitors(nullptr, 0);
        UiTest::TearDown();
    }
    // A 1280 x 1024 work area at 0, 0 with the task bar below it, or at its right.
    static void Screen(bool barAtRight = false) {
        xeport::DisplayMonitor m{};
        m.work = RECT{0, 0, 1280, 1024};
        m.monitor = barAtRight ? RECT{0, 0, 1330, 1024} : RECT{0, 0, 1280, 1064};
        ASSERT_TRUE(xeport::SetDisplayMonitors(&m, 1));
    }
    const std::string data = std::getenv("XDG_DATA_HOME");
};

} // namespace

TEST_F(ProgramStart, TheKeyNamesTheNotifyWindowAndTheInstance) {
    struct Case {
        const char16_t* line;
        const char16_t* key;
        UINT_PTR notify;
        const char16_t* instance;
        const char16_t* site;
    } cases[] = {
        {u"-K abc;1234", u"abc", 1234, u"abc", u""},
        {u"-K ;1234", u";1234", 0, u";1234", u""},
        {u"-K abc;x", u"abc", 0, u"abc", u""},
        {u"Kestrova330.exe", u"Demo", 0, u"Demo", u""},
        {u"-X start.xml", u"Demo", 0, u"Demo", u""},
        // The site key is the Base64 of the UTF-16 text "site".
        {u"-K abc -sk cwBpAHQAZQA=", u"abc", 0, u"site_abc", u"site"},
        {u"-sk cwBpAHQAZQA=", u"Demo", 0, u"site_Demo", u"site"},
    };
    for (const Case& c : cases) {
        Started s(c.line);
        EXPECT_EQ(Text(s.app.m_strKey), c.key) << "line " << xeport::Utf16ToUtf8(c.line);
        EXPECT_EQ((UINT_PTR)s.app.m_hNotifyWnd, c.notify);
        EXPECT_EQ(Text(s.app.m_strInstanceName), c.instance);
        EXPECT_EQ(Text(s.app.m_strSiteName), c.site);
    }
}

TEST_F(ProgramStart, WhereTheMainFrameOpens) {
    int dx = 0, dy = 0;
    GetCurrentClientAreaAdjust(1, 1, 1, &dx, &dy, nullptr);
    const int w = 800 + dx - 12, h = 600 + dy - 69;
    struct Case {
        const char16_t* line;
        bool barAtRight;
        int x, y, cx, cy;
    } cases[] = {
        // Centred in the work area, not offset by its edge.
        {u"-Wd 800 -Ht 600", false, (1280 - w) / 2, (1024 - h) / 2, w, h},
        {u"-Wd 800 -Ht 600 -Lf 10 -Tp 20", false, 10, 20, w, h},
        // One edge given, the other centred.
        {u"-Wd 800 -Ht 600 -Lf 10", false, 10, (1024 - h) / 2, w, h},
        {u"-Wd max -Ht 600", false, 0, 0, 9999, 9999},
        {u"-Wd MaX", true, 0, 0, 9999, 9999},
        // A negative size with the task bar at the right fills the work area.
        {u"-Wd -1 -Ht 600", true, 0, 0, 1280, 1024},
        {u"-Wd -1 -Ht 600", false, 0, 0, 9999, 9999},
        // A zero size leaves the framework's default; nothing to centre.
        {u"-Wd 0 -Ht 600", false, 0, 0, 0, 0},
        {u"-Wd abc -Ht 600", false, 0, 0, 0, 0},
        // Values past the screen come back to it: a frame at most the screen, its
        // edges within the work area, whatever an integer (or more) the line holds.
        {u"-Wd 2147483647 -Ht 2147483647", false, 0, 0, 1280, 1064},
        {u"-Wd 800 -Ht 600 -Lf 99999999999 -Tp 5000", false, 1280 - w, 1024 - h, w, h},
        {u"-Lf 99999999999 -Wd 2147483647 -Ht -5", false, 1280, 0, 9999, 9999},
        {u"-Wd -2147483648 -Ht 2147483647 -Lf 2147483647 -Tp 2147483647", true, 0, 0, 1280, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(xeport::Utf16ToUtf8(c.line));
        Screen(c.barAtRight);
        Started s(c.line);
        s.app.InitWindowPlacement();
        EXPECT_EQ((int)s.app.m_startup.dwX, c.x);
        EXPECT_EQ((int)s.app.m_startup.dwY, c.y);
        EXPECT_EQ((int)s.app.m_startup.dwXSize, c.cx);
        EXPECT_EQ((int)s.app.m_startup.dwYSize, c.cy);
    }
}

TEST_F(ProgramStart, StoredPlacementIsReadUnderTheInstanceName) {
    Screen();
    SetText(u"site_abc", u"Height", u"max");
    {
        Started s(u"-K abc -sk cwBpAHQAZQA= -Wd 800");
        s.app.InitWindowPlacement();
        EXPECT_EQ(s.app.m_startup.dwXSize, 9999u);
        EXPECT_EQ(s.app.m_startup.dwYSize, 9999u);
    }
    // Under the Key alone nothing is stored: the defaults 1024 x 768.
    int dx = 0, dy = 0;
    GetCurrentClientAreaAdjust(1, 1, 1, &dx, &dy, nullptr);
    {
        Started s(u"-K abc");
        s.app.InitWindowPlacement();
        EXPECT_EQ((int)s.app.m_startup.dwXSize, 1024 + dx - 12);
        EXPECT_EQ((int)s.app.m_startup.dwYSize, 768 + dy - 69);
    }
    SetNumber(u"abc", u"Width", 640);
    SetText(u"abc", u"Height", u"480px");
    SetNumber(u"abc", u"Left", 5);
    SetText(u"abc", u"Top", u"7");
    Started s(u"-K abc");
    s.app.InitWindowPlacement();
    EXPECT_EQ((int)s.app.m_startup.dwXSize, 640 + dx - 12);
    EXPECT_EQ((int)s.app.m_startup.dwYSize, 480 + dy - 69);
    EXPECT_EQ(s.app.m_startup.dwX, 5u);
    EXPECT_EQ(s.app.m_startup.dwY, 7u);
}

TEST_F(ProgramStart, ResourcePathsAndTheStartImage) {
    struct Case {
        const char16_t* resource;
        const char16_t* component;
        const char16_t* shared;
        const char16_t* first;
        const char16_t* second;
    } cases[] = {
        {u"res/app.xml", u"/comp", u"", u"/comp/res/app.xml", u""},
        {u"res\\app.xml", u"/comp/", u"/shared", u"/comp/res/app.xml", u"/shared/res/app.xml"},
        {u"res/app.xml", u"", u"/shared/", u"res/app.xml", u"/shared/res/app.xml"},
        {u"FILE:///abs/app.xml", u"/comp", u"/shared", u"/abs/app.xml", u""},
        {u"/abs/app.xml", u"/comp", u"/shared", u"/abs/app.xml", u""},
        {u"", u"/comp", u"/shared", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(xeport::Utf16ToUtf8(c.resource));
        RegDeleteTreeW(HKEY_CURRENT_USER, KESTROVA330_SETTINGS_KEY);
        SetText(u"abc", u"Resource", c.resource);
        SetText(u"abc", u"ComponentPath", c.component);
        SetText(u"Settings", u"ComponentPath", c.shared);
        Started s(u"-K abc");
        s.app.ReadResourcePaths();
        EXPECT_EQ(Text(s.app.m_strResourcePath), c.first);
        EXPECT_EQ(Text(s.app.m_strResourcePath2), c.second);
    }
    SetText(u"abc", u"StartImage", u"stored.png");
    Started stored(u"-K abc");
    stored.app.ReadResourcePaths();
    EXPECT_EQ(Text(stored.app.m_strStartImage), u"stored.png");
    Started given(u"-K abc -G given.png");
    given.app.ReadResourcePaths();
    EXPECT_EQ(Text(given.app.m_strStartImage), u"given.png");
}

TEST_F(ProgramStart, TheResourceDocumentGivesIconsAndMessages) {
    const std::string comp = data + "/comp";
    std::filesystem::create_directories(comp + "/res");
    std::ofstream(comp + "/res/app.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><params>"
           "<param id=\"MainICon\" type=\"string\">%COMPONENT%\\img\\main.ico</param>"
           "<param id=\"SubICon\" type=\"string\">sub.ico</param></params>"
           "<dataset id=\"messages\"><colinfo id=\"Code\" type=\"STRING\" size=\"16\"/>"
           "<colinfo id=\"Msg\" type=\"STRING\" size=\"80\"/>"
           "<record><Code>0x83B03027</Code><Msg>The application "
           "ends.</Msg></record></dataset></root>";
    SetText(u"abc", u"Resource", u"res/app.xml");
    // The instance's folder lacks the file: the shared folder's copy is read.
    SetText(u"abc", u"ComponentPath", u"/nowhere");
    SetText(u"Settings", u"ComponentPath", xeport::Utf8ToUtf16(comp));
    Started s(u"-K abc");
    s.app.ReadResourcePaths();
    s.app.LoadResourceXML();
    EXPECT_EQ(Text(s.app.m_strMainIcon), u"/nowhere/img/main.ico");
    EXPECT_EQ(Text(s.app.m_strSubIcon),
              xeport::Utf8ToUtf16(data) + u"/Pellmora/Kestrova330U/sub.ico");
    CMainFrame frame;
    EXPECT_EQ(Text(frame.GetResourceMessage(u"0x83b03027")), u"The application ends.");
    EXPECT_EQ(Text(frame.GetResourceMessage(u"0x83b03028")), u"");

    // A path without ".xml" reads nothing.
    std::filesystem::copy_file(comp + "/res/app.xml", comp + "/res/app.txt");
    SetText(u"abc", u"Resource", u"res/app.txt");
    Started other(u"-K abc");
    other.app.ReadResourcePaths();
    other.app.LoadResourceXML();
    EXPECT_EQ(Text(other.app.m_strMainIcon), u"");
    EXPECT_EQ(other.app.m_messageTable.GetRowCount(), 0);
}

TEST_F(ProgramStart, TheMainFrameOpensWhereTheStartPlacedIt) {
    struct Case {
        DWORD x, y, cx, cy;
        int wantX, wantY, wantCx, wantCy;
        bool maximised;
    } cases[] = {
        {10, 20, 300, 200, 10, 20, 300, 200, false},
        {0, 0, 9999, 9999, 0, 0, 640, 480, true},
        // Without a size the frame keeps what it was asked for.
        {10, 20, 0, 0, 5, 6, 640, 480, false},
    };
    for (const Case& c : cases) {
        CKestrovaSApp app;
        app.m_startup = XeStartupPlacement{c.x, c.y, c.cx, c.cy};
        CMainFrame frame;
        CREATESTRUCTW cs{};
        cs.x = 5;
        cs.y = 6;
        cs.cx = 640;
        cs.cy = 480;
        cs.style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;
        EXPECT_TRUE(frame.PreCreateWindow(cs));
        EXPECT_EQ((std::vector<int>{cs.x, cs.y, cs.cx, cs.cy}),
                  (std::vector<int>{c.wantX, c.wantY, c.wantCx, c.wantCy}))
            << c.cx << " x " << c.cy;
        EXPECT_EQ((cs.style & WS_MAXIMIZE) != 0, c.maximised);
        EXPECT_EQ(frame.m_bShowMaximized != 0, c.maximised);
        EXPECT_EQ(cs.style & FWS_ADDTOTITLE, 0u) << "the caption never takes the document's title";
    }
}

TEST_F(ProgramStart, AliasesResolveOverTheFolders) {
    Started s(u"-K abc");
    SetText(u"abc", u"ComponentPath", u"/comp/");
    s.app.InitFolders();
    const std::u16string maker = xeport::Utf8ToUtf16(data) + u"/Pellmora/";
    struct Case {
        const char16_t* path;
        std::u16string want;
    } cases[] = {
        {u"%COMPONENT%/img/main.ico", u"/comp/img/main.ico"},
        {u"%COMPONENT%//x.ico", u"/x.ico"},
        {u"img\\a.ico", maker + u"Kestrova330U/img/a.ico"},
        {u"%FOO%a.ico", maker + u"a.ico"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        Xe_WString p(c.path);
        s.app.ExpandPathAlias(p);
        EXPECT_EQ(Text(p), c.want) << xeport::Utf16ToUtf8(c.path);
    }
}

TEST_F(ProgramStart, WithoutAStartDocumentTheProgramEnds) {
    xeport::MessageBoxScript boxes;
    CKestrovaSApp app;
    app.m_strCmdLine = u"-K abc -sk cwBpAHQAZQA=";
    app.m_lpCmdLine = app.m_strCmdLine.c_str();
    // Stored under the instance name only: the check looks under the Key.
    SetText(u"site_abc", u"StartXML", u"start.xml");
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.At(0).text, u"Failed to find StartXML Information!");
    EXPECT_EQ(boxes.At(0).caption, u"ERROR");
    EXPECT_EQ(boxes.At(0).type & 0xF, (UINT)MB_OK);
    app.ExitInstance();

    SetText(u"abc", u"StartXML", u"");
    {
        CKestrovaSApp empty;
        empty.m_strCmdLine = u"-K abc";
        empty.m_lpCmdLine = empty.m_strCmdLine.c_str();
        EXPECT_FALSE(empty.InitInstance());
        EXPECT_EQ(boxes.Count(), 2) << "an empty value counts as missing";
        empty.ExitInstance();
    }
    // Found under the Key: the framework makes the main frame, which then finds no
    // single-form module (this program never registers it) and ends the program.
    SetText(u"abc", u"StartXML", u"start.xml");
    CKestrovaSApp found;
    found.m_strCmdLine = u"-K abc";
    found.m_lpCmdLine = found.m_strCmdLine.c_str();
    EXPECT_TRUE(found.InitInstance());
    ASSERT_EQ(boxes.Count(), 3);
    EXPECT_EQ(boxes.At(2).text, u"Fail to Create Kestrova Control!\n please Register KestrovaX330U.ocx");
    EXPECT_EQ(boxes.At(2).type & 0xF, (UINT)MB_OK);
    MSG quit{};
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ((int)quit.wParam, -1);
    ASSERT_NE(found.m_pMainWnd, nullptr);
    EXPECT_NE(dynamic_cast<CMainFrame*>(found.m_pMainWnd), nullptr);
    EXPECT_FALSE(IsWindowVisible(found.m_pMainWnd->m_hWnd)) << "the frame never showed";
    found.m_pMainWnd->DestroyWindow();
    found.ExitInstance();
}

namespace {

// Runs a program beside the tests while this thread handles what arrives meanwhile;
// its exit code, or 99 when it did not end.
DWORD RunWhilePumping(const std::u16string& program, const std::vector<std::u16string>& args) {
    std::vector<LPCWSTR> argv;
    for (const std::u16string& a : args) argv.push_back(a.c_str());
    xeport::ProcessHandle* p = xeport::ProcessStart(program.c_str(), argv.data(), (int)argv.size());
    if (!p) return 98;
    DWORD exit = 99;
    bool ended = false;
    for (int waited = 0; waited < 30000 && !ended; waited += 2) {
        Pump();
        ended = xeport::ProcessWait(p, 0, &exit) == 0;
        if (!ended) usleep(2000);
    }
    xeport::ProcessClose(p);
    return ended ? exit : 99;
}

} // namespace

TEST_F(ProgramStart, OtherProgramsReachTheMainFrameWithCopyData) {
    SetText(u"abc", u"StartXML", u"start.xml");
    CKestrovaSApp app;
    app.m_strCmdLine = u"-K abc";
    app.m_lpCmdLine = app.m_strCmdLine.c_str();
    // Without the single-form module the frame says so and asks the program to end;
    // its window is there all the same.
    xeport::MessageBoxScript boxes;
    ASSERT_TRUE(app.InitInstance());
    MSG quit{};
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    const std::string report = data + "/copydata-report";
    const std::u16string frame =
        xeport::Utf8ToUtf16(std::to_string((DWORD)(UINT_PTR)app.m_pMainWnd->m_hWnd));
    EXPECT_EQ(RunWhilePumping(xeport::Utf8ToUtf16(XePeerProgram("xe_user_peer")),
                              {u"copydata", frame, u"8", xeport::Utf8ToUtf16(report)}),
              0u);
    std::string outcome;
    EXPECT_TRUE(XeWaitForFile(report, 0, &outcome));
    EXPECT_EQ(outcome.rfind("ok", 0), 0u) << outcome;
    app.m_pMainWnd->DestroyWindow();
    app.ExitInstance();
}

TEST_F(ProgramStart, TheNotifyWindowOfThisProcessIsToldOnce) {
    int told = 0;
    WPARAM wParam = 0;
    HWND w = MakeTop();
    SetHandler(w, [&](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT* result) {
        if (msg != 0x403) return false;
        ++told;
        wParam = wp;
        *result = 0;
        return true;
    });
    Started s(u"-K abc;" + xeport::Utf8ToUtf16(std::to_string((DWORD)(UINT_PTR)w)));
    EXPECT_EQ(s.app.m_hNotifyWnd, w);
    s.app.NotifyStartWindow();
    s.app.NotifyStartWindow();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(wParam, 1u);
    EXPECT_EQ(s.app.m_hNotifyWnd, nullptr);
}

// A second start of an instance whose "OnlyOne" is "true" asks the running one
// forward, tells the launcher's window of another process, and ends.
TEST_F(ProgramStart, ASecondStartEndsAndTheFirstComesForward) {
    SetText(u"abc", u"OnlyOne", u"TRUE");
    // This process stands for the first instance: its mutex, its activation message.
    HANDLE first = CreateMutexW(nullptr, FALSE, u"abc");
    ASSERT_NE(first, nullptr);
    const UINT activate = RegisterWindowMessageW(u"abc");
    int activations = 0, told = 0;
    WPARAM toldWith = 0;
    HWND w = MakeTop();
    SetHandler(w, [&](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT* result) {
        if (msg == activate) ++activations;
        if (msg != 0x403) return false;
        ++told;
        toldWith = wp;
        *result = 0;
        return true;
    });
    ASSERT_TRUE(xeport::ExposeWindow(w, {0x403u}));

    const std::u16string key = u"abc;" + xeport::Utf8ToUtf16(std::to_string((DWORD)(UINT_PTR)w));
    const DWORD exit = RunWhilePumping(xeport::Utf8ToUtf16(XePeerProgram("Kestrova330")),
                                       {u"-K", key, u"-X", u"start.xml"});
    // The activation is posted: it may still be on its way.
    for (int i = 0; i < 200 && activations == 0; ++i) {
        Pump();
        usleep(2000);
    }
    CloseHandle(first);
    EXPECT_EQ(exit, 0u);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(toldWith, 1u);
    EXPECT_EQ(activations, 1);
}

TEST_F(ProgramStart, WithoutTheSingleFormModuleTheProgramExitsWithMinusOne) {
    SetText(u"abc", u"StartXML", u"start.xml");
    // The exit code as the system hands a process's -1 to its parent.
    EXPECT_EQ(RunWhilePumping(xeport::Utf8ToUtf16(XePeerProgram("Kestrova330")), {u"-K", u"abc"}),
              255u);
}

TEST_F(ProgramStart, WithoutTheRuleEveryStartGoesOn) {
    Started s(u"-K abc");
    EXPECT_EQ(s.app.CheckSingleInstance(), 1);
    SetText(u"abc", u"OnlyOne", u"yes");
    EXPECT_EQ(s.app.CheckSingleInstance(), 1);
    SetText(u"abc", u"OnlyOne", u"true");
    EXPECT_EQ(s.app.CheckSingleInstance(), 1) << "the first instance";
    Started second(u"-K abc");
    EXPECT_EQ(second.app.CheckSingleInstance(), 0);
}
