// Chooses the proxy of each request from the environment (http_proxy, https_proxy,
// no_proxy, in lower or upper case), as it stands when the request is made. A proxy
// marked failed is skipped by the next request that would use it. A handler may be
// shared by the sets of a module (thread-safe).
#pragma once

#include <mutex>
#include <string>

class Xe_ProxyHandler {
public:
    Xe_ProxyHandler() = default;
    Xe_ProxyHandler(const Xe_ProxyHandler&) = delete;
    Xe_ProxyHandler& operator=(const Xe_ProxyHandler&) = delete;

    // "host:port" of the proxy for a request to protocol://host, or empty for a
    // direct connection; remembers the choice for IsUseProxy and FailProxy.
    std::string Choose(const std::string& protocol, const std::string& host);
    // 1 when the last choice was a proxy.
    int IsUseProxy() const;
    // The last chosen proxy failed: the next request that would use it goes direct.
    void FailProxy();

    // The proxy of an environment value ("http://[user@]host[:port][/]" or
    // "host[:port]"; port 1080 when none): "host:port", or empty for a value that
    // names no HTTP proxy.
    static std::string ParseProxy(const std::string& value);
    // 1 when no_proxy exempts host: "*", or an entry equal to the host or a domain
    // of it (".example.com" or "example.com"); ports in entries are ignored.
    static int IsExempt(const std::string& noProxy, const std::string& host);

    // The "Proxy-Authorization" value of a stored ProxyInfo: the stored text is
    // Base64 of a blob protected by CryptProtectData, whose plain text is the
    // account "user:password". 0 and "Basic <Base64 of the account>", or -1.
    static int UnprotectProxyInfo(const std::string& stored, std::string& authorization);

private:
    mutable std::mutex m_lock;
    std::string m_last;
    std::string m_failed;
};
