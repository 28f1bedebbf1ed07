// The layer's own Winsock: Windows' numbers come through xeport::ws, the C
// library's under their own names.
#define XEPORT_NATIVE_SOCKET_NAMES
#include <xeport/winsock.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>

namespace ws = xeport::ws;

// The structures are the C library's, field for field.
static_assert(sizeof(SOCKADDR_IN) == sizeof(sockaddr_in) &&
              offsetof(SOCKADDR_IN, sin_port) == offsetof(sockaddr_in, sin_port) &&
              offsetof(SOCKADDR_IN, sin_addr) == offsetof(sockaddr_in, sin_addr));
// Native passes pointers on by a cast, without copying fields, so a difference in layout has to
// stop the build here.
static_assert(sizeof(SOCKADDR) == sizeof(sockaddr) && sizeof(IN_ADDR) == sizeof(in_addr));
// Families, kinds and protocols share their numbers with the C library's.
static_assert((int)ws::AfInet == AF_INET && (int)ws::AfUnspec == AF_UNSPEC &&
              (int)ws::SockStream == (int)SOCK_STREAM && (int)ws::SockDgram == (int)SOCK_DGRAM &&
              (int)ws::SockRaw == (int)SOCK_RAW && (int)ws::IpprotoIp == (int)IPPROTO_IP &&
              (int)ws::IpprotoIcmp == (int)IPPROTO_ICMP && (int)ws::IpprotoTcp == (int)IPPROTO_TCP &&
              (int)ws::IpprotoUdp == (int)IPPROTO_UDP);

namespace {

const sockaddr* Native(const SOCKADDR* a) { return reinterpret_cast<const sockaddr*>(a); }
sockaddr* Native(SOCKADDR* a) { return reinterpret_cast<sockaddr*>(a); }

// The last error of each thread. A call that succeeds does not reset it, so it has a meaning only
// right after a reported failure.
thread_local int t_error = 0;

// WSAStartup calls not yet matched by WSACleanup. Only socket and gethostbyname ask for it,
// through Started.
std::atomic<int> g_started{0};

// Tells whether a hook is set, so that calls without one skip the mutex. The hook and its context
// are touched only under g_hookMutex.
std::atomic<bool> g_hookSet{false};
std::mutex g_hookMutex;
xeport::WsaCallHook g_hook = nullptr;
void* g_hookContext = nullptr;

struct ErrnoRow {
    int error;
    int wsa;
};

// Searched from the top. Several errno values share one Winsock code, as EACCES and EPERM do, so
// the table cannot be used in reverse.
const ErrnoRow kErrnoRows[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAENOTSOCK}, // a handle that is not a socket, as Windows reports it
    {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EAGAIN, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEINPROGRESS},
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {EPIPE, WSAECONNRESET}, // the connection is gone; Windows reports the reset
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETOOMANYREFS, WSAETOOMANYREFS},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {ELOOP, WSAELOOP},
    {ENAMETOOLONG, WSAENAMETOOLONG},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
    {ENOTEMPTY, WSAENOTEMPTY},
    {EUSERS, WSAEUSERS},
    {EDQUOT, WSAEDQUOT},
    {ESTALE, WSAESTALE},
    {EREMOTE, WSAEREMOTE},
};

// Gives SOCKET_ERROR so that callers can store the code and return in one statement. Functions
// that return a handle or a pointer use it for the stored code alone.
int Fail(int code) {
    t_error = code;
    return SOCKET_ERROR;
}

// Has to follow the failed call directly, before anything else can change errno.
int FailErrno() {
    return Fail(xeport::WsaErrorFromErrno(errno));
}

