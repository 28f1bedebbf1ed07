// TCP and UDP sockets and the ping, on loopback only (127.0.0.1, ports the system
// chooses). Network faults that loopback cannot produce are injected through the
// layer's call hook. Every wait is bounded.
//
// The test plays the peer with the C library's sockets, so it keeps their names.
#define XEPORT_NATIVE_SOCKET_NAMES
#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "XeClassLib/Xe_ClassSettings.h"
#include "XeClassLib/Xe_Socket.h"
#include "xe_socket_test_util.h"

namespace {

using namespace xe_test;

// A listener on loopback, a client connected to it through Xe_Socket::Connect, and
// the accepted end, where the test plays the peer.
struct Loopback {
    // The client is the object under test in most cases. The peer starts empty and takes over the
    // accepted handle through Attach.
    Xe_Socket server, client, peer;
    int port = -1;

    // Port 0 makes the system choose one, so LocalPort has to read it back before the client can
    // connect. One thread is enough for both ends, because the system completes the handshake for
    // a listening socket before Accept is called.
    Loopback() {
        EXPECT_EQ(0, server.Create(0, INADDR_LOOPBACK, 1));
        port = LocalPort(server.GetHandle());
        EXPECT_EQ(0, client.Connect(u"127.0.0.1", port, 1, 5));
        Xe_WString from;
        peer.Attach(server.Accept(from));
        EXPECT_TRUE(peer.IsOpen());
        EXPECT_TRUE(from == Xe_WString(u"127.0.0.1"));
    }
    // The ASSERT leaves only this helper when it fails, so the calling test runs on. The -1 asks
    // SendPacket for the whole buffer.
    void PeerSends(const std::string& bytes) {
        ASSERT_EQ(0, peer.SendPacket(Bytes(bytes), -1));
    }
    // Bytes sent before the close still reach the client, which sees the end of the stream only
    // after them.
    void PeerCloses() { peer.Close(); }
};

// A loopback port on which nothing listens.
int ClosedPort() {
    // Binding to port 0 reserves a free number, and since listen is not called, a later connect to
    // it is refused.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&at), sizeof(at));
    const int port = LocalPort(s);
    close(s);
    return port;
}

// Builds the wire form by hand: four bytes of length, two of flag, both with the high byte first,
// then the payload. The length is not taken from the payload, so a test can announce more than it
// sends: Frame(5, 1, "abc") gives 00 00 00 05 00 01 and then only three bytes.
std::string Frame(uint32_t length, uint16_t flag, const std::string& payload) {
    std::string f;
    // The shifts are 24, 16, 8 and 0, and the cast keeps the low byte of each.
    for (int i = 3; i >= 0; --i) f += (char)(length >> (8 * i));
    f += (char)(flag >> 8);
    f += (char)flag;
    return f + payload;
}

// ---- receiving lines and packets

TEST(Socket, RecvLineCases) {
    // RecvLine returns the number of bytes stored and stops at whichever comes first: max, a line
    // feed or the peer's close. A close is no error, so "xy" gives 2 and an empty stream gives 0.
    struct Case {
        const char* what;
        std::string sent;
        bool close;
        int max;
        int result;
        std::string got;
    } cases[] = {
        {"cut at max", "abcdefg\n", false, 5, 5, "abcde"},
        {"line feed kept", "ab\ncd", false, 10, 3, "ab\n"},
        {"peer closes", "xy", true, 10, 2, "xy"},
        {"closed at once", "", true, 10, 0, ""},
        {"max of 0", "abc\n", false, 0, 0, ""},
    };
    // Each case needs its own connection, because bytes a case leaves unread, such as "cd" after
    // "ab\n", would be read by the next one.
    for (const Case& c : cases) {
        Loopback net;
        if (!c.sent.empty()) net.PeerSends(c.sent);
        if (c.close) net.PeerCloses();
        // The old content shows that the buffer is replaced even when the result is 0.
        Xe_Buffer out = Bytes("stale");
        EXPECT_EQ(c.result, net.client.RecvLine(out, c.max, 5)) << c.what;
        EXPECT_EQ(c.got, Text(out)) << c.what;
    }
}

// The peer accepts and never sends: the wait runs out with the Winsock time-out.
TEST(Socket, ReceiveTimesOut) {
    // Two bytes without a line feed neither fill the 10 allowed nor end the line, so the
    // one-second wait has to run out.
    Loopback net;
    net.PeerSends("ab");
    const auto start = std::chrono::steady_clock::now();
    Xe_Buffer out;
    EXPECT_EQ(-1, net.client.RecvLine(out, 10, 1));
    EXPECT_EQ(WSAETIMEDOUT, net.client.GetLastError());
    EXPECT_EQ("ab", Text(out)); // what arrived stays
    // 900 ms instead of 1000 leaves room for a wait that ends slightly early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));

    // Installed only after the measured part, so the elapsed time checked above comes from a wait
    // the hook did not touch.
    CallHook quick(CallHook::QuickWaits());
    EXPECT_EQ(-1, net.client.RecvPacket(out, 4, 2));
    EXPECT_EQ(WSAETIMEDOUT, net.client.GetLastError());
    Xe_Buffer payload;
    unsigned short flag = 9;
    // -3 means that the length field did not arrive in full. RecvPacket reports the same silence
    // as -1, so the two sets of codes must not be mixed.
    EXPECT_EQ(-3, net.client.RecvData(payload, flag, 2));
    EXPECT_EQ(0, payload.GetLength());
}

TEST(Socket, RecvPacketGathersAndStops) {
    {
        Loopback net;
        const std::string data = Noise(20000);
        // Sending from a second thread lets the pieces arrive while RecvPacket is already
        // gathering. The 20000 bytes go out as six pieces of 3000 and one of 2000, since substr
        // stops at the end of the data.
        std::thread sender([&] {
            for (size_t at = 0; at < data.size(); at += 3000)
                net.peer.SendPacket(Bytes(data.substr(at, 3000)), -1);
        });
        Xe_Buffer out;
        EXPECT_EQ(20000, net.client.RecvPacket(out, 20000, 5));
        sender.join();
        EXPECT_EQ(data, Text(out));
        // The peer is still open and has nothing more to send, so this 0 comes from the requested
        // length and not from a close.
        EXPECT_EQ(0, net.client.RecvPacket(out, 0, 5));
    }
    {
        Loopback net;
        net.PeerSends("abc");
        net.PeerCloses();
        Xe_Buffer out;
        // A close before the requested length gives the short count, so a caller has to compare
        // the result with what was asked for.
        EXPECT_EQ(3, net.client.RecvPacket(out, 10, 5));
        EXPECT_EQ("abc", Text(out));
    }
    {
        // The wait itself fails.
        Loopback net;
        CallHook fail(CallHook::FailFirst(WsaCall::Poll, WSAENETDOWN));
        Xe_Buffer out;
        // A failed wait gives -2, while a time-out or a failed receive gives -1. GetLastError
        // tells those last two apart.
        EXPECT_EQ(-2, net.client.RecvPacket(out, 10, 5));
        EXPECT_EQ(WSAENETDOWN, net.client.GetLastError());
    }
    {
        // A receive error.
        Loopback net;
        net.PeerSends("abc");
        // The data is sent before the hook is installed, so the wait succeeds and the failure
        // falls on the receive itself.
        CallHook fail(CallHook::FailFirst(WsaCall::Recv, WSAECONNRESET));
        Xe_Buffer out;
        EXPECT_EQ(-1, net.client.RecvPacket(out, 3, 5));
        EXPECT_EQ(WSAECONNRESET, net.client.GetLastError());
    }
}

// ---- frames

TEST(Socket, RecvDataFrames) {
    // The negative results tell where a frame broke off: -3 in the length, -2 in the flag, -4 in
    // the payload, and -5 for a length above FRAME_LIMIT. The length is read first, so two bytes
    // give -3 and five bytes (length whole, flag halved) give -2.
    struct Case {
        const char* what;
        std::string sent;
        int result;
        unsigned short flag;
        std::string payload;
    } cases[] = {
        {"one frame", std::string("\0\0\0\3\0\1ABC", 9), 3, 1, "ABC"},
        {"empty payload", Frame(0, 7, ""), 0, 7, ""},
        {"length above the limit", Frame(Xe_Socket::FRAME_LIMIT + 1, 0, "x"), -5, 0, ""},
        {"length cut", std::string("\0\0", 2), -3, 0, ""},
        {"flag cut", Frame(3, 0, "").substr(0, 5), -2, 0, ""},
        {"payload cut", Frame(5, 1, "abc"), -4, 0, ""},
    };
    for (const Case& c : cases) {
        Loopback net;
        net.PeerSends(c.sent);
        // The close ends a cut frame at once; with the peer left open, those cases would sit out
        // the five-second wait.
        net.PeerCloses();
        Xe_Buffer out = Bytes("stale");
        unsigned short flag = 0;
        EXPECT_EQ(c.result, net.client.RecvData(out, flag, 5)) << c.what;
        EXPECT_EQ(c.payload, Text(out)) << c.what;
        // In the failing rows the flag is only a filler, so it is compared for whole frames alone.
        if (c.result >= 0) {
            EXPECT_EQ(c.flag, flag) << c.what;
        }
    }
}

TEST(Socket, SendDataAndRecvAllData) {
    // RecvAllData joins payloads until a frame with flag 0. Here the flags are 1, 2, 3 and 0 with
    // payloads of 5, 4, 0 and 2 bytes, which makes 11. The empty frame adds nothing and does not
    // end the message, because its flag is not 0.
    Loopback net;
    const Xe_Buffer whole = Bytes("hello");
    EXPECT_EQ(0, net.peer.SendData(whole, 1, -1));
    EXPECT_EQ(0, net.peer.SendData(reinterpret_cast<const BYTE*>(" wor"), 2, 4));
    EXPECT_EQ(0, net.peer.SendData(Xe_Buffer(), 3, -1)); // an empty frame goes too
    EXPECT_EQ(0, net.peer.SendData(whole, 0, 2));
    // Nothing is sent for a null pointer or a negative length.
    EXPECT_EQ(0, net.peer.SendData(nullptr, 1, 5));
    // With a raw pointer -1 cannot stand for the whole content, as it does in the overload that
    // takes a buffer.
    EXPECT_EQ(0, net.peer.SendData(whole.GetPtr(0), 1, -1));
    Xe_Buffer out;
    EXPECT_EQ(11, net.client.RecvAllData(out, 5));
    EXPECT_EQ("hello worhe", Text(out));

    // A failure in the middle leaves nothing.
    EXPECT_EQ(0, net.peer.SendData(whole, 1, -1));
    // The first frame is complete and flagged 1, so five bytes are already gathered when the
    // second announces nine, delivers three and closes. The whole message is dropped with the code
    // of a cut payload.
    net.PeerSends(Frame(9, 0, "abc"));
    net.PeerCloses();
    out = Bytes("stale");
    EXPECT_EQ(-4, net.client.RecvAllData(out, 5));
    EXPECT_EQ(0, out.GetLength());
}

// A peer that sends frames flagged "more" without end is stopped at the limit.
TEST(Socket, RecvAllDataKeepsToTheMessageLimit) {
    // The limit is shared through the settings object, so it has to be put back at the end or
    // later tests would run with 10 bytes. Only EXPECT checks stand in between, so a failed one
    // does not skip that step.
    Xe_ClassSettings& settings = Xe_ClassSettings::Get();
    EXPECT_EQ(256 * 1024 * 1024, settings.GetMessageLimit());
    const LONG before = settings.SetMessageLimit(10);
    Loopback net;
    // Two payloads make 8 bytes and fit into 10; the third would make 12. The result is the same
    // -5 that a single oversized frame gives.
    for (int i = 0; i < 3; ++i) net.peer.SendData(Bytes("abcd"), 1, -1);
    net.peer.SendData(Bytes("x"), 0, -1);
    Xe_Buffer out;
    EXPECT_EQ(-5, net.client.RecvAllData(out, 5));
    EXPECT_EQ(0, out.GetLength());
    settings.SetMessageLimit(before);
}

// Large sends go in pieces of at most 64 KiB.
TEST(Socket, SendPacketInPieces) {
    Loopback net;
    // The hook also runs for calls made by the reader thread, so the list is guarded, and the
    // handle check keeps only the client's sends.
    std::mutex m;
    std::vector<int> pieces;
    CallHook hook([&](WsaCall call, SOCKET s, const void*, int* amount) {
        if (call == WsaCall::Send && s == net.client.GetHandle()) {
            std::lock_guard<std::mutex> lock(m);
            pieces.push_back(*amount);
        }
        // 0 lets the real call go ahead.
        return 0;
    });
    const std::string data = Noise(200000, 3);
    Xe_Buffer got;
    // The reader has to run alongside the send: 200000 bytes may not fit into the socket buffers,
    // and the sender would then wait for room that nobody makes.
    std::thread reader([&] { net.peer.RecvPacket(got, 200000, 10); });
    EXPECT_EQ(0, net.client.SendPacket(Bytes(data), -1));
    reader.join();
    EXPECT_EQ(data, Text(got));
    // 200000 is three times 65536 plus 3392, so at least four calls are needed. There may be more
    // when the system takes only part of a piece, hence no exact count.
    ASSERT_GE(pieces.size(), 4u);
    EXPECT_EQ((std::vector<int>{65536, 65536, 65536}), std::vector<int>(pieces.begin(), pieces.begin() + 3));
    for (const int n : pieces) EXPECT_LE(n, 65536);
    // The first length bytes only.
    EXPECT_EQ(0, net.client.SendPacket(Bytes("abcdef"), 3));
    Xe_Buffer three;
    EXPECT_EQ(3, net.peer.RecvPacket(three, 3, 5));
    EXPECT_EQ("abc", Text(three));
    // A failed send.
    CallHook fail(CallHook::FailFirst(WsaCall::Send, WSAECONNABORTED));
    EXPECT_EQ(-1, net.client.SendPacket(Bytes("abc"), -1));
    EXPECT_EQ(WSAECONNABORTED, net.client.GetLastError());
}

// ---- connecting

TEST(Socket, ConnectRefusedOnEveryTry) {
    const int port = ClosedPort();
    // A socket call that finds Winsock not started is made a second time, which would spoil the
    // count of three below.
    WSADATA wsa; // started already, so that only the tries make sockets
    ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 0), &wsa));
    CallHook hook;
    Xe_Socket s;
    EXPECT_EQ(-1, s.Connect(u"127.0.0.1", port, 3, 2));
    WSACleanup();
    EXPECT_EQ(WSAECONNREFUSED, s.GetLastError());
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(3, hook.Count(WsaCall::Connect));
    EXPECT_EQ(3, hook.Count(WsaCall::Socket)); // each try on a fresh socket
}

