/*
 * Runs one HTTP exchange at a time. Open builds a request from m_send, sends it through
 * m_transfer, parses the answer's head into m_recv and prepares the body; the caller then repeats
 * HttpRead until it gives 0 or a negative value. A second path reads the answer straight from
 * m_socket, with RecvHeadLine, ParseHeader and then HttpRead. Both paths pass body bytes through
 * StartBody, TakeBody and FinishBody, which apply the size limit and the decoder. They share one
 * deadline, the stop flag m_closed, and m_bodyFailed, which makes a failure last until the next
 * exchange is set up.
 */
#include "XeHttpLib/Xe_HttpSet.h"

#include <strings.h>
#include <zlib.h>

#include <climits>
#include <limits>

#include <xeport/clock.h>
#include <xeport/winsock.h>

#include "XeBaseLib/Xe_AString.h"
#include "XeClassLib/Xe_ClassSettings.h"

// One object serves the whole process. The language guarantees that concurrent first calls
// construct it once.
Xe_HttpSettings& Xe_HttpSettings::Get() {
    static Xe_HttpSettings settings;
    return settings;
}

// Returns a copy made under the lock, so a later SetCaFile cannot change a string that a request
// is using.
std::string Xe_HttpSettings::GetCaFile() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_caFile;
}

void Xe_HttpSettings::SetCaFile(const std::string& path) {
    std::lock_guard<std::mutex> g(m_lock);
    m_caFile = path;
}

Xe_HttpProgress::~Xe_HttpProgress() = default;

