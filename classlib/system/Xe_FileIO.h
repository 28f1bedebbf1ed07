// File access below Xe_File: native paths, the sharing rules between the handles of
// this process, and whole-file reads and replacing writes.
#pragma once

#include <string>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_WString.h"

namespace xe_class {

enum : DWORD { SHARE_READ = 0x1, SHARE_WRITE = 0x2 };

// The path as the file system names it: UTF-8, "\" read as "/".
std::string NativePath(const WCHAR* path);
Xe_WString FromNative(const char* path);

// Registers an open descriptor with its access and sharing; false (nothing
// registered) when another handle of this process on the same file denies it.
bool ShareAcquire(int fd, DWORD access, DWORD share);
// Registers a duplicate without checking.
void ShareAdd(int fd, DWORD access, DWORD share);
void ShareRelease(int fd);
// Whether a new handle with that access and sharing may open the file at path;
// true when the file does not exist.
bool ShareAllowed(const char* path, DWORD access, DWORD share);
// Whether any handle of this process holds the file open.
bool ShareInUse(const char* path);

// Opens a regular file for reading (sharing read and write); -1 with the thread's
// last error set. The caller closes it with CloseShared.
int OpenShared(const char* path);
void CloseShared(int fd);

// The whole file; false with the Windows error number in error.
bool ReadWhole(const WCHAR* path, Xe_Buffer& out, DWORD& error);
// Writes length bytes into a new file beside path and renames it over path, so
// the target is either the old file or the complete new one; false with error.
// durable: the bytes and the rename reach the disk before it answers; without it a
// crash may lose the new file (the old one, none or an empty one is found), never
// leave part of it.
// A symbolic link at path: a user's document keeps the link and the file it points to
// is replaced; a file of the system's own (own set, or a path in one of its own folders,
// xeport::IsOwnFolder) replaces the link itself, so nothing outside is written through it.
bool WriteReplace(const WCHAR* path, const char* data, int length, DWORD& error,
                  bool durable = true, bool own = false);

} // namespace xe_class
