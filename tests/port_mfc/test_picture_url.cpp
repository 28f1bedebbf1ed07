// Pictures named by a URL come through the layer's HTTP engine: redirects followed,
// relative ones from the page's folder, five at most and to http or https only; an
// error status, an answer past the limit and a cancel each end the read with their
// code; the proxy the environment names is used.
#include <xeport/olectl.h>
#include <xeport/utf.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "xe_http_server.h"

namespace {

using xetest::HttpAnswer;
using xetest::HttpRequestSeen;
using xetest::TestHttpServer;

// The explicit length 10 keeps the zero bytes of the header, where a plain C string would end
// after seven characters. With the 13 characters of text the body is 23 bytes, well over the limit
// of 8 used below.
const std::string kGif = std::string("GIF89a\x01\x00\x01\x00", 10) + "picture bytes";

HttpAnswer Redirect(const std::string& location) {
    HttpAnswer a;
    a.status = 302;
    a.reason = "Found";
    a.headers.push_back({"Location", location});
    return a;
}

// The target is compared whole, query included, so a redirect that is resolved wrongly ends in the
// 404 at the bottom instead of reaching the picture.
HttpAnswer Route(const HttpRequestSeen& r, const std::string& origin) {
    if (r.target == "/a.gif" || r.target == "/dir/b/c.gif") {
        HttpAnswer a;
        a.body = kGif;
        return a;
    }
    if (r.target == "/moved") return Redirect(origin + "/a.gif");
    if (r.target == "/rooted") return Redirect("/a.gif");
    // The slash inside the query must not count as a folder. Resolved from /dir/ this gives
    // /dir/b/c.gif, while cutting at the last slash of the whole target would give
    // /dir/page?x=/b/c.gif and a 404.
    if (r.target == "/dir/page?x=/y") return Redirect("b/c.gif");
    if (r.target == "/loop") return Redirect("/loop");
    if (r.target == "/ftp") return Redirect("ftp://127.0.0.1/a.gif");
    HttpAnswer a;
    a.status = 404;
    a.reason = "Not Found";
    a.body = "none";
    return a;
}

// The proxy variables of the environment for one test, put back after it.
class ProxyEnvironment {
public:
    // Every listed variable is cleared first, so a proxy set on the machine running the tests
    // can't change the result; null leaves no proxy at all.
    explicit ProxyEnvironment(const char* httpProxy) {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            // The value is copied before unsetenv, since the pointer from getenv need not stay
            // valid after it. An empty optional means the variable was not set, which differs from
            // set but empty.
            m_saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(name);
        }
        if (httpProxy) setenv("http_proxy", httpProxy, 1);
    }
    ~ProxyEnvironment() {
        // Saved values are matched to names by position, so both loops must go through kNames in
        // the same order.
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (m_saved[i]) setenv(kNames[i], m_saved[i]->c_str(), 1);
            else unsetenv(kNames[i]);
        }
    }

private:
    static constexpr const char* kNames[] = {"http_proxy", "HTTP_PROXY", "https_proxy",
                                             "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                             "no_proxy", "NO_PROXY"};
    std::vector<std::optional<std::string>> m_saved;
};

HRESULT Read(const std::string& url, std::vector<BYTE>& out, size_t limit = 1 << 20,
             const std::atomic<bool>* cancel = nullptr) {
    const std::u16string path = xeport::Utf8ToUtf16(url);
    return xeport::ReadPathBytes((LPCWSTR)path.c_str(), out, limit, cancel);
}

TEST(PictureUrl, ReadsThroughRedirectsAndRefusesWhatItMust) {
    ProxyEnvironment direct(nullptr);
    TestHttpServer server;
    const std::string origin = server.Url("");
    server.SetHandler([&](const HttpRequestSeen& r) { return Route(r, origin); });
    struct Case {
        const char* path;
        HRESULT expected;
        size_t limit;
    } cases[] = {
        {"/a.gif", S_OK, 1 << 20},
        {"/moved", S_OK, 1 << 20},
        {"/rooted", S_OK, 1 << 20},
        {"/dir/page?x=/y", S_OK, 1 << 20},
        {"/missing", INET_E_DOWNLOAD_FAILURE, 1 << 20},
        {"/loop", INET_E_DOWNLOAD_FAILURE, 1 << 20},
        {"/ftp", INET_E_DOWNLOAD_FAILURE, 1 << 20},
        {"/a.gif", E_OUTOFMEMORY, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<BYTE> bytes;
        EXPECT_EQ(Read(server.Url(c.path), bytes, c.limit), c.expected);
        if (c.expected == S_OK) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kGif);
        }
    }
    // The loop was followed five times after the first request, then given up.
    size_t loops = 0;
    // The comparison adds 0 or 1, and the requests of all cases are searched, of which only the
    // /loop case asks for this target.
    for (const HttpRequestSeen& r : server.Requests()) loops += r.target == "/loop";
    EXPECT_EQ(loops, 6u);
}

TEST(PictureUrl, GoesThroughTheProxyTheEnvironmentNames) {
    TestHttpServer proxy;
    // A client sends a proxy the full URL as the target. The .invalid names never resolve, so the
    // picture can only have come through this server.
    proxy.SetHandler([](const HttpRequestSeen& r) {
        HttpAnswer a;
        if (r.target == "http://pictures.invalid/a.gif") a.body = kGif;
        else a.status = 404;
        return a;
    });
    ProxyEnvironment through(proxy.Url("").c_str());
    std::vector<BYTE> bytes;
    EXPECT_EQ(Read("http://pictures.invalid/a.gif", bytes), S_OK);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kGif);
    ASSERT_EQ(proxy.RequestCount(), 1u);
}

TEST(PictureUrl, ACancelEndsAFetchThatWaitsForTheServer) {
    ProxyEnvironment direct(nullptr);
    TestHttpServer server;
    server.SetHandler([](const HttpRequestSeen&) { return xetest::StallingAnswer(false); });
    std::atomic<bool> cancel{false};
    // Waiting for the first request makes the cancel arrive during the fetch and not before it
    // starts.
    std::thread canceller([&] {
        while (server.RequestCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cancel.store(true);
    });
    std::vector<BYTE> bytes;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Read(server.Url("/stall"), bytes, 1 << 20, &cancel), E_ABORT);
    // The thread uses the server and the flag by reference and must end before they do; destroying
    // it unjoined would terminate the program.
    canceller.join();
    // Well before the 30 s the engine waits for a silent server.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    server.Stop();
}

} // namespace
