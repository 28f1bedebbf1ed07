// The PC device: files, programs and their waits, registration, shortcuts, processes of
// the product's modules, versions and the moves that wait for the next start.
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "installer/env/Xe_Device.h"
#include "installer/env/Xe_EnvText.h"
#include "installer/env/Xe_KvpConfiguration.h"
#include "installer/env/Xe_KvpSystem.h"
#include "installer/env/Xe_ModuleGuard.h"
#include "installer_test_util.h"
#include "xe_peer.h"
#include "xeport/codepage.h"
#include "xeport/desktopentry.h"
#include "xeport/event.h"
#include "xeport/file.h"
#include "xeport/process.h"
#include "xeport/shellexec.h"
#include "xeport/tlhelp32.h"
#include "xeport/user.h"
#include "xeport/utf.h"
#include "xeport/winmsg.h"

using namespace installertest;

namespace {

namespace fs = std::filesystem;

// getenv gives null for an unset variable, which std::string cannot be built from, so unset and
// empty both come back as "". TearDown relies on this and treats an empty LANG as one to unset.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Counts processor time over all threads of this process, not time on the wall. A sleeping wait
// adds almost nothing to it, so the difference between two calls shows whether a wait was
// spinning.
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

// Gives each case its own folder, a fresh configuration and a PC device built on it. The
// environment is arranged before the device exists and put back afterwards, because it belongs to
// the whole test process and is inherited by the children that the cases start.
class DevicePc : public testing::Test {
protected:
    void SetUp() override {
        keepLang = Env("LANG");
        setenv("LANG", "en_US.UTF-8", 1);
        // Changing LANG alone is not enough: the locale is read again after each change, here and
        // in TearDown, before anything else depends on it.
        xeport::ReloadSystemLocale();
        folder = CaseFolder();
        setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
        fs::create_directories(folder + "/tmp");
        child = XePeerProgram("xe_installer_child");
        module = XePeerProgram("xe_installer_module.so");
        config = std::make_unique<Xe_KvpConfiguration>();
        device = std::make_unique<Xe_DeviceWIN32>(config.get(), nullptr);
        // Cases append names such as "bin/..." or "stubborn.so" straight to this text, so it has
        // to end in a separator.
        install = std::string(config->GetInstallFolder(0));
    }
    // The XE_CHILD_ variables are set by single cases only. Left in place, they would steer the
    // children of later cases, which would then overwrite a report or end with a wrong code.
    void TearDown() override {
        unsetenv("TMPDIR");
        unsetenv("XE_CHILD_REPORT");
        unsetenv("XE_CHILD_EXIT");
        if (keepLang.empty()) unsetenv("LANG");
        else setenv("LANG", keepLang.c_str(), 1);
        xeport::ReloadSystemLocale();
    }
    // A child that loaded the module and waits to be ended.
    xeport::ProcessHandle* StartLoader(const std::string& program, const char* mode,
                                       const std::string& path, DWORD& pid) {
        // The counter is static so that two loaders in one case report to different files. With a
        // shared name, the wait for the second child could be satisfied by the report of the
        // first.
        static int n = 0;
        const std::string report = folder + "/report-" + std::to_string(++n);
        const std::u16string p = xeport::Utf8ToUtf16(program), m = xeport::Utf8ToUtf16(mode),
                             a = xeport::Utf8ToUtf16(path), r = xeport::Utf8ToUtf16(report);
        // The arguments start after the program itself, which is passed separately. The array only
        // points into the four strings above, so they must live until ProcessStart has returned.
        LPCWSTR argv[] = {m.c_str(), a.c_str(), r.c_str()};
        xeport::ProcessHandle* h = xeport::ProcessStart(p.c_str(), argv, 3);
        std::string text;
        // A pid of 0 tells the caller that the child did not start, sent no report within 30
        // seconds or reported something other than "loaded ". That prefix is 7 characters long, so
        // "loaded 4321" is read from offset 7 and gives 4321.
        pid = 0;
        if (h && XeWaitForFile(report, 30000, &text) && text.rfind("loaded ", 0) == 0)
            pid = (DWORD)std::strtoul(text.c_str() + 7, nullptr, 10);
        // The handle belongs to the caller, who ends it with ProcessClose. It may be valid even
        // when pid stayed 0.
        return h;
    }
    std::string keepLang, folder, child, module, install;
    std::unique_ptr<Xe_KvpConfiguration> config;
    // Declared after config and therefore destroyed before it, since the device was given a plain
    // pointer to the configuration.
    std::unique_ptr<Xe_DeviceWIN32> device;
};

TEST_F(DevicePc, InitMakesTheProductFoldersAndNamesItself) {
    EXPECT_STREQ("WIN32", device->GetName());
    EXPECT_EQ(0, device->GetDeviceIndex());
    // The case makes no call that creates folders, so they must already exist once SetUp has built
    // the configuration and the device.
    EXPECT_TRUE(fs::is_directory(install));
    EXPECT_TRUE(fs::is_directory(std::string(config->GetComponentFolder(0))));
    EXPECT_TRUE(fs::is_directory(std::string(config->GetSetupFolder(0))));
    EXPECT_EQ(device.get(), device->GetLocalDevice());
    Xe_AString type;
    EXPECT_EQ(0, device->GetDeviceType(type));
    EXPECT_STREQ("WIN32", type);
    // Fetching files from a device is not offered by the PC device, while PutFile is and copies
    // locally, as the next case shows.
    EXPECT_EQ(XE_E_NOTIMPL, device->GetFile("a", "b"));
    EXPECT_EQ(XE_E_NOTIMPL, device->GetFiles("a", "b", "*"));
}

TEST_F(DevicePc, FilesFoldersAndListings) {
    const std::string dir = folder + "/files";
    EXPECT_EQ(0, device->CreateFolder((dir + "\\deep/er").c_str())); // parents made, "\" read as "/"
    ASSERT_TRUE(fs::is_directory(dir + "/deep/er"));
    // Creating a folder that already exists counts as success, so callers need not check first.
    EXPECT_EQ(0, device->CreateFolder((dir + "/deep").c_str()));
    for (const char* name : {"a.txt", "B.TXT", "c.log", "sub/d.txt"}) WriteFile(dir + "/" + name, name);
    // A folder whose name fits the pattern: the listing must include it, and the deletion below
    // must pass over it.
    fs::create_directories(dir + "/e.txt");

    Xe_AStrList list;
    // The pattern ignores case, so B.TXT matches "*.txt", and the listing does not descend, so
    // sub/d.txt is not counted.
    EXPECT_EQ(0, device->ListFiles(dir.c_str(), "*.txt", list));
    EXPECT_EQ(3, list.Count()); // a.txt, B.TXT and the folder e.txt
    // The two failures are kept apart: an existing folder without a match reports a missing file,
    // while a missing folder reports a missing path.
    EXPECT_EQ(XeWinError(ERROR_FILE_NOT_FOUND), device->ListFiles(dir.c_str(), "*.none", list));
    EXPECT_EQ(XeWinError(ERROR_PATH_NOT_FOUND), device->ListFiles((dir + "/x").c_str(), "*", list));

    // Only the folder's own matching files go; sub-folders and what they hold stay.
    EXPECT_EQ(0, device->DeleteFiles(dir.c_str(), "*.txt"));
    EXPECT_FALSE(fs::exists(dir + "/a.txt"));
    EXPECT_FALSE(fs::exists(dir + "/B.TXT"));
    EXPECT_TRUE(fs::exists(dir + "/c.log"));
    EXPECT_TRUE(fs::exists(dir + "/sub/d.txt"));
    EXPECT_TRUE(fs::is_directory(dir + "/e.txt"));

    Xe_Buffer data;
    data.Set(reinterpret_cast<const BYTE*>("bytes"), 5);
    EXPECT_EQ(0, device->WriteFile((dir + "/w.bin").c_str(), data));
    Xe_Buffer back;
    EXPECT_EQ(0, device->ReadFile((dir + "/w.bin").c_str(), back));
    EXPECT_EQ(5, back.GetLength());
    EXPECT_TRUE(device->FileExists((dir + "/w.bin").c_str()));
    EXPECT_EQ(0, device->PutFile((dir + "/w.bin").c_str(), (dir + "/copy.bin").c_str()));
    EXPECT_EQ("bytes", ReadFile(dir + "/copy.bin"));
    EXPECT_EQ((HRESULT)0x80080002, device->ReadFile((dir + "/none").c_str(), back));
    // The buffer still held five bytes from the read above, so a length of 0 shows that a failed
    // read empties it and leaves no old data behind.
    EXPECT_EQ(0, back.GetLength());
    chmod((dir + "/copy.bin").c_str(), 0444);
    EXPECT_EQ(0, device->ClearReadOnly((dir + "/copy.bin").c_str()));
    EXPECT_EQ(0, access((dir + "/copy.bin").c_str(), W_OK));
    EXPECT_EQ(0, device->DeleteFile((dir + "/copy.bin").c_str()));
    EXPECT_FALSE(fs::exists(dir + "/copy.bin"));
    EXPECT_EQ(0, device->DeleteFile((dir + "/copy.bin").c_str())); // a missing file is no error

    Xe_AString special;
    EXPECT_EQ(0, device->GetSpecialFolder(0x26, special));
    EXPECT_EQ(std::string(config->GetProgramFilesFolder(0)), std::string(special));
    EXPECT_EQ(0, device->GetTempFolder(special));
    // The folder comes from the TMPDIR set in SetUp, with a closing separator added.
    EXPECT_EQ(folder + "/tmp/", std::string(special));
}

TEST_F(DevicePc, VersionsComeFromTheVersionNote) {
    Xe_AString version = "left";
    EXPECT_EQ(0, device->GetFileVersion(module.c_str(), version));
    EXPECT_STREQ("3,3,0,12", version);
    WriteFile(folder + "/plain.txt", "no version here");
    // Having no version is not an error. The result is 0 and the text is emptied, here wiping out
    // "3,3,0,12" from the first query, so a caller must look at the text and not at the result.
    // The same holds for a binary without a note and for a missing file.
    EXPECT_EQ(0, device->GetFileVersion((folder + "/plain.txt").c_str(), version));
    EXPECT_TRUE(version.IsEmpty());
    EXPECT_EQ(0, device->GetFileVersion(child.c_str(), version)); // a binary without a note
    EXPECT_TRUE(version.IsEmpty());
    EXPECT_EQ(0, device->GetFileVersion((folder + "/missing").c_str(), version));
    EXPECT_TRUE(version.IsEmpty());
}

TEST_F(DevicePc, ExecuteWaitsWithoutSpinningAndKeepsTheThreadsMessages) {
    // Static because the timer callback captures nothing and could not reach a local variable. It
    // is set to 0 again below so that a repeated run starts afresh.
    static int ticks = 0;
    ticks = 0;
    // A timer without a window calls back only when this thread dispatches its messages. Any tick
    // during Execute therefore proves that the wait keeps serving the message queue. At 20 ms per
    // tick, the child's 400 ms leave room for about 20.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) { ++ticks; });
    DWORD code = 0;
    EXPECT_EQ(0, device->Execute(child.c_str(), "exit 7 400", folder.c_str(), 1, &code));
    EXPECT_EQ(7u, code);
    EXPECT_GT(ticks, 0);
    // Stopped before the measurement below, so that the ticks add neither work nor wake-ups to it.
    KillTimer(nullptr, timer);

    // Five seconds of waiting cost the waiting process next to no processor time.
    const double before = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, device->Execute(child.c_str(), "exit 0 5000", "", 1, &code));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4900));
    // A loop that polled without sleeping would use up nearly all of the five seconds, far above
    // this limit of one second.
    EXPECT_LT(CpuSeconds() - before, 1.0);

    // Without the wait the program runs on.
    EXPECT_EQ(0, device->Execute(child.c_str(), "exit 3", "", 0, &code));
    // The child ends with 3, so a code of 0 shows that its end was not waited for.
    EXPECT_EQ(0u, code);
}

