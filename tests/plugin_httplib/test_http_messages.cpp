// The formatter, the head parser, the body framing reader and the decoder, without
// a network.
#include <gtest/gtest.h>

#include "XeClassLib/Xe_ClassSettings.h"
#include "XeHttpLib/Xe_HttpData.h"
#include "xe_http_server.h"

namespace {

// The explicit length keeps NUL bytes in the text. An empty buffer is answered apart, so its
// pointer is not used.
std::string Str(const Xe_Buffer& b) {
    return b.IsEmpty() ? std::string() : std::string(static_cast<const char*>(b), static_cast<size_t>(b.GetLength()));
}

// Cuts each UTF-16 unit down to one char, so results can be compared with narrow literals. That
// holds only for ASCII text such as request heads.
std::string A(const Xe_WString& w) {
    std::string s;
    for (int i = 0; i < w.GetLength(); ++i) s += static_cast<char>(static_cast<const WCHAR*>(w)[i]);
    return s;
}

} // namespace

TEST(HttpSend, FormatsRequestLineAndHeaderBlockInOneOrder) {
    Xe_HttpSend s;
    ASSERT_EQ(0, s.ParseUrl(u"http://Example.org:8080/a/b.jsp?x=1#frag"));
    s.SetDefault();
    s.DelHeader("Accept-Encoding");
    s.SetAgent(u"Kestrova 3.3;");
    s.SetContentsType(u"text/xml;charset=utf-8");
    s.AddHeader(u"X-Id", u"1");
    s.AddHeader(u"X-Id", u"2");
    // The semicolon would end the cookie pair, so it is sent as %3B, while the blank stays as it
    // is.
    s.AddCookie(u"sid", u"a b;c");
    s.SetKeepAliveHeader(1);
    const BYTE body[] = "<root/>";
    // The array has eight bytes with its terminating NUL; the length 7 leaves that one out, and
    // Content-Length shows the same 7.
    s.SetContents(body, 7);
    EXPECT_EQ("POST /a/b.jsp?x=1 HTTP/1.1\r\n", A(s.GetHttpStr(u"POST")));
    // The whole block is compared as one text, so order, repeated headers and the closing blank
    // line all count. Host carries the port because 8080 is not the default for http, and the
    // fragment of the URL appears nowhere.
    EXPECT_EQ("Host: Example.org:8080\r\n"
              "Accept: */*\r\n"
              "User-Agent: Kestrova 3.3;\r\n"
              "Content-Type: text/xml;charset=utf-8\r\n"
              "X-Id: 1\r\n"
              "X-Id: 2\r\n"
              "Cookie: sid=a b%3Bc\r\n"
              "Connection: keep-alive\r\n"
              "Content-Length: 7\r\n"
              "\r\n",
              A(s.GetHeaderStr(u"POST", nullptr)));

    Xe_HttpSend g;
    ASSERT_EQ(0, g.ParseUrl(u"https://h/"));
    g.SetContentsEncodingType(u"gzip"); // no body: not named
    // Port 443 is the default for https and is not named in Host. Without SetKeepAliveHeader the
    // connection is announced as close, and without contents there is no Content-Length.
    EXPECT_EQ("Host: h\r\nConnection: close\r\n\r\n", A(g.GetHeaderStr(u"GET", nullptr)));
    // The extra text has no line end of its own; it gets one and is placed before Connection.
    EXPECT_EQ("Host: h\r\nX: 1\r\nConnection: close\r\n\r\n", A(g.GetHeaderStr(u"GET", u"X: 1")));
    // An extra text that is not header lines is left out.
    EXPECT_EQ("Host: h\r\nConnection: close\r\n\r\n", A(g.GetHeaderStr(u"GET", u"no colon")));
}

