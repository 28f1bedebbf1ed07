// The CE device, over the remote API (Xe_Rapi.h); steps on the PC go to its PC side. A
// device process is never waited for: its exit code is never seen.
#include <cstring>
#include <string>
#include <vector>

#include "installer/env/Xe_Device.h"
#include "installer/env/Xe_EnvText.h"
#include "XeClassLib/Xe_File.h"
#include "installer/env/Xe_KvpConfiguration.h"
#include "installer/env/Xe_KvpSystem.h"
#include "installer/env/Xe_Rapi.h"
#include "installer/env/Xe_Registry.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

constexpr DWORD kCeFolder = 0x10;
// The device's error number for a listing that has run to its end, which ListFiles must not report
// as a failure.
constexpr DWORD kNoMoreFiles = 18;

std::u16string Wide(const char* text) { return XeEnvWide(text ? text : ""); }

// Call it straight after the failed remote call and before closing a handle, as a later remote
// call may change the last error. A last error of 0 is replaced, because 0x80180000 by itself
// would carry no error number.
HRESULT DeviceFailure() {
    const DWORD e = XeRapiGetLastError();
    return XeDeviceError(e ? e : XE_ERROR_INVALID_FUNCTION);
}

// One connection held across the calls of a step.
struct Session {
    Session() : joined(XeRapiConnect()) {}
    ~Session() {
        // Only a connection that was made is given back, so sessions can nest: XeCeGetFiles holds
        // one while XeCeGetFile takes and returns its own for each file.
        if (joined) XeRapiDisconnect();
    }
    bool joined;
};

// The folder part of a device path ("\" and "/" separate), or empty.
Xe_AString FolderOf(const char* path) {
    const int slash = XeEnvLastSlash(path);
    return slash > 0 ? Xe_AString(path, slash) : Xe_AString();
}

// The first device file matching folder + pattern, in one call.
HANDLE FindFirst(const char* folder, const char* pattern, CE_FIND_DATA& data) {
    Xe_AString search(folder ? folder : "");
    XeJoinPath(search, pattern ? pattern : "*");
    return XeCeFindFirstFile(XeEnvWide(search).c_str(), &data);
}

Xe_AString NameOf(const char* path) {
    const int slash = XeEnvLastSlash(path);
    return Xe_AString(path ? path + slash + 1 : "");
}

} // namespace

// ---- file helpers

HANDLE XeCeOpenFile(const char* path, const char* mode) {
    // The mode is read letter by letter; letters without a case here, such as "b", change nothing.
    // "rb" gives GENERIC_READ with 3, so the file must exist; "wb" gives GENERIC_WRITE with 2,
    // which empties an existing file; "r+" keeps 3 and adds write access. Pass just one of r, w
    // and a, since their disposition numbers are ORed: "ra" would come out as 7.
    DWORD access = 0, disposition = 0;
    for (const char* m = mode ? mode : ""; *m; ++m) {
        switch (*m) {
        case 'r': case 'R': access |= GENERIC_READ; disposition |= 3; break;   // OPEN_EXISTING
        case 'w': case 'W': access |= GENERIC_WRITE; disposition |= 2; break;  // CREATE_ALWAYS
        case 'a': case 'A': access |= GENERIC_READ | GENERIC_WRITE; disposition |= 4; break; // OPEN_ALWAYS
        case '+': access |= GENERIC_READ | GENERIC_WRITE; break;
        default: break;
        }
    }
    return XeCeCreateFile(Wide(path).c_str(), access, 0, nullptr, disposition, 0x80, nullptr);
}

// The whole PC file is read into memory before the device file is opened, so an unreadable source
// never empties the destination. The result is a plain Windows error number, which PutFile turns
// into a device code.
DWORD XeCePutFile(const char* pcPath, const char* devicePath) {
    Xe_Buffer data;
    Xe_AString local(pcPath ? pcPath : "");
    XeEnvSlashes(local);
    Xe_File file;
    if (file.Open(XeEnvWide(local).c_str(), "rb") < 0) return file.GetLastError() ? file.GetLastError() : 2;
    const DWORD size = file.GetSize();
    std::vector<char> bytes((size_t)size + 1);
    int count = (int)size;
    if (size && (file.Read(bytes.data(), count, 0) < 0 || (DWORD)count != size))
        return file.GetLastError() ? file.GetLastError() : 30;
    file.Close();
    Session session;
    HANDLE h = XeCeOpenFile(devicePath, "wb");
    if (h == CE_INVALID_HANDLE_VALUE) return XeRapiGetLastError();
    if (!h) {
        // No handle at all: a device that cannot be reached says so.
        const DWORD e = XeRapiGetLastError();
        return e ? e : 87;
    }
    DWORD written = 0;
    const BOOL ok = XeCeWriteFile(h, bytes.data(), size, &written, nullptr);
    // The error is taken before the handle is closed, as closing is a remote call too. A write
    // that falls short without an error number returns 29.
    const DWORD error = ok && written == size ? 0 : XeRapiGetLastError();
    XeCeCloseHandle(h);
    return ok && written == size ? 0 : (error ? error : 29);
}