TEST_F(DevicePc, AQuitDuringTheWaitAbortsAndReachesTheHostsLoop) {
    const UINT_PTR timer =
        SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
            // The timer would otherwise fire every 50 ms and post further quits, so it removes
            // itself by the id it was called with.
            KillTimer(nullptr, id);
            PostQuitMessage(4);
        });
    // Starts at 9 so that the 0 below proves that Execute cleared the code although it was
    // aborted.
    DWORD code = 9;
    EXPECT_EQ(XE_E_ABORT, device->Execute(child.c_str(), "exit 0 3000", "", 1, &code));
    EXPECT_EQ(0u, code);
    MSG msg{};
    // GetMessageW returns 0 only for WM_QUIT. The wait inside Execute has already met the quit, so
    // it must hand it back with its exit code 4, or the host's own loop would block here and never
    // learn that it should end.
    EXPECT_EQ(0, GetMessageW(&msg, nullptr, 0, 0)); // the loop sees the quit
    EXPECT_EQ((UINT)WM_QUIT, msg.message);
    EXPECT_EQ(4u, (UINT)msg.wParam);
    KillTimer(nullptr, timer);
}

TEST_F(DevicePc, ExecuteRunsProgramsByArgumentsAndOpensDocuments) {
    // The child writes each argument it receives on a line of its own into the file named by this
    // variable.
    setenv("XE_CHILD_REPORT", (folder + "/args").c_str(), 1);
    DWORD code = 0;
    // "X.exe" names the program X; the folder is the working folder.
    EXPECT_EQ(0, device->Execute((child + ".exe").c_str(), "one \"two three\" $HOME;x", folder.c_str(), 1,
                                 &code));
    // The quoted words arrive as one argument and "$HOME;x" arrives unchanged, so the command line
    // is split into arguments but no shell expands or cuts it.
    EXPECT_EQ("one\ntwo three\n$HOME;x\n", ReadFile(folder + "/args"));

    // A document goes to the desktop's opener, alone.
    xeport::SetShellOpener(xeport::Utf8ToUtf16(child));
    WriteFile(folder + "/doc.txt", "text");
    // The report of the first run has to go, or the wait below would be satisfied by the old file
    // at once.
    fs::remove(folder + "/args");
    EXPECT_EQ(0, device->Execute((folder + "/doc.txt").c_str(), "ignored", "", 1, &code));
    // The case waits for the report itself instead of relying on Execute to have waited for the
    // opener.
    EXPECT_TRUE(XeWaitForFile(folder + "/args", 20000));
    EXPECT_EQ(folder + "/doc.txt\n", ReadFile(folder + "/args"));
    xeport::SetShellOpener(u"");

    EXPECT_EQ(XeWinError(ERROR_FILE_NOT_FOUND), device->Execute((folder + "/none").c_str(), "", "", 1, &code));
    // A name that begins with a dash is refused as an invalid argument, which is a different
    // answer from the one for a file that does not exist.
    EXPECT_EQ(XE_E_INVALIDARG, device->Execute("-x", "", "", 1, &code));
}

