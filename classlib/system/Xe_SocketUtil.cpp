/*
 * Opens sockets with Winsock started on demand, converts between host text and IPv4 addresses, and
 * turns seconds into poll milliseconds. The functions keep no state of their own. Errors come back
 * as return values or through the thread's last socket error.
 */
#include "classlib/system/Xe_SocketUtil.h"

#include <climits>
#include <cstring>

#include "XeBaseLib/Xe_AString.h"

namespace xe_class {

SOCKET OpenSocket(int family, int type, int protocol) {
    SOCKET s = winsock::socket(family, type, protocol);
    if (s != INVALID_SOCKET || WSAGetLastError() != WSANOTINITIALISED) return s;
    WSADATA data;
    const int rc = WSAStartup(MAKEWORD(2, 0), &data);
    if (rc != 0) {
        // WSAStartup returns its error instead of setting it, so it is stored here for callers
        // that read WSAGetLastError.
        WSASetLastError(rc);
        return INVALID_SOCKET;
    }
    return winsock::socket(family, type, protocol);
}

int MakeSocketAddr(const WCHAR* host, int port, SOCKADDR_IN& out) {
    if (!host) return WSAEFAULT;
    const Xe_AString text(host);
    return MakeSocketAddr((const char*)text ? (const char*)text : "", port, out);
}

int MakeSocketAddr(const char* host, int port, SOCKADDR_IN& out) {
    if (!host) return WSAEFAULT;
    if (port < 0 || port > 65535) return WSAEINVAL;
    std::memset(&out, 0, sizeof(out));
    out.sin_family = AF_INET;
    out.sin_port = winsock::htons((uint16_t)port);
    // The result is already in network byte order, so it goes into s_addr unchanged.
    const ULONG dotted = winsock::inet_addr(host);
    if (dotted != INADDR_NONE) {
        out.sin_addr.s_addr = dotted;
        return 0;
    }
    const HOSTENT* h = winsock::gethostbyname(host);
    if (!h || !h->h_addr_list || !h->h_addr_list[0]) return WSAGetLastError();
    std::memcpy(&out.sin_addr, h->h_addr_list[0], sizeof(out.sin_addr));
    return 0;
}

Xe_WString DottedAddress(const SOCKADDR_IN& address) {
    char text[INET_ADDRSTRLEN];
    if (address.sin_family != AF_INET ||
        !winsock::inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text)))
        return Xe_WString();
    return Xe_WString(text, -1, 65001);
}

int WaitMilliseconds(int seconds) {
    if (seconds <= 0) return -1;
    // The limit prevents int overflow: 2147483 seconds give 2147483000, but 2147484 give INT_MAX.
    return seconds > INT_MAX / 1000 ? INT_MAX : seconds * 1000;
}

} // namespace xe_class
