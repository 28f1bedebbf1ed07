// Exchanges of Xe_HttpSet with the loopback server: direct, TLS, proxies, cookies,
// kept-alive connections, stops, and the gateway transport on a socket.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <xeport/clock.h>
#include <xeport/dpapi.h>

#include "Xe_AString.h"
#include "Xe_HttpSet.h"
#include "xe_http_server.h"

using namespace xetest;

namespace {

std::string Str(const Xe_Buffer& b) {
    return b.IsEmpty() ? std::string() : std::string(static_cast<const char*>(b), static_cast<size_t>(b.GetLength()));
}

Xe_WString W(const std::string& s) { return Xe_WString(s.c_str(), static_cast<int>(s.size()), 65001); }

std::string RandomText(size_t n) {
    std::string text(n, ' ');
    unsigned seed = 11;
    for (auto& ch : text) ch = static_cast<char>('a' + ((seed = seed * 214013 + 2531011) >> 16) % 26);
    return text;
}

// Proxy variables of the environment, restored afterwards.
struct ProxyEnv {
    ProxyEnv(const std::string& http, const std::string& noProxy) {
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(v);
        if (!http.empty()) setenv("http_proxy", http.c_str(), 1);
        if (!noProxy.empty()) setenv("no_proxy", noProxy.c_str(), 1);
    }
    ~ProxyEnv() {
        unsetenv("http_proxy");
        unsetenv("no_proxy");
    }
};

int Get(Xe_HttpSet& set, const std::string& url) {
    set.Clear();
    set.SetDefault();
    set.ParseUrl(W(url));
    return set.HttpCall(u"GET", 10, nullptr, u"", 0, 0);
}

} // namespace

TEST(HttpSet, SendsTheFormattedHeadExactlyAndReadsTheAnswer) {
    ProxyEnv env("", "");
    TestHttpServer server;
    server.SetHandler([](const HttpRequestSeen& r) {
        HttpAnswer a;
        a.body = "echo:" + r.body;
        a.headers.emplace_back("ETag", "\"x\"");
        return a;
    });
    Xe_HttpSet set;
    set.SetDefault();
    set.DelHeader(u"Accept-Encoding");
    set.SetAgent(u"Kestrova 3.3;");
    set.SetContentsType(u"application/octet-stream");
    set.AddHeader(u"X-Id", u"1");
    set.AddCookie(u"sid", u"42");
    ASSERT_EQ(0, set.ParseUrl(W(server.Url("/svc?a=1"))));
    const BYTE body[] = {0, 1, 2, 0xff};
    set.SetContents(body, 4);
    ASSERT_EQ(0, set.HttpOpen(u"POST", 10, nullptr, u"", 0, 0, 0, nullptr, 0, 0));
    EXPECT_EQ(200, set.GetReturnCode());
    EXPECT_EQ("\"x\"", set.Recv().GetHeaderA("etag"));
    int rc;
    while ((rc = set.HttpRead(10)) > 0) {
    }
    EXPECT_EQ(0, rc);
    EXPECT_EQ("echo:" + std::string("\0\1\2\xff", 4), Str(set.GetContents()));
    const HttpRequestSeen seen = server.Requests().at(0);
    EXPECT_EQ(set.SentHttpStr() + set.SentHeaderStr() + std::string("\0\1\2\xff", 4), seen.raw);
    EXPECT_EQ(1, seen.HeaderCount("Host"));
    EXPECT_EQ("", seen.Header("Expect"));
    EXPECT_EQ("sid=42", seen.Header("Cookie"));
    EXPECT_EQ("close", seen.Header("Connection"));
}

