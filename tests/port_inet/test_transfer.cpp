/*
 * Exercises the HTTP transfer layer end to end against a local test server whose handler decides
 * how each answer is framed, delayed or broken off. A Request goes into Transfer::Open, which
 * gives 0 once the final head is in and -1 on failure. The body is then drained by Read, piece by
 * piece into a callback, or by ReadAll into a string, and both end with 0 or -1. What the client
 * reports is then checked against what the server recorded. The limits test runs on a pinned clock
 * that is moved past the limit, so it need not sit through the seconds it names.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <xeport/inet.h>

#include "xe_clock_run.h"
#include "xe_http_server.h"

using namespace xetest;
using xeport::inet::ConnectionCache;
using xeport::inet::Fault;
using xeport::inet::Request;
using xeport::inet::Transfer;

namespace {

// Callback for Transfer::Read. The ctx handed to Read must point to a std::string that outlives
// the call; the piece is taken by length, so zero bytes in compressed data survive.
void ToString(void* ctx, const char* data, size_t n) { static_cast<std::string*>(ctx)->append(data, n); }

// Builds the base request that tests then alter. Host has to be given here because the header list
// is sent as it stands, with nothing added to it.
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
        // The length line is the caller's job too: the expected text below is built from r.headers
        // alone, so a Content-Length added by the transfer itself would break the comparison.
        if (!c.body.empty()) r.headers.push_back("Content-Length: " + std::to_string(c.body.size()));
        Transfer t;
        ASSERT_EQ(0, t.Open(r)) << t.Error();
        std::string body;
        EXPECT_EQ(0, t.ReadAll(body, 10));
        // Each round adds one request to the same server, so the last one recorded belongs to this
        // case.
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
    // A linear congruential generator with a fixed seed, so every run gets the same text; the
    // unsigned arithmetic may wrap. First step: 7 * 214013 + 2531011 = 4029102, shifted right by
    // 16 gives 61, and 61 % 26 = 9 gives 'j'.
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
            // Each piece waits for the read before it, so pieces cannot merge into
            // one read however late the reader comes.
            a.paced = c.framing != HttpAnswer::LENGTH;
            return a;
        });
        // Rounds up to whole pieces of a.piece bytes: the 200000 plain bytes make 200, and 1001
        // bytes would make 2. The coded size is what counts, since that is what travels.
        const size_t pieces = (Encode(text, c.coding).size() + 999) / 1000;
        Transfer t;
        ASSERT_EQ(0, t.Open(Get(server, "/"))) << t.Error();
        EXPECT_EQ(200, t.Status());
        EXPECT_EQ(0u, t.Head().rfind("HTTP/1.1 200 OK\r\n", 0));
        std::string body;
        int reads = 0;
        long n;
        // A positive result means a piece was delivered, 0 the end of the body and a negative
        // value a failure. Release lets a paced server send its next piece, so it must follow each
        // read or the loop would wait for data that is being held back.
        while ((n = t.Read(&ToString, &body, 10)) > 0) {
            ++reads;
            server.Release();
        }
        EXPECT_EQ(0, n) << t.Error();
        // The body is compared with its coded form: the transfer removes the chunk framing but
        // leaves gzip and deflate for the caller to undo.
        EXPECT_EQ(Encode(text, c.coding), body);
        if (c.framing != HttpAnswer::LENGTH) {
            // A lower bound only, because one piece may be split over several reads. The LENGTH
            // case is not paced, so its pieces may merge and no count can be expected.
            EXPECT_GE(static_cast<size_t>(reads), pieces);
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
    // Searches the whole head, so the interim status line must be gone and no header of the final
    // answer may contain "100" either.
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
    // Waits until the server has seen the request, so that Abort lands while Open is waiting for
    // the head and not before it has started.
    std::thread stopper([&] {
        while (server.RequestCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        t.Abort();
    });
    const auto start = std::chrono::steady_clock::now();
    // EXPECT rather than ASSERT, because an early return would destroy the unjoined thread and end
    // the whole program.
    EXPECT_EQ(-1, t.Open(Get(server, "/")));
    stopper.join();
    // One second is far below the request's ten-second timeout, so passing shows that the abort
    // ended the wait and not the timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    std::string body;
    EXPECT_EQ(-1, t.ReadAll(body, 1));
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
        // All cases get the same CA file, so the last one fails because of the server's mode and
        // not for want of a root to check against.
        r.caFile = TestHttpServer::CaFile();
        Transfer t;
        EXPECT_EQ(c.ok ? 0 : -1, t.Open(r)) << c.host << " " << t.Error();
        // Zero requests in the failing case shows that the handshake is refused before any of the
        // request is sent.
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
        // Set in both rounds: the direct round checks that the line is held back when no proxy is
        // used.
        r.proxyHeaders = {"Proxy-Authorization: Basic dTpw"};
        if (viaProxy) r.proxy = "127.0.0.1:" + std::to_string(proxy.Port());
        Transfer t;
        ASSERT_EQ(0, t.Open(r)) << t.Error();
        EXPECT_EQ(200, t.Status());
        EXPECT_EQ(viaProxy, t.UsedProxy());
    }
    // One request each: the proxy answers its round itself and the origin sees only the direct
    // one. The target the proxy got is the full URL, not just the path.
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
            // Each round uses a new Transfer, so a connection can carry over only through the
            // cache. The body is read to its end before the next round, since a connection with an
            // unread answer cannot take another request.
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
        // Binds a port and gives it up again at the end of the block, which leaves a port number
        // with no listener behind it.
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

namespace {

// The layer's clock is pinned for the test and moved by hand while a transfer waits.
class InetLimits : public testing::Test {
protected:
    PinnedClock clock;
};

} // namespace

TEST_F(InetLimits, TheDeadlineAndTheStallLimitEndEveryWait) {
    struct Case {
        const char* name;
        bool post;         // a large body goes out before the answer is awaited
        bool headFirst;    // the head comes, then the body stalls
        bool late;         // the whole answer comes as soon as the limit has passed
        int deadline;      // seconds from the start, 0: none
        int stall;         // seconds without progress, 0: none
    } cases[] = {
        {"no head", false, false, false, 3, 0},
        {"no head after a large upload", true, false, false, 3, 0},
        {"late answer after a large upload", true, false, true, 3, 0},
        {"body stalls", false, true, false, 3, 0},
        {"body stalls, stall limit", false, true, false, 0, 2},
        {"no head, stall limit after a large upload", true, false, false, 0, 2},
        {"late answer, stall limit", false, false, true, 0, 2},
    };
    for (const Case& c : cases) {
        TestHttpServer server;
        std::promise<void> release;
        std::shared_future<void> moved = release.get_future().share();
        bool released = false;
        // Releases the handler of a late case. It is called from several places, and a promise
        // throws if it is set twice, hence the flag.
        const auto answer = [&] {
            if (!released) release.set_value();
            released = true;
        };
        server.SetHandler([&c, moved](const HttpRequestSeen&) {
            if (!c.late) return StallingAnswer(c.headFirst);
            moved.wait();
            HttpAnswer a;
            a.body = "late";
            return a;
        });
        Request r = Get(server, "/");
        r.timeoutSeconds = c.stall;
        // The deadline is an absolute tick of the pinned clock, whereas timeoutSeconds above
        // counts time without progress. Each case sets just one of them, so it is clear which
        // limit fired.
        if (c.deadline) r.deadlineMs = xeport::ClockTickMs() + static_cast<uint64_t>(c.deadline) * 1000;
        if (c.post) {
            r.method = "POST";
            r.body.assign(200000, 'u');
            r.headers.push_back("Content-Length: 200000");
        }
        Transfer t;
        struct Got {
            std::string body;
            // Atomic because the condition below polls it while the transfer is still running; the
            // plain string is looked at only after MoveClockWhile has returned.
            std::atomic<size_t> bytes{0};
        } got;
        const int limit = c.deadline ? c.deadline : c.stall;
        // The first lambda tells when the transfer has reached the wait under test: five body
        // bytes are in, or the server has the request. The clock then moves one millisecond past
        // the limit, 3001 for three seconds.
        const int rc = MoveClockWhile<int>(
            [&] { return c.headFirst ? got.bytes.load() >= 5 : server.RequestCount() > 0; },
            limit * 1000 + 1,
            [&] {
                // -2 marks a failure in Open, to tell it from the -1 of a failed Read; the check
                // on rc depends on this.
                if (t.Open(r) != 0) return -2;
                long n;
                while ((n = t.Read(+[](void* ctx, const char* data, size_t length) {
                                       auto* g = static_cast<Got*>(ctx);
                                       g->body.append(data, length);
                                       g->bytes += length;
                                   },
                                   &got, 0)) > 0) {
                }
                return static_cast<int>(n);
            },
            [&] {
                answer();
                server.Stop();
            },
            nullptr, answer);
        answer();
        std::string& body = got.body;
        EXPECT_EQ(c.headFirst ? -1 : -2, rc) << c.name;
        EXPECT_EQ(Fault::TimedOut, t.GetFault()) << c.name << ": " << t.Error();
        EXPECT_EQ(c.headFirst ? "abcde" : "", body) << c.name;
        // Nothing that comes late is handed over.
        EXPECT_EQ(-1, t.Read(&ToString, &body, 1)) << c.name;
    }
}

TEST(InetTransfer, BodyLimitEndsEndlessAndOverDeclaredBodies) {
    constexpr int64_t kLimit = 65536;
    struct Case {
        const char* name;
        HttpAnswer::Framing framing;
        bool endless;
        long long declared;
        size_t size;
        int open, read;
    } cases[] = {
        {"endless chunks", HttpAnswer::CHUNKED, true, -1, 4096, 0, -1},
        {"endless until close", HttpAnswer::CLOSE, true, -1, 4096, 0, -1},
        {"declared past the limit", HttpAnswer::LENGTH, false, 1LL << 40, 10, -1, -1},
        {"declared one past the limit", HttpAnswer::LENGTH, false, kLimit + 1, 10, -1, -1},
        {"exactly the limit", HttpAnswer::LENGTH, false, -1, kLimit, 0, 0},
        {"chunks of exactly the limit", HttpAnswer::CHUNKED, false, -1, kLimit, 0, 0},
    };
    for (const Case& c : cases) {
        TestHttpServer server;
        server.SetHandler([&](const HttpRequestSeen&) {
            HttpAnswer a;
            a.framing = c.framing;
            a.body.assign(c.size, 'b');
            a.piece = 1024;
            a.endless = c.endless;
            a.declaredLength = c.declared;
            return a;
        });
        Request r = Get(server, "/");
        r.bodyLimit = kLimit;
        Transfer t;
        ASSERT_EQ(c.open, t.Open(r)) << c.name << ": " << t.Error();
        std::string body;
        if (c.open == 0) {
            EXPECT_EQ(c.read, t.ReadAll(body, 10)) << c.name << ": " << t.Error();
        }
        // Rows that fail in Open also carry read = -1, so c.read alone picks the expected fault. A
        // declared length of 65537 is refused from the head, while endless bodies are caught only
        // as they are read.
        EXPECT_EQ(c.read == 0 ? Fault::None : Fault::TooLarge, t.GetFault()) << c.name;
        EXPECT_LE(body.size(), static_cast<size_t>(kLimit)) << c.name;
        if (c.read == 0) {
            // The limit is inclusive: exactly 65536 bytes arrive whole, with or without chunks.
            EXPECT_EQ(c.size, body.size()) << c.name;
        }
    }
}
