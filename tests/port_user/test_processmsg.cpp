// Window messages between processes: broadcasts of registered messages, and
// messages and copy data to exposed windows, with what is refused.
#include <xeport/processmsg.h>
#include <xeport/process.h>
#include <xeport/usersock.h>
#include <xeport/utf.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ui_test_util.h"
#include "xe_peer.h"

using namespace uitest;

namespace {

// What one peer process left behind. The values here stand when the peer can't be started: RunPeer
// then returns early, so a test sees exit 99 and an empty report.
struct PeerRun {
    DWORD exit = 99;
    std::string report;
};

// Runs the peer with the arguments (a report file is added last unless it is
// "foreign") while this thread handles the messages that arrive meanwhile.
PeerRun RunPeer(std::vector<std::string> args) {
    // Numbers the report files, so a run can't read the report of an earlier run as its own.
    static int n = 0;
    const std::string report = std::string(std::getenv("XDG_DATA_HOME")) + "/report" + std::to_string(++n);
    if (args[0] != "foreign") args.push_back(report);
    std::vector<std::u16string> wide;
    for (const std::string& a : args) wide.push_back(xeport::Utf8ToUtf16(a));
    // argv points into the strings of wide, so wide must be complete first: growing it could move
    // short strings and leave dangling pointers.
    std::vector<LPCWSTR> argv;
    for (const std::u16string& w : wide) argv.push_back(w.c_str());
    const std::u16string program = xeport::Utf8ToUtf16(XePeerProgram("xe_user_peer"));
    PeerRun run;
    xeport::ProcessHandle* p = xeport::ProcessStart(program.c_str(), argv.data(), (int)argv.size());
    if (!p) return run;
    // 10000 rounds with a pause of 2 ms, about 20 seconds besides the time spent in Pump. The loop
    // polls instead of blocking because the peer may be waiting for an answer from a window of
    // this very thread.
    for (int waited = 0; waited < 20000; waited += 2) {
        Pump();
        if (xeport::ProcessWait(p, 0, &run.exit) == 0) break;
        usleep(2000);
    }
    // Handles what came in between the last Pump and the peer's exit, so the counts a test reads
    // next are final.
    Pump();
    xeport::ProcessClose(p);
    XeWaitForFile(report, 0, &run.report);
    return run;
}

// The handle as its low 32 bits in decimal: the form the peer takes as an argument, and the one in
// the exposed window's socket name.
std::string Decimal(HWND h) {
    return std::to_string((DWORD)(uintptr_t)h);
}

// The last message a Receiver window took, with count running over all it took. Only WM_COPYDATA
// sets cbData, dwData and bytes; after another message they still hold the previous copy.
struct Received {
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD cbData = 0;
    ULONG_PTR dwData = 0;
    std::vector<uint8_t> bytes;
    int count = 0;
};

// Saves the message settings before each test and puts them back afterwards, so a test may lower a
// limit without changing it for the tests that follow.
struct ProcessMessageTest : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        settings = xeport::GetProcessMessageSettings();
    }
    void TearDown() override {
        xeport::SetProcessMessageSettings(settings);
        UiTest::TearDown();
    }
    xeport::ProcessMessageSettings settings;
};

// A top-level window that keeps what it was sent and answers 77.
HWND Receiver(Received& got, UINT watch) {
    HWND w = MakeTop();
    // The handler captures nothing and finds its record through these statics. One receiver works
    // at a time: a second call would send the first window's messages to the new record, which
    // must outlive the window's use.
    static Received* target;
    static UINT watched;
    target = &got;
    watched = watch;
    SetHandler(w, [](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
        // Other messages, such as those of creating the window, are left unhandled and uncounted,
        // so count can be compared exactly.
        if (msg != watched && msg != WM_COPYDATA && msg != WM_USER + 3) return false;
        Received& r = *target;
        ++r.count;
        r.msg = msg;
        r.wParam = wParam;
        r.lParam = lParam;
        if (msg == WM_COPYDATA) {
            const auto* cds = (const COPYDATASTRUCT*)lParam;
            r.cbData = cds->cbData;
            r.dwData = cds->dwData;
            // Copied at once, because the sender's block is valid only while WM_COPYDATA is being
            // handled.
            r.bytes.assign((const uint8_t*)cds->lpData, (const uint8_t*)cds->lpData + cds->cbData);
        }
        *result = 77;
        return true;
    });
    return w;
}

} // namespace

