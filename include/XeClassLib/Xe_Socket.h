// Xe_Socket: a blocking TCP socket with a connect time-out and retries, line-wise
// and exact-length receiving, whole-buffer sending and a length-prefixed frame;
// Xe_UdpSocket: a UDP socket for a server port or for a client with a target;
// Xe_Ping: an ICMP echo.
//
// IPv4 only. Every failure keeps the Windows socket error number of the moment in
// the object (10060 for a wait that ran out) and gives a negative result; nothing
// throws and nothing is reported elsewhere. Time-outs are seconds of real time
// (0: no limit), except Xe_Ping's, which are microseconds. Winsock (the layer's,
// xeport/winsock.h) is started on demand and never stopped here.
//
// The frame of SendData and RecvData, big-endian: a 4-byte payload length L (a
// receiver refuses L above FRAME_LIMIT), a 2-byte flag word (RecvAllData reads on
// while it is non-zero), then L bytes of payload.
#pragma once

#include <xeport/winsock.h>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_WString.h"

class XE_CLASS_API Xe_Socket {
public:
    static constexpr DWORD FRAME_LIMIT = 0xA00000;
    // The largest piece SendPacket hands to one send.
    static constexpr int SEND_PIECE = 65536;

    Xe_Socket();
    // Copies share the handle: one of them must Detach before either closes it.
    Xe_Socket(const Xe_Socket& other) = default;
    Xe_Socket& operator=(const Xe_Socket& other) = default;
    // Closes an open socket.
    ~Xe_Socket();

    // A handle that differs from the own one: the own socket is closed and the
    // other handle taken (it is not duplicated).
    void Attach(SOCKET handle);
    void Attach(const Xe_Socket& other);
    // The handle, forgotten by the object.
    SOCKET Detach();

    // Opens a TCP socket and connects to host (a dotted address or a name, in the
    // locale code page) within timeout seconds, up to tries times (0 or less: 1),
    // each attempt on a fresh socket. 0, or -1 with the socket closed. An object
    // that is already open gives -1 (error WSAEISCONN).
    int Connect(const WCHAR* host, int port, int tries, int timeout);
    // A blocking connect, tried up to tries times while it fails with 10051, 10060
    // or 10061, each retry on a fresh socket (a socket is opened when none is).
    // Any other error, a name that does not resolve, or the last failed try close
    // the socket and give -1; 0 on success.
    int _Connect(const WCHAR* host, int port, int tries);
    // One attempt within timeout seconds (0: no limit); tries is not used. A socket
    // is opened when none is. A time-out gives -1 with the socket left open and the
    // connect pending, so that a further call waits on the same connection; any
    // other failure closes the socket. 0 once connected (back in blocking mode).
    int ConnectToWSA(const WCHAR* host, int port, int tries, int timeout);

    // A listening TCP server socket on address (host byte order, e.g.
    // INADDR_LOOPBACK or INADDR_ANY) and port, with SO_REUSEADDR, SO_KEEPALIVE and
    // SO_LINGER on for lingerSeconds, backlog 48. 0, or -1 with the socket closed.
    int Create(int port, DWORD address, int lingerSeconds);
    // A connection (its handle, for Attach of another object) with the peer's
    // dotted address in peer; INVALID_SOCKET on failure.
    SOCKET Accept(Xe_WString& peer);
    // Closes the socket under one process-wide lock and forgets the handle.
    void Close();

    // One byte at a time up to a line feed (kept) or max bytes, each wait bounded
    // by timeout seconds. The count; 0 for max of 0 or less; when the peer closes,
    // the bytes received so far; -1 on a time-out (10060) or an error. out always
    // holds what arrived.
    int RecvLine(Xe_Buffer& out, int max, int timeout);
    // Exactly size bytes, each wait bounded by timeout seconds. size; 0 for size
    // below 1; when the peer closes, the bytes received so far; -1 on a time-out
    // (10060) or a receive error; -2 when the wait itself fails. out holds what
    // arrived.
    int RecvPacket(Xe_Buffer& out, int size, int timeout);
    // One frame: L with out holding the payload and flag set; -3 when the length
    // cannot be read, -5 for L above FRAME_LIMIT, -2 when the flag cannot be read,
    // -4 when the payload cannot be read; out is emptied on failure.
    int RecvData(Xe_Buffer& out, unsigned short& flag, int timeout);
    // Frames while their flag is non-zero, their payloads appended to out: out's
    // length, or the first failure (out emptied). A message that would pass the
    // message limit of the class library's settings (Xe_ClassSettings.h) gives -5.
    int RecvAllData(Xe_Buffer& out, int timeout);

    // The first length bytes (all when negative, at most the buffer's) in pieces
    // of at most SEND_PIECE bytes: 0, or -1 when a send fails or sends nothing.
    int SendPacket(const Xe_Buffer& data, int length);
    // One frame of the first length bytes (all when negative): 0 or -1.
    int SendData(const Xe_Buffer& data, unsigned short flag, int length);
    // One frame of length bytes; sends nothing and gives 0 for a null pointer or a
    // negative length; -1 when sending fails.
    int SendData(const unsigned char* data, unsigned short flag, int length);

