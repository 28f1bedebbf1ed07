// Channels as scripts drive them: registering, looking up, deleting, the channel
// objects, the timed update passes with their pauses, the OPML export and the
// adapter's end while its thread is busy.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "XePlatformLib/Xe_DatasetComp.h"
#include "rss_fixture.h"
#include "xe_http_server.h"

using namespace rsstest;
using xetest::HttpAnswer;
using xetest::HttpRequestSeen;
using xetest::TestHttpServer;

namespace {

// Drives the adapter through its script methods against a local HTTP server and reads the effects
// back from fresh channel list objects, the callback log, the dataset's rows and the server's
// request count. Channels with automatic update are fetched on the adapter's thread, which hands
// results to the test's thread, so a test has to pump before it can see them. RssChannels supplies
// the dataset and the server; RssPasses adds a pinned clock and RssExport a target file. In each
// teardown the adapter has to end before the datasets it writes to are detached.
const char* kFeed =
    "<rss><channel><title>A &amp; B</title><link>http://x/?a=1&amp;b=2</link>"
    "<description>say \"hi\"</description><item><title>a</title></item></channel></rss>";

// Binary mode keeps line ends as written, so exports compare byte for byte. A file that can't be
// opened gives an empty string.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The base of the other fixtures here. The dataset is a member of the fixture, not of the form, so
// SetUp attaches it once the base has made the form, and TearDown detaches it while the form still
// exists.
class RssChannels : public RssTest {
protected:
    void SetUp() override {
        RssTest::SetUp();
        form->Attach(ds, u"ds");
        form->UseCallbackScript();
        server.SetHandler([this](const HttpRequestSeen&) {
            HttpAnswer a;
            a.body = kFeed;
            // Read anew for each request, so a test can turn stalling on after SetUp, as long as
            // it does so before the fetch begins.
            a.stall = stall.load();
            return a;
        });
    }
    void TearDown() override {
        // The null check serves tests that reset the adapter themselves. Where a test has only
        // called OnFinalize, it runs a second time here, so it must bear being repeated.
        if (adp) adp->OnFinalize();
        adp.reset();
        form->Detach(ds);
        RssTest::TearDown();
    }
    Xe_Variant List() {
        Xe_Variant list;
        EXPECT_EQ(0, Call(u"GetChannelList", {}, &list));
        return list;
    }
    // A property of the channel with that id (or index) in a fresh list object.
    std::string Prop(const Xe_Variant& key, const char16_t* name) {
        Xe_Variant list = List(), item, value;
        EXPECT_EQ(XE_VAR_OBJECT, list.vt);
        if (list.vt != XE_VAR_OBJECT) return "";
        const Xe_ObjectHolder* holder = list.GetConstObject();
        // A string key looks up by id, any other kind by index. A failed lookup comes back as its
        // code in brackets, such as "<-1>", so a test can tell it from an empty property value.
        const LONG rc = key.vt == XE_VAR_STRING ? holder->GetItem(key.ToString(), item)
                                                : holder->GetItem((int)key.ToInteger(), item);
        if (rc != 0 || item.vt != XE_VAR_OBJECT) return "<" + std::to_string(rc) + ">";
        // The result code is dropped here: tests that care about an unknown property call
        // GetProperty themselves.
        item.GetConstObject()->GetProperty(Xe_WString(name), nullptr, value);
        return Utf8(value.ToString());
    }
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000) {
        return commtest::Pump(done, ms);
    }

    Xe_DatasetComp ds;
    TestHttpServer server;
    std::atomic<bool> stall{false};
};

