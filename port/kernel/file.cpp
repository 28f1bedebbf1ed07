/*
 * Carries file, folder and path operations over to POSIX calls and turns their errno values into
 * Windows error numbers. One table, kRows, serves both ways: from errno to a number, and from a
 * number to the system's text. Most operations put the number in the last error, while the status
 * queries hand it back through a pointer and leave the last error alone. The wide-character
 * functions at the end convert the path to UTF-8 first, then use these operations or call the
 * system directly. Since errno is read at the moment of failure, it has to be saved wherever
 * another call comes between.
 */
#include <xeport/file.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <xeport/lasterror.h>
#include <xeport/utf.h>

namespace {

// Rows may share a code or an errno, so their order decides: ENOTDIR gives 3 and not 267, EINVAL
// gives 87 and not 123, yet 267 and 123 still find their own errno.
struct ErrnoRow {
    DWORD code;
    int error;
};

// First row of a code gives its text; first row of an errno gives its code.
const ErrnoRow kRows[] = {
    {1, ENOSYS},          // invalid function
    {2, ENOENT},          // file not found
    {3, ENOTDIR},         // path not found
    {4, EMFILE},          // too many open files
    {5, EACCES},          // access denied
    {5, EPERM},
    {5, EISDIR},
    {6, EBADF},           // invalid handle
    {8, ENOMEM},          // not enough memory
    {17, EXDEV},          // not the same device
    {19, EROFS},          // write protected
    {32, EBUSY},          // sharing violation
    {32, ETXTBSY},
    {33, ENOLCK},         // lock violation
    {50, ENOTSUP},        // not supported
    {80, EEXIST},         // file exists
    {87, EINVAL},         // invalid parameter
    {109, EPIPE},         // broken pipe
    {112, ENOSPC},        // disk full
    {112, EDQUOT},
    {123, EINVAL},        // invalid name
    {145, ENOTEMPTY},     // directory not empty
    {183, EEXIST},        // already exists
    {206, ENAMETOOLONG},  // file name too long
    {267, ENOTDIR},       // not a directory
    {995, ECANCELED},     // operation aborted
    {998, EFAULT},        // no access to memory
    {1117, EIO},          // device I/O error
    {1460, ETIMEDOUT},    // time-out
    {1921, ELOOP},        // link cannot be followed
    {10004, EINTR},       // the socket numbers
    {10009, EBADF},
    {10013, EACCES},
    {10014, EFAULT},
    {10022, EINVAL},
    {10024, EMFILE},
    {10035, EWOULDBLOCK},
    {10036, EINPROGRESS},
    {10037, EALREADY},
    {10038, ENOTSOCK},
    {10039, EDESTADDRREQ},
    {10040, EMSGSIZE},
    {10041, EPROTOTYPE},
    {10042, ENOPROTOOPT},
    {10043, EPROTONOSUPPORT},
    {10044, ESOCKTNOSUPPORT},
    {10045, EOPNOTSUPP},
    {10046, EPFNOSUPPORT},
    {10047, EAFNOSUPPORT},
    {10048, EADDRINUSE},
    {10049, EADDRNOTAVAIL},
    {10050, ENETDOWN},
    {10051, ENETUNREACH},
    {10052, ENETRESET},
    {10053, ECONNABORTED},
    {10054, ECONNRESET},
    {10055, ENOBUFS},
    {10056, EISCONN},
    {10057, ENOTCONN},
    {10058, ESHUTDOWN},
    {10060, ETIMEDOUT},
    {10061, ECONNREFUSED},
    {10064, EHOSTDOWN},
    {10065, EHOSTUNREACH},
};

// errno values that the socket rows share with file rows map to the file numbers;
// these are met only on sockets.
bool SocketOnly(int error) {
    // EINTR is here because its only row is the socket one, 10004. ETIMEDOUT is left out and so
    // gives 1460, not 10060.
    switch (error) {
    case EWOULDBLOCK: case EINPROGRESS: case EALREADY: case ENOTSOCK: case EDESTADDRREQ:
    case EMSGSIZE: case EPROTOTYPE: case ENOPROTOOPT: case EPROTONOSUPPORT:
    case ESOCKTNOSUPPORT: case EPFNOSUPPORT: case EAFNOSUPPORT: case EADDRINUSE:
    case EADDRNOTAVAIL: case ENETDOWN: case ENETUNREACH: case ENETRESET: case ECONNABORTED:
    case ECONNRESET: case ENOBUFS: case EISCONN: case ENOTCONN: case ESHUTDOWN:
    case ECONNREFUSED: case EHOSTDOWN: case EHOSTUNREACH: case EINTR:
        return true;
    default:
        return false;
    }
}

// Zero stands both for success and for a code without a row; SystemErrorText answers nullptr for
// either.
int ErrnoFromError(DWORD code) {
    if (code == 0) return 0;
    for (const ErrnoRow& row : kRows)
        if (row.code == code) return row.error;
    return 0;
}

// Must run before any call that can change errno. It returns false in every case, so a caller can
// fail in one expression.
bool FailErrno() {
    xeport::SetLastErrorFromErrno(errno);
    return false;
}

// A failed status query: the number to the caller, the last error untouched.
bool Report(DWORD* error) {
    if (error) *error = xeport::ErrorFromErrno(errno);
    return false;
}

void Fill(const struct stat& st, xeport::FileStatus& out) {
    out.device = (uint64_t)st.st_dev;
    out.inode = (uint64_t)st.st_ino;
    out.size = (uint64_t)st.st_size;
    // Permission bits with set-id and sticky bits; the file type goes to the three flags below
    // instead.
    out.mode = (uint32_t)(st.st_mode & 07777);
    out.links = (uint32_t)st.st_nlink;
    out.modified = (int64_t)st.st_mtim.tv_sec;
    out.modifiedNs = (int32_t)st.st_mtim.tv_nsec;
    out.changed = (int64_t)st.st_ctime;
    out.accessed = (int64_t)st.st_atime;
    out.folder = S_ISDIR(st.st_mode);
    out.regular = S_ISREG(st.st_mode);
    // Can be true only after lstat, as stat and fstat do not report a link itself.
    out.link = S_ISLNK(st.st_mode);
    out.ownerWritable = (st.st_mode & S_IWUSR) != 0;
}

} // namespace

