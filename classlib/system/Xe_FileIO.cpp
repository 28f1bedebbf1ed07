/*
 * Converts paths between wide text and native UTF-8, tracks which files this process holds open,
 * and reads or replaces files as a whole. The share table lists open descriptors under one lock,
 * and opening or replacing a file consults it, so clashing uses are refused by Windows' rule,
 * though just within this process. Xe_FileReplace needs Begin, Write and Commit in that order: new
 * content goes to a temporary file beside the target and is renamed over it at the end. Until then
 * the target keeps its old content, and Abort or the destructor removes the temporary file.
 */
#include "classlib/system/Xe_FileIO.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <xeport/file.h>
#include <xeport/lasterror.h>
#include <xeport/userfolders.h>
#include <xeport/process.h>
#include <xeport/threadid.h>

#include "XeBaseLib/Xe_AString.h"
#include "XeClassLib/Xe_File.h"

namespace xe_class {

namespace {

// The file is known by dev and ino rather than by its path, so two spellings of a path or two hard
// links count as the same file. fd is the key for release.
struct OpenHandle {
    int fd;
    uint64_t dev;
    uint64_t ino;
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
    // The SHARE_ bits are tested against access as well, so callers' access bits must use the same
    // values. A held writer that shares reading admits a reader that shares both, but a second
    // writer stops at the second test.
    if ((access & SHARE_READ) && !(held.share & SHARE_READ)) return false;
    if ((access & SHARE_WRITE) && !(held.share & SHARE_WRITE)) return false;
    if ((held.access & SHARE_READ) && !(share & SHARE_READ)) return false;
    if ((held.access & SHARE_WRITE) && !(share & SHARE_WRITE)) return false;
    return true;
}

bool AllowedLocked(uint64_t dev, uint64_t ino, DWORD access, DWORD share) {
    for (const OpenHandle& h : Handles())
        if (h.dev == dev && h.ino == ino && !Compatible(h, access, share)) return false;
    return true;
}

DWORD Fail(DWORD code, DWORD& error) {
    SetLastError(code);
    error = code;
    return code;
}

std::atomic<unsigned> g_tempSerial{0};

const DWORD kFileExists = 80;

} // namespace

std::string NativePath(const WCHAR* path) {
    if (!path || !*path) return std::string();
    // 65001 is the UTF-8 code page. Replacing single bytes below cannot damage a character, since
    // the bytes of multi-byte characters are 0x80 or above and never equal a backslash.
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
    xeport::FileStatus st;
    if (!xeport::FileStatusOf(fd, st)) return false;
    // Test and entry happen under one lock; otherwise two threads could both pass the test and
    // both open the file for writing.
    std::lock_guard<std::mutex> lock(g_shareLock);
    if (!AllowedLocked(st.device, st.inode, access, share)) return false;
    Handles().push_back({fd, st.device, st.inode, access, share});
    return true;
}

void ShareAdd(int fd, DWORD access, DWORD share) {
    xeport::FileStatus st;
    if (!xeport::FileStatusOf(fd, st)) return;
    std::lock_guard<std::mutex> lock(g_shareLock);
    Handles().push_back({fd, st.device, st.inode, access, share});
}

// Must run before fd is closed, because the number may be reused at once and the first entry found
// under it is removed. An fd without an entry is ignored.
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
    xeport::FileStatus st;
    if (!xeport::FileStatusOf(path, st)) return true;
    std::lock_guard<std::mutex> lock(g_shareLock);
    return AllowedLocked(st.device, st.inode, access, share);
}

bool ShareInUse(const char* path) {
    xeport::FileStatus st;
    if (!xeport::FileStatusOf(path, st)) return false;
    std::lock_guard<std::mutex> lock(g_shareLock);
    for (const OpenHandle& h : Handles())
        if (h.dev == st.device && h.ino == st.inode) return true;
    return false;
}

int OpenShared(const char* path) {
    const int fd = xeport::FileOpen(path, xeport::FILE_OPEN_READ);
    if (fd < 0) return -1;
    xeport::FileStatus st;
    if (!xeport::FileStatusOf(fd, st) || st.folder) {
        // Closing comes before SetLastError, since closing may itself change the last error.
        xeport::FileClose(fd);
        SetLastError(5);
        return -1;
    }
    if (!ShareAcquire(fd, SHARE_READ, SHARE_READ | SHARE_WRITE)) {
        xeport::FileClose(fd);
        SetLastError(32);
        return -1;
    }
    return fd;
}

void CloseShared(int fd) {
    if (fd < 0) return;
    ShareRelease(fd);
    xeport::FileClose(fd);
}

