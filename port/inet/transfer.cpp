// The HTTP engine over libcurl's multi interface: the waits are ours, so that a
// transfer can stop after the head, hand the body over piece by piece, and be woken
// and failed from another thread.
#include <xeport/clock.h>
#include <xeport/inet.h>

#include <curl/curl.h>

#include <csignal>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace xeport::inet {
namespace {

// libcurl's global state is set up once per process, before the first handle.
// A TLS connection the peer has closed would raise SIGPIPE on the next write (the
// TLS library writes with write(), not send with MSG_NOSIGNAL), which would end the
// process: unless someone chose a disposition already, it is ignored.
void GlobalInit() {
    static const bool done = [] {
        struct sigaction old{};
        if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
            struct sigaction ignore{};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            sigaction(SIGPIPE, &ignore, nullptr);
        }
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

bool HasHeader(const std::vector<std::string>& lines, const char* name) {
    const size_t n = std::strlen(name);
    for (const auto& line : lines)
        if (line.size() > n && line[n] == ':' && strncasecmp(line.c_str(), name, n) == 0) return true;
    return false;
}

curl_slist* Append(curl_slist* list, const std::string& line) {
    curl_slist* next = curl_slist_append(list, line.c_str());
    return next ? next : list;
}

} // namespace

struct ConnectionCache::Locks {
    std::mutex locks[CURL_LOCK_DATA_LAST];
};

ConnectionCache::ConnectionCache(int maxConnections)
    : m_share(nullptr), m_max(maxConnections > 0 ? maxConnections : 1), m_locks(new Locks) {
    GlobalInit();
    CURLSH* share = curl_share_init();
    if (!share) return;
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC,
                      +[](CURL*, curl_lock_data data, curl_lock_access, void* ctx) {
                          static_cast<Locks*>(ctx)->locks[data].lock();
                      });
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data data, void* ctx) {
        static_cast<Locks*>(ctx)->locks[data].unlock();
    });
    curl_share_setopt(share, CURLSHOPT_USERDATA, m_locks.get());
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    m_share = share;
}

ConnectionCache::~ConnectionCache() {
    if (m_share) curl_share_cleanup(static_cast<CURLSH*>(m_share));
}

Transfer::Transfer() : m_multi(nullptr), m_easy(nullptr), m_headers(nullptr), m_proxyHeaders(nullptr) {
    GlobalInit();
    m_multi = curl_multi_init();
    m_easy = curl_easy_init();
}

