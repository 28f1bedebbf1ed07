#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <xeport/clock.h>
#include <xeport/inet.h>

#include "xe_http_server.h"

using namespace xetest;
using xeport::inet::ConnectionCache;
using xeport::inet::Request;
using xeport::inet::Transfer;

namespace {

void ToString(void* ctx, const char* data, size_t n) { static_cast<std::string*>(ctx)->append(data, n); }

Request Get(const TestHttpServer& server, const std::string& path) {
    Request r;
    r.method = "GET";
    r.url = server.Url(path);
    r.headers = {"Host: 127.0.0.1:" + std::to_string(server.Port()), "User-Agent: t"};
    r.timeoutSeconds = 10;
    return r;
}

} // namespace

TEST(InetTransfer, SendsExactlyTheCallersHeaderLinesInOrder) {
    TestHttpServer server;
    server.SetHandler([](const HttpRequestSeen&) { return HttpAnswer{}; });
    struct Case {
        const char* method;
        std::string body;
    } cases[] = {{"GET", ""}, {"POST", "a=1&b=2"}, {"PUT", "x"}};
    for (const auto& c : cases) {
        Request r = Get(server, "/p?q=1");
        r.method = c.method;
        r.body = c.body;
        r.headers.push_back("X-B: 2");
        r.headers.push_back("X-A: 1");
        if (!c.body.empty()) r.headers.push_back("Content-Length: " + std::to_string(c.body.size()));
        Transfer t;
        ASSERT_EQ(0, t.Open(r)) << t.Error();
        std::string body;
        EXPECT_EQ(0, t.ReadAll(body, 10));
        const HttpRequestSeen seen = server.Requests().back();
        std::string expect = std::string(c.method) + " /p?q=1 HTTP/1.1\r\n";
        for (const auto& h : r.headers) expect += h + "\r\n";
        expect += "\r\n" + c.body;
        EXPECT_EQ(expect, seen.raw) << c.method;
    }
}

TEST(InetTransfer, BodyArrivesRawInPiecesWhateverTheFraming) {
    // Text that does not shrink much under compression, so it still comes in pieces.
    std::string text(200000, ' ');
    unsigned seed = 7;
    for (auto& ch : text) ch = static_cast<char>('a' + ((seed = seed * 214013 + 2531011) >> 16) % 26);
    struct Case {
        HttpAnswer::Framing framing;
        HttpAnswer::Coding coding;
    } cases[] = {{HttpAnswer::LENGTH, HttpAnswer::IDENTITY},
                 {HttpAnswer::CHUNKED, HttpAnswer::GZIP},
                 {HttpAnswer::CLOSE, HttpAnswer::DEFLATE}};
    for (const auto& c : cases) {
        TestHttpServer server;
        server.SetHandler([&](const HttpRequestSeen&) {
            HttpAnswer a;
            a.body = text;
            a.framing = c.framing;
            a.coding = c.coding;
            a.piece = 1000;
            a.pauseMs = c.framing == HttpAnswer::LENGTH ? 0 : 1;
            return a;
        });
        Transfer t;
        ASSERT_EQ(0, t.Open(Get(server, "/"))) << t.Error();
        EXPECT_EQ(200, t.Status());
        EXPECT_EQ(0u, t.Head().rfind("HTTP/1.1 200 OK\r\n", 0));
        std::string body;
        int reads = 0;
        long n;
        while ((n = t.Read(&ToString, &body, 10)) > 0) ++reads;
        EXPECT_EQ(0, n) << t.Error();
        EXPECT_EQ(Encode(text, c.coding), body);
        if (c.framing != HttpAnswer::LENGTH) {
            EXPECT_GT(reads, 1);
        }
    }
}

TEST(InetTransfer, InterimHeadsGiveWayToTheFinalOne) {
    TestHttpServer server;
    server.SetHandler([](const HttpRequestSeen&) {
        HttpAnswer a;
        a.interim = "HTTP/1.1 100 Continue\r\n\r\n";
        a.status = 201;
        a.reason = "Created";
        a.body = "ok";
        return a;
    });
    Transfer t;
    ASSERT_EQ(0, t.Open(Get(server, "/")));
    EXPECT_EQ(201, t.Status());
    EXPECT_EQ(std::string::npos, t.Head().find("100"));
}

