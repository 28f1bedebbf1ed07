// Winsock over POSIX sockets: the socket calls the system makes, with Windows'
// names, numbers, structures and error numbers, and Windows' started state.
//
// The calls that POSIX names the same way (socket, connect, send, ...) live in
// namespace winsock so that they do not collide with the C library's. They take
// Windows' address structures (SOCKADDR_IN, a 16-byte IPv4 address as on the wire
// of the socket interface) and Windows' option and flag numbers, and report
// failures as Windows does: SOCKET_ERROR or INVALID_SOCKET, with the thread's
// WSAGetLastError set. Where Windows code relies on Windows' behaviour, the layer
// gives it:
// - a socket can only be made (and a name resolved) after WSAStartup; before it,
//   and after the last WSACleanup, the call fails with WSANOTINITIALISED;
// - a non-blocking connect that has not completed reports WSAEWOULDBLOCK;
// - sending never raises SIGPIPE; a call interrupted by a signal is resumed;
// - a datagram longer than the receive buffer fills it and fails with WSAEMSGSIZE;
// - closesocket wakes calls blocked on the socket in other threads;
// - sockets are not inherited by started processes.
//
// The constants are macros with Windows' names, as Windows code spells them. A
// source that also uses the C library's socket interface (the layer itself, tests
// that play the peer) defines XEPORT_NATIVE_SOCKET_NAMES before including this
// header and reaches Windows' numbers through namespace xeport::ws instead.
#pragma once

#include "xeport/byteorder.h"
#include "xeport/export.h"
#include "xeport/wintypes.h"

typedef int SOCKET;
#define INVALID_SOCKET (-1)
#define SOCKET_ERROR (-1)

#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETOOMANYREFS 10059
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAELOOP 10062
#define WSAENAMETOOLONG 10063
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSAENOTEMPTY 10066
#define WSAEUSERS 10068
#define WSAEDQUOT 10069
#define WSAESTALE 10070
#define WSAEREMOTE 10071
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSASYSCALLFAILURE 10107
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

struct WSADATA {
    WORD wVersion;     // the version agreed
    WORD wHighVersion; // the highest the layer offers (2.2)
    WORD iMaxSockets;
    WORD iMaxUdpDg;
    char szDescription[257];
    char szSystemStatus[129];
};
typedef WSADATA* LPWSADATA;

struct WSAPOLLFD {
    SOCKET fd;
    SHORT events; // POLLRDNORM, POLLWRNORM, ...
    SHORT revents;
};

// Addresses, in network byte order.
struct IN_ADDR {
    ULONG s_addr;
};
struct SOCKADDR {
    USHORT sa_family;
    char sa_data[14];
};
struct SOCKADDR_IN {
    USHORT sin_family; // AF_INET
    USHORT sin_port;
    IN_ADDR sin_addr;
    char sin_zero[8];
};
struct HOSTENT {
    char* h_name;
    char** h_aliases;
    SHORT h_addrtype;
    SHORT h_length;
    char** h_addr_list; // null-terminated
};
// SO_LINGER's value.
struct LINGER {
    USHORT l_onoff;
    USHORT l_linger; // seconds
};

namespace xeport::ws {

// Windows' numbers of the constants.
enum : int {
    AfUnspec = 0,
    AfInet = 2,
    SockStream = 1,
    SockDgram = 2,
    SockRaw = 3,
    IpprotoIp = 0,
    IpprotoIcmp = 1,
    IpprotoTcp = 6,
    IpprotoUdp = 17,
    SolSocket = 0xFFFF,
    SoDebug = 0x0001,
    SoReuseAddr = 0x0004,
    SoKeepAlive = 0x0008,
    SoDontRoute = 0x0010,
    SoBroadcast = 0x0020,
    SoLinger = 0x0080,
    SoSndBuf = 0x1001,
    SoRcvBuf = 0x1002,
    SoError = 0x1007,
    SoType = 0x1008,
    TcpNoDelay = 0x0001,
    MsgOob = 0x1,
    MsgPeek = 0x2,
    MsgDontRoute = 0x4,
    MsgWaitAll = 0x8,
    SdReceive = 0,
    SdSend = 1,
    SdBoth = 2,
    PollErr = 0x0001,
    PollHup = 0x0002,
    PollNval = 0x0004,
    PollWrNorm = 0x0010,
    PollWrBand = 0x0020,
    PollRdNorm = 0x0100,
    PollRdBand = 0x0200,
    PollPri = 0x0400,
    InetAddrStrLen = 22,
};
inline constexpr LONG FionRead = (LONG)0x4004667F;
inline constexpr LONG FionBio = (LONG)0x8004667E;
inline constexpr ULONG InaddrAny = 0x00000000;
inline constexpr ULONG InaddrLoopback = 0x7F000001;
inline constexpr ULONG InaddrNone = 0xFFFFFFFF;

} // namespace xeport::ws

