// The module object's one-time set-up: the files the installer left to be put in
// place, the per-user defaults, and the main window it keeps.
#include <xeport/clock.h>
#include <xeport/msgbox.h>
#include <xeport/sysdir.h>
#include <xeport/utf.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "hosts/KestrovaX/KestrovaXApp.h"
#include "hosts/KestrovaX/KestrovaXIds.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XeClassLib/Xe_Variant.h"
#include "xeport/registry.h"

namespace fs = std::filesystem;

namespace {

std::u16string W(const std::string& s) {
    return xeport::Utf8ToUtf16(s);
}

// Needs XDG_DATA_HOME to be set, because a std::string cannot be built from null.
std::string Data() {
    return std::getenv("XDG_DATA_HOME");
}

void SetText(const WCHAR* key, const WCHAR* name, const std::u16string& value) {
    CRegistry k;
    ASSERT_TRUE(k.CreateKey(CRegistry::currentUser, key));
    ASSERT_TRUE(k.SetValue(name, value.c_str()));
}

// An absent key or value reads as "<missing>" and an empty one as empty text. The tests need the
// difference: a finished rename list is emptied, not deleted.
std::u16string GetText(const WCHAR* key, const WCHAR* name) {
    CRegistry k;
    Xe_WString v;
    if (!k.OpenKey(CRegistry::currentUser, key) || !k.GetValue(name, v)) return u"<missing>";
    const WCHAR* p = v;
    return p ? p : u"";
}

const WCHAR* const kKey = KESTROVA_SETTINGS_KEY;
const WCHAR* const kSettings = KESTROVA_SETTINGS_KEY u"\\Settings";

// The stream is a temporary, so the file is written out and closed by the end of the statement,
// before any rename looks at it.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// A file that is not there reads as empty text, so comparing with the expected content also proves
// that the file exists.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder for the installer's files and a system folder, set for the module.
struct Renames : testing::Test {
    void SetUp() override {
        // The folder carries the test's name, so the files of one test cannot be found by another.
        root = fs::path(Data()) / ("renames-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        exec = root / "exec";
        system = root / "system";
        fs::create_directories(exec);
        fs::create_directories(system);
        ASSERT_TRUE(xeport::SetSystemFolder(system.string()));
        SetText(kKey, u"ExecPath", W(exec.string()));
        // With the clock pinned, pauses pass only when the test advances it, so waits can be
        // measured exactly and take no real time.
        xeport::ClockPin(1000, 1797426309250);
    }
    void TearDown() override {
        xeport::ClockUnpin();
        xeport::SetSystemFolder("");
        RegDeleteTreeW(HKEY_CURRENT_USER, KESTROVA_SETTINGS_KEY);
    }
    // Runs the renames on a thread of their own, moving the clock only while they
    // pause; answers how far it moved.
    uint64_t RunDrivingTheClock(CKestrovaXApp& app) {
        const uint64_t start = xeport::ClockTickMs();
        // Shared by two threads: the worker sets it once the renames have returned, and the loop
        // below ends on it.
        std::atomic<bool> done{false};
        std::thread worker([&] {
            app.ApplyRenameLists();
            done = true;
        });
        while (!done) {
            // Time moves only while a thread sleeps on the clock, so work without a pause counts
            // as 0. It moves in steps of 100 ms, which makes each result a multiple of 100.
            if (xeport::ClockSleeperCount() > 0)
                xeport::ClockAdvance(100);
            else
                std::this_thread::yield();
        }
        // The worker uses app and done by reference, so it has to end before this method returns.
        worker.join();
        return xeport::ClockTickMs() - start;
    }
    fs::path root, exec, system;
};

} // namespace

TEST_F(Renames, ListedFilesMoveIntoTheSystemFolderAndTheListEmpties) {
    Write(exec / "_a.so", "new a");
    Write(exec / "b.so", "b");
    Write(exec / "_c.so", "new c");
    // Blanks around the names are trimmed. A leading underscore marks a file to be moved and is
    // dropped from its new name, so _a.so becomes a.so in the system folder.
    SetText(kKey, u"RenameLists", u" _a.so , b.so , _c.so ");
    CKestrovaXApp app;
    // Nothing failed, so there was no pause between tries.
    EXPECT_EQ(RunDrivingTheClock(app), 0u);
    EXPECT_EQ(Read(system / "a.so"), "new a");
    EXPECT_EQ(Read(system / "c.so"), "new c");
    EXPECT_FALSE(fs::exists(exec / "_a.so"));
    EXPECT_FALSE(fs::exists(exec / "_c.so"));
    EXPECT_TRUE(fs::exists(exec / "b.so"));
    EXPECT_FALSE(fs::exists(system / "b.so"));
    // Cutting the first character off b.so without looking for the underscore would have produced
    // this name.
    EXPECT_FALSE(fs::exists(system / ".so"));
    EXPECT_EQ(GetText(kKey, u"RenameLists"), u"");
}

TEST_F(Renames, NamesThatReachOutsideTheFoldersAreSkipped) {
    // "_.." is an ordinary folder name, but without its underscore "_../x" becomes "../x", which
    // from the system folder would be root / "x". That is the place checked below.
    Write(exec / "_.." / "x", "outside");
    Write(exec / "_sub" / "y", "folder");
    Write(exec / "_", "bare");
    // Both kinds of slash, a bare underscore that leaves no name, one that leaves "..", and a
    // folder in place of a file.
    SetText(kKey, u"RenameLists", u"_../x,_sub/y,_sub\\y,_,_..,_sub");
    CKestrovaXApp app;
    RunDrivingTheClock(app);
    EXPECT_FALSE(fs::exists(root / "x"));
    EXPECT_FALSE(fs::exists(system / "y"));
    EXPECT_FALSE(fs::exists(system / "sub"));
    EXPECT_TRUE(fs::exists(exec / "_.." / "x"));
    EXPECT_TRUE(fs::exists(exec / "_sub" / "y"));
    // Skipped names leave the list too, so they do not come up again at the next start.
    EXPECT_EQ(GetText(kKey, u"RenameLists"), u"");
}

// The target is made read-only with mode 0444. It has to give way at the first try, which the 0 ms
// below shows.
TEST_F(Renames, AReadOnlyTargetIsReplaced) {
    Write(system / "ro.so", "old");
    ::chmod((system / "ro.so").c_str(), 0444);
    Write(exec / "_ro.so", "new");
    SetText(kKey, u"RenameLists", u"_ro.so");
    CKestrovaXApp app;
    EXPECT_EQ(RunDrivingTheClock(app), 0u);
    EXPECT_EQ(Read(system / "ro.so"), "new");
}

// The source was never written. The old target can therefore be deleted, but the move that follows
// fails each time.
TEST_F(Renames, AMoveThatFailsAfterItsTargetWentIsTriedFiveTimesThenReported) {
    Write(system / "gone.so", "old");
    SetText(kKey, u"RenameLists", u"_gone.so");
    xeport::MessageBoxScript boxes;
    CKestrovaXApp app;
    // Five tries with a pause of 500 ms each: 5 * 500 = 2500.
    EXPECT_EQ(RunDrivingTheClock(app), 2500u);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.At(0).caption, u"MoveFile Error");
    const std::u16string source = W((exec / "_gone.so").string()), target = W((system / "gone.so").string());
    EXPECT_EQ(boxes.At(0).text, source + u"을 " + target + u"로 Rename하는 도중 실패하였습니다.");
    // The list is emptied even after a failure, so the same message does not return at each start.
    EXPECT_EQ(GetText(kKey, u"RenameLists"), u"");
}