// 0 to make the call, else the error the test's hook injected (already stored).
// The hook may only lower a length, never below 1.
int Consult(xeport::WsaCall call, SOCKET s, const void* data, int* amount) {
    if (!g_hookSet.load(std::memory_order_acquire)) return 0;
    // Held while the hook runs. The hook must therefore not call a hooked function or
    // WsaSetCallHook itself, as the mutex is not recursive.
    std::lock_guard<std::mutex> lock(g_hookMutex);
    if (!g_hook) return 0;
    const int before = amount ? *amount : 0;
    const int code = g_hook(call, s, data, amount, g_hookContext);
    // A length outside the allowed range is put back: of 100 bytes asked for, 40 stands, while 0
    // or 200 becomes 100 again. For Poll the amount is the time-out, where 0 and -1 have their own
    // meaning, so any value stands.
    if (amount && call != xeport::WsaCall::Poll && (*amount < 1 || *amount > before))
        *amount = before;
    if (code) t_error = code;
    return code;
}

// Message flags, Windows' to the C library's.
int MsgFlags(int flags) {
    // A flag without a line here is dropped silently, not refused.
    int out = 0;
    if (flags & ws::MsgOob) out |= MSG_OOB;
    if (flags & ws::MsgPeek) out |= MSG_PEEK;
    if (flags & ws::MsgDontRoute) out |= MSG_DONTROUTE;
    if (flags & ws::MsgWaitAll) out |= MSG_WAITALL;
    return out;
}

struct EventRow {
    SHORT wsa;
    short native;
};
// Both directions of translation read this table. POLLIN and POLLOUT need no rows, because Winsock
// composes them from the norm and band bits listed here.
const EventRow kEvents[] = {
    {ws::PollRdNorm, POLLRDNORM}, {ws::PollRdBand, POLLRDBAND}, {ws::PollPri, POLLPRI},
    {ws::PollWrNorm, POLLWRNORM}, {ws::PollWrBand, POLLWRBAND}, {ws::PollErr, POLLERR},
    {ws::PollHup, POLLHUP},       {ws::PollNval, POLLNVAL},
};

// Requested bits that have no row are left out of the native request.
short NativeEvents(SHORT events) {
    short out = 0;
    for (const EventRow& e : kEvents)
        if (events & e.wsa) out |= e.native;
    return out;
}

SHORT WsaEvents(short events) {
    SHORT out = 0;
    for (const EventRow& e : kEvents)
        if (events & e.native) out |= e.wsa;
    return out;
}

// An option of SOL_SOCKET or IPPROTO_TCP as the C library numbers it: 0 when the
// level is unknown (WSAEINVAL), -1 when the option is.
int NativeOption(int level, int name, int& nativeLevel) {
    // The name is looked up only within its level, since the same number can mean different
    // options on different levels. The results 0 and -1 are free as signals because none of the
    // native options used here has such a number.
    if (level == ws::SolSocket) {
        nativeLevel = SOL_SOCKET;
        switch (name) {
        case ws::SoDebug: return SO_DEBUG;
        case ws::SoReuseAddr: return SO_REUSEADDR;
        case ws::SoKeepAlive: return SO_KEEPALIVE;
        case ws::SoDontRoute: return SO_DONTROUTE;
        case ws::SoBroadcast: return SO_BROADCAST;
        case ws::SoLinger: return SO_LINGER;
        case ws::SoSndBuf: return SO_SNDBUF;
        case ws::SoRcvBuf: return SO_RCVBUF;
        case ws::SoError: return SO_ERROR;
        case ws::SoType: return SO_TYPE;
        default: return -1;
        }
    }
    if (level == ws::IpprotoTcp) {
        nativeLevel = IPPROTO_TCP;
        return name == ws::TcpNoDelay ? TCP_NODELAY : -1;
    }
    // Options of the IP level end here as well and are refused with WSAEINVAL.
    return 0;
}

// The option's level and name, or the error stored (SOCKET_ERROR given back).
int LookUpOption(int level, int name, int& nativeLevel, int& nativeName) {
    nativeName = NativeOption(level, name, nativeLevel);
    if (nativeName == 0) return Fail(WSAEINVAL);
    if (nativeName < 0) return Fail(WSAENOPROTOOPT);
    return 0;
}

// Stores the error itself, so a caller only has to return its own failure value.
bool Started() {
    if (g_started.load(std::memory_order_acquire) > 0) return true;
    t_error = WSANOTINITIALISED;
    return false;
}

