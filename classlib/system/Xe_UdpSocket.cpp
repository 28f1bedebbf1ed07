/*
 * Sends and receives single IPv4 datagrams over one socket handle that the object owns.
 * CreateServerPort binds a requested port, and Connect binds a system-chosen one and remembers the
 * target; one of them has to succeed before packets can move. The sending overloads check handle,
 * size and destination and then meet in SendTo, while RecvPacket can poll first and records the
 * sender on request. These calls return -1 on failure and leave the Windows socket error in
 * m_nLastError.
 */
#include "XeClassLib/Xe_Socket.h"

#include <cstring>

#include "classlib/system/Xe_SocketUtil.h"

Xe_UdpSocket::Xe_UdpSocket()
    : m_hSocket(INVALID_SOCKET), m_nLastError(0), m_nPort(-1), m_nMaxPacket(DEFAULT_MAX_PACKET),
      m_nTargetPort(-1), m_nSenderPort(-1) {}

// Copies the settings but not the handle, because two owners would both close the same socket. The
// copy has to open its own before it can send.
Xe_UdpSocket::Xe_UdpSocket(const Xe_UdpSocket& other)
    : m_hSocket(INVALID_SOCKET), m_nLastError(other.m_nLastError), m_nPort(other.m_nPort),
      m_nMaxPacket(other.m_nMaxPacket), m_nTargetPort(other.m_nTargetPort),
      m_strTargetAddr(other.m_strTargetAddr), m_strSenderAddr(other.m_strSenderAddr),
      m_nSenderPort(other.m_nSenderPort) {}

// Takes over the settings only; a socket already open in this object stays open and bound as it
// was.
Xe_UdpSocket& Xe_UdpSocket::operator=(const Xe_UdpSocket& other) {
    if (this == &other) return *this;
    m_nLastError = other.m_nLastError;
    m_nPort = other.m_nPort;
    m_nMaxPacket = other.m_nMaxPacket;
    m_nTargetPort = other.m_nTargetPort;
    m_strTargetAddr = other.m_strTargetAddr;
    m_strSenderAddr = other.m_strSenderAddr;
    m_nSenderPort = other.m_nSenderPort;
    return *this;
}

Xe_UdpSocket::~Xe_UdpSocket() {
    _clear_target_addr();
    _clear_sender_info();
    Close();
}

int Xe_UdpSocket::_socket_error() {
    // Has to run right after the failing call, before another socket call replaces the thread's
    // error.
    m_nLastError = WSAGetLastError();
    return -1;
}

void Xe_UdpSocket::InitWSA() {
    WSADATA data;
    m_nLastError = WSAStartup(MAKEWORD(2, 0), &data);
}

void Xe_UdpSocket::_clear_target_addr() {
    m_strTargetAddr.Empty();
    m_nTargetPort = -1;
}

void Xe_UdpSocket::_clear_sender_info() {
    m_strSenderAddr.Empty();
    m_nSenderPort = -1;
}

int Xe_UdpSocket::Close() {
    if (m_hSocket == INVALID_SOCKET) return 0;
    const int rc = closesocket(m_hSocket);
    m_hSocket = INVALID_SOCKET;
    if (rc != 0) _socket_error();
    return rc;
}

// A fresh UDP socket bound to address and port (host byte order).
int Xe_UdpSocket::OpenSocket(int port, DWORD address) {
    Close();
    const SOCKET s = xe_class::OpenSocket(AF_INET, SOCK_DGRAM, 0);
    if (s == INVALID_SOCKET) return _socket_error();
    m_hSocket = s;
    SOCKADDR_IN at{};
    at.sin_family = AF_INET;
    at.sin_port = winsock::htons((uint16_t)port);
    at.sin_addr.s_addr = winsock::htonl(address);
    if (winsock::bind(s, reinterpret_cast<const SOCKADDR*>(&at), sizeof(at)) != 0) {
        // The bind error is stored before Close, since closesocket could replace the thread's
        // error.
        _socket_error();
        Close();
        return -1;
    }
    return 0;
}

int Xe_UdpSocket::CreateServerPort(int port, DWORD address) {
    if (port < 0 || port > 65535) {
        m_nLastError = WSAEINVAL;
        return -1;
    }
    SetPortW(port);
    if (OpenSocket(port, address) != 0) return -1;
    SOCKADDR_IN at{};
    int size = sizeof(at);
    // Port 0 lets the system pick a free port, so the bound number is read back. If that fails,
    // m_nPort keeps the requested value.
    if (winsock::getsockname(m_hSocket, reinterpret_cast<SOCKADDR*>(&at), &size) == 0)
        m_nPort = winsock::ntohs(at.sin_port);
    return 0;
}

// Sets no peer on the socket itself: the target is only stored for later sends. A port of 0 or
// less keeps the earlier target port, as SetTargetPort ignores it.
int Xe_UdpSocket::Connect(Xe_WString address, int port) {
    SetTargetAddr(address);
    SetTargetPort(port);
    return OpenSocket(0, INADDR_ANY);
}

