// Exchanges of Xe_HttpSet with the loopback server: direct, TLS, proxies, cookies,
// kept-alive connections, stops, body limits, time-outs, and the gateway transport
// on a socket.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <xeport/clock.h>
#include <xeport/dpapi.h>

#include "XeBaseLib/Xe_AString.h"
#include "XeClassLib/Xe_ClassSettings.h"
#include "XeHttpLib/Xe_HttpSet.h"
#include "xe_clock_run.h"
#include "xe_http_server.h"

using namespace xetest;

namespace {

std::string Str(const Xe_Buffer& b) {
    return b.IsEmpty() ? std::string() : std::string(static_cast<const char*>(b), static_cast<size_t>(b.GetLength()));
}

// Code page 65001 is UTF-8. The length is passed along, so the text is not measured by a
// terminating NUL.
Xe_WString W(const std::string& s) { return Xe_WString(s.c_str(), static_cast<int>(s.size()), 65001); }

// Gives the same letters on each run, because the seed is fixed. The first step makes the seed
// 4885154; shifted right by 16 that is 74, and 74 % 26 = 22 gives w. Such text compresses far less
// than a run of one letter, so its encoded form still fills many pieces.
std::string RandomText(size_t n) {
    std::string text(n, ' ');
    unsigned seed = 11;
    for (auto& ch : text) ch = static_cast<char>('a' + ((seed = seed * 214013 + 2531011) >> 16) % 26);
    return text;
}

// Proxy variables of the environment, restored afterwards.
struct ProxyEnv {
    // Removes all spellings of the variables first, so the settings of the machine running the
    // tests have no influence. An empty argument leaves its variable unset, and two empty ones
    // give a direct connection.
    ProxyEnv(const std::string& http, const std::string& noProxy, const std::string& all = "") {
        Unset();
        if (!http.empty()) setenv("http_proxy", http.c_str(), 1);
        if (!noProxy.empty()) setenv("no_proxy", noProxy.c_str(), 1);
        if (!all.empty()) setenv("ALL_PROXY", all.c_str(), 1);
    }
    // Leaves the variables unset, including any that another ProxyEnv still in scope has put
    // there.
    ~ProxyEnv() { Unset(); }
    static void Unset() {
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                              "no_proxy", "NO_PROXY"})
            unsetenv(v);
    }
};

// Runs a whole GET exchange on a set that may have been used before. Clear ends the earlier
// exchange and its time-out, but proxy credentials, the mark of a failed proxy and the cookie jar
// outlast it; several tests below rely on that.
int Get(Xe_HttpSet& set, const std::string& url) {
    set.Clear();
    set.SetDefault();
    set.ParseUrl(W(url));
    return set.HttpCall(u"GET", 10, nullptr, u"", 0, 0);
}

// The class library's HTTP body limit for one test.
struct BodyLimit {
    // The setter returns the value it replaces, which the destructor puts back, so a test that
    // fails midway does not leave its limit to the next one.
    explicit BodyLimit(LONG bytes) : previous(Xe_ClassSettings::Get().SetHttpBodyLimit(bytes)) {}
    ~BodyLimit() { Xe_ClassSettings::Get().SetHttpBodyLimit(previous); }
    LONG previous;
};

// A gateway exchange on the set's socket: the request goes out as the gateway
// adapter sends it, the head comes back line by line, HttpRead takes the body.
// 0 once the head is parsed, else -1.
int GatewayOpen(Xe_HttpSet& set, int port, int timeout) {
    if (set.GetSocket().Connect(u"127.0.0.1", port, 1, 5) != 0) return -1;
    set.ParseUrl(u"http://origin.example/x");
    const Xe_WString line = set.GetHttpStr(u"GET");
    const Xe_WString head = set.GetHeaderStr(u"GET", nullptr);
    Xe_Buffer packet;
    packet.AppendStr(line, -1, 0);
    packet.AppendStr(head, -1, 0);
    if (set.GetSocket().SendPacket(packet, -1) != 0) return -1;
    Xe_HttpRecv& recv = set.Recv();
    for (;;) {
        // Drops the head of an interim answer, so that only the lines of the next head are
        // collected and parsed.
        recv.Clear();
        for (;;) {
            Xe_Buffer l;
            if (set.RecvHeadLine(l, 1024, timeout) <= 0) return -1;
            recv.AddContents(l, l.GetLength());
            // A line that starts with its own line end is the blank line that closes the head. It
            // is added before the loop ends because ParseHeader needs it to find the head
            // complete.
            if (l[0] == '\r' || l[0] == '\n') break;
        }
        const int used = set.ParseHeader();
        if (used <= 0) return -1;
        // Takes the head off the contents, so that HttpRead adds the body to an empty buffer.
        set.CutContents(used);
        // A status of 100 only announces the real answer, whose head follows on the same
        // connection.
        if (set.GetReturnCode() != 100) return 0;
    }
}

