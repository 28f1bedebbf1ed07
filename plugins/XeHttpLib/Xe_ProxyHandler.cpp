/*
 * Picks the proxy of a request from environment variables and turns stored proxy credentials into
 * a header value. Choose reads the variables on each call, normalises the value with ParseProxy,
 * lets IsExempt override it and records the outcome in m_last. FailProxy copies that outcome to
 * m_failed, and the next Choose that arrives at the same proxy uses up the mark and goes direct.
 * m_lock guards these two strings; parsing runs outside it.
 */
#include "XeHttpLib/Xe_ProxyHandler.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include <xeport/dpapi.h>

#include "XeBaseLib/Xe_Buffer.h"
#include "plugins/XeHttpLib/Xe_HttpText.h"

namespace {

std::string Env(const char* lower, const char* upper) {
    const char* v = std::getenv(lower);
    // A variable that is set but empty counts as unset, so the upper-case name still gets its
    // turn.
    if (!v || !*v) v = std::getenv(upper);
    return v ? std::string(v) : std::string();
}

using xe_http::Lower;

} // namespace

int Xe_ProxyHandler::ParseProxy(const std::string& value, std::string& proxy) {
    proxy.clear();
    std::string v = value;
    // Blanks around a value are no part of it.
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.erase(0, 1);
    if (v.empty()) return 0;
    std::string scheme = "http";
    const size_t sep = v.find("://");
    if (sep != std::string::npos) {
        scheme = Lower(v.substr(0, sep));
        v.erase(0, sep + 3);
    }
    static const char* const kSchemes[] = {"http", "https", "socks4", "socks4a", "socks5", "socks5h"};
    bool known = false;
    for (const char* k : kSchemes) known = known || scheme == k;
    if (!known) return -1;
    const size_t slash = v.find('/');
    if (slash != std::string::npos) {
        // Only a bare "/" may follow the authority.
        if (slash + 1 != v.size()) return -1;
        v.erase(slash);
    }
    // The account is dropped. The last '@' is taken, since a password may contain one itself.
    const size_t at = v.rfind('@');
    if (at != std::string::npos) v.erase(0, at + 1);
    std::string host = v, port;
    // An IPv6 address contains colons, so it must stand in brackets and the port is looked for
    // only behind them: "[::1]:3128" splits into "[::1]" and "3128".
    if (!v.empty() && v[0] == '[') {
        const size_t close = v.find(']');
        if (close == std::string::npos) return -1;
        host = v.substr(0, close + 1);
        if (close + 1 < v.size()) {
            if (v[close + 1] != ':') return -1;
            port = v.substr(close + 2);
            if (port.empty()) return -1;
        }
        for (size_t i = 1; i + 1 < host.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(host[i])) && host[i] != ':' && host[i] != '.') return -1;
        // "[]" has only its two brackets and names no host.
        if (host.size() < 3) return -1;
    } else {
        const size_t colon = v.rfind(':');
        if (colon != std::string::npos) {
            host = v.substr(0, colon);
            port = v.substr(colon + 1);
            if (port.empty()) return -1;
        }
        // A colon is not allowed here, so an IPv6 address without brackets is refused: "::1"
        // splits into ":" and "1", and the host fails.
        for (unsigned char c : host)
            if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return -1;
    }
    // Five digits at most keep the sum below from overflowing: 99999 still fits in a long and is
    // then refused by the range test.
    if (host.empty() || port.size() > 5) return -1;
    long n = scheme == "https" ? 443 : 1080;
    if (!port.empty()) {
        n = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return -1;
            n = n * 10 + (c - '0');
        }
    }
    if (n < 1 || n > 65535) return -1;
    proxy = scheme + "://" + host + ":" + std::to_string(n);
    return 0;
}

int Xe_ProxyHandler::IsExempt(const std::string& noProxy, const std::string& hostIn) {
    const std::string host = Lower(hostIn);
    size_t at = 0;
    // The last entry sets at to one past the size, which ends the loop. An empty list yields one
    // empty entry, which is skipped.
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
        // A port is cut only when the entry has exactly one colon: "example.com:8080" loses it,
        // while "::1" stays whole.
        if (colon != std::string::npos && entry.find(']') == std::string::npos &&
            entry.find(':') == colon)
            entry.erase(colon);
        // Without its leading dot, ".example.com" matches example.com itself as well as the hosts
        // below it.
        if (!entry.empty() && entry[0] == '.') entry.erase(0, 1);
        if (entry.empty()) continue;
        if (xe_http::InDomain(host, entry)) return 1;
    }
    return 0;
}

int Xe_ProxyHandler::Choose(const std::string& protocol, const std::string& host, std::string& proxy) {
    const bool tls = strcasecmp(protocol.c_str(), "https") == 0;
    std::string value = tls ? Env("https_proxy", "HTTPS_PROXY") : Env("http_proxy", "HTTP_PROXY");
    if (value.empty()) value = Env("all_proxy", "ALL_PROXY");
    int parsed = ParseProxy(value, proxy);
    // An exempt host goes direct, whatever the value says.
    if (IsExempt(Env("no_proxy", "NO_PROXY"), host)) {
        proxy.clear();
        parsed = 0;
    }
    std::lock_guard<std::mutex> g(m_lock);
    // The mark works once: it is cleared here, so the request after this one tries the proxy
    // again.
    if (!proxy.empty() && proxy == m_failed) {
        m_failed.clear();
        proxy.clear();
    }
    m_last = proxy;
    return parsed;
}

int Xe_ProxyHandler::IsUseProxy() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_last.empty() ? 0 : 1;
}

void Xe_ProxyHandler::FailProxy() {
    std::lock_guard<std::mutex> g(m_lock);
    // After a direct choice m_last is empty, so this marks nothing and removes an older mark.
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
    // The credentials are stored already encoded: they go out as they stand, never
    // encoded again. Anything that could split the header is refused.
    std::string credentials(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // The decrypted text is wiped before its memory goes back, and the local copy is wiped below.
    // CryptUnprotectData leaves the freeing to its caller, through LocalFree.
    std::memset(out.pbData, 0, out.cbData);
    LocalFree(out.pbData);
    bool usable = !credentials.empty();
    for (char c : credentials)
        if (c == '\r' || c == '\n' || c == 0) usable = false;
    if (usable) authorization = "Basic " + credentials;
    std::fill(credentials.begin(), credentials.end(), '\0');
    return usable ? 0 : -1;
}