TEST_F(Renames, ATargetThatCannotBeDeletedIsGivenUpSilently) {
    // A folder that is not empty stands where the target should go, so deleting it as a file fails
    // at every try.
    Write(system / "dir.so" / "inside", "x");
    Write(exec / "_dir.so", "new");
    SetText(kKey, u"RenameLists", u"_dir.so");
    xeport::MessageBoxScript boxes;
    CKestrovaXApp app;
    EXPECT_EQ(RunDrivingTheClock(app), 2500u);
    // The waits are the same as for a failing move, but the user is told nothing, because the old
    // target is still in place.
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_TRUE(fs::is_directory(system / "dir.so"));
    EXPECT_TRUE(fs::exists(exec / "_dir.so"));
    EXPECT_EQ(GetText(kKey, u"RenameLists"), u"");
}

TEST_F(Renames, BeforeTheFirstSetUpTheFilesComeFromTheDefaultFolder) {
    CRegistry k;
    ASSERT_TRUE(k.OpenKey(CRegistry::currentUser, kKey));
    // Takes back the value that SetUp wrote, which leaves the state of a user for whom the set-up
    // has not run yet.
    k.DeleteValue(u"ExecPath");
    k.CloseKey();
    const fs::path application = fs::path(Data()) / "Pellmora" / "Kestrova330U";
    Write(application / "_first.so", "first");
    SetText(kKey, u"RenameLists", u"_first.so");
    CKestrovaXApp app;
    RunDrivingTheClock(app);
    EXPECT_EQ(Read(system / "first.so"), "first");
}

namespace {

// Clears the settings after each test, so every test starts with no values except those it writes
// itself.
struct Defaults : testing::Test {
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, KESTROVA_SETTINGS_KEY);
    }
};

// Keeps the order in which the registry lists the values, which the test of the defaults compares
// with the order of writing. A key that cannot be opened gives an empty list.
std::vector<std::u16string> ValueNames(const WCHAR* key) {
    std::vector<std::u16string> names;
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        // Goes in as the buffer's size and comes back as the length of the name, so it has to be
        // set again on every turn.
        DWORD n = 256;
        if (RegEnumValueW(h, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, n);
    }
    RegCloseKey(h);
    return names;
}

// Answers -999 for a missing key or value, a number that no test expects from a value that is
// there. ToInteger lets numbers stored as text and as DWORD be read alike.
LONG GetNumber(const WCHAR* key, const WCHAR* name) {
    CRegistry k;
    Xe_Variant v;
    if (!k.OpenKey(CRegistry::currentUser, key) || !k.GetValue(name, v)) return -999;
    return v.ToInteger();
}

} // namespace

