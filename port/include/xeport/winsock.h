// Winsock over POSIX sockets: the socket calls the system makes, with Windows'
// error numbers and Windows' started state.
//
// The calls that POSIX names the same way (socket, connect, send, ...) live in
// namespace winsock so that they do not collide with the C library's. They take
// POSIX's address structures and option constants and report failures as Windows
// does: SOCKET_ERROR or INVALID_SOCKET, with the thread's WSAGetLastError set.
// Where Windows code relies on Windows' behaviour, the layer gives it:
// - a socket can only be made (and a name resolved) after WSAStartup; before it,
//   and after the last WSACleanup, the call fails with WSANOTINITIALISED;
// - a non-blocking connect that has not completed reports WSAEWOULDBLOCK;
// - sending never raises SIGPIPE; a call interrupted by a signal is resumed;
// - a datagram longer than the receive buffer fills it and fails with WSAEMSGSIZE;
// - closesocket wakes calls blocked on the socket in other threads;
// - sockets are not inherited by started processes.
// Byte-order and address-text functions (htons, inet_addr, inet_ntoa) are the C
// library's, which behave as Windows' do.
#pragma once

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "export.h"
#include "wintypes.h"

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
    SHORT events; // POLLRDNORM, POLLWRNORM, ... as poll.h gives them
    SHORT revents;
};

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
XE_PORT_KERNEL_API int connect(SOCKET s, const sockaddr* address, int length);
XE_PORT_KERNEL_API int bind(SOCKET s, const sockaddr* address, int length);
XE_PORT_KERNEL_API int listen(SOCKET s, int backlog);
XE_PORT_KERNEL_API SOCKET accept(SOCKET s, sockaddr* address, int* length);
// The bytes sent or received, 0 when the peer closed (receive), or SOCKET_ERROR.
XE_PORT_KERNEL_API int send(SOCKET s, const char* data, int length, int flags);
XE_PORT_KERNEL_API int recv(SOCKET s, char* data, int length, int flags);
XE_PORT_KERNEL_API int sendto(SOCKET s, const char* data, int length, int flags,
                              const sockaddr* to, int toLength);
XE_PORT_KERNEL_API int recvfrom(SOCKET s, char* data, int length, int flags, sockaddr* from,
                                int* fromLength);
XE_PORT_KERNEL_API int setsockopt(SOCKET s, int level, int name, const char* value,
                                  int length);
XE_PORT_KERNEL_API int getsockopt(SOCKET s, int level, int name, char* value, int* length);
XE_PORT_KERNEL_API int getsockname(SOCKET s, sockaddr* address, int* length);
// IPv4 addresses of a name (a dotted address is taken as it is); null with
// WSAHOST_NOT_FOUND, WSATRY_AGAIN, WSANO_RECOVERY or WSANO_DATA. The result
// belongs to the calling thread and lasts until its next call.
XE_PORT_KERNEL_API hostent* gethostbyname(const char* name);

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
