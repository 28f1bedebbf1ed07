// The device the installer works on: the PC (Xe_DeviceWIN32) or a CE device attached to
// it (Xe_DeviceCE, over the remote API), behind one set of operations, so that the
// per-row actions of an update need not know which one they serve.
//
// Results are 32-bit codes: 0 success; Windows errors ORed with 0x80070000, errors of
// whole-file reads and writes and of special folders on the PC with 0x80080000, the
// device's errors with 0x80180000 (0x8018048F: the device cannot be reached); E_NOTIMPL,
// E_FAIL, E_ABORT, E_OUTOFMEMORY and E_ACCESSDENIED. Texts are 8-bit in the process code
// page; a "\" in a path is read as "/".
#pragma once

#include <string>
#include <vector>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_Buffer.h"
#include "XeBaseLib/Xe_StrList.h"
#include "xeport/windef.h"

class Xe_KvpConfiguration;
class Xe_Registry;

#define XE_E_NOTIMPL ((HRESULT)0x80004001)
#define XE_E_FAIL ((HRESULT)0x80004005)
#define XE_E_ABORT ((HRESULT)0x80004004)
#define XE_E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define XE_E_ACCESSDENIED ((HRESULT)0x80070005)
#define XE_E_INVALIDARG ((HRESULT)0x80070057)
#define XE_E_DEVICE_UNREACHABLE ((HRESULT)0x8018048F)
#define XE_STILL_ACTIVE 259
#define XE_WAIT_FAILED 0xFFFFFFFF

// Windows error number as a result code of each family.
inline HRESULT XeWinError(DWORD e) { return (HRESULT)(0x80070000u | (e & 0xFFFF)); }
inline HRESULT XeFileError(DWORD e) { return (HRESULT)(0x80080000u | (e & 0xFFFF)); }
inline HRESULT XeDeviceError(DWORD e) { return (HRESULT)(0x80180000u | (e & 0xFFFF)); }

// What a program is started with; only the show setting is taken (and ignored by a
// system without consoles).
struct XE_STARTUPINFO {
    DWORD cb;
    DWORD dwFlags;
    WORD wShowWindow;
};

// One process of FindProcesses: its id in decimal, its file first, then the titles of
// its top-level windows.
struct Xe_ProcessEntry {
    Xe_AString id;
    Xe_AStrList texts;
};
typedef std::vector<Xe_ProcessEntry> Xe_ProcessList;

class Xe_Device {
public:
    Xe_Device(Xe_KvpConfiguration* configuration, HWND owner);
    Xe_Device(const Xe_Device&) = delete;
    Xe_Device& operator=(const Xe_Device&) = delete;
    virtual ~Xe_Device();

    virtual HRESULT PutFile(const char* source, const char* destination) = 0;
    virtual HRESULT GetFile(const char* devicePath, const char* pcPath) = 0;
    virtual HRESULT GetFiles(const char* deviceFolder, const char* pcFolder, const char* pattern) = 0;
    virtual HRESULT DeleteFiles(const char* folder, const char* pattern) = 0;
    virtual HRESULT Init() = 0;
    virtual HRESULT CreateFolder(const char* folder) = 0;
    virtual HRESULT RegisterServer(const char* file, int show, int registerFlag) = 0;
    virtual HRESULT Execute(const char* file, const char* parameters, const char* folder, int wait,
                            DWORD* exitCode) = 0;
    virtual HRESULT KillProcesses(const char* module) = 0;
    virtual bool IsModuleInUse(const char* module) = 0;
    virtual HRESULT DeleteFile(const char* path) = 0;
    virtual Xe_Device* GetLocalDevice() = 0;
    virtual HRESULT ClearReadOnly(const char* pcPath) = 0;
    virtual HRESULT GetFileVersion(const char* path, Xe_AString& version) = 0;
    virtual HRESULT CreateProcess(const char* program, const char* commandLine, HANDLE* process,
                                  const XE_STARTUPINFO* startup, const char* folder) = 0;
    virtual bool GetExitCode(HANDLE process, DWORD* code) = 0;
    virtual DWORD WaitForProcess(HANDLE process, DWORD ms) = 0;
    virtual bool CloseHandle(HANDLE handle) = 0;
    virtual Xe_Registry* CreateRegistry() = 0;
    virtual HRESULT ReadFile(const char* path, Xe_Buffer& buffer) = 0;
    virtual HRESULT WriteFile(const char* path, const Xe_Buffer& buffer) = 0;
    virtual bool FileExists(const char* path) = 0;
    virtual HRESULT GetDeviceType(Xe_AString& type) = 0;
    virtual HRESULT CreateShortcut(const char* link, const char* target, const char* arguments,
                                   const char* icon, const char* folder,
                                   const char* description) = 0;
    virtual HRESULT GetSpecialFolder(int csidl, Xe_AString& folder) = 0;
    virtual HRESULT GetTempFolder(Xe_AString& folder) = 0;
    virtual HRESULT InstallCab(const char* first, const char* second, const char* third) = 0;
    virtual HRESULT ListFiles(const char* folder, const char* pattern, Xe_AStrList& list) = 0;