// Frames a body in chunks of at most piece bytes: abcde with a piece of 3 gives the sizes 3 and 2
// and then the closing 0. An empty body gives the closing chunk alone. The piece must not be 0, or
// the loop would not advance.
std::string Chunked(const std::string& body, size_t piece) {
    std::string out;
    for (size_t at = 0; at < body.size(); at += piece) {
        const std::string part = body.substr(at, piece);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        out += size + part + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// A SOCKS proxy of either version in front of a pretend origin: it answers the
// handshake, then the HTTP request itself, and keeps that request.
struct FakeSocks {
    // At 0 no handshake message has been answered, at 1 a SOCKS5 client has been told the method,
    // and at 2 the tunnel stands and HTTP follows. SOCKS4 goes from 0 straight to 2, having only
    // one message.
    int stage = 0;
    std::string greeting; // what came before the tunnel stood
    std::string request;
    // The stage is looked at before Answer runs, because Answer moves it on. Bytes are added to
    // the greeting only when they led to a reply, so a message that was still incomplete is not
    // recorded twice.
    std::optional<RawReply> Step(const std::string& got) {
        const bool handshake = stage < 2;
        std::optional<RawReply> reply = Answer(got);
        if (reply && handshake) greeting += got;
        return reply;
    }
    std::optional<RawReply> Answer(const std::string& got) {
        // The cast is needed where char is signed: a length byte above 127 would otherwise count
        // as negative.
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(got[i]); };
        if (stage == 0 && !got.empty() && got[0] == 4) {
            // VN CD DSTPORT DSTIP USERID NUL, then the host and NUL for 4a.
            const size_t user = got.find('\0', 8);
            if (got.size() < 9 || user == std::string::npos) return std::nullopt;
            // An address of the form 0.0.0.x with x not zero marks SOCKS4a, where a host name
            // follows the user name. Without this check the reply could go out before the name had
            // arrived.
            const bool named = byte(4) == 0 && byte(5) == 0 && byte(6) == 0 && byte(7) != 0;
            if (named && got.find('\0', user + 1) == std::string::npos) return std::nullopt;
            stage = 2;
            // The code 0x5a grants the request. The length 8 has to be given because the reply
            // begins with a NUL.
            return RawReply{std::string("\0\x5a\0\0\0\0\0\0", 8), false};
        }
        if (stage == 0) {
            // A SOCKS5 greeting is the version, the number of methods and one byte for each: 05 01
            // 00 is complete at three bytes.
            if (got.size() < 2 || got.size() < 2u + byte(1)) return std::nullopt;
            stage = 1;
            // Chooses method 0, no authentication, without looking at what the client offered; the
            // test inspects the greeting afterwards.
            return RawReply{std::string("\x05\0", 2), false};
        }
        if (stage == 1) {
            if (got.size() < 5) return std::nullopt;
            // The request has four fixed bytes, the address and two bytes of port. That is 4 + 4 +
            // 2 = 10 for IPv4, 4 + 16 + 2 = 22 for IPv6, and 7 plus the length of the name
            // otherwise, one of the seven being the length byte at offset 4. The check above makes
            // sure that byte is there.
            const size_t need = byte(3) == 1 ? 10 : byte(3) == 4 ? 22 : 7u + byte(4);
            if (got.size() < need) return std::nullopt;
            stage = 2;
            return RawReply{std::string("\x05\0\0\x01\0\0\0\0\0\0", 10), false};
        }
        // From here on the bytes are what the origin would see through the tunnel, and they are
        // kept apart from the greeting.
        if (got.find("\r\n\r\n") == std::string::npos) return std::nullopt;
        request = got;
        return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nsocks", true};
    }
};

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
    // A NUL and a byte above 127 show that the body goes both ways by length and without any
    // conversion of characters.
    const BYTE body[] = {0, 1, 2, 0xff};
    set.SetContents(body, 4);
    // Returns once the head of the answer is there; the body is then fetched by HttpRead, which
    // gives a positive number while data comes, 0 at the end and -1 on failure.
    ASSERT_EQ(0, set.HttpOpen(u"POST", 10, nullptr, u"", 0, 0, 0, nullptr, 0, 0));
    EXPECT_EQ(200, set.GetReturnCode());
    EXPECT_EQ("\"x\"", set.Recv().GetHeaderA("etag"));
    int rc;
    while ((rc = set.HttpRead(10)) > 0) {
    }
    EXPECT_EQ(0, rc);
    EXPECT_EQ("echo:" + std::string("\0\1\2\xff", 4), Str(set.GetContents()));
    const HttpRequestSeen seen = server.Requests().at(0);
    // The bytes on the wire must be exactly what the formatter built, so a header added or
    // reordered by the transport underneath would show up here.
    EXPECT_EQ(set.SentHttpStr() + set.SentHeaderStr() + std::string("\0\1\2\xff", 4), seen.raw);
    EXPECT_EQ(1, seen.HeaderCount("Host"));
    // An Expect header is one that libcurl can add to an upload by itself.
    EXPECT_EQ("", seen.Header("Expect"));
    EXPECT_EQ("sid=42", seen.Header("Cookie"));
    EXPECT_EQ("close", seen.Header("Connection"));
}