TEST(HttpSet, CompressesTheBodyAndDecodesAnswersPieceByPiece) {
    ProxyEnv env("", "");
    const std::string text = RandomText(100000);
    for (auto coding : {HttpAnswer::GZIP, HttpAnswer::DEFLATE, HttpAnswer::RAW_DEFLATE, HttpAnswer::IDENTITY}) {
        TestHttpServer server;
        server.SetHandler([&](const HttpRequestSeen&) {
            HttpAnswer a;
            a.body = text;
            a.coding = coding;
            a.framing = HttpAnswer::CHUNKED;
            a.piece = 4096;
            a.pauseMs = 1;
            return a;
        });
        Xe_HttpSet set;
        set.SetContentsEncodingType(u"gzip");
        set.ParseUrl(W(server.Url("/")));
        const BYTE body[] = "<root/>";
        set.SetContents(body, 7);
        ASSERT_EQ(0, set.HttpOpen(u"POST", 10, nullptr, u"", 0, 0));
        int reads = 0, rc;
        while ((rc = set.HttpRead(10)) > 0) ++reads;
        EXPECT_EQ(0, rc);
        EXPECT_GT(reads, 1);
        EXPECT_EQ(text, Str(set.GetContents())) << coding;
        EXPECT_EQ(1, set.DecodeContents());
        const HttpRequestSeen seen = server.Requests().at(0);
        EXPECT_EQ("gzip", seen.Header("Content-Encoding"));
        EXPECT_EQ(Encode("<root/>", HttpAnswer::GZIP).size(), seen.body.size());
    }
}

TEST(HttpSet, DamagedEncodedAnswerFails) {
    ProxyEnv env("", "");
    TestHttpServer server;
    server.SetHandler([](const HttpRequestSeen&) {
        HttpAnswer a;
        a.headers.emplace_back("Content-Encoding", "gzip");
        a.body = "not gzip at all";
        return a;
    });
    Xe_HttpSet set;
    EXPECT_EQ(-1, Get(set, server.Url("/")));
}

