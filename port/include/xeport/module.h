// Modules by name: LoadLibraryW, GetProcAddress and FreeLibrary over dlopen.
//
// Name rule: a file name ending in ".dll" or ".ocx" (any case) stands for the
// same name ending in ".so" in the same folder; a name without ".so" is tried as
// given, then with ".so" appended. Within its folder the file name is matched
// without regard to case. "\" separates as "/" does.
//
// Folders: an absolute path names its folder. A bare file name is looked for only
// in the configured component folders, in the order they were added (by default
// the one folder of the running program); never in the working directory or the
// dynamic linker's search path. A relative path with a folder part, or any path
// holding a "." or ".." component, is refused.
//
// Modules are opened RTLD_NOW | RTLD_LOCAL and counted as Windows counts them:
// every successful LoadLibraryW takes one reference, every FreeLibrary drops one,
// and the module is closed at the last.
#pragma once

#include <cstddef>
#include <string>

#include "xeport/export.h"
#include "xeport/windef.h"

#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_BAD_EXE_FORMAT 193L

typedef INT_PTR (*FARPROC)();

XE_PORT_KERNEL_API HMODULE LoadLibraryW(LPCWSTR path);
// The exported symbol's address, or null (ERROR_PROC_NOT_FOUND; ERROR_INVALID_HANDLE
// for a handle that LoadLibraryW did not give or that was freed).
XE_PORT_KERNEL_API FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// FALSE (ERROR_INVALID_HANDLE) for a handle that holds no reference.
XE_PORT_KERNEL_API BOOL FreeLibrary(HMODULE module);

#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004

// Null: the running program, whose handle is the instance of its resources. A
// name: the module of that name (by the name rule above) when it is loaded
// already, without taking a reference; null with ERROR_MOD_NOT_FOUND otherwise.
XE_PORT_KERNEL_API HMODULE GetModuleHandleW(LPCWSTR name);
// As GetModuleHandleW, or, with GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, the module
// holding the address that name stands for (how a module finds its own handle).
// A reference is taken, as LoadLibraryW takes one, unless
// GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT is given (or the module is the
// program).
XE_PORT_KERNEL_API BOOL GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* module);
// The module's file (the program's for null) as an absolute path. A path that does
// not fit is cut to size - 1 characters and ended; the answer is then size, with
// ERROR_INSUFFICIENT_BUFFER. 0 with ERROR_MOD_NOT_FOUND for a module the layer
// provides itself or one not loaded.
XE_PORT_KERNEL_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR file, DWORD size);

namespace xeport {

// The running program's file (UTF-8, absolute; empty when the system cannot tell).
XE_PORT_KERNEL_API std::string ProgramPath();

// The file a module path stands for under the rules above, as UTF-8 into out
// (cb bytes with the terminator). False, with an empty text, when no such file
// exists, the path is refused, or out is too small.
XE_PORT_KERNEL_API bool ResolveModuleFile(LPCWSTR path, char* out, size_t cb);

// The file a module of that path would be placed in when it does not exist yet:
// the existing file when there is one, else the mapped name in the path's folder
// (for a bare name, the first component folder). False when the path is refused.
XE_PORT_KERNEL_API bool ModuleTargetFile(LPCWSTR path, char* out, size_t cb);

// Component folders. Add appends an absolute folder (a trailing separator is
// dropped; refused, false, when relative or holding "." or ".."); Reset goes back
// to the program's own folder alone. Is tells whether a folder is one of them,
// compared as written once separators are normalised.
XE_PORT_KERNEL_API bool ComponentFolderAdd(LPCWSTR folder);
XE_PORT_KERNEL_API void ComponentFoldersReset();
XE_PORT_KERNEL_API bool IsComponentFolder(LPCWSTR folder);

// A module the layer provides itself (such as "user32.dll"): LoadLibraryW of its
// bare name, with or without the extension and in any case, answers this handle
// and counts a reference; it exports nothing and is never unloaded. Made on the
// first call, the same handle after.
XE_PORT_KERNEL_API HMODULE BuiltinModule(LPCWSTR name);
// References LoadLibraryW holds on a module; 0 for one that is not loaded.
XE_PORT_KERNEL_API int ModuleRefCount(HMODULE module);

// The handle itself when it names a module that is loaded now (the program, one
// loaded through LoadLibraryW, or one GetModuleHandleW found that is still there);
// null for anything else, a module the layer provides itself included.
XE_PORT_KERNEL_API HMODULE LiveModule(HMODULE module);

} // namespace xeport