TEST_F(ProcessMessageTest, ABroadcastArrivesUnderThisProcesssNumberForTheName) {
    // Numbers go up by name in each process: more names first than the peer registers
    // before it, so that ours differs whatever this process registered already.
    for (const char16_t* name : {u"XeTest.First", u"XeTest.Second", u"XeTest.Third", u"XeTest.Fourth"})
        RegisterWindowMessageW(name);
    const UINT mine = RegisterWindowMessageW(u"XeTest.Activate");
    Received got;
    Receiver(got, mine);
    // The peer spells the name in lower case: registered message names are compared without regard
    // to case, so both processes mean the same message.
    const PeerRun run = RunPeer({"broadcast", "xetest.activate"});
    ASSERT_EQ(run.exit, 0u);
    // The report is the peer's own number, a space and a result. strtoul stops at the space, and
    // the check below takes what follows it.
    const UINT theirs = (UINT)std::strtoul(run.report.c_str(), nullptr, 10);
    EXPECT_NE(theirs, mine); // the peer registered other names before it
    EXPECT_EQ(run.report.substr(run.report.find(' ') + 1), "1");
    EXPECT_EQ(got.count, 1);
    EXPECT_EQ(got.msg, mine);
    EXPECT_EQ(got.wParam, 7u);
    EXPECT_EQ(got.lParam, 9);
}

