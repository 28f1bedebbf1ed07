// The functions that reach other processes: ExecProcEx starting test programs, the
// single-instance rule between processes, and the migration-list broadcast to a
// window of another process and past receivers that hang.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <xeport/process.h>
#include <xeport/processmsg.h>
#include <xeport/user.h>

#include "plugins/XeKvpApi/XeKvpExtApi.h"
#include "XePlatformLib/Xe_Registry.h"
#include "kvp_windows.h"
#include "kvp_test_util.h"
#include "xe_bin_dir.h"
#include "xe_peer.h"
#include "xe_temp_dir.h"

using namespace kvptest;

namespace {

// A file that can't be opened gives an empty list, because the first getline fails at once. A test
// program that never wrote its file therefore shows up as a failed comparison.
std::vector<std::string> Lines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The test programs' folder first on PATH, and the file argecho writes to.
class KvpExec : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        // The text is copied before setenv below, which may invalidate the pointer from getenv. A
        // null pointer has to be replaced because std::string can't be built from one.
        saved = path ? path : "";
        programs = xeport::Utf16ToUtf8(XeBinDir()) + "/kvp_progs";
        // The folder goes in front so that a bare name such as argecho finds the test program
        // before one of the same name further along PATH.
        setenv("PATH", (programs + ":" + saved).c_str(), 1);
        echo = temp.Path() + "/argv.txt";
        setenv("ARGECHO_OUT", echo.c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", saved.c_str(), 1);
        unsetenv("ARGECHO_OUT");
    }
    // Reading removes the file, so a later call that starts nothing can't pass on the lines of an
    // earlier one. It is read right after ExecProcEx returns, so the call must have waited for the
    // child to end.
    std::vector<std::string> Echoed() {
        std::vector<std::string> lines = Lines(echo);
        std::remove(echo.c_str());
        return lines;
    }
    XeTempDir temp;
    std::string saved, programs, echo;
    Module module;
    Caller caller;
};

TEST_F(KvpExec, TheChildSeesTheCommandLineAWindowsProgramWould) {
    Xe_Variant result;
    // The argument line already begins with the program's name, so the child gets argecho once, as
    // its argv[0], and not a second time as an argument.
    EXPECT_EQ(0, module.Call(u"ExecProcEx", &caller, {V(u"argecho"), V(u"argecho x.txt")}, result));
    EXPECT_EQ("0", Utf8(result));
    EXPECT_EQ((std::vector<std::string>{"argecho", "x.txt"}), Echoed());

    const std::u16string full = xeport::Utf8ToUtf16(programs + "/argecho");
    // Here the line is just -v and doesn't name the program, so the program's path is put in front
    // and becomes argv[0].
    EXPECT_EQ(0, module.Call(u"ExecProcEx", &caller, {V(full), V(u"-v")}, result));
    EXPECT_EQ((std::vector<std::string>{programs + "/argecho", "-v"}), Echoed());

    // Without an argument line the program's quoted name is all there is.
    EXPECT_EQ(0, module.Call(u"ExecProcEx", &caller, {V(u"argecho")}, result));
    EXPECT_EQ((std::vector<std::string>{"argecho"}), Echoed());

    // Without a program the line names it.
    EXPECT_EQ(0, module.Call(u"ExecProcEx", &caller, {V(u""), V(u"exitwith 3")}, result));
    // The child's exit code comes back as an integer variant: exitwith 3 gives 3, while the call
    // itself returns 0.
    EXPECT_EQ(XE_VAR_INTEGER, result.vt);
    EXPECT_EQ("3", Utf8(result));
    EXPECT_TRUE(caller.reports.empty());
}