// A retry after a failed attempt reaches the listener.
TEST(Socket, ConnectRetriesAfterRetriedErrors) {
    // Both errors are worth another try. Each round has its own listener, because the connections
    // are not accepted and would add up in its queue.
    for (const int error : {WSAECONNREFUSED, WSAENETUNREACH}) {
        Xe_Socket server;
        ASSERT_EQ(0, server.Create(0, INADDR_LOOPBACK, 1));
        const int port = LocalPort(server.GetHandle());
        {
            // With a single try allowed, the injected error is final although the listener is
            // there.
            CallHook fail(CallHook::FailFirst(WsaCall::Connect, error));
            Xe_Socket s;
            EXPECT_EQ(-1, s.Connect(u"127.0.0.1", port, 1, 2));
            EXPECT_EQ(error, s.GetLastError());
        }
        {
            CallHook fail(CallHook::FailFirst(WsaCall::Connect, error));
            Xe_Socket s;
            // The first attempt fails through the hook and the second is real; the send then
            // proves that the connection can be used.
            EXPECT_EQ(0, s.Connect(u"127.0.0.1", port, 2, 2)) << error;
            EXPECT_EQ(2, fail.Count(WsaCall::Connect));
            EXPECT_EQ(0, s.SendPacket(Bytes("ok"), -1));
        }
        {
            CallHook fail(CallHook::FailFirst(WsaCall::Connect, error));
            Xe_Socket s;
            // The blocking variant takes the number of tries as its last argument and has no
            // time-out.
            EXPECT_EQ(0, s._Connect(u"127.0.0.1", port, 2)) << error;
            EXPECT_EQ(2, fail.Count(WsaCall::Connect));
        }
    }
}

