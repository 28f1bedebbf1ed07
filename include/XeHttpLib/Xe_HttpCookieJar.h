// Cookies kept between requests, per host: each carries its domain (host-only or
// a domain and its subdomains), path, Secure flag and expiry, and goes out only to
// the hosts and paths it belongs to. One jar serves a module; it is bounded (per
// domain and in all), so no server makes it grow without limit. Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class Xe_HttpCookieJar {
public:
    enum { MAX_COOKIE = 4096, MAX_PER_DOMAIN = 50, MAX_COOKIES = 3000 };

    struct Cookie {
        std::string name, value, domain, path;
        bool hostOnly = true;
        bool secure = false;
        int64_t expires = -1; // seconds since 1970; -1: until the module ends
        uint64_t order = 0;   // creation order
    };

    Xe_HttpCookieJar() = default;
    Xe_HttpCookieJar(const Xe_HttpCookieJar&) = delete;
    Xe_HttpCookieJar& operator=(const Xe_HttpCookieJar&) = delete;

    // The jar of this module.
    static Xe_HttpCookieJar& Module();

    // Takes one Set-Cookie value received from host for requestPath over a secure
    // scheme or not, at now (seconds since 1970): 1 stored, 0 removed (expired), -1
    // refused (malformed, too long, or for a domain the host does not belong to).
    int Store(const std::string& setCookie, const std::string& host, const std::string& requestPath,
              bool secure, int64_t now);
    // Reads one Set-Cookie value as Store would take it, without keeping it: 0 with the
    // cookie in out (an expiry at or before now means it is to be removed), -1 refused
    // for the reasons Store refuses.
    static int Parse(const std::string& setCookie, const std::string& host,
                     const std::string& requestPath, bool secure, int64_t now, Cookie& out);
    // The Cookie header value for a request ("a=1; b=2"), longest paths first;
    // empty when none applies.
    std::string Header(const std::string& host, const std::string& path, bool secure, int64_t now);

    void Clear();
    size_t Count() const;
    std::vector<Cookie> All() const;

    // Seconds since 1970 of a cookie date (RFC 6265 5.1.1), or -1.
    static int64_t ParseDate(const std::string& text);
    static bool DomainMatch(const std::string& host, const std::string& domain);
    static bool PathMatch(const std::string& requestPath, const std::string& cookiePath);

private:
    void Purge(int64_t now);

    mutable std::mutex m_lock;
    std::vector<Cookie> m_cookies;
    uint64_t m_nOrder = 0;
};