TEST_F(KvpExec, AProgramThatCannotRunIsReported) {
    // The preset text tells two failures apart: a program that can't start replaces it with null,
    // while wrong arguments, tested further down, leave it as it was.
    Xe_Variant result = V(u"kept");
    EXPECT_EQ((LONG)0x83b01201, module.Call(u"ExecProcEx", &caller, {V(u"kvpnosuchprogram"), V(u"-x")}, result));
    EXPECT_EQ(XE_VAR_NULL, result.vt);
    EXPECT_EQ((LONG)0x83b01201, module.Call(u"ExecProcEx", &caller, {V(u""), V(u"kvpnosuchprogram")}, result));
    // After the code come the program and the command line, parted by a comma. In the first report
    // the line is built from the quoted name and -x; in the second the program is empty, so the
    // text begins with the comma.
    EXPECT_EQ((std::vector<std::string>{"0x83b01201:kvpnosuchprogram,\"kvpnosuchprogram\" -x",
                                        "0x83b01201:,kvpnosuchprogram"}),
              caller.reports);
    result = V(u"kept");
    EXPECT_EQ(kArgumentError, module.Call(u"ExecProcEx", &caller, {}, result));
    EXPECT_EQ("kept", Utf8(result));
    EXPECT_EQ("0x83b01008:[ExtAPI:KvpExtApi],ExecProcEx(strExec[,strArgument]])", caller.reports.back());
    // With the log mode at 0 the same error is still returned but not reported, so the count stays
    // at 3: two failed starts and one argument error.
    caller.logMode = 0;
    EXPECT_EQ((LONG)0x83b01201, module.Call(u"ExecProcEx", &caller, {V(u"kvpnosuchprogram")}, result));
    EXPECT_EQ(3u, caller.reports.size());
}

// ---- the single-instance rule between processes

xeport::ProcessHandle* StartPeer(std::initializer_list<std::string> args) {
    const std::u16string program = xeport::Utf8ToUtf16(XePeerProgram("kvp_peer"));
    std::vector<std::u16string> texts;
    for (const std::string& a : args) texts.push_back(xeport::Utf8ToUtf16(a));
    // These pointers lead into the strings of texts, so they are taken in a second loop, once
    // texts has stopped growing. A push_back after that could move the strings and leave the
    // pointers dangling.
    std::vector<LPCWSTR> argv;
    for (const std::u16string& t : texts) argv.push_back(t.c_str());
    return xeport::ProcessStart(program.c_str(), argv.data(), (int)argv.size());
}

// Waits up to 60 seconds and returns the exit code, or -1 if the wait didn't succeed. The handle
// is closed in both cases, so the caller must not use it again.
int EndPeer(xeport::ProcessHandle* peer) {
    DWORD code = 99;
    const int waited = xeport::ProcessWait(peer, 60000, &code);
    xeport::ProcessClose(peer);
    return waited == 0 ? (int)code : -1;
}

