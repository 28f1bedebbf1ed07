// A stand-in for the CE remote-API library, loaded by the installer as "rapi.so" from
// the system folder: a folder of the test's stands for the device's files, an
// in-memory store for the device's registry, and a switch says whether the device
// answers. Built a second time without CeSHCreateShortcut, for the missing-entry rule.
// The test reaches its controls through the same module's extra exports.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "installer/env/Xe_RapiTypes.h"
#include "xeport/utf.h"

// Device calls become calls on the local file system or lookups in maps, all held by the one
// Device object that D returns. File paths pass through Local, key names through KeyPath and Join.
// Files, searches and keys draw their handles from one counter, and each kind is looked up in its
// own table. Where a file call gives an error code it goes to lastError for CeGetLastError, while
// registry calls return theirs directly. The root folder starts empty, so a test sets it before
// any file call, and it picks the mode before CeRapiInitEx, which reads it.
#define XE_DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The modes differ in what CeRapiInitEx leaves behind: kRefused signals the event with a failure
// result, kSilent never signals it, and kNoEvent hands out a number that was not obtained from
// CreateEventW.
enum Mode { kConnected = 0, kRefused = 1, kSilent = 2, kNoEvent = 3 };

struct Key {
    std::map<std::u16string, std::pair<DWORD, std::vector<BYTE>>> values;
};

struct Device {
    std::mutex mu;
    std::string root;
    int mode = kConnected;
    DWORD lastError = 0;
    std::map<std::string, int> calls;
    HANDLE initEvent = nullptr;
    // Files and searches by handle.
    std::map<uintptr_t, int> files;
    struct Find {
        std::string folder;
        std::vector<std::string> names;
        size_t next = 0;
    };
    std::map<uintptr_t, Find> finds;
    // One counter serves files, searches and keys, so a handle of one kind is not found in another
    // kind's table. XeRapiDoubleReset does not turn it back, so a key handle from before a reset
    // stays unknown afterwards.
    uintptr_t nextHandle = 0x100;
    // The registry: keys by lower-case path, handles to paths.
    std::map<std::u16string, Key> keys;
    std::map<uintptr_t, std::u16string> keyHandles;
};

// Created on first use and never deleted, so the tables outlive the static objects of the module
// and of its callers.
Device& D() {
    static Device* d = new Device;
    return *d;
}

// Locks for the increment alone. Entries that lock the same mutex must call this first, since it
// cannot be taken twice by one thread.
void Count(const char* name) {
    std::lock_guard<std::mutex> lock(D().mu);
    ++D().calls[name];
}

void Fail(DWORD error) { D().lastError = error; }

// Turns errno into the Windows code the device would report: ENOENT gives 2 (file not found),
// EEXIST 183 (already exists). Values not listed become 31, a general failure.
DWORD ErrorOf(int e) {
    switch (e) {
    case ENOENT: return 2;
    case EEXIST: return 183;
    case EACCES: return 5;
    case ENOTDIR: return 3;
    default: return 31;
    }
}

// A device path ("\" or "/" separated) below the device's folder.
std::string Local(LPCWSTR path) {
    std::string p = path ? xeport::Utf16ToUtf8(path) : std::string();
    for (char& c : p)
        if (c == '\\') c = '/';
    // The result always has a "/" right after the root, so with the root "/t/dev" both "\Temp\a"
    // and "Temp/a" give "/t/dev/Temp/a". A null or empty path gives "/t/dev/".
    if (p.empty() || p[0] != '/') p = "/" + p;
    return D().root + p;
}

// Folds the letters A to Z and leaves other characters alone. Keys and value names are folded both
// when stored and when looked up, which makes the registry ignore case for these letters.
std::u16string Lower(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = (char16_t)(c - u'A' + u'a');
    return s;
}