TEST(InetTransfer, AbortFromAnotherThreadEndsAStalledOpenAtOnce) {
    TestHttpServer server;
    server.SetHandler([](const HttpRequestSeen&) {
        HttpAnswer a;
        a.stall = true;
        return a;
    });
    Transfer t;
    std::thread stopper([&] {
        while (server.RequestCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        t.Abort();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(-1, t.Open(Get(server, "/")));
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    std::string body;
    EXPECT_EQ(-1, t.ReadAll(body, 1));
}

// The request's limit is the longest stall, on the layer's clock: a server that holds
// the request, or stops in the middle of the body, fails the transfer once that much
// time has passed with no byte moving, and not before.
TEST(InetTransfer, AStallLongerThanTheLimitFailsOnTheLayersClock) {
    struct Case {
        const char* name;
        bool inBody; // the head and one byte come first
    } cases[] = {{"before the head", false}, {"in the body", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server;
        server.SetHandler([&](const HttpRequestSeen&) {
            HttpAnswer a;
            a.stall = !c.inBody;
            a.body = "ab";
            a.piece = 1;
            a.pauseMs = 600000; // until the server stops
            return a;
        });
        xeport::ClockPin(500000, 1700000000000LL);
        Request r = Get(server, "/");
        r.timeoutSeconds = 5;
        Transfer t;
        std::atomic<bool> returned{false};
        std::atomic<bool> waiting{!c.inBody};
        std::thread clock([&] {
            while (server.RequestCount() == 0 || !waiting.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            xeport::ClockAdvance(4999);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(returned.load()) << "failed before its time";
            // Bytes that moved last may be counted a little after the server saw
            // them; the stall starts there.
            for (int ms = 0; !returned.load() && ms < 2000; ++ms) {
                xeport::ClockAdvance(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const auto start = std::chrono::steady_clock::now();
        long got = 0;
        if (c.inBody) {
            EXPECT_EQ(0, t.Open(r)) << t.Error();
            std::string body;
            EXPECT_EQ(1, t.Read(ToString, &body, 0));
            waiting = true;
            got = t.Read(ToString, &body, 0);
        } else {
            got = t.Open(r);
        }
        returned = true;
        clock.join();
        xeport::ClockUnpin();
        // Well before five seconds of the system's own time.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
        EXPECT_EQ(-1, got);
        EXPECT_EQ("Timeout was reached", t.Error());
    }
}

TEST(InetTransfer, TlsVerifiesPeerAndHost) {
    struct Case {
        TestHttpServer::Mode mode;
        const char* host;
        bool ok;
    } cases[] = {{TestHttpServer::HTTPS, "127.0.0.1", true},
                 {TestHttpServer::HTTPS, "localhost", true},
                 {TestHttpServer::HTTPS_UNTRUSTED, "127.0.0.1", false}};
    for (const auto& c : cases) {
        TestHttpServer server(c.mode);
        server.SetHandler([](const HttpRequestSeen&) {
            HttpAnswer a;
            a.body = "secret";
            return a;
        });
        Request r = Get(server, "/");
        r.url = server.Url("/", c.host);
        r.caFile = TestHttpServer::CaFile();
        Transfer t;
        EXPECT_EQ(c.ok ? 0 : -1, t.Open(r)) << c.host << " " << t.Error();
        EXPECT_EQ(c.ok ? 1u : 0u, server.RequestCount());
    }
}

TEST(InetTransfer, ProxyHeadersGoToTheProxyOnly) {
    TestHttpServer proxy, origin;
    proxy.SetProxyMode("Basic dTpw");
    proxy.SetHandler([](const HttpRequestSeen&) { return HttpAnswer{}; });
    origin.SetHandler([](const HttpRequestSeen&) { return HttpAnswer{}; });
    for (bool viaProxy : {true, false}) {
        Request r = Get(origin, "/x");
        r.proxyHeaders = {"Proxy-Authorization: Basic dTpw"};
        if (viaProxy) r.proxy = "127.0.0.1:" + std::to_string(proxy.Port());
        Transfer t;
        ASSERT_EQ(0, t.Open(r)) << t.Error();
        EXPECT_EQ(200, t.Status());
        EXPECT_EQ(viaProxy, t.UsedProxy());
    }
    ASSERT_EQ(1u, proxy.RequestCount());
    EXPECT_EQ(origin.Url("/x"), proxy.Requests()[0].target);
    ASSERT_EQ(1u, origin.RequestCount());
    EXPECT_EQ("", origin.Requests()[0].Header("Proxy-Authorization"));

    // Without the credentials the proxy's 407 is an ordinary answer.
    Request r = Get(origin, "/x");
    r.proxy = "127.0.0.1:" + std::to_string(proxy.Port());
    Transfer t;
    ASSERT_EQ(0, t.Open(r));
    EXPECT_EQ(407, t.Status());
}

TEST(InetTransfer, KeptAliveConnectionsAreReusedThroughTheCacheOnly) {
    for (bool keep : {true, false}) {
        TestHttpServer server;
        server.SetHandler([](const HttpRequestSeen&) {
            HttpAnswer a;
            a.body = "b";
            return a;
        });
        ConnectionCache cache(4);
        for (int i = 0; i < 3; ++i) {
            Transfer t;
            Request r = Get(server, "/");
            r.keepAlive = keep;
            r.keepAliveSeconds = 30;
            if (!keep) r.headers.push_back("Connection: close");
            ASSERT_EQ(0, t.Open(r, &cache));
            std::string body;
            ASSERT_EQ(0, t.ReadAll(body, 10));
        }
        EXPECT_EQ(keep ? 1 : 3, server.ConnectionCount()) << keep;
    }
}

TEST(InetTransfer, RefusedConnectionFails) {
    int port;
    {
        TestHttpServer gone;
        port = gone.Port();
    }
    Request r;
    r.method = "GET";
    r.url = "http://127.0.0.1:" + std::to_string(port) + "/";
    r.timeoutSeconds = 2;
    Transfer t;
    EXPECT_EQ(-1, t.Open(r));
    EXPECT_FALSE(t.Error().empty());
}
