#include "XeClassLib/Xe_Socket.h"

#include <charconv>
#include <chrono>
#include <cstring>

#include <xeport/clock.h>
#include <xeport/threadid.h>

#include "classlib/system/Xe_SocketUtil.h"

namespace {

constexpr int kEchoSize = 64;
constexpr int kReplyRead = 100;
constexpr BYTE kEchoReply = 0;
constexpr BYTE kEchoRequest = 8;

// The Internet checksum (RFC 1071) of an even number of bytes; stored as it
// comes out, it reads right in network order.
uint16_t InternetChecksum(const BYTE* p, int n) {
    uint32_t sum = 0;
    for (int i = 0; i + 1 < n; i += 2) {
        uint16_t word;
        std::memcpy(&word, p + i, 2);
        sum += word;
    }
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return (uint16_t)~sum;
}

// The echo request of one round: identifier and sequence little-endian, the tick
// count's decimal text (as a 32-bit signed value, cut to 8 bytes, zero-padded),
// then the filler k - 8 at offset k.
void BuildEcho(BYTE* packet, const BYTE ident[2], int sequence, DWORD tick) {
    std::memset(packet, 0, kEchoSize);
    packet[0] = kEchoRequest;
    packet[4] = ident[0];
    packet[5] = ident[1];
    packet[6] = (BYTE)(sequence & 0xFF);
    packet[7] = (BYTE)((sequence >> 8) & 0xFF);
    char text[16];
    const auto done = std::to_chars(text, text + sizeof(text), (LONG)tick);
    const size_t length = (size_t)(done.ptr - text);
    std::memcpy(packet + 8, text, length < 8 ? length : 8);
    for (int k = 16; k < kEchoSize; ++k) packet[k] = (BYTE)(k - 8);
    const uint16_t sum = InternetChecksum(packet, kEchoSize);
    std::memcpy(packet + 2, &sum, 2);
}

// An ICMP socket: the unprivileged datagram kind where the system allows it,
// else a raw one. The datagram kind answers without the IP header, and the
// system puts its own identifier in the requests; it is bound to the one the
// process would use, and told apart from it only when that one is taken.
struct IcmpSocket {
    SOCKET handle = INVALID_SOCKET;
    bool raw = false;
    BYTE ident[2] = {0, 0};

    ~IcmpSocket() {
        if (handle != INVALID_SOCKET) closesocket(handle);
    }

    bool Open() {
        const DWORD pid = GetCurrentProcessId();
        ident[0] = (BYTE)(pid & 0xFF);
        ident[1] = (BYTE)((pid >> 8) & 0xFF);
        handle = xe_class::OpenSocket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
        if (handle == INVALID_SOCKET) {
            handle = xe_class::OpenSocket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
            raw = handle != INVALID_SOCKET;
            return raw;
        }
        SOCKADDR_IN at{};
        at.sin_family = AF_INET;
        std::memcpy(&at.sin_port, ident, 2);
        if (winsock::bind(handle, reinterpret_cast<const SOCKADDR*>(&at), sizeof(at)) != 0) {
            at.sin_port = 0;
            winsock::bind(handle, reinterpret_cast<const SOCKADDR*>(&at), sizeof(at));
        }
        int size = sizeof(at);
        if (winsock::getsockname(handle, reinterpret_cast<SOCKADDR*>(&at), &size) == 0)
            std::memcpy(ident, &at.sin_port, 2);
        return true;
    }
};

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One reply for the request just sent: 0, -5 when the wait fails or runs out,
// -6 for a failed receive or an answer that is not our echo reply. A raw socket
// also sees the request itself when the host is this one; that is passed over.
int AwaitReply(const IcmpSocket& icmp, int timeoutUs) {
    const int64_t waitMs = timeoutUs > 0 ? ((int64_t)timeoutUs + 999) / 1000 : -1;
    const int64_t deadline = NowMs() + (waitMs > 0 ? waitMs : 0);
    for (;;) {
        int wait = -1;
        if (waitMs > 0) {
            const int64_t left = deadline - NowMs();
            wait = left > 0 ? (int)left : 0;
        }
        WSAPOLLFD p{icmp.handle, POLLRDNORM, 0};
        if (WSAPoll(&p, 1, wait) <= 0) return -5;
        BYTE reply[kReplyRead];
        const int n = winsock::recv(icmp.handle, reinterpret_cast<char*>(reply), kReplyRead, 0);
        if (n < 0) return -6;
        const int at = icmp.raw ? (n > 0 ? (reply[0] & 0x0F) * 4 : 0) : 0;
        if (n < at + 8) return -6;
        const BYTE* icmpHead = reply + at;
        const bool ours = icmpHead[4] == icmp.ident[0] && icmpHead[5] == icmp.ident[1];
        if (icmp.raw && ours && icmpHead[0] == kEchoRequest) continue;
        return icmpHead[0] == kEchoReply && ours ? 0 : -6;
    }
}

} // namespace

int Xe_Ping(const char* host, int count, int timeout) {
    static const int started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(1, 1), &data);
    }();
    if (started != 0) return -1;
    SOCKADDR_IN to;
    if (xe_class::MakeSocketAddr(host, 0, to) != 0) return -2;
    IcmpSocket icmp;
    if (!icmp.Open()) return -3;
    // Both options off: nothing asks for socket debugging or for bypassing routing.
    const int off = 0;
    const char* value = reinterpret_cast<const char*>(&off);
    if (winsock::setsockopt(icmp.handle, SOL_SOCKET, SO_DEBUG, value, sizeof(off)) != 0 ||
        winsock::setsockopt(icmp.handle, SOL_SOCKET, SO_DONTROUTE, value, sizeof(off)) != 0)
        return -4;
    for (int round = 0; round < count; ++round) {
        BYTE packet[kEchoSize];
        BuildEcho(packet, icmp.ident, round, GetTickCount());
        // A request that cannot go out would leave the wait for its reply unbounded.
        if (winsock::sendto(icmp.handle, reinterpret_cast<const char*>(packet), kEchoSize, 0,
                            reinterpret_cast<const SOCKADDR*>(&to), sizeof(to)) != kEchoSize)
            return -5;
        const int rc = AwaitReply(icmp, timeout);
        if (rc != 0) return rc;
    }
    return 0;
}