std::u16string KeyPath(HKEY key) {
    // The cast keeps the low 32 bits, so a predefined root matches even when its handle was
    // sign-extended to 64 bits.
    switch ((uint32_t)(uintptr_t)key) {
    case 0x80000000u: return u"hkcr";
    case 0x80000001u: return u"hkcu";
    case 0x80000002u: return u"hklm";
    case 0x80000003u: return u"hku";
    default: break;
    }
    auto it = D().keyHandles.find((uintptr_t)key);
    // An empty path means a handle that is neither a predefined root nor open. CeRegCreateKeyEx
    // and CeRegOpenKeyEx answer it with 6, invalid handle.
    return it == D().keyHandles.end() ? std::u16string() : it->second;
}

// Brings every spelling of a key to one map entry: "hklm" with "\Software/Pellmora\" gives
// "hklm\software\pellmora". A null sub key, or one of separators alone, gives the base itself.
std::u16string Join(const std::u16string& base, LPCWSTR sub) {
    std::u16string s = base;
    std::u16string part = sub ? Lower(sub) : std::u16string();
    for (char16_t& c : part)
        if (c == u'/') c = u'\\';
    while (!part.empty() && part.front() == u'\\') part.erase(part.begin());
    while (!part.empty() && part.back() == u'\\') part.pop_back();
    if (!part.empty()) s += u"\\" + part;
    return s;
}

void FillFind(const std::string& folder, const std::string& name, LPCE_FIND_DATA data) {
    // Clearing first matters twice: the attributes and size stay 0 when stat fails, and the copied
    // name needs no terminator of its own.
    std::memset(data, 0, sizeof *data);
    struct stat st;
    const std::string path = folder + "/" + name;
    if (stat(path.c_str(), &st) == 0) {
        data->dwFileAttributes = S_ISDIR(st.st_mode) ? 0x10 : 0x80;
        data->nFileSizeLow = (DWORD)st.st_size;
    }
    const std::u16string wide = xeport::Utf8ToUtf16(name);
    // At most MAX_PATH - 1 units are copied, so a longer name is cut and the last unit of the
    // field remains zero.
    const size_t n = wide.size() < MAX_PATH - 1 ? wide.size() : MAX_PATH - 1;
    std::memcpy(data->cFileName, wide.data(), n * 2);
}

} // namespace

// ---- the test's controls

XE_DOUBLE_EXPORT void XeRapiDoubleSetRoot(const char* root) { D().root = root ? root : ""; }
XE_DOUBLE_EXPORT void XeRapiDoubleSetMode(int mode) { D().mode = mode; }
XE_DOUBLE_EXPORT int XeRapiDoubleCalls(const char* name) {
    std::lock_guard<std::mutex> lock(D().mu);
    auto it = D().calls.find(name);
    return it == D().calls.end() ? 0 : it->second;
}
// Clears the call counts, the registry with its handles and the last error, and connects the
// device again. The root folder, open files, running searches and the event stay as they are.
XE_DOUBLE_EXPORT void XeRapiDoubleReset() {
    std::lock_guard<std::mutex> lock(D().mu);
    D().calls.clear();
    D().keys.clear();
    D().keyHandles.clear();
    D().lastError = 0;
    D().mode = kConnected;
}
XE_DOUBLE_EXPORT void XeRapiDoubleSetLastError(DWORD error) { D().lastError = error; }

// ---- connection

XE_DOUBLE_EXPORT HRESULT CeRapiInitEx(RAPIINIT* init) {
    Count("CeRapiInitEx");
    // The caller has to fill in cbSize before the call. Any other size gives 0x80070057, the
    // invalid-argument result, and the structure is left untouched.
    if (!init || init->cbSize != sizeof(RAPIINIT)) return (HRESULT)0x80070057;
    if (D().mode == kNoEvent) {
        init->heRapiInit = (HANDLE)(uintptr_t)0x12345;
        init->hrRapiInit = 0;
        return 0;
    }
    if (!D().initEvent) D().initEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The event is created once, with manual reset, and reused. Without this reset, the signal of
    // an earlier connection would make a kSilent device look as if it had answered.
    ResetEvent(D().initEvent);
    init->heRapiInit = D().initEvent;
    // The result is stored before the event is signalled, because a thread waiting on the event
    // may read it at once. 0x8007048F is the "device not connected" result. The call itself
    // returns 0 even then.
    init->hrRapiInit = D().mode == kRefused ? (HRESULT)0x8007048F : 0;
    if (D().mode != kSilent) SetEvent(D().initEvent);
    return 0;
}

