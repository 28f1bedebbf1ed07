/*
 * Connects, listens, and moves lines, counted packets and frames over a stream socket. A frame is
 * a big-endian 32-bit length, a big-endian 16-bit flag and the payload; a non-zero flag tells
 * RecvAllData that another frame follows. Receiving goes from RecvAllData through RecvData to
 * RecvPacket, which waits in WaitReadable and stores through RecvArea; sending goes from SendData
 * to SendPacket. The methods share m_hSocket, which is INVALID_SOCKET when none is held, and
 * m_nLastError, which success does not reset.
 */
#include "XeClassLib/Xe_Socket.h"

#include <xeport/byteorder.h>

#include <cstdint>
#include <cstring>

#include "XeClassLib/Xe_ClassSettings.h"
#include "classlib/system/Xe_SocketUtil.h"
#include "XeBaseLib/Xe_ThreadMutex.h"

namespace {

// Bytes received into out, which grows as they arrive, so a length announced by
// the peer takes memory only for the bytes that really come. Leaves out holding
// what arrived (with the zero behind it) however the receive ends.
class RecvArea {
public:
    RecvArea(Xe_Buffer& out, int total) : m_out(out), m_total(total) { m_out.Empty(); }
    ~RecvArea() {
        // Room may have allocated space before the receive failed, so an area without bytes is
        // emptied rather than sized.
        if (m_length == 0) {
            m_out.Empty();
            return;
        }
        m_out.SetSize(m_length);
        m_out.GetSafePtr(0)[m_length] = 0;
    }
    RecvArea(const RecvArea&) = delete;
    RecvArea& operator=(const RecvArea&) = delete;

    int Length() const { return m_length; }
    // Room for want more bytes, or null when the buffer cannot grow.
    BYTE* Room(int want) {
        // Capacity starts at 128 and doubles up to m_total: for a total of 1000 it goes 128, 256,
        // 512, 1000. Comparing with half the total before doubling keeps the multiplication from
        // overflowing.
        if (want > m_capacity - m_length) {
            int capacity = m_capacity < 128 ? 128 : m_capacity;
            while (capacity - m_length < want && capacity < m_total)
                capacity = capacity > m_total / 2 ? m_total : capacity * 2;
            // Takes effect only if a caller asks for more than m_total in all; both receive loops
            // below stay within it.
            if (capacity - m_length < want) capacity = m_length + want;
            BYTE* p = m_out.GetSafeBuffer(capacity);
            if (!p) return nullptr;
            m_capacity = capacity;
        }
        return m_out.GetSafePtr(m_length);
    }
    // Room only reserves; the length moves here, by the count recv really returned, so a failed
    // receive adds nothing.
    void Commit(int count) { m_length += count; }

private:
    Xe_Buffer& m_out;
    int m_total;
    int m_length = 0;
    int m_capacity = 0;
};

// Sockets are closed under this lock, made on first use.
Xe_ThreadMutex& CloseLock() {
    static Xe_ThreadMutex lock;
    return lock;
}

// Connect errors after which _Connect tries again; with others it gives up at once. Connect does
// not use this list.
bool Retried(int error) {
    return error == WSAENETUNREACH || error == WSAETIMEDOUT || error == WSAECONNREFUSED;
}

} // namespace

Xe_Socket::Xe_Socket() : m_hSocket(INVALID_SOCKET), m_nLastError(0) {}

Xe_Socket::~Xe_Socket() {
    if (m_hSocket != INVALID_SOCKET) Close();
}

// Takes over the handle and closes the one held before. The early return matters: closing first
// would close the very handle being attached.
void Xe_Socket::Attach(SOCKET handle) {
    if (handle == m_hSocket) return;
    Close();
    m_hSocket = handle;
}

// Both objects then hold the same handle, and each destructor closes what it holds, so one of the
// two has to Detach first.
void Xe_Socket::Attach(const Xe_Socket& other) {
    Attach(other.m_hSocket);
}

// The caller owns the returned handle; the destructor no longer closes it.
SOCKET Xe_Socket::Detach() {
    const SOCKET handle = m_hSocket;
    m_hSocket = INVALID_SOCKET;
    return handle;
}

// Returns -1 so that callers can return it directly. It has to run before Close, whose own system
// call may change the thread's last error.
int Xe_Socket::SocketError() {
    m_nLastError = WSAGetLastError();
    return -1;
}

int Xe_Socket::open(int type, int family, int protocol) {
    if (m_hSocket != INVALID_SOCKET) {
        m_nLastError = WSAEISCONN;
        return -1;
    }
    const SOCKET s = xe_class::OpenSocket(family, type, protocol);
    if (s == INVALID_SOCKET) return SocketError();
    // A refused size leaves the system's own, which serves as well.
    const int size = 8192;
    winsock::setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size),
                        sizeof(size));
    m_hSocket = s;
    return 0;
}

