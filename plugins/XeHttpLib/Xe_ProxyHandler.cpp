#include "Xe_ProxyHandler.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include <xeport/dpapi.h>

#include "Xe_AString.h"
#include "Xe_Buffer.h"
#include "Xe_HttpText.h"

namespace {

std::string Env(const char* lower, const char* upper) {
    const char* v = std::getenv(lower);
    if (!v || !*v) v = std::getenv(upper);
    return v ? std::string(v) : std::string();
}

using xe_http::Lower;

} // namespace

std::string Xe_ProxyHandler::ParseProxy(const std::string& value) {
    std::string v = value;
    const size_t sep = v.find("://");
    if (sep != std::string::npos) {
        // Only plain HTTP proxies are spoken to.
        if (Lower(v.substr(0, sep)) != "http") return {};
        v.erase(0, sep + 3);
    }
    v = v.substr(0, v.find('/'));
    const size_t at = v.rfind('@');
    if (at != std::string::npos) v.erase(0, at + 1);
    if (v.empty()) return {};
    for (unsigned char c : v)
        if (c <= 32 || c >= 127) return {};
    std::string host = v, port = "1080";
    const size_t colon = v.rfind(':');
    if (colon != std::string::npos && v.find(']', colon) == std::string::npos) {
        host = v.substr(0, colon);
        port = v.substr(colon + 1);
    }
    if (host.empty() || port.empty() || port.size() > 5) return {};
    long n = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return {};
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 65535) return {};
    return host + ":" + std::to_string(n);
}

int Xe_ProxyHandler::IsExempt(const std::string& noProxy, const std::string& hostIn) {
    const std::string host = Lower(hostIn);
    size_t at = 0;
    while (at <= noProxy.size()) {
        size_t comma = noProxy.find(',', at);
        if (comma == std::string::npos) comma = noProxy.size();
        std::string entry = noProxy.substr(at, comma - at);
        at = comma + 1;
        size_t b = 0, e = entry.size();
        while (b < e && std::isspace(static_cast<unsigned char>(entry[b]))) ++b;
        while (e > b && std::isspace(static_cast<unsigned char>(entry[e - 1]))) --e;
        entry = Lower(entry.substr(b, e - b));
        if (entry.empty()) continue;
        if (entry == "*") return 1;
        const size_t colon = entry.rfind(':');
        if (colon != std::string::npos && entry.find(']') == std::string::npos &&
            entry.find(':') == colon)
            entry.erase(colon);
        if (!entry.empty() && entry[0] == '.') entry.erase(0, 1);
        if (entry.empty()) continue;
        if (xe_http::InDomain(host, entry)) return 1;
    }
    return 0;
}

std::string Xe_ProxyHandler::Choose(const std::string& protocol, const std::string& host) {
    const bool tls = strcasecmp(protocol.c_str(), "https") == 0;
    std::string proxy = ParseProxy(tls ? Env("https_proxy", "HTTPS_PROXY") : Env("http_proxy", "HTTP_PROXY"));
    if (!proxy.empty() && IsExempt(Env("no_proxy", "NO_PROXY"), host)) proxy.clear();
    std::lock_guard<std::mutex> g(m_lock);
    if (!proxy.empty() && proxy == m_failed) {
        m_failed.clear();
        proxy.clear();
    }
    m_last = proxy;
    return proxy;
}

int Xe_ProxyHandler::IsUseProxy() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_last.empty() ? 0 : 1;
}

void Xe_ProxyHandler::FailProxy() {
    std::lock_guard<std::mutex> g(m_lock);
    m_failed = m_last;
}

int Xe_ProxyHandler::UnprotectProxyInfo(const std::string& stored, std::string& authorization) {
    authorization.clear();
    Xe_Buffer blob;
    blob.DecodeBase64(stored.c_str(), static_cast<LONG>(stored.size()));
    if (blob.IsEmpty()) return -1;
    DATA_BLOB in{static_cast<DWORD>(blob.GetLength()), blob.GetSafePtr(0)};
    DATA_BLOB out{0, nullptr};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out)) return -1;
    Xe_Buffer account(out.pbData, static_cast<LONG>(out.cbData));
    std::memset(out.pbData, 0, out.cbData);
    LocalFree(out.pbData);
    // The account is one "user:password" text; anything that could split the header is refused.
    const char* a = account;
    for (LONG i = 0; i < account.GetLength(); ++i)
        if (a[i] == '\r' || a[i] == '\n' || a[i] == 0) return -1;
    if (account.IsEmpty()) return -1;
    const Xe_AString b64 = account.EncodeBase64();
    authorization = "Basic " + std::string(static_cast<const char*>(b64), static_cast<size_t>(b64.GetLength()));
    return 0;
}