TEST_F(ProcessMessageTest, BroadcastsInThisProcessSendPostAndQuery) {
    const UINT msg = RegisterWindowMessageW(u"XeTest.Query");
    Received got;
    // Window a records and answers 77, while b denies whatever lies in the registered range from
    // 0xC000 up. The denial matters only to the broadcast with BSF_QUERY, which returns 0 for it;
    // the plain one returns 1.
    HWND a = Receiver(got, msg);
    HWND b = MakeTop();
    SetHandler(b, [](HWND, UINT m, WPARAM, LPARAM, LRESULT* result) {
        if (m < 0xC000) return false;
        *result = BROADCAST_QUERY_DENY;
        return true;
    });
    EXPECT_EQ(BroadcastSystemMessageW(0, nullptr, msg, 1, 2), 1);
    EXPECT_EQ(got.count, 1);
    EXPECT_EQ(BroadcastSystemMessageW(BSF_QUERY, nullptr, msg, 1, 2), 0);
    EXPECT_EQ(BroadcastSystemMessageW(BSF_POSTMESSAGE, nullptr, msg, 3, 4), 1);
    // Taken after posting but before pumping, so the one extra message proves that the post waited
    // in the queue. It also leaves open whether a heard the query that b denied.
    const int sent = got.count;
    Pump();
    EXPECT_EQ(got.count, sent + 1);
    EXPECT_EQ(got.wParam, 3u);
    // Nothing for this process with BSF_IGNORECURRENTTASK, nothing for drivers alone.
    EXPECT_EQ(BroadcastSystemMessageW(BSF_IGNORECURRENTTASK, nullptr, msg, 5, 6), 1);
    // The recipients go in and come back through this variable: asked for drivers alone, the call
    // succeeds, reaches no window here and reports applications.
    DWORD drivers = BSM_INSTALLABLEDRIVERS;
    EXPECT_EQ(BroadcastSystemMessageW(0, &drivers, msg, 5, 6), 1);
    EXPECT_EQ(drivers, (DWORD)BSM_APPLICATIONS);
    Pump();
    EXPECT_EQ(got.count, sent + 1);
    EXPECT_EQ(BroadcastSystemMessageW(0x80000000, nullptr, msg, 0, 0), -1);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    // Only registered messages can be broadcast; WM_COPYDATA lies below 0xC000 and its lParam
    // would be a pointer.
    EXPECT_EQ(BroadcastSystemMessageW(0, nullptr, WM_COPYDATA, 0, 0), -1);
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST_F(ProcessMessageTest, CopyDataArrivesWholeWithinTheLimitAndListedMessagesOnly) {
    Received got;
    HWND w = Receiver(got, 0);
    ASSERT_TRUE(xeport::ExposeWindow(w, {WM_COPYDATA, WM_USER + 3}));
    const std::string window = Decimal(w);

    // The peer fills the block with 0, 1, 2 and so on, hence 0 to 10 for 11 bytes, and reports the
    // 77 that the handler answered.
    PeerRun run = RunPeer({"copydata", window, "11"});
    EXPECT_EQ(run.report, "ok 77");
    ASSERT_EQ(got.count, 1);
    EXPECT_EQ(got.cbData, 11u);
    EXPECT_EQ(got.dwData, 5u);
    const std::vector<uint8_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(got.bytes, expected);

    struct Case {
        std::vector<std::string> args;
        std::string report;
    } cases[] = {
        {{"copydata", window, std::to_string((1u << 20) + 1)}, "refused 5"}, // past the limit
        {{"message", window, "0x0404"}, "refused 5"},                          // not listed
        {{"message", window, "0x000C"}, "refused 87"},                         // WM_SETTEXT: a pointer
        {{"message", window, "0x0403"}, "ok 77"},                              // WM_USER + 3
        {{"copydata", "4294967295", "11"}, "refused 1400"},                    // no such window
    };
    // The refusals are error codes: 5 access denied, 87 invalid parameter, 1400 invalid window
    // handle. WM_SETTEXT is not listed either, yet gives 87 and not 5, so a pointer message is
    // told apart from one merely unlisted. The count may rise only where the report starts with
    // "ok".
    for (const Case& c : cases) {
        const int before = got.count;
        run = RunPeer(c.args);
        EXPECT_EQ(run.report, c.report) << c.args[0] << " " << c.args[2];
        EXPECT_EQ(got.count, before + (c.report.rfind("ok", 0) == 0 ? 1 : 0)) << c.args[2];
    }
    // Still the values of the accepted 0x0403: the refused copy after it left the record alone.
    EXPECT_EQ(got.msg, (UINT)(WM_USER + 3));
    EXPECT_EQ(got.wParam, 1u);
    EXPECT_EQ(got.lParam, 2);

    // The limit is a setting.
    xeport::ProcessMessageSettings small = settings;
    // 4096 bytes pass and 4097 don't, so the limit itself is allowed. The window was exposed
    // before the change, so the setting reaches existing exposures too.
    small.maxCopyData = 4096;
    xeport::SetProcessMessageSettings(small);
    EXPECT_EQ(RunPeer({"copydata", window, "4096"}).report, "ok 77");
    EXPECT_EQ(RunPeer({"copydata", window, "4097"}).report, "refused 5");

    // A window gone takes its exposure with it.
    DestroyWindow(w);
    EXPECT_EQ(RunPeer({"copydata", window, "11"}).report, "refused 1400");
}

TEST_F(ProcessMessageTest, APeerOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to start a peer as another user";
    Received got;
    HWND w = Receiver(got, 0);
    ASSERT_TRUE(xeport::ExposeWindow(w, {WM_COPYDATA}));
    std::string path;
    ASSERT_TRUE(xeport::UserSocketPath("hwnd-" + Decimal(w), path));
    // The folders are private to the user: open the way to the socket for the
    // test, so that the listener's own check is what refuses.
    std::vector<std::pair<std::string, mode_t>> opened;
    // Climbs from the socket's folder towards the root: for /a/b/name it visits /a/b and /a, then
    // stops. Folders that others can already pass through are skipped.
    for (std::string dir = path.substr(0, path.rfind('/')); dir.size() > 1; dir = dir.substr(0, dir.rfind('/'))) {
        struct stat st;
        if (stat(dir.c_str(), &st) != 0 || (st.st_mode & 0001)) continue;
        // The old mode is kept for restoring. 0011 adds search permission for group and others,
        // enough to pass through a folder but not to list it.
        opened.emplace_back(dir, st.st_mode & 07777);
        chmod(dir.c_str(), (st.st_mode & 07777) | 0011);
    }
    chmod(path.c_str(), 0777);
    const PeerRun run = RunPeer({"foreign", path, Decimal(w), "65534"});
    for (const auto& [dir, mode] : opened) chmod(dir.c_str(), mode);
    EXPECT_EQ(run.exit, 3u); // it reached the socket and was closed on
    EXPECT_EQ(got.count, 0);
}

TEST(ProcessFrames, ABadFrameDeliversNothingInWhateverPiecesItComes) {
    xeport::ProcessFrame copy;
    copy.target = 0x10001;
    copy.msg = WM_COPYDATA;
    copy.wParam = 3;
    copy.lParam = 5;
    copy.data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    xeport::ProcessFrame broadcast;
    broadcast.kind = xeport::ProcessFrame::Broadcast;
    broadcast.msg = 2;
    broadcast.data = {'O', 0, 'K', 0};
    const std::vector<uint8_t> good = xeport::EncodeProcessFrame(copy);
    std::vector<uint8_t> both = good;
    const std::vector<uint8_t> second = xeport::EncodeProcessFrame(broadcast);
    both.insert(both.end(), second.begin(), second.end());
    // Two frames, fed one byte at a time and all at once.
    for (size_t piece : {(size_t)1, both.size()}) {
        // The limit of 64 counts data bytes and leaves room for the 11 and the 4 sent here.
        xeport::ProcessFrameReader reader(64);
        std::vector<xeport::ProcessFrame> frames;
        for (size_t at = 0; at < both.size();) {
            size_t used = 0;
            // Feed may use less than it is given, as it stops at the end of a frame. With both
            // frames in one piece, the rest goes in on the next round, starting at the second
            // frame.
            const auto r = reader.Feed(both.data() + at, std::min(piece, both.size() - at), &used);
            at += used;
            ASSERT_NE(r, xeport::ProcessFrameReader::Bad);
            if (r == xeport::ProcessFrameReader::Ready) frames.push_back(reader.Take());
        }
        ASSERT_EQ(frames.size(), 2u) << piece;
        EXPECT_EQ(frames[0].data, copy.data);
        EXPECT_EQ(frames[0].lParam, 5u);
        EXPECT_EQ(frames[1].kind, xeport::ProcessFrame::Broadcast);
        EXPECT_EQ(frames[1].data, broadcast.data);
    }

    // Changes one byte in a copy of a valid frame, so each such case has a single fault.
    auto with = [&](size_t at, uint8_t value, const std::vector<uint8_t>& from) {
        std::vector<uint8_t> b = from;
        b[at] = value;
        return b;
    };
    // Carries a byte with WM_USER; in a message frame, data belongs to WM_COPYDATA alone.
    xeport::ProcessFrame plain;
    plain.msg = WM_USER;
    plain.data = {1};
    xeport::ProcessFrame nul = broadcast;
    nul.data = {'O', 0, 0, 0};
    xeport::ProcessFrame longName = broadcast;
    // In a broadcast frame msg holds the name's length in UTF-16 units, here 256 for 512 bytes.
    // The data is also past the reader's 64, yet the answer is Bad, not TooLarge.
    longName.msg = 256;
    longName.data.assign(512, 'a');
    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
        xeport::ProcessFrameReader::Result result;
    } bad[] = {
        {"magic", with(0, 'Y', good), xeport::ProcessFrameReader::Bad},
        {"kind", with(4, 3, good), xeport::ProcessFrameReader::Bad},
        {"reserved", with(6, 1, good), xeport::ProcessFrameReader::Bad},
        {"bytes with another message", xeport::EncodeProcessFrame(plain), xeport::ProcessFrameReader::Bad},
        {"name length", with(12, 3, second), xeport::ProcessFrameReader::Bad},
        {"NUL in a name", xeport::EncodeProcessFrame(nul), xeport::ProcessFrameReader::Bad},
        {"long name", xeport::EncodeProcessFrame(longName), xeport::ProcessFrameReader::Bad},
        {"past the limit", good, xeport::ProcessFrameReader::TooLarge},
    };
    for (const Bad& b : bad) {
        // A limit of 10 is one less than the 11 bytes in the good frame.
        xeport::ProcessFrameReader reader(b.result == xeport::ProcessFrameReader::TooLarge ? 10 : 64);
        size_t used = 0;
        auto r = reader.Feed(b.bytes.data(), b.bytes.size(), &used);
        EXPECT_EQ(r, b.result) << b.what;
        // Once stopped it stays stopped, and gives nothing.
        EXPECT_EQ(reader.Feed(good.data(), good.size(), &used), b.result) << b.what;
        EXPECT_EQ(used, 0u);
        EXPECT_TRUE(reader.Take().data.empty()) << b.what;
    }
}