TEST(Socket, BlockingConnectStopsOnOtherErrors) {
    Xe_Socket server;
    ASSERT_EQ(0, server.Create(0, INADDR_LOOPBACK, 1));
    const int port = LocalPort(server.GetHandle());
    // Unlike a refusal or an unreachable network, this error ends the attempts: three tries are
    // allowed, yet only one connect is made.
    CallHook fail(CallHook::FailFirst(WsaCall::Connect, WSAEACCES));
    Xe_Socket s;
    EXPECT_EQ(-1, s._Connect(u"127.0.0.1", port, 3));
    EXPECT_EQ(WSAEACCES, s.GetLastError());
    EXPECT_EQ(1, fail.Count(WsaCall::Connect));
    EXPECT_FALSE(s.IsOpen());
    // Refused on every try.
    CallHook count;
    // The same object can be used again after a failure, and here the refusal uses up both tries.
    EXPECT_EQ(-1, s._Connect(u"127.0.0.1", ClosedPort(), 2));
    EXPECT_EQ(WSAECONNREFUSED, s.GetLastError());
    EXPECT_EQ(2, count.Count(WsaCall::Connect));
}

// A listener whose queue is full lets the connect hang: each try runs out.
TEST(Socket, ConnectTimesOut) {
    // Set up with the system's own calls, because the queue has to be filled by hand before the
    // object under test connects.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof(at)));
    ASSERT_EQ(0, listen(listener, 0));
    const int port = LocalPort(listener);
    at.sin_port = htons((uint16_t)port);
    // These sockets stay open until the end of the test, since they are what keeps the queue full.
    std::vector<int> fillers;
    bool full = false;
    for (int i = 0; i < 8 && !full; ++i) {
        // Non-blocking, so that connect returns at once and the poll below decides whether the
        // handshake finished.
        const int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        fillers.push_back(f);
        connect(f, reinterpret_cast<sockaddr*>(&at), sizeof(at));
        pollfd p{f, POLLOUT, 0};
        // A result of 0 means the socket did not become writable within a second, so this
        // connection is the first one that hangs.
        full = poll(&p, 1, 1000) == 0; // a handshake on loopback takes far less
    }
    // Without a connection that hangs there is no time-out to test.
    if (!full) {
        for (const int f : fillers) close(f);
        close(listener);
        GTEST_SKIP() << "the system queued every connection";
    }
    CallHook quick(CallHook::QuickWaits(200));
    Xe_Socket s;
    EXPECT_EQ(-1, s.Connect(u"127.0.0.1", port, 2, 1));
    EXPECT_EQ(WSAETIMEDOUT, s.GetLastError());
    EXPECT_EQ(2, quick.Count(WsaCall::Connect));
    EXPECT_FALSE(s.IsOpen());
    // One attempt alone leaves the connect pending.
    EXPECT_EQ(-1, s.ConnectToWSA(u"127.0.0.1", port, 0, 1));
    EXPECT_EQ(WSAETIMEDOUT, s.GetLastError());
    // Connect closes its socket after the last failed try, but ConnectToWSA keeps it, so its
    // caller has to finish or close it.
    EXPECT_TRUE(s.IsOpen());
    s.Close();
    for (const int f : fillers) close(f);
    close(listener);
}