int Xe_UdpSocket::SendTo(const Xe_Buffer& data, int length, const SOCKADDR_IN& to) {
    const char* bytes = data;
    // A null data pointer is replaced by an empty string, so that a datagram of length 0 still has
    // a valid address.
    const int n = winsock::sendto(m_hSocket, bytes ? bytes : "", length, 0,
                                  reinterpret_cast<const SOCKADDR*>(&to), sizeof(to));
    return n < 0 ? _socket_error() : n;
}

int Xe_UdpSocket::SendPacket(const Xe_Buffer& data, int length) {
    const int total = data.GetLength();
    // A negative or too large length means the whole buffer: with 10 bytes held, both -1 and 50
    // send 10.
    if (length < 0 || length > total) length = total;
    if (m_hSocket == INVALID_SOCKET) {
        m_nLastError = WSAENOTSOCK;
        return -1;
    }
    if (length > m_nMaxPacket) {
        m_nLastError = WSAEMSGSIZE;
        return -1;
    }
    // An unset target port would send to port 65535.
    if (m_nTargetPort <= 0) {
        m_nLastError = WSAEDESTADDRREQ;
        return -1;
    }
    SOCKADDR_IN to;
    // The stored text is resolved again for each packet, so a host name can cost a lookup on every
    // send.
    const int rc = xe_class::MakeSocketAddr(m_strTargetAddr, m_nTargetPort, to);
    if (rc != 0) {
        m_nLastError = rc;
        return -1;
    }
    return SendTo(data, length, to);
}

int Xe_UdpSocket::SendPacket(const Xe_Buffer& data, const void* address) {
    if (m_hSocket == INVALID_SOCKET) {
        m_nLastError = WSAENOTSOCK;
        return -1;
    }
    if (!address) {
        m_nLastError = WSAEFAULT;
        return -1;
    }
    if (data.GetLength() > m_nMaxPacket) {
        m_nLastError = WSAEMSGSIZE;
        return -1;
    }
    SOCKADDR_IN to;
    // The caller's pointer must lead to a complete SOCKADDR_IN; copying it makes no demand on its
    // alignment. The stored target is neither used nor changed.
    std::memcpy(&to, address, sizeof(to));
    return SendTo(data, data.GetLength(), to);
}

// The new target stays in force for later sends that name none.
int Xe_UdpSocket::SendPacket(const Xe_Buffer& data, Xe_WString address, int port) {
    SetTargetAddr(address);
    SetTargetPort(port);
    return SendPacket(data, -1);
}

// The timeout is in seconds; 0 or less skips the poll and leaves any waiting to recvfrom. Returns
// the byte count, which is 0 for an empty datagram, or -1.
int Xe_UdpSocket::RecvPacket(Xe_Buffer& out, int timeout, int keepSender) {
    out.Empty();
    if (m_hSocket == INVALID_SOCKET) {
        m_nLastError = WSAENOTSOCK;
        return -1;
    }
    if (timeout > 0) {
        WSAPOLLFD p{m_hSocket, POLLRDNORM, 0};
        const int n = WSAPoll(&p, 1, xe_class::WaitMilliseconds(timeout));
        if (n < 0) return _socket_error();
        if (n == 0) {
            // A poll that runs out is not a socket failure and sets no error, so the timeout code
            // is supplied here.
            m_nLastError = WSAETIMEDOUT;
            return -1;
        }
    }
    // No datagram is longer than 65535 bytes, whatever the maximum says.
    const int room = m_nMaxPacket < 65536 ? m_nMaxPacket : 65536;
    BYTE* p = out.GetSafeBuffer(room);
    if (!p) {
        m_nLastError = WSAENOBUFS;
        return -1;
    }
    SOCKADDR_IN from{};
    int size = sizeof(from);
    const int n = winsock::recvfrom(m_hSocket, reinterpret_cast<char*>(p), room, 0,
                                    reinterpret_cast<SOCKADDR*>(&from), &size);
    if (n <= 0) {
        out.Empty();
        if (n < 0) return _socket_error();
    } else {
        out.SetSize(n);
        p[n] = 0;
    }
    // An empty datagram has a sender too, so this also runs for n equal to 0; failures have
    // returned above.
    if (keepSender) {
        m_strSenderAddr = xe_class::DottedAddress(from);
        m_nSenderPort = winsock::ntohs(from.sin_port);
    }
    return n;
}

int Xe_UdpSocket::SetPortW(int port) {
    // A negative port changes nothing, which makes the call a plain query. Port 0 is stored but
    // reported as -1.
    if (port >= 0) m_nPort = port;
    return m_nPort > 0 ? m_nPort : -1;
}

int Xe_UdpSocket::SetTargetPort(int port) {
    if (port > 0) m_nTargetPort = port;
    return m_nTargetPort > 0 ? 0 : -1;
}

int Xe_UdpSocket::SetTargetAddr(Xe_WString address) {
    m_strTargetAddr = address;
    return 0;
}

void Xe_UdpSocket::SetMaxPacketSize(int size) {
    m_nMaxPacket = size < MIN_MAX_PACKET ? MIN_MAX_PACKET : size;
}
