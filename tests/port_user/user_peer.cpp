// The other process of the window layer's multi-process tests:
//   xe_user_peer broadcast <name> <report>     registers two other names first, so
//                                              that its number differs, broadcasts
//                                              the name posted (7, 9), reports the number
//   xe_user_peer copydata <window> <bytes> <report>
//                                              sends WM_COPYDATA (dwData 5, bytes i % 251)
//   xe_user_peer message <window> <msg> <report>  sends msg (wParam 1, lParam 2)
//   xe_user_peer foreign <socket> <window> <uid>  switches to that user, connects to the
//                                              socket itself and sends 11 bytes of copy
//                                              data; exits 0 when answered, 3 when the
//                                              peer closed, 4 when it cannot connect
// Reports are one line: the result of the send, or "refused" and the error.
#define XEPORT_NATIVE_SOCKET_NAMES
#include <xeport/processmsg.h>
#include <xeport/utf.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "xe_peer.h"

namespace {

int Report(const char* file, const std::string& text) {
    return XeWriteFileWhole(file, text) ? 0 : 3;
}

std::string Outcome(bool ok, LRESULT result) {
    return ok ? "ok " + std::to_string(result) : "refused " + std::to_string(GetLastError());
}

int Foreign(const char* socket, DWORD window, unsigned uid) {
    if (setgid(uid) != 0 || setuid(uid) != 0) return 5;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket, sizeof addr.sun_path - 1);
    if (fd < 0 || connect(fd, (sockaddr*)&addr, sizeof addr) != 0) return 4;
    xeport::ProcessFrame f;
    f.target = window;
    f.msg = WM_COPYDATA;
    f.data.assign(11, 'x');
    const std::vector<uint8_t> bytes = xeport::EncodeProcessFrame(f);
    if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != (ssize_t)bytes.size()) return 3;
    char answer[16];
    return recv(fd, answer, sizeof answer, MSG_WAITALL) == (ssize_t)sizeof answer ? 0 : 3;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "broadcast" && argc == 4) {
        RegisterWindowMessageW(u"XePeer.One");
        RegisterWindowMessageW(u"XePeer.Two");
        const UINT msg = RegisterWindowMessageW(xeport::Utf8ToUtf16(argv[2]).c_str());
        DWORD recipients = BSM_APPLICATIONS;
        const LONG r = BroadcastSystemMessageW(BSF_POSTMESSAGE | BSF_IGNORECURRENTTASK, &recipients, msg, 7, 9);
        return Report(argv[3], std::to_string(msg) + " " + std::to_string(r));
    }
    if (mode == "copydata" && argc == 5) {
        std::vector<uint8_t> data(std::strtoul(argv[3], nullptr, 10));
        for (size_t i = 0; i < data.size(); ++i) data[i] = (uint8_t)(i % 251);
        COPYDATASTRUCT cds{5, (DWORD)data.size(), data.data()};
        LRESULT result = 0;
        const bool ok = xeport::SendToProcessWindow((DWORD)std::strtoul(argv[2], nullptr, 10), WM_COPYDATA, 0,
                                                    (LPARAM)&cds, 10000, &result);
        return Report(argv[4], Outcome(ok, result));
    }
    if (mode == "message" && argc == 5) {
        LRESULT result = 0;
        const bool ok = xeport::SendToProcessWindow((DWORD)std::strtoul(argv[2], nullptr, 10),
                                                    (UINT)std::strtoul(argv[3], nullptr, 0), 1, 2, 10000, &result);
        return Report(argv[4], Outcome(ok, result));
    }
    if (mode == "foreign" && argc == 5)
        return Foreign(argv[2], (DWORD)std::strtoul(argv[3], nullptr, 10), (unsigned)std::strtoul(argv[4], nullptr, 10));
    return 1;
}