TEST(Socket, StartsWinsockAndReportsNames) {
    Xe_Socket server;
    ASSERT_EQ(0, server.Create(0, INADDR_LOOPBACK, 1));
    const int port = LocalPort(server.GetHandle());
    {
        // Winsock not started yet: it is started and the socket made again.
        CallHook fail(CallHook::FailFirst(WsaCall::Socket, WSANOTINITIALISED));
        Xe_Socket s;
        EXPECT_EQ(0, s.Connect(u"127.0.0.1", port, 1, 2));
        // One call that fails and one repeated after the start.
        EXPECT_EQ(2, fail.Count(WsaCall::Socket));
    }
    {
        // A name that does not resolve (injected: no query leaves the machine).
        CallHook fail(CallHook::FailFirst(WsaCall::Resolve, WSAHOST_NOT_FOUND, 10));
        Xe_Socket s;
        EXPECT_EQ(-1, s.Connect(u"nowhere.invalid", port, 3, 2));
        EXPECT_EQ(WSAHOST_NOT_FOUND, s.GetLastError());
        EXPECT_FALSE(s.IsOpen());
        // Neither call gets as far as connect, so the three tries allowed do not matter when the
        // name cannot be resolved.
        EXPECT_EQ(0, fail.Count(WsaCall::Connect));
        EXPECT_EQ(-1, s._Connect(u"nowhere.invalid", port, 3));
        EXPECT_EQ(WSAHOST_NOT_FOUND, s.GetLastError());
    }
    {
        // Sockets cannot be made at all.
        CallHook fail(CallHook::FailFirst(WsaCall::Socket, WSAEMFILE, 10));
        Xe_Socket s;
        EXPECT_EQ(-1, s.Connect(u"127.0.0.1", port, 1, 2));
        EXPECT_EQ(WSAEMFILE, s.GetLastError());
        EXPECT_EQ(-1, s.Create(0, INADDR_LOOPBACK, 0));
    }
    // An open object does not open again.
    Xe_Socket s;
    ASSERT_EQ(0, s.Connect(u"127.0.0.1", port, 1, 2));
    EXPECT_EQ(-1, s.Connect(u"127.0.0.1", port, 1, 2));
    // The second call is turned down even for the same address, with an error that tells it from a
    // failed connection.
    EXPECT_EQ(WSAEISCONN, s.GetLastError());
}

