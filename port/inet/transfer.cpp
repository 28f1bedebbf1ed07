// The HTTP engine over libcurl's multi interface: the waits are ours, so that a
// transfer can stop after the head, hand the body over piece by piece, and be woken
// and failed from another thread. Its time limits are measured on the layer's
// clock, as every other wait of the system is.
#include <xeport/clock.h>
#include <xeport/inet.h>

#include <curl/curl.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <mutex>
#include <set>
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

// The multi handles waiting now: when a test moves the pinned clock they are woken to
// look at their limits again, instead of at their next poll.
struct Waiting {
    std::mutex mu;
    std::set<void*> multis;
    bool listening = false;
};
Waiting& Waits() {
    static auto* w = new Waiting;
    return *w;
}

void WakeWaits(void*) {
    Waiting& w = Waits();
    std::lock_guard<std::mutex> lock(w.mu);
    for (void* m : w.multis) curl_multi_wakeup(static_cast<CURLM*>(m));
}

struct WaitingMulti {
    explicit WaitingMulti(void* multi) : m(multi) {
        Waiting& w = Waits();
        std::lock_guard<std::mutex> lock(w.mu);
        if (!w.listening) w.listening = ClockAddListener(&WakeWaits, nullptr) != 0;
        w.multis.insert(m);
    }
    ~WaitingMulti() {
        Waiting& w = Waits();
        std::lock_guard<std::mutex> lock(w.mu);
        w.multis.erase(m);
    }
    void* m;
};

// The longest a poll sleeps: limits on a clock that moves by itself are looked at
// when due, a pinned one at least this often.
constexpr uint64_t kPollMs = 1000;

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

int Transfer::Fail(const std::string& text) {
    m_error = text;
    return -1;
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

int Transfer::OnProgress(void* p, long long, long long dlNow, long long, long long ulNow) {
    auto* self = static_cast<Transfer*>(p);
    if (dlNow + ulNow != self->m_movedBytes) {
        self->m_movedBytes = dlNow + ulNow;
        self->m_movedMs = ClockTickMs();
    }
    return 0;
}

size_t Transfer::OnBody(char* data, size_t size, size_t count, void* p) {
    auto* self = static_cast<Transfer*>(p);
    const size_t n = size * count;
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
    m_done = m_headDone = m_usedProxy = false;
    m_result = 0;
    m_status = 0;
    m_head.clear();
    m_error.clear();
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
    // Never the environment's proxy: the caller chose one, or none.
    curl_easy_setopt(easy, CURLOPT_PROXY, request.proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXYTYPE, (long)CURLPROXY_HTTP);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, request.caFile.c_str());
    // A stall (no byte moving either way, while connecting too) longer than the
    // request's limit fails it; Pump measures it on the layer's clock.
    m_stallMs = request.timeoutSeconds > 0 ? (uint64_t)request.timeoutSeconds * 1000 : 0;
    m_movedMs = ClockTickMs();
    m_movedBytes = 0;
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION,
                     +[](void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                         curl_off_t ulNow) {
                         return Transfer::OnProgress(self, dlTotal, dlNow, ulTotal, ulNow);
                     });
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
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
    m_usedProxy = !request.proxy.empty();
    return 0;
}

template <class Done> int Transfer::Pump(Done done, int timeoutSeconds) {
    CURLM* multi = static_cast<CURLM*>(m_multi);
    WaitingMulti waiting(m_multi);
    const uint64_t start = ClockTickMs();
    const uint64_t limitMs = timeoutSeconds > 0 ? (uint64_t)timeoutSeconds * 1000 : 0;
    // Only this wait counts as a stall, not the caller's time between two reads.
    m_movedMs = std::max(m_movedMs, start);
    while (!m_done && !done()) {
        if (m_aborted.load()) return Fail("aborted");
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) return Fail("transfer failed");
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                m_done = true;
                m_result = msg->data.result;
            }
        }
        if (m_done) {
            if (m_result != CURLE_OK) return Fail(curl_easy_strerror(static_cast<CURLcode>(m_result)));
            break;
        }
        if (done()) break;
        if (m_aborted.load()) return Fail("aborted");
        const uint64_t now = ClockTickMs();
        if (limitMs && now - start >= limitMs) return Fail("timed out");
        if (m_stallMs && now - m_movedMs >= m_stallMs) return Fail("Timeout was reached");
        uint64_t sleepMs = kPollMs;
        if (limitMs) sleepMs = std::min(sleepMs, start + limitMs - now);
        if (m_stallMs) sleepMs = std::min(sleepMs, m_movedMs + m_stallMs - now);
        curl_multi_poll(multi, nullptr, 0, (int)sleepMs, nullptr);
    }
    if (m_aborted.load()) return Fail("aborted");
    return 0;
}

long Transfer::Read(Sink sink, void* context, int timeoutSeconds) {
    if (m_aborted.load()) return Fail("aborted");
    if (!m_running) return m_error.empty() ? 0 : -1;
    if (!m_pending.empty()) {
        const long n = static_cast<long>(m_pending.size());
        sink(context, m_pending.data(), m_pending.size());
        m_pending.clear();
        return n;
    }
    if (m_done) return 0;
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