DWORD XeCeGetFile(const char* devicePath, const char* pcPath) {
    Session session;
    HANDLE h = XeCeOpenFile(devicePath, "rb");
    if (h == CE_INVALID_HANDLE_VALUE || !h) return XeRapiGetLastError();
    DWORD high = 0;
    const DWORD size = XeCeGetFileSize(h, &high);
    // A size above 32 bits sets high, and 0xFFFFFFFF stands for a size that could not be read;
    // neither may reach the allocation below.
    if (high || size == 0xFFFFFFFF) {
        XeCeCloseHandle(h);
        return 8; // too large for one read
    }
    std::vector<char> bytes((size_t)size + 1);
    DWORD read = 0;
    const BOOL ok = XeCeReadFile(h, bytes.data(), size, &read, nullptr);
    const DWORD error = ok ? 0 : XeRapiGetLastError();
    XeCeCloseHandle(h);
    if (!ok || read != size) return error ? error : 30;
    Xe_AString local(pcPath ? pcPath : "");
    XeEnvSlashes(local);
    if (Xe_File::WriteFile(XeEnvWide(local).c_str(), bytes.data(), (int)size) < 0)
        return GetLastError() ? GetLastError() : 29;
    return 0;
}

DWORD XeCeGetFiles(const char* deviceFolder, const char* pcFolder, const char* pattern) {
    Session session;
    CE_FIND_DATA data;
    HANDLE find = FindFirst(deviceFolder, pattern, data);
    if (find == CE_INVALID_HANDLE_VALUE || !find) return XeRapiGetLastError();
    DWORD result = 0;
    do {
        // In a do loop, continue jumps to the condition, so a folder is passed over and the search
        // still moves on; result is 0 at this point and cannot end the loop.
        if (data.dwFileAttributes & kCeFolder) continue;
        const Xe_AString name = XeEnvAnsi(data.cFileName);
        Xe_AString from(deviceFolder ? deviceFolder : ""), to(pcFolder ? pcFolder : "");
        XeJoinPath(from, name);
        XeJoinPath(to, name);
        result = XeCeGetFile(from, to);
    } while (result == 0 && XeCeFindNextFile(find, &data));
    XeCeFindClose(find);
    return result;
}

// No match counts as done and returns 0. The first file that cannot be deleted ends the loop with
// its error; those deleted before it stay deleted.
DWORD XeCeDeleteFiles(const char* deviceFolder, const char* pattern) {
    Session session;
    CE_FIND_DATA data;
    HANDLE find = FindFirst(deviceFolder, pattern, data);
    if (find == CE_INVALID_HANDLE_VALUE || !find) return 0;
    DWORD result = 0;
    do {
        if (data.dwFileAttributes == kCeFolder) continue;
        Xe_AString path(deviceFolder ? deviceFolder : "");
        XeJoinPath(path, XeEnvAnsi(data.cFileName));
        if (!XeCeDeleteFile(Wide(path).c_str())) {
            result = XeRapiGetLastError();
            break;
        }
    } while (XeCeFindNextFile(find, &data));
    XeCeFindClose(find);
    return result;
}

bool XeCeIsFolder(const char* path) {
    const DWORD a = XeCeGetFileAttributes(Wide(path).c_str());
    // Unreadable attributes come back as 0xFFFFFFFF, which has the folder bit set as well, so that
    // value must be ruled out first.
    return a != 0xFFFFFFFF && (a & kCeFolder);
}

HRESULT XeCeStartProcess(const char* program, const char* commandLine, BOOL inherit, DWORD flags,
                         void* information) {
    if (!XeRapiIsLoaded()) return XE_E_DEVICE_UNREACHABLE;
    const std::u16string p = Wide(program), c = Wide(commandLine);
    if (!XeCeCreateProcess(p.c_str(), c.c_str(), nullptr, nullptr, inherit, flags, nullptr, nullptr,
                           nullptr, static_cast<CE_PROCESS_INFORMATION*>(information)))
        return DeviceFailure();
    return 0;
}