TEST(HttpSend, RefusesWhatWouldSplitTheHead) {
    Xe_HttpSend s;
    // A URL with a blank and a line break is accepted, because these are percent-encoded when the
    // request line is built. Header names and values are refused instead, as the calls below show.
    ASSERT_EQ(0, s.ParseUrl(u"http://h/a b\r\nX-Evil: 1"));
    EXPECT_EQ(-1, s.AddHeader(u"X-A", u"v\r\nX-Evil: 1"));
    EXPECT_EQ(-1, s.AddHeader(u"X A", u"v"));
    EXPECT_EQ(-1, s.AddHeader(u"", u"v"));
    EXPECT_EQ(-1, s.AddCookie(u"a=b", u"v"));
    s.AddCookie(u"c", u"x\r\ny");
    const std::string head = A(s.GetHttpStr(u"GET")) + A(s.GetHeaderStr(u"GET", nullptr));
    // The search includes the line feed because the harmless encoded text %0AX-Evil does contain
    // the name. Only a name at the start of a line would be a header of its own.
    EXPECT_EQ(std::string::npos, head.find("\nX-Evil"));
    EXPECT_EQ(0u, head.find("GET /a%20b%0D%0AX-Evil:%201 HTTP/1.1\r\n"));
    EXPECT_NE(std::string::npos, head.find("Cookie: c=x%0D%0Ay\r\n"));
}

TEST(HttpSend, ParsesUrls) {
    struct Case {
        const char16_t* url;
        int rc;
        const char* host;
        int port;
        const char* path;
        const char* rebuilt;
    } cases[] = {
        {u"http://h", 0, "h", 80, "/", "http://h/"},
        {u"HTTPS://user:pw@h.example:443/x?q", 0, "h.example", 443, "/x?q", "https://h.example/x?q"},
        {u"http://h:8080?q=1", 0, "h", 8080, "/?q=1", "http://h:8080/?q=1"},
        {u"http://h:0/", -1, "", -1, "", ""},
        {u"http://h:65536/", -1, "", -1, "", ""},
        {u"http://h:8x/", -1, "", -1, "", ""},
        {u"h/x", -1, "", -1, "", ""},
        {u"http:///x", -1, "", -1, "", ""},
    };
    for (const auto& c : cases) {
        Xe_HttpSend s;
        EXPECT_EQ(c.rc, s.ParseUrl(c.url)) << c.rebuilt;
        if (c.rc) continue;
        EXPECT_EQ(c.host, s.HostA());
        EXPECT_EQ(c.port, s.GetWebPort());
        EXPECT_EQ(c.path, s.PathA());
        EXPECT_EQ(c.rebuilt, s.GetUrlA());
    }
}

TEST(HttpSend, FormContents) {
    Xe_HttpSend s;
    // With no form value added there is nothing to build, which is reported as a failure and not
    // as an empty body.
    EXPECT_EQ(-1, s.CreatePostContents());
    s.AddFormValue(u"a b", u"1&2=3");
    s.AddFormValue(u"c", u"");
    EXPECT_EQ(0, s.CreatePostContents());
    // A blank becomes a plus sign, and the separators & and = inside a value become %26 and %3D,
    // so they cannot be taken for the end of a field. A field with an empty value keeps its equals
    // sign.
    EXPECT_EQ("a+b=1%262%3D3&c=", Str(s.GetContents()));
    EXPECT_EQ("application/x-www-form-urlencoded", s.GetHeaderA("Content-Type"));
}

