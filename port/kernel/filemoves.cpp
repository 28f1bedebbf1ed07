// Moves, copies and temporary names of files (xeport/file.h), and the moves a file in
// use waits for: where Windows replaces such a file when the system starts again,
// this system keeps the move in a per-user list that the programs of the product
// carry out when they start (xeport::ApplyPendingMoves).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "xeport/codepage.h"
#include "xeport/lasterror.h"
#include "xeport/file.h"
#include "xeport/userfolders.h"
#include "xeport/utf.h"

#include "port/kernel/folderlock.h"

namespace {

// Carries out moves and copies at once through the path calls of xeport, and puts off moves that
// must wait by adding them to a list on disk. MoveFileExW chooses between the two ways.
// AddPendingMove and ApplyPendingMoves both read the list, change it in memory and write it back
// while a FolderLock on the settings folder is in scope. CopyWhole serves CopyFileW and also the
// replacing moves that cross devices. GetTempFileNameW stands apart and touches neither the list
// nor the lock.
std::string Native(LPCWSTR path) { return path ? xeport::Utf16ToUtf8(path) : std::string(); }

// The user's settings folder, where the pending moves are kept; empty when the home is
// unknown.
std::string SettingsFolder() {
    // The folder is taken to end in a separator, which is dropped here because the callers append
    // "/pending-moves" themselves.
    std::string folder = xeport::UserSettingsFolder();
    if (!folder.empty()) folder.pop_back();
    return folder;
}

// Makes each missing level from the top down. For "/a/b" it calls mkdir on "/a" and then on
// "/a/b"; the count starts at 1 so that the leading slash alone is never tried. A level that is
// already there is no failure.
bool MakeFolders(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        if (::mkdir(path.substr(0, i).c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// The list: for each move its source and target, each ended by a zero byte (an empty
// target deletes the source).
typedef std::vector<std::pair<std::string, std::string>> Moves;

// A list that cannot be opened reads as empty, so a first move needs no special case. The zero
// byte can separate the fields because no path can contain one.
Moves ReadMoves(const std::string& file) {
    Moves moves;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return moves;
    std::string bytes;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, (size_t)n);
    ::close(fd);
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t a = bytes.find('\0', at);
        if (a == std::string::npos) break;
        const size_t b = bytes.find('\0', a + 1);
        // A record without both of its zero bytes is dropped, and the whole ones before it are
        // kept.
        if (b == std::string::npos) break;
        moves.emplace_back(bytes.substr(at, a - at), bytes.substr(a + 1, b - a - 1));
        at = b + 1;
    }
    return moves;
}

// Written whole under a new name, then renamed over the list.
bool WriteMoves(const std::string& file, const Moves& moves) {
    // No moves means no file: an empty list is deleted, and one already missing counts as success.
    if (moves.empty()) return ::unlink(file.c_str()) == 0 || errno == ENOENT;
    std::string bytes;
    for (const auto& m : moves) {
        bytes += m.first;
        bytes += '\0';
        bytes += m.second;
        bytes += '\0';
    }
    const std::string temp = file + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The bytes must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete list.
    const bool written = xeport::FileWrite(fd, bytes.data(), bytes.size()) == (int64_t)bytes.size() &&
                         ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool AddPendingMove(const std::string& from, const std::string& to) {
    const std::string folder = SettingsFolder();
    if (folder.empty() || !MakeFolders(folder)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // Reading, appending and writing back belong under one lock. Otherwise a move added by another
    // process in between would be lost when this list replaces the file.
    xeport::kernel::FolderLock lock(folder);
    const std::string file = folder + "/pending-moves";
    Moves moves = ReadMoves(file);
    moves.emplace_back(from, to);
    if (!WriteMoves(file, moves)) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

// Copies contents and permission bits. The source is only read, and on failure the temporary file
// is removed, so an existing target keeps its old contents unless the final rename succeeds.
bool CopyWhole(const std::string& from, const std::string& to, bool failIfExists) {
    xeport::FileStatus st;
    DWORD error = 0;
    if (!xeport::FileStatusOf(from.c_str(), st, &error) || st.folder) {
        SetLastError(st.folder ? ERROR_ACCESS_DENIED : error);
        return false;
    }
    if (failIfExists && ::access(to.c_str(), F_OK) == 0) {
        SetLastError(ERROR_FILE_EXISTS);
        return false;
    }
    const int in = xeport::FileOpen(from.c_str(), xeport::FILE_OPEN_READ);
    if (in < 0) return false;
    // Copied beside the target, then put in its place: never a half-written target.
    const std::string temp = to + ".copy-" + std::to_string(::getpid());
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.mode & 0777);
    if (out < 0) {
        xeport::SetLastErrorFromErrno(errno);
        xeport::FileClose(in);
        return false;
    }
    bool ok = true;
    char buf[65536];
    for (;;) {
        const int64_t n = xeport::FileRead(in, buf, sizeof buf);
        if (n < 0) ok = false;
        if (n <= 0) break;
        // A short write counts as a failure, since the rest of the buffer would be missing from
        // the copy.
        if (xeport::FileWrite(out, buf, (size_t)n) != n) {
            ok = false;
            break;
        }
    }
    xeport::FileClose(in);
    // The mode given to open is cut by the umask: with umask 022 a source of mode 0666 would
    // become 0644. Setting it again here gives the copy the source's exact bits.
    if (ok && ::fchmod(out, st.mode & 07777) != 0) ok = false;
    // Some file systems report a failed write only at close, so its result decides too whether the
    // target is replaced.
    if (::close(out) != 0) ok = false;
    if (ok && !xeport::PathRename(temp.c_str(), to.c_str())) ok = false;
    if (!ok) {
        const DWORD e = GetLastError();
        ::unlink(temp.c_str());
        SetLastError(e ? e : ERROR_WRITE_FAULT);
    }
    return ok;
}

} // namespace

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
    if (!from || !to || !*from || !*to) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return CopyWhole(Native(from), Native(to), failIfExists != FALSE) ? TRUE : FALSE;
}

BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
    // A missing or empty target is accepted only for a delayed move, where it means that the
    // source is to be deleted.
    if (!from || !*from || (!(flags & MOVEFILE_DELAY_UNTIL_REBOOT) && (!to || !*to))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string source = Native(from), target = to ? Native(to) : std::string();
    if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) {
        // The source must be there to be moved later.
        if (::access(source.c_str(), F_OK) != 0) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        return AddPendingMove(source, target) ? TRUE : FALSE;
    }
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return xeport::PathMove(source.c_str(), target.c_str());
    if (xeport::PathRename(source.c_str(), target.c_str())) return TRUE;
    // A rename cannot cross devices. Only that error, and only with the caller's consent, leads on
    // to copying; other errors are returned as they are.
    if (GetLastError() != ERROR_NOT_SAME_DEVICE || !(flags & MOVEFILE_COPY_ALLOWED)) return FALSE;
    if (!CopyWhole(source, target, false)) return FALSE;
    // The source goes last, once the complete copy is in place, so a failed copy loses nothing.
    return xeport::FileRemove(source.c_str()) ? TRUE : FALSE;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    const std::u16string f = xeport::AnsiToUtf16(from), t = xeport::AnsiToUtf16(to);
    return MoveFileExW(from ? f.c_str() : nullptr, to ? t.c_str() : nullptr, flags);
}

// The caller's buffer must hold 260 characters: paths of up to 259 are written, plus the ending
// zero.
UINT GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR out) {
    if (!folder || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string base(folder);
    if (base.empty() || (base.back() != u'/' && base.back() != u'\\')) base += u'/';
    std::u16string stem = prefix ? std::u16string(prefix).substr(0, 3) : std::u16string();
    auto name = [&](UINT n) {
        static const char16_t kHex[] = u"0123456789ABCDEF";
        std::u16string s = base + stem;
        char16_t digits[5] = {};
        // Fills four hex digits from the right, so 0x1A2B gives "1A2B" and 5 gives "0005". The
        // fifth element stays zero and ends the string.
        for (int i = 3; i >= 0; --i, n >>= 4) digits[i] = kHex[n & 15];
        return s + digits + u".tmp";
    };
    // With a number given, the name is only put together: no file is made and nobody checks
    // whether one exists.
    if (unique != 0) {
        const std::u16string path = name(unique & 0xFFFF);
        if (path.size() >= 260) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        path.copy(out, path.size());
        out[path.size()] = 0;
        return unique & 0xFFFF;
    }
    // Unique number 0: the first free name is made, empty.
    const UINT start = (UINT)(::getpid() ^ (UINT)time(nullptr)) & 0xFFFF;
    for (UINT i = 0; i < 0x10000; ++i) {
        // Zero is skipped because returning it would mean failure. From a start of 0xFFFF the
        // numbers tried are 0xFFFF, 1, 1, 2 and so on.
        const UINT n = ((start + i) & 0xFFFF) ? (start + i) & 0xFFFF : 1;
        const std::u16string path = name(n);
        if (path.size() >= 260) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        // O_EXCL makes the test and the creation one step, so two processes cannot both get the
        // same name.
        const int fd = ::open(Native(path.c_str()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            path.copy(out, path.size());
            out[path.size()] = 0;
            return n;
        }
        // Only a taken name is worth another try; an error such as a missing folder would come
        // back for every number.
        if (errno != EEXIST) {
            xeport::SetLastErrorFromErrno(errno);
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

std::vector<std::pair<std::string, std::string>> xeport::PendingMoves() {
    const std::string folder = SettingsFolder();
    if (folder.empty()) return {};
    // Read without the lock: WriteMoves replaces the list by a rename, so a reader sees either the
    // old list or the new one.
    return ReadMoves(folder + "/pending-moves");
}

int xeport::ApplyPendingMoves() {
    const std::string folder = SettingsFolder();
    if (folder.empty()) return 0;
    const std::string file = folder + "/pending-moves";
    // Without a list there is nothing to do, and the usual start does not wait for the lock.
    if (::access(file.c_str(), F_OK) != 0) return 0;
    kernel::FolderLock lock(folder);
    Moves left;
    int done = 0;
    // Moves run in the order they were added, which matters when a later one uses a path an
    // earlier one made.
    for (const auto& m : ReadMoves(file)) {
        const bool ok = m.second.empty() ? xeport::FileRemove(m.first.c_str())
                                         : xeport::PathRename(m.first.c_str(), m.second.c_str());
        if (ok) {
            ++done;
        } else if (::access(m.first.c_str(), F_OK) == 0) {
            left.push_back(m); // tried again at the next start
        }
    }
    WriteMoves(file, left);
    return done;
}