// ---- the device

Xe_DeviceCE::Xe_DeviceCE(Xe_KvpConfiguration* configuration, HWND owner)
    : Xe_Device(configuration, owner), m_pc(configuration, owner) {
    // The base and m_pc are already built here. Init's result is dropped, so an unreachable device
    // still gives an object, and its later steps report their own errors.
    XeRapiLoad();
    m_strName = "CE";
    Init();
}

// The device holds no connection of its own between its steps.
Xe_DeviceCE::~Xe_DeviceCE() = default;

// It can run again after the constructor, since existing folders count as success. The PC side
// comes first and is set up even when the device cannot be reached. Only a failed connection is
// reported, not a folder that could not be made.
HRESULT Xe_DeviceCE::Init() {
    m_pc.Init();
    m_nDevice = 1;
    XeRapiLoad();
    if (!XeRapiConnect()) return XE_E_DEVICE_UNREACHABLE;
    Xe_KvpConfiguration& c = *m_pConfig;
    const Xe_AString folders[] = {c.GetProgramFilesFolder(1), c.GetInstallFolder(1), c.GetCacheFolder(1),
                                  c.GetVersionFolder(1),      c.GetComponentFolder(1), c.GetSetupFolder(1)};
    for (const Xe_AString& f : folders) CreateFolder(f);
    XeRapiDisconnect();
    return 0;
}

HRESULT Xe_DeviceCE::PutFile(const char* source, const char* destination) {
    const DWORD e = XeCePutFile(source, destination);
    return e ? XeDeviceError(e) : 0;
}

HRESULT Xe_DeviceCE::GetFile(const char* devicePath, const char* pcPath) {
    const DWORD e = XeCeGetFile(devicePath, pcPath);
    return e ? XeDeviceError(e) : 0;
}

HRESULT Xe_DeviceCE::GetFiles(const char* deviceFolder, const char* pcFolder, const char* pattern) {
    const DWORD e = XeCeGetFiles(deviceFolder, pcFolder, pattern);
    return e ? XeDeviceError(e) : 0;
}

HRESULT Xe_DeviceCE::DeleteFiles(const char* folder, const char* pattern) {
    const DWORD e = XeCeDeleteFiles(folder, pattern);
    return e ? XeDeviceError(e) : 0;
}

// Tries the folder itself first and climbs only when the path above it is missing. For "\A\B\C"
// with only "\A" there, the first attempt fails, the inner call makes "\A\B", and the second
// attempt makes C. Other errors come back as XE_E_FAIL, without the device's number.
HRESULT Xe_DeviceCE::CreateFolder(const char* folder) {
    if (!folder || !*folder) return XE_E_FAIL;
    if (XeCeIsFolder(folder)) return 0;
    if (XeCeCreateDirectory(Wide(folder).c_str(), nullptr)) return 0;
    const DWORD e = XeRapiGetLastError();
    if (e == ERROR_ALREADY_EXISTS) return 0;
    if (e != ERROR_PATH_NOT_FOUND) return XE_E_FAIL;
    Xe_AString parent(folder);
    while (parent.GetLength() > 0 && XeEnvIsSlash(parent[parent.GetLength() - 1]))
        parent = parent.Left(parent.GetLength() - 1);
    const int slash = XeEnvLastSlash(parent);
    if (slash <= 0) return XE_E_FAIL;
    if (HRESULT hr = CreateFolder(parent.Left(slash))) return hr;
    if (XeCeCreateDirectory(Wide(folder).c_str(), nullptr) ||
        XeRapiGetLastError() == ERROR_ALREADY_EXISTS)
        return 0;
    return XE_E_FAIL;
}

// A result of 0 means that regsvrce was started, not that the server is registered: with no
// process pointer, CreateProcess closes the handle at once. A registerFlag of 0 puts "/u " before
// the file.
HRESULT Xe_DeviceCE::RegisterServer(const char* file, int, int registerFlag) {
    Xe_AString commandLine = registerFlag == 0 ? "/u " : "";
    commandLine += file ? file : "";
    return CreateProcess("\\Windows\\regsvrce.exe", commandLine, nullptr, nullptr, "");
}