TEST_F(DevicePc, RegistrationRunsTheRegistrationTool) {
    const char16_t* key = u"Software\\Classes\\XeInstallerTest";
    HKEY h = nullptr;
    // The last argument chooses the direction, 1 to register and 0 to unregister. The key opened
    // next is the trace that the module's registration leaves in the current user's registry.
    ASSERT_EQ(0, device->RegisterServer(module.c_str(), 0, 1));
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &h));
    RegCloseKey(h);
    // Flag 0 unregisters: the server's rows go.
    ASSERT_EQ(0, device->RegisterServer(module.c_str(), 0, 0));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &h));
    // A file that is no server fails.
    WriteFile(folder + "/none.so", "x");
    EXPECT_EQ(XE_E_FAIL, device->RegisterServer((folder + "/none.so").c_str(), 1, 1));
}

TEST_F(DevicePc, InstallCabStartsTheCabInstallerWithItsThreeTexts) {
    // Without the installer module loaded, the program lies in the maker folder.
    const std::string maker = std::string(config->GetMakerFolder(99));
    fs::create_directories(maker);
    // create_symlink throws when the name is taken, so a link left by an interrupted run is
    // removed first. The maker folder comes from the configuration, which is also why the case
    // removes its link at the end.
    fs::remove(maker + "XeInstlr330");
    fs::create_symlink(child, maker + "XeInstlr330");
    setenv("XE_CHILD_REPORT", (folder + "/cab").c_str(), 1);
    setenv("XE_CHILD_EXIT", "1", 1);
    // InstallCab waits for the program and turns its exit code into the result: 1 becomes
    // XE_E_FAIL here, and 0 becomes success below.
    EXPECT_EQ(XE_E_FAIL, device->InstallCab("{CLSID}", "http://h/x y.cab", "3,3,0,1"));
    // The report can be read straight away because the program has ended. The address contains a
    // space and still arrives as one argument.
    EXPECT_EQ("{CLSID}\nhttp://h/x y.cab\n3,3,0,1\n", ReadFile(folder + "/cab"));
    setenv("XE_CHILD_EXIT", "0", 1);
    EXPECT_EQ(0, device->InstallCab("a", "b", "c"));
    fs::remove(maker + "XeInstlr330");
}

