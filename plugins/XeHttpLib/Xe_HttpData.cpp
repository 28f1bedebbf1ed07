/*
 * Formats HTTP/1.1 requests and takes answers apart, working on strings and buffers with no socket
 * of its own. A request goes from ParseUrl, the headers, cookies and form values to GetHttpStr and
 * GetHeaderStr, which give the request line and the header block. For an answer, ParseHead reads
 * the head, BodyFraming tells how the body is delimited, Xe_HttpBodyReader unwraps it piece by
 * piece, and Xe_HttpDecoder or DecodeContents inflates it. CreatePostContents has to run before
 * GetHeaderStr, which takes Content-Length from the body buffer. Both directions share the header
 * list and body buffer of Xe_HttpData.
 */
#include "XeHttpLib/Xe_HttpData.h"

#include <strings.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <limits>

#include "XeBaseLib/Xe_AString.h"
#include "XeClassLib/Xe_ClassSettings.h"
#include "plugins/XeHttpLib/Xe_HttpText.h"

namespace {

bool EqualNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

using xe_http::Trim;

// The -1 for other schemes never equals a real port, so GetUrlA and BuildHeaderStr then write out
// whatever port the URL gave.
int DefaultPort(const std::string& protocol) {
    if (EqualNoCase(protocol, "https")) return 443;
    if (EqualNoCase(protocol, "http")) return 80;
    return -1;
}

const char kHex[] = "0123456789ABCDEF";

void PercentByte(std::string& out, unsigned char c) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

} // namespace

// ---------------------------------------------------------------------------------
// Xe_HttpData

Xe_HttpData::~Xe_HttpData() = default;

void Xe_HttpData::Clear() {
    m_headers.clear();
    m_contents.Empty();
}

// Reserves room for extra more bytes without changing the length. It asks for double the capacity,
// so a run of small appends needs few reallocations: with 90 of 100 bytes used and extra 20, need
// is 110 and want is 200.
void Xe_HttpData::Grow(Xe_Buffer& buffer, LONG extra) {
    // LONG is 32 bits wide, unlike long: its own maximum bounds every length.
    constexpr LONG kMax = std::numeric_limits<LONG>::max();
    const LONG length = buffer.GetLength();
    // Written as a subtraction because length + extra could overflow LONG before it was compared.
    if (extra <= 0 || extra > kMax - length) return;
    const LONG need = length + extra;
    const LONG cap = buffer.GetAllocLength();
    if (need <= cap) return;
    LONG want = cap <= kMax / 2 ? cap * 2 : kMax;
    if (want < need) want = need;
    // If the doubled size can't be had, the exact need is tried. SetSize then puts the length
    // back, so the reserved bytes don't count as contents.
    if (buffer.GetSafeBuffer(want) || buffer.GetSafeBuffer(need)) buffer.SetSize(length);
}

// Accepts names made of printable ASCII without separators. This keeps a colon, space or line
// break out of header and cookie names, where it would shift the border between name and value.
int Xe_HttpData::IsToken(const std::string& name) {
    if (name.empty()) return 0;
    for (unsigned char c : name) {
        if (c <= 32 || c >= 127) return 0;
        // strchr also matches the terminating zero of the list, but a zero byte has already been
        // turned away by the range check above.
        if (std::strchr("()<>@,;:\\\"/[]?={}", c)) return 0;
    }
    return 1;
}

// A CR or LF in a value would end its line and let the rest pass as a further header. An empty
// value is accepted.
int Xe_HttpData::IsFieldValue(const std::string& value) {
    for (unsigned char c : value)
        if (c == '\r' || c == '\n' || c == 0) return 0;
    return 1;
}

// Appends even if the name is already present, which repeated headers need; SetHeader is the one
// that replaces. Returns the new index, or -1 with the list unchanged. A null name counts as empty
// and is refused, a null value is stored as empty.
int Xe_HttpData::AddHeader(const char* name, const char* value) {
    const std::string n = name ? name : "", v = value ? value : "";
    if (!IsToken(n) || !IsFieldValue(v)) return -1;
    m_headers.emplace_back(n, Trim(v));
    return static_cast<int>(m_headers.size()) - 1;
}

int Xe_HttpData::AddHeader(const WCHAR* name, const WCHAR* value) {
    return AddHeader(Narrow(name).c_str(), Narrow(value).c_str());
}