TEST(HttpSet, CompressesTheBodyAndDecodesAnswersPieceByPiece) {
    ProxyEnv env("", "");
    const std::string text = RandomText(100000);
    constexpr size_t kPiece = 4096;
    for (auto coding : {HttpAnswer::GZIP, HttpAnswer::DEFLATE, HttpAnswer::RAW_DEFLATE, HttpAnswer::IDENTITY}) {
        TestHttpServer server;
        server.SetHandler([&](const HttpRequestSeen&) {
            HttpAnswer a;
            a.body = text;
            a.coding = coding;
            a.framing = HttpAnswer::CHUNKED;
            // The server sends one piece, then waits for Release before each further one, so the
            // test decides how much of the answer is under way.
            a.piece = kPiece;
            a.paced = true;
            return a;
        });
        // Rounded up, and counted in encoded bytes: the 100000 bytes of the identity case make 25
        // pieces of 4096.
        const size_t pieces = (Encode(text, coding).size() + kPiece - 1) / kPiece;
        Xe_HttpSet set;
        set.SetContentsEncodingType(u"gzip");
        set.ParseUrl(W(server.Url("/")));
        const BYTE body[] = "<root/>";
        set.SetContents(body, 7);
        ASSERT_EQ(0, set.HttpOpen(u"POST", 10, nullptr, u"", 0, 0));
        // The next piece goes out only once the last one is wholly in: each read
        // then ends on a piece, and what is decoded by then must already be there.
        size_t received = 0, released = 0, partial = 0;
        int reads = 0, rc;
        while ((rc = set.HttpRead(10)) > 0) {
            ++reads;
            // HttpRead reports the bytes as they came off the wire, before decoding, which is why
            // the sum can be compared with piece sizes.
            received += static_cast<size_t>(rc);
            const std::string got = Str(set.GetContents());
            ASSERT_EQ(text.substr(0, got.size()), got) << coding << " read " << reads;
            // The first piece needs no release, hence one release fewer than there are pieces. A
            // release too early would let two pieces run together and spoil the count of partial
            // results.
            while (released + 1 < pieces && received >= (released + 1) * kPiece) {
                if (!got.empty() && got.size() < text.size()) ++partial;
                server.Release();
                ++released;
            }
        }
        EXPECT_EQ(0, rc) << coding;
        EXPECT_GE(static_cast<size_t>(reads), pieces) << coding;
        // At each boundary between pieces some text was decoded but not all of it. A decoder that
        // waited for the end of the body would leave this at 0.
        EXPECT_EQ(pieces - 1, partial) << coding;
        EXPECT_EQ(text, Str(set.GetContents())) << coding;
        // The reads have already decoded the body, so there is nothing left to do.
        EXPECT_EQ(1, set.DecodeContents());
        const HttpRequestSeen seen = server.Requests().at(0);
        EXPECT_EQ("gzip", seen.Header("Content-Encoding"));
        // The request body is compared by its size with a gzip form made by the test helper.
        EXPECT_EQ(Encode("<root/>", HttpAnswer::GZIP).size(), seen.body.size());
    }
}

