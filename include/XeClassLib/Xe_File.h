// Xe_File: the file object over a POSIX descriptor; Xe_Path: a path split into its
// parts; GetWinFileVersion.
//
// Paths are native: "/" separates and an absolute path starts with "/"; "\" is
// accepted wherever a path is split and "/" is written wherever one is joined.
// Failures keep a Windows error number in the object (and as the thread's last
// error, xeport/lasterror.h): 2 not found, 3 path not found, 5 access denied,
// 32 sharing violation, 50 not supported, 87 invalid parameter, 123 invalid name,
// others as the descriptor's errno maps. Sharing is honoured between the handles
// of this process. Nothing throws.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include <xeport/clock.h>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_WString.h"

// Origin of Xe_File::Seek.
enum Seek_Op { Seek_Set = 0, Seek_Cur = 1, Seek_End = 2 };

class XE_CLASS_API Xe_File {
public:
    // Bits of the flags of Open(path, flags, fallback).
    enum {
        FILE_READ = 0x1,
        FILE_WRITE = 0x2,
        FILE_APPEND = 0x10,   // open or create, every write at the end
        FILE_TRUNCATE = 0x20, // create anew
        FILE_TEXT = 0x100,    // text and binary read and write the same bytes
        FILE_BINARY = 0x200,
        FILE_CREATE = 0x1000, // creating is allowed
    };
    // Kinds CheckPath reports.
    enum {
        PATH_UNUSABLE = -1,
        PATH_LOCAL = 0,
        PATH_ROOTED = 1, // begins with "/"
        PATH_HTTP = 2,
        PATH_FTP = 3,
    };
    // Access and sharing bits kept by an open file.
    enum { ACCESS_READ = 0x1, ACCESS_WRITE = 0x2 };
    enum { DISP_OPEN_EXISTING = 3, DISP_CREATE_NEW = 1, DISP_CREATE_ALWAYS = 2, DISP_OPEN_ALWAYS = 4 };

    Xe_File();
    // A closed file: the other file is not copied.
    Xe_File(const Xe_File& other);
    explicit Xe_File(int ignored);
    // A closed file, then Open(path, flags, 0).
    Xe_File(const WCHAR* path, int flags);

    // ---- the virtual operations, in their order
    virtual ~Xe_File();

protected:
    // The process's current directory into the work path; null with the error
    // stored on failure.
    virtual const WCHAR* GetWorkPath();
    // Sorts the path into a kind and resolves it (see Xe_File.cpp); the kind, or
    // -1 for an unusable or missing path.
    virtual int CheckPath(const WCHAR* path, int& kind, Xe_WString& resolved);

public:
    // 0 opened as asked, 1 opened read-only by the fallback (after 5 or 32), -1.
    virtual int Open(const WCHAR* path, int flags, int fallback);
    // Mode letters r 0x1, w 0x1022, a 0x1012, + 0x3, t 0x100, b 0x200; one to three
    // of them, the first not "+".
    virtual int Open(const WCHAR* path, const char* mode);
    virtual int Close();
    // The bytes written (all in one call, then flushed), 0 for length 0, or -1.
    virtual int Write(const char* data, int length, int timeout);
    // Up to count bytes and a zero behind them (the buffer holds count + 1); count
    // is set to the number read and returned; -1 on failure.
    virtual int Read(char* buffer, int& count, int timeout);
    // The new position (low 32 bits), or -1.
    virtual int Seek(int distance, Seek_Op origin);
    // Stores the thread's last error; -1.
    virtual int _file_error();
    // Low 32 bits of the size; 0 when closed.
    virtual DWORD GetSize();
    // Last-write time in local time of the given handle (GetHandle() of another
    // file; null for this one); non-zero on success.
    virtual int GetFileDate(FILETIME& time, HANDLE handle) const;

    // ---- non-virtual members
    // Duplicates the other's handle with the same access and copies access,
    // sharing, path and work path.
    Xe_File& Set(const Xe_File& other);
    Xe_File& operator=(const Xe_File& other) { return Set(other); }
    int WriteBin(Xe_Buffer& data);
    // Cuts the file at the current position: 1, or 0 with the error stored.
    int SetEndOfFile();

    int IsOpen() const { return m_hFile >= 0; }
    // The descriptor as a handle value (all bits set while closed).
    HANDLE GetHandle() const;
    DWORD GetLastError() const { return m_dwLastError; }
    const Xe_WString& GetPath() const { return m_strPath; }
    int GetKind() const { return m_nKind; }