// The first object stays open for the whole test and so holds the port. The error must still be
// readable from the second one after its socket is gone.
TEST(Socket, CreateFailsOnATakenPort) {
    Xe_Socket a, b;
    ASSERT_EQ(0, a.Create(0, INADDR_LOOPBACK, 0));
    EXPECT_EQ(-1, b.Create(LocalPort(a.GetHandle()), INADDR_LOOPBACK, 0));
    EXPECT_EQ(WSAEADDRINUSE, b.GetLastError());
    EXPECT_FALSE(b.IsOpen());
}

TEST(Socket, AttachAndDetach) {
    Loopback net;
    Xe_Socket other;
    // Both objects now hold the same handle, not a duplicate. Detach therefore has to empty the
    // second one without closing the socket the client still uses.
    other.Attach(net.client);
    EXPECT_EQ(net.client.GetHandle(), other.GetHandle());
    const SOCKET h = other.Detach();
    EXPECT_EQ(net.client.GetHandle(), h);
    EXPECT_FALSE(other.IsOpen());
    // Attaching the own handle keeps it open.
    net.client.Attach(h);
    EXPECT_TRUE(net.client.IsOpen());
    // A real exchange shows that the handle is still usable, which IsOpen alone would not prove.
    net.PeerSends("z\n");
    Xe_Buffer out;
    EXPECT_EQ(2, net.client.RecvLine(out, 5, 5));
}

