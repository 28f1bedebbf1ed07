// Files and folders on native paths (UTF-8, "/" separating), with Windows error
// numbers: every call but the status queries sets the thread's last error
// (xeport/lasterror.h) when it fails, from the one mapping below, so callers report
// what Windows would have reported.
// Descriptors are small non-negative numbers, -1 for none; they are not inherited
// by started processes. Interrupted calls are resumed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "xeport/export.h"
#include "xeport/wintypes.h"

namespace xeport {

// ---- errors

// The Windows error number for a C library errno value (0 for 0, 31 "a device
// attached to the system is not functioning" for one without a match). Socket
// errors map to the 10000s only where no file error has the same errno.
XE_PORT_KERNEL_API DWORD ErrorFromErrno(int error);
// The thread's last error set from an errno value; gives the number set.
XE_PORT_KERNEL_API DWORD SetLastErrorFromErrno(int error);
// The system's description of a Windows error number (UTF-8, independent of the
// locale), or null when the system has none.
XE_PORT_KERNEL_API const char* SystemErrorText(DWORD code);

// ---- status

struct FileStatus {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    uint32_t mode = 0; // the permission bits (07777)
    uint32_t links = 0;
    int64_t modified = 0; // seconds since 1970-01-01 UTC
    int32_t modifiedNs = 0;
    int64_t changed = 0; // the status change
    int64_t accessed = 0;
    bool folder = false;
    bool regular = false;
    bool link = false; // only from FileLinkStatus
    bool ownerWritable = false;
};

// Status queries leave the thread's last error alone (a missing file is often the
// answer looked for); the Windows number of a failure goes to *error when given.
// The status of what the path names, links followed.
XE_PORT_KERNEL_API bool FileStatusOf(const char* path, FileStatus& out, DWORD* error = nullptr);
// The same without following a final link.
XE_PORT_KERNEL_API bool FileLinkStatus(const char* path, FileStatus& out, DWORD* error = nullptr);
XE_PORT_KERNEL_API bool FileStatusOf(int fd, FileStatus& out, DWORD* error = nullptr);
XE_PORT_KERNEL_API bool FileStatusOf(FILE* stream, FileStatus& out, DWORD* error = nullptr);

// ---- open files

enum : unsigned {
    FILE_OPEN_READ = 0x1,
    FILE_OPEN_WRITE = 0x2,
    FILE_OPEN_CREATE = 0x4,    // create when missing
    FILE_OPEN_EXCLUSIVE = 0x8, // with CREATE: fail (80) when it exists
    FILE_OPEN_APPEND = 0x10,   // every write at the end, whoever else writes
};

// A descriptor, or -1. A missing file gives 2, a missing folder on the way 3.
XE_PORT_KERNEL_API int FileOpen(const char* path, unsigned flags);
XE_PORT_KERNEL_API bool FileClose(int fd);
// A second descriptor of the same open file.
XE_PORT_KERNEL_API int FileDuplicate(int fd);
// Up to size bytes, fewer only at the end: the count, or -1.
XE_PORT_KERNEL_API int64_t FileRead(int fd, void* data, size_t size);
// All size bytes: the count, or -1.
XE_PORT_KERNEL_API int64_t FileWrite(int fd, const void* data, size_t size);
// The data written so far on the disk; a file that cannot be synchronised (a pipe,
// a device) counts as done.
XE_PORT_KERNEL_API bool FileFlush(int fd);
// Origins of FileSeek, as Windows numbers them.
enum : int { FILE_FROM_BEGIN = 0, FILE_FROM_CURRENT = 1, FILE_FROM_END = 2 };
// The new position, or -1.
XE_PORT_KERNEL_API int64_t FileSeek(int fd, int64_t distance, int origin);
XE_PORT_KERNEL_API bool FileTruncate(int fd, uint64_t size);
// The permission bits (07777) of the open file.
XE_PORT_KERNEL_API bool FileSetMode(int fd, uint32_t mode);

// ---- paths and folders

XE_PORT_KERNEL_API bool FileRemove(const char* path);
// Renames, replacing a file at the target.
XE_PORT_KERNEL_API bool PathRename(const char* from, const char* to);
// Renames without replacing anything: ERROR_ALREADY_EXISTS (183) when the target
// exists. A file on another file system is copied next to the target, put in its
// place the same way, and its source removed.
XE_PORT_KERNEL_API bool PathMove(const char* from, const char* to);
// The absolute path with every link resolved.
XE_PORT_KERNEL_API bool PathResolve(const char* path, std::string& out);
// One folder (its parent must exist), as the file-creation mask allows.
XE_PORT_KERNEL_API bool FolderMake(const char* path);
// An empty folder.
XE_PORT_KERNEL_API bool FolderRemove(const char* path);
// The names in a folder but "." and "..", in the order the system gives them;
// false when it cannot be read or fails part way (the names read so far kept).
XE_PORT_KERNEL_API bool FolderNames(const char* path, std::vector<std::string>& names);
// Makes the renames and creations in a folder durable; false when it cannot be
// opened or synced.
XE_PORT_KERNEL_API bool FolderSync(const char* path);
// The process's working folder.
XE_PORT_KERNEL_API bool WorkingFolder(std::string& out);

} // namespace xeport

