/*
 * Runs file, process and registry calls on a connected Windows CE device through rapi.dll, bound
 * at run time. The device wrappers share one template that loads the library, takes a counted
 * connection, calls the entry and gives the connection back. Failures met before the entry is
 * called are kept in a shared stored error, which XeRapiGetLastError reports ahead of the device's
 * own. A caller can hold a connection of its own around several calls, as otherwise each wrapper
 * connects and disconnects the device. The device type is the exception: it is read from the local
 * registry.
 */
#include "installer/env/Xe_Rapi.h"

#include <string>

#include "installer/env/Xe_Registry.h"
#include "installer/env/Xe_EnvBind.h"

// Order matters: enum Entry below indexes this table by position, so a name added or moved here
// needs the same change there.
const char* const g_XeRapiEntryNames[31] = {
    "CeRapiInitEx",      "CeRapiUninit",        "CeGetLastError",
    "CeCreateDirectory", "CeGetFileAttributes", "CeSetFileAttributes",
    "CeCopyFile",        "CeDeleteFile",        "CeCreateFile",
    "CeWriteFile",       "CeReadFile",          "CeGetFileSize",
    "CeCloseHandle",     "CeFindFirstFile",     "CeFindNextFile",
    "CeFindClose",       "CeCreateProcess",     "CeSHCreateShortcut",
    "CeGetSystemInfo",   "CeGetSpecialFolderPath", "CeGetTempPath",
    "CeRegCreateKeyEx",  "CeRegOpenKeyEx",      "CeRegCloseKey",
    "CeRegQueryValueEx", "CeRegQueryInfoKey",   "CeRegSetValueEx",
    "CeRegDeleteValue",  "CeRegDeleteKey",      "CeRegEnumValue",
    "CeRegEnumKeyEx",
};

namespace {

enum Entry {
    kRapiInitEx,
    kRapiUninit,
    kGetLastError,
    kCreateDirectory,
    kGetFileAttributes,
    kSetFileAttributes,
    kCopyFile,
    kDeleteFile,
    kCreateFile,
    kWriteFile,
    kReadFile,
    kGetFileSize,
    kCloseHandle,
    kFindFirstFile,
    kFindNextFile,
    kFindClose,
    kCreateProcess,
    kSHCreateShortcut,
    kGetSystemInfo,
    kGetSpecialFolderPath,
    kGetTempPath,
    kRegCreateKeyEx,
    kRegOpenKeyEx,
    kRegCloseKey,
    kRegQueryValueEx,
    kRegQueryInfoKey,
    kRegSetValueEx,
    kRegDeleteValue,
    kRegDeleteKey,
    kRegEnumValue,
    kRegEnumKeyEx,
    kEntries
};

struct RapiState {
    bool loadTried = false;
    // Connects not yet matched by a disconnect; the device is initialised on the step from 0 to 1
    // and released on the step from 1 to 0.
    int connections = 0;
    // 0 when the last wrapper reached its entry, otherwise the reason it did not; reading it does
    // not clear it.
    DWORD storedError = 0;
    Xe_BoundLibrary<kEntries> library;
};

RapiState& S() {
    static RapiState state;
    return state;
}

template <class F>
F EntryOf(Entry e) {
    return S().library.Entry<F>(e);
}

// The wrapper rule: load and connect, call the entry when it exists, leave.
template <class F, class R, class... A>
R Wrap(Entry e, R unreachable, R missing, A... args) {
    RapiState& s = S();
    // A successful XeRapiConnect raises the count, so both exits below this test must call
    // XeRapiDisconnect. With no outer connection the count goes 0, 1, 0 around the call; inside
    // one it goes 1, 2, 1 and the device stays connected.
    if (!XeRapiLoad() || !XeRapiConnect()) {
        s.storedError = XE_ERROR_DEVICE_NOT_CONNECTED;
        return unreachable;
    }
    // Cleared once connected, so that after a call that reached its entry XeRapiGetLastError asks
    // the device instead of repeating an old local error.
    s.storedError = 0;
    F entry = EntryOf<F>(e);
    if (!entry) {
        s.storedError = XE_ERROR_INVALID_FUNCTION;
        XeRapiDisconnect();
        return missing;
    }
    const R result = entry(args...);
    XeRapiDisconnect();
    return result;
}

// Wrappers whose failure value is the same whatever the cause.
template <class F, class R, class... A>
R WrapPlain(Entry e, R failure, A... args) {
    // R is deduced from failure, which is why the callers cast it: a bare nullptr would make R
    // std::nullptr_t instead of HANDLE.
    return Wrap<F, R, A...>(e, failure, failure, args...);
}

// The registry wrappers answer the cause: 1167 unreachable, 1 missing.
template <class F, class... A>
LONG WrapRegistry(Entry e, A... args) {
    return Wrap<F, LONG, A...>(e, (LONG)XE_ERROR_DEVICE_NOT_CONNECTED,
                               (LONG)XE_ERROR_INVALID_FUNCTION, args...);
}

} // namespace

