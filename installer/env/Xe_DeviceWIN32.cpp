// The PC. Programs run by argument vector through the layer's process start, never a
// shell; documents open with the desktop's opener; registration goes through XeRegSvr
// in the system folder; shortcuts are Desktop Entry files.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "installer/env/Xe_Device.h"
#include "installer/env/Xe_EnvText.h"
#include "XeClassLib/Xe_File.h"
#include "installer/env/Xe_KvpConfiguration.h"
#include "installer/env/Xe_KvpSystem.h"
#include "installer/env/Xe_ModuleGuard.h"
#include "installer/env/Xe_Registry.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "installer/env/Xe_Tlhelp32.h"
#include "xeport/clock.h"
#include "xeport/desktopentry.h"
#include "xeport/event.h"
#include "xeport/file.h"
#include "xeport/module.h"
#include "xeport/process.h"
#include "xeport/shellexec.h"
#include "xeport/shlobj.h"
#include "xeport/synch.h"
#include "xeport/sysdir.h"
#include "xeport/user.h"
#include "xeport/utf.h"
#include "xeport/version.h"
#include "xeport/winmsg.h"

namespace {

#ifndef ERROR_INVALID_FUNCTION
#define ERROR_INVALID_FUNCTION 1L
#endif
#ifndef ERROR_READ_FAULT
#define ERROR_READ_FAULT 30L
#endif

// The wait for a process asked to end, then for one ended by force.
constexpr DWORD kEndWait = 5000;

// A process started on the PC, as the device hands it out.
struct PcProcess {
    xeport::ProcessHandle* process;
};

// Valid only for handles that this class's CreateProcess gave out; a handle of the CE device is of
// another kind and must go back to that device.
PcProcess* Pc(HANDLE h) { return static_cast<PcProcess*>(h); }

// A path as the layer takes it: "\" read as "/", UTF-8.
std::string Native(const char* path) {
    Xe_AString p(path ? path : "");
    XeEnvSlashes(p);
    return XeEnvToUtf8(p);
}

std::u16string Wide(const std::string& utf8) { return xeport::Utf8ToUtf16(utf8); }

// A program file: the path itself, or for "X.exe" the program X when only it exists.
std::string ProgramFile(const char* path) {
    std::string p = Native(path);
    if (::access(p.c_str(), F_OK) == 0) return p;
    const size_t n = p.size();
    // "/opt/Tool.EXE" gives "/opt/Tool" when only that exists. The length must exceed 4, so that
    // ".exe" alone is not cut to nothing. When neither file exists, the path comes back as given
    // and the caller's own checks fail on it.
    if (n > 4 && strcasecmp(p.c_str() + n - 4, ".exe") == 0 &&
        ::access(p.substr(0, n - 4).c_str(), F_OK) == 0)
        return p.substr(0, n - 4);
    return p;
}

bool IsRunnable(const std::string& path) {
    struct stat st;
    // A folder can carry the execute permission too, so only a regular file counts. Execute uses
    // this to tell a program to start from a document to open.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The path with "." and ".." taken out, every link resolved where the file exists.
std::string Canonical(const std::string& path) {
    // A relative path gives the empty text, which the callers read as no match. The path is first
    // worked out as text: "/a//b/./../c" leaves the parts a and c, so "/a/c", and a ".." at the
    // root is dropped.
    if (path.empty() || path[0] != '/') return std::string();
    std::vector<std::string> parts;
    size_t at = 1;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string out;
    for (const auto& p : parts) out += "/" + p;
    if (out.empty()) out = "/";
    char resolved[PATH_MAX];
    // realpath succeeds only when the whole path exists; otherwise the text form is returned with
    // its links unresolved. InProductFolders sends its folders through here as well, so that both
    // sides of its comparison have the same form.
    if (::realpath(out.c_str(), resolved)) return resolved;
    return out;
}

HRESULT LastWinError() {
    // Nothing may come between the failed call and this one, or the error is lost. A last error of
    // 0 is replaced, as 0x80070000 by itself would carry no error number.
    const DWORD e = GetLastError();
    return XeWinError(e ? e : ERROR_INVALID_FUNCTION);
}

void AddWindowTitles(Xe_ProcessList& list) {
    struct Walk {
        Xe_ProcessList* list;
    } walk{&list};
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* w = reinterpret_cast<Walk*>(param);
            // Child windows and windows with a parent or owner are passed over. TRUE keeps the
            // enumeration going; FALSE would end it here.
            if ((GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) || GetParent(hwnd)) return TRUE;
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            const Xe_AString id = Xe_AString::FromInteger((int)pid);
            for (Xe_ProcessEntry& e : *w->list) {
                if (e.id.Compare(id) != 0) continue;
                WCHAR title[32] = {};
                GetWindowTextW(hwnd, title, 32);
                e.texts.Add(XeEnvAnsi(title));
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
}

bool WaitEnded(DWORD pid, DWORD ms) {
    // Polls every 20 ms, as only the process id is known here. The state is tested before the
    // time, so the process is looked at once even when ms is 0.
    const uint64_t start = xeport::ClockTickMs();
    for (;;) {
        if (xeport::ProcessHasEnded(pid)) return true;
        if (xeport::ClockTickMs() - start >= ms) return false;
        xeport::ClockSleep(20);
    }
}

} // namespace

// ---- the device base

Xe_Device::Xe_Device(Xe_KvpConfiguration* configuration, HWND owner)
    : m_hOwner(owner), m_pConfig(configuration) {}

Xe_Device::~Xe_Device() = default;

bool XeMatchPattern(const char* pattern, const char* name) {
    // Iterative "*" matching with one back-track point, as the file search matches.
    const char* p = pattern;
    const char* n = name;
    const char* star = nullptr;
    const char* resume = nullptr;
    // Only A to Z are folded; any other letter of the code page must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; };
    while (*n) {
        if (*p == '*') {
            star = ++p;
            resume = n;
        } else if (*p && (*p == '?' || lower(*p) == lower(*n))) {
            ++p;
            ++n;
        } else if (star) {
            // On a mismatch the last "*" takes one more character and the rest is tried again.
            // With "*ab" and "aab", the "a" matches at 0, "b" fails at 1, so the match restarts at
            // 1, where "ab" fits to the end. An earlier "*" never needs to be revisited.
            p = star;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    // The name is used up here, so the pattern matches only if nothing but "*" was left of it.
    return *p == 0;
}

// ---- the PC

Xe_DeviceWIN32::Xe_DeviceWIN32(Xe_KvpConfiguration* configuration, HWND owner)
    : Xe_Device(configuration, owner) {
    m_strName = "WIN32";
    Init();
}

Xe_DeviceWIN32::~Xe_DeviceWIN32() = default;

// Runs from the constructor and again from Xe_DeviceCE::Init; folders already there count as
// success. The configuration must not be null. The folder results are not looked at, so a folder
// that could not be made shows only in a later step that needs it.
HRESULT Xe_DeviceWIN32::Init() {
    m_nDevice = 0;
    Xe_KvpConfiguration& c = *m_pConfig;
    const Xe_AString folders[] = {c.GetProgramFilesFolder(0), c.GetMakerFolder(0), c.GetInstallFolder(0),
                                  c.GetCacheFolder(0),        c.GetVersionFolder(0), c.GetComponentFolder(0),
                                  c.GetSetupFolder(0)};
    for (const Xe_AString& f : folders) CreateFolder(f);
    return 0;
}

HRESULT Xe_DeviceWIN32::PutFile(const char* source, const char* destination) {
    // FALSE lets the copy replace an existing file, which ReplaceFileAtReboot depends on.
    if (!CopyFileW(Wide(Native(source)).c_str(), Wide(Native(destination)).c_str(), FALSE))
        return LastWinError();
    return 0;
}

HRESULT Xe_DeviceWIN32::GetFile(const char*, const char*) { return XE_E_NOTIMPL; }

HRESULT Xe_DeviceWIN32::GetFiles(const char*, const char*, const char*) { return XE_E_NOTIMPL; }

HRESULT Xe_DeviceWIN32::DeleteFiles(const char* folder, const char* pattern) {
    Xe_AString dir(folder ? folder : "");
    XeEnvSlashes(dir);
    XeEnvEndSlash(dir);
    const std::string native = XeEnvToUtf8(dir);
    std::vector<std::string> names;
    xeport::FolderNames(native.c_str(), names);
    // The pattern takes the same way through UTF-8 as the file names, so that both are in one form
    // when compared.
    const Xe_AString mask = XeEnvFromUtf8(XeEnvToUtf8(pattern ? pattern : "*"));
    for (const std::string& name : names) {
        if (!XeMatchPattern(mask, XeEnvFromUtf8(name))) continue;
        xeport::FileStatus st;
        // Only the folder's own files; its sub-folders stay, with what they hold.
        if (!xeport::FileLinkStatus((native + name).c_str(), st) || st.folder) continue;
        // The names were read before the first removal, so deleting cannot disturb the listing. A
        // file that cannot be removed is passed over and the result stays 0.
        xeport::FileRemove((native + name).c_str());
    }
    return 0;
}

// Looks, makes, then climbs: only a missing path leads to the recursion, and other errors, such as
// denied access, are returned as they are. For "/a/b/c" with only "/a" there, FolderMake fails,
// the inner call makes "/a/b", and the second FolderMake makes c.
HRESULT Xe_DeviceWIN32::CreateFolder(const char* folder) {
    const std::string path = Native(folder);
    if (path.empty()) return XeWinError(ERROR_PATH_NOT_FOUND);
    const std::u16string wide = Wide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    if (xeport::FolderMake(path.c_str())) return 0;
    const DWORD e = GetLastError();
    if (e == ERROR_ALREADY_EXISTS) return 0;
    if (e != ERROR_PATH_NOT_FOUND && e != ERROR_FILE_NOT_FOUND) return XeWinError(e);
    std::string parent = path;
    while (!parent.empty() && parent.back() == '/') parent.pop_back();
    const size_t slash = parent.rfind('/');
    if (slash == std::string::npos || slash == 0) return XE_E_FAIL;
    const Xe_AString up = XeEnvFromUtf8(parent.substr(0, slash));
    if (HRESULT hr = CreateFolder(up)) return hr;
    if (xeport::FolderMake(path.c_str()) || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    return LastWinError();
}

HRESULT Xe_DeviceWIN32::RegisterServer(const char* file, int show, int registerFlag) {
    // The registration tool of this system, in the system folder.
    Xe_AString commandLine = "\"";
    // The command line comes out like "/sys/XeRegSvr" -u "/app/a.ocx", with both paths quoted so
    // that blanks do not split them. The system folder must end with a slash, since the tool's
    // name is appended directly. CreateProcess gets no program name and takes the first item
    // instead.
    commandLine += m_pConfig->GetSystemFolder(99);
    commandLine += "XeRegSvr\"";
    if (registerFlag == 0) commandLine += " -u";
    commandLine += " \"";
    commandLine += file ? file : "";
    commandLine += "\"";
    XE_STARTUPINFO startup{sizeof(XE_STARTUPINFO), 1, (WORD)(show ? 5 : 0)};
    HANDLE process = nullptr;
    if (HRESULT hr = CreateProcess("", commandLine, &process, &startup, "")) return hr;
    DWORD code = 0;
    // An ended process whose code cannot be read gets -2, so that it is not taken for the 0 of a
    // successful registration.
    if (WaitForProcess(process, INFINITE) != XE_WAIT_FAILED && !GetExitCode(process, &code))
        code = (DWORD)-2;
    CloseHandle(process);
    return code != 0 ? XE_E_FAIL : 0;
}

HRESULT Xe_DeviceWIN32::Execute(const char* file, const char* parameters, const char* folder,
                                int wait, DWORD* exitCode) {
    // A runnable file is started with its arguments, a URL or other existing file goes to the
    // opener, and the rest is ERROR_FILE_NOT_FOUND. parameters reach only a started program, and
    // exitCode is filled in only after a completed wait; otherwise it stays 0.
    if (exitCode) *exitCode = 0;
    if (!file || !*file) return XeWinError(ERROR_FILE_NOT_FOUND);
    // Never an option of the opener or of a program.
    if (file[0] == '-') return XE_E_INVALIDARG;
    const std::string program = ProgramFile(file);
    const std::string where = Native(folder);
    if (!IsRunnable(program)) {
        // A document or a URL: the desktop opens it; there is no process to wait for.
        const bool url = std::strstr(file, "://") != nullptr;
        if (!url && ::access(program.c_str(), F_OK) != 0) return XeWinError(ERROR_FILE_NOT_FOUND);
        const std::u16string target = url ? Wide(XeEnvToUtf8(file)) : Wide(program);
        const INT_PTR r = (INT_PTR)ShellExecuteW(m_hOwner, u"open", target.c_str(), nullptr,
                                                 where.empty() ? nullptr : Wide(where).c_str(),
                                                 10 /* SW_SHOWDEFAULT */);
        // ShellExecuteW reports success with a value above 31. A smaller one is itself the error
        // number, and only 0 leaves it to GetLastError.
        if (r <= 31) return XeWinError(r ? (DWORD)r : GetLastError());
        return 0;
    }
    const std::vector<std::u16string> args =
        xeport::CommandLineArguments(Wide(XeEnvToUtf8(parameters ? parameters : "")).c_str());
    // These pointers lead into args, which must stay unchanged until the process has been started.
    std::vector<LPCWSTR> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    const std::u16string wideProgram = Wide(program), wideFolder = Wide(where);
    xeport::ProcessHandle* p = xeport::ProcessStartIn(wideProgram.c_str(), argv.data(),
                                                      (int)argv.size(), wideFolder.c_str());
    if (!p) return LastWinError();
    if (!wait) {
        xeport::ProcessRelease(p);
        return 0;
    }
    // The thread's messages are handled while the program runs; the wait itself blocks
    // until the program ends or a message comes.
    xeport::ClockEvent* ended = xeport::ProcessEndedEvent(p);
    for (;;) {
        const DWORD r = xeport::MsgWaitForEvent(ended, xeport::kWaitForever, xeport::WaitClock::Layer);
        if (r == WAIT_OBJECT_0) break;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A quit ends the wait but not the program, which is released and runs on; the caller
            // gets XE_E_ABORT with exitCode still 0.
            if (msg.message == WM_QUIT) {
                // The host's own loop must see the quit too.
                PostQuitMessage((int)msg.wParam);
                xeport::ProcessRelease(p);
                return XE_E_ABORT;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // The program can end while messages are being handled, so the event is looked at again
        // before the next wait.
        if (ended->IsSet()) break;
    }
    DWORD code = 0;
    xeport::ProcessWait(p, xeport::kWaitForever, &code);
    xeport::ProcessClose(p);
    if (exitCode) *exitCode = code;
    return 0;
}

// XE_E_FAIL covers both no process found and one that would not end, so a caller who needs the
// difference must ask IsModuleInUse first.
HRESULT Xe_DeviceWIN32::KillProcesses(const char* module) {
    Xe_ProcessList list;
    if (!FindProcesses(module, list)) return XE_E_FAIL;
    return TerminateProcesses(list) ? 0 : XE_E_FAIL;
}

// The answer is also false when the processes cannot be listed or the module lies outside the
// product's folders, so false is no proof that the file is free.
bool Xe_DeviceWIN32::IsModuleInUse(const char* module) {
    Xe_ProcessList list;
    return FindProcesses(module, list) && !list.empty();
}

HRESULT Xe_DeviceWIN32::DeleteFile(const char* path) {
    if (!FileExists(path)) return 0;
    if (!xeport::FileRemove(Native(path).c_str())) return LastWinError();
    return 0;
}

HRESULT Xe_DeviceWIN32::ClearReadOnly(const char* pcPath) {
    const std::u16string wide = Wide(Native(pcPath));
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastWinError();
    if (!SetFileAttributesW(wide.c_str(), attributes & ~(DWORD)FILE_ATTRIBUTE_READONLY))
        return LastWinError();
    return 0;
}

HRESULT Xe_DeviceWIN32::GetFileVersion(const char* path, Xe_AString& version) {
    version.Empty();
    Xe_AString file(path ? path : "");
    XeEnvSlashes(file);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(file, &handle);
    // A file without version information is no error: the result is 0 and version stays empty.
    if (size == 0) return 0;
    std::vector<BYTE> block(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoA(file, handle, size, block.data()) ||
        !VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&info), &length) || !info ||
        (info->dwFileVersionMS == 0 && info->dwFileVersionLS == 0))
        return XeWinError(GetLastError());
    // Each DWORD holds two numbers, high word first: 0x00030003 and 0x00010000 give "3,3,1,0".
    // info points into block, which must live until here.
    version.Format("%d,%d,%d,%d", (int)(info->dwFileVersionMS >> 16), (int)(info->dwFileVersionMS & 0xFFFF),
                   (int)(info->dwFileVersionLS >> 16), (int)(info->dwFileVersionLS & 0xFFFF));
    return 0;
}

HRESULT Xe_DeviceWIN32::CreateProcess(const char* program, const char* commandLine,
                                      HANDLE* process, const XE_STARTUPINFO*, const char* folder) {
    if (process) *process = nullptr;
    std::vector<std::u16string> args =
        xeport::CommandLineArguments(Wide(XeEnvToUtf8(commandLine ? commandLine : "")).c_str());
    // As Windows starts one: without a program name, the command line's first item is
    // the program; with one, that item is the program's own name and not an argument.
    std::string file;
    if (program && *program) {
        file = ProgramFile(program);
    } else if (!args.empty()) {
        file = ProgramFile(XeEnvAnsi(args[0].c_str()));
    }
    // The first item goes even when program is given, so such a caller must repeat the program's
    // name there or lose the first real argument. With no program, "/sys/XeRegSvr" -u "/app/a.ocx"
    // starts /sys/XeRegSvr with -u and /app/a.ocx. Execute differs: it passes on every item.
    if (!args.empty()) args.erase(args.begin());
    if (file.empty() || file[0] == '-') return XeWinError(ERROR_FILE_NOT_FOUND);
    std::vector<LPCWSTR> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    const std::u16string wideFile = Wide(file), wideFolder = Wide(Native(folder));
    xeport::ProcessHandle* p =
        xeport::ProcessStartIn(wideFile.c_str(), argv.data(), (int)argv.size(), wideFolder.c_str());
    if (!p) return LastWinError();
    // The caller now owns the handle and must pass it to this device's CloseHandle exactly once,
    // as that call deletes it.
    if (process) *process = new PcProcess{p};
    else xeport::ProcessRelease(p);
    return 0;
}

bool Xe_DeviceWIN32::GetExitCode(HANDLE process, DWORD* code) {
    if (!process) return false;
    DWORD exit = 0;
    // A wait of 0 only asks: below 0 is a failure, 0 an ended process, and anything else one still
    // running. A program that itself ends with 259 cannot be told from a running one.
    const int r = xeport::ProcessWait(Pc(process)->process, 0, &exit);
    if (r < 0) return false;
    if (code) *code = r == 0 ? exit : XE_STILL_ACTIVE;
    return true;
}

DWORD Xe_DeviceWIN32::WaitForProcess(HANDLE process, DWORD ms) {
    if (!process) return XE_WAIT_FAILED;
    xeport::ClockEvent* ended = xeport::ProcessEndedEvent(Pc(process)->process);
    if (!ended) return XE_WAIT_FAILED;
    // Blocks without handling the thread's messages, which Execute does while it waits. INFINITE
    // is translated to the layer's own value for an endless wait.
    return ended->Wait(ms == INFINITE ? xeport::kWaitForever : ms) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

bool Xe_DeviceWIN32::CloseHandle(HANDLE handle) {
    if (!handle) return false;
    // A process still running goes on; the layer collects it.
    xeport::ProcessRelease(Pc(handle)->process);
    delete Pc(handle);
    return true;
}

Xe_Registry* Xe_DeviceWIN32::CreateRegistry() { return new Xe_RegistryWin32; }

HRESULT Xe_DeviceWIN32::ReadFile(const char* path, Xe_Buffer& buffer) {
    buffer.Empty();
    Xe_File file;
    if (file.Open(Wide(Native(path)).c_str(), "rb") < 0) return XeFileError(file.GetLastError());
    const DWORD size = file.GetSize();
    if (size == 0) return 0;
    std::vector<char> bytes;
    // The size comes from the file, so a failed allocation is turned into a result code here
    // instead of leaving as an exception.
    try {
        bytes.resize((size_t)size + 1);
    } catch (...) {
        return XE_E_OUTOFMEMORY;
    }
    int count = (int)size;
    if (file.Read(bytes.data(), count, 0) < 0 || (DWORD)count != size)
        return XeFileError(file.GetLastError() ? file.GetLastError() : ERROR_READ_FAULT);
    // Set comes only after the full read, so every failure above leaves buffer empty.
    buffer.Set(reinterpret_cast<const BYTE*>(bytes.data()), (LONG)size);
    return 0;
}

HRESULT Xe_DeviceWIN32::WriteFile(const char* path, const Xe_Buffer& buffer) {
    if (Xe_File::WriteFile(Wide(Native(path)).c_str(), buffer, 0u) < 0)
        return XeFileError(GetLastError() ? GetLastError() : ERROR_WRITE_FAULT);
    return 0;
}

bool Xe_DeviceWIN32::FileExists(const char* path) {
    return Xe_File::IsExist(Wide(Native(path)).c_str()) != 0;
}

HRESULT Xe_DeviceWIN32::GetDeviceType(Xe_AString& type) {
    type = "WIN32";
    return 0;
}

HRESULT Xe_DeviceWIN32::CreateShortcut(const char* link, const char* target, const char* arguments,
                                       const char* icon, const char* folder,
                                       const char* description) {
    Xe_AString path(link ? link : "");
    XeEnvSlashes(path);
    const int slash = XeEnvLastSlash(path);
    if (slash > 0) CreateFolder(path.Left(slash));
    // A ".lnk" link of the system is a Desktop Entry file here.
    const int n = path.GetLength();
    // "Viewer.lnk" and "Viewer" both end up as "Viewer.desktop".
    if (n >= 4 && xe_stricmpA((const char*)path + n - 4, ".lnk") == 0) path = path.Left(n - 4);
    path += ".desktop";
    xeport::DesktopEntry entry;
    // exec takes the target first and then each argument as an item of its own, so a blank inside
    // a path does not split it.
    entry.exec.push_back(Native(target));
    for (const auto& a :
         xeport::CommandLineArguments(Wide(XeEnvToUtf8(arguments ? arguments : "")).c_str()))
        entry.exec.push_back(xeport::Utf16ToUtf8(a));
    entry.icon = Native(icon);
    entry.path = Native(folder);
    entry.comment = XeEnvToUtf8(description ? description : "");
    entry.name = entry.comment;
    if (!xeport::WriteDesktopEntry(XeEnvToUtf8(path), entry)) return LastWinError();
    return 0;
}

HRESULT Xe_DeviceWIN32::GetSpecialFolder(int csidl, Xe_AString& folder) {
    folder.Empty();
    // A folder set in the configuration wins over the system's answer. FALSE below asks for the
    // path without creating the folder.
    if (m_pConfig->GetSpecialFolder(m_nDevice, csidl, folder)) return 0;
    WCHAR path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE)) return XeFileError(GetLastError());
    folder = XeEnvAnsi(path);
    return 0;
}

HRESULT Xe_DeviceWIN32::GetTempFolder(Xe_AString& folder) {
    WCHAR path[MAX_PATH] = {};
    const DWORD n = GetTempPathW(MAX_PATH, path);
    if (n == 0 || n >= MAX_PATH) return LastWinError();
    folder = XeEnvAnsi(path);
    return 0;
}

HRESULT Xe_DeviceWIN32::InstallCab(const char* first, const char* second, const char* third) {
    // The CAB installer lies beside the installer module; else in the maker folder.
    Xe_AString program;
    // This finds the module only when it is already loaded in this process; otherwise program
    // stays empty and the maker folder is used.
    if (HMODULE module = GetModuleHandleW(u"KvInstlr331.dll")) {
        WCHAR file[MAX_PATH] = {};
        const DWORD n = GetModuleFileNameW(module, file, MAX_PATH);
        if (n > 0 && n < MAX_PATH) {
            const Xe_AString path = XeEnvAnsi(file);
            const int slash = XeEnvLastSlash(path);
            if (slash >= 0) program = path.Left(slash + 1);
        }
    }
    if (program.IsEmpty()) program = m_pConfig->GetMakerFolder(99);
    XeJoinPath(program, "XeInstlr330");
    // Only the second text is quoted, so the first and third may each hold several arguments: /q,
    // /tmp/a b.cab and /z give /q "/tmp/a b.cab" /z. Execute then waits for the installer, and any
    // exit code but 0 becomes XE_E_FAIL.
    Xe_AString commandLine = first ? first : "";
    commandLine += " \"";
    commandLine += second ? second : "";
    commandLine += "\" ";
    commandLine += third ? third : "";
    DWORD code = 0;
    if (HRESULT hr = Execute(program, commandLine, "", 1, &code)) return hr;
    return code != 0 ? XE_E_FAIL : 0;
}

HRESULT Xe_DeviceWIN32::ListFiles(const char* folder, const char* pattern, Xe_AStrList& list) {
    Xe_AString joined(folder ? folder : "");
    XeJoinPath(joined, pattern ? pattern : "");
    XeEnvSlashes(joined);
    const int slash = XeEnvLastSlash(joined);
    const std::string dir = XeEnvToUtf8(slash >= 0 ? joined.Left(slash + 1) : Xe_AString("./"));
    const Xe_AString mask = slash >= 0 ? joined.Mid(slash + 1) : joined;
    std::vector<std::string> names;
    if (!xeport::FolderNames(dir.c_str(), names)) return XeWinError(ERROR_PATH_NOT_FOUND);
    int found = 0;
    for (const std::string& name : names) {
        const Xe_AString ansi = XeEnvFromUtf8(name);
        if (!XeMatchPattern(mask, ansi)) continue;
        list.Add(ansi);
        ++found;
    }
    // No match is an error, apart from the ERROR_PATH_NOT_FOUND of a folder that cannot be listed.
    // Matches, sub-folders included, were added to whatever list already held.
    return found ? 0 : XeWinError(ERROR_FILE_NOT_FOUND);
}

// ---- processes

bool Xe_DeviceWIN32::InProductFolders(const std::string& path) {
    Xe_KvpConfiguration& c = *m_pConfig;
    const Xe_AString folders[] = {c.GetInstallFolder(0), c.GetExecFolder(0), c.GetComponentFolder(0),
                                  c.GetSetupFolder(0)};
    for (const Xe_AString& f : folders) {
        std::string folder = Canonical(Native(f));
        if (folder.empty()) continue;
        // The closing slash keeps the comparison to whole folder names: without it "/opt/kv" would
        // also take in "/opt/kvold/a". path itself must already have come through Canonical.
        if (folder.back() != '/') folder += '/';
        // A setting that comes down to the root would take in every file, so it never counts as a
        // product folder.
        if (folder != "/" && path.compare(0, folder.size(), folder) == 0) return true;
    }
    return false;
}

bool Xe_DeviceWIN32::FindProcesses(const char* module, Xe_ProcessList& list) {
    list.clear();
    Xe_Tlhelp32 snapshot;
    PROCESSENTRY32 entry;
    if (!snapshot.CreateSnapshot(TH32CS_SNAPPROCESS, 0) || !snapshot.FirstProcess(&entry)) return false;
    // The module by its full path, and only when it is one of the product's own files: a
    // downloaded list names it, and a bare name would match whatever runs.
    const std::string target = Canonical(Native(module));
    const bool ours = !target.empty() && InProductFolders(target);
    const DWORD self = (DWORD)::getpid();
    do {
        if (!ours || entry.th32ProcessID == self) continue;
        // Only this user's processes are named by their full paths.
        if (entry.szExeFile[0] != '/') continue;
        const std::string exe = XeEnvToUtf8(entry.szExeFile);
        // The process's own file is compared first; its modules are asked for only when that
        // differs. A program whose answer timed out is handed to XeGuardSkip, so that the
        // XeGuardSkips test can pass over it from then on.
        bool uses = exe == target;
        if (!uses && !XeGuardSkips(exe)) {
            std::vector<MODULEENTRY32> modules;
            const Xe_GuardAnswer answer = XeGuardModules(entry.th32ProcessID, modules);
            if (answer == Xe_GuardAnswer::TimedOut) XeGuardSkip(exe);
            for (const MODULEENTRY32& m : modules) {
                if (XeEnvToUtf8(m.szExePath) == target) {
                    uses = true;
                    break;
                }
            }
        }
        if (uses) {
            Xe_ProcessEntry e;
            e.id = Xe_AString::FromInteger((int)entry.th32ProcessID);
            e.texts.Add(entry.szExeFile);
            list.push_back(std::move(e));
        }
    } while (snapshot.NextProcess(&entry));
    snapshot.Close();
    // The titles are matched by the ids collected above, so this must follow the walk. They land
    // behind the file path, which has to stay first in texts.
    if (!list.empty()) AddWindowTitles(list);
    return !list.empty();
}

bool Xe_DeviceWIN32::TerminateProcesses(const Xe_ProcessList& list) {
    // The processes are taken one after another, each with up to 5 seconds after the request and 5
    // more after the forced end, so two stubborn ones can hold the caller for about 20 seconds.
    // One that stays makes the result false, but the rest are still handled.
    bool all = true;
    for (const Xe_ProcessEntry& e : list) {
        const DWORD pid = (DWORD)e.id.ToInteger();
        // An id of 0 names no single process, this process must not end itself, and one that has
        // ended since the list was made needs nothing.
        if (pid == 0 || pid == (DWORD)::getpid() || xeport::ProcessHasEnded(pid)) continue;
        // Asked first, so that it can save its work; ended by force when it does not.
        if (xeport::ProcessSignalEnd(pid, false) && WaitEnded(pid, kEndWait)) continue;
        // The process may have ended just after the request failed or the wait ran out; then no
        // force is needed.
        if (xeport::ProcessHasEnded(pid)) continue;
        if (!xeport::ProcessSignalEnd(pid, true) || !WaitEnded(pid, kEndWait)) all = false;
    }
    return all;
}

HRESULT Xe_DeviceWIN32::ReplaceFileAtReboot(const char* source, const char* destination) {
    Xe_AString temp;
    if (HRESULT hr = GetTempFolder(temp)) return hr;
    WCHAR name[MAX_PATH] = {};
    // With 0 as its number, GetTempFileNameW creates the file under a free name, and PutFile then
    // writes over it. This copy is what moves at the restart, so the source stays where it is and
    // is no longer needed by then.
    if (!GetTempFileNameW(Wide(XeEnvToUtf8(temp)).c_str(), u"KvUpdater", 0, name)) return LastWinError();
    const Xe_AString copy = XeEnvAnsi(name);
    if (HRESULT hr = PutFile(source, copy)) return hr;
    if (!MoveFileExW(name, Wide(Native(destination)).c_str(), MOVEFILE_DELAY_UNTIL_REBOOT))
        return LastWinError();
    return 0;
}

bool Xe_DeviceWIN32::ShutdownSystem(int) { return false; }
