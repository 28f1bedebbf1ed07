/*
 * Keeps HTTP cookies in memory, filling the jar from Set-Cookie texts and building the Cookie
 * header text for a request. Store has Parse turn one text into a Cookie, then replaces, removes
 * or adds an entry. Header picks the entries that fit a host, path and secure flag, using the same
 * DomainMatch that Parse uses to check a Domain attribute. Times are seconds since 1970 passed in
 * by the caller, and a negative expiry never lapses. The public operations on the cookie list
 * share one mutex, while parsing runs outside it.
 */
#include "XeHttpLib/Xe_HttpCookieJar.h"

#include "XeHttpLib/Xe_HttpData.h"
#include "plugins/XeHttpLib/Xe_HttpText.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

using xe_http::Lower;
using xe_http::Trim;

// Any colon counts as an IPv6 address, so the host must come without a port.
bool IsIpAddress(const std::string& host) {
    if (host.find(':') != std::string::npos) return true;
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
}

// Days since 1970-01-01. The year is counted from March, which puts the leap day last. For
// 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468
// = 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The path up to its last slash, without the query: "/a/b/c?x" gives "/a/b", while "/a" gives "/".
std::string DefaultPath(const std::string& requestPath) {
    std::string p = requestPath.substr(0, requestPath.find('?'));
    if (p.empty() || p[0] != '/') return "/";
    const size_t slash = p.rfind('/');
    return slash == 0 ? "/" : p.substr(0, slash);
}

} // namespace

Xe_HttpCookieJar& Xe_HttpCookieJar::Module() {
    static Xe_HttpCookieJar jar;
    return jar;
}

// Tokens are recognised by shape, not position, so "06 Nov 1994 08:49:37" and "06-Nov-94 08:49:37"
// both give 784111777. Unknown tokens such as weekday or zone names are passed over, and the time
// is taken as UTC. Returns -1 when a part is lacking or out of range.
int64_t Xe_HttpCookieJar::ParseDate(const std::string& text) {
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    int hour = -1, minute = 0, second = 0, day = -1, month = -1, year = -1;
    size_t i = 0;
    // The colon (58) is left out of the delimiters so that a time stays one token.
    auto delimiter = [](unsigned char c) {
        return c == 9 || (c >= 32 && c <= 47) || (c >= 59 && c <= 64) || (c >= 91 && c <= 96) ||
               (c >= 123 && c <= 126);
    };
    while (i < text.size()) {
        while (i < text.size() && delimiter(static_cast<unsigned char>(text[i]))) ++i;
        size_t j = i;
        while (j < text.size() && !delimiter(static_cast<unsigned char>(text[j]))) ++j;
        const std::string tok = text.substr(i, j - i);
        i = j;
        if (tok.empty()) continue;
        int h, mi, s;
        char tail;
        // The trailing %c must fail to match: a count of 4 would mean extra characters after the
        // seconds.
        if (hour < 0 && std::sscanf(tok.c_str(), "%2d:%2d:%2d%c", &h, &mi, &s, &tail) == 3) {
            hour = h;
            minute = mi;
            second = s;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(tok[0]))) {
            size_t digits = 0;
            while (digits < tok.size() && std::isdigit(static_cast<unsigned char>(tok[digits]))) ++digits;
            // This limit also keeps std::stoi within range.
            if (digits > 4) continue;
            const int v = std::stoi(tok.substr(0, digits));
            // The first number of one or two digits is the day, so a two-digit year is only
            // understood after it.
            if (day < 0 && digits <= 2) {
                day = v;
                continue;
            }
            if (year < 0 && digits >= 2) {
                year = v;
                continue;
            }
            continue;
        }
        if (month < 0 && tok.size() >= 3) {
            const std::string m = Lower(tok.substr(0, 3));
            for (int k = 0; k < 12; ++k)
                if (m == months[k]) month = k + 1;
        }
    }
    // Two-digit years: 94 becomes 1994 and 25 becomes 2025.
    if (year >= 70 && year <= 99) year += 1900;
    if (year >= 0 && year <= 69) year += 2000;
    if (day < 1 || day > 31 || month < 1 || year < 1601 || hour < 0 || hour > 23 || minute > 59 ||
        second > 59)
        return -1;
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
           hour * 3600 + minute * 60 + second;
}