    SOCKET GetHandle() const { return m_hSocket; }
    int IsOpen() const { return m_hSocket != INVALID_SOCKET; }
    int GetLastError() const { return m_nLastError; }

protected:
    // Creates the socket (-1 when one is open); starts Winsock (2.0) and tries once
    // more when it is not started; SO_RCVBUF 8192. 0 or -1.
    int open(int type, int family, int protocol);

private:
    int SocketError();
    // 1 readable, 0 time-out (10060 stored), -1 the wait failed.
    int WaitReadable(int timeout);
    int Attempt(const WCHAR* host, int port, int timeout);

    SOCKET m_hSocket;
    int m_nLastError;
};

class XE_CLASS_API Xe_UdpSocket {
public:
    static constexpr int DEFAULT_MAX_PACKET = 40960;
    static constexpr int MIN_MAX_PACKET = 128;

    Xe_UdpSocket();
    // A copy takes the ports, the packet size and the addresses, but no socket: a
    // handle belongs to one object, which closes it.
    Xe_UdpSocket(const Xe_UdpSocket& other);
    Xe_UdpSocket& operator=(const Xe_UdpSocket& other);
    // Clears target and sender, closes.
    virtual ~Xe_UdpSocket();

    // The own port (SetPortW), a UDP socket bound to it on address (host byte
    // order; every local address by default). After binding port 0 the own port
    // is the one the system chose. An open socket is closed first. 0, or -1 with
    // the socket closed.
    int CreateServerPort(int port, DWORD address = xeport::ws::InaddrAny);
    // Records target address and port and opens a UDP socket on an ephemeral port.
    // An open socket is closed first. 0 or -1.
    int Connect(Xe_WString address, int port);

    // To the recorded target, resolved on every call: the first length bytes (all
    // when negative, at most the buffer's). The bytes sent, or -1 without a socket,
    // without a target port, or when the length exceeds the maximum packet size
    // (nothing sent then).
    int SendPacket(const Xe_Buffer& data, int length);
    // The whole buffer to a socket address (a SOCKADDR_IN): the bytes sent, or -1
    // without a socket, for a null address or above the maximum.
    int SendPacket(const Xe_Buffer& data, const void* address);
    // Records the target, then sends the whole buffer to it.
    int SendPacket(const Xe_Buffer& data, Xe_WString address, int port);
    // One datagram of up to the maximum packet size (a longer one gives -1 with
    // 10040). With timeout above 0 waits that long (not ready: -1 with 10060). With
    // keepSender, records the sender's dotted address and port. The length or -1;
    // -1 without a socket.
    int RecvPacket(Xe_Buffer& out, int timeout, int keepSender);

    // A port of 0 or more becomes the own port; the own port when above 0, else -1.
    int SetPortW(int port);
    // A port above 0 becomes the target; 0 when a target port is set, else -1.
    int SetTargetPort(int port);
    int SetTargetAddr(Xe_WString address);
    // At least MIN_MAX_PACKET.
    void SetMaxPacketSize(int size);

    Xe_WString GetTargetAddr() const { return m_strTargetAddr; }
    Xe_WString GetSenderAddr() const { return m_strSenderAddr; }
    int GetTargetPort() const { return m_nTargetPort; }
    int GetSenderPort() const { return m_nSenderPort; }
    int GetPort() const { return m_nPort; }
    int GetMaxPacketSize() const { return m_nMaxPacket; }
    SOCKET GetHandle() const { return m_hSocket; }
    int GetLastError() const { return m_nLastError; }

    // Closes the handle and forgets it: the close result (0 when none was open).
    int Close();
    // Starts Winsock (2.0) and keeps its result as the error.
    void InitWSA();
    // Keeps the thread's last socket error; -1.
    int _socket_error();

protected:
    void _clear_target_addr();
    void _clear_sender_info();

private:
    int OpenSocket(int port, DWORD address);
    int SendTo(const Xe_Buffer& data, int length, const SOCKADDR_IN& to);

    SOCKET m_hSocket;
    int m_nLastError;
    int m_nPort;
    int m_nMaxPacket;
    int m_nTargetPort;
    Xe_WString m_strTargetAddr;
    Xe_WString m_strSenderAddr;
    int m_nSenderPort;
};

// Sends count ICMP echo requests to host (a dotted address or a name) and waits
// up to timeout microseconds (0: no limit) for each reply. 0; -1 Winsock could not
// start; -2 the host does not resolve; -3 no ICMP socket; -4 its options could
// not be set; -5 a wait failed or ran out; -6 a receive failed or the answer was
// not an echo reply of ours.
XE_CLASS_API int Xe_Ping(const char* host, int count, int timeout);