TEST(HttpRecv, ParsesHeads) {
    struct Case {
        // A std::string with a given length, since one head holds a NUL byte that would cut a
        // plain literal short.
        std::string text;
        // A positive result is the length of the head with its blank line: 17 + 6 + 2 = 25 for the
        // first case, where the four bytes of the body are not counted. The result -2 means the
        // head is not complete yet, and -1 means it can never become valid. In both of these the
        // status stays 0.
        int rc;
        int status;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nA: 1\r\n\r\nbody", 25, 200},
        {"HTTP/1.0 404 Not Found\nA: 1\n\n", 29, 404},
        {"HTTP/1.1 100\r\n\r\n", 16, 100},
        {"HTTP/1.1 200 OK\r\nA: 1\r\n", -2, 0},
        {"", -2, 0},
        {"HTTP/1.1 2000 OK\r\n\r\n", -1, 0},
        {"HTTP/1.1 OK\r\n\r\n", -1, 0},
        {"FTP/1.1 200 OK\r\n\r\n", -1, 0},
        {"HTTP/1.1 200 OK\r\nno colon\r\n\r\n", -1, 0},
        {"HTTP/1.1 200 OK\r\nBad Name: 1\r\n\r\n", -1, 0},
        {"HTTP/1.1 200 OK\r\n folded\r\n\r\n", -1, 0},
        {std::string("HTTP/1.1 200 OK\r\nA: \0\r\n\r\n", 26), -1, 0},
        {"HTTP/1.1 099 x\r\n\r\n", -1, 0},
    };
    for (const auto& c : cases) {
        Xe_HttpRecv r;
        r.SetContents(reinterpret_cast<const BYTE*>(c.text.data()), static_cast<LONG>(c.text.size()));
        EXPECT_EQ(c.rc, r.ParseHeader()) << c.text;
        EXPECT_EQ(c.status, r.GetReturnCode()) << c.text;
    }
    std::string many = "HTTP/1.1 200 OK\r\n";
    // The loop runs once more than MAX_HEADERS, so the head is one header over the limit.
    for (int i = 0; i <= Xe_HttpRecv::MAX_HEADERS; ++i) many += "H: v\r\n";
    many += "\r\n";
    Xe_HttpRecv r;
    EXPECT_EQ(-1, r.ParseHead(many.data(), many.size()));
    // This head has no end and would otherwise give -2. Past MAX_HEAD it is refused, so a caller
    // does not go on collecting an endless head.
    const std::string huge = "HTTP/1.1 200 OK\r\nA: " + std::string(Xe_HttpRecv::MAX_HEAD, 'a');
    EXPECT_EQ(-1, r.ParseHead(huge.data(), huge.size()));
}

TEST(HttpRecv, HeadersCookiesAndFolding) {
    const std::string text =
        "HTTP/1.1 302 Found\r\nLocation: /next\r\nSet-Cookie: a=1; Path=/\r\n"
        "Set-Cookie: b=\"two\"\r\nSet-Cookie: junk\r\nX-Long: one\r\n\ttwo\r\n\r\n";
    Xe_HttpRecv r;
    ASSERT_EQ(static_cast<int>(text.size()), r.ParseHead(text.data(), text.size()));
    EXPECT_EQ(302, r.GetReturnCode());
    EXPECT_EQ("/next", A(r.GetHeaderValue(u"location")));
    // A line that starts with a blank or tab continues the one before it, and the break between
    // them becomes a single blank.
    EXPECT_EQ("one two", r.GetHeaderA("X-Long"));
    // The line junk has no equals sign and is not counted as a cookie, yet SetCookieLines below
    // still hands out all three lines as received.
    ASSERT_EQ(2, r.GetCookieCount());
    EXPECT_EQ("a", A(r.GetCookieID(0)));
    EXPECT_EQ("1", A(r.GetCookieValue(0)));
    EXPECT_EQ("two", A(r.GetCookieValue(1)));
    // Two cookies have the indexes 0 and 1; an index past the end gives an empty text.
    EXPECT_EQ("", A(r.GetCookieID(2)));
    EXPECT_EQ(3u, r.SetCookieLines().size());
}