    const Xe_AString& GetName() const { return m_strName; }
    int GetDeviceIndex() const { return m_nDevice; }
    HWND GetOwner() const { return m_hOwner; }
    Xe_KvpConfiguration* GetConfiguration() const { return m_pConfig; }

protected:
    Xe_AString m_strName;
    int m_nDevice = 0;
    HWND m_hOwner = nullptr;
    Xe_KvpConfiguration* m_pConfig = nullptr;
};

class Xe_DeviceWIN32 : public Xe_Device {
public:
    Xe_DeviceWIN32(Xe_KvpConfiguration* configuration, HWND owner);
    ~Xe_DeviceWIN32() override;

    HRESULT PutFile(const char* source, const char* destination) override;
    HRESULT GetFile(const char* devicePath, const char* pcPath) override;
    HRESULT GetFiles(const char* deviceFolder, const char* pcFolder, const char* pattern) override;
    HRESULT DeleteFiles(const char* folder, const char* pattern) override;
    HRESULT Init() override;
    HRESULT CreateFolder(const char* folder) override;
    HRESULT RegisterServer(const char* file, int show, int registerFlag) override;
    HRESULT Execute(const char* file, const char* parameters, const char* folder, int wait,
                    DWORD* exitCode) override;
    HRESULT KillProcesses(const char* module) override;
    bool IsModuleInUse(const char* module) override;
    HRESULT DeleteFile(const char* path) override;
    Xe_Device* GetLocalDevice() override { return this; }
    HRESULT ClearReadOnly(const char* pcPath) override;
    HRESULT GetFileVersion(const char* path, Xe_AString& version) override;
    HRESULT CreateProcess(const char* program, const char* commandLine, HANDLE* process,
                          const XE_STARTUPINFO* startup, const char* folder) override;
    bool GetExitCode(HANDLE process, DWORD* code) override;
    DWORD WaitForProcess(HANDLE process, DWORD ms) override;
    bool CloseHandle(HANDLE handle) override;
    Xe_Registry* CreateRegistry() override;
    HRESULT ReadFile(const char* path, Xe_Buffer& buffer) override;
    HRESULT WriteFile(const char* path, const Xe_Buffer& buffer) override;
    bool FileExists(const char* path) override;
    HRESULT GetDeviceType(Xe_AString& type) override;
    HRESULT CreateShortcut(const char* link, const char* target, const char* arguments,
                           const char* icon, const char* folder, const char* description) override;
    HRESULT GetSpecialFolder(int csidl, Xe_AString& folder) override;
    HRESULT GetTempFolder(Xe_AString& folder) override;
    HRESULT InstallCab(const char* first, const char* second, const char* third) override;
    HRESULT ListFiles(const char* folder, const char* pattern, Xe_AStrList& list) override;

