// The form operations that reach the application level: host notifications, message
// boxes, clipboard, registry values, the shell and sounds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>

#include <sys/stat.h>

#include <xeport/clipboard.h>
#include <xeport/mmsystem.h>
#include <xeport/msgbox.h>
#include <xeport/shellexec.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_Registry.h"
#include "global_test_util.h"
#include "recording_host.h"

namespace {

namespace fs = std::filesystem;

// Makes the inherited m_strFormURL public through a using-declaration, so that a test can assign
// the URL directly and then look for it in what the host receives. Everything else behaves as in
// RecordingGlobal.
class Global : public RecordingGlobal {
public:
    using Xe_Container::m_strFormURL;
};

// Ties a global to a recording host for the length of one test. Members are destroyed in reverse
// order, so host goes before global; TearDown therefore detaches the handler first, or global
// would hold a pointer to a dead host while it is being destroyed. A test may detach or reattach
// the host itself in between.
struct HostServices : ::testing::Test {
    Global global;
    RecordingHost host;
    void SetUp() override { global.SetEventHandler(&host); }
    void TearDown() override { global.SetEventHandler(nullptr); }
};

TEST_F(HostServices, MessagesAreBracketedByTheHostsLock) {
    // The alert is expected to carry this URL in first place. The confirm further down carries the
    // application title instead, although the URL is still set by then.
    global.m_strFormURL = u"http://h/start.xml";
    global.Alert(u"hi");
    host.confirmResult = Xe_Variant((LONG)1);
    Xe_Variant answer;
    global.m_strAppTitle = u"App";
    global.Confirm(u"sure?", answer);
    // The whole sequence is compared, so an extra, missing or reordered notification fails as
    // well. Each message has its own lock and unlock pair; the two do not share one.
    const std::vector<std::string> expected = {
        "OnLock(1)", "OnAlert(http://h/start.xml,hi)", "OnLock(0)",
        "OnLock(1)", "OnConfirm(App,sure?,1)",          "OnLock(0)"};
    EXPECT_EQ(expected, host.calls);
    EXPECT_EQ(1, answer.ToString() == Xe_WString(u"1"));
}

TEST_F(HostServices, AConfirmWithoutTitleOrUrlIsTitledWithTheProductName) {
    Xe_Variant answer;
    global.Confirm(u"sure?", answer);
    // Ends the test before calls[1] is read from a list that is too short. The three entries are
    // the lock, the confirm and the unlock, hence index 1 below.
    ASSERT_EQ(3u, host.calls.size());
    // rfind with start position 0 can only match at the beginning, so this is a prefix test; the
    // last argument of the notification is left open.
    EXPECT_EQ(0u, host.calls[1].rfind("OnConfirm(Kestrova,sure?", 0));
}

TEST_F(HostServices, WithoutAHostNothingIsNotifiedAndWindowsAreRefused) {
    global.SetEventHandler(nullptr);
    Xe_Variant result;
    // The refusal value differs by operation: AddFrame answers 0 where the other three answer -1,
    // so a caller cannot test for one common value.
    EXPECT_EQ(-1, global.ArrangeWindow(u"Cascade"));
    EXPECT_EQ(-1, global.NewWindow(u"w", u"a.xml", u"", 1, 1, u"", 0, 0, result));
    EXPECT_EQ(0, global.AddFrame(u"f", u"a.xml", 0, 0, 1, 1, u"", 0, 0, u"", result));
    EXPECT_EQ(-1, global.GetPlatformInfo(Xe_Variant(), Xe_Variant(), result));
    global.ChangeDisplayType(u"Large");
    EXPECT_TRUE(host.calls.empty());
    // The same call is repeated with the host back in place, which shows that it does notify when
    // there is somebody to tell.
    global.SetEventHandler(&host);
    global.ChangeDisplayType(u"Large");
    EXPECT_EQ(std::vector<std::string>{"OnChangedGlobalInfo(VIEWDISPLAY,Large)"}, host.calls);
}

TEST_F(HostServices, AnInitErrorGoesToTheHostOrToAMessageBox) {
    tag_XE_ERRORMSG record;
    record.nCode = (int)0x83b03001;
    record.strMessage = u"bad";
    global.InitError(&record, 0);
    ASSERT_EQ(1u, host.calls.size());
    EXPECT_EQ(0u, host.calls[0].find("OnError("));

    // Stands in for a real message box: the service takes a plain function and a context pointer,
    // so the caption is copied out through the context. Answering IDOK at once keeps the test from
    // waiting for a user.
    struct Box {
        static int Answer(void* context, const xeport::MessageBoxRequest* request) {
            *static_cast<std::u16string*>(context) = request->caption;
            return IDOK;
        }
    };
    std::u16string caption;
    // The installed context points at the local caption, so the service has to be replaced again
    // before this test returns.
    auto before = xeport::SetMessageBoxService(&Box::Answer, &caption, nullptr);
    global.SetEventHandler(nullptr);
    global.InitError(&record, 0);
    xeport::SetMessageBoxService(before, nullptr, nullptr);
    EXPECT_EQ(u"Error For Initilze!", caption);
}

// ---- clipboard

TEST_F(HostServices, ClipboardFormatsAreNamedExactly) {
    ManagerSettings settings;
    settings.m.m_nTraceMode = 1;
    // Starts from an empty clipboard; otherwise the format count of 0 below could fail on data
    // that was there before.
    ASSERT_EQ(1, global.ClearClipboard());
    const Xe_Variant text(Xe_WString(u"a,b"));
    // Format names are case-sensitive. An unknown one still answers 1, so the return value does
    // not reveal it; only the report and the unchanged format count do.
    EXPECT_EQ(1, global.SetClipboard(u"cf_text", &text));
    EXPECT_TRUE(global.Reported((int)0x83b03060));
    EXPECT_EQ(0, CountClipboardFormats());

    EXPECT_EQ(1, global.SetClipboard(u"CF_TEXT", &text));
    const Xe_Variant csv(Xe_WString(u"1,2"));
    EXPECT_EQ(1, global.SetClipboard(u"CF_CSV", &csv));
    // Both stay: the clipboard is not emptied between them.
    Xe_Variant back;
    EXPECT_EQ(1, global.GetClipboard(u"CF_TEXT", back));
    EXPECT_EQ(u"a,b", std::u16string((const WCHAR*)back.ToString()));
    EXPECT_EQ(1, global.GetClipboard(u"CF_CSV", back));
    EXPECT_EQ(u"1,2", std::u16string((const WCHAR*)back.ToString()));
    // No call stored anything under this name. The answer is the text set as CF_TEXT, not the CSV
    // text that was set after it.
    EXPECT_EQ(1, global.GetClipboard(u"CF_UNICODETEXT", back));
    EXPECT_EQ(u"a,b", std::u16string((const WCHAR*)back.ToString()));
}

TEST_F(HostServices, EightBitClipboardTextIsInTheLocaleCodePage) {
    // Keeps the code page in force until now, so that it can be put back at the end. In code page
    // 949 the one character U+D55C becomes the two bytes C7 D1, followed by the terminating zero.
    const unsigned before = XeSetLocaleCP(949);
    global.ClearClipboard();
    const Xe_Variant text(Xe_WString(u"\uD55C"));
    global.SetClipboard(u"CF_TEXT", &text);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(nullptr, data);
    // Read as unsigned char, because 0xC7 in a signed char would compare as a negative number. The
    // handle belongs to the clipboard, so it is unlocked afterwards but not freed.
    const unsigned char* p = static_cast<const unsigned char*>(GlobalLock(data));
    EXPECT_EQ(0xC7, p[0]);
    EXPECT_EQ(0xD1, p[1]);
    EXPECT_EQ(0, p[2]);
    GlobalUnlock(data);
    CloseClipboard();
    XeSetLocaleCP(before);
}

TEST_F(HostServices, AHeldClipboardAnswersZero) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    bool held = false;
    // The worker is joined before the clipboard is closed, so both attempts run while this thread
    // holds it. The join also makes the plain bool fit to read here. It becomes true only if
    // setting and clearing both answered 0.
    std::thread([&] {
        const Xe_Variant text(Xe_WString(u"x"));
        held = global.SetClipboard(u"CF_TEXT", &text) == 0 && global.ClearClipboard() == 0;
    }).join();
    CloseClipboard();
    EXPECT_TRUE(held);
}

