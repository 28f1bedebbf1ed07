#include "Xe_FileIO.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <xeport/lasterror.h>

#include "Xe_AString.h"
#include "Xe_ErrnoMap.h"

namespace xe_class {

namespace {

struct OpenHandle {
    int fd;
    dev_t dev;
    ino_t ino;
    DWORD access;
    DWORD share;
};

std::mutex g_shareLock;

// Never destroyed: descriptors may still be closed while the process exits.
std::vector<OpenHandle>& Handles() {
    static std::vector<OpenHandle>* handles = new std::vector<OpenHandle>;
    return *handles;
}

// Windows' rule: each side's access must be granted by the other side's sharing.
bool Compatible(const OpenHandle& held, DWORD access, DWORD share) {
    if ((access & SHARE_READ) && !(held.share & SHARE_READ)) return false;
    if ((access & SHARE_WRITE) && !(held.share & SHARE_WRITE)) return false;
    if ((held.access & SHARE_READ) && !(share & SHARE_READ)) return false;
    if ((held.access & SHARE_WRITE) && !(share & SHARE_WRITE)) return false;
    return true;
}

bool AllowedLocked(dev_t dev, ino_t ino, DWORD access, DWORD share) {
    for (const OpenHandle& h : Handles())
        if (h.dev == dev && h.ino == ino && !Compatible(h, access, share)) return false;
    return true;
}

DWORD Fail(DWORD code, DWORD& error) {
    SetLastError(code);
    error = code;
    return code;
}

// ENOENT of a missing folder is "path not found", of a missing file "file not found".
DWORD OpenErrno(int err, const std::string& path) {
    if (err == ENOENT) {
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos && slash > 0) {
            struct stat st;
            const std::string parent = path.substr(0, slash);
            if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                SetLastError(3);
                return 3;
            }
        }
    }
    return SetLastErrno(err);
}

std::atomic<unsigned> g_tempSerial{0};

} // namespace

std::string NativePath(const WCHAR* path) {
    if (!path || !*path) return std::string();
    Xe_AString bytes(path, -1, 65001);
    std::string out((const char*)bytes, (size_t)bytes.GetLength());
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

Xe_WString FromNative(const char* path) {
    return Xe_WString(path, -1, 65001);
}

bool ShareAcquire(int fd, DWORD access, DWORD share) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    std::lock_guard<std::mutex> lock(g_shareLock);
    if (!AllowedLocked(st.st_dev, st.st_ino, access, share)) return false;
    Handles().push_back({fd, st.st_dev, st.st_ino, access, share});
    return true;
}

void ShareAdd(int fd, DWORD access, DWORD share) {
    struct stat st;
    if (fstat(fd, &st) != 0) return;
    std::lock_guard<std::mutex> lock(g_shareLock);
    Handles().push_back({fd, st.st_dev, st.st_ino, access, share});
}

void ShareRelease(int fd) {
    std::lock_guard<std::mutex> lock(g_shareLock);
    std::vector<OpenHandle>& handles = Handles();
    for (size_t i = 0; i < handles.size(); ++i)
        if (handles[i].fd == fd) {
            handles.erase(handles.begin() + (std::ptrdiff_t)i);
            return;
        }
}

bool ShareAllowed(const char* path, DWORD access, DWORD share) {
    struct stat st;
    if (stat(path, &st) != 0) return true;
    std::lock_guard<std::mutex> lock(g_shareLock);
    return AllowedLocked(st.st_dev, st.st_ino, access, share);
}

bool ShareInUse(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0) return false;
    std::lock_guard<std::mutex> lock(g_shareLock);
    for (const OpenHandle& h : Handles())
        if (h.dev == st.st_dev && h.ino == st.st_ino) return true;
    return false;
}

int OpenShared(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        OpenErrno(errno, path);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        SetLastError(5);
        return -1;
    }
    if (!ShareAcquire(fd, SHARE_READ, SHARE_READ | SHARE_WRITE)) {
        close(fd);
        SetLastError(32);
        return -1;
    }
    return fd;
}

void CloseShared(int fd) {
    if (fd < 0) return;
    ShareRelease(fd);
    close(fd);
}

bool ReadWhole(const WCHAR* path, Xe_Buffer& out, DWORD& error) {
    const std::string native = NativePath(path);
    if (native.empty()) return Fail(123, error), false;
    const int fd = OpenShared(native.c_str());
    if (fd < 0) return (error = GetLastError()), false;
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = SetLastErrno(errno);
            CloseShared(fd);
            return false;
        }
        if (n == 0) break;
        if (bytes.size() + (size_t)n > (size_t)(INT_MAX - 64)) {
            CloseShared(fd);
            return Fail(8, error), false;
        }
        bytes.append(chunk, (size_t)n);
    }
    CloseShared(fd);
    out.Set(reinterpret_cast<const BYTE*>(bytes.data()), (LONG)bytes.size());
    return true;
}

namespace {

// Temporary files of whole-file writes are named ".<name>.tmp<pid>-<serial>" beside
// their target. One left by a process that is gone (killed midway) is removed by
// the next write of the same file.
void RemoveStaleTemps(const std::string& folder, const std::string& name) {
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return;
    const std::string prefix = "." + name + ".tmp";
    const long long self = (long long)getpid();
    while (const dirent* e = readdir(d)) {
        const char* n = e->d_name;
        if (std::strncmp(n, prefix.c_str(), prefix.size()) != 0) continue;
        const char* p = n + prefix.size();
        char* end = nullptr;
        errno = 0;
        const long long pid = std::strtoll(p, &end, 10);
        if (end == p || errno || *end != '-' || pid <= 0 || pid == self) continue;
        const char* serial = end + 1;
        if (!*serial || std::strspn(serial, "0123456789") != std::strlen(serial)) continue;
        if (pid > INT_MAX || kill((pid_t)pid, 0) == 0 || errno != ESRCH) continue;
        (void)unlinkat(dirfd(d), n, 0);
    }
    closedir(d);
}

// Makes a rename in the folder durable.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    close(fd);
}

} // namespace

bool WriteReplace(const WCHAR* path, const char* data, int length, DWORD& error) {
    std::string target = NativePath(path);
    if (target.empty()) return Fail(123, error), false;
    if (length < 0 || (length > 0 && !data)) return Fail(87, error), false;
    struct stat st;
    bool existed = false;
    if (lstat(target.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // The link stays; its file is replaced.
            if (char* real = realpath(target.c_str(), nullptr)) {
                target = real;
                free(real);
            }
        }
        if (stat(target.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) return Fail(5, error), false;
            existed = true;
        }
    }
    if (!ShareAllowed(target.c_str(), SHARE_WRITE, SHARE_READ)) return Fail(32, error), false;

    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    RemoveStaleTemps(folder, name);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "." + name + ".tmp" + std::to_string((long long)getpid()) + "-" +
               std::to_string(g_tempSerial.fetch_add(1));
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            error = OpenErrno(errno, target);
            return false;
        }
    }
    if (fd < 0) return Fail(80, error), false;
    if (existed) (void)fchmod(fd, st.st_mode & 07777);
    int done = 0;
    while (done < length) {
        const ssize_t n = write(fd, data + done, (size_t)(length - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            error = SetLastErrno(errno);
            close(fd);
            unlink(temp.c_str());
            return false;
        }
        done += (int)n;
    }
    if (fdatasync(fd) != 0 && errno != EINVAL) {
        error = SetLastErrno(errno);
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    close(fd);
    if (rename(temp.c_str(), target.c_str()) != 0) {
        error = SetLastErrno(errno);
        unlink(temp.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

} // namespace xe_class