// An address matches only itself, since its dotted parts are not a hierarchy of names.
bool Xe_HttpCookieJar::DomainMatch(const std::string& host, const std::string& domain) {
    const std::string h = Lower(host), d = Lower(domain);
    if (h == d) return true;
    return !IsIpAddress(h) && xe_http::InDomain(h, d);
}

bool Xe_HttpCookieJar::PathMatch(const std::string& requestPath, const std::string& cookiePath) {
    const std::string p = requestPath.substr(0, requestPath.find('?'));
    if (p == cookiePath) return true;
    if (p.compare(0, cookiePath.size(), cookiePath) != 0) return false;
    // The prefix must end at a path boundary: "/a" covers "/a/b" but not "/ab".
    return (!cookiePath.empty() && cookiePath.back() == '/') ||
           (p.size() > cookiePath.size() && p[cookiePath.size()] == '/');
}

// Returns 0 on success and -1 on refusal. The result is built in a local Cookie, so a refused text
// leaves out untouched.
int Xe_HttpCookieJar::Parse(const std::string& setCookie, const std::string& hostIn,
                            const std::string& requestPath, bool secure, int64_t now, Cookie& out) {
    if (setCookie.size() > MAX_COOKIE || hostIn.empty()) return -1;
    const std::string host = Lower(hostIn);
    const size_t semi = setCookie.find(';');
    const std::string pair = setCookie.substr(0, semi);
    // Splitting at the first '=' lets the value itself contain more of them.
    const size_t eq = pair.find('=');
    if (eq == std::string::npos) return -1;
    Cookie c;
    c.name = Trim(pair.substr(0, eq));
    c.value = Trim(pair.substr(eq + 1));
    if (!Xe_HttpData::IsToken(c.name)) return -1;
    // Header() writes the value out unescaped, so a CR or LF kept here would break into the header
    // text.
    for (unsigned char ch : c.value)
        if (ch < 32 || ch == 127 || ch == ';') return -1;
    c.domain = host;
    c.path = DefaultPath(requestPath);
    bool maxAgeSeen = false;
    size_t at = semi;
    while (at != std::string::npos && at < setCookie.size()) {
        const size_t next = setCookie.find(';', at + 1);
        const std::string attr = setCookie.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        at = next;
        const size_t aeq = attr.find('=');
        const std::string key = Lower(Trim(attr.substr(0, aeq)));
        const std::string val = aeq == std::string::npos ? "" : Trim(attr.substr(aeq + 1));
        if (key == "domain" && !val.empty()) {
            std::string d = Lower(val);
            if (d[0] == '.') d.erase(0, 1);
            if (d.empty()) continue;
            // A domain of one label (a top-level domain) would reach every site.
            if (d.find('.') == std::string::npos && d != host) return -1;
            // Host a.example.com may set a cookie for example.com, but not for b.example.com.
            if (!DomainMatch(host, d)) return -1;
            c.domain = d;
            // An address is never a domain of others.
            c.hostOnly = IsIpAddress(host);
        } else if (key == "path") {
            c.path = !val.empty() && val[0] == '/' ? val : DefaultPath(requestPath);
        } else if (key == "secure") {
            c.secure = true;
        } else if (key == "max-age") {
            bool neg = false;
            size_t k = 0;
            if (!val.empty() && val[0] == '-') neg = true, k = 1;
            int64_t v = 0;
            bool ok = k < val.size();
            for (; k < val.size(); ++k) {
                // Digits stop being added once v reaches 2^40, so a very long number cannot
                // overflow.
                if (!std::isdigit(static_cast<unsigned char>(val[k]))) ok = false;
                else if (v < (int64_t(1) << 40)) v = v * 10 + (val[k] - '0');
            }
            if (!ok) continue;
            // From here on Expires is ignored, and an earlier one is overwritten below, so Max-Age
            // wins in either order.
            maxAgeSeen = true;
            // Zero or a negative age gives expiry 0, long past, which makes Store remove the
            // cookie.
            c.expires = neg || v == 0 ? 0 : now + v;
        } else if (key == "expires" && !maxAgeSeen) {
            const int64_t t = ParseDate(val);
            if (t >= 0) c.expires = t;
        }
    }
    // A Secure cookie only from a secure exchange.
    if (c.secure && !secure) return -1;
    out = std::move(c);
    return 0;
}