XE_DOUBLE_EXPORT HRESULT CeRapiUninit() {
    Count("CeRapiUninit");
    return 0;
}

XE_DOUBLE_EXPORT DWORD CeGetLastError() {
    Count("CeGetLastError");
    return D().lastError;
}

// ---- files

XE_DOUBLE_EXPORT BOOL CeCreateDirectory(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
    Count("CeCreateDirectory");
    if (mkdir(Local(path).c_str(), 0700) != 0) {
        // When mkdir reports ENOENT it is a folder above the new one that is missing, so code 2 is
        // changed to 3, path not found.
        Fail(ErrorOf(errno) == 2 ? 3 : ErrorOf(errno));
        return FALSE;
    }
    return TRUE;
}

XE_DOUBLE_EXPORT DWORD CeGetFileAttributes(LPCWSTR path) {
    Count("CeGetFileAttributes");
    struct stat st;
    if (stat(Local(path).c_str(), &st) != 0) {
        Fail(ErrorOf(errno));
        return 0xFFFFFFFF;
    }
    // 0x10 marks a folder and 0x80 a normal file, the same two values FillFind reports.
    return S_ISDIR(st.st_mode) ? 0x10 : 0x80;
}

XE_DOUBLE_EXPORT BOOL CeSetFileAttributes(LPCWSTR, DWORD) { return TRUE; }
XE_DOUBLE_EXPORT BOOL CeCopyFile(LPCWSTR, LPCWSTR, BOOL) { return FALSE; }

XE_DOUBLE_EXPORT BOOL CeDeleteFile(LPCWSTR path) {
    Count("CeDeleteFile");
    if (unlink(Local(path).c_str()) != 0) {
        Fail(ErrorOf(errno));
        return FALSE;
    }
    return TRUE;
}

XE_DOUBLE_EXPORT HANDLE CeCreateFile(LPCWSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES,
                                     DWORD disposition, DWORD, HANDLE) {
    Count("CeCreateFile");
    int flags = O_CLOEXEC;
    // The two top bits are the generic read and generic write rights. A call that asks for neither
    // opens the file for reading.
    const bool read = access & 0x80000000u, write = access & 0x40000000u;
    flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    switch (disposition) {
    case 1: flags |= O_CREAT | O_EXCL; break;   // CREATE_NEW
    case 2: flags |= O_CREAT | O_TRUNC; break;  // CREATE_ALWAYS
    case 4: flags |= O_CREAT; break;            // OPEN_ALWAYS
    case 5: flags |= O_TRUNC; break;            // TRUNCATE_EXISTING
    default: break;                             // OPEN_EXISTING
    }
    const int fd = open(Local(path).c_str(), flags, 0600);
    if (fd < 0) {
        Fail(ErrorOf(errno));
        return CE_INVALID_HANDLE_VALUE;
    }
    // The file is opened before the lock is taken. The lock covers drawing the handle and storing
    // the descriptor, so two threads cannot get the same number.
    std::lock_guard<std::mutex> lock(D().mu);
    const uintptr_t h = D().nextHandle++;
    D().files[h] = fd;
    return (HANDLE)h;
}

XE_DOUBLE_EXPORT BOOL CeWriteFile(HANDLE file, const void* data, DWORD size, LPDWORD written,
                                  void*) {
    Count("CeWriteFile");
    auto it = D().files.find((uintptr_t)file);
    if (it == D().files.end()) {
        Fail(6);
        return FALSE;
    }
    const ssize_t n = write(it->second, data, size);
    // A failed write reports 0 bytes. A partial one reports the bytes that were written but still
    // returns FALSE, since the count differs from the requested size.
    if (written) *written = n > 0 ? (DWORD)n : 0;
    return n == (ssize_t)size;
}