// Cuts each wire text in two at every possible place, so the reader has to carry its state across
// a cut inside a size line, a line end or a trailer.
TEST(HttpBodyReader, TakesFramingOffAtEverySplit) {
    struct Case {
        Xe_HttpBodyReader::Framing framing;
        int64_t length;
        std::string wire;
        std::string body;
        // Bytes taken from the wire, framing included. In the second case that is 10 for the first
        // chunk, 12 for the second and 11 for the last chunk with its trailer, 33 in all. The text
        // next behind it belongs to the following message and must not be taken.
        long used;
    } cases[] = {
        {Xe_HttpBodyReader::LENGTH, 5, "hello+next", "hello", 5},
        {Xe_HttpBodyReader::CHUNKED, 0, "5\r\nhello\r\n1;ext=1\r\n!\r\n0\r\nT: x\r\n\r\nnext", "hello!", 33},
        {Xe_HttpBodyReader::CHUNKED, 0, "A\n0123456789\n0\n\n", "0123456789", 16},
        {Xe_HttpBodyReader::UNTIL_CLOSE, 0, "all of it", "all of it", 9},
        {Xe_HttpBodyReader::NONE, 0, "x", "", 0},
    };
    for (const auto& c : cases) {
        for (size_t split = 0; split <= c.wire.size(); ++split) {
            Xe_HttpBodyReader r;
            r.Start(c.framing, c.length);
            std::string out;
            long used = r.Feed(c.wire.data(), split, out);
            // Must stop the test here, since a negative result would turn into a huge number in
            // the cast below.
            ASSERT_GE(used, 0);
            // If the first call took less than it was given, the body ended inside that part, and
            // the rest must not be fed again.
            if (static_cast<size_t>(used) == split) used += r.Feed(c.wire.data() + split, c.wire.size() - split, out);
            EXPECT_EQ(c.body, out) << c.wire << " @" << split;
            EXPECT_EQ(c.used, used) << c.wire << " @" << split;
        }
    }
}

TEST(HttpBodyReader, RefusesBrokenChunks) {
    // In turn: a size that is not hexadecimal, data where the line end of the chunk should be, a
    // size of sixteen digits, a size line with no digits, and a size line over MAX_LINE.
    const std::string bad[] = {"x\r\n", "5\r\nhelloX\r\n", "1234567890123456\r\n", ";\r\n",
                               std::string(Xe_HttpBodyReader::MAX_LINE + 1, '1')};
    for (const auto& wire : bad) {
        Xe_HttpBodyReader r;
        r.Start(Xe_HttpBodyReader::CHUNKED);
        std::string out;
        EXPECT_EQ(-1, r.Feed(wire.data(), wire.size(), out)) << wire;
    }
    Xe_HttpBodyReader r;
    r.Start(Xe_HttpBodyReader::CHUNKED);
    std::string out;
    // The character before the line feed is a tab, so this trailer grows past its limit without
    // ever ending a line.
    const std::string trailer = "0\r\n" + std::string(Xe_HttpBodyReader::MAX_TRAILER + 10, '\n' - 1);
    EXPECT_EQ(-1, r.Feed(trailer.data(), trailer.size(), out));
    // A connection that ends early breaks a counted or chunked body only.
    Xe_HttpBodyReader len;
    len.Start(Xe_HttpBodyReader::LENGTH, 10);
    EXPECT_EQ(-1, len.Close());
    Xe_HttpBodyReader all;
    all.Start(Xe_HttpBodyReader::UNTIL_CLOSE);
    EXPECT_EQ(0, all.Close());
}

TEST(HttpRecv, DecodesGzipAndBothFormsOfDeflate) {
    const std::string text(5000, 'q');
    struct Case {
        // The name deflate is in use for data with and without the zlib wrapper, so the decoder
        // has to tell the two apart from the data.
        const char* coding;
        xetest::HttpAnswer::Coding as;
    } cases[] = {{"gzip", xetest::HttpAnswer::GZIP},
                 {"x-gzip", xetest::HttpAnswer::GZIP},
                 {"deflate", xetest::HttpAnswer::DEFLATE},
                 {"Deflate", xetest::HttpAnswer::RAW_DEFLATE}};
    for (const auto& c : cases) {
        const std::string head = std::string("HTTP/1.1 200 OK\r\nContent-Encoding: ") + c.coding + "\r\n\r\n";
        Xe_HttpRecv r;
        r.ParseHead(head.data(), head.size());
        const std::string enc = xetest::Encode(text, c.as);
        // Parsing first sets the headers; the contents then hold the encoded body alone, without
        // the head.
        r.SetContents(reinterpret_cast<const BYTE*>(enc.data()), static_cast<LONG>(enc.size()));
        EXPECT_EQ(0, r.DecodeContents()) << c.coding;
        EXPECT_EQ(text, Str(r.GetContents()));
        EXPECT_EQ(1, r.DecodeContents()); // once only
    }
    // Damaged data and identity bodies stay as they are.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n";
    Xe_HttpRecv r;
    r.ParseHead(head.data(), head.size());
    std::string enc = xetest::Encode(text, xetest::HttpAnswer::GZIP);
    // Half a gzip stream lacks its end. Decoding then fails, and the contents must still be the
    // encoded bytes and not a partial result.
    enc.resize(enc.size() / 2);
    r.SetContents(reinterpret_cast<const BYTE*>(enc.data()), static_cast<LONG>(enc.size()));
    EXPECT_EQ(-1, r.DecodeContents());
    EXPECT_EQ(enc, Str(r.GetContents()));
    Xe_HttpRecv plain;
    const std::string ph = "HTTP/1.1 200 OK\r\n\r\n";
    plain.ParseHead(ph.data(), ph.size());
    EXPECT_EQ(1, plain.DecodeContents());
}