// Returns 1 when the cookie is kept, 0 when it had already expired, and -1 when Parse refuses it.
int Xe_HttpCookieJar::Store(const std::string& setCookie, const std::string& host,
                            const std::string& requestPath, bool secure, int64_t now) {
    Cookie c;
    if (Parse(setCookie, host, requestPath, secure, now, c) != 0) return -1;
    std::lock_guard<std::mutex> g(m_lock);
    Purge(now);
    for (auto it = m_cookies.begin(); it != m_cookies.end(); ++it) {
        if (it->name == c.name && it->domain == c.domain && it->path == c.path) {
            // A replacement inherits the old order number, so updating a cookie does not make it
            // newer for eviction or sorting.
            c.order = it->order;
            m_cookies.erase(it);
            break;
        }
    }
    // Checked after the old entry is erased: this is how a server deletes a cookie.
    if (c.expires >= 0 && c.expires <= now) return 0;
    if (!c.order) c.order = ++m_nOrder;
    size_t inDomain = 0;
    for (const auto& k : m_cookies)
        if (k.domain == c.domain) ++inDomain;
    // Oldest first when a bound is reached.
    auto dropOldest = [this](const std::string* domain) {
        auto victim = m_cookies.end();
        for (auto it = m_cookies.begin(); it != m_cookies.end(); ++it)
            if ((!domain || it->domain == *domain) && (victim == m_cookies.end() || it->order < victim->order))
                victim = it;
        if (victim != m_cookies.end()) m_cookies.erase(victim);
    };
    // The per-domain bound goes first, as its eviction may already make room in the whole jar. One
    // eviction is enough because each call adds at most one cookie.
    if (inDomain >= MAX_PER_DOMAIN) dropOldest(&c.domain);
    if (m_cookies.size() >= MAX_COOKIES) dropOldest(nullptr);
    m_cookies.push_back(std::move(c));
    return 1;
}

// The caller must hold m_lock. Locking here would deadlock, as std::mutex is not recursive.
void Xe_HttpCookieJar::Purge(int64_t now) {
    m_cookies.erase(std::remove_if(m_cookies.begin(), m_cookies.end(),
                                   [now](const Cookie& c) { return c.expires >= 0 && c.expires <= now; }),
                    m_cookies.end());
}

std::string Xe_HttpCookieJar::Header(const std::string& host, const std::string& path, bool secure,
                                     int64_t now) {
    std::lock_guard<std::mutex> g(m_lock);
    Purge(now);
    // These pointers into m_cookies stay valid because the lock is held and the list does not
    // change after Purge.
    std::vector<const Cookie*> match;
    const std::string h = Lower(host);
    for (const auto& c : m_cookies) {
        if (c.secure && !secure) continue;
        if (c.hostOnly ? h != c.domain : !DomainMatch(h, c.domain)) continue;
        if (!PathMatch(path.empty() ? "/" : path, c.path)) continue;
        match.push_back(&c);
    }
    // Longer paths come first, so a cookie for "/a/b" precedes one for "/". Equal lengths go
    // oldest first.
    std::stable_sort(match.begin(), match.end(), [](const Cookie* a, const Cookie* b) {
        if (a->path.size() != b->path.size()) return a->path.size() > b->path.size();
        return a->order < b->order;
    });
    std::string out;
    for (const Cookie* c : match) {
        if (!out.empty()) out += "; ";
        out += c->name + "=" + c->value;
    }
    return out;
}

void Xe_HttpCookieJar::Clear() {
    std::lock_guard<std::mutex> g(m_lock);
    m_cookies.clear();
}

// Does not purge, so lapsed cookies count until the next Store or Header call.
size_t Xe_HttpCookieJar::Count() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_cookies.size();
}

// Returns a copy, which the caller can walk without the lock.
std::vector<Xe_HttpCookieJar::Cookie> Xe_HttpCookieJar::All() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_cookies;
}