    // The processes of this user that use the module (its full path, which must lie in
    // one of the product's folders: install, exec, component or setup); never this
    // process. True when there is one.
    bool FindProcesses(const char* module, Xe_ProcessList& list);
    // Asks each to end, then ends it: true when every one has ended.
    bool TerminateProcesses(const Xe_ProcessList& list);
    // The destination is replaced by a copy of the source at the next start of the
    // product's programs.
    HRESULT ReplaceFileAtReboot(const char* source, const char* destination);
    // Nothing here restarts or shuts down the system: false, and the update reports the
    // restart as needed.
    bool ShutdownSystem(int restart);

private:
    bool InProductFolders(const std::string& path);
};

class Xe_DeviceCE : public Xe_Device {
public:
    Xe_DeviceCE(Xe_KvpConfiguration* configuration, HWND owner);
    ~Xe_DeviceCE() override;

    HRESULT PutFile(const char* source, const char* destination) override;
    HRESULT GetFile(const char* devicePath, const char* pcPath) override;
    HRESULT GetFiles(const char* deviceFolder, const char* pcFolder, const char* pattern) override;
    HRESULT DeleteFiles(const char* folder, const char* pattern) override;
    HRESULT Init() override;
    HRESULT CreateFolder(const char* folder) override;
    HRESULT RegisterServer(const char* file, int show, int registerFlag) override;
    HRESULT Execute(const char* file, const char* parameters, const char* folder, int wait,
                    DWORD* exitCode) override;
    HRESULT KillProcesses(const char* module) override;
    bool IsModuleInUse(const char* module) override;
    HRESULT DeleteFile(const char* path) override;
    Xe_Device* GetLocalDevice() override { return &m_pc; }
    HRESULT ClearReadOnly(const char* pcPath) override;
    HRESULT GetFileVersion(const char* path, Xe_AString& version) override;
    HRESULT CreateProcess(const char* program, const char* commandLine, HANDLE* process,
                          const XE_STARTUPINFO* startup, const char* folder) override;
    bool GetExitCode(HANDLE process, DWORD* code) override;
    DWORD WaitForProcess(HANDLE process, DWORD ms) override;
    bool CloseHandle(HANDLE handle) override;
    Xe_Registry* CreateRegistry() override;
    HRESULT ReadFile(const char* path, Xe_Buffer& buffer) override;
    HRESULT WriteFile(const char* path, const Xe_Buffer& buffer) override;
    bool FileExists(const char* path) override;
    HRESULT GetDeviceType(Xe_AString& type) override;
    HRESULT CreateShortcut(const char* link, const char* target, const char* arguments,
                           const char* icon, const char* folder, const char* description) override;
    HRESULT GetSpecialFolder(int csidl, Xe_AString& folder) override;
    HRESULT GetTempFolder(Xe_AString& folder) override;
    HRESULT InstallCab(const char* first, const char* second, const char* third) override;
    HRESULT ListFiles(const char* folder, const char* pattern, Xe_AStrList& list) override;

private:
    Xe_DeviceWIN32 m_pc;
};

// The CE file helpers over the remote API, each inside one connection.
HANDLE XeCeOpenFile(const char* path, const char* mode);
DWORD XeCePutFile(const char* pcPath, const char* devicePath);
DWORD XeCeGetFile(const char* devicePath, const char* pcPath);
DWORD XeCeGetFiles(const char* deviceFolder, const char* pcFolder, const char* pattern);
DWORD XeCeDeleteFiles(const char* deviceFolder, const char* pattern);
bool XeCeIsFolder(const char* path);
HRESULT XeCeStartProcess(const char* program, const char* commandLine, BOOL inherit, DWORD flags,
                         void* information);

// Whether a name matches a pattern of "*" and "?" (without regard to ASCII case).
bool XeMatchPattern(const char* pattern, const char* name);
