// Helpers that the TCP socket, the UDP socket and the ping share.
#pragma once

#include <xeport/winsock.h>

#include "XeBaseLib/Xe_WString.h"

namespace xe_class {

// A socket of the layer; when Winsock is not started yet, starts it (2.0) and
// tries once more. INVALID_SOCKET with the thread's socket error set.
SOCKET OpenSocket(int family, int type, int protocol);

// host (a dotted address, else a name; wide text in the locale code page) and
// port as an IPv4 socket address: 0, or the Windows socket error (WSAEFAULT for
// no host, WSAEINVAL for a port outside 0 to 65535, a resolver error).
int MakeSocketAddr(const WCHAR* host, int port, SOCKADDR_IN& out);
int MakeSocketAddr(const char* host, int port, SOCKADDR_IN& out);

// The dotted text of an IPv4 address; empty for another family.
Xe_WString DottedAddress(const SOCKADDR_IN& address);

// A wait of seconds for WSAPoll: -1 (no limit) for 0 or less.
int WaitMilliseconds(int seconds);

} // namespace xe_class