// The steady clock keeps WSAPoll's deadline in place when the system time is changed.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One receive into data; from may be null. A datagram cut to the buffer fails
// with WSAEMSGSIZE, as Windows reports it, leaving its first part in data.
int Receive(SOCKET s, char* data, int length, int flags, SOCKADDR* from, int* fromLength) {
    // Negative lengths must be caught before the casts below, which would turn them into huge
    // sizes.
    if (length < 0 || (from && (!fromLength || *fromLength < 0))) return Fail(WSAEFAULT);
    for (;;) {
        // Built anew for each attempt, since recvmsg writes to the header. recvmsg is needed
        // because its msg_flags tell that a datagram was cut, which a plain byte count does not
        // show.
        iovec iov{data, (size_t)length};
        msghdr m{};
        m.msg_iov = &iov;
        m.msg_iovlen = 1;
        m.msg_name = from;
        m.msg_namelen = from ? (socklen_t)*fromLength : 0;
        const ssize_t n = ::recvmsg(s, &m, MsgFlags(flags));
        if (n < 0) {
            if (errno == EINTR) continue;
            return FailErrno();
        }
        // Set before the truncation check, so the sender's address size is known for a cut
        // datagram too.
        if (from) *fromLength = (int)m.msg_namelen;
        if (m.msg_flags & MSG_TRUNC) return Fail(WSAEMSGSIZE);
        return (int)n;
    }
}

// The addresses of the last gethostbyname of a thread.
constexpr int kMaxHostAddresses = 16;
// What gethostbyname hands out: the HOSTENT and all it points to in one object. The pointers aim
// into the object itself, so a copy would still refer to the original. The address list has one
// slot more than the addresses, for its closing null.
struct HostEntry {
    HOSTENT entry{};
    std::string name;
    IN_ADDR addresses[kMaxHostAddresses]{};
    char* addressList[kMaxHostAddresses + 1]{};
    char* aliases[1]{};
};
thread_local HostEntry t_host;

// Must be called before errno changes, because EAI_SYSTEM leaves the real reason there. Codes
// without a case count as unrecoverable.
int ResolveError(int code) {
    switch (code) {
    case EAI_NONAME: return WSAHOST_NOT_FOUND;
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_NODATA:
    case EAI_ADDRFAMILY: return WSANO_DATA;
    case EAI_MEMORY: return WSAENOBUFS;
    case EAI_SYSTEM: return xeport::WsaErrorFromErrno(errno);
    default: return WSANO_RECOVERY;
    }
}

} // namespace

namespace xeport {

int WsaErrorFromErrno(int error) {
    // Zero has to stay zero: getsockopt passes a socket's pending error through here, and no error
    // must not turn into one.
    if (error == 0) return 0;
    // POSIX allows EWOULDBLOCK to differ from EAGAIN, and the table lists only EAGAIN.
    if (error == EWOULDBLOCK) return WSAEWOULDBLOCK;
    for (const ErrnoRow& row : kErrnoRows)
        if (row.error == error) return row.wsa;
    return WSASYSCALLFAILURE;
}

// A null hook switches the hook off. Since Consult holds the same mutex during a hook call, the
// previous hook is no longer running once this returns, and its context may be released.
void WsaSetCallHook(WsaCallHook hook, void* context) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_hook = hook;
    g_hookContext = context;
    g_hookSet.store(hook != nullptr, std::memory_order_release);
}

} // namespace xeport