TEST_F(DevicePc, ShortcutsAreDesktopEntriesThatRunTheTarget) {
    const std::string links = folder + "/Start Menu/Kestrova";
    // The folder for the link does not exist yet and is made on the way. A ".LNK" ending is
    // replaced by ".desktop" whatever its case, and a name without an ending, as in the last call,
    // has ".desktop" appended. The percent and dollar signs are there because both have a meaning
    // of their own in an Exec line.
    EXPECT_EQ(0, device->CreateShortcut((links + "/x.LNK").c_str(), child.c_str(),
                                        "one \"two three\" 100% $x", "/icons/k.png", folder.c_str(),
                                        "Kestrova \"3.3\""));
    EXPECT_FALSE(fs::exists(links + "/x.LNK.desktop"));
    ASSERT_TRUE(fs::exists(links + "/x.desktop"));
    const std::string text = ReadFile(links + "/x.desktop");
    EXPECT_NE(std::string::npos, text.find("Name=Kestrova \"3.3\"\n"));
    EXPECT_NE(std::string::npos, text.find("Icon=/icons/k.png\n"));
    const size_t at = text.find("\nExec=");
    ASSERT_NE(std::string::npos, at);
    // The match starts at the line break, and "\nExec=" is 6 characters long. With at = 40 and the
    // next line break at 90, the value starts at 46 and is 90 - 40 - 6 = 44 characters long.
    const std::string exec = text.substr(at + 6, text.find('\n', at + 1) - at - 6);
    std::vector<std::string> argv;
    ASSERT_TRUE(xeport::DesktopExecArguments(exec, argv));
    ASSERT_EQ(5u, argv.size());
    EXPECT_EQ(child, argv[0]);

    // Run as a desktop runs it.
    setenv("XE_CHILD_REPORT", (folder + "/ran").c_str(), 1);
    std::vector<std::u16string> args;
    for (size_t i = 1; i < argv.size(); ++i) args.push_back(xeport::Utf8ToUtf16(argv[i]));
    // The pointers are collected only after args is complete. Taken while it was still growing,
    // they could dangle, because a growing vector moves its strings.
    std::vector<LPCWSTR> ptrs;
    for (const auto& a : args) ptrs.push_back(a.c_str());
    xeport::ProcessHandle* p = xeport::ProcessStart(xeport::Utf8ToUtf16(argv[0]).c_str(), ptrs.data(),
                                                    (int)ptrs.size());
    ASSERT_NE(nullptr, p);
    DWORD code = 0;
    EXPECT_EQ(0, xeport::ProcessWait(p, 30000, &code));
    xeport::ProcessClose(p);
    EXPECT_EQ("one\ntwo three\n100%\n$x\n", ReadFile(folder + "/ran"));

    EXPECT_EQ(0, device->CreateShortcut((links + "/plain").c_str(), child.c_str(), "", "", "", ""));
    EXPECT_TRUE(fs::exists(links + "/plain.desktop"));
}

