/*
 * Lets processes of the same user talk over Unix stream sockets kept in a folder private to that
 * user. A plain name becomes a path in that folder, and a listener or a connection is opened on
 * the path. Accept and connect both compare the peer's user id with their own and drop the
 * descriptor when it differs. Reads and writes then move whole blocks, their time-out applying to
 * each wait and not to the whole transfer.
 */
#include "xeport/usersock.h"

#include "port/kernel/folderlock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <openssl/sha.h>

namespace xeport {
namespace {

// Without slashes and without a leading dot a name stays one file directly in the folder and
// cannot be "..", nor the ".lock" file that FolderLock uses there.
bool NameIsPlain(const std::string& name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// A folder that only this user can enter: made 0700 when missing, refused when it
// belongs to someone else or others may write into it.
bool PrivateDir(const std::string& dir) {
    // EEXIST is no failure: the checks below decide whether what is already there will do.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    // lstat does not follow a symbolic link, so a link in this place is refused even when it leads
    // to a folder.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // The mask covers reading and entering as well as writing: a folder of mode 0750 is refused
    // for its group bits.
    return st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

bool FillAddr(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    // The terminating zero must fit too: where sun_path has 108 bytes, the longest path taken is
    // 107.
    if (path.empty() || path.size() >= sizeof(addr.sun_path)) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Waits for the socket to be ready: 1 ready, 0 time-out, -1 error.
int Wait(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        int r = poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
        // An interrupted poll starts again with the full time-out, so signals can lengthen the
        // wait.
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        // A hang-up or socket error counts as ready as well; the caller's next call on the socket
        // then reports it.
        return r > 0 ? 1 : 0;
    }
}

} // namespace

namespace kernel {

FolderLock::FolderLock(const std::string& folder) {
    m_fd = open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) return;
    int r;
    do r = flock(m_fd, LOCK_EX);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        close(m_fd);
        m_fd = -1;
    }
}

FolderLock::~FolderLock() {
    // Closing the descriptor gives up the flock. The lock file itself stays, so that later holders
    // lock the same file.
    if (m_fd >= 0) close(m_fd);
}

} // namespace kernel

bool UserSocketFolder(std::string& folder) {
    std::string base;
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    if (run && run[0] == '/') {
        base = std::string(run) + "/kestrova";
    } else {
        const char* tmp = std::getenv("TMPDIR");
        // The user id in the name keeps the folders of different users apart in a shared /tmp.
        base = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/kestrova-" + std::to_string(geteuid());
    }
    if (!PrivateDir(base)) return false;
    folder = base;
    return true;
}

bool UserSocketPath(const std::string& name, std::string& path) {
    if (!NameIsPlain(name)) return false;
    std::string base;
    if (!UserSocketFolder(base)) return false;
    path = base + "/" + name;
    sockaddr_un addr;
    return FillAddr(path, addr);
}

// Gives a key of at most 48 characters, all fit for a file name. Up to 24 bytes are written out in
// hex, so "Ab" becomes "4162"; a longer name becomes "h" and the first 47 hex digits of its
// SHA-256. As h is no hex digit, the two forms cannot meet.
std::string UserObjectKey(const std::string& name) {
    static const char kHex[] = "0123456789abcdef";
    auto hex = [](const unsigned char* p, size_t n) {
        std::string out;
        out.reserve(n * 2);
        for (size_t i = 0; i < n; ++i) {
            out += kHex[p[i] >> 4];
            out += kHex[p[i] & 15];
        }
        return out;
    };
    if (name.size() * 2 <= 48) return hex((const unsigned char*)name.data(), name.size());
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256((const unsigned char*)name.data(), name.size(), digest);
    return "h" + hex(digest, sizeof digest).substr(0, 47);
}

bool UserSocketPeerIsSelf(int fd) {
    ucred cred;
    socklen_t len = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred)) return false;
    return cred.uid == geteuid();
}

int UserSocketListen(const std::string& path) {
    sockaddr_un addr;
    if (!FillAddr(path, addr)) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // The path is taken over without asking whether somebody still listens there;
    // UserSocketListenExclusive is the variant that asks.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int UserSocketListenExclusive(const std::string& path) {
    sockaddr_un addr;
    if (!FillAddr(path, addr)) return -1;
    // Deciding that a file is a leftover and replacing it is one step for all
    // processes of the user.
    const size_t slash = path.rfind('/');
    // Held until the function returns, so the probe, the unlink and the second bind all happen
    // under the lock.
    kernel::FolderLock guard(slash == std::string::npos ? std::string(".") : path.substr(0, slash));
    if (!guard.Held()) return -1;
    // The second round serves one case: the first bind met a leftover, which has been removed
    // since.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
            if (listen(fd, 16) == 0) return fd;
            close(fd);
            return -1;
        }
        // Saved at once, because close may change errno.
        const int bindError = errno;
        close(fd);
        if (bindError != EADDRINUSE || attempt > 0) {
            errno = bindError;
            return -1;
        }
        // The file is there: a listener answers a connect, a leftover does not.
        int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe < 0) return -1;
        int r;
        do r = connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        while (r != 0 && errno == EINTR);
        const int connectError = errno;
        close(probe);
        // Only a refused connect marks a leftover. Any other outcome counts as in use and leaves
        // the file alone.
        if (r == 0 || connectError != ECONNREFUSED) {
            errno = EADDRINUSE;
            return -1;
        }
        unlink(path.c_str());
    }
    errno = EADDRINUSE;
    return -1;
}

// A time-out, an error and a peer of another user all give -1.
int UserSocketAccept(int listener, int timeoutMs) {
    if (Wait(listener, POLLIN, timeoutMs) != 1) return -1;
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return -1;
    if (!UserSocketPeerIsSelf(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

int UserSocketConnect(const std::string& path) {
    sockaddr_un addr;
    if (!FillAddr(path, addr)) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int r;
    do r = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    while (r != 0 && errno == EINTR);
    if (r != 0 || !UserSocketPeerIsSelf(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Gives 1 for a full block, 0 when the peer closed before its first byte, else -1. A peer that
// closes after 3 of 8 bytes thus gives -1, and the 3 bytes are already in data.
int UserSocketRead(int fd, void* data, size_t size, int timeoutMs) {
    char* p = static_cast<char*>(data);
    size_t done = 0;
    while (done < size) {
        int w = Wait(fd, POLLIN, timeoutMs);
        if (w != 1) return -1;
        ssize_t n = recv(fd, p + done, size - done, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) return -1;
        if (n == 0) return done == 0 ? 0 : -1;
        done += (size_t)n;
    }
    return 1;
}

bool UserSocketWrite(int fd, const void* data, size_t size, int timeoutMs) {
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        // Room in the socket is the rule: wait only when there is none.
        ssize_t n = send(fd, p + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (Wait(fd, POLLOUT, timeoutMs) != 1) return false;
            continue;
        }
        if (n < 0) return false;
        done += (size_t)n;
    }
    return true;
}

// Ends both directions but keeps the descriptor number taken until UserSocketClose, so another
// thread still using it cannot hit a newly opened file.
void UserSocketShutdown(int fd) {
    ::shutdown(fd, SHUT_RDWR);
}

void UserSocketClose(int fd) {
    ::close(fd);
}

} // namespace xeport