TEST(HttpDecoder, ObeysTheDecompressionLimitAndTheCallersLimit) {
    Xe_ClassSettings& settings = Xe_ClassSettings::Get();
    // The limit belongs to an object shared by the whole process, so the old value is kept and put
    // back before the second half of the test.
    const LONG old = settings.SetDecompressLimit(1000);
    // One byte more than the limit of 1000. A caller's limit of 2000 does not raise it, and one of
    // 999 is lower still, so all four cases fail.
    const std::string enc = xetest::Encode(std::string(1001, 'z'), xetest::HttpAnswer::GZIP);
    // The lower of the two limits holds.
    struct Case {
        int64_t callers; // -1: none
        int rc;
    } cases[] = {{-1, -2}, {2000, -2}, {1000, -2}, {999, -2}};
    for (const Case& c : cases) {
        Xe_HttpDecoder d;
        ASSERT_EQ(0, d.Start("gzip"));
        if (c.callers >= 0) d.SetLimit(c.callers);
        Xe_Buffer out;
        EXPECT_EQ(c.rc, d.Feed(reinterpret_cast<const BYTE*>(enc.data()), enc.size(), out)) << c.callers;
        // Some output may be there after the failure, but never more than the limit allows.
        EXPECT_LE(out.GetLength(), 1000) << c.callers;
    }
    settings.SetDecompressLimit(old);
    Xe_HttpDecoder low;
    ASSERT_EQ(0, low.Start("gzip"));
    // From here the decoder's own limit decides: the 1001 bytes fail at 1000 and pass at exactly
    // 1001. This needs a restored general limit of at least 1001.
    low.SetLimit(1000);
    Xe_Buffer out;
    EXPECT_EQ(-2, low.Feed(reinterpret_cast<const BYTE*>(enc.data()), enc.size(), out));
    Xe_HttpDecoder enough;
    ASSERT_EQ(0, enough.Start("gzip"));
    enough.SetLimit(1001);
    EXPECT_EQ(0, enough.Feed(reinterpret_cast<const BYTE*>(enc.data()), enc.size(), out));
    EXPECT_EQ(0, enough.Finish());
    Xe_HttpDecoder other;
    EXPECT_EQ(-1, other.Start("br"));
}

TEST(HttpData, GrowNeverWrapsA32BitLength) {
    // LONG is 32 bits here: a request for room past its largest value leaves the
    // buffer as it is, and an ordinary one gets room without touching the contents.
    Xe_Buffer buffer;
    buffer.Set(reinterpret_cast<const BYTE*>("0123456789"), 10);
    // With 10 bytes in use, the first two values would carry the sum past 2147483647; the others
    // ask for no room at all.
    for (LONG extra : {LONG(2147483647), LONG(2147483647 - 5), LONG(-1), LONG(0)}) {
        Xe_HttpData::Grow(buffer, extra);
        EXPECT_EQ(10, buffer.GetLength()) << extra;
    }
    Xe_HttpData::Grow(buffer, 1000);
    EXPECT_EQ(10, buffer.GetLength());
    EXPECT_GE(buffer.GetAllocLength(), 1010);
    EXPECT_EQ("0123456789", std::string(static_cast<const char*>(buffer), 10));
}
