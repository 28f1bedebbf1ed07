// The layer's Winsock: Windows' started state, Windows' error numbers for errno
// values, and the datagram cut to the buffer. Loopback only.
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <xeport/winsock.h>

namespace {

// Binds the socket to a loopback port the system chooses; the address it got.
SOCKADDR_IN BindLoopback(SOCKET s) {
    // The zeroed port is what asks the system to choose one. The getsockname call then overwrites
    // the structure with the port it gave, which callers use as the target address.
    SOCKADDR_IN at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = winsock::htonl(INADDR_LOOPBACK);
    // EXPECT and not ASSERT, because gtest's fatal checks compile only in functions that return
    // void.
    EXPECT_EQ(0, winsock::bind(s, reinterpret_cast<SOCKADDR*>(&at), sizeof(at)));
    int size = sizeof(at);
    EXPECT_EQ(0, winsock::getsockname(s, reinterpret_cast<SOCKADDR*>(&at), &size));
    return at;
}

TEST(Winsock, ErrorNumbersOfErrno) {
    // The pairs are not all namesakes: EPIPE reads as a reset connection, EBADF as something that
    // is not a socket, and ENOENT, which has no socket meaning, as WSASYSCALLFAILURE.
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
    // WSAStartup hands its error back as the return value, so these two checks do not go through
    // WSAGetLastError.
    EXPECT_EQ(WSAEFAULT, WSAStartup(MAKEWORD(2, 0), nullptr));
    EXPECT_EQ(WSAVERNOTSUPPORTED, WSAStartup(MAKEWORD(1, 0), &data));
    // Each successful cleanup undoes one start. Looping until one fails brings the count to zero,
    // even when code that ran before left starts open, and the checks below depend on that.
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
    const HOSTENT* h = winsock::gethostbyname("127.0.0.1");
    ASSERT_NE(nullptr, h);
    // The address bytes are in network order, hence the htonl in the comparison. The HOSTENT
    // belongs to the library and is not freed here.
    IN_ADDR a;
    std::memcpy(&a, h->h_addr_list[0], sizeof(a));
    EXPECT_EQ(winsock::htonl(INADDR_LOOPBACK), a.s_addr);
    EXPECT_EQ(0, closesocket(s));
    EXPECT_EQ(0, WSACleanup());
}

// A datagram longer than the buffer fills it and fails with WSAEMSGSIZE.
TEST(Winsock, CutDatagramIsMsgSize) {
    WSADATA data;
    ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &data));
    const SOCKET r = winsock::socket(AF_INET, SOCK_DGRAM, 0);
    const SOCKET w = winsock::socket(AF_INET, SOCK_DGRAM, 0);
    // Only the receiver needs a known address; the sender gets a port from the system on its first
    // sendto.
    SOCKADDR_IN at = BindLoopback(r);
    ASSERT_EQ(6, winsock::sendto(w, "abcdef", 6, 0, reinterpret_cast<SOCKADDR*>(&at), sizeof(at)));
    // Waiting at most five seconds makes a lost datagram fail the test, where a blocking recv
    // would hang.
    WSAPOLLFD p{r, POLLRDNORM, 0};
    ASSERT_EQ(1, WSAPoll(&p, 1, 5000));
    // Room for 4 of the 6 bytes sent: "abcd" arrives although the call reports an error.
    char buffer[4] = {};
    EXPECT_EQ(SOCKET_ERROR, winsock::recv(r, buffer, 4, 0));
    EXPECT_EQ(WSAEMSGSIZE, WSAGetLastError());
    EXPECT_EQ(0, std::memcmp(buffer, "abcd", 4));
    closesocket(r);
    closesocket(w);
    WSACleanup();
}

