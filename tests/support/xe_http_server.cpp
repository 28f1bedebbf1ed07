/*
 * Answers scripted HTTP, HTTPS or raw TCP traffic on a loopback port. One acceptor thread starts a
 * Serve thread per connection, which reads a request, records it, asks the handler for an answer
 * and writes that out with the framing, coding and pauses it names. m_lock guards the handlers,
 * the recorded requests, the open sockets and the release count; m_wake wakes answers that wait
 * for a Release or for the end. Stop must join the acceptor before it touches the sockets and
 * threads, since the acceptor adds to both.
 */
#include "xe_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace xetest {
namespace {

// ---- certificates: a CA and a server certificate for 127.0.0.1 and localhost.
struct KeyCert {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
};

// Adds one extension written in OpenSSL's config syntax. X509_add_ext stores a copy, so the local
// one is freed here.
void AddExt(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Without an issuer the certificate is self-signed and becomes a CA; with one it becomes a server
// certificate signed by the issuer's key.
KeyCert MakeCert(const char* commonName, const KeyCert* issuer, long serial) {
    KeyCert out;
    out.key = EVP_EC_gen("P-256");
    out.cert = X509_new();
    if (!out.key || !out.cert) throw std::runtime_error("key generation");
    // Versions count from zero, so 2 means X.509 v3, which the extensions need.
    X509_set_version(out.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(out.cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(out.cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(out.cert), 7 * 24 * 3600);
    X509_NAME* name = X509_get_subject_name(out.cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(out.cert, issuer ? X509_get_subject_name(issuer->cert) : name);
    // Must come before the subject key identifier below, whose "hash" is computed from this key.
    X509_set_pubkey(out.cert, out.key);
    X509* signer = issuer ? issuer->cert : out.cert;
    if (!issuer) {
        AddExt(out.cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExt(out.cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExt(out.cert, signer, NID_basic_constraints, "CA:FALSE");
        AddExt(out.cert, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        AddExt(out.cert, signer, NID_ext_key_usage, "serverAuth");
    }
    AddExt(out.cert, signer, NID_subject_key_identifier, "hash");
    // Signing comes last because the signature covers every field and extension set above.
    if (!X509_sign(out.cert, issuer ? issuer->key : out.key, EVP_sha256()))
        throw std::runtime_error("certificate signing");
    return out;
}

struct Pki {
    KeyCert ca, server, otherCa, otherServer;
    std::string caFile;
};

// The static is built on first use, once even when several threads ask together, and all servers
// of the process share it. If building throws, the next call tries again.
const Pki& GetPki() {
    static const Pki pki = [] {
        Pki p;
        p.ca = MakeCert("Kestrova Test CA", nullptr, 1);
        p.server = MakeCert("127.0.0.1", &p.ca, 2);
        // This second CA is never written to the file, so a client that trusts only CaFile()
        // rejects the certificate it signs.
        p.otherCa = MakeCert("Untrusted Test CA", nullptr, 3);
        p.otherServer = MakeCert("127.0.0.1", &p.otherCa, 4);
        // The test's own runtime folder when there is one, so nothing is left behind.
        const char* tmp = std::getenv("XDG_RUNTIME_DIR");
        if (!tmp || !*tmp) tmp = std::getenv("TMPDIR");
        // The process id keeps test programs that run at the same time from overwriting each
        // other's file.
        p.caFile = std::string(tmp && *tmp ? tmp : "/tmp") + "/xe-test-ca-" +
                   std::to_string(::getpid()) + ".pem";
        FILE* f = std::fopen(p.caFile.c_str(), "w");
        if (!f) throw std::runtime_error("CA file");
        PEM_write_X509(f, p.ca.cert);
        std::fclose(f);
        return p;
    }();
    return pki;
}

// One connection, plain or TLS.
struct Conn {
    int fd = -1;
    SSL* ssl = nullptr;
    // Returns the bytes read, 0 after an orderly close and a negative value on error; callers
    // treat the last two alike.
    long Recv(char* buf, size_t n) {
        if (ssl) {
            const int r = SSL_read(ssl, buf, static_cast<int>(n));
            return r > 0 ? r : (SSL_get_error(ssl, r) == SSL_ERROR_ZERO_RETURN ? 0 : -1);
        }
        return ::recv(fd, buf, n, 0);
    }
    // Loops because a send may take only part of the data; false means that the peer is gone or
    // the connection failed.
    bool Send(const std::string& data) {
        size_t done = 0;
        while (done < data.size()) {
            long r = ssl ? SSL_write(ssl, data.data() + done, static_cast<int>(data.size() - done))
                         : ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (r <= 0) return false;
            done += static_cast<size_t>(r);
        }
        return true;
    }
};

} // namespace

// Defined here so that the header needs no OpenSSL; the shared_ptr holding it gets its deleter in
// make_shared, where the type is complete.
struct TestHttpServer::Tls {
    SSL_CTX* ctx = nullptr;
    ~Tls() {
        if (ctx) SSL_CTX_free(ctx);
    }
};

std::string TestHttpServer::CaFile() { return GetPki().caFile; }

std::string HttpRequestSeen::Header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
    return {};
}

// Tells an absent header from an empty one and shows repeats, neither of which Header can do.
int HttpRequestSeen::HeaderCount(const std::string& name) const {
    int n = 0;
    for (const auto& h : headers)
        if (strcasecmp(h.first.c_str(), name.c_str()) == 0) ++n;
    return n;
}

// With head, the answer declares 10 bytes, the send loop writes the first piece of 5 and then sits
// in the pause before the second. Without, Serve holds the connection before writing anything.
HttpAnswer StallingAnswer(bool head) {
    HttpAnswer a;
    a.stall = !head;
    a.body = "abcdefghij";
    a.piece = 5;
    a.pauseMs = 600000; // ended by Stop
    return a;
}

std::string Encode(const std::string& text, HttpAnswer::Coding coding) {
    if (coding == HttpAnswer::IDENTITY) return text;
    // zlib picks the wrapper by window bits: 15 gives a zlib header, 16 more (31) a gzip one, and
    // a negative value raw deflate data.
    const int bits = coding == HttpAnswer::GZIP ? 31 : coding == HttpAnswer::DEFLATE ? 15 : -15;
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, bits, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case, so the single deflate call with Z_FINISH below can complete; the
    // string is cut to the real size afterwards.
    std::string out(deflateBound(&z, text.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TestHttpServer::TestHttpServer(Mode mode) : m_mode(mode) {
    // Writes to a client that went away (TLS writes with write()) fail, not kill.
    std::signal(SIGPIPE, SIG_IGN);
    if (mode == HTTPS || mode == HTTPS_UNTRUSTED) {
        const Pki& pki = GetPki();
        m_tls = std::make_shared<Tls>();
        m_tls->ctx = SSL_CTX_new(TLS_server_method());
        const KeyCert& kc = mode == HTTPS ? pki.server : pki.otherServer;
        SSL_CTX_use_certificate(m_tls->ctx, kc.cert);
        SSL_CTX_use_PrivateKey(m_tls->ctx, kc.key);
    }
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listen, 64) != 0)
        throw std::runtime_error("test server: cannot listen");
    // Port 0 let the system choose, so the real port has to be read back from the socket.
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // Started last, as the thread uses the listening socket and the TLS context. A client may
    // connect even before it runs, since the system queues connections from listen on.
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() { Stop(); }

// Takes effect from the next request read, also on open connections. Serve calls a copy without
// holding the lock, so a handler may use Requests() or Release(), but it can run on several
// connection threads at once and must guard its own state. It must not call Stop, which joins the
// thread it runs on.
void TestHttpServer::SetHandler(HttpHandler handler) {
    std::lock_guard<std::mutex> g(m_lock);
    m_handler = std::move(handler);
}

void TestHttpServer::SetRawHandler(RawHandler handler) {
    std::lock_guard<std::mutex> g(m_lock);
    m_raw = std::move(handler);
}

// The credentials are compared with the whole header value, scheme included, as in "Basic abc".
// Requests refused with 407 are recorded too.
void TestHttpServer::SetProxyMode(const std::string& credentials) {
    std::lock_guard<std::mutex> g(m_lock);
    m_proxy = true;
    m_proxyCredentials = credentials;
}

std::string TestHttpServer::Url(const std::string& path, const char* host) const {
    const bool tls = m_mode == HTTPS || m_mode == HTTPS_UNTRUSTED;
    return std::string(tls ? "https://" : "http://") + host + ":" + std::to_string(m_port) + path;
}

// Gives a copy, as connections may add requests meanwhile. A request is recorded before its
// handler runs, so a client that has its answer finds its request here.
std::vector<HttpRequestSeen> TestHttpServer::Requests() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_requests;
}

size_t TestHttpServer::RequestCount() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_requests.size();
}

// Releases add up: two calls while the first piece is being sent let the second and third go
// without a wait.
void TestHttpServer::Release() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        ++m_released;
    }
    m_wake.notify_all();
}

void TestHttpServer::Stop() {
    // Later calls, such as the destructor's after an explicit Stop, return at once.
    if (m_stopping.exchange(true)) return;
    m_wake.notify_all();
    // Once the acceptor has ended, m_open gains no sockets and m_threads can be walked without the
    // lock.
    if (m_acceptor.joinable()) m_acceptor.join();
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Shutting a socket down makes a blocked read or write in its Serve thread return; the
        // thread itself closes the descriptor.
        for (int fd : m_open) ::shutdown(fd, SHUT_RDWR);
    }
    // Joined without the lock, because each Serve thread takes it on its way out.
    for (auto& t : m_threads)
        if (t.joinable()) t.join();
    if (m_listen >= 0) ::close(m_listen);
    m_listen = -1;
}

void TestHttpServer::AcceptLoop() {
    while (!m_stopping.load()) {
        pollfd p{m_listen, POLLIN, 0};
        // The 50 ms limit lets the loop notice m_stopping when no client connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const int number = ++m_connections;
        // Held over both steps, so the socket is listed in m_open before its Serve thread can look
        // for it there to remove it.
        std::lock_guard<std::mutex> g(m_lock);
        m_open.push_back(fd);
        m_threads.emplace_back([this, fd, number] { Serve(fd, number); });
    }
}

namespace {

// Reads until the buffer holds at least `need` bytes past `from`, or CR LF CR LF.
bool Fill(Conn& c, std::string& buf, size_t need) {
    // The size asked for is that of the whole buffer, not of the new bytes. A read may bring more
    // than needed; the surplus stays in buf for the next step or request.
    char tmp[65536];
    while (buf.size() < need) {
        const long n = c.Recv(tmp, sizeof tmp);
        if (n <= 0) return false;
        buf.append(tmp, static_cast<size_t>(n));
    }
    return true;
}

// Takes the line at pos without its CR LF and moves pos past it, reading more as long as no line
// end has arrived.
bool ReadLine(Conn& c, std::string& buf, size_t& pos, std::string& line) {
    for (;;) {
        const size_t eol = buf.find("\r\n", pos);
        if (eol != std::string::npos) {
            line = buf.substr(pos, eol - pos);
            pos = eol + 2;
            return true;
        }
        if (!Fill(c, buf, buf.size() + 1)) return false;
    }
}

// One request from the connection; false when the peer closed.
bool ReadRequest(Conn& c, std::string& buf, HttpRequestSeen& req) {
    size_t headEnd;
    while ((headEnd = buf.find("\r\n\r\n")) == std::string::npos)
        if (!Fill(c, buf, buf.size() + 1)) return false;
    const std::string head = buf.substr(0, headEnd + 4);
    size_t pos = 0;
    size_t eol = head.find("\r\n");
    const std::string line = head.substr(0, eol);
    // Splits at the first and last space: in "GET /a HTTP/1.1" these are at 3 and 6, so the target
    // is the 2 characters from 4, "/a".
    const size_t s1 = line.find(' '), s2 = line.rfind(' ');
    req.method = line.substr(0, s1);
    req.target = s1 == s2 ? "" : line.substr(s1 + 1, s2 - s1 - 1);
    pos = eol + 2;
    while (pos < headEnd) {
        eol = head.find("\r\n", pos);
        const std::string h = head.substr(pos, eol - pos);
        const size_t colon = h.find(':');
        if (colon != std::string::npos) {
            size_t v = colon + 1;
            while (v < h.size() && (h[v] == ' ' || h[v] == '\t')) ++v;
            req.headers.emplace_back(h.substr(0, colon), h.substr(v));
        }
        pos = eol + 2;
    }
    size_t at = headEnd + 4;
    if (strcasecmp(req.Header("Transfer-Encoding").c_str(), "chunked") == 0) {
        std::string size;
        for (;;) {
            if (!ReadLine(c, buf, at, size)) return false;
            // The size is hexadecimal, and parsing stops at a chunk extension. For "5", "hello"
            // and its CR LF, 7 bytes must be present, 5 go to the body and at moves on by 7.
            const size_t n = std::strtoul(size.c_str(), nullptr, 16);
            if (n == 0) {
                // Trailer lines are read and dropped up to the empty line that ends the message.
                std::string trailer;
                do {
                    if (!ReadLine(c, buf, at, trailer)) return false;
                } while (!trailer.empty());
                break;
            }
            if (!Fill(c, buf, at + n + 2)) return false;
            req.body.append(buf, at, n);
            at += n + 2;
        }
    } else {
        // A missing Content-Length parses as 0, so the request has no body.
        const size_t n = std::strtoul(req.Header("Content-Length").c_str(), nullptr, 10);
        if (!Fill(c, buf, at + n)) return false;
        req.body = buf.substr(at, n);
        at += n;
    }
    req.raw = buf.substr(0, at);
    // Bytes after this request stay in buf, which keeps pipelined requests intact.
    buf.erase(0, at);
    return true;
}

} // namespace

// Runs on the connection's own thread until the peer leaves, an answer asks to close or the server
// stops. Each way out passes through done, which releases the TLS session and the socket.
void TestHttpServer::Serve(int fd, int number) {
    Conn c;
    c.fd = fd;
    if (m_tls) {
        c.ssl = SSL_new(m_tls->ctx);
        SSL_set_fd(c.ssl, fd);
        if (SSL_accept(c.ssl) != 1) {
            SSL_free(c.ssl);
            // Cleared so that the cleanup at done does not use the freed session.
            c.ssl = nullptr;
            goto done;
        }
    }
    if (m_mode == RAW) {
        std::string received;
        char tmp[65536];
        for (;;) {
            const long n = c.Recv(tmp, sizeof tmp);
            if (n <= 0) break;
            received.append(tmp, static_cast<size_t>(n));
            // Looked up for each arrival, so a handler set later still sees the bytes kept so far
            // once more come in.
            RawHandler raw;
            {
                std::lock_guard<std::mutex> g(m_lock);
                raw = m_raw;
            }
            if (!raw) continue;
            auto reply = raw(received);
            // Without a reply the bytes are kept: after "ab" and then "cd" the handler is called
            // with "ab" and then "abcd".
            if (!reply) continue;
            received.clear();
            if (!c.Send(reply->bytes) || reply->close) break;
        }
        goto done;
    }
    {
        std::string buf;
        for (;;) {
            HttpRequestSeen req;
            req.connection = number;
            if (!ReadRequest(c, buf, req)) break;
            HttpHandler handler;
            bool proxy;
            std::string credentials;
            {
                // The script's settings are copied under the lock, so the handler runs without it
                // and other connections are not held up.
                std::lock_guard<std::mutex> g(m_lock);
                m_requests.push_back(req);
                handler = m_handler;
                proxy = m_proxy;
                credentials = m_proxyCredentials;
            }
            HttpAnswer a;
            if (proxy && req.Header("Proxy-Authorization") != credentials) {
                a.status = 407;
                a.reason = "Proxy Authentication Required";
                a.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"test\"");
                a.body = "proxy";
            } else if (handler) {
                a = handler(req);
            } else {
                a.status = 404;
                a.reason = "Not Found";
            }
            if (a.stall) {
                std::unique_lock<std::mutex> g(m_lock);
                m_wake.wait(g, [this] { return m_stopping.load(); });
                break;
            }
            // Raw bytes go out untouched by headers, coding or framing, and only closeAfter
            // decides whether the connection ends.
            if (!a.raw.empty()) {
                if (!c.Send(a.raw)) break;
                if (a.closeAfter) break;
                continue;
            }
            if (!a.interim.empty() && !c.Send(a.interim)) break;
            // Coded first, so that Content-Length and the piece size count the bytes on the wire.
            const std::string body = Encode(a.body, a.coding);
            std::string head = "HTTP/1.1 " + std::to_string(a.status) + " " + a.reason + "\r\n";
            for (const auto& [k, v] : a.headers) head += k + ": " + v + "\r\n";
            if (a.coding == HttpAnswer::GZIP) head += "Content-Encoding: gzip\r\n";
            if (a.coding == HttpAnswer::DEFLATE || a.coding == HttpAnswer::RAW_DEFLATE)
                head += "Content-Encoding: deflate\r\n";
            // CLOSE framing names no length, so the end of the connection is what ends the body.
            const bool close = a.closeAfter || a.framing == HttpAnswer::CLOSE ||
                               strcasecmp(req.Header("Connection").c_str(), "close") == 0;
            // A declared length may differ from the body: with 20 declared for 10 bytes, the
            // client is left waiting for the rest, or sees it cut off if closeAfter is set.
            if (a.framing == HttpAnswer::LENGTH)
                head += "Content-Length: " +
                        std::to_string(a.declaredLength >= 0 ? a.declaredLength : (long long)body.size()) + "\r\n";
            if (a.framing == HttpAnswer::CHUNKED) head += "Transfer-Encoding: chunked\r\n";
            if (close) head += "Connection: close\r\n";
            head += "\r\n";
            if (a.paced) {
                // Counted from here: the client cannot release a piece of this answer
                // before its head went out.
                std::lock_guard<std::mutex> g(m_lock);
                m_released = 0;
            }
            if (!c.Send(head)) break;
            // Never 0, as it is both the loop's step and a divisor below; an empty body sends no
            // piece at all.
            const size_t piece = a.piece ? a.piece : (body.empty() ? 1 : body.size());
            bool ok = true;
            const auto more = [&](size_t at) {
                return at < body.size() || (a.endless && !body.empty() && !m_stopping.load());
            };
            for (size_t at = 0; ok && more(at); at += piece) {
                if (at >= body.size()) at = 0; // an endless body starts again
                if (at && a.paced) {
                    // With pieces of 5 bytes, the one at 5 needs one release and the one at 10
                    // needs two; the first goes at once.
                    const size_t index = at / piece;
                    std::unique_lock<std::mutex> g(m_lock);
                    m_wake.wait(g, [&] { return m_stopping.load() || m_released >= index; });
                    if (m_stopping.load()) {
                        ok = false;
                        break;
                    }
                }
                if (at && a.pauseMs) {
                    std::unique_lock<std::mutex> g(m_lock);
                    // True means that the server is stopping, false that the pause has passed.
                    if (m_wake.wait_for(g, std::chrono::milliseconds(a.pauseMs),
                                        [this] { return m_stopping.load(); })) {
                        ok = false;
                        break;
                    }
                }
                const std::string part = body.substr(at, piece);
                if (a.framing == HttpAnswer::CHUNKED) {
                    char size[32];
                    // Chunk sizes are hexadecimal and followed by the data and CR LF, so "abcde"
                    // goes out as "5", "abcde", and 16 bytes are announced as "10".
                    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
                    ok = c.Send(size + part + "\r\n");
                } else {
                    ok = c.Send(part);
                }
            }
            // Left out after a failure or a stop, so the client can tell that a chunked body was
            // cut short.
            if (ok && a.framing == HttpAnswer::CHUNKED) ok = c.Send("0\r\n\r\n");
            if (!ok || close) break;
        }
    }
done:
    if (c.ssl) {
        SSL_shutdown(c.ssl);
        SSL_free(c.ssl);
    }
    {
        // The socket leaves m_open before it is closed; otherwise Stop could shut down a new
        // descriptor that was given the same number.
        std::lock_guard<std::mutex> g(m_lock);
        for (auto it = m_open.begin(); it != m_open.end(); ++it)
            if (*it == fd) {
                m_open.erase(it);
                break;
            }
    }
    ::close(fd);
}

} // namespace xetest
