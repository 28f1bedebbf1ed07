// Toolhelp snapshots of the processes and of one process's modules, read from the
// process file system (/proc).
//
// A process entry names the executable by its full path when the link to it can be
// read (processes of this user), else by the process's short name alone. A module
// snapshot lists the executable first, then every other mapped file in address
// order, each once with the span of all its mappings; only processes of this user
// have one (ERROR_ACCESS_DENIED otherwise). A path that does not fit its field
// (260 bytes with the terminator), or that the process code page cannot hold, is
// left out, never cut: its process or module is missing from the snapshot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xeport/export.h"
#include "xeport/lasterror.h"
#include "xeport/windef.h"

#ifndef MAX_PATH
#define MAX_PATH 260
#endif
#ifndef INVALID_HANDLE_VALUE
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#endif
#ifndef ERROR_NO_MORE_FILES
#define ERROR_NO_MORE_FILES 18L
#endif

#define TH32CS_SNAPHEAPLIST 0x00000001
#define TH32CS_SNAPPROCESS 0x00000002
#define TH32CS_SNAPTHREAD 0x00000004
#define TH32CS_SNAPMODULE 0x00000008
#define TH32CS_SNAPMODULE32 0x00000010
#define TH32CS_SNAPALL 0x0000000F
#define TH32CS_INHERIT 0x80000000

#define MAX_MODULE_NAME32 255

// The 8-bit entries. Pointer-sized fields are 64 bits here, so the sizes are those of
// a 64-bit system (304 and 568 bytes); dwSize must hold at least that.
struct PROCESSENTRY32 {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    CHAR szExeFile[MAX_PATH];
};
typedef PROCESSENTRY32* LPPROCESSENTRY32;

struct MODULEENTRY32 {
    DWORD dwSize;
    DWORD th32ModuleID;
    DWORD th32ProcessID;
    DWORD GlblcntUsage;
    DWORD ProccntUsage;
    BYTE* modBaseAddr;
    DWORD modBaseSize; // 0xFFFFFFFF when the span is larger
    HMODULE hModule;   // the base address
    CHAR szModule[MAX_MODULE_NAME32 + 1];
    CHAR szExePath[MAX_PATH];
};
typedef MODULEENTRY32* LPMODULEENTRY32;

extern "C" {
// TH32CS_SNAPPROCESS and TH32CS_SNAPMODULE (of processId, 0 meaning this process) are
// taken; the other kinds give empty lists. INVALID_HANDLE_VALUE with the error:
// ERROR_INVALID_PARAMETER for a process that does not exist, ERROR_ACCESS_DENIED for
// the modules of another user's process. Closed with CloseHandle (xeport/synch.h).
XE_PORT_KERNEL_API HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// FALSE with ERROR_NO_MORE_FILES past the last entry, ERROR_INVALID_PARAMETER for a
// null entry or one whose dwSize is too small, ERROR_INVALID_HANDLE for a handle
// that is no snapshot.
XE_PORT_KERNEL_API BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry);
XE_PORT_KERNEL_API BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry);
XE_PORT_KERNEL_API BOOL Module32First(HANDLE snapshot, LPMODULEENTRY32 entry);
XE_PORT_KERNEL_API BOOL Module32Next(HANDLE snapshot, LPMODULEENTRY32 entry);
}

namespace xeport {

// The readers under the snapshots, on a tree laid out as /proc (root: "/proc" or a
// test's fixture folder). Paths are as the system gives them (UTF-8).
struct ProcProcess {
    DWORD pid = 0;
    DWORD parent = 0;
    DWORD threads = 0;
    std::string exe;  // the executable's path; empty when the link cannot be read
    std::string name; // the short name of the stat file
    bool ownUser = false;
};
struct ProcModule {
    std::string path;
    uint64_t base = 0;
    uint64_t size = 0;
};
// Every process folder of the root, in the order of their ids.
XE_PORT_KERNEL_API std::vector<ProcProcess> ProcReadProcesses(const std::string& root);
// The files mapped into a process, the executable (when exe is given) first; false
// with the error when the map cannot be read.
XE_PORT_KERNEL_API bool ProcReadModules(const std::string& root, DWORD pid, const std::string& exe,
                                        std::vector<ProcModule>& out, DWORD* error);
// The parts of the stat and maps files, for the readers above and their tests.
XE_PORT_KERNEL_API bool ProcParseStat(const std::string& text, ProcProcess& out);
XE_PORT_KERNEL_API std::vector<ProcModule> ProcParseMaps(const std::string& text);

// Called at the start of every module snapshot with the process it is for; a test
// makes one hang with it. Null removes it.
typedef void (*ModuleSnapshotHook)(DWORD processId);
XE_PORT_KERNEL_API void SetModuleSnapshotHook(ModuleSnapshotHook hook);

} // namespace xeport