// Options, flags and poll events travel under Windows' numbers, and a socket's
// pending error reads as a Windows error number.
TEST(Winsock, WindowsNumbersReachTheSystem) {
    WSADATA data;
    ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &data));
    const SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(INVALID_SOCKET, s);
    const int on = 1, size = 8192;
    EXPECT_EQ(0, winsock::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, (const char*)&on, sizeof(on)));
    EXPECT_EQ(0, winsock::setsockopt(s, SOL_SOCKET, SO_RCVBUF, (const char*)&size, sizeof(size)));
    EXPECT_EQ(0, winsock::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, (const char*)&on, sizeof(on)));
    // Two different values, so that swapped fields would show when they are read back.
    const LINGER hold{1, 7};
    EXPECT_EQ(0, winsock::setsockopt(s, SOL_SOCKET, SO_LINGER, (const char*)&hold, sizeof(hold)));
    // The length goes in as the buffer size and comes back as the size written, so it must fit the
    // type before each getsockopt call.
    int value = 0, length = sizeof(value);
    ASSERT_EQ(0, winsock::getsockopt(s, SOL_SOCKET, SO_KEEPALIVE, (char*)&value, &length));
    EXPECT_NE(0, value);
    ASSERT_EQ(0, winsock::getsockopt(s, SOL_SOCKET, SO_RCVBUF, (char*)&value, &length));
    // Not an exact match, because a system may reserve more than was asked for; Linux doubles the
    // value.
    EXPECT_GE(value, size);
    ASSERT_EQ(0, winsock::getsockopt(s, SOL_SOCKET, SO_TYPE, (char*)&value, &length));
    EXPECT_EQ(SOCK_STREAM, value);
    LINGER back{};
    length = sizeof(back);
    ASSERT_EQ(0, winsock::getsockopt(s, SOL_SOCKET, SO_LINGER, (char*)&back, &length));
    EXPECT_EQ(1, back.l_onoff);
    EXPECT_EQ(7, back.l_linger);
    // An unknown option at a known level and an unknown level are told apart: WSAENOPROTOOPT for
    // the first, WSAEINVAL for the second.
    EXPECT_EQ(SOCKET_ERROR, winsock::setsockopt(s, SOL_SOCKET, 0x7777, (const char*)&on, sizeof(on)));
    EXPECT_EQ(WSAENOPROTOOPT, WSAGetLastError());
    EXPECT_EQ(SOCKET_ERROR, winsock::setsockopt(s, 12345, SO_KEEPALIVE, (const char*)&on, sizeof(on)));
    EXPECT_EQ(WSAEINVAL, WSAGetLastError());

    // A port on which nothing listens: the refusal comes back as WSAECONNREFUSED.
    const SOCKET probe = winsock::socket(AF_INET, SOCK_STREAM, 0);
    // Binding reserves a free port number and closing gives it back, so the address kept here
    // names a port without a listener.
    SOCKADDR_IN at = BindLoopback(probe);
    closesocket(probe);
    ULONG nonBlocking = 1;
    // In nonblocking mode connect returns at once, and the outcome is collected by a poll followed
    // by SO_ERROR.
    ASSERT_EQ(0, ioctlsocket(s, FIONBIO, &nonBlocking));
    if (winsock::connect(s, reinterpret_cast<SOCKADDR*>(&at), sizeof(at)) != 0) {
        // A connect still under way reads as WSAEWOULDBLOCK, not as the WSAEINPROGRESS that the
        // errno table gives for EINPROGRESS.
        EXPECT_EQ(WSAEWOULDBLOCK, WSAGetLastError());
        WSAPOLLFD p{s, POLLWRNORM, 0};
        ASSERT_EQ(1, WSAPoll(&p, 1, 5000));
        // A refused connect may show as writable, as an error or as a hang-up, so any of them will
        // do; SO_ERROR below tells the reason.
        EXPECT_NE(0, p.revents & (POLLWRNORM | POLLERR | POLLHUP));
        length = sizeof(value);
        ASSERT_EQ(0, winsock::getsockopt(s, SOL_SOCKET, SO_ERROR, (char*)&value, &length));
        EXPECT_EQ(WSAECONNREFUSED, value);
    } else {
        ADD_FAILURE() << "connected to a closed port";
    }
    closesocket(s);
    WSACleanup();
}

// A shut sending side reads as the end at the peer; a peek leaves the bytes.
TEST(Winsock, ShutdownAndPeek) {
    WSADATA data;
    ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &data));
    const SOCKET listener = winsock::socket(AF_INET, SOCK_STREAM, 0);
    SOCKADDR_IN at = BindLoopback(listener);
    ASSERT_EQ(0, winsock::listen(listener, 1));
    const SOCKET client = winsock::socket(AF_INET, SOCK_STREAM, 0);
    // The connection completes in the listener's backlog before accept is called, which lets a
    // single thread play both sides.
    ASSERT_EQ(0, winsock::connect(client, reinterpret_cast<SOCKADDR*>(&at), sizeof(at)));
    SOCKADDR_IN from{};
    int size = sizeof(from);
    const SOCKET server = winsock::accept(listener, reinterpret_cast<SOCKADDR*>(&from), &size);
    ASSERT_NE(INVALID_SOCKET, server);
    char text[INET_ADDRSTRLEN];
    ASSERT_NE(nullptr, winsock::inet_ntop(AF_INET, &from.sin_addr, text, sizeof(text)));
    EXPECT_STREQ("127.0.0.1", text);
    EXPECT_EQ(from.sin_addr.s_addr, winsock::inet_addr("127.0.0.1"));
    EXPECT_EQ(INADDR_NONE, winsock::inet_addr("no address"));

    ASSERT_EQ(3, winsock::send(client, "abc", 3, 0));
    // Shutting down after the send loses nothing: the peer first reads the three bytes and only
    // then the end.
    ASSERT_EQ(0, winsock::shutdown(client, SD_SEND));
    WSAPOLLFD p{server, POLLRDNORM, 0};
    ASSERT_EQ(1, WSAPoll(&p, 1, 5000));
    EXPECT_NE(0, p.revents & POLLRDNORM);
    char buffer[8] = {};
    // The peek and the plain read both return 3, and the next read returns 0, which marks the end
    // of the stream.
    EXPECT_EQ(3, winsock::recv(server, buffer, sizeof(buffer), MSG_PEEK));
    EXPECT_EQ(3, winsock::recv(server, buffer, sizeof(buffer), 0));
    EXPECT_EQ(0, std::memcmp(buffer, "abc", 3));
    EXPECT_EQ(0, winsock::recv(server, buffer, sizeof(buffer), 0));
    // 7 is none of SD_RECEIVE, SD_SEND and SD_BOTH, which are 0 to 2.
    EXPECT_EQ(SOCKET_ERROR, winsock::shutdown(client, 7));
    EXPECT_EQ(WSAEINVAL, WSAGetLastError());
    closesocket(server);
    closesocket(client);
    closesocket(listener);
    WSACleanup();
}

} // namespace