namespace xeport {

// Searches just one half of the table, split at 10000: EACCES gives 5 although 10013 has it too,
// and ECONNRESET gives 10054. An errno without a row gives 31, a general failure.
DWORD ErrorFromErrno(int error) {
    if (error == 0) return 0;
    const bool socket = SocketOnly(error);
    for (const ErrnoRow& row : kRows)
        if (row.error == error && (row.code >= 10000) == socket) return row.code;
    return 31;
}

DWORD SetLastErrorFromErrno(int error) {
    const DWORD code = ErrorFromErrno(error);
    SetLastError(code);
    return code;
}

const char* SystemErrorText(DWORD code) {
    const int error = ErrnoFromError(code);
    return error ? strerrordesc_np(error) : nullptr;
}

bool FileStatusOf(const char* path, FileStatus& out, DWORD* error) {
    struct stat st;
    if (::stat(path, &st) != 0) return Report(error);
    Fill(st, out);
    return true;
}

// Describes a symbolic link itself, where FileStatusOf follows it to its target.
bool FileLinkStatus(const char* path, FileStatus& out, DWORD* error) {
    struct stat st;
    if (::lstat(path, &st) != 0) return Report(error);
    Fill(st, out);
    return true;
}

bool FileStatusOf(int fd, FileStatus& out, DWORD* error) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return Report(error);
    Fill(st, out);
    return true;
}

bool FileStatusOf(FILE* stream, FileStatus& out, DWORD* error) {
    // A null stream, or one with no descriptor behind it such as a memory stream, answers 6,
    // invalid handle.
    const int fd = stream ? ::fileno(stream) : -1;
    if (fd < 0) {
        if (error) *error = 6;
        return false;
    }
    return FileStatusOf(fd, out, error);
}

// Returns a descriptor, or -1 with the last error set. Neither read nor write asked for means read
// only. An existing file keeps its content, as nothing here truncates.
int FileOpen(const char* path, unsigned flags) {
    int oflags = O_CLOEXEC;
    if ((flags & FILE_OPEN_READ) && (flags & FILE_OPEN_WRITE))
        oflags |= O_RDWR;
    else if (flags & FILE_OPEN_WRITE)
        oflags |= O_WRONLY;
    else
        oflags |= O_RDONLY;
    if (flags & FILE_OPEN_CREATE) oflags |= O_CREAT;
    if (flags & FILE_OPEN_EXCLUSIVE) oflags |= O_EXCL;
    if (flags & FILE_OPEN_APPEND) oflags |= O_APPEND;
    int fd;
    // The process's file-creation mask takes bits off 0666. A signal that interrupts the open just
    // makes it start again.
    do fd = ::open(path, oflags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) return fd;
    // Saved because the stat below can overwrite errno.
    const int err = errno;
    if (err == ENOENT) {
        // A missing folder on the way is "path not found", as Windows tells them apart.
        const char* slash = std::strrchr(path, '/');
        // For /a/b/c.txt the parent is /a/b: when that is missing the answer is 3, otherwise 2. A
        // bare name, or one directly under the root, has no parent worth asking about.
        if (slash && slash > path) {
            const std::string parent(path, (size_t)(slash - path));
            struct stat st;
            if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                SetLastError(3);
                return -1;
            }
        }
    }
    SetLastErrorFromErrno(err);
    return -1;
}

