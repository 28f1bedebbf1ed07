/*
 * Reads and writes files through a descriptor held by an object, and offers calls that handle a
 * whole file by its path. Open checks the path, opens the descriptor, enters it in the process's
 * table of shared handles and then stores it; Read, Write and Seek refuse to work without it, and
 * Close undoes both the entry and the descriptor. Errors recorded through Fail reach the thread's
 * last error and the object's own. Whole-file reads run over a temporary object, while whole-file
 * writes go through WriteReplace, which swaps in a new file instead of changing the old one.
 */
#include "XeClassLib/Xe_File.h"

#include <climits>
#include <cstring>

#include <xeport/file.h>
#include <xeport/lasterror.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "classlib/system/Xe_FileIO.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_SysError.h"

using namespace xe_class;

namespace {

const HRESULT kMakeDirFailed = (HRESULT)0x80004005;
const DWORD kFileExists = 80;

// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
const uint64_t kFileTimeEpoch = 116444736000000000ULL;

Xe_WString Slashed(const WCHAR* path) {
    Xe_WString out(path);
    out.Replace(u'\\', u'/');
    return out;
}

// Combines the bits of the letters: "rb" gives 0x1 | 0x200 = 0x201, and "rw" gives 0x1023, the
// same as "w+". Null, an empty mode, an unknown letter, a leading "+" or more than three
// characters give -1. Contradictory letters pass here and are left to BadCombination.
int ModeFlags(const char* mode) {
    if (!mode) return -1;
    const int n = (int)std::strlen(mode);
    if (n < 1 || n > 3 || mode[0] == '+') return -1;
    int flags = 0;
    for (int i = 0; i < n; ++i) switch (mode[i]) {
        case 'r': flags |= 0x1; break;
        case 'w': flags |= 0x1022; break;
        case 'a': flags |= 0x1012; break;
        case '+': flags |= 0x3; break;
        case 't': flags |= 0x100; break;
        case 'b': flags |= 0x200; break;
        default: return -1;
        }
    return flags;
}

bool BadCombination(int flags) {
    return ((flags & Xe_File::FILE_APPEND) && (flags & Xe_File::FILE_TRUNCATE)) ||
           ((flags & Xe_File::FILE_TEXT) && (flags & Xe_File::FILE_BINARY));
}

} // namespace

// ---- construction

Xe_File::Xe_File()
    : m_hFile(-1), m_dwLastError(0), m_dwAccess(0), m_dwShare(0), m_dwDisposition(0), m_nKind(0) {}

// A copy starts closed, since two objects holding one descriptor would both close it. Set is the
// call that takes on another object's open file.
Xe_File::Xe_File(const Xe_File&) : Xe_File() {}

Xe_File::Xe_File(int) : Xe_File() {}

Xe_File::Xe_File(const WCHAR* path, int flags) : Xe_File() {
    Open(path, flags, 0);
}

Xe_File::~Xe_File() {
    Close();
}

// Gives this object a duplicate descriptor, so that both objects can be closed independently.
// ShareAdd enters it without a test for conflicts: a writer shares reading alone, so ShareAcquire
// would refuse the duplicate of its own file. If duplicating fails, this object is left closed.
Xe_File& Xe_File::Set(const Xe_File& other) {
    if (&other == this) return *this;
    Close();
    if (other.m_hFile >= 0) {
        const int fd = xeport::FileDuplicate(other.m_hFile);
        if (fd < 0) {
            Fail(::GetLastError());
            return *this;
        }
        ShareAdd(fd, other.m_dwAccess, other.m_dwShare);
        m_hFile = fd;
    }
    m_dwAccess = other.m_dwAccess;
    m_dwShare = other.m_dwShare;
    m_strPath = other.m_strPath;
    m_strWorkPath = other.m_strWorkPath;
    return *this;
}

int Xe_File::Fail(DWORD error) {
    SetLastError(error);
    m_dwLastError = error;
    return -1;
}

HANDLE Xe_File::GetHandle() const {
    return reinterpret_cast<HANDLE>((intptr_t)m_hFile);
}

// ---- paths

const WCHAR* Xe_File::GetWorkPath() {
    std::string folder;
    if (!xeport::WorkingFolder(folder)) {
        Fail(::GetLastError());
        return nullptr;
    }
    m_strWorkPath = FromNative(folder.c_str());
    return m_strWorkPath;
}

