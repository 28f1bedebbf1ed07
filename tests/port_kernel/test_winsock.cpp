// The layer's Winsock: Windows' started state, Windows' error numbers for errno
// values, and the datagram cut to the buffer. Loopback only.
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <xeport/winsock.h>

namespace {

TEST(Winsock, ErrorNumbersOfErrno) {
    const struct {
        int error, wsa;
    } rows[] = {
        {0, 0},
        {ENETUNREACH, WSAENETUNREACH},
        {ETIMEDOUT, WSAETIMEDOUT},
        {ECONNREFUSED, WSAECONNREFUSED},
        {EAGAIN, WSAEWOULDBLOCK},
        {EINPROGRESS, WSAEINPROGRESS},
        {EADDRINUSE, WSAEADDRINUSE},
        {EPIPE, WSAECONNRESET},
        {EBADF, WSAENOTSOCK},
        {ENOENT, WSASYSCALLFAILURE},
    };
    for (const auto& r : rows) EXPECT_EQ(r.wsa, xeport::WsaErrorFromErrno(r.error)) << r.error;
}

TEST(Winsock, SocketsOnlyWhileStarted) {
    // Whatever earlier code started stays started; only this test's own start and
    // cleanup are matched.
    WSADATA data;
    EXPECT_EQ(WSAEFAULT, WSAStartup(MAKEWORD(2, 0), nullptr));
    EXPECT_EQ(WSAVERNOTSUPPORTED, WSAStartup(MAKEWORD(1, 0), &data));
    while (WSACleanup() == 0) {
    }
    EXPECT_EQ(WSANOTINITIALISED, WSAGetLastError());
    EXPECT_EQ(INVALID_SOCKET, winsock::socket(AF_INET, SOCK_DGRAM, 0));
    EXPECT_EQ(WSANOTINITIALISED, WSAGetLastError());
    EXPECT_EQ(nullptr, winsock::gethostbyname("127.0.0.1"));

    ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 0), &data));
    EXPECT_EQ(MAKEWORD(2, 0), data.wVersion);
    const SOCKET s = winsock::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(INVALID_SOCKET, s);
    const hostent* h = winsock::gethostbyname("127.0.0.1");
    ASSERT_NE(nullptr, h);
    in_addr a;
    std::memcpy(&a, h->h_addr_list[0], sizeof(a));
    EXPECT_EQ(htonl(INADDR_LOOPBACK), a.s_addr);
    EXPECT_EQ(0, closesocket(s));
    EXPECT_EQ(0, WSACleanup());
}

// A datagram longer than the buffer fills it and fails with WSAEMSGSIZE.
TEST(Winsock, CutDatagramIsMsgSize) {
    WSADATA data;
    ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &data));
    const SOCKET r = winsock::socket(AF_INET, SOCK_DGRAM, 0);
    const SOCKET w = winsock::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, winsock::bind(r, reinterpret_cast<sockaddr*>(&at), sizeof(at)));
    int size = sizeof(at);
    ASSERT_EQ(0, winsock::getsockname(r, reinterpret_cast<sockaddr*>(&at), &size));
    ASSERT_EQ(6, winsock::sendto(w, "abcdef", 6, 0, reinterpret_cast<sockaddr*>(&at), sizeof(at)));
    WSAPOLLFD p{r, POLLRDNORM, 0};
    ASSERT_EQ(1, WSAPoll(&p, 1, 5000));
    char buffer[4] = {};
    EXPECT_EQ(SOCKET_ERROR, winsock::recv(r, buffer, 4, 0));
    EXPECT_EQ(WSAEMSGSIZE, WSAGetLastError());
    EXPECT_EQ(0, std::memcmp(buffer, "abcd", 4));
    closesocket(r);
    closesocket(w);
    WSACleanup();
}

} // namespace