// Errors are returned directly and the thread's last error stays as it was. Only a successful call
// is counted, so a failed one needs no WSACleanup.
int WSAStartup(WORD versionRequested, LPWSADATA data) {
    if (!data) return WSAEFAULT;
    // The major version is in the low byte, the minor one in the high byte.
    const int major = LOBYTE(versionRequested), minor = HIBYTE(versionRequested);
    if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
    std::memset(data, 0, sizeof(*data));
    // A request above 2.2 is answered with 2.2 and a lower one as asked: 3.0 becomes 2.2, 1.1
    // stays 1.1.
    data->wVersion = (major > 2 || (major == 2 && minor > 2)) ? MAKEWORD(2, 2) : versionRequested;
    data->wHighVersion = MAKEWORD(2, 2);
    data->iMaxSockets = 0; // no limit of its own; the descriptor limit holds
    data->iMaxUdpDg = 0;
    std::strcpy(data->szDescription, "Winsock over POSIX sockets");
    std::strcpy(data->szSystemStatus, "Running");
    g_started.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

int WSACleanup() {
    int count = g_started.load(std::memory_order_acquire);
    // The exchange loop keeps the count from falling below zero. When two threads meet at a count
    // of 1, one brings it to 0; the other's exchange fails, reloads 0 into count, and the call
    // reports WSANOTINITIALISED. Sockets still open are not touched.
    while (count > 0)
        if (g_started.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) return 0;
    return Fail(WSANOTINITIALISED);
}

int WSAGetLastError() {
    return t_error;
}

void WSASetLastError(int code) {
    t_error = code;
}

int closesocket(SOCKET s) {
    // Shutting the receiving side first wakes a receive or accept blocked on the
    // socket in another thread, which Windows aborts on close; sending is left to
    // close so that a lingering or abortive close keeps its own form.
    ::shutdown(s, SHUT_RD);
    // Linux has released the descriptor even when close reports EINTR. A second close could hit a
    // file another thread has just opened, so this counts as success.
    if (::close(s) != 0 && errno != EINTR) return FailErrno();
    return 0;
}

int ioctlsocket(SOCKET s, LONG command, ULONG* arg) {
    if (!arg) return Fail(WSAEFAULT);
    if (command == ws::FionBio) {
        const int flags = ::fcntl(s, F_GETFL);
        if (flags < 0) return FailErrno();
        // Only the non-blocking bit changes. The other status flags are kept, and nothing is
        // written when the mode is already right.
        const int wanted = *arg ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
        if (wanted != flags && ::fcntl(s, F_SETFL, wanted) < 0) return FailErrno();
        return 0;
    }
    if (command == ws::FionRead) {
        // The native call fills an int, so it gets a variable of that type and the result is
        // converted afterwards.
        int count = 0;
        if (::ioctl(s, FIONREAD, &count) < 0) return FailErrno();
        *arg = (ULONG)count;
        return 0;
    }
    return Fail(WSAEINVAL);
}

int WSAPoll(WSAPOLLFD* fds, ULONG count, INT timeout) {
    if (!fds || count == 0 || count > 1024) return Fail(WSAEINVAL);
    // The hook sees only the first descriptor of the set, but may change the time-out of the whole
    // call.
    if (Consult(xeport::WsaCall::Poll, fds[0].fd, nullptr, &timeout)) return SOCKET_ERROR;
    pollfd local[16];
    // Small sets stay on the stack. A larger one is freed at the end of the function, so no return
    // may be put in between.
    pollfd* p = count <= 16 ? local : new pollfd[count];
    for (ULONG i = 0; i < count; ++i) p[i] = pollfd{fds[i].fd, NativeEvents(fds[i].events), 0};
    // Fixed once, so that interruptions do not lengthen the wait: a poll of 500 ms interrupted
    // after 200 goes on for about 300. A negative time-out has no deadline and waits without
    // limit.
    const int64_t deadline = timeout >= 0 ? NowMs() + timeout : 0;
    int n;
    for (;;) {
        int wait = -1;
        if (timeout >= 0) {
            const int64_t left = deadline - NowMs();
            wait = left > 0 ? (int)left : 0;
        }
        n = ::poll(p, (nfds_t)count, wait);
        if (n >= 0 || errno != EINTR) break;
    }
    // On failure the caller's revents stay untouched. FailErrno comes before delete[], which might
    // change errno.
    if (n >= 0)
        for (ULONG i = 0; i < count; ++i) fds[i].revents = WsaEvents(p[i].revents);
    else
        FailErrno();
    if (p != local) delete[] p;
    return n < 0 ? SOCKET_ERROR : n;
}

namespace winsock {

SOCKET socket(int family, int type, int protocol) {
    // The hook comes before the start-up check, so an injected error is the one reported even
    // without WSAStartup.
    if (Consult(xeport::WsaCall::Socket, INVALID_SOCKET, nullptr, nullptr)) return INVALID_SOCKET;
    if (!Started()) return INVALID_SOCKET;
    // Close-on-exec keeps the socket from leaking into programs the process starts; accept does
    // the same for its sockets.
    const int s = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (s < 0) {
        FailErrno();
        return INVALID_SOCKET;
    }
    return s;
}

int connect(SOCKET s, const SOCKADDR* address, int length) {
    if (Consult(xeport::WsaCall::Connect, s, nullptr, nullptr)) return SOCKET_ERROR;
    if (!address || length < 0) return Fail(WSAEFAULT);
    if (::connect(s, Native(address), (socklen_t)length) == 0) return 0;
    // A non-blocking connect under way is WSAEWOULDBLOCK in Winsock. The errno table would give
    // WSAEINPROGRESS, so the case is caught before it.
    if (errno == EINPROGRESS) return Fail(WSAEWOULDBLOCK);
    if (errno != EINTR) return FailErrno();
    // Interrupted: the connect goes on by itself; a blocking connect waits for it.
    pollfd p{s, POLLOUT, 0};
    // The socket becomes writable when the connect has ended, whether well or badly, so this alone
    // does not mean success.
    while (::poll(&p, 1, -1) < 0)
        if (errno != EINTR) return FailErrno();
    // SO_ERROR holds the outcome of the finished connect: 0 when connected, else the errno to
    // translate.
    int error = 0;
    socklen_t size = sizeof(error);
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) < 0) return FailErrno();
    return error ? Fail(xeport::WsaErrorFromErrno(error)) : 0;
}