namespace {

std::string Upper(std::string s) {
    // toupper is undefined for a negative char, hence the step through unsigned char.
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A gzip stream of the body (Content-Encoding gzip).
bool Gzip(const Xe_Buffer& in, std::string& out) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // deflateBound gives the worst case for this input, so a single deflate call with Z_FINISH has
    // room to reach the end of the stream.
    out.resize(deflateBound(&z, static_cast<uLong>(in.GetLength())) + 32);
    z.next_in = const_cast<Bytef*>(static_cast<const BYTE*>(in));
    z.avail_in = static_cast<uInt>(in.GetLength());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    // Cut to the bytes really written. Any result but Z_STREAM_END means an incomplete stream,
    // which the caller must not send.
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

} // namespace

// m_proxy starts at the set's own handler, so Open has one to ask from the beginning.
Xe_HttpSet::Xe_HttpSet(int flag) : m_nFlag(flag), m_proxy(&m_ownProxy), m_strDefaultMethod(u"GET") {}

Xe_HttpSet::~Xe_HttpSet() {
    m_transfer.Close();
}

void Xe_HttpSet::SetCodePage(unsigned codePage) {
    m_send.SetCodePage(codePage);
    m_recv.SetCodePage(codePage);
}

// Drops the request as well as the answer, and ends the deadline so that StartDeadline can set a
// new one. m_closed is left alone: after CloseConnect, Open still answers FAIL_STOPPED.
void Xe_HttpSet::Clear() {
    m_transfer.Close();
    m_send.Clear();
    m_recv.Clear();
    m_transport = T_NONE;
    m_method.clear();
    m_sentHead.clear();
    m_bodyStarted = false;
    m_bodyFailed = false;
    m_decoder.reset();
    m_nFailure = FAIL_NONE;
    m_bDeadlineStarted = false;
    m_nDeadline = 0;
}

// Only the first call after Clear counts, so several steps share one time budget. A timeout of 30
// at tick 5000 ends at 35000; zero or less stores 0, which means no deadline. The cast comes
// before the multiplication so that a large timeout cannot overflow int.
void Xe_HttpSet::StartDeadline(int timeout) {
    if (m_bDeadlineStarted) return;
    m_bDeadlineStarted = true;
    m_nDeadline = timeout > 0 ? xeport::ClockTickMs() + static_cast<uint64_t>(timeout) * 1000 : 0;
}

void Xe_HttpSet::CloseConnect() {
    // The flag goes up before the connection is disturbed: a read woken by the abort or the
    // shutdown then sees it and reports FAIL_STOPPED, not a connection error.
    m_closed.store(true);
    m_transfer.Abort();
    const SOCKET s = m_socket.GetHandle();
    // Shut down, not closed: the handle stays the owner's to close.
    if (s != INVALID_SOCKET) winsock::shutdown(s, SD_BOTH);
}

void Xe_HttpSet::SetProxy(const Xe_WString& host, int port, const Xe_WString& account) {
    m_strProxyHost = host;
    m_nProxyPort = port;
    m_strProxyAccount = account;
}

Xe_WString Xe_HttpSet::GetHttpStr(const WCHAR* method) {
    Xe_WString s = m_send.GetHttpStr(method);
    // The method is remembered for ReadSocket, because the framing of an answer depends on it: in
    // HTTP an answer to HEAD carries no body.
    m_method = Upper(m_send.Narrow(method));
    if (m_method.empty()) m_method = "GET";
    return s;
}

int Xe_HttpSet::HttpOpen(const WCHAR* method, int timeout, Xe_HttpProgress* progress, const WCHAR* formText,
                         int postFlag, int retry, int keepAlive, const WCHAR* url, int socketCount,
                         int keepAliveTime) {
    (void)socketCount; // the cache owner bounds its connections
    // A null progress keeps the earlier one. ReadSocket uses the pointer long after this call, so
    // the object must outlive the reads.
    if (progress) m_pProgress = progress;
    return Open(method, timeout, formText, postFlag, retry, keepAlive, url, keepAliveTime);
}

int Xe_HttpSet::HttpOpenSSL(const WCHAR* method, int timeout, Xe_HttpProgress* progress, const WCHAR* formText,
                            int postFlag, int retry) {
    if (progress) m_pProgress = progress;
    // No URL is passed, so the host must already be in m_send, and its protocol decides whether
    // TLS is used.
    return Open(method, timeout, formText, postFlag, retry, 0, nullptr, 0);
}

int Xe_HttpSet::Open(const WCHAR* methodText, int timeout, const WCHAR* formText, int postFlag, int retry,
                     int keepAlive, const WCHAR* url, int keepAliveTime) {
    // Everything of the previous answer goes first, so that an early return below leaves no old
    // data to be read. m_send is kept, as it holds the request to be made.
    m_transfer.Close();
    m_recv.Clear();
    m_transport = T_NONE;
    m_bodyStarted = m_bodyFailed = false;
    m_decoder.reset();
    m_nFailure = FAIL_NONE;
    // Does nothing when the deadline is already running, so a second Open without Clear gets only
    // the time that is left and may fail before anything is sent.
    StartDeadline(timeout);
    if (m_closed.load()) return Failed(FAIL_STOPPED);
    if (m_nDeadline && xeport::ClockTickMs() >= m_nDeadline) return Failed(FAIL_TIMEOUT);
    std::string method = Upper(m_send.Narrow(methodText));
    // The argument wins over the default method, and GET stands in when both are empty.
    if (method.empty()) method = Upper(m_send.Narrow(m_strDefaultMethod));
    if (method.empty()) method = "GET";
    if (!Xe_HttpData::IsToken(method)) return Failed(FAIL_CONNECT);
    m_method = method;
    // The URL is only a fallback: a host already set in m_send wins and the argument is then not
    // parsed.
    if (m_send.HostA().empty() && url && *url && m_send.ParseUrl(url) != 0) return Failed(FAIL_CONNECT);
    if (m_send.HostA().empty()) return Failed(FAIL_CONNECT);
    const std::string protocol = m_send.ProtocolA();
    if (protocol != "http" && protocol != "https") return Failed(FAIL_CONNECT);

    if (method == "POST") {
        const std::string form = m_send.Narrow(formText);
        // Form text replaces whatever contents were set. Without it, a postFlag of 1 has m_send
        // build them, and any other value sends the contents as they stand.
        if (!form.empty()) {
            m_send.SetContents(reinterpret_cast<const BYTE*>(form.data()), static_cast<LONG>(form.size()));
            m_send.SetHeader("Content-Type", "application/x-www-form-urlencoded");
        } else if (postFlag == 1 && m_send.CreatePostContents() != 0) {
            return Failed(FAIL_CONNECT);
        }
    }
    std::string body;
    const Xe_Buffer& contents = m_send.GetContents();
    if (!contents.IsEmpty()) {
        if (!m_send.GetContentsEncodingType().empty()) {
            // The compressed bytes go into body and the contents in m_send stay plain, so opening
            // the same request again does not compress it twice.
            if (!Gzip(contents, body)) return Failed(FAIL_CONNECT);
        } else {
            body.assign(static_cast<const char*>(contents), static_cast<size_t>(contents.GetLength()));
        }
    }
    const bool tls = protocol == "https";
    std::string jarCookies;
    // The jar is given whole seconds, so the millisecond clock is divided: 1700000000123 becomes
    // 1700000000.
    if (m_jar) jarCookies = m_jar->Header(m_send.HostA(), m_send.PathA(), tls, xeport::ClockUnixMs() / 1000);
    m_send.GetHttpStr(m_send.Widen(method));
    // The head is built after the body because it is told the size that is really sent, after any
    // compression.
    m_sentHead = m_send.BuildHeaderStr(method, std::string(), jarCookies, static_cast<LONG>(body.size()));

    xeport::inet::Request request;
    request.method = method;
    request.url = m_send.GetUrlA();
    // Splits the head into lines without their line ends and stops at the blank line. "A: 1\r\nB:
    // 2\r\n\r\n" gives two headers: the starts are 0 and 6, and at 12 the line end follows at
    // once.
    for (size_t at = 0; at < m_sentHead.size();) {
        const size_t eol = m_sentHead.find("\r\n", at);
        if (eol == std::string::npos || eol == at) break;
        request.headers.push_back(m_sentHead.substr(at, eol - at));
        at = eol + 2;
    }
    request.body = std::move(body);
    request.caFile = Xe_HttpSettings::Get().GetCaFile();
    request.timeoutSeconds = timeout > 0 ? timeout : 0;
    request.deadlineMs = m_nDeadline;
    // Both the caller and the request's own header setting must allow keep-alive; otherwise the
    // connection cache is not used either.
    request.keepAlive = keepAlive != 0 && m_send.GetKeepAliveHeader() != 0;
    request.keepAliveSeconds = keepAliveTime;
    // The proxy credentials go out once, whatever becomes of the request.
    const std::string auth = std::move(m_proxyAuth);
    // A moved-from string has no promised value, so it is emptied explicitly to keep the
    // credentials out of the next request.
    m_proxyAuth.clear();

    // retry counts the extra tries: 2 allows three attempts, and zero or a negative value allows
    // one.
    int attempts = 1 + (retry > 0 ? retry : 0);
    int rc = -1;
    while (attempts-- > 0) {
        // A proxy variable that does not parse stops the request: it never goes
        // direct behind the user's back.
        if (m_proxy->Choose(protocol, m_send.HostA(), request.proxy) != 0) return Failed(FAIL_PROXY);
        // Rebuilt for each attempt, since Choose may answer differently each time. A direct
        // attempt must not carry the proxy credentials to the server itself.
        request.proxyHeaders.clear();
        if (!request.proxy.empty() && !auth.empty()) request.proxyHeaders.push_back("Proxy-Authorization: " + auth);
        rc = m_transfer.Open(request, request.keepAlive ? m_cache : nullptr);
        if (rc == 0 || m_closed.load()) break;
        // Only a connection that never answered is tried again, within the time-out.
        if (m_transfer.Status() != 0 || m_transfer.GetFault() == xeport::inet::Fault::TimedOut) break;
        // The mark makes the next Choose skip this proxy once, so with one retry the first attempt
        // goes through the proxy and the second goes direct.
        if (!request.proxy.empty()) m_proxy->FailProxy();
    }
    // Tested before rc, because stopping the transfer also makes it fail and would otherwise look
    // like a connection error.
    if (m_closed.load()) return Failed(FAIL_STOPPED);
    if (rc != 0)
        return Failed(m_transfer.GetFault() == xeport::inet::Fault::TimedOut ? FAIL_TIMEOUT : FAIL_CONNECT);
    const std::string& head = m_transfer.Head();
    if (m_recv.ParseHead(head.data(), head.size()) < 0) return Failed(FAIL_BROKEN);
    // Cookies are stored before the body is looked at, so they are kept even when StartBody
    // refuses it.
    if (m_jar)
        for (const std::string& line : m_recv.SetCookieLines())
            m_jar->Store(line, m_send.HostA(), m_send.PathA(), tls, xeport::ClockUnixMs() / 1000);
    if (StartBody() != 0) {
        m_transfer.Close();
        return -1;
    }
    // Set only when all went well: after a failed Open the transport is still T_NONE and HttpRead
    // gives an error.
    m_transport = T_DIRECT;
    return 0;
}

// Prepares the counters and the decoder for one answer, before any body byte is taken. With a
// limit of 1000, a declared length of 1001 is refused here without reading, while 1000 passes. A
// body of undeclared length is caught by TakeBody as it grows.
int Xe_HttpSet::StartBody() {
    m_nBodyLimit = Xe_ClassSettings::Get().GetHttpBodyLimit();
    m_nBodyBytes = m_nBodyKept = 0;
    int64_t declared = 0;
    if (m_recv.BodyFraming(m_method, declared) == Xe_HttpBodyReader::LENGTH && declared > m_nBodyLimit) {
        m_bodyFailed = true;
        return Failed(FAIL_TOO_LARGE);
    }
    const std::string coding = m_recv.GetHeaderA("Content-Encoding");
    if (!coding.empty()) {
        auto decoder = std::make_unique<Xe_HttpDecoder>();
        // A coding the decoder does not accept is no error: m_decoder stays empty and the body is
        // handed on as received. The headers are marked as decoded only when a decoder is in
        // place.
        if (decoder->Start(coding) == 0) {
            decoder->SetLimit(m_nBodyLimit);
            m_decoder = std::move(decoder);
            m_recv.MarkDecoded();
        }
    }
    return 0;
}

// Takes one piece of body, already freed of its transfer framing. Two totals are held against the
// same limit: m_nBodyBytes counts what arrived, m_nBodyKept what was stored, and with a decoder
// the second can be far larger.
int Xe_HttpSet::TakeBody(const char* data, size_t length) {
    if (m_bodyFailed) return -1;
    if (!length) return 0;
    // Counted before anything is kept, so that no length can wrap past the limit.
    if (static_cast<int64_t>(length) > m_nBodyLimit - m_nBodyBytes) {
        m_bodyFailed = true;
        return Failed(FAIL_TOO_LARGE);
    }
    m_nBodyBytes += static_cast<int64_t>(length);
    Xe_Buffer& contents = m_recv.Contents();
    const LONG before = contents.GetLength();
    if (m_decoder) {
        const int rc = m_decoder->Feed(reinterpret_cast<const BYTE*>(data), length, contents);
        if (rc != 0) {
            m_bodyFailed = true;
            // The decoder's -2 is reported as too large and any other failure as a broken answer.
            return Failed(rc == -2 ? FAIL_TOO_LARGE : FAIL_BROKEN);
        }
        m_nBodyKept += contents.GetLength() - before;
        return 0;
    }
    // The second test protects the buffer's LONG length. With a 32-bit LONG and 2147483000 bytes
    // held, 647 more fit and 648 are refused.
    if (static_cast<int64_t>(length) > m_nBodyLimit - m_nBodyKept ||
        static_cast<int64_t>(length) > std::numeric_limits<LONG>::max() - before) {
        m_bodyFailed = true;
        return Failed(FAIL_TOO_LARGE);
    }
    Xe_HttpData::Grow(contents, static_cast<LONG>(length));
    m_recv.AddContents(reinterpret_cast<const BYTE*>(data), static_cast<LONG>(length));
    // A buffer that could not grow keeps nothing: the exchange fails, never short.
    if (contents.GetLength() != before + static_cast<LONG>(length)) {
        m_bodyFailed = true;
        return Failed(FAIL_TOO_LARGE);
    }
    m_nBodyKept += static_cast<int64_t>(length);
    return 0;
}

// Called at the end of the body. Only the decoder can tell here that compressed data stopped in
// the middle.
int Xe_HttpSet::FinishBody() {
    if (m_bodyFailed) return -1;
    if (m_decoder && m_decoder->Finish() != 0) {
        m_bodyFailed = true;
        return Failed(FAIL_BROKEN);
    }
    return 0;
}

// Gives a positive number while there may be more, 0 at the end of the body and a negative value
// on failure. The number counts progress, not bytes added to the contents, which a decoder
// changes.
int Xe_HttpSet::HttpRead(int timeout) {
    const int rc = ReadBody(timeout);
    // A failed exchange gives nothing more, whatever comes after.
    if (rc < 0) m_bodyFailed = true;
    return rc;
}

int Xe_HttpSet::ReadBody(int timeout) {
    if (m_closed.load()) return Failed(FAIL_STOPPED);
    if (m_bodyFailed) return -1;
    if (m_transport == T_SOCKET) return ReadSocket(timeout);
    if (m_transport != T_DIRECT) return Failed(FAIL_CONNECT);
    struct Ctx {
        Xe_HttpSet* self;
        bool failed;
    } ctx{this, false};
    // The unary plus turns the lambda into a plain function pointer. The callback cannot stop the
    // transfer, so it notes the first failure in ctx and ignores the pieces after it.
    const long n = m_transfer.Read(
        +[](void* p, const char* data, size_t len) {
            auto* c = static_cast<Ctx*>(p);
            if (!c->failed && c->self->TakeBody(data, len) != 0) c->failed = true;
        },
        &ctx, timeout);
    if (m_closed.load()) return Failed(FAIL_STOPPED);
    if (ctx.failed) {
        // Nothing more of this answer is read.
        m_transfer.Close();
        return -1;
    }
    if (n < 0) {
        m_bodyFailed = true;
        return Failed(m_transfer.GetFault() == xeport::inet::Fault::TimedOut ? FAIL_TIMEOUT : FAIL_CONNECT);
    }
    if (n == 0) return FinishBody() == 0 ? 0 : -1;
    // long may be wider than int; a plain cast could turn a large count negative, which would read
    // as an error.
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

int Xe_HttpSet::ParseHeader() {
    const int rc = m_recv.ParseHeader();
    // Only a head that came over m_socket starts a new body here. After Open the body state
    // already belongs to this answer and must stay.
    if (rc >= 0 && m_transport != T_DIRECT) {
        m_transport = T_SOCKET;
        m_bodyStarted = false;
        m_bodyFailed = false;
        m_decoder.reset();
    }
    return rc;
}

// Gives 1 once the socket is readable, otherwise the failure for a stop, a time-out or a bad
// socket.
int Xe_HttpSet::WaitSocket(int timeout) {
    const SOCKET s = m_socket.GetHandle();
    if (s == INVALID_SOCKET) return Failed(FAIL_CONNECT);
    const uint64_t start = xeport::ClockTickMs();
    const uint64_t waitEnd = timeout > 0 ? start + static_cast<uint64_t>(timeout) * 1000 : 0;
    uint64_t until = waitEnd;
    // The earlier end wins: a timeout of 10 at tick 1000 ends at 11000, but a deadline of 8000
    // cuts it to 8000. Zero means no end.
    if (m_nDeadline && (!until || m_nDeadline < until)) until = m_nDeadline;
    for (;;) {
        if (m_closed.load()) return Failed(FAIL_STOPPED);
        // Looked at again once the socket is readable: bytes that come late are not read.
        const uint64_t now = xeport::ClockTickMs();
        if (until && now >= until) return Failed(FAIL_TIMEOUT);
        // A pinned clock moves without waking the wait: it is looked at again soon.
        uint64_t wait = xeport::ClockIsPinned() ? 50 : 1000;
        // Waiting in slices lets the loop notice m_closed. The last slice is cut to the time left,
        // and the test above ensures that now is below until, so the subtraction cannot wrap.
        if (until && until - now < wait) wait = until - now;
        WSAPOLLFD p{};
        p.fd = s;
        p.events = POLLRDNORM;
        const int ready = WSAPoll(&p, 1, static_cast<int>(wait));
        if (ready < 0) return Failed(FAIL_CONNECT);
        if (ready > 0 && !(until && xeport::ClockTickMs() >= until)) return m_closed.load() ? Failed(FAIL_STOPPED) : 1;
    }
}

// Reads byte by byte, so nothing behind the line feed is taken from the socket. The line keeps its
// line feed; 0 means the peer closed before sending anything, and a line of max bytes may lack its
// end. The timeout starts anew for each byte, while the deadline bounds them all.
int Xe_HttpSet::RecvHeadLine(Xe_Buffer& line, int max, int timeout) {
    line.Empty();
    while (line.GetLength() < max) {
        if (WaitSocket(timeout) < 0) return -1;
        char c;
        const int n = winsock::recv(m_socket.GetHandle(), &c, 1, 0);
        if (n == 0) break;
        if (n < 0) return Failed(FAIL_CONNECT);
        line.Append(reinterpret_cast<const BYTE*>(&c), 1);
        if (c == '\n') break;
    }
    return line.GetLength();
}

int Xe_HttpSet::ReadSocket(int timeout) {
    if (!m_bodyStarted) {
        m_bodyStarted = true;
        int64_t length = 0;
        // The framing first: it fills length, which Start must see.
        const Xe_HttpBodyReader::Framing framing = m_recv.BodyFraming(m_method, length);
        m_body.Start(framing, length);
        // Bytes already behind the head belong to the body: they leave the contents
        // first, so that a body refused at once leaves nothing of itself there.
        Xe_Buffer early = std::move(m_recv.Contents());
        m_recv.Contents().Empty();
        if (StartBody() != 0) return -1;
        if (!early.IsEmpty()) {
            std::string out;
            if (m_body.Feed(static_cast<const char*>(early), static_cast<size_t>(early.GetLength()), out) < 0)
                return Failed(FAIL_BROKEN);
            if (TakeBody(out.data(), out.size()) != 0) return -1;
            // When the early bytes hold framing but no body data, out is empty and the read goes
            // on to the socket, since returning 0 would mean the end.
            if (!out.empty()) return m_body.Done() && FinishBody() != 0 ? -1 : static_cast<int>(out.size());
        }
    }
    // Tested before waiting: on a connection kept open, a finished body would otherwise wait for
    // bytes that never come.
    if (m_body.Done()) return FinishBody() == 0 ? 0 : -1;
    if (m_pProgress) m_pProgress->OnProgress(2, 0, -1);
    if (WaitSocket(timeout) < 0) {
        m_bodyFailed = true;
        return -1;
    }
    char buf[65536];
    const int n = winsock::recv(m_socket.GetHandle(), buf, sizeof buf, 0);
    if (m_pProgress) m_pProgress->OnProgress(2, n > 0 ? n : 0, -1);
    if (m_closed.load()) return Failed(FAIL_STOPPED);
    if (n < 0) return Failed(FAIL_CONNECT);
    if (n == 0) {
        // The peer has closed. The body reader decides whether its framing allows an end here or
        // the answer was cut short.
        if (m_body.Close() != 0) return Failed(FAIL_BROKEN);
        return FinishBody() == 0 ? 0 : -1;
    }
    std::string out;
    if (m_body.Feed(buf, static_cast<size_t>(n), out) < 0) return Failed(FAIL_BROKEN);
    if (TakeBody(out.data(), out.size()) != 0) return -1;
    if (m_body.Done() && FinishBody() != 0) return -1;
    // Returns the raw count, not the size of out: a packet holding only framing yields no data,
    // and 0 would be taken for the end.
    return n;
}

int Xe_HttpSet::HttpCall(const WCHAR* method, int timeout, Xe_HttpProgress* progress, const WCHAR* formText,
                         int postFlag, int retry, int keepAlive, const WCHAR* baseUrl, int socketCount,
                         int keepAliveTime) {
    int rc = HttpOpen(method, timeout, progress, formText, postFlag, retry, keepAlive, baseUrl, socketCount,
                      keepAliveTime);
    while (rc == 0 && (rc = HttpRead(timeout)) > 0) rc = 0;
    // The loop sets a positive read result back to 0 to go on, so it leaves with 0 at the end of
    // the body or with the failure.
    return rc < 0 ? rc : 0;
}

int Xe_HttpSet::HttpCallSSL(const WCHAR* method, int timeout, Xe_HttpProgress* progress, const WCHAR* formText,
                            int postFlag, int retry) {
    int rc = HttpOpenSSL(method, timeout, progress, formText, postFlag, retry);
    while (rc == 0 && (rc = HttpRead(timeout)) > 0) rc = 0;
    return rc < 0 ? rc : 0;
}