XE_DOUBLE_EXPORT BOOL CeReadFile(HANDLE file, void* data, DWORD size, LPDWORD read, void*) {
    Count("CeReadFile");
    auto it = D().files.find((uintptr_t)file);
    if (it == D().files.end()) {
        Fail(6);
        return FALSE;
    }
    size_t got = 0;
    // One read may deliver less than asked, so it is repeated until the buffer is full or nothing
    // more comes. The call then returns TRUE with the count, and at the end of the file that count
    // is 0.
    while (got < size) {
        const ssize_t n = ::read(it->second, static_cast<char*>(data) + got, size - got);
        if (n <= 0) break;
        got += (size_t)n;
    }
    if (read) *read = (DWORD)got;
    return TRUE;
}

XE_DOUBLE_EXPORT DWORD CeGetFileSize(HANDLE file, LPDWORD high) {
    Count("CeGetFileSize");
    auto it = D().files.find((uintptr_t)file);
    struct stat st;
    if (it == D().files.end() || fstat(it->second, &st) != 0) {
        Fail(6);
        return 0xFFFFFFFF;
    }
    // The size is split into two halves: 0x140000000 bytes give 1 here and 0x40000000 as the
    // return value.
    if (high) *high = (DWORD)((uint64_t)st.st_size >> 32);
    return (DWORD)st.st_size;
}

XE_DOUBLE_EXPORT BOOL CeCloseHandle(HANDLE handle) {
    Count("CeCloseHandle");
    std::lock_guard<std::mutex> lock(D().mu);
    auto it = D().files.find((uintptr_t)handle);
    if (it != D().files.end()) {
        close(it->second);
        D().files.erase(it);
    }
    return TRUE; // process handles of the device close too
}

XE_DOUBLE_EXPORT HANDLE CeFindFirstFile(LPCWSTR pattern, LPCE_FIND_DATA data) {
    Count("CeFindFirstFile");
    const std::string path = Local(pattern);
    // Local always puts a "/" into the path, so this search cannot fail. "\Temp\*.txt" splits into
    // the folder "Temp" below the root and the mask "*.txt".
    const size_t slash = path.rfind('/');
    Device::Find f;
    f.folder = path.substr(0, slash);
    const std::string mask = path.substr(slash + 1);
    // All matching names are collected now, so files created later do not join a running search.
    // They come in the order the folder lists them, unsorted, and the case of letters is ignored.
    if (DIR* dir = opendir(f.folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            if (fnmatch(mask.c_str(), e->d_name, FNM_CASEFOLD) == 0) f.names.push_back(e->d_name);
        }
        closedir(dir);
    }
    // A missing folder and a mask without a match both end here with code 2. No search is stored,
    // so there is nothing to close.
    if (f.names.empty()) {
        Fail(2);
        return CE_INVALID_HANDLE_VALUE;
    }
    FillFind(f.folder, f.names[0], data);
    // Name 0 has just been handed out, so CeFindNextFile goes on with name 1.
    f.next = 1;
    std::lock_guard<std::mutex> lock(D().mu);
    const uintptr_t h = D().nextHandle++;
    D().finds[h] = std::move(f);
    return (HANDLE)h;
}

XE_DOUBLE_EXPORT BOOL CeFindNextFile(HANDLE find, LPCE_FIND_DATA data) {
    Count("CeFindNextFile");
    auto it = D().finds.find((uintptr_t)find);
    // An unknown handle and a finished search get the same answer: FALSE with 18, no more files.
    if (it == D().finds.end() || it->second.next >= it->second.names.size()) {
        Fail(18);
        return FALSE;
    }
    FillFind(it->second.folder, it->second.names[it->second.next++], data);
    return TRUE;
}

