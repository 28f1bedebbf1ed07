// The framed-message receiver on arbitrary bytes from a peer: the input is written
// into one end of a connected socket pair and the peer's end closed; the receiver
// reads frames (RecvAllData, or one RecvData), lines or packets, as the first byte
// chooses. Payloads stay within the frame and message limits and results within
// their codes.
// The peer is a socket pair of the C library's, under its own names.
#define XEPORT_NATIVE_SOCKET_NAMES
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "XeClassLib/Xe_ClassSettings.h"
#include "XeClassLib/Xe_Socket.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr LONG kMessageLimit = 2000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 60000) return 0;
    Xe_ClassSettings::Get().SetMessageLimit(kMessageLimit);
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return 0;
    const int big = 1 << 17;
    setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof(big));
    const ssize_t written = write(fds[0], data + 1, size - 1);
    close(fds[0]);
    Check(written == (ssize_t)(size - 1));
    Xe_Socket s;
    s.Attach(fds[1]);
    Xe_Buffer out;
    const int mode = data[0] & 3;
    if (mode == 0) {
        const int rc = s.RecvAllData(out, 1);
        Check(rc >= -5 && rc <= kMessageLimit);
        Check(out.GetLength() == (rc > 0 ? rc : 0));
    } else if (mode == 1) {
        unsigned short flag = 0;
        for (int i = 0; i < 64; ++i) {
            const int rc = s.RecvData(out, flag, 1);
            Check(rc >= -5 && rc <= (int)Xe_Socket::FRAME_LIMIT);
            Check(out.GetLength() == (rc > 0 ? rc : 0));
            if (rc < 0) break;
        }
    } else if (mode == 2) {
        for (int i = 0; i < 64; ++i) {
            const int max = 1 + (data[0] >> 2);
            const int rc = s.RecvLine(out, max, 1);
            Check(rc <= max && out.GetLength() == (rc > 0 ? rc : out.GetLength()));
            if (rc <= 0) break;
        }
    } else {
        const int want = 1 + (data[0] >> 2) * 97;
        const int rc = s.RecvPacket(out, want, 1);
        Check(rc >= -2 && rc <= want);
    }
    return 0;
}
