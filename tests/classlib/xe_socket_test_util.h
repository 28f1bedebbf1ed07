// Helpers of the socket tests: a stand-in for network faults through the layer's
// call hook, socket pairs fed by the test, and loopback listeners.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <xeport/winsock.h>

#include "XeBaseLib/Xe_Buffer.h"

namespace xe_test {

using xeport::WsaCall;

// Installs the layer's call hook for its lifetime: counts the calls of each kind
// and asks the rule, when there is one, for the error to inject (0: none).
class CallHook {
public:
    using Rule = std::function<int(WsaCall call, SOCKET s, const void* data, int* amount)>;

    explicit CallHook(Rule rule = nullptr) : m_rule(std::move(rule)) {
        xeport::WsaSetCallHook(&CallHook::Trampoline, this);
    }
    ~CallHook() { xeport::WsaSetCallHook(nullptr, nullptr); }
    CallHook(const CallHook&) = delete;
    CallHook& operator=(const CallHook&) = delete;

    int Count(WsaCall call) const { return m_counts[(int)call].load(); }

    // Fails the first `times` calls of a kind with `error`; the rest run.
    static Rule FailFirst(WsaCall kind, int error, int times = 1) {
        auto left = std::make_shared<int>(times);
        return [=](WsaCall call, SOCKET, const void*, int*) {
            if (call != kind || *left <= 0) return 0;
            --*left;
            return error;
        };
    }
    // Shortens every wait of a second or more to `ms`, so time-outs come quickly.
    static Rule QuickWaits(int ms = 150) {
        return [=](WsaCall call, SOCKET, const void*, int* amount) {
            if (call == WsaCall::Poll && *amount >= 1000) *amount = ms;
            return 0;
        };
    }

private:
    static int Trampoline(WsaCall call, SOCKET s, const void* data, int* amount, void* context) {
        CallHook* self = static_cast<CallHook*>(context);
        ++self->m_counts[(int)call];
        return self->m_rule ? self->m_rule(call, s, data, amount) : 0;
    }

    Rule m_rule;
    std::atomic<int> m_counts[16] = {};
};

// Two connected stream sockets: the test writes into one end, the code under test
// reads the other.
class SocketPair {
public:
    SocketPair() {
        int fds[2] = {-1, -1};
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        m_feed = fds[0];
        m_read = fds[1];
    }
    ~SocketPair() {
        if (m_feed >= 0) close(m_feed);
        if (m_read >= 0) close(m_read);
    }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;

    void Feed(const std::string& bytes) {
        ASSERT_EQ(write(m_feed, bytes.data(), bytes.size()), (ssize_t)bytes.size());
    }
    // The peer closes its side: the reader sees the end after the bytes fed.
    void EndFeed() {
        if (m_feed >= 0) close(m_feed);
        m_feed = -1;
    }
    // Everything written to the reading end so far, without waiting.
    std::string Drain() {
        std::string all;
        char chunk[4096];
        for (;;) {
            const ssize_t n = recv(m_feed, chunk, sizeof(chunk), MSG_DONTWAIT);
            if (n <= 0) break;
            all.append(chunk, (size_t)n);
        }
        return all;
    }
    // The reading end, handed to the object under test (which then owns it).
    SOCKET TakeReader() {
        const SOCKET s = m_read;
        m_read = -1;
        return s;
    }

private:
    int m_feed;
    int m_read;
};

// The local port of a bound socket.
inline int LocalPort(SOCKET s) {
    sockaddr_in at{};
    socklen_t size = sizeof(at);
    if (getsockname(s, reinterpret_cast<sockaddr*>(&at), &size) != 0) return -1;
    return ntohs(at.sin_port);
}

inline std::string Text(const Xe_Buffer& b) {
    const char* p = b;
    return p ? std::string(p, (size_t)b.GetLength()) : std::string();
}

inline Xe_Buffer Bytes(const std::string& s) {
    return Xe_Buffer(reinterpret_cast<const BYTE*>(s.data()), (LONG)s.size());
}

// Pseudo-random bytes of a fixed seed.
inline std::string Noise(size_t n, uint32_t seed = 7) {
    std::string out(n, '\0');
    for (char& c : out) {
        seed = seed * 1103515245u + 12345u;
        c = (char)(seed >> 16);
    }
    return out;
}

} // namespace xe_test