// Replaces the value of the first header with this name and keeps its place and spelling; later
// duplicates stay. Without a match it falls through to AddHeader and its checks.
int Xe_HttpData::SetHeader(const char* name, const char* value) {
    for (size_t i = 0; i < m_headers.size(); ++i)
        if (EqualNoCase(m_headers[i].first, name ? name : "")) {
            const std::string v = value ? value : "";
            if (!IsFieldValue(v)) return -1;
            m_headers[i].second = Trim(v);
            return static_cast<int>(i);
        }
    return AddHeader(name, value);
}

int Xe_HttpData::DelHeader(const char* name) {
    int n = 0;
    for (size_t i = 0; i < m_headers.size();)
        if (EqualNoCase(m_headers[i].first, name ? name : "")) {
            // The next header slides into position i after the erase, so i advances only when
            // nothing was removed. Indexes handed out earlier by AddHeader shift as well.
            m_headers.erase(m_headers.begin() + static_cast<long>(i));
            ++n;
        } else {
            ++i;
        }
    return n;
}

int Xe_HttpData::DelHeader(const WCHAR* name) { return DelHeader(Narrow(name).c_str()); }

// The first match wins. An absent header and one with an empty value both give an empty string, so
// callers can't tell them apart.
std::string Xe_HttpData::GetHeaderA(const char* name) const {
    for (const auto& h : m_headers)
        if (EqualNoCase(h.first, name)) return h.second;
    return {};
}

Xe_WString Xe_HttpData::GetHeaderValue(const WCHAR* name) const {
    return Widen(GetHeaderA(Narrow(name).c_str()));
}

void Xe_HttpData::SetContents(const BYTE* data, LONG length) {
    m_contents.Empty();
    if (data && length > 0) m_contents.Set(data, length);
}

// Drops n bytes from the front and returns how many remain. For 10 bytes, n = 4 leaves 6, and n =
// 10 or more empties the buffer; zero or a negative n changes nothing.
LONG Xe_HttpData::CutContents(LONG n) {
    const LONG len = m_contents.GetLength();
    if (n >= len) {
        m_contents.Empty();
        return 0;
    }
    if (n > 0) m_contents.Delete(0, n);
    return m_contents.GetLength();
}

// Converts with the object's code page, so m_nCodePage has to be set before text is passed in.
// Null and empty text both give an empty string, which the setters below use as the sign to remove
// a header.
std::string Xe_HttpData::Narrow(const WCHAR* text) const {
    if (!text || !*text) return {};
    const Xe_AString a(text, -1, m_nCodePage);
    return std::string(static_cast<const char*>(a), static_cast<size_t>(a.GetLength()));
}

Xe_WString Xe_HttpData::Widen(const std::string& text) const {
    if (text.empty()) return Xe_WString();
    return Xe_WString(text.c_str(), static_cast<int>(text.size()), m_nCodePage);
}

// ---------------------------------------------------------------------------------
// Xe_HttpSend

Xe_HttpSend::Xe_HttpSend() = default;

// Resets the target, proxy, cookies and form along with the base data. m_nUrlEncode and the code
// page are not touched, so they carry over to the next request.
void Xe_HttpSend::Clear() {
    Xe_HttpData::Clear();
    m_cookies.clear();
    m_form.clear();
    m_encoding.clear();
    m_nKeepAlive = 0;
    m_protocol.clear();
    m_host.clear();
    m_path.clear();
    m_nPort = -1;
    m_proxyHost.clear();
    m_proxyAccount.clear();
    m_nProxyPort = 0;
    m_httpStr.clear();
    m_headerStr.clear();
}

void Xe_HttpSend::SetDefault() {
    SetHeader("Accept", "*/*");
    SetHeader("Accept-Encoding", "gzip, deflate");
}

void Xe_HttpSend::SetAgent(const WCHAR* agent) {
    const std::string a = Narrow(agent);
    if (a.empty())
        DelHeader("User-Agent");
    else
        SetHeader("User-Agent", a.c_str());
}

// Percent-encodes control bytes and ";", which would otherwise end the pair in the Cookie line:
// "a;b" is stored as "a%3Bb". A "%" passes unchanged. Returns the index, or -1 when the id is not
// a token; a repeated id is added again, not replaced.
int Xe_HttpSend::AddCookieA(const std::string& id, const std::string& value) {
    if (!IsToken(id)) return -1;
    std::string v;
    for (unsigned char c : value) {
        if (c < 0x20 || c == 0x7f || c == ';')
            PercentByte(v, c);
        else
            v += static_cast<char>(c);
    }
    m_cookies.emplace_back(id, v);
    return static_cast<int>(m_cookies.size()) - 1;
}

int Xe_HttpSend::AddCookie(const WCHAR* id, const WCHAR* value) {
    return AddCookieA(Narrow(id), Narrow(value));
}