TEST(KvpOnlyOneProcesses, TheFirstProcessOfAKeyHoldsItUntilItEnds) {
    XeTempDir temp;
    {
        // The key is created before a peer starts, and the block ends this object's life before
        // the first one runs.
        CRegistry key;
        ASSERT_TRUE(key.CreateKey(CRegistry::currentUser,
                                  u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\KvpShared"));
    }
    const std::string first = temp.Path() + "/first", second = temp.Path() + "/second",
                      third = temp.Path() + "/third", release = temp.Path() + "/release";
    xeport::ProcessHandle* holder = StartPeer({"onlyone", "KvpShared", first, release});
    ASSERT_NE(nullptr, holder);
    std::string text;
    // The holder's file must exist before the second peer starts; otherwise the two would race for
    // the key and either could come first.
    ASSERT_TRUE(XeWaitForFile(first, 30000, &text));
    EXPECT_EQ("0 1", text);
    // This peer gets no release file and ends by itself. Its report is written by the time EndPeer
    // returns, so one second is enough for the wait below.
    EXPECT_EQ(0, EndPeer(StartPeer({"onlyone", "KvpShared", second})));
    ASSERT_TRUE(XeWaitForFile(second, 1000, &text));
    // The second figure is the one that changes: 1 for the holder, 0 while the holder lives, and 1
    // again for the third peer after the holder has ended.
    EXPECT_EQ("0 0", text);
    XeWriteFileWhole(release, "go");
    EXPECT_EQ(0, EndPeer(holder));
    EXPECT_EQ(0, EndPeer(StartPeer({"onlyone", "KvpShared", third})));
    ASSERT_TRUE(XeWaitForFile(third, 1000, &text));
    EXPECT_EQ("0 1", text);
}

// ---- the migration-list broadcast

TEST(KvpMigration, TheRecordCountsWholeTextsAndCutsTheCopies) {
    const std::string longText(300, 'x');
    unsigned char record[xekvp::kMigrationRecordSize];
    // The fill makes bytes that were never written stand out, so the zeros checked below must come
    // from MigrationRecord itself.
    std::memset(record, 0xAA, sizeof record);
    xekvp::MigrationRecord("s.xml", 5, longText.c_str(), (int)longText.size(), record);
    // Puts together a 32-bit number stored low byte first.
    auto word = [&](int at) {
        return (int)(record[at] | record[at + 1] << 8 | record[at + 2] << 16 | record[at + 3] << 24);
    };
    // The count includes the closing zero: 5 characters give 6.
    EXPECT_EQ(6, word(0));
    EXPECT_EQ(0, std::memcmp(record + 4, "s.xml", 6));
    for (int i = 10; i < 264; ++i) ASSERT_EQ(0, record[i]) << i;
    // The count is that of the whole text, 300 + 1, though the field holds just 259 characters and
    // the zero at 527. A reader can't use it as the length of the copy.
    EXPECT_EQ(301, word(264));
    for (int i = 268; i < 268 + 259; ++i) ASSERT_EQ('x', record[i]) << i;
    EXPECT_EQ(0, record[527]);
    // A null text with length 0 counts like an empty one: 1, for the closing zero.
    xekvp::MigrationRecord(nullptr, 0, "", 0, record);
    EXPECT_EQ(1, word(0));
    EXPECT_EQ(1, word(264));
}

// The bytes a receiver should get for the two texts.
std::string ExpectedBlock(const std::string& start, const std::string& list) {
    unsigned char record[xekvp::kMigrationRecordSize];
    xekvp::MigrationRecord(start.c_str(), (int)start.size(), list.c_str(), (int)list.size(), record);
    // 528 is the record's size: two parts, each a 4-byte count followed by 260 bytes of text.
    return "101 528 " + KvpHex(record, sizeof record);
}

// A top-level window of another thread of this process that takes the broadcast,
// or that hangs until released.
class OtherThreadWindow {
public:
    explicit OtherThreadWindow(bool hang) {
        // The window is created inside the thread because its messages are delivered to the thread
        // that creates it. The constructor returns after m_ready is set, so by then m_hwnd is
        // valid and the window can be found.
        m_thread = std::thread([this, hang] {
            HWND h = KvpTopWindow(u"KvpTakesCopies", Proc);
            SetWindowLongPtrW(h, GWLP_USERDATA, (LONG_PTR)this);
            m_hwnd = h;
            m_ready.set_value();
            if (hang) {
                // While it waits here the thread handles no messages, so a message sent to its
                // window stays unanswered until the destructor releases it.
                m_release.get_future().wait();
            } else {
                MSG m;
                while (!m_done && GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
            }
            // A window can be destroyed only by the thread that created it, so this is done here
            // and not in the destructor.
            DestroyWindow(h);
        });
        m_ready.get_future().wait();
    }
    ~OtherThreadWindow() {
        // The flag is set before the message is posted: WM_NULL wakes GetMessageW, and the loop
        // then sees m_done and ends. The promise does the same for a hanging thread. The join
        // comes last, as the thread uses the members until it ends.
        m_done = true;
        m_release.set_value();
        PostMessageW(m_hwnd, WM_NULL, 0, 0);
        m_thread.join();
    }
    std::string Got() {
        std::lock_guard<std::mutex> lock(m_mu);
        return m_got;
    }

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = (OtherThreadWindow*)GetWindowLongPtrW(h, GWLP_USERDATA);
        // Messages that arrive during creation come before the user data is set, so self is still
        // null and they get the default handling.
        if (msg == WM_COPYDATA && self) {
            std::lock_guard<std::mutex> lock(self->m_mu);
            // The data behind lParam is valid only while the message is handled, so its text is
            // kept instead of the pointer. The lock is needed because Got runs on the test's
            // thread.
            self->m_got = KvpCopyDataText((const COPYDATASTRUCT*)lParam);
            return 1;
        }
        return DefWindowProcW(h, msg, wParam, lParam);
    }
    // Started in the constructor's body, not in an initializer, so the members declared below it
    // already exist when the thread uses them.
    std::thread m_thread;
    HWND m_hwnd = nullptr;
    std::promise<void> m_ready, m_release;
    std::atomic<bool> m_done{false};
    std::mutex m_mu;
    std::string m_got;
};

long long MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

TEST(KvpMigration, WindowsHereAndInAnotherProcessGetTheRecord) {
    XeTempDir temp;
    const std::string ready = temp.Path() + "/ready", report = temp.Path() + "/report";
    xeport::ProcessHandle* peer = StartPeer({"receive", ready, report});
    ASSERT_NE(nullptr, peer);
    // Without this wait the broadcast could go out before the peer has its window.
    ASSERT_TRUE(XeWaitForFile(ready, 30000));
    OtherThreadWindow here(false);
    Module module;
    Caller caller;
    Xe_Variant result = V(u"kept");
    EXPECT_EQ(0, module.Call(u"ShowMigrationList", &caller, {V(u"start.xml"), V(u"list.xml")}, result));
    EXPECT_EQ("kept", Utf8(result));
    const std::string expected = ExpectedBlock("start.xml", "list.xml");
    // Read without waiting, since the window has answered by the time the call returns. The peer
    // passes its copy on through a file, which does need a wait.
    EXPECT_EQ(expected, here.Got());
    std::string text;
    EXPECT_TRUE(XeWaitForFile(report, 30000, &text));
    EXPECT_EQ(expected, text);
    EXPECT_EQ(0, EndPeer(peer));
    EXPECT_TRUE(caller.reports.empty());

    // Without a caller the error is returned but there is nobody to report to, so the single
    // report below comes from the second call.
    EXPECT_EQ(kArgumentError, module.Call(u"ShowMigrationList", nullptr, {V(u"a"), V(u"b")}, result));
    EXPECT_EQ(kArgumentError, module.Call(u"ShowMigrationList", &caller, {V(u"a")}, result));
    EXPECT_EQ((std::vector<std::string>{
                  "0x83b01008:[ExtAPI:ShowMigrationList],ShowMigrationList(strStartXML,strMigrationListXML)"}),
              caller.reports);
}

// A window that never answers costs the script 5 seconds, whether it is a window
// of another thread here or of another process.
TEST(KvpMigration, AHungReceiverIsPassedOverAfterFiveSeconds) {
    Module module;
    Caller caller;
    Xe_Variant result;
    {
        // This window must be gone before the second measurement, or its wait would be added to
        // that of the peer.
        OtherThreadWindow hung(true);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(0, module.Call(u"ShowMigrationList", &caller, {V(u"a"), V(u"b")}, result));
        const long long took = MsSince(start);
        // The lower limit leaves 100 ms for timer inaccuracy. The upper one stays below 10
        // seconds, so paying the 5 seconds twice would fail.
        EXPECT_GE(took, 4900);
        EXPECT_LT(took, 9000);
    }
    XeTempDir temp;
    const std::string ready = temp.Path() + "/ready", release = temp.Path() + "/release";
    xeport::ProcessHandle* peer = StartPeer({"hung", ready, release});
    ASSERT_NE(nullptr, peer);
    ASSERT_TRUE(XeWaitForFile(ready, 30000));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, module.Call(u"ShowMigrationList", &caller, {V(u"a"), V(u"b")}, result));
    const long long took = MsSince(start);
    EXPECT_GE(took, 4900);
    EXPECT_LT(took, 9000);
    XeWriteFileWhole(release, "go");
    EXPECT_EQ(0, EndPeer(peer));
}

} // namespace