// Needs an object without a socket, since open refuses a second one. With tries = 3 and a host
// that refuses, three sockets are opened and closed in turn, and m_nLastError keeps the last
// failure.
int Xe_Socket::Connect(const WCHAR* host, int port, int tries, int timeout) {
    if (open(SOCK_STREAM, AF_INET, 0) != 0) return -1;
    if (tries <= 0) tries = 1;
    for (int i = 0; i < tries; ++i) {
        // A socket whose connect failed cannot be connected again: each retry
        // starts on a fresh one.
        if (i > 0 && open(SOCK_STREAM, AF_INET, 0) != 0) return -1;
        const int rc = Attempt(host, port, timeout);
        if (rc == 0) return 0;
        Close();
        if (rc == -2) break; // the address itself is unusable
    }
    return -1;
}

// A single attempt, without the Close that Connect adds. After a time-out the pending connect
// therefore stays alive, and a further call picks it up in Attempt as WSAEALREADY or WSAEISCONN.
int Xe_Socket::ConnectToWSA(const WCHAR* host, int port, int /*tries*/, int timeout) {
    return Attempt(host, port, timeout) == 0 ? 0 : -1;
}

// 0 connected; -1 failed (the socket left open only after a time-out); -2 the
// host or port is unusable (socket closed).
int Xe_Socket::Attempt(const WCHAR* host, int port, int timeout) {
    SOCKADDR_IN to;
    const int rc = xe_class::MakeSocketAddr(host, port, to);
    if (rc != 0) {
        Close();
        m_nLastError = rc;
        return -2;
    }
    if (m_hSocket == INVALID_SOCKET && open(SOCK_STREAM, AF_INET, 0) != 0) return -1;
    // Non-blocking mode makes connect return at once, so that WSAPoll and not the system decides
    // how long to wait.
    ULONG nonBlocking = 1;
    if (ioctlsocket(m_hSocket, FIONBIO, &nonBlocking) != 0) return SocketError();
    if (winsock::connect(m_hSocket, reinterpret_cast<const SOCKADDR*>(&to), sizeof(to)) != 0) {
        const int error = WSAGetLastError();
        if (error == WSAEWOULDBLOCK || error == WSAEALREADY || error == WSAEINPROGRESS) {
            WSAPOLLFD p{m_hSocket, POLLWRNORM, 0};
            const int n = WSAPoll(&p, 1, xe_class::WaitMilliseconds(timeout));
            if (n == 0) {
                m_nLastError = WSAETIMEDOUT;
                return -1;
            }
            // A socket also becomes ready when its connect has failed; only SO_ERROR tells the two
            // outcomes apart.
            int result = 0;
            int size = sizeof(result);
            if (n < 0 || winsock::getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR,
                                             reinterpret_cast<char*>(&result), &size) != 0) {
                SocketError();
                Close();
                return -1;
            }
            if (result != 0) {
                Close();
                m_nLastError = result;
                return -1;
            }
        } else if (error != WSAEISCONN) { // an earlier pending connect that completed
            Close();
            m_nLastError = error;
            return -1;
        }
    }
    // The receive and send methods rely on a blocking socket: left non-blocking, a recv without a
    // time-out would fail with WSAEWOULDBLOCK instead of waiting.
    ULONG blocking = 0;
    if (ioctlsocket(m_hSocket, FIONBIO, &blocking) != 0) {
        SocketError();
        Close();
        return -1;
    }
    return 0;
}

// Blocking variant without a time-out. The address is resolved once for all tries, and a socket
// already held serves the first try; later ones get a fresh socket, because each failure closes
// the old one.
int Xe_Socket::_Connect(const WCHAR* host, int port, int tries) {
    SOCKADDR_IN to;
    const int rc = xe_class::MakeSocketAddr(host, port, to);
    if (rc != 0) {
        Close();
        m_nLastError = rc;
        return -1;
    }
    if (tries <= 0) tries = 1;
    for (int i = 0; i < tries; ++i) {
        if (m_hSocket == INVALID_SOCKET && open(SOCK_STREAM, AF_INET, 0) != 0) return -1;
        if (winsock::connect(m_hSocket, reinterpret_cast<const SOCKADDR*>(&to), sizeof(to)) == 0)
            return 0;
        SocketError();
        Close();
        if (!Retried(m_nLastError)) break;
    }
    return -1;
}