XE_DOUBLE_EXPORT BOOL CeFindClose(HANDLE find) {
    Count("CeFindClose");
    std::lock_guard<std::mutex> lock(D().mu);
    return D().finds.erase((uintptr_t)find) > 0;
}

// Started programs are written, one line each, to ".processes" in the device folder.
XE_DOUBLE_EXPORT BOOL CeCreateProcess(LPCWSTR program, LPCWSTR commandLine,
                                      LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                                      void*, LPWSTR, void*, CE_PROCESS_INFORMATION* information) {
    Count("CeCreateProcess");
    std::ofstream log(D().root + "/.processes", std::ios::app);
    log << (program ? xeport::Utf16ToUtf8(program) : "") << "|"
        << (commandLine ? xeport::Utf16ToUtf8(commandLine) : "") << "\n";
    // The same fixed handles are given for each process. They stand for no real process, and
    // CeCloseHandle returns TRUE for them without needing a table entry.
    if (information) {
        information->hProcess = (HANDLE)(uintptr_t)0x7001;
        information->hThread = (HANDLE)(uintptr_t)0x7002;
        information->dwProcessId = 1;
        information->dwThreadId = 1;
    }
    return TRUE;
}

#ifndef XE_RAPI_DOUBLE_WITHOUT_SHORTCUT
// A device shortcut is a file holding its target text.
XE_DOUBLE_EXPORT DWORD CeSHCreateShortcut(LPWSTR link, LPWSTR target) {
    Count("CeSHCreateShortcut");
    std::ofstream out(Local(link), std::ios::binary | std::ios::trunc);
    out << (target ? xeport::Utf16ToUtf8(target) : "");
    // The stream also fails when the folder of the link does not exist, because opening the file
    // does not create it. Success is 1 here and failure 0.
    if (!out) {
        Fail(3);
        return 0;
    }
    return 1;
}
#endif

XE_DOUBLE_EXPORT void CeGetSystemInfo(void*) {}

XE_DOUBLE_EXPORT DWORD CeGetSpecialFolderPath(int folder, DWORD size, LPWSTR buffer) {
    Count("CeGetSpecialFolderPath");
    const char16_t* path = folder == 0x24   ? u"\\Windows"
                           : folder == 0x26 ? u"\\Program Files"
                           : folder == 0x27 ? u"\\My Pictures"
                                            : nullptr;
    if (!path || !buffer) {
        Fail(87);
        return 0;
    }
    const size_t n = std::char_traits<char16_t>::length(path);
    // A buffer that is too small gets the size needed with the terminator, a good one the length
    // without it. "\Windows" has 8 units, so a size of 8 returns 9 and a size of 9 returns 8. A
    // result above the size passed in means nothing was copied.
    if (n + 1 > size) return (DWORD)(n + 1);
    std::memcpy(buffer, path, (n + 1) * 2);
    return (DWORD)n;
}

XE_DOUBLE_EXPORT DWORD CeGetTempPath(DWORD size, LPWSTR buffer) {
    Count("CeGetTempPath");
    // Makes sure the folder exists before its path is handed out. If it is already there mkdir
    // fails, and the result is ignored.
    mkdir((D().root + "/Temp").c_str(), 0700);
    const char16_t* path = u"\\Temp\\";
    const size_t n = std::char_traits<char16_t>::length(path);
    if (!buffer || n + 1 > size) return (DWORD)(n + 1);
    std::memcpy(buffer, path, (n + 1) * 2);
    return (DWORD)n;
}

// ---- registry