// Kinds: http:// 2 and ftp:// 3 (never checked), file:// and "\"-rooted paths
// local (0), "/"-rooted paths 1. A relative path is resolved against the work
// path only when the caller asks for a kind (kind not -1 on entry). Local and
// rooted paths must exist.
int Xe_File::CheckPath(const WCHAR* path, int& kind, Xe_WString& resolved) {
    // The path goes out as given unless a later branch replaces it, so Open still has a name to
    // create a file under when the check fails.
    resolved = path;
    if (!path) {
        kind = PATH_UNUSABLE;
        return -1;
    }
    if (xe_strnicmp2W(path, u"http://", 7) == 0) return kind = PATH_HTTP;
    if (xe_strnicmp2W(path, u"ftp://", 6) == 0) return kind = PATH_FTP;

    int result;
    if (xe_strnicmp2W(path, u"file://", 7) == 0) {
        resolved = Slashed(path + 7);
        result = PATH_LOCAL;
    } else if (path[0] == u'\\') {
        resolved = Slashed(path);
        result = PATH_LOCAL;
    } else if (path[0] == u'/') {
        resolved = Slashed(path);
        result = PATH_ROOTED;
    } else {
        if (kind == PATH_UNUSABLE) return -1;
        result = (kind == PATH_ROOTED || kind == PATH_HTTP) ? PATH_ROOTED : PATH_LOCAL;
        Xe_WString relative = Slashed(path);
        if (!GetWorkPath()) return -1;
        Xe_WString base = m_strWorkPath;
        const WCHAR* rest = relative;
        // One leading "./" or "../" is worked in here. With the work path "/srv/app", "../x.txt"
        // cuts base at index 4 to "/srv" and gives "/srv/x.txt"; from "/app" the cut is at 0 and
        // base becomes "/". Further "../" parts stay in the path.
        if (rest[0] == u'.' && rest[1] == u'/') {
            rest += 2;
        } else if (rest[0] == u'.' && rest[1] == u'.' && rest[2] == u'/') {
            const int cut = base.ReverseFind(u'/');
            base = cut > 0 ? base.Left(cut) : Xe_WString(u"/");
            rest += 3;
        }
        if (base.IsEmpty() || base[base.GetLength() - 1] != u'/') base += u'/';
        resolved = base + rest;
    }

    xeport::FileStatus st;
    DWORD error = 0;
    const std::string native = NativePath(resolved);
    if (!xeport::FileStatusOf(native.c_str(), st, &error)) {
        Fail(error);
        return -1;
    }
    kind = result;
    return result;
}

// ---- opening and closing

int Xe_File::Open(const WCHAR* path, const char* mode) {
    if (!path || !*path) return Fail(123);
    const int flags = ModeFlags(mode);
    if (flags < 0 || BadCombination(flags)) return Fail(87);
    return Open(path, flags, 0);
}