// Five arguments are the minimum; dataset type, automatic update and URL coding may follow.
// Channel "five" shows their defaults: Load, 0 and 1.
TEST_F(RssChannels, AddChannelArguments) {
    const std::string url = server.Url("/f");
    EXPECT_EQ(1, Add(u"five", url, u"ds", u"cb1"));
    // The type is matched without regard to case and read back in its own spelling: "append"
    // becomes "Append". For automatic update "true" counts as on, while "yes" below counts as off.
    EXPECT_EQ(1, Add(u"on", url, u"ds", u"", {Xe_Variant(u"append"), Xe_Variant(u"true")}));
    EXPECT_EQ(1, Add(u"yes", url, u"ds", u"",
                     {Xe_Variant(u"Load"), Xe_Variant(u"yes"), Xe_Variant(u"0")}));
    struct Case {
        const char16_t* id;
        const char16_t* prop;
        const char* value;
    };
    const Case cases[] = {
        {u"five", u"DatasetType", "Load"},  {u"five", u"AutoUpdate", "0"},
        {u"five", u"UrlEncodeDecode", "1"}, {u"five", u"CallBack", "cb1"},
        {u"five", u"URL", url.c_str()},     {u"on", u"DatasetType", "Append"},
        {u"on", u"AutoUpdate", "1"},        {u"yes", u"AutoUpdate", "0"},
        {u"yes", u"UrlEncodeDecode", "0"},  {u"FIVE", u"id", "five"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, Prop(Xe_Variant(Xe_WString(c.id)), c.prop)) << Utf8(c.id);
    Xe_Variant list = List(), value, item;
    ASSERT_EQ(0, list.GetConstObject()->GetItem(Xe_WString(u"five"), item));
    // An unknown property gives -2 on a channel and on the list alike, unlike the -1 of a missing
    // item.
    EXPECT_EQ(-2, item.GetConstObject()->GetProperty(Xe_WString(u"Nothing"), nullptr, value));
    EXPECT_EQ(-2, list.GetConstObject()->GetProperty(Xe_WString(u"Nothing"), nullptr, value));
    list.GetConstObject()->GetProperty(Xe_WString(u"Count"), nullptr, value);
    EXPECT_EQ(3, value.ToInteger());
    // The number of channels is to be had only from the Count property; the holder's own item
    // count stays 0 even with three channels.
    EXPECT_EQ(0, list.GetConstObject()->GetItemCount());

    // A value of another kind in the form's place holds no object: the channel is
    // added without a form to find its target in.
    const Xe_Variant notForms[] = {Xe_Variant((LONG)16), Xe_Variant(u"form"), Xe_Variant()};
    const char16_t* ids[] = {u"n1", u"n2", u"n3"};
    for (int i = 0; i < 3; ++i) {
        Xe_Variant r;
        EXPECT_EQ(0, Call(u"AddChannel",
                          {Xe_Variant(ids[i]), Xe_Variant(W(url)), notForms[i], Xe_Variant(u"ds"),
                           Xe_Variant(u"")},
                          &r))
            << i;
        EXPECT_EQ(1, r.ToInteger()) << i;
        EXPECT_EQ(Utf8(ids[i]), Prop(Xe_Variant(ids[i]), u"id")) << i;
    }
}

TEST_F(RssChannels, TimerWindowIsAHiddenChildOfTheFirstForm) {
    HWND timer = adp->TimerWindow();
    ASSERT_NE(nullptr, timer);
    EXPECT_EQ(form->GetHandle(), GetParent(timer));
    EXPECT_EQ(1234, GetDlgCtrlID(timer));
    EXPECT_FALSE(IsWindowVisible(timer));
    // The mask keeps just three style bits: WS_CHILD must be set, WS_VISIBLE and WS_POPUP must
    // not. Other bits don't matter to the test.
    EXPECT_EQ((LONG)WS_CHILD,
              GetWindowLongW(timer, GWL_STYLE) & (LONG)(WS_CHILD | WS_VISIBLE | WS_POPUP));
    adp->OnFinalize();
    EXPECT_EQ(nullptr, adp->TimerWindow());
    EXPECT_FALSE(IsWindow(timer));
}

// The container is set but FirstContainer answers null, which shows that the timer window's parent
// comes from the first form and not from the adapter's own container.
TEST_F(RssChannels, WithoutAFormWindowThereIsNoTimerWindow) {
    TestAdp bare;
    bare.SetContainer(form.get());
    bare.OnCreateComponent(nullptr, nullptr, 0); // no first form
    EXPECT_EQ(nullptr, bare.TimerWindow());
    bare.OnFinalize();
}

TEST_F(RssChannels, ArgumentErrors) {
    Xe_Variant r;
    EXPECT_EQ((LONG)0x83b01008, Call(u"AddChannel", {Xe_Variant(u"a"), Xe_Variant(u"u")}, &r));
    EXPECT_EQ((LONG)0x83b01008, Call(u"AddChannel",
                                     {Xe_Variant(u"a"), Xe_Variant(u""), FormObj(),
                                      Xe_Variant(u"ds"), Xe_Variant(u"")},
                                     &r));
    EXPECT_EQ((LONG)0x83b01008, Call(u"DeleteChannel", {}, &r));
    EXPECT_EQ((LONG)0x83b01008, Call(u"Export", {}, &r));
    // One report for each of the four calls above: too few arguments, an empty URL, and two calls
    // with none.
    EXPECT_EQ(4, form->Reported((int)0x83b01008));
    EXPECT_FALSE(adp->UpdateThread()->HasHandle()); // nothing was registered
}

// Ids differing only in case count as equal, yet both channels are kept. Lookup by id finds the
// earlier one, and the later one is reached by index 1 until the first is deleted.
TEST_F(RssChannels, DuplicateIdsAndMissingItems) {
    EXPECT_EQ(1, Add(u"c", "http://first/", u"ds"));
    EXPECT_EQ(1, Add(u"C", "http://second/", u"ds"));
    EXPECT_EQ("http://first/", Prop(Xe_Variant(u"c"), u"URL"));
    EXPECT_EQ("http://second/", Prop(Xe_Variant(1), u"URL"));
    EXPECT_EQ("<-1>", Prop(Xe_Variant(2), u"URL")); // the index equal to Count
    EXPECT_EQ("<-1>", Prop(Xe_Variant(u"none"), u"URL"));
    // The two failed lookups above, one by index and one by id, are each reported to the form.
    EXPECT_EQ(2, form->Reported((int)0x83b01525));
    Xe_Variant r;
    EXPECT_EQ(0, Call(u"DeleteChannel", {Xe_Variant(u"c")}, &r));
    EXPECT_EQ(1, r.ToInteger());
    EXPECT_EQ("http://second/", Prop(Xe_Variant(u"c"), u"URL"));
    // Deleting an id that isn't there still answers 1, so the result doesn't tell a script whether
    // a channel was removed.
    EXPECT_EQ(0, Call(u"DeleteChannel", {Xe_Variant(u"unknown")}, &r));
    EXPECT_EQ(1, r.ToInteger());
}

// The script's item holds the channel itself rather than a place in the list, so its id and its
// target dataset can still be read after DeleteChannel.
TEST_F(RssChannels, ChannelObjectOutlivesItsDeletion) {
    EXPECT_EQ(1, Add(u"c", "http://first/", u"ds"));
    Xe_Variant list = List(), item, value;
    ASSERT_EQ(0, list.GetConstObject()->GetItem(Xe_WString(u"c"), item));
    Xe_Variant r;
    Call(u"DeleteChannel", {Xe_Variant(u"c")}, &r);
    ASSERT_EQ(XE_VAR_OBJECT, item.vt);
    item.GetConstObject()->GetProperty(Xe_WString(u"ID"), nullptr, value);
    EXPECT_EQ("c", Utf8(value.ToString()));
    item.GetConstObject()->GetProperty(Xe_WString(u"UpdateObject"), nullptr, value);
    ASSERT_EQ(XE_VAR_OBJECT, value.vt);
    EXPECT_EQ(&ds, dynamic_cast<Xe_DatasetComp*>(value.GetConstObject()->GetObjectW()));
}

// URLs are counted once however many channels use them: two channels give 1, and the count falls
// to 0 only with the last of them.
TEST_F(RssChannels, DeletingOneOfTwoChannelsKeepsTheUrlFetched) {
    const std::string url = server.Url("/f");
    EXPECT_EQ(1, Add(u"a", url, u"ds", u"", {Xe_Variant(u"Load"), Xe_Variant(u"1")}));
    EXPECT_EQ(1, Add(u"b", url, u"ds", u"", {Xe_Variant(u"Load"), Xe_Variant(u"1")}));
    EXPECT_EQ(1, adp->UrlCount());
    Xe_Variant r;
    Call(u"DeleteChannel", {Xe_Variant(u"a")}, &r);
    EXPECT_EQ(1, adp->UrlCount());
    Call(u"DeleteChannel", {Xe_Variant(u"b")}, &r);
    EXPECT_EQ(0, adp->UrlCount());
}

TEST_F(RssChannels, FailingUpdateAnswersZeroAndRaisesOnError) {
    server.SetHandler([](const HttpRequestSeen&) {
        HttpAnswer a;
        a.status = 500;
        a.body = "no";
        return a;
    });
    EXPECT_EQ(1, Add(u"c", server.Url("/f"), u"ds", u"cb1"));
    Xe_Variant r;
    // The call itself succeeds with 0; the failure shows in the script result and in the OnError
    // event.
    EXPECT_EQ(0, Call(u"UpdateChannel", {Xe_Variant(u"c")}, &r));
    EXPECT_EQ(0, r.ToInteger());
    ASSERT_EQ(1u, Errors().size());
    // The event carries the code as a signed decimal: 0x83b04012 appears as -2085601262.
    EXPECT_NE(std::string::npos, Errors()[0].find(std::to_string((int)0x83b04012)));
    EXPECT_EQ("", form->Log());
}

// Update passes on the layer's clock: the first runs at once, each next one at the
// first tick after UpdateTime seconds.
class RssPasses : public RssChannels {
protected:
    void SetUp() override {
        // Pinned before the base creates the adapter, so that its timer starts from the fixed
        // time. The base TearDown unpins the clock.
        xeport::ClockPin(1000000, 1700000000000LL);
        RssChannels::SetUp();
    }
    // The first pass, with the thread waiting for its timer afterwards.
    void Start() {
        EXPECT_EQ(1, Add(u"c", server.Url("/f"), u"ds", u"cb1",
                         {Xe_Variant(u"Load"), Xe_Variant(u"TRUE")}));
        WaitPass(1);
    }
    // Pumps until n passes have been applied and the timer is set again.
    void WaitPass(size_t n) {
        // Waiting for the timer as well as the callback matters: an Advance made before the timer
        // is set would not count towards the next interval.
        ASSERT_TRUE(PumpUntil([&] { return Passes() >= n && adp->TimerId() != 0; })) << Passes();
        // The wait ends at n or more passes, so a surplus pass is caught here.
        EXPECT_EQ(n, Passes());
    }
    // Counts cb1 calls in the script log, one for each applied pass of a channel using cb1:
    // "cb1:c;cb1:c;" gives 2.
    size_t Passes() {
        const std::string log = form->Log();
        size_t n = 0;
        for (size_t at = 0; (at = log.find("cb1:", at)) != std::string::npos; ++at) ++n;
        return n;
    }
    // Moves the clock and lets the timer window and the thread work a little.
    void Advance(int ms) {
        xeport::ClockAdvance(ms);
        // The condition never holds, so this pumps for the full 150 ms, which also gives an
        // unwanted pass time to show up.
        PumpUntil([] { return false; }, 150);
    }
};

// UpdateTime is left at its default, which makes a pass due after 30 seconds: 29000 ms is too
// early, and 1000 more reaches it.
TEST_F(RssPasses, PassRunsAtTheFirstTickAfterTheInterval) {
    Start();
    EXPECT_EQ(1u, server.RequestCount());
    Advance(29000);
    EXPECT_EQ(1u, Passes());
    Advance(1000);
    WaitPass(2);
    EXPECT_EQ(2u, server.RequestCount());
    EXPECT_EQ(1, ds.GetDataset()->GetRowCount()); // Load: the rows were replaced
}

TEST_F(RssPasses, ChannelsSharingAUrlShareOneFetch) {
    Xe_DatasetComp other;
    form->Attach(other, u"other");
    const std::string url = server.Url("/f");
    std::string upper = url;
    // Upper case throughout, to show that URLs are matched without regard to case.
    for (char& c : upper) c = (char)std::toupper((unsigned char)c);
    // The first pass finds no URL; the second fetches once for both channels, also
    // for the one registered without automatic update.
    EXPECT_EQ(1, Add(u"d", upper, u"other", u"cb2"));
    // The first pass must be over before the automatic channel is added, or it could fetch the URL
    // at once and spoil the count.
    ASSERT_TRUE(PumpUntil([&] { return adp->TimerId() != 0; }));
    EXPECT_EQ(1, Add(u"c", url, u"ds", u"cb1", {Xe_Variant(u"Load"), Xe_Variant(u"1")}));
    Advance(30000);
    // Twelve characters are two log entries of six, "cb2:d;" and "cb1:c;", in the order the
    // channels were registered.
    ASSERT_TRUE(PumpUntil([&] { return form->Log().size() >= 12 && adp->TimerId() != 0; }));
    EXPECT_EQ("cb2:d;cb1:c;", form->Log());
    EXPECT_EQ(1u, server.RequestCount());
    EXPECT_EQ(1, other.GetDataset()->GetRowCount());
    EXPECT_EQ(1, ds.GetDataset()->GetRowCount());
    // The second dataset is local to this test, so the adapter ends and the dataset is detached
    // before it goes out of scope.
    adp->OnFinalize();
    form->Detach(other);
}

// One Suspend costs one tick: the tick at 30 seconds uses up the pause and the one at 60 runs the
// pass. A Resume before the tick cancels the pause, so the third pass needs a single interval.
TEST_F(RssPasses, SuspendHoldsUntilResumeOrEnoughTicks) {
    Start();
    Xe_Variant r;
    Call(u"Suspend", {}, &r);
    EXPECT_EQ(1, r.ToInteger());
    Advance(30000);
    EXPECT_EQ(1u, Passes()); // the tick took back only the script's pause
    Advance(30000);
    WaitPass(2);
    Call(u"Suspend", {}, &r);
    Call(u"Resume", {}, &r);
    Advance(30000);
    WaitPass(3);
}

TEST_F(RssPasses, NewUpdateTimeAppliesToTheNextPass) {
    Start();
    // The value is in seconds. It is set while the timer is already waiting for the default
    // interval, and the pass after 5000 ms shows that the running wait is shortened too.
    adp->SetProperty(Xe_WString(u"UpdateTime"), nullptr, Xe_Variant(5));
    Advance(5000);
    WaitPass(2);
    Advance(4000);
    EXPECT_EQ(2u, Passes());
    Advance(1000);
    WaitPass(3);
}

TEST_F(RssChannels, FinalizeDuringAStalledFetchReturnsPromptly) {
    // Set before the channel is added, since the thread may fetch as soon as it is registered.
    stall = true;
    EXPECT_EQ(1,
              Add(u"c", server.Url("/f"), u"ds", u"cb1", {Xe_Variant(u"Load"), Xe_Variant(u"1")}));
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    adp->OnFinalize();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_FALSE(adp->UpdateThread()->HasHandle()); // it ended and was joined
    EXPECT_EQ("", form->Log());
    EXPECT_EQ(0, ds.GetDataset()->GetRowCount());
}

// OnFinalize waits for the thread while the thread waits for its hand-over to be served, so it
// must serve it or neither would go on. The result is dropped: no rows and no callback. The wait
// for the request sleeps instead of pumping, because pumping would apply the result.
TEST_F(RssChannels, FinalizeServesAPendingHandOverWithoutApplyingIt) {
    EXPECT_EQ(1,
              Add(u"c", server.Url("/f"), u"ds", u"cb1", {Xe_Variant(u"Load"), Xe_Variant(u"1")}));
    // The thread fetched and now waits for this thread, which does not pump.
    for (int i = 0; i < 500 && server.RequestCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Leaves the thread time to read the answer and reach the hand-over after the server has seen
    // the request.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    adp->OnFinalize();
    EXPECT_FALSE(adp->UpdateThread()->HasHandle());
    EXPECT_EQ(0, ds.GetDataset()->GetRowCount());
    EXPECT_EQ("", form->Log());
    adp.reset(); // and nothing reaches the freed adapter afterwards
    PumpUntil([] { return false; }, 100);
}

class RssExport : public RssChannels {
protected:
    void SetUp() override {
        RssChannels::SetUp();
        // The process id keeps test runs at the same time from sharing a file.
        file = std::filesystem::temp_directory_path() /
               ("rss_export_" + std::to_string(getpid()) + ".opml");
    }
    void TearDown() override {
        std::filesystem::remove(file);
        RssChannels::TearDown();
    }
    // The parameter expected is the code of the call itself; the return value is the script's
    // result, 1 when written and 0 when not.
    int Export(const std::string& path, LONG expected = 0) {
        Xe_Variant r;
        EXPECT_EQ(expected, Call(u"Export", {Xe_Variant(W(path))}, &r));
        return (int)r.ToInteger();
    }
    std::filesystem::path file;
};

TEST_F(RssExport, EmptyListWritesHeadAndEmptyBody) {
    Xe_RSSSettings::Get().SetMakerAddress(u"https://maker.test/?a&b");
    // The stream is a temporary, closed at the end of the statement, so the old contents are on
    // disk before Export opens the file.
    std::ofstream(file)
        << "old contents, longer than the new ones will be............................";
    EXPECT_EQ(1, Export(file.string()));
    EXPECT_EQ(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<opml>\n<head>\n"
        "<title>Generated by Pellmora - https://maker.test/?a&amp;b</title>\n</head>\n<body>\n"
        "</body>\n</opml>",
        ReadFile(file));
}

TEST_F(RssExport, ChannelsBecomeOutlinesWithEscapedValues) {
    ASSERT_GE(form->AddDataObject(Xe_WString(u"xdo"), nullptr, nullptr), 0);
    EXPECT_EQ(1, Add(u"c", server.Url("/f"), u"ds"));
    EXPECT_EQ(1, Add(u"x", "http://h/x?a=1&b=2", u"xdo"));
    Xe_Variant r;
    // Only this channel is fetched, so only its outline has a title, description and link. The
    // feed's "A &amp; B" is decoded on reading and escaped again on export, and the quotes of the
    // description become &quot; inside the attribute.
    Call(u"UpdateChannel", {Xe_Variant(u"c")}, &r);
    EXPECT_EQ(1, Export(file.string()));
    const std::string text = ReadFile(file);
    EXPECT_NE(std::string::npos,
              text.find("<outline type=\"rss\" title=\"A &amp; B\" description=\"say "
                        "&quot;hi&quot;\" xmlUrl=\"" +
                        server.Url("/f") + "\" htmlUrl=\"http://x/?a=1&amp;b=2\" />\n"))
        << text;
    EXPECT_NE(
        std::string::npos,
        text.find(
            "<outline type=\"rss\" title=\"\" description=\"\" xmlUrl=\"http://h/x?a=1&amp;b=2\" "
            "htmlUrl=\"\" />\n"))
        << text;
}

TEST_F(RssExport, UnwritableTargetFailsAndLeavesNothing) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "no-such-dir-rss" / "x.opml").string();
    EXPECT_EQ(0, Export(path, (LONG)0x83b01008));
    EXPECT_EQ(1, form->Reported((int)0x83b04002));
    // With the form's log at 0 the same failure makes the call return 0, and only the script
    // result still shows it.
    form->log = 0;
    EXPECT_EQ(0, Export(path));
}

} // namespace