TEST(HttpSet, CloseConnectEndsAStalledOpenWithinASecond) {
    ProxyEnv env("", "");
    TestHttpServer server;
    server.SetHandler([](const HttpRequestSeen&) {
        HttpAnswer a;
        a.stall = true;
        return a;
    });
    Xe_HttpSet set;
    set.ParseUrl(W(server.Url("/")));
    std::thread stopper([&] {
        while (server.RequestCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        set.CloseConnect();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(-1, set.HttpOpen(u"GET", 30, nullptr, u"", 0, 3));
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(1u, server.RequestCount()); // no retry after a stop
    EXPECT_EQ(-1, set.HttpRead(1));
}

TEST(HttpSet, TlsTrustsOnlyTheConfiguredCa) {
    ProxyEnv env("", "");
    Xe_HttpSettings::Get().SetCaFile(TestHttpServer::CaFile());
    for (auto mode : {TestHttpServer::HTTPS, TestHttpServer::HTTPS_UNTRUSTED}) {
        TestHttpServer server(mode);
        server.SetHandler([](const HttpRequestSeen&) {
            HttpAnswer a;
            a.body = "tls";
            return a;
        });
        Xe_HttpSet set;
        set.ParseUrl(W(server.Url("/")));
        const int rc = set.HttpCallSSL(u"GET", 10, nullptr, u"", 0, 0);
        EXPECT_EQ(mode == TestHttpServer::HTTPS ? 0 : -1, rc);
        EXPECT_EQ(mode == TestHttpServer::HTTPS ? "tls" : "", Str(set.GetContents()));
    }
    Xe_HttpSettings::Get().SetCaFile("");
}

TEST(HttpSet, KeptAliveConnectionsComeFromTheOwnersCache) {
    ProxyEnv env("", "");
    TestHttpServer server;
    server.SetHandler([](const HttpRequestSeen&) {
        HttpAnswer a;
        a.body = "k";
        return a;
    });
    xeport::inet::ConnectionCache cache(2);
    for (int i = 0; i < 3; ++i) {
        Xe_HttpSet set;
        set.SetConnectionCache(&cache);
        set.SetKeepAliveHeader(1);
        set.ParseUrl(W(server.Url("/")));
        ASSERT_EQ(0, set.HttpCall(u"GET", 10, nullptr, u"", 0, 0, 1, nullptr, 2, 30));
    }
    EXPECT_EQ(1, server.ConnectionCount());
    EXPECT_EQ("keep-alive", server.Requests().back().Header("Connection"));
}

TEST(HttpSet, ProxyFromTheEnvironmentGetsTheCredentialsOnce) {
    TestHttpServer proxy, origin;
    proxy.SetHandler([](const HttpRequestSeen&) { return HttpAnswer{}; });
    origin.SetHandler([](const HttpRequestSeen&) { return HttpAnswer{}; });
    ProxyEnv env("http://127.0.0.1:" + std::to_string(proxy.Port()), "");
    Xe_HttpSet set;
    set.SetProxyAuthorization("Basic dTpw");
    ASSERT_EQ(0, Get(set, origin.Url("/a")));
    EXPECT_EQ(1, set.IsUseProxy());
    EXPECT_EQ(0, Get(set, origin.Url("/b")));
    ASSERT_EQ(2u, proxy.RequestCount());
    EXPECT_EQ("Basic dTpw", proxy.Requests()[0].Header("Proxy-Authorization"));
    EXPECT_EQ("", proxy.Requests()[1].Header("Proxy-Authorization"));
    EXPECT_EQ(std::string::npos, set.SentHeaderStr().find("Proxy-Authorization"));
    EXPECT_EQ(0u, origin.RequestCount());

    // A failed proxy is skipped once; no_proxy exempts a host.
    set.FailProxy();
    EXPECT_EQ(0, Get(set, origin.Url("/c")));
    EXPECT_EQ(0, set.IsUseProxy());
    EXPECT_EQ(1u, origin.RequestCount());
    ProxyEnv exempt("http://127.0.0.1:" + std::to_string(proxy.Port()), "example.org, 127.0.0.1");
    set.SetProxyAuthorization("Basic dTpw");
    EXPECT_EQ(0, Get(set, origin.Url("/d")));
    EXPECT_EQ(2u, origin.RequestCount());
    EXPECT_EQ("", origin.Requests()[1].Header("Proxy-Authorization"));
}

TEST(ProxyHandler, ParsesEnvironmentValues) {
    struct Case {
        const char* value;
        const char* proxy;
    } cases[] = {{"http://p.example:3128/", "p.example:3128"}, {"user:pw@p:8080", "p:8080"},
                 {"p", "p:1080"},                              {"socks5://p:1", ""},
                 {"http://p:99999", ""},                       {"", ""},
                 {"p:x", ""}};
    for (const auto& c : cases) EXPECT_EQ(c.proxy, Xe_ProxyHandler::ParseProxy(c.value)) << c.value;
    struct Exempt {
        const char* list;
        const char* host;
        int exempt;
    } ex[] = {{"*", "a.b", 1},          {"example.org", "www.example.org", 1}, {".example.org", "example.org", 1},
              {"example.org", "badexample.org", 0}, {"h:8080, other", "h", 1}, {"", "h", 0}};
    for (const auto& e : ex) EXPECT_EQ(e.exempt, Xe_ProxyHandler::IsExempt(e.list, e.host)) << e.list;
}

TEST(ProxyHandler, UnprotectsStoredProxyInfo) {
    const std::string account = "user:secret";
    DATA_BLOB in{static_cast<DWORD>(account.size()), reinterpret_cast<BYTE*>(const_cast<char*>(account.data()))};
    DATA_BLOB out{};
    ASSERT_TRUE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out));
    Xe_Buffer blob(out.pbData, static_cast<LONG>(out.cbData));
    LocalFree(out.pbData);
    const Xe_AString stored = blob.EncodeBase64();
    std::string auth;
    ASSERT_EQ(0, Xe_ProxyHandler::UnprotectProxyInfo(static_cast<const char*>(stored), auth));
    EXPECT_EQ("Basic dXNlcjpzZWNyZXQ=", auth);
    EXPECT_EQ(-1, Xe_ProxyHandler::UnprotectProxyInfo("dXNlcjpzZWNyZXQ=", auth)); // not protected
    EXPECT_EQ("", auth);
}

TEST(HttpSet, CookiesOfOneHostNeverReachAnother) {
    ProxyEnv env("", "");
    TestHttpServer a, b;
    a.SetHandler([](const HttpRequestSeen& r) {
        HttpAnswer ans;
        if (r.target == "/login") {
            ans.headers.emplace_back("Set-Cookie", "session=A1; Path=/");
            ans.headers.emplace_back("Set-Cookie", "deep=1; Path=/app");
        }
        return ans;
    });
    b.SetHandler([](const HttpRequestSeen&) { return HttpAnswer{}; });
    Xe_HttpCookieJar jar;
    Xe_HttpSet set;
    set.SetCookieJar(&jar);
    ASSERT_EQ(0, Get(set, a.Url("/login")));
    EXPECT_EQ(2, set.GetCookieCount());
    ASSERT_EQ(0, Get(set, a.Url("/app/x")));
    ASSERT_EQ(0, Get(set, a.Url("/other")));
    ASSERT_EQ(0, Get(set, b.Url("/app/x", "localhost")));
    ASSERT_EQ(0, Get(set, b.Url("/app/x")));
    EXPECT_EQ("deep=1; session=A1", a.Requests()[1].Header("Cookie"));
    EXPECT_EQ("session=A1", a.Requests()[2].Header("Cookie"));
    // Another port of the same host shares cookies, as browsers do; another host never.
    EXPECT_EQ("", b.Requests()[0].Header("Cookie"));
    EXPECT_EQ(0, b.Requests()[0].HeaderCount("Cookie"));
    EXPECT_EQ("deep=1; session=A1", b.Requests()[1].Header("Cookie"));
}

TEST(HttpSet, GatewayTransportReadsItsAnswerFromTheSocket) {
    const std::string text = RandomText(20000);
    const std::string enc = Encode(text, HttpAnswer::GZIP);
    std::string chunked;
    for (size_t at = 0; at < enc.size(); at += 3000) {
        const std::string part = enc.substr(at, 3000);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        chunked += size + part + "\r\n";
    }
    chunked += "0\r\n\r\n";
    TestHttpServer gw(TestHttpServer::RAW);
    gw.SetRawHandler([&](const std::string& got) -> std::optional<RawReply> {
        if (got.find("\r\n\r\n") == std::string::npos) return std::nullopt;
        return RawReply{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n"
                        "Transfer-Encoding: chunked\r\n\r\n" + chunked,
                        false};
    });
    Xe_HttpSet set;
    ASSERT_EQ(0, set.GetSocket().Connect(u"127.0.0.1", gw.Port(), 1, 5));
    set.ParseUrl(u"http://origin.example/x");
    const Xe_WString line = set.GetHttpStr(u"GET");
    const Xe_WString head = set.GetHeaderStr(u"GET", nullptr);
    Xe_Buffer packet;
    packet.AppendStr(line, -1, 0);
    packet.AppendStr(head, -1, 0);
    ASSERT_EQ(0, set.GetSocket().SendPacket(packet, -1));
    Xe_HttpRecv& recv = set.Recv();
    int rc;
    for (;;) {
        recv.Clear();
        for (;;) {
            Xe_Buffer l;
            const int n = set.GetSocket().RecvLine(l, 1024, 5);
            ASSERT_GT(n, 0);
            recv.AddContents(l, l.GetLength());
            if (l[0] == '\r' || l[0] == '\n') break;
        }
        const int used = set.ParseHeader();
        ASSERT_GT(used, 0);
        set.CutContents(used);
        if (set.GetReturnCode() != 100) break;
    }
    EXPECT_EQ(200, set.GetReturnCode());
    while ((rc = set.HttpRead(5)) > 0) {
    }
    EXPECT_EQ(0, rc);
    EXPECT_EQ(text, Str(set.GetContents()));
}