// Returns 0 when the file is open as asked, 1 when the read-only fallback opened it instead, and
// -1 on failure.
int Xe_File::Open(const WCHAR* path, int flags, int fallback) {
    if (!path || !*path) return Fail(123);
    if (BadCombination(flags)) return Fail(87);
    // Arguments refused above leave the current file open; from here on it is closed, whether or
    // not the new one opens.
    Close();

    int kind = PATH_UNUSABLE;
    Xe_WString resolved;
    const int checked = CheckPath(path, kind, resolved);
    if (checked >= 0 && (kind == PATH_HTTP || kind == PATH_FTP || kind == PATH_UNUSABLE))
        return Fail(50);
    // A failed check ends the call for a reader, but a writer goes on, since the file it names may
    // not exist yet.
    if (checked < 0 && !(flags & FILE_WRITE)) return -1;

    DWORD access = 0;
    if (flags & FILE_READ) access |= ACCESS_READ;
    if (flags & FILE_WRITE) access |= ACCESS_WRITE;
    // A reader lets others read and write, a writer lets them read. One writer and several readers
    // can therefore hold a file together, while a second writer is refused.
    const DWORD share = (access & ACCESS_WRITE) ? SHARE_READ : (SHARE_READ | SHARE_WRITE);
    DWORD disposition = DISP_OPEN_EXISTING;
    if (flags & FILE_CREATE)
        disposition = (flags & FILE_TRUNCATE) ? DISP_CREATE_ALWAYS
                      : (flags & FILE_APPEND) ? DISP_OPEN_ALWAYS
                                              : DISP_CREATE_NEW;

    unsigned how = 0;
    if (access & ACCESS_READ) how |= xeport::FILE_OPEN_READ;
    if (access & ACCESS_WRITE) how |= xeport::FILE_OPEN_WRITE;
    if (disposition != DISP_OPEN_EXISTING) how |= xeport::FILE_OPEN_CREATE;
    if (disposition == DISP_CREATE_NEW) how |= xeport::FILE_OPEN_EXCLUSIVE;
    // Appends go to the end whoever else writes the file.
    if (flags & FILE_APPEND) how |= xeport::FILE_OPEN_APPEND;

    const std::string native = NativePath(resolved);
    DWORD error = 0;
    int fd = xeport::FileOpen(native.c_str(), how);
    if (fd < 0) {
        error = ::GetLastError();
    } else {
        // The order matters: the file is opened without truncating and emptied after ShareAcquire
        // has agreed. Truncating in the open itself would wipe a file that another handle of this
        // process is using before the clash is noticed. A clash reports 32, a folder 5.
        xeport::FileStatus st;
        if (!xeport::FileStatusOf(fd, st) || st.folder) {
            error = 5;
        } else if (!ShareAcquire(fd, access, share)) {
            error = 32;
        } else if (disposition == DISP_CREATE_ALWAYS && !xeport::FileTruncate(fd, 0)) {
            error = ::GetLastError();
            ShareRelease(fd);
        }
        if (error) {
            xeport::FileClose(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        Fail(error);
        // The second try asks for reading alone, which can succeed beside the writer that caused
        // error 32, and passes fallback 0 so that it cannot recurse again. If it fails too, the
        // first error is put back, because that one belongs to the access the caller asked for.
        if ((error == 32 || error == 5) && fallback) {
            if (Open(path, FILE_READ, 0) == 0) return 1;
            Fail(error);
        }
        return -1;
    }

    m_hFile = fd;
    m_dwAccess = access;
    m_dwShare = share;
    m_dwDisposition = disposition;
    m_nKind = kind;
    m_strPath = resolved;
    m_dwLastError = 0;
    if (flags & FILE_APPEND) xeport::FileSeek(fd, 0, xeport::FILE_FROM_END);
    return 0;
}

int Xe_File::Close() {
    if (m_hFile < 0) return 0;
    // The share entry goes while the descriptor is still open. The other way round, another thread
    // could open a file under the same number in between and lose its entry instead. Below,
    // m_hFile is reset even when closing fails, so the destructor does not close the number a
    // second time.
    ShareRelease(m_hFile);
    const bool closed = xeport::FileClose(m_hFile);
    m_hFile = -1;
    m_dwAccess = m_dwShare = m_dwDisposition = 0;
    m_dwLastError = 0;
    if (!closed) {
        Fail(::GetLastError());
        return -1;
    }
    return 0;
}

// ---- reading and writing

int Xe_File::Write(const char* data, int length, int) {
    if (!data || length < 0) return Fail(87);
    if (length == 0) return 0;
    if (m_hFile < 0) return Fail(6);
    if (!(m_dwAccess & ACCESS_WRITE)) return Fail(5);
    if (xeport::FileWrite(m_hFile, data, (size_t)length) < 0 || !xeport::FileFlush(m_hFile))
        return Fail(::GetLastError());
    return length;
}

// count goes in as the number of bytes wanted and comes out as the number read, which can be
// smaller near the end of the file. buffer needs room for count + 1 bytes, because a zero is put
// behind the data: with 100 bytes read it lands in buffer[100]. A count of 0 returns early and
// writes no zero.
int Xe_File::Read(char* buffer, int& count, int) {
    if (!buffer || count < 0) return Fail(87);
    if (count == 0) return 0;
    if (m_hFile < 0) return Fail(6);
    if (!(m_dwAccess & ACCESS_READ)) return Fail(5);
    const int64_t n = xeport::FileRead(m_hFile, buffer, (size_t)count);
    if (n < 0) return Fail(::GetLastError());
    const int done = (int)n;
    buffer[done] = 0;
    count = done;
    return done;
}

int Xe_File::Seek(int distance, Seek_Op origin) {
    if (m_hFile < 0) return -1;
    const int from = origin == Seek_Cur   ? xeport::FILE_FROM_CURRENT
                     : origin == Seek_End ? xeport::FILE_FROM_END
                                          : xeport::FILE_FROM_BEGIN;
    const int64_t at = xeport::FileSeek(m_hFile, distance, from);
    if (at < 0) return Fail(::GetLastError());
    return (int)(uint32_t)(uint64_t)at;
}

int Xe_File::_file_error() {
    m_dwLastError = ::GetLastError();
    return -1;
}

// 0 stands for no open file or a failed query as well as for an empty file. Larger sizes keep
// their low 32 bits: 4 GB + 5 bytes gives 5.
DWORD Xe_File::GetSize() {
    if (m_hFile < 0) return 0;
    xeport::FileStatus st;
    if (!xeport::FileStatusOf(m_hFile, st)) return 0;
    return (DWORD)st.size;
}

// Gives the modification time as local time in FILETIME units. A file changed one second into
// 1970, with an offset of 3600, yields 3601 * 10000000 + 116444736000000000 = 116444772010000000,
// split into two 32-bit halves. A null handle means this object's own file. The result is 1, or 0
// on failure.
int Xe_File::GetFileDate(FILETIME& time, HANDLE handle) const {
    const int fd = handle ? (int)reinterpret_cast<intptr_t>(handle) : m_hFile;
    xeport::FileStatus st;
    if (fd < 0 || !xeport::FileStatusOf(fd, st)) return 0;
    int64_t offset = 0;
    if (!xeport::LocalOffsetAt(st.modified, offset)) return 0;
    const int64_t shifted = st.modified + offset;
    const uint64_t value = (uint64_t)(shifted * 10000000LL + st.modifiedNs / 100) + kFileTimeEpoch;
    time.dwLowDateTime = (DWORD)value;
    time.dwHighDateTime = (DWORD)(value >> 32);
    return 1;
}

int Xe_File::WriteBin(Xe_Buffer& data) {
    return Write((const char*)data, data.GetLength(), -1);
}

// Ends the file at the current position, so a Seek normally comes first. Success is 1 and failure
// 0, unlike the -1 of Read and Write.
int Xe_File::SetEndOfFile() {
    if (m_hFile < 0) {
        Fail(6);
        return 0;
    }
    const int64_t at = xeport::FileSeek(m_hFile, 0, xeport::FILE_FROM_CURRENT);
    if (at < 0 || !xeport::FileTruncate(m_hFile, (uint64_t)at)) {
        Fail(::GetLastError());
        return 0;
    }
    return 1;
}

// ---- whole files

namespace {

// A descriptor of the file for reading, sharing read and write; -1 when none.
int OpenToQuery(const WCHAR* path) {
    const std::string native = NativePath(path);
    return native.empty() ? -1 : OpenShared(native.c_str());
}

} // namespace

// A file counts as existing when it can be opened for reading, so a folder or an unreadable file
// gives 0, whereas Xe_Dir::IsExist goes by the status alone.
int Xe_File::IsExist(const WCHAR* path) {
    const int fd = OpenToQuery(path);
    if (fd < 0) return 0;
    CloseShared(fd);
    return 1;
}

int Xe_File::Delete(const WCHAR* path) {
    const std::string native = NativePath(path);
    if (native.empty()) {
        SetLastError(123);
        return 0;
    }
    // Handles of this process never share deletion.
    if (ShareInUse(native.c_str())) {
        SetLastError(32);
        return 0;
    }
    if (!xeport::FileRemove(native.c_str())) return 0;
    return 1;
}

DWORD Xe_File::GetFileSize(const WCHAR* path) {
    const int fd = OpenToQuery(path);
    if (fd < 0) return 0;
    xeport::FileStatus st;
    const DWORD size = xeport::FileStatusOf(fd, st) ? (DWORD)st.size : 0;
    CloseShared(fd);
    return size;
}

LONG Xe_File::GetFileSize(FILE* file) {
    xeport::FileStatus st;
    if (!file || !xeport::FileStatusOf(file, st)) return -1;
    return (LONG)(uint32_t)st.size;
}

int Xe_File::GetFileLinkCnt(FILE* file) {
    xeport::FileStatus st;
    if (!file || !xeport::FileStatusOf(file, st)) return 0;
    return (int)st.links;
}

namespace {

// Makes missing parents first by calling itself on the part before the last slash: "/a/b/c" goes
// down to "/a" if need be and creates the levels on the way back. An existing folder ends the
// descent with 0, an existing file in the way is a failure, and slash > 0 stops it at the root.
HRESULT MakeDirNative(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return kMakeDirFailed;
    xeport::FileStatus st;
    if (xeport::FileStatusOf(path.c_str(), st)) return st.folder ? 0 : kMakeDirFailed;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && MakeDirNative(path.substr(0, slash)) != 0)
        return kMakeDirFailed;
    if (xeport::FolderMake(path.c_str())) return 0;
    // Made meanwhile by someone else: there it is.
    if (GetLastError() == kFileExists && xeport::FileStatusOf(path.c_str(), st) && st.folder)
        return 0;
    return kMakeDirFailed;
}

} // namespace

HRESULT Xe_File::MakeDir(const WCHAR* path) {
    return MakeDirNative(NativePath(path));
}

// Returns the length read, 0 for an empty file with data left as it was, or -1 with an error text
// in data in place of content. Callers must test the result before they use data.
int Xe_File::ReadFile(const WCHAR* path, Xe_Buffer& data) {
    if (!IsExist(path)) {
        Xe_AString text;
        text.Format("File Not Exist: %s", path ? path : u"");
        data.Set(reinterpret_cast<const BYTE*>((const char*)text), text.GetLength());
        return -1;
    }
    if (GetFileSize(path) == 0) return 0;
    Xe_File file;
    DWORD error = 0;
    if (file.Open(path, "rb") == 0) {
        const DWORD size = file.GetSize();
        Xe_Buffer bytes;
        // The extra byte is for the zero that Read puts behind the data, and the size limit keeps
        // the sum within a signed 32-bit length.
        if (size > (DWORD)(INT_MAX - 64) || !bytes.GetSafeBuffer((LONG)size + 1)) {
            error = 8;
        } else {
            int count = (int)size;
            if (file.Read(reinterpret_cast<char*>(bytes.GetSafePtr(0)), count, -1) >= 0) {
                bytes.GetSafeBuffer(count);
                data = bytes;
                return data.GetLength();
            }
            error = file.GetLastError();
        }
    } else {
        error = file.GetLastError();
    }
    Xe_AString text;
    Xe_WString system = XeSysErrorStr((int)error);
    text.Format("File: %s, %s", path, (const WCHAR*)system);
    data.Set(reinterpret_cast<const BYTE*>((const char*)text), text.GetLength());
    return -1;
}

int Xe_File::ReadFile(const WCHAR* path, Xe_WString& text) {
    Xe_Buffer data;
    const int result = ReadFile(path, data);
    // This runs for -1 too and hands the error text on. After 0, an empty file, text keeps its old
    // value.
    if (result != 0) text.Set((const char*)data, data.GetLength(), 0);
    return result;
}

int Xe_File::ReadFile(const WCHAR* path, Xe_AString& text) {
    Xe_Buffer data;
    const int result = ReadFile(path, data);
    if (result != 0) text.Set((const char*)data, data.GetLength());
    return result;
}

namespace {

int WriteWhole(const WCHAR* path, const char* data, int length, bool durable, bool own = false) {
    if (!path || !*path) {
        SetLastError(123);
        return -1;
    }
    if (xe_strnicmp2W(path, u"http://", 7) == 0 || xe_strnicmp2W(path, u"ftp://", 6) == 0) {
        SetLastError(50);
        return -1;
    }
    const WCHAR* target = xe_strnicmp2W(path, u"file://", 7) == 0 ? path + 7 : path;
    DWORD error = 0;
    if (!WriteReplace(target, data, length, error, durable, own)) return -1;
    return length;
}

} // namespace

int Xe_File::WriteFile(const WCHAR* path, const char* data, int length) {
    return WriteWhole(path, data, length, true);
}

int Xe_File::WriteFileNoSync(const WCHAR* path, const char* data, int length) {
    return WriteWhole(path, data, length, false);
}

int Xe_File::WriteOwnFile(const WCHAR* path, const char* data, int length, int durable) {
    return WriteWhole(path, data, length, durable != 0, true);
}

int Xe_File::WriteFile(const WCHAR* path, const Xe_Buffer& data, unsigned int) {
    return WriteFile(path, (const char*)data, data.GetLength());
}

int Xe_File::WriteFile(const WCHAR* path, const WCHAR* text, int length) {
    return WriteFile(path, text, length, 0, 0);
}

int Xe_File::WriteFile(const WCHAR* path, const WCHAR* text, int length, unsigned int,
                       unsigned int codePage) {
    if (!text && length != 0) {
        SetLastError(87);
        return -1;
    }
    Xe_AString bytes;
    if (text) bytes.Set(text, length, codePage);
    return WriteFile(path, (const char*)bytes ? (const char*)bytes : "", bytes.GetLength());
}

int Xe_File::WriteFile(const WCHAR* path, const char* data, int length, unsigned int fromCodePage,
                       unsigned int toCodePage) {
    if (!data && length != 0) {
        SetLastError(87);
        return -1;
    }
    if (fromCodePage == toCodePage || !data) return WriteFile(path, data ? data : "", length);
    Xe_AString bytes;
    bytes.ConvertCodePageFrom(toCodePage, data, length, fromCodePage);
    return WriteFile(path, (const char*)bytes ? (const char*)bytes : "", bytes.GetLength());
}

// The result is null whatever is passed, and the caller's buffer is left untouched.
WCHAR* GetWinFileVersion(const WCHAR*, WCHAR*) {
    return nullptr;
}