TEST_F(DevicePc, TheProductsModuleIsFoundAndItsProcessesEnded) {
    const std::string inside = install + "bin/xe_installer_module.so";
    // Same file name as the product's copy but in a foreign folder, to show that the full path
    // decides and not the name.
    const std::string outside = folder + "/other/xe_installer_module.so";
    fs::create_directories(install + "bin");
    fs::create_directories(folder + "/other");
    fs::copy_file(module, inside, fs::copy_options::overwrite_existing);
    fs::copy_file(module, outside, fs::copy_options::overwrite_existing);

    // No process uses it yet.
    EXPECT_FALSE(device->IsModuleInUse(inside.c_str()));
    // With no process to end, KillProcesses reports a failure and not success.
    EXPECT_EQ(XE_E_FAIL, device->KillProcesses(inside.c_str()));

    DWORD user = 0, other = 0;
    xeport::ProcessHandle* a = StartLoader(child, "load", inside, user);
    xeport::ProcessHandle* b = StartLoader(child, "load", outside, other);
    ASSERT_NE(0u, user);
    ASSERT_NE(0u, other);
    Xe_ProcessList list;
    // The path is given with a backslash and must still match the file as the process has mapped
    // it.
    ASSERT_TRUE(device->FindProcesses((install + "bin\\xe_installer_module.so").c_str(), list));
    ASSERT_EQ(1u, list.size());
    // The process id is kept as decimal text, and the first of the texts is the path of the
    // program.
    EXPECT_EQ(std::to_string(user), std::string(list[0].id));
    EXPECT_EQ(child, std::string(*list[0].texts.GetItem(0)));
    // A bare name or a file outside the product's folders matches nothing, not even
    // what every process maps.
    EXPECT_FALSE(device->IsModuleInUse("xe_installer_module.so"));
    EXPECT_FALSE(device->IsModuleInUse("libc.so.6"));
    EXPECT_FALSE(device->IsModuleInUse(outside.c_str()));
    // As text this path begins with the install folder, but its ".." steps lead out again, so
    // comparing the beginning of the raw path would not be enough.
    EXPECT_FALSE(device->IsModuleInUse((install + "../../../other/xe_installer_module.so").c_str()));

    EXPECT_EQ(0, device->KillProcesses(inside.c_str()));
    // The process must be gone by the time KillProcesses returns, since the caller wants to
    // replace the file next.
    EXPECT_TRUE(xeport::ProcessHasEnded(user));
    EXPECT_FALSE(xeport::ProcessHasEnded(other)); // the same name in another folder
    xeport::ProcessClose(a);
    xeport::ProcessClose(b);
}