// wait and the folder have no effect, and exitCode is always 0, so a caller cannot learn from it
// whether the program did its work.
HRESULT Xe_DeviceCE::Execute(const char* file, const char* parameters, const char*, int,
                             DWORD* exitCode) {
    if (exitCode) *exitCode = 0;
    HANDLE process = nullptr;
    if (HRESULT hr = CreateProcess(file, parameters, &process, nullptr, "")) return hr;
    WaitForProcess(process, INFINITE); // a device process is never waited for
    CloseHandle(process);
    return 0;
}

HRESULT Xe_DeviceCE::KillProcesses(const char*) { return 0; }

bool Xe_DeviceCE::IsModuleInUse(const char*) { return false; }

HRESULT Xe_DeviceCE::DeleteFile(const char* path) {
    if (!FileExists(path)) return 0;
    if (!XeCeDeleteFile(Wide(path).c_str())) return DeviceFailure();
    return 0;
}

HRESULT Xe_DeviceCE::ClearReadOnly(const char* pcPath) { return m_pc.ClearReadOnly(pcPath); }

// The PC side reads the version, so the file is first copied to the PC. Its whole device path is
// appended to the temp folder: with "/tmp/", "\Windows\a.dll" is copied to "/tmp//Windows/a.dll".
HRESULT Xe_DeviceCE::GetFileVersion(const char* path, Xe_AString& version) {
    version.Empty();
    Xe_AString copy;
    if (HRESULT hr = m_pc.GetTempFolder(copy)) return hr;
    copy += path ? path : "";
    XeEnvSlashes(copy);
    const int slash = XeEnvLastSlash(copy);
    // The device path brings its own sub-folders, which the copy needs on the PC. They stay
    // afterwards; only the copy is deleted.
    if (slash > 0) m_pc.CreateFolder(copy.Left(slash));
    if (const DWORD e = XeCeGetFile(path, copy)) return XeDeviceError(e);
    const HRESULT hr = m_pc.GetFileVersion(copy, version);
    m_pc.DeleteFile(copy);
    return hr;
}

// A caller who passes process owns that handle and must give it to CloseHandle; otherwise both
// handles are closed here. The startup settings and the folder are not used.
HRESULT Xe_DeviceCE::CreateProcess(const char* program, const char* commandLine, HANDLE* process,
                                   const XE_STARTUPINFO*, const char*) {
    if (process) *process = nullptr;
    CE_PROCESS_INFORMATION info{};
    if (HRESULT hr = XeCeStartProcess(program, commandLine, FALSE, 0, &info)) return hr;
    if (process) *process = info.hProcess;
    else XeCeCloseHandle(info.hProcess);
    XeCeCloseHandle(info.hThread);
    return 0;
}

bool Xe_DeviceCE::GetExitCode(HANDLE, DWORD* code) {
    if (code) *code = 0;
    return true;
}

DWORD Xe_DeviceCE::WaitForProcess(HANDLE, DWORD) { return XE_WAIT_FAILED; }

bool Xe_DeviceCE::CloseHandle(HANDLE handle) { return XeCeCloseHandle(handle) != FALSE; }

Xe_Registry* Xe_DeviceCE::CreateRegistry() { return new Xe_RegistryCe; }

HRESULT Xe_DeviceCE::ReadFile(const char* path, Xe_Buffer& buffer) {
    buffer.Empty();
    Session session;
    HANDLE h = XeCeOpenFile(path, "rb");
    if (h == CE_INVALID_HANDLE_VALUE || !h) return DeviceFailure();
    DWORD high = 0;
    const DWORD size = XeCeGetFileSize(h, &high);
    if (high) {
        XeCeCloseHandle(h);
        return XE_E_OUTOFMEMORY;
    }
    // A failure leaves buffer empty, never half filled. DeviceFailure runs while the handle is
    // still open, so that closing it cannot change the error.
    HRESULT hr = 0;
    if (size) {
        BYTE* data = buffer.GetSafeBuffer((LONG)size);
        DWORD read = 0;
        if (!data) hr = XE_E_OUTOFMEMORY;
        else if (!XeCeReadFile(h, data, size, &read, nullptr) || read != size) hr = DeviceFailure();
        if (hr) buffer.Empty();
    }
    XeCeCloseHandle(h);
    return hr;
}

