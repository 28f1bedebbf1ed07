// A loopback HTTP server for tests: listens on 127.0.0.1, port 0, answers every
// request through a script (length, chunks, gzip, deflate, pauses, pieces let go
// one by one, any status, interim heads, a stall, a body without end), keeps every
// raw request, and can speak HTTPS with a CA and a 127.0.0.1/localhost certificate
// made when the server starts. A raw TCP mode hands the bytes of a connection to
// the script as they arrive (gateway peers).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace xetest {

struct HttpRequestSeen {
    std::string raw;     // request line, head and body as received
    std::string method;
    std::string target;  // as in the request line (absolute through a proxy)
    std::vector<std::pair<std::string, std::string>> headers; // in order
    std::string body;    // after chunked framing is taken off
    int connection = 0;  // number of the connection it came on (from 1)

    // The first value of a header, without regard to case; empty when absent.
    std::string Header(const std::string& name) const;
    int HeaderCount(const std::string& name) const;
};

struct HttpAnswer {
    enum Framing { LENGTH, CHUNKED, CLOSE };
    enum Coding { IDENTITY, GZIP, DEFLATE, RAW_DEFLATE };

    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;          // before coding
    Framing framing = LENGTH;
    Coding coding = IDENTITY;  // encodes the body and names it in Content-Encoding
    size_t piece = 0;          // body written in pieces of this many bytes (0: at once)
    int pauseMs = 0;           // pause before each piece after the first
    bool paced = false;        // each piece after the first waits for a Release of the server,
                               // so a client sees the pieces apart however late it reads
    std::string interim;       // sent before the answer, e.g. "HTTP/1.1 100 Continue\r\n\r\n"
    bool stall = false;        // never answers; the connection is held until Stop
    bool closeAfter = false;   // closes the connection after the answer
    bool endless = false;      // the body is sent again and again until the peer goes away
    long long declaredLength = -1; // with LENGTH framing: the Content-Length sent (-1: the body's)
    std::string raw;           // when not empty: sent instead of all the above
};

using HttpHandler = std::function<HttpAnswer(const HttpRequestSeen&)>;
// Raw TCP: called with everything received on the connection since the last reply;
// a value is sent back (and the received text starts again empty).
struct RawReply {
    std::string bytes;
    bool close = false;
};
using RawHandler = std::function<std::optional<RawReply>(const std::string& received)>;

class TestHttpServer {
public:
    enum Mode { HTTP, HTTPS, HTTPS_UNTRUSTED, RAW };

    explicit TestHttpServer(Mode mode = HTTP);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    void SetHandler(HttpHandler handler);
    void SetRawHandler(RawHandler handler);
    // A proxy: requests without "Proxy-Authorization: <credentials>" get 407 with
    // Proxy-Authenticate; others go to the handler.
    void SetProxyMode(const std::string& credentials);

    int Port() const { return m_port; }
    // "http://127.0.0.1:port" (or https) followed by path.
    std::string Url(const std::string& path, const char* host = "127.0.0.1") const;
    std::vector<HttpRequestSeen> Requests() const;
    size_t RequestCount() const;
    int ConnectionCount() const { return m_connections.load(); }
    // Lets the next piece of a paced answer go.
    void Release();
    // Ends stalls and every connection; the destructor calls it.
    void Stop();

    // The PEM file of the CA that signed the trusted certificate (made once per
    // process, in the temporary folder).
    static std::string CaFile();

private:
    void AcceptLoop();
    void Serve(int fd, int number);
    struct Tls;

    Mode m_mode;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    HttpHandler m_handler;
    RawHandler m_raw;
    std::string m_proxyCredentials;
    bool m_proxy = false;
    std::vector<HttpRequestSeen> m_requests;
    size_t m_released = 0; // pieces let go of the paced answer being sent
    std::vector<int> m_open; // connection sockets, shut down by Stop
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
    std::shared_ptr<Tls> m_tls;
};

// An answer that stalls: with head, the head and "abcde" of a ten-byte body come,
// then nothing until the server stops; without, nothing at all.
HttpAnswer StallingAnswer(bool head);

// gzip, zlib-wrapped deflate or raw deflate of a text, for scripted answers.
std::string Encode(const std::string& text, HttpAnswer::Coding coding);

} // namespace xetest