// Makes a listening socket. The address comes in host byte order, and port 0 lets the system
// choose one. The linger time is clamped to what USHORT holds: -5 becomes 0 and 70000 becomes
// 65535.
int Xe_Socket::Create(int port, DWORD address, int lingerSeconds) {
    if (port < 0 || port > 65535) {
        m_nLastError = WSAEINVAL;
        return -1;
    }
    if (open(SOCK_STREAM, AF_INET, IPPROTO_TCP) != 0) return -1;
    SOCKADDR_IN at{};
    at.sin_family = AF_INET;
    at.sin_port = winsock::htons((uint16_t)port);
    at.sin_addr.s_addr = winsock::htonl(address);
    const int on = 1;
    const char* one = reinterpret_cast<const char*>(&on);
    const LINGER hold{1, (USHORT)(lingerSeconds < 0       ? 0
                                  : lingerSeconds > 65535 ? 65535
                                                          : lingerSeconds)};
    // The chain stops at the first call that fails, so SocketError reads that call's error.
    // SO_REUSEADDR has to be set before bind to have an effect on it.
    if (winsock::setsockopt(m_hSocket, SOL_SOCKET, SO_REUSEADDR, one, sizeof(on)) != 0 ||
        winsock::setsockopt(m_hSocket, SOL_SOCKET, SO_KEEPALIVE, one, sizeof(on)) != 0 ||
        winsock::setsockopt(m_hSocket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hold),
                            sizeof(hold)) != 0 ||
        winsock::bind(m_hSocket, reinterpret_cast<const SOCKADDR*>(&at), sizeof(at)) != 0 ||
        winsock::listen(m_hSocket, 48) != 0) {
        SocketError();
        Close();
        return -1;
    }
    return 0;
}

// The caller owns the returned handle; it is not stored in this object, which goes on listening.
// peer is written only on success.
SOCKET Xe_Socket::Accept(Xe_WString& peer) {
    SOCKADDR_IN from{};
    int size = sizeof(from);
    const SOCKET s = winsock::accept(m_hSocket, reinterpret_cast<SOCKADDR*>(&from), &size);
    if (s == INVALID_SOCKET) {
        SocketError();
        return INVALID_SOCKET;
    }
    peer = xe_class::DottedAddress(from);
    return s;
}

void Xe_Socket::Close() {
    // The handle is tested and reset under the lock, so two threads closing the same object close
    // it once. The lock is shared by all sockets.
    Xe_MutexLock hold(CloseLock());
    if (m_hSocket == INVALID_SOCKET) return;
    closesocket(m_hSocket);
    m_hSocket = INVALID_SOCKET;
}

// Returns 1 to go on, 0 after a time-out, -1 on failure. A timeout of 0 or less skips the wait and
// leaves the blocking to recv. A closed or broken connection also counts as ready, and recv then
// reports it.
int Xe_Socket::WaitReadable(int timeout) {
    if (timeout <= 0) return 1;
    WSAPOLLFD p{m_hSocket, POLLRDNORM, 0};
    const int n = WSAPoll(&p, 1, xe_class::WaitMilliseconds(timeout));
    if (n < 0) return SocketError();
    if (n == 0) m_nLastError = WSAETIMEDOUT;
    return n == 0 ? 0 : 1;
}

// Reads byte by byte, so that nothing behind the line feed is taken from the socket: of "OK\r\nX"
// it returns 4 bytes, line feed included, and "X" waits for the next call. The time-out applies to
// each byte, not to the line. When the peer closes, the bytes so far are returned, possibly none.
int Xe_Socket::RecvLine(Xe_Buffer& out, int max, int timeout) {
    RecvArea area(out, max);
    while (area.Length() < max) {
        if (WaitReadable(timeout) <= 0) return -1;
        BYTE* p = area.Room(1);
        if (!p) {
            m_nLastError = WSAENOBUFS;
            return -1;
        }
        const int n = winsock::recv(m_hSocket, reinterpret_cast<char*>(p), 1, 0);
        if (n == 0) break;
        if (n < 0) return SocketError();
        area.Commit(1);
        if (*p == '\n') break;
    }
    return area.Length();
}

// A result below size but not negative means the peer closed early, so callers compare it with
// size. A time-out or failed receive gives -1, a failed wait -2; the time-out starts anew for each
// piece.
int Xe_Socket::RecvPacket(Xe_Buffer& out, int size, int timeout) {
    RecvArea area(out, size);
    while (area.Length() < size) {
        const int ready = WaitReadable(timeout);
        if (ready <= 0) return ready == 0 ? -1 : -2;
        const int rest = size - area.Length();
        const int want = rest < SEND_PIECE ? rest : SEND_PIECE;
        BYTE* p = area.Room(want);
        if (!p) {
            m_nLastError = WSAENOBUFS;
            return -1;
        }
        const int n = winsock::recv(m_hSocket, reinterpret_cast<char*>(p), want, 0);
        if (n == 0) break;
        if (n < 0) return SocketError();
        area.Commit(n);
    }
    return area.Length();
}