bool FileClose(int fd) {
    // Not repeated on failure: Linux has released the descriptor even then, and its number may
    // already belong to another file.
    return ::close(fd) == 0 ? true : FailErrno();
}

int FileDuplicate(int fd) {
    // The copy shares the file position with the original, so a seek on one moves both.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) FailErrno();
    return copy;
}

// Reads on until size bytes have come or the file ends, so a smaller count means the end was
// reached. An error after some bytes still gives -1, with the position already moved.
int64_t FileRead(int fd, void* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, static_cast<char*>(data) + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            FailErrno();
            return -1;
        }
        if (n == 0) break;
        done += (size_t)n;
    }
    return (int64_t)done;
}

// Goes on after a partial write, so a result other than -1 equals size. On -1 part of the data may
// have been written.
int64_t FileWrite(int fd, const void* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, static_cast<const char*>(data) + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            FailErrno();
            return -1;
        }
        done += (size_t)n;
    }
    return (int64_t)done;
}

bool FileFlush(int fd) {
    // EINVAL means the descriptor cannot be synced, as with a pipe; that counts as done.
    if (::fdatasync(fd) != 0 && errno != EINVAL) return FailErrno();
    return true;
}

int64_t FileSeek(int fd, int64_t distance, int origin) {
    // An origin other than these two counts from the start.
    const int whence = origin == FILE_FROM_CURRENT ? SEEK_CUR
                       : origin == FILE_FROM_END   ? SEEK_END
                                                   : SEEK_SET;
    const off_t at = ::lseek(fd, (off_t)distance, whence);
    if (at < 0) {
        FailErrno();
        return -1;
    }
    return (int64_t)at;
}

bool FileTruncate(int fd, uint64_t size) {
    return ::ftruncate(fd, (off_t)size) == 0 ? true : FailErrno();
}

bool FileSetMode(int fd, uint32_t mode) {
    return ::fchmod(fd, (mode_t)(mode & 07777)) == 0 ? true : FailErrno();
}

bool FileRemove(const char* path) {
    return ::unlink(path) == 0 ? true : FailErrno();
}

bool PathRename(const char* from, const char* to) {
    // Replaces an existing target, unlike PathMove.
    return ::rename(from, to) == 0 ? true : FailErrno();
}

namespace {

bool RenameNoReplace(const char* from, const char* to) {
    // The kernel tests for the target and renames in one step, so a file that appears in between
    // is not overwritten. Only errno is set, for the callers to examine.
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0;
}

// A copy of a regular file beside the target, moved in without replacing; the
// copy goes again when that fails.
bool CopyAcross(const char* from, const char* to) {
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return FailErrno();
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = S_ISREG(st.st_mode) ? errno : EISDIR;
        ::close(in);
        errno = e;
        return FailErrno();
    }
    // In the target's own folder, so that the last rename stays on one file system. mkostemp
    // replaces the six X in place, which gives temp its real name.
    std::string temp = std::string(to) + ".move-XXXXXX";
    const int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        // close may change errno, so the reason is kept and put back.
        const int e = errno;
        ::close(in);
        errno = e;
        return FailErrno();
    }
    bool ok = true;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        // A write may take only part of the buffer. One that takes nothing is a failure, or this
        // loop would not end.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buf + done, (size_t)(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    int e = ok ? 0 : errno;
    ::close(in);
    // mkostemp makes the file private to the user, so the source's mode is set here. The sync
    // comes before the rename, so the target's name does not appear ahead of its data.
    if (ok && (::fchmod(out, st.st_mode & 07777) != 0 || ::fsync(out) != 0)) ok = false, e = errno;
    ::close(out);
    // The source is unlinked only after this succeeds; a failure up to here leaves it in place.
    if (ok && !RenameNoReplace(temp.c_str(), to)) ok = false, e = errno;
    if (!ok) {
        ::unlink(temp.c_str());
        // EIO stands in when a failure left no errno.
        errno = e ? e : EIO;
        return FailErrno();
    }
    ::unlink(from);
    return true;
}

} // namespace