// The Windows calls over the above, on native paths in UTF-16.
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFF

extern "C" {
// PathMove: the target must not exist.
XE_PORT_KERNEL_API BOOL MoveFileW(LPCWSTR from, LPCWSTR to);
// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_READONLY when the owner may
// not write, else FILE_ATTRIBUTE_ARCHIVE; INVALID_FILE_ATTRIBUTES with the error.
XE_PORT_KERNEL_API DWORD GetFileAttributesW(LPCWSTR path);
// Only the read-only attribute means anything here: set, nobody may write; clear,
// the owner may.
XE_PORT_KERNEL_API BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes);
// The process's working folder becomes the folder (a trailing separator is allowed);
// FALSE with the error when it is no folder that can be entered.
XE_PORT_KERNEL_API BOOL SetCurrentDirectoryW(LPCWSTR path);

// A copy of the file with its permissions, made beside the target and renamed into
// place; failIfExists refuses an existing target (ERROR_FILE_EXISTS).
XE_PORT_KERNEL_API BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists);

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004
#define MOVEFILE_WRITE_THROUGH 0x00000008
// A move, replacing the target with MOVEFILE_REPLACE_EXISTING (across file systems
// with MOVEFILE_COPY_ALLOWED). With MOVEFILE_DELAY_UNTIL_REBOOT nothing moves now: the
// move (or, with a null target, the deletion) joins the user's pending moves, which
// the product's programs carry out when they start (xeport::ApplyPendingMoves).
// MoveFileExA takes 8-bit paths in the process code page.
XE_PORT_KERNEL_API BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags);
XE_PORT_KERNEL_API BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);

// A name in the folder made of the prefix's first three characters, four hexadecimal
// digits and ".tmp". With unique 0 the first free one is made as an empty file and its
// number returned; else the name of that number is given and nothing made. 0 with
// the error on failure; out holds MAX_PATH characters.
XE_PORT_KERNEL_API UINT GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR out);
}

#ifndef ERROR_WRITE_FAULT
#define ERROR_WRITE_FAULT 29L
#endif
#ifndef ERROR_NOT_SAME_DEVICE
#define ERROR_NOT_SAME_DEVICE 17L
#endif
#ifndef ERROR_FILE_EXISTS
#define ERROR_FILE_EXISTS 80L
#endif
#ifndef ERROR_BUFFER_OVERFLOW
#define ERROR_BUFFER_OVERFLOW 111L
#endif

namespace xeport {

// The moves recorded for the next start (source and target; an empty target deletes),
// in the order they were recorded; kept in $XDG_CONFIG_HOME/kestrova/pending-moves.
XE_PORT_KERNEL_API std::vector<std::pair<std::string, std::string>> PendingMoves();
// Carries them out, each replacing its target; a move that fails while its source is
// still there stays for the next start, one whose source is gone is dropped. The count
// of moves made.
XE_PORT_KERNEL_API int ApplyPendingMoves();

} // namespace xeport