Transfer::~Transfer() {
    Close();
    if (m_easy) curl_easy_cleanup(static_cast<CURL*>(m_easy));
    if (m_multi) curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

void Transfer::Close() {
    if (m_running) {
        curl_multi_remove_handle(static_cast<CURLM*>(m_multi), static_cast<CURL*>(m_easy));
        m_running = false;
    }
    if (m_easy) {
        // The handle outlives the lists it points to only until the next setup.
        curl_easy_setopt(static_cast<CURL*>(m_easy), CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(static_cast<CURL*>(m_easy), CURLOPT_PROXYHEADER, nullptr);
        curl_easy_setopt(static_cast<CURL*>(m_easy), CURLOPT_SHARE, nullptr);
    }
    curl_slist_free_all(static_cast<curl_slist*>(m_headers));
    curl_slist_free_all(static_cast<curl_slist*>(m_proxyHeaders));
    m_headers = m_proxyHeaders = nullptr;
    m_pending.clear();
    m_body.clear();
}

void Transfer::Abort() {
    m_aborted.store(true);
    if (m_multi) curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

int Transfer::Fail(const std::string& text, Fault fault) {
    m_error = text;
    m_fault = fault;
    m_failed = true;
    return -1;
}

int Transfer::Ended() {
    if (m_tooLarge) return Fail("the body is larger than the limit", Fault::TooLarge);
    return Fail(curl_easy_strerror(static_cast<CURLcode>(m_result)));
}

int64_t Transfer::Moved() const {
    CURL* easy = static_cast<CURL*>(m_easy);
    curl_off_t up = 0, down = 0;
    long head = 0;
    curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &up);
    curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
    curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &head);
    return static_cast<int64_t>(up) + static_cast<int64_t>(down) + head;
}

long Transfer::NewConnections() const {
    long n = 0;
    if (m_easy) curl_easy_getinfo(static_cast<CURL*>(m_easy), CURLINFO_NUM_CONNECTS, &n);
    return n;
}

size_t Transfer::OnHeader(char* data, size_t size, size_t count, void* p) {
    auto* self = static_cast<Transfer*>(p);
    const size_t n = size * count;
    if (n >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
        // A new head: an interim 1xx one is replaced by the next.
        self->m_head.assign(data, n);
        self->m_status = 0;
        const char* sp = static_cast<const char*>(std::memchr(data, ' ', n));
        if (sp) {
            int status = 0;
            for (const char* q = sp + 1; q < data + n && *q >= '0' && *q <= '9' && status < 1000; ++q)
                status = status * 10 + (*q - '0');
            self->m_status = status;
        }
        self->m_headDone = false;
        return n;
    }
    self->m_head.append(data, n);
    if ((n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n')) {
        if (self->m_status >= 200 || self->m_status == 101 || self->m_status == 0) self->m_headDone = true;
    }
    return n;
}

size_t Transfer::OnBody(char* data, size_t size, size_t count, void* p) {
    auto* self = static_cast<Transfer*>(p);
    const size_t n = size * count;
    // A body past the limit is never handed over: the short count ends the transfer.
    if (self->m_bodyLimit > 0 && static_cast<int64_t>(n) > self->m_bodyLimit - self->m_bodyBytes) {
        self->m_tooLarge = true;
        return 0;
    }
    self->m_bodyBytes += static_cast<int64_t>(n);
    // Body bytes can come in the same read as the head: they wait for Read.
    if (self->m_sink) {
        self->m_sink(self->m_context, data, n);
        self->m_delivered += static_cast<long>(n);
    } else {
        self->m_pending.append(data, n);
    }
    return n;
}

int Transfer::Open(const Request& request, ConnectionCache* cache) {
    Close();
    m_aborted.store(false);
    m_done = m_headDone = m_usedProxy = m_failed = m_tooLarge = false;
    m_fault = Fault::None;
    m_result = 0;
    m_status = 0;
    m_head.clear();
    m_error.clear();
    m_deadline = request.deadlineMs;
    m_stallMs = request.timeoutSeconds > 0 ? static_cast<uint64_t>(request.timeoutSeconds) * 1000 : 0;
    m_lastProgress = ClockTickMs();
    m_lastMoved = 0;
    m_bodyLimit = request.bodyLimit > 0 ? request.bodyLimit : 0;
    m_bodyBytes = 0;
    if (!m_easy || !m_multi) return Fail("no transfer handle");
    CURL* easy = static_cast<CURL*>(m_easy);
    curl_easy_reset(easy);

    curl_slist* headers = nullptr;
    for (const auto& line : request.headers) headers = Append(headers, line);
    // libcurl adds these on its own; only the caller's lines go out.
    if (!HasHeader(request.headers, "Accept")) headers = Append(headers, "Accept:");
    if (!HasHeader(request.headers, "Expect")) headers = Append(headers, "Expect:");
    if (!HasHeader(request.headers, "Content-Type")) headers = Append(headers, "Content-Type:");
    m_headers = headers;
    curl_slist* proxyHeaders = nullptr;
    for (const auto& line : request.proxyHeaders) proxyHeaders = Append(proxyHeaders, line);
    m_proxyHeaders = proxyHeaders;

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, (long)CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_HEADEROPT, (long)CURLHEADER_SEPARATE);
    curl_easy_setopt(easy, CURLOPT_PROXYHEADER, proxyHeaders);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024);
    // The environment's proxy and exemptions only when the caller asks for them;
    // otherwise the caller chose a proxy, or none. A proxy without a scheme is an
    // HTTP proxy.
    if (!request.proxyFromEnvironment || !request.proxy.empty()) {
        curl_easy_setopt(easy, CURLOPT_PROXY, request.proxy.c_str());
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    }
    curl_easy_setopt(easy, CURLOPT_PROXYTYPE, (long)CURLPROXY_HTTP);
    // No account of the user's, a Kerberos ticket included, goes to a SOCKS proxy.
    curl_easy_setopt(easy, CURLOPT_SOCKS5_AUTH, (long)CURLAUTH_NONE);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, request.caFile.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXY_CAINFO, request.caFile.c_str());
    }
    // The time limits are ours (Pump), on the layer's clock; libcurl's own stall check
    // averages over the upload, so an answer that never comes after a large body
    // would slip through it.
    if (request.timeoutSeconds > 0) curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, (long)request.timeoutSeconds);
    if (request.keepAlive && cache && cache->m_share) {
        curl_easy_setopt(easy, CURLOPT_SHARE, static_cast<CURLSH*>(cache->m_share));
        curl_easy_setopt(easy, CURLOPT_MAXCONNECTS, (long)cache->m_max);
        // The shared cache is trimmed by the limit of the multi handle that returns a
        // connection to it.
        curl_multi_setopt(static_cast<CURLM*>(m_multi), CURLMOPT_MAXCONNECTS, (long)cache->m_max);
        if (request.keepAliveSeconds > 0)
            curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, (long)request.keepAliveSeconds);
    } else if (!request.keepAlive) {
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    }

    if (strcasecmp(request.method.c_str(), "GET") == 0 && request.body.empty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (strcasecmp(request.method.c_str(), "HEAD") == 0) {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        m_body = request.body;
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)m_body.size());
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    m_sink = nullptr;
    if (curl_multi_add_handle(static_cast<CURLM*>(m_multi), easy) != CURLM_OK)
        return Fail("transfer not started");
    m_running = true;
    int rc = Pump([this] { return m_headDone; }, 0);
    if (rc < 0) return rc;
    if (!m_headDone) {
        // Ended without a head (the peer closed): nothing to read.
        if (m_status == 0) return Fail("no answer");
    }
    if (m_bodyLimit > 0 && m_status >= 200 && m_status != 204 && m_status != 304 &&
        strcasecmp(request.method.c_str(), "HEAD") != 0) {
        curl_off_t declared = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
        if (declared > m_bodyLimit) return Fail("the body is larger than the limit", Fault::TooLarge);
    }
    m_usedProxy = !request.proxy.empty();
    return 0;
}