bool XeRapiLoad() {
    RapiState& s = S();
    if (s.loadTried) return XeRapiIsLoaded();
    // Set before the attempt, so a failed load is remembered: later calls answer false without a
    // new try.
    s.loadTried = true;
    // Only the system folder is looked in.
    if (!s.library.Load(u"rapi.dll", g_XeRapiEntryNames)) {
        SetLastError(XE_ERROR_DEVICE_NOT_CONNECTED);
        return false;
    }
    return true;
}

bool XeRapiIsLoaded() {
    const RapiState& s = S();
    return s.loadTried && s.library.module != nullptr;
}

bool XeRapiConnect() {
    RapiState& s = S();
    if (!XeRapiLoad()) {
        SetLastError(XE_ERROR_DEVICE_NOT_CONNECTED);
        return false;
    }
    if (s.connections > 0) {
        ++s.connections;
        return true;
    }
    auto init = EntryOf<PFN_CeRapiInitEx>(kRapiInitEx);
    if (!init) return false;
    RAPIINIT record{};
    record.cbSize = sizeof record;
    // A zero result only means the attempt has begun; its outcome arrives in hrRapiInit once
    // heRapiInit is signalled.
    if (init(&record) != 0) return false;
    // A wait that fails (a handle that is no event) counts as no answer.
    const DWORD waited =
        record.heRapiInit ? WaitForSingleObject(record.heRapiInit, XE_RAPI_CONNECT_WAIT) : WAIT_FAILED;
    // Both tests are needed, as the event can also be signalled for an attempt that failed.
    if (waited == WAIT_OBJECT_0 && record.hrRapiInit == 0) {
        s.connections = 1;
        return true;
    }
    // The attempt has begun, so a timeout or bad result must be undone here; the count is still 0,
    // so XeRapiDisconnect would do nothing.
    if (auto uninit = EntryOf<PFN_CeRapiUninit>(kRapiUninit)) uninit();
    return false;
}

bool XeRapiDisconnect() {
    RapiState& s = S();
    if (s.connections > 1) {
        --s.connections;
        return true;
    }
    if (s.connections == 1) {
        // Zeroed before the entry is looked up, so the connection counts as closed even when
        // uninit is missing or fails and the answer is false.
        s.connections = 0;
        auto uninit = EntryOf<PFN_CeRapiUninit>(kRapiUninit);
        return uninit && uninit() >= 0;
    }
    return false;
}

DWORD XeRapiGetLastError() {
    RapiState& s = S();
    // A local failure wins and is answered again on each call until a later wrapper clears it; the
    // device is not asked, because that call never reached it.
    if (s.storedError != 0) return s.storedError;
    if (!XeRapiLoad() || !XeRapiConnect()) {
        s.storedError = XE_ERROR_DEVICE_NOT_CONNECTED;
        return s.storedError;
    }
    s.storedError = 0;
    auto last = EntryOf<PFN_CeGetLastError>(kGetLastError);
    if (!last) {
        s.storedError = XE_ERROR_INVALID_FUNCTION;
        XeRapiDisconnect();
        return s.storedError;
    }
    const DWORD result = last();
    XeRapiDisconnect();
    return result;
}

BOOL XeCeCreateDirectory(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes) {
    return WrapPlain<PFN_CeCreateDirectory>(kCreateDirectory, (BOOL)FALSE, path, attributes);
}

DWORD XeCeGetFileAttributes(LPCWSTR path) {
    // The same value the entry itself gives on failure, so one test by the caller covers every
    // cause.
    return WrapPlain<PFN_CeGetFileAttributes>(kGetFileAttributes, (DWORD)0xFFFFFFFF, path);
}

BOOL XeCeDeleteFile(LPCWSTR path) {
    return WrapPlain<PFN_CeDeleteFile>(kDeleteFile, (BOOL)FALSE, path);
}

HANDLE XeCeCreateFile(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES attributes,
                      DWORD disposition, DWORD flags, HANDLE templateFile) {
    // Null means the entry was not called; a failure on the device comes back as the entry's own
    // INVALID_HANDLE_VALUE, so callers must test for both.
    return WrapPlain<PFN_CeCreateFile>(kCreateFile, (HANDLE) nullptr, path, access, share,
                                       attributes, disposition, flags, templateFile);
}