XE_DOUBLE_EXPORT LONG CeRegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM,
                                       LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
    Count("CeRegCreateKeyEx");
    std::lock_guard<std::mutex> lock(D().mu);
    const std::u16string base = KeyPath(key);
    if (base.empty() || !result) return 6;
    const std::u16string path = Join(base, subKey);
    // This must be asked before the next line, which creates the key when it is missing. It
    // decides the disposition: 1 for a new key, 2 for one that was there.
    const bool existed = D().keys.count(path) > 0;
    // Indexing alone adds the entry with no values, and an existing key keeps its own. Keys above
    // it are not added, so each must be created before CeRegOpenKeyEx finds it.
    D().keys[path];
    const uintptr_t h = D().nextHandle++;
    D().keyHandles[h] = path;
    *result = (HKEY)h;
    if (disposition) *disposition = existed ? 2 : 1;
    return 0;
}

XE_DOUBLE_EXPORT LONG CeRegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
    Count("CeRegOpenKeyEx");
    std::lock_guard<std::mutex> lock(D().mu);
    const std::u16string base = KeyPath(key);
    if (base.empty() || !result) return 6;
    const std::u16string path = Join(base, subKey);
    if (!D().keys.count(path)) return 2;
    const uintptr_t h = D().nextHandle++;
    D().keyHandles[h] = path;
    *result = (HKEY)h;
    return 0;
}

XE_DOUBLE_EXPORT LONG CeRegCloseKey(HKEY key) {
    Count("CeRegCloseKey");
    std::lock_guard<std::mutex> lock(D().mu);
    // Closing forgets the handle, while the key and its values stay. A predefined root is not in
    // the table, so closing one returns 6.
    return D().keyHandles.erase((uintptr_t)key) ? 0 : 6;
}

XE_DOUBLE_EXPORT LONG CeRegQueryValueEx(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type,
                                        LPBYTE data, LPDWORD size) {
    Count("CeRegQueryValueEx");
    std::lock_guard<std::mutex> lock(D().mu);
    auto h = D().keyHandles.find((uintptr_t)key);
    if (h == D().keyHandles.end()) return 6;
    Key& k = D().keys[h->second];
    // A null name and an empty one mean the same value, the key's default one.
    auto v = k.values.find(Lower(name ? name : u""));
    if (v == k.values.end()) return 2;
    if (type) *type = v->second.first;
    const DWORD n = (DWORD)v->second.second.size();
    // Without a buffer the call serves to ask for the size, and the type has already been given
    // above. A caller can then allocate that size and call again.
    if (!data) {
        if (size) *size = n;
        return 0;
    }
    // Nothing is copied when the buffer is too small. The needed size comes back with 234, more
    // data, so the caller can retry.
    if (!size || *size < n) {
        if (size) *size = n;
        return 234;
    }
    if (n) std::memcpy(data, v->second.second.data(), n);
    *size = n;
    return 0;
}

XE_DOUBLE_EXPORT LONG CeRegSetValueEx(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data,
                                      DWORD size) {
    Count("CeRegSetValueEx");
    std::lock_guard<std::mutex> lock(D().mu);
    auto h = D().keyHandles.find((uintptr_t)key);
    if (h == D().keyHandles.end()) return 6;
    // An existing value is replaced with its type. Null data stores an empty value whatever the
    // size says, since the range then has no length.
    D().keys[h->second].values[Lower(name ? name : u"")] = {
        type, std::vector<BYTE>(data, data + (data ? size : 0))};
    return 0;
}

// Bound by the installer, never called.
XE_DOUBLE_EXPORT LONG CeRegQueryInfoKey(HKEY, LPWSTR, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD,
                                        LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPFILETIME) {
    return 120;
}
XE_DOUBLE_EXPORT LONG CeRegDeleteValue(HKEY, LPCWSTR) { return 120; }
XE_DOUBLE_EXPORT LONG CeRegDeleteKey(HKEY, LPCWSTR) { return 120; }
XE_DOUBLE_EXPORT LONG CeRegEnumValue(HKEY, DWORD, LPWSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE,
                                     LPDWORD) {
    return 120;
}
XE_DOUBLE_EXPORT LONG CeRegEnumKeyEx(HKEY, DWORD, LPWSTR, LPDWORD, LPDWORD, LPWSTR, LPDWORD,
                                     LPFILETIME) {
    return 120;
}