// ---- registry values

struct RegistryValues : HostServices {
    static std::u16string Path(const char16_t* leaf) {
        return std::u16string(u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\") + leaf;
    }
    // Writes through CRegistry rather than through the global, so the reading test does not depend
    // on SetRegistryValue. A failed ASSERT here leaves only this helper, not the test that called
    // it.
    static void Put(const char16_t* leaf, const char16_t* name, const char16_t* value) {
        CRegistry key;
        ASSERT_EQ(1, key.CreateKey(CRegistry::currentUser, Path(leaf).c_str()));
        key.SetValue(name, value);
    }
    // A key that cannot be opened and a value that is absent or empty all come back as an empty
    // string, so callers cannot tell these cases apart.
    static std::u16string Read(const char16_t* leaf, const char16_t* name) {
        CRegistry key;
        Xe_WString text;
        if (key.OpenKey(CRegistry::currentUser, Path(leaf).c_str())) key.GetValue(name, text);
        return text.IsEmpty() ? u"" : (const WCHAR*)text;
    }
};

TEST_F(RegistryValues, ReadingFallsBackToTheCommonKey) {
    // Three cases follow: "Only" exists just under Settings and is found there, "Both" exists in
    // both places and the host's own value wins, and "None" exists in neither and reads as empty.
    global.m_strHostKey = u"App1";
    Put(u"Settings", u"Only", u"common");
    Put(u"App1", u"Both", u"own");
    Put(u"Settings", u"Both", u"common");
    EXPECT_EQ(u"common", std::u16string((const WCHAR*)global.GetRegistryValue(u"Only")));
    EXPECT_EQ(u"own", std::u16string((const WCHAR*)global.GetRegistryValue(u"Both")));
    EXPECT_TRUE(global.GetRegistryValue(u"None").IsEmpty());
}

TEST_F(RegistryValues, WritesGoToThePlainHostKeyOnly) {
    global.m_strHostKey = u"App2";
    EXPECT_EQ(1, global.SetRegistryValue(u"Color", u"red"));
    EXPECT_EQ(u"red", Read(u"App2", u"Color"));
    // Each of these host keys is refused: the common key's own name, its other spelling in lower
    // case, a relative path leading to it, a name with a slash, and no name. Reads under other
    // host keys fall back to Settings, so a value written there would show up for them too.
    for (const char16_t* key : {u"Settings", u"settings", u"..\\Settings", u"a/b", u""}) {
        SCOPED_TRACE(RecordingHost::Text(key));
        global.m_strHostKey = key;
        EXPECT_EQ(0, global.SetRegistryValue(u"ComponentPath", u"/tmp/evil"));
        // The answer 0 alone would not prove that nothing was stored, so the common key is looked
        // at as well.
        EXPECT_EQ(u"", Read(u"Settings", u"ComponentPath"));
    }
}

// ---- the shell

struct Opener : HostServices {
    // Replaces the shell opener with a script that writes down its arguments, so tests can check
    // what would have been opened. The script runs as a separate process, which is why results are
    // fetched by polling in Calls.
    fs::path dir, log;
    void SetUp() override {
        HostServices::SetUp();
        // The variable must be set, as its value goes straight into a path.
        dir = fs::path(getenv("XDG_RUNTIME_DIR")) / "opener";
        fs::create_directories(dir);
        log = dir / "calls.txt";
        // Lines left by an earlier test would otherwise count towards the number Calls waits for.
        fs::remove(log);
        // Each recorded line holds the argument count and then every argument, each followed by a
        // bar, because printf repeats its format for every operand. A single target x gives
        // "1|x|".
        const fs::path script = dir / "record.sh";
        // One append a call: openers started together must not interleave their lines.
        std::ofstream(script) << "#!/bin/sh\nline=$(printf '%s|' \"$#\" \"$@\")\nprintf '%s\\n' "
                                 "\"$line\" >> '"
                              << log.string() << "'\n";
        chmod(script.c_str(), 0700);
        xeport::SetShellOpener(script.u16string());
    }
    void TearDown() override {
        xeport::SetShellOpener(u"");
        HostServices::TearDown();
    }
    // The recorder's lines, once it has written count of them.
    std::vector<std::string> Calls(size_t count) {
        std::vector<std::string> lines;
        // Up to 500 rounds with 10 ms pauses, about five seconds. The file is read anew each
        // round, and on a timeout the lines found so far are returned, so the caller's comparison
        // fails and shows them.
        for (int i = 0; i < 500 && lines.size() < count; ++i) {
            lines.clear();
            std::ifstream in(log);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return lines;
    }
};

TEST_F(Opener, ExecHandsTheTargetAsTheOpenersOneArgument) {
    Xe_Variant result;
    // The blanks and the semicolon would split the target if a shell interpreted it. The leading 1
    // in the expected line shows that it arrived as one argument.
    global.Exec(Xe_Variant(Xe_WString(u"/tmp/a b.txt; rm -rf x")), result);
    EXPECT_EQ(std::vector<std::string>{"1|/tmp/a b.txt; rm -rf x|"}, Calls(1));
}

TEST_F(Opener, TargetsThatCouldStartOtherProgramsOpenNothing) {
    Xe_Variant result;
    for (const char16_t* target : {u"smb://h", u"-x", u"--help", u"javascript:alert(1)", u""})
        global.Exec(Xe_Variant(Xe_WString(target)), result);
    // ExecBR takes URLs only.
    global.ExecBR(Xe_Variant(Xe_WString(u"/etc/passwd")), result);
    // The two accepted targets come after the refused ones and give Calls something to wait for;
    // an empty log alone could also mean that an opener has not written yet.
    global.ExecBR(Xe_Variant(Xe_WString(u"https://h/x?a=1")), result);
    global.Exec(Xe_Variant(Xe_WString(u"mailto:a@h")), result);
    const std::vector<std::string> expected = {"1|https://h/x?a=1|", "1|mailto:a@h|"};
    std::vector<std::string> calls = Calls(2);
    // The openers are independent processes and may write in either order, so the lines are sorted
    // to match the expected list.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(expected, calls);
}

TEST(ShellExecute, OnlyTheOpenVerbIsKnown) {
    // ShellExecuteW reports failure as a small number in the returned HINSTANCE, so the error code
    // is widened to pointer size before the cast.
    EXPECT_EQ((HINSTANCE)(UINT_PTR)SE_ERR_NOASSOC,
              ShellExecuteW(nullptr, u"print", u"/tmp/x", nullptr, nullptr, SW_SHOWDEFAULT));
    // A missing opener program is reported by the call itself, not lost in the background.
    xeport::SetShellOpener(u"/nonexistent/opener");
    EXPECT_EQ((HINSTANCE)(UINT_PTR)SE_ERR_FNF,
              ShellExecuteW(nullptr, u"open", u"/tmp/x", nullptr, nullptr, SW_SHOWDEFAULT));
    xeport::SetShellOpener(u"");
}

// ---- sound

void WriteWav(const fs::path& path, int samples) {
    // Writes a mono, 16-bit PCM file at 8000 samples a second. The numbers are written in the
    // machine's own byte order, which matches the format on a little-endian machine.
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size counts everything after this field: 4 bytes for "WAVE", 24 for the fmt chunk,
    // 8 for the data header, then two bytes a sample. For 80000 samples that is 160036.
    u32(36 + samples * 2);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    // Bytes per second: 8000 samples of 2 bytes each. It has to change together with the rate
    // above and the block size below.
    u32(16000);
    u16(2);
    u16(16);
    out << "data";
    u32(samples * 2);
    // A rising ramp that wraps in 16 bits: sample 1771 is 65527, and 1772 would be 65564 and
    // becomes 28.
    for (int i = 0; i < samples; ++i) u16((uint16_t)(i * 37));
}

TEST_F(HostServices, PlayQueuesAWavAndReturns) {
    const fs::path wav = fs::path(getenv("XDG_RUNTIME_DIR")) / "beep.wav";
    // 80000 samples last ten seconds, so sound is still queued when the next check asks for it.
    WriteWav(wav, 80000);
    global.Play(Xe_WString(wav.u16string().c_str()));
    EXPECT_LT(0u, xeport::QueuedSoundBytes());
    // A null sound name stops what is playing, which must also empty the queue.
    sndPlaySoundW(nullptr, 0);
    EXPECT_EQ(0u, xeport::QueuedSoundBytes());
    const fs::path bad = fs::path(getenv("XDG_RUNTIME_DIR")) / "bad.wav";
    std::ofstream(bad) << "RIFF not a wave";
    // The file is rejected before the call returns, even though SND_ASYNC leaves the playing
    // itself to the background.
    EXPECT_FALSE(sndPlaySoundW(bad.u16string().c_str(), SND_ASYNC));
}

// The application level has no window: operations that need one answer fixed values and
// never reach the host, whatever a form would have done.
TEST_F(HostServices, WindowOperationsGiveFixedAnswersWithoutTheHost) {
    // The calls go through the base class, the interface that containers share.
    Xe_Container& c = global;
    Xe_Variant out;
    // Every answer is cast to long so that different return types fit one table. Operations that
    // return a pointer or handle are reduced to a comparison with null, so 0 in those rows means
    // that nothing was returned.
    const struct {
        const char* name;
        std::function<long()> call;
        long answer;
    } cases[] = {
        {"ClickDefaultComponent", [&] { return (long)c.ClickDefaultComponent(nullptr); }, -1},
        {"ClickEscapeComponent", [&] { return (long)c.ClickEscapeComponent(nullptr); }, -1},
        {"GetHScroll", [&] { return (long)c.GetHScroll(); }, -1},
        {"GetVScroll", [&] { return (long)c.GetVScroll(); }, -1},
        {"ClientToScreenX", [&] { return (long)c.ClientToScreenX(nullptr, 5); }, -1},
        {"ClientToScreenY", [&] { return (long)c.ClientToScreenY(nullptr, 5); }, -1},
        {"ScreenToClientX", [&] { return (long)c.ScreenToClientX(nullptr, 5); }, -1},
        {"ScreenToClientY", [&] { return (long)c.ScreenToClientY(nullptr, 5); }, -1},
        {"GetCurrentMonitor", [&] { return (long)c.GetCurrentMonitor(); }, -1},
        {"GetLastComponent", [&] { return (long)(c.GetLastComponent(0) != nullptr); }, 0},
        {"GetFirstComponent", [&] { return (long)(c.GetFirstComponent(0) != nullptr); }, 0},
        {"GetNextComponent", [&] { return (long)(c.GetNextComponent(1) != nullptr); }, 0},
        {"GetPrevComponent", [&] { return (long)(c.GetPrevComponent(1) != nullptr); }, 0},
        {"GetCurrentComponent", [&] { return (long)(c.GetCurrentComponent(0) != nullptr); }, 0},
        {"GetFocusedHwnd", [&] { return (long)(c.GetFocusedHwnd() != nullptr); }, 0},
        {"GetDefaultHandle", [&] { return (long)(c.GetDefaultHandle() != nullptr); }, 0},
        {"IsValidPopupWindow", [&] { return (long)c.IsValidPopupWindow(&global); }, 0},
        {"GetPopupWindowContext",
         [&] { return (long)(c.GetPopupWindowContext(Xe_WString(u"p")) != nullptr); }, 0},
        {"FireContainerStatus", [&] { return (long)c.FireContainerStatus(XE_CONTAINER_STARTED); }, 0},
        {"Close", [&] { return (long)c.Close(Xe_Variant((LONG)1)); }, 0},
        {"SetScroll", [&] { return (long)c.SetScroll(3, 4); }, 0},
        {"SaveScreen", [&] { return (long)c.SaveScreen(nullptr, out); }, 0},
        {"ExecProcess", [&] { return (long)c.ExecProcess(u"/bin/true", u""); }, 0},
        {"OnAfterLoadCompleted", [&] { return (long)c.OnAfterLoadCompleted(nullptr, nullptr); }, 0},
        {"PrintScreen", [&] { return (long)c.PrintScreen(nullptr, out); }, 0},
        {"SetWaitCursor", [&] { return (long)c.SetWaitCursor(1); }, 1},
        {"GetPopupWindowVarType", [&] { return (long)c.GetPopupWindowVarType(u"x"); }, 1000},
    };
    for (const auto& row : cases) EXPECT_EQ(row.answer, row.call()) << row.name;

    // These calls have no result to compare; what counts is that they return and that the host's
    // record is still empty afterwards.
    c.SetFocuseHwnd(nullptr);
    c.SetPoint(1, 2);
    c.SetStatus(u"status");
    c.SetTitle(u"title");
    c.SetTimer(Xe_Variant((LONG)1), Xe_Variant((LONG)10));
    c.KillTimer(Xe_Variant((LONG)1));
    c.SetCapture();
    c.ReleaseCapture();
    c.ConnectOptionDialog(out);
    c.GoURL(Xe_Variant(u"http://h/x"), out);
    c.InitWindowRect();
    c.TrackPopupMenu(u"ds", u"l", u"i", u"t", u"s", u"m", 0, 0, u"cb", Xe_Variant(), 0, 0);
    EXPECT_TRUE(host.calls.empty());
    // The table passed XE_CONTAINER_STARTED to FireContainerStatus, yet the load state must not
    // have moved.
    EXPECT_EQ(XE_CONTAINER_IDLE, global.GetLoadState());
}

TEST_F(HostServices, AFontIsFoundOnlyInTheProcessCache) {
    Xe_FontInfo info;
    info.m_strFace = u"Arial";
    info.m_nSize = 9;
    Xe_PlatformGlobalMng* manager = Xe_PlatformGlobal::GetPlatformGlobalMng();
    ASSERT_NE(nullptr, manager);
    // Both fonts in this test are made from the same description, so the different lookup results
    // can only come from where each was created, not from face or size.
    HFONT cached = manager->m_fontItems.CreateFontW(info);
    ASSERT_NE(nullptr, cached);
    const Xe_FontInfo* found = global.GetFindFontInfo(cached);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(u"Arial", std::u16string((const WCHAR*)found->m_strFace));
    // A font made outside the cache is not one of its fonts.
    HFONT own = global.CreateFontW(info);
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(nullptr, global.GetFindFontInfo(own));
    EXPECT_EQ(nullptr, global.GetFindFontInfo(nullptr));
    // Each font goes back to its maker: this one to the global, the cached one to the manager's
    // cache.
    global.DestroyFont(own);
    manager->m_fontItems.DestroyFont(cached);
}

} // namespace