TEST_F(DevicePc, AProcessIgnoringTheEndRequestIsEndedByForce) {
    const std::string inside = install + "stubborn.so";
    fs::copy_file(module, inside, fs::copy_options::overwrite_existing);
    DWORD pid = 0;
    xeport::ProcessHandle* p = StartLoader(child, "stubborn", inside, pid);
    ASSERT_NE(0u, pid);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, device->KillProcesses(inside.c_str()));
    // The limit covers both stages, the request that this child ignores and the forced end that
    // follows.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(xeport::ProcessHasEnded(pid));
    DWORD code = 0;
    EXPECT_EQ(0, xeport::ProcessWait(p, 5000, &code));
    // A process ended by a signal reports 128 plus the signal number, so SIGKILL, which is 9,
    // gives 137. This proves that the child did not leave by itself.
    EXPECT_EQ(128u + SIGKILL, code);
    xeport::ProcessClose(p);
}

DWORD g_hangPid = 0;
// Atomic because the hook counts on the guard thread while the case reads from its own thread.
std::atomic<int> g_hangCalls{0};
// Outlives the guard thread it holds back.
xeport::ClockEvent& Release() {
    static auto* release = new xeport::ClockEvent;
    return *release;
}

TEST_F(DevicePc, AModuleListingThatHangsCostsOneWaitAndIsNotAskedAgain) {
    // A copy of the child of its own, so that the skip list it joins spares the others.
    const std::string hanging = folder + "/xe_installer_hanging";
    fs::copy_file(child, hanging);
    // The copied program no longer lies beside the libraries it was built with, so the loader is
    // pointed to their folder, but only until the child has started.
    const std::string bin = XePeerProgram("");
    setenv("LD_LIBRARY_PATH", bin.c_str(), 1);
    const std::string inside = install + "used.so";
    fs::copy_file(module, inside, fs::copy_options::overwrite_existing);
    DWORD pid = 0;
    xeport::ProcessHandle* p = StartLoader(hanging, "load", module, pid); // not the product's copy
    unsetenv("LD_LIBRARY_PATH");
    ASSERT_NE(0u, pid);

    // The event is shared by the whole process and may still be set from an earlier run, in which
    // case the hook would not hang at all.
    Release().Reset();
    g_hangPid = pid;
    g_hangCalls = 0;
    xeport::SetModuleSnapshotHook([](DWORD id) {
        // Every other process is listed normally, so the whole delay measured below comes from
        // this one.
        if (id != g_hangPid) return;
        ++g_hangCalls;
        // The limit of 60 seconds lets the thread go even if the case stops before it sets the
        // event.
        Release().Wait(60000, xeport::WaitClock::System);
    });
    Xe_ProcessList list;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(device->FindProcesses(inside.c_str(), list));
    auto spent = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the search really waited for the hanging listing. The upper one
    // lies far below the hook's 60 seconds, so the search must have given up on it by itself.
    EXPECT_GE(spent, std::chrono::milliseconds(2900));
    EXPECT_LT(spent, std::chrono::milliseconds(20000));
    EXPECT_EQ(1, g_hangCalls.load());

    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(device->FindProcesses(inside.c_str(), list));
    // Less than the shortest time accepted for the first search, so no second wait can have taken
    // place.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
    EXPECT_EQ(1, g_hangCalls.load()); // that process is not asked again

    Release().Set(); // the guard thread left behind ends now
    xeport::SetModuleSnapshotHook(nullptr);
    // Comes after the event is set, so that the blocked thread can leave the hook before the guard
    // is stopped.
    XeGuardStop();
    xeport::ProcessClose(p);
}

