// Fetching one feed: over HTTP and HTTPS against the loopback server (headers,
// statuses, retries, the stored proxy credential, TLS) and from local files.
#include <filesystem>
#include <fstream>

#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeHttpLib/Xe_HttpSet.h"
#include "rss_fixture.h"
#include "xe_http_server.h"

using namespace rsstest;
using xetest::HttpAnswer;
using xetest::HttpRequestSeen;
using xetest::TestHttpServer;

namespace {

// Real requests run against a loopback server, and the tests check both what the client sent and
// what it made of the answer. Fetch calls FetchFeed directly and gets its error code; Update goes
// through UpdateChannel, gets 1 or 0, and leaves the code to the recorded OnError lines. The
// server's handler reads the status member at each request, so a test sets status first and
// fetches next. Proxy state, the http_proxy variable and the CA file belong to the process, which
// is why the fixture resets them around the tests. RssLocal adds a temporary folder for file URLs.
const char* kFeed = "<rss><channel><title>T</title><item><title>a</title></item></channel></rss>";

// The body is counted bytes, so its length is passed along instead of relying on a terminating
// zero.
std::string Body(const Xe_RSSFeedRecord& f) {
    return std::string((const char*)(const BYTE*)f.body, (size_t)f.body.GetLength());
}

// A request object whose requests only record their retry argument and fail.
class FailingObject : public Xe_RSSAdpObject {
public:
    using Xe_RSSAdpObject::Xe_RSSAdpObject;
    std::vector<int> retries;

protected:
    // Returning -1 makes FetchFeed consider another attempt. The override replaces the request
    // itself, so the recorded arguments show the retry rule without any traffic.
    int Call(bool, int, int retry) override {
        retries.push_back(retry);
        return -1;
    }
};

class RssFetch : public RssTest {
protected:
    void SetUp() override {
        RssTest::SetUp();
        // This state outlives a test. Without the reset, a credential accepted in one test would
        // be sent from the start in the next. The tests see 0 as the starting state, 2 as accepted
        // and -1 as refused.
        Xe_RSSProxyState& proxy = Xe_RSSProxyState::Module();
        proxy.state = 0;
        proxy.authorization.clear();
        form->Attach(ds, u"ds");
        server.SetHandler([this](const HttpRequestSeen& r) {
            HttpAnswer a;
            a.status = status;
            // A redirect's own body is a feed too, which must never be taken.
            a.body = status == 200 || (status > 300 && status < 400 && status != 304) ? kFeed : "";
            // Only 302 names a target. A client that followed it would ask for /elsewhere, and the
            // extra request would show in the server's count.
            if (status == 302) a.headers.push_back({"Location", server.Url("/elsewhere")});
            (void)r;
            return a;
        });
    }
    void TearDown() override {
        adp->OnFinalize();
        adp.reset();
        form->Detach(ds);
        RssTest::TearDown();
        unsetenv("http_proxy");
        Xe_HttpSettings::Get().SetCaFile("");
    }
    // A new request object is made for each call, but it works for the same adapter, so properties
    // such as Retry set beforehand apply. The caller's record receives the body.
    int Fetch(const std::string& url, Xe_RSSFeedRecord& feed) {
        Xe_RSSAdpObject object(adp.get());
        feed.url = W(url);
        return object.FetchFeed(&feed);
    }
    // Two results are kept apart: the method call itself must return 0, while the value handed
    // back is 1 for a successful fetch and 0 for a failed one.
    int Update(const char16_t* id) {
        Xe_Variant r;
        EXPECT_EQ(0, Call(u"UpdateChannel", {Xe_Variant(Xe_WString(id))}, &r));
        return (int)r.ToInteger();
    }
    // The stored credential of user:secret, as the settings keep it.
    void StoreCredential() {
        const Xe_WString stored = commtest::ProtectedProxyInfo("user:secret");
        ASSERT_FALSE(stored.IsEmpty());
        global->SetRegistryValue(u"ProxyInfo", stored);
    }

