/*
 * Checks how the cookie jar takes Set-Cookie lines and gives back Cookie header text, with the
 * current time passed in as a number so that nothing depends on the real clock. Store returns 1
 * for a cookie kept, 0 for one that arrives already expired and -1 for one refused; Header returns
 * the matching pairs joined by a semicolon and a space, or an empty text. The first two tests have
 * a jar each, and the calls on it build on one another, so their order counts.
 */
#include <gtest/gtest.h>

#include "XeHttpLib/Xe_HttpCookieJar.h"

namespace {
constexpr int64_t kNow = 1800000000; // 2027-01-15
}

TEST(CookieJar, GoesOnlyToItsHostsPathsAndSchemes) {
    Xe_HttpCookieJar jar;
    struct Store {
        const char* line;
        const char* host;
        const char* path;
        bool secure;
        int rc;
    } stores[] = {
        {"host=1", "app.example.org", "/svc/a.jsp", false, 1},
        {"dom=2; Domain=.example.org; Path=/", "app.example.org", "/", false, 1},
        {"sec=3; Secure; Path=/", "app.example.org", "/", true, 1},
        {"sec2=3; Secure", "app.example.org", "/", false, -1},
        {"tld=4; Domain=org", "app.example.org", "/", false, -1},
        {"other=5; Domain=other.org", "app.example.org", "/", false, -1},
        {"ip=6; Domain=0.0.1", "127.0.0.1", "/", false, -1},
        {"noeq", "app.example.org", "/", false, -1},
        {"bad name=1", "app.example.org", "/", false, -1},
        {"gone=1; Max-Age=0", "app.example.org", "/", false, 0},
    };
    // The cookie host=1 names no path and takes the directory of its request, /svc from
    // /svc/a.jsp. That is why it later goes to /svc/x but not to /svcx.
    for (const auto& s : stores) EXPECT_EQ(s.rc, jar.Store(s.line, s.host, s.path, s.secure, kNow)) << s.line;
    struct Ask {
        const char* host;
        const char* path;
        bool secure;
        const char* header;
    } asks[] = {
        {"app.example.org", "/svc/x", true, "host=1; dom=2; sec=3"},
        {"app.example.org", "/svc/x", false, "host=1; dom=2"},
        {"app.example.org", "/svcx", false, "dom=2"},
        {"www.example.org", "/svc/x", false, "dom=2"},
        {"example.org", "/", false, "dom=2"},
        {"evilexample.org", "/", false, ""},
        {"sub.app.example.org", "/svc/", false, "dom=2"},
    };
    // The cookie with the longer path comes first; dom=2 and sec=3 share the path / and keep the
    // order in which they were stored.
    for (const auto& a : asks) EXPECT_EQ(a.header, jar.Header(a.host, a.path, a.secure, kNow)) << a.host << a.path;
}

TEST(CookieJar, ExpiryReplacementAndBounds) {
    Xe_HttpCookieJar jar;
    EXPECT_EQ(1, jar.Store("a=1; Max-Age=60", "h", "/", false, kNow));
    // This time is -200000000, a moment in 1963, so an expiry in 2021 still lies ahead. At kNow it
    // has passed.
    EXPECT_EQ(1, jar.Store("b=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT", "h", "/", false, kNow - 2000000000));
    EXPECT_EQ("a=1; b=1", jar.Header("h", "/", false, kNow - 2000000000 + 1));
    EXPECT_EQ("a=1", jar.Header("h", "/", false, kNow));
    EXPECT_EQ("", jar.Header("h", "/", false, kNow + 61));
    EXPECT_EQ(1, jar.Store("c=1", "h", "/", false, kNow));
    EXPECT_EQ(1, jar.Store("c=2", "h", "/", false, kNow));
    // Only c is left here although a would run until kNow + 60: the call at kNow + 61 has already
    // removed it.
    EXPECT_EQ("c=2", jar.Header("h", "/", false, kNow));
    EXPECT_EQ(0, jar.Store("c=; Expires=Thu, 01 Jan 1970 00:00:00 GMT", "h", "/", false, kNow));
    EXPECT_EQ("", jar.Header("h", "/", false, kNow));
    EXPECT_EQ(-1, jar.Store("big=" + std::string(Xe_HttpCookieJar::MAX_COOKIE, 'x'), "h", "/", false, kNow));

    for (int i = 0; i < Xe_HttpCookieJar::MAX_PER_DOMAIN + 10; ++i)
        jar.Store("n" + std::to_string(i) + "=1", "h", "/", false, kNow);
    EXPECT_EQ(static_cast<size_t>(Xe_HttpCookieJar::MAX_PER_DOMAIN), jar.Count());
    // The oldest cookie had to make room. The search cannot hit n10=1 by mistake, because the n
    // must stand directly before the 0.
    EXPECT_EQ(std::string::npos, jar.Header("h", "/", false, kNow).find("n0=1"));
    // One cookie for each of many hosts stays below the limit per domain, so only the limit on the
    // whole jar can hold the count down.
    for (int i = 0; i < Xe_HttpCookieJar::MAX_COOKIES + 10; ++i)
        jar.Store("x=1", "h" + std::to_string(i), "/", false, kNow);
    EXPECT_EQ(static_cast<size_t>(Xe_HttpCookieJar::MAX_COOKIES), jar.Count());
}

TEST(CookieJar, ParsesCookieDates) {
    struct Case {
        const char* text;
        int64_t t;
    } cases[] = {{"Wed, 09 Jun 2021 10:18:14 GMT", 1623233894},
                 {"Wednesday, 09-Jun-21 10:18:14 GMT", 1623233894},
                 {"Wed Jun  9 10:18:14 2021", 1623233894},
                 {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
                 {"09 Jun 2021", -1},
                 {"Wed, 32 Jun 2021 10:18:14 GMT", -1},
                 {"Wed, 09 Foo 2021 10:18:14 GMT", -1},
                 {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(c.t, Xe_HttpCookieJar::ParseDate(c.text)) << c.text;
}
