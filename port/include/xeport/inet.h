// The HTTP engine under the HTTP client library: one transfer at a time over a
// multi handle of libcurl, which stops after the final status and head and hands
// the body over piece by piece as the caller asks for it.
//
// The caller formats the request: the header lines it gives are the ones sent, in
// its order (libcurl's own Accept, Expect and default Content-Type are taken out),
// and the body goes out as given. Answers are not decoded here: the caller sees
// the bytes the server sent, after the chunked framing is taken off. TLS always
// verifies the peer and the host name, of an HTTPS proxy too.
//
// Time limits are measured on the layer's clock (xeport::ClockTickMs), so that a
// test that pins the clock decides when they pass; waits look at the clock again
// at least every 50 ms while it is pinned.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#define XE_PORT_INET_API __attribute__((visibility("default")))

namespace xeport::inet {

struct Request {
    std::string method;                    // request method, sent as given
    std::string url;                       // absolute http or https URL
    std::vector<std::string> headers;      // "Name: value" lines, sent in order
    std::vector<std::string> proxyHeaders; // lines for the proxy only (never the origin)
    std::string body;                      // sent when not empty
    // The proxy: "host:port" of an HTTP proxy, or a URL "scheme://host:port" with
    // the scheme http, https, socks4, socks4a, socks5 or socks5h; empty: none.
    std::string proxy;
    // With no proxy given: the one http_proxy, https_proxy or all_proxy names, unless
    // no_proxy exempts the host (libcurl's reading of them).
    bool proxyFromEnvironment = false;
    std::string caFile;                    // PEM bundle of trusted CAs, empty: the system's
    int timeoutSeconds = 0;                // connect limit and longest stall (no byte moved
                                           // either way), 0: none
    uint64_t deadlineMs = 0;               // the tick of the layer's clock by which the whole
                                           // transfer (connect, send, head, body) must be
                                           // over, 0: none
    int64_t bodyLimit = 0;                 // the most answer body bytes, declared or sent,
                                           // 0: none
    bool keepAlive = false;                // the connection may be kept for later requests
    int keepAliveSeconds = 0;              // how long an idle kept connection may be reused
};

// Why a transfer failed.
enum class Fault {
    None,
    Failed,   // no connection, a broken answer, a refused proxy, TLS
    TimedOut, // the deadline, the stall limit or a wait of Read passed
    TooLarge, // the body (declared or sent) is larger than the limit
    Aborted,  // Abort
};

// Kept-alive connections shared by the transfers of one owner (an adapter): at
// most maxConnections idle ones are kept. Thread-safe.
class XE_PORT_INET_API ConnectionCache {
public:
    explicit ConnectionCache(int maxConnections);
    ~ConnectionCache();
    ConnectionCache(const ConnectionCache&) = delete;
    ConnectionCache& operator=(const ConnectionCache&) = delete;

    int MaxConnections() const { return m_max; }
    void* Handle() const { return m_share; }

private:
    friend class Transfer;
    void* m_share;
    int m_max;
    struct Locks;
    std::unique_ptr<Locks> m_locks;
};

// Receives body bytes while Read runs.
using Sink = void (*)(void* context, const char* data, size_t length);

class XE_PORT_INET_API Transfer {
public:
    Transfer();
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Ends any earlier transfer, sends the request and waits until the final head
    // (after any 1xx heads) has arrived, or the transfer ended first. 0, or -1 with
    // the reason in Error() and GetFault(). A head that declares a body larger than
    // the request's limit fails here.
    int Open(const Request& request, ConnectionCache* cache = nullptr);
    // Waits for the next body bytes and gives them to the sink: the byte count (> 0),
    // 0 once the body is complete, -1 on failure (Error()). timeoutSeconds bounds
    // the wait (0: the request's own limits only). Once a call failed, every later
    // one fails until the next Open: nothing that comes late is handed over.
    long Read(Sink sink, void* context, int timeoutSeconds);
    // Reads the rest of the body into out: 0 complete, -1 failure.
    int ReadAll(std::string& out, int timeoutSeconds);
    // From any thread: wakes the wait in progress, which fails, as does every call
    // until the next Open.
    void Abort();
    // Drops the transfer (its connection is kept when the request allowed it).
    void Close();

    int Status() const { return m_status; }
    // The final head: status line and header lines, each ending in CR LF, then the
    // empty line.
    const std::string& Head() const { return m_head; }
    const std::string& Error() const { return m_error; }
    Fault GetFault() const { return m_fault; }
    // 1 when the request went through a proxy.
    bool UsedProxy() const { return m_usedProxy; }
    // The count of new connections this transfer's handle has made so far.
    long NewConnections() const;

private:
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    // Runs the transfer until done() or the end; -1 on failure or abort.
    template <class Done> int Pump(Done done, int timeoutSeconds);
    int Fail(const std::string& text, Fault fault = Fault::Failed);
    // The failure of a transfer libcurl ended with an error.
    int Ended();
    // The bytes moved so far either way, head and body; a change is progress.
    int64_t Moved() const;

    void* m_multi;
    void* m_easy;
    void* m_headers;
    void* m_proxyHeaders;
    std::atomic<bool> m_aborted{false};
    bool m_running = false;
    bool m_done = false;
    bool m_headDone = false;
    bool m_usedProxy = false;
    bool m_failed = false;
    bool m_tooLarge = false;
    Fault m_fault = Fault::None;
    uint64_t m_deadline = 0;
    uint64_t m_stallMs = 0;
    uint64_t m_lastProgress = 0;
    int64_t m_lastMoved = 0;
    int64_t m_bodyLimit = 0;
    int64_t m_bodyBytes = 0;
    int m_result = 0;
    int m_status = 0;
    std::string m_head;
    std::string m_body; // request body, kept while it is sent
    std::string m_pending; // body bytes that came with the head
    Sink m_sink = nullptr;
    void* m_context = nullptr;
    long m_delivered = 0;
    std::string m_error;
};

} // namespace xeport::inet