// The negative results name the part that failed: -3 the length, -5 a length above FRAME_LIMIT, -2
// the flag, -4 the payload. After -5 the flag and payload are still unread, so the next read would
// not start at a frame.
int Xe_Socket::RecvData(Xe_Buffer& out, unsigned short& flag, int timeout) {
    Xe_Buffer head;
    int result;
    if (RecvPacket(head, 4, timeout) != 4) {
        result = -3;
    } else if (const DWORD length = xeport::LoadBig32(head.GetPtr(0)); length > FRAME_LIMIT) {
        result = -5;
    } else if (RecvPacket(head, 2, timeout) != 2) {
        result = -2;
    } else {
        flag = xeport::LoadBig16(head.GetPtr(0));
        if (length == 0) {
            out.Empty();
            return 0;
        }
        if (RecvPacket(out, (int)length, timeout) == (int)length) return (int)length;
        result = -4;
    }
    out.Empty();
    return result;
}

int Xe_Socket::RecvAllData(Xe_Buffer& out, int timeout) {
    out.Empty();
    // A peer could otherwise keep sending frames with the flag set without end.
    const LONG limit = Xe_ClassSettings::Get().GetMessageLimit();
    Xe_Buffer part;
    unsigned short flag = 0;
    do {
        const int n = RecvData(part, flag, timeout);
        if (n < 0) {
            out.Empty();
            return n;
        }
        // In a do-while, continue goes to the condition: an empty frame with a non-zero flag leads
        // to the next frame, one with flag 0 ends the message.
        if (n == 0) continue;
        const LONG before = out.GetLength();
        // Compared by subtraction so the sum cannot overflow: with limit 100 and 80 bytes held, a
        // part of 30 exceeds the remaining 20.
        if (n > limit - before) {
            out.Empty();
            m_nLastError = WSAEMSGSIZE;
            return -5;
        }
        if (before == 0) {
            out = part;
            continue;
        }
        out.Append(part.GetPtr(0), n);
        // The length is the check on Append: a shorter one means the buffer could not grow.
        if (out.GetLength() != before + n) {
            out.Empty();
            m_nLastError = WSAENOBUFS;
            return -5;
        }
    } while (flag != 0);
    return out.GetLength();
}

int Xe_Socket::SendPacket(const Xe_Buffer& data, int length) {
    const int total = data.GetLength();
    if (length < 0 || length > total) length = total;
    const char* bytes = data;
    // send may take fewer bytes than offered, so the loop goes on from what was accepted. After a
    // failure the peer may already have part of the data.
    for (int sent = 0; sent < length;) {
        const int rest = length - sent;
        const int n = winsock::send(m_hSocket, bytes + sent, rest < SEND_PIECE ? rest : SEND_PIECE, 0);
        if (n < 0) return SocketError();
        if (n == 0) return -1;
        sent += n;
    }
    return 0;
}

int Xe_Socket::SendData(const Xe_Buffer& data, unsigned short flag, int length) {
    const int total = data.GetLength();
    if (length < 0 || length > total) length = total;
    // The pointer overload sends nothing for a null pointer; a non-null one makes a buffer without
    // bytes still go out as a frame of length 0.
    return SendData(data.GetPtr(0) ? data.GetPtr(0) : reinterpret_cast<const BYTE*>(""), flag,
                    length);
}

int Xe_Socket::SendData(const unsigned char* data, unsigned short flag, int length) {
    if (!data || length < 0) return 0;
    // Keeps 6 + length within int for the allocation below.
    if (length > INT32_MAX - 6) {
        m_nLastError = WSAEMSGSIZE;
        return -1;
    }
    // One buffer for head and payload, so the head never waits alone for an
    // acknowledgement.
    Xe_Buffer frame;
    BYTE* p = frame.GetSafeBuffer(6 + length);
    if (!p) {
        m_nLastError = WSAENOBUFS;
        return -1;
    }
    // Length 5 with flag 1 is sent as 00 00 00 05 00 01 and the five bytes, 11 in all. The length
    // counts the payload only, as RecvData expects.
    xeport::StoreBig32(p, (uint32_t)length);
    xeport::StoreBig16(p + 4, flag);
    if (length > 0) std::memcpy(p + 6, data, (size_t)length);
    return SendPacket(frame, -1) == 0 ? 0 : -1;
}