    TestHttpServer server;
    int status = 200;
    Xe_DatasetComp ds;
};

TEST_F(RssFetch, UpdateChannelFetchesAndFills) {
    // The property appears in two request headers, as the charset of Content-Type and as
    // Accept-Charset.
    adp->SetProperty(Xe_WString(u"CodePage"), nullptr, Xe_Variant(u"utf-8"));
    ASSERT_EQ(1, Add(u"c", server.Url("/feed.xml"), u"ds"));
    EXPECT_EQ(1, Update(u"c"));
    EXPECT_EQ(1, ds.GetDataset()->GetRowCount());
    const HttpRequestSeen seen = server.Requests().at(0);
    EXPECT_EQ("GET", seen.method);
    EXPECT_EQ("kestrova-test", seen.Header("User-Agent"));
    EXPECT_EQ("text/xml;charset=utf-8", seen.Header("Content-Type"));
    EXPECT_EQ("utf-8", seen.Header("Accept-Charset"));
    EXPECT_FALSE(seen.Header("Accept-Language").empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(RssFetch, UrlWithoutSchemeGoesOverHttp) {
    const std::string url = server.Url("/feed.xml");
    Xe_RSSFeedRecord feed;
    EXPECT_EQ(0, Fetch(url.substr(url.find("://") + 3), feed));
    EXPECT_EQ(kFeed, Body(feed));
}

// An unchanged feed counts as a success yet still raises OnError with the last code. The first
// time nothing has been recorded, so the code is 0; after the 404 the same error line comes again
// word for word.
TEST_F(RssFetch, NotModifiedReportsTheLastRecordedError) {
    ASSERT_EQ(1, Add(u"c", server.Url("/feed.xml"), u"ds"));
    status = 304;
    EXPECT_EQ(1, Update(u"c")); // the fetch itself succeeded, with nothing
    status = 404;
    EXPECT_EQ(0, Update(u"c"));
    status = 304;
    EXPECT_EQ(1, Update(u"c"));
    const std::string url = server.Url("/feed.xml");
    const std::string notFound = std::to_string((int)0x83b04010);
    const auto errors = Errors();
    ASSERT_EQ(3u, errors.size());
    EXPECT_EQ("OnError:" + url + ",0,", errors[0]);
    EXPECT_EQ(0u, errors[1].find("OnError:" + url + "," + notFound + ","));
    EXPECT_EQ(errors[1], errors[2]);
    // OnError was raised three times, but the form got this code once, from the 404 itself and not
    // from the 304 that repeated it.
    EXPECT_EQ(1, form->Reported((int)0x83b04010));
}

TEST_F(RssFetch, RedirectIsAFailureOfMinusOneAndNotFollowed) {
    ASSERT_EQ(1, Add(u"c", server.Url("/feed.xml"), u"ds"));
    const int redirects[] = {301, 302, 303, 307, 308};
    for (int s : redirects) {
        status = s;
        EXPECT_EQ(0, Update(u"c")) << s;
    }
    // Five statuses and five requests: the redirects were neither followed nor retried, although
    // Retry is at its default.
    EXPECT_EQ(std::size(redirects), server.RequestCount());
    const std::string prefix = "OnError:" + server.Url("/feed.xml") + ",-1,failure.";
    const auto errors = Errors();
    ASSERT_EQ(std::size(redirects), errors.size());
    for (const std::string& e : errors) EXPECT_EQ(0u, e.find(prefix)) << e;
    EXPECT_EQ(0, ds.GetDataset()->GetRowCount());
}

// An empty body with an ordinary answer is a failure, unlike a 304, where having nothing to read
// is expected.
TEST_F(RssFetch, EmptyAnswerIsAnError) {
    server.SetHandler([](const HttpRequestSeen&) { return HttpAnswer(); });
    Xe_RSSFeedRecord feed;
    EXPECT_EQ((int)0x83b04001, Fetch(server.Url("/feed.xml"), feed));
}

TEST_F(RssFetch, NetworkThatCannotBeDialledFailsTheFetch) {
    // The form plays the network here: dial asks for a connection and connect is its outcome. With
    // 5 the fetch stops before anything reaches the server.
    form->dial = 1;
    form->connect = 5;
    Xe_RSSFeedRecord feed;
    EXPECT_EQ((int)0x83b03028, Fetch(server.Url("/feed.xml"), feed));
    EXPECT_EQ(0u, server.RequestCount());
    // Still dialling: a fetch on the user-interface thread goes on at once.
    form->connect = 100;
    EXPECT_EQ(0, Fetch(server.Url("/feed.xml"), feed));
    EXPECT_EQ(1u, server.RequestCount());
    // Two HTTP fetches made two connection attempts. The local file below must leave the count at
    // 2.
    EXPECT_EQ(2, form->connects);
    // Local files need no network.
    EXPECT_EQ((int)0x83b04002, Fetch("file:///no/such/feed.xml", feed));
    EXPECT_EQ(2, form->connects);
}

TEST_F(RssFetch, UnregisteredChannelIsAnArgumentError) {
    Xe_Variant r;
    // Here the method call itself returns the error, whereas a failed fetch returns 0 from the
    // call and 0 as its value. An unknown id and a missing argument give the same code.
    EXPECT_EQ((LONG)0x83b01008, Call(u"UpdateChannel", {Xe_Variant(u"none")}, &r));
    EXPECT_EQ((LONG)0x83b01008, Call(u"UpdateChannel", {}, &r));
    EXPECT_EQ(2, form->Reported((int)0x83b01008));
}

TEST_F(RssFetch, FailedRequestIsRetriedOnceWithOneRetryLess) {
    struct Case {
        int retry; // the property; -1 takes the default of 2
        std::vector<int> calls;
    };
    // The first attempt gets 0 and the second gets the property less one: the default 2 gives 1,
    // and 3 gives 2. With 0 there is no second attempt.
    const Case cases[] = {{-1, {0, 1}}, {0, {0}}, {3, {0, 2}}};
    for (const Case& c : cases) {
        adp->SetProperty(Xe_WString(u"Retry"), nullptr, Xe_Variant(c.retry));
        FailingObject object(adp.get());
        Xe_RSSFeedRecord feed;
        feed.url = W(server.Url("/feed.xml"));
        EXPECT_EQ((int)0x83b0303b, object.FetchFeed(&feed));
        EXPECT_EQ(c.calls, object.retries) << c.retry;
    }
}

TEST_F(RssFetch, StoredCredentialGoesOnceAndOnlyToTheProxy) {
    TestHttpServer proxy;
    proxy.SetProxyMode("Basic dXNlcjpzZWNyZXQ=");
    proxy.SetHandler([](const HttpRequestSeen&) {
        HttpAnswer b;
        b.body = "<rss/>";
        return b;
    });
    StoreCredential();
    // The .invalid domain never resolves, so the fetch can succeed only through this proxy.
    setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str(), 1);
    Xe_RSSFeedRecord feed;
    EXPECT_EQ(0, Fetch("http://origin.invalid/feed.xml", feed));
    EXPECT_EQ("<rss/>", Body(feed));
    // Using the stored credential removes it from the settings; from then on the module's proxy
    // state is what supplies it.
    EXPECT_EQ("", Utf8(global->GetRegistryValue(u"ProxyInfo")));
    EXPECT_EQ(2, Xe_RSSProxyState::Module().state); // accepted: sent from the start now
    Xe_RSSFeedRecord again;
    EXPECT_EQ(0, Fetch("http://origin.invalid/feed.xml", again));
    const auto seen = proxy.Requests();
    // The first fetch takes two requests, one without the credential and one with it. The second
    // fetch sends it at once: 2 + 1 = 3.
    ASSERT_EQ(3u, seen.size());
    EXPECT_EQ("", seen[0].Header("Proxy-Authorization"));
    EXPECT_EQ("Basic dXNlcjpzZWNyZXQ=", seen[1].Header("Proxy-Authorization"));
    EXPECT_EQ("Basic dXNlcjpzZWNyZXQ=", seen[2].Header("Proxy-Authorization"));
    for (const auto& r : seen) EXPECT_EQ("", r.Header("Authorization"));
}

TEST_F(RssFetch, OriginAsking407NeverSeesTheCredential) {
    // No proxy is configured in this test, so the 407 comes from the origin server itself.
    server.SetHandler([](const HttpRequestSeen&) {
        HttpAnswer a;
        a.status = 407;
        a.body = "no";
        return a;
    });
    StoreCredential();
    Xe_RSSFeedRecord feed;
    EXPECT_EQ((int)0x83b04014, Fetch(server.Url("/feed.xml"), feed));
    EXPECT_EQ(-1, Xe_RSSProxyState::Module().state);
    const auto seen = server.Requests();
    ASSERT_EQ(2u, seen.size()); // one resend with the credential, kept from the origin
    for (const auto& r : seen) EXPECT_EQ("", r.Header("Proxy-Authorization"));
    // Refused: the next fetch starts afresh, finds no credential and stops at once.
    EXPECT_EQ((int)0x83b04014, Fetch(server.Url("/feed.xml"), feed));
    EXPECT_EQ(3u, server.RequestCount());
}

TEST_F(RssFetch, TlsPeersAreVerified) {
    TestHttpServer tls(TestHttpServer::HTTPS_UNTRUSTED);
    tls.SetHandler([](const HttpRequestSeen&) {
        HttpAnswer a;
        a.body = kFeed;
        return a;
    });
    // With no retries, the failing handshake is tried once. A peer that cannot be verified gives
    // the same code as any failed request.
    adp->SetProperty(Xe_WString(u"Retry"), nullptr, Xe_Variant(0));
    Xe_RSSFeedRecord feed;
    EXPECT_EQ((int)0x83b0303b, Fetch(tls.Url("/feed.xml"), feed));
    TestHttpServer trusted(TestHttpServer::HTTPS);
    trusted.SetHandler([](const HttpRequestSeen&) {
        HttpAnswer a;
        a.body = kFeed;
        return a;
    });
    // The second server passes because its authority is now known. The setting holds for the whole
    // process and is put back in TearDown.
    Xe_HttpSettings::Get().SetCaFile(TestHttpServer::CaFile());
    EXPECT_EQ(0, Fetch(trusted.Url("/feed.xml"), feed));
    EXPECT_EQ(kFeed, Body(feed));
}

class RssLocal : public RssFetch {
protected:
    void SetUp() override {
        RssFetch::SetUp();
        // The process id in the folder name keeps test programs running at the same time out of
        // each other's files.
        dir = std::filesystem::temp_directory_path() / ("rss_local_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "feeds");
        std::filesystem::create_directories(dir / "scripts");
        adp->SetProperty(Xe_WString(u"ScriptPath"), nullptr,
                         Xe_Variant(W((dir / "scripts").string())));
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        RssFetch::TearDown();
    }
    void Write(const std::filesystem::path& p, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a fetch reads it.
        std::ofstream(p, std::ios::binary) << text;
    }
    std::filesystem::path dir;
};

TEST_F(RssLocal, ExtensionlessPathTriesTheFormThenTheDocument) {
    adp->SetProperty(Xe_WString(u"CodePage"), nullptr, Xe_Variant(u"utf-8"));
    // Backslashes in the path must reach the files that are written below with forward slashes.
    const std::string path = "file://" + dir.string() + "\\feeds\\news";
    Write(dir / "feeds/news.sxml", "<form/>");
    Write(dir / "scripts/news.js", "var s = \"]]>\";");
    Xe_RSSFeedRecord feed;
    EXPECT_EQ(0, Fetch(path, feed));
    // The script's own "]]>" would end the CDATA section early. It is split instead: "]]" stays in
    // the first section, which is then closed, and ">" opens the next, so a parser joins them back
    // into the original text.
    EXPECT_EQ(
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<window>\n<form/>\n<script>\n<![CDATA[\n"
        "var s = \"]]]]><![CDATA[>\";\n]]>\n</script>\n</window>\n",
        Body(feed));
    // With the form gone, the same path falls through to news.xml, which comes back unwrapped.
    std::filesystem::remove(dir / "feeds/news.sxml");
    Write(dir / "feeds/news.xml", kFeed);
    EXPECT_EQ(0, Fetch(path, feed));
    EXPECT_EQ(kFeed, Body(feed));
    std::filesystem::remove(dir / "feeds/news.xml");
    EXPECT_EQ((int)0x83b04002, Fetch(path, feed));
    // One report from three fetches: passing over the absent form on the way to the document is
    // not an error, finding neither is.
    EXPECT_EQ(1, form->Reported((int)0x83b04002));
}

// A path with an extension is taken literally, with no second name tried and no window wrapped
// around it.
TEST_F(RssLocal, FileUrlIsReadAsIs) {
    Write(dir / "feeds/a.rss", kFeed);
    Xe_RSSFeedRecord feed;
    EXPECT_EQ(0, Fetch("file://" + (dir / "feeds/a.rss").string(), feed));
    EXPECT_EQ(kFeed, Body(feed));
    EXPECT_EQ(0u, server.RequestCount());
}

} // namespace