TEST_F(Defaults, MissingValuesAreWrittenInTheirOrder) {
    CKestrovaXApp app;
    app.InitSettingsDefaults();
    const std::u16string application = W(Data()) + u"/Pellmora/Kestrova330U";
    const std::u16string userApp = Xe_GetUserApp();
    EXPECT_EQ(GetText(kKey, u"ExecPath"), application);
    // The rename list comes from the installer and is no default, so the set-up must not create
    // it.
    EXPECT_EQ(GetText(kKey, u"RenameLists"), u"<missing>");
    EXPECT_EQ(GetText(kSettings, u"ComponentPath"), application + u"/Component/");
    EXPECT_EQ(GetText(kSettings, u"CacheDir"), userApp + u"Pellmora/Kestrova330U/Cache/");
    EXPECT_EQ(GetText(kSettings, u"ScriptPath"), userApp + u"Pellmora/Kestrova330U/Script/");
    EXPECT_EQ(GetNumber(kSettings, u"Timeout"), 30);
    EXPECT_EQ(GetNumber(kSettings, u"Retry"), 2);
    EXPECT_EQ(GetNumber(kSettings, u"CurrentLayout"), 4);
    // Comparing the whole list checks the order and also that no further value was written.
    EXPECT_EQ(ValueNames(kSettings), (std::vector<std::u16string>{u"ComponentPath", u"CacheDir", u"ScriptPath",
                                                                  u"Timeout", u"Retry", u"CurrentLayout"}));
}

TEST_F(Defaults, ValuesThatAreThereStayUnlessTheyAreEmptyOrNoNumber) {
    SetText(kKey, u"ExecPath", u"/own/exec");
    // Empty text counts as missing and is replaced, as is the "x" given for Timeout. The " 7 "
    // with blanks around it still counts as a number and stays.
    SetText(kSettings, u"ComponentPath", u"");
    SetText(kSettings, u"CacheDir", u"/own/cache/");
    SetText(kSettings, u"Timeout", u"x");
    SetText(kSettings, u"CurrentLayout", u" 7 ");
    {
        CRegistry k;
        ASSERT_TRUE(k.CreateKey(CRegistry::currentUser, kSettings));
        // Stored as a DWORD where other values here are text, so a number of either type has to be
        // kept.
        ASSERT_TRUE(k.SetValue(u"Retry", (DWORD)5));
    }
    CKestrovaXApp app;
    app.InitSettingsDefaults();
    EXPECT_EQ(GetText(kKey, u"ExecPath"), u"/own/exec");
    EXPECT_EQ(GetText(kSettings, u"ComponentPath"), W(Data()) + u"/Pellmora/Kestrova330U/Component/");
    EXPECT_EQ(GetText(kSettings, u"CacheDir"), u"/own/cache/");
    EXPECT_EQ(GetNumber(kSettings, u"Retry"), 5);
    EXPECT_EQ(GetNumber(kSettings, u"Timeout"), 30);
    EXPECT_EQ(GetNumber(kSettings, u"CurrentLayout"), 7);
}

TEST_F(Defaults, TheSetUpRunsOnceForTheModule) {
    CKestrovaXApp app;
    EXPECT_FALSE(app.IsModuleSetUp());
    app.InitModuleOnce();
    EXPECT_TRUE(app.IsModuleSetUp());
    CRegistry k;
    ASSERT_TRUE(k.OpenKey(CRegistry::currentUser, kSettings));
    // Removing one default makes a second run visible: it would write Retry again, so reading -999
    // afterwards shows that the call did nothing.
    k.DeleteValue(u"Retry");
    app.InitModuleOnce();
    EXPECT_EQ(GetNumber(kSettings, u"Retry"), -999);
}

TEST(MainWindow, TheModulesMainWindowIsTheTopmostChildOfTheWindowGiven) {
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    CWnd first, second;
    ASSERT_TRUE(first.Create(nullptr, u"first", WS_CHILD, RECT{0, 0, 10, 10}, &frame, 1));
    ASSERT_TRUE(second.Create(nullptr, u"second", WS_CHILD, RECT{0, 0, 10, 10}, &frame, 2));
    CKestrovaXApp app;
    // Which of the two children is on top is not assumed. The checks ask GetTopWindow and derive
    // the expected object from its answer.
    app.AttachMainWindow(frame.m_hWnd);
    ASSERT_NE(app.m_pMainWnd, nullptr);
    EXPECT_EQ(app.m_pMainWnd->m_hWnd, GetTopWindow(frame.m_hWnd));
    // The window keeps the object that routes it.
    EXPECT_EQ(CWnd::FromHandlePermanent(app.m_pMainWnd->m_hWnd), GetTopWindow(frame.m_hWnd) == first.m_hWnd
                                                                       ? &first
                                                                       : &second);
    // Detached before the frame and its children are destroyed, so the module does not keep a main
    // window that no longer exists.
    app.DetachMainWindow();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    frame.DestroyWindow();
}