int bind(SOCKET s, const SOCKADDR* address, int length) {
    if (Consult(xeport::WsaCall::Bind, s, nullptr, nullptr)) return SOCKET_ERROR;
    if (!address || length < 0) return Fail(WSAEFAULT);
    return ::bind(s, Native(address), (socklen_t)length) == 0 ? 0 : FailErrno();
}

int listen(SOCKET s, int backlog) {
    if (Consult(xeport::WsaCall::Listen, s, nullptr, nullptr)) return SOCKET_ERROR;
    return ::listen(s, backlog) == 0 ? 0 : FailErrno();
}

int shutdown(SOCKET s, int how) {
    // The three known values are matched by name; -1 marks anything else, so an unknown number
    // does not reach the system.
    const int native = how == ws::SdReceive ? SHUT_RD
                       : how == ws::SdSend  ? SHUT_WR
                       : how == ws::SdBoth  ? SHUT_RDWR
                                            : -1;
    if (native < 0) return Fail(WSAEINVAL);
    return ::shutdown(s, native) == 0 ? 0 : FailErrno();
}

SOCKET accept(SOCKET s, SOCKADDR* address, int* length) {
    if (Consult(xeport::WsaCall::Accept, s, nullptr, nullptr)) return INVALID_SOCKET;
    // The length is looked at only when an address is wanted; with a null address it is ignored.
    if (address && (!length || *length < 0)) {
        Fail(WSAEFAULT);
        return INVALID_SOCKET;
    }
    // Goes in as the room in the caller's buffer and comes back as the size of the peer's address,
    // which may be larger when the address was cut.
    socklen_t size = address ? (socklen_t)*length : 0;
    for (;;) {
        const int c = ::accept4(s, address ? Native(address) : nullptr, address ? &size : nullptr,
                                SOCK_CLOEXEC);
        if (c >= 0) {
            if (address) *length = (int)size;
            return c;
        }
        if (errno != EINTR) {
            FailErrno();
            return INVALID_SOCKET;
        }
    }
}