// ---- UDP

struct UdpPair {
    // The server has to be bound first, because the client needs the port the system chose as its
    // target. Both ends get the same maximum, so a test can send at the limit and receive it.
    Xe_UdpSocket server, client;
    UdpPair(int maxPacket = Xe_UdpSocket::DEFAULT_MAX_PACKET) {
        server.SetMaxPacketSize(maxPacket);
        client.SetMaxPacketSize(maxPacket);
        EXPECT_EQ(0, server.CreateServerPort(0, INADDR_LOOPBACK));
        EXPECT_GT(server.GetPort(), 0);
        EXPECT_EQ(0, client.Connect(u"127.0.0.1", server.GetPort()));
    }
};

TEST(UdpSocket, DefaultsAndSetters) {
    Xe_UdpSocket u;
    EXPECT_EQ(40960, u.GetMaxPacketSize());
    EXPECT_EQ(-1, u.GetPort());
    EXPECT_EQ(-1, u.GetTargetPort());
    u.SetMaxPacketSize(10);
    // Values below 128 are raised to 128.
    EXPECT_EQ(128, u.GetMaxPacketSize());
    // SetPortW returns the port in force afterwards and ignores values that are not positive: -1
    // stays after 0, and 5000 stays after -3.
    EXPECT_EQ(-1, u.SetPortW(0));
    EXPECT_EQ(5000, u.SetPortW(5000));
    EXPECT_EQ(5000, u.SetPortW(-3));
    // SetTargetPort returns a status instead of the port. 0 is refused, while -1, the value of an
    // unset port, is accepted.
    EXPECT_EQ(-1, u.SetTargetPort(0));
    EXPECT_EQ(0, u.SetTargetPort(7));
    EXPECT_EQ(0, u.SetTargetPort(-1));
    EXPECT_EQ(0, u.SetTargetAddr(u"127.0.0.1"));
    // No socket yet.
    Xe_Buffer out;
    EXPECT_EQ(-1, u.SendPacket(Bytes("a"), -1));
    EXPECT_EQ(-1, u.RecvPacket(out, 1, 0));
    EXPECT_EQ(0, u.Close());
}