bool ReadWhole(const WCHAR* path, Xe_Buffer& out, DWORD& error) {
    const std::string native = NativePath(path);
    if (native.empty()) return Fail(123, error), false;
    const int fd = OpenShared(native.c_str());
    if (fd < 0) return (error = GetLastError()), false;
    std::string bytes;
    char chunk[65536];
    // Reads until a read gives 0 instead of relying on the file's size, which can change
    // meanwhile. out is filled after the loop, so a failure leaves it as it was.
    for (;;) {
        const int64_t n = xeport::FileRead(fd, chunk, sizeof chunk);
        if (n < 0) {
            error = GetLastError();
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
    const std::string where = folder.empty() ? std::string(".") : folder;
    std::vector<std::string> names;
    (void)xeport::FolderNames(where.c_str(), names);
    const std::string prefix = "." + name + ".tmp";
    const long long self = (long long)GetCurrentProcessId();
    for (const std::string& entry : names) {
        const char* n = entry.c_str();
        if (std::strncmp(n, prefix.c_str(), prefix.size()) != 0) continue;
        const char* p = n + prefix.size();
        char* end = nullptr;
        errno = 0;
        // For the target "a.txt" the entry ".a.txt.tmp123-4" gives pid 123 and serial "4". An
        // overflowing number, a missing dash or anything but digits behind it marks some other
        // file. Entries with this process's own pid are passed over, as another thread may be
        // writing them.
        const long long pid = std::strtoll(p, &end, 10);
        if (end == p || errno || *end != '-' || pid <= 0 || pid == self) continue;
        const char* serial = end + 1;
        if (!*serial || std::strspn(serial, "0123456789") != std::strlen(serial)) continue;
        if (pid > INT_MAX || !xeport::ProcessIsGone((DWORD)pid)) continue;
        (void)xeport::FileRemove((folder + entry).c_str());
    }
}

} // namespace

bool WriteReplace(const WCHAR* path, const char* data, int length, DWORD& error, bool durable,
                  bool own) {
    if (length < 0 || (length > 0 && !data)) return Fail(87, error), false;
    Xe_FileReplace file(durable, own);
    const bool done = file.Begin(path) && file.Write(data, (size_t)length) && file.Commit();
    if (!done) error = file.GetLastError();
    return done;
}

} // namespace xe_class

// ---- Xe_FileReplace

Xe_FileReplace::Xe_FileReplace(bool durable, bool own) : m_bDurable(durable), m_bOwn(own) {}

Xe_FileReplace::~Xe_FileReplace() {
    Abort();
}

bool Xe_FileReplace::Fail(DWORD error) {
    SetLastError(error);
    m_dwError = error;
    return false;
}

bool Xe_FileReplace::Begin(const WCHAR* path) {
    Abort();
    m_dwError = 0;
    std::string target = xe_class::NativePath(path);
    if (target.empty()) return Fail(123);
    xeport::FileStatus st;
    bool existed = false;
    // Decides what becomes of a link at the target: replaced itself when own is true, otherwise
    // resolved so that its file is replaced. A link inside one of the system's own folders counts
    // as own even if the caller did not say so.
    bool own = m_bOwn;
    if (xeport::FileLinkStatus(target.c_str(), st)) {
        const size_t slash = target.rfind('/');
        if (st.link && !own)
            own = xeport::IsOwnFolder(slash == std::string::npos ? std::string(".")
                                                                 : target.substr(0, slash + 1));
        if (st.link && !own) {
            // A user's document: the link stays; its file is replaced.
            std::string real;
            if (xeport::PathResolve(target.c_str(), real)) target = real;
        }
        // A file of the system's own replaces a link planted at its place.
        if (!(st.link && own) && xeport::FileStatusOf(target.c_str(), st)) {
            if (st.folder) return Fail(5);
            existed = true;
        }
    }
    // Replacing counts as writing while others may read, so a handle that writes the file, or does
    // not share writing, blocks it.
    if (!xe_class::ShareAllowed(target.c_str(), xe_class::SHARE_WRITE, xe_class::SHARE_READ))
        return Fail(32);

    // "/d/a.txt" gives the folder "/d/" and the name "a.txt". The temporary file goes into that
    // same folder, which keeps the later rename within one directory.
    const size_t slash = target.rfind('/');
    m_folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    xe_class::RemoveStaleTemps(m_folder, name);
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temp = m_folder + "." + name + ".tmp" + std::to_string((long long)GetCurrentProcessId()) +
                 "-" + std::to_string(xe_class::g_tempSerial.fetch_add(1));
        m_fd = xeport::FileOpen(m_temp.c_str(), xeport::FILE_OPEN_WRITE | xeport::FILE_OPEN_CREATE |
                                                    xeport::FILE_OPEN_EXCLUSIVE);
        if (m_fd < 0 && ::GetLastError() != xe_class::kFileExists) return Fail(::GetLastError());
    }
    if (m_fd < 0) return Fail(80);
    // The replacement is a new file, so it takes over the mode of the old one; failing at that
    // does not stop the write.
    if (existed) (void)xeport::FileSetMode(m_fd, st.mode);
    m_target = target;
    return true;
}

bool Xe_FileReplace::Write(const void* data, size_t size) {
    if (m_fd < 0) return Fail(6);
    if (size == 0) return true;
    if (!data) return Fail(87);
    if (xeport::FileWrite(m_fd, data, size) < 0) {
        // Saved before Abort, which may change the last error. Afterwards m_fd is -1, so further
        // Write and Commit calls fail with 6 until the next Begin.
        const DWORD error = ::GetLastError();
        Abort();
        return Fail(error);
    }
    return true;
}

bool Xe_FileReplace::Commit() {
    if (m_fd < 0) return Fail(6);
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on incomplete content.
    if (m_bDurable && !xeport::FileFlush(m_fd)) {
        const DWORD error = ::GetLastError();
        Abort();
        return Fail(error);
    }
    xeport::FileClose(m_fd);
    m_fd = -1;
    if (!xeport::PathRename(m_temp.c_str(), m_target.c_str())) {
        const DWORD error = ::GetLastError();
        xeport::FileRemove(m_temp.c_str());
        m_temp.clear();
        return Fail(error);
    }
    m_temp.clear();
    // Syncing the folder makes the rename itself last. The new file is already in place, so a
    // failure here is not reported.
    if (m_bDurable) (void)xeport::FolderSync(m_folder.empty() ? "." : m_folder.c_str());
    return true;
}

// Can run repeatedly: descriptor and name are cleared once dealt with, so a second call finds
// nothing to do. After a successful Commit the name is empty as well.
void Xe_FileReplace::Abort() {
    if (m_fd >= 0) {
        xeport::FileClose(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        xeport::FileRemove(m_temp.c_str());
        m_temp.clear();
    }
}