template <class Done> int Transfer::Pump(Done done, int timeoutSeconds) {
    CURLM* multi = static_cast<CURLM*>(m_multi);
    const uint64_t start = ClockTickMs();
    const uint64_t waitEnd = timeoutSeconds > 0 ? start + static_cast<uint64_t>(timeoutSeconds) * 1000 : 0;
    // A stall is time spent waiting here: the caller's own pauses between calls are
    // none of the server's doing.
    m_lastProgress = start;
    while (!m_done && !done()) {
        if (m_aborted.load()) return Fail("aborted", Fault::Aborted);
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) return Fail("transfer failed");
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                m_done = true;
                m_result = msg->data.result;
            }
        }
        // The limits are looked at after every perform, before what it brought is
        // taken: whatever arrives once they have passed is late and never handed over.
        const uint64_t now = ClockTickMs();
        uint64_t until = 0; // the earliest limit
        for (uint64_t limit : {m_deadline, waitEnd, m_stallMs ? m_lastProgress + m_stallMs : uint64_t(0)})
            if (limit && (!until || limit < until)) until = limit;
        if (until && now >= until) return Fail("timed out", Fault::TimedOut);
        const int64_t moved = Moved();
        if (moved != m_lastMoved) {
            m_lastMoved = moved;
            m_lastProgress = now;
        }
        if (m_done) {
            // What came before a failure is handed over first (the head to Open, body
            // bytes to Read); the failure follows.
            if (m_result != CURLE_OK && !done()) return Ended();
            break;
        }
        if (done()) break;
        if (m_aborted.load()) return Fail("aborted", Fault::Aborted);
        // A pinned clock moves without waking the wait: it is looked at again soon.
        uint64_t wait = ClockIsPinned() ? 50 : 1000;
        if (until && until - now < wait) wait = until - now;
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait), nullptr);
    }
    if (m_aborted.load()) return Fail("aborted", Fault::Aborted);
    return 0;
}

long Transfer::Read(Sink sink, void* context, int timeoutSeconds) {
    if (m_failed) return -1;
    if (m_aborted.load()) return Fail("aborted", Fault::Aborted);
    if (!m_running) return m_error.empty() ? 0 : -1;
    if (!m_pending.empty()) {
        const long n = static_cast<long>(m_pending.size());
        sink(context, m_pending.data(), m_pending.size());
        m_pending.clear();
        return n;
    }
    if (m_done) return m_result == CURLE_OK ? 0 : Ended();
    m_sink = sink;
    m_context = context;
    m_delivered = 0;
    const int rc = Pump([this] { return m_delivered > 0; }, timeoutSeconds);
    m_sink = nullptr;
    m_context = nullptr;
    if (rc < 0) return rc;
    return m_delivered;
}

int Transfer::ReadAll(std::string& out, int timeoutSeconds) {
    for (;;) {
        const long n = Read(+[](void* ctx, const char* data, size_t length) {
                                static_cast<std::string*>(ctx)->append(data, length);
                            },
                            &out, timeoutSeconds);
        if (n <= 0) return n < 0 ? -1 : 0;
    }
}

} // namespace xeport::inet
