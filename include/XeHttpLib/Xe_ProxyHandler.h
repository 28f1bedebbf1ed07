// Chooses the proxy of each request from the environment, as it stands when the
// request is made: http_proxy for http URLs, https_proxy for https URLs (either in
// lower or upper case), all_proxy when the scheme's own is not set, no_proxy for
// the hosts that go direct. A proxy may be spoken to over any scheme libcurl
// speaks: http, https, socks4, socks4a, socks5 and socks5h. A value that does not
// parse fails the request, which never goes direct behind the user's back; an
// account written into a value is never sent. A proxy marked failed is skipped by
// the next request that would use it. A handler may be shared by the sets of a
// module (thread-safe).
#pragma once

#include <mutex>
#include <string>

class Xe_ProxyHandler {
public:
    Xe_ProxyHandler() = default;
    Xe_ProxyHandler(const Xe_ProxyHandler&) = delete;
    Xe_ProxyHandler& operator=(const Xe_ProxyHandler&) = delete;

    // The proxy for a request to protocol://host: 0 with "scheme://host:port", or
    // empty for a direct connection; -1 when the variable that applies does not
    // parse. Remembers the choice for IsUseProxy and FailProxy.
    int Choose(const std::string& protocol, const std::string& host, std::string& proxy);
    // 1 when the last choice was a proxy.
    int IsUseProxy() const;
    // The last chosen proxy failed: the next request that would use it goes direct.
    void FailProxy();

    // The proxy of an environment value ("[scheme://][user[:password]@]host[:port][/]",
    // the scheme http when none; port 443 for https, else 1080, when none): 0 with
    // "scheme://host:port", or empty for an empty value; -1 for a value that names
    // no proxy libcurl speaks.
    static int ParseProxy(const std::string& value, std::string& proxy);
    // 1 when no_proxy exempts host: "*", or an entry equal to the host or a domain
    // of it (".example.com" or "example.com"); ports in entries are ignored.
    static int IsExempt(const std::string& noProxy, const std::string& host);

    // The "Proxy-Authorization" value of a stored ProxyInfo: the stored text is
    // Base64 of a blob protected by CryptProtectData, whose plain text is the Base64
    // form of the account "user:password", sent after "Basic " as it stands. 0 and
    // the value, or -1 (a value that is not protected, empty, or holds CR, LF or NUL).
    static int UnprotectProxyInfo(const std::string& stored, std::string& authorization);

private:
    mutable std::mutex m_lock;
    std::string m_last;
    std::string m_failed;
};