TEST(UdpSocket, PacketsAtTheMaximumSize) {
    // 65507 is the largest UDP payload over IPv4: 65535 less 20 bytes of IP header and 8 of UDP
    // header.
    for (const int max : {Xe_UdpSocket::DEFAULT_MAX_PACKET, 65507}) {
        UdpPair net(max);
        const std::string data = Noise((size_t)max, (uint32_t)max);
        EXPECT_EQ(max, net.client.SendPacket(Bytes(data), -1));
        Xe_Buffer out;
        // The last argument 1 makes the call keep the sender's address and port, which the next
        // checks read.
        EXPECT_EQ(max, net.server.RecvPacket(out, 5, 1));
        EXPECT_EQ(data, Text(out));
        EXPECT_TRUE(net.server.GetSenderAddr() == Xe_WString(u"127.0.0.1"));
        EXPECT_EQ(LocalPort(net.client.GetHandle()), net.server.GetSenderPort());
        // One byte more is refused before anything goes out.
        CallHook hook;
        // The limit is checked before the system call, so the hook counts no send at all.
        EXPECT_EQ(-1, net.client.SendPacket(Bytes(data + "x"), -1));
        EXPECT_EQ(0, hook.Count(WsaCall::SendTo));
    }
}

TEST(UdpSocket, ReplyToSenderAndLimits) {
    UdpPair net;
    EXPECT_EQ(3, net.client.SendPacket(Bytes("ping"), 3));
    Xe_Buffer out;
    EXPECT_EQ(3, net.server.RecvPacket(out, 5, 0)); // sender not kept
    EXPECT_EQ("pin", Text(out));
    // With 0 as the last argument the sender's port stays at -1, so the reply below has to build
    // the address itself.
    EXPECT_EQ(-1, net.server.GetSenderPort());
    // Back to the client through a socket address.
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Socket addresses hold the port in network byte order; the overload that takes text wants it
    // in host order, hence the ntohs further down.
    to.sin_port = htons((uint16_t)LocalPort(net.client.GetHandle()));
    EXPECT_EQ(4, net.server.SendPacket(Bytes("pong"), &to));
    EXPECT_EQ(-1, net.server.SendPacket(Bytes("pong"), (const void*)nullptr));
    EXPECT_EQ(4, net.client.RecvPacket(out, 5, 1));
    EXPECT_EQ("pong", Text(out));
    // And through the address text, which becomes the target.
    EXPECT_EQ(2, net.server.SendPacket(Bytes("hi"), Xe_WString(u"127.0.0.1"), ntohs(to.sin_port)));
    EXPECT_EQ(ntohs(to.sin_port), net.server.GetTargetPort());
    EXPECT_EQ(2, net.client.RecvPacket(out, 5, 1));
    // A datagram above the receiver's maximum.
    net.server.SetMaxPacketSize(128);
    // 200 bytes are within the client's own limit, so the send succeeds and only the receiver, now
    // at 128, reports the datagram as too long.
    EXPECT_EQ(200, net.client.SendPacket(Bytes(std::string(200, 'q')), -1));
    EXPECT_EQ(-1, net.server.RecvPacket(out, 5, 1));
    EXPECT_EQ(WSAEMSGSIZE, net.server.GetLastError());
}