#if !defined(XEPORT_NATIVE_SOCKET_NAMES)
#if defined(AF_INET) || defined(SOL_SOCKET)
#error "The C library's socket names are in use: define XEPORT_NATIVE_SOCKET_NAMES first"
#endif
#define AF_UNSPEC (xeport::ws::AfUnspec)
#define AF_INET (xeport::ws::AfInet)
#define SOCK_STREAM (xeport::ws::SockStream)
#define SOCK_DGRAM (xeport::ws::SockDgram)
#define SOCK_RAW (xeport::ws::SockRaw)
#define IPPROTO_IP (xeport::ws::IpprotoIp)
#define IPPROTO_ICMP (xeport::ws::IpprotoIcmp)
#define IPPROTO_TCP (xeport::ws::IpprotoTcp)
#define IPPROTO_UDP (xeport::ws::IpprotoUdp)
#define SOL_SOCKET (xeport::ws::SolSocket)
#define SO_DEBUG (xeport::ws::SoDebug)
#define SO_REUSEADDR (xeport::ws::SoReuseAddr)
#define SO_KEEPALIVE (xeport::ws::SoKeepAlive)
#define SO_DONTROUTE (xeport::ws::SoDontRoute)
#define SO_BROADCAST (xeport::ws::SoBroadcast)
#define SO_LINGER (xeport::ws::SoLinger)
#define SO_SNDBUF (xeport::ws::SoSndBuf)
#define SO_RCVBUF (xeport::ws::SoRcvBuf)
#define SO_ERROR (xeport::ws::SoError)
#define SO_TYPE (xeport::ws::SoType)
#define TCP_NODELAY (xeport::ws::TcpNoDelay)
#define MSG_OOB (xeport::ws::MsgOob)
#define MSG_PEEK (xeport::ws::MsgPeek)
#define MSG_DONTROUTE (xeport::ws::MsgDontRoute)
#define MSG_WAITALL (xeport::ws::MsgWaitAll)
#define SD_RECEIVE (xeport::ws::SdReceive)
#define SD_SEND (xeport::ws::SdSend)
#define SD_BOTH (xeport::ws::SdBoth)
#define POLLERR (xeport::ws::PollErr)
#define POLLHUP (xeport::ws::PollHup)
#define POLLNVAL (xeport::ws::PollNval)
#define POLLWRNORM (xeport::ws::PollWrNorm)
#define POLLWRBAND (xeport::ws::PollWrBand)
#define POLLRDNORM (xeport::ws::PollRdNorm)
#define POLLRDBAND (xeport::ws::PollRdBand)
#define POLLPRI (xeport::ws::PollPri)
#define POLLIN (POLLRDNORM | POLLRDBAND)
#define POLLOUT (POLLWRNORM)
#define INET_ADDRSTRLEN (xeport::ws::InetAddrStrLen)
#define FIONREAD (xeport::ws::FionRead)
#define FIONBIO (xeport::ws::FionBio)
#define INADDR_ANY (xeport::ws::InaddrAny)
#define INADDR_LOOPBACK (xeport::ws::InaddrLoopback)
#define INADDR_NONE (xeport::ws::InaddrNone)
#endif

// 0, or the error number itself (WSAVERNOTSUPPORTED below version 1.1, WSAEFAULT
// for a null data pointer). Each success must be matched by a WSACleanup.
XE_PORT_KERNEL_API int WSAStartup(WORD versionRequested, LPWSADATA data);
XE_PORT_KERNEL_API int WSACleanup();
XE_PORT_KERNEL_API int WSAGetLastError();
XE_PORT_KERNEL_API void WSASetLastError(int code);
XE_PORT_KERNEL_API int closesocket(SOCKET s);
// FIONBIO (non-zero *arg: non-blocking) and FIONREAD (bytes waiting).
XE_PORT_KERNEL_API int ioctlsocket(SOCKET s, LONG command, ULONG* arg);
// The number of sockets with events, 0 when the wait (milliseconds, negative:
// without limit) ran out, or SOCKET_ERROR. Waits in real time: these are network
// waits, not the layer's clock.
XE_PORT_KERNEL_API int WSAPoll(WSAPOLLFD* fds, ULONG count, INT timeout);

