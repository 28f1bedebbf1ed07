/*
 * Parses URLs and runs HTTP requests through Transfer, behind session, connection and file
 * objects. A session holds the agent, the receive timeout and the cookies by server; a connection
 * adds server, port and credentials; a file carries one request and its reply. A request goes out
 * through SendRequest, or through SendRequestEx, then Write calls, then EndRequest; both ways end
 * in Open, which builds the headers, starts the transfer and hands the reply's cookies back to the
 * session. Read then drains the body. Open follows the pointers from file to connection to
 * session, so both must still exist when it runs.
 */
#include <xeport/afxinet.h>
#include <xeport/utf.h>

#include <cstring>

namespace xeport::inet {

namespace {

// Changes ASCII letters only and ignores the locale, so the bytes of multi-byte UTF-8 characters
// pass through unchanged.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

std::string LowerText(std::string s) {
    for (char& c : s) c = Lower(c);
    return s;
}

std::string Base64(const std::string& in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // The unsigned casts stop bytes above 0x7F from sign-extending over their neighbours.
        // Three bytes make 24 bits, read as four 6-bit indexes: "a:b" gives "YTpi".
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 |
                           (unsigned char)in[i + 2];
        out += k[v >> 18 & 63];
        out += k[v >> 12 & 63];
        out += k[v >> 6 & 63];
        out += k[v & 63];
    }
    // One or two bytes remain. Missing bits count as zero and '=' fills the group to four
    // characters: "a" gives "YQ==", "a:" gives "YTo=".
    if (i < in.size()) {
        unsigned v = (unsigned char)in[i] << 16;
        if (i + 1 < in.size()) v |= (unsigned char)in[i + 1] << 8;
        out += k[v >> 18 & 63];
        out += k[v >> 12 & 63];
        out += i + 1 < in.size() ? k[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

// Cookie names and values stay within one header line.
bool CookieSafe(const std::string& s) {
    // A line break would start a new header when the cookie is sent back, and a ';' would start
    // another pair.
    for (char c : s)
        if (c == '\r' || c == '\n' || c == '\0' || c == ';') return false;
    return true;
}

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

std::string ServerOf(const char16_t* url) {
    unsigned service = 0;
    std::u16string server, object, user, password;
    int port = 0;
    if (!AfxParseURLEx(url, service, server, object, port, user, password)) return "";
    return LowerText(Utf16ToUtf8(server));
}

std::string HeaderValue(const std::string& head, const char* name) {
    const std::string want = LowerText(name);
    // Starting at the first CRLF skips the status line, and each round takes the text between two
    // CRLFs. The first matching header wins; a missing header and an empty one both give "".
    for (size_t at = head.find("\r\n"); at != std::string::npos && at + 2 < head.size();) {
        const size_t end = head.find("\r\n", at + 2);
        const std::string line = head.substr(at + 2, end == std::string::npos ? std::string::npos
                                                                              : end - at - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos && LowerText(Trim(line.substr(0, colon))) == want)
            return Trim(line.substr(colon + 1));
        at = end;
    }
    return "";
}

} // namespace

bool AfxParseURLEx(const char16_t* url, unsigned& service, std::u16string& server,
                   std::u16string& object, int& port, std::u16string& user,
                   std::u16string& password, unsigned) {
    service = AFX_INET_SERVICE_UNK;
    server.clear();
    object.clear();
    user.clear();
    password.clear();
    port = 0;
    if (!url) return false;
    const std::u16string text(url);
    const size_t sep = text.find(u"://");
    if (sep == std::u16string::npos || sep == 0) return false;
    std::u16string scheme = text.substr(0, sep);
    for (char16_t& c : scheme)
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    if (scheme == u"http") {
        service = AFX_INET_SERVICE_HTTP;
        port = 80;
    } else if (scheme == u"https") {
        service = AFX_INET_SERVICE_HTTPS;
        port = 443;
    } else if (scheme == u"ftp") {
        service = AFX_INET_SERVICE_FTP;
        port = 21;
    } else if (scheme == u"file") {
        service = AFX_INET_SERVICE_FILE;
    }
    const size_t start = sep + 3;
    size_t end = text.find_first_of(u"/?#", start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string authority = text.substr(start, end - start);
    object = end < text.size() ? text.substr(end) : u"/";
    if (object[0] != u'/') object = u"/" + object;
    // The last '@' ends the credentials and their first ':' splits them, so a password may contain
    // both: "u:p@q@h" gives user "u", password "p@q" and server "h".
    const size_t at = authority.rfind(u'@');
    if (at != std::u16string::npos) {
        const std::u16string credentials = authority.substr(0, at);
        authority = authority.substr(at + 1);
        const size_t colon = credentials.find(u':');
        user = credentials.substr(0, colon);
        if (colon != std::u16string::npos) password = credentials.substr(colon + 1);
    }
    const size_t colon = authority.rfind(u':');
    if (colon != std::u16string::npos && authority.find(u']') == std::u16string::npos) {
        int p = 0;
        bool digits = colon + 1 < authority.size();
        for (size_t i = colon + 1; i < authority.size(); ++i) {
            // Testing p before it is multiplied keeps it at 655359 or less, far from overflow. The
            // test after the loop catches a last digit that goes over: 99999 passes here and is
            // refused there. An empty port, as in "h:", is refused too.
            if (authority[i] < u'0' || authority[i] > u'9' || p > 65535) {
                digits = false;
                break;
            }
            p = p * 10 + (authority[i] - u'0');
        }
        if (!digits || p > 65535) return false;
        port = p;
        authority = authority.substr(0, colon);
    }
    server = authority;
    return !server.empty();
}

// ---------------------------------------------------------------------------

CInternetSession::CInternetSession(const char16_t* agent, unsigned, unsigned, const char16_t*,
                                   const char16_t*, unsigned)
    : m_agent(agent ? Utf16ToUtf8(agent) : std::string()) {}

CInternetSession::~CInternetSession() = default;

bool CInternetSession::SetOption(unsigned option, unsigned value) {
    if (option != INTERNET_OPTION_RECEIVE_TIMEOUT) return false;
    // Milliseconds round up to whole seconds, so a short timeout does not become 0: 1 gives 1,
    // 1500 gives 2.
    m_timeoutSeconds = (int)((value + 999) / 1000);
    return true;
}

// Takes text in the form of a Set-Cookie value: the pair up to the first ';', then attributes,
// which are searched only for signs that the cookie is to be deleted. The pair splits at its first
// '=', so "k=a=b; Path=/" stores "a=b" under "k". Callers pass the server in lower case, as
// CookieHeader looks it up that way.
void CInternetSession::Store(const std::string& server, const std::string& pair) {
    const size_t semi = pair.find(';');
    const std::string head = pair.substr(0, semi);
    const size_t eq = head.find('=');
    if (eq == std::string::npos || eq == 0) return;
    const std::string name = Trim(head.substr(0, eq));
    const std::string value = Trim(head.substr(eq + 1));
    if (name.empty() || !CookieSafe(name) || !CookieSafe(value)) return;
    const std::string rest = LowerText(semi == std::string::npos ? "" : pair.substr(semi));
    if (rest.find("expires=0") != std::string::npos || rest.find("max-age=0") != std::string::npos)
        m_cookies[server].erase(name);
    else
        m_cookies[server][name] = value;
}

bool CInternetSession::SetCookie(const char16_t* url, const char16_t* name, const char16_t* data) {
    const std::string server = ServerOf(url);
    if (server.empty() || !name || !*name) return false;
    // The data goes through Store as part of the pair, so attributes after a ';' in it count: "1;
    // max-age=0" deletes the cookie. Null data stores an empty value.
    Store(server, Utf16ToUtf8(name) + "=" + (data ? Utf16ToUtf8(data) : std::string()));
    return true;
}

bool CInternetSession::SetCookie(const char16_t* url, const char16_t* text) {
    const std::string server = ServerOf(url);
    if (server.empty() || !text) return false;
    Store(server, Utf16ToUtf8(text));
    return true;
}

bool CInternetSession::GetCookie(const char16_t* url, const char16_t* name,
                                 std::u16string& value) const {
    value.clear();
    const auto host = m_cookies.find(ServerOf(url));
    if (host == m_cookies.end() || !name) return false;
    const auto it = host->second.find(Utf16ToUtf8(name));
    if (it == host->second.end()) return false;
    value = Utf8ToUtf16(it->second);
    return true;
}

// Joins the server's cookies as "a=1; b=2". An empty result tells Open to leave the Cookie header
// out.
std::string CInternetSession::CookieHeader(const std::string& server) const {
    const auto host = m_cookies.find(LowerText(server));
    std::string out;
    if (host == m_cookies.end()) return out;
    for (const auto& [name, value] : host->second) {
        if (!out.empty()) out += "; ";
        out += name + "=" + value;
    }
    return out;
}

// Walks the head itself because a reply may carry several Set-Cookie lines, while HeaderValue
// stops at the first match.
void CInternetSession::TakeCookies(const std::string& server, const std::string& head) {
    for (size_t at = head.find("\r\n"); at != std::string::npos && at + 2 < head.size();) {
        const size_t end = head.find("\r\n", at + 2);
        const std::string line = head.substr(at + 2, end == std::string::npos ? std::string::npos
                                                                              : end - at - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos && LowerText(Trim(line.substr(0, colon))) == "set-cookie")
            Store(LowerText(server), Trim(line.substr(colon + 1)));
        at = end;
    }
}

// The connection keeps a pointer to this session, which must outlive its requests. Null when the
// server is null or empty.
CHttpConnection* CInternetSession::GetHttpConnection(const char16_t* server, int port,
                                                     const char16_t* user,
                                                     const char16_t* password, bool secure) {
    if (!server || !*server) return nullptr;
    return new CHttpConnection(this, Utf16ToUtf8(server), port,
                               user ? Utf16ToUtf8(user) : std::string(),
                               password ? Utf16ToUtf8(password) : std::string(), secure);
}

CHttpConnection::CHttpConnection(CInternetSession* session, const std::string& server, int port,
                                 const std::string& user, const std::string& password, bool secure)
    : m_pSession(session), m_server(server), m_port(port), m_user(user), m_password(password),
      m_secure(secure) {}

CHttpFile* CHttpConnection::OpenRequest(const char16_t* verb, const char16_t* object, unsigned) {
    std::string path = object && *object ? Utf16ToUtf8(object) : "/";
    if (path[0] != '/') path = "/" + path;
    std::string url = (m_secure ? "https://" : "http://") + m_server;
    if (m_port != (m_secure ? 443 : 80)) url += ":" + std::to_string(m_port);
    return new CHttpFile(this, verb ? Utf16ToUtf8(verb) : "GET", url + path);
}

// ---------------------------------------------------------------------------

CHttpFile::CHttpFile(CHttpConnection* connection, const std::string& verb, const std::string& url)
    : m_pConnection(connection), m_verb(verb), m_url(url) {}

CHttpFile::~CHttpFile() {
    Close();
}

bool CHttpFile::Open() {
    CInternetSession* session = m_pConnection->m_pSession;
    Request request;
    request.method = m_verb;
    request.url = m_url;
    request.timeoutSeconds = session->TimeoutSeconds();
    request.bodyLimit = session->BodyLimit();
    request.headers.push_back("Host: " + m_pConnection->m_server +
                              (m_pConnection->m_port != (m_pConnection->m_secure ? 443 : 80)
                                   ? ":" + std::to_string(m_pConnection->m_port)
                                   : std::string()));
    if (!session->Agent().empty()) request.headers.push_back("User-Agent: " + session->Agent());
    if (!m_pConnection->m_user.empty())
        request.headers.push_back(
            "Authorization: Basic " +
            Base64(m_pConnection->m_user + ":" + m_pConnection->m_password));
    const std::string cookies = session->CookieHeader(m_pConnection->m_server);
    if (!cookies.empty()) request.headers.push_back("Cookie: " + cookies);
    // The comparison is exact, so bytes given to Write go out only with these two verbs. The
    // length is sent even when the body is empty.
    if (m_verb == "POST" || m_verb == "PUT") {
        request.headers.push_back("Content-Length: " + std::to_string(m_body.size()));
        request.body = m_body;
    }
    request.headers.push_back("Connection: close");
    m_transfer = std::make_unique<Transfer>();
    if (m_transfer->Open(request) != 0) {
        m_error = m_transfer->Error();
        return false;
    }
    m_status = (unsigned)m_transfer->Status();
    session->TakeCookies(m_pConnection->m_server, m_transfer->Head());
    // Set only after the transfer has opened: from here Read works, and Write refuses because the
    // body has already been handed over.
    m_open = true;
    return true;
}

bool CHttpFile::SendRequest() {
    return Open();
}

// Sends nothing: it empties the body for the Write calls to come, and EndRequest sends it. The
// total is only a hint for reserving memory, ignored from 1 GiB up. The status of 200 is
// provisional until Open stores the real one.
bool CHttpFile::SendRequestEx(long long total) {
    m_body.clear();
    if (total > 0 && total < (1LL << 30)) m_body.reserve((size_t)total);
    m_status = 200;
    return true;
}

bool CHttpFile::EndRequest() {
    return Open();
}

// Returns up to count bytes, 0 at the end of the body, or -1 on failure or when not open. The
// transfer may deliver more than was asked for, so the surplus waits in m_pending: with 1000 bytes
// pending, reads of 400 give 400, 400 and 200 before the transfer is asked again.
int CHttpFile::Read(void* buffer, int count) {
    if (!m_open || count < 0) return -1;
    while (m_pending.empty() && !m_ended) {
        const long n = m_transfer->Read(
            [](void* self, const char* data, size_t length) {
                static_cast<CHttpFile*>(self)->m_pending.append(data, length);
            },
            this, 0);
        if (n < 0) {
            m_error = m_transfer->Error();
            return -1;
        }
        if (n == 0) m_ended = true;
    }
    const size_t take = std::min(m_pending.size(), (size_t)count);
    std::memcpy(buffer, m_pending.data(), take);
    m_pending.erase(0, take);
    return (int)take;
}

bool CHttpFile::Write(const void* buffer, int count) {
    if (m_open || count < 0) return false;
    m_body.append(static_cast<const char*>(buffer), (size_t)count);
    return true;
}

// Zero stands for no status yet, so the call fails until SendRequestEx or a successful Open sets
// one.
bool CHttpFile::QueryInfoStatusCode(unsigned& status) const {
    status = m_status;
    return m_status != 0;
}

bool CHttpFile::QueryContentLength(long long& length) const {
    length = 0;
    if (!m_transfer) return false;
    const std::string v = HeaderValue(m_transfer->Head(), "Content-Length");
    if (v.empty()) return false;
    long long n = 0;
    for (char c : v) {
        // Refuses signs, lists and other non-digits. The limit is tested before multiplying, so n
        // stays near 10 * 2^50 at most and cannot overflow; length remains 0 on failure.
        if (c < '0' || c > '9' || n > (1LL << 50)) return false;
        n = n * 10 + (c - '0');
    }
    length = n;
    return true;
}

// May be called repeatedly, as the destructor does after an explicit Close. The reply's head goes
// with the transfer, so QueryContentLength fails afterwards, while the status remains.
void CHttpFile::Close() {
    if (m_transfer) m_transfer->Close();
    m_transfer.reset();
    m_open = false;
}

} // namespace xeport::inet