BOOL XeCeWriteFile(HANDLE file, const void* data, DWORD size, LPDWORD written, void* overlapped) {
    return WrapPlain<PFN_CeWriteFile>(kWriteFile, (BOOL)FALSE, file, data, size, written,
                                      overlapped);
}

BOOL XeCeReadFile(HANDLE file, void* data, DWORD size, LPDWORD read, void* overlapped) {
    return WrapPlain<PFN_CeReadFile>(kReadFile, (BOOL)FALSE, file, data, size, read, overlapped);
}

DWORD XeCeGetFileSize(HANDLE file, LPDWORD high) {
    // 0 is also the size of an empty file; XeRapiGetLastError tells them apart, as it is non-zero
    // when the entry was not called.
    return WrapPlain<PFN_CeGetFileSize>(kGetFileSize, (DWORD)0, file, high);
}

BOOL XeCeCloseHandle(HANDLE handle) {
    return WrapPlain<PFN_CeCloseHandle>(kCloseHandle, (BOOL)FALSE, handle);
}

HANDLE XeCeFindFirstFile(LPCWSTR pattern, LPCE_FIND_DATA data) {
    return WrapPlain<PFN_CeFindFirstFile>(kFindFirstFile, (HANDLE) nullptr, pattern, data);
}

BOOL XeCeFindNextFile(HANDLE find, LPCE_FIND_DATA data) {
    return WrapPlain<PFN_CeFindNextFile>(kFindNextFile, (BOOL)FALSE, find, data);
}

BOOL XeCeFindClose(HANDLE find) {
    return WrapPlain<PFN_CeFindClose>(kFindClose, (BOOL)FALSE, find);
}

BOOL XeCeCreateProcess(LPCWSTR program, LPCWSTR commandLine, LPSECURITY_ATTRIBUTES process,
                       LPSECURITY_ATTRIBUTES thread, BOOL inherit, DWORD flags,
                       void* environment, LPWSTR folder, void* startup,
                       CE_PROCESS_INFORMATION* information) {
    return WrapPlain<PFN_CeCreateProcess>(kCreateProcess, (BOOL)FALSE, program, commandLine,
                                          process, thread, inherit, flags, environment, folder,
                                          startup, information);
}

DWORD XeCeSHCreateShortcut(LPWSTR link, LPWSTR target) {
    return WrapPlain<PFN_CeSHCreateShortcut>(kSHCreateShortcut, (DWORD)0, link, target);
}

DWORD XeCeGetSpecialFolderPath(int folder, DWORD size, LPWSTR buffer) {
    return WrapPlain<PFN_CeGetSpecialFolderPath>(kGetSpecialFolderPath, (DWORD)0, folder, size,
                                                 buffer);
}

DWORD XeCeGetTempPath(DWORD size, LPWSTR buffer) {
    return WrapPlain<PFN_CeGetTempPath>(kGetTempPath, (DWORD)0, size, buffer);
}

LONG XeCeRegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                        REGSAM sam, LPSECURITY_ATTRIBUTES attributes, PHKEY result,
                        LPDWORD disposition) {
    return WrapRegistry<PFN_CeRegCreateKeyEx>(kRegCreateKeyEx, key, subKey, reserved, keyClass,
                                              options, sam, attributes, result, disposition);
}

LONG XeCeRegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD reserved, REGSAM sam, PHKEY result) {
    return WrapRegistry<PFN_CeRegOpenKeyEx>(kRegOpenKeyEx, key, subKey, reserved, sam, result);
}

LONG XeCeRegCloseKey(HKEY key) { return WrapRegistry<PFN_CeRegCloseKey>(kRegCloseKey, key); }

LONG XeCeRegQueryValueEx(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD size) {
    return WrapRegistry<PFN_CeRegQueryValueEx>(kRegQueryValueEx, key, name, reserved, type, data,
                                               size);
}

LONG XeCeRegSetValueEx(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size) {
    return WrapRegistry<PFN_CeRegSetValueEx>(kRegSetValueEx, key, name, reserved, type, data,
                                             size);
}

DWORD XeCeGetDeviceType(char* buffer, DWORD* size) {
    Xe_RegistryWin32 key;
    // Needs neither rapi.dll nor a connected device, and leaves the stored error alone, so a
    // failure here shows only in the returned registry error code.
    if (!key.Open(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows CE Services", KEY_READ))
        return key.GetError();
    if (!key.ReadText("DeviceType", buffer, size)) return key.GetError();
    return ERROR_SUCCESS;
}