HRESULT Xe_DeviceCE::WriteFile(const char* path, const Xe_Buffer& buffer) {
    Session session;
    HANDLE h = XeCeOpenFile(path, "wb");
    if (h == CE_INVALID_HANDLE_VALUE || !h) return DeviceFailure();
    const DWORD size = (DWORD)buffer.GetLength();
    DWORD written = 0;
    const bool ok = XeCeWriteFile(h, buffer.GetPtr(0), size, &written, nullptr) && written == size;
    const HRESULT hr = ok ? 0 : DeviceFailure();
    XeCeCloseHandle(h);
    return hr;
}

bool Xe_DeviceCE::FileExists(const char* path) {
    return XeCeGetFileAttributes(Wide(path).c_str()) != 0xFFFFFFFF;
}

HRESULT Xe_DeviceCE::GetDeviceType(Xe_AString& type) {
    // One zeroed byte more than the size passed on, so the text is terminated even when all 260
    // are filled. A failed query leaves type empty and still returns 0.
    char buffer[261] = {};
    DWORD size = 260;
    type.Empty();
    if (XeCeGetDeviceType(buffer, &size) == ERROR_SUCCESS) type = buffer;
    return 0;
}

HRESULT Xe_DeviceCE::CreateShortcut(const char* link, const char* target, const char* arguments,
                                    const char*, const char*, const char*) {
    Xe_AString path(link ? link : "");
    const Xe_AString folder = FolderOf(path);
    if (!folder.IsEmpty()) CreateFolder(folder);
    const int n = path.GetLength();
    // The length is tested first, so that the comparison cannot start before the text. "Viewer"
    // becomes "Viewer.lnk"; "Viewer.LNK" stays as it is.
    if (n < 4 || xe_stricmpA((const char*)path + n - 4, ".lnk") != 0) path += ".lnk";
    Xe_AString text = "\"";
    text += target ? target : "";
    text += "\" ";
    text += arguments ? arguments : "";
    std::u16string wideLink = Wide(path), wideText = Wide(text);
    if (XeCeSHCreateShortcut(wideLink.data(), wideText.data())) return 0;
    return XeWinError(XeRapiGetLastError());
}

HRESULT Xe_DeviceCE::GetSpecialFolder(int csidl, Xe_AString& folder) {
    folder.Empty();
    // A folder set in the configuration for the device, index 1, wins over the device's own
    // answer.
    if (m_pConfig->GetSpecialFolder(1, csidl, folder)) return 0;
    WCHAR path[MAX_PATH] = {};
    const DWORD n = XeCeGetSpecialFolderPath(csidl, MAX_PATH, path);
    if (n == 0 || n >= MAX_PATH) return XE_E_FAIL;
    folder = XeEnvAnsi(path, (int)n);
    return 0;
}

HRESULT Xe_DeviceCE::GetTempFolder(Xe_AString& folder) {
    WCHAR path[MAX_PATH] = {};
    const DWORD n = XeCeGetTempPath(MAX_PATH, path);
    if (n == 0 || n >= MAX_PATH) return DeviceFailure();
    folder = XeEnvAnsi(path, (int)n);
    return 0;
}

// Only the second text is used, and it must name a ".cab" file on the PC. It is copied to the
// device's temp folder under its own name and handed to wceload. The copy stays there, since the
// loader is not waited for and may still be reading it.
HRESULT Xe_DeviceCE::InstallCab(const char*, const char* second, const char*) {
    const Xe_AString cab(second ? second : "");
    const int n = cab.GetLength();
    if (n < 4 || xe_stricmpA((const char*)cab + n - 4, ".cab") != 0) return XE_E_FAIL;
    Xe_AString copy;
    if (HRESULT hr = GetTempFolder(copy)) return hr;
    XeJoinPath(copy, NameOf(cab));
    if (HRESULT hr = PutFile(cab, copy)) return hr;
    DWORD code = 0;
    return Execute("\\Windows\\wceload.exe", copy, "", 0, &code);
}

HRESULT Xe_DeviceCE::ListFiles(const char* folder, const char* pattern, Xe_AStrList& list) {
    Session session;
    CE_FIND_DATA data;
    HANDLE find = FindFirst(folder, pattern, data);
    if (find == CE_INVALID_HANDLE_VALUE || !find) return DeviceFailure();
    do list.Add(XeEnvAnsi(data.cFileName));
    while (XeCeFindNextFile(find, &data));
    // The loop ends both at the last file and on an error; only the last error tells which, and it
    // must be read before the find handle is closed.
    const DWORD e = XeRapiGetLastError();
    XeCeFindClose(find);
    return e == 0 || e == kNoMoreFiles ? 0 : XeDeviceError(e);
}