namespace winsock {

XE_PORT_KERNEL_API SOCKET socket(int family, int type, int protocol);
XE_PORT_KERNEL_API int connect(SOCKET s, const SOCKADDR* address, int length);
XE_PORT_KERNEL_API int bind(SOCKET s, const SOCKADDR* address, int length);
XE_PORT_KERNEL_API int listen(SOCKET s, int backlog);
XE_PORT_KERNEL_API SOCKET accept(SOCKET s, SOCKADDR* address, int* length);
// SD_RECEIVE, SD_SEND or SD_BOTH.
XE_PORT_KERNEL_API int shutdown(SOCKET s, int how);
// The bytes sent or received, 0 when the peer closed (receive), or SOCKET_ERROR.
XE_PORT_KERNEL_API int send(SOCKET s, const char* data, int length, int flags);
XE_PORT_KERNEL_API int recv(SOCKET s, char* data, int length, int flags);
XE_PORT_KERNEL_API int sendto(SOCKET s, const char* data, int length, int flags,
                              const SOCKADDR* to, int toLength);
XE_PORT_KERNEL_API int recvfrom(SOCKET s, char* data, int length, int flags, SOCKADDR* from,
                                int* fromLength);
// The options of SOL_SOCKET and IPPROTO_TCP above: an int value (LINGER for
// SO_LINGER; SO_ERROR gives a Windows socket error number). Any other option fails
// with WSAENOPROTOOPT, any other level with WSAEINVAL.
XE_PORT_KERNEL_API int setsockopt(SOCKET s, int level, int name, const char* value,
                                  int length);
XE_PORT_KERNEL_API int getsockopt(SOCKET s, int level, int name, char* value, int* length);
XE_PORT_KERNEL_API int getsockname(SOCKET s, SOCKADDR* address, int* length);
// IPv4 addresses of a name (a dotted address is taken as it is); null with
// WSAHOST_NOT_FOUND, WSATRY_AGAIN, WSANO_RECOVERY or WSANO_DATA. The result
// belongs to the calling thread and lasts until its next call.
XE_PORT_KERNEL_API HOSTENT* gethostbyname(const char* name);

// A dotted IPv4 address (or one of its shorter forms) in network byte order;
// INADDR_NONE when the text is none.
XE_PORT_KERNEL_API ULONG inet_addr(const char* text);
// The dotted text of an AF_INET address into out (size bytes, INET_ADDRSTRLEN
// suffice); null, with WSAEAFNOSUPPORT or WSAEFAULT, when it cannot.
XE_PORT_KERNEL_API const char* inet_ntop(int family, const void* address, char* out, size_t size);

// Byte order of the wire (big-endian) and of the host. The names are bracketed so
// that the C library's macros of the same names, where a source also sees them,
// leave these alone.
inline USHORT(htons)(USHORT v) { return xeport::HostToBig16(v); }
inline USHORT(ntohs)(USHORT v) { return xeport::BigToHost16(v); }
inline ULONG(htonl)(ULONG v) { return xeport::HostToBig32(v); }
inline ULONG(ntohl)(ULONG v) { return xeport::BigToHost32(v); }

} // namespace winsock

namespace xeport {

// The Windows socket error number of an errno value (WSASYSCALLFAILURE when
// there is none); 0 for 0.
XE_PORT_KERNEL_API int WsaErrorFromErrno(int error);

// The calls a test can stand in for.
enum class WsaCall {
    Socket, Connect, Bind, Listen, Accept, Send, Recv, SendTo, RecvFrom,
    SetSockOpt, Poll, Resolve
};

// Stands in for the network in tests: called before each call above with the
// socket (the first one for Poll, INVALID_SOCKET for Socket and Resolve) and, for
// Send and SendTo, the bytes about to go. It gives 0 to let the call run, or a
// Windows socket error number with which the call fails at once. *amount is the
// length for Send, Recv, SendTo and RecvFrom, which the hook may lower (not below
// 1), and the wait in milliseconds for Poll (negative: without limit), which it
// may change; it is null for the other calls. The hook must not make these calls
// itself. Null removes it.
typedef int (*WsaCallHook)(WsaCall call, SOCKET s, const void* data, int* amount,
                           void* context);
XE_PORT_KERNEL_API void WsaSetCallHook(WsaCallHook hook, void* context);

} // namespace xeport