void Xe_HttpSend::SetContentsType(const WCHAR* type) {
    const std::string t = Narrow(type);
    if (t.empty())
        DelHeader("Content-Type");
    else
        SetHeader("Content-Type", t.c_str());
}

void Xe_HttpSend::SetContentsEncodingType(const WCHAR* type) {
    m_encoding = Narrow(type);
    // Any coding but gzip is dropped. This sets just the label that BuildHeaderStr writes; the
    // body in m_contents is not compressed here.
    if (!EqualNoCase(m_encoding, "gzip")) m_encoding.clear();
}

int Xe_HttpSend::ParseUrlA(const std::string& url) {
    const size_t sep = url.find("://");
    if (sep == std::string::npos || sep == 0) return -1;
    std::string protocol = url.substr(0, sep);
    for (auto& c : protocol) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t hostStart = sep + 3;
    // The authority ends at the first of these three, so an "@" or ":" in the path or query is not
    // taken for credentials or a port.
    size_t pathStart = url.find_first_of("/?#", hostStart);
    std::string authority = url.substr(hostStart, pathStart == std::string::npos ? std::string::npos
                                                                                 : pathStart - hostStart);
    // Credentials in a URL are never sent in the Host line.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    std::string host = authority;
    int port = DefaultPort(protocol);
    const size_t colon = authority.rfind(':');
    // A "]" behind the last colon means the colon belongs to a bracketed IPv6 address: "[::1]" has
    // no port, while "[::1]:8080" does. An empty port, as in "host:", keeps the scheme's default.
    if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
        host = authority.substr(0, colon);
        const std::string p = authority.substr(colon + 1);
        if (!p.empty()) {
            long v = 0;
            for (char c : p) {
                // Checking v before the multiplication stops a long digit string from overflowing.
                // A value such as 99999 still gets through the loop and is refused by the range
                // check after it.
                if (c < '0' || c > '9' || v > 65535) return -1;
                v = v * 10 + (c - '0');
            }
            if (v < 1 || v > 65535) return -1;
            port = static_cast<int>(v);
        }
    }
    if (host.empty() || !IsFieldValue(host)) return -1;
    for (unsigned char c : host)
        if (c <= 32 || c == '/' || c == '\\') return -1;
    std::string path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    const size_t hash = path.find('#');
    if (hash != std::string::npos) path.erase(hash);
    // Covers URLs whose authority is followed directly by a query or fragment: "?q=1" becomes
    // "/?q=1", and a lone "#top", now empty, becomes "/".
    if (path.empty() || path[0] != '/') path.insert(0, "/");
    m_protocol = protocol;
    m_host = host;
    m_nPort = port;
    m_path = EncodePath(path);
    return 0;
}

int Xe_HttpSend::ParseUrl(const WCHAR* url) {
    if (!url) return -1;
    if (m_nUrlEncode) {
        // Characters outside ASCII as UTF-8, whatever the code page.
        const Xe_AString a(url, -1, 65001);
        return ParseUrlA(std::string(static_cast<const char*>(a), static_cast<size_t>(a.GetLength())));
    }
    return ParseUrlA(Narrow(url));
}