// Tries a rename first and copies only when the two paths lie on different file systems (EXDEV).
// An existing target is not replaced either way.
bool PathMove(const char* from, const char* to) {
    if (RenameNoReplace(from, to)) return true;
    if (errno == EXDEV && CopyAcross(from, to)) return true;
    // The table would give 80, its first row for EEXIST.
    if (errno == EEXIST) {
        SetLastError(183); // ERROR_ALREADY_EXISTS, as a move answers
        return false;
    }
    return FailErrno();
}

bool PathResolve(const char* path, std::string& out) {
    // With a null buffer realpath allocates the result, hence the free. It fails when the path
    // does not exist.
    char* real = ::realpath(path, nullptr);
    if (!real) return FailErrno();
    out = real;
    std::free(real);
    return true;
}

bool FolderMake(const char* path) {
    // The process's file-creation mask applies: clearing it would leave the folder
    // writable by every user (and the mask is shared by all threads).
    return ::mkdir(path, 0777) == 0 ? true : FailErrno();
}

bool FolderRemove(const char* path) {
    // Removes only an empty folder; ENOTEMPTY becomes 145.
    return ::rmdir(path) == 0 ? true : FailErrno();
}

// Syncing a file does not by itself make its name last through a crash; the folder that holds the
// name needs its own sync.
bool FolderSync(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FailErrno();
    const bool ok = ::fsync(fd) == 0 || FailErrno();
    ::close(fd);
    return ok;
}

// Names are added to what the vector already holds, in the order the system gives them. After a
// failure those read so far stay in it.
bool FolderNames(const char* path, std::vector<std::string>& names) {
    DIR* dir = ::opendir(path);
    if (!dir) return FailErrno();
    bool ok = true;
    for (;;) {
        // readdir returns null both at the end and on an error; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) {
            if (errno != 0) ok = FailErrno();
            break;
        }
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    return ok;
}

bool WorkingFolder(std::string& out) {
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer)) return FailErrno();
    out = buffer;
    return true;
}

} // namespace xeport

namespace {

std::string Native(LPCWSTR path) {
    return path ? xeport::Utf16ToUtf8(path) : std::string();
}

} // namespace

BOOL MoveFileW(LPCWSTR from, LPCWSTR to) {
    if (!from || !to || !*from || !*to) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return xeport::PathMove(Native(from).c_str(), Native(to).c_str()) ? TRUE : FALSE;
}

DWORD GetFileAttributesW(LPCWSTR path) {
    xeport::FileStatus st;
    DWORD error = 0;
    if (!path || !xeport::FileStatusOf(Native(path).c_str(), st, &error)) {
        // The query left the last error alone, so its number is set here.
        SetLastError(path ? error : ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    // Read-only follows the owner's write bit alone: a file of mode 0644 answers archive, one of
    // 0444 read-only.
    if (st.folder) return FILE_ATTRIBUTE_DIRECTORY | (st.ownerWritable ? 0 : FILE_ATTRIBUTE_READONLY);
    return st.ownerWritable ? FILE_ATTRIBUTE_ARCHIVE : FILE_ATTRIBUTE_READONLY;
}

BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes) {
    const std::string native = Native(path);
    struct stat st {};
    if (!path || ::stat(native.c_str(), &st) != 0) {
        // Makes FailErrno answer 87 for a null path.
        if (!path) errno = EINVAL;
        return FailErrno() ? TRUE : FALSE;
    }
    mode_t mode = st.st_mode & 07777;
    // Setting read-only takes the write bit from everyone, 0664 to 0444; clearing it gives the bit
    // back to the owner alone, 0444 to 0644. Other attributes are ignored.
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~(mode_t)0222) : (mode | S_IWUSR);
    if (::chmod(native.c_str(), mode) != 0) return FailErrno() ? TRUE : FALSE;
    return TRUE;
}

BOOL SetCurrentDirectoryW(LPCWSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The working folder belongs to the whole process, so relative paths in every thread change
    // with it.
    if (::chdir(Native(path).c_str()) != 0) return FailErrno() ? TRUE : FALSE;
    return TRUE;
}