int send(SOCKET s, const char* data, int length, int flags) {
    // The hook may shorten length, and the caller then sees a genuine short send: the count
    // returned can be less than what was asked for.
    if (Consult(xeport::WsaCall::Send, s, data, &length)) return SOCKET_ERROR;
    if (length < 0 || (!data && length > 0)) return Fail(WSAEFAULT);
    for (;;) {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and by default
        // end the process. Now it fails with EPIPE, which the table turns into WSAECONNRESET.
        const ssize_t n = ::send(s, data, (size_t)length, MsgFlags(flags) | MSG_NOSIGNAL);
        if (n >= 0) return (int)n;
        if (errno != EINTR) return FailErrno();
    }
}

int recv(SOCKET s, char* data, int length, int flags) {
    // The hook gets no data pointer, as there is nothing received yet; lowering length makes the
    // read a short one.
    if (Consult(xeport::WsaCall::Recv, s, nullptr, &length)) return SOCKET_ERROR;
    return Receive(s, data, length, flags, nullptr, nullptr);
}

int sendto(SOCKET s, const char* data, int length, int flags, const SOCKADDR* to, int toLength) {
    if (Consult(xeport::WsaCall::SendTo, s, data, &length)) return SOCKET_ERROR;
    // The destination may be null, as for a connected socket, but its length is cast to an
    // unsigned type below and so must not be negative.
    if (length < 0 || (!data && length > 0) || toLength < 0) return Fail(WSAEFAULT);
    for (;;) {
        const ssize_t n = ::sendto(s, data, (size_t)length, MsgFlags(flags) | MSG_NOSIGNAL,
                                   to ? Native(to) : nullptr, (socklen_t)toLength);
        if (n >= 0) return (int)n;
        if (errno != EINTR) return FailErrno();
    }
}

// On entry fromLength is the room at from, afterwards the size of the sender's address. With a
// null from it is not used.
int recvfrom(SOCKET s, char* data, int length, int flags, SOCKADDR* from, int* fromLength) {
    if (Consult(xeport::WsaCall::RecvFrom, s, nullptr, &length)) return SOCKET_ERROR;
    return Receive(s, data, length, flags, from, fromLength);
}

int setsockopt(SOCKET s, int level, int name, const char* value, int length) {
    if (Consult(xeport::WsaCall::SetSockOpt, s, nullptr, nullptr)) return SOCKET_ERROR;
    if (length < 0) return Fail(WSAEFAULT);
    int nativeLevel = 0, nativeName = 0;
    // Stores the error itself when the level or the name is unknown.
    if (LookUpOption(level, name, nativeLevel, nativeName) != 0) return SOCKET_ERROR;
    // The one option whose structure differs: LINGER has 16-bit fields and the native linger has
    // ints, so it is converted field by field. Other values go through as they are.
    if (name == ws::SoLinger && level == ws::SolSocket) {
        LINGER w;
        if (!value || length < (int)sizeof(w)) return Fail(WSAEFAULT);
        // Copied out because a char pointer promises no alignment for LINGER.
        std::memcpy(&w, value, sizeof(w));
        const linger l{w.l_onoff ? 1 : 0, (int)w.l_linger};
        return ::setsockopt(s, SOL_SOCKET, SO_LINGER, &l, sizeof(l)) == 0 ? 0 : FailErrno();
    }
    return ::setsockopt(s, nativeLevel, nativeName, value, (socklen_t)length) == 0 ? 0
                                                                                  : FailErrno();
}