// Encodes spaces, control bytes and bytes from 127 up, so nothing in the path can break the
// request line. "%" is left alone, which keeps sequences the caller has already encoded from being
// encoded twice.
std::string Xe_HttpSend::EncodePath(const std::string& path) const {
    std::string out;
    out.reserve(path.size());
    for (unsigned char c : path) {
        if (c <= 32 || c >= 127)
            PercentByte(out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

std::string Xe_HttpSend::GetUrlA() const {
    std::string url = m_protocol + "://" + m_host;
    if (m_nPort > 0 && m_nPort != DefaultPort(m_protocol)) url += ":" + std::to_string(m_nPort);
    return url + m_path;
}

void Xe_HttpSend::SetProxyInfo(const WCHAR* host, int port, const WCHAR* account) {
    m_proxyHost = Narrow(host);
    m_nProxyPort = port;
    m_proxyAccount = Narrow(account);
}

std::string Xe_HttpSend::BuildHttpStr(const std::string& method) const {
    return method + " " + (m_path.empty() ? std::string("/") : m_path) + " HTTP/1.1\r\n";
}

// Builds the header block in a fixed order: Host, the caller's headers, the generated lines, then
// the empty line that ends the head. bodyLength is the size of the body that will follow, and
// extraCookies is a ready "a=1; b=2" list.
std::string Xe_HttpSend::BuildHeaderStr(const std::string& method, const std::string& extra,
                                        const std::string& extraCookies, LONG bodyLength) const {
    std::string h = "Host: " + m_host;
    // The port goes into Host only when it differs from the scheme's default, by the same rule as
    // in GetUrlA.
    if (m_nPort > 0 && m_nPort != DefaultPort(m_protocol)) h += ":" + std::to_string(m_nPort);
    h += "\r\n";
    for (const auto& [name, value] : m_headers) {
        // The formatter owns these; a caller's copy would contradict them.
        if (EqualNoCase(name, "Host") || EqualNoCase(name, "Content-Length") ||
            EqualNoCase(name, "Connection") || EqualNoCase(name, "Cookie") ||
            EqualNoCase(name, "Transfer-Encoding") || EqualNoCase(name, "Proxy-Authorization"))
            continue;
        h += name + ": " + value + "\r\n";
    }
    if (!m_encoding.empty() && bodyLength > 0) h += "Content-Encoding: " + m_encoding + "\r\n";
    std::string cookies;
    for (const auto& [id, value] : m_cookies) {
        if (!cookies.empty()) cookies += "; ";
        cookies += id + "=" + value;
    }
    // A stored cookie the request already names (the application's shared variable of
    // the same name) is sent once, with the request's value.
    size_t from = 0;
    // Walks the pairs between semicolons. With a=9 in m_cookies and "a=1; b=2" here, a is skipped
    // and the line becomes "a=9; b=2".
    while (from < extraCookies.size()) {
        size_t end = extraCookies.find(';', from);
        if (end == std::string::npos) end = extraCookies.size();
        size_t b = from;
        while (b < end && extraCookies[b] == ' ') ++b;
        const std::string pair = extraCookies.substr(b, end - b);
        const std::string name = pair.substr(0, pair.find('='));
        bool named = false;
        // Cookie names are compared with case, unlike header names.
        for (const auto& [id, value] : m_cookies)
            if (id == name) named = true;
        if (!pair.empty() && !named) {
            if (!cookies.empty()) cookies += "; ";
            cookies += pair;
        }
        from = end + 1;
    }
    if (!cookies.empty()) h += "Cookie: " + cookies + "\r\n";
    if (!extra.empty() && IsFieldValue(extra.substr(0, extra.size() - 2))) h += extra;
    h += m_nKeepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    // A POST states its length even when it is 0, so the receiver doesn't wait for a body. Other
    // methods name it only when they carry one.
    if (bodyLength > 0 || strcasecmp(method.c_str(), "POST") == 0)
        h += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
    h += "\r\n";
    return h;
}

Xe_WString Xe_HttpSend::GetHttpStr(const WCHAR* method) {
    std::string m = Narrow(method);
    if (m.empty()) m = "GET";
    m_httpStr = BuildHttpStr(m);
    return Widen(m_httpStr);
}

Xe_WString Xe_HttpSend::GetHeaderStr(const WCHAR* method, const WCHAR* extra) {
    std::string m = Narrow(method);
    if (m.empty()) m = "GET";
    std::string e = Narrow(extra);
    // The loop below relies on this ending: with it, each find of a line break succeeds and eol is
    // never npos.
    if (!e.empty() && (e.size() < 2 || e.compare(e.size() - 2, 2, "\r\n") != 0)) e += "\r\n";
    // Lines of the extra text: each must be a header line of its own.
    for (size_t at = 0; at < e.size();) {
        const size_t eol = e.find("\r\n", at);
        const std::string line = e.substr(at, eol - at);
        const size_t colon = line.find(':');
        if (colon == std::string::npos || !IsToken(line.substr(0, colon)) || !IsFieldValue(line)) {
            // One bad line discards the whole extra text, not just that line; the headers are
            // still built without it.
            e.clear();
            break;
        }
        at = eol + 2;
    }
    m_headerStr = BuildHeaderStr(m, e, std::string(), m_contents.GetLength());
    return Widen(m_headerStr);
}

int Xe_HttpSend::AddFormValue(const WCHAR* name, const WCHAR* value) {
    m_form.emplace_back(Narrow(name), Narrow(value));
    return static_cast<int>(m_form.size()) - 1;
}

// Turns the form values into the body, replacing earlier contents: the pair "a b" and "1&2"
// becomes "a+b=1%262". Without form values the contents set by the caller stay as they are, and -1
// says there is nothing to post. The values are kept, so a second call gives the same body.
int Xe_HttpSend::CreatePostContents() {
    if (m_form.empty()) return m_contents.IsEmpty() ? -1 : 0;
    std::string body;
    auto encode = [&body](const std::string& s) {
        for (unsigned char c : s) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
                body += static_cast<char>(c);
            else if (c == ' ')
                body += '+';
            else
                PercentByte(body, c);
        }
    };
    for (const auto& [n, v] : m_form) {
        // Works as the test for the first pair because "=" is written even when name and value are
        // both empty.
        if (!body.empty()) body += '&';
        encode(n);
        body += '=';
        encode(v);
    }
    m_contents.Set(reinterpret_cast<const BYTE*>(body.data()), static_cast<LONG>(body.size()));
    SetHeader("Content-Type", "application/x-www-form-urlencoded");
    return 0;
}

// ---------------------------------------------------------------------------------
// Xe_HttpBodyReader

void Xe_HttpBodyReader::Start(Framing framing, int64_t length) {
    m_framing = framing;
    m_line.clear();
    m_nTrailer = 0;
    m_nLeft = 0;
    // NONE and a length of 0 are complete at once, so Feed consumes nothing and Close succeeds.
    switch (framing) {
    case NONE: m_nState = DONE; break;
    case LENGTH:
        m_nLeft = length;
        m_nState = length > 0 ? DATA : DONE;
        break;
    case CHUNKED: m_nState = SIZE; break;
    case UNTIL_CLOSE: m_nState = DATA; break;
    }
}

// Takes the next piece in whatever size it arrives and appends the unwrapped bytes to out. The
// state lives in members, so a piece may end anywhere, even inside a chunk size. Returns the bytes
// consumed, which is less than length when the body ends first, or -1 on bad framing.
// "5\r\nhello\r\n0\r\n\r\n" yields "hello" and consumes all 15 bytes.
long Xe_HttpBodyReader::Feed(const char* data, size_t length, std::string& out) {
    size_t i = 0;
    while (i < length && m_nState != DONE) {
        switch (m_nState) {
        case DATA: {
            size_t n = length - i;
            if (m_framing != UNTIL_CLOSE && static_cast<int64_t>(n) > m_nLeft) n = static_cast<size_t>(m_nLeft);
            out.append(data + i, n);
            i += n;
            if (m_framing != UNTIL_CLOSE) {
                m_nLeft -= static_cast<int64_t>(n);
                // A finished chunk is followed by its own line break, a finished plain body by
                // nothing.
                if (m_nLeft == 0) m_nState = m_framing == CHUNKED ? DATA_CR : DONE;
            }
            break;
        }
        case SIZE:
        case SIZE_EXT: {
            const char c = data[i++];
            if (c == '\n') {
                // The size in hexadecimal, then extensions after ";".
                int64_t size = 0;
                size_t k = 0, digits = 0;
                while (k < m_line.size() && (m_line[k] == ' ' || m_line[k] == '\t')) ++k;
                for (; k < m_line.size() && std::isxdigit(static_cast<unsigned char>(m_line[k])); ++k) {
                    // Fifteen hex digits stay below 2^60, so size can't overflow int64_t. Leading
                    // zeros count towards the fifteen.
                    if (++digits > 15) return -1;
                    const char d = m_line[k];
                    // Setting bit 0x20 folds "A" to "a", so both cases work: "1a" and "1A" give 1
                    // * 16 + 10 = 26.
                    size = size * 16 + (d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
                }
                while (k < m_line.size() && (m_line[k] == ' ' || m_line[k] == '\t' || m_line[k] == '\r')) ++k;
                // At least one digit is required, and only an extension may follow the size. The
                // CR before the line feed was skipped above.
                if (!digits || (k < m_line.size() && m_line[k] != ';')) return -1;
                m_line.clear();
                if (size == 0) {
                    // A zero size is the last chunk; trailer lines may follow it up to an empty
                    // line.
                    m_nState = TRAILER;
                } else {
                    m_nLeft = size;
                    m_nState = DATA;
                }
            } else {
                if (m_line.size() >= MAX_LINE) return -1;
                m_line += c;
            }
            break;
        }
        case DATA_CR:
            if (data[i] == '\r') {
                ++i;
                m_nState = DATA_LF;
            } else if (data[i] == '\n') {
                ++i;
                m_nState = SIZE;
            } else {
                return -1;
            }
            break;
        case DATA_LF:
            if (data[i++] != '\n') return -1;
            m_nState = SIZE;
            break;
        case TRAILER: {
            const char c = data[i++];
            // Counts all trailer bytes, across lines and calls, so many short lines can't go on
            // without end. Trailer lines are read and discarded.
            if (++m_nTrailer > MAX_TRAILER) return -1;
            if (c == '\n') {
                const bool empty = m_line.empty() || m_line == "\r";
                m_line.clear();
                if (empty) m_nState = DONE;
            } else {
                if (m_line.size() >= MAX_LINE) return -1;
                m_line += c;
            }
            break;
        }
        case DONE: break;
        }
    }
    return static_cast<long>(i);
}

// To be called when the connection ends. Only a body that runs until the close may finish this
// way; a counted or chunked one that isn't done was cut short and gives -1.
int Xe_HttpBodyReader::Close() {
    if (m_nState == DONE) return 0;
    if (m_framing == UNTIL_CLOSE) {
        m_nState = DONE;
        return 0;
    }
    return -1;
}

// ---------------------------------------------------------------------------------
// Xe_HttpDecoder

struct Xe_HttpDecoder::State {
    z_stream z{};
    bool deflate = false; // "deflate": zlib-wrapped or raw, decided by the first bytes
    // Tells that z went through inflateInit2, so inflateEnd is due before the state is deleted.
    bool started = false;
    bool ended = false;
    // Output bytes summed over all Feed calls, so that the limit holds for the whole body and not
    // for each piece.
    int64_t produced = 0;
    int64_t limit = -1; // the caller's, -1: the decompression limit only
    std::string head; // the first bytes of a deflate body, until its kind is known
};

Xe_HttpDecoder::Xe_HttpDecoder() : m_pState(nullptr) {}

Xe_HttpDecoder::~Xe_HttpDecoder() {
    if (m_pState) {
        if (m_pState->started) inflateEnd(&m_pState->z);
        delete m_pState;
    }
}

// Returns -1 for a coding it doesn't know and then keeps the former state. Otherwise it begins
// afresh, and a limit set earlier is lost, so SetLimit has to come after Start.
int Xe_HttpDecoder::Start(const std::string& coding) {
    std::string c = Trim(coding);
    const bool gzip = EqualNoCase(c, "gzip") || EqualNoCase(c, "x-gzip");
    const bool deflate = EqualNoCase(c, "deflate");
    if (!gzip && !deflate) return -1;
    if (m_pState) {
        if (m_pState->started) inflateEnd(&m_pState->z);
        delete m_pState;
    }
    m_pState = new State;
    m_pState->deflate = deflate;
    if (gzip) {
        // Adding 16 to the window bits makes zlib expect a gzip header and trailer. For deflate
        // the set-up waits until Feed has seen two bytes.
        if (inflateInit2(&m_pState->z, 16 + MAX_WBITS) != Z_OK) return -1;
        m_pState->started = true;
    }
    return 0;
}

void Xe_HttpDecoder::SetLimit(int64_t bytes) {
    if (m_pState) m_pState->limit = bytes < 0 ? 0 : bytes;
}

// Inflates one piece and appends it to out. Returns 0 when more may follow, -1 for damaged data or
// a missing Start, and -2 when the output would pass the limit.
int Xe_HttpDecoder::Feed(const BYTE* data, size_t length, Xe_Buffer& out) {
    State* s = m_pState;
    if (!s) return -1;
    if (!length) return 0;
    if (s->ended) return -1; // bytes after the end of the stream
    std::string joined;
    if (!s->started) {
        // Servers send "deflate" both with and without the zlib wrapper.
        s->head.append(reinterpret_cast<const char*>(data), length);
        if (s->head.size() < 2) return 0;
        const unsigned b0 = static_cast<unsigned char>(s->head[0]), b1 = static_cast<unsigned char>(s->head[1]);
        // A zlib header has method 8 in the low four bits, a window code up to 7 in the high four,
        // and a 16-bit value divisible by 31. 0x78 0x9C passes: 0x789C is 30876 = 31 * 996.
        // Otherwise the negative window bits select raw deflate.
        const bool zlibHead = (b0 & 0x0f) == 8 && (b0 >> 4) <= 7 && ((b0 << 8) | b1) % 31 == 0;
        if (inflateInit2(&s->z, zlibHead ? MAX_WBITS : -MAX_WBITS) != Z_OK) return -1;
        s->started = true;
        // joined is declared outside this block because next_in points into it during the loop
        // below.
        joined.swap(s->head);
        data = reinterpret_cast<const BYTE*>(joined.data());
        length = joined.size();
    }
    int64_t limit = Xe_ClassSettings::Get().GetDecompressLimit();
    // The caller's limit can lower the general one but not raise it.
    if (s->limit >= 0 && s->limit < limit) limit = s->limit;
    s->z.next_in = const_cast<Bytef*>(data);
    s->z.avail_in = static_cast<uInt>(length);
    BYTE chunk[65536];
    while (s->z.avail_in > 0 && !s->ended) {
        s->z.next_out = chunk;
        s->z.avail_out = sizeof chunk;
        const int rc = inflate(&s->z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return -1;
        const size_t got = sizeof chunk - s->z.avail_out;
        s->produced += static_cast<int64_t>(got);
        // Checked before the append, so the chunk that crosses the limit never reaches out.
        if (s->produced > limit) return -2;
        Xe_HttpData::Grow(out, static_cast<LONG>(got));
        out.Append(chunk, static_cast<LONG>(got));
        if (rc == Z_STREAM_END) {
            s->ended = true;
            // Trailing bytes behind a stream's end are damage.
            if (s->z.avail_in > 0) return -1;
        }
        if (rc == Z_BUF_ERROR && got == 0) break;
    }
    return 0;
}

int Xe_HttpDecoder::Finish() {
    if (!m_pState) return -1;
    // A single held byte is an unfinished deflate body, while no bytes at all count as an empty
    // one.
    if (!m_pState->started) return m_pState->head.empty() ? 0 : -1;
    return m_pState->ended || (m_pState->z.total_in == 0) ? 0 : -1;
}

// ---------------------------------------------------------------------------------
// Xe_HttpRecv

void Xe_HttpRecv::Clear() {
    Xe_HttpData::Clear();
    m_nStatus = 0;
    m_statusLine.clear();
    m_head.clear();
    m_cookieNames.clear();
    m_cookieValues.clear();
    m_cookieLines.clear();
    m_nDecoded = 0;
}

// Parses the head at the start of m_contents without removing it. The returned length can be
// passed to CutContents to leave just the body.
int Xe_HttpRecv::ParseHeader() {
    const char* data = static_cast<const char*>(m_contents);
    return ParseHead(data ? data : "", static_cast<size_t>(m_contents.GetLength()));
}

// Returns the length of the head with its empty line, -2 when more data is needed, or -1 when it
// is malformed or too long. Parsing goes into locals first, so a failure leaves the former
// answer's members untouched.
int Xe_HttpRecv::ParseHead(const char* data, size_t length) {
    // The end of the head: the first empty line.
    size_t end = std::string::npos, lineStart = 0;
    for (size_t i = 0; i < length && i < MAX_HEAD; ++i) {
        if (data[i] != '\n') continue;
        const size_t len = i - lineStart;
        if (len == 0 || (len == 1 && data[lineStart] == '\r')) {
            end = i + 1;
            break;
        }
        lineStart = i + 1;
    }
    if (end == std::string::npos) return length >= MAX_HEAD ? -1 : -2;

    std::vector<std::pair<std::string, std::string>> headers;
    std::string statusLine;
    int status = 0;
    size_t at = 0;
    bool first = true;
    while (at < end) {
        size_t eol = at;
        while (eol < end && data[eol] != '\n') ++eol;
        size_t lineEnd = eol;
        if (lineEnd > at && data[lineEnd - 1] == '\r') --lineEnd;
        std::string line(data + at, lineEnd - at);
        at = eol + 1;
        if (line.empty()) break;
        for (unsigned char c : line)
            if (c == 0 || c == '\r') return -1;
        if (first) {
            // "HTTP/1.x SSS reason"
            first = false;
            // Twelve characters is the shortest status line, as in "HTTP/1.1 200": the space is at
            // 8, the digits at 9 to 11, and a reason, if present, must begin after a space at 12.
            if (line.size() < 12 || line.compare(0, 5, "HTTP/") != 0) return -1;
            const size_t sp = line.find(' ');
            if (sp == std::string::npos || sp + 4 > line.size()) return -1;
            for (size_t k = sp + 1; k < sp + 4; ++k)
                if (line[k] < '0' || line[k] > '9') return -1;
            if (sp + 4 < line.size() && line[sp + 4] != ' ') return -1;
            status = std::stoi(line.substr(sp + 1, 3));
            if (status < 100) return -1;
            statusLine = line;
            continue;
        }
        if (line[0] == ' ' || line[0] == '\t') {
            // An obsolete folded line continues the header before it.
            if (headers.empty()) return -1;
            headers.back().second += " " + Trim(line);
            continue;
        }
        const size_t colon = line.find(':');
        // The token check also refuses a space between the name and the colon.
        if (colon == std::string::npos || !IsToken(line.substr(0, colon))) return -1;
        if (headers.size() >= MAX_HEADERS) return -1;
        headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
    // Still true when the data began with an empty line, so there was no status line.
    if (first) return -1;
    m_nStatus = status;
    m_statusLine = statusLine;
    // m_head is rebuilt from the parsed parts, with folded lines joined and values trimmed. It has
    // to happen before headers is moved away.
    m_head.assign(statusLine).append("\r\n");
    for (const auto& [n, v] : headers) m_head += n + ": " + v + "\r\n";
    m_head += "\r\n";
    m_headers = std::move(headers);
    m_cookieNames.clear();
    m_cookieValues.clear();
    m_cookieLines.clear();
    // Fills three parallel lists that share one index. Set-Cookie lines without "=" or with a bad
    // name are skipped, so that index may differ from the one in SetCookieLines, which returns
    // them all. 'id="abc"; Path=/' gives id and abc, without the quotes.
    for (const auto& [n, v] : m_headers) {
        if (!EqualNoCase(n, "Set-Cookie")) continue;
        const std::string pair = v.substr(0, v.find(';'));
        const size_t eq = pair.find('=');
        if (eq == std::string::npos) continue;
        const std::string id = Trim(pair.substr(0, eq));
        if (!IsToken(id)) continue;
        std::string value = Trim(pair.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        m_cookieNames.push_back(id);
        m_cookieValues.push_back(value);
        m_cookieLines.push_back(v);
    }
    m_nDecoded = 0;
    return static_cast<int>(end);
}

Xe_WString Xe_HttpRecv::GetCookieID(int index) const {
    if (index < 0 || index >= GetCookieCount()) return Xe_WString();
    return Widen(m_cookieNames[static_cast<size_t>(index)]);
}

Xe_WString Xe_HttpRecv::GetCookieValue(int index) const {
    if (index < 0 || index >= GetCookieCount()) return Xe_WString();
    return Widen(m_cookieValues[static_cast<size_t>(index)]);
}

std::string Xe_HttpRecv::GetCookieLine(int index) const {
    if (index < 0 || index >= GetCookieCount()) return std::string();
    return m_cookieLines[static_cast<size_t>(index)];
}

std::vector<std::string> Xe_HttpRecv::SetCookieLines() const {
    std::vector<std::string> out;
    for (const auto& [n, v] : m_headers)
        if (EqualNoCase(n, "Set-Cookie")) out.push_back(v);
    return out;
}

// Picks the framing in order of precedence: answers that have no body, then Transfer-Encoding,
// then Content-Length, then reading until the close. length is nonzero only for LENGTH.
Xe_HttpBodyReader::Framing Xe_HttpRecv::BodyFraming(const std::string& method, int64_t& length) const {
    length = 0;
    if (strcasecmp(method.c_str(), "HEAD") == 0 || m_nStatus < 200 || m_nStatus == 204 || m_nStatus == 304)
        return Xe_HttpBodyReader::NONE;
    const std::string te = GetHeaderA("Transfer-Encoding");
    if (!te.empty()) {
        // chunked must be the last coding; anything else runs to the end.
        std::string last = te.substr(te.rfind(',') == std::string::npos ? 0 : te.rfind(',') + 1);
        return EqualNoCase(Trim(last), "chunked") ? Xe_HttpBodyReader::CHUNKED : Xe_HttpBodyReader::UNTIL_CLOSE;
    }
    const std::string cl = GetHeaderA("Content-Length");
    if (!cl.empty()) {
        // Saturated, so that a length past any limit is refused as such.
        constexpr int64_t kLargest = std::numeric_limits<int64_t>::max() / 10 - 10;
        int64_t v = 0;
        for (char c : cl) {
            if (c < '0' || c > '9') return Xe_HttpBodyReader::UNTIL_CLOSE;
            // v stops growing once it reaches kLargest, and one more digit before that still fits
            // in int64_t.
            if (v < kLargest) v = v * 10 + (c - '0');
        }
        length = v;
        return Xe_HttpBodyReader::LENGTH;
    }
    return Xe_HttpBodyReader::UNTIL_CLOSE;
}

// Returns 0 when the contents were inflated, 1 when they were left as they are, and -1 on damage
// or excess size, with m_contents unchanged. m_nDecoded guards against a second pass, since the
// Content-Encoding header stays in the list.
int Xe_HttpRecv::DecodeContents() {
    if (m_nDecoded) return 1;
    const std::string coding = GetHeaderA("Content-Encoding");
    if (coding.empty() || EqualNoCase(coding, "identity")) return 1;
    Xe_HttpDecoder decoder;
    if (decoder.Start(coding) != 0) return 1;
    Xe_Buffer out;
    if (decoder.Feed(m_contents, static_cast<size_t>(m_contents.GetLength()), out) != 0 || decoder.Finish() != 0)
        return -1;
    m_contents = std::move(out);
    m_nDecoded = 1;
    return 0;
}