TEST_F(DevicePc, AReplacedFileWaitsForTheNextStart) {
    WriteFile(folder + "/new.so", "new");
    WriteFile(folder + "/in-use.so", "old");
    EXPECT_EQ(0, device->ReplaceFileAtReboot((folder + "/new.so").c_str(), (folder + "/in-use.so").c_str()));
    // Nothing changes at the time of the call. The replacement is only noted as a pair whose
    // second part is the target, and ApplyPendingMoves carries it out.
    EXPECT_EQ("old", ReadFile(folder + "/in-use.so"));
    const auto moves = xeport::PendingMoves();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(folder + "/in-use.so", moves.back().second);
    EXPECT_GE(xeport::ApplyPendingMoves(), 1);
    EXPECT_EQ("new", ReadFile(folder + "/in-use.so"));
    EXPECT_TRUE(fs::exists(folder + "/new.so")); // a copy was moved, not the source
    EXPECT_TRUE(xeport::PendingMoves().empty());
    EXPECT_FALSE(device->ShutdownSystem(1));
}

TEST(SystemHelpers, ElevationGroupsAndPaths) {
    EXPECT_EQ(geteuid() == 0, XeIsElevatedProcess());
    // Only root is sure to count as an administrator. Another user may or may not belong to such a
    // group, so nothing is claimed for one.
    if (geteuid() == 0) {
        EXPECT_TRUE(XeIsAdministratorsGroup());
    }
    EXPECT_FALSE(XeIsPowerUsersGroup());
    EXPECT_FALSE(XeIsProtectedModeProcess());
    EXPECT_TRUE(XeIsVistaOrLater());
    EXPECT_TRUE(XeIsWinNT());
    // Replaces the version that the helpers see. The third number is the platform, 2 for the NT
    // line and 1 for the 9x line, so 5.0 stands for Windows 2000 and 4.10 for Windows 98.
    XeSetWindowsVersionAnswer(5, 0, 2);
    EXPECT_TRUE(XeIsNTBeforeXP());
    EXPECT_FALSE(XeIsVistaOrLater());
    // Holds for root as well: under a version before Vista, no process counts as elevated.
    EXPECT_FALSE(XeIsElevatedProcess());
    XeSetWindowsVersionAnswer(4, 10, 1);
    EXPECT_TRUE(XeIsWin9x());
    // Three zeros end the pretence. It applies to the whole process and would otherwise change the
    // answers in later cases.
    XeSetWindowsVersionAnswer(0, 0, 0);
    EXPECT_FALSE(XeIsNTBeforeXP());

    // A last part counts as a file only if it has an extension. "/a/b" is therefore all folder,
    // while "/a/b/x.txt" splits into "/a/b" and "x.txt", and the separator between them belongs to
    // neither.
    struct Split {
        const char* path;
        const char* folder;
        const char* file;
    } splits[] = {
        {"/a/b", "/a/b", ""}, {"x.txt", "", "x.txt"}, {"/a/b/x.txt", "/a/b", "x.txt"},
        {"C:\\a\\x.dll", "C:\\a", "x.dll"}, {"", "", ""},
    };
    for (const Split& s : splits) {
        Xe_AString folder, file;
        XeSplitPath(s.path, folder, file);
        // An empty text is compared as "" directly, so that no std::string is built from whatever
        // an empty Xe_AString converts to.
        EXPECT_EQ(std::string(s.folder), folder.IsEmpty() ? "" : std::string(folder)) << s.path;
        EXPECT_EQ(std::string(s.file), file.IsEmpty() ? "" : std::string(file)) << s.path;
    }
    Xe_AString joined = "/a";
    XeJoinPath(joined, "/b");
    EXPECT_STREQ("/a/b", joined);
    joined = "/a/";
    // The folder ends in a separator and the name begins with one, and only one of the two may
    // remain. Either kind of slash counts.
    XeJoinPath(joined, "\\b");
    EXPECT_STREQ("/a/b", joined);
    joined = "/a/";
    XeJoinPath(joined, "//b");
    EXPECT_STREQ("/a//b", joined); // one separator dropped
}

} // namespace