TEST(UdpSocket, ReceiveTimesOutAndErrors) {
    UdpPair net;
    CallHook quick(CallHook::QuickWaits());
    Xe_Buffer out;
    EXPECT_EQ(-1, net.server.RecvPacket(out, 2, 1));
    EXPECT_EQ(WSAETIMEDOUT, net.server.GetLastError());
    {
        CallHook fail(CallHook::FailFirst(WsaCall::SendTo, WSAENETUNREACH));
        EXPECT_EQ(-1, net.client.SendPacket(Bytes("a"), -1));
        EXPECT_EQ(WSAENETUNREACH, net.client.GetLastError());
    }
    {
        CallHook fail(CallHook::FailFirst(WsaCall::Bind, WSAEADDRINUSE));
        Xe_UdpSocket u;
        EXPECT_EQ(-1, u.CreateServerPort(0, INADDR_LOOPBACK));
        EXPECT_EQ(WSAEADDRINUSE, u.GetLastError());
        // A failed bind leaves no half-open socket behind.
        EXPECT_EQ(INVALID_SOCKET, u.GetHandle());
    }
    {
        CallHook fail(CallHook::FailFirst(WsaCall::Socket, WSANOTINITIALISED));
        Xe_UdpSocket u;
        EXPECT_EQ(0, u.CreateServerPort(0, INADDR_LOOPBACK));
        EXPECT_EQ(2, fail.Count(WsaCall::Socket));
    }
    {
        CallHook fail(CallHook::FailFirst(WsaCall::Resolve, WSAHOST_NOT_FOUND));
        Xe_UdpSocket u;
        // Connect only stores the target here. The name is looked up when a packet is sent, so a
        // bad name shows up as a failed send.
        ASSERT_EQ(0, u.Connect(u"nowhere.invalid", 9));
        EXPECT_EQ(-1, u.SendPacket(Bytes("a"), -1));
        EXPECT_EQ(WSAHOST_NOT_FOUND, u.GetLastError());
    }
    // A copy takes over the target but not the socket, so two objects do not end up with one
    // handle.
    Xe_UdpSocket copy(net.client);
    EXPECT_EQ(INVALID_SOCKET, copy.GetHandle());
    EXPECT_EQ(net.client.GetTargetPort(), copy.GetTargetPort());
}

// ---- ping

TEST(Ping, Loopback) {
    const int rc = Xe_Ping("127.0.0.1", 2, 2000000);
    if (rc == -3) GTEST_SKIP() << "no ICMP socket is permitted here";
    EXPECT_EQ(0, rc);
    // With 0 as the second argument the call still reports a missing ICMP socket, which the next
    // test uses as a probe.
    EXPECT_EQ(0, Xe_Ping("127.0.0.1", 0, 1000));
}

TEST(Ping, Failures) {
    {
        CallHook fail(CallHook::FailFirst(WsaCall::Resolve, WSAHOST_NOT_FOUND));
        EXPECT_EQ(-2, Xe_Ping("nowhere.invalid", 1, 1000));
    }
    {
        // Neither kind of ICMP socket.
        CallHook fail(CallHook::FailFirst(WsaCall::Socket, WSAEACCES, 2));
        EXPECT_EQ(-3, Xe_Ping("127.0.0.1", 1, 1000));
    }
    // The two cases above fail by injection before a working ICMP socket is needed, so they run
    // everywhere. The ones below need a real socket and are skipped without one.
    if (Xe_Ping("127.0.0.1", 0, 1000) == -3) GTEST_SKIP() << "no ICMP socket is permitted here";
    {
        CallHook fail(CallHook::FailFirst(WsaCall::SetSockOpt, WSAENOPROTOOPT));
        // The codes follow the stage that failed: -2 name, -3 socket, -4 socket option, -5 send or
        // wait, -6 receive.
        EXPECT_EQ(-4, Xe_Ping("127.0.0.1", 1, 1000));
    }
    {
        CallHook fail(CallHook::FailFirst(WsaCall::Poll, WSAENETDOWN));
        EXPECT_EQ(-5, Xe_Ping("127.0.0.1", 1, 1000000));
    }
    {
        CallHook fail(CallHook::FailFirst(WsaCall::Recv, WSAECONNRESET));
        EXPECT_EQ(-6, Xe_Ping("127.0.0.1", 1, 1000000));
    }
    {
        // A request that cannot go out is not waited for.
        CallHook fail(CallHook::FailFirst(WsaCall::SendTo, WSAENETUNREACH));
        EXPECT_EQ(-5, Xe_Ping("127.0.0.1", 1, 0));
    }
}

} // namespace