    // ---- whole files and paths
    // 1 when the file can be opened for reading; directories give 0.
    static int IsExist(const WCHAR* path);
    static int Delete(const WCHAR* path);
    // Low 32 bits of the size; 0 when it cannot be opened for reading.
    static DWORD GetFileSize(const WCHAR* path);
    // -1 for null or when it cannot be queried.
    static LONG GetFileSize(FILE* file);
    static int GetFileLinkCnt(FILE* file);
    // 0 when the folder exists or was made with every missing parent, else
    // E_FAIL (0x80004005).
    static HRESULT MakeDir(const WCHAR* path);
    // The buffer length; 0 for an empty file (buffer untouched); -1 with the text
    // "File Not Exist: <path>" or "File: <path>, <system text>" in the buffer.
    static int ReadFile(const WCHAR* path, Xe_Buffer& data);
    static int ReadFile(const WCHAR* path, Xe_WString& text);
    static int ReadFile(const WCHAR* path, Xe_AString& text);
    // Whole-file writes: into a new file beside the target that then replaces it,
    // so a failure never leaves the target half-written. The bytes written, or -1.
    // A symbolic link at the path of a user's document stays, and the file it points to
    // is replaced; in the system's own folders (the program's, the cache, settings and
    // data folders) the link itself is replaced, never written through.
    static int WriteFile(const WCHAR* path, const char* data, int length);
    static int WriteFile(const WCHAR* path, const Xe_Buffer& data, unsigned int unused);
    static int WriteFile(const WCHAR* path, const WCHAR* text, int length);
    static int WriteFile(const WCHAR* path, const WCHAR* text, int length, unsigned int unused,
                         unsigned int codePage);
    static int WriteFile(const WCHAR* path, const char* data, int length,
                         unsigned int fromCodePage, unsigned int toCodePage);
    // The same replacement for a file that can be made again (a downloaded copy): not
    // forced to the disk, so after a crash the target may be the old file, missing or
    // empty, never part of the new one.
    static int WriteFileNoSync(const WCHAR* path, const char* data, int length);
    // The same for a file the system keeps for itself wherever it lies (a cache file,
    // the session key): a link at the path is replaced, never written through. durable
    // as WriteFile (1) or WriteFileNoSync (0).
    static int WriteOwnFile(const WCHAR* path, const char* data, int length, int durable);

protected:
    int Fail(DWORD error);

    int m_hFile;           // descriptor, -1 while closed
    DWORD m_dwLastError;
    Xe_WString m_strPath;     // as resolved
    Xe_WString m_strWorkPath; // from GetWorkPath
    DWORD m_dwAccess;
    DWORD m_dwShare;
    DWORD m_dwDisposition;
    int m_nKind;
};

// A file written in pieces that replaces its target only once it is whole: the
// pieces go to a new file beside the target (named as WriteFile's are, so one left
// by a process that died is cleared by the next write), and Commit renames it over
// the target. Until then the target stays as it was; a writer given up (Abort, or
// destroyed before Commit) removes its new file. A link at the target of a user's
// document stays and its file is replaced; in the system's own folders, or for a file
// of the system's own (own), the link itself is replaced, never written through. The new
// file takes the old one's permissions. Failures keep a Windows error number, also as
// the thread's last error.
class XE_CLASS_API Xe_FileReplace {
public:
    // durable: the bytes and the rename reach the disk before Commit answers;
    // without it a crash may lose the new file (the old one, none or an empty one is
    // found), never leave part of it. own: a file the system keeps for itself
    // wherever it lies, as Xe_File::WriteOwnFile.
    explicit Xe_FileReplace(bool durable = true, bool own = false);
    ~Xe_FileReplace();
    Xe_FileReplace(const Xe_FileReplace&) = delete;
    Xe_FileReplace& operator=(const Xe_FileReplace&) = delete;

    // Opens the new file for the target ("\" read as "/"): false when the target is a
    // folder (5) or held by a handle of this process that denies writing (32), or
    // when the new file cannot be made. A writer already begun is given up first.
    bool Begin(const WCHAR* path);
    // All size bytes at the end of the new file.
    bool Write(const void* data, size_t size);
    // The new file in place of the target; the writer is then closed either way.
    bool Commit();
    void Abort();
    bool IsOpen() const { return m_fd >= 0; }
    DWORD GetLastError() const { return m_dwError; }

private:
    bool Fail(DWORD error);

    std::string m_target; // as the file system names it, a link resolved
    std::string m_folder; // with its "/", empty for the working folder
    std::string m_temp;
    int m_fd = -1;
    bool m_bDurable;
    bool m_bOwn;
    DWORD m_dwError = 0;
};

// The FileVersion text of an executable's version resource into out; null when
// the file has none (Linux modules carry no version resource).
XE_CLASS_API WCHAR* GetWinFileVersion(const WCHAR* file, WCHAR* out);

class XE_CLASS_API Xe_Path {
public:
    Xe_Path() {}
    Xe_Path(const WCHAR* path) { Set(path); }
    Xe_Path(const Xe_Path& other) = default;
    Xe_Path& operator=(const Xe_Path& other) = default;

    void Clear();
    // Splits at the last separator ("/" or "\") into directory and name, the name
    // at its last "." into file name and extension. A leading letter and ":" is the
    // drive.
    void Set(const WCHAR* path);
    // A null or empty argument changes nothing.
    void SetDrive(const WCHAR* drive);
    void SetPath(const WCHAR* directory);
    void SetFileName(const WCHAR* name);
    void SetFileExt(const WCHAR* ext);

    const Xe_WString& GetDrive() const { return m_strDrive; }
    const Xe_WString& GetPath() const { return m_strPath; }
    const Xe_WString& GetFileName() const { return m_strFileName; }
    const Xe_WString& GetFileExt() const { return m_strFileExt; }
    const Xe_WString& GetFullPath() const { return m_strFullPath; }
    operator const WCHAR*() const { return m_strFullPath; }
    // Drive and directory only.
    Xe_WString GetPurePath() const;

    // "." and ".." segments collapsed; unchanged when it would climb above its start.
    static Xe_WString GetCompiledPath(Xe_WString path);

protected:
    void SetFullPath();
    // File name and extension from a name at its last ".".
    void SplitName(const WCHAR* name);

    Xe_WString m_strDrive;    // without ":"
    Xe_WString m_strPath;     // the directory, without a trailing separator
    Xe_WString m_strFileName; // without the extension
    Xe_WString m_strFileExt;  // without the dot
    Xe_WString m_strFullPath;
};