TEST(HttpSet, DamagedEncodedAnswerFails) {
    ProxyEnv env("", "");
    TestHttpServer server;
    server.SetHandler([](const HttpRequestSeen&) {
        HttpAnswer a;
        // Only the header claims gzip; the coding of the answer is left alone, so the body goes
        // out as plain text.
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
    // Waits until the server has the request, so the stop hits an open that is really waiting for
    // its answer and not one that has yet to connect.
    std::thread stopper([&] {
        while (server.RequestCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        set.CloseConnect();
    });
    const auto start = std::chrono::steady_clock::now();
    // The time-out is 30 seconds and three retries are allowed, so an end within one second can
    // only come from CloseConnect.
    EXPECT_EQ(-1, set.HttpOpen(u"GET", 30, nullptr, u"", 0, 3));
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(1u, server.RequestCount()); // no retry after a stop
    // The stopped exchange cannot be read any further either.
    EXPECT_EQ(-1, set.HttpRead(1));
}

TEST(HttpSet, TlsTrustsOnlyTheConfiguredCa) {
    ProxyEnv env("", "");
    // The CA file is a setting of the whole process and is set back after the loop. Both servers
    // meet the same setting; only their certificates differ.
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
        // An untrusted certificate must fail the call, and no part of the answer may reach the
        // contents.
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
    // The cache is declared outside the loop because it has to outlive the sets: each round
    // destroys its set, and the connection can be carried over only in here.
    xeport::inet::ConnectionCache cache(2);
    for (int i = 0; i < 3; ++i) {
        Xe_HttpSet set;
        set.SetConnectionCache(&cache);
        set.SetKeepAliveHeader(1);
        set.ParseUrl(W(server.Url("/")));
        ASSERT_EQ(0, set.HttpCall(u"GET", 10, nullptr, u"", 0, 0, 1, nullptr, 2, 30));
    }
    // Three exchanges by three separate sets have used one connection.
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
    // Uses up the credentials. The next Get goes through the same proxy without them, which shows
    // that they are dropped after a request and not by Clear.
    ASSERT_EQ(0, Get(set, origin.Url("/a")));
    EXPECT_EQ(1, set.IsUseProxy());
    EXPECT_EQ(0, Get(set, origin.Url("/b")));
    ASSERT_EQ(2u, proxy.RequestCount());
    EXPECT_EQ("Basic dTpw", proxy.Requests()[0].Header("Proxy-Authorization"));
    EXPECT_EQ("", proxy.Requests()[1].Header("Proxy-Authorization"));
    // The credentials are meant for the proxy alone and do not appear in the header text kept for
    // the origin.
    EXPECT_EQ(std::string::npos, set.SentHeaderStr().find("Proxy-Authorization"));
    // The proxy answers by itself here, so no request has been passed on.
    EXPECT_EQ(0u, origin.RequestCount());

    // A failed proxy is skipped once; no_proxy exempts a host.
    set.FailProxy();
    EXPECT_EQ(0, Get(set, origin.Url("/c")));
    // The mark set before Get survived the Clear inside it, and the request went straight to the
    // origin.
    EXPECT_EQ(0, set.IsUseProxy());
    EXPECT_EQ(1u, origin.RequestCount());
    // Replaces the variables of the first ProxyEnv while that one is still in scope; its
    // constructor unsets them before setting its own.
    ProxyEnv exempt("http://127.0.0.1:" + std::to_string(proxy.Port()), "example.org, 127.0.0.1");
    set.SetProxyAuthorization("Basic dTpw");
    EXPECT_EQ(0, Get(set, origin.Url("/d")));
    EXPECT_EQ(2u, origin.RequestCount());
    // Credentials that were waiting for a proxy must not be sent to an origin that is reached
    // directly.
    EXPECT_EQ("", origin.Requests()[1].Header("Proxy-Authorization"));
}

// A value without a scheme counts as http. The default port is 443 for https and 1080 for the
// others, also for http. Accounts, surrounding blanks and a closing slash are dropped, while a
// real path, a blank in the host or a port outside 1 to 65535 is refused.
TEST(ProxyHandler, ParsesEnvironmentValues) {
    struct Case {
        const char* value;
        int rc;
        const char* proxy;
    } cases[] = {
        {"http://p.example:3128/", 0, "http://p.example:3128"},
        {"user:pw@p:8080", 0, "http://p:8080"},
        {"p", 0, "http://p:1080"},
        {" HTTP://p:3128 ", 0, "http://p:3128"},
        {"https://p", 0, "https://p:443"},
        {"socks4://p:1", 0, "socks4://p:1"},
        {"socks4a://p", 0, "socks4a://p:1080"},
        {"socks5://u:pw@p:1080", 0, "socks5://p:1080"},
        {"socks5h://[::1]:9050", 0, "socks5h://[::1]:9050"},
        {"", 0, ""},
        {"ftp://p:21", -1, ""},
        {"http://p:99999", -1, ""},
        {"http://p:0", -1, ""},
        {"p:x", -1, ""},
        {"http://p:", -1, ""},
        {"http://p/path", -1, ""},
        {"http://p q:80", -1, ""},
        {"http://[::1", -1, ""},
        {"socks5://", -1, ""},
    };
    for (const auto& c : cases) {
        // The old content shows that a refused value empties the result and does not leave the
        // proxy of an earlier call in place.
        std::string proxy = "stale";
        EXPECT_EQ(c.rc, Xe_ProxyHandler::ParseProxy(c.value, proxy)) << c.value;
        EXPECT_EQ(c.proxy, proxy) << c.value;
    }
    struct Exempt {
        const char* list;
        const char* host;
        int exempt;
    } ex[] = {{"*", "a.b", 1},          {"example.org", "www.example.org", 1}, {".example.org", "example.org", 1},
              {"example.org", "badexample.org", 0}, {"h:8080, other", "h", 1}, {"", "h", 0}};
    for (const auto& e : ex) EXPECT_EQ(e.exempt, Xe_ProxyHandler::IsExempt(e.list, e.host)) << e.list;
}

TEST(ProxyHandler, UnprotectsStoredProxyInfoAndSendsItAsItStands) {
    // What is stored is the protected Base64 text of "user:secret".
    const auto protect = [](const std::string& plain) {
        // The structure wants a pointer that is not const, though the input is only read. The size
        // is given, so a NUL inside the text is protected along with the rest.
        DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
        DATA_BLOB out{};
        EXPECT_TRUE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out));
        // The blob must have its own copy of the bytes, because it is encoded only after LocalFree
        // has released the output of CryptProtectData.
        Xe_Buffer blob(out.pbData, static_cast<LONG>(out.cbData));
        LocalFree(out.pbData);
        const Xe_AString stored = blob.EncodeBase64();
        return std::string(static_cast<const char*>(stored));
    };
    struct Case {
        // The stored text goes unchanged into a header line behind the word Basic. A line break in
        // it would start another header, so even a single one at the end is refused, as are a NUL
        // and an empty text.
        std::string plain;
        int rc;
        const char* authorization;
    } cases[] = {
        {"dXNlcjpzZWNyZXQ=", 0, "Basic dXNlcjpzZWNyZXQ="},
        {"dXNlcjpzZWNyZXQ=\r\nX-Injected: 1", -1, ""},
        {"dXNlcjpzZWNyZXQ=\n", -1, ""},
        {std::string("dXNl\0cjpz", 9), -1, ""},
        {"", -1, ""},
    };
    for (const Case& c : cases) {
        // As with ParseProxy, a failure has to empty the result, so that old credentials are not
        // sent by mistake.
        std::string auth = "stale";
        EXPECT_EQ(c.rc, Xe_ProxyHandler::UnprotectProxyInfo(protect(c.plain), auth)) << c.plain;
        EXPECT_EQ(c.authorization, auth) << c.plain;
    }
    std::string auth;
    EXPECT_EQ(-1, Xe_ProxyHandler::UnprotectProxyInfo("dXNlcjpzZWNyZXQ=", auth)); // not protected
    EXPECT_EQ("", auth);
}

TEST(HttpSet, ProxiesOfEverySchemeLibcurlSpeaksComeFromTheEnvironment) {
    // Needed for the https case, where the connection to the proxy itself runs over TLS and its
    // certificate is checked.
    Xe_HttpSettings::Get().SetCaFile(TestHttpServer::CaFile());
    // The origin is never reached: each proxy answers for it.
    const std::string origin = "http://127.0.0.1:9/doc";
    struct Case {
        const char* scheme;
        bool socks;
        bool tls;
    } cases[] = {{"http", false, false},    {"https", false, true},   {"socks4", true, false},
                 {"socks4a", true, false},  {"socks5", true, false},  {"socks5h", true, false}};
    for (const Case& c : cases) {
        // A SOCKS proxy speaks bytes and not HTTP at first, so it runs on the raw server with
        // FakeSocks; the other two schemes use the ordinary handler. Both handlers are set,
        // whichever mode is in use.
        TestHttpServer proxy(c.socks ? TestHttpServer::RAW : c.tls ? TestHttpServer::HTTPS : TestHttpServer::HTTP);
        FakeSocks socks;
        proxy.SetRawHandler([&socks](const std::string& got) { return socks.Step(got); });
        proxy.SetHandler([](const HttpRequestSeen&) {
            HttpAnswer a;
            a.body = "proxy";
            return a;
        });
        // An account in the variable is never sent; only ProxyInfo's credentials are.
        ProxyEnv env(std::string(c.scheme) + "://someone:pw@127.0.0.1:" + std::to_string(proxy.Port()), "");
        Xe_HttpSet set;
        set.SetProxyAuthorization("Basic dTpw");
        EXPECT_EQ(0, Get(set, origin)) << c.scheme;
        EXPECT_EQ(1, set.IsUseProxy()) << c.scheme;
        // The body tells who answered: FakeSocks sends socks, the HTTP handler sends proxy.
        EXPECT_EQ(c.socks ? "socks" : "proxy", Str(set.GetContents())) << c.scheme;
        if (c.socks) {
            // No account is offered to the SOCKS proxy, and the origin's side of the
            // tunnel never sees the credentials.
            EXPECT_EQ(std::string::npos, socks.greeting.find("someone")) << c.scheme;
            // The sixth character is the version digit, for socks5h as well as for socks5.
            if (c.scheme[5] == '5') {
                // Version 5 with one method offered, and that one is no authentication. An account
                // taken from the variable would add a second method.
                EXPECT_EQ(std::string("\x05\x01\x00", 3), socks.greeting.substr(0, 3)) << c.scheme;
            }
            EXPECT_NE(std::string::npos, socks.request.find("GET /doc HTTP/1.1")) << c.scheme;
            EXPECT_EQ(std::string::npos, socks.request.find("Authorization")) << c.scheme;
        } else {
            ASSERT_EQ(1u, proxy.RequestCount()) << c.scheme;
            const HttpRequestSeen seen = proxy.Requests()[0];
            // A plain HTTP proxy gets the whole URL as its target, while through the SOCKS tunnel
            // the origin's form /doc was sent.
            EXPECT_EQ(origin, seen.target) << c.scheme;
            EXPECT_EQ("Basic dTpw", seen.Header("Proxy-Authorization")) << c.scheme;
            EXPECT_EQ("", seen.Header("Authorization")) << c.scheme;
        }
    }
    // all_proxy serves when the scheme's own variable is not set.
    TestHttpServer proxy;
    proxy.SetHandler([](const HttpRequestSeen&) { return HttpAnswer{}; });
    // The value has no scheme and is taken as an http proxy.
    ProxyEnv env("", "", "127.0.0.1:" + std::to_string(proxy.Port()));
    Xe_HttpSet set;
    EXPECT_EQ(0, Get(set, origin));
    EXPECT_EQ(1u, proxy.RequestCount());
    Xe_HttpSettings::Get().SetCaFile("");
}

TEST(HttpSet, AProxyVariableThatDoesNotParseFailsTheRequestInsteadOfGoingDirect) {
    TestHttpServer origin;
    origin.SetHandler([](const HttpRequestSeen&) { return HttpAnswer{}; });
    // An unknown scheme, a port out of range and a port that is not a number.
    for (const char* value : {"gopher://127.0.0.1:70", "http://127.0.0.1:99999", "127.0.0.1:port"}) {
        ProxyEnv env(value, "");
        Xe_HttpSet set;
        EXPECT_EQ(-1, Get(set, origin.Url("/a"))) << value;
        // The separate failure code lets a caller tell a bad proxy setting from a connection that
        // failed.
        EXPECT_EQ(Xe_HttpSet::FAIL_PROXY, set.GetFailure()) << value;
        EXPECT_EQ(0, set.IsUseProxy()) << value;
        // Marking the proxy failed does not open the way either.
        set.FailProxy();
        EXPECT_EQ(-1, Get(set, origin.Url("/b"))) << value;
    }
    // Checked after all the values: no request, first or second, slipped past the broken setting.
    EXPECT_EQ(0u, origin.RequestCount());
    // A host that no_proxy exempts goes direct whatever the value says.
    ProxyEnv exempt("gopher://127.0.0.1:70", "127.0.0.1");
    Xe_HttpSet set;
    EXPECT_EQ(0, Get(set, origin.Url("/c")));
    EXPECT_EQ(1u, origin.RequestCount());
}

TEST(HttpSet, CookiesOfOneHostNeverReachAnother) {
    ProxyEnv env("", "");
    TestHttpServer a, b;
    a.SetHandler([](const HttpRequestSeen& r) {
        HttpAnswer ans;
        // Only this target hands out cookies, so whatever the later requests carry must come from
        // the jar.
        if (r.target == "/login") {
            ans.headers.emplace_back("Set-Cookie", "session=A1; Path=/");
            ans.headers.emplace_back("Set-Cookie", "deep=1; Path=/app");
        }
        return ans;
    });
    b.SetHandler([](const HttpRequestSeen&) { return HttpAnswer{}; });
    Xe_HttpCookieJar jar;
    Xe_HttpSet set;
    // The jar belongs to the test and not to the set. It is declared first and therefore outlives
    // the set that points to it.
    set.SetCookieJar(&jar);
    ASSERT_EQ(0, Get(set, a.Url("/login")));
    EXPECT_EQ(2, set.GetCookieCount());
    ASSERT_EQ(0, Get(set, a.Url("/app/x")));
    ASSERT_EQ(0, Get(set, a.Url("/other")));
    // The name localhost reaches the same machine, but for the jar it is a different host from
    // 127.0.0.1.
    ASSERT_EQ(0, Get(set, b.Url("/app/x", "localhost")));
    ASSERT_EQ(0, Get(set, b.Url("/app/x")));
    // The cookie with the longer path goes first, /app before /, although session was stored
    // before it.
    EXPECT_EQ("deep=1; session=A1", a.Requests()[1].Header("Cookie"));
    EXPECT_EQ("session=A1", a.Requests()[2].Header("Cookie"));
    // Another port of the same host shares cookies, as browsers do; another host never.
    EXPECT_EQ("", b.Requests()[0].Header("Cookie"));
    // The header is missing altogether and not merely empty, which the comparison above cannot
    // tell apart.
    EXPECT_EQ(0, b.Requests()[0].HeaderCount("Cookie"));
    EXPECT_EQ("deep=1; session=A1", b.Requests()[1].Header("Cookie"));
}

TEST(HttpSet, GatewayTransportReadsItsAnswerFromTheSocket) {
    const std::string text = RandomText(20000);
    const std::string chunked = Chunked(Encode(text, HttpAnswer::GZIP), 3000);
    TestHttpServer gw(TestHttpServer::RAW);
    gw.SetRawHandler([&](const std::string& got) -> std::optional<RawReply> {
        // Answers only when the whole request head is in, since the request may arrive in several
        // parts.
        if (got.find("\r\n\r\n") == std::string::npos) return std::nullopt;
        // The interim head, the real head and the body go out in one reply. GatewayOpen has to
        // pass over the first head, and what arrives behind the second must still reach HttpRead.
        return RawReply{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n"
                        "Transfer-Encoding: chunked\r\n\r\n" + chunked,
                        false};
    });
    Xe_HttpSet set;
    ASSERT_EQ(0, GatewayOpen(set, gw.Port(), 5));
    EXPECT_EQ(200, set.GetReturnCode());
    int rc;
    while ((rc = set.HttpRead(5)) > 0) {
    }
    EXPECT_EQ(0, rc);
    EXPECT_EQ(text, Str(set.GetContents()));
}

TEST(HttpSet, EveryBodyStopsAtTheLimitInBothTransports) {
    ProxyEnv env("", "");
    // The text called exact has just this length, so it must pass, and one byte more would be too
    // much.
    constexpr LONG kLimit = 65536;
    BodyLimit limit(kLimit);
    const std::string exact = RandomText(kLimit);
    struct Case {
        const char* name;
        HttpAnswer answer;
        int open, read; // the results of HttpOpen and of the reads to the end
    };
    // Fills in the fields in which the cases differ. The declared length 1LL << 40 is
    // 1099511627776, with a body of a single byte, so only the declaration can be what is refused.
    const auto answer = [](HttpAnswer::Framing framing, const std::string& body, bool endless, long long declared,
                           HttpAnswer::Coding coding = HttpAnswer::IDENTITY) {
        HttpAnswer a;
        a.framing = framing;
        a.body = body;
        a.piece = 4096;
        a.endless = endless;
        a.declaredLength = declared;
        a.coding = coding;
        return a;
    };
    const Case cases[] = {
        {"endless chunks", answer(HttpAnswer::CHUNKED, RandomText(4096), true, -1), 0, -1},
        {"endless until close", answer(HttpAnswer::CLOSE, RandomText(4096), true, -1), 0, -1},
        {"declared past the limit", answer(HttpAnswer::LENGTH, "x", false, 1LL << 40), -1, -1},
        {"declared past any length", answer(HttpAnswer::LENGTH, "x", false, -1), -1, -1},
        {"decoded past the limit", answer(HttpAnswer::CHUNKED, std::string(4 * kLimit, 'z'), false, -1,
                                          HttpAnswer::GZIP), 0, -1},
        {"exactly the limit", answer(HttpAnswer::CHUNKED, exact, false, -1), 0, 0},
    };
    for (const Case& c : cases) {
        TestHttpServer server;
        HttpAnswer a = c.answer;
        // A length of more digits than any integer holds.
        if (std::string(c.name) == "declared past any length")
            a.headers.emplace_back("Content-Length", "99999999999999999999999999");
        // Only the case with a Content-Length of its own has any headers here; its framing is
        // changed from LENGTH to CLOSE.
        if (a.headers.size()) a.framing = HttpAnswer::CLOSE;
        server.SetHandler([a](const HttpRequestSeen&) { return a; });
        Xe_HttpSet set;
        set.ParseUrl(W(server.Url("/")));
        // A declared length over the limit is refused as soon as the head is known. Endless or
        // compressed bodies show their size only while they are read, so their open succeeds.
        ASSERT_EQ(c.open, set.HttpOpen(u"GET", 10, nullptr, u"", 0, 0)) << c.name;
        int rc = c.open;
        if (c.open == 0) {
            while ((rc = set.HttpRead(10)) > 0) {
            }
            EXPECT_EQ(c.read, rc) << c.name;
            // Nothing more of a refused body is taken.
            EXPECT_EQ(c.read, set.HttpRead(10)) << c.name;
        }
        // The decoded case has 4 * 65536 = 262144 equal letters, far below the limit when
        // compressed: the limit counts what comes out of the decoder, too.
        EXPECT_EQ(c.read == 0 ? Xe_HttpSet::FAIL_NONE : Xe_HttpSet::FAIL_TOO_LARGE, set.GetFailure()) << c.name;
        EXPECT_LE(set.GetContentsLength(), kLimit) << c.name;
        if (c.read == 0) {
            EXPECT_EQ(exact, Str(set.GetContents())) << c.name;
        }
    }

    // The gateway's socket: the same limits on the library's own framing reader, and
    // a broken answer that gives nothing more.
    struct Raw {
        const char* name;
        std::string answer;
        int read;
        // Most of these cases fail by size; only the broken chunk, where an X stands in place of
        // the line end, names another reason.
        int failure = Xe_HttpSet::FAIL_TOO_LARGE;
    } raws[] = {
        {"broken chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcdeX", -1,
         Xe_HttpSet::FAIL_BROKEN},
        {"chunks past the limit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                      Chunked(RandomText(3 * kLimit), 4096), -1},
        {"declared past the limit", "HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\nxyz", -1},
        {"decoded past the limit", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                       Chunked(Encode(std::string(4 * kLimit, 'z'), HttpAnswer::GZIP), 1000), -1},
        {"exactly the limit", "HTTP/1.1 200 OK\r\nContent-Length: 65536\r\n\r\n" + exact, 0},
    };
    for (const Raw& r : raws) {
        TestHttpServer gw(TestHttpServer::RAW);
        gw.SetRawHandler([&r](const std::string& got) -> std::optional<RawReply> {
            if (got.find("\r\n\r\n") == std::string::npos) return std::nullopt;
            return RawReply{r.answer, false};
        });
        Xe_HttpSet set;
        ASSERT_EQ(0, GatewayOpen(set, gw.Port(), 5)) << r.name;
        int rc;
        while ((rc = set.HttpRead(5)) > 0) {
        }
        // GatewayOpen has already parsed the head, so even a declared length that is too large
        // shows up at the first read and not at the open.
        EXPECT_EQ(r.read, rc) << r.name;
        EXPECT_EQ(r.read == 0 ? Xe_HttpSet::FAIL_NONE : r.failure, set.GetFailure()) << r.name;
        EXPECT_LE(set.GetContentsLength(), kLimit) << r.name;
        if (rc < 0) {
            // At once and for the same reason: nothing more is read.
            EXPECT_EQ(-1, set.HttpRead(5)) << r.name;
            // The second attempt must not replace the first reason with a more general one.
            EXPECT_EQ(r.failure, set.GetFailure()) << r.name;
        }
    }
    // Bytes that came behind a head declaring too much leave nothing of themselves.
    Xe_HttpSet early;
    early.GetHttpStr(u"GET");
    // No connection is used: the bytes are put straight into the receive buffer. After the head is
    // cut off, abc remains, three bytes of a body declared as 70000, which is over 65536. The
    // failed read has to discard them as well.
    const std::string behind = "HTTP/1.1 200 OK\r\nContent-Length: 70000\r\n\r\nabc";
    early.Recv().SetContents(reinterpret_cast<const BYTE*>(behind.data()), static_cast<LONG>(behind.size()));
    const int used = early.ParseHeader();
    ASSERT_GT(used, 0);
    early.CutContents(used);
    EXPECT_EQ(-1, early.HttpRead(5));
    EXPECT_EQ(Xe_HttpSet::FAIL_TOO_LARGE, early.GetFailure());
    EXPECT_EQ(0, early.GetContentsLength());
}

TEST(HttpSet, TheTimeOutBoundsTheWholeExchangeInBothTransports) {
    ProxyEnv env("", "");
    // Time stands still unless the test moves it, so a time-out of seconds takes no real waiting
    // and does not depend on the speed of the machine.
    PinnedClock clock;
    TestHttpServer quick;
    quick.SetHandler([](const HttpRequestSeen&) {
        HttpAnswer a;
        a.body = "in time";
        return a;
    });
    struct Case {
        const char* name;
        bool gateway;
        bool headFirst; // the head comes, then the body stalls
    } cases[] = {{"direct, no head", false, false},
                 {"direct, body stalls", false, true},
                 {"gateway, no head", true, false},
                 {"gateway, body stalls", true, true}};
    for (const Case& c : cases) {
        TestHttpServer server(c.gateway ? TestHttpServer::RAW : TestHttpServer::HTTP);
        // Set by the server's handler and read by the condition below, which may run on different
        // threads.
        std::atomic<bool> asked{false};
        server.SetHandler([&](const HttpRequestSeen&) {
            asked = true;
            return StallingAnswer(c.headFirst);
        });
        server.SetRawHandler([&](const std::string& got) -> std::optional<RawReply> {
            if (got.find("\r\n\r\n") == std::string::npos) return std::nullopt;
            asked = true;
            if (!c.headFirst) return std::nullopt; // never answers
            // Declares ten bytes and sends five, so the reader waits for a rest that never comes.
            return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcde", false};
        });
        Xe_HttpSet set;
        std::atomic<LONG> got{0};
        // The condition names the point where the exchange hangs: all five bytes read, or the
        // request at the server. The step of 3001 milliseconds is one more than the time-out of 3
        // seconds.
        const int rc = MoveClockWhile<int>(
            [&] { return c.headFirst ? got.load() >= 5 : asked.load(); }, 3001,
            [&] {
                if (c.gateway) {
                    // The gateway adapter starts the exchange's time-out when it sends.
                    struct Gateway : Xe_HttpSet {
                        using Xe_HttpSet::StartDeadline;
                    };
                    static_cast<Gateway&>(set).StartDeadline(3);
                    // The 30 seconds for a line, and those for each read below, are far more than
                    // the clock moves. Only the time-out of the whole exchange can end the wait.
                    if (GatewayOpen(set, server.Port(), 30) != 0) return -2;
                } else {
                    set.ParseUrl(W(server.Url("/")));
                    // Retries are for connections that fail, never past the time-out.
                    if (set.HttpOpen(u"GET", 3, nullptr, u"", 0, 2) != 0) return -2;
                }
                int n;
                while ((n = set.HttpRead(30)) > 0) got = set.GetContentsLength();
                // Ends with the result of the last read, while -2 above stands for an open that
                // failed, so the test can tell at which stage the time ran out.
                return n;
            },
            [&] { server.Stop(); });
        EXPECT_EQ(c.headFirst ? -1 : -2, rc) << c.name;
        EXPECT_EQ(Xe_HttpSet::FAIL_TIMEOUT, set.GetFailure()) << c.name;
        // What arrived before the time-out stays readable.
        EXPECT_EQ(c.headFirst ? "abcde" : "", Str(set.GetContents())) << c.name;
        if (!c.gateway) {
            EXPECT_EQ(1u, server.RequestCount()) << c.name;
        }
        // A later open of the same exchange has no time left; after Clear it has.
        set.ParseUrl(W(quick.Url("/")));
        // This server would answer at once, but the time-out belongs to the exchange and not to a
        // single open, so the spent one still holds.
        EXPECT_EQ(-1, set.HttpOpen(u"GET", 3, nullptr, u"", 0, 0)) << c.name;
        EXPECT_EQ(Xe_HttpSet::FAIL_TIMEOUT, set.GetFailure()) << c.name;
        // The Clear inside Get starts a new exchange with its full time.
        EXPECT_EQ(0, Get(set, quick.Url("/"))) << c.name;
        EXPECT_EQ("in time", Str(set.GetContents())) << c.name;
    }
    // One request from each of the four cases: the opens without time left never reached the
    // server.
    EXPECT_EQ(4u, quick.RequestCount());
}