int getsockopt(SOCKET s, int level, int name, char* value, int* length) {
    // The hook is not consulted for reading options, so a test sees only the setting of them.
    if (!length || *length < 0) return Fail(WSAEFAULT);
    int nativeLevel = 0, nativeName = 0;
    if (LookUpOption(level, name, nativeLevel, nativeName) != 0) return SOCKET_ERROR;
    if (name == ws::SoLinger && level == ws::SolSocket) {
        if (!value || *length < (int)sizeof(LINGER)) return Fail(WSAEFAULT);
        linger l{};
        socklen_t size = sizeof(l);
        if (::getsockopt(s, SOL_SOCKET, SO_LINGER, &l, &size) != 0) return FailErrno();
        // The seconds are narrowed to the 16 bits that LINGER has for them.
        const LINGER w{(USHORT)(l.l_onoff ? 1 : 0), (USHORT)l.l_linger};
        std::memcpy(value, &w, sizeof(w));
        *length = (int)sizeof(w);
        return 0;
    }
    socklen_t size = (socklen_t)*length;
    if (::getsockopt(s, nativeLevel, nativeName, value, &size) != 0) return FailErrno();
    *length = (int)size;
    // Windows gives a socket's pending error as its own number.
    if (name == ws::SoError && level == ws::SolSocket && value && size >= sizeof(int)) {
        // A refused connect, for instance, is read as ECONNREFUSED and handed out as
        // WSAECONNREFUSED. The detour through a local int avoids relying on the buffer's
        // alignment.
        int error;
        std::memcpy(&error, value, sizeof(error));
        error = xeport::WsaErrorFromErrno(error);
        std::memcpy(value, &error, sizeof(error));
    }
    return 0;
}

int getsockname(SOCKET s, SOCKADDR* address, int* length) {
    if (!address || !length || *length < 0) return Fail(WSAEFAULT);
    // Room on entry, size of the address on return; the latter can exceed the room, and the
    // address is then cut.
    socklen_t size = (socklen_t)*length;
    if (::getsockname(s, Native(address), &size) != 0) return FailErrno();
    *length = (int)size;
    return 0;
}

// Looks up IPv4 addresses only. The result belongs to the calling thread and holds until that
// thread's next lookup overwrites it; the caller must not free it.
HOSTENT* gethostbyname(const char* name) {
    if (Consult(xeport::WsaCall::Resolve, INVALID_SOCKET, nullptr, nullptr)) return nullptr;
    if (!Started()) return nullptr;
    if (!name) {
        Fail(WSAEFAULT);
        return nullptr;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM; // one entry per address
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(name, nullptr, &hints, &list);
    if (rc != 0) {
        Fail(ResolveError(rc));
        return nullptr;
    }
    // A name that getaddrinfo cannot resolve has returned by now, leaving the thread's previous
    // entry as it was.
    HostEntry& h = t_host;
    // Copied, because the canonical name belongs to the list that is freed below.
    h.name = list->ai_canonname ? list->ai_canonname : name;
    int n = 0;
    // Addresses beyond the sixteenth are left out. Entries that are skipped do not advance n, so
    // the list handed out has no gaps.
    for (const addrinfo* a = list; a && n < kMaxHostAddresses; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr) continue;
        const in_addr found = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
        std::memcpy(&h.addresses[n], &found, sizeof(found));
        h.addressList[n] = reinterpret_cast<char*>(&h.addresses[n]);
        ++n;
    }
    ::freeaddrinfo(list);
    if (n == 0) {
        Fail(WSANO_DATA);
        return nullptr;
    }
    h.addressList[n] = nullptr;
    h.aliases[0] = nullptr;
    // The pointers are set on each call, since assigning a new name can move the string's storage.
    h.entry.h_name = h.name.data();
    h.entry.h_aliases = h.aliases;
    h.entry.h_addrtype = ws::AfInet;
    h.entry.h_length = (SHORT)sizeof(IN_ADDR);
    h.entry.h_addr_list = h.addressList;
    return &h.entry;
}

ULONG inet_addr(const char* text) {
    return text ? (ULONG)::inet_addr(text) : ws::InaddrNone;
}

const char* inet_ntop(int family, const void* address, char* out, size_t size) {
    if (family != ws::AfInet) {
        t_error = WSAEAFNOSUPPORT;
        return nullptr;
    }
    // Any failure of the native call is reported as WSAEFAULT, a buffer that is too small
    // included. Sixteen bytes hold every IPv4 address with its closing zero.
    if (!address || !out || !::inet_ntop(AF_INET, address, out, (socklen_t)size)) {
        t_error = WSAEFAULT;
        return nullptr;
    }
    return out;
}

} // namespace winsock
